// The add-to-category dialog on the program's own layout over a collection in
// a folder of the test's own: what it offers, the file it hands over, the
// names it refuses and the questions it asks, and a category made from its
// menu.
#include "app/ui/panes/add_to_category_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace atc = add_to_category;

constexpr CommandId kShowAddItem = 0xB2DFA1D5u;
constexpr int32_t kAskerKey = 4711;

// What the asker heard: the key of the record that came as sender and the
// file's path.
struct CategoryFileHeard {
  int32_t key;
  std::u16string path;
};

class CategoryAsker : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) override {
    if (message != atc::kFileChosen) return kResultSuccess;
    const auto* setup = dynamic_cast<const CTN4AddToCategorySetup*>(sender);
    const auto* file = PointerFromParam<const vCFRef>(low, high);
    heard.push_back({setup != nullptr ? setup->key : -1, file != nullptr ? file->GetPath().c_str() : u""});
    return kResultSuccess;
  }
  std::vector<CategoryFileHeard> heard;
};

class AddToCategoryDialogTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    // What the managers' start reported is not the dialog's.
    plat::HeadlessDialogs::Reset();
    for (const char* name : {"Warm/sun.png", "Cool/sea.png", "Cool/ice.png", "Grey/fog.png"})
      folder_.Make(std::string("user/") + name, "picture");
    collection_ = std::make_unique<CTN3ResourceCollection>();
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 1, -1), kResultSuccess);
  }
  void TearDown() override {
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    collection_.reset();
    plat::HeadlessDialogs::Reset();
    ResourceControlTest::TearDown();
  }
  int32_t KeyOf(const char16_t* name) {
    CTN3ResourceCategory* category = collection_->FindCategoryByName(vCString(name));
    return category != nullptr ? category->GetKey() : -1;
  }
  CTN4AddToCategoryDialog* Open(const CTN4AddToCategorySetup& setup) {
    const int64_t address = ParamFromPointer(&setup);
    EXPECT_EQ(ui_.ExecuteCommand(kShowAddItem, ParamLow(address), ParamHigh(address), &asker_, 0), kResultSuccess);
    return dynamic_cast<CTN4AddToCategoryDialog*>(ui_.GetPane(atc::kPaneId));
  }
  // A set-up for ".png" files of the test's collection.
  void Fill(CTN4AddToCategorySetup& setup) {
    setup.collection = collection_.get();
    setup.name = vCString(u"Add to Stencil Library");
    setup.extension = vCString(u".png");
    setup.key = kAskerKey;
  }
  static std::vector<std::u16string> Offered(const CTN4AddToCategoryDialog* dialog) {
    std::vector<std::u16string> out;
    CTextList* list = dialog->GetCategoryPopup()->GetTextList();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      vCString text;
      list->GetText(text, i);
      out.push_back(text.c_str());
    }
    return out;
  }
  static std::u16string Chosen(const CTN4AddToCategoryDialog* dialog) {
    CTN3ResourceCategory* category = dialog->ChosenCategory();
    return category != nullptr ? category->GetPathText().c_str() : u"";
  }
  static void Type(CTN4AddToCategoryDialog* dialog, const char16_t* name) {
    ASSERT_EQ(dialog->GetNameEntry()->SetText(vCString(name), 1, 0), kResultSuccess);
  }
  int32_t QuestionShowing() { return ui_test::QuestionShowing(ui_); }
  void Answer(int32_t first) { ui_test::AnswerQuestion(ui_, first); }
  std::u16string UserPath(const char* relative) const { return folder_.Path("user/" + std::string(relative)); }

  ui_test::AppStrings strings_{{{0xB2D06019u, u"Untitled"}, {0xB2D0613Du, u"An item named | is there."}}};
  tintora_test::TempFolder folder_{"add-to-category"};
  vCCmdTarget owner_;
  CategoryAsker asker_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
};

// What the pop-up offers and what is chosen at first: excluded keys and a
// moved item's own category never show, the values stay the keys, the first
// choice is the named category (any case), else the collection's current one,
// else the first entry.
TEST_F(AddToCategoryDialogTest, OffersTheCategoriesLeftAndChoosesTheOneNamedOrCurrent) {
  struct Row {
    const char16_t* named;
    const char16_t* current;
    bool exclude_cool;
    bool own_grey;
    std::vector<std::u16string> offered;
    const char16_t* chosen;
  };
  // The built-in folder's root ("program") is a category too, the first.
  const std::vector<Row> rows = {
      {u"wARM", u"Grey", false, false, {u"program", u"Cool", u"Grey", u"Warm"}, u"Warm"},
      {u"", u"Grey", false, false, {u"program", u"Cool", u"Grey", u"Warm"}, u"Grey"},
      {u"", u"Grey", true, true, {u"program", u"Warm"}, u"program"},
      {u"Nowhere", u"", true, false, {u"program", u"Grey", u"Warm"}, u"program"},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(r);
    ASSERT_EQ(collection_->SetCurrentCategory(vCString(row.current)), kResultSuccess);
    CTN4AddToCategorySetup setup;
    Fill(setup);
    setup.category_name = vCString(row.named);
    if (row.exclude_cool) {
      ASSERT_EQ(setup.excluded_categories.Add(KeyOf(u"Cool")), kResultSuccess);
    }
    if (row.own_grey) setup.own_category = KeyOf(u"Grey");
    CTN4AddToCategoryDialog* dialog = Open(setup);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Offered(dialog), row.offered);
    EXPECT_EQ(Chosen(dialog), row.chosen);
    CTextList* list = dialog->GetCategoryPopup()->GetTextList();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      vCString text;
      list->GetText(text, i);
      CTN3ResourceCategory* category = collection_->FindCategoryByKey(list->GetValue(i));
      ASSERT_NE(category, nullptr);
      EXPECT_EQ(category->GetPathText(), text);
    }
    EXPECT_EQ(dialog->GetSetup().key, kAskerKey);
    (void)dialog->Dismiss(0, 1, kPaneResultCancel);
    ui_.FlushClosedPanes();
  }
  EXPECT_TRUE(asker_.heard.empty()) << "a cancel hands nothing over";
}

// OK hands over the file of the trimmed name in the chosen category's folder,
// with the dialog's copy of the set-up as the sender; the category becomes
// the collection's current one. Without a proposed name the dialog offers its
// own.
TEST_F(AddToCategoryDialogTest, OkHandsTheFileInTheChosenFolderAndMakesItsCategoryCurrent) {
  CTN4AddToCategorySetup setup;
  Fill(setup);
  setup.category_name = vCString(u"Warm");
  CTN4AddToCategoryDialog* dialog = Open(setup);
  ASSERT_NE(dialog, nullptr);
  vCString proposed;
  dialog->GetNameField()->GetText(proposed);
  EXPECT_EQ(proposed, vCString(u"Untitled"));
  Type(dialog, u" \t<dawn>?\r\n");
  ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(ui_.GetPane(atc::kPaneId), nullptr);
  ASSERT_EQ(asker_.heard.size(), 1u);
  EXPECT_EQ(asker_.heard[0].key, kAskerKey);
  EXPECT_EQ(asker_.heard[0].path, UserPath("Warm/dawn.png"));
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "user/Warm/dawn.png")) << "the dialog writes nothing";
  vCString current;
  collection_->GetName(current);
  EXPECT_EQ(current, vCString(u"Warm"));

  // The next dialog for the collection starts there; a moved item's name is
  // proposed as it is.
  CTN4AddToCategorySetup again;
  Fill(again);
  again.item_name = vCString(u"sun");
  dialog = Open(again);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Chosen(dialog), u"Warm");
  dialog->GetNameField()->GetText(proposed);
  EXPECT_EQ(proposed, vCString(u"sun"));
}

// Names that would leave the folder keep the dialog open behind a notice; an
// empty name is reported and the dialog closes; neither hands anything over.
TEST_F(AddToCategoryDialogTest, RefusesNamesThatLeaveTheFolderAndReportsAnEmptyOne) {
  CTN4AddToCategorySetup setup;
  Fill(setup);
  setup.extension = vCString();
  setup.category_name = vCString(u"Cool");
  CTN4AddToCategoryDialog* dialog = Open(setup);
  ASSERT_NE(dialog, nullptr);
  for (const char16_t* refused : {u"..", u".", u"..\\..\\x", u"a/b", u"x:y", u"tab\there"}) {
    SCOPED_TRACE(vCString(refused).ToNarrow());
    Type(dialog, refused);
    ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
    EXPECT_EQ(QuestionShowing(), atc::kNameTakenTitle);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetPendingFile(), nullptr);
    Answer(1);
  }
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
  Type(dialog, u" \\/|* ");
  ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(ui_.GetPane(atc::kPaneId), nullptr);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u) << "the empty name is reported";
  EXPECT_TRUE(asker_.heard.empty());
}

// A name the category lists: replace asks first (no drops the file, yes
// hands it over without a second question); when the set-up forbids
// replacing, a notice, the dialog stays and nothing is handed over.
TEST_F(AddToCategoryDialogTest, ATakenNameAsksBeforeReplacingOrIsRefusedWhenReplacingIsOff) {
  CTN4AddToCategorySetup setup;
  Fill(setup);
  setup.category_name = vCString(u"Cool");
  CTN4AddToCategoryDialog* dialog = Open(setup);
  ASSERT_NE(dialog, nullptr);
  Type(dialog, u"SEA");
  ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_EQ(QuestionShowing(), atc::kReplaceTitle);
  Answer(0);
  EXPECT_EQ(dialog->GetPendingFile(), nullptr);
  EXPECT_TRUE(dialog->IsShown());
  ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
  Answer(1);
  ASSERT_EQ(asker_.heard.size(), 1u);
  EXPECT_EQ(asker_.heard[0].path, UserPath("Cool/SEA.png"));
  EXPECT_EQ(ui_.GetPane(atc::kPaneId), nullptr);

  setup.confirm_replace = 0;
  dialog = Open(setup);
  ASSERT_NE(dialog, nullptr);
  Type(dialog, u"ice");
  ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_EQ(QuestionShowing(), atc::kNameTakenTitle);
  Answer(1);
  EXPECT_TRUE(dialog->IsShown());
  Type(dialog, u"");
  ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
  ui_.FlushClosedPanes();
  EXPECT_EQ(asker_.heard.size(), 1u) << "nothing more was handed over";
}

// The pane menu's new category asks for a name; the answer makes the
// category's folder and the pop-up chooses it at once.
TEST_F(AddToCategoryDialogTest, ANewCategoryFromTheMenuIsChosenAtOnce) {
  CTN4AddToCategorySetup setup;
  Fill(setup);
  CTN4AddToCategoryDialog* dialog = Open(setup);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->OnMenuChoice(atc::kPaneMenuId, atc::kNewCategoryEntry), kResultHandled);
  auto* prompt = dynamic_cast<CStringPrompt*>(ui_.GetPane(kStringPromptPaneId));
  ASSERT_NE(prompt, nullptr);
  ASSERT_EQ(prompt->GetTarget(), dialog);
  StringPromptAnswer other{vCString(u"Not this"), nullptr};
  StringPromptAnswer answer{vCString(u"Night"), &prompt->customData};
  for (const StringPromptAnswer* reply : {&other, &answer}) {
    const int64_t address = ParamFromPointer(reply);
    (void)dialog->HandleMessage(CStringPrompt::kConfirmed, prompt, ParamLow(address), ParamHigh(address), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "user/Not this"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_.root() / "user/Night"));
  EXPECT_EQ(Chosen(dialog), u"Night");
  Type(dialog, u"moon");
  ASSERT_EQ(dialog->EndWithResult(kPaneResultOK), kResultSuccess);
  ASSERT_EQ(asker_.heard.size(), 1u);
  EXPECT_EQ(asker_.heard[0].path, UserPath("Night/moon.png"));
}

}  // namespace
