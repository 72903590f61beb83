// Files dropped on the program or named on the command line: the drop
// manager's offer to the drop-target panes, and the UI manager's sorting of
// what no pane took into paintings to open, pictures to import, a package to
// install or a script to play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/drop_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "framework/core/app_services_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/tagged_chunks.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr CommandId kLoadSpecificFile = 0xB2DFA1C4u;
constexpr CommandId kShowDropDialog = 0xB2DFA1D1u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;

// Forwards to the recording script's converter, so names in this log are spelled as that helper
// spells them.
std::string Narrow(const vCString& text) { return ui_test::RecordingScript::Narrow(text); }

// What became of a drop: "open <file>", "drop dialog <file> <file>",
// "import <file>", "install <file>", "script <file>", "message".
class DropUIManager : public ui_test::ScriptedUIManager {
 public:
  // Logs three commands in place of running them and leaves other ids to the base class. The two
  // 32-bit halves carry one pointer, so the type given to PointerFromParam has to be the type the
  // sender packed.
  ResultCode RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) override {
    if (id == kLoadSpecificFile) {
      log.push_back("open " + Name(PointerFromParam<vCFRef>(low, high)));
      return kResultSuccess;
    }
    if (id == kShowDropDialog) {
      // One command carries the whole array, and it makes one log entry. Two pictures in one
      // dialog read "drop dialog red.png blue.png", while two dialogs would give two entries.
      const auto* images = PointerFromParam<const vCArray<vCFRef*>>(low, high);
      std::string entry = "drop dialog";
      for (int32_t i = 0; i < images->count; ++i) entry += " " + Name(images->data[i]);
      log.push_back(entry);
      return kResultSuccess;
    }
    if (id == kShowYesNoDialog) {
      log.push_back("message");
      return kResultSuccess;
    }
    return ScriptedUIManager::RunToolCommand(id, low, high, sender);
  }
  ResultCode ImportFile(vCCmdTarget*, vCFRef* file) override {
    log.push_back("import " + Name(file));
    return kResultSuccess;
  }
  ResultCode InstallPackageFile(const vCString* path) override {
    log.push_back("install " + Name(path));
    return kResultSuccess;
  }
  ResultCode LoadScript(vCFRef* file, vCCmdTarget*, int32_t) override {
    log.push_back("script " + Name(file));
    return kResultSuccess;
  }
  static std::string Name(const vCFRef* file) { return file != nullptr ? Narrow(file->GetFileName()) : "-"; }
  // The temporary reference shortens the path the same way as the overload above. It lives to the
  // end of the full expression, by which time the name has been returned as a string of its own.
  static std::string Name(const vCString* path) { return path != nullptr ? Name(std::make_unique<vCFRef>(*path).get()) : "-"; }

  std::vector<std::string> log;
};

class DroppedFilesTest : public ui_test::CommandTestOf<DropUIManager> {
 protected:
  void SetUp() override {
    CommandTestOf::SetUp();
    // An idle script and a finished start-up are the state in which a drop is acted on. The tests
    // below change one of the two to see a drop refused.
    script_.state = kScriptIdle;
    app_.ticks_on = 1;
    root_ = tintora_test::MakeTempFolder("dropped-files");
    ASSERT_FALSE(root_.empty());
    // The length 6 is needed because the literal holds a zero byte: without it the string would
    // end after "8BPS". The file comes to 46 bytes, a signature and zeros, which is enough here
    // because opening is merely logged.
    Make("sea.psd", std::string("8BPS\0\1", 6) + std::string(40, '\0'));
    Make("hill.psd", std::string("8BPS\0\1", 6) + std::string(40, '\0'));
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    for (const char* name : {"red.png", "blue.png"}) {
      CImage picture(4, 3);
      vCFRef ref(Path(name));
      ASSERT_EQ(SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr), kResultSuccess);
    }
    Make("notes.txt", "nothing Tintora reads");
    Make("walk.tsc", "a script");
    vCFile package;
    vCFRef ref(Path("brushes.pkg"));
    ASSERT_EQ(package.Open(&ref, kFileAccessWrite), kResultSuccess);
    // This one string is the package's whole content, and the cases below expect it to be enough
    // for the file to be installed.
    ASSERT_EQ(WriteChunkString(&package, 0, vCString(u"TINTORA 4 RESOURCE PACKAGE FILE")), kResultSuccess);
    package.Close();
  }
  // Frees the references that Drop made; the file arrays held bare pointers to them. The folder
  // goes before the base class tears down.
  void TearDown() override {
    for (vCFRef* file : refs_) delete file;
    std::filesystem::remove_all(root_);
    CommandTestOf::TearDown();
  }
  void Make(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  vCString Path(const std::string& name) const {
    return vCString(tintora_test::PathBelow(root_, name).c_str());
  }
  // The drop as the drop manager hands it over.
  std::vector<std::string> Drop(std::initializer_list<const char*> names, int32_t startup) {
    // The array borrows its entries and refs_ owns them, so freeing the array after the call
    // leaves the references for TearDown.
    vCArray<vCFRef*> files;
    for (const char* name : names) {
      refs_.push_back(new vCFRef(Path(name)));
      files.Add(refs_.back());
    }
    // Cleared for each drop, so that the returned log holds this drop's entries and cases in one
    // test don't add up. The result is expected to be success even when nothing could be opened.
    manager_.log.clear();
    EXPECT_EQ(manager_.HandleDroppedFiles(files, startup), kResultSuccess);
    files.Free();
    return manager_.log;
  }

  tintora_test::FakeAppServices app_;
  // Gives string 292 the text ".tsc", the extension that walk.tsc carries.
  ui_test::AppStrings strings_{{{292, u".tsc"}}};
  std::filesystem::path root_;
  std::vector<vCFRef*> refs_;
};

using Log = std::vector<std::string>;

TEST_F(DroppedFilesTest, FilesAreSortedIntoPaintingsToOpenAndPicturesToImportOrOffer) {
  struct Case {
    std::initializer_list<const char*> files;
    int32_t startup;
    Log expected;
  };
  const Case cases[] = {
      // The missing file and the text file are passed over without a word.
      {{"gone.psd", "sea.psd"}, 0, {"open sea.psd"}},
      {{"notes.txt", "sea.psd", "gone.png", "hill.psd"}, 0, {"open sea.psd", "open hill.psd"}},
      // Dropped pictures go to the drop dialog together; named at start-up
      // each is imported.
      {{"red.png", "blue.png"}, 0, {"drop dialog red.png blue.png"}},
      {{"red.png", "blue.png"}, 1, {"import red.png", "import blue.png"}},
      {{"red.png", "sea.psd"}, 1, {"open sea.psd", "import red.png"}},
      // One file alone: by what it holds.
      {{"sea.psd"}, 1, {"open sea.psd"}},
      {{"brushes.pkg"}, 0, {"install brushes.pkg"}},
      {{"walk.tsc"}, 0, {"script walk.tsc"}},
      {{"red.png"}, 0, {"drop dialog red.png"}},
      {{"gone.psd"}, 0, {}},
      // Among others a package or a script is no painting and no picture.
      {{"brushes.pkg", "walk.tsc", "sea.psd"}, 0, {"open sea.psd"}},
  };
  for (const Case& c : cases) {
    // The failure text names the first file and the startup flag, as the loop would otherwise not
    // show which case went wrong.
    EXPECT_EQ(Drop(c.files, c.startup), c.expected) << *c.files.begin() << " startup " << c.startup;
  }
}

TEST_F(DroppedFilesTest, APaintingIsNotOpenedWhileAScriptRecordsOrPlays) {
  const std::pair<ScriptState, Log> cases[] = {
      {kScriptIdle, {"open sea.psd"}},
      {kScriptRecording, {"message"}},
      {kScriptRecordingPaused, {"open sea.psd"}},
      {kScriptPlaying, {"message"}},
      {kScriptPlayingPaused, {"open sea.psd"}},
  };
  for (const auto& [state, expected] : cases) {
    // The state is set between drops on one manager, so it has to be looked up at the time of each
    // drop. Both paused states let the painting open.
    script_.state = state;
    EXPECT_EQ(Drop({"sea.psd"}, 0), expected) << state;
  }
}

TEST_F(DroppedFilesTest, NothingHappensBeforeStartUpHasFinished) {
  // Undoes the value from SetUp. Both files exist and would be acted on otherwise, so the empty
  // log is due to this flag alone.
  app_.ticks_on = 0;
  EXPECT_EQ(Drop({"sea.psd", "red.png"}, 1), Log{});
}

// A drop target that logs the drop and takes it when told.
class DropTargetPane : public CTN5Pane {
 public:
  DropTargetPane(std::vector<std::string>* log, std::string name, int32_t takes)
      : log_(log), name_(std::move(name)), takes_(takes) {}
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message != kMessageFilesDropped) return CTN5Pane::HandleMessage(message, sender, low, high, set);
    auto* event = PointerFromParam<CTN3DropManagerEvent>(low, high);
    std::string entry = name_;
    // The names are copied into the entry while the message is handled, because the event's
    // references end with the drop.
    for (int32_t i = 0; i < event->files->count; ++i) entry += " " + Narrow(event->files->data[i]->GetFileName());
    log_->push_back(entry);
    // The entry is logged before this choice, so a pane that declines still shows that it was
    // asked.
    if (takes_ != 0) event->handled = 1;
    return kResultSuccess;
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  int32_t takes_;
};

class LoggingDropManager : public CTN3DropManager {
 public:
  explicit LoggingDropManager(std::vector<std::string>* log) : log_(log) {}

 protected:
  // Stands in for the hand-over to the UI manager, so these tests run without one, and logs the
  // startup flag to show that it came through unchanged.
  ResultCode DeliverToUIManager(vCArray<vCFRef*>& files, int32_t startup) override {
    std::string entry = "ui startup " + std::to_string(startup);
    for (int32_t i = 0; i < files.count; ++i) entry += " " + Narrow(files.data[i]->GetFileName());
    log_->push_back(entry);
    return kResultSuccess;
  }

 private:
  std::vector<std::string>* log_;
};

vCArray<vCString> Names(std::initializer_list<const char16_t*> names) {
  vCArray<vCString> out;
  for (const char16_t* name : names) out.Add(vCString(name));
  return out;
}

TEST(DropManager, TargetsAreOfferedTheDropOnceEachInOrderUntilOneTakesIt) {
  std::vector<std::string> log;
  LoggingDropManager drops(&log);
  DropTargetPane creator(&log, "creator", 0);
  DropTargetPane saver(&log, "saver", 1);
  DropTargetPane late(&log, "late", 0);
  EXPECT_EQ(drops.AddDropTarget(nullptr), kResultBadParameter);
  EXPECT_EQ(drops.AddDropTarget(&creator), kResultSuccess);
  // The repeated registration succeeds but adds nothing: four successful calls leave three
  // entries.
  EXPECT_EQ(drops.AddDropTarget(&creator), kResultSuccess);
  EXPECT_EQ(drops.AddDropTarget(&saver), kResultSuccess);
  EXPECT_EQ(drops.AddDropTarget(&late), kResultSuccess);
  EXPECT_EQ(drops.GetDropTargets().count, 3);

  vCArray<vCString> names = Names({u"/tmp/a.ptg", u"/tmp/b.png"});
  EXPECT_EQ(drops.HandleDrop(&names, 0), kResultSuccess);
  // The saver takes the drop, so neither "late" nor a "ui" entry follows.
  EXPECT_EQ(log, (std::vector<std::string>{"creator a.ptg b.png", "saver a.ptg b.png"}));

  // Without a pane that takes it the UI manager gets the drop.
  log.clear();
  // With the saver gone, the creator and the late pane both decline, and the drop travels the full
  // way to the UI manager.
  EXPECT_EQ(drops.RemoveDropTarget(&saver), kResultSuccess);
  EXPECT_EQ(drops.RemoveDropTarget(nullptr), kResultBadParameter);
  EXPECT_EQ(drops.HandleDrop(&names, 1), kResultSuccess);
  EXPECT_EQ(log, (std::vector<std::string>{"creator a.ptg b.png", "late a.ptg b.png", "ui startup 1 a.ptg b.png"}));
  EXPECT_EQ(drops.HandleDrop(nullptr, 0), kResultBadParameter);
}

TEST(DropManager, ANameThatMakesNoPathIsLeftOutAndTheOthersKeepTheirOrder) {
  std::vector<std::string> log;
  LoggingDropManager drops(&log);
  // The empty name sits between two good ones, so the test would also notice if routing stopped
  // there or the order changed.
  vCArray<vCString> names = Names({u"/tmp/first.ptg", u"", u"/tmp/third.png"});
  EXPECT_EQ(drops.HandleDrop(&names, 0), kResultSuccess);
  EXPECT_EQ(log, (std::vector<std::string>{"ui startup 0 first.ptg third.png"}));
}

TEST(DropManager, WithoutWindowsThereIsNoWindowAtAnyIndex) {
  // An index on either side of the range has no entry to be clamped to while the list is empty.
  EXPECT_EQ(GetWindowAt(-1), nullptr);
  EXPECT_EQ(GetWindowAt(5), nullptr);
}

}  // namespace
