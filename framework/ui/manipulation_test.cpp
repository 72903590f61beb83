/*
 * Checks the processor's arithmetic on its own, then the processor and sink together with a window
 * that records each gesture it receives.
 */
#include "framework/ui/manipulation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
  GestureRecord data;
  Point pivot;
  int32_t phase;
};

class RecordingWindow : public StylusWindow {
 public:
  std::vector<Call> calls;
  // An origin other than zero, so that a pivot left in screen pixels would fail.
  Point ClientOrigin() override { return {20, 10}; }
  bool MouseEndWaiting() override { return false; }
  void PenDownEvent() override {}
  void Gesture(const GestureRecord& g, float, float, Point pivot, int32_t phase) override {
    calls.push_back({g, pivot, phase});
  }
};

TEST(ManipulationProcessor, FollowsTheCentroidAndScalesAndTurnsOnlyWhenSpreadWide) {
  // With fingers 200 apart the radius starts at 100. In the second case it ends at 70.71, just
  // above the default minimum of 70, and the first finger's angle passes from pi to -3/4 pi, which
  // exercises the wrap.
  struct Case {
    float x1, x2;          // the fingers start at (x1, 0) and (x2, 0)
    float toX, toY;        // the second moves here
    float tx, ty, scale, rotation;
  } cases[] = {
      {0, 200, 300, 0, 50, 0, 1.5f, 0},                  // spread out
      {0, 200, 100, 100, -50, 50, 0.70710678f, 0.78539816f},  // an eighth of a turn, closer
      {0, 100, 150, 0, 25, 0, 1.0f, 0},                  // radius 50: translation only
  };
  for (const Case& c : cases) {
    ManipulationProcessor p;
    p.ProcessDown(1, c.x1, 0);
    p.ProcessDown(2, c.x2, 0);
    p.ProcessMove(2, c.toX, c.toY);
    const ManipulationValues& v = p.Values();
    EXPECT_NEAR(v.translationX, c.tx, 1e-3f) << c.toX;
    EXPECT_NEAR(v.translationY, c.ty, 1e-3f) << c.toX;
    EXPECT_NEAR(v.scale, c.scale, 1e-4f) << c.toX;
    EXPECT_NEAR(v.rotation, c.rotation, 1e-4f) << c.toX;
  }
}

TEST(ManipulationSink, ATwoFingerGestureFallingBackToOneEndsWithTheCumulativeValues) {
  RecordingWindow window;
  CManipulationEventSink sink(&window);
  ManipulationProcessor p;
  // Set only to show that connecting puts the default radius back.
  p.SetMinimumScaleRotateRadius(10);
  EXPECT_FALSE(sink.ConnectManipulationEvents(nullptr));
  ASSERT_TRUE(sink.ConnectManipulationEvents(&p));
  EXPECT_FALSE(sink.ConnectManipulationEvents(&p));
  EXPECT_EQ(p.MinimumScaleRotateRadius(), 70.0f);

  sink.SetContacts(1);
  p.ProcessDown(1, 100, 100);  // one finger: no gesture
  // Sends nothing, but its 5 pixels stay in the totals.
  p.ProcessMove(1, 105, 100);
  EXPECT_TRUE(window.calls.empty());
  sink.SetContacts(2);
  p.ProcessDown(2, 305, 100);
  // The fingers are at 105 and 405, so the centroid is 255; less the origin, the pivot is (235,
  // 90).
  p.ProcessMove(2, 405, 100);
  p.ProcessMove(2, 505, 100);
  sink.SetContacts(1);
  // One contact remains, so the sink hears nothing yet. The next move ends the gesture and adds
  // its own 5 pixels first.
  p.ProcessUp(2);
  p.ProcessMove(1, 110, 100);
  ASSERT_EQ(window.calls.size(), 3u);
  EXPECT_EQ(window.calls[0].phase, 0);
  // The pivot: the centroid after the first two-finger step, client pixels.
  EXPECT_EQ(window.calls[0].pivot, (Point{235, 90}));
  EXPECT_EQ(window.calls[1].phase, 1);
  EXPECT_EQ(window.calls[2].phase, 2);
  EXPECT_NEAR(window.calls[2].data.scale, 2.0f, 1e-4f);  // 100 to 200 from the centroid
  EXPECT_NEAR(window.calls[2].data.dx, 5.0f + 50.0f + 50.0f + 5.0f, 1e-3f);  // every step counts
  EXPECT_TRUE(sink.DisconnectManipulationEvents());
  EXPECT_EQ(p.Sink(), nullptr);
}

}  // namespace
