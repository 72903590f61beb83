/*
 * Rebuilds a canvas for a painting, records which cells changed, and converts points between
 * canvas, normalised and view coordinates. SetUp drives the rebuild: it places the view, resets
 * the layers, remakes the images, empties the dirty record, hands over the project image unless
 * told to skip it, and ends with a full redraw. The dirty record is a row range, a column range
 * and one span per row; the Add methods widen it and ResetDirtySpans empties it. The mapping
 * methods only read the size, viewRect, zoom, rotation and flips.
 */
#include "app/canvas/canvas.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/renderer.h"
#include "app/layers/layer_effect_manager.h"
#include "app/canvas/canvas_gesture_services.h"
#include "app/canvas/canvas_operation_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"

namespace {

int32_t busyCount = 0;

constexpr double kTwoPi = 6.2831855;

// The limit is itself a valid result, so callers pass size - 1 and must rule out a size of 0
// first: Clamp(0, -1) would give -1.
inline int32_t Clamp(int32_t value, int32_t limit) {
  if (value < 0) return 0;
  return value > limit ? limit : value;
}

}  // namespace

CCanvas::CCanvas() { layerManager.SetCanvas(this); }

CCanvas::~CCanvas() {
  DeleteImages();
  // Freed apart from DeleteImages, which also runs on each rebuild; the scratch image outlives
  // those.
  if (effectScratch != nullptr) effectScratch->destroy(1);
  effectScratch = nullptr;
  spanMin.SetSize(0, 0);
  spanMax.SetSize(0, 0);
}

CImage* CCanvas::EnsureEffectScratchImage(int32_t w, int32_t h) {
  return GrowEffectScratchImage(&effectScratch, w, h, width, height) == kResultSuccess ? effectScratch : nullptr;
}

void CCanvas::DeleteImages() {
  for (CImageBase** image : {reinterpret_cast<CImageBase**>(&displayImage),
                             reinterpret_cast<CImageBase**>(&selectionMask),
                             reinterpret_cast<CImageBase**>(&glowImage),
                             reinterpret_cast<CImageBase**>(&glowBlurImage)}) {
    if (*image != nullptr) (*image)->destroy(1);
    *image = nullptr;
  }
}

bool CCanvas::MakeImages() {
  DeleteImages();
  // Half the canvas plus two cells, rounded down: a width of 1001 gives 502.
  const int32_t glowWidth = width / 2 + 2;
  const int32_t glowHeight = height / 2 + 2;
  // An image object can exist without its pixels, so the pointer alone does not prove that it was
  // made.
  auto holds = [](const CImageBase* image) { return image != nullptr && image->HasPixels() != 0; };
  // Each only once the ones before it were made: a canvas too large for its
  // display image would otherwise clear gigabytes of the others before it
  // failed, enough to have the system end the program.
  displayImage = new CImage(width, height);
  if (holds(displayImage)) selectionMask = new CImage16(width, height);
  if (holds(selectionMask)) glowImage = new CImage(glowWidth, glowHeight);
  if (holds(glowImage)) glowBlurImage = new CImage(glowWidth, glowHeight);
  // DeleteImages left all four null and each image depended on the one before, so a filled last
  // image means all four were made.
  if (holds(glowBlurImage)) return true;
  DeleteImages();
  return false;
}

ResultCode CCanvas::AttachToDocument(CDocument* owner) {
  document = owner;
  layerManager.SetCanvas(this);
  tracingManager.canvas = this;
  return neutralGrain.Resize(4, 4);
}

ResultCode CCanvas::SetUp(CProjectInfo& project) {
  CCanvasViewHost* host = GetCanvasViewHost();
  host->EndTransformOverlaySession();
  // Called while viewRect still has its old value and again after it moves, so the updater is told
  // at both positions.
  if (viewUpdater != nullptr) viewUpdater->InvalidateView(0);
  viewRect = Rect{0, 0, project.width, project.height};
  Point centre;
  if (host->GetViewAreaCentre(&centre) != 0) {
    // The halves are rounded down: a width of 801 around x = 500 runs from 100 to 901. Without a
    // centre the rectangle stays at the origin.
    viewRect.left = centre.x - (viewRect.Width() >> 1);
    viewRect.top = centre.y - (viewRect.Height() >> 1);
    viewRect.right = viewRect.left + project.width;
    viewRect.bottom = viewRect.top + project.height;
  }
  if (viewUpdater != nullptr) {
    viewUpdater->MarkEdgeTablesDirty();
    viewUpdater->InvalidateView(0);
  }
  zoom = 1.0f;
  rotation = 0.0f;
  // A painting needs at least one cell in each direction.
  if (project.width < 1 || project.height < 1) return kResultBadParameter;

  // Set before the calls below, because MakeImages reads both and the layer manager can ask this
  // canvas for its size.
  width = project.width;
  height = project.height;
  ResultCode code = layerManager.ResetForNewPainting(project);
  if (code != kResultSuccess) return code;

  // The old images are gone even when this fails, so the references and the selection are brought
  // up to date before the result is tested.
  const bool made = MakeImages();
  // The references that showed the old display image take the new one.
  GetCanvasOperationHost()->UpdateReferencesForCanvas(this);
  const int32_t hadSelection = hasSelection;
  selectionState = 0;
  hasSelection = 0;
  if (hadSelection != 0) SendToBackboneFlagged(kMessageSelectionChanged, this, 0, 0);
  if (!made) return kResultCreateFailed;

  if (!spanMin.SetSize(height, 0) || !spanMax.SetSize(height, 0)) return kResultOutOfMemory;
  // INT_MAX and -1 mark an empty span: the first mark of columns 5 to 9 then gives exactly 5 and 9
  // through min and max.
  std::fill(spanMin.data, spanMin.data + height, INT_MAX);
  std::fill(spanMax.data, spanMax.data + height, -1);
  dirtyRowMin = INT_MAX;
  dirtyRowMax = -1;
  dirtyColMin = INT_MAX;
  dirtyColMax = -1;

  if (skipProjectImage == 0) {
    code = HandOverProjectImage(project);
    if (code != kResultSuccess) return code;
  }
  return HandleMessage(kMessageCanvasRedraw, this, 0, 0, 1);
}

ResultCode CCanvas::HandOverProjectImage(CProjectInfo& project) {
  tracingManager.fresh = 1;
  if (project.imagePath.IsEmpty()) return SendToBackboneFlagged(kMessageNoProjectImage, this, 0, 0);
  vCFRef path(project.imagePath);
  if (!FileExists(path)) return kResultSuccess;
  vCFile file;
  if (file.Open(&path, kFileAccessRead) != kResultSuccess) {
    // Clears the path in the caller's description; a file that does not exist returns earlier and
    // keeps its path.
    project.imagePath = vCString();
    return kResultSuccess;
  }
  // The pointer travels as two 32-bit halves. The file is local to this call, so a receiver must
  // not keep it.
  ResultCode code = SendToBackboneFlagged(kMessageProjectImageFile, this, ParamLow(ParamFromPointer(&file)),
                                          ParamHigh(ParamFromPointer(&file)));
  if (code != kResultSuccess) return code;
  code = SendToBackboneFlagged(kMessageProjectImageLoaded, this, 1, 0);
  file.Close();
  return code;
}

CLayerBase* CCanvas::GetCurrentLayer() const {
  const int32_t count = layerManager.GetLayerCount();
  if (count <= 0) return nullptr;
  return layerManager.GetLayer(GetCurrentLayerIndex());
}

// Answers 0 without layers too, so 0 does not prove that a layer exists. With three layers, a
// stored index of 7 gives 2.
int32_t CCanvas::GetCurrentLayerIndex() const {
  const int32_t count = layerManager.GetLayerCount();
  if (count <= 0) return 0;
  return std::clamp(layerManager.GetCurrentIndex(), 0, count - 1);
}

void CCanvas::SetSelectionFlag(int32_t value) {
  const int32_t old = hasSelection;
  hasSelection = value;
  if (old != value) SendToBackboneFlagged(kMessageSelectionChanged, this, value, 0);
}

// ---- dirty bookkeeping ----

void CCanvas::AddDirtyRows(int32_t r0, int32_t r1) {
  if (height <= 0) return;
  // Both ends are inclusive. A range wholly outside still marks the nearest edge row: -5 to -2
  // marks row 0.
  dirtyRowMin = std::min(dirtyRowMin, Clamp(r0, height - 1));
  dirtyRowMax = std::max(dirtyRowMax, Clamp(r1, height - 1));
}

// Leaves the row range alone. ResetDirtySpans clears only rows inside that range, so a span whose
// row was never added outlives the reset.
void CCanvas::AddDirtySpan(int32_t row, int32_t c0, int32_t c1) {
  if (height <= 0 || width <= 0 || spanMin.size < height) return;
  const int32_t y = Clamp(row, height - 1);
  spanMin.data[y] = std::min(spanMin.data[y], Clamp(c0, width - 1));
  spanMax.data[y] = std::max(spanMax.data[y], Clamp(c1, width - 1));
}

void CCanvas::AddDirtyColumns(int32_t c0, int32_t c1) {
  if (width <= 0) return;
  dirtyColMin = std::min(dirtyColMin, Clamp(c0, width - 1));
  dirtyColMax = std::max(dirtyColMax, Clamp(c1, width - 1));
}

void CCanvas::AddDirtyRect(const Rect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  AddDirtyRows(rect.top, rect.bottom - 1);
  AddDirtyColumns(rect.left, rect.right - 1);
  // Limits the loop to real rows, since AddDirtySpan would move outside ones onto the edge row. A
  // top of -3 and bottom of 2 visit rows 0 and 1.
  const int32_t top = std::max(rect.top, 0);
  const int32_t bottom = std::min(rect.bottom, height);
  for (int32_t y = top; y < bottom; ++y) AddDirtySpan(y, rect.left, rect.right - 1);
}

void CCanvas::ResetDirtySpans() {
  if (dirtyRowMax >= 0 && spanMin.size >= height) {
    // The range must be read before it is emptied below, and it is cut to the present height to
    // stay inside the arrays.
    const int32_t last = std::min(dirtyRowMax, height - 1);
    for (int32_t y = std::max(dirtyRowMin, 0); y <= last; ++y) {
      spanMin.data[y] = INT_MAX;
      spanMax.data[y] = -1;
    }
  }
  dirtyRowMin = INT_MAX;
  dirtyColMin = INT_MAX;
  dirtyRowMax = -1;
  dirtyColMax = -1;
}

// ---- the view mapping ----

namespace {

// With y growing downwards a positive angle turns clockwise: a quarter turn takes (1, 0) about the
// origin to (0, 1).
void RotateAbout(double* x, double* y, double angle, double cx, double cy) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double dx = *x - cx;
  const double dy = *y - cy;
  *x = dx * c - dy * s + cx;
  *y = dx * s + dy * c + cy;
}

}  // namespace

// The order is mirror, scale, turn, shift. With width 100, flipX, zoom 2, no rotation and
// viewRect.left 50, x = 10 becomes 90, 180, then 230.
void CCanvas::CanvasToView(Vec2* point) const {
  double x = point->x;
  double y = point->y;
  if (flipX != 0) x = width - x;
  if (flipY != 0) y = height - y;
  x *= zoom;
  y *= zoom;
  const double cx = ((viewRect.left + viewRect.right) >> 1) - viewRect.left;
  const double cy = ((viewRect.top + viewRect.bottom) >> 1) - viewRect.top;
  RotateAbout(&x, &y, static_cast<double>(rotation) * kTwoPi, cx, cy);
  point->x = static_cast<float>(x + viewRect.left);
  point->y = static_cast<float>(y + viewRect.top);
}

// Undoes CanvasToView step by step in reverse, so a change to one needs its counterpart in the
// other. The zoom must not be 0.
void CCanvas::ViewToCanvas(Vec2* point) const {
  double x = static_cast<double>(point->x) - viewRect.left;
  double y = static_cast<double>(point->y) - viewRect.top;
  // Must round as in CanvasToView, or a turned point would not return to where it started.
  const double cx = ((viewRect.left + viewRect.right) >> 1) - viewRect.left;
  const double cy = ((viewRect.top + viewRect.bottom) >> 1) - viewRect.top;
  RotateAbout(&x, &y, static_cast<double>(rotation) * -kTwoPi, cx, cy);
  x /= zoom;
  y /= zoom;
  if (flipX != 0) x = width - x;
  if (flipY != 0) y = height - y;
  point->x = static_cast<float>(x);
  point->y = static_cast<float>(y);
}

// Writes the point only when it answers 1.
int32_t CCanvas::GetCursorViewPoint(Vec2* out) {
  if (viewWidget == nullptr || out == nullptr) return 0;
  Point p;
  if (GetCanvasGestureHost()->GetCursorPosition(&p) == 0) return 0;
  viewWidget->RootToView(&p);
  *out = Vec2{static_cast<float>(p.x), static_cast<float>(p.y)};
  return 1;
}

void CCanvas::CanvasToViewLine(Vec2* a, Vec2* b) const {
  CanvasToView(a);
  CanvasToView(b);
}

// The vertical axis is reversed: on a 200 by 100 canvas (0.25, 0.25) becomes (150, 25).
Vec2 CCanvas::NormalizedToCanvas(Vec2 normalised) const {
  return Vec2{(normalised.x + 0.5f) * static_cast<float>(width), (0.5f - normalised.y) * static_cast<float>(height)};
}

// A canvas without a size keeps every point at the centre rather than
// dividing by nothing.
Vec2 CCanvas::CanvasToNormalized(Vec2 canvasPoint) const {
  return Vec2{width > 0 ? canvasPoint.x / static_cast<float>(width) - 0.5f : 0.0f,
              height > 0 ? 0.5f - canvasPoint.y / static_cast<float>(height) : 0.0f};
}

Vec2 CCanvas::NormalizedToView(Vec2 normalised) const {
  Vec2 p = NormalizedToCanvas(normalised);
  CanvasToView(&p);
  return p;
}

Vec2 CCanvas::ViewToNormalized(Vec2 viewPoint) const {
  ViewToCanvas(&viewPoint);
  return CanvasToNormalized(viewPoint);
}

// ---- busy guard ----

CanvasBusyGuard::CanvasBusyGuard(CCanvas* canvas) : canvas_(canvas) {
  ++busyCount;
  if (canvas_ != nullptr) canvas_->busy = 1;
}

CanvasBusyGuard::~CanvasBusyGuard() {
  --busyCount;
  // Nested guards keep the word at 1 until the last one ends. The count can fall to -1 when
  // ResetCanvasBusyCount ran while a guard lived, so it is put back to 0.
  if (busyCount <= 0) {
    busyCount = 0;
    if (canvas_ != nullptr) canvas_->busy = 0;
  }
}

int32_t GetCanvasBusyCount() { return busyCount; }

void ResetCanvasBusyCount() { busyCount = 0; }
