#include "app/ui/toolbox/toolbox_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/controls/control_test_support.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/tool_preset.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/reference_pane.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/captioned_image_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget_effect.h"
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

// A canvas shown at zoom 1 at the top-left of the host, made the current
// canvas of the UI manager's own stencil manager, which places its stencils
// in the host. The stencils go before the canvas.
class ToolboxStencilCanvas {
 public:
  ToolboxStencilCanvas(CTN3FrisketManager* stencils, CWidget* host) : stencils_(stencils) {
    CProjectInfo project;
    project.width = 200;
    project.height = 150;
    EXPECT_EQ(canvas_.SetUp(project), kResultSuccess);
    canvas_.viewRect = Rect{0, 0, project.width, project.height};
    canvas_.zoom = 1.0f;
    canvas_.rotation = 0.0f;
    canvas_.viewWidget = &view_;
    canvas_.document = reinterpret_cast<CDocument*>(document_stand_in_);
    EXPECT_EQ(stencils_->Initialise(host), kResultSuccess);
    Current(&canvas_);
  }
  ~ToolboxStencilCanvas() {
    (void)stencils_->HandleMessage(stencil_msg::kDeleteAll, nullptr, 0, 0, 1);
    Current(nullptr);
    canvas_.viewWidget = nullptr;
    canvas_.document = nullptr;
  }
  ToolboxStencilCanvas(const ToolboxStencilCanvas&) = delete;
  ToolboxStencilCanvas& operator=(const ToolboxStencilCanvas&) = delete;

  // A bitmap stencil of the picture (taken) in the middle of the canvas.
  CFrisketWidget* Place(CImage8* picture) {
    return stencils_->AddStencil(picture, kStencilBitmap, kStencilMask, vCString(u"Stencil"), &canvas_, 100, 75);
  }

 private:
  void Current(CCanvas* canvas) {
    const int64_t param = ParamFromPointer(canvas);
    (void)stencils_->HandleMessage(stencil_msg::kCurrentCanvas, nullptr, ParamLow(param), ParamHigh(param), 1);
  }

  CTN3FrisketManager* stencils_;
  view_test::FakeViewWidget view_;
  CCanvas canvas_;
  // The stencils only tell documents apart by it.
  alignas(16) unsigned char document_stand_in_[16] = {};
};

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
    auto* panel = dynamic_cast<CTN4ToolboxPanel*>(ui_.GetPane(kPaneId));
    // The pane's window takes its size and draws, as the desktop has it.
    if (CPaletteWindow* window = panel != nullptr ? panel->GetWindow() : nullptr) {
      const plat::WindowRect placed = plat::ClientRect(window->GetWindowHandle());
      window->Resize(placed.right - placed.left, placed.bottom - placed.top);
      window->GetBackdrop()->InvalidateFrame(0);
      window->GetBackdrop()->Refresh();
    }
    return panel;
  }
  CTN4ToolboxObject* Add(CTN4ToolboxObject* item) {
    toolbox_->AddObject(item, 1);
    return item;
  }
  // A reference pane of a 40 by 20 picture of the colour, made by the
  // reference manager, and the toolbox's item for it; null on failure.
  CTN4ToolboxRef* AddReferenceItem(uint32_t colour, CTN2Reference** made) {
    CTN3ReferenceManager* references = ui_.GetReferenceManager();
    vCMemFile file;
    CImage image(40, 20);
    CImNav(&image).Fill(colour);
    if (references == nullptr || SaveImageToStream(&file, &image, vCString(u"PNG"), nullptr) != kResultSuccess ||
        file.Rewind() != kResultSuccess || references->CreateFromStream(&file, nullptr) != kResultSuccess) {
      ADD_FAILURE() << "the reference pane";
      return nullptr;
    }
    *made = references->GetReferenceAt(references->CountReferences() - 1);
    auto* item = new CTN4ToolboxRef();
    item->reference_serial = (*made)->serial;
    Add(item);
    return item;
  }
  // The picture of the item's cell, which holds its image; null otherwise.
  static CImWidget* CellPicture(CTN4ToolboxPanel* panel, const CTN4ToolboxObject* item) {
    CWidget* cell = panel->FindItemCell(item->GetSerial());
    auto* shown = cell != nullptr ? dynamic_cast<CImWidget*>(cell->FindById(kItemPicture)) : nullptr;
    return shown != nullptr && shown->GetImage() != nullptr ? shown : nullptr;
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

  // The screen point of a point of the widget.
  static Point ScreenOf(CWidget* widget, Point local) {
    widget->LocalToScreen(&local);
    return local;
  }
  // A left press on the cell as the user makes it, along the path.
  void PressCell(CTN4ToolboxPanel* panel, CWidget* cell, const std::vector<Point>& path) {
    PressAlong(panel->GetWindow()->GetBackdrop(), cell, {10, 10}, path);
  }
  // The order of the kind's group, by the items' names.
  std::vector<std::u16string> GroupNames(int32_t kind) {
    std::vector<std::u16string> names;
    const CTN4ToolboxObjectHolder* group = toolbox_->FindGroup(kind, 0);
    for (int32_t i = 0; group != nullptr && i < group->items.count; ++i) {
      vCString name;
      group->items.data[i]->GetDisplayName(&name);
      names.push_back(name.c_str());
    }
    return names;
  }
  std::vector<int32_t> LocalSwatchIds() {
    std::vector<int32_t> ids;
    CTN3SwatchManager* swatches = ui_.GetSwatchManager();
    for (int32_t i = 0; i < swatches->CountSwatches(1); ++i) ids.push_back(swatches->SwatchAt(1, i)->id);
    return ids;
  }
  int32_t AddSwatch(uint32_t colour, const char16_t* name) {
    int32_t id = -1;
    ui_.GetSwatchManager()->AddSwatch(1, colour, vCString(name), 0, &id);
    return id;
  }
  void ShowNames(int32_t names) {
    ui_.ExecuteCommand(0xB2DFA1E0u, ParamLow(ParamFromPointer(&names)), ParamHigh(ParamFromPointer(&names)), nullptr,
                       0);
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
  EXPECT_EQ(panel->FindItemCell(cold->GetSerial())->GetFrame().top, 53) << "below the first cell";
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
  EXPECT_NE(panel->FindSwatchCell(sea), nullptr) << "the swatch left keeps its cell";
  ASSERT_NE(panel->FindSection(toolbox::kSwatches, 0), nullptr);

  CWidget* header = panel->FindSection(toolbox::kPicker, 0)->FindById(kSectionHeader);
  panel->ClickWidget(header, 0);
  EXPECT_EQ(panel->FindSection(toolbox::kPicker, 0)->GetHeight(), header->GetHeight()) << "folded";
  panel->ClickWidget(header, 0);
  EXPECT_GT(panel->FindSection(toolbox::kPicker, 0)->GetHeight(), header->GetHeight());

  panel->ClickWidget(panel->FindItemCell(warm->GetSerial()), 1);
  EXPECT_EQ(toolbox_->CountObjects(), 0);
  EXPECT_EQ(panel->FindSection(toolbox::kPicker, 0), nullptr);

  // The list mode names the unnamed swatch, dimmed.
  ShowNames(1);
  swatch_section = panel->FindSection(toolbox::kSwatches, 0);
  ASSERT_NE(swatch_section, nullptr);
  EXPECT_EQ(swatch_section->FindById(kSectionArea)->GetHeight(), 63);
  EXPECT_EQ(LabelOf(panel->FindSwatchCell(sea), kSwatchLabel), u"Unnamed");

  // Emptying the local set takes every cell and the section with them.
  swatches->ClearSet(1, 1);
  EXPECT_EQ(panel->FindSwatchCell(sea), nullptr);
  EXPECT_EQ(panel->FindSection(toolbox::kSwatches, 0), nullptr);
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


TEST(ToolboxPanelGeometry, ScrollingShowsAWholeCellWithTheLeastMove) {
  EXPECT_EQ(ScrollToShow(0, 10, 62, 292), 0) << "already shown";
  EXPECT_EQ(ScrollToShow(0, 270, 322, 292), -30) << "below: up by the excess";
  EXPECT_EQ(ScrollToShow(-100, -20, 32, 292), -80) << "above: down to its top";
}

TEST_F(ToolboxPanelTest, APressThatMovesMoreThanFourPixelsDragsTheItemInsideItsGroup) {
  CTN4ToolboxObject* a = Add(Picker(u"A"));
  CTN4ToolboxObject* b = Add(Picker(u"B"));
  Add(Picker(u"C"));
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CWidget* area = panel->FindSection(toolbox::kPicker, 0)->FindById(kSectionArea);
  ASSERT_EQ(area->GetHeight(), 158) << "three cells of 52 with a pixel between";
  const int32_t children = panel->GetRootWidget()->GetChildCount();

  // The second of three to just below the third: the end of its group.
  CWidget* cell = panel->FindItemCell(b->GetSerial());
  const Point start = ScreenOf(cell, {10, 10});
  PressCell(panel, cell, {{start.x, start.y + 5}, ScreenOf(area, {20, 157}), ScreenOf(area, {21, 157})});
  EXPECT_EQ(GroupNames(toolbox::kPicker), (std::vector<std::u16string>{u"A", u"C", u"B"}));
  cell = panel->FindItemCell(b->GetSerial());
  EXPECT_EQ(cell->GetFrame().top, 106);
  EXPECT_EQ(cell->GetOpacity(), 255u);
  EXPECT_EQ(panel->GetRootWidget()->GetChildCount(), children) << "the drag picture and the marker are gone";

  // Onto its own place, or never into the section: nothing moves.
  cell = panel->FindItemCell(a->GetSerial());
  PressCell(panel, cell, {ScreenOf(cell, {10, 16}), ScreenOf(cell, {10, 30})});
  PressCell(panel, cell, {ScreenOf(panel->GetRootWidget(), {200, 5})});
  EXPECT_EQ(GroupNames(toolbox::kPicker), (std::vector<std::u16string>{u"A", u"C", u"B"}));
}

TEST_F(ToolboxPanelTest, SwatchesAreClickedOrDraggedInTheGridAndTheList) {
  const int32_t ink = AddSwatch(0xFF102030u, u"Ink");
  const int32_t sea = AddSwatch(0xFF3366CCu, u"Sea");
  const int32_t sun = AddSwatch(0xFFFFCC00u, u"Sun");
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CWidget* area = panel->FindSection(toolbox::kSwatches, 0)->FindById(kSectionArea);
  CWidget* cell = panel->FindSwatchCell(ink);
  const Point start = ScreenOf(cell, {10, 10});

  // Four pixels is still a click: the colour is picked. Five is a drag,
  // here back onto its own place.
  backbone_.sent.clear();
  PressCell(panel, cell, {{start.x + 4, start.y}});
  EXPECT_EQ(backbone_.Notified(0xFF001189u).size(), 1u);
  PressCell(panel, cell, {{start.x + 5, start.y}});
  EXPECT_EQ(backbone_.Notified(0xFF001189u).size(), 1u);
  EXPECT_EQ(LocalSwatchIds(), (std::vector<int32_t>{ink, sea, sun}));

  // In the grid, to before the add-swatch cell: the end of the set.
  PressCell(panel, cell, {{start.x + 5, start.y}, ScreenOf(area, {70, 10})});
  EXPECT_EQ(LocalSwatchIds(), (std::vector<int32_t>{sea, sun, ink}));

  // In the list, the last to the top.
  ShowNames(1);
  cell = panel->FindSwatchCell(ink);
  ASSERT_NE(cell, nullptr);
  PressCell(panel, cell, {ScreenOf(cell, {10, 20}), ScreenOf(area, {20, 1})});
  EXPECT_EQ(LocalSwatchIds(), (std::vector<int32_t>{ink, sea, sun}));
}

TEST_F(ToolboxPanelTest, ASwatchIsRenamedInPlace) {
  const int32_t sea = AddSwatch(0xFF3366CCu, u"%%");
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CWidget* field = panel->GetNameField();
  ASSERT_NE(field, nullptr);
  auto* entry = dynamic_cast<CTxImWidget*>(field->FindById(kNameEntry));
  ASSERT_NE(entry, nullptr);
  CBackdrop* backdrop = panel->GetWindow()->GetBackdrop();
  auto key = [&](int32_t code) {
    CWidget* out = nullptr;
    EXPECT_EQ(backdrop->DispatchKeyDown(&out, code), 0);
  };
  auto name = [&] { return std::u16string(ui_.GetSwatchManager()->FindSwatch(sea, nullptr, nullptr)->name.c_str()); };
  auto entry_text = [&] {
    vCString text;
    entry->GetText(text);
    return std::u16string(text.c_str());
  };

  // With the names hidden there is no name to edit.
  EXPECT_EQ(panel->EditSwatchName(sea, 1), kResultSuccess);
  EXPECT_EQ(field->IsVisible(), 0);
  panel->HandleMessage(0xFF001162u, &ui_, sea, 0, 1);
  EXPECT_EQ(field->IsVisible(), 0);

  // The field opens over the cell with the unnamed text and takes the keys;
  // confirmed unchanged, the swatch stays unnamed.
  ShowNames(1);
  ASSERT_EQ(panel->EditSwatchName(sea, 1), kResultSuccess);
  ASSERT_EQ(field->IsVisible(), 1);
  EXPECT_EQ(entry_text(), u"Unnamed");
  EXPECT_EQ(TopModalWidget(), entry);
  EXPECT_EQ(field->GetUserData(kSerialSlot), sea);
  Rect over{0, 0, field->GetWidth(), field->GetHeight()};
  field->LocalRectToRoot(&over);
  CWidget* cell = panel->FindSwatchCell(sea);
  Rect under{0, 0, cell->GetWidth(), cell->GetHeight()};
  cell->LocalRectToRoot(&under);
  EXPECT_EQ(over.top + over.bottom, under.top + under.bottom) << "centred on the cell";
  key(13);
  EXPECT_EQ(field->IsVisible(), 0);
  EXPECT_EQ(TopModalWidget(), nullptr);
  EXPECT_EQ(name(), u"%%");

  // A name typed and confirmed; Escape keeps it; a press elsewhere keeps
  // what was typed.
  panel->HandleMessage(0xFF001162u, &ui_, sea, 0, 1);
  ASSERT_EQ(field->IsVisible(), 1);
  entry->SetText(vCString(u"Sky"), 1, 0);
  key(13);
  EXPECT_EQ(name(), u"Sky");
  EXPECT_EQ(LabelOf(panel->FindSwatchCell(sea), kSwatchLabel), u"Sky");
  panel->EditSwatchName(sea, 1);
  EXPECT_EQ(entry_text(), u"Sky");
  entry->SetText(vCString(u"Cloud"), 1, 0);
  key(27);
  EXPECT_EQ(name(), u"Sky");
  panel->EditSwatchName(sea, 1);
  entry->SetText(vCString(u"Deep"), 1, 0);
  entry->DispatchMessage(kPressedOutsideLeft, nullptr, 0, 0);
  EXPECT_EQ(name(), u"Deep");
  EXPECT_EQ(field->IsVisible(), 0);

  // Only the UI manager's or the panel's own notice of a new swatch opens
  // the field.
  panel->HandleMessage(0xFF001162u, &backbone_, sea, 0, 1);
  EXPECT_EQ(field->IsVisible(), 0);
}

TEST_F(ToolboxPanelTest, ThePresetJustAppliedToTheCurrentToolIsLit) {
  auto preset = [&](int32_t tool, const char16_t* category, const char16_t* name) {
    auto* item = new CTN4ToolboxPreset();
    item->tool_command = tool;
    item->collection_name = vCString(category);
    item->item_name = vCString(name);
    return Add(item);
  };
  CTN4ToolboxObject* thick = preset(0xB2DFA071, u"Brushes", u"Thick");
  CTN4ToolboxObject* thin = preset(0xB2DFA071, u"Brushes", u"Thin");
  CTN4ToolboxObject* elsewhere = preset(0xB2DFA072, u"Brushes", u"Thin");
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  int32_t current_tool = 0;
  int32_t other_tool = 0;
  backbone_.answer = [&](uint32_t message, int64_t param, int32_t set) {
    if (message == 0xFF00110Cu && set == 0) *reinterpret_cast<void**>(param) = &current_tool;
    return kResultSuccess;
  };
  auto strengths = [&](CTN4ToolboxObject* item) {
    CWidget* cell = panel->FindItemCell(item->GetSerial());
    return std::vector<int32_t>{static_cast<int32_t>(cell->GetEffect1(0)->GetOpacity()),
                                static_cast<int32_t>(cell->GetEffect2(0)->GetOpacity())};
  };
  const std::vector<int32_t> unlit{0, 0};
  const std::vector<int32_t> lit{100, 220};

  // Its file's name and its folder's, letter case aside, and its tool.
  CTN3ToolPreset applied;
  applied.SetTool(static_cast<int32_t>(0xB2DFA071u));
  const vCFRef thin_file(vCString(u"C:\\Presets\\brushes\\THIN.tpr"));
  ASSERT_EQ(applied.SetFileRef(&thin_file), kResultSuccess);
  const int64_t tool = ParamFromPointer(&current_tool);
  panel->HandleMessage(0xFF001120u, &applied, ParamLow(tool), ParamHigh(tool), 1);
  EXPECT_EQ(strengths(thin), lit);
  EXPECT_EQ(strengths(thick), unlit);
  EXPECT_EQ(strengths(elsewhere), unlit);

  // A setting of a tool that is not the current one changes nothing.
  const vCFRef thick_file(vCString(u"C:\\Presets\\Brushes\\Thick.tpr"));
  ASSERT_EQ(applied.SetFileRef(&thick_file), kResultSuccess);
  const int64_t other = ParamFromPointer(&other_tool);
  panel->HandleMessage(0xFF001120u, &applied, ParamLow(other), ParamHigh(other), 1);
  EXPECT_EQ(strengths(thin), lit);
  panel->HandleMessage(0xFF001120u, &applied, ParamLow(tool), ParamHigh(tool), 1);
  EXPECT_EQ(strengths(thin), unlit);
  EXPECT_EQ(strengths(thick), lit);
}

TEST_F(ToolboxPanelTest, LayerPreviewsFitThePaintingAndFollowTheCurrentLayer) {
  CProjectInfo painting;
  painting.width = 100;
  painting.height = 400;
  int32_t current = 1;
  const int32_t ids[] = {11, 12};
  backbone_.answer = [&](uint32_t message, int64_t param, int32_t set) {
    if (set != 0) return kResultSuccess;
    if (message == 0xFF000005u) *reinterpret_cast<CProjectInfo**>(param) = &painting;
    if (message == kMessageCurrentLayerIndex) *reinterpret_cast<int32_t*>(param) = current;
    auto* record = reinterpret_cast<LayerPropertyParam*>(param);
    if (message == kMessageLayerUniqueId && record->index >= 0 && record->index < 2) record->second = ids[record->index];
    if (message == kMessageIndexOfLayerById) record->SetInteger(record->second == 11 ? 0 : record->second == 12 ? 1 : -1);
    return kResultSuccess;
  };
  CTN4ToolboxLayer* layers[2];
  for (int32_t i = 0; i < 2; ++i) {
    layers[i] = new CTN4ToolboxLayer();
    layers[i]->layer_id = ids[i];
    Add(layers[i]);
  }
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  auto picture = [&](int32_t i) { return panel->FindItemCell(layers[i]->GetSerial())->FindById(kItemPicture); };
  EXPECT_EQ(picture(0)->GetWidth(), 12);
  EXPECT_EQ(picture(0)->GetHeight(), 50);
  EXPECT_EQ(panel->GetCurrentLayerCell(), panel->FindItemCell(layers[1]->GetSerial()));

  // A painting that fits keeps its size; the current layer follows.
  CProjectInfo small;
  small.width = 40;
  small.height = 30;
  const int64_t description = ParamFromPointer(&small);
  current = 0;
  panel->HandleMessage(0xFF000002u, nullptr, ParamLow(description), ParamHigh(description), 1);
  EXPECT_EQ(picture(1)->GetWidth(), 40);
  EXPECT_EQ(picture(1)->GetHeight(), 30);
  EXPECT_EQ(panel->GetCurrentLayerCell(), panel->FindItemCell(layers[0]->GetSerial()));
  panel->HandleMessage(0xFF001005u, nullptr, 1, 0, 1);
  EXPECT_EQ(panel->GetCurrentLayerCell(), panel->FindItemCell(layers[1]->GetSerial()));
  toolbox_->RemoveObject(layers[1]->GetSerial(), 1);
  EXPECT_EQ(panel->GetCurrentLayerCell(), nullptr);
}

TEST_F(ToolboxPanelTest, TheListScrollsToANewCellAndWhileADragIsHeldAboveIt) {
  CTN4ToolboxObject* first = Add(Picker(u"A"));
  for (const char16_t* name : {u"B", u"C", u"D", u"E", u"F", u"G"}) Add(Picker(name));
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CWidget* list = panel->GetList();
  CWidget* frame = panel->GetListFrame();
  ASSERT_GT(list->GetHeight(), frame->GetHeight());
  EXPECT_EQ(list->GetFrame().top, 0);
  const int32_t thumb_at_top = panel->GetScrollBar()->GetThumb()->GetFrame().top;

  // A new item of a folded section opens it and comes into view.
  CWidget* header = panel->FindSection(toolbox::kPicker, 0)->FindById(kSectionHeader);
  panel->ClickWidget(header, 0);
  CTN4ToolboxObject* last = Picker(u"H");
  toolbox_->AddObject(last, 0);
  EXPECT_GT(panel->FindSection(toolbox::kPicker, 0)->GetHeight(), header->GetHeight());
  Rect shown{0, 0, 1, 1};
  CWidget* cell = panel->FindItemCell(last->GetSerial());
  shown.right = cell->GetWidth();
  shown.bottom = cell->GetHeight();
  cell->LocalRectToRoot(&shown);
  frame->RootRectToLocal(&shown);
  EXPECT_EQ(shown.bottom, frame->GetHeight());
  EXPECT_LT(list->GetFrame().top, 0);
  EXPECT_GT(panel->GetScrollBar()->GetThumb()->GetFrame().top, thumb_at_top);

  // Back to the first, just below its section's title; then a drag held
  // above the frame, beside the section, scrolls on up to the top, faster
  // the longer it is held, and drops nothing.
  panel->ScrollToCell(panel->FindItemCell(first->GetSerial()), 0);
  EXPECT_EQ(list->GetFrame().top, -22);
  cell = panel->FindItemCell(last->GetSerial());
  panel->ScrollToCell(cell, 0);
  std::vector<Point> above;
  for (int32_t i = 0; i < 150; ++i) above.push_back(ScreenOf(frame, {190 - i % 2, -10}));
  PressCell(panel, cell, above);
  EXPECT_EQ(list->GetFrame().top, 0);
  EXPECT_EQ(GroupNames(toolbox::kPicker),
            (std::vector<std::u16string>{u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"}));
}

// The panel's own button and scroll bar take presses before any cell has
// passed its events down through the frame: on an empty panel, a click on
// "Add Swatch" asks for the current colour to be added as a swatch.
TEST_F(ToolboxPanelTest, AClickOnAddSwatchInAnEmptyPanelAsksForOne) {
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CWidget* add = panel->GetRootWidget()->FindById(150556);
  ASSERT_NE(add, nullptr);
  for (const int32_t id : {150556, 130470}) {
    CWidget* widget = panel->GetRootWidget()->FindById(id);
    ASSERT_NE(widget, nullptr) << id;
    for (CWidget* w = widget; w != nullptr; w = w->GetParent())
      EXPECT_NE(w->GetEventMask() & kMaskLeft, 0u) << id << ": a press reaches it through " << w->GetResourceId();
  }
  Point at{20, 10};
  add->LocalToRoot(&at);
  app_.cursor = ScreenOf(add, {20, 10});
  app_.button_down = true;
  app_.hook = [&] { app_.button_down = false; };
  CBackdrop* backdrop = panel->GetWindow()->GetBackdrop();
  backdrop->UpdateHover();
  CWidget* out = nullptr;
  backdrop->DispatchLeftDown(&out, at);
  app_.hook = nullptr;
  EXPECT_EQ(ui_.commands, (std::vector<CommandId>{0xB2DFA0E4u}));  // "Add Current Colour As Local Swatch"
}

// A reference's cell menu: its removal, then the pane's own menu, whose
// entries go to the pane and whose "Add to Toolbox" is greyed.
TEST_F(ToolboxPanelTest, AReferenceCellsMenuIsThePanesOwnUnderItsRemoval) {
  const ui_test::AppStrings strings({{0xB2D060D8u, u"Remove from Toolbox"}, {0xB2D05E19u, u"-"}});
  CTN3ReferenceManager* references = ui_.GetReferenceManager();
  CTN2Reference* reference = nullptr;
  CTN4ToolboxRef* item = AddReferenceItem(0, &reference);
  ASSERT_NE(item, nullptr);
  const uint32_t serial = item->GetSerial();
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CTN3MenuManager* menus = ui_.GetMenuManager();
  auto choose = [&](const std::vector<int32_t>& path) {
    plat::HeadlessMenus::Reset();
    plat::HeadlessMenus::QueueChoice(path);
    panel->ShowCellMenu(panel->FindItemCell(serial));
    plat::Message message;
    while (plat::PeekMessage(message, nullptr, plat::kMenuCommandMessage, plat::kMenuCommandMessage, true)) {
      menus->OnMenuCommand(message);
    }
  };
  // Remove, a separator, then the pane's menu: reset size, reset view,
  // tracing, grid, hide, add to toolbox, ...
  ASSERT_TRUE(reference->IsReferenceShown());
  choose({6});
  EXPECT_FALSE(reference->IsReferenceShown()) << "the pane's hide entry hides it";
  choose({7});
  const std::vector<plat::TrackedMenuRecord> tracked = plat::HeadlessMenus::TrackedMenus();
  ASSERT_EQ(tracked.size(), 1u);
  ASSERT_GT(tracked[0].tree.items.size(), 7u);
  EXPECT_NE(tracked[0].tree.items[7].item.state, 0u) << "its add entry is greyed";
  EXPECT_EQ(toolbox_->CountObjects(), 1);
  choose({0});
  EXPECT_EQ(toolbox_->FindObject(serial), nullptr) << "Remove from Toolbox";
  EXPECT_EQ(references->CountReferences(), 1) << "the pane stays";
  references->DeleteAllReferences();
  ui_.FlushClosedPanes();
}

// A reference's cell shows its pane's picture as the picture changes: the
// pane tells it changed, and the cell draws it anew.
TEST_F(ToolboxPanelTest, AReferenceCellFollowsItsPanesPicture) {
  CTN3ReferenceManager* references = ui_.GetReferenceManager();
  auto picture = [](uint32_t colour) {
    auto* image = new CImage(40, 20);
    CImNav(image).Fill(colour);
    return image;
  };
  CTN2Reference* reference = nullptr;
  CTN4ToolboxRef* item = AddReferenceItem(0xFFFF0000u, &reference);
  ASSERT_NE(item, nullptr);
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CImWidget* shown = CellPicture(panel, item);
  ASSERT_NE(shown, nullptr);
  auto middle = [&] {
    CImNav nav(shown->GetImage());
    return nav.GetRow(nav.GetHeight() / 2)[nav.GetWidth() / 2] & 0xFFFFFFu;
  };
  EXPECT_EQ(middle(), 0xFF0000u) << "the pane's picture";

  reference->SetImage(picture(0xFF0000FFu));
  ASSERT_EQ(reference->RenderView(0), kResultSuccess);
  const int32_t refreshes = panel->GetWindow()->GetBackdrop()->GetRefreshCount();
  panel->HandleMessage(reference_msg::kChanged, reference, 0, 0, 1);
  EXPECT_EQ(middle(), 0x0000FFu) << "the new picture";
  EXPECT_GT(panel->GetWindow()->GetBackdrop()->GetRefreshCount(), refreshes) << "on the screen";
  // Another pane's change leaves the cell as it is.
  reference->SetImage(picture(0xFF00FF00u));
  ASSERT_EQ(reference->RenderView(0), kResultSuccess);
  panel->HandleMessage(reference_msg::kChanged, panel, 0, 0, 1);
  EXPECT_EQ(middle(), 0x0000FFu);
  references->DeleteAllReferences();
  ui_.FlushClosedPanes();
}

// A stencil's cell shows the stencil as it is drawn now: the stencil says
// it was drawn anew, and the cell draws its preview again.
TEST_F(ToolboxPanelTest, AStencilCellFollowsTheStencilsLook) {
  ToolboxStencilCanvas canvas(ui_.GetFrisketManager(), root_);
  // Covered on the left, open on the right.
  auto* picture = new CImage8(40, 20);
  CImNav8 nav(picture);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) nav.GetRow(y)[x] = x < 20 ? 255 : 0;
  CFrisketWidget* stencil = canvas.Place(picture);
  ASSERT_NE(stencil, nullptr);
  auto* item = new CTN4ToolboxStencil();
  item->stencil_serial = static_cast<uint32_t>(stencil->Idx);
  Add(item);
  CTN4ToolboxPanel* panel = Open();
  ASSERT_NE(panel, nullptr);
  CImWidget* shown = CellPicture(panel, item);
  ASSERT_NE(shown, nullptr);
  // The coverage a quarter in from the left and from the right.
  auto sides = [&] {
    CImNav nav(shown->GetImage());
    const CPixel* row = nav.GetRow(nav.GetHeight() / 2);
    return std::pair<uint32_t, uint32_t>{row[nav.GetWidth() / 4] >> 24, row[nav.GetWidth() * 3 / 4] >> 24};
  };
  const auto [left, right] = sides();
  EXPECT_GT(left, right + 100) << "covered on the left";

  // Half a turn puts the covered half on the right.
  backbone_.sent.clear();
  ASSERT_EQ(stencil->SetRotation(0.5f, 0, 1), kResultSuccess);
  ASSERT_EQ(backbone_.Notified(stencil_msg::kRendered).size(), 1u);
  ASSERT_EQ(backbone_.Notified(stencil_msg::kRendered)[0].sender, stencil);
  const int32_t refreshes = panel->GetWindow()->GetBackdrop()->GetRefreshCount();
  panel->HandleMessage(stencil_msg::kRendered, stencil, 0, 0, 1);
  const auto [turned_left, turned_right] = sides();
  EXPECT_GT(turned_right, turned_left + 100) << "the turned stencil";
  EXPECT_GT(panel->GetWindow()->GetBackdrop()->GetRefreshCount(), refreshes) << "on the screen";
  // The message from anything else leaves the cell as it is.
  ASSERT_EQ(stencil->SetRotation(0.0f, 0, 1), kResultSuccess);
  panel->HandleMessage(stencil_msg::kRendered, panel, 0, 0, 1);
  EXPECT_EQ(sides(), (std::pair<uint32_t, uint32_t>{turned_left, turned_right}));
}

}  // namespace
