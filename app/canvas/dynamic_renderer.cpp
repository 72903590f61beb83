/*
 * Draws the preview by working backwards: each view pixel is turned into a canvas cell, and for a
 * transformed layer that cell is turned into the position in the layer whose colour belongs there.
 * Render brings the target and the cache to the view's size, then hands the region to
 * RenderRegionRects, which also fills the cache itself. RenderRegionRects builds the distortion
 * from the record, publishes navigators through members and splits each rectangle into bands.
 * RenderBand reads those members, so it works only while RenderRegionRects is running. The cache
 * outlives a call, and Reset is what discards it between transforms.
 */
#include "app/canvas/dynamic_renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "app/canvas/canvas.h"
#include "app/cells/over_pixels.h"
#include "app/cells/paint_cell.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_blend_modes.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"

namespace {

// Rectangles with fewer rows than this are drawn in one piece on the calling thread.
constexpr int32_t kMinDynamicBandRows = 8;
// Taken off the dissolve seed once per layer index, so stacked dissolve layers get different seeds
// at the same cell.
constexpr uint32_t kSeedStep = 1640531527u;
constexpr float kTwoPi = 6.2831855f;
constexpr CPixel kCheckerLight = 0xFFF0F0F0u;
constexpr CPixel kCheckerDark = 0xFFE0E0E0u;

// Colours laid over each other as paint cells lay theirs (no gamma).
CPixel CellOver(CPixel below, CPixel above) {
  CPaintCell cell{below, 0, 0, 0};
  cell.CompositeOver(CPaintCell{above, 0, 0, 0});
  return cell.colour;
}

// The numerator counts in steps of 2^shift: with shift 8, alpha 200 times 129 gives 25800 >> 8 =
// 100, and 256 leaves alpha as it is. The cap keeps a larger numerator from spilling out of the
// alpha byte.
CPixel WithAlphaTimes(CPixel colour, uint32_t numerator, uint32_t shift) {
  const uint32_t alpha = ((colour >> 24) * numerator) >> shift;
  return (colour & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255u) << 24);
}

uint32_t OpacityLevel(float opacity, float factor) {
  const long k = std::lround(static_cast<double>(opacity) * 256.0 * static_cast<double>(factor));
  return k <= 0 ? 0u : (k > 256 ? 256u : static_cast<uint32_t>(k));
}

// The % operator keeps the sign of the dividend, so -3 with size 10 gives -3 and is lifted to 7.
// The size must be above zero.
int32_t Wrap(long value, int32_t size) {
  const long m = value % size;
  return static_cast<int32_t>(m < 0 ? m + size : m);
}

bool Shows(const CLayerBase* layer) {
  return layer != nullptr && layer->effectiveVisible != 0 && layer->effectiveOpacity != 0.0f;
}

// What every pixel of one band needs, worked out once per band.
struct BandMapping {
  // View to canvas.
  float viewCx = 0.0f;
  float viewCy = 0.0f;
  float rotCos = 1.0f;
  float rotSin = 0.0f;
  float inverseZoom = 1.0f;
  float halfW = 0.0f;
  float halfH = 0.0f;
  // Affine layer transform: source = (ax cx + bx cy + ox, ay cx + by cy + oy).
  float ax = 1.0f;
  float bx = 0.0f;
  float ay = 0.0f;
  float by = 1.0f;
  float ox = 0.0f;
  float oy = 0.0f;
  // Stays zero unless the transform is centred on the layer; the distortion path subtracts it to
  // pass from canvas cells to the layer's own coordinates.
  Vec2 centring;
  int32_t transformedWidth = 0;
  int32_t transformedHeight = 0;
};

// The paper (and surface) colour over the checker of a cell.
struct Paper {
  CPixel colour = 0;
  uint32_t opacityLevel = 256;  // (round(paper opacity x 255) + 1)
  CImage* surface = nullptr;
  CImNav* surfaceNav = nullptr;
  // Surface pixels advanced per canvas cell.
  float step = 1.0f;
  long surfaceOx = 0;
  long surfaceOy = 0;
  uint32_t surfaceLevel = 256;
};

}  // namespace

// RenderRegionRects also calls this directly when a band cannot be queued, so a band takes the
// same path on either thread.
ResultCode RenderDynamicBandJob(void* renderer, void* band) {
  auto* self = static_cast<CDynamicRenderer*>(renderer);
  const auto* job = static_cast<const DynamicBandJob*>(band);
  self->RenderBand(job->target, job->canvas, job->band, job->bandNumber, job->startLayer, job->lastLayer);
  return kResultSuccess;
}

// The record is initialised first because Reset sets only part of it and leaves the corner arrays
// alone.
CDynamicRenderer::CDynamicRenderer() {
  InitTransformRecord(&record);
  Reset();
}

CDynamicRenderer::~CDynamicRenderer() {
  DropDistortion();
  delete second_;
  delete cache_;
  bands_.Free();
  FreeTransformRecord(&record);
}

// Layer index -2 is neither a layer's position nor the -1 that stands for all layers. The count of
// cache builds runs on across resets.
void CDynamicRenderer::Reset() {
  record.rotation = 0.0f;
  record.scaleX = 1.0f;
  record.scaleY = 1.0f;
  record.offsetX = 0.0f;
  record.offsetY = 0.0f;
  record.mirrorHorizontal = 0;
  record.mirrorVertical = 0;
  record.mode = kTransformModeAffine;
  record.sourceRect = RRect{};
  record.secondRect = RRect{};
  layerIndex = -2;
  layerCentred = 0;
  delete second_;
  second_ = nullptr;
  delete cache_;
  cache_ = nullptr;
  cacheMark_ = -1;
}

// The corners and rectangle go into the record even when the object could not be made, which is
// why RenderBand tests second_ as well as the record.
void CDynamicRenderer::SetSecondQuad(const Vec2* corners, const RRect& rect) {
  delete second_;
  second_ = new (std::nothrow) CDistortion::CPerspective();
  if (second_ != nullptr) second_->SetQuad(corners, rect);
  for (int i = 0; i < 4; ++i) record.secondCorners[i] = corners[i];
  record.secondRect = rect;
}

namespace {

// Where the preview's pixels lie in the view: the whole view widget, in
// which the view draws the preview pixel for pixel, and the regions to
// render are given; without a view widget, the canvas's own rectangle.
Rect ViewSpace(const CCanvas& canvas) {
  Point size{};
  // A widget that reports no size, or an empty one, falls through to the canvas's rectangle.
  if (canvas.viewWidget != nullptr && canvas.viewWidget->GetViewSize(&size) != 0 && size.x > 0 && size.y > 0)
    return Rect{0, 0, size.x, size.y};
  return canvas.viewRect;
}

}  // namespace

void CDynamicRenderer::DropDistortion() {
  delete distortion_;
  distortion_ = nullptr;
}

ResultCode CDynamicRenderer::Render(CImage* target, CCanvas* canvas, const CRegion& region, int32_t index,
                                    int32_t centred, int32_t, int32_t lastLayer) {
  if (target == nullptr || canvas == nullptr) return kResultBadParameter;
  const Rect space = ViewSpace(*canvas);
  const int32_t w = space.Width();
  const int32_t h = space.Height();

  // The record and the index drive the cache's own rendering as well.
  layerIndex = index;
  layerCentred = centred;

  // Only sizes are compared. A change of transformed layer, or of anything drawn below it, is not
  // noticed here, so callers must Reset before such a change is to show.
  const bool keep = cache_ != nullptr && target->GetBounds() == cache_->GetBounds() && cache_->GetWidth() == w &&
                    cache_->GetHeight() == h;
  if (!keep) {
    delete cache_;
    cache_ = nullptr;
    cacheMark_ = -1;
    if (target->GetWidth() != w || target->GetHeight() != h || target->HasPixels() == 0) {
      const ResultCode resized = target->Resize(w, h);
      if (resized != kResultSuccess) return resized;
    }
    CImage* fresh = new CImage(w, h);
    if (fresh == nullptr || fresh->HasPixels() == 0) {
      delete fresh;
      return kResultCreateFailed;
    }
    // Stored before it is drawn, since RenderRegionRects tells a cache build from a normal frame
    // by comparing its target with cache_.
    cache_ = fresh;
    // The highest layer below the transformed one that lies in no group: the
    // cache can hold everything up to it without cutting a group apart.
    const CLayerManager& manager = canvas->layerManager;
    // With layers 0 and 1 ungrouped and layer 2 transformed, base is 1 and the mark becomes 2. For
    // index -1 the loop does not run: base stays -1, the cache holds the background alone and the
    // mark is 0.
    int32_t base = -1;
    for (int32_t i = std::min(index - 1, lastLayer); i >= 0; --i) {
      const CLayerBase* layer = manager.GetLayer(i);
      if (layer != nullptr && layer->groupIndex == -1) {
        base = i;
        break;
      }
    }
    CRegion whole;
    const ResultCode added = whole.AddRect(cache_->GetBounds());
    if (added != kResultSuccess) return added;
    cacheMark_ = -1;
    const ResultCode built = RenderRegionRects(cache_, canvas, whole, -1, base);
    if (built != kResultSuccess) {
      delete cache_;
      cache_ = nullptr;
      return built;
    }
    ++cacheBuilds_;
    cacheMark_ = base + 1;
    // After a rebuild the target may hold old pixels outside the region, so the cache is copied
    // over it unless the region is the whole target. On later frames pixels outside the region
    // keep what the last frame left.
    if (!(region.GetCount() == 1 && region.GetRect(0) == target->GetBounds())) {
      const ResultCode copied = CopyImageOverlap(target, cache_);
      if (copied != kResultSuccess) return copied;
    }
  }

  // Mark 0 is a valid start: the background comes from the cache and drawing begins at layer 0. A
  // negative start makes RenderBand paint the background too.
  const int32_t start = cache_ != nullptr && cacheMark_ >= 0 ? cacheMark_ : -1;
  return RenderRegionRects(target, canvas, region, start, lastLayer);
}

// The distortion is made anew from the record on each call and dropped again before returning, so
// edits to the record between frames take effect.
ResultCode CDynamicRenderer::RenderRegionRects(CImage* target, CCanvas* canvas, const CRegion& region,
                                               int32_t startLayer, int32_t lastLayer) {
  if (record.mode == kTransformModeBilinear || record.mode == kTransformModePerspective) {
    Vec2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = record.corners[i];
    RRect rect = record.sourceRect;
    // A mirror leaves the corners where they are and swaps the sides of the source: a rectangle
    // from 0 to 32 becomes left 32, right 0, so the quadrilateral's left edge reads the paint's
    // right edge.
    if (record.mirrorHorizontal != 0) std::swap(rect.left, rect.right);
    if (record.mirrorVertical != 0) std::swap(rect.top, rect.bottom);
    DropDistortion();
    if (record.mode == kTransformModeBilinear) {
      distortion_ = new (std::nothrow) CDistortion::CBilinear(corners, rect);
    } else {
      distortion_ = new (std::nothrow) CDistortion::CPerspective(corners, rect);
    }
    if (distortion_ == nullptr) return kResultCreateFailed;
  }

  CImNav targetNav(target);
  if (targetNav.IsValid() == 0) {
    DropDistortion();
    return kResultOutOfMemory;
  }
  CImNav* cacheNav = nullptr;
  // While the cache itself is being drawn it is also the target, and one navigator then serves for
  // both.
  CImNav cacheView(cache_ != nullptr && cache_ != target ? cache_ : nullptr);
  if (cache_ == target) cacheNav = &targetNav;
  if (cache_ != nullptr && cache_ != target && cacheView.IsValid() != 0) cacheNav = &cacheView;
  CImage16* mask = canvas->hasSelection != 0 ? canvas->selectionMask : nullptr;
  CImNav16 maskView(mask);
  // These members point at locals of this call, so they must be cleared on each way out from here
  // on, and no band may still be running then.
  targetNav_ = &targetNav;
  cacheNav_ = cacheNav;
  maskNav_ = mask != nullptr && maskView.IsValid() != 0 ? &maskView : nullptr;

  const int32_t bandCount = BandJobCount();
  // Group markers keep one work pixel per band; they are made here so that
  // no band grows a layer's slot table while another reads it.
  if (BandingAvailable() && bandCount > 1) {
    const vCArray<CLayerBase*>& layers = canvas->layerManager.GetLayers();
    for (int32_t i = 0; i < layers.count; ++i) {
      CLayerBase* layer = layers.data[i];
      // The argument is the highest band number, since bands are numbered from 0 to bandCount - 1.
      if (layer != nullptr && IsGroupOpening(layer->layerType) &&
          layer->EnsureGroupRowBuffers(bandCount - 1) != kResultSuccess) {
        targetNav_ = cacheNav_ = nullptr;
        maskNav_ = nullptr;
        DropDistortion();
        return kResultOutOfMemory;
      }
    }
  }

  ResultCode result = kResultSuccess;
  const Rect bounds = target->GetBounds();
  for (int32_t r = 0; r < region.GetCount() && result == kResultSuccess; ++r) {
    const Rect rect = ClipRectToRect(region.GetRect(r), bounds);
    if (rect.right <= rect.left || rect.bottom <= rect.top) continue;
    const int32_t rows = rect.bottom - rect.top;
    if (BandingAvailable() && bandCount > 1 && rows >= kMinDynamicBandRows) {
      const int32_t perBand = BandLines(rows, bandCount, kMinDynamicBandRows);
      // Grown before anything is queued: the jobs hold pointers into this array, and moving it
      // under them would leave those pointers dangling.
      if (bands_.count < bandCount && bands_.SetCount(bandCount) != kResultSuccess) {
        result = kResultOutOfMemory;
        break;
      }
      int32_t count = 0;
      // The limit on count keeps band numbers within both the records and the group work pixels
      // made above; std::min cuts the last band at the rectangle's edge.
      for (int32_t top = rect.top; top < rect.bottom && count < bandCount; top += perBand) {
        bands_.data[count] = DynamicBandJob{this,     canvas, target, Rect{rect.left, top, rect.right,
                                                                            std::min(top + perBand, rect.bottom)},
                                            count,    startLayer, lastLayer};
        ++count;
      }
      WorkJob group(0xFFFFFFFFu);
      for (int32_t i = 0; i < count; ++i) {
        // A band that cannot be queued is drawn here at once, so its rows are not left out.
        if (group.Queue(&RenderDynamicBandJob, this, &bands_.data[i]) != kResultSuccess) {
          RenderDynamicBandJob(this, &bands_.data[i]);
        }
      }
      // The next rectangle reuses the band records, and the navigators end with this function, so
      // the jobs must be finished first.
      group.Wait();
      group.Close();
    } else {
      RenderBand(target, canvas, rect, 0, startLayer, lastLayer);
    }
  }
  targetNav_ = cacheNav_ = nullptr;
  maskNav_ = nullptr;
  DropDistortion();
  return result;
}

// The target parameter is unnamed because pixels are written through targetNav_. The band number
// selects the work pixel that group markers use, so bands running at the same time need different
// numbers.
void CDynamicRenderer::RenderBand(CImage*, CCanvas* canvas, const Rect& rect, int32_t bandNumber, int32_t startLayer,
                                  int32_t lastLayer) {
  if (targetNav_ == nullptr || canvas == nullptr) return;
  CLayerManager& manager = canvas->layerManager;
  const vCArray<CLayerBase*>& layers = manager.GetLayers();
  const int32_t canvasW = canvas->width;
  const int32_t canvasH = canvas->height;
  // A lastLayer beyond the stack is cut to the top layer; with -1 no layer is drawn and the
  // background alone remains.
  const int32_t top = std::min(lastLayer, layers.count - 1);

  // ---- the mappings ----
  BandMapping m;
  // The canvas's centre in the preview's pixels.
  const Rect space = ViewSpace(*canvas);
  // For a viewRect of {10, 30, 26, 42} in a view that starts at 0, 0 the centre is (18, 36).
  // Without a view widget the space is viewRect itself, and the centre is half its size.
  m.viewCx = static_cast<float>(canvas->viewRect.left + canvas->viewRect.right) / 2.0f - static_cast<float>(space.left);
  m.viewCy = static_cast<float>(canvas->viewRect.top + canvas->viewRect.bottom) / 2.0f - static_cast<float>(space.top);
  // Rotation counts full turns, so 0.25 gives a quarter turn. It is negated because the mapping
  // runs from the view back to the canvas.
  const float rho = -kTwoPi * canvas->rotation;
  m.rotCos = std::cos(rho);
  m.rotSin = std::sin(rho);
  m.inverseZoom = canvas->zoom != 0.0f ? 1.0f / canvas->zoom : 1.0f;
  m.halfW = static_cast<float>(canvasW) / 2.0f;
  m.halfH = static_cast<float>(canvasH) / 2.0f;

  float centreX = m.halfW;
  float centreY = m.halfH;
  const CLayerBase* transformed = layerIndex >= 0 && layerIndex < layers.count ? layers.data[layerIndex] : nullptr;
  // The source centre becomes the layer's own middle: a layer 60 wide on a canvas 100 wide has its
  // centre at 30 and a centring of 20.
  if (layerCentred != 0 && transformed != nullptr) {
    const int32_t lw = transformed->GetWidth();
    const int32_t lh = transformed->GetHeight();
    centreX = static_cast<float>(lw) / 2.0f;
    centreY = static_cast<float>(lh) / 2.0f;
    m.centring = Vec2{static_cast<float>(canvasW - lw) / 2.0f, static_cast<float>(canvasH - lh) / 2.0f};
  }
  if (record.mode == kTransformModeAffine) {
    const bool mirrorH = record.mirrorHorizontal != 0;
    const bool mirrorV = record.mirrorVertical != 0;
    const float theta = record.rotation * kTwoPi;
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    // A scale of zero gives a zero factor instead of a division by zero; all cells then read the
    // centre along that axis.
    const float ix = record.scaleX != 0.0f ? 1.0f / record.scaleX : 0.0f;
    const float iy = record.scaleY != 0.0f ? 1.0f / record.scaleY : 0.0f;
    const float ex = mirrorH ? -1.0f : 1.0f;
    const float ey = mirrorV ? -1.0f : 1.0f;
    // The offset changes sign with the mirror so that it still moves the picture the way it was
    // dragged. On a width of 16, paint at 5 mirrors to 10, and an offset of 3 puts it at 13.
    const float txm = mirrorH ? -record.offsetX : record.offsetX;
    const float tym = mirrorV ? -record.offsetY : record.offsetY;
    float hx = (cs * m.halfW - sn * m.halfH) * ix;
    float hy = (cs * m.halfH + sn * m.halfW) * iy;
    if (mirrorH) hx = -hx;
    if (mirrorV) hy = -hy;
    float ox = centreX - hx;
    float oy = centreY - hy;
    // The signs in txm and tym would otherwise enter the sine terms once too often when just one
    // axis is mirrored. This way the offset goes through the same turn as the cell coordinates.
    const float osn = mirrorH == mirrorV ? sn : -sn;
    ox -= (txm * cs - tym * osn) * ix;
    oy -= (txm * osn + tym * cs) * iy;
    m.ax = cs * ix * ex;
    m.bx = -sn * ix * ex;
    m.ay = sn * iy * ey;
    m.by = cs * iy * ey;
    // Corrects for cells being addressed by their corner and not their middle. Mirrored on a width
    // of 16, ox is 16 before this step and 15 after it, so cell 0 reads cell 15 and not the one
    // past the edge.
    ox += (m.ax + m.bx - ix) / 2.0f;
    oy += (m.ay + m.by - iy) / 2.0f;
    // Whole offsets make a plain move read whole source cells, even when the canvas and layer
    // sizes differ by an odd number. An offset of 3 gives ox = -3, so cell 8 reads cell 5.
    m.ox = std::nearbyint(ox);
    m.oy = std::nearbyint(oy);
  }
  m.transformedWidth = transformed != nullptr ? transformed->GetWidth() : canvasW;
  m.transformedHeight = transformed != nullptr ? transformed->GetHeight() : canvasH;

  // ---- the paper ----
  Paper paper;
  // The added 1 makes full opacity exact: 255 * 256 >> 8 is 255, while opacity 0 gives 255 * 1 >>
  // 8 = 0.
  paper.opacityLevel = static_cast<uint32_t>(std::clamp<long>(std::lround(manager.paperOpacity * 255.0f), 0, 255)) + 1;
  paper.colour = manager.paperColour;
  const SurfaceSettings& surface = manager.GetSurfaceSettings();
  CImage* surfaceImage = nullptr;
  if (surface.image != nullptr) {
    const float k = SurfaceScaleFactor(surface);
    CImage* image = surface.image;
    bool resampling = true;
    // At half size or below, a ready reduced image is used if there is one; it is read pixel for
    // pixel, so neither step nor offsets are scaled.
    if (k <= 0.5f && manager.GetReducedSurfaceImage() != nullptr) {
      image = manager.GetReducedSurfaceImage();
      resampling = false;
    }
    paper.step = resampling && k != 1.0f && k > 0.0f ? 1.0f / k : 1.0f;
    const float kk = resampling && k > 0.0f ? k : 1.0f;
    // Centres the surface on the canvas: 64 pixels over 16 cells start at 24 when there is no
    // offset. The division by the scale is undone when step multiplies the sum later.
    paper.surfaceOx = (image->GetWidth() - canvasW) / 2 - std::lround(surface.offsetX / kk);
    paper.surfaceOy = (image->GetHeight() - canvasH) / 2 - std::lround(surface.offsetY / kk);
    paper.surfaceLevel = static_cast<uint32_t>(std::clamp<long>(std::lround(surface.opacity * 256.0f), 0, 256));
    surfaceImage = image;
  }
  CImNav surfaceNav(surfaceImage);
  if (surfaceImage != nullptr && surfaceNav.IsValid() != 0 && surfaceImage->GetWidth() > 0 &&
      surfaceImage->GetHeight() > 0) {
    // Set only for a surface with a width and height, because Wrap divides by both. Otherwise the
    // plain paper is used.
    paper.surface = surfaceImage;
    paper.surfaceNav = &surfaceNav;
  }
  const CPixel plainPaper = WithAlphaTimes(paper.colour, paper.opacityLevel, 8);

  // ---- the layer functions ----
  BaseCompositeFunction = GetDefaultBlendFunction(2);
  const int32_t first = startLayer >= 0 && cache_ != nullptr ? startLayer : 0;
  const bool fromCache = startLayer >= 0 && cache_ != nullptr && cacheNav_ != nullptr;
  vCArray<LayerBlendFunction> functions;
  if (top >= 0 && functions.SetCount(top + 1) != kResultSuccess) return;
  // Indexed like the layer stack; entries below first stay unset and are not read.
  for (int32_t i = first; i <= top; ++i) {
    functions.data[i] = GetDefaultBlendFunction(2);
    if (Shows(layers.data[i])) functions.data[i] = GetBlendFunction(layers.data[i]->blendMode, 2);
  }

  // The mask is read at canvas cells, which is why a transform centred on the layer's own size
  // goes without it.
  const CImNav16* mask = layerCentred == 0 ? maskNav_ : nullptr;
  const int32_t maskW = mask != nullptr ? mask->GetWidth() : 0;
  const int32_t maskH = mask != nullptr ? mask->GetHeight() : 0;

  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    CPixel* out = targetNav_->GetRow(y);
    const CPixel* cached = fromCache ? cacheNav_->GetRow(y) : nullptr;
    const float vy = static_cast<float>(y) - m.viewCy;
    for (int32_t x = rect.left; x < rect.right; ++x) {
      // Copied before the canvas test below, so pixels beside the canvas are restored from the
      // cache as well.
      if (cached != nullptr && cached != out) out[x] = cached[x];
      const float vx = static_cast<float>(x) - m.viewCx;
      // With zoom 2, no turn, a canvas 16 wide and its view centre at 16, view pixel 20 gives 8 +
      // 4 * 0.5 = cell 10.
      const float fx = m.halfW + (m.rotCos * vx - m.rotSin * vy) * m.inverseZoom;
      const float fy = m.halfH + (m.rotSin * vx + m.rotCos * vy) * m.inverseZoom;
      const long lcx = std::lround(fx);
      const long lcy = std::lround(fy);
      // Beside the canvas nothing is drawn: the pixel keeps the cached colour or, without a cache
      // to read, what the target held.
      if (lcx < 0 || lcy < 0 || lcx >= canvasW || lcy >= canvasH) continue;
      const int32_t cx = static_cast<int32_t>(lcx);
      const int32_t cy = static_cast<int32_t>(lcy);

      CPixel pixel = out[x];
      if (!fromCache) {
        // Squares of 8 by 8 cells, counted from the canvas's middle. On a 16 by 16 canvas cell (0,
        // 0) gives 8 ^ 8 = 0 and is dark, cell (8, 0) gives 8 ^ 16 = 24 and is light.
        const CPixel checker =
            (((cy + canvasH / 2) ^ (cx + canvasW / 2)) & 8) != 0 ? kCheckerLight : kCheckerDark;
        if (paper.surfaceNav == nullptr) {
          pixel = CellOver(checker, plainPaper);
        } else {
          // With a surface, the paper's opacity is applied to the finished mix of checker, paper
          // and surface, and not to the paper alone.
          CPixel p = CellOver(checker, paper.colour);
          const int32_t sy = Wrap(std::lround(static_cast<float>(cy + paper.surfaceOy) * paper.step),
                                  paper.surface->GetHeight());
          const int32_t sx = Wrap(std::lround(static_cast<float>(cx + paper.surfaceOx) * paper.step),
                                  paper.surface->GetWidth());
          const CPixel s = WithAlphaTimes(paper.surfaceNav->GetRow(sy)[sx], paper.surfaceLevel, 8);
          p = CellOver(p, s);
          pixel = WithAlphaTimes(p, paper.opacityLevel, 8);
        }
      }

      // The source position of this cell under the transform.
      Vec2 source{0.0f, 0.0f};
      bool sourceKnown = false;
      // Worked out at the first transformed layer and kept for the others, so pixels without one
      // skip the work.
      auto sourceAt = [&]() {
        if (sourceKnown) return;
        sourceKnown = true;
        const float fcx = static_cast<float>(cx);
        const float fcy = static_cast<float>(cy);
        if (distortion_ == nullptr) {
          source = Vec2{m.ax * fcx + m.bx * fcy + m.ox, m.ay * fcx + m.by * fcy + m.oy};
          return;
        }
        distortion_->QuadToRect(&source, Vec2{fcx - m.centring.x, fcy - m.centring.y});
        // An x above 1e6 marks a cell without a source; it must not go through the second mapping,
        // which could turn it into an ordinary position.
        if (second_ != nullptr && UsesSecondPerspective(record) && source.x <= 1e6f) {
          Vec2 onward;
          second_->RectToQuad(&onward, source);
          source = onward;
        }
        // Moved to just beyond the layer's far corner, so the sample falls outside its paint.
        if (source.x > 1e6f) {
          source = Vec2{static_cast<float>(m.transformedWidth + 100), static_cast<float>(m.transformedHeight + 100)};
        }
      };

      float factor = 1.0f;
      // Tells whether the layer at hand follows the transform. With index -1 it is set from the
      // start and stays set, as i never equals -1.
      bool flag = layerIndex == -1;
      // The blend target; a group marker may redirect it, and the layers after it then blend there
      // instead of into the pixel.
      CPixel* p = &pixel;
      for (int32_t i = first; i <= top; ++i) {
        CLayerBase* layer = layers.data[i];
        if (!Shows(layer)) continue;
        if (layer->blendMode == kLayerBlendDissolve) {
          // Built from the cell, the layer's width and its index alone, so the pattern does not
          // depend on which band draws the pixel.
          MixSeed = static_cast<uint32_t>(cx) + static_cast<uint32_t>(layer->GetWidth()) * static_cast<uint32_t>(cy) -
                    static_cast<uint32_t>(i) * kSeedStep;
        }
        if (IsGroupMarker(layer->layerType)) {
          LayerBlendFunction function = functions.data[i];
          if (layer->CompositeGroupPixel(bandNumber, layers, i, &p, &factor, &function) != kResultSuccess) {
            p = &pixel;
          }
        } else if (IsPaintBearing(layer->layerType)) {
          // A locked layer, or one whose position is preserved, is drawn in place even though it
          // was picked.
          if (i == layerIndex && layer->lockAll == 0 && layer->preservePosition == 0) flag = true;
          CLayer* paint = AsPaintLayer(layer);
          const uint32_t level = OpacityLevel(layer->opacity, factor);
          if (paint != nullptr && level > 0) {
            CPixel colour = 0;
            if (flag) {
              sourceAt();
              if (mask != nullptr) {
                // The mask's high byte is 255 outside the selection and 0 fully inside. Here it
                // says how much of the layer's own paint stays at this cell.
                const uint32_t mt = mask->GetRow(cy)[cx] >> 8;
                // The conversion cuts towards zero, and mask and colour are then read at the same
                // whole cell, so a selected cell moves with its own colour.
                const int32_t tx = static_cast<int32_t>(source.x);
                const int32_t ty = static_cast<int32_t>(source.y);
                const bool inMask = source.x > -1.0f && source.y > -1.0f && tx >= 0 && ty >= 0 && tx < maskW &&
                                    ty < maskH;
                // The selected share at the source, the reverse of the mask; a source outside the
                // mask brings nothing.
                const uint32_t k = inMask ? 255u - (mask->GetRow(ty)[tx] >> 8) : 0u;
                if (mt != 0) {
                  CPixel here = 0;
                  paint->cells.SampleColour(&here, static_cast<float>(cx), static_cast<float>(cy));
                  colour = WithAlphaTimes(here, mt + 1, 8);
                }
                if (k != 0) {
                  CPixel there = 0;
                  if (inMask) paint->cells.SampleColour(&there, static_cast<float>(tx), static_cast<float>(ty));
                  // The moved paint goes over the paint that stays, so it covers unselected paint
                  // where it lands.
                  colour = CellOver(colour, WithAlphaTimes(there, k + 1, 8));
                }
              } else {
                paint->cells.SampleColour(&colour, source.x, source.y);
              }
            } else {
              paint->cells.SampleColour(&colour, static_cast<float>(cx), static_cast<float>(cy));
            }
            colour = ScaleAlphaByLevel(colour, level);
            if ((colour >> 24) != 0) *p = functions.data[i](*p, colour, &ProgramGammaTable);
          }
        }
        // A group's closing marker comes before its members in the stack and its opening after
        // them. With the closing at 1 and the opening, which is the transformed index, at 3, the
        // flag is set after layer 1 and cleared after layer 3, so layer 4 stays still.
        if (layer->layerType == kLayerTypeGroupEnd && layer->groupIndex == layerIndex) flag = true;
        if (i == layerIndex) flag = false;
      }
      out[x] = pixel;
    }
  }
}
