/*
 * Checks how one layer's cells become four images: colour, relief, shine and reflect. The fixture
 * wires a manager to a fake canvas and points a request at four empty images, which the export
 * itself sizes. The tests paint cells, set the request's paper switch and compare single pixels:
 * with the paper off the images hold the layer's own values, with it on those values laid over the
 * paper. The last test sends such a request through a CCanvas as a message.
 */
#include "app/layers/layer_export.h"

#include <gtest/gtest.h>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_view_test_support.h"
#include "app/cells/over_pixels.h"
#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;
using layer_test::RecordingUIManager;

class LayerExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    SetPaintingLoading(1);
    // Index 0 is the paint layer and index 1 a closing group marker, which cannot be exported;
    // RefusedRequests clamps onto both.
    ASSERT_EQ(kResultSuccess, manager_.CreateLayer(0, kLayerTypePaint));
    ASSERT_EQ(kResultSuccess, manager_.CreateLayer(1, kLayerTypeGroupEnd));
    SetPaintingLoading(0);
    request_.colourImage = &colour_;
    request_.reliefImage = &relief_;
    request_.shineImage = &shine_;
    request_.reflectImage = &reflect_;
  }
  void TearDown() override {
    // The globals are cleared here because gtest runs TearDown before the fixture's members, which
    // they point to, are destroyed.
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }
  CLayer* Layer() { return static_cast<CLayer*>(manager_.GetLayer(0)); }

  // Four cells of the first row: opaque red, half-covering green, an empty
  // cell and an opaque cell of full metal.
  void PaintRow() {
    CPaintCellMap& map = Layer()->cells;
    Paint(map, 0, 0, Cell(0xFFFF0000u, 100, 0x81, 0x40));
    // Alpha 0x80 is 128, so height times alpha is 200 x 128 = 25600, just above the 100 x 255 =
    // 25500 of the opaque cell to its left.
    Paint(map, 1, 0, Cell(0x8000FF00u, 200, 0x20, 0x10));
    Paint(map, 3, 0, Cell(0xFF0000FFu, 0, 0x00, 0xFF));
  }

  CPixel ColourAt(int32_t x, int32_t y) { return CImNav(&colour_).GetRow(y)[x]; }
  static uint8_t At(CImage8& image, int32_t x, int32_t y) { return CImNav8(&image).GetRow(y)[x]; }

  // PaintRow fills only the first of the two rows, so row 1 stays empty. Members are destroyed in
  // reverse order, so the manager goes before the canvas it points to.
  FakeCanvas canvas_{4, 2};
  CLayerManager manager_;
  FakeBackbone backbone_;
  RecordingUIManager ui_;
  CImage colour_;
  CImage8 relief_;
  CImage8 shine_;
  CImage8 reflect_;
  LayerExportRequest request_;
};

TEST_F(LayerExportTest, PaintAloneKeepsItsOwnColoursAndValues) {
  PaintRow();
  ASSERT_EQ(kResultSuccess, manager_.ExportLayerToImages(&request_));
  ASSERT_EQ(4, colour_.GetWidth());
  ASSERT_EQ(2, reflect_.GetHeight());
  EXPECT_EQ(0xFFFF0000u, ColourAt(0, 0));
  EXPECT_EQ(0x8000FF00u, ColourAt(1, 0));
  EXPECT_EQ(0x00FFFFFAu, ColourAt(2, 0));  // no paint: the paper's colour, transparent
  EXPECT_EQ(0x00FFFFFAu, ColourAt(0, 1));
  // Relief is height x alpha: 25500 and 25600 over 0..25600.
  EXPECT_EQ(254, At(relief_, 0, 0));
  EXPECT_EQ(255, At(relief_, 1, 0));
  EXPECT_EQ(0, At(relief_, 2, 0));
  EXPECT_EQ(0x80, At(shine_, 0, 0));  // the flag bit is not shine
  EXPECT_EQ(0x20, At(shine_, 1, 0));
  EXPECT_EQ(0x40, At(reflect_, 0, 0));
  EXPECT_EQ(0x10, At(reflect_, 1, 0));
  EXPECT_EQ(0xFF, At(reflect_, 3, 0));
}

TEST_F(LayerExportTest, OverThePaperEmptyCellsShowThePaper) {
  PaintRow();
  manager_.paperShine = 0.2f;     // 51
  manager_.paperReflect = 0.0f;   // 0
  request_.paper = 1;
  ASSERT_EQ(kResultSuccess, manager_.ExportLayerToImages(&request_));
  EXPECT_EQ(0xFFFF0000u, ColourAt(0, 0));
  EXPECT_EQ(OverPlain(0x8000FF00u, 0xFFFFFFFAu), ColourAt(1, 0));
  EXPECT_EQ(0xFFFFFFFAu, ColourAt(2, 0));
  // Relief is the height x 255 whatever the cover: 25500 and 51000.
  EXPECT_EQ(127, At(relief_, 0, 0));
  // 51000 is the highest relief and becomes 255; 25500 is half of it, 127.5, and is cut to 127.
  EXPECT_EQ(255, At(relief_, 1, 0));
  EXPECT_EQ(0, At(relief_, 2, 0));
  // Shine moves from the paper's 51 toward the cell's by its cover.
  EXPECT_EQ(128, At(shine_, 0, 0));
  // The cell's shine is 0x20 = 32 and its cover about half: 51 - 19 / 2 = 41.5, cut to 41.
  EXPECT_EQ(41, At(shine_, 1, 0));
  EXPECT_EQ(51, At(shine_, 2, 0));
  EXPECT_EQ(51, At(shine_, 0, 1));
  // An opaque cell of full metal keeps 255 (its weight of 257 would step past it).
  EXPECT_EQ(255, At(reflect_, 3, 0));
  EXPECT_EQ(0, At(reflect_, 2, 0));

  manager_.paperReflect = 0.5f;  // 128
  ASSERT_EQ(kResultSuccess, manager_.ExportLayerToImages(&request_));
  EXPECT_EQ(64, At(reflect_, 0, 0));
  // Half way from the paper's 128 to the cell's 16: 128 - 112 / 2 = 72. The opaque cell before it
  // keeps its own 0x40 = 64.
  EXPECT_EQ(72, At(reflect_, 1, 0));
  EXPECT_EQ(128, At(reflect_, 2, 0));
}

TEST_F(LayerExportTest, TheLayersGrainGivesThePaperItsRelief) {
  CImage8 grain(2, 2);
  {
    CImNav8 nav(&grain);
    nav.GetRow(0)[0] = 10;
    nav.GetRow(0)[1] = 30;
    nav.GetRow(1)[0] = 50;
    nav.GetRow(1)[1] = 70;
  }
  ASSERT_EQ(kResultSuccess, Layer()->SetGrainImage(&grain));
  Layer()->grainScale = 0.5f;  // one grain byte per cell
  Layer()->grainDepth = 0.5f;
  canvas_.width = 2;
  canvas_.height = 2;
  ASSERT_EQ(kResultSuccess, Layer()->SetSize(2, 2));
  request_.paper = 1;
  ASSERT_EQ(kResultSuccess, manager_.ExportLayerToImages(&request_));
  // (grain - smallest) x 255, stretched over 0..60 x 255.
  EXPECT_EQ(0, At(relief_, 0, 0));
  // 30 - 10 = 20 out of a range of 60 gives 20 x 255 / 60 = 85; in the same way 50 gives 40 and so
  // 170.
  EXPECT_EQ(85, At(relief_, 1, 0));
  EXPECT_EQ(170, At(relief_, 0, 1));
  EXPECT_EQ(255, At(relief_, 1, 1));

  // Without the paper the grain plays no part: an empty layer is flat.
  request_.paper = 0;
  ASSERT_EQ(kResultSuccess, manager_.ExportLayerToImages(&request_));
  // This pixel held 255 after the first export, so 0 also shows that an image used before is
  // written afresh.
  EXPECT_EQ(0, At(relief_, 1, 1));
}

// All eight cells are opaque and of one height, so the lowest and highest relief are equal and
// there is no range to stretch over. The answer is then 0, not 255.
TEST_F(LayerExportTest, EvenReliefExportsFlat) {
  for (int32_t x = 0; x < 4; ++x) {
    for (int32_t y = 0; y < 2; ++y) Paint(Layer()->cells, x, y, Cell(0xFF808080u, 3000));
  }
  ASSERT_EQ(kResultSuccess, manager_.ExportLayerToImages(&request_));
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(0, At(relief_, x, 1));
}

TEST_F(LayerExportTest, RefusedRequests) {
  request_.layerIndex = 5;  // clamped to the group's closing marker
  EXPECT_EQ(kResultBadParameter, manager_.ExportLayerToImages(&request_));
  request_.layerIndex = -3;  // clamped to the paint layer
  EXPECT_EQ(kResultSuccess, manager_.ExportLayerToImages(&request_));
  // Index -3 has just been accepted, so the missing image alone causes the refusal.
  request_.shineImage = nullptr;
  EXPECT_EQ(kResultBadParameter, manager_.ExportLayerToImages(&request_));
  EXPECT_EQ(kResultBadParameter, manager_.ExportLayerToImages(nullptr));
}

TEST(LayerExportMessage, TheCanvasHandsTheRequestToItsLayers) {
  view_test::ViewFixture fixture;
  CCanvas canvas;
  CProjectInfo project;
  project.width = 6;
  project.height = 5;
  ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
  CImage colour;
  CImage8 relief;
  CImage8 shine;
  CImage8 reflect;
  LayerExportRequest request;
  request.colourImage = &colour;
  request.reliefImage = &relief;
  request.shineImage = &shine;
  request.reflectImage = &reflect;
  // The request travels as its address split over low and high, so it has to stay alive until
  // HandleMessage returns.
  const int64_t param = ParamFromPointer(&request);
  ASSERT_EQ(kResultSuccess, canvas.HandleMessage(0xFF00101A, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(6, colour.GetWidth());
  EXPECT_EQ(5, reflect.GetHeight());
  request.reliefImage = nullptr;
  const int64_t bad = ParamFromPointer(&request);
  EXPECT_EQ(kResultBadParameter, canvas.HandleMessage(0xFF00101A, nullptr, ParamLow(bad), ParamHigh(bad), 1));
}

}  // namespace
