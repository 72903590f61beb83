/*
 * Checks the cursor manager's decision table, pressure curve, cursor switching, saved settings and
 * outline drawing without a real window. The fixture wires a canvas to a recording view and a
 * configurable tool; a test sets tool, keys or button, sends a pointer sample, then reads the
 * manager's code and outline record. Drawing tests render the outline on a grey image and compare
 * the changed pixels with the rectangles the view was asked to repaint. That comparison depends on
 * order: the old pixels have to be collected before the manager is updated, and the marks cleared
 * just before the step under test.
 */
#include "app/ui/cursor_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_helpers.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/cursor_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "platform/cursors.h"
#include "platform/input_state.h"

namespace {

using namespace cursor_code;

// The one size behind the widget area, the canvas, its view rectangle and the test image, so view
// coordinates and image pixels match one to one.
constexpr int32_t kViewWidth = 160;
constexpr int32_t kViewHeight = 120;

using cursor_test::OutlineTool;

// The canvas's view: what was marked dirty and how often it was refreshed.
class RecordingView : public CCanvasViewWidget {
 public:
  void SetVisible(int32_t, int32_t) override {}
  // A whole-frame repaint is recorded as a rectangle over the full view, so it satisfies any
  // coverage check. Coverage alone can't show that the marking is thin; the area test on the ring
  // does that.
  void InvalidateFrame(int32_t) override { marked.push_back({0, 0, kViewWidth, kViewHeight}); }
  void InvalidateRect(const Rect& rect, int32_t) override { marked.push_back(rect); }
  ResultCode Refresh() override {
    ++refreshes;
    return kResultSuccess;
  }
  int32_t GetContainerSize(Point* size) override {
    *size = Point{kViewWidth, kViewHeight};
    return 1;
  }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override {}
  // Right and bottom are exclusive: a rectangle from 10 to 12 covers pixels 10 and 11 but not 12.
  // Marking that is one pixel short therefore shows up as an uncovered pixel.
  bool Covers(int32_t x, int32_t y) const {
    for (const Rect& r : marked)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
  }
  // Grows until a test clears it. Marks left from an earlier step would let a later coverage check
  // pass without cause.
  std::vector<Rect> marked;
  int32_t refreshes = 0;
};

// A UI object asked before the cursor manager (registered after it).
class QueryPeer : public CTN3UIBaseObject {
 public:
  // The sender's answer variable arrives as an address split over the two integer parameters, and
  // is put together again here before it is written.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) override {
    if (message != 0xFF001060u) return kResultSuccess;
    ++queries;
    // Runs while the manager's query is still open and before the answer is written, which lets a
    // test call back into the manager in the middle of an update.
    if (during) during();
    if (int32_t* answer = PointerFromParam<int32_t>(low, high); answer != nullptr && answers) *answer = answer_with;
    (void)sender;
    return kResultSuccess;
  }
  int32_t queries = 0;
  // False leaves the answer as the sender initialised it; true overwrites it with answer_with,
  // even when that value is 'nope'. The manager treats the two cases differently.
  bool answers = false;
  int32_t answer_with = kNoOpinion;
  std::function<void()> during;
};

// Owns the tool, view and canvas as members and the manager through a plain pointer. Tests change
// tool_ and view_ directly; the canvas holds their addresses, so the changes reach the manager at
// its next update.
class CursorManagerTest : public control_test::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Key and cursor state belong to the process, not to the fixture, so a Shift key or cursor
    // picture left by an earlier test has to be reset here.
    plat::ResetInputStateForTesting();
    plat::ResetCursorState();
    SetPressureBias(0.5f);
    ASSERT_EQ(app_.CreateTabletManager(), kResultSuccess);
    area_ = AddWidget({0, 0, kViewWidth, kViewHeight}, 5);
    // Just these four program cursors get a picture. Tests rely both on the order, where index 0
    // is 34 and index 2 is 125010, and on the absence of others such as 125021, which brings out
    // the fallback to a system cursor.
    for (int32_t id : {34, 41, 125010, 125027}) {
      auto* cursor = new CImWidget();
      cursor->SetResourceId(id);
      auto* picture = new CImage(8, 8);
      CImNav(picture).Fill(0xFFFFFFFFu);
      ASSERT_EQ(cursor->SetImage(picture, 1, 0), kResultSuccess);
      ASSERT_EQ(root_->AddCursor(cursor, Point{4, 4}), kResultSuccess);
    }
    canvas_.width = kViewWidth;
    canvas_.height = kViewHeight;
    canvas_.viewRect = Rect{0, 0, kViewWidth, kViewHeight};
    canvas_.viewWidget = &view_;
    canvas_.currentTool = &tool_;
    manager_ = new CTN2CursorManager();
    manager_->SetCanvas(&canvas_);
  }
  void TearDown() override {
    // The manager goes first because it is registered as the canvas's cursor services while it
    // lives. The canvas then lets go of the view and tool before the base fixture is torn down.
    delete manager_;
    canvas_.viewWidget = nullptr;
    canvas_.currentTool = nullptr;
    plat::ResetInputStateForTesting();
    ControlTest::TearDown();
  }
  StrokeSample At(float x, float y) {
    StrokeSample s;
    s.x = x;
    s.y = y;
    return s;
  }
  // Sends the pointer through the complete cursor choice, with the query to the other UI objects
  // included. Tests that call UpdateOutline directly skip that choice and exercise the record and
  // its marking alone.
  void Hover(float x, float y) {
    const StrokeSample s = At(x, y);
    manager_->UpdateCursor(area_, &s, 0);
  }
  static void Key(uint32_t key, bool down) { plat::SetAsyncKeyDownForTesting(key, down); }

  // The outline drawn on grey: the pixels it changed.
  std::vector<Point> Drawn() {
    // Each call draws the manager's current record on a fresh image, so the result describes the
    // state at the moment of the call. To know what an update must erase, call this before the
    // update.
    CImage image(kViewWidth, kViewHeight);
    CImNav nav(&image);
    nav.Fill(0xFF808080u);
    manager_->DrawOutline(Rect{0, 0, kViewWidth, kViewHeight}, &image);
    std::vector<Point> changed;
    for (int32_t y = 0; y < kViewHeight; ++y)
      for (int32_t x = 0; x < kViewWidth; ++x)
        if (nav.GetRow(y)[x] != 0xFF808080u) changed.push_back({x, y});
    return changed;
  }
  // Every pixel the drawing changes lies in what was marked.
  void ExpectDrawnIsMarked(const std::vector<Point>& drawn, const char* what) {
    // An empty list would pass the loop below without testing anything, so a shape that draws
    // nothing is a failure by itself. The assertion leaves only this helper; the calling test goes
    // on.
    ASSERT_FALSE(drawn.empty()) << what;
    int32_t outside = 0;
    for (const Point& p : drawn) outside += view_.Covers(p.x, p.y) ? 0 : 1;
    EXPECT_EQ(outside, 0) << what << ": " << outside << " of " << drawn.size() << " drawn pixels were never marked";
  }

  OutlineTool tool_{4906};
  RecordingView view_;
  CCanvas canvas_;
  CWidget* area_ = nullptr;
  CTN2CursorManager* manager_ = nullptr;
};

// ---- the decision ----

TEST(CursorDecision, ToolModePenAndKeysTable) {
  // Feeds the decision function directly, with no manager or window. Each row names its inputs in
  // the order of the fields below, followed by the expected code.
  struct Row {
    int32_t tool, mode, pressed, shift, alt, secondary, magnify, knife, loop;
    int32_t expected;
  };
  // Example: {4905, 2, 1, 0, 0, 0, 0, 2, 0} is tool 4905 in mode 2 with the pen down and knife
  // mode 2, which gives the precise cursor. Knife mode 1 with the same input gives 125016.
  const Row rows[] = {
      // Mode 0: the precise cursor, magnified with the flag; Shift gives the outline rules.
      {4900, 0, 0, 0, 0, 0, 0, 0, 0, kPrecise},
      {4900, 0, 0, 0, 0, 0, 1, 0, 0, kPreciseMagnified},
      {4900, 0, 0, 1, 0, 0, 0, 0, 0, kBrushOutline},
      {4901, 0, 0, 1, 0, 0, 0, 0, 0, kPrecise},
      // Alt wins over every mode: 37 with the secondary button, else precise.
      {4900, 1, 0, 0, 1, 1, 0, 0, 0, kRotateMagnified},
      {4900, 2, 0, 0, 1, 0, 1, 0, 0, kPreciseMagnified},
      // Mode 2: the tool cursors.
      {4900, 2, 0, 0, 0, 0, 0, 0, 0, 125010},
      {4900, 2, 1, 0, 0, 0, 0, 0, 0, 125027},
      {4905, 2, 1, 0, 0, 0, 0, 2, 0, kPrecise},
      {4905, 2, 1, 0, 0, 0, 0, 1, 0, 125016},
      {4905, 2, 0, 0, 0, 0, 0, 3, 0, 125016},
      {4914, 2, 1, 0, 0, 0, 0, 0, 0, kPrecise},
      {4914, 2, 0, 0, 0, 0, 0, 0, 0, 125014},
      {4916, 2, 1, 0, 0, 0, 0, 0, 0, 125026},
      {4911, 2, 0, 0, 0, 0, 1, 0, 0, kRotateMagnified},
      {4912, 2, 0, 0, 0, 0, 0, 0, 0, kZoom},
      {4910, 2, 0, 0, 0, 0, 0, 0, 0, kMove},
      {4910, 2, 1, 0, 0, 0, 0, 0, 0, kNone},
      {4919, 2, 0, 0, 0, 0, 0, 0, 0, kToolSystemCursor},
      {4922, 2, 0, 0, 0, 0, 1, 0, 0, kPreciseMagnified},
      {4926, 2, 0, 0, 0, 0, 0, 0, 0, kBrushOutline},
      // Mode 1: the outline, but sprays show the precise cursor while they paint.
      {4900, 1, 1, 0, 0, 0, 0, 0, 0, kBrushOutline},
      {4901, 1, 0, 0, 0, 0, 0, 0, 0, kPrecise},
      {4914, 1, 0, 0, 0, 0, 0, 0, 1, kPrecise},
      {4914, 1, 1, 1, 0, 0, 0, 0, 0, kBrushOutline},
      {4923, 1, 0, 0, 0, 0, 0, 0, 0, kBrushOutline},
      {4905, 1, 1, 0, 0, 0, 0, 2, 0, kPrecise},
      {4905, 1, 1, 1, 0, 0, 0, 2, 0, kBrushOutline},
      {4910, 1, 0, 0, 0, 1, 1, 0, 0, kNone},
      {4910, 1, 0, 0, 0, 0, 1, 0, 0, kMoveMagnified},
      {4912, 1, 0, 0, 0, 0, 1, 0, 0, kZoomMagnified},
      {4919, 1, 0, 0, 0, 0, 0, 0, 0, kToolSystemCursor},
      // Any other mode: the default of the outline.
      {4900, 7, 0, 0, 0, 0, 0, 0, 0, kBrushOutline},
  };
  for (const Row& r : rows) {
    // Built anew for each row, so guideCursor keeps its default of -1 and no row is influenced by
    // a guide.
    CursorDecisionInput in;
    in.toolId = r.tool;
    in.outlineMode = r.mode;
    in.pressed = r.pressed;
    in.shift = r.shift;
    in.alt = r.alt;
    in.secondary = r.secondary;
    in.magnify = r.magnify;
    in.knifeMode = r.knife;
    in.penLoop = r.loop;
    EXPECT_EQ(DecideCanvasCursor(in), r.expected)
        << "tool " << r.tool << " mode " << r.mode << " pressed " << r.pressed << " shift " << r.shift << " alt "
        << r.alt;
  }
  // Tool 4910 has cursors of its own in the table above, yet an answer from the guide manager is
  // returned unchanged in their place.
  CursorDecisionInput guide;
  guide.toolId = 4910;
  guide.guideCursor = 125011;
  EXPECT_EQ(DecideCanvasCursor(guide), 125011);
}

TEST(CursorDecision, PressureFactorFollowsTheBiasCurve) {
  struct Row {
    int32_t tool;
    float bias, pressure, expected;
  };
  // At bias 0.5 the pressure passes unchanged. Tool 4900 then gives pressure * 1.4 + 0.05, so 0.25
  // becomes 0.40, and 1.0 would be 1.45 but is capped at 1. Tool 4901 uses the steeper 1.9: 0.25
  // gives 0.525. Pressure below 0 counts as 0 and leaves 0.05. In the last row bias 0.3 turns
  // pressure 0.5 into 0.3 before the factor is applied.
  const Row rows[] = {
      {4900, 0.5f, 0.0f, 0.05f},  {4900, 0.5f, 0.25f, 0.40f}, {4900, 0.5f, 0.5f, 0.75f},
      {4900, 0.5f, 1.0f, 1.0f},   {4900, 0.5f, 7.0f, 1.0f},   {4901, 0.5f, 0.25f, 0.525f},
      {4901, 0.5f, 0.5f, 1.0f},   {4901, 0.5f, -1.0f, 0.05f}, {4900, 0.3f, 0.5f, 0.3f * 1.4f + 0.05f},
  };
  // A value that none of the rows use as pressure, so the check after the loop can tell whether
  // the function put the shared curve input back.
  SetBiasCurveInput(0.7f);
  for (const Row& r : rows) {
    SetPressureBias(r.bias);
    EXPECT_NEAR(OutlinePressureFactor(r.tool, r.pressure), r.expected, 1e-5f) << r.tool << " " << r.pressure;
  }
  EXPECT_FLOAT_EQ(GetBiasCurveInput(), 0.7f) << "the stroke's own input is left as it was";
  // Curve input and bias are program-wide and this test has no fixture to reset them, so later
  // tests depend on these two lines.
  SetBiasCurveInput(0.5f);
  SetPressureBias(0.5f);
}

// ---- UpdateCursor ----

TEST_F(CursorManagerTest, OverTheCanvasTheOutlineHidesBothCursorsAndTheArrowComesBackOffIt) {
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kBrushOutline);
  EXPECT_EQ(app_.IsSystemCursorVisible(), 0);
  EXPECT_EQ(manager_->GetOutline().kind, 4906);
  EXPECT_FLOAT_EQ(manager_->GetOutline().radius, 20.0f);
  EXPECT_FALSE(Drawn().empty());

  // A null widget stands for a pointer over nothing of the program. The arrow has to return and
  // the outline has to stop drawing in the same update.
  manager_->UpdateCursor(nullptr, nullptr, 1);
  EXPECT_EQ(manager_->GetCurrentCode(), kSystemArrow);
  EXPECT_EQ(app_.IsSystemCursorVisible(), 1);
  EXPECT_TRUE(Drawn().empty()) << "the outline went with the cursor";
}

TEST_F(CursorManagerTest, ShiftGivesTheOutlineInPreciseModeAndReleasingItThePreciseCursor) {
  // Mode 0 normally shows the precise cursor; for tool 4900 Shift switches to the outline rules,
  // so pressing and releasing it crosses between a picture cursor and a drawn outline.
  manager_->SetOutlineMode(0);
  tool_.toolId = 4900;
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kPrecise);
  EXPECT_EQ(manager_->GetShownPicture(), kPrecise);
  Key(plat::kVirtualKeyShift, true);
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kBrushOutline);
  EXPECT_FLOAT_EQ(manager_->GetOutline().angle, 1.5707963f) << "Shift turns a hovering outline upright";
  Key(plat::kVirtualKeyShift, false);
  // Cleared after the outline was shown, so whatever is marked next comes from taking it away.
  view_.marked.clear();
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kPrecise);
  EXPECT_FALSE(view_.marked.empty()) << "the outline is erased";
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(CursorManagerTest, ToolCursorsFollowThePen) {
  manager_->SetOutlineMode(2);
  tool_.toolId = 4900;
  Hover(50, 50);
  // The system cursor shows the program cursor's picture, with no widget
  // drawn over the view.
  EXPECT_EQ(manager_->GetCurrentCode(), 125010);
  EXPECT_EQ(manager_->GetShownPicture(), 125010);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kOwnImage);
  EXPECT_EQ(app_.IsSystemCursorVisible(), 1);
  EXPECT_EQ(root_->GetCursorWidget(), nullptr);
  app_.button_down = true;
  Hover(52, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), 125027);
  EXPECT_EQ(manager_->GetShownPicture(), 125027);
  app_.button_down = false;

  // A cursor without its picture leaves the system's in view.
  tool_.toolId = 4906;
  // 125021 is chosen as the code although it has no picture. The code is kept, the shown picture
  // becomes 0 and the arrow stands in, so the user is never left without a pointer here.
  Hover(52, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), 125021);
  EXPECT_EQ(manager_->GetShownPicture(), 0);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kArrow);
  EXPECT_EQ(app_.IsSystemCursorVisible(), 1);

  // Off the canvas the picture goes: the arrow, and the outline hides the
  // pointer without a picture left under it.
  tool_.toolId = 4900;
  Hover(52, 50);
  ASSERT_EQ(manager_->GetShownPicture(), 125010);
  // This widget starts at x 200, beyond the 160 pixel wide canvas area, and so is not the canvas's
  // view.
  manager_->UpdateCursor(AddWidget({200, 0, 240, 40}, 77), nullptr, 0);
  EXPECT_EQ(manager_->GetCurrentCode(), kSystemArrow);
  EXPECT_EQ(manager_->GetShownPicture(), 0);
  EXPECT_EQ(app_.GetSystemCursorType(), kCursorArrow);
  EXPECT_EQ(plat::CurrentStandardCursor(), plat::StandardCursor::kArrow);
  // Puts a program picture up again before the mode changes, so the switch to the outline has one
  // to take down as well as a system cursor to hide.
  Hover(52, 50);
  manager_->SetOutlineMode(1);
  Hover(54, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kBrushOutline);
  EXPECT_EQ(manager_->GetShownPicture(), 0);
  EXPECT_EQ(app_.IsSystemCursorVisible(), 0);
  EXPECT_NE(plat::CurrentStandardCursor(), plat::StandardCursor::kOwnImage);
}

TEST_F(CursorManagerTest, NoOpinionIsTheArrowUnlessTheCanvasCursorFillsIt) {
  QueryPeer peer;
  // The peer now writes 'nope' explicitly. That sends the manager on to the canvas's own choice
  // even over a foreign widget, while an untouched answer ends at the arrow.
  peer.answers = true;
  CWidget* other = AddWidget({200, 0, 240, 40}, 77);
  manager_->UpdateCursor(other, nullptr, 0);
  EXPECT_EQ(manager_->GetCurrentCode(), kBrushOutline) << "'nope' from another object: the tool's cursor";
  peer.answers = false;
  manager_->UpdateCursor(other, nullptr, 0);
  EXPECT_EQ(manager_->GetCurrentCode(), kSystemArrow) << "nobody answers for a widget that is not the canvas";
  EXPECT_EQ(app_.IsSystemCursorVisible(), 1);
}

TEST_F(CursorManagerTest, WhileADialogIsOpenOrADragHidesTheCursorsTheyAreLeftAlone) {
  app_.RaiseModalCount();
  // With a modal dialog counted the hover must not reach the outline. The same hover after the
  // count is lowered does, which shows that the count alone held it back.
  Hover(50, 50);
  EXPECT_NE(manager_->GetCurrentCode(), kBrushOutline);
  EXPECT_TRUE(Drawn().empty()) << "no outline under a dialog";
  app_.LowerModalCount();
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kBrushOutline);

  // Cursors hidden for a drag stay hidden off the canvas until it ends.
  manager_->UpdateCursor(nullptr, nullptr, 1);
  ASSERT_EQ(app_.IsSystemCursorVisible(), 1);
  HideCursorsRecord hidden;
  BeginHideCursors(&hidden);
  // An update off the canvas would normally show the arrow again. While the record is open it must
  // not, and closing the record brings the cursor back without another update.
  manager_->UpdateCursor(nullptr, nullptr, 1);
  EXPECT_EQ(app_.IsSystemCursorVisible(), 0);
  EndHideCursors(&hidden);
  EXPECT_EQ(app_.IsSystemCursorVisible(), 1);
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kBrushOutline);
}

TEST_F(CursorManagerTest, ANestedUpdateDoesNothing) {
  QueryPeer peer;
  // The nested hover arrives while the outer one waits for its answer. It has to return before
  // asking anyone: otherwise every nested hover would query this peer again and the calls would
  // never end. One query and an outline at 50 instead of 10 show that it did nothing.
  peer.during = [this] { Hover(10, 10); };
  Hover(50, 50);
  EXPECT_EQ(peer.queries, 1);
  EXPECT_FLOAT_EQ(manager_->GetOutline().x, 50.0f);
}

TEST_F(CursorManagerTest, AnOutlineTooSmallFallsBackToThePreciseCursorAndErasesTheOldOne) {
  Hover(50, 50);
  ASSERT_EQ(manager_->GetCurrentCode(), kBrushOutline);
  // Taken while the large outline is still the current record; after the next hover these pixels
  // can no longer be reproduced.
  const std::vector<Point> old = Drawn();
  tool_.pixels = 9.8f;  // radius 4.9
  view_.marked.clear();
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kPrecise);
  EXPECT_EQ(manager_->GetShownPicture(), kPrecise);
  ExpectDrawnIsMarked(old, "the erased outline");
  EXPECT_TRUE(Drawn().empty());
  // The setter only stores the flag. Leaving the canvas and coming back makes the manager choose
  // afresh, and the fallback then takes the magnified cursor.
  manager_->SetMagnifyPreciseCursor(1);
  manager_->UpdateCursor(nullptr, nullptr, 1);
  Hover(50, 50);
  EXPECT_EQ(manager_->GetCurrentCode(), kPreciseMagnified);
}

TEST_F(CursorManagerTest, OutlineThresholds) {
  struct Row {
    int32_t tool;
    float pixels;
    ResultCode expected;
  };
  // The radius is half the tool's pixel size. Tool 4901 is refused at 4.9 and accepted at 5.1;
  // tool 4909 is refused at 2.4 and accepted at 2.6. Result 2 means that no outline can be shown.
  const Row rows[] = {{4901, 9.8f, 2}, {4901, 10.2f, 0}, {4909, 4.8f, 2}, {4909, 5.2f, 0}};
  for (const Row& r : rows) {
    tool_.toolId = r.tool;
    tool_.pixels = r.pixels;
    manager_->MutableOutline() = BrushOutline{};
    const StrokeSample s = At(40, 40);
    EXPECT_EQ(manager_->UpdateOutline(&s, 0), r.expected) << r.tool << " " << r.pixels;
  }
  // Reads the record left by the last row: 5.2 pixels give 2.6, and the extra pixel makes 3.6.
  EXPECT_FLOAT_EQ(manager_->GetOutline().radius, 2.6f + 1.0f) << "the sampler's square is a pixel larger";
}

TEST_F(CursorManagerTest, CursorOpacityIsClampedAndReachesThePreciseCursor) {
  const std::pair<int32_t, int32_t> rows[] = {{300, 255}, {-4, 0}, {128, 128}};
  for (const auto& [given, kept] : rows) {
    EXPECT_EQ(manager_->SetCursorOpacity(given), kResultSuccess);
    EXPECT_EQ(manager_->GetCursorOpacity(), kept);
    EXPECT_EQ(root_->GetCursor(0)->GetOpacity(), static_cast<uint32_t>(kept));
  }
  // Index 2 is 125010 in the order SetUp added the cursors. The opacity must not spread from the
  // precise cursor to the tool cursors.
  EXPECT_EQ(root_->GetCursor(2)->GetOpacity(), 255u) << "tool cursors keep theirs";
}

TEST_F(CursorManagerTest, SettingsAreWrittenAsFourChunksInOrder) {
  manager_->SetOutlineMode(2);
  manager_->SetFadeToolCursor(1);
  manager_->SetMagnifyPreciseCursor(1);
  (void)manager_->SetCursorOpacity(90);
  vCMemFile file;
  ASSERT_EQ(manager_->WriteSettings(&file), kResultSuccess);
  // Collects each chunk as a pair of tag and value in the order read. The comparison below
  // therefore fails on a changed order, a missing chunk or an additional one, not just on a wrong
  // value.
  struct Reader : vCPersistencyUtils {
    ResultCode ReadChunk(vCStream* stream, int32_t tag, int64_t) override {
      int32_t value = 0;
      stream->ReadInt32(value);
      read.push_back({static_cast<uint32_t>(tag), value});
      return kResultSuccess;
    }
    std::vector<std::pair<uint32_t, int32_t>> read;
  } reader;
  // Writing leaves the position behind the last chunk, so reading has to start over from the
  // beginning.
  file.Rewind();
  ASSERT_EQ(reader.ReadChunks(&file, file.GetLength()), kResultSuccess);
  const std::vector<std::pair<uint32_t, int32_t>> expected = {
      {0xFF003F82u, 2}, {0xFF003F83u, 1}, {0xFF003202u, 1}, {0xFF003F99u, 90}};
  EXPECT_EQ(reader.read, expected);
  // A missing stream is accepted and reported as success.
  EXPECT_EQ(manager_->WriteSettings(nullptr), kResultSuccess);
}

// ---- the outline's dirty bands ----

TEST_F(CursorManagerTest, DirtyBandsCoverEveryPixelEachOutlineDrawsAndErases) {
  struct Row {
    const char* what;
    int32_t tool;
    float pixels, medium, flat, knife, angle, tilt;
    bool pressed;
  };
  // The rows vary tool, proportions, angle, tilt and pen state, so that round, flat, blade, square
  // and spray outlines all pass through the same check. A tool with a new outline shape needs a
  // row here.
  const Row rows[] = {
      {"ring", 4901, 40, 1, 0, 0, 0, 1, false},
      {"small ring", 4901, 12, 1, 0, 0, 0, 1, false},
      {"oil ellipse", 4900, 60, 0.45f, 0, 0, 0.7f, 1, false},
      {"thin oil ellipse", 4900, 70, 0.1f, 0, 0, 2.0f, 1, false},
      {"flat oil", 4900, 50, 0.3f, 1, 0, 0.4f, 1, false},
      {"ink pen", 4917, 40, 0.6f, 0, 0, 1.1f, 1, false},
      {"knife blade", 4905, 40, 1, 0, 0, 0.9f, 1, false},
      {"knife pressed", 4905, 40, 1, 0, 0, 0.9f, 1, true},
      {"flat knife", 4905, 40, 0.5f, 0, 2, 0.3f, 1, false},
      {"roller", 4915, 40, 0.5f, 0, 0, 0.5f, 1, false},
      {"roller pressed", 4915, 40, 0.5f, 0, 0, 0.5f, 1, true},
      {"sampler", 4909, 20, 1, 0, 0, 0, 1, false},
      {"airbrush upright", 4914, 40, 1, 0, 0, 0.6f, 1, false},
      {"airbrush tilted", 4914, 40, 1, 0, 0, 2.5f, 0.3f, false},
  };
  for (const Row& r : rows) {
    tool_.toolId = r.tool;
    tool_.pixels = r.pixels;
    tool_.medium = r.medium;
    tool_.flat = r.flat;
    tool_.knifeMode = r.knife;
    tool_.angle = r.angle;
    tool_.tilt = r.tilt;
    app_.button_down = r.pressed;
    // Without this reset the previous row's outline would count as the old one and be marked too,
    // and those bands could hide a miss in the new row.
    manager_->MutableOutline() = BrushOutline{};
    view_.marked.clear();
    StrokeSample s = At(60, 55);
    ASSERT_EQ(manager_->UpdateOutline(&s, 0), kResultSuccess) << r.what;
    const std::vector<Point> first = Drawn();
    ExpectDrawnIsMarked(first, r.what);
    // A move marks where it was and where it is.
    view_.marked.clear();
    // Moves 7 pixels right and 6 up, a step small enough for old and new outlines to lie close
    // together. The pixels in first must be marked so that they get erased, and the new ones so
    // that they get drawn.
    s = At(67, 49);
    ASSERT_EQ(manager_->UpdateOutline(&s, 0), kResultSuccess) << r.what;
    ExpectDrawnIsMarked(first, r.what);
    ExpectDrawnIsMarked(Drawn(), r.what);
    // Nothing changed: nothing marked.
    view_.marked.clear();
    // The same sample again builds an identical record. Any mark here would mean repainting for a
    // pointer at rest.
    ASSERT_EQ(manager_->UpdateOutline(&s, 0), kResultSuccess) << r.what;
    EXPECT_TRUE(view_.marked.empty()) << r.what;
  }
  app_.button_down = false;
}

// An outline that stays where it is asks for no refresh of the view: the
// heartbeat asks for the cursor all the time, and a refresh for nothing
// would count as drawing and keep the heartbeat going while the pointer
// rests. What else waits in the window still gets its refresh.
TEST_F(CursorManagerTest, AnOutlineThatStaysAsksForNoRefresh) {
  tool_.pixels = 40;
  StrokeSample s = At(60, 55);
  ASSERT_EQ(manager_->UpdateOutline(&s, 1), kResultSuccess);
  EXPECT_EQ(view_.refreshes, 1);
  // An unchanged outline still asks for a refresh when the window has something waiting. The
  // region is emptied so that this first comparison sees the outline alone.
  root_->ClearDirtyRegion();
  ASSERT_EQ(manager_->UpdateOutline(&s, 1), kResultSuccess);
  EXPECT_EQ(view_.refreshes, 1) << "nothing moved";
  s = At(70, 55);
  ASSERT_EQ(manager_->UpdateOutline(&s, 1), kResultSuccess);
  EXPECT_EQ(view_.refreshes, 2) << "moved";
  root_->ClearDirtyRegion();
  // Lies outside the 160 by 120 view, so it can't be taken for a mark of the outline itself.
  root_->InvalidateRect(Rect{300, 200, 310, 210}, 0);
  ASSERT_EQ(manager_->UpdateOutline(&s, 1), kResultSuccess);
  EXPECT_EQ(view_.refreshes, 3) << "something else waits to be drawn";
}

TEST_F(CursorManagerTest, RingsAreMarkedAsBandsNotTheirWholeBox) {
  tool_.pixels = 100;
  const StrokeSample s = At(80, 60);
  ASSERT_EQ(manager_->UpdateOutline(&s, 0), kResultSuccess);
  int64_t area = 0;
  // Overlapping rectangles are counted more than once, so the sum is never below the area really
  // covered and the limit errs on the strict side.
  for (const Rect& r : view_.marked) area += static_cast<int64_t>(r.Width()) * r.Height();
  const int64_t box = 97 * 97;  // the ring of radius 45 and its line
  // The box has 97 * 97 = 9409 pixels, so the bands must stay under 6586. Marking the whole box or
  // frame would pass the coverage tests but fail here.
  EXPECT_LT(area, box * 7 / 10);
}

// ---- goldens: the ring, the tool's ellipse and the dashed thin ellipse ----

// The drawing on grey as text: '.' untouched, else the grey level in tens.
std::string Picture(CTN2CursorManager* manager, int32_t w, int32_t h) {
  CImage image(w, h);
  CImNav nav(&image);
  nav.Fill(0xFF808080u);
  manager->DrawOutline(Rect{0, 0, w, h}, &image);
  std::string out;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = nav.GetRow(y)[x];
      // Maps the lowest colour byte to a letter: 0 gives 'a', 128 gives 'm' and 255 gives 'z'.
      // About ten neighbouring levels share a letter, so a small change in shade can leave the
      // text as it was.
      out += p == 0xFF808080u ? '.' : static_cast<char>('a' + ((p & 0xFFu) * 25) / 255);
    }
    out += '\n';
  }
  return out;
}

void ExpectGolden(const std::string& picture, const std::string& name) {
  const std::string path = std::string(TINTORA_TESTDATA_DIR) + "/" + name;
  // With this variable set, to any value, the file is rewritten and nothing is compared, so such a
  // run passes whatever is drawn. Look at the changed files before keeping them.
  if (std::getenv("TINTORA_UPDATE_GOLDENS") != nullptr) {
    std::ofstream(path, std::ios::binary) << picture;
    return;
  }
  // Binary mode here and in the writer keeps line ends as a single newline on every platform, as
  // Picture produces them.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(picture, golden.str()) << name << " now draws:\n" << picture;
}

TEST_F(CursorManagerTest, OutlinesMatchTheirGoldens) {
  struct Row {
    const char* name;
    int32_t tool;
    float pixels, medium, angle;
  };
  const Row rows[] = {
      {"outline_ring.txt", 4901, 24, 1, 0},
      {"outline_ellipse.txt", 4900, 28, 0.5f, 0.6f},
      {"outline_dashed_ellipse.txt", 4900, 36, 0.1f, 0.3f},
  };
  for (const Row& r : rows) {
    tool_.toolId = r.tool;
    tool_.pixels = r.pixels;
    tool_.medium = r.medium;
    tool_.angle = r.angle;
    manager_->MutableOutline() = BrushOutline{};
    // The middle of the 32 by 32 picture. Moving it, or changing a size or angle in the rows,
    // changes the golden text.
    const StrokeSample s = At(16, 16);
    ASSERT_EQ(manager_->UpdateOutline(&s, 0), kResultSuccess);
    ExpectGolden(Picture(manager_, 32, 32), r.name);
  }
}

// ---- the point trail and the ellipse marquee ----

TEST_F(CursorManagerTest, TrailSegmentsAreDrawnMarkedAndGoWithTheTrail) {
  ASSERT_EQ(manager_->BeginPointTrail(Vec2{20, 20}), kResultSuccess);
  EXPECT_TRUE(Drawn().empty()) << "one point draws nothing";
  view_.marked.clear();
  ASSERT_EQ(manager_->AppendTrailPoint(Vec2{90, 30}, 1), kResultSuccess);
  ASSERT_EQ(manager_->AppendTrailPoint(Vec2{70, 95}, 1), kResultSuccess);
  EXPECT_EQ(manager_->GetOutline().kind, kOutlineKindPointTrail);
  const std::vector<Point> trail = Drawn();
  ExpectDrawnIsMarked(trail, "the trail");

  // Moving a point leaves no trace at its former place.
  view_.marked.clear();
  // Point 1 is the middle one of three and belongs to both segments, so moving it has to mark two
  // old and two new lines.
  manager_->MoveTrailPoint(1, Vec2{110, 60});
  ExpectDrawnIsMarked(trail, "the moved point's old segments");
  ExpectDrawnIsMarked(Drawn(), "the moved point's new segments");
  // The trail has three points, so index 7 is out of range. The call must be ignored, leaving
  // point 1 at x 110.
  manager_->MoveTrailPoint(7, Vec2{0, 0});
  EXPECT_EQ(manager_->GetTrailPoint(1).x, 110.0f);

  // The outline mode does not hide a trail.
  manager_->SetOutlineMode(0);
  // Collected before the trail ends, because afterwards there is nothing left to draw and the
  // pixels to erase would be unknown.
  const std::vector<Point> before_end = Drawn();
  EXPECT_FALSE(before_end.empty());
  view_.marked.clear();
  const int32_t refreshes = view_.refreshes;
  manager_->EndPointTrail(1);
  EXPECT_EQ(manager_->GetTrailPointCount(), 0);
  EXPECT_GT(view_.refreshes, refreshes);
  ExpectDrawnIsMarked(before_end, "the ended trail");
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(CursorManagerTest, TheRubberBandStretchesFromTheOnlyPointAndNotFromNothing) {
  // Without a starting point there is nothing to stretch from, so the call adds no point.
  manager_->ExtendPointTrail(Vec2{50, 50});
  EXPECT_EQ(manager_->GetTrailPointCount(), 0);
  ASSERT_EQ(manager_->BeginPointTrail(Vec2{10, 10}), kResultSuccess);
  manager_->ExtendPointTrail(Vec2{60, 40});
  ASSERT_EQ(manager_->GetTrailPointCount(), 2);
  const std::vector<Point> first = Drawn();
  view_.marked.clear();
  // The first extension added the second point; from then on extending moves that point. The count
  // stays at 2, and the band's former line has to be marked for erasing.
  manager_->ExtendPointTrail(Vec2{30, 90});
  EXPECT_EQ(manager_->GetTrailPointCount(), 2);
  ExpectDrawnIsMarked(first, "the band's old place");
  ExpectDrawnIsMarked(Drawn(), "the band's new place");
}

TEST_F(CursorManagerTest, TheEllipseMarqueeFitsTheDraggedBox) {
  struct Row {
    Vec2 c1, c2;
    float radius, radius2, angle;
  };
  // The box from (10,10) to (70,40) has half-axes 30 and 15, which the record keeps divided by
  // 0.9. A box 30 wide and 80 high is taller than wide, so 40 becomes the first radius and the
  // angle a quarter turn. A box 2 wide would have half-axis 1, which is raised to 2.
  const Row rows[] = {
      {{10, 10}, {70, 40}, 30 / 0.9f, 15 / 0.9f, 0.0f},
      {{10, 10}, {40, 90}, 40 / 0.9f, 15 / 0.9f, 1.5707963f},  // tall: turned, half-axes swapped
      {{10, 10}, {12, 60}, 25 / 0.9f, 2 / 0.9f, 1.5707963f},   // narrower than 4: half-axis 2
  };
  for (const Row& r : rows) {
    manager_->UpdateEllipseSelection(r.c1, r.c2);
    const BrushOutline& e = manager_->GetOutline();
    EXPECT_EQ(e.kind, kOutlineKindEllipseSelection);
    EXPECT_FLOAT_EQ(e.radius, r.radius);
    EXPECT_FLOAT_EQ(e.radius2, r.radius2);
    EXPECT_FLOAT_EQ(e.angle, r.angle);
  }
  manager_->EndEllipseSelection(Vec2{0, 0}, Vec2{0, 0});
  view_.marked.clear();
  manager_->UpdateEllipseSelection(Vec2{20, 20}, Vec2{100, 70});
  const std::vector<Point> first = Drawn();
  ExpectDrawnIsMarked(first, "the marquee");
  // The box runs from x 20 to 100, so its centre is 60 and its half-width 40. The stored radius of
  // about 44.4 drawn as it stands would reach 15.6, so this also checks that drawing applies the
  // 0.9 again. The limits leave 3 pixels for the line.
  for (const Point& p : first) {
    EXPECT_GE(p.x, 17);
    EXPECT_LE(p.x, 103);
  }
  view_.marked.clear();
  manager_->UpdateEllipseSelection(Vec2{30, 25}, Vec2{80, 100});
  ExpectDrawnIsMarked(first, "the marquee's old place");
  ExpectDrawnIsMarked(Drawn(), "the marquee's new place");
  view_.marked.clear();
  // Ending has to mark the last marquee as well as drop it; without the marks it would stay on
  // screen until something else repainted the view.
  manager_->EndEllipseSelection(Vec2{30, 25}, Vec2{80, 100});
  EXPECT_TRUE(Drawn().empty());
  EXPECT_FALSE(view_.marked.empty());
}

}  // namespace
