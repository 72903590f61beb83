// The canvas preset manager's file commands on the running UI manager: the
// painting's paper saved as a preset and applied again, preset and grain
// files imported into a category, the kept preset across runs.
#include "app/ui/canvas_preset_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image_depths.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

// These paths are relative to the test's root. SetUp points XDG_DATA_HOME at root_/data, and the
// user's half of text 221 or 223, after the bar, becomes the last folder below "Content", the
// user's half of text 150175.
constexpr char kPresetUserData[] = "data/Vantrel Design/TintoraTest/";
constexpr char kPresetUserFolder[] = "data/Vantrel Design/TintoraTest/Content/Canvas Presets/";
constexpr char kGrainUserFolder[] = "data/Vantrel Design/TintoraTest/Content/Paper Grains/";

class CanvasPresetManagerTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root_ = tintora_test::MakeTempFolder("canvas-presets");
    ASSERT_FALSE(root_.empty());
    // The environment, the program folder and the texts have to be in place before the file
    // location manager and the presets are initialised further down, since the collections'
    // folders are worked out from them.
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR"}) environment_.Set(name, nullptr);
    std::filesystem::create_directories(root_ / "program");
    std::filesystem::create_directories(root_ / "home/Documents");
    program_ = std::make_unique<ui_test::ProgramAt>(tintora_test::PathBelow(root_, "program/"));
    // No text for the default preset name (0xB2D0601B): "Canvas" stands in.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {150167, u"TintoraTest"},
        {100, u"Test"},
        {150175, u"Resources:Default Resources|Content"},
        {221, u"Resources:Canvas Presets|Canvas Presets"},
        {223, u"Resources:Paper Grains|Paper Grains"},
        {226, u"Resources:Sizes|Sizes"},
        {282, u"Tintora Canvas Preset"},
        {213, u".cpr"},
        {0xB2D05EECu, u"Not applied."},
        {0xB2D05EEAu, u"Not taken."},
        {0xB2D05EEBu, u"Already there."},
        {0xB2D05EEEu, u"Not a preset or picture."},
    });
    // These lists outlive the fixture object, so TearDown clears them again.
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    // Must come before the presets' Initialise, which gives up with 24 when a collection's folder
    // cannot be had.
    manager_.GetFileLocationManager()->Initialise();
    presets_ = manager_.GetCanvasPresetManager();
    ASSERT_NE(presets_, nullptr);
    ASSERT_EQ(presets_->Initialise(), kResultSuccess);
    // A borrowed pointer: grain_ is a member of the fixture and so lives as long as the paper that
    // points to it.
    painting_paper_.grainImage = &grain_;
    // The front painting's paper: read unflagged, applied flagged.
    backbone_.answer = [this](uint32_t message, int64_t, int32_t set) -> ResultCode {
      // Other messages, the pattern's 0xFF00119B among them, get success with their record left
      // untouched, so the tests deal with the paper alone.
      if (message != canvas_preset_manager::kPaperSettings) return kResultSuccess;
      // The record travels in the sender slot of the message. The backbone has already noted the
      // message when it asks for the answer, so the last one sent is the one being answered.
      auto* record = reinterpret_cast<PaperSettings*>(backbone_.sent.back().sender);
      if (record == nullptr) return kResultBadParameter;
      if (set == 0) {
        // The surface pointer in the record is the caller's own. Copying the whole paper over the
        // record would replace it with the one in painting_paper_, so it is put aside and set
        // back.
        SurfaceSettings* linked = record->surface;
        *record = painting_paper_;
        record->surface = linked;
      } else {
        applied_.push_back(*record);
        // Only the plain values are kept for the checks. The pictures and the surface belong to
        // whoever sent the record and may be gone by the time a test looks at applied_.
        applied_.back().surface = nullptr;
        applied_.back().grainImage = nullptr;
      }
      return kResultSuccess;
    };
  }
  void TearDown() override {
    // The answer captures the fixture, so it goes before anything it uses is torn down. The texts
    // and the program folder are then given back ahead of the base class.
    backbone_.answer = nullptr;
    strings_.reset();
    program_.reset();
    CommandTest::TearDown();
    ClearCodecTypeLists();
    // TearDown also runs when SetUp stopped at the check for an empty root, and then there is no
    // folder to remove.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Queues one answer for a file dialog, whether it opens or saves. It has to be called before the
  // command that asks.
  void Choose(const std::string& relative) {
    plat::FileDialogAnswer chosen;
    chosen.outcome = plat::FileDialogOutcome::kChosen;
    chosen.path = tintora_test::PathBelow(root_, relative);
    plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  }
  vCFRef Ref(const std::string& relative) const { return vCFRef(vCString(tintora_test::PathBelow(root_, relative).c_str())); }
  // Makes the category when it is not there yet and looks it up by name. Null for a missing
  // collection or a failed add, so callers assert the result before they use its key.
  CTN3ResourceCategory* Category(CTN3ResourceCollection* collection, const char16_t* name) {
    if (collection == nullptr || collection->GetOrAddCategory(vCString(name), 0) != kResultSuccess) return nullptr;
    return collection->FindCategoryByName(vCString(name));
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::ProgramAt> program_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN3CanvasPresetManager* presets_ = nullptr;
  CImage8 grain_{4, 4};  // a painting's paper always has its grain
  PaperSettings painting_paper_;
  // One entry for each flagged 0xFF001006, in the order they came.
  std::vector<PaperSettings> applied_;
};

TEST_F(CanvasPresetManagerTest, ThePaintingsPaperSavedAsAPresetIsAppliedAgain) {
  ASSERT_EQ(grain_.HasPixels(), 1);
  painting_paper_.colour = 0xFF445566u;
  painting_paper_.opacity = 200;
  painting_paper_.shine = 0.75f;
  // The proposed file is "Canvas" with the extension in the collection's folder.
  Choose("home/Documents/linen.cpr");
  // Key -1 with no target means the collection's own folder and a question to the user. The queued
  // answer lies in Documents, which shows that the answer and not the proposal decides where the
  // file goes.
  EXPECT_EQ(presets_->AddPreset(-1, nullptr), kResultSuccess);
  const std::vector<plat::FileDialogRequest> dialogs = plat::HeadlessDialogs::FileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].fileName, tintora_test::PathBelow(root_, std::string(kPresetUserFolder) + "Canvas.cpr"));
  ASSERT_TRUE(std::filesystem::exists(root_ / "home/Documents/linen.cpr"));
  // The message goes out once even though the file was saved outside the collection's folder.
  ASSERT_EQ(delegate_.Of(canvas_preset_manager::kPresetCategoryChanged).size(), 1u);
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  const vCFRef linen = Ref("home/Documents/linen.cpr");
  EXPECT_EQ(presets_->ApplyPresetFile(&linen), kResultSuccess);
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_[0].colour, 0xFF445566u);
  EXPECT_EQ(applied_[0].opacity, 200);
  EXPECT_FLOAT_EQ(applied_[0].shine, 0.75f);
  EXPECT_EQ(applied_[0].name, linen.GetPath()) << "the preset's path names the paper";
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  // A file that is no preset, and no file at all, are shown and apply nothing.
  tintora_test::MakeFileBelow(root_, "home/Documents/notes.cpr", "words\r\n");
  const vCFRef notes = Ref("home/Documents/notes.cpr");
  // ApplyPresetFile returns 0 for failures too, so they can be told only by the boxes and by
  // applied_ staying at its one entry.
  EXPECT_EQ(presets_->ApplyPresetFile(&notes), kResultSuccess);
  EXPECT_EQ(presets_->ApplyPresetFile(nullptr), kResultSuccess);
  EXPECT_EQ(applied_.size(), 1u);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Not applied."));

  // Saving into a category that is not there asks nothing.
  plat::HeadlessDialogs::Reset();
  // No category has this key. The reset above emptied the list of dialogs, so the earlier save
  // does not count in the check that follows.
  EXPECT_EQ(presets_->AddPreset(12345, nullptr), kResultCreateFailed);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
}

TEST_F(CanvasPresetManagerTest, PresetAndGrainFilesAreCopiedIntoACategoryNeverOverOneThere) {
  const vCFRef saved = Ref("home/Documents/linen.cpr");
  // With a target given the file is written without asking, which gives the test a genuine preset
  // to import.
  ASSERT_EQ(presets_->AddPreset(-1, &saved), kResultSuccess);
  // The bytes are kept to show later that the imported copy is the same and that a refused import
  // did not touch it.
  const std::string linen = tintora_test::ContentBelow(root_, "home/Documents/linen.cpr");
  ASSERT_FALSE(linen.empty());
  CTN3ResourceCategory* presets = Category(presets_->GetPresetCollection(), u"Mine");
  CTN3ResourceCategory* grains = Category(presets_->GetGrainCollection(), u"Mine");
  ASSERT_NE(presets, nullptr);
  ASSERT_NE(grains, nullptr);

  Choose("home/Documents/linen.cpr");
  EXPECT_EQ(presets_->ImportPresetFile(presets->GetKey()), kResultSuccess);
  // The copy keeps the file's own name inside the category's folder, and the category counts it at
  // once, with no scan asked for by the test.
  EXPECT_EQ(tintora_test::ContentBelow(root_, std::string(kPresetUserFolder) + "Mine/linen.cpr"), linen);
  EXPECT_EQ(presets->GetItemCount(), 1);
  tintora_test::MakeFileBelow(root_, "home/Documents/grit.png", ui_test::kPng);
  Choose("home/Documents/grit.png");
  EXPECT_EQ(presets_->ImportGrainFile(grains->GetKey()), kResultSuccess);
  EXPECT_EQ(tintora_test::ContentBelow(root_, std::string(kGrainUserFolder) + "Mine/grit.png"), ui_test::kPng);
  EXPECT_EQ(grains->GetItemCount(), 1);
  ASSERT_EQ(delegate_.Of(canvas_preset_manager::kGrainCategoryChanged).size(), 1u);
  // The message carries the key of the category that changed as its parameter.
  EXPECT_EQ(delegate_.Of(canvas_preset_manager::kGrainCategoryChanged)[0].param, grains->GetKey());
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  // The same name again, a picture offered as a preset, a preset offered as
  // a grain, a cancelled choice: shown (but the cancel), nothing replaced.
  tintora_test::MakeFileBelow(root_, "home/Other/linen.cpr", linen + "more");
  // This file still starts as a preset, so it is its name that stops it. Its extra "more" at the
  // end would show in the comparison below if it replaced the first copy.
  Choose("home/Other/linen.cpr");
  EXPECT_EQ(presets_->ImportPresetFile(presets->GetKey()), kResultSuccess);
  Choose("home/Documents/grit.png");
  EXPECT_EQ(presets_->ImportPresetFile(presets->GetKey()), kResultSuccess);
  Choose("home/Documents/linen.cpr");
  EXPECT_EQ(presets_->ImportGrainFile(grains->GetKey()), kResultSuccess);
  // An answer left at its defaults stands for a dialog the user cancelled.
  plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
  EXPECT_EQ(presets_->ImportGrainFile(grains->GetKey()), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  // Four imports but three boxes, since the cancelled one shows nothing. The boxes come in the
  // order of the attempts: name taken, picture as preset, preset as grain.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Already there."));
  EXPECT_TRUE(ui_test::EndsWith(boxes[1], u"Not a preset or picture."));
  EXPECT_TRUE(ui_test::EndsWith(boxes[2], u"Not a preset or picture."));
  EXPECT_EQ(tintora_test::ContentBelow(root_, std::string(kPresetUserFolder) + "Mine/linen.cpr"), linen);
  EXPECT_EQ(presets->GetItemCount(), 1);
  EXPECT_EQ(grains->GetItemCount(), 1);
}

TEST_F(CanvasPresetManagerTest, TheKeptPresetComesBackWithTheSettings) {
  CTN3CanvasPreset kept;
  kept.GetPaper()->colour = 0xFF102030u;
  kept.GetPaper()->depth = 0.25f;
  ASSERT_EQ(presets_->SetCurrentPreset(&kept), kResultSuccess);
  vCFRef settings = Ref(std::string(kPresetUserData) + "TintoraTest.prs");
  ASSERT_EQ(manager_.WriteSettings(&settings, 1), kResultSuccess);

  // A new store reads the file just written, as a new run of the program would. It is handed to
  // the UI manager and not deleted here.
  auto* store = new CTN3PersistencyManager();
  manager_.SetPersistencyManager(store);
  ASSERT_EQ(store->Initialise(), kResultSuccess);
  // The kept preset is forgotten first, so the one found after Initialise can only have come from
  // the settings file.
  ASSERT_EQ(presets_->SetCurrentPreset(nullptr), kResultSuccess);
  ASSERT_EQ(presets_->Initialise(), kResultSuccess);
  ASSERT_NE(presets_->GetCurrentPreset(), nullptr);
  EXPECT_EQ(presets_->GetCurrentPreset()->GetPaper()->colour, 0xFF102030u);
  EXPECT_FLOAT_EQ(presets_->GetCurrentPreset()->GetPaper()->depth, 0.25f);

  // A settings file without the record keeps none.
  tintora_test::MakeFileBelow(root_, std::string(kPresetUserData) + "TintoraTest.prs", std::string());
  auto* empty = new CTN3PersistencyManager();
  manager_.SetPersistencyManager(empty);
  ASSERT_EQ(empty->Initialise(), kResultSuccess);
  // Forgotten again, since the preset read back above would otherwise still be there and hide what
  // Initialise does with an empty file.
  ASSERT_EQ(presets_->SetCurrentPreset(nullptr), kResultSuccess);
  ASSERT_EQ(presets_->Initialise(), kResultSuccess);
  EXPECT_EQ(presets_->GetCurrentPreset(), nullptr);
}

}  // namespace
