/*
 * Checks the colour adjustment on single colours, rows of colours and maps of cells. Fixed cases
 * pin down AdjustColour and ColourAdjuster together, and a wide random sweep then holds the
 * prepared form to the definition. The cell tests paint a small map through At, run an adjustment
 * over a rectangle and read the cells back, including the way a snapshot and a mask restore what
 * is not selected. Colours are compared as hex text so that a failure prints them in readable
 * form.
 */
#include "app/features/adjustments/colour_adjustment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "app/cells/tile_image.h"
#include "app/features/adjustments/adjustment_area.h"
#include "framework/core/colour_space.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// The first four values are all floats, so a swapped pair would compile; the order is contrast,
// brightness, saturation, hue shift.
ColourAdjustment Params(float contrast, float brightness, float saturation, float hue_shift, int32_t colourize = 0,
                        float hue = 0.0f) {
  ColourAdjustment a;
  a.contrast = contrast;
  a.brightness = brightness;
  a.saturation = saturation;
  a.hueShift = hue_shift;
  a.colourize = colourize;
  a.hue = hue;
  return a;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// The grey of lightness l at saturation s and hue h, as the conversion back
// gives it.
uint32_t FromHls(uint32_t alpha, float h, float l, float s) {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  HLSToRGB(h, l, s, &r, &g, &b);
  // nearbyint rounds to the nearest whole number and, in the default mode, ties to the even one:
  // 127.5 becomes 128 and 126.5 becomes 126.
  auto byte = [](float v) { return static_cast<uint32_t>(std::nearbyint(v * 255.0f)); };
  return (alpha << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

TEST(ColourAdjustmentTest, ColoursOfTheDefinition) {
  // In HLS the lightness is the mean of the largest and smallest channel, so for a grey it is the
  // channel itself: 128 / 255, about 0.502.
  const float grey_l = static_cast<float>(0x80) / 255.0f;
  struct Case {
    const char* what;
    uint32_t in;
    ColourAdjustment params;
    uint32_t out;
  };
  // The two contrast -1 cases also fix the order of the steps. Were brightness 1 applied first,
  // the flattening after it would bring 255 back to 128; the expected white means that brightness
  // acts on the flattened grey.
  const Case cases[] = {
      {"nothing set", 0xC0123456u, Params(0, 0, 0, 0), 0xC0123456u},
      {"clear paint", 0x00FFFFFFu, Params(0.5f, 0.5f, 0.5f, 0.5f), 0x00000000u},
      {"contrast -1 flattens to grey 128", 0x7F10E0A0u, Params(-1, 0, 0, 0), 0x7F808080u},
      {"contrast -1 with brightness 1 greys to 255", 0xFF10E0A0u, Params(-1, 1, 0, 0), 0xFFFFFFFFu},
      {"brightness 1 whitens", 0xFF102030u, Params(0, 1, 0, 0), 0xFFFFFFFFu},
      {"brightness -1 keeps black", 0xFF000000u, Params(0, -1, 0, 0), 0xFF000000u},
      {"grey ignores hue and saturation", 0xFF808080u, Params(0, 0, 0.8f, 0.3f), 0xFF808080u},
      {"grey without colourize stays grey", 0xFF404040u, Params(0, 0, 0.5f, 0, 0, 0.6f), 0xFF404040u},
      {"grey colourized takes the hue at s squared", 0xFF808080u, Params(0, 0, 0.5f, 0, 1, 0.0f),
       FromHls(0xFF, 0.0f, grey_l, 0.25f)},
      {"colourize needs a raised saturation", 0xFF808080u, Params(0, 0, -0.5f, 0.2f, 1, 0.5f), 0xFF808080u},
      {"black never colourized", 0xFF000000u, Params(0, 0, 1, 0.5f, 1, 0.3f), 0xFF000000u},
      {"white never colourized", 0xFFFFFFFFu, Params(0, 0, 1, 0.5f, 1, 0.3f), 0xFFFFFFFFu},
      {"red turned a third is green", 0xFFFF0000u, Params(0, 0, 0, 1.0f / 3.0f), 0xFF00FF00u},
      {"hue shift -1 goes once round", 0xFFFF0000u, Params(0, 0, 0, -1.0f), 0xFFFF0000u},
      {"saturation -1 greys", 0xFFFF0000u, Params(0, 0, -1, 0), 0xFF808080u},
      {"a contrast beyond -1 is held to it", 0xFF10E0A0u, Params(-7, 0, 0, 0), 0xFF808080u},
      {"what is not a number counts as 0", 0xFF10E0A0u, Params(std::nanf(""), std::nanf(""), 0, 0), 0xFF10E0A0u},
      {"contrast near 1 splits at the middle", 0xFF40C000u, Params(0.9999f, 0, 0, 0), 0xFF00FF00u},
  };
  for (const Case& c : cases) {
    // Both forms are held to the same literal, so an error shared by the two still shows.
    EXPECT_EQ(Hex(AdjustColour(c.in, c.params)), Hex(c.out)) << c.what;
    EXPECT_EQ(Hex(ColourAdjuster(c.params).Adjust(c.in)), Hex(c.out)) << c.what << " (prepared)";
  }
}

// The prepared form's tables and shortcuts give the definition's colours for
// every parameter set tried, over random colours and every grey.
TEST(ColourAdjustmentTest, PreparedFormEqualsTheDefinition) {
  // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
  std::mt19937 random(181);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<ColourAdjustment> sets = {Params(0, 0, 0, 0),          Params(-1, 0, 0, 0),    Params(1, 0, 0, 0),
                                        Params(0, 1, 0, 0),          Params(0, -1, 0, 0),    Params(0, 0.7f, 0, 0),
                                        Params(0, -0.7f, 0, 0),      Params(0, 0, 1, 0),     Params(0, 0, -1, 0),
                                        Params(0, 0, 0, 0.5f),       Params(0, 0, 0.3f, 0, 1, 0.7f),
                                        Params(-0.4f, 0.2f, 0, 0, 1, 0.1f)};
  for (int i = 0; i < 40; ++i) {
    // Every second set colourizes, and the last draw is moved from -1..1 to the 0..1 a hue needs:
    // -0.5 becomes 0.25.
    sets.push_back(Params(unit(random), unit(random), unit(random), unit(random), i & 1, (unit(random) + 1) / 2));
  }
  std::vector<uint32_t> colours;
  // The multiplication copies the grey into all three channels: 0x80 gives 0x808080.
  for (uint32_t g = 0; g < 256; ++g) colours.push_back(0xFF000000u | g * 0x010101u);
  for (int i = 0; i < 4000; ++i) colours.push_back(static_cast<uint32_t>(random()));
  // Met again, at other alphas: the remembered colours answer.
  const size_t met = colours.size();
  // 37 is odd, so the alphas run through all 256 values before repeating, 0 among them.
  for (size_t i = 0; i < met; ++i) colours.push_back((colours[i] & 0x00FFFFFFu) | ((i * 37u) & 0xFFu) << 24);
  for (const ColourAdjustment& params : sets) {
    const ColourAdjuster adjuster(params);
    std::vector<uint32_t> row(colours.size());
    adjuster.AdjustRow(row.data(), colours.data(), static_cast<int32_t>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
      // An assertion rather than an expectation: 52 sets of 8512 colours could otherwise print
      // hundreds of thousands of failures.
      ASSERT_EQ(Hex(row[i]), Hex(AdjustColour(colours[i], params)))
          << Hex(colours[i]) << " at contrast " << params.contrast << " brightness " << params.brightness
          << " saturation " << params.saturation << " hue shift " << params.hueShift;
    }
  }
}

// Gloss and metal get values other than zero so that an adjustment which lost them would be
// noticed.
CPaintCell MakeCell(uint32_t colour, uint16_t height) {
  CPaintCell cell{};
  cell.colour = colour;
  cell.height = height;
  cell.gloss = 0x40;
  cell.metal = 3;
  return cell;
}

// With make set, a missing tile is created so that the cell can be written; without it a missing
// tile gives null, which lets a test ask whether a tile exists without creating it.
CPaintCell* At(CPaintCellMap& map, int32_t x, int32_t y, bool make = true) {
  CPaintCellMap::CPaintCellTile* tile = map.GetTileLocked(TileIndexOf(x, y, map.GetTileColumns()), make ? 0 : 1);
  return tile != nullptr ? tile->GetCells() + (y & kTileMask) * kTileSize + (x & kTileMask) : nullptr;
}

TEST(ColourAdjustmentTest, CellsKeepTheirPaintAndEmptyOnesStay) {
  CPaintCellMap map(300, 200);
  *At(map, 5, 5) = MakeCell(0xFF102030u, 700);
  *At(map, 6, 5) = MakeCell(0x00123456u, 900);  // paint data, no colour
  *At(map, 299, 199) = MakeCell(0x80FF0000u, 1);
  // Source and target are the same map here, the adjustment in place. Brightness 1 turns any paint
  // white and leaves its alpha alone.
  ASSERT_EQ(AdjustCellRect(&map, &map, Rect{0, 0, 300, 200}, Params(0, 1, 0, 0)), kResultSuccess);
  const CPaintCell lit = *At(map, 5, 5);
  EXPECT_EQ(Hex(lit.colour), "FFFFFFFF");
  EXPECT_EQ(lit.height, 700);
  EXPECT_EQ(lit.gloss, 0x40);
  EXPECT_EQ(lit.metal, 3);
  const CPaintCell clear = *At(map, 6, 5);
  // Alpha 0 makes the whole colour 0, so 0x00123456 loses its leftover red, green and blue, while
  // the height stays because the cell was not empty.
  EXPECT_EQ(clear.colour, 0u);
  EXPECT_EQ(clear.height, 900);
  EXPECT_EQ(Hex(At(map, 299, 199)->colour), "80FFFFFF");
  EXPECT_EQ(At(map, 150, 150, false), nullptr) << "an empty area takes no tile";

  // Into another map: only the rectangle, only where there is paint.
  CPaintCellMap target(300, 200);
  *At(map, 200, 10) = MakeCell(0xFF000080u, 0);
  *At(target, 201, 10) = MakeCell(0xFF00FF00u, 5);
  // Right and bottom are exclusive, so this rectangle is just the cells 200 and 201 of row 10; the
  // paint at 5, 5 of the source must not cross over.
  ASSERT_EQ(AdjustCellRect(&target, &map, Rect{200, 10, 202, 11}, Params(-1, 0, 0, 0)), kResultSuccess);
  EXPECT_EQ(Hex(At(target, 200, 10)->colour), "FF808080");
  EXPECT_EQ(Hex(At(target, 201, 10)->colour), "FF00FF00") << "an empty source cell leaves the target's";
  EXPECT_EQ(At(target, 5, 5, false), nullptr);
}

// Split over the workers by rows of tiles, the cells come out as inline.
TEST(ColourAdjustmentTest, WorkersGiveTheCellsOfOneThread) {
  CPaintCellMap inline_map(700, 600);
  CPaintCellMap split_map(700, 600);
  for (int32_t y = 0; y < 600; y += 3) {
    for (int32_t x = (y / 3) % 5; x < 700; x += 2) {
      // The largest sum is 699 * 977 + 597 * 131 = 761130, well below 2^24, so the varying colour
      // never disturbs the alpha of 0xFF.
      const CPaintCell cell = MakeCell(0xFF000000u | static_cast<uint32_t>(x * 977 + y * 131), static_cast<uint16_t>(y));
      *At(inline_map, x, y) = cell;
      *At(split_map, x, y) = cell;
    }
  }
  const ColourAdjustment params = Params(0.4f, -0.2f, 0.6f, 0.1f);
  // The edges are uneven and leave a painted border outside, which the comparison over the whole
  // map also checks.
  const Rect rect{5, 7, 690, 590};
  const int32_t workers = WorkerCount;
  ASSERT_EQ(AdjustCellRect(&inline_map, &inline_map, rect, params), kResultSuccess);
  WorkerCount = 4;
  const ResultCode split = AdjustCellRect(&split_map, &split_map, rect, params);
  // The global count is put back before the result is asserted, since a failing assertion leaves
  // the test at once and later tests would run with 4 workers.
  WorkerCount = workers;
  ASSERT_EQ(split, kResultSuccess);
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 700; ++x) {
      CPaintCell* a = At(inline_map, x, y, false);
      CPaintCell* b = At(split_map, x, y, false);
      // The maps must agree on which tiles exist, not only on the cells inside them.
      ASSERT_EQ(a == nullptr, b == nullptr);
      if (a != nullptr) {
        ASSERT_EQ(std::memcmp(a, b, sizeof *a), 0) << x << "," << y;
      }
    }
  }
}

TEST(ColourAdjustmentTest, FlattenTakesTheLitColoursAndDropsTheRelief) {
  CPaintCellMap map(40, 30);
  *At(map, 1, 1) = MakeCell(0xFF0000FFu, 500);
  *At(map, 2, 1) = MakeCell(0xFF0000FFu, 500);
  CImage rendered;
  ASSERT_EQ(rendered.Resize(40, 30), kResultSuccess);
  CImNav pixels(&rendered);
  // Every pixel starts clear, so the one set below is the only one that may change a cell.
  pixels.Fill(0);
  pixels.GetRow(1)[1] = 0xFF204060u;
  EXPECT_EQ(AdjustCellRectFromImage(&map, &rendered, Rect{0, 0, 40, 30}, Params(0, 0, 0, 0)), kResultSuccess);
  EXPECT_EQ(Hex(At(map, 1, 1)->colour), "FF204060");
  EXPECT_EQ(At(map, 1, 1)->height, 0) << "the relief goes";
  EXPECT_EQ(At(map, 1, 1)->GetSecondWord(), 0u);
  EXPECT_EQ(At(map, 2, 1)->height, 500) << "a clear pixel leaves its cell";

  CImage small;
  // One column short is enough to be refused, although the parameters would change nothing.
  ASSERT_EQ(small.Resize(39, 30), kResultSuccess);
  EXPECT_EQ(AdjustCellRectFromImage(&map, &small, Rect{0, 0, 40, 30}, Params(0, 0, 0, 0)), kResultBadParameter);
}

// Outside the selection the cells are those of the snapshot; where the mask
// is partial the two are mixed by it.
TEST(ColourAdjustmentTest, TheSelectionKeepsWhatLiesOutside) {
  CPaintCellMap map(20, 10);
  for (int32_t x = 0; x < 20; ++x) *At(map, x, 4) = MakeCell(0xFF204080u, 10);
  CImage16 mask;
  ASSERT_EQ(mask.Resize(20, 10), kResultSuccess);
  CImNav16 selection(&mask);
  // In the mask 0xFFFF is unselected and 0 fully selected, so filling it selects nothing.
  selection.Fill(0xFFFF);
  for (int32_t x = 2; x < 8; ++x) selection.GetRow(4)[x] = 0x0000;  // selected
  selection.GetRow(4)[8] = 0x8000;                                    // half
  const Rect area{2, 4, 9, 5};
  CPaintCellMap* snapshot = nullptr;
  // The snapshot has to be taken before the adjustment, as it is the only copy of the old cells.
  ASSERT_EQ(TakeCellSnapshot(&snapshot, &map, area), kResultSuccess);
  ASSERT_NE(snapshot, nullptr);
  ASSERT_EQ(AdjustCellRect(&map, &map, Rect{0, 0, 20, 10}, Params(-1, 0, 0, 0)), kResultSuccess);
  // The point says where the snapshot's area starts on the map, here 2, 4.
  ASSERT_EQ(RestoreUnselectedCells(&map, snapshot, &mask, Rect{0, 0, 20, 10}, Point{area.left, area.top}),
            kResultSuccess);
  EXPECT_EQ(Hex(At(map, 3, 4)->colour), "FF808080") << "selected";
  CPaintCell half = MakeCell(0xFF808080u, 10);
  // The mask's 0x8000 corresponds to a blend weight of 0x80, with the adjusted cell as the base
  // and the old one laid in.
  half.Blend(MakeCell(0xFF204080u, 10), 0x80);
  EXPECT_EQ(Hex(At(map, 8, 4)->colour), Hex(half.colour)) << "half selected";
  // Guards the check above: if the blend gave the adjusted colour itself, a restore that mixed
  // nothing would pass too.
  EXPECT_NE(Hex(half.colour), "FF808080");
  // The snapshot covers the selection's bounds only; the rest of the
  // rectangle is the caller's to keep out of the computation.
  EXPECT_EQ(Hex(At(map, 12, 4)->colour), "FF808080");
  snapshot->destroy(1);
}

}  // namespace
