// The brush head of the path tools: pick-up along the cross-section,
// diffusion between bristles and the samplers PaintDab reads it through.
#include "app/tools/base/brush_head.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"

namespace {

using dab_test::QuadTool;
using dab_test::Surface;
using BrushHead = tool_test::ToolFixture;

BrushHeadEntry Loaded(uint32_t colour, uint16_t value = 0, uint8_t gloss = 0, uint8_t metal = 0, uint32_t a = 0,
                      uint32_t b = 0) {
  BrushHeadEntry e;
  e.colour = colour;
  e.value = value;
  e.gloss = gloss;
  e.metal = metal;
  e.wordA = a;
  e.wordB = b;
  return e;
}

int32_t AlphaSum(const BrushHeadEntry* head) {
  int32_t sum = 0;
  for (int32_t i = 0; i < kBrushHeadBristles; ++i) sum += static_cast<int32_t>(head[i].colour >> 24);
  return sum;
}

TEST_F(BrushHead, DiffusionSpreadsPaintToTheNeighboursAndKeepsTheAlpha) {
  QuadTool tool;
  // An isolated bristle keeps half its alpha and gives each neighbour a quarter.
  tool.currentState.brushHead[60] = Loaded(0xFF804020u, 9, 0x40, 0x11, 1000, 2000);
  ASSERT_EQ(kResultSuccess, tool.DiffuseBrushHead());
  const BrushHeadEntry* head = tool.currentState.brushHead;
  EXPECT_EQ(0x7F804020u, head[60].colour);
  EXPECT_EQ(0x3F804020u, head[59].colour);
  EXPECT_EQ(0x3F804020u, head[61].colour);
  EXPECT_EQ(0u, head[58].colour);
  EXPECT_EQ(9, head[60].value) << "the value stays with its bristle";
  EXPECT_EQ(0, head[61].value);
  // A lone neighbour's two bytes come over halved, as one 16-bit number.
  EXPECT_EQ(0xA0, head[61].gloss);
  EXPECT_EQ(0x08, head[61].metal);
  EXPECT_EQ(1000u, head[61].wordA) << "and its words whole";
  EXPECT_EQ(2000u, head[61].wordB);

  // A head of mixed paint keeps its total alpha up to rounding.
  uint32_t seed = 12345;
  for (BrushHeadEntry& e : tool.currentState.brushHead) {
    seed = seed * 1664525u + 1013904223u;
    e = (seed >> 28) < 4 ? BrushHeadEntry{} : Loaded((seed & 0xFF000000u) | (seed >> 8 & 0xFFFFFFu), 0, 0, 0);
  }
  for (int32_t pass = 0; pass < 5; ++pass) {
    const int32_t before = AlphaSum(tool.currentState.brushHead);
    ASSERT_EQ(kResultSuccess, tool.DiffuseBrushHead());
    EXPECT_NEAR(before, AlphaSum(tool.currentState.brushHead), 2 * kBrushHeadBristles) << pass;
  }
}

TEST_F(BrushHead, TheFirstBristleTakesItsBytesAndWordsFromTheSecond) {
  QuadTool tool;
  BrushHeadEntry* head = tool.currentState.brushHead;
  head[0] = Loaded(0xFF00FF00u, 3, 0x77, 0x66, 5, 6);
  head[1] = Loaded(0xFF0000FFu, 4, 0x20, 0x40, 700, 800);
  ASSERT_EQ(kResultSuccess, tool.DiffuseBrushHead());
  // As one 16-bit number 0x4020 halved.
  EXPECT_EQ(0x10, head[0].gloss);
  EXPECT_EQ(0x20, head[0].metal);
  EXPECT_EQ(700u, head[0].wordA);
  EXPECT_EQ(800u, head[0].wordB);
  // Bristle 1 counts bristle 0 as empty: only its right neighbour, empty, is
  // left, so its own words stay.
  EXPECT_EQ(700u, head[1].wordA);
  EXPECT_EQ(3, head[0].value);
}

// A head whose bristle k holds red 2k, value 100k and word A k.
void Ramp(BrushHeadEntry* head) {
  for (int32_t k = 0; k < kBrushHeadBristles; ++k)
    head[k] = Loaded(MakePixel(255, static_cast<uint32_t>(2 * k), 0, 0), static_cast<uint16_t>(100 * k), 0, 0,
                     static_cast<uint32_t>(k));
}

TEST_F(BrushHead, TheSamplerInterpolatesUpToOneBristleACellAndAveragesAbove) {
  QuadTool tool;
  Ramp(tool.previousState.brushHead);
  Ramp(tool.currentState.brushHead);
  for (int32_t k = 0; k < kBrushHeadBristles; ++k) tool.bristleOffsets[k] = Vec2{static_cast<float>(k), 0.0f};
  // On a ramp the box average over the cell equals the interpolation at its
  // centre: both sides of the switch agree.
  for (const float across : {0.2f, 0.5f, 0.8f}) {
    SCOPED_TRACE(across);
    CPaintCell narrow{};
    CPaintCell wide{};
    float narrowLoad = 0;
    float wideLoad = 0;
    SampleBrushHead(&tool, 0.5f, &wide, &wideLoad, across, 240.0f);     // half a bristle a cell
    SampleBrushHead(&tool, 0.5f, &narrow, &narrowLoad, across, 100.0f);  // 1.2 bristles a cell
    const float bristle = across * 119.0f - 0.5f;
    EXPECT_NEAR(2.0f * bristle, static_cast<float>(PixelRed(wide.colour)), 1.0f);
    EXPECT_NEAR(static_cast<float>(PixelRed(wide.colour)), static_cast<float>(PixelRed(narrow.colour)), 2.0f);
    EXPECT_NEAR(100.0f * bristle, wide.height, 1.0f);
    EXPECT_NEAR(wide.height, narrow.height, 100.0f);
    EXPECT_NEAR(bristle, wideLoad, 0.01f);
    EXPECT_NEAR(bristle, narrowLoad * 1.0f, 1.2f);
    EXPECT_EQ(255u, PixelAlpha(narrow.colour));
  }

  // A head of alternate black and white bristles: wide cells see single
  // bristles, narrow cells the mix.
  for (int32_t k = 0; k < kBrushHeadBristles; ++k) {
    const uint32_t colour = (k & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
    tool.previousState.brushHead[k] = Loaded(colour);
    tool.currentState.brushHead[k] = Loaded(colour);
  }
  CPaintCell cell{};
  SampleBrushHeadCell(&tool, 0.0f, &cell, 60.5f / 119.0f, 1000.0f);
  EXPECT_EQ(0xFF000000u, cell.colour) << "bristle 60";
  SampleBrushHeadCell(&tool, 0.0f, &cell, 0.5f, 12.0f);  // ten bristles a cell
  EXPECT_NEAR(127.5f, static_cast<float>(PixelGreen(cell.colour)), 14.0f);
}

TEST_F(BrushHead, TheSamplerBlendsThePreviousHeadIntoTheCurrentOne) {
  QuadTool tool;
  for (BrushHeadEntry& e : tool.currentState.brushHead) e = Loaded(0xFFFF0000u, 1000, 0, 0, 200, 100);
  // Previous head empty: the current paint fades in with the blend, keeping
  // its colour, in both sampling modes.
  for (const float width : {500.0f, 20.0f}) {
    SCOPED_TRACE(width);
    CPaintCell cell{};
    cell.gloss = 1;  // the flag stays
    // Interpolated, the blend moves in 8-bit steps and stops short of the
    // whole.
    SampleBrushHeadCell(&tool, 1.0f, &cell, 0.5f, width);
    EXPECT_EQ(0xFFFF0000u, cell.colour);
    EXPECT_NEAR(1000, cell.height, 4);
    EXPECT_NEAR(200, cell.GetGlossValue(), 2);
    EXPECT_NEAR(100, cell.metal, 1);
    SampleBrushHeadCell(&tool, 0.0f, &cell, 0.5f, width);
    EXPECT_EQ(0u, PixelAlpha(cell.colour));
    SampleBrushHeadCell(&tool, 0.5f, &cell, 0.5f, width);
    EXPECT_NEAR(127.5f, static_cast<float>(PixelAlpha(cell.colour)), 1.0f);
    EXPECT_EQ(255u, PixelRed(cell.colour));
    EXPECT_EQ(1, cell.GetFlag());
  }
}

TEST_F(BrushHead, TheFloatSamplersSwitchToTheBoxAboveOnePointSevenBristles) {
  QuadTool tool;
  float values[kBrushHeadBristles];
  for (int32_t k = 0; k < kBrushHeadBristles; ++k) {
    values[k] = (k & 1) != 0 ? 1.0f : 0.0f;
    tool.bristleOffsets[k] = Vec2{values[k], 2.0f};
  }
  const float atBristle60 = 60.5f / 119.0f;
  EXPECT_FLOAT_EQ(0.0f, SampleBristleValues(atBristle60, 120.0f / 1.6f, values)) << "interpolated";
  EXPECT_NEAR(0.5f, SampleBristleValues(atBristle60, 120.0f / 10.0f, values), 0.06f) << "averaged";
  float first = 0;
  float second = 0;
  SampleBristlePairs(&tool, atBristle60, &first, &second, 120.0f / 1.6f);
  EXPECT_FLOAT_EQ(0.0f, first);
  EXPECT_FLOAT_EQ(2.0f, second);
  SampleBristlePairs(&tool, atBristle60, &first, &second, 120.0f / 10.0f);
  EXPECT_NEAR(0.5f, first, 0.06f);
  EXPECT_NEAR(2.0f, second, 0.01f);
}

// Notes what each bristle is offered.
class PickUpTool : public QuadTool {
 public:
  void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) override {
    offered.push_back({index, sampled != nullptr, sampled != nullptr ? sampled->colour : 0u});
    if (sampled != nullptr) entry->colour = sampled->colour;
  }
  struct Offer {
    int32_t index;
    bool cell;
    uint32_t colour;
  };
  std::vector<Offer> offered;
};

TEST_F(BrushHead, ThePickUpOffersEachBristleTheCanvasUnderIt) {
  Surface surface(100, 100);
  surface.Fill(Rect{0, 0, 50, 100}, 0xFF00FF00u);
  CImage16 mask(100, 100);
  {
    CImNav16 nav(&mask);
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 70; x < 80; ++x) nav.GetRow(y)[x] = 0x00FF;
  }
  CImNav16 protection(&mask);
  surface.target.selection = &protection;
  PickUpTool tool;
  tool.canvas = &surface.canvas;
  tool.currentState.brushHead[5].colour = 0x12345678u;
  // The cross-section runs from (-20, 40) to (100, 40): one cell a bristle.
  tool.currentState.leftEdge = Vec2{-20, 40};
  tool.currentState.rightEdge = Vec2{100, 40};
  ASSERT_EQ(kResultSuccess, tool.StrokeStep(&surface.target));
  EXPECT_EQ(0x12345678u, tool.previousState.brushHead[5].colour) << "the head before the pick-up";
  ASSERT_EQ(120u, tool.offered.size());
  for (const PickUpTool::Offer& offer : tool.offered) {
    const int32_t x = offer.index - 20;
    SCOPED_TRACE(x);
    const bool onCanvas = x >= 0 && x < 99;
    const bool shielded = x >= 70 && x < 80;
    EXPECT_EQ(onCanvas && !shielded, offer.cell);
    if (offer.cell && x < 49) {
      EXPECT_EQ(0xFF00FF00u, offer.colour);
    }
    if (offer.cell && x >= 50) {
      EXPECT_EQ(0u, offer.colour >> 24);
    }
  }
  EXPECT_EQ(0xFF00FF00u, tool.currentState.brushHead[40].colour);

  // With the bristle order flipped, position k is served by entry 119 - k.
  tool.offered.clear();
  tool.bristleOrder = 1;
  ASSERT_EQ(kResultSuccess, tool.StrokeStep(&surface.target));
  EXPECT_EQ(119, tool.offered.front().index);
  EXPECT_FALSE(tool.offered.front().cell) << "position 0 lies off the canvas";

  // A cross-section shorter than 1.001 cells picks nothing up.
  tool.offered.clear();
  tool.currentState.rightEdge = Vec2{-19.0f, 40};
  ASSERT_EQ(kResultSuccess, tool.StrokeStep(&surface.target));
  EXPECT_TRUE(tool.offered.empty());
}

}  // namespace
