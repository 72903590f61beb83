#pragma once
// For tests only: PSD data built by hand, every number big-endian.
#include <cstdint>
#include <cstddef>
#include <vector>

namespace psd_test {

class Be {
 public:
  Be& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Be& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  Be& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  Be& Key(const char* code) { return Raw(code, 4); }
  Be& Raw(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }
  Be& Append(const Be& other) { return Raw(other.bytes.data(), other.bytes.size()); }
  // A 4-byte length, then the bytes.
  Be& Section(const Be& other) { return U32(static_cast<uint32_t>(other.bytes.size())).Append(other); }
  // An additional-information block.
  Be& Block(const char* key, const Be& payload) { return Key("8BIM").Key(key).Section(payload); }

  std::vector<uint8_t> bytes;
};

}  // namespace psd_test
