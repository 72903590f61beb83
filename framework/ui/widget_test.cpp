#include "framework/ui/widget.h"

#include <gtest/gtest.h>

#include "framework/ui/backdrop.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::NewContainer;
using tintora_test::NewPanel;
using tintora_test::Place;

vCString Text(const char16_t* text) { return vCString(text); }

TEST(Widget, NewWidgetIsInvisibleActiveOpaqueAndTakesOnlyMessages) {
  CWidget widget;
  EXPECT_EQ(widget.GetTypeTag(), 0x77646774u);
  EXPECT_EQ(widget.IsVisible(), 0);
  EXPECT_EQ(widget.IsActive(), 1);
  EXPECT_EQ(widget.GetOpacity(), 255u);
  EXPECT_EQ(widget.GetEventMask(), 0x80u);
  EXPECT_EQ(widget.IsFocusOnClick(), 1);
  EXPECT_EQ(widget.GetPropagateOpacity(), 1);
  EXPECT_EQ(widget.HitTest({0, 0}), 0);
  widget.SetHitOpacity(1);
  EXPECT_EQ(widget.HitTest({0, 0}), 1);
}

TEST(Widget, ChildrenGoInAtTheFront) {
  CWidget parent;
  CWidget* a = new CWidget;
  CWidget* b = new CWidget;
  CWidget* c = new CWidget;
  ASSERT_EQ(parent.AddChild(a, 0), kResultSuccess);
  ASSERT_EQ(parent.AddChild(b, 0), kResultSuccess);
  ASSERT_EQ(parent.AddChild(c, 0), kResultSuccess);
  EXPECT_EQ(parent.GetChild(0), c);
  EXPECT_EQ(parent.GetChild(2), a);
  EXPECT_EQ(a->GetParent(), &parent);
  EXPECT_EQ(parent.GetChild(99), a) << "the index is clamped";

  CWidget* d = new CWidget;
  ASSERT_EQ(parent.InsertChild(d, 40, 0), kResultSuccess);
  EXPECT_EQ(parent.IndexOfChild(d), 3) << "past the end appends";
  CWidget* e = new CWidget;
  ASSERT_EQ(parent.InsertChild(e, -3, 0), kResultSuccess);
  EXPECT_EQ(parent.IndexOfChild(e), 0);
  EXPECT_EQ(parent.InsertChild(nullptr, 0, 0), kResultBadParameter);
  EXPECT_EQ(parent.CountWidgets(), 6);

  EXPECT_EQ(a->MakeFirstChild(0), kResultSuccess);
  EXPECT_EQ(parent.GetChild(0), a);
  // b sits at index 3 now (a e c b d); c goes directly in front of d.
  EXPECT_EQ(parent.MoveChildBefore(c, d, 0), kResultSuccess);
  EXPECT_EQ(parent.IndexOfChild(c) + 1, parent.IndexOfChild(d));
  EXPECT_EQ(a->MakeLastChild(0), kResultSuccess);
  EXPECT_EQ(parent.GetChild(5), a);
  EXPECT_EQ(parent.GetChild(0), e);
  EXPECT_EQ(parent.CountWidgets(), 6);
}

TEST(Widget, FindByNameAndIdWalkDepthFirst) {
  CWidget root;
  root.SetName(Text(u"root"));
  CWidget* first = new CWidget;
  CWidget* inner = new CWidget;
  CWidget* second = new CWidget;
  inner->SetName(Text(u"target"));
  inner->SetResourceId(7);
  second->SetName(Text(u"target"));
  second->SetResourceId(7);
  first->SetName(Text(u"first"));
  second->SetResourceId(7);
  root.AddChild(second, 0);
  root.AddChild(first, 0);  // first is at index 0, second at 1
  first->AddChild(inner, 0);
  EXPECT_EQ(root.FindByName(Text(u"target")), inner);
  EXPECT_EQ(root.FindById(7), inner);
  EXPECT_EQ(root.FindByName(Text(u"none")), nullptr);
  CWidget unnamed;
  EXPECT_EQ(unnamed.FindByName(vCString()), &unnamed) << "two empty names are equal";
  EXPECT_EQ(inner->FindAncestorByName(Text(u"root")), &root);
  EXPECT_EQ(inner->HasAncestorNamed(Text(u"target")), 0) << "the widget itself is not an ancestor";
  EXPECT_EQ(inner->IsDescendantOf(&root), 1);
  EXPECT_EQ(root.IsDescendantOf(inner), 0);
}

// Counts its destructions, so that a user object is seen to end as itself.
class EndCounter : public vCCmdTarget {
 public:
  explicit EndCounter(int32_t* ends) : ends_(ends) {}
  ~EndCounter() override { ++*ends_; }

 private:
  int32_t* ends_;
};

TEST(Widget, UserObjectsAndData) {
  int32_t ends = 0;
  {
    CWidget widget;
    EXPECT_EQ(widget.DeleteUserObject(8), kResultBadParameter);
    EXPECT_EQ(widget.DeleteUserObject(-1), kResultBadParameter);
    EXPECT_EQ(widget.DeleteUserObject(3), kResultHandled);
    widget.SetUserObject(3, new EndCounter(&ends));
    EXPECT_EQ(widget.DeleteUserObject(3), kResultSuccess);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(widget.GetUserObject(3), nullptr);
    widget.SetUserObject(5, new EndCounter(&ends));  // deleted with the widget
  }
  EXPECT_EQ(ends, 2);
  CWidget widget;

  EXPECT_EQ(widget.SetUserData(8, 1, 2), 0);
  EXPECT_EQ(widget.SetUserData(2, -1, 0x12345678), 1);
  EXPECT_EQ(widget.GetUserData(2), 0x12345678FFFFFFFFll);
  EXPECT_EQ(widget.GetUserData(9), 0);
}

TEST(Widget, VisibilityInvalidatesAndRefreshesOnlyWhenAsked) {
  CBackdrop root;
  ASSERT_EQ(root.SetSize(100, 100, 0), kResultSuccess);
  root.SetReady();
  CCoWidget* panel = NewPanel(&root, {10, 10, 30, 30}, 0xFF00FF00);
  root.Refresh();
  const int32_t count = root.GetRefreshCount();

  panel->SetVisible(1, 0);
  EXPECT_EQ(root.GetRefreshCount(), count) << "no change, no refresh";
  EXPECT_TRUE(root.GetDirtyRegion().IsEmpty());
  panel->SetVisible(1, 1);
  EXPECT_EQ(root.GetRefreshCount(), count + 1) << "the refresh flag refreshes even without a change";

  panel->SetVisible(0, 0);
  EXPECT_EQ(root.GetDirtyRegion().GetBounds(), (Rect{10, 10, 30, 30}));
  root.ClearDirtyRegion();
  panel->SetOpacity(100, 0);
  EXPECT_TRUE(root.GetDirtyRegion().IsEmpty()) << "an invisible widget invalidates nothing";
}

TEST(Widget, DeletingAndDetachingChildren) {
  CBackdrop root;
  ASSERT_EQ(root.SetSize(100, 100, 0), kResultSuccess);
  CCoWidget* a = NewPanel(&root, {0, 0, 10, 10}, 0xFF000000);
  CCoWidget* b = NewPanel(&root, {50, 50, 60, 70}, 0xFF000000);
  b->SetName(Text(u"b"));
  a->SetFocus(0);
  EXPECT_EQ(root.GetFocusWidget(), a);
  root.ClearDirtyRegion();

  EXPECT_EQ(root.DeleteChildByName(Text(u"b"), 0), kResultSuccess);
  EXPECT_EQ(root.GetDirtyRegion().GetBounds(), (Rect{50, 50, 60, 70})) << "the deleted child's area is redrawn";
  EXPECT_EQ(root.DeleteChildById(12345, 0), kResultSuccess) << "nothing to delete";
  EXPECT_EQ(root.GetChildCount(), 1);

  ASSERT_EQ(a->DetachFromParent(0), kResultSuccess);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(root.GetFocusedChild(), nullptr) << "a detached child leaves the focus chain";
  CWidget other;
  ASSERT_EQ(a->MoveToParent(&other, 0), kResultSuccess);
  EXPECT_EQ(other.GetChild(0), a);
  EXPECT_EQ(a->MoveToParent(nullptr, 0), kResultBadParameter);
  EXPECT_EQ(root.GetFocusWidget(), nullptr) << "a widget taken out of the tree is no longer the focus widget";
  CCoWidget* c = NewPanel(&root, {0, 0, 10, 10}, 0xFF000000);
  CCoWidget* inner = NewPanel(c, {0, 0, 5, 5}, 0xFF000000);
  inner->SetFocus(0);
  EXPECT_EQ(root.GetFocusWidget(), inner);
  root.DeleteChild(c, 0);
  EXPECT_EQ(root.GetFocusWidget(), nullptr) << "nor is a destroyed one";
}

TEST(Widget, DestroyingTheCaptureWidgetReleasesTheCapture) {
  CWidget* widget = new CWidget;
  SetDragCaptureWidget(widget);
  SetGestureWidget(widget);
  delete widget;
  EXPECT_EQ(GetDragCaptureWidget(), nullptr);
  EXPECT_EQ(GetGestureWidget(), nullptr);
}

TEST(Widget, ChildAtPointFindsTheFrontMostHitWidget) {
  CWidget root;
  Place(&root, {0, 0, 100, 100});
  CCoWidget* back = NewPanel(&root, {0, 0, 50, 50}, 0xFF000000);
  CCoWidget* front = NewPanel(&root, {20, 20, 70, 70}, 0xFF000000);
  CCoWidget* inner = NewPanel(front, {5, 5, 10, 10}, 0xFF000000);
  EXPECT_EQ(root.ChildAtPoint({21, 21}), front);
  EXPECT_EQ(root.ChildAtPoint({26, 26}), inner);
  EXPECT_EQ(root.ChildAtPoint({10, 10}), back);
  EXPECT_EQ(root.ChildAtPoint({90, 90}), nullptr) << "a plain widget without hit opacity is not hit";
  front->SetActive(0);
  EXPECT_EQ(root.ChildAtPoint({26, 26}), back) << "an inactive widget and its children are passed over";
  EXPECT_EQ(root.ChildAtPoint({-1, 5}), nullptr);
}

}  // namespace
