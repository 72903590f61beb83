/*
 * Drives a real scroll bar built from its layout and checks three results: the content's top, the
 * thumb's place and the offsets reported to the target. The fixture builds the widgets and
 * attaches the bar. The tests then press, turn the wheel, type or send phased drag reports, and
 * compare against numbers worked out from a 172 pixel track and a 100 pixel view. Paging and
 * type-ahead depend on the test clock, so the order of clock advances and calls is part of what is
 * tested. State carries over inside a test, and the later expectations start from the offset the
 * earlier steps left.
 */
#include "app/ui/controls/scroll_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ui/controls/control_test_support.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/rounded_rect_widget.h"
#include "platform/clock.h"

namespace {

namespace msg = control_msg;
using control_test::ResourceControlTest;

// The scroll bar's own layout in a holder of 200 pixels at (300, 20): the up
// arrow's holder y 20 to 34, the track y 34 to 206 (172 high), the down
// arrow's holder y 206 to 220. The view is 100 high at (20, 20).
class ScrollBarTest : public ResourceControlTest {
 protected:
  void TearDown() override {
    // The bar goes first, while the fixture's widgets and target are still there. Left to the
    // member's destructor, it would go only after the base TearDown.
    bar_.reset();
    ResourceControlTest::TearDown();
  }
  // Builds a fresh holder, layout, view and content at each call, so a test can call it again for
  // a second bar. The content's height sets the scroll range: 1000 in a view of 100 gives offsets
  // from 0 down to -900.
  CTN3ScrollBar* MakeBar(int32_t content_height, int32_t bottom_aligned = 0) {
    holder_ = AddWidget({300, 20, 314, 220}, 9000);
    holder_->AddEventMask(kMaskLeft | kMaskWheel, 1);
    widget_ = AddLayout(u"ScrollBar", {0, 0}, holder_);
    EXPECT_NE(widget_, nullptr);
    view_ = AddWidget({20, 20, 220, 120}, 9001);
    content_ = AddWidget({0, 0, 200, content_height}, 9002, view_);
    CTN3ScrollBarConstruction record(view_, content_);
    record.bottom_aligned = bottom_aligned;
    bar_ = std::make_unique<CTN3ScrollBar>();
    EXPECT_EQ(bar_->Attach(widget_, &target_, reinterpret_cast<int64_t>(&record), 0, -1), kResultSuccess);
    return bar_.get();
  }
  // The offset is the content's top inside the view, so it is 0 at the start and grows more
  // negative as the user scrolls down.
  int32_t Offset() const { return content_->GetFrame().top; }
  int32_t ThumbY() const { return bar_->GetThumb()->GetFrame().top; }
  // The offsets the target was told, in order.
  std::vector<int32_t> Told() const {
    std::vector<int32_t> out;
    for (const control_test::Note& note : target_.notes) {
      if (note.message == msg::kScrolled) out.push_back(static_cast<int32_t>(note.param));
    }
    return out;
  }
  void Wheel(int32_t delta, Point point) {
    CWidget* out = nullptr;
    root_->DispatchWheel(&out, 0, delta, point);
  }
  // A press at the point whose button is already up when the bar sees it.
  void QuickClick(Point point) {
    MovePointer(point);
    // The button is marked as up before the press is dispatched, so a loop that waits while the
    // button is held finds nothing to wait for.
    app_.button_down = false;
    CWidget* out = nullptr;
    root_->DispatchLeftDown(&out, point);
  }
  void Phase(CTN3Control* part, int32_t x, int32_t y, int32_t phase) {
    // The report lives on the stack and its address travels as two halves, so it is valid only
    // during this call. The tests use phase 0 to begin a drag, 1 to continue it and 2 to end it.
    int32_t report[3] = {x, y, phase};
    const int64_t param = ParamFromPointer(report);
    answer_ = bar_->HandleMessage(msg::kPhasedDrag, part, ParamLow(param), ParamHigh(param), 1);
  }
  CTN3Control* Part(int32_t id) const {
    for (int32_t i = 0; i < bar_->GetParts().count; ++i) {
      if (bar_->GetParts().data[i]->GetControlId() == id) return bar_->GetParts().data[i];
    }
    return nullptr;
  }

  CWidget* holder_ = nullptr;
  CWidget* widget_ = nullptr;
  CWidget* view_ = nullptr;
  CWidget* content_ = nullptr;
  std::unique_ptr<CTN3ScrollBar> bar_;
  ResultCode answer_ = 0;
};

TEST_F(ScrollBarTest, TheTrackLiesBetweenTheArrowsAndTheThumbShowsTheView) {
  CTN3ScrollBar* bar = MakeBar(1000);
  EXPECT_EQ(bar->GetTypeCode(), kControlScrollBar);
  EXPECT_EQ(bar->GetTrack()->GetFrame(), (Rect{0, 14, 14, 186}));
  ASSERT_EQ(bar->GetParts().count, 4) << "the thumb, two arrows and the track";
  ASSERT_NE(Part(CTN3ScrollBar::kUpArrowResource), nullptr);
  ASSERT_NE(Part(CTN3ScrollBar::kDownArrowResource), nullptr);
  EXPECT_EQ(bar->GetThumb()->IsVisible(), 1);
  EXPECT_EQ(bar->GetThumb()->GetHeight(), 20) << "100 x 172 / 1000 is 17, but a thumb is at least 20";
  EXPECT_EQ(ThumbY(), 0);

  // Moving the content directly does not move the thumb, so PlaceThumb has to be called. The
  // offset -450 is half of the 900 range, and half of the 172 - 20 = 152 travel is 76.
  content_->SetY(-450, 0);
  bar->PlaceThumb(0);
  EXPECT_EQ(ThumbY(), 76) << "152 of travel, halfway";
  // With 250 of content the range shrinks to 150, so -450 is pulled back to -150. The thumb
  // becomes 100 x 172 / 250 = 68 high, and at the end of its travel it stands at 172 - 68 = 104.
  content_->SetHeight(250, 0);
  bar->Relayout(0);
  EXPECT_EQ(Offset(), -150) << "the offset stays in its range";
  EXPECT_EQ(bar->GetThumb()->GetHeight(), 68);
  EXPECT_EQ(ThumbY(), 104);
}

TEST_F(ScrollBarTest, ContentThatFitsHidesTheThumbAndDoesNotScroll) {
  CTN3ScrollBar* bar = MakeBar(60);
  EXPECT_EQ(bar->GetThumb()->IsVisible(), 0);
  // A page, a step, the wheel and an arrow are tried in turn. None may move the content or send a
  // notification.
  bar->ScrollPage(false);
  bar->ScrollBy(false, 10);
  Wheel(120, {50, 50});
  PressAt({307, 213}, 5);  // the down arrow
  EXPECT_EQ(Offset(), 0);
  EXPECT_TRUE(Told().empty());

  // The first bar is released before MakeBar replaces the widget pointers. With the flag set,
  // content of 60 in a view of 100 rests at 100 - 60 = 40.
  bar_.reset();
  MakeBar(60, 1);
  bar_->Relayout(0);
  EXPECT_EQ(Offset(), 40) << "bottom-aligned content sits at the view's bottom";
}

TEST_F(ScrollBarTest, HoldingTheTrackPagesFasterAndFasterUntilTheThumbReachesThePointer) {
  MakeBar(1000);
  std::vector<uint32_t> times;
  const uint32_t start = plat::MillisecondClock();
  target_.on_message = [&](uint32_t message) {
    if (message == msg::kScrolled) times.push_back(plat::MillisecondClock() - start);
  };
  PressAt({307, 184}, 150);  // track y 150, below the thumb
  // At offset -700 the thumb's top is 700 x 152 / 900 = 118, so it ends at 138, short of 150. At
  // -800 it covers about 135 to 155, and the paging stops there.
  EXPECT_EQ(Told(), (std::vector<int32_t>{-100, -200, -300, -400, -500, -600, -700, -800}))
      << "the thumb covers track y 150 after eight pages";
  // The first page waits 250 ms, then the gaps shrink by 50 ms (200, 150, 100) until they stay at
  // 50.
  EXPECT_EQ(times, (std::vector<uint32_t>{250, 450, 600, 700, 750, 800, 850, 900}));
  EXPECT_EQ(target_.Count(msg::kClicked), 0) << "a held track pages no more at the release";
  EXPECT_EQ(TopModalWidget(), nullptr);

  // Back up, to the top and no further.
  target_.notes.clear();
  // This is track y 6. The thumb covers it only at offset 0, because at -100 its top is already
  // near 16, so the paging runs all the way to the top.
  PressAt({307, 40}, 150);
  EXPECT_EQ(Told().back(), 0);
  EXPECT_EQ(Offset(), 0);

  // A quick click pages once.
  target_.notes.clear();
  QuickClick({307, 184});
  EXPECT_EQ(Told(), std::vector<int32_t>{-100});
}

TEST_F(ScrollBarTest, HoldingAnArrowStepsOneToTenPixels) {
  MakeBar(1000);
  PressAt({307, 213}, 13);  // the down arrow
  std::vector<int32_t> steps;
  int32_t last = 0;
  for (int32_t offset : Told()) {
    // Offsets fall while scrolling down, so the previous one minus the new one is the positive
    // step: -1, -3, -6 give 1, 2, 3.
    steps.push_back(last - offset);
    last = offset;
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10}));
  EXPECT_EQ(target_.Count(msg::kClicked), 0);

  // A click too quick for a step pages.
  target_.notes.clear();
  // The hold left the offset at -85, that is 55 for the steps 1 to 10 and 30 for the last three. A
  // page of 100 would pass the top, so it ends at 0.
  QuickClick({307, 27});  // the up arrow
  EXPECT_EQ(Told(), std::vector<int32_t>{0}) << "up by a page, stopped at the top";
}

TEST_F(ScrollBarTest, DraggingTheThumbScrollsTheContent) {
  MakeBar(1000);
  // Pressed 5 pixels into the thumb, moved to put its top at track y 76.
  PressAt({307, 39}, 3, {307, 34 + 76 + 5});
  // The thumb keeps the 5 pixel grip from the press, so its top lands on 76, half of the 152
  // travel, and the content follows to half of 900.
  EXPECT_EQ(ThumbY(), 76);
  EXPECT_EQ(Offset(), -450);
  EXPECT_EQ(Told(), std::vector<int32_t>{-450});
  // Past the end of the track: the thumb stops at its end.
  target_.notes.clear();
  // The thumb is gripped where the first drag left it. The pointer then goes to y 400, well below
  // the holder's bottom at 220.
  PressAt({307, 34 + 76 + 5}, 3, {307, 400});
  EXPECT_EQ(ThumbY(), 152);
  EXPECT_EQ(Offset(), -900);
  EXPECT_EQ(TopModalWidget(), nullptr);
}

TEST_F(ScrollBarTest, TheWheelScrollsByAFifthOfItsTurn) {
  MakeBar(1000);
  Wheel(120, {50, 50});  // over the content
  EXPECT_EQ(Offset(), -24);
  // The division by five drops the remainder: -7 gives one pixel back, not 1.4.
  Wheel(-7, {307, 100});  // over the track
  EXPECT_EQ(Offset(), -23);
  Wheel(4, {50, 50});
  EXPECT_EQ(Offset(), -23) << "less than five moves nothing";
  // The turn of 4 moves nothing but is still reported, which is why -23 stands here twice.
  EXPECT_EQ(Told(), (std::vector<int32_t>{-24, -23, -23}));
  // This would move the content 200 pixels down from -23, so the offset stops at 0.
  Wheel(-1000, {50, 50});
  EXPECT_EQ(Offset(), 0);
}

TEST_F(ScrollBarTest, AnItemIsScrolledIntoViewAndFoundByTyping) {
  CTN3ScrollBar* bar = MakeBar(1000);
  CWidget* able = AddWidget({0, 0, 200, 20}, 1, content_);
  CWidget* apple = AddWidget({0, 500, 200, 520}, 2, content_);
  CWidget* banana = AddWidget({0, 700, 200, 720}, 3, content_);
  CWidget* blueberry = AddWidget({0, 900, 200, 920}, 4, content_);
  // The names are added out of order and in mixed case, because the search must neither follow the
  // order of adding nor mind the case. The empty name and the null widget are not counted, which
  // leaves four of six.
  bar->AddIndexEntry(vCString(u"blueberry"), blueberry);
  bar->AddIndexEntry(vCString(u"Apple"), apple);
  bar->AddIndexEntry(vCString(u"Banana"), banana);
  bar->AddIndexEntry(vCString(u"able"), able);
  bar->AddIndexEntry(vCString(), apple);
  bar->AddIndexEntry(vCString(u"none"), nullptr);
  EXPECT_EQ(bar->GetIndexCount(), 4);

  // Only as much is scrolled as the item needs: apple ends at 520, so 100 - 520 = -420 brings it
  // just into view from below.
  bar->ScrollToShow(apple, 0);
  EXPECT_EQ(Offset(), -420) << "its bottom at the view's bottom";
  bar->ScrollToShow(able, 0);
  EXPECT_EQ(Offset(), 0) << "its top at the view's top";

  EXPECT_EQ(bar->TypeAhead(vCString(u"a"), 1, 0), able);
  // Letters typed within 750 ms join into one search text, so this P extends the earlier a.
  plat::ManualClock::Advance(300);
  EXPECT_EQ(bar->TypeAhead(vCString(u"P"), 1, 0), apple) << "\"ap\" passes able";
  EXPECT_EQ(Offset(), -420);
  plat::ManualClock::Advance(300);
  EXPECT_EQ(bar->TypeAhead(vCString(u"p"), 1, 0), nullptr) << "\"app\" still is apple, found already";
  EXPECT_EQ(Offset(), -420) << "the view stays";
  plat::ManualClock::Advance(751);
  EXPECT_EQ(bar->TypeAhead(vCString(u"b"), 0, 0), banana) << "a new search after the pause";
  EXPECT_EQ(Offset(), -420) << "without scrolling when not asked";
  // Exactly 750 ms still continues the search, so the text is "bl" and banana no longer matches.
  // One millisecond more starts afresh, as the steps before and after show.
  plat::ManualClock::Advance(750);
  EXPECT_EQ(bar->TypeAhead(vCString(u"l"), 1, 0), blueberry) << "750 ms is still in time";
  EXPECT_EQ(Offset(), -820);
  plat::ManualClock::Advance(751);
  EXPECT_EQ(bar->TypeAhead(vCString(u"z"), 1, 0), nullptr);
  bar->ClearIndex();
  EXPECT_EQ(bar->GetIndexCount(), 0);
}

TEST_F(ScrollBarTest, PhasedDragsPageStepAndMoveTheThumb) {
  MakeBar(1000);
  CTN3Control* track = Part(CTN3ScrollBar::kTrackId);
  // The same point as in the held press, but time passes only by the explicit advances: nothing at
  // 249 ms, the first page at 250. The track's widget is modal from phase 0 until phase 2.
  Phase(track, 7, 150, 0);
  EXPECT_EQ(answer_, kResultHandled);
  EXPECT_EQ(TopModalWidget(), track->GetWidget());
  plat::ManualClock::Advance(249);
  Phase(track, 7, 150, 1);
  EXPECT_TRUE(Told().empty());
  plat::ManualClock::Advance(1);
  Phase(track, 7, 150, 1);
  EXPECT_EQ(Told(), std::vector<int32_t>{-100});
  Phase(track, 7, 150, 2);
  EXPECT_EQ(answer_, kResultHandled) << "a paging drag takes the click";
  EXPECT_EQ(TopModalWidget(), nullptr);

  target_.notes.clear();
  CTN3Control* down = Part(CTN3ScrollBar::kDownArrowResource);
  Phase(down, 0, 0, 0);
  // Arrow steps follow the reports and not the clock, which stands still here. From -100 the steps
  // 1, 2 and 3 give -101, -103 and -106.
  for (int32_t i = 0; i < 3; ++i) Phase(down, 0, 0, 1);
  Phase(down, 0, 0, 2);
  EXPECT_EQ(Told(), (std::vector<int32_t>{-101, -103, -106}));
  EXPECT_EQ(TopModalWidget(), nullptr);

  target_.notes.clear();
  CTN3Control* thumb = Part(CTN3ScrollBar::kThumbId);
  Phase(thumb, 5, 5, 0);
  // Reports count from the thumb's own top, so its present place is subtracted from track y 81,
  // which is the target 76 plus the grip of 5.
  Phase(thumb, 5, 81 - ThumbY(), 1);  // the thumb's top to track y 76
  // The y of the closing report is not used as a move: the thumb stays at 76 and no second offset
  // is told.
  Phase(thumb, 5, 0, 2);
  EXPECT_EQ(ThumbY(), 76);
  EXPECT_EQ(Told(), std::vector<int32_t>{-450});
  EXPECT_EQ(TopModalWidget(), nullptr);
}

TEST_F(ScrollBarTest, CreateNeedsItsRecordViewContentTrackThumbAndHolders) {
  CWidget* view = AddWidget({0, 0, 10, 10}, 1);
  CWidget* content = AddWidget({0, 0, 10, 40}, 2, view);
  CTN3ScrollBarConstruction record(view, content);
  CTN3ScrollBarConstruction no_view(nullptr, content);
  CWidget* empty = AddWidget({50, 0, 64, 100}, 3);
  struct Row {
    const CTN3ScrollBarConstruction* record;
    CWidget* widget;
    ResultCode answer;
  };
  CWidget* layout = AddLayout(u"ScrollBar", {100, 0});
  // This widget has a track and a thumb but no arrow holders, so Attach gets past the first
  // lookups and fails later, with another answer than the childless widget.
  CWidget* no_holders = AddWidget({150, 0, 164, 100}, 4);
  CWidget* track = AddWidget({0, 0, 14, 100}, CTN3ScrollBar::kTrackId, no_holders);
  AddWidget({0, 0, 14, 20}, CTN3ScrollBar::kThumbId, track);
  const Row rows[] = {{nullptr, layout, kResultBadParameter},
                      {&no_view, layout, kResultBadParameter},
                      {&record, empty, kResultResourceNotFound},
                      {&record, no_holders, kResultCreateFailed}};
  for (const Row& row : rows) {
    CTN3ScrollBar bar;
    EXPECT_EQ(bar.Attach(row.widget, &target_, reinterpret_cast<int64_t>(row.record), 0, -1), row.answer);
  }
  CTN3ScrollBarConstruction sideways(view, content);
  // The layout is the vertical one, so asking for a horizontal bar must fail although the record
  // and the widget are otherwise complete.
  sideways.horizontal = 1;
  CWidget* second = AddLayout(u"ScrollBar", {120, 0});
  CTN3ScrollBar bar;
  EXPECT_EQ(bar.Attach(second, &target_, reinterpret_cast<int64_t>(&sideways), 0, -1), kResultCreateFailed);
}

TEST_F(ScrollBarTest, TheShadeAndTheUIColourReachTheParts) {
  CTN3ScrollBar* bar = MakeBar(1000);
  bar->SetShade(1, 0);
  uint32_t colour = 0;
  dynamic_cast<CCoWidget*>(bar->GetTrack())->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF101010u);
  EXPECT_EQ(bar->GetTrack()->GetEffect1(0)->GetOpacity(), 40);
  dynamic_cast<CCoWidget*>(bar->GetThumb())->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);
  CWidget* arrow = Part(CTN3ScrollBar::kUpArrowResource)->GetWidget();
  dynamic_cast<CCoWidget*>(arrow->GetParent())->GetColour(&colour);
  EXPECT_EQ(colour, 0xFF000000u);
  EXPECT_EQ(arrow->GetParent()->GetEffect1(0)->GetOpacity(), 80);
  dynamic_cast<CMaskWidget*>(arrow->GetChild(0))->GetColour(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);

  auto* tint = dynamic_cast<CWidgetEffectGradient*>(bar->GetThumb()->GetEffect2(0));
  ASSERT_NE(tint, nullptr);
  struct Row {
    uint32_t colour;
    bool grey;
  };
  // The rows marked grey are a dark, a nearly white and a weakly coloured tone. They fall back to
  // the grey tint with its own blend mode, while the strong colours are used unchanged.
  for (const Row& row : {Row{0xFFD3FF4Cu, false}, Row{0xFF330000u, true}, Row{0xFFF0FFF0u, true},
                         Row{0xFFA09090u, true}, Row{0xFF2040C0u, false}}) {
    bar->SetUIColour(row.colour, 0);
    EXPECT_EQ(tint->GetGradient().GetPoint(0).colour, row.grey ? kGreyTint : row.colour) << std::hex << row.colour;
    EXPECT_EQ(tint->GetBlend(), row.grey ? kGreyTintBlendMode : kColourTintBlendMode);
  }
}

}  // namespace
