/*
 * Drives the plug-in on one thread with a fake window and a clock moved by hand. The tests feed
 * contacts in, look at the queued records without removing them, then take them and check what
 * reached the window. Limits are tried exactly at their value and just beyond it.
 */
#include "framework/ui/stylus_plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/clock.h"

namespace {

struct GestureCall {
  GestureRecord data;
  Point pivot;
  int32_t phase;
};

class FakeWindow : public StylusWindow {
 public:
  // Not (0, 0), so that a mix-up of screen and client pixels shows in the pivot.
  Point origin{10, 20};
  bool mouse_end = false;
  int32_t pen_downs = 0;
  std::vector<GestureCall> gestures;
  Point ClientOrigin() override { return origin; }
  bool MouseEndWaiting() override { return mouse_end; }
  void PenDownEvent() override { ++pen_downs; }
  void Gesture(const GestureRecord& g, float, float, Point pivot, int32_t phase) override {
    gestures.push_back({g, pivot, phase});
  }
};

class StylusPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ManualClock::Reset();
    // A global shared with other code, so it is set afresh for each test.
    GestureSwitch = 1;
    // Without this no tap would wait and no pen down would be posted.
    plugin.SetAttached(1);
  }
  static StylusSample At(int32_t id, float x, float y) {
    StylusSample s;
    s.id = id;
    s.x = x;
    s.y = y;
    s.pressure = 0.6f;
    return s;
  }
  // Lists the waiting record types, oldest first, and leaves the queue as it is; PeekRecord
  // returns false past the last one.
  std::vector<int32_t> Types() {
    std::vector<int32_t> types;
    StylusRecord r;
    for (int32_t i = 0; plugin.PeekRecord(i, r); ++i) types.push_back(r.type);
    return types;
  }
  // Tests the count again after each record, because TakeRecord can queue new ones itself.
  void TakeAll() {
    while (plugin.QueuedRecords() > 0) plugin.TakeRecord();
  }

  FakeWindow window;
  CSyncEventHandlerRTS plugin{&window};
};

TEST_F(StylusPluginTest, AHeldFingerBecomesAPenDownOnlyAfter80Milliseconds) {
  plugin.StylusDown(At(1, 50, 50));
  plat::ManualClock::Advance(80);
  plugin.TakeRecord();
  EXPECT_EQ(plugin.QueuedRecords(), 0);
  // The wait must be longer than 80 ms, so the 81st is the first that counts.
  plat::ManualClock::Advance(1);
  plugin.TakeRecord();  // queues the pen down; the next tick posts it
  EXPECT_EQ(plugin.ButtonDown(), 1);
  EXPECT_EQ(window.pen_downs, 0);
  plugin.TakeRecord();
  EXPECT_EQ(window.pen_downs, 1);
  EXPECT_EQ(plugin.TapPending(), 0);
}

TEST_F(StylusPluginTest, AMoveOfMoreThan10PixelsOrALiftMakesThePenDownAtOnce) {
  plugin.StylusDown(At(1, 50, 50));
  // 6 and 8 pixels give 36 + 64 = 100, which is not above the limit; 8.5 in the next move gives
  // 108.25.
  plugin.Packets(At(1, 56, 58));  // exactly 10 pixels
  EXPECT_EQ(plugin.QueuedRecords(), 0);
  plugin.Packets(At(1, 56, 58.5f));
  EXPECT_EQ(Types(), (std::vector<int32_t>{0}));
  plugin.TakeRecord();
  EXPECT_EQ(window.pen_downs, 1);
  plugin.StylusUp(1);
  TakeAll();
  EXPECT_EQ(plugin.ButtonDown(), 0);

  // A quick tap: the pen down, an unanswered gesture end, the contact end.
  plugin.StylusDown(At(2, 50, 50));
  plugin.StylusUp(2);
  EXPECT_EQ(Types(), (std::vector<int32_t>{0, 4, 1}));
  TakeAll();
  EXPECT_EQ(window.pen_downs, 2);
  EXPECT_TRUE(window.gestures.empty());
  EXPECT_EQ(plugin.ButtonDown(), 0);
}

TEST_F(StylusPluginTest, TwoFingersStartAGestureOnlyMoreThan50PixelsApart) {
  plugin.StylusDown(At(1, 50, 50));
  plugin.StylusDown(At(2, 80, 90));  // 50 pixels exactly
  EXPECT_EQ(plugin.GestureActive(), 0);
  EXPECT_EQ(plugin.TapPending(), 0);  // and the tap is gone
  // Finger 1 is the tracked one, so this lift queues nothing; the next one queues the gesture end
  // and the contact up.
  plugin.StylusUp(2);
  plugin.StylusUp(1);
  TakeAll();
  EXPECT_EQ(window.pen_downs, 0);

  plugin.StylusDown(At(1, 50, 50));
  plugin.StylusDown(At(2, 150, 50));
  EXPECT_EQ(plugin.GestureActive(), 1);
  EXPECT_EQ(Types(), (std::vector<int32_t>{2}));
  // Five updates in a row wait as one.
  for (int i = 1; i <= 5; ++i) plugin.Packets(At(2, 150.0f + 4.0f * static_cast<float>(i), 50));
  EXPECT_EQ(Types(), (std::vector<int32_t>{2, 3}));
  TakeAll();
  ASSERT_EQ(window.gestures.size(), 2u);
  EXPECT_EQ(window.gestures[0].phase, 0);
  // The pivot is the midpoint of the two, in client pixels.
  EXPECT_EQ(window.gestures[0].pivot, (Point{100, 50}));
  EXPECT_EQ(window.gestures[1].phase, 1);
  EXPECT_NEAR(window.gestures[1].data.scale, 1.2f, 1e-4f);  // 100 apart to 120
  // One finger moved 20 pixels and the other none, so their centre moved 10.
  EXPECT_NEAR(window.gestures[1].data.dx, 10.0f, 1e-4f);
  plugin.StylusUp(2);
  plugin.StylusUp(1);
  TakeAll();
  ASSERT_EQ(window.gestures.size(), 3u);
  EXPECT_EQ(window.gestures[2].phase, 2);
  EXPECT_EQ(window.pen_downs, 0);
}

TEST_F(StylusPluginTest, ScaleStepsOutOfBoundsAndHalfTurnsAreIgnored) {
  struct Case {
    float x2, y2;  // where the second finger goes from (100, 0); the first stays at (0, 0)
    float scale, rotation;
  } cases[] = {
      {180, 0, 1.8f, 0.0f},          // within bounds
      {300, 0, 1.0f, 0.0f},          // step 3: too large
      {20, 0, 1.0f, 0.0f},           // step 0.2: too small
      {-100, 0, 1.0f, 0.0f},         // crossed over: half a turn is ignored
      {0, 100, 1.0f, 1.5707964f},    // a quarter turn
  };
  for (const Case& c : cases) {
    // A fresh plug-in for each case, since scale and rotation add up. It is not attached, which a
    // gesture does not need.
    CSyncEventHandlerRTS p{&window};
    p.StylusDown(At(1, 0, 0));
    p.StylusDown(At(2, 100, 0));
    ASSERT_EQ(p.GestureActive(), 1);
    // For the quarter turn the centre goes from (50, 0) to (0, 50). The resting finger's direction
    // goes from 180 to -90 degrees, a difference of -270 that becomes 90, the same as the other
    // finger's.
    p.Packets(At(2, c.x2, c.y2));
    StylusRecord g = p.Gesture();
    EXPECT_NEAR(g.scale, c.scale, 1e-4f) << c.x2 << " " << c.y2;
    EXPECT_NEAR(g.rotation, c.rotation, 1e-4f) << c.x2 << " " << c.y2;
  }
}

TEST_F(StylusPluginTest, DiscardingRemovesThePenDownRunAndTheGestureRun) {
  plugin.StylusDown(At(1, 0, 0));
  plugin.StylusDown(At(2, 100, 0));
  plugin.Packets(At(2, 110, 0));
  plugin.StylusUp(2);
  plugin.StylusUp(1);
  plugin.StylusDown(At(3, 0, 0));
  plugin.StylusUp(3);
  ASSERT_EQ(Types(), (std::vector<int32_t>{2, 3, 4, 1, 0, 4, 1}));
  plugin.DiscardStylusRecords();
  // The first run takes the 0 and the 1 after it, passing over the 4 between them. The second
  // takes 2, 3 and the first 4. What stays is the earlier contact up and the later gesture end.
  EXPECT_EQ(Types(), (std::vector<int32_t>{1, 4}));
}

TEST_F(StylusPluginTest, WhileBusyContactsChangeNothing) {
  plugin.SetBusy(1);
  plugin.StylusDown(At(1, 30, 40));
  plugin.Packets(At(1, 90, 90));
  PenState s;
  plugin.GetStylusState(s);
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(plugin.QueuedRecords(), 0);
  EXPECT_EQ(plugin.TapPending(), 0);
  EXPECT_EQ(plugin.GetStylusButtons(), 0);
}

TEST_F(StylusPluginTest, AMouseButtonUpWaitingEndsTheContact) {
  plugin.StylusDown(At(1, 50, 50));
  // A move of 30 pixels queues the pen down, and taking it sets the button.
  plugin.Packets(At(1, 80, 50));
  plugin.TakeRecord();
  EXPECT_EQ(plugin.GetStylusButtons(), 1);
  window.mouse_end = true;
  // The finger is still down here; the waiting mouse message alone clears the button.
  EXPECT_EQ(plugin.GetStylusButtons(), 0);
}

}  // namespace
