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
// This is the least form of the painting area: it draws the front canvas's
// view and hands it the left button's presses and the pointer's moves (the
// stroke loop and hover); the other gestures come with the main backdrop.
//
// Main thread only.
#include <cstdint>

#include "app/canvas/canvas_view_services.h"
#include "app/document/document_manager.h"

class CCanvas;
class CKDWBackbone;
class CKDWBackdrop;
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
  // itself here, and passes it the left button's presses and the pointer's
  // moves.
  void BindCanvasHandlers(CCanvas* canvas, CCanvasViewUpdater* updater) override;
  int32_t GetViewSize(Point* size) override;
  ResultCode ScrollArea(const CRegion& region, Point offset) override;
  void RootToView(Point* point) override;
  void ScreenToView(Point* point) override;
  void ViewToRoot(Point* point) override;
  void ViewToScreen(Point* point) override;

  // The painting area, or null without one.
  CWidget* GetArea() const;

 private:
  // The front document's canvas while it shows itself in this view.
  static CCanvas* FrontCanvas(void* context);
  static ResultCode DrawFrontCanvas(void* context, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha);
  static int32_t PointToFrontCanvas(void* context, ResultCode (CCanvas::*handler)(Point, int32_t*), Point point);
  static int32_t PressFrontCanvas(void* context, CWidget* widget, CWidget** out, Point point);
  static int32_t HoverFrontCanvas(void* context, CWidget* widget, CWidget** out, Point point);

  CKDWBackbone* backbone_;
};

class CKDWViewHost final : public CCanvasViewHost, public CDocumentHost {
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
  void ShowErrorMessage(ResultCode code, uint32_t stringId) override;
  CToolBase* GetCurrentTool() override;
  int32_t GetToolId(CToolBase* tool) override;

 private:
  CKDWBackbone* backbone_;
  CKDWPaintingAreaView view_;
};
