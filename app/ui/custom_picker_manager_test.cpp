// The custom colour pickers: the collection over the program's pickers and
// the user's own, pickers made from image files, and the rescans of the
// collections after a package was installed. The import itself is the
// patterns' (pattern_manager_test.cpp).
#include "app/ui/custom_picker_manager.h"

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

// What the delegate receives once the command has run; it differs from the command id that
// ActivateFromFile passes to ExecuteCommand.
constexpr uint32_t kPickerFromImage = 0xFF00111Cu;

using ui_test::kPng;
using ui_test::ProgramAt;

// Counts the rescans of the whole collection.
class CountingCollection : public CTN3ResourceCollection {
 public:
  // Counts the call before the real scan runs, so a scan that fails is counted too.
  ResultCode ScanFolders() override {
    ++scans;
    return CTN3ResourceCollection::ScanFolders();
  }
  int32_t scans = 0;
};

// Gives each test a temporary folder tree with its own home, data and program folders, and
// supplies the texts the managers load. The picker manager is borrowed from manager_, so the
// fixture never deletes it.
class CustomPickerTest : public ui_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root_ = tintora_test::MakeTempFolder("custom-pickers");
    ASSERT_FALSE(root_.empty());
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    // Cleared so that folders configured on the machine running the test cannot lead outside
    // root_.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "XDG_DOCUMENTS_DIR"}) environment_.Set(name, nullptr);
    std::filesystem::create_directories(root_ / "program");
    // The pickers' dialog starts in the documents folder.
    std::filesystem::create_directories(root_ / "home/Documents");
    program_ = std::make_unique<ProgramAt>(tintora_test::PathBelow(root_, "program/"));
    // Text 220 is kFolderNamesText: the part before the bar leads to program/Resources/Colour
    // Pickers, the part after it to Colour Pickers in the user's content folder.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {150167, u"TintoraTest"},
        {150175, u"Resources:Default Resources|Content"},
        {220, u"Resources:Colour Pickers|Colour Pickers"},
        {0xB2D05EECu, u"No picker."},
    });
    // Comes after the environment, the program folder and the texts, because the locations the
    // tests expect are built from them.
    manager_.GetFileLocationManager()->Initialise();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    pickers_ = manager_.GetCustomPickerManager();
    ASSERT_NE(pickers_, nullptr);
  }
  void TearDown() override {
    strings_.reset();
    program_.reset();
    CommandTest::TearDown();
    // TearDown also runs when SetUp stopped at a failed assertion, so root_ may still be empty
    // here.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  vCString Path(const std::string& relative) const {
    return vCString(tintora_test::PathBelow(root_, relative).c_str());
  }

  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ProgramAt> program_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN3CustomPickerManager* pickers_ = nullptr;
};

TEST_F(CustomPickerTest, TheShippedCategoriesShowAndImportsGoToTheUsersFolder) {
  // The picture must be in place before Initialise, since the test looks up the Skies category
  // right afterwards without scanning the folders itself.
  tintora_test::MakeFileBelow(root_, "program/Resources/Colour Pickers/Skies/dusk.png", kPng);
  ASSERT_EQ(pickers_->Initialise(), kResultSuccess);
  CTN3ResourceCollection* collection = pickers_->GetCollection();
  ASSERT_NE(collection, nullptr);
  // The record id 0xFF003705 is too large for int32_t, so both sides are compared as the negative
  // number -16763131.
  EXPECT_EQ(collection->GetPersistencyId(), static_cast<int32_t>(custom_pickers::kStateRecordId));
  CTN3ResourceCategory* skies = collection->FindCategoryByName(vCString(u"Skies"));
  ASSERT_NE(skies, nullptr);
  // A shipped picker is listed once it is copied into the user's folder.
  EXPECT_EQ(skies->GetItemCount(), 0);

  tintora_test::MakeFileBelow(root_, "home/Pictures/noon.png", kPng);
  plat::FileDialogAnswer chosen;
  chosen.outcome = plat::FileDialogOutcome::kChosen;
  chosen.path = tintora_test::PathBelow(root_, "home/Pictures/noon.png");
  // Queued before the import, which asks for a file and takes this answer in place of a user's
  // choice.
  plat::HeadlessDialogs::QueueFileDialogAnswer(chosen);
  EXPECT_EQ(pickers_->ImportIntoCategory(skies->GetKey()), kResultSuccess);
  EXPECT_EQ(tintora_test::ContentBelow(root_, "data/Vantrel Design/TintoraTest/Content/Colour Pickers/Skies/noon.png"),
            kPng);
  // Only the imported noon.png counts at first; copying the built-in items adds dusk.png and makes
  // it two.
  EXPECT_EQ(skies->GetItemCount(), 1);
  ASSERT_EQ(skies->CopyBuiltInItems(), kResultSuccess);
  EXPECT_EQ(skies->GetItemCount(), 2);
  // The import and the copying together send this message just once, with the category's key as
  // its parameter.
  ASSERT_EQ(delegate_.Of(0xFF001158u).size(), 1u);
  EXPECT_EQ(delegate_.Of(0xFF001158u)[0].param, skies->GetKey());
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(CustomPickerTest, APickerIsMadeFromAnImageAndAFileGoneMeanwhileRescansQuietly) {
  // The manager owns the collection from SetCollection on, so the test must not delete it and
  // keeps the pointer only to read the count.
  auto* collection = new CountingCollection();
  pickers_->SetCollection(collection);
  tintora_test::MakeFileBelow(root_, "home/Pictures/noon.png", kPng);
  tintora_test::MakeFileBelow(root_, "home/Pictures/notes.png", "no picture");
  vCFRef noon(Path("home/Pictures/noon.png"));
  EXPECT_EQ(pickers_->ActivateFromFile(&noon), kResultSuccess);
  ASSERT_EQ(delegate_.Of(kPickerFromImage).size(), 1u);
  // Only checked for being set: the image that ActivateFromFile loaded is destroyed by now, so its
  // address must not be followed.
  EXPECT_NE(delegate_.Of(kPickerFromImage)[0].param, 0);

  vCFRef gone(Path("home/Pictures/deleted.png"));
  EXPECT_EQ(pickers_->ActivateFromFile(&gone), kResultSuccess);
  // The one scan comes from the deleted file; activating noon.png before it caused none.
  EXPECT_EQ(collection->scans, 1);
  EXPECT_TRUE(ui_test::BoxTexts().empty());

  vCFRef notes(Path("home/Pictures/notes.png"));
  // The name ends in .png but the content is plain text, so the load fails; the null file after it
  // takes the bad parameter branch. Both show the same text.
  EXPECT_EQ(pickers_->ActivateFromFile(&notes), kResultSuccess);
  EXPECT_EQ(pickers_->ActivateFromFile(nullptr), kResultSuccess);
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::u16string& box : boxes) EXPECT_TRUE(ui_test::EndsWith(box, u"No picker."));
  // Still the one command from noon.png: the deleted, unreadable and null files sent none.
  EXPECT_EQ(delegate_.Of(kPickerFromImage).size(), 1u);
}

TEST_F(CustomPickerTest, TheRescanAfterAnInstallationReachesTheKindsCollections) {
  auto* collection = new CountingCollection();
  pickers_->SetCollection(collection);
  struct Case {
    int32_t kind;
    int32_t picker_scans;
    bool stickers;
  };
  // Kind 6 rescans the pickers once and kind 1 concerns the stickers; 2, 3, 9 and -1 must reach
  // neither.
  const Case cases[] = {{6, 1, false}, {1, 0, true}, {2, 0, false}, {3, 0, false}, {9, 0, false}, {-1, 0, false}};
  for (const Case& c : cases) {
    // The collection and both recorders are shared by all rows, so they are cleared to judge each
    // kind by itself.
    collection->scans = 0;
    backbone_.sent.clear();
    delegate_.got.clear();
    vCArray<CTN3UIManager::CollectionRescan> entries;
    entries.Add({c.kind, 0});
    manager_.RescanCollections(entries);
    EXPECT_EQ(collection->scans, c.picker_scans) << c.kind;
    // The sticker manager is asked for, and the stickers' panes hear of it.
    EXPECT_EQ(backbone_.Got(0xFF001104u), c.stickers) << c.kind;
    EXPECT_EQ(!delegate_.Of(0xFF0010FFu).empty(), c.stickers) << c.kind;
  }
}

}  // namespace
