/*
 * Drives a sticker layer through its public calls and window messages, with fakes in place of the
 * canvas, backbone, UI manager and pointer, and checks the resulting cells, placements and undo
 * elements. The fixture makes three plain-coloured sheets, hangs a paint layer and a sticker layer
 * on a manager, and publishes the fakes through global setters that TearDown clears again. Calls
 * on the layer come back to the fakes: the canvas collects undo elements and reorders, the script
 * collects event strings and the UI manager collects notices. Most tests place stickers, perform
 * one operation, then read single cells at points chosen so that each colour can come from just
 * one sticker. The remaining tests call the compositing, band-planning and sheet-picture code
 * directly, without a layer.
 */
#include "app/layers/sticker_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/transform_records.h"
#include "app/layers/layer_test_support.h"
#include "app/layers/sticker_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/region.h"
#include "framework/text_widgets/table_test_support.h"

namespace sticker_layer_test {

using namespace sticker_test;

// The manager's part: the sheets found by GUID; the reading list takes the
// sheet found.
class LayerSheetFinder : public CStickerSheetFinder {
 public:
  // Registers itself as the global finder on construction, so one finder should exist at a time: a
  // second would take over the slot, and the destructor of either clears it.
  LayerSheetFinder() { SetStickerSheetFinder(this); }
  ~LayerSheetFinder() {
    // The global pointer is cleared before the sheets are released, so that no lookup can reach a
    // half-destroyed finder.
    SetStickerSheetFinder(nullptr);
    for (CStickerSheet* sheet : sheets) sheet->Release();
  }
  CStickerSheet* FindSheetForPainting(const uint8_t* guid, DocumentSheetList* reading) override {
    for (CStickerSheet* sheet : sheets) {
      if (!sheet->SameGuid(guid)) continue;
      // The list is optional: a caller that passes null still gets the sheet, and nothing is noted
      // down for the painting.
      if (reading != nullptr) (void)reading->Add(sheet);
      return sheet;
    }
    return nullptr;
  }
  // Holds one reference to each sheet, given up in the destructor. A test that replaces an entry
  // must release the old sheet itself.
  std::vector<CStickerSheet*> sheets;
};

class StickerCanvas : public layer_test::FakeCanvas {
 public:
  StickerCanvas() : FakeCanvas(200, 120) {}
  // The view shows the canvas one to one; the pointer is the application's.
  int32_t GetCursorViewPoint(Vec2* out) override {
    // Without an application there is no pointer: 0 is returned and the output is left untouched.
    // StickerDragTest is the fixture that sets one.
    if (app == nullptr) return 0;
    const Point p = app->GetCursorPosition();
    *out = Vec2{static_cast<float>(p.x), static_cast<float>(p.y)};
    return 1;
  }
  CAppBase* app = nullptr;
  DocumentSheetList* GetStickerSheetList() override { return &sheets; }
  void RecordStickerElement(int32_t type, CLayerBase*, int32_t kind, const void* placement) override {
    // The placement is copied byte for byte, because the tests read it long after this call and
    // even write into it. The third argument ends up in Element::index.
    elements.push_back({type, kind, std::vector<uint8_t>(static_cast<const uint8_t*>(placement),
                                                         static_cast<const uint8_t*>(placement) + kStickerPlacementBytes)});
  }
  void RecordStickerReorder(CLayerBase*, int32_t from, int32_t to, const void*) override {
    // A reorder is kept as a Point, with the old index in x and the new one in y.
    reorders.push_back({from, to});
  }
  struct Element {
    int32_t type;
    int32_t index;
    std::vector<uint8_t> bytes;
  };
  std::vector<Element> elements;
  std::vector<Point> reorders;
  DocumentSheetList sheets;
};

// A script being recorded keeps the sticker events it hears.
class StickerScript : public CLayerScriptRecorder {
 public:
  int32_t IsRecording() override { return recording; }
  int32_t IsPlaying() override { return 0; }
  ResultCode ScriptLayerName(int32_t, const vCString&) override { return kResultSuccess; }
  ResultCode ScriptPaperChange(int32_t, const PaperSettings&, int32_t) override { return kResultSuccess; }
  ResultCode RecordLayerTransform(int32_t, const TransformRecord&) override { return kResultSuccess; }
  void DropPendingEntry() override {}
  ResultCode RecordStickerParam(const StickerPlacementRecord& record) override {
    // Just the sticker's index goes into the event, so tests can check which sticker was recorded
    // and in what order, but not the values.
    events.push_back("param " + std::to_string(StickerEditRecord::FromWords(record).stickerIndex));
    return kResultSuccess;
  }
  ResultCode RecordStickerXForm(int32_t sticker, const TransformState&) override {
    events.push_back("xform " + std::to_string(sticker));
    return kResultSuccess;
  }
  ResultCode RecordStickerDelete(int32_t layer, int32_t sticker) override {
    events.push_back("delete " + std::to_string(layer) + " " + std::to_string(sticker));
    return kResultSuccess;
  }
  // Off by default. A test must switch it on before edits are expected to leave events.
  int32_t recording = 0;
  std::vector<std::string> events;
};

class ScriptedBackbone : public layer_test::FakeBackbone {
 public:
  CLayerScriptRecorder* GetFrontScriptRecorder() override { return &script; }
  StickerScript script;
};

class StickerLayerTest : public ::testing::Test {
 protected:
  // The canvas and manager are tied together and the globals are set before the first AddLayer, so
  // the layers are created in complete surroundings. The sticker layer ends up at index 1, the
  // layerIndex that the edit and delete records must carry.
  void SetUp() override {
    // Red 20 x 20, blue 20 x 20 and a green 10 x 10, drawn at their own size.
    finder_.sheets.push_back(MakeSheet({Point{20, 20}}, 40, 0xFFFF0000u));
    finder_.sheets.push_back(MakeSheet({Point{20, 20}}, 41, 0xFF0000FFu));
    finder_.sheets.push_back(MakeSheet({Point{10, 10}}, 42, 0xFF00FF00u));
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypePaint, 0, 0));
    ASSERT_EQ(kResultSuccess, manager_.AddLayer(1, 0, kLayerTypeSticker, 1, 0));
    layer_ = dynamic_cast<CStickerLayer*>(manager_.GetLayer(1));
    ASSERT_NE(nullptr, layer_);
    // Both settings are global to the process and the worker test changes them, so they are kept
    // here for TearDown to put back.
    savedThreads_ = MultithreadingEnabled;
    savedWorkers_ = WorkerCount;
  }
  void TearDown() override {
    MultithreadingEnabled = savedThreads_;
    WorkerCount = savedWorkers_;
    // The globals point at members of this fixture, which are destroyed after TearDown, so they
    // must not stay set for the next test.
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }

  // The position is the sticker's centre: the red 20 x 20 sticker at (50, 50) covers 40 to 60 both
  // ways. The base size is the width of the sheet's largest sticker, which is what gives scale 1
  // its natural size.
  StickerPlacement Placement(int32_t sheet, float x, float y) {
    StickerPlacement p;
    p.sheet.Reset(finder_.sheets[sheet]);
    p.positionX = x;
    p.positionY = y;
    p.baseSize = static_cast<float>(finder_.sheets[sheet]->GetMaxStickerSize().x);
    p.shadowColour = 0;
    return p;
  }
  // Places a sticker on top of those already there. The ASSERT macros return from this helper
  // alone, so a failed placement marks the test as failed but lets its body run on.
  void Add(int32_t sheet, float x, float y, CStickerLayer* layer = nullptr) {
    Rect changed;
    ASSERT_EQ(kResultSuccess, (layer != nullptr ? layer : layer_)->AddSticker(Placement(sheet, x, y), &changed));
    ASSERT_FALSE(changed.IsEmpty());
  }
  // Cells live in tiles of 128 x 128, numbered row by row. Cell (170, 100) is in tile column 1 of
  // row 0, at offset 100 * 128 + 42 = 12842. A tile that does not exist, or has no cells, reads as
  // an all-zero cell, so an area never drawn on counts as transparent.
  static CPaintCell CellAt(CStickerLayer* layer, int32_t x, int32_t y) {
    CPaintCellMap::CPaintCellTile* tile = layer->cells.GetTile((y / 128) * layer->cells.GetTileColumns() + x / 128, 1);
    if (tile == nullptr || tile->GetCells() == nullptr) return CPaintCell{0, 0, 0, 0};
    return tile->GetCells()[(y % 128) * 128 + x % 128];
  }
  uint32_t Colour(int32_t x, int32_t y) { return CellAt(layer_, x, y).colour; }
  // Returns the bytes the layer writes to a memory file, so a test can search them for tags or
  // load them into another layer.
  std::vector<uint8_t> Record(CStickerLayer* layer) {
    vCMemFile file;
    EXPECT_EQ(kResultSuccess, layer->Write(&file, 0, 0, nullptr, 0, nullptr));
    return StreamBytes(file);
  }
  // Looks at every byte offset, not just at chunk starts, so a tag is found however deeply it is
  // nested. Copying with memcpy avoids unaligned reads, and the sum in the loop condition keeps
  // input shorter than four bytes from underflowing.
  static bool HasTag(const std::vector<uint8_t>& bytes, uint32_t tag) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
      uint32_t word = 0;
      std::memcpy(&word, &bytes[i], 4);
      if (word == tag) return true;
    }
    return false;
  }
  int32_t LockedNotices() const {
    int32_t count = 0;
    for (const auto& m : ui_.messages) count += m.first == kMessageLayerLocked ? 1 : 0;
    return count;
  }

  StickerStrings strings_;
  // Members are destroyed in reverse order of declaration, so the finder and its sheets outlive
  // the manager with its layers and the canvas with its sheet list. Keep it declared ahead of
  // them.
  LayerSheetFinder finder_;
  StickerCanvas canvas_;
  CLayerManager manager_;
  ScriptedBackbone backbone_;
  layer_test::RecordingUIManager ui_;
  CStickerLayer* layer_ = nullptr;
  int32_t savedThreads_ = 1;
  int32_t savedWorkers_ = 1;
};

TEST(StickerCompositing, PixelsOverCellsInLinearLight) {
  struct Case {
    const char* what;
    uint32_t cell;
    uint32_t pixel;
    uint32_t expected;
  };
  // In the first case the cell has alpha 0 but leftover colour bits, which must not show in the
  // result. In the last, alpha 0x80 over 0x80 leaves (127/255)^2 = 0.248 uncovered, and 0.752 *
  // 255 rounds to 192, or 0xC0.
  const Case cases[] = {
      {"a transparent cell takes the pixel", 0x00123456u, 0x40A0B0C0u, 0x40A0B0C0u},
      {"an opaque pixel replaces the cell", 0x80102030u, 0xFF405060u, 0xFF405060u},
      // Over an opaque cell each channel moves toward the pixel by its share:
      // lin(255) = 4095 and lin(0) = 0, half way at alpha 128 is 2055.
      {"an opaque cell stays opaque", 0xFF000000u, 0x80FFFFFFu,
       0xFF000000u | 0x010101u * ProgramGammaTable.toChannel[(4095u * 32896u + 0x7FFFu) >> 16]},
      {"an equal colour changes only the alpha", 0x80336699u, 0x80336699u, 0xC0336699u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, CompositeStickerPixel(c.cell, c.pixel)) << c.what;
  // 65535 - (65535 - 257)^2 / 65536 = 514: the product needs 64 bits.
  EXPECT_EQ(0x02u, CompositeStickerPixel(0x01FF0000u, 0x010000FFu) >> 24);
  // Half over half: the colours mix by their alphas, red toward blue.
  const uint32_t mixed = CompositeStickerPixel(0x80FF0000u, 0x800000FFu);
  EXPECT_EQ(0xC0u, mixed >> 24);
  // The pixel on top contributes about 0.5 and the cell beneath about 0.5 * 0.5 = 0.25 of the 0.75
  // covered, so blue must outweigh red without removing it. Just the order is checked, since the
  // exact channels depend on the gamma table.
  EXPECT_GT(mixed & 0xFFu, (mixed >> 16) & 0xFFu);
  EXPECT_GT((mixed >> 16) & 0xFFu, 0u);
}

TEST(StickerBands, TwoWorkersDrawFiveBandsThatEndAtTheLastRow) {
  vCArray<StickerRowBand> bands;
  // 12 is the smallest height that two workers get bands for. As a band that ends early has at
  // least 4 rows, at most two can end before row 12; the third ends there and the last two are
  // empty. Code that draws the bands must therefore accept an empty one.
  for (const int32_t rows : {12, 13, 40, 100, 1001}) {
    ASSERT_TRUE(PlanStickerBands(rows, 2, &bands)) << rows;
    ASSERT_EQ(5, bands.count) << rows;
    int32_t next = 0;
    for (int32_t i = 0; i < bands.count; ++i) {
      const StickerRowBand& band = bands.data[i];
      EXPECT_EQ(next, band.first) << rows << " band " << i;
      EXPECT_LE(band.end, rows) << rows << " band " << i;
      // A band is 4 rows or more, unless the last row cut it short.
      if (band.end < rows) {
        EXPECT_GE(band.end - band.first, 4) << rows << " band " << i;
      }
      next = band.end;
    }
    // Each band starts where the previous one ended and the last ends at the row count, so no row
    // is left out or drawn by two workers.
    EXPECT_EQ(rows, next);
  }
  // Too few rows, or a single worker, gives false: there is no plan, and the caller has to draw
  // without bands.
  EXPECT_FALSE(PlanStickerBands(11, 2, &bands));
  EXPECT_FALSE(PlanStickerBands(100, 1, &bands));
}

TEST_F(StickerLayerTest, StickersDrawIntoCellsInOrderOnOneOrFourWorkers) {
  for (const int32_t workers : {1, 4}) {
    MultithreadingEnabled = 1;
    WorkerCount = workers;
    // Both the list and the cells are emptied, so the round with four workers cannot pass on
    // pixels left by the round with one.
    layer_->RemoveAllPlacedStickers();
    layer_->cells.Clear();
    Add(0, 50.0f, 50.0f);
    Add(1, 60.0f, 60.0f);
    EXPECT_EQ(0xFFFF0000u, Colour(45, 45)) << workers;
    // The upper (blue) sticker covers the lower where they meet.
    EXPECT_EQ(0xFF0000FFu, Colour(55, 55)) << workers;
    EXPECT_EQ(0xFF0000FFu, Colour(65, 65)) << workers;
    EXPECT_EQ(0u, Colour(20, 20) >> 24) << workers;
    // Sticker indices follow the stacking order from the bottom up: red, added first, is 0 and
    // blue is 1. A point off both stickers gives -1.
    EXPECT_EQ(1, layer_->IndexOfStickerAt(Vec2{65.0f, 65.0f}));
    EXPECT_EQ(0, layer_->IndexOfStickerAt(Vec2{45.0f, 45.0f}));
    EXPECT_EQ(-1, layer_->IndexOfStickerAt(Vec2{10.0f, 10.0f}));
    // HitTest reports kResultHandled even where no sticker lies, so its result cannot be used to
    // tell whether one was hit.
    EXPECT_EQ(kResultHandled, layer_->HitTest(Vec2{10.0f, 10.0f}));
  }
}

TEST_F(StickerLayerTest, DeletingTheLowerOfTwoStickersDrawsTheUpperAgainAndNothingElse) {
  Add(0, 50.0f, 50.0f);
  Add(1, 60.0f, 60.0f);
  // Blue covers 50 to 70 and red 40 to 60, so (68, 68) is blue outside the red rectangle.
  // Redrawing what red covered must leave this cell as it was.
  const uint32_t outside = Colour(68, 68);
  StickerPlacementRecord words;
  StickerEditRecord record;
  record.layerIndex = 1;
  record.stickerIndex = 0;
  record.ToWords(&words);
  // A message carries the record's address split into two halves, so the words must stay alive
  // until HandleMessage returns. The layer compares layerIndex with its own index before it acts.
  ASSERT_EQ(kResultSuccess, layer_->HandleMessage(kMessageStickerDelete, nullptr, ParamLow(ParamFromPointer(&words)),
                                                  ParamHigh(ParamFromPointer(&words)), 1));
  ASSERT_EQ(1, layer_->GetPlacedCount());
  // Here red lay alone, so the cell must become transparent; at (55, 55) blue covered red and must
  // be drawn again.
  EXPECT_EQ(0u, Colour(45, 45) >> 24);
  EXPECT_EQ(0xFF0000FFu, Colour(55, 55));
  EXPECT_EQ(outside, Colour(68, 68));
  // The removal is one undo element with the red sheet's GUID.
  ASSERT_EQ(3u, canvas_.elements.size());
  EXPECT_EQ(30, canvas_.elements.back().type);
  EXPECT_EQ(40, canvas_.elements.back().bytes[0]);
}

TEST_F(StickerLayerTest, AStickerLayerSurvivesItsRecordAndAnEmptyOneWritesNoList) {
  EXPECT_FALSE(HasTag(Record(layer_), sticker_layer_tag::kStickerList));
  Add(0, 50.0f, 40.0f);
  StickerPlacement turned = Placement(2, 120.0f, 80.0f);
  // Angles are in whole turns, so 0.125 is 45 degrees.
  turned.angle = 0.125f;
  turned.hueShift = 0.25f;
  Rect changed;
  ASSERT_EQ(kResultSuccess, layer_->AddSticker(turned, &changed));
  const std::vector<uint8_t> bytes = Record(layer_);
  EXPECT_TRUE(HasTag(bytes, sticker_layer_tag::kStickerList));
  // No planes: the cells come back from the stickers.
  EXPECT_FALSE(HasTag(bytes, kTagPlaneCount));

  // The reading layer is a second sticker layer on the same canvas, so its cells can be compared
  // directly with those of the layer that wrote the record.
  ASSERT_EQ(kResultSuccess, manager_.AddLayer(0, 0, kLayerTypeSticker, 2, 0));
  auto* copy = dynamic_cast<CStickerLayer*>(manager_.GetLayer(2));
  ASSERT_NE(nullptr, copy);
  vCMemFile file;
  LoadStream(file, bytes);
  ASSERT_EQ(kResultSuccess, copy->ReadProperties(&file, file.GetLength(), nullptr));
  ASSERT_EQ(2, copy->GetPlacedCount());
  // The record holds a GUID, not a pointer. Getting the very same sheet object back shows that
  // reading went through the finder.
  EXPECT_EQ(finder_.sheets[2], copy->GetPlacedSticker(1)->placement.sheet.Get());
  EXPECT_FLOAT_EQ(0.125f, copy->GetPlacedSticker(1)->placement.angle);
  EXPECT_FLOAT_EQ(120.0f, copy->GetPlacedSticker(1)->placement.positionX);
  // The points are the centre of red, a point in red off its centre, the centre of the turned
  // green sticker and a spot with no sticker.
  for (const Point at : {Point{50, 40}, Point{45, 35}, Point{120, 80}, Point{10, 10}}) {
    EXPECT_EQ(CellAt(layer_, at.x, at.y).colour, CellAt(copy, at.x, at.y).colour) << at.x << "," << at.y;
  }
  // The painting's list took the sheets the stickers use.
  EXPECT_EQ(1, canvas_.sheets.Holds(finder_.sheets[0]));
  // The target already holds two stickers. The count stays 2, so copying replaces its list and
  // does not append to it.
  EXPECT_EQ(1, copy->CopyFrom(layer_) == kResultSuccess ? 1 : 0);
  EXPECT_EQ(2, copy->GetPlacedCount());
}

TEST_F(StickerLayerTest, AStickerListOfAnotherTagOrSizeIsRefusedAndLeavesWhatWasRead) {
  Add(0, 50.0f, 40.0f);
  vCMemFile one;
  int64_t start = 0;
  // BeginChunk hands back the chunk's start, which EndChunk needs once the payload has been
  // written. The result is one complete sticker record that the damaged lists below are built
  // from.
  ASSERT_EQ(kResultSuccess, BeginChunk(&one, sticker_layer_tag::kPlacedSticker, &start));
  ASSERT_EQ(kResultSuccess, layer_->GetPlacedSticker(0)->Write(&one));
  ASSERT_EQ(kResultSuccess, EndChunk(&one, start));
  const std::vector<uint8_t> sticker = StreamBytes(one);
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    int32_t count;
  };
  std::vector<uint8_t> otherFirst;
  PutChunk(otherFirst, 0xFF003C83u, std::vector<uint8_t>(16, 0));
  // An intact sticker follows the foreign record. The expected count of 0 shows that reading stops
  // at the first record it does not know and does not skip ahead.
  otherFirst.insert(otherFirst.end(), sticker.begin(), sticker.end());
  std::vector<uint8_t> longRecord = sticker;
  // Byte 4 is the first one after the four-byte tag and belongs to the size.
  longRecord[4] = 0xFF;  // a size running past the list
  std::vector<uint8_t> then = sticker;
  // Four bytes of tag and a single one of the size: the list ends in the middle of a header.
  then.insert(then.end(), {0x82, 0x3C, 0x00, 0xFF, 0x01});  // a cut header
  const Case cases[] = {
      {"a first record of another tag", otherFirst, 0},
      {"a size past the list", longRecord, 0},
      {"a sticker, then a cut header", then, 1},
  };
  // All cases run on the same layer, which starts with one sticker. The first case expects 0, so
  // the old list is dropped even when reading fails; the last keeps the one sticker that came
  // before the damage.
  for (const Case& c : cases) {
    vCMemFile file;
    LoadStream(file, c.payload);
    int64_t size = static_cast<int64_t>(c.payload.size());
    EXPECT_EQ(kResultFileReadWriteError, layer_->ReadChunk(&file, sticker_layer_tag::kStickerList, &size, nullptr))
        << c.what;
    EXPECT_EQ(c.count, layer_->GetPlacedCount()) << c.what;
  }
  // A list that claims more than the stream holds is not copied.
  vCMemFile file;
  LoadStream(file, sticker);
  // A claim of 1 GiB against a stream of one record must fail on the stream's real length.
  int64_t size = 1 << 30;
  EXPECT_EQ(kResultFileReadWriteError, layer_->ReadChunk(&file, sticker_layer_tag::kStickerList, &size, nullptr));
}

TEST_F(StickerLayerTest, ACanvasShrunkByOffsetLosesTheStickersLeftOutsideAndAStretchKeepsThem) {
  Add(0, 30.0f, 30.0f);
  Add(2, 170.0f, 100.0f);
  // With stretch left unset the offset moves the content. Red goes from (30, 30) to (10, 20) and
  // stays; green goes from (170, 100) to (150, 90), wholly outside 100 x 60, and is dropped.
  CanvasResizeRecord crop;
  crop.newWidth = 100;
  crop.newHeight = 60;
  crop.offsetX = -20;
  crop.offsetY = -10;
  ASSERT_EQ(kResultSuccess, layer_->SetSizeFromPair(crop));
  ASSERT_EQ(1, layer_->GetPlacedCount());
  EXPECT_FLOAT_EQ(10.0f, layer_->GetPlacedSticker(0)->placement.positionX);
  EXPECT_EQ(0xFFFF0000u, Colour(10, 20));

  CanvasResizeRecord stretch;
  stretch.newWidth = 400;
  stretch.newHeight = 60;
  stretch.stretch = 1;
  // Placed at the far corner of the canvas, which is 100 x 60 by now. The stretch takes it to x =
  // 380 on a width of 400, so both stickers must still be there.
  Add(2, 95.0f, 55.0f);
  ASSERT_EQ(kResultSuccess, layer_->SetSizeFromPair(stretch));
  ASSERT_EQ(2, layer_->GetPlacedCount());
  const StickerPlacement& p = layer_->GetPlacedSticker(0)->placement;
  // The width grows from 100 to 400 and the height stays 60. A sticker has a single scale, so it
  // takes 4 from the width, while the position uses each axis's own factor: x 10 * 4 = 40, y 20 *
  // 1 = 20.
  EXPECT_FLOAT_EQ(4.0f, p.scale);  // the width's factor alone
  EXPECT_FLOAT_EQ(40.0f, p.positionX);
  EXPECT_FLOAT_EQ(20.0f, p.positionY);
}

TEST_F(StickerLayerTest, TurnsFollowTheCanvasAndTwoHalfTurnsComeBack) {
  Add(0, 30.0f, 20.0f);
  // Set directly on the placement, which draws nothing; the cells follow with the Flip below.
  layer_->GetPlacedSticker(0)->placement.angle = 0.1f;
  ASSERT_EQ(kResultSuccess, layer_->Flip());
  // The reference is used through all the turns below, so these calls must change the placement in
  // place and not build the list anew.
  const StickerPlacement& p = layer_->GetPlacedSticker(0)->placement;
  EXPECT_NEAR(170.0f, p.positionX, 1e-3);
  EXPECT_NEAR(100.0f, p.positionY, 1e-3);
  // Flip is a half turn: (30, 20) becomes (200 - 30, 120 - 20) and 0.5 is added to the angle. The
  // second Flip reaches 1.1, which has to wrap back to 0.1.
  EXPECT_NEAR(0.6f, p.angle, 1e-6);
  EXPECT_EQ(0xFFFF0000u, Colour(170, 100));
  ASSERT_EQ(kResultSuccess, layer_->Flip());
  EXPECT_NEAR(30.0f, p.positionX, 1e-3);
  EXPECT_NEAR(20.0f, p.positionY, 1e-3);
  EXPECT_NEAR(0.1f, p.angle, 1e-6);

  // A quarter turn each way lands where the cells of a paint layer go:
  // clockwise (x, y) -> (H - y, x), the other way (x, y) -> (y, W - x).
  ASSERT_EQ(kResultSuccess, layer_->Rotate90(1));
  // Width and height change places, so the turn back has to work with the new width: (100, 30)
  // goes to (30, 120 - 100) = (30, 20).
  EXPECT_EQ(120, layer_->GetWidth());
  EXPECT_NEAR(100.0f, p.positionX, 1e-3);
  EXPECT_NEAR(30.0f, p.positionY, 1e-3);
  ASSERT_EQ(kResultSuccess, layer_->Rotate90(0));
  EXPECT_NEAR(30.0f, p.positionX, 1e-3);
  EXPECT_NEAR(20.0f, p.positionY, 1e-3);
  EXPECT_NEAR(0.1f, p.angle, 1e-5);

  // Mirrored across: the sticker flips and its angle turns the other way.
  TransformRecord mirror;
  mirror.mirrorHorizontal = 1;
  ASSERT_EQ(kResultSuccess, layer_->TransformContent(mirror, Point{200, 120}, 0));
  EXPECT_NEAR(170.0f, p.positionX, 1e-3);
  EXPECT_EQ(1, p.flipHorizontal);
  // Turning the other way makes 0.1 into -0.1, which is kept as 0.9 because angles stay within one
  // turn.
  EXPECT_NEAR(0.9f, p.angle, 1e-5);

  layer_->preservePosition = 1;
  // On a position-locked layer the call still succeeds, but it moves nothing and shows one notice.
  EXPECT_EQ(kResultSuccess, layer_->Flip());
  EXPECT_NEAR(170.0f, p.positionX, 1e-3);
  EXPECT_EQ(1, LockedNotices());
}

TEST_F(StickerLayerTest, TheEraserTakesTheTopmostUnderThePenAndMoreWithStrength) {
  // Needed because EraseStickersAt refuses to work on a layer that is not the current one, as the
  // end of this test checks.
  manager_.SetCurrentLayer(1);
  for (int32_t i = 0; i < 60; ++i) Add(i % 2, 50.0f, 50.0f);
  struct Case {
    float strength;
    int32_t left;
  };
  // Below 0.01 the budget rounds to 0: the topmost alone; 1 takes 1 + 50.
  for (const Case c : {Case{0.009f, 59}, Case{1.0f, 8}}) {
    Rect changed;
    ASSERT_EQ(kResultSuccess, layer_->EraseStickersAt(Vec2{50.0f, 50.0f}, 5.0f, c.strength, &changed));
    EXPECT_EQ(c.left, layer_->GetPlacedCount()) << c.strength;
    EXPECT_FALSE(changed.IsEmpty());
  }
  // What stays is drawn again: the top of the rest shows.
  const uint32_t top = layer_->GetPlacedCount() % 2 == 0 ? 0xFF0000FFu : 0xFFFF0000u;
  EXPECT_EQ(top, Colour(50, 50));
  // Off the stickers nothing goes, and the eraser works on the current layer only.
  Rect changed;
  ASSERT_EQ(kResultSuccess, layer_->EraseStickersAt(Vec2{150.0f, 10.0f}, 5.0f, 1.0f, &changed));
  EXPECT_EQ(8, layer_->GetPlacedCount());
  manager_.SetCurrentLayer(0);
  // The point lies on the remaining stickers, so the refusal comes from the current layer being
  // the paint layer.
  EXPECT_EQ(kResultBadParameter, layer_->EraseStickersAt(Vec2{50.0f, 50.0f}, 5.0f, 1.0f, &changed));
}

TEST_F(StickerLayerTest, UndoElementsKeepTheSheetByGuidAndFindARebuiltSheet) {
  Add(0, 50.0f, 50.0f);
  Add(1, 60.0f, 60.0f);
  ASSERT_EQ(2u, canvas_.elements.size());
  // Type 29 is the element an added sticker leaves, and its index is the place the sticker took in
  // the stack.
  EXPECT_EQ(29, canvas_.elements[1].type);
  EXPECT_EQ(1, canvas_.elements[1].index);
  // The library is rebuilt: a new sheet object of the blue GUID takes the old one's place.
  CStickerSheet* rebuilt = MakeSheet({Point{20, 20}}, 41, 0xFF00FFFFu);
  // The finder's reference to the old sheet is given up and its slot takes over the new one, which
  // the finder's destructor will release.
  finder_.sheets[1]->Release();
  finder_.sheets[1] = rebuilt;
  // The painting's own list took the old sheet when it was used, so it is emptied as well;
  // otherwise it would still hold a sheet with the same GUID.
  canvas_.sheets.Clear();
  Rect covered;
  // Removing and inserting hand back the area they cover, and the test passes that area to
  // RenderStickerRegion to have the cells drawn. Cyan in place of blue then proves that the new
  // sheet was used.
  ASSERT_EQ(kResultSuccess, layer_->RemoveStickerAt(1, &covered));
  ASSERT_EQ(kResultSuccess, layer_->InsertStickerAt(1, canvas_.elements[1].bytes.data(), &covered));
  CRegion region;
  region.AddRect(covered);
  ASSERT_EQ(kResultSuccess, layer_->RenderStickerRegion(region, nullptr));
  EXPECT_EQ(rebuilt, layer_->GetPlacedSticker(1)->placement.sheet.Get());
  EXPECT_EQ(0xFF00FFFFu, Colour(65, 65));

  // An exchange hands back the placement there was.
  std::vector<uint8_t> bytes = canvas_.elements[0].bytes;
  StickerPlacement moved = Placement(0, 100.0f, 30.0f);
  EncodeStickerPlacement(moved, nullptr, bytes.data());
  // The buffer works both ways: it goes in with the new placement, x = 100, and comes out with the
  // old one, x = 50. The same call with the same buffer therefore serves undo and then redo.
  ASSERT_EQ(kResultSuccess, layer_->ExchangeStickerPlacement(0, bytes.data(), &covered));
  EXPECT_FLOAT_EQ(100.0f, layer_->GetPlacedSticker(0)->placement.positionX);
  StickerPlacement back;
  uint8_t guid[kStickerGuidBytes];
  DecodeStickerPlacement(bytes.data(), &back, guid);
  EXPECT_FLOAT_EQ(50.0f, back.positionX);
  EXPECT_EQ(40, guid[0]);
}

TEST_F(StickerLayerTest, TheEditRecordIsReadAndAppliedWithItsUndoAndTheStackingOrder) {
  Add(0, 50.0f, 50.0f);
  Add(1, 60.0f, 60.0f);
  StickerPlacementRecord words;
  StickerEditRecord record;
  record.layerIndex = 1;
  record.stickerIndex = 0;
  record.ToWords(&words);
  const int64_t param = ParamFromPointer(&words);
  // A last argument of 0 reads the sticker into the record and 1 applies the record. Reading first
  // gives each field its present value, so a later apply changes just what the test sets.
  ASSERT_EQ(kResultSuccess, layer_->HandleMessage(kMessageStickerEdit, nullptr, ParamLow(param), ParamHigh(param), 0));
  record = StickerEditRecord::FromWords(words);
  EXPECT_FLOAT_EQ(50.0f, record.positionX);
  EXPECT_EQ(0, record.newIndex);
  EXPECT_EQ(0u, record.shadowColour);
  // Brought to the front at a new place: a reorder record, then the move.
  record.newIndex = 10000000;
  record.positionX = 80.0f;
  record.opacity = 0.5f;
  record.ToWords(&words);
  canvas_.elements.clear();
  ASSERT_EQ(kResultSuccess, layer_->HandleMessage(kMessageStickerEdit, nullptr, ParamLow(param), ParamHigh(param), 1));
  ASSERT_EQ(1u, canvas_.reorders.size());
  EXPECT_EQ((Point{0, 1}), canvas_.reorders[0]);
  EXPECT_EQ(finder_.sheets[0], layer_->GetPlacedSticker(1)->placement.sheet.Get());
  EXPECT_FLOAT_EQ(80.0f, layer_->GetPlacedSticker(1)->placement.positionX);
  // Half the red over nothing at its new place.
  EXPECT_EQ(0x80u, Colour(85, 50) >> 24);
  // A change in place is a placement record; another layer's record is not this one's.
  record.stickerIndex = 1;
  record.newIndex = 1;
  record.ToWords(&words);
  ASSERT_EQ(kResultSuccess, layer_->HandleMessage(kMessageStickerEdit, nullptr, ParamLow(param), ParamHigh(param), 1));
  // The elements were cleared before the first edit, so this count spans both edits: one placement
  // element of type 31 between them.
  ASSERT_EQ(1u, canvas_.elements.size());
  EXPECT_EQ(31, canvas_.elements[0].type);
  record.layerIndex = 0;
  record.ToWords(&words);
  // A record for another layer is no error: the call succeeds and leaves nothing behind.
  ASSERT_EQ(kResultSuccess, layer_->HandleMessage(kMessageStickerEdit, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(1u, canvas_.elements.size());
  // A paint-locked layer refuses the edit.
  record.layerIndex = 1;
  record.ToWords(&words);
  layer_->preservePixels = 1;
  (void)layer_->HandleMessage(kMessageStickerEdit, nullptr, ParamLow(param), ParamHigh(param), 1);
  EXPECT_EQ(1, LockedNotices());
}

TEST_F(StickerLayerTest, ASheetReplacedByOneWithFewerStickersDropsTheStickersPastIt) {
  CStickerSheet* three = MakeSheet({Point{10, 10}, Point{10, 10}, Point{10, 10}}, 50);
  // Both sheets share GUID 50, as a sheet and its edited successor do. The finder owns this one;
  // the successor below stays with the test.
  finder_.sheets.push_back(three);
  for (int32_t i = 0; i < 3; ++i) {
    StickerPlacement p = Placement(3, 30.0f + 20.0f * i, 30.0f);
    // This index picks the picture within the sheet, not the place in the layer's stack. The new
    // sheet has one picture, so just the placement with index 0 can survive.
    p.stickerIndex = i;
    Rect changed;
    ASSERT_EQ(kResultSuccess, layer_->AddSticker(p, &changed));
  }
  CStickerSheet* one = MakeSheet({Point{10, 10}}, 50);
  StickerSheetReplacement swap{three, one};
  const int64_t param = ParamFromPointer(&swap);
  ASSERT_EQ(kResultSuccess,
            layer_->HandleMessage(kMessageStickerSheetSwap, nullptr, ParamLow(param), ParamHigh(param), 1));
  ASSERT_EQ(1, layer_->GetPlacedCount());
  EXPECT_EQ(one, layer_->GetPlacedSticker(0)->placement.sheet.Get());
  // The finder never received this sheet, so the test gives up its own reference here.
  one->Release();
}

// A pointer that goes along a path while the button is held.
class StickerDragTest : public StickerLayerTest {
 protected:
  void SetUp() override {
    StickerLayerTest::SetUp();
    app_ = std::make_unique<table_test::FakeApp>();
    canvas_.app = app_.get();
  }
  void TearDown() override {
    // The canvas loses its pointer before the application is destroyed, so it cannot ask a dead
    // object for the cursor.
    canvas_.app = nullptr;
    app_.reset();
    StickerLayerTest::TearDown();
  }
  // Plays a drag with one cursor position per point and a held button for one read fewer than
  // there are points. The path must not be empty, since size() - 1 is unsigned and would wrap
  // round.
  ResultCode Drag(int32_t tool, std::vector<Point> path) {
    app_->cursor_path.assign(path.begin(), path.end());
    app_->button_states.assign(path.size() - 1, 1);
    return layer_->DragWithTool(tool);
  }
  std::unique_ptr<table_test::FakeApp> app_;
};

TEST_F(StickerDragTest, DragsMoveTurnAndScaleTheStickerUnderThePen) {
  Add(0, 50.0f, 50.0f);
  const StickerPlacement& p = layer_->GetPlacedSticker(0)->placement;
  // Beside every sticker the drag is not the sticker's: the layer's tool goes on.
  EXPECT_EQ(kResultSuccess, Drag(kStickerMoveTool, {{150, 100}, {160, 100}}));
  EXPECT_FLOAT_EQ(50.0f, p.positionX);

  // The sticker moves by the pointer's way and does not jump to it: from (52, 50) to (82, 70) is
  // (30, 20), which takes the centre from (50, 50) to (80, 70).
  EXPECT_EQ(kResultHandled, Drag(kStickerMoveTool, {{52, 50}, {60, 55}, {82, 70}}));
  EXPECT_FLOAT_EQ(80.0f, p.positionX);
  EXPECT_FLOAT_EQ(70.0f, p.positionY);
  EXPECT_EQ(0xFFFF0000u, Colour(80, 70));
  EXPECT_EQ(0u, Colour(50, 50) >> 24);
  // No undo step for a drag.
  EXPECT_EQ(1u, canvas_.elements.size());

  // A quarter turn of the pointer about the sticker, with Shift on 1/24 steps.
  app_->shift = 1;
  EXPECT_EQ(kResultHandled, Drag(kStickerRotateTool, {{85, 70}, {84, 74}, {80, 77}}));
  const float steps = p.angle * 24.0f;
  EXPECT_NEAR(std::round(steps), steps, 1e-4);
  // The pointer goes from right of the centre to straight below it, clockwise on screen. That
  // lowers the angle by a quarter turn, and 0 - 0.25 is kept as 0.75, or 18 steps of 1/24.
  EXPECT_NEAR(0.75f, p.angle, 1e-6);
  app_->shift = 0;

  // 2000 pixels to the right from scale 1 gives scale 3.
  EXPECT_EQ(kResultHandled, Drag(kStickerZoomTool, {{80, 70}, {2080, 70}}));
  EXPECT_FLOAT_EQ(3.0f, p.scale);

  layer_->preservePosition = 1;
  (void)Drag(kStickerMoveTool, {{80, 70}, {90, 70}});
  EXPECT_EQ(1, LockedNotices());
}

TEST_F(StickerLayerTest, ThePaneChangesTheStickerOnceForUndoAndAScriptOfNoChangeRecordsNothing) {
  Add(0, 50.0f, 50.0f);
  Add(1, 100.0f, 60.0f);
  canvas_.elements.clear();
  TransformState values;
  layer_->FillPaneState(0, &values);
  EXPECT_FLOAT_EQ(50.0f, values.translation.x);
  // The content box is measured from the sticker's centre, so a 20 pixel sticker starts at -10.
  EXPECT_FLOAT_EQ(-10.0f, values.content.left);
  // The same values replayed change and record nothing.
  EXPECT_EQ(kResultSuccess, layer_->ApplyScriptTransform(0, values));
  EXPECT_TRUE(canvas_.elements.empty());

  // The begin phase keeps the placement the session starts from; the changes after it are applied
  // at once but share that one undo step.
  ASSERT_EQ(kResultSuccess, layer_->ApplyPaneChange(0, values, kStickerPaneBegin));
  values.translation = Vec2{30.0f, 40.0f};
  ASSERT_EQ(kResultSuccess, layer_->ApplyPaneChange(0, values, 3));
  values.rotation = -0.25f;
  ASSERT_EQ(kResultSuccess, layer_->ApplyPaneChange(0, values, 3));
  const StickerPlacement& p = layer_->GetPlacedSticker(0)->placement;
  EXPECT_FLOAT_EQ(30.0f, p.positionX);
  // The pane's rotation runs against the placement's angle, so -0.25 in the pane is 0.25 in the
  // sticker.
  EXPECT_FLOAT_EQ(0.25f, p.angle);
  EXPECT_EQ(0xFFFF0000u, Colour(30, 40));
  // One step for the whole session, with the placement it began with.
  ASSERT_EQ(1u, canvas_.elements.size());
  EXPECT_EQ(31, canvas_.elements[0].type);
  StickerPlacement before;
  uint8_t guid[kStickerGuidBytes];
  DecodeStickerPlacement(canvas_.elements[0].bytes.data(), &before, guid);
  EXPECT_FLOAT_EQ(50.0f, before.positionX);

  // A replayed transform that moves it records its own step.
  values.translation = Vec2{60.0f, 40.0f};
  EXPECT_EQ(kResultSuccess, layer_->ApplyScriptTransform(0, values));
  EXPECT_EQ(2u, canvas_.elements.size());
  EXPECT_FLOAT_EQ(60.0f, p.positionX);
  layer_->preservePosition = 1;
  values.translation = Vec2{10.0f, 10.0f};
  (void)layer_->ApplyScriptTransform(0, values);
  EXPECT_FLOAT_EQ(60.0f, p.positionX);
  EXPECT_EQ(1, LockedNotices());
}

// The overlay as the layer meets it: a new session ends the one running
// (phase 1), then starts (phase 0).
class PaneOverlay : public CXFormOverlayServices {
 public:
  ResultCode BeginSession(const TransformState& s, TransformClientCallback cb, void* c, int32_t value) override {
    // The running session ends first, while client, clientValue and state are still its own. Done
    // after the assignments below, the end phase would reach the new client with the new values.
    EndSession(client, 0);
    state = s;
    callback = cb;
    client = c;
    clientValue = value;
    ++sessions;
    return callback(client, clientValue, 0, &state, kTransformPhaseStart);
  }
  void EndSession(void*, int32_t) override {
    if (client == nullptr) return;
    (void)callback(client, clientValue, 0, &state, kTransformPhaseEndQuietly);
    // Cleared after the callback, so the session still counts as active while its end is handled.
    // A second EndSession then finds no client and does nothing.
    client = nullptr;
  }
  int32_t GetCopyIndex() override { return 0; }
  int32_t MadeFreshCopy() override { return 0; }
  void EndRendererSession() override {}
  int32_t IsSessionActive() const override { return client != nullptr ? 1 : 0; }
  // Needs a session begun earlier, as the callback starts out null. The callback may itself begin
  // a new session here, so clientValue and state can belong to another sticker once this returns.
  ResultCode Phase(int32_t phase) { return callback(client, clientValue, 0, &state, phase); }

  TransformState state;
  TransformClientCallback callback = nullptr;
  void* client = nullptr;
  // Carries the index of the sticker the session is on.
  int32_t clientValue = -1;
  int32_t sessions = 0;
};

// Opens the transform pane as the program does: the pane, once shown, has
// the sticker layer start the session.
class StickerPaneDispatch : public vCCmdTarget, public CUICommandDispatch {
 public:
  ResultCode ExecuteCommand(uint32_t commandId, int64_t parameter, int64_t, vCCmdTarget* target) override {
    const auto* setup = reinterpret_cast<const CTN5TransformPaneSetup*>(static_cast<intptr_t>(parameter));
    // Other commands, and a missing setup, succeed without being noted, so the list below holds
    // real openings of the pane and nothing else.
    if (commandId != kCommandTransformSpecificLayer || setup == nullptr) return kResultSuccess;
    opened.push_back(setup->item_index);
    auto* layer = dynamic_cast<CStickerLayer*>(target);
    return layer != nullptr ? layer->BeginStickerTransform(0) : kResultSuccess;
  }
  // Tells a pane that was opened again from one that stayed: a session that merely moves to
  // another sticker adds no entry.
  std::vector<int32_t> opened;
};

class OverlayBackbone : public ScriptedBackbone {
 public:
  CXFormOverlayServices* GetTransformOverlay() override { return &overlay; }
  PaneOverlay overlay;
};

TEST_F(StickerLayerTest, NextAndPreviousGoRoundTheStickersInThePaneThatStays) {
  // This backbone and the dispatcher below are locals that replace the fixture's own. They die
  // before TearDown runs, so the fixture's are put back at the end of the test.
  OverlayBackbone backbone;
  backbone.canvas = &canvas_;
  SetGlobalBackbone(&backbone);
  StickerPaneDispatch dispatch;
  SetGlobalUIManager(&dispatch);
  PaneOverlay& overlay = backbone.overlay;
  Add(0, 50.0f, 50.0f);
  ASSERT_EQ(kResultSuccess, layer_->OpenTransformPane(0));
  EXPECT_EQ(std::vector<int32_t>{0}, dispatch.opened);
  ASSERT_EQ(1, overlay.sessions);
  // With a single sticker next and previous do nothing.
  for (const int32_t kind : {kStickerPaneNext, kStickerPanePrevious}) {
    ASSERT_EQ(kResultSuccess, overlay.Phase(kind));
    EXPECT_EQ(1, overlay.sessions);
  }

  Add(1, 100.0f, 60.0f);
  Add(2, 150.0f, 70.0f);
  // The session goes on with the neighbour, round both ends; the pane stays.
  const struct {
    int32_t kind;
    int32_t sticker;
    float x;
  } steps[] = {{kStickerPanePrevious, 2, 150.0f}, {kStickerPaneNext, 0, 50.0f}, {kStickerPaneNext, 1, 100.0f}};
  for (const auto& step : steps) {
    ASSERT_EQ(kResultSuccess, overlay.Phase(step.kind));
    EXPECT_EQ(step.sticker, overlay.clientValue);
    EXPECT_FLOAT_EQ(step.x, overlay.state.translation.x);
  }
  // One session from opening the pane and one for each of the three steps.
  EXPECT_EQ(4, overlay.sessions);
  EXPECT_EQ(std::vector<int32_t>{0}, dispatch.opened);
  // The session's values go to the sticker it is on now.
  overlay.state.translation = Vec2{120.0f, 90.0f};
  // The steps ended on sticker 1, so the new position must go there and leave sticker 0, where the
  // pane was first opened, untouched.
  ASSERT_EQ(kResultSuccess, overlay.Phase(3));
  EXPECT_FLOAT_EQ(120.0f, layer_->GetPlacedSticker(1)->placement.positionX);
  EXPECT_FLOAT_EQ(50.0f, layer_->GetPlacedSticker(0)->placement.positionX);

  // Once the session has ended the pane opens again.
  overlay.EndSession(nullptr, 0);
  ASSERT_EQ(kResultSuccess, layer_->OpenTransformPane(2));
  EXPECT_EQ((std::vector<int32_t>{0, 2}), dispatch.opened);
  // Ended while the overlay and its backbone still exist and are the ones in use.
  overlay.EndSession(nullptr, 0);
  SetGlobalUIManager(&ui_);
  SetGlobalBackbone(&backbone_);
}

TEST(StickerSheetPictures, ThePreviewIsBuiltWhenMissingAndTravelsWithTheSheet) {
  StickerStrings strings;
  // Two stickers side by side on a 200 x 100 sheet, which fits the preview's
  // 400 x 400 as it is.
  CStickerSheet* sheet = MakeSheet({Point{40, 40}, Point{20, 20}}, 60, 0xFF00FF00u);
  // Grid positions are fractions of the sheet: (0.25, 0.5) is (50, 50) on 200 x 100, and (25, 25)
  // once halved into the 100 x 50 cell.
  sheet->GetStickerAt(0)->SetGridPosition(Vec2{0.25f, 0.5f});
  sheet->GetStickerAt(1)->SetGridPosition(Vec2{0.75f, 0.5f});
  ASSERT_EQ(nullptr, sheet->GetPreview());
  CImage cell(100, 50);
  // Index -1 draws the whole sheet from its preview, and the preview is built on this first use.
  ASSERT_EQ(kResultSuccess, sheet->DrawInto(&cell, -1, 0));
  ASSERT_NE(nullptr, sheet->GetPreview());
  EXPECT_EQ(200, sheet->GetPreview()->GetWidth());
  EXPECT_EQ(100, sheet->GetPreview()->GetHeight());
  // Fitted into the cell: the first sticker at a quarter, the second at three.
  EXPECT_EQ(0xFF00FF00u, PixelAt(&cell, 25, 25));
  EXPECT_EQ(0xFF00FF00u, PixelAt(&cell, 75, 25));
  // Halved, the first sticker covers x from 15 to 35 and the second from 70 to 80, so 50 lies in
  // the gap.
  EXPECT_EQ(0u, PixelAt(&cell, 50, 25) >> 24);

  // A slot without a sticker leaves the picture cleared.
  EXPECT_EQ(kResultSuccess, sheet->DrawInto(&cell, 7, 1));
  EXPECT_EQ(0u, PixelAt(&cell, 25, 25));
  // A single sticker, as the canvas shows it, fills 0.9 of the smaller side.
  ASSERT_EQ(kResultSuccess, sheet->DrawInto(&cell, -2, 1));
  // 0.9 of the height 50 is 45 pixels, centred on x = 50: roughly 27 to 73, which includes the
  // middle and leaves x = 10 empty.
  EXPECT_EQ(0xFF00FF00u, PixelAt(&cell, 50, 25));
  EXPECT_EQ(0u, PixelAt(&cell, 10, 25) >> 24);
  CImage empty;
  EXPECT_EQ(kResultBadParameter, sheet->DrawInto(&empty, -1, 0));

  // Written without a preview, a sheet carries the one it builds.
  sheet->SetPreview(nullptr);
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, sheet->Write(&file, 0));
  // Writing leaves the position at the end of the file, so it has to go back before the sheet can
  // be read.
  ASSERT_EQ(kResultSuccess, file.Rewind());
  auto* again = new CStickerSheet();
  ASSERT_EQ(kResultSuccess, again->Read(&file));
  ASSERT_NE(nullptr, again->GetPreview());
  EXPECT_EQ(200, again->GetPreview()->GetWidth());
  again->Release();
  sheet->Release();
}

TEST(StickerSheetPictures, ABackgroundTakesTheTransparentPixelsAndLeavesTheOpaqueOnes) {
  CImage* picture = MakeImage(4, 1, [](int32_t x, int32_t) {
    const CPixel pixels[4] = {0x00000000u, 0xFF102030u, 0x80FFFFFFu, 0x80405060u};
    return pixels[x];
  });
  // A background with alpha 0 changes nothing, so the same picture can be used again for the
  // opaque background below.
  FlattenOntoBackground(picture, 0x00FFFFFFu);
  EXPECT_EQ(0x80FFFFFFu, PixelAt(picture, 2, 0));
  FlattenOntoBackground(picture, 0xFF405060u);
  EXPECT_EQ(0xFF405060u, PixelAt(picture, 0, 0));
  EXPECT_EQ(0xFF102030u, PixelAt(picture, 1, 0));
  // The background's own colour takes its alpha; half white goes half way.
  EXPECT_EQ(0xFF405060u, PixelAt(picture, 3, 0));
  // This gives w = 129 out of 256 for alpha 0x80, so red becomes 64 + (191 * 129 + 127) / 256 = 64
  // + 96 = 160.
  const uint32_t w = (0x80u * 4227199u) >> 22;
  const uint32_t red = 0x40 + ((0xFF - 0x40) * w + 127) / 256;
  EXPECT_EQ(red, (PixelAt(picture, 2, 0) >> 16) & 0xFFu);
  EXPECT_EQ(0xFFu, PixelAt(picture, 2, 0) >> 24);
  picture->destroy(1);
}

TEST_F(StickerLayerTest, EditsDeletesAndPaneTransformsAreRecordedWhileAScriptRecords) {
  Add(0, 50.0f, 50.0f);
  Add(1, 100.0f, 60.0f);
  StickerScript& script = backbone_.script;
  StickerEditRecord record;
  record.layerIndex = 1;
  record.stickerIndex = 1;
  // The read fills the record with the sticker's present values, its place in the stack included,
  // so applying it straight back changes nothing. Neither call may leave an event while the script
  // is not recording.
  ASSERT_EQ(kResultSuccess, layer_->ApplyStickerEdit(&record, 0));
  ASSERT_EQ(kResultSuccess, layer_->ApplyStickerEdit(&record, 1));
  EXPECT_TRUE(script.events.empty());
  script.recording = 1;
  record.opacity = 0.5f;
  ASSERT_EQ(kResultSuccess, layer_->ApplyStickerEdit(&record, 1));
  TransformState values;
  layer_->FillPaneState(0, &values);
  ASSERT_EQ(kResultSuccess, layer_->ApplyPaneChange(0, values, kStickerPaneBegin));
  values.translation = Vec2{20.0f, 20.0f};
  // The session is recorded once, with its final phase; the begin phase adds no event of its own.
  ASSERT_EQ(kResultSuccess, layer_->ApplyPaneChange(0, values, kStickerPaneDone));
  StickerPlacementRecord words;
  record.stickerIndex = 0;
  record.ToWords(&words);
  const int64_t param = ParamFromPointer(&words);
  ASSERT_EQ(kResultSuccess, layer_->HandleMessage(kMessageStickerDelete, nullptr, ParamLow(param), ParamHigh(param), 1));
  // The events come in the order of the edits. The numbers after "delete" are the layer and then
  // the sticker.
  EXPECT_EQ((std::vector<std::string>{"param 1", "xform 0", "delete 1 0"}), script.events);
}

}  // namespace sticker_layer_test
