// The workbench built from the program's own layouts: panes docked into its
// side panels in the order of the drop, laid out 1 unit apart, put back in a
// saved order and taken out again; the bars slid out and back, and the part
// of the window they leave the canvas; panes dragged onto the sides, the bar
// fields and the workbench menu.
#include "app/ui/toolbox/workbench.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/menu_bar.h"
#include "app/ui/panel_state_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/panes/pane_test_support.h"
#include "app/ui/ui_setup_records.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/rounded_rect_widget.h"

namespace {

using namespace workbench;

// A pane with a root of its height of its own, which records how the
// workbench treats it.
class DockingPane : public CTN5Pane {
 public:
  DockingPane(int32_t id, int32_t height) {
    paneId = id;
    rootWidget = new CWidget();
    rootWidget->SetSize(180, height, 0);
  }
  ~DockingPane() override {
    (void)rootWidget->DetachFromParent(0);
    rootWidget->destroy(1);
    rootWidget = nullptr;
  }
  // Into the side's scroll area, as a pane docks.
  ResultCode DockInto(vCCmdTarget*, CWidget* host, int32_t) override {
    if (refuse != kResultSuccess) return refuse;
    (void)rootWidget->DetachFromParent(0);
    return host->AddChild(rootWidget, 0);
  }
  ResultCode Float(int32_t, int32_t) override {
    ++floated;
    return kResultSuccess;
  }
  ResultCode StorePanelState() override {
    ++stored;
    return kResultSuccess;
  }
  int32_t Y() const { return rootWidget->GetFrame().top; }
  ResultCode refuse = kResultSuccess;
  int32_t floated = 0;
  int32_t stored = 0;
};

class WorkbenchTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    root_->SetSize(1000, 700, 0);
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == kCanvasInset && set == 1)
        insets_.push_back(*reinterpret_cast<CanvasInsetRecord*>(static_cast<intptr_t>(param)));
      return kResultSuccess;
    };
    bench_ = new CTN4Workbench();
    ASSERT_EQ(bench_->CreateBars(root_), kResultSuccess);
  }
  void TearDown() override {
    delete bench_;
    ResourceControlTest::TearDown();
  }
  // The panes' ids in the side's order.
  std::vector<int32_t> Order(int32_t side) const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < bench_->GetPanes(side).count; ++i) out.push_back(bench_->GetPanes(side).data[i]->GetPaneId());
    return out;
  }
  ResultCode Dock(DockingPane& pane, int32_t side, int32_t y) {
    return bench_->DockPane(DockRecord{&pane, side, 0, 0, y});
  }

  ui_test::FakeBackbone backbone_;
  std::vector<CanvasInsetRecord> insets_;
  CTN4Workbench* bench_ = nullptr;
};

TEST_F(WorkbenchTest, APaneDropsBeforeThePaneWhoseMiddleLiesBelowThePoint) {
  DockingPane a(1, 100), b(2, 100), c(3, 50), d(4, 50);
  ASSERT_EQ(Dock(a, kRight, 0), kResultSuccess);
  ASSERT_EQ(bench_->HasSide(kRight), 1) << "made for the first pane";
  ASSERT_EQ(Dock(b, kRight, 1000), kResultSuccess);
  EXPECT_EQ(a.Y(), 1);
  EXPECT_EQ(b.Y(), 102) << "1 from the top, 1 apart";
  // The lower half of the second pane: third. Its upper half: second.
  ASSERT_EQ(Dock(c, kRight, 160), kResultSuccess);
  EXPECT_EQ(Order(kRight), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(Dock(d, kRight, 110), kResultSuccess);
  EXPECT_EQ(Order(kRight), (std::vector<int32_t>{1, 4, 2, 3}));
  EXPECT_EQ(d.Y(), 102);
  EXPECT_EQ(b.Y(), 153);
  EXPECT_EQ(c.Y(), 254);
  EXPECT_EQ(bench_->SideOfPaneId(4), kRight);
  EXPECT_EQ(bench_->IndexOfPane(-1, &b), 2);

  DockingPane e(5, 40);
  EXPECT_EQ(bench_->DockPane(DockRecord{&e, 3, 0, 0, 0}), kResultBadParameter);
  EXPECT_EQ(bench_->DockPane(DockRecord{nullptr, kLeft, 0, 0, 0}), kResultSuccess);
  EXPECT_EQ(bench_->HasSide(kLeft), 0);
}

TEST_F(WorkbenchTest, BarsAreMadeOnlyInAWindow) {
  CTN4Workbench loose;
  EXPECT_EQ(loose.CreateBars(nullptr), kResultCreateFailed);
  EXPECT_EQ(loose.GetRoot(), nullptr);
  EXPECT_EQ(loose.IsTopBarShown(), 0);
}

TEST_F(WorkbenchTest, UndockingTheLastPaneClosesItsSide) {
  DockingPane a(1, 100), b(2, 60);
  ASSERT_EQ(Dock(a, kLeft, 0), kResultSuccess);
  ASSERT_EQ(Dock(b, kLeft, 1000), kResultSuccess);
  bench_->UndockPane(1);
  EXPECT_EQ(Order(kLeft), std::vector<int32_t>{2});
  EXPECT_EQ(b.Y(), 1) << "laid out again from the top";
  bench_->UndockPane(99);  // no side holds it
  EXPECT_EQ(Order(kLeft), std::vector<int32_t>{2});
  bench_->UndockPane(2);
  EXPECT_EQ(bench_->HasSide(kLeft), 0);
  EXPECT_EQ(bench_->GuideStripOffset().x, 0);
}

TEST_F(WorkbenchTest, TheSavedOrderComesBackAndUnsavedPanesFollow) {
  DockingPane a(10, 30), b(20, 30), c(30, 30), d(40, 30);
  for (DockingPane* pane : {&a, &b, &c, &d}) ASSERT_EQ(Dock(*pane, kRight, 1000), kResultSuccess);
  vCArray<SavedDockPlace> saved;
  for (const SavedDockPlace place : {SavedDockPlace{30, 0}, SavedDockPlace{10, 2}, SavedDockPlace{99, 1},
                                     SavedDockPlace{20, 0}})
    (void)saved.Add(place);
  bench_->RestoreSideOrder(kRight, saved);
  saved.Free();
  // 30 first, 10 at index 2 with the gap of the missing pane closed, then
  // those the saved list did not place (20 found its place taken).
  EXPECT_EQ(Order(kRight), (std::vector<int32_t>{30, 10, 20, 40}));
  EXPECT_EQ(c.Y(), 1);
  EXPECT_EQ(a.Y(), 32);
  for (DockingPane* pane : {&a, &b, &c, &d}) EXPECT_EQ(pane->stored, 1);
}

TEST_F(WorkbenchTest, SlidBarsLeaveTheWholeWindowAndComeBack) {
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  DockingPane a(1, 100), b(2, 100);
  ASSERT_EQ(Dock(a, kLeft, 0), kResultSuccess);
  ASSERT_EQ(Dock(b, kRight, 0), kResultSuccess);
  CWidget* top = bench_->GetTopBar();
  CWidget* left = bench_->GetSidePanel(kLeft, 0);
  CWidget* right = bench_->GetSidePanel(kRight, 0);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  const int32_t top_height = top->GetHeight();
  const int32_t left_width = left->GetWidth();
  EXPECT_EQ(right->GetFrame().right, 1000) << "the right panel stands against the right edge";
  EXPECT_EQ(right->FindById(kScrollAreaResource)->GetFrame().left, 1);
  EXPECT_EQ(left->FindById(kScrollAreaResource)->GetFrame().right, left_width - 1) << "the left panel is the mirror";
  EXPECT_EQ(bench_->GuideStripOffset().x, left_width);
  EXPECT_EQ(bench_->GuideStripOffset().y, top_height);

  insets_.clear();
  bench_->SlideBars(1, 0);
  EXPECT_EQ(top->GetFrame().top, -top_height - 5);
  EXPECT_EQ(left->GetFrame().right, 0);
  EXPECT_EQ(right->GetFrame().left, 1000);
  EXPECT_EQ(bench_->GetGuideStrip()->GetFrame().left, 0);
  EXPECT_EQ(bench_->GetGuideStrip()->GetFrame().top, 0);
  ASSERT_EQ(insets_.size(), 1u);
  EXPECT_EQ(insets_[0].top, 0) << "the top bar is out of the window";

  bench_->SlideBars(0, 0);
  EXPECT_EQ(top->GetFrame().top, 0);
  EXPECT_EQ(left->GetFrame().left, 0);
  EXPECT_EQ(right->GetFrame().right, 1000);
  ASSERT_EQ(insets_.size(), 2u);
  EXPECT_EQ(insets_[1].left, 5 + left_width);
  EXPECT_EQ(insets_[1].top, 5 + top_height);

  // Off: the docked panes float again and the lists stay.
  ASSERT_EQ(bench_->SetActive(0), kResultSuccess);
  EXPECT_EQ(bench_->IsTopBarShown(), 0);
  EXPECT_EQ(a.floated + b.floated, 2);
  EXPECT_EQ(Order(kLeft), std::vector<int32_t>{1});
}

// A pane dragged by its own window, reported as the pane does: the pointer in
// screen coordinates.
class PaneDragTest : public WorkbenchTest {
 protected:
  void Drag(DockingPane& pane, int32_t phase, Point at, int32_t dockable = 1) {
    root_->LocalToScreen(&at);
    CTN5PaneDragStateData drag(at.x, at.y, &pane);
    drag.phase = phase;
    drag.dockable = dockable;
    const int64_t param = ParamFromPointer(&drag);
    (void)bench_->HandleMessage(kPaneDragMessage, &pane, ParamLow(param), ParamHigh(param), 1);
  }
  void DragAndDrop(DockingPane& pane, Point at) {
    Drag(pane, 0, at);
    Drag(pane, 1, at);
    Drag(pane, 2, at);
  }
  CWidget* Zone(int32_t id) { return root_->FindById(id); }
  int32_t Width() const { return root_->GetWidth(); }
};

TEST_F(PaneDragTest, ADropGoesIntoThePanelOrTheDropZoneUnderThePointer) {
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  DockingPane a(1, 100), b(2, 100), c(3, 40);
  // The drag shows a zone for each side without a panel.
  Drag(a, 0, {500, 300});
  ASSERT_NE(Zone(kLeftDropZone), nullptr);
  ASSERT_NE(Zone(kRightDropZone), nullptr);
  EXPECT_EQ(Zone(kLeftDropZone)->GetFrame().left, 0);
  EXPECT_EQ(Zone(kRightDropZone)->GetFrame().right, Width());
  // Dropped over the canvas: docked nowhere, the zones go.
  Drag(a, 2, {500, 300});
  EXPECT_EQ(bench_->HasSide(kLeft) + bench_->HasSide(kRight), 0);
  EXPECT_EQ(Zone(kLeftDropZone), nullptr);
  EXPECT_EQ(Zone(kRightDropZone), nullptr);

  // On the right zone: the panel is made and the pane docked in it.
  DragAndDrop(a, {Width() - 5, 10});
  EXPECT_EQ(Order(kRight), std::vector<int32_t>{1});
  EXPECT_EQ(Zone(kLeftDropZone), nullptr) << "both zones go with the drop";
  // On the panel: by the point, here the upper half of the first pane.
  CWidget* right = bench_->GetSidePanel(kRight, 0);
  ASSERT_NE(right, nullptr);
  DragAndDrop(b, {right->GetFrame().left + 10, 20});
  EXPECT_EQ(Order(kRight), (std::vector<int32_t>{2, 1}));
  // The drag shows only the zone of the side still without a panel.
  Drag(c, 0, {500, 300});
  EXPECT_NE(Zone(kLeftDropZone), nullptr);
  EXPECT_EQ(Zone(kRightDropZone), nullptr);
  // Edges included.
  Drag(c, 2, {right->GetFrame().left, right->GetFrame().bottom});
  EXPECT_EQ(Order(kRight), (std::vector<int32_t>{2, 1, 3}));
}

TEST_F(PaneDragTest, ADropOnBarsSlidOutBringsThemBackFirst) {
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  bench_->SlideBars(1, 0);
  ASSERT_EQ(bench_->AreBarsHidden(), 1);
  DockingPane a(1, 100);
  DragAndDrop(a, {5, 200});
  EXPECT_EQ(bench_->AreBarsHidden(), 0);
  EXPECT_EQ(bench_->GetTopBar()->GetFrame().top, 0);
  EXPECT_EQ(Order(kLeft), std::vector<int32_t>{1});
  EXPECT_EQ(a.Y(), 1) << "a drop zone appends";
}

TEST_F(PaneDragTest, PanesThatMayNotDockAndTheWorkbenchOffTakeNoDrop) {
  DockingPane a(1, 100);
  // Off: no zones, no docking.
  ASSERT_EQ(bench_->SetActive(0), kResultSuccess);
  DragAndDrop(a, {5, 200});
  EXPECT_EQ(Zone(kLeftDropZone), nullptr);
  EXPECT_EQ(bench_->HasSide(kLeft), 0);
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  Drag(a, 0, {5, 200}, 0);
  EXPECT_EQ(Zone(kLeftDropZone), nullptr);
  Drag(a, 2, {5, 200}, 0);
  EXPECT_EQ(bench_->HasSide(kLeft), 0);
  // No record at all.
  EXPECT_EQ(bench_->HandleMessage(kPaneDragMessage, &a, 0, 0, 1), kResultSuccess);
}

// A backbone that keeps the tool size and the zoom it is sent and answers
// them, and whether the tool has a size.
struct SizeAndZoom {
  int32_t has_size = 1;
  float size = 1.0f;
  float zoom = 1.0f;
  std::vector<std::pair<uint32_t, float>> sent;  // (property, or 0 for the zoom; value)
  std::function<ResultCode(uint32_t, int64_t, int32_t)> Answer() {
    return [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      void* record = reinterpret_cast<void*>(static_cast<intptr_t>(param));
      if (message == 0xFF00110Fu && set == 0) *static_cast<int32_t*>(record) = has_size;
      if (message == 0xFF00002Au && set == 0) *static_cast<float*>(record) = size;
      if (message == 0xFF00106Bu) {
        if (set == 0) *static_cast<float*>(record) = zoom;
        if (set == 1) sent.push_back({0, zoom = *static_cast<const float*>(record)});
      }
      if (message == 0xFF001076u && set == 1) {
        const auto* pair = static_cast<const uint32_t*>(record);
        sent.push_back({pair[0], size = *reinterpret_cast<const float*>(pair + 1)});
      }
      return kResultSuccess;
    };
  }
};

// The text a prompt answers with, the prompt carrying the entry its asker
// gave it.
void AnswerPrompt(CTN4Workbench* bench, int64_t field, const char16_t* text) {
  DockingPane prompt(101000, 40);
  ASSERT_EQ(AddDialogData(prompt.customData, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(field),
                                                                   field < 0 ? -1 : 0)),
            kResultSuccess);
  vCString typed(text);
  const int64_t param = ParamFromPointer(&typed);
  (void)bench->HandleMessage(0xFF001063u, &prompt, ParamLow(param), ParamHigh(param), 1);
}

TEST_F(WorkbenchTest, PromptAnswersSetTheToolSizeAndTheZoomClamped) {
  ui_test::AppStrings strings({{0xB2D05F10u, u"%"}});
  SizeAndZoom tool;
  backbone_.answer = tool.Answer();
  const struct {
    int64_t field;
    const char16_t* text;
    uint32_t property;  // 0: the zoom
    float value;
  } cases[] = {
      {kSizeFieldEntry, u"120", 0xB2D05E64u, 1.2f}, {kSizeFieldEntry, u"900", 0xB2D05E64u, 5.0f},
      {kSizeFieldEntry, u"-4", 0xB2D05E64u, 0.0f},  {kZoomFieldEntry, u"2", 0, 0.05f},
      {kZoomFieldEntry, u"250", 0, 2.5f},           {kZoomFieldEntry, u"9000", 0, 8.0f},
  };
  for (const auto& c : cases) {
    tool.sent.clear();
    AnswerPrompt(bench_, c.field, c.text);
    ASSERT_EQ(tool.sent.size(), 1u) << std::u16string(c.text).size();
    EXPECT_EQ(tool.sent[0].first, c.property);
    EXPECT_FLOAT_EQ(tool.sent[0].second, c.value);
  }
  tool.sent.clear();
  for (const char16_t* text : {u"", u"big", u"1.5"}) AnswerPrompt(bench_, kSizeFieldEntry, text);
  AnswerPrompt(bench_, 12345, u"100");
  vCString stray(u"100");
  const int64_t param = ParamFromPointer(&stray);
  (void)bench_->HandleMessage(0xFF001063u, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_TRUE(tool.sent.empty()) << "texts that are no integer, other prompts and no prompt change nothing";

  // The size shows in hundredths in the top bar's field, "---" while the tool has none.
  CTN2Control* field = bench_->GetMenuBar() != nullptr ? bench_->GetMenuBar()->FindControl(kSizeFieldControl) : nullptr;
  ASSERT_NE(field, nullptr) << "the top bar's layout has the size field";
  AnswerPrompt(bench_, kSizeFieldEntry, u"37");
  vCString shown;
  auto* text = dynamic_cast<CTxWidget*>(field->GetWidget());
  ASSERT_NE(text, nullptr);
  text->GetText(shown);
  EXPECT_EQ(shown, vCString(u"37%"));
  EXPECT_EQ(field->IsActive(), 1);
  tool.has_size = 0;
  EXPECT_EQ(bench_->UpdateSizeField(0.5f), kResultSuccess);
  text->GetText(shown);
  EXPECT_EQ(shown, vCString(u"---"));
  EXPECT_EQ(field->IsActive(), 0) << "a tool without a size";
}

TEST_F(WorkbenchTest, TheMenuButtonShowsTheViewItemsAndTheArrangementsOnce) {
  UseMenus();
  ui_test::AppStrings strings({{0xB2D05E19u, u"Arrange"},
                               {0xB2D060D1u, u"Wide"},
                               {0xB2D060D2u, u"Tall"},
                               {0xB2D060D3u, u"Left"},
                               {0xB2D060D4u, u"Right"}});
  // The menu bar has loaded the titles already: the pool's lists are refilled.
  const auto add_list = [this](int32_t id, std::vector<std::pair<std::u16string, int32_t>> entries) {
    CTextList* list = ui_.LoadUITextList(id);
    if (list == nullptr) {
      list = new CTextList();
      list->SetResourceId(id);
      ASSERT_EQ(AddToResourcePool(kResourcePoolLists, list), kResultSuccess);
    }
    list->Clear();
    for (const auto& [text, value] : entries) list->AddEntry(vCString(text.c_str()), value);
  };
  add_list(kWorkbenchMenu, {{u"-", 0}});
  add_list(100013, {{u"Canvas Pod", static_cast<int32_t>(0xB2DFA151u)}, {u"Grid", static_cast<int32_t>(0xB2DFA0B8u)}});
  CWidget* button = AddWidget({10, 0, 30, 20}, kMenuButton);
  CTN2Control control;
  ASSERT_EQ(control.Attach(button, bench_, 0, 0, -1), kResultSuccess);
  bench_->GetRoot()->SetUserData(0, 3, 0);  // the third arrangement

  const int64_t none = 0;
  EXPECT_EQ(bench_->HandleMessage(0xFF00103Du, &control, ParamLow(none), ParamHigh(none), 1), kResultHandled);
  ASSERT_EQ(TrackedMenus().size(), 1u);
  const plat::TrackedMenuRecord menu = TrackedMenus()[0];
  const std::vector<std::u16string> texts = {u"Canvas Pod", u"Grid", u"Arrange", u"Wide", u"Tall", u"Left", u"Right"};
  EXPECT_EQ(ItemTexts(menu), texts);
  EXPECT_EQ(TickedItems(menu), std::vector<int32_t>{3}) << "the third arrangement is Wide's item";
  EXPECT_NE(menu.tree.items[0].item.state & (plat::kMenuStateDisabled | plat::kMenuStateGrayed), 0u)
      << "the pods' toggles belong to the other layout";
  EXPECT_EQ(menu.tree.items[1].item.state & plat::kMenuStateDisabled, 0u);

  // Filled once: shown again, the same items; other widgets open nothing.
  EXPECT_EQ(bench_->ShowWorkbenchMenu(button), kResultHandled);
  ASSERT_EQ(TrackedMenus().size(), 2u);
  EXPECT_EQ(ItemTexts(TrackedMenus()[1]), texts);
  CWidget* other = AddWidget({40, 0, 60, 20}, 150422);
  EXPECT_EQ(bench_->ShowWorkbenchMenu(other), kResultSuccess);
  EXPECT_EQ(TrackedMenus().size(), 2u);
}

TEST_F(WorkbenchTest, TheMenuButtonOfTheTopBarOpensTheWorkbenchMenu) {
  UseMenus();
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  CWidget* button = bench_->GetTopBar()->FindById(kMenuButton);
  ASSERT_NE(button, nullptr) << "the top bar's layout has the menu button";
  Rect r{0, 0, button->GetWidth(), button->GetHeight()};
  button->LocalRectToRoot(&r);
  PressAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_EQ(TrackedMenus().size(), 1u);

  // A chosen arrangement is kept and ticked; other items are commands.
  EXPECT_EQ(bench_->TakeMenuChoice(kWorkbenchMenu, static_cast<int32_t>(0xB2D060D4u)), kResultHandled);
  EXPECT_EQ(bench_->GetRoot()->GetUserData(0), 2);
  EXPECT_EQ(bench_->TakeMenuChoice(kWorkbenchMenu, static_cast<int32_t>(0xB2DFA0AAu)), kResultSuccess);
  EXPECT_EQ(bench_->TakeMenuChoice(100000, static_cast<int32_t>(0xB2D060D3u)), kResultSuccess) << "another menu's item";
  EXPECT_EQ(bench_->GetRoot()->GetUserData(0), 2);
}

TEST_F(WorkbenchTest, TheTopBarsCornersFollowTheSidesAndAPaneDocksOnce) {
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  auto* strip = dynamic_cast<CRoRectWidget*>(bench_->GetTopBar());
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetCorners() & 12u, 12u) << "no side panel: both lower corners rounded";
  DockingPane a(1, 100);
  ASSERT_EQ(Dock(a, kLeft, 0), kResultSuccess);
  EXPECT_EQ(strip->GetCorners() & 12u, menu_bar::kNoRightPanel);
  // Dropped on the other side, the pane moves there and the side it left
  // closes.
  ASSERT_EQ(Dock(a, kRight, 0), kResultSuccess);
  EXPECT_TRUE(Order(kLeft).empty());
  EXPECT_EQ(bench_->HasSide(kLeft), 0);
  EXPECT_EQ(Order(kRight), std::vector<int32_t>{1});
  EXPECT_EQ(strip->GetCorners() & 12u, menu_bar::kNoLeftPanel);
  ASSERT_EQ(Dock(a, kRight, 1000), kResultSuccess);
  EXPECT_EQ(Order(kRight), std::vector<int32_t>{1}) << "listed once";
  bench_->UndockPane(1);
  EXPECT_EQ(strip->GetCorners() & 12u, 12u);
}

TEST_F(WorkbenchTest, ASideScrollsToThePaneDockedAtItsEnd) {
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  DockingPane a(1, 300), b(2, 300), c(3, 300);
  for (DockingPane* pane : {&a, &b, &c}) ASSERT_EQ(Dock(*pane, kRight, 5000), kResultSuccess);
  ASSERT_NE(bench_->SideScrollBar(kRight), nullptr) << "the side panel's scroll bar";
  CWidget* area = bench_->GetSidePanel(kRight, 0)->FindById(kScrollAreaResource);
  EXPECT_EQ(area->GetHeight(), 904) << "three panes 1 apart";
  // The panel is 700 high: the last pane is brought into view.
  EXPECT_LE(area->GetFrame().top + c.Y() + 300, 700);
  EXPECT_LT(area->GetFrame().top, 0);
}

TEST_F(WorkbenchTest, AStrokeMovesTheBarsThatShowOutOfThePensWay) {
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  DockingPane a(1, 100);
  ASSERT_EQ(Dock(a, kRight, 0), kResultSuccess);
  CWidget* top = bench_->GetTopBar();
  CWidget* right = bench_->GetSidePanel(kRight, 0);
  (void)bench_->HandleMessage(0xFF000010u, nullptr, 0, 0, 1);
  ui_.HideUnderPoint(500, 10);
  EXPECT_EQ(top->IsVisible(), 0);
  EXPECT_EQ(right->IsVisible(), 1) << "the pen is not over it";
  ui_.HideUnderPoint(990, 400);
  EXPECT_EQ(right->IsVisible(), 0);
  ui_.ShowHiddenPanels();
  EXPECT_EQ(top->IsVisible(), 1);
  EXPECT_EQ(right->IsVisible(), 1);

  // A pane drag handing in its area (third word 0) does the same; the bars
  // are handed in only while the workbench is on.
  const int32_t dragged[3] = {0, 0, 0};
  const int64_t param = ParamFromPointer(dragged);
  (void)bench_->HandleMessage(0xFF0011E7u, nullptr, ParamLow(param), ParamHigh(param), 1);
  ui_.HideUnderPoint(500, 10);
  EXPECT_EQ(top->IsVisible(), 0);
  ui_.ShowHiddenPanels();
  ASSERT_EQ(bench_->SetActive(0), kResultSuccess);
  (void)bench_->HandleMessage(0xFF000010u, nullptr, 0, 0, 1);
  ui_.HideUnderPoint(990, 400);
  ui_.ShowHiddenPanels();
  EXPECT_EQ(right->IsVisible(), 0) << "hidden with the workbench, not brought back by the stroke";
}

template <int32_t kId>
CTN5Pane* MakeLoggingPane() {
  return new ui_test::LoggingPane(kId);
}

// Switched on, the workbench docks the open panes that the panel states
// keep as docked, each side in its saved order.
TEST_F(WorkbenchTest, SwitchedOnItDocksTheOpenPanesSavedAsDocked) {
  UseMenus();
  CTN3PanelStateManager* states = ui_.GetPanelStateManager();
  ASSERT_NE(states, nullptr);
  // By panel slot: 10 118601, 11 124200, 14 113001, 15 119001, 1 122300.
  struct Saved {
    int32_t slot, shown, docked, side, index;
  };
  for (const Saved& saved : {Saved{10, 1, 1, kRight, 1}, Saved{14, 1, 1, kRight, 0}, Saved{15, 1, 1, kLeft, 0},
                             Saved{11, 1, 1, kLeft, 1}, Saved{1, 1, 1, kLeft, 2}, Saved{16, 0, 1, kLeft, 3}}) {
    CTN3PanelState* state = states->FindPanelState(panel_state::kFirstPanelKey + static_cast<uint32_t>(saved.slot), 1);
    ASSERT_NE(state, nullptr);
    state->shown = saved.shown;
    state->docked = saved.docked;
    state->dockSlot[0] = saved.side;
    state->dockSlot[1] = saved.index;
  }
  ui_test::ScopedPaneClass stand_ins[] = {{118601, &MakeLoggingPane<118601>},
                                          {113001, &MakeLoggingPane<113001>},
                                          {119001, &MakeLoggingPane<119001>},
                                          {122300, &MakeLoggingPane<122300>},
                                          {124000, &MakeLoggingPane<124000>}};
  std::vector<CTN5Pane*> open;
  {
    ui_test::PaneResources layouts{118601, 113001, 119001, 122300, 124000};
    // 124200 is not open: its state is passed over; 122300 never docks;
    // 124000 was closed.
    for (int32_t id : {118601, 113001, 119001, 122300, 124000}) {
      open.push_back(ui_.GetPane(id, nullptr, 1));
      ASSERT_NE(open.back(), nullptr) << id;
    }
  }
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  EXPECT_EQ(Order(kRight), (std::vector<int32_t>{113001, 118601}));
  EXPECT_EQ(Order(kLeft), std::vector<int32_t>{119001});
  EXPECT_EQ(bench_->IsSideShown(kLeft) + bench_->IsSideShown(kRight), 2);

  // Off and on again: the same panes, each once.
  ASSERT_EQ(bench_->SetActive(0), kResultSuccess);
  ASSERT_EQ(bench_->SetActive(1), kResultSuccess);
  EXPECT_EQ(Order(kRight), (std::vector<int32_t>{113001, 118601}));
  EXPECT_EQ(Order(kLeft), std::vector<int32_t>{119001});

  bench_->CloseSide(-1);
  for (CTN5Pane* pane : open) ui_.ClosePane(pane);
  ui_.FlushClosedPanes();
}

TEST(ToolButtons, EachPickerButtonSelectsItsTool) {
  EXPECT_EQ(ToolButtonToCommand(120145), 0xB2DFA072u);
  EXPECT_EQ(ToolButtonToCommand(120154), 0xB2DFA086u);
  EXPECT_EQ(ToolButtonToCommand(120165), 0xB2DFA089u);
  EXPECT_EQ(ToolButtonToCommand(120144), 0u);
}

}  // namespace
