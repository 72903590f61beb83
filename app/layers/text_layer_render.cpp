// A text layer's placement on the canvas, its re-layout after every change,
// and the rasteriser that resamples the widget's line images into its cells.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

#include "app/layers/layer_manager.h"
#include "app/layers/text_layer.h"
#include "framework/imaging/image.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int32_t kTileSide = 128;
int32_t g_fastPath = 1;

RRect Widened(const RRect& r, float by) { return RRect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

RRect United(const RRect& a, const RRect& b) {
  // An empty rectangle counts as absent; otherwise an empty one at the origin would stretch the
  // union to (0, 0).
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return RRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

// Whole cells, held within what a 32-bit rectangle holds.
inline int32_t Whole(double v) {
  // Only a NaN differs from itself. It has to be caught before the cast, which is undefined for
  // values an int32_t cannot hold; the limit of 1e9 also keeps right minus left within 32 bits.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::fmin(std::fmax(v, -1.0e9), 1.0e9));
}
Rect Rounded(const RRect& r) {
  // Rounding outwards takes in cells that are only partly touched: 10.2 to 19.1 becomes 10 to 20,
  // the end exclusive.
  return Rect{Whole(std::floor(r.left)), Whole(std::floor(r.top)), Whole(std::ceil(r.right)), Whole(std::ceil(r.bottom))};
}

// One source cell of the line images: the colour pixel, the extras pixel's
// low byte as the metal and its second byte (bit 0 cleared) as the gloss.
inline CPaintCell SourceCell(uint32_t colour, uint32_t extras) {
  CPaintCell cell;
  cell.colour = colour;
  cell.height = 0;
  // Extras of 0x1334 give a gloss of 0x12, because bit 0 of 0x13 is dropped, and a metal of 0x34.
  cell.gloss = static_cast<uint8_t>((extras >> 8) & 0xFE);
  cell.metal = static_cast<uint8_t>(extras & 0xFF);
  return cell;
}

inline bool SameCell(const CPaintCell& a, const CPaintCell& b) {
  return a.colour == b.colour && a.GetSecondWord() == b.GetSecondWord();
}

// The cell counts as changed when its alpha changes, its colour changes under
// a visible alpha, or its other four bytes change.
inline bool CellChanged(const CPaintCell& old, const CPaintCell& now) {
  if ((old.colour >> 24) != (now.colour >> 24)) return true;
  if ((now.colour >> 24) != 0 && old.colour != now.colour) return true;
  return old.GetSecondWord() != now.GetSecondWord();
}

// A line's images as the rasteriser reads them.
struct LineSource {
  // Rows are counted in the text box, with bottom exclusive, while columns start at 0 in the
  // line's image.
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t width = 0;
  const uint8_t* colour = nullptr;
  // Null when the line has no usable second image; metal and gloss then read as 0.
  const uint8_t* extras = nullptr;
  int32_t colourStride = 0;
  int32_t extrasStride = 0;

  uint32_t ColourAt(int32_t x, int32_t y) const {
    uint32_t v;
    // There is no range check here: the row must be one HoldsRow accepts and x must lie within the
    // width, as Cell makes sure.
    std::memcpy(&v, colour + static_cast<intptr_t>(y - top) * colourStride + static_cast<intptr_t>(x) * 4, 4);
    return v;
  }
  uint32_t ExtrasAt(int32_t x, int32_t y) const {
    if (extras == nullptr) return 0;
    uint32_t v;
    std::memcpy(&v, extras + static_cast<intptr_t>(y - top) * extrasStride + static_cast<intptr_t>(x) * 4, 4);
    return v;
  }
  bool HoldsRow(int32_t y) const { return y >= top && y < bottom; }
  CPaintCell Cell(int32_t x, int32_t y) const {
    // Positions outside the image read as empty cells, so the interpolation can reach over an edge
    // and blend the ink out there.
    if (!HoldsRow(y) || x < 0 || x >= width) return CPaintCell{0, 0, 0, 0};
    return SourceCell(ColourAt(x, y), ExtrasAt(x, y));
  }
};

// Moves the line index at most one line toward the row.
inline int32_t StepLine(const LineSource* lines, int32_t count, int32_t index, int32_t y) {
  // The lines are taken to run downwards by index. At the first and last line the index stays put,
  // so the result is always a valid index.
  if (y < lines[index].top && index > 0) return index - 1;
  if (y >= lines[index].bottom && index < count - 1) return index + 1;
  return index;
}

// Walks the destination cells of one row, creating tiles only for cells that
// are not empty, and keeps the changed columns.
class RowWriter {
 public:
  RowWriter(CPaintCellMap& map, int32_t y) : map_(map), y_(y), tileRow_(y / kTileSide), columns_(map.GetTileColumns()) {}

  void Write(int32_t x, const CPaintCell& cell) {
    const int32_t tileColumn = x / kTileSide;
    if (tileColumn != tileColumn_) {
      tileColumn_ = tileColumn;
      // With 1 as the second argument the map is only asked for the tile and may answer null; with
      // 0, as below, the tile is made. The answer is kept until x enters another tile column.
      tile_ = map_.GetTileLocked(tileRow_ * columns_ + tileColumn, 1);
    }
    const bool empty = cell.IsEmpty() != 0;
    if (tile_ == nullptr) {
      // A missing tile already reads as empty, so clearing never allocates one.
      if (empty) return;
      tile_ = map_.GetTileLocked(tileRow_ * columns_ + tileColumn, 0);
      if (tile_ == nullptr || tile_->GetCells() == nullptr) {
        // Write cannot return an error; RenderCells tests this flag after the row and turns it
        // into kResultOutOfMemory.
        failed = true;
        return;
      }
    }
    CPaintCell* cells = tile_->GetCells();
    if (cells == nullptr) return;
    // Cell (130, 131) lies in tile column 1 and row 1 at offset (2, 3), which is index 3 * 128 + 2
    // = 386.
    CPaintCell& target = cells[(y_ % kTileSide) * kTileSide + (x % kTileSide)];
    const bool changed = empty ? target.IsEmpty() == 0 : CellChanged(target, cell);
    if (!changed) return;
    target = empty ? CPaintCell{0, 0, 0, 0} : cell;
    // These ends are right only when x rises from call to call, which the row loops guarantee.
    if (first < 0) first = x;
    last = x;
  }

  // Cells from..to-1 take the line's pixels of row yy from column srcX on
  // (empty cells where the line has none, or without a line), a tile at a
  // time: a missing tile is looked at only for the ink it would take.
  void CopySpan(int32_t from, int32_t to, const LineSource* line, int32_t yy, int32_t srcX) {
    const int32_t shift = srcX - from;  // source column of cell x: x + shift
    // Cells inkFrom to inkTo - 1 have a source column inside the line's image. With from 10, srcX
    // -5 and a width of 40, the shift is -15 and the ink runs from cell 15 to 54. Without a line
    // both ends equal to, and the whole span is emptied.
    const int32_t inkFrom = line != nullptr ? std::max(from, -shift) : to;
    const int32_t inkTo = line != nullptr ? std::min(to, line->width - shift) : to;
    // The row pointer is formed without a test, so a caller passes a line only when it holds row
    // yy.
    const uint8_t* colourRow =
        line != nullptr ? line->colour + static_cast<intptr_t>(yy - line->top) * line->colourStride : nullptr;
    const uint8_t* extrasRow = line != nullptr && line->extras != nullptr
                                   ? line->extras + static_cast<intptr_t>(yy - line->top) * line->extrasStride
                                   : nullptr;
    auto source = [&](int32_t x) {
      uint32_t colour, extras = 0;
      std::memcpy(&colour, colourRow + static_cast<intptr_t>(x + shift) * 4, 4);
      if (extrasRow != nullptr) std::memcpy(&extras, extrasRow + static_cast<intptr_t>(x + shift) * 4, 4);
      return SourceCell(colour, extras);
    };
    for (int32_t x = from; x < to;) {
      const int32_t tileColumn = x / kTileSide;
      const int32_t end = std::min(to, (tileColumn + 1) * kTileSide);
      // Holding a and b within this tile keeps x <= a <= b <= end, so a tile beside the ink simply
      // gets an empty range.
      const int32_t a = std::clamp(inkFrom, x, end), b = std::clamp(inkTo, a, end);
      const int32_t index = tileRow_ * columns_ + tileColumn;
      CPaintCellMap::CPaintCellTile* tile = map_.GetTileLocked(index, 1);
      if (tile == nullptr) {
        // A missing tile is created only if some source pixel over it is not empty; otherwise the
        // whole stretch is skipped.
        int32_t inked = a;
        while (inked < b && source(inked).IsEmpty() != 0) ++inked;
        if (inked == b) {
          x = end;
          continue;
        }
        tile = map_.GetTileLocked(index, 0);
        if (tile == nullptr || tile->GetCells() == nullptr) {
          failed = true;
          return;
        }
      }
      CPaintCell* cells = tile->GetCells();
      if (cells == nullptr) {
        x = end;
        continue;
      }
      // Moved back by the tile's first column so that the canvas column indexes it directly; this
      // holds only for columns of this tile.
      CPaintCell* rowCells = cells + (y_ % kTileSide) * kTileSide - tileColumn * kTileSide;
      for (; x < end; ++x) {
        CPaintCell& target = rowCells[x];
        const bool inside = x >= a && x < b;
        const CPaintCell cell = inside ? source(x) : CPaintCell{0, 0, 0, 0};
        // A shortcut for identical cells, which are common when text is redrawn over itself; the
        // finer test for a visible change follows.
        if (target.colour == cell.colour && target.GetSecondWord() == cell.GetSecondWord()) continue;
        const bool empty = !inside || cell.IsEmpty() != 0;
        const bool changed = empty ? target.IsEmpty() == 0 : CellChanged(target, cell);
        if (!changed) continue;
        target = empty ? CPaintCell{0, 0, 0, 0} : cell;
        if (first < 0) first = x;
        last = x;
      }
    }
  }

  // -1 in both means that no cell of the row changed; otherwise first and last are canvas columns,
  // both inclusive.
  int32_t first = -1;
  int32_t last = -1;
  bool failed = false;

 private:
  CPaintCellMap& map_;
  int32_t y_;
  int32_t tileRow_;
  int32_t columns_;
  int32_t tileColumn_ = -1;
  CPaintCellMap::CPaintCellTile* tile_ = nullptr;
};

}  // namespace

void SetTextRasterFastPath(int32_t on) { g_fastPath = on; }

// ---- geometry ----

Vec2 CTextLayer::CanvasCentre() {
  Point extent;
  GetExtent(&extent);
  if ((extent.x == 0 && extent.y == 0) && GetCanvas() != nullptr) {
    extent = Point{GetCanvas()->GetCanvasWidth(), GetCanvas()->GetCanvasHeight()};
  }
  // An odd extent puts the centre on half a cell: a width of 801 gives 400.5.
  return Vec2{static_cast<float>(extent.x) / 2.0f, static_cast<float>(extent.y) / 2.0f};
}

Vec2 CTextLayer::TextLocalToCanvas(Vec2 local) {
  const Point size = BoxSize();
  // The integer halves must match those in CanvasToTextLocal, or a point taken to the canvas and
  // back would miss by half a cell for odd box sizes.
  const Vec2 half{static_cast<float>(size.x / 2), static_cast<float>(size.y / 2)};
  const Vec2 centre = CanvasCentre();
  // The minus sign makes a positive rotation turn the text anticlockwise on a canvas whose y grows
  // downwards: at 0.25 an offset of (10, 0) from the box centre becomes (0, -10).
  const float phi = -kTwoPi * widget.rotation;
  const float c = std::cos(phi), s = std::sin(phi);
  const float ux = local.x - half.x, uy = local.y - half.y;
  return Vec2{centre.x + widget.anchor.x + c * ux - s * uy, centre.y + widget.anchor.y + s * ux + c * uy};
}

Vec2 CTextLayer::CanvasToTextLocal(Vec2 p) {
  const Point size = BoxSize();
  const Vec2 half{static_cast<float>(size.x / 2), static_cast<float>(size.y / 2)};
  const Vec2 centre = CanvasCentre();
  // The opposite angle of TextLocalToCanvas, applied after the centre and the anchor have been
  // taken off, which makes this its inverse.
  const float a = kTwoPi * widget.rotation;
  const float c = std::cos(a), s = std::sin(a);
  const float dx = p.x - centre.x - widget.anchor.x, dy = p.y - centre.y - widget.anchor.y;
  return Vec2{half.x + c * dx - s * dy, half.y + s * dx + c * dy};
}

RRect CTextLayer::TextRectToCanvasBounds(const RRect& rect) {
  if (GetCanvas() == nullptr) return RRect{};
  const Vec2 corners[4] = {TextLocalToCanvas({rect.left, rect.top}), TextLocalToCanvas({rect.right, rect.top}),
                           TextLocalToCanvas({rect.right, rect.bottom}), TextLocalToCanvas({rect.left, rect.bottom})};
  // Once the box is turned, any corner can be the outermost, so all four are compared. A box of
  // 100 by 20 at a rotation of 0.25 covers 20 by 100 cells.
  RRect out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Vec2& p : corners) {
    out.left = std::min(out.left, p.x);
    out.top = std::min(out.top, p.y);
    out.right = std::max(out.right, p.x);
    out.bottom = std::max(out.bottom, p.y);
  }
  return out;
}

RRect CTextLayer::GetCanvasBounds() {
  const Point size = BoxSize();
  return TextRectToCanvasBounds(RRect{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)});
}

Vec2 CTextLayer::ViewToTextLocal(Vec2 viewPoint) {
  if (GetCanvas() == nullptr) return viewPoint;
  Vec2 p = viewPoint;
  GetCanvas()->ViewToCanvasPoint(&p);
  return CanvasToTextLocal(p);
}

Point CTextLayer::ViewToTextPoint(Vec2 viewPoint) {
  const Vec2 local = ViewToTextLocal(viewPoint);
  return Point{static_cast<int32_t>(std::lround(local.x)), static_cast<int32_t>(std::lround(local.y))};
}

Vec2 CTextLayer::TextLocalToView(Vec2 local) {
  Vec2 p = TextLocalToCanvas(local);
  if (GetCanvas() != nullptr) GetCanvas()->CanvasToViewPoint(&p);
  return p;
}

// ---- invalidation ----

void CTextLayer::InvalidateCanvasArea(int32_t repaint, const RRect& rect) {
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
  // The extra 1 on the right and bottom makes the view area take in the last cells whole.
  const Vec2 corners[4] = {{rect.left, rect.top}, {rect.right + 1.0f, rect.top}, {rect.right + 1.0f, rect.bottom + 1.0f},
                           {rect.left, rect.bottom + 1.0f}};
  // Starts inside out, so the first corner sets all four sides. All corners are mapped because the
  // view transform need not keep the rectangle upright.
  RRect view{1e30f, 1e30f, -1e30f, -1e30f};
  for (Vec2 p : corners) {
    canvas->CanvasToViewPoint(&p);
    view.left = std::min(view.left, p.x);
    view.top = std::min(view.top, p.y);
    view.right = std::max(view.right, p.x);
    view.bottom = std::max(view.bottom, p.y);
  }
  canvas->InvalidateViewRect(Rounded(view));
  if (repaint != 0) canvas->RefreshView();
}

void CTextLayer::InvalidateTextRects(const Rect& first, const Rect& second) {
  auto bounds = [&](const Rect& r) {
    return Widened(TextRectToCanvasBounds(RRect{static_cast<float>(r.left), static_cast<float>(r.top),
                                                static_cast<float>(r.right), static_cast<float>(r.bottom)}),
                   1.0f);
  };
  // Widening by 1 keeps even an empty first rectangle from being skipped; the second is tested
  // before that. The view is refreshed once, after both.
  InvalidateCanvasArea(0, bounds(first));
  if (!second.IsEmpty()) InvalidateCanvasArea(0, bounds(second));
  if (GetCanvas() != nullptr) GetCanvas()->RefreshView();
}

void CTextLayer::InvalidateSelectionLines(int32_t repaint) {
  const int32_t count = widget.GetLineCount();
  if (count <= 0) return;
  const int32_t caretLine = widget.GetCaretLineColumn().line;
  const int32_t anchorLine = widget.GetAnchorLineColumn().line;
  // Caret and anchor can stand in either order, and the clamp keeps both on lines that exist. The
  // area then runs over the full box width from the upper line to the lower one.
  const int32_t upper = std::clamp(std::min(caretLine, anchorLine), 0, count - 1);
  const int32_t lower = std::clamp(std::max(caretLine, anchorLine), 0, count - 1);
  const RichTextLine* top = widget.GetLine(upper);
  const RichTextLine* bottom = widget.GetLine(lower);
  if (top == nullptr || bottom == nullptr) return;
  const RRect box{0.0f, static_cast<float>(top->top), static_cast<float>(widget.GetWidth()),
                  static_cast<float>(bottom->top + bottom->height + 1)};
  InvalidateCanvasArea(repaint, Widened(TextRectToCanvasBounds(box), 1.0f));
}

// ---- re-layout ----

ResultCode CTextLayer::RenderUnion(const RRect& oldBounds, int32_t updateView, int32_t notify) {
  // The anchor is taken as it stands, unlike in Reflow, so this suits changes of the placement
  // itself. The old bounds are needed to erase ink the text has left behind.
  const RRect area = United(Widened(GetCanvasBounds(), 1.0f), oldBounds);
  const Rect r = Rounded(area);
  RenderRequest request;
  request.updateView = updateView;
  request.notify = notify;
  request.left = r.left;
  request.top = r.top;
  request.right = r.right;
  request.bottom = r.bottom;
  return RenderCells(request);
}

ResultCode CTextLayer::Reflow(Point oldSize, const RRect& oldBounds, int32_t notify) {
  const Point size = BoxSize();
  // The anchor is the centre of the box, so a growing box would spread both ways. The shift worked
  // out below holds the aligned edge and the first baseline still instead; it needs the size from
  // before the change.
  const float dx = static_cast<float>(size.x - oldSize.x);
  const float dy = static_cast<float>(size.y - oldSize.y);
  const CRichText& text = widget.GetRichText();
  const int32_t alignment = text.paragraphs.count > 0 ? text.paragraphs.data[0].alignment : 0;
  // The first paragraph's alignment decides for the whole text. If the box grows by 40, a
  // left-aligned text moves its centre by 20 and keeps its left edge, a right-aligned one by -20,
  // and a centred one stays.
  const float c = alignment == 1 ? 0.0f : (alignment == 2 || alignment == 4) ? -dx / 2.0f : dx / 2.0f;
  const float ascent = widget.FirstLineAscent();
  float r = dy / 2.0f;
  // This keeps the first baseline in place. If the ascent goes from 20 to 26 and the height from
  // 30 to 39, r is -6 + 4.5 = -1.5: the top edge rises by 6 and the ascent takes up those 6. With
  // no ascent kept yet, the top edge stays.
  if (lastRenderedAscent != 0.0f) r = lastRenderedAscent - ascent + dy / 2.0f;
  lastRenderedAscent = ascent;
  const float phi = -kTwoPi * widget.rotation;
  const float cs = std::cos(phi), sn = std::sin(phi);
  // The shift is along the text's own axes, so it is turned with the rotation before it is added
  // to an anchor in canvas cells.
  widget.anchor = Vec2{widget.anchor.x + cs * c - sn * r, widget.anchor.y + sn * c + cs * r};

  // Must follow the anchor's move, as the bounds are computed from it.
  RRect fresh = Widened(GetCanvasBounds(), 1.0f);
  RRect area = United(fresh, oldBounds);
  // Cells that did not come from this layout can lie anywhere in the layer, so one redraw covers
  // every existing tile and clears what the text no longer inks. The flag then drops, and later
  // passes are limited to the bounds.
  if (staleRaster != 0) {
    const Rect tiles = cells.GetTileBounds();
    if (!tiles.IsEmpty()) {
      const RRect all{static_cast<float>(tiles.left), static_cast<float>(tiles.top), static_cast<float>(tiles.right),
                      static_cast<float>(tiles.bottom)};
      fresh = United(fresh, all);
      area = United(area, all);
    }
    staleRaster = 0;
  }
  InvalidateCanvasArea(0, fresh);
  InvalidateCanvasArea(0, oldBounds);
  const Rect rounded = Rounded(area);
  RenderRequest request;
  request.updateView = 1;
  request.notify = notify;
  request.left = rounded.left;
  request.top = rounded.top;
  request.right = rounded.right;
  request.bottom = rounded.bottom;
  return RenderCells(request);
}

// ---- the rasteriser ----

ResultCode CTextLayer::RenderCells(const RenderRequest& request) {
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas == nullptr) return kResultSuccess;
  canvas->ResetDirtySpans();
  // Clipping to the layer guarantees RowWriter coordinates that are not negative, which its tile
  // division and remainder depend on.
  const int32_t left = std::max(request.left, 0);
  const int32_t top = std::max(request.top, 0);
  const int32_t right = std::min(request.right, GetWidth());
  const int32_t bottom = std::min(request.bottom, GetHeight());
  if (right <= left || bottom <= top) {
    if (request.notify != 0) canvas->RefreshView();
    return kResultSuccess;
  }
  Rect changed{0, 0, 0, 0};
  auto grow = [&](int32_t y, int32_t first, int32_t last) {
    // Dirty spans take their last column inclusive, while the changed rectangle has exclusive
    // ends, hence the + 1 below.
    canvas->AddDirtySpan(y, first, last);
    const Rect row{first, y, last + 1, y + 1};
    changed = changed.IsEmpty() ? row : Rect{std::min(changed.left, row.left), std::min(changed.top, row.top),
                                             std::max(changed.right, row.right), std::max(changed.bottom, row.bottom)};
  };

  const int32_t lineCount = widget.GetLineCount();
  const Point size = BoxSize();
  const bool nothing = lineCount <= 0 || size.x <= 0 || size.y <= 0 || widget.GetRichText().text.GetLength() == 0;
  bool effectsToo = true;
  auto clearAll = [&] {
    effectsToo = false;
    for (int32_t y = top; y < bottom; ++y) {
      RowWriter row(cells, y);
      for (int32_t x = left; x < right; ++x) row.Write(x, CPaintCell{0, 0, 0, 0});
      if (row.first >= 0) grow(y, row.first, row.last);
    }
  };
  if (nothing) {
    clearAll();
  } else {
    std::vector<LineSource> lines(static_cast<size_t>(lineCount));
    for (int32_t i = 0; i < lineCount; ++i) {
      const RichTextLine* line = widget.GetLine(i);
      if (line == nullptr || line->text_image == nullptr || line->text_image->HasPixels() == 0 ||
          line->text_image->GetPixels() == nullptr) {
        // The line images are checked before the first row is written, so this failure leaves the
        // cells as they were.
        return kResultOutOfMemory;
      }
      LineSource& source = lines[static_cast<size_t>(i)];
      source.top = line->top;
      // Limited to the image's real height, so a line laid out taller than its image is not read
      // past the end.
      source.bottom = line->top + std::min(line->height, line->text_image->GetHeight());
      source.width = line->text_image->GetWidth();
      source.colour = line->text_image->GetPixels();
      source.colourStride = line->text_image->GetRowBytes();
      // A second image smaller than the colour image is ignored as a whole, because the rows and
      // columns of the colour image index both.
      if (line->plane_image != nullptr && line->plane_image->GetPixels() != nullptr &&
          line->plane_image->GetWidth() >= source.width && line->plane_image->GetHeight() >= source.bottom - source.top) {
        source.extras = line->plane_image->GetPixels();
        source.extrasStride = line->plane_image->GetRowBytes();
      }
    }
    // 16.16 stepping through the inverse mapping.
    const double a = static_cast<double>(kTwoPi) * static_cast<double>(widget.rotation);
    // 65536 stands for 1. An unrotated text gets exactly cs 65536 and sn 0, a quarter turn cs 0
    // and sn 65536, since rounding removes the small error of the cosine.
    const int32_t cs = static_cast<int32_t>(std::lround(std::cos(a) * 65536.0));
    const int32_t sn = static_cast<int32_t>(std::lround(std::sin(a) * 65536.0));
    const Vec2 centre = CanvasCentre();
    const double hx = static_cast<double>(size.x) / 2.0, hy = static_cast<double>(size.y) / 2.0;
    // The source point of canvas cell (0, 0), whole or not as the setting
    // says, and every cell's from it in the same fixed-point steps: a part
    // redrawn later samples exactly as the whole did.
    const double dx = -centre.x - widget.anchor.x, dy = -centre.y - widget.anchor.y;
    double originX = hx + std::cos(a) * dx - std::sin(a) * dy;
    double originY = hy + std::sin(a) * dx + std::cos(a) * dy;
    // Preset to 1, so placement snaps to whole pixels when nobody answers the query.
    int32_t wholePixels = 1;
    SendToBackbone(kMessageTextWholePixels, this, ParamLow(ParamFromPointer(&wholePixels)),
                   ParamHigh(ParamFromPointer(&wholePixels)));
    if (wholePixels != 0) {
      originX = std::round(originX);
      originY = std::round(originY);
    }
    const int64_t ox = std::llround(originX * 65536.0), oy = std::llround(originY * 65536.0);
    // Computed in 64 bits because a product such as 40000 * 65536 already exceeds a 32-bit
    // integer.
    const int64_t fx0 = ox + static_cast<int64_t>(left) * cs - static_cast<int64_t>(top) * sn;
    const int64_t fy0 = oy + static_cast<int64_t>(left) * sn + static_cast<int64_t>(top) * cs;
    // Far outside the 16.16 range nothing of the text is reached.
    const bool unreachable = fx0 < INT32_MIN / 4 || fx0 > INT32_MAX / 4 || fy0 < INT32_MIN / 4 || fy0 > INT32_MAX / 4;
    const int64_t sx0 = fx0;
    const int64_t sy0 = fy0;
    const LineSource* src = lines.data();
    // The plain copy is valid only when a step to the right is exactly one source pixel and the
    // start has no fraction; otherwise the cells would need blending.
    const bool upright = g_fastPath != 0 && cs == 65536 && sn == 0 && (sx0 & 0xFFFF) == 0 && (sy0 & 0xFFFF) == 0;
    int32_t lineA = 0;
    int32_t rowLine = 0;
    // The area has then been emptied in full, and the loop condition keeps the row loop from
    // running.
    if (unreachable) clearAll();
    for (int32_t y = top; y < bottom && !unreachable; ++y) {
      const int32_t rowIndex = y - top;
      // One canvas row down moves the source point by (-sn, cs), and one column right by (cs, sn).
      // Multiplying from the first row, instead of adding row by row, gives the same point for a
      // row wherever the area starts.
      int64_t sx = sx0 - static_cast<int64_t>(sn) * rowIndex;
      int64_t sy = sy0 + static_cast<int64_t>(cs) * rowIndex;
      RowWriter row(cells, y);
      if (upright) {
        // Whole-pixel upright text: every weight is 0, so each cell is its
        // source pixel as it stands.
        const int32_t yy = static_cast<int32_t>(sy >> 16);
        // The index carries over from the row above, so usually no step or one is enough; the loop
        // ends when StepLine has no further line to offer.
        while (!src[lineA].HoldsRow(yy)) {
          const int32_t next = StepLine(src, lineCount, lineA, yy);
          if (next == lineA) break;
          lineA = next;
        }
        const LineSource& line = src[lineA];
        // A row that no line holds gets a null line, and CopySpan then empties the cells there.
        row.CopySpan(left, right, line.HoldsRow(yy) ? &line : nullptr, yy, static_cast<int32_t>(sx >> 16));
      } else {
        // Each row starts one step from the previous row's start.
        // (the first row finds its line from the top).
        const int32_t rowY = static_cast<int32_t>(sy >> 16);
        for (int32_t next = StepLine(src, lineCount, rowLine, rowY); next != rowLine;
             next = StepLine(src, lineCount, rowLine, rowY)) {
          rowLine = next;
          // The first row may walk over any number of lines to find its start; later rows move by
          // one line at most.
          if (y != top) break;
        }
        lineA = rowLine;
        for (int32_t x = left; x < right; ++x, sx += cs, sy += sn) {
          const int32_t ix = static_cast<int32_t>(sx >> 16), iy = static_cast<int32_t>(sy >> 16);
          // The weights are the top 8 bits of the fraction: a source position of 2.5 is 163840,
          // shifted by 8 it is 640, and the low byte is 128, half way to the next pixel.
          const uint32_t fx = static_cast<uint32_t>(sx >> 8) & 255u, fy = static_cast<uint32_t>(sy >> 8) & 255u;
          lineA = StepLine(src, lineCount, lineA, iy);
          // The row below can belong to the next line, so it has its own index and the blend runs
          // across the border between two lines.
          int32_t lineB = StepLine(src, lineCount, lineA, iy + 1);
          const bool holdsA = src[lineA].HoldsRow(iy);
          const bool holdsB = src[lineB].HoldsRow(iy + 1);
          const int32_t widest = std::max(src[lineA].width, src[lineB].width);
          // A column of -1 is still let through, because its right neighbour is column 0 and the
          // left edge blends out over it. Cells beyond are written as empty, not skipped, so that
          // old ink is erased.
          if (sx < -65536 || ix >= widest || (!holdsA && !holdsB)) {
            row.Write(x, CPaintCell{0, 0, 0, 0});
            continue;
          }
          CPaintCell out;
          out.Interpolate(src[lineA].Cell(ix, iy), src[lineA].Cell(ix + 1, iy), src[lineB].Cell(ix, iy + 1),
                          src[lineB].Cell(ix + 1, iy + 1), fx, fy);
          row.Write(x, out);
        }
      }
      if (row.failed) return kResultOutOfMemory;
      if (row.first >= 0) grow(y, row.first, row.last);
    }
  }
  if (!changed.IsEmpty()) {
    // Both calls take inclusive ends, so the exclusive right and bottom are reduced by 1.
    canvas->AddDirtyRows(changed.top, changed.bottom - 1);
    canvas->AddDirtyColumns(changed.left, changed.right - 1);
  }
  if (effectsToo && !changed.IsEmpty() && effects.HasActiveEffects() != 0) {
    // Effects are updated before the view is rendered from the changed area.
    const ResultCode updated = UpdateEffects(changed, canvas);
    if (updated != kResultSuccess) return updated;
  }
  if (request.updateView != 0 && IsPaintingLoading() == 0 && !changed.IsEmpty()) {
    const ResultCode rendered =
        canvas->RenderRect(Rect{changed.left, changed.top, changed.right - 1, changed.bottom - 1}, 0);
    if (rendered != kResultSuccess) return rendered;
  }
  if (!changed.IsEmpty()) {
    // Grows from call to call and is not reset here, so it covers the changes of several renders.
    changedBounds = changedBounds.IsEmpty()
                        ? changed
                        : Rect{std::min(changedBounds.left, changed.left), std::min(changedBounds.top, changed.top),
                               std::max(changedBounds.right, changed.right),
                               std::max(changedBounds.bottom, changed.bottom)};
    AddPreviewDirty(changed);
  }
  // Sent even when no cell changed, as long as the area met the layer; while a painting loads, it
  // is held back.
  if (request.notify != 0 && IsPaintingLoading() == 0 && canvas->GetLayerManager() != nullptr) {
    const int32_t index = canvas->GetLayerManager()->IndexOfLayer(this);
    SendToBackboneFlagged(kMessageLayerCellsChanged, this, index, 0);
  }
  return kResultSuccess;
}

// ---- new text ----

ResultCode CTextLayer::PlaceNewText(float x, float y) {
  if (IsPositionLocked()) return SendLockedNotice();
  const RRect oldBounds = Widened(GetCanvasBounds(), 1.0f);
  TextStyleRecord style;
  style.fontName = vCString(kTextUnansweredFont);
  style.fontWords[0] = -2;
  style.fontWords[1] = -1;
  SendToBackbone(kMessageTextStyleExchange, this, ParamLow(ParamFromPointer(&style)), ParamHigh(ParamFromPointer(&style)));
  // A query nobody answered leaves the placeholder: the text keeps its own style.
  if (!(style.fontName == vCString(kTextUnansweredFont))) {
    // The style is set while the text is still empty and before the M goes in, so that the ascent
    // measured below belongs to it.
    widget.SetAlignment(style.alignment, 1);
    widget.SetBold(style.bold, 1);
    widget.SetItalic(style.italic, 1);
    widget.SetUnderline(style.underline, 1);
    widget.SetSize(style.size, 1);
    CRichTextFont font;
    font.name = style.fontName;
    font.valueA = style.fontWords[0];
    font.valueB = style.fontWords[1];
    widget.SetFont(font, 1);
    widget.SetColour(style.colour, 1);
    widget.SetCustomByte(0, style.paintParameter, 1);
    widget.SetCustomByte(1, style.paintParameter, 1);
  }
  // The first line's ascent of a capital in that style.
  widget.CRichTextWidget::InsertText(u"M", 0);
  const float ascent = std::fabs(widget.FirstLineAscent());
  // Kept so that the Reflow after the first typed character compares against this ascent and does
  // not make the baseline jump.
  lastRenderedAscent = ascent;
  widget.SelectAll(0);
  // The qualified calls run the base widget's versions, so the layer's own handling of an edit
  // does not see the M come and go.
  widget.CRichTextWidget::DeleteSelection(0, 0);
  // Saved after the M is gone, so that Escape goes back to an empty text.
  widget.savedText = widget.GetRichText();
  const Point size = BoxSize();
  const Vec2 centre = CanvasCentre();
  // Puts the left end of the first baseline at the press point. For a press at (500, 300) on an
  // 800 by 600 canvas, with a box of 10 by 30 and an ascent of 20, the anchor is (105, -5): the
  // upright box starts at (500, 280) and its baseline is at 300.
  widget.anchor = Vec2{x - centre.x + static_cast<float>(size.x) / 2.0f,
                       y - centre.y - ascent + static_cast<float>(size.y) / 2.0f};
  CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices();
  if (CLayerScriptRecorder* recorder = services != nullptr ? services->GetFrontScriptRecorder() : nullptr) {
    if (recorder->IsRecording() != 0) recorder->ClearPendingTextLayerEvent();
  }
  InvalidateCanvasArea(0, Widened(GetCanvasBounds(), 1.0f));
  // Only the second call refreshes the view, when both areas have been marked.
  InvalidateCanvasArea(1, oldBounds);
  return kResultSuccess;
}
