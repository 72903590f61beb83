// The desktop portal's file chooser, played by a fake portal of the test's own
// on a private session bus (dbus-daemon): what the program asks of it, and
// how its answers become the dialogs' answers (platform/testing/fake_portal.h).
// Without dbus-daemon the bus tests skip.
#include "platform/x11/x11_file_portal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/events_internal.h"
#include "platform/testing/fake_portal.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using tintora_test::Asked;
using tintora_test::OpenRequest;
using tintora_test::PortalTest;
using tintora_test::Script;

// Each step adds one piece and still expects unavailable: a runtime folder without a socket, then
// a bus on which no portal runs.
TEST_F(PortalTest, WithoutABusOrAPortalTheDialogProgramsServe) {
  plat::FileDialogAnswer answer;
  EXPECT_EQ(plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), 0, answer),
            plat::x11::PortalOutcome::kUnavailable);
  // A runtime folder without a bus in it is no bus either.
  setenv("XDG_RUNTIME_DIR", folder_.root().c_str(), 1);
  EXPECT_EQ(plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), 0, answer),
            plat::x11::PortalOutcome::kUnavailable);
  // The checks that need no bus have run by now, so a machine without the daemon still covers
  // them.
  if (!StartBus()) GTEST_SKIP() << "no dbus-daemon to start a bus";
  EXPECT_EQ(plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), 0, answer),
            plat::x11::PortalOutcome::kUnavailable);
  plat::FolderDialogAnswer folder;
  // The version cannot be read here, comes back as 0 and is too low, so the folder dialog stops
  // before it asks.
  EXPECT_EQ(plat::x11::RunPortalFolderDialog({}, 0, folder), plat::x11::PortalOutcome::kUnavailable);
}

TEST_F(PortalTest, OpenAsksWithTheFiltersAndTheFolderAndAnswersThePathAndFilter) {
  if (!StartBus()) GTEST_SKIP() << "no dbus-daemon to start a bus";
  ASSERT_TRUE(StartPortal());
  Script script;
  // The escaped space has to come back decoded in the answer's path.
  script.uris = {"file:///tmp/some%20pictures/pic.PNG"};
  portal_->SetScript(script);

  plat::FileDialogAnswer answer;
  // The window id has to reach the portal in hexadecimal and make the dialog modal; both are
  // checked below.
  ASSERT_EQ(plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), 0x1e00004, answer),
            plat::x11::PortalOutcome::kAnswered);
  EXPECT_EQ(answer.outcome, plat::FileDialogOutcome::kChosen);
  EXPECT_EQ(answer.path, tintora_test::ProgramPath("/tmp/some pictures/pic.PNG"));
  // The script returns no filter, so the index comes from the file's name; 2 is the place of "All
  // files" counted from 1.
  EXPECT_EQ(answer.filterIndex, 2) << "the name fits the filter the dialog started with";

  const std::vector<Asked> asked = portal_->Requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "OpenFile");
  EXPECT_EQ(asked[0].parent, "x11:1e00004");
  EXPECT_TRUE(asked[0].modal);
  EXPECT_FALSE(asked[0].directory);
  ASSERT_EQ(asked[0].filters.size(), 2u);
  EXPECT_EQ(asked[0].filters[0].first, "Images");
  EXPECT_EQ(asked[0].filters[0].second, (std::vector<std::string>{"*.png", "*.jpg"}));
  // The portal gets a plain star, which also covers names without a dot.
  EXPECT_EQ(asked[0].filters[1].second, (std::vector<std::string>{"*"}));
  EXPECT_EQ(asked[0].current_filter, "All files");
  EXPECT_EQ(asked[0].current_folder, folder_.root().string());
  // An open dialog sends no name, only the folder to start in.
  EXPECT_TRUE(asked[0].current_name.empty());

  // The filter the user left the dialog with wins.
  script.filter_label = "Images";
  // Label and patterns are both scripted because a match needs both. The first filter then gives
  // index 1, where the name alone gave 2 above.
  script.filter_patterns = {"*.png", "*.jpg"};
  portal_->SetScript(script);
  ASSERT_EQ(plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), 0, answer),
            plat::x11::PortalOutcome::kAnswered);
  EXPECT_EQ(answer.filterIndex, 1);
  EXPECT_FALSE(portal_->Requests().back().modal) << "without a window";
  EXPECT_EQ(portal_->Requests().back().parent, "");
}

// Any client of the bus can send a Response to the request's path, which the
// program can guess: only the portal's own answer counts.
TEST_F(PortalTest, AnAnswerFromAnotherClientThanThePortalIsIgnored) {
  if (!StartBus()) GTEST_SKIP() << "no dbus-daemon to start a bus";
  ASSERT_TRUE(StartPortal());
  Script script;
  script.uris = {"file:///tmp/chosen.ptg"};
  // The two URIs differ, so the path in the answer tells which client was believed.
  script.forged_uri = "file:///tmp/forged.ptg";
  portal_->SetScript(script);
  plat::FileDialogAnswer answer;
  ASSERT_EQ(plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), 0, answer),
            plat::x11::PortalOutcome::kAnswered);
  EXPECT_EQ(answer.outcome, plat::FileDialogOutcome::kChosen);
  EXPECT_EQ(answer.path, tintora_test::ProgramPath("/tmp/chosen.ptg"));
}

TEST_F(PortalTest, SaveOffersTheNameAndTellsCancelFromFailure) {
  if (!StartBus()) GTEST_SKIP() << "no dbus-daemon to start a bus";
  ASSERT_TRUE(StartPortal());
  plat::FileDialogRequest request;
  request.kind = plat::FileDialogKind::kSave;
  // The full path is to be split into the folder and the name, which are checked at the end.
  request.fileName = tintora_test::ProgramPath((folder_.root() / "old.ptg").string());
  struct Case {
    uint32_t response;
    std::vector<std::string> uris;
    plat::FileDialogOutcome outcome;
  };
  // The last two cases answer 0, chosen, but with no URI that names a local file; that has to
  // count as a failure and not as a cancel.
  const Case kCases[] = {
      {1, {}, plat::FileDialogOutcome::kCancelled},
      {2, {}, plat::FileDialogOutcome::kFailed},
      {0, {"sftp://elsewhere/old.ptg"}, plat::FileDialogOutcome::kFailed},  // no file of this machine
      {0, {}, plat::FileDialogOutcome::kFailed},
  };
  for (const Case& c : kCases) {
    Script script;
    script.response = c.response;
    script.uris = c.uris;
    portal_->SetScript(script);
    plat::FileDialogAnswer answer;
    // Even the failures are kAnswered: the portal took the request, so the caller must not go on
    // to another dialog.
    ASSERT_EQ(plat::x11::RunPortalFileDialog(request, 0, answer), plat::x11::PortalOutcome::kAnswered);
    EXPECT_EQ(answer.outcome, c.outcome) << c.response;
    if (c.outcome == plat::FileDialogOutcome::kFailed) {
      EXPECT_EQ(answer.error, plat::kFileDialogErrorDialogFailure);
    }
  }
  const std::vector<Asked> asked = portal_->Requests();
  // One request for each case; a second one would mean that a failure had been retried.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].method, "SaveFile");
  EXPECT_EQ(asked[0].current_name, "old.ptg");
  EXPECT_EQ(asked[0].current_folder, folder_.root().string());
  // The request has no filters, so the option is left out of the call.
  EXPECT_TRUE(asked[0].filters.empty());
}

// A session end while the chooser is open closes the request and answers as
// cancelled, so that the program goes on to keep the painting rather than
// wait for an answer nobody will give.
TEST_F(PortalTest, ASessionEndWhileTheChooserIsOpenClosesItAsCancelled) {
  if (!StartBus()) GTEST_SKIP() << "no dbus-daemon to start a bus";
  ASSERT_TRUE(StartPortal());
  Script script;
  // The portal never answers, so only the session end can finish the wait.
  script.silent = true;
  portal_->SetScript(script);
  // The dialog blocks this thread, so another has to note the session end. The delay gives the
  // request time to be made first.
  std::thread ending([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    plat::detail::NoteSessionEnd(plat::kEndSessionLogoff);
  });
  plat::FileDialogAnswer answer;
  // The outcome is kept and checked only after the join: an assertion that returned before it
  // would destroy a running thread and end the whole test program.
  const plat::x11::PortalOutcome outcome = plat::x11::RunPortalFileDialog(OpenRequest(folder_.root()), 0, answer);
  ending.join();
  plat::ResetMessageQueue();
  EXPECT_EQ(outcome, plat::x11::PortalOutcome::kAnswered);
  EXPECT_EQ(answer.outcome, plat::FileDialogOutcome::kCancelled);
  std::vector<std::string> closed;
  // Close is sent without waiting for a reply, so the fake portal may record it after the dialog
  // has returned. 200 looks of 10 ms allow it about 2 seconds.
  for (int i = 0; i < 200 && closed.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    closed = portal_->Closed();
  }
  ASSERT_EQ(closed.size(), 1u);
  // rfind from position 0 tests for a prefix; the rest of the path holds the connection's name and
  // the token, which change from run to run.
  EXPECT_EQ(closed[0].rfind("/org/freedesktop/portal/desktop/request/", 0), 0u) << closed[0];
}

TEST_F(PortalTest, FoldersNeedAChooserThatCanPickThem) {
  if (!StartBus()) GTEST_SKIP() << "no dbus-daemon to start a bus";
  ASSERT_TRUE(StartPortal());
  Script script;
  // The slash at the end has to be gone from the answer's path.
  script.uris = {"file:///tmp/chosen/"};
  portal_->SetScript(script);
  plat::FolderDialogRequest request;
  request.title = u"Select a directory...";
  plat::FolderDialogAnswer answer;
  ASSERT_EQ(plat::x11::RunPortalFolderDialog(request, 7, answer), plat::x11::PortalOutcome::kAnswered);
  EXPECT_EQ(answer.outcome, plat::FolderDialogOutcome::kChosen);
  EXPECT_EQ(answer.path, tintora_test::ProgramPath("/tmp/chosen"));
  ASSERT_EQ(portal_->Requests().size(), 1u);
  EXPECT_TRUE(portal_->Requests()[0].directory);
  EXPECT_EQ(portal_->Requests()[0].title, "Select a directory...");
  EXPECT_EQ(portal_->Requests()[0].parent, "x11:7");

  // Version 2 is just below the 3 that folders need, so the same request that was answered above
  // is now refused.
  script.version = 2;
  portal_->SetScript(script);
  EXPECT_EQ(plat::x11::RunPortalFolderDialog(request, 7, answer), plat::x11::PortalOutcome::kUnavailable);
}

TEST(PortalPieces, FileUrisBecomePathsAndNothingElseDoes) {
  struct Case {
    const char* uri;
    const char* path;  // null: refused
  };
  // The escapes cover each way of going wrong: "%00" would end the path early, "%2" lacks a digit
  // and "%zz" has none. The empty host and localhost pass, while any other host is refused.
  const Case kCases[] = {
      {"file:///a%20b/c%C3%A9.png", "/a b/c\xC3\xA9.png"},
      {"file://localhost/x", "/x"},
      {"file:///", "/"},
      {"file://host/x", nullptr},
      {"sftp://host/x", nullptr},
      {"file:///a%00b", nullptr},
      {"file:///a%2", nullptr},
      {"file:///a%zz", nullptr},
      {"file:///a?b", nullptr},
      {"file:relative", nullptr},
  };
  for (const Case& c : kCases) {
    std::string path;
    EXPECT_EQ(plat::x11::PathOfFileUri(c.uri, path), c.path != nullptr) << c.uri;
    // The path is compared only on success, since a refused URI may leave a decoded beginning in
    // it.
    if (c.path != nullptr) {
      EXPECT_EQ(path, c.path) << c.uri;
    }
  }
  // No window gives an empty text, not "x11:0", which would name a window.
  EXPECT_EQ(plat::x11::PortalParentWindow(0), "");
  EXPECT_EQ(plat::x11::PortalParentWindow(0x2a00001), "x11:2a00001");
}

}  // namespace
