// The sticker spray: its evaluators, the spacing and the timed flow on the
// manual clock, the choice of stickers, symmetric copies, placing on sticker
// and paint layers (banded alike on any number of workers), its properties,
// messages and settings record.
#include "app/tools/painting/sticker/sticker_gun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "app/layers/sticker_layer.h"
#include "app/layers/sticker_test_support.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "framework/core/job_group.h"
#include "framework/core/mem_file.h"
#include "framework/core/random_gen.h"
#include "framework/core/resource_pool.h"
#include "framework/core/text_list.h"
#include "platform/clock.h"

namespace {

using sticker_test::MakeSheet;
using sticker_test::PutChunk;
using sticker_test::WordBytes;

// ---- the evaluators ----

SprayMix MixOf(std::initializer_list<std::pair<int32_t, float>> weights) {
  // Inputs left out of the list keep the weight a fresh SprayMix gives them, so each case names
  // only what it tests. An input listed twice would end with its last weight.
  SprayMix mix;
  for (const auto& [input, weight] : weights) mix.weights[input] = weight;
  return mix;
}

// Here n is the highest result and not a count: n = 5 allows the six values 0 to 5, which is why
// the sequence wraps at 6. At k = 8 with weight 0.5 the raw value is 8, and 8 - 6 = 2. Constant
// and pressure at full weight would sum to 10 but are clamped to 5 instead of wrapped.
TEST(StickerSprayMixes, IntegerChoiceRoundsClampsAndStepsWithTheSequence) {
  struct Case {
    SprayMix mix;
    int32_t n;
    int32_t grid;
    int32_t k;
    int32_t expected;
  };
  const Case cases[] = {
      {MixOf({}), 5, 1, 7, 0},
      {MixOf({{kSprayConstant, 0.5f}}), 5, 1, 0, 3},           // round(2.5) away from zero
      {MixOf({{kSprayConstant, -1.0f}}), 5, 1, 0, 0},          // clamped
      {MixOf({{kSprayConstant, 1.0f}, {kSprayPressure, 1.0f}}), 5, 1, 0, 5},
      {MixOf({{kSpraySequence, 0.5f}}), 5, 1, 3, 3},           // grid rule: 2e k = k
      {MixOf({{kSpraySequence, 0.5f}}), 5, 1, 8, 2},           // wraps at n + 1
      {MixOf({{kSpraySequence, -0.5f}}), 5, 1, 1, 5},          // down from 0 wraps to n
      {MixOf({{kSpraySequence, 0.25f}}), 5, 1, 3, 2},          // 1.5 rounds up
      {MixOf({{kSpraySequence, 1.0f}}), 5, 1, 1, 5},           // k (1 + (2e - 1)(n - 1))
      {MixOf({{kSpraySequence, 0.2f}}), 10, 0, 1, 2},          // without grid: n e k
      {MixOf({{kSprayPressure, 0.5f}}), 4, 0, 0, 2},           // input 1.0 x 0.5 x 4
  };
  // One inputs record serves all the cases. Full pressure reaches only the mixes that weight it,
  // so between cases only the sequence has to be set.
  SprayInputs inputs;
  inputs.values[kSprayPressure] = 1.0f;
  for (const Case& c : cases) {
    inputs.sequence = c.k;
    // No random generator is passed, since none of these mixes gives the random input a weight.
    EXPECT_EQ(c.expected, EvaluateIntChoice(c.mix, inputs, c.n, c.grid, nullptr))
        << "n " << c.n << " k " << c.k << " grid " << c.grid;
  }
}

// The fourth argument chooses wrapping over clamping and the fifth lifts a negative addend by 1.
// With pressure 0.25 the first mix sums to 1.25, which wraps to 0.25 or clamps to 1. The second
// gives -0.25, which clamps to 0, while lifting or wrapping both bring it to 0.75.
TEST(StickerSprayMixes, UnitValueWrapsOrClampsAndLiftsNegativeAddends) {
  SprayInputs inputs;
  inputs.values[kSprayPressure] = 0.25f;
  const SprayMix over = MixOf({{kSprayConstant, 1.0f}, {kSprayPressure, 1.0f}});
  EXPECT_FLOAT_EQ(0.25f, EvaluateUnitValue(over, inputs, 1, 0, nullptr));
  EXPECT_FLOAT_EQ(1.0f, EvaluateUnitValue(over, inputs, 0, 0, nullptr));
  const SprayMix under = MixOf({{kSprayPressure, -1.0f}});
  EXPECT_FLOAT_EQ(0.0f, EvaluateUnitValue(under, inputs, 0, 0, nullptr));
  EXPECT_FLOAT_EQ(0.75f, EvaluateUnitValue(under, inputs, 0, 1, nullptr));
  EXPECT_FLOAT_EQ(0.75f, EvaluateUnitValue(under, inputs, 1, 0, nullptr));
  // The sequence: a small weight climbs by 4w / 255 a placement.
  inputs.sequence = 204;
  // 204 placements at weight 0.25 give 204 x 4 x 0.25 / 255 = 0.8.
  EXPECT_NEAR(0.8f, EvaluateUnitValue(MixOf({{kSpraySequence, 0.25f}}), inputs, 1, 0, nullptr), 1e-5f);
  // The random input moves towards a random number: always in range.
  RandomGen random;
  // The fixed seed makes the fifty draws the same on each run, so a failure here can be repeated.
  random.Seed(3, 4);
  for (int32_t i = 0; i < 50; ++i) {
    const float v = EvaluateUnitValue(MixOf({{kSprayConstant, 0.5f}, {kSprayRandom, 1.0f}}), inputs, 0, 0, &random);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

TEST(StickerSprayMixes, SignedValueFollowsTheHueTriangleAndTheColourRules) {
  // The triangle rises from 0 at hue 0 to 1 at a quarter, falls through 0 at a half to -1 at three
  // quarters, then climbs back. Hue 0.125 is halfway up the first side, hence 0.5.
  const float triangle[][2] = {{0.0f, 0.0f}, {0.125f, 0.5f}, {0.25f, 1.0f}, {0.375f, 0.5f},
                               {0.5f, 0.0f}, {0.625f, -0.5f}, {0.75f, -1.0f}, {0.875f, -0.5f}};
  SprayInputs inputs;
  for (const auto& [hue, expected] : triangle) {
    inputs.values[kSprayColourHue] = hue;
    EXPECT_NEAR(expected, EvaluateSignedValue(MixOf({{kSprayColourHue, 1.0f}}), inputs, nullptr), 1e-6f) << hue;
  }
  // Preset 0's mixes give a pure red sticker the colour's lightness and
  // saturation: shifts of l - 0.5 and s - 1.
  inputs.values[kSprayColourLightness] = 0.3f;
  inputs.values[kSprayColourSaturation] = 0.6f;
  // Weight 0.5 on lightness 0.3 gives 0.3 - 0.5 = -0.2, the same as 0.5 x (2 x 0.3 - 1).
  EXPECT_NEAR(-0.2f, EvaluateSignedValue(MixOf({{kSprayColourLightness, 0.5f}}), inputs, nullptr), 1e-6f);
  EXPECT_NEAR(-0.4f, EvaluateSignedValue(MixOf({{kSprayColourSaturation, 1.0f}}), inputs, nullptr), 1e-6f);
  // The result is not proportional to the weight: 0.2 gives -0.16, which is twice 0.2 x (0.6 - 1),
  // while weight 1 gives just 0.6 - 1 = -0.4.
  EXPECT_NEAR(-0.16f, EvaluateSignedValue(MixOf({{kSprayColourSaturation, 0.2f}}), inputs, nullptr), 1e-6f);
  EXPECT_NEAR(0.4f, EvaluateSignedValue(MixOf({{kSprayColourSaturation, -1.0f}}), inputs, nullptr), 1e-6f);
  // Clamped after every step: 1, then 2 held at 1, then 1 - 1.
  SprayInputs pen;
  // Tilt 0 counts as -1 in a signed mix. The order matters: clamping only the final sum would give
  // 1 + 1 - 1 = 1, whereas holding the running value at 1 before the tilt is added gives 0.
  pen.values[kSprayPressure] = 1.0f;
  pen.values[kSprayTilt] = 0.0f;
  EXPECT_FLOAT_EQ(0.0f, EvaluateSignedValue(MixOf({{kSprayConstant, 1.0f}, {kSprayPressure, 1.0f}, {kSprayTilt, 1.0f}}),
                                            pen, nullptr));
}

// ---- the tool on a canvas ----

// The sticker manager as the tool asks it through the backbone: the sheets
// by index or GUID, their count and names, and the sheets the painting is
// told it uses.
class SheetBackbone : public tool_test::Receiver {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    // The query arrives as a pointer split over the two 32-bit parameters. The handler answers by
    // writing into the caller's record, so a null query is accepted and simply gets no answer.
    auto* query = PointerFromParam<StickerSheetQuery>(low, high);
    switch (message) {
      case sticker_gun_msg::kSheetCount:
        // The count comes back in sheetIndex, the same field that carries an index in the other
        // two queries.
        if (query != nullptr) query->sheetIndex = static_cast<int32_t>(sheets.size());
        return kResultSuccess;
      case sticker_gun_msg::kGetSheet:
      case sticker_gun_msg::kSheetInfo: {
        if (query == nullptr) return kResultSuccess;
        CStickerSheet* found = nullptr;
        int32_t index = -1;
        for (size_t i = 0; i < sheets.size(); ++i) {
          // A zero GUID means look up by index. With any other GUID the index in the query is
          // ignored, so a stale index does no harm.
          if (query->IsGuidZero() ? static_cast<int32_t>(i) == query->sheetIndex : sheets[i]->SameGuid(query->guid)) {
            found = sheets[i];
            index = static_cast<int32_t>(i);
          }
        }
        if (message == sticker_gun_msg::kGetSheet) {
          // The pointer is written even when nothing matched, so the caller sees null and not a
          // sheet left over from an earlier query. This query leaves sheetIndex alone, while the
          // info query reports an unknown sheet as -1.
          query->sheet = found;
        } else if (found != nullptr) {
          query->sheetIndex = index;
          query->displayName = found->GetShownName();
        } else {
          query->sheetIndex = -1;
        }
        // Sending the GUID back lets a caller that asked by index remember the sheet by its
        // lasting identity. When nothing was found the caller's GUID stays as it was.
        if (found != nullptr) std::memcpy(query->guid, found->GetGuid(), kStickerGuidBytes);
        return kResultSuccess;
      }
      case sticker_gun_msg::kUseSheet:
        used.push_back(PointerFromParam<CStickerSheet>(low, high));
        return kResultSuccess;
      default:
        // Everything else goes to the base receiver. Tests depend on this: the tool property
        // messages they read back with Of() arrive here first.
        return Receiver::HandleMessage(message, sender, low, high, set);
    }
  }
  // Raw pointers that the fixture releases in TearDown. A test that pushes a sheet hands over its
  // reference and must not release it again.
  std::vector<CStickerSheet*> sheets;
  std::vector<CStickerSheet*> used;
};

// The symmetry the tool places its copies for: n strokes turned about
// (100, 100), the odd ones of a mirror type mirrored about x = 100.
class SymmetryServices : public tool_test::ScriptServices {
 public:
  int32_t GetSymmetryStrokes(CCanvas*, int32_t* kind) override {
    *kind = type;
    return strokes;
  }
  void TransformSymmetryCopy(CCanvas*, int32_t copy, float* angle, Vec2* point) override {
    // The order of the calls is recorded, copy 0 included, because the symmetry test checks the
    // order as well as the number of copies.
    copies.push_back(copy);
    if (copy == 0) return;
    // Type 3 only turns. In the other types odd copies are mirrored, so (150, 100) becomes (50,
    // 100) and an angle of 0.25 becomes 0.75, while even copies still turn by their share of the
    // circle.
    if (type != 3 && (copy & 1) != 0) {
      point->x = 200.0f - point->x;
      *angle = 1.0f - *angle;
    } else {
      // With four strokes copy 1 turns by a quarter, which takes (150, 100) to (100, 150).
      const float turn = static_cast<float>(copy) / static_cast<float>(strokes) * 6.2831853f;
      const float dx = point->x - 100.0f;
      const float dy = point->y - 100.0f;
      *point = Vec2{100.0f + dx * std::cos(turn) - dy * std::sin(turn), 100.0f + dx * std::sin(turn) + dy * std::cos(turn)};
    }
  }
  int32_t strokes = 1;
  int32_t type = 3;
  std::vector<int32_t> copies;
};

// Gives each test a canvas with one empty sticker layer, a sheet of six stickers and a clock that
// moves only when told to. The receivers and services are installed as globals, so a tool under
// test finds them without being handed them. Tests normally call Begin, then alternate MoveTo or
// clock steps with Step and look at what the layer holds.
struct StickerGun : ::testing::Test {
  tool_test::Receiver ui;
  SheetBackbone backbone;
  SymmetryServices services;
  sticker_test::StickerStrings strings;
  dab_test::Surface surface{200, 200};
  CStickerLayer* layer = nullptr;
  CPaintCellNav* stickerCells = nullptr;
  CanvasOpRecord stickerTarget;
  // Read while the fixture is being built, before any test body can change the globals, so
  // TearDown can put the true earlier values back.
  int32_t savedThreads = MultithreadingEnabled;
  int32_t savedWorkers = WorkerCount;

  void SetUp() override {
    SetGlobalUIManager(&ui);
    SetGlobalBackbone(&backbone);
    SetToolDocumentServices(&services);
    // Timed flow measures elapsed time, so the clock must start alike in each test whatever ran
    // before.
    plat::ManualClock::Reset();
    // Six red stickers of 20 x 20 in a grid of three by two.
    CStickerSheet* sheet = MakeSheet(std::vector<Point>(6, Point{20, 20}), 7, 0xFFFF0000u);
    sheet->SetGrid(3, 2);
    backbone.sheets.push_back(sheet);
    ASSERT_EQ(kResultSuccess, surface.canvas.layerManager.AddLayer(1, 0, kLayerTypeSticker, 1, 0));
    // Relies on the added layer having become the current one. The cast gives null for any other
    // kind of layer, and the assertion then stops the set-up before the null is used.
    layer = dynamic_cast<CStickerLayer*>(surface.canvas.GetCurrentLayer());
    ASSERT_NE(nullptr, layer);
    stickerCells = new CPaintCellNav(layer->GetCells());
    // The target pairs the layer with a navigator over that layer's own cells. Both must belong to
    // the same layer, and the fixture owns the navigator.
    stickerTarget.layer = layer;
    stickerTarget.cells = stickerCells;
  }
  // Tools are locals of the test bodies and are gone by now, so nothing of theirs still refers to
  // the sheets released here. The navigator goes first, while the surface that holds its layer
  // still exists; deleting it is also fine if set-up stopped early and left it null.
  void TearDown() override {
    delete stickerCells;
    for (CStickerSheet* sheet : backbone.sheets) sheet->Release();
    MultithreadingEnabled = savedThreads;
    WorkerCount = savedWorkers;
    SetGlobalUIManager(nullptr);
    SetGlobalBackbone(nullptr);
    SetToolDocumentServices(nullptr);
  }

  // A tool of preset 0 on the first sheet, without scatter or colour drift,
  // whose stroke has begun at (x, y).
  void Begin(CStickerGun& tool, float x, float y) {
    // Begin overwrites the sheet GUID and the canvas, so a test that wants another sheet or
    // surface must set it after this call. Weights, density and size are left alone and may be set
    // before.
    std::memcpy(tool.sheetGuid, backbone.sheets[0]->GetGuid(), kStickerGuidBytes);
    tool.canvas = &surface.canvas;
    // The same seed for each stroke makes the random choices repeatable, which the comparison
    // between one and eight workers needs.
    tool.random.Seed(5, 9);
    // Zero makes Step call StrokeBegin and makes MoveTo start from a segment of no length, so this
    // must be set before MoveTo runs. It also lets one tool begin a second stroke.
    tool.segmentCount = 0;
    tool.previousMidpoint = Vec2{-2000000000.0f, 0.0f};
    MoveTo(tool, x, y);
  }
  static void MoveTo(CStickerGun& tool, float x, float y) {
    // The old point must be saved before the new one replaces it. At the start of a stroke there
    // is no old point, so the last line makes both equal; otherwise the first segment would run
    // from wherever the tool was before.
    tool.previousState.point = tool.currentState.point;
    StrokeSample s = dab_test::At(x, y, 1.0f);
    tool.currentState.point = StrokePoint(s);
    tool.currentState.direction = Vec2{1.0f, 0.0f};
    if (tool.segmentCount == 0) tool.previousState.point = tool.currentState.point;
  }
  // One renderer call as the walk makes it (it counts the call).
  ResultCode Step(CStickerGun& tool, CanvasOpRecord* target) {
    Rect r;
    const ResultCode code =
        tool.segmentCount == 0 ? tool.StrokeBegin(target, &r) : tool.StrokeContinue(target, &r);
    // Counted whatever the call returned. A tool that placed nothing takes one off its own count,
    // so this addition brings it back to where it was.
    ++tool.segmentCount;
    return code;
  }
};

// Either distance along the path or time is enough for another sticker, so each part of the test
// changes one and holds the other still.
TEST_F(StickerGun, TheFirstCallPlacesAtThePenThenSpacingAndTimedFlowDecide) {
  CStickerGun tool;
  Begin(tool, 50.0f, 60.0f);
  ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
  ASSERT_EQ(1, layer->GetPlacedCount());
  EXPECT_FLOAT_EQ(50.0f, layer->GetPlacedSticker(0)->placement.positionX);
  EXPECT_FLOAT_EQ(60.0f, layer->GetPlacedSticker(0)->placement.positionY);
  {
    CPaintCellMap* cells = layer->GetCells();
    // Finds the tile holding pixel (50, 60), then the cell inside it: row times tile width plus
    // column, each masked to the tile. An alpha of 0xFF shows that the sticker was really drawn
    // into the layer's cells and not just listed.
    CPaintCellMap::CPaintCellTile* tile = cells->GetTile(TileIndexOf(50, 60, cells->GetTileColumns()), 1);
    ASSERT_NE(nullptr, tile);
    EXPECT_EQ(0xFFu, tile->GetCells()[(60 & kTileMask) * kTileSize + (50 & kTileMask)].colour >> 24);
  }
  EXPECT_GE(tool.spacing, 1.0f);

  // The pen held still: nothing before the interval of density 0.5 (40 ms)
  // has passed, a sticker when it has.
  plat::ManualClock::Advance(39);
  ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
  EXPECT_EQ(1, layer->GetPlacedCount());
  EXPECT_EQ(1, tool.segmentCount);  // a step that places nothing is not counted
  // The step at 39 ms must not restart the timer, or this one millisecond would not be enough. The
  // interval is met at exactly 40 ms.
  plat::ManualClock::Advance(1);
  ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
  EXPECT_EQ(2, layer->GetPlacedCount());

  // Far enough along the path a sticker comes at once.
  MoveTo(tool, 50.0f + tool.spacing + 0.5f, 60.0f);
  ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
  EXPECT_EQ(3, layer->GetPlacedCount());

  // Without timed flow a resting pen places nothing however long it rests.
  tool.SetProperty(kPropertyStickerFlow, 0.0f);
  plat::ManualClock::Advance(100000);
  ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
  EXPECT_EQ(3, layer->GetPlacedCount());
}

TEST_F(StickerGun, PresetZeroTintsARedStickerToTheCurrentColour) {
  // The current colour: hue 1/3, lightness 0.4, saturation 0.5.
  backbone.colour.red = 0.2f;
  backbone.colour.green = 0.6f;
  backbone.colour.blue = 0.2f;
  CStickerGun tool;
  Begin(tool, 100.0f, 100.0f);
  ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
  ASSERT_EQ(1, layer->GetPlacedCount());
  const StickerPlacement& p = layer->GetPlacedSticker(0)->placement;
  EXPECT_NEAR(1.0f / 3.0f, p.hueShift, 1e-4f);
  EXPECT_NEAR(0.4f - 0.5f, p.lightnessShift, 1e-4f);
  EXPECT_NEAR(0.5f - 1.0f, p.saturationShift, 1e-4f);
  EXPECT_FLOAT_EQ(1.0f, p.opacity);
  EXPECT_FLOAT_EQ(0.5f, p.scale);  // half the pressure's scale at full pressure
  // 0.625 x 255 = 159.375, which rounds to 159 or 0x9F in the alpha byte.
  EXPECT_EQ(0x9F000000u, p.shadowColour);  // black at round(0.625 x 255)
  EXPECT_FLOAT_EQ(4.0f, p.shadowRadius);

  // A hidden sticker layer takes nothing and says so.
  layer->visible = 0;
  Begin(tool, 100.0f, 100.0f);
  EXPECT_EQ(kResultHandled, Step(tool, &stickerTarget));
  EXPECT_EQ(1, layer->GetPlacedCount());
  EXPECT_EQ(1u, ui.Of(kMessageLayerLocked).size());
}

// The interval does not fall evenly with density: halfway it is 40 ms and not 100. Testing one
// millisecond short of the wait and then the full wait pins the limit from both sides.
TEST_F(StickerGun, DensityGivesTheIntervalAndTheSpacing) {
  struct Case {
    float density;
    uint32_t wait;
  };
  for (const Case& c : {Case{0.0f, 200}, Case{0.5f, 40}, Case{1.0f, 0}}) {
    SCOPED_TRACE(c.density);
    layer->RemoveAllPlacedStickers();
    CStickerGun tool;
    tool.SetDensity(c.density);
    Begin(tool, 100.0f, 100.0f);
    ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
    if (c.density == 1.0f) {
      EXPECT_FLOAT_EQ(1.0f, tool.spacing);
    }
    // The wait is unsigned, so subtracting 1 from 0 would wrap to a huge advance. At density 1 the
    // next step has to place with the clock standing still.
    if (c.wait > 0) {
      plat::ManualClock::Advance(c.wait - 1);
      ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
      EXPECT_EQ(1, layer->GetPlacedCount());
      plat::ManualClock::Advance(1);
    }
    ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
    EXPECT_EQ(2, layer->GetPlacedCount());
  }
  CStickerGun tool;
  tool.noFlow = 1;
  EXPECT_FLOAT_EQ(0.5f, tool.GetDabSpacing(80.0f));
  tool.noFlow = 0;
  tool.SetDensity(0.25f);
  // 1 + (1 - 0.25) x 80 = 61. The same rule gives 1 at density 1, whatever the size, as the loop
  // above found.
  EXPECT_FLOAT_EQ(61.0f, tool.GetDabSpacing(80.0f));
}

TEST_F(StickerGun, StickersAreChosenFromTheGridOrByTheSequence) {
  CStickerGun tool;
  Begin(tool, 100.0f, 100.0f);
  std::set<int32_t> chosen;
  for (int32_t i = 0; i < 200; ++i) {
    // 50 ms is longer than the 40 ms interval at the default density, so each step places a
    // sticker though the pen does not move. The other loops in this test rely on this too.
    plat::ManualClock::Advance(50);
    ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
    chosen.insert(tool.lastStickerIndex);
  }
  // Comparing whole sets checks two things: each of the six stickers turns up within 200
  // placements, and no index outside the sheet does.
  EXPECT_EQ((std::set<int32_t>{0, 1, 2, 3, 4, 5}), chosen);

  CStickerGun plain;
  plain.ApplyPreset(2);  // every weight 0
  Begin(plain, 100.0f, 100.0f);
  for (int32_t i = 0; i < 5; ++i) {
    plat::ManualClock::Advance(50);
    ASSERT_EQ(kResultHandled, Step(plain, &stickerTarget));
    EXPECT_EQ(0, plain.lastStickerIndex);
  }

  // The sequence at 0.5 steps one sticker a placement, round the sheet.
  CStickerGun stepping;
  stepping.ApplyPreset(2);
  // With six stickers the highest index is 5. On a sheet with a grid weight 0.5 makes the offset
  // equal to the sequence number, so placement 6 wraps to 0 and placement 7 gives 1.
  stepping.SetWeight(kSprayIndexOffset, kSpraySequence, 0.5f);
  Begin(stepping, 100.0f, 100.0f);
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 8; ++i) {
    plat::ManualClock::Advance(50);
    ASSERT_EQ(kResultHandled, Step(stepping, &stickerTarget));
    order.push_back(stepping.lastStickerIndex);
  }
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0, 1}), order);

  // Without a grid the nearest grid position wins: all at (-1, -1) give the
  // first sticker.
  CStickerSheet* loose = MakeSheet(std::vector<Point>(3, Point{10, 10}), 8);
  loose->SetGrid(-1, -1);
  backbone.sheets.push_back(loose);
  CStickerGun nearest;
  Begin(nearest, 100.0f, 100.0f);
  // Set after Begin, which had chosen the first sheet. The three stickers tie for nearest, and the
  // lowest index wins the tie on each draw.
  std::memcpy(nearest.sheetGuid, loose->GetGuid(), kStickerGuidBytes);
  for (int32_t i = 0; i < 10; ++i) {
    plat::ManualClock::Advance(50);
    ASSERT_EQ(kResultHandled, Step(nearest, &stickerTarget));
    EXPECT_EQ(0, nearest.lastStickerIndex);
  }
}

TEST_F(StickerGun, WithoutASheetTheStrokeIsRefusedAndALockedLayerPlacesNothing) {
  CStickerGun tool;
  Begin(tool, 100.0f, 100.0f);
  std::memset(tool.sheetGuid, 0, kStickerGuidBytes);
  EXPECT_EQ(kResultBadParameter, Step(tool, &stickerTarget));
  Begin(tool, 100.0f, 100.0f);
  // Begin has just restored the whole GUID, so this stroke differs from a good one in a single
  // byte. The tool must report the unknown sheet and not fall back to another.
  tool.sheetGuid[0] = 99;  // a sheet nobody knows
  EXPECT_EQ(kResultBadParameter, Step(tool, &stickerTarget));

  layer->lockAll = 1;
  Begin(tool, 100.0f, 100.0f);
  // A locked layer is handled quietly, unlike an unknown sheet, which is a bad parameter. The
  // counts below cover the whole test: the refused strokes placed nothing and sent no lock message
  // either.
  EXPECT_EQ(kResultHandled, Step(tool, &stickerTarget));
  EXPECT_EQ(0, layer->GetPlacedCount());
  EXPECT_EQ(1u, ui.Of(kMessageLayerLocked).size());
}

TEST_F(StickerGun, SymmetricCopiesShareOneSetOfChoices) {
  struct Case {
    int32_t type;
    std::vector<int32_t> mirrored;
  };
  // The flips are listed in the order of placing and not by copy number. Copies come as 3, 0, 1,
  // 2, so with type 4 the odd copies 3 and 1 stand first and third.
  for (const Case& c : {Case{3, {0, 0, 0, 0}}, Case{4, {1, 0, 1, 0}}}) {
    SCOPED_TRACE(c.type);
    layer->RemoveAllPlacedStickers();
    services.strokes = 4;
    services.type = c.type;
    services.copies.clear();
    CStickerGun tool;
    Begin(tool, 150.0f, 100.0f);
    ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
    ASSERT_EQ(4, layer->GetPlacedCount());
    EXPECT_EQ((std::vector<int32_t>{3, 0, 1, 2}), services.copies);
    const StickerPlacement& first = layer->GetPlacedSticker(0)->placement;
    for (int32_t i = 0; i < 4; ++i) {
      const StickerPlacement& p = layer->GetPlacedSticker(i)->placement;
      // Sticker, scale and hue are chosen once for all the copies. Choosing anew for each copy
      // would use up more random numbers and break the symmetry.
      EXPECT_EQ(first.stickerIndex, p.stickerIndex);
      EXPECT_FLOAT_EQ(first.scale, p.scale);
      EXPECT_FLOAT_EQ(first.hueShift, p.hueShift);
      EXPECT_EQ(c.mirrored[static_cast<size_t>(i)], p.flipHorizontal) << i;
    }
    // Copy 0 is the pen's own.
    EXPECT_FLOAT_EQ(150.0f, layer->GetPlacedSticker(1)->placement.positionX);
    // The manager's copies of the tool place nothing themselves.
    CStickerGun copy;
    copy.symmetryIndex = 2;
    Begin(copy, 150.0f, 100.0f);
    // A tool with a symmetry index answers kResultSuccess where the main tool answers
    // kResultHandled. The main tool has already placed all four copies, so placing here as well
    // would double them.
    ASSERT_EQ(kResultSuccess, Step(copy, &stickerTarget));
    EXPECT_EQ(4, layer->GetPlacedCount());
  }
  services.strokes = 1;
}

// Each run gets a new surface and the same seed, so the stickers chosen are identical and any
// difference in the cells comes from how the rows were shared among workers.
TEST_F(StickerGun, PaintLayerModePaintsTheSameOnOneAndEightWorkers) {
  std::vector<uint64_t> painted[2];
  int32_t k = 0;
  for (const int32_t workers : {1, 8}) {
    MultithreadingEnabled = 1;
    WorkerCount = workers;
    dab_test::Surface paint(120, 120);
    CStickerGun tool;
    tool.ApplyPreset(1);
    // The diameter is 4 + 0.5 x 8 x 20 = 84, well above the 16 rows that banding needs, so the run
    // with eight workers really does split the job.
    tool.size = 8.0f;  // 84 pixels at half the pressure's scale
    Begin(tool, 60.0f, 60.0f);
    // Begin pointed the tool at the fixture's canvas; this stroke belongs on the local one.
    tool.canvas = &paint.canvas;
    ASSERT_EQ(kResultHandled, Step(tool, &paint.target));
    EXPECT_EQ(workers > 1, tool.bandItems.count > 0) << workers;
    painted[k++] = paint.Cells();
    EXPECT_EQ(0xFFu, paint.CellAt(60, 60).colour >> 24) << workers;
  }
  EXPECT_EQ(painted[0], painted[1]);

  // Locked transparency: only cells that hold paint take the sticker.
  dab_test::Surface locked(120, 120);
  locked.Fill(Rect{0, 0, 60, 120}, 0xFF0000FFu);
  locked.layer->preserveTransparency = 1;
  CStickerGun tool;
  tool.ApplyPreset(1);
  // 4 + 0.5 x 2 x 20 = 24 pixels, about 12 to each side of x = 60. Both probes, at 55 and 70, lie
  // under the sticker, but only the first has paint beneath it.
  tool.size = 2.0f;
  Begin(tool, 60.0f, 60.0f);
  tool.canvas = &locked.canvas;
  ASSERT_EQ(kResultHandled, Step(tool, &locked.target));
  EXPECT_EQ(0u, locked.CellAt(70, 60).colour >> 24);
  EXPECT_EQ(0xFFu, locked.CellAt(55, 60).colour >> 24);
  EXPECT_NE(0xFF0000FFu, locked.CellAt(55, 60).colour);
}

// Bands are half-open row ranges. Each must begin where the one before ended: a gap would leave
// rows unpainted and an overlap would paint rows twice. Fewer than 16 rows or a single worker
// gives no plan.
TEST(StickerPaintBands, BandsCoverEveryRowOnce) {
  vCArray<StickerPaintBand> bands;
  EXPECT_FALSE(PlanStickerPaintBands(15, 8, &bands));
  EXPECT_FALSE(PlanStickerPaintBands(100, 1, &bands));
  for (const auto& [rows, workers] : {std::pair{16, 2}, std::pair{100, 8}, std::pair{1000, 3}, std::pair{17, 16}}) {
    ASSERT_TRUE(PlanStickerPaintBands(rows, workers, &bands));
    // Two bands a worker plus one, at most 16: 2 workers give 5, 3 give 7, and 8 would give 17 but
    // are held to 16. For 17 rows in 16 bands the checks also allow empty bands at the end.
    EXPECT_EQ(std::min(2 * workers + 1, 16), bands.count);
    int32_t next = 0;
    for (int32_t i = 0; i < bands.count; ++i) {
      EXPECT_EQ(next, bands.data[i].first);
      EXPECT_LE(bands.data[i].end, rows);
      next = bands.data[i].end;
    }
    EXPECT_EQ(rows, next) << rows << " rows on " << workers;
  }
}

// ---- settings ----

TEST_F(StickerGun, PropertiesAndMessagesKeepTheirRanges) {
  CStickerGun tool;
  tool.SetProperty(kPropertyStickerFlow, 1.0f);
  EXPECT_EQ(0, tool.noFlow);
  EXPECT_FLOAT_EQ(1.0f, tool.GetProperty(kPropertyStickerFlow));
  // Exactly one half counts as off, and a script reading the property back sees a whole on or off
  // value.
  tool.SetProperty(kPropertyStickerFlow, 0.5f);
  EXPECT_EQ(1, tool.noFlow);
  // Density from a script or a preset is kept to 0..1: -1/3 would make the
  // timed flow divide by zero.
  tool.SetProperty(kPropertyStickerDensity, -1.0f / 3.0f);
  EXPECT_FLOAT_EQ(0.0f, tool.density);
  tool.SetProperty(kPropertyStickerDensity, 7.0f);
  EXPECT_FLOAT_EQ(1.0f, tool.density);

  // Selecting a variant shows its weight at the selected input.
  tool.SetWeight(kSprayRotation, 0, 0.75f);
  // The variant number arrives as a float, and 3 stands for kSprayRotation. The input selected in
  // a new tool is 0, so the weight just stored there is the one sent out for display.
  tool.SetProperty(kPropertySprayVariant, 3.0f);
  const auto shown = backbone.Of(kMessageToolProperty);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(kPropertySprayWeight, shown.back().pair.id);
  EXPECT_FLOAT_EQ(0.75f, shown.back().pair.value);
  // Indexes outside the mixes are brought to the nearest, weights to [-1, 1].
  EXPECT_EQ(0, tool.SetWeight(12, -3, -4.0f));
  EXPECT_FLOAT_EQ(-1.0f, tool.GetWeight(9, 0));
  EXPECT_FLOAT_EQ(0.75f, tool.GetWeight(kSprayRotation, -8));

  // A weight the tool itself sends back changes nothing; another sender's does.
  SprayWeightRecord record{kSprayScale, kSprayPressure, 0.9f, 0};
  int64_t param = ParamFromPointer(&record);
  // The final argument is 1 to write and 0 to read. Ignoring its own messages keeps the tool from
  // applying its own announcement when that is passed round to it.
  tool.HandleMessage(sticker_gun_msg::kSprayWeight, &tool, ParamLow(param), ParamHigh(param), 1);
  EXPECT_FLOAT_EQ(0.5f, tool.GetWeight(kSprayScale, kSprayPressure));
  tool.HandleMessage(sticker_gun_msg::kSprayWeight, &ui, ParamLow(param), ParamHigh(param), 1);
  EXPECT_FLOAT_EQ(0.9f, tool.GetWeight(kSprayScale, kSprayPressure));
  tool.HandleMessage(sticker_gun_msg::kSprayWeight, &ui, 0, 0, 1);  // no record: nothing

  // The shadow editor's radius is held to the spray's own range.
  ShadowSettings edited;
  edited.radius = 45.0f;
  edited.offsetX = -150;
  edited.colour = 0x00123456u;
  param = ParamFromPointer(&edited);
  // Radius 45 is held at 30 and offset -150 at -100. The alpha byte is forced to 0xFF, so the
  // colour 0x00123456 is stored as 0xFF123456.
  tool.HandleMessage(sticker_gun_msg::kShadowSettings, &ui, ParamLow(param), ParamHigh(param), 1);
  ShadowSettings read;
  param = ParamFromPointer(&read);
  // With 0 the tool fills the caller's record, so the values checked are those it stored and not
  // those that were sent.
  tool.HandleMessage(sticker_gun_msg::kShadowSettings, &ui, ParamLow(param), ParamHigh(param), 0);
  EXPECT_FLOAT_EQ(30.0f, read.radius);
  EXPECT_EQ(-100, read.offsetX);
  EXPECT_EQ(0xFF123456u, read.colour);
}

TEST_F(StickerGun, TheOneOffSheetAnswersMinusOneUntilAListSheetIsChosen) {
  CStickerGun tool;
  ASSERT_EQ(kResultSuccess, tool.MakeOneOffSheet(sticker_test::SolidImage(16, 12, 0xFF00FF00u), vCString(u"Tip")));
  ASSERT_NE(nullptr, tool.oneOffSheet);
  EXPECT_FLOAT_EQ(-1.0f, tool.GetProperty(kPropertyStickerSheet));
  EXPECT_TRUE(tool.oneOffSheet->SameGuid(tool.sheetGuid));
  // This message takes the address of a sheet pointer and fills it in. The pointer is compared at
  // once and not kept, because choosing a list sheet later drops the one-off.
  CStickerSheet* held = nullptr;
  int64_t param = ParamFromPointer(&held);
  tool.HandleMessage(sticker_gun_msg::kOneOffSheet, nullptr, ParamLow(param), ParamHigh(param), 0);
  EXPECT_EQ(tool.oneOffSheet, held);

  // It sprays, and travels in the settings.
  Begin(tool, 100.0f, 100.0f);
  // Begin selected the first list sheet, so the one-off has to be chosen again. The backbone has
  // no sheet with this GUID; the tool must use the one it holds itself.
  std::memcpy(tool.sheetGuid, tool.oneOffSheet->GetGuid(), kStickerGuidBytes);
  ASSERT_EQ(kResultHandled, Step(tool, &stickerTarget));
  EXPECT_EQ(1, layer->GetPlacedCount());
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, tool.WriteSettings(&file));
  CStickerGun other;
  // Writing leaves the position at the end, so the file has to be rewound before it is read.
  file.Rewind();
  ASSERT_EQ(kResultSuccess, other.ReadSettings(&file, 1));
  ASSERT_NE(nullptr, other.oneOffSheet);
  EXPECT_TRUE(other.oneOffSheet->SameGuid(tool.oneOffSheet->GetGuid()));
  EXPECT_EQ(tool.oneOffSheet->GetMaxStickerSize(), other.oneOffSheet->GetMaxStickerSize());

  // An 8-bit tip is red coverage.
  auto* map = sticker_test::MakeMap(4, 4, [](int32_t x, int32_t) { return x * 60; });
  ASSERT_EQ(kResultSuccess, other.MakeOneOffSheet(map, vCString(u"Mask")));
  CSticker* sticker = other.oneOffSheet->GetStickerAt(0);
  ASSERT_NE(nullptr, sticker);

  // Choosing a list sheet both drops the one-off and moves the GUID to the chosen sheet. If only
  // one of them changed, the property and the sheet sprayed would disagree.
  tool.SetProperty(kPropertyStickerSheet, 0.0f);
  EXPECT_EQ(nullptr, tool.oneOffSheet);
  EXPECT_FLOAT_EQ(0.0f, tool.GetProperty(kPropertyStickerSheet));
  EXPECT_TRUE(backbone.sheets[0]->SameGuid(tool.sheetGuid));
}

TEST_F(StickerGun, SettingsOfPresetZeroComeBackWhole) {
  CStickerGun tool;
  std::memcpy(tool.sheetGuid, backbone.sheets[0]->GetGuid(), kStickerGuidBytes);
  tool.shadow.offsetX = -7;
  tool.shadow.radius = 12.5f;
  tool.SetWeight(kSprayOpacity, kSprayCanvasY, -0.375f);
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, tool.WriteSettings(&file));
  CStickerGun other;
  // Starting from another preset means that settings on which the presets differ can match only if
  // the file really carried them.
  other.ApplyPreset(1);
  file.Rewind();
  ASSERT_EQ(kResultSuccess, other.ReadSettings(&file, 1));
  // The weights are compared exactly, without tolerance, so saving has to keep the full float
  // value.
  for (int32_t v = 0; v < kSprayVariantCount; ++v)
    for (int32_t i = 0; i < kSprayInputCount; ++i) EXPECT_EQ(tool.GetWeight(v, i), other.GetWeight(v, i)) << v << " " << i;
  EXPECT_EQ(0, std::memcmp(tool.sheetGuid, other.sheetGuid, kStickerGuidBytes));
  // The file holds only a GUID for a list sheet. Reading looks it up through the backbone and must
  // end with the manager's own object, not a copy.
  EXPECT_EQ(backbone.sheets[0], other.currentSheet.Get());
  EXPECT_FLOAT_EQ(tool.density, other.density);
  EXPECT_EQ(tool.noFlow, other.noFlow);
  EXPECT_EQ(tool.paintLayerMode, other.paintLayerMode);
  EXPECT_EQ(tool.symmetricCopies, other.symmetricCopies);
  EXPECT_EQ(0, std::memcmp(&tool.shadow, &other.shadow, sizeof(ShadowSettings)));
}

// A settings block of the chunks given, in the record the base writes.
std::vector<uint8_t> RecordOf(CStickerGun& tool, const std::vector<uint8_t>& own) {
  vCMemFile file;
  EXPECT_EQ(kResultSuccess, tool.WriteSettings(&file));
  // The base's block is followed by the own block's length; put ours there.
  std::vector<uint8_t> bytes = sticker_test::StreamBytes(file);
  uint32_t baseLength = 0;
  std::memcpy(&baseLength, bytes.data() + 4, 4);
  // Eight bytes come before the base block, so cutting at 8 + baseLength drops the old own length
  // together with the old chunks. The new length is the exact size of what follows; a damaged
  // chunk inside can still claim more.
  bytes.resize(8 + baseLength);
  sticker_test::PutWord(bytes, static_cast<uint32_t>(own.size()));
  bytes.insert(bytes.end(), own.begin(), own.end());
  return bytes;
}

// One block for each variant: an id word, then an id and a float for each input. With sixteen
// inputs a block takes 4 + 16 x 8 = 132 bytes, so ten blocks take 1320.
std::vector<uint8_t> WeightBlocks(int32_t blocks, float weight) {
  std::vector<uint8_t> out;
  for (int32_t v = 0; v < blocks; ++v) {
    sticker_test::PutWord(out, 0xFF003D41u + static_cast<uint32_t>(v));
    for (int32_t i = 0; i < kSprayInputCount; ++i) {
      sticker_test::PutWord(out, 0xFF003D81u + static_cast<uint32_t>(i));
      const std::vector<uint8_t> f = sticker_test::FloatBytes({weight});
      out.insert(out.end(), f.begin(), f.end());
    }
  }
  return out;
}

TEST_F(StickerGun, AStrangersRecordIsKeptToItsRanges) {
  struct Case {
    const char* what;
    uint32_t variants;
    uint32_t weights;
    int32_t blocks;
    float stored;
    float expected;  // the weight of Scale at Constant after the read
  };
  // In the last case the first variant alone asks for 1000 pairs, which is 8000 bytes against a
  // payload of 1320. It uses up everything, so the weight for Scale is not reached and keeps its
  // earlier value.
  const Case cases[] = {
      {"plain", 10, 16, 10, 0.25f, 0.25f},
      {"over the range", 10, 16, 10, 1.7f, 1.0f},
      {"1001 variants read none", 1001, 16, 10, 0.25f, -0.5f},
      // Pairs are read past a block's sixteen into the next, and never past
      // the payload: block 2 is not reached.
      {"1000 counts stop at the payload", 1000, 1000, 10, 0.25f, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CStickerGun tool;
    // A value that none of the cases stores, so -0.5 afterwards proves that the weight was not
    // read.
    tool.SetWeight(kSprayScale, kSprayConstant, -0.5f);
    std::vector<uint8_t> own;
    PutChunk(own, 0xFF003D02u, WordBytes({c.variants}));
    PutChunk(own, 0xFF003D03u, WordBytes({c.weights}));
    PutChunk(own, 0xFF003D40u, WeightBlocks(c.blocks, c.stored));
    PutChunk(own, 0xFF003DC8u, sticker_test::FloatBytes({45.0f}));
    PutChunk(own, 0xFF003DC5u, WordBytes({static_cast<uint32_t>(-150), 7}));
    PutChunk(own, 0xFF003DC6u, WordBytes({0x00336699u}));
    PutChunk(own, 0xFF003DC1u, sticker_test::FloatBytes({-2.0f}));
    vCMemFile file;
    sticker_test::LoadStream(file, RecordOf(tool, own));
    ASSERT_EQ(kResultSuccess, tool.ReadSettings(&file, 1));
    EXPECT_FLOAT_EQ(c.expected, tool.GetWeight(kSprayScale, kSprayConstant));
    // These checks run for each case, also where the weights were refused: a bad count must not
    // stop the chunks after it from being read. Offset 7 lies within the range and passes
    // unchanged, and density -2 becomes 0.
    EXPECT_FLOAT_EQ(30.0f, tool.shadow.radius);
    EXPECT_EQ(-100, tool.shadow.offsetX);
    EXPECT_EQ(7, tool.shadow.offsetY);
    EXPECT_EQ(0xFF336699u, tool.shadow.colour);
    EXPECT_FLOAT_EQ(0.0f, tool.density);
  }

  // A chunk that runs past the record ends the read; what came before stays.
  CStickerGun tool;
  std::vector<uint8_t> own;
  PutChunk(own, 0xFF003DC4u, WordBytes({5}));
  // Eight bytes of 0x7F follow the id. Taken as a length, the first four give 0x7F7F7F7F, over two
  // thousand million, with only four bytes left in the record.
  sticker_test::PutWord(own, 0xFF003DC9u);
  for (int i = 0; i < 8; ++i) own.push_back(0x7F);
  vCMemFile file;
  sticker_test::LoadStream(file, RecordOf(tool, own));
  ASSERT_EQ(kResultSuccess, tool.ReadSettings(&file, 1));
  // The stored 5 is kept as 1, so the mode holds a plain on or off value.
  EXPECT_EQ(1, tool.paintLayerMode);
  EXPECT_EQ(1, tool.symmetricCopies);

  // A damaged one-off sheet leaves none.
  std::vector<uint8_t> broken;
  // Three words stand where a whole sheet should be. The read as a whole still succeeds, so damage
  // to the sheet does not cost the user the other settings.
  PutChunk(broken, 0xFF003C00u, WordBytes({1, 2, 3}));
  vCMemFile brokenFile;
  sticker_test::LoadStream(brokenFile, RecordOf(tool, broken));
  ASSERT_EQ(kResultSuccess, tool.ReadSettings(&brokenFile, 1));
  EXPECT_EQ(nullptr, tool.oneOffSheet);
}

TEST_F(StickerGun, TheSheetListShowsTheManagersSheets) {
  CStickerSheet* second = MakeSheet({Point{8, 8}}, 9);
  second->SetName(vCString(u"Leaves"));
  backbone.sheets.push_back(second);
  backbone.sheets[0]->SetName(vCString(u"Hearts"));
  CResourcePoolSet pools;
  SetAppResourcePools(&pools);
  auto* list = new CTextList;
  list->SetResourceId(kStickerSheetTextList);
  ASSERT_EQ(kResultSuccess, pools.GetPool(kResourcePoolLists)->Add(list));
  // Makes sure that a lookup by id finds the list added here, since the tool gets no pointer to it
  // and must find it the same way.
  ASSERT_EQ(list, LoadTextList(kStickerSheetTextList, nullptr, nullptr, nullptr));
  CStickerGun tool;
  ASSERT_EQ(kResultSuccess, tool.RebuildSheetList());
  ASSERT_EQ(2, list->GetCount());
  vCString text;
  list->GetTextCopy(text, 1);
  EXPECT_EQ(vCString(u"Leaves"), text);
  EXPECT_EQ(2, list->GetValue(1));
  // The test gave this tool no sheet, so rebuilding the list also settles it on the first one,
  // pointer and GUID together.
  EXPECT_EQ(backbone.sheets[0], tool.currentSheet.Get());
  EXPECT_TRUE(backbone.sheets[0]->SameGuid(tool.sheetGuid));
  // The sticker's 20 pixels are scaled by half the size and 4 is added, the rule the paint tests
  // use for their diameters.
  EXPECT_FLOAT_EQ(4.0f + 0.5f * tool.size * 20.0f, tool.GetSizeInPixels(nullptr));
  // Counted alike, the list stays as it is.
  list->RemoveEntry(0);
  // Removing one entry and adding another keeps the count at two, equal to the manager's. The
  // value 9 marks the entry: a rebuild would put 2 back at index 1.
  ASSERT_EQ(kResultSuccess, list->AddEntry(vCString(u"kept"), 9));
  ASSERT_EQ(kResultSuccess, tool.RebuildSheetList());
  EXPECT_EQ(9, list->GetValue(1));
  // The pools are a local of this test, so the global must be cleared before they are destroyed or
  // later tests would look into a dead object.
  SetAppResourcePools(nullptr);
}

}  // namespace
