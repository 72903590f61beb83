/*
 * Drives the selection operations on a small fixture canvas and checks the mask cells, the active
 * flag, the outline bits and the drawn pixels they leave behind. The mask holds masked amounts, so
 * 0 is fully selected and 255 not selected at all. The fixture records messages, undo records and
 * commits in one log, which the tests clear just before the call whose traffic they check. The
 * outline tests follow the path of the display: the mask is filled, the outline bitmap is built
 * from it through the view, and the ants are then drawn from that bitmap without looking for edges
 * again. Time comes from a manual clock, so coalescing and throttling are exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "app/tools/selection/selection_test_support.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image_format_dispatch.h"

namespace {

using selection_test::SelectionFixture;

using SelectionMask = SelectionFixture;

// A selected square of cells [x0, x1) x [y0, y1); everything else masked.
void SelectSquare(SelectionFixture& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The upper bounds are exclusive: a square from 5 to 15 selects columns 5 to 14, and column 15
  // is already masked.
  f.FillMask([=](int32_t x, int32_t y) { return x >= x0 && x < x1 && y >= y0 && y < y1 ? 0 : 255; });
}

TEST_F(SelectionMask, WholeMaskEditsSetTheFlagAndMakeOneRecord) {
  ASSERT_EQ(kResultSuccess, SelectAllMask(&canvas));
  EXPECT_EQ(1, canvas.hasSelection);
  EXPECT_EQ(0, Masked(5, 5));
  std::vector<std::string> frame;
  // Only the notice, the undo entries and the commit are kept, because their order is the point:
  // the UI manager hears of the change first, then the snapshot opens, then it is committed. The
  // rfind at position 0 is a prefix test.
  for (const std::string& entry : log)
    if (entry == "ui FF0010B3" || entry.rfind("undo", 0) == 0 || entry == "commit") frame.push_back(entry);
  EXPECT_EQ((std::vector<std::string>{"ui FF0010B3", "undo 27", "commit"}), frame);
  // The snapshot has to span the whole 40 x 30 mask, since these edits can change every cell.
  EXPECT_EQ((Rect{0, 0, 40, 30}), document.undo.snapshots.at(0));

  // Deselect keeps every cell selected and turns the selection off; a
  // second deselect has nothing to do.
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 200; });
  ASSERT_EQ(kResultSuccess, ClearSelectionMask(&canvas));
  EXPECT_EQ(0, canvas.hasSelection);
  EXPECT_EQ(0, Masked(30, 3));
  // With the log emptied here, the check below shows that a deselect without an active selection
  // sends no notice and opens no undo record.
  log.clear();
  ASSERT_EQ(kResultSuccess, ClearSelectionMask(&canvas));
  EXPECT_TRUE(log.empty());

  // Without an active selection, invert masks everything and makes it active;
  // twice gives the mask back.
  FillMask([](int32_t x, int32_t y) { return (x * 7 + y * 3) & 0xFF; }, 0);
  ASSERT_EQ(kResultSuccess, InvertSelectionMask(&canvas));
  EXPECT_EQ(1, canvas.hasSelection);
  // Cell (9, 4) starts at 63 + 12 = 75, so one inversion gives 180 and the second brings 75 back.
  EXPECT_EQ(255 - ((9 * 7 + 4 * 3) & 0xFF), Masked(9, 4));
  ASSERT_EQ(kResultSuccess, InvertSelectionMask(&canvas));
  EXPECT_EQ((9 * 7 + 4 * 3) & 0xFF, Masked(9, 4));

  // An all-masked mask inverted selects everything.
  // An all-masked mask inverted selects everything, which leaves no
  // selection in force; all selected inverted masks everything.
  FillMask([](int32_t, int32_t) { return 255; }, 1);
  ASSERT_EQ(kResultSuccess, InvertSelectionMask(&canvas));
  EXPECT_EQ(0, Masked(0, 0));
  EXPECT_EQ(0, canvas.hasSelection);
  ASSERT_EQ(kResultSuccess, InvertSelectionMask(&canvas));
  EXPECT_EQ(255, Masked(0, 0));
  EXPECT_EQ(1, canvas.hasSelection);
}

TEST_F(SelectionMask, TheLowBytesStayWithEveryEdit) {
  {
    CImNav16 mask(canvas.selectionMask);
    // A mask cell is 16 bits wide with the masked amount in its high byte. Inverting 0x80 gives
    // 255 - 128 = 127, or 0x7F, while the low byte 0x42 must come through untouched, hence 0x7F42.
    mask.GetRow(3)[4] = 0x8042;
  }
  canvas.hasSelection = 1;
  ASSERT_EQ(kResultSuccess, InvertSelectionMask(&canvas));
  CImNav16 mask(canvas.selectionMask);
  EXPECT_EQ(0x7F42, mask.GetRow(3)[4]);
}

TEST_F(SelectionMask, ALayersAlphaBecomesTheSelection) {
  // The three cells share one colour and differ only in alpha, so the result can depend on nothing
  // else: alpha 255 becomes masked amount 0, 128 becomes 127, and 0 becomes 255.
  Paint(2, 2, 0xFF112233);
  Paint(3, 2, 0x80112233);
  Paint(4, 2, 0x00112233);
  ASSERT_EQ(kResultSuccess, SelectLayerContents(&canvas, canvas.GetCurrentLayer()));
  EXPECT_EQ(1, canvas.hasSelection);
  EXPECT_EQ((std::vector<int32_t>{0, 255 - 0x80, 255}), MaskedRow(2, 2, 4));
  EXPECT_EQ(255, Masked(39, 29)) << "a cell of a missing tile";
}

TEST_F(SelectionMask, BoundsCountCellsBelowTheThreshold) {
  // All four edges at -1 mean that there is nothing to bound, which differs from the default
  // rectangle returned for a missing canvas.
  EXPECT_EQ((Rect{-1, -1, -1, -1}), GetSelectionMaskBounds(&canvas, 0)) << "no active selection";
  FillMask([](int32_t x, int32_t y) {
    if (x == 3 && y == 4) return 0;
    if (x == 10 && y == 20) return 127;
    if (x == 30 && y == 25) return 128;
    return 255;
  });
  struct Case {
    int32_t threshold;
    Rect bounds;
  };
  // A cell counts when its selected amount, 255 minus the masked one, is greater than the
  // threshold. The three cells have selected amounts 255, 128 and 127: threshold 0 takes them all,
  // 127 drops the last, 200 leaves only cell (3, 4), and 255 leaves none. Right and bottom are
  // exclusive, so column 30 gives 31.
  for (const Case& c : {Case{0, Rect{3, 4, 31, 26}}, Case{127, Rect{3, 4, 11, 21}}, Case{200, Rect{3, 4, 4, 5}},
                        Case{255, Rect{-1, -1, -1, -1}}}) {
    EXPECT_EQ(c.bounds, GetSelectionMaskBounds(&canvas, c.threshold)) << c.threshold;
  }
  FillMask([](int32_t, int32_t) { return 255; });
  EXPECT_EQ((Rect{-1, -1, -1, -1}), GetSelectionMaskBounds(&canvas, 0));
  EXPECT_EQ((Rect{}), GetSelectionMaskBounds(nullptr, 0));
}

TEST_F(SelectionMask, AStoredMaskCoversWhatItCoversAndLeavesTheRestSelected) {
  CImage8 stored(10, 5);
  {
    CImNav8 nav(&stored);
    // Each column has its own amount, up to 180 in column 9, so a shifted or scaled load would
    // show. PNG is lossless, which allows exact comparison later.
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 10; ++x) nav.GetRow(y)[x] = static_cast<uint8_t>(x * 20);
  }
  vCMemFile file;
  // The codec lists must exist before the picture can be saved or loaded by type; they are cleared
  // again at the end of the test.
  ASSERT_EQ(kResultSuccess, BuildCodecTypeLists());
  ASSERT_EQ(kResultSuccess, SaveImageToStream(&file, &stored, vCString(u"PNG"), nullptr));
  // Saving leaves the stream behind the written picture, so it is rewound for the load to start at
  // the first byte.
  ASSERT_EQ(kResultSuccess, file.Seek(0));
  // The old amount 77 is neither 0 nor a stored value, so a 0 outside the 10 x 5 picture proves
  // that the load wrote those cells too.
  FillMask([](int32_t, int32_t) { return 77; });
  log.clear();
  ASSERT_EQ(kResultSuccess, LoadSelectionMask(&canvas, &file));
  EXPECT_EQ(1, canvas.hasSelection);
  EXPECT_EQ((std::vector<int32_t>{0, 20, 180, 0}),
            (std::vector<int32_t>{Masked(0, 4), Masked(1, 4), Masked(9, 4), Masked(10, 4)}));
  EXPECT_EQ(0, Masked(3, 5));
  EXPECT_TRUE(Only("undo").empty()) << "a loaded mask is no undo step";
  ClearCodecTypeLists();
}

TEST_F(SelectionMask, AMoveTurnsViewPixelsIntoCells) {
  struct Case {
    float zoom;
    int32_t wholeCells;  // the backbone's answer; -1 none
    int32_t movedTo;     // the column the selected cell 10 lands on
    int32_t partial;     // the masked amount of the cell after it (-1: not looked at)
  };
  // Ten view pixels are 10 / 2 = 5 cells at zoom 2, taking column 10 to 15, and 3.33 cells at zoom
  // 3. Without an answer from the backbone the move keeps to whole cells and lands on column 13;
  // an answer of 0 allows the fractional move.
  for (const Case& c : {Case{2.0f, -1, 15, -1}, Case{3.0f, -1, 13, -1}, Case{3.0f, 0, 13, -1}}) {
    canvas.SetZoom(c.zoom);
    backbone.wholeCells = c.wholeCells;
    SelectSquare(*this, 10, 10, 11, 11);
    ASSERT_EQ(kResultSuccess, PanSelectionMask(&canvas, &host.backdrop, 0, 1, 10.0f, 0.0f));
    EXPECT_LT(Masked(c.movedTo, 10), 128) << c.zoom;
    EXPECT_EQ(255, Masked(10, 10)) << c.zoom;
    if (c.wholeCells == 0) {
      // 3.33 cells: the cell shares itself between columns 13 and 14.
      EXPECT_GT(Masked(13, 10), 0);
      EXPECT_LT(Masked(14, 10), 255);
    } else {
      EXPECT_EQ(0, Masked(c.movedTo, 10));
    }
  }
  // Cells moved in from outside the canvas are not selected.
  canvas.SetZoom(1.0f);
  backbone.wholeCells = -1;
  FillMask([](int32_t, int32_t) { return 0; });
  // Row 3 now holds what was row 0, and rows 0 to 2 have no source inside the canvas, so they
  // become masked.
  ASSERT_EQ(kResultSuccess, PanSelectionMask(&canvas, &host.backdrop, 0, 0, 0.0f, 3.0f));
  EXPECT_EQ((std::vector<int32_t>{255, 255, 255, 0}),
            (std::vector<int32_t>{Masked(5, 0), Masked(5, 1), Masked(5, 2), Masked(5, 3)}));
  EXPECT_EQ(0, Masked(5, 29));
  // Upward moves run the other way and lose the top rows.
  FillMask([](int32_t, int32_t y) { return y < 15 ? 0 : 255; });
  // Each row takes the one five below it: row 9 gets the selected row 14, row 10 the masked row
  // 15, and row 29 would need row 34, which lies outside.
  ASSERT_EQ(kResultSuccess, PanSelectionMask(&canvas, &host.backdrop, 0, 0, 0.0f, -5.0f));
  EXPECT_EQ(0, Masked(0, 9));
  EXPECT_EQ(255, Masked(0, 10));
  EXPECT_EQ(255, Masked(0, 29));
}

TEST_F(SelectionMask, AZeroMoveOnlyRefreshes) {
  SelectSquare(*this, 2, 2, 8, 8);
  // Coalescing is requested as well, yet a move by nothing must open no undo record; the requested
  // repaint still happens.
  ASSERT_EQ(kResultSuccess, PanSelectionMask(&canvas, &host.backdrop, 1, 1, 0.0f, 0.0f));
  EXPECT_EQ(1, host.backdrop.refreshes);
  EXPECT_TRUE(Only("undo").empty());
  EXPECT_EQ(0, Masked(2, 2));
}

TEST_F(SelectionMask, MovesWithinThreeSecondsMakeOneUndoStep) {
  struct Case {
    uint32_t pause;
    size_t records;
  };
  for (const Case& c : {Case{2000, 1}, Case{4000, 2}}) {
    SelectSquare(*this, 2, 2, 8, 8);
    // No time passes between the two cases, so without this reset the first move of the second
    // case could join the last record of the first and spoil its count.
    document.undo.lastType = 0;
    log.clear();
    ASSERT_EQ(kResultSuccess, PanSelectionMask(&canvas, &host.backdrop, 1, 0, 1.0f, 0.0f));
    plat::ManualClock::Advance(c.pause);
    ASSERT_EQ(kResultSuccess, PanSelectionMask(&canvas, &host.backdrop, 1, 0, 1.0f, 0.0f));
    EXPECT_EQ(c.records, Only("undo 28").size()) << c.pause;
    // Two moves of one cell take the square's columns 2 to 7 to columns 4 to 9, so column 4 is
    // still selected and column 2 is not.
    EXPECT_EQ(0, Masked(4, 4));
    EXPECT_EQ(255, Masked(2, 2));
  }
}

TEST_F(SelectionMask, EditsWhileAStrokesSnapshotIsOpenLeaveItOpen) {
  // The stroke loop handles commands while its snapshot is open: the edits'
  // own begins are refused, and none of them may commit the stroke's.
  const std::vector<std::pair<const char*, std::function<ResultCode()>>> edits = {
      {"select all", [&] { return SelectAllMask(&canvas); }},
      {"deselect", [&] { return ClearSelectionMask(&canvas); }},
      {"move", [&] { return PanSelectionMask(&canvas, &host.backdrop, 1, 0, 1.0f, 0.0f); }},
  };
  for (const auto& [name, edit] : edits) {
    SelectSquare(*this, 2, 2, 8, 8);
    ASSERT_EQ(kResultSuccess, document.undo.BeginLayerSnapshot(0, 0, 0));
    // The stroke's own begin may have left entries, so both records are emptied before the edit;
    // whatever appears afterwards comes from the edit.
    document.undo.snapshots.clear();
    log.clear();
    ASSERT_EQ(kResultSuccess, edit()) << name;
    EXPECT_EQ(1, document.undo.open) << name;
    EXPECT_TRUE(Only("commit").empty()) << name;
    EXPECT_TRUE(document.undo.snapshots.empty()) << name << ": staged into the stroke's snapshot";
    // The test closes the stroke's snapshot itself, so that the next edit starts with a fresh one.
    ASSERT_EQ(kResultSuccess, document.undo.CommitLayerSnapshot());
  }
}

TEST_F(SelectionMask, TheOutlineIsTheBoundaryOfTheSelectedPixels) {
  SelectSquare(*this, 5, 4, 15, 12);
  // Column 9 is only partly masked, at 100, and must still count as selected: the loop below
  // expects outline bits along rows 4 and 11 there too.
  FillMask([](int32_t x, int32_t y) { return x >= 5 && x < 15 && y >= 4 && y < 12 ? (x == 9 ? 100 : 0) : 255; });
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  EXPECT_EQ((Rect{5, 4, 15, 12}), host.backdrop.outlineRect);
  EXPECT_EQ(1, host.backdrop.outlineValid);
  for (int32_t x = 5; x < 15; ++x) {
    EXPECT_TRUE(OutlineBit(x, 4)) << x;
    EXPECT_TRUE(OutlineBit(x, 11)) << x;
  }
  for (int32_t y = 4; y < 12; ++y) {
    EXPECT_TRUE(OutlineBit(5, y));
    EXPECT_TRUE(OutlineBit(14, y));
  }
  EXPECT_FALSE(OutlineBit(7, 7)) << "inside";
  EXPECT_FALSE(OutlineBit(20, 7)) << "outside";
  EXPECT_FALSE(OutlineBit(100, 7)) << "beside the canvas";
  EXPECT_EQ(0, canvas.selectionOutOfView);

  // Nothing selected in view: the notice goes to the UI manager.
  FillMask([](int32_t, int32_t) { return 255; });
  log.clear();
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  EXPECT_EQ(1, canvas.selectionOutOfView);
  EXPECT_EQ(std::vector<std::string>{"ui FF0010D2"}, Only("ui"));
  EXPECT_TRUE(host.backdrop.outlineRect.IsEmpty());
}

TEST_F(SelectionMask, TheOutlineFollowsTheZoomAndATurnedView) {
  SelectSquare(*this, 0, 0, 40, 30);
  canvas.SetZoom(2.0f);
  canvas.viewRect = Rect{0, 0, 80, 60};
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  EXPECT_EQ((Rect{0, 0, 80, 60}), host.backdrop.outlineRect);
  // Forty cells at zoom 2 fill pixels 0 to 79. Pixels 78 and 79 show the same cell, but the
  // outline is one view pixel thick, so only 79 carries it.
  EXPECT_TRUE(OutlineBit(79, 30));
  EXPECT_FALSE(OutlineBit(78, 30));

  // Half a turn about the view's centre shows the left side on the right;
  // each pixel shows the cell under its top-left corner.
  SelectSquare(*this, 0, 0, 10, 30);
  canvas.SetRotation(0.5f);
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  // Turned about the centre (40, 30), pixel x shows what was at 80 - x. The square covers 0 up to
  // but not including 20, which gives x from 61 to 80; likewise 60 - y gives rows 1 to 60. Hence
  // the shift by one against a plain mirror image.
  EXPECT_EQ((Rect{61, 1, 81, 61}), host.backdrop.outlineRect);
}

TEST_F(SelectionMask, TheOutlineBitmapMustFitTheBackdrop) {
  SelectSquare(*this, 5, 4, 15, 12);
  struct Case {
    int32_t width;
    int32_t words;
    ResultCode expected;
  };
  // 45 pixels need two words a row; one would leave the last pixels out.
  for (const Case& c : {Case{45, 2, kResultSuccess}, Case{45, 1, kResultBadParameter}, Case{64, 2, kResultSuccess}}) {
    host.backdrop.size = Point{c.width, 300};
    ASSERT_EQ(kResultSuccess, host.backdrop.SizeOutlineBitmap(c.words * 32, 300));
    EXPECT_EQ(c.expected, RenderSelectionMaskToView(&canvas, &host.backdrop)) << c.width << " " << c.words;
  }
  host.backdrop.size = Point{45, 300};
  ASSERT_EQ(kResultSuccess, host.backdrop.SizeOutlineBitmap(45, 300));
  // The bitmap's width is counted in 32-bit words, not pixels: 45 pixels round up to 2.
  EXPECT_EQ(2, host.backdrop.GetOutlineBitmap()->GetWidth());
  SelectSquare(*this, 30, 0, 40, 10);
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  // Pixel 39 is bit 7 of the row's second word, so this checks that the outline continues past the
  // first 32 pixels.
  EXPECT_TRUE(OutlineBit(39, 5));
}

TEST_F(SelectionMask, TheAntsMarchAlongTheOutline) {
  SelectSquare(*this, 5, 4, 15, 12);
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  CImage view(400, 300);
  {
    CImNav nav(&view);
    nav.Fill(0xFF123456);
  }
  auto pixel = [&](int32_t x, int32_t y) {
    CImNav nav(&view);
    return nav.GetRow(y)[x];
  };
  // The shades depend on the phase, so it is fixed for the exact colours below.
  GetSelectionDisplayState().phase = 0;
  ASSERT_EQ(kResultSuccess,
            RenderSelectionOverlay(SelectionOverlayBand{&view, Rect{0, 0, 400, 300}}, &canvas, &host.backdrop));
  EXPECT_EQ(0xFF123456u, pixel(8, 8)) << "inside";
  int32_t dark = 0;
  int32_t light = 0;
  for (int32_t x = 5; x < 15; ++x) {
    const CPixel p = pixel(x, 4);
    dark += p == 0xFF202020u ? 1 : 0;
    light += p == 0xFFA0A0A0u ? 1 : 0;
  }
  // A sum of 10 means that no pixel of the top edge kept the background; the two checks after it
  // require both shades within those ten pixels.
  EXPECT_EQ(10, dark + light);
  EXPECT_GT(dark, 0);
  EXPECT_GT(light, 0);

  // The shades swing with the phase; a pan offset moves the ants.
  GetSelectionDisplayState().phase = 0x40 + 16;
  // The offset is applied while drawing. The outline bitmap is not rebuilt here, yet its pixel 5
  // must now appear at 25 and leave 5 untouched.
  GetSelectionDisplayState().panOffset = Point{20, 0};
  {
    CImNav nav(&view);
    nav.Fill(0xFF123456);
  }
  ASSERT_EQ(kResultSuccess,
            RenderSelectionOverlay(SelectionOverlayBand{&view, Rect{0, 0, 400, 300}}, &canvas, &host.backdrop));
  EXPECT_EQ(0xFF123456u, pixel(5, 4));
  const CPixel moved = pixel(25, 4);
  EXPECT_TRUE(moved == 0xFF505050u || moved == 0xFFD0D0D0u) << std::hex << moved;

  // No ants without an active selection.
  canvas.hasSelection = 0;
  {
    CImNav nav(&view);
    nav.Fill(0xFF123456);
  }
  ASSERT_EQ(kResultSuccess,
            RenderSelectionOverlay(SelectionOverlayBand{&view, Rect{0, 0, 400, 300}}, &canvas, &host.backdrop));
  EXPECT_EQ(0xFF123456u, pixel(25, 4));
}

TEST_F(SelectionMask, OutlinePassesInvalidateTheOutlineAndKeepToHalfTheTime) {
  SelectSquare(*this, 0, 0, 40, 30);
  canvas.SetZoom(5.0f);
  // The 200 x 150 view is larger than one 100 x 100 block, but a whole pass must still count as a
  // single refresh.
  canvas.viewRect = Rect{0, 0, 200, 150};
  ASSERT_EQ(kResultSuccess, RenderSelectionMaskToView(&canvas, &host.backdrop));
  GetSelectionDisplayState().animationStart = 0;
  plat::ManualClock::Advance(600);
  ASSERT_EQ(kResultSuccess, DrawSelectionOutline(&canvas, &host.backdrop, 1, 1));
  EXPECT_EQ(1, host.backdrop.refreshes);
  EXPECT_EQ(1600u / 16, GetSelectionDisplayState().phase);

  // A pass that took 30 ms waits 30 ms before the next.
  GetSelectionDisplayState().lastPassMs = 30;
  plat::ManualClock::Advance(20);
  ASSERT_EQ(kResultSuccess, DrawSelectionOutline(&canvas, &host.backdrop, 1, 1));
  EXPECT_EQ(1, host.backdrop.refreshes);
  plat::ManualClock::Advance(20);
  ASSERT_EQ(kResultSuccess, DrawSelectionOutline(&canvas, &host.backdrop, 1, 1));
  EXPECT_EQ(2, host.backdrop.refreshes);

  // The brush overlay gives way: the view is repainted and the UI told.
  GetSelectionDisplayState().overlayDrawn = 1;
  log.clear();
  ASSERT_EQ(kResultSuccess, DrawSelectionOutline(&canvas, &host.backdrop, 0, 0));
  EXPECT_EQ(0, GetSelectionDisplayState().overlayDrawn);
  EXPECT_EQ(std::vector<std::string>{"ui FF0010B3"}, Only("ui"));
}

TEST_F(SelectionMask, TheBrushShowsTheMaskAsATint) {
  tool.mode = kSelectionBrush;
  FillMask([](int32_t x, int32_t) { return x < 20 ? 0 : 255; });
  // The outline's rectangle and valid flag are set by hand, as this test builds no outline bitmap
  // first.
  host.backdrop.outlineRect = Rect{0, 0, 40, 30};
  host.backdrop.outlineValid = 1;
  GetCanvasViewSettings().selectionOverlayColour = 0xFF0000;
  GetCanvasViewSettings().selectionOverlayOpacity = 0.5f;
  CImage view(400, 300);
  {
    CImNav nav(&view);
    nav.Fill(0xFF0000FF);
  }
  ASSERT_EQ(kResultSuccess,
            RenderSelectionOverlay(SelectionOverlayBand{&view, Rect{0, 0, 400, 300}}, &canvas, &host.backdrop));
  CImNav nav(&view);
  EXPECT_EQ(0xFF0000FFu, nav.GetRow(5)[5]) << "selected cells keep their colour";
  // Half of red over blue gives about 128 red and 127 blue; the tolerance of 2 leaves room for
  // rounding.
  const CPixel tinted = nav.GetRow(5)[30];
  EXPECT_NEAR(static_cast<int32_t>((tinted >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(static_cast<int32_t>(tinted & 0xFF), 127, 2);
  // The tint must end at the canvas edge: pixel 100 lies beyond the 40 columns and is not treated
  // as masked.
  EXPECT_EQ(0xFF0000FFu, nav.GetRow(5)[100]) << "beside the canvas";
  EXPECT_EQ(1, GetSelectionDisplayState().overlayDrawn);
  // The view settings are shared beyond this test, so the defaults are put back for the tests that
  // follow.
  GetCanvasViewSettings() = CanvasViewSettings{};
}

}  // namespace
