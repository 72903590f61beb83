/*
 * Tests the resize pane by opening it through the UI manager over a test backbone that collects
 * what the pane sends. The cases set the size entry or the anchor directly, then check the resize
 * record, the sent changes or the widgets' geometry. The painting is 1000 by 600, and the expected
 * offsets and proportions follow from that.
 */
#include "app/ui/panes/resize_pane.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/ui/command_test_support.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/panes/canvas_pane_test_support.h"
#include "app/ui/ui_test_support.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/widget.h"

namespace {

class ResizePaneTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    ui_.SetDelegate(&delegate_);
    // Both titles end in three dots, as menu texts do, so that the title checks show SetMode
    // removing them.
    ui_.SetStringTable(ui_test::NewStringTable(
        {{resize_pane::kResizeTitle, u"Resize Painting..."}, {resize_pane::kCropTitle, u"Crop or Expand Canvas..."}}));
  }
  // Some tests leave their pane open. It is dismissed and flushed while the delegate is still set,
  // and only then does the base class tear down.
  void TearDown() override {
    if (CTN5Pane* pane = ui_.GetPane(resize_pane::kPaneId)) (void)pane->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    ui_.SetDelegate(nullptr);
    ResourceControlTest::TearDown();
  }
  // Gives null when no pane opened or it has another type.
  CTN2ResizePane* Open(int32_t mode) {
    (void)ui_.OpenPane(resize_pane::kPaneId, mode, 0, nullptr, 0, nullptr);
    return dynamic_cast<CTN2ResizePane*>(ui_.GetPane(resize_pane::kPaneId));
  }
  static std::u16string Title(CTN2ResizePane* pane) {
    vCString text;
    if (auto* title = dynamic_cast<CTxWidget*>(pane->GetRootWidget()->FindById(kPaneTitleTextId))) title->GetText(text);
    return text.c_str();
  }

  canvas_pane_test::PaintingBackbone backbone_;
  ui_test::KeepingDelegate delegate_;
};

// Calls FillResizeRecord directly, so the numbers are checked without anything being sent.
TEST_F(ResizePaneTest, TheRecordCarriesTheSizeTheModeAndTheAnchorsOffsets) {
  struct Case {
    int32_t mode;
    float anchor_x, anchor_y;
    int32_t width, height;
    CanvasResizeRecord expected;
  };
  // The two reserved fields are left out here, because the test compares them with the live size
  // entry's resolution and unit.
  const auto record = [](int32_t w, int32_t h, int32_t stretch, int32_t x, int32_t y) {
    CanvasResizeRecord r;
    r.newWidth = w;
    r.newHeight = h;
    r.stretch = stretch;
    r.offsetX = x;
    r.offsetY = y;
    r.smoothing = 1;
    return r;
  };
  // More of the sums: 1103 by 603 gives 51.5 and 1.5, which round to 52 and 2. The width 40000 is
  // first clamped to 32000, so its offset is 0.25 * (32000 - 1000) = 7750 and not 9750.
  const Case cases[] = {
      // Centred and grown by 101: round(50.5) is 50, halves going to even.
      {1, 0.5f, 0.5f, 1101, 600, record(1101, 600, 0, 50, 0)},
      {1, 0.5f, 0.5f, 1103, 603, record(1103, 603, 0, 52, 2)},
      {1, 1.0f, 1.0f, 800, 500, record(800, 500, 0, -200, -100)},
      {1, 0.0f, 1.0f, 1200, 700, record(1200, 700, 0, 0, 100)},
      {1, 0.25f, 0.0f, 40000, 600, record(32000, 600, 0, 7750, 0)},
      // Scaled, the paint has no offset.
      {0, 1.0f, 1.0f, 2000, 1200, record(2000, 1200, 1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    CTN2ResizePane* pane = Open(c.mode);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetMeasure(), nullptr);
    EXPECT_EQ(pane->GetMeasure()->GetReferenceSize(), (Point{1000, 600}));
    pane->GetMeasure()->SetValues(1, 0, c.width, c.height);
    // The anchor is set after the size, because a layout that becomes too wide would put it back
    // to the centre.
    pane->SetAnchor(c.anchor_x, c.anchor_y);
    CanvasResizeRecord made;
    ASSERT_TRUE(pane->FillResizeRecord(backbone_.painting, &made));
    EXPECT_EQ(made.newWidth, c.expected.newWidth);
    EXPECT_EQ(made.newHeight, c.expected.newHeight);
    EXPECT_EQ(made.stretch, c.expected.stretch);
    EXPECT_EQ(made.offsetX, c.expected.offsetX);
    EXPECT_EQ(made.offsetY, c.expected.offsetY);
    EXPECT_EQ(made.smoothing, 1);
    EXPECT_EQ(std::bit_cast<float>(made.reserved[0]), pane->GetMeasure()->GetResolution());
    EXPECT_EQ(made.reserved[1], pane->GetMeasure()->GetUnit());
    (void)pane->Dismiss(0, 1, kPaneResultCancel);
    // The closed pane is flushed so that the next case opens a new one with a fresh size entry.
    ui_.FlushClosedPanes();
  }
  EXPECT_TRUE(backbone_.resizes.empty()) << "cancel sends nothing";
}

// Three panes are opened in turn over one backbone whose lists keep growing, so the checks for an
// empty list also cover the panes before.
TEST_F(ResizePaneTest, OKSendsTheResizeOrOnlyWhatChanged) {
  CTN2ResizePane* pane = Open(1);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Title(pane), u"Crop or Expand Canvas") << "the menu's dots go";
  (void)pane->Dismiss(0, 1, kPaneResultOK);
  ui_.FlushClosedPanes();
  EXPECT_TRUE(backbone_.resizes.empty());
  EXPECT_TRUE(backbone_.resolutions.empty());
  EXPECT_TRUE(backbone_.units.empty()) << "a painting without a unit takes none it was not given";

  pane = Open(0);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Title(pane), u"Resize Painting");
  pane->GetMeasure()->SetResolution(300);
  (void)pane->Dismiss(0, 1, kPaneResultOK);
  ui_.FlushClosedPanes();
  EXPECT_TRUE(backbone_.resizes.empty()) << "the same size is no resize";
  EXPECT_EQ(backbone_.resolutions, (std::vector<float>{300.0f}));

  pane = Open(0);
  // With a new size the resize record is sent, and mode 0 marks it as a stretch.
  pane->GetMeasure()->SetValues(1, 0, 2000, 1200);
  (void)pane->Dismiss(0, 1, kPaneResultOK);
  ASSERT_EQ(backbone_.resizes.size(), 1u);
  EXPECT_EQ(backbone_.resizes[0].newWidth, 2000);
  EXPECT_EQ(backbone_.resizes[0].stretch, 1);
}

TEST_F(ResizePaneTest, TheThumbnailMovesInsideAGrownFrameAndCoversAShrunkOne) {
  CTN2ResizePane* pane = Open(1);
  ASSERT_NE(pane, nullptr);
  CWidget* frame = pane->GetFrame();
  CWidget* thumbnail = pane->GetThumbnail();
  // The frame becomes 179 by 134 and the thumbnail 149 by 89, which leaves a room of 30 by 45. The
  // room must be positive for the range checks and for the division by room_x further down.
  pane->GetMeasure()->SetValues(1, 1, 1200, 900);
  const int32_t room_x = frame->GetWidth() - thumbnail->GetWidth();
  const int32_t room_y = frame->GetHeight() - thumbnail->GetHeight();
  ASSERT_GT(room_x, 0);
  ASSERT_GT(room_y, 0);
  int32_t low = -1;
  int32_t high = -1;
  pane->DragRange(1, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, room_x);
  // Each menu entry's place, and the anchor it stands for.
  const float places[9][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
  for (int32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    pane->MoveToAnchorItem(resize_pane::kFirstAnchorItem + i);
    // Exact equality is right here, since the anchor is copied from a table and not worked out
    // from pixels.
    EXPECT_EQ(pane->GetAnchorX(), places[i][0]);
    EXPECT_EQ(pane->GetAnchorY(), places[i][1]);
    // Repeats the pane's way of halving each side before subtracting; halving the difference could
    // be one pixel off.
    const auto expected = [](float where, int32_t frame_side, int32_t thumb_side) {
      return where == 0.0f ? 0 : where == 1.0f ? frame_side - thumb_side : frame_side / 2 - thumb_side / 2;
    };
    EXPECT_EQ(thumbnail->GetPosition().x, expected(places[i][0], frame->GetWidth(), thumbnail->GetWidth()));
    EXPECT_EQ(thumbnail->GetPosition().y, expected(places[i][1], frame->GetHeight(), thumbnail->GetHeight()));
  }
  // A place between gives a fraction.
  (void)thumbnail->SetPosition(room_x / 4, 0, 0);
  // With a room of 30 the thumbnail stands at 30 / 4 = 7, so the anchor is 7 / 30, about 0.233.
  pane->AnchorFromThumbnail();
  EXPECT_NEAR(pane->GetAnchorX(), static_cast<float>(room_x / 4) / room_x, 1e-6f);

  // Shrunk, the old painting covers the frame and moves left of its edge.
  pane->GetMeasure()->SetValues(1, 1, 800, 600);
  // At 800 by 600 the frame is 179 wide and the thumbnail 223, so x may run from -44 to 0.
  ASSERT_LT(frame->GetWidth(), thumbnail->GetWidth());
  pane->DragRange(1, &low, &high);
  EXPECT_EQ(low, frame->GetWidth() - thumbnail->GetWidth());
  EXPECT_EQ(high, 0);
  (void)thumbnail->SetPosition(frame->GetWidth() - thumbnail->GetWidth(), 0, 0);
  pane->AnchorFromThumbnail();
  EXPECT_FLOAT_EQ(pane->GetAnchorX(), 1.0f) << "the right edges meet";
}

TEST_F(ResizePaneTest, ACanvasTooWideToShowHidesTheThumbnailAndCentresTheAnchor) {
  CTN2ResizePane* pane = Open(1);
  ASSERT_NE(pane, nullptr);
  CWidget* too_wide = pane->GetContentWidget()->FindById(resize_pane::kTooWideText);
  ASSERT_NE(too_wide, nullptr);
  EXPECT_FALSE(too_wide->IsVisible());
  // Starts away from the centre, so that the return to one half can be seen.
  pane->SetAnchor(1.0f, 0.0f);
  // A height of 60 is below the preview's limit and is not scaled down, so the frame would need
  // the full 32000 in width.
  pane->GetMeasure()->SetValues(1, 1, 32000, 60);
  EXPECT_TRUE(too_wide->IsVisible());
  EXPECT_FALSE(pane->GetThumbnail()->IsVisible());
  EXPECT_EQ(pane->GetAnchorX(), 0.5f);
  EXPECT_EQ(pane->GetAnchorY(), 0.5f);
  // Back at the painting's size the frame is only 223 wide, so the notice goes and the thumbnail
  // returns.
  pane->GetMeasure()->SetValues(1, 1, 1000, 600);
  EXPECT_FALSE(too_wide->IsVisible());
  EXPECT_TRUE(pane->GetThumbnail()->IsVisible());
}

}  // namespace
