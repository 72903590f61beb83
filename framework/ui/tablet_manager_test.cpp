#include "framework/ui/tablet_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framework/ui/stylus_plugin.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/pen_input.h"

namespace {

class FakeHost : public TabletHost {
 public:
  bool main_window = true;
  Point cursor{300, 200};
  Point client_origin{100, 50};
  int32_t primary_down = 0;
  StylusAdapter* adapter = nullptr;
  int32_t left_downs_removed = 0;
  std::vector<float> wheels;
  std::vector<std::pair<int32_t, int32_t>> identities;

  bool HasMainWindow() override { return main_window; }
  Point SystemCursorPosition() override { return cursor; }
  Point ScreenToRoot(Point p) override { return {p.x - client_origin.x, p.y - client_origin.y}; }
  Point RootToScreen(Point p) override { return {p.x + client_origin.x, p.y + client_origin.y}; }
  int32_t IsPrimaryButtonDown() override { return primary_down; }
  StylusAdapter* MainStylusAdapter() override { return adapter; }
  void RemoveOneLeftButtonDown() override { ++left_downs_removed; }
  void OnPenWheelChanged(float v) override { wheels.push_back(v); }
  void OnPenIdentityChanged(int32_t type, int32_t id) override { identities.emplace_back(type, id); }
};

class TabletManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetPenInput();
    plat::ResetMessageQueue();
    plat::ManualClock::Reset();
    UseWintab = 1;
    UseStylusInput = 1;
    WintabUsesCursorPos = 0;
    PressureCurveInput = 0.5f;
    PressureCurveBias = 0.5f;
    PenInverted = 0;
    LastWheelValue = -1.0f;
    caps.pressure_min = 0;
    caps.pressure_max = 1000;
    caps.press_threshold = 100;
    caps.tip_button = 0;
    caps.has_tilt = true;
    manager.SetHost(&host);
  }
  void TearDown() override {
    plat::ResetPenInput();
    plat::ResetMessageQueue();
  }
  void Open() {
    plat::SetPenDeviceForTesting(&caps);
    ASSERT_EQ(manager.StartTabletInput(), kResultSuccess);
    ASSERT_TRUE(manager.PenDeviceOpen());
  }
  static void Packet(float x, float y, float pressure, uint32_t buttons, float altitude = 0.5f, int32_t inverted = 0) {
    plat::PenEvent e;
    e.x = x;
    e.y = y;
    e.pressure = pressure;
    e.buttons = buttons;
    e.altitude = altitude;
    e.azimuth = 0.25f;
    e.inverted = inverted;
    e.time = plat::MillisecondClock();
    plat::QueuePenEvent(e);
  }
  static void Proximity(plat::PenEventKind kind, int32_t type = 0, int32_t serial = 0) {
    plat::PenEvent e;
    e.kind = kind;
    e.tool_type = type;
    e.tool_serial = serial;
    e.time = plat::MillisecondClock();
    plat::QueuePenEvent(e);
  }

  plat::PenDeviceCaps caps;
  FakeHost host;
  TabletManager manager;
};

TEST(PressureCurve, TurnsDevicePressureIntoStrokePressure) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float a, b, p, expected;
  } cases[] = {
      {0.5f, 0.5f, 0.4f, 0.4f},    // neutral
      {0.8f, 0.5f, 0.7f, 1.0f},    // 1.12 clamped
      {0.2f, 0.5f, 0.7f, 0.385f},  // lower branch
      {0.5f, 0.25f, 0.8f, 0.5f},   // g 0.25 from the bias: 0.625 x p
      {0.0f, 1.0f, 0.8f, 0.2f},    // 0/0 before: the tool's input (g 0) stands
      {1.0f, 0.0f, 0.3f, 0.6f},    // NaN before: g 1
      {0.0f, 0.0f, 1.0f, 0.25f},
      {1.0f, 1.0f, 0.4f, 0.8f},
      {0.5f, 0.5f, -0.2f, 0.0f},   // below 0
      {0.5f, 0.5f, nan, 0.0f},     // NaN passes no clamp
  };
  for (const Case& c : cases) {
    float g = PressureCurveMidpoint(c.a, c.b);
    EXPECT_TRUE(std::isfinite(g)) << c.a << " " << c.b;
    EXPECT_NEAR(ApplyPressureCurve(g, c.p), c.expected, 1e-5f) << c.a << " " << c.b << " " << c.p;
  }
  SetPressureCurveInput(nan);
  EXPECT_EQ(PressureCurveInput, 0.0f);
  SetPressureCurveBias(3.0f);
  EXPECT_EQ(PressureCurveBias, 1.0f);
  PressureCurveInput = PressureCurveBias = 0.5f;
}

TEST_F(TabletManagerTest, WithoutAPenTheMouseGivesTheCurvesMidpointInScreenPixels) {
  EXPECT_EQ(manager.StartTabletInput(), kResultSuccess);  // nothing there is no failure
  EXPECT_FALSE(manager.PenDeviceOpen());
  PenState s;
  s.tilt = 0.7f;
  EXPECT_EQ(manager.GetPenState(s), 1);
  EXPECT_EQ(s.x, 300);
  EXPECT_EQ(s.y, 200);
  EXPECT_EQ(s.pressure, 0.5f);
  EXPECT_EQ(s.fromPen, 0);
  EXPECT_EQ(s.tilt, 0.7f);  // the caller's value stays
  host.primary_down = 1;
  EXPECT_EQ(manager.GetPenButtons(), 1);
  EXPECT_EQ(manager.GetPenScreenPosition(), (Point{300, 200}));
  // No main window: nothing is opened even with a device attached.
  plat::SetPenDeviceForTesting(&caps);
  host.main_window = false;
  EXPECT_EQ(manager.StartTabletInput(), kResultSuccess);
  EXPECT_FALSE(manager.PenDeviceOpen());
}

// Tablets come and go while the program runs: one switched on after the
// start, and one replugged in place of another that the X server hands the
// old device id, each serve the next stroke with their own range.
TEST_F(TabletManagerTest, ATabletAttachedOrRepluggedAfterTheStartServesWithItsOwnRange) {
  ASSERT_EQ(manager.StartTabletInput(), kResultSuccess);  // nothing attached yet
  ASSERT_FALSE(manager.PenDeviceOpen());
  auto press = [&](float raw) {
    manager.BeginStroke();
    Packet(40, 30, raw, 1);
    PenState s;
    const int32_t answer = manager.GetPenState(s);
    manager.FlushPenMessages();
    EXPECT_EQ(answer, 0) << raw;
    EXPECT_EQ(s.fromPen, 1) << raw;
    return s.pressure;
  };
  struct Tablet {
    float pressure_max;
    float half_press;
  } tablets[] = {{65536, 32768}, {2047, 1023.5f}, {65536, 32768}};
  caps.device_id = 9;
  caps.press_threshold = 0;
  for (const Tablet& t : tablets) {
    caps.pressure_max = t.pressure_max;
    plat::SetAttachedPenDevice(&caps);
    EXPECT_NEAR(press(t.half_press), 0.5f, 1e-4f) << t.pressure_max;
  }
  EXPECT_TRUE(manager.PenDeviceOpen());
  // With the tablet's packets switched off, an attached tablet stays unused.
  UseWintab = 0;
  ASSERT_EQ(manager.StartTabletInput(), kResultSuccess);
  plat::SetAttachedPenDevice(&caps);
  PenState s;
  EXPECT_EQ(manager.GetPenState(s), 1);
  EXPECT_FALSE(manager.PenDeviceOpen());
}

TEST_F(TabletManagerTest, OnlyTheNewestQueuedPacketReachesThePenState) {
  Open();
  manager.BeginStroke();
  Packet(150, 70, 200, 1);
  Packet(160, 80, 550, 1, 0.1f, 1);  // the eraser end, tilted far over
  plat::Message up_waiting;
  plat::PostMessage(nullptr, plat::kLeftUpMessage, 0, 0);
  PenState s;
  EXPECT_EQ(manager.GetPenState(s), 0);
  // Screen 160 less the client origin 100, and the packet offset (-1, -1)
  // used when the position comes from the packets rather than the cursor.
  EXPECT_FLOAT_EQ(s.x, 59);
  EXPECT_FLOAT_EQ(s.y, 29);
  EXPECT_NEAR(s.pressure, 0.5f, 1e-6f);  // (550 - 100) / 900
  EXPECT_FLOAT_EQ(s.tilt, 0.237f);
  EXPECT_FLOAT_EQ(s.azimuth, 0.25f);
  EXPECT_EQ(s.fromPen, 1);
  EXPECT_EQ(PenInverted, 1);
  EXPECT_EQ(plat::CountPenPackets(), 0);
  // Pen packets never take a button message with them.
  EXPECT_TRUE(plat::PeekMessage(up_waiting, nullptr, plat::kLeftUpMessage, plat::kLeftUpMessage, false));
}

TEST_F(TabletManagerTest, TipAndSpanEdgesGiveFinitePressures) {
  struct Case {
    uint8_t tip;
    float min, max, threshold;
    float pressure;
    uint32_t buttons;
    float expected;
  } cases[] = {
      {0, 0, 1000, 100, 550, 0, 0.55f},     // tip up: over the whole axis
      {255, 0, 1000, 100, 550, 0, 0.5f},    // no tip named: above the threshold is pressed
      {255, 0, 1000, 100, 50, 0, 0.05f},    //   and below it is not
      {40, 0, 1000, 100, 550, ~0u, 0.5f},   // a tip index past the button bits
      {0, 0, 100, 100, 100, 1, 1.0f},       // zero press span, pressed
      {0, 100, 100, 100, 100, 0, 0.0f},     // zero pressure span, not pressed
  };
  for (const Case& c : cases) {
    caps.tip_button = c.tip;
    caps.pressure_min = c.min;
    caps.pressure_max = c.max;
    caps.press_threshold = c.threshold;
    Open();
    manager.BeginStroke();
    Packet(0, 0, c.pressure, c.buttons);
    PenState s;
    EXPECT_EQ(manager.GetPenState(s), 0);
    EXPECT_NEAR(s.pressure, c.expected, 1e-6f) << int(c.tip) << " " << c.pressure;
  }
}

TEST_F(TabletManagerTest, AHoveringPenAnswersTheCursorThenTheNeutralValues) {
  Open();
  Packet(150, 70, 0, 0, 0.6f);  // near, no stroke running
  PenState s;
  EXPECT_EQ(manager.GetPenState(s), 1);
  EXPECT_EQ(manager.RawPressure(), TabletManager::kNoPen);
  EXPECT_EQ(s.x, 300);
  EXPECT_FLOAT_EQ(s.tilt, 0.6f);  // the last tilt
  EXPECT_FLOAT_EQ(s.azimuth, 0.25f);
  EXPECT_EQ(s.pressure, 0.5f);
  EXPECT_EQ(manager.GetPenState(s), 1);
  EXPECT_EQ(s.tilt, 1.0f);
  EXPECT_EQ(s.azimuth, 0.0f);
  EXPECT_EQ(s.twist, 0.0f);
  EXPECT_EQ(s.wheel, 1.0f);
  // Touching with no stroke running gives pressure 0; leaving proximity
  // after it brings back the -2000 then -1000 sequence.
  Packet(150, 70, 500, 1);
  EXPECT_EQ(manager.GetPenState(s), 0);
  EXPECT_EQ(s.pressure, 0.0f);
  Proximity(plat::PenEventKind::kProximityOut);
  manager.QueryStylusState();
  EXPECT_EQ(manager.RawPressure(), TabletManager::kPenNear);
  EXPECT_EQ(manager.GetPenState(s), 1);
  EXPECT_EQ(manager.RawPressure(), TabletManager::kNoPen);
}

TEST_F(TabletManagerTest, TheStrokeWaitLastsUpTo20MillisecondsOncePerPenDown) {
  Open();
  manager.BeginStroke();
  Packet(150, 70, 550, 1);
  PenState s;
  manager.GetPenState(s);
  manager.BeginStroke();
  EXPECT_EQ(manager.GetPenState(s), 0);  // nothing new: the previous values
  EXPECT_EQ(plat::MillisecondClock(), 20u);
  EXPECT_NEAR(s.pressure, 0.5f, 1e-6f);
  EXPECT_EQ(manager.GetPenState(s), 0);
  EXPECT_EQ(plat::MillisecondClock(), 20u);  // no second wait
  EXPECT_EQ(plat::ActiveTimerResolutionRequests(), 0);
  // A packet that falls due during the wait ends it.
  plat::PenEvent e;
  e.pressure = 1000;
  e.buttons = 1;
  e.time = 27;
  plat::QueuePenEvent(e);
  manager.BeginStroke();
  manager.GetPenState(s);
  EXPECT_EQ(plat::MillisecondClock(), 27u);
  EXPECT_FLOAT_EQ(s.pressure, 1.0f);
}

TEST_F(TabletManagerTest, FlushingAStrokeDropsPacketsButNoOtherMessage) {
  Open();
  manager.BeginStroke();
  for (int i = 0; i < 130; ++i) Packet(0, 0, 500, 1);
  Proximity(plat::PenEventKind::kProximityOut);
  plat::PostMessage(nullptr, plat::kLeftUpMessage, 0, 0);
  manager.FlushPenMessages();
  EXPECT_EQ(manager.StrokeActive(), 0);
  EXPECT_EQ(manager.RawPressure(), TabletManager::kPenNear);
  EXPECT_EQ(plat::CountPenPackets(), 10);  // at most 120 go
  EXPECT_EQ(plat::CountQueuedMessages(plat::kLeftUpMessage, plat::kLeftUpMessage), 1);
  EXPECT_EQ(host.left_downs_removed, 0);  // that is for contact sources
}

TEST_F(TabletManagerTest, PenIdentityAndWheelAreAnnouncedOnlyWhenTheyChange) {
  caps.has_tangential = true;
  caps.tangential_min = 0;
  caps.tangential_max = 100;
  Open();
  Proximity(plat::PenEventKind::kProximityIn, 0x1802, 77);
  Proximity(plat::PenEventKind::kProximityIn, 0x1802, 77);
  manager.QueryStylusState();
  ASSERT_EQ(host.identities.size(), 1u);
  EXPECT_EQ(host.identities[0], (std::pair<int32_t, int32_t>{0x802, 77}));
  Proximity(plat::PenEventKind::kProximityOut);
  Proximity(plat::PenEventKind::kProximityIn, 0x1802, 77);  // back again: told again
  manager.QueryStylusState();
  EXPECT_EQ(host.identities.size(), 2u);

  manager.BeginStroke();
  plat::PenEvent e;
  e.buttons = 1;
  e.pressure = 500;
  // A stylus's wheel axis is no wheel: only an airbrush has one.
  e.tangential = 30;
  e.time = plat::MillisecondClock();
  plat::QueuePenEvent(e);
  PenState stylus;
  manager.GetPenState(stylus);
  EXPECT_EQ(stylus.wheel, 1.0f);
  EXPECT_TRUE(host.wheels.empty());
  Proximity(plat::PenEventKind::kProximityIn, 0x902, 78);
  manager.QueryStylusState();

  float wheels[] = {0.0f, 40.0f, 40.0f, 0.0f, 70.0f};
  PenState s;
  std::vector<float> seen;
  for (float w : wheels) {
    e.tangential = w;
    e.time = plat::MillisecondClock();
    plat::QueuePenEvent(e);
    manager.GetPenState(s);
    seen.push_back(s.wheel);
  }
  // A first 0 has nothing to keep; later zeros keep the last value.
  EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.4f, 0.4f, 0.4f, 0.7f}));
  EXPECT_EQ(host.wheels, (std::vector<float>{0.0f, 0.4f, 0.7f}));
}

TEST_F(TabletManagerTest, AMainWindowStylusServesWhenNoTabletIsThere) {
  StylusAdapter adapter;
  ASSERT_EQ(adapter.StartRealTimeStylus(nullptr), kResultSuccess);
  host.adapter = &adapter;
  EXPECT_EQ(manager.StartTabletInput(), kResultSuccess);
  EXPECT_EQ(manager.Stylus(), &adapter);
  StylusSample down;
  down.id = 3;
  down.x = 40;
  down.y = 20;
  down.pressure = 0.4f;
  down.inverted = 1;
  // Before the contact the mouse serves, with its own button.
  host.primary_down = 1;
  PenState s;
  EXPECT_EQ(manager.GetPenState(s), 1);
  EXPECT_EQ(s.x, 300);
  EXPECT_EQ(manager.GetPenButtons(), 1);
  adapter.Plugin()->StylusDown(down);
  EXPECT_EQ(manager.GetPenState(s), 0);
  EXPECT_FLOAT_EQ(s.pressure, 0.4f);
  EXPECT_EQ(s.x, 40);
  EXPECT_EQ(PenInverted, 1);
  manager.FlushPenMessages();
  EXPECT_EQ(PenInverted, 0);
  EXPECT_EQ(host.left_downs_removed, 1);
  // A tablet, when there is one, comes first.
  plat::SetPenDeviceForTesting(&caps);
  EXPECT_EQ(manager.StartTabletInput(), kResultSuccess);
  EXPECT_EQ(manager.Stylus(), nullptr);
}

}  // namespace
