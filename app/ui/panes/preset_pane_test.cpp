// The preset pane over the oil brush's preset folders of the test's own:
// the cells a category's presets make, the preset in use lit by the
// collection and by an applied preset, a click that applies a preset, the
// pane following the current tool, its menu, the toolbox entry and the
// interface tint.
#include "app/ui/panes/preset_pane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/backbone.h"
#include "app/document/resource_collection.h"
#include "app/tools/painting/oil/oil_brush.h"
#include "app/tools/transform/transform_tools.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/picture_collection_test_support.h"
#include "app/ui/preset_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/toolbox/toolbox_items.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/file_stream.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/temp_folder.h"

namespace preset_pane_test {
namespace {

namespace pp = preset_pane;

// The fake backbone answers these queries by writing through the parameter, which carries an
// address: an int32_t for the tool's id, a CToolBase pointer for the tool.
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentTool = 0xFF00110Cu;
// The value is above the largest int32_t, so the cast makes it negative; the collection lookup and
// the toolbox item's tool_command use it in that signed form.
constexpr int32_t kOilBrush = static_cast<int32_t>(0xB2DFA072u);

// Reads the toolbox's preset group anew, so a call after AddToToolbox sees the new item. A missing
// group gives an empty list, and items of another class are skipped by the cast.
std::vector<CTN4ToolboxPreset*> ToolboxPresets(CTN4Toolbox* toolbox) {
  std::vector<CTN4ToolboxPreset*> out;
  CTN4ToolboxObjectHolder* group = toolbox->FindGroup(toolbox::kPreset, 0);
  for (int32_t i = 0; group != nullptr && i < group->items.count; ++i) {
    if (auto* preset = dynamic_cast<CTN4ToolboxPreset*>(group->items.data[i])) out.push_back(preset);
  }
  return out;
}

// Returns -1 for a missing cell or effect, which keeps it apart from the opacity 0 of a cell that
// has its glow but is not lit.
int32_t GlowOf(CWidget* cell) {
  CWidgetEffectBase* glow = cell != nullptr ? cell->GetEffect1(0) : nullptr;
  return glow != nullptr ? glow->GetOpacity() : -1;
}

// Runs the pane against real preset files in a temporary folder. The tests change the tool through
// current_id_, which the backbone's answers read, and then tell the pane themselves, since
// ToolBecomes reaches the preset manager but does not call the pane.
class PresetPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    root_ = tintora_test::MakeTempFolder("preset-pane");
    ASSERT_FALSE(root_.empty());
    // The home and data folders point into the temporary folder before CreateManagers runs, so the
    // presets under UserFolder() are the user's presets for this run.
    environment_.Set("HOME", (root_ / "home").string().c_str());
    environment_.Set("XDG_DATA_HOME", (root_ / "data").string().c_str());
    std::filesystem::create_directories(root_ / "program");
    program_ = std::make_unique<ui_test::ProgramAt>(tintora_test::PathBelow(root_, "program/"));
    // The program's name, the resource folder and the tool presets' folder given here reappear as
    // parts of the path in UserFolder(); change the two together.
    strings_ = std::make_unique<ui_test::AppStrings>(std::vector<std::pair<uint32_t, std::u16string>>{
        {150167, u"TintoraTest"},
        {150175, u"Resources:Default Resources|Resources"},
        {234, u"Resources:Tool Presets|Tool Presets"},
        {206, u".prs"},
        {0xB2D05F19u, u"Import Preset..."},
        {0xB2D060DBu, u"Not in the toolbox."},
    });
    // Writes are accepted and ignored. Reads look at current_id_ when the message comes, so
    // assigning that member is enough to change what the backbone says.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) {
      if (set != 0) return kResultSuccess;
      if (message == kCurrentToolId) *reinterpret_cast<int32_t*>(param) = current_id_;
      // An object is given for id 4900 alone; with the move tool current this query answers null,
      // although kFindTool below still finds that tool by its id.
      if (message == kCurrentTool) *reinterpret_cast<CToolBase**>(param) = current_id_ == 4900 ? &oil_ : nullptr;
      if (message == backbone_msg::kFindTool) {
        auto* request = reinterpret_cast<FindToolRequest*>(param);
        request->tool = request->id == oil_.GetToolId()    ? static_cast<CToolBase*>(&oil_)
                        : request->id == move_.GetToolId() ? static_cast<CToolBase*>(&move_)
                                                           : nullptr;
      }
      return kResultSuccess;
    };
    // The managers come after the folders, the strings and the backbone's answers, all of which
    // must be in place by the time they ask.
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    presets_ = ui_.GetPresetManager();
    ASSERT_NE(presets_, nullptr);
    ToolBecomes(4900);
    // The two presets differ in their loading, 0.2 against 0.5, so a test can tell from the brush
    // which of them was applied.
    MakePreset(UserFolder() + "Mine/Thin.prs", 0.2f);
    MakePreset(UserFolder() + "Mine/Wet.prs", 0.5f);
    // A preset file cut short after its header: listed, but it makes no cell.
    MakePreset(UserFolder() + "Mine/Broken.prs", 0.5f);
    std::filesystem::resize_file(root_ / (UserFolder() + "Mine/Broken.prs"), 60);
  }
  void TearDown() override {
    // Goes from the end of the list, so an entry that leaves it on closing does not shift those
    // still to be visited.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    strings_.reset();
    program_.reset();
    ResourceControlTest::TearDown();
    // The root is empty when SetUp failed to make the folder; there is nothing to remove then.
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  void ToolBecomes(int32_t tool_id) {
    // Set before the message goes out, so that a query sent back while it is handled already gets
    // the new tool.
    current_id_ = tool_id;
    (void)presets_->HandleMessage(0xFF000039u, &ui_, tool_id, 0, 1);
  }
  std::string UserFolder() const { return "data/Vantrel Design/TintoraTest/Resources/Tool Presets/Oil Brush/"; }
  // Writes a preset by giving the oil brush the settings and saving them, so the brush keeps this
  // loading afterwards; a test that checks the brush resets it first. A failed ASSERT leaves this
  // helper, not the test that called it.
  void MakePreset(const std::string& relative, float loading) {
    oil_.ResetDefaults();
    oil_.loading = loading;
    CTN3ToolPreset preset;
    vCFile file;
    std::filesystem::create_directories((root_ / relative).parent_path());
    const vCFRef ref(vCString(tintora_test::PathBelow(root_, relative).c_str()));
    ASSERT_EQ(file.Open(&ref, kFileAccessWrite), kResultSuccess);
    ASSERT_EQ(WriteToolPreset(&preset, &file, &oil_), kResultSuccess);
  }
  // The expectations here do not end the test, so the result may be null and the callers assert it
  // before use.
  CTN5PresetPane* Open() {
    EXPECT_EQ(ui_.OpenPane(pp::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<CTN5PresetPane*>(ui_.GetPane(pp::kPaneId));
    EXPECT_NE(pane, nullptr);
    return pane;
  }
  CTN3ResourceCollection* Oils() { return presets_->GetToolPresetCollection(kOilBrush, 1); }
  // A category the collection does not know gives -1, which the tests then see as a key that does
  // not match.
  int32_t KeyOf(const char16_t* name) {
    CTN3ResourceCategory* category = Oils()->FindCategoryByName(vCString(name));
    return category != nullptr ? category->GetKey() : -1;
  }
  std::vector<std::u16string> CellNames(CTN5PresetPane* pane) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < pane->CountCells(); ++i) names.push_back(pane->CellAt(i)->GetName().c_str());
    return names;
  }
  // Gives the cell's index, or -1 when no cell has exactly this name.
  int32_t CellOf(CTN5PresetPane* pane, const char16_t* name) {
    for (int32_t i = 0; i < pane->CountCells(); ++i) {
      if (pane->CellAt(i)->GetName() == vCString(name)) return i;
    }
    return -1;
  }
  static void Click(CTN5PresetPane* pane, int32_t cell) {
    // The message carries the point's address in two 32-bit halves; the local point lives until
    // HandleMessage returns, which is as long as the address is needed.
    const Point at{5, 5};
    const int64_t param = ParamFromPointer(&at);
    (void)pane->HandleMessage(pane_msg::kControlClicked, pane->CellButtonAt(cell), ParamLow(param), ParamHigh(param), 1);
  }
  std::vector<int32_t> Glows(CTN5PresetPane* pane) {
    std::vector<int32_t> glows;
    for (int32_t i = 0; i < pane->CountCells(); ++i) glows.push_back(GlowOf(pane->CellAt(i)));
    return glows;
  }

  ui_test::FakeBackbone backbone_;
  std::filesystem::path root_;
  tintora_test::ScopedEnvironment environment_;
  std::unique_ptr<ui_test::ProgramAt> program_;
  std::unique_ptr<ui_test::AppStrings> strings_;
  CTN3PresetManager* presets_ = nullptr;
  COilPaintNew oil_;
  CMoveTool move_;
  // Starts as the id under which the backbone's answers hand out oil_.
  int32_t current_id_ = 4900;
};

TEST_F(PresetPaneTest, EachPresetThatReadsHasACellAndTheRememberedOneIsLit) {
  vCString wet;
  {
    CTN3ResourceCategory* mine = Oils()->FindCategoryByName(vCString(u"Mine"));
    ASSERT_NE(mine, nullptr);
    const int32_t at = mine->IndexOfItem(vCString(u"Wet"));
    ASSERT_GE(at, 0);
    // Set before the pane opens: the pane has to find both its category and its lit cell in what
    // the collection remembers.
    ASSERT_EQ(Oils()->SetCurrentItem(mine->GetKey(), at), kResultSuccess);
  }
  CTN5PresetPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetCollection(), Oils());
  EXPECT_EQ(pane->GetCurrentType(), KeyOf(u"Mine")) << "the category the collection keeps";
  // Three files are listed, Thin, Wet and the shortened Broken, but the last gives no cell, so the
  // names below are two.
  EXPECT_EQ(pane->CountItems(), 3);
  EXPECT_EQ(CellNames(pane), (std::vector<std::u16string>{u"Thin", u"Wet"}));
  // One value per cell in the order of the names: Thin has its glow at opacity 0, Wet is lit.
  EXPECT_EQ(Glows(pane), (std::vector<int32_t>{0, pp::kLitGlow}));
  for (int32_t i = 0; i < pane->CountCells(); ++i) {
    CWidget* mark = pane->CellAt(i)->FindById(pp::kBuiltInMark);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->IsVisible(), 0) << "a user's file";
    EXPECT_EQ(pane->CellAt(i)->FindById(pp::kIconArea)->IsVisible(), 1);
  }
  auto* label = dynamic_cast<CTxWidget*>(pane->CellAt(0)->FindById(pp::kName));
  ASSERT_NE(label, nullptr);
  vCString text;
  label->GetText(text);
  EXPECT_EQ(text, vCString(u"Thin"));
}

TEST_F(PresetPaneTest, TheGlowOfThePresetInUseTakesTheInterfaceTintGreyWhereItIsTooDull) {
  // The parameter is taken by value, so its address stays good for the length of the message.
  auto tint_becomes = [this](uint32_t tint) {
    const int64_t param = ParamFromPointer(&tint);
    (void)ui_.HandleMessage(ui_msg::kInterfaceTint, nullptr, ParamLow(param), ParamHigh(param), 1);
  };
  auto glow_colours = [](CTN5PresetPane* pane) {
    std::vector<uint32_t> colours;
    for (int32_t i = 0; i < pane->CountCells(); ++i) {
      auto* glow = dynamic_cast<CWidgetEffectShadow*>(pane->CellAt(i)->GetEffect1(0));
      // The alpha byte is masked off before the comparison. A cell without a shadow effect gives
      // 1, which is none of the colours expected below.
      colours.push_back(glow != nullptr ? glow->GetColour() & 0xFFFFFFu : 1u);
    }
    return colours;
  };
  // The tint of before the pane opens is its cells' from the start.
  tint_becomes(0xFFC03020u);
  CTN5PresetPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  ASSERT_EQ(pane->CountCells(), 2);
  EXPECT_EQ(glow_colours(pane), (std::vector<uint32_t>(2, 0xC03020u)));
  struct Row {
    uint32_t tint;
    uint32_t glow;
  };
  // The first tint is taken as it is. The second has three equal channels, and the third is almost
  // black with 0x18, 0x08 and 0x10; both give the grey 0xD0D0D0. The pane stays open throughout,
  // so its existing cells must follow.
  for (const Row& row : {Row{0xFF2060E0u, 0x2060E0u}, Row{0xFF808080u, 0xD0D0D0u}, Row{0xFF180810u, 0xD0D0D0u}}) {
    tint_becomes(row.tint);
    EXPECT_EQ(glow_colours(pane), (std::vector<uint32_t>(2, row.glow))) << std::hex << row.tint;
  }
}

TEST_F(PresetPaneTest, AClickAppliesThePresetAndTheAppliedPresetAloneStaysLitUntilAHandChange) {
  CTN5PresetPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SelectCategory(KeyOf(u"Mine"), 0), kResultSuccess);
  // SetUp leaves the brush with the loading of the last preset it wrote; the reset makes sure that
  // the 0.2 below comes from the click.
  oil_.ResetDefaults();
  const int32_t thin = CellOf(pane, u"Thin");
  ASSERT_GE(thin, 0);
  // The click as the cell's button reports it.
  Click(pane, thin);
  EXPECT_FLOAT_EQ(oil_.loading, 0.2f);
  vCString current;
  Oils()->GetLabel(current);
  // The label separates category and file with a backslash, whatever the separator of the path on
  // disk.
  EXPECT_TRUE(ui_test::EndsWith(current.c_str(), u"Mine\\Thin.prs")) << current.ToNarrow();

  // The preset applied names its cell; the names' letter case counts.
  CTN3ToolPreset applied;
  const vCFRef wet(vCString(tintora_test::PathBelow(root_, UserFolder() + "Mine/Wet.prs").c_str()));
  ASSERT_EQ(applied.SetFileRef(&wet), kResultSuccess);
  // The receiver reads the address as a CToolBase, so the pointer is converted to that base before
  // it becomes a number.
  const int64_t tool = ParamFromPointer(static_cast<CToolBase*>(&oil_));
  (void)pane->HandleMessage(0xFF001120u, &applied, ParamLow(tool), ParamHigh(tool), 1);
  // The sender decides what the change means: a preset as sender lights the cell of its file, here
  // Wet, although Thin was the one clicked.
  EXPECT_EQ(pane->GetHighlightedCell(), CellOf(pane, u"Wet"));
  EXPECT_EQ(Glows(pane)[CellOf(pane, u"Wet")], pp::kLitGlow);
  EXPECT_EQ(Glows(pane)[thin], 0);
  // Another tool's change is not this one's.
  CMoveTool other;
  const int64_t other_tool = ParamFromPointer(static_cast<CToolBase*>(&other));
  (void)pane->HandleMessage(0xFF001120u, nullptr, ParamLow(other_tool), ParamHigh(other_tool), 1);
  EXPECT_EQ(pane->GetHighlightedCell(), CellOf(pane, u"Wet"));
  // A setting changed by hand: nothing is lit and no preset is in use.
  (void)pane->HandleMessage(0xFF001120u, &oil_, ParamLow(tool), ParamHigh(tool), 1);
  // The same message with the brush itself as sender stands for a change by hand, which also
  // clears the collection's label below.
  EXPECT_EQ(pane->GetHighlightedCell(), -1);
  EXPECT_EQ(Glows(pane), (std::vector<int32_t>(pane->CountCells(), 0)));
  Oils()->GetLabel(current);
  EXPECT_TRUE(current.IsEmpty());

  // A preset gone since the grid was built is told, and the tool keeps its
  // settings.
  plat::HeadlessDialogs::Reset();
  // Neither preset holds 0.7, so finding it again after the click shows that nothing was applied,
  // not even the defaults.
  oil_.loading = 0.7f;
  ASSERT_TRUE(std::filesystem::remove(root_ / (UserFolder() + "Mine/Thin.prs")));
  // The index from the start of the test still serves, because removing the file does not rebuild
  // the grid.
  Click(pane, thin);
  EXPECT_FLOAT_EQ(oil_.loading, 0.7f);
  EXPECT_EQ(plat::HeadlessDialogs::MessageBoxes().size(), 1u);
}

TEST_F(PresetPaneTest, TheCollectionFollowsTheToolAndTheMenuItsCommands) {
  CTN5PresetPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  auto entries = [pane]() {
    CTextList list;
    // Asks the pane for its entries afresh, so the result goes by the tool that is current at the
    // time of the call.
    EXPECT_EQ(pane->AddPaneMenuEntries(&list), kResultSuccess);
    std::vector<int32_t> values;
    for (int32_t i = 0; i < list.GetCount(); ++i) values.push_back(list.GetValue(i));
    return values;
  };
  const std::vector<int32_t> plain = {static_cast<int32_t>(preset_menu::kCreateNewPreset), pp::kManagePresets,
                                      static_cast<int32_t>(preset_menu::kSeparator), pp::kImportPresetEntry};
  EXPECT_EQ(entries(), plain);

  // The move tool keeps no presets: no collection, the button and the
  // entries that need one are off.
  ToolBecomes(move_.GetToolId());
  (void)pane->HandleMessage(0xFF000039u, &ui_, move_.GetToolId(), 0, 1);
  EXPECT_EQ(pane->GetCollection(), nullptr);
  EXPECT_EQ(pane->CountCells(), 0);
  // The control is kept and checked again after the oil brush returns: the same button must switch
  // off and on.
  CTN3Control* create = pane->FindControl(pp::kCreateButton);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->IsActive(), 0);
  vCArray<int32_t> disabled;
  pane->AdjustPaneMenu(&disabled, nullptr, nullptr);
  ASSERT_EQ(disabled.count, 2);
  EXPECT_EQ(disabled.data[0], pp::kImportPresetEntry);
  EXPECT_EQ(disabled.data[1], pp::kManagePresets);

  // A tool id no command stands for: the current tool's collection.
  ToolBecomes(4900);
  (void)pane->HandleMessage(0xFF000039u, &ui_, 5100, 0, 1);
  // Id 5100 in the message is not the current tool; the backbone still says 4900, and the pane
  // takes that tool's collection.
  EXPECT_EQ(pane->GetCollection(), Oils());
  EXPECT_EQ(create->IsActive(), 1);
  EXPECT_NE(Oils()->FindCategoryByKey(pane->GetCurrentType()), nullptr);

  // The sticker spray also imports Photoshop brushes, and the pane menu
  // shown once for the oil brush is built again for it.
  program_->main_window = main_->GetWindowHandle();  // the menus' owner
  ui_.SetStringTable(ui_test::NewStringTable({{static_cast<uint32_t>(pp::kImportPSBrush), u"Import PS Brush..."}}));
  auto shown_offers_ps_brushes = [pane]() {
    // Clears the earlier records, so the last tracked menu is the one shown here. With no menu
    // tracked the answer is false.
    plat::HeadlessMenus::Reset();
    (void)pane->ShowPaneMenu(nullptr);
    const std::vector<plat::TrackedMenuRecord> menus = plat::HeadlessMenus::TrackedMenus();
    bool offered = false;
    for (const auto& item : menus.empty() ? std::vector<plat::MenuRecord::Item>() : menus.back().tree.items)
      offered = offered || static_cast<int32_t>(item.item.data) == pp::kImportPSBrush;
    return offered;
  };
  // Shown for the oil brush first, so that a built menu exists which the later change of tool has
  // to replace.
  EXPECT_FALSE(shown_offers_ps_brushes());
  // Assigned directly, so neither the manager nor the pane has been told yet; the entries already
  // follow, because the pane asks for the current tool when it lists them.
  current_id_ = static_cast<int32_t>(CommandToToolId(static_cast<CommandId>(pp::kStickerSprayCommand)));
  std::vector<int32_t> spray = plain;
  spray.push_back(pp::kImportPSBrush);
  EXPECT_EQ(entries(), spray);
  (void)pane->HandleMessage(0xFF000039u, &ui_, current_id_, 0, 1);
  // After the message the shown menu offers the entry too, so the menu built for the oil brush was
  // not used again.
  EXPECT_TRUE(shown_offers_ps_brushes());
  plat::HeadlessMenus::Reset();
}

TEST_F(PresetPaneTest, DockedItsCategoryPopUpIsOffForAToolWithoutPresets) {
  CTN5PresetPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(pane->SetListMode(1), kResultSuccess);
  CTN3Control* popup = pane->FindControl(resource_pane::kCategoryPopupList);
  ASSERT_NE(popup, nullptr);
  // The tool without presets comes first, so the second round also shows that the pop-up is
  // switched on again.
  for (const int32_t tool : {move_.GetToolId(), 4900}) {
    ToolBecomes(tool);
    (void)pane->HandleMessage(0xFF000039u, &ui_, tool, 0, 1);
    EXPECT_EQ(popup->IsActive(), tool == 4900 ? 1 : 0) << tool;
  }
}

TEST_F(PresetPaneTest, TheItemMenusToolboxEntryPutsThatPresetIntoTheToolbox) {
  CTN5PresetPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  auto* toolbox = new CTN4Toolbox();
  ui_.SetToolbox(toolbox);
  // Counted before anything is added, so the checks hold whatever presets the new toolbox starts
  // with.
  const size_t before = ToolboxPresets(toolbox).size();
  (void)pane->OnMenuChoice(pp::kItemMenu, pp::kAddToToolboxEntry);  // no item's menu open: nothing
  EXPECT_EQ(ToolboxPresets(toolbox).size(), before);
  ASSERT_EQ(pane->AddToToolbox(vCString(u"Mine"), vCString(u"Thin")), kResultSuccess);
  ASSERT_EQ(ToolboxPresets(toolbox).size(), before + 1);
  CTN4ToolboxPreset* added = ToolboxPresets(toolbox).back();
  EXPECT_EQ(added->tool_command, kOilBrush);
  EXPECT_EQ(added->item_name, vCString(u"Thin"));
  EXPECT_EQ(added->collection_name, vCString(u"Mine"));
  // A name the category does not hold adds nothing.
  ASSERT_EQ(pane->AddToToolbox(vCString(u"Mine"), vCString(u"thin")), kResultSuccess);
  // The name differs from Thin in the case of one letter. The call still returns success, so the
  // count is what shows that no item was added.
  EXPECT_EQ(ToolboxPresets(toolbox).size(), before + 1);
}

}  // namespace
}  // namespace preset_pane_test
