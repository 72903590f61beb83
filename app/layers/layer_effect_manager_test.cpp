/*
 * Checks a layer's effects from their settings through the computed maps to undo, messages and
 * records. A typical test paints cells into a layer attached to a fake canvas, changes settings
 * through the effect manager, then reads single map values or whole maps back. The canvas supplies
 * the global angle, the suspend switch and the scratch size, while a global backbone pointer leads
 * to the canvas and the undo recorder. Both are shared state, so tests that plug a local object
 * into them unplug it before it goes out of scope.
 */
#include "app/layers/layer_effect_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using layer_test::ChunkBytes;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;

// The value of an effect map at a cell, 0 where no tile is.
uint16_t ValueAt(const CLayerEffectMap* map, int32_t x, int32_t y) {
  if (map == nullptr) return 0;
  // GetTileLocked is called through a non-const pointer, hence the cast. The map may have no tile
  // at this position, in which case the null result reads as 0 just like a missing map.
  auto* self = const_cast<CLayerEffectMap*>(map);
  auto* tile = self->GetTileLocked(TileIndexOf(x, y, self->GetTileColumns()), 1);
  return tile != nullptr ? tile->GetValues()[(y & kTileMask) * kTileSize + (x & kTileMask)] : 0;
}

// Row-major values, cell (x, y) at index y * w + x. Because a missing tile reads as 0, two maps
// compare equal even if one has a zero-filled tile where the other has none.
std::vector<uint16_t> AllValues(const CLayerEffectMap* map, int32_t w, int32_t h) {
  std::vector<uint16_t> values;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) values.push_back(ValueAt(map, x, y));
  }
  return values;
}

CProjectInfo Project(int32_t w, int32_t h) {
  CProjectInfo project;
  project.width = w;
  project.height = h;
  return project;
}

// An opaque square of paint.
void PaintSquare(CLayer& layer, int32_t x0, int32_t y0, int32_t side, uint32_t colour = 0xFF3366CC) {
  // The far edges are excluded: a start of (20, 14) with side 16 paints x 20 to 35 and y 14 to 29.
  // The probe positions in the tests below are chosen against these limits.
  for (int32_t y = y0; y < y0 + side; ++y) {
    for (int32_t x = x0; x < x0 + side; ++x) Paint(layer.cells, x, y, Cell(colour));
  }
}

// The backbone and the layer hold pointers to the fixture's canvas. Members are destroyed in
// reverse order, so declaring canvas_ first and layer_ last keeps the canvas alive until the layer
// is gone. TearDown clears the global pointer before the members die.
class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    Attach(layer_, 64, 48);
  }
  void TearDown() override { SetGlobalBackbone(nullptr); }
  void Attach(CLayer& layer, int32_t w, int32_t h) {
    ASSERT_EQ(kResultSuccess, layer.SetSize(w, h));
    layer.SetCanvas(&canvas_);
  }
  CLayerEffectManager& fx() { return layer_.effects; }

  FakeCanvas canvas_{64, 48};
  FakeBackbone backbone_;
  CLayer layer_;
};

// ---- records ----

TEST_F(EffectTest, RecordsRoundTripEverySetting) {
  CLayerEffectManager& m = fx();
  m.SetEnabled(kEffectInnerGlow, 1);
  m.SetSize(kEffectDropShadow, 12);
  m.SetDistance(kEffectInnerShadow, 9);
  m.SetColour(kEffectOuterGlow, 0xFF102030);
  m.SetBlendMode(kEffectBevel, 14);
  m.SetUseGlobalAngle(kEffectBevel, 0);
  m.SetAngle(kEffectBevel, 0.125f);
  m.SetBevelStyle(kBevelPillow);
  m.SetBevelDepth(-0.25f);
  m.SetHighlightMode(3);
  m.SetTextureOffset(7, -2);
  // Written while the canvas holds 0.6; the canvas is moved to 0.1 before reading, so finding 0.6
  // afterwards proves that the record brought it back.
  canvas_.globalAngle = 0.6f;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, m.WriteEffects(&stream));
  // Kept as a byte copy, because the same stream is rewound and read below. Writing the second
  // layer must reproduce these bytes, which also covers stored settings that have no check of
  // their own, such as the horizontal texture offset.
  const std::vector<uint8_t> first = layer_test::Bytes(stream);

  CLayer other;
  Attach(other, 64, 48);
  canvas_.globalAngle = 0.1f;
  stream.Rewind();
  ASSERT_EQ(kResultSuccess, other.effects.ReadEffects(&stream, -1));
  const CLayerEffectManager& r = other.effects;
  EXPECT_EQ(1, r.GetEntry(kEffectInnerGlow).enabled);
  EXPECT_EQ(12, r.GetEntry(kEffectDropShadow).size);
  EXPECT_EQ(9, r.GetEntry(kEffectInnerShadow).distance);
  EXPECT_EQ(0xFF102030u, r.GetEntry(kEffectOuterGlow).colour);
  EXPECT_EQ(14, r.GetEntry(kEffectBevel).blendMode);
  EXPECT_EQ(0.125f, r.GetEntry(kEffectBevel).angle);
  EXPECT_EQ(kBevelPillow, r.bevelStyle);
  EXPECT_EQ(-0.25f, r.bevelDepth);
  EXPECT_EQ(3, r.GetEntries().highlightMode);
  EXPECT_EQ(-2, r.textureOffsetY);
  // The global angle is the canvas's, shared by every layer.
  EXPECT_EQ(0.6f, canvas_.globalAngle);
  vCMemFile again;
  ASSERT_EQ(kResultSuccess, other.effects.WriteEffects(&again));
  EXPECT_EQ(first, layer_test::Bytes(again));
}

TEST_F(EffectTest, RecordValuesAreClampedOnReading) {
  // Wraps the fields of one entry in a chunk whose id is a fixed base plus the entry's index, so
  // index 2 gives 0xFF004A03. The literal base ties the test to the stored format: renumbering the
  // effect kinds would break it.
  auto entry = [](uint32_t k, const ChunkBytes& fields) { return ChunkBytes().Chunk(0xFF004A01 + k, fields.bytes); };
  // Nearly every field lies outside its range. Numbers go to the nearest limit (9999 to 500, -3 to
  // 0, 1.5 to 1), a non-zero switch becomes 1, and a colour without alpha is made opaque,
  // 0x00ABCDEF turning into 0xFFABCDEF. The distance is in a plausible range but is dropped, since
  // a glow has none.
  ChunkBytes glow = ChunkBytes()
                        .Int32Chunk(kTagEffectSize, 9999)
                        .Int32Chunk(kTagEffectBlendMode, -3)
                        .FloatChunk(kTagEffectOpacity, 1.5f)
                        .Int32Chunk(kTagEffectEnabled, 7)
                        .Int32Chunk(kTagEffectDistance, 40)  // no distance for glows
                        .Chunk(kTagEffectColour, ChunkBytes().U32(0x00ABCDEF).bytes);
  // The same for the bevel's own settings: style 9 ends at pillow, depth -4 at -1 and extra 300 at
  // 250. The texture scale stops at 0.01 and so cannot become zero.
  ChunkBytes bevel = ChunkBytes()
                         .Int32Chunk(kTagBevelStyle, 9)
                         .FloatChunk(kTagBevelDepth, -4.0f)
                         .Int32Chunk(kTagBevelExtra, 300)
                         .FloatChunk(kTagTextureScale, 0.0f);
  ChunkBytes all = ChunkBytes().Raw(entry(2, glow).bytes).Raw(entry(4, bevel).bytes).FloatChunk(kTagGlobalAngle, 3.0f);
  ChunkBytes record = ChunkBytes().Chunk(kTagLayerEffects, all.bytes);
  vCMemFile stream;
  layer_test::Load(stream, record.bytes);
  ASSERT_EQ(kResultSuccess, fx().ReadEffects(&stream, -1));
  const LayerEffectEntry& g = fx().GetEntry(kEffectOuterGlow);
  EXPECT_EQ(500, g.size);
  EXPECT_EQ(0, g.blendMode);
  EXPECT_EQ(1.0f, g.opacity);
  EXPECT_EQ(1, g.enabled);
  EXPECT_EQ(0, g.distance);
  EXPECT_EQ(0xFFABCDEFu, g.colour);
  EXPECT_EQ(kBevelPillow, fx().bevelStyle);
  EXPECT_EQ(-1.0f, fx().bevelDepth);
  EXPECT_EQ(250, fx().bevelExtra);
  EXPECT_EQ(0.01f, fx().textureScale);
  EXPECT_EQ(1.0f, canvas_.globalAngle);
  // Entries the record leaves out keep their defaults.
  EXPECT_EQ(5, fx().GetEntry(kEffectDropShadow).distance);
}

TEST_F(EffectTest, ReadingStartsFromTheDefaults) {
  auto* texture = new CImage8(8, 8);
  // The manager takes the image over: the test does not delete it and does not touch the pointer
  // again, as reading the plain record drops the texture.
  ASSERT_EQ(kResultSuccess, fx().SetTexture(texture));
  fx().SetSize(kEffectInnerShadow, 30);
  CLayer plain;
  Attach(plain, 8, 8);
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, plain.effects.WriteEffects(&stream));
  stream.Rewind();
  ASSERT_EQ(kResultSuccess, fx().ReadEffects(&stream, -1));
  EXPECT_EQ(nullptr, fx().texture);
  EXPECT_EQ(5, fx().GetEntry(kEffectInnerShadow).size);
}

// ---- computation ----

TEST_F(EffectTest, DropShadowFallsBesideThePaintNeverUnderIt) {
  PaintSquare(layer_, 20, 14, 16);
  ASSERT_EQ(kResultSuccess, fx().SetEnabled(kEffectDropShadow, 1));
  const CLayerEffectMap* map = fx().GetEntry(kEffectDropShadow).map;
  ASSERT_NE(nullptr, map);
  ASSERT_EQ(1, fx().HasActiveEffects());
  // Offset (4, 4): below and right of the square, nothing under it.
  EXPECT_GT(ValueAt(map, 37, 32), 0);
  EXPECT_EQ(0, ValueAt(map, 28, 22));
  EXPECT_EQ(0, ValueAt(map, 21, 15));
  // Far up and left the shadow has faded out.
  EXPECT_EQ(0, ValueAt(map, 10, 5));
  // Computing a map must also tell the canvas which part to redraw.
  EXPECT_GT(canvas_.dirtySpans, 0);
}

TEST_F(EffectTest, InnerEffectsStayInsideThePaint) {
  PaintSquare(layer_, 20, 14, 16);
  for (const int32_t kind : {kEffectInnerShadow, kEffectInnerGlow}) {
    ASSERT_EQ(kResultSuccess, fx().SetEnabled(kind, 1));
    const CLayerEffectMap* map = fx().GetEntry(kind).map;
    int32_t inside = 0;
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // Repeats the limits PaintSquare uses, far edges excluded. Outside them a single non-zero
        // value fails the test; inside, some non-zero value is enough, because an inner effect may
        // fade out towards the middle.
        const bool painted = x >= 20 && x < 36 && y >= 14 && y < 30;
        if (!painted) {
          EXPECT_EQ(0, ValueAt(map, x, y)) << kind << " at " << x << "," << y;
        } else {
          inside += ValueAt(map, x, y) > 0 ? 1 : 0;
        }
      }
    }
    EXPECT_GT(inside, 0) << kind;
  }
}

TEST_F(EffectTest, SizeZeroWritesNothing) {
  PaintSquare(layer_, 20, 14, 16);
  fx().SetSize(kEffectOuterGlow, 0);
  ASSERT_EQ(kResultSuccess, fx().SetEnabled(kEffectOuterGlow, 1));
  // ValueAt reads 0 from a null map as well, so this accepts either no map or a map full of zeros.
  EXPECT_EQ(std::vector<uint16_t>(64 * 48, 0), AllValues(fx().GetEntry(kEffectOuterGlow).map, 64, 48));
}

TEST_F(EffectTest, BevelSidesSwapWithTheSignOfTheDepth) {
  PaintSquare(layer_, 20, 14, 16);
  ASSERT_EQ(kResultSuccess, fx().SetEnabled(kEffectBevel, 1));
  // One cell in from the square's left edge and about halfway down, where that edge dominates the
  // bevel. A map value holds two things here: the low byte is the strength, and kBevelShadowSide
  // marks which side it belongs to. Flipping the sign of the depth must flip the mark and leave
  // the strength within 2.
  const uint16_t before = ValueAt(fx().GetEntry(kEffectBevel).map, 21, 22);
  ASSERT_NE(0, before);
  ASSERT_EQ(kResultSuccess, fx().SetBevelDepth(-0.5f));
  const uint16_t after = ValueAt(fx().GetEntry(kEffectBevel).map, 21, 22);
  EXPECT_NEAR(before & 0xFF, after & 0xFF, 2);
  EXPECT_NE(before & kBevelShadowSide, after & kBevelShadowSide);
}

// The same maps whether the layer is worked in one block or in several.
TEST_F(EffectTest, BlocksJoinSeamlessly) {
  struct Case {
    int32_t kind;
    BevelTechnique technique;
  };
  for (const Case c : {Case{kEffectDropShadow, kBevelFromBlur}, Case{kEffectInnerGlow, kBevelFromBlur},
                       Case{kEffectBevel, kBevelFromBlur}, Case{kEffectBevel, kBevelFromDistance}}) {
    std::vector<uint16_t> maps[2];
    for (int32_t pass = 0; pass < 2; ++pass) {
      // Canvas and layer are new in each pass, so nothing computed with one scratch size can leak
      // into the other. The canvas is declared first and so outlives the layer that points to it.
      FakeCanvas canvas(700, 600);
      // A 300 x 300 scratch image cuts the layer into blocks of at least 256.
      canvas.fixedScratchSide = pass == 0 ? 0 : 300;
      CLayer layer;
      ASSERT_EQ(kResultSuccess, layer.SetSize(700, 600));
      layer.SetCanvas(&canvas);
      // Spans x 200 to 529 and y 180 to 509, so with blocks of 256 cells a seam at 256 would cut
      // it in both directions. An effect computed without enough margin around a block would
      // differ along that seam.
      PaintSquare(layer, 200, 180, 330);
      PaintSquare(layer, 40, 420, 50);
      layer.effects.SetSize(c.kind, 14);
      layer.effects.SetBevelTechnique(c.technique);
      // Enabled last, so that the map read below is computed with the size and technique already
      // in place.
      ASSERT_EQ(kResultSuccess, layer.effects.SetEnabled(c.kind, 1));
      maps[pass] = AllValues(layer.effects.GetEntry(c.kind).map, 700, 600);
    }
    EXPECT_EQ(maps[0], maps[1]) << c.kind << " technique " << c.technique;
    // Two empty maps would also be equal, so this makes sure that something was computed.
    EXPECT_NE(std::vector<uint16_t>(700 * 600, 0), maps[0]);
  }
}

// Margins larger than the scratch image: the work area gets its own memory
// and the result matches the one computed with room to spare.
TEST_F(EffectTest, LargeSizesStayInsideTheirMemory) {
  struct Case {
    int32_t kind;
    int32_t size;
    BevelTechnique technique;
  };
  for (const Case c : {Case{kEffectDropShadow, 60, kBevelFromBlur}, Case{kEffectBevel, 120, kBevelFromDistance}}) {
    std::vector<uint16_t> maps[2];
    for (int32_t pass = 0; pass < 2; ++pass) {
      FakeCanvas canvas(300, 200);
      // The first pass has room to spare, the second has far too little: a drop shadow of size 60
      // reaches 3.5 x 60 = 210 cells beyond its paint on each side, against a scratch side of 64.
      canvas.fixedScratchSide = pass == 0 ? 2000 : 64;
      CLayer layer;
      ASSERT_EQ(kResultSuccess, layer.SetSize(300, 200));
      layer.SetCanvas(&canvas);
      PaintSquare(layer, 120, 80, 24);
      layer.effects.SetSize(c.kind, c.size);
      layer.effects.SetBevelTechnique(c.technique);
      layer.effects.SetBevelStyle(kBevelOuter);
      ASSERT_EQ(kResultSuccess, layer.effects.SetEnabled(c.kind, 1));
      maps[pass] = AllValues(layer.effects.GetEntry(c.kind).map, 300, 200);
    }
    EXPECT_EQ(maps[0], maps[1]) << c.kind;
  }
}

// Suspension and a missing canvas behave differently. While suspended, the setter still succeeds
// and stores the switch but leaves the map null; a manager without a layer or canvas refuses to
// compute and returns an error.
TEST_F(EffectTest, NothingIsComputedWithoutCanvasOrWhileSuspended) {
  PaintSquare(layer_, 4, 4, 8);
  canvas_.effectsSuspended = 1;
  ASSERT_EQ(kResultSuccess, fx().SetEnabled(kEffectOuterGlow, 1));
  EXPECT_EQ(nullptr, fx().GetEntry(kEffectOuterGlow).map);
  canvas_.effectsSuspended = 0;
  Rect whole = kEffectWholeLayer;
  CLayerEffectManager loose;
  EXPECT_EQ(kResultBadParameter, loose.ComputeEffect(0, &whole, 0));
}

// ---- settings ----

TEST_F(EffectTest, SettersKeepTheirEntryRules) {
  // Glows have neither distance nor angle, so these setters return an error and leave the entry as
  // it was. The last check relies on this: the outer glow must not be marked as changed after two
  // refused calls.
  EXPECT_EQ(kResultBadParameter, fx().SetDistance(kEffectOuterGlow, 9));
  EXPECT_EQ(0, fx().GetEntry(kEffectOuterGlow).distance);
  EXPECT_EQ(kResultBadParameter, fx().SetAngle(kEffectInnerGlow, 0.2f));
  EXPECT_EQ(kResultBadParameter, fx().SetUseGlobalAngle(kEffectOuterGlow, 1));
  // Switched on without opacity: stored, nothing computed, not active.
  PaintSquare(layer_, 4, 4, 8);
  fx().SetOpacity(kEffectInnerShadow, 0.0f);
  ASSERT_EQ(kResultSuccess, fx().SetEnabled(kEffectInnerShadow, 1));
  EXPECT_EQ(1, fx().GetEntry(kEffectInnerShadow).enabled);
  EXPECT_EQ(0, fx().IsEntryActive(kEffectInnerShadow));
  EXPECT_EQ(1, fx().changed[kEffectInnerShadow]);
  EXPECT_EQ(0, fx().changed[kEffectOuterGlow]);
}

TEST_F(EffectTest, OffsetFollowsTheAngleAndTheBoundsGrowWithTheSize) {
  // The second argument is the global angle, ignored while the entry uses its own. The default
  // distance of 5 along a diagonal gives about 3.54 each way, rounded to 4. With the global angle
  // in use, 0 points straight up, hence (0, -5).
  EXPECT_EQ((Point{4, 4}), fx().GetEffectOffset(kEffectDropShadow, 0.0f));
  fx().SetUseGlobalAngle(kEffectDropShadow, 1);
  EXPECT_EQ((Point{0, -5}), fx().GetEffectOffset(kEffectDropShadow, 0.0f));
  PaintSquare(layer_, 20, 14, 16);
  fx().SetUseGlobalAngle(kEffectDropShadow, 0);
  fx().SetEnabled(kEffectDropShadow, 1);
  // Grown by 3.5 x 5 = 18 (rounded) and moved by (4, 4).
  EXPECT_EQ((Rect{20 - 18 + 4, 14 - 18 + 4, 36 + 18 + 4, 30 + 18 + 4}), fx().GetEntryBounds(kEffectDropShadow));
  EXPECT_EQ((Rect{20, 14, 36, 30}), fx().GetEntryBounds(kEffectInnerShadow));
}

TEST_F(EffectTest, GlobalAngleMovesEveryLayersShadows) {
  CLayerManager manager;
  canvas_.manager = &manager;
  manager.SetCanvas(&canvas_);
  manager.ResetForNewPainting(Project(64, 48));
  // The reset already provides layer 0; this adds the second layer, which must follow an angle set
  // through the first.
  manager.CreateLayer(1, kLayerTypePaint);
  for (int32_t i = 0; i < 2; ++i) {
    CLayer* layer = AsPaintLayer(manager.GetLayer(i));
    PaintSquare(*layer, 20, 14, 16);
    layer->effects.SetUseGlobalAngle(kEffectDropShadow, 1);
    ASSERT_EQ(kResultSuccess, layer->effects.SetEnabled(kEffectDropShadow, 1));
  }
  // Setting the angle through an entry that uses it sets the canvas's.
  CLayer* first = AsPaintLayer(manager.GetLayer(0));
  ASSERT_EQ(kResultSuccess, first->effects.SetAngle(kEffectDropShadow, 0.0f));
  EXPECT_EQ(0.0f, canvas_.globalAngle);
  for (int32_t i = 0; i < 2; ++i) {
    const CLayerEffectMap* map = AsPaintLayer(manager.GetLayer(i))->effects.GetEntry(kEffectDropShadow).map;
    // Straight up now: above the square, nothing below it.
    EXPECT_GT(ValueAt(map, 28, 11), 0) << i;
    EXPECT_EQ(0, ValueAt(map, 28, 33)) << i;
  }
  // The manager is local and dies before the fixture's canvas, so the canvas must let go of it
  // first.
  canvas_.manager = nullptr;
}

// ---- edits ----

TEST_F(EffectTest, RevertedEditRestoresTheSettingsItStartedWith) {
  // Set before the edit begins, so the revert has to return to 11 from the stored settings;
  // resetting the edited entry to its defaults would not do.
  fx().SetSize(kEffectOuterGlow, 11);
  ASSERT_EQ(kResultSuccess, fx().BeginEdit());
  fx().SetSize(kEffectOuterGlow, 40);
  fx().SetTexture(new CImage8(4, 4));
  fx().SetBevelStyle(kBevelEmboss);
  ASSERT_EQ(kResultSuccess, fx().EndEdit(0));
  EXPECT_EQ(11, fx().GetEntry(kEffectOuterGlow).size);
  EXPECT_EQ(kBevelInner, fx().bevelStyle);
  EXPECT_EQ(nullptr, fx().texture);
  // Reverting also takes back the mark that the edit left on the entry.
  EXPECT_EQ(0, fx().changed[kEffectOuterGlow]);
}

// Stands in for the undo system: it notes the type and index of a begun record and hands out its
// own memory stream, which stays readable after the commit. One stream serves all records without
// being emptied, so it suits a test with a single commit. The remaining operations just report
// success or do nothing.
class RecordingUndo : public CLayerUndoRecorder {
 public:
  void RecordLayerInsert(int32_t, int32_t) override {}
  void RecordSprayLayerInsert(int32_t, int32_t) override {}
  vCStream* BeginRecord(int32_t type, int32_t first, int32_t) override {
    types.push_back(type);
    index = first;
    return &record;
  }
  ResultCode CommitRecord() override { return kResultSuccess; }
  ResultCode WriteLayerToUndoRecord(CLayerBase*, vCStream*, vCProgress*) override { return kResultSuccess; }
  ResultCode RecordAllLayers(const vCArray<CLayerBase*>&, const TransformRecord&, vCProgress*) override {
    return kResultSuccess;
  }
  ResultCode RecordLayersData(int32_t, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordLayerWithTransform(int32_t, const TransformRecord&, vCProgress*) override { return kResultSuccess; }
  void PopRecord() override {}
  ResultCode RecordMergeDown(const LayerPairRecord&, CLayerBase*, CLayerBase*) override { return kResultSuccess; }
  ResultCode RecordFlatten(const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordMergeGroup(const LayerPairRecord&, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordGroupDeletion(int32_t, int32_t, const vCArray<CLayerBase*>&) override { return kResultSuccess; }

  std::vector<int32_t> types;
  int32_t index = -2;
  vCMemFile record;
};

TEST_F(EffectTest, CommittedEditRecordsTheSettingsBeforeIt) {
  RecordingUndo undo;
  backbone_.undo = &undo;
  ASSERT_EQ(kResultSuccess, fx().BeginEdit());
  fx().SetSize(kEffectDropShadow, 33);
  ASSERT_EQ(kResultSuccess, fx().EndEdit(1));
  // Comparing the whole list checks the type and also that exactly one record was begun.
  EXPECT_EQ(std::vector<int32_t>{38}, undo.types);
  EXPECT_EQ(33, fx().GetEntry(kEffectDropShadow).size);
  // The record holds the settings from before the edit.
  CLayer other;
  Attach(other, 8, 8);
  // The stream stands at its end after writing, so it must be rewound before the settings can be
  // read. The 5 found below is the default size from before the edit, not the 33 that was
  // committed.
  undo.record.Rewind();
  ASSERT_EQ(kResultSuccess, other.effects.ReadEffects(&undo.record, -1));
  EXPECT_EQ(5, other.effects.GetEntry(kEffectDropShadow).size);
  // The script recorder hears of the commit.
  ASSERT_EQ(1u, backbone_.scriptedEffects.size());
  EXPECT_EQ(&fx(), backbone_.scriptedEffects[0].effects);
  // The edit changed a size and left the global angle alone, which the script recorder is told
  // separately.
  EXPECT_EQ(0, backbone_.scriptedEffects[0].globalAngleChanged);
  // The recorder is local and the backbone belongs to the fixture, so the pointer is cleared
  // before the recorder dies.
  backbone_.undo = nullptr;
}

TEST_F(EffectTest, SwappingTwiceReturnsToTheFirstSettings) {
  fx().SetSize(kEffectInnerGlow, 7);
  ASSERT_EQ(kResultSuccess, fx().StoreForSwap());
  fx().SetSize(kEffectInnerGlow, 70);
  // The swap exchanges live and stored settings instead of just restoring: size 7 becomes live and
  // 70 is stored, so the second swap brings 70 back.
  ASSERT_EQ(kResultSuccess, fx().SwapWithStored());
  EXPECT_EQ(7, fx().GetEntry(kEffectInnerGlow).size);
  ASSERT_EQ(kResultSuccess, fx().SwapWithStored());
  EXPECT_EQ(70, fx().GetEntry(kEffectInnerGlow).size);
}

// ---- messages ----

TEST_F(EffectTest, MessagesSetAndGetThroughTheLayerManager) {
  CLayerManager manager;
  canvas_.manager = &manager;
  manager.SetCanvas(&canvas_);
  manager.ResetForNewPainting(Project(64, 48));
  CLayer* layer = AsPaintLayer(manager.GetLayer(0));
  LayerEffectMessageParam param;
  param.value.u = 0x00112233;
  // A message carries two parameters, so the address of the value travels as a low and a high
  // half. param must stay alive during the calls.
  const int64_t p = ParamFromPointer(&param);
  // The entry's index is added to the message id: + 3 addresses the inner glow, + 4 below the
  // bevel. The last argument is 1 to set and 0 to get. As in a record, the colour is made opaque.
  ASSERT_EQ(kResultSuccess, manager.HandleLayerEffectMessage(kMessageEffectColour + 3, ParamLow(p), ParamHigh(p), 1));
  EXPECT_EQ(0xFF112233u, layer->effects.GetEntry(kEffectInnerGlow).colour);
  // Cleared first, so that the 20 checked below, the bevel's default size, must have been written
  // by the get call.
  param.value.i = 0;
  ASSERT_EQ(kResultSuccess, manager.HandleLayerEffectMessage(kMessageEffectSize + 4, ParamLow(p), ParamHigh(p), 0));
  EXPECT_EQ(20, param.value.i);
  param.value.f = 0.25f;
  ASSERT_EQ(kResultSuccess, manager.HandleLayerEffectMessage(kMessageGlobalAngle, ParamLow(p), ParamHigh(p), 1));
  EXPECT_EQ(0.25f, canvas_.globalAngle);
  // Two zero halves form a null pointer, which is refused with an error.
  EXPECT_EQ(kResultBadParameter, manager.HandleLayerEffectMessage(kMessageGlobalAngle, 0, 0, 1));
  canvas_.manager = nullptr;
}

TEST_F(EffectTest, LabelsMapBevelStyles) {
  EXPECT_EQ(kBevelOuter, BevelStyleFromLabel(0xB2D06190));
  EXPECT_EQ(kBevelPillow, BevelStyleFromLabel(0xB2D06192));
  EXPECT_EQ(kBevelInner, BevelStyleFromLabel(0xB2D0618F));
  // Entries are numbered from 0 and the bevel is 4, so 5 is just past it and gets an empty label.
  EXPECT_TRUE(GetLayerEffectTypeLabel(5).IsEmpty());
}

TEST_F(EffectTest, ScratchImageGrowsButNeverShrinks) {
  CImage* image = nullptr;
  // Starting from a null pointer, the call creates the image with the larger of the two sizes on
  // each axis: 100 or 300 wide, 50 or 20 high, giving 300 x 50.
  ASSERT_EQ(kResultSuccess, GrowEffectScratchImage(&image, 100, 50, 300, 20));
  EXPECT_EQ(300, image->GetWidth());
  EXPECT_EQ(50, image->GetHeight());
  // The width asked for, 5000, stops at the limit of 2000. The height stays at 50 although 10 and
  // 20 are both smaller, since an existing side is not reduced.
  ASSERT_EQ(kResultSuccess, GrowEffectScratchImage(&image, 5000, 10, 300, 20));
  EXPECT_EQ(2000, image->GetWidth());
  EXPECT_EQ(50, image->GetHeight());
  // The image belongs to the caller, who has to destroy it.
  image->destroy(1);
}

}  // namespace

namespace {

TEST_F(EffectTest, CopiedLayerCarriesItsEffects) {
  PaintSquare(layer_, 20, 14, 16);
  fx().SetSize(kEffectOuterGlow, 9);
  ASSERT_EQ(kResultSuccess, fx().SetEnabled(kEffectOuterGlow, 1));
  CLayer copy;
  Attach(copy, 64, 48);
  ASSERT_EQ(kResultSuccess, copy.CopyFrom(&layer_));
  EXPECT_EQ(9, copy.effects.GetEntry(kEffectOuterGlow).size);
  EXPECT_EQ(1, copy.effects.IsEntryActive(kEffectOuterGlow));
  // Compares what the maps hold, not their addresses, so the copy may either duplicate the values
  // or compute them again.
  EXPECT_EQ(AllValues(fx().GetEntry(kEffectOuterGlow).map, 64, 48),
            AllValues(copy.effects.GetEntry(kEffectOuterGlow).map, 64, 48));
}

}  // namespace

namespace {

TEST_F(EffectTest, RevertBringsBackTheTextureOfTheEditsStart) {
  // Unequal sides would reveal a swap of width and height, and one marked pixel on a cleared image
  // shows that the contents came back too. The checks go through the manager's texture because
  // this pointer may no longer be valid once the texture has been replaced.
  auto* texture = new CImage8(6, 5);
  ASSERT_TRUE(texture->HasPixels());
  texture->ClearPixels();
  texture->GetPixels()[2] = 200;
  ASSERT_EQ(kResultSuccess, fx().SetTexture(texture));
  ASSERT_EQ(kResultSuccess, fx().BeginEdit());
  ASSERT_EQ(kResultSuccess, fx().SetTexture(nullptr));
  ASSERT_EQ(kResultSuccess, fx().EndEdit(0));
  ASSERT_NE(nullptr, fx().texture);
  EXPECT_EQ(6, fx().texture->GetWidth());
  EXPECT_EQ(5, fx().texture->GetHeight());
  EXPECT_EQ(200, fx().texture->GetPixels()[2]);
}

}  // namespace

namespace {

// A pending stroke's coverage counts as paint: the effects follow it before
// it is committed, unless the layer keeps its transparency.
TEST_F(EffectTest, EffectsFollowAPendingStroke) {
  for (const int32_t format : {0, 1}) {
    CLayer layer;
    Attach(layer, 64, 48);
    // The format must be chosen before tiles are fetched, since it decides how their memory is
    // read: format 0 holds 16-bit coverage, format 1 holds 32-bit colours. Both are filled at full
    // strength and must give the same outcome.
    layer.cells.SetTransitFormat(format);
    layer.cells.SetTransitStrength(1.0f);
    for (int32_t y = 14; y < 30; ++y) {
      for (int32_t x = 20; x < 36; ++x) {
        CTransitTile* tile = layer.cells.GetTransitTileLocked(TileIndexOf(x, y, layer.cells.GetTileColumns()), 0);
        ASSERT_NE(nullptr, tile);
        const int32_t at = (y & kTileMask) * kTileSize + (x & kTileMask);
        if (format == 0) {
          reinterpret_cast<uint16_t*>(tile->GetPixels())[at] = 0xFFFF;
        } else {
          reinterpret_cast<uint32_t*>(tile->GetPixels())[at] = 0xFF00FF00u;
        }
      }
    }
    // One painted cell gives the layer its content bounds.
    Paint(layer.cells, 28, 22, Cell(0x01000000));
    // The painted cell has an alpha of just 1 out of 255, so a visible shadow at (37, 32) has to
    // come from the stroke.
    ASSERT_EQ(kResultSuccess, layer.effects.SetEnabled(kEffectDropShadow, 1));
    const CLayerEffectMap* map = layer.effects.GetEntry(kEffectDropShadow).map;
    // The stroke's square, x 20 to 35 and y 14 to 29, grown by 6 on each side, which takes in both
    // probes. The map pointer fetched above is read after both updates, so an update has to refill
    // that map and not replace it.
    Rect around{14, 8, 42, 36};
    ASSERT_EQ(kResultSuccess, layer.effects.UpdateEffects(&around, 0));
    EXPECT_GT(ValueAt(map, 37, 32), 0) << format;
    EXPECT_EQ(0, ValueAt(map, 25, 20)) << format;
    layer.preserveTransparency = 1;
    // Set again because UpdateEffects takes the rectangle by non-const pointer and may alter it.
    around = Rect{14, 8, 42, 36};
    ASSERT_EQ(kResultSuccess, layer.effects.UpdateEffects(&around, 0));
    EXPECT_EQ(0, ValueAt(map, 37, 32)) << format;
  }
}

// FNV-1a over every value of the map, row by row across the layer.
uint64_t MapHash(const CLayerEffectMap* map, int32_t w, int32_t h) {
  uint64_t hash = 1469598103934665603ull;
  // Folds in one whole 16-bit value per step, not single bytes, and relies on unsigned 64-bit
  // multiplication wrapping around. The hashes stored in the last test depend on these constants
  // and on the row order, so changing either would invalidate them.
  for (uint16_t value : AllValues(map, w, h)) hash = (hash ^ value) * 1099511628211ull;
  return hash;
}

// A pasted layer record whose drop shadow blurs at the largest size the
// record keeps, written back over the effects' whole extent, far beyond the
// layer, as a transform of the pasted layer does. Each block blurs only the
// part of its work area that its writer reads, grown by the blur's reach;
// the maps are still those of a blur of the whole work area, value for
// value (the hashes were taken from that form).
TEST(EffectComputation, APastedRecordWithTheWidestBlursGivesTheWholeAreasMaps) {
  // This test does not use the fixture, so it sets up and clears the global backbone itself. The
  // canvas is declared before the manager and therefore outlives it.
  ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
  constexpr int32_t kW = 120;
  constexpr int32_t kH = 80;
  FakeCanvas canvas(kW, kH);
  CLayerManager manager;
  canvas.manager = &manager;
  manager.SetCanvas(&canvas);
  FakeBackbone backbone;
  backbone.canvas = &canvas;
  SetGlobalBackbone(&backbone);
  ASSERT_EQ(kResultSuccess, manager.CreateLayer(0, kLayerTypePaint));

  // The record as the clipboard carries it: paint up to the layer's edge,
  // settings only (the copied layer has no canvas and computes nothing).
  vCMemFile record;
  {
    CLayer copied;
    ASSERT_EQ(kResultSuccess, copied.SetSize(kW, kH));
    for (int32_t y = 10; y < 60; ++y) {
      for (int32_t x = 0; x < 80; ++x) Paint(copied.cells, x, y, Cell(0xFF3366CC));
    }
    PaintSquare(copied, 90, 5, 20, 0x80102030);
    CLayerEffectManager& m = copied.effects;
    // In entry order: drop shadow 500, inner shadow 150, outer glow 120, inner glow 60, bevel 100.
    // 500 is the limit applied on reading, so it passes through the record unchanged.
    const int32_t sizes[kEffectKindCount] = {500, 150, 120, 60, 100};
    for (int32_t k = 0; k < kEffectKindCount; ++k) {
      m.SetEnabled(k, 1);
      m.SetSize(k, sizes[k]);
    }
    m.SetDistance(kEffectDropShadow, 40);
    m.SetUseGlobalAngle(kEffectDropShadow, 0);
    m.SetAngle(kEffectDropShadow, 0.3f);
    m.SetDistance(kEffectInnerShadow, 500);
    m.SetBevelStyle(kBevelEmboss);
    ASSERT_EQ(kResultSuccess, copied.Write(&record, 0, 0, nullptr, 0, nullptr));
  }
  const CMemBlock* block = record.GetBlock();
  // The record goes in above layer 0, so the pasted layer is found at index 1. The data still
  // belongs to the stream, which has to live through this call.
  ASSERT_EQ(kResultSuccess, manager.PasteLayerRecord(block->data, record.GetLength(), 0));
  CLayer* pasted = AsPaintLayer(manager.GetLayer(1));
  ASSERT_NE(nullptr, pasted);
  ASSERT_EQ(500, pasted->effects.GetEntry(kEffectDropShadow).size);

  // Written back over the effects' whole extent, far beyond the layer: the
  // blocks there still write into it.
  Rect extent = pasted->effects.GetEffectBounds();
  // The shadow reaches 3.5 x 500 = 1750 cells past paint that starts at x 0, and its distance of
  // 40 can shift that only slightly. The check confirms that the update really covers blocks far
  // outside the layer.
  ASSERT_LT(extent.left, -1000);
  ASSERT_EQ(kResultSuccess, pasted->effects.UpdateEffects(&extent, 0));
  // One hash per entry, in the same order as the sizes. A single map value that differs by 1
  // changes its hash, so a faster blur must match exactly; closeness is not enough.
  const uint64_t wholeArea[kEffectKindCount] = {0x5ac031bcb232bb03ull, 0xd13b4562faa3a8e3ull, 0xc9697398f75b0cf1ull,
                                                0x22a53aa7d217f8e6ull, 0x4f4051d28324f581ull};
  for (int32_t k = 0; k < kEffectKindCount; ++k) {
    EXPECT_EQ(wholeArea[k], MapHash(pasted->effects.GetEntry(k).map, kW, kH)) << "entry " << k;
  }
  // The large area of paint ends at x 79 and y 59, so this cell is 36 columns and 16 rows beyond
  // it.
  EXPECT_GT(ValueAt(pasted->effects.GetEntry(kEffectDropShadow).map, 115, 75), 0) << "a shadow far from its paint";
  SetGlobalBackbone(nullptr);
}

}  // namespace
