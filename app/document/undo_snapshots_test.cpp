#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "app/document/undo_test_support.h"
#include "app/layers/layer_transform_services.h"
#include "app/tools/selection/selection_mask.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/region.h"
#include "platform/testing/scoped_environment.h"

namespace {

using undo_test::Cell;
using undo_test::CellAt;
using undo_test::PaintRect;
using undo_test::StateOf;

// Every cell of the layer a value of its own.
void PaintPattern(CLayer* layer, Rect rect, uint32_t seed) {
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    for (int32_t x = rect.left; x < rect.right; ++x) {
      PaintRect(layer, Rect{x, y, x + 1, y + 1},
                Cell(0xFF000000u | ((seed * 7919u + static_cast<uint32_t>(x * 131 + y)) & 0xFFFFFFu),
                     static_cast<uint16_t>(x + y), static_cast<uint8_t>(seed), static_cast<uint8_t>(y)));
    }
  }
}

class UndoSnapshotTest : public undo_test::UndoFixture {};

TEST_F(UndoSnapshotTest, AStrokeIsUndoneAndRedoneCellForCell) {
  CLayer* layer = Paint(0);
  PaintPattern(layer, Rect{0, 0, 100, 70}, 1);
  const undo_test::PaintingState before = StateOf(*canvas);
  // Partly off the canvas, over the partial blocks at the right and bottom.
  const struct {
    Rect rect;
    int32_t blocks;
  } strokes[] = {
      {Rect{-20, -20, 10, 10}, 1},   // negative coordinates start at block 0
      {Rect{96, 64, 130, 90}, 1},    // the corner block holds 4 x 6 cells
      {Rect{15, 0, 17, 70}, 10},     // two columns of five rows of blocks
  };
  for (const auto& s : strokes) {
    const undo_test::PaintingState unpainted = StateOf(*canvas);
    ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
    canvas->SnapshotRegion(s.rect);
    canvas->SnapshotRegion(s.rect);  // a block is saved once
    EXPECT_EQ(undo().GetStagedBytes(), s.blocks * kUndoPaintElementBytes);
    PaintRect(layer, s.rect, Cell(0x80112233u, 9, 8, 7));
    canvas->CommitLayerSnapshot();
    EXPECT_EQ(undo().GetStagedBytes(), 0);
    const undo_test::PaintingState painted = StateOf(*canvas);
    Undo();
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), unpainted), "none");
    Redo();
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), painted), "none");
  }
  EXPECT_EQ(UndoAll(), 3);
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  // Each paint step tells the backbone which layer it painted.
  EXPECT_FALSE(backbone.Of(kMessageLayerPainted).empty());
}

TEST_F(UndoSnapshotTest, ASnapshotWithoutBlocksWritesNoRecord) {
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
  canvas->SnapshotRegion(Rect{200, 200, 300, 300});  // off the canvas
  canvas->CommitLayerSnapshot();
  EXPECT_EQ(undo().CanUndo(), 0);
  EXPECT_EQ(undo().GetChainFileCount(), 0);
}

TEST_F(UndoSnapshotTest, UndoFreesATileLeftEmptyAndRestoresNoTileWhereNoneWas) {
  CLayer* layer = Paint(0);
  EXPECT_EQ(layer->cells.GetTile(0, 1), nullptr);
  Stroke(Rect{5, 5, 20, 20}, Cell(0xFF00FF00u));
  ASSERT_NE(layer->cells.GetTile(0, 1), nullptr);
  Undo();
  EXPECT_EQ(layer->cells.GetTile(0, 1), nullptr);
  Redo();
  ASSERT_NE(layer->cells.GetTile(0, 1), nullptr);
  EXPECT_EQ(CellAt(layer, 5, 5).colour, 0xFF00FF00u);
}

TEST_F(UndoSnapshotTest, ThreadsStagingTheSameBlocksSaveEachBlockOnce) {
  CLayer* layer = Paint(0);
  PaintPattern(layer, Rect{0, 0, 100, 70}, 3);
  const undo_test::PaintingState before = StateOf(*canvas);
  constexpr int32_t kThreads = 8;
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, layer, t] {
      // Every thread asks for most of the canvas, in pieces, in its own
      // order; each then paints only its own rows, as work items do.
      for (int32_t pass = 0; pass < 4; ++pass) {
        for (int32_t k = 0; k < 9; ++k) {
          const int32_t piece = (k * 5 + t + pass) % 9;
          const Rect rect{(piece % 3) * 34 - 3, (piece / 3) * 24 - 2, (piece % 3) * 34 + 40, (piece / 3) * 24 + 30};
          canvas->SnapshotRegionLocked(rect);
        }
      }
      for (int32_t y = t; y < 70; y += kThreads) PaintRect(layer, Rect{0, y, 100, y + 1}, Cell(0xFF000000u | t));
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 7 x 5 blocks, each staged by one of the threads only.
  EXPECT_EQ(undo().GetStagedBytes(), 35 * kUndoPaintElementBytes);
  canvas->CommitLayerSnapshot();
  const undo_test::PaintingState painted = StateOf(*canvas);
  Undo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  Redo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), painted), "none");
}

TEST_F(UndoSnapshotTest, TheBlockMapIsClearedWhenASnapshotBegins) {
  // A snapshot that never commits leaves its blocks marked; the next one
  // must save them again.
  ASSERT_EQ(kResultSuccess, undo().BeginLayerSnapshot(0, 0, 0));
  undo().SnapshotRegion(Rect{0, 0, 16, 16}, nullptr);
  EXPECT_EQ(undo().GetStagedBytes(), kUndoPaintElementBytes);
  undo().Close();
  ASSERT_EQ(kResultSuccess, undo().Open(width_, height_));
  ASSERT_EQ(kResultSuccess, undo().BeginLayerSnapshot(0, 0, 0));
  undo().SnapshotRegion(Rect{0, 0, 16, 16}, nullptr);
  EXPECT_EQ(undo().GetStagedBytes(), kUndoPaintElementBytes);
  undo().CommitLayerSnapshot();
  ASSERT_EQ(kResultSuccess, undo().BeginLayerSnapshot(0, 0, 0));
  undo().SnapshotRegion(Rect{0, 0, 16, 16}, nullptr);
  EXPECT_EQ(undo().GetStagedBytes(), kUndoPaintElementBytes);
  undo().CommitLayerSnapshot();
}

// A clear handled while the stroke loop pumps messages can't have the
// snapshot it is undone from: it is refused, and the stroke's record stays
// whole, whichever layer the clear names.
TEST_F(UndoSnapshotTest, AClearDuringAStrokeLeavesTheLayerAndTheStrokesRecord) {
  PaintRect(Paint(0), Rect{0, 0, 50, 40}, Cell(0xFF102030u, 3));
  ASSERT_EQ(kResultSuccess, Message(kMessageAddLayer, 0, 0));
  PaintRect(Paint(1), Rect{30, 20, 90, 60}, Cell(0xC0405060u, 5, 2));
  for (const int32_t cleared : {1, 0}) {
    undo().Reset(width_, height_, canvas);
    layers().SetCurrentLayer(0);
    const undo_test::PaintingState before = StateOf(*canvas);
    ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
    canvas->SnapshotRegion(Rect{0, 0, 20, 20});
    PaintRect(Paint(0), Rect{0, 0, 20, 20}, Cell(0xFFABCDEFu));
    const undo_test::PaintingState stroked = StateOf(*canvas);
    EXPECT_EQ(kResultHandled, layers().ClearLayer(cleared)) << cleared;
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), stroked), "none") << cleared;
    EXPECT_EQ(undo().IsSnapshotOpen(), 1) << cleared;
    canvas->SnapshotRegion(Rect{60, 50, 80, 70});
    PaintRect(Paint(0), Rect{60, 50, 80, 70}, Cell(0xFFABCDEFu));
    canvas->CommitLayerSnapshot();
    EXPECT_EQ(UndoAll(), 1) << cleared;
    EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none") << cleared;
  }
  // After the stroke the clear goes ahead and is undone.
  const undo_test::PaintingState before = StateOf(*canvas);
  EXPECT_EQ(kResultSuccess, layers().ClearLayer(1));
  EXPECT_NE(undo_test::Difference(StateOf(*canvas), before), "none");
  UndoAll();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
}

// The stroke loop pumps messages: a command handled then writes its record
// after the stroke's, and no step runs under the stroke.
TEST_F(UndoSnapshotTest, ARecordBegunDuringAStrokeWaitsForTheStrokesRecord) {
  CLayer* layer = Paint(0);
  const undo_test::PaintingState before = StateOf(*canvas);
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
  canvas->SnapshotRegion(Rect{0, 0, 40, 40});
  PaintRect(layer, Rect{0, 0, 40, 40}, Cell(0xFFABCDEFu));
  vCString name(u"renamed");
  LayerPropertyParam rename;
  rename.index = 0;
  rename.object = &name;
  ASSERT_EQ(kResultSuccess, Message(kMessageLayerName, &rename));
  LayerPropertyParam hide;
  hide.index = 0;
  hide.SetFloat(0.0f);
  ASSERT_EQ(kResultSuccess, Message(kMessageLayerVisibility, &hide));
  ASSERT_EQ(kResultSuccess, Message(kMessageAddLayer, 0, 0));
  EXPECT_NE(kResultSuccess, undo().BeginLayerSnapshot(kUndoMaskBlocks, 0, 0));
  EXPECT_EQ(undo().ApplyRecords(1), kResultHandled);
  // More of the stroke after the commands: its blocks are all still there.
  canvas->SnapshotRegion(Rect{40, 0, 60, 16});
  PaintRect(layer, Rect{40, 0, 60, 16}, Cell(0xFFABCDEFu));
  EXPECT_EQ(undo().GetStagedBytes(), 10 * kUndoPaintElementBytes);
  EXPECT_EQ(undo().GetRecordPosition(), 0) << "nothing reached the chain before the stroke's record";
  canvas->CommitLayerSnapshot();
  const undo_test::PaintingState after = StateOf(*canvas);
  EXPECT_EQ(UndoAll(), 4);
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  EXPECT_EQ(RedoAll(), 4);
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), after), "none");
}

// A command's record that waits for the stroke's, when no new undo file can
// be made for it (the scratch folder and the system's temporary folder both
// gone): the stroke's end says the record is lost, and once files can be made
// again the history goes on from the stroke's record.
TEST_F(UndoSnapshotTest, ARecordWaitingForTheStrokesThatNoFileCanTakeIsReportedLost) {
  CLayer* layer = Paint(0);
  const undo_test::PaintingState before = StateOf(*canvas);
  LayerPropertyParam rename;
  rename.index = 0;
  vCString first(u"first");
  rename.object = &first;
  ASSERT_EQ(kResultSuccess, Message(kMessageLayerName, &rename));
  // The stroke's record still starts in the first file; the next one no more.
  undo().SetRollOverBytesForTesting(undo().GetRecordPosition());
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
  canvas->SnapshotRegion(Rect{0, 0, 40, 40});
  PaintRect(layer, Rect{0, 0, 40, 40}, Cell(0xFFABCDEFu));
  vCString during(u"during");
  rename.object = &during;
  ASSERT_EQ(kResultSuccess, Message(kMessageLayerName, &rename));
  {
    std::ofstream(Scratch() / "plain") << "x";
    const std::string nowhere = (Scratch() / "plain" / "below").string();
    const std::u16string scratch = backbone.folder;
    backbone.folder = tintora_test::ProgramPath(nowhere);
    ForgetUndoTempFolder();
    tintora_test::ScopedEnvironment environment;
    environment.Set("TMPDIR", nowhere.c_str());
    EXPECT_NE(kResultSuccess, canvas->CommitLayerSnapshot());
    backbone.folder = scratch;
    ResetUndoTempNamingForTesting();
  }

  vCString after(u"after");
  rename.object = &after;
  ASSERT_EQ(kResultSuccess, Message(kMessageLayerName, &rename));
  EXPECT_EQ(UndoAll(), 3);
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
}

TEST_F(UndoSnapshotTest, StagedBlocksArePutBackWhileTheSnapshotStaysOpen) {
  CLayer* layer = Paint(0);
  PaintPattern(layer, Rect{0, 0, 100, 70}, 5);
  const undo_test::PaintingState before = StateOf(*canvas);
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(0));
  canvas->SnapshotRegion(Rect{20, 20, 60, 50});
  PaintRect(layer, Rect{20, 20, 60, 50}, Cell(0xFF010203u));
  CPaintCellNav cells(&layer->cells);
  CanvasOpRecord context;
  context.cells = &cells;
  ASSERT_EQ(kResultSuccess, canvas->RestoreBlocks(&context));
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
  // The stroke goes on from the restored cells and commits as usual.
  canvas->SnapshotRegion(Rect{0, 0, 10, 10});
  PaintRect(layer, Rect{0, 0, 10, 10}, Cell(0xFF040506u));
  canvas->CommitLayerSnapshot();
  Undo();
  EXPECT_EQ(undo_test::Difference(StateOf(*canvas), before), "none");
}

TEST_F(UndoSnapshotTest, AStagedCellUnderTheSelectionIsTheBlendTowardTheSecondMap) {
  CLayer* layer = Paint(0);
  PaintRect(layer, Rect{0, 0, 16, 16}, Cell(0xFF000000u));
  CPaintCellMap second(100, 70);
  CPaintCellMap::CPaintCellTile* tile = second.GetTileLocked(0, 0);
  for (int32_t i = 0; i < kTileArea; ++i) tile->GetCells()[i] = Cell(0xFFFFFFFFu);
  CImage16 coverage(100, 70);
  CImNav16 mask(&coverage);
  mask.Fill(0);
  mask.GetRow(0)[0] = 0xFF00;  // full weight
  mask.GetRow(0)[1] = 0x0000;  // none
  CPaintCellNav cells(&layer->cells);
  CPaintCellNav secondCells(&second);
  CanvasOpRecord context;
  context.cells = &cells;
  context.composite = &secondCells;
  context.selection = &mask;
  ASSERT_EQ(kResultSuccess, undo().BeginLayerSnapshot(0, 0, 0));
  undo().SnapshotRegion(Rect{0, 0, 16, 16}, &context);
  undo().CommitLayerSnapshot();
  Undo();
  EXPECT_EQ(CellAt(layer, 0, 0).colour, 0xFFFFFFFFu);
  EXPECT_EQ(CellAt(layer, 1, 0).colour, 0xFF000000u);
}

TEST_F(UndoSnapshotTest, ASelectionEditIsSwappedWithItsFlagsBothWays) {
  CImNav16 mask(canvas->selectionMask);
  ASSERT_NE(mask.IsValid(), 0);
  mask.Fill(0xFF00);
  for (int32_t y = 10; y < 30; ++y) {
    for (int32_t x = 10; x < 30; ++x) mask.GetRow(y)[x] = 0x0042;
  }
  canvas->SetSelectionFlag(1);
  auto copy = [&] {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < mask.GetHeight(); ++y) out.insert(out.end(), mask.GetRow(y), mask.GetRow(y) + mask.GetWidth());
    return out;
  };
  const std::vector<uint16_t> before = copy();
  // Deselect: everything masked, the low bytes kept.
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(kUndoMaskBlocks));
  canvas->SnapshotRegion(Rect{0, 0, 100, 70});
  for (int32_t y = 0; y < 70; ++y) {
    for (int32_t x = 0; x < 100; ++x) mask.GetRow(y)[x] |= 0xFF00;
  }
  canvas->SetSelectionFlag(0);
  canvas->CommitLayerSnapshot();
  const std::vector<uint16_t> after = copy();
  Undo();
  EXPECT_EQ(canvas->hasSelection, 1);
  EXPECT_TRUE(copy() == before);
  Redo();
  EXPECT_EQ(canvas->hasSelection, 0);
  EXPECT_TRUE(copy() == after);
  Undo();
  EXPECT_EQ(canvas->hasSelection, 1);
  EXPECT_TRUE(copy() == before);
  // Paint blocks are not read from a mask snapshot.
  ASSERT_EQ(kResultSuccess, canvas->BeginLayerSnapshot(kUndoMaskBlocks));
  canvas->SnapshotRegion(Rect{0, 0, 16, 16});
  CPaintCellNav cells(&Paint(0)->cells);
  CanvasOpRecord context;
  context.cells = &cells;
  EXPECT_EQ(kResultSuccess, canvas->RestoreBlocks(&context));
  EXPECT_EQ(Paint(0)->cells.GetTile(0, 1), nullptr);
  canvas->CommitLayerSnapshot();
}

// The selection tool's edits of the whole mask reach the document's undo
// manager: select all and invert (type 27), a move joined to the one before
// (type 28), each one step.
TEST_F(UndoSnapshotTest, TheSelectionToolsEditsAreUndoneAndRedoneStepByStep) {
  InstallSelectionOperations();
  CImNav16 mask(canvas->selectionMask);
  ASSERT_NE(mask.IsValid(), 0);
  auto copy = [&] {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < mask.GetHeight(); ++y) out.insert(out.end(), mask.GetRow(y), mask.GetRow(y) + mask.GetWidth());
    return std::make_pair(canvas->hasSelection, out);
  };
  // Half the painting masked, so that invert and the move change cells.
  mask.Fill(0x0000);
  for (int32_t y = 0; y < mask.GetHeight(); ++y) {
    for (int32_t x = 0; x < 50; ++x) mask.GetRow(y)[x] = 0xFF00;
  }
  canvas->SetSelectionFlag(1);
  std::vector<std::pair<int32_t, std::vector<uint16_t>>> states{copy()};
  ASSERT_EQ(kResultSuccess, InvertSelectionMask(canvas));
  states.push_back(copy());
  ASSERT_EQ(kResultSuccess, PanSelectionMask(canvas, nullptr, 1, 0, 7.0f, 3.0f));
  EXPECT_EQ(undo().GetLastRecordType(), kUndoMaskBlocksAlt);
  states.push_back(copy());
  ClearSelectionMask(canvas);
  states.push_back(copy());
  ASSERT_EQ(states.back().first, 0);
  for (size_t i = states.size() - 1; i > 0; --i) {
    Undo();
    EXPECT_TRUE(copy() == states[i - 1]) << "undo back to state " << i - 1;
  }
  EXPECT_EQ(undo().CanUndo(), 0);
  for (size_t i = 1; i < states.size(); ++i) {
    Redo();
    EXPECT_TRUE(copy() == states[i]) << "redo to state " << i;
  }
}

// ---- stickers ----

// A sticker layer of the tests: its stickers are their placements.
class TestStickerLayer : public CLayer, public CStickerUndoOperations, public CStickerLayerOperations {
 public:
  using Placement = std::array<uint8_t, kUndoStickerPlacementBytes>;
  ResultCode RemoveStickerAt(int32_t index, Rect* covered) override {
    stickers.erase(stickers.begin() + index);
    *covered = Rect{index, 0, index + 1, 1};
    return kResultSuccess;
  }
  ResultCode InsertStickerAt(int32_t index, const uint8_t* placement, Rect* covered) override {
    Placement p;
    std::memcpy(p.data(), placement, p.size());
    stickers.insert(stickers.begin() + index, p);
    *covered = Rect{index, 0, index + 1, 1};
    return kResultSuccess;
  }
  ResultCode ExchangeStickerPlacement(int32_t index, uint8_t* placement, Rect* covered) override {
    Placement held = stickers[index];
    std::memcpy(stickers[index].data(), placement, held.size());
    std::memcpy(placement, held.data(), held.size());
    *covered = Rect{index, 0, index + 1, 1};
    return kResultSuccess;
  }
  ResultCode StickerListMove(int32_t from, int32_t to) override {
    const Placement moving = stickers[from];
    stickers.erase(stickers.begin() + from);
    stickers.insert(stickers.begin() + to, moving);
    return kResultSuccess;
  }
  int32_t GetUndoStickerCount() override { return static_cast<int32_t>(stickers.size()); }
  ResultCode RenderStickerRegion(const CRegion&, vCProgress*) override {
    ++renders;
    return kResultSuccess;
  }
  int32_t GetStickerCount() override { return GetUndoStickerCount(); }
  ResultCode BeginStickerTransform(int32_t) override { return kResultSuccess; }
  ResultCode RenderStickersAgain(vCProgress*) override { return kResultSuccess; }
  const void* GetStickerPlacement(int32_t sticker) override { return stickers[sticker].data(); }

  std::vector<Placement> stickers;
  int32_t renders = 0;
};

class StickerFactory : public CLayerKindFactory {
 public:
  CLayer* NewTextLayer() override { return nullptr; }
  CLayer* NewStickerLayer() override { return new TestStickerLayer(); }
};

class UndoStickerTest : public undo_test::UndoFixture {
 protected:
  void SetUp() override {
    UndoFixture::SetUp();
    SetLayerKindFactory(&factory_);
    ASSERT_EQ(kResultSuccess, layers().AddLayer(1, 0, kLayerTypeSticker, 1, 0));
    stickers = dynamic_cast<TestStickerLayer*>(layers().GetLayer(1));
    ASSERT_NE(stickers, nullptr);
  }
  void TearDown() override {
    SetLayerKindFactory(nullptr);
    UndoFixture::TearDown();
  }
  static TestStickerLayer::Placement Sticker(uint8_t tag) {
    TestStickerLayer::Placement p{};
    p.fill(tag);
    return p;
  }
  std::vector<uint8_t> Tags() const {
    std::vector<uint8_t> out;
    for (const auto& p : stickers->stickers) out.push_back(p[0]);
    return out;
  }
  StickerFactory factory_;
  TestStickerLayer* stickers = nullptr;
};

TEST_F(UndoStickerTest, AStickerGunStrokeIsOneRecordAndUndoRemovesItsStickersLastFirst) {
  stickers->stickers = {Sticker(1)};
  // The stroke places three stickers at the end of the list.
  ASSERT_EQ(kResultSuccess, undo().BeginLayerSnapshot(kUndoStickersAdded, 1, 0));
  for (uint8_t tag = 2; tag <= 4; ++tag) {
    stickers->stickers.push_back(Sticker(tag));
    canvas->RecordStickerElement(kUndoStickersAdded, stickers, tag - 1, stickers->stickers.back().data());
  }
  ASSERT_EQ(kResultSuccess, undo().CommitLayerSnapshot());
  EXPECT_EQ(undo().GetRecordPosition(), 32 + 3 * kUndoStickerElementBytes);
  Undo();
  EXPECT_EQ(Tags(), std::vector<uint8_t>({1}));
  Redo();
  EXPECT_EQ(Tags(), std::vector<uint8_t>({1, 2, 3, 4}));
  EXPECT_GE(stickers->renders, 2);
}

TEST_F(UndoStickerTest, ClearingAStickerLayerComesBackInOrder) {
  stickers->stickers = {Sticker(5), Sticker(6), Sticker(7)};
  layers().SetCurrentLayer(1);
  ASSERT_EQ(kResultSuccess, layers().ClearLayer(1));
  // The cleared layer is an untouched paint layer now.
  ASSERT_EQ(layers().GetLayer(1)->layerType, kLayerTypePaint);
  Undo();
  auto* back = dynamic_cast<TestStickerLayer*>(layers().GetLayer(1));
  ASSERT_NE(back, nullptr);
  stickers = back;
  EXPECT_EQ(Tags(), std::vector<uint8_t>({5, 6, 7}));
}

TEST_F(UndoStickerTest, ChangedAndMovedStickersSwapTheirPlacements) {
  stickers->stickers = {Sticker(1), Sticker(2), Sticker(3)};
  // Sticker 1 changed: the record keeps its earlier placement.
  TestStickerLayer::Placement earlier = stickers->stickers[1];
  stickers->stickers[1] = Sticker(9);
  canvas->RecordStickerElement(kUndoStickersChanged, stickers, 1, earlier.data());
  // Sticker 0 moved to place 2 with its placement changed to 8.
  const TestStickerLayer::Placement first = stickers->stickers[0];
  stickers->stickers.erase(stickers->stickers.begin());
  stickers->stickers.push_back(Sticker(8));
  ASSERT_EQ(kResultSuccess, undo().RecordStickerMove(1, 0, 2, first.data()));
  EXPECT_EQ(Tags(), std::vector<uint8_t>({9, 3, 8}));
  Undo();
  EXPECT_EQ(Tags(), std::vector<uint8_t>({1, 9, 3}));
  Undo();
  EXPECT_EQ(Tags(), std::vector<uint8_t>({1, 2, 3}));
  Redo();
  Redo();
  EXPECT_EQ(Tags(), std::vector<uint8_t>({9, 3, 8}));
}

}  // namespace
