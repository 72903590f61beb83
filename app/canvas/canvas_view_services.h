#pragma once
// What the canvas's view asks of the objects around it: the widget that shows
// the canvas, the dirty-rectangle updater that draws into it, and the
// application's main window, backbone and the document's
// guides and perspective. The widgets, the backbone and the document live in
// libraries above this one; they answer the small interfaces declared here.
// Every operation of the host has the body the program follows when the
// object it stands for is not there (no main window, no backbone, no guides),
// so a canvas without an application still answers sensibly.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class CCanvas;
class CCanvasViewUpdater;
class CImage;
class CRegion;
class CCloneBrushSource;
class CSelectionBackdrop;
class CDocument;
class CToolBase;

// The widget that shows a canvas: the main backdrop's view area. View
// coordinates are those of the widget's container.
class CCanvasViewWidget {
 public:
  virtual void SetVisible(int32_t visible, int32_t refresh) = 0;
  // The whole widget; refresh 1 repaints at once.
  virtual void InvalidateFrame(int32_t refresh) = 0;
  // A rectangle of view coordinates.
  virtual void InvalidateRect(const Rect& rect, int32_t refresh) = 0;
  // Repaints at once.
  virtual ResultCode Refresh() = 0;
  // The container's width and height; 0 when the widget has none.
  virtual int32_t GetContainerSize(Point* size) = 0;
  // Installs the canvas's pointer, button, wheel, heartbeat and touch handlers
  // on the widget's event slots (context: the canvas) and the updater's draw
  // handler (context: the updater).
  virtual void BindCanvasHandlers(CCanvas* canvas, CCanvasViewUpdater* updater) = 0;

  // ---- what the updater and the pen loops use; each body is what a widget
  // without the ability does ----
  // The widget's own size; without one of its own, the container's.
  virtual int32_t GetViewSize(Point* size) { return GetContainerSize(size); }
  // Moves the pixels of the region by the offset where nothing covers them
  // and invalidates the rest; a widget that cannot scroll redraws itself.
  virtual ResultCode ScrollArea(const CRegion& /*region*/, Point /*offset*/) {
    InvalidateFrame(0);
    return kResultSuccess;
  }
  // Points between the widget's coordinates and the root widget's or the
  // screen's.
  virtual void RootToView(Point* /*point*/) {}
  virtual void ScreenToView(Point* /*point*/) {}
  virtual void ViewToRoot(Point* /*point*/) {}
  virtual void ViewToScreen(Point* /*point*/) {}
  // Pointer events go to the widget (pushed on its root's modal stack) until
  // it is popped.
  virtual void PushModal() {}
  virtual void PopModal() {}

 protected:
  ~CCanvasViewWidget() = default;
};

// The canvas's dirty-rectangle updater as the view part drives it.
class CCanvasViewUpdater {
 public:
  virtual void SetCanvas(CCanvas* canvas) = 0;
  virtual CCanvas* GetCanvas() = 0;
  // Invalidates the canvas's whole view area; repaint 1 repaints at once.
  virtual void InvalidateView(int32_t repaint) = 0;
  // The view's size changed: the shadow's edge tables are rebuilt before
  // their next use.
  virtual void MarkEdgeTablesDirty() = 0;
  virtual void BuildEdgeFalloff() = 0;
  // A rectangle of the unrotated view space.
  virtual void InvalidateRegion(const Rect& rect) = 0;
  // Moves the canvas's view rectangle to a new top-left corner.
  virtual void MoveCanvasTo(int32_t left, int32_t top) = 0;
  // Its part of the canvas's message chain.
  virtual ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                   int32_t set) = 0;
  // The view widget's draw handler: the rectangle of the view image (in the
  // widget's coordinates) from the canvas's display image.
  virtual ResultCode Draw(const Rect& /*rect*/, CImage* /*view*/) { return kResultSuccess; }

 protected:
  ~CCanvasViewUpdater() = default;
};

// The guides' shown flag while a view in motion has them hidden; one for the
// program, as only one view moves at a time.
extern int32_t ParkedGuidesShown;

// A document's guides, as the canvas's view keeps them in step.
class CCanvasGuides {
 public:
  virtual int32_t BelongsTo(CCanvas* canvas) = 0;
  // Redraws the guides on the view (flag 0 or 1).
  virtual void RedrawGuides(int32_t flag) = 0;
  // Places every guide again after the view moved.
  virtual void ReplaceGuides() = 0;
  virtual int32_t IsShown() = 0;
  virtual void SetShown(int32_t shown) = 0;

 protected:
  ~CCanvasGuides() = default;
};

// Tool ids the canvas tells apart.
inline constexpr int32_t kToolIdMove = 4910;
inline constexpr int32_t kToolIdSelection = 4922;
inline constexpr int32_t kToolIdPerspective = 4924;
// The selection tool's mode whose display tints the view by the mask.
inline constexpr int32_t kSelectionModeTinted = 5;

class CCanvasViewHost {
 public:
  // ---- the main window and its root backdrop ----
  // The main backdrop's view area (its child 5); null without one.
  virtual CCanvasViewWidget* GetMainViewWidget() { return nullptr; }
  // The root widget's size; 0 without a main window or root widget.
  virtual int32_t GetRootSize(Point* /*size*/) { return 0; }
  // The centre of the root's view area in its own coordinates; 0 without one.
  virtual int32_t GetViewAreaCentre(Point* /*centre*/) { return 0; }
  // Whether the root widget shows the view widget at a root point.
  virtual int32_t IsViewWidgetAt(CCanvasViewWidget* /*view*/, Point /*rootPoint*/) { return 0; }
  // The colour the root backdrop shows at a point.
  virtual CPixel GetScreenColourAt(Point /*rootPoint*/) { return 0; }
  virtual ResultCode RefreshRoot() { return kResultSuccess; }
  virtual void InvalidateRoot(int32_t /*refresh*/) {}
  // When the root backdrop has redraws pending, invalidates the whole of it
  // and answers 1; else 0.
  virtual int32_t FlushPendingRedraw() { return 0; }
  // The background colour drawn around the canvas.
  virtual uint32_t GetBackgroundColour() { return backgroundColour_; }
  virtual void SetBackgroundColour(uint32_t colour) { backgroundColour_ = colour; }
  // The main backdrop as the selection display draws on it; null without one.
  virtual CSelectionBackdrop* GetSelectionBackdrop() { return nullptr; }
  // Raises (1) or lowers (0) the hold that keeps the backdrop from repainting.
  virtual void HoldBackdrop(int32_t /*on*/) {}
  // The UI manager's view rectangle, less the workbench's bars and panels.
  virtual Rect GetUIViewRect() { return Rect{}; }
  // The application's error report of a code with the text of a string id.
  virtual void ShowErrorMessage(ResultCode /*code*/, uint32_t /*stringId*/) {}

  // ---- the backbone ----
  // Ends the transform overlay's session, when one runs.
  virtual void EndTransformOverlaySession() {}
  // Recomputes and redraws the transform overlay's handles.
  virtual void UpdateTransformOverlay(int32_t /*flag*/) {}
  // The colour sampler's settings: all layers and relief (each 0 or 1); 0
  // when there is no tool collection or no sampler in it.
  virtual int32_t GetSamplerSettings(int32_t* /*allLayers*/, int32_t* /*relief*/) { return 0; }
  // Hides the program's perspective overlay widget when it exists and the
  // document's perspective is shown.
  virtual void HidePerspectiveOverlay(CDocument* /*document*/) {}
  // Whether the sender is the backbone's transform overlay manager.
  virtual int32_t IsTransformOverlayManager(vCCmdTarget* /*sender*/) { return 0; }

  // ---- the tools ----
  virtual CToolBase* GetCurrentTool() { return nullptr; }
  // A tool's id; 0 for none.
  virtual int32_t GetToolId(CToolBase* /*tool*/) { return 0; }
  // The selection tool's mode word; -1 for any other tool.
  virtual int32_t GetSelectionMode(CToolBase* /*tool*/) { return -1; }
  // The tool as a clone source while it is the clone brush; null otherwise.
  virtual CCloneBrushSource* GetCloneSource(CToolBase* /*tool*/) { return nullptr; }
  // Clears the cursor manager's point trail.
  virtual void ClearPointTrail() {}
  // Lets the document's perspective hook itself into the view.
  virtual void InstallPerspectiveViewHooks(CDocument* /*document*/) {}

  // ---- the document's canvas aids; null without them ----
  virtual CCanvasGuides* GetGuides(CDocument* /*document*/) { return nullptr; }
  virtual vCCmdTarget* GetPerspectiveManager(CDocument* /*document*/) { return nullptr; }

 protected:
  ~CCanvasViewHost() = default;

 private:
  uint32_t backgroundColour_ = 0xFF808080u;
};

// The host the application registered, or one that answers as a program
// without application objects.
CCanvasViewHost* GetCanvasViewHost();
void SetCanvasViewHost(CCanvasViewHost* host);

// The program-wide values of the selection display and of the mouse wheel.
struct CanvasViewSettings {
  uint32_t selectionOverlayColour = 0xFF0000;  // 0xRRGGBB
  float selectionOverlayOpacity = 0.5f;
  // 0: the wheel zooms; otherwise it scrolls and Ctrl + wheel zooms.
  int32_t wheelMode = 0;
};
CanvasViewSettings& GetCanvasViewSettings();
