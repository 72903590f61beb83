// The swatch collection (folders of swatch files), the commands that take a
// set from it or put one into it, and the global set's keeping across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/command_test_support.h"
#include "app/ui/panes/pane.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/swatch_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/mem_file.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

// Both paths are relative to root_. SetUp points XDG_DATA_HOME at root_/data, so they start with
// "data/".
constexpr char kSwatchUserData[] = "data/Vantrel Design/TintoraTest/";
constexpr char kSwatchUserFolder[] = "data/Vantrel Design/TintoraTest/Content/Colour Samples/";

// A swatch file of one swatch, named, in the test's header and marker texts.
std::string SwatchFileBytes(uint32_t colour, const std::u16string& name) {
  // Builds the bytes by hand instead of calling the manager's writer, so that the reader and the
  // writer are each checked against a fixed layout. For the name "Soil" the body takes 4 bytes of
  // count, 4 of colour, 18 of marker and 10 of name, 36 in all. The header line takes 48 bytes,
  // the tag 4 and the size 8, so the body starts at byte 60 and the file is 96 bytes long.
  std::string body;
  // Lowest byte first: 0x804020 becomes the bytes 20 40 80 00.
  auto put32 = [](std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Writes UTF-16, low byte first, and adds no terminator. The marker and the name bring their own
  // NUL, while the header line ends with its line break.
  auto put_text = [](std::string* out, const std::u16string& text) {
    for (char16_t c : text) {
      out->push_back(static_cast<char>(c & 0xFF));
      out->push_back(static_cast<char>(c >> 8));
    }
  };
  put32(&body, 1);
  put32(&body, colour);
  // ReadSwatchBody takes the number after the prefix as the version. Here it is 3, and from 2
  // upwards the names are read.
  put_text(&body, std::u16string(u"Names v3") + u'\0');
  put_text(&body, name + u'\0');
  std::string file;
  put_text(&file, u"Tintora Colour Samples\r\n");
  put32(&file, 0xFF00308Fu);
  // The size is a 64-bit number, written as its low half and then a zero high half.
  put32(&file, static_cast<uint32_t>(body.size()));
  put32(&file, 0);
  return file + body;
}

// The sample collection pane as it answers a collection command.
class FakeSampleCollectionPane : public CTN5Pane {
 public:
  // The id is what the swatch manager checks before it takes a pane's file, so setting it is
  // enough to pose as that pane.
  explicit FakeSampleCollectionPane(int32_t id) { paneId = id; }
};

// Works on the real swatch manager of the test's UI manager, with folders, strings and dialogs
// replaced: files lie below root_, texts come from a small table, and file choices and message
// boxes go through the headless dialogs.
class SwatchCollectionTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root_ = tintora_test::MakeTempFolder("swatch-collection");
    ASSERT_FALSE(root_.empty());
    // The environment and the strings have to be in place before the managers are initialised,
    // since the collection's folders are worked out from both at that moment.
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR"}) environment_.Set(name, nullptr);
    std::filesystem::create_directories(root_ / "program");
    std::filesystem::create_directories(root_ / "home/Documents");
    program_ = std::make_unique<ui_test::ProgramAt>(tintora_test::PathBelow(root_, "program/"));
    // The texts with a bar hold two parts, which the code asks for by number: part 0 of
    // "Resources:Colour Samples|Colour Samples" names the program's folder and part 1 the user's.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {150167, u"TintoraTest"},
        {100, u"Test"},
        {150175, u"Resources:Default Resources|Content"},
        {227, u"Resources:Colour Samples|Colour Samples"},
        {211, u".tcs"},
        {281, u"Tintora Colour Samples"},
        {266, u"Names v"},
        {150171, u"Global Swatches.tcs"},
        {0xB2D060CBu, u"Save to Collection..."},
        {0xB2D05EEAu, u"Not imported."},
        {0xB2D05EEBu, u"Already there."},
        {0xB2D05EF1u, u"Not swatches."},
        {0xB2D05ED7u, u"That panel could not be opened."},
    });
    manager_.GetFileLocationManager()->Initialise();
    swatches_ = manager_.GetSwatchManager();
    ASSERT_NE(swatches_, nullptr);
    ASSERT_EQ(swatches_->Initialise(), kResultSuccess);
    ASSERT_NE(swatches_->GetCollection(), nullptr);
  }
  void TearDown() override {
    // The strings and the program folder are given up before the base class tears down, and the
    // files go last, when the managers no longer need them.
    strings_.reset();
    program_.reset();
    CommandTest::TearDown();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Queues one answer for the next file dialog. The file need not exist, which lets a test choose
  // one that is gone.
  void Choose(const std::string& relative) {
    plat::FileDialogAnswer chosen;
    chosen.outcome = plat::FileDialogOutcome::kChosen;
    chosen.path = tintora_test::PathBelow(root_, relative);
    plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  }
  ResultCode Run(CommandId id) { return manager_.RunMainCommand(id, &sender_); }
  vCFRef Ref(const std::string& relative) const { return vCFRef(vCString(tintora_test::PathBelow(root_, relative).c_str())); }
  // Makes the category if it isn't there yet, then looks it up by name. Null means that it could
  // not be made or found.
  CTN3ResourceCategory* Category(const char16_t* name) {
    CTN3ResourceCollection* collection = swatches_->GetCollection();
    if (collection->GetOrAddCategory(vCString(name), 0) != kResultSuccess) return nullptr;
    return collection->FindCategoryByName(vCString(name));
  }
  // The names in the order of the set, so a comparison checks order and count as well as content.
  std::vector<std::u16string> Names(int32_t set) const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < swatches_->CountSwatches(set); ++i) out.push_back(swatches_->SwatchAt(set, i)->name.c_str());
    return out;
  }

  vCCmdTarget sender_;
  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::ProgramAt> program_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN3SwatchManager* swatches_ = nullptr;
};

TEST_F(SwatchCollectionTest, TheCollectionListsOnlySwatchFilesOfBothFolders) {
  // Two files with the right extension, but only one with the right header line: the item check
  // has to go by the content.
  tintora_test::MakeFileBelow(root_, "program/Resources/Colour Samples/Earth/soil.tcs", SwatchFileBytes(0x804020, u"Soil"));
  tintora_test::MakeFileBelow(root_, "program/Resources/Colour Samples/Earth/notes.tcs", "not swatches");
  // SetUp has already opened the collection. Initialising again opens it anew, now with the files
  // just made in the program's folder.
  ASSERT_EQ(swatches_->Initialise(), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / kSwatchUserFolder));
  CTN3ResourceCollection* collection = swatches_->GetCollection();
  EXPECT_EQ(collection->GetPersistencyId(), static_cast<int32_t>(swatch_file::kCollectionStateRecord));
  CTN3ResourceCategory* earth = collection->FindCategoryByName(vCString(u"Earth"));
  ASSERT_NE(earth, nullptr);
  ASSERT_EQ(earth->CopyBuiltInItems(), kResultSuccess);
  ASSERT_EQ(earth->GetItemCount(), 1) << "only the swatch file";
  EXPECT_NE(earth->FindItem(vCString(u"soil")), nullptr);
  // "Add Swatch Category" makes its folder in the user's collection.
  EXPECT_EQ(manager_.AddCategory(0xB2DFA0F3u, vCString(u"Sea")), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / kSwatchUserFolder / "Sea"));
}

TEST_F(SwatchCollectionTest, AFileCopiedIntoACategoryNeverReplacesOneThere) {
  CTN3ResourceCategory* mine = Category(u"Mine");
  ASSERT_NE(mine, nullptr);
  // A key that belongs to no category is refused before the file dialog is asked for, hence the
  // empty list of dialogs below.
  EXPECT_EQ(swatches_->ImportSwatchFileToCategory(mine->GetKey() + 1), kResultCreateFailed);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());

  const std::string first = SwatchFileBytes(0x112233, u"First");
  tintora_test::MakeFileBelow(root_, "home/Documents/set.tcs", first);
  Choose("home/Documents/set.tcs");
  EXPECT_EQ(swatches_->ImportSwatchFileToCategory(mine->GetKey()), kResultSuccess);
  EXPECT_EQ(tintora_test::ContentBelow(root_, std::string(kSwatchUserFolder) + "Mine/set.tcs"), first);
  EXPECT_EQ(mine->GetItemCount(), 1);
  // One successful copy sends one notice, with the category's key as its parameter.
  ASSERT_EQ(delegate_.Of(swatch_file::kCategoryChanged).size(), 1u);
  EXPECT_EQ(delegate_.Of(swatch_file::kCategoryChanged)[0].param, mine->GetKey());
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // Another file of that name, a file that is no swatch file, a file gone,
  // a cancelled choice: the first copy stays as it was.
  tintora_test::MakeFileBelow(root_, "home/Other/set.tcs", SwatchFileBytes(0x445566, u"Second"));
  // The same file name from another folder, with other content. The copy must be refused, and the
  // content check at the end proves that the first file survived.
  Choose("home/Other/set.tcs");
  EXPECT_EQ(swatches_->ImportSwatchFileToCategory(mine->GetKey()), kResultSuccess);
  tintora_test::MakeFileBelow(root_, "home/Documents/notes.tcs", "words\r\n");
  Choose("home/Documents/notes.tcs");
  EXPECT_EQ(swatches_->ImportSwatchFileToCategory(mine->GetKey()), kResultSuccess);
  Choose("home/Documents/gone.tcs");
  EXPECT_EQ(swatches_->ImportSwatchFileToCategory(mine->GetKey()), kResultSuccess);
  plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
  EXPECT_EQ(swatches_->ImportSwatchFileToCategory(mine->GetKey()), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  // Four attempts but three messages: the cancelled choice is silent.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Already there."));
  EXPECT_TRUE(ui_test::EndsWith(boxes[1], u"Not swatches."));
  EXPECT_TRUE(ui_test::EndsWith(boxes[2], u"Not imported."));
  EXPECT_EQ(tintora_test::ContentBelow(root_, std::string(kSwatchUserFolder) + "Mine/set.tcs"), first);
  EXPECT_EQ(mine->GetItemCount(), 1);
}

// A collection command waits for the sample collection pane's choice; only
// that pane's answer is taken, once, into the command's set.
TEST_F(SwatchCollectionTest, ACollectionCommandTakesThePanesFileIntoItsSet) {
  tintora_test::MakeFileBelow(root_, "home/Documents/dusk.tcs", SwatchFileBytes(0x663399, u"Dusk"));
  const vCFRef dusk = Ref("home/Documents/dusk.tcs");
  const int64_t param = ParamFromPointer(&dusk);
  // One pane with the id the manager expects and one with a different id, both sending the same
  // message.
  FakeSampleCollectionPane samples(swatch_file::kSampleCollectionPane);
  FakeSampleCollectionPane other(151351);
  // The four commands cover both sets, each once replacing and once appending. The names are what
  // the command's own set should hold afterwards.
  const struct {
    uint32_t command;
    int32_t set;
    std::vector<std::u16string> names;  // the set before holds "Old"
  } rows[] = {
      {swatch_file::kImportGlobalFromCollection, 0, {u"Dusk"}},
      {swatch_file::kImportLocalFromCollection, 1, {u"Dusk"}},
      {swatch_file::kAppendGlobalFromCollection, 0, {u"Old", u"Dusk"}},
      {swatch_file::kAppendLocalFromCollection, 1, {u"Old", u"Dusk"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // Both sets start with one "Old" swatch in every round, so that a change to the wrong set
    // would show.
    for (int32_t set : {0, 1}) {
      ASSERT_EQ(swatches_->ClearSet(set, 0), kResultSuccess);
      ASSERT_EQ(swatches_->AddSwatch(set, 1, vCString(u"Old"), 0, nullptr), kResultSuccess);
    }
    // Clears the boxes of the previous round, as the count below is for this round alone.
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(Run(row.command), kResultSuccess);
    // The command keeps waiting although the pane did not open. Its file may still arrive later.
    EXPECT_EQ(swatches_->GetPendingCommand(), static_cast<int32_t>(row.command));
    // The pane is not there to open: the user is told.
    ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
    EXPECT_TRUE(ui_test::EndsWith(ui_test::BoxTexts()[0], u"That panel could not be opened."));
    // Another pane's file, or none, is not taken.
    EXPECT_EQ(swatches_->HandleMessage(swatch_file::kCollectionFileChosen, &other, ParamLow(param), ParamHigh(param), 0),
              kResultSuccess);
    // The right pane with a null file also leaves the command waiting, so the next answer is still
    // taken.
    EXPECT_EQ(swatches_->HandleMessage(swatch_file::kCollectionFileChosen, &samples, 0, 0, 0), kResultSuccess);
    EXPECT_EQ(Names(row.set), std::vector<std::u16string>{u"Old"});
    EXPECT_EQ(swatches_->HandleMessage(swatch_file::kCollectionFileChosen, &samples, ParamLow(param), ParamHigh(param), 0),
              kResultSuccess);
    EXPECT_EQ(Names(row.set), row.names);
    // With sets numbered 0 and 1, 1 - set is the other one.
    EXPECT_EQ(Names(1 - row.set), std::vector<std::u16string>{u"Old"});
    EXPECT_EQ(swatches_->GetPendingCommand(), -1);
    // A second answer finds no command waiting.
    EXPECT_EQ(swatches_->HandleMessage(swatch_file::kCollectionFileChosen, &samples, ParamLow(param), ParamHigh(param), 0),
              kResultSuccess);
    EXPECT_EQ(Names(row.set), row.names);
  }
}

// "Add Global Swatches To Collection" asks for the category and the name; the
// dialog's file is written, in a folder of the collection only.
TEST_F(SwatchCollectionTest, ASetAddedToTheCollectionBecomesAFileOfTheCategory) {
  CTN3ResourceCategory* mine = Category(u"Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(Run(0xB2DFA0F4u), kResultSuccess);  // an empty set asks nothing
  EXPECT_TRUE(ui_test::BoxTexts().empty());
  ASSERT_EQ(swatches_->AddSwatch(0, 0xFF8800u, vCString(u"Amber"), 0, nullptr), kResultSuccess);
  EXPECT_EQ(Run(0xB2DFA0F4u), kResultSuccess);
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u) << "the add-to-category dialog is asked for";

  // Stands in for the dialog's answer. The last argument is the set to be written, 0 for the
  // global one, and the collection has to be the manager's own for the answer to be taken.
  CTN4AddToCategorySetup answer(swatches_->GetCollection(), vCString(u"Save to Collection..."), vCString(u".tcs"), 0);
  const vCFRef target = Ref(std::string(kSwatchUserFolder) + "Mine/warm.tcs");
  const int64_t param = ParamFromPointer(&target);
  EXPECT_EQ(swatches_->HandleMessage(swatch_file::kAddToCategoryAnswer, &answer, ParamLow(param), ParamHigh(param), 0),
            kResultSuccess);
  // Compared byte for byte with the hand-built file, which pins the written layout, the version
  // digit and the terminators.
  EXPECT_EQ(tintora_test::ContentBelow(root_, std::string(kSwatchUserFolder) + "Mine/warm.tcs"),
            SwatchFileBytes(0xFF8800u, u"Amber"));
  EXPECT_EQ(mine->GetItemCount(), 1);

  // A folder that is no category of the collection, or an empty set, writes nothing.
  std::filesystem::create_directories(root_ / "home/Mine");
  const vCFRef outside = Ref("home/Mine/warm.tcs");
  const int64_t outside_param = ParamFromPointer(&outside);
  EXPECT_EQ(swatches_->HandleMessage(swatch_file::kAddToCategoryAnswer, &answer, ParamLow(outside_param),
                                     ParamHigh(outside_param), 0),
            kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / "home/Mine/warm.tcs"));
  // The same dialog for set 1, the local one, which is empty here: nothing is exported and no file
  // appears.
  CTN4AddToCategorySetup local(swatches_->GetCollection(), vCString(), vCString(u".tcs"), 1);
  const vCFRef cool = Ref(std::string(kSwatchUserFolder) + "Mine/cool.tcs");
  const int64_t cool_param = ParamFromPointer(&cool);
  EXPECT_EQ(swatches_->HandleMessage(swatch_file::kAddToCategoryAnswer, &local, ParamLow(cool_param),
                                     ParamHigh(cool_param), 0),
            kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(root_ / kSwatchUserFolder / "Mine/cool.tcs"));
}

// The global set is written to its file at every settings write and read
// back at the next start; an empty set removes the file; an older version's
// settings record comes first when there is one.
TEST_F(SwatchCollectionTest, TheGlobalSetComesBackFromItsFileOrTheOldSettingsRecord) {
  const std::filesystem::path global = root_ / kSwatchUserData / "Global Swatches.tcs";
  ASSERT_EQ(swatches_->AddSwatch(0, 0x336699u, vCString(u"Sea"), 0, nullptr), kResultSuccess);
  vCFRef settings = Ref(std::string(kSwatchUserData) + "TintoraTest.prs");
  ASSERT_EQ(manager_.WriteSettings(&settings, 1), kResultSuccess);
  EXPECT_EQ(tintora_test::ContentBelow(root_, std::string(kSwatchUserData) + "Global Swatches.tcs"),
            SwatchFileBytes(0x336699u, u"Sea"));
  // Emptied in memory without a settings write, so the file still holds "Sea" and the next start
  // has to bring it back.
  ASSERT_EQ(swatches_->ClearSet(0, 0), kResultSuccess);
  ASSERT_EQ(swatches_->Initialise(), kResultSuccess);
  EXPECT_EQ(Names(0), std::vector<std::u16string>{u"Sea"});

  // The next settings write (a run writes its settings once).
  ASSERT_EQ(swatches_->ClearSet(0, 0), kResultSuccess);
  // Sends the message straight to the swatch manager. It needs a stream that isn't null, even
  // though the global swatches go to their own file.
  vCMemFile next;
  const int64_t next_param = ParamFromPointer(static_cast<vCStream*>(&next));
  ASSERT_EQ(swatches_->HandleMessage(ui_msg::kSettingsBeingWritten, &manager_, ParamLow(next_param),
                                     ParamHigh(next_param), 1),
            kResultSuccess);
  EXPECT_FALSE(std::filesystem::exists(global));

  // A settings file of an older version with the set in its record.
  std::string record = SwatchFileBytes(0x00AA00u, u"Moss");
  std::string prs;
  auto put = [&prs](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) prs.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(swatch_file::kOldSettingsRecord, 4);
  put(record.size(), 8);
  prs += record;
  tintora_test::MakeFileBelow(root_, std::string(kSwatchUserData) + "TintoraTest.prs", prs);
  // Record and file are both there with different names, so the result shows which of them is
  // used.
  tintora_test::MakeFileBelow(root_, std::string(kSwatchUserData) + "Global Swatches.tcs",
                              SwatchFileBytes(0x336699u, u"Sea"));
  auto* store = new CTN3PersistencyManager();
  manager_.SetPersistencyManager(store);
  ASSERT_EQ(store->Initialise(), kResultSuccess);
  ASSERT_EQ(swatches_->Initialise(), kResultSuccess);
  EXPECT_EQ(Names(0), std::vector<std::u16string>{u"Moss"});
}

}  // namespace
