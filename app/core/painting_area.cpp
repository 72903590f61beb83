/*
 * Joins the canvas code to the main window's painting area. A view object passes redraw, scroll,
 * coordinate and modal calls on to the area's widget, and turns the widget's events into calls on
 * the canvas shown there. A host object holds that view, registers itself as five global services
 * and answers questions about the application, its input and its documents. Widget and canvas are
 * looked up at each use instead of being stored, so calls made before the backdrop exists, or with
 * no canvas shown, do nothing or give a neutral answer.
 */
#include "app/core/painting_area.h"

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_cursor_services.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/core/main_backdrop.h"
#include "app/core/ui_manager_link.h"
#include "app/document/document.h"
#include "app/layers/text_layer.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/transform/transform_tools.h"
#include "framework/ui/app_win.h"
#include "framework/ui/gesture_record.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/input_state.h"

// ---- the view over the painting area ----

CWidget* CKDWPaintingAreaView::GetArea() const {
  // Goes through the registered document host, so a host must exist before any view method runs.
  // The view host below answers with the application's backdrop where there is one.
  CWidget* backdrop = GetDocumentHost()->GetMainBackdrop();
  return backdrop != nullptr ? backdrop->FindById(kCanvasAreaId) : nullptr;
}

void CKDWPaintingAreaView::SetVisible(int32_t visible, int32_t refresh) {
  if (CWidget* area = GetArea()) area->SetVisible(visible, refresh);
}

void CKDWPaintingAreaView::InvalidateFrame(int32_t refresh) {
  // The area is a see-through container, whose own frame takes in only the
  // widgets over it; the canvas is drawn on the area itself.
  if (CWidget* area = GetArea()) area->InvalidateRect(Rect{0, 0, area->GetWidth(), area->GetHeight()}, refresh);
}

void CKDWPaintingAreaView::InvalidateRect(const Rect& rect, int32_t refresh) {
  if (CWidget* area = GetArea()) area->InvalidateRect(rect, refresh);
}

ResultCode CKDWPaintingAreaView::Refresh() {
  CWidget* area = GetArea();
  // A missing area counts as success, so callers see no error before the backdrop is there.
  return area != nullptr ? area->Refresh() : kResultSuccess;
}

int32_t CKDWPaintingAreaView::GetContainerSize(Point* size) {
  // Measures the widget around the area, not the area itself. On 0 the caller's size is left
  // untouched, so the result must be checked first.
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
  // Both arguments go unused: the handlers get the view as their context and find the canvas
  // themselves, so binding again for another canvas sets the same handlers. The view has to
  // outlive the widget's use of them.
  if (area == nullptr) return;
  area->SetDrawHandler(&DrawFrontCanvas, this);
  // No release handler: the canvas takes every release as handled, and the
  // backdrop hands each press's release on first (a drag may have lost its
  // own), which would then take the press too. The stroke loop watches the
  // button itself.
  area->SetLeftDownHandler(&OnLeftDown, this);
  area->SetMouseMoveHandler(&OnPointerMove, this);
  area->SetRightDownHandler(&OnRightDown, this);
  area->SetMiddleDownHandler(&OnMiddleDown, this);
  area->SetWheelHandler(&OnWheel, this);
  area->SetHeartbeatHandler(&OnHeartbeat, this);
  area->SetGestureHandler(&OnGesture, this);
}

// The canvas is looked up at every event rather than kept, so that a canvas
// that goes leaves nothing behind on the widget.
CCanvas* CKDWPaintingAreaView::ShownCanvas() const {
  CCanvas* canvas = backbone_->GetDocumentManager().GetActiveCanvas();
  // The active canvas counts only if it is attached to this very view; otherwise events and
  // drawing here would reach a canvas shown elsewhere.
  return canvas != nullptr && canvas->viewWidget == this ? canvas : nullptr;
}

ResultCode CKDWPaintingAreaView::DrawFrontCanvas(void* context, CWidget*, const Rect& rect, CImage* image, int32_t) {
  CCanvas* canvas = static_cast<CKDWPaintingAreaView*>(context)->ShownCanvas();
  // No canvas, or one without an updater, leaves the image as it came and reports no error.
  if (canvas == nullptr || canvas->viewUpdater == nullptr) return kResultSuccess;
  return canvas->viewUpdater->Draw(rect, image);
}

namespace {

// A canvas handler's answer as a widget handler gives it: its error, else
// whether it took the event.
int32_t Answer(ResultCode code, int32_t handled) {
  // Real errors pass through as they are. Success with handled 0 gives 0, success with handled 1
  // gives 1, and the handled code gives 1 whatever the flag says.
  if (code != kResultSuccess && code != kResultHandled) return code;
  return handled != 0 || code == kResultHandled ? 1 : 0;
}

// Taking the handler as a member pointer lets presses and moves share one path. The flag starts at
// 0, so a canvas that leaves it alone has not taken the event.
int32_t PointToCanvas(CCanvas* canvas, ResultCode (CCanvas::*handler)(Point, int32_t*), Point point) {
  if (canvas == nullptr) return 0;
  int32_t handled = 0;
  const ResultCode code = (canvas->*handler)(point, &handled);
  return Answer(code, handled);
}

}  // namespace

int32_t CKDWPaintingAreaView::OnLeftDown(void* context, CWidget*, CWidget**, Point point) {
  return PointToCanvas(static_cast<CKDWPaintingAreaView*>(context)->ShownCanvas(), &CCanvas::OnLeftButtonDown, point);
}

int32_t CKDWPaintingAreaView::OnPointerMove(void* context, CWidget*, CWidget**, Point point) {
  CCanvas* canvas = static_cast<CKDWPaintingAreaView*>(context)->ShownCanvas();
  // The canvas sees the move first. The stroke flag is read afterwards, so the outline is left
  // alone if a stroke is active by then.
  const int32_t answer = PointToCanvas(canvas, &CCanvas::OnPointerMove, point);
  // The brush outline keeps up with every move, not only with the heartbeat.
  if (canvas != nullptr && canvas->strokeActive == 0) GetCanvasCursorServices()->UpdateCanvasCursor(nullptr, 1);
  return answer;
}

// The view's right and middle button gestures run their own loops, so the
// press is always taken.
int32_t CKDWPaintingAreaView::OnRightDown(void* context, CWidget*, CWidget**, Point) {
  CCanvas* canvas = static_cast<CKDWPaintingAreaView*>(context)->ShownCanvas();
  return canvas != nullptr ? Answer(canvas->OnRightButtonDown(), 1) : 0;
}

int32_t CKDWPaintingAreaView::OnMiddleDown(void* context, CWidget*, CWidget**, Point) {
  CCanvas* canvas = static_cast<CKDWPaintingAreaView*>(context)->ShownCanvas();
  return canvas != nullptr ? Answer(canvas->OnMiddleButtonDown(), 1) : 0;
}

int32_t CKDWPaintingAreaView::OnWheel(void* context, CWidget*, CWidget**, Point point, int32_t horizontal,
                                      int32_t vertical) {
  // The view itself goes along as the widget the wheel turned over, besides the point and both
  // scroll amounts.
  auto* view = static_cast<CKDWPaintingAreaView*>(context);
  CCanvas* canvas = view->ShownCanvas();
  if (canvas == nullptr) return 0;
  int32_t handled = 0;
  const ResultCode code = canvas->OnWheel(view, &handled, point, horizontal, vertical);
  return Answer(code, handled);
}

int32_t CKDWPaintingAreaView::OnHeartbeat(void* context, CWidget*) {
  CCanvas* canvas = static_cast<CKDWPaintingAreaView*>(context)->ShownCanvas();
  if (canvas == nullptr) return 0;
  const ResultCode code = canvas->OnHeartbeat();
  // Says 0 even if the canvas reports the heartbeat as handled; just an error gets through to the
  // widget.
  return code != kResultSuccess && code != kResultHandled ? code : 0;
}

int32_t CKDWPaintingAreaView::OnGesture(void* context, CWidget*, CWidget**, Point, const GestureRecord* gesture,
                                        int32_t phase) {
  CCanvas* canvas = static_cast<CKDWPaintingAreaView*>(context)->ShownCanvas();
  if (canvas == nullptr || gesture == nullptr) return 0;
  // Copies the framework's gesture into the canvas's own record. The position is not passed on,
  // and a gesture without an error counts as taken.
  TouchGestureRecord record;
  record.scale = gesture->scale;
  record.rotation = gesture->rotation;
  record.translationX = gesture->dx;
  record.translationY = gesture->dy;
  return Answer(canvas->OnTouchGesture(record, phase), 1);
}

ResultCode CKDWPaintingAreaView::ScrollArea(const CRegion& region, Point offset) {
  CWidget* area = GetArea();
  return area != nullptr ? area->ScrollArea(region, offset) : kResultSuccess;
}

void CKDWPaintingAreaView::RootToView(Point* point) {
  // Without an area the point stays as it was, and so it does in the three conversions below.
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

void CKDWPaintingAreaView::PushModal() {
  CWidget* area = GetArea();
  // The modal stack belongs to the root backdrop. If the area has no root of that type, nothing is
  // pushed.
  auto* root = area != nullptr ? dynamic_cast<CBackdrop*>(area->GetRootBackdrop()) : nullptr;
  if (root != nullptr) root->PushModal(area);
}

void CKDWPaintingAreaView::PopModal() {
  CWidget* area = GetArea();
  auto* root = area != nullptr ? dynamic_cast<CBackdrop*>(area->GetRootBackdrop()) : nullptr;
  // Pops only while the area is on top. Otherwise the call would remove another widget's modal
  // state, or pop one that was not pushed.
  if (root != nullptr && TopModalWidget() == area) root->PopModal();
}

// ---- the host ----

CKDWViewHost::CKDWViewHost(CKDWBackbone* backbone) : backbone_(backbone), view_(backbone) {
  // One object fills five roles, so that the canvas, gesture, document, symmetry and selection
  // code all reach the same view and backbone. The document host matters to the view at once,
  // since it finds its widget through it.
  SetCanvasViewHost(this);
  SetCanvasGestureHost(this);
  SetDocumentHost(this);
  SetSymmetryHost(this);
  SetSelectionServices(this);
}

// Clears a registration only if it still names this host, so one that has replaced it in the
// meantime stays registered.
CKDWViewHost::~CKDWViewHost() {
  if (GetCanvasViewHost() == this) SetCanvasViewHost(nullptr);
  if (GetCanvasGestureHost() == this) SetCanvasGestureHost(nullptr);
  if (GetDocumentHost() == this) SetDocumentHost(nullptr);
  if (GetSymmetryHost() == this) SetSymmetryHost(nullptr);
  if (GetSelectionServices() == this) SetSelectionServices(nullptr);
}

CWidget* CKDWViewHost::GetMainBackdrop() {
  // The application's own backdrop comes first; the base class's answer serves while there is no
  // application or it has no backdrop yet.
  if (CKDWApp* app = GetKDWApp()) {
    if (CKDWBackdrop* backdrop = app->GetBackdrop()) return backdrop;
  }
  return CDocumentHost::GetMainBackdrop();
}

Rect CKDWViewHost::GetUIViewRect() {
  // The size of the area's container with its origin at 0, 0; an empty rectangle if there is none.
  Point size;
  if (view_.GetContainerSize(&size) == 0) return Rect{};
  return Rect{0, 0, size.x, size.y};
}

// The view object always exists, but it is handed out only once there is a widget behind it.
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
  // An area at 100, 20 that is 801 wide has its centre at x = 100 + 400 = 500, as the halves round
  // down. An area without a size would give its corner instead, so it takes the other way.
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
  // A rectangle without extent means no placement has been worked out, so there is no centre to
  // give. A window from 0, 18 to 1280, 1042 gives 640, 512, measured from its own corner and not
  // from the screen's.
  if (window.right <= window.left || window.bottom <= window.top) return 0;
  *centre = Point{(window.right - window.left) / 2, (window.bottom - window.top) / 2};
  return 1;
}

int32_t CKDWViewHost::IsViewWidgetAt(CCanvasViewWidget* view, Point rootPoint) {
  CWidget* root = GetMainBackdrop();
  CWidget* area = view_.GetArea();
  if (view != &view_ || root == nullptr || area == nullptr) return 0;
  // True only if the root's own hit test names the area, so a point where it finds another widget
  // does not count as over the canvas.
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
  // Works on the program's own backdrop type; with any other, or none, the cast gives null and
  // nothing is held.
  if (auto* backdrop = dynamic_cast<CKDWBackdrop*>(GetMainBackdrop())) backdrop->SetHold(on);
}

int32_t CKDWViewHost::FlushPendingRedraw() {
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(GetMainBackdrop());
  return backdrop != nullptr ? backdrop->FlushPendingRedraw() : 0;
}

uint32_t CKDWViewHost::GetBackgroundColour() {
  // Reading and setting choose between backdrop and base class by the same test, so a colour is
  // read from where it was set as long as the backdrop stays the same.
  auto* backdrop = dynamic_cast<CKDWBackdrop*>(GetMainBackdrop());
  return backdrop != nullptr ? backdrop->GetBackgroundColour() : CCanvasViewHost::GetBackgroundColour();
}

void CKDWViewHost::SetBackgroundColour(uint32_t colour) {
  if (auto* backdrop = dynamic_cast<CKDWBackdrop*>(GetMainBackdrop())) {
    backdrop->SetBackgroundColour(colour);
  } else {
    CCanvasViewHost::SetBackgroundColour(colour);
  }
}

CSelectionBackdrop* CKDWViewHost::GetSelectionBackdrop() { return dynamic_cast<CKDWBackdrop*>(GetMainBackdrop()); }

void CKDWViewHost::ShowErrorMessage(ResultCode code, uint32_t stringId) {
  if (CAppBase* app = GetApp()) app->ShowErrorMessage(code, AppString(stringId));
}

CToolBase* CKDWViewHost::GetCurrentTool() { return backbone_->GetCurrentTool(); }

int32_t CKDWViewHost::GetToolId(CToolBase* tool) { return tool != nullptr ? tool->GetToolId() : 0; }

// ---- the gestures ----

namespace {

// Null for an application that is not of the Windows type; the secondary button and the Alt key
// then read as up.
CAppWin* AppWin() { return dynamic_cast<CAppWin*>(GetApp()); }

}  // namespace

int32_t CKDWViewHost::GetCursorPosition(Point* rootPoint) {
  CAppBase* app = GetApp();
  CWidget* root = GetMainBackdrop();
  if (app == nullptr || root == nullptr) return 0;
  // The application gives screen coordinates, turned here into the root backdrop's. The caller's
  // point is written only on success.
  Point p = app->GetCursorPosition();
  root->ScreenToLocal(&p);
  *rootPoint = p;
  return 1;
}

int32_t CKDWViewHost::IsPrimaryButtonDown() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->IsPrimaryButtonDown() : 0;
}

int32_t CKDWViewHost::IsSecondaryButtonDown() {
  CAppWin* app = AppWin();
  return app != nullptr ? app->IsSecondaryButtonDown() : 0;
}

ResultCode CKDWViewHost::PassHeartbeatToTextLayer(CCanvas* canvas) {
  if (canvas == nullptr) return kResultSuccess;
  // Reaches the text widget only if the canvas's current layer is a text layer; other layers have
  // nothing to do, and the answer is success either way.
  if (auto* text = dynamic_cast<CTextLayer*>(canvas->GetCurrentLayer())) text->widget.OnHeartbeat();
  return kResultSuccess;
}

// Asks the platform for the key's present state, so it also works inside a gesture's own loop.
// 0x20 is the virtual key code of the space bar.
int32_t CKDWViewHost::IsSpaceDown() { return plat::IsAsyncKeyDown(0x20) ? 1 : 0; }

int32_t CKDWViewHost::IsAltDown() {
  CAppWin* app = AppWin();
  return app != nullptr ? app->IsAltDown() : 0;
}

int32_t CKDWViewHost::IsControlDown() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->IsControlDown() : 0;
}

int32_t CKDWViewHost::IsShiftDown() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->IsShiftDown() : 0;
}

int32_t CKDWViewHost::IsPenButtonDown() {
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  // With a tablet manager its pen buttons alone decide, and any one of them counts. The primary
  // mouse button stands in only if there is no manager.
  if (tablet != nullptr) return tablet->GetPenButtons() != 0 ? 1 : 0;
  return IsPrimaryButtonDown();
}

ResultCode CKDWViewHost::PumpStep() {
  CAppBase* app = GetApp();
  return app != nullptr ? app->YieldToMessages(1) : kResultSuccess;
}

int32_t CKDWViewHost::BeginPenPress() {
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  // The 0 tells the caller that no tablet manager exists and so no pen stroke was begun.
  if (tablet == nullptr) return 0;
  tablet->BeginStroke();
  return 1;
}

void CKDWViewHost::PushModal(CCanvasViewWidget* widget) {
  if (widget != nullptr) widget->PushModal();
}

void CKDWViewHost::PopModal(CCanvasViewWidget* widget) {
  if (widget != nullptr) widget->PopModal();
}

void CKDWViewHost::GetTouchSwitches(int32_t* zoom, int32_t* rotate, int32_t* pan) {
  backbone_->GetGestureSwitches(zoom, rotate, pan);
}

// The argument is ignored: the target is one program-wide setting.
int32_t CKDWViewHost::GetTransformTarget(int32_t) { return TransformTargetSetting; }

int32_t CKDWViewHost::IsScriptPlaying() {
  CDocument* front = backbone_->GetDocumentManager().GetFrontDocument();
  // Looks at the front document alone; a script playing in another document does not count.
  return front != nullptr && front->scriptManager != nullptr && front->scriptManager->GetState() == kScriptPlaying ? 1
                                                                                                                    : 0;
}

void CKDWViewHost::WriteCanvasXForm(CCanvas* canvas) {
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  // Written only while the document's script records. The result is dropped, so a failed write
  // does not stop the change of view.
  if (document != nullptr && document->scriptManager != nullptr &&
      document->scriptManager->GetState() == kScriptRecording)
    (void)document->scriptManager->WriteCanvasXForm(canvas);
}

CXFormOverlayServices* CKDWViewHost::GetTransformOverlay() { return &backbone_->GetTransformOverlay(); }

void CKDWViewHost::SetSymmetryControlShown(int32_t shown) {
  CDocument* front = backbone_->GetDocumentManager().GetFrontDocument();
  if (front != nullptr) front->symmetry.SuspendControl(shown, 1);
}

// ---- symmetry and the selection tool ----

CToolBase* CKDWViewHost::NewTool(int32_t factoryIndex) { return backbone_->ToolFactory(factoryIndex); }

ResultCode CKDWViewHost::RunCommand(uint32_t command, int64_t param, vCCmdTarget* sender) {
  CKDWApp* app = GetKDWApp();
  vCCmdTarget* ui = app != nullptr ? app->GetUIManager() : nullptr;
  CKDWUIManagerLink* link = app != nullptr ? app->GetUIManagerLink() : nullptr;
  // Needs both the UI manager and the link. If either is missing the command is not run, yet the
  // answer is success, so success does not prove that it ran.
  return ui != nullptr && link != nullptr ? link->RunCommand(ui, command, param, sender) : kResultSuccess;
}

Point CKDWViewHost::GetScreenCursor() {
  // Screen coordinates, unlike the cursor position above, which is relative to the root backdrop.
  CAppBase* app = GetApp();
  return app != nullptr ? app->GetCursorPosition() : Point{};
}

// ---- the cursor manager's cursor and point trail ----

void CKDWViewHost::UpdateCursor(int32_t flag) { GetCanvasCursorServices()->UpdateCanvasCursor(nullptr, flag); }

// Counts the points of the trail held through the base class, not those of the cursor services.
int32_t CKDWViewHost::HasPointTrail() { return GetTrailPointCount() > 0 ? 1 : 0; }

void CKDWViewHost::ClearPointTrail() { DrawPointTrail(1); }

void CKDWViewHost::BeginPointTrail(Vec2 point) {
  // The trail is kept twice, by the base class and by the cursor services. Every step of it below
  // goes to both, base class first; leaving one out would let them drift apart.
  CSelectionServices::BeginPointTrail(point);
  (void)GetCanvasCursorServices()->BeginPointTrail(point);
}

void CKDWViewHost::ExtendPointTrail(Vec2 point) {
  CSelectionServices::ExtendPointTrail(point);
  CCanvasCursorServices* cursor = GetCanvasCursorServices();
  // The rubber band of an empty trail starts at the point itself.
  if (cursor->GetTrailPointCount() == 0) (void)cursor->AppendTrailPoint(point, 0);
  cursor->ExtendPointTrail(point);
}

void CKDWViewHost::AddTrailPoint(Vec2 point, int32_t refresh) {
  CSelectionServices::AddTrailPoint(point, refresh);
  (void)GetCanvasCursorServices()->AppendTrailPoint(point, refresh);
}

void CKDWViewHost::SetTrailPoint(int32_t index, Vec2 point) {
  CSelectionServices::SetTrailPoint(index, point);
  GetCanvasCursorServices()->MoveTrailPoint(index, point);
}

void CKDWViewHost::DrawPointTrail(int32_t refresh) {
  CSelectionServices::DrawPointTrail(refresh);
  // Also ends the trail in the cursor services, which is why clearing the trail can go through
  // this method.
  GetCanvasCursorServices()->EndPointTrail(refresh);
}

void CKDWViewHost::DrawTrailEllipse(Vec2 corner, Vec2 other) {
  // Ellipses go to the cursor services alone; the base class has no part in them here.
  GetCanvasCursorServices()->UpdateEllipseSelection(corner, other);
}

void CKDWViewHost::EraseTrailEllipse(Vec2 corner, Vec2 other) {
  GetCanvasCursorServices()->EndEllipseSelection(corner, other);
}

CCanvasGuides* CKDWViewHost::GetGuides(CDocument* document) {
  // Points into the document itself, so it is valid no longer than the document is.
  return document != nullptr ? &document->guides : nullptr;
}

vCCmdTarget* CKDWViewHost::GetPerspectiveManager(CDocument* document) {
  return document != nullptr ? &document->perspective : nullptr;
}

void CKDWViewHost::InstallPerspectiveViewHooks(CDocument* document) {
  if (document != nullptr) (void)document->perspective.InstallViewHooks(1);
}

int32_t CKDWViewHost::HasEnabledGuides(CCanvas* canvas) {
  const CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  if (document == nullptr) return 0;
  // An aid counts only if it is both visible and snapping: a hidden grid with snapping on is no
  // reason to snap.
  const auto takesPart = [](const auto& aid) { return aid.snap != 0 && aid.visible != 0; };
  if (takesPart(document->grid)) return 1;
  // Visible, snapping guides still need at least one guide, and perspective at least one point;
  // the grid needs nothing more.
  if (takesPart(document->guides) && document->guides.HasGuides() != 0) return 1;
  return takesPart(document->perspective) && document->perspective.points.count > 0 ? 1 : 0;
}

void CKDWViewHost::SnapPointToGuides(CCanvas* canvas, Vec2* point) {
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  if (document == nullptr || point == nullptr) return;
  // The call requires a place for the count, which is not used here. With no document the caller's
  // point stays as it is.
  int32_t count = 0;
  *point = document->SnapPointToGuides(*point, &count);
}

Vec2 CKDWViewHost::SnapPointSet(CCanvas* canvas, const Vec2* points, int32_t count) {
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  // A null list or a negative count gives the zero vector. A count of 0 is let through and asks
  // the document with an empty list.
  if (document == nullptr || points == nullptr || count < 0) return Vec2{};
  vCArray<Vec2> list;
  for (int32_t i = 0; i < count; ++i) {
    // If the list cannot grow, the whole request is given up rather than snapping with part of the
    // points.
    if (list.Add(points[i]) != kResultSuccess) return Vec2{};
  }
  int32_t mode = 0;
  return document->SnapPoints(list, &mode);
}

int32_t CKDWViewHost::IsSymmetryActive(CCanvas* canvas) {
  // A canvas without a document has no symmetry, so this reads as off and the setter below does
  // nothing.
  return canvas != nullptr && canvas->document != nullptr ? canvas->document->symmetry.IsActive() : 0;
}

void CKDWViewHost::SetSymmetryActive(CCanvas* canvas, int32_t active, int32_t refresh) {
  if (canvas != nullptr && canvas->document != nullptr) canvas->document->symmetry.SetActive(active, refresh);
}

namespace {

// The script manager of the canvas's document while it records; null.
CScriptManager* RecordingScriptOf(CCanvas* canvas) {
  // Shared gate for the selection writers below: null for a missing canvas, document or script
  // manager, and for any state but recording.
  CDocument* document = canvas != nullptr ? canvas->document : nullptr;
  if (document == nullptr || document->scriptManager == nullptr) return nullptr;
  return document->scriptManager->GetState() == kScriptRecording ? document->scriptManager : nullptr;
}

}  // namespace

ResultCode CKDWViewHost::WriteSelectionQuad(CCanvas* canvas, const Vec2* fourPoints, int32_t combine) {
  CScriptManager* script = RecordingScriptOf(canvas);
  // Not recording counts as success, so the selection tool carries on as usual. While recording,
  // the script's own result goes back to the caller, here and in the other selection writers.
  return script != nullptr && fourPoints != nullptr ? script->WriteSelectionQuad(fourPoints, combine) : kResultSuccess;
}

ResultCode CKDWViewHost::WriteSelectionEllipse(CCanvas* canvas, Vec2 centre, float rotation, float longRadius,
                                               float shortRadius, int32_t combine) {
  CScriptManager* script = RecordingScriptOf(canvas);
  return script != nullptr ? script->WriteSelectionEllipse(centre, rotation, longRadius, shortRadius, combine)
                           : kResultSuccess;
}

ResultCode CKDWViewHost::WriteSelectionPolygon(CCanvas* canvas, const Vec2* points, int32_t count, int32_t combine) {
  CScriptManager* script = RecordingScriptOf(canvas);
  return script != nullptr ? script->WriteSelectionPolygon(points, count, combine) : kResultSuccess;
}

ResultCode CKDWViewHost::WriteSelectionMagicWand(CCanvas* canvas, Vec2 seed, int32_t combine) {
  CScriptManager* script = RecordingScriptOf(canvas);
  return script != nullptr ? script->WriteSelectionMagicWand(seed, combine) : kResultSuccess;
}

ResultCode CKDWViewHost::WriteSelectionPan(CCanvas* canvas, Vec2 offset) {
  CScriptManager* script = RecordingScriptOf(canvas);
  return script != nullptr ? script->WriteSelectionPan(offset) : kResultSuccess;
}
