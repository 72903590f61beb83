// The gradient collection and custom picker panes over folders of the test's
// own: imported gradients written as files into the category shown (names
// from the file kept to one plain component, taken names numbered, failures
// in one report), the ramp in each row, and the custom picker pane's create
// button and menu entry, which rest while the recent pickers show.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/tools/gradient/gradient.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/gradient_control.h"
#include "app/ui/panes/custom_picker_pane.h"
#include "app/ui/panes/gradient_collection_pane.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/resource_cells_test_support.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace gcp = gradient_collection_pane;
namespace ccp = custom_picker_pane;

// The pane factories below take no arguments, so a pane cannot be handed the test's collection and
// reads it from here instead. SetUp sets the pointer and TearDown clears it; the fixture's
// unique_ptr remains the owner.
CTN3ResourceCollection* g_folder_collection = nullptr;

// Only the source of the categories is replaced, so the tests run the pane's own import, naming
// and row code over the temporary folder.
class FolderGradientPane : public CTN4GradientCollectionPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_folder_collection; }
};
class FolderPickerPane : public CTN3CustomPickerPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_folder_collection; }
};
CTN5Pane* MakeFolderGradientPane() { return new FolderGradientPane(); }
CTN5Pane* MakeFolderPickerPane() { return new FolderPickerPane(); }

// Builds a gradient that is the same opaque red from end to end: equal colour stops and equal
// opacity stops at 0 and 1. Any sample of its ramp must then be red, so a test may read a pixel
// without working out an expected blend.
CTNGradient RedGradient(const char16_t* name) {
  CTNGradient gradient;
  gradient.SetName(vCString(name));
  for (float at : {0.0f, 1.0f}) {
    CTNGradientPoint stop;
    InitColourStop(stop);
    stop.location = at;
    stop.kind = 0;
    SetStopColour(stop, 1.0f, 0.0f, 0.0f);
    (void)gradient.AddColourStop(stop);
    CTNAlphaPoint alpha;
    InitOpacityStop(alpha);
    alpha.location = at;
    alpha.opacity = 1.0f;
    (void)gradient.AddOpacityStop(alpha);
  }
  return gradient;
}

// Opens a real collection over a temporary folder and lets the folder-backed panes show its
// category Mine. The pane classes are registered as members, so they are in place before SetUp
// runs and stay until after TearDown.
class PickerCollectionPanesTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    // Open() finds the category by this folder's name, so the folder is made before the collection
    // opens.
    std::filesystem::create_directories(folder_.root() / "user/Mine");
    collection_ = std::make_unique<CTN3ResourceCollection>();
    // The check accepts every item, so the content of a file does not decide here whether it is
    // listed.
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    g_folder_collection = collection_.get();
    plat::HeadlessDialogs::Reset();
  }
  void TearDown() override {
    // Walks backwards and reads the list afresh on each pass, so an entry that leaves the list on
    // closing does not shift those still to be closed.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    // The closed panes are flushed before this, because they answer GetCollection() from the
    // pointer. Freeing the collection first would leave them with a dangling one.
    g_folder_collection = nullptr;
    collection_.reset();
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
  }
  // Opens the pane and shows the category Mine in it. The result is null when the pane did not
  // open or is not a resource pane, so each test asserts on it before use.
  CTN3ResourcePane* Open(int32_t pane_id) {
    EXPECT_EQ(ui_.OpenPane(pane_id, 0, 0, &owner_, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<CTN3ResourcePane*>(ui_.GetPane(pane_id));
    if (pane != nullptr) {
      EXPECT_EQ(pane->SelectCategory(collection_->FindCategoryByName(vCString(u"Mine"))->GetKey(), 0), kResultSuccess);
    }
    return pane;
  }
  // Delivers gradients by message, as a pointer to a list split into two 32-bit halves. The list
  // lives on this stack frame and points into the caller's vector, so it is good only during the
  // call; the tests look at the folder right afterwards.
  void Import(CTN3ResourcePane* pane, std::vector<CTNGradient>& gradients) {
    vCArray<CTNGradient*> list;
    for (CTNGradient& gradient : gradients) ASSERT_EQ(list.Add(&gradient), kResultSuccess);
    const int64_t param = ParamFromPointer(&list);
    (void)pane->HandleMessage(gradient_control::kGradientsArrived, nullptr, ParamLow(param), ParamHigh(param), 1);
  }
  // Sorted, because a directory iterator gives no fixed order. The comparison is by character
  // code, which puts "Dawn 2.tgr" before "Dawn.tgr": a space comes before a full stop.
  std::vector<std::string> Files(const char* relative) const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.root() / relative))
      out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  ui_test::FakeBackbone backbone_;
  ui_test::ScopedPaneClass gradient_class_{gcp::kPaneId, &MakeFolderGradientPane};
  ui_test::ScopedPaneClass picker_class_{ccp::kPaneId, &MakeFolderPickerPane};
  // These are the texts the expectations rest on: the name used when a gradient's own will not do,
  // the extension of the files, and the opening words of the failure report.
  ui_test::AppStrings strings_{{{0xB2D060B4u, u"Gradients"}, {150154u, u".tgr"}, {0xB2D060D0u, u"Not saved: "}}};
  tintora_test::TempFolder folder_{"picker-collections"};
  vCCmdTarget owner_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
};

TEST(ImportedGradientNameTest, OnlyAPlainComponentNamesAFile) {
  ui_test::AppStrings strings({{0xB2D060B4u, u"Gradients"}});
  // A name that is not a plain component is replaced as a whole, not cleaned: "a/b" gives
  // "Gradients", not "ab". Three leading dollar signs also bring the replacement, while the two in
  // "$$" are kept.
  const struct {
    const char16_t* name;
    const char16_t* file;
  } rows[] = {{u"Sunset", u"Sunset"},      {u"$$$Hidden", u"Gradients"}, {u"$$", u"$$"},
              {u"", u"Gradients"},         {u"..", u"Gradients"},       {u"..\\..\\evil", u"Gradients"},
              {u"a/b", u"Gradients"},      {u"c:x", u"Gradients"},      {u"what?", u"Gradients"}};
  for (const auto& row : rows) {
    EXPECT_EQ(gcp::ImportedGradientName(vCString(row.name)), vCString(row.file)) << vCString(row.name).ToNarrow();
  }
}

TEST_F(PickerCollectionPanesTest, ImportedGradientsBecomeFilesOfTheCategoryWithTakenNamesNumbered) {
  CTN3ResourcePane* pane = Open(gcp::kPaneId);
  ASSERT_NE(pane, nullptr);
  // The second Dawn finds Dawn.tgr taken and becomes "Dawn 2". The last two names both fall back
  // to "Gradients", so they collide with each other and the later one is numbered as well;
  // numbering starts at 2.
  std::vector<CTNGradient> gradients = {RedGradient(u"Dawn"), RedGradient(u"Dawn"), RedGradient(u"$$$x"),
                                        RedGradient(u"..\\..\\escape")};
  Import(pane, gradients);
  EXPECT_EQ(Files("user/Mine"),
            (std::vector<std::string>{"Dawn 2.tgr", "Dawn.tgr", "Gradients 2.tgr", "Gradients.tgr"}));
  // Two levels up from user/Mine is the root of the temporary folder, which is where the last name
  // would have landed if it had been followed as a path.
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "escape.tgr"));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  // The rows show them, each with its ramp.
  ASSERT_EQ(pane->CountCells(), 4);
  auto* ramp = dynamic_cast<CImWidget*>(pane->CellAt(0)->FindById(gcp::kRamp));
  ASSERT_NE(ramp, nullptr);
  ASSERT_NE(ramp->GetImage(), nullptr);
  uint32_t pixel = 0;
  // Reads the middle pixel of the top line: four bytes a pixel, so a ramp 100 wide is read at byte
  // 200. The mask drops the top byte, and red sits in bits 16 to 23.
  std::memcpy(&pixel, ramp->GetImage()->GetPixels() + 4 * (ramp->GetImage()->GetWidth() / 2), 4);
  EXPECT_EQ(pixel & 0x00FFFFFFu, 0x00FF0000u) << std::hex << pixel;
  // A clicked row alone takes the chosen look.
  (void)pane->OnButton(pane->CellButtonAt(2), Point{5, 5});
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(resource_cells_test::ChosenLook(pane->CellAt(i)),
              i == 2 ? resource_cells_test::kChosen : resource_cells_test::kNotChosen)
        << i;
  }

  // While the recent gradients show nothing is written.
  ASSERT_EQ(pane->SelectCategory(resource_pane::kRecentType, 0), kResultSuccess);
  // Dusk is a name not yet in the folder, so a write into the category shown before would raise
  // the count to five.
  std::vector<CTNGradient> more = {RedGradient(u"Dusk")};
  Import(pane, more);
  EXPECT_EQ(Files("user/Mine").size(), 4u);
}

// A dangling link is the awkward case between free and taken: following it finds no file, yet its
// name is in the folder. The test expects such a name to be reported as a failure, neither
// numbered past nor written through.
TEST_F(PickerCollectionPanesTest, GradientsThatCannotBeWrittenAreNamedInOneReport) {
  // Links to nowhere: the names are taken, and nothing is written through them.
  for (const char* taken : {"A.tgr", "B.tgr", "C.tgr"})
    std::filesystem::create_symlink(folder_.root() / "nowhere" / taken, folder_.root() / "user/Mine" / taken);
  CTN3ResourcePane* pane = Open(gcp::kPaneId);
  ASSERT_NE(pane, nullptr);
  // Fine stands between the failing names, so the test also shows that a failure does not end the
  // import of those after it.
  std::vector<CTNGradient> gradients = {RedGradient(u"A"), RedGradient(u"B"), RedGradient(u"Fine"), RedGradient(u"C")};
  Import(pane, gradients);
  const std::vector<plat::MessageBoxRecord> boxes = plat::HeadlessDialogs::MessageBoxes();
  // Three failures give one box, with the file names in the order of the import.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"Not saved: A.tgr, B.tgr, C.tgr"), std::u16string::npos)
      << vCString(boxes[0].text.c_str()).ToNarrow();
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_.root() / "user/Mine/Fine.tgr"));
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "nowhere"));
}

TEST_F(PickerCollectionPanesTest, TheCreateButtonAndMenuEntryRestWhileTheRecentPickersShow) {
  // One picture in the category gives the single cell counted below.
  folder_.Make("user/Mine/wheel.png", ui_test::kPng);
  auto* pane = dynamic_cast<CTN3CustomPickerPane*>(Open(ccp::kPaneId));
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->CountCells(), 1);
  CTN3Control* create = pane->FindControl(ccp::kCreateButton);
  ASSERT_NE(create, nullptr);
  EXPECT_NE(create->IsActive(), 0);
  // The two results tell the cases apart: kResultHandled while a real category shows, and plain
  // kResultSuccess once the recent pickers do.
  EXPECT_EQ(pane->CreatePickerForCategory(), kResultHandled);
  ASSERT_EQ(pane->SelectCategory(resource_pane::kRecentType, 0), kResultSuccess);
  EXPECT_EQ(create->IsActive(), 0);
  EXPECT_EQ(pane->CreatePickerForCategory(), kResultSuccess) << "nothing is asked for";
  EXPECT_EQ(pane->OnPaneMenuCommand(ccp::kCreatePickerEntry), kResultHandled) << "and the plain command does not run";
}

}  // namespace
