/*
 * Copies, scales and merges 32-bit and 8-bit pixels between navigators, with sources that may also
 * be run-length forms. The navigator functions check validity and emptiness, turn the two sizes
 * into 16.16 steps, and hand over to templates picked by the bytes per pixel of each side.
 * Shrinking can average boxes of source pixels; other scaling mixes up to four neighbours or takes
 * the nearest pixel. The whole-image functions go through one wrapper that decompresses a
 * compressed target, runs the navigator function and compresses the target again on success. The
 * nine-part stretch builds its own navigators for each part and leaves the pixel work to the same
 * copies.
 */
#include "framework/imaging/image_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "framework/core/memory_hooks.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/channel_lerp.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/run_length.h"

namespace {

// ScaledCopy refuses a source whose width or height reaches this value, so 32766 is the largest
// side it takes.
constexpr int32_t kSizeLimit = 32767;
constexpr int64_t kBoxStep = 0x20000;  // two source pixels a target pixel

// The row number is widened before the multiplication, so the offset of a far row cannot overflow
// 32 bits. There is no range check: callers must keep y within the navigator's height.
inline uint8_t* RowOf(const CImNavBase* nav, int32_t y) {
  return static_cast<uint8_t*>(nav->GetRowPointer()) + static_cast<intptr_t>(y) * nav->GetRowBytes();
}

inline bool SameSize(const CImNavBase* a, const CImNavBase* b) {
  return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}

// Callers test this before StepOf, which divides by the target size.
inline bool IsEmpty(const CImNavBase* nav) { return nav->GetWidth() == 0 || nav->GetHeight() == 0; }

inline bool Usable(const CImNavBase* nav) { return nav != nullptr && nav->IsValid() != 0; }

// 16.16 source pixels per target pixel.
inline int64_t StepOf(int32_t sourceSize, int32_t targetSize) {
  // The division truncates, so targetSize steps added up never pass the end of the source, and the
  // box and nearest loops need no clamp. For 5 pixels onto 2 the step is 163840, or 2.5 pixels,
  // and the two boxes end at 2 and 5.
  return static_cast<int64_t>(sourceSize) * 65536 / targetSize;
}

// Where the bilinear copies sample target pixel 0.
inline int64_t StartOf(int64_t step) { return step >= 0x8000 ? step - 0x10000 : -0x8000; }

// The two source rows a target row mixes: before the first row both are row
// 0, from the last row on both are the last row.
struct Rows {
  // In an image of height 4, cell 2 gives rows 2 and 3 while cell 3 gives row 3 twice. With both
  // rows equal the vertical fraction no longer matters, so callers need not clear it.
  int32_t upper;
  int32_t lower;
};
inline Rows RowsAt(bool negative, int64_t cell, int32_t height) {
  if (negative) return {0, 0};
  if (cell < height - 1) return {static_cast<int32_t>(cell), static_cast<int32_t>(cell) + 1};
  return {height - 1, height - 1};
}

// The column mix at the left and right edges: only the vertical mix of the
// edge column. Equal colours keep the colour and move alpha with rounding;
// different ones move every channel, truncated.
inline CPixel EdgeMix(CPixel upper, CPixel lower, int32_t fy) {
  // Spreads the fraction 0 to 255 over the weights 0 to 256, so that the top value reaches the
  // lower colour completely: 127 stays 127, 128 becomes 129 and 255 becomes 256. The product still
  // fits 32 bits at 255.
  const uint32_t w = (static_cast<uint32_t>(fy) * 0x810101u) >> 23;
  // The difference is taken from the larger value in both branches because the arithmetic is
  // unsigned. The 127 matters for small differences: 3 at weight 129 gives 387 >> 8 = 1 truncated,
  // but 514 >> 8 = 2 with it.
  if ((upper & 0x00FFFFFFu) == (lower & 0x00FFFFFFu)) {
    const uint32_t a = PixelAlpha(upper);
    const uint32_t b = PixelAlpha(lower);
    const uint32_t alpha = a > b ? a - (((a - b) * w + 127) >> 8) : a + (((b - a) * w + 127) >> 8);
    return (upper & 0x00FFFFFFu) | (alpha << 24);
  }
  CPixel out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t a = (upper >> shift) & 0xFF;
    const uint32_t b = (lower >> shift) & 0xFF;
    const uint32_t v = a > b ? a - (((a - b) * w) >> 8) : a + (((b - a) * w) >> 8);
    out |= v << shift;
  }
  return out;
}

// A 32-bit source sample between two rows: the four-pixel mix inside, the
// edge rule at the left (negative positions) and right edges.
template <typename Interior>
inline CPixel Sample32(const CPixel* upper, const CPixel* lower, bool negative, int64_t cell, int32_t fx, int32_t fy,
                       int32_t width, Interior interior) {
  // The interior mix reads column cell + 1, so the last column already belongs to the edge rule.
  // There fx is ignored, and so is how far outside the image the position lies.
  if (!negative && cell < width - 1) {
    const int64_t c = cell;
    return interior(upper[c], upper[c + 1], lower[c], lower[c + 1], fx, fy);
  }
  const int32_t c = negative ? 0 : width - 1;
  return EdgeMix(upper[c], lower[c], fy);
}

// Fits BilinearARGB to the interior parameter of Sample32; the fractions are 0 to 255, so the
// casts to unsigned lose nothing.
struct AlphaMix {
  CPixel operator()(CPixel tl, CPixel tr, CPixel bl, CPixel br, int32_t fx, int32_t fy) const {
    return BilinearARGB(tl, tr, bl, br, static_cast<uint32_t>(fx), static_cast<uint32_t>(fy));
  }
};

// Stores a value of the source's kind into a target element of the target's kind.
template <bool kToPixel>
inline void StorePixel(uint8_t* row, int32_t x, CPixel value) {
  // The flag must match the target's bytes per pixel, since x is scaled by the element size chosen
  // here. The callers derive it from GetBytesPerPixel() == 4.
  if constexpr (kToPixel) {
    reinterpret_cast<CPixel*>(row)[x] = value;
  } else {
    row[x] = GreyOf(value);
  }
}
// The counterpart for 8-bit sources: a 32-bit target gets an opaque grey pixel, an 8-bit target
// the value itself.
template <bool kToPixel>
inline void StoreByte(uint8_t* row, int32_t x, uint8_t value) {
  if constexpr (kToPixel) {
    reinterpret_cast<CPixel*>(row)[x] = OpaqueGrey(value);
  } else {
    row[x] = value;
  }
}

// Scratch memory from the hooks for the length of one operation.
class Scratch {
 public:
  // A size beyond 32 bits yields null instead of a truncated allocation, so callers handle it
  // through the same null test as exhausted memory.
  explicit Scratch(uint64_t bytes)
      : block_(bytes <= UINT32_MAX ? static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(bytes))) : nullptr) {}
  ~Scratch() { MemFree(block_); }
  // The block has a single owner; a copy would free it twice.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  uint8_t* Get() const { return block_; }

 private:
  uint8_t* block_;
};

// The scaled copy's bilinear rows, channel by channel. The four-pixel mix is
// horizontal first, then vertical, so each source row is mixed across once
// into a row buffer and kept while following target rows use it (every
// target row when growing); the vertical mix then runs over whole buffers.
// Edge columns take the edge rule afterwards.
template <bool kFromPixel, bool kToPixel>
ResultCode BilinearCopy(CImNavBase* target, CImNavBase* source, int64_t dx, int64_t dy) {
  using Element = std::conditional_t<kFromPixel, CPixel, uint8_t>;
  constexpr int32_t kBytes = sizeof(Element);
  const int32_t sw = source->GetWidth();
  const int32_t sh = source->GetHeight();
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();

  // The source column and horizontal fraction of a target column, worked out once because they are
  // the same for each row. Edge columns use only the index.
  struct Column {
    int32_t index;
    int32_t fx;
  };
  const uint64_t rowBytes = static_cast<uint64_t>(tw) * kBytes;
  // One block holds the column table, two buffers of horizontally mixed source rows and one buffer
  // for the vertical mix, in that order. The buffers hold elements of the source's kind, so their
  // size depends on kBytes and not on the target.
  Scratch scratch(static_cast<uint64_t>(tw) * sizeof(Column) + 3 * rowBytes);
  if (scratch.Get() == nullptr) return kResultOutOfMemory;
  Column* columns = reinterpret_cast<Column*>(scratch.Get());
  uint8_t* mixed[2] = {scratch.Get() + static_cast<uint64_t>(tw) * sizeof(Column),
                       scratch.Get() + static_cast<uint64_t>(tw) * sizeof(Column) + rowBytes};
  uint8_t* vertical = mixed[1] + rowBytes;

  // Positions grow along the row, so the interior columns are one stretch
  // [first, end); those before it read column 0, those after the last column.
  int32_t first = tw;
  // Four pixels onto eight give the positions -0.5, 0, 0.5 up to 3 in steps of a half. Target
  // column 0 lies before the source and column 7 on its last pixel, so first is 1 and end is 7.
  int32_t end = tw;
  int64_t x = StartOf(dx);
  for (int32_t j = 0; j < tw; ++j, x += dx) {
    const bool interior = x >= 0 && (x >> 16) < sw - 1;
    columns[j] = {interior ? static_cast<int32_t>(x >> 16) : (x < 0 ? 0 : sw - 1),
                  static_cast<int32_t>((x >> 8) & 255)};
    if (interior && first == tw) first = j;
    if (interior) end = j + 1;
  }
  // Without an interior column, as with a source one pixel wide, the stretch is empty and starts
  // at tw. The first edge loop below then fills the whole row.
  if (first == tw) end = tw;

  // Fills only [first, end) of the buffer; the elements outside stay uninitialised and must not be
  // read. Edge columns therefore go back to the source rows.
  const auto mixAcross = [&](uint8_t* out, int32_t row) {
    const Element* in = reinterpret_cast<const Element*>(RowOf(source, row));
    Element* h = reinterpret_cast<Element*>(out);
    for (int32_t j = first; j < end; ++j) {
      const Column c = columns[j];
      if constexpr (kFromPixel) {
        h[j] = LerpChannels(in[c.index], in[c.index + 1], c.fx);
      } else {
        h[j] = static_cast<uint8_t>(Lerp8(in[c.index], in[c.index + 1], c.fx));
      }
    }
  };

  // Invariant: mixed[k] contains the mix of source row held[k], with -1 for none. Buffers and row
  // numbers have to be swapped or updated together, or a later row would reuse the wrong mix.
  int32_t held[2] = {-1, -1};  // the source rows whose mixes the buffers hold
  int64_t y = StartOf(dy);
  for (int32_t i = 0; i < th; ++i, y += dy) {
    const Rows rows = RowsAt(y < 0, y >> 16, sh);
    const int32_t fy = static_cast<int32_t>((y >> 8) & 255);
    if (held[0] != rows.upper) {
      // Moving down one source row turns the old lower row into the new upper one. Swapping the
      // pointers keeps its mix, so only the new lower row has to be mixed across.
      if (held[1] == rows.upper) {
        std::swap(mixed[0], mixed[1]);
        std::swap(held[0], held[1]);
      } else {
        mixAcross(mixed[0], rows.upper);
        held[0] = rows.upper;
      }
    }
    const uint8_t* upperMix = mixed[0];
    const uint8_t* lowerMix = mixed[0];
    // Above the first row and from the last row on, both rows are the same. The second buffer is
    // then left alone and the first one is mixed with itself.
    if (rows.lower != rows.upper) {
      if (held[1] != rows.lower) {
        mixAcross(mixed[1], rows.lower);
        held[1] = rows.lower;
      }
      lowerMix = mixed[1];
    }

    uint8_t* out = RowOf(target, i);
    // Channel by channel, which is byte by byte.
    uint8_t* mixedOut = kFromPixel == kToPixel ? out : vertical;
    // The bounds are byte offsets in elements of the source's kind. That suits the target row too
    // when it is written directly, as this happens only if both kinds are equal.
    const int32_t from = first * kBytes;
    const int32_t to = end * kBytes;
    for (int32_t k = from; k < to; ++k) {
      mixedOut[k] = static_cast<uint8_t>(Lerp8(upperMix[k], lowerMix[k], fy));
    }
    // A change of depth needs whole pixels, not single channels, so the vertical mix went into the
    // scratch row first and is converted here.
    if constexpr (kFromPixel != kToPixel) {
      const Element* v = reinterpret_cast<const Element*>(vertical);
      for (int32_t j = first; j < end; ++j) {
        if constexpr (kFromPixel) {
          StorePixel<kToPixel>(out, j, v[j]);
        } else {
          StoreByte<kToPixel>(out, j, v[j]);
        }
      }
    }

    // The edges are mixed from the untouched source rows, since the row buffers have no values for
    // these columns.
    const uint8_t* upper = RowOf(source, rows.upper);
    const uint8_t* lower = RowOf(source, rows.lower);
    const auto edge = [&](int32_t j) {
      const int32_t c = columns[j].index;
      if constexpr (kFromPixel) {
        StorePixel<kToPixel>(out, j,
                             EdgeMix(reinterpret_cast<const CPixel*>(upper)[c],
                                     reinterpret_cast<const CPixel*>(lower)[c], fy));
      } else {
        StoreByte<kToPixel>(out, j, static_cast<uint8_t>(Lerp8(upper[c], lower[c], fy)));
      }
    };
    for (int32_t j = 0; j < first; ++j) edge(j);
    for (int32_t j = end; j < tw; ++j) edge(j);
  }
  return kResultSuccess;
}

// Running sums of one target row's boxes, one entry per target column.
struct BoxSums {
  // Sums from 8-bit sources use only g and count; the other channels stay zero.
  uint64_t a = 0;
  uint64_t r = 0;
  uint64_t g = 0;
  uint64_t b = 0;
  uint64_t count = 0;
};

// Scratch for one target row's sums; empty when memory runs out.
class SumRow {
 public:
  explicit SumRow(int32_t width)
      : sums_(static_cast<BoxSums*>(MemAlloc(static_cast<uint32_t>(sizeof(BoxSums) * static_cast<uint64_t>(width))))),
        width_(width) {}
  ~SumRow() { MemFree(sums_); }
  SumRow(const SumRow&) = delete;
  SumRow& operator=(const SumRow&) = delete;

  // Has to be checked before Clear or the index operator, which both use the memory without a
  // test.
  bool Ok() const { return sums_ != nullptr; }
  // The memory comes raw from the hook, so the member initialisers never run on it. Each target
  // row must be cleared before its first box is added.
  void Clear() { std::memset(static_cast<void*>(sums_), 0, sizeof(BoxSums) * static_cast<size_t>(width_)); }
  BoxSums& operator[](int32_t j) { return sums_[j]; }

 private:
  BoxSums* sums_;
  int32_t width_;
};

// Adds one source row to the target row's boxes, reading the row from its
// first pixel on, in order; next() yields the pixels. Boxes of the columns
// are contiguous, so one pass serves them all.
template <bool kFromPixel, typename Next>
inline void AddBoxRow(SumRow& sums, int32_t tw, int64_t dx, Next next) {
  // The column counter is shared by all boxes, which keeps the reads strictly sequential, as the
  // run-length readers need. With 5 columns onto 2 the first box takes columns 0 and 1 and the
  // second 2 to 4. When growing, some boxes get nothing: 2 columns onto 4 end at 0, 1, 1 and 2, so
  // the first and third stay empty.
  int64_t pos = 0;
  int64_t column = 0;
  for (int32_t j = 0; j < tw; ++j) {
    pos += dx;
    const int64_t end = pos >> 16;
    BoxSums& s = sums[j];
    for (; column < end; ++column) {
      const auto v = next();
      if constexpr (kFromPixel) {
        s.a += PixelAlpha(v);
        s.r += PixelRed(v);
        s.g += PixelGreen(v);
        s.b += PixelBlue(v);
      } else {
        s.g += v;
      }
      ++s.count;
    }
  }
}

// Writes the plain box averages of one target row; empty boxes leave their
// pixels unchanged.
template <bool kFromPixel, bool kToPixel>
inline void StoreBoxRow(SumRow& sums, uint8_t* out, int32_t tw) {
  for (int32_t j = 0; j < tw; ++j) {
    const BoxSums& s = sums[j];
    // Besides leaving the pixel as it was, this guards the divisions below against a zero count.
    if (s.count == 0) continue;
    if constexpr (kFromPixel) {
      if constexpr (kToPixel) {
        reinterpret_cast<CPixel*>(out)[j] = MakePixel(static_cast<uint32_t>(s.a / s.count),
                                                      static_cast<uint32_t>(s.r / s.count),
                                                      static_cast<uint32_t>(s.g / s.count),
                                                      static_cast<uint32_t>(s.b / s.count));
      } else {
        // Divides once, over all three channels, which loses less than rounding each mean first;
        // alpha has no part in it. Sums of 400, 200 and 0 over 4 pixels give 600 / 12 = 50.
        out[j] = static_cast<uint8_t>((s.r + s.g + s.b) / (3 * s.count));
      }
    } else {
      StoreByte<kToPixel>(out, j, static_cast<uint8_t>(s.g / s.count));
    }
  }
}

// Each target row sums its band of source rows from the running position and is stored once the
// band is done. Bands follow each other without overlap, so a source row is read at most once. The
// caller guarantees non-empty sizes and template flags that fit both navigators.
template <bool kFromPixel, bool kToPixel>
ResultCode BoxCopy(CImNavBase* target, CImNavBase* source, int64_t dx, int64_t dy) {
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  SumRow sums(tw);
  if (!sums.Ok()) return kResultOutOfMemory;
  int64_t pos = 0;
  for (int32_t i = 0; i < th; ++i) {
    const int64_t first = pos >> 16;
    pos += dy;
    const int64_t end = pos >> 16;
    sums.Clear();
    for (int64_t r = first; r < end; ++r) {
      const uint8_t* row = RowOf(source, static_cast<int32_t>(r));
      if constexpr (kFromPixel) {
        const CPixel* p = reinterpret_cast<const CPixel*>(row);
        AddBoxRow<true>(sums, tw, dx, [&p]() { return *p++; });
      } else {
        const uint8_t* p = row;
        AddBoxRow<false>(sums, tw, dx, [&p]() { return *p++; });
      }
    }
    StoreBoxRow<kFromPixel, kToPixel>(sums, RowOf(target, i), tw);
  }
  return kResultSuccess;
}

// The run-length form of a compressed 32-bit or 8-bit image; both null when
// the image holds none.
struct CompressedForms {
  // Both pointers are borrowed from the image, which must outlive their use; nothing here frees
  // them.
  CRLE* words = nullptr;
  CRLE8* bytes = nullptr;
};
inline CompressedForms FormsOf(CImageBase* image) {
  CompressedForms forms;
  // The casts tell the two depths apart, so at most one pointer is set for an image that is one of
  // the two classes. Callers reject the case where both are null and from then on test only words.
  if (auto* image32 = dynamic_cast<CImage*>(image)) forms.words = image32->GetCompressedForm();
  if (auto* image8 = dynamic_cast<CImage8*>(image)) forms.bytes = image8->GetCompressedForm();
  return forms;
}

// Bilinear sampling straight from the run-length form, at the same positions as BilinearCopy.
// Positions are not clamped here: the row can be -1 at the top when growing, and row + 1 can equal
// the height at the bottom.
template <bool kToPixel>
void SampledFromCompressed(CImNavBase* target, const CompressedForms& forms, int64_t dx, int64_t dy) {
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  int64_t y = StartOf(dy);
  for (int32_t i = 0; i < th; ++i, y += dy) {
    const int32_t row = static_cast<int32_t>(y >> 16);
    const int32_t fy = static_cast<int32_t>((y >> 8) & 255);
    uint8_t* out = RowOf(target, i);
    int64_t x = StartOf(dx);
    if (forms.words != nullptr) {
      CRLERowSampler sampler(forms.words);
      // The first position may lie half a pixel before the row, and -0x8000 >> 16 is -1, so the
      // sampler starts at column -1. From there the columns asked for never decrease within a
      // target row.
      sampler.Seek(-1, row, row + 1);
      for (int32_t j = 0; j < tw; ++j, x += dx) {
        CPixel value;
        sampler.Sample(&value, static_cast<int32_t>(x >> 16), static_cast<int32_t>((x >> 8) & 255), fy);
        StorePixel<kToPixel>(out, j, value);
      }
    } else {
      CRLE8RowSampler sampler(forms.bytes);
      sampler.Seek(-1, row, row + 1);
      for (int32_t j = 0; j < tw; ++j, x += dx) {
        StoreByte<kToPixel>(out, j,
                            sampler.Sample(static_cast<int32_t>(x >> 16), static_cast<int32_t>((x >> 8) & 255), fy));
      }
    }
  }
}

// The run-length counterpart of BoxCopy, with the band limits multiplied out instead of added up;
// both ways give the same integers.
template <bool kToPixel>
ResultCode BoxFromCompressed(CImNavBase* target, const CompressedForms& forms, int64_t dx, int64_t dy) {
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  SumRow sums(tw);
  if (!sums.Ok()) return kResultOutOfMemory;
  for (int32_t d = 0; d < th; ++d) {
    const int64_t first = (d * dy) >> 16;
    const int64_t end = ((d + 1) * dy) >> 16;
    sums.Clear();
    for (int64_t r = first; r < end; ++r) {
      if (forms.words != nullptr) {
        // Each source row needs its own seek. The read position belongs to the form, and the pass
        // over the boxes can stop before the end of a row, so reading on would not reliably begin
        // at the next one.
        forms.words->SeekPixel(0, static_cast<int32_t>(r));
        AddBoxRow<true>(sums, tw, dx, [&forms]() { return forms.words->ReadPixel(); });
      } else {
        forms.bytes->SeekPixel(0, static_cast<int32_t>(r));
        AddBoxRow<false>(sums, tw, dx, [&forms]() { return forms.bytes->ReadPixel(); });
      }
    }
    // The template flag has to follow the form that filled the sums, because an 8-bit form leaves
    // its values in g alone.
    if (forms.words != nullptr) {
      StoreBoxRow<true, kToPixel>(sums, RowOf(target, d), tw);
    } else {
      StoreBoxRow<false, kToPixel>(sums, RowOf(target, d), tw);
    }
  }
  return kResultSuccess;
}

// Takes the pixel at the truncated position, with no half-pixel shift. Five pixels onto three step
// by 109226, which picks columns 0, 1 and 3; four onto eight double each pixel. The last position
// stays below the source size, so no clamp is needed.
template <bool kFromPixel, bool kToPixel>
void NearestRows(CImNavBase* target, CImNavBase* source, int64_t dx, int64_t dy) {
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  int64_t y = 0;
  for (int32_t i = 0; i < th; ++i, y += dy) {
    const uint8_t* in = RowOf(source, static_cast<int32_t>(y >> 16));
    uint8_t* out = RowOf(target, i);
    int64_t x = 0;
    for (int32_t j = 0; j < tw; ++j, x += dx) {
      if constexpr (kFromPixel) {
        StorePixel<kToPixel>(out, j, reinterpret_cast<const CPixel*>(in)[x >> 16]);
      } else {
        StoreByte<kToPixel>(out, j, in[x >> 16]);
      }
    }
  }
}

// Picks the same pixels as NearestRows, but from a form that is read in order.
template <bool kToPixel, typename Form>
void NearestFromForm(CImNavBase* target, Form* form, int64_t dx, int64_t dy) {
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  int64_t y = 0;
  for (int32_t i = 0; i < th; ++i, y += dy) {
    uint8_t* out = RowOf(target, i);
    form->SeekPixel(0, static_cast<int32_t>(y >> 16));
    // Invariant of the row: value is the pixel at column. Going on to a wanted column reads and
    // drops those between, and a column wanted again, as when growing, costs no read.
    auto value = form->ReadPixel();
    int64_t column = 0;
    int64_t x = 0;
    for (int32_t j = 0; j < tw; ++j, x += dx) {
      for (const int64_t wanted = x >> 16; column < wanted; ++column) value = form->ReadPixel();
      // The element type of the form decides the store: 4-byte values are pixels, the others grey
      // bytes.
      if constexpr (sizeof(value) == 4) {
        StorePixel<kToPixel>(out, j, value);
      } else {
        StoreByte<kToPixel>(out, j, value);
      }
    }
  }
}

// The alpha-weighted average of the box of rows [r0, r1) and columns [c0, c1):
// colours weighed by alpha, alpha averaged over the box; 0 when the box holds
// no alpha at all.
struct WeightedSums {
  uint64_t alpha = 0;
  uint64_t r = 0;
  uint64_t g = 0;
  uint64_t b = 0;
  uint64_t count = 0;

  void Add(CPixel p) {
    const uint64_t a = PixelAlpha(p);
    // An opaque pixel of red 200 beside a transparent black one averages to alpha 127 and red 200.
    // Unweighted, the red would sink to 100 and leave a dark fringe.
    alpha += a;
    r += a * PixelRed(p);
    g += a * PixelGreen(p);
    b += a * PixelBlue(p);
    ++count;
  }
  CPixel Average() const {
    // Also covers an empty box, whose count is zero too, so neither division below can be by zero.
    if (alpha == 0) return 0;
    return MakePixel(static_cast<uint32_t>(alpha / count), static_cast<uint32_t>(r / alpha),
                     static_cast<uint32_t>(g / alpha), static_cast<uint32_t>(b / alpha));
  }
};

// An empty or reversed range reads nothing and gives 0. ResampleRectInto depends on that for boxes
// past the right or bottom edge; the limits themselves must lie inside the image.
inline CPixel WeightedBox(const CImNavBase* source, int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
  WeightedSums sums;
  for (int64_t r = r0; r < r1; ++r) {
    const CPixel* row = reinterpret_cast<const CPixel*>(RowOf(source, static_cast<int32_t>(r)));
    for (int64_t c = c0; c < c1; ++c) sums.Add(row[c]);
  }
  return sums.Average();
}

// Source-atop of one source value over one target pixel; the target keeps
// its alpha and stays as it is where it is transparent.
inline CPixel MergePixel(CPixel t, CPixel s) {
  const uint32_t ta = PixelAlpha(t);
  const uint32_t sa = PixelAlpha(s);
  // A transparent source has nothing to add either. Past this point both alphas are at least 1,
  // which keeps the divisor further down from being zero.
  if (ta == 0 || sa == 0) return t;
  if (sa == 255) return (t & 0xFF000000u) | (s & 0x00FFFFFFu);
  if ((t & 0x00FFFFFFu) == (s & 0x00FFFFFFu)) return t;
  CPixel out = t & 0xFF000000u;
  if (ta == 255) {
    // Over an opaque target the source alpha alone is the weight, spread so that 127 stays 127 and
    // 128 becomes 129. A target channel of 100 under 200 at alpha 128 moves by (100 * 129 + 127)
    // >> 8 = 50, to 150.
    const uint32_t w = (sa * 0x40807Fu) >> 22;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t a = (t >> shift) & 0xFF;
      const uint32_t b = (s >> shift) & 0xFF;
      const uint32_t v = a > b ? a - (((a - b) * w + 127) >> 8) : a + (((b - a) * w + 127) >> 8);
      out |= v << shift;
    }
    return out;
  }
  // With a partly transparent target the colours are weighed as in source-over: the source by its
  // alpha, the target by what the source lets through, divided by the joint alpha. Only the colour
  // uses that joint alpha; the stored one remains the target's.
  const uint64_t ta16 = ta * 257u;
  const uint64_t sa16 = sa * 257u;
  const uint64_t a = 0xFFFF - (((0xFFFF - ta16) * (0xFFFF - sa16)) >> 16);
  const uint64_t wt = ((0xFFFF - sa16) * ta16) >> 16;
  // The numerator times 255 is 0xFFFFFFFF, so a full channel lands just below 256 after the shift.
  // With both alphas 128, a is 49280, wt 16383 and scale 341; a source channel of 255 over 0 gives
  // 170, two thirds of it. The cap keeps a value from running into the next channel.
  const uint64_t scale = 0x01010101u / a;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint64_t tc = (t >> shift) & 0xFF;
    const uint64_t sc = (s >> shift) & 0xFF;
    const uint64_t v = std::min<uint64_t>((scale * (tc * wt + sc * sa16)) >> 24, 255);
    out |= static_cast<CPixel>(v) << shift;
  }
  return out;
}

// A navigator over the whole image, and whether the target had to be
// decompressed for the operation; the target is compressed again after success.
template <typename Work>
ResultCode OnWholeImages(CImageBase* target, CImageBase* source, Work work) {
  // The work function may be given a target navigator alone; the source is passed only for this
  // null test and is otherwise the business of the callback.
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  const bool recompress = target->IsCompressed() != 0;
  if (recompress) {
    const ResultCode result = target->Decompress();
    // If this or a later step fails, the target is not compressed again, so a caller can get back
    // a decompressed image along with the error.
    if (result != kResultSuccess) return result;
  }
  ResultCode result;
  {
    // The inner scope ends the navigator's life before Compress changes how the image keeps its
    // pixels.
    CImNavBase targetNav(target);
    if (targetNav.IsValid() == 0) return kResultOutOfMemory;
    result = work(&targetNav);
  }
  if (result != kResultSuccess || !recompress) return result;
  return target->Compress();
}

// Runs work(target navigator, navigator over the whole source).
template <typename Work>
ResultCode WithSourceNavigator(CImNavBase* targetNav, CImageBase* source, Work work) {
  // Lives just as long as the call to work, which must not keep the pointer.
  CImNavBase sourceNav(source);
  if (sourceNav.IsValid() == 0) return kResultOutOfMemory;
  return work(targetNav, &sourceNav);
}

// A float rounded to nearest with ties to even, kept far from the integer
// limits so that rectangles far off the image cannot overflow.
inline int64_t RoundFloat(float v) {
  // NaN is the only value unequal to itself. It has to go first because neither the clamp nor the
  // conversion to an integer could handle it; infinities are caught by the clamp. Ties go to the
  // even number: 2.5 gives 2 and 3.5 gives 4.
  if (!(v == v)) return 0;
  const float limit = 1.0e12f;
  return static_cast<int64_t>(std::nearbyint(std::clamp(v, -limit, limit)));
}

}  // namespace

// Averages plainly, so the colours of transparent pixels count fully. Both sides may be of either
// depth. Called directly with a target larger than the source, it leaves the pixels of empty boxes
// unwritten.
ResultCode BoxShrinkCopy(CImNavBase* target, CImNavBase* source) {
  if (!Usable(target) || !Usable(source)) return kResultBadParameter;
  if (IsEmpty(target) || IsEmpty(source)) return kResultSuccess;
  if (SameSize(target, source)) return CopyNavigatorPixels(target, source);
  const int64_t dx = StepOf(source->GetWidth(), target->GetWidth());
  const int64_t dy = StepOf(source->GetHeight(), target->GetHeight());
  const bool fromPixel = source->GetBytesPerPixel() == 4;
  const bool toPixel = target->GetBytesPerPixel() == 4;
  if (fromPixel) {
    return toPixel ? BoxCopy<true, true>(target, source, dx, dy) : BoxCopy<true, false>(target, source, dx, dy);
  }
  return toPixel ? BoxCopy<false, true>(target, source, dx, dy) : BoxCopy<false, false>(target, source, dx, dy);
}

ResultCode ScaledCopy(CImNavBase* target, CImNavBase* source, int32_t box) {
  if (!Usable(target) || !Usable(source)) return kResultBadParameter;
  // An empty target succeeds even with an oversized source, because this test comes before the
  // limit.
  if (IsEmpty(target)) return kResultSuccess;
  if (source->GetWidth() >= kSizeLimit || source->GetHeight() >= kSizeLimit) return kResultBadParameter;
  if (IsEmpty(source)) return kResultSuccess;
  if (SameSize(target, source)) return CopyNavigatorPixels(target, source);
  const int64_t dx = StepOf(source->GetWidth(), target->GetWidth());
  const int64_t dy = StepOf(source->GetHeight(), target->GetHeight());
  // Boxes need a shrink by two or more in both directions. From 100 x 100 to 40 x 60 the steps are
  // 2.5 and about 1.67, so the bilinear copy is used even with box set.
  if (box != 0 && dx >= kBoxStep && dy >= kBoxStep) return BoxShrinkCopy(target, source);
  const bool fromPixel = source->GetBytesPerPixel() == 4;
  const bool toPixel = target->GetBytesPerPixel() == 4;
  if (fromPixel) {
    return toPixel ? BilinearCopy<true, true>(target, source, dx, dy) : BilinearCopy<true, false>(target, source, dx, dy);
  }
  return toPixel ? BilinearCopy<false, true>(target, source, dx, dy) : BilinearCopy<false, false>(target, source, dx, dy);
}

// Has no shortcut for equal sizes: the step is then exactly one pixel, each box holds a single
// pixel and the average is that pixel.
ResultCode BoxShrinkFromCompressed(CImNavBase* target, CImageBase* source) {
  if (!Usable(target) || source == nullptr || source->HasPixels() == 0) return kResultBadParameter;
  if (IsEmpty(target)) return kResultSuccess;
  const CompressedForms forms = FormsOf(source);
  if (forms.words == nullptr && forms.bytes == nullptr) return kResultBadParameter;
  if (source->GetWidth() == 0 || source->GetHeight() == 0) return kResultSuccess;
  const int64_t dx = StepOf(source->GetWidth(), target->GetWidth());
  const int64_t dy = StepOf(source->GetHeight(), target->GetHeight());
  return target->GetBytesPerPixel() == 4 ? BoxFromCompressed<true>(target, forms, dx, dy)
                                         : BoxFromCompressed<false>(target, forms, dx, dy);
}

// Follows ScaledCopy in its choice between boxes and bilinear samples. At equal sizes the step is
// one pixel and the start 0, so the samples fall exactly on the source pixels with fractions of 0.
ResultCode ScaledCopyFromCompressed(CImNavBase* target, CImageBase* source, int32_t box) {
  if (!Usable(target) || source == nullptr || source->HasPixels() == 0) return kResultBadParameter;
  if (IsEmpty(target)) return kResultSuccess;
  const CompressedForms forms = FormsOf(source);
  if (forms.words == nullptr && forms.bytes == nullptr) return kResultBadParameter;
  if (source->GetWidth() == 0 || source->GetHeight() == 0) return kResultSuccess;
  const int64_t dx = StepOf(source->GetWidth(), target->GetWidth());
  const int64_t dy = StepOf(source->GetHeight(), target->GetHeight());
  if (box != 0 && dx >= kBoxStep && dy >= kBoxStep) return BoxShrinkFromCompressed(target, source);
  if (target->GetBytesPerPixel() == 4) {
    SampledFromCompressed<true>(target, forms, dx, dy);
  } else {
    SampledFromCompressed<false>(target, forms, dx, dy);
  }
  return kResultSuccess;
}

// A compressed source is read through its run-length form and stays compressed; only a compressed
// target is unpacked for the time of the copy.
ResultCode CopyImageInto(CImageBase* target, CImageBase* source, int32_t box) {
  return OnWholeImages(target, source, [source, box](CImNavBase* targetNav) {
    if (source->IsCompressed() != 0) return ScaledCopyFromCompressed(targetNav, source, box);
    return WithSourceNavigator(targetNav, source,
                               [box](CImNavBase* to, CImNavBase* from) { return ScaledCopy(to, from, box); });
  });
}

// Unlike ScaledCopy it takes 32-bit pixels on both sides only, and its boxes weigh colours by
// alpha.
ResultCode ResampleNavigator(CImNavBase* target, CImNavBase* source) {
  if (!Usable(target) || !Usable(source)) return kResultBadParameter;
  if (IsEmpty(target)) return kResultSuccess;
  if (target->GetBytesPerPixel() != 4 || source->GetBytesPerPixel() != 4) return kResultBadParameter;
  if (IsEmpty(source)) return kResultSuccess;
  if (SameSize(target, source)) return CopyNavigatorPixels(target, source);
  const int32_t sw = source->GetWidth();
  const int32_t sh = source->GetHeight();
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  const int64_t dx = StepOf(sw, tw);
  const int64_t dy = StepOf(sh, th);
  // One direction that shrinks by two is enough here. From 100 x 10 to 40 x 20 the steps are 2.5
  // and 0.5, so boxes are used, each one row high and each source row serving two target rows.
  if (dx >= kBoxStep || dy >= kBoxStep) {
    // Every box holds at least one pixel, also along a direction that grows.
    int64_t rowPos = 0;
    for (int32_t i = 0; i < th; ++i) {
      const int64_t r0 = rowPos >> 16;
      rowPos += dy;
      // Without the lower bound a growing direction would produce empty boxes, which WeightedBox
      // turns into transparent pixels. The extra row exists, since r0 is always below the source
      // height.
      const int64_t r1 = std::max(rowPos >> 16, r0 + 1);
      CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, i));
      int64_t columnPos = 0;
      for (int32_t j = 0; j < tw; ++j) {
        const int64_t c0 = columnPos >> 16;
        columnPos += dx;
        const int64_t c1 = std::max(columnPos >> 16, c0 + 1);
        out[j] = WeightedBox(source, r0, r1, c0, c1);
      }
    }
    return kResultSuccess;
  }
  int64_t y = StartOf(dy);
  for (int32_t i = 0; i < th; ++i, y += dy) {
    const Rows rows = RowsAt(y < 0, y >> 16, sh);
    const int32_t fy = static_cast<int32_t>((y >> 8) & 255);
    const CPixel* upper = reinterpret_cast<const CPixel*>(RowOf(source, rows.upper));
    const CPixel* lower = reinterpret_cast<const CPixel*>(RowOf(source, rows.lower));
    CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, i));
    int64_t x = StartOf(dx);
    for (int32_t j = 0; j < tw; ++j, x += dx) {
      out[j] = Sample32(upper, lower, x < 0, x >> 16, static_cast<int32_t>((x >> 8) & 255), fy, sw, AlphaMix{});
    }
  }
  return kResultSuccess;
}

ResultCode ResampleImage(CImageBase* target, CImageBase* source) {
  // The null test is repeated from the wrapper because source is used on the next line, before the
  // wrapper runs.
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  if (source->IsCompressed() != 0) return kResultBadParameter;
  return OnWholeImages(target, source, [source](CImNavBase* targetNav) {
    return WithSourceNavigator(targetNav, source, ResampleNavigator);
  });
}

// Handles each pair of depths; a navigator without 4 bytes per pixel is treated as 8-bit.
ResultCode NearestCopy(CImNavBase* target, CImNavBase* source) {
  if (!Usable(target) || !Usable(source)) return kResultBadParameter;
  if (IsEmpty(target) || IsEmpty(source)) return kResultSuccess;
  if (SameSize(target, source)) return CopyNavigatorPixels(target, source);
  const int64_t dx = StepOf(source->GetWidth(), target->GetWidth());
  const int64_t dy = StepOf(source->GetHeight(), target->GetHeight());
  const bool fromPixel = source->GetBytesPerPixel() == 4;
  const bool toPixel = target->GetBytesPerPixel() == 4;
  if (fromPixel) {
    toPixel ? NearestRows<true, true>(target, source, dx, dy) : NearestRows<true, false>(target, source, dx, dy);
  } else {
    toPixel ? NearestRows<false, true>(target, source, dx, dy) : NearestRows<false, false>(target, source, dx, dy);
  }
  return kResultSuccess;
}

// Row and column choice match NearestCopy, so a compressed and an uncompressed source of the same
// content give the same picture.
ResultCode NearestCopyFromCompressed(CImNavBase* target, CImageBase* source) {
  if (!Usable(target) || source == nullptr || source->HasPixels() == 0) return kResultBadParameter;
  if (IsEmpty(target)) return kResultSuccess;
  const CompressedForms forms = FormsOf(source);
  if (forms.words == nullptr && forms.bytes == nullptr) return kResultBadParameter;
  if (source->GetWidth() == 0 || source->GetHeight() == 0) return kResultSuccess;
  const int64_t dx = StepOf(source->GetWidth(), target->GetWidth());
  const int64_t dy = StepOf(source->GetHeight(), target->GetHeight());
  const bool toPixel = target->GetBytesPerPixel() == 4;
  if (forms.words != nullptr) {
    toPixel ? NearestFromForm<true>(target, forms.words, dx, dy) : NearestFromForm<false>(target, forms.words, dx, dy);
  } else {
    toPixel ? NearestFromForm<true>(target, forms.bytes, dx, dy) : NearestFromForm<false>(target, forms.bytes, dx, dy);
  }
  return kResultSuccess;
}

ResultCode NearestCopyImage(CImageBase* target, CImageBase* source) {
  return OnWholeImages(target, source, [source](CImNavBase* targetNav) {
    if (source->IsCompressed() != 0) return NearestCopyFromCompressed(targetNav, source);
    return WithSourceNavigator(targetNav, source, NearestCopy);
  });
}

// The rectangle is in source pixels, may have fractional sides and may reach beyond the image.
// Source and target must both be 32-bit, and the target is filled completely.
ResultCode ResampleRectInto(CImNavBase* target, CImageBase* source, const RRect& rect) {
  CImNavBase sourceNav(source);
  if (sourceNav.IsValid() == 0) return kResultOutOfMemory;
  if (!Usable(target)) return kResultBadParameter;
  if (IsEmpty(target)) return kResultSuccess;
  if (target->GetBytesPerPixel() != 4 || sourceNav.GetBytesPerPixel() != 4) return kResultBadParameter;
  const int32_t sw = sourceNav.GetWidth();
  const int32_t sh = sourceNav.GetHeight();
  if (sw == 0 || sh == 0) return kResultSuccess;
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  const float ex = (rect.right - rect.left) / static_cast<float>(tw);
  const float ey = (rect.bottom - rect.top) / static_cast<float>(th);

  if (ex >= 2.0f || ey >= 2.0f) {
    for (int32_t g = 0; g < th; ++g) {
      // Starts are multiplied out rather than added up, so float errors do not grow down the
      // image. With ey 2.5 from 0 the limits round to 0, 2, 5, 8 and 10, which gives bands of 2,
      // 3, 3 and 2 rows.
      const float rowStart = rect.top + static_cast<float>(g) * ey;
      const int64_t r0 = std::max<int64_t>(RoundFloat(rowStart), 0);
      // The minimum of one row is applied before the cut at the height. That order keeps indices
      // inside the image: a box starting past the bottom ends up with r1 at or below r0 and yields
      // 0.
      const int64_t r1 = std::min<int64_t>(std::max(RoundFloat(rowStart + ey), r0 + 1), sh);
      CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, g));
      for (int32_t t = 0; t < tw; ++t) {
        const float columnStart = rect.left + static_cast<float>(t) * ex;
        const int64_t c0 = std::max<int64_t>(RoundFloat(columnStart), 0);
        const int64_t c1 = std::min<int64_t>(std::max(RoundFloat(columnStart + ex), c0 + 1), sw);
        out[t] = WeightedBox(&sourceNav, r0, r1, c0, c1);
      }
    }
    return kResultSuccess;
  }

  // The float form of StartOf: a step of 1 starts at 0, 1.5 at 0.5, and anything up to 0.5 starts
  // half a pixel before the rectangle.
  const float ox = 0.5f - std::max(ex - 0.5f, 0.0f);
  const float oy = 0.5f - std::max(ey - 0.5f, 0.0f);
  for (int32_t i = 0; i < th; ++i) {
    // Positions here have 8 fraction bits instead of 16, hence the shift by 8. A position of 1.75
    // becomes 448, which is cell 1 with fraction 192. Positions outside the image repeat its edge
    // rows.
    const int64_t y = RoundFloat((rect.top + static_cast<float>(i) * ey - oy) * 256.0f);
    const Rows rows = RowsAt(y < 0, y >> 8, sh);
    const int32_t fy = static_cast<int32_t>(y & 255);
    const CPixel* upper = reinterpret_cast<const CPixel*>(RowOf(&sourceNav, rows.upper));
    const CPixel* lower = reinterpret_cast<const CPixel*>(RowOf(&sourceNav, rows.lower));
    CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, i));
    for (int32_t j = 0; j < tw; ++j) {
      const int64_t x = RoundFloat((rect.left + static_cast<float>(j) * ex - ox) * 256.0f);
      out[j] = Sample32(upper, lower, x < 0, x >> 8, static_cast<int32_t>(x & 255), fy, sw, AlphaMix{});
    }
  }
  return kResultSuccess;
}

// Draws the source, scaled to the target's size, over the target without changing the target's
// alpha. Both must be 32-bit; equal sizes are merged pixel by pixel without sampling.
ResultCode MergeNavigatorOver(CImNavBase* target, CImNavBase* source) {
  if (!Usable(target) || !Usable(source)) return kResultBadParameter;
  if (IsEmpty(target)) return kResultSuccess;
  if (target->GetBytesPerPixel() != 4 || source->GetBytesPerPixel() != 4) return kResultBadParameter;
  if (IsEmpty(source)) return kResultSuccess;
  const int32_t sw = source->GetWidth();
  const int32_t sh = source->GetHeight();
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  if (SameSize(target, source)) {
    for (int32_t i = 0; i < th; ++i) {
      CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, i));
      const CPixel* in = reinterpret_cast<const CPixel*>(RowOf(source, i));
      for (int32_t j = 0; j < tw; ++j) out[j] = MergePixel(out[j], in[j]);
    }
    return kResultSuccess;
  }
  const int64_t dx = StepOf(sw, tw);
  const int64_t dy = StepOf(sh, th);
  // Boxes are used only if both directions shrink by two or more, so a box can never be empty and
  // needs no minimum size, unlike in ResampleNavigator.
  if (dy < kBoxStep || dx < kBoxStep) {
    int64_t y = StartOf(dy);
    for (int32_t i = 0; i < th; ++i, y += dy) {
      const Rows rows = RowsAt(y < 0, y >> 16, sh);
      const int32_t fy = static_cast<int32_t>((y >> 8) & 255);
      const CPixel* upper = reinterpret_cast<const CPixel*>(RowOf(source, rows.upper));
      const CPixel* lower = reinterpret_cast<const CPixel*>(RowOf(source, rows.lower));
      CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, i));
      int64_t x = StartOf(dx);
      for (int32_t j = 0; j < tw; ++j, x += dx) {
        // MergePixel would return such a pixel unchanged, so the test only saves the sampling.
        if (PixelAlpha(out[j]) == 0) continue;
        const CPixel s =
            Sample32(upper, lower, x < 0, x >> 16, static_cast<int32_t>((x >> 8) & 255), fy, sw, AlphaMix{});
        out[j] = MergePixel(out[j], s);
      }
    }
    return kResultSuccess;
  }
  int64_t rowPos = 0;
  for (int32_t i = 0; i < th; ++i) {
    const int64_t r0 = rowPos >> 16;
    rowPos += dy;
    const int64_t r1 = rowPos >> 16;
    CPixel* out = reinterpret_cast<CPixel*>(RowOf(target, i));
    int64_t columnPos = 0;
    for (int32_t j = 0; j < tw; ++j) {
      const int64_t c0 = columnPos >> 16;
      columnPos += dx;
      // The skip has to come after columnPos has moved on, or each box to the right of a
      // transparent pixel would be shifted.
      if (PixelAlpha(out[j]) == 0) continue;
      out[j] = MergePixel(out[j], WeightedBox(source, r0, r1, c0, columnPos >> 16));
    }
  }
  return kResultSuccess;
}

// Only the target may be compressed. The source has to be readable through a navigator, so a
// compressed one is refused before the target is touched.
ResultCode MergeImageOver(CImageBase* target, CImageBase* source) {
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  if (source->IsCompressed() != 0) return kResultBadParameter;
  return OnWholeImages(target, source, [source](CImNavBase* targetNav) {
    return WithSourceNavigator(targetNav, source, MergeNavigatorOver);
  });
}

ResultCode StretchImageInto(CImageBase* target, CImageBase* source, int32_t tile) {
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  const int32_t tw = target->GetWidth();
  const int32_t th = target->GetHeight();
  const int32_t sw = source->GetWidth();
  const int32_t sh = source->GetHeight();
  // Corners are a third of the source but at most half of the target, so that opposite corners
  // never overlap. A 30 x 30 source on a 100 x 15 target gets corners 10 wide and 7 high, with one
  // row left between them.
  const int32_t cw = std::min(sw / 3, tw / 2);
  const int32_t ch = std::min(sh / 3, th / 2);
  struct Part {
    Rect target;
    Rect source;
  };
  const Part corners[] = {
      {{0, 0, cw, ch}, {0, 0, cw, ch}},
      {{tw - cw, 0, tw, ch}, {sw - cw, 0, sw, ch}},
      {{0, th - ch, cw, th}, {0, sh - ch, cw, sh}},
      {{tw - cw, th - ch, tw, th}, {sw - cw, sh - ch, sw, sh}},
  };
  for (const Part& part : corners) {
    // Both rectangles of a corner have the same size, so corners are copied one to one and never
    // scaled. A failure returns at once and leaves the parts already written in place.
    CImNavBase targetNav(target, &part.target);
    CImNavBase sourceNav(source, &part.source);
    const ResultCode result = CopyNavigatorPixels(&targetNav, &sourceNav);
    if (result != kResultSuccess) return result;
  }
  // The edges start where the corners end, but the centre comes from the middle third of the
  // source in any case. With a 30 wide source and a 15 wide target the corners are 7 wide, the top
  // edge reads columns 7 to 23 and the centre 10 to 20.
  const Part stretched[] = {
      {{cw, 0, tw - cw, ch}, {cw, 0, sw - cw, ch}},                                    // top edge
      {{cw, th - ch, tw - cw, th}, {cw, sh - ch, sw - cw, sh}},                        // bottom edge
      {{tw - cw, ch, tw, th - ch}, {sw - cw, ch, sw, sh - ch}},                        // right edge
      {{0, ch, cw, th - ch}, {0, ch, cw, sh - ch}},                                    // left edge
      {{cw, ch, tw - cw, th - ch}, {sw / 3, sh / 3, sw - sw / 3, sh - sh / 3}},        // centre
  };
  for (const Part& part : stretched) {
    const Rect& t = part.target;
    if (t.left < 0 || t.top < 0 || t.right < 0 || t.bottom < 0) continue;
    CImNavBase targetNav(target, &part.target);
    CImNavBase sourceNav(source, &part.source);
    ResultCode result;
    if (tile != 0) {
      // Checked here for tiling only; ScaledCopy tests its navigators itself.
      if (targetNav.IsValid() == 0 || sourceNav.IsValid() == 0) return kResultBadParameter;
      result = TileNavigator(&targetNav, &sourceNav, 0);
    } else {
      // Box averaging is off, so the parts are sampled bilinearly even when they shrink strongly.
      // A part of no width or height counts as done.
      result = ScaledCopy(&targetNav, &sourceNav, 0);
    }
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
