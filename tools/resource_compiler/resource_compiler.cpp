/*
 * Turns the text of a resource source into the bytes of a resource file. CompileResources splits
 * the text into statements, and a Compiler walks them with one shared position, encoding each
 * top-level statement as a piece: a tag, a body length and the body, except for trailing bytes,
 * which get no header. The pieces are joined in source order at the end. Two things wait until
 * then: text lists, whose item form depends on the format version, and the check that each child
 * named by a widget has an entry. The first error ends the run and leaves no bytes.
 */
#include "tools/resource_compiler/resource_compiler.h"

#include <cstring>
#include <optional>
#include <map>
#include <set>
#include <utility>

#include "tools/resource_compiler/resource_layouts.h"
#include "tools/resource_compiler/source_text.h"

namespace rc {

// Writes the low byte first by shifting, so the result does not depend on the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// Stores the bit pattern, not a converted number: 1.0 is 0x3F800000 and is written 00 00 80 3F.
// The copy through memcpy avoids reading a float through an integer pointer.
void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

// Each UTF-16 unit takes two bytes, low byte first, so U+20AC is written AC 20. No length and no
// end mark are added here.
void PutUnits(std::vector<uint8_t>& out, std::u16string_view units) {
  for (char16_t u : units) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
}

// A stored name ends in a line feed and a 0 unit: "Ab" becomes 41 00 62 00 0A 00 00 00. NameInBody
// relies on both when it reads a name back.
void PutName(std::vector<uint8_t>& out, std::u16string_view name) {
  PutUnits(out, name);
  PutUnits(out, u"\n");
  // The length 1 is given explicitly, because a view made from the literal alone would stop at the
  // 0 and be empty.
  PutUnits(out, std::u16string_view(u"\0", 1));
}

// Unlike a name, a text has no line feed before its 0 unit: "Ab" takes six bytes here and eight in
// PutName.
void PutText(std::vector<uint8_t>& out, std::u16string_view text) {
  PutUnits(out, text);
  PutUnits(out, std::u16string_view(u"\0", 1));
}

namespace {

struct TextListItem {
  // Kept because the item is checked long after it was read, and an error must still name its
  // line.
  int line = 0;
  std::vector<Token> tokens;  // after the keyword
};

// One entry of the output; a text list is encoded last, once the file's
// format version is known.
struct Piece {
  // The finished bytes, header included. For a text list they stay empty until EncodeTextList
  // fills them from the fields below.
  std::vector<uint8_t> bytes;
  bool is_text_list = false;
  int32_t id = 0;
  std::u16string name;
  uint32_t exclusivity = 0;
  std::vector<TextListItem> items;
};

// A child named by a widget. It is looked up when all statements have been read, so a parent may
// stand before its children in the source.
struct ChildRef {
  int line;
  uint32_t tag;
  std::u16string name;
};

// Keeps references to the statements, the file name, the loader and the output, all of which must
// outlive it. Meant for one run: position, error and pieces are not reset.
class Compiler {
 public:
  Compiler(const std::vector<Statement>& statements, const std::string& file, const FileLoader& load,
           CompiledFile& out)
      : statements_(statements), file_(file), load_(load), out_(out) {}

  // The loop stops at the first statement that fails. Finish returns nothing, so the empty error
  // text is what tells success for both stages.
  bool Run(std::string& error) {
    while (pos_ < statements_.size()) {
      if (!TopLevel()) break;
    }
    if (error_.empty()) Finish();
    error = error_;
    return error_.empty();
  }

 private:
  // Returns false so that callers can report and leave in one statement. Only the first message is
  // kept, and so a caller further out cannot replace the exact one.
  bool Fail(int line, const std::string& message) {
    if (error_.empty()) error_ = file_ + ":" + std::to_string(line) + ": " + message;
    return false;
  }
  bool Fail(const Statement& s, const std::string& message) { return Fail(s.line, message); }

  // The index is not checked: callers settle the token count first, and index 0 relies on a
  // statement having at least one token.
  const std::string& Word(const Statement& s, size_t i) const { return s.tokens[i].text; }

  // The count includes the keyword, so "version 3" has two tokens.
  bool Need(const Statement& s, size_t count, const char* form) {
    if (s.tokens.size() != count) return Fail(s, std::string("expected: ") + form);
    return true;
  }
  bool Int(const Statement& s, size_t i, uint32_t& out, const char* what) {
    // A quoted number is refused even if its text would parse.
    if (s.tokens[i].quoted || !ParseU32(Word(s, i))) {
      return Fail(s, std::string(what) + " must be a 32-bit integer, not '" + Word(s, i) + "'");
    }
    out = *ParseU32(Word(s, i));
    return true;
  }
  bool Real(const Statement& s, size_t i, float& out, const char* what) {
    if (s.tokens[i].quoted || !ParseFloat(Word(s, i))) {
      return Fail(s, std::string(what) + " must be a real number, not '" + Word(s, i) + "'");
    }
    out = *ParseFloat(Word(s, i));
    return true;
  }
  bool String(const Statement& s, size_t i, std::u16string& out, const char* what) {
    if (!s.tokens[i].quoted) return Fail(s, std::string(what) + " must be a quoted string");
    out = s.tokens[i].units;
    return true;
  }
  // A quoted token is refused here too, whatever its letters.
  bool TagAt(const Statement& s, size_t i, uint32_t& out) {
    const std::optional<uint32_t> tag = s.tokens[i].quoted ? std::nullopt : ParseTag(Word(s, i));
    if (!tag) return Fail(s, "'" + Word(s, i) + "' is no tag: four letters or a 0x number");
    out = *tag;
    return true;
  }
  // The "<id> <name>" of an entry header at tokens 1 and 2 (or 2 and 3).
  bool IdName(const Statement& s, size_t at, int32_t& id, std::u16string& name) {
    uint32_t value = 0;
    if (!Int(s, at, value, "the id")) return false;
    // Ids are parsed as unsigned and kept as signed with the same bits: 0xFFFFFFFF becomes -1, and
    // Header writes the original four bytes again.
    id = static_cast<int32_t>(value);
    return String(s, at + 1, name, "the name");
  }

  // Runs body on every statement of the block that the current statement
  // opened, up to its 'end'.
  template <typename Body>
  bool Block(const Statement& opener, Body body) {
    // The position moves on before the body runs, so a body may open a block of its own, as 'hier'
    // does inside a widget. The inner block takes its own 'end', and the outer one goes on after
    // it.
    for (;;) {
      if (pos_ >= statements_.size()) {
        // The opener's line is reported, since the end of the source would not show which block
        // was left open.
        return Fail(opener, "the block opened here has no 'end'");
      }
      const Statement& s = statements_[pos_++];
      // A quoted "end" does not close the block; it goes to the body like any other statement.
      if (!s.tokens[0].quoted && Word(s, 0) == "end") {
        if (s.tokens.size() != 1) return Fail(s, "'end' stands alone on its line");
        return true;
      }
      if (!body(s)) return false;
    }
  }

  // A block of several lines passes the same output each time, and a widget's block passes the
  // chunks gathered so far, so this counts on ParseHexBytes appending.
  bool Bytes(const Statement& s, std::vector<uint8_t>& out) {
    std::string hex;
    for (size_t i = 1; i < s.tokens.size(); ++i) {
      if (s.tokens[i].quoted) return Fail(s, "bytes are hex pairs, not strings");
      hex += Word(s, i);
      hex += ' ';
    }
    if (!ParseHexBytes(hex, out)) return Fail(s, "bytes are pairs of hex digits");
    return true;
  }
  bool BytesBlock(const Statement& opener, std::vector<uint8_t>& out) {
    return Block(opener, [&](const Statement& s) {
      if (Word(s, 0) != "bytes") return Fail(s, "only 'bytes' lines belong in this block");
      return Bytes(s, out);
    });
  }

  static void Header(std::vector<uint8_t>& out, int32_t id, std::u16string_view name) {
    PutU32(out, static_cast<uint32_t>(id));
    PutName(out, name);
  }
  void Emit(uint32_t tag, const std::vector<uint8_t>& body) {
    Piece piece;
    PutU32(piece.bytes, tag);
    // The length covers the body alone, without the eight bytes of tag and length: a body of 12
    // bytes makes an entry of 20.
    PutU32(piece.bytes, static_cast<uint32_t>(body.size()));
    piece.bytes.insert(piece.bytes.end(), body.begin(), body.end());
    pieces_.push_back(std::move(piece));
  }

  bool TopLevel() {
    // Moves past the statement first, so that a block it opens starts at the next one.
    const Statement& s = statements_[pos_++];
    const std::string& keyword = Word(s, 0);
    if (s.tokens[0].quoted) return Fail(s, "a statement starts with a keyword");
    if (keyword == "version") return Version(s);
    if (keyword == "text") return TextEntry(s);
    if (keyword == "textlist") return TextList(s);
    if (keyword == "gradient") return Gradient(s);
    if (keyword == "image") return Embedded(s, kTagImage, "image");
    if (keyword == "sound") return Embedded(s, kTagSound, "sound");
    if (keyword == "font") return Embedded(s, kTagFont, "font");
    if (keyword == "imagelist") return ImageList(s, kTagImageList);
    if (keyword == "imagelist8") return ImageList(s, kTagImageList8);
    if (keyword == "widget") return Widget(s);
    if (keyword == "raw") return Raw(s);
    if (keyword == "trailing") return Trailing(s);
    // Block takes the 'end' that belongs to it, so one that arrives here closes nothing.
    if (keyword == "end") return Fail(s, "'end' without a block to close");
    return Fail(s, "unknown statement '" + keyword + "'");
  }

  bool Version(const Statement& s) {
    if (!Need(s, 2, "version <number>")) return false;
    uint32_t value = 0;
    if (!Int(s, 1, value, "the version")) return false;
    // Kept for the text lists, which are encoded at the end: the last version statement decides
    // for all of them, including lists that stand before it.
    version_ = static_cast<int32_t>(value);
    std::vector<uint8_t> body;
    PutU32(body, value);
    Emit(kTagVersion, body);
    return true;
  }

  bool TextEntry(const Statement& s) {
    if (!Need(s, 4, "text <id> \"<name>\" \"<text>\"")) return false;
    int32_t id = 0;
    std::u16string name, text;
    if (!IdName(s, 1, id, name) || !String(s, 3, text, "the text")) return false;
    std::vector<uint8_t> body;
    Header(body, id, name);
    PutText(body, text);
    Emit(kTagText, body);
    return true;
  }

  // The header is checked now, but the items are only collected, since their form is unknown until
  // the version is settled.
  bool TextList(const Statement& s) {
    if (!Need(s, 5, "textlist <id> \"<name>\" exclusivity <number>")) return false;
    Piece piece;
    piece.is_text_list = true;
    if (!IdName(s, 1, piece.id, piece.name)) return false;
    if (Word(s, 3) != "exclusivity") return Fail(s, "expected: textlist <id> \"<name>\" exclusivity <number>");
    if (!Int(s, 4, piece.exclusivity, "the exclusivity")) return false;
    const bool ok = Block(s, [&](const Statement& item) {
      if (Word(item, 0) != "item") return Fail(item, "only 'item' lines belong in a text list");
      // The keyword is left out here and put back by EncodeTextList.
      piece.items.push_back({item.line, std::vector<Token>(item.tokens.begin() + 1, item.tokens.end())});
      return true;
    });
    if (ok) pieces_.push_back(std::move(piece));
    return ok;
  }

  bool Gradient(const Statement& s) {
    if (!Need(s, 3, "gradient <id> \"<name>\"")) return false;
    int32_t id = 0;
    std::u16string name;
    if (!IdName(s, 1, id, name)) return false;
    // Gathered apart from the body because the point count is written before them. Two points give
    // the count 2 followed by 16 bytes.
    std::vector<uint8_t> points;
    uint32_t count = 0;
    const bool ok = Block(s, [&](const Statement& p) {
      if (Word(p, 0) != "point" || p.tokens.size() != 3) return Fail(p, "expected: point <colour> <position>");
      uint32_t colour = 0;
      float position = 0;
      if (!Int(p, 1, colour, "the colour") || !Real(p, 2, position, "the position")) return false;
      PutU32(points, colour);
      PutFloat(points, position);
      ++count;
      return true;
    });
    if (!ok) return false;
    std::vector<uint8_t> body;
    Header(body, id, name);
    PutU32(body, count);
    body.insert(body.end(), points.begin(), points.end());
    Emit(kTagGradient, body);
    return true;
  }

  bool Embedded(const Statement& s, uint32_t tag, const char* keyword) {
    const std::string form = std::string(keyword) + " <id> \"<name>\" file \"<path>\" (or a block of bytes)";
    // The token count selects the form: three tokens open a block of bytes, five name a file.
    if (s.tokens.size() != 3 && s.tokens.size() != 5) return Fail(s, "expected: " + form);
    int32_t id = 0;
    std::u16string name;
    if (!IdName(s, 1, id, name)) return false;
    // The program finds these by id as well as by name: a second one of an id
    // would hide the first.
    const auto [seen, added] = embeddedIds_.insert({{tag, id}, s.line});
    // On a repeated key insert leaves the earlier entry alone, so the message can name the line of
    // the first one. The tag is part of the key: an image and a sound may share an id.
    if (!added) {
      return Fail(s, "the " + std::string(keyword) + " id " + std::to_string(id) + " is given on line " +
                         std::to_string(seen->second) + " already");
    }
    std::vector<uint8_t> data;
    if (s.tokens.size() == 5) {
      if (Word(s, 3) != "file" || !s.tokens[4].quoted) return Fail(s, "expected: " + form);
      const std::string& path = Word(s, 4);
      if (!load_(path, data)) return Fail(s, "cannot read the file \"" + path + "\"");
      // Listed once it has been read, so a file that could not be opened does not appear among the
      // inputs.
      out_.inputs.push_back(path);
      // Data from a block of bytes does not go through this check.
      if (!CheckEmbedded(s, tag, path, data)) return false;
    } else if (!BytesBlock(s, data)) {
      return false;
    }
    std::vector<uint8_t> body;
    Header(body, id, name);
    // The data's own size stands inside the body, besides the entry's length. With the name "A"
    // and 3 data bytes the body is 4 + 6 + 4 + 3 = 17 bytes.
    PutU32(body, static_cast<uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    Emit(tag, body);
    return true;
  }

  // The program refuses these at run time; better to hear of it now.
  bool CheckEmbedded(const Statement& s, uint32_t tag, const std::string& path, const std::vector<uint8_t>& data) {
    if (data.empty()) return Fail(s, "the file \"" + path + "\" is empty");
    if (tag == kTagSound) {
      // The size is tested first, so both comparisons stay inside the data. Bytes 4 to 7, the size
      // field of the RIFF header, are not looked at.
      if (data.size() < 20 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        return Fail(s, "the file \"" + path + "\" is no RIFF WAVE file");
      }
    }
    return true;
  }

  // Both kinds of list share one layout and differ only in the tag and the wording of the error.
  bool ImageList(const Statement& s, uint32_t tag) {
    const char* form = tag == kTagImageList ? "imagelist <id> \"<name>\" exclusivity <number>"
                                            : "imagelist8 <id> \"<name>\" exclusivity <number>";
    if (!Need(s, 5, form)) return false;
    int32_t id = 0;
    std::u16string name;
    uint32_t exclusivity = 0;
    if (!IdName(s, 1, id, name)) return false;
    if (Word(s, 3) != "exclusivity") return Fail(s, std::string("expected: ") + form);
    if (!Int(s, 4, exclusivity, "the exclusivity")) return false;
    std::vector<uint8_t> names;
    uint32_t count = 0;
    const bool ok = Block(s, [&](const Statement& line) {
      std::u16string image;
      if (Word(line, 0) != "image" || line.tokens.size() != 2) return Fail(line, "expected: image \"<name>\"");
      if (!String(line, 1, image, "the image name")) return false;
      // The names are stored as written and, unlike a widget's children, not looked up among the
      // file's entries.
      PutName(names, image);
      ++count;
      return true;
    });
    if (!ok) return false;
    std::vector<uint8_t> body;
    Header(body, id, name);
    PutU32(body, exclusivity);
    PutU32(body, count);
    body.insert(body.end(), names.begin(), names.end());
    Emit(tag, body);
    return true;
  }

  bool Widget(const Statement& s) {
    if (!Need(s, 4, "widget <class tag> <id> \"<name>\"")) return false;
    uint32_t tag = 0;
    int32_t id = 0;
    std::u16string name;
    if (!TagAt(s, 1, tag) || !IdName(s, 2, id, name)) return false;
    const WidgetClass* widget_class = FindWidgetClass(tag);
    if (widget_class == nullptr) return Fail(s, "no widget class '" + TagLetters(tag) + "' is known to the compiler");
    // A class can be known to the layout tables and still be refused, because it only lends its
    // chunks to others.
    if (widget_class->base_only) {
      return Fail(s, "the program reads no widget of class " + TagLetters(tag) + ": it is only the base of others");
    }
    // Tag and name together identify a widget for the check in Finish, so a child is not matched
    // by an entry of the same name in another class.
    widgets_.insert({tag, name});
    std::vector<uint8_t> chunks;
    // The chunks follow one another without a gap. Each call appends to the same buffer, and its
    // total size is written before it.
    const bool ok = Block(s, [&](const Statement& c) { return Chunk(*widget_class, c, chunks); });
    if (!ok) return false;
    if (chunks.empty()) return Fail(s, "a widget block needs a chunk: the program refuses an empty one");
    std::vector<uint8_t> body;
    Header(body, id, name);
    PutU32(body, static_cast<uint32_t>(chunks.size()));
    body.insert(body.end(), chunks.begin(), chunks.end());
    Emit(tag, body);
    return true;
  }

  // A chunk is its tag and its payload, with no length between them, so the layout found for the
  // tag settles how many bytes follow.
  bool Chunk(const WidgetClass& widget_class, const Statement& s, std::vector<uint8_t>& out) {
    // These bytes go in as they are with no tag added, so they must bring their own.
    if (Word(s, 0) == "bytes") return Bytes(s, out);
    uint32_t tag = 0;
    if (!TagAt(s, 0, tag)) return false;
    const ChunkLayout* chunk = FindChunk(widget_class, tag);
    if (chunk == nullptr) {
      return Fail(s, "unknown chunk '" + Word(s, 0) + "' in a widget of class " + TagLetters(widget_class.tag));
    }
    const std::string form = Word(s, 0) + " <value>";
    switch (chunk->payload) {
      case Payload::kReal: {
        float value = 0;
        if (!Need(s, 2, form.c_str()) || !Real(s, 1, value, "the value")) return false;
        PutU32(out, tag);
        PutFloat(out, value);
        return true;
      }
      case Payload::kInt: {
        uint32_t value = 0;
        if (!Need(s, 2, form.c_str()) || !Int(s, 1, value, "the value")) return false;
        PutU32(out, tag);
        PutU32(out, value);
        return true;
      }
      case Payload::kIntPair: {
        uint32_t first = 0, second = 0;
        // The general form names one value, but this payload takes two. "tex+ 1010 3" is written
        // as the tag, then F2 03 00 00 and 03 00 00 00.
        const std::string pair_form = Word(s, 0) + " <id> <entry>";
        if (!Need(s, 3, pair_form.c_str()) || !Int(s, 1, first, "the id") || !Int(s, 2, second, "the entry"))
          return false;
        PutU32(out, tag);
        PutU32(out, first);
        PutU32(out, second);
        return true;
      }
      case Payload::kName:
      case Payload::kText: {
        std::u16string value;
        if (!Need(s, 2, (form + " (a quoted string)").c_str()) || !String(s, 1, value, "the value")) return false;
        PutU32(out, tag);
        // The two differ in the stored bytes only by the line feed that ends a name.
        if (chunk->payload == Payload::kName) {
          PutName(out, value);
        } else {
          PutText(out, value);
        }
        return true;
      }
      case Payload::kHier:
        return Hier(s, tag, out);
      case Payload::kEffect:
        return Effect(s, tag, out);
    }
    return false;
  }

  bool Hier(const Statement& s, uint32_t tag, std::vector<uint8_t>& out) {
    if (!Need(s, 1, "hier, then one '<class tag> \"<name>\"' line a child, then end")) return false;
    // Gathered apart, so that the count can go before them and nothing is appended to the output
    // if a line fails.
    std::vector<uint8_t> entries;
    uint32_t count = 0;
    const bool ok = Block(s, [&](const Statement& c) {
      uint32_t child_tag = 0;
      std::u16string name;
      if (c.tokens.size() != 2) return Fail(c, "expected: <class tag> \"<name>\"");
      if (!TagAt(c, 0, child_tag) || !String(c, 1, name, "the child's name")) return false;
      // Two separate conditions: the tag has to be a widget class, and one that the program can
      // build as a child.
      if (!IsWidgetTag(child_tag)) return Fail(c, "'" + Word(c, 0) + "' is no widget class");
      if (!IsFactoryTag(child_tag)) return Fail(c, "the program builds no child of class " + TagLetters(child_tag));
      children_.push_back({c.line, child_tag, name});
      // Stored as name, then tag, the reverse of the order on the source line.
      PutName(entries, name);
      PutU32(entries, child_tag);
      ++count;
      return true;
    });
    if (!ok) return false;
    PutU32(out, tag);
    PutU32(out, count);
    out.insert(out.end(), entries.begin(), entries.end());
    return true;
  }

  // Finds fields by name, so the pairs may stand in any order in the source while the bytes follow
  // the order of the layout. Every field of the layout is required; there are no defaults.
  bool Fields(const Statement& s, const std::vector<EffectField>& fields, size_t first_token,
              std::vector<uint8_t>& out, std::set<std::string>& used) {
    for (const EffectField& field : fields) {
      // 0 can mean "not found" because token 0 is the effect's tag and a value stands at 2 or
      // later.
      size_t at = 0;
      // Steps by two to look at names and not at values. The search does not stop at a match, so
      // the last of two equal names gives the value; Effect then refuses the line by its token
      // count.
      for (size_t i = first_token; i + 1 < s.tokens.size(); i += 2) {
        if (!s.tokens[i].quoted && Word(s, i) == field.name) at = i + 1;
      }
      if (at == 0) return Fail(s, "the effect lacks its field '" + std::string(field.name) + "'");
      used.insert(std::string(field.name));
      if (field.kind == FieldKind::kFloat) {
        float value = 0;
        if (!Real(s, at, value, std::string(field.name).c_str())) return false;
        PutFloat(out, value);
      } else {
        uint32_t value = 0;
        if (!Int(s, at, value, std::string(field.name).c_str())) return false;
        PutU32(out, value);
      }
    }
    return true;
  }

  bool Effect(const Statement& s, uint32_t tag, std::vector<uint8_t>& out) {
    const EffectLayout* layout = FindEffect(tag);
    // A tag and whole pairs make an odd number of tokens: eight fields give 1 + 8 * 2 = 17.
    if (layout == nullptr || s.tokens.size() % 2 != 1) {
      return Fail(s, "an effect is its tag followed by '<field> <value>' pairs");
    }
    std::set<std::string> used;
    std::vector<uint8_t> before, after, points;
    if (!Fields(s, layout->before, 1, before, used) || !Fields(s, layout->after, 1, after, used)) return false;
    // Fields looks only for what the layout has, so a name it did not ask for is found here.
    for (size_t i = 1; i < s.tokens.size(); i += 2) {
      if (used.count(Word(s, i)) == 0) return Fail(s, "the effect has no field '" + Word(s, i) + "'");
    }
    // All names are known by now, and the set holds each once. Eight fields with one repeated make
    // 19 tokens against the 17 computed, which shows the repeat.
    if (used.size() * 2 + 1 != s.tokens.size()) return Fail(s, "a field of the effect is given twice");
    uint32_t count = 0;
    // An effect with points needs its block and 'end' even when it has no point to give.
    if (layout->has_points) {
      const bool ok = Block(s, [&](const Statement& p) {
        if (Word(p, 0) != "point" || p.tokens.size() != 3) return Fail(p, "expected: point <colour> <location>");
        uint32_t colour = 0;
        float location = 0;
        if (!Int(p, 1, colour, "the colour") || !Real(p, 2, location, "the location")) return false;
        PutU32(points, colour);
        PutFloat(points, location);
        ++count;
        return true;
      });
      if (!ok) return false;
    }
    PutU32(out, tag);
    out.insert(out.end(), before.begin(), before.end());
    // The points stand between the two groups of fields, led by their count, although the source
    // gives them after the whole line.
    if (layout->has_points) {
      PutU32(out, count);
      out.insert(out.end(), points.begin(), points.end());
    }
    out.insert(out.end(), after.begin(), after.end());
    return true;
  }

  // The block holds the body alone, as Emit adds the tag and the length. Neither tag nor body is
  // compared with the known layouts.
  bool Raw(const Statement& s) {
    if (!Need(s, 2, "raw <tag>, then a block of bytes: the entry's body")) return false;
    uint32_t tag = 0;
    if (!TagAt(s, 1, tag)) return false;
    std::vector<uint8_t> body;
    if (!BytesBlock(s, body)) return false;
    // A raw entry still has the name its header holds: children may name it
    // (a damaged widget block is dumped raw, its parent's list unchanged).
    std::u16string name;
    // A body without a readable name is still written; no child can refer to it then.
    if (NameInBody(body, name)) widgets_.insert({tag, name});
    Emit(tag, body);
    return true;
  }

  // The name after the id, read as the dumper reads names: units up to a 0
  // unit inside the body, the last of them the stored line feed.
  static bool NameInBody(const std::vector<uint8_t>& body, std::u16string& name) {
    name.clear();
    // Starts behind the four bytes of the id and stops before a half unit. 05 00 00 00 41 00 0A 00
    // 00 00 gives "A"; a body that ends before a 0 unit gives no name.
    for (size_t at = 4; at + 1 < body.size(); at += 2) {
      // Puts the two bytes together low byte first, as PutUnits wrote them.
      const char16_t unit = static_cast<char16_t>(body[at] | (body[at + 1] << 8));
      if (unit == 0) {
        if (name.empty() || name.back() != u'\n') return false;
        name.pop_back();
        return true;
      }
      name.push_back(unit);
    }
    return false;
  }

  // These bytes get no tag and no length. They land where the statement stands among the others,
  // as nothing here requires it to be the last.
  bool Trailing(const Statement& s) {
    if (!Need(s, 1, "trailing, then a block of bytes")) return false;
    Piece piece;
    if (!BytesBlock(s, piece.bytes)) return false;
    pieces_.push_back(std::move(piece));
    return true;
  }

  // Runs from Finish, when the version is final. An item is turned back into a statement so that
  // the usual checks and their error lines apply.
  bool EncodeTextList(Piece& piece) {
    std::vector<uint8_t> body;
    Header(body, piece.id, piece.name);
    PutU32(body, piece.exclusivity);
    PutU32(body, static_cast<uint32_t>(piece.items.size()));
    for (const TextListItem& item : piece.items) {
      Statement s;
      s.line = item.line;
      // With the keyword in front again, the token counts and positions are those of a line read
      // directly.
      s.tokens.push_back(Token{"item", u"", false});
      s.tokens.insert(s.tokens.end(), item.tokens.begin(), item.tokens.end());
      // Tested inside the loop, so an empty list passes under such a version. A version of
      // 0x80000000 or more became negative when it was stored and ends up here as well.
      if (version_ <= 0) {
        return Fail(s, "text lists of format version " + std::to_string(version_) + " hold no entries");
      }
      if (version_ == 1) {
        std::u16string text;
        if (!Need(s, 2, "item \"<text>\" (format version 1)") || !String(s, 1, text, "the text")) return false;
        // An item's text is stored in the form of a name, with the line feed, and not in that of a
        // text entry.
        PutName(body, text);
      } else if (version_ == 2) {
        std::u16string text;
        uint32_t value = 0;
        if (!Need(s, 3, "item \"<text>\" <value> (format version 2)") || !String(s, 1, text, "the text") ||
            !Int(s, 2, value, "the value")) {
          return false;
        }
        PutName(body, text);
        PutU32(body, value);
      } else {
        // From version 3 on an item holds no text, just two numbers, eight bytes in all.
        uint32_t string_id = 0, part = 0;
        if (!Need(s, 3, "item <string id> <part> (format version 3 and up)") ||
            !Int(s, 1, string_id, "the string id") || !Int(s, 2, part, "the part")) {
          return false;
        }
        PutU32(body, string_id);
        PutU32(body, part);
      }
    }
    piece.bytes.clear();
    PutU32(piece.bytes, kTagTextList);
    PutU32(piece.bytes, static_cast<uint32_t>(body.size()));
    piece.bytes.insert(piece.bytes.end(), body.begin(), body.end());
    return true;
  }

  void Finish() {
    // Children are built from entries of the same file (a raw entry counts).
    for (const ChildRef& child : children_) {
      // Runs before any bytes are joined, so a missing child leaves the output empty.
      if (widgets_.count({child.tag, child.name}) == 0) {
        Fail(child.line, "no widget " + TagLetters(child.tag) + " \"" + Utf16ToUtf8(child.name) + "\" in this file");
        return;
      }
    }
    for (Piece& piece : pieces_) {
      // A list that fails here can leave earlier pieces in the output already; CompileResources
      // clears them.
      if (piece.is_text_list && !EncodeTextList(piece)) return;
      out_.bytes.insert(out_.bytes.end(), piece.bytes.begin(), piece.bytes.end());
    }
  }

  const std::vector<Statement>& statements_;
  const std::string& file_;
  const FileLoader& load_;
  CompiledFile& out_;
  // The next statement to read, shared by the top level and every nested block.
  size_t pos_ = 0;
  std::string error_;
  int32_t version_ = 1;  // the index's default
  std::vector<Piece> pieces_;
  std::set<std::pair<uint32_t, std::u16string>> widgets_;
  std::map<std::pair<uint32_t, int32_t>, int> embeddedIds_;  // tag and id: the line
  std::vector<ChildRef> children_;
};

}  // namespace

// The output is reset first, so a caller's earlier result is lost even when the source does not
// split into statements. On success the error text is empty.
bool CompileResources(std::string_view source, const std::string& source_name, const FileLoader& load,
                      CompiledFile& out, std::string& error) {
  out = CompiledFile{};
  std::vector<Statement> statements;
  if (!SplitStatements(source, source_name, statements, error)) return false;
  Compiler compiler(statements, source_name, load, out);
  if (!compiler.Run(error)) {
    // Only the bytes are cleared: the list of input files read before the error stays.
    out.bytes.clear();
    return false;
  }
  return true;
}

}  // namespace rc
