/*
 * Checks printing at three levels: the placement arithmetic alone, the flattening of single
 * pixels, and the whole PrintPainting sequence on a small canvas. The sequence prints to the
 * headless printer, which records the documents it gets, and its messages go to the headless
 * dialogs. Both keep their state outside the test objects, so the fixture resets them before and
 * after each test.
 */
#include "app/core/print_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/cells/paint_cell_nav.h"
#include "app/core/app_core_test_support.h"
#include "app/layers/paint_layer.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/dialogs.h"
#include "platform/printing.h"

namespace {

using core_test::StringFile;

// Both axes get the same resolution, which is why the placement test expects scaleX and scaleY to
// be equal. With stretch false the printer takes pictures only at their final size.
plat::PrintPage Page(int32_t dpi, int32_t width, int32_t height, bool stretch = true) {
  plat::PrintPage page;
  page.dpiX = dpi;
  page.dpiY = dpi;
  page.width = width;
  page.height = height;
  page.canStretch = stretch;
  return page;
}

// The offsets are half of what the image leaves free: in the first row (4800 - 600) / 2 = 2100 and
// (6600 - 400) / 2 = 3100. In the third, factor 3 would give a width of 3000, over the 1800
// allowed, so the factor drops to 1.8. In the last, 300 fits the width but 3000 is over the 900
// allowed in height, so it drops to 0.9.
TEST(PrintPlacement, TheDpiRatioScalesAndNinetyPercentOfThePageFitsCentred) {
  struct Row {
    int32_t w, h;
    float resolution;
    plat::PrintPage page;
    float scale;
    int32_t x, y, width, height;
  };
  const Row rows[] = {
      // A 300 dpi painting on a 600 dpi printer: twice its pixels.
      {300, 200, 300.0f, Page(600, 4800, 6600), 2.0f, 2100, 3100, 600, 400},
      // A 600 dpi painting on a 300 dpi printer: also twice, before the fit.
      {300, 200, 600.0f, Page(300, 2400, 3300), 2.0f, 900, 1450, 600, 400},
      // Wider than 90% of the page at its factor: 90% of the width, its shape kept.
      {1000, 100, 100.0f, Page(300, 2000, 3000), 1.8f, 100, 1410, 1800, 180},
      // Then taller than 90% of the height as well.
      {100, 1000, 100.0f, Page(300, 2000, 1000), 0.9f, 955, 50, 90, 900},
  };
  for (const Row& row : rows) {
    const PrintPlacement at = ComputePrintPlacement(row.w, row.h, row.resolution, row.page);
    // Factors such as 1.8 have no exact float, hence the tolerance; the rectangle is whole pixels
    // and must match exactly.
    EXPECT_NEAR(row.scale, at.scaleX, 1e-4f) << row.w << " " << row.resolution;
    EXPECT_NEAR(row.scale, at.scaleY, 1e-4f);
    EXPECT_EQ(row.width, at.width);
    EXPECT_EQ(row.height, at.height);
    EXPECT_EQ(row.x, at.x);
    EXPECT_EQ(row.y, at.y);
  }
}

TEST(PrintFlattening, PixelsAreLaidOntoWhite) {
  CImage image(6, 1);
  CImNav nav(&image);
  const CPixel before[6] = {0x00000000u, 0x80000000u, 0xFF102030u, 0x40FFFFFFu, 0x80FF8000u, 0x01000000u};
  // Each channel gains its distance to white times the transparency. For 0x80FF8000 the
  // transparency is 127 of 255: red is already 255, green goes from 128 to 191 (0xBF) and blue
  // from 0 to 127 (0x7F). The fractions are cut off, not rounded.
  const CPixel after[6] = {0xFFFFFFFFu, 0xFF7F7F7Fu, 0xFF102030u, 0xFFFFFFFFu, 0xFFFFBF7Fu, 0xFFFEFEFEu};
  for (int32_t x = 0; x < 6; ++x) nav.GetRow(0)[x] = before[x];
  FlattenOntoWhite(&image);
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(after[x], nav.GetRow(0)[x]) << x;
}

// A canvas of 40 x 20 pixels with relief off and paper opacity 0, so that the printed colours come
// from the one painted layer. The test bodies rely on its size and on the red left half.
class PrintManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessPrinter::Reset();
    plat::HeadlessDialogs::Reset();
    SetProgramRenderer(&renderer);
    CProjectInfo project;
    project.width = 40;
    project.height = 20;
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
    canvas.reliefSwitch = 0;
    canvas.layerManager.paperOpacity = 0.0f;
    // The left half painted red, the right half clear.
    const Rect half{0, 0, 20, 20};
    // The loops step through exactly the 20 x 20 pixels of the rectangle: BeginRow once a row,
    // then one NextWritable a pixel.
    CPaintCellNav cells(AsPaintLayer(canvas.layerManager.GetLayer(0))->GetCells(), &half);
    for (int32_t y = 0; y < 20; ++y) {
      cells.BeginRow(y);
      for (int32_t x = 0; x < 20; ++x) cells.NextWritable(true)->colour = 0xFFFF0000u;
    }
    // Captions and texts of the messages.
    vCMemFile strings;
    // The bar in the printer text separates its parts: part 0 is shown without a printer, part 1
    // after a refusal.
    const std::string bytes = StringFile({{1010001, "Caption1", u"Something went wrong"},
                                          {1010005, "Caption5", u"Not enough memory"},
                                          {kStringPrinterProblem, "Printer", u"No printer|Refused"}});
    strings.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position at the end, so the stream goes back before the table is read
    // from it.
    strings.Seek(0);
    ASSERT_EQ(kResultSuccess, app.GetStringTable().LoadFromStream(&strings, 1));
  }
  void TearDown() override {
    // The renderer is a member of the fixture, so the program must let go of it before the fixture
    // is destroyed.
    SetProgramRenderer(nullptr);
    plat::HeadlessPrinter::Reset();
    plat::HeadlessDialogs::Reset();
  }
  CPixel DisplayAt(int32_t x, int32_t y) { return CImNav(canvas.displayImage).GetRow(y)[x]; }

  core_test::TestApp app;
  CTN3Renderer renderer;
  CCanvas canvas;
  CKDWPrintManager manager;
};

TEST_F(PrintManagerTest, ThePaintingIsPrintedFlattenedAndTheViewDrawnAgain) {
  plat::HeadlessPrinter::SetDestination(Page(300, 2400, 3000));
  ASSERT_EQ(kResultSuccess, manager.PrintPainting(&canvas, vCString(u"Sunset"), 150.0f));
  const std::vector<plat::HeadlessPrinter::Document> documents = plat::HeadlessPrinter::Documents();
  ASSERT_EQ(1u, documents.size());
  EXPECT_EQ(u"Sunset", documents[0].title);
  ASSERT_EQ(1u, documents[0].pictures.size());
  const plat::HeadlessPrinter::Picture& picture = documents[0].pictures[0];
  EXPECT_EQ(40, picture.width);
  // The picture keeps its own 40 pixels and the printer stretches it to 80. Centred on the page
  // that gives (2400 - 80) / 2 = 1160.
  EXPECT_EQ(80, picture.drawWidth);  // 300 / 150
  EXPECT_EQ(40, picture.drawHeight);
  EXPECT_EQ(1200 - 40, picture.x);
  EXPECT_EQ(1500 - 20, picture.y);
  // Both samples are in the first row: pixel 5 in the red half, pixel 30 in the clear one.
  EXPECT_EQ(0xFFFF0000u, picture.pixels[5]);
  EXPECT_EQ(0xFFFFFFFFu, picture.pixels[30]);  // clear prints white
  EXPECT_FLOAT_EQ(150.0f, manager.printResolution);
  // The view shows the painting again, not its flattened print.
  EXPECT_NE(0xFFFFFFFFu, DisplayAt(30, 5));
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(PrintManagerTest, TheResolutionIsKeptBetweenTenAndThreeThousand) {
  plat::HeadlessPrinter::SetDestination(Page(300, 2400, 3000));
  ASSERT_EQ(kResultSuccess, manager.PrintPainting(&canvas, vCString(u"Low"), 5.0f));
  // The field shows the resolution after the clamp, the one the print was made with.
  EXPECT_FLOAT_EQ(10.0f, manager.printResolution);
  ASSERT_EQ(kResultSuccess, manager.PrintPainting(&canvas, vCString(u"High"), 4000.0f));
  EXPECT_FLOAT_EQ(3000.0f, manager.printResolution);
  EXPECT_EQ(2u, plat::HeadlessPrinter::Documents().size());
}

TEST_F(PrintManagerTest, APrinterThatCannotStretchGetsAScaledCopy) {
  plat::HeadlessPrinter::SetDestination(Page(300, 2400, 3000, false));
  ASSERT_EQ(kResultSuccess, manager.PrintPainting(&canvas, vCString(u"Copy"), 100.0f));
  const std::vector<plat::HeadlessPrinter::Document> documents = plat::HeadlessPrinter::Documents();
  ASSERT_EQ(1u, documents.size());
  const plat::HeadlessPrinter::Picture& picture = documents[0].pictures[0];
  // The factor is 300 / 100 = 3, so the picture itself arrives as 120 x 60 and is drawn at that
  // same size, at x = (2400 - 120) / 2 = 1140.
  EXPECT_EQ(120, picture.width);
  EXPECT_EQ(60, picture.height);
  EXPECT_EQ(120, picture.drawWidth);
  EXPECT_EQ(1140, picture.x);
}

TEST_F(PrintManagerTest, WithoutAPrinterOrWhenItRefusesTheUserIsTold) {
  // SetUp's reset leaves no printer chosen. The answer is still success, so the message box is the
  // only sign that nothing was printed; the boxes add up through the test.
  ASSERT_EQ(kResultSuccess, manager.PrintPainting(&canvas, vCString(u"None"), 150.0f));
  EXPECT_TRUE(plat::HeadlessPrinter::Documents().empty());
  ASSERT_EQ(1u, plat::HeadlessDialogs::MessageBoxes().size());
  EXPECT_EQ(u"No printer", plat::HeadlessDialogs::MessageBoxes()[0].text);

  plat::HeadlessPrinter::SetDestination(Page(300, 2400, 3000));
  plat::HeadlessPrinter::RefuseNextDocument();
  ASSERT_EQ(kResultSuccess, manager.PrintPainting(&canvas, vCString(u"Refused"), 150.0f));
  ASSERT_EQ(2u, plat::HeadlessDialogs::MessageBoxes().size());
  EXPECT_EQ(u"Refused", plat::HeadlessDialogs::MessageBoxes()[1].text);
  // A canvas without a display prints nothing and tells nothing.
  CCanvas empty;
  EXPECT_EQ(kResultSuccess, manager.PrintPainting(&empty, vCString(u"Empty"), 150.0f));
  EXPECT_EQ(2u, plat::HeadlessDialogs::MessageBoxes().size());
}

}  // namespace
