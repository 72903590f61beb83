// One cell field of a paint-cell map as a stored plane: a 16-byte header
// (width, height, field kind, run-length flag; little-endian 32-bit words),
// then the rows top to bottom, raw or run-length encoded.
//
// A run-length row is a sequence of runs covering exactly the row's width,
// each starting with a 32-bit header: a header with the top bit clear repeats
// the one value after it that many times, one with the top bit set is
// followed by (header & 0x7FFFFFFF) literal values.
//
// The estimator and the encoder split rows by the same code (SplitRow), so
// the size the layer writer reserves for a plane is the size written. The
// decoder reads through a window of a few rows: a row is first checked
// (every run inside the row, the whole row inside the window) and only then
// written into the cells, so a row never lands half decoded.
//
// Rows go between the cells and the planes a tile's run at a time; the
// cell-by-cell walk they replace stays as the reference form (kRowReference),
// which the tests hold them to byte for byte.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>

#include "app/cells/cell_resampling.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/stream.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/row_targets.h"
#include "framework/imaging/simd_intrinsics.h"

namespace {

constexpr int32_t kPlaneHeaderBytes = 16;
constexpr uint32_t kLiteralRun = 0x80000000u;
// No painting is larger; a plane that says otherwise is damaged, and its
// size must not reach the allocations.
constexpr uint32_t kMaxPlaneSide = 32000;
// What a set flag is stored as in each form; readers only look at bit 0.
constexpr uint32_t kRawFlagSet = 4095;
constexpr uint32_t kRunFlagSet = 65535;
// Bytes a window or band reserves per cell of a row: a run-length row of
// our own encoder needs at most 6 bytes a cell (literal pairs of 4-byte
// colours) and 8 for a lone last cell, so any window holds one whole row.
constexpr int64_t kWindowBytesPerCell = 6;
constexpr int32_t kWindowRows[] = {8, 4, 2};
constexpr int64_t kMinWindowBytes = 256;
constexpr int64_t kMaxWindowBytes = int64_t{1} << 24;

bool IsPlaneKind(int32_t kind) { return kind >= kCellFieldColour && kind <= kCellFieldMetal; }

int32_t ValueSize(int32_t kind) {
  switch (kind) {
    case kCellFieldHeight:
    case kCellFieldFlag: return 2;
    case kCellFieldGloss:
    case kCellFieldMetal: return 1;
    default: return 4;
  }
}

void Store32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
  out[2] = static_cast<uint8_t>(value >> 16);
  out[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t Load32(const uint8_t* in) {
  return uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) | (uint32_t{in[3]} << 24);
}

// A value of `size` bytes, little-endian.
void StoreValue(uint8_t* out, uint32_t value, int32_t size) {
  out[0] = static_cast<uint8_t>(value);
  if (size >= 2) out[1] = static_cast<uint8_t>(value >> 8);
  if (size == 4) {
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
  }
}

uint32_t LoadValue(const uint8_t* in, int32_t size) {
  switch (size) {
    case 1: return in[0];
    case 2: return uint32_t{in[0]} | (uint32_t{in[1]} << 8);
    default: return Load32(in);
  }
}

// Values of `size` bytes, little-endian, a row at a time.
TINTORA_ROW_FORMS(StoreValues, (uint8_t* out, const uint32_t* values, int32_t count, int32_t size),
                  (out, values, count, size), {
  switch (size) {
    case 1:
      for (int32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(values[i]);
      return;
    case 2:
      for (int32_t i = 0; i < count; ++i) {
        out[2 * i] = static_cast<uint8_t>(values[i]);
        out[2 * i + 1] = static_cast<uint8_t>(values[i] >> 8);
      }
      return;
    default:
      for (int32_t i = 0; i < count; ++i) Store32(out + 4 * i, values[i]);
      return;
  }
})

TINTORA_ROW_FORMS(LoadValues, (const uint8_t* in, uint32_t* values, int32_t count, int32_t size),
                  (in, values, count, size), {
  switch (size) {
    case 1:
      for (int32_t i = 0; i < count; ++i) values[i] = in[i];
      return;
    case 2:
      for (int32_t i = 0; i < count; ++i) values[i] = uint32_t{in[2 * i]} | (uint32_t{in[2 * i + 1]} << 8);
      return;
    default:
      for (int32_t i = 0; i < count; ++i) values[i] = Load32(in + 4 * i);
      return;
  }
})

// One field of a run of cells as the plane stores it; `flagSet` is what a
// set flag is stored as. The loops over a row of cells are built for each
// row form (row_targets.h), so that they take the processor's vectors.
TINTORA_ROW_FORMS(FieldValues,
                  (const CPaintCell* cells, int32_t count, int32_t kind, uint32_t flagSet, uint32_t* values),
                  (cells, count, kind, flagSet, values), {
  switch (kind) {
    case kCellFieldColour:
      for (int32_t i = 0; i < count; ++i) values[i] = cells[i].colour;
      return;
    case kCellFieldHeight:
      for (int32_t i = 0; i < count; ++i) values[i] = cells[i].height;
      return;
    case kCellFieldFlag:
      for (int32_t i = 0; i < count; ++i) values[i] = (cells[i].gloss & 1u) != 0 ? flagSet : 0;
      return;
    case kCellFieldGloss:
      for (int32_t i = 0; i < count; ++i) values[i] = cells[i].gloss & 0xFEu;
      return;
    default:
      for (int32_t i = 0; i < count; ++i) values[i] = cells[i].metal;
      return;
  }
})

// One field of a run of cells as a raw plane stores it (a set flag as
// 4095); a selection mask scales the colours' alpha as the gathered rows do.
// The stored values are little-endian, as the machine's own.
static_assert(std::endian::native == std::endian::little, "planes are stored little-endian");
TINTORA_ROW_FORMS(FieldBytes,
                  (const CPaintCell* cells, int32_t count, int32_t kind, const uint16_t* mask, uint8_t* out),
                  (cells, count, kind, mask, out), {
  switch (kind) {
    case kCellFieldColour:
      if (mask == nullptr) {
        for (int32_t i = 0; i < count; ++i) std::memcpy(out + 4 * i, &cells[i].colour, 4);
        return;
      }
      for (int32_t i = 0; i < count; ++i) {
        const uint32_t colour = cells[i].colour;
        const uint32_t level = mask[i] >> 8;
        const uint32_t masked = (colour & 0x00FFFFFFu) | (((colour >> 8) * (256u - level)) & 0xFF000000u);
        std::memcpy(out + 4 * i, &masked, 4);
      }
      return;
    case kCellFieldHeight:
      for (int32_t i = 0; i < count; ++i) std::memcpy(out + 2 * i, &cells[i].height, 2);
      return;
    case kCellFieldFlag:
      for (int32_t i = 0; i < count; ++i) {
        const uint16_t value = static_cast<uint16_t>((cells[i].gloss & 1u) != 0 ? kRawFlagSet : 0);
        std::memcpy(out + 2 * i, &value, 2);
      }
      return;
    case kCellFieldGloss:
      for (int32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(cells[i].gloss & 0xFEu);
      return;
    default:
      for (int32_t i = 0; i < count; ++i) out[i] = cells[i].metal;
      return;
  }
})

// Bit k set when the plane of kind k has two equal neighbours (as run
// splitting compares them) somewhere in the row of cells; with a mask the
// colour plane's bit is always set, its keys being the masked colours.
TINTORA_ROW_FORMS(EqualNeighboursRow, (const CPaintCell* cells, int32_t count, bool masked, uint32_t* bits),
                  (cells, count, masked, bits), {
  uint32_t colour = masked ? 1u : 0u;
  uint32_t height = 0;
  uint32_t flag = 0;
  uint32_t gloss = 0;
  uint32_t metal = 0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const uint32_t a = cells[i].colour;
    const uint32_t b = cells[i + 1].colour;
    colour |= static_cast<uint32_t>((a > 0x00FFFFFFu ? a : 0) == (b > 0x00FFFFFFu ? b : 0));
    const uint32_t differ = cells[i].GetSecondWord() ^ cells[i + 1].GetSecondWord();
    height |= static_cast<uint32_t>((differ & 0x0000FFFFu) == 0);
    flag |= static_cast<uint32_t>((differ & 0x00010000u) == 0);
    gloss |= static_cast<uint32_t>((differ & 0x00FE0000u) == 0);
    metal |= static_cast<uint32_t>((differ & 0xFF000000u) == 0);
  }
  *bits = colour << kCellFieldColour | height << kCellFieldHeight | flag << kCellFieldFlag |
          gloss << kCellFieldGloss | metal << kCellFieldMetal;
})

static_assert(offsetof(CPaintCell, height) == 4 && offsetof(CPaintCell, gloss) == 6 &&
              offsetof(CPaintCell, metal) == 7);

uint32_t EqualNeighbours(const CPaintCell* cells, int32_t count, bool masked) {
  uint32_t bits = 0;
  EqualNeighboursRow(cells, count, masked, &bits);
  return bits;
}

// A plane's values into one field of a run of cells, as WriteCellField
// writes them one at a time.
TINTORA_ROW_FORMS(SetFieldValues, (CPaintCell* cells, const uint32_t* values, int32_t count, int32_t kind),
                  (cells, values, count, kind), {
  switch (kind) {
    case kCellFieldColour:
      for (int32_t i = 0; i < count; ++i) cells[i].colour = values[i];
      return;
    case kCellFieldHeight:
      for (int32_t i = 0; i < count; ++i) cells[i].height = static_cast<uint16_t>(values[i]);
      return;
    case kCellFieldFlag:
      for (int32_t i = 0; i < count; ++i) {
        cells[i].gloss = static_cast<uint8_t>((cells[i].gloss & 0xFEu) | (values[i] & 1u));
      }
      return;
    case kCellFieldGloss:
      for (int32_t i = 0; i < count; ++i) {
        cells[i].gloss = static_cast<uint8_t>((cells[i].gloss & 1u) | (values[i] & 0xFEu));
      }
      return;
    default:
      for (int32_t i = 0; i < count; ++i) cells[i].metal = static_cast<uint8_t>(values[i]);
      return;
  }
})

// Row `row` of the walk from the plane's values: a missing tile is made at
// the first value that is not empty, and the values before it are dropped.
void WriteFieldRow(CPaintCellNav& nav, int32_t row, const uint32_t* values, int32_t width, int32_t kind) {
  const uint32_t emptyBelow = kind == kCellFieldColour ? 0x01000000u : 1u;
  nav.BeginRow(row);
  for (int32_t x = 0; x < width;) {
    int32_t count = nav.RunLength(width - x);
    CPaintCell* cells = nullptr;
    if (nav.RunPresent()) {
      cells = nav.NextRun(count);
    } else {
      int32_t first = 0;
      while (first < count && values[x + first] < emptyBelow) ++first;
      nav.NextRun(first);
      x += first;
      count -= first;
      if (count == 0) continue;
      cells = nav.NextWritableRun(count);
    }
    if (cells != nullptr) SetFieldValues(cells, values + x, count, kind);
    x += count;
  }
}

// Reads up to count bytes; *got says how many came. Running into the end of
// the stream is not an error here (the callers decide what a short read
// means); a failure of the stream itself is answered.
ResultCode ReadSome(vCStream* stream, uint8_t* buffer, int64_t count, int64_t* got) {
  *got = 0;
  if (count <= 0 || stream->IsAtEnd() != 0) return kResultSuccess;
  const int64_t before = stream->GetPosition();
  const ResultCode code = stream->ReadRaw(buffer, static_cast<int32_t>(count));
  if (code != kResultSuccess) return code;
  *got = std::clamp<int64_t>(stream->GetPosition() - before, 0, count);
  return kResultSuccess;
}

// Exactly count bytes, or 16 for a stream that ends before them.
ResultCode ReadExact(vCStream* stream, uint8_t* buffer, int64_t count) {
  int64_t got = 0;
  const ResultCode code = ReadSome(stream, buffer, count, &got);
  if (code != kResultSuccess) return code;
  return got == count ? kResultSuccess : kResultFileReadWriteError;
}

// A block from the allocation hooks, freed with its owner.
class ScratchBytes {
 public:
  ScratchBytes() = default;
  ~ScratchBytes() { MemFree(data_); }
  ScratchBytes(const ScratchBytes&) = delete;
  ScratchBytes& operator=(const ScratchBytes&) = delete;

  bool Allocate(int64_t bytes) {
    MemFree(data_);
    data_ = bytes > 0 && bytes <= UINT32_MAX ? static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(bytes))) : nullptr;
    size_ = data_ != nullptr ? bytes : 0;
    return data_ != nullptr;
  }
  uint8_t* data() const { return data_; }
  int64_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  int64_t size_ = 0;
};

// The window of a given number of rows, falling back to fewer rows when
// memory is short; the rows it was made for, or 0 when even the smallest
// window cannot be had.
int32_t AllocateWindow(ScratchBytes* window, int32_t width) {
  for (const int32_t rows : kWindowRows) {
    const int64_t bytes =
        std::clamp<int64_t>(int64_t{width} * kWindowBytesPerCell * rows, kMinWindowBytes, kMaxWindowBytes);
    if (window->Allocate(bytes)) return rows;
  }
  return 0;
}

// The rectangle a plane covers: the map's bounds, or the mask navigator's
// area clipped to them, with the mask's own offset to that rectangle.
struct PlaneArea {
  Rect rect;
  CImNav16* mask = nullptr;
  int32_t maskX = 0;
  int32_t maskY = 0;
  int32_t Width() const { return std::max(0, rect.Width()); }
  int32_t Height() const { return std::max(0, rect.Height()); }
};

// False for a mask navigator that is not valid: its area means nothing.
bool ResolveArea(const CPaintCellMap& map, CImNav16* mask, PlaneArea* area) {
  const Rect bounds = map.GetBounds();
  if (mask == nullptr) {
    area->rect = bounds;
    return true;
  }
  if (mask->IsValid() == 0) return false;
  const Rect& own = mask->GetRect();
  area->rect = ClipRectToRect(own, bounds);
  area->rect.right = std::max(area->rect.right, area->rect.left);
  area->rect.bottom = std::max(area->rect.bottom, area->rect.top);
  area->mask = mask;
  area->maskX = area->rect.left - own.left;
  area->maskY = area->rect.top - own.top;
  return true;
}

// One row of a plane: the values as stored, and the keys the run splitting
// compares (the values themselves, except that every transparent colour has
// the one key 0, since two transparent colours count as equal).
class PlaneRow {
 public:
  bool Allocate(int32_t width) {
    const int64_t bytes = int64_t{std::max(width, 1)} * 4;
    return values_.Allocate(bytes) && keys_.Allocate(bytes);
  }
  const uint32_t* values() const { return reinterpret_cast<const uint32_t*>(values_.data()); }
  // For values gathered elsewhere, Keys to follow.
  uint32_t* mutableValues() { return reinterpret_cast<uint32_t*>(values_.data()); }
  const uint32_t* keys() const {
    return reinterpret_cast<const uint32_t*>(keysAreValues_ ? values_.data() : keys_.data());
  }

  // Row `row` of the area; `flagSet` is what a set flag is stored as.
  void Gather(CPaintCellNav& nav, const PlaneArea& area, int32_t row, int32_t kind, uint32_t flagSet) {
    if (CurrentRowTarget() == kRowReference) {
      GatherCellByCell(nav, area, row, kind, flagSet);
      return;
    }
    uint32_t* values = reinterpret_cast<uint32_t*>(values_.data());
    const int32_t width = area.Width();
    nav.BeginRow(row);
    for (int32_t x = 0; x < width;) {
      const int32_t count = nav.RunLength(width - x);
      const CPaintCell* cells = nav.NextRun(count);
      if (cells != nullptr) {
        FieldValues(cells, count, kind, flagSet, values + x);
      } else {
        std::fill(values + x, values + x + count, 0u);
      }
      x += count;
    }
    Keys(area, row, kind);
  }

  // The keys of values gathered from a row of cells.
  void Keys(const PlaneArea& area, int32_t row, int32_t kind) {
    uint32_t* values = reinterpret_cast<uint32_t*>(values_.data());
    uint32_t* keys = reinterpret_cast<uint32_t*>(keys_.data());
    const int32_t width = area.Width();
    keysAreValues_ = kind != kCellFieldColour;
    if (keysAreValues_) return;
    if (area.mask != nullptr) {
      const uint16_t* mask = area.mask->GetRow(row + area.maskY) + area.maskX;
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t level = mask[x] >> 8;
        values[x] = (values[x] & 0x00FFFFFFu) | (((values[x] >> 8) * (256u - level)) & 0xFF000000u);
      }
    }
    for (int32_t x = 0; x < width; ++x) keys[x] = values[x] > 0x00FFFFFFu ? values[x] : 0;
  }

 private:
  void GatherCellByCell(CPaintCellNav& nav, const PlaneArea& area, int32_t row, int32_t kind, uint32_t flagSet) {
    keysAreValues_ = false;
    uint32_t* values = reinterpret_cast<uint32_t*>(values_.data());
    uint32_t* keys = reinterpret_cast<uint32_t*>(keys_.data());
    const int32_t width = area.Width();
    nav.BeginRow(row);
    switch (kind) {
      case kCellFieldColour: {
        const uint16_t* mask = area.mask != nullptr ? area.mask->GetRow(row + area.maskY) + area.maskX : nullptr;
        for (int32_t x = 0; x < width; ++x) {
          const CPaintCell* cell = nav.Next();
          uint32_t colour = cell != nullptr ? cell->colour : 0;
          if (mask != nullptr) {
            // The alpha becomes the top byte of (colour >> 8) x (256 - m):
            // a selection level m of 0 keeps it, 255 clears it.
            const uint32_t level = mask[x] >> 8;
            colour = (colour & 0x00FFFFFFu) | (((colour >> 8) * (256u - level)) & 0xFF000000u);
          }
          values[x] = colour;
          keys[x] = colour > 0x00FFFFFFu ? colour : 0;
        }
        return;
      }
      case kCellFieldHeight:
        for (int32_t x = 0; x < width; ++x) {
          const CPaintCell* cell = nav.Next();
          values[x] = keys[x] = cell != nullptr ? cell->height : 0;
        }
        return;
      case kCellFieldFlag:
        for (int32_t x = 0; x < width; ++x) {
          const CPaintCell* cell = nav.Next();
          values[x] = keys[x] = cell != nullptr && cell->GetFlag() != 0 ? flagSet : 0;
        }
        return;
      case kCellFieldGloss:
        for (int32_t x = 0; x < width; ++x) {
          const CPaintCell* cell = nav.Next();
          values[x] = keys[x] = cell != nullptr ? cell->GetGlossValue() : 0;
        }
        return;
      default:
        for (int32_t x = 0; x < width; ++x) {
          const CPaintCell* cell = nav.Next();
          values[x] = keys[x] = cell != nullptr ? cell->metal : 0;
        }
        return;
    }
  }

  ScratchBytes values_;
  ScratchBytes keys_;
  bool keysAreValues_ = false;
};

// Blocks of keys are looked through whole before the cell-by-cell search, so
// that long runs take vector compares.
constexpr int32_t kKeyBlock = 16;

// Whether the kKeyBlock keys from at all equal key, in the plain target's
// vectors (x86-64's SSE2, four keys to a compare): the compiler keeps the
// loop scalar, and a plane of long repeats spends most of its estimate here.
bool BlockIsKey(const uint32_t* at, uint32_t key) {
  static_assert(kKeyBlock == 16);
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
  const auto load = [at](int32_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)); };
  const __m128i differ = _mm_or_si128(_mm_or_si128(_mm_xor_si128(load(0), k), _mm_xor_si128(load(4), k)),
                                      _mm_or_si128(_mm_xor_si128(load(8), k), _mm_xor_si128(load(12), k)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(differ, _mm_setzero_si128())) == 0xFFFF;
}

// Whether one of the kKeyBlock keys from at equals the key after it (which
// it reads too), in the same vectors.
bool BlockHasEqualNeighbours(const uint32_t* at) {
  static_assert(kKeyBlock == 16);
  const auto equal = [at](int32_t i) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + 1)));
  };
  return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(equal(0), equal(4)), _mm_or_si128(equal(8), equal(12)))) != 0;
}

// Cells from `start` on whose keys equal the first one's (at least 1).
int32_t CountRepeatRun(const uint32_t* keys, int32_t start, int32_t width) {
  const uint32_t key = keys[start];
  int32_t end = start + 1;
  for (; end + kKeyBlock <= width; end += kKeyBlock) {
    if (!BlockIsKey(keys + end, key)) break;
  }
  while (end < width && keys[end] == key) ++end;
  return end - start;
}

// The literal run from `start`: up to and including the first cell that
// equals its successor (so it also takes the first cell of a following
// repeat), or to the row's end.
int32_t CountLiteralRun(const uint32_t* keys, int32_t start, int32_t width) {
  int32_t i = start;
  for (; i + kKeyBlock < width; i += kKeyBlock) {
    if (BlockHasEqualNeighbours(keys + i)) break;
  }
  for (; i + 1 < width; ++i) {
    if (keys[i] == keys[i + 1]) return i - start + 1;
  }
  return width - start;
}

// Splits one row into runs: emit(repeat, first cell, cells) for each, in
// order; stops when emit answers false (and answers false then).
template <typename Emit>
bool SplitRow(const uint32_t* keys, int32_t width, Emit emit) {
  int32_t i = 0;
  while (i < width) {
    const int32_t repeat = i + 1 < width ? CountRepeatRun(keys, i, width) : 1;
    if (repeat >= 2) {
      if (!emit(true, i, repeat)) return false;
      i += repeat;
    } else {
      const int32_t literal = CountLiteralRun(keys, i, width);
      if (!emit(false, i, literal)) return false;
      i += literal;
    }
  }
  return true;
}

// Collects encoded bytes and passes them to the stream a window at a time:
// where the stream stands, or, placed, at the sink's own place in it, which
// moves on as they go out.
class PlaneSink {
 public:
  PlaneSink(vCStream* stream, ScratchBytes* buffer) : stream_(stream), buffer_(buffer) {}
  // A plane of `planned` bytes placed at `at`: with in_place, written
  // straight into the stream's own bytes (a record built in a memory stream,
  // already long enough for every plane, so that no sink's growth moves
  // another's bytes), else through the buffer. Taking more than planned fails
  // rather than run into what follows the plane.
  PlaneSink(vCStream* stream, ScratchBytes* buffer, int64_t at, int64_t planned, bool in_place)
      : stream_(stream), buffer_(buffer), at_(at), placed_(true),
        in_place_(in_place ? stream->BytesInPlace(at, planned) : nullptr), planned_(planned) {}

  // Room for `bytes` more (at most 8), writing out what is held when needed.
  bool Reserve(int32_t bytes) {
    if (!Fits(bytes)) return false;
    if (in_place_ != nullptr || used_ + bytes <= buffer_->size()) return true;
    return Flush() == kResultSuccess;
  }
  void Put32(uint32_t value) {
    Store32(Base() + used_, value);
    used_ += 4;
    taken_ += 4;
  }
  void PutValue(uint32_t value, int32_t size) {
    StoreValue(Base() + used_, value, size);
    used_ += size;
    taken_ += size;
  }
  // Room for `bytes` more (never more than the buffer holds), taken at once;
  // null when writing out what is held failed.
  uint8_t* Take(int64_t bytes) {
    if (!Fits(bytes)) return nullptr;
    if (in_place_ == nullptr && used_ + bytes > buffer_->size() && Flush() != kResultSuccess) return nullptr;
    uint8_t* at = Base() + used_;
    used_ += bytes;
    taken_ += bytes;
    return at;
  }
  ResultCode Flush() {
    if (in_place_ != nullptr || error_ != kResultSuccess || used_ == 0) return error_;
    if (placed_) error_ = stream_->Seek(at_);
    if (error_ == kResultSuccess) error_ = stream_->WriteRaw(buffer_->data(), static_cast<int32_t>(used_));
    at_ += used_;
    used_ = 0;
    return error_;
  }
  ResultCode error() const { return error_; }

 private:
  uint8_t* Base() const { return in_place_ != nullptr ? in_place_ : buffer_->data(); }
  bool Fits(int64_t bytes) {
    if (error_ == kResultSuccess && placed_ && taken_ + bytes > planned_) error_ = kResultFileReadWriteError;
    return error_ == kResultSuccess;
  }

  vCStream* stream_;
  ScratchBytes* buffer_;
  int64_t at_ = 0;
  bool placed_ = false;
  uint8_t* in_place_ = nullptr;
  int64_t planned_ = 0;
  int64_t used_ = 0;   // held in the buffer, or written in place
  int64_t taken_ = 0;  // all of the plane so far
  ResultCode error_ = kResultSuccess;
};

// Encodes rows [first, first + count) of the area into the sink, raw or as runs.
ResultCode EncodePlaneRows(PlaneSink& sink, CPaintCellNav& nav, const PlaneArea& area, PlaneRow& row, int32_t kind,
                           int32_t first, int32_t count, int32_t raw) {
  const int32_t width = area.Width();
  const int32_t size = ValueSize(kind);
  const bool rows = CurrentRowTarget() != kRowReference;
  for (int32_t r = first; r < first + count; ++r) {
    if (rows && raw != 0) {
      // Straight from the cells into the stored bytes.
      uint8_t* out = sink.Take(int64_t{width} * size);
      if (out == nullptr) return sink.error();
      const uint16_t* mask =
          kind == kCellFieldColour && area.mask != nullptr ? area.mask->GetRow(r + area.maskY) + area.maskX : nullptr;
      nav.BeginRow(r);
      for (int32_t x = 0; x < width;) {
        const int32_t n = nav.RunLength(width - x);
        const CPaintCell* cells = nav.NextRun(n);
        if (cells == nullptr) {
          std::memset(out + int64_t{x} * size, 0, static_cast<size_t>(n) * size);
        } else {
          FieldBytes(cells, n, kind, mask != nullptr ? mask + x : nullptr, out + int64_t{x} * size);
        }
        x += n;
      }
      continue;
    }
    row.Gather(nav, area, r, kind, raw != 0 ? kRawFlagSet : kRunFlagSet);
    const uint32_t* values = row.values();
    if (rows) {
      const bool whole = SplitRow(row.keys(), width, [&](bool repeat, int32_t start, int32_t cells) {
        uint8_t* out = sink.Take(4 + int64_t{repeat ? 1 : cells} * size);
        if (out == nullptr) return false;
        Store32(out, static_cast<uint32_t>(cells) | (repeat ? 0u : kLiteralRun));
        StoreValues(out + 4, values + start, repeat ? 1 : cells, size);
        return true;
      });
      if (!whole) return sink.error();
      continue;
    }
    if (raw != 0) {
      for (int32_t x = 0; x < width; ++x) {
        if (!sink.Reserve(size)) return sink.error();
        sink.PutValue(values[x], size);
      }
      continue;
    }
    const bool whole = SplitRow(row.keys(), width, [&](bool repeat, int32_t start, int32_t cells) {
      if (repeat) {
        if (!sink.Reserve(4 + size)) return false;
        sink.Put32(static_cast<uint32_t>(cells));
        sink.PutValue(values[start], size);
        return true;
      }
      if (!sink.Reserve(4)) return false;
      sink.Put32(static_cast<uint32_t>(cells) | kLiteralRun);
      for (int32_t x = start; x < start + cells; ++x) {
        if (!sink.Reserve(size)) return false;
        sink.PutValue(values[x], size);
      }
      return true;
    });
    if (!whole) return sink.error();
  }
  return kResultSuccess;
}

// Raw rows [first, first + count): exactly their bytes from the stream into
// the window, then into the cells.
// With values (a row of them) the rows go into the cells a run at a time.
ResultCode DecodeRawPlaneRows(vCStream* stream, CPaintCellNav& nav, ScratchBytes& window, int32_t kind,
                              int32_t width, int32_t first, int32_t count, uint32_t* values) {
  const int32_t size = ValueSize(kind);
  const ResultCode code = ReadExact(stream, window.data(), int64_t{width} * count * size);
  if (code != kResultSuccess) return code;
  const CellFieldKind field = static_cast<CellFieldKind>(kind);
  const uint8_t* in = window.data();
  if (values != nullptr) {
    for (int32_t r = first; r < first + count; ++r, in += int64_t{width} * size) {
      LoadValues(in, values, width, size);
      WriteFieldRow(nav, r, values, width, kind);
    }
    return kResultSuccess;
  }
  for (int32_t r = first; r < first + count; ++r) {
    nav.BeginRow(r);
    for (int32_t x = 0; x < width; ++x, in += size) nav.WriteCellField(LoadValue(in, size), field);
  }
  return kResultSuccess;
}

enum class RowCheck { kWhole, kCut, kMalformed };

// Whether the bytes [0, available) start with one whole run-length row of
// `width` cells; *bytes is its length then. A run past the row's end is
// malformed even when the window holds it only in part.
RowCheck CheckRunRow(const uint8_t* data, int64_t available, int32_t width, int32_t size, int64_t* bytes) {
  int64_t at = 0;
  int64_t cells = 0;
  while (cells < width) {
    if (available - at < 4) return RowCheck::kCut;
    const uint32_t header = Load32(data + at);
    const int64_t run = (header & kLiteralRun) != 0 ? header & ~kLiteralRun : header;
    if (run > width - cells) return RowCheck::kMalformed;
    const int64_t values = (header & kLiteralRun) != 0 ? run : 1;
    if (available - at - 4 < values * size) return RowCheck::kCut;
    at += 4 + values * size;
    cells += run;
  }
  *bytes = at;
  return RowCheck::kWhole;
}

// Decodes the whole rows the window holds, from plane row `first` on and at
// most `limit` of them. *rows and *used say how many rows and bytes; 16 for
// a run that leaves its row (and so also the plane).
// With values (a row of them) each row is expanded there first and goes
// into the cells a run at a time.
ResultCode DecodeRlePlaneRows(const uint8_t* data, int64_t available, CPaintCellNav& nav, int32_t kind,
                              int32_t width, int32_t first, int32_t limit, int32_t* rows, int64_t* used,
                              uint32_t* values) {
  const int32_t size = ValueSize(kind);
  const CellFieldKind field = static_cast<CellFieldKind>(kind);
  *rows = 0;
  *used = 0;
  while (*rows < limit) {
    int64_t bytes = 0;
    const RowCheck check = CheckRunRow(data + *used, available - *used, width, size, &bytes);
    if (check == RowCheck::kMalformed) return kResultFileReadWriteError;
    if (check == RowCheck::kCut) return kResultSuccess;
    const uint8_t* in = data + *used;
    const uint8_t* end = in + bytes;
    if (values != nullptr) {
      // The row was checked: its runs cover exactly its width.
      uint32_t* out = values;
      while (in < end) {
        const uint32_t header = Load32(in);
        in += 4;
        if ((header & kLiteralRun) != 0) {
          const int32_t n = static_cast<int32_t>(header & ~kLiteralRun);
          LoadValues(in, out, n, size);
          in += int64_t{n} * size;
          out += n;
        } else {
          out = std::fill_n(out, header, LoadValue(in, size));
          in += size;
        }
      }
      WriteFieldRow(nav, first + *rows, values, width, kind);
      *used += bytes;
      ++*rows;
      continue;
    }
    nav.BeginRow(first + *rows);
    while (in < end) {
      const uint32_t header = Load32(in);
      in += 4;
      if ((header & kLiteralRun) != 0) {
        for (uint32_t n = header & ~kLiteralRun; n > 0; --n, in += size) nav.WriteCellField(LoadValue(in, size), field);
      } else {
        const uint32_t value = LoadValue(in, size);
        in += size;
        for (uint32_t n = header; n > 0; --n) nav.WriteCellField(value, field);
      }
    }
    *used += bytes;
    ++*rows;
  }
  return kResultSuccess;
}

// Run-length rows: the window is filled from the stream, its whole rows are
// decoded, the cut row at its end moves to its start and the rest is read
// after it. The stream is left right behind the plane's last row.
ResultCode DecodeRlePlane(vCStream* stream, CPaintCellNav& nav, ScratchBytes& window, int32_t kind, int32_t width,
                          int32_t height, uint32_t* values) {
  int64_t windowStart = stream->GetPosition();  // stream position of window byte 0
  int64_t held = 0;
  bool ended = false;
  int32_t row = 0;
  while (row < height) {
    if (!ended) {
      int64_t got = 0;
      const ResultCode code = ReadSome(stream, window.data() + held, window.size() - held, &got);
      if (code != kResultSuccess) return code;
      ended = got < window.size() - held;
      held += got;
    }
    int32_t rows = 0;
    int64_t used = 0;
    const ResultCode code =
        DecodeRlePlaneRows(window.data(), held, nav, kind, width, row, height - row, &rows, &used, values);
    if (code != kResultSuccess) return code;
    row += rows;
    if (row == height) {
      const int64_t end = windowStart + used;
      return stream->GetPosition() != end ? stream->Seek(end) : kResultSuccess;
    }
    // No whole row: the stream ended inside it (a truncated plane), or the
    // row does not fit the window at all.
    if (rows == 0) return kResultFileReadWriteError;
    std::memmove(window.data(), window.data() + used, static_cast<size_t>(held - used));
    held -= used;
    windowStart += used;
  }
  return kResultSuccess;
}

// A plane read a row at a time from its own place in a stream that other
// planes are read from meanwhile: each refill seeks to where its bytes go on.
// A row is checked whole before it is expanded, as DecodeRlePlane does.
class PlaneRowReader {
 public:
  ResultCode Begin(vCStream* stream, int64_t rowsStart, int32_t kind, int32_t width, bool runLength) {
    stream_ = stream;
    windowStart_ = rowsStart;
    kind_ = kind;
    width_ = width;
    runLength_ = runLength;
    return AllocateWindow(&window_, width) == 0 ? kResultOutOfMemory : kResultSuccess;
  }
  ResultCode NextRow(uint32_t* values) {
    const int32_t size = ValueSize(kind_);
    if (!runLength_) {
      const int64_t need = int64_t{width_} * size;
      if (held_ - used_ < need) {
        const ResultCode code = Fill();
        if (code != kResultSuccess) return code;
        if (held_ - used_ < need) return kResultFileReadWriteError;
      }
      LoadValues(window_.data() + used_, values, width_, size);
      used_ += need;
      return kResultSuccess;
    }
    int64_t bytes = 0;
    RowCheck check = CheckRunRow(window_.data() + used_, held_ - used_, width_, size, &bytes);
    if (check == RowCheck::kCut && !ended_) {
      const ResultCode code = Fill();
      if (code != kResultSuccess) return code;
      check = CheckRunRow(window_.data() + used_, held_ - used_, width_, size, &bytes);
    }
    // Malformed, or cut where the stream ends or the window cannot hold the row.
    if (check != RowCheck::kWhole) return kResultFileReadWriteError;
    const uint8_t* in = window_.data() + used_;
    const uint8_t* end = in + bytes;
    uint32_t* out = values;
    while (in < end) {
      const uint32_t header = Load32(in);
      in += 4;
      if ((header & kLiteralRun) != 0) {
        const int32_t n = static_cast<int32_t>(header & ~kLiteralRun);
        LoadValues(in, out, n, size);
        in += int64_t{n} * size;
        out += n;
      } else {
        out = std::fill_n(out, header, LoadValue(in, size));
        in += size;
      }
    }
    used_ += bytes;
    return kResultSuccess;
  }
  // The stream position right behind the rows read.
  int64_t End() const { return windowStart_ + used_; }

 private:
  // The unread bytes to the window's start, and what follows them behind.
  ResultCode Fill() {
    std::memmove(window_.data(), window_.data() + used_, static_cast<size_t>(held_ - used_));
    windowStart_ += used_;
    held_ -= used_;
    used_ = 0;
    ResultCode code = stream_->Seek(windowStart_ + held_);
    int64_t got = 0;
    if (code == kResultSuccess) code = ReadSome(stream_, window_.data() + held_, window_.size() - held_, &got);
    if (code != kResultSuccess) return code;
    ended_ = got < window_.size() - held_;
    held_ += got;
    return kResultSuccess;
  }

  vCStream* stream_ = nullptr;
  ScratchBytes window_;
  int64_t windowStart_ = 0;
  int64_t held_ = 0;
  int64_t used_ = 0;
  bool ended_ = false;
  int32_t kind_ = 0;
  int32_t width_ = 0;
  bool runLength_ = false;
};

// Header and rows of a plane over the area of a map in memory.
ResultCode WritePlaneRows(CPaintCellMap* map, vCStream* stream, const PlaneArea& area, int32_t kind, int32_t raw) {
  CPaintCellNav nav(map, &area.rect);
  if (nav.IsValid() == 0) return kResultFileReadWriteError;
  const int32_t width = area.Width();
  const int32_t height = area.Height();
  ScratchBytes buffer;
  PlaneRow row;
  const int32_t bandRows = AllocateWindow(&buffer, width);
  if (bandRows == 0 || !row.Allocate(width)) return kResultOutOfMemory;
  PlaneSink sink(stream, &buffer);
  sink.Reserve(kPlaneHeaderBytes);
  sink.Put32(static_cast<uint32_t>(width));
  sink.Put32(static_cast<uint32_t>(height));
  sink.Put32(static_cast<uint32_t>(kind));
  sink.Put32(raw == 0 ? 1u : 0u);
  for (int32_t first = 0; first < height; first += bandRows) {
    const ResultCode code = EncodePlaneRows(sink, nav, area, row, kind, first, std::min(bandRows, height - first), raw);
    if (code != kResultSuccess) return code;
  }
  return sink.Flush();
}

// The rows of a plane whose header has been read, into the whole of a map
// in memory that already has the plane's size.
ResultCode ReadPlaneRows(CPaintCellMap* map, vCStream* stream, int32_t kind, bool runLength) {
  CPaintCellNav nav(map);
  if (nav.IsValid() == 0) return kResultFileReadWriteError;
  const int32_t width = nav.GetWidth();
  const int32_t height = nav.GetHeight();
  ScratchBytes window;
  const int32_t windowRows = AllocateWindow(&window, width);
  if (windowRows == 0) return kResultOutOfMemory;
  ScratchBytes row;
  uint32_t* values = nullptr;
  if (CurrentRowTarget() != kRowReference) {
    if (!row.Allocate(int64_t{width} * 4)) return kResultOutOfMemory;
    values = reinterpret_cast<uint32_t*>(row.data());
  }
  if (runLength) return DecodeRlePlane(stream, nav, window, kind, width, height, values);
  for (int32_t first = 0; first < height; first += windowRows) {
    const ResultCode code =
        DecodeRawPlaneRows(stream, nav, window, kind, width, first, std::min(windowRows, height - first), values);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

}  // namespace

uint64_t CPaintCellMap::EstimatePlaneSize(CImNav16* mask, int32_t kind, int32_t* runLength) {
  if (runLength != nullptr) *runLength = 0;
  // Nothing is written for these: WritePlane refuses them.
  PlaneArea area;
  if (!IsPlaneKind(kind) || !ResolveArea(*this, mask, &area)) return 0;
  const int32_t width = area.Width();
  const int32_t height = area.Height();
  const int64_t size = ValueSize(kind);
  const int64_t raw = size * width * height;
  const uint64_t rawPlane = static_cast<uint64_t>(raw + kPlaneHeaderBytes);
  if (width <= 8 || height <= 8) return rawPlane;

  CPaintCellNav nav(this, &area.rect);
  PlaneRow row;
  if (nav.IsValid() == 0 || !row.Allocate(width)) return rawPlane;
  // Run-length form is taken only when it saves more than 10 bytes; the
  // total only grows, so the simulation ends as soon as it cannot.
  const int64_t limit = raw - 10;
  int64_t total = kPlaneHeaderBytes;
  for (int32_t r = 0; r < height; ++r) {
    if (total >= limit) return rawPlane;
    row.Gather(nav, area, r, kind, kRunFlagSet);
    const bool whole = SplitRow(row.keys(), width, [&](bool repeat, int32_t, int32_t cells) {
      total += 4 + (repeat ? size : cells * size);
      return total < limit;
    });
    if (!whole) return rawPlane;
  }
  if (total >= limit) return rawPlane;
  if (runLength != nullptr) *runLength = 1;
  return static_cast<uint64_t>(total);
}

void CPaintCellMap::EstimatePlaneSizes(CImNav16* mask, int32_t count, uint64_t* sizes, int32_t* runLength) {
  count = std::clamp(count, 0, kCellFieldMetal + 1);
  PlaneArea area;
  const bool resolved = ResolveArea(*this, mask, &area);
  const int32_t width = area.Width();
  const int32_t height = area.Height();
  if (CurrentRowTarget() == kRowReference || !resolved || width <= 8 || height <= 8) {
    for (int32_t kind = 0; kind < count; ++kind) sizes[kind] = EstimatePlaneSize(mask, kind, &runLength[kind]);
    return;
  }
  // Each kind's estimate as EstimatePlaneSize makes it, from one row of
  // cells gathered for all of them: it ends (raw) as soon as the run-length
  // form cannot save more than 10 bytes.
  struct Estimate {
    int64_t raw = 0;
    int64_t limit = 0;
    int64_t total = kPlaneHeaderBytes;
    bool done = false;
  };
  Estimate estimates[kCellFieldMetal + 1];
  for (int32_t kind = 0; kind < count; ++kind) {
    estimates[kind].raw = int64_t{ValueSize(kind)} * width * height;
    estimates[kind].limit = estimates[kind].raw - 10;
  }
  auto finish = [&](bool failed) {
    for (int32_t kind = 0; kind < count; ++kind) {
      Estimate& e = estimates[kind];
      const bool raw = failed || e.done || e.total >= e.limit;
      sizes[kind] = static_cast<uint64_t>(raw ? e.raw + kPlaneHeaderBytes : e.total);
      runLength[kind] = raw ? 0 : 1;
    }
  };
  CPaintCellNav nav(this, &area.rect);
  PlaneRow row;
  // The row's runs of cells, a missing tile's as empty cells.
  struct Run {
    const CPaintCell* cells;
    int32_t count;
  };
  static const CPaintCell kEmptyRun[kTileSize] = {};
  ScratchBytes runBlock;
  const int32_t maxRuns = width / kTileSize + 2;
  if (nav.IsValid() == 0 || !row.Allocate(width) || !runBlock.Allocate(int64_t{maxRuns} * sizeof(Run))) {
    finish(true);
    return;
  }
  Run* runs = reinterpret_cast<Run*>(runBlock.data());
  int32_t open = count;
  for (int32_t r = 0; r < height && open > 0; ++r) {
    nav.BeginRow(r);
    int32_t runCount = 0;
    for (int32_t x = 0; x < width;) {
      const int32_t n = nav.RunLength(width - x);
      const CPaintCell* run = nav.NextRun(n);
      runs[runCount++] = Run{run != nullptr ? run : kEmptyRun, n};
      x += n;
    }
    // A row without two equal neighbours in a plane is one literal run of
    // that plane; only the planes that have them are split.
    uint32_t repeats = 0;
    for (int32_t k = 0; k < runCount; ++k) {
      repeats |= EqualNeighbours(runs[k].cells, runs[k].count, area.mask != nullptr);
      if (k > 0) {
        const CPaintCell pair[2] = {runs[k - 1].cells[runs[k - 1].count - 1], runs[k].cells[0]};
        repeats |= EqualNeighbours(pair, 2, false);
      }
    }
    auto gather = [&](int32_t kind) {
      uint32_t* values = row.mutableValues();
      for (int32_t k = 0, x = 0; k < runCount; x += runs[k].count, ++k) {
        FieldValues(runs[k].cells, runs[k].count, kind, kRunFlagSet, values + x);
      }
      row.Keys(area, r, kind);
    };
    for (int32_t kind = 0; kind < count; ++kind) {
      Estimate& e = estimates[kind];
      if (e.done) continue;
      if (e.total >= e.limit) {
        e.done = true;
        --open;
        continue;
      }
      const int64_t size = ValueSize(kind);
      bool whole = true;
      if ((repeats & (1u << kind)) == 0) {
        e.total += 4 + width * size;
        whole = e.total < e.limit;
      } else {
        gather(kind);
        whole = SplitRow(row.keys(), width, [&](bool repeat, int32_t, int32_t run) {
          e.total += 4 + (repeat ? size : run * size);
          return e.total < e.limit;
        });
      }
      if (!whole) {
        e.done = true;
        --open;
      }
    }
  }
  finish(false);
}

ResultCode CPaintCellMap::WritePlanes(vCStream* stream, CImNav16* mask, int32_t count, const uint64_t* sizes,
                                      const int32_t* runLength, uint32_t tag) {
  PlaneArea area;
  if (stream == nullptr || count < 0 || count > kCellFieldMetal + 1 || !ResolveArea(*this, mask, &area)) {
    return kResultBadParameter;
  }
  if (CurrentRowTarget() == kRowReference) {
    for (int32_t kind = 0; kind < count; ++kind) {
      ResultCode code = stream->WriteUInt32(tag);
      if (code == kResultSuccess) code = stream->WriteUInt64(sizes[kind]);
      if (code == kResultSuccess) code = WritePlane(stream, mask, kind, runLength[kind] == 0 ? 1 : 0);
      if (code != kResultSuccess) return code;
    }
    return kResultSuccess;
  }
  return WithTilesResident([&]() -> ResultCode {
    CPaintCellNav nav(this, &area.rect);
    if (nav.IsValid() == 0) return kResultFileReadWriteError;
    const int32_t width = area.Width();
    const int32_t height = area.Height();
    // Where each plane's chunk goes: tag, size, then the plane.
    int64_t at = stream->GetPosition();
    int64_t planeAt[kCellFieldMetal + 1] = {};
    for (int32_t kind = 0; kind < count; ++kind) {
      ResultCode code = stream->Seek(at);
      if (code == kResultSuccess) code = stream->WriteUInt32(tag);
      if (code == kResultSuccess) code = stream->WriteUInt64(sizes[kind]);
      if (code != kResultSuccess) return code;
      planeAt[kind] = at + 12;
      at += 12 + static_cast<int64_t>(sizes[kind]);
    }
    const int64_t end = at;
    // A memory stream grows to hold every plane before any is written, so
    // that the planes go straight into its bytes.
    const int64_t first = count > 0 ? planeAt[0] : end;
    const bool inPlace = stream->BytesInPlace(first, end - first) != nullptr;
    ScratchBytes buffers[kCellFieldMetal + 1];
    std::optional<PlaneSink> sinks[kCellFieldMetal + 1];
    PlaneRow row;
    if (!row.Allocate(width)) return kResultOutOfMemory;
    for (int32_t kind = 0; kind < count; ++kind) {
      if (AllocateWindow(&buffers[kind], width) == 0) return kResultOutOfMemory;
      PlaneSink& sink =
          sinks[kind].emplace(stream, &buffers[kind], planeAt[kind], static_cast<int64_t>(sizes[kind]), inPlace);
      uint8_t* header = sink.Take(kPlaneHeaderBytes);
      if (header == nullptr) return sink.error();
      Store32(header, static_cast<uint32_t>(width));
      Store32(header + 4, static_cast<uint32_t>(height));
      Store32(header + 8, static_cast<uint32_t>(kind));
      Store32(header + 12, runLength[kind] != 0 ? 1u : 0u);
    }
    struct Run {
      const CPaintCell* cells;
      int32_t count;
    };
    ScratchBytes runBlock;
    if (!runBlock.Allocate(int64_t{width / kTileSize + 2} * sizeof(Run))) return kResultOutOfMemory;
    Run* runs = reinterpret_cast<Run*>(runBlock.data());
    for (int32_t r = 0; r < height; ++r) {
      // The row's runs once, then every plane's row from them while they are near.
      nav.BeginRow(r);
      int32_t runCount = 0;
      for (int32_t x = 0; x < width;) {
        const int32_t n = nav.RunLength(width - x);
        runs[runCount++] = Run{nav.NextRun(n), n};
        x += n;
      }
      for (int32_t kind = 0; kind < count; ++kind) {
        PlaneSink& sink = *sinks[kind];
        const int32_t size = ValueSize(kind);
        if (runLength[kind] == 0) {
          uint8_t* out = sink.Take(int64_t{width} * size);
          if (out == nullptr) return sink.error();
          const uint16_t* mask =
              kind == kCellFieldColour && area.mask != nullptr ? area.mask->GetRow(r + area.maskY) + area.maskX : nullptr;
          for (int32_t k = 0, x = 0; k < runCount; x += runs[k].count, ++k) {
            if (runs[k].cells == nullptr) {
              std::memset(out + int64_t{x} * size, 0, static_cast<size_t>(runs[k].count) * size);
            } else {
              FieldBytes(runs[k].cells, runs[k].count, kind, mask != nullptr ? mask + x : nullptr,
                         out + int64_t{x} * size);
            }
          }
          continue;
        }
        uint32_t* values = row.mutableValues();
        for (int32_t k = 0, x = 0; k < runCount; x += runs[k].count, ++k) {
          if (runs[k].cells == nullptr) {
            std::fill_n(values + x, runs[k].count, 0u);
          } else {
            FieldValues(runs[k].cells, runs[k].count, kind, kRunFlagSet, values + x);
          }
        }
        row.Keys(area, r, kind);
        const bool whole = SplitRow(row.keys(), width, [&](bool repeat, int32_t start, int32_t cells) {
          uint8_t* out = sink.Take(4 + int64_t{repeat ? 1 : cells} * size);
          if (out == nullptr) return false;
          Store32(out, static_cast<uint32_t>(cells) | (repeat ? 0u : kLiteralRun));
          StoreValues(out + 4, row.values() + start, repeat ? 1 : cells, size);
          return true;
        });
        if (!whole) return sink.error();
      }
    }
    for (int32_t kind = 0; kind < count; ++kind) {
      const ResultCode code = sinks[kind]->Flush();
      if (code != kResultSuccess) return code;
    }
    return stream->Seek(end);
  });
}

ResultCode CPaintCellMap::WritePlane(vCStream* stream, CImNav16* mask, int32_t kind, int32_t raw) {
  PlaneArea area;
  if (stream == nullptr || !IsPlaneKind(kind) || !ResolveArea(*this, mask, &area)) return kResultBadParameter;
  // A paged-out map is brought in for the encoding and sent out again, and
  // a failure to send it out is the plane's failure too.
  return WithTilesResident([&] { return WritePlaneRows(this, stream, area, kind, raw); });
}

ResultCode CPaintCellMap::ReadPlanesTogether(vCStream* stream, int32_t first, int32_t count, const int64_t* starts,
                                             int64_t* ends, int32_t* together) {
  *together = 0;
  if (stream == nullptr || count < 1 || !IsPlaneKind(first) || !IsPlaneKind(first + count - 1)) {
    return kResultBadParameter;
  }
  if (CurrentRowTarget() == kRowReference || sized_ == 0) return kResultSuccess;
  const int32_t width = bounds_.right;
  const int32_t height = bounds_.bottom;
  bool runLength[kCellFieldMetal + 1] = {};
  for (int32_t i = 0; i < count; ++i) {
    ResultCode code = stream->Seek(starts[i]);
    uint8_t header[kPlaneHeaderBytes];
    if (code == kResultSuccess) code = ReadExact(stream, header, kPlaneHeaderBytes);
    if (code != kResultSuccess) return code;
    const uint32_t w = Load32(header);
    const uint32_t h = Load32(header + 4);
    if (w == 0 || h == 0 || w > kMaxPlaneSide || h > kMaxPlaneSide) return kResultFileReadWriteError;
    if (Load32(header + 8) != static_cast<uint32_t>(first + i)) return kResultFileReadWriteError;
    // A plane of another size resizes the map when read in turn.
    if (w != static_cast<uint32_t>(width) || h != static_cast<uint32_t>(height)) return kResultSuccess;
    runLength[i] = Load32(header + 12) != 0;
  }
  *together = 1;
  return WithTilesResident([&]() -> ResultCode {
    CPaintCellNav nav(this);
    if (nav.IsValid() == 0) return kResultFileReadWriteError;
    PlaneRowReader readers[kCellFieldMetal + 1];
    ScratchBytes rowBlock;
    if (!rowBlock.Allocate(int64_t{width} * 4 * count)) return kResultOutOfMemory;
    auto* values = reinterpret_cast<uint32_t*>(rowBlock.data());
    for (int32_t i = 0; i < count; ++i) {
      const ResultCode code = readers[i].Begin(stream, starts[i] + kPlaneHeaderBytes, first + i, width, runLength[i]);
      if (code != kResultSuccess) return code;
    }
    for (int32_t r = 0; r < height; ++r) {
      for (int32_t i = 0; i < count; ++i) {
        const ResultCode code = readers[i].NextRow(values + int64_t{i} * width);
        if (code != kResultSuccess) return code;
      }
      // Each plane in turn would make a missing tile at its first value that
      // is not empty; the empty values before it leave a new tile's cells as
      // they are, so the tile is made at the first of all the planes'.
      nav.BeginRow(r);
      for (int32_t x = 0; x < width;) {
        int32_t n = nav.RunLength(width - x);
        CPaintCell* cells = nullptr;
        if (nav.RunPresent()) {
          cells = nav.NextRun(n);
        } else {
          int32_t firstValue = n;
          for (int32_t i = 0; i < count; ++i) {
            const uint32_t* row = values + int64_t{i} * width + x;
            const uint32_t emptyBelow = first + i == kCellFieldColour ? 0x01000000u : 1u;
            for (int32_t c = 0; c < firstValue; ++c) {
              if (row[c] >= emptyBelow) {
                firstValue = c;
                break;
              }
            }
          }
          nav.NextRun(firstValue);
          x += firstValue;
          n -= firstValue;
          if (n == 0) continue;
          cells = nav.NextWritableRun(n);
        }
        if (cells != nullptr) {
          for (int32_t i = 0; i < count; ++i) SetFieldValues(cells, values + int64_t{i} * width + x, n, first + i);
        }
        x += n;
      }
    }
    for (int32_t i = 0; i < count; ++i) ends[i] = readers[i].End();
    return stream->Seek(ends[count - 1]);
  });
}

ResultCode CPaintCellMap::ReadPlane(vCStream* stream, int32_t expectedKind) {
  if (stream == nullptr || !IsPlaneKind(expectedKind)) return kResultBadParameter;
  // The whole header is checked before the map is resized, so a plane that
  // is refused leaves the planes read so far in place.
  uint8_t header[kPlaneHeaderBytes];
  ResultCode code = ReadExact(stream, header, kPlaneHeaderBytes);
  if (code != kResultSuccess) return code;
  const uint32_t width = Load32(header);
  const uint32_t height = Load32(header + 4);
  const uint32_t kind = Load32(header + 8);
  const bool runLength = Load32(header + 12) != 0;
  if (width == 0 || height == 0 || width > kMaxPlaneSide || height > kMaxPlaneSide) return kResultFileReadWriteError;
  if (kind != static_cast<uint32_t>(expectedKind)) return kResultFileReadWriteError;

  // The same size keeps the cells, so the planes of one layer accumulate,
  // also into a map that is paged out meanwhile.
  code = Resize(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (code != kResultSuccess) return code;
  return WithTilesResident([&] { return ReadPlaneRows(this, stream, expectedKind, runLength); });
}
