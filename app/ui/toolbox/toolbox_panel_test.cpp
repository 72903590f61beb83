#include "app/ui/toolbox/toolbox_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/menu_manager.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "platform/events.h"
#include "platform/menus.h"

namespace {

using namespace toolbox_panel;

TEST(ToolboxPanelGeometry, DropSlotsOfItemsAndSwatches) {
  struct Case {
    const char* what;
    DropSlot drop;
    int32_t slot, target;
  };
  // Three cells of 36 with a pixel between: an area of 110.
  const Case cases[] = {
      {"the second of three to just below the third", ItemDropSlot(108, 110, 3, 1), 3, 2},
      {"the second onto its own place", ItemDropSlot(38, 110, 3, 1), 1, 1},
      {"the third to the top", ItemDropSlot(0, 110, 3, 2), 0, 0},
      {"far below the end", ItemDropSlot(900, 110, 3, 0), 3, 2},
      {"a swatch of three cells to the last slot", SwatchListDropSlot(62, 93, 3, 0), 2, 1},
      {"a swatch up to the top", SwatchListDropSlot(1, 93, 3, 1), 0, 0},
      // A grid 184 wide has a pitch of 22; nine cells make two rows.
      {"the first chip to the third column", SwatchGridDropSlot({50, 5}, 184, 52, 9, 0), 2, 1},
      {"past the last cell of the second row", SwatchGridDropSlot({150, 30}, 184, 52, 9, 3), 8, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.drop.slot, c.slot) << c.what;
    EXPECT_EQ(c.drop.target, c.target) << c.what;
  }
}

TEST(ToolboxPanelGeometry, SwatchAreasAsAListOrAGrid) {
  struct Case {
    int32_t cells, names, height;
    Point last;
  };
  const Case cases[] = {
      {2, 0, 30, {26, 4}},  // one swatch and the add-swatch cell
      {2, 1, 63, {0, 32}},
      {9, 0, 52, {4, 26}},  // the ninth cell starts the second row
      {8, 0, 30, {158, 4}},
  };
  for (const Case& c : cases) {
    SwatchLayout layout;
    LayoutSwatchCells(c.cells, c.names, 184, &layout);
    EXPECT_EQ(layout.height, c.height) << c.cells << " cells, names " << c.names;
    ASSERT_EQ(layout.places.count, c.cells);
    EXPECT_EQ(layout.places.data[c.cells - 1].x, c.last.x) << c.cells;
    EXPECT_EQ(layout.places.data[c.cells - 1].y, c.last.y) << c.cells;
    layout.places.Free();
  }
}

class ToolboxPanelTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    // The section titles; "tracing" in lower case still sorts by letter.
    ui_test::LoadStrings(strings_, {{112160, u"Presets"},
                                    {2011, u"tracing Images"},
                                    {0xB2D0601Au, u"Colour Picker"},
                                    {0xB2D060DFu, u"Swatches"},
                                    {0xB2D05F1Du, u"Unnamed"}});
    previous_strings_ = GetGlobalStringTable();
    SetGlobalStringTable(&strings_);
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
    toolbox_ = new CTN4Toolbox();
    ui_.SetToolbox(toolbox_);
  }
  void TearDown() override {
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ui_.SetToolbox(nullptr);
    SetGlobalStringTable(previous_strings_);
    ResourceControlTest::TearDown();
  }
  CTN4ToolboxPanel* Open() {
    EXPECT_EQ(ui_.OpenPane(kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    return dynamic_cast<CTN4ToolboxPanel*>(ui_.GetPane(kPaneId));
  }
  CTN4ToolboxObject* Add(CTN4ToolboxObject* item) {
    toolbox_->AddObject(item, 1);
    return item;
  }
  CTN4ToolboxPicker* Picker(const char16_t* name) {
    auto* picker = new CTN4ToolboxPicker();
    picker->collection_name = vCString(u"Wheels");
    picker->item_name = vCString(name);
    return picker;
  }
  std::vector<std::u16string> SectionTitles(CTN4ToolboxPanel* panel) {
    std::vector<std::u16string> titles;
    for (int32_t i = 0; i < panel->GetSections().count; ++i) {
      auto* label = dynamic_cast<CTxWidget*>(panel->GetSections().data[i]->FindById(kSectionLabel));
      vCString text(u"?");
      if (label != nullptr) label->GetText(text);
      titles.push_back(text.c_str());
    }
    return titles;
  }
  std::u16string LabelOf(CWidget* cell, int32_t id) {
    auto* label = dynamic_cast<CTxWidget*>(cell != nullptr ? cell->FindById(id) : nullptr);
    vCString text(u"?");
    if (label != nullptr) label->GetText(text);
    return text.c_str();
  }

  ui_test::FakeBackbone backbone_;
  vCStringTable strings_;
  vCStringTable* previous_strings_ = nullptr;
  CTN4Toolbox* toolbox_ = nullptr;
};

TEST_F(ToolboxPanelTest, SectionsStackInTitleOrderAndFollowTheToolbox) {
  Add(Picker(u"Warm"));
  auto* tracing = new CTN4ToolboxTracing();
  Add(tracing);
  auto* preset = new CTN4ToolboxPreset();
  preset->item_name = vCString(u"Thick");
  Add(preset);
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsShown());
  EXPECT_EQ(SectionTitles(panel), (std::vector<std::u16string>{u"Colour Picker", u"Presets", u"tracing Images"}));
  for (int32_t i = 1; i < panel->GetSections().count; ++i) {
    const Rect above = panel->GetSections().data[i - 1]->GetFrame();
    EXPECT_EQ(panel->GetSections().data[i]->GetFrame().top, above.bottom + 1);
  }
  EXPECT_EQ(LabelOf(panel->FindItemCell(preset->GetSerial()), kItemLabel), u"Thick");

  // A new item gets its cell at once; the last of a kind takes its section.
  CTN4ToolboxObject* cold = Picker(u"Cold");
  toolbox_->AddObject(cold, 0);
  ASSERT_NE(panel->FindItemCell(cold->GetSerial()), nullptr);
  EXPECT_EQ(panel->FindItemCell(cold->GetSerial())->GetFrame().top, 37) << "below the first cell";
  toolbox_->RemoveObject(tracing->GetSerial(), 1);
  EXPECT_EQ(SectionTitles(panel), (std::vector<std::u16string>{u"Colour Picker", u"Presets"}));

  // Swatches come as their own section, in its place by title.
  ui_.GetSwatchManager()->AddSwatch(1, 0xFF336699u, vCString(u"Sea"), 1, nullptr);
  EXPECT_EQ(SectionTitles(panel), (std::vector<std::u16string>{u"Colour Picker", u"Presets", u"Swatches"}));

  toolbox_->ClearToolbox();
  EXPECT_EQ(panel->GetSections().count, 0);
  EXPECT_EQ(panel->GetList()->GetHeight(), 0);
}

TEST_F(ToolboxPanelTest, ClicksUseRemoveFoldAndPickColours) {
  CTN4ToolboxObject* warm = Add(Picker(u"Warm"));
  CTN3SwatchManager* swatches = ui_.GetSwatchManager();
  int32_t sea = -1;
  int32_t unset = -1;
  swatches->AddSwatch(1, 0xFF3366CCu, vCString(u"%%"), 0, &sea);
  swatches->AddSwatch(1, 0xFFFFFFu, vCString(u"Blank"), 0, &unset);
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);

  // With names hidden the swatches are a grid of chips.
  CWidget* swatch_section = panel->FindSection(toolbox::kSwatches, 0);
  ASSERT_NE(swatch_section, nullptr);
  EXPECT_EQ(swatch_section->FindById(kSectionArea)->GetHeight(), 30);

  backbone_.sent.clear();
  panel->ClickWidget(panel->FindSwatchCell(unset), 0);
  EXPECT_TRUE(backbone_.Notified(0xFF001189u).empty()) << "a colour never set gives nothing";
  panel->ClickWidget(panel->FindSwatchCell(sea), 0);
  ASSERT_EQ(backbone_.Notified(0xFF001189u).size(), 1u);

  panel->ClickWidget(panel->FindSwatchCell(unset), 1);
  EXPECT_EQ(swatches->CountSwatches(1), 1) << "Alt deletes without asking";
  EXPECT_EQ(panel->FindSwatchCell(unset), nullptr);

  CWidget* header = panel->FindSection(toolbox::kPicker, 0)->FindById(kSectionHeader);
  panel->ClickWidget(header, 0);
  EXPECT_EQ(panel->FindSection(toolbox::kPicker, 0)->GetHeight(), header->GetHeight()) << "folded";
  panel->ClickWidget(header, 0);
  EXPECT_GT(panel->FindSection(toolbox::kPicker, 0)->GetHeight(), header->GetHeight());

  panel->ClickWidget(panel->FindItemCell(warm->GetSerial()), 1);
  EXPECT_EQ(toolbox_->CountObjects(), 0);
  EXPECT_EQ(panel->FindSection(toolbox::kPicker, 0), nullptr);

  // The list mode names the unnamed swatch, dimmed.
  const int32_t names = 1;
  ui_.ExecuteCommand(0xB2DFA1E0u, ParamLow(ParamFromPointer(&names)), ParamHigh(ParamFromPointer(&names)), nullptr, 0);
  swatch_section = panel->FindSection(toolbox::kSwatches, 0);
  ASSERT_NE(swatch_section, nullptr);
  EXPECT_EQ(swatch_section->FindById(kSectionArea)->GetHeight(), 63);
  EXPECT_EQ(LabelOf(panel->FindSwatchCell(sea), kSwatchLabel), u"Unnamed");
}

TEST_F(ToolboxPanelTest, TheCellMenuRemovesItsItemAndThePanelMenuFoldsEverySection) {
  CTN4ToolboxObject* warm = Add(Picker(u"Warm"));
  auto* preset = new CTN4ToolboxPreset();
  preset->item_name = vCString(u"Thick");
  Add(preset);
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CTN3MenuManager* menus = ui_.GetMenuManager();
  ASSERT_NE(menus, nullptr);
  // The user's choice comes back as a posted message, as on the desktop.
  auto choose = [&](const std::vector<int32_t>& path, const std::function<void()>& show) {
    plat::HeadlessMenus::QueueChoice(path);
    show();
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, plat::kMenuCommandMessage, plat::kMenuCommandMessage, true)) {
      menus->OnMenuCommand(message);
    }
  };
  auto folded = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < panel->GetSections().count; ++i) {
      CWidget* section = panel->GetSections().data[i];
      n += section->GetHeight() == section->FindById(kSectionHeader)->GetHeight() ? 1 : 0;
    }
    return n;
  };
  choose({1}, [&] { panel->ShowPaneMenu(panel->GetRootWidget()); });
  EXPECT_EQ(folded(), 2) << "Collapse All";
  choose({0}, [&] { panel->ShowPaneMenu(panel->GetRootWidget()); });
  EXPECT_EQ(folded(), 0) << "Expand All";

  const uint32_t serial = warm->GetSerial();
  choose({0}, [&] { panel->ShowCellMenu(panel->FindItemCell(serial)); });
  EXPECT_EQ(toolbox_->FindObject(serial), nullptr) << "Remove from Toolbox";
  EXPECT_EQ(panel->FindSection(toolbox::kPicker, 0), nullptr);
  EXPECT_EQ(toolbox_->CountObjects(), 1);

  // Without sections the fold entries cannot be chosen.
  toolbox_->ClearToolbox();
  choose({1}, [&] { panel->ShowPaneMenu(panel->GetRootWidget()); });
  EXPECT_EQ(panel->GetSections().count, 0);
}

}  // namespace
