/*
 * Checks the layer's thumbnail rendering against pixel values worked out by hand. Tests build a
 * small layer, paint single cells into it, render, and read the result from the layer's preview
 * image or from a widget the preview is drawn to. Most go through the Thumbnail fixture, which
 * sizes the layer and its preview image separately, so one test can render at 1:1 and another
 * shrunk. Expected colours are paint blended over a two-grey checkerboard, whose phase depends on
 * the preview's size.
 */
#include <gtest/gtest.h>

#include "app/cells/paint_cell_test_support.h"
#include "app/layers/layer_transform_services.h"
#include "app/layers/paint_layer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

using cell_test::Cell;
using cell_test::Paint;

constexpr CPixel kA = 0xFFE0E0E0u;
constexpr CPixel kB = 0xFFF0F0F0u;

// A draw target that owns its image and counts invalidations, ignoring their area and flag.
class PreviewWidget : public CPreviewWidget {
 public:
  PreviewWidget(int32_t w, int32_t h) : image(w, h) {}
  CImage* GetOwnImage() override { return &image; }
  void InvalidateArea(const Rect&, int32_t) override { ++invalidations; }
  CImage image;
  int32_t invalidations = 0;
};

struct Thumbnail {
  // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a constructor; a
  // failed sizing is reported but the test runs on.
  Thumbnail(int32_t lw, int32_t lh, int32_t pw, int32_t ph) {
    EXPECT_EQ(kResultSuccess, layer.SetSize(lw, lh));
    EXPECT_EQ(kResultSuccess, layer.ResizeImage(pw, ph));
  }
  // The point passed is the layer's size, not the thumbnail's; At then reads in thumbnail pixels.
  ResultCode Render() { return layer.RenderPreview(Point{layer.GetWidth(), layer.GetHeight()}); }
  CPixel At(int32_t x, int32_t y) { return CImNav(&layer.preview).GetRow(y)[x]; }
  CLayer layer;
};

TEST(LayerPreview, ATransparentLayerIsTheBareCheckerboardPhasedByHalfThePreview) {
  struct Row {
    int32_t pw, ph;
    CPixel topLeft;
  };
  // Half of each side in whole 4-pixel squares gives 1+1, 2+1, 2+2 and 1+1 (6 / 4 drops its
  // remainder); only the odd sum, 16 x 8, starts with kB.
  for (const Row row : {Row{8, 8, kA}, Row{16, 8, kB}, Row{16, 16, kA}, Row{12, 8, kA}}) {
    Thumbnail t(row.pw, row.ph, row.pw, row.ph);
    ASSERT_EQ(kResultSuccess, t.Render());
    EXPECT_EQ(row.topLeft, t.At(0, 0)) << row.pw << " x " << row.ph;
    // Four pixels along one axis is the neighbouring square; four along both is the same grey
    // again.
    EXPECT_NE(t.At(0, 0), t.At(4, 0));
    EXPECT_EQ(t.At(0, 0), t.At(4, 4));
  }
}

TEST(LayerPreview, PaintLiesOverTheCheckerAtItsAlpha) {
  Thumbnail t(8, 8, 8, 8);
  // Set beforehand so that the 0 checked at the end can only come from the render.
  t.layer.autoAdded = 1;
  Paint(t.layer.cells, 0, 0, Cell(0x80FF0000u));
  Paint(t.layer.cells, 1, 0, Cell(0xFF0000FFu));
  ASSERT_EQ(kResultSuccess, t.Render());
  // h = 128 x 257 / 255 = 129: red 0xE0 + (31 x 129 + 127) >> 8, the others 0xE0 - (224 x 129 + 127) >> 8.
  EXPECT_EQ(0xFFF06F6Fu, t.At(0, 0));
  EXPECT_EQ(0xFF0000FFu, t.At(1, 0));
  EXPECT_EQ(0, t.layer.autoAdded);
}

TEST(LayerPreview, AShrunkLayerAveragesEachBox) {
  // Each thumbnail pixel covers 4 x 4 cells. The blue loop fills box (0, 0); the red one fills 8
  // of the 16 cells of box (0, 1).
  Thumbnail t(16, 16, 4, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) Paint(t.layer.cells, x, y, Cell(0xFF0000FFu));
  }
  for (int32_t y = 4; y < 8; ++y) {
    for (int32_t x = 0; x < 2; ++x) Paint(t.layer.cells, x, y, Cell(0xFFFF0000u));
  }
  ASSERT_EQ(kResultSuccess, t.Render());
  EXPECT_EQ(0xFF0000FFu, t.At(0, 0));
  // Half the box painted red: alpha 127 over the checker.
  const CPixel half = t.At(0, 1);
  EXPECT_EQ(0xFFu, half >> 24);
  EXPECT_GT((half >> 16) & 0xFF, 0xE0u);
  EXPECT_LT(half & 0xFF, 0x80u);
  EXPECT_EQ(kA, t.At(1, 0));  // nothing painted: the checker alone
}

TEST(LayerPreview, TheMaskSubstitutesTheOtherLayer) {
  Thumbnail t(8, 8, 8, 8);
  CLayer other;
  ASSERT_EQ(kResultSuccess, other.SetSize(8, 8));
  Paint(t.layer.cells, 2, 2, Cell(0xFFFF0000u));
  Paint(t.layer.cells, 5, 5, Cell(0xFFFF0000u));
  Paint(other.cells, 2, 2, Cell(0xFF0000FFu));
  CImage16 mask(8, 8);
  mask.ClearPixels();
  // Only this mask pixel is set, so (5, 5) keeps the layer's own red although the other layer is
  // empty there.
  CImNav16(&mask).GetRow(2)[2] = 0xFFFF;
  ASSERT_EQ(kResultSuccess, t.layer.RenderPreviewRect(Rect{0, 0, 8, 8}, Point{8, 8}, &mask, &other));
  EXPECT_EQ(0xFF0000FFu, t.At(2, 2));
  EXPECT_EQ(0xFFFF0000u, t.At(5, 5));
}

TEST(LayerPreview, DrawPreviewRendersOnlyWhatIsStale) {
  Thumbnail t(8, 8, 8, 8);
  PreviewWidget widget(8, 8);
  PreviewDrawRequest request;
  request.widget = &widget;
  ASSERT_EQ(kResultSuccess, t.Render());
  // Emptied so the next draw finds nothing stale, although the cell painted below differs from the
  // thumbnail.
  t.layer.previewDirty = Rect{};
  CImNav(&t.layer.preview).GetRow(3)[3] = 0xFF123456u;  // stands for an old thumbnail
  Paint(t.layer.cells, 3, 3, Cell(0xFF00FF00u));

  // Clean, without repaint-when-clean: the old thumbnail is only copied.
  ASSERT_EQ(kResultSuccess, t.layer.DrawPreview(&request, Point{8, 8}));
  EXPECT_EQ(0xFF123456u, CImNav(&widget.image).GetRow(3)[3]);
  EXPECT_EQ(1, widget.invalidations);
  EXPECT_TRUE(t.layer.previewDirty.IsEmpty());

  // Marked dirty: re-rendered there.
  t.layer.AddPreviewDirty(Rect{3, 3, 4, 4});
  ASSERT_EQ(kResultSuccess, t.layer.DrawPreview(&request, Point{8, 8}));
  EXPECT_EQ(0xFF00FF00u, CImNav(&widget.image).GetRow(3)[3]);
  EXPECT_EQ(0xFF00FF00u, t.At(3, 3));

  // No widget image: nothing happens.
  PreviewDrawRequest none;
  EXPECT_EQ(kResultSuccess, t.layer.DrawPreview(&none, Point{8, 8}));
}

TEST(LayerPreview, TheFullRenderFitsTheLayerIntoTheThumbnail) {
  // 16 x 8 halves to 8 x 4, centred on rows 2 to 5 of the thumbnail, so row 4 is paint while rows
  // 0 and 7 are checker.
  Thumbnail t(16, 8, 8, 8);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 16; ++x) Paint(t.layer.cells, x, y, Cell(0xFFFF0000u));
  }
  ASSERT_EQ(kResultSuccess, t.layer.RenderPreviewFull());
  EXPECT_EQ(0xFFFF0000u, t.At(0, 4));
  // Above and below the fitted band the checker shows.
  EXPECT_EQ(kA, t.At(0, 0));
  EXPECT_EQ(kB, t.At(0, 7));
}

TEST(LayerPreview, TooSmallOrWithoutPixelsRendersNothing) {
  CLayer layer;
  ASSERT_EQ(kResultSuccess, layer.SetSize(8, 8));
  EXPECT_EQ(kResultSuccess, layer.RenderPreview(Point{8, 8}));  // no thumbnail image
  ASSERT_EQ(kResultSuccess, layer.ResizeImage(4, 4));
  layer.autoAdded = 1;
  EXPECT_EQ(kResultSuccess, layer.RenderPreview(Point{1, 8}));
  // A completed render clears this flag, so its survival shows that the one-pixel width stopped
  // the render early.
  EXPECT_EQ(1, layer.autoAdded);
}

}  // namespace
