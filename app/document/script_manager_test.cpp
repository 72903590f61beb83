/*
 * Drives a script manager through recording, saving, loading, playing and waiting, and compares
 * the files it writes, unit by unit, with text built in the tests. The session fixture stands in
 * for the rest of the program: a manual clock supplies the waits, headless dialogs collect the
 * messages, and two logging receivers, ui and backbone, catch notices and answer queries about the
 * front painting, tool and canvas. A recording goes to a temporary file first and reaches the
 * scripts folder when it is stopped or saved, so tests read the temporary file before that step.
 * Playback moves only when a test calls PlaybackTick, usually after advancing the clock. A second
 * fixture works on a real painting, and small subclasses of the manager force failures or count
 * calls.
 */
#include "app/document/script_manager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/cells/undo_temp_files.h"
#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/document_test_support.h"
#include "app/document/painting_file_test_support.h"
#include "app/document/script_test_support.h"
#include "app/layers/project_info.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/file_stream.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

using script_test::FileUnits;
using script_test::Text;
using script_test::WithAuthorBlock;
namespace fs = std::filesystem;

// Two slashes and 75 equals signs, 77 units in all. The recorded head is compared whole, so one
// sign more or less fails the test.
const std::u16string kScriptBanner = u"//" + std::u16string(75, u'=');

// A tool that paints while the pen rests, and logs the state notices it gets.
class RestingTool : public CToolBase {
 public:
  // The log is optional: with no list given the tool takes notices silently, which is what the
  // stroke tests use.
  explicit RestingTool(std::vector<std::string>* order = nullptr) : order_(order) {}
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 10.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  // The one answer here that marks the tool as painting at rest. The playback test of a pause
  // inside a stroke depends on it being nonzero.
  int32_t IsBuildUp() override { return 1; }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t, int32_t) override {
    // The state arrives in the low parameter, so state 4 is logged as "tool 4". Other messages are
    // accepted and leave no trace.
    if (message == script_msg::kStateNotice && order_ != nullptr) order_->push_back("tool " + std::to_string(low));
    return kResultSuccess;
  }

 private:
  // Not owned and may be null. The list has to outlive the tool, so the test declares it first.
  std::vector<std::string>* order_;
};

// Holds what the session tests share. The answers to the manager's queries come from front_, tool_
// and canvas_, which a test may repoint at any moment; choice_ plays the user who picks the file
// to save to.
class ScriptSessionTest : public document_test::ReceiverFixture {
 protected:
  void SetUp() override {
    ReceiverFixture::SetUp();
    // Clock and dialogs are shared by the whole process, so what an earlier test left in them
    // would shift the waits and the message counts of this one.
    plat::ManualClock::Reset();
    plat::HeadlessDialogs::Reset();
    // The playback scale is a global too. It is put back here and again in TearDown, since several
    // tests leave it changed.
    CurrentPlaybackScale = PlaybackScale();
    ASSERT_FALSE(folder_.root().empty());
    fs::create_directories(folder_.root() / "tmp");
    fs::create_directories(folder_.root() / "scripts");
    // Has to be set before a manager starts recording: the recording then lands in this test's own
    // tmp folder, where TemporaryFiles can count it.
    environment_.Set("TMPDIR", (folder_.root() / "tmp").string().c_str());
    choice_.path = folder_.Path("scripts/walk.tsc");
    painting_.name = u"Sea";
    painting_.width = 640;
    painting_.height = 480;
    painting_.resolution = 300.0f;
    // A query passes the address of its result as the integer parameter, with set at 0. The lambda
    // holds this and not copies, so a later change to front_, tool_ or canvas_ shows in the next
    // answer.
    backbone.answer = [this](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      // A message that sets something, or has no record to fill, is just acknowledged. Without
      // this check the casts below would write through a null or foreign pointer.
      if (set != 0 || record == nullptr) return kResultSuccess;
      if (message == script_msg::kFrontProjectInfo) *static_cast<CProjectInfo**>(record) = front_;
      if (message == script_msg::kCurrentTool) *static_cast<CToolBase**>(record) = tool_;
      if (message == script_msg::kCurrentCanvas) *static_cast<CCanvas**>(record) = canvas_;
      if (message == script_msg::kMetallicValue) *static_cast<float*>(record) = 0.25f;
      if (message == script_msg::kCurrentColour) static_cast<ColourRecord*>(record)->red = 0.5f;
      return kResultSuccess;
    };
  }
  void TearDown() override {
    CurrentPlaybackScale = PlaybackScale();
    plat::HeadlessDialogs::Reset();
    ReceiverFixture::TearDown();
    // Runs after the test body has returned, so managers that are locals of the test are already
    // destroyed. A count above 0 means a recording's file was not released on some path.
    EXPECT_EQ(HeldTempFileCountForTesting(), 0) << "every recording's file given back";
  }

  // The states announced to the ui since its log was last cleared, in order. A test that wants the
  // notices of one step clears ui.log before it or compares counts.
  std::vector<int64_t> Notices() const {
    std::vector<int64_t> out;
    for (const document_test::Received& r : ui.Of(script_msg::kStateNotice)) out.push_back(r.param);
    return out;
  }
  // The temporary files of recordings in the temporary folder.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.root() / "tmp")) names.push_back(entry.path().filename());
    return names;
  }
  // Turns the program's path into one the file system takes: a\b.tmp becomes a/b.tmp. Units are
  // narrowed to one byte, so it holds for ASCII paths alone.
  fs::path Native(const vCFRef* path) const {
    const vCString program = path->GetPath();
    std::string text;
    for (const char16_t* c = program.c_str(); *c != 0; ++c) text.push_back(*c == u'\\' ? '/' : static_cast<char>(*c));
    return text;
  }
  // A script of n lines "line 1" ... in the scripts folder; its path.
  vCFRef Script(const std::string& name, int32_t n) {
    std::vector<std::u16string> lines;
    for (int32_t i = 1; i <= n; ++i) {
      std::u16string line = u"line ";
      // to_string gives narrow characters while script lines are UTF-16, so the digits are widened
      // one by one.
      for (char c : std::to_string(i)) line.push_back(static_cast<char16_t>(c));
      lines.push_back(line);
    }
    return Script(name, lines);
  }
  vCFRef Script(const std::string& name, const std::vector<std::u16string>& lines) {
    script_test::WriteScriptFile(folder_.root() / "scripts" / name, lines);
    return vCFRef(vCString(folder_.Path("scripts/" + name).c_str()));
  }
  // Drives a new manager genuinely into the state.
  void Reach(CScriptManager& m, ScriptState state) {
    const vCFRef script = Script("play.tsc", 3);
    switch (state) {
      case kScriptRecording:
      case kScriptRecordingPaused:
        ASSERT_EQ(m.StartRecording(0), kResultSuccess);
        // A paused recording is reached through a running one, so it has its temporary file and
        // its head just like the running one.
        if (state == kScriptRecordingPaused) m.SetPaused(1);
        break;
      case kScriptStopped:
        ASSERT_EQ(m.LoadScript(&script), kResultSuccess);
        break;
      case kScriptPlaying:
      case kScriptPlayingPaused:
      case kScriptWaitingForPane:
      case kScriptWaitingForClick:
      case kScriptWaitingForSample:
        ASSERT_EQ(m.LoadScript(&script), kResultSuccess);
        // The three waits and the paused playback are entered from playing, so playing is the
        // state a resumed wait goes back to.
        ASSERT_EQ(m.Play(0), kResultSuccess);
        if (state == kScriptPlayingPaused) m.SetPaused(1);
        if (state == kScriptWaitingForPane) m.BeginWaitForPane();
        if (state == kScriptWaitingForClick) m.BeginWaitResumeAtMouse();
        if (state == kScriptWaitingForSample) m.BeginWaitForSample();
        break;
      default:
        // Idle needs no step: it is the state of a new manager. The check below catches a state
        // that has no case here.
        break;
    }
    // Proves the way in worked, so that a row of the state table fails here and not with a
    // misleading result after its step.
    ASSERT_EQ(m.GetState(), state);
  }

  // Declared before environment_, so it is destroyed after it.
  tintora_test::TempFolder folder_{"script"};
  tintora_test::ScopedEnvironment environment_;
  // The expected head shows how the strings are used: string 200 followed by the first half of
  // string 100 gives "Tintora 5 Tintora", and the half after the bar gives the build "2.0". String
  // 292 is the extension IsScriptFile compares with.
  script_test::ScriptStrings strings_{{{100, u"Tintora|2.0"}, {200, u"Tintora 5"}, {292, u".tsc"}}};
  script_test::ChosenScriptFile choice_;
  CProjectInfo painting_;
  CProjectInfo* front_ = &painting_;
  CToolBase* tool_ = nullptr;
  CCanvas* canvas_ = nullptr;
};

// ---- the head of a recording ----

TEST_F(ScriptSessionTest, ARecordingStartsWithItsHeadByteForByte) {
  // Quotes, a percent sign and a backslash each gain a backslash in the file: 50% is written as
  // 50\% and C:\art as C:\\art. An unescaped quote would end the name early.
  painting_.name = u"Sea \"view\" 50% C:\\art";
  for (const bool withPainting : {true, false}) {
    front_ = withPainting ? &painting_ : nullptr;
    // The temporary names come from the program's counter.
    SetTempNameCounterForTesting(withPainting ? 0 : 1);
    // The name is picked when recording starts, so the counter has to be set before. Counter 0
    // gives TNmx_AAAAAA.tmp and 1 gives TNmx_BAAAAA.tmp: it is the first letter that moves on.
    CScriptManager manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    ASSERT_NE(manager.GetRecordingPath(), nullptr);
    // The byte order mark counts as the first unit of the file, so it is part of the comparison
    // and of the offset below.
    std::u16string expected = u"\uFEFF";
    auto add = [&expected](const std::u16string& line) { expected += line + u"\r\n"; };
    for (const std::u16string& line :
         {kScriptBanner, kScriptBanner, std::u16string(u"//                            Tintora Script File."), kScriptBanner, kScriptBanner,
          std::u16string(), std::u16string(), kScriptBanner,
          std::u16string(u"// Version Block - Script version and Tintora version:"), kScriptBanner, std::u16string(),
          std::u16string(u"<Version>"), std::u16string(u"    Tintora Version: Tintora 5 Tintora"),
          std::u16string(u"    Tintora Build: 2.0"), std::u16string(u"    Korvane Edition: Yes"),
          std::u16string(u"    Script Version: 1"), std::u16string(u"</Version>"), std::u16string(), std::u16string(),
          kScriptBanner, std::u16string(u"// Header block - Info about the painting/person who generated this script:"),
          kScriptBanner, std::u16string(), std::u16string(u"<Header>")})
      add(line);
    // Without a front painting the whole project part is left out, not written with empty values.
    // The mask lines that follow are there in both cases.
    if (withPainting) {
      add(u"    // === Project data");
      add(u"    Painting Name: \"Sea \\\"view\\\" 50\\% C:\\\\art\"");
      add(u"    Painting Width: 640");
      add(u"    Painting Height: 480");
      add(u"    Painting DPI: 300");
    }
    add(u"    Mask Edge Map Width: 0");
    add(u"    Mask Edge Map Height: 0");
    // Taken before the closing tag is added, so it is the byte offset at which </Header> begins.
    // Units are two bytes wide, hence the factor 2, and the mark's two bytes are included.
    const size_t headerEnd = 2 * expected.size();
    add(u"</Header>");
    for (const std::u16string& line : {std::u16string(), std::u16string(), kScriptBanner,
                                       std::u16string(u"// Script data follows:"), kScriptBanner, std::u16string(),
                                       std::u16string(u"<Events>")})
      add(line);
    EXPECT_EQ(FileUnits(Native(manager.GetRecordingPath())), expected);
    // An offset that is off by one line would point into or past the header, so it is checked
    // against the text and not merely for being nonzero.
    EXPECT_EQ(manager.GetHeaderEnd(), static_cast<int64_t>(headerEnd));
    EXPECT_EQ(manager.GetState(), kScriptRecording);
    EXPECT_EQ(manager.HasRecorded(), 1);
    // The temporary file's name, in the system's temporary folder.
    EXPECT_EQ(Native(manager.GetRecordingPath()),
              folder_.root() / "tmp" / (withPainting ? "TNmx_AAAAAA.tmp" : "TNmx_BAAAAA.tmp"));
    EXPECT_EQ(manager.ResetSession(), kResultSuccess);
    EXPECT_TRUE(TemporaryFiles().empty()) << "a reset deletes the recording";
  }
}

// With the counter at 0 the first candidate is the name of the file that already stands there. The
// recording has to move on to another name and leave that file's content as it was.
TEST_F(ScriptSessionTest, ATakenTemporaryNameIsPassedOver) {
  folder_.Make("tmp/TNmx_AAAAAA.tmp", "another run's recording");
  SetTempNameCounterForTesting(0);
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  EXPECT_NE(Native(manager.GetRecordingPath()).filename(), "TNmx_AAAAAA.tmp");
  EXPECT_EQ(folder_.Content("tmp/TNmx_AAAAAA.tmp"), "another run's recording");
}

TEST_F(ScriptSessionTest, StartupFeaturesNeedACanvas) {
  CScriptManager manager;
  // canvas_ is still null, so there is no painting to write into the recording. A start with flags
  // 0 needs none, as the other tests show; with 0x800 the call is cancelled and no canvas is
  // remembered.
  EXPECT_EQ(manager.StartRecording(0x800), kResultCancelled);
  EXPECT_EQ(manager.recordedCanvas, nullptr);
}

// A recording started with start-up features carries the painting as the
// painting file writes it with those flags, byte for byte.
class ScriptStartupTest : public painting_test::PaintingFileTest {
 protected:
  // This fixture has its own folder and no clock or chosen file: its test starts a recording on a
  // real canvas and reads it back without saving it.
  void SetUp() override {
    PaintingFileTest::SetUp();
    ASSERT_FALSE(folder_.root().empty());
    environment_.Set("TMPDIR", folder_.root().string().c_str());
  }
  tintora_test::TempFolder folder_{"script-startup"};
  tintora_test::ScopedEnvironment environment_;
};

TEST_F(ScriptStartupTest, StartupFeaturesHoldThePaintingAsItsFileWritesIt) {
  PaintRect(0, Rect{10, 10, 60, 40}, 0xFF336699u);
  // 0x800 already lies within 0xFFFF, so the value is 0xFFFF. WritePainting and StartRecording
  // have to get the same flags, or the bytes compared at the end would differ.
  const uint32_t flags = 0xFFFFu | 0x800u;
  vCMemFile expected;
  // Writes the reference copy before the recording starts. The canvas is not painted on in
  // between, so both writers see the same content.
  ASSERT_EQ(WritePainting(Canvas(), &Description(), &expected, flags), kResultSuccess);
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(flags), kResultSuccess);
  EXPECT_EQ(manager.recordedCanvas, Canvas());
  EXPECT_EQ(manager.header.featureFlags, flags);
  EXPECT_EQ(manager.fillTextureMark, 1);
  vCFile file;
  ASSERT_EQ(file.Open(manager.GetRecordingPath(), kFileAccessRead), kResultSuccess);
  std::vector<std::u16string> lines;
  vCString line;
  while (file.IsAtEnd() == 0 && file.ReadString(line) == kResultSuccess) {
    std::u16string text(line.c_str());
    // Takes off a line feed only. The comparisons below hold because ReadString hands the lines
    // back without a carriage return.
    if (!text.empty() && text.back() == u'\n') text.pop_back();
    lines.push_back(text);
  }
  const auto opening = std::find(lines.begin(), lines.end(), u"    Script Startup Features: {");
  ASSERT_NE(opening, lines.end());
  EXPECT_EQ(*(opening - 1), u"<StartupFeatures>");
  std::vector<uint8_t> data;
  auto at = opening + 1;
  // Data lines start with four tabs while the closing line starts with four spaces, so the loop
  // stops at the closing line without knowing how much data there is.
  for (; at != lines.end() && at->rfind(u"\t\t\t\t", 0) == 0; ++at) {
    // After the tabs one unit stands for one byte, moved up by 0x2500: U+2541 reads back as 0x41.
    // Subtracting the base gives the painting's bytes again.
    for (size_t i = 4; i < at->size(); ++i) data.push_back(static_cast<uint8_t>((*at)[i] - 0x2500));
  }
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*at, u"    }    // End of Script startup feature binary data.");
  EXPECT_EQ(*(at + 1), u"</StartupFeatures>");
  EXPECT_EQ(lines.back(), u"<Events>");
  const CMemBlock* block = expected.GetBlock();
  ASSERT_NE(block, nullptr);
  // The reference ends at GetLength(), the number of bytes written, and not at whatever size the
  // block has.
  EXPECT_EQ(data, std::vector<uint8_t>(block->data, block->data + expected.GetLength()));
}

// ---- the state table ----

TEST_F(ScriptSessionTest, EveryStateAnswersEveryStepAsTheTableSays) {
  // The last two steps both call EndInputWait, with 1 to go on and 0 to give up. kPlay calls
  // Play(1) and kEndRecording calls EndRecording(0).
  enum Step { kPause, kResume, kStop, kStart, kLoad, kPlay, kEndRecording, kResumeWait, kCancelWait };
  // One line of the table: where the manager is driven first, the call made there, and the state
  // expected after it.
  struct Row {
    ScriptState from;
    Step step;
    ScriptState to;
  };
  // Pause, resume and stop are tried from all nine starting states, the other steps from chosen
  // ones. Note the asymmetry of stop: a recording ends idle because it is saved and gone, a
  // playback ends stopped because its script stays loaded and can be played again. Resume from
  // stopped therefore starts playing, while play from idle succeeds and changes nothing.
  const Row rows[] = {
      // A pause or resume the table does not name leaves the state (and a
      // recording or a loaded script) alone.
      {kScriptIdle, kPause, kScriptIdle},
      {kScriptRecording, kPause, kScriptRecordingPaused},
      {kScriptRecordingPaused, kPause, kScriptRecordingPaused},
      {kScriptPlaying, kPause, kScriptPlayingPaused},
      {kScriptPlayingPaused, kPause, kScriptPlayingPaused},
      {kScriptStopped, kPause, kScriptStopped},
      {kScriptWaitingForPane, kPause, kScriptWaitingForPane},
      {kScriptWaitingForClick, kPause, kScriptWaitingForClick},
      {kScriptWaitingForSample, kPause, kScriptWaitingForSample},
      {kScriptIdle, kResume, kScriptIdle},
      {kScriptRecording, kResume, kScriptRecording},
      {kScriptRecordingPaused, kResume, kScriptRecording},
      {kScriptPlaying, kResume, kScriptPlaying},
      {kScriptPlayingPaused, kResume, kScriptPlaying},
      {kScriptStopped, kResume, kScriptPlaying},
      {kScriptWaitingForPane, kResume, kScriptWaitingForPane},
      {kScriptWaitingForClick, kResume, kScriptWaitingForClick},
      {kScriptWaitingForSample, kResume, kScriptWaitingForSample},
      {kScriptIdle, kStop, kScriptIdle},
      {kScriptRecording, kStop, kScriptIdle},
      {kScriptRecordingPaused, kStop, kScriptIdle},
      {kScriptPlaying, kStop, kScriptStopped},
      {kScriptPlayingPaused, kStop, kScriptStopped},
      {kScriptStopped, kStop, kScriptStopped},
      {kScriptWaitingForPane, kStop, kScriptStopped},
      {kScriptWaitingForClick, kStop, kScriptStopped},
      {kScriptWaitingForSample, kStop, kScriptStopped},
      {kScriptIdle, kStart, kScriptRecording},
      {kScriptRecording, kStart, kScriptRecording},
      {kScriptRecordingPaused, kStart, kScriptRecording},
      {kScriptPlaying, kStart, kScriptRecording},
      {kScriptStopped, kStart, kScriptRecording},
      {kScriptIdle, kLoad, kScriptStopped},
      {kScriptPlaying, kLoad, kScriptStopped},
      {kScriptWaitingForPane, kLoad, kScriptStopped},
      {kScriptIdle, kPlay, kScriptIdle},
      {kScriptStopped, kPlay, kScriptPlaying},
      {kScriptPlayingPaused, kPlay, kScriptPlaying},
      {kScriptRecording, kEndRecording, kScriptIdle},
      {kScriptRecordingPaused, kEndRecording, kScriptIdle},
      {kScriptPlaying, kEndRecording, kScriptPlaying},
      {kScriptWaitingForPane, kResumeWait, kScriptPlaying},
      {kScriptWaitingForClick, kResumeWait, kScriptPlaying},
      {kScriptWaitingForSample, kResumeWait, kScriptPlaying},
      {kScriptPlaying, kResumeWait, kScriptPlaying},
      {kScriptWaitingForPane, kCancelWait, kScriptStopped},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "from " << row.from << " step " << row.step);
    // A new manager for each row, so nothing a previous row recorded or loaded can help or spoil
    // this one.
    auto manager = std::make_unique<CScriptManager>();
    Reach(*manager, row.from);
    const vCFRef* recording = manager->GetRecordingPath();
    // Kept as text, because the step may end the recording and with it the path that was read
    // here.
    const std::string temporary = recording != nullptr ? Native(recording).string() : std::string();
    // The ui log grows over all rows, and Reach adds its own notices. Counting just before the
    // step leaves the step's notices alone in the difference.
    const size_t before = Notices().size();
    const vCFRef other = Script("other.tsc", 2);
    switch (row.step) {
      case kPause: manager->SetPaused(1); break;
      case kResume: manager->SetPaused(0); break;
      case kStop: EXPECT_EQ(manager->Stop(), kResultSuccess); break;
      case kStart: EXPECT_EQ(manager->StartRecording(0), kResultSuccess); break;
      case kLoad: EXPECT_EQ(manager->LoadScript(&other), kResultSuccess); break;
      case kPlay: EXPECT_EQ(manager->Play(1), kResultSuccess); break;
      case kEndRecording: EXPECT_EQ(manager->EndRecording(0), kResultSuccess); break;
      case kResumeWait: manager->EndInputWait(1); break;
      case kCancelWait: manager->EndInputWait(0); break;
    }
    EXPECT_EQ(manager->GetState(), row.to);
    // Covers calls that succeed without moving, such as a start while recording, as well as pauses
    // and resumes that do not apply.
    if (row.to == row.from) {
      EXPECT_EQ(Notices().size(), before) << "no notice without a change";
    }
    // A step that leaves a recording recording or paused keeps its file.
    if (!temporary.empty() && (row.to == kScriptRecording || row.to == kScriptRecordingPaused)) {
      EXPECT_TRUE(fs::exists(temporary));
      ASSERT_NE(manager->GetRecordingPath(), nullptr);
      EXPECT_EQ(Native(manager->GetRecordingPath()).string(), temporary) << "the same recording goes on";
    }
  }
}

TEST_F(ScriptSessionTest, StopSavesARecordingOnceAndEndsIdle) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  vCString event;
  manager.MakeEventPrefix(event);
  ASSERT_EQ(manager.WriteEventLine(event + vCString(u"\tCommandID: Undo")), kResultSuccess);
  // Read before Stop, which deletes the temporary file after saving it.
  const std::u16string recorded = FileUnits(Native(manager.GetRecordingPath()));
  // Drops the notices of the start, so that the counts below belong to Stop alone.
  ui.log.clear();
  backbone.log.clear();
  EXPECT_EQ(manager.Stop(), kResultSuccess);
  EXPECT_EQ(manager.GetState(), kScriptIdle);
  EXPECT_EQ(backbone.Of(script_msg::kRecordingLeft).size(), 1u);
  // Stop pauses the recording before it saves and goes idle only when the save is done. That is
  // why a failed save, in the next test, leaves the manager paused.
  EXPECT_EQ(Notices(), (std::vector<int64_t>{kScriptRecordingPaused, kScriptIdle}));
  ASSERT_EQ(choice_.asked.size(), 1u);
  EXPECT_EQ(choice_.asked[0].first, 1);
  // The saved script is not a plain copy: the author block is inserted into the recording on the
  // way.
  EXPECT_EQ(FileUnits(folder_.root() / "scripts" / "walk.tsc"), WithAuthorBlock(recorded));
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_EQ(manager.HasRecorded(), 0);
  // The manager remembers where the script went, although it is idle again.
  ASSERT_NE(manager.scriptPath, nullptr);
  EXPECT_EQ(Text(manager.scriptPath->GetPath()), folder_.Path("scripts/walk.tsc"));
  // A second stop has nothing left to do.
  EXPECT_EQ(manager.Stop(), kResultSuccess);
  EXPECT_EQ(backbone.Of(script_msg::kRecordingLeft).size(), 1u);
  EXPECT_EQ(choice_.asked.size(), 1u);
}

// A recording's save that fails keeps it whole: it records on, and the next
// save writes all of it.
class FailingAuthorBlock : public CScriptManager {
 public:
  // Fails the first calls and then behaves normally. With failures at 1 the first call sees 1 > 0,
  // fails and leaves 0; the second sees 0, leaves -1 and runs the real insertion. Values below
  // zero keep passing through.
  ResultCode InsertAuthorBlock(int64_t offset) override {
    return failures-- > 0 ? kResultOutOfMemory : CScriptManager::InsertAuthorBlock(offset);
  }
  int32_t failures = 0;
};

TEST_F(ScriptSessionTest, ASaveThatFailsKeepsTheRecordingForAnotherTry) {
  enum Failure { kCancelled, kAuthorBlock, kNoTargetFolder };
  // Three points of a save can fail: the choice of the file, the copying with its author block,
  // and the creation of the target. The recording has to come through all of them in the same way.
  for (const Failure failure : {kCancelled, kAuthorBlock, kNoTargetFolder}) {
    SCOPED_TRACE(failure);
    FailingAuthorBlock manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    vCString event;
    manager.MakeEventPrefix(event);
    ASSERT_EQ(manager.WriteEventLine(event + vCString(u"\tCommandID: First")), kResultSuccess);
    choice_.path = folder_.Path("scripts/walk.tsc");
    // choice_ is shared by the three passes, so path and answer are put back before one of them is
    // spoiled.
    choice_.answer = kResultSuccess;
    if (failure == kCancelled) choice_.answer = kResultHandled;
    if (failure == kAuthorBlock) manager.failures = 1;
    // The folder named missing is never created, so nothing can be written there.
    if (failure == kNoTargetFolder) choice_.path = folder_.Path("missing/walk.tsc");
    // A cancelled choice comes back as kResultHandled, which is no error but no success either:
    // nothing was saved.
    EXPECT_NE(manager.Stop(), kResultSuccess);
    EXPECT_EQ(manager.GetState(), kScriptRecordingPaused);
    EXPECT_EQ(manager.HasRecorded(), 1);
    ASSERT_NE(manager.GetRecordingPath(), nullptr);
    EXPECT_TRUE(fs::exists(Native(manager.GetRecordingPath())));
    EXPECT_EQ(TemporaryFiles().size(), 1u) << "no partial copy is left beside it";

    // The failed stop left the recording paused, so it has to be resumed before the second event
    // can go in.
    manager.SetPaused(0);
    manager.MakeEventPrefix(event);
    ASSERT_EQ(manager.WriteEventLine(event + vCString(u"\tCommandID: Second")), kResultSuccess);
    // Read again after the second event. The later save has to carry both events, the one from
    // before the failed try included.
    const std::u16string recorded = FileUnits(Native(manager.GetRecordingPath()));
    choice_.path = folder_.Path("scripts/walk.tsc");
    choice_.answer = kResultSuccess;
    EXPECT_EQ(manager.Stop(), kResultSuccess);
    EXPECT_EQ(manager.GetState(), kScriptIdle);
    const std::u16string saved = FileUnits(folder_.root() / "scripts" / "walk.tsc");
    EXPECT_EQ(saved, WithAuthorBlock(recorded));
    EXPECT_NE(saved.find(u"CommandID: First\r\n"), std::u16string::npos);
    EXPECT_NE(saved.find(u"CommandID: Second\r\n"), std::u16string::npos);
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

TEST_F(ScriptSessionTest, SavingOverAScriptReplacesItOnlyWithTheWholeRecording) {
  // An existing file under the target name, so the save has to replace it and not append to it or
  // leave its old end standing.
  folder_.Make("scripts/walk.tsc", "an older script");
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  const std::u16string recorded = FileUnits(Native(manager.GetRecordingPath()));
  const vCFRef target(vCString(folder_.Path("scripts/walk.tsc").c_str()));
  ASSERT_EQ(manager.SaveRecording(&target), kResultSuccess);
  EXPECT_EQ(FileUnits(folder_.root() / "scripts" / "walk.tsc"), WithAuthorBlock(recorded));
  EXPECT_TRUE(choice_.asked.empty()) << "a given target asks for nothing";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.root() / "scripts")) names.push_back(entry.path().filename());
  // The folder holds exactly the target afterwards, so a helper file used for the replacement may
  // not stay beside it.
  EXPECT_EQ(names, std::vector<std::string>{"walk.tsc"});
  EXPECT_TRUE(TemporaryFiles().empty());
}

// ---- event lines ----

TEST_F(ScriptSessionTest, EventLinesCloseAnOpenStrokeBlockAndWaitFromTheLastEvent) {
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  // The length in units of everything written by the start. The comparison at the end begins
  // there, leaving the head to its own test.
  const size_t head = FileUnits(Native(manager.GetRecordingPath())).size();
  vCString prefix;
  // The prefix calls fill the string and write nothing to the file: none of these waits appears in
  // the text compared below.
  manager.MakeEventPrefix(prefix);
  EXPECT_EQ(Text(prefix), u"Wait: 0.000s\tEvType: Command") << "the first event waits 0";
  // Each prefix measures from the one before it and restarts the count. 1250 ms gives 1.250s; from
  // a minute on the minutes come first, so 65000 ms gives 1:5.000s, with the seconds not padded.
  plat::ManualClock::Advance(1250);
  manager.WriteWaitPrefix(prefix);
  EXPECT_EQ(Text(prefix), u"Wait: 1.250s");
  plat::ManualClock::Advance(65000);
  manager.WriteWaitPrefix(prefix);
  EXPECT_EQ(Text(prefix), u"Wait: 1:5.000s");
  // Neither the 700 ms before the pause nor the 5000 ms within it may show up later, or playback
  // would sit through time in which nothing was recorded.
  plat::ManualClock::Advance(700);
  manager.SetPaused(1);
  plat::ManualClock::Advance(5000);
  manager.SetPaused(0);
  manager.WriteWaitPrefix(prefix);
  EXPECT_EQ(Text(prefix), u"Wait: 0.000s") << "the first event after a resume waits 0";

  // With a block open, a plain script line goes inside it, while an event line closes it first.
  // The pending notice goes out with the first event line and is then spent, so the second one
  // sends nothing.
  manager.MarkStrokeBlockOpen();
  ASSERT_EQ(manager.WriteScriptLine(vCString(u"\tWait: 0.000s\tLoc: (1, 2)")), kResultSuccess);
  manager.SetPendingToolNotice(7);
  ASSERT_EQ(manager.WriteEventLine(vCString(u"Wait: 0.000s\tEvType: Command\tCommandID: Undo")), kResultSuccess);
  ASSERT_EQ(manager.WriteEventLine(vCString(u"Wait: 0.000s\tEvType: Command\tCommandID: Redo")), kResultSuccess);
  const auto notices = backbone.Of(script_msg::kPendingToolNotice);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].param, 7);
  EXPECT_EQ(manager.IsStrokeBlockOpen(), 0);
  vCMemFile data;
  const uint8_t bytes[] = {1, 2, 3};
  data.WriteRaw(bytes, 3);
  // Binary lines close an open block as well. The bytes 1, 2 and 3 are written after four tabs as
  // U+2501, U+2502 and U+2503.
  manager.MarkStrokeBlockOpen();
  ASSERT_EQ(manager.WriteMemFileBinaryLines(&data), kResultSuccess);
  EXPECT_EQ(FileUnits(Native(manager.GetRecordingPath())).substr(head),
            u"\tWait: 0.000s\tLoc: (1, 2)\r\n"
            u"</StrokeEvent>\t\t// Close stroke block\r\n"
            u"Wait: 0.000s\tEvType: Command\tCommandID: Undo\r\n"
            u"Wait: 0.000s\tEvType: Command\tCommandID: Redo\r\n"
            u"</StrokeEvent>\t\t// Close stroke block\r\n"
            u"\t\t\t\t\u2501\u2502\u2503\r\n");
}

// ---- playback ----

TEST_F(ScriptSessionTest, AScriptPlaysToItsEndAndTheEndIsAnnouncedOnce) {
  CScriptManager manager;
  const vCFRef script = Script("five.tsc", 5);
  ASSERT_EQ(manager.LoadScript(&script), kResultSuccess);
  EXPECT_EQ(manager.GetState(), kScriptStopped);
  ASSERT_EQ(manager.Play(0), kResultSuccess);
  // The bound of five ticks keeps a playback that never ends from hanging the test.
  for (int32_t tick = 0; tick < 5 && manager.GetState() == kScriptPlaying; ++tick)
    EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(manager.GetState(), kScriptStopped);
  const std::vector<int64_t> notices = Notices();
  EXPECT_EQ(std::count(notices.begin(), notices.end(), kScriptPlaybackEnded), 1);
  // A tick after the end is allowed and does nothing; in particular it does not announce the end a
  // second time.
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(Notices().size(), notices.size());
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(ScriptSessionTest, ATickSpendsNoMoreThanItsBudgetOnALoopThatNeverWaits) {
  script_test::ScriptedLanguage language;
  // Keeps playback on the same line after it has run, so a script of a single line loops forever.
  language.keepLine = true;
  CScriptManager manager;
  const vCFRef script = Script("loop.tsc", 1);
  ASSERT_EQ(manager.LoadScript(&script), kResultSuccess);
  ASSERT_EQ(manager.Play(1), kResultSuccess);
  // On the clock: one millisecond a statement.
  language.advance = 1;
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  // At one millisecond a statement, the number of statements run equals the budget in
  // milliseconds.
  EXPECT_EQ(language.lines.size(), CScriptManager::kPlaybackStepBudgetMs);
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(language.lines.size(), 2 * CScriptManager::kPlaybackStepBudgetMs) << "the next tick goes on at once";
  // Statements too fast for the clock: a count ends the tick.
  language.advance = 0;
  // Starts the count afresh. With the clock standing still the time budget can never run out, so
  // the limit on statements has to end the tick or the program would hang in it.
  language.lines.clear();
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(language.lines.size(), static_cast<size_t>(CScriptManager::kPlaybackStepBudgetStatements));
  EXPECT_EQ(manager.GetState(), kScriptPlaying);
  EXPECT_EQ(language.lines.back(), u"line 1");
}

TEST_F(ScriptSessionTest, AFailingStatementIsReportedWithItsLineAndStopsThePlayback) {
  script_test::ScriptedLanguage language;
  language.results = {kResultHandled, kResultBadParameter};
  CScriptManager manager;
  const vCFRef script = Script("bad.tsc", 3);
  ASSERT_EQ(manager.LoadScript(&script), kResultSuccess);
  ASSERT_EQ(manager.Play(0), kResultSuccess);
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess) << "the program's loop never hears of it";
  EXPECT_EQ(manager.GetState(), kScriptStopped);
  const auto& boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"ScriptError");
  // Path, line number counted from 1, and the text of the statement, so that the user can find the
  // place in the file.
  EXPECT_EQ(boxes[0].text, folder_.Path("scripts/bad.tsc") + u"\r\nLine: 2  String: line 2");
}

TEST_F(ScriptSessionTest, BlankLinesEndAPlaybackOnlyWhenTooManyStandTogether) {
  script_test::ScriptedLanguage language;
  // The header reader stops at the events; their blank lines are playback's.
  std::vector<std::u16string> lines{u"<Events>"};
  // Three runs of 64 blanks make 192 in total, yet playback goes on, because a line with text
  // starts the count again. The 65th blank in a row, after the last text, is the one that ends it.
  for (int32_t run = 0; run < 3; ++run) {
    lines.insert(lines.end(), 64, std::u16string());
    lines.push_back(u"text");
  }
  lines.insert(lines.end(), 65, std::u16string());
  lines.push_back(u"never");
  CScriptManager manager;
  const vCFRef script = Script("blank.tsc", lines);
  ASSERT_EQ(manager.LoadScript(&script), kResultSuccess);
  ASSERT_EQ(manager.Play(1), kResultSuccess);
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(std::count(language.lines.begin(), language.lines.end(), u"text"), 3);
  EXPECT_EQ(std::count(language.lines.begin(), language.lines.end(), u"never"), 0);
  // The script is held and not stopped, and the line behind the blanks has not run.
  EXPECT_EQ(manager.GetState(), kScriptPlayingPaused);
  const auto& boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u) << "reported once";
  EXPECT_NE(boxes[0].text.find(u"Too many blank lines. Probably a bad script file."), std::u16string::npos);
}

TEST_F(ScriptSessionTest, RecordedPausesHoldTheScriptOnlyWithThePlayOption) {
  for (const int32_t option : {1, 0}) {
    SCOPED_TRACE(option);
    script_test::ScriptedLanguage language;
    CScriptManager manager;
    // The waits are statements like the others and are counted in language.lines, so "a" and the
    // first wait make the 2 expected below.
    const vCFRef script = Script("wait.tsc", {u"a", u"wait 500", u"b", u"wait 500", u"c"});
    ASSERT_EQ(manager.LoadScript(&script), kResultSuccess);
    ASSERT_EQ(manager.Play(option), kResultSuccess);
    EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
    // A wait ends the tick with either option. The option decides whether the next tick honours
    // the time.
    EXPECT_EQ(language.lines.size(), 2u) << "up to the wait";
    plat::ManualClock::Advance(100);
    EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
    // 100 of 500 ms have passed: with option 1 nothing more runs, with option 0 the next tick runs
    // "b" and the second wait at once.
    EXPECT_EQ(language.lines.size(), option != 0 ? 2u : 4u);
    if (option == 0) continue;
    // Together with the 100 ms before, this completes the 500 ms, so "b" and the second wait run.
    plat::ManualClock::Advance(400);
    EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
    EXPECT_EQ(language.lines.size(), 4u);
    // Paused in the middle of a wait and resumed: the rest of it is dropped.
    plat::ManualClock::Advance(100);
    // Only 100 ms of the second wait are over. A tick while paused runs nothing; after the resume
    // "c" runs at once, without the remaining 400 ms.
    manager.SetPaused(1);
    EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
    EXPECT_EQ(language.lines.size(), 4u);
    manager.SetPaused(0);
    EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
    EXPECT_EQ(language.lines.size(), 5u);
  }
}

// Counts how often playback asks for more paint during a pause, without needing a real stroke or
// canvas.
class CountedStrokes : public CScriptManager {
 public:
  ResultCode ContinueStrokePlayback() override {
    ++continued;
    return kResultSuccess;
  }
  int32_t continued = 0;
};

TEST_F(ScriptSessionTest, APauseInsideAStrokeKeepsARestingToolPaintingThroughIt) {
  script_test::ScriptedLanguage language;
  RestingTool tool;
  CountedStrokes manager;
  const vCFRef script = Script("stroke.tsc", {u"wait 300", u"after", u"wait 300", u"end"});
  ASSERT_EQ(manager.LoadScript(&script), kResultSuccess);
  // Option 0 passes recorded pauses over, so a pause that does hold in this test is held because
  // of the tool and not because of the option.
  ASSERT_EQ(manager.Play(0), kResultSuccess);
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  // Set by hand because the script has no stroke tags; it makes the manager believe it is inside a
  // stroke.
  manager.block.kind = kBlockStrokeEvent;
  // Without a tool that paints at rest the pause is passed over (no play
  // option).
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(manager.continued, 0);
  EXPECT_EQ(language.lines.size(), 3u);
  // From here the backbone answers the query for the current tool with one that builds up at rest.
  // The same kind of pause now holds, and each tick within it continues the stroke once.
  tool_ = &tool;
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(manager.continued, 1);
  EXPECT_EQ(language.lines.size(), 3u) << "no statement runs meanwhile";
  // The 300 ms are over, so the tick runs "end" and leaves the counter at 1.
  plat::ManualClock::Advance(300);
  EXPECT_EQ(manager.PlaybackTick(), kResultSuccess);
  EXPECT_EQ(manager.continued, 1);
  EXPECT_EQ(language.lines.size(), 4u);
}

// ---- waits ----

TEST_F(ScriptSessionTest, WaitsKeepTheStateTheyLeaveAndGoBackToIt) {
  CScriptManager manager;
  Reach(manager, kScriptPlaying);
  manager.BeginWaitForPane();
  // A second wait on top of the first must not store the waiting state as the one to return to, or
  // the resume below would never get back to playing.
  manager.BeginWaitForPane();
  EXPECT_EQ(manager.GetState(), kScriptWaitingForPane);
  manager.EndInputWait(1);
  EXPECT_EQ(manager.GetState(), kScriptPlaying) << "the state before the first wait";

  StrokeSample sample;
  sample.x = 40.0f;
  sample.y = 50.0f;
  sample.pressure = 0.5f;
  manager.BeginWaitResumeAtMouse();
  // Starting the wait clears the earlier pick to a position far outside any canvas, so a stale
  // click cannot pass for a new one.
  EXPECT_EQ(manager.picked.click.x, -1e20f);
  manager.TakeCanvasSample(sample, 1, 0);
  EXPECT_EQ(manager.GetState(), kScriptWaitingForClick) << "a click is asked for, not a sample";
  manager.TakeCanvasClick(sample, 1);
  EXPECT_EQ(manager.GetState(), kScriptPlaying);
  EXPECT_EQ(manager.picked.click.x, 40.0f);
  EXPECT_EQ(manager.picked.inverted, 1);

  manager.BeginWaitForSample();
  sample.pressure = 0.25f;
  manager.TakeCanvasSample(sample, 2, 0);
  EXPECT_EQ(manager.GetState(), kScriptPlaying);
  EXPECT_EQ(manager.picked.sample.pressure, 0.25f);
  EXPECT_EQ(manager.picked.viewWord, 2);

  // A click with no wait pending, followed by a cancel with no wait pending: neither may touch the
  // running playback.
  manager.TakeCanvasClick(sample, 0);
  manager.EndInputWait(0);
  EXPECT_EQ(manager.GetState(), kScriptPlaying) << "no wait, nothing to end";
  ui.log.clear();
  manager.BeginWaitForPane();
  manager.EndInputWait(0);
  EXPECT_EQ(manager.GetState(), kScriptStopped);
  // Giving up a wait stops the script and then announces the end. The end is a notice and not a
  // state to stay in: GetState still says stopped.
  EXPECT_EQ(Notices(), (std::vector<int64_t>{kScriptWaitingForPane, kScriptStopped, kScriptPlaybackEnded}));
}

TEST_F(ScriptSessionTest, StateNoticesReachTheToolOfTheRecordedCanvasFirst) {
  std::vector<std::string> order;
  RestingTool tool(&order);
  CCanvas canvas;
  canvas.currentTool = &tool;
  ui.answer = [&order](uint32_t message, vCCmdTarget*, int64_t param, int32_t) {
    if (message == script_msg::kStateNotice) order.push_back("ui " + std::to_string(param));
    return kResultSuccess;
  };
  CScriptManager manager;
  // The order log spells the states as numbers, 3 for playing and 4 for paused playback, so
  // renumbering the states breaks the expectation below.
  manager.SetState(kScriptPlaying);
  manager.recordedCanvas = &canvas;
  manager.SetState(kScriptPlayingPaused);
  // The repeated state sends nothing, neither to the tool nor to the ui.
  manager.SetState(kScriptPlayingPaused);
  // Without a recorded canvas there is no tool to tell, and the last change reaches the ui alone.
  manager.recordedCanvas = nullptr;
  manager.SetState(kScriptPlaying);
  EXPECT_EQ(order, (std::vector<std::string>{"ui 3", "tool 4", "ui 4", "ui 3"}));
}

// ---- sessions ----

TEST_F(ScriptSessionTest, RecordedPointsFollowThePlacementAndThePlaybackScaleWithinTheirBounds) {
  // A quarter turn in radians.
  const float kTurn = 3.14159265f / 2.0f;
  struct Case {
    ScriptPlaybackTransform transform;
    PlaybackScale scale;
    Vec2 in;
    Vec2 out;
  };
  // Points are taken relative to the centre, scaled, turned, and moved by the offset. Second row:
  // (110 - 100) * 2 + 100 = 120 and (90 - 100) * 3 + 100 = 70. Third row: (10, 0) turned by a
  // quarter is (0, 10), and with centre and offset that gives (105, 105). Fourth row: the scales
  // 1000 and 0.0001 are held at 100 and 0.01, so (1, 100) becomes (100, 1).
  const Case cases[] = {
      {{}, {}, {12.0f, 34.0f}, {12.0f, 34.0f}},
      {{{100.0f, 100.0f}, {2.0f, 3.0f}, {}, 0.0f}, {}, {110.0f, 90.0f}, {120.0f, 70.0f}},
      {{{100.0f, 100.0f}, {1.0f, 1.0f}, {5.0f, -5.0f}, kTurn}, {}, {110.0f, 100.0f}, {105.0f, 105.0f}},
      {{{}, {1000.0f, 0.0001f}, {}, 0.0f}, {}, {1.0f, 100.0f}, {100.0f, 1.0f}},
      {{}, {2.0f, 0.5f}, {10.0f, 10.0f}, {20.0f, 5.0f}},
      {{}, {INFINITY, NAN}, {1.0f, 1.0f}, {100.0f, 100.0f}},
      {{}, {0.0f, 1000.0f}, {100.0f, 1.0f}, {1.0f, 100.0f}},
  };
  // The last rows put the playback scale through the same bounds: 0 acts as 0.01 and 1000 as 100,
  // and infinity and NaN both end at 100, so no point can become infinite or undefined.
  for (const Case& c : cases) {
    // MapRecordedPoint gets the placement as an argument but reads the scale from the global, so
    // it is set for each case.
    CurrentPlaybackScale = c.scale;
    const Vec2 out = MapRecordedPoint(c.transform, c.in);
    // The turn goes through a rounded pi and float arithmetic, so an exact comparison would fail.
    EXPECT_NEAR(out.x, c.out.x, 1e-3f);
    EXPECT_NEAR(out.y, c.out.y, 1e-3f);
  }
}

TEST_F(ScriptSessionTest, RecordedSizesAreScaledByThePlaybackAndTheirNoticeSentOnce) {
  // The values the backbone is handed, read while they are alive.
  std::vector<ScriptToolProperty> applied;
  // Replaces the fixture's answers, so from here the manager is told of no front painting, tool or
  // canvas. The property is copied into the list, because the pointer is good for the duration of
  // the call.
  backbone.answer = [&applied](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) {
    if (message == script_msg::kSetToolProperty && set != 0)
      applied.push_back(*reinterpret_cast<ScriptToolProperty*>(static_cast<intptr_t>(param)));
    return kResultSuccess;
  };
  CScriptManager manager;
  // The first property is a size and doubles from 0.5 to 1.0, while the second keeps its 0.5 under
  // the same scale. Which it is depends on the identifier.
  CurrentPlaybackScale = PlaybackScale{2.0f, 2.0f};
  ASSERT_EQ(manager.ApplyRecordedToolProperty({0xB2D05E3Cu, 0.5f}, 1), kResultSuccess);
  ASSERT_EQ(manager.ApplyRecordedToolProperty({0xB2D05E37u, 0.5f}, 1), kResultSuccess);
  // 1.0 times 5000 would be 5000, but 1000 is what gets applied: a bound keeps a huge scale from
  // producing a huge brush.
  CurrentPlaybackScale = PlaybackScale{5000.0f, 5000.0f};
  ASSERT_EQ(manager.ApplyRecordedToolProperty({0xB2D05E55u, 1.0f}, 1), kResultSuccess);
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_FLOAT_EQ(applied[0].value, 1.0f);
  EXPECT_FLOAT_EQ(applied[1].value, 0.5f) << "not a size";
  EXPECT_FLOAT_EQ(applied[2].value, 1000.0f);
  EXPECT_EQ(backbone.Of(script_msg::kToolSettingsChanged).size(), 3u);
  // Without notifyNow the notice is owed, and sent once when playback stops.
  Reach(manager, kScriptPlaying);
  // Three notices went out at once before this. The owed one makes the fourth when the first Stop
  // pays it, and the second Stop finds nothing owed.
  ASSERT_EQ(manager.ApplyRecordedToolProperty({0xB2D05E37u, 0.25f}, 0), kResultSuccess);
  EXPECT_EQ(manager.IsSettingsNoticeOwed(), 1);
  EXPECT_EQ(manager.Stop(), kResultSuccess);
  EXPECT_EQ(manager.Stop(), kResultSuccess);
  EXPECT_EQ(backbone.Of(script_msg::kToolSettingsChanged).size(), 4u);
  EXPECT_EQ(manager.IsSettingsNoticeOwed(), 0);
}

TEST_F(ScriptSessionTest, ALoadOrAResetStartsThePlaybackAfresh) {
  CScriptManager manager;
  // Scale and placement are spoiled first, so the values checked after the load must have been set
  // by it.
  CurrentPlaybackScale = PlaybackScale{3.0f, 0.5f};
  manager.transform.scale = Vec2{4.0f, 4.0f};
  const vCFRef script = Script("fresh.tsc", 2);
  ASSERT_EQ(manager.LoadScript(&script), kResultSuccess);
  EXPECT_EQ(CurrentPlaybackScale.width, 1.0f);
  EXPECT_EQ(CurrentPlaybackScale.height, 1.0f);
  EXPECT_EQ(manager.transform.scale.x, 1.0f);
  // Half of the 640 by 480 painting the fixture puts in front. Metallic and red likewise come from
  // the backbone's answers.
  EXPECT_EQ(manager.transform.centre.x, 320.0f) << "centred on the front painting";
  EXPECT_EQ(manager.transform.centre.y, 240.0f);
  EXPECT_EQ(manager.metallic, 0.25f);
  EXPECT_EQ(manager.colour.red, 0.5f);
  EXPECT_EQ(manager.colour.alpha, 1.0f);
  EXPECT_EQ(manager.GetPlayOption(), 0);
  // A script that is missing fails in its header, its path kept.
  const vCFRef missing(vCString(folder_.Path("scripts/none.tsc").c_str()));
  // The new path is kept although the load failed, so scriptPath does not prove that a script was
  // read.
  EXPECT_NE(manager.LoadScript(&missing), kResultSuccess);
  EXPECT_EQ(manager.GetState(), kScriptStopped);
  ASSERT_NE(manager.scriptPath, nullptr);
  EXPECT_EQ(Text(manager.scriptPath->GetPath()), folder_.Path("scripts/none.tsc"));
}

TEST_F(ScriptSessionTest, ADocumentThatGoesEndsTheSessionOnIt) {
  auto* document = new CDocument();
  auto* manager = new CScriptManager();
  // From here the manager belongs to this document, and it is the closing of this one, not of the
  // other, that has to end the session.
  document->SetScriptManager(manager);
  auto* other = new CDocument();
  ASSERT_EQ(manager->StartRecording(0), kResultSuccess);
  EXPECT_EQ(manager->HandleMessage(kMessageDocumentClosing, other, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(manager->HandleMessage(kMessageDocumentToFront, other, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(manager->GetState(), kScriptRecording) << "another document, or a recording";
  // Closing goes the way of Stop for a recording: it is saved to the chosen file, and the end is
  // announced last.
  EXPECT_EQ(manager->HandleMessage(kMessageDocumentClosing, document, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(manager->GetState(), kScriptIdle);
  EXPECT_TRUE(fs::exists(folder_.root() / "scripts" / "walk.tsc")) << "the recording is saved, not dropped";
  EXPECT_EQ(Notices().back(), kScriptPlaybackEnded);
  // A playback into a painting stops when another comes to the front.
  CCanvas canvas;
  Reach(*manager, kScriptPlaying);
  // Ties the playback to a painting. Unlike a recording, it does not survive another document
  // coming to the front, and it ends idle with the canvas let go, not merely stopped.
  manager->recordedCanvas = &canvas;
  EXPECT_EQ(manager->HandleMessage(kMessageDocumentToFront, other, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(manager->GetState(), kScriptIdle);
  EXPECT_EQ(manager->recordedCanvas, nullptr);
  other->destroy(1);
  document->destroy(1);
}

TEST_F(ScriptSessionTest, ScriptFilesAreKnownByTheExtensionOfTheStrings) {
  folder_.Make("scripts/a.TSC", "x");
  folder_.Make("scripts/b.txt", "x");
  const vCFRef upper(vCString(folder_.Path("scripts/a.TSC").c_str()));
  const vCFRef text(vCString(folder_.Path("scripts/b.txt").c_str()));
  const vCFRef missing(vCString(folder_.Path("scripts/c.tsc").c_str()));
  // The extension is compared without regard to case, .TSC against the string .tsc. The right
  // extension is not enough: c.tsc does not exist and is refused, and so is a null path.
  EXPECT_TRUE(IsScriptFile(&upper));
  EXPECT_FALSE(IsScriptFile(&text));
  EXPECT_FALSE(IsScriptFile(&missing));
  EXPECT_FALSE(IsScriptFile(nullptr));
}


// ---- stroke recording ----

StrokePoint RecorderSample(float x, float y, float pressure) {
  // Fields not set here keep their defaults, which the expected lines spell out as Ti: 1, Ro: 0,
  // Fw: 1 and Bt: 0.
  StrokePoint point;
  point.x = x;
  point.y = y;
  point.pressure = pressure;
  return point;
}

// A pen down of the tool at (10, 20) with that many look-ahead points and
// the random state 0x0000000100000002.
StrokeStartRecord RecorderStart(CToolBase* tool, int32_t lookAhead) {
  StrokeStartRecord record;
  record.tool = tool;
  record.sample = RecorderSample(10.0f, 20.0f, 0.5f);
  // The points step right by one from x = 10 at pressure 1, so three of them are (10, 20), (11,
  // 20) and (12, 20). The differing pressure tells them from the pen's own samples.
  for (int32_t i = 0; i < lookAhead; ++i) (void)record.lookAhead.Add(RecorderSample(10.0f + i, 20.0f, 1.0f));
  // The second word is the high half of the state and is written first in the file, as the
  // RandSeed line of the stroke test shows.
  record.randomSecond = 1;
  record.randomFirst = 2;
  return record;
}

// The units from `from` on, one string a CR LF ended line.
std::vector<std::u16string> RecordedLines(const std::u16string& units, size_t from) {
  std::vector<std::u16string> lines;
  size_t at = from;
  for (size_t end = units.find(u"\r\n", at); end != std::u16string::npos; end = units.find(u"\r\n", at)) {
    lines.push_back(units.substr(at, end - at));
    at = end + 2;
  }
  // A rest without a line end gets a marker instead of passing for a line: "a", CR LF, "b" gives
  // "a" and "b<no line end>". A recording cut off in its last line thus fails the comparison.
  if (at < units.size()) lines.push_back(units.substr(at) + u"<no line end>");
  return lines;
}

// How a point with default values is written. RecorderStart leaves the previous points and
// headings unset, so they all appear in this form.
const std::u16string kRecordedOrigin = u"\tLoc: (0, 0)\tPr: 1\tTi: 1\tRo: 0\tFw: 1\tBt: 0";

TEST_F(ScriptSessionTest, AStrokeIsRecordedAsOneBlockOfItsHeaderAndItsSamples) {
  RestingTool tool;
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  // The tool's settings go in once, before its first stroke; the stroke
  // waits from them.
  manager.EnsureToolSettingsRecorded(&tool);
  const fs::path file = Native(manager.GetRecordingPath());
  // Measured after the tool's settings are in, so the lines compared below begin with the stroke.
  const size_t head = FileUnits(file).size();
  plat::ManualClock::Advance(500);
  manager.RecordStrokeStart(RecorderStart(&tool, 3));
  plat::ManualClock::Advance(20);
  manager.RecordStrokeSample(RecorderSample(11.0f, 20.0f, 0.5f), &tool);
  plat::ManualClock::Advance(20);
  // The same sample again is not written. Its 20 ms are not lost: they count towards the next
  // line, which waits 0.040s.
  manager.RecordStrokeSample(RecorderSample(11.0f, 20.0f, 0.5f), &tool);
  plat::ManualClock::Advance(20);
  // A float "%g" would round is written with the digits that read it back.
  manager.RecordStrokeSample(RecorderSample(1.0f / 3.0f, 21.0f, 0.75f), &tool);
  plat::ManualClock::Advance(20);
  // The last sample is written even though it equals the one before, since it ends the stroke. It
  // waits the 20 ms since that one.
  manager.RecordStrokeEnd(RecorderSample(1.0f / 3.0f, 21.0f, 0.75f), &tool);
  const std::u16string tail = u"\tTi: 1\tRo: 0\tFw: 1\tBt: 0\tRv: NO\tIv: NO";
  // The pen down carries the 500 ms since the settings. The first sample after it waits 0 although
  // 20 ms have passed; from then on a wait runs from the last written line.
  EXPECT_EQ(RecordedLines(FileUnits(file), head),
            (std::vector<std::u16string>{
                u"<StrokeEvent>",
                u"\t<StrokeHeader>",
                u"\t\t<EventPt>\tWait: 0.500s\tLoc: (10, 20)\tPr: 0.5" + tail + u"\t</EventPt>",
                u"\t\t<Recorded>\tYes\t</Recorded>",
                u"\t\t<RandSeed>\t0x000000001, 0x000000002\t</RandSeed>",
                u"\t\t<Smooth>\tCount:\t3",
                u"\t\t\t\tLoc: (10, 20)\tPr: 1\tTi: 1\tRo: 0\tFw: 1\tBt: 0",
                u"\t\t\t\tLoc: (11, 20)\tPr: 1\tTi: 1\tRo: 0\tFw: 1\tBt: 0",
                u"\t\t\t\tLoc: (12, 20)\tPr: 1\tTi: 1\tRo: 0\tFw: 1\tBt: 0",
                u"\t\t</Smooth>",
                u"\t\t<PrevA>" + kRecordedOrigin + u"\t</PrevA>",
                u"\t\t<PrevB>" + kRecordedOrigin + u"\t</PrevB>",
                u"\t\t<OldHd>" + kRecordedOrigin + u"\tDr: (0, 0)\tHd: (0, 0)\t</OldHd>",
                u"\t\t<NewHd>" + kRecordedOrigin + u"\tDr: (0, 0)\tHd: (0, 0)\t</NewHd>",
                u"\t</StrokeHeader>",
                u"\tWait: 0.000s\tLoc: (11, 20)\tPr: 0.5" + tail,
                u"\tWait: 0.040s\tLoc: (0.333333343, 21)\tPr: 0.75" + tail,
                u"\tWait: 0.020s\tLoc: (0.333333343, 21)\tPr: 0.75" + tail,
                u"</StrokeEvent>",
            }));
}

TEST_F(ScriptSessionTest, OnlyAPathOfOneToTwelvePointsIsRecordedAsItsSmoothing) {
  // The values on both sides of each limit. At 13 the smoothing is left out altogether, not cut to
  // 12.
  for (const int32_t points : {0, 1, 12, 13}) {
    RestingTool tool;
    CScriptManager manager;
    ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
    const fs::path file = Native(manager.GetRecordingPath());
    const size_t head = FileUnits(file).size();
    manager.RecordStrokeStart(RecorderStart(&tool, points));
    manager.RecordStrokeEnd(RecorderSample(11.0f, 20.0f, 0.5f), &tool);
    const std::vector<std::u16string> lines = RecordedLines(FileUnits(file), head);
    int32_t smoothed = 0;
    bool block = false;
    for (const std::u16string& line : lines) {
      block = block || line.rfind(u"\t\t<Smooth>", 0) == 0;
      // Smoothing points are the lines with four tabs before the location; the stroke's own
      // samples have one tab and are not counted.
      smoothed += line.rfind(u"\t\t\t\tLoc:", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(block, points >= 1 && points <= 12) << points;
    EXPECT_EQ(smoothed, points <= 12 ? points : 0) << points;
    EXPECT_EQ(manager.Stop(), kResultSuccess);
  }
}

TEST_F(ScriptSessionTest, ACommandInAStrokeClosesItsBlockAndTheRestOfTheStrokeIsNotRecorded) {
  RestingTool tool;
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  const fs::path file = Native(manager.GetRecordingPath());
  const size_t head = FileUnits(file).size();
  manager.RecordStrokeStart(RecorderStart(&tool, 0));
  manager.RecordStrokeSample(RecorderSample(11.0f, 20.0f, 0.5f), &tool);
  // The command closes the stroke block, and the closing line carries a remark that a normal end
  // of stroke does not have.
  ASSERT_EQ(manager.WriteEventLine(vCString(u"Wait: 0.000s\tEvType: Command\tCommandID: Undo")), kResultSuccess);
  // The pen is still down and the manager still records, but the block these samples belong to is
  // closed. Written now, they would stand outside any stroke.
  manager.RecordStrokeSample(RecorderSample(12.0f, 20.0f, 0.5f), &tool);
  manager.RecordStrokeEnd(RecorderSample(13.0f, 20.0f, 0.5f), &tool);
  std::vector<std::u16string> lines = RecordedLines(FileUnits(file), head);
  ASSERT_GE(lines.size(), 3u);
  // Keeps the last three lines, which show that nothing follows the command. The size check before
  // it guards the iterator arithmetic.
  lines.erase(lines.begin(), lines.end() - 3);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"\tWait: 0.000s\tLoc: (11, 20)\tPr: 0.5\tTi: 1\tRo: 0\tFw: 1\tBt: 0\tRv: NO\tIv: NO",
                                                u"</StrokeEvent>\t\t// Close stroke block",
                                                u"Wait: 0.000s\tEvType: Command\tCommandID: Undo"}));

  // The press that sets the clone brush's source is no stroke.
  const size_t before = FileUnits(file).size();
  // The clone brush with the Alt key held down picks its source. Start, sample and end all have to
  // be ignored, or a lone sample would land in the file.
  tool.toolId = kToolCloneBrush;
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyMenu, true);
  manager.RecordStrokeStart(RecorderStart(&tool, 0));
  manager.RecordStrokeSample(RecorderSample(11.0f, 20.0f, 0.5f), &tool);
  manager.RecordStrokeEnd(RecorderSample(11.0f, 20.0f, 0.5f), &tool);
  // The key state is shared by the process, so it is released before the next test can see it.
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyMenu, false);
  EXPECT_EQ(FileUnits(file).size(), before);
}

TEST_F(ScriptSessionTest, AStrokeTheDiskCannotHoldIsTakenBackAndPausesTheRecordingWithOneMessage) {
  RestingTool tool;
  CScriptManager manager;
  ASSERT_EQ(manager.StartRecording(0), kResultSuccess);
  const fs::path file = Native(manager.GetRecordingPath());
  const auto stroke = [&](int32_t samples) {
    manager.RecordStrokeStart(RecorderStart(&tool, 3));
    // The samples move on by one in x, since repeated ones would not be written and the file would
    // hardly grow.
    for (int32_t i = 0; i < samples; ++i) manager.RecordStrokeSample(RecorderSample(11.0f + i, 20.0f, 0.5f), &tool);
    manager.RecordStrokeEnd(RecorderSample(0.0f, 0.0f, 0.5f), &tool);
  };
  stroke(3);
  // What the file has to shrink back to after the second stroke fails.
  const std::u16string kept = FileUnits(file);
  // The file may grow by a little more than a line.
  rlimit saved{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
  rlimit small = saved;
  // 300 bytes are 150 units, far less than 50 samples need. Lowering the soft limit alone allows
  // it to be raised again without special rights.
  small.rlim_cur = static_cast<rlim_t>(fs::file_size(file) + 300);
  // Going over the limit raises this signal, which ends the process by default. Ignored, it lets
  // the write fail with an error the manager can handle.
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  stroke(50);
  // The limit applies to every file the process writes, so it is lifted as soon as the stroke is
  // over.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  // The recording is paused and not dropped, so what came before the failed stroke can still be
  // saved.
  EXPECT_EQ(manager.GetState(), kScriptRecordingPaused);
  EXPECT_EQ(FileUnits(file), kept) << "no part of the stroke stays behind";
  const auto boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"could not be written"), std::u16string::npos);
  EXPECT_NE(boxes[0].text.find(Text(manager.GetRecordingPath()->GetFileName())), std::u16string::npos)
      << "the file is named";
  EXPECT_EQ(backbone.Of(script_msg::kRecordingLeft).size(), 1u);
  // Paused, the next strokes are not recorded and not told of again.
  stroke(3);
  // The disk has room again, but a paused recording stays paused until it is resumed, so this
  // stroke leaves no trace and no second message.
  EXPECT_EQ(FileUnits(file), kept);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
  EXPECT_EQ(manager.Stop(), kResultSuccess);
  EXPECT_EQ(FileUnits(folder_.root() / "scripts" / "walk.tsc"), WithAuthorBlock(kept)) << "what was recorded is saved";
}

}  // namespace
