/*
 * Assembles the data block of a widget entry as a byte string and reads back what the code under
 * test reported. Chunk calls append a tag and its payload and return the same object, so they can
 * be chained; Block then puts the size in front. Order and repeats are kept as written, which lets
 * tests check that a later chunk wins.
 */
#pragma once
// Test support: widget entries of a resource file written chunk by chunk, as
// the resource compiler lays them out.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/resource_test_support.h"
#include "platform/dialogs.h"

namespace tintora_test {

class Chunks {
 public:
  Chunks& Real(const char* tag, float value) {
    // Copies the bits, since a cast would convert the number: 0.25 has to be stored as 0x3E800000,
    // not as 0.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return Int(tag, bits);
  }
  Chunks& Int(const char* tag, uint32_t value) {
    bytes_ += TagBytes(tag) + test_resources::U32(value);
    return *this;
  }
  Chunks& Name(const char* tag, std::u16string_view text) {
    bytes_ += TagBytes(tag) + test_resources::Name16(text);
    return *this;
  }
  Chunks& Text(const char* tag, std::u16string_view text) {
    bytes_ += TagBytes(tag) + test_resources::Utf16(text);
    return *this;
  }
  // 'hier' with (type, name) pairs.
  Chunks& Children(const std::vector<std::pair<const char*, std::u16string>>& children) {
    bytes_ += TagBytes("hier") + test_resources::U32(static_cast<uint32_t>(children.size()));
    // The name is written before the type, the reverse of the order in the pair.
    for (const auto& [type, name] : children) bytes_ += test_resources::Name16(name) + TagBytes(type);
    return *this;
  }
  Chunks& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  // The data block: its size, then the chunks.
  std::string Block() const { return test_resources::U32(static_cast<uint32_t>(bytes_.size())) + bytes_; }

  static uint32_t TagOf(const char* tag) {
    // The first character becomes the highest byte: "wdgt" gives 0x77646774. Going through uint8_t
    // keeps a negative char from filling the upper bits. The tag must have four characters.
    return (static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 8) | static_cast<uint8_t>(tag[3]);
  }
  static std::string TagBytes(const char* tag) { return test_resources::U32(TagOf(tag)); }

 private:
  std::string bytes_;
};

// The detail lines of the error reports shown so far.
inline std::vector<std::u16string> ReportDetails() {
  std::vector<std::u16string> out;
  for (const plat::MessageBoxRecord& box : plat::HeadlessDialogs::MessageBoxes()) {
    const size_t line = box.text.find(u'\n');
    // A box without a line break still adds an empty string, so the list has one element for each
    // box.
    out.push_back(line == std::u16string::npos ? std::u16string() : box.text.substr(line + 1));
  }
  return out;
}

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TINTORA_TESTDATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tintora_test
