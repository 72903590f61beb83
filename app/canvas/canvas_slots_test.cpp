/*
 * Checks the canvas's render, export and undo slots against real canvases built by ViewFixture.
 * The render tests compare single display pixels or the root widget's dirty bounds, while the undo
 * tests compare the ordered log that LoggingServices fills. Services and renderer are program-wide
 * pointers, so the fixtures that set them clear them again in TearDown; a leftover pointer would
 * reach the next test after its object is gone. The export tests need the renderer, because
 * translucent paper is rendered anew for the file.
 */
#include <gtest/gtest.h>

#include "app/canvas/canvas_stroke_test_support.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/layers/placed_sticker.h"
#include "framework/core/file_types.h"
#include "framework/core/path.h"
#include "framework/imaging/image_format_dispatch.h"
#include "platform/testing/temp_folder.h"

namespace {

using canvas_stroke_test::Log;
using canvas_stroke_test::LoggingServices;
using updater_test::PixelAt;
using updater_test::ViewFixture;

TEST(CanvasRenderSlots, RenderRectInvalidatesTheZoomedRectangleWithItsEdgesIncluded) {
  struct Case {
    float zoom;
    Rect expected;
  };
  // One pixel, given with equal inclusive edges, must cover one view pixel at zoom 1 and a 2 by 2
  // block at zoom 2.
  for (const Case& c : {Case{1.0f, Rect{10, 10, 11, 11}}, Case{2.0f, Rect{20, 20, 22, 22}}}) {
    ViewFixture f(100, 100);
    f.canvas.zoom = c.zoom;
    f.canvas.viewRect = Rect{0, 0, static_cast<int32_t>(100 * c.zoom), static_cast<int32_t>(100 * c.zoom)};
    // Drops whatever setting up the view had already invalidated, since the check reads the bounds
    // of the whole dirty region.
    f.root.ClearDirtyRegion();
    ASSERT_EQ(kResultSuccess, f.canvas.RenderRect(Rect{10, 10, 10, 10}, 0));
    EXPECT_EQ(c.expected, f.root.GetDirtyRegion().GetBounds()) << c.zoom;
  }
}

TEST(CanvasRenderSlots, TheBottomLayerIsLaidOverItsPaper) {
  ViewFixture f(4, 2);
  CLayer* layer = AsPaintLayer(f.canvas.layerManager.GetLayer(0));
  ASSERT_NE(nullptr, layer);
  // Without paper depth the bottom layer can take the direct copy with OverGround; any depth would
  // send it to the renderer.
  f.canvas.layerManager.paperDepth = 0.0f;
  f.canvas.layerManager.paperOpacity = 0.5f;
  f.canvas.layerManager.paperColour = 0xFFFFFFFF;
  ASSERT_EQ(kResultSuccess, f.canvas.RenderLayerRect(0, nullptr, nullptr));
  EXPECT_EQ(0x80FFFFFFu, PixelAt(f.canvas.displayImage, 1, 1)) << "e = round(127.5) = 128";

  const Rect first{0, 0, 1, 1};
  // The navigator is limited to the first pixel, so the fill leaves the others unpainted and the
  // same render shows both cases.
  CPaintCellNav nav(layer->GetCells(), &first);
  CPaintCell cell{};
  cell.colour = 0x80FF0000;
  nav.FillCells(&cell);
  // Full opacity keeps the paper's own alpha of 0x80, so paint and ground are equally translucent.
  f.canvas.layerManager.paperOpacity = 1.0f;
  f.canvas.layerManager.paperColour = 0x800000FF;
  ASSERT_EQ(kResultSuccess, f.canvas.RenderLayerRect(0, nullptr, nullptr));
  // Both alphas widen to 32896, the combined one is 49280 and n is 341. Red is 255 * 32896 * 341
  // >> 24 = 170 (AA), blue is 255 * 16383 * 341 >> 24 = 84 (54), and alpha is 49280 / 256 = 192
  // (C0).
  EXPECT_EQ(0xC0AA0054u, PixelAt(f.canvas.displayImage, 0, 0)) << "both translucent";
  EXPECT_EQ(0x800000FFu, PixelAt(f.canvas.displayImage, 1, 0)) << "no paint: the ground";
}

// The log is declared before the services that hold its address, so it is built first and
// destroyed last.
class CanvasUndoSlots : public ::testing::Test {
 protected:
  void SetUp() override { SetCanvasDocumentServices(&services); }
  void TearDown() override { SetCanvasDocumentServices(nullptr); }
  Log log;
  LoggingServices services{&log};
  ViewFixture view{32, 32};
};

TEST_F(CanvasUndoSlots, AStickerElementJoinsAnOpenSnapshotAndElseMakesItsOwnRecord) {
  CLayerBase* layer = view.canvas.layerManager.GetLayer(0);
  const uint8_t placement[kStickerPlacementBytes] = {};
  view.canvas.RecordStickerElement(30, layer, 7, placement);
  // Outside a snapshot the element opens one with its own type 30 on layer 0 and commits it.
  EXPECT_EQ((Log{"snapshot 30 0", "sticker 7", "commit"}), log);
  log.clear();
  view.canvas.BeginLayerSnapshot(0);
  view.canvas.RecordStickerElement(29, layer, 8, placement);
  view.canvas.CommitLayerSnapshot();
  // The type 29 doesn't appear: the element went into the open snapshot of type 0, and the single
  // commit is the test's own.
  EXPECT_EQ((Log{"snapshot 0 0", "sticker 8", "commit"}), log);
}

TEST_F(CanvasUndoSlots, AStickerChangeHoldsKindPlacementAndValue) {
  const uint8_t placement[kStickerPlacementBytes] = {};
  view.canvas.RecordStickerChange(view.canvas.layerManager.GetLayer(0), 3, -9, placement);
  // The value follows the sticker data and precedes the commit, so it belongs to the same record.
  EXPECT_EQ((Log{"snapshot 32 0", "sticker 3", "int -9", "commit"}), log);
}

TEST_F(CanvasUndoSlots, TheAutoAddedLayerRecordHasNoPayload) {
  // The index and type are passed through unchecked, so the values needn't match a layer of the
  // fixture's canvas.
  EXPECT_EQ(kResultSuccess, view.canvas.RecordLayerAddedUndo(2, 5));
  EXPECT_EQ((Log{"record 9 2 5", "record commit"}), log);
}

// With no services set, each undo slot must report success, or painting on a canvas without a
// document would fail.
TEST(CanvasUndoSlotsWithoutDocument, DoNothing) {
  SetCanvasDocumentServices(nullptr);
  ViewFixture f(8, 8);
  EXPECT_EQ(kResultSuccess, f.canvas.BeginLayerSnapshot(0));
  EXPECT_EQ(kResultSuccess, f.canvas.SnapshotRegionLocked(Rect{0, 0, 4, 4}));
  EXPECT_EQ(kResultSuccess, f.canvas.CommitLayerSnapshot());
  EXPECT_EQ(kResultSuccess, f.canvas.RecordLayerAddedUndo(0, 0));
}

}  // namespace

namespace {

class CanvasExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saving and loading by format name in these tests relies on the codec lists being built
    // first.
    ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
    SetProgramRenderer(&renderer);
  }
  void TearDown() override { SetProgramRenderer(nullptr); }
  CTN3Renderer renderer;
};

TEST_F(CanvasExport, AFormatWithoutAlphaGetsOpaquePaperAndTheDisplayStaysAsShown) {
  const tintora_test::TempFolder folder("export");
  ASSERT_FALSE(folder.root().empty());
  ViewFixture f(16, 16);
  f.canvas.layerManager.paperColour = 0xFFFF0000;
  // Anything but exactly 1 makes the export render the display anew instead of saving it as it
  // stands.
  f.canvas.layerManager.paperOpacity = 0.3f;
  f.canvas.reliefSwitch = 0;  // flat colour: the picture does not depend on the lights
  ASSERT_EQ(kResultSuccess, f.canvas.RenderLayerRect(-1, nullptr, nullptr));
  const CPixel shown = PixelAt(f.canvas.displayImage, 5, 5);
  EXPECT_NE(0xFFFF0000u, shown) << "the display shows the paper over the checkerboard";

  const vCFRef jpeg(folder.Path("opaque.jpg").c_str());
  ASSERT_EQ(kResultSuccess, f.canvas.ExportDisplayImage(&jpeg, u"JPEG"));
  CImage opaque;
  ASSERT_EQ(kResultSuccess, LoadImageFromFile(&jpeg, &opaque, nullptr));
  const CPixel written = PixelAt(&opaque, 5, 5);
  // JPEG is lossy, so the red paper is checked within margins rather than as an exact value.
  EXPECT_GT((written >> 16) & 0xFF, 230u) << std::hex << written;
  EXPECT_LT((written >> 8) & 0xFF, 30u) << "the paper as if fully opaque";
  EXPECT_FLOAT_EQ(0.3f, f.canvas.layerManager.paperOpacity);
  // Shows that the last render of the export brought the checkerboard view back.
  EXPECT_EQ(shown, PixelAt(f.canvas.displayImage, 5, 5));

  const vCFRef png(folder.Path("alpha.png").c_str());
  ASSERT_EQ(kResultSuccess, f.canvas.ExportDisplayImage(&png, u"PNG"));
  CImage translucent;
  ASSERT_EQ(kResultSuccess, LoadImageFromFile(&png, &translucent, nullptr));
  const uint32_t alpha = PixelAt(&translucent, 5, 5) >> 24;
  // Strictly between the ends: 0 would mean the paper was left out, 255 that it was made opaque or
  // the checkerboard was included.
  EXPECT_GT(alpha, 0u);
  EXPECT_LT(alpha, 255u) << "the paper keeps its opacity";
  EXPECT_EQ(shown, PixelAt(f.canvas.displayImage, 5, 5));
}

// A filter plug-in holds the live rendering through the layers' interface
// of the canvas: the whole stack with the paper opaque reaches the display.
TEST_F(CanvasExport, ThePlugInHoldThroughTheLayersInterfaceRendersWithOpaquePaper) {
  ViewFixture f(16, 16);
  f.canvas.layerManager.paperColour = 0xFFFF0000;
  f.canvas.layerManager.paperOpacity = 0.3f;
  f.canvas.reliefSwitch = 0;
  // The call goes through the base reference to reach the overload whose last argument is an
  // integer instead of a paper pointer.
  CLayerManagerCanvas& layers = f.canvas;
  ASSERT_EQ(kResultSuccess, layers.RenderLayerRect(kSelectionAllLayers, nullptr, 1));
  const CPixel held = PixelAt(f.canvas.displayImage, 5, 5);
  EXPECT_GT((held >> 16) & 0xFF, 230u) << std::hex << held;
  EXPECT_LT((held >> 8) & 0xFF, 30u) << "the paper as if fully opaque";
}

// The layers ask the canvas to redraw a layer whose look changed: the
// display shows the new opacity without another render call.
TEST_F(CanvasExport, ALayersOpacityMessageRedrawsTheDisplay) {
  ViewFixture f(4, 2);
  CLayer* layer = AsPaintLayer(f.canvas.layerManager.GetLayer(0));
  ASSERT_NE(nullptr, layer);
  f.canvas.layerManager.paperDepth = 0.0f;
  // With the paper fully transparent, whatever shows through the half-opaque red can only come
  // from the checkerboard.
  f.canvas.layerManager.paperOpacity = 0.0f;
  const Rect first{0, 0, 1, 1};
  CPaintCellNav nav(layer->GetCells(), &first);
  CPaintCell cell{};
  cell.colour = 0xFFFF0000;
  nav.FillCells(&cell);
  f.canvas.reliefSwitch = 0;
  ASSERT_EQ(kResultSuccess, f.canvas.RenderLayerRect(kSelectionWithCheckerboard, nullptr, nullptr));
  const CPixel before = PixelAt(f.canvas.displayImage, 0, 0);

  LayerPropertyParam half;
  half.index = 0;
  half.SetFloat(0.5f);
  // The message carries the address of the parameter split into two halves, so the parameter has
  // to outlive the HandleMessage call.
  const int64_t p = ParamFromPointer(&half);
  ASSERT_EQ(kResultSuccess, f.canvas.layerManager.HandleMessage(kMessageLayerOpacity, nullptr, ParamLow(p),
                                                                  ParamHigh(p), 1));
  EXPECT_NE(before, PixelAt(f.canvas.displayImage, 0, 0)) << std::hex << before;
}

}  // namespace
