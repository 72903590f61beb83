// A framework window on a real X server: what the backdrop refreshes is what
// the screen shows, a close request waits for the application's consent, and
// a resize by the server reaches the widget tree.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/window_base.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/testing/fake_input.h"
#include "platform/windows.h"

namespace {

class ClosingApp : public CApp {
 public:
  ResultCode OnCloseRequest() override {
    ++requests;
    return answer;
  }
  ResultCode answer = kResultSuccess;
  int32_t requests = 0;
};

// The main window, keeping the key codes its tree is given.
class KeyWindow : public CAppWindow {
 public:
  void OnChar(int32_t code) override {
    chars.push_back(code);
    CAppWindow::OnChar(code);
  }
  std::vector<int32_t> chars;
};

class FrameworkWindowOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    plat::ResetMessageQueue();
    started_ = true;
    window_ = new KeyWindow;
    SetMainWindow(window_);
    ASSERT_EQ(window_->Create(80, 60, vCString(u"Tintora"), 0), 1);
    backdrop_ = window_->GetBackdrop();
    ASSERT_EQ(backdrop_->SetSize(80, 60, 0), kResultSuccess);
    ASSERT_EQ(window_->SetPlacement(10, 10, 80, 60, 0), kResultSuccess);
    window_->Show(1);
    backdrop_->SetReady();
  }
  void TearDown() override {
    if (window_ != nullptr && GetMainWindow() == window_) window_->Destroy();
    SetMainWindow(nullptr);
    if (started_) plat::StopRealBackend();
    plat::ResetMessageQueue();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  // Hands the window's messages to it until one of the number was handled.
  bool HandleUntil(uint32_t number) {
    for (int i = 0; i < 400; ++i) {
      plat::Message message;
      if (!plat::PeekMessage(message, nullptr, 0, 0, true)) {
        // The server's answer may still be on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      CWindowBase* const window = GetMainWindow();
      if (window != nullptr && message.window == window->GetWindowHandle()) window->HandleWindowMessage(message);
      if (message.message == number) return true;
    }
    return false;
  }

  ClosingApp app_;
  bool started_ = false;
  KeyWindow* window_ = nullptr;
  CBackdrop* backdrop_ = nullptr;
};

TEST_F(FrameworkWindowOnX11, ARefreshReachesTheScreen) {
  CCoWidget* panel = new CCoWidget;
  panel->SetColour(0xFF20C040, 0);
  panel->SetPosition(10, 5, 0);
  panel->SetSize(30, 20, 0);
  panel->SetVisible(1, 0);
  backdrop_->AddChild(panel, 0);
  backdrop_->InvalidateRect({0, 0, 80, 60}, 1);

  const std::vector<uint32_t> shown = plat::ReadBackWindowForTesting(window_->GetWindowHandle(), 80, 60);
  ASSERT_EQ(shown.size(), 80u * 60u);
  CImNav nav(backdrop_->GetWindowImage());
  int32_t wrong = 0;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      if (shown[static_cast<size_t>(y) * 80 + x] != (nav.GetRow(y)[x] & 0xFFFFFF)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(shown[10 * 80 + 20], 0x20C040u);
}

TEST_F(FrameworkWindowOnX11, ACloseRequestIsRefusedThenAccepted) {
  const plat::WindowHandle handle = window_->GetWindowHandle();
  plat::SendCloseRequestForTesting(handle);
  ASSERT_TRUE(HandleUntil(plat::kCloseMessage));
  EXPECT_EQ(app_.requests, 1);
  EXPECT_EQ(GetMainWindow(), window_) << "refused: the window stays";
  EXPECT_TRUE(plat::IsNativeWindow(handle));

  app_.answer = kResultHandled;
  plat::SendCloseRequestForTesting(handle);
  ASSERT_TRUE(HandleUntil(plat::kCloseMessage));
  EXPECT_EQ(app_.requests, 2);
  EXPECT_EQ(GetMainWindow(), nullptr);
  EXPECT_FALSE(plat::IsNativeWindow(handle));
  window_ = nullptr;
}

TEST_F(FrameworkWindowOnX11, AResizeReachesTheTree) {
  plat::SetClientRect(window_->GetWindowHandle(), {10, 10, 130, 100});
  // The placement at the start reported its size too; the last report counts.
  for (int i = 0; i < 5 && backdrop_->GetWidth() != 120; ++i) ASSERT_TRUE(HandleUntil(plat::kSizeMessage));
  EXPECT_EQ(backdrop_->GetWidth(), 120);
  EXPECT_EQ(backdrop_->GetHeight(), 90);
  EXPECT_EQ(backdrop_->GetWindowImage()->GetWidth(), 120);
}

// A blocked get wakes for the window's timer, and its id reaches the tree no
// sooner than its period allows.
TEST_F(FrameworkWindowOnX11, ATimerReachesTheTreeAtItsPeriod) {
  CWidget* panel = new CWidget;
  panel->SetSize(10, 10, 0);
  panel->SetVisible(1, 0);
  struct Seen {
    std::vector<int32_t> ids;
  } seen;
  panel->SetTimerHandler(
      [](void* context, CWidget*, CWidget**, int32_t value) {
        static_cast<Seen*>(context)->ids.push_back(value);
        return 1;
      },
      &seen);
  panel->AddEventMask(kMaskTimer, 1);
  backdrop_->AddChild(panel, 0);
  // Nothing else comes, so only the timer can end a wait; a stuck wait is
  // ended by the post after a few seconds.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread unstick([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!finished.wait_for(lock, std::chrono::seconds(5), [&] { return done; }))
      plat::PostThreadMessage(0x8301, 0, 0);
  });
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(plat::SetTimer(window_->GetWindowHandle(), 21, 40));
  while (seen.ids.size() < 3) {
    plat::Message message;
    ASSERT_TRUE(plat::GetMessage(message));
    if (message.message == 0x8301) break;
    if (message.window == window_->GetWindowHandle()) window_->HandleWindowMessage(message);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  plat::KillTimer(window_->GetWindowHandle(), 21);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_all();
  unstick.join();
  EXPECT_EQ(seen.ids, (std::vector<int32_t>{21, 21, 21}));
  // Three periods of 40 ms, as the millisecond clock counts them (whole
  // milliseconds: each may end up to one early).
  EXPECT_GE(elapsed, std::chrono::milliseconds(117));
}

// Alt held with a key comes as a system key-down, which reaches the window's
// key handling only once its system keys are on.
TEST_F(FrameworkWindowOnX11, AltWithAKeyReachesTheTreeOnceTheSystemKeysAreOn) {
  ASSERT_EQ(plat::ActiveNativeWindow(), window_->GetWindowHandle()) << "shown windows take the keyboard";
  for (const int32_t on : {0, 1}) {
    window_->chars.clear();
    window_->SetSystemKeys(on);
    ASSERT_TRUE(plat::SetKeyForTesting("Alt_L", true));
    ASSERT_TRUE(plat::SetKeyForTesting("a", true));
    ASSERT_TRUE(HandleUntil(plat::kSysKeyDownMessage));  // Alt's own
    ASSERT_TRUE(HandleUntil(plat::kSysKeyDownMessage));
    ASSERT_TRUE(plat::SetKeyForTesting("a", false));
    ASSERT_TRUE(plat::SetKeyForTesting("Alt_L", false));
    ASSERT_TRUE(HandleUntil(plat::kSysKeyUpMessage));
    EXPECT_EQ(window_->chars, on != 0 ? std::vector<int32_t>{'A'} : std::vector<int32_t>{}) << on;
  }
}

TEST_F(FrameworkWindowOnX11, MoveToPlacesTheFrameWhereAsked) {
  plat::SetFrameExtentsForTesting(window_->GetWindowHandle(), {4, 24, 5, 6});
  ASSERT_EQ(window_->MoveTo(50, 40, 0), kResultSuccess);
  const Rect client = window_->GetClientScreenRect();
  EXPECT_EQ(client.left, 54);
  EXPECT_EQ(client.top, 64);
  EXPECT_EQ(client.Width(), 80);
}

}  // namespace
