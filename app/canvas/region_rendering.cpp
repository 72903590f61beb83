// Region rendering: every visible layer of a canvas composited row by row over
// the paper and its surface image, the relief heights of paint and paper
// built beside them, every pixel lit, and the result written into the
// display image. Only dirty rows and, in them, each row's dirty span are
// composited and lit; heights are built one column wider on each side,
// because the normal needs the neighbours. Rows are split into bands that run
// on the job group; each band writes only its own rows, its own scratch and
// its own group row buffers, so any number of bands gives the pixels of one.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/canvas/canvas.h"
#include "app/canvas/clone_source.h"
#include "app/canvas/region_rows.h"
#include "app/canvas/renderer.h"
#include "app/cells/over_pixels.h"
#include "app/layers/layer_effect_compositor.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/bilinear_mix.h"
#include "framework/imaging/gamma_mix.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/row_targets.h"
#include "framework/imaging/simd_intrinsics.h"

namespace {

constexpr int32_t kMinBandRows = 8;
// The stretches of rows a pass is split into for each band.
constexpr int32_t kStretchesPerBand = 4;
constexpr int32_t kMinGlowBandRows = 4;
constexpr uint32_t kSeedStep = 1640531527u;

inline uint32_t Ch(CPixel p, int shift) { return (p >> shift) & 0xFFu; }

// The default function of the renderer's blend variant (straight-alpha
// source-over in linear light), inlined for the rows of normal layers, which
// are most rows. It must stay equal to GetDefaultBlendFunction(2).
inline CPixel OverLinearInline(CPixel dest, CPixel src) {
  const uint32_t srcA = (src >> 24) * 257u;
  const uint32_t destA = (dest >> 24) * 257u;
  if (srcA == 0u) return dest;
  if (srcA == 0xFFFFu || destA == 0u) return src;
  const uint16_t* toLinear = Gamma8To12;
  const uint8_t* fromLinear = Gamma12To8;
  CPixel out;
  if (destA == 0xFFFFu) {
    out = 0xFF000000u;
    // Branch-free: random colours would mispredict a branch on the sign.
    for (int shift = 0; shift <= 16; shift += 8) {
      const int32_t ls = toLinear[(src >> shift) & 0xFFu];
      const int32_t ld = toLinear[(dest >> shift) & 0xFFu];
      const int32_t d = ls - ld;
      const int32_t sign = d >> 31;
      const uint32_t magnitude = static_cast<uint32_t>((d ^ sign) - sign);
      const int32_t step = static_cast<int32_t>((magnitude * srcA + 0x7FFFu) >> 16);
      out |= static_cast<uint32_t>(fromLinear[ld + ((step ^ sign) - sign)]) << shift;
    }
    return out;
  }
  const uint32_t outA = 0xFFFFu - (((0xFFFFu - destA) * (0xFFFFu - srcA)) >> 16);
  const uint32_t destWeight = ((0x10000u - srcA) * destA) >> 16;
  out = (outA >> 8) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t ls = toLinear[(src >> shift) & 0xFFu];
    const uint32_t ld = toLinear[(dest >> shift) & 0xFFu];
    out |= static_cast<uint32_t>(fromLinear[(ls * srcA + ld * destWeight) / outA]) << shift;
  }
  return out;
}

// A signed move of a toward b by w on 256, rounded.
inline int32_t MoveToward(int32_t a, int32_t b, uint32_t w) {
  if (a > b) return a - static_cast<int32_t>((static_cast<int64_t>(a - b) * w + 127) >> 8);
  return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * w + 127) >> 8);
}

inline uint32_t AlphaWeight(uint32_t alpha) { return (alpha * 4227199u) >> 22; }

uint32_t Round255(float value) {
  const long v = std::lround(value);
  return static_cast<uint32_t>(std::clamp<long>(v, 0, 255));
}

uint32_t OpacityLevel(float opacity, float factor) {
  const long k = std::lround(static_cast<double>(opacity) * 256.0 * static_cast<double>(factor));
  return static_cast<uint32_t>(std::clamp<long>(k, 0, 256));
}

// The transit curve's factor 0..1 for coverage f above the threshold.
float CurveFactor(const TransitCurve& curve, float f) {
  const float t = curve.threshold;
  const float e1 = t + (1.0f - t) * curve.riseFraction;
  const float e2 = e1 + (1.0f - e1) * curve.plateauFraction;
  const float e3 = e2 + (1.0f - e2) * curve.fallFraction;
  if (f < e1) return (f - t) / (e1 - t);
  if (f < e2) return 1.0f;
  if (f < e3) return 1.0f - ((f - e2) / (e3 - e2)) * (1.0f - curve.floorLevel);
  return curve.floorLevel;
}

// The cells of row y of a map from column x to the end of x's tile; null in
// a missing tile. Index with x & 127.
inline const CPaintCell* TileRowCells(CPaintCellMap* map, int32_t columns, int32_t x, int32_t y) {
  CPaintCellMap::CPaintCellTile* tile = map->GetTileLocked(TileIndexOf(x, y, columns), 1);
  if (tile == nullptr || tile->GetCells() == nullptr) return nullptr;
  return tile->GetCells() + (y & kTileMask) * kTileSize;
}

inline const uint8_t* TransitRow(CPaintCellMap* map, int32_t columns, int32_t x, int32_t y, int32_t bytes) {
  CTransitTile* tile = map->GetTransitTileLocked(TileIndexOf(x, y, columns), 1);
  if (tile == nullptr || tile->GetPixels() == nullptr) return nullptr;
  return tile->GetPixels() + static_cast<size_t>((y & kTileMask) * kTileSize) * bytes;
}

constexpr CPaintCell kEmptyCell{0, 0, 0, 0};

// The next tile's row lies far from this one (a tile apart): its cache lines
// are asked for while this tile's cells are worked, so that the walk does not
// stall at every tile edge.
inline void PrefetchNextTileRow(CPaintCellMap* map, int32_t columns, int32_t end, int32_t last, int32_t y) {
  if (end >= last) return;
  const CPaintCell* ahead = TileRowCells(map, columns, end + 1, y);
  if (ahead == nullptr) return;
  for (int32_t cell = 0; cell < kTileSize; cell += 8) __builtin_prefetch(ahead + cell);
}

// The cache lines of a tile row's cells under columns x..end, asked for at
// the given locality (3 the first-level cache, 2 the second).
template <int32_t kLocality>
inline void PrefetchCells(const CPaintCell* row, int32_t x, int32_t end) {
  const char* from = reinterpret_cast<const char*>(row + (x & kTileMask));
  const char* to = reinterpret_cast<const char*>(row + (end & kTileMask) + 1);
  for (const char* line = from; line < to; line += 64) __builtin_prefetch(line, 0, kLocality);
}

// The cells of row y + ahead under columns x..end (of one tile) are asked for
// while a slower pass works row y, so that their first reader finds them in
// the caches rather than waiting on memory.
inline void PrefetchRowAhead(CPaintCellMap* map, int32_t columns, const CPaintCell* cells, int32_t x, int32_t end,
                             int32_t y, int32_t ahead, int32_t height) {
  if (y + ahead >= height) return;
  const CPaintCell* below = (y & kTileMask) + ahead < kTileSize ? cells + ahead * kTileSize
                                                                 : TileRowCells(map, columns, x, y + ahead);
  if (below != nullptr) PrefetchCells<2>(below, x, end);
}

// A row span at least this wide is composed and lit in a row of the band's
// own (one of two, as with the relief a row is lit a row later), which stays
// in the caches, and then streamed to the display past them: the display row
// is then never read from memory before it is written.
constexpr int32_t kStreamedSpan = 256;

// StreamPixels where the processor has AVX-512: a whole cache line per store,
// whose write then never waits on the line's other parts.
TINTORA_AVX512 void StreamLines(CPixel* to, const CPixel* from, int32_t count) {
  int32_t i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 63u) != 0; ++i) to[i] = from[i];
  for (; i + 16 <= count; i += 16) _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), _mm512_loadu_si512(from + i));
  for (; i < count; ++i) to[i] = from[i];
}

// Words of one value, a whole vector per store where the processor has
// AVX-512 (the compiler's own loop for the plain target stores 16 bytes).
TINTORA_AVX512 void FillLines(uint32_t* to, int32_t count, uint32_t value) {
  const __m512i v = _mm512_set1_epi32(static_cast<int32_t>(value));
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) _mm512_storeu_si512(to + i, v);
  if (i < count) _mm512_mask_storeu_epi32(to + i, static_cast<__mmask16>((1u << (count - i)) - 1u), v);
}

// The same with AVX2's 32-byte stores.
TINTORA_AVX2 void FillLinesAvx2(uint32_t* to, int32_t count, uint32_t value) {
  const __m256i v = _mm256_set1_epi32(static_cast<int32_t>(value));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), v);
  for (; i < count; ++i) to[i] = value;
}

inline void FillWords(uint32_t* to, int32_t count, uint32_t value) {
  const RowTarget target = CurrentRowTarget();
  if (target == kRowAvx512) {
    FillLines(to, count, value);
    return;
  }
  if (target == kRowAvx2) {
    FillLinesAvx2(to, count, value);
    return;
  }
  std::fill(to, to + count, value);
}

// StreamPixels where the processor has AVX2: 32 bytes per store.
TINTORA_AVX2 void StreamLinesAvx2(CPixel* to, const CPixel* from, int32_t count) {
  int32_t i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 31u) != 0; ++i) to[i] = from[i];
  for (; i + 8 <= count; i += 8) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
  }
  for (; i < count; ++i) to[i] = from[i];
}

// The pixels copied to the display with stores that bypass the caches, but
// for the ends that do not fill an aligned 16 bytes (32 or 64 with wider rows).
void StreamPixels(CPixel* to, const CPixel* from, int32_t count) {
  const RowTarget target = CurrentRowTarget();
  if (target == kRowAvx512) {
    StreamLines(to, from, count);
    return;
  }
  if (target == kRowAvx2) {
    StreamLinesAvx2(to, from, count);
    return;
  }
  int32_t i = 0;
  for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 15u) != 0; ++i) to[i] = from[i];
  for (; i + 4 <= count; i += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  }
  for (; i < count; ++i) to[i] = from[i];
}

// What every row of a band shares.
struct BandSetup {
  CCanvas* canvas = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t whole = 0;
  int32_t relief = 0;
  LayerSelection selection = 0;
  int32_t solo = -1;
  int32_t firstLayer = 0;
  int32_t lastLayer = -1;
  int32_t opaque = 0;
  int32_t drawBackground = 0;
  int32_t drawPaperRelief = 0;
  uint32_t au = 0;
  CPixel paperColour = 0;
  ShineWord paperShine = 0;
  // Surface image.
  CImage* surface = nullptr;
  int32_t surfaceTiled = 0;
  int32_t surfaceStep = 65536;
  int32_t surfaceOx = 0;
  int32_t surfaceOy = 0;
  uint32_t surfaceLevel = 0;
  // Paper grain.
  CImage8* grain = nullptr;
  int32_t grainStep = 65536;
  int32_t grainOx = 0;
  int32_t grainOy = 0;
  int32_t depth = 0;
  // Curvature of the relief normal.
  double kx = 0.0;
  double ky = 0.0;
  // Height columns.
  int32_t hc0 = 0;
  int32_t hc1 = -1;
  // The selection's soft edge on the current layer shows the composite cache.
  const CImNav16* selectionMask = nullptr;
  CPaintCellMap* cache = nullptr;
  int32_t currentIndex = -1;
  // The clone brush's source, previewed under its pending stroke.
  int32_t clone = 0;
  CImage* cloneImage = nullptr;
  CPaintCellMap* cloneCells = nullptr;
  CCanvas* cloneComposite = nullptr;
  int32_t cloneLeaveOut = -1;
  Point cloneOffset;
  int32_t cloneWidth = 0;
  int32_t cloneHeight = 0;
  // Clone-source cells of the row whose colours and heights are laid, by
  // target column.
  const CPaintCell* cloneRow = nullptr;
  // Shine words are kept only for the lighting and the sample.
  int32_t keepShine = 1;
  // The rows of region_rows.h rather than the pixel-by-pixel forms.
  int32_t rows = 0;
  // The first row the band's loop lays: the rows from it up to the distance
  // of the row-ahead requests (PrefetchRowAhead) were asked for by no earlier
  // row.
  int32_t firstLaid = 0;
  // Transit preview paint.
  CPixel currentColour = 0xFF000000u;
  uint32_t transitGloss = 150;
  uint32_t transitMetal = 0;
};

// The selection weight of a cell: 0 selected, 255 not; the two bytes of the
// mask value combined.
inline uint32_t SelectionWeight(const CImNav16& mask, int32_t x, int32_t y) {
  const uint32_t value = mask.GetRow(y)[x];
  const uint32_t hi = value >> 8;
  const uint32_t lo = value & 0xFFu;
  return 255 - ((255 - hi) * (255 - lo)) / 255;
}

// The cache's cell at (x, y); empty in a missing tile.
inline CPaintCell CacheCell(CPaintCellMap* cache, int32_t x, int32_t y) {
  const CPaintCell* row = TileRowCells(cache, cache->GetTileColumns(), x, y);
  return row != nullptr ? row[x & kTileMask] : kEmptyCell;
}

inline bool MixesWithCache(const BandSetup& s, int32_t index) {
  return index == s.currentIndex && s.selectionMask != nullptr && s.cache != nullptr;
}

// Per row: the paint layer's height for row yy over columns first..last of
// the height columns.
void HeightPass(const BandSetup& s, CLayer* layer, int32_t index, uint32_t level, int32_t yy, int32_t* heights,
                int32_t first, int32_t last) {
  CPaintCellMap* map = &layer->cells;
  const int32_t columns = map->GetTileColumns();
  const bool cacheMix = MixesWithCache(s, index);
  const int32_t bump = layer->bumpBlendMode;
  const bool pending = map->IsTransitPresent() != 0 && map->GetTransitStrength() > 0.0f;
  // Mode 1 raises the coverage under the stroke; with the clone preview the
  // other modes take the source's relief instead.
  const bool cloneMix = bump != 1 && pending && s.clone != 0 && s.cloneRow != nullptr;
  const bool transit = (bump == 1 && pending) || cloneMix;
  const int32_t transitBytes = map->GetTransitFormat() != 0 ? 4 : 2;
  const float strength = map->GetTransitStrength();
  for (int32_t x = first; x <= last;) {
    const int32_t end = std::min(last, x | kTileMask);
    const CPaintCell* cells = TileRowCells(map, columns, x, yy);
    const uint8_t* transitCells = transit ? TransitRow(map, columns, x, yy, transitBytes) : nullptr;
    if (cells == nullptr && transitCells == nullptr && !cacheMix) {
      x = end + 1;
      continue;
    }
    // The row passes ask for these cells rows ahead from the colour pass.
    if (s.rows == 0 || (s.solo >= 0 && index != s.solo)) PrefetchNextTileRow(map, columns, end, last, yy);
    if (s.rows != 0 && cells != nullptr && transitCells == nullptr && !cacheMix) {
      region_rows::HeightCellsRow(cells + (x & kTileMask), heights + x, end - x + 1, level, bump);
      x = end + 1;
      continue;
    }
    for (; x <= end; ++x) {
      const CPaintCell& stored = cells != nullptr ? cells[x & kTileMask] : kEmptyCell;
      uint32_t alpha = stored.colour >> 24;
      int32_t t = stored.height;
      if (cacheMix) {
        const uint32_t v = SelectionWeight(*s.selectionMask, x, yy);
        if (v > 0 && v < 255) {
          const CPaintCell other = CacheCell(s.cache, x, yy);
          const uint32_t w = (v * 257) >> 8;
          alpha = CellStep(alpha, other.colour >> 24, w);
          t = MoveToward(t, other.height, w);
        }
      }
      if (cloneMix && transitCells != nullptr) {
        const CPaintCell& source = s.cloneRow[x];
        const double value = transitBytes == 4
                                 ? static_cast<double>(reinterpret_cast<const uint32_t*>(transitCells)[x & kTileMask] >> 24) / 254.0039
                                 : static_cast<double>(reinterpret_cast<const uint16_t*>(transitCells)[x & kTileMask]) / 65535.9;
        const long fl = std::lround(value * strength * static_cast<double>(source.colour >> 24));
        if (fl > 0) {
          const uint32_t w = static_cast<uint32_t>(std::min<long>(fl, 256));
          alpha = CellStep(alpha, source.colour >> 24, w);
          t = MoveToward(t, source.height, w);
        }
      }
      uint32_t cov = (level * alpha) >> 8;
      if (transitCells != nullptr && !cloneMix) {
        uint32_t f;
        if (transitBytes == 4) {
          f = (reinterpret_cast<const uint32_t*>(transitCells)[x & kTileMask] >> 24) * 257u;
        } else {
          f = reinterpret_cast<const uint16_t*>(transitCells)[x & kTileMask];
        }
        if (f > 0) {
          const uint32_t scaled = static_cast<uint32_t>(std::lround(static_cast<double>(f) * strength));
          cov = cov + static_cast<uint32_t>((static_cast<uint64_t>(level - cov) * scaled) >> 16);
        }
      }
      if (cov == 0 && bump != 1) continue;
      const int32_t value = static_cast<int32_t>(cov) * t;
      int32_t& h = heights[x];
      switch (bump) {
        case 1: h = BumpWeighted(h, value, cov > 255 ? 255 : cov); break;
        case 2: h = static_cast<int32_t>(static_cast<uint32_t>(h) + static_cast<uint32_t>(value)); break;
        default: h = h > value ? h : value; break;
      }
    }
  }
}

// The transit preview of one cell: the stroke's pending paint laid on as the
// commit at the stroke's end will lay it.
inline void PreviewTransit(const BandSetup& s, CPaintCell* cell, CPaintCellMap* map, const uint8_t* transitCells,
                           int32_t transitBytes, int32_t x, int32_t keep, CellColourMixer mixer,
                           const CPaintCell* cloneCell) {
  const float strength = map->GetTransitStrength();
  uint32_t k = 0;
  CPixel paint = 0;
  if (transitBytes == 4) {
    const uint32_t t = reinterpret_cast<const uint32_t*>(transitCells)[x & kTileMask];
    if ((t >> 24) == 0) return;
    const uint64_t scale = static_cast<uint64_t>(std::max(0.0f, std::nearbyint(strength * 256.0f)));
    k = static_cast<uint32_t>(std::min<uint64_t>(255, (scale * (t >> 8)) >> 24));
    paint = (t & 0x00FFFFFFu) | (k << 24);
    if (cloneCell != nullptr) {
      const uint32_t alpha = ((cloneCell->colour >> 24) * k) >> 8;
      paint = (cloneCell->colour & 0x00FFFFFFu) | (alpha << 24);
    }
  } else {
    const uint32_t value = reinterpret_cast<const uint16_t*>(transitCells)[x & kTileMask];
    if (value == 0) return;
    if (map->IsTransitCurveOn() != 0) {
      const float f = static_cast<float>(value) / 65535.0f;
      const TransitCurve& curve = map->GetTransitCurve();
      if (f <= curve.threshold) return;
      k = static_cast<uint32_t>(std::max(0.0f, std::nearbyint(CurveFactor(curve, f) * 256.0f * strength)));
    } else {
      k = static_cast<uint32_t>(std::max(0.0f, std::nearbyint(static_cast<float>(value) * strength / 255.9961f)));
    }
    if (k == 0) return;
    const CPixel colour = cloneCell != nullptr ? cloneCell->colour : s.currentColour;
    const uint32_t alpha = static_cast<uint32_t>((static_cast<uint64_t>((colour >> 8) & 0xFFFF0000u) * k) >> 24) & 0xFFu;
    paint = (colour & 0x00FFFFFFu) | (alpha << 24);
  }
  if (k == 0) return;
  if (cloneCell != nullptr) {
    // The source's paint, by its own alpha.
    const uint32_t w = std::min(256u, ((cloneCell->colour >> 24) * k) / 255);
    CPixel mixed = 0;
    mixer(&mixed, cell->colour, paint, &ProgramGammaTable);
    cell->colour = keep != 0 ? (cell->colour & 0xFF000000u) | (mixed & 0x00FFFFFFu) : mixed;
    cell->metal = static_cast<uint8_t>(CellStep(cell->metal, cloneCell->metal, w));
    cell->gloss = static_cast<uint8_t>(CellStep(cell->gloss & 0xFEu, cloneCell->gloss & 0xFEu, w) & 0xFEu);
    return;
  }
  CPixel mixed = 0;
  mixer(&mixed, cell->colour, paint, &ProgramGammaTable);
  cell->colour = keep != 0 ? (cell->colour & 0xFF000000u) | (mixed & 0x00FFFFFFu) : mixed;
  cell->metal = static_cast<uint8_t>(CellStep(cell->metal, s.transitMetal, k > 256 ? 256 : k));
  cell->gloss = static_cast<uint8_t>(CellStep(cell->gloss & 0xFEu, s.transitGloss, k > 256 ? 256 : k) & 0xFEu);
}

inline void MoveShine(ShineWord* shine, const CPaintCell& cell, uint32_t level) {
  const uint32_t alpha = cell.colour >> 24;
  if (alpha == 0) return;
  const int32_t h = static_cast<int32_t>(((alpha * 257 + alpha / 2) * level) >> 16);
  if (h == 0) return;
  const int32_t gloss = static_cast<int32_t>((*shine >> 16) & 0xFFu);
  const int32_t reflect = static_cast<int32_t>(*shine & 0xFFu);
  const int32_t g = gloss + (((static_cast<int32_t>(cell.gloss & 0xFEu) - gloss) * h) >> 8);
  const int32_t r = reflect + (((static_cast<int32_t>(cell.metal) - reflect) * h) >> 8);
  *shine = (static_cast<uint32_t>(g & 0xFF) << 16) | static_cast<uint32_t>(r & 0xFF);
}

// Per row: the paint layer's colour and shine for row y over x0..x1.
// The cell moved toward the composite cache's by the selection weight v.
void MixCacheCell(CPaintCell* cell, const CPaintCell& other, uint32_t v) {
  const uint32_t w = (v * 257) >> 8;
  const uint32_t alpha = cell->colour >> 24;
  const uint32_t otherAlpha = other.colour >> 24;
  if (otherAlpha == 0) {
    cell->colour = (cell->colour & 0x00FFFFFFu) | (((alpha * (256 - w)) >> 8) << 24);
  } else if (alpha == 0) {
    cell->colour = (other.colour & 0x00FFFFFFu) | (((otherAlpha * w) >> 8) << 24);
  } else {
    CPixel c = 0;
    for (int shift = 0; shift < 32; shift += 8) c |= CellStep(Ch(cell->colour, shift), Ch(other.colour, shift), w) << shift;
    cell->colour = c;
  }
  cell->gloss = static_cast<uint8_t>((CellStep(cell->gloss & 0xFEu, other.gloss & 0xFEu, v + 1) & 0xFEu) |
                                     (cell->gloss & 1u));
  cell->metal = static_cast<uint8_t>(CellStep(cell->metal, other.metal, v + 1));
}

// A row of one colour and shine word the band's first layer lies over, in
// place of the background's fill of each of its rows.
struct RowUnder {
  const CPixel* pixels = nullptr;
  const ShineWord* shine = nullptr;
  CPixel colour = 0;
  ShineWord word = 0;
};

// Per row: the paint layer's colours over columns x0..x1. Where heights is
// not null (the row's heights, which the relief takes) and the layer's row
// is the common row of plain cells, its heights over x0..x1 are merged there
// too as its cells are read, and the answer is true; HeightPass then merges
// only the other height columns.
// under, when not null, is what lies beneath the layer's row: out and shine,
// and heights over x0..x1, hold nothing yet, and the pass writes every
// column of x0..x1.
bool ColourPass(const BandSetup& s, CLayer* layer, int32_t index, uint32_t level, int32_t y, int32_t x0, int32_t x1,
                CPixel* out, ShineWord* shine, int32_t* heights, const RowUnder* under = nullptr) {
  CPaintCellMap* map = &layer->cells;
  const int32_t columns = map->GetTileColumns();
  const bool cacheMix = MixesWithCache(s, index);
  const bool transit = map->IsTransitPresent() != 0 && map->GetTransitStrength() > 0.0f;
  const int32_t transitBytes = map->GetTransitFormat() != 0 ? 4 : 2;
  const CellColourMixer mixer = map->GetColourMixer() != nullptr ? map->GetColourMixer() : &GammaMixPixel;
  const LayerBlendModeId mode = layer->blendMode;
  const bool copy = index == s.solo && s.opaque == 0;
  const LayerBlendFunction function = GetBlendFunction(mode, 2);
  const bool inlineOver = !copy && function == GetDefaultBlendFunction(2);
  const bool dissolve = mode == kLayerBlendDissolve;
  const uint32_t seedBase = static_cast<uint32_t>(layer->GetWidth()) * static_cast<uint32_t>(y) -
                            static_cast<uint32_t>(index) * kSeedStep;

  LayerEffectCompositor compositor;
  compositor.Begin(&layer->effects, Rect{x0, y, x1 + 1, y + 1}, 0, 0, mode, 2);
  const bool effects = compositor.anyEffect != 0;
  // Every tile with cells then takes the common row, and those without are
  // passed over here as by HeightPass.
  int32_t* const laidHeights = heights != nullptr && s.rows != 0 && !transit && !effects && inlineOver && !cacheMix &&
                                       x0 >= s.hc0 && x1 <= s.hc1
                                   ? heights
                                   : nullptr;
  const int32_t bump = layer->bumpBlendMode;
  // The height passes merge onto the row's heights, which are then 0.
  if (under != nullptr && heights != nullptr && laidHeights == nullptr) std::fill(heights + x0, heights + x1 + 1, 0);

  for (int32_t x = x0; x <= x1;) {
    const int32_t end = std::min(x1, x | kTileMask);
    const CPaintCell* cells = TileRowCells(map, columns, x, y);
    const uint8_t* transitCells = transit ? TransitRow(map, columns, x, y, transitBytes) : nullptr;
    const bool common = cells != nullptr && transitCells == nullptr && !effects && inlineOver && !cacheMix;
    if (under != nullptr && !(common && s.rows != 0)) {
      // Only the common row reads the row beneath from under.
      FillWords(out + x, end - x + 1, under->colour);
      if (s.keepShine != 0) FillWords(shine + x, end - x + 1, under->word);
      if (laidHeights != nullptr) std::fill(laidHeights + x, laidHeights + end + 1, 0);
    }
    if (cells == nullptr && transitCells == nullptr && !effects && !cacheMix) {
      x = end + 1;
      continue;
    }
    // The row's first reader next (this pass, or with the relief the one of
    // a row that is lit a row later) finds its cells asked for here. With the
    // relief a row's cells asked for only a row or two ahead were still on
    // their way when the row's heights were first read (that read stalled on
    // them for about a sixth of a relief pass over noise); three rows ahead
    // they are in. A row that no earlier row of the band asked for (the
    // band's first rows) asks for its own cells into the first-level cache
    // at once, before the rows read them: from pen to pixels a dab took 3 to
    // 5% longer without it. The band's other rows leave theirs, which wait in
    // the second-level cache, to the processor's own prefetch: asked for
    // again, they held up the requests for the rows ahead, and a whole
    // painting rendered 3 to 5% slower with relief and 15 to 20% without it
    // (over noise about level).
    if (cells != nullptr && s.rows != 0) {
      const int32_t ahead = s.relief != 0 ? 3 : 1;
      if (y - s.firstLaid < ahead) PrefetchCells<3>(cells, x, end);
      PrefetchRowAhead(map, columns, cells, x, end, y, ahead, s.height);
    }
    if (common) {
      // The common row: plain cells of a normal layer.
      if (s.rows != 0) {
        const int32_t n = end - x + 1;
        ShineWord* const shineRow = s.keepShine != 0 ? shine + x : nullptr;
        int32_t* const heightsRow = laidHeights != nullptr ? laidHeights + x : nullptr;
        if (under != nullptr) {
          region_rows::OverCellsRow(cells + (x & kTileMask), under->pixels + x,
                                    under->shine != nullptr ? under->shine + x : nullptr, out + x, shineRow,
                                    heightsRow, n, level, bump);
        } else {
          region_rows::OverCellsRow(cells + (x & kTileMask), out + x, shineRow, heightsRow, n, level, bump);
        }
        x = end + 1;
        continue;
      }
      PrefetchNextTileRow(map, columns, end, x1, y);
      for (; x <= end; ++x) {
        const CPaintCell& cell = cells[x & kTileMask];
        const uint32_t alpha = (((cell.colour >> 8) * level) >> 24) & 0xFFu;
        if (alpha == 0) continue;
        if (s.keepShine != 0) MoveShine(&shine[x], cell, level);
        out[x] = OverLinearInline(out[x], (cell.colour & 0x00FFFFFFu) | (alpha << 24));
      }
      continue;
    }
    if (s.rows == 0) PrefetchNextTileRow(map, columns, end, x1, y);
    for (; x <= end; ++x) {
      CPaintCell cell = cells != nullptr ? cells[x & kTileMask] : kEmptyCell;
      if (transitCells != nullptr) {
        PreviewTransit(s, &cell, map, transitCells, transitBytes, x, layer->preserveTransparency, mixer,
                       s.clone != 0 && s.cloneRow != nullptr ? &s.cloneRow[x] : nullptr);
      }
      if (cacheMix) {
        const uint32_t v = SelectionWeight(*s.selectionMask, x, y);
        if (v > 0 && v < 255) MixCacheCell(&cell, CacheCell(s.cache, x, y), v);
      }
      if (s.keepShine != 0) MoveShine(&shine[x], cell, level);
      const uint32_t seed = seedBase + static_cast<uint32_t>(x);
      if (effects) {
        compositor.CompositeCell(&out[x], cell.colour, level, seed, 0, 1);
        continue;
      }
      const CPixel scaled = ScaleAlphaByLevel(cell.colour, level);
      if ((scaled >> 24) == 0) continue;
      if (copy) {
        out[x] = scaled;
      } else if (inlineOver) {
        out[x] = OverLinearInline(out[x], scaled);
      } else {
        if (dissolve) MixSeed = seed;
        out[x] = function(out[x], scaled, &ProgramGammaTable);
      }
    }
  }
  compositor.End();
  return laidHeights != nullptr;
}

// The grain under one row of the paper's heights: its two rows and the blend
// between them, and the column walked a step per pixel with wrap from hc0.
// It holds the grain's pixels for as long as it lives.
class GrainWalk {
 public:
  GrainWalk(const BandSetup& s, int32_t yy) : grain_(s.grain) {
    if (grain_.IsValid() == 0 || grain_.GetWidth() <= 0 || grain_.GetHeight() <= 0) return;
    width_ = grain_.GetWidth();
    const int64_t gh = grain_.GetHeight();
    int64_t ty = (static_cast<int64_t>(s.grainOy + yy) * s.grainStep) % (gh * 65536);
    if (ty < 0) ty += gh * 65536;
    const int32_t r0 = static_cast<int32_t>(ty >> 16);
    const int32_t r1 = r0 + 1 < gh ? r0 + 1 : 0;
    fy_ = static_cast<uint32_t>(ty >> 8) & 255u;
    row0_ = grain_.GetRow(r0);
    row1_ = grain_.GetRow(r1);
    wrap_ = width_ * 65536;
    tx_ = (static_cast<int64_t>(s.grainOx + s.hc0) * s.grainStep) % wrap_;
    if (tx_ < 0) tx_ += wrap_;
    step_ = s.grainStep;
  }
  // 0 for a grain without texels.
  int64_t Width() const { return width_; }
  const uint8_t* FirstRow() const { return row0_; }
  int32_t Column() const { return static_cast<int32_t>(tx_ >> 16); }
  // The blended texel under the current column; the walk moves on a column.
  uint32_t Next() {
    const int32_t c0 = static_cast<int32_t>(tx_ >> 16);
    const int32_t c1 = c0 + 1 < width_ ? c0 + 1 : 0;
    const uint32_t fx = static_cast<uint32_t>(tx_ >> 8) & 255u;
    const uint32_t top = CellStep(row0_[c0], row0_[c1], fx);
    const uint32_t bottom = CellStep(row1_[c0], row1_[c1], fx);
    tx_ += step_;
    if (tx_ >= wrap_) tx_ -= wrap_;
    return CellStep(top, bottom, fy_);
  }

 private:
  CImNav8 grain_;
  int64_t width_ = 0;
  int64_t wrap_ = 0;
  int64_t tx_ = 0;
  int64_t step_ = 0;
  uint32_t fy_ = 0;
  const uint8_t* row0_ = nullptr;
  const uint8_t* row1_ = nullptr;
};

void PaperReliefRow(const BandSetup& s, int32_t yy, int32_t* heights) {
  GrainWalk walk(s, yy);
  if (walk.Width() == 0) return;
  const uint32_t w = AlphaWeight(s.au);
  for (int32_t x = s.hc0; x <= s.hc1; ++x) {
    int32_t texel = static_cast<int32_t>(walk.Next());
    if (s.depth < 0) texel -= 255;
    heights[x] = MoveToward(heights[x], s.depth * texel, w);
  }
}

// The paper's height of each grain texel value, as the pixel form moves a
// cleared height toward it (the texel less 255 for a paper of negative depth).
struct PaperTexelHeights {
  int32_t of[256];
};

void MakePaperTexelHeights(const BandSetup& s, PaperTexelHeights* table) {
  const uint32_t w = AlphaWeight(s.au);
  for (int32_t t = 0; t < 256; ++t) table->of[t] = MoveToward(0, s.depth * (s.depth < 0 ? t - 255 : t), w);
}

// PaperReliefRow's heights for a row cleared beforehand, written rather than
// moved toward: each pixel's from the table of its texel. A grain of whole
// texels per pixel (the paper's own scale) repeats one row of the table's
// heights across the row, made once and copied; other scales blend the four
// texels per pixel. texelRow holds the grain's width.
void PaperReliefRowByTable(const BandSetup& s, const PaperTexelHeights& table, int32_t yy, int32_t* heights,
                           int32_t* texelRow) {
  GrainWalk walk(s, yy);
  if (walk.Width() == 0) {
    std::fill(heights + s.hc0, heights + s.hc1 + 1, 0);
    return;
  }
  if (s.grainStep == 65536) {
    // Every column and row falls on a texel: no blend, texel (c, r0) itself.
    const int32_t gw = static_cast<int32_t>(walk.Width());
    const uint8_t* row0 = walk.FirstRow();
    for (int32_t c = 0; c < gw; ++c) texelRow[c] = table.of[row0[c]];
    int32_t c = walk.Column();
    for (int32_t x = s.hc0; x <= s.hc1;) {
      const int32_t run = std::min<int32_t>(gw - c, s.hc1 - x + 1);
      std::memcpy(heights + x, texelRow + c, static_cast<size_t>(run) * sizeof(int32_t));
      x += run;
      c = 0;
    }
    return;
  }
  for (int32_t x = s.hc0; x <= s.hc1; ++x) heights[x] = table.of[walk.Next()];
}

// The surface image's pixel p laid on the paper, as BackgroundRow lays it.
inline CPixel OnPaper(const BandSetup& s, CPixel p) {
  const CPixel c = OverPlain(ScaleAlphaByLevel(p, s.surfaceLevel), s.paperColour | 0xFF000000u);
  return s.opaque == 0 ? ScaleAlphaByLevel(c, s.au + 1) : c;
}

// BackgroundRow's surface image over x0..x1 worked out a row at a time: the
// image's row and its wrap once a row, the column by a step with wrap rather
// than a division per pixel. A tiled image's row wider than the image lays
// each image pixel once into laid (the image's width) and copies its runs.
void SurfaceRow(const BandSetup& s, const CImNav& nav, int32_t y, int32_t x0, int32_t x1, CPixel* out, CPixel* laid) {
  const int32_t iw = nav.GetWidth();
  const int32_t ih = nav.GetHeight();
  if (s.surfaceTiled != 0) {
    int32_t sy = (y + s.surfaceOy) % ih;
    if (sy < 0) sy += ih;
    int32_t sx = (x0 + s.surfaceOx) % iw;
    if (sx < 0) sx += iw;
    const CPixel* row = nav.GetRow(sy);
    if (laid != nullptr && x1 - x0 + 1 > iw) {
      for (int32_t c = 0; c < iw; ++c) laid[c] = OnPaper(s, row[c]);
      for (int32_t x = x0; x <= x1;) {
        const int32_t run = std::min(iw - sx, x1 - x + 1);
        std::memcpy(out + x, laid + sx, static_cast<size_t>(run) * sizeof(CPixel));
        x += run;
        sx = 0;
      }
      return;
    }
    for (int32_t x = x0; x <= x1; ++x) {
      out[x] = OnPaper(s, row[sx]);
      if (++sx == iw) sx = 0;
    }
    return;
  }
  // The image's fixed-point coordinates as SampleWrapped takes them: the
  // 64-bit products cut to 32 bits, so a column's is the last one's plus the
  // step in 32-bit arithmetic.
  const auto fixedY = static_cast<int32_t>(static_cast<int64_t>(y + s.surfaceOy) * s.surfaceStep);
  int32_t yi = (fixedY >> 16) % ih;
  if (yi < 0) yi += ih;
  const int32_t yn = yi + 1 == ih ? 0 : yi + 1;
  const auto fy = static_cast<uint32_t>((fixedY >> 8) & 255);
  const CPixel* top = nav.GetRow(yi);
  const CPixel* bottom = nav.GetRow(yn);
  auto fixed = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int64_t>(x0 + s.surfaceOx) * s.surfaceStep));
  int32_t cell = static_cast<int32_t>(fixed) >> 16;
  int32_t xi = cell % iw;
  if (xi < 0) xi += iw;
  for (int32_t x = x0; x <= x1; ++x) {
    const int32_t now = static_cast<int32_t>(fixed) >> 16;
    const int32_t moved = now - cell;
    cell = now;
    if (moved >= 0 && moved < iw) {
      xi += moved;
      if (xi >= iw) xi -= iw;
    } else {
      xi = now % iw;
      if (xi < 0) xi += iw;
    }
    const int32_t xn = xi + 1 == iw ? 0 : xi + 1;
    const CPixel p = BilinearARGB(top[xi], top[xn], bottom[xi], bottom[xn], (fixed >> 8) & 255u, fy);
    out[x] = OnPaper(s, p);
    fixed += static_cast<uint32_t>(s.surfaceStep);
  }
}

// The paper and its surface image over x0..x1, and the paper's shine words
// unless shine is null (a pass that keeps none).
// With laid (the row passes) the surface image is laid by SurfaceRow.
void BackgroundRow(const BandSetup& s, int32_t y, int32_t x0, int32_t x1, CPixel* out, ShineWord* shine,
                   CPixel* laid = nullptr) {
  if (s.surface == nullptr) {
    FillWords(out + x0, x1 - x0 + 1, s.paperColour);
  } else {
    CImNav nav(s.surface);
    if (nav.IsValid() == 0 || nav.GetWidth() <= 0 || nav.GetHeight() <= 0) {
      std::fill(out + x0, out + x1 + 1, s.paperColour);
    } else if (laid != nullptr) {
      SurfaceRow(s, nav, y, x0, x1, out, laid);
    } else {
      const int32_t iw = nav.GetWidth();
      const int32_t ih = nav.GetHeight();
      for (int32_t x = x0; x <= x1; ++x) {
        CPixel p;
        if (s.surfaceTiled != 0) {
          int32_t sx = (x + s.surfaceOx) % iw;
          int32_t sy = (y + s.surfaceOy) % ih;
          if (sx < 0) sx += iw;
          if (sy < 0) sy += ih;
          p = nav.GetRow(sy)[sx];
        } else {
          const int64_t sx = static_cast<int64_t>(x + s.surfaceOx) * s.surfaceStep;
          const int64_t sy = static_cast<int64_t>(y + s.surfaceOy) * s.surfaceStep;
          nav.SampleWrapped(&p, static_cast<int32_t>(sx), static_cast<int32_t>(sy));
        }
        p = ScaleAlphaByLevel(p, s.surfaceLevel);
        CPixel c = OverPlain(p, s.paperColour | 0xFF000000u);
        if (s.opaque == 0) c = ScaleAlphaByLevel(c, s.au + 1);
        out[x] = c;
      }
    }
  }
  if (shine != nullptr) FillWords(shine + x0, x1 - x0 + 1, s.paperShine);
}

// The first layer the band's rows lay on the paper when the row passes lay
// each of its fully covering cells whatever lies beneath (a normal layer at
// full opacity, without effects, pending paint or the selection's mix): under
// those cells the paper and its surface image cannot show, and nothing reads
// them before the layer replaces them, its shine words included. Null when
// another kind of layer or a group comes first.
CLayer* LayerHidingThePaper(const BandSetup& s, const vCArray<CLayerBase*>& layers) {
  if (s.rows == 0) return nullptr;
  for (int32_t i = s.firstLayer; i <= s.lastLayer; ++i) {
    CLayerBase* layer = layers.data[i];
    if (layer == nullptr) continue;
    if (!((layer->effectiveVisible != 0 && layer->effectiveOpacity != 0.0f) || i == s.solo)) continue;
    const LayerType type = layer->layerType;
    if (type == kLayerTypeGroupEnd || IsGroupOpening(type)) return nullptr;
    if (!IsPaintBearing(type)) continue;
    CLayer* paint = static_cast<CLayer*>(layer);
    CPaintCellMap* map = &paint->cells;
    const Rect bounds = map->GetBounds();
    if (bounds.right < s.width || bounds.bottom < s.height) continue;
    const bool colours = s.solo < 0 || i == s.solo;
    const bool copy = i == s.solo && s.opaque == 0;
    const bool over = GetBlendFunction(layer->blendMode, 2) == GetDefaultBlendFunction(2);
    const bool pending = map->IsTransitPresent() != 0 && map->GetTransitStrength() > 0.0f;
    const bool plain = paint->effects.HasActiveEffects() == 0 && !pending && !MixesWithCache(s, i);
    return colours && !copy && over && plain && OpacityLevel(layer->opacity, 1.0f) == 256 ? paint : nullptr;
  }
  return nullptr;
}

// BackgroundRow over the runs of x0..x1 where the hiding layer's cells do not
// cover fully.
void BackgroundUnder(const BandSetup& s, CLayer* hiding, int32_t y, int32_t x0, int32_t x1, CPixel* out,
                     ShineWord* shine, CPixel* laid) {
  CPaintCellMap* map = &hiding->cells;
  const int32_t columns = map->GetTileColumns();
  for (int32_t x = x0; x <= x1;) {
    const int32_t end = std::min(x1, x | kTileMask);
    const CPaintCell* cells = TileRowCells(map, columns, x, y);
    if (cells == nullptr) {
      BackgroundRow(s, y, x, end, out, shine, laid);
      x = end + 1;
      continue;
    }
    int32_t run = -1;
    for (; x <= end; ++x) {
      // Eight covering cells at a time while no run is open.
      while (run < 0 && x + 8 <= end + 1) {
        uint32_t every = 0xFFFFFFFFu;
        for (int32_t k = 0; k < 8; ++k) every &= cells[(x + k) & kTileMask].colour;
        if ((every >> 24) != 255u) break;
        x += 8;
      }
      if (x > end) break;
      const bool covered = (cells[x & kTileMask].colour >> 24) == 255u;
      if (!covered && run < 0) run = x;
      if (covered && run >= 0) {
        BackgroundRow(s, y, run, x - 1, out, shine, laid);
        run = -1;
      }
    }
    if (run >= 0) BackgroundRow(s, y, run, end, out, shine, laid);
  }
}

void CheckerRow(const BandSetup& s, int32_t y, int32_t x0, int32_t x1, CPixel* out) {
  const int32_t yy = y + s.height / 2;
  for (int32_t x = x0; x <= x1; ++x) {
    const CPixel p = out[x];
    const uint32_t alpha = p >> 24;
    if (alpha == 255) continue;
    const CPixel square = (((x + s.width / 2) ^ yy) & 8) != 0 ? 0xFFF0F0F0u : 0xFFE0E0E0u;
    if (alpha == 0) {
      out[x] = square;
      continue;
    }
    const uint32_t w = AlphaWeight(alpha);
    CPixel c = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) c |= CellStep(Ch(square, shift), Ch(p, shift), w) << shift;
    out[x] = c;
  }
}

// The paper colour and shine words and the surface image of a pass.
void SetUpPaper(BandSetup* setup, CLayerManager& manager) {
  BandSetup& s = *setup;
  s.au = s.opaque != 0 ? 255u : Round255(manager.paperOpacity * 255.0f);
  s.paperColour = ScaleAlphaByLevel(manager.paperColour, s.au + 1);
  s.paperShine = (Round255(manager.paperShine * static_cast<float>(s.au)) << 16) |
                 Round255(static_cast<float>(s.au) * manager.paperReflect);

  // Surface image.
  const SurfaceSettings& surface = manager.GetSurfaceSettings();
  if (surface.image != nullptr && surface.opacity > 0.0f && s.au > 0) {
    float scale = QuadraticScaleCurve(surface.scale);
    CImage* image = surface.image;
    if (scale == 1.0f || (scale <= 0.5f && manager.GetReducedSurfaceImage() != nullptr)) {
      if (scale <= 0.5f) image = manager.GetReducedSurfaceImage();
      scale = 1.0f;
      s.surfaceTiled = 1;
    }
    if (scale > 0.0f && image != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0) {
      s.surface = image;
      s.surfaceStep = static_cast<int32_t>(std::lround(65536.0 / scale));
      const long offX = std::lround(surface.offsetX / scale);
      const long offY = std::lround(surface.offsetY / scale);
      s.surfaceOx = static_cast<int32_t>((image->GetWidth() - s.width) / 2 - offX);
      s.surfaceOy = static_cast<int32_t>((image->GetHeight() - s.height) / 2 - offY);
      s.surfaceLevel = static_cast<uint32_t>(std::clamp<long>(std::lround(surface.opacity * 256.0f), 0, 256));
    }
  }

}

// The clone source's cells for target row yy over the height columns.
ResultCode CloneSourceRow(CTN3Renderer* renderer, const BandSetup& s, BandScratch* scratch, int32_t yy,
                          CPaintCell* row) {
  std::fill(row + s.hc0, row + s.hc1 + 1, kEmptyCell);
  const int32_t sy = yy - s.cloneOffset.y;
  if (sy < 0 || sy >= s.cloneHeight) return kResultSuccess;
  const int32_t x0 = std::max(s.hc0, s.cloneOffset.x);
  const int32_t x1 = std::min(s.hc1, s.cloneWidth - 1 + s.cloneOffset.x);
  if (x0 > x1) return kResultSuccess;
  if (s.cloneImage != nullptr) {
    CImNav nav(s.cloneImage);
    if (nav.IsValid() == 0) return kResultSuccess;
    const CPixel* pixels = nav.GetRow(sy);
    for (int32_t x = x0; x <= x1; ++x) row[x] = CPaintCell{pixels[x - s.cloneOffset.x], 0, 0, 0};
  } else if (s.cloneCells != nullptr) {
    const int32_t columns = s.cloneCells->GetTileColumns();
    for (int32_t x = x0; x <= x1; ++x) {
      const CPaintCell* cells = TileRowCells(s.cloneCells, columns, x - s.cloneOffset.x, sy);
      if (cells != nullptr) row[x] = cells[(x - s.cloneOffset.x) & kTileMask];
    }
  } else {
    const int32_t sw = std::max(s.cloneWidth, 1);
    uint32_t* work = scratch->compositeRows.data;
    const ResultCode composed = renderer->CompositeCellRowInBand(
        sy, s.cloneComposite, scratch->cloneSource.data, x0 - s.cloneOffset.x, x1 - s.cloneOffset.x, 0,
        s.cloneLeaveOut, work, reinterpret_cast<int32_t*>(work + sw), work + 2 * sw, scratch->bandIndex);
    if (composed != kResultSuccess) return composed;
    for (int32_t x = x0; x <= x1; ++x) row[x] = scratch->cloneSource.data[x - s.cloneOffset.x];
  }
  return kResultSuccess;
}

// Glow rows first..last.
struct GlowRows {
  int32_t first = 0;
  int32_t last = -1;
};

// The glow rows the glow's two blurs spread a sparkle up and down, and the
// rows blurred beyond the first and last rows of sparkles: past the spread
// the rows the blurs take as their edges' neighbours are black, as the rows
// beyond them are, and the last row a display row reads lies within.
constexpr int32_t kGlowReach = 2;
constexpr int32_t kGlowMargin = kGlowReach + 1;

// Rows first..last, which one band renders, and what they left in the glow
// image.
struct RowStretch {
  int32_t first = 0;
  int32_t last = -1;
  GlowMarks glow;
  ResultCode result = kResultSuccess;
};

// A band takes the pass's stretches of rows in turn until none is left: the
// stretches are several to a band, so that bands whose rows hold more paint,
// or whose worker the system slows, do not keep the others waiting at the end.
struct BandJob {
  CTN3Renderer* renderer = nullptr;
  BandScratch* scratch = nullptr;
  CCanvas* canvas = nullptr;
  CImNav* display = nullptr;
  int32_t whole = 0;
  const void* opaquePaper = nullptr;
  LayerSelection selection = 0;
  CPaintCell* sample = nullptr;
  const void* upTo = nullptr;
  // The glow image's area cleared for the pass.
  Rect glowRect{0, 0, 0, 0};
  RowStretch* stretches = nullptr;
  int32_t stretchCount = 0;
  std::atomic<int32_t>* nextStretch = nullptr;
};

// Row r of the glow image inside the area the pass clears, or null outside it.
inline CPixel* GlowAreaRow(const CImNav& glow, const Rect& area, int32_t r) {
  if (r < area.top || r >= area.bottom || area.right <= area.left) return nullptr;
  return glow.GetRow(r) + area.left;
}

// Whether glow pixels first..last, opaque black but for sparkles, hold one.
// The blur that spreads sparkles finds nothing to spread without one, and is
// not run then.
inline bool GlowSparkles(const CPixel* row, int32_t first, int32_t last) {
  uint32_t other = 0;
  for (int32_t x = first; x <= last; ++x) other |= row[x] ^ 0xFF000000u;
  return other != 0;
}

// Clears glow rows top..bottom - 1 of the pass's area to opaque black: the
// caller clears the area's rows beyond the bands, each band its own as its
// rows reach them, and looks at them for sparkles while they are still in the
// caches.
void ClearGlowRows(const CCanvas* canvas, const Rect& area, int32_t top, int32_t bottom) {
  const Rect rows{area.left, std::max(top, area.top), area.right, std::min(bottom, area.bottom)};
  if (canvas->glowImage == nullptr || rows.right <= rows.left || rows.bottom <= rows.top) return;
  CImNav glow(canvas->glowImage, &rows);
  if (glow.IsValid() != 0) glow.Fill(0xFF000000u);
}

// After a pass in which some band sparkled: the glow rows the band's rows
// left as they were are cleared (the blur reads the whole area), and its
// rows with sparkles join sparks.
ResultCode KeepGlowMarks(const CCanvas* canvas, const Rect& area, const GlowMarks& marks, vCArray<GlowRows>* sparks) {
  ClearGlowRows(canvas, area, marks.unwrittenTop, marks.unwrittenBottom);
  if (marks.sparkFirst > marks.sparkLast) return kResultSuccess;
  return sparks->Add(GlowRows{marks.sparkFirst, marks.sparkLast}) == kResultSuccess ? kResultSuccess
                                                                                     : kResultOutOfMemory;
}

ResultCode RenderBandJob(void* first, void*) {
  BandJob* job = static_cast<BandJob*>(first);
  for (;;) {
    const int32_t k = job->nextStretch->fetch_add(1, std::memory_order_relaxed);
    if (k >= job->stretchCount) return kResultSuccess;
    RowStretch& stretch = job->stretches[k];
    job->scratch->glowArea = job->glowRect;
    stretch.result = job->renderer->RenderRows(job->scratch, job->canvas, job->display, stretch.first, stretch.last,
                                               job->whole, job->opaquePaper, job->selection, job->sample, job->upTo);
    if (stretch.result == kResultSuccess) stretch.glow = job->scratch->glow;
  }
}

struct GlowJob {
  CCanvas* canvas = nullptr;
  CImNav* display = nullptr;
  int32_t whole = 0;
  int32_t first = 0;
  int32_t last = -1;
  ResultCode result = kResultSuccess;
};

ResultCode AddGlowJob(void* first, void*) {
  GlowJob* job = static_cast<GlowJob*>(first);
  job->result = CTN3Renderer::AddGlowRows(job->canvas, job->display, job->first, job->last, job->whole);
  return job->result;
}

// The row span to colour: the whole row, or the row's dirty span (empty when clean).
inline void RowSpan(const CCanvas* canvas, int32_t whole, int32_t y, int32_t* x0, int32_t* x1) {
  if (whole != 0) {
    *x0 = 0;
    *x1 = canvas->width - 1;
    return;
  }
  *x0 = std::max(0, canvas->spanMin.data[y]);
  *x1 = std::min(canvas->width - 1, canvas->spanMax.data[y]);
}

}  // namespace

ResultCode BandScratch::Ensure(int32_t width, int32_t layers) {
  const int32_t w = std::max(width, 1);
  const int32_t stride = w + kBandRowPad;
  if (paintHeights.size < 3 * stride && !paintHeights.SetSize(3 * stride, 1)) return kResultOutOfMemory;
  if (paperHeights.size < 3 * stride) {
    if (!paperHeights.SetSize(3 * stride, 1)) return kResultOutOfMemory;
    paperHeightsClear = 1;
  }
  if (shine.size < 2 * stride && !shine.SetSize(2 * stride, 1)) return kResultOutOfMemory;
  if (compositeRows.size < 3 * w && !compositeRows.SetSize(3 * w, 1)) return kResultOutOfMemory;
  const int32_t n = std::max(layers, 1);
  if (groupFactors.size < n && !groupFactors.SetSize(n, 1)) return kResultOutOfMemory;
  return kResultSuccess;
}

ResultCode CTN3Renderer::SetBandScratchCount(int32_t count) {
  while (scratch_.count > count && count >= 1 && scratch_.count > 1) {
    delete scratch_.data[scratch_.count - 1];
    scratch_.SetCount(scratch_.count - 1);
  }
  while (scratch_.count < count) {
    BandScratch* record = new BandScratch();
    if (record == nullptr) return kResultOutOfMemory;
    if (scratch_.Add(record) != kResultSuccess) {
      delete record;
      return kResultOutOfMemory;
    }
  }
  for (int32_t i = 0; i < scratch_.count; ++i) scratch_.data[i]->bandIndex = i;
  return kResultSuccess;
}

ResultCode CTN3Renderer::RenderRegion(CImage* display, CCanvas* canvas, int32_t whole, const void* opaquePaper,
                                      LayerSelection selection, CPaintCell* sample, const void* upTo) {
  if (suspend != 0) return kResultSuccess;
  dynamicRenderer.ReleaseDistortion();
  if (display == nullptr || canvas == nullptr) return kResultBadParameter;
  const int32_t width = canvas->width;
  const int32_t height = canvas->height;
  if (width < 1 || height < 1) return kResultSuccess;
  if (display->GetWidth() != width || display->GetHeight() != height || display->HasPixels() == 0) {
    const ResultCode resized = display->Resize(width, height);
    if (resized != kResultSuccess) return resized;
  }
  int32_t first = 0;
  int32_t last = height - 1;
  if (whole == 0) {
    if (canvas->spanMin.size < height || canvas->spanMax.size < height) return kResultSuccess;
    first = std::max(canvas->dirtyRowMin, 0);
    last = std::min(canvas->dirtyRowMax, height - 1);
  }
  if (first > last) return kResultSuccess;
  const int32_t relief = canvas->reliefSwitch != 0 ? 1 : 0;

  Rect glowRect{0, 0, 0, 0};
  if (relief != 0 && canvas->glowImage != nullptr) {
    if (whole != 0) {
      glowRect = Rect{0, 0, width / 2 + 1, height / 2 + 1};
    } else {
      glowRect = Rect{canvas->dirtyColMin == INT_MAX ? 0 : canvas->dirtyColMin / 2, first / 2,
                      (canvas->dirtyColMax < 0 ? width - 1 : canvas->dirtyColMax) / 2 + 1, last / 2 + 1};
    }
    glowRect = Rect{glowRect.left - 3, glowRect.top - 3, glowRect.right + 3, glowRect.bottom + 3};
    glowRect = ClipRectToRect(glowRect, canvas->glowImage->GetBounds());
  }

  CImNav displayNav(display);
  if (displayNav.IsValid() == 0) return kResultOutOfMemory;

  const int32_t rows = last - first + 1;
  // A band of fewer pixels costs more to hand to a worker than to render: the
  // few rows of a dab render on the calling thread.
  int32_t columns = width;
  if (whole == 0 && canvas->dirtyColMin <= canvas->dirtyColMax) {
    columns = std::min(canvas->dirtyColMax, width - 1) - std::max(canvas->dirtyColMin, 0) + 1;
  }
  const int64_t pixels = static_cast<int64_t>(rows) * std::max(columns, 1);
  const int32_t bands = static_cast<int32_t>(std::min<int64_t>(BandJobCount(), pixels / kMinBandPixels));
  ResultCode result = kResultSuccess;
  int32_t sparkled = 0;
  // The glow rows between each band's first and last sparkle, in row order.
  vCArray<GlowRows> sparks;
  // Sampling writes one record from every row: it runs as one band.
  if (BandingAvailable() && last - first >= kMinBandRows && bands > 1 && sample == nullptr) {
    ResultCode grown = SetBandScratchCount(std::max(bands, scratch_.count));
    if (grown != kResultSuccess) return grown;
    // Stretches of an even number of rows keep two bands from sharing a row
    // of the glow image.
    const int32_t wanted = std::max(1, std::min(bands * kStretchesPerBand, rows / kMinBandRows));
    int32_t perStretch = std::max(kMinBandRows, (rows + wanted - 1) / wanted);
    perStretch += perStretch & 1;
    vCArray<RowStretch> stretches;
    if (stretches.SetCount((rows + perStretch - 1) / perStretch + 1) != kResultSuccess) return kResultOutOfMemory;
    int32_t stretchCount = 0;
    for (int32_t start = first; start <= last;) {
      int32_t next = first + (stretchCount + 1) * perStretch;
      next += next & 1;
      const int32_t end = stretchCount + 1 == stretches.count ? last : std::min(next - 1, last);
      stretches.data[stretchCount] = RowStretch{start, end, GlowMarks{}, kResultSuccess};
      ++stretchCount;
      start = end + 1;
    }
    const int32_t count = std::min(bands, stretchCount);
    vCArray<BandJob> jobs;
    if (jobs.SetCount(count) != kResultSuccess) return kResultOutOfMemory;
    std::atomic<int32_t> nextStretch{0};
    for (int32_t i = 0; i < count; ++i) {
      jobs.data[i] = BandJob{this, scratch_.data[i], canvas, &displayNav, whole, opaquePaper, selection, sample,
                             upTo, glowRect, stretches.data, stretchCount, &nextStretch};
    }
    ClearGlowRows(canvas, glowRect, glowRect.top, first >> 1);
    ClearGlowRows(canvas, glowRect, (last >> 1) + 1, glowRect.bottom);
    WorkJob group(0xFFFFFFFFu);
    for (int32_t i = 0; i < count; ++i) {
      if (group.Queue(&RenderBandJob, &jobs.data[i], nullptr) != kResultSuccess) RenderBandJob(&jobs.data[i], nullptr);
    }
    group.Wait();
    group.Close();
    for (int32_t i = 0; i < stretchCount; ++i) {
      sparkled |= stretches.data[i].glow.sparkled;
      if (stretches.data[i].result != kResultSuccess) {
        result = stretches.data[i].result;
        break;
      }
    }
    for (int32_t i = 0; i < stretchCount && result == kResultSuccess && sparkled != 0; ++i) {
      const ResultCode kept = KeepGlowMarks(canvas, glowRect, stretches.data[i].glow, &sparks);
      if (kept != kResultSuccess) return kept;
    }
  } else {
    ResultCode kept = SetBandScratchCount(1);
    if (kept != kResultSuccess) return kept;
    ClearGlowRows(canvas, glowRect, glowRect.top, first >> 1);
    ClearGlowRows(canvas, glowRect, (last >> 1) + 1, glowRect.bottom);
    scratch_.data[0]->glowArea = glowRect;
    result = RenderRows(scratch_.data[0], canvas, &displayNav, first, last, whole, opaquePaper, selection, sample,
                        upTo);
    if (result == kResultSuccess) sparkled = scratch_.data[0]->glow.sparkled;
    if (result == kResultSuccess && sparkled != 0) {
      const ResultCode kept = KeepGlowMarks(canvas, glowRect, scratch_.data[0]->glow, &sparks);
      if (kept != kResultSuccess) return kept;
    }
  }
  if (result != kResultSuccess) return result;

  if (relief != 0 && sparkled != 0 && glowRect.right > glowRect.left && glowRect.bottom > glowRect.top &&
      canvas->glowBlurImage != nullptr) {
    // The glow of the display rows first..last, in bands when they are many.
    auto addGlow = [&](int32_t top, int32_t bottom) -> ResultCode {
      const int32_t lines = bottom - top + 1;
      if (BandingAvailable() && bottom - top >= bands && bands > 1) {
        const int32_t perBand = BandLines(lines, bands, kMinGlowBandRows);
        vCArray<GlowJob> jobs;
        if (jobs.SetCount(bands) != kResultSuccess) return kResultOutOfMemory;
        int32_t count = 0;
        for (int32_t start = top; start <= bottom && count < bands; start += perBand) {
          jobs.data[count] = GlowJob{canvas, &displayNav, whole, start, std::min(start + perBand - 1, bottom),
                                     kResultSuccess};
          ++count;
        }
        WorkJob group(0xFFFFFFFFu);
        for (int32_t i = 0; i < count; ++i) {
          if (group.Queue(&AddGlowJob, &jobs.data[i], nullptr) != kResultSuccess) {
            jobs.data[i].result = AddGlowJob(&jobs.data[i], nullptr);
          }
        }
        group.Wait();
        group.Close();
        for (int32_t i = 0; i < count; ++i) {
          if (jobs.data[i].result != kResultSuccess) return jobs.data[i].result;
        }
        return kResultSuccess;
      }
      return AddGlowRows(canvas, &displayNav, top, bottom, whole);
    };
    // The blurs spread a sparkle kGlowReach glow rows up and down, and an odd
    // display row takes the glow of its glow row and of the one below: away
    // from the sparkles the glow is black and adds nothing, and neither the
    // blurs nor the adding run there. Each stretch of glow rows around
    // sparkles is blurred with kGlowMargin rows on either side.
    for (int32_t i = 0; i < sparks.count;) {
      const int32_t top = sparks.data[i].first;
      int32_t bottom = sparks.data[i].last;
      int32_t j = i + 1;
      for (; j < sparks.count && sparks.data[j].first - kGlowMargin <= bottom + kGlowMargin + 1; ++j) {
        bottom = std::max(bottom, sparks.data[j].last);
      }
      i = j;
      const Rect area{glowRect.left, std::max(glowRect.top, top - kGlowMargin), glowRect.right,
                      std::min(glowRect.bottom, bottom + kGlowMargin + 1)};
      if (area.bottom <= area.top) continue;
      CImNav source(canvas->glowImage, &area);
      CImNav blurred(canvas->glowBlurImage, &area);
      if (BlurGlowImage(&blurred, &source, 1) != 1 || BlurGlowImage(&blurred, &blurred, 0) != 1) continue;
      blurred.Detach();
      source.Detach();
      const ResultCode added = addGlow(std::max(first, 2 * (top - kGlowReach - 1) + 1),
                                       std::min(last, 2 * (bottom + kGlowReach) + 1));
      if (added != kResultSuccess) return added;
    }
  }
  return kResultSuccess;
}

namespace {

// A row whose colours are laid, as it waits to be lit and shown.
struct LaidRow {
  int32_t y = 0;
  bool output = false;
  bool colour = false;
  bool streamed = false;
  int32_t x0 = 0;
  int32_t x1 = -1;
  CPixel* out = nullptr;
  CPixel* display = nullptr;
  ShineWord* shine = nullptr;
};

}  // namespace

ResultCode CTN3Renderer::RenderRows(BandScratch* scratch, CCanvas* canvas, CImNav* display, int32_t firstRow,
                                    int32_t lastRow, int32_t whole, const void* opaquePaper, LayerSelection selection,
                                    CPaintCell* sample, const void* upTo) {
  CLayerManager& manager = canvas->layerManager;
  const vCArray<CLayerBase*>& layers = manager.GetLayers();
  const int32_t count = layers.count;
  BandSetup s;
  s.canvas = canvas;
  s.width = std::min(canvas->width, display->GetWidth());
  s.height = std::min(canvas->height, display->GetHeight());
  s.whole = whole;
  s.relief = canvas->reliefSwitch != 0 ? 1 : 0;
  s.selection = selection;
  s.opaque = opaquePaper != nullptr ? 1 : 0;
  s.keepShine = s.relief != 0 || sample != nullptr ? 1 : 0;
  s.rows = CurrentRowTarget() != kRowReference ? 1 : 0;
  if (s.width < 1 || s.height < 1) return kResultSuccess;
  const ResultCode grown = scratch->Ensure(s.width, count);
  if (grown != kResultSuccess) return grown;
  const int32_t band = scratch->bandIndex;

  s.lastLayer = count - 1;
  if (selection >= 0 && selection < count) {
    s.solo = selection;
    s.firstLayer = upTo != nullptr ? 0 : selection;
    s.lastLayer = selection;
  }
  s.drawBackground = selection < 0 || s.opaque != 0 ? 1 : 0;
  s.drawPaperRelief = selection < 1 || s.solo >= 0 || s.opaque != 0 ? 1 : 0;

  // Navigators.
  CImNav glowNav(s.relief != 0 ? canvas->glowImage : nullptr);
  if (s.relief != 0 && canvas->glowImage != nullptr && glowNav.IsValid() == 0) return kResultOutOfMemory;
  const Rect glowArea = glowNav.IsValid() != 0 ? ClipRectToRect(scratch->glowArea, canvas->glowImage->GetBounds())
                                               : Rect{0, 0, 0, 0};
  scratch->glowArea = Rect{0, 0, 0, 0};
  scratch->glow = GlowMarks{0, firstRow >> 1, (lastRow >> 1) + 1, 0, -1};
  // The lighting's sparkles go into the band's glow row, which stays in the
  // caches: most row pairs have none, and their glow rows are then neither
  // cleared nor scanned in the glow image.
  CPixel* glowScratch = nullptr;
  if (glowNav.IsValid() != 0) {
    const int32_t glowWidth = glowNav.GetWidth() + kBandRowPad;
    if (scratch->glowRow.size < glowWidth && !scratch->glowRow.SetSize(glowWidth, 0)) return kResultOutOfMemory;
    glowScratch = scratch->glowRow.data;
    std::fill(glowScratch, glowScratch + glowWidth, 0xFF000000u);
  }
  CImNav8 environment(s.relief != 0 ? environment_ : nullptr);
  const CImNav8* envNav = environment.IsValid() != 0 && environment.GetWidth() >= 2 && environment.GetHeight() >= 2
                              ? &environment
                              : nullptr;

  SetUpPaper(&s, manager);

  const bool protects = canvas->hasSelection != 0 || canvas->stencilFlag != 0;
  CImNav16 selectionNav(protects ? canvas->selectionMask : nullptr);
  if (protects && canvas->selectionMask != nullptr) {
    if (selectionNav.IsValid() == 0) return kResultOutOfMemory;
    CLayer* cache = manager.GetCompositeCache();
    if (selectionNav.GetWidth() >= s.width && selectionNav.GetHeight() >= s.height && cache != nullptr &&
        cache->cells.GetBounds().right >= s.width && cache->cells.GetBounds().bottom >= s.height) {
      s.selectionMask = &selectionNav;
      s.cache = &cache->cells;
      s.currentIndex = canvas->GetCurrentLayerIndex();
    }
  }

  // Paper grain.
  if (s.relief != 0 && s.drawPaperRelief != 0 && manager.paperGrain != nullptr && s.au > 0 &&
      manager.paperGrain->GetWidth() > 0 && manager.paperGrain->GetHeight() > 0) {
    s.grain = manager.paperGrain;
    const float factor = QuadraticScaleCurve(manager.paperScale);
    s.grainStep = factor > 0.0f ? static_cast<int32_t>(std::lround(65536.0 / factor)) : 65536;
    if (s.grainStep < 1) s.grainStep = 1;
    s.grainOx = static_cast<int32_t>(
        std::lround((s.grain->GetWidth() - s.width) / 2.0 - static_cast<double>(manager.grainOffset.x)));
    s.grainOy = static_cast<int32_t>(
        std::lround((s.grain->GetHeight() - s.height) / 2.0 - static_cast<double>(manager.grainOffset.y)));
    s.depth = static_cast<int32_t>(std::lround(manager.paperDepth * 512.0f));
  }

  // Curvature, so that the reflection varies across the canvas.
  const double* columnBend = nullptr;
  if (envNav != nullptr) {
    const int32_t halfW = std::max(s.width / 2, 1);
    const int32_t halfH = std::max(s.height / 2, 1);
    s.kx = -240000.0 / halfW / 87.0;
    s.ky = -240000.0 / halfH / 87.0;
    // The bend across of every column, made once for the band's rows (in
    // the pixel form's own operations); without the memory the rows work it out.
    const int32_t bends = s.width + kBandRowPad;
    if (scratch->columnBend.size >= bends || scratch->columnBend.SetSize(bends, 1)) {
      double* bend = scratch->columnBend.data;
      for (int32_t x = 0; x < bends; ++x) bend[x] = (x - s.width / 2) * s.kx;
      columnBend = bend;
    }
  }

  // Height columns: every coloured column with its neighbours.
  if (whole != 0) {
    s.hc0 = 0;
    s.hc1 = s.width - 1;
  } else {
    int32_t lo = canvas->dirtyColMin;
    int32_t hi = canvas->dirtyColMax;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
      if (canvas->spanMin.data[y] > canvas->spanMax.data[y]) continue;
      lo = std::min(lo, canvas->spanMin.data[y]);
      hi = std::max(hi, canvas->spanMax.data[y]);
    }
    s.hc0 = std::max(lo - 1, 0);
    s.hc1 = std::min(hi + 1, s.width - 1);
  }

  // The stroke's pending paint.
  if (host_ != nullptr) {
    s.currentColour = host_->GetCurrentColour();
    const uint32_t m = static_cast<uint32_t>(std::clamp<long>(std::lround(host_->GetCurrentMetal() * 254.0f), 0, 254));
    s.transitMetal = m;
    s.transitGloss = static_cast<uint32_t>(((m * 105) >> 8) - 106) & 0xFEu;
  }

  // The clone brush's source.
  CCloneBrushSource* brush = canvas->cloneBrush;
  if (brush != nullptr && brush->GetToolId() == kToolIdCloneBrush) {
    s.cloneOffset = brush->GetCloneOffset();
    if (CImage* image = brush->GetSourceImage(); image != nullptr) {
      s.cloneImage = image;
      s.cloneWidth = image->GetWidth();
      s.cloneHeight = image->GetHeight();
    } else if (CCanvas* source = brush->GetSourceCanvas(); source != nullptr) {
      s.cloneWidth = source->width;
      s.cloneHeight = source->height;
      if (brush->SamplesCurrentLayerOnly() != 0) {
        if (CLayer* layer = AsPaintLayer(source->GetCurrentLayer()); layer != nullptr) {
          const ResultCode in = layer->PageIn();
          if (in != kResultSuccess) return in;
          s.cloneCells = &layer->cells;
        }
      } else {
        s.cloneComposite = source;
        if (source == canvas && brush->IncludesCurrentLayer() == 0) s.cloneLeaveOut = canvas->GetCurrentLayerIndex();
      }
    }
    s.clone = s.cloneImage != nullptr || s.cloneCells != nullptr || s.cloneComposite != nullptr ? 1 : 0;
    if (s.clone != 0) {
      const int32_t sourceWidth = std::max(s.cloneWidth, 1);
      if ((scratch->cloneRows.size < s.width && !scratch->cloneRows.SetSize(s.width, 1)) ||
          (scratch->cloneSource.size < sourceWidth && !scratch->cloneSource.SetSize(sourceWidth, 1)) ||
          (scratch->compositeRows.size < 3 * sourceWidth && !scratch->compositeRows.SetSize(3 * sourceWidth, 1))) {
        return kResultOutOfMemory;
      }
    }
  }

  // Layers that take part come into memory once for the band.
  for (int32_t i = s.firstLayer; i <= s.lastLayer; ++i) {
    CLayerBase* layer = layers.data[i];
    if (layer == nullptr) continue;
    if (!((layer->effectiveVisible != 0 && layer->effectiveOpacity != 0.0f) || i == s.solo)) continue;
    const ResultCode in = layer->PageIn();
    if (in != kResultSuccess) return in;
  }

  // The lighting runs a row at a time unless the reference form is asked
  // for or the lights' sums could leave the rows' 32 bits.
  region_rows::ReliefLights rowLights;
  if (s.relief != 0) rowLights = region_rows::PrepareReliefLights(lights_.data, lights_.count);
  const bool lightRows = rowLights.rowsUsable != 0 && s.rows != 0;

  const LayerBlendFunction base = GetDefaultBlendFunction(2);
  int32_t* paintRing = scratch->paintHeights.data;
  int32_t* paperRing = scratch->paperHeights.data;
  // Paper heights come only from the grain: without it the rows are cleared
  // once, not row by row.
  const bool paperHeights = s.relief != 0 && s.grain != nullptr;
  if (paperHeights) {
    scratch->paperHeightsClear = 0;
  } else if (s.relief != 0 && scratch->paperHeightsClear == 0) {
    std::fill(paperRing, paperRing + scratch->paperHeights.size, 0);
    scratch->paperHeightsClear = 1;
  }
  // With the relief, two shine rows: a row's stays until the row is lit.
  ShineWord* const shineRows = scratch->shine.data;
  float* groupFactors = scratch->groupFactors.data;
  const int32_t w = s.width;
  const int32_t stride = w + kBandRowPad;
  int32_t prev = 0;
  int32_t mid = 1;
  int32_t next = 2;
  // The row passes write the paper's heights from a table of the texels.
  PaperTexelHeights paperTexels;
  const PaperTexelHeights* paperTable = nullptr;
  CMemBlockT<int32_t> texelBlock;
  if (paperHeights && s.rows != 0 && texelBlock.SetSize(std::max(s.grain->GetWidth(), 1), 0)) {
    MakePaperTexelHeights(s, &paperTexels);
    paperTable = &paperTexels;
  }
  // The row passes lay the surface image a row at a time.
  CMemBlockT<CPixel> laidBlock;
  if (s.surface != nullptr && s.rows != 0 && !laidBlock.SetSize(std::max(s.surface->GetWidth(), 1), 0)) {
    return kResultOutOfMemory;
  }
  // A surface image is laid only where the first layer leaves it to show (a
  // plain paper's fill costs less than the look at the cells).
  CLayer* const hiding = s.surface != nullptr ? LayerHidingThePaper(s, layers) : nullptr;
  // Over plain paper, or none, the first layer reads a row of the paper's
  // colour and shine laid once for the band (over the columns its rows have
  // asked for so far), and writes each row whole: its rows are then not
  // filled first (relief over a painting about 2% faster).
  CLayer* const plainHiding =
      s.surface == nullptr || s.drawBackground == 0 ? LayerHidingThePaper(s, layers) : nullptr;
  CMemBlockT<CPixel> underBlock;
  CMemBlockT<ShineWord> underShineBlock;
  RowUnder rowUnder;
  int32_t underFirst = 0;
  int32_t underLast = -1;
  rowUnder.colour = s.drawBackground != 0 ? s.paperColour : 0u;
  rowUnder.word = s.drawBackground != 0 ? s.paperShine : 0u;
  auto layUnder = [&](int32_t first, int32_t last) {
    if (first > last) return;
    FillWords(underBlock.data + first, last - first + 1, rowUnder.colour);
    if (rowUnder.shine != nullptr) FillWords(underShineBlock.data + first, last - first + 1, rowUnder.word);
  };
  // False when the rows beneath cannot be made.
  auto coverUnder = [&](int32_t x0, int32_t x1) {
    if (rowUnder.pixels == nullptr) {
      if (!underBlock.SetSize(w, 0) || (s.keepShine != 0 && !underShineBlock.SetSize(w, 0))) return false;
      rowUnder.pixels = underBlock.data;
      rowUnder.shine = s.keepShine != 0 ? underShineBlock.data : nullptr;
    }
    if (underFirst > underLast) {
      layUnder(x0, x1);
      underFirst = x0;
      underLast = x1;
      return true;
    }
    layUnder(x0, underFirst - 1);
    layUnder(underLast + 1, x1);
    underFirst = std::min(underFirst, x0);
    underLast = std::max(underLast, x1);
    return true;
  };
  CMemBlockT<CPixel> composedBlock;
  CPixel* composedRows = nullptr;
  if (s.rows != 0 && w >= kStreamedSpan && composedBlock.SetSize(2 * stride, 0)) composedRows = composedBlock.data;
  // The glow columns the row pair being lit may have sparkled into, and
  // whether the band's glow rows go into the glow image (from its first
  // sparkle on).
  int32_t glowLo = INT_MAX;
  int32_t glowHi = -1;
  bool glowWriting = false;

  // Lights a laid row (with the relief, once the row under it has its
  // heights: the ring's middle row is its own), takes its sample, streams
  // it to the display and writes its glow.
  auto FinishRow = [&](const LaidRow& laid) {
    const int32_t y = laid.y;
    const bool output = laid.output;
    const bool colour = laid.colour;
    const bool streamed = laid.streamed;
    const int32_t x0 = laid.x0;
    const int32_t x1 = laid.x1;
    CPixel* const out = laid.out;
    CPixel* const displayRow = laid.display;
    ShineWord* const shine = laid.shine;
    if (colour && s.relief != 0) {
      const int32_t* paintMid = paintRing + mid * stride;
      const int32_t* paperMid = paperRing + mid * stride;
      const int32_t* paintUp = y == 0 ? paintMid : paintRing + prev * stride;
      const int32_t* paperUp = y == 0 ? paperMid : paperRing + prev * stride;
      const int32_t* paintDown = y + 1 < s.height ? paintRing + next * stride : paintMid;
      const int32_t* paperDown = y + 1 < s.height ? paperRing + next * stride : paperMid;
      CPixel* glowRow = glowScratch != nullptr && (y >> 1) < glowNav.GetHeight() ? glowScratch : nullptr;
      if (glowRow != nullptr) {
        glowLo = std::min(glowLo, x0 >> 1);
        glowHi = std::max(glowHi, x1 >> 1);
      }
      const double dyBend = (y - s.height / 2) * s.ky;
      if (lightRows) {
        region_rows::ReliefRow lit;
        lit.paintUp = paintUp;
        lit.paintMid = paintMid;
        lit.paintDown = paintDown;
        lit.paperUp = paperUp;
        lit.paperMid = paperMid;
        lit.paperDown = paperDown;
        lit.paperFlat = paperHeights ? 0 : 1;
        lit.shine = shine;
        lit.pixels = out;
        lit.first = x0;
        lit.last = x1;
        lit.width = w;
        if (streamed) {
          // A row of the band's own is lit past its span's end to a whole
          // number of the rows' groups of eight lanes, so that no column of
          // the span is left to the pixel form for want of a group. The
          // columns added are transparent without gloss or metal: they light
          // to 0 and never sparkle, and are not streamed.
          const int32_t inner = std::max(x0, 1);
          const int32_t padded = inner + 8 * ((x1 - inner + 8) / 8) - 1;
          if (padded > x1) {
            std::fill(out + x1 + 1, out + padded + 1, 0u);
            std::fill(shine + x1 + 1, shine + padded + 1, 0u);
            lit.last = padded;
            lit.width = padded + 2;
          }
        }
        lit.halfWidth = s.width / 2;
        lit.kx = s.kx;
        lit.dyBend = dyBend;
        lit.columnBend = columnBend;
        lit.environment = envNav;
        lit.glowRow = glowRow;
        region_rows::ShadeReliefRow(lit, rowLights);
      } else {
        for (int32_t x = x0; x <= x1; ++x) {
          const int32_t xl = x > 0 ? x - 1 : x;
          const int32_t xr = x + 1 < w ? x + 1 : x;
          const double dx = static_cast<double>((paintMid[xl] + paperMid[xl]) - (paintMid[xr] + paperMid[xr])) -
                            (x - s.width / 2) * s.kx;
          const double dy = static_cast<double>((paintUp[x] + paperUp[x]) - (paintDown[x] + paperDown[x])) - dyBend;
          const LightVector normal = ReliefNormal(dx, dy);
          const ShineWord word = shine[x];
          out[x] = ShadePixel(normal, out[x], envNav, (word >> 16) & 0xFFu, (word & 0xFFu) + 1,
                              glowRow != nullptr ? &glowRow[x >> 1] : nullptr);
        }
      }
    } else if (colour && sample != nullptr) {
      sample->colour = out[x0];
      sample->SetSecondWord(0);
      sample->metal = static_cast<uint8_t>(shine[x0] & 0xFFu);
    }
    if (streamed) StreamPixels(displayRow + x0, out + x0, x1 - x0 + 1);
    if (output && glowScratch != nullptr && ((y & 1) != 0 || y == lastRow)) {
      // The pair's glow row is lit: from the band's first sparkle in the
      // pass's area on, it goes into the glow image whole.
      // A pair without a sparkle left the band's glow row black.
      const bool any = glowLo <= glowHi && GlowSparkles(glowScratch, glowLo, glowHi);
      if (CPixel* glowImageRow = GlowAreaRow(glowNav, glowArea, y >> 1)) {
        if (any && GlowSparkles(glowScratch, std::max(glowLo, glowArea.left), std::min(glowHi, glowArea.right - 1))) {
          if (!glowWriting) {
            glowWriting = true;
            scratch->glow.sparkled = 1;
            scratch->glow.unwrittenBottom = y >> 1;
            scratch->glow.sparkFirst = y >> 1;
          }
          scratch->glow.sparkLast = y >> 1;
        }
        if (glowWriting) StreamPixels(glowImageRow, glowScratch + glowArea.left, glowArea.Width());
      }
      if (any) std::fill(glowScratch + glowLo, glowScratch + glowHi + 1, 0xFF000000u);
      glowLo = INT_MAX;
      glowHi = -1;
    }
  };
  // With the relief a row is lit a row after its colours are laid, once the
  // heights of the row under it are in, so that a row's colours and heights
  // are both laid in the same pass of the layers: the loop runs from the row
  // above the band's first to the one below its last, and each row keeps its
  // own composed and shine rows until it is lit.
  const int32_t lag = s.relief != 0 ? 1 : 0;
  LaidRow laidRows[2];
  s.firstLaid = lag != 0 ? std::max(firstRow - 1, 0) : firstRow;
  for (int32_t y = s.firstLaid; y <= lastRow + lag; ++y) {
    const bool output = y >= firstRow && y <= lastRow;
    int32_t x0 = 0;
    int32_t x1 = -1;
    if (output) RowSpan(canvas, whole, y, &x0, &x1);
    x1 = std::min(x1, w - 1);
    const bool colour = output && x0 <= x1;
    CPixel* const displayRow = output ? display->GetRow(y) : nullptr;
    const bool streamed = colour && composedRows != nullptr && x1 - x0 + 1 >= kStreamedSpan;
    CPixel* const composedRow = streamed ? composedRows + (y & 1) * stride : displayRow;
    ShineWord* const shine = shineRows + (y & 1) * stride;
    CPixel* out = composedRow;
    // The background, when drawn, covers the span itself. In a row of the
    // band's own the first layer lays it where it lies over a row laid once;
    // the display's rows take the fill, which asks for their lines from
    // memory before the layer's chunks write them (a dab's span some 3%
    // slower without it).
    const bool overUnder = streamed && plainHiding != nullptr;
    if (overUnder && !coverUnder(x0, x1)) return kResultOutOfMemory;
    if (colour && s.drawBackground == 0 && !overUnder) {
      std::fill(out + x0, out + x1 + 1, 0u);
      if (s.keepShine != 0) std::fill(shine + x0, shine + x1 + 1, 0u);
    }
    const bool heights = s.relief != 0 && y < s.height;
    if (s.relief != 0) {
      const int32_t old = prev;
      prev = mid;
      mid = next;
      next = old;
      if (heights && s.hc0 <= s.hc1) {
        // The first layer over a row beneath writes its heights over x0..x1.
        int32_t* const row = paintRing + next * stride;
        if (overUnder && x0 >= s.hc0 && x1 <= s.hc1) {
          std::fill(row + s.hc0, row + x0, 0);
          std::fill(row + x1 + 1, row + s.hc1 + 1, 0);
        } else {
          std::fill(row + s.hc0, row + s.hc1 + 1, 0);
        }
        if (paperHeights && paperTable == nullptr) {
          std::fill(paperRing + next * stride + s.hc0, paperRing + next * stride + s.hc1 + 1, 0);
        }
      }
    }

    if (s.clone != 0) {
      // The source's row under this one, for its colours and its heights.
      s.cloneRow = nullptr;
      if (y < s.height && s.hc0 <= s.hc1) {
        const ResultCode read = CloneSourceRow(this, s, scratch, y, scratch->cloneRows.data);
        if (read != kResultSuccess) return read;
        s.cloneRow = scratch->cloneRows.data;
      }
    }
    if (colour && s.drawBackground != 0 && !overUnder) {
      if (hiding != nullptr) {
        BackgroundUnder(s, hiding, y, x0, x1, out, s.keepShine != 0 ? shine : nullptr, laidBlock.data);
      } else {
        BackgroundRow(s, y, x0, x1, out, s.keepShine != 0 ? shine : nullptr, laidBlock.data);
      }
    }
    if (heights && paperHeights && s.hc0 <= s.hc1) {
      if (paperTable != nullptr) {
        PaperReliefRowByTable(s, *paperTable, y, paperRing + next * stride, texelBlock.data);
      } else {
        PaperReliefRow(s, y, paperRing + next * stride);
      }
    }

    float factor = 1.0f;
    for (int32_t i = s.firstLayer; i <= s.lastLayer; ++i) {
      CLayerBase* layer = layers.data[i];
      if (layer == nullptr) continue;
      if (!((layer->effectiveVisible != 0 && layer->effectiveOpacity != 0.0f) || i == s.solo)) continue;
      BaseCompositeFunction = base;
      const LayerType type = layer->layerType;
      if (type == kLayerTypeGroupEnd) {
        const int32_t g = layer->groupIndex;
        if (g < 0 || g >= count || layers.data[g] == nullptr || !IsGroupOpening(layers.data[g]->layerType)) continue;
        CLayerBase* opening = layers.data[g];
        if (opening->blendMode == kLayerBlendPassThrough) {
          groupFactors[g] = factor;
          factor *= opening->opacity;
        } else if (colour) {
          if (opening->GetRowBufferPixels() < w) continue;
          const ResultCode saved = opening->SetSavedRow(out, band);
          if (saved != kResultSuccess) return saved;
          CPixel* buffer = opening->GetRowBuffer(band);
          if (buffer == nullptr) return kResultOutOfMemory;
          out = buffer;
          std::fill(out + x0, out + x1 + 1, 0u);
        }
      } else if (IsGroupOpening(type)) {
        if (layer->blendMode == kLayerBlendPassThrough) {
          factor = groupFactors[i];
        } else if (colour) {
          CPixel* saved = layer->GetSavedRow(band);
          CPixel* buffer = layer->GetRowBuffer(band);
          if (saved == nullptr || buffer == nullptr || buffer != out) continue;
          out = saved;
          // The buffer is not looked at again before the closing marker's next
          // row: forget the saved row so that an unmatched opening marker finds none.
          layer->SetSavedRow(nullptr, band);
          const uint32_t k = OpacityLevel(layer->opacity, factor);
          if (k == 0) continue;
          const LayerBlendFunction function = GetBlendFunction(layer->blendMode, 2);
          const bool dissolve = layer->blendMode == kLayerBlendDissolve;
          const uint32_t seedBase = static_cast<uint32_t>(layer->GetWidth()) * static_cast<uint32_t>(y) -
                                    static_cast<uint32_t>(i) * kSeedStep;
          for (int32_t x = x0; x <= x1; ++x) {
            const CPixel p = ScaleAlphaByLevel(buffer[x], k);
            if ((p >> 24) == 0) continue;
            if (i == s.solo) {
              out[x] = p;
            } else {
              if (dissolve) MixSeed = seedBase + static_cast<uint32_t>(x);
              out[x] = function(out[x], p, &ProgramGammaTable);
            }
          }
        }
      } else if (IsPaintBearing(type)) {
        CLayer* paint = static_cast<CLayer*>(layer);
        const Rect bounds = paint->cells.GetBounds();
        if (bounds.right < s.width || bounds.bottom < s.height) continue;
        const uint32_t level = OpacityLevel(layer->opacity, factor);
        int32_t* const heightsRow = heights && s.hc0 <= s.hc1 ? paintRing + next * stride : nullptr;
        const RowUnder* const under = overUnder && layer == plainHiding ? &rowUnder : nullptr;
        const bool heightsLaid = colour && (s.solo < 0 || i == s.solo) &&
                                 ColourPass(s, paint, i, level, y, x0, x1, out, shine, heightsRow, under);
        if (heightsRow != nullptr) {
          if (heightsLaid) {
            HeightPass(s, paint, i, level, y, heightsRow, s.hc0, x0 - 1);
            HeightPass(s, paint, i, level, y, heightsRow, x1 + 1, s.hc1);
          } else {
            HeightPass(s, paint, i, level, y, heightsRow, s.hc0, s.hc1);
          }
        }
      }
    }
    out = composedRow;
    // The lighting's rows read one column past the canvas's last as that
    // column's own height, as its missing neighbour.
    if (heights && s.hc0 <= s.hc1 && s.hc1 == w - 1) {
      paintRing[next * stride + w] = paintRing[next * stride + w - 1];
      if (paperHeights) paperRing[next * stride + w] = paperRing[next * stride + w - 1];
    }

    if (colour && selection == kSelectionWithCheckerboard) CheckerRow(s, y, x0, x1, out);

    laidRows[y & 1] = LaidRow{y, output, colour, streamed, x0, x1, composedRow, displayRow, shine};
    if (lag == 0 || y - 1 >= firstRow) FinishRow(laidRows[(y - lag) & 1]);
  }
  // The streamed stores are ordered before the band's end is seen.
  _mm_sfence();
  return kResultSuccess;
}

ResultCode CTN3Renderer::CompositeCellRow(int32_t row, CCanvas* canvas, CPaintCell* out, int32_t first, int32_t last,
                                          int32_t background, int32_t leaveOut, CPixel* colourRow, int32_t* heightRow,
                                          ShineWord* shineRow) {
  return CompositeCellRowInBand(row, canvas, out, first, last, background, leaveOut, colourRow, heightRow, shineRow, 0);
}

ResultCode CTN3Renderer::CompositeCellRowInBand(int32_t row, CCanvas* canvas, CPaintCell* out, int32_t first,
                                                int32_t last, int32_t background, int32_t leaveOut, CPixel* colourRow,
                                                int32_t* heightRow, ShineWord* shineRow, int32_t band) {
  if (canvas == nullptr || out == nullptr || colourRow == nullptr || heightRow == nullptr || shineRow == nullptr) {
    return kResultBadParameter;
  }
  first = std::max(first, 0);
  last = std::min(last, canvas->width - 1);
  if (row < 0 || row >= canvas->height || first > last) return kResultSuccess;
  CLayerManager& manager = canvas->layerManager;
  const vCArray<CLayerBase*>& layers = manager.GetLayers();
  const int32_t count = layers.count;

  std::fill(colourRow + first, colourRow + last + 1, 0u);
  std::fill(heightRow + first, heightRow + last + 1, 0);
  std::fill(shineRow + first, shineRow + last + 1, 0u);
  if (background != 0) {
    BandSetup s;
    s.canvas = canvas;
    s.width = canvas->width;
    s.height = canvas->height;
    SetUpPaper(&s, manager);
    BackgroundRow(s, row, first, last, colourRow, shineRow);
    for (int32_t x = first; x <= last; ++x) shineRow[x] &= ~0x10000u;
  }

  // Saved opacity factors of pass-through groups, by opening marker.
  CMemBlockT<float> factors;
  if (!factors.SetSize(std::max(count, 1), 1)) return kResultOutOfMemory;
  const LayerBlendFunction base = GetDefaultBlendFunction(2);
  CPixel* target = colourRow;
  float factor = 1.0f;
  for (int32_t i = 0; i < count; ++i) {
    CLayerBase* layer = layers.data[i];
    if (layer == nullptr || i == leaveOut) continue;
    if (layer->effectiveVisible == 0 || layer->effectiveOpacity == 0.0f) continue;
    const ResultCode in = layer->PageIn();
    if (in != kResultSuccess) return in;
    BaseCompositeFunction = base;
    const LayerType type = layer->layerType;
    if (type == kLayerTypeGroupEnd) {
      const int32_t g = layer->groupIndex;
      if (g < 0 || g >= count || layers.data[g] == nullptr || !IsGroupOpening(layers.data[g]->layerType)) continue;
      CLayerBase* opening = layers.data[g];
      if (opening->blendMode == kLayerBlendPassThrough) {
        factors.data[g] = factor;
        factor *= opening->opacity;
        continue;
      }
      if (opening->GetRowBufferPixels() <= last) continue;
      const ResultCode saved = opening->SetSavedRow(target, band);
      if (saved != kResultSuccess) return saved;
      CPixel* buffer = opening->GetRowBuffer(band);
      if (buffer == nullptr) return kResultOutOfMemory;
      target = buffer;
      std::fill(target + first, target + last + 1, 0u);
    } else if (IsGroupOpening(type)) {
      if (layer->blendMode == kLayerBlendPassThrough) {
        factor = factors.data[i];
        continue;
      }
      CPixel* saved = layer->GetSavedRow(band);
      CPixel* buffer = layer->GetRowBuffer(band);
      if (saved == nullptr || buffer == nullptr || buffer != target) continue;
      layer->SetSavedRow(nullptr, band);
      target = saved;
      const uint32_t k = OpacityLevel(layer->opacity, factor);
      if (k == 0) continue;
      const LayerBlendFunction function = GetBlendFunction(layer->blendMode, 2);
      const uint32_t seedBase =
          static_cast<uint32_t>(layer->GetWidth()) * static_cast<uint32_t>(row) - static_cast<uint32_t>(i) * kSeedStep;
      for (int32_t x = first; x <= last; ++x) {
        const CPixel p = ScaleAlphaByLevel(buffer[x], k);
        if ((p >> 24) == 0) continue;
        if (layer->blendMode == kLayerBlendDissolve) MixSeed = seedBase + static_cast<uint32_t>(x);
        target[x] = function(target[x], p, &ProgramGammaTable);
      }
    } else if (IsPaintBearing(type)) {
      CLayer* paint = static_cast<CLayer*>(layer);
      CPaintCellMap* map = &paint->cells;
      const Rect bounds = map->GetBounds();
      if (bounds.right < canvas->width || bounds.bottom < canvas->height) continue;
      const uint32_t level = OpacityLevel(layer->opacity, factor);
      const LayerBlendFunction function = GetBlendFunction(layer->blendMode, 2);
      const bool dissolve = layer->blendMode == kLayerBlendDissolve;
      const uint32_t seedBase =
          static_cast<uint32_t>(layer->GetWidth()) * static_cast<uint32_t>(row) - static_cast<uint32_t>(i) * kSeedStep;
      const int32_t columns = map->GetTileColumns();
      LayerEffectCompositor compositor;
      compositor.Begin(&paint->effects, Rect{first, row, last + 1, row + 1}, 0, 0, layer->blendMode, 2);
      const bool effects = compositor.anyEffect != 0;
      for (int32_t x = first; x <= last;) {
        const int32_t end = std::min(last, x | kTileMask);
        const CPaintCell* cells = TileRowCells(map, columns, x, row);
        if (cells == nullptr && !effects) {
          x = end + 1;
          continue;
        }
        for (; x <= end; ++x) {
          const CPaintCell& cell = cells != nullptr ? cells[x & kTileMask] : kEmptyCell;
          const uint32_t alpha = cell.colour >> 24;
          const uint32_t cov = (alpha * level) >> 8;
          const int32_t value = static_cast<int32_t>(cov) * cell.height;
          int32_t& h = heightRow[x];
          switch (paint->bumpBlendMode) {
            case 1: h = BumpWeighted(h, value, cov > 255 ? 255 : cov); break;
            case 2: h = static_cast<int32_t>(static_cast<uint32_t>(h) + static_cast<uint32_t>(value)); break;
            default: h = h > value ? h : value; break;
          }
          const uint32_t a = alpha * 257 + alpha / 2;
          const uint32_t weight = (a * level) >> 16;
          if (weight > 0) {
            ShineWord word = shineRow[x];
            const uint32_t reflect = CellStepTruncated(word & 0xFFu, cell.metal, weight);
            const uint32_t gloss = CellStepTruncated((word >> 16) & 0xFEu, cell.gloss & 0xFEu, weight);
            uint32_t flag = (word >> 16) & 1u;
            if (((a * level) >> 8) >= 32513u) flag = cell.gloss & 1u;
            shineRow[x] = ((gloss | flag) << 16) | reflect;
          }
          const uint32_t seed = seedBase + static_cast<uint32_t>(x);
          if (effects) {
            compositor.CompositeCell(&target[x], cell.colour, level, seed, 0, 1);
            continue;
          }
          const CPixel scaled = ScaleAlphaByLevel(cell.colour, level);
          if ((scaled >> 24) == 0) continue;
          if (dissolve) MixSeed = seed;
          target[x] = function(target[x], scaled, &ProgramGammaTable);
        }
      }
      compositor.End();
    }
  }
  for (int32_t x = first; x <= last; ++x) {
    CPaintCell& cell = out[x];
    cell.colour = colourRow[x];
    cell.height = static_cast<uint16_t>(std::clamp(heightRow[x] >> 8, 0, 0xFFFF));
    cell.gloss = static_cast<uint8_t>((shineRow[x] >> 16) & 0xFFu);
    cell.metal = static_cast<uint8_t>(shineRow[x] & 0xFFu);
  }
  return kResultSuccess;
}
