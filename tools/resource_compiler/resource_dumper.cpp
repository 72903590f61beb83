/*
 * Prints a resource file as source text by walking it as a run of records, each a tag, a length
 * and a body. Two passes go first, since what they collect may stand later in the file than the
 * entries that need it: the version, which decides the layout of text list items, and the type and
 * name pairs that child lists may refer to. The main pass gives each body to a bounded reader and
 * to the printer for its tag. When a printer gives up or leaves bytes unread, its text is replaced
 * by a raw block of the same bytes.
 */
#include "tools/resource_compiler/resource_dumper.h"

#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "tools/resource_compiler/resource_layouts.h"
#include "tools/resource_compiler/source_text.h"

namespace rc {
namespace {

constexpr size_t kBytesPerLine = 32;

// Bounded little-endian reads over part of the file.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Every read first compares what is left with what it needs, so pos_ never passes size_ and the
  // unsigned subtraction cannot wrap. A failed read leaves the position where it was.
  bool U32(uint32_t& out) {
    if (size_ - pos_ < 4) return false;
    out = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
          (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
  }
  // A float whose text reads back as the same bits.
  bool Float(std::string& out) {
    uint32_t bits = 0;
    if (!U32(bits)) return false;
    float value = 0;
    // The bits are copied rather than cast, and compared as bits below: a comparison of values
    // would take -0.0 for 0.0 and could never accept a NaN.
    std::memcpy(&value, &bits, sizeof value);
    out = FormatFloat(value);
    const std::optional<float> back = ParseFloat(out);
    if (!back) return false;
    uint32_t back_bits = 0;
    std::memcpy(&back_bits, &*back, sizeof back_bits);
    return back_bits == bits;
  }
  // Reads up to and including the zero unit, which is not part of the result. Without a terminator
  // it fails with the position already moved, so a caller that wants to go back has to remember
  // where it began.
  bool Units(std::u16string& out) {
    out.clear();
    for (;;) {
      if (size_ - pos_ < 2) return false;
      const char16_t unit = static_cast<char16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
      pos_ += 2;
      if (unit == 0) return true;
      out.push_back(unit);
    }
  }
  // A name with the compiler's trailing line feed, which is dropped.
  bool Name(std::u16string& out) {
    // The bytes 41 00 0a 00 00 00 give "A". The same string without 0a 00 is refused, because
    // printing it as a name would lose the difference.
    if (!Units(out) || out.empty() || out.back() != u'\n') return false;
    out.pop_back();
    return true;
  }
  bool Bytes(size_t count, std::vector<uint8_t>& out) {
    // The count comes from the file, so it is checked before the copy: a huge value fails here
    // instead of asking for that much memory.
    if (size_ - pos_ < count) return false;
    out.assign(data_ + pos_, data_ + pos_ + count);
    pos_ += count;
    return true;
  }

  size_t Position() const { return pos_; }
  // Takes any position unchecked; the caller must stay within the size, or the subtractions in the
  // reads would wrap.
  void SetPosition(size_t pos) { pos_ = pos; }
  size_t Left() const { return size_ - pos_; }
  const uint8_t* At(size_t pos) const { return data_ + pos; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Writes nothing for a count of 0. Seventy bytes make three lines, of 32, 32 and 6 bytes.
void BytesLines(std::string& out, const std::string& indent, const uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; i += kBytesPerLine) {
    out += indent + "bytes " + HexBytes(data + i, std::min(kBytesPerLine, count - i)) + "\n";
  }
}

// Numbers are printed as signed, so 0xFFFFFFFF becomes -1.
std::string Id(uint32_t id) { return std::to_string(static_cast<int32_t>(id)); }

class Dumper {
 public:
  Dumper(const std::vector<uint8_t>& file, const FileSaver* save) : file_(file), save_(save) {}

  bool Run(std::string& out, std::string& error) {
    // Both have to be known before the first entry is printed: TextList reads version_ and Chunk
    // looks children up in names_.
    version_ = FindVersion();
    FindNames();
    size_t pos = 0;
    // pos never exceeds the file size, because a length is accepted only when its body fits, so
    // this subtraction cannot wrap.
    while (file_.size() - pos >= 8) {
      Reader header(file_.data() + pos, 8);
      uint32_t tag = 0, length = 0;
      header.U32(tag);
      header.U32(length);
      // A body that would run past the end stops the walk. Its header is not consumed, so the tag
      // and length are printed below as the first eight trailing bytes.
      if (length > file_.size() - pos - 8) break;
      Reader body(file_.data() + pos + 8, length);
      std::string text;
      bool ok = false;
      if (!Entry(tag, body, text, ok, error)) return false;
      // Bytes left after a successful printer count as failure too, since the printed form has no
      // place for them. The text built so far is thrown away and the body printed from its start.
      if (!ok || body.Left() != 0) {
        text = "raw " + FormatTag(tag) + "\n";
        BytesLines(text, "  ", file_.data() + pos + 8, length);
        text += "end\n";
      }
      out += text;
      pos += 8 + static_cast<size_t>(length);
    }
    // One to seven stray bytes, or a record whose length does not fit, end up here.
    if (pos < file_.size()) {
      out += "trailing\n";
      BytesLines(out, "  ", file_.data() + pos, file_.size() - pos);
      out += "end\n";
    }
    return true;
  }

 private:
  // The version the index ends with: that of the last 'vers' entry.
  int32_t FindVersion() const {
    // The value used for a file without a version entry. The walk goes by the same steps as Run,
    // so both see the same entries.
    int32_t version = 1;
    size_t pos = 0;
    while (file_.size() - pos >= 8) {
      Reader r(file_.data() + pos, file_.size() - pos);
      uint32_t tag = 0, length = 0, value = 0;
      r.U32(tag);
      r.U32(length);
      if (length > file_.size() - pos - 8) break;
      // A later entry overrides an earlier one, and one whose body is not exactly four bytes is
      // ignored here just as Entry refuses to print it.
      if (tag == kTagVersion && length == 4 && r.U32(value)) version = static_cast<int32_t>(value);
      pos += 8 + static_cast<size_t>(length);
    }
    return version;
  }

  // Every entry's type and name as the compiler will know them: a child list
  // naming an entry that is not there cannot be compiled, so it is kept as bytes.
  void FindNames() {
    size_t pos = 0;
    while (file_.size() - pos >= 8) {
      Reader r(file_.data() + pos, file_.size() - pos);
      uint32_t tag = 0, length = 0, id = 0;
      r.U32(tag);
      r.U32(length);
      if (length > file_.size() - pos - 8) break;
      Reader body(file_.data() + pos + 8, length);
      std::u16string name;
      // The tag is part of the key, so a child list naming an "A" of one class is not satisfied by
      // an "A" of another. Entries that end up as raw blocks are recorded as well.
      if (body.U32(id) && body.Name(name)) names_.insert({tag, name});
      pos += 8 + static_cast<size_t>(length);
    }
  }

  // Sets ok when the entry was printed in its own form; false only when
  // saving an embedded file fails.
  bool Entry(uint32_t tag, Reader& r, std::string& text, bool& ok, std::string& error) {
    // Handled before the rest because its body is a bare number, without the id and name that the
    // other kinds begin with.
    if (tag == kTagVersion) {
      uint32_t value = 0;
      ok = r.Left() == 4 && r.U32(value);
      text = "version " + Id(value) + "\n";
      return true;
    }
    uint32_t id = 0;
    std::u16string name;
    // Returning true with ok still false asks Run for a raw block; tags with no branch below end
    // the same way.
    if (!r.U32(id) || !r.Name(name)) return true;
    const std::string head = Id(id) + " " + QuoteUtf16(name);
    if (tag == kTagText) {
      std::u16string value;
      // Units, not Name: the value is kept whole, so a line feed at its end is printed and not
      // dropped.
      ok = r.Units(value);
      text = "text " + head + " " + QuoteUtf16(value) + "\n";
    } else if (tag == kTagTextList) {
      ok = TextList(r, head, text);
    } else if (tag == kTagGradient) {
      ok = Gradient(r, head, text);
    } else if (tag == kTagImageList || tag == kTagImageList8) {
      ok = ImageList(r, (tag == kTagImageList ? "imagelist " : "imagelist8 ") + head, text);
    } else if (tag == kTagImage || tag == kTagSound || tag == kTagFont) {
      return Embedded(tag, r, id, name, head, text, ok, error);
    } else if (const WidgetClass* widget_class = FindWidgetClass(tag)) {
      // The compiler writes no entry the program does not read: such one is kept as bytes.
      ok = !widget_class->base_only && Widget(*widget_class, r, head, text);
    }
    return true;
  }

  // The item layout depends on the file's version: a name for 1, a name and a number for 2, two
  // numbers above that. Under version 3 the eight bytes of an item print as "item 0xB2D05EA9 0".
  bool TextList(Reader& r, const std::string& head, std::string& text) {
    uint32_t exclusivity = 0, count = 0;
    if (!r.U32(exclusivity) || !r.U32(count)) return false;
    text = "textlist " + head + " exclusivity " + Id(exclusivity) + "\n";
    // A version of 0 or below has no item layout of its own, and the last branch of the loop would
    // take its items for number pairs. Only an empty list is printed.
    if (version_ <= 0 && count != 0) return false;
    for (uint32_t i = 0; i < count; ++i) {
      std::u16string item;
      uint32_t a = 0, b = 0;
      if (version_ == 1) {
        if (!r.Name(item)) return false;
        text += "  item " + QuoteUtf16(item) + "\n";
      } else if (version_ == 2) {
        if (!r.Name(item) || !r.U32(a)) return false;
        text += "  item " + QuoteUtf16(item) + " " + Id(a) + "\n";
      } else {
        if (!r.U32(a) || !r.U32(b)) return false;
        text += "  item " + FormatHex(a) + " " + Id(b) + "\n";
      }
    }
    text += "end\n";
    return true;
  }

  bool Gradient(Reader& r, const std::string& head, std::string& text) {
    uint32_t count = 0;
    if (!r.U32(count)) return false;
    text = "gradient " + head + "\n";
    // The count is not checked beforehand. One larger than the body holds makes a read fail, and
    // the entry becomes a raw block.
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t colour = 0;
      std::string position;
      if (!r.U32(colour) || !r.Float(position)) return false;
      text += "  point " + FormatHex(colour) + " " + position + "\n";
    }
    text += "end\n";
    return true;
  }

  bool ImageList(Reader& r, const std::string& head, std::string& text) {
    uint32_t exclusivity = 0, count = 0;
    if (!r.U32(exclusivity) || !r.U32(count)) return false;
    text = head + " exclusivity " + Id(exclusivity) + "\n";
    for (uint32_t i = 0; i < count; ++i) {
      std::u16string image;
      // Image names are not looked up in names_, unlike the children of a widget.
      if (!r.Name(image)) return false;
      text += "  image " + QuoteUtf16(image) + "\n";
    }
    text += "end\n";
    return true;
  }

  // Goes by the first bytes of the data. The size is tested before the comparison, so data shorter
  // than four bytes is not read past its end and takes the fallback ending.
  static std::string Extension(uint32_t tag, const std::vector<uint8_t>& data) {
    const auto starts = [&](const char* magic, size_t n) { return data.size() >= n && std::memcmp(data.data(), magic, n) == 0; };
    if (starts("\x89PNG", 4)) return ".png";
    if (starts("RIFF", 4)) return ".wav";
    if (tag == kTagFont) return starts("OTTO", 4) ? ".otf" : ".ttf";
    return ".bin";
  }

  // A file name from the resource's name: letters, digits, '-' and '_' kept.
  std::string FileName(uint32_t tag, uint32_t id, const std::u16string& name, const std::vector<uint8_t>& data) {
    std::string base;
    for (char16_t u : name) {
      const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                         u == u'-' || u == u'_';
      base.push_back(plain ? static_cast<char>(u) : '_');
    }
    if (base.empty()) base = TagLetters(tag) + "_" + Id(id);
    std::string file = base + Extension(tag, data);
    // Different names can become equal once characters are replaced: "a b" gives a_b.png, and a
    // following "a_b" then gives a_b_2.png. Counting starts at 2 and goes on until the name is
    // unused in this dump.
    for (int n = 2; used_names_.count(file) != 0; ++n) file = base + "_" + std::to_string(n) + Extension(tag, data);
    used_names_.insert(file);
    return file;
  }

  bool Embedded(uint32_t tag, Reader& r, uint32_t id, const std::u16string& name, const std::string& head,
                std::string& text, bool& ok, std::string& error) {
    const char* keyword = tag == kTagImage ? "image " : tag == kTagSound ? "sound " : "font ";
    uint32_t size = 0;
    std::vector<uint8_t> data;
    // A size larger than the rest of the body is no error of the dump: ok stays false and the
    // entry is kept raw. Only a failing saver returns false, which ends the whole run.
    if (!r.U32(size) || !r.Bytes(size, data)) return true;
    // Empty data is never given to the saver; it prints as a block without byte lines.
    if (save_ != nullptr && !data.empty()) {
      const std::string file = FileName(tag, id, name, data);
      if (!(*save_)(file, data)) {
        error = "cannot write the file \"" + file + "\"";
        return false;
      }
      std::u16string quoted(file.begin(), file.end());
      text = keyword + head + " file " + QuoteUtf16(quoted) + "\n";
    } else {
      text = keyword + head + "\n";
      BytesLines(text, "  ", data.data(), data.size());
      text += "end\n";
    }
    ok = true;
    return true;
  }

  bool Widget(const WidgetClass& widget_class, Reader& r, const std::string& head, std::string& text) {
    uint32_t size = 0;
    // A widget without chunks is refused by the compiler, as by the program:
    // such an entry is kept as bytes.
    if (!r.U32(size) || size != r.Left() || size == 0) return false;
    text = "widget " + FormatTag(widget_class.tag) + " " + head + "\n";
    while (r.Left() > 0) {
      // A chunk may fail after reading part of itself, so its start is remembered for printing it
      // from there.
      const size_t start = r.Position();
      std::string chunk;
      if (!Chunk(widget_class, r, chunk)) {
        // The rest cannot be told apart without chunk lengths: kept as bytes.
        BytesLines(text, "  ", r.At(start), r.Left() + (r.Position() - start));
        // Left plus what the failed chunk consumed is everything from start to the end. With start
        // 14 and an 18-byte child list refused after its last read, the position is 32 and Left is
        // 0, yet all 18 bytes are printed. Moving to the end lets Run see the entry as fully read,
        // which keeps the chunks printed before.
        r.SetPosition(start + r.Left() + (r.Position() - start));
        break;
      }
      text += chunk;
    }
    text += "end\n";
    return true;
  }

  // Reads one chunk into text. On false the reader may stand anywhere inside the chunk and text
  // may be half built; Widget discards both.
  bool Chunk(const WidgetClass& widget_class, Reader& r, std::string& text) {
    uint32_t tag = 0;
    if (!r.U32(tag)) return false;
    // The tag alone does not fix the payload: "imag" is a name in an image widget but a whole
    // string in a backdrop.
    const ChunkLayout* chunk = FindChunk(widget_class, tag);
    if (chunk == nullptr) return false;
    const std::string name = "  " + FormatTag(tag);
    switch (chunk->payload) {
      case Payload::kReal: {
        std::string value;
        if (!r.Float(value)) return false;
        text = name + " " + value + "\n";
        return true;
      }
      case Payload::kInt: {
        uint32_t value = 0;
        if (!r.U32(value)) return false;
        // Colours are told by tag, since the layout knows them only as integers. The choice
        // affects the notation, not the bytes read.
        const bool colour = tag == Tag("colr") || tag == Tag("rbcl") || tag == Tag("frcl") || tag == Tag("txcl");
        text = name + " " + (colour ? FormatHex(value) : Id(value)) + "\n";
        return true;
      }
      case Payload::kIntPair: {
        uint32_t first = 0, second = 0;
        if (!r.U32(first) || !r.U32(second)) return false;
        text = name + " " + Id(first) + " " + Id(second) + "\n";
        return true;
      }
      case Payload::kName:
      case Payload::kText: {
        std::u16string value;
        if (!(chunk->payload == Payload::kName ? r.Name(value) : r.Units(value))) return false;
        text = name + " " + QuoteUtf16(value) + "\n";
        return true;
      }
      case Payload::kHier: {
        uint32_t count = 0;
        if (!r.U32(count)) return false;
        text = name + "\n";
        for (uint32_t i = 0; i < count; ++i) {
          std::u16string child;
          uint32_t child_tag = 0;
          if (!r.Name(child) || !r.U32(child_tag)) return false;
          // Both conditions are needed: an entry for the child may exist while its class is one
          // the factory does not build. One bad child turns the whole list, and the chunks after
          // it, into bytes.
          if (!IsFactoryTag(child_tag) || names_.count({child_tag, child}) == 0) return false;
          text += "    " + FormatTag(child_tag) + " " + QuoteUtf16(child) + "\n";
        }
        text += "  end\n";
        return true;
      }
      case Payload::kEffect:
        // The lookup is not tested for null, so each chunk with this payload in the class table
        // needs a row in the effect table.
        return Effect(*FindEffect(tag), r, name, text);
    }
    return false;
  }

  // Appends the fields to one line in layout order. Each takes four bytes whatever its kind, and
  // both integer kinds are printed as signed unless the name marks a colour.
  static bool Fields(const std::vector<EffectField>& fields, Reader& r, std::string& text) {
    for (const EffectField& field : fields) {
      std::string value;
      uint32_t number = 0;
      if (field.kind == FieldKind::kFloat) {
        if (!r.Float(value)) return false;
      } else {
        if (!r.U32(number)) return false;
        const bool colour = field.name == "colour" || field.name == "top" || field.name == "left" ||
                            field.name == "right" || field.name == "bottom";
        value = colour ? FormatHex(number) : Id(number);
      }
      text += " " + std::string(field.name) + " " + value;
    }
    return true;
  }

  static bool Effect(const EffectLayout& layout, Reader& r, const std::string& name, std::string& text) {
    text = name;
    if (!Fields(layout.before, r, text)) return false;
    // The points lie between the two groups of fields in the file, but the source has all fields
    // on the first line. They are collected here and added after it: a grdf line ends in "opacity
    // 9 list 1" and its points follow.
    std::string points;
    if (layout.has_points) {
      uint32_t count = 0;
      if (!r.U32(count)) return false;
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t colour = 0;
        std::string location;
        if (!r.U32(colour) || !r.Float(location)) return false;
        points += "    point " + FormatHex(colour) + " " + location + "\n";
      }
    }
    if (!Fields(layout.after, r, text)) return false;
    text += "\n";
    if (layout.has_points) text += points + "  end\n";
    return true;
  }

  // Held by reference, so the bytes must outlive the dumper.
  const std::vector<uint8_t>& file_;
  const FileSaver* save_;
  int32_t version_ = 1;
  std::set<std::string> used_names_;
  std::set<std::pair<uint32_t, std::u16string>> names_;
};

}  // namespace

// On failure out keeps the entries printed before the one whose file could not be saved, and error
// names that file. On success error is left untouched.
bool DumpResources(const std::vector<uint8_t>& file, const FileSaver* save, std::string& out, std::string& error) {
  out.clear();
  Dumper dumper(file, save);
  return dumper.Run(out, error);
}

}  // namespace rc
