#pragma once
// For tests only: builds framework resource files byte by byte, the way the
// resource compiler lays them out (see resource_file.h), so that tests can
// read them from memory or from a disk file.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/mem_file.h"

namespace test_resources {

// A 32-bit little-endian number.
inline std::string U32(uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFu);
  return out;
}
inline std::string I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }

// UTF-16LE units followed by a zero unit; with a trailing unit, that unit
// comes before the zero (names and list strings carry one; texts do not).
inline std::string Utf16(std::u16string_view text, char16_t trailing = 0) {
  std::string out;
  auto unit = [&out](char16_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (char16_t u : text) unit(u);
  if (trailing != 0) unit(trailing);
  unit(0);
  return out;
}
// A name or list string as stored: the text, one trailing line feed, the zero.
inline std::string Name16(std::u16string_view text) { return Utf16(text, u'\n'); }

class ResourceFileBuilder {
 public:
  // Appends an entry (tag, body length, id, stored name, data) and answers the
  // offset of its tag.
  int64_t Entry(uint32_t tag, int32_t id, std::u16string_view name, const std::string& data = {}) {
    const int64_t offset = static_cast<int64_t>(bytes_.size());
    const std::string body = I32(id) + Name16(name) + data;
    bytes_ += U32(tag) + U32(static_cast<uint32_t>(body.size())) + body;
    return offset;
  }
  // The format-version entry: tag 'vers', body length 4, the version.
  void Version(int32_t version) { bytes_ += U32(0x76657273u) + U32(4) + I32(version); }
  // Raw bytes, for damaged files.
  void Raw(const std::string& bytes) { bytes_ += bytes; }

  const std::string& Bytes() const { return bytes_; }

  // Fills a memory stream with the file, positioned at its start.
  void WriteTo(vCMemFile& stream) const {
    stream.Reset();
    if (!bytes_.empty()) stream.WriteRaw(bytes_.data(), static_cast<int32_t>(bytes_.size()));
    stream.Rewind();
  }

 private:
  std::string bytes_;
};

}  // namespace test_resources
