// A scrap reference made by the reference manager: a new scrap of 400 by
// 400, a stroke on it that its own undo button takes back, its menu, and
// the record that brings the scrap's painting back.
#include "app/ui/panes/scrap_reference.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/document/undo_test_support.h"
#include "app/layers/paint_layer.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/ui/image_widget.h"

namespace {

// No document lies at this address: it serves as an identity to pass and compare, and must not be
// read through.
CDocument* const kScrapFront = reinterpret_cast<CDocument*>(static_cast<intptr_t>(0x1000));
constexpr uint32_t kScrapPaint = 0xFFC03020u;

// Paints a square of 9 pixels at each sample, staging its blocks first.
class ScrapDabHost : public CProxyCanvasHost {
 public:
  ResultCode ToolPenDown(CToolBase*, CCanvas* canvas, Vec2 point, float) override { return Dab(canvas, point); }
  ResultCode ToolPenMove(CToolBase*, CCanvas* canvas, Vec2 point, float) override { return Dab(canvas, point); }
  ResultCode Dab(CCanvas* canvas, Vec2 point) {
    const int32_t x = static_cast<int32_t>(point.x);
    const int32_t y = static_cast<int32_t>(point.y);
    // The right and bottom edges lie outside the square, so x - 4 to x + 5 is 9 pixels: a sample
    // at 50 covers 46 to 54.
    const Rect rect{x - 4, y - 4, x + 5, y + 5};
    // Staged before the paint changes it, or undo would have no earlier content to bring back.
    const ResultCode staged = canvas->SnapshotRegion(rect);
    if (staged != kResultSuccess) return staged;
    undo_test::PaintRect(AsPaintLayer(canvas->GetCurrentLayer()), rect, undo_test::Cell(kScrapPaint));
    return kResultSuccess;
  }
};

// Reads the scrap's bottom layer and not its display image, so the checks look at the paint
// itself.
uint32_t ScrapCell(CScrapReference* scrap, int32_t x, int32_t y) {
  return undo_test::CellAt(AsPaintLayer(scrap->GetScrapCanvas()->layerManager.GetLayer(0)), x, y).colour;
}

class ScrapReferenceTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    UseMenus();
    // Answers the question for the front document by writing kScrapFront through the pointer in
    // param; other messages succeed with nothing written.
    backbone_.answer = [](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == 0xFF00120Bu && set == 0 && param != 0)
        *reinterpret_cast<CDocument**>(static_cast<intptr_t>(param)) = kScrapFront;
      return kResultSuccess;
    };
    references_ = ui_.GetReferenceManager();
    ASSERT_NE(references_, nullptr);
    // The host is global, so it is in place before a test paints and is taken out again in
    // TearDown, before host_ goes with the fixture.
    SetProxyCanvasHost(&host_);
  }
  void TearDown() override {
    SetProxyCanvasHost(nullptr);
    // The references are deleted and their closed panes flushed while the UI of the base fixture
    // is still up.
    references_->DeleteAllReferences();
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  CTN3Control* Button(CScrapReference* scrap, int32_t id) { return scrap->FindControl(id); }

  ui_test::FakeBackbone backbone_;
  CTN3ReferenceManager* references_ = nullptr;
  ScrapDabHost host_;
  // Its address passes for a tool. That is enough for PaintStroke, which only checks the pointer
  // for null, and for the host above, which ignores it; OnCardPress calls methods on the tool and
  // could not take it.
  int32_t toolStandIn_ = 0;
  CToolBase* tool_ = reinterpret_cast<CToolBase*>(&toolStandIn_);
};

TEST_F(ScrapReferenceTest, AStrokeOnANewScrapIsUndoneByItsOwnButton) {
  ASSERT_EQ(references_->AddScrap(kScrapFront), kResultSuccess);
  ASSERT_EQ(references_->CountReferences(), 1);
  auto* scrap = dynamic_cast<CScrapReference*>(references_->GetReferenceAt(0));
  ASSERT_NE(scrap, nullptr);
  EXPECT_EQ(scrap->kind, reference_kind::kScrap);
  ASSERT_NE(scrap->GetScrapCanvas(), nullptr);
  EXPECT_EQ(scrap->GetScrapCanvas()->width, 400);
  EXPECT_EQ(scrap->GetImageWidget()->GetWidth(), 400) << "a new scrap shows at 400 by 400";
  EXPECT_EQ(scrap->GetImage(), scrap->GetScrapCanvas()->displayImage);
  ASSERT_NE(Button(scrap, scrap_reference::kUndoButton), nullptr);
  EXPECT_EQ(scrap->GetStrip()->FindById(scrap_reference::kUndoButton)->GetOpacity(), 60u) << "nothing to undo yet";

  // The card's (10 + 50, 10 + 50) is the scrap's (50, 50).
  const Point path[] = {{70, 60}, {90, 60}};
  // With a path the stroke needs no held button. The last point (90, 60) lands on the scrap's (80,
  // 50), where the dab covers x from 76 to 84.
  ASSERT_EQ(scrap->PaintStroke(tool_, Point{60, 60}, path, 2), kResultSuccess);
  EXPECT_EQ(ScrapCell(scrap, 50, 50), kScrapPaint);
  EXPECT_EQ(ScrapCell(scrap, 80, 50), kScrapPaint);
  EXPECT_EQ(scrap->GetStrip()->FindById(scrap_reference::kUndoButton)->GetOpacity(), 160u);
  EXPECT_EQ(scrap->GetStrip()->FindById(scrap_reference::kRedoButton)->GetOpacity(), 60u);
  EXPECT_FALSE(backbone_.Notified(0xFF0010C1u).empty()) << "the picture changed";

  ASSERT_EQ(scrap->OnButton(Button(scrap, scrap_reference::kUndoButton), Point{}), kResultSuccess);
  EXPECT_NE(ScrapCell(scrap, 50, 50), kScrapPaint);
  EXPECT_EQ(scrap->GetStrip()->FindById(scrap_reference::kRedoButton)->GetOpacity(), 160u);
  // The button's undo is redone from the menu, which shows that both work on one history.
  ASSERT_EQ(scrap->OnMenuChoice(scrap_reference::kMenu, scrap_reference::kRedo), kResultSuccess);
  EXPECT_EQ(ScrapCell(scrap, 50, 50), kScrapPaint);
  ASSERT_EQ(scrap->OnMenuChoice(scrap_reference::kMenu, scrap_reference::kClear), kResultSuccess);
  EXPECT_NE(ScrapCell(scrap, 80, 50), kScrapPaint);
  ASSERT_EQ(scrap->OnMenuChoice(scrap_reference::kMenu, scrap_reference::kUndo), kResultSuccess);
  EXPECT_EQ(ScrapCell(scrap, 80, 50), kScrapPaint) << "clearing is a step of the scrap's own";

  ASSERT_EQ(scrap->OnMenuChoice(scrap_reference::kMenu, scrap_reference::kRedo), kResultSuccess);
  EXPECT_NE(ScrapCell(scrap, 80, 50), kScrapPaint) << "the clear again";

  // Its menu: undo offered, redo not.
  ASSERT_EQ(scrap->ShowMenu(nullptr), kResultSuccess);
  const auto menus = TrackedMenus();
  ASSERT_FALSE(menus.empty());
  const auto& items = menus.back().tree.items;
  ASSERT_GE(items.size(), 3u);
  // The last step was a redo of the clear, so there is a step to take back and none left to redo.
  EXPECT_EQ(items[0].item.state & plat::kMenuStateDisabled, 0u);
  EXPECT_NE(items[1].item.state & plat::kMenuStateDisabled, 0u);
}

TEST_F(ScrapReferenceTest, TheRecordBringsTheScrapsPaintingBack) {
  ASSERT_EQ(references_->AddScrap(kScrapFront), kResultSuccess);
  auto* scrap = dynamic_cast<CScrapReference*>(references_->GetReferenceAt(0));
  ASSERT_NE(scrap, nullptr);
  const Point path[] = {{150, 120}};
  // On the scrap these points are (110, 110) and (140, 110), the two cells looked at in the
  // restored pane.
  ASSERT_EQ(scrap->PaintStroke(tool_, Point{120, 120}, path, 1), kResultSuccess);
  // Lets the test see that the record carries the view's zoom beside the painting.
  scrap->zoom = 2.0f;
  vCMemFile record;
  ASSERT_EQ(scrap->WritePaintingRecord(&record), kResultSuccess);
  // Rewound here to read the head, and once more below so that the manager gets the record from
  // its start.
  ASSERT_EQ(record.Rewind(), kResultSuccess);
  uint32_t tag = 0;
  int64_t size = 0;
  ASSERT_EQ(record.ReadUInt32(tag), kResultSuccess);
  ASSERT_EQ(record.ReadInt64(size), kResultSuccess);
  EXPECT_EQ(tag, reference_tag::kScrap);
  ASSERT_EQ(record.Rewind(), kResultSuccess);
  // The head is a tag of 4 bytes and a size of 8, so the whole record is size + 12, split into two
  // halves for the message. The cast to vCStream comes first because the base's address may differ
  // from the file object's.
  ASSERT_EQ(references_->HandleMessage(0xFF0010C6u, reinterpret_cast<vCCmdTarget*>(static_cast<vCStream*>(&record)),
                                       ParamLow(size + 12), ParamHigh(size + 12), 1),
            kResultSuccess);
  ASSERT_EQ(references_->CountReferences(), 2);
  auto* back = dynamic_cast<CScrapReference*>(references_->GetReferenceAt(1));
  ASSERT_NE(back, nullptr) << "a scrap's record makes a scrap";
  EXPECT_EQ(ScrapCell(back, 110, 110), kScrapPaint);
  EXPECT_EQ(ScrapCell(back, 140, 110), kScrapPaint);
  EXPECT_FLOAT_EQ(back->zoom, 2.0f);
  EXPECT_EQ(back->GetImageWidget()->GetWidth(), 400);
  // The record brings back the painting but not its history.
  EXPECT_EQ(back->GetScrapCanvas()->CanUndo(), 0);
}

}  // namespace
