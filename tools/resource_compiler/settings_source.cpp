/*
 * Turns settings source text into a run of tagged chunks, and such a run back into source.
 * CompileSettings lets SplitStatements cut the text into tokens; SettingsCompiler then walks the
 * statements with one cursor, at_, which Records, Record and Fields share and move forward only.
 * Each record is gathered in its own payload first, because a chunk states its size ahead of its
 * bytes. DumpSettings goes the other way without knowing what a tag means: it keeps the bytes but
 * not the form they were written in.
 */
#include "tools/resource_compiler/settings_source.h"

#include <cstring>

#include "tools/resource_compiler/source_text.h"

namespace rc {

namespace {

// Low byte first, whatever the host's own order: 500 is 0x1F4 and goes out as F4 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFFu));
}

// The 64-bit size goes out as two halves, low one first, which makes it little-endian as a whole.
// The header is thus 12 bytes, the step DumpSettings takes.
void PutChunk(std::vector<uint8_t>& out, uint32_t tag, const std::vector<uint8_t>& payload) {
  Put32(out, tag);
  const uint64_t size = payload.size();
  Put32(out, static_cast<uint32_t>(size & 0xFFFFFFFFu));
  Put32(out, static_cast<uint32_t>(size >> 32));
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

namespace {

// Stores the float's bit pattern, not a converted number: 0.5 is 0x3F000000 and becomes 00 00 00
// 3F.
void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  Put32(out, bits);
}

// The line end is added here, so the source string doesn't carry one. "Oil Brush" is 9 units, 11
// with CR LF, so 22 bytes, or 24 with the zero unit.
void PutText(std::vector<uint8_t>& out, const std::u16string& units, bool with_nul) {
  for (char16_t unit : units + u"\r\n") {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  if (with_nul) {
    out.push_back(0);
    out.push_back(0);
  }
}

// Walks the statements of one level: the records at the top, the fields of a
// record or block inside; a level ends at its "end" (or, at the top, at the
// source's end).
class SettingsCompiler {
 public:
  // Only references are kept: the statements, the name and the error string must outlive the
  // compiler.
  SettingsCompiler(const std::vector<Statement>& statements, const std::string& source_name, std::string& error)
      : statements_(statements), source_name_(source_name), error_(error) {}

  bool Records(std::vector<uint8_t>& out) {
    while (at_ < statements_.size()) {
      // The cursor passes the opening line before Record runs, so Fields starts on the line after
      // it.
      const Statement& statement = statements_[at_++];
      if (!Record(statement, out)) return false;
    }
    return true;
  }

 private:
  // Always returns false, so a caller can report and leave in one statement.
  bool Fail(const Statement& statement, const std::string& message) {
    error_ = source_name_ + ":" + std::to_string(statement.line) + ": " + message;
    return false;
  }

  // Nothing reaches out until the whole record has been accepted; a refused one leaves the earlier
  // chunks as they were.
  bool Record(const Statement& statement, std::vector<uint8_t>& out) {
    const std::vector<Token>& t = statement.tokens;
    // Also guards the t[0] and t[1] reads below. A stray "end" at the top level is refused here,
    // having one token.
    if (t.size() < 2) return Fail(statement, "a record needs a form and a tag");
    const std::optional<uint32_t> tag = ParseU32(t[1].text);
    if (!tag || t[1].quoted) return Fail(statement, "bad tag '" + t[1].text + "'");
    const std::string& form = t[0].text;
    std::vector<uint8_t> payload;
    if (form == "int32" || form == "pair") {
      const size_t count = form == "int32" ? 1 : 2;
      if (t.size() != 2 + count) return Fail(statement, form + " takes " + std::to_string(count) + " value(s)");
      for (size_t i = 0; i < count; ++i) {
        // ParseU32 takes a minus sign too, so -1 is stored as 0xFFFFFFFF.
        const std::optional<uint32_t> value = ParseU32(t[2 + i].text);
        if (!value || t[2 + i].quoted) return Fail(statement, "bad number '" + t[2 + i].text + "'");
        Put32(payload, *value);
      }
    } else if (form == "float" || form == "floats") {
      if (t.size() < 3 || (form == "float" && t.size() != 3)) return Fail(statement, form + " takes its value(s)");
      for (size_t i = 2; i < t.size(); ++i) {
        const std::optional<float> value = ParseFloat(t[i].text);
        if (!value || t[i].quoted) return Fail(statement, "bad number '" + t[i].text + "'");
        PutFloat(payload, *value);
      }
    } else if (form == "text" || form == "line") {
      // Only a quoted token has its UTF-16 units filled in, and those are what PutText reads.
      if (t.size() != 3 || !t[2].quoted) return Fail(statement, form + " takes one quoted string");
      PutText(payload, t[2].units, form == "text");
    } else if (form == "bytes") {
      // The tokens are joined without blanks, so "01 02 ff" is parsed as 0102ff. With no tokens
      // after the tag the payload is empty, which is allowed.
      std::string hex;
      for (size_t i = 2; i < t.size(); ++i) hex += t[i].text;
      if (!ParseHexBytes(hex, payload)) return Fail(statement, "bad bytes");
    } else if (form == "record") {
      if (t.size() != 2) return Fail(statement, "record takes only its tag");
      // Consumes the lines up to the matching "end", leaving at_ on the next record.
      if (!Fields(statement, payload)) return false;
    } else {
      return Fail(statement, "unknown form '" + form + "'");
    }
    PutChunk(out, *tag, payload);
    return true;
  }

  // The fields up to the "end" that closes the opening statement.
  bool Fields(const Statement& opening, std::vector<uint8_t>& out) {
    while (at_ < statements_.size()) {
      const Statement& statement = statements_[at_++];
      const std::vector<Token>& t = statement.tokens;
      const std::string& form = t.empty() ? std::string() : t[0].text;
      // Tested ahead of the two-token rule below, which "end" and "block" would both fail.
      if (form == "end") return t.size() == 1 ? true : Fail(statement, "end takes nothing");
      if (form == "block") {
        if (t.size() != 1) return Fail(statement, "block takes nothing");
        // The byte count comes before the fields, so they are collected first. An f32 and an i32
        // give a count of 8, an empty block 0; the count leaves out its own 4 bytes.
        std::vector<uint8_t> inner;
        if (!Fields(statement, inner)) return false;
        Put32(out, static_cast<uint32_t>(inner.size()));
        out.insert(out.end(), inner.begin(), inner.end());
        continue;
      }
      if (t.size() != 2 || t[1].quoted) return Fail(statement, "a field is a form and one number");
      if (form == "u32") {
        const std::optional<uint32_t> value = ParseU32(t[1].text);
        if (!value) return Fail(statement, "bad number '" + t[1].text + "'");
        Put32(out, *value);
      } else if (form == "i32") {
        const std::optional<int32_t> value = ParseI32(t[1].text);
        if (!value) return Fail(statement, "bad number '" + t[1].text + "'");
        Put32(out, static_cast<uint32_t>(*value));
      } else if (form == "f32") {
        const std::optional<float> value = ParseFloat(t[1].text);
        if (!value) return Fail(statement, "bad number '" + t[1].text + "'");
        PutFloat(out, *value);
      } else {
        return Fail(statement, "unknown field '" + form + "'");
      }
    }
    // Blames the line that opened the level, since the source has run out and has no better line
    // to name.
    return Fail(opening, "no end for this " + opening.tokens[0].text);
  }

  const std::vector<Statement>& statements_;
  const std::string& source_name_;
  std::string& error_;
  size_t at_ = 0;
};

}  // namespace

bool CompileSettings(std::string_view source, const std::string& source_name, std::vector<uint8_t>& out,
                     std::string& error) {
  std::vector<Statement> statements;
  // A source that can't be split leaves out untouched; a later failure leaves the chunks compiled
  // so far in it.
  if (!SplitStatements(source, source_name, statements, error)) return false;
  out.clear();
  SettingsCompiler compiler(statements, source_name, error);
  return compiler.Records(out);
}

bool DumpSettings(const std::vector<uint8_t>& file, std::string& out, std::string& error) {
  out.clear();
  size_t position = 0;
  while (position < file.size()) {
    if (file.size() - position < 12) {
      error = "a chunk header cut short at byte " + std::to_string(position);
      return false;
    }
    uint32_t tag = 0;
    uint64_t size = 0;
    // Copied because the bytes may not be aligned. The copy takes the host's byte order, which
    // agrees with Put32 on a little-endian host.
    std::memcpy(&tag, file.data() + position, 4);
    std::memcpy(&size, file.data() + position + 4, 8);
    position += 12;
    // Compares with what is left instead of adding size to position, as a huge 64-bit size could
    // wrap the sum.
    if (size > file.size() - position) {
      error = "the chunk " + FormatHex(tag) + " runs past the end";
      return false;
    }
    const uint8_t* payload = file.data() + position;
    // Any 4-byte payload is shown as an integer, a float included: 0.5 appears as 0x3F000000 and
    // compiles back to the same bytes.
    if (size == 4) {
      uint32_t value = 0;
      std::memcpy(&value, payload, 4);
      out += "int32 " + FormatHex(tag) + " " + FormatHex(value) + "\n";
    } else {
      out += "bytes " + FormatHex(tag) + (size > 0 ? " " + HexBytes(payload, static_cast<size_t>(size)) : "") + "\n";
    }
    position += static_cast<size_t>(size);
  }
  return true;
}

}  // namespace rc
