/*
 * Drives the menu manager against the headless platform menus: a test registers text lists, opens
 * a menu with a scripted choice, then compares the recorded menu tree, the choices the target
 * received and the commands that ran. The fixture's Choose takes one item index for each menu
 * level, and an empty path dismisses the menu. Where the manager asks the rest of the application
 * for layers, recent files or filters, the test puts a lambda in backbone_.answer, which fills the
 * asker's record through the pointer packed into the message parameter. The lambdas capture locals
 * by reference, so changing such a local between two menus changes the next answer.
 */
#include "app/ui/menu_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/menu_lists.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/menu_manager_test_support.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/mem_file.h"
#include "framework/ui/co_widget.h"
#include "platform/testing/temp_folder.h"

namespace {

using menu_test::ChoiceTarget;
using Labels = std::vector<std::u16string>;

// Lies well below the special list ids, which begin at 100010, so a plain list under this id is
// shown with the test's own entries.
constexpr int32_t kList = 9001;
// Command ids have the top bit set while list values are signed, so the bits are kept and the
// number turns negative: 0xB2DFA04C becomes -1293967284.
constexpr int32_t V(uint32_t value) { return static_cast<int32_t>(value); }

class MenuManagerTest : public menu_test::MenuTest {};

TEST_F(MenuManagerTest, LabelsBuildItemsSeparatorsAndSubMenus) {
  // Registered under a name because the label "More>SubList" finds its sub-menu by list name and
  // not by id.
  AddList(9002, {{u"first", 11}, {u"second", 12}}, u"SubList");
  struct Row {
    std::vector<std::pair<std::u16string, int32_t>> entries;
    Labels shown;
  };
  // Each row pairs a list's entries with the texts expected in the menu, a kept separator reading
  // "-". In the second row the two separators before A go, the one at 4 stays, the one at 5 goes
  // as a second in a row, and 7 and 8 go because nothing follows them, which leaves A, separator,
  // B.
  const std::vector<Row> rows = {
      // Radio marks and plus marks drop; "-" and "" are separators.
      {{{u"*Radio", 1}, {u"+Plus", 2}, {u"-", 3}, {u"Plain", 4}}, {u"Radio", u"Plus", u"-", u"Plain"}},
      // Separators never stand first, last or two in a row.
      {{{u"-", 1}, {u"", 2}, {u"A", 3}, {u"-", 4}, {u"", 5}, {u"B", 6}, {u"-", 7}, {u"-", 8}}, {u"A", u"-", u"B"}},
      {{{u"-", 1}, {u"", 2}, {u"-", 3}}, {}},
      // Text before ">" is the label; the name after it the sub-menu's list.
      {{{u"More>SubList", 5}, {u"Last", 6}}, {u"More", u"Last"}},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    // Gives each row a list of its own, 9011 to 9014, so no row sees the entries of an earlier
    // one.
    const int32_t id = kList + 10 + static_cast<int32_t>(r);
    AddList(id, rows[r].entries);
    ChoiceTarget target;
    // The empty path dismisses the menu, which is why the target must have received no choice
    // below.
    Choose(id, &target, {});
    const plat::MenuRecord tree = LastTree();
    EXPECT_EQ(ItemTexts(tree), rows[r].shown) << "row " << r;
    EXPECT_TRUE(target.choices.empty());
  }
  const std::vector<plat::TrackedMenuRecord> tracked = plat::HeadlessMenus::TrackedMenus();
  ASSERT_EQ(tracked.size(), 4u) << "an empty menu is still opened";
  // The first row's menu shows the item types: the label's '*' turns into the radio-check type,
  // while '+' leaves an ordinary string item. "Plain" is the fourth entry and has the value 4, so
  // data and id both read 4.
  const plat::MenuRecord first = tracked[0].tree;
  EXPECT_EQ(first.items[0].item.type, plat::kMenuItemRadioCheck);
  EXPECT_EQ(first.items[1].item.type, plat::kMenuItemString);
  EXPECT_EQ(first.items[3].item.data, 4u) << "an item carries its value";
  EXPECT_EQ(first.items[3].item.id, 4u) << "and its entry's index + 1";
  const plat::MenuRecord last = plat::HeadlessMenus::TrackedMenus().back().tree;
  // Has to stop the test on failure, since the next check indexes the first sub-menu.
  ASSERT_EQ(last.items[0].submenu.size(), 1u);
  EXPECT_EQ(ItemTexts(last.items[0].submenu[0]), (Labels{u"first", u"second"}));
  EXPECT_EQ(plat::HeadlessMenus::TrackedMenus().back().owner, main_->GetWindowHandle());
}

TEST_F(MenuManagerTest, ItemsNoMenuOffersAreLeftOut) {
  // Six entries go in and two come out. Print stays although the ids directly after it are
  // removed, so items are dropped by single id and not by range.
  AddList(kList, {{u"Print", V(0xB2DFA048u)}, {u"Order Prints", V(0xB2DFA04Bu)}, {u"Print Preferences", V(0xB2DFA049u)},
                  {u"Menu Bar", V(0xB2DFA0D1u)}, {u"Private", V(0xB2DFA21Bu)}, {u"Open", V(0xB2DFA043u)}});
  ChoiceTarget target;
  Choose(kList, &target, {});
  EXPECT_EQ(ItemTexts(LastTree()), (Labels{u"Print", u"Open"}));
}

TEST_F(MenuManagerTest, AChoiceGoesToTheTargetThenToTheCommandsAndTheTableEmpties) {
  // One item of each kind: 77 is a value only the target can act on, the other is a command id
  // that the dispatch can run when the target leaves it.
  AddList(kList, {{u"Own", 77}, {u"Close", V(0xB2DFA04Cu)}});
  CTN3MenuInfo info;
  info.menu_resource_id = kList;
  ASSERT_EQ(AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kCustomDataSubject, 5)), kResultSuccess);

  // The target takes its own item: the table empties, no command runs.
  ChoiceTarget target;
  // This answer ends the handling at the target; with kResultSuccess the manager goes on to the
  // command dispatch.
  target.answer = kResultHandled;
  Choose(kList, &target, {0}, &info);
  ASSERT_EQ(target.choices.size(), 1u);
  EXPECT_EQ(target.choices[0].list_id, kList);
  EXPECT_EQ(target.choices[0].value, 77);
  EXPECT_EQ(menus_->FindMenuEntry(kCustomDataSubject), nullptr);
  EXPECT_TRUE(ui_.main_commands.empty());

  // A command the target leaves runs through the dispatch, after the target
  // saw it; the opener's entry stays readable while it runs.
  target.answer = kResultSuccess;
  // Emptied so that the size check after the next menu counts that menu's choice alone.
  target.choices.clear();
  Choose(kList, &target, {1}, &info);
  ASSERT_EQ(target.choices.size(), 1u);
  EXPECT_EQ(target.choices[0].value, V(0xB2DFA04Cu)) << "sign-extended, as every command id";
  EXPECT_EQ(ui_.main_commands, std::vector<CommandId>{0xB2DFA04Cu});
  EXPECT_EQ(menus_->FindMenuEntry(kCustomDataSubject), nullptr);

  // Dismissed: no choice, and the entries stay until the next menu.
  Choose(kList, &target, {}, &info);
  // Still the one choice from the Close item: the list was not cleared this time, so a dismissed
  // menu that sent something would make it two.
  EXPECT_EQ(target.choices.size(), 1u);
  ASSERT_NE(menus_->FindMenuEntry(kCustomDataSubject), nullptr);
  EXPECT_EQ(menus_->FindMenuEntry(kCustomDataSubject)->value, 5);
  // The data of the built menus also outlives a dismissal, as no choice arrived that would have
  // finished the menu.
  EXPECT_TRUE(menus_->GetMenuData().count > 0);
}

TEST_F(MenuManagerTest, MissingDescriptionsTargetsAndListsAreReported) {
  ui_test::AppStrings strings({{0xB2D05EE4u, u"The menu could not be shown."}});
  ChoiceTarget target;
  // ShowPopupMenu answers kResultSuccess even for a null description, so the message box is the
  // only sign of failure. The three failing calls here are a null description, an unknown list id
  // and a null target, giving three boxes.
  EXPECT_EQ(menus_->ShowPopupMenu(nullptr, &target), kResultSuccess);
  Choose(424242, &target, {});  // no such list
  // The list must exist for the last call, so that the null target is the only thing left to fail
  // on.
  AddList(kList, {{u"A", 1}});
  Choose(kList, nullptr, {0});
  const std::vector<std::u16string> boxes = ui_test::BoxTexts();
  ASSERT_EQ(boxes.size(), 3u);
  for (const std::u16string& box : boxes) EXPECT_TRUE(ui_test::EndsWith(box, u"The menu could not be shown."));
  EXPECT_TRUE(plat::HeadlessMenus::TrackedMenus().empty());
}

TEST_F(MenuManagerTest, TickedAndDisabledItemsShowBothStatesThroughTheWholeTree) {
  AddList(9002, {{u"inner", 12}, {u"other", 13}}, u"Inner");
  AddList(kList, {{u"outer", 11}, {u"Sub>Inner", 12}, {u"last", 14}});
  // The value 12 is on both the item that opens the sub-menu and an item inside it, so the tick
  // must pass over the outer one and land on the inner. 13 exists only in the sub-menu, and 14 is
  // in both arrays to show that the two states combine.
  vCArray<int32_t> ticked;
  vCArray<int32_t> disabled;
  ticked.Add(12);
  ticked.Add(14);
  disabled.Add(14);
  disabled.Add(13);
  CTN3MenuInfo info;
  info.menu_resource_id = kList;
  // The description holds pointers to the arrays, so both must stay alive until the menu has been
  // built.
  info.checked_ids = &ticked;
  info.disabled_ids = &disabled;
  ChoiceTarget target;
  Choose(kList, &target, {}, &info);
  const plat::MenuRecord tree = LastTree();
  // A disabled item carries both platform bits, so a check for one of them alone would not match
  // the recorded state.
  constexpr uint32_t kOff = plat::kMenuStateDisabled | plat::kMenuStateGrayed;
  EXPECT_EQ(tree.items[0].item.state, 0u);
  EXPECT_EQ(tree.items[1].item.state, 0u) << "an item that opens a sub-menu is not ticked";
  EXPECT_EQ(tree.items[2].item.state, kOff | plat::kMenuStateChecked);
  ASSERT_EQ(tree.items[1].submenu.size(), 1u);
  EXPECT_EQ(tree.items[1].submenu[0].items[0].item.state, plat::kMenuStateChecked);
  EXPECT_EQ(tree.items[1].submenu[0].items[1].item.state, kOff);

  // The state calls: changed or already so 2, not found 0.
  plat::MenuHandle menu = menus_->GetPopupMenu();
  // The handle is still usable after the dismissal. Item 14 was disabled by the description
  // already, so both calls find the state in place and still answer kResultHandled; unticking 11,
  // which was never ticked, does the same.
  EXPECT_EQ(menus_->SetItemEnabled(1, 14, menu), kResultHandled);
  EXPECT_EQ(menus_->SetItemEnabled(1, 14, menu), kResultHandled);
  EXPECT_EQ(menus_->SetItemTicked(0, 11, menu), kResultHandled);
  // No item has the value 99, which is answered with kResultSuccess and not an error, while a null
  // menu is refused as a bad parameter.
  EXPECT_EQ(menus_->SetItemTicked(1, 99, menu), kResultSuccess);
  EXPECT_EQ(menus_->SetItemEnabled(0, 13, nullptr), kResultBadParameter);
}

TEST_F(MenuManagerTest, TheMenuOpensAtItsAnchorOrPointWithItsAlignment) {
  AddList(kList, {{u"A", 1}});
  CWidget* anchor = new CCoWidget();
  // The anchor covers x 40 to 140 and y 30 to 50. Position 6 therefore gives (40, 50), position 8
  // gives (140, 50) plus the offset (3, -2) = (143, 48), position 4 gives the centre (90, 40), and
  // 42 gives the top left corner (40, 30). The cases with an anchor leave the screen point at (-1,
  // -1).
  anchor->SetPosition(40, 30, 0);
  anchor->SetSize(100, 20, 0);
  root_->AddChild(anchor, 0);
  struct Case {
    CWidget* widget;
    int32_t position;
    Point offset;
    Point screen;
    int32_t alignment;
    int32_t x, y;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {anchor, 6, {0, 0}, {-1, -1}, 0, 40, 50, 0},  // bottom left, the default
      {anchor, 8, {3, -2}, {-1, -1}, 1, 143, 48, plat::kTrackRightAlign},
      {anchor, 4, {0, 0}, {-1, -1}, 2, 90, 40, plat::kTrackBottomAlign},
      {anchor, 42, {0, 0}, {-1, -1}, 3, 40, 30, plat::kTrackRightAlign | plat::kTrackBottomAlign},
      {nullptr, 6, {9, 9}, {200, 150}, 0, 200, 150, 0},  // a screen point takes no offset
  };
  for (const Case& c : cases) {
    // A fresh description for each case keeps the anchor, offset or point of one case from leaking
    // into the next.
    CTN3MenuInfo info;
    info.menu_resource_id = kList;
    info.anchor_widget = c.widget;
    info.anchor_point = c.position;
    info.offset = c.offset;
    info.position = c.screen;
    info.alignment = c.alignment;
    ChoiceTarget target;
    Choose(kList, &target, {}, &info);
    const plat::TrackedMenuRecord record = plat::HeadlessMenus::TrackedMenus().back();
    EXPECT_EQ(record.x, c.x) << c.position;
    EXPECT_EQ(record.y, c.y) << c.position;
    EXPECT_EQ(record.flags, c.flags) << c.position;
  }
}

TEST_F(MenuManagerTest, RecentFilesMenuOpensAnExistingFileAndForgetsAMissingOne) {
  const std::filesystem::path folder = tintora_test::MakeTempFolder("menu-recent");
  const std::filesystem::path existing = folder / "boat.ptg";
  { std::ofstream(existing) << "x"; }
  // Only boat.ptg is written to disk, in a block of its own so that the stream is closed before
  // the menu runs; gone.ptg is just a path.
  const std::vector<std::u16string> recent = {tintora_test::PathBelow(folder, "boat.ptg"),
                                              tintora_test::PathBelow(folder, "gone.ptg")};
  std::vector<std::u16string> forgotten;
  std::vector<std::u16string> opened;
  int32_t count = 0;
  // Plays the application's part: it hands out the number of recent files and the path for each
  // index, and notes the paths the manager asks to forget (0xFF0010CC) or to open (0xFF000004).
  // The index is used unchecked, so count must not exceed the size of recent.
  backbone_.answer = [&](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
    if (message == kMessageRecentFileCount) *static_cast<int32_t*>(record) = count;
    if (message == kMessageRecentFile) {
      auto* request = static_cast<RecentFileRequest*>(record);
      request->path = vCString(recent[static_cast<size_t>(request->index)].c_str());
    }
    if (message == 0xFF0010CCu && set == 1) forgotten.push_back(static_cast<vCString*>(record)->c_str());
    if (message == 0xFF000004u && set == 1) opened.push_back(static_cast<CProjectInfo*>(record)->file.GetPath().c_str());
    return kResultSuccess;
  };
  AddList(menu_list::kRecentFiles, {{u"placeholder", 0}});
  ChoiceTarget target;
  // Without recent files only "Clear Recent File list" shows, disabled.
  Choose(menu_list::kRecentFiles, &target, {});
  plat::MenuRecord tree = LastTree();
  ASSERT_EQ(tree.items.size(), 1u);
  // The item's data is 64 bits wide and unsigned, so the command id is sign-extended first:
  // 0xB2DFA04A is expected as 0xFFFFFFFFB2DFA04A.
  EXPECT_EQ(tree.items[0].item.data, static_cast<uint64_t>(static_cast<int64_t>(V(0xB2DFA04Au))));
  EXPECT_EQ(tree.items[0].item.state, plat::kMenuStateDisabled | plat::kMenuStateGrayed);

  count = 2;
  ui_test::AppStrings strings({{0xB2D05EEFu, u"The file could not be chosen."}, {1010016u, u"Error"}});
  // The files come first in the menu, in index order, so index 1 is the missing one. It is still
  // offered; its absence shows only when it is chosen, and then it is forgotten and reported
  // instead of opened.
  Choose(menu_list::kRecentFiles, &target, {1});  // gone.ptg
  EXPECT_EQ(forgotten, std::vector<std::u16string>{recent[1]});
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(ui_test::BoxTexts().size(), 1u);
  EXPECT_TRUE(ui_test::EndsWith(ui_test::BoxTexts()[0], u"The file could not be chosen."));
  Choose(menu_list::kRecentFiles, &target, {0});
  EXPECT_EQ(opened, std::vector<std::u16string>{recent[0]});
  EXPECT_EQ(target.choices.size(), 2u) << "the target saw both first";
  std::filesystem::remove_all(folder);
}

TEST_F(MenuManagerTest, BlendModeMenusRefillAPlaceholderAndTickTheLayersMode) {
  ui_test::AppStrings strings({{0xB2D05EA9u, u"Normal"}, {0xB2D05EC5u, u"Highest"}, {0xB2D05EC6u, u"Blend"},
                               {0xB2D05EC7u, u"Add"}, {0xB2D05EB0u, u"Multiply"}});
  std::vector<int32_t> asked_layers;
  std::vector<LayerPropertyParam> set_records;
  // Answers 2 as the current layer, Multiply as any layer's blend mode and Blend as its bump blend
  // mode, and keeps the index of each layer asked about. Records sent with set 1 are copied,
  // because they are read only after the menu call has returned.
  backbone_.answer = [&](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    auto* record = PointerFromParam<LayerPropertyParam>(ParamLow(param), ParamHigh(param));
    // This message passes a plain integer and not a layer record, hence the cast back before
    // writing.
    if (message == kMessageCurrentLayerIndex && set == 0) *reinterpret_cast<int32_t*>(record) = 2;
    if ((message == kMessageBlendMode || message == kMessageBumpBlendMode) && set == 0) {
      asked_layers.push_back(record->index);
      record->SetInteger(message == kMessageBlendMode ? V(0xB2D05EB0u) : V(0xB2D05EC6u));
    }
    if ((message == kMessageBlendMode || message == kMessageBumpBlendMode) && set == 1) set_records.push_back(*record);
    return kResultSuccess;
  };
  CTextList* relief = AddList(menu_list::kReliefBlendModes, {{u"placeholder", 0}});
  ChoiceTarget target;
  // The tick and the choice differ on purpose: Blend is ticked as the layer's present mode, while
  // index 2 picks Add, which must arrive as the new mode for layer 2.
  Choose(menu_list::kReliefBlendModes, &target, {2});
  EXPECT_EQ(ItemTexts(LastTree()), (Labels{u"Highest", u"Blend", u"Add"}));
  EXPECT_EQ(LastTree().items[1].item.state, plat::kMenuStateChecked);
  // The refill changes the registered list itself, not just the menu built from it.
  EXPECT_EQ(relief->GetCount(), 3);
  ASSERT_EQ(set_records.size(), 1u);
  EXPECT_EQ(set_records[0].index, 2);
  EXPECT_EQ(set_records[0].Integer(), V(0xB2D05EC7u));

  CTextList* layer = AddList(menu_list::kLayerBlendModes, {{u"placeholder", 0}});
  CTN3MenuInfo info;
  info.menu_resource_id = menu_list::kLayerBlendModes;
  // The opener's subject entry names layer 6, which takes precedence over the current layer 2 when
  // the manager asks for the mode to tick.
  ASSERT_EQ(AddMenuCustomData(info.custom_data, CTN3MenuCustomData(kCustomDataSubject, 6)), kResultSuccess);
  Choose(menu_list::kLayerBlendModes, &target, {}, &info);
  EXPECT_EQ(layer->GetCount(), 8 + 27);
  const plat::MenuRecord tree = LastTree();
  EXPECT_EQ(tree.items[0].item.text, u"Normal");
  EXPECT_EQ(tree.items[1].item.type, plat::kMenuItemSeparator);
  int32_t ticked = 0;
  for (const auto& item : tree.items) ticked += (item.item.state & plat::kMenuStateChecked) != 0 ? 1 : 0;
  EXPECT_EQ(ticked, 1);
  EXPECT_EQ(asked_layers.back(), 6) << "the layer the menu is about";

  // A list of several entries keeps them, and the mode is still ticked.
  AddList(menu_list::kBlendModes, {{u"Normal", V(0xB2D05EA9u)}, {u"Multiply", V(0xB2D05EB0u)}});
  Choose(menu_list::kBlendModes, &target, {1});
  EXPECT_EQ(ItemTexts(LastTree()), (Labels{u"Normal", u"Multiply"}));
  EXPECT_EQ(LastTree().items[1].item.state, plat::kMenuStateChecked);
  // The dismissed layer menu wrote nothing, so this is the second record. Without a subject entry
  // it goes to the current layer 2 again.
  ASSERT_EQ(set_records.size(), 2u);
  EXPECT_EQ(set_records[1].index, 2);
  EXPECT_EQ(set_records[1].Integer(), V(0xB2D05EB0u));
}

TEST_F(MenuManagerTest, FilterSubMenusRunTheirFilterOnTheCurrentLayer) {
  int32_t layer = 3;
  int32_t selection = 1;
  std::vector<std::vector<int32_t>> runs;
  backbone_.answer = [&](uint32_t message, int64_t param, int32_t set) -> ResultCode {
    void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
    if (message == kMessageCurrentLayerIndex && set == 0) *static_cast<int32_t*>(record) = layer;
    if (message == 0xFF00112Cu && set == 0) *static_cast<int32_t*>(record) = selection;
    // Copies the four words of each filter request, as the record belongs to the sender.
    if (message == kMessageLastFilter && set == 1) {
      const auto* run = static_cast<LastFilterRequest*>(record);
      runs.push_back({run->words[0], run->words[1], run->words[2], run->words[3]});
    }
    return kResultSuccess;
  };
  // An id in the range starting at the filter menu's base is what marks a list as a filter
  // category, so its values are run as filters and not as commands.
  const int32_t category = kFilterSubmenuListBase + 1;
  AddList(category, {{u"Blur", 40}, {u"Sharpen", 41}}, u"FilterMenu_Blur");
  AddList(kList, {{u"Blur>FilterMenu_Blur", 2}});
  ChoiceTarget target;
  // Opens the first item's sub-menu and picks its second entry, Sharpen. The request then holds
  // layer 3 and the item's value 41, and its last word matches the 1 answered for 0xFF00112C.
  Choose(kList, &target, {0, 1});
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (std::vector<int32_t>{3, 0, 41, 1}));
  ASSERT_EQ(target.choices.size(), 1u);
  EXPECT_EQ(target.choices[0].list_id, category) << "the sub-menu's own list";
  // The lambda now reports no current layer; the item can still be chosen, but the number of runs
  // must stay at one.
  layer = -1;
  Choose(kList, &target, {0, 0});
  EXPECT_EQ(runs.size(), 1u) << "no layer, no filter";

  // The filter menu itself holds nothing without filter plug-ins.
  AddList(menu_list::kFilters, {});
  Choose(menu_list::kFilters, &target, {});
  EXPECT_TRUE(LastTree().items.empty());
}

TEST_F(MenuManagerTest, ATargetThatGoesAwayGetsNoChoice) {
  AddList(kList, {{u"A", 1}, {u"Close", V(0xB2DFA04Cu)}});
  struct Pane : public CTN3UIBaseObject {
    ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
      if (message == 0xFF001135u) ++chosen;
      return kResultSuccess;
    }
    int32_t chosen = 0;
  };
  auto* pane = new Pane();
  CTN3MenuInfo info;
  info.menu_resource_id = kList;
  // Queued by hand instead of through Choose, because the test has to step in between the menu
  // closing and the posted choice being handled.
  plat::HeadlessMenus::QueueChoice({1});
  ASSERT_EQ(menus_->ShowPopupMenu(&info, pane), kResultSuccess);
  delete pane;  // before the posted choice is handled
  plat::Message message;
  // ShowPopupMenu has only posted the choice, so the message is taken from the queue here and
  // handed over after the target is gone.
  ASSERT_TRUE(plat::PeekMessage(message, nullptr, plat::kMenuCommandMessage, plat::kMenuCommandMessage, true));
  menus_->OnMenuCommand(message);
  EXPECT_EQ(ui_.main_commands, std::vector<CommandId>{0xB2DFA04Cu}) << "a command still runs";
  // A message that names no menu of the manager's is refused.
  message.lparam = plat::MenuParam(menus_->GetPopupMenu());
  ui_test::AppStrings strings({{0xB2D05EE4u, u"The menu could not be shown."}});
  menus_->OnMenuCommand(message);
  EXPECT_EQ(ui_test::BoxTexts().size(), 1u);
}

TEST_F(MenuManagerTest, TheSettingsCarryTheManagersFlag) {
  vCMemFile stream;
  // The stream's address travels in the message as two 32-bit halves, the same way the other
  // records are passed.
  const int64_t param = ParamFromPointer(&stream);
  EXPECT_EQ(menus_->HandleMessage(0xFF001111u, nullptr, ParamLow(param), ParamHigh(param), 1), kResultSuccess);
  // A 4-byte tag, an 8-byte size and a 4-byte value make 16. The size field counts the value
  // alone, so it reads 4.
  ASSERT_EQ(stream.GetLength(), 16);
  // Writing left the stream at its end; without this the reads below would find nothing.
  stream.Rewind();
  uint32_t tag = 0;
  int64_t size = 0;
  int32_t value = 0;
  stream.ReadUInt32(tag);
  stream.ReadInt64(size);
  stream.ReadInt32(value);
  EXPECT_EQ(tag, 0xFF003F8Eu);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(value, 1);
}

}  // namespace
