// The resource pane over a collection in a folder of the test's own: the
// grid's geometry in both looks, the special types, the category kept by
// name, and the item commands with their prompts; the sticker pane's name
// label.
#include "app/ui/panes/resource_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/brush_bitmap_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/popup_list.h"
#include "framework/core/text_list.h"
#include "app/ui/panes/brush_bitmap_pane.h"
#include "app/ui/picture_collection_test_support.h"
#include "framework/text_widgets/mask_widget.h"
#include "platform/clock.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/panes/sticker_pane.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget_resource.h"
#include "platform/dialogs.h"
#include "platform/input_state.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace rsp = resource_pane;

// The factory below takes no arguments, so the collection reaches the pane through this pointer.
// It is set once the collection is open and cleared after the panes are gone.
CTN3ResourceCollection* g_pane_collection = nullptr;

// A resource pane in the sticker pane's layout over the test's collection,
// one sticker cell per item.
class FolderPane : public CTN3ResourcePane {
 public:
  // The fixture opens the pane, and finds it again, by the sticker pane's id.
  FolderPane() { paneId = sticker_pane::kPaneId; }
  CTN3ResourceCollection* GetCollection() override { return g_pane_collection; }
  CWidget* BuildItemCell(int32_t, int32_t, CWidget*, int32_t) override {
    // The cell is made with no parent; the base adds it to the grid and gives it its place.
    return CreateWidgetByName(vCString(sticker_pane::kCellEntry), nullptr);
  }
  ResultCode OnItemDeleted(int32_t, const vCFRef* item) override {
    // ExtractName leaves out folder and extension, so deleting Mine/a.tss records "a".
    deleted.push_back(item->ExtractName().c_str());
    return kResultSuccess;
  }
  ResultCode OnItemChosen(CTN3Control* control) override {
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    // The base offers other controls here too, the category rows among them. Taking only the
    // cell's id leaves those to the base, which must still switch the category.
    if (widget == nullptr || widget->GetResourceId() != sticker_pane::kCell) return kResultSuccess;
    // User data 0 of a cell is its index in the grid, so the test can tell which cell was pressed.
    chosen.push_back(static_cast<int32_t>(widget->GetUserData(0)));
    return kResultHandled;
  }
  std::vector<std::u16string> deleted;
  std::vector<int32_t> chosen;
};

CTN5Pane* MakeFolderPane() { return new FolderPane(); }

// The tests share four categories: the user's Mine (3 items), Four (4) and Empty (none), and
// Shipped, a built-in one with a single item. The counts matter: with two columns, 3 leaves a free
// place in the last row and 4 does not.
class ResourcePaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    // The tests read widths and positions straight after a call, so no pane may still be moving
    // then.
    ui_.SetPaneAnimation(0);
    for (const char* name : {"Mine/a.tss", "Mine/b.tss", "Mine/c.tss", "Four/1.tss", "Four/2.tss", "Four/3.tss",
                             "Four/4.tss"}) {
      folder_.Make(std::string("user/") + name, "sheet");
    }
    folder_.Make("program/Shipped/ship.tss", "sheet");
    // A category without items has no file to bring its folder into being, so the folder is made
    // by itself.
    std::filesystem::create_directories(folder_.root() / "user/Empty");
    collection_ = std::make_unique<CTN3ResourceCollection>();
    // The files hold only the word "sheet", so the check has to accept whatever it is given for
    // them to count as items.
    collection_->SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    // The folders are filled before this call, because the tests look categories up without
    // another scan. A test that adds folders later calls ScanFolders itself.
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    g_pane_collection = collection_.get();
  }
  void TearDown() override {
    // The delete test holds Shift down, and a failed ASSERT leaves that test before it lets go.
    // Without this the key would still be held in the tests that follow.
    plat::ResetInputStateForTesting();
    // Counting down keeps the remaining indexes good when a closed pane leaves the list.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    // The panes must be gone before the next two lines: they ask for the collection through the
    // global pointer and hold no share in it.
    ui_.FlushClosedPanes();
    g_pane_collection = nullptr;
    collection_.reset();
    ResourceControlTest::TearDown();
  }
  FolderPane* Open() {
    // An ASSERT cannot be used in a function that returns a value, so a failure is only noted here
    // and each caller checks the pane for null.
    EXPECT_EQ(ui_.OpenPane(sticker_pane::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<FolderPane*>(ui_.GetPane(sticker_pane::kPaneId));
    EXPECT_NE(pane, nullptr);
    return pane;
  }
  int32_t KeyOf(const char16_t* name) {
    CTN3ResourceCategory* category = collection_->FindCategoryByName(vCString(name));
    // No category has the key -1, as keys begin at 1000.
    return category != nullptr ? category->GetKey() : -1;
  }
  std::vector<std::u16string> Items(const FolderPane* pane) const {
    std::vector<std::u16string> out;
    // The names come in the order of the cells, without folder and extension.
    for (int32_t i = 0; i < pane->CountItems(); ++i) out.push_back(pane->ItemAt(i)->ExtractName().c_str());
    return out;
  }
  // Looks at the disk itself, so a command is checked apart from what the pane lists.
  bool UserFile(const std::string& relative) const { return std::filesystem::exists(folder_.root() / "user" / relative); }
  // The yes/no dialog's answer as it comes to the pane.
  static void AnswerYes(FolderPane* pane, int32_t title, int32_t index) {
    // The dialog is never opened. The pane takes two things from it: the title, which tells the
    // command asked about, and the index kept under kPurposeKey.
    CTN5Pane dialog;
    dialog.titleStringId = title;
    ASSERT_EQ(AddDialogData(dialog.customData, CTN4DialogCustomData(rsp::kPurposeKey, index, 0)), kResultSuccess);
    (void)pane->HandleMessage(rsp::kYesNoAnswer, &dialog, 1, 0, 1);
  }

  ui_test::FakeBackbone backbone_;
  // The registration lasts as long as the fixture, so opening the sticker pane's id makes a
  // FolderPane in each of its tests.
  ui_test::ScopedPaneClass pane_class_{sticker_pane::kPaneId, &MakeFolderPane};
  tintora_test::TempFolder folder_{"resource-pane"};
  vCCmdTarget owner_;
  // Declared after the folder and the owner, so it would be destroyed before either of them even
  // if TearDown had not already let it go.
  std::unique_ptr<CTN3ResourceCollection> collection_;
};

TEST_F(ResourcePaneTest, AnIncompleteLastRowTakesAFillerAndTheListStretchesEveryCell) {
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  // A lower bound, since the built-in category can have a row of its own beside the three user
  // folders.
  EXPECT_GE(pane->CountCategoryButtons(), 3);
  struct Row {
    const char16_t* category;
    int32_t cells;
    bool filler;
  };
  // Three cells in two columns take (0,0), (1,0) and (0,1), which leaves (1,1) for the filler.
  // Four cells fill both rows, and with none there is no row to complete.
  for (const Row& row : {Row{u"Mine", 3, true}, Row{u"Four", 4, false}, Row{u"Empty", 0, false}}) {
    SCOPED_TRACE(vCString(row.category).ToNarrow());
    ASSERT_EQ(pane->SelectCategory(KeyOf(row.category), 0), kResultSuccess);
    ASSERT_EQ(pane->CountCells(), row.cells);
    CWidget* grid = pane->GetGridContent();
    for (int32_t i = 0; i < row.cells; ++i) {
      const CWidget* cell = pane->CellAt(i);
      // One pixel is left between cells. Cell 3 is in column 1 and row 1, so it lies at (width +
      // 1, height + 1); cell 2 is in column 0 of the same row, at (0, height + 1).
      EXPECT_EQ(cell->GetPosition().x, (i % 2) * (cell->GetWidth() + 1)) << i;
      EXPECT_EQ(cell->GetPosition().y, (i / 2) * (cell->GetHeight() + 1)) << i;
      // The index in user data 0 is what presses and the item menu go by, so it must match the
      // cell's place after each rebuild.
      EXPECT_EQ(cell->GetUserData(0), i);
    }
    CWidget* filler = grid->FindById(rsp::kFiller);
    ASSERT_EQ(filler != nullptr, row.filler);
    if (filler != nullptr) {
      // The grid counts the one-pixel gap after its last column and row too. With two columns of
      // width w it is 2w + 2 wide, so the filler's x is 2w + 2 - w - 1 = w + 1, the same as cell
      // 1's.
      EXPECT_EQ(filler->GetPosition().x, grid->GetWidth() - filler->GetWidth() - 1);
      EXPECT_EQ(filler->GetPosition().y, grid->GetHeight() - filler->GetHeight() - 1);
      EXPECT_EQ(filler->GetPosition().x, pane->CellAt(1)->GetPosition().x) << "the free place of the last row";
    }
    CWidget* empty = pane->GetRootWidget()->FindById(rsp::kEmptyText);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->IsVisible() != 0, row.cells == 0);
  }

  // Docked it is a list: one column, every cell the grid's width, no filler.
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  // The switch lays the same category out again, so the three items of Mine stay.
  ASSERT_EQ(pane->SetListMode(1), kResultSuccess);
  EXPECT_EQ(pane->GetContentWidget()->GetWidth(), rsp::kListWidth);
  ASSERT_EQ(pane->CountCells(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pane->CellAt(i)->GetWidth(), pane->GetGridContent()->GetWidth());
    EXPECT_EQ(pane->CellAt(i)->GetPosition().x, 0);
  }
  EXPECT_LE(pane->GetGridContent()->GetWidth(), rsp::kListWidth);
  // With one column a row cannot be incomplete, so even an odd number of items leaves no free
  // place.
  EXPECT_EQ(pane->GetGridContent()->FindById(rsp::kFiller), nullptr);
  // The categories are a pop-up there; its choice shows the category.
  CWidget* popup = pane->GetRootWidget()->FindById(rsp::kCategoryPopup);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->IsVisible(), 1);
  auto* chooser = dynamic_cast<CTN3PopupListControl*>(pane->FindControl(rsp::kCategoryPopupList));
  ASSERT_NE(chooser, nullptr);
  CTextList* entries = chooser->GetTextList();
  ASSERT_NE(entries, nullptr);
  // This pane adds no special rows, so the list has neither those nor the separator after them,
  // just one entry per category.
  ASSERT_EQ(entries->GetCount(), collection_->GetCategoryCount());
  // The control's value is an index into the list, while the entry's value is the category's key.
  // FindValue turns the key into the index that is handed over below.
  const int32_t four = entries->FindValue(KeyOf(u"Four"));
  ASSERT_GE(four, 0);
  EXPECT_EQ(chooser->GetCurrentIndex(), entries->FindValue(KeyOf(u"Mine")));
  (void)pane->OnValueChanged(chooser, static_cast<float>(four), 1);
  EXPECT_EQ(pane->GetCurrentType(), KeyOf(u"Four"));
  EXPECT_EQ(pane->CountCells(), 4);
  // Mine is chosen again before the grid returns, because its three items need the filler checked
  // for below; Four would leave no room for one.
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  ASSERT_EQ(pane->SetListMode(0), kResultSuccess);
  EXPECT_EQ(pane->GetContentWidget()->GetWidth(), rsp::kGridWidth);
  EXPECT_EQ(pane->GetRootWidget()->FindById(rsp::kItemArea)->GetPosition().x, rsp::kGridAreaOffset);
  EXPECT_NE(pane->GetGridContent()->FindById(rsp::kFiller), nullptr);
  // Leaving the list look hides the pop-up and keeps it in the root's tree, so the pointer found
  // earlier still holds.
  EXPECT_EQ(popup->IsVisible(), 0);
}

TEST_F(ResourcePaneTest, TheDefaultTypeShowsTheRecentItemsOrTheFirstCategoryAndSetupKeepsTheCategoryByName) {
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  // No recent items: the first category.
  ASSERT_EQ(pane->SelectCategory(rsp::kDefaultType, 0), kResultSuccess);
  // The pane keeps the type that was resolved, not the 1 it was asked for, so later commands work
  // on a real category.
  EXPECT_EQ(pane->GetCurrentType(), collection_->GetCategoryAt(0)->GetKey());
  ASSERT_EQ(pane->SelectCategory(rsp::kPreviousType, 0), kResultSuccess);
  EXPECT_EQ(pane->GetCurrentType(), collection_->GetCategoryAt(0)->GetKey());

  // The recent items are still empty up to here. Adding one changes what the same default type
  // leads to.
  const vCFRef used(vCString(folder_.Path("user/Mine/b.tss").c_str()));
  ASSERT_EQ(collection_->AddRecentItem(&used), kResultSuccess);
  ASSERT_EQ(pane->SelectCategory(rsp::kDefaultType, 0), kResultSuccess);
  EXPECT_EQ(pane->GetCurrentType(), rsp::kRecentType);
  EXPECT_EQ(Items(pane), std::vector<std::u16string>{u"b"});

  // A new showing takes the category the collection keeps, by name.
  ASSERT_EQ(collection_->SetCurrentCategory(vCString(u"four")), kResultSuccess);
  // The collection keeps "four" while the folder is called "Four": the category is found whatever
  // the case of its letters.
  ASSERT_EQ(pane->Setup(0, 0, 0, 0), kResultSuccess);
  EXPECT_EQ(pane->GetCurrentType(), KeyOf(u"Four"));
  EXPECT_EQ(pane->CountCells(), 4);
  // Shown again as it was.
  ASSERT_EQ(collection_->SetCurrentCategory(vCString(u"Mine")), kResultSuccess);
  // The collection now keeps Mine, but the set-up (1, 0) does not look at it, so Four stays.
  ASSERT_EQ(pane->Setup(0, 0, 1, 0), kResultSuccess);
  EXPECT_EQ(pane->GetCurrentType(), KeyOf(u"Four"));
}

// The category rows and the cells are made outside the pane's controls, and
// a row's label lies over its button: a press on either, as the painter
// makes it, still reaches the pane.
TEST_F(ResourcePaneTest, PressesOnACategoryRowAndACellReachThePane) {
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  // In the pane's own window, laid out here to hold the whole pane.
  const auto press = [this](CWidget* widget) {
    // Presses go through the backdrop of the pane's window, not straight to the widget, so the
    // label over the button and the routing of the click are part of what is tested.
    auto* backdrop = dynamic_cast<CBackdrop*>(widget->GetRootBackdrop());
    ASSERT_NE(backdrop, nullptr);
    (void)backdrop->SetSize(1000, 1000, 0);
    // The press is at the middle of the widget, in the widget's own coordinates.
    PressAlong(backdrop, widget, Point{widget->GetWidth() / 2, widget->GetHeight() / 2}, {});
  };
  CWidget* four = nullptr;
  for (int32_t i = 0; i < pane->CountCategoryButtons(); ++i) {
    CWidget* row = pane->CategoryButtonWidget(i);
    // User data 1 of a category button is its type, here the category's key.
    if (row != nullptr && row->GetUserData(1) == KeyOf(u"Four")) four = row;
  }
  ASSERT_NE(four, nullptr);
  press(four);
  EXPECT_EQ(pane->GetCurrentType(), KeyOf(u"Four"));
  ASSERT_EQ(pane->CountCells(), 4);
  // The cell is fetched only after the row was pressed, since showing another category makes the
  // cells anew.
  press(pane->CellAt(2));
  // The press on the row is not in this list, because OnItemChosen takes only cells.
  EXPECT_EQ(pane->chosen, std::vector<int32_t>{2});
}

// A category shown whose row lies out of the column's view scrolls the
// column just enough to show it whole.
TEST_F(ResourcePaneTest, TheShownCategorysRowIsScrolledIntoView) {
  for (int32_t i = 10; i < 40; ++i) folder_.Make("user/Set " + std::to_string(i) + "/x.tss", "sheet");
  // The thirty folders are made after SetUp opened the collection, so it has to look again before
  // the pane builds its rows.
  ASSERT_EQ(collection_->ScanFolders(), kResultSuccess);
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  const int32_t count = pane->CountCategoryButtons();
  ASSERT_GE(count, 30);
  // The button is a child of its row, the row of the content, and the content of the view. The
  // content moves inside the view when the column scrolls.
  CWidget* last = pane->CategoryButtonWidget(count - 1)->GetParent();
  CWidget* content = last->GetParent();
  CWidget* view = content->GetParent();
  ASSERT_GT(content->GetHeight(), view->GetHeight()) << "the rows overflow the column";

  ASSERT_EQ(pane->SelectCategory(static_cast<int32_t>(pane->CategoryButtonWidget(count - 1)->GetUserData(1)), 0),
            kResultSuccess);
  // The row's lower edge meets the view's lower edge exactly: that is the least scroll that shows
  // it whole. In a view 200 high, a 20 high row at y 700 puts the content at 200 - 720 = -520.
  EXPECT_EQ(content->GetPosition().y + last->GetPosition().y + last->GetHeight(), view->GetHeight());
  // One still in view keeps the column where it is; the first scrolls back to the top.
  const int32_t scrolled = content->GetPosition().y;
  ASSERT_EQ(pane->SelectCategory(static_cast<int32_t>(pane->CategoryButtonWidget(count - 2)->GetUserData(1)), 0),
            kResultSuccess);
  EXPECT_EQ(content->GetPosition().y, scrolled);
  ASSERT_EQ(pane->SelectCategory(static_cast<int32_t>(pane->CategoryButtonWidget(0)->GetUserData(1)), 0),
            kResultSuccess);
  EXPECT_EQ(content->GetPosition().y, 0);
}

TEST_F(ResourcePaneTest, DeleteAsksUnlessShiftIsHeldAndTheRecentItemsFollow) {
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  // The item to be deleted is also a recent one, so the test can see it leave that list too.
  const vCFRef used(vCString(folder_.Path("user/Mine/a.tss").c_str()));
  ASSERT_EQ(collection_->AddRecentItem(&used), kResultSuccess);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);

  // Neither confirmed nor with Shift held, so this only opens the prompt, and the file must still
  // be there.
  ASSERT_EQ(pane->DeleteItem(0, 0), kResultSuccess);
  EXPECT_NE(ui_.GetPane(124800), nullptr) << "the delete prompt";
  EXPECT_TRUE(UserFile("Mine/a.tss"));
  // The answer is handed to the pane directly, not by a click in the open prompt.
  AnswerYes(pane, rsp::kDeleteEntry, 0);
  EXPECT_FALSE(UserFile("Mine/a.tss"));
  EXPECT_EQ(Items(pane), (std::vector<std::u16string>{u"b", u"c"}));
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 0);
  EXPECT_EQ(pane->deleted, std::vector<std::u16string>{u"a"});

  // With Shift held it goes at once; an index past the items does nothing.
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, true);
  // After the first deletion the items are b and c, so index 1 is now c.
  ASSERT_EQ(pane->DeleteItem(1, 0), kResultSuccess);
  EXPECT_FALSE(UserFile("Mine/c.tss"));
  // Five is past the one item left. The command reports success and touches nothing.
  ASSERT_EQ(pane->DeleteItem(5, 0), kResultSuccess);
  plat::SetAsyncKeyDownForTesting(plat::kVirtualKeyShift, false);
  EXPECT_EQ(Items(pane), std::vector<std::u16string>{u"b"});
}

// A name is taken as it is, trimmed of blanks; one holding a character that
// would lead the file elsewhere (or that the file systems refuse) is refused
// whole, and so are the same name and nothing.
TEST_F(ResourcePaneTest, RenameRefusesForbiddenEmptyAndTakenNamesAndTheRecentItemFollows) {
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  const vCFRef used(vCString(folder_.Path("user/Mine/b.tss").c_str()));
  ASSERT_EQ(collection_->AddRecentItem(&used), kResultSuccess);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  // "b" is the item's present name, the next two are empty once trimmed, and each of the others
  // holds a forbidden character.
  for (const char16_t* refused : {u"b", u"", u"  \t", u"x/y", u"..\\b", u"up:per", u"ask?", u"\"q\"", u"p|q", u"*"}) {
    SCOPED_TRACE(vCString(refused).ToNarrow());
    // A refusal is not an error for the caller: the result is success either way, so only the
    // items and the folder show that nothing was renamed.
    ASSERT_EQ(pane->RenameItem(1, vCString(refused), 1), kResultSuccess);
    EXPECT_EQ(Items(pane), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_.root() / "user/Mine"));
  // Three entries mean that no refused name left a file or folder behind in Mine.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.root() / "user/Mine"),
                          std::filesystem::directory_iterator()),
            3);

  // The blanks are trimmed and the file's extension is kept, so "  bee " gives bee.tss. The item
  // stays at index 1.
  ASSERT_EQ(pane->RenameItem(1, vCString(u"  bee "), 1), kResultSuccess);
  EXPECT_TRUE(UserFile("Mine/bee.tss"));
  EXPECT_FALSE(UserFile("Mine/b.tss"));
  EXPECT_EQ(Items(pane), (std::vector<std::u16string>{u"a", u"bee", u"c"}));
  // The count is still one: the recent entry was changed to the new name, not joined by a second.
  ASSERT_EQ(collection_->GetRecentItems()->GetItemCount(), 1);
  EXPECT_EQ(collection_->GetRecentItems()->GetItemAt(0)->ExtractName(), vCString(u"bee"));

  // The prompt's check keeps it open for a taken name and a forbidden one.
  CTN5Pane prompt;
  // The check is static, so it finds the pane through the prompt's target and the item through the
  // index under kItemKey, here 0 for "a".
  prompt.target = pane;
  ASSERT_EQ(AddDialogData(prompt.customData, CTN4DialogCustomData(rsp::kItemKey, 0, 0)), kResultSuccess);
  // Starting at -1, the message id shows that the check really wrote one.
  int32_t message = -1;
  int32_t title = -1;
  EXPECT_EQ(CTN3ResourcePane::ValidateItemName(&prompt, vCString(u"c"), &message, &title), 0);
  EXPECT_EQ(message, static_cast<int32_t>(0xB2D060ABu));
  EXPECT_EQ(CTN3ResourcePane::ValidateItemName(&prompt, vCString(u"a/c"), &message, &title), 0);
  EXPECT_EQ(message, static_cast<int32_t>(0xB2D0613Bu));
  // "a" is the item's own name and " " trims to nothing. Neither is worth holding the prompt open
  // for, as the rename then changes nothing.
  for (const char16_t* accepted : {u"new", u"a", u" "}) {
    EXPECT_EQ(CTN3ResourcePane::ValidateItemName(&prompt, vCString(accepted), &message, &title), 1);
  }
  // The prompt is a local, so it gives up its pointer to the pane before it is destroyed.
  prompt.target = nullptr;
}

// A move asks for the category; the chooser's file names the category by
// its folder, and only a folder of the collection's takes the item.
TEST_F(ResourcePaneTest, AMovedItemGoesToTheCategoryTheChosenFolderNames) {
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  (void)pane->MoveItem(0, -1, vCString());
  EXPECT_TRUE(UserFile("Mine/a.tss")) << "asking moves nothing";
  // The set-up arrives as the sender of the choice: kMoveEntry tells the pane what the choice is
  // for, and the index which item is meant.
  CTN4AddToCategorySetup chooser(collection_.get(), vCString(u"Move"), vCString(u".tss"), rsp::kMoveEntry);
  chooser.index = 0;
  // This folder exists and has a category's name, so a move into it could succeed on the disk.
  // Only its place outside the collection is left as a reason to refuse.
  folder_.Make("elsewhere/Four/keep.txt", "x");
  const vCFRef outside(vCString(folder_.Path("elsewhere/Four/a.tss").c_str()));
  const vCFRef into(vCString(folder_.Path("user/Four/a.tss").c_str()));
  // The outside folder comes first. It must leave "a" at index 0, so that the second choice moves
  // that same item.
  for (const vCFRef* target : {&outside, &into}) {
    // The message carries the pointer as two 32-bit halves, so the reference has to live until the
    // call returns.
    const int64_t param = ParamFromPointer(target);
    (void)pane->HandleMessage(rsp::kCategoryChosen, &chooser, ParamLow(param), ParamHigh(param), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "elsewhere/Four/a.tss"));
  EXPECT_TRUE(UserFile("Four/a.tss"));
  EXPECT_FALSE(UserFile("Mine/a.tss"));
  EXPECT_EQ(Items(pane), (std::vector<std::u16string>{u"b", u"c"}));
}

TEST_F(ResourcePaneTest, DuplicatesTakeTheNextFreeName) {
  // The copies' names are built from this text, so the test sets it before the first duplicate.
  ui_test::AppStrings strings({{0xB2D0613Au, u" copy"}});
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  ASSERT_EQ(pane->DuplicateItem(0), kResultSuccess);
  // Index 0 is still "a" the second time, because the copy was not put before it. The result is
  // therefore "a copy 2" and not a copy of the copy.
  ASSERT_EQ(pane->DuplicateItem(0), kResultSuccess);
  EXPECT_TRUE(UserFile("Mine/a copy.tss"));
  EXPECT_TRUE(UserFile("Mine/a copy 2.tss"));
  EXPECT_EQ(pane->CountItems(), 5);
}

TEST(ResourceRowColourTest, TooGreyOrTooPaleAnAccentHighlightsInLightGrey) {
  // Saturation and lightness are those of HSL. 800000 has lightness 128 / 510 = 0.25, too low for
  // the strict rule alone. A08868 has lightness 264 / 510 = 0.52 and saturation 56 / 246 = 0.23,
  // which passes 0.2 but not the loose 0.3. FFF4F4 is fully saturated and fails only by its
  // lightness of 0.98.
  const struct {
    uint32_t accent;
    uint32_t strict, loose;
  } rows[] = {
      {0xFF2080E0u, 0xFF2080E0u, 0xFF2080E0u},  // vivid: itself
      {0xFF808080u, 0xFFD0D0D0u, 0xFFD0D0D0u},  // grey
      {0xFF800000u, 0xFFD0D0D0u, 0xFF800000u},  // too dark for the rows, not for a special row's first look
      {0xFFFFF4F4u, 0xFFD0D0D0u, 0xFFD0D0D0u},  // too pale
      {0xFFA08868u, 0xFFA08868u, 0xFFD0D0D0u},  // saturation 0.23
  };
  for (const auto& row : rows) {
    EXPECT_EQ(rsp::RowHighlightColour(row.accent, false), row.strict) << std::hex << row.accent;
    EXPECT_EQ(rsp::RowHighlightColour(row.accent, true), row.loose) << std::hex << row.accent;
  }
}

uint32_t ColourOf(const CWidget* widget) {
  // A widget without a colour gives 0, which matches none of the expected colours, as those are
  // all opaque.
  uint32_t colour = 0;
  if (const auto* coloured = dynamic_cast<const CCoWidget*>(widget)) coloured->GetColour(&colour);
  return colour;
}

// The rows highlight in the accent colour (the one shown held brighter), and
// the dark look turns rows, cells and the filler dark with white texts, also
// for a grid built while it lasts.
TEST_F(ResourcePaneTest, RowsTakeTheAccentColourAndTheShadeRestylesRowsCellsAndTheFiller) {
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  // The grey accent follows the blue one, so the rows must drop a colour they already took and
  // fall back to light grey.
  for (const uint32_t accent : {0xFF2080E0u, 0xFF808080u}) {
    // The state handed over is the accent alone, so the pane may read no more than these four
    // bytes from it.
    ASSERT_EQ(pane->SyncToUIState(&accent, 0), kResultSuccess);
    for (int32_t i = 0; i < pane->CountCategoryButtons(); ++i)
      EXPECT_EQ(ColourOf(pane->CategoryButtonWidget(i)), rsp::RowHighlightColour(accent, false)) << i;
  }
  for (int32_t i = 0; i < pane->CountCategoryButtons(); ++i) {
    CWidget* button = pane->CategoryButtonWidget(i);
    // Only the shown category's highlight is visible at rest; the others have their colour but an
    // opacity of 0.
    EXPECT_EQ(button->GetOpacity(), button->GetUserData(1) == KeyOf(u"Mine") ? 200u : 0u) << i;
  }

  // The label is not inside the button but beside it in the row, so the way to it goes through the
  // parent.
  auto label_of = [](CWidget* button) { return button->GetParent()->FindById(rsp::kCategoryLabel); };
  // Dark first and then light, so the way back is tested as well.
  for (const int32_t shade : {1, 0}) {
    SCOPED_TRACE(shade);
    const uint32_t face = shade != 0 ? 0xFF303030u : 0xFFFFFFFFu;
    const uint32_t ink = shade != 0 ? 0xFFFFFFFFu : 0xFF000000u;
    ASSERT_EQ(pane->SetShade(shade, 0), kResultSuccess);
    // The checks come before the switch. The first pass sees what SetShade restyled in place; the
    // second sees the grid and rows made anew under that shade by the end of the first.
    for (const char16_t* category : {u"Mine", u"Four"}) {
      for (int32_t i = 0; i < pane->CountCategoryButtons(); ++i) {
        EXPECT_EQ(ColourOf(label_of(pane->CategoryButtonWidget(i))), ink);
        EXPECT_EQ(ColourOf(pane->CategoryButtonWidget(i)->GetParent()), shade != 0 ? 0xFF000000u : 0xFFFFFFFFu);
      }
      for (int32_t i = 0; i < pane->CountCells(); ++i) EXPECT_EQ(ColourOf(pane->CellAt(i)), face) << i;
      // Mine has a filler and Four has none, so this is checked only where there is one.
      if (CWidget* filler = pane->GetGridContent()->FindById(rsp::kFiller)) {
        EXPECT_EQ(ColourOf(filler), face);
      }
      ASSERT_EQ(pane->SelectCategory(KeyOf(category), 0), kResultSuccess);
      (void)pane->RebuildCategoryList();
    }
  }
}

// The pane's push buttons show the texts of their ids: a label left empty
// would draw as a box of its colour.
TEST_F(ResourcePaneTest, TheAddCategoryButtonShowsItsText) {
  // The text is stored under the button's own id, and it has to be there before the pane is opened
  // and the label made.
  ui_test::AppStrings strings({{static_cast<uint32_t>(rsp::kAddCategory), u"Add Category"}});
  FolderPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  CWidget* add = pane->GetRootWidget()->FindById(rsp::kAddCategory);
  ASSERT_NE(add, nullptr);
  auto* label = dynamic_cast<CTxWidget*>(add->FindById(kLabelChildId));
  ASSERT_NE(label, nullptr);
  vCString text;
  label->GetText(text);
  EXPECT_EQ(text, vCString(u"Add Category"));
}

// The sticker pane's name label: a long name in the cell ends at size 9 and
// y 3; one that fits keeps its size and place.
TEST_F(ResourcePaneTest, TheStickerNameShrinksToNineAtMostAndMovesByItsSize) {
  struct Row {
    const char16_t* name;
    float size;
    int32_t y;
  };
  for (const Row& row : {Row{u"Dots", 13.0f, 0}, Row{u"A sheet whose name is far too long for any cell", 9.0f, 3}}) {
    // The cell is laid out without a pane, which is enough because FitNameLabel is static and
    // needs only the label and the width.
    CWidget* cell = AddLayout(sticker_pane::kCellEntry, Point{0, 0});
    ASSERT_NE(cell, nullptr);
    auto* label = dynamic_cast<CTxWidget*>(cell->FindById(sticker_pane::kName));
    ASSERT_NE(label, nullptr);
    // The text goes in before the fit, since the size depends on how wide the text is.
    ASSERT_EQ(label->SetText(vCString(row.name), 1, 0), kResultSuccess);
    CTN3StickerPane::FitNameLabel(label, cell->GetWidth());
    EXPECT_FLOAT_EQ(label->GetPointSize(), row.size);
    EXPECT_EQ(label->GetPosition().y, row.y);
  }
}

}  // namespace

namespace {

namespace bbp = brush_bitmap_pane;

TEST(BrushBitmapFitTest, TheLargerRatioMeetsTheBoxAndSmallPicturesAreEnlarged) {
  // Each ratio is a picture side over the box side, and the larger one divides both sides. For 400
  // x 100 they are 4 and 1, giving 100 x 25; for 30 x 600 in 100 x 60 they are 0.3 and 10, giving
  // 3 x 60. A ratio below 1 enlarges.
  const struct {
    int32_t box_w, box_h, w, h, fit_w, fit_h;
  } rows[] = {
      {100, 100, 400, 100, 100, 25},  // wider: the width meets the box
      {100, 100, 1, 1, 100, 100},     // enlarged
      {100, 60, 200, 120, 100, 60},   // equal ratios
      {100, 60, 50, 60, 50, 60},      // taller: the height meets the box
      {100, 60, 30, 600, 3, 60},
  };
  for (const auto& row : rows) {
    const bbp::PictureFit fit = bbp::FitPicture(row.box_w, row.box_h, row.w, row.h);
    EXPECT_EQ(fit.width, row.fit_w) << row.w << "x" << row.h;
    EXPECT_EQ(fit.height, row.fit_h) << row.w << "x" << row.h;
  }
}

CTN3ResourceCollection* g_bitmap_collection = nullptr;

// Only the collection is replaced; the cells, the clicks and the picking are the brush bitmap
// pane's own.
class FolderBitmapPane : public CTN5BrushBitmapPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_bitmap_collection; }
};
CTN5Pane* MakeFolderBitmapPane() { return new FolderBitmapPane(); }

class PickedTarget : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) override {
    // The pointer is put together again from its two halves, and the name is copied at once, so
    // nothing of the sender's is kept after the call.
    if (message == rsp::kItemPicked) picked.push_back(PointerFromParam<const vCFRef>(low, high)->ExtractName().c_str());
    return kResultSuccess;
  }
  std::vector<std::u16string> picked;
};

class BrushBitmapPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    folder_.Make("user/Soft/round.png", ui_test::kPng);
    folder_.Make("user/Soft/square.png", ui_test::kPng);
    // The real check is used in this fixture, so this file must not become a cell: the folder has
    // three files and the pane two cells.
    folder_.Make("user/Soft/notes.txt", "not a picture");
    collection_ = std::make_unique<CTN3ResourceCollection>();
    collection_->SetItemCheck(IsBrushBitmapFile);
    vCFolderRef builtin(vCString(folder_.Path("program/").c_str()));
    vCFolderRef user(vCString(folder_.Path("user/").c_str()));
    ASSERT_EQ(collection_->Open(0, &owner_, &builtin, &user, 0, -1), kResultSuccess);
    g_bitmap_collection = collection_.get();
  }
  void TearDown() override {
    // As in the other fixture, the panes go before the collection they reach through the global
    // pointer.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    g_bitmap_collection = nullptr;
    collection_.reset();
    ResourceControlTest::TearDown();
  }
  FolderBitmapPane* Open() {
    // The target is given as the pane's owner, so it is the one to hear of a picked item.
    EXPECT_EQ(ui_.OpenPane(bbp::kPaneId, 0, 0, &picked_, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<FolderBitmapPane*>(ui_.GetPane(bbp::kPaneId));
    if (pane == nullptr) return nullptr;
    CTN3ResourceCategory* soft = collection_->FindCategoryByName(vCString(u"Soft"));
    EXPECT_NE(soft, nullptr);
    // The EXPECT above does not stop the function, so a missing category is skipped here.
    if (soft != nullptr) {
      EXPECT_EQ(pane->SelectCategory(soft->GetKey(), 0), kResultSuccess);
    }
    return pane;
  }
  // The button is looked up for each click and handed straight to the pane, so the time between
  // clicks depends on the manual clock alone.
  void Click(FolderBitmapPane* pane, int32_t cell) { (void)pane->OnButton(pane->CellButtonAt(cell), Point{5, 5}); }

  ui_test::FakeBackbone backbone_;
  ui_test::ScopedPaneClass pane_class_{bbp::kPaneId, &MakeFolderBitmapPane};
  tintora_test::TempFolder folder_{"brush-bitmaps"};
  vCCmdTarget owner_;
  // A member of the fixture, so it outlives the panes that TearDown closes while they still have
  // it as owner.
  PickedTarget picked_;
  std::unique_ptr<CTN3ResourceCollection> collection_;
};

TEST_F(BrushBitmapPaneTest, CellsShowTheFittedPicturesAndASecondClickWithinHalfASecondPicks) {
  FolderBitmapPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->CountCells(), 2) << "only the pictures";
  auto* picture = dynamic_cast<CMaskWidget*>(pane->CellAt(0)->FindById(bbp::kPicture));
  ASSERT_NE(picture, nullptr);
  // A 1 x 1 picture fills the picture's height (the box is 100 x 60).
  EXPECT_EQ(picture->GetWidth(), 60);
  EXPECT_EQ(picture->GetHeight(), 60);
  EXPECT_EQ(picture->IsVisible(), 1);

  // 500 ms apart: chosen again, still open; on another cell: never closes.
  Click(pane, 0);
  // Exactly 500 ms is already too long; the second click must come sooner.
  plat::ManualClock::Advance(500);
  Click(pane, 0);
  Click(pane, 1);
  plat::ManualClock::Advance(10);
  // The first cell was clicked 10 ms ago, but the other one was clicked in between, so this begins
  // a new pair.
  Click(pane, 0);
  EXPECT_NE(ui_.GetPane(bbp::kPaneId), nullptr);
  EXPECT_TRUE(picked_.picked.empty());
  EXPECT_EQ(pane->GetCurrentItemRef()->ExtractName(), vCString(u"round"));
  // The chosen cell glows, the other not.
  for (int32_t i = 0; i < 2; ++i) {
    CWidgetEffectBase* glow = pane->CellAt(i)->GetEffect2(0);
    ASSERT_NE(glow, nullptr);
    // The cell chosen last is lit and the one chosen before it is put out again.
    EXPECT_EQ(glow->GetOpacity(), i == 0 ? 220 : 0) << i;
  }
  // 499 ms apart on the same cell: picked, the owner hears the file.
  plat::ManualClock::Advance(499);
  Click(pane, 0);
  // Picking closes the pane, so nothing after this click uses it.
  EXPECT_EQ(picked_.picked, std::vector<std::u16string>{u"round"});
  // Both pictures were clicked and each is in the list once, however often it was chosen.
  EXPECT_EQ(collection_->GetRecentItems()->GetItemCount(), 2);
}

TEST_F(BrushBitmapPaneTest, TheImportButtonStandsInTheHeaderWithItsText) {
  ui_test::AppStrings strings({{static_cast<uint32_t>(bbp::kImportButton), u"Import Bitmap..."}});
  FolderBitmapPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  CWidget* import = pane->GetRootWidget()->FindById(bbp::kImportButton);
  ASSERT_NE(import, nullptr);
  // The base's AddActionButton moves the widget into the header, so it no longer lies where the
  // layout had it.
  EXPECT_EQ(import->GetParent()->GetResourceId(), rsp::kHeader);
  auto* label = dynamic_cast<CTxWidget*>(import->FindById(kLabelChildId));
  ASSERT_NE(label, nullptr);
  vCString text;
  label->GetText(text);
  EXPECT_EQ(text, vCString(u"Import Bitmap..."));
}

// The selection glow takes the accent colour; the dark look draws the
// pictures and names in white.
TEST_F(BrushBitmapPaneTest, TheGlowTakesTheAccentAndTheDarkLookWhitensPicturesAndNames) {
  FolderBitmapPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->CountCells(), 2);
  for (const uint32_t accent : {0xFF2080E0u, 0xFF808080u}) {
    ASSERT_EQ(pane->SyncToUIState(&accent, 0), kResultSuccess);
    // No cell was chosen in this test: the glow takes the colour even while it is not lit, so a
    // later choice shows it at once.
    auto* glow = dynamic_cast<CWidgetEffectShadow*>(pane->CellAt(1)->GetEffect2(0));
    ASSERT_NE(glow, nullptr);
    // The grey accent is too dull to show, so the glow falls back to the same light grey as the
    // rows.
    EXPECT_EQ(glow->GetColour(), accent == 0xFF808080u ? 0xFFD0D0D0u : accent);
  }
  for (const int32_t shade : {1, 0}) {
    ASSERT_EQ(pane->SetShade(shade, 0), kResultSuccess);
    for (const int32_t id : {bbp::kPicture, bbp::kName}) {
      uint32_t colour = 0;
      dynamic_cast<CCoWidget*>(pane->CellAt(0)->FindById(id))->GetColour(&colour);
      // In the light look both return to black, which the second pass checks.
      EXPECT_EQ(colour, shade != 0 ? 0xFFFFFFFFu : 0xFF000000u) << id;
    }
  }
}

}  // namespace
