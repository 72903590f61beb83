// Packages handed to their installer and scripts loaded for playback: the
// package header check, the checks that come before the installer, the
// comparison of a script's versions with the program's, and the version
// question.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/resource_packages.h"
#include "app/ui/script_loading.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_stream.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

// Each case writes a number of integer chunks ahead of the header chunk. With seven in front the
// header is the eighth chunk and is still found; with eight it is the ninth and the file is
// invalid. The second case shows that outer blanks and letter case do not count.
TEST(PackageHeader, IsFoundAmongTheFirstEightChunksInEitherGeneration) {
  struct Case {
    int32_t chunks_before;
    const char16_t* header;
    ResultCode expected;
  };
  const Case cases[] = {
      {0, u"TINTORA 4 RESOURCE PACKAGE FILE", kResultSuccess},
      {0, u"  tintora 3 resource package file ", kResultSuccess},
      {7, u"TINTORA 4 RESOURCE PACKAGE FILE", kResultSuccess},
      {8, u"TINTORA 4 RESOURCE PACKAGE FILE", kResultInvalidFile},
      {0, u"TINTORA 5 TOOLBOX FILE", kResultInvalidFile},
  };
  for (const Case& c : cases) {
    vCMemFile file;
    for (int32_t i = 0; i < c.chunks_before; ++i) ASSERT_EQ(WriteChunkInt32(&file, 7, i), kResultSuccess);
    ASSERT_EQ(WriteChunkString(&file, 0, vCString(c.header)), kResultSuccess);
    EXPECT_EQ(CheckPackageHeader(&file), c.expected) << c.chunks_before;
    EXPECT_EQ(file.GetPosition(), 0) << "left rewound";
  }
  vCMemFile empty;
  EXPECT_EQ(CheckPackageHeader(&empty), kResultInvalidFile);
  // A chunk whose size runs past the end is not followed.
  vCMemFile broken;
  // These two values form the head of a chunk by hand: tag 3 and a 64-bit size of 1000000, far
  // more than the bytes that follow. The header written behind it is a valid one, so a reader that
  // ignored the size would find it and the check would wrongly succeed.
  ASSERT_EQ(broken.WriteUInt32(3), kResultSuccess);
  ASSERT_EQ(broken.WriteInt64(1000000), kResultSuccess);
  ASSERT_EQ(WriteChunkString(&broken, 0, vCString(u"TINTORA 4 RESOURCE PACKAGE FILE")), kResultSuccess);
  EXPECT_EQ(CheckPackageHeader(&broken), kResultInvalidFile);
  EXPECT_EQ(CheckPackageHeader(nullptr), kResultBadParameter);
}

// Version parts compare as numbers, not as text: 2.10 is newer than 2.9 because 10 is greater than
// 9, and the swapped case is not newer. A missing part counts as zero, so 2.0.0 equals 2.0, and
// words before the number, as in "version 2.0", are passed over. For the format, 1.00 is still
// current and 1.01 is already newer.
TEST(ScriptVersions, AreNewerByTheFormatNumberOrTheProgramVersionFromTheLeft) {
  struct Case {
    const char16_t* format;
    const char16_t* program;
    const char16_t* running;
    ScriptAge expected;
  };
  const Case cases[] = {
      {u"1.0", u"2.0", u"2.0", ScriptAge::kNotNewer},
      {u"1.00", u"", u"2.0", ScriptAge::kNotNewer},
      {u"1.01", u"1.0", u"2.0", ScriptAge::kNewerFormat},
      {u"2", u"1.0", u"2.0", ScriptAge::kNewerFormat},
      {u"0.9", u"1.0", u"2.0", ScriptAge::kNotNewer},
      {u"", u"2.0.1", u"2.0", ScriptAge::kNewerProgram},
      {u"1.0", u"2.10", u"2.9", ScriptAge::kNewerProgram},
      {u"1.0", u"2.9", u"2.10", ScriptAge::kNotNewer},
      {u"1.0", u"3", u"version 2.0", ScriptAge::kNewerProgram},
      {u"1.0", u"2.0.0", u"2.0", ScriptAge::kNotNewer},
      // The format is told before the program.
      {u"1.5", u"9.0", u"2.0", ScriptAge::kNewerFormat},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareScriptVersions(vCString(c.format), vCString(c.program), vCString(c.running)), c.expected)
        << static_cast<int>(c.expected) << " " << ui_test::RecordingScript::Narrow(vCString(c.program));
  }
}

// A reader that answers the versions it is given, without a file dialog.
class VersionedReader : public CTN3ScriptReader {
 public:
  // The log is borrowed from the manager that makes the reader, so it must outlive the reader.
  VersionedReader(std::vector<std::string>* log, vCString format, vCString program)
      : log_(log), format_(format), program_(program) {}
  // The opening is logged before the path is looked at, so an attempt without a path shows up in
  // the log too. The path is copied into opened_ so that StartPlayback can name the file it plays.
  ResultCode OpenFile(CTN3UIManager*, const vCFRef& file) override {
    log_->push_back("open " + ui_test::RecordingScript::Narrow(file.GetFileName()));
    opened_.SetPathText(file.GetPath());
    KeepFile(file);
    return file.HasPath() ? kResultSuccess : kResultHandled;
  }
  vCString GetFormatVersion() const override { return format_; }
  vCString GetProgramVersion() const override { return program_; }
  ResultCode StartPlayback(CTN3UIManager*) override {
    log_->push_back("play " + ui_test::RecordingScript::Narrow(opened_.GetFileName()));
    return kResultSuccess;
  }

 private:
  std::vector<std::string>* log_;
  vCString format_;
  vCString program_;
  vCFRef opened_;
};

// The manager and its readers write to one log, so a test can compare the order of opening, asking
// and playing in a single vector. A reader gets the values that format and program have when it is
// made, which is why the tests set them before LoadScript.
class ScriptLoadingUIManager : public ui_test::ScriptedUIManager {
 public:
  CTN3ScriptReader* MakeScriptReader() override { return new VersionedReader(&log, format, program); }
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) override {
    // The version question is caught here instead of being shown. Its setup arrives as a pointer
    // split over low and high, and the title id and message are logged. Returning success gives no
    // answer; a test gives the yes by calling LoadScript again.
    if (id == 0xB2DFA1CAu) {
      const auto* setup = PointerFromParam<CTN3YesNoDialogSetup>(low, high);
      log.push_back("ask " + std::to_string(setup->title_string_id) + " " +
                    ui_test::RecordingScript::Narrow(setup->message_text));
      return kResultSuccess;
    }
    return ScriptedUIManager::RunToolCommand(id, low, high, sender);
  }
  std::vector<std::string> log;
  vCString format{u"1.0"};
  vCString program{u"2.0"};
};

class ScriptLoadingTest : public ui_test::CommandTestOf<ScriptLoadingUIManager> {
 protected:
  void SetUp() override {
    CommandTestOf::SetUp();
    // The state is set after the base class has set up, and has to be idle because LoadScript
    // opens nothing while a script is recording or playing.
    script_.state = kScriptIdle;
  }
  ui_test::AppStrings strings_{{{0xB2D0609Eu, u"Newer."}, {0xB2D0609Fu, u"Update."}, {150172, u"version 2.0"}}};
};

// The first call ends at the question and plays nothing. The second passes no file and 1 as its
// last argument; it opens the remembered file again and plays it without asking, although its
// version 2.1 is still newer than 2.0.
TEST_F(ScriptLoadingTest, ANewerScriptAsksFirstAndTheYesAnswerPlaysTheSameFile) {
  manager_.program = u"2.1";
  vCFRef walk(vCString(u"/tmp/walk.tsc"));
  EXPECT_EQ(manager_.LoadScript(&walk, nullptr, 0), kResultSuccess);
  EXPECT_EQ(manager_.log, (std::vector<std::string>{"open walk.tsc", "ask 129800 Newer. Update."}));
  manager_.log.clear();
  EXPECT_EQ(manager_.LoadScript(nullptr, nullptr, 1), kResultSuccess);
  EXPECT_EQ(manager_.log, (std::vector<std::string>{"open walk.tsc", "play walk.tsc"}));

  manager_.log.clear();
  manager_.program = u"2.0";
  // Here only the format is newer, as the program version equals the running one, so the message
  // has the first sentence without the advice to update.
  manager_.format = u"1.2";
  EXPECT_EQ(manager_.LoadScript(&walk, nullptr, 0), kResultSuccess);
  EXPECT_EQ(manager_.log, (std::vector<std::string>{"open walk.tsc", "ask 129800 Newer."}));
}

TEST_F(ScriptLoadingTest, AScriptOfThisVersionPlaysAtOnceUnlessAScriptIsBusyOrThereIsNoPainting) {
  vCFRef walk(vCString(u"/tmp/walk.tsc"));
  EXPECT_EQ(manager_.LoadScript(&walk, nullptr, 0), kResultSuccess);
  EXPECT_EQ(manager_.log, (std::vector<std::string>{"open walk.tsc", "play walk.tsc"}));
  // A busy script is no error: the call reports success, and the empty log shows that the file was
  // not even opened.
  for (ScriptState busy : {kScriptRecording, kScriptPlaying}) {
    manager_.log.clear();
    script_.state = busy;
    EXPECT_EQ(manager_.LoadScript(&walk, nullptr, 0), kResultSuccess);
    EXPECT_TRUE(manager_.log.empty()) << busy;
  }
  manager_.script = nullptr;
  EXPECT_EQ(manager_.LoadScript(&walk, nullptr, 0), kResultGenericFailure);
}

// A script or a stylus states file that cannot be opened is named in the
// message.
class UnopenedFileTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    script_.state = kScriptIdle;
  }
  ui_test::AppStrings strings_{{{0xB2D0644Du, u"Not opened:"}}};
};

// LoadScript reports success even though the file is missing, because the failure has already been
// told to the user; the test therefore looks at the message box. Nothing is written into the
// temporary folder, so the file cannot exist.
TEST_F(UnopenedFileTest, AScriptThatCannotBeOpenedIsNamed) {
  const tintora_test::TempFolder folder("scripts");
  vCFRef gone(vCString(folder.Path("gone.tsc").c_str()));
  EXPECT_EQ(manager_.LoadScript(&gone, nullptr, 0), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Not opened: \"gone.tsc\""));
}

TEST_F(UnopenedFileTest, AStylusStatesFileThatCannotBeOpenedIsNamed) {
  const tintora_test::TempFolder folder("stylus");
  plat::FileDialogAnswer answer;
  answer.outcome = plat::FileDialogOutcome::kChosen;
  answer.path = folder.Path("gone.tss");
  // The path comes from a file dialog here, so the answer has to be queued before LoadStylusStates
  // asks for it.
  plat::HeadlessDialogs::QueueFileDialogAnswer(answer);
  EXPECT_EQ(manager_.LoadStylusStates(), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Not opened: \"gone.tss\""));
}

class PackageTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root_ = tintora_test::MakeTempFolder("packages");
    ASSERT_FALSE(root_.empty());
    // The road of a package without the installer pane, which this test has
    // no layouts for.
    installer_ = GetPaneClass(kInstallerPaneId);
    (void)RegisterPaneClass(kInstallerPaneId, nullptr);
  }
  // The registered pane class outlasts the fixture, so the constructor saved in SetUp is put back
  // for the tests that run after this one.
  void TearDown() override {
    (void)RegisterPaneClass(kInstallerPaneId, installer_);
    std::filesystem::remove_all(root_);
    CommandTest::TearDown();
  }
  static constexpr int32_t kInstallerPaneId = 129000;
  PaneConstructor installer_ = nullptr;
  vCString Path(const std::string& name) const { return vCString(tintora_test::PathBelow(root_, name).c_str()); }
  std::filesystem::path root_;
  ui_test::AppStrings strings_{{{0xB2D0644Eu, u"Not a package:"},
                                {0xB2D0644Du, u"Not opened:"}, {0xB2D05ED7u, u"No panel."}}};
};

TEST_F(PackageTest, AMissingFileOrOneWithoutThePackageHeaderIsReportedAsInvalid) {
  std::ofstream(root_ / "notes.pkg") << "no chunks here";
  for (const char* name : {"gone.pkg", "notes.pkg"}) {
    // Without the reset, the box of the first name would still be counted in the second round.
    plat::HeadlessDialogs::Reset();
    const vCString path = Path(name);
    EXPECT_EQ(manager_.InstallPackageFile(&path), kResultSuccess);
    const std::vector<std::u16string> boxes = ui_test::BoxTexts();
    ASSERT_EQ(boxes.size(), 1u) << name;
    // The report of code 17, naming the file.
    EXPECT_NE(boxes[0].find(u"is invalid"), std::u16string::npos) << name;
    // Widening byte by byte is right only because the names are plain ASCII.
    const std::u16string wide(name, name + std::strlen(name));
    EXPECT_TRUE(ui_test::EndsWith(boxes[0], (std::string(name) == "gone.pkg" ? u"Not opened: \"" : u"Not a package: \"") +
                                                wide + u"\""))
        << name;
  }
}

TEST_F(PackageTest, APackageThatCannotBeReadIsNamed) {
  {
    // The scope destroys the file object before the installer opens the same path.
    vCFile file;
    vCFRef ref(Path("brushes.pkg"));
    ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(WriteChunkString(&file, 0, vCString(u"TINTORA 4 RESOURCE PACKAGE FILE")), kResultSuccess);
  }
  const vCString path = Path("brushes.pkg");
  EXPECT_EQ(manager_.InstallPackageFile(&path), kResultSuccess);
  // A header and nothing else: no identifier, so nothing installs.
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"This resource package could not be read: \"brushes.pkg\""));
}

}  // namespace
