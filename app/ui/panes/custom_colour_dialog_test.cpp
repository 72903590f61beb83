// The custom colour dialog: the loupe kept inside the window, the region it
// captures near the window's edges, and OK that waits for a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/controls/control_test_support.h"
#include "app/ui/panes/custom_colour_dialog.h"
#include "app/ui/ui_test_support.h"
#include "framework/imaging/image.h"
#include "platform/dialogs.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace cc = custom_colour;

// Half of the 216 loupe is 108, so in a 400 x 300 window the centre can lie from 108 to 292 across
// and from 108 to 192 down. Points beyond that, negative ones included, land on the nearest limit.
TEST(CustomColourLoupe, TheLoupeStopsWithItsSideOnTheWindowsEdge) {
  const struct {
    int32_t x, y;
    int32_t want_x, want_y;
  } kPoints[] = {{0, 0, 108, 108}, {399, 299, 292, 192}, {200, 150, 200, 150}, {-50, 400, 108, 192}};
  for (const auto& p : kPoints) {
    int32_t x = p.x;
    int32_t y = p.y;
    EXPECT_TRUE(cc::ClampLoupeCentre(216, 216, 400, 300, &x, &y));
    EXPECT_EQ(x, p.want_x) << p.x << "," << p.y;
    EXPECT_EQ(y, p.want_y) << p.x << "," << p.y;
  }
  int32_t x = 10;
  int32_t y = 10;
  // A loupe of 216 has no place in a width of 200. The call answers false and leaves the caller's
  // x as it was.
  EXPECT_FALSE(cc::ClampLoupeCentre(216, 216, 200, 300, &x, &y)) << "a window narrower than the loupe";
  EXPECT_EQ(x, 10);
}

TEST(CustomColourLoupe, NearTheEdgeTheRegionIsClippedAndStretchedOverTheWholeSquare) {
  // Around (50, 60) the full square would be -58..158 by -48..168; clipping at 0 leaves 158 x 168.
  EXPECT_EQ(cc::CaptureRegion(50, 60, 400, 300), (Rect{0, 0, 158, 168}));
  EXPECT_EQ(cc::CaptureRegion(200, 150, 400, 300), (Rect{92, 42, 308, 258}));
  EXPECT_TRUE(cc::CaptureRegion(-500, 60, 400, 300).IsEmpty());
  // Red left of x 79, blue from there: the region's halves fill the square's.
  CImage window(400, 300);
  // The clipped region is 158 wide, so its middle is x 79. Stretched to 216 the colour change
  // falls at 108, and columns 10 and 206 lie well clear of any blending there.
  for (int32_t y = 0; y < 300; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(window.GetPixels() + static_cast<intptr_t>(y) * window.GetRowBytes());
    for (int32_t x = 0; x < 400; ++x) row[x] = x < 79 ? 0xFFFF0000u : 0xFF0000FFu;
  }
  CImage* square = cc::CaptureSquare(&window, cc::CaptureRegion(50, 60, 400, 300));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->GetWidth(), cc::kCaptureSide);
  EXPECT_EQ(square->GetHeight(), cc::kCaptureSide);
  const auto* row = reinterpret_cast<const uint32_t*>(square->GetPixels() + 100 * square->GetRowBytes());
  EXPECT_EQ(row[10] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(row[cc::kCaptureSide - 10] & 0xFFFFFFu, 0x0000FFu);
  // The square is a new image that belongs to the caller.
  square->destroy(1);
  EXPECT_EQ(cc::CaptureSquare(&window, Rect{}), nullptr);
}

class CustomColourDialogTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ASSERT_EQ(ui_.CreateManagers(), kResultSuccess);
    ui_.SetPaneAnimation(0);
  }
  void TearDown() override {
    // Goes from the end, so that a pane leaving the list does not shift the ones still to be
    // closed.
    for (int32_t i = ui_.GetPaneList().count - 1; i >= 0; --i) ui_.ClosePane(ui_.GetPaneList().data[i]);
    ui_.FlushClosedPanes();
    ResourceControlTest::TearDown();
  }
  ui_test::FakeBackbone backbone_;
};

TEST_F(CustomColourDialogTest, OKWaitsForAFileAndTheLoupeSitsInTheMainWindow) {
  tintora_test::TempFolder folder("custom_colour");
  ASSERT_EQ(ui_.OpenPane(cc::kPaneId, 0, 0, nullptr, 0, nullptr), kResultSuccess);
  auto* pane = dynamic_cast<CTN2CustomColour*>(ui_.GetPane(cc::kPaneId));
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetLoupe(), nullptr);
  EXPECT_EQ(pane->GetLoupe()->GetParent(), root_) << "over the main window";
  EXPECT_EQ(pane->GetLoupeCentre().x, 200);
  EXPECT_EQ(pane->GetLoupeCentre().y, 150);
  // The centre is clamped to (292, 108), which puts the frame at 292 - 108 = 184 to 400 and 0 to
  // 216.
  pane->MoveLoupe(0, 399, 0);
  EXPECT_EQ(pane->GetLoupe()->GetFrame(), (Rect{184, 0, 400, 216}));

  // OK without a file: the file dialog is cancelled, the dialog stays.
  plat::HeadlessDialogs::Reset();
  // Success here does not mean closed: with no file chosen the pane must still be shown and have
  // no target.
  EXPECT_EQ(pane->EndWithResult(kPaneResultOK), kResultSuccess);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(pane->GetTarget(), nullptr);

  // The file given, it closes with OK, the loupe goes and the picture is saved.
  const vCFRef file(vCString(folder.Path("Window.png").c_str()));
  pane->TakeTarget(file);
  EXPECT_FALSE(pane->IsShown());
  EXPECT_EQ(pane->GetLoupe(), nullptr);
  // The picture is saved after the pane has left the screen, so the closed panes are flushed
  // before the file is looked for.
  ui_.FlushClosedPanes();
  EXPECT_TRUE(std::filesystem::exists(folder.root() / "Window.png"));
  // A failed save is reported in a message box; any box recorded becomes a test failure with its
  // text.
  for (const auto& box : plat::HeadlessDialogs::MessageBoxes()) ADD_FAILURE() << vCString(box.text.c_str()).ToNarrow();
}

}  // namespace
