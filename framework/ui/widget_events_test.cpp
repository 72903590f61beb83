#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_test_support.h"

namespace {

using tintora_test::NewPanel;
using tintora_test::Place;

// Every handler call as "name:kind x,y" in call order.
struct Journal {
  std::vector<std::string> calls;
  CWidget* store_out = nullptr;  // stored by the next press handler
  int32_t answer = 0;
};

std::string NameOf(CWidget* widget) { return widget->GetName().ToNarrow(); }

int32_t Press(void* context, CWidget* widget, CWidget** out, Point p) {
  Journal* journal = static_cast<Journal*>(context);
  journal->calls.push_back(NameOf(widget) + ":" + std::to_string(p.x) + "," + std::to_string(p.y));
  if (journal->store_out != nullptr) *out = journal->store_out;
  return journal->answer;
}

int32_t Key(void* context, CWidget* widget, CWidget**, int32_t key) {
  static_cast<Journal*>(context)->calls.push_back(NameOf(widget) + ":" + std::to_string(key));
  return 0;
}

int32_t Beat(void* context, CWidget* widget) {
  static_cast<Journal*>(context)->calls.push_back(NameOf(widget));
  return 0;
}

int32_t Message(void* context, CWidget* widget, uint32_t, CWidget*, int32_t, int32_t) {
  static_cast<Journal*>(context)->calls.push_back(NameOf(widget));
  return 0;
}

int32_t Drag(void* context, CWidget* widget, CWidget**, Point p, int32_t phase) {
  static_cast<Journal*>(context)->calls.push_back(NameOf(widget) + ":drag" + std::to_string(phase) + " " +
                                                  std::to_string(p.x) + "," + std::to_string(p.y));
  return 1;
}

int32_t Gesture(void* context, CWidget* widget, CWidget** out, Point, const GestureRecord*, int32_t phase) {
  static_cast<Journal*>(context)->calls.push_back(NameOf(widget) + ":g" + std::to_string(phase));
  if (phase == 0) *out = widget;  // claims the gesture
  return 0;
}

// root (0,0 200x200) with children a (10,10 100x100, front) and b (50,50 100x100);
// a has a child a1 at (5,5 20x20).
struct Tree {
  Tree() {
    root.SetName(vCString(u"root"));
    Place(&root, {0, 0, 200, 200});
    b = NewPanel(&root, {50, 50, 150, 150}, 0xFF000000);
    a = NewPanel(&root, {10, 10, 110, 110}, 0xFF000000);
    a1 = NewPanel(a, {5, 5, 25, 25}, 0xFF000000);
    a->SetName(vCString(u"a"));
    b->SetName(vCString(u"b"));
    a1->SetName(vCString(u"a1"));
    for (CWidget* w : {static_cast<CWidget*>(&root), static_cast<CWidget*>(a), static_cast<CWidget*>(b),
                       static_cast<CWidget*>(a1)}) {
      w->SetFocusOnClick(0);
    }
  }
  CWidget root;
  CCoWidget* a;
  CCoWidget* b;
  CCoWidget* a1;
};

TEST(WidgetEvents, AWidgetWithoutMouseBitsShieldsItsChildren) {
  Tree t;
  Journal j;
  t.a1->SetLeftDownHandler(Press, &j);
  t.a->SetLeftDownHandler(Press, &j);
  CWidget* out = nullptr;
  EXPECT_EQ(t.root.DispatchLeftDown(&out, {20, 20}), 0);
  EXPECT_TRUE(j.calls.empty()) << "the root's mask is the default 0x80";
  EXPECT_EQ(t.root.DispatchKeyDown(&out, 65), 0);

  t.root.AddEventMask(kMaskLeft, 0);
  t.root.DispatchLeftDown(&out, {20, 20});
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a1:5,5", "a:10,10"})) << "deepest first, own coordinates";
}

TEST(WidgetEvents, PressesGoFrontFirstAndStopAtTheOutWidget) {
  Tree t;
  t.root.AddEventMask(kMaskLeft, 0);
  Journal j;
  t.a->SetLeftDownHandler(Press, &j);
  t.b->SetLeftDownHandler(Press, &j);
  t.root.SetLeftDownHandler(Press, &j);
  t.root.SetHitOpacity(1);
  CWidget* out = nullptr;
  EXPECT_EQ(t.root.DispatchLeftDown(&out, {60, 60}), 0);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a:50,50", "b:10,10", "root:60,60"}))
      << "overlapping children: the lower index is asked first, then the next";

  j.calls.clear();
  j.store_out = t.a;
  out = nullptr;
  EXPECT_EQ(t.root.DispatchLeftDown(&out, {60, 60}), 0);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a:50,50"})) << "a set out widget stops siblings and parent";
  EXPECT_EQ(out, t.a);

  j.calls.clear();
  j.store_out = nullptr;
  j.answer = 9;
  out = nullptr;
  EXPECT_EQ(t.root.DispatchLeftDown(&out, {60, 60}), 9) << "a handler's answer passes up unchanged";
  EXPECT_EQ(j.calls.size(), 1u);

  j.calls.clear();
  out = nullptr;
  t.a->SetVisible(0, 0);
  t.root.DispatchLeftDown(&out, {60, 60});
  EXPECT_EQ(j.calls, (std::vector<std::string>{"b:10,10"})) << "an invisible widget takes no part";
  out = nullptr;
  EXPECT_EQ(t.root.DispatchLeftDown(&out, {300, 10}), 0) << "outside the frame";
}

// A widget that maps points for content of its own, as a transform view does:
// its parent must reach it through its own dispatch of each kind.
class MappingWidget : public CCoWidget {
 public:
  int32_t DispatchLeftDown(CWidget** out, Point p) override { return Note("down", out, p); }
  int32_t DispatchLeftUp(CWidget** out, Point p) override { return Note("up", out, p); }
  int32_t DispatchMouseMove(CWidget** out, Point p) override { return Note("move", out, p); }
  int32_t DispatchWheel(CWidget** out, int32_t, int32_t v, Point p) override {
    return Note("wheel" + std::to_string(v), out, p);
  }
  std::vector<std::string> seen;

 private:
  int32_t Note(const std::string& what, CWidget**, Point p) {
    seen.push_back(what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    return 0;
  }
};

TEST(WidgetEvents, ChildrenTakePointerEventsThroughTheirOwnDispatch) {
  CWidget root;
  Place(&root, {0, 0, 200, 200});
  root.AddEventMask(kMaskLeft | kMaskMouseMove | kMaskWheel, 0);
  MappingWidget* view = Place(new MappingWidget, {20, 30, 120, 130});
  root.AddChild(view, 0);
  CWidget* out = nullptr;
  root.DispatchLeftDown(&out, {25, 35});
  root.DispatchMouseMove(&out, {26, 36});
  root.DispatchLeftUp(&out, {27, 37});
  root.DispatchWheel(&out, 0, -1, {28, 38});
  // The points reach the child in its parent's coordinates: mapping them is its own work.
  EXPECT_EQ(view->seen, (std::vector<std::string>{"down 25,35", "move 26,36", "up 27,37", "wheel-1 28,38"}));
}

TEST(WidgetEvents, APressFocusesAndNamesTheWidget) {
  CBackdrop root;
  ASSERT_EQ(root.SetSize(200, 200, 0), kResultSuccess);
  CCoWidget* panel = NewPanel(&root, {10, 10, 60, 60}, 0xFF000000);
  panel->AddEventMask(kMaskLeft, 1);
  CWidget* out = nullptr;
  EXPECT_EQ(root.DispatchLeftDown(&out, {20, 20}), 0);
  EXPECT_EQ(out, panel) << "focused by the press, returned in the out widget";
  EXPECT_EQ(root.GetFocusWidget(), panel);
  EXPECT_EQ(panel->IsInFocusChain(), 1);
}

TEST(WidgetEvents, KeysTravelTheFocusChainDeepestFirst) {
  CBackdrop root;
  root.SetName(vCString(u"root"));
  ASSERT_EQ(root.SetSize(200, 200, 0), kResultSuccess);
  CCoWidget* a = NewPanel(&root, {0, 0, 100, 100}, 0xFF000000);
  CCoWidget* a1 = NewPanel(a, {0, 0, 50, 50}, 0xFF000000);
  CCoWidget* b = NewPanel(&root, {100, 0, 200, 100}, 0xFF000000);
  a->SetName(vCString(u"a"));
  a1->SetName(vCString(u"a1"));
  b->SetName(vCString(u"b"));
  Journal j;
  for (CWidget* w : {static_cast<CWidget*>(a), static_cast<CWidget*>(a1), static_cast<CWidget*>(b)})
    w->SetKeyDownHandler(Key, &j);
  root.SetKeyDownHandler(Key, &j);

  a1->SetFocus(0);
  CWidget* out = nullptr;
  root.DispatchKeyDown(&out, 13);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a1:13", "a:13", "root:13"}));
  EXPECT_EQ(b->IsInFocusChain(), 0);

  // An invisible widget breaks the chain: nothing is stored from it upwards.
  b->SetVisible(0, 0);
  b->SetFocus(0);
  EXPECT_EQ(root.GetFocusWidget(), a1);
}

// The application hears focus changes as application messages.
class FocusListener : public vCCmdTarget {
 public:
  int32_t HandleAppMessage(uint32_t message, vCCmdTarget* sender, int32_t, int32_t) override {
    if (message == 0xF0000000u || message == 0xF0000001u) heard.push_back({message, sender});
    return 0;
  }
  std::vector<std::pair<uint32_t, vCCmdTarget*>> heard;
};

TEST(WidgetEvents, FocusChangesAreAnnounced) {
  CAppBase app;
  FocusListener listener;
  app.AddListener(&listener);
  CBackdrop root;
  ASSERT_EQ(root.SetSize(100, 100, 0), kResultSuccess);
  CCoWidget* a = NewPanel(&root, {0, 0, 10, 10}, 0xFF000000);
  CCoWidget* b = NewPanel(&root, {20, 0, 30, 10}, 0xFF000000);
  a->SetFocus(1);
  b->SetFocus(0);
  b->SetFocus(1);  // already focused: nothing
  using Heard = std::vector<std::pair<uint32_t, vCCmdTarget*>>;
  EXPECT_EQ(listener.heard, (Heard{{0xF0000001u, nullptr}, {0xF0000000u, a}, {0xF0000001u, a}}));
  app.RemoveListener(&listener);
}

TEST(WidgetEvents, TimersMessagesAndHeartbeatsVisitTheTree) {
  Tree t;
  Journal j;
  t.root.SetHeartbeatHandlerTree(Beat, &j, 0);
  EXPECT_TRUE(t.root.GetHandlerFunction(kEventHeartbeat) == nullptr)
      << "a tree setter at a widget whose mask lacks the bit changes nothing below it";
  EXPECT_TRUE(t.a1->GetHandlerFunction(kEventHeartbeat) == nullptr);

  t.root.AddEventMask(kMaskHeartbeat, 0);
  t.a->AddEventMask(kMaskHeartbeat, 0);
  t.b->AddEventMask(kMaskHeartbeat, 0);
  t.root.SetHeartbeatHandlerTree(Beat, &j, 1);
  EXPECT_TRUE(t.root.GetHandlerFunction(kEventHeartbeat) == nullptr) << "skip-self";
  EXPECT_FALSE(t.a->GetHandlerFunction(kEventHeartbeat) == nullptr) << "children get it with skip-self off";
  EXPECT_TRUE(t.a1->GetHandlerFunction(kEventHeartbeat) == nullptr) << "a1 does not take heartbeats";
  EXPECT_EQ(t.root.DispatchHeartbeat(), 0);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"b", "a"})) << "the back-most child first";

  j.calls.clear();
  t.root.SetMessageHandlerTree(Message, &j, 0);
  EXPECT_EQ(t.root.DispatchMessage(0x1234, nullptr, 0, 0), 0);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"root", "a", "a1", "b"})) << "parents before their children";

  EXPECT_EQ(t.root.GetHandlerFunction(16), nullptr);
  EXPECT_EQ(t.root.GetHandlerContext(-1), nullptr);
}

int32_t CloseMainWindow(void* context, CWidget* widget) {
  static_cast<Journal*>(context)->calls.push_back(NameOf(widget));
  SetMainWindow(nullptr);
  return 0;
}

TEST(WidgetEvents, AHeartbeatThatClosesTheMainWindowEndsTheWalk) {
  CAppBase app;
  CWindowBase window;
  SetMainWindow(&window);
  Tree t;
  Journal j;
  for (CWidget* w : {static_cast<CWidget*>(&t.root), static_cast<CWidget*>(t.a), static_cast<CWidget*>(t.b)})
    w->AddEventMask(kMaskHeartbeat, 0);
  t.a->SetHeartbeatHandler(Beat, &j);
  t.b->SetHeartbeatHandler(CloseMainWindow, &j);
  EXPECT_EQ(t.root.DispatchHeartbeat(), 0);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"b"})) << "b, at the back, goes first and closes the window";
  SetMainWindow(nullptr);
}

TEST(WidgetEvents, ADragHandlerTakesThePressAndTheCapture) {
  Tree t;
  t.root.AddEventMask(kMaskLeft, 0);
  Journal j;
  t.a1->SetDragHandler(Drag, &j);
  t.a1->AddEventMask(kMaskLeft, 1);
  EXPECT_EQ(t.a1->GetEventMask() & 0x178u, 0x178u);
  CWidget* out = nullptr;
  EXPECT_EQ(t.root.DispatchLeftDown(&out, {17, 18}), 1);
  EXPECT_EQ(GetDragCaptureWidget(), t.a1);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a1:drag0 2,3"}));
  SetDragCaptureWidget(nullptr);
}

TEST(WidgetEvents, TheModalTopFollowsMovesOutsideItself) {
  Tree t;
  t.root.AddEventMask(kMaskMouseMove | kMaskLeft, 0);
  Journal j;
  t.a1->SetMouseMoveHandler(Press, &j);
  t.a1->SetLeftUpHandler(Press, &j);
  CBackdrop stack_owner;
  stack_owner.PushModal(t.a1);
  CWidget* out = nullptr;
  // Straight to the modal widget, with a point far outside it (its parent's coordinates).
  EXPECT_EQ(t.a1->DispatchMouseMove(&out, {90, 90}), 0);
  EXPECT_EQ(t.a1->DispatchLeftUp(&out, {90, 90}), 0);
  EXPECT_EQ(t.a1->DispatchLeftDown(&out, {90, 90}), 0);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a1:85,85", "a1:85,85"})) << "moves and left releases only";
  EXPECT_EQ(stack_owner.PopModal(), 0);
  EXPECT_EQ(stack_owner.PopModal(), 0);
  j.calls.clear();
  t.a1->DispatchMouseMove(&out, {90, 90});
  EXPECT_TRUE(j.calls.empty());
}

TEST(WidgetEvents, AGestureIsClaimedAtItsBeginAndFollowedThere) {
  Tree t;
  t.root.AddEventMask(kMaskGesture, 0);
  Journal j;
  t.a1->SetGestureHandler(Gesture, &j);
  t.a1->AddEventMask(kMaskGesture, 1);
  t.b->SetGestureHandler(Gesture, &j);
  CWidget* out = nullptr;
  EXPECT_EQ(t.root.DispatchGesture(&out, {17, 17}, nullptr, 0), 0);
  EXPECT_EQ(GetGestureWidget(), t.a1);
  out = nullptr;
  t.root.DispatchGesture(&out, {120, 120}, nullptr, 1);  // over b now, still a1's gesture
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a1:g0", "a1:g1"}));
  SetGestureWidget(nullptr);
}

TEST(WidgetEvents, FindDeepestAtNamesTheDeepestHitWidget) {
  Tree t;
  CWidget* out = nullptr;
  t.root.FindDeepestAt(&out, {17, 17});
  EXPECT_EQ(out, t.a1);
  out = nullptr;
  t.root.FindDeepestAt(&out, {140, 140});
  EXPECT_EQ(out, t.b);
}

}  // namespace
