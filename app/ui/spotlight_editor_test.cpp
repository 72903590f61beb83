// The spotlight editor on the program's own overlay layout, over a canvas
// whose view shows it at a zoom, with the highlight the canvas draws.
#include "app/ui/spotlight_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_services.h"
#include "app/canvas/highlight_overlays.h"
#include "app/core/transform_overlay.h"
#include "app/document/script_manager.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/ui/widget.h"
#include "platform/dialogs.h"

namespace {

using namespace spotlight_editor;

// A view without a window: it ignores drawing and refresh calls, so the canvas can be used
// headless. Coordinate conversion is inherited and really runs.
class SpotlightView final : public CCanvasViewWidget {
 public:
  void SetVisible(int32_t, int32_t) override {}
  void InvalidateFrame(int32_t) override {}
  void InvalidateRect(const Rect&, int32_t) override {}
  ResultCode Refresh() override { return kResultSuccess; }
  // The same 400 x 300 that the tests expect of the overlay, so with no scroll an overlay point
  // divided by the zoom is the canvas point.
  int32_t GetContainerSize(Point* size) override {
    *size = Point{400, 300};
    return 1;
  }
  void BindCanvasHandlers(CCanvas*, CCanvasViewUpdater*) override {}
};

// A script that keeps the lines written to it.
class SpotlightScript : public CScriptManager {
 public:
  ResultCode WriteEventLine(const vCString& line) override {
    lines.push_back(line.ToNarrow());
    return kResultSuccess;
  }
  std::vector<std::string> lines;
};

class SpotlightUI : public control_test::RecordingUIManager {
 public:
  CScriptManager* GetFrontScriptManager() override { return script; }
  CScriptManager* script = nullptr;
};

class SpotlightEditorTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    // The base sets up root_, which is used two lines down, so it has to run first.
    ResourceControlTest::SetUp();
    SetAppUIManager(&spot_ui_);
    spot_ui_.SetDelegate(root_);
    spot_ui_.script = &script_;
    canvas_.viewWidget = &view_;
    canvas_.zoom = 2.0f;
    overlay_.GetHighlight().canvas = &canvas_;
    // Answers the editor's two queries by writing through the pointer packed in the message. With
    // with_canvas_ false it still returns success but writes no canvas, so only the untouched null
    // tells the editor that none is open.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      if (set != 0) return kResultSuccess;
      if (message == 0xFF001144u && with_canvas_)
        *PointerFromParam<CCanvas*>(ParamLow(param), ParamHigh(param)) = &canvas_;
      if (message == 0xFF001152u)
        *PointerFromParam<CXFormOverlayManager*>(ParamLow(param), ParamHigh(param)) = &overlay_;
      return kResultSuccess;
    };
    // The recording controls pause the recording before they ask.
    script_.SetState(kScriptRecording);
    script_.SetPaused(1);
  }
  void TearDown() override {
    // Closes an editor a test left open, then flushes it, while spot_ui_ is still the app's UI
    // manager; only then does the base's manager return.
    if (auto* editor = Editor()) (void)editor->Close(0);
    spot_ui_.FlushClosedPanes();
    SetAppUIManager(&ui_);
    ResourceControlTest::TearDown();
  }
  CTN3SpotlightAnnotationEditor* Editor() {
    return dynamic_cast<CTN3SpotlightAnnotationEditor*>(spot_ui_.GetSpotlightEditor());
  }
  // ShowSpotlightEditor returns success even when no editor could be made, so the returned pointer
  // is what tells; tests check it for null.
  CTN3SpotlightAnnotationEditor* Open(const CTN3SpotlightData& request) {
    EXPECT_EQ(spot_ui_.ShowSpotlightEditor(&request), kResultSuccess);
    return Editor();
  }
  static Point CentreOf(const CWidget* widget) {
    Point at = widget->GetPosition();
    return Point{at.x + widget->GetWidth() / 2, at.y + widget->GetHeight() / 2};
  }
  // A spotlight that was on the canvas before: centre (80, 60), radius 70.
  static CTN3SpotlightData Shown(int32_t state) {
    // centreInView stays 0, so Close(0) treats this as an edit of an existing spotlight and
    // restores it instead of fading it.
    CTN3SpotlightData request;
    request.centre = Vec2{80.0f, 60.0f};
    request.radius = 70.0f;
    request.colour = kWhite;
    request.fromRecordingControls = 1;
    request.stateAtRequest = state;
    return request;
  }

  ui_test::FakeBackbone backbone_;
  SpotlightUI spot_ui_;
  SpotlightScript script_;
  SpotlightView view_;
  CCanvas canvas_;
  CXFormOverlayManager overlay_;
  bool with_canvas_ = true;
};

TEST(SpotlightEditorGeometryTest, StatementColourRadiusAndButtons) {
  EXPECT_EQ(std::string(MakeCanvasHighlightStatement(Vec2{100.5f, 75.0f}, 60.0f, kBlack).ToNarrow()),
            "\tCanvasHighlight(100.5, 75, 60, 0x0FF000000)");
  EXPECT_EQ(ToggledSpotlightColour(kBlack), kWhite);
  EXPECT_EQ(ToggledSpotlightColour(kWhite), kBlack);
  EXPECT_EQ(ToggledSpotlightColour(0xFF123456u), kBlack);
  // 120 view pixels at zoom 2 and at zoom 3.
  EXPECT_FLOAT_EQ(SpotlightRadiusOfHandles(Point{200, 150}, Point{320, 150}, 2.0f), 60.0f);
  EXPECT_FLOAT_EQ(SpotlightRadiusOfHandles(Point{200, 150}, Point{272, 246}, 3.0f), 40.0f);
  EXPECT_EQ(SpotlightRadiusOfHandles(Point{0, 0}, Point{10, 0}, 0.0f), 0.0f);
  // Above the ring, below it when above leaves the area, inside across.
  const Point group{240, 36};
  // The reach is 100 + 12 = 112. Above: y = 300 - 112 - 36 = 152, with x = 400 - 240 / 2 = 280.
  EXPECT_EQ(SpotlightButtonsPlace(Point{400, 300}, 100.0f, group, Point{800, 600}), (Point{280, 152}));
  EXPECT_EQ(SpotlightButtonsPlace(Point{400, 100}, 100.0f, group, Point{800, 600}), (Point{280, 212}));
  // Centred, x would be 670 and the right edge 910, so x is pulled back to 800 - 240 = 560.
  EXPECT_EQ(SpotlightButtonsPlace(Point{790, 100}, 100.0f, group, Point{800, 600}), (Point{560, 212}));
  // The reach is 302: above gives y = -38 and below 602, with a bottom edge of 638, so the group
  // stands at 600 - 36 = 564. In x, 50 - 120 is below 0 and becomes 0.
  EXPECT_EQ(SpotlightButtonsPlace(Point{50, 300}, 290.0f, group, Point{800, 600}), (Point{0, 564}));
}

TEST_F(SpotlightEditorTest, ANewSpotlightStartsInTheMiddleAndItsHandlesMoveAndSizeIt) {
  CTN3SpotlightData request;
  request.centreInView = 1;
  request.fromRecordingControls = 1;
  request.stateAtRequest = kScriptRecording;
  CTN3SpotlightAnnotationEditor* editor = Open(request);
  ASSERT_NE(editor, nullptr);
  EXPECT_NE(editor->IsEditing(), 0);
  EXPECT_EQ(editor->GetOverlay()->IsVisible(), 1);
  // The middle of the 400 x 300 overlay at zoom 2, radius 100, black.
  EXPECT_EQ(editor->GetCentre(), (Vec2{100.0f, 75.0f}));
  EXPECT_FLOAT_EQ(editor->GetRadius(), kStartRadius);
  EXPECT_EQ(editor->GetColour(), kBlack);
  CCanvasHighlightOverlayManager& highlight = overlay_.GetHighlight();
  EXPECT_FLOAT_EQ(highlight.radius, kStartRadius);
  EXPECT_EQ(highlight.centre, (Vec2{100.0f, 75.0f}));
  EXPECT_EQ(CentreOf(editor->GetCentreHandle()), (Point{200, 150}));
  EXPECT_EQ(CentreOf(editor->GetRadiusHandle()), (Point{400, 150})) << "the ring at 100 x zoom 2";

  // 120 view pixels from the centre at zoom 2 is a radius of 60; at zoom 3
  // the same 120 would be 40, which a drag does not take.
  EXPECT_TRUE(editor->MoveRadiusHandle(Point{320, 150}));
  EXPECT_FLOAT_EQ(editor->GetRadius(), 60.0f);
  EXPECT_FLOAT_EQ(highlight.radius, 60.0f);
  // The editor is not told about the new zoom; it reads the canvas's zoom at each step. 120 pixels
  // / 3 is 40, under the smallest 50, and the step changes nothing.
  canvas_.zoom = 3.0f;
  EXPECT_FALSE(editor->MoveRadiusHandle(Point{200, 270}));
  EXPECT_FLOAT_EQ(editor->GetRadius(), 60.0f);
  EXPECT_EQ(CentreOf(editor->GetRadiusHandle()), (Point{320, 150})) << "the handle stays";
  canvas_.zoom = 2.0f;

  // A drag of the centre handle by (30, 20) pixels: the centre follows in
  // canvas units and the ring handle keeps its offset.
  CWidget* handle = editor->GetCentreHandle();
  // The press lands on the handle's centre, (200, 150), so the last cursor point is also where the
  // centre ends. The canvas centre moves by (30, 20) / 2 = (15, 10), and the ring handle, at
  // offset (120, 0), ends at (350, 170).
  PressAlong(root_, handle, Point{14, 14}, {Point{215, 160}, Point{230, 170}});
  EXPECT_EQ(CentreOf(editor->GetCentreHandle()), (Point{230, 170}));
  EXPECT_EQ(editor->GetCentre(), (Vec2{115.0f, 85.0f}));
  EXPECT_EQ(highlight.centre, (Vec2{115.0f, 85.0f}));
  EXPECT_EQ(CentreOf(editor->GetRadiusHandle()), (Point{350, 170}));
  // The handle's centre never leaves the overlay.
  EXPECT_FALSE(editor->MoveCentreHandle(Point{400, 170}));
  EXPECT_FALSE(editor->MoveCentreHandle(Point{-1, 170}));
  EXPECT_EQ(editor->GetCentre(), (Vec2{115.0f, 85.0f}));
}

TEST_F(SpotlightEditorTest, TheColourEntryTurnsBlackAndWhiteAndItsMenuIsTickedForWhite) {
  CTN3SpotlightAnnotationEditor* editor = Open(Shown(kScriptRecording));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetColour(), kWhite);
  // A menu choice carries the menu's id in the sender's place; this is a number in pointer form
  // and must not be followed.
  auto* fromMenu = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(kColourMenu));
  (void)editor->HandleMessage(control_msg::kMenuChoice, fromMenu, ParamLow(kWhiteEntry), ParamHigh(kWhiteEntry), 1);
  EXPECT_EQ(editor->GetColour(), kBlack);
  EXPECT_EQ(overlay_.GetHighlight().colour, kBlack);
  editor->SwitchColour();
  EXPECT_EQ(editor->GetColour(), kWhite) << "twice is where it began";
  // Another menu's choice is not the colour's.
  auto* other = reinterpret_cast<vCCmdTarget*>(static_cast<intptr_t>(121002));
  (void)editor->HandleMessage(control_msg::kMenuChoice, other, ParamLow(kWhiteEntry), ParamHigh(kWhiteEntry), 1);
  EXPECT_EQ(editor->GetColour(), kWhite);
}

TEST_F(SpotlightEditorTest, EscapeFadesANewSpotlightAndBringsBackAnEditedOne) {
  CTN3SpotlightData fresh;
  fresh.centreInView = 1;
  fresh.stateAtRequest = kScriptRecording;
  ASSERT_NE(Open(fresh), nullptr);
  CCanvasHighlightOverlayManager& highlight = overlay_.GetHighlight();
  (void)highlight.TickFade();  // drawn once, as the view's tick draws it
  // The tick above gave the highlight a strength above 0; without it Close would take the branch
  // for a spotlight never drawn, and no fade would run.
  EXPECT_NE(Key(27), 0);
  EXPECT_EQ(Editor(), nullptr) << "the editor goes";
  EXPECT_NE(highlight.fade.IsRunning(), 0) << "the new spotlight fades out";
  EXPECT_TRUE(script_.lines.empty());
  EXPECT_EQ(script_.GetState(), kScriptRecording) << "the recording goes on";
  spot_ui_.FlushClosedPanes();

  // Closing resumed the recording, so it is paused again, as SetUp did, before the next editor
  // opens.
  script_.SetPaused(1);
  CTN3SpotlightAnnotationEditor* editor = Open(Shown(kScriptRecording));
  ASSERT_NE(editor, nullptr);
  // 200 pixels at zoom 2 make a radius of 100, clearly different from the 70 that Escape has to
  // bring back.
  EXPECT_TRUE(editor->MoveRadiusHandle(Point{CentreOf(editor->GetCentreHandle()).x + 200, 120}));
  EXPECT_EQ(Key(27), 1);
  EXPECT_EQ(highlight.centre, (Vec2{80.0f, 60.0f}));
  EXPECT_FLOAT_EQ(highlight.radius, 70.0f) << "the spotlight as it was";
  EXPECT_EQ(highlight.colour, kWhite);
  EXPECT_TRUE(script_.lines.empty());
}

// Both rounds write the same statement, since Close lifts the pause for writing either way; the
// state at the request decides only whether the script ends up recording.
TEST_F(SpotlightEditorTest, EnterWritesTheSpotlightAndLeavesARecordingThatWasPausedPaused) {
  for (const int32_t state : {static_cast<int32_t>(kScriptRecording), static_cast<int32_t>(kScriptRecordingPaused)}) {
    script_.lines.clear();
    if (script_.GetState() == kScriptRecording) script_.SetPaused(1);
    CTN3SpotlightAnnotationEditor* editor = Open(Shown(state));
    ASSERT_NE(editor, nullptr);
    // 120 pixels at zoom 2 turn the radius from 70 into 60, the third number of the expected
    // statement.
    EXPECT_TRUE(editor->MoveRadiusHandle(Point{CentreOf(editor->GetCentreHandle()).x + 120, 120}));
    EXPECT_EQ(Key(13), 1);
    EXPECT_EQ(Editor(), nullptr);
    ASSERT_EQ(script_.lines.size(), 1u) << state;
    const std::string& line = script_.lines[0];
    EXPECT_EQ(line.rfind("Wait: ", 0), 0u) << line;
    EXPECT_NE(line.find("\tCanvasHighlight(80, 60, 60, 0x0FFFFFFFF)"), std::string::npos) << line;
    EXPECT_EQ(script_.GetState(), state == kScriptRecordingPaused ? kScriptRecordingPaused : kScriptRecording);
    spot_ui_.FlushClosedPanes();
  }
}

// Failure shows only in the missing editor and the message box, as the call itself returns
// success.
TEST_F(SpotlightEditorTest, WithoutAPaintingNoEditorIsMadeAndTheFailureIsReported) {
  with_canvas_ = false;
  plat::HeadlessDialogs::Reset();
  const CTN3SpotlightData request = Shown(kScriptRecording);
  EXPECT_EQ(spot_ui_.ShowSpotlightEditor(&request), kResultSuccess);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  EXPECT_EQ(root_->GetChildCount(), 0) << "no overlay left behind";
  // Nor without a request.
  with_canvas_ = true;
  EXPECT_EQ(spot_ui_.ShowSpotlightEditor(nullptr), kResultSuccess);
  EXPECT_EQ(Editor(), nullptr);
  // The boxes add up, as Reset ran only at the start: one for the missing canvas and one for the
  // missing request.
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 2u);
}

}  // namespace
