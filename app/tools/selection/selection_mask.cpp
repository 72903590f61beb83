// The whole-mask operations and the display of the selection.
#include "app/tools/selection/selection_mask.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_map.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/paint_layer.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/core/array.h"
#include "framework/core/timer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"

namespace {

SelectionDisplayState g_display;

constexpr double kTwoPi = 6.283185307179586476925;
// The undo manager joins moves that follow each other within this time.
constexpr uint32_t kMoveCoalesceMs = 3000;
// The outline is invalidated in blocks of this many pixels a side.
constexpr int32_t kOutlineBlock = 100;

CSelectionBackdrop* MainBackdrop() { return GetCanvasViewHost()->GetSelectionBackdrop(); }

void AnnounceMaskChange(CCanvas* canvas) { canvas->SendToUIManagerFlagged(kMessageSelectionChanging, canvas, 0, 0); }

int32_t BrushIsCurrent() {
  const CSelectionTool* tool = CurrentSelectionTool();
  return tool != nullptr && tool->mode == kSelectionBrush ? 1 : 0;
}

void InvalidateView(CCanvas* canvas, const Rect& rect) {
  if (canvas->viewWidget != nullptr && !rect.IsEmpty()) canvas->viewWidget->InvalidateRect(rect, 0);
}

void RefreshView(CCanvas* canvas, int32_t refresh) {
  if (canvas->viewWidget != nullptr) canvas->viewWidget->InvalidateFrame(refresh);
}

Rect OffsetBy(const Rect& r, Point d) { return Rect{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y}; }

// The inverse of the canvas's view mapping: which cell a backdrop pixel shows,
// as an affine map. The float form gives canvas offsets of view offsets; the
// fixed-point form (16.16) lets the pixel loops step without trigonometry.
struct ViewToCells {
  double originX = 0.0, originY = 0.0;  // the cell position of pixel (0, 0)
  double rightX = 0.0, rightY = 0.0;    // one pixel to the right
  double downX = 0.0, downY = 0.0;      // one row down
};

ViewToCells MapViewToCells(const CCanvas& canvas) {
  // As CCanvas::ViewToCanvas: the view rectangle's centre, turned back by
  // the view's rotation, scaled by the zoom, then mirrored.
  const Rect& v = canvas.viewRect;
  const double centreX = (v.left + v.right) >> 1;
  const double centreY = (v.top + v.bottom) >> 1;
  const double k = 1.0 / canvas.zoom;
  const double angle = static_cast<double>(canvas.rotation) * -kTwoPi;
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  ViewToCells m;
  m.rightX = cs * k;
  m.rightY = sn * k;
  m.downX = -sn * k;
  m.downY = cs * k;
  m.originX = ((centreX - v.left) - (centreX * cs - centreY * sn)) * k;
  m.originY = ((centreY - v.top) - (centreX * sn + centreY * cs)) * k;
  if (canvas.flipX != 0) {
    m.originX = canvas.width - m.originX;
    m.rightX = -m.rightX;
    m.downX = -m.downX;
  }
  if (canvas.flipY != 0) {
    m.originY = canvas.height - m.originY;
    m.rightY = -m.rightY;
    m.downY = -m.downY;
  }
  return m;
}

struct FixedViewToCells {
  int64_t originX, originY, rightX, rightY, downX, downY;
};

FixedViewToCells ToFixed(const ViewToCells& m) {
  auto fixed = [](double v) { return static_cast<int64_t>(std::llround(v * 65536.0)); };
  return FixedViewToCells{fixed(m.originX), fixed(m.originY), fixed(m.rightX),
                          fixed(m.rightY),  fixed(m.downX),   fixed(m.downY)};
}

// The pixels [*first, *end) of row y that may show a cell of the canvas: a
// pixel more than the exact bounds each side, so that the per-pixel test
// decides at the edges.
void CanvasSpanOfRow(const FixedViewToCells& map, int32_t y, int64_t cellsWide, int64_t cellsHigh, int32_t* first,
                     int32_t* end) {
  double lo = -1e18;
  double hi = 1e18;
  // Each coordinate c(x) = base + x * step must stay within [0, limit).
  auto keep = [&](int64_t base, int64_t step, int64_t limit) {
    if (step == 0) {
      if (base < 0 || base >= limit) {
        lo = 1.0;
        hi = 0.0;
      }
      return;
    }
    double a = -static_cast<double>(base) / static_cast<double>(step);
    double b = static_cast<double>(limit - base) / static_cast<double>(step);
    if (a > b) std::swap(a, b);
    lo = std::max(lo, a);
    hi = std::min(hi, b);
  };
  keep(map.originX + y * map.downX, map.rightX, cellsWide << 16);
  keep(map.originY + y * map.downY, map.rightY, cellsHigh << 16);
  if (!(lo <= hi)) {
    *first = 0;
    *end = 0;
    return;
  }
  *first = static_cast<int32_t>(std::clamp(std::floor(lo) - 1.0, -1.0, 1e9));
  *end = static_cast<int32_t>(std::clamp(std::ceil(hi) + 2.0, -1.0, 1e9));
}

// The bits of an outline row, bit (x % 32) of word x / 32 for pixel x.
inline uint32_t* BitRow(const CImNav& bits, int32_t y) { return reinterpret_cast<uint32_t*>(bits.GetRow(y)); }

inline bool BitAt(const uint32_t* row, int32_t x) { return ((row[x >> 5] >> (x & 31)) & 1u) != 0; }

// The backdrop's outline bitmap when it has pixels and fits the backdrop (as
// high, and wide enough for every pixel); else null.
CImage* FittingBitmap(CSelectionBackdrop* backdrop, Point* size) {
  if (backdrop->GetSelectionBackdropSize(size) == 0) *size = Point{};
  CImage* bitmap = backdrop->GetOutlineBitmap();
  if (bitmap == nullptr || bitmap->HasPixels() == 0 || bitmap->GetHeight() != size->y ||
      bitmap->GetWidth() < OutlineWordsForWidth(size->x))
    return nullptr;
  return bitmap;
}

// Clears every bit of a set pixel whose eight neighbours are set too, so that
// the one-pixel boundary of the selected region is left. The rectangle's
// first and last rows and columns keep their bits; every test reads the bits
// as they were before the pass.
ResultCode ThinOutline(const CImNav& bits, const Rect& rect) {
  if (rect.Width() < 3 || rect.Height() < 3) return kResultSuccess;
  const int32_t firstWord = rect.left >> 5;
  const int32_t lastWord = (rect.right - 1) >> 5;
  const int32_t words = lastWord - firstWord + 1;
  // Three original rows with a spare word each side, so that neighbours
  // across word edges read as 0 past the rectangle.
  vCArray<uint32_t> store;
  if (store.SetCount(3 * (words + 2)) != kResultSuccess) return kResultOutOfMemory;
  uint32_t* rows[3] = {store.data, store.data + words + 2, store.data + 2 * (words + 2)};
  auto load = [&](uint32_t* into, int32_t y) {
    into[0] = 0;
    into[words + 1] = 0;
    std::copy(BitRow(bits, y) + firstWord, BitRow(bits, y) + lastWord + 1, into + 1);
  };
  // Bits that have both horizontal neighbours set.
  auto across = [](const uint32_t* r, int32_t i) {
    return r[i] & ((r[i] << 1) | (r[i - 1] >> 31)) & ((r[i] >> 1) | (r[i + 1] << 31));
  };
  load(rows[0], rect.top);
  load(rows[1], rect.top + 1);
  for (int32_t y = rect.top + 1; y < rect.bottom - 1; ++y) {
    load(rows[2], y + 1);
    uint32_t* out = BitRow(bits, y);
    for (int32_t i = 1; i <= words; ++i) {
      const int32_t word = firstWord + i - 1;
      // Only the columns strictly inside the rectangle may lose their bit.
      const int32_t from = std::max(rect.left + 1, word << 5) - (word << 5);
      const int32_t to = std::min(rect.right - 2, (word << 5) + 31) - (word << 5);
      if (from > to) continue;
      const uint32_t columns = (to - from == 31) ? 0xFFFFFFFFu : (((1u << (to - from + 1)) - 1u) << from);
      const uint32_t inner = across(rows[0], i) & across(rows[1], i) & across(rows[2], i);
      out[word] = rows[1][i] & ~(inner & columns);
    }
    std::rotate(rows, rows + 1, rows + 3);
  }
  return kResultSuccess;
}

// The bounds of the set bits of a rectangle of the bitmap; empty when none.
Rect SetBitBounds(const CImNav& bits, const Rect& area) {
  Rect found{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = BitRow(bits, y);
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t word = area.left >> 5; word <= (area.right - 1) >> 5; ++word) {
      uint32_t w = row[word];
      const int32_t base = word << 5;
      if (base < area.left) w &= 0xFFFFFFFFu << (area.left - base);
      if (base + 31 >= area.right) w &= 0xFFFFFFFFu >> (base + 32 - area.right);
      if (w == 0) continue;
      if (first < 0) first = base + __builtin_ctz(w);
      last = base + 31 - __builtin_clz(w);
    }
    if (first < 0) continue;
    found.left = std::min(found.left, first);
    found.right = std::max(found.right, last + 1);
    found.top = std::min(found.top, y);
    found.bottom = y + 1;
  }
  return found.right < found.left ? Rect{} : found;
}

// The frame of every whole-mask edit: the change notice, one undo record over
// the whole mask, the new selection-active flag and the outline. `change`
// changes the cells and answers the new flag.
template <typename Change>
ResultCode EditWholeMask(CCanvas* canvas, Change change) {
  CSelectionBackdrop* backdrop = MainBackdrop();
  AnnounceMaskChange(canvas);
  int32_t active = 0;
  // A begin refused while a stroke's snapshot is open is neither staged
  // into nor committed: that would end the stroke's record early.
  bool recorded = false;
  {
    CImNav16 mask(canvas->selectionMask);
    if (canvas->selectionMask == nullptr || mask.IsValid() == 0) return kResultOutOfMemory;
    recorded = canvas->BeginLayerSnapshot(kUndoSelection) == kResultSuccess;
    if (recorded) canvas->SnapshotRegion(Rect{0, 0, mask.GetWidth(), mask.GetHeight()});
    active = change(mask);
  }
  canvas->SetSelectionFlag(active);
  const ResultCode drawn = RenderSelectionMaskToView(canvas, backdrop);
  if (recorded) canvas->CommitLayerSnapshot();
  return drawn;
}

// Every cell with a masked amount gets 0 (selected); the low bytes stay.
void SelectEveryCell(CImNav16& mask) {
  for (int32_t y = 0; y < mask.GetHeight(); ++y) {
    uint16_t* row = mask.GetRow(y);
    for (int32_t x = 0; x < mask.GetWidth(); ++x) row[x] &= 0x00FFu;
  }
}

}  // namespace

SelectionDisplayState& GetSelectionDisplayState() { return g_display; }

// ---- the whole-mask edits ----

ResultCode SelectAllMask(CCanvas* canvas) {
  if (canvas == nullptr) return kResultSuccess;
  return EditWholeMask(canvas, [](CImNav16& mask) {
    SelectEveryCell(mask);
    return 1;
  });
}

ResultCode ClearSelectionMask(CCanvas* canvas) {
  if (canvas == nullptr || canvas->hasSelection == 0) return kResultSuccess;
  return EditWholeMask(canvas, [](CImNav16& mask) {
    SelectEveryCell(mask);
    return 0;
  });
}

ResultCode InvertSelectionMask(CCanvas* canvas) {
  if (canvas == nullptr) return kResultSuccess;
  return EditWholeMask(canvas, [](CImNav16& mask) {
    int32_t anySelected = 0;
    for (int32_t y = 0; y < mask.GetHeight(); ++y) {
      uint16_t* row = mask.GetRow(y);
      for (int32_t x = 0; x < mask.GetWidth(); ++x) {
        if ((row[x] >> 8) < 255) anySelected = 1;
        row[x] ^= 0xFF00u;
      }
    }
    return anySelected;
  });
}

ResultCode SelectLayerContents(CCanvas* canvas, CLayerBase* layerBase) {
  if (canvas == nullptr || layerBase == nullptr) return kResultSuccess;
  CLayer* layer = AsPaintLayer(layerBase);
  if (layer == nullptr) return kResultSuccess;
  CPaintCellNav cells(layer->GetCells());
  if (cells.IsValid() == 0) return kResultOutOfMemory;
  return EditWholeMask(canvas, [&](CImNav16& mask) {
    int32_t anyMasked = 0;
    const int32_t w = std::min(mask.GetWidth(), cells.GetWidth());
    for (int32_t y = 0; y < mask.GetHeight(); ++y) {
      uint16_t* row = mask.GetRow(y);
      if (y < cells.GetHeight()) cells.BeginRow(y);
      for (int32_t x = 0; x < mask.GetWidth(); ++x) {
        const CPaintCell* cell = y < cells.GetHeight() && x < w ? cells.Next() : nullptr;
        // Where the layer has no tile nothing is selected.
        const uint32_t alpha = cell != nullptr ? cell->colour >> 24 : 0;
        const uint32_t masked = 255 - alpha;
        if (masked != 0) anyMasked = 1;
        row[x] = static_cast<uint16_t>((masked << 8) | (row[x] & 0xFFu));
      }
    }
    return anyMasked;
  });
}

ResultCode LoadSelectionMask(CCanvas* canvas, vCStream* stream) {
  if (canvas == nullptr) return kResultSuccess;
  AnnounceMaskChange(canvas);
  CImage8 stored;
  const ResultCode read = ReadImage(stream, &stored, nullptr);
  if (read != kResultSuccess) return read;
  CImNav8 picture(&stored);
  CImNav16 mask(canvas->selectionMask);
  if (canvas->selectionMask == nullptr || mask.IsValid() == 0 || picture.IsValid() == 0) return kResultOutOfMemory;
  int32_t anyMasked = 0;
  for (int32_t y = 0; y < mask.GetHeight(); ++y) {
    uint16_t* row = mask.GetRow(y);
    const uint8_t* source = y < picture.GetHeight() ? picture.GetRow(y) : nullptr;
    for (int32_t x = 0; x < mask.GetWidth(); ++x) {
      // What the stored mask does not cover stays selected.
      const uint32_t masked = source != nullptr && x < picture.GetWidth() ? source[x] : 0;
      if (masked != 0) anyMasked = 1;
      row[x] = static_cast<uint16_t>((masked << 8) | (row[x] & 0xFFu));
    }
  }
  canvas->SetSelectionFlag(anyMasked);
  return RenderSelectionMaskToView(canvas, MainBackdrop());
}

ResultCode PanSelectionMask(CCanvas* canvas, CSelectionBackdrop* backdrop, int32_t coalesce, int32_t refresh, float dx,
                            float dy) {
  if (canvas == nullptr) return kResultSuccess;
  if ((dx == 0.0f && dy == 0.0f) || canvas->hasSelection == 0) {
    if (refresh != 0 && backdrop != nullptr) backdrop->RefreshSelectionBackdrop();
    return kResultSuccess;
  }
  const uint32_t now = plat::MillisecondClock();
  CCanvasDocumentServices* services = GetCanvasDocumentServices();
  CCanvasUndoSnapshots* undo = services != nullptr ? services->GetDocumentUndo(canvas) : nullptr;
  const bool joins = coalesce != 0 && undo != nullptr && undo->GetLastRecordType() == kUndoSelectionMove &&
                     now - g_display.lastMoveTime <= kMoveCoalesceMs;
  g_display.lastMoveTime = now;

  // The view offset in cells.
  const ViewToCells map = MapViewToCells(*canvas);
  double ox = dx * map.rightX + dy * map.downX;
  double oy = dx * map.rightY + dy * map.downY;
  if (AskWholeCellMove() != 0) {
    ox = std::nearbyint(ox);
    oy = std::nearbyint(oy);
  }

  CImNav16 mask(canvas->selectionMask);
  if (canvas->selectionMask == nullptr || mask.IsValid() == 0) return kResultOutOfMemory;
  const int32_t width = mask.GetWidth();
  const int32_t height = mask.GetHeight();
  if (height <= 2) return kResultSuccess;
  vCArray<uint8_t> buffers;
  if (buffers.SetCount(2 * width) != kResultSuccess) return kResultOutOfMemory;
  uint8_t* rowBuffer[2] = {buffers.data, buffers.data + width};

  // Refused while a stroke's snapshot is open, the begin is not committed.
  const bool recorded =
      !joins && canvas->BeginLayerSnapshot(coalesce != 0 ? kUndoSelectionMove : kUndoSelection) == kResultSuccess;
  if (recorded) canvas->SnapshotRegion(Rect{0, 0, width, height});
  // In selected amounts, what lies outside the mask samples as not selected.
  for (int32_t y = 0; y < height; ++y) {
    uint16_t* row = mask.GetRow(y);
    for (int32_t x = 0; x < width; ++x) row[x] ^= 0xFF00u;
  }
  // Each row is written back two rows after it was sampled, once no row still
  // to come reads it: downward moves run from the bottom.
  const bool downward = oy > 0.0;
  auto rowAt = [&](int32_t step) { return downward ? height - 1 - step : step; };
  int32_t anyMasked = 0;
  auto writeBack = [&](int32_t step) {
    uint16_t* row = mask.GetRow(rowAt(step));
    const uint8_t* from = rowBuffer[step & 1];
    for (int32_t x = 0; x < width; ++x) {
      if (from[x] != 0) anyMasked = 1;
      row[x] = static_cast<uint16_t>((from[x] << 8) | (row[x] & 0xFFu));
    }
  };
  for (int32_t step = 0; step < height; ++step) {
    if (step >= 2) writeBack(step - 2);
    const int32_t y = rowAt(step);
    uint8_t* into = rowBuffer[step & 1];
    const int32_t sy = static_cast<int32_t>(std::llround((y - oy) * 65536.0));
    for (int32_t x = 0; x < width; ++x) {
      const int32_t sx = static_cast<int32_t>(std::llround((x - ox) * 65536.0));
      into[x] = static_cast<uint8_t>(255 - mask.Sample(sx, sy, 1));
    }
  }
  writeBack(height - 2);
  writeBack(height - 1);

  g_display.panOffset = Point{};
  RefreshView(canvas, 0);
  canvas->SetSelectionFlag(anyMasked);
  const ResultCode drawn = RenderSelectionMaskToView(canvas, backdrop);
  if (refresh != 0 && backdrop != nullptr) backdrop->RefreshSelectionBackdrop();
  if (recorded) canvas->CommitLayerSnapshot();
  return drawn;
}

// ---- the display ----

ResultCode RenderSelectionMaskToView(CCanvas* canvas, CSelectionBackdrop* backdrop) {
  if (canvas == nullptr || backdrop == nullptr) return kResultSuccess;
  Point size;
  CImage* bitmap = FittingBitmap(backdrop, &size);
  if (bitmap == nullptr) return kResultBadParameter;
  CImNav bits(bitmap);
  CImNav16 mask(canvas->selectionMask);
  if (bits.IsValid() == 0 || canvas->selectionMask == nullptr || mask.IsValid() == 0) return kResultOutOfMemory;

  const FixedViewToCells map = ToFixed(MapViewToCells(*canvas));
  const int32_t words = OutlineWordsForWidth(size.x);
  const int64_t cellsWide = mask.GetWidth();
  const int64_t cellsHigh = mask.GetHeight();
  int32_t left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  // The view is walked in tiles, so that a turned view's walk through the
  // mask stays within what the caches hold; each row only over the pixels
  // that can show the canvas.
  constexpr int32_t kTileRows = 32;
  constexpr int32_t kTileColumns = 128;
  int32_t spanFirst[kTileRows];
  int32_t spanEnd[kTileRows];
  for (int32_t bandTop = 0; bandTop < size.y; bandTop += kTileRows) {
    const int32_t bandRows = std::min(kTileRows, size.y - bandTop);
    int32_t bandFirst = size.x;
    int32_t bandEnd = 0;
    for (int32_t r = 0; r < bandRows; ++r) {
      const int32_t y = bandTop + r;
      std::fill(BitRow(bits, y), BitRow(bits, y) + words, 0u);
      int32_t first = 0;
      int32_t end = size.x;
      CanvasSpanOfRow(map, y, cellsWide, cellsHigh, &first, &end);
      spanFirst[r] = std::max(first, 0);
      spanEnd[r] = std::min(end, size.x);
      bandFirst = std::min(bandFirst, spanFirst[r]);
      bandEnd = std::max(bandEnd, spanEnd[r]);
    }
    for (int32_t tileLeft = bandFirst; tileLeft < bandEnd; tileLeft += kTileColumns) {
      for (int32_t r = 0; r < bandRows; ++r) {
        const int32_t y = bandTop + r;
        const int32_t from = std::max(tileLeft, spanFirst[r]);
        const int32_t to = std::min(tileLeft + kTileColumns, spanEnd[r]);
        if (from >= to) continue;
        uint32_t* row = BitRow(bits, y);
        int64_t cx = map.originX + y * map.downX + from * map.rightX;
        int64_t cy = map.originY + y * map.downY + from * map.rightY;
        int32_t first = -1;
        int32_t last = -1;
        auto take = [&](int32_t x, uint32_t masked) {
          if (masked == 255) return;
          if (masked < 128) row[x >> 5] |= 1u << (x & 31);
          if (first < 0) first = x;
          last = x;
        };
        if (map.rightY == 0) {
          // An unturned row reads one row of the mask.
          const int64_t line = cy >> 16;
          if (line < 0 || line >= cellsHigh) continue;
          const uint16_t* cells = mask.GetRow(static_cast<int32_t>(line));
          for (int32_t x = from; x < to; ++x, cx += map.rightX) {
            const int64_t column = cx >> 16;
            if (column >= 0 && column < cellsWide) take(x, cells[column] >> 8);
          }
        } else {
          for (int32_t x = from; x < to; ++x, cx += map.rightX, cy += map.rightY) {
            const int64_t column = cx >> 16;
            const int64_t line = cy >> 16;
            if (column < 0 || line < 0 || column >= cellsWide || line >= cellsHigh) continue;
            take(x, mask.GetRow(static_cast<int32_t>(line))[column] >> 8);
          }
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  canvas->selectionOutOfView = right < 0 ? 1 : 0;
  if (canvas->selectionOutOfView != 0) canvas->SendToUIManagerFlagged(kMessageSelectionOutOfView, canvas, 0, 0);

  const Rect previous = backdrop->outlineRect;
  backdrop->outlineRect = right < 0 ? Rect{} : Rect{left, top, right + 1, bottom + 1};
  backdrop->outlineValid = 1;
  InvalidateView(canvas, backdrop->outlineRect);
  InvalidateView(canvas, previous);
  const ResultCode thinned = ThinOutline(bits, backdrop->outlineRect);
  if (thinned != kResultSuccess) return thinned;
  if (BrushIsCurrent() != 0) RefreshView(canvas, 1);
  return kResultSuccess;
}

ResultCode DrawSelectionOutline(CCanvas* canvas, CSelectionBackdrop* backdrop, int32_t throttle, int32_t refresh) {
  if (canvas == nullptr || backdrop == nullptr) return kResultSuccess;
  if (backdrop->outlineValid == 0 || backdrop->outlineRect.IsEmpty() || canvas->hasSelection == 0) {
    return kResultSuccess;
  }
  if (BrushIsCurrent() != 0) return kResultSuccess;
  if (g_display.overlayDrawn != 0) {
    RefreshView(canvas, 1);
    AnnounceMaskChange(canvas);
    g_display.overlayDrawn = 0;
  }
  const uint32_t start = plat::MillisecondClock();
  // The passes take no longer than the pauses between them.
  if (throttle != 0 && start - g_display.outlineTimerStart < g_display.lastPassMs) return kResultSuccess;
  CTimer pass;  // the millisecond clock at full resolution for the pass

  Point size;
  CImage* bitmap = FittingBitmap(backdrop, &size);
  if (bitmap == nullptr) return kResultSuccess;
  CImNav bits(bitmap);
  if (bits.IsValid() == 0) return kResultOutOfMemory;
  const Rect& outline = backdrop->outlineRect;
  for (int32_t top = outline.top; top < outline.bottom; top += kOutlineBlock) {
    for (int32_t left = outline.left; left < outline.right; left += kOutlineBlock) {
      const Rect block{left, top, std::min(left + kOutlineBlock, outline.right),
                       std::min(top + kOutlineBlock, outline.bottom)};
      InvalidateView(canvas, OffsetBy(SetBitBounds(bits, block), g_display.panOffset));
    }
  }
  if (refresh != 0) backdrop->RefreshSelectionBackdrop();

  const uint32_t end = plat::MillisecondClock();
  g_display.lastPassMs = end - start;
  g_display.outlineTimerStart = end;
  g_display.phase = (end - g_display.animationStart) >> 4;
  return kResultSuccess;
}

namespace {

// Moves one 8-bit channel toward the target by the 8-bit weight k.
inline uint32_t TowardChannel(uint32_t channel, uint32_t target, uint32_t k) {
  if (channel > target) return channel - (((channel - target) * k + 127) >> 8);
  return channel + (((target - channel) * k + 127) >> 8);
}

// The tint of the selection brush: each view pixel moved toward the overlay
// colour by the masked amount its cell will have once the stroke in progress
// is merged.
void DrawBrushOverlay(const SelectionOverlayBand& band, const Rect& area, CCanvas* canvas, const CSelectionTool& tool) {
  CImNav view(band.image);
  CImNav16 mask(canvas->selectionMask);
  if (view.IsValid() == 0 || canvas->selectionMask == nullptr || mask.IsValid() == 0) return;
  CPaintCellMap* cells = nullptr;
  if (CLayer* layer = AsPaintLayer(canvas->GetCurrentLayer())) cells = layer->GetCells();
  const bool stroke = cells != nullptr && cells->IsTransitPresent() != 0 && cells->GetTransitFormat() == 0;
  const uint32_t strength = stroke ? static_cast<uint32_t>(RoundToEven(cells->GetTransitStrength() * 256.0)) : 0;
  const CanvasViewSettings& settings = GetCanvasViewSettings();
  const int64_t opacity = std::max<int64_t>(0, RoundToEven(settings.selectionOverlayOpacity * 256.0));
  const uint32_t colour = settings.selectionOverlayColour & 0x00FFFFFFu;
  const int32_t columns = cells != nullptr ? cells->GetTileColumns() : 1;

  const FixedViewToCells map = ToFixed(MapViewToCells(*canvas));
  const int64_t cellsWide = mask.GetWidth();
  const int64_t cellsHigh = mask.GetHeight();
  for (int32_t y = area.top; y < area.bottom; ++y) {
    CPixel* row = view.GetRow(y);
    int64_t cx = map.originX + y * map.downX + area.left * map.rightX;
    int64_t cy = map.originY + y * map.downY + area.left * map.rightY;
    int32_t tileIndex = -1;
    const uint16_t* transit = nullptr;
    for (int32_t x = area.left; x < area.right; ++x, cx += map.rightX, cy += map.rightY) {
      const int64_t column = cx >> 16;
      const int64_t line = cy >> 16;
      if (column < 0 || line < 0 || column >= cellsWide || line >= cellsHigh) continue;
      const int32_t cellX = static_cast<int32_t>(column);
      const int32_t cellY = static_cast<int32_t>(line);
      int64_t b = mask.GetRow(cellY)[cellX] >> 8;
      if (stroke) {
        const int32_t index = TileIndexOf(cellX, cellY, columns);
        if (index != tileIndex) {
          tileIndex = index;
          CTransitTile* tile = cells->GetTransitTileLocked(index, 1);
          transit = tile != nullptr && tile->GetPixels() != nullptr
                        ? reinterpret_cast<const uint16_t*>(tile->GetPixels())
                        : nullptr;
        }
        if (transit != nullptr) {
          const uint32_t e = (transit[(cellY & kTileMask) * kTileSize + (cellX & kTileMask)] * strength) >> 16;
          b = tool.combine == kCombineIntersect
                  ? b + (255 - b) * e * b / 65025
                  : CombineSelectionValues(tool.combine, static_cast<int32_t>(e), static_cast<int32_t>(b));
        }
      }
      b *= opacity;
      if (b <= 255) continue;
      const int64_t q = b / 256;
      const CPixel old = row[x];
      if (q >= 255) {
        row[x] = 0xFF000000u | colour;
      } else if ((old & 0x00FFFFFFu) != colour) {
        const uint32_t k = static_cast<uint32_t>((q * 4227199) >> 22);
        const uint32_t r = TowardChannel((old >> 16) & 0xFF, colour >> 16, k);
        const uint32_t g = TowardChannel((old >> 8) & 0xFF, (colour >> 8) & 0xFF, k);
        const uint32_t bl = TowardChannel(old & 0xFF, colour & 0xFF, k);
        row[x] = (old & 0xFF000000u) | (r << 16) | (g << 8) | bl;
      }
    }
  }
  g_display.overlayDrawn = 1;
}

// The marching ants over the outline's bits: dashes that run along a slanted
// pattern and shades that swing between dark and light with the phase.
void DrawMarchingAnts(const SelectionOverlayBand& band, const Rect& area, const CImNav& bits) {
  CImNav view(band.image);
  if (view.IsValid() == 0) return;
  const uint32_t phase = g_display.phase;
  const uint32_t h = phase & 0x7Fu;
  const uint32_t u = (phase & 0x40u) != 0 ? 128 - h : h;
  const CPixel dark = 0xFF000000u | ((u + 32) * 0x010101u);
  const CPixel light = 0xFF000000u | ((u + 160) * 0x010101u);
  const Point pan = g_display.panOffset;
  const int32_t shift = static_cast<int32_t>(phase >> 2);
  const double along = 2.0 / std::sqrt(5.0);
  const double across = 1.0 / std::sqrt(5.0);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = BitRow(bits, y - pan.y);
    CPixel* out = view.GetRow(y);
    const int32_t from = area.left - pan.x;
    const int32_t to = area.right - pan.x;  // exclusive, in bitmap columns
    for (int32_t word = from >> 5; word <= (to - 1) >> 5; ++word) {
      uint32_t w = row[word];
      const int32_t base = word << 5;
      if (base < from) w &= 0xFFFFFFFFu << (from - base);
      if (base + 31 >= to) w &= 0xFFFFFFFFu >> (base + 32 - to);
      while (w != 0) {
        const int32_t x = base + __builtin_ctz(w) + pan.x;
        w &= w - 1;
        const double shifted = x - shift;
        const int64_t a = std::llrint(along * shifted - across * y);
        const int64_t b = std::llrint(along * y + across * shifted);
        out[x] = (((b >> 2) ^ a) & 8) != 0 ? dark : light;
      }
    }
  }
  g_display.overlayDrawn = 0;
}

}  // namespace

ResultCode RenderSelectionOverlay(const SelectionOverlayBand& band, CCanvas* canvas, CSelectionBackdrop* backdrop) {
  if (canvas == nullptr || backdrop == nullptr || band.image == nullptr) return kResultSuccess;
  if (backdrop->outlineValid == 0 || backdrop->outlineRect.IsEmpty() || canvas->hasSelection == 0) {
    return kResultSuccess;
  }
  const Rect image{0, 0, band.image->GetWidth(), band.image->GetHeight()};
  if (const CSelectionTool* tool = CurrentSelectionTool(); tool != nullptr && tool->mode == kSelectionBrush) {
    const Rect area = ClipRectToRect(band.rect, image);
    if (!area.IsEmpty()) DrawBrushOverlay(band, area, canvas, *tool);
    return kResultSuccess;
  }
  Point size;
  CImage* bitmap = FittingBitmap(backdrop, &size);
  if (bitmap == nullptr) return kResultSuccess;
  CImNav bits(bitmap);
  if (bits.IsValid() == 0) return kResultOutOfMemory;
  const Rect area =
      ClipRectToRect(ClipRectToRect(band.rect, OffsetBy(backdrop->outlineRect, g_display.panOffset)), image);
  if (!area.IsEmpty()) DrawMarchingAnts(band, area, bits);
  return kResultSuccess;
}

// ---- registration ----

namespace {

class SelectionOperations final : public CCanvasSelectionServices {
 public:
  ResultCode SelectAllMask(CCanvas* canvas) override { return ::SelectAllMask(canvas); }
  ResultCode ClearSelectionMask(CCanvas* canvas) override { return ::ClearSelectionMask(canvas); }
  ResultCode InvertSelectionMask(CCanvas* canvas) override { return ::InvertSelectionMask(canvas); }
  ResultCode SelectLayerContents(CCanvas* canvas, CLayerBase* layer) override {
    return ::SelectLayerContents(canvas, layer);
  }
  ResultCode RenderSelectionMaskToView(CCanvas* canvas, CSelectionBackdrop* backdrop) override {
    return ::RenderSelectionMaskToView(canvas, backdrop);
  }
  ResultCode DrawSelectionOutline(CCanvas* canvas, CSelectionBackdrop* backdrop, int32_t throttle,
                                  int32_t refresh) override {
    return ::DrawSelectionOutline(canvas, backdrop, throttle, refresh);
  }
  ResultCode RenderSelectionOverlay(const SelectionOverlayBand& band, CCanvas* canvas,
                                    CSelectionBackdrop* backdrop) override {
    return ::RenderSelectionOverlay(band, canvas, backdrop);
  }
  int32_t IsSelectionOverlayDrawn() override { return g_display.overlayDrawn; }
};

SelectionOperations g_operations;

}  // namespace

void InstallSelectionOperations() {
  g_display.animationStart = plat::MillisecondClock();
  SetCanvasSelectionServices(&g_operations);
}
