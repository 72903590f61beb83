// The glitter gun on real paint cells: the flake types and their mix, the
// colour and its variation, the heights, the upright pen, the seeded
// generator, its properties and its settings block.
#include "app/tools/painting/glitter/glitter_gun.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/layers/layer_services.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/base/tool_test_support.h"
#include "app/tools/painting/airbrush/spray_test_support.h"
#include "framework/core/mem_file.h"

namespace {

using dab_test::Surface;
using spray_test::Place;
using spray_test::SprayOnce;

// Gives the glitter tests one fixed current colour, red 0.8, green 0.2 and blue 0.1. Times 255
// that is 204, 51 and 25.5, so an unvaried opaque flake reads 0xFFCC331A. Changing these numbers
// means changing the colour expected in the variation test as well.
struct Glitter : tool_test::ToolFixture {
  void SetUp() override {
    ToolFixture::SetUp();
    backbone.colour.red = 0.8f;
    backbone.colour.green = 0.2f;
    backbone.colour.blue = 0.1f;
  }
};

// A dense spray of large flakes at the middle of the surface.
void Prepare(CGlitterGun& tool, int32_t type) {
  tool.Touch();
  tool.size = 0.4f;
  tool.secondParameter = 1.0f;
  tool.flakeSizeSetting = 0.5f;
  tool.glitterType = type;
  // The fixed seed makes the flakes repeat from run to run, so the checks for "some flake of this
  // type" don't hang on luck, and two tools prepared alike can be compared cell by cell.
  tool.random.Seed(11, 29);
}

// Counts the cells with any alpha. The colour sits in the low 32 bits of a cell with alpha on top,
// so the mask picks bits 24 to 31.
int32_t PaintedCells(Surface& surface) {
  int32_t n = 0;
  for (uint64_t cell : surface.Cells()) n += (cell & 0xFF000000u) != 0 ? 1 : 0;
  return n;
}

TEST_F(Glitter, EachTypeLaysItsOwnFlakesAndTypeFourMixesThemInOneStep) {
  for (int32_t type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    Surface surface(120, 120);
    CGlitterGun tool;
    Prepare(tool, type);
    Place(tool, 60.0f, 60.0f);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    // Checks both directions: the chosen type must have laid flakes, and the other three counters
    // must have stayed at zero.
    for (int32_t other = 0; other < 4; ++other)
      EXPECT_EQ(other == type, tool.flakesLaid[other] > 0) << other;
    EXPECT_GT(PaintedCells(surface), 0);
  }
  // All four counters must rise within a single step, which is why Prepare asks for the highest
  // density used here.
  Surface surface(120, 120);
  CGlitterGun tool;
  Prepare(tool, kGlitterMixed);
  Place(tool, 60.0f, 60.0f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  for (int32_t type = 0; type < 4; ++type) EXPECT_GT(tool.flakesLaid[type], 0) << type;

  // A type outside 0..4 lays nothing.
  Surface none(120, 120);
  // The property setter stores 7 as it is, unlike the settings block, which turns a type above 4
  // into the mix. The step still counts as handled but leaves the empty surface empty.
  tool.SetProperty(kPropertyGlitterType, 7.0f);
  EXPECT_EQ(7, tool.glitterType);
  Place(tool, 60.0f, 60.0f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, none));
  EXPECT_EQ(0, PaintedCells(none));
}

TEST_F(Glitter, BeadsRaiseTheDepth) {
  Surface surface(120, 120);
  surface.Fill(Rect{0, 0, 120, 120}, 0xFF808080u, 0);
  CGlitterGun tool;
  Prepare(tool, kGlitterBead);
  Place(tool, 60.0f, 60.0f);
  Rect changed;
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface, &changed));
  EXPECT_FALSE(changed.IsEmpty());
  int32_t raised = 0;
  // The depth is the 16 bits just above the colour, bits 32 to 47.
  for (uint64_t cell : surface.Cells()) raised += ((cell >> 32) & 0xFFFF) != 0 ? 1 : 0;
  EXPECT_GT(raised, 0) << "beads stand up from the paint";
}

TEST_F(Glitter, UnderThePaintLockTheAlphaStays) {
  Surface surface(120, 120);
  // Paint covers the left half alone, and the spray is centred on the border at x = 60, so one
  // step tests both locked paint and locked empty cells.
  surface.Fill(Rect{0, 0, 60, 120}, 0x80808080u);
  surface.layer->preserveTransparency = 1;
  CGlitterGun tool;
  Prepare(tool, kGlitterRound);
  Place(tool, 60.0f, 60.0f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  int32_t recoloured = 0;
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      const CPaintCell cell = surface.CellAt(x, y);
      EXPECT_EQ(x < 60 ? 0x80u : 0u, cell.colour >> 24) << x << "," << y;
      // Without this count the alpha checks would also pass if the step had laid nothing.
      recoloured += x < 60 && cell.colour != 0x80808080u ? 1 : 0;
    }
  EXPECT_GT(recoloured, 0) << "the paint under the flakes takes their colour";
}

TEST_F(Glitter, NoVariationKeepsTheColourAndAnUnsaturatedGreyStaysGrey) {
  {
    Surface surface(120, 120);
    CGlitterGun tool;
    Prepare(tool, kGlitterSquare);
    Place(tool, 60.0f, 60.0f);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    int32_t full = 0;
    for (uint64_t cell : surface.Cells()) {
      const auto colour = static_cast<uint32_t>(cell);
      // Cells that a flake covers in part carry a lower alpha and perhaps a blended colour, so the
      // exact comparison is limited to opaque ones.
      if ((colour >> 24) != 0xFF) continue;
      EXPECT_EQ(0xFFCC331Au, colour);
      ++full;
    }
    EXPECT_GT(full, 0);
  }
  // A grey has no saturation, so a change of hue by itself can't be seen in it.
  backbone.colour.red = backbone.colour.green = backbone.colour.blue = 0.5f;
  Surface surface(120, 120);
  CGlitterGun tool;
  Prepare(tool, kGlitterSquare);
  tool.colourVariationSetting = 1.0f;
  Place(tool, 60.0f, 60.0f);
  ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
  // A flake whose saturation stays at 0 keeps the grey whatever its hue
  // became.
  std::vector<uint32_t> greys;
  int32_t coloured = 0;
  for (uint64_t cell : surface.Cells()) {
    const auto colour = static_cast<uint32_t>(cell);
    if ((colour >> 24) != 0xFF) continue;
    const uint32_t r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
    if (r == g && g == b)
      greys.push_back(r);
    else
      ++coloured;
  }
  // Both outcomes must turn up in one step: flakes that kept a saturation of 0 and flakes that
  // gained some.
  ASSERT_FALSE(greys.empty());
  EXPECT_GT(coloured, 0) << "the others gained saturation";
}

TEST_F(Glitter, ATiltOfZeroSpraysAsUprightAndTheSeedRepeatsTheStep) {
  std::vector<uint64_t> upright;
  // The first pass stores the reference, the second compares a tilt of 0 with it, and the third
  // repeats the first. The tool is built and seeded afresh in each pass; a shared one would go on
  // drawing from where the last step left its generator.
  for (float tilt : {1.0f, 0.0f, 1.0f}) {
    SCOPED_TRACE(tilt);
    Surface surface(120, 120);
    CGlitterGun tool;
    Prepare(tool, kGlitterMixed);
    Place(tool, 60.0f, 60.0f, 1.0f, tilt);
    ASSERT_EQ(kResultHandled, SprayOnce(tool, surface));
    if (upright.empty())
      upright = surface.Cells();
    else
      EXPECT_EQ(upright, surface.Cells());
  }
}

TEST_F(Glitter, PropertiesAndTheSettingsBlock) {
  CGlitterGun tool;
  tool.Touch();
  ToolPropertyList list;
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < list.count; ++i) ids.push_back(list.data[i]->id);
  EXPECT_EQ((std::vector<uint32_t>{kPropertyGlitterType, kPropertyPressure, kPropertySeparator,
                                   kPropertyGlitterFlakeSize, kPropertyGlitterColourVariation, kPropertyToolSize}),
            ids);
  // Five choices, for the types 0 to 4.
  EXPECT_EQ(5, list.data[0]->count);
  // The caller releases the listed entries, so this has to follow the last read of list.data.
  FreeToolProperties(&list);

  CGlitterGun written;
  written.forcedTilt = 0.2f;
  written.flakeSizeSetting = 0.4f;
  written.colourVariationSetting = 0.3f;
  written.glitterType = 3;
  vCMemFile stream;
  ASSERT_EQ(kResultSuccess, written.WriteToolSettings(&stream));
  // Three floats and the type, 4 bytes apiece.
  ASSERT_EQ(16, stream.GetLength());
  // A second block follows at offset 16, with a type of 9 that is out of range.
  stream.WriteFloat(0.1f);
  stream.WriteFloat(0.5f);
  stream.WriteFloat(0.1f);
  stream.WriteUInt32(9);
  struct Case {
    int64_t length;
    float scale;
    float flake;
    int32_t type;
  };
  // A length of 12 ends before the type, so the tool keeps the 1 it had. A load scale of 0.5
  // halves the flake size from 0.4 to 0.2 and leaves the tilt and the colour variation alone.
  for (const Case& c : {Case{16, 1.0f, 0.4f, 3}, Case{12, 1.0f, 0.4f, 1}, Case{16, 0.5f, 0.2f, 3}}) {
    SCOPED_TRACE(c.length);
    CGlitterGun read;
    read.glitterType = 1;
    SetPaintingLoadScale(c.scale);
    stream.Seek(0);
    ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, c.length));
    // The scale lives outside the tool, so it goes back to 1 before the next read.
    SetPaintingLoadScale(1.0f);
    EXPECT_FLOAT_EQ(0.2f, read.forcedTilt);
    EXPECT_FLOAT_EQ(c.flake, read.flakeSizeSetting) << "scaled while a painting loads at a scale";
    EXPECT_FLOAT_EQ(0.3f, read.colourVariationSetting);
    EXPECT_EQ(c.type, read.glitterType);
  }
  CGlitterGun read;
  stream.Seek(16);
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&stream, 16));
  EXPECT_EQ(4, read.glitterType) << "a type above 4 reads as the mix";
  // The two blocks take up 32 bytes and the read before this one stopped there.
  EXPECT_NE(kResultSuccess, read.ReadToolSettings(&stream, 16)) << "the stream ends";
}

}  // namespace
