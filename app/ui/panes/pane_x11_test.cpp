// A floating pane on a real X server (the private Xvfb of tools/with_xvfb.sh,
// which runs no window manager): once shown over the main window, the
// screen shows the pane's own picture. Without a display the test skips.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/windows.h"

namespace {

// The same id names the content layout that layouts_ builds and the pane made in the test, so the
// pane's Create can find its layout among the test resources.
constexpr int32_t kPaneId = 124800;
// Both colours are plain RGB with a zero top byte, because the pixels read back are compared
// without alpha. The fills add the opaque alpha themselves: 0x20C040 is set as 0xFF20C040. They
// must stay different from each other for the counts to tell window from pane.
constexpr uint32_t kMainColour = 0x20C040u;
constexpr uint32_t kPaneColour = 0xC04020u;

class FloatingPaneOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::StartRealBackend()) {
      // A skipped SetUp still gets its TearDown, so the headless backend is put back here and
      // started_ stays false to make TearDown return at once.
      plat::SelectBackend(plat::Backend::kHeadless);
      GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
    }
    // Set before the first assertion, so that a SetUp that fails halfway still has its backend
    // stopped and its globals cleared.
    started_ = true;
    plat::ResetMessageQueue();
    SetAppUIManager(&manager_);
    manager_.SetPaneAnimation(0);
    main_ = new CAppWindow;
    SetMainWindow(main_);
    ASSERT_EQ(main_->Create(400, 300, vCString(u"Tintora"), 0), 1);
    CBackdrop* backdrop = main_->GetBackdrop();
    ASSERT_EQ(backdrop->SetSize(400, 300, 0), kResultSuccess);
    auto* fill = new CCoWidget;
    fill->SetColour(0xFF000000u | kMainColour, 0);
    fill->SetSize(400, 300, 0);
    fill->SetVisible(1, 0);
    backdrop->AddChild(fill, 0);
    ASSERT_EQ(main_->SetPlacement(10, 10, 400, 300, 0), kResultSuccess);
    main_->Show(1);
    backdrop->SetReady();
    ASSERT_TRUE(plat::WaitForNativeWindowShown(main_->GetWindowHandle(), 2000));
    backdrop->InvalidateRect({0, 0, 400, 300}, 1);
  }
  void TearDown() override {
    if (!started_) return;
    // The pane goes first, while the main window and the manager it was shown with are still
    // published.
    if (pane_ != nullptr) {
      pane_->DestroyWidgets();
      delete pane_;
    }
    if (main_ != nullptr && GetMainWindow() == main_) main_->Destroy();
    SetMainWindow(nullptr);
    SetAppUIManager(nullptr);
    plat::StopRealBackend();
    plat::ResetMessageQueue();
    plat::SelectBackend(plat::Backend::kHeadless);
  }

  // Hands the program's windows their messages (the server's exposures
  // among them) for a while.
  static void Pump(int32_t ms) {
    // Runs for the whole time even when the queue is empty, polling every 5 ms; the steady clock
    // keeps a change of the system time from stretching or cutting the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      plat::Message message;
      if (!plat::PeekMessage(message, nullptr, 0, 0, true)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const vCArray<CWindowBase*>& windows = GetWindowList();
      for (int32_t i = 0; i < windows.count; ++i) {
        // A message goes to the first window with its handle and is dropped if none has it. The
        // loop ends right after the handler, so a handler that changes the window list cannot
        // upset the index.
        if (windows.data[i]->GetWindowHandle() == message.window) {
          (void)windows.data[i]->HandleWindowMessage(message);
          break;
        }
      }
    }
  }

  bool started_ = false;
  CApp app_;
  ui_test::FakeBackbone backbone_;
  CTN3UIManager manager_;
  // Built before SetUp and destroyed after TearDown, so the layouts outlive the pane made from
  // them.
  ui_test::PaneResources layouts_{kPaneId};
  CAppWindow* main_ = nullptr;
  ui_test::LoggingPane* pane_ = nullptr;
};

TEST_F(FloatingPaneOnX11, TheScreenShowsThePanesPictureOverTheMainWindow) {
  pane_ = new ui_test::LoggingPane(kPaneId);
  ASSERT_EQ(pane_->Create(nullptr, nullptr, 0, 0), kResultSuccess);
  CWidget* content = pane_->GetContentWidget();
  auto* fill = new CCoWidget;
  fill->SetColour(0xFF000000u | kPaneColour, 0);
  fill->SetSize(content->GetWidth(), content->GetHeight(), 0);
  fill->SetVisible(1, 0);
  ASSERT_EQ(content->AddChild(fill, 0), kResultSuccess);
  CPaletteWindow* window = pane_->GetWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(pane_->Show(0, 1, 0, 0, nullptr), kResultSuccess);
  ASSERT_TRUE(plat::WaitForNativeWindowShown(window->GetWindowHandle(), 2000));
  // The window being shown does not mean it is painted; its exposures must be handled before the
  // pixels are read.
  Pump(300);

  // The pane is centred on the main window, which lies all around it.
  const plat::WindowRect rect = plat::ClientRect(window->GetWindowHandle());
  const plat::WindowRect main_rect = plat::ClientRect(main_->GetWindowHandle());
  // Finding no main window colour proves something only if that window really lies behind the
  // pane.
  ASSERT_GT(rect.left, main_rect.left);
  ASSERT_LT(rect.right, main_rect.right);
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  const std::vector<uint32_t> shown = plat::ReadBackWindowForTesting(window->GetWindowHandle(), width, height);
  // Guards the indexing by y * width + x below.
  ASSERT_EQ(shown.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
  // Where no compositor runs the premultiplied picture is what shows.
  CImNav nav(window->GetBackdrop()->GetWindowImage());
  ASSERT_TRUE(nav.IsValid());
  ASSERT_EQ(nav.GetWidth(), width);
  int32_t wrong = 0;
  int32_t main_colour = 0;
  int32_t pane_colour = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = shown[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
      // The picture's top byte is masked off before comparing: 0xFFC04020 matches a screen pixel
      // of 0xC04020.
      if (pixel != (nav.GetRow(y)[x] & 0xFFFFFFu)) ++wrong;
      if (pixel == kMainColour) ++main_colour;
      if (pixel == kPaneColour) ++pane_colour;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(main_colour, 0) << "the main window does not cover the pane";
  // An exact count fails both when part of the content is covered and when its colour spills
  // outside; a 200 by 80 content needs 16000 pixels.
  EXPECT_EQ(pane_colour, content->GetWidth() * content->GetHeight()) << "the content shows whole";
}

}  // namespace
