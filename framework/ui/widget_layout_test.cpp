/*
 * Checks how a widget's frame follows from its layout spec and its parent's size. A table runs the
 * placement rules through one parent and one child. Separate tests cover a root without a parent,
 * which changes lay the children out again, and the conversion of points and rectangles along the
 * parent chain. Where a spec decides the first frame, it is set before AddChild, since the add
 * computes that frame.
 */
#include <gtest/gtest.h>

#include "framework/ui/widget.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::Place;

// Top and bottom are 0 and 10 in each row, as Spec leaves the y rules at their defaults and fixes
// the height.
struct LayoutCase {
  const char* why;
  int32_t parent_width;
  WidgetLayoutSpec spec;
  int32_t stay_in_parent;
  Rect expected;  // horizontal only; the vertical rules are the same code
};

WidgetLayoutSpec Spec(float x, float width) {
  WidgetLayoutSpec s;
  s.x_value = x;
  s.width_value = width;
  s.height_value = 10;
  return s;
}

// Takes the spec by value and returns the changed copy, so a table row can set a flag inside an
// expression.
template <typename F>
WidgetLayoutSpec With(WidgetLayoutSpec s, F change) {
  change(s);
  return s;
}

TEST(WidgetLayout, RulesAndRounding) {
  // Inset: 200 - 30 gives a width of 170, so x 5 ends at 175. From the right: 200 - 10 puts the
  // left edge at 190, or the right edge there when anchored, which starts the widget at 140. Back
  // from the far edge: 10 + 150 = 160 overshoots 100 by 60, so x 10 becomes -50.
  const LayoutCase cases[] = {
      {"pixels", 200, Spec(12, 30), 0, {12, 0, 42, 10}},
      {"relative width 0.5 of 301: 150.5 rounds to the even 150", 301,
       With(Spec(0, 0.5f), [](auto& s) { s.width_relative = 1; }), 0, {0, 0, 150, 10}},
      {"relative width 0.5 of 303: 151.5 rounds to the even 152", 303,
       With(Spec(0, 0.5f), [](auto& s) { s.width_relative = 1; }), 0, {0, 0, 152, 10}},
      {"inset width", 200, With(Spec(5, 30), [](auto& s) { s.width_inset = 1; }), 0, {5, 0, 175, 10}},
      {"relative x", 200, With(Spec(0.25f, 10), [](auto& s) { s.x_relative = 1; }), 0, {50, 0, 60, 10}},
      {"from the right edge", 200, With(Spec(10, 50), [](auto& s) { s.x_from_right = 1; }), 0, {190, 0, 240, 10}},
      {"from the right, anchored by the right edge", 200, With(Spec(10, 50), [](auto& s) {
         s.x_from_right = 1;
         s.x_anchors_right = 1;
       }),
       0, {140, 0, 190, 10}},
      {"a negative width gives width 0 at x", 200, Spec(20, -15), 0, {20, 0, 20, 10}},
      {"centred: 25.5 rounds to the even 26", 101, With(Spec(3, 50), [](auto& s) { s.x_centred = 1; }), 0,
       {26, 0, 76, 10}},
      {"stay in parent: shifted right onto the near edge", 100, Spec(-5, 25), 1, {0, 0, 25, 10}},
      {"stay in parent: too wide, the right side stays outside", 100, Spec(-5, 150), 1, {0, 0, 150, 10}},
      {"stay in parent: shifted back from the far edge", 100, Spec(10, 150), 1, {-50, 0, 100, 10}},
      {"stay in parent does not move a centred widget", 100, With(Spec(0, 150), [](auto& s) { s.x_centred = 1; }),
       1, {-25, 0, 125, 10}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.why);
    CWidget parent;
    Place(&parent, {0, 0, c.parent_width, 100});
    CWidget* child = new CWidget;
    // Spec and flag go in before AddChild: the frame is read straight after it, without a Layout
    // call.
    child->GetLayoutSpec() = c.spec;
    child->SetStayInParent(c.stay_in_parent);
    ASSERT_EQ(parent.AddChild(child, 0), kResultSuccess);
    EXPECT_EQ(child->GetFrame(), c.expected);
  }
}

TEST(WidgetLayout, ARootWithRelativeRulesKeepsItsFrame) {
  CWidget root;
  Place(&root, {5, 6, 50, 60});
  // Half of a parent's width means nothing without a parent, so Layout succeeds and leaves the
  // frame alone.
  root.GetLayoutSpec().x_relative = 1;
  root.GetLayoutSpec().x_value = 0.5f;
  EXPECT_EQ(root.Layout(0), kResultSuccess);
  EXPECT_EQ(root.GetFrame(), (Rect{5, 6, 50, 60}));
}

// Counts the layouts its children receive.
class CountingWidget : public CWidget {
 public:
  ResultCode Layout(int32_t refresh) override {
    ++layouts;
    return CWidget::Layout(refresh);
  }
  ResultCode OnSized() override {
    ++sized;
    return kResultSuccess;
  }
  int32_t layouts = 0;
  int32_t sized = 0;
};

TEST(WidgetLayout, OnlyASizeChangeLaysOutTheChildren) {
  CWidget root;
  Place(&root, {0, 0, 400, 400});
  CWidget* parent = Place(new CWidget, {10, 10, 110, 110});
  root.AddChild(parent, 0);
  CountingWidget* child = new CountingWidget;
  child->GetLayoutSpec().width_relative = 1;
  child->GetLayoutSpec().width_value = 0.5f;
  child->GetLayoutSpec().height_value = 5;
  parent->AddChild(child, 0);
  EXPECT_EQ(child->GetFrame(), (Rect{0, 0, 50, 5}));
  // Taken after the add, so the later checks count only what the parent's move and resize cause.
  const int32_t layouts = child->layouts;

  parent->MoveBy(30, 5, 0);
  EXPECT_EQ(parent->GetFrame(), (Rect{40, 15, 140, 115}));
  EXPECT_EQ(child->layouts, layouts) << "a pure move leaves the children alone";

  parent->SetSize(60, 100, 0);
  EXPECT_EQ(child->layouts, layouts + 1);
  EXPECT_EQ(child->GetFrame(), (Rect{0, 0, 30, 5}));
  EXPECT_EQ(child->sized, 2) << "once when added, once when its parent's width changed";

  // A position setter drops the relative and centred rules of its axes.
  child->GetLayoutSpec().x_centred = 1;
  child->SetPosition(3, 4, 0);
  EXPECT_EQ(child->GetLayoutSpec().x_centred, 0);
  // The width rule is still relative, so the right edge is 3 + 30. SetWidth then drops that rule
  // too, giving 3 + 7 = 10.
  EXPECT_EQ(child->GetFrame(), (Rect{3, 4, 33, 9}));
  child->SetWidth(7, 0);
  EXPECT_EQ(child->GetLayoutSpec().width_relative, 0);
  EXPECT_EQ(child->GetFrame(), (Rect{3, 4, 10, 9}));
}

TEST(WidgetLayout, ConversionsWalkTheParentChain) {
  CWidget root;
  Place(&root, {100, 100, 500, 500});  // the root adds nothing of its own
  CWidget* middle = Place(new CWidget, {10, 20, 200, 200});
  root.AddChild(middle, 0);
  CWidget* leaf = Place(new CWidget, {3, 4, 50, 50});
  middle->AddChild(leaf, 0);

  Point p{1, 1};
  leaf->LocalToRoot(&p);
  // 1 + 3 + 10 and 1 + 4 + 20: the offsets of leaf and middle, without the root's 100.
  EXPECT_EQ(p, (Point{14, 25}));
  leaf->RootToLocal(&p);
  EXPECT_EQ(p, (Point{1, 1}));
  Rect r{0, 0, 5, 5};
  leaf->LocalRectToScreen(&r);
  EXPECT_EQ(r, (Rect{13, 24, 18, 29})) << "without a window, screen coordinates are the root's";
  leaf->ScreenRectToLocal(&r);
  EXPECT_EQ(r, (Rect{0, 0, 5, 5}));
  p = {0, 0};
  leaf->PointToParent(&p);
  EXPECT_EQ(p, (Point{3, 4}));
  leaf->PointFromParent(&p);
  EXPECT_EQ(p, (Point{0, 0}));
}

}  // namespace
