/*
 * Runs the pattern manager against real folders below a temporary root, with the program, home and
 * data folders redirected there and the file dialogs answered from a queue. The fixture builds
 * these surroundings for each test but leaves Initialise to the test, since some first put files
 * into the program folder or block it. The tests then check the results on disk, in the collection
 * and in the recorded message boxes.
 */
#include "app/ui/pattern_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/custom_picker_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/file_types.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

using ui_test::kPng;
using ui_test::ProgramAt;

class PatternManagerTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root_ = tintora_test::MakeTempFolder("patterns");
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    // These get no value, so that a setting of the machine running the tests cannot lead a folder
    // lookup outside the temporary root.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR"}) environment_.Set(name, nullptr);
    std::filesystem::create_directories(root_ / "program");
    program_ = std::make_unique<ProgramAt>(tintora_test::PathBelow(root_, "program/"));
    // In the folder texts the part before the bar is the built-in folder and the part after it the
    // user's. The hexadecimal keys hold message texts, by whose endings the import test tells its
    // boxes apart.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {150167, u"TintoraTest"},
        {100, u"Test"},
        {150175, u"Resources:Default Resources|Content"},
        {150165, u"Resources:Patterns|Patterns"},
        {220, u"Resources:Custom Pickers|Custom Pickers"},
        {0xB2D05EEAu, u"Not imported."},
        {0xB2D05EEBu, u"Already there."},
        {0xB2D05EEEu, u"No picture."},
        {0xB2D05EE8u, u"No category."},
    });
    // Has to follow the environment, the program folder and the strings, because the folder
    // locations depend on them.
    manager_.GetFileLocationManager()->Initialise();
    // The codecs' types, which tell pictures from other files.
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    patterns_ = manager_.GetPatternManager();
    ASSERT_NE(patterns_, nullptr);
  }
  // The folder tree goes last, once the base class has torn down what may still use it. GoogleTest
  // calls this even when SetUp stopped at an assertion; if no temporary folder could be made,
  // root_ is empty and there is nothing to remove.
  void TearDown() override {
    strings_.reset();
    program_.reset();
    CommandTest::TearDown();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Content and Patterns are the parts after the bars in texts 150175 and 150165, so a change to
  // those texts has to be made here too.
  std::filesystem::path UserFolder() const { return root_ / "data/Vantrel Design/TintoraTest/Content/Patterns"; }
  // Queues one answer, which serves one import. The file need not exist, which the case of the
  // missing picture relies on.
  void Choose(const std::string& relative) {
    plat::FileDialogAnswer chosen;
    chosen.outcome = plat::FileDialogOutcome::kChosen;
    chosen.path = tintora_test::PathBelow(root_, relative);
    plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ProgramAt> program_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN4PatternManager* patterns_ = nullptr;
};

TEST_F(PatternManagerTest, AFirstRunMakesBothFoldersAndFindsTheBuiltInCategories) {
  // The text file shares the folder with the picture, so that the item count of one below shows it
  // was passed over.
  tintora_test::MakeFileBelow(root_, "program/Resources/Patterns/Stone/granite.png", kPng);
  tintora_test::MakeFileBelow(root_, "program/Resources/Patterns/Stone/notes.txt", "not a picture");
  ASSERT_EQ(patterns_->Initialise(), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));
  CTN3ResourceCollection* collection = patterns_->GetCollection();
  ASSERT_NE(collection, nullptr);
  // The folder is called Stone: categories are found without regard to case, and so is the item
  // GRANITE further down.
  CTN3ResourceCategory* stone = collection->FindCategoryByName(vCString(u"stone"));
  ASSERT_NE(stone, nullptr);
  // The shipped pictures become items in the user's copy of the category.
  ASSERT_EQ(stone->CopyBuiltInItems(), kResultSuccess);
  ASSERT_EQ(stone->GetItemCount(), 1) << "only the pictures";
  EXPECT_NE(stone->FindItem(vCString(u"GRANITE")), nullptr);
  EXPECT_EQ(collection->FindCategoryByKey(stone->GetKey()), stone);
  collection->SetCurrentItem(stone->GetKey(), 0);
  vCString label;
  vCString name;
  collection->GetLabel(label);
  collection->GetName(name);
  // The label is the full path of the user's copy, not of the shipped file, while the name is the
  // category's.
  EXPECT_EQ(label, vCString(tintora_test::PathBelow(root_, "data/Vantrel Design/TintoraTest/Content/Patterns/Stone/granite.png").c_str()));
  EXPECT_EQ(name, vCString(u"Stone"));
  // Index 1 is one past the single item and gives null.
  EXPECT_EQ(collection->GetItem(stone->GetKey(), 1), nullptr);
}

TEST_F(PatternManagerTest, TheRecentPatternsAndTheCurrentOneComeBackWithTheSettings) {
  ASSERT_EQ(patterns_->Initialise(), kResultSuccess);
  // Made after Initialise and still found, because opening the collection does not scan the
  // folders yet.
  tintora_test::MakeFileBelow(root_, "data/Vantrel Design/TintoraTest/Content/Patterns/Mine/dots.png", kPng);
  CTN3ResourceCollection* collection = patterns_->GetCollection();
  CTN3ResourceCategory* mine = collection->FindCategoryByName(vCString(u"Mine"));
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(collection->AddRecentItem(mine->GetItemAt(0)), kResultSuccess);
  ASSERT_EQ(collection->SetCurrentItem(mine->GetKey(), 0), kResultSuccess);
  // The file name has to be the one SettingsFileName builds, with text 100, here Test, in the
  // middle; otherwise the store would not find the file on the next start.
  vCFRef settings(vCString(tintora_test::PathBelow(root_, "data/Vantrel Design/TintoraTest/TintoraTest.prs").c_str()));
  ASSERT_EQ(manager_.WriteSettings(&settings, 1), kResultSuccess);

  // The next start reads the settings file through the UI manager's store.
  auto* store = new CTN3PersistencyManager();
  // The store has to be in place before the patterns are initialised again, as the collection's
  // saved state comes from it.
  manager_.SetPersistencyManager(store);
  ASSERT_EQ(store->Initialise(), kResultSuccess);
  ASSERT_EQ(patterns_->Initialise(), kResultSuccess);
  // The second Initialise deleted the first collection, so the pointer is fetched again and mine
  // may no longer be used.
  collection = patterns_->GetCollection();
  ASSERT_EQ(collection->GetRecentItems()->GetItemCount(), 1);
  vCString category;
  vCString item;
  collection->GetName(category);
  collection->GetLabel(item);
  EXPECT_EQ(category, vCString(u"Mine"));
  EXPECT_EQ(item, vCString(tintora_test::PathBelow(root_, "data/Vantrel Design/TintoraTest/Content/Patterns/Mine/dots.png").c_str()));
}

TEST_F(PatternManagerTest, WithoutABuiltInFolderThereIsNoCollectionAndNoImport) {
  // A file where the folder should be: it can be neither entered nor made.
  tintora_test::MakeFileBelow(root_, "program/Resources", "in the way");
  EXPECT_EQ(patterns_->Initialise(), kResultCreateFailed);
  EXPECT_EQ(patterns_->GetCollection(), nullptr);
  // The key does not matter here, as there is no collection to look it up in. The empty list of
  // dialogs shows that the user was not asked to choose a file in vain.
  EXPECT_EQ(patterns_->ImportIntoCategory(0), kResultCreateFailed);
  EXPECT_TRUE(plat::HeadlessDialogs::FileDialogs().empty());
}

TEST_F(PatternManagerTest, ImportsCopyIntoTheCategoryAndNeverOverwrite) {
  ASSERT_EQ(patterns_->Initialise(), kResultSuccess);
  ASSERT_EQ(patterns_->GetCollection()->GetOrAddCategory(vCString(u"Mine"), 0), kResultSuccess);
  CTN3ResourceCategory* mine = patterns_->GetCollection()->FindCategoryByName(vCString(u"Mine"));
  ASSERT_NE(mine, nullptr);
  // The next key up belongs to no category, and that is refused with a code. The failures further
  // down are told to the user instead and return success.
  EXPECT_EQ(patterns_->ImportIntoCategory(mine->GetKey() + 1), kResultCreateFailed);

  tintora_test::MakeFileBelow(root_, "home/Pictures/dots.png", kPng);
  Choose("home/Pictures/dots.png");
  EXPECT_EQ(patterns_->ImportIntoCategory(mine->GetKey()), kResultSuccess);
  EXPECT_EQ(tintora_test::ContentBelow(root_, "data/Vantrel Design/TintoraTest/Content/Patterns/Mine/dots.png"), kPng);
  EXPECT_EQ(mine->GetItemCount(), 1);
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());

  // Another picture of that name: told, and the first one stays.
  tintora_test::MakeFileBelow(root_, "home/Other/dots.png", kPng + "different");
  Choose("home/Other/dots.png");
  EXPECT_EQ(patterns_->ImportIntoCategory(mine->GetKey()), kResultSuccess);
  // The second picture has extra bytes at its end, so this comparison would fail if it had been
  // copied over the first.
  EXPECT_EQ(tintora_test::ContentBelow(root_, "data/Vantrel Design/TintoraTest/Content/Patterns/Mine/dots.png"), kPng);
  // A file that is no picture, a file that is gone, a cancelled dialog.
  tintora_test::MakeFileBelow(root_, "home/Pictures/readme.txt", "words");
  Choose("home/Pictures/readme.txt");
  EXPECT_EQ(patterns_->ImportIntoCategory(mine->GetKey()), kResultSuccess);
  Choose("home/Pictures/gone.png");
  EXPECT_EQ(patterns_->ImportIntoCategory(mine->GetKey()), kResultSuccess);
  plat::HeadlessDialogs::QueueFileDialogAnswer(plat::FileDialogAnswer{});
  EXPECT_EQ(patterns_->ImportIntoCategory(mine->GetKey()), kResultSuccess);
  const auto boxes = ui_test::BoxTexts();
  // Four imports followed the successful one, but the cancelled dialog says nothing, which leaves
  // three boxes in the order the files were chosen.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"Already there."));
  EXPECT_TRUE(ui_test::EndsWith(boxes[1], u"No picture."));
  EXPECT_TRUE(ui_test::EndsWith(boxes[2], u"Not imported."));
  EXPECT_EQ(mine->GetItemCount(), 1);
}

TEST_F(PatternManagerTest, AddCategoryKeepsTheNameToOneFolder) {
  ASSERT_EQ(patterns_->Initialise(), kResultSuccess);
  // Slashes and the colon become hyphens and each dot a space, so the two dots between c and d
  // give two spaces and the name cannot reach into another folder.
  EXPECT_EQ(manager_.AddCategory(0xB2DFA178u, vCString(u"a/b\\c..d:e")), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(UserFolder() / "a-b-c  d-e"));
  EXPECT_NE(patterns_->GetCollection()->FindCategoryByName(vCString(u"A-B-C  D-E")), nullptr);
  // The root category (the two "Patterns" folders) and the new one.
  EXPECT_EQ(patterns_->GetCollection()->GetCategoryCount(), 2);
  // Finding it again makes nothing new.
  EXPECT_EQ(manager_.AddCategory(0xB2DFA178u, vCString(u"A-B-C  D-E")), kResultSuccess);
  EXPECT_EQ(patterns_->GetCollection()->GetCategoryCount(), 2);
  // The category's name is typed into the string prompt it opens.
  CTN5Pane prompt;
  // The purpose stored with the prompt is the number AddCategory was given above, which is how the
  // typed name ends up among the patterns.
  AddDialogData(prompt.customData, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(0xB2DFA178u), -1));
  EXPECT_EQ(manager_.CompleteStringPrompt(&prompt, vCString(u"Rock:Slate")), kResultHandled);
  EXPECT_TRUE(std::filesystem::is_directory(UserFolder() / "Rock-Slate"));
  // The custom pickers' categories go the same way into their own folder.
  ASSERT_EQ(manager_.GetCustomPickerManager()->Initialise(), kResultSuccess);
  // Another number sends the name to the custom pickers, whose manager was initialised just above;
  // the dot again becomes a space.
  EXPECT_EQ(manager_.AddCategory(0xB2DFA0E1u, vCString(u"Sky.blue")), kResultSuccess);
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "data/Vantrel Design/TintoraTest/Content/Custom Pickers/Sky blue"));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

}  // namespace
