// Strokes recorded on the running program and replayed: a drag over the
// canvas through the canvas's own stroke loop, recorded by the front
// painting's script manager, saved, loaded into a new painting's manager and
// played there through the script language on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/cells/paint_cell_nav.h"
#include "app/core/app_core_test_support.h"
#include "app/core/backbone.h"
#include "app/core/tool_factory.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/document/script_test_support.h"
#include "app/layers/paint_layer.h"
#include "app/script/script_interpreter.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/painting/clone/clone_brush.h"
#include "framework/ui/tablet_manager.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/input_state.h"

namespace {

namespace fs = std::filesystem;

// One pump step of the running program: 20 ms of the manual clock, so that
// every sample of a drag becomes a stroke point.
constexpr uint32_t kPumpMs = 20;

// The cursor follows a function of the time; the button is down until
// releaseAt.
class DragHost final : public TabletHost {
 public:
  bool HasMainWindow() override { return true; }
  Point SystemCursorPosition() override { return cursor ? cursor(plat::MillisecondClock()) : Point{}; }
  Point ScreenToRoot(Point p) override { return p; }
  Point RootToScreen(Point p) override { return p; }
  int32_t IsPrimaryButtonDown() override { return plat::MillisecondClock() < releaseAt ? 1 : 0; }
  StylusAdapter* MainStylusAdapter() override { return nullptr; }
  void RemoveOneLeftButtonDown() override {}
  std::function<Point(uint32_t)> cursor;
  uint32_t releaseAt = 0;
};

class ReplayApp final : public core_test::TestApp {
 public:
  explicit ReplayApp(TabletManager* tablet) { tablet_manager_ = tablet; }
  ~ReplayApp() override { tablet_manager_ = nullptr; }
  ResultCode YieldToMessages(int32_t) override {
    plat::ManualClock::Advance(kPumpMs);
    return kResultSuccess;
  }
};

// The cells of a layer, every word of each, row by row.
std::vector<uint8_t> CellBytes(CLayer* layer) {
  std::vector<uint8_t> bytes;
  CPaintCellNav nav(layer->GetCells());
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPaintCell* cell = nav.Next();
      CPaintCell value{};
      if (cell != nullptr) value = *cell;
      const auto* raw = reinterpret_cast<const uint8_t*>(&value);
      bytes.insert(bytes.end(), raw, raw + sizeof value);
    }
  }
  return bytes;
}

int32_t PaintedCells(CLayer* layer) {
  int32_t painted = 0;
  CPaintCellNav nav(layer->GetCells());
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    nav.BeginRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const CPaintCell* cell = nav.Next();
      if (cell != nullptr && (cell->colour != 0 || cell->height != 0)) ++painted;
    }
  }
  return painted;
}

class StrokeReplayTest : public core_test::StartUpTest {
 protected:
  void SetUp() override {
    StartUpTest::SetUp();
    plat::ManualClock::Reset();
    plat::ManualClock::Advance(1000);
    plat::ResetInputStateForTesting();
    InstallScriptLanguage();
    tablet.SetHost(&host);
    app = std::make_unique<ReplayApp>(&tablet);
    app->SetUIManagerLink(&link);
    ASSERT_EQ(app->Initialise(), kResultSuccess);
    ASSERT_EQ(app->StartUp(vCString(u"")), kResultSuccess);
    backbone = app->GetBackbone();
    ASSERT_NE(backbone, nullptr);
    fs::create_directories(root_ / "scripts");
  }
  void TearDown() override {
    core_test::DestroyMainWindow();
    app.reset();
    for (CToolBase* tool : retired) tool->destroy(1);
    SetScriptLanguage(nullptr);
    plat::ResetInputStateForTesting();
    StartUpTest::TearDown();
  }

  CDocument* Front() { return backbone->GetDocumentManager().GetFrontDocument(); }
  CLayer* FrontLayer() { return AsPaintLayer(Front()->canvas->GetCurrentLayer()); }

  // A new painting of the size, made the front one.
  void NewPainting(int32_t width, int32_t height) {
    CProjectInfo info(width, height, vCString(u"Replay"), vCString(), nullptr);
    const int64_t param = ParamFromPointer(&info);
    ASSERT_EQ(backbone->HandleMessage(backbone_msg::kNewPainting, nullptr, ParamLow(param), ParamHigh(param), 1),
              kResultSuccess);
    ASSERT_NE(Front(), nullptr);
    ASSERT_NE(Front()->canvas, nullptr);
    // A new painting's first layer counts as added until a tool takes it.
    Front()->canvas->GetCurrentLayer()->autoAdded = 0;
    // Bands of wet paint of several colours and heights, for the tools that
    // move, take up or take away paint to work on.
    const uint32_t colours[] = {0xFFC03020u, 0xFF2050C0u, 0xFF30A040u, 0xFFE0C020u};
    for (int32_t band = 0; band < 4; ++band) {
      const Rect rect{0, 30 + 40 * band, width, 50 + 40 * band};
      CPaintCellNav nav(FrontLayer()->GetCells(), &rect);
      CPaintCell cell{colours[band], static_cast<uint16_t>(200 + 150 * band), 0x20, 0};
      nav.FillCells(&cell);
    }
  }

  void SelectTool(int32_t id) { (void)backbone->HandleMessage(backbone_msg::kSelectTool, nullptr, id, 0, 1); }

  // The tool of the id replaced by a new one from the factory, as a program
  // started afresh has it: what a tool carries from stroke to stroke (the
  // paint in its head, its stroke count) is not part of a recording.
  void RenewTool(int32_t id) {
    auto& tools = const_cast<vCArray<CToolBase*>&>(backbone->GetTools());
    for (int32_t i = 0; i < tools.count; ++i) {
      if (tools.data[i] == nullptr || tools.data[i]->GetToolId() != id) continue;
      CToolBase* fresh = backbone->ToolFactory(id - kFirstToolId);
      ASSERT_NE(fresh, nullptr);
      retired.push_back(tools.data[i]);
      tools.data[i] = fresh;
    }
    SelectTool(id);
  }

  // The screen point of a canvas point on the front canvas's view.
  Point ScreenOf(Vec2 at) {
    CCanvas* canvas = Front()->canvas;
    canvas->CanvasToView(&at);
    Point p{static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y))};
    if (canvas->viewWidget != nullptr) canvas->viewWidget->ViewToScreen(&p);
    return p;
  }

  // A drag with the mouse along the path (canvas points by the fraction of
  // the drag's time), the button held for durationMs.
  ResultCode Drag(const std::function<Vec2(float)>& path, uint32_t durationMs) {
    const uint32_t t0 = plat::MillisecondClock();
    host.cursor = [this, t0, durationMs, path](uint32_t t) {
      const float f = std::min(1.0f, static_cast<float>(t - t0) / static_cast<float>(durationMs));
      return ScreenOf(path(f));
    };
    host.releaseAt = t0 + durationMs;
    // A press on a picture that is not up to date only brings it up to date.
    (void)GetCanvasViewHost()->FlushPendingRedraw();
    Vec2 start = path(0.0f);
    Front()->canvas->CanvasToView(&start);
    int32_t handled = 0;
    const ResultCode code =
        Front()->canvas->OnLeftButtonDown(Point{static_cast<int32_t>(std::lround(start.x)),
                                                static_cast<int32_t>(std::lround(start.y))},
                                          &handled);
    host.cursor = nullptr;
    return code;
  }

  // Records the drags on the front painting into the script file.
  void Record(const fs::path& file, const std::vector<std::function<Vec2(float)>>& paths) {
    CScriptManager* script = Front()->scriptManager;
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->StartRecording(0), kResultSuccess);
    // A recording holds no clone source yet, and the clone brush's settings
    // played back would clear the one the replay set up: they are left out.
    if (backbone->GetCurrentTool()->GetToolId() == kToolCloneBrush) script->header.featureFlags |= 1u;
    for (const auto& path : paths) {
      plat::ManualClock::Advance(100);
      ASSERT_EQ(Drag(path, 400), kResultSuccess);
    }
    chosen.path = file.u16string();
    ASSERT_EQ(script->Stop(), kResultSuccess);
    ASSERT_EQ(script->GetState(), kScriptIdle);
    ASSERT_TRUE(fs::exists(file));
  }

  // Plays the script on the front painting to its end, a tick every pump.
  void Play(const fs::path& file, int32_t scale = 0) {
    CScriptManager* script = Front()->scriptManager;
    const vCFRef ref(vCString(file.u16string().c_str()));
    script->scaleToPainting = scale;
    ASSERT_EQ(script->LoadScript(&ref), kResultSuccess);
    ASSERT_EQ(script->Play(0), kResultSuccess);
    for (int32_t tick = 0; tick < 100000 && script->GetState() == kScriptPlaying; ++tick) {
      plat::ManualClock::Advance(kPumpMs);
      ASSERT_EQ(script->PlaybackTick(), kResultSuccess);
    }
    EXPECT_EQ(script->GetState(), kScriptStopped) << "played to the end";
    for (const auto& box : plat::HeadlessDialogs::MessageBoxes()) {
      std::string narrow;
      for (char16_t u : box.text) narrow.push_back(u < 0x80 ? static_cast<char>(u) : '?');
      ADD_FAILURE() << narrow;
    }
  }

  DragHost host;
  TabletManager tablet;
  core_test::FakeLink link;
  std::unique_ptr<ReplayApp> app;
  CKDWBackbone* backbone = nullptr;
  script_test::ChosenScriptFile chosen;
  std::vector<CToolBase*> retired;
};

// A bent drag and a short one across a 320 x 200 painting.
Vec2 BentPath(float f) { return Vec2{40.0f + 220.0f * f, 60.0f + 80.0f * f * f}; }
Vec2 ShortPath(float f) { return Vec2{200.0f - 60.0f * f, 40.0f + 30.0f * f}; }

// Every painting tool, from a tool as a fresh program has it: two strokes
// recorded on a painting and played on a new one of the same size lay the
// same cells, every word of every cell. The recording's seeds, first points
// and stroke state at each pen down make the tools draw the same numbers.
TEST_F(StrokeReplayTest, AReplayedStrokeLaysTheCellsThePainterLaidForEveryTool) {
  struct Case {
    int32_t id;
    const char* name;
  };
  const Case cases[] = {
      {4900, "oil brush"},   {4901, "pencil"},      {4902, "crayon"},     {4904, "pen"},
      {4905, "palette knife"}, {4906, "eraser"},    {4908, "tube"},       {4913, "glitter gun"},
      {4914, "airbrush"},    {4915, "roller"},      {4916, "watercolour"}, {4917, "ink pen"},
      {4918, "gloop pen"},   {4921, "fill"},        {4923, "clone brush"}, {4925, "bitmap brush"},
      {4926, "warp"},
  };
  // The clone brush copies from its painting, 60 cells to the right.
  const auto prepare = [this](CToolBase* tool) {
    if (auto* clone = dynamic_cast<CCloneBrush*>(tool)) {
      ASSERT_EQ(clone->SetSource(nullptr, 100.0f, 40.0f, 40, 40), kResultSuccess);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewPainting(320, 200);
    RenewTool(c.id);
    CToolBase* live = backbone->GetCurrentTool();
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->GetToolId(), c.id);
    prepare(live);
    const std::vector<uint8_t> before = CellBytes(FrontLayer());
    const fs::path file = root_ / "scripts" / (std::to_string(c.id) + ".tsc");
    Record(file, {BentPath, ShortPath});
    CLayer* painted = FrontLayer();
    const std::vector<uint8_t> expected = CellBytes(painted);
    EXPECT_FALSE(expected == before) << "the strokes changed the painting";

    NewPainting(320, 200);
    RenewTool(c.id);
    prepare(backbone->GetCurrentTool());
    Play(file);
    const std::vector<uint8_t> replayed = CellBytes(FrontLayer());
    ASSERT_EQ(replayed.size(), expected.size());
    int32_t differing = 0;
    for (size_t i = 0; i < expected.size(); i += sizeof(CPaintCell))
      differing += std::memcmp(&expected[i], &replayed[i], sizeof(CPaintCell)) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0) << "cells that differ of " << PaintedCells(painted) << " painted";
  }
}


// The box of the cells that differ between the two, (left, top, right,
// bottom), all -1 for none.
std::array<int32_t, 4> ChangedBox(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                  int32_t width) {
  std::array<int32_t, 4> box{-1, -1, -1, -1};
  for (size_t i = 0; i < before.size() && i < after.size(); i += sizeof(CPaintCell)) {
    if (std::memcmp(&before[i], &after[i], sizeof(CPaintCell)) == 0) continue;
    const auto cell = static_cast<int32_t>(i / sizeof(CPaintCell));
    const int32_t x = cell % width;
    const int32_t y = cell / width;
    if (box[0] < 0) box = {x, y, x, y};
    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  }
  return box;
}

// Played into a painting twice the size, scaled to it, the stroke lands
// where the painter drew it there, twice as far from the corner.
TEST_F(StrokeReplayTest, AStrokePlayedIntoAPaintingTwiceTheSizeLandsAtTwiceTheScale) {
  NewPainting(320, 200);
  RenewTool(4901);
  const std::vector<uint8_t> before = CellBytes(FrontLayer());
  const fs::path file = root_ / "scripts" / "twice.tsc";
  Record(file, {BentPath});
  const std::array<int32_t, 4> drawn = ChangedBox(before, CellBytes(FrontLayer()), 320);
  ASSERT_GE(drawn[0], 0);

  NewPainting(640, 400);
  RenewTool(4901);
  const std::vector<uint8_t> blank = CellBytes(FrontLayer());
  Play(file, 1);
  const std::array<int32_t, 4> played = ChangedBox(blank, CellBytes(FrontLayer()), 640);
  // The pencil's own width is not doubled: a few cells either way.
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(played[i], 2 * drawn[i], 6) << i;
  EXPECT_GT(played[2] - played[0], 2 * (drawn[2] - drawn[0]) - 12);
}

// A stroke played onto a layer it may not paint is refused at its pen down
// and at each of its samples: nothing is painted, the canvas is let go of,
// the playback goes on to its end, and the painter's next stroke paints.
TEST_F(StrokeReplayTest, AStrokeOnALayerItMayNotPaintLeavesThePaintingAndTheCanvasFree) {
  NewPainting(320, 200);
  RenewTool(4901);
  const fs::path file = root_ / "scripts" / "refused.tsc";
  Record(file, {BentPath});
  struct Case {
    const char* what;
    void (*refuse)(CLayer*);
    void (*allow)(CLayer*);
  };
  const Case cases[] = {
      {"locked", [](CLayer* l) { l->lockAll = 1; }, [](CLayer* l) { l->lockAll = 0; }},
      {"its pixels kept", [](CLayer* l) { l->preservePixels = 1; }, [](CLayer* l) { l->preservePixels = 0; }},
      {"hidden", [](CLayer* l) { l->visible = l->effectiveVisible = 0; },
       [](CLayer* l) { l->visible = l->effectiveVisible = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewPainting(320, 200);
    RenewTool(4901);
    c.refuse(FrontLayer());
    const std::vector<uint8_t> before = CellBytes(FrontLayer());
    Play(file);
    EXPECT_TRUE(CellBytes(FrontLayer()) == before) << "nothing painted";
    EXPECT_EQ(Front()->scriptManager->recordedCanvas, nullptr);
    EXPECT_EQ(Front()->canvas->strokeActive, 0);
    EXPECT_EQ(Front()->canvas->strokeTool, nullptr);
    c.allow(FrontLayer());
    plat::ManualClock::Advance(100);
    ASSERT_EQ(Drag(ShortPath, 200), kResultSuccess);
    EXPECT_FALSE(CellBytes(FrontLayer()) == before) << "the painter's stroke paints";
  }
}

}  // namespace
