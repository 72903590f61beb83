#include "app/core/painting_area.h"

#include "app/canvas/canvas.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/main_backdrop.h"
#include "app/tools/base/tool_base.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

// ---- the view over the painting area ----

CWidget* CKDWPaintingAreaView::GetArea() const {
  CWidget* backdrop = GetDocumentHost()->GetMainBackdrop();
  return backdrop != nullptr ? backdrop->FindById(kCanvasAreaId) : nullptr;
}

void CKDWPaintingAreaView::SetVisible(int32_t visible, int32_t refresh) {
  if (CWidget* area = GetArea()) area->SetVisible(visible, refresh);
}

void CKDWPaintingAreaView::InvalidateFrame(int32_t refresh) {
  if (CWidget* area = GetArea()) area->InvalidateFrame(refresh);
}

void CKDWPaintingAreaView::InvalidateRect(const Rect& rect, int32_t refresh) {
  if (CWidget* area = GetArea()) area->InvalidateRect(rect, refresh);
}

ResultCode CKDWPaintingAreaView::Refresh() {
  CWidget* area = GetArea();
  return area != nullptr ? area->Refresh() : kResultSuccess;
}

int32_t CKDWPaintingAreaView::GetContainerSize(Point* size) {
  CWidget* area = GetArea();
  CWidget* parent = area != nullptr ? area->GetParent() : nullptr;
  if (parent == nullptr) return 0;
  *size = Point{parent->GetWidth(), parent->GetHeight()};
  return 1;
}

int32_t CKDWPaintingAreaView::GetViewSize(Point* size) {
  CWidget* area = GetArea();
  if (area == nullptr) return 0;
  *size = Point{area->GetWidth(), area->GetHeight()};
  return 1;
}

void CKDWPaintingAreaView::BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) {
  CWidget* area = GetArea();
  if (area == nullptr) return;
  area->SetDrawHandler(&DrawFrontCanvas, this);
  // No release handler: the canvas takes every release as handled, and the
  // backdrop hands each press's release on first (a drag may have lost its
  // own), which would then take the press too. The stroke loop watches the
  // button itself.
  area->SetLeftDownHandler(&PressFrontCanvas, this);
  area->SetMouseMoveHandler(&HoverFrontCanvas, this);
}

// The canvas is looked up at every event rather than kept, so that a canvas
// that goes leaves nothing behind on the widget.
CCanvas* CKDWPaintingAreaView::FrontCanvas(void* context) {
  auto* view = static_cast<CKDWPaintingAreaView*>(context);
  CCanvas* canvas = view->backbone_->GetDocumentManager().GetActiveCanvas();
  return canvas != nullptr && canvas->viewWidget == view ? canvas : nullptr;
}

ResultCode CKDWPaintingAreaView::DrawFrontCanvas(void* context, CWidget*, const Rect& rect, CImage* image, int32_t) {
  CCanvas* canvas = FrontCanvas(context);
  if (canvas == nullptr || canvas->viewUpdater == nullptr) return kResultSuccess;
  return canvas->viewUpdater->Draw(rect, image);
}

// A pointer event to the canvas's handler: its error, else whether it took
// the event.
int32_t CKDWPaintingAreaView::PointToFrontCanvas(void* context, ResultCode (CCanvas::*handler)(Point, int32_t*),
                                                 Point point) {
  CCanvas* canvas = FrontCanvas(context);
  if (canvas == nullptr) return 0;
  int32_t handled = 0;
  const ResultCode code = (canvas->*handler)(point, &handled);
  return code != kResultSuccess ? code : handled;
}

int32_t CKDWPaintingAreaView::PressFrontCanvas(void* context, CWidget*, CWidget**, Point point) {
  return PointToFrontCanvas(context, &CCanvas::OnLeftButtonDown, point);
}

int32_t CKDWPaintingAreaView::HoverFrontCanvas(void* context, CWidget*, CWidget**, Point point) {
  return PointToFrontCanvas(context, &CCanvas::OnPointerMove, point);
}

ResultCode CKDWPaintingAreaView::ScrollArea(const CRegion& region, Point offset) {
  CWidget* area = GetArea();
  return area != nullptr ? area->ScrollArea(region, offset) : kResultSuccess;
}

void CKDWPaintingAreaView::RootToView(Point* point) {
  if (CWidget* area = GetArea()) area->RootToLocal(point);
}

void CKDWPaintingAreaView::ScreenToView(Point* point) {
  if (CWidget* area = GetArea()) area->ScreenToLocal(point);
}

void CKDWPaintingAreaView::ViewToRoot(Point* point) {
  if (CWidget* area = GetArea()) area->LocalToRoot(point);
}

void CKDWPaintingAreaView::ViewToScreen(Point* point) {
  if (CWidget* area = GetArea()) area->LocalToScreen(point);
}

// ---- the host ----

CKDWViewHost::CKDWViewHost(CKDWBackbone* backbone) : backbone_(backbone), view_(backbone) {
  SetCanvasViewHost(this);
  SetDocumentHost(this);
}

CKDWViewHost::~CKDWViewHost() {
  if (GetCanvasViewHost() == this) SetCanvasViewHost(nullptr);
  if (GetDocumentHost() == this) SetDocumentHost(nullptr);
}

CWidget* CKDWViewHost::GetMainBackdrop() {
  if (CKDWApp* app = GetKDWApp()) {
    if (CKDWBackdrop* backdrop = app->GetBackdrop()) return backdrop;
  }
  return CDocumentHost::GetMainBackdrop();
}

Rect CKDWViewHost::GetUIViewRect() {
  Point size;
  if (view_.GetContainerSize(&size) == 0) return Rect{};
  return Rect{0, 0, size.x, size.y};
}

CCanvasViewWidget* CKDWViewHost::GetMainViewWidget() { return view_.GetArea() != nullptr ? &view_ : nullptr; }

int32_t CKDWViewHost::GetRootSize(Point* size) {
  CWidget* root = GetMainBackdrop();
  if (root == nullptr) return 0;
  *size = Point{root->GetWidth(), root->GetHeight()};
  return 1;
}

int32_t CKDWViewHost::GetViewAreaCentre(Point* centre) {
  CWidget* area = view_.GetArea();
  if (area == nullptr) return 0;
  if (area->GetWidth() > 0 && area->GetHeight() > 0) {
    const Point at = area->GetPosition();
    *centre = Point{at.x + area->GetWidth() / 2, at.y + area->GetHeight() / 2};
    return 1;
  }
  // The first painting is set up before the main window gives the backdrop
  // its size: the area will fill the window start-up has placed.
  CKDWApp* app = GetKDWApp();
  if (app == nullptr) return 0;
  const Rect& window = app->GetMainWindowPlacement().rect;
  if (window.right <= window.left || window.bottom <= window.top) return 0;
  *centre = Point{(window.right - window.left) / 2, (window.bottom - window.top) / 2};
  return 1;
}

int32_t CKDWViewHost::IsViewWidgetAt(CCanvasViewWidget* view, Point rootPoint) {
  CWidget* root = GetMainBackdrop();
  CWidget* area = view_.GetArea();
  if (view != &view_ || root == nullptr || area == nullptr) return 0;
  return root->ChildAtPoint(rootPoint) == area ? 1 : 0;
}

ResultCode CKDWViewHost::RefreshRoot() {
  CWidget* root = GetMainBackdrop();
  return root != nullptr ? root->Refresh() : kResultSuccess;
}

void CKDWViewHost::InvalidateRoot(int32_t refresh) {
  if (CWidget* root = GetMainBackdrop()) root->InvalidateFrame(refresh);
}

void CKDWViewHost::HoldBackdrop(int32_t on) {
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(GetMainBackdrop());
  if (backdrop == nullptr) return;
  if (on != 0) {
    backdrop->Hold();
  } else {
    backdrop->ReleaseHold();
  }
}

void CKDWViewHost::ShowErrorMessage(ResultCode code, uint32_t stringId) {
  if (CAppBase* app = GetApp()) app->ShowErrorMessage(code, AppString(stringId));
}

CToolBase* CKDWViewHost::GetCurrentTool() { return backbone_->GetCurrentTool(); }

int32_t CKDWViewHost::GetToolId(CToolBase* tool) { return tool != nullptr ? tool->GetToolId() : 0; }
