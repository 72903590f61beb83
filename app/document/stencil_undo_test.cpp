// Stencils in the document's history: a stencil added, moved and deleted is
// one step each, undone and redone with its place, its bitmap and its masks.
#include <gtest/gtest.h>

#include <memory>

#include "app/document/undo_test_support.h"
#include "app/tools/stencils/stencil_manager.h"
#include "framework/core/file_types.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"

namespace {

// The backbone answer in SetUp tells the requests apart by these values: state and removal both go
// to RecordStencils, with 0 or 1 as its second argument, and an added stencil goes to
// RecordStencilAdded.
constexpr uint32_t kRecordStencilState = 0xFF00108Au;
constexpr uint32_t kRecordStencilRemoval = 0xFF00108Bu;
constexpr uint32_t kRecordStencilAdded = 0xFF00108Cu;

// The UI manager hands the stencil messages to the stencil manager; the
// backbone answers the current canvas and puts the stencils' undo requests
// into the front document's history, as the program's do.
class StencilUndoTest : public undo_test::UndoFixture {
 protected:
  // The canvas is 120 x 90, so its centre is (60, 45). The expected Loc values below are offsets
  // from that point.
  StencilUndoTest() : UndoFixture(120, 90) {}

  void SetUp() override {
    UndoFixture::SetUp();
    ClearCodecTypeLists();
    ASSERT_EQ(BuildCodecTypeLists(), kResultSuccess);
    // The record pointer travels as the two halves of param and is put together again before use.
    // A canvas query is answered only when set is 0, by writing through the pointer, and then
    // falls through to success like a message not listed here.
    backbone.answer = [this](uint32_t message, vCCmdTarget*, int64_t param, int32_t set) -> ResultCode {
      void* record = PointerFromParam<void>(ParamLow(param), ParamHigh(param));
      if (message == stencil_msg::kCanvasQuery && set == 0) *static_cast<CCanvas**>(record) = canvas;
      if (message == kRecordStencilState || message == kRecordStencilRemoval)
        return undo().RecordStencils(record, message == kRecordStencilRemoval ? 1 : 0);
      if (message == kRecordStencilAdded) return undo().RecordStencilAdded(record);
      return kResultSuccess;
    };
    ui.answer = [this](uint32_t message, vCCmdTarget* sender, int64_t param, int32_t set) {
      return stencils->HandleMessage(message, sender, ParamLow(param), ParamHigh(param), set);
    };
    host.SetSize(width_, height_, 0);
    host.SetVisible(1, 0);
    canvas->viewRect = Rect{0, 0, width_, height_};
    canvas->zoom = 1.0f;
    canvas->rotation = 0.0f;
    stencils = std::make_unique<CTN3FrisketManager>();
    ASSERT_EQ(stencils->Initialise(&host), kResultSuccess);
  }
  void TearDown() override {
    (void)stencils->HandleMessage(stencil_msg::kDeleteAll, nullptr, 0, 0, 1);
    stencils.reset();
    // Both answers capture this fixture, so they are cleared before the base class goes.
    ui.answer = nullptr;
    backbone.answer = nullptr;
    UndoFixture::TearDown();
  }

  // A 30 x 20 stencil of full coverage centred on the canvas cell (cx, cy),
  // added as the Stencils pod adds a picture.
  CFrisketWidget* AddSquare(float cx, float cy) {
    // The stencil is first added at (10, 10) and then moved to its place. The history step is
    // recorded after that, so adding and placing count as one step.
    auto* picture = new CImage8(30, 20);
    CImNav8(picture).Fill(255);
    CFrisketWidget* w = stencils->AddStencil(picture, kStencilBitmap, kStencilMask, vCString(u"Square"), canvas, 10, 10);
    if (w == nullptr) return nullptr;
    MoveTo(w, cx, cy, 1.0f);
    EXPECT_EQ(undo().RecordStencilAdded(w), kResultSuccess);
    return w;
  }
  void MoveTo(CFrisketWidget* w, float cx, float cy, float scale) {
    // The old bounds must be taken before Loc and scale change: UpdatePaintMask gets both
    // rectangles, the one the stencil leaves and the one it now covers.
    const Rect before = w->GetCanvasBounds();
    // Loc is measured from the canvas centre: for the cell (80, 60) it becomes (80 - 60, 60 - 45)
    // = (20, 15). No history step is recorded here, so a test that wants one records the state
    // first.
    w->Loc = Vec2{cx - width_ / 2.0f, cy - height_ / 2.0f};
    (void)w->SetScale(scale, 0, 0);
    w->dirty = 1;
    ASSERT_EQ(w->UpdateOutline(0), kResultSuccess);
    ASSERT_EQ(stencils->UpdatePaintMask(before, w->GetCanvasBounds()), kResultSuccess);
  }
  // The coverage is read from the low byte of the 16-bit mask cell. The position isn't checked, so
  // it must lie on the canvas.
  uint32_t Covered(int32_t x, int32_t y) const { return CImNav16(canvas->selectionMask).GetRow(y)[x] & 0xFFu; }
  int32_t Count() const { return stencils->CountCurrentStencils(); }

  CBackdrop host;
  std::unique_ptr<CTN3FrisketManager> stencils;
};

TEST_F(StencilUndoTest, AStencilAddedComesAndGoesWithItsBitmapAndMask) {
  CFrisketWidget* w = AddSquare(40, 45);
  ASSERT_NE(w, nullptr);
  // The id is kept because the stencil object may not outlive the undo; after the redo the test
  // looks at the manager's stencil, not at w.
  const int32_t id = w->Idx;
  EXPECT_EQ(Covered(40, 45), 255u);
  Undo();
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Covered(40, 45), 0u) << "the paint mask lets paint in again";
  Redo();
  ASSERT_EQ(Count(), 1);
  CFrisketWidget* back = stencils->CurrentStencilAt(0);
  EXPECT_EQ(back->Idx, id) << "the same stencil for the steps after";
  EXPECT_EQ(back->name, vCString(u"Square"));
  ASSERT_NE(back->GetBitmap(), nullptr);
  EXPECT_EQ(back->GetBitmap()->GetWidth(), 30);
  EXPECT_EQ(Covered(40, 45), 255u);
  // The 30 x 20 square around (40, 45) reaches from about x = 25 to 55, so x = 60 lies outside.
  EXPECT_EQ(Covered(60, 45), 0u);
}

TEST_F(StencilUndoTest, AMovedStencilGoesBackAndForthAndItsMaskFollows) {
  CFrisketWidget* w = AddSquare(30, 30);
  ASSERT_NE(w, nullptr);
  // A scale through the manager's message keeps the state before it.
  StencilFloatRequest scale{w, 2.0f};
  const int64_t p = ParamFromPointer(&scale);
  // The message makes its own history step through the backbone answer, so the test records
  // nothing for the scale.
  ASSERT_EQ(stencils->HandleMessage(stencil_msg::kScale, nullptr, ParamLow(p), ParamHigh(p), 1), kResultSuccess);
  EXPECT_FLOAT_EQ(w->Scale, 2.0f);
  // At scale 2 the square is 40 high and spans about y = 10 to 50, which takes in 48. At scale 1
  // it ends near y = 40.
  EXPECT_EQ(Covered(30, 48), 255u) << "twice as tall";
  // And a move as a drag makes it: the state first.
  ASSERT_EQ(undo().RecordStencils(w, 0), kResultSuccess);
  MoveTo(w, 80, 60, 2.0f);
  // Around (80, 60) the doubled square starts near x = 50, so the old centre must be free again.
  EXPECT_EQ(Covered(30, 30), 0u);
  EXPECT_EQ(Covered(80, 60), 255u);

  // The first undo takes back the move alone: the scale is still 2 and the square is at (30, 30)
  // again. The test goes on using w, so these steps must change the stencil in place and not make
  // a new one.
  Undo();
  EXPECT_FLOAT_EQ(w->Loc.x, 30.0f - 60.0f);
  EXPECT_FLOAT_EQ(w->Loc.y, 30.0f - 45.0f);
  EXPECT_EQ(Covered(30, 30), 255u);
  EXPECT_EQ(Covered(80, 60), 0u);
  Undo();
  EXPECT_FLOAT_EQ(w->Scale, 1.0f);
  EXPECT_EQ(Covered(30, 48), 0u);
  EXPECT_EQ(Covered(30, 30), 255u);
  // Two redos replay the scale and then the move, ending at Loc (20, 15), the cell (80, 60).
  Redo();
  Redo();
  EXPECT_FLOAT_EQ(w->Scale, 2.0f);
  EXPECT_FLOAT_EQ(w->Loc.x, 20.0f);
  EXPECT_FLOAT_EQ(w->Loc.y, 15.0f);
  EXPECT_EQ(Covered(80, 60), 255u);
  EXPECT_EQ(Covered(30, 30), 0u);
}

TEST_F(StencilUndoTest, ADeletedStencilComesBackWhole) {
  CFrisketWidget* kept = AddSquare(30, 30);
  // The squares lie apart, about x = 15 to 45 and x = 75 to 105, so each coverage check speaks for
  // one stencil.
  CFrisketWidget* gone = AddSquare(90, 60);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(gone, nullptr);
  // The mirror flag is set without a history step, so after the undo it can come only from what
  // the removal recorded.
  gone->MirH = 1;
  const int32_t id = gone->Idx;
  const int64_t p = ParamFromPointer(gone);
  ASSERT_EQ(stencils->HandleMessage(stencil_msg::kDelete, nullptr, ParamLow(p), ParamHigh(p), 1), kResultSuccess);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Covered(90, 60), 0u);
  Undo();
  ASSERT_EQ(Count(), 2);
  // The restored stencil is found by id, since the pointer in `gone` can't be relied on after the
  // deletion.
  CFrisketWidget* back = stencils->FindStencilById(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->MirH, 1);
  ASSERT_NE(back->GetBitmap(), nullptr) << "the removal kept the bitmap";
  EXPECT_EQ(Covered(90, 60), 255u);
  EXPECT_EQ(Covered(30, 30), 255u);
  Redo();
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(stencils->FindStencilById(id), nullptr);
  EXPECT_EQ(stencils->CurrentStencilAt(0), kept);
  EXPECT_EQ(Covered(90, 60), 0u);
  // Back to the start: nothing left, and everything again.
  EXPECT_EQ(UndoAll(), 3);
  // The three steps are two additions and one deletion. Undoing them all leaves no stencil;
  // redoing them adds two and removes one, so one is left.
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(RedoAll(), 3);
  EXPECT_EQ(Count(), 1);
}

}  // namespace
