// The helper programs the real backend starts (xdg-open, zenity, kdialog),
// played by small scripts on a $PATH of the test's own that record their
// arguments one file each.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/events.h"
#include "platform/events_internal.h"
#include "platform/native_path.h"
#include "platform/posix/dialog_tools.h"
#include "platform/posix/shell_open.h"
#include "platform/posix/spawn.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::posix::DialogTool;

using tintora_test::ProgramPath;

// Each test gets a fresh folder whose bin subfolder is the whole $PATH, so a helper exists only
// after InstallFake has written it; a test that skips that step sees a system without the tool.
// The FAKE_ variables reach the scripts through the inherited environment, which is how a test
// steers a fake's output and exit status and where the recordings come back from.
class HelperProgramsTest : public tintora_test::TempFolderTest {
 protected:
  HelperProgramsTest() : TempFolderTest("helpers") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(root_ / "bin");
    const char* path = std::getenv("PATH");
    if (path != nullptr) saved_path_ = path;
    // The old value is replaced, not extended, so that a zenity or kdialog installed on the
    // machine cannot answer in place of a fake. The scripts can therefore use only shell built-ins
    // and absolute paths such as /bin/sleep.
    setenv("PATH", (root_ / "bin").string().c_str(), 1);
    // A prefix rather than a file name: the scripts append .1, .2 and so on for the arguments and
    // .locale for the locale variables.
    setenv("FAKE_ARGS", (root_ / "args").string().c_str(), 1);
    unsetenv("FAKE_OUTPUT");
    unsetenv("FAKE_STATUS");
  }
  void TearDown() override {
    // A $PATH that was not set at the start is unset again; setting it to an empty string would
    // leave a different environment for the tests that follow.
    if (saved_path_) {
      setenv("PATH", saved_path_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
    unsetenv("FAKE_ARGS");
    unsetenv("FAKE_OUTPUT");
    unsetenv("FAKE_STATUS");
    TempFolderTest::TearDown();
  }

  // A program that records its arguments, prints $FAKE_OUTPUT and exits with
  // $FAKE_STATUS ("term": ends itself with SIGTERM).
  void InstallFake(const std::string& name) const {
    const fs::path file = root_ / "bin" / name;
    // printf '%s' adds no newline, so each file holds the argument's exact bytes. For "hang" the
    // shell replaces itself by exec, so the process the backend started is the sleep itself, and a
    // signal to that process leaves nothing running. The stream is a temporary, closed at the end
    // of this statement, so the script is complete before it can be started.
    std::ofstream(file) << "#!/bin/sh\n"
                           "i=0\n"
                           "for a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > \"$FAKE_ARGS.$i\"; done\n"
                           "printf '%s|%s|%s' \"${LC_ALL-}\" \"${LC_CTYPE-}\" \"${LANG-}\" > \"$FAKE_ARGS.locale\"\n"
                           "if [ -n \"$FAKE_OUTPUT\" ]; then printf '%s\\n' \"$FAKE_OUTPUT\"; fi\n"
                           "if [ \"$FAKE_STATUS\" = term ]; then kill -TERM $$; fi\n"
                           "if [ \"$FAKE_STATUS\" = hang ]; then exec /bin/sleep 60; fi\n"
                           "exit ${FAKE_STATUS:-0}\n";
    // A new file comes without execute permission, and without it the script could not be started
    // as a program.
    fs::permissions(file, fs::perms(0755));
  }

  // The arguments of the last run (forgotten once read).
  std::vector<std::string> RecordedArguments() const {
    std::vector<std::string> out;
    // Reading stops at the first number without a file, so a run without arguments, or no run at
    // all, gives an empty list. Each file must go once read: after a run with six arguments and
    // then one with four, args.5 and args.6 would otherwise still be there and pass for arguments
    // of the second run.
    for (int i = 1;; ++i) {
      const std::string file = root_.string() + "/args." + std::to_string(i);
      std::ifstream in(file, std::ios::binary);
      // An empty argument still leaves an empty file, so it is listed as an empty string and does
      // not end the list.
      if (!in) return out;
      out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      fs::remove(file);
    }
  }

  // LC_ALL, LC_CTYPE and LANG as the last run saw them, '|' between.
  std::string RecordedLocale() const {
    // This file is not removed after reading, since every run of a fake overwrites it. When no
    // fake has run, the result is an empty string.
    std::ifstream in(root_.string() + "/args.locale", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Empty when $PATH was not set, which differs from a $PATH set to an empty string.
  std::optional<std::string> saved_path_;
};


// The file name holds a space, a ';' and a '$', each of which a shell would act on, and the target
// spells part of it in capitals. One recorded argument with the name as it is on disk shows both
// that no shell split or expanded it and that the letter case was resolved.
TEST_F(HelperProgramsTest, ShellOpenPassesThePathAsOneArgument) {
  InstallFake("xdg-open");
  fs::create_directories(root_ / "docs");
  std::ofstream(root_ / "docs" / "a file; rm -rf $HOME.txt") << "x";
  pid_t child = -1;
  const std::u16string target = ProgramPath((root_ / "docs" / "A FILE; rm -rf $HOME.txt").string());
  ASSERT_EQ(plat::posix::StartShellOpen(target.c_str(), false, &child), plat::ShellOpenResult::kStarted);
  // The start returns while the fake may still be running, and the fake writes its files as it
  // runs. Reading them before this wait could find none or only some of them.
  ASSERT_EQ(plat::posix::WaitForProgram(child), 0);
  // Found in its own letter case, and handed over untouched by any shell.
  EXPECT_EQ(RecordedArguments(), std::vector<std::string>{(root_ / "docs" / "a file; rm -rf $HOME.txt").string()});

  // With true as the second argument the text is taken as an address: its slashes, '?' and '&'
  // arrive unchanged, with no lookup on disk.
  ASSERT_EQ(plat::posix::StartShellOpen(u"https://example.org/?a=1&b=2", true, &child),
            plat::ShellOpenResult::kStarted);
  ASSERT_EQ(plat::posix::WaitForProgram(child), 0);
  EXPECT_EQ(RecordedArguments(), std::vector<std::string>{"https://example.org/?a=1&b=2"});
}

TEST_F(HelperProgramsTest, ARelativeNameIsNeverReadAsAnOption) {
  InstallFake("xdg-open");
  std::ofstream(root_ / "--help") << "x";
  const fs::path before = fs::current_path();
  // The file has to be reachable by its bare name, so the test moves into its folder. The fake is
  // still found from there because $PATH holds an absolute folder.
  fs::current_path(root_);
  pid_t child = -1;
  const plat::ShellOpenResult result = plat::posix::StartShellOpen(u"--help", false, &child);
  // The current folder belongs to the whole process. It is put back before the first ASSERT, which
  // could leave the test early and have later tests run inside a folder that is about to be
  // removed.
  fs::current_path(before);
  ASSERT_EQ(result, plat::ShellOpenResult::kStarted);
  ASSERT_EQ(plat::posix::WaitForProgram(child), 0);
  // "./--help" names the same file as "--help", but no longer begins with '-', so xdg-open cannot
  // take it for its own option.
  EXPECT_EQ(RecordedArguments(), std::vector<std::string>{"./--help"});
}

// The document exists and only the fake is left out, so the answer comes from the absent xdg-open
// and not from an absent file. The call also accepts null for the child when the caller does not
// want it.
TEST_F(HelperProgramsTest, ShellOpenWithoutXdgOpenFindsNoHandler) {
  std::ofstream(root_ / "doc.txt") << "x";
  const std::u16string target = ProgramPath((root_ / "doc.txt").string());
  EXPECT_EQ(plat::posix::StartShellOpen(target.c_str(), false, nullptr), plat::ShellOpenResult::kNoAssociation);
}

TEST_F(HelperProgramsTest, ThePathIsSearchedForAbsoluteFoldersOnly) {
  InstallFake("zenity");
  EXPECT_EQ(plat::posix::FindInPath("zenity"), (root_ / "bin" / "zenity").string());
  EXPECT_EQ(plat::posix::FindDialogTool(), DialogTool::kZenity);
  // One relative entry and one absolute folder that does not exist. Neither gives a program:
  // FindInPath answers with an empty string, and FindDialogTool, finding neither tool, with kNone.
  // TearDown puts $PATH back.
  setenv("PATH", ("bin:" + (root_ / "none").string()).c_str(), 1);
  EXPECT_EQ(plat::posix::FindInPath("zenity"), "");
  EXPECT_EQ(plat::posix::FindDialogTool(), DialogTool::kNone);
}

plat::FileDialogRequest SaveRequest(const fs::path& root) {
  plat::FileDialogRequest request;
  request.kind = plat::FileDialogKind::kSave;
  request.overwritePrompt = true;
  // The '|' in the second label is deliberate: both tools use that character to separate a label
  // from its patterns, so the backend has to take it out of the label.
  request.filters = {{u"PNG Image (*.png)", u"*.png"}, {u"JPEG | Image", u"*.jpg;*.jpeg"}, {u"All Files", u"*.*"}};
  // Filters are counted from 1, so 2 is the JPEG filter.
  request.filterIndex = 2;
  request.fileName = ProgramPath((root / "out" / "picture.jpg").string());
  return request;
}

// The function takes and returns a plain list, so these cases leave the process environment alone.
// The comparison includes the order: entries that stay keep their places, and replaced or added
// ones come at the end. In the last case LC_ALL=fr_FR overrode both LC_MESSAGES and LANG, so all
// three go and LANG=fr_FR carries its value on, which leaves LC_CTYPE free to be set apart.
TEST(Utf8TextEnvironment, OnlyTheCharacterTypeBecomesUtf8) {
  using Env = std::vector<std::string>;
  struct Case {
    Env given;
    Env expected;
  };
  const Case cases[] = {
      // The C locale, as a session without LANG gives it.
      {{"PATH=/bin"}, {"PATH=/bin", "LC_CTYPE=C.UTF-8"}},
      {{"LANG=C", "PATH=/bin"}, {"LANG=C", "PATH=/bin", "LC_CTYPE=C.UTF-8"}},
      // Already UTF-8, however it is spelled: left alone.
      {{"LANG=en_GB.UTF-8"}, {"LANG=en_GB.UTF-8"}},
      {{"LC_ALL=", "LANG=de_DE.utf8"}, {"LC_ALL=", "LANG=de_DE.utf8"}},
      {{"LC_CTYPE=C.utf-8", "LANG=C"}, {"LC_CTYPE=C.utf-8", "LANG=C"}},
      // A Latin-1 character type under a UTF-8 LANG.
      {{"LC_CTYPE=de_DE.ISO-8859-1", "LANG=de_DE.UTF-8"}, {"LANG=de_DE.UTF-8", "LC_CTYPE=C.UTF-8"}},
      // LC_ALL named every category: LANG takes its place for the others.
      {{"LC_ALL=fr_FR", "LC_MESSAGES=it_IT.UTF-8", "LANG=de_DE.UTF-8", "LANGUAGE=fr", "HOME=/h"},
       {"LANGUAGE=fr", "HOME=/h", "LANG=fr_FR", "LC_CTYPE=C.UTF-8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.empty() ? std::string() : c.given[0]);
    EXPECT_EQ(plat::posix::Utf8TextEnvironment(c.given), c.expected);
  }
}

TEST_F(HelperProgramsTest, DialogToolsSpeakUtf8WhateverTheLocale) {
  InstallFake("zenity");
  InstallFake("xdg-open");
  tintora_test::ScopedEnvironment locale;
  // Null takes the variable out of the environment. LC_ALL and LC_CTYPE would both outrank LANG,
  // so a value from the machine running the test would decide the result.
  locale.Set("LC_ALL", nullptr);
  locale.Set("LC_CTYPE", nullptr);
  locale.Set("LANG", "C");
  (void)plat::posix::RunToolMessageBox(DialogTool::kZenity, u"Gem\u00E4lde", u"Tintora", plat::MessageBoxButtons::kOk,
                                       0);
  // The three fields are LC_ALL, LC_CTYPE and LANG: the first is unset, the second was added for
  // the tool, and LANG keeps its C, so messages and sorting stay as the session has them.
  EXPECT_EQ(RecordedLocale(), "|C.UTF-8|C");
  // Called only for its side effect of removing the argument files, so that they do not mix with
  // those of the next run.
  RecordedArguments();
  // Other helpers keep the program's environment.
  pid_t child = -1;
  ASSERT_EQ(plat::posix::StartShellOpen(u"https://example.org/", true, &child), plat::ShellOpenResult::kStarted);
  ASSERT_EQ(plat::posix::WaitForProgram(child), 0);
  // The middle field is empty here: the added LC_CTYPE went to the dialog tool alone and did not
  // stay in this process, where xdg-open would have inherited it.
  EXPECT_EQ(RecordedLocale(), "||C");
  RecordedArguments();

  locale.Set("LANG", "de_DE.UTF-8");
  (void)plat::posix::RunToolMessageBox(DialogTool::kZenity, u"Gem\u00E4lde", u"Tintora", plat::MessageBoxButtons::kOk,
                                       0);
  // LANG already names UTF-8, so nothing is added, not even for a dialog tool.
  EXPECT_EQ(RecordedLocale(), "||de_DE.UTF-8");
}

TEST_F(HelperProgramsTest, ZenityIsAskedWithAnArgumentList) {
  InstallFake("zenity");
  fs::create_directories(root_ / "out");
  // The fake prints this with a newline after it, as a command line tool does. The answer compared
  // below has none, so the backend has to drop it.
  setenv("FAKE_OUTPUT", (root_ / "out" / "chosen.png").string().c_str(), 1);
  const plat::FileDialogAnswer answer = plat::posix::RunToolFileDialog(DialogTool::kZenity, SaveRequest(root_));
  // Filter 2 moves to the front and the others keep their order. In its label "JPEG | Image" the
  // '|' becomes a space, which with the two around it makes three, and the ';' between its
  // patterns becomes a space as well.
  const std::vector<std::string> expected = {
      "--file-selection",
      "--save",
      "--confirm-overwrite",
      "--filename=" + (root_ / "out" / "picture.jpg").string(),
      // The filter shown first leads; a '|' in a label would split it.
      "--file-filter=JPEG   Image | *.jpg *.jpeg",
      "--file-filter=PNG Image (*.png) | *.png",
      "--file-filter=All Files | *.*",
  };
  EXPECT_EQ(RecordedArguments(), expected);
  EXPECT_EQ(answer.outcome, plat::FileDialogOutcome::kChosen);
  EXPECT_EQ(answer.path, ProgramPath((root_ / "out" / "chosen.png").string()));
  // The chosen name matches the first filter, not the one shown first.
  EXPECT_EQ(answer.filterIndex, 1);
}

TEST_F(HelperProgramsTest, KdialogIsAskedWithAnArgumentList) {
  InstallFake("kdialog");
  // The extension is in capitals while the filter says *.jpg, so the index can be found only by a
  // comparison that ignores letter case.
  setenv("FAKE_OUTPUT", (root_ / "x.JPG").string().c_str(), 1);
  plat::FileDialogRequest request = SaveRequest(root_);
  request.kind = plat::FileDialogKind::kOpen;
  // Without a file name the request falls back on its initial folder, which is handed over with a
  // closing '/'.
  request.fileName.clear();
  request.initialFolder = ProgramPath((root_ / "out").string());
  const plat::FileDialogAnswer answer = plat::posix::RunToolFileDialog(DialogTool::kKdialog, request);
  // Unlike zenity, kdialog gets all filters in a single argument, one per line, with the patterns
  // before the label. The JPEG line leads here too, yet the answer's index is 2, its place in the
  // request and not in this list.
  const std::vector<std::string> expected = {
      "--getopenfilename",
      (root_ / "out").string() + "/",
      "*.jpg *.jpeg|JPEG   Image\n*.png|PNG Image (*.png)\n*.*|All Files",
  };
  EXPECT_EQ(RecordedArguments(), expected);
  EXPECT_EQ(answer.outcome, plat::FileDialogOutcome::kChosen);
  EXPECT_EQ(answer.filterIndex, 2);  // patterns match in any letter case
}

TEST_F(HelperProgramsTest, ToolExitsBecomeCancelsAndFailures) {
  InstallFake("zenity");
  struct Case {
    const char* status;
    const char* output;
    plat::FileDialogOutcome outcome;
    int32_t error;
  };
  // Status 1 is the user's cancel. Status 0 without a printed path is read as a cancel too, as
  // there is nothing to open. Any other status, here 5, is a failure even though a path was
  // printed.
  const Case cases[] = {
      {"1", nullptr, plat::FileDialogOutcome::kCancelled, plat::kFileDialogErrorNone},
      {"0", nullptr, plat::FileDialogOutcome::kCancelled, plat::kFileDialogErrorNone},
      {"5", "/x", plat::FileDialogOutcome::kFailed, plat::kFileDialogErrorDialogFailure},
  };
  for (const Case& item : cases) {
    setenv("FAKE_STATUS", item.status, 1);
    if (item.output != nullptr) {
      setenv("FAKE_OUTPUT", item.output, 1);
    } else {
      unsetenv("FAKE_OUTPUT");
    }
    const plat::FileDialogAnswer answer = plat::posix::RunToolFileDialog(DialogTool::kZenity, SaveRequest(root_));
    EXPECT_EQ(answer.outcome, item.outcome) << item.status;
    EXPECT_EQ(answer.error, item.error) << item.status;
    // This also covers the case that printed "/x": a path that comes with a failing status is not
    // passed on.
    EXPECT_TRUE(answer.path.empty());
  }
  // A dialog program ended by a signal has failed, unless the session is
  // ending: then it went with the session, and the dialog was cancelled.
  setenv("FAKE_STATUS", "term", 1);
  unsetenv("FAKE_OUTPUT");
  EXPECT_EQ(plat::posix::RunToolFileDialog(DialogTool::kZenity, SaveRequest(root_)).error,
            plat::kFileDialogErrorDialogFailure);
  // The fake still ends by SIGTERM as in the call before; only the noted session end turns the
  // same result from a failure into a cancel.
  plat::detail::NoteSessionEnd(plat::kEndSessionLogoff);
  const plat::FileDialogAnswer ended = plat::posix::RunToolFileDialog(DialogTool::kZenity, SaveRequest(root_));
  EXPECT_EQ(ended.outcome, plat::FileDialogOutcome::kCancelled);
  EXPECT_EQ(ended.error, plat::kFileDialogErrorNone);
  // The noted session end outlasts the dialog call, so it is cleared before the calls below, which
  // expect the answers of a session that goes on.
  plat::ResetMessageQueue();
  // A tool that cannot be started fails to start the dialog.
  const plat::FileDialogAnswer missing = plat::posix::RunToolFileDialog(DialogTool::kKdialog, SaveRequest(root_));
  // No fake kdialog was installed, so nothing could be run. That has its own error code, apart
  // from the one for a tool that started and then failed.
  EXPECT_EQ(missing.outcome, plat::FileDialogOutcome::kFailed);
  EXPECT_EQ(missing.error, plat::kFileDialogErrorInitialisation);
  // Without a tool the dialog answers as cancelled.
  EXPECT_EQ(plat::posix::RunToolFileDialog(DialogTool::kNone, SaveRequest(root_)).outcome,
            plat::FileDialogOutcome::kCancelled);
}

// A session end while a dialog waits for its answer ends the dialog program,
// so that the program goes on to keep the painting rather than wait for an
// answer nobody will give: the dialog answers as cancelled, the box as
// nobody agreeing.
TEST_F(HelperProgramsTest, ASessionEndWhileADialogIsUpEndsTheDialog) {
  InstallFake("zenity");
  setenv("FAKE_STATUS", "hang", 1);
  unsetenv("FAKE_OUTPUT");
  // Round 0 asks with a file dialog and round 1 with a message box, as both wait for a tool and
  // both have to notice the session end.
  for (int kind = 0; kind < 2; ++kind) {
    // The dialog call blocks this thread until the tool is gone, so the session end has to come
    // from another one. The delay of 300 ms gives the dialog time to be up by then.
    std::thread ending([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      plat::detail::NoteSessionEnd(plat::kEndSessionLogoff);
    });
    // The fake sleeps for 60 seconds and the session ends after 0.3, so the limit of 30 seconds
    // below tells a dialog that was ended from one that was waited out, with room for a slow
    // machine.
    const auto start = std::chrono::steady_clock::now();
    if (kind == 0) {
      const plat::FileDialogAnswer answer = plat::posix::RunToolFileDialog(DialogTool::kZenity, SaveRequest(root_));
      EXPECT_EQ(answer.outcome, plat::FileDialogOutcome::kCancelled);
      EXPECT_EQ(answer.error, plat::kFileDialogErrorNone);
    } else {
      // Whatever the box writes to stderr is caught and dropped, to keep it out of the test's
      // output; its wording is checked in another test.
      testing::internal::CaptureStderr();
      EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kZenity, u"Delete it?", u"Tintora",
                                               plat::MessageBoxButtons::kYesNo),
                plat::kMessageBoxAnswerNo);
      (void)testing::internal::GetCapturedStderr();
    }
    // The fake answers only after a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << kind;
    // The join comes before the reset, or a late NoteSessionEnd could mark the session as ending
    // after the queue was cleared. A thread object destroyed without a join would also end the
    // whole test program.
    ending.join();
    plat::ResetMessageQueue();
  }
  unsetenv("FAKE_STATUS");
}

TEST_F(HelperProgramsTest, MessageBoxesOfBothToolsAndWithoutOne) {
  InstallFake("zenity");
  InstallFake("kdialog");
  EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kZenity, u"Save <b>changes</b>?", u"Tintora",
                                           plat::MessageBoxButtons::kYesNo),
            plat::kMessageBoxAnswerYes);
  // --no-markup has zenity show the text literally, so the <b> tags go over as they are and need
  // no escaping.
  EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"--question", "--no-markup", "--title=Tintora",
                                                           "--text=Save <b>changes</b>?"}));
  // This status stays set for the next two calls. For a Yes/No box it means No, but an OK box has
  // only one answer, so closing it counts as OK.
  setenv("FAKE_STATUS", "1", 1);
  EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kKdialog, u"Gone -- really?", u"Tintora",
                                           plat::MessageBoxButtons::kYesNo),
            plat::kMessageBoxAnswerNo);
  // The text is one argument right after --yesno, so the "--" inside it is not read as an option.
  EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"--title", "Tintora", "--yesno", "Gone -- really?"}));
  EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kZenity, u"Done.", u"T", plat::MessageBoxButtons::kOk),
            plat::kMessageBoxAnswerOk)
      << "closing an OK box is OK";
  EXPECT_EQ(RecordedArguments()[0], "--info");

  // Modal to the owner's window.
  unsetenv("FAKE_STATUS");
  // The window is passed on in decimal: 0x2a00007 is 44040199. The boxes above leave the owner out
  // and get no --attach.
  const unsigned long owner = 0x2a00007;
  EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kZenity, u"Saved.", u"T", plat::MessageBoxButtons::kOk, owner),
            plat::kMessageBoxAnswerOk);
  EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"--info", "--no-markup", "--title=T", "--text=Saved.",
                                                           "--modal", "--attach=44040199"}));
  EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kKdialog, u"Saved.", u"T", plat::MessageBoxButtons::kOk, owner),
            plat::kMessageBoxAnswerOk);
  EXPECT_EQ(RecordedArguments(),
            (std::vector<std::string>{"--title", "T", "--msgbox", "Saved.", "--attach", "44040199"}));

  // While the session ends no box is shown; it answers as nobody agreeing.
  plat::detail::NoteSessionEnd(plat::kEndSessionLogoff);
  EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kZenity, u"Delete it?", u"Tintora",
                                           plat::MessageBoxButtons::kYesNo),
            plat::kMessageBoxAnswerNo);
  // The fake records its arguments whenever it runs, so an empty list proves that no tool was
  // started, not merely that No was returned.
  EXPECT_TRUE(RecordedArguments().empty());
  plat::ResetMessageQueue();

  // Without a tool the box is written out and answers as nobody agreeing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(plat::posix::RunToolMessageBox(DialogTool::kNone, u"Delete it?", u"Tintora",
                                           plat::MessageBoxButtons::kYesNo),
            plat::kMessageBoxAnswerNo);
  // The line holds the title, the text and, in brackets, the answer that was given on the user's
  // behalf.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tintora: Delete it? [No]\n");
}

TEST_F(HelperProgramsTest, FolderDialogsOfBothTools) {
  InstallFake("zenity");
  InstallFake("kdialog");
  plat::FolderDialogRequest request;
  request.title = u"Select a directory...";
  // The folder is never created; its path is handed to both tools all the same, with a closing '/'
  // added.
  request.initialFolder = ProgramPath((root_ / "start").string());

  setenv("FAKE_OUTPUT", (root_ / "picked").string().c_str(), 1);
  plat::FolderDialogAnswer answer = plat::posix::RunToolFolderDialog(DialogTool::kZenity, request);
  EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"--file-selection", "--directory",
                                                           "--title=Select a directory...",
                                                           "--filename=" + (root_ / "start").string() + "/"}));
  EXPECT_EQ(answer.outcome, plat::FolderDialogOutcome::kChosen);
  EXPECT_EQ(answer.path, ProgramPath((root_ / "picked").string()));

  // An address like this names no folder in the file system. It gets an outcome of its own, so a
  // caller can tell it from a cancel.
  setenv("FAKE_OUTPUT", "smb://server/share", 1);
  answer = plat::posix::RunToolFolderDialog(DialogTool::kKdialog, request);
  EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"--getexistingdirectory",
                                                           (root_ / "start").string() + "/", "--title",
                                                           "Select a directory..."}));
  EXPECT_EQ(answer.outcome, plat::FolderDialogOutcome::kNoFileSystemPath);

  // $FAKE_OUTPUT still holds the address from above, so the tool prints it and exits with 1: the
  // status is what decides, and the printed text is ignored.
  setenv("FAKE_STATUS", "1", 1);
  EXPECT_EQ(plat::posix::RunToolFolderDialog(DialogTool::kZenity, request).outcome,
            plat::FolderDialogOutcome::kCancelled);
}

}  // namespace
