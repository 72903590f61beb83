// The swatch pane: its groups' cells in grid and list mode, clicks with and
// without modifiers, the drop places of a drag and the rename field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/panes/swatch_pane.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "platform/input_state.h"

namespace {

namespace sp = swatch_pane;

// Pins down the arithmetic of both layouts. Grid cells lie 22 apart starting from x 5 and y 4, and
// two rows come to a height of 4 + 44 + 5 - 1 = 52. List rows lie 31 apart, the 30 of a cell plus
// a gap of 1, and the last row has no gap after it, so three rows take 92. The add cell is
// included in the count passed in.
TEST(SwatchPanePlaces, TheNinthGridCellStartsASecondRowAndTheListStacksRows) {
  sp::GroupPlaces grid;
  sp::PlaceGroupCells(10, 0, &grid);  // nine swatches and the add cell
  ASSERT_EQ(grid.places.count, 10);
  EXPECT_EQ(grid.places.data[7].x, 5 + 7 * 22);
  EXPECT_EQ(grid.places.data[8].x, 5) << "the ninth cell at the row's start";
  EXPECT_EQ(grid.places.data[8].y, 4 + 22);
  EXPECT_EQ(grid.places.data[9].x, 5 + 22) << "the add cell after the last swatch";
  EXPECT_EQ(grid.height, 4 + 2 * 22 + 5 - 1);
  grid.places.Free();
  sp::GroupPlaces list;
  sp::PlaceGroupCells(3, 1, &list);
  ASSERT_EQ(list.places.count, 3);
  EXPECT_EQ(list.places.data[2].y, 2 * 31);
  EXPECT_EQ(list.height, 3 * 31 - 1);
  list.places.Free();
}

// Opens the real pane through the UI manager, so the tests see the cells follow the swatch
// manager's notices rather than calling the layout directly.
class SwatchPaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    plat::ResetInputStateForTesting();
    // Walks the pane list from its end, so that an entry leaving the list as its pane closes does
    // not shift the ones still to be visited.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  // Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
  // failed open therefore comes back as null, and each test has to check for it.
  CTN3SwatchPane* Open() {
    EXPECT_EQ(ui_.OpenPane(sp::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
    auto* pane = dynamic_cast<CTN3SwatchPane*>(ui_.GetPane(sp::kPaneId));
    EXPECT_NE(pane, nullptr);
    return pane;
  }
  int32_t Add(int32_t set, uint32_t colour, const char16_t* name) {
    int32_t id = -1;
    EXPECT_EQ(ui_.GetSwatchManager()->AddSwatch(set, colour, vCString(name), 1, &id), kResultSuccess);
    return id;
  }
  // The command receives the address of the parameter, split into two 32-bit halves, so that
  // address is good only for the length of this call. 0 gives the grid and 1 the list of names.
  void ShowNames(int32_t names) {
    const int64_t param = ParamFromPointer(&names);
    ui_.ExecuteCommand(0xB2DFA1E0u, ParamLow(param), ParamHigh(param), nullptr, 0);
  }
  CTN3SwatchManager* Swatches() { return ui_.GetSwatchManager(); }

  // Lives in the fixture, so it is destroyed only after TearDown has closed the panes.
  ui_test::FakeBackbone backbone_;
};

TEST_F(SwatchPaneTest, GroupsShowTheirSwatchesAndClicksPickCopyAndRemove) {
  ShowNames(0);
  std::vector<int32_t> global;
  // The unsigned product wraps, which gives nine different colours whose top byte runs from 0xFF
  // down to 0xF7 and never reaches zero.
  for (int32_t i = 0; i < 9; ++i) global.push_back(Add(0, 0xFF000010u * static_cast<uint32_t>(i + 1), u"%%"));
  // The tenth global swatch, the only one with a zero top byte, which is what makes its colour
  // count as unset.
  const int32_t unset = Add(0, 0x00FFFFFFu, u"Blank");
  const int32_t local = Add(1, 0xFF336699u, u"Sea");
  CTN3SwatchPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetHeader(0), nullptr);
  ASSERT_NE(pane->GetHeader(1), nullptr);
  CWidget* ninth = pane->FindCell(global[8]);
  ASSERT_NE(ninth, nullptr);
  EXPECT_EQ(ninth->GetPosition().x, 5);
  // One row down in the grid: 4 + 22.
  EXPECT_EQ(ninth->GetPosition().y, 26);
  EXPECT_EQ(pane->GetHeader(1)->GetFrame().top, pane->GetHeader(0)->GetFrame().bottom + 1) << "stacked";

  // A plain click sets the colour; the unset colour gives nothing.
  backbone_.sent.clear();
  pane->ClickSwatch(pane->FindCell(unset), 0, 0);
  EXPECT_TRUE(backbone_.Notified(0xFF001189u).empty());
  pane->ClickSwatch(pane->FindCell(local), 0, 0);
  // Exactly one notice also proves that the click on the unset swatch sent none, since the record
  // was cleared before both clicks.
  ASSERT_EQ(backbone_.Notified(0xFF001189u).size(), 1u);
  // Ctrl: a global swatch is copied into the painting's, a local one not.
  pane->ClickSwatch(pane->FindCell(global[0]), 0, 1);
  EXPECT_EQ(Swatches()->CountSwatches(1), 2);
  pane->ClickSwatch(pane->FindCell(local), 0, 1);
  EXPECT_EQ(Swatches()->CountSwatches(1), 2);
  // Alt removes it, and its cell goes.
  pane->ClickSwatch(pane->FindCell(global[3]), 1, 0);
  // Ten global swatches, the nine coloured ones and the blank one, less the one removed.
  EXPECT_EQ(Swatches()->CountSwatches(0), 9);
  EXPECT_EQ(pane->FindCell(global[3]), nullptr);
  EXPECT_NE(pane->FindCell(global[8]), nullptr);
  // The removal moves this swatch from index 8 to index 7, the last column of the first row, at x
  // 159.
  EXPECT_EQ(pane->FindCell(global[8])->GetPosition().x, 5 + 7 * 22) << "back on the first row";
}

TEST_F(SwatchPaneTest, ADropFindsItsGroupAndASwatchMovedLaterInItsGroupLandsOneEarlier) {
  ShowNames(1);
  const int32_t a = Add(0, 0xFF100000u, u"A");
  const int32_t b = Add(0, 0xFF200000u, u"B");
  const int32_t c = Add(0, 0xFF300000u, u"C");
  const int32_t sea = Add(1, 0xFF336699u, u"Sea");
  CTN3SwatchPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  (void)b;
  (void)c;
  int32_t group = 0;
  int32_t index = 0;
  // Outside every header: no target, and the manager moves nothing.
  pane->DropTarget(a, {5, 5000}, &group, &index, nullptr);
  EXPECT_EQ(group, -1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(Swatches()->MoveSwatch(a, -1, -1), kResultHandled);
  // Between B and C (the line after row 2 of the list): C's place less one.
  const Rect global = pane->GetHeader(0)->GetFrame();
  // A leaves index 0 as it moves, which shifts B and C down by one. The gap before C, index 2 as
  // drawn, is therefore index 1 in the finished order B, A, C.
  pane->DropTarget(a, {20, global.top + 2 * 31 + 1}, &group, &index, nullptr);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(index, 1);
  // Into the painting's group, before Sea.
  const Rect painting = pane->GetHeader(1)->GetFrame();
  // The swatch comes from the other group, so nothing in front of the gap goes away and the index
  // needs no correction.
  pane->DropTarget(a, {20, painting.top + 22 + 5}, &group, &index, nullptr);  // under its bar
  EXPECT_EQ(group, 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Swatches()->MoveSwatch(a, 0, CTN3SwatchManager::kLocalSet), kResultSuccess);
  // Made anew in the painting's group, with an id of its own.
  EXPECT_EQ(Swatches()->FindSwatch(a, nullptr, nullptr), nullptr);
  // The old id no longer finds anything, so the moved swatch has to be looked up by its place to
  // learn the new id.
  const int32_t moved = Swatches()->SwatchAt(1, 0)->id;
  EXPECT_EQ(Swatches()->SwatchAt(1, 0)->colour, 0xFF100000u);
  EXPECT_EQ(Swatches()->SwatchAt(1, 1)->id, sea);
  ASSERT_NE(pane->FindCell(moved), nullptr) << "the pane follows the move";
  EXPECT_EQ(pane->FindCell(a), nullptr);
  EXPECT_EQ(static_cast<int32_t>(pane->FindCell(moved)->GetUserData(sp::kGroupSlot)), 1);
}

TEST_F(SwatchPaneTest, ARenameKeepsTheTextAndAnEmptyOneLeavesTheSwatchUnnamed) {
  ShowNames(1);
  const int32_t sea = Add(0, 0xFF336699u, u"Sea");
  CTN3SwatchPane* pane = Open();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetNameFieldWidget(), nullptr);
  ASSERT_EQ(pane->BeginNameEdit(sea), kResultSuccess);
  EXPECT_EQ(pane->GetEditingSwatch(), sea);
  EXPECT_TRUE(pane->GetNameFieldWidget()->IsVisible());
  // The field is a control around an inner text widget. The same widget serves both edits below,
  // so it is looked up once.
  auto* entry = dynamic_cast<CTxEdWidget*>(pane->GetNameFieldWidget()->FindById(130502));
  ASSERT_NE(entry, nullptr);
  entry->SetText(vCString(u"Deep Sea"), 1, 0);
  ASSERT_EQ(pane->EndNameEdit(1), kResultSuccess);
  EXPECT_EQ(std::u16string(Swatches()->FindSwatch(sea, nullptr, nullptr)->name.c_str()), u"Deep Sea");
  EXPECT_FALSE(pane->GetNameFieldWidget()->IsVisible());

  ASSERT_EQ(pane->BeginNameEdit(sea), kResultSuccess);
  entry->SetText(vCString(u""), 1, 0);
  ASSERT_EQ(pane->EndNameEdit(1), kResultSuccess);
  // An emptied name is stored as the placeholder "%%", not as an empty string.
  EXPECT_EQ(std::u16string(Swatches()->FindSwatch(sea, nullptr, nullptr)->name.c_str()), u"%%");

  // In grid mode no name field opens.
  ShowNames(0);
  // The call reports success in grid mode too, so only the editing swatch staying at -1 shows that
  // no edit began.
  ASSERT_EQ(pane->BeginNameEdit(sea), kResultSuccess);
  EXPECT_EQ(pane->GetEditingSwatch(), -1);
}

}  // namespace
