#pragma once
// Test support for stickers and sheets: the sheet file's header text in the
// application's strings, images of one colour or value and sheets made of
// them. Only tests include this.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/layers/sticker_sheet.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/core/string_table_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace sticker_test {

inline constexpr char16_t kHeaderText[] = u"Tintora Sticker Sheet";

// The header text (string 279) in a table of its own while it lives, and
// the codecs the planes are coded with.
class StickerStrings {
 public:
  // Further texts join the header's.
  explicit StickerStrings(std::initializer_list<std::pair<uint32_t, const char16_t*>> more = {}) {
    EXPECT_EQ(kResultSuccess, BuildCodecTypeLists());
    previous_ = GetGlobalStringTable();
    std::vector<std::pair<uint32_t, std::u16string>> texts{{kStickerSheetHeaderText, kHeaderText}};
    for (const auto& entry : more) texts.emplace_back(entry.first, entry.second);
    EXPECT_EQ(kResultSuccess, core_test::LoadTestStrings(table_, texts));
    SetGlobalStringTable(&table_);
  }
  ~StickerStrings() { SetGlobalStringTable(previous_); }
  StickerStrings(const StickerStrings&) = delete;
  StickerStrings& operator=(const StickerStrings&) = delete;
  vCStringTable& table() { return table_; }

 private:
  vCStringTable table_;
  vCStringTable* previous_ = nullptr;
};

// A new 32-bit image of the size, every pixel given by fill(x, y).
template <typename Fill>
CImage* MakeImage(int32_t width, int32_t height, Fill fill) {
  auto* image = new CImage(width, height);
  CImNav nav(image);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) nav.GetRow(y)[x] = fill(x, y);
  return image;
}
inline CImage* SolidImage(int32_t width, int32_t height, CPixel colour) {
  return MakeImage(width, height, [colour](int32_t, int32_t) { return colour; });
}
template <typename Fill>
CImage8* MakeMap(int32_t width, int32_t height, Fill fill) {
  auto* image = new CImage8(width, height);
  CImNav8 nav(image);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(fill(x, y));
  return image;
}

inline CPixel PixelAt(CImageBase* image, int32_t x, int32_t y) {
  CImNav nav(image);
  return nav.IsValid() != 0 ? nav.GetRow(y)[x] : 0;
}
inline uint8_t ValueAt(CImageBase* image, int32_t x, int32_t y) {
  CImNav8 nav(image);
  return nav.IsValid() != 0 ? nav.GetRow(y)[x] : 0;
}

// A sheet of one use (the caller's) holding a sticker of each size given
// (plane 4 a solid colour), in a grid of that many columns, with the GUID's
// first byte as given.
inline CStickerSheet* MakeSheet(const std::vector<Point>& sizes, uint8_t guidByte, CPixel colour = 0xFF3080C0u) {
  auto* sheet = new CStickerSheet();
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(kResultSuccess,
              sheet->SetStickerPlane(static_cast<int32_t>(i), 4, SolidImage(sizes[i].x, sizes[i].y, colour)));
  }
  uint8_t guid[kStickerGuidBytes] = {guidByte, 1, 2, 3};
  sheet->SetGuid(guid);
  sheet->SetGrid(static_cast<int32_t>(sizes.size()), 1);
  sheet->SetSize(200, 100);
  return sheet;
}

// The bytes of a memory stream.
inline std::vector<uint8_t> StreamBytes(vCMemFile& file) {
  const uint8_t* data = file.OwnedBlockData();
  return data == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(data, data + file.GetLength());
}
inline void LoadStream(vCMemFile& file, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Rewind();
}

// Little-endian chunk bytes: a tag, a 64-bit size, the payload.
inline void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutChunk(std::vector<uint8_t>& out, uint32_t tag, const std::vector<uint8_t>& payload) {
  PutWord(out, tag);
  const uint64_t size = payload.size();
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
  out.insert(out.end(), payload.begin(), payload.end());
}
inline std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint32_t word = 0;
    std::memcpy(&word, &v, 4);
    PutWord(out, word);
  }
  return out;
}
inline std::vector<uint8_t> WordBytes(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values) PutWord(out, v);
  return out;
}

// The sheet as the bytes of its file (header and record).
inline std::string SheetFileBytes(CStickerSheet* sheet) {
  vCMemFile bytes;
  EXPECT_EQ(sheet->Write(&bytes, 1), kResultSuccess);
  const uint8_t* data = bytes.OwnedBlockData();
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(bytes.GetLength()));
}
// The sheet of the file at the path (the program's form), read whole; null
// when it is none.
inline CStickerSheet* ReadSheetFile(const std::u16string& path) {
  vCFRef file(vCString(path.c_str()));
  vCFile stream;
  if (stream.Open(&file, 0) != kResultSuccess) return nullptr;
  auto* sheet = new CStickerSheet();
  const ResultCode read = sheet->Read(&stream);
  (void)stream.Close();
  if (read == kResultSuccess) return sheet;
  sheet->Release();
  return nullptr;
}

}  // namespace sticker_test
