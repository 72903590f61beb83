// The portal's chooser on a real X server (the private Xvfb of
// tools/with_xvfb.sh), played by the fake portal on a private session bus:
// the program's windows are drawn again while it is open. Without a display
// or dbus-daemon the test skips.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/events_internal.h"
#include "platform/headless/headless_windows.h"
#include "platform/testing/fake_portal.h"
#include "platform/testing/x11_uncover.h"
#include "platform/windows.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_file_portal.h"

namespace {

using tintora_test::OpenRequest;
using tintora_test::PortalTest;
using tintora_test::Script;

// A window of the program uncovered while the chooser is open is drawn again
// before the chooser answers, and nothing else is handed out meanwhile.
TEST_F(PortalTest, AWindowUncoveredWhileTheChooserIsOpenIsDrawnAgain) {
  if (!StartBus()) GTEST_SKIP() << "no dbus-daemon to start a bus";
  if (!plat::StartRealBackend()) {
    plat::SelectBackend(plat::Backend::kHeadless);
    GTEST_SKIP() << "no X display could be opened (is Xvfb installed?)";
  }
  plat::WindowHandle window = plat::CreateNativeWindow();
  ASSERT_NE(window, nullptr);
  plat::SetClientRect(window, {100, 100, 300, 250});
  plat::ShowNativeWindow(window, true);
  ASSERT_TRUE(plat::WaitForNativeWindowShown(window, 2000));
  plat::x11::TranslateEverythingSentSoFar();
  plat::ResetMessageQueue();
  ASSERT_TRUE(StartPortal());
  Script script;
  script.silent = true;
  portal_->SetScript(script);
  tintora_test::ModalPaints::Start();
  std::atomic<bool> drawn{false};
  std::thread other([&] {
    EXPECT_TRUE(tintora_test::CoverAndUncover({150, 150, 250, 200}));
    drawn.store(tintora_test::ModalPaints::WaitFor(window, std::chrono::seconds(5)));
    // The chooser is then taken away, as at a session end.
    plat::detail::NoteSessionEnd(plat::kEndSessionLogoff);
  });
  plat::FileDialogAnswer answer;
  const plat::x11::PortalOutcome outcome =
      plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), plat::headless::XWindowOf(window), answer);
  other.join();
  plat::SetModalDispatch(nullptr);
  EXPECT_EQ(outcome, plat::x11::PortalOutcome::kAnswered);
  EXPECT_EQ(answer.outcome, plat::FileDialogOutcome::kCancelled);
  EXPECT_TRUE(drawn.load()) << "the uncovered window waited for the chooser's answer";
  EXPECT_FALSE(tintora_test::ModalPaints::OtherMessage().load());
  plat::DestroyNativeWindow(window);
  plat::StopRealBackend();
  plat::ResetMessageQueue();
  plat::SelectBackend(plat::Backend::kHeadless);
}

}  // namespace
