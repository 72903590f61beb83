// The scrap canvas: strokes go into its own history, never the painting's;
// clearing is a step of that history; its embedded painting comes back, and
// reading it takes only its own chunks and leaves the outer read as it was.
#include "app/document/scrap_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/document/painting_file.h"
#include "app/document/painting_file_state.h"
#include "app/document/reference_record.h"
#include "app/document/undo_test_support.h"
#include "framework/core/mem_file.h"
#include "framework/core/tagged_chunks.h"

namespace {

using undo_test::Cell;
using undo_test::CellAt;
using undo_test::PaintRect;

constexpr uint32_t kScrapInk = 0xFF2040C0u;

// A tool library that paints a square of 9 pixels at each sample, staging
// its blocks first as a brush does.
class DabbingHost : public CProxyCanvasHost {
 public:
  ResultCode ToolPenDown(CToolBase*, CCanvas* canvas, Vec2 point, float) override { return Dab(canvas, point); }
  ResultCode ToolPenMove(CToolBase*, CCanvas* canvas, Vec2 point, float) override { return Dab(canvas, point); }
  ResultCode ToolStrokeEnd(CToolBase*, CCanvas*, Vec2, float) override { return kResultSuccess; }
  ResultCode Dab(CCanvas* canvas, Vec2 point) {
    const int32_t x = static_cast<int32_t>(point.x);
    const int32_t y = static_cast<int32_t>(point.y);
    const Rect rect{x - 4, y - 4, x + 5, y + 5};
    const ResultCode staged = canvas->SnapshotRegion(rect);
    if (staged != kResultSuccess) return staged;
    PaintRect(AsPaintLayer(canvas->GetCurrentLayer()), rect, Cell(kScrapInk));
    ++dabs;
    return kResultSuccess;
  }
  int32_t dabs = 0;
};

class ScrapCanvasTest : public undo_test::UndoFixture {
 protected:
  void SetUp() override {
    UndoFixture::SetUp();
    SetProxyCanvasHost(&host_);
  }
  void TearDown() override {
    SetProxyCanvasHost(nullptr);
    UndoFixture::TearDown();
  }
  void ScrapStroke(CScrapCanvas& scrap, Vec2 from, Vec2 to) {
    ASSERT_EQ(scrap.PenDown(from, tool_, 1.0f), kResultSuccess);
    ASSERT_EQ(scrap.IsStrokeRunning(), 1);
    ASSERT_EQ(scrap.PenMove(to, 1.0f), kResultSuccess);
    ASSERT_EQ(scrap.PenUp(to, 1.0f), kResultSuccess);
  }
  uint32_t ScrapColour(CScrapCanvas& scrap, int32_t x, int32_t y) {
    return CellAt(AsPaintLayer(scrap.layerManager.GetLayer(0)), x, y).colour;
  }

  DabbingHost host_;
  // The tool is the host's business; any address stands for it.
  int32_t toolStandIn_ = 0;
  CToolBase* tool_ = reinterpret_cast<CToolBase*>(&toolStandIn_);
};

TEST_F(ScrapCanvasTest, AStrokeAndAClearAreUndoneInTheScrapAlone) {
  Stroke(Rect{0, 0, 10, 10}, Cell(0xFFFF0000u));
  ASSERT_EQ(undo().CanUndo(), 1);
  const int64_t paintingHistory = undo().GetRecordPosition();

  CScrapCanvas scrap;
  ASSERT_EQ(scrap.Initialise(scrap_canvas::kNewSide, scrap_canvas::kNewSide), kResultSuccess);
  EXPECT_EQ(scrap.width, 400);
  EXPECT_EQ(scrap.height, 400);
  EXPECT_EQ(scrap.document, nullptr);
  EXPECT_EQ(scrap.CanUndo(), 0);
  ScrapStroke(scrap, Vec2{100, 100}, Vec2{140, 100});
  EXPECT_EQ(ScrapColour(scrap, 100, 100), kScrapInk);
  EXPECT_EQ(ScrapColour(scrap, 140, 100), kScrapInk);
  EXPECT_EQ(scrap.CanUndo(), 1) << "the stroke is a step of the scrap's history";
  EXPECT_EQ(scrap.CanRedo(), 0);
  EXPECT_EQ(undo().GetRecordPosition(), paintingHistory) << "the painting's history is untouched";

  ASSERT_EQ(scrap.ApplyUndo(1), kResultSuccess);
  EXPECT_NE(ScrapColour(scrap, 100, 100), kScrapInk);
  EXPECT_EQ(scrap.CanRedo(), 1);
  EXPECT_EQ(CellAt(Paint(0), 5, 5).colour, 0xFFFF0000u) << "the painting keeps its stroke";
  EXPECT_EQ(undo().CanUndo(), 1);
  ASSERT_EQ(scrap.ApplyUndo(0), kResultSuccess);
  EXPECT_EQ(ScrapColour(scrap, 100, 100), kScrapInk);

  // Its own clear request clears with an undo step; the layer manager's
  // 0xFF00101F is no clear of the scrap's.
  ASSERT_EQ(scrap.HandleMessage(scrap_canvas::kClear, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_NE(ScrapColour(scrap, 100, 100), kScrapInk);
  ASSERT_EQ(scrap.ApplyUndo(1), kResultSuccess);
  EXPECT_EQ(ScrapColour(scrap, 100, 100), kScrapInk) << "clearing is undone";
  EXPECT_EQ(undo().GetRecordPosition(), paintingHistory);

  // No tool, or a stroke already running: the press paints nothing.
  const int32_t dabs = host_.dabs;
  EXPECT_EQ(scrap.PenDown(Vec2{10, 10}, nullptr, 1.0f), kResultSuccess);
  EXPECT_EQ(scrap.IsStrokeRunning(), 0);
  EXPECT_EQ(host_.dabs, dabs);
}

TEST_F(ScrapCanvasTest, TheEmbeddedPaintingComesBackAndReadsOnlyItsOwnChunks) {
  CScrapCanvas scrap;
  ASSERT_EQ(scrap.Initialise(scrap_canvas::kNewSide, scrap_canvas::kNewSide), kResultSuccess);
  ScrapStroke(scrap, Vec2{60, 60}, Vec2{60, 90});
  vCMemFile written;
  ASSERT_EQ(scrap.WriteEmbedded(&written), kResultSuccess);
  ASSERT_EQ(written.Rewind(), kResultSuccess);
  uint32_t tag = 0;
  int64_t size = 0;
  ASSERT_EQ(written.ReadUInt32(tag), kResultSuccess);
  ASSERT_EQ(written.ReadInt64(size), kResultSuccess);
  EXPECT_EQ(tag, scrap_canvas::kEmbeddedPainting);
  ASSERT_EQ(size, written.GetLength() - 12);

  // The painting with a reference record, a scrap record and a stencil
  // record after its own chunks, as a painting of the whole reader's would
  // hand to the front document's managers.
  vCMemFile payload;
  ASSERT_EQ(payload.CopyFrom(written, 12, size), kResultSuccess);
  ASSERT_EQ(payload.SeekToEnd(), kResultSuccess);
  for (const uint32_t foreign : {reference_tag::kPicture, reference_tag::kScrap, 0xFF003800u}) {
    int64_t start = 0;
    ASSERT_EQ(BeginChunk(&payload, foreign, &start), kResultSuccess);
    ASSERT_EQ(WriteChunkFloat(&payload, reference_tag::kZoom, 2.0f), kResultSuccess);
    ASSERT_EQ(EndChunk(&payload, start), kResultSuccess);
  }
  ASSERT_EQ(payload.Rewind(), kResultSuccess);

  // An outer read under way keeps its place.
  ReadState().cursor = 7;
  ReadState().currentIndex = 3;
  ui.log.clear();
  CScrapCanvas back;
  ASSERT_EQ(back.Initialise(scrap_canvas::kNewSide, scrap_canvas::kNewSide), kResultSuccess);
  ASSERT_EQ(back.ReadEmbedded(&payload, payload.GetLength()), kResultSuccess);
  EXPECT_EQ(ScrapColour(back, 60, 60), kScrapInk);
  EXPECT_EQ(ScrapColour(back, 60, 90), kScrapInk);
  EXPECT_NE(ScrapColour(back, 200, 200), kScrapInk);
  EXPECT_EQ(back.CanUndo(), 0) << "a scrap read back starts its history afresh";
  for (const uint32_t handedOn : {0xFF0010C0u, 0xFF0010C6u, 0xFF0010C7u, 0xFF0010B2u})
    EXPECT_TRUE(ui.Of(handedOn).empty()) << std::hex << handedOn << " reached the interface";
  EXPECT_EQ(ReadState().cursor, 7);
  EXPECT_EQ(ReadState().currentIndex, 3);
  ReadState().cursor = 0;
  ReadState().currentIndex = -1;

  // Bytes that are no painting fail and leave the scrap as it was.
  vCMemFile noise;
  ASSERT_EQ(noise.WriteUInt32(0xDEADBEEFu), kResultSuccess);
  ASSERT_EQ(noise.Rewind(), kResultSuccess);
  EXPECT_NE(back.ReadEmbedded(&noise, 4), kResultSuccess);
}

}  // namespace
