// CStickerLayer: the list of placed stickers, the layer's records, the
// drawing of stickers into cells and the layer operations that follow the
// canvas (resize, turns, transforms).
#include "app/layers/sticker_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cells/paint_cell.h"
#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/progress.h"
#include "framework/core/stream.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/gamma_tables.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"
#include "framework/imaging/run_length.h"

namespace {

// Cells are stored in square tiles of 128. Row 300 lies in tile row 300 >> 7 = 2, at row 300 & 127
// = 44 inside that tile.
constexpr int32_t kCellTileShift = 7;
constexpr int32_t kCellTileSize = 1 << kCellTileShift;
constexpr int32_t kCellTileMask = kCellTileSize - 1;
constexpr double kStickerTwoPi = 6.283185307179586;

// Rectangles that do not meet give a right edge at or before the left, or a bottom at or above the
// top, so callers test IsEmpty before using the result.
Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// An empty rectangle adds nothing, which lets a running union start from a default Rect without
// pulling in the origin.
Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// An angle in turns brought into [0, 1).
float WrapTurns(double turns) {
  // The remainder keeps the sign of its input, so -0.25 stays -0.25 and needs the added 1 to
  // become 0.75.
  double a = std::fmod(turns, 1.0);
  if (a < 0.0) a += 1.0;
  // The negated comparisons also catch NaN, and a tiny negative value whose sum with 1 rounds to
  // exactly 1.
  if (!(a < 1.0) || !(a >= 0.0)) a = 0.0;
  return static_cast<float>(a);
}

// Limits a scale to 0.001 through 1000. Written as a negated comparison, the lower test also sends
// NaN to 0.001.
float ClampScale(double value) {
  if (!(value > 0.001)) return 0.001f;
  return value >= 1000.0 ? 1000.0f : static_cast<float>(value);
}

// What one band of a drawing shares with the others.
struct DrawPass {
  CStickerLayer* layer = nullptr;
  const PlacedSticker* sticker = nullptr;
  Rect area;
  Rect changed;  // under the layer's lock
  plat::SrwLock* lock = nullptr;
  ResultCode result = kResultSuccess;
};

// Rows count from the top of the pass's area, not from the top of the layer, and end is exclusive.
struct DrawBand {
  DrawPass* pass = nullptr;
  int32_t first = 0;
  int32_t end = 0;
};

}  // namespace

// ---- the edit record ----

namespace {

// The bits are copied, not the numeric value, so a float passes through a word and back unchanged.
uint32_t WordOfFloat(float f) {
  uint32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}
float FloatOfWord(uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

}  // namespace

// Word positions are the record's layout and must match ToWords one for one. Words 0, 1 and 13 to
// 21 are integers, word 11 is the raw colour and the others hold the bits of floats.
StickerEditRecord StickerEditRecord::FromWords(const StickerPlacementRecord& record) {
  const uint32_t* w = record.words;
  StickerEditRecord r;
  r.layerIndex = static_cast<int32_t>(w[0]);
  r.stickerIndex = static_cast<int32_t>(w[1]);
  r.positionX = FloatOfWord(w[2]);
  r.positionY = FloatOfWord(w[3]);
  r.scale = FloatOfWord(w[4]);
  r.angle = FloatOfWord(w[5]);
  r.sizeFactor = FloatOfWord(w[6]);
  r.hueShift = FloatOfWord(w[7]);
  r.lightnessShift = FloatOfWord(w[8]);
  r.saturationShift = FloatOfWord(w[9]);
  r.opacity = FloatOfWord(w[10]);
  r.shadowColour = w[11];
  r.shadowRadius = FloatOfWord(w[12]);
  r.shadowOffsetX = static_cast<int32_t>(w[13]);
  r.shadowOffsetY = static_cast<int32_t>(w[14]);
  r.newIndex = static_cast<int32_t>(w[15]);
  r.bounds = Rect{static_cast<int32_t>(w[16]), static_cast<int32_t>(w[17]), static_cast<int32_t>(w[18]),
                  static_cast<int32_t>(w[19])};
  r.sheet = static_cast<int32_t>(w[20]);
  r.sheetStickerIndex = static_cast<int32_t>(w[21]);
  return r;
}

// The inverse of FromWords. A field moved or added here has to take the same word there, or
// records would be read back into the wrong members.
void StickerEditRecord::ToWords(StickerPlacementRecord* record) const {
  uint32_t* w = record->words;
  w[0] = static_cast<uint32_t>(layerIndex);
  w[1] = static_cast<uint32_t>(stickerIndex);
  w[2] = WordOfFloat(positionX);
  w[3] = WordOfFloat(positionY);
  w[4] = WordOfFloat(scale);
  w[5] = WordOfFloat(angle);
  w[6] = WordOfFloat(sizeFactor);
  w[7] = WordOfFloat(hueShift);
  w[8] = WordOfFloat(lightnessShift);
  w[9] = WordOfFloat(saturationShift);
  w[10] = WordOfFloat(opacity);
  w[11] = shadowColour;
  w[12] = WordOfFloat(shadowRadius);
  w[13] = static_cast<uint32_t>(shadowOffsetX);
  w[14] = static_cast<uint32_t>(shadowOffsetY);
  w[15] = static_cast<uint32_t>(newIndex);
  w[16] = static_cast<uint32_t>(bounds.left);
  w[17] = static_cast<uint32_t>(bounds.top);
  w[18] = static_cast<uint32_t>(bounds.right);
  w[19] = static_cast<uint32_t>(bounds.bottom);
  w[20] = static_cast<uint32_t>(sheet);
  w[21] = static_cast<uint32_t>(sheetStickerIndex);
}

// ---- compositing ----

uint32_t CompositeStickerPixel(uint32_t cell, uint32_t pixel) {
  const uint32_t pa = pixel >> 24;
  const uint32_t ca = cell >> 24;
  // Nothing lies under the pixel, or nothing shows through it, so no mixing is needed.
  if (ca == 0 || pa == 255) return pixel;
  const uint16_t* lin = ProgramGammaTable.toLinear;
  const uint8_t* back = ProgramGammaTable.toChannel;
  // Multiplying by 257 spreads 0 to 255 over 0 to 65535 exactly, as 255 * 257 = 65535.
  const uint64_t ap = static_cast<uint64_t>(pa) * 257u;
  // An opaque cell stays opaque, so each channel simply moves from the cell's linear value towards
  // the pixel's by the pixel's alpha.
  if (ca == 255) {
    uint32_t out = 0xFF000000u;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
      const int64_t lc = lin[(cell >> shift) & 0xFF];
      const int64_t lp = lin[(pixel >> shift) & 0xFF];
      // The distance is taken as a positive number and its direction is applied afterwards, so
      // rounding is the same both ways. From 1000 to 2000 at alpha 128, the step is (1000 * 32896
      // + 32767) >> 16 = 502, giving 1502.
      const int64_t step = static_cast<int64_t>((static_cast<uint64_t>(lp > lc ? lp - lc : lc - lp) * ap + 0x7FFF) >> 16);
      const int64_t moved = lp > lc ? lc + step : lc - step;
      out |= static_cast<uint32_t>(back[std::clamp<int64_t>(moved, 0, 4095)]) << shift;
    }
    return out;
  }
  // Unsigned 64-bit products: (65535 - a)(65535 - b) does not fit an int.
  const uint64_t ac = static_cast<uint64_t>(ca) * 257u;
  // The combined cover is one minus the product of what both leave open. With both alphas at 128
  // this is 65535 - 32639 * 32639 / 65536 = 49280, and the stored alpha is 49280 >> 8 = 192.
  const uint64_t a = 65535u - (65535u - ap) * (65535u - ac) / 65536u;
  const uint32_t alpha = static_cast<uint32_t>(a >> 8) << 24;
  // Equal colours mix to themselves, so they skip the gamma tables and keep their exact channel
  // values.
  if ((cell & 0xFFFFFFu) == (pixel & 0xFFFFFFu)) return alpha | (pixel & 0xFFFFFFu);
  // This is the share of the cell still seen through the pixel. With both alphas at 128 it is
  // 16383, which together with the pixel's 32896 nearly makes up the 49280 divided by below.
  const uint64_t acPrime = (65536u - ap) * ac / 65536u;
  uint32_t out = alpha;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const uint64_t lc = lin[(cell >> shift) & 0xFF];
    const uint64_t lp = lin[(pixel >> shift) & 0xFF];
    // The cap keeps the table index within 4095, the same limit as in the opaque case.
    const uint64_t mixed = std::min<uint64_t>((lp * ap + lc * acPrime) / a, 4095u);
    out |= static_cast<uint32_t>(back[mixed]) << shift;
  }
  return out;
}

// Splits rows into more bands than there are workers. False leaves the list empty and tells the
// caller to draw in one piece, as happens with fewer than two workers, fewer than 12 rows or a
// failed append.
bool PlanStickerBands(int32_t rows, int32_t workers, vCArray<StickerRowBand>* bands) {
  bands->SetCount(0);
  if (workers < 2 || rows < 12) return false;
  const int32_t count = 2 * workers + 1;
  // With 100 rows and 4 workers there are 9 bands of 100 / 8 + 1 = 13 rows. The eighth covers rows
  // 91 to 100 and the ninth is empty. A band is planned with at least 4 rows, so small drawings
  // also end in empty bands.
  const int32_t lines = std::max(rows / (2 * workers) + 1, 4);
  for (int32_t i = 0; i < count; ++i) {
    StickerRowBand band;
    // Each band ends at the last row; those past it are empty.
    band.first = std::min(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(i) * lines, rows)), rows);
    band.end = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(band.first) + lines, rows));
    if (bands->Add(band) != kResultSuccess) {
      bands->SetCount(0);
      return false;
    }
  }
  return true;
}

// ---- construction ----

CStickerLayer::CStickerLayer() { layerType = kLayerTypeSticker; }

CStickerLayer::~CStickerLayer() {
  bands_.Free();
  RemoveAllPlacedStickers();
}

// ---- the list ----

ResultCode CStickerLayer::InsertPlacedSticker(int32_t index, const PlacedSticker& element) {
  // The list owns its elements, so the caller's sticker is copied and remains the caller's. The
  // copy is deleted again when copying or inserting fails.
  auto* copy = new PlacedSticker();
  if (copy == nullptr) return kResultOutOfMemory;
  ResultCode code = copy->CopyFrom(element);
  if (code == kResultSuccess) {
    // Out-of-range positions are accepted: a negative index inserts at the front, and one at or
    // past the count appends.
    if (index < 0) index = 0;
    code = index >= stickers_.count ? stickers_.Add(copy) : stickers_.InsertAt(index, copy);
  }
  if (code != kResultSuccess) delete copy;
  return code;
}

void CStickerLayer::RemovePlacedStickerAt(int32_t index) {
  if (index < 0 || index >= stickers_.count) return;
  delete stickers_.data[index];
  stickers_.RemoveAt(index);
}

void CStickerLayer::RemoveAllPlacedStickers() {
  // The array holds plain pointers, so the stickers are deleted before its storage is released.
  for (int32_t i = 0; i < stickers_.count; ++i) delete stickers_.data[i];
  stickers_.Free();
}

// The target is the index the sticker has after the move. Moving 0 to 2 in A B C D slides B and C
// down and gives B C A D. Out-of-range indices are clamped to the ends of the list.
void CStickerLayer::MovePlacedSticker(int32_t from, int32_t to) {
  if (stickers_.count == 0) return;
  from = std::clamp(from, 0, stickers_.count - 1);
  to = std::clamp(to, 0, stickers_.count - 1);
  if (from == to) return;
  PlacedSticker* moved = stickers_.data[from];
  if (from < to) {
    std::memmove(&stickers_.data[from], &stickers_.data[from + 1], sizeof(PlacedSticker*) * (to - from));
  } else {
    std::memmove(&stickers_.data[to + 1], &stickers_.data[to], sizeof(PlacedSticker*) * (from - to));
  }
  stickers_.data[to] = moved;
}

int32_t CStickerLayer::IndexInCanvas() const {
  CLayerManagerCanvas* canvas = GetCanvas();
  CLayerManager* manager = canvas != nullptr ? canvas->GetLayerManager() : nullptr;
  return manager != nullptr ? manager->IndexOfLayer(this) : -1;
}

// The layer's own canvas is asked first and the front canvas serves as fallback, for a layer
// without a canvas or with one that has no list. The result can still be null.
DocumentSheetList* CStickerLayer::SheetList() const {
  CLayerManagerCanvas* canvas = GetCanvas();
  if (canvas != nullptr && canvas->GetStickerSheetList() != nullptr) return canvas->GetStickerSheetList();
  CLayerManagerCanvas* front = GetFrontCanvas();
  return front != nullptr ? front->GetStickerSheetList() : nullptr;
}

// The layer size is passed as at least 1 by 1, so an unsized layer does not hand zero dimensions
// to the renderer.
ResultCode CStickerLayer::RenderElement(PlacedSticker* element) {
  return element->Render(1, Point{std::max(GetWidth(), 1), std::max(GetHeight(), 1)});
}

// ---- drawing into cells ----

namespace {

// One band's rows of the sticker's picture laid into the cells.
ResultCode DrawBandRows(void* first, void*) {
  // Bands run at the same time on separate rows, so no two write the same cell. What they share,
  // the canvas's dirty spans and the pass's merged results, is updated under the pass's lock.
  auto* band = static_cast<DrawBand*>(first);
  DrawPass& pass = *band->pass;
  const PlacedSticker& sticker = *pass.sticker;
  CPaintCellMap& cells = pass.layer->cells;
  CLayerManagerCanvas* canvas = pass.layer->GetCanvas();
  const CImage* image = sticker.image;
  const int32_t columns = cells.GetTileColumns();
  const Rect& area = pass.area;
  Rect changed;
  // Compressed pictures are read through a cursor of the band's own.
  CRLEWrapper* cursor = nullptr;
  CImNav* nav = nullptr;
  if (image->IsCompressed() != 0) {
    cursor = new CRLEWrapper(*image->GetCompressedForm());
  } else {
    nav = new CImNav(const_cast<CImage*>(image));
    if (nav != nullptr && nav->IsValid() == 0) {
      delete nav;
      nav = nullptr;
    }
  }
  if (cursor == nullptr && nav == nullptr) {
    pass.result = kResultOutOfMemory;
    return kResultOutOfMemory;
  }
  const int32_t canvasWidth = canvas != nullptr ? canvas->GetCanvasWidth() : 0;
  const int32_t canvasHeight = canvas != nullptr ? canvas->GetCanvasHeight() : 0;
  ResultCode result = kResultSuccess;
  for (int32_t y = area.top + band->first; y < area.top + band->end && result == kResultSuccess; ++y) {
    // The picture's first pixel corresponds to the top left of the sticker's bounds, so layer
    // coordinates are reduced by that corner before the picture is read.
    const int32_t iy = y - sticker.bounds.top;
    const CPixel* row = nullptr;
    if (nav != nullptr) {
      // The area may start inside the picture when it is clipped. The pointer then walks along the
      // row once per cell, including transparent ones.
      row = nav->GetRow(iy) + (area.left - sticker.bounds.left);
    } else {
      cursor->SeekPixel(area.left - sticker.bounds.left, iy);
    }
    int32_t firstChanged = -1;
    int32_t lastChanged = -1;
    for (int32_t x = area.left; x < area.right; ++x) {
      CPixel pixel = 0;
      if (row != nullptr) {
        pixel = *row++;
      } else {
        pixel = cursor->GetPixel();
        cursor->StepPixel();
      }
      // Clear pixels are skipped before the tile is fetched, so they change no cell and do not
      // widen the dirty range.
      if ((pixel >> 24) == 0) continue;
      const int32_t tileIndex = (y >> kCellTileShift) * columns + (x >> kCellTileShift);
      // Bands need not end on tile borders, so two of them can ask for the same tile at once;
      // hence the locked form of the lookup.
      CPaintCellMap::CPaintCellTile* tile = cells.GetTileLocked(tileIndex, 0);
      if (tile == nullptr || tile->GetCells() == nullptr) {
        result = kResultOutOfMemory;
        break;
      }
      CPaintCell& cell = tile->GetCells()[(y & kCellTileMask) * kCellTileSize + (x & kCellTileMask)];
      cell.colour = CompositeStickerPixel(cell.colour, pixel);
      if (firstChanged < 0) firstChanged = x;
      lastChanged = x;
    }
    if (firstChanged >= 0) {
      // The changed rectangle has exclusive right and bottom edges, whereas AddDirtySpan below
      // takes its last column inclusively.
      changed = Union(changed, Rect{firstChanged, y, lastChanged + 1, y + 1});
      if (canvas != nullptr && y < canvasHeight && canvasWidth > 0) {
        const plat::SrwLockGuard held(*pass.lock);
        canvas->AddDirtySpan(y, std::max(firstChanged, 0), std::min(lastChanged, canvasWidth - 1));
      }
    }
  }
  delete cursor;
  delete nav;
  {
    const plat::SrwLockGuard held(*pass.lock);
    // Changes are gathered per band and merged once here, so the lock is not needed for each
    // pixel.
    pass.changed = Union(pass.changed, changed);
    if (result != kResultSuccess) pass.result = result;
  }
  return result;
}

// Holds the layer's cells in memory for an operation and sends them out
// again when they were out before.
class ResidentCells {
 public:
  // The earlier state is read before PageIn changes it. Callers check Code first and leave when
  // the cells could not be brought in.
  explicit ResidentCells(CLayer* layer) : layer_(layer), was_(layer->IsResident()) { code_ = layer->PageIn(); }
  ~ResidentCells() {
    // Cells that were already in memory stay there. With nested holders, the outermost one
    // decides, because the inner ones find the cells resident.
    if (was_ == 0 && code_ == kResultSuccess) (void)layer_->PageOut();
  }
  ResidentCells(const ResidentCells&) = delete;
  ResidentCells& operator=(const ResidentCells&) = delete;
  ResultCode Code() const { return code_; }

 private:
  CLayer* layer_;
  int32_t was_;
  ResultCode code_ = kResultSuccess;
};

}  // namespace

// Composites one sticker's rendered picture over what the cells hold, limited to the clip. Drawing
// the same sticker twice over uncleared cells lays translucent pixels on twice, so callers clear
// first when they want a fresh result.
ResultCode CStickerLayer::DrawStickerIntoCells(int32_t index, const Rect& clip, Rect* changed) {
  if (changed != nullptr) *changed = Rect{};
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultBadParameter;
  const ResidentCells resident(this);
  if (resident.Code() != kResultSuccess) return resident.Code();
  // The bands index the picture by offsets within the bounds, so a picture smaller than its bounds
  // would be read past its edge. It counts as nothing to draw, as does a missing picture.
  if (sticker->image == nullptr || sticker->image->GetWidth() < sticker->bounds.Width() ||
      sticker->image->GetHeight() < sticker->bounds.Height()) {
    return kResultSuccess;
  }
  // Clipping to the layer also guarantees non-negative coordinates, which the tile shifts and
  // masks in the bands depend on.
  const Rect area = Intersect(Intersect(sticker->bounds, clip), Rect{0, 0, GetWidth(), GetHeight()});
  if (area.IsEmpty()) return kResultSuccess;

  DrawPass pass;
  pass.layer = this;
  pass.sticker = sticker;
  pass.area = area;
  pass.lock = &stickerLock_;
  const int32_t rows = area.Height();
  if (MultithreadingEnabled != 0 && PlanStickerBands(rows, WorkerCount, &bands_)) {
    vCArray<DrawBand> items;
    if (items.SetCount(bands_.count) != kResultSuccess) return kResultOutOfMemory;
    WorkJob job(0xFFFFFFFFu);
    for (int32_t i = 0; i < bands_.count; ++i) {
      // The job keeps addresses of these items and of the pass. Both are locals, and the array is
      // sized beforehand so the items do not move while bands run.
      items.data[i] = DrawBand{&pass, bands_.data[i].first, bands_.data[i].end};
      if (items.data[i].first >= items.data[i].end) continue;
      // A band that cannot be queued runs here.
      if (job.Queue(DrawBandRows, &items.data[i], nullptr) != kResultSuccess) (void)DrawBandRows(&items.data[i], nullptr);
    }
    // The wait has to come before the items and the pass go out of scope and before the merged
    // rectangle and result are read.
    job.Wait();
    job.Close();
  } else {
    DrawBand band{&pass, 0, rows};
    (void)DrawBandRows(&band, nullptr);
  }
  if (changed != nullptr) *changed = pass.changed;
  // A drawing that failed part of the way still reports the cells it did change.
  if (!pass.changed.IsEmpty()) AddPreviewDirty(pass.changed);
  return pass.result;
}

ResultCode CStickerLayer::EraseStickerCells(int32_t index, int32_t remove) {
  // Blanks the sticker's whole rectangle, including paint that overlapping stickers left there.
  // Those are not redrawn here; RedrawRegion is the method that clears and paints them again.
  PlacedSticker* sticker = GetPlacedSticker(index);
  if (sticker == nullptr) return kResultBadParameter;
  const ResidentCells resident(this);
  if (resident.Code() != kResultSuccess) return resident.Code();
  // A sticker without a picture (its sheet is missing) covers no cells, and
  // still goes when asked.
  const Rect area = sticker->image != nullptr ? Intersect(sticker->bounds, Rect{0, 0, GetWidth(), GetHeight()}) : Rect{};
  if (!area.IsEmpty()) {
    const int32_t columns = cells.GetTileColumns();
    for (int32_t y = area.top; y < area.bottom; ++y) {
      for (int32_t x = area.left; x < area.right;) {
        // Clearing goes in runs that stop at a tile border. From x = 130, (130 | 127) + 1 = 256,
        // so the run covers columns 130 to 255 unless the area ends sooner.
        const int32_t tileEnd = std::min(area.right, (x | kCellTileMask) + 1);
        CPaintCellMap::CPaintCellTile* tile = cells.GetTile((y >> kCellTileShift) * columns + (x >> kCellTileShift), 1);
        // A tile without cells holds no paint to blank, so it is passed over.
        if (tile != nullptr && tile->GetCells() != nullptr) {
          CPaintCell* row = tile->GetCells() + (y & kCellTileMask) * kCellTileSize;
          std::memset(static_cast<void*>(row + (x & kCellTileMask)), 0, sizeof(CPaintCell) * (tileEnd - x));
        }
        x = tileEnd;
      }
    }
    if (CLayerManagerCanvas* canvas = GetCanvas()) {
      const Rect shown = Intersect(area, Rect{0, 0, canvas->GetCanvasWidth(), canvas->GetCanvasHeight()});
      if (!shown.IsEmpty()) {
        // The dirty calls take inclusive ends, hence the subtracted 1 on the exclusive rectangle
        // edges.
        for (int32_t y = shown.top; y < shown.bottom; ++y) canvas->AddDirtySpan(y, shown.left, shown.right - 1);
        canvas->AddDirtyRows(shown.top, shown.bottom - 1);
        canvas->AddDirtyColumns(shown.left, shown.right - 1);
      }
    }
    AddPreviewDirty(area);
  }
  // Removal comes last because the area was taken from the sticker, which this call deletes.
  if (remove != 0) RemovePlacedStickerAt(index);
  return kResultSuccess;
}

// Clears the region's rectangles, then paints the stickers that touch them back in list order, so
// later stickers lie on top. Effects and the canvas follow once the cells are complete.
ResultCode CStickerLayer::RedrawRegion(const CRegion& region, vCProgress* progress) {
  const ResidentCells resident(this);
  if (resident.Code() != kResultSuccess) return resident.Code();
  const Rect layerRect{0, 0, GetWidth(), GetHeight()};
  CRegion cleared;
  for (int32_t r = 0; r < region.GetCount(); ++r) {
    const Rect rect = Intersect(region.GetRect(r), layerRect);
    if (rect.IsEmpty()) continue;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      for (int32_t x = rect.left; x < rect.right;) {
        const int32_t tileEnd = std::min(rect.right, (x | kCellTileMask) + 1);
        CPaintCellMap::CPaintCellTile* tile =
            cells.GetTile((y >> kCellTileShift) * cells.GetTileColumns() + (x >> kCellTileShift), 1);
        if (tile != nullptr && tile->GetCells() != nullptr) {
          std::memset(static_cast<void*>(tile->GetCells() + (y & kCellTileMask) * kCellTileSize + (x & kCellTileMask)),
                      0, sizeof(CPaintCell) * (tileEnd - x));
        }
        x = tileEnd;
      }
    }
    (void)cleared.AppendRect(rect);
    if (progress != nullptr) progress->Advance(1);
  }
  // Painting starts only after the clearing is finished, so no later clear can wipe fresh paint.
  // Clipping to the cleared rectangle keeps translucent stickers from being laid a second time
  // over cells outside it.
  for (int32_t r = 0; r < cleared.GetCount(); ++r) {
    for (int32_t i = 0; i < stickers_.count; ++i) {
      if (Intersect(stickers_.data[i]->bounds, cleared.GetRect(r)).IsEmpty()) continue;
      const ResultCode code = DrawStickerIntoCells(i, cleared.GetRect(r), nullptr);
      if (code != kResultSuccess) return code;
    }
    if (progress != nullptr) progress->Advance(1);
  }
  if (cleared.IsEmpty()) return kResultSuccess;
  Rect rendered = cleared.GetBounds();
  CLayerManagerCanvas* canvas = GetCanvas();
  for (int32_t r = 0; r < cleared.GetCount(); ++r) {
    const Rect& rect = cleared.GetRect(r);
    // Effects are computed from the finished cells, so they are updated after the stickers have
    // been drawn.
    if (effects.HasActiveEffects() != 0) {
      const ResultCode updated = UpdateEffects(rect, canvas);
      if (updated != kResultSuccess) return updated;
      // The effects reach past the paint by their own spread.
      rendered = Union(rendered, Rect{rect.left - 64, rect.top - 64, rect.right + 64, rect.bottom + 64});
    }
    if (canvas != nullptr) canvas->AddDirtyRows(rect.top, rect.bottom - 1);
  }
  // The margin of 64 added for effects can reach outside the layer and is cut back here.
  rendered = Intersect(rendered, layerRect);
  AddPreviewDirty(rendered);
  if (canvas == nullptr || rendered.IsEmpty()) return kResultSuccess;
  // While a painting is loading, neither the canvas rendering nor the change message is issued;
  // the cells and the dirty marks are already up to date.
  if (IsPaintingLoading() == 0) {
    const ResultCode code = canvas->RenderRect(Rect{rendered.left, rendered.top, rendered.right - 1, rendered.bottom - 1}, 0);
    if (code != kResultSuccess) return code;
    SendToBackboneFlagged(kMessageLayerCellsChanged, this, IndexInCanvas(), 0);
  }
  return kResultSuccess;
}

// Draws over the present cells without clearing them, so a caller that wants a fresh picture
// empties them first, as ReadChunk and ApplyTransform do.
ResultCode CStickerLayer::DrawAllIntoCells() {
  const Rect whole{0, 0, GetWidth(), GetHeight()};
  for (int32_t i = 0; i < stickers_.count; ++i) {
    const ResultCode code = DrawStickerIntoCells(i, whole, nullptr);
    if (code != kResultSuccess) return code;
  }
  // This replaces the preview area gathered by the single drawings with the bounds of all the
  // cells.
  previewDirty = cells.GetBounds();
  return kResultSuccess;
}

ResultCode CStickerLayer::RedrawAllStickers(vCProgress* progress) {
  // Holding the cells for the whole loop spares paging them in and out for each sticker, since the
  // inner holders find them resident.
  const ResidentCells resident(this);
  if (resident.Code() != kResultSuccess) return resident.Code();
  const Rect whole{0, 0, GetWidth(), GetHeight()};
  for (int32_t i = 0; i < stickers_.count; ++i) {
    const ResultCode code = DrawStickerIntoCells(i, whole, nullptr);
    if (code != kResultSuccess) return code;
    if (progress != nullptr) progress->Advance(1);
  }
  previewDirty = cells.GetBounds();
  return kResultSuccess;
}

// ---- records ----

ResultCode CStickerLayer::WriteExtraChunks(vCStream* stream, CImNav16* maskNav) {
  if (stream == nullptr) return kResultBadParameter;
  // The records are collected in memory first, so the list's size is known when its chunk is
  // written and no chunk appears when no sticker qualifies.
  vCMemFile list;
  for (int32_t i = 0; i < stickers_.count; ++i) {
    const PlacedSticker& sticker = *stickers_.data[i];
    if (maskNav != nullptr) {
      // Only the stickers centred on selected cells go with a selection.
      const auto x = static_cast<int32_t>(std::lrint(sticker.placement.positionX));
      const auto y = static_cast<int32_t>(std::lrint(sticker.placement.positionY));
      const Rect area = maskNav->GetRect();
      // The mask may cover just part of the layer. A sticker centred outside its rectangle counts
      // as unselected, and the test also keeps the lookup below within the mask.
      if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) continue;
      // A set top bit marks a cell outside the selection. A sticker centred at (120, 80) under a
      // mask starting at (100, 50) is judged by mask row 30, column 20.
      if ((maskNav->GetRow(y - area.top)[x - area.left] & 0x8000u) != 0) continue;
    }
    int64_t start = 0;
    ResultCode code = BeginChunk(&list, sticker_layer_tag::kPlacedSticker, &start);
    if (code == kResultSuccess) code = sticker.Write(&list);
    if (code == kResultSuccess) code = EndChunk(&list, start);
    if (code != kResultSuccess) return code;
  }
  if (list.GetLength() == 0) return kResultSuccess;
  if (list.GetLength() > INT32_MAX) return kResultOutOfMemory;
  return WriteChunkBytes(stream, sticker_layer_tag::kStickerList, list.OwnedBlockData(),
                         static_cast<int32_t>(list.GetLength()));
}

ResultCode CStickerLayer::ReadChunk(vCStream* stream, uint32_t tag, int64_t* size, vCProgress* progress) {
  if (tag != sticker_layer_tag::kStickerList) return CLayer::ReadChunk(stream, tag, size, progress);
  // The old stickers and their paint go before the new list is checked, so a refused list leaves
  // the layer without them and not with a mixture.
  RemoveAllPlacedStickers();
  cells.Clear();
  const int64_t payload = *size;
  if (payload < 0 || payload > stream->GetLength() - stream->GetPosition() || payload > INT32_MAX) {
    return kResultFileReadWriteError;
  }
  vCMemFile list;
  // Working on a copy of just this payload confines the record reads below to the list.
  ResultCode code = list.CopyFrom(*stream, stream->GetPosition(), payload);
  if (code != kResultSuccess) return code;
  if (list.GetLength() != payload) return kResultFileReadWriteError;
  code = list.Rewind();
  if (code != kResultSuccess) return code;
  DocumentSheetList* sheets = SheetList();
  while (list.GetPosition() < payload) {
    uint32_t recordTag = 0;
    int64_t recordSize = 0;
    // The room for a full header is checked before it is read, so stray bytes at the end make the
    // list invalid.
    if (payload - list.GetPosition() < kChunkHeaderSize || list.ReadUInt32(recordTag) != kResultSuccess ||
        list.ReadInt64(recordSize) != kResultSuccess) {
      return kResultFileReadWriteError;
    }
    if (recordTag != sticker_layer_tag::kPlacedSticker) return kResultFileReadWriteError;
    if (recordSize < 0 || recordSize > payload - list.GetPosition()) return kResultFileReadWriteError;
    auto* element = new PlacedSticker();
    if (element == nullptr) return kResultOutOfMemory;
    // The element joins the list before it is filled, so when reading or rendering fails it is
    // already owned and is deleted with the others.
    if (stickers_.Add(element) != kResultSuccess) {
      delete element;
      return kResultOutOfMemory;
    }
    code = element->Read(&list, recordSize, sheets);
    // Rendering uses the layer's current size, so the size must be set before the list is read.
    // CopyFrom arranges its calls accordingly.
    if (code == kResultSuccess) code = RenderElement(element);
    if (code != kResultSuccess) return code;
  }
  // Drawing waits until the whole list has been read, so a broken record leaves the cells empty.
  return DrawAllIntoCells();
}

ResultCode CStickerLayer::ReadProperties(vCStream* stream, int64_t payloadSize, vCProgress* progress) {
  const ResultCode code = CLayer::ReadProperties(stream, payloadSize, progress);
  // The preview is marked even when the base reading failed, since cells may have changed by then.
  previewDirty = cells.GetBounds();
  return code;
}

ResultCode CStickerLayer::CopyFrom(CLayerBase* other) {
  // Both the class and the stored layer type must say sticker before the source is used.
  auto* source = dynamic_cast<CStickerLayer*>(other);
  if (source == nullptr || other->layerType != kLayerTypeSticker) return kResultBadParameter;
  vCMemFile record;
  // The copy goes through the layer's own record: the source writes itself to memory and this
  // layer reads it back. The new stickers are therefore separate objects with freshly rendered
  // pictures, and what the record does not carry is not copied.
  ResultCode code = source->Write(&record, 0, 0, nullptr, 0, nullptr);
  if (code != kResultSuccess) return code;
  code = SetSize(source->GetWidth(), source->GetHeight());
  if (code != kResultSuccess) return code;
  code = record.Seek(0);
  if (code != kResultSuccess) return code;
  code = ReadProperties(&record, record.GetLength(), nullptr);
  if (code != kResultSuccess) return code;
  if (source->effects.HasActiveEffects() != 0) (void)UpdateEffects(Rect{0, 0, GetWidth(), GetHeight()}, GetCanvas());
  previewDirty = cells.GetBounds();
  return kResultSuccess;
}

ResultCode CStickerLayer::Clear() {
  // The lock is tested before the list is touched, so a locked layer keeps its stickers as well as
  // its cells.
  if (IsPaintLocked()) return SendLockedNotice();
  RemoveAllPlacedStickers();
  return CLayer::Clear();
}

// ---- following the canvas ----

ResultCode CStickerLayer::SetSizeFromPair(const CanvasResizeRecord& record) {
  // The old size is needed for the stretch ratios and is lost once SetSize has run.
  const int32_t oldWidth = GetWidth();
  const int32_t oldHeight = GetHeight();
  ResultCode code = SetSize(record.newWidth, record.newHeight);
  if (code != kResultSuccess) return code;
  const Rect layerRect{0, 0, record.newWidth, record.newHeight};
  // Counting down lets a sticker be removed without shifting the ones still to be visited.
  for (int32_t i = stickers_.count - 1; i >= 0; --i) {
    PlacedSticker& sticker = *stickers_.data[i];
    StickerPlacement& p = sticker.placement;
    if (record.stretch != 0 && oldWidth > 0 && oldHeight > 0) {
      const double sx = static_cast<double>(record.newWidth) / oldWidth;
      const double sy = static_cast<double>(record.newHeight) / oldHeight;
      // A sticker has one scale for both directions, and it follows the width ratio. The height
      // ratio affects the position alone.
      p.scale = ClampScale(p.scale * sx);
      // Positions are stretched about the centre. Going from width 800 to 1600, x = 300 becomes
      // (300 - 400) * 2 + 800 = 600.
      p.positionX = static_cast<float>((p.positionX - oldWidth / 2.0) * sx + record.newWidth / 2.0);
      p.positionY = static_cast<float>((p.positionY - oldHeight / 2.0) * sy + record.newHeight / 2.0);
      code = RenderElement(&sticker);
    } else {
      p.positionX += static_cast<float>(record.offsetX);
      p.positionY += static_cast<float>(record.offsetY);
      code = RenderElement(&sticker);
      // A sticker moved entirely off the layer is dropped. One without a picture is kept, wherever
      // its bounds are.
      if (code == kResultSuccess && sticker.image != nullptr && Intersect(sticker.bounds, layerRect).IsEmpty()) {
        RemovePlacedStickerAt(i);
      }
    }
    if (code != kResultSuccess) return code;
  }
  code = DrawAllIntoCells();
  if (code != kResultSuccess) return code;
  return UpdateEffects(Rect{0, 0, GetWidth(), GetHeight()}, nullptr);
}

ResultCode CStickerLayer::Rotate90(int32_t clockwise) {
  const int32_t oldWidth = GetWidth();
  const int32_t oldHeight = GetHeight();
  const ResultCode sized = SetSize(oldHeight, oldWidth);
  if (sized != kResultSuccess) return sized;
  TransformRecord turn;
  // Turns count anticlockwise, so a clockwise quarter is written as 0.75.
  turn.rotation = clockwise != 0 ? 0.75f : 0.25f;
  // ApplyTransform turns about the centre of the new size, while positions still refer to the old
  // one. From 800 by 600, the old centre (400, 300) turns clockwise about (300, 400) to (400,
  // 500); the offset of -100 brings it to (300, 400), the new centre.
  const float shift = static_cast<float>(oldWidth - oldHeight) / 2.0f;
  turn.offsetX = clockwise != 0 ? -shift : shift;
  turn.offsetY = turn.offsetX;
  return ApplyTransform(turn);
}

ResultCode CStickerLayer::Flip() {
  TransformRecord turn;
  // This is a half turn about the centre and not a mirror. In an 800 by 600 layer, the rotation
  // takes a sticker at (100, 50) to (700, 550).
  turn.rotation = 0.5f;
  return ApplyTransform(turn);
}

// The point and the last argument play no part, because stickers are placed and rendered again
// from the transform alone.
ResultCode CStickerLayer::TransformContent(const TransformRecord& transform, Point, int32_t) {
  return ApplyTransform(transform);
}

namespace {

// The bilinear or perspective mapping of a quadrilateral onto a rectangle.
class QuadMapping {
 public:
  // False when the mapping cannot be made.
  bool Make(const TransformRecord& t) {
    RRect target = t.sourceRect;
    // Swapped edges make the unit coordinate run backwards, which is how mirroring enters the
    // mapping. With edges 0 and 100 swapped, x = 25 gives (25 - 100) / (0 - 100) = 0.75.
    if (t.mirrorHorizontal != 0) std::swap(target.left, target.right);
    if (t.mirrorVertical != 0) std::swap(target.top, target.bottom);
    perspective_ = t.mode == kTransformModePerspective;
    for (int32_t i = 0; i < 4; ++i) quad_[i] = t.corners[i];
    // The mapping goes from the rectangle's unit square onto the quad; a
    // point of the old layer is found in the target rectangle by its place.
    rect_ = target;
    // Map divides by the width and the height, so a flat rectangle is refused.
    if (rect_.right == rect_.left || rect_.bottom == rect_.top) return false;
    if (perspective_) return MakeHomography();
    return true;
  }
  Vec2 Map(Vec2 p) const {
    const double u = (p.x - rect_.left) / (rect_.right - rect_.left);
    const double v = (p.y - rect_.top) / (rect_.bottom - rect_.top);
    if (perspective_) {
      const double w = h_[6] * u + h_[7] * v + 1.0;
      // A point whose divisor is zero has no finite image, so it is returned where it was.
      if (w == 0.0) return p;
      return Vec2{static_cast<float>((h_[0] * u + h_[1] * v + h_[2]) / w),
                  static_cast<float>((h_[3] * u + h_[4] * v + h_[5]) / w)};
    }
    const auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    // Corners run round the quad: 0 to 1 is the top edge and 3 to 2 the bottom one. The point is
    // placed along both edges first, then between them.
    const double topX = lerp(quad_[0].x, quad_[1].x, u), topY = lerp(quad_[0].y, quad_[1].y, u);
    const double botX = lerp(quad_[3].x, quad_[2].x, u), botY = lerp(quad_[3].y, quad_[2].y, u);
    return Vec2{static_cast<float>(lerp(topX, botX, v)), static_cast<float>(lerp(topY, botY, v))};
  }

 private:
  // The unit square's corners onto the quad (Heckbert's square-to-quad).
  bool MakeHomography() {
    const double x0 = quad_[0].x, y0 = quad_[0].y, x1 = quad_[1].x, y1 = quad_[1].y;
    const double x2 = quad_[2].x, y2 = quad_[2].y, x3 = quad_[3].x, y3 = quad_[3].y;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    // Both sums vanish when the quad is a parallelogram. The mapping is then affine, and the
    // divisor in Map stays 1.
    if (sx == 0.0 && sy == 0.0) {
      h_[0] = x1 - x0, h_[1] = x3 - x0, h_[2] = x0, h_[3] = y1 - y0, h_[4] = y3 - y0, h_[5] = y0;
      h_[6] = h_[7] = 0.0;
      return true;
    }
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    // Corners that make the denominator zero allow no solution, and NaN or infinite coordinates
    // are refused here too.
    if (det == 0.0 || !std::isfinite(det)) return false;
    h_[6] = (sx * dy2 - dx2 * sy) / det;
    h_[7] = (dx1 * sy - sx * dy1) / det;
    // The added terms cancel the divisor at the corners. At (1, 0) the divisor is h_[6] + 1 and
    // the numerator is x1 * (h_[6] + 1), which gives exactly x1.
    h_[0] = x1 - x0 + h_[6] * x1, h_[1] = x3 - x0 + h_[7] * x3, h_[2] = x0;
    h_[3] = y1 - y0 + h_[6] * y1, h_[4] = y3 - y0 + h_[7] * y3, h_[5] = y0;
    return true;
  }

  bool perspective_ = false;
  Vec2 quad_[4];
  RRect rect_;
  double h_[8] = {};
};

}  // namespace

// Changes the placements and renders each sticker again instead of resampling the cells, so
// repeated transforms do not blur the pictures. A position lock is honoured before anything is
// touched.
ResultCode CStickerLayer::ApplyTransform(const TransformRecord& transform) {
  if (IsPositionLocked()) return SendLockedNotice();
  const ResidentCells resident(this);
  if (resident.Code() != kResultSuccess) return resident.Code();
  cells.Clear();
  const double cx = GetWidth() / 2.0;
  const double cy = GetHeight() / 2.0;
  if (transform.mode == kTransformModeBilinear || transform.mode == kTransformModePerspective) {
    QuadMapping mapping;
    if (!mapping.Make(transform)) return kResultCreateFailed;
    for (int32_t i = 0; i < stickers_.count; ++i) {
      StickerPlacement& p = stickers_.data[i]->placement;
      const Vec2 at{p.positionX, p.positionY};
      const Vec2 moved = mapping.Map(at);
      // A second point slightly to the right shows how the mapping turns and stretches the
      // sticker's surroundings, which a single point could not tell.
      const Vec2 step = mapping.Map(Vec2{at.x + 0.01f, at.y});
      const double vx = step.x - moved.x, vy = step.y - moved.y;
      p.positionX = moved.x;
      p.positionY = moved.y;
      // The factor of 100 undoes the step of 0.01. If the mapping doubles distances, the step
      // measures 0.02, and 0.02 * 100 = 2 is the scale factor.
      p.scale = ClampScale(p.scale * std::hypot(vx, vy) * 100.0);
      double angle = p.angle;
      if (transform.mirrorHorizontal != 0) {
        p.flipHorizontal = p.flipHorizontal != 0 ? 0 : 1;
        // The swapped edges make the measured step point the other way, which atan2 reports as an
        // extra half turn. Adding 0.5 cancels it, so a plain horizontal mirror leaves the angle as
        // it was.
        angle += 0.5;
      }
      if (transform.mirrorVertical != 0) p.flipVertical = p.flipVertical != 0 ? 0 : 1;
      // Rows grow downwards, so atan2 measures clockwise while the angle counts anticlockwise;
      // hence the subtraction. A step pointing straight down is a quarter turn clockwise and
      // lowers the angle by 0.25.
      p.angle = WrapTurns(angle - std::atan2(vy, vx) / kStickerTwoPi);
      const ResultCode code = RenderElement(stickers_.data[i]);
      if (code != kResultSuccess) return code;
    }
  } else {
    double rho = transform.rotation;
    // Mirroring comes after the turn and reverses its direction, so one mirror negates the
    // rotation beforehand. With two mirrors the negations cancel.
    if (transform.mirrorHorizontal != 0) rho = -rho;
    if (transform.mirrorVertical != 0) rho = -rho;
    // The sign is turned because rows grow downwards. A rotation of 0.25 gives -90 degrees here,
    // which moves a point on the right of the centre to above it.
    const double phi = -rho * kStickerTwoPi;
    const double c = std::cos(phi), s = std::sin(phi);
    for (int32_t i = 0; i < stickers_.count; ++i) {
      StickerPlacement& p = stickers_.data[i]->placement;
      double x = p.positionX, y = p.positionY;
      if (rho != 0.0) {
        p.angle = WrapTurns(p.angle + rho);
        // Both new coordinates are computed from the old pair before either is replaced; the order
        // matters, as each depends on both.
        const double nx = cx + (x - cx) * c - (y - cy) * s;
        const double ny = cy + (y - cy) * c + (x - cx) * s;
        x = nx;
        y = ny;
      }
      // Only the horizontal factor changes the sticker's size. The vertical one moves its centre
      // but does not squash the picture.
      if (transform.scaleX != 1.0f) p.scale = ClampScale(static_cast<double>(p.scale) * transform.scaleX);
      if (transform.scaleX != 1.0f || transform.scaleY != 1.0f) {
        x = (x - cx) * transform.scaleX + cx;
        y = (y - cy) * transform.scaleY + cy;
      }
      if (transform.mirrorHorizontal != 0) {
        // A mirrored turn runs the other way, so the angle is negated along with the toggled flip.
        // An angle of 0.1 becomes 0.9.
        p.angle = WrapTurns(-static_cast<double>(p.angle));
        p.flipHorizontal = p.flipHorizontal != 0 ? 0 : 1;
        // Reflects about the vertical centre line: with a width of 800, x = 100 becomes 700.
        x = 2.0 * cx - x;
      }
      if (transform.mirrorVertical != 0) {
        p.angle = WrapTurns(-static_cast<double>(p.angle));
        p.flipVertical = p.flipVertical != 0 ? 0 : 1;
        y = 2.0 * cy - y;
      }
      // The offset is added last, so it is neither turned, scaled nor mirrored. Rotate90 counts on
      // this for its shift.
      p.positionX = static_cast<float>(x + transform.offsetX);
      p.positionY = static_cast<float>(y + transform.offsetY);
      const ResultCode code = RenderElement(stickers_.data[i]);
      if (code != kResultSuccess) return code;
    }
  }
  // The cells were emptied above, so the stickers are laid down once each in their new places.
  return DrawAllIntoCells();
}
