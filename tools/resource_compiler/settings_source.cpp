#include "tools/resource_compiler/settings_source.h"

#include <cstring>

#include "tools/resource_compiler/source_text.h"

namespace rc {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFFu));
}

void PutChunk(std::vector<uint8_t>& out, uint32_t tag, const std::vector<uint8_t>& payload) {
  Put32(out, tag);
  const uint64_t size = payload.size();
  Put32(out, static_cast<uint32_t>(size & 0xFFFFFFFFu));
  Put32(out, static_cast<uint32_t>(size >> 32));
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace

bool CompileSettings(std::string_view source, const std::string& source_name, std::vector<uint8_t>& out,
                     std::string& error) {
  std::vector<Statement> statements;
  if (!SplitStatements(source, source_name, statements, error)) return false;
  out.clear();
  for (const Statement& statement : statements) {
    const auto fail = [&](const std::string& message) {
      error = source_name + ":" + std::to_string(statement.line) + ": " + message;
      return false;
    };
    const std::vector<Token>& t = statement.tokens;
    if (t.size() < 2) return fail("a record needs a form and a tag");
    const std::optional<uint32_t> tag = ParseU32(t[1].text);
    if (!tag || t[1].quoted) return fail("bad tag '" + t[1].text + "'");
    const std::string& form = t[0].text;
    std::vector<uint8_t> payload;
    if (form == "int32" || form == "pair") {
      const size_t count = form == "int32" ? 1 : 2;
      if (t.size() != 2 + count) return fail(form + " takes " + std::to_string(count) + " value(s)");
      for (size_t i = 0; i < count; ++i) {
        const std::optional<uint32_t> value = ParseU32(t[2 + i].text);
        if (!value || t[2 + i].quoted) return fail("bad number '" + t[2 + i].text + "'");
        Put32(payload, *value);
      }
    } else if (form == "float") {
      if (t.size() != 3) return fail("float takes one value");
      const std::optional<float> value = ParseFloat(t[2].text);
      if (!value) return fail("bad number '" + t[2].text + "'");
      uint32_t bits = 0;
      std::memcpy(&bits, &*value, 4);
      Put32(payload, bits);
    } else if (form == "text") {
      if (t.size() != 3 || !t[2].quoted) return fail("text takes one quoted string");
      for (char16_t unit : t[2].units + u"\r\n") {
        payload.push_back(static_cast<uint8_t>(unit & 0xFF));
        payload.push_back(static_cast<uint8_t>(unit >> 8));
      }
      payload.push_back(0);
      payload.push_back(0);
    } else if (form == "bytes") {
      std::string hex;
      for (size_t i = 2; i < t.size(); ++i) hex += t[i].text;
      if (!ParseHexBytes(hex, payload)) return fail("bad bytes");
    } else {
      return fail("unknown form '" + form + "'");
    }
    PutChunk(out, *tag, payload);
  }
  return true;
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
    std::memcpy(&tag, file.data() + position, 4);
    std::memcpy(&size, file.data() + position + 4, 8);
    position += 12;
    if (size > file.size() - position) {
      error = "the chunk " + FormatHex(tag) + " runs past the end";
      return false;
    }
    const uint8_t* payload = file.data() + position;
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
