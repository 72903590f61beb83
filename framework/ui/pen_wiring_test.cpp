// Pen and touch input through the application object: the tablet manager
// answers from the windows the application has, and touch contacts reach the
// window they touched.
#include <gtest/gtest.h>

#include "framework/ui/app_tablet_host.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_stylus.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/pen_input.h"
#include "platform/windows.h"

namespace {

// A main window that counts the left presses it acts on.
class PressCountingWindow : public CAppWindow {
 public:
  void OnLeftDown(Point) override { ++presses; }
  void OnLeftUp(Point) override { ++releases; }
  int32_t presses = 0;
  int32_t releases = 0;
};

class PenApp : public CApp {
 public:
  CAppWindow* CreateWindowObject() override { return new PressCountingWindow(); }
  ResultCode PreTranslateMessage(const plat::Message& m) override {
    if (m.message == kPenDownMessage && m.wparam == 1) ++pen_downs;
    return kResultSuccess;
  }
  int32_t pen_downs = 0;
};

class PenWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ResetMessageQueue();
    plat::ResetPenInput();
    plat::ManualClock::Reset();
    saved_cursor_pos_ = WintabUsesCursorPos;
    WintabUsesCursorPos = 0;
  }
  void TearDown() override {
    if (GetMainWindow() != nullptr) GetMainWindow()->Destroy();
    WintabUsesCursorPos = saved_cursor_pos_;
    plat::ResetPenInput();
    plat::ResetMessageQueue();
  }
  void MakeMainWindow() {
    ASSERT_EQ(app.CreateMainWindowSized(new CBackdrop(), 0, 100, 80, "Tintora", 1), kResultSuccess);
    plat::SetClientOriginForTesting(GetMainWindow()->GetWindowHandle(), {200, 100});
  }
  int32_t saved_cursor_pos_ = 1;
  PenApp app;  // lives until the windows have gone
};

TEST_F(PenWiring, APenPacketReachesGetPenStateInRootPixels) {
  MakeMainWindow();
  plat::PenDeviceCaps caps;
  caps.pressure_max = 1000;
  caps.tip_button = 1;
  plat::SetPenDeviceForTesting(&caps);
  ASSERT_EQ(app.CreateTabletManager(), kResultSuccess);
  TabletManager* tablet = app.GetTabletManager();
  ASSERT_TRUE(tablet->PenDeviceOpen());
  EXPECT_EQ(tablet->Stylus(), nullptr);  // a tablet leaves the contacts alone

  tablet->BeginStroke();
  plat::PenEvent packet;
  packet.x = 250;
  packet.y = 130;
  packet.pressure = 500;
  packet.buttons = 1u << 1;
  packet.time = 5;  // due during the wait for a packet
  plat::QueuePenEvent(packet);
  PenState state;
  ASSERT_EQ(tablet->GetPenState(state), 0);
  EXPECT_EQ(state.fromPen, 1);
  // The screen point (-1, -1) of the root widget is the offset of the packet.
  EXPECT_FLOAT_EQ(state.x, 49.0f);
  EXPECT_FLOAT_EQ(state.y, 29.0f);
  EXPECT_NEAR(state.pressure, 0.5f, 1e-5);
}

TEST_F(PenWiring, WithoutATabletATouchOfTheMainWindowBecomesAPenDownOnTheNextTick) {
  MakeMainWindow();
  ASSERT_EQ(app.CreateTabletManager(), kResultSuccess);
  TabletManager* tablet = app.GetTabletManager();
  ASSERT_NE(GetMainWindow()->GetStylus(), nullptr);
  ASSERT_EQ(tablet->Stylus(), &GetMainWindow()->GetStylus()->Adapter());

  plat::TouchEvent touch;
  touch.window = GetMainWindow()->GetWindowHandle();
  touch.id = 7;
  touch.x = 30;
  touch.y = 40;
  plat::DeliverTouchEvent(touch);
  EXPECT_EQ(tablet->Stylus()->Plugin()->Contacts(), 1);
  plat::ManualClock::Advance(81);
  // The tablet manager's step finds the finger held long enough and queues
  // its pen down; the window's own step of the same tick takes it.
  EXPECT_EQ(app.TickOnce(), kResultSuccess);
  EXPECT_EQ(app.pen_downs, 1);
  EXPECT_EQ(app.TickOnce(), kResultSuccess);
  EXPECT_EQ(app.pen_downs, 1);

  PenState state;
  EXPECT_EQ(tablet->GetPenState(state), 0);
  EXPECT_FLOAT_EQ(state.x, 30.0f);
  EXPECT_FLOAT_EQ(state.y, 40.0f);
  EXPECT_EQ(tablet->GetPenButtons(), 1);
  EXPECT_EQ(app.IsPrimaryButtonHeld(), 1);  // no mouse button is down
  // The cursor stands where the finger is.
  EXPECT_EQ(app.GetCursorPosition(), (Point{230, 140}));

  touch.phase = plat::TouchPhase::kUp;
  plat::DeliverTouchEvent(touch);
  EXPECT_EQ(tablet->Stylus()->Plugin()->Contacts(), 0);
  // A contact of a window the program does not have goes nowhere.
  touch.phase = plat::TouchPhase::kDown;
  touch.window = plat::CreateNativeWindow();
  plat::DeliverTouchEvent(touch);
  EXPECT_EQ(tablet->Stylus()->Plugin()->Contacts(), 0);
  plat::DestroyNativeWindow(touch.window);
}

TEST_F(PenWiring, TheTabletManagerForgetsTheAdapterOfAMainWindowThatWent) {
  MakeMainWindow();
  ASSERT_EQ(app.CreateTabletManager(), kResultSuccess);
  ASSERT_NE(app.GetTabletManager()->Stylus(), nullptr);
  GetMainWindow()->Destroy();
  EXPECT_EQ(app.GetTabletManager()->Stylus(), nullptr);
  PenState state;
  EXPECT_EQ(app.GetTabletManager()->GetPenState(state), 1);  // the mouse now
}

TEST_F(PenWiring, LeftPressesThatComeWithATouchAreLeftAlone) {
  MakeMainWindow();
  ASSERT_EQ(app.CreateTabletManager(), kResultSuccess);
  auto* main = static_cast<PressCountingWindow*>(GetMainWindow());
  const plat::Message down{main->GetWindowHandle(), plat::kLeftDownMessage, 1, 0, 0};
  const plat::Message up{main->GetWindowHandle(), plat::kLeftUpMessage, 0, 0, 0};
  plat::TouchEvent touch;
  touch.window = main->GetWindowHandle();
  plat::DeliverTouchEvent(touch);
  main->HandleWindowMessage(down);
  main->HandleWindowMessage(up);
  EXPECT_EQ(main->presses, 0);
  EXPECT_EQ(main->releases, 0);
  touch.phase = plat::TouchPhase::kUp;
  plat::DeliverTouchEvent(touch);
  main->HandleWindowMessage(down);
  main->HandleWindowMessage(up);
  EXPECT_EQ(main->presses, 1);
  EXPECT_EQ(main->releases, 1);
}

}  // namespace
