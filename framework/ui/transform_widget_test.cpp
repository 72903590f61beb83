/*
 * Drives the transformed view through its setters, gestures and input dispatch, and compares
 * state, frames and pixels with values worked out by hand. Tests of plain state use a view without
 * a parent, while drawing tests hang it in a ScreenBackdrop and read back the view's image.
 * Content handlers paint each pixel with its own coordinates, so a wrong mapping shows up as a
 * wrong colour. Scale, rotation and origin are usually stored first, with the fit requested in the
 * last setter, because the frame and image are valid only after it. The windowed tests share a
 * fixture with a native window and check its client rectangle on the screen.
 */
#include "framework/ui/transform_widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/core/cmd_target.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/gesture_record.h"
#include "framework/ui/window_base.h"
#include "platform/windows.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::Place;
using tintora_test::ScreenBackdrop;

// A UI manager that records the announcements and answers as told.
class Announcements : public vCCmdTarget {
 public:
  // The object is the global UI manager for as long as it lives, and the destructor leaves none
  // behind. Two of them must not overlap.
  Announcements() { SetGlobalUIManager(this); }
  ~Announcements() override { SetGlobalUIManager(nullptr); }

  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    // The two parameters together carry a pointer to the sender's float, so writing through it
    // changes the value that the sender goes on to store.
    float* value = PointerFromParam<float>(low, high);
    messages.push_back(message);
    // Recorded before a replacement is written, so values holds what was asked for, not what was
    // answered.
    values.push_back(*value);
    flags.push_back(set);
    if (message == replace_message) *value = replacement;
    // An answer other than 0 cancels the change and comes back as the setter's result.
    return message == cancel_message ? cancel_answer : 0;
  }

  std::vector<uint32_t> messages;
  std::vector<float> values;
  std::vector<int32_t> flags;
  // Message 0 serves as "none": tests set it to switch replacing or cancelling off.
  uint32_t replace_message = 0;
  float replacement = 0.0f;
  uint32_t cancel_message = 0;
  ResultCode cancel_answer = 0;
};

// Content pixels that say where they are.
CPixel Pattern(int32_t x, int32_t y) { return 0xFF000000u | (static_cast<uint32_t>(x) << 8) | static_cast<uint32_t>(y); }

ResultCode DrawPattern(void*, CWidget*, const Rect& rect, CImage* image, int32_t) {
  // The navigator's row 0 is rect.top, so the rectangle's corner is added back below. A partial
  // redraw then paints the same pixels as a full one.
  CImNav nav(image, &rect);
  if (!nav.IsValid()) return kResultOutOfMemory;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    // Column 3 of row 4 becomes 0xFF000304, which stays distinct for coordinates below 256.
    for (int32_t x = 0; x < nav.GetWidth(); ++x) nav.GetRow(y)[x] = Pattern(rect.left + x, rect.top + y);
  }
  return kResultSuccess;
}

// A content child that covers the content with the pattern.
CWidget* AddPatternChild(CXFormWidget* view, int32_t width, int32_t height) {
  CCoWidget* child = new CCoWidget;
  // The child sits at the content's corner, so its own coordinates equal content coordinates.
  Place(child, {0, 0, width, height});
  child->SetDrawHandler(DrawPattern, nullptr);
  view->AddChild(child, 0);
  return child;
}

// Counts the presses a handler got and keeps the last point, in the receiving widget's own
// coordinates.
struct Click {
  int32_t calls = 0;
  Point at;
};

int32_t RecordClick(void* context, CWidget*, CWidget**, Point point) {
  Click* click = static_cast<Click*>(context);
  ++click->calls;
  click->at = point;
  // The 1 claims the press, and DispatchLeftDown is expected to hand it back.
  return 1;
}

// A new view has a draw owed and a container that is visible, does not take the focus on a click
// and has a colour with alpha 0.
TEST(XFormWidget, StartsAsAnUnturnedViewOfNothing) {
  CXFormWidget view;
  EXPECT_EQ(view.GetTypeTag(), MakeTypeTag("xfwg"));
  EXPECT_EQ(view.GetScale(), 1.0f);
  EXPECT_EQ(view.GetRotation(), 0.0f);
  EXPECT_EQ(view.GetEventMask(), 0xFFFFFFFFu);
  EXPECT_EQ(view.GetResizeAnchor(), (Vec2{0.5f, 0.0f}));
  EXPECT_EQ(view.GetNeedsRender(), 1);
  CXFormWidget::CXFWContainer* container = view.GetContainer();
  EXPECT_EQ(container->IsVisible(), 1);
  EXPECT_EQ(container->IsFocusOnClick(), 0);
  uint32_t colour = 0;
  container->GetColour(&colour);
  EXPECT_EQ(colour, 0x00FFFFFFu);
}

// The scale has a lower limit that depends on the content: for 400 x 200 it is 20 / 400 = 0.05.
// Rotations are wrapped into 0 up to but not including 1, so -0.25 becomes 0.75 and 1.25 becomes
// 0.25.
TEST(XFormWidget, ScaleAndRotationSettersKeepTheirLimits) {
  struct Case {
    int32_t content_w, content_h;
    float asked;
    float stored;
  };
  const Case scales[] = {
      {400, 200, 0.001f, 0.05f},  // 20 / the longer side
      {0, 0, 0.0001f, 0.001f},    // empty content
      {400, 200, 7.5f, 7.5f},     // no upper limit
      {100, 400, NAN, 0.05f},     // NaN becomes the limit
  };
  for (const Case& c : scales) {
    CXFormWidget view;
    if (c.content_w > 0) view.GetContainer()->SetSize(c.content_w, c.content_h, 0);
    EXPECT_EQ(view.SetScale(c.asked, 0, 0, 0), kResultSuccess);
    EXPECT_FLOAT_EQ(view.GetScale(), c.stored) << c.asked;
  }
  const float rotations[][2] = {{-0.25f, 0.75f}, {1.0f, 0.0f}, {1.25f, 0.25f}, {0.5f, 0.5f}, {-3.0f, 0.0f}};
  for (const auto& r : rotations) {
    CXFormWidget view;
    // Starting from 0.1 makes sure that an expected 0 was really stored and is not the initial
    // value.
    view.SetRotation(0.1f, 0, 0, 0);
    EXPECT_EQ(view.SetRotation(r[0], 0, 0, 0), kResultSuccess);
    EXPECT_FLOAT_EQ(view.GetRotation(), r[1]) << r[0];
  }
}

// Setters ask the UI manager before they store a value. The receiver may replace the value or
// cancel the change, and an unchanged value is not sent.
TEST(XFormWidget, ChangesAreAnnouncedBeforeTheyAreStored) {
  Announcements ui;
  CXFormWidget view;
  view.GetContainer()->SetSize(100, 100, 0);

  EXPECT_EQ(view.SetScale(1.0f, 0, 0, 0), kResultSuccess);
  EXPECT_TRUE(ui.messages.empty()) << "an unchanged scale is not announced";

  ui.replace_message = CXFormWidget::kMessageScaleChange;
  ui.replacement = 3.0f;
  EXPECT_EQ(view.SetScale(2.0f, 0, 0, 0), kResultSuccess);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.values[0], 2.0f);
  EXPECT_EQ(ui.flags[0], 1) << "the flagged send";
  EXPECT_EQ(view.GetScale(), 3.0f) << "the receiver's value is stored";

  ui.cancel_message = CXFormWidget::kMessageScaleChange;
  // An arbitrary answer that must come through the setter unaltered.
  ui.cancel_answer = 44;
  EXPECT_EQ(view.SetScale(0.5f, 0, 0, 0), 44);
  EXPECT_EQ(view.GetScale(), 3.0f) << "cancelled";

  ui.cancel_message = CXFormWidget::kMessageRotationChange;
  // The pivot lies at (10, 0) while the origin is (0, 0). Seen from the pivot the origin is at
  // (-10, 0), which a quarter turn takes to (0, -10), so the origin ends at (10, -10).
  view.SetPivotOffset({10.0f, 0.0f});
  EXPECT_EQ(view.SetRotation(0.25f, 1, 0, 0), 44);
  EXPECT_EQ(view.GetRotation(), 0.0f);
  EXPECT_NEAR(view.GetOrigin().x, 10.0f, 1e-4f) << "the pivot turn of a cancelled rotation stays";
  EXPECT_NEAR(view.GetOrigin().y, -10.0f, 1e-4f);

  // A new content size announces its scale and a rotation from the sentinel.
  ui.cancel_message = 0;
  ui.replace_message = 0;
  ui.messages.clear();
  ui.values.clear();
  CXFormWidget fresh;
  // The frame is 200 x 100, so content 400 wide gets the scale 200 / 400 = 0.5, and the frame's
  // middle (110, 70) becomes the origin.
  Place(&fresh, {10, 20, 210, 120});
  EXPECT_EQ(fresh.SetContentSize(400, 100, 0), kResultSuccess);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0], CXFormWidget::kMessageScaleChange);
  EXPECT_EQ(ui.values[0], 0.5f) << "the widget width over the content width";
  EXPECT_EQ(ui.messages[1], CXFormWidget::kMessageRotationChange);
  EXPECT_EQ(ui.values[1], 0.0f);
  EXPECT_EQ(fresh.GetOrigin(), (Vec2{110.0f, 70.0f})) << "centred on the widget's old frame";
}

// The pivot point is origin plus offset, here (60, 55), and must not move. Scaling by 1.5 would
// put the origin at (45, 47.5); it is rounded to whole pixels and the offset takes up the
// difference, so the sums stay exact.
TEST(XFormWidget, ScalingAboutThePivotKeepsItAndAWholeOrigin) {
  CXFormWidget view;
  view.GetContainer()->SetSize(100, 100, 0);
  view.SetOrigin({50.0f, 50.0f}, 0, 0);
  view.SetPivotOffset({10.0f, 5.0f});
  view.SetScale(1.5f, 1, 0, 0);
  const Vec2 o = view.GetOrigin();
  const Vec2 p = view.GetPivotOffset();
  EXPECT_EQ(o.x, std::round(o.x));
  EXPECT_EQ(o.y, std::round(o.y));
  EXPECT_FLOAT_EQ(o.x + p.x, 60.0f);
  EXPECT_FLOAT_EQ(o.y + p.y, 55.0f);
}

// The origin is where the middle of the content lies in the view, so a content point is taken
// relative to the middle, scaled, turned and then shifted.
TEST(XFormWidget, TransformRoundTripsAndMapsCorners) {
  CXFormWidget view;
  view.GetContainer()->SetSize(200, 100, 0);
  view.SetOrigin({300.0f, 200.0f}, 0, 0);
  view.SetScale(2.0f, 0, 0, 0);
  view.SetRotation(0.25f, 0, 0, 0);
  const Vec2 corner = view.ContentToView({0.0f, 0.0f});
  // (-100, -50) scaled by 2 and turned a quarter: (100, -200).
  EXPECT_NEAR(corner.x, 400.0f, 1e-3f);
  EXPECT_NEAR(corner.y, 0.0f, 1e-3f);
  const Vec2 back = view.ViewToContent(corner);
  EXPECT_NEAR(back.x, 0.0f, 1e-3f);
  EXPECT_NEAR(back.y, 0.0f, 1e-3f);
  // At scale 2 the content measures 400 x 200; a quarter turn makes that 200 x 400 around (300,
  // 200).
  const RRect bounds = view.ContentRectToViewBounds({0.0f, 0.0f, 200.0f, 100.0f});
  EXPECT_NEAR(bounds.left, 200.0f, 1e-3f);
  EXPECT_NEAR(bounds.right, 400.0f, 1e-3f);
  EXPECT_NEAR(bounds.top, 0.0f, 1e-3f);
  EXPECT_NEAR(bounds.bottom, 400.0f, 1e-3f);
}

// The default anchor (0.5, 0) holds the middle of the top edge. That edge lies at 100 - 50 = 50,
// so with the new height of 150 the middle moves down to 50 + 75 = 125, while x stays.
TEST(XFormWidget, ResizingKeepsTheAnchorInPlace) {
  CXFormWidget view;
  view.GetContainer()->SetSize(200, 100, 0);
  view.SetOrigin({100.0f, 100.0f}, 0, 0);
  EXPECT_EQ(view.ResizeContent(300, 150, 0), kResultSuccess);
  EXPECT_NEAR(view.GetOrigin().x, 100.0f, 1e-4f);
  EXPECT_NEAR(view.GetOrigin().y, 125.0f, 1e-4f) << "the top edge keeps its place";
  EXPECT_EQ(view.GetContainer()->GetWidth(), 300);
}

TEST(XFormWidget, APinchZoomsAtMostAFifthPerStepAndNeverPastThree) {
  CXFormWidget view;
  view.GetContainer()->SetSize(100, 100, 0);
  // The three switches are pan, zoom and turn, in this order; only zooming is on.
  view.SetGestureSwitches(0, 1, 0);
  GestureRecord g;
  CWidget* out = nullptr;
  // A last argument of 0 begins the gesture and records the starting state; 1 continues it.
  view.OnGesture(&out, {0, 0}, &g, 0);
  EXPECT_EQ(out, &view) << "the widget names itself";
  g.scale = 5.0f;
  view.OnGesture(&out, {0, 0}, &g, 1);
  EXPECT_FLOAT_EQ(view.GetScale(), 1.2f);
  view.OnGesture(&out, {0, 0}, &g, 1);
  EXPECT_FLOAT_EQ(view.GetScale(), 1.44f);
  // Six steps of 1.2 reach 2.986 and the seventh would pass 3, so ten more steps are enough to
  // show the upper limit holding.
  for (int i = 0; i < 10; ++i) view.OnGesture(&out, {0, 0}, &g, 1);
  EXPECT_FLOAT_EQ(view.GetScale(), 3.0f);
}

// Movement counts from the values at the gesture's start, not from the previous event.
TEST(XFormWidget, GesturesPanAndTurnFromWhereTheyBegan) {
  CXFormWidget view;
  view.GetContainer()->SetSize(100, 100, 0);
  view.SetOrigin({50.0f, 50.0f}, 0, 0);
  view.SetGestureSwitches(1, 0, 1);
  GestureRecord g;
  // The gesture begins with 5 already on its counter, so the later 15 is a move of 10 and takes
  // the origin from 50 to 60.
  g.dx = 5.0f;
  CWidget* out = nullptr;
  view.OnGesture(&out, {0, 0}, &g, 0);
  g.dx = 15.0f;
  g.dy = -4.0f;
  g.rotation = 0.1f;
  view.OnGesture(&out, {0, 0}, &g, 1);
  EXPECT_FLOAT_EQ(view.GetOrigin().x, 60.0f);
  EXPECT_FLOAT_EQ(view.GetOrigin().y, 46.0f);
  EXPECT_FLOAT_EQ(view.GetRotation(), 0.9f) << "the start less the gesture's turn";
  // The turn is taken from the starting rotation again: 0 - 0.2 wraps to 0.8. Adding it to the
  // last result would give 0.7.
  g.rotation = 0.2f;
  view.OnGesture(&out, {0, 0}, &g, 1);
  EXPECT_FLOAT_EQ(view.GetRotation(), 0.8f);
}

// At scale 2 around (200, 150) the content covers 100 to 300 by 50 to 250 of the backdrop. A press
// goes to a child under the mapped point first, and otherwise to the widget's own handler.
TEST(XFormWidget, PressesReachTheContentMappedOrTheWidgetItself) {
  ScreenBackdrop root(400, 300);
  CXFormWidget* view = new CXFormWidget;
  Place(view, {0, 0, 10, 10});
  root.AddChild(view, 0);
  view->SetContentSize(100, 100, 0);
  view->SetScale(2.0f, 0, 0, 0);
  view->SetOrigin({200.0f, 150.0f}, 1, 0);
  CCoWidget* child = new CCoWidget;
  Place(child, {0, 0, 20, 20});
  view->AddChild(child, 0);
  EXPECT_EQ(view->GetChildCount(), 1);
  // Children given to the view end up in its container, which is why their parent is not the view
  // itself.
  EXPECT_EQ(child->GetParent(), view->GetContainer());

  Click on_child;
  Click on_view;
  child->SetLeftDownHandler(RecordClick, &on_child);
  view->SetLeftDownHandler(RecordClick, &on_view);
  view->SetHitOpacity(0);

  // Content (5, 5) lies at (200 - 100 + 10, 150 - 100 + 10) in the backdrop.
  CWidget* out = nullptr;
  EXPECT_EQ(view->DispatchLeftDown(&out, {110, 60}), 1);
  EXPECT_EQ(on_child.calls, 1);
  EXPECT_EQ(on_child.at, (Point{5, 5}));
  EXPECT_EQ(on_view.calls, 0);

  out = nullptr;
  // Maps to content (75, 75), outside the child's 20 x 20.
  const Point empty{250, 200};
  EXPECT_EQ(view->DispatchLeftDown(&out, empty), 1);
  EXPECT_EQ(on_view.calls, 1) << "an empty part of the content is the widget's own";
  EXPECT_EQ(on_view.at, (Point{empty.x - view->GetFrame().left, empty.y - view->GetFrame().top}));

  // The way back up passes through the same transform: (5, 5) is doubled and added to the
  // content's corner at (100, 50).
  Point to_root{5, 5};
  child->LocalToRoot(&to_root);
  EXPECT_EQ(to_root, (Point{110, 60})) << "the content converts through the view";
  EXPECT_EQ(child->GetRootBackdrop(), &root);
  EXPECT_EQ(child->IsDescendantOf(view), 1);
}

// The cases cover both sides of the limits at 1 and 0.5, the cap at the last level and a pyramid
// without levels.
TEST(XFormWidget, PyramidLevelsAndWeights) {
  struct Case {
    float m;
    int32_t levels;
    int32_t first, second;
  };
  const Case cases[] = {
      {1.0f, 5, -2, -2}, {0.75f, 5, -1, 0}, {0.5f, 5, 0, 1}, {0.3f, 5, 0, 1},
      {0.2f, 5, 1, 2},   {0.01f, 5, 4, 4},  {0.01f, 0, -1, -1},
  };
  for (const Case& c : cases) {
    int32_t first = 0;
    int32_t second = 0;
    CXFormWidget::LevelsForMagnification(c.m, c.levels, &first, &second);
    EXPECT_EQ(first, c.first) << c.m;
    EXPECT_EQ(second, c.second) << c.m;
  }
  // round(frac(log2(1 / 0.75)) x 255) = 106, spread to 0..256.
  EXPECT_EQ(CXFormWidget::LevelWeight(1.0f / 0.75f), (106 * 8454401) >> 23);
  // A step of exactly 2 has no fraction left, so the weight starts again at 0.
  EXPECT_EQ(CXFormWidget::LevelWeight(2.0f), 0);
  // The fraction 0.99993 rounds to 255, which the spreading turns into 256, so the second source
  // can take over fully.
  EXPECT_EQ(CXFormWidget::LevelWeight(1.9999f), 256) << "full weight at the top";
}

// Odd sizes and a half-pixel origin meet the rounding that lets an unscaled, unturned view copy
// whole pixels. Interpolation between neighbours would change the pattern and be counted as wrong.
TEST(XFormWidget, AnUnscaledViewCopiesOddContentPixelForPixel) {
  ScreenBackdrop root(200, 200);
  CXFormWidget* view = new CXFormWidget;
  root.AddChild(view, 0);
  view->SetVisible(1, 0);
  view->SetContentSize(31, 21, 0);
  AddPatternChild(view, 31, 21);
  view->SetOrigin({80.5f, 60.0f}, 1, 0);
  view->Refresh();
  CImage* image = view->GetImage();
  ASSERT_NE(image, nullptr);
  CImNav nav(image);
  ASSERT_TRUE(nav.IsValid());
  // Find content (0, 0) and compare everything from there.
  int32_t ox = -1;
  int32_t oy = -1;
  // The outer condition ends the search once a column is found. The first pattern pixel is opaque
  // black, which differs from the view's empty pixels of value 0.
  for (int32_t y = 0; y < nav.GetHeight() && ox < 0; ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      if (nav.GetRow(y)[x] == Pattern(0, 0)) {
        ox = x;
        oy = y;
        break;
      }
    }
  }
  ASSERT_GE(ox, 0);
  // These stop the test before the loops below could read past a row or past the last row.
  ASSERT_LE(ox + 31, nav.GetWidth());
  ASSERT_LE(oy + 21, nav.GetHeight());
  int32_t wrong = 0;
  for (int32_t y = 0; y < 21; ++y) {
    for (int32_t x = 0; x < 31; ++x) wrong += nav.GetRow(oy + y)[ox + x] != Pattern(x, y) ? 1 : 0;
  }
  EXPECT_EQ(wrong, 0);
  // The left edge belongs at 65; one pixel is allowed for the rounding of the origin.
  EXPECT_NEAR(static_cast<float>(view->GetFrame().left + ox), 80.5f - 15.5f, 1.0f);
}

// Follows a colour change from the child through the content image and the pyramid to the view and
// the screen, without a new fit.
TEST(XFormWidget, AContentChangeInsideTheBoundsOnlyRedrawsTheView) {
  ScreenBackdrop root(300, 300);
  CXFormWidget* view = new CXFormWidget;
  root.AddChild(view, 0);
  view->SetVisible(1, 0);
  view->SetContentSize(64, 64, 0);
  CCoWidget* panel = new CCoWidget;
  Place(panel, {0, 0, 64, 64});
  panel->SetColour(0xFF0000FF, 0);
  view->AddChild(panel, 0);
  // A scale below 1 makes the draw use the pyramid, so the refresh must update its levels as well
  // as the content image.
  view->SetScale(0.75f, 0, 0, 0);
  view->SetRotation(0.1f, 0, 1, 0);
  view->Refresh();
  const Rect frame = view->GetFrame();
  // Without levels the test would pass by a route that does not touch the pyramid.
  ASSERT_GT(view->GetPyramid().GetLevelCount(), 0);

  panel->SetColour(0xFF00FF00, 0);
  EXPECT_FALSE(view->GetContentDirtyRegion().IsEmpty()) << "the content's change waits in the view";
  view->Refresh();
  EXPECT_TRUE(view->GetContentDirtyRegion().IsEmpty());
  EXPECT_EQ(view->GetFrame(), frame) << "neither moved nor resized";
  // The centre of the view shows the new colour, mixed of two levels of one colour.
  const Vec2 centre = view->ContentToView({32.0f, 32.0f});
  CImNav nav(view->GetImage());
  // Mixing equal pixels returns them unchanged, so an exact comparison is possible in spite of two
  // sources.
  EXPECT_EQ(nav.GetRow(static_cast<int32_t>(centre.y))[static_cast<int32_t>(centre.x)], 0xFF00FF00u);
  // And the window shows it too.
  CImNav screen(&root.screen);
  EXPECT_EQ(screen.GetRow(frame.top + static_cast<int32_t>(centre.y))[frame.left + static_cast<int32_t>(centre.x)],
            0xFF00FF00u);
}

TEST(XFormWidget, TheWidgetJustCoversTheTurnedContent) {
  ScreenBackdrop root(400, 400);
  CXFormWidget* view = new CXFormWidget;
  root.AddChild(view, 0);
  view->SetVisible(1, 0);
  view->SetContentSize(100, 50, 0);
  view->SetOrigin({200.0f, 200.0f}, 0, 0);
  view->SetScale(2.0f, 0, 0, 0);
  view->SetRotation(0.25f, 0, 1, 0);
  // 102 x 52 turned a quarter and doubled: 104 x 204 around (200, 200).
  const Rect frame = view->GetFrame();
  // Half of 104 is 52; the fit then adds 1 pixel before and 2 after. The tolerance of 1 absorbs
  // the float error of a quarter turn's sine and cosine.
  EXPECT_NEAR(frame.left, 200 - 52 - 1, 1);
  EXPECT_NEAR(frame.right, 200 + 52 + 2, 1);
  EXPECT_NEAR(frame.top, 200 - 102 - 1, 1);
  EXPECT_NEAR(frame.bottom, 200 + 102 + 2, 1);
  EXPECT_EQ(view->GetImage()->GetWidth(), frame.Width());
  // A completed fit clears the flag, so a draw is no longer owed.
  EXPECT_EQ(view->GetNeedsRender(), 0);
}

ResultCode DrawRamp(void*, CWidget*, const Rect& rect, CImage* image, int32_t) {
  CImNav nav(image, &rect);
  if (!nav.IsValid()) return kResultOutOfMemory;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      // Red is the column and green the row: (10, 20) becomes 0xFF0A1400. The content of 200 x 160
      // keeps both below 256. Unlike Pattern's two values, neighbouring pixels here can be
      // averaged and still name a place in between.
      nav.GetRow(y)[x] = 0xFF000000u | (static_cast<uint32_t>(rect.left + x) << 16) |
                         (static_cast<uint32_t>(rect.top + y) << 8);
    }
  }
  return kResultSuccess;
}

// Reads the content coordinates out of the drawn colours and compares them with ViewToContent, so
// the table-based stepping of the draw is checked against the view's own mapping.
TEST(XFormWidget, ATurnedViewSamplesWhereTheInverseTransformPoints) {
  struct Case {
    float scale, rotation;
  };
  // One source, the content and the first level mixed, two levels mixed.
  const Case cases[] = {{1.0f, 0.1f}, {1.3f, 0.6f}, {0.75f, 0.85f}, {0.4f, 0.3f}};
  for (const Case& c : cases) {
    ScreenBackdrop root(600, 600);
    CXFormWidget* view = new CXFormWidget;
    root.AddChild(view, 0);
    view->SetVisible(1, 0);
    view->SetContentSize(200, 160, 0);
    CCoWidget* ramp = new CCoWidget;
    Place(ramp, {0, 0, 200, 160});
    ramp->SetDrawHandler(DrawRamp, nullptr);
    view->AddChild(ramp, 0);
    view->SetOrigin({300.0f, 300.0f}, 0, 0);
    view->SetScale(c.scale, 0, 0, 0);
    // The last setter asks for the fit, so the origin, scale and rotation take effect in one draw.
    view->SetRotation(c.rotation, 0, 1, 0);
    view->Refresh();
    CImNav nav(view->GetImage());
    ASSERT_TRUE(nav.IsValid());
    int32_t checked = 0;
    int32_t wrong = 0;
    for (int32_t y = 0; y < nav.GetHeight(); y += 3) {
      for (int32_t x = 0; x < nav.GetWidth(); x += 3) {
        const Vec2 p = view->ViewToContent({static_cast<float>(x), static_cast<float>(y)});
        // Well inside, where blurring and the edges play no part.
        const float margin = 4.0f / c.scale;
        if (p.x < margin || p.y < margin || p.x > 200.0f - margin || p.y > 160.0f - margin) continue;
        const CPixel pixel = nav.GetRow(y)[x];
        ++checked;
        const float red = static_cast<float>((pixel >> 16) & 0xFF);
        const float green = static_cast<float>((pixel >> 8) & 0xFF);
        // Reduced sources blur over more content, so the allowance grows as the scale falls: 2.5 /
        // 0.4 = 6.25 steps of colour. At full size or larger one step is enough.
        const float tolerance = c.scale >= 1.0f ? 1.0f : 2.5f / c.scale;
        if ((pixel >> 24) != 0xFF || std::fabs(red - p.x) > tolerance || std::fabs(green - p.y) > tolerance) ++wrong;
      }
    }
    // Guards against a pass in which no pixel lay inside the margins.
    EXPECT_GT(checked, 100) << c.scale;
    EXPECT_EQ(wrong, 0) << "scale " << c.scale << " rotation " << c.rotation;
  }
}

// A handler that answers 0 lets the key travel on. The count shows that the view's own dispatch
// and the container's do not hand the same key to the child twice.
TEST(XFormWidget, KeysReachTheFocusedContentOnce) {
  CXFormWidget view;
  view.SetVisible(1, 0);
  CCoWidget* child = new CCoWidget;
  Place(child, {0, 0, 10, 10});
  view.AddChild(child, 0);
  child->SetFocus(0);
  EXPECT_EQ(view.GetFocusedChild(), child);
  // The lambda has to convert to a plain function pointer and so cannot capture; a static is
  // reachable without it. It is reset below for repeated runs in one process.
  static int32_t keys = 0;
  keys = 0;
  child->SetKeyDownHandler([](void*, CWidget*, CWidget**, int32_t) -> int32_t {
    ++keys;
    return 0;
  }, nullptr);
  CWidget* out = nullptr;
  EXPECT_EQ(view.DispatchKeyDown(&out, 'a'), 0);
  EXPECT_EQ(keys, 1);
}

// When size and position stay the same there is no resize, so the fit itself must empty the old
// drawing before it draws the new one.
TEST(XFormWidget, ATurnThatKeepsTheBoundsLeavesNothingOfTheOldView) {
  ScreenBackdrop root(400, 400);
  CXFormWidget* view = new CXFormWidget;
  root.AddChild(view, 0);
  view->SetVisible(1, 0);
  view->SetContentSize(120, 40, 0);
  CCoWidget* panel = new CCoWidget;
  Place(panel, {0, 0, 120, 40});
  panel->SetColour(0xFFFF0000, 0);
  view->AddChild(panel, 0);
  view->SetOrigin({200.0f, 200.0f}, 0, 0);
  view->SetScale(1.0f, 0, 0, 0);
  // Turns of 0.1 and 0.4 are 36 and 144 degrees: equal sines and opposite cosines, so both have
  // the same bounding box with the content slanted the other way.
  view->SetRotation(0.1f, 0, 1, 0);
  view->Refresh();
  const Rect frame = view->GetFrame();
  view->SetRotation(0.4f, 0, 1, 0);  // the mirror turn: the same bounds
  // If the bounds differed, the resize would be tested instead of the clearing.
  ASSERT_EQ(view->GetFrame(), frame);
  CImNav nav(view->GetImage());
  int32_t stale = 0;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const Vec2 p = view->ViewToContent({static_cast<float>(x), static_cast<float>(y)});
      // Two content units of tolerance leave out the pixels that the draw fills just past the
      // edge.
      const bool outside = p.x < -2.0f || p.y < -2.0f || p.x > 122.0f || p.y > 42.0f;
      if (outside && (nav.GetRow(y)[x] >> 24) != 0) ++stale;
    }
  }
  EXPECT_EQ(stale, 0);
}

TEST(XFormWidget, AQuadIsInvalidatedAlongItsOutline) {
  ScreenBackdrop root(600, 600);
  CXFormWidget* view = new CXFormWidget;
  root.AddChild(view, 0);
  // Drops what adding the view marked, so that the region counted below comes from the quad alone.
  root.ClearDirtyRegion();
  const ViewQuad diamond{{{300.0f, 50.0f}, {550.0f, 300.0f}, {300.0f, 550.0f}, {50.0f, 300.0f}}};
  view->InvalidateQuad(diamond);
  const CRegion& dirty = root.GetDirtyRegion();
  auto covered = [&dirty](int32_t x, int32_t y) {
    for (int32_t i = 0; i < dirty.GetCount(); ++i) {
      const Rect& r = dirty.GetRect(i);
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
  };
  EXPECT_TRUE(covered(300, 300));
  EXPECT_TRUE(covered(300, 50));
  EXPECT_TRUE(covered(549, 300));
  EXPECT_TRUE(covered(300, 549));
  // In the first band, rows 49 to 148, the diamond reaches at most 99 to either side of x = 300,
  // far from x = 60.
  EXPECT_FALSE(covered(60, 60)) << "the bounding box's corners stay clean";
  EXPECT_FALSE(covered(540, 540));
  // Five bands cover rows 49 to 548 and a sixth the remaining two.
  EXPECT_EQ(dirty.GetCount(), 6) << "rows 49 to 551 in bands of 100";
}

// Extreme scales must end in an error or an empty view, not in a crash or an overflow.
TEST(XFormWidget, DegenerateScalesFailCleanly) {
  ScreenBackdrop root(200, 200);
  CXFormWidget* view = new CXFormWidget;
  root.AddChild(view, 0);
  view->SetVisible(1, 0);
  view->SetContentSize(50, 50, 0);
  view->SetOrigin({100.0f, 100.0f}, 1, 0);
  // Far too big a view: its image cannot be made, which is answered.
  EXPECT_NE(view->SetScale(1.0e12f, 0, 1, 0), kResultSuccess);
  // A receiver that sets the scale to 0: a view of nothing, without faults.
  Announcements ui;
  ui.replace_message = CXFormWidget::kMessageScaleChange;
  // Past the setter's lower limit this 0 reaches the divisions by the scale, whose infinities and
  // NaNs the saturating conversions take up.
  ui.replacement = 0.0f;
  view->SetScale(2.0f, 0, 1, 1);
  CWidget* out = nullptr;
  view->DispatchLeftDown(&out, {100, 100});
  // Getting this far is the whole check for the scale of 0.
  SUCCEED();
}

TEST(XFormWidget, QuadRowSpanTakesCornersAndCrossings) {
  ViewQuad diamond{{{10.0f, 0.0f}, {20.0f, 10.0f}, {10.0f, 20.0f}, {0.0f, 10.0f}}};
  float lo = 0.0f;
  float hi = 0.0f;
  // The band holds the left and right corners at y = 10, so they decide the span.
  CXFormWidget::QuadRowSpan(diamond, &lo, &hi, 9.0f, 11.0f);
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 20.0f);
  // No corner lies in this band; the crossings at y = 3, three to each side of x = 10, are the
  // widest.
  CXFormWidget::QuadRowSpan(diamond, &lo, &hi, 2.0f, 3.0f);
  EXPECT_FLOAT_EQ(lo, 7.0f);
  EXPECT_FLOAT_EQ(hi, 13.0f);
  CXFormWidget::QuadRowSpan(diamond, &lo, &hi, 30.0f, 31.0f);
  EXPECT_GT(lo, hi) << "nothing in the band";
}

// A window of its own at (100, 100) whose backdrop holds a windowed view of a
// 50 x 40 content at scale 1.
class WindowedView : public ::testing::Test {
 protected:
  class Window : public CAppWindow {
   public:
    Window() {
      // A real native window is made because the tests read its client rectangle and whether it is
      // shown. The flag marks the handle as belonging to this object.
      SetWindowHandle(plat::CreateNativeWindow());
      owns_handle_ = 1;
    }
  };
  void SetUp() override {
    backdrop_ = new CBackdrop;
    window_.SetBackdrop(backdrop_, 0);
    backdrop_->SetSize(300, 300, 0);
    // The client area of 300 x 300 matches the backdrop, so backdrop coordinates differ from the
    // screen by just (100, 100).
    plat::SetClientRect(window_.GetWindowHandle(), {100, 100, 400, 400});
    view_ = new CXFormWidget;
    backdrop_->AddChild(view_, 0);
    Place(view_, {0, 0, 50, 40});
    view_->SetVisible(1, 0);
    // Follows the placing of the view, whose width gives the scale: 50 / 50 = 1.
    view_->SetContentSize(50, 40, 0);
    AddPatternChild(view_, 50, 40);
  }
  Rect Client() const { return window_.GetClientScreenRect(); }
  Window window_;
  CBackdrop* backdrop_ = nullptr;
  CXFormWidget* view_ = nullptr;
};

// Steps through the windowed life of a view: the first fit, a repeated one, a moved view and a
// changed scale. The window must follow the content without making it jump on the screen.
TEST_F(WindowedView, TheWindowIsSizedAndPlacedAroundTheContent) {
  ASSERT_EQ(view_->SetWindowMode(1, 1), kResultSuccess);
  // The view was fitted at (-2, -2) in its backdrop before: the content
  // (grown by 1) spans 97..149 x 97..139 on the screen.
  EXPECT_EQ(Client(), (Rect{96, 96, 151, 141}));
  EXPECT_EQ(view_->GetPosition(), (Point{0, 0}));
  EXPECT_EQ(view_->GetWidth(), 55);
  // The content's middle is at 123 on the screen and the window begins at 96, which leaves 27.
  EXPECT_EQ(view_->GetOrigin().x, 27.0f) << "the origin is the view's own";
  ASSERT_EQ(view_->UpdateView(1), kResultSuccess);
  EXPECT_EQ(Client(), (Rect{96, 96, 151, 141})) << "a fitted view stays where it is";

  // A view moved inside its backdrop goes back to the corner; the content
  // keeps its place on the screen.
  view_->SetPosition(10, 5, 0);
  ASSERT_EQ(view_->UpdateView(1), kResultSuccess);
  EXPECT_EQ(view_->GetPosition(), (Point{0, 0}));
  EXPECT_EQ(Client(), (Rect{106, 101, 161, 146}));

  // A change waits for the refresh; RedrawAll applies it at once, the
  // backdrop taking the new size first.
  ASSERT_EQ(view_->SetScale(2.0f, 0, 1, 0), kResultSuccess);
  // The fit was made without a refresh, so the new rectangle is merely waiting.
  EXPECT_EQ(Client(), (Rect{106, 101, 161, 146}));
  ASSERT_EQ(view_->RedrawAll(0), kResultSuccess);
  EXPECT_EQ(Client().Width(), view_->GetWidth());
  EXPECT_EQ(backdrop_->GetWidth(), view_->GetWidth());
  EXPECT_EQ(backdrop_->GetHeight(), view_->GetHeight());
}

// An effect that reaches a fixed rectangle of the widget, as a shadow does.
class ReachEffect : public CWidgetEffectBase {
 public:
  // The reach is given relative to the widget's own corner, so negative values lie left of it or
  // above it.
  explicit ReachEffect(const Rect& reach) : reach_(reach) {}
  ResultCode Render(const Rect&, CImage*, int32_t) override { return kResultSuccess; }
  // Both updates set the same rectangle, so the extent does not depend on which one the widget
  // calls.
  ResultCode UpdateFromContent(CImage*) override { return UpdateShape(); }
  ResultCode UpdateShape() override {
    SetRect(reach_);
    return kResultSuccess;
  }

 private:
  Rect reach_;
};

TEST_F(WindowedView, EffectsReachingLeftOrAboveTheViewMoveItInAndGrowTheWindow) {
  // 6 to the left and 4 above; what reaches right or below changes nothing.
  ASSERT_EQ(view_->SetEffect0(new ReachEffect({-6, -4, 70, 50}), 0, 0), kResultSuccess);
  ASSERT_EQ(view_->SetWindowMode(1, 1), kResultSuccess);
  // The window grows by the overhang, 96 - 6 = 90 and 96 - 4 = 92, and the view moves in by the
  // same amount.
  EXPECT_EQ(view_->GetPosition(), (Point{6, 4}));
  EXPECT_EQ(view_->GetWidth(), 55) << "the view keeps the size of its content";
  // The content stays where it was on the screen (97..149 x 97..139).
  EXPECT_EQ(Client(), (Rect{90, 92, 151, 141}));
  EXPECT_EQ(view_->GetExtent().left, 0);
  EXPECT_EQ(view_->GetExtent().top, 0);
  // A second fit first takes the view back to the corner and then in again, so the two moves must
  // cancel out and not add up.
  ASSERT_EQ(view_->UpdateView(1), kResultSuccess);
  EXPECT_EQ(Client(), (Rect{90, 92, 151, 141})) << "a fitted view stays where it is";
  EXPECT_EQ(view_->GetPosition(), (Point{6, 4}));
}

// In window mode a pan moves the window and leaves the origin alone.
TEST_F(WindowedView, APanMovesTheWindowInsideItsWorkArea) {
  ASSERT_EQ(view_->SetWindowMode(1, 1), kResultSuccess);
  GestureRecord pan;
  CWidget* out = nullptr;
  view_->OnGesture(&out, {0, 0}, &pan, 0);
  // The window moves by whole pixels, so 10.4 takes its left edge from 96 to 106.
  pan.dx = 10.4f;
  pan.dy = -5.0f;
  view_->OnGesture(&out, {0, 0}, &pan, 1);
  EXPECT_EQ(Client(), (Rect{106, 91, 161, 136}));
  const Vec2 origin = view_->GetOrigin();
  // Far past the right edge of the work area at 1920, so the window is pushed back until its right
  // side lies there. The vertical move of -5 still applies.
  pan.dx = 3000.0f;
  view_->OnGesture(&out, {0, 0}, &pan, 1);
  EXPECT_EQ(Client(), (Rect{1920 - 55, 91, 1920, 136})) << "pushed back by the overshoot, its size kept";
  EXPECT_EQ(view_->GetOrigin().x, origin.x) << "the content does not move in its window";
  EXPECT_EQ(out, view_);
}

// Hiding the view hides its native window, and showing the view brings it back.
TEST_F(WindowedView, TheWindowShowsWithTheView) {
  ASSERT_EQ(view_->SetWindowMode(1, 1), kResultSuccess);
  window_.Show(1);
  view_->SetVisible(0, 0);
  EXPECT_FALSE(plat::IsNativeWindowShown(window_.GetWindowHandle()));
  view_->SetVisible(1, 0);
  EXPECT_TRUE(plat::IsNativeWindowShown(window_.GetWindowHandle()));
}

}  // namespace
