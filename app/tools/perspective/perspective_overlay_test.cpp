/*
 * Checks the overlay from the set's side and from the widget's: which sets show and take the
 * pointer, what the mask holds after a render, and how the mask tints a target image. The fixture
 * joins a canvas, a set and a registered widget of the same size, so mask positions equal view
 * positions. Tests that call RenderMask directly rebuild the wall mappings first, a step
 * InstallViewHooks does by itself. Pixels are read back through navigators, and whole masks are
 * compared by content or by their sum.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/canvas.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/tools/perspective/perspective_tool.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/mask_widget.h"

namespace {

// A set on a canvas of 400 x 300 shown at zoom 1, over an overlay widget of
// the view's size.
class PerspectiveOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.width = 400;
    canvas.height = 300;
    canvas.zoom = 1.0f;
    canvas.viewRect = Rect{0, 0, 400, 300};
    set.SetCanvas(&canvas);
    ASSERT_EQ(widget->SetSize(400, 300, 0), kResultSuccess);
    SetPerspectiveOverlayWidget(widget);
  }
  void TearDown() override {
    // The order matters: the set can only take its handlers off while the widget is still
    // registered, and the widget is destroyed after nothing refers to it.
    set.ReleaseOverlay();
    SetPerspectiveOverlayWidget(nullptr);
    // The tool is declared last and so destroyed first; the canvas must not keep pointing at it.
    canvas.currentTool = nullptr;
    widget->destroy(1);
  }
  // The mask's bytes after a render.
  std::vector<uint8_t> Mask() {
    // An ASSERT cannot be used in a function that returns a value, hence EXPECT.
    EXPECT_EQ(set.RenderMask(), kResultSuccess);
    std::vector<uint8_t> out;
    CImNav8 nav(widget->GetImage());
    for (int32_t y = 0; y < nav.GetHeight(); ++y) out.insert(out.end(), nav.GetRow(y), nav.GetRow(y) + nav.GetWidth());
    return out;
  }
  // Signed, so that the difference of two sums may be negative.
  static int64_t Total(const std::vector<uint8_t>& mask) {
    int64_t sum = 0;
    for (uint8_t b : mask) sum += b;
    return sum;
  }

  CCanvas canvas;
  CPerspectiveManager set;
  CMaskWidget* widget = new CMaskWidget();
  CPerspectiveTool tool;
};

TEST_F(PerspectiveOverlayTest, TheWidgetShowsAVisibleSetAndTakesThePointerOnlyWithThePerspectiveTool) {
  ASSERT_EQ(set.SetupDefault(0), kResultSuccess);
  set.opacity = 0.5f;
  ASSERT_EQ(set.InstallViewHooks(0), kResultSuccess);
  EXPECT_EQ(widget->IsVisible(), 0) << "a hidden set";
  EXPECT_EQ(widget->GetHitOpacity(), 256u);
  set.visible = 1;
  ASSERT_EQ(set.InstallViewHooks(0), kResultSuccess);
  EXPECT_EQ(widget->IsVisible(), 1);
  EXPECT_EQ(widget->GetHitOpacity(), 256u) << "lets the pointer through to the painting tools";
  // 0.5 * 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(widget->GetOpacity(), 128u);
  canvas.currentTool = &tool;
  ASSERT_EQ(set.InstallViewHooks(0), kResultSuccess);
  EXPECT_EQ(widget->GetHitOpacity(), 0u);
  // Putting the tool away gives the pointer back to the canvas.
  EXPECT_EQ(tool.Deactivate(), kResultSuccess);
  EXPECT_EQ(widget->GetHitOpacity(), 256u);
}

TEST_F(PerspectiveOverlayTest, TheMaskHoldsTheLinesAndTheGridFollowsItsDivisions) {
  ASSERT_EQ(set.SetupDefault(0), kResultSuccess);
  set.visible = 1;
  set.RebuildWallMappings();
  const std::vector<uint8_t> four = Mask();
  EXPECT_GT(Total(four), 0);
  // The vanishing point's star is drawn at full strength.
  const Vec2 v = canvas.NormalizedToView(set.points.data[0]->location);
  const int32_t x = static_cast<int32_t>(std::lround(v.x));
  const int32_t y = static_cast<int32_t>(std::lround(v.y));
  // The star's centre is rounded to a whole pixel, so the test leaves room below 255 for a line
  // that passes slightly beside it.
  EXPECT_GE(four[static_cast<size_t>(y) * 400 + static_cast<size_t>(x)], 200);
  // Divisions of 0 and 1 both give no converging lines and no finer depth
  // lines; 4 gives some.
  set.gridU = set.gridV = 1;
  const std::vector<uint8_t> one = Mask();
  set.gridU = set.gridV = 0;
  const std::vector<uint8_t> none = Mask();
  EXPECT_EQ(one, none);
  EXPECT_GT(Total(four), Total(one));
}

TEST_F(PerspectiveOverlayTest, AWallWhoseVanishingPointLiesOnItsEdgeDrawsNoGrid) {
  ASSERT_EQ(set.SetupDefault(2), kResultSuccess);  // one vanishing point, no walls
  set.visible = 1;
  CPerspectiveManager::CPerspWall* wall = set.points.data[0]->AddWall();
  ASSERT_NE(wall, nullptr);
  const Vec2 v = set.points.data[0]->location;
  // Both ends share the vanishing point's y, so its distance to the edge's line is 0 and
  // RenderWall returns before the grid and the fill.
  wall->endA = Vec2{v.x - 0.2f, v.y};
  wall->endB = Vec2{v.x + 0.2f, v.y};
  set.RebuildWallMappings();
  const std::vector<uint8_t> flat = Mask();
  set.points.data[0]->RemoveWall(0);
  const std::vector<uint8_t> bare = Mask();
  // Only the edge (along the horizon) adds to the bare set.
  EXPECT_GE(Total(flat), Total(bare));
  // The limit equals 200 pixels at full strength, room for thin lines but not for a filled area.
  EXPECT_LT(Total(flat) - Total(bare), 255 * 200);
}

TEST_F(PerspectiveOverlayTest, DrawingTintsByTheMaskAndKeepsTheTargetsAlpha) {
  set.visible = 1;
  set.colour = 0xFFFF8020u;
  ASSERT_EQ(set.InstallViewHooks(0), kResultSuccess);
  CImage8* mask = widget->GetImage();
  ASSERT_NE(mask, nullptr);
  {
    CImNav8 nav(mask);
    // Replaces the rendered lines with two known bytes, so the expected colours can be worked out
    // by hand.
    for (int32_t yy = 0; yy < nav.GetHeight(); ++yy) std::fill_n(nav.GetRow(yy), nav.GetWidth(), uint8_t{0});
    nav.GetRow(10)[10] = 255;
    nav.GetRow(10)[11] = 127;
  }
  CImage target(400, 300);
  ASSERT_EQ(target.HasPixels(), 1);
  CImNav pixels(&target);
  pixels.Fill(0x80000000u);
  const Rect area{0, 0, 40, 40};
  // No tool is current on the canvas, so no handles or highlight mix with the tint.
  ASSERT_EQ(CPerspectiveManager::DrawOverlay(&set, widget, area, &target, 255), kResultSuccess);
  EXPECT_EQ(pixels.GetRow(10)[10], 0x80FF8020u) << "full coverage replaces the colour";
  EXPECT_EQ(pixels.GetRow(10)[12], 0x80000000u) << "no coverage leaves it";
  const CPixel half = pixels.GetRow(10)[11];
  EXPECT_EQ(half >> 24, 0x80u);
  // A mask byte of 127 gives a source alpha of 255 * 128 / 256 = 127 and a weight of 127, which
  // moves red from 0 to 127.
  EXPECT_NEAR(static_cast<int32_t>((half >> 16) & 0xFF), 128, 2);
  // Alpha 0 draws nothing.
  pixels.Fill(0x80000000u);
  ASSERT_EQ(CPerspectiveManager::DrawOverlay(&set, widget, area, &target, 0), kResultSuccess);
  EXPECT_EQ(pixels.GetRow(10)[10], 0x80000000u);
}

}  // namespace
