/*
 * Opens a plug-in exchange on canvases a few pixels wide and checks the pixels and record that
 * come back. A test paints cells, then calls the manager's BeginPlugInExchange or sends the begin
 * message, and reads two results: the unfiltered image, which holds the layer as taken, and the
 * working block, to which the matte mode and pixel packing have been applied. Expected words have
 * red in the low byte, the reverse of the painted colours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/layer_transform_test_support.h"
#include "app/cells/paint_cell_test_support.h"
#include "framework/core/mem_block.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using transform_test::TransformFixture;

class PlugInBegin : public TransformFixture {
 protected:
  // Copies the block out as 32-bit words, so a later begin cannot change a result already taken.
  // It suits 32-bit exchanges only; the 24-bit test reads the bytes itself.
  std::vector<uint32_t> Working() {
    const auto* words = reinterpret_cast<const uint32_t*>(manager().GetPlugInBlock()->data);
    return std::vector<uint32_t>(words, words + manager().GetPlugInBlock()->size / 4);
  }
  // A message carries two 32-bit parameters, so the record's address is split into halves. The
  // record must outlive the call.
  ResultCode Begin(PlugInExchangeRecord* record) {
    const int64_t p = ParamFromPointer(record);
    return manager().HandleMessage(kMessageBeginPlugIn, nullptr, ParamLow(p), ParamHigh(p), 1);
  }
};

TEST_F(PlugInBegin, TheDistanceMatteGrowsWithTheDistanceFromPaint) {
  SetUpCanvas(5, 1);
  Paint(Layer(0)->cells, 0, 0, Cell(0x80102030u));
  Paint(Layer(0)->cells, 4, 0, Cell(0xFF102030u));
  ASSERT_EQ(kResultSuccess, manager().BeginPlugInExchange(0, 5, 1, 0));
  const std::vector<uint32_t> alphas = [&] {
    std::vector<uint32_t> out;
    for (const uint32_t p : Working()) out.push_back(p >> 24);
    return out;
  }();
  // Painted pixels become opaque, even the one with alpha 0x80. The others hold their distance to
  // the nearest paint less one: x = 1 is one step away and gets 0, x = 2 is two steps away and
  // gets 1.
  EXPECT_EQ((std::vector<uint32_t>{255, 0, 1, 0, 255}), alphas);
  // Red and blue exchanged, colour bits kept.
  EXPECT_EQ(0xFF302010u, Working()[0]);
  // The matte leaves the unfiltered image alone, so the original alpha 0x80 is still there.
  EXPECT_EQ(0x80302010u, CImNav(manager().GetPlugInUnfiltered()).GetRow(0)[0]);
}

TEST_F(PlugInBegin, MattesLayTheWorkingImageOverABackdrop) {
  SetUpCanvas(3, 1);
  Paint(Layer(0)->cells, 0, 0, Cell(0xFFFF0000u));
  Paint(Layer(0)->cells, 1, 0, Cell(0x80FF0000u));
  // Row 3 uses the same weights over 0x7F: red is (0xFF x 129 + 0x7F x 127) >> 8 = 0xBF, and green
  // and blue are (0x7F x 127) >> 8 = 0x3F. Row 7 fills only the empty pixel and row 0 adds no
  // backdrop.
  struct Row {
    int32_t mode;
    std::vector<uint32_t> expected;
  };
  // Alpha 128 weighs 129 / 256: over black (0xFF x 129 + 127) >> 8 is 0x80.
  for (const Row& row : {Row{2, {0xFF0000FFu, 0xFF000080u, 0xFF000000u}},
                         Row{3, {0xFF0000FFu, 0xFF3F3FBFu, 0xFF7F7F7Fu}},
                         Row{7, {0xFF0000FFu, 0x800000FFu, 0xFF7F7F7Fu}},
                         Row{0, {0xFF0000FFu, 0x800000FFu, 0x00000000u}}}) {
    ASSERT_EQ(kResultSuccess, manager().BeginPlugInExchange(0, row.mode, 1, 0));
    EXPECT_EQ(row.expected, Working()) << row.mode;
  }
  // Without the copy flag the working image starts empty.
  ASSERT_EQ(kResultSuccess, manager().BeginPlugInExchange(0, 0, 0, 0));
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 0}), Working());
  manager().paperColour = 0xFF112233u;
  ASSERT_EQ(kResultSuccess, manager().BeginPlugInExchange(0, 10, 0, 0));
  EXPECT_EQ(0xFF332211u, Working()[2]);
}

TEST_F(PlugInBegin, TwentyFourBitPixelsArePackedInPlace) {
  SetUpCanvas(2, 2);
  Paint(Layer(0)->cells, 0, 0, Cell(0xFF010203u));
  Paint(Layer(0)->cells, 1, 0, Cell(0xFF040506u));
  Paint(Layer(0)->cells, 0, 1, Cell(0xFF070809u));
  ASSERT_EQ(kResultSuccess, manager().BeginPlugInExchange(0, 0, 1, 1));
  ASSERT_EQ(24, manager().GetPlugInImage()->GetBitsPerPixel());
  const uint8_t* bytes = manager().GetPlugInBlock()->data;
  // Rows of 6 bytes rounded up to 8; red first.
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), std::vector<uint8_t>(bytes, bytes + 6));
  // Stops after three bytes because the last pixel was never painted.
  EXPECT_EQ((std::vector<uint8_t>{7, 8, 9}), std::vector<uint8_t>(bytes + 8, bytes + 11));
}

TEST_F(PlugInBegin, PaintWithReliefIsTakenFromTheLayerRenderedAlone) {
  SetUpCanvas(4, 4);
  ASSERT_EQ(kResultSuccess, renderer.SetUpLights());
  Add(kLayerTypePaint);
  Paint(Layer(0)->cells, 1, 1, Cell(0xFF0000FFu));
  Paint(Layer(1)->cells, 2, 2, Cell(0xFFFF0000u, 4000));
  // Half opacity and hidden: if either setting reached the render, the alpha checked below could
  // not be 0xFF.
  Layer(1)->opacity = 0.5f;
  Layer(1)->visible = 0;
  manager().UpdateLayerGroups();
  ASSERT_EQ(kResultSuccess, manager().BeginPlugInExchange(1, 0, 1, 0));
  const CPixel shown = CImNav(manager().GetPlugInUnfiltered()).GetRow(2)[2];
  EXPECT_EQ(0xFFu, shown >> 24);
  // Relief shading alters the exact red, so only a lower bound is checked.
  EXPECT_GT(shown & 0xFF, 0x80u) << std::hex << shown;  // red, in the low byte
  EXPECT_EQ(0u, CImNav(manager().GetPlugInUnfiltered()).GetRow(1)[1] >> 24);  // the layer below is left out
  EXPECT_EQ(0.5f, Layer(1)->opacity);
  EXPECT_EQ(0, Layer(1)->visible);
}

TEST_F(PlugInBegin, TheMessageChecksTheLayerThenFillsTheRecord) {
  SetUpCanvas(6, 4);
  Paint(Layer(0)->cells, 1, 1, Cell(0xFF00FF00u));
  PlugInExchangeRecord record;
  Layer(0)->lockAll = 1;
  // A refusal still returns success; the notice sent to the UI is what tells it apart.
  ASSERT_EQ(kResultSuccess, Begin(&record));
  EXPECT_EQ(1, ui.Count(kMessageLayerLocked));
  Layer(0)->lockAll = 0;
  canvas.paintBlocked = 1;
  ASSERT_EQ(kResultSuccess, Begin(&record));
  EXPECT_EQ(1, ui.Count(kMessagePaintingBlocked));
  canvas.paintBlocked = 0;
  Layer(0)->visible = 0;
  manager().UpdateLayerGroups();
  ASSERT_EQ(kResultSuccess, Begin(&record));
  EXPECT_EQ(1, ui.Count(kMessageLayerNotVisible));
  // None of the three refusals may leave an image or a layer index behind.
  EXPECT_EQ(nullptr, manager().GetPlugInImage());
  EXPECT_EQ(-1, manager().plugInLayerIndex);

  Layer(0)->visible = 1;
  manager().UpdateLayerGroups();
  manager().paperColour = 0xFFFFFFFAu;
  ASSERT_EQ(kResultSuccess, Begin(&record));
  EXPECT_EQ(6, record.width);
  EXPECT_EQ(4, record.height);
  EXPECT_EQ(32, record.bitsPerPixel);
  EXPECT_EQ(8, record.bitsPerChannel);
  EXPECT_EQ(0, record.hasSelection);
  // The paper colour reaches the record unswapped; with red and blue exchanged it would be
  // 0xFFFAFFFF.
  EXPECT_EQ(0xFFFFFFFAu, record.paperColour);
  // The record receives the manager's own pointers, not copies of the image and block.
  EXPECT_EQ(manager().GetPlugInImage(), record.image);
  EXPECT_EQ(manager().GetPlugInBlock(), record.block);
  EXPECT_EQ(0, manager().plugInLayerIndex);
}

}  // namespace
