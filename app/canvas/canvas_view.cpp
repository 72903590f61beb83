// The canvas's view: showing it in its widget, zoom and rotation of the view
// rectangle, keeping the canvas within reach, picking colours off the view,
// and keeping the document's guides and perspective in step with the view.
#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"

// Carries the guides' shown state from SuspendView to the NotifyChanged that restores it. There is
// one slot for the whole process, not one per canvas.
int32_t ParkedGuidesShown = 0;

namespace {

// Turns to radians: a rotation of 0.25 becomes about 1.5708.
constexpr double kTwoPi = 6.2831855;

// Overrides nothing, so the base class's defaults answer while no host is registered.
struct AbsentHost final : CCanvasViewHost {};
AbsentHost absentHost;
CCanvasViewHost* registeredHost = nullptr;

// With y pointing down a positive angle turns clockwise on screen: (10, 0) about (0, 0) by a
// quarter turn becomes (0, 10).
Point TurnAbout(Point p, Point centre, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double dx = p.x - centre.x;
  const double dy = p.y - centre.y;
  return Point{static_cast<int32_t>(std::lround(dx * c - dy * s + centre.x)),
               static_cast<int32_t>(std::lround(dx * s + dy * c + centre.y))};
}

// The integer bounding box of a rectangle turned about its centre.
Rect TurnedBounds(const Rect& r, double angle) {
  if (angle == 0.0) return r;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Turning about the middle keeps the centre and changes the extents: (0, 0, 200, 100) by a
  // quarter turn gives (50, -50, 150, 150).
  const double cx = (r.left + r.right) * 0.5;
  const double cy = (r.top + r.bottom) * 0.5;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const int32_t x : {r.left, r.right}) {
    for (const int32_t y : {r.top, r.bottom}) {
      const double tx = (x - cx) * c - (y - cy) * s + cx;
      const double ty = (x - cx) * s + (y - cy) * c + cy;
      minX = std::min(minX, tx);
      maxX = std::max(maxX, tx);
      minY = std::min(minY, ty);
      maxY = std::max(maxY, ty);
    }
  }
  // The sine and cosine of whole quarter turns are not exact; a corner a hair
  // past a whole number does not widen the box.
  constexpr double kSlack = 1e-4;
  // Outward rounding after the slack: a left edge computed as 49.999999 gives 50 and not 49, and a
  // right edge of 150.000001 gives 150 and not 151.
  return Rect{static_cast<int32_t>(std::floor(minX + kSlack)), static_cast<int32_t>(std::floor(minY + kSlack)),
              static_cast<int32_t>(std::ceil(maxX - kSlack)), static_cast<int32_t>(std::ceil(maxY - kSlack))};
}

void MoveRectTo(Rect* r, int32_t left, int32_t top) {
  // The size is read before left and top are overwritten, since it is derived from them.
  const int32_t w = r->Width();
  const int32_t h = r->Height();
  r->left = left;
  r->top = top;
  r->right = left + w;
  r->bottom = top + h;
}

}  // namespace

// The result is not null, so callers use it without a check.
CCanvasViewHost* GetCanvasViewHost() { return registeredHost != nullptr ? registeredHost : &absentHost; }

// Keeps the pointer without owning it. Null brings the absent host back, which must happen before
// a registered host is destroyed.
void SetCanvasViewHost(CCanvasViewHost* host) { registeredHost = host; }

CanvasViewSettings& GetCanvasViewSettings() {
  static CanvasViewSettings settings;
  return settings;
}

// The first successful call attaches a widget and renders. Once a widget is attached the argument
// is ignored, and the call fits the painting to the container again.
ResultCode CCanvas::InitView(CCanvasViewWidget* widget) {
  if (viewWidget == nullptr) {
    if (widget == nullptr) widget = GetCanvasViewHost()->GetMainViewWidget();
    if (widget == nullptr) return kResultBadParameter;
    busy = 0;
    ResetCanvasBusyCount();
    viewWidget = widget;
    BindViewCallbacks(widget);
    widget->SetVisible(1, 0);
    CTN3Renderer* renderer = GetProgramRenderer();
    // Without a display image or a renderer the view is still attached and reported as a success.
    if (displayImage != nullptr && renderer != nullptr) {
      const ResultCode code =
          renderer->RenderRegion(displayImage, this, 1, nullptr, kSelectionWithCheckerboard, nullptr, nullptr);
      if (code != kResultSuccess) return code;
    }
    if (viewUpdater != nullptr) viewUpdater->SetCanvas(this);
    widget->InvalidateFrame(0);
    return kResultSuccess;
  }

  Point container;
  // Without a painting there is nothing to fit.
  if (viewWidget->GetContainerSize(&container) != 0 && displayImage != nullptr && displayImage->GetWidth() > 0 &&
      displayImage->GetHeight() > 0) {
    const int32_t dw = displayImage->GetWidth();
    const int32_t dh = displayImage->GetHeight();
    float fit = std::min(static_cast<float>(container.x) / static_cast<float>(dw),
                         static_cast<float>(container.y) / static_cast<float>(dh));
    // A painting smaller than the container is shown at its own size and not enlarged. An 800 by
    // 300 painting in a 400 by 300 container gives min(0.5, 1.0) = 0.5.
    if (fit >= 1.0f) fit = 1.0f;
    SetRotation(0.0f);
    // Centres the painting at full size, before the zoom: 800 pixels in a container of 400 start
    // at 200 - 400 = -200. A zoom to 0.5 that holds the container's centre, as SetZoom does, then
    // moves the left edge to 0.
    Point origin{(container.x >> 1) - dw / 2, (container.y >> 1) - dh / 2};
    flipX = 0;
    flipY = 0;
    // The message carries the address of a local split into two halves, so a receiver has to read
    // it before this call returns. The origin goes out ahead of the zoom because it is given for
    // the unzoomed size.
    SendToBackboneFlagged(kMessageCanvasOrigin, this, ParamLow(ParamFromPointer(&origin)),
                          ParamHigh(ParamFromPointer(&origin)));
    SendToBackboneFlagged(kMessageCanvasZoom, this, ParamLow(ParamFromPointer(&fit)),
                          ParamHigh(ParamFromPointer(&fit)));
  }
  if (viewUpdater != nullptr) viewUpdater->SetCanvas(this);
  return kResultSuccess;
}

void CCanvas::BindViewCallbacks(CCanvasViewWidget* widget) {
  if (widget != nullptr) widget->BindCanvasHandlers(this, viewUpdater);
}

void CCanvas::SetZoom(float z) {
  zoom = z;
  if (viewWidget == nullptr) return;
  const int32_t w = static_cast<int32_t>(std::lround(static_cast<double>(width) * z));
  const int32_t h = static_cast<int32_t>(std::lround(static_cast<double>(height) * z));
  // Invalidates the old position before the rectangle changes. ClampViewRect at the end
  // invalidates the new one.
  if (viewUpdater != nullptr) viewUpdater->InvalidateView(0);
  Point container;
  const int32_t hasContainer = viewWidget->GetContainerSize(&container);
  const Point k{container.x >> 1, container.y >> 1};
  const Rect old = viewRect;
  // An empty view rectangle has no point to keep under the centre.
  const bool keepsCentre = hasContainer != 0 && old.right > old.left && old.bottom > old.top && k.x >= old.left &&
                           k.x <= old.right && k.y >= old.top && k.y <= old.bottom;
  if (keepsCentre) {
    // The canvas point under the container's centre stays there. With the centre at 200 and an old
    // span of 150 to 350 the fraction is 0.25, so a new width of 400 starts at 200 - 100 = 100.
    const double fx = static_cast<double>(k.x - old.left) / (old.right - old.left);
    const double fy = static_cast<double>(k.y - old.top) / (old.bottom - old.top);
    viewRect.left = k.x - static_cast<int32_t>(std::lround(w * fx));
    viewRect.top = k.y - static_cast<int32_t>(std::lround(h * fy));
  } else {
    // Otherwise the rectangle grows or shrinks about its own middle: 300 to 400 resized to 200
    // becomes 250 to 450.
    viewRect.left = ((old.left + old.right) >> 1) - w / 2;
    viewRect.top = ((old.top + old.bottom) >> 1) - h / 2;
  }
  viewRect.right = viewRect.left + w;
  viewRect.bottom = viewRect.top + h;
  if (viewUpdater != nullptr) viewUpdater->MarkEdgeTablesDirty();
  // Comes last because the limits depend on the new size.
  ClampViewRect();
}

void CCanvas::SetRotation(float r) {
  Point root;
  if (busy != 0 && GetCanvasViewHost()->GetRootSize(&root) != 0) {
    const int32_t w = viewRect.Width();
    const int32_t h = viewRect.Height();
    // A view larger than the window turns about the window's centre, so the
    // part the user looks at stays in sight.
    if (root.x < w * 10 / 9 || root.y < h * 10 / 9) {
      const Point centre{(viewRect.left + viewRect.right) >> 1, (viewRect.top + viewRect.bottom) >> 1};
      // Turns by the difference to the current rotation, so this has to run before rotation is
      // overwritten. Just the centre travels; the rectangle itself stays upright, and the angle is
      // kept apart from it.
      const Point turned = TurnAbout(centre, Point{root.x >> 1, root.y >> 1},
                                     (static_cast<double>(r) - rotation) * kTwoPi);
      MoveRectTo(&viewRect, turned.x - (w >> 1), turned.y - (h >> 1));
    }
  }
  // Brings the value into 0 up to but not including 1: 1.25 becomes 0.25 and -0.25 becomes 0.75. A
  // tiny negative value plus 1 can round to exactly 1.0, which the last check turns into 0.
  float turns = std::fmod(r, 1.0f);
  if (turns < 0.0f) turns += 1.0f;
  if (turns >= 1.0f) turns = 0.0f;
  rotation = turns;
  if (viewWidget != nullptr && viewUpdater != nullptr) viewUpdater->InvalidateView(0);
}

void CCanvas::ClampViewRect() {
  if (viewWidget == nullptr) return;
  Point container;
  // Without a container there is nothing to keep the canvas within.
  if (viewWidget->GetContainerSize(&container) == 0) return;
  // The limits apply to the turned outline, while viewRect is upright. Both share a centre, so
  // half the difference in size, ex / 2 and ey / 2, converts between them.
  const Rect bounds = TurnedBounds(viewRect, static_cast<double>(rotation) * kTwoPi);
  const int32_t bw = bounds.Width();
  const int32_t bh = bounds.Height();
  const int32_t ex = bw - viewRect.Width();
  const int32_t ey = bh - viewRect.Height();

  // A canvas narrower than half the container must stay inside it, and a wider one must reach its
  // middle. In a container 400 wide, a width of 100 gives left at most 300 and right at least 100,
  // and a width of 1000 gives 200 for both. A 200 by 100 canvas on its side has ex = -100 and left
  // at most 300 - 50 = 250, where its outline spans 300 to 400.
  const int32_t maxLeft = std::max(container.x - bw, container.x / 2) + ex / 2;
  const int32_t minRight = std::min(bw, container.x / 2) - ex / 2;
  if (viewRect.left > maxLeft) {
    MoveRectTo(&viewRect, maxLeft, viewRect.top);
  } else if (viewRect.right < minRight) {
    MoveRectTo(&viewRect, minRight - viewRect.Width(), viewRect.top);
  }
  const int32_t maxTop = std::max(container.y - bh, container.y / 2) + ey / 2;
  const int32_t minBottom = std::min(bh, container.y / 2) - ey / 2;
  if (viewRect.top > maxTop) {
    MoveRectTo(&viewRect, viewRect.left, maxTop);
  } else if (viewRect.bottom < minBottom) {
    MoveRectTo(&viewRect, viewRect.left, minBottom - viewRect.Height());
  }
  // Runs even when nothing was moved, since SetZoom relies on it to repaint the new rectangle.
  if (viewUpdater != nullptr) viewUpdater->InvalidateView(0);
}

void CCanvas::CanvasRectToView(RRect* rect) const {
  // Maps two opposite corners and does not sort the result, so a mapping that mirrors an axis
  // leaves left greater than right.
  Vec2 a{rect->left, rect->top};
  Vec2 b{rect->right, rect->bottom};
  CanvasToView(&a);
  CanvasToView(&b);
  *rect = RRect{a.x, a.y, b.x, b.y};
}

// ---- colours under the view ----

CPixel CCanvas::SampleColourAtWindowPoint(Point windowPoint, int32_t flag) {
  Vec2 p{static_cast<float>(windowPoint.x), static_cast<float>(windowPoint.y)};
  ViewToCanvas(&p);
  // Written as a negated test so that a NaN coordinate is refused as well. Here 0 stands for no
  // colour.
  if (!(p.x >= 0.0f && p.y >= 0.0f && p.x < width && p.y < height)) return 0;
  if (viewWidget == nullptr || GetCanvasViewHost()->IsViewWidgetAt(viewWidget, windowPoint) == 0) return 0;
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr || displayImage == nullptr) return 0;
  // The paper is left out, so an unpainted spot answers no colour.
  const float paperOpacity = layerManager.paperOpacity;
  // The sampler reads the canvas passed to it, so the opacity is changed in place and put back
  // right after the call. A return between the two would leave the paper invisible.
  layerManager.paperOpacity = 0.0f;
  // The flag is inverted: 0 asks for all layers, the argument that PickColourAt fills from the
  // sampler's settings.
  const CPaintCell cell = renderer->SampleDisplayedCell(displayImage, this, p.x, p.y, flag == 0 ? 1 : 0, reliefSwitch);
  layerManager.paperOpacity = paperOpacity;
  return (cell.colour >> 24) != 0 ? cell.colour : 0;
}

namespace {

// The sampler's two settings; without a sampler every layer is not asked for
// and the relief follows the canvas's switch.
void ReadSamplerSettings(const CCanvas& canvas, int32_t* allLayers, int32_t* relief) {
  int32_t all = 0;
  int32_t lit = 0;
  // Both results are reduced to 0 or 1. Relief needs the sampler's setting and the canvas's switch
  // together, so a lit sampler on a canvas with relief off gives 0.
  if (GetCanvasViewHost()->GetSamplerSettings(&all, &lit) != 0) {
    *allLayers = all != 0 ? 1 : 0;
    *relief = lit != 0 && canvas.reliefSwitch != 0 ? 1 : 0;
  } else {
    *allLayers = 0;
    *relief = canvas.reliefSwitch != 0 ? 1 : 0;
  }
}

}  // namespace

ResultCode CCanvas::PickColourAt(Point point, float, float) {
  // The last column and row are left out: a width of 200 accepts 0 to 198. A point outside, like a
  // transparent one below, counts as success and sends no message.
  if (point.x < 0 || point.y < 0 || point.x >= width - 1 || point.y >= height - 1) return kResultSuccess;
  int32_t allLayers = 0;
  int32_t relief = 0;
  ReadSamplerSettings(*this, &allLayers, &relief);
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr || displayImage == nullptr) return kResultSuccess;
  const CPaintCell cell = renderer->SampleDisplayedCell(displayImage, this, static_cast<float>(point.x),
                                                        static_cast<float>(point.y), allLayers, relief);
  if ((cell.colour >> 24) == 0) return kResultSuccess;
  // Channels go out as red, green and blue from 0 to 1, so 128 becomes about 0.502. Alpha is not
  // sent.
  float rgb[3] = {static_cast<float>((cell.colour >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((cell.colour >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(cell.colour & 0xFF) / 255.0f};
  SendToBackboneFlagged(kMessageSampledColour, this, ParamLow(ParamFromPointer(rgb)), ParamHigh(ParamFromPointer(rgb)));
  // Metal is sent just when the colour was sampled without relief.
  if (relief == 0) {
    float metal = static_cast<float>(cell.metal) / 255.0f;
    SendToBackboneFlagged(kMessageSampledMetal, this, ParamLow(ParamFromPointer(&metal)),
                          ParamHigh(ParamFromPointer(&metal)));
  }
  return kResultSuccess;
}

CPixel CCanvas::GetColourAtCanvasPoint(Point point, int32_t, int32_t) {
  CTN3Renderer* renderer = GetProgramRenderer();
  if (renderer == nullptr) return 0xFF000000u;
  int32_t allLayers = 0;
  int32_t relief = 0;
  ReadSamplerSettings(*this, &allLayers, &relief);
  Vec2 v{static_cast<float>(point.x), static_cast<float>(point.y)};
  // The point comes in canvas coordinates, but the host is asked about the view and the screen, so
  // it is converted for those two calls. The renderer below gets the canvas point.
  CanvasToView(&v);
  const Point viewPoint{static_cast<int32_t>(std::lround(v.x)), static_cast<int32_t>(std::lround(v.y))};
  CCanvasViewHost* host = GetCanvasViewHost();
  // Where the view is covered, or the point is off the canvas, the colour comes from the screen
  // instead. A sampled colour is returned as it is, even when transparent.
  if (point.x >= 0 && point.y >= 0 && point.x < width - 1 && point.y < height - 1 && viewWidget != nullptr &&
      displayImage != nullptr && host->IsViewWidgetAt(viewWidget, viewPoint) != 0) {
    return renderer
        ->SampleDisplayedCell(displayImage, this, static_cast<float>(point.x), static_cast<float>(point.y), allLayers,
                              relief)
        .colour;
  }
  return host->GetScreenColourAt(viewPoint);
}

// ---- guides and perspective around view changes ----

ResultCode CCanvas::NotifyChanged() {
  CCanvasViewHost* host = GetCanvasViewHost();
  ResultCode code = kResultSuccess;
  if (vCCmdTarget* perspective = host->GetPerspectiveManager(document); perspective != nullptr) {
    // The perspective manager is told before the guides are looked at, and its result is what the
    // function returns whatever happens to them.
    code = perspective->HandleMessage(kMessagePerspectiveViewChanged, this, 0, 0, 1);
  }
  CCanvasGuides* guides = host->GetGuides(document);
  // Guides of another canvas are left alone, and a parked state stays parked for a later call.
  if (guides == nullptr || guides->BelongsTo(this) == 0) return code;
  guides->RedrawGuides(0);
  guides->ReplaceGuides();
  // Clearing the slot makes the restore happen once per suspension. The guides are set as shown
  // before they are redrawn.
  if (ParkedGuidesShown != 0) {
    guides->SetShown(1);
    guides->RedrawGuides(1);
    ParkedGuidesShown = 0;
  }
  return code;
}

void CCanvas::SuspendView() {
  CCanvasViewHost* host = GetCanvasViewHost();
  host->HidePerspectiveOverlay(document);
  CCanvasGuides* guides = host->GetGuides(document);
  if (guides == nullptr) return;
  // Read before SetShown(0), which would otherwise overwrite the state that NotifyChanged needs.
  ParkedGuidesShown = guides->IsShown();
  if (ParkedGuidesShown != 0) guides->RedrawGuides(0);
  guides->SetShown(0);
}
