#include "framework/text_widgets/multi_line_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/table_test_support.h"
#include "platform/dialogs.h"

namespace {

constexpr int32_t kLeft = -256, kRight = -255, kDown = -253, kHome = -252, kEnd = -251;

class MultiLineEdit : public table_test::WidgetFixture {
 protected:
  // 120 x 80 with rows of 16; usable width 120 - 8.
  CMLTxEdWidget* MakeEdit(const char16_t* text) {
    edit_ = Adopt(new CMLTxEdWidget, {0, 0, 120, 80});
    UseTestFont(edit_->TextStyle(), 12);
    UseTestFont(edit_->SelectedTextStyle(), 12);
    edit_->SetRowHeight(16, 0);
    edit_->SetText(text, 0);
    return edit_;
  }

  std::vector<int32_t> LineStarts() const {
    std::vector<int32_t> starts;
    for (int32_t r = 0; r < edit_->GetLineCount(); ++r) starts.push_back(edit_->GetRowValue(r));
    return starts;
  }
  std::u16string Text() const { return edit_->GetTextBuffer(); }
  std::u16string Line(int32_t line) const {
    vCString text;
    edit_->GetLineText(&text, line);
    return text.c_str();
  }
  TextPosition Caret() const {
    TextPosition p;
    edit_->GetCaret(&p);
    return p;
  }
  int32_t Key(int32_t key) {
    CWidget* out = nullptr;
    return edit_->OnKeyDown(&out, key);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) Key(c);
  }
  std::u16string Selected() const {
    vCString text;
    edit_->GetSelectedText(&text, 0);
    return text.c_str();
  }

  CMLTxEdWidget* edit_ = nullptr;
};

TEST_F(MultiLineEdit, LinesOfSetText) {
  MakeEdit(u"a\nb");
  EXPECT_EQ(Text(), u"a\rb");
  EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Line(0), u"a");
  EXPECT_EQ(Line(1), u"b");
  struct Case {
    const char16_t* text;
    std::vector<int32_t> starts;
  } cases[] = {
      {u"a\r", {0, 2}},          // an empty last line
      {u"\rb", {0, 1}},          // a break at the start gives an empty line
      {u"a\r\rb", {0, 2, 3}},    // an empty line in the middle
      {u"", {0}},
  };
  for (const Case& c : cases) {
    edit_->SetText(c.text, 0);
    EXPECT_EQ(LineStarts(), c.starts) << std::string(c.text, c.text + std::u16string(c.text).size());
  }
}

TEST_F(MultiLineEdit, WrapsAtWordsAndBreaksLongWords) {
  MakeEdit(u"one two three four five six seven");
  ASSERT_GT(edit_->GetLineCount(), 1);
  CTextRenderer measure;
  UseTestFont(measure, 12);
  for (int32_t r = 0; r < edit_->GetLineCount(); ++r) {
    EXPECT_LE(measure.MeasureWidth(vCString(Line(r).c_str())), 112) << r;
    if (r + 1 < edit_->GetLineCount()) {
      EXPECT_EQ(Text()[edit_->GetRowValue(r + 1) - 1], u' ');
    }
  }
  // A word longer than the width breaks where the renderer says.
  const std::u16string word(60, u'm');
  edit_->SetText(word.c_str(), 0);
  const int32_t first = measure.FindLineBreak(word.c_str(), 112);
  ASSERT_GT(first, 0);
  EXPECT_EQ(edit_->GetRowValue(1), first);
  // Nothing fits: one character a line, and the wrap still ends.
  edit_->SetSize(6, 80, 0);
  edit_->SetText(u"abc\rde", 0);
  EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 1, 2, 4, 5}));
}

TEST_F(MultiLineEdit, RewrapAfterEditsMatchesAFreshWrap) {
  MakeEdit(u"");
  std::mt19937 random(7);
  const std::u16string alphabet = u"abc de fgh\riiiiiiii ";
  for (int32_t step = 0; step < 300; ++step) {
    const int32_t choice = static_cast<int32_t>(random() % 10);
    if (choice < 6) {
      Key(alphabet[random() % alphabet.size()]);
    } else if (choice < 8) {
      Key(8);
    } else if (choice < 9) {
      edit_->SetCaretIndex(static_cast<int32_t>(random() % (Text().size() + 1)), 0);
    } else {
      // A selection with the caret at its end, typed over at the next step.
      const int32_t a = static_cast<int32_t>(random() % (Text().size() + 1));
      const int32_t b = static_cast<int32_t>(random() % (Text().size() + 1));
      edit_->SetCaretIndex(std::min(a, b), 0);
      edit_->SetCaretIndex(std::max(a, b), 1);
      Key(alphabet[random() % alphabet.size()]);
    }
    const std::vector<int32_t> after_edit = LineStarts();
    const std::u16string text = Text();
    const int32_t caret = edit_->GetCaretIndex();
    CMLTxEdWidget* fresh = Adopt(new CMLTxEdWidget, {0, 100, 120, 180});
    UseTestFont(fresh->TextStyle(), 12);
    fresh->SetText(text.c_str(), 0);
    std::vector<int32_t> expected;
    for (int32_t r = 0; r < fresh->GetLineCount(); ++r) expected.push_back(fresh->GetRowValue(r));
    backdrop_->DeleteChild(fresh, 0);
    ASSERT_EQ(after_edit, expected) << "step " << step;
    ASSERT_EQ(edit_->GetCaretIndex(), caret);
    edit_->SetFocus(0);
  }
}

TEST_F(MultiLineEdit, MaximumLengthForTypingAndPasting) {
  MakeEdit(u"abcde");
  edit_->SetMaxLength(5);
  edit_->SetCaretIndex(5, 0);
  Type(u"x");
  EXPECT_EQ(Text(), u"abcde");
  app_->clipboard = u"XY";
  app_->has_text = true;
  edit_->SetCaretIndex(1, 0);
  edit_->SetCaretIndex(3, 1);  // two selected
  EXPECT_EQ(edit_->Paste(), kResultSuccess);
  EXPECT_EQ(Text(), u"aXYde");
  edit_->SetCaretIndex(1, 0);
  edit_->SetCaretIndex(2, 1);  // one selected: 5 + 2 - 1 > 5
  EXPECT_EQ(edit_->Paste(), kResultSuccess);
  EXPECT_EQ(Text(), u"aXYde");
}

TEST_F(MultiLineEdit, EditingKeys) {
  MakeEdit(u"ab");
  edit_->SetCaretIndex(0, 0);
  Key(8);  // backspace at the start
  EXPECT_EQ(Text(), u"ab");
  edit_->SetCaretIndex(2, 0);
  Key(127);  // delete at the end
  EXPECT_EQ(Text(), u"ab");
  Key(13);
  Type(u"cd");
  EXPECT_EQ(Text(), u"ab\rcd");
  EXPECT_EQ(Caret().line, 1);
  EXPECT_EQ(Caret().column, 2);
  Key(8);
  Key(kHome);
  Key(8);  // joins the lines
  EXPECT_EQ(Text(), u"abc");
  EXPECT_EQ(edit_->GetLineCount(), 1);

  // Ctrl+Enter and Escape go to the application, not into the text.
  app_->app_messages.clear();
  app_->control = 1;
  Key(10);
  app_->control = 0;
  Key(27);
  EXPECT_EQ(Text(), u"abc");
  EXPECT_EQ(app_->app_messages, (std::vector<uint32_t>{kMessageCtrlEnter, kMessageEscape}));
  // A selection typed over is replaced.
  app_->control = 1;
  Key(1);
  app_->control = 0;
  EXPECT_EQ(Selected(), u"abc");
  Type(u"z");
  EXPECT_EQ(Text(), u"z");
  // Typed just before Ctrl went down for a later key and taken while it is
  // held: letters all the same.
  app_->control = 1;
  app_->input_control = 0;
  Type(u"ip");
  app_->control = 0;
  EXPECT_EQ(Text(), u"zip");
}

TEST_F(MultiLineEdit, WordAndSelectionNavigation) {
  MakeEdit(u"one two\rthree four");
  // Ctrl+left at the start of a line goes to the previous word on the line before.
  edit_->SetCaretIndex(8, 0);
  app_->control = 1;
  Key(kLeft);
  EXPECT_EQ(Caret().line, 0);
  EXPECT_EQ(Caret().column, 4);
  // At column 0 or 1 of the first line nothing happens.
  edit_->SetCaretIndex(1, 0);
  Key(kLeft);
  EXPECT_EQ(edit_->GetCaretIndex(), 1);
  // Ctrl+right to the start of the next word, then across the line end.
  Key(kRight);
  EXPECT_EQ(edit_->GetCaretIndex(), 4);
  Key(kRight);  // no blank after it on the line: the next line's start
  EXPECT_EQ(Caret().line, 1);
  EXPECT_EQ(Caret().column, 0);
  Key(kRight);
  EXPECT_EQ(edit_->GetCaretIndex(), 14);
  edit_->SetCaretIndex(7, 0);  // at the line's end: the next line's start
  Key(kRight);
  EXPECT_EQ(edit_->GetCaretIndex(), 8);
  Key(kEnd);  // Ctrl+End: the end of the text
  EXPECT_EQ(edit_->GetCaretIndex(), 18);
  app_->control = 0;

  // Left with a selection and without Shift collapses to its start, no further.
  edit_->SetCaretIndex(10, 0);
  app_->shift = 1;
  Key(kRight);
  Key(kRight);
  app_->shift = 0;
  EXPECT_EQ(Selected(), u"re");
  Key(kLeft);
  EXPECT_EQ(edit_->GetCaretIndex(), 10);
  EXPECT_EQ(Selected(), u"");
  // Down keeps the x as well as it can; Home and End stay on the line.
  edit_->SetCaretIndex(2, 0);
  Key(kDown);
  EXPECT_EQ(Caret().line, 1);
  Key(kEnd);
  EXPECT_EQ(edit_->GetCaretIndex(), 18);
  Key(kHome);
  EXPECT_EQ(edit_->GetCaretIndex(), 8);
}

TEST_F(MultiLineEdit, MultipleClicks) {
  MakeEdit(u"one two\rthree");
  const Point on_two{8 + 30, 8};
  edit_->OnLeftDown(nullptr, on_two);
  EXPECT_EQ(Selected(), u"");
  plat::ManualClock::Advance(100);
  edit_->OnLeftDown(nullptr, on_two);
  EXPECT_EQ(Selected(), u"two");
  plat::ManualClock::Advance(100);
  edit_->OnLeftDown(nullptr, on_two);
  EXPECT_EQ(Selected(), u"one two");
  plat::ManualClock::Advance(100);
  edit_->OnLeftDown(nullptr, on_two);
  EXPECT_EQ(Selected(), u"one two\rthree");
  // Too slow: a single press again.
  plat::ManualClock::Advance(300);
  edit_->OnLeftDown(nullptr, on_two);
  EXPECT_EQ(edit_->GetClickCount(), 0);
  // Quick presses on different lines never count.
  plat::ManualClock::Advance(50);
  edit_->OnLeftDown(nullptr, {20, 24});
  EXPECT_EQ(edit_->GetClickCount(), 0);
  EXPECT_EQ(Caret().line, 1);
}

TEST_F(MultiLineEdit, DraggingSelects) {
  MakeEdit(u"one two\rthree");
  // Held for two polls while the cursor moves to the second line.
  app_->button_states = {1, 1, 0};
  app_->cursor_path = {{8 + 200, 24}, {8 + 200, 24}};
  edit_->OnLeftDown(nullptr, {8, 8});
  EXPECT_EQ(Selected(), u"one two\rthree");
  EXPECT_EQ(app_->yields, 2);
}

TEST_F(MultiLineEdit, Clipboard) {
  MakeEdit(u"hello world");
  EXPECT_EQ(edit_->Copy(), kResultSuccess);  // nothing selected: nothing copied
  EXPECT_FALSE(app_->has_text);
  edit_->SetCaretIndex(0, 0);
  edit_->SetCaretIndex(5, 1);
  EXPECT_EQ(edit_->HandleMessage(edit_clipboard::kMessageCut, nullptr, 0, 0, 0), kResultSuccess);
  EXPECT_EQ(app_->clipboard, u"hello");
  EXPECT_EQ(Text(), u" world");
  app_->clipboard = u" \r\nsay\r\nhi\n\r \t";
  EXPECT_EQ(edit_->HandleMessage(edit_clipboard::kMessagePaste, nullptr, 0, 0, 0), kResultSuccess);
  EXPECT_EQ(Text(), u"say\rhi world");
  EXPECT_EQ(edit_->GetCaretIndex(), 6);

  // Failures are reported and answered.
  plat::HeadlessDialogs::Reset();
  app_->copy_result = kResultCreateFailed;
  edit_->SelectAllText(0);
  EXPECT_EQ(edit_->Cut(), kResultCreateFailed);
  EXPECT_EQ(Text(), u"say\rhi world");
  app_->paste_result = kResultCreateFailed;
  EXPECT_EQ(edit_->Paste(), kResultCreateFailed);
  const auto boxes = plat::HeadlessDialogs::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find(u"Failed to cut the requested text."), std::u16string::npos);
  EXPECT_NE(boxes[1].text.find(u"Failed to paste clipboard text."), std::u16string::npos);
  // An empty clipboard pastes nothing, silently.
  app_->paste_result = kResultHandled;
  EXPECT_EQ(edit_->Paste(), kResultSuccess);
}

TEST_F(MultiLineEdit, FocusLossCollapsesAndHidesTheCaret) {
  MakeEdit(u"hello");
  edit_->SelectAllText(0);
  EXPECT_EQ(Selected(), u"hello");
  edit_->DispatchMessage(kMessageFocusLost, edit_, 0, 0);
  EXPECT_EQ(Selected(), u"");
  EXPECT_EQ(edit_->GetBlinkValue(), 1);
}

// ---- drawing ----

TEST_F(MultiLineEdit, CaretInvertsAndHidesWithASelection) {
  MakeEdit(u"ab");
  edit_->SetCaretIndex(0, 0);
  edit_->ShowCaret(1, 0);
  const Rect caret = edit_->GetCaretRect();
  EXPECT_EQ(caret, (Rect{8, 0, 10, 15}));
  Drawn drawn = DrawOver(edit_, 0xFF000000u);
  EXPECT_EQ(PixelAt(drawn, 8, 5), 0xFF000000u);  // white row inverted
  EXPECT_EQ(PixelAt(drawn, 9, 14), 0xFF000000u);
  EXPECT_EQ(PixelAt(drawn, 100, 5), 0xFFFFFFFFu);
  // On a black row it shows white.
  edit_->SetColour(0xFF000000u, 0);
  edit_->SetRowColour(0xFF000000u, 0);
  drawn = DrawOver(edit_, 0xFF000000u);
  EXPECT_EQ(PixelAt(drawn, 8, 5), 0xFFFFFFFFu);
  // Not while blinking off, nor with a selection, nor when inactive.
  edit_->HideCaret(0);
  drawn = DrawOver(edit_, 0xFF000000u);
  EXPECT_EQ(PixelAt(drawn, 8, 5), 0xFF000000u);
  edit_->ShowCaret(1, 0);
  edit_->SetActive(0);
  drawn = DrawOver(edit_, 0xFF000000u);
  EXPECT_EQ(PixelAt(drawn, 8, 5), 0xFF000000u);
}

TEST_F(MultiLineEdit, SelectionOverThreeLines) {
  MakeEdit(u"aaaa\rbbbb\rcccc");
  edit_->SetCaretIndex(2, 0);
  edit_->SetCaretIndex(12, 1);  // line 2, column 2
  edit_->SetRowColour(0xFFFFFFFFu, 0);
  edit_->SetSelectedRowColour(0xFF0000FFu, 0);
  Drawn drawn = DrawOver(edit_, 0xFF000000u);
  vCArray<int32_t> positions;
  positions.SetCount(5);
  CTextRenderer measure;
  UseTestFont(measure, 12);
  measure.GetCharPositions(u"aaaa", positions.data, 0.0f);
  const int32_t split = 8 + positions.data[2];
  // First line: from the selection start; the middle line whole; the last up to its end.
  EXPECT_EQ(PixelAt(drawn, split - 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(drawn, split, 1), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(drawn, 119, 1), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(drawn, 0, 17), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(drawn, 119, 17), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(drawn, 0, 33), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(drawn, split, 33), 0xFFFFFFFFu);
  // Inactive: no selection drawn.
  edit_->SetActive(0);
  drawn = DrawOver(edit_, 0xFF000000u);
  EXPECT_EQ(PixelAt(drawn, 0, 17), 0xFFFFFFFFu);
}

TEST_F(MultiLineEdit, SelectedTextTakesTheSelectedColour) {
  MakeEdit(u"WWWW");
  edit_->SetSelectedRowColour(0xFF000000u, 0);
  edit_->SelectAllText(0);
  Drawn drawn = DrawOver(edit_, 0xFF000000u);
  int32_t white = 0, other = 0;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 120; ++x) {
      const CPixel p = PixelAt(drawn, x, y);
      if (p == 0xFFFFFFFFu) ++white;
      else if (p != 0xFF000000u && ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF)) ++other;
    }
  }
  EXPECT_GT(white, 10);  // the text's coverage recoloured white on black
  EXPECT_EQ(other, 0);
}

}  // namespace

namespace {

class MultiLineEditJustified : public table_test::WidgetFixture {};

TEST_F(MultiLineEditJustified, TheLastLineOfAParagraphIsLeftAligned) {
  CMLTxEdWidget* edit = Adopt(new CMLTxEdWidget, {0, 0, 120, 80});
  UseTestFont(edit->TextStyle(), 12);
  edit->TextStyle().alignment = CTextRenderer::kAlignJustify;
  edit->SetText(u"aa bb cc dd ee ff gg hh ii jj kk", 0);
  ASSERT_GE(edit->GetLineCount(), 2);
  CImNav content(&edit->GetContentImage());
  const auto ink = [&](int32_t line, bool rightmost) {
    int32_t found = -1;
    for (int32_t y = line * 16; y < line * 16 + 16; ++y) {
      for (int32_t x = 0; x < 120; ++x) {
        if ((content.GetRow(y)[x] >> 24) == 0) continue;
        if (found < 0 || (rightmost ? x > found : x < found)) found = x;
      }
    }
    return found;
  };
  const int32_t last = edit->GetLineCount() - 1;
  // A stretched line reaches across the cell; the last one starts at the padding and stops short.
  EXPECT_GT(ink(0, true), 100);
  EXPECT_GE(ink(last, false), 8);
  EXPECT_LT(ink(last, true), 100);
}

}  // namespace
