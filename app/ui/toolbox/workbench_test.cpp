// The workbench built from the program's own layouts: panes docked into its
// side panels in the order of the drop, laid out 1 unit apart, put back in a
// saved order and taken out again; the bars slid out and back, and the part
// of the window they leave the canvas.
#include "app/ui/toolbox/workbench.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/pane.h"
#include "app/ui/ui_test_support.h"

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
    rootWidget->destroy(1);
    rootWidget = nullptr;
  }
  ResultCode DockInto(vCCmdTarget*, CWidget*, int32_t) override { return refuse; }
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

TEST(ToolButtons, EachPickerButtonSelectsItsTool) {
  EXPECT_EQ(ToolButtonToCommand(120145), 0xB2DFA072u);
  EXPECT_EQ(ToolButtonToCommand(120154), 0xB2DFA086u);
  EXPECT_EQ(ToolButtonToCommand(120165), 0xB2DFA089u);
  EXPECT_EQ(ToolButtonToCommand(120144), 0u);
}

}  // namespace
