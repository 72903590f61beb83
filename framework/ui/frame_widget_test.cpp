/*
 * Checks drawing, resizing and resource loading of a frame widget. The drawing tests go through
 * Drawn, which renders a widget into a 4 x 3 grey image and turns each pixel into a letter, so a
 * whole drawing is compared as one string. The steps in a test build on the same widget, so each
 * expected string depends on the rectangles and colours set before it.
 */
#include "framework/ui/frame_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_test_support.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_resource_test_support.h"
#include "framework/ui/widget_test_support.h"
#include "platform/dialogs.h"

namespace {

using tintora_test::Chunks;
using tintora_test::FillImage;
using tintora_test::Place;

// The 4x3 drawing as rows: 'f' fill, 'F' frame, '.' untouched, '?' other.
std::string Drawn(CFrameWidget& widget, int32_t alpha, uint32_t fill, uint32_t frame) {
  // The grey start colour differs from the fill and frame colours the tests pass, so a pixel the
  // widget left alone shows up as '.'.
  CImage target(4, 3);
  FillImage(&target, 0xFF808080);
  EXPECT_EQ(widget.Draw({0, 0, 4, 3}, &target, alpha), kResultSuccess);
  const std::vector<CPixel> pixels = tintora_test::PixelsOf(&target);
  std::string out;
  for (size_t i = 0; i < pixels.size(); ++i) {
    out += pixels[i] == fill ? 'f' : (pixels[i] == frame ? 'F' : (pixels[i] == 0xFF808080 ? '.' : '?'));
    // Closes a row after its fourth pixel: i = 3, 7 and 11.
    if (i % 4 == 3) out += '|';
  }
  return out;
}

TEST(FrameWidget, FrameRectanglesOverTheFill) {
  CFrameWidget widget;
  // Before a size the fill is empty: only frame rectangles draw.
  ASSERT_EQ(widget.AddFrameRect({0, 0, 1, 3}, 0), kResultSuccess);
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "F...|F...|F...|");
  // The frame is kept on a resize by default, so the fill becomes the 4 x 3 rectangle less column
  // 0.
  Place(&widget, {0, 0, 4, 3});
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "Ffff|Ffff|Ffff|");
  // The same rectangle twice keeps one copy; removing one never added only grows the fill.
  ASSERT_EQ(widget.AddFrameRect({1, 1, 3, 2}, 0), kResultSuccess);
  ASSERT_EQ(widget.AddFrameRect({1, 1, 3, 2}, 0), kResultSuccess);
  // The two are the column at the left edge and the bar in the middle row.
  EXPECT_EQ(widget.GetFrameRegion().GetCount(), 2);
  ASSERT_EQ(widget.RemoveFrameRect({3, 0, 4, 1}, 0), kResultSuccess);
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "Ffff|FFFf|Ffff|");
  ASSERT_EQ(widget.RemoveFrameRect({1, 1, 3, 2}, 0), kResultSuccess);
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "Ffff|Ffff|Ffff|");

  // A transparent fill leaves everything but the frame; opacity 128 blends the frame at 128.
  widget.SetColour(0x00FFFFFF, 0);
  widget.SetFrameColour(0xFF000000, 0);
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "F...|F...|F...|");
  // Black at opacity 128 over grey 0x80 leaves about half of it: 0x40 in each channel.
  EXPECT_EQ(Drawn(widget, 128, 0xFFFFFFFF, 0xFF404040), "F...|F...|F...|");

  // Reset: the whole widget in the fill colour.
  widget.SetColour(0xFFFFFFFF, 0);
  ASSERT_EQ(widget.ResetFrame(0), kResultSuccess);
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "ffff|ffff|ffff|");
}

TEST(FrameWidget, ResizesKeepOrDropTheFrame) {
  CFrameWidget widget;
  Place(&widget, {0, 0, 2, 2});
  ASSERT_EQ(widget.AddFrameRect({3, 0, 4, 3}, 0), kResultSuccess);  // outside the present size
  // The frame rectangle was stored unclipped while the widget was 2 x 2, so growing brings column
  // 3 into view.
  widget.SetSize(4, 3, 0);
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "fffF|fffF|fffF|");
  widget.SetKeepFrameOnResize(0);
  // Passing through 4 x 2 makes both calls real changes of size and ends at the 4 x 3 that Drawn
  // compares.
  widget.SetSize(4, 2, 0);
  widget.SetSize(4, 3, 0);
  EXPECT_TRUE(widget.GetFrameRegion().IsEmpty());
  EXPECT_EQ(Drawn(widget, 255, 0xFFFFFFFF, 0xFF000000), "ffff|ffff|ffff|");
}

TEST(FrameWidget, ItsFrameColourChunk) {
  // Empties the recorded message boxes, so that the last check counts those of this test alone.
  plat::HeadlessDialogs::Reset();
  test_resources::ResourceFileBuilder file;
  file.Entry(Chunks::TagOf("fmwg"), 5, u"Grid", Chunks().Int("frcl", 0xFF112233).Int("colr", 0x00000000).Block());
  vCMemFile stream;
  file.WriteTo(stream);
  ResourceFileIndex index;
  ASSERT_EQ(index.Read(&stream), kResultSuccess);
  stream.Rewind();
  CFrameWidget* grid = CFrameWidget::NewByName(vCString(u"Grid"), &stream, &index);
  ASSERT_NE(grid, nullptr);
  uint32_t colour = 0;
  grid->GetFrameColour(&colour);
  EXPECT_EQ(colour, 0xFF112233u);
  // The variable still holds the frame colour here, so reading 0 shows that GetColour wrote it.
  grid->GetColour(&colour);
  EXPECT_EQ(colour, 0u);
  delete grid;
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

}  // namespace
