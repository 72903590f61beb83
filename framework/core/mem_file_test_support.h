#pragma once
// Test support: what a memory stream holds, read straight from its block so
// tests check written bytes without the reader under test. Only tests include
// this.
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/core/mem_file.h"

namespace stream_test {

// Every byte the stream holds, up to its length.
inline std::vector<uint8_t> Bytes(const vCMemFile& s) {
  vCMemFile& m = const_cast<vCMemFile&>(s);
  if (!m.HasData()) return {};
  return std::vector<uint8_t>(m.GetBlock()->data, m.GetBlock()->data + m.GetLength());
}

// The value stored at a byte offset, in the machine's order.
template <typename T>
T ValueAt(const vCMemFile& s, int64_t at) {
  T v{};
  std::memcpy(&v, const_cast<vCMemFile&>(s).GetBlock()->data + at, sizeof v);
  return v;
}
inline uint32_t WordAt(const vCMemFile& s, int64_t at) { return ValueAt<uint32_t>(s, at); }
inline uint64_t SizeAt(const vCMemFile& s, int64_t at) { return ValueAt<uint64_t>(s, at); }
inline float FloatAt(const vCMemFile& s, int64_t at) { return ValueAt<float>(s, at); }

}  // namespace stream_test
