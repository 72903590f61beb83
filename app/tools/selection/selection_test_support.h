#pragma once
// For the tests of the selection code: a canvas shown through a real widget
// on a main backdrop that keeps the outline bitmap, the selection tool as the
// backbone's current tool, an undo manager, a UI manager that runs commands
// and a script recorder that log what they are asked, and the pen's timeline
// on the headless manual clock (as the canvas's pen-loop tests drive it).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_selection.h"
#include "app/canvas/canvas_stroke_test_support.h"
#include "app/canvas/canvas_updater_test_support.h"
#include "app/canvas/soft_falloff_table.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_services.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/selection/selection_mask.h"
#include "app/tools/selection/selection_services.h"
#include "app/tools/selection/selection_tool.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"
#include "platform/input_state.h"
#include "platform/pen_input.h"

namespace selection_test {

using Log = std::vector<std::string>;

class TestBackdrop final : public CSelectionBackdrop {
 public:
  int32_t GetSelectionBackdropSize(Point* out) override {
    *out = size;
    return 1;
  }
  ResultCode RefreshSelectionBackdrop() override {
    ++refreshes;
    return kResultSuccess;
  }
  Point size{400, 300};
  int32_t refreshes = 0;
};

class TestViewHost final : public CCanvasViewHost {
 public:
  int32_t IsViewWidgetAt(CCanvasViewWidget*, Point) override { return 1; }
  CSelectionBackdrop* GetSelectionBackdrop() override { return &backdrop; }
  void InvalidateRoot(int32_t) override { ++rootInvalidations; }
  TestBackdrop backdrop;
  int32_t rootInvalidations = 0;
};

// The undo manager: logs records and remembers the type begun last.
class TestUndo final : public CCanvasUndoSnapshots {
 public:
  explicit TestUndo(Log* log) : log_(log) {}
  int32_t IsRecordFileOpen() override { return 1; }
  int32_t IsRecordOpen() override { return open; }
  ResultCode BeginLayerSnapshot(int32_t type, int32_t, int32_t) override {
    // As the undo store: one snapshot at a time.
    if (open != 0) {
      log_->push_back("undo refused " + std::to_string(type));
      return kResultHandled;
    }
    log_->push_back("undo " + std::to_string(type));
    lastType = type;
    open = 1;
    return kResultSuccess;
  }
  ResultCode SnapshotRegion(CCanvas*, const Rect& rect) override {
    snapshots.push_back(rect);
    return kResultSuccess;
  }
  ResultCode CommitLayerSnapshot() override {
    log_->push_back("commit");
    open = 0;
    return kResultSuccess;
  }
  ResultCode RestoreBlocks(void*) override { return kResultSuccess; }
  ResultCode RecordSticker(int32_t, const void*) override { return kResultSuccess; }
  ResultCode WriteInt32(int32_t) override { return kResultSuccess; }
  ResultCode BeginRecord(int32_t, int32_t, int32_t) override { return kResultSuccess; }
  ResultCode CommitRecord() override { return kResultSuccess; }
  void LockSnapshots() override {}
  void UnlockSnapshots() override {}
  int32_t GetLastRecordType() override { return lastType; }
  int32_t open = 0;
  int32_t lastType = 0;
  std::vector<Rect> snapshots;

 private:
  Log* log_;
};

class TestDocument final : public CCanvasDocumentServices {
 public:
  explicit TestDocument(Log* log) : undo(log) {}
  CCanvasUndoSnapshots* GetFrontUndo() override { return &undo; }
  CCanvasUndoSnapshots* GetDocumentUndo(CCanvas*) override { return &undo; }
  CCanvasTool* GetCanvasTool(CToolBase* token) override { return token; }
  TestUndo undo;
};

// The script manager's state for the tools.
class TestToolDocument final : public CToolDocumentServices {
 public:
  int32_t GetScriptState(CCanvas*) override { return scriptState; }
  int32_t scriptState = 0;
};

// Keeps the trail (the base does) and logs the script events and the
// symmetry calls.
class TestSelectionServices final : public CSelectionServices {
 public:
  explicit TestSelectionServices(Log* log) : log_(log) {}
  void DrawTrailEllipse(Vec2, Vec2) override { log_->push_back("ellipse drawn"); }
  void EraseTrailEllipse(Vec2, Vec2) override { log_->push_back("ellipse erased"); }
  ResultCode WriteSelectionQuad(CCanvas*, const Vec2* points, int32_t combine) override {
    quad.assign(points, points + 4);
    return Note("quad " + std::to_string(combine));
  }
  ResultCode WriteSelectionEllipse(CCanvas*, Vec2, float, float, float, int32_t combine) override {
    return Note("ellipse " + std::to_string(combine));
  }
  ResultCode WriteSelectionPolygon(CCanvas*, const Vec2* points, int32_t count, int32_t combine) override {
    polygon.assign(points, points + count);
    return Note("polygon " + std::to_string(combine));
  }
  ResultCode WriteSelectionMagicWand(CCanvas*, Vec2, int32_t combine) override {
    return Note("wand " + std::to_string(combine));
  }
  ResultCode WriteSelectionPan(CCanvas*, Vec2 offset) override {
    pans.push_back(offset);
    return Note("pan");
  }
  int32_t IsSymmetryActive(CCanvas*) override { return symmetryActive; }
  void SetSymmetryActive(CCanvas*, int32_t a, int32_t b) override {
    log_->push_back("symmetry " + std::to_string(a) + " " + std::to_string(b) + " combine " +
                    std::to_string(observed != nullptr ? observed->combine : -1));
  }
  std::vector<Vec2> quad;
  std::vector<Vec2> polygon;
  std::vector<Vec2> pans;
  int32_t symmetryActive = 0;
  const CSelectionTool* observed = nullptr;

 private:
  ResultCode Note(const std::string& what) {
    log_->push_back("event " + what);
    return kResultSuccess;
  }
  Log* log_;
};

// The UI manager: logs messages and runs "Deselect All" on the canvas.
class TestUIManager final : public vCCmdTarget, public CUICommandDispatch {
 public:
  explicit TestUIManager(Log* log) : log_(log) {}
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
    log_->push_back("ui " + canvas_stroke_test::Hex(message));
    return kResultSuccess;
  }
  ResultCode ExecuteCommand(uint32_t command, int64_t, int64_t, vCCmdTarget*) override {
    log_->push_back("command " + canvas_stroke_test::Hex(command));
    if (command == kCommandDeselectAll && canvas != nullptr) return ClearSelectionMask(canvas);
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;

 private:
  Log* log_;
};

// The backbone: the current tool and canvas, whether moves keep to whole
// cells; other messages are logged.
class TestBackbone final : public vCCmdTarget {
 public:
  explicit TestBackbone(Log* log) : log_(log) {}
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    switch (message) {
      case kMessageCurrentTool:
        *PointerFromParam<CToolBase*>(low, high) = tool;
        return kResultSuccess;
      case kMessageAskCanvas:
        *PointerFromParam<CCanvas*>(low, high) = canvas;
        return kResultSuccess;
      case kMessageWholeCellMoves:
        if (wholeCells >= 0) *PointerFromParam<int32_t>(low, high) = wholeCells;
        return kResultSuccess;
      default:
        log_->push_back("bb " + canvas_stroke_test::Hex(message));
        return kResultSuccess;
    }
  }
  CToolBase* tool = nullptr;
  CCanvas* canvas = nullptr;
  int32_t wholeCells = -1;  // -1: no answer

 private:
  Log* log_;
};

// A 40 x 30 canvas shown at (0, 0) of a 400 x 300 view at zoom 1, the
// selection tool current, every service above registered, the manual clock
// at 1000.
struct SelectionFixture : ::testing::Test {
  Log log;
  CBackdrop root;
  CWidget* container = nullptr;
  CWidget* view = nullptr;
  updater_test::WidgetView* shown = nullptr;
  TestViewHost host;
  CCanvas canvas;
  CSelectionTool tool;
  TestDocument document{&log};
  TestToolDocument toolDocument;
  TestSelectionServices services{&log};
  TestUIManager ui{&log};
  TestBackbone backbone{&log};
  canvas_stroke_test::TimelineHost pen;
  TabletManager tablet;
  canvas_stroke_test::StrokeTestApp app{&tablet};

  void SetUp() override {
    plat::ManualClock::Reset();
    plat::ManualClock::Advance(1000);
    plat::ResetInputStateForTesting();
    plat::ResetPenInput();
    BuildSoftFalloffTable();
    root.SetSize(400, 300, 0);
    root.SetVisible(1, 0);
    container = new CWidget;
    container->SetSize(400, 300, 0);
    container->SetVisible(1, 0);
    root.AddChild(container, 0);
    view = new CWidget;
    view->SetSize(400, 300, 0);
    view->SetVisible(1, 0);
    view->SetHitOpacity(255);
    container->AddChild(view, 0);
    shown = new updater_test::WidgetView(view);
    SetCanvasViewHost(&host);
    ASSERT_EQ(kResultSuccess, canvas.SetUp(updater_test::Project(40, 30)));
    canvas.viewWidget = shown;
    canvas.viewRect = Rect{0, 0, 40, 30};
    ASSERT_EQ(kResultSuccess, host.backdrop.SizeOutlineBitmap(400, 300));
    tablet.SetHost(&pen);
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    SetCanvasDocumentServices(&document);
    SetToolDocumentServices(&toolDocument);
    SetSelectionServices(&services);
    InstallSelectionOperations();
    GetSelectionDisplayState() = SelectionDisplayState{};
    backbone.tool = &tool;
    backbone.canvas = &canvas;
    ui.canvas = &canvas;
    tool.canvas = &canvas;
    canvas.currentTool = &tool;
    canvas.GetCurrentLayer()->autoAdded = 0;
    log.clear();
  }
  void TearDown() override {
    canvas.viewWidget = nullptr;
    delete shown;
    SetCanvasSelectionServices(nullptr);
    SetSelectionServices(nullptr);
    SetToolDocumentServices(nullptr);
    SetCanvasDocumentServices(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    SetCanvasViewHost(nullptr);
    plat::ResetInputStateForTesting();
    plat::ResetPenInput();
  }

  // Every cell's masked amount from a function of its position.
  void FillMask(const std::function<int32_t(int32_t, int32_t)>& masked, int32_t active = 1) {
    CImNav16 mask(canvas.selectionMask);
    for (int32_t y = 0; y < mask.GetHeight(); ++y)
      for (int32_t x = 0; x < mask.GetWidth(); ++x)
        mask.GetRow(y)[x] = static_cast<uint16_t>((masked(x, y) << 8) | (mask.GetRow(y)[x] & 0xFF));
    canvas.hasSelection = active;
  }
  int32_t Masked(int32_t x, int32_t y) {
    CImNav16 mask(canvas.selectionMask);
    return mask.GetRow(y)[x] >> 8;
  }
  // The masked amounts of a row from x0 to x1 inclusive.
  std::vector<int32_t> MaskedRow(int32_t y, int32_t x0, int32_t x1) {
    std::vector<int32_t> out;
    for (int32_t x = x0; x <= x1; ++x) out.push_back(Masked(x, y));
    return out;
  }
  // One cell of the current layer.
  void Paint(int32_t x, int32_t y, uint32_t colour) {
    const Rect one{x, y, x + 1, y + 1};
    CPaintCellNav nav(AsPaintLayer(canvas.GetCurrentLayer())->GetCells(), &one);
    CPaintCell cell{};
    cell.colour = colour;
    nav.FillCells(&cell);
  }
  bool OutlineBit(int32_t x, int32_t y) {
    CImNav bits(host.backdrop.GetOutlineBitmap());
    return ((reinterpret_cast<const uint32_t*>(bits.GetRow(y))[x >> 5] >> (x & 31)) & 1u) != 0;
  }
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
      if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    return out;
  }

  // The pen: the cursor follows the path (a function of the milliseconds
  // since the press) and the button is held for holdMs; the press runs the
  // gesture.
  ResultCode Gesture(uint32_t holdMs, const std::function<Point(uint32_t)>& path) {
    const uint32_t start = plat::MillisecondClock();
    pen.cursor = [start, path](uint32_t now) { return path(now - start); };
    pen.releaseAt = start + holdMs;
    return tool.TrackSelectionGesture();
  }
  // A straight drag from a to b over holdMs, resting at b for the last 40 ms.
  ResultCode Drag(Point a, Point b, uint32_t holdMs = 200) {
    return Gesture(holdMs, [a, b, holdMs](uint32_t t) {
      const float f = holdMs <= 40 ? 1.0f : std::min(1.0f, static_cast<float>(t) / static_cast<float>(holdMs - 40));
      return Point{a.x + static_cast<int32_t>(std::lround((b.x - a.x) * f)),
                   a.y + static_cast<int32_t>(std::lround((b.y - a.y) * f))};
    });
  }
  ResultCode Click(Point at) {
    return Gesture(30, [at](uint32_t) { return at; });
  }
};

}  // namespace selection_test
