/*
 * Lets canvas view code run without a real window by answering its interfaces from public fields
 * that a test sets and by keeping calls in counters, vectors or strings that the test reads back.
 * FakeHost is the hub: it hands out the view widget, the guides and the selection backdrop.
 * ViewFixture installs that host and a RecordingTarget in the program's global slots and clears
 * them when it ends; RecordingSelection does the same for itself. The pointers held here own
 * nothing, so the test must keep their targets alive.
 */
#pragma once
// Stand-ins for the objects around a canvas's view in tests: the view widget,
// the updater, the application's host answers and a backbone that records
// what it is sent (and can hand messages on to a canvas as the real one does).
// Only tests include this.
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "framework/core/cmd_target.h"

namespace view_test {

// The most memory the process has held at once, in kilobytes: a test that
// makes nothing large sees it rise by little.
inline int64_t PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The peak never falls during a process, so a test has to compare readings from before and after
  // its work. An earlier, larger peak hides later growth.
  return usage.ru_maxrss;
}

class FakeViewWidget final : public CCanvasViewWidget {
 public:
  void SetVisible(int32_t v, int32_t) override { visible = v; }
  void InvalidateFrame(int32_t refresh) override { frames.push_back(refresh); }
  void InvalidateRect(const Rect& rect, int32_t) override { rects.push_back(rect); }
  // Counts direct calls only; a refresh flag given to InvalidateFrame goes into frames instead.
  ResultCode Refresh() override {
    ++refreshes;
    return kResultSuccess;
  }
  // The size is written even when hasContainer is 0, so a caller must go by the return value.
  int32_t GetContainerSize(Point* size) override {
    *size = container;
    return hasContainer;
  }
  void BindCanvasHandlers(CCanvas* canvas, CCanvasViewUpdater* updater) override {
    boundCanvas = canvas;
    boundUpdater = updater;
  }
  // Shifts the point in place: with a rootOffset of (100, 50), (10, 20) becomes (110, 70). The
  // default offset leaves points unchanged.
  void ViewToRoot(Point* point) override {
    point->x += rootOffset.x;
    point->y += rootOffset.y;
  }

  Point container{800, 600};
  // Where the view's origin lies in the root widget.
  Point rootOffset{};
  int32_t hasContainer = 1;
  int32_t visible = 0;
  std::vector<int32_t> frames;
  std::vector<Rect> rects;
  int32_t refreshes = 0;
  CCanvas* boundCanvas = nullptr;
  CCanvasViewUpdater* boundUpdater = nullptr;
};

class FakeUpdater final : public CCanvasViewUpdater {
 public:
  void SetCanvas(CCanvas* c) override { canvas = c; }
  CCanvas* GetCanvas() override { return canvas; }
  void InvalidateView(int32_t) override { ++invalidations; }
  void MarkEdgeTablesDirty() override { ++tablesMarked; }
  void BuildEdgeFalloff() override { ++falloffs; }
  void InvalidateRegion(const Rect& rect) override { regions.push_back(rect); }
  // Only notes the requested position. The canvas itself does not move, so a test checks moves and
  // not the canvas's place.
  void MoveCanvasTo(int32_t left, int32_t top) override { moves.push_back(Point{left, top}); }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
    messages.push_back(message);
    return answer;
  }

  CCanvas* canvas = nullptr;
  int32_t invalidations = 0;
  int32_t tablesMarked = 0;
  int32_t falloffs = 0;
  std::vector<Rect> regions;
  std::vector<Point> moves;
  std::vector<uint32_t> messages;
  // Set this to a failure code to see how a caller handles a message that the updater refuses.
  ResultCode answer = kResultSuccess;
};

class FakeGuides final : public CCanvasGuides {
 public:
  // With owner left null no real canvas matches, so a test must set owner before the guides count
  // as the canvas's own.
  int32_t BelongsTo(CCanvas* c) override { return c == owner ? 1 : 0; }
  void RedrawGuides(int32_t flag) override { calls += "redraw" + std::to_string(flag) + " "; }
  void ReplaceGuides() override { calls += "replace "; }
  int32_t IsShown() override { return shown; }
  void SetShown(int32_t s) override { shown = s; }

  CCanvas* owner = nullptr;
  int32_t shown = 0;
  // Entries are joined in call order, each with a trailing space, so RedrawGuides(1) and then
  // ReplaceGuides() give "redraw1 replace ". SetShown leaves no entry.
  std::string calls;
};

// The main backdrop of the selection display, without a picture of its own.
class FakeSelectionBackdrop final : public CSelectionBackdrop {
 public:
  int32_t GetSelectionBackdropSize(Point* size) override {
    *size = Point{1280, 1024};
    return 1;
  }
  ResultCode RefreshSelectionBackdrop() override { return kResultSuccess; }
};

// Records which selection operations the canvas runs, by name.
class RecordingSelection final : public CCanvasSelectionServices {
 public:
  RecordingSelection() { SetCanvasSelectionServices(this); }
  // Clears the slot and does not restore an earlier service, so two of these must not overlap: the
  // end of one would uninstall the other.
  ~RecordingSelection() { SetCanvasSelectionServices(nullptr); }
  // A copy would clear the global slot when destroyed, while the original still expected to be
  // installed.
  RecordingSelection(const RecordingSelection&) = delete;
  RecordingSelection& operator=(const RecordingSelection&) = delete;
  ResultCode SelectAllMask(CCanvas*) override { return Note("select all"); }
  ResultCode ClearSelectionMask(CCanvas*) override { return Note("deselect"); }
  ResultCode InvertSelectionMask(CCanvas*) override { return Note("invert"); }
  ResultCode SelectLayerContents(CCanvas*, CLayerBase*) override { return Note("select layer"); }
  ResultCode RenderSelectionMaskToView(CCanvas*, CSelectionBackdrop*) override { return Note("outline build"); }
  ResultCode DrawSelectionOutline(CCanvas*, CSelectionBackdrop*, int32_t throttle, int32_t refresh) override {
    // Both arguments go into the entry, so throttle 0 with refresh 1 reads "outline draw 0 1".
    return Note("outline draw " + std::to_string(throttle) + " " + std::to_string(refresh));
  }
  int32_t IsSelectionOverlayDrawn() override { return overlayDrawn; }
  std::vector<std::string> calls;
  // Changed by the test alone; drawing an outline does not set it.
  int32_t overlayDrawn = 0;

 private:
  ResultCode Note(const std::string& call) {
    calls.push_back(call);
    return kResultSuccess;
  }
};

// Records the messages it receives; answers nothing.
class RecordingTarget : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    // The sender is dropped; the id and its three values are kept in order of arrival.
    received.push_back(Received{message, low, high, set});
    return kResultSuccess;
  }
  struct Received {
    uint32_t message;
    int32_t low;
    int32_t high;
    int32_t set;
  };
  std::vector<Received> received;
};

class FakeHost final : public CCanvasViewHost {
 public:
  CCanvasViewWidget* GetMainViewWidget() override { return mainView; }
  int32_t GetRootSize(Point* size) override {
    *size = root;
    return hasRoot;
  }
  int32_t GetViewAreaCentre(Point* centre) override {
    *centre = viewAreaCentre;
    return hasViewArea;
  }
  // The point is ignored: viewUnderPoint decides for the main view, and another view gets 0.
  int32_t IsViewWidgetAt(CCanvasViewWidget* view, Point) override { return view == mainView ? viewUnderPoint : 0; }
  CPixel GetScreenColourAt(Point) override { return screenColour; }
  ResultCode RefreshRoot() override {
    ++rootRefreshes;
    return kResultSuccess;
  }
  void InvalidateRoot(int32_t refresh) override {
    ++rootInvalidations;
    // A refreshing invalidation counts in both totals, so InvalidateRoot(1) followed by
    // RefreshRoot() leaves rootInvalidations at 1 and rootRefreshes at 2.
    if (refresh != 0) ++rootRefreshes;
  }
  void HoldBackdrop(int32_t on) override { holds.push_back(on); }
  Rect GetUIViewRect() override { return uiViewRect; }
  void ShowErrorMessage(ResultCode code, uint32_t stringId) override {
    errors.push_back(code);
    // Only the last string id is kept, while errors holds the code of each call.
    errorString = stringId;
  }
  void EndTransformOverlaySession() override { ++sessionsEnded; }
  void UpdateTransformOverlay(int32_t) override { ++overlayUpdates; }
  int32_t IsTransformOverlayManager(vCCmdTarget* sender) override {
    // The null check matters because overlayManager starts null; without it a message with no
    // sender would pass as the manager's.
    return sender != nullptr && sender == overlayManager ? 1 : 0;
  }
  int32_t GetSamplerSettings(int32_t* allLayers, int32_t* relief) override {
    *allLayers = samplerAllLayers;
    *relief = samplerRelief;
    return hasSampler;
  }
  void HidePerspectiveOverlay(CDocument*) override { ++perspectiveHidden; }
  CCanvasGuides* GetGuides(CDocument*) override { return guides; }
  vCCmdTarget* GetPerspectiveManager(CDocument*) override { return perspective; }
  CToolBase* GetCurrentTool() override { return tool; }
  int32_t GetToolId(CToolBase* t) override { return t == tool ? toolId : 0; }
  int32_t GetSelectionMode(CToolBase* t) override {
    // Null is excluded because selectionTool starts null too, and having no tool must give -1 and
    // not a mode.
    return t != nullptr && t == selectionTool ? selectionMode : -1;
  }
  CCloneBrushSource* GetCloneSource(CToolBase* t) override { return t == tool ? cloneSource : nullptr; }
  void ClearPointTrail() override { ++trailsCleared; }
  void InstallPerspectiveViewHooks(CDocument*) override { ++perspectiveHooks; }
  CSelectionBackdrop* GetSelectionBackdrop() override { return &backdrop; }

  FakeViewWidget* mainView = nullptr;
  Point root{1280, 1024};
  int32_t hasRoot = 1;
  Point viewAreaCentre{400, 300};
  int32_t hasViewArea = 0;
  int32_t viewUnderPoint = 1;
  CPixel screenColour = 0xFF123456u;
  int32_t rootRefreshes = 0;
  int32_t rootInvalidations = 0;
  std::vector<int32_t> holds;
  Rect uiViewRect{0, 0, 800, 600};
  std::vector<ResultCode> errors;
  uint32_t errorString = 0;
  int32_t sessionsEnded = 0;
  int32_t overlayUpdates = 0;
  vCCmdTarget* overlayManager = nullptr;
  int32_t samplerAllLayers = 0;
  int32_t samplerRelief = 0;
  int32_t hasSampler = 0;
  int32_t perspectiveHidden = 0;
  FakeGuides* guides = nullptr;
  vCCmdTarget* perspective = nullptr;
  // Tools are only compared, never called: any distinct addresses do.
  CToolBase* tool = nullptr;
  int32_t toolId = 0;
  CToolBase* selectionTool = nullptr;
  int32_t selectionMode = -1;
  CCloneBrushSource* cloneSource = nullptr;
  int32_t trailsCleared = 0;
  int32_t perspectiveHooks = 0;
  FakeSelectionBackdrop backdrop;
};

// Installs a host and a recording backbone for one test and removes both.
class ViewFixture {
 public:
  // The members are built before this body runs and destroyed after the destructor's body, so the
  // global slots never point at a dead host or backbone. A canvas declared after the fixture is
  // destroyed first, while both are still installed.
  ViewFixture() {
    SetCanvasViewHost(&host);
    SetGlobalBackbone(&backbone);
  }
  ~ViewFixture() {
    SetGlobalBackbone(nullptr);
    SetCanvasViewHost(nullptr);
  }
  ViewFixture(const ViewFixture&) = delete;
  ViewFixture& operator=(const ViewFixture&) = delete;

  std::vector<uint32_t> BackboneMessages() const {
    std::vector<uint32_t> ids;
    for (const auto& r : backbone.received) ids.push_back(r.message);
    return ids;
  }

  FakeHost host;
  RecordingTarget backbone;
};

}  // namespace view_test
