// The floating sticker sheet: the sheet's layout fitted into its pane, one
// cell per sticker where the sheet has it, the shadow toggle from the sheet,
// a click on a cell asking the sticker manager to place that sticker, the
// peel's frames, and a drag out carrying the sticker in a window of its own,
// the cursor hidden, to where the button comes up.
#include "app/ui/panes/floating_sticker_sheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/document/sticker_manager.h"
#include "app/layers/sticker_test_support.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control_test_support.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/ui_test_support.h"
#include "framework/core/app_services.h"
#include "framework/imaging/image.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "platform/clock.h"

namespace {

namespace fs = floating_sheet;

// Each expected size is the scaled layout plus 2 pixels across and 45 down, then raised to the
// least side of 180. 300 x 1200 at 0.5 gives 150 x 600, so the width 152 becomes 180 and the
// height is 645. 40 x 30 stays at scale 1: small layouts are not enlarged.
TEST(FloatingStickerSheetLayout, TheSheetIsFittedIntoSixHundredSquareAndThePaneKeepsItsLeastSize) {
  struct Case {
    Point layout;
    float scale;
    int32_t width;
    int32_t height;
  };
  const Case cases[] = {
      {{600, 600}, 1.0f, 602, 645},
      {{1200, 600}, 0.5f, 602, 345},
      {{300, 1200}, 0.5f, 180, 645},
      {{40, 30}, 1.0f, 180, 180},
  };
  for (const Case& c : cases) {
    const fs::SheetFit fit = fs::FitSheetLayout(c.layout);
    EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.layout.x << " x " << c.layout.y;
    EXPECT_EQ(fit.width, c.width) << c.layout.x << " x " << c.layout.y;
    EXPECT_EQ(fit.height, c.height) << c.layout.x << " x " << c.layout.y;
  }
  // A cell is the sticker's size at the scale, centred on its grid position.
  const Rect cell = fs::CellRect(Point{101, 60}, Vec2{0.25f, 0.5f}, 0.5f, Point{600, 300});
  // 101 at half scale is 50.5, and the cell rounds it up to 51.
  EXPECT_EQ(cell.right - cell.left, 51);
  EXPECT_EQ(cell.bottom - cell.top, 30);
  // The centre is 0.25 of the 600 wide area, 150; half of the odd width 51 is taken as 25, so the
  // spare pixel falls on the right.
  EXPECT_EQ(cell.left, 150 - 25);
  EXPECT_EQ(cell.top, 150 - 15);
}

// Rows are stepped by the stored row bytes, not width times 4, because a row may be longer than
// its pixels. The result is a 32-bit value with alpha in the top byte.
uint32_t PeelPixel(const CImage& image, int32_t x, int32_t y) {
  return reinterpret_cast<const uint32_t*>(image.GetPixels() + static_cast<intptr_t>(y) * image.GetStoredRowBytes())[x];
}

void FillPeel(CImage* image, uint32_t colour) {
  for (int32_t y = 0; y < image->GetHeight(); ++y) {
    for (int32_t x = 0; x < image->GetWidth(); ++x) {
      reinterpret_cast<uint32_t*>(image->GetPixels() + static_cast<intptr_t>(y) * image->GetStoredRowBytes())[x] = colour;
    }
  }
}

// With a 20 x 20 picture and a fold of 10, the fold runs through the pixels whose x + y is 29. The
// peeled pixels checked here have sums of 32 and 38. Mirrored over that line the corner (19, 19)
// lands on (10, 10), so the flap does not reach (5, 5) or (0, 19).
TEST(FloatingStickerPeel, TheFoldMovesInFromTheCornerAndTheFlapShowsItsTintedBack) {
  CImage source(20, 20);
  FillPeel(&source, 0xFF0000FFu);
  CImage frame(20, 20);
  ASSERT_TRUE(fs::DrawPeelFrame(&frame, &source, 10));
  EXPECT_EQ(PeelPixel(frame, 5, 5), 0xFF0000FFu) << "beyond the fold's reach";
  EXPECT_EQ(PeelPixel(frame, 0, 19), 0xFF0000FFu) << "left of it";
  EXPECT_EQ(PeelPixel(frame, 19, 19), 0u) << "the corner is peeled off";
  EXPECT_EQ(PeelPixel(frame, 15, 17), 0u);
  // On the fold the flap lies over the sticker: its back 181/256 of the
  // way to (200, 200, 224).
  EXPECT_EQ(PeelPixel(frame, 19, 10), 0xFF8D8DEAu);
  // Red and green go from 0 to 200 * 181 / 256 = 141, which is 8D. Blue goes from 255 toward 224
  // by 31 * 181 / 256 = 21.9, cut to 21, which leaves 234, or EA. Rounding the blue step the other
  // way would give E9.
  EXPECT_EQ(PeelPixel(frame, 14, 15), 0xFF8D8DEAu);
  // A back of exactly that colour keeps it.
  FillPeel(&source, 0xFFC8C8E0u);
  // The frame still holds the previous peel, so this also relies on each call redrawing the target
  // in full.
  ASSERT_TRUE(fs::DrawPeelFrame(&frame, &source, 10));
  EXPECT_EQ(PeelPixel(frame, 19, 10), 0xFFC8C8E0u);

  // A smaller source stands at the bottom right; outside it is cleared.
  CImage small(10, 10);
  FillPeel(&small, 0xFF0000FFu);
  // A fold of 0 peels nothing. The 10 x 10 source covers x and y from 10 to 19, so (15, 5) is
  // above it and must lose the colour left there by the last frame.
  ASSERT_TRUE(fs::DrawPeelFrame(&frame, &small, 0));
  EXPECT_EQ(PeelPixel(frame, 2, 2), 0u);
  EXPECT_EQ(PeelPixel(frame, 15, 5), 0u);
  EXPECT_EQ(PeelPixel(frame, 15, 15), 0xFF0000FFu);
  CImage empty;
  EXPECT_FALSE(fs::DrawPeelFrame(&frame, &empty, 3));
}

TEST(FloatingStickerDragPicture, TheStickerAsItLandsAtItsShareOfTheLargestSideAtMost300WithTheToggledShadow) {
  CStickerSheet* sheet = sticker_test::MakeSheet({{200, 100}, {400, 300}, {60, 40}}, 0x73, 0xFF20C040u);
  ASSERT_EQ(sheet->GetMaxStickerSize(), (Point{400, 300}));
  struct Case {
    int32_t index;
    int32_t shadow;
    Point sticker;  // the sticker's own part of the picture
  };
  // The largest side, 400, drawn at 300: each sticker at three quarters.
  const Case cases[] = {{1, 0, {300, 225}}, {0, 0, {150, 75}}, {2, 0, {45, 30}}, {0, 1, {150, 75}}};
  // The scale comes from the sheet's largest side, not from the sticker drawn: 60 x 40 is far
  // below 300 pixels and still shrinks to 45 x 30, so the stickers keep their sizes relative to
  // each other.
  for (const Case& c : cases) {
    CImage* picture = fs::RenderDragPicture(sheet, c.index, c.shadow);
    ASSERT_NE(picture, nullptr) << c.index;
    if (c.shadow == 0) {
      // The picture is the sticker with a pixel or two of edge.
      EXPECT_GE(picture->GetWidth(), c.sticker.x) << c.index;
      EXPECT_LE(picture->GetWidth(), c.sticker.x + 3) << c.index;
      EXPECT_GE(picture->GetHeight(), c.sticker.y) << c.index;
      EXPECT_LE(picture->GetHeight(), c.sticker.y + 3) << c.index;
      // Without a shadow the far corner lies in the edge around the sticker, so its alpha must be
      // zero.
      EXPECT_EQ(PeelPixel(*picture, picture->GetWidth() - 1, picture->GetHeight() - 1) >> 24, 0u);
    } else {
      // The shadow reaches past the sticker's corner, down and right.
      EXPECT_GT(picture->GetWidth(), c.sticker.x + 6);
      EXPECT_GT(picture->GetHeight(), c.sticker.y + 6);
      // Eight pixels in from the far corner is a spot where only the shadow can have left any
      // alpha.
      const uint32_t past = PeelPixel(*picture, picture->GetWidth() - 8, picture->GetHeight() - 8);
      EXPECT_GT(past >> 24, 0u) << std::hex << past;
      EXPECT_LT(past & 0xFFFFFFu, 0x404040u) << std::hex << past << ": dark";
    }
    // The caller owns the returned picture and has to destroy it.
    picture->destroy(1);
  }
  // The sheet has stickers 0 to 2, so 3 is the first index past the end.
  EXPECT_EQ(fs::RenderDragPicture(sheet, 3, 1), nullptr) << "no such sticker";
  EXPECT_EQ(fs::RenderDragPicture(nullptr, 0, 1), nullptr);
  sheet->Release();
}

// The manager the pane asks: the one sheet it knows, and the placements
// asked of it.
class OneSheetManager : public CStickerManager {
 public:
  explicit OneSheetManager(CStickerSheet* sheet) : CStickerManager(nullptr), sheet_(sheet) {}
  CStickerSheet* FindSheet(const uint8_t* guid) const override {
    // A null GUID is turned away before the comparison and counts as not found.
    return guid != nullptr && sheet_->SameGuid(guid) ? sheet_ : nullptr;
  }
  // The index is 3 rather than 0 so that a placement request carrying it can only have got it from
  // this lookup, not from a field left at zero.
  int32_t IndexOfSheet(const CStickerSheet* sheet) const override { return sheet == sheet_ ? 3 : -1; }

 private:
  // Borrowed: the fixture holds the reference and releases it after the manager is destroyed.
  CStickerSheet* sheet_;
};

// Stands in for the application around the pane. The UI manager opens panes for one sheet of three
// stickers, and the fake backbone answers what the pane asks and records the placements, so the
// tests check requests rather than a painting.
class FloatingStickerSheetTest : public control_test::ResourceControlTest {
 protected:
  void SetUp() override {
    ResourceControlTest::SetUp();
    sheet_ = sticker_test::MakeSheet({{200, 100}, {400, 300}, {60, 60}}, 0x71, 0xFF20C040u);
    // 1200 x 600 is fitted at 0.5, which makes the sticker area 600 x 300 and the pane 602 x 345.
    sheet_->SetSize(1200, 600);
    sheet_->SetName(vCString(u"Garden"));
    const Vec2 places[] = {{0.2f, 0.25f}, {0.5f, 0.5f}, {0.9f, 0.8f}};
    for (int32_t i = 0; i < 3; ++i) sheet_->GetStickerAt(i)->SetGridPosition(places[i]);
    manager_ = new OneSheetManager(sheet_);
    // The lambda reads manager_ and zoom_ when a message arrives, so a test may change either one
    // after the set-up, even with the pane open.
    backbone_.answer = [this](uint32_t message, int64_t param, int32_t set) -> ResultCode {
      if (message == sticker_msg::kStickerManager && set == 0) {
        *reinterpret_cast<CStickerManager**>(param) = manager_;
      } else if (message == fs::kViewZoom && set == 0) {
        *reinterpret_cast<float*>(param) = zoom_;
      } else if (message == fs::kViewRotation && set == 0) {
        *reinterpret_cast<float*>(param) = 0.125f;
      } else if (message == sticker_msg::kPlaceSticker) {
        // The record belongs to the sender, so a copy is kept for checking after the call has
        // returned.
        placed_.push_back(*reinterpret_cast<StickerSheetQuery*>(param));
      }
      // Other messages also succeed, with nothing written, so the sender's variable keeps the
      // value it had.
      return kResultSuccess;
    };
  }
  // The order matters: the panes reach the sheet through the manager, and the manager holds a bare
  // pointer to the sheet. So the panes are dismissed and flushed first, then the manager goes,
  // then the sheet.
  void TearDown() override {
    for (int32_t i = 0; i < ui_.GetPaneList().count; ++i) (void)ui_.GetPaneList().data[i]->Dismiss(0, 1, 0);
    ui_.FlushClosedPanes();
    manager_->destroy(1);
    sheet_->Release();
    ResourceControlTest::TearDown();
  }
  // Null when no pane is open for the sheet's GUID, which is how the tests check that it has
  // closed.
  CTN3FloatingStickerSheet* Shown() {
    return dynamic_cast<CTN3FloatingStickerSheet*>(ui_.FindFloatingStickerSheet(ParamFromPointer(sheet_->GetGuid())));
  }
  // Sends the click message straight to the pane, with the cell's button as sender, so no press is
  // dispatched and no drag can start. A failed assertion here leaves only this helper, not the
  // test that called it.
  void Click(CTN3FloatingStickerSheet* pane, int32_t cell) {
    CWidget* widget = pane->GetCell(cell);
    ASSERT_NE(widget, nullptr);
    Point at{2, 2};
    // The point's address travels as two 32-bit halves; it is a local, so it is valid only while
    // the message is being handled.
    const int64_t param = ParamFromPointer(&at);
    (void)pane->HandleMessage(pane_msg::kControlClicked, CellButton(pane, cell), ParamLow(param), ParamHigh(param), 1);
  }
  static vCCmdTarget* CellButton(CTN3FloatingStickerSheet* pane, int32_t cell) {
    return pane->GetCellButton(cell);
  }

  ui_test::FakeBackbone backbone_;
  CStickerSheet* sheet_ = nullptr;
  OneSheetManager* manager_ = nullptr;
  float zoom_ = 1.0f;
  std::vector<StickerSheetQuery> placed_;
};

TEST_F(FloatingStickerSheetTest, TheSheetShowsOnceWithACellPerStickerWhereTheSheetHasIt) {
  // Set before the pane is shown, because the toggle takes its first state from the sheet.
  sheet_->SetShadowDefault(0);
  ui_.ShowFloatingStickerSheet(ParamFromPointer(sheet_->GetGuid()));
  CTN3FloatingStickerSheet* pane = Shown();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(pane->GetSheetTitle(), vCString(u"Garden"));
  EXPECT_EQ(pane->GetContentWidget()->GetWidth(), 602);
  EXPECT_EQ(pane->GetContentWidget()->GetHeight(), 345);
  ASSERT_EQ(pane->GetCellCount(), 3);
  // The 400 x 300 sticker in the middle of the 600 x 300 area, at half size.
  CWidget* middle = pane->GetCell(1);
  EXPECT_EQ(middle->GetWidth(), 200);
  EXPECT_EQ(middle->GetHeight(), 150);
  EXPECT_EQ(middle->GetPosition().x, 300 - 100);
  EXPECT_EQ(middle->GetPosition().y, 150 - 75);
  auto* picture = dynamic_cast<CImWidget*>(middle);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->GetImage(), nullptr) << "the sticker's picture";
  ASSERT_NE(pane->GetShadowToggle(), nullptr);
  EXPECT_EQ(pane->GetShadowToggle()->GetState(), 0) << "the sheet casts no shadow";

  // Asked again, the same pane comes back; closed, it goes.
  ui_.ShowFloatingStickerSheet(ParamFromPointer(sheet_->GetGuid()));
  EXPECT_EQ(Shown(), pane);
  // Finding the same pane again would not reveal a second one further down the list, so the panes
  // of this type are counted.
  int32_t sheets = 0;
  for (int32_t i = 0; i < ui_.GetPaneList().count; ++i)
    sheets += dynamic_cast<CTN3FloatingStickerSheet*>(ui_.GetPaneList().data[i]) != nullptr ? 1 : 0;
  EXPECT_EQ(sheets, 1);
  ui_.CloseFloatingStickerSheet(ParamFromPointer(sheet_->GetGuid()));
  EXPECT_EQ(Shown(), nullptr);
}

TEST_F(FloatingStickerSheetTest, AClickAsksForTheStickerAtARandomSpotAtTheViewsSizeAndTurnWithTheToggle) {
  zoom_ = 2.0f;
  ui_.ShowFloatingStickerSheet(ParamFromPointer(sheet_->GetGuid()));
  CTN3FloatingStickerSheet* pane = Shown();
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(pane->GetShadowToggle(), nullptr);
  EXPECT_EQ(pane->GetShadowToggle()->GetState(), 1);
  Click(pane, 2);
  ASSERT_EQ(placed_.size(), 1u);
  EXPECT_EQ(placed_[0].sheetIndex, 3);
  EXPECT_TRUE(placed_[0].IsGuidZero()) << "a library sheet is named by its index";
  EXPECT_EQ(placed_[0].stickerIndex, 2);
  EXPECT_FLOAT_EQ(placed_[0].x, fs::kNoPoint);
  EXPECT_FLOAT_EQ(placed_[0].y, fs::kNoPoint);
  // The scale is the inverse of the view's zoom: 1 / 2.0 = 0.5.
  EXPECT_FLOAT_EQ(placed_[0].scale, 0.5f) << "the sticker keeps its size on screen";
  EXPECT_FLOAT_EQ(placed_[0].rotation, 0.125f);
  EXPECT_EQ(placed_[0].shadow, 1);

  // With the toggle off, no shadow.
  (void)pane->GetShadowToggle()->SetState(0, 0);
  // The toggle is read at each click, so a change made while the pane is open applies to the next
  // sticker.
  Click(pane, 0);
  ASSERT_EQ(placed_.size(), 2u);
  EXPECT_EQ(placed_[1].stickerIndex, 0);
  EXPECT_EQ(placed_[1].shadow, 0);
}

TEST_F(FloatingStickerSheetTest, ACellDraggedOutPeelsAndRidesInAWindowToWhereTheButtonComesUp) {
  ui_.ShowFloatingStickerSheet(ParamFromPointer(sheet_->GetGuid()));
  CTN3FloatingStickerSheet* pane = Shown();
  ASSERT_NE(pane, nullptr);
  CWidget* cell = pane->GetCell(1);
  ASSERT_NE(cell, nullptr);
  auto* backdrop = dynamic_cast<CBackdrop*>(cell->GetRootBackdrop());
  ASSERT_NE(backdrop, nullptr);
  (void)backdrop->SetSize(1000, 1000, 0);
  const int32_t children = cell->GetParent()->GetChildCount();
  Point local{cell->GetWidth() / 2, cell->GetHeight() / 2};
  Point at = local;
  cell->LocalToRoot(&at);
  // The conversions work in place: from here on local holds the press point in screen coordinates,
  // and at holds the same point in the root's.
  cell->LocalToScreen(&local);
  // The pointer goes 3 right and 2 down a pump step, 20 ms apart, for 40
  // steps; the peel takes the first 280 ms of them.
  app_.cursor = local;
  app_.button_down = true;
  int32_t step = 0;
  bool carried = false;
  bool hidden = false;
  int32_t carried_under_a_cursor = 0;
  ASSERT_EQ(app_.IsSystemCursorVisible(), 1);
  // Runs at each pump of the message loop and plays the user's hand during the drag. It must
  // advance the manual clock itself, or the 280 ms peel, which takes 14 steps of 20 ms, would not
  // finish.
  app_.hook = [&] {
    plat::ManualClock::Advance(20);
    // At step 41 the button comes up and the cursor is left where step 40 put it.
    if (++step > 40) {
      app_.button_down = false;
      return;
    }
    // Step 1 is about 3.6 pixels from the press, still within the threshold of 4; step 2 is about
    // 7.2 and starts the drag.
    app_.cursor = Point{local.x + 3 * step, local.y + 2 * step};
    carried = carried || pane->GetDragWindow() != nullptr;
    hidden = hidden || cell->IsVisible() == 0;
    if (pane->GetDragWindow() != nullptr && app_.IsSystemCursorVisible() != 0) ++carried_under_a_cursor;
  };
  backdrop->UpdateHover();
  CWidget* out = nullptr;
  (void)backdrop->DispatchLeftDown(&out, at);
  app_.button_down = false;
  // The hook captures this test's locals by reference, so it is removed before they go out of
  // scope.
  app_.hook = nullptr;

  EXPECT_TRUE(carried) << "the sticker rode in a window of its own";
  EXPECT_TRUE(hidden) << "the cell left the sheet while carried";
  EXPECT_EQ(carried_under_a_cursor, 0) << "the sticker stands for the cursor";
  EXPECT_EQ(app_.IsSystemCursorVisible(), 1) << "the cursor is back at the drop";
  EXPECT_FALSE(AreCursorsHiddenForScope());
  EXPECT_EQ(pane->GetDragWindow(), nullptr) << "the window goes at the drop";
  EXPECT_EQ(cell->IsVisible(), 1);
  EXPECT_EQ(cell->GetParent()->GetChildCount(), children) << "the peel's picture is gone";
  // Exactly one request: a drop must keep the click path from placing the sticker a second time.
  ASSERT_EQ(placed_.size(), 1u) << "dropped, not clicked";
  EXPECT_EQ(placed_[0].stickerIndex, 1);
  // 40 steps of 3 and 2 pixels make 120 and 80. The fixture does not convert view points to canvas
  // points, so the drop is expected in screen coordinates.
  EXPECT_FLOAT_EQ(placed_[0].x, static_cast<float>(local.x + 120));
  EXPECT_FLOAT_EQ(placed_[0].y, static_cast<float>(local.y + 80));
}

TEST_F(FloatingStickerSheetTest, NoSheetMakesNoPaneAndNoManagerPlacesNothing) {
  // A sheet the manager does not know: no pane.
  const uint8_t unknown[kStickerGuidBytes] = {0x72};
  ui_.ShowFloatingStickerSheet(ParamFromPointer(unknown));
  EXPECT_EQ(ui_.FindFloatingStickerSheet(ParamFromPointer(unknown)), nullptr);
  CTN3FloatingStickerSheet bare;
  // Called directly on a pane the UI manager did not make, to check the result code itself.
  EXPECT_EQ(bare.BuildForSheet(nullptr), kResultBadParameter);

  ui_.ShowFloatingStickerSheet(ParamFromPointer(sheet_->GetGuid()));
  CTN3FloatingStickerSheet* pane = Shown();
  ASSERT_NE(pane, nullptr);
  OneSheetManager* kept = manager_;
  // The backbone still reports success but hands out a null manager, so the pane has to check the
  // pointer and not just the result.
  manager_ = nullptr;
  Click(pane, 1);
  // Put back before the test ends, because TearDown destroys the manager through this member.
  manager_ = kept;
  EXPECT_TRUE(placed_.empty());
}

}  // namespace
