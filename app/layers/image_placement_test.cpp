/*
 * Checks how the layer manager puts an image onto the current paint layer, both when the placement
 * replaces the layer's contents and when drawing blends over them. The fixture wires a canvas, a
 * manager, a backbone and a UI recorder together and starts with one paint layer. Test images
 * carry their own coordinates in red and green, so the colour read back from a cell tells which
 * source pixel landed there. The canvas logs undo calls and the fakes record messages, so side
 * effects are checked along with the paint. The tests destroy the images they pass in, since a
 * placement does not take them over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_test_support.h"
#include "framework/imaging/image.h"

namespace {

using cell_test::Cell;
using cell_test::CountTiles;
using cell_test::Paint;
using cell_test::Read;
using layer_test::FakeBackbone;
using layer_test::FakeCanvas;
using layer_test::LayerStrings;
using layer_test::RecordingUIManager;

// A canvas that logs the undo snapshot the drawing takes.
class SnapshotCanvas : public FakeCanvas {
 public:
  using FakeCanvas::FakeCanvas;
  ResultCode BeginLayerSnapshot(int32_t type) override {
    log += "begin " + std::to_string(type) + ";";
    return kResultSuccess;
  }
  ResultCode SnapshotRegion(const Rect& r) override {
    log += "rect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom) + ";";
    return kResultSuccess;
  }
  ResultCode CommitLayerSnapshot() override {
    log += "commit;";
    return kResultSuccess;
  }
  std::string log;
};

// Each pixel says where it is: red the column, green the row.
CImage* Gradient(int32_t w, int32_t h, uint32_t alpha = 0xFF) {
  // The caller owns the image and releases it with destroy(1).
  auto* image = new CImage(w, h);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<CPixel*>(image->GetPixels() + static_cast<size_t>(y) * image->GetRowBytes());
    // Coordinates are stored as bytes, so images up to 256 pixels a side stay unambiguous. Pixel
    // (50, 25) has red 50 and green 25.
    for (int32_t x = 0; x < w; ++x) row[x] = MakePixel(alpha, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7);
  }
  return image;
}

// Tests work on a 200 x 200 canvas unless a derived fixture passes another size.
class PlacementTest : public ::testing::Test {
 protected:
  explicit PlacementTest(int32_t w = 200, int32_t h = 200) : canvas_(w, h) {}
  // The canvas, manager and backbone are linked and the globals set before the first layer is
  // created, so that call already runs in the complete setup.
  void SetUp() override {
    canvas_.manager = &manager_;
    manager_.SetCanvas(&canvas_);
    backbone_.canvas = &canvas_;
    SetGlobalBackbone(&backbone_);
    SetGlobalUIManager(&ui_);
    ASSERT_EQ(kResultSuccess, manager_.CreateLayer(0, kLayerTypePaint));
    manager_.SetCurrentLayer(0);
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
  }
  // Looks the layer up on each call, because a test may delete layer 0 and create it again; a
  // reference kept across that would dangle.
  CPaintCellMap& Cells() { return AsPaintLayer(manager_.GetLayer(0))->cells; }
  // The rectangle of the cells holding paint.
  Rect Painted() {
    // Stays at -1 on all sides when no cell has any alpha.
    Rect r{-1, -1, -1, -1};
    bool any = false;
    for (int32_t y = 0; y < canvas_.height; ++y) {
      for (int32_t x = 0; x < canvas_.width; ++x) {
        if ((Read(Cells(), x, y).colour >> 24) == 0) continue;
        // The first painted cell seeds the rectangle. Without this, the minimum with the initial
        // -1 would keep left and top at -1.
        if (!any) r = {x, y, x + 1, y + 1};
        any = true;
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
      }
    }
    return r;
  }
  int32_t UiCount(uint32_t message) {
    int32_t n = 0;
    for (const auto& m : ui_.messages) n += m.first == message ? 1 : 0;
    return n;
  }

  LayerStrings strings_;
  SnapshotCanvas canvas_;
  // Declared after the canvas it points to, so it is destroyed before the canvas.
  CLayerManager manager_;
  FakeBackbone backbone_;
  RecordingUIManager ui_;
};

// Subtracts the smaller value from the larger, because an unsigned difference below zero would
// wrap to a huge number.
bool Near(uint32_t a, uint32_t b, uint32_t tolerance) { return (a > b ? a - b : b - a) <= tolerance; }

TEST_F(PlacementTest, PlacesAHundredByFiftyImageOnTwoHundredSquareInEachMode) {
  struct Case {
    ImagePlacementMode mode;
    Rect painted;
    // A cell and the image position it should show (red = column, green = row).
    int32_t cx, cy, ix, iy;
  };
  // Fit scales by min(200/100, 200/50) = 2, giving 200 x 100 with 50 free rows above and below;
  // cell (100, 100) then shows column 100/2 = 50 and row (100 - 50)/2 = 25. Cover scales by 4 to
  // 400 x 200 and loses 100 cells on each side, so cell 2 shows column (100 + 2)/4, about 25.
  // Centre starts at (200 - 100)/2 = 50 and (200 - 50)/2 = 75. An image position of -1 skips the
  // colour check.
  const Case cases[] = {
      {kPlacementStretch, {0, 0, 200, 200}, 199, 199, 99, 49},
      {kPlacementFit, {0, 50, 200, 150}, 100, 100, 50, 25},
      // The image's middle 50 x 50 pixels scaled by 4.
      {kPlacementCover, {0, 0, 200, 200}, 2, 2, 25, 0},
      {kPlacementCentre, {50, 75, 150, 125}, 50, 75, 0, 0},
      {kPlacementTile, {0, 0, 200, 200}, 100, 100, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Fit and centre leave cell (0, 0) uncovered, so their expected rectangles hold only if the
    // old paint there was removed.
    Paint(Cells(), 0, 0, Cell(0xFF123456, 9, 9, 9));  // what the placement must replace
    CImage* image = Gradient(100, 50);
    ASSERT_EQ(kResultSuccess, manager_.PlaceImageInCurrentLayer(image, c.mode, 0));
    const Rect r = Painted();
    EXPECT_EQ(c.painted.left, r.left);
    EXPECT_EQ(c.painted.top, r.top);
    EXPECT_EQ(c.painted.right, r.right);
    EXPECT_EQ(c.painted.bottom, r.bottom);
    const CPaintCell cell = Read(Cells(), c.cx, c.cy);
    if (c.ix >= 0) {
      // One step of tolerance allows for the rounding and filtering of a scaled image.
      EXPECT_TRUE(Near(PixelRed(cell.colour), static_cast<uint32_t>(c.ix), 1)) << PixelRed(cell.colour);
      EXPECT_TRUE(Near(PixelGreen(cell.colour), static_cast<uint32_t>(c.iy), 1)) << PixelGreen(cell.colour);
    }
    EXPECT_EQ(0u, cell.GetSecondWord());
    EXPECT_EQ(1, manager_.GetLayer(0)->visible);
    image->destroy(1);
  }
  // The tile repeats: a cell and the one a whole image further agree.
  EXPECT_EQ(Read(Cells(), 20, 10).colour, Read(Cells(), 120, 60).colour);
}

// With equal sizes every mode comes down to scale 1 at offset 0, so colours are compared exactly,
// without a tolerance.
TEST_F(PlacementTest, AnImageOfTheLayersSizeIsCopiedOneToOneInEveryMode) {
  for (int32_t mode = 0; mode <= 4; ++mode) {
    CImage* image = Gradient(200, 200);
    // Cell (3, 4) is among the cells read back, so its old height, gloss and metal must be gone
    // after the placement.
    Paint(Cells(), 3, 4, Cell(0xFF000000, 500, 0x41, 3));
    ASSERT_EQ(kResultSuccess,
              manager_.PlaceImageInCurrentLayer(image, static_cast<ImagePlacementMode>(mode), 0));
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 4}, {199, 199}, {150, 20}}) {
      const CPaintCell cell = Read(Cells(), x, y);
      EXPECT_EQ(MakePixel(0xFF, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7), cell.colour);
      EXPECT_EQ(0u, cell.GetSecondWord());
    }
    image->destroy(1);
  }
}

TEST_F(PlacementTest, RefusalsAndNothingToDo) {
  CImage* image = Gradient(10, 10);
  // No image: nothing happens.
  EXPECT_EQ(kResultSuccess, manager_.PlaceImageInCurrentLayer(nullptr, kPlacementStretch, 0));
  EXPECT_EQ(kResultSuccess, manager_.DrawImageIntoCurrentLayer(1.0f, nullptr, kPlacementCentre, {}));
  EXPECT_EQ(0, CountTiles(Cells()));
  // An image without pixels.
  CImage empty;
  EXPECT_EQ(kResultOutOfMemory, manager_.PlaceImageInCurrentLayer(&empty, kPlacementStretch, 0));
  // A locked layer: the notice, and the paint stays out.
  manager_.GetLayer(0)->preservePixels = 1;
  // Set by hand to show that a refused placement leaves the mark alone.
  manager_.GetLayer(0)->autoAdded = 1;
  EXPECT_EQ(kResultSuccess, manager_.PlaceImageInCurrentLayer(image, kPlacementStretch, 0));
  EXPECT_EQ(kResultSuccess, manager_.DrawImageIntoCurrentLayer(1.0f, image, kPlacementStretch, {}));
  // One notice for each of the two refused calls.
  EXPECT_EQ(2, UiCount(kMessageLayerLocked));
  EXPECT_EQ(0, CountTiles(Cells()));
  EXPECT_EQ(1, manager_.GetLayer(0)->autoAdded);
  // The refused drawing must not have opened an undo snapshot either.
  EXPECT_EQ("", canvas_.log);
  manager_.GetLayer(0)->preservePixels = 0;
  // Not a plain paint layer.
  ASSERT_EQ(kResultSuccess, manager_.CreateLayer(1, kLayerTypeGroupEnd));
  manager_.SetCurrentLayer(1);
  EXPECT_EQ(kResultBadParameter, manager_.PlaceImageInCurrentLayer(image, kPlacementStretch, 0));
  EXPECT_EQ(kResultBadParameter, manager_.DrawImageIntoCurrentLayer(1.0f, image, kPlacementStretch, {}));
  // A placement clears the auto-added mark.
  manager_.SetCurrentLayer(0);
  EXPECT_EQ(kResultSuccess, manager_.PlaceImageInCurrentLayer(image, kPlacementCentre, 0));
  EXPECT_EQ(0, manager_.GetLayer(0)->autoAdded);
  image->destroy(1);
}

TEST_F(PlacementTest, DrawingRecordsTheWholeCanvasAndClampsTheZoom) {
  CImage* image = Gradient(40, 30);
  // Starts from a fresh layer each time, so results do not build on each other, and samples every
  // third cell in both directions. The colours are copied out, which lets two runs be compared
  // although the second deletes the first one's layer.
  auto drawn = [&](float zoom, ImagePlacementMode mode, Point offset) {
    while (manager_.GetLayerCount() > 0) manager_.DeleteLayer(0);
    EXPECT_EQ(kResultSuccess, manager_.CreateLayer(0, kLayerTypePaint));
    manager_.SetCurrentLayer(0);
    EXPECT_EQ(kResultSuccess, manager_.DrawImageIntoCurrentLayer(zoom, image, mode, offset));
    std::vector<uint32_t> colours;
    for (int32_t y = 0; y < 200; y += 3)
      for (int32_t x = 0; x < 200; x += 3) colours.push_back(Read(Cells(), x, y).colour);
    return colours;
  };
  drawn(1.0f, kPlacementCentre, {});
  // The log is never cleared, so it is compared after the first drawing, before later ones append
  // to it.
  EXPECT_EQ("begin 0;rect 0 0 200 200;commit;", canvas_.log);
  // Zooms below 0.1 act as 0.1, and those above 10 act as 10.
  EXPECT_EQ(drawn(0.1f, kPlacementCentre, {}), drawn(0.05f, kPlacementCentre, {}));
  EXPECT_EQ(drawn(10.0f, kPlacementCentre, {}), drawn(20.0f, kPlacementCentre, {}));
  // In tile mode an offset of the image's width changes nothing.
  EXPECT_EQ(drawn(1.0f, kPlacementTile, {0, 0}), drawn(1.0f, kPlacementTile, {40, 0}));
  // At 100 % the centred image lands on whole cells: {80, 85, 120, 115}.
  drawn(1.0f, kPlacementCentre, {});
  // (200 - 40)/2 = 80 and (200 - 30)/2 = 85, so cell (80, 85) holds image pixel (0, 0) and cell
  // (90, 90) holds pixel (10, 5).
  EXPECT_EQ(MakePixel(0xFF, 0, 0, 7), Read(Cells(), 80, 85).colour);
  EXPECT_EQ(MakePixel(0xFF, 10, 5, 7), Read(Cells(), 90, 90).colour);
  EXPECT_EQ(0u, Read(Cells(), 78, 100).colour >> 24);
  EXPECT_EQ(0u, Read(Cells(), 100, 83).colour >> 24);
  // An offset shifts it by whole cells.
  drawn(1.0f, kPlacementCentre, {5, -3});
  // 80 + 5 = 85 and 85 - 3 = 82.
  EXPECT_EQ(MakePixel(0xFF, 0, 0, 7), Read(Cells(), 85, 82).colour);
  image->destroy(1);
}

TEST_F(PlacementTest, ATransparentImageOnlyFlagsTheCellsItCovers) {
  Paint(Cells(), 100, 100, Cell(0xFF112233, 500, 0x40, 9));  // under the image
  Paint(Cells(), 10, 10, Cell(0xFF445566, 300, 0x20, 4));    // same tile, far outside
  const int32_t tiles = CountTiles(Cells());
  // Alpha 0 throughout. Centred, the image covers {50, 75, 150, 125}, which includes cell (100,
  // 100) but not (10, 10).
  CImage* image = Gradient(100, 50, 0);
  ASSERT_EQ(kResultSuccess, manager_.DrawImageIntoCurrentLayer(1.0f, image, kPlacementCentre, {}));
  EXPECT_EQ(tiles, CountTiles(Cells()));
  const CPaintCell under = Read(Cells(), 100, 100);
  EXPECT_EQ(0xFF112233u, under.colour);
  EXPECT_EQ(500, under.height);
  // Only the lowest gloss bit changes, from 0x40 to 0x41; colour, height and metal stay.
  EXPECT_EQ(0x41, under.gloss);
  EXPECT_EQ(9, under.metal);
  EXPECT_EQ(0x20, Read(Cells(), 10, 10).gloss);
  image->destroy(1);
}

TEST_F(PlacementTest, OpaquePaintOverCellsTakesTheirReliefAway) {
  Paint(Cells(), 100, 100, Cell(0x80FFFFFF, 512, 0x80, 200));
  CImage* image = Gradient(100, 50);
  ASSERT_EQ(kResultSuccess, manager_.DrawImageIntoCurrentLayer(1.0f, image, kPlacementCentre, {}));
  const CPaintCell cell = Read(Cells(), 100, 100);
  EXPECT_EQ(MakePixel(0xFF, 50, 25, 7), cell.colour);
  // An opaque sample keeps 1/256 of what was there.
  EXPECT_EQ(2, cell.height);
  EXPECT_EQ(0, cell.metal);
  EXPECT_EQ(1, cell.gloss);
  image->destroy(1);
}

TEST_F(PlacementTest, TheImportMessageStretchesAndAnnounces) {
  CImage* image = Gradient(100, 50);
  const int64_t param = ParamFromPointer(image);
  // The image pointer travels as two halves of a 64-bit parameter.
  ASSERT_EQ(kResultSuccess, manager_.HandleMessage(kMessagePlaceImage, nullptr, ParamLow(param), ParamHigh(param), 1));
  EXPECT_EQ(0, Painted().left);
  // Reaching row 200 tells stretching from fitting, which would end at row 150 for this image.
  EXPECT_EQ(200, Painted().bottom);
  EXPECT_EQ(1u, std::count(backbone_.messages.begin(), backbone_.messages.end(), kMessageBeforeLayerChange));
  EXPECT_EQ(1, UiCount(kMessageBeforeLayerOperation));
  image->destroy(1);
}

// A layer far wider than 16.16 positions fit in 32 bits at zoom 0.1.
class WidePlacementTest : public PlacementTest {
 protected:
  // At zoom 0.1 the 4000 cells span 40000 source columns, and 40000 x 65536 is about 2.6 billion,
  // beyond the signed 32-bit limit of about 2.1 billion.
  WidePlacementTest() : PlacementTest(4000, 16) {}
};

TEST_F(WidePlacementTest, ZoomedOutDrawingOnAWideLayerLandsInTheMiddle) {
  CImage* image = Gradient(100, 100);
  ASSERT_EQ(kResultSuccess, manager_.DrawImageIntoCurrentLayer(0.1f, image, kPlacementCentre, {}));
  const Rect r = Painted();
  // Ten cells wide and high, centred, with at most a fringe cell more.
  EXPECT_GE(r.left, 1994);
  EXPECT_LE(r.right, 2006);
  EXPECT_GE(r.right - r.left, 10);
  EXPECT_GE(r.top, 2);
  EXPECT_LE(r.bottom, 14);
  image->destroy(1);
}

}  // namespace
