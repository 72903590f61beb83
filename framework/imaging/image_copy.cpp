/*
 * Pixels move row by row between navigators, which give an area's first row, stride, size and
 * depth, so the loops treat part of an image like a whole one. CopyImageOverlap opens navigators
 * on the part two images share, then decodes a compressed source, copies equal depths as bytes or
 * converts through a lambda chosen by depth; the CImage constructors here take the same path.
 * Scrolling permutes rows in place, and tiling walks a wrapping pattern position. The helpers in
 * the unnamed namespace rely on their callers having checked validity and sizes.
 */
#include "framework/imaging/image_copy.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "framework/core/memory_hooks.h"
#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/run_length.h"

namespace {

// Rows are stepped by row bytes, which also covers the padding of 3-byte rows.
inline uint8_t* RowOf(const CImNavBase* nav, int32_t y) {
  // The row y counts from the top of the navigated area, not of the image. The product is formed
  // at pointer width, so on a 64-bit build a tall area with long rows does not overflow 32 bits.
  return static_cast<uint8_t*>(nav->GetRowPointer()) + static_cast<intptr_t>(y) * nav->GetRowBytes();
}

inline bool SameSize(const CImNavBase* a, const CImNavBase* b) {
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}

// Every pixel of the source area through convert into the target area.
template <typename To, typename From, typename Convert>
void ConvertArea(CImNavBase* target, CImNavBase* source, Convert convert) {
  // The size comes from the target alone, so the source must be at least as large;
  // CopyNavigatorPixels has compared the two before the conversion starts. Just width elements of
  // a row are written, so padding bytes keep their values.
  const int32_t width = target->GetWidth();
  for (int32_t y = 0; y < target->GetHeight(); ++y) {
    To* out = reinterpret_cast<To*>(RowOf(target, y));
    const From* in = reinterpret_cast<const From*>(RowOf(source, y));
    for (int32_t x = 0; x < width; ++x) out[x] = convert(in[x]);
  }
}

// The grey must already span 16 bits, so a byte is multiplied by 257 before it comes here. 0xFFFF
// is full alpha at this depth.
inline uint64_t Opaque64(uint32_t grey16) { return MakePixel64(0xFFFF, grey16, grey16, grey16); }

// The conversions between depths; pairs with 3 bytes a pixel, or with any
// depth not listed, copy nothing.
void ConvertDepth(CImNavBase* target, CImNavBase* source) {
  const int32_t from = source->GetBytesPerPixel();
  const int32_t to = target->GetBytesPerPixel();
  // The key reads as two hex digits, source bytes then target bytes: 0x48 is 4 bytes to 8. Equal
  // depths are handled by CopyNavigatorPixels before this call and need no case.
  switch (from * 16 + to) {
    case 0x12:
      // Multiplying by 257 repeats the byte in both halves, 0x12 becoming 0x1212, so 0 stays 0 and
      // 255 reaches 65535 exactly.
      ConvertArea<uint16_t, uint8_t>(target, source, [](uint8_t v) { return static_cast<uint16_t>(v * 257); });
      break;
    case 0x14:
      ConvertArea<CPixel, uint8_t>(target, source, [](uint8_t v) { return OpaqueGrey(v); });
      break;
    case 0x18:
      ConvertArea<uint64_t, uint8_t>(target, source, [](uint8_t v) { return Opaque64(v * 257u); });
      break;
    case 0x21:
      // Dividing by 257 undoes the widening exactly for values that came from a byte. It differs
      // from taking the high byte: 256 gives 0 here, not 1.
      ConvertArea<uint8_t, uint16_t>(target, source, [](uint16_t v) { return static_cast<uint8_t>(v / 257); });
      break;
    case 0x24:
      ConvertArea<CPixel, uint16_t>(target, source, [](uint16_t v) { return OpaqueGrey(v / 257u); });
      break;
    case 0x28:
      ConvertArea<uint64_t, uint16_t>(target, source, [](uint16_t v) { return Opaque64(v); });
      break;
    case 0x41:
      ConvertArea<uint8_t, CPixel>(target, source, [](CPixel p) { return GreyOf(p); });
      break;
    case 0x42:
      ConvertArea<uint16_t, CPixel>(target, source, [](CPixel p) {
        // The three channels sum to at most 765, which maps to 65535. Multiplying before dividing
        // keeps the precision, and the largest product, 765 x 65535 = 50134275, fits in 32
        // unsigned bits.
        return static_cast<uint16_t>((PixelRed(p) + PixelGreen(p) + PixelBlue(p)) * 65535u / 765u);
      });
      break;
    case 0x48:
      ConvertArea<uint64_t, CPixel>(target, source, [](CPixel p) {
        return MakePixel64(PixelAlpha(p) * 257, PixelRed(p) * 257, PixelGreen(p) * 257, PixelBlue(p) * 257);
      });
      break;
    case 0x81:
      ConvertArea<uint8_t, uint64_t>(target, source, [](uint64_t p) {
        // One division by 768 averages the three channels and drops the low byte together. Full
        // white sums to 196605, and 196605 / 768 truncates to 255, so the cast loses nothing.
        return static_cast<uint8_t>((Pixel64Red(p) + Pixel64Green(p) + Pixel64Blue(p)) / 768);
      });
      break;
    case 0x82:
      ConvertArea<uint16_t, uint64_t>(target, source, [](uint64_t p) {
        return static_cast<uint16_t>((Pixel64Red(p) + Pixel64Green(p) + Pixel64Blue(p)) / 3);
      });
      break;
    case 0x84:
      ConvertArea<CPixel, uint64_t>(target, source, [](uint64_t p) {
        // Alpha is carried over and reduced like the colours. The shift gives back the original
        // byte for a channel widened by 257, as 0x8080 >> 8 is 0x80.
        return MakePixel(Pixel64Alpha(p) >> 8, Pixel64Red(p) >> 8, Pixel64Green(p) >> 8, Pixel64Blue(p) >> 8);
      });
      break;
    default:
      break;
  }
}

inline int32_t PositiveMod(int64_t v, int32_t size) {
  // The remainder of a negative value is zero or negative in C++, so size is added to bring it
  // into 0 to size - 1: -7 by 6 leaves -1, which becomes 5. The size must be positive.
  const int64_t m = v % size;
  return static_cast<int32_t>(m < 0 ? m + size : m);
}

// Writes src rotated right by shift elements into dst (distinct memory): its
// last shift elements first, then the rest.
inline void CopyRotated(uint8_t* dst, const uint8_t* src, int32_t width, int32_t shift, int32_t bpp) {
  // With width 5 and shift 2 the head is 3 elements, so elements 3 and 4 are written first and 0,
  // 1, 2 follow. The shift must lie in 0 to width - 1; at 0 the tail is empty and the row is
  // copied straight.
  const size_t tail = static_cast<size_t>(shift) * bpp;
  const size_t head = static_cast<size_t>(width - shift) * bpp;
  std::memcpy(dst, src + head, tail);
  std::memcpy(dst + tail, src, head);
}

// The pattern column a and row b the tiling starts with.
bool TileStart(int32_t alignment, int32_t tw, int32_t th, int32_t pw, int32_t ph, int32_t* a, int32_t* b) {
  // The remainders are what is left of the target after whole repeats. As they lie in 0 to pattern
  // size - 1, the starts computed below stay inside the pattern: a target 7 wide with a pattern 3
  // wide leaves 1, and alignment 1 starts at column 3 - 1 - 1 = 1. The pattern size must not be
  // zero, which TileNavigator makes sure of.
  const int32_t restW = tw % pw;
  const int32_t restH = th % ph;
  switch (alignment) {
    case 0:
      *a = 0;
      *b = 0;
      return true;
    case 1:
      *a = pw - restW - 1;
      *b = 0;
      return true;
    case 2:
      *a = 0;
      *b = ph - restH - 1;
      return true;
    case 3:
      *a = pw - restW - 1;
      *b = ph - restH - 1;
      return true;
    case 4:
      *a = pw - restW / 2 - 1;
      *b = ph - restH / 2 - 1;
      return true;
    default:
      // The outputs are left as they were; the caller turns this into a bad argument.
      return false;
  }
}

// Used where the depths differ, so every pixel passes through convert. The pattern position starts
// at a, b, which must lie inside the pattern, and wraps by comparison, which spares a division for
// each pixel. The column restarts at a on every target row, so the repeats line up vertically.
template <typename To, typename From, typename Convert>
void TileArea(CImNavBase* target, CImNavBase* pattern, int32_t a, int32_t b, Convert convert) {
  const int32_t tw = target->GetWidth();
  const int32_t pw = pattern->GetWidth();
  const int32_t ph = pattern->GetHeight();
  int32_t py = b;
  for (int32_t y = 0; y < target->GetHeight(); ++y) {
    To* out = reinterpret_cast<To*>(RowOf(target, y));
    const From* in = reinterpret_cast<const From*>(RowOf(pattern, py));
    int32_t px = a;
    for (int32_t x = 0; x < tw; ++x) {
      out[x] = convert(in[px]);
      if (++px == pw) px = 0;
    }
    if (++py == ph) py = 0;
  }
}

// Same depth: whole stretches of the pattern row at a time.
void TileSameDepth(CImNavBase* target, CImNavBase* pattern, int32_t a, int32_t b) {
  const int32_t bpp = target->GetBytesPerPixel();
  const int32_t tw = target->GetWidth();
  const int32_t pw = pattern->GetWidth();
  const int32_t ph = pattern->GetHeight();
  int32_t py = b;
  for (int32_t y = 0; y < target->GetHeight(); ++y) {
    uint8_t* out = RowOf(target, y);
    const uint8_t* in = RowOf(pattern, py);
    int32_t x = 0;
    int32_t px = a;
    while (x < tw) {
      // The stretch ends at whichever comes first, the end of the pattern row or of the target
      // row. A target 7 wide, a pattern 3 wide and a start at column 1 give stretches of 2, 3 and
      // 2; after the first one the pattern is read from column 0.
      const int32_t n = std::min(pw - px, tw - x);
      std::memcpy(out + static_cast<size_t>(x) * bpp, in + static_cast<size_t>(px) * bpp, static_cast<size_t>(n) * bpp);
      x += n;
      px = 0;
    }
    if (++py == ph) py = 0;
  }
}

}  // namespace

ResultCode CopyNavigatorRows(CImNavBase* target, CImNavBase* source) {
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  if (target->GetImage() != nullptr && target->GetImage()->IsCompressed() != 0) return kResultBadParameter;
  if (target->IsValid() == 0 || source->IsValid() == 0) return kResultBadParameter;
  if (target->GetWidth() == 0 || target->GetHeight() == 0) return kResultSuccess;
  if (!SameSize(target, source)) return kResultBadParameter;
  // The length follows the source's bytes a pixel, so both areas must have one depth;
  // CopyNavigatorPixels compares the depths before it calls. Rows go top to bottom through memcpy,
  // which within one image is right just when the target starts above the source.
  const size_t bytes = static_cast<size_t>(target->GetWidth()) * source->GetBytesPerPixel();
  for (int32_t y = 0; y < target->GetHeight(); ++y) std::memcpy(RowOf(target, y), RowOf(source, y), bytes);
  return kResultSuccess;
}

ResultCode CopyNavigatorPixels(CImNavBase* target, CImNavBase* source) {
  if (target == nullptr || source == nullptr || target->IsValid() == 0 || source->IsValid() == 0) {
    return kResultBadParameter;
  }
  // An empty target is answered before the sizes are compared, so it succeeds whatever the size or
  // depth of the source.
  if (target->GetWidth() == 0 || target->GetHeight() == 0) return kResultSuccess;
  if (target->GetBytesPerPixel() == source->GetBytesPerPixel()) {
    // Different images cannot overwrite each other's rows, and within one image a target that
    // starts higher reads each source row before the downward walk reaches it. Both cases can use
    // the plain row copy.
    if (target->GetImage() != source->GetImage() || target->GetRect().top < source->GetRect().top) {
      return CopyNavigatorRows(target, source);
    }
    // One image, the target at or below the source: the row order keeps
    // every source row intact until it has been read.
    if (!SameSize(target, source)) return kResultBadParameter;
    const size_t bytes = static_cast<size_t>(target->GetWidth()) * source->GetBytesPerPixel();
    // With equal tops a source row and its target row share the same memory line and may overlap
    // sideways, hence memmove. With the target lower, rows run from the bottom: going down from
    // source top 0 to target top 1 would overwrite row 1 before it was read, and row 0 would
    // spread over the whole area.
    if (target->GetRect().top == source->GetRect().top) {
      for (int32_t y = 0; y < target->GetHeight(); ++y) std::memmove(RowOf(target, y), RowOf(source, y), bytes);
    } else {
      for (int32_t y = target->GetHeight() - 1; y >= 0; --y) std::memcpy(RowOf(target, y), RowOf(source, y), bytes);
    }
    return kResultSuccess;
  }
  if (!SameSize(target, source)) return kResultBadParameter;
  ConvertDepth(target, source);
  return kResultSuccess;
}

ResultCode CopyCompressedIntoNavigator(CImNavBase* target, CImageBase* source) {
  if (target == nullptr || target->IsValid() == 0 || source == nullptr || source->HasPixels() == 0) {
    return kResultBadParameter;
  }
  const int32_t width = target->GetWidth();
  const int32_t height = target->GetHeight();
  if (width == 0 || height == 0) return kResultSuccess;
  // Reading past the compressed form would leave its block.
  if (source->GetWidth() < width || source->GetHeight() < height) return kResultBadParameter;
  // The target's depth selects the form to read. The dynamic_cast gives null for an image of
  // another class, which is refused together with an image that has no compressed form. Target
  // depths other than 4 and 1 bytes write nothing and still succeed.
  switch (target->GetBytesPerPixel()) {
    case 4: {
      auto* image = dynamic_cast<CImage*>(source);
      CRLE* form = image != nullptr ? image->GetCompressedForm() : nullptr;
      if (form == nullptr) return kResultBadParameter;
      for (int32_t y = 0; y < height; ++y) {
        CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, y));
        // ReadPixel moves the cursor along the coding, so each row is sought anew: when the image
        // is wider than the area, the cursor would otherwise still stand in the unread rest of the
        // row above.
        form->SeekPixel(0, y);
        for (int32_t x = 0; x < width; ++x) out[x] = form->ReadPixel();
      }
      return kResultSuccess;
    }
    case 1: {
      auto* image = dynamic_cast<CImage8*>(source);
      CRLE8* form = image != nullptr ? image->GetCompressedForm() : nullptr;
      if (form == nullptr) return kResultBadParameter;
      for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = RowOf(target, y);
        form->SeekPixel(0, y);
        for (int32_t x = 0; x < width; ++x) out[x] = form->ReadPixel();
      }
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CopyImageOverlap(CImageBase* target, CImageBase* source) {
  if (target == nullptr || source == nullptr || target->HasPixels() == 0 || source->HasPixels() == 0 ||
      target->GetWidth() == 0 || target->GetHeight() == 0 || source->GetWidth() == 0 || source->GetHeight() == 0) {
    return kResultSuccess;
  }
  const bool recompress = target->IsCompressed() != 0;
  if (recompress) {
    // A navigator cannot be opened on a compressed image, so the target has to be plain before
    // targetNav is made.
    const ResultCode result = target->Decompress();
    if (result != kResultSuccess) return result;
  }
  const Rect area{0, 0, std::min(target->GetWidth(), source->GetWidth()),
                  std::min(target->GetHeight(), source->GetHeight())};
  CImNavBase targetNav(target, &area);
  if (targetNav.IsValid() == 0) return kResultOutOfMemory;
  ResultCode result;
  if (source->IsCompressed() != 0 && source->GetBytesPerPixel() != target->GetBytesPerPixel()) {
    // The compressed form decodes only at its own depth: decode it there
    // first, so that a compressed mask converts exactly as a plain one does.
    CImage plain32;
    CImage8 plain8;
    CImageBase* plain = source->GetBytesPerPixel() == 4 ? static_cast<CImageBase*>(&plain32) : &plain8;
    // The intermediate image is as large as the shared part, not the whole source, which satisfies
    // the size check of the decoder and saves memory. It has the source's depth, so
    // CopyNavigatorPixels then does the conversion.
    if (plain->Allocate(area.right, area.bottom) != kResultSuccess) return kResultOutOfMemory;
    CImNavBase plainNav(plain, &area);
    if (plainNav.IsValid() == 0) return kResultOutOfMemory;
    result = CopyCompressedIntoNavigator(&plainNav, source);
    if (result == kResultSuccess) result = CopyNavigatorPixels(&targetNav, &plainNav);
  } else if (source->IsCompressed() != 0) {
    result = CopyCompressedIntoNavigator(&targetNav, source);
  } else {
    CImNavBase sourceNav(source, &area);
    if (sourceNav.IsValid() == 0) return kResultOutOfMemory;
    result = CopyNavigatorPixels(&targetNav, &sourceNav);
  }
  // Compression is restored after a successful copy; a failure is returned as it is.
  if (result != kResultSuccess || !recompress) return result;
  // The navigator gives up the image first, since Compress works on the pixels it refers to.
  targetNav.Detach();
  return target->Compress();
}

// The new image takes the source's size, so the shared part is the whole picture, converted to 32
// bits where the depths differ. A constructor returns no result: callers learn of a failure from
// HasPixels.
CImage::CImage(const CImageBase* source) : CImage(0) {
  if (source == nullptr || source->HasPixels() == 0) return;
  if (Allocate(source->GetWidth(), source->GetHeight()) != kResultSuccess) return;
  // Reading only: the source's lock records the same strides it already
  // holds, and a compressed source moves only the cursor of its coding. A
  // copy that failed holds no pixels rather than blank ones that pass for
  // the source's.
  if (CopyImageOverlap(this, const_cast<CImageBase*>(source)) != kResultSuccess) FreePixels();
}

// Going through the base constructor gives the copy its own pixel block and leaves it plain even
// when the source is compressed.
CImage::CImage(const CImage& source) : CImage(static_cast<const CImageBase*>(&source)) {}

ResultCode ScrollNavigatorWrapped(CImNavBase* nav, Point offset) {
  if (nav == nullptr || nav->IsValid() == 0) return kResultBadParameter;
  const int32_t width = nav->GetWidth();
  const int32_t height = nav->GetHeight();
  if (width == 0 || height == 0) return kResultSuccess;
  const int32_t bpp = nav->GetBytesPerPixel();
  const int32_t dx = PositiveMod(offset.x, width);
  // The vertical offset is negated because dy says where a row is read from: moving down by 1 in a
  // height of 5 gives dy = 4, so row 0 takes old row 4. Widening to 64 bits first keeps the
  // negation of the smallest 32-bit value from overflowing.
  const int32_t dy = PositiveMod(-static_cast<int64_t>(offset.y), height);
  if (dx == 0 && dy == 0) return kResultSuccess;

  if (dy != 0) {
    // Row y takes old row y + dy: the permutation falls into gcd(height, dy)
    // cycles, each walked with one saved row; every row moved is rotated
    // horizontally on the way.
    auto* scratch = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(static_cast<size_t>(width) * bpp)));
    if (scratch == nullptr) return kResultOutOfMemory;
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    // For height 6 and dy 4 there are two cycles, 0, 4, 2 and 1, 5, 3. Starting once from each row
    // below the gcd reaches every row exactly once.
    const int32_t cycles = std::gcd(height, dy);
    for (int32_t start = 0; start < cycles; ++start) {
      std::memcpy(scratch, RowOf(nav, start), rowBytes);
      int32_t row = start;
      for (;;) {
        const int32_t next = static_cast<int32_t>((int64_t{row} + dy) % height);
        // The cycle closes on its first row, which was overwritten at the beginning, so its old
        // contents come from scratch. As dy is not 0, next differs from row, and CopyRotated gets
        // the distinct memory it needs.
        if (next == start) {
          CopyRotated(RowOf(nav, row), scratch, width, dx, bpp);
          break;
        }
        CopyRotated(RowOf(nav, row), RowOf(nav, next), width, dx, bpp);
        row = next;
      }
    }
    MemFree(scratch);
    return kResultSuccess;
  }

  // Only across: each row in place, saving the smaller part.
  const int32_t saved = dx > width / 2 ? width - dx : dx;
  auto* scratch = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(static_cast<size_t>(saved) * bpp)));
  if (scratch == nullptr) return kResultOutOfMemory;
  const size_t headBytes = static_cast<size_t>(width - dx) * bpp;
  const size_t tailBytes = static_cast<size_t>(dx) * bpp;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = RowOf(nav, y);
    if (dx > width / 2) {
      std::memcpy(scratch, row, headBytes);
      // The larger part slides within its own row and can overlap itself, so it needs memmove; the
      // saved part then fills the gap.
      std::memmove(row, row + headBytes, tailBytes);
      std::memcpy(row + tailBytes, scratch, headBytes);
    } else {
      std::memcpy(scratch, row + headBytes, tailBytes);
      std::memmove(row + tailBytes, row, headBytes);
      std::memcpy(row, scratch, tailBytes);
    }
  }
  MemFree(scratch);
  return kResultSuccess;
}

ResultCode TileNavigator(CImNavBase* target, CImNavBase* pattern, int32_t alignment) {
  if (target == nullptr || pattern == nullptr || target->IsValid() == 0 || pattern->IsValid() == 0) {
    return kResultBadParameter;
  }
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  if (tw == 0 || th == 0) return kResultSuccess;
  const int32_t pw = pattern->GetWidth();
  const int32_t ph = pattern->GetHeight();
  // An empty pattern has nothing to repeat.
  if (pw == 0 || ph == 0) return kResultSuccess;
  int32_t a = 0;
  int32_t b = 0;
  // The alignment is judged after the empty cases, so a bad value with an empty target or pattern
  // still succeeds, while with real areas it is refused whatever their depths.
  if (!TileStart(alignment, tw, th, pw, ph, &a, &b)) return kResultBadParameter;
  const int32_t to = target->GetBytesPerPixel();
  const int32_t from = pattern->GetBytesPerPixel();
  // Pairs that match none of the three branches write nothing and fall through to success.
  if (to == from && (to == 4 || to == 1)) {
    TileSameDepth(target, pattern, a, b);
  } else if (to == 4 && from == 1) {
    TileArea<CPixel, uint8_t>(target, pattern, a, b, [](uint8_t v) { return OpaqueGrey(v); });
  } else if (to == 1 && from == 4) {
    TileArea<uint8_t, CPixel>(target, pattern, a, b, [](CPixel p) { return GreyOf(p); });
  }
  return kResultSuccess;
}

ResultCode TileImageInto(CImageBase* target, CImageBase* pattern, int32_t alignment) {
  CImNavBase patternNav(pattern);
  CImNavBase targetNav(target);
  // A navigator that is not valid, as for a compressed image, is reported as out of memory here,
  // whereas TileNavigator itself would call it a bad argument.
  if (patternNav.IsValid() == 0 || targetNav.IsValid() == 0) return kResultOutOfMemory;
  return TileNavigator(&targetNav, &patternNav, alignment);
}
