/*
 * Checks the highlight's pixels, invalidated rectangles, fade, dragging and script events without
 * a real window, clock or pointer. A fake view widget collects rectangles and refreshes, a manual
 * clock drives the fade, and a scripted host plays back cursor positions. Most cases follow the
 * order the manager needs: StartHighlight sets the circle, TickFade makes it visible, and only
 * then do drawing, fading or recording have an effect. The expected numbers rest on a ring width
 * of 50 and, except in the sizing drag, on view and canvas coordinates being equal.
 */
#include "app/canvas/highlight_overlays.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/clock.h"

namespace {

using view_test::FakeViewWidget;

constexpr CPixel kWhite = 0xFFFFFFFFu;

struct Highlight : ::testing::Test {
  void SetUp() override {
    // The clock is shared by all tests, so it is reset before and after each one to keep a fade
    // from seeing time advanced elsewhere.
    plat::ManualClock::Reset();
    canvas.width = 400;
    canvas.height = 400;
    canvas.viewRect = Rect{0, 0, 400, 400};
    canvas.viewWidget = &widget;
    highlight.canvas = &canvas;
    highlight.ringWidth = 50.0f;
  }
  void TearDown() override { plat::ManualClock::Reset(); }

  // A white row through the centre's row, drawn over.
  std::vector<CPixel> DrawRow(int32_t y) {
    CImage image(400, 400);
    CImNav(&image).Fill(kWhite);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns the row.
    EXPECT_EQ(kResultSuccess, highlight.DrawHighlight(Rect{0, y, 400, y + 1}, &image));
    CImNav nav(&image);
    return std::vector<CPixel>(nav.GetRow(y), nav.GetRow(y) + 400);
  }

  CCanvas canvas;
  FakeViewWidget widget;
  CCanvasHighlightOverlayManager highlight;
};

TEST_F(Highlight, RingLevelsFromTheEdgeOutward) {
  ASSERT_EQ(kResultSuccess, highlight.StartHighlight(20.0f, 0xFF000000u, 0, 100.0f, 100.0f));
  // Without this tick strength is still 0 and DrawHighlight would return before touching a pixel.
  ASSERT_EQ(kResultSuccess, highlight.TickFade());
  EXPECT_EQ(0.2f, highlight.strength);
  const std::vector<CPixel> row = DrawRow(100);
  EXPECT_EQ(kWhite, row[100]);  // inside the circle
  EXPECT_EQ(kWhite, row[119]);
  EXPECT_EQ(kWhite, row[120]);  // on the circle: level 0
  // One pixel out the level is the whole strength, 51 of 256: white moves a
  // fifth of the way to black.
  EXPECT_EQ(0xFFCDCDCDu, row[121]);
  EXPECT_EQ(0xFFCDCDCDu, row[79]);
  // Distance 45 is 25 pixels past the circle, half the width of 50, so the falloff gives 0.215 *
  // 51.2, a level of 11, and white drops from 255 to 245.
  EXPECT_EQ(0xFFF5F5F5u, row[145]);  // halfway out: the falloff's 0.215
  // Distance 70 is exactly radius plus width, so the pixel still passes the range check and it is
  // the falloff that leaves it white.
  EXPECT_EQ(kWhite, row[170]);       // at the ring's width: 0
  EXPECT_EQ(kWhite, row[200]);
  // The pixels keep their own alpha.
  CImage image(200, 200);
  CImNav(&image).Fill(0x80FFFFFFu);
  ASSERT_EQ(kResultSuccess, highlight.DrawHighlight(Rect{121, 100, 122, 101}, &image));
  EXPECT_EQ(0x80CDCDCDu, CImNav(&image).GetRow(100)[121]);
  EXPECT_EQ(0x80FFFFFFu, CImNav(&image).GetRow(100)[122]);  // outside the rectangle
}

TEST_F(Highlight, ZeroRadiusDrawsAndInvalidatesNothing) {
  ASSERT_EQ(kResultSuccess, highlight.StartHighlight(0.0f, 0xFF000000u, 0, 100.0f, 100.0f));
  // The tick does raise strength to 0.2 and refresh the view, but a radius of 0 adds no rectangle.
  highlight.TickFade();
  EXPECT_TRUE(widget.rects.empty());
  const std::vector<CPixel> row = DrawRow(100);
  for (CPixel p : row) ASSERT_EQ(kWhite, p);
  EXPECT_EQ(0, highlight.IsActive());
}

TEST_F(Highlight, InvalidationLeavesOutTheSquareInsideTheCircle) {
  ASSERT_EQ(kResultSuccess, highlight.InvalidateHighlight(1, Vec2{100.0f, 100.0f}, 20.0f));
  ASSERT_EQ(4u, widget.rects.size());
  // The pieces come as full-width strips above and below the inner square, then the parts to its
  // left and right.
  EXPECT_EQ((Rect{28, 28, 172, 88}), widget.rects[0]);
  EXPECT_EQ((Rect{28, 112, 172, 172}), widget.rects[1]);
  EXPECT_EQ((Rect{28, 88, 88, 112}), widget.rects[2]);
  EXPECT_EQ((Rect{112, 88, 172, 112}), widget.rects[3]);
  EXPECT_EQ(1, widget.refreshes);

  // A small circle has no inner square left after the margin: one rectangle.
  widget.rects.clear();
  // innerHalf is 1.41 here, so the inner square would run from 101 to 99 and is empty.
  highlight.InvalidateHighlight(0, Vec2{100.0f, 100.0f}, 2.0f);
  ASSERT_EQ(1u, widget.rects.size());
  EXPECT_EQ((Rect{46, 46, 154, 154}), widget.rects[0]);

  // A new highlight invalidates the old ring and the new one.
  highlight.StartHighlight(20.0f, 0xFF000000u, 0, 100.0f, 100.0f);
  widget.rects.clear();
  highlight.StartHighlight(20.0f, 0xFF000000u, 1, 200.0f, 100.0f);
  // Four pieces for the old ring, then four for the new one. Entry 4 is therefore the new ring's
  // top strip, the earlier one shifted right by 100.
  EXPECT_EQ(8u, widget.rects.size());
  EXPECT_EQ((Rect{128, 28, 272, 88}), widget.rects[4]);
}

TEST_F(Highlight, FadeRunsToZeroOnTheClock) {
  highlight.StartHighlight(20.0f, 0xFF000000u, 0, 100.0f, 100.0f);
  highlight.TickFade();
  ASSERT_EQ(1, highlight.IsActive());
  ASSERT_EQ(kResultSuccess, highlight.StartFade());
  EXPECT_EQ(1, highlight.fade.IsRunning());
  const size_t before = widget.rects.size();
  // Halfway through the 500 ms fade. Only bounds are checked, so the test does not depend on the
  // exact step the fade has reached.
  plat::ManualClock::Advance(250);
  highlight.TickFade();
  EXPECT_GT(highlight.strength, 0.0f);
  EXPECT_LT(highlight.strength, 0.2f);
  EXPECT_GT(widget.rects.size(), before);  // the ring is redrawn at each change
  const std::vector<CPixel> half = DrawRow(100);
  EXPECT_GT(half[121] & 0xFF, 0xCDu);
  // Brings the total to 550 ms, past the end of the fade.
  plat::ManualClock::Advance(300);
  highlight.TickFade();
  EXPECT_EQ(0.0f, highlight.strength);
  EXPECT_EQ(0, highlight.IsActive());
  // A fade that has run out does not start again.
  highlight.StartFade();
  EXPECT_EQ(0, highlight.fade.IsRunning());
  const std::vector<CPixel> gone = DrawRow(100);
  EXPECT_EQ(kWhite, gone[121]);
}

TEST_F(Highlight, NoCanvasOrDisabledDoesNothing) {
  CCanvasHighlightOverlayManager bare;
  EXPECT_EQ(kResultSuccess, bare.StartHighlight(20.0f, 0xFF000000u, 1, 1.0f, 1.0f));
  // The call succeeds but returns before storing anything, so the radius keeps its initial 0.
  EXPECT_EQ(0.0f, bare.radius);
  highlight.StartHighlight(20.0f, 0xFF000000u, 0, 100.0f, 100.0f);
  highlight.TickFade();
  highlight.enabled = 0;
  const std::vector<CPixel> row = DrawRow(100);
  EXPECT_EQ(kWhite, row[121]);
  highlight.StartFade();
  EXPECT_EQ(0, highlight.fade.IsRunning());
}

// Plays one cursor position per pass of the drag loop. YieldToMessages moves on to the next, and
// the button counts as down while positions remain. The cursor may only be asked for while the
// button is down, otherwise the index runs past the end.
struct ScriptedHost final : CCanvasHighlightHost {
  int32_t IsPointerButtonDown() override { return polls < static_cast<int32_t>(cursor.size()) ? 1 : 0; }
  Point GetCursorPosition() override { return cursor[static_cast<size_t>(polls)]; }
  // The view sits 10 pixels right of the root.
  Vec2 RootToView(CCanvasViewWidget*, Point root) override {
    return Vec2{static_cast<float>(root.x - 10), static_cast<float>(root.y)};
  }
  int32_t IsModifierDown() override { return modifier; }
  ResultCode YieldToMessages() override {
    ++polls;
    return kResultSuccess;
  }
  int32_t IsScriptRecording() override { return recording; }
  void RecordSpotlight(float s, float r, Vec2 c, uint32_t col) override {
    events.push_back(Event{s, r, c, col});
  }
  struct Event {
    float strength, radius;
    Vec2 centre;
    uint32_t colour;
  };
  std::vector<Point> cursor;
  int32_t polls = 0;
  int32_t modifier = 0;
  int32_t recording = 0;
  std::vector<Event> events;
};

struct HostedHighlight : Highlight {
  void SetUp() override {
    Highlight::SetUp();
    SetCanvasHighlightHost(&host);
    // PlaceByDrag checks and uses the manager's own viewWidget, while invalidation goes through
    // the canvas's, so both must be set.
    highlight.viewWidget = &widget;
    highlight.placing = 1;
  }
  void TearDown() override {
    // The host is a member of the fixture and dies with it, so it must be unregistered before the
    // next test runs.
    SetCanvasHighlightHost(nullptr);
    Highlight::TearDown();
  }
  ScriptedHost host;
};

TEST_F(HostedHighlight, DraggingSizesANewCircleFromThePress) {
  canvas.zoom = 2.0f;  // view (100, 60) is canvas (50, 30)
  // Root x 90 is view 80 and canvas 40, a radius of 10; root x 150 is view 140 and canvas 70,
  // which ends the drag at 20.
  host.cursor = {Point{90, 60}, Point{150, 60}};
  ASSERT_EQ(kResultSuccess, highlight.PlaceByDrag(Vec2{100.0f, 60.0f}));
  EXPECT_EQ((Vec2{50.0f, 30.0f}), highlight.centre);
  EXPECT_EQ((Vec2{50.0f, 30.0f}), highlight.anchor);
  EXPECT_EQ(20.0f, highlight.radius);  // to canvas (70, 30)
  EXPECT_EQ(20.0f, highlight.radiusCopy);
  EXPECT_EQ(2, host.polls);
}

TEST_F(HostedHighlight, WithTheModifierTheDragMovesTheHighlight) {
  highlight.StartHighlight(15.0f, 0xFF000000u, 0, 50.0f, 50.0f);
  host.modifier = 1;
  host.cursor = {Point{130, 90}};
  // The press at (60, 60) moves nothing by itself. The drag step puts the centre right at the
  // pointer, root (130, 90) less the view's offset of 10, rather than shifting it by the distance
  // dragged.
  ASSERT_EQ(kResultSuccess, highlight.PlaceByDrag(Vec2{60.0f, 60.0f}));
  EXPECT_EQ(15.0f, highlight.radius);
  EXPECT_EQ((Vec2{120.0f, 90.0f}), highlight.centre);

  // Not placing: nothing moves.
  highlight.placing = 0;
  // Makes the button count as down again, so it is the cleared placing flag alone that stops the
  // move.
  host.polls = 0;
  highlight.PlaceByDrag(Vec2{0.0f, 0.0f});
  EXPECT_EQ((Vec2{120.0f, 90.0f}), highlight.centre);
}

TEST_F(HostedHighlight, SpotlightsAreRecordedOnlyWhileShownAndRecording) {
  highlight.StartHighlight(15.0f, 0xFF102030u, 0, 50.0f, 40.0f);
  highlight.RecordToScript();  // recording is off
  host.recording = 1;
  highlight.RecordToScript();  // the tick has not shown it yet
  EXPECT_TRUE(host.events.empty());
  highlight.TickFade();
  highlight.RecordToScript();
  ASSERT_EQ(1u, host.events.size());
  // The recorded strength is the fade's current value, which here equals the held base strength.
  EXPECT_EQ(0.2f, host.events[0].strength);
  EXPECT_EQ(15.0f, host.events[0].radius);
  EXPECT_EQ((Vec2{50.0f, 40.0f}), host.events[0].centre);
  EXPECT_EQ(0xFF102030u, host.events[0].colour);
}

}  // namespace
