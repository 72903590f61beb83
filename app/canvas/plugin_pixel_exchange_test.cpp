/*
 * Runs a layer's round trip through a plug-in: a begin message makes an untouched image and a
 * working block from the layer, plane requests copy samples between those and the plug-in's
 * buffer, and an end call turns the working block back into paint cells. Reads of the plug-in's
 * own layer come from the untouched image and writes land in the working block, so the two sides
 * are checked separately. Cells hold colour as 0xAARRGGBB while the working block holds bytes in
 * red, green, blue, alpha order, so the expected words look swapped. Cells that a read must see
 * are painted before the exchange begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/canvas/layer_transform_test_support.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/cells/plane_buffer.h"
#include "framework/core/mem_block.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using cell_test::Read;
using transform_test::TransformFixture;

// Logs the undo snapshot calls with the layer current at each.
class SnapshotCanvas : public transform_test::ViewCanvas {
 public:
  ResultCode BeginLayerSnapshot(int32_t type) override {
    log.push_back("begin " + std::to_string(type) + " " + std::to_string(layerManager.GetCurrentIndex()));
    // As the undo store answers while a stroke's snapshot is open.
    return refuse ? kResultHandled : kResultSuccess;
  }
  ResultCode SnapshotRegion(const Rect& r) override {
    // Right and bottom alone are logged, so a region that does not start at the origin reads the
    // same as one that does.
    log.push_back("region " + std::to_string(r.right) + "x" + std::to_string(r.bottom));
    return kResultSuccess;
  }
  ResultCode CommitLayerSnapshot() override {
    log.push_back("commit");
    return kResultSuccess;
  }
  std::vector<std::string> log;
  // Makes the next begin answer kResultHandled; the caller must then leave out the region and the
  // commit.
  bool refuse = false;
};

// A plug-in's sample buffer of its own.
struct Buffer {
  // The lowest bit of the mode picks 16-bit samples. Rows are padded to four bytes: three pixels
  // of two 8-bit channels take 6 bytes and get a row of 8. The 0xEE fill marks bytes that an
  // exchange left alone. The inner record points into this object's own vector, so a copy of a
  // Buffer would still point at the first one's samples.
  Buffer(int32_t w, int32_t h, int32_t mode, int32_t channels) {
    const int32_t bytes = (mode & 1) != 0 ? 2 : 1;
    buffer.width = w;
    buffer.height = h;
    buffer.mode = mode;
    buffer.channels = channels;
    buffer.bytesPerChannel = bytes;
    buffer.rowBytes = (w * channels * bytes + 3) & ~3;
    data.assign(static_cast<size_t>(buffer.rowBytes) * h, 0xEE);
    buffer.data = data.data();
    buffer.rect = Rect{0, 0, w, h};
  }
  // For 8-bit buffers; the offset counts channels as single bytes.
  uint8_t At(int32_t x, int32_t y, int32_t channel = 0) const {
    return data[static_cast<size_t>(y) * buffer.rowBytes + static_cast<size_t>(x) * buffer.channels + channel];
  }
  // Copies the two bytes out, so the read does not depend on the alignment of the byte vector.
  uint16_t At16(int32_t x, int32_t y, int32_t channel = 0) const {
    uint16_t v = 0;
    std::memcpy(&v, &data[static_cast<size_t>(y) * buffer.rowBytes + (static_cast<size_t>(x) * buffer.channels + channel) * 2],
                2);
    return v;
  }
  // Copies as many bytes as it is given, from the pixel's first channel on, with no check against
  // the channel count.
  void Set(int32_t x, int32_t y, std::vector<uint8_t> samples) {
    std::memcpy(&data[static_cast<size_t>(y) * buffer.rowBytes + static_cast<size_t>(x) * buffer.channels],
                samples.data(), samples.size());
  }
  std::vector<uint8_t> data;
  CPSFilterImageBuffer buffer;
};

// The request keeps a pointer to the buffer, so the Buffer must outlive each exchange made with
// it. For a scaled request the rectangle differs in size from the buffer.
PlaneBufferRequest Request(Buffer& b, int32_t index, Rect rect, int32_t first = 0, int32_t last = 0) {
  PlaneBufferRequest request;
  request.layerIndex = index;
  request.buffer = &b.buffer;
  request.firstPlane = first;
  request.lastPlane = last;
  request.rect = rect;
  return request;
}

// Drives the layer manager both by message, as a plug-in host would, and by direct call.
class PlugInExchange : public TransformFixture {
 protected:
  // A canvas of the size whose layer 0 is under the plug-in.
  void Start(int32_t w, int32_t h, int32_t matte = 0, int32_t use24Bit = 0) {
    SetUpCanvas(w, h);
    BeginOn(0, matte, use24Bit);
  }
  // A begin may follow another without an end between them; the later one makes a new working
  // block. Pointers taken from the earlier block must be fetched again.
  void BeginOn(int32_t index, int32_t matte = 0, int32_t use24Bit = 0) {
    PlugInExchangeRecord record;
    record.layerIndex = index;
    record.matteMode = matte;
    record.copyFlag = 1;
    record.use24Bit = use24Bit;
    ASSERT_EQ(kResultSuccess, Send(kMessageBeginPlugIn, &record, 1));
    ASSERT_NE(nullptr, manager().GetPlugInImage());
  }
  template <typename T>
  ResultCode Send(uint32_t message, T* param, int32_t set) {
    // The record travels as a 64-bit pointer split over the low and high parameters, so it has to
    // stay alive until the call returns.
    const int64_t p = ParamFromPointer(param);
    return manager().HandleMessage(message, nullptr, ParamLow(p), ParamHigh(p), set);
  }
  // Valid while an exchange is open; a successful end drops the block. Read as a little-endian
  // word, red is the lowest byte: red 0x10, green 1, blue 2 and alpha 0xFF give 0xFF020110.
  uint32_t* Working() { return reinterpret_cast<uint32_t*>(manager().GetPlugInBlock()->data); }
  // Ends the exchange on layer 0, the one that Start puts under the plug-in.
  ResultCode End(int32_t matte, int32_t selection = 0, int32_t planar = 0) {
    return manager().EndPlugInExchange(0, matte, selection, planar);
  }
};

TEST_F(PlugInExchange, OwnLayerPlanesComeFromTheUnfilteredImageAndGoIntoTheWorkingOne) {
  SetUpCanvas(3, 1);
  Paint(Layer(0)->cells, 0, 0, Cell(0xFF102030u));
  Paint(Layer(0)->cells, 1, 0, Cell(0x00A0B0C0u));  // transparent, colour bytes set
  Paint(Layer(0)->cells, 2, 0, Cell(0x80405060u));
  BeginOn(0);
  Buffer rgb(3, 1, kPlaneBufferRGB8, 4);
  PlaneBufferRequest request = Request(rgb, 0, Rect{0, 0, 3, 1}, 0, 3);
  ASSERT_EQ(kResultSuccess, Send(kMessagePlugInPlanes, &request, 0));
  // The middle pixel has alpha 0, so its colour bytes A0 B0 C0 come out as zeros instead of
  // leaking into the plug-in.
  EXPECT_EQ((std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0, 0x40, 0x50, 0x60, 0x80}),
            std::vector<uint8_t>(rgb.data.begin(), rgb.data.begin() + 12));
  // The done field stays 0 for the plug-in's own layer; a read of another layer sets it to 1.
  EXPECT_EQ(0, request.done);

  // Green and blue written back; red and alpha of the working pixels stay.
  Buffer gb(3, 1, kPlaneBufferRGB8, 2);
  gb.Set(0, 0, {1, 2});
  gb.Set(1, 0, {3, 4});
  gb.Set(2, 0, {5, 6});
  // Planes 1 to 2 map onto the buffer's channels 0 and 1, so the buffer needs room for the
  // requested planes and no more.
  PlaneBufferRequest back = Request(gb, 0, Rect{0, 0, 3, 1}, 1, 2);
  ASSERT_EQ(kResultSuccess, Send(kMessagePlugInPlanes, &back, 1));
  EXPECT_EQ(0xFF020110u, Working()[0]);
  EXPECT_EQ(0x80060540u, Working()[2]);

  // A grey 16-bit read: (R + G + B) / 3 widened, 255 to 32768.
  Buffer grey(3, 1, kPlaneBufferGray16, 2);
  PlaneBufferRequest asGrey = Request(grey, 0, Rect{0, 0, 3, 1});
  ASSERT_EQ(kResultSuccess, Send(kMessagePlugInPlanes, &asGrey, 0));
  // Still the untouched pixel, despite the write above: (0x10 + 0x20 + 0x30) / 3 is 0x20, which
  // widens to 4112. The working pixel would have given (0x10 + 1 + 2) / 3, or 6.
  EXPECT_EQ(0x20u * 32768u / 255u, grey.At16(0, 0, 0));
  EXPECT_EQ(32768u, grey.At16(0, 0, 1));
}

TEST_F(PlugInExchange, GreyWritesFollowTheirPlanesIntoThirtyTwoAndTwentyFourBitImages) {
  Start(2, 1);
  Working()[0] = 0x40302010u;
  Working()[1] = 0x40302010u;
  struct Row {
    int32_t channels;
    int32_t first;
    uint32_t expected;
  };
  // Two channels from plane 0 write grey and alpha. One channel from plane 0 writes grey and makes
  // the pixel opaque. One channel from plane 1 writes alpha and leaves the colour alone. The
  // request's last plane stays 0 in all three, so the channel count decides.
  for (const Row& row : {Row{2, 0, 0x80777777u}, Row{1, 0, 0xFF777777u}, Row{1, 1, 0x77302010u}}) {
    Working()[0] = 0x40302010u;
    Buffer grey(1, 1, kPlaneBufferGray8, row.channels);
    // With a single channel the second byte falls into the row's padding: one byte per pixel is
    // rounded up to a four-byte row.
    grey.Set(0, 0, {0x77, 0x80});
    PlaneBufferRequest request = Request(grey, 0, Rect{0, 0, 1, 1}, row.first);
    ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 1));
    EXPECT_EQ(row.expected, Working()[0]) << row.channels << " " << row.first;
  }
  // The neighbour lies outside the one-pixel rectangle and must keep its value.
  EXPECT_EQ(0x40302010u, Working()[1]);

  // Now with three bytes per pixel and no alpha, so each grey sample is written three times and
  // the next pixel follows directly.
  BeginOn(0, 0, 1);
  Buffer grey(2, 1, kPlaneBufferGray8, 1);
  grey.Set(0, 0, {0x55});
  grey.Set(1, 0, {0x66});
  PlaneBufferRequest request = Request(grey, 0, Rect{0, 0, 2, 1});
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 1));
  const uint8_t* bytes = manager().GetPlugInBlock()->data;
  EXPECT_EQ((std::vector<uint8_t>{0x55, 0x55, 0x55, 0x66, 0x66, 0x66}), std::vector<uint8_t>(bytes, bytes + 6));
}

TEST_F(PlugInExchange, OtherLayersTheCompositeAndTheRefusedRequests) {
  SetUpCanvas(4, 2);
  Add(kLayerTypePaint);
  Paint(Layer(1)->cells, 1, 0, Cell(0xFF0000FFu));
  BeginOn(0);
  Buffer cells(4, 2, kPlaneBufferRGB8, 1);
  // Plane 2 alone is blue, put into the buffer's single channel. Layer 1 is not under the plug-in,
  // so its samples come from its cells.
  PlaneBufferRequest other = Request(cells, 1, Rect{0, 0, 4, 2}, 2, 2);
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&other, 0));
  EXPECT_EQ(1, other.done);
  EXPECT_EQ(0xFF, cells.At(1, 0));

  // Set straight into the display image, so the test does not depend on rendering. Layer index -1
  // reads from here.
  CImNav(canvas.displayImage).GetRow(1)[3] = 0xFF112233u;
  Buffer composite(4, 2, kPlaneBufferRGB8, 3);
  PlaneBufferRequest merged = Request(composite, -1, Rect{0, 0, 4, 2}, 0, 2);
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&merged, 0));
  EXPECT_EQ(0x11, composite.At(3, 1, 0));
  EXPECT_EQ(0x33, composite.At(3, 1, 2));
  // The composite can be read but not written: the same request is refused once the direction is
  // reversed.
  EXPECT_EQ(kResultBadParameter, manager().ExchangePlugInPlanes(&merged, 1));

  ASSERT_EQ(kResultSuccess, manager().CreateLayer(2, kLayerTypeGroupExpanded));
  // A group marker has no pixels to exchange, so even a read of it is refused.
  PlaneBufferRequest marker = Request(cells, 2, Rect{0, 0, 4, 2});
  EXPECT_EQ(kResultBadParameter, manager().ExchangePlugInPlanes(&marker, 0));
}

TEST_F(PlugInExchange, TheMaskIsReadOnlyWhileTheCanvasHasASelection) {
  Start(2, 2);
  Buffer mask(2, 2, kPlaneBufferGray8, 1);
  PlaneBufferRequest request = Request(mask, 0, Rect{0, 0, 2, 2});
  request.maskFlag = 1;
  const std::vector<uint8_t> untouched = mask.data;
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 0));
  // With no selection the call succeeds and leaves the buffer as it was, so a caller cannot take
  // success to mean that the mask was filled.
  EXPECT_EQ(untouched, mask.data);

  canvas.hasSelection = 1;
  {
    CImNav16 words(canvas.selectionMask);
    // Both bytes of a mask word count against the selection: the value is (255 - high) x (255 -
    // low) / 255. A word of 0 is therefore fully selected, and 0xFF00 gives 0.
    words.GetRow(0)[1] = 0xFF00;  // unselected
    words.GetRow(1)[0] = 0x8080;  // (127 x 127) / 255
  }
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 0));
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 63, 255}),
            (std::vector<uint8_t>{mask.At(0, 0), mask.At(1, 0), mask.At(0, 1), mask.At(1, 1)}));
  Buffer wide(2, 2, kPlaneBufferGray16, 1);
  PlaneBufferRequest request16 = Request(wide, 0, Rect{0, 0, 2, 2});
  request16.maskFlag = 1;
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request16, 0));
  EXPECT_EQ(32768u, wide.At16(0, 0));
  // Computed from the full product, giving 8127. Going through the 8-bit value 63 would give 8095.
  EXPECT_EQ(127u * 127u * 32768u / 65025u, wide.At16(0, 1));
  // Writing the mask does nothing.
  std::fill(mask.data.begin(), mask.data.end(), 0x11);
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 1));
  EXPECT_EQ(0xFF00u, CImNav16(canvas.selectionMask).GetRow(0)[1]);
  EXPECT_EQ(0u, CImNav16(canvas.selectionMask).GetRow(0)[0]);
}

TEST_F(PlugInExchange, ARectangleOverTheTopLeftFillsTheBufferFromItsOffset) {
  SetUpCanvas(4, 4);
  Paint(Layer(0)->cells, 0, 0, Cell(0xFF000000u | 0x40u));
  BeginOn(0);
  Buffer b(12, 8, kPlaneBufferGray8, 2);
  // The rectangle is 12 by 8 like the buffer, so nothing is scaled; it starts 10 left of and 5
  // above the canvas.
  PlaneBufferRequest request = Request(b, 0, Rect{-10, -5, 2, 3});
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 0));
  // The exchange writes back the part of the buffer it filled. Canvas pixel (0, 0) lands at (10,
  // 5), and samples left of or above that keep their fill.
  EXPECT_EQ((Rect{10, 5, 12, 8}), b.buffer.rect);
  EXPECT_EQ(0x40 / 3, b.At(10, 5, 0));
  EXPECT_EQ(255, b.At(10, 5, 1));
  EXPECT_EQ(0xEE, b.At(9, 5, 0));
  EXPECT_EQ(0xEE, b.At(10, 4, 0));
}

TEST_F(PlugInExchange, ScaledReadsAverageBlocksUnlessTheMixIsForced) {
  SetUpCanvas(4, 2);
  Paint(Layer(0)->cells, 0, 0, Cell(0xFF0000C8u));  // blue 200
  Paint(Layer(0)->cells, 0, 1, Cell(0xFF000064u));  // blue 100
  BeginOn(0);
  Buffer half(2, 1, kPlaneBufferRGB8, 4);
  // An area of 4 by 2 into a buffer of 2 by 1 makes each sample stand for a block of 2 by 2
  // pixels.
  PlaneBufferRequest request = Request(half, 0, Rect{0, 0, 4, 2}, 0, 3);
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 0));
  // Block of two opaque and two transparent pixels: blue (200 + 100) / 2 by
  // alpha weight, alpha 510 / 4.
  EXPECT_EQ(150, half.At(0, 0, 2));
  EXPECT_EQ(127, half.At(0, 0, 3));
  EXPECT_EQ(0, half.At(1, 0, 3));

  Buffer forced(2, 1, kPlaneBufferRGB8, 4);
  PlaneBufferRequest mixed = Request(forced, 0, Rect{0, 0, 4, 2}, 0, 3);
  mixed.forceBilinear = 1;
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&mixed, 0));
  // The mix weighs the pixels differently from the block average, and the alpha shows it.
  EXPECT_NE(half.At(0, 0, 3), forced.At(0, 0, 3));

  // A scaled area half off the left edge fills the buffer's right half only.
  Buffer shifted(4, 1, kPlaneBufferRGB8, 4);
  // The area is 8 wide for a buffer of 4, a scale of 2. Its left 4 columns are off the canvas,
  // which leaves buffer columns 2 and 3 to fill.
  PlaneBufferRequest offLeft = Request(shifted, 0, Rect{-4, 0, 4, 2}, 0, 3);
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&offLeft, 0));
  EXPECT_EQ((Rect{2, 0, 4, 1}), shifted.buffer.rect);
  EXPECT_EQ(0xEE, shifted.At(1, 0, 0));
  EXPECT_EQ(150, shifted.At(2, 0, 2));
  // A far-off area touches nothing.
  Buffer far(4, 1, kPlaneBufferRGB8, 4);
  // Coordinates of this size overflow 32 bits when multiplied by even a small buffer width, so
  // clipping must cope with them.
  PlaneBufferRequest farOff = Request(far, 0, Rect{-2000000000, 0, -1999999990, 2}, 0, 3);
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&farOff, 0));
  EXPECT_EQ(std::vector<uint8_t>(far.data.size(), 0xEE), far.data);

  // Scaled writes are not taken.
  const uint32_t before = Working()[0];
  // The call still reports success, so the unchanged working pixel is the sign that the write was
  // skipped.
  ASSERT_EQ(kResultSuccess, manager().ExchangePlugInPlanes(&request, 1));
  EXPECT_EQ(before, Working()[0]);
}

TEST_F(PlugInExchange, EndMattesTakeTheBackdropOutOrLayThePixelsOverOne) {
  struct Row {
    int32_t mode;
    uint32_t expected;
  };
  // Cell alpha 128 under a working pixel (red 200, green 10, blue 0) over
  // white: (255 x 200 - 128 x 255) / 127 is 144; (255 x 10 - 128 x 255) / 127
  // is negative and clamps to 0 where it once wrapped.
  for (const Row& row : {Row{0, 0x80C80A00u}, Row{1, 0x80C80A00u}, Row{5, 0x80C80A00u}, Row{9, 0xFFC80A00u},
                         Row{4, 0xFF900000u}, Row{6, 0xFF650500u}, Row{8, 0xFFE3847Fu}}) {
    Start(2, 1);
    Paint(Layer(0)->cells, 0, 0, Cell(0x80102030u));
    Working()[0] = 0x80000AC8u;  // bytes red, green, blue, alpha
    Working()[1] = 0xFF0000FFu;
    ASSERT_EQ(kResultSuccess, End(row.mode));
    EXPECT_EQ(row.expected, Read(Layer(0)->cells, 0, 0).colour) << row.mode << std::hex << " "
                                                                << Read(Layer(0)->cells, 0, 0).colour;
    // Each row starts from a new canvas. The test framework tears down once more after the last
    // row, so the fixture's TearDown has to stand being called twice.
    TearDown();
  }
}

TEST_F(PlugInExchange, TheMatteOfAMissingCellIsEmptyAndTheImagesGoAtTheEnd) {
  // Two tiles across; the second has no cells.
  SetUpCanvas(130, 1);
  Paint(Layer(0)->cells, 0, 0, Cell(0xFF102030u));
  BeginOn(0);
  Working()[0] = 0xFF332211u;
  // Opaque paint in the tile without cells. Mode 2 takes its matte from the layer, which has
  // nothing here, so the pixel must come out empty and no tile may be made for it.
  Working()[129] = 0xFF332211u;
  // Drops what the begin sent, so the counts below belong to the end alone.
  backbone.messages.clear();
  ASSERT_EQ(kResultSuccess, End(2));
  EXPECT_EQ(0xFF112233u, Read(Layer(0)->cells, 0, 0).colour);
  EXPECT_EQ(0u, Read(Layer(0)->cells, 129, 0).colour);
  EXPECT_EQ(1, cell_test::CountTiles(Layer(0)->cells));
  EXPECT_EQ(nullptr, manager().GetPlugInImage());
  EXPECT_EQ(nullptr, manager().GetPlugInBlock());
  EXPECT_EQ(nullptr, manager().GetPlugInUnfiltered());
  EXPECT_EQ(1, backbone.Count(kMessageLayersChanged));
  EXPECT_EQ(1, backbone.Count(kMessageBeforeLayerChange));
}

TEST_F(PlugInExchange, TheSelectionDecidesHowMuchOfTheResultAndOfTheReliefStays) {
  SetUpCanvas(3, 1);
  for (int32_t x = 0; x < 3; ++x) Paint(Layer(0)->cells, x, 0, Cell(0xFF000000u, 4000, 0x41, 90));
  // Without the selection flag the result replaces everything.
  BeginOn(0);
  for (int32_t x = 0; x < 3; ++x) Working()[x] = 0xFF0000FFu;
  ASSERT_EQ(kResultSuccess, End(0));
  const CPaintCell plain = Read(Layer(0)->cells, 1, 0);
  EXPECT_EQ(0xFFFF0000u, plain.colour);
  // A result that replaces a cell also flattens it: height, gloss and metal go to zero.
  EXPECT_EQ(0u, plain.height + plain.gloss + plain.metal);

  for (int32_t x = 0; x < 3; ++x) Paint(Layer(0)->cells, x, 0, Cell(0xFF000000u, 4000, 0x41, 90));
  BeginOn(0);
  for (int32_t x = 0; x < 3; ++x) Working()[x] = 0xFF0000FFu;
  {
    CImNav16 words(canvas.selectionMask);
    words.GetRow(0)[0] = 0xFF00;  // unselected
    words.GetRow(0)[1] = 0x0000;  // selected
    words.GetRow(0)[2] = 0x8000;  // s = 127
  }
  // The same mask words as for a mask read, now used as weights because the selection argument is
  // 1.
  ASSERT_EQ(kResultSuccess, End(0, 1));
  const CPaintCell kept = Read(Layer(0)->cells, 0, 0);
  EXPECT_EQ(0xFF000000u, kept.colour);
  EXPECT_EQ(4000, kept.height);
  EXPECT_EQ(0x41, kept.gloss);
  EXPECT_EQ(90, kept.metal);
  const CPaintCell taken = Read(Layer(0)->cells, 1, 0);
  EXPECT_EQ(0xFFFF0000u, taken.colour);
  EXPECT_EQ(0u, taken.height + taken.gloss + taken.metal);
  const CPaintCell half = Read(Layer(0)->cells, 2, 0);
  EXPECT_EQ(0xFFu, half.colour >> 24);
  EXPECT_NEAR(127, static_cast<int>((half.colour >> 16) & 0xFF), 1);
  // At s = 127 the old relief keeps the remaining 128 parts of 255, so 4000 becomes 2007.
  EXPECT_EQ(4000u * 128u / 255u, half.height);
  // The lowest gloss bit was set in 0x41 and is cleared on a partly replaced cell, while the
  // unselected cell keeps it.
  EXPECT_EQ(0, half.gloss & 1);
}

TEST_F(PlugInExchange, PreservedTransparencyKeepsTheAlphaAndShowsThePaperWhereCoverageWent) {
  Start(2, 1);
  manager().paperColour = 0xFF102030u;
  Paint(Layer(0)->cells, 0, 0, Cell(0xC8FFFFFFu));
  // Set after the begin, so the end has to read the flag when it writes the cells.
  Layer(0)->preserveTransparency = 1;
  Working()[0] = 0x00FFFFFFu;  // fully transparent result
  Working()[1] = 0xFF0000FFu;  // paint where the layer had none
  ASSERT_EQ(kResultSuccess, End(0));
  // The alpha stays at 0xC8 though the result had none, and the colour becomes the paper's. Paint
  // on the empty neighbour gains no alpha.
  EXPECT_EQ(0xC8102030u, Read(Layer(0)->cells, 0, 0).colour);
  EXPECT_EQ(0u, Read(Layer(0)->cells, 1, 0).colour >> 24);
}

TEST_F(PlugInExchange, TheEndSnapshotsTheFilteredLayerForUndoBeforeWriting) {
  SnapshotCanvas logged;
  CProjectInfo project;
  project.width = 3;
  project.height = 2;
  ASSERT_EQ(kResultSuccess, logged.SetUp(project));
  ASSERT_EQ(kResultSuccess, logged.layerManager.CreateLayer(1, kLayerTypePaint));
  // Layer 0 is current while layer 1 is filtered, so the log tells whether the end switches layers
  // for the snapshot.
  logged.layerManager.SetCurrentLayer(0);
  // This test does not go through SetUpCanvas, so it points the globals at its own canvas by hand
  // before the exchange.
  backbone.canvas = &logged;
  SetGlobalBackbone(&backbone);
  SetGlobalUIManager(&ui);
  SetProgramRenderer(&renderer);
  ASSERT_EQ(kResultSuccess, logged.layerManager.BeginPlugInExchange(1, 0, 1, 0));
  ASSERT_EQ(kResultSuccess, logged.layerManager.EndPlugInExchange(1, 0, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"begin 0 1", "region 3x2", "commit"}), logged.log);
  // The switch to the filtered layer is undone once the snapshot is taken.
  EXPECT_EQ(0, logged.layerManager.GetCurrentIndex());
  // A refused begin (another snapshot is open) is not committed: that would
  // end the open one.
  logged.log.clear();
  logged.refuse = true;
  ASSERT_EQ(kResultSuccess, logged.layerManager.BeginPlugInExchange(1, 0, 1, 0));
  ASSERT_EQ(kResultSuccess, logged.layerManager.EndPlugInExchange(1, 0, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"begin 0 1"}), logged.log);
}

TEST_F(PlugInExchange, ACancelledRunKeepsTheCellsAndTheImages) {
  Start(2, 1);
  Paint(Layer(0)->cells, 0, 0, Cell(0xFF102030u, 500));
  PlugInExchangeRecord record;
  record.layerIndex = 0;
  // A size of zero by zero marks a cancelled run. Cells and images stay, and listeners hear that
  // layers changed but get no notice before a change.
  record.width = 0;
  record.height = 0;
  backbone.messages.clear();
  ASSERT_EQ(kResultSuccess, Send(kMessageEndPlugIn, &record, 1));
  EXPECT_EQ(0xFF102030u, Read(Layer(0)->cells, 0, 0).colour);
  EXPECT_EQ(500, Read(Layer(0)->cells, 0, 0).height);
  EXPECT_NE(nullptr, manager().GetPlugInImage());
  EXPECT_EQ(1, backbone.Count(kMessageLayersChanged));
  EXPECT_EQ(0, backbone.Count(kMessageBeforeLayerChange));

  record.width = 2;
  record.height = 1;
  record.endMatteMode = 9;
  Working()[0] = 0x10332211u;
  // The exchange is still open after the cancel, so a real end can follow. Mode 9 makes the pixel
  // opaque despite its alpha of 0x10.
  ASSERT_EQ(kResultSuccess, Send(kMessageEndPlugIn, &record, 1));
  EXPECT_EQ(0xFF112233u, Read(Layer(0)->cells, 0, 0).colour);
}

TEST_F(PlugInExchange, PlanarAndTwentyFourBitResultsArePutInPixelOrder) {
  Start(2, 1, 0, 1);
  // Planes of two bytes each: red 1 2, green 3 4, blue 5 6.
  uint8_t* block = manager().GetPlugInBlock()->data;
  const uint8_t planes[] = {1, 2, 3, 4, 5, 6};
  std::memcpy(block, planes, sizeof planes);
  ASSERT_EQ(kResultSuccess, End(0, 0, 1));
  // Pixel 0 takes the first byte of each plane, 1, 3 and 5. A 24-bit block has no alpha, so the
  // cell is opaque.
  EXPECT_EQ(0xFF010305u, Read(Layer(0)->cells, 0, 0).colour);
  EXPECT_EQ(0xFF020406u, Read(Layer(0)->cells, 1, 0).colour);

  BeginOn(0);
  // Fetched again, because the end above released the earlier block.
  block = manager().GetPlugInBlock()->data;
  // The fourth plane is alpha: 0x80 for the first pixel and 0x40 for the second.
  const uint8_t planes32[] = {1, 2, 3, 4, 5, 6, 0x80, 0x40};
  std::memcpy(block, planes32, sizeof planes32);
  ASSERT_EQ(kResultSuccess, End(0, 0, 1));
  EXPECT_EQ(0x80010305u, Read(Layer(0)->cells, 0, 0).colour);
  EXPECT_EQ(0x40020406u, Read(Layer(0)->cells, 1, 0).colour);
}

}  // namespace
