/*
 * Implements the paint layer on top of a tiled cell map, an effects object, a preview image and an
 * optional grain image. Methods that change the paint generally work on the cell map first and,
 * once that has succeeded, bring the layer's own size, its effects and its preview into line.
 * Effect maps are dropped when the layer is paged out and rebuilt when it comes back in. Most
 * edits from outside are refused with a notice to the user while the matching lock is set.
 */
#include "app/layers/paint_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/region.h"

namespace {

constexpr Rect kWholeLayer{-1, -1, -1, -1};

// x mod m, made non-negative; m > 0.
int32_t WrapInto(long value, int32_t m) {
  // The remainder takes the sign of the value in C++: -3 with m 10 gives -3, which becomes 7.
  long r = value % m;
  if (r < 0) r += m;
  return static_cast<int32_t>(r);
}

}  // namespace

// Callers use the null result as the test for whether a layer holds paint cells.
CLayer* AsPaintLayer(CLayerBase* layer) {
  if (CLayerBase::IsPaintLayer(layer) == 0) return nullptr;
  return dynamic_cast<CLayer*>(layer);
}

CLayer::CLayer() {
  visible = 1;
  blendMode = kLayerBlendNormal;
  layerType = kLayerTypePaint;
}

CLayer::~CLayer() {
  // The overlay must not keep a client that is going.
  if (CFrontDocumentLayerServices* services = GetFrontDocumentLayerServices()) services->ReleaseTransformOverlayFor(this);
  // The layer owns its grain image; SetGrainImage stores a copy, so no other object shares it.
  delete grainImage;
  grainImage = nullptr;
}

ResultCode CLayer::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t, int32_t, int32_t set) {
  if (message != kMessagePaperSettings) return kResultSuccess;
  // Layer messages carry their record as the second argument.
  return PaperSettingsForLayer(reinterpret_cast<PaperSettings*>(sender), set);
}

// ---- size and shape ----

ResultCode CLayer::SetSizeFromPair(const CanvasResizeRecord& record) {
  // The cells go first: if they fail, width and height still describe the paint that is there.
  const ResultCode code = cells.ResizeContent(record);
  if (code != kResultSuccess) return code;
  width = record.newWidth;
  height = record.newHeight;
  return UpdateEffects(kWholeLayer, nullptr);
}

ResultCode CLayer::Rotate90(int32_t clockwise) {
  const ResultCode code = cells.Rotate90(clockwise);
  if (code != kResultSuccess) return code;
  // A quarter turn swaps the sides, so the new size is read back from the cells.
  width = cells.GetBounds().Width();
  height = cells.GetBounds().Height();
  previewDirty = cells.GetBounds();
  return kResultSuccess;
}

// Turns the paint by 180 degrees. The size does not change, so only the preview has to be redone.
ResultCode CLayer::Flip() {
  const ResultCode code = cells.Rotate180();
  if (code != kResultSuccess) return code;
  previewDirty = cells.GetBounds();
  return kResultSuccess;
}

int32_t CLayer::IsEmpty() { return cells.IsEmpty(); }
// The size comes from the cell map and not from the width and height fields, which are copies that
// the resizing methods keep up to date.
int32_t CLayer::GetWidth() const { return cells.GetBounds().Width(); }
int32_t CLayer::GetHeight() const { return cells.GetBounds().Height(); }

Point* CLayer::GetExtent(Point* out) const {
  out->x = GetWidth();
  out->y = GetHeight();
  return out;
}

// Resizes the cells and then, when a thumbnail size is set, the preview image as well.
ResultCode CLayer::SetSize(int32_t newWidth, int32_t newHeight) {
  const ResultCode code = cells.Resize(newWidth, newHeight);
  if (code != kResultSuccess) return code;
  width = newWidth;
  height = newHeight;
  const Point thumbnail = GetLayerThumbnailSize();
  if (thumbnail.x > 0 && thumbnail.y > 0) return ResizeImage(thumbnail.x, thumbnail.y);
  return kResultSuccess;
}

ResultCode CLayer::ResizeImage(int32_t newWidth, int32_t newHeight) {
  ResultCode code = kResultSuccess;
  // The preview is reallocated only when its size differs or it has no pixels; the whole layer is
  // marked dirty in either case.
  if (preview.GetWidth() != newWidth || preview.GetHeight() != newHeight || preview.HasPixels() == 0) {
    code = preview.Resize(newWidth, newHeight);
  }
  previewDirty = cells.GetBounds();
  return code;
}

ResultCode CLayer::CopyFrom(CLayerBase* other) {
  CLayer* source = other != nullptr && other->layerType == kLayerTypePaint ? dynamic_cast<CLayer*>(other) : nullptr;
  if (layerType != kLayerTypePaint || source == nullptr) return kResultBadParameter;
  // Checked before anything changes, because this layer's own lock flags are overwritten further
  // down.
  if (IsPaintLocked()) return SendLockedNotice();
  ResultCode code = SetSize(source->GetWidth(), source->GetHeight());
  if (code != kResultSuccess) return code;
  grainDepth = source->grainDepth;
  grainScale = source->grainScale;
  opacity = source->opacity;
  visible = source->visible;
  blendMode = source->blendMode;
  bumpBlendMode = source->bumpBlendMode;
  preserveTransparency = source->preserveTransparency;
  extraFlag = source->extraFlag;
  preservePixels = source->preservePixels;
  preservePosition = source->preservePosition;
  lockAll = source->lockAll;
  if (source->grainImage != nullptr) {
    code = SetGrainImage(source->grainImage);
    if (code != kResultSuccess) return code;
  } else {
    delete grainImage;
    grainImage = nullptr;
  }
  code = cells.CopyFrom(&source->cells);
  if (code != kResultSuccess) return code;
  // Effects are copied by writing them to a memory file and reading them back. The rewind is
  // needed because writing leaves the file positioned at its end.
  if (source->effects.HasActiveEffects() != 0) {
    vCMemFile records;
    code = source->effects.WriteEffects(&records);
    if (code != kResultSuccess) return code;
    records.Rewind();
    code = effects.ReadEffects(&records, -1);
    if (code != kResultSuccess) return code;
    code = effects.UpdateEffectRegion(Rect{-1, -1, -1, -1});
    if (code != kResultSuccess) return code;
  }
  previewDirty = cells.GetBounds();
  Point extent;
  return RenderPreview(*GetExtent(&extent));
}

// The cell under a canvas point, read through a navigator so that a paged-out
// layer answers as a resident one. 2 outside the layer or over an empty cell.
static ResultCode PaintAt(CLayer* layer, Vec2 point) {
  // Written so that a point that is not a number falls outside.
  if (!(point.x >= 0.0f && point.y >= 0.0f && point.x < static_cast<float>(layer->GetWidth()) &&
        point.y < static_cast<float>(layer->GetHeight()))) {
    return kResultHandled;
  }
  // The point is rounded to the nearest cell, not cut off: x 4.6 reads column 5, through a window
  // one cell wide.
  const int32_t x = static_cast<int32_t>(std::lround(point.x));
  const int32_t y = static_cast<int32_t>(std::lround(point.y));
  const Rect one{x, y, static_cast<int32_t>(std::lround(point.x + 1.0f)), static_cast<int32_t>(std::lround(point.y + 1.0f))};
  CPaintCellNav nav(layer->GetCells(), &one);
  if (nav.IsValid() == 0 || nav.GetWidth() <= 0 || nav.GetHeight() <= 0) return kResultHandled;
  // BeginRow has to come before Next, which then returns the single cell of the window.
  nav.BeginRow(0);
  const CPaintCell* cell = nav.Next();
  return cell != nullptr && cell->IsEmpty() == 0 ? kResultSuccess : kResultHandled;
}

// A miss is handed back unchanged, so the caller can tell that the point was not on this layer's
// paint.
ResultCode CLayer::BeginTransformAt(Vec2 point) {
  const ResultCode hit = PaintAt(this, point);
  if (hit != kResultSuccess) return hit;
  CLayerManagerCanvas* canvas = GetFrontCanvas();
  auto* dispatch = dynamic_cast<CUICommandDispatch*>(GetGlobalUIManager());
  if (canvas == nullptr || dispatch == nullptr) return kResultSuccess;
  CLayerManager* manager = canvas->GetLayerManager();
  const int32_t index = manager != nullptr ? manager->IndexOfLayer(this) : -1;
  // The setup lives on the stack and is passed by address, so it is valid only until
  // ExecuteCommand returns.
  CTN5TransformPaneSetup setup(index);
  return dispatch->ExecuteCommand(kCommandTransformSpecificLayer, ParamFromPointer(&setup), 0, nullptr);
}

ResultCode CLayer::HitTest(Vec2 point) { return PaintAt(this, point); }

void CLayer::AdjustForCanvasResize(const CanvasResizeRecord& record, Point oldSize) {
  // The grain stays under the paint.
  if (record.stretch == 0) {
    // The grain is anchored to the layer's centre, so the offset takes up the shift of that
    // centre. Growing from 1000 to 1200 with offsetX 100 gives -100 + 100 = 0: paint that stays
    // centred needs no correction.
    grainOffset.x += static_cast<float>(oldSize.x - record.newWidth) * 0.5f + static_cast<float>(record.offsetX);
    grainOffset.y += static_cast<float>(oldSize.y - record.newHeight) * 0.5f + static_cast<float>(record.offsetY);
    return;
  }
  if (oldSize.x <= 0 || oldSize.y <= 0) return;
  // One factor serves both directions, the mean of the two ratios: 1000 x 1000 stretched to 2000 x
  // 1000 gives 1.5.
  const float ratio = (static_cast<float>(record.newHeight) / static_cast<float>(oldSize.y) +
                       static_cast<float>(record.newWidth) / static_cast<float>(oldSize.x)) *
                      0.5f;
  grainOffset.x += static_cast<float>(oldSize.x - record.newWidth) * 0.5f;
  grainOffset.y += static_cast<float>(oldSize.y - record.newHeight) * 0.5f;
  // grainScale is stored along a curve, so it is turned into a plain factor, multiplied, held at
  // 0.5 or more and turned back.
  float factor = QuadraticScaleCurve(grainScale) * ratio;
  if (factor < 0.5f) factor = 0.5f;
  grainScale = InverseQuadraticScaleCurve(factor);
}

// ---- paging ----

ResultCode CLayer::PageOut() {
  // The maps need not be kept, since PageIn computes them again from the cells.
  effects.DropEffectMaps();
  return cells.PageOut();
}

ResultCode CLayer::PageIn() {
  // This first test spares resident layers the lock. The second, under the lock, is needed because
  // another thread may have paged the layer in while this one waited.
  if (cells.IsPagedOut() == 0) return kResultSuccess;
  plat::SrwLockGuard hold(pagingLock_);
  if (cells.IsPagedOut() == 0) return kResultSuccess;
  const ResultCode code = cells.PageIn();
  if (code != kResultSuccess) return code;
  // Still under the lock, so a second thread in PageIn that waits for it does not go on before the
  // effects have been updated.
  return UpdateEffects(kWholeLayer, nullptr);
}

int32_t CLayer::IsResident() { return cells.IsPagedOut() == 0 ? 1 : 0; }

ResultCode CLayer::UpdateEffects(const Rect& rect, CLayerManagerCanvas* canvas) { return effects.Update(rect, canvas); }

// The effects are given the canvas too, so both have to be changed together through this method.
void CLayer::SetCanvas(CLayerManagerCanvas* canvas) {
  canvas_ = canvas;
  effects.SetOwner(canvas, this);
}

// ---- the paint layer's own slots ----

uint32_t CLayer::GetRecordTag() const { return kTagPaintLayerRecord; }

ResultCode CLayer::AddTileRects(CRegion& region) { return cells.AddTileRectsToRegion(region); }

void CLayer::GetContentBounds(Rect* out, CImage16* mask16) { cells.GetPaintedBounds(out, mask16); }

// Empties the cells and effect maps but keeps size, grain and settings.
ResultCode CLayer::Clear() {
  if (IsPaintLocked()) return SendLockedNotice();
  cells.Clear();
  effects.ClearEffectMaps();
  Point extent;
  return RenderPreview(*GetExtent(&extent));
}

namespace {

// Visits every present cell of the layer through a navigator.
template <typename Visit>
void ForEachCell(CPaintCellMap* map, Visit visit) {
  CPaintCellNav nav(map);
  if (nav.IsValid() == 0) return;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      // Next is called once per column even where no cell is present, which keeps x in step with
      // the navigator.
      CPaintCell* cell = nav.Next();
      if (cell != nullptr) visit(*cell, x, y);
    }
  }
}

}  // namespace

void CLayer::ClearCellFlags() {
  ForEachCell(&cells, [](CPaintCell& cell, int32_t, int32_t) { cell.SetFlag(0); });
}

// Marks cells with alpha, the top byte of the colour, or with a second word that is not 0. Other
// cells keep the flag they had, so a fresh marking needs ClearCellFlags first.
void CLayer::FlagPaintedCells() {
  ForEachCell(&cells, [](CPaintCell& cell, int32_t, int32_t) {
    if ((cell.colour >> 24) != 0 || cell.GetSecondWord() != 0) cell.SetFlag(1);
  });
}

ResultCode CLayer::ApplySurfaceHeight(int32_t level) {
  if (IsPaintLocked()) return SendLockedNotice();
  CPaintCellNav nav(&cells);
  if (nav.IsValid() == 0) return kResultOutOfMemory;
  const int32_t w = nav.GetWidth();
  const int32_t h = nav.GetHeight();
  // The whole layer is checked before anything is written: one missing cell, or one with alpha
  // below 253, ends the method with success and no change. The writing pass below relies on this
  // when it uses cells without a null test.
  for (int32_t y = 0; y < h; ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < w; ++x) {
      const CPaintCell* cell = nav.Next();
      if (cell == nullptr || (cell->colour >> 24) < 253) return kResultSuccess;
    }
  }

  // The grain is centred on the layer, shifted by the offset and tiled.
  const CImage8* grain = grainImage != nullptr && grainImage->HasPixels() != 0 ? grainImage : nullptr;
  const int32_t gw = grain != nullptr ? grain->GetWidth() : 0;
  const int32_t gh = grain != nullptr ? grain->GetHeight() : 0;
  // Depth in 256ths of a height unit per grain level: a grainDepth of 0.5 gives 256, so one level
  // of grain is one unit of height. The sign is kept and chooses the direction of the relief.
  const int32_t depth = static_cast<int32_t>(std::lround(grainDepth * 512.0f));
  // Stays 0 without a usable grain, and the surface is then raised evenly to the level.
  int64_t step = 0;
  int64_t startX = 0;
  int64_t startY = 0;
  int32_t peak = 0;
  if (grain != nullptr && gw > 0 && gh > 0) {
    // Grain pixels per layer cell, with 16 fractional bits: a factor of 2 gives 32768, half a
    // pixel per cell, so the grain appears twice as large.
    step = std::lround(65536.0 / QuadraticScaleCurve(grainScale));
    // A grain 100 wide on a layer 250 wide, without an offset, starts at -75, which wraps to 25.
    startX = WrapInto(std::lround((gw - w) * 0.5 - grainOffset.x), gw);
    startY = WrapInto(std::lround((gh - h) * 0.5 - grainOffset.y), gh);
    if (depth > 0) {
      for (int32_t y = 0; y < gh; ++y) {
        for (int32_t x = 0; x < gw; ++x) peak = std::max<int32_t>(peak, grain->GetPixels()[y * grain->GetRowBytes() + x]);
      }
    }
  }
  // Blends the four nearest grain pixels with 8-bit weights. The right and lower neighbours wrap
  // to 0 at the edge, so the tiles join without a seam.
  auto grainAt = [&](int32_t x, int32_t y) -> int32_t {
    const int64_t px = (startX << 16) + x * step;
    const int64_t py = (startY << 16) + y * step;
    const int32_t x0 = WrapInto(static_cast<long>(px >> 16), gw);
    const int32_t y0 = WrapInto(static_cast<long>(py >> 16), gh);
    const int32_t x1 = x0 + 1 < gw ? x0 + 1 : 0;
    const int32_t y1 = y0 + 1 < gh ? y0 + 1 : 0;
    const int32_t fx = static_cast<int32_t>((px >> 8) & 0xFF);
    const int32_t fy = static_cast<int32_t>((py >> 8) & 0xFF);
    const uint8_t* pixels = grain->GetPixels();
    const int32_t row = grain->GetRowBytes();
    const int32_t top = (pixels[y0 * row + x0] * (256 - fx) + pixels[y0 * row + x1] * fx + 127) >> 8;
    const int32_t bottom = (pixels[y1 * row + x0] * (256 - fx) + pixels[y1 * row + x1] * fx + 127) >> 8;
    return (top * (256 - fy) + bottom * fy + 127) >> 8;
  };
  for (int32_t y = 0; y < h; ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < w; ++x) {
      CPaintCell* cell = nav.Next();
      int32_t raised = level;
      if (step != 0) {
        const int32_t g = grainAt(x, y);
        const int32_t shaped = depth > 0 ? g : 255 - g;
        // With positive depth the brightest grain stays at the level and darker grain rises above
        // it: level 1000, peak 200 and depth 256 give 1000 for grain 200 and 1150 for grain 50.
        // With negative depth the peak is 0 and the grain is inverted: depth -256 and grain 55
        // give 1200.
        raised = level + ((peak * depth) >> 8) - ((shaped * depth) >> 8);
      }
      // The height is stored in 16 bits and would wrap without the clamp.
      raised = std::clamp(raised, 0, 65535);
      cell->gloss = 251;
      cell->metal = 0;
      // Height is only ever raised here, so thicker paint keeps its relief, while gloss and metal
      // are set on every cell.
      if (cell->height < raised) cell->height = static_cast<uint16_t>(raised);
    }
  }
  return kResultSuccess;
}

// Returns an 8-bit copy of the alpha, cut to the painted cells plus a margin, or null when no cell
// has alpha. The caller owns the mask. The first pass finds the box and the second fills it:
// painted columns 10 to 19 with margin 2 give a width of 14 and an origin of 8.
CImage8* CLayer::GetAlphaMask(int32_t margin, Point* origin) {
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
  ForEachCell(&cells, [&](CPaintCell& cell, int32_t x, int32_t y) {
    if ((cell.colour >> 24) == 0) return;
    if (x < minX) minX = x;
    if (y < minY) minY = y;
    if (x > maxX) maxX = x;
    if (y > maxY) maxY = y;
  });
  if (maxX < 0) return nullptr;
  auto* mask = new CImage8(maxX - minX + 1 + 2 * margin, maxY - minY + 1 + 2 * margin);
  if (mask == nullptr) return nullptr;
  if (mask->HasPixels() == 0) {
    mask->destroy(1);
    return nullptr;
  }
  // The fill writes only cells with alpha, so the margin and the gaps must be zero beforehand.
  mask->ClearPixels();
  uint8_t* pixels = mask->GetPixels();
  const int32_t rowBytes = mask->GetRowBytes();
  ForEachCell(&cells, [&](CPaintCell& cell, int32_t x, int32_t y) {
    const uint8_t alpha = static_cast<uint8_t>(cell.colour >> 24);
    if (alpha == 0) return;
    pixels[static_cast<intptr_t>(y - minY + margin) * rowBytes + (x - minX + margin)] = alpha;
  });
  if (origin != nullptr) *origin = Point{minX - margin, minY - margin};
  return mask;
}

ResultCode CLayer::TransformContent(const TransformRecord& transform, Point newSize, int32_t ignoreSelection) {
  if (IsPositionLocked()) return SendLockedNotice();
  CLayerManagerCanvas* canvas = GetFrontCanvas();
  if (canvas == nullptr) return kResultSuccess;
  // A layer that was paged out is brought in for the work and paged out again on success and on a
  // failed transform alike.
  const int32_t wasResident = IsResident();
  ResultCode code = PageIn();
  if (code != kResultSuccess) return code;
  // Taken before the maps are dropped, as this area has to be refreshed once the paint has moved.
  const Rect effectBounds = effects.GetEffectBounds();
  effects.DropEffectMaps();
  CImage16* mask = ignoreSelection == 0 ? canvas->GetActiveSelectionMask() : nullptr;
  code = cells.Transform(transform, newSize.x, newSize.y, mask);
  if (code != kResultSuccess) {
    if (wasResident == 0) PageOut();
    return code;
  }
  width = GetWidth();
  height = GetHeight();
  previewDirty = cells.GetBounds();
  // Moving paint can leave tiles with nothing in them; these are given back before effects and
  // preview are computed.
  cells.ReleaseEmptyTiles();
  effects.Update(effectBounds, canvas);
  Point extent;
  RenderPreview(*GetExtent(&extent));
  if (wasResident == 0) PageOut();
  return kResultSuccess;
}

// Moves the paint into the target and does not copy it: afterwards this layer has given up its
// tiles and its grain image. The target must be another layer.
ResultCode CLayer::ConvertInto(CLayer* target) {
  if (target == nullptr || target == this) return kResultBadParameter;
  ResultCode code = target->SetSize(GetWidth(), GetHeight());
  if (code != kResultSuccess) return code;
  target->opacity = opacity;
  target->blendMode = blendMode;
  target->bumpBlendMode = bumpBlendMode;
  target->name = name;
  target->grainDepth = grainDepth;
  target->grainScale = grainScale;
  // The target counts as visible while it is filled and its preview drawn; its real visibility is
  // set afterwards and decides whether it stays in memory.
  target->visible = 1;
  code = target->PageIn();
  if (code != kResultSuccess) return code;
  code = cells.MoveTilesTo(&target->cells);
  if (code != kResultSuccess) return code;
  // The target makes its own copy, so the image here can be deleted straight after, whether the
  // copy succeeded or not.
  code = target->SetGrainImage(grainImage);
  delete grainImage;
  grainImage = nullptr;
  if (code != kResultSuccess) return code;
  Point extent;
  target->RenderPreview(*GetExtent(&extent));
  target->visible = visible;
  return visible != 0 ? target->PageIn() : target->PageOut();
}

void CLayer::AddPreviewDirty(const Rect& rect) {
  // An empty area is replaced, because joining with its edges could stretch the result to the
  // origin. Otherwise the area only grows: 10 to 20 joined with 15 to 40 gives 10 to 40.
  if (previewDirty.IsEmpty()) {
    previewDirty = rect;
    return;
  }
  if (rect.IsEmpty()) return;
  if (rect.left < previewDirty.left) previewDirty.left = rect.left;
  if (rect.top < previewDirty.top) previewDirty.top = rect.top;
  if (rect.right > previewDirty.right) previewDirty.right = rect.right;
  if (rect.bottom > previewDirty.bottom) previewDirty.bottom = rect.bottom;
}

ResultCode CLayer::RenderPreview(Point size) {
  return RenderPreviewRect(Rect{0, 0, preview.GetWidth(), preview.GetHeight()}, size, nullptr, nullptr);
}

ResultCode CLayer::WriteExtraChunks(vCStream*, CImNav16*) { return kResultSuccess; }

ResultCode CLayer::ApplyPaperSettings(const PaperSettings& settings) {
  grainScale = settings.scale;
  grainDepth = settings.depth;
  // The image is copied, so the settings keep their own.
  SetGrainImage(settings.grainImage);
  return kResultSuccess;
}

ResultCode CLayer::PaperSettingsForLayer(PaperSettings* settings, int32_t apply) {
  if (settings == nullptr) return kResultSuccess;
  // Reading is allowed on a locked layer. The image handed out is the layer's own and not a copy:
  // the receiver must not delete it, and it is valid only until the grain changes.
  if (apply == 0) {
    settings->scale = grainScale;
    settings->depth = grainDepth;
    settings->grainImage = grainImage;
    settings->colour = 0;
    settings->opacity = 0;
    settings->shine = 0.0f;
    settings->reflect = 0.0f;
    return kResultSuccess;
  }
  if (IsPaintLocked()) return SendLockedNotice();
  ApplyPaperSettings(*settings);
  Point extent;
  RenderPreview(*GetExtent(&extent));
  return SendToBackboneFlagged(kMessageLayersChanged, this, 0, 0);
}

// ---- the grain ----

ResultCode CLayer::SetGrainImage(CImage8* image) {
  // Needed when settings read from this layer are applied to it again: without it the image would
  // be deleted and then copied from.
  if (image == grainImage) return kResultSuccess;
  if (lockAll != 0) return SendLockedNotice();
  // The old grain goes first, so if the copy cannot be made the layer is left without a grain.
  delete grainImage;
  grainImage = nullptr;
  if (image == nullptr) return kResultSuccess;
  auto* copy = new CImage8(image->GetWidth(), image->GetHeight());
  if (copy == nullptr) return kResultSuccess;
  if (copy->HasPixels() == 0) {
    copy->destroy(1);
    return kResultSuccess;
  }
  const ResultCode code = CopyImageOverlap(copy, image);
  if (code != kResultSuccess) {
    copy->destroy(1);
    return code;
  }
  grainImage = copy;
  return kResultSuccess;
}

void CLayer::UpdateGrainOffset() {
  CLayerManagerCanvas* canvas = GetFrontCanvas();
  if (grainImage == nullptr || canvas == nullptr) return;
  const int32_t gw = grainImage->GetWidth();
  const int32_t gh = grainImage->GetHeight();
  if (gw <= 0 || gh <= 0) return;
  // Centres the grain on the front canvas and brings the offset into 0 to gw - 1: a grain 256 wide
  // on a canvas 300 wide gives -22, stored as 234.
  grainOffset.x = static_cast<float>(WrapInto(std::lround((gw - canvas->GetCanvasWidth()) * 0.5), gw));
  grainOffset.y = static_cast<float>(WrapInto(std::lround((gh - canvas->GetCanvasHeight()) * 0.5), gh));
}
