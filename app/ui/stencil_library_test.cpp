/*
 * Checks the stencil library against real folders: a picture is imported, chosen from the menu and
 * made recent, and the program's own category name is kept from the user. The fixture builds a
 * temporary tree, points the environment and the app strings at it and only then initialises the
 * file locations and the library. File dialogs are answered from a queue, so a test calls Choose
 * before an import that gets as far as asking.
 */
#include "app/ui/stencil_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/command_test_support.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_types.h"
#include "platform/dialogs.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace {

using ui_test::kPng;
using ui_test::ProgramAt;

// Gives each test an initialised library over a temporary tree of its own. library_ is borrowed
// from the manager and is not deleted here.
class StencilLibraryTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root_ = tintora_test::MakeTempFolder("stencil_library");
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    // Unset, so that folders named in the machine's own environment cannot steer the test.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR"}) environment_.Set(name, nullptr);
    std::filesystem::create_directories(root_ / "program");
    program_ = std::make_unique<ProgramAt>(tintora_test::PathBelow(root_, "program/"));
    // Entry 231 names the built-in folder before the bar and the one in the custom content folder
    // after it; the check for program/Resources/Stencils rests on the first part.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {150167, u"TintoraTest"},
        {100, u"Test"},
        {150175, u"Resources:Default Resources|Content"},
        {231, u"Resources:Stencils|Stencils"},
        {0xB2D05F5Au, u"Tintora Stencils"},
        {0xB2D05EEAu, u"Not imported."},
        {0xB2D05EEBu, u"Already there."},
        {0xB2D05EEEu, u"No picture."},
    });
    manager_.GetFileLocationManager()->Initialise();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    library_ = manager_.GetStencilLibrary();
    ASSERT_NE(library_, nullptr);
    ASSERT_EQ(library_->Initialise(), kResultSuccess);
    ASSERT_NE(library_->GetCollection(), nullptr);
  }
  // The tree is removed last, after the base class's own teardown. The path is empty when SetUp
  // could not make the folder, and then there is nothing to remove.
  void TearDown() override {
    strings_.reset();
    program_.reset();
    CommandTest::TearDown();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Queues the path, taken below the temporary root, as the user's answer to a file dialog.
  void Choose(const std::string& relative) {
    plat::FileDialogAnswer chosen;
    chosen.outcome = plat::FileDialogOutcome::kChosen;
    chosen.path = tintora_test::PathBelow(root_, relative);
    plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  }
  // Makes the category at the first call and finds it again at later ones. The result can be null,
  // so the caller checks it before use.
  CTN3ResourceCategory* Mine() {
    CTN3ResourceCollection* collection = library_->GetCollection();
    EXPECT_EQ(collection->GetOrAddCategory(vCString(u"Mine"), 0), kResultSuccess);
    return collection->FindCategoryByName(vCString(u"Mine"));
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ProgramAt> program_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN3StencilLibrary* library_ = nullptr;
};

TEST_F(StencilLibraryTest, AnImportedPictureIsACopyInItsCategoryAndAChoiceOfItLaysIt) {
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "program/Resources/Stencils")) << "the built-in folder is made";
  CTN3ResourceCategory* mine = Mine();
  ASSERT_NE(mine, nullptr);
  // The key after Mine's belongs to no category, so the import ends before any dialog is asked.
  EXPECT_EQ(library_->ImportLibraryFile(mine->GetKey() + 1), kResultCreateFailed) << "no such category";

  tintora_test::MakeFileBelow(root_, "home/Pictures/star.png", kPng);
  Choose("home/Pictures/star.png");
  EXPECT_EQ(library_->ImportLibraryFile(mine->GetKey()), kResultSuccess);
  ASSERT_EQ(mine->GetItemCount(), 1);
  const vCString copy = mine->GetItemAt(0)->GetPath();
  EXPECT_NE(copy, vCString(tintora_test::PathBelow(root_, "home/Pictures/star.png").c_str())) << "a copy";
  EXPECT_TRUE(std::filesystem::exists(root_ / "home/Pictures/star.png")) << "the picture stays where it was";
  // A file that is no picture is refused and told.
  tintora_test::MakeFileBelow(root_, "home/Pictures/notes.txt", "words");
  Choose("home/Pictures/notes.txt");
  // Success even for the refused file: the import tells such a failure in a box and does not
  // return it, so the box and the unchanged count are what prove the refusal.
  EXPECT_EQ(library_->ImportLibraryFile(mine->GetKey()), kResultSuccess);
  const auto boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(boxes[0], u"No picture."));
  EXPECT_EQ(mine->GetItemCount(), 1);

  // Choosing the category's first picture lays it and makes it recent.
  EXPECT_EQ(library_->OnMenuCommand(mine->GetKey() + 100, 100), kResultHandled);
  CTN3ResourceCollection* collection = library_->GetCollection();
  // LoadLibraryItem adds to the recent items only after the file has opened, so one recent item
  // shows that the choice went all the way from the menu numbers to the picture.
  ASSERT_EQ(collection->GetRecentItems()->GetItemCount(), 1);
  vCString label;
  collection->GetLabel(label);
  EXPECT_EQ(label, copy);
  // Index 5 lies past the single item and the key plus 7 names no category; both end in the same
  // code before a file is opened.
  EXPECT_EQ(CTN3StencilLibrary::LoadLibraryItem(collection, mine->GetKey(), 5), kResultBadParameter);
  EXPECT_EQ(CTN3StencilLibrary::LoadLibraryItem(collection, mine->GetKey() + 7, 0), kResultBadParameter);
}

TEST_F(StencilLibraryTest, TheProgramsCategoryNameInAnyCaseIsNotTheUsers) {
  EXPECT_EQ(CTN3StencilLibrary::IsUserCategory(vCString(u"tintora STENCILS")), 0);
  EXPECT_EQ(CTN3StencilLibrary::IsUserCategory(vCString(u"Tintora Stencils")), 0);
  EXPECT_EQ(CTN3StencilLibrary::IsUserCategory(vCString(u"Mine")), 1);
  // The call reports success for the reserved name too, so only the lookup after it shows that no
  // category was made.
  EXPECT_EQ(library_->GetCollection()->GetOrAddCategory(vCString(u"TINTORA stencils"), 0), kResultSuccess);
  EXPECT_EQ(library_->GetCollection()->FindCategoryByName(vCString(u"Tintora Stencils")), nullptr)
      << "no user category of that name is made";
}

}  // namespace
