/*
 * Drives a selection tool through its property, settings, message and modulation calls and checks
 * the state and messages that result. Each test starts from a fixture that supplies the tool, a
 * canvas with a mask, recording services and a log of sent messages. The log keeps growing through
 * a test and is filtered by a prefix such as "ui" or "bb", so a test clears it before a step whose
 * messages it wants to see alone. Setup calls mostly use ASSERT so that a failed call ends the
 * test before its results are compared.
 */
#include <gtest/gtest.h>

#include "app/tools/selection/selection_test_support.h"
#include "framework/core/mem_file.h"

namespace {

using selection_test::SelectionFixture;

using SelectionTool = SelectionFixture;

// Copies the ids out before the list is freed, so the result outlives the tool's allocation. The
// result code is checked with EXPECT because ASSERT can be used only in functions that return
// void.
std::vector<uint32_t> ListedIds(CSelectionTool& tool) {
  ToolPropertyList list;
  EXPECT_EQ(kResultSuccess, tool.ListProperties(&list));
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < list.count; ++i) ids.push_back(list.data[i]->id);
  FreeToolProperties(&list);
  return ids;
}

// Separators are compared as ordinary entries, so the grouping and the order are part of the
// expectation, not just the set of ids. Feather is listed for the rectangle and the wand but not
// for the brush.
TEST_F(SelectionTool, ThePropertiesListedFollowTheMode) {
  constexpr uint32_t kSep = kPropertySeparator;
  tool.mode = kSelectionRectangle;
  EXPECT_EQ((std::vector<uint32_t>{kPropertySelectionMode, kPropertySelectionCombine, kSep, kPropertySelectionFeather,
                                   kSep, kPropertySelectionClear, kPropertySelectionInvert}),
            ListedIds(tool));
  tool.mode = kSelectionMagicWand;
  EXPECT_EQ(
      (std::vector<uint32_t>{kPropertySelectionMode, kPropertySelectionCombine, kSep, kPropertySelectionFeather, kSep,
                             kPropertySelectionTolerance, kPropertySelectionSoftEdge, kPropertySelectionCurrentLayer,
                             kSep, kPropertySelectionClear, kPropertySelectionInvert}),
      ListedIds(tool));
  tool.mode = kSelectionBrush;
  EXPECT_EQ(
      (std::vector<uint32_t>{kPropertySelectionMode, kPropertySelectionCombine, kSep, kPropertyPressure,
                             kPropertySelectionStrength, kPropertySelectionHardness, kSep, kPropertySelectionBuildUp,
                             kSep, kPropertySelectionClear, kPropertySelectionInvert, kPropertyToolSize}),
      ListedIds(tool));
  ToolPropertyList list;
  // The list is fetched again because ListedIds keeps only ids, while the checks here need the
  // entries themselves. It must be freed after the last read of its data.
  ASSERT_EQ(kResultSuccess, tool.ListProperties(&list));
  EXPECT_EQ(kToolPropertyListedChoice, list.data[0]->kind);
  EXPECT_EQ(6, list.data[0]->count);
  EXPECT_EQ(105000, list.data[0]->listResource);
  EXPECT_EQ(105005, list.data[0]->secondResource);
  EXPECT_EQ(105015, list.data[1]->listResource);
  FreeToolProperties(&list);
}

TEST_F(SelectionTool, PropertiesAreSetAndRead) {
  struct Case {
    uint32_t id;
    float set;
    float read;
  };
  // Most values read back as set. The combine choice is rounded to the nearest whole number, so
  // 2.6 reads 3, and the layer flag becomes 0 or 1, so 5 reads 1. The id in the last row accepts a
  // value without an error and still reads 0.
  const Case cases[] = {
      {kPropertySelectionCombine, 2.6f, 3.0f},
      {kPropertySelectionFeather, 0.3f, 0.3f},
      {kPropertySelectionTolerance, 0.2f, 0.2f},
      {kPropertySelectionSoftEdge, 0.0f, 0.0f},
      {kPropertySelectionCurrentLayer, 5.0f, 1.0f},
      {kPropertyPressure, 0.7f, 0.7f},
      {kPropertySelectionStrength, 0.4f, 0.4f},
      {kPropertySelectionHardness, 0.9f, 0.9f},
      {kPropertySelectionBuildUp, 0.0f, 0.0f},
      {kPropertySelectionBuildUp, 1.0f, 1.0f},
      {0xB2D05E99, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(kResultSuccess, tool.SetProperty(c.id, c.set));
    EXPECT_FLOAT_EQ(c.read, tool.GetProperty(c.id)) << std::hex << c.id;
  }
  // The setting is held inverted: writing 0 to the property raises the off flag.
  ASSERT_EQ(kResultSuccess, tool.SetProperty(kPropertySelectionBuildUp, 0.0f));
  EXPECT_EQ(1, tool.IsBuildUpOff());
  EXPECT_EQ(1, tool.IsBuildUp());
}

// The value 5.2 rounds to 5, the brush. Two trail points are laid first so that the count of 0
// afterwards proves the change emptied the trail.
TEST_F(SelectionTool, AModeChangeIsAnnouncedAndDropsAnOpenPolygon) {
  tool.mode = kSelectionPolygon;
  services.BeginPointTrail(Vec2{3.0f, 3.0f});
  services.AddTrailPoint(Vec2{9.0f, 3.0f}, 0);
  ASSERT_EQ(kResultSuccess, tool.SetProperty(kPropertySelectionMode, 5.2f));
  EXPECT_EQ(kSelectionBrush, tool.mode);
  EXPECT_EQ(0, services.GetTrailPointCount());
  EXPECT_EQ(std::vector<std::string>{"ui FF00107A"}, Only("ui"));
  // The same mode again changes nothing.
  log.clear();
  ASSERT_EQ(kResultSuccess, tool.SetProperty(kPropertySelectionMode, 5.0f));
  EXPECT_TRUE(log.empty());
}

// Both buttons are properties, and writing 1 to one presses it. Cell (5, 5) starts at 0 because
// its x is below 20, so inverting must make it 255.
TEST_F(SelectionTool, TheButtonsClearAndInvertTheActiveCanvas) {
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 255; });
  ASSERT_EQ(kResultSuccess, tool.SetProperty(kPropertySelectionInvert, 1.0f));
  EXPECT_EQ(255, Masked(5, 5));
  ASSERT_EQ(kResultSuccess, tool.SetProperty(kPropertySelectionClear, 1.0f));
  EXPECT_EQ(0, canvas.hasSelection);
  EXPECT_EQ(0, Masked(30, 5));
  // With no active canvas the button has nothing to work on, and that still counts as success.
  backbone.canvas = nullptr;
  EXPECT_EQ(kResultSuccess, tool.SetProperty(kPropertySelectionInvert, 1.0f));
}

// The fractions used are exact in binary, so a difference after the round trip comes from the
// record and not from rounding.
TEST_F(SelectionTool, TheSettingsRecordRoundTripsAndClampsWhatItReads) {
  tool.mode = kSelectionMagicWand;
  tool.combine = kCombineDifference;
  tool.feather = 0.25f;
  tool.tolerance = 0.5f;
  tool.softEdge = 0;
  tool.currentLayerOnly = 1;
  tool.buildUpOff = 1;
  tool.blendOpacity = 0.75f;
  tool.brushHardness = 0.125f;
  vCMemFile file;
  ASSERT_EQ(kResultSuccess, tool.WriteToolSettings(&file));
  // Nine settings of four bytes each make 36 bytes. A new field changes this length and the sizes
  // passed to ReadToolSettings below.
  EXPECT_EQ(36, file.GetLength());
  CSelectionTool read;
  // Reading starts at the stream's current position, so the file has to be rewound after the
  // write.
  ASSERT_EQ(kResultSuccess, file.Seek(0));
  ASSERT_EQ(kResultSuccess, read.ReadToolSettings(&file, 36));
  EXPECT_EQ(kSelectionMagicWand, read.mode);
  EXPECT_EQ(kCombineDifference, read.combine);
  EXPECT_FLOAT_EQ(0.25f, read.feather);
  EXPECT_FLOAT_EQ(0.5f, read.tolerance);
  EXPECT_EQ(0, read.softEdge);
  EXPECT_EQ(1, read.currentLayerOnly);
  EXPECT_EQ(1, read.buildUpOff);
  EXPECT_FLOAT_EQ(0.75f, read.blendOpacity);
  EXPECT_FLOAT_EQ(0.125f, read.brushHardness);

  // Out of range: mode 9, combine -3, a feather of 7, a flag of 5.
  vCMemFile odd;
  // The values go in record order: mode, combine, feather, tolerance, soft edge. Each should land
  // on the nearest end of its range, so the tolerance of -1 becomes 0 and the flag of 5 becomes 1.
  ASSERT_EQ(kResultSuccess, odd.WriteInt32(9));
  ASSERT_EQ(kResultSuccess, odd.WriteInt32(-3));
  ASSERT_EQ(kResultSuccess, odd.WriteFloat(7.0f));
  ASSERT_EQ(kResultSuccess, odd.WriteFloat(-1.0f));
  ASSERT_EQ(kResultSuccess, odd.WriteInt32(5));
  ASSERT_EQ(kResultSuccess, odd.Seek(0));
  CSelectionTool clamped;
  // An older, shorter block leaves the later fields at their values.
  ASSERT_EQ(kResultSuccess, clamped.ReadToolSettings(&odd, 20));
  EXPECT_EQ(kSelectionBrush, clamped.mode);
  EXPECT_EQ(kCombineReplace, clamped.combine);
  EXPECT_FLOAT_EQ(1.0f, clamped.feather);
  EXPECT_FLOAT_EQ(0.0f, clamped.tolerance);
  EXPECT_EQ(1, clamped.softEdge);
  EXPECT_EQ(0, clamped.currentLayerOnly);
  EXPECT_FLOAT_EQ(0.5f, clamped.brushHardness);
  // A stream that ends inside the block answers the stream's failure.
  ASSERT_EQ(kResultSuccess, odd.Seek(12));
  // From byte 12 only eight bytes are left. The bits of -1.0f are taken as the mode, the 5 is
  // taken as the combine choice and clamped to intersect, and the feather then finds the stream at
  // its end.
  CSelectionTool cut;
  EXPECT_NE(kResultSuccess, cut.ReadToolSettings(&odd, 36));
  EXPECT_EQ(kCombineIntersect, cut.combine) << "the fields read before the failure keep their values";
}

// The reset also clears the last brush diameter and leaves a modulation table in which pressure
// drives the size fully and the hardness not at all, while the wheel drives the hardness.
TEST_F(SelectionTool, ResetDefaultsAndTheModulationRows) {
  tool.mode = kSelectionBrush;
  tool.tolerance = 0.9f;
  tool.blendOpacity = 0.2f;
  tool.lastBrushDiameter = 9.0f;
  tool.ResetDefaults();
  EXPECT_EQ(kSelectionRectangle, tool.mode);
  EXPECT_FLOAT_EQ(0.1f, tool.tolerance);
  EXPECT_FLOAT_EQ(1.0f, tool.blendOpacity);
  EXPECT_FLOAT_EQ(0.0f, tool.lastBrushDiameter);
  EXPECT_FLOAT_EQ(1.0f, tool.LookupModulation(kModulationPressure, kPropertyToolSize));
  EXPECT_FLOAT_EQ(0.0f, tool.LookupModulation(kModulationPressure, kPropertySelectionHardness));
  EXPECT_FLOAT_EQ(1.0f, tool.LookupModulation(kModulationWheel, kPropertySelectionHardness));

  // Pressure scales the hardness by a positive amount and lowers it by a
  // negative one.
  tool.brushHardness = 0.8f;
  // Both states get the same pressure, so the outcome doesn't depend on which of them is used or
  // how they are blended.
  tool.currentState.point.pressure = 0.5f;
  tool.previousState.point.pressure = 0.5f;
  const ModulationEntry scaled[] = {{kPropertySelectionHardness, 0.5f}};
  ASSERT_EQ(kResultSuccess, tool.AssignModulationRow(kModulationPressure, scaled, 1));
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.8f * 0.5f * 0.5f, tool.effectiveHardness);
  const ModulationEntry lowered[] = {{kPropertySelectionHardness, -0.5f}};
  // Assigning the row again replaces the earlier amount. The result is worked out from
  // brushHardness, still 0.8, and not from the previous effective value: 0.8 - 0.2 = 0.6.
  ASSERT_EQ(kResultSuccess, tool.AssignModulationRow(kModulationPressure, lowered, 1));
  tool.ApplyPressureModulation();
  EXPECT_FLOAT_EQ(0.8f - 0.8f * 0.5f * 0.5f, tool.effectiveHardness);
}

TEST_F(SelectionTool, OffsetMessagesMoveTheSelectionOrTheBrushsSettings) {
  SelectionFixture::FillMask([](int32_t x, int32_t) { return x < 10 ? 0 : 255; });
  // With the script state at 1 the move is also handed to the services, which is what fills the
  // pans list checked below.
  toolDocument.scriptState = 1;
  float offset[2] = {3.0f, 0.0f};
  // The message carries a pointer to two floats, split into a low and a high parameter, so the
  // array must stay alive during the call.
  ASSERT_EQ(kResultSuccess, tool.HandleMessage(kMessageSelectionOffset, nullptr, ParamLow(ParamFromPointer(offset)),
                                               ParamHigh(ParamFromPointer(offset)), 1));
  // Cell 12 now holds what was in cell 9, which is 0. The columns uncovered on the left, cell 1
  // among them, are filled with 255.
  EXPECT_EQ(0, Masked(12, 5));
  EXPECT_EQ(255, Masked(1, 5));
  ASSERT_EQ(1u, services.pans.size());
  EXPECT_FLOAT_EQ(3.0f, services.pans[0].x);

  // A zero offset still announces the change and moves nothing.
  log.clear();
  offset[0] = 0.0f;
  ASSERT_EQ(kResultSuccess, tool.HandleMessage(kMessageSelectionOffset, nullptr, ParamLow(ParamFromPointer(offset)),
                                               ParamHigh(ParamFromPointer(offset)), 1));
  EXPECT_EQ(std::vector<std::string>{"ui FF0010B3"}, Only("ui"));
  EXPECT_TRUE(Only("undo").empty());
  EXPECT_EQ(0, Masked(12, 5));

  // In brush mode the offsets change the pressure input and the size through
  // the backbone.
  tool.mode = kSelectionBrush;
  log.clear();
  offset[0] = 10.0f;
  offset[1] = 20.0f;
  ASSERT_EQ(kResultSuccess, tool.HandleMessage(kMessageSelectionOffset, nullptr, ParamLow(ParamFromPointer(offset)),
                                               ParamHigh(ParamFromPointer(offset)), 1));
  EXPECT_EQ((std::vector<std::string>{"bb FF001076", "bb FF001076", "bb FF00105A", "bb FF00002A", "bb FF00002A"}),
            Only("bb"));
  // The mask has stayed put: a move by 10 and 20 would have uncovered this cell and set it to 255,
  // as happened to (1, 5).
  EXPECT_EQ(0, Masked(12, 5));
}

TEST_F(SelectionTool, TrailMessagesEmptyAnOpenPolygon) {
  tool.mode = kSelectionFreehand;
  services.BeginPointTrail(Vec2{1.0f, 1.0f});
  // The tool answers through this variable: the message carries its address, and 1 means that the
  // trail was dealt with.
  int32_t handled = 0;
  ASSERT_EQ(kResultSuccess, tool.HandleMessage(kMessageAbandonTrail, nullptr, ParamLow(ParamFromPointer(&handled)),
                                               ParamHigh(ParamFromPointer(&handled)), 1));
  EXPECT_EQ(1, handled);
  EXPECT_EQ(0, services.GetTrailPointCount());
}

TEST_F(SelectionTool, LeavingTheBrushWithItsOverlayShownRedrawsTheWindow) {
  ASSERT_EQ(kResultSuccess, tool.Deactivate());
  EXPECT_EQ(0, host.rootInvalidations);
  // The flag lives in a display state reached through a function, not in the tool, so the test has
  // to raise it there by hand.
  GetSelectionDisplayState().overlayDrawn = 1;
  ASSERT_EQ(kResultSuccess, tool.Deactivate());
  EXPECT_EQ(1, host.rootInvalidations);
  // The log is not cleared between the two calls, so this single announcement is the total for
  // both.
  EXPECT_EQ(std::vector<std::string>{"ui FF0010B3"}, Only("ui"));
}

}  // namespace
