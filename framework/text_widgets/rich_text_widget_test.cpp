/*
 * Tests a rich text widget through its public calls and through the keys, clicks, wheel turns and
 * heartbeats it would receive, then checks text, runs, line layout, scroll offset and drawn
 * pixels. A shared fixture creates the widget, holds it in one pointer that the helpers
 * dereference, and supplies fakes for modifier keys, mouse state and the owner's messages. Input
 * goes straight into the widget's handlers, and results are read back from its getters or from an
 * image it is drawn into. Time comes from a manual clock, so double clicks and blinking depend
 * only on explicit advances. Expected heights are computed from the font's own metrics, while many
 * horizontal and scroll numbers rest on the default frame of 200 by 100.
 */
#include "framework/text_widgets/rich_text_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/imaging/blur.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/rich_text_face.h"
#include "framework/text_widgets/table_test_support.h"
#include "platform/clipboard.h"
#include "platform/clock.h"

namespace {

// These codes travel in the same parameter as typed characters. Being negative, they cannot
// collide with a char16_t unit, which widens to 0 through 65535.
constexpr int32_t kLeft = -256, kRight = -255, kUp = -254, kDown = -253, kHome = -252, kEnd = -251, kPageDown = -249;

class RichTextWidget : public table_test::WidgetFixture {
 protected:
  // Has to run, or widget_ has to be set by hand, before the other helpers that use the widget.
  // The frame is given before the text, so the first layout of the text already wraps at the right
  // width.
  CRichTextWidget* Make(const char16_t* text, const Rect& frame = {0, 0, 200, 100}) {
    widget_ = Adopt(new CRichTextWidget, frame);
    widget_->SetPlainText(text, 0);
    return widget_;
  }
  // The pixel height of a line of the default run (16 pixels) of the test font.
  static int32_t LineHeight(float size = 16.0f) {
    // The descent is subtracted, so it counts as a signed value on the ascent's axis: 14 and -4
    // would give 18 units. EXPECT is used since gtest's ASSERT macros need a function that returns
    // void.
    CRichTextFace face;
    EXPECT_EQ(face.Open(u"Liberation Sans", size, 0, 0, 0), kResultSuccess);
    int32_t ascent = 0, descent = 0;
    face.GetMetrics(&ascent, &descent);
    return RichTextUnitsToPixels(ascent - descent);
  }
  // Modifiers live in the fake application, not in the call, so they are set for this one key and
  // cleared again. Without the reset, a Ctrl+B would turn the letters typed after it into Ctrl
  // chords. Returns the widget's handled flag, which is 0 for keys it leaves to others.
  int32_t Key(int32_t key, int32_t control = 0, int32_t shift = 0) {
    app_->control = control;
    app_->shift = shift;
    CWidget* out = nullptr;
    const int32_t handled = widget_->OnKeyDown(&out, key);
    app_->control = app_->shift = 0;
    return handled;
  }
  // Sends one key event per UTF-16 unit with no modifier held, so text arrives through the same
  // path as single keys.
  void Type(const std::u16string& text) {
    for (char16_t c : text) Key(c);
  }
  // A null buffer reads as empty text, so callers can compare without a null check.
  std::u16string Text() const {
    const char16_t* buffer = widget_->GetTextBuffer();
    return buffer != nullptr ? buffer : u"";
  }
  std::u16string Selected() const { return widget_->GetSelectedText(0).c_str(); }
  int32_t Caret() const { return widget_->GetCaretPosition(); }
  // The anchor is exposed only as line and column here, so it is turned back into a text position.
  // Mind the argument order of the conversion: column first, then line.
  int32_t Anchor() const {
    const RichTextCaretPlace a = widget_->GetAnchorLineColumn();
    return widget_->PositionFromLineColumn(a.column, a.line);
  }
  // The pixel x of a caret place on the caret's line.
  int32_t CaretX(int32_t position) {
    // Moves the caret as a side effect and drops any selection, because the widget gives x
    // positions for the caret's line only. Tests therefore take their x values first and set the
    // selection or caret they need afterwards.
    widget_->SetCaretPosition(position, 0);
    return widget_->GetCaretLinePositions().data[widget_->GetCaretLineColumn().column];
  }
  // Sends only the button press. Whether it becomes a drag depends on the button states and cursor
  // path queued in app_.
  void Click(Point point) {
    CWidget* out = nullptr;
    widget_->OnLeftDown(&out, point);
  }
  // A run stores where it starts; it reaches to the next run's start or the end of the text.
  // Comparing the starts therefore checks both the number of runs and where they split.
  std::vector<int32_t> RunStarts() {
    std::vector<int32_t> starts;
    for (int32_t i = 0; i < widget_->GetRichText().runs.count; ++i) starts.push_back(widget_->GetRichText().runs.data[i].start);
    return starts;
  }
  // The reference points into the widget's own run array, so read it at once and do not hold it
  // across an edit.
  CRichText::CCharProp& Run(int32_t i) { return widget_->GetRichText().runs.data[i]; }

  CRichTextWidget* widget_ = nullptr;
};

TEST_F(RichTextWidget, AnEmptyWidgetHasOneLineOfAnMWithItsMargins) {
  Make(u"");
  ASSERT_EQ(widget_->GetLineCount(), 1);
  // The 8 is a margin of 4 above plus 4 below; a line that is both first and last carries both.
  EXPECT_EQ(widget_->GetLine(0)->height, LineHeight() + 8);
  EXPECT_EQ(widget_->GetContentHeight(), LineHeight() + 8);
  EXPECT_EQ(widget_->GetCaretLinePositions().data[0], 4);
  // With margins of 4 in a width of 200, the places run from 4 to 196: centred gives (4 + 196) / 2
  // = 100, right-aligned gives 196.
  widget_->SetAlignmentAll(1, 0);
  EXPECT_EQ(widget_->GetCaretLinePositions().data[0], 100);
  widget_->SetAlignmentAll(2, 0);
  EXPECT_EQ(widget_->GetCaretLinePositions().data[0], 196);
  // Starts at a value that is no alignment, so a getter that reports success without writing would
  // be noticed.
  int32_t alignment = -1;
  EXPECT_EQ(widget_->GetAlignmentAll(&alignment), kResultSuccess);
  EXPECT_EQ(alignment, 2);
  // A typing size changes the empty line's height.
  widget_->SetSize(32.0f, 0);
  EXPECT_EQ(widget_->GetLine(0)->height, LineHeight(32.0f) + 8);
}

TEST_F(RichTextWidget, LinesStartAfterBreaksAndWrapsAndAFinalBreakAddsALine) {
  Make(u"ab\rcd");
  ASSERT_EQ(widget_->GetLineCount(), 2);
  EXPECT_EQ(widget_->GetLine(1)->start, 3);
  EXPECT_EQ(widget_->GetLine(0)->height, LineHeight() + 4);
  EXPECT_EQ(widget_->GetLine(1)->top, LineHeight() + 4);
  EXPECT_EQ(widget_->GetLine(1)->height, LineHeight() + 4);
  widget_->SetPlainText(u"ab\rcd\r", 0);
  ASSERT_EQ(widget_->GetLineCount(), 3);
  EXPECT_EQ(widget_->GetLine(2)->start, 6);
  EXPECT_EQ(widget_->GetLine(1)->height, LineHeight());
  EXPECT_EQ(widget_->GetLine(2)->height, LineHeight() + 4);
  EXPECT_EQ(widget_->GetLineLength(0), 3);
  EXPECT_EQ(widget_->GetLineLength(2), 0);
  // Words wrap at the widget's width, the space staying on the first line.
  widget_->SetPlainText(u"wrapping words wrap", 0);
  widget_->SetSize(100, 100, 0);
  ASSERT_GE(widget_->GetLineCount(), 2);
  // Eight letters and the space make nine units, so the second line begins at unit 9 with a
  // letter, not with the space.
  EXPECT_EQ(widget_->GetLine(1)->start, 9);
  EXPECT_EQ(widget_->GetLineText(1)[0], u'w');
}

TEST_F(RichTextWidget, TheCaretIsAThinBarLeftOfItsPlace) {
  Make(u"");
  // A 40-pixel line with the caret at x 10.
  widget_->SetMargins(10.0f, static_cast<float>(40 - LineHeight()), 0.0f, 0.0f, 0);
  ASSERT_EQ(widget_->GetLine(0)->height, 40);
  ASSERT_EQ(widget_->GetCaretLinePositions().data[0], 10);
  const Rect caret = widget_->GetCaretRect();
  // The bar is two pixels wide and ends at the caret place: 10 - 2 = 8. Vertically it leaves out
  // the top margin and covers just the text's height.
  EXPECT_EQ(caret.left, 8);
  EXPECT_EQ(caret.right, 10);
  EXPECT_EQ(caret.top, 40 - LineHeight());
  EXPECT_EQ(caret.bottom, 40);
}

TEST_F(RichTextWidget, TypingStyleFromAStyleWithoutSelection) {
  Make(u"ab");
  widget_->SetCaretPosition(2, 0);
  Key(2, 1);  // Ctrl+B
  EXPECT_EQ(widget_->IsTypingStylePending(), 1);
  EXPECT_EQ(widget_->IsBold(), 1);
  Type(u"xy");
  EXPECT_EQ(Text(), u"abxy");
  // Both typed letters share one new run starting at 2; the second letter extends it instead of
  // opening another.
  EXPECT_EQ(RunStarts(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Run(1).bold, 1);
  // The pending style is used up by the insertion. From here on the look comes from the run before
  // the caret.
  EXPECT_EQ(widget_->IsTypingStylePending(), 0);

  // Three units inserted in the middle take the typing style; the old style follows.
  widget_->SetPlainText(u"abcd", 0);
  widget_->SetCaretPosition(2, 0);
  widget_->SetColour(0xFFFF0000u, 0);
  widget_->InsertText(u"XYZ", 0);
  EXPECT_EQ(Text(), u"abXYZcd");
  // Inserting three units at 2 splits the single run: old style from 0, typing style from 2, old
  // style again from 2 + 3 = 5.
  EXPECT_EQ(RunStarts(), (std::vector<int32_t>{0, 2, 5}));
  EXPECT_EQ(Run(1).colour, 0xFFFF0000u);
  EXPECT_EQ(Run(2).colour, 0xFF000000u);
  EXPECT_EQ(Caret(), 5);
}

TEST_F(RichTextWidget, TypingIntoTextEmptiedByDeletionKeepsTheFirstRunsLook) {
  Make(u"a");
  // The caret position comes first and the anchor second, so this selects unit 0 with the caret
  // after it.
  widget_->SetSelection(1, 0, 0);
  widget_->SetColour(0xFF00FF00u, 0);
  widget_->SetSize(24.0f, 0);
  ASSERT_EQ(Run(0).colour, 0xFF00FF00u);
  widget_->SetCaretPosition(1, 0);
  Key(8);
  EXPECT_EQ(Text(), u"");
  // Deleting the last unit leaves no text to hold the look, so it survives as a pending typing
  // style, as if it had been chosen by hand.
  EXPECT_EQ(widget_->IsTypingStylePending(), 1);
  // The empty line already has the height of the style to come.
  EXPECT_EQ(widget_->GetLine(0)->height, LineHeight(24.0f) + 8);
  Type(u"b");
  EXPECT_EQ(Text(), u"b");
  EXPECT_EQ(Run(0).colour, 0xFF00FF00u);
  EXPECT_EQ(Run(0).size, 24.0f);
}

TEST_F(RichTextWidget, KeysInsertDeleteAndRespectTheMaximumLength) {
  Make(u"");
  Type(u"ab");
  // Enter (13) and a line feed (10) without Ctrl both insert a carriage return, the only break the
  // text holds.
  Key(13);
  Key(10, 0);
  EXPECT_EQ(Text(), u"ab\r\r");  // never a line feed
  EXPECT_EQ(widget_->GetLineCount(), 3);
  // Backspace takes the last break, Ctrl+Home goes to the start and Delete takes the 'a':
  // "ab\r\r", "ab\r", "b\r".
  Key(8);
  Key(kHome, 1);
  Key(127);
  EXPECT_EQ(Text(), u"b\r");
  widget_->SetPlainText(u"abcde", 0);
  widget_->SetMaxLength(5);
  widget_->SetCaretPosition(5, 0);
  EXPECT_EQ(Key(u'f'), 1);  // swallowed, but handled
  EXPECT_EQ(Text(), u"abcde");
  EXPECT_EQ(Key(9), 0);  // a tab is not the widget's
  // Ctrl+Enter and Escape go to the owner.
  Key(10, 1);
  Key(27);
  // Guards the index below, since size() - 2 would wrap round on a shorter list. Counting from the
  // end ignores messages that earlier edits may have sent.
  ASSERT_GE(app_->app_messages.size(), 2u);
  EXPECT_EQ(app_->app_messages[app_->app_messages.size() - 2], 0xF0000003u);
  EXPECT_EQ(app_->app_messages.back(), 0xF0000004u);
}

TEST_F(RichTextWidget, NavigationByCharacterWordAndLine) {
  // The break is unit 7, "three" starts at 8 and the text ends at 13. Word moves stop at word
  // starts and cross the break (4 to 8, 8 back to 4), End stops before the break at 7, and moves
  // at either end of the text stay put.
  Make(u"one two\rthree");
  struct Case {
    int32_t from;
    int32_t key;
    int32_t control;
    int32_t to;
  } cases[] = {
      {0, kRight, 0, 1},  {0, kLeft, 0, 0},   {7, kRight, 0, 8},  {8, kLeft, 0, 7},
      {0, kRight, 1, 4},  {4, kRight, 1, 8},  {9, kRight, 1, 13}, {7, kLeft, 1, 4},
      {4, kLeft, 1, 0},   {8, kLeft, 1, 4},   {6, kHome, 0, 4 - 4}, {1, kEnd, 0, 7},
      {10, kHome, 1, 0},  {1, kEnd, 1, 13},   {13, kRight, 0, 13},
  };
  for (const Case& c : cases) {
    widget_->SetCaretPosition(c.from, 0);
    Key(c.key, c.control);
    EXPECT_EQ(Caret(), c.to) << c.from << " " << c.key << " " << c.control;
    // Without Shift the anchor follows the caret, so no selection is left behind.
    EXPECT_EQ(Anchor(), c.to);
  }
  // Up and down keep the x as near as the other line allows.
  const int32_t x = CaretX(2);
  Key(kDown);
  EXPECT_EQ(widget_->GetCaretLineColumn().line, 1);
  // Letters differ in width, so the nearest place on the other line may be a few pixels off; 6 is
  // the tolerance for this font size.
  EXPECT_LE(std::abs(widget_->GetCaretLinePositions().data[widget_->GetCaretLineColumn().column] - x), 6);
  Key(kUp);
  EXPECT_EQ(Caret(), 2);
  // Shift extends; a plain arrow collapses to the selection's end.
  widget_->SetCaretPosition(1, 0);
  Key(kRight, 0, 1);
  Key(kRight, 0, 1);
  EXPECT_EQ(Selected(), u"ne");
  // The caret is at 3 and the anchor at 1. The arrow only collapses to the left end; it does not
  // move one further to 0.
  Key(kLeft);
  EXPECT_EQ(Caret(), 1);
  EXPECT_EQ(Selected(), u"");
  // Here the caret is the left end and the anchor the right. Right still goes to 10, so the
  // direction of the key decides, not which end holds the caret.
  widget_->SetSelection(1, 10, 0);
  Key(kRight);
  EXPECT_EQ(Caret(), 10);
}

TEST_F(RichTextWidget, PageDownMovesByTheLinesInView) {
  std::u16string many;
  for (int i = 0; i < 30; ++i) many += u"line\r";
  Make(many.c_str());
  widget_->SetCaretPosition(0, 0);
  Key(kPageDown);
  const int32_t page = widget_->LineAtY(99) - widget_->LineAtY(0);
  EXPECT_EQ(widget_->GetCaretLineColumn().line, std::max(page, 1));
  EXPECT_EQ(Key(kPageDown, 1), 0);  // Ctrl+Page Down is not the widget's
}

TEST_F(RichTextWidget, ClicksPlaceTheCaretAndSelectWordsAndLines) {
  Make(u"alpha beta\rgamma");
  // Unit 8 lies inside "beta", which spans 6 to 10. Finding x moves the caret there, so it is sent
  // back to 0 to make the click's own effect visible.
  const int32_t inside = CaretX(8);
  widget_->SetCaretPosition(0, 0);
  Click({inside, 10});
  EXPECT_EQ(Caret(), 8);
  EXPECT_EQ(Selected(), u"");
  Click({inside, 10});
  // The count starts at 0 for a single click, so a double click is 1. The manual clock has not
  // moved between these clicks, so they follow each other in no time at all.
  EXPECT_EQ(widget_->GetClickCount(), 1);
  EXPECT_EQ(Selected(), u"beta");
  EXPECT_EQ(Caret(), 10);
  EXPECT_EQ(Anchor(), 6);
  Click({inside, 10});
  // The third click takes the whole line but not the break that ends it.
  EXPECT_EQ(Selected(), u"alpha beta");
  // Too slow for a double click: a single click again.
  plat::ManualClock::Advance(300);
  Click({inside, 10});
  EXPECT_EQ(widget_->GetClickCount(), 0);
  EXPECT_EQ(Caret(), 8);
  // A drag extends the selection while the button is down.
  app_->button_states = {1, 1, 0};
  app_->cursor_path = {{CaretX(2), 10}, {CaretX(2), 10}};
  // Needed because working out the cursor path moved the caret to 2, the very place the drag
  // should reach. The clock advance keeps this press from counting as a double click.
  widget_->SetCaretPosition(8, 0);
  plat::ManualClock::Advance(300);
  Click({inside, 10});
  EXPECT_EQ(Caret(), 2);
  EXPECT_EQ(Anchor(), 8);
}

TEST_F(RichTextWidget, StyleQueriesSeeMixedSelections) {
  Make(u"abcd");
  widget_->SetSelection(2, 0, 0);
  widget_->SetBold(1, 0);
  EXPECT_EQ(widget_->IsBold(), 1);
  widget_->SetSelection(4, 0, 0);
  // A query over a selection has three answers: 0 for none, 1 for all, 2 for mixed. Here two of
  // the four units are bold.
  EXPECT_EQ(widget_->IsBold(), 2);
  EXPECT_EQ(widget_->GetStyleState(0), 2);
  EXPECT_EQ(widget_->GetSelectionSize(), 16.0f);
  uint32_t colour = 0;
  EXPECT_EQ(widget_->GetSelectionColour(&colour), kResultSuccess);
  EXPECT_EQ(colour, 0xFF000000u);
  // No selection: the look of the unit before the caret.
  widget_->SetCaretPosition(3, 0);
  // Position 3 looks at unit 2, which is plain; position 1 looks at unit 0, which is bold.
  EXPECT_EQ(widget_->IsBold(), 0);
  widget_->SetCaretPosition(1, 0);
  EXPECT_EQ(widget_->IsBold(), 1);
  // Fonts by face name.
  CRichTextFont serif;
  serif.name = u"Liberation Serif";
  widget_->SetSelection(4, 2, 0);
  widget_->SetFont(serif, 0);
  CRichTextFont font;
  EXPECT_EQ(widget_->GetSelectionFont(&font), kResultSuccess);
  EXPECT_EQ(font.name, vCString(u"Liberation Serif"));
  widget_->SetSelection(4, 0, 0);
  // A selection with more than one font is told apart by the result code: kResultHandled instead
  // of kResultSuccess.
  EXPECT_EQ(widget_->GetSelectionFont(&font), kResultHandled);
}

TEST_F(RichTextWidget, ScrollingIsClampedToTheContent) {
  std::u16string many;
  for (int i = 0; i < 30; ++i) many += u"line\r";
  Make(many.c_str());
  const int32_t content = widget_->GetContentHeight();
  ASSERT_GT(content, 300);
  widget_->SetScroll(10000, 0);
  // The largest offset is the content height less the view's 100 pixels, so the last line ends at
  // the bottom edge.
  EXPECT_EQ(widget_->GetScroll(), content - 100);
  EXPECT_FLOAT_EQ(widget_->GetScrollFraction(), (content - 100) / 100.0f);
  EXPECT_FLOAT_EQ(widget_->GetViewFraction(), 100.0f / content);
  widget_->SetScroll(-5, 0);
  EXPECT_EQ(widget_->GetScroll(), 0);
  // Takes a share of the whole scroll range, from 0 to content - 100. The getter above is measured
  // in view heights instead and exceeds 1 here, so its value cannot be passed back in.
  widget_->SetScrollFraction(0.5f, 0);
  EXPECT_EQ(widget_->GetScroll(), static_cast<int32_t>(std::nearbyint((content - 100) * 0.5)));
  // The caret line is kept in view.
  Key(kEnd, 1);
  const int32_t last = widget_->GetLineCount() - 1;
  EXPECT_EQ(widget_->IsLineVisible(last), 1);
  EXPECT_EQ(widget_->GetScroll(), content - 100);
  Key(kHome, 1);
  EXPECT_EQ(widget_->GetScroll(), 0);
  // The wheel moves by four lines of 24 pixels a notch.
  CWidget* out = nullptr;
  widget_->OnWheel(&out, 0, -1, {10, 10});
  // One notch down is 4 x 24 = 96 pixels; a negative wheel step scrolls towards the end.
  EXPECT_EQ(widget_->GetScroll(), 96);
  widget_->OnWheel(&out, 0, 1, {10, 10});
  EXPECT_EQ(widget_->GetScroll(), 0);
  // Not while the pointer is over another widget that takes the focus on a click.
  CWidget* other = Adopt(new CCoWidget, {0, 150, 10, 160});
  backdrop_->SetHover(other);
  out = nullptr;
  // Returning 0 leaves the event unhandled, and the offset must not change either.
  EXPECT_EQ(widget_->OnWheel(&out, 0, -1, {10, 10}), 0);
  EXPECT_EQ(widget_->GetScroll(), 0);
  backdrop_->SetHover(nullptr);
  widget_->SetFocus(0);
  // Content that fits does not scroll.
  widget_->SetPlainText(u"short", 0);
  widget_->SetScroll(50, 0);
  EXPECT_EQ(widget_->GetScroll(), 0);
}

TEST_F(RichTextWidget, SelectionIsHighlightedOnlyBetweenItsCaretPlaces) {
  Make(u"abcdef");
  widget_->SetShadowEnabled(0, 0);
  // Both places are measured before the selection is made, since measuring moves the caret and
  // would clear it.
  const int32_t from = CaretX(2);
  const int32_t to = CaretX(4);
  widget_->SetSelection(4, 2, 0);
  // The green backdrop shows through wherever the widget paints nothing, which makes the edges of
  // the highlight exact to the pixel.
  const auto drawn = DrawOver(widget_, 0xFF00FF00u);
  // Row 1 lies in the top margin: no ink, only the background.
  EXPECT_EQ(PixelAt(drawn, from + 1, 1), 0xFF202050u);
  EXPECT_EQ(PixelAt(drawn, to - 1, 1), 0xFF202050u);
  EXPECT_EQ(PixelAt(drawn, from - 1, 1), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(drawn, to + 1, 1), 0xFF00FF00u);
  // An inactive widget shows no selection.
  widget_->SetActive(0);
  EXPECT_EQ(PixelAt(DrawOver(widget_, 0xFF00FF00u), from + 1, 1), 0xFF00FF00u);
}

TEST_F(RichTextWidget, TheCaretBlinksEvery500MillisecondsOnTheHeartbeat) {
  Make(u"ab");
  widget_->SetShadowEnabled(0, 0);
  // Draws the widget over white and samples one pixel inside the bar; black means the caret was
  // painted.
  auto caret_shown = [&] {
    const Rect caret = widget_->GetCaretRect();
    const auto drawn = DrawOver(widget_, 0xFFFFFFFFu);
    return PixelAt(drawn, caret.left, caret.top + 1) == 0xFF000000u;
  };
  auto beats = [&](int n) {
    for (int i = 0; i < n; ++i) widget_->OnHeartbeat();
  };
  Key(kEnd);
  EXPECT_EQ(widget_->GetBlinkValue(), 50);  // hidden until the next heartbeat
  EXPECT_FALSE(caret_shown());
  // The first beat after a key acts at once and shows the caret, with no wait for a sixteenth.
  beats(1);
  EXPECT_EQ(widget_->GetBlinkValue(), 0);
  EXPECT_TRUE(caret_shown());
  plat::ManualClock::Advance(500);
  // The clock is already 500 ms on, yet nothing changes until beat 16, so both the time and the
  // beat count must be reached.
  beats(15);  // only every 16th beat looks
  EXPECT_EQ(widget_->GetBlinkValue(), 0);
  beats(1);
  // Three values are in use: 0 is shown, 100 is the hidden half of a blink, and 50 is hidden by a
  // key or by losing the focus.
  EXPECT_EQ(widget_->GetBlinkValue(), 100);
  EXPECT_FALSE(caret_shown());
  plat::ManualClock::Advance(500);
  beats(16);
  EXPECT_EQ(widget_->GetBlinkValue(), 0);
  // Losing the focus hides it.
  widget_->DispatchMessage(0xF0000001u, widget_, 0, 0);
  EXPECT_EQ(widget_->GetBlinkValue(), 50);
}

TEST_F(RichTextWidget, ShadowsAreTheTextAlphaOffsetAndBlurred) {
  Make(u"I");
  const RichTextLine* line = widget_->GetLine(0);
  ASSERT_NE(line->shadow, nullptr);
  {
    // The navigators live in inner blocks, so they are gone before the shadows they read are
    // dropped at the end of the test.
    CImNav text(line->text_image);
    CImNav8 shadow(line->shadow);
    ASSERT_TRUE(text.IsValid());
    ASSERT_TRUE(shadow.IsValid());
    // The stem's middle: inked text, and a shadow under it one pixel on.
    int32_t ink_x = -1, ink_y = -1;
    for (int32_t y = 0; y < text.GetHeight() && ink_x < 0; ++y) {
      for (int32_t x = 0; x < shadow.GetWidth(); ++x) {
        // Ink here and again four rows down means a vertical stroke, so the point two rows down
        // lies well inside it and not on an edge.
        if ((text.GetRow(y)[x] >> 24) > 128 && y + 4 < text.GetHeight() && (text.GetRow(y + 4)[x] >> 24) > 128) {
          ink_x = x;
          ink_y = y + 2;
          break;
        }
      }
    }
    ASSERT_GE(ink_x, 0);
    EXPECT_GT(shadow.GetRow(ink_y + 1)[ink_x + 1], 0);
    // Far from the glyph (beyond the blur's reach) there is none.
    EXPECT_EQ(shadow.GetRow(ink_y)[std::min(ink_x + 40, shadow.GetWidth() - 1)], 0);
  }
  {
    // Exactly: the alpha moved by (1, 1) into a margin of round(3 x 2.2) = 7,
    // blurred with radius 3, the high bytes inside the mask.
    CImNav text(line->text_image);
    CImNav8 shadow(line->shadow);
    const int32_t w = shadow.GetWidth(), h = shadow.GetHeight();
    CImage16 expected(w + 14, h + 14);
    CImNav16 lanes(&expected);
    lanes.Fill(0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < text.GetWidth() && x + 8 < lanes.GetWidth(); ++x) {
        // The 8 is the margin of 7 plus the offset of 1. Multiplying by 257 spreads 8 bits over 16
        // exactly: 255 x 257 = 65535, whose high byte is 255 again.
        if (y + 8 < lanes.GetHeight()) lanes.GetRow(y + 8)[x + 8] = static_cast<uint16_t>((text.GetRow(y)[x] >> 24) * 257);
      }
    }
    ASSERT_EQ(BlurNav16(&lanes, 3.0f), 1);
    int32_t differing = 0;
    for (int32_t y = 0; y < h; ++y) {
      // Adding 7 skips the margin, so mask pixel (0, 0) is compared with lane pixel (7, 7). The
      // margin exists only to give the blur room to spread.
      for (int32_t x = 0; x < w; ++x) differing += shadow.GetRow(y)[x] != (lanes.GetRow(y + 7)[x + 7] >> 8);
    }
    EXPECT_EQ(differing, 0);
  }
  widget_->SetShadowEnabled(0, 0);
  widget_->RebuildShadows();
  EXPECT_EQ(widget_->GetLine(0)->shadow, nullptr);
}

// The shadows of all the lines made together, as a fresh layout makes them
// and as new settings do, against each line's made on its own, pixel for
// pixel: lines of mixed heights (an empty one among them), offsets up and to
// the left, and one reaching past the next line.
TEST_F(RichTextWidget, ShadowsMadeTogetherMatchEachLineMadeAlone) {
  // Copies all masks first and only then rebuilds them line by line, because BuildLineShadow
  // replaces the mask it is compared with. Afterwards the widget holds the separately made
  // shadows, so they must be made together again before the next call.
  const auto compare = [this] {
    std::vector<std::vector<uint8_t>> together;
    int32_t shaded = 0;
    for (int32_t i = 0; i < widget_->GetLineCount(); ++i) {
      CImNav8 mask(widget_->GetLine(i)->shadow);
      ASSERT_TRUE(mask.IsValid());
      std::vector<uint8_t> pixels;
      for (int32_t y = 0; y < mask.GetHeight(); ++y)
        for (int32_t x = 0; x < mask.GetWidth(); ++x) pixels.push_back(mask.GetRow(y)[x]);
      shaded += std::count_if(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; });
      together.push_back(pixels);
    }
    // Without this, masks that are blank in both ways of making them would match and prove
    // nothing.
    EXPECT_GT(shaded, 0);
    for (int32_t i = 0; i < widget_->GetLineCount(); ++i) {
      ASSERT_EQ(widget_->BuildLineShadow(i), kResultSuccess);
      CImNav8 mask(widget_->GetLine(i)->shadow);
      size_t at = 0;
      int32_t differing = 0;
      for (int32_t y = 0; y < mask.GetHeight(); ++y)
        for (int32_t x = 0; x < mask.GetWidth(); ++x) differing += mask.GetRow(y)[x] != together[i][at++];
      EXPECT_EQ(at, together[i].size()) << "line " << i;
      EXPECT_EQ(differing, 0) << "line " << i;
    }
  };
  std::u16string text = u"Wide Ink\rsmall\rTALL LINE\r\rx\ry and more text that wraps over the width";
  for (int32_t i = 0; i < 6; ++i) text += u"\rmore lines of words, some of them long enough to wrap";
  Make(text.c_str(), {0, 0, 160, 300});
  ASSERT_GE(widget_->GetLineCount(), 20);
  {
    SCOPED_TRACE("laid out");
    compare();
  }
  // Units 9 to 14 are "small" and 15 to 24 are "TALL LINE", so neighbouring lines get sizes 6 and
  // 30 with the empty line at 25 just after them.
  widget_->SetSelection(9, 14, 0);
  ASSERT_EQ(widget_->SetSize(6.0f, 0), kResultSuccess);
  widget_->SetSelection(15, 24, 0);
  ASSERT_EQ(widget_->SetSize(30.0f, 0), kResultSuccess);
  const struct {
    Point offset;
    float blur;
  } cases[] = {{{1, 1}, 3.0f}, {{-3, -2}, 2.0f}, {{2, 25}, 4.5f}};
  for (const auto& c : cases) {
    // The vertical offset names the failing case; it differs in all three.
    SCOPED_TRACE(c.offset.y);
    widget_->SetShadowOffset(c.offset, 0);
    widget_->SetShadowBlur(c.blur, 0);
    // Puts jointly made shadows back in place of the ones the previous comparison left behind.
    ASSERT_EQ(widget_->RebuildShadows(), kResultSuccess);
    compare();
  }
}

TEST_F(RichTextWidget, ClipboardCarriesRichTextWithPlainTextBeside) {
  // The clipboard outlives the widget, so it is emptied before the test and again at its end.
  plat::headless::ResetClipboard();
  Make(u"hello world");
  widget_->SetSelection(5, 0, 0);
  widget_->SetBold(1, 0);
  EXPECT_EQ(widget_->Copy(), kResultSuccess);
  std::vector<uint8_t> plain;
  ASSERT_EQ(plat::GetClipboardData(plat::kClipboardUnicodeText, plain), plat::ClipboardRead::kOk);
  // UTF-16 with the low byte first and a zero unit at the end: five letters and the terminator
  // make 12 bytes.
  EXPECT_EQ(plain, (std::vector<uint8_t>{'h', 0, 'e', 0, 'l', 0, 'l', 0, 'o', 0, 0, 0}));
  EXPECT_EQ(widget_->CanPaste(), 1);
  // Pasted at the end: bold again, the caret after it.
  widget_->SetCaretPosition(11, 0);
  EXPECT_EQ(widget_->Paste(), kResultSuccess);
  EXPECT_EQ(Text(), u"hello worldhello");
  EXPECT_EQ(Caret(), 16);
  widget_->SetSelection(16, 11, 0);
  EXPECT_EQ(widget_->IsBold(), 1);
  // Cut takes the selection away.
  widget_->SetSelection(11, 5, 0);
  EXPECT_EQ(widget_->Cut(), kResultSuccess);
  // Units 5 to 11 are " world", so the first word and the pasted copy now touch.
  EXPECT_EQ(Text(), u"hellohello");
  // Plain text from elsewhere: single carriage returns, trimmed.
  const std::u16string other = u"\r\n one\r\ntwo\n\r ";
  std::vector<uint8_t> bytes;
  // Writes each unit low byte first, the layout the copy above produced; the two zero bytes that
  // follow are the terminator.
  for (char16_t u : other) bytes.insert(bytes.end(), {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)});
  bytes.insert(bytes.end(), {0, 0});
  ASSERT_TRUE(plat::SetClipboard({{plat::kClipboardUnicodeText, bytes}}));
  widget_->SetCaretPosition(0, 0);
  widget_->Paste();
  EXPECT_EQ(Text(), u"one\rtwohellohello");
  // What remains after trimming is "one", one break and "two": 3 + 1 + 3 = 7 units.
  EXPECT_EQ(Caret(), 7);
  // A clipboard that refuses: the copy fails, the cut deletes nothing, a paste changes nothing.
  plat::headless::SetClipboardRefusing(true);
  widget_->SetSelection(3, 0, 0);
  EXPECT_EQ(widget_->Copy(), kResultCreateFailed);
  // The cut has to copy successfully before it deletes; in the other order a refused clipboard
  // would lose the text.
  EXPECT_EQ(widget_->Cut(), kResultCreateFailed);
  widget_->Paste();
  EXPECT_EQ(Text(), u"one\rtwohellohello");
  EXPECT_EQ(Selected(), u"one");
  plat::headless::ResetClipboard();
  EXPECT_EQ(widget_->CanPaste(), 0);
}

TEST_F(RichTextWidget, AlignedLinesAreDrawnWhereTheirCaretPlacesAre) {
  Make(u"ab\rlonger line");
  widget_->SetShadowEnabled(0, 0);
  for (int32_t alignment : {0, 1, 2}) {
    widget_->SetAlignmentAll(alignment, 0);
    for (int32_t line = 0; line < 2; ++line) {
      widget_->SetCaretPosition(line == 0 ? 0 : 3, 0);
      const int32_t first = widget_->GetCaretLinePositions().data[0];
      const int32_t last = widget_->GetCaretLinePositions().data[widget_->GetCaretLinePositions().count - 1];
      CImNav text(widget_->GetLine(line)->text_image);
      // Starting values that any inked pixel narrows; a line without ink keeps them and fails both
      // checks below.
      int32_t ink_left = INT32_MAX, ink_right = -1;
      for (int32_t y = 0; y < text.GetHeight(); ++y) {
        for (int32_t x = 0; x < text.GetWidth(); ++x) {
          if ((text.GetRow(y)[x] >> 24) > 64) {
            ink_left = std::min(ink_left, x);
            ink_right = std::max(ink_right, x);
          }
        }
      }
      // Glyphs rarely touch their caret places exactly, so two pixels of slack cover the space
      // beside them and the soft edges.
      EXPECT_NEAR(ink_left, first + 1, 2) << alignment << " " << line;
      EXPECT_NEAR(ink_right, last - 1, 2) << alignment << " " << line;
    }
  }
}

TEST_F(RichTextWidget, AutoSizeFitsTheWidgetToItsText) {
  widget_ = Adopt(new CRichTextWidget, {10, 10, 20, 20});
  widget_->SetAutoSize(1);
  widget_->SetPlainText(u"sized", 0);
  // The limit is far wider than the word, so the measured width is that of a single unwrapped
  // line.
  const Point content = widget_->MeasureContent(1000000);
  EXPECT_EQ(widget_->GetWidth(), content.x);
  EXPECT_EQ(widget_->GetHeight(), LineHeight() + 8);
  EXPECT_EQ(widget_->GetLineCount(), 1);
  EXPECT_EQ(widget_->GetPosition(), (Point{10, 10}));
  widget_->SetPlainText(u"", 0);
  // Empty text still needs room for the caret: a tenth of the height, but at least 4. A height of
  // 26 gives 26 / 10 = 2, so 4 is used.
  EXPECT_EQ(widget_->GetWidth(), std::max((LineHeight() + 8) / 10, 4));
}

TEST_F(RichTextWidget, TheSecondPlaneCarriesTheCustomWords) {
  Make(u"W");
  widget_->SetSelection(1, 0, 0);
  widget_->SetCustomByte(1, 0xAB, 0);
  uint8_t byte = 0;
  EXPECT_EQ(widget_->GetSelectionCustomByte(1, &byte), kResultSuccess);
  EXPECT_EQ(byte, 0xAB);
  // The plane is made only on request; setting a custom byte alone does not create it.
  EXPECT_EQ(widget_->GetLine(0)->plane_image, nullptr);
  widget_->SetSecondPlane(1, 0);
  ASSERT_NE(widget_->GetLine(0)->plane_image, nullptr);
  CImNav text(widget_->GetLine(0)->text_image);
  CImNav plane(widget_->GetLine(0)->plane_image);
  int32_t full = 0;
  for (int32_t y = 0; y < text.GetHeight(); ++y) {
    for (int32_t x = 0; x < text.GetWidth(); ++x) {
      if ((text.GetRow(y)[x] >> 24) == 255) {
        ++full;
        // Byte 1 sits eight bits up in the word, so 0xAB becomes 0x0000AB00. Only fully inked and
        // fully empty pixels are checked; soft edges are left out.
        EXPECT_EQ(plane.GetRow(y)[x], 0x0000AB00u);
      } else if ((text.GetRow(y)[x] >> 24) == 0) {
        EXPECT_EQ(plane.GetRow(y)[x], 0u);
      }
    }
  }
  // Makes sure some fully inked pixel was compared at all.
  EXPECT_GT(full, 0);
}

TEST_F(RichTextWidget, RebuildAndResizingKeepTheSelection) {
  Make(u"one two three four five six");
  widget_->SetSelection(13, 4, 0);
  // With three arguments SetSize changes the widget's frame; with two, the first a float, it
  // changes the font size of the text.
  widget_->SetSize(70, 100, 0);
  EXPECT_GT(widget_->GetLineCount(), 1);
  EXPECT_EQ(Selected(), u"two three");
  widget_->Rebuild();
  EXPECT_EQ(Caret(), 13);
  EXPECT_EQ(Anchor(), 4);
}

TEST_F(RichTextWidget, DeletingKeepsNoEmptySpaceBelowTheContent) {
  std::u16string many;
  for (int i = 0; i < 30; ++i) many += u"line\r";
  Make(many.c_str());
  Key(kEnd, 1);
  ASSERT_GT(widget_->GetScroll(), 0);
  // Remove the last ten lines: the view follows the shorter content.
  const int32_t end = widget_->GetCaretPosition();
  // Each line is five units, four letters and a break, so 50 units are ten lines. The caret ends
  // up at the front of the selection.
  widget_->SetSelection(end - 50, end, 0);
  Key(8);
  // The old offset now lies beyond the shorter content, so it must be pulled back to the new
  // maximum.
  EXPECT_EQ(widget_->GetScroll(), widget_->GetContentHeight() - 100);
  EXPECT_EQ(widget_->IsLineVisible(widget_->GetCaretLineColumn().line), 1);
}

TEST_F(RichTextWidget, RandomEditingKeepsLinesRunsAndCaretConsistent) {
  Make(u"The quick brown fox\rjumps over the lazy dog.");
  widget_->SetSize(90, 60, 0);
  // The fixed seed makes a failing step number repeat on the next run.
  std::mt19937 random(4);
  const int32_t keys[] = {u'a', u' ', u'-', 13, 8, 127, kLeft, kRight, kUp, kDown, kHome, kEnd, kPageDown};
  for (int step = 0; step < 400; ++step) {
    // Out of 20 outcomes, 12 are keys and 2 are selections; bold, size, alignment, click,
    // insertion and scroll get one each.
    const uint32_t choice = random() % 20;
    if (choice < 12) {
      Key(keys[random() % (sizeof(keys) / sizeof(keys[0]))], random() % 4 == 0, random() % 3 == 0);
    } else if (choice < 14) {
      const int32_t length = static_cast<int32_t>(Text().size());
      // The + 1 lets both ends reach the position after the last unit, and the two may be equal or
      // in either order.
      widget_->SetSelection(static_cast<int32_t>(random() % (length + 1)), static_cast<int32_t>(random() % (length + 1)), 0);
    } else if (choice == 14) {
      widget_->SetBold(static_cast<int32_t>(random() % 2), 0);
    } else if (choice == 15) {
      widget_->SetSize(static_cast<float>(8 + random() % 30), 0);
    } else if (choice == 16) {
      widget_->SetAlignment(static_cast<int32_t>(random() % 3), 0);
    } else if (choice == 17) {
      Click({static_cast<int32_t>(random() % 90), static_cast<int32_t>(random() % 60)});
      plat::ManualClock::Advance(random() % 400);
    } else if (choice == 18) {
      widget_->InsertText(u"pasted text", 0);
    } else {
      widget_->SetScroll(static_cast<int32_t>(random() % 200), 0);
    }
    const int32_t length = static_cast<int32_t>(Text().size());
    ASSERT_GE(Caret(), 0);
    ASSERT_LE(Caret(), length);
    ASSERT_LE(Anchor(), length);
    ASSERT_GE(widget_->GetLineCount(), 1);
    for (int32_t i = 1; i < widget_->GetLineCount(); ++i) {
      // Strictly rising starts rule out duplicate or zero-length lines, and the next check rules
      // out gaps and overlaps between them.
      ASSERT_GT(widget_->GetLine(i)->start, widget_->GetLine(i - 1)->start) << step;
      ASSERT_EQ(widget_->GetLine(i)->top, widget_->GetLine(i - 1)->top + widget_->GetLine(i - 1)->height);
    }
    const CRichText& text = widget_->GetRichText();
    // Equal starts would mean a run that covers no text, which an edit must not leave behind.
    for (int32_t i = 1; i < text.runs.count; ++i) ASSERT_GT(text.runs.data[i].start, text.runs.data[i - 1].start);
    ASSERT_LT(widget_->GetCaretLineColumn().column, widget_->GetCaretLinePositions().count);
    // Lines kept from before an edit are the lines a layout from scratch makes.
    // (An empty text's line has the height of the typing style to come.)
    if (step % 10 == 0 && length > 0) {
      // Needs the same frame as the edited widget, or its lines would wrap elsewhere and the
      // comparison would mean nothing.
      CRichTextWidget fresh;
      fresh.SetSize(90, 60, 0);
      fresh.SetRichText(text, 0);
      ASSERT_EQ(fresh.GetLineCount(), widget_->GetLineCount()) << step;
      for (int32_t i = 0; i < fresh.GetLineCount(); ++i) {
        ASSERT_EQ(fresh.GetLine(i)->start, widget_->GetLine(i)->start) << step << " " << i;
        ASSERT_EQ(fresh.GetLine(i)->height, widget_->GetLine(i)->height) << step << " " << i;
        CImNav a(fresh.GetLine(i)->text_image);
        CImNav b(widget_->GetLine(i)->text_image);
        // Equal sizes are required first, so the pixel loop can index both images with one pair of
        // bounds.
        ASSERT_EQ(a.GetWidth(), b.GetWidth());
        ASSERT_EQ(a.GetHeight(), b.GetHeight());
        for (int32_t y = 0; y < a.GetHeight(); ++y) {
          for (int32_t x = 0; x < a.GetWidth(); ++x) ASSERT_EQ(a.GetRow(y)[x], b.GetRow(y)[x]) << step << " " << i;
        }
      }
    }
  }
  // The image is not examined; this only runs the drawing code on whatever state 400 random steps
  // have left.
  DrawOver(widget_, 0xFFFFFFFFu);
}

}  // namespace
