// The application's text and picture transfer through the system clipboard.
#include <cstring>

#include "framework/core/mem_block.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/app_base.h"
#include "framework/ui/clipboard_bitmap.h"
#include "platform/clipboard.h"

namespace {

// Size of the version-5 bitmap header. It is written into copied blocks, and on paste it decides
// whether a block is read here or handed to the BMP reader.
constexpr uint32_t kDibHeaderSize = 124;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionJpeg = 4;
constexpr uint32_t kCompressionPng = 5;
// Compressed pictures follow the header and three 4-byte masks.
constexpr uint32_t kCompressedDataOffset = 136;
// Length of the file header that PasteOtherBitmap puts in front of a clipboard block, which comes
// without one.
constexpr uint32_t kBmpFileHeaderSize = 14;

// Builds the value byte by byte, lowest first, so neither alignment nor the host's byte order
// matters. The caller must have made sure that four bytes are there.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Write32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The shift and 8-bit mask of a channel mask: the value's top bits land in
// the low byte after the shift.
void ShiftAndMask(uint32_t m, uint32_t& shift, uint32_t& mask) {
  // An empty mask has to leave here: the loop below waits for the top bit, which shifting zero
  // never sets.
  if (m == 0) {
    shift = 0;
    mask = 0;
    return;
  }
  // Example: 0x00FF0000 moves 8 places until its top bit is bit 31, giving shift 16 and mask 0xFF.
  // The five-bit mask 0x1F moves 27 places, giving shift -3 and mask 0xF8.
  uint32_t left = 0;
  while ((m & 0x80000000u) == 0) {
    m <<= 1;
    ++left;
  }
  shift = 24 - left;  // may wrap for masks below bit 8; then the shift is taken the other way
  mask = m >> 24;
}

// Brings one channel of a pixel into the low byte. With shift -3 and mask 0xF8 from the channel
// mask 0x1F, the pixel value 0x1F goes left to 0xF8; the missing low bits stay 0.
uint32_t Channel(uint32_t v, uint32_t shift, uint32_t mask) {
  // Shifts past the low byte (masks narrower than 8 bits at the bottom) go left.
  const int32_t signed_shift = static_cast<int32_t>(shift);
  const uint32_t moved = signed_shift >= 0 ? (v >> signed_shift) : (v << -signed_shift);
  return moved & mask;
}

// 32-bit pixels straight from the block (uncompressed or bit fields).
ResultCode PasteThirtyTwoBits(const std::vector<uint8_t>& block, CImage* image) {
  const uint8_t* header = block.data();
  // The sizes are signed in the header. Widening them first lets the most negative 32-bit value be
  // negated without overflow; the range check below then rejects it.
  const int64_t width = static_cast<int32_t>(Read32(header + 4));
  const int64_t height = static_cast<int32_t>(Read32(header + 8));
  const uint32_t compression = Read32(header + 16);
  const int64_t w = width < 0 ? -width : width;
  const int64_t h = height < 0 ? -height : height;
  // The sizes are the sender's word: check them against the block, in 64 bits.
  const uint64_t pixel_bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u;
  // With both sizes at most 0x7FFFFFFF the product times 4 still fits in 64 bits, and larger ones
  // are refused here whatever the product gave. The subtraction cannot wrap, because PasteBitmap
  // passes on at least one byte more than the header.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF || pixel_bytes > block.size() - kDibHeaderSize)
    return kResultHandled;
  if (image->ResizeTo({static_cast<int32_t>(w), static_cast<int32_t>(h)}) != kResultSuccess ||
      image->GetPixels() == nullptr)
    return kResultHandled;

  // The layout for uncompressed pixels: alpha in the top byte, then red, green and blue. It also
  // stays in force when the masks of a bit-field block are not usable.
  uint32_t alpha_shift = 24, red_shift = 16, green_shift = 8, blue_shift = 0;
  uint32_t alpha_mask = 255, red_mask = 255, green_mask = 255, blue_mask = 255;
  bool force_alpha = true;
  if (compression == kCompressionBitFields) {
    uint32_t shifts[4];
    uint32_t masks[4];
    for (int i = 0; i < 4; ++i) ShiftAndMask(Read32(header + 40 + 4 * i), shifts[i], masks[i]);
    // The sender's masks are taken as a set, and just when red has a mask and does not share its
    // shift with green; otherwise the defaults above remain.
    if (shifts[0] != shifts[1] && masks[0] != 0) {
      red_shift = shifts[0];
      red_mask = masks[0];
      green_shift = shifts[1];
      green_mask = masks[1];
      blue_shift = shifts[2];
      blue_mask = masks[2];
      alpha_shift = shifts[3];
      alpha_mask = masks[3];
    }
    // Without an alpha mask the pixels carry no opacity, so they are made opaque. With one, the
    // stored alpha is kept, even if it is 0.
    force_alpha = Read32(header + 52) == 0;
  }
  const uint8_t* pixels = header + kDibHeaderSize;
  const int32_t row_bytes = image->GetRowBytes();
  for (int64_t y = 0; y < h; ++y) {
    // A positive height means the bottom row is stored first. With h = 2, target row 0 reads
    // stored row 1; with a negative height it reads row 0.
    const int64_t source_row = height < 0 ? y : h - 1 - y;
    // Stored rows are exactly w * 4 bytes long, while the image's own rows are stepped by
    // GetRowBytes.
    const uint8_t* source = pixels + static_cast<size_t>(source_row) * static_cast<size_t>(w) * 4u;
    uint32_t* target = reinterpret_cast<uint32_t*>(image->GetPixels() + static_cast<size_t>(y) * row_bytes);
    for (int64_t x = 0; x < w; ++x) {
      const uint32_t v = Read32(source + 4 * x);
      uint32_t out = (Channel(v, alpha_shift, alpha_mask) << 24) | (Channel(v, red_shift, red_mask) << 16) |
                     (Channel(v, green_shift, green_mask) << 8) | Channel(v, blue_shift, blue_mask);
      if (force_alpha) out |= 0xFF000000u;
      target[x] = out;
    }
  }
  return image->HasPixels() ? kResultSuccess : kResultHandled;
}

// Any other bitmap: the block becomes a BMP file for the program's own BMP
// reader, which checks every size against the data.
ResultCode PasteOtherBitmap(const std::vector<uint8_t>& block, CImage* image) {
  const uint8_t* header = block.data();
  const uint32_t header_size = Read32(header);
  const uint32_t bits = static_cast<uint32_t>(header[14] | (header[15] << 8));
  const uint32_t compression = Read32(header + 16);
  uint64_t palette = 0;
  if (bits <= 8) {
    // A colour count of 0 stands for the full palette of that depth: 1 bit a pixel gives 2
    // entries, thus 8 bytes.
    const uint32_t used = Read32(header + 32);
    palette = 4ull * (used != 0 ? used : (1ull << bits));
  }
  // A 40-byte header has no room for the channel masks, so three 4-byte masks follow it and the
  // pixels start after them.
  if (compression == kCompressionBitFields && header_size == 40) palette = 12;
  // Computed in 64 bits because the header size and the colour count come from the block. Example:
  // a 40-byte header with two palette entries gives 14 + 40 + 8 = 62.
  const uint64_t offset = kBmpFileHeaderSize + static_cast<uint64_t>(header_size) + palette;
  const uint64_t file_size = kBmpFileHeaderSize + static_cast<uint64_t>(block.size());
  // An offset past the end would point the reader outside the data, and the size has to fit the
  // signed 32-bit length of CMemBlock.
  if (header_size < 40 || offset > file_size || file_size > 0x7FFFFFFF) return kResultHandled;
  CMemBlock file;
  if (!file.SetSize(static_cast<int32_t>(file_size), 0)) return kResultOutOfMemory;
  file.data[0] = 'B';
  file.data[1] = 'M';
  Write32(file.data + 2, static_cast<uint32_t>(file_size));
  std::memset(file.data + 6, 0, 4);
  Write32(file.data + 10, static_cast<uint32_t>(offset));
  std::memcpy(file.data + kBmpFileHeaderSize, block.data(), block.size());
  const ResultCode result = LoadImageFromMemory(&file, image, nullptr);
  if (result != kResultSuccess) return result;
  // Alpha is kept only for 32-bit pixels whose header is long enough to hold an alpha mask at
  // offset 52 and has a nonzero one there. The header size is tested before that read; anything
  // else becomes opaque.
  if ((header_size >= 56 && Read32(header + 52) == 0) || header_size < 56 || bits < 32) {
    if (image->GetPixels() == nullptr) return kResultHandled;
    const int32_t row_bytes = image->GetRowBytes();
    for (int32_t y = 0; y < image->GetHeight(); ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(image->GetPixels() + static_cast<size_t>(y) * row_bytes);
      for (int32_t x = 0; x < image->GetWidth(); ++x) row[x] |= 0xFF000000u;
    }
  }
  return kResultSuccess;
}

ResultCode PasteBitmap(const std::vector<uint8_t>& block, CImage* image) {
  // Another program's older header has its pixels elsewhere: the BMP reader
  // knows where.
  if (block.size() >= 41 && Read32(block.data()) != kDibHeaderSize) {
    // From here on at least 41 bytes are present, enough for the fixed fields PasteOtherBitmap
    // reads. The header must also end before the block does, so that a byte of data follows it.
    if (Read32(block.data()) < 40 || Read32(block.data()) >= block.size()) return kResultHandled;
    return PasteOtherBitmap(block, image);
  }
  // Smaller than the header and one byte: nothing to paste.
  if (block.size() < kDibHeaderSize + 1) return kResultHandled;
  const uint8_t* header = block.data();
  const uint32_t bits = static_cast<uint32_t>(header[14] | (header[15] << 8));
  const uint32_t compression = Read32(header + 16);
  // Only 32-bit pixels can be read directly; a 24-bit or palette bitmap with the same header goes
  // to the BMP reader at the end.
  if ((compression == kCompressionRgb || compression == kCompressionBitFields) && bits == 32)
    return PasteThirtyTwoBits(block, image);
  if (compression == kCompressionJpeg || compression == kCompressionPng) {
    const uint64_t size = Read32(header + 20);
    // size is 64 bits wide, so adding the offset cannot wrap around and slip under the block's
    // length. The caller's limit on the block also makes the cast to int32_t below fit.
    if (size == 0 || kCompressedDataOffset + size > block.size()) return kResultHandled;
    vCOSMemBlock data(const_cast<uint8_t*>(block.data()) + kCompressedDataOffset, static_cast<int32_t>(size));
    return LoadImageFromMemory(&data, image, nullptr);
  }
  return PasteOtherBitmap(block, image);
}

}  // namespace

// Like the other clipboard methods here, it needs a main window and fails before touching the
// clipboard without one.
ResultCode CAppBase::ClearClipboard() {
  if (GetMainWindow() == nullptr) return kResultCreateFailed;
  return plat::ClearClipboard() ? kResultSuccess : kResultCreateFailed;
}

ResultCode CAppBase::CopyTextToClipboard(vCString text) {
  if (GetMainWindow() == nullptr) return kResultCreateFailed;
  const int32_t length = text.GetLength();
  // One unit more than the text, filled with zeros: the copy leaves the last two bytes alone and
  // they end the text. Four units take 10 bytes.
  std::vector<uint8_t> bytes((static_cast<size_t>(length) + 1) * 2, 0);
  if (length > 0) std::memcpy(bytes.data(), text.GetBuffer(), static_cast<size_t>(length) * 2);
  return plat::SetClipboard({{plat::kClipboardUnicodeText, std::move(bytes)}}) ? kResultSuccess
                                                                               : kResultCreateFailed;
}

ResultCode CAppBase::PasteTextFromClipboard(vCString& out) {
  if (GetMainWindow() == nullptr) return kResultCreateFailed;
  plat::ClipboardFormat format = plat::kClipboardUnicodeText;
  // Unicode text is preferred; the 8-bit format is looked at when there is none. With neither, out
  // keeps its old value and the result is kResultHandled.
  if (!plat::IsClipboardFormatAvailable(format)) {
    format = plat::kClipboardText;
    if (!plat::IsClipboardFormatAvailable(format)) return kResultHandled;
  }
  std::vector<uint8_t> bytes;
  switch (plat::GetClipboardData(format, bytes)) {
    case plat::ClipboardRead::kOk:
      break;
    // The format was announced a moment ago but is gone by the time of the read; this counts as
    // nothing to paste, not as a failure.
    case plat::ClipboardRead::kAbsent:
      return kResultHandled;
    case plat::ClipboardRead::kFailed:
      return kResultCreateFailed;
  }
  if (format == plat::kClipboardText) {
    size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    // The data need not hold a terminator, so the length is bounded by the block, and it must fit
    // the 32-bit count that AssignNarrow takes.
    if (length > 0x7FFFFFFF) return kResultCreateFailed;
    out.AssignNarrow(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(length));
    return kResultSuccess;
  }
  std::u16string text;
  // Reads whole units up to the first zero or the end of the data; an odd last byte is left out.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  if (text.size() > 0x7FFFFFFF) return kResultCreateFailed;
  out = text.c_str();
  return kResultSuccess;
}

// Turns an image into a complete clipboard block: header, then 32-bit rows from bottom to top. A
// missing, empty or compressed image gives kResultHandled, and on every early return the caller's
// block is unchanged.
ResultCode BuildDibV5Block(CImage* image, std::vector<uint8_t>& block) {
  if (image == nullptr || image->HasPixels() == 0 || image->IsCompressed() != 0 || image->GetPixels() == nullptr)
    return kResultHandled;
  const uint32_t width = static_cast<uint32_t>(image->GetWidth());
  const uint32_t height = static_cast<uint32_t>(image->GetHeight());
  const uint64_t pixel_bytes = static_cast<uint64_t>(width) * height * 4u;
  // The whole block, header included, must stay within 32 bits, since the header stores the pixel
  // size in a 32-bit field.
  if (pixel_bytes > 0xFFFFFFFFu - kDibHeaderSize) return kResultCreateFailed;
  // Zero-filling matters: the fields not written below stay 0, and the 16-bit fields at 12 and 14
  // need just their low byte set.
  block.assign(kDibHeaderSize + pixel_bytes, 0);
  uint8_t* header = block.data();
  Write32(header, kDibHeaderSize);
  Write32(header + 4, width);
  Write32(header + 8, height);
  header[12] = 1;
  header[14] = 32;
  Write32(header + 16, kCompressionBitFields);
  Write32(header + 20, static_cast<uint32_t>(pixel_bytes));
  Write32(header + 40, 0x00FF0000u);
  Write32(header + 44, 0x0000FF00u);
  Write32(header + 48, 0x000000FFu);
  // The nonzero alpha mask is what makes PasteThirtyTwoBits keep the alpha of a copied picture
  // instead of forcing it opaque.
  Write32(header + 52, 0xFF000000u);
  Write32(header + 56, 0x57696E20u);  // 'Win '
  Write32(header + 108, 4);           // pictures
  const int32_t row_bytes = image->GetRowBytes();
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* source = image->GetPixels() + static_cast<size_t>(y) * row_bytes;
    // The positive height written above promises bottom-up rows, so image row 0 goes to the last
    // place in the block.
    uint8_t* target = header + kDibHeaderSize + static_cast<size_t>(height - 1 - y) * width * 4u;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, source + 4 * x, 4);
      Write32(target + 4 * x, pixel);
    }
  }
  return kResultSuccess;
}

ResultCode CAppBase::CopyImageToClipboard(CImage* image) {
  if (GetMainWindow() == nullptr) return kResultCreateFailed;
  std::vector<uint8_t> block;
  const ResultCode built = BuildDibV5Block(image, block);
  if (built != kResultSuccess) return built;
  return plat::SetClipboard({{plat::kClipboardDibV5, std::move(block)}}) ? kResultSuccess : kResultCreateFailed;
}

ResultCode CAppBase::PasteImageFromClipboard(CImage* image) {
  if (GetMainWindow() == nullptr) return kResultCreateFailed;
  if (image == nullptr) return kResultHandled;
  std::vector<uint8_t> block;
  // TIFF is taken before a bitmap when both are offered. If reading or decoding it fails, that
  // result is returned and the bitmap is not tried.
  if (plat::IsClipboardFormatAvailable(plat::kClipboardTiff)) {
    if (plat::GetClipboardData(plat::kClipboardTiff, block) != plat::ClipboardRead::kOk) return kResultCreateFailed;
    if (block.size() < 17 || block.size() > 0x7FFFFFFF) return kResultHandled;
    vCOSMemBlock data(block.data(), static_cast<int32_t>(block.size()));
    return LoadImageFromMemory(&data, image, nullptr);
  }
  if (plat::IsClipboardFormatAvailable(plat::kClipboardDibV5)) {
    if (plat::GetClipboardData(plat::kClipboardDibV5, block) != plat::ClipboardRead::kOk) return kResultCreateFailed;
    // The limit holds for all of PasteBitmap, where sizes taken from the block are narrowed to
    // int32_t.
    if (block.size() > 0x7FFFFFFF) return kResultHandled;
    return PasteBitmap(block, image);
  }
  return kResultHandled;
}
