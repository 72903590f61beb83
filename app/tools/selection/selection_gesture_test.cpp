// The selection tool's gestures driven as a user drives them: the pen's
// position and button on the manual clock, the keys injected.
#include <gtest/gtest.h>

#include "app/tools/selection/selection_test_support.h"

namespace {

using selection_test::SelectionFixture;

using SelectionGesture = SelectionFixture;

// A key set down with SetAsyncKeyDownForTesting stays down until it is set up again or
// ResetInputStateForTesting runs, so a test resets in between where its next step needs the key
// up.
constexpr uint32_t kKeyShift = plat::kVirtualKeyShift;
constexpr uint32_t kKeyAlt = plat::kVirtualKeyMenu;
constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kKeyEscape = 0x1B;

// A rectangle of selected cells, right and bottom exclusive, read back.
Rect SelectedBounds(CCanvas& canvas) { return GetSelectionMaskBounds(&canvas, 127); }

TEST_F(SelectionGesture, ADragDrawsARectangle) {
  // The press cell belongs to the result and the release cell does not: from (5, 6) to (25, 16)
  // selects columns 5..24 and rows 6..15.
  ASSERT_EQ(kResultSuccess, Drag(Point{5, 6}, Point{25, 16}));
  EXPECT_EQ(1, canvas.hasSelection);
  EXPECT_EQ((Rect{5, 6, 25, 16}), SelectedBounds(canvas));
  EXPECT_EQ(0, services.GetTrailPointCount()) << "the outline is gone";
  EXPECT_EQ(kCombineReplace, tool.combine);
  EXPECT_EQ(0, GetPenServiceHoldCount());
  const std::vector<std::string> ui = Only("ui FF0000");
  ASSERT_FALSE(ui.empty());
  // The order matters here: of the messages that share this prefix, the one ending in 10 must come
  // first, and the bb message below must come exactly once.
  EXPECT_EQ("ui FF000010", ui.front());
  EXPECT_EQ(std::vector<std::string>{"bb FF000011"}, Only("bb FF000011"));
}

TEST_F(SelectionGesture, AClickDeselectsWithReplaceOnly) {
  // Masked amounts run from 0, selected, to 255, not selected. Columns 20 and up are selected, so
  // the press at (5, 5) falls outside the selection and cannot start a move.
  FillMask([](int32_t x, int32_t) { return x < 20 ? 255 : 0; });
  for (const int32_t combine : {kCombineAdd, kCombineSubtract, kCombineDifference, kCombineIntersect}) {
    tool.combine = combine;
    // A drag of two across and one down is still short enough to count as a click.
    ASSERT_EQ(kResultSuccess, Drag(Point{5, 5}, Point{7, 6}));
    EXPECT_EQ(1, canvas.hasSelection) << combine;
    EXPECT_TRUE(Only("command").empty());
  }
  tool.combine = kCombineReplace;
  for (const int32_t mode : {kSelectionRectangle, kSelectionEllipse, kSelectionFreehand}) {
    // The pass before ended with hasSelection at 0, so the mask is filled again to give this mode
    // something to deselect.
    FillMask([](int32_t x, int32_t) { return x < 20 ? 255 : 0; });
    tool.mode = mode;
    log.clear();
    ASSERT_EQ(kResultSuccess, Drag(Point{5, 5}, Point{7, 6}));
    EXPECT_EQ(std::vector<std::string>{"command B2DFA12D"}, Only("command")) << mode;
    EXPECT_EQ(0, canvas.hasSelection);
    EXPECT_EQ(0, services.GetTrailPointCount());
  }
}

TEST_F(SelectionGesture, ModifiersAtThePressChooseTheCombineForTheGesture) {
  struct Case {
    bool shift;
    bool alt;
    // The masked amounts of a cell of the old selection only, of both and of
    // the new shape only.
    int32_t oldOnly, both, newOnly;
  };
  // The old selection is columns 0..19, the drawn one 10..29.
  for (const Case& c : {Case{true, false, 0, 0, 0}, Case{false, true, 0, 255, 255}, Case{true, true, 255, 0, 255}}) {
    // Each gesture changes the mask, so every case starts from a fresh one.
    FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 255; });
    plat::SetAsyncKeyDownForTesting(kKeyShift, c.shift);
    plat::SetAsyncKeyDownForTesting(kKeyAlt, c.alt);
    // The press at (10, 0) lies inside the old selection, where a drag without modifiers would
    // move it. With Shift or Alt held it must draw instead.
    ASSERT_EQ(kResultSuccess, Drag(Point{10, 0}, Point{30, 30}));
    plat::ResetInputStateForTesting();
    // Column 5 is only in the old selection, column 15 in both and column 25 only in the drawn
    // shape.
    EXPECT_EQ(c.oldOnly, Masked(5, 10)) << c.shift << c.alt;
    EXPECT_EQ(c.both, Masked(15, 10)) << c.shift << c.alt;
    EXPECT_EQ(c.newOnly, Masked(25, 10)) << c.shift << c.alt;
    EXPECT_EQ(kCombineReplace, tool.combine) << "the tool's own combine comes back";
  }
}

TEST_F(SelectionGesture, WithoutASelectionShiftMakesASquareAndAltDrawsFromTheCentre) {
  plat::SetAsyncKeyDownForTesting(kKeyShift, true);
  ASSERT_EQ(kResultSuccess, Drag(Point{5, 5}, Point{25, 15}));
  // The shorter side sets the square: 20 across and 10 down give 10 by 10 from the press point.
  EXPECT_EQ((Rect{5, 5, 15, 15}), SelectedBounds(canvas));
  plat::ResetInputStateForTesting();

  // With a selection present Alt would choose a combine at the press, so the flag is cleared to
  // let it mean drawing from the centre.
  canvas.hasSelection = 0;
  plat::SetAsyncKeyDownForTesting(kKeyAlt, true);
  ASSERT_EQ(kResultSuccess, Drag(Point{20, 15}, Point{26, 19}));
  // The press point is the centre and the drag gives half the size: 6 and 4 either way from (20,
  // 15) give 14..26 by 11..19.
  EXPECT_EQ((Rect{14, 11, 26, 19}), SelectedBounds(canvas));
}

TEST_F(SelectionGesture, ShiftHeldForAddDoesNotConstrainUntilBothKeysWereLetGo) {
  // The small selection in the far corner makes Shift mean add at the press, and it lies away from
  // the drag, so its survival shows that the shape was added.
  FillMask([](int32_t x, int32_t y) { return x >= 35 && y >= 25 ? 0 : 255; });
  plat::SetAsyncKeyDownForTesting(kKeyShift, true);
  // Shift stays down: the shape is free, and added.
  ASSERT_EQ(kResultSuccess, Drag(Point{2, 2}, Point{22, 10}));
  // Cell (20, 8) lies in the free 20 by 8 rectangle but outside the 8 by 8 square that a
  // constrained drag would give.
  EXPECT_EQ(0, Masked(20, 8));
  EXPECT_EQ(0, Masked(36, 26));

  // Shift let go and pressed again during the drag: now it squares.
  FillMask([](int32_t x, int32_t y) { return x >= 35 && y >= 25 ? 0 : 255; });
  const uint32_t pressed = plat::MillisecondClock();
  app.hook = [&] {
    const uint32_t t = plat::MillisecondClock() - pressed;
    // Shift is down at the press, which chooses add, up from 30 to 80 ms, and down again after
    // that, which now constrains the shape.
    plat::SetAsyncKeyDownForTesting(kKeyShift, t < 30 || t > 80);
  };
  ASSERT_EQ(kResultSuccess, Drag(Point{2, 2}, Point{22, 10}, 300));
  // The hook refers to a local of this test, so it is taken off before that local goes away.
  app.hook = nullptr;
  plat::ResetInputStateForTesting();
  // The square from (2, 2) covers 2..9 both ways, so (8, 8) is selected and (20, 8) is not.
  EXPECT_EQ(255, Masked(20, 8)) << "squared to 8 x 8";
  EXPECT_EQ(0, Masked(8, 8));
  EXPECT_EQ(0, Masked(36, 26)) << "still added";
}

TEST_F(SelectionGesture, SpaceCarriesTheShapeWithThePointer) {
  // The first half of the drag spans the shape; with Space held for the rest
  // the whole shape follows the pointer.
  const uint32_t pressed = plat::MillisecondClock();
  // Space goes down while the pointer rests at (12, 12), between 100 and 130 ms, so the shape is
  // fully spanned at 10 by 10 before it starts to travel, however the polling falls.
  app.hook = [&] { plat::SetAsyncKeyDownForTesting(kKeySpace, plat::MillisecondClock() - pressed > 120); };
  ASSERT_EQ(kResultSuccess, Gesture(300, [](uint32_t t) {
              if (t < 100) return Point{2 + static_cast<int32_t>(t / 10), 2 + static_cast<int32_t>(t / 10)};
              if (t < 130) return Point{12, 12};
              // From here only x grows, by one every 10 ms up to 22. Without the carry the shape
              // would widen instead of sliding right.
              return Point{12 + static_cast<int32_t>(std::min<uint32_t>(t - 130, 100) / 10), 12};
            }));
  app.hook = nullptr;
  plat::ResetInputStateForTesting();
  const Rect selected = SelectedBounds(canvas);
  EXPECT_EQ(10, selected.Width());
  EXPECT_EQ(10, selected.Height());
  // Only the direction is checked, not the exact distance; the size checks above are the exact
  // ones.
  EXPECT_GT(selected.left, 2);
}

TEST_F(SelectionGesture, EscapeOrTheSecondaryButtonAppliesNothing) {
  // The drag starts at column 25, outside the selected columns 0..19, so it draws a shape rather
  // than moving the selection.
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 255; });
  for (const uint32_t key : {kKeyEscape, static_cast<uint32_t>(plat::kVirtualKeyRightButton)}) {
    for (const int32_t mode : {kSelectionRectangle, kSelectionEllipse}) {
      tool.mode = mode;
      tool.combine = kCombineAdd;
      log.clear();
      int32_t steps = 0;
      app.hook = [&] {
        // The key goes down at the twelfth call of the hook, when the drag is already under way,
        // and stays down until the reset below.
        if (++steps == 12) plat::SetAsyncKeyDownForTesting(key, true);
      };
      ASSERT_EQ(kResultSuccess, Drag(Point{25, 5}, Point{35, 25}, 400));
      app.hook = nullptr;
      plat::ResetInputStateForTesting();
      // Cell (30, 10) would be selected had the shape been applied with add.
      EXPECT_EQ(255, Masked(30, 10)) << mode;
      EXPECT_TRUE(Only("undo").empty());
      // A cancelled ellipse must still be erased from the view, although it leaves no undo record.
      if (mode == kSelectionEllipse) {
        EXPECT_FALSE(Only("ellipse erased").empty());
      }
      EXPECT_EQ(0, services.GetTrailPointCount());
    }
  }
}

TEST_F(SelectionGesture, ADragInsideTheSelectionMovesIt) {
  FillMask([](int32_t x, int32_t y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? 0 : 255; });
  toolDocument.scriptState = 1;
  // The wand is included because a press inside the selection must move it in that mode too, not
  // pick a new region.
  for (const int32_t mode : {kSelectionRectangle, kSelectionMagicWand}) {
    tool.mode = mode;
    // The first pass leaves the block at columns 15..24, where the press at (8, 8) would miss it,
    // so it is put back.
    FillMask([](int32_t x, int32_t y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? 0 : 255; });
    services.pans.clear();
    ASSERT_EQ(kResultSuccess, Drag(Point{8, 8}, Point{18, 11}));
    // The drag from (8, 8) to (18, 11) shifts the block by (10, 3), from 5..15 both ways to 15..25
    // by 8..18.
    EXPECT_EQ((Rect{15, 8, 25, 18}), SelectedBounds(canvas)) << mode;
    ASSERT_EQ(1u, services.pans.size());
    EXPECT_FLOAT_EQ(10.0f, services.pans[0].x);
    EXPECT_FLOAT_EQ(3.0f, services.pans[0].y);
    // Once the mask itself has moved, the display offset must be zero again, or the outline would
    // be shifted twice.
    EXPECT_EQ((Point{0, 0}), GetSelectionDisplayState().panOffset);
  }
}

TEST_F(SelectionGesture, AMoveShowsTheOutlineAtTheOffsetWhileItIsDragged) {
  FillMask([](int32_t x, int32_t y) { return x >= 5 && x < 15 && y >= 5 && y < 15 ? 0 : 255; });
  // The outline is rendered first so that the backdrop starts with the bounds of the filled block.
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  Point seen{};
  app.hook = [&] {
    const Point p = GetSelectionDisplayState().panOffset;
    // The offset is zero again when the drag returns, so the hook keeps the last nonzero one seen
    // on the way.
    if (p.x != 0) seen = p;
  };
  ASSERT_EQ(kResultSuccess, Drag(Point{8, 8}, Point{12, 8}));
  app.hook = nullptr;
  EXPECT_EQ((Point{4, 0}), seen);
  // After the move the outline is rendered again from the shifted mask: columns 5..15 become
  // 9..19.
  EXPECT_EQ((Rect{9, 5, 19, 15}), host.backdrop.outlineRect);
}

TEST_F(SelectionGesture, APolygonIsClickedTogetherAndClosesOnItsFirstPoint) {
  tool.mode = kSelectionPolygon;
  // No cell is selected but the flag is set, so the first click has a selection to drop and cannot
  // land inside one.
  FillMask([](int32_t, int32_t) { return 255; }, 1);
  // The first click deselects and starts the polygon.
  ASSERT_EQ(kResultSuccess, Click(Point{5, 5}));
  EXPECT_EQ(0, canvas.hasSelection);
  EXPECT_EQ(1, services.GetTrailPointCount());
  // The pointer drags the rubber band while it hovers.
  pen.cursor = [](uint32_t) { return Point{7, 6}; };
  EXPECT_EQ(kResultHandled, tool.TrackPolygonHover(&canvas));
  // The trail holds the fixed vertex and, at index 1, the loose end that follows the pointer.
  EXPECT_EQ(2, services.GetTrailPointCount());
  EXPECT_FLOAT_EQ(7.0f, services.GetTrailPoint(1).x);
  // With two points a click near the first one is one more vertex.
  ASSERT_EQ(kResultSuccess, Click(Point{7, 6}));
  EXPECT_EQ(0, canvas.hasSelection) << "not closed";
  // Two clicked vertices and a new loose end make three points.
  EXPECT_EQ(3, services.GetTrailPointCount());
  // The last point, (6, 5), is one pixel from the first vertex at (5, 5), which closes the polygon
  // now that it has enough vertices.
  for (const Point p : {Point{30, 6}, Point{20, 25}, Point{6, 5}}) {
    pen.cursor = [p](uint32_t) { return p; };
    EXPECT_EQ(kResultHandled, tool.TrackPolygonHover(&canvas));
    // The long pause keeps the next click from counting as a quick second click, which would also
    // close the polygon.
    plat::ManualClock::Advance(1000);
    ASSERT_EQ(kResultSuccess, Click(p));
  }
  EXPECT_EQ(1, canvas.hasSelection) << "closed on the first point";
  EXPECT_EQ(0, services.GetTrailPointCount());
  EXPECT_LT(Masked(20, 12), 128);
  EXPECT_EQ(255, Masked(35, 25));
}

TEST_F(SelectionGesture, ASecondClickSoonAfterTheLastClosesThePolygon) {
  tool.mode = kSelectionPolygon;
  for (const Point p : {Point{5, 5}, Point{30, 5}, Point{30, 25}}) {
    pen.cursor = [p](uint32_t) { return p; };
    // The result is not checked, because on the first pass there is no polygon to follow yet.
    tool.TrackPolygonHover(&canvas);
    plat::ManualClock::Advance(1000);
    ASSERT_EQ(kResultSuccess, Click(p));
  }
  ASSERT_GT(services.GetTrailPointCount(), 2);
  plat::ManualClock::Advance(100);
  // This click is far from the first vertex, so only the 100 ms since the last click can close the
  // polygon.
  ASSERT_EQ(kResultSuccess, Click(Point{30, 25}));
  EXPECT_EQ(0, services.GetTrailPointCount());
  EXPECT_EQ(1, canvas.hasSelection);
  // The closing edge runs from (30, 25) back to (5, 5): (25, 10) lies above it, inside the
  // triangle, and (10, 20) below it, outside.
  EXPECT_LT(Masked(25, 10), 128);
  EXPECT_EQ(255, Masked(10, 20));
}

TEST_F(SelectionGesture, TheCanvasViewsHoverMovesTheRubberBandFirst) {
  tool.mode = kSelectionPolygon;
  ASSERT_EQ(kResultSuccess, Click(Point{5, 5}));
  pen.cursor = [](uint32_t) { return Point{17, 9}; };
  int32_t handled = 0;
  // The move goes through the canvas view rather than straight to TrackPolygonHover, so this
  // checks that the view passes it on to the tool.
  ASSERT_EQ(kResultSuccess, canvas.OnPointerMove(Point{17, 9}, &handled));
  ASSERT_EQ(2, services.GetTrailPointCount());
  EXPECT_FLOAT_EQ(17.0f, services.GetTrailPoint(1).x);
  EXPECT_FLOAT_EQ(9.0f, services.GetTrailPoint(1).y);
}

TEST_F(SelectionGesture, TheSecondaryButtonAbandonsAHoveringPolygon) {
  tool.mode = kSelectionPolygon;
  ASSERT_EQ(kResultSuccess, Click(Point{5, 5}));
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyRightButton, true);
  // Abandoning answers kResultSuccess, not kResultHandled, and clears the trail.
  EXPECT_EQ(kResultSuccess, tool.TrackPolygonHover(&canvas));
  EXPECT_EQ(0, services.GetTrailPointCount());
  EXPECT_EQ(kResultSuccess, tool.TrackPolygonHover(&canvas)) << "nothing to follow";
  tool.mode = kSelectionRectangle;
  plat::ResetInputStateForTesting();
  // In a mode other than polygon the hover must answer the same.
  EXPECT_EQ(kResultSuccess, tool.TrackPolygonHover(&canvas));
}

TEST_F(SelectionGesture, AFreehandLoopAndAnEllipseAreApplied) {
  tool.mode = kSelectionFreehand;
  // The path runs along the top, down the right side and back along the bottom to (5, 25). The
  // left side is never drawn; the loop is closed by joining the end to the start.
  ASSERT_EQ(kResultSuccess, Gesture(400, [](uint32_t t) {
              if (t < 100) return Point{5 + static_cast<int32_t>(t / 5), 5};
              if (t < 200) return Point{25, 5 + static_cast<int32_t>((t - 100) / 5)};
              return Point{25 - static_cast<int32_t>(std::min<uint32_t>(t - 200, 100) / 5), 25};
            }));
  EXPECT_LT(Masked(15, 15), 128);
  EXPECT_EQ(255, Masked(35, 15));

  // Pressed inside the loop the drag would move it.
  canvas.hasSelection = 0;
  tool.mode = kSelectionEllipse;
  log.clear();
  ASSERT_EQ(kResultSuccess, Drag(Point{10, 5}, Point{30, 25}));
  EXPECT_FALSE(Only("ellipse drawn").empty());
  EXPECT_FALSE(Only("ellipse erased").empty());
  EXPECT_EQ(0, Masked(20, 15));
  // Cell (11, 6) is inside the bounding rectangle but outside the ellipse, so a plain rectangle
  // would fail here.
  EXPECT_EQ(255, Masked(11, 6));
}

TEST_F(SelectionGesture, TheWandClickSelectsAtOnce) {
  tool.mode = kSelectionMagicWand;
  // One cell differs in colour from its neighbours, so the wand should select that cell alone.
  Paint(3, 3, 0xFF00FF00);
  ASSERT_EQ(kResultSuccess, Click(Point{3, 3}));
  EXPECT_EQ(0, Masked(3, 3));
  EXPECT_EQ(255, Masked(4, 3));
  EXPECT_TRUE(Only("ui FF000010").empty()) << "a wand click is no drawing gesture";
}

TEST_F(SelectionGesture, TheCanvasViewsPressRunsTheGesture) {
  const uint32_t pressed = plat::MillisecondClock();
  pen.cursor = [pressed](uint32_t now) {
    // Capping the time at 150 ms fixes the end at (19, 14), and the pointer rests there until the
    // release at 200 ms, whatever the size of the clock steps.
    const int32_t t = static_cast<int32_t>(std::min<uint32_t>(now - pressed, 150));
    return Point{4 + t / 10, 4 + t / 15};
  };
  pen.releaseAt = pressed + 200;
  int32_t handled = 0;
  ASSERT_EQ(kResultSuccess, canvas.OnLeftButtonDown(Point{4, 4}, &handled));
  EXPECT_EQ((Rect{4, 4, 19, 14}), SelectedBounds(canvas));
  EXPECT_EQ(0, GetPenServiceHoldCount());
}

TEST_F(SelectionGesture, APressReachedLateStillStartsWhereTheButtonWentDown) {
  // By the time the program handles the press the pointer is at (20, 12)
  // and stays there: the drag ran from (4, 4) to it.
  pen.cursor = [](uint32_t) { return Point{20, 12}; };
  pen.releaseAt = plat::MillisecondClock() + 100;
  int32_t handled = 0;
  // Only the argument carries (4, 4), as the pen reports (20, 12) throughout; a start read from
  // the pen would give an empty drag.
  ASSERT_EQ(kResultSuccess, canvas.OnLeftButtonDown(Point{4, 4}, &handled));
  EXPECT_EQ(1, canvas.hasSelection);
  EXPECT_EQ((Rect{4, 4, 20, 12}), SelectedBounds(canvas));
}

TEST_F(SelectionGesture, OnlyTheToolItselfWorksOnTheSelection) {
  SymmetryCopyCount = 2;
  tool.symmetryIndex = 1;
  // With a nonzero symmetry index the gesture answers success but must leave the selection alone.
  EXPECT_EQ(kResultSuccess, Drag(Point{5, 5}, Point{25, 25}));
  EXPECT_EQ(0, canvas.hasSelection);
  tool.mode = kSelectionPolygon;
  // A trail is started by hand so that the hover has something it could follow; the plain success
  // then comes from the symmetry index, not from a missing trail.
  services.BeginPointTrail(Vec2{1.0f, 1.0f});
  EXPECT_EQ(kResultSuccess, tool.TrackPolygonHover(&canvas));
  SymmetryCopyCount = 1;
  tool.symmetryIndex = 0;

  tool.canvas = nullptr;
  backbone.canvas = nullptr;
  // With the tool's canvas and the backbone's both null there is nothing to work on, and the
  // gesture must report it.
  EXPECT_EQ(kResultBadParameter, tool.TrackSelectionGesture());
}

}  // namespace

namespace {

// A press of the canvas view with the pen following the path for holdMs.
ResultCode PressCanvas(SelectionFixture& f, uint32_t holdMs, const std::function<Point(uint32_t)>& path) {
  const uint32_t start = plat::MillisecondClock();
  // The path is captured by copy, since the pen keeps this function after the call returns, and it
  // receives time counted from the press.
  f.pen.cursor = [start, path](uint32_t now) { return path(now - start); };
  f.pen.releaseAt = start + holdMs;
  int32_t handled = 0;
  return f.canvas.OnLeftButtonDown(path(0), &handled);
}

// The stroke runs along row 15 from column 5 to column 25 in 200 ms, then rests.
Point Across(uint32_t t) { return Point{5 + static_cast<int32_t>(std::min<uint32_t>(t, 200) / 10), 15}; }

}  // namespace

TEST_F(SelectionGesture, TheBrushPaintsThroughThePensStroke) {
  tool.mode = kSelectionBrush;
  ASSERT_EQ(kResultSuccess, tool.SetSize(0.1f));
  // The amount 200 differs from the 0 expected away from the stroke, so any remainder of the old
  // mask would show.
  FillMask([](int32_t, int32_t) { return 200; });
  ASSERT_EQ(kResultSuccess, PressCanvas(*this, 300, Across));
  // Replace: the old selection is gone and the stroke's coverage is masked.
  EXPECT_GT(Masked(15, 15), 128);
  EXPECT_EQ(0, Masked(15, 2));
  EXPECT_EQ(0, Masked(38, 28));
  EXPECT_EQ(1, canvas.hasSelection);
  // The stroke's temporary cells must be gone once it has been merged into the mask.
  EXPECT_EQ(0, AsPaintLayer(canvas.GetCurrentLayer())->GetCells()->IsTransitPresent());
  EXPECT_FALSE(Only("undo 27").empty());
}

TEST_F(SelectionGesture, ThePensEraserEndSubtractsWithTheBrush) {
  tool.mode = kSelectionBrush;
  tool.combine = kCombineAdd;
  ASSERT_EQ(kResultSuccess, tool.SetSize(0.1f));
  // With every cell at 255 an add could change nothing, so a lower amount proves that the stroke
  // subtracted.
  FillMask([](int32_t, int32_t) { return 255; });
  PenInverted = 1;
  // The hook sets the flag again at each call, which keeps the pen inverted for the whole press.
  app.hook = [&] { PenInverted = 1; };
  ASSERT_EQ(kResultSuccess, PressCanvas(*this, 300, Across));
  app.hook = nullptr;
  PenInverted = 0;
  EXPECT_LT(Masked(15, 15), 128) << "the stroke took masked amount away";
  // Row 2 is away from the stroke on row 15 and must keep its full masked amount.
  EXPECT_EQ(255, Masked(15, 2));
  EXPECT_EQ(kCombineAdd, tool.combine) << "the tool's combine is back once the press ends";
}
