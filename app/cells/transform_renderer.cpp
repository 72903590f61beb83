// The paint of one navigator carried into another through a transform record,
// and the map transform built on it.
//
// Three paths share one ending. The distortion path (bilinear or perspective
// four-corner modes) maps the four corners of every target cell into the
// source and filters by the size of their footprint; the affine path
// (rotation, scaling or mirroring present) walks the inverse affine mapping
// and filters by the inverse scale; the shift path (a plain move) mixes four
// cells with fixed 8-bit fractions. Each target cell then passes through the
// mask step: the mask's high byte says how much of the paint is carried (0)
// or stays in place (255), read at the source positions for the carried
// share and at the target position for the paint that stays under it.
//
// Coordinates: the target's positions are map positions of the target map
// (its navigator's left and top added); the source's are relative to the
// source navigator's rectangle, which is the whole source map for every
// caller. The source's centre corresponds to the target map's centre before
// the record's offset.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/quad_distortion.h"
#include "framework/imaging/row_targets.h"

// Sent to the backbone with the address of a 32-bit word, which the transform
// overlay manager overwrites with its whole-cell move setting (0 or 1). On
// unless the overlay manager says otherwise; with no backbone the start value
// holds.
int32_t AskWholeCellMove() {
  constexpr uint32_t kMessageWholeCellMoveSetting = 0xFF00114E;
  int32_t setting = 1;
  vCCmdTarget* backbone = GetGlobalBackbone();
  if (backbone != nullptr) {
    const int64_t param = ParamFromPointer(&setting);
    backbone->HandleMessage(kMessageWholeCellMoveSetting, nullptr, ParamLow(param), ParamHigh(param), 0);
  }
  return setting != 0 ? 1 : 0;
}

namespace {

constexpr CPaintCell kEmptyCell{0, 0, 0, 0};

// A truncated float index limited to 0..limit; NaN and everything below 0
// give 0, so no out-of-range float ever reaches the integer conversion.
int32_t TruncClamp(float v, int32_t limit) {
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(limit)) return limit;
  return std::min(static_cast<int32_t>(v), limit);
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

uint32_t RoundToByte(double v) {
  const double r = std::nearbyint(v);
  return r <= 0.0 ? 0u : (r >= 255.0 ? 255u : static_cast<uint32_t>(r));
}

// Turns that land on a quarter turn give cosines and sines a float's width
// away from 0 and 1; snapped, a quarter or half turn moves every cell whole
// instead of blurring it by the last fraction of a cell.
float SnapUnit(float v) {
  if (std::fabs(v) < 1e-6f) return 0.0f;
  if (std::fabs(v - 1.0f) < 1e-6f) return 1.0f;
  if (std::fabs(v + 1.0f) < 1e-6f) return -1.0f;
  return v;
}

// Reads cells of a map at map positions, keeping the tile it last read from:
// a walk that stays inside one tile looks it up once and steps to the next
// only when a position crosses a tile edge. Cells are handed out as pointers
// into the tile; null outside the map or in a missing tile.
class TileReader {
 public:
  explicit TileReader(CPaintCellMap* map)
      : map_(map), bounds_(map != nullptr ? map->GetBounds() : Rect{}), columns_(TileColumns(bounds_.right)) {}

  const CPaintCell* At(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= bounds_.right || y >= bounds_.bottom) return nullptr;
    const int32_t index = TileIndexOf(x, y, columns_);
    if (index != index_) {
      index_ = index;
      const CPaintCellMap::CPaintCellTile* tile = map_->GetTile(index, 1);
      cells_ = tile != nullptr ? tile->GetCells() : nullptr;
    }
    return cells_ != nullptr ? cells_ + (y & kTileMask) * kTileSize + (x & kTileMask) : nullptr;
  }

 private:
  CPaintCellMap* map_;
  Rect bounds_;
  int32_t columns_;
  int32_t index_ = -1;
  const CPaintCell* cells_ = nullptr;
};

// Writes cells of the target map, keeping the tile it last wrote to. A
// missing tile is made (under the map's lock) only for a cell that is not
// empty; empty cells over a missing tile are skipped, and a tile that cannot
// be made drops its cells.
class TileWriter {
 public:
  explicit TileWriter(CPaintCellMap* map) : map_(map), columns_(map->GetTileColumns()) {}

  void Write(int32_t x, int32_t y, const CPaintCell& cell) {
    const int32_t index = TileIndexOf(x, y, columns_);
    if (index != index_) {
      index_ = index;
      const CPaintCellMap::CPaintCellTile* tile = map_->GetTileLocked(index, 1);
      cells_ = tile != nullptr ? tile->GetCells() : nullptr;
    }
    if (cells_ == nullptr) {
      if (cell.IsEmpty() != 0) return;
      const CPaintCellMap::CPaintCellTile* tile = map_->GetTileLocked(index, 0);
      if (tile == nullptr || tile->GetCells() == nullptr) return;
      cells_ = tile->GetCells();
    }
    cells_[(y & kTileMask) * kTileSize + (x & kTileMask)] = cell;
  }

 private:
  CPaintCellMap* map_;
  int32_t columns_;
  int32_t index_ = -1;
  CPaintCell* cells_ = nullptr;
};

// The paint that the source offers: its navigator's rectangle, read without
// creating anything, and the mask in map positions.
struct SourceView {
  CPaintCellMap* map;
  Rect rect;
  int32_t width;
  int32_t height;
  const CImNav16* mask;  // null without a mask

  // Cell (u, v) of the rectangle through a reader over the source map.
  const CPaintCell* CellAt(TileReader& reader, int32_t u, int32_t v) const {
    if (u < 0 || v < 0 || u >= width || v >= height) return nullptr;
    return reader.At(rect.left + u, rect.top + v);
  }
  // The mask's high byte at a map position, 0 outside the mask.
  uint32_t MaskAt(int32_t x, int32_t y) const {
    if (mask == nullptr || x < 0 || y < 0 || x >= mask->GetWidth() || y >= mask->GetHeight()) return 0;
    return mask->GetRow(y)[x] >> 8;
  }
  // The mask's high byte sampled at a source position.
  uint32_t MaskSampleAt(float u, float v) const {
    return mask->SampleFloat(u + static_cast<float>(rect.left), v + static_cast<float>(rect.top), 1);
  }
};

// The source navigator's bilinear sample at a fractional position (the
// navigator's SampleCellAt), with one reader for the upper and one for the
// lower row of the four cells so that a walk along a row keeps both tiles.
class CellSampler {
 public:
  CellSampler(const SourceView& view, int32_t width, int32_t height)
      : view_(view), width_(width), height_(height), upper_(view.map), lower_(view.map) {}

  CPaintCell At(float x, float y) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // Compared as floats so that huge or non-finite positions never reach an
    // integer conversion.
    if (!(fx >= -1.0f && fy >= -1.0f && fx < static_cast<float>(width_) && fy < static_cast<float>(height_))) {
      return kEmptyCell;
    }
    const int32_t cx = static_cast<int32_t>(fx);
    const int32_t cy = static_cast<int32_t>(fy);
    const CPaintCell c00 = Read(upper_, cx, cy);
    const CPaintCell c10 = Read(upper_, cx + 1, cy);
    const CPaintCell c01 = Read(lower_, cx, cy + 1);
    const CPaintCell c11 = Read(lower_, cx + 1, cy + 1);
    if (c00.IsEmpty() != 0 && c10.IsEmpty() != 0 && c01.IsEmpty() != 0 && c11.IsEmpty() != 0) return kEmptyCell;
    CPaintCell out = kEmptyCell;
    out.Interpolate(c00, c10, c01, c11, static_cast<uint32_t>(std::nearbyint((x - fx) * 255.0f)),
                    static_cast<uint32_t>(std::nearbyint((y - fy) * 255.0f)));
    return out;
  }

 private:
  CPaintCell Read(TileReader& reader, int32_t u, int32_t v) const {
    if (u < 0 || v < 0 || u >= width_ || v >= height_) return kEmptyCell;
    const CPaintCell* cell = reader.At(view_.rect.left + u, view_.rect.top + v);
    return cell != nullptr ? *cell : kEmptyCell;
  }

  const SourceView& view_;
  int32_t width_;
  int32_t height_;
  TileReader upper_;
  TileReader lower_;
};

// A whole-cell move carries a cell unchanged, except that a cell without
// alpha keeps no colour bits: what the shift path's four-cell mix gives at
// zero fractions. Cells are moved as 64-bit words, the colour in the low half.
TINTORA_ROW_FORMS(CarryWholeCells, (const CPaintCell* from, CPaintCell* to, int32_t count), (from, to, count), {
  static_assert(sizeof(CPaintCell) == 8 && offsetof(CPaintCell, colour) == 0);
  const auto* in = reinterpret_cast<const unsigned char*>(from);
  auto* out = reinterpret_cast<unsigned char*>(to);
  for (int32_t i = 0; i < count; ++i) {
    uint64_t word;
    std::memcpy(&word, in + 8 * i, 8);
    const uint64_t keep = (word & 0xFF000000u) != 0 ? ~uint64_t{0} : 0xFFFFFFFF00000000ull;
    word &= keep;
    std::memcpy(out + 8 * i, &word, 8);
  }
})

// Whether a whole-cell move writes anything but empty cells from these.
bool CarriesPaint(const CPaintCell* from, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if ((from[i].colour >> 24) != 0 || from[i].GetSecondWord() != 0) return true;
  return false;
}

// The tiles of a source map that is dropped after a move, taken out of it as
// soon as the move has read them for the last time and handed out for the
// target's new tiles: the move then neither makes nor drops memory it can
// reuse. The move's walk plans it with the step (0, 1, ...) after which each
// source tile is read no more.
class SourceTilePool {
 public:
  explicit SourceTilePool(CPaintCellMap* source) : source_(source) {}
  ~SourceTilePool() {
    for (int32_t i = 0; i < free_.count; ++i) free_.data[i]->destroy(1);
    free_.Free();
  }
  SourceTilePool(const SourceTilePool&) = delete;
  SourceTilePool& operator=(const SourceTilePool&) = delete;

  // lastStep(index) is the step of the walk that reads the source tile at a
  // position for the last time, -1 for one it never reads. Without room for
  // the plan nothing is released and the move makes all its tiles.
  template <typename LastStep>
  void Plan(LastStep lastStep) {
    const int32_t n = source_->GetTileCount();
    if (n <= 0 || !steps_.SetSize(n, 0) || !order_.SetSize(n, 0)) return;
    for (int32_t i = 0; i < n; ++i) {
      steps_.data[i] = lastStep(i);
      order_.data[i] = i;
    }
    std::stable_sort(order_.data, order_.data + n,
                     [this](int32_t l, int32_t r) { return steps_.data[l] < steps_.data[r]; });
    planned_ = n;
  }

  // Every tile that the walk reads no more after this step.
  void ReleaseThrough(int32_t step) {
    for (; next_ < planned_ && steps_.data[order_.data[next_]] <= step; ++next_) {
      CPaintCellMap::CPaintCellTile* tile = source_->TakeTile(order_.data[next_]);
      if (tile == nullptr) continue;
      if (tile->GetCells() == nullptr || free_.Add(tile) != kResultSuccess) tile->destroy(1);
    }
  }
  // A released tile, its cells as the source left them; null when none is left.
  CPaintCellMap::CPaintCellTile* Take() {
    if (free_.count == 0) return nullptr;
    CPaintCellMap::CPaintCellTile* tile = free_.data[free_.count - 1];
    free_.SetCount(free_.count - 1);
    return tile;
  }

 private:
  CPaintCellMap* source_;
  vCArray<CPaintCellMap::CPaintCellTile*> free_;
  CMemBlockT<int32_t> steps_;
  CMemBlockT<int32_t> order_;
  int32_t planned_ = 0;
  int32_t next_ = 0;
};

// A reused tile that the move starts to fill at cell (x, y) of the map, rows
// going down: what it will not write is cleared, as in a new tile - the rows
// above, the cells of this row before x, and everything outside the bounds.
void ClearUnwritten(CPaintCell* cells, int32_t x, int32_t y, const Rect& bounds) {
  const int32_t left = x & ~kTileMask;
  const int32_t top = y & ~kTileMask;
  const int32_t firstRow = y - top;
  std::fill_n(cells, firstRow * kTileSize + (x - left), kEmptyCell);
  const int32_t columns = std::clamp(bounds.right - left, 0, kTileSize);
  const int32_t rows = std::clamp(bounds.bottom - top, 0, kTileSize);
  for (int32_t r = firstRow; r < rows && columns < kTileSize; ++r) {
    std::fill_n(cells + r * kTileSize + columns, kTileSize - columns, kEmptyCell);
  }
  if (rows < kTileSize) std::fill_n(cells + rows * kTileSize, (kTileSize - rows) * kTileSize, kEmptyCell);
}

// One stretch of a target tile's columns that reads one source tile column,
// or none (the source rectangle ends).
struct MoveSegment {
  int32_t offset;  // first column within the target tile
  int32_t count;
  int32_t sx;      // source map column of the first cell; -1 for none
};

// The segments of target columns x0..x1 (map positions; j0 the first one's
// column in the target rectangle): they end at source tile edges and at the
// edges of the source rectangle. At most four.
int32_t SegmentColumns(int32_t x0, int32_t x1, int32_t j0, int32_t du, const SourceView& view, MoveSegment* out) {
  int32_t n = 0;
  for (int32_t x = x0; x < x1;) {
    const int32_t u = du + j0 + (x - x0);
    int32_t end = x1;
    int32_t sx = -1;
    if (u < 0) {
      end = std::min(end, x - u);
    } else if (u < view.width) {
      sx = view.rect.left + u;
      end = std::min({end, x + (kTileSize - (sx & kTileMask)), x + (view.width - u)});
    }
    out[n++] = MoveSegment{x & kTileMask, end - x, sx};
    x = end;
  }
  return n;
}

// How far ahead of the carry the source rows are fetched: on the benchmark
// machine 4 to 8 rows did best; 1 or 2 still wait on memory, and 16 leaves
// more of each tile's first rows unfetched.
constexpr int32_t kPrefetchRows = 6;

// The shift path at zero fractions without a mask, target tile by target
// tile: each target cell takes the source cell at (u, v) = (x + du, y + dv)
// of the source rectangle, carried as CarryWholeCells does, or the empty cell
// where the source has none. A missing target tile is made only for paint,
// from its first row that carries any. Tile rows and columns are walked in
// the direction the paint moves from, so that the source tiles a target tile
// reads are done with one or two target tiles later. With a pool (the
// target rectangle the target's bounds) new tiles are the source's.
void MoveWholeCells(CPaintCellMap* target, const Rect& targetRect, const SourceView& view, int32_t du, int32_t dv,
                    SourceTilePool* pool) {
  const int32_t columns = target->GetTileColumns();
  const int32_t sourceColumns = view.map->GetTileColumns();
  MoveSegment segments[4];
  // The source cells of a target row in each segment, null where there are
  // none; looked up again only when the source row crosses a tile edge.
  const CPaintCell* rowCells[4];
  int32_t sourceTileRow = -1;
  // Source map positions are target map positions plus these.
  const int32_t shiftX = view.rect.left - targetRect.left + du;
  const int32_t shiftY = view.rect.top - targetRect.top + dv;
  const bool down = shiftY >= 0;
  const bool rightward = shiftX >= 0;
  const int32_t firstTileRow = targetRect.top >> kTileShift;
  const int32_t lastTileRow = (targetRect.bottom - 1) >> kTileShift;
  const int32_t firstTileColumn = targetRect.left >> kTileShift;
  const int32_t lastTileColumn = (targetRect.right - 1) >> kTileShift;
  const int32_t rowCount = targetRect.Height() > 0 ? lastTileRow - firstTileRow + 1 : 0;
  const int32_t columnCount = targetRect.Width() > 0 ? lastTileColumn - firstTileColumn + 1 : 0;
  if (pool != nullptr) {
    // The last target tile to read a source tile along one axis: the tiles
    // of target positions lo..hi, walked forward or back, reading source
    // positions from..to (clipped to the source rectangle) shifted by shift.
    auto lastReader = [](int32_t from, int32_t to, int32_t shift, int32_t lo, int32_t hi, int32_t first,
                         int32_t last, bool forward) {
      const int32_t start = std::max(from - shift, lo);
      const int32_t end = std::min(to - shift, hi);
      if (start > end) return -1;
      return forward ? (end >> kTileShift) - first : last - (start >> kTileShift);
    };
    pool->Plan([&](int32_t index) {
      const int32_t left = (index % sourceColumns) * kTileSize;
      const int32_t top = (index / sourceColumns) * kTileSize;
      const int32_t sourceBottom = std::min(top + kTileSize, view.rect.top + view.height) - 1;
      const int32_t sourceRight = std::min(left + kTileSize, view.rect.left + view.width) - 1;
      const int32_t row = lastReader(std::max(top, view.rect.top), sourceBottom, shiftY, targetRect.top,
                                     targetRect.bottom - 1, firstTileRow, lastTileRow, down);
      const int32_t column = lastReader(std::max(left, view.rect.left), sourceRight, shiftX, targetRect.left,
                                        targetRect.right - 1, firstTileColumn, lastTileColumn, rightward);
      return row < 0 || column < 0 ? -1 : row * columnCount + column;
    });
  }
  for (int32_t step = 0; step < rowCount * columnCount; ++step) {
    // What the steps before read for the last time can be this one's tile.
    if (pool != nullptr) pool->ReleaseThrough(step - 1);
    const int32_t tileTop = (down ? firstTileRow + step / columnCount : lastTileRow - step / columnCount) * kTileSize;
    const int32_t tileLeft =
        (rightward ? firstTileColumn + step % columnCount : lastTileColumn - step % columnCount) * kTileSize;
    const int32_t y0 = std::max(tileTop, targetRect.top);
    const int32_t y1 = std::min(tileTop + kTileSize, targetRect.bottom);
    const int32_t x0 = std::max(tileLeft, targetRect.left);
    const int32_t x1 = std::min(tileLeft + kTileSize, targetRect.right);
    const int32_t count = SegmentColumns(x0, x1, x0 - targetRect.left, du, view, segments);
    sourceTileRow = -1;
    // The first source cell of segment s in the tile holding source map row
    // sy, null where the segment has no source or the tile no cells.
    auto segmentCells = [&](int32_t s, int32_t sy) -> const CPaintCell* {
      if (segments[s].sx < 0) return nullptr;
      const CPaintCellMap::CPaintCellTile* tile = view.map->GetTile(TileIndexOf(segments[s].sx, sy, sourceColumns), 1);
      return tile != nullptr && tile->GetCells() != nullptr ? tile->GetCells() + (segments[s].sx & kTileMask) : nullptr;
    };
    // Points rowCells at source row sy (none outside the source rectangle).
    auto sourceRow = [&](int32_t y) {
      const int32_t v = y - targetRect.top + dv;
      const int32_t sy = view.rect.top + v;
      const bool inside = v >= 0 && v < view.height;
      const int32_t tileRow = inside ? sy >> kTileShift : -2;
      if (tileRow != sourceTileRow) {
        sourceTileRow = tileRow;
        for (int32_t s = 0; s < count; ++s) rowCells[s] = inside ? segmentCells(s, sy) : nullptr;
      }
      return inside ? (sy & kTileMask) * kTileSize : -1;
    };

    // A segment reads a few lines of each source row, the rows a kilobyte
    // apart: too short a run for the processor to fetch ahead on its own, so
    // the carry would wait on memory for every row. The segment's source
    // lines kPrefetchRows further down (in the tile below past the edge) are
    // asked for while this row is carried.
    auto prefetchAhead = [&](int32_t y) {
      const int32_t v = y + kPrefetchRows - targetRect.top + dv;
      if (y + kPrefetchRows >= y1 || v < 0 || v >= view.height) return;
      const int32_t sy = view.rect.top + v;
      for (int32_t s = 0; s < count; ++s) {
        const CPaintCell* row = (sy >> kTileShift) == sourceTileRow ? rowCells[s] : segmentCells(s, sy);
        if (row == nullptr) continue;
        row += (sy & kTileMask) * kTileSize;
        const auto first = reinterpret_cast<uintptr_t>(row) & ~uintptr_t{63};
        const auto end = reinterpret_cast<uintptr_t>(row + segments[s].count);
        for (uintptr_t line = first; line < end; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line));
      }
    };

    const int32_t index = TileIndexOf(x0, y0, columns);
    CPaintCellMap::CPaintCellTile* tile = target->GetTileLocked(index, 1);
    int32_t firstRow = y0;
    if (tile == nullptr || tile->GetCells() == nullptr) {
      // Only paint makes a tile: its first row that carries any.
      bool paint = false;
      for (; firstRow < y1 && !paint; ++firstRow) {
        const int32_t at = sourceRow(firstRow);
        for (int32_t s = 0; s < count && at >= 0 && !paint; ++s)
          paint = rowCells[s] != nullptr && CarriesPaint(rowCells[s] + at, segments[s].count);
      }
      if (!paint) continue;
      --firstRow;
      CPaintCellMap::CPaintCellTile* reused = pool != nullptr && tile == nullptr ? pool->Take() : nullptr;
      if (reused != nullptr && target->PlaceTile(index, reused)) {
        ClearUnwritten(reused->GetCells(), x0, firstRow, targetRect);
        tile = reused;
      } else {
        if (reused != nullptr) reused->destroy(1);
        tile = target->GetTileLocked(index, 0);
      }
      if (tile == nullptr || tile->GetCells() == nullptr) continue;
    }
    CPaintCell* cells = tile->GetCells();
    for (int32_t y = firstRow; y < y1; ++y) {
      const int32_t at = sourceRow(y);
      prefetchAhead(y);
      CPaintCell* to = cells + (y & kTileMask) * kTileSize;
      for (int32_t s = 0; s < count; ++s) {
        const MoveSegment& seg = segments[s];
        if (at >= 0 && rowCells[s] != nullptr) {
          CarryWholeCells(rowCells[s] + at, to + seg.offset, seg.count);
        } else {
          std::fill_n(to + seg.offset, seg.count, kEmptyCell);
        }
      }
    }
  }
}

// Sums of the box averages in integers (affine path).
struct IntegerSums {
  uint64_t alpha = 0, red = 0, green = 0, blue = 0, value = 0, flag = 0, gloss = 0, metal = 0, share = 0;

  void Add(const CPaintCell& c) {
    const uint64_t a = c.colour >> 24;
    alpha += a;
    red += a * ((c.colour >> 16) & 0xFF);
    green += a * ((c.colour >> 8) & 0xFF);
    blue += a * (c.colour & 0xFF);
    value += c.height;
    flag += c.gloss & 1u;
    gloss += c.gloss & 0xFEu;
    metal += c.metal;
  }
  CPaintCell Result(uint64_t n, uint32_t* k) const {
    CPaintCell out = kEmptyCell;
    if (alpha != 0) {
      out.colour = static_cast<uint32_t>(alpha / n) << 24 | static_cast<uint32_t>(red / alpha) << 16 |
                   static_cast<uint32_t>(green / alpha) << 8 | static_cast<uint32_t>(blue / alpha);
    }
    out.height = static_cast<uint16_t>(value / n);
    out.gloss = static_cast<uint8_t>((flag > n / 2 ? 1u : 0u) | ((gloss / n) & 0xFEu));
    out.metal = static_cast<uint8_t>(metal / n);
    *k = static_cast<uint32_t>(share / n);
    return out;
  }
};

// Sums of the footprint averages with float weights (distortion path).
struct WeightedSums {
  double total = 0, alpha = 0, red = 0, green = 0, blue = 0, value = 0, flag = 0, gloss = 0, metal = 0, share = 0;

  void Add(const CPaintCell& c, double w) {
    const double a = static_cast<double>(c.colour >> 24);
    alpha += a * w;
    red += static_cast<double>((c.colour >> 16) & 0xFF) * a * w;
    green += static_cast<double>((c.colour >> 8) & 0xFF) * a * w;
    blue += static_cast<double>(c.colour & 0xFF) * a * w;
    value += static_cast<double>(c.height) * w;
    flag += static_cast<double>(c.gloss & 1u) * w;
    gloss += static_cast<double>(c.gloss & 0xFEu) * w;
    metal += static_cast<double>(c.metal) * w;
  }
  CPaintCell Result(uint32_t* k) const {
    CPaintCell out = kEmptyCell;
    *k = 0;
    if (!(total > 0.0)) return out;
    if (alpha > 0.0) {
      out.colour = RoundToByte(alpha / total) << 24 | RoundToByte(red / alpha) << 16 |
                   RoundToByte(green / alpha) << 8 | RoundToByte(blue / alpha);
    }
    out.height = static_cast<uint16_t>(std::clamp(std::nearbyint(value / total), 0.0, 65535.0));
    const uint32_t bits = static_cast<uint32_t>(std::clamp(std::trunc(gloss / total), 0.0, 255.0));
    out.gloss = static_cast<uint8_t>((flag / total > 0.5 ? 1u : 0u) | (bits & 0xFEu));
    out.metal = static_cast<uint8_t>(std::clamp(std::trunc(metal / total), 0.0, 255.0));
    *k = RoundToByte(share / total);
    return out;
  }
};

}  // namespace

ResultCode CPaintCellNav::RenderTransformed(CPaintCellNav* source, const TransformRecord& record, CImage16* mask,
                                            int32_t takeSourceTiles) {
  if (source == nullptr || source->map_ == map_) return kResultBadParameter;
  // A walk over a map that could not be made resident reads nothing real;
  // rendering from it would replace the paint by emptiness.
  if (valid_ == 0 || source->valid_ == 0) return kResultInvalidObject;

  const int32_t ws = source->width_ > 0 ? source->width_ : 0;
  const int32_t hs = source->height_ > 0 ? source->height_ : 0;
  const Rect targetBounds = map_->GetBounds();
  const float wt = static_cast<float>(targetBounds.right);
  const float ht = static_cast<float>(targetBounds.bottom);
  const float wsf = static_cast<float>(ws);
  const float hsf = static_cast<float>(hs);
  const bool mirrorH = record.mirrorHorizontal != 0;
  const bool mirrorV = record.mirrorVertical != 0;
  const bool distortion = record.mode == kTransformModeBilinear || record.mode == kTransformModePerspective;

  int32_t wholeCell = 0;
  if (record.rotation == 0.0f && record.scaleX == 1.0f && record.scaleY == 1.0f) wholeCell = AskWholeCellMove();

  // Distortions live on the stack: their making cannot fail.
  std::optional<CDistortion::CPerspective> perspective;
  std::optional<CDistortion::CBilinear> bilinear;
  std::optional<CDistortion::CPerspective> second;
  const CDistortion::CDistortionBase* first = nullptr;
  if (distortion) {
    RRect rect = record.sourceRect;
    if (mirrorH) std::swap(rect.left, rect.right);
    if (mirrorV) std::swap(rect.top, rect.bottom);
    if (record.mode == kTransformModePerspective) {
      first = &perspective.emplace(record.corners, rect);
    } else {
      first = &bilinear.emplace(record.corners, rect);
    }
    if (UsesSecondPerspective(record)) second.emplace(record.secondCorners, record.secondRect);
  }

  // The in-place reader: the paint that stays under the carried paint, read
  // at target positions.
  CPaintCellNav inPlace(source->map_);
  CPaintCellMap* inPlaceMap = inPlace.IsValid() != 0 ? inPlace.GetMap() : nullptr;
  std::optional<CImNav16> maskNav;
  if (mask != nullptr) maskNav.emplace(mask);
  const CImNav16* levels = maskNav.has_value() && maskNav->IsValid() != 0 ? &*maskNav : nullptr;

  const SourceView view{source->map_, source->rect_, ws, hs, levels};
  // Each reader and the writer keep their current tile while the walk stays
  // inside it.
  TileReader here(inPlaceMap);
  TileWriter writer(map_);
  TileReader cells(view.map);
  CellSampler sampler(view, source->width_, source->height_);

  // The ending every path shares: fade the carried cell by its share, lay it
  // over what stays in place, write it.
  auto finish = [&](int32_t x, int32_t y, CPaintCell carried, uint32_t share) {
    if (levels != nullptr) {
      if (share < 255) carried.Blend(kEmptyCell, 255 - share);
      const uint32_t stays = view.MaskAt(x, y);
      const CPaintCell* staying = inPlaceMap != nullptr && stays != 0 ? here.At(x, y) : nullptr;
      if (staying != nullptr) {
        CPaintCell out = *staying;
        out.Blend(kEmptyCell, 255 - stays);
        out.CompositeOver(carried);
        carried = out;
      }
    }
    writer.Write(x, y, carried);
  };

  const int32_t left = rect_.left;
  const int32_t top = rect_.top;

  if (distortion) {
    const float shiftX = (wt - wsf) / 2.0f;
    const float shiftY = (ht - hsf) / 2.0f;
    // A target corner carried into the source, and whether it lands outside.
    struct Corner {
      Vec2 at;
      bool outside;
    };
    auto carry = [&](int32_t x, int32_t y) {
      Vec2 r;
      first->QuadToRectUnclipped(&r, Vec2{static_cast<float>(x), static_cast<float>(y)});
      r.x -= shiftX;
      r.y -= shiftY;
      if (second.has_value()) second->RectToQuad(&r, r);
      // The source is the closed square 0..Ws by 0..Hs: a corner on its
      // far edge is the far edge of the last cell, not outside it, so an
      // untouched distortion keeps the last column and row.
      const bool outside = !(r.x >= 0.0f && r.x <= wsf && r.y >= 0.0f && r.y <= hsf) || ws == 0 || hs == 0;
      return Corner{r, outside};
    };
    for (int32_t i = 0; i < height_; ++i) {
      const int32_t y = top + i;
      // Neighbouring cells share two corners: the right-hand pair of one cell
      // is the left-hand pair of the next, so each is carried once per row.
      Corner upperLeft = carry(left, y);
      Corner lowerLeft = carry(left, y + 1);
      for (int32_t j = 0; j < width_; ++j) {
        const int32_t x = left + j;
        const Corner upperRight = carry(x + 1, y);
        const Corner lowerRight = carry(x + 1, y + 1);
        const Vec2 p[4] = {upperLeft.at, upperRight.at, lowerLeft.at, lowerRight.at};
        const bool outside = upperLeft.outside || upperRight.outside || lowerLeft.outside || lowerRight.outside;
        upperLeft = upperRight;
        lowerLeft = lowerRight;
        if (outside) {
          finish(x, y, kEmptyCell, 0);
          continue;
        }
        const float fw = (std::fabs(p[1].x - p[0].x) + std::fabs(p[3].x - p[2].x) + std::fabs(p[2].x - p[0].x) +
                          std::fabs(p[3].x - p[1].x)) / 4.0f;
        const float fh = (std::fabs(p[1].y - p[0].y) + std::fabs(p[3].y - p[2].y) + std::fabs(p[2].y - p[0].y) +
                          std::fabs(p[3].y - p[1].y)) / 4.0f;
        const float cx = (p[0].x + p[1].x + p[2].x + p[3].x) / 4.0f;
        const float cy = (p[0].y + p[1].y + p[2].y + p[3].y) / 4.0f;

        if (fw < 0.5f && fh < 0.5f) {
          uint32_t share = 255;
          if (levels != nullptr) share = 255 - view.MaskSampleAt(cx - 0.5f, cy - 0.5f);
          finish(x, y, sampler.At(cx - 0.5f, cy - 0.5f), share);
          continue;
        }

        const int32_t u0 = TruncClamp(cx - fw, ws - 1);
        const int32_t u1 =
            std::floor(cx - fw) == std::floor(cx + fw) ? u0 : TruncClamp(cx + fw + 1.0f, ws - 1);
        const int32_t v0 = TruncClamp(cy - fh, hs - 1);
        const int32_t v1 =
            std::floor(cy - fh) == std::floor(cy + fh) ? v0 : TruncClamp(cy + fh + 1.0f, hs - 1);
        auto weightX = [&](int32_t u) {
          const float fu = static_cast<float>(u);
          return (1.0f - Clamp01(cx - fw - fu)) * Clamp01(cx + fw - fu);
        };
        auto weightY = [&](int32_t v) {
          const float fv = static_cast<float>(v);
          return (1.0f - Clamp01(cy - fh - fv)) * Clamp01(cy + fh - fv);
        };

        WeightedSums sums;
        if (fw >= 0.5f && fh >= 0.5f) {
          for (int32_t v = v0; v <= v1; ++v) {
            const float wv = weightY(v);
            if (!(wv > 0.0f)) continue;
            for (int32_t u = u0; u <= u1; ++u) {
              const double w = static_cast<double>(weightX(u)) * static_cast<double>(wv);
              if (!(w > 0.0)) continue;
              sums.total += w;
              const CPaintCell* cell = view.CellAt(cells, u, v);
              if (cell != nullptr) sums.Add(*cell, w);
              if (levels != nullptr) {
                sums.share += static_cast<double>(255 - view.MaskAt(view.rect.left + u, view.rect.top + v)) * w;
              }
            }
          }
        } else if (fw >= 0.5f) {
          for (int32_t u = u0; u <= u1; ++u) {
            const double w = weightX(u);
            if (!(w > 0.0)) continue;
            sums.total += w;
            const float su = static_cast<float>(u);
            const CPaintCell sample = sampler.At(su, cy - 0.5f);
            if (sample.IsEmpty() == 0) sums.Add(sample, w);
            if (levels != nullptr) sums.share += static_cast<double>(255 - view.MaskSampleAt(su, cy - 0.5f)) * w;
          }
        } else {
          for (int32_t v = v0; v <= v1; ++v) {
            const double w = weightY(v);
            if (!(w > 0.0)) continue;
            sums.total += w;
            const float sv = static_cast<float>(v);
            const CPaintCell sample = sampler.At(cx - 0.5f, sv);
            if (sample.IsEmpty() == 0) sums.Add(sample, w);
            if (levels != nullptr) sums.share += static_cast<double>(255 - view.MaskSampleAt(cx - 0.5f, sv)) * w;
          }
        }
        uint32_t share = 0;
        const CPaintCell carried = sums.Result(&share);
        finish(x, y, carried, levels != nullptr ? share : 255);
      }
    }
    return kResultSuccess;
  }

  const bool affine = record.rotation != 0.0f || record.scaleX != 1.0f || record.scaleY != 1.0f || mirrorH || mirrorV;
  if (affine) {
    const float theta = record.rotation * 6.2831855f;
    const float cs = SnapUnit(std::cos(theta));
    const float sn = SnapUnit(std::sin(theta));
    const float ix = 1.0f / record.scaleX;
    const float iy = 1.0f / record.scaleY;
    const float ex = mirrorH ? -1.0f : 1.0f;
    const float ey = mirrorV ? -1.0f : 1.0f;
    const float txm = mirrorH ? -record.offsetX : record.offsetX;
    const float tym = mirrorV ? -record.offsetY : record.offsetY;

    const float dx = wt / 2.0f - static_cast<float>(left);
    const float dy = ht / 2.0f - static_cast<float>(top);
    float hx = (cs * dx - sn * dy) * ix;
    float hy = (cs * dy + sn * dx) * iy;
    if (mirrorH) hx = -hx;
    if (mirrorV) hy = -hy;
    float ox = wsf / 2.0f - hx;
    float oy = hsf / 2.0f - hy;
    const float ocs = cs;
    const float osn = mirrorH == mirrorV ? sn : -sn;
    ox -= (txm * ocs - tym * osn) * ix;
    oy -= (txm * osn + tym * ocs) * iy;
    if (wholeCell != 0) {
      ox = std::nearbyint(ox);
      oy = std::nearbyint(oy);
    }
    // Steps per target column and row.
    const float ax = cs * ix * ex;
    const float bx = -sn * ix * ex;
    const float ay = sn * iy * ey;
    const float by = cs * iy * ey;
    // The position taken for a target cell is where its top-left corner
    // lands. Where the mapping turns an axis round (a mirror, a half or
    // quarter turn) that corner is the far side of the source footprint, so
    // the position moves back to the footprint's near side: by one cell for a
    // mirror, and likewise for the turns.
    ox += (ax + bx - ix) / 2.0f;
    oy += (ay + by - iy) / 2.0f;

    for (int32_t i = 0; i < height_; ++i) {
      const float fi = static_cast<float>(i);
      for (int32_t j = 0; j < width_; ++j) {
        const float fj = static_cast<float>(j);
        const float sxp = ax * fj + bx * fi + ox;
        const float syp = ay * fj + by * fi + oy;
        const int32_t x = left + j;
        const int32_t y = top + i;

        if (ix < 2.0f && iy < 2.0f) {
          uint32_t share = 255;
          if (levels != nullptr) share = 255 - view.MaskSampleAt(sxp, syp);
          finish(x, y, share > 0 ? sampler.At(sxp, syp) : kEmptyCell, share);
          continue;
        }

        // Boxes are end-exclusive and so run up to Ws and Hs: the last
        // source column and row belong to the boxes that reach them.
        IntegerSums sums;
        uint64_t n = 0;
        if (ix >= 2.0f && iy >= 2.0f) {
          const int32_t u0 = TruncClamp(sxp, ws);
          const int32_t u1 = TruncClamp(sxp + ix, ws);
          const int32_t v0 = TruncClamp(syp, hs);
          const int32_t v1 = TruncClamp(syp + iy, hs);
          n = u1 > u0 && v1 > v0 ? static_cast<uint64_t>(u1 - u0) * static_cast<uint64_t>(v1 - v0) : 0;
          if (n > 0) {
            for (int32_t v = v0; v < v1; ++v) {
              for (int32_t u = u0; u < u1; ++u) {
                const CPaintCell* cell = view.CellAt(cells, u, v);
                if (cell != nullptr) sums.Add(*cell);
                if (levels != nullptr) sums.share += 255 - view.MaskAt(view.rect.left + u, view.rect.top + v);
              }
            }
          }
        } else if (ix >= 2.0f) {
          const int32_t u0 = TruncClamp(sxp, ws);
          const int32_t u1 = TruncClamp(sxp + ix, ws);
          n = u1 > u0 ? static_cast<uint64_t>(u1 - u0) : 0;
          for (int32_t u = u0; n > 0 && u < u1; ++u) {
            const float su = static_cast<float>(u);
            const CPaintCell sample = sampler.At(su, syp);
            if (sample.IsEmpty() == 0) sums.Add(sample);
            if (levels != nullptr) sums.share += 255 - view.MaskSampleAt(su, syp);
          }
        } else {
          const int32_t v0 = TruncClamp(syp, hs);
          const int32_t v1 = TruncClamp(syp + iy, hs);
          n = v1 > v0 ? static_cast<uint64_t>(v1 - v0) : 0;
          for (int32_t v = v0; n > 0 && v < v1; ++v) {
            const float sv = static_cast<float>(v);
            const CPaintCell sample = sampler.At(sxp, sv);
            if (sample.IsEmpty() == 0) sums.Add(sample);
            if (levels != nullptr) sums.share += 255 - view.MaskSampleAt(sxp, sv);
          }
        }
        if (n == 0) {
          finish(x, y, kEmptyCell, 0);
          continue;
        }
        uint32_t share = 0;
        const CPaintCell carried = sums.Result(n, &share);
        finish(x, y, carried, levels != nullptr ? share : 255);
      }
    }
    return kResultSuccess;
  }

  // The shift path, in 8-bit fixed point. The target navigator's left and top
  // count as in the other paths (0 for the map transform).
  auto start = [wholeCell](float sourceSize, float targetSize, float offset, int32_t origin) {
    const double fixed = static_cast<double>(sourceSize) * 128.0 -
                         (static_cast<double>(targetSize) / 2.0 * 256.0 +
                          std::nearbyint(static_cast<double>(offset) * 256.0)) +
                         static_cast<double>(origin) * 256.0;
    // Offsets beyond any map leave every cell outside; kept in range so the
    // conversion stays defined.
    const double rounded = std::nearbyint(fixed);
    // NaN counts as far off too.
    const double bounded = rounded < -1.0e9 ? -1.0e9 : (rounded <= 1.0e9 ? rounded : 1.0e9);
    int32_t value = static_cast<int32_t>(bounded);
    if (wholeCell != 0) value = static_cast<int32_t>(static_cast<uint32_t>(value + 128) & ~uint32_t{255});
    return value;
  };
  const int32_t x0 = start(wsf, wt, record.offsetX, left);
  const int32_t y0 = start(hsf, ht, record.offsetY, top);
  const uint32_t fx = static_cast<uint32_t>(x0 & 255);
  const uint32_t fy = static_cast<uint32_t>(y0 & 255);
  const int32_t c0 = x0 >> 8;
  const int32_t r0 = y0 >> 8;
  // Whole cells move tile row by tile row; the cell-by-cell walk below stays
  // as the form they are checked against. A map moved within itself keeps
  // the walk, whose order its reads depend on.
  if (fx == 0 && fy == 0 && levels == nullptr && view.map != map_ && CurrentRowTarget() != kRowReference) {
    const Rect targetRect{left, top, left + width_, top + height_};
    std::optional<SourceTilePool> pool;
    if (takeSourceTiles != 0 && targetRect == map_->GetBounds() && source->rect_ == view.map->GetBounds()) {
      pool.emplace(view.map);
    }
    MoveWholeCells(map_, targetRect, view, c0, r0, pool ? &*pool : nullptr);
    return kResultSuccess;
  }
  // Each row reads its two source rows once, left to right: the right-hand
  // pair of one cell is the left-hand pair of the next.
  TileReader upper(view.map);
  TileReader lower(view.map);
  for (int32_t i = 0; i < height_; ++i) {
    const int32_t v = r0 + i;
    const CPaintCell* tl = view.CellAt(upper, c0, v);
    const CPaintCell* bl = view.CellAt(lower, c0, v + 1);
    for (int32_t j = 0; j < width_; ++j) {
      const int32_t u = c0 + j;
      const CPaintCell* tr = view.CellAt(upper, u + 1, v);
      const CPaintCell* br = view.CellAt(lower, u + 1, v + 1);
      uint32_t share = 255;
      if (levels != nullptr) {
        // Positions beyond the mask's neighbourhood read 0 without forming a
        // 16.16 value that would not fit.
        const int32_t mu = u + view.rect.left;
        const int32_t mv = v + view.rect.top;
        if (mu >= -1 && mv >= -1 && mu < levels->GetWidth() && mv < levels->GetHeight() && mu < 32767 &&
            mv < 32767) {
          share = 255 - levels->Sample(mu * 65536 + static_cast<int32_t>(fx) * 256,
                                       mv * 65536 + static_cast<int32_t>(fy) * 256, 1);
        }
      }
      CPaintCell carried = kEmptyCell;
      if (share > 0 && (tl != nullptr || tr != nullptr || bl != nullptr || br != nullptr)) {
        carried.Interpolate(tl != nullptr ? *tl : kEmptyCell, tr != nullptr ? *tr : kEmptyCell,
                            bl != nullptr ? *bl : kEmptyCell, br != nullptr ? *br : kEmptyCell, fx, fy);
      }
      finish(left + j, top + i, carried, share);
      tl = tr;
      bl = br;
    }
  }
  return kResultSuccess;
}

ResultCode CPaintCellMap::Transform(const TransformRecord& record, int32_t width, int32_t height, CImage16* mask) {
  // A paged-out map is brought in for the rebuild and sent out again with
  // its new paint.
  return WithTilesResident([&]() -> ResultCode {
    CPaintCellMap scratch;
    ResultCode result = scratch.Resize(width, height);
    if (result != kResultSuccess) return result;
    CPaintCellNav from(this);
    if (from.IsValid() == 0) return kResultFileReadWriteError;
    CPaintCellNav to(&scratch);
    // The old paint goes once the new is made: its tiles may become the new ones.
    result = to.RenderTransformed(&from, record, mask, 1);
    if (result != kResultSuccess) return result;
    to.ReleaseLocks();
    from.ReleaseLocks();
    DeleteTiles();
    DeleteTransitTiles();
    // The scratch map's tables are already sized for the new size and hold
    // the new tiles: taking them whole leaves no step that can fail between
    // dropping the old paint and having the new, so the tables, the size and
    // the bounds always agree. The scratch map leaves with the old, emptied
    // tables.
    std::swap(tiles_.size, scratch.tiles_.size);
    std::swap(tiles_.data, scratch.tiles_.data);
    std::swap(transitTiles_.size, scratch.transitTiles_.size);
    std::swap(transitTiles_.data, scratch.transitTiles_.data);
    bounds_ = Rect{0, 0, width, height};
    sized_ = 1;
    return kResultSuccess;
  });
}
