#pragma once
// The main backdrop's painting area (its child 5) as the canvases and the
// documents reach it: the canvas view's widget over it, and the host that
// finds it, places the view and reports to the user for the canvases. The
// backbone keeps one host, registered while it lives.
//
// The painting area is found again on every call, in the application's
// backdrop until the main window takes it and in the main window's after, so
// nothing here outlives the widgets.
//
// The painting area draws the front canvas's view and hands its pointer,
// button, wheel, heartbeat and touch events to that canvas: a press starts
// the canvas's stroke loop (or its view gestures) with the current tool.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_gesture_services.h"
#include "app/canvas/canvas_view_services.h"
#include "app/document/document_manager.h"
#include "app/document/paint_symmetry.h"
#include "app/tools/selection/selection_services.h"

class CKDWBackbone;
class CKDWBackdrop;
struct GestureRecord;
class CWidget;

class CKDWPaintingAreaView final : public CCanvasViewWidget {
 public:
  explicit CKDWPaintingAreaView(CKDWBackbone* backbone) : backbone_(backbone) {}

  void SetVisible(int32_t visible, int32_t refresh) override;
  void InvalidateFrame(int32_t refresh) override;
  void InvalidateRect(const Rect& rect, int32_t refresh) override;
  ResultCode Refresh() override;
  int32_t GetContainerSize(Point* size) override;
  // The area draws the front document's canvas while that canvas shows
  // itself here, and its events go to that canvas.
  void BindCanvasHandlers(CCanvas* canvas, CCanvasViewUpdater* updater) override;
  int32_t GetViewSize(Point* size) override;
  ResultCode ScrollArea(const CRegion& region, Point offset) override;
  void RootToView(Point* point) override;
  void ScreenToView(Point* point) override;
  void ViewToRoot(Point* point) override;
  void ViewToScreen(Point* point) override;
  void PushModal() override;
  void PopModal() override;

  // The painting area, or null without one.
  CWidget* GetArea() const;
  // The front canvas while it shows itself in the area; null otherwise.
  CCanvas* ShownCanvas() const;

 private:
  static ResultCode DrawFrontCanvas(void* context, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha);
  static int32_t OnLeftDown(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t OnPointerMove(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t OnRightDown(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t OnMiddleDown(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t OnWheel(void* context, CWidget* widget, CWidget** out, Point point, int32_t horizontal,
                         int32_t vertical);
  static int32_t OnHeartbeat(void* context, CWidget* widget);
  static int32_t OnGesture(void* context, CWidget* widget, CWidget** out, Point point, const GestureRecord* gesture,
                           int32_t phase);

  CKDWBackbone* backbone_;
};

// What the canvas's view and its gestures ask of the application: the
// painting area and the main backdrop, the pointer and the keys, the pump, the
// backbone's tools and overlays.
class CKDWViewHost final : public CCanvasViewHost,
                           public CCanvasGestureHost,
                           public CDocumentHost,
                           public CSymmetryHost,
                           public CSelectionServices {
 public:
  explicit CKDWViewHost(CKDWBackbone* backbone);
  ~CKDWViewHost();
  CKDWViewHost(const CKDWViewHost&) = delete;
  CKDWViewHost& operator=(const CKDWViewHost&) = delete;

  // The application's backdrop until the main window takes it, then the
  // main window's.
  CWidget* GetMainBackdrop() override;

  CCanvasViewWidget* GetMainViewWidget() override;
  int32_t GetRootSize(Point* size) override;
  int32_t GetViewAreaCentre(Point* centre) override;
  int32_t IsViewWidgetAt(CCanvasViewWidget* view, Point rootPoint) override;
  ResultCode RefreshRoot() override;
  void InvalidateRoot(int32_t refresh) override;
  void HoldBackdrop(int32_t on) override;
  // The whole painting area, in its own coordinates: the interface lays no
  // bars over it yet.
  Rect GetUIViewRect() override;
  int32_t FlushPendingRedraw() override;
  uint32_t GetBackgroundColour() override;
  void SetBackgroundColour(uint32_t colour) override;
  CSelectionBackdrop* GetSelectionBackdrop() override;
  void ShowErrorMessage(ResultCode code, uint32_t stringId) override;
  CToolBase* GetCurrentTool() override;
  int32_t GetToolId(CToolBase* tool) override;

  // ---- the gestures ----
  int32_t GetCursorPosition(Point* rootPoint) override;
  int32_t IsPrimaryButtonDown() override;
  int32_t IsSecondaryButtonDown() override;
  int32_t IsSpaceDown() override;
  int32_t IsAltDown() override;
  int32_t IsControlDown() override;
  int32_t IsShiftDown() override;
  int32_t IsPenButtonDown() override;
  ResultCode PumpStep() override;
  // The caret of the text being edited blinks.
  ResultCode PassHeartbeatToTextLayer(CCanvas* canvas) override;
  int32_t BeginPenPress() override;
  void PushModal(CCanvasViewWidget* widget) override;
  void PopModal(CCanvasViewWidget* widget) override;
  void GetTouchSwitches(int32_t* zoom, int32_t* rotate, int32_t* pan) override;
  // The transform tools' own setting.
  int32_t GetTransformTarget(int32_t toolId) override;
  int32_t IsScriptPlaying() override;
  void WriteCanvasXForm(CCanvas* canvas) override;

  CXFormOverlayServices* GetTransformOverlay() override;
  // The view hides the symmetry axes while its right button is held.
  void SetSymmetryControlShown(int32_t shown) override;

  // ---- what symmetry asks ----
  CToolBase* NewTool(int32_t factoryIndex) override;
  ResultCode RunCommand(uint32_t command, int64_t param, vCCmdTarget* sender) override;
  Point GetScreenCursor() override;

  // ---- the cursor manager's cursor and point trail ----
  void UpdateCursor(int32_t flag) override;
  int32_t HasPointTrail() override;
  void ClearPointTrail() override;
  // The selection tool's trail is kept here and drawn by the cursor manager.
  void BeginPointTrail(Vec2 point) override;
  void ExtendPointTrail(Vec2 point) override;
  void AddTrailPoint(Vec2 point, int32_t refresh) override;
  void SetTrailPoint(int32_t index, Vec2 point) override;
  void DrawPointTrail(int32_t refresh) override;
  void DrawTrailEllipse(Vec2 corner, Vec2 other) override;
  void EraseTrailEllipse(Vec2 corner, Vec2 other) override;

  // ---- the document's guides and perspective around view changes ----
  CCanvasGuides* GetGuides(CDocument* document) override;
  vCCmdTarget* GetPerspectiveManager(CDocument* document) override;
  void InstallPerspectiveViewHooks(CDocument* document) override;

  // ---- what the selection tool asks ----
  // The canvas's document's snapping: the grid, the guides and the
  // perspective, each while shown with snapping on and holding lines.
  int32_t HasEnabledGuides(CCanvas* canvas) override;
  void SnapPointToGuides(CCanvas* canvas, Vec2* point) override;
  Vec2 SnapPointSet(CCanvas* canvas, const Vec2* points, int32_t count) override;
  int32_t IsSymmetryActive(CCanvas* canvas) override;
  void SetSymmetryActive(CCanvas* canvas, int32_t active, int32_t refresh) override;
  // The selections and moves as script events of the canvas's document,
  // while its script manager records.
  ResultCode WriteSelectionQuad(CCanvas* canvas, const Vec2* fourPoints, int32_t combine) override;
  ResultCode WriteSelectionEllipse(CCanvas* canvas, Vec2 centre, float rotation, float longRadius, float shortRadius,
                                   int32_t combine) override;
  ResultCode WriteSelectionPolygon(CCanvas* canvas, const Vec2* points, int32_t count, int32_t combine) override;
  ResultCode WriteSelectionMagicWand(CCanvas* canvas, Vec2 seed, int32_t combine) override;
  ResultCode WriteSelectionPan(CCanvas* canvas, Vec2 offset) override;

 private:
  CKDWBackbone* backbone_;
  CKDWPaintingAreaView view_;
};
