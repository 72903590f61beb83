/*
 * Drives a text field as a user would, with keys, clicks and drags, and reads back its text,
 * caret, anchor, positions and pixels. The base fixture puts one focused field into a backdrop,
 * and a derived fixture adds an application, a main window and a headless clipboard for cut, copy
 * and paste. Time comes from a manual clock, so blinking and double clicks depend on how far a
 * test advances it. Modifier keys pass through the platform message queue and stay held until the
 * matching release.
 */
#include "framework/text_widgets/text_edit_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop.h"
#include "framework/text_widgets/font_test_support.h"
#include "framework/text_widgets/table_test_support.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"

namespace {

// Takes a key message so that the key state reads it held or released.
void HoldKey(uint32_t virtual_key, bool down) {
  // 0x100 and 0x101 are the Win32 key-down and key-up messages. The message is posted and then
  // removed from the queue at once, because taking it is what changes the key state; posting alone
  // would leave the modifier as it was.
  plat::PostMessage(nullptr, down ? 0x100u : 0x101u, virtual_key, 0);
  plat::Message taken;
  plat::PeekMessage(taken, nullptr, 0, 0, true);
}

// Records messages in order and answers 7, a value chosen to be recognisable when OnKeyDown hands
// the listener's answer back.
class Listener : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) override {
    heard.push_back(message);
    return 7;
  }
  std::vector<uint32_t> heard;
};

// The field is 100 by 30 at (10, 10) in a 300 by 60 root. Expected pixel values in the tests are
// built on these sizes.
class TextEdit : public font_test::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    plat::ResetMessageQueue();
    ASSERT_EQ(root_.SetSize(300, 60, 0), kResultSuccess);
    edit_ = new CTxEdWidget;
    edit_->SetFontName(u"Liberation Sans", 0, 0);
    edit_->SetPixelSize(16, 0, 0);
    ASSERT_EQ(root_.AddChild(edit_, 0), kResultSuccess);
    edit_->SetPosition(10, 10, 0);
    edit_->SetSize(100, 30, 0);
    edit_->SetVisible(1, 0);
    // The field needs the focus before a test starts: without it typed keys are ignored and
    // neither caret nor selection is drawn.
    edit_->SetFocus(0);
  }
  void TearDown() override {
    plat::ResetMessageQueue();
    FontTest::TearDown();
  }

  std::u16string Text() {
    vCString text;
    edit_->GetText(text);
    return std::u16string(text.c_str());
  }
  // Positive values are character codes, including control codes such as 8 for Backspace, 13 for
  // Enter and 27 for Escape. Negative values are the movement keys: -256 left, -255 right, -252
  // Home and -251 End. The result is the field's own answer.
  int32_t Key(int32_t key) {
    CWidget* out = nullptr;
    return edit_->OnKeyDown(&out, key);
  }
  // Sends one key per UTF-16 unit and ignores the answers, so a refused character is skipped and
  // the rest still arrive.
  void Type(const char16_t* text) {
    for (const char16_t* c = text; *c != 0; ++c) Key(*c);
  }
  // x is in the field's own coordinates, not the root's; 15 is the middle of its height.
  void Click(int32_t x) {
    CWidget* out = nullptr;
    edit_->OnLeftDown(&out, {x, 15});
  }

  CBackdrop root_;
  CTxEdWidget* edit_ = nullptr;
};

TEST_F(TextEdit, TypingEditsAtTheCaret) {
  ASSERT_NE(edit_->GetImage(), nullptr);
  Type(u"Hello");
  EXPECT_EQ(Text(), u"Hello");
  EXPECT_EQ(edit_->GetCaret(), 5);
  // There is one caret position before each character and one after the last, so five characters
  // give six.
  EXPECT_EQ(edit_->GetPositions().count, 6);
  Key(-252);  // Home
  Type(u"> ");
  EXPECT_EQ(Text(), u"> Hello");
  Key(-251);  // End
  Key(8);
  EXPECT_EQ(Text(), u"> Hell");
  Key(127);  // Delete at the end changes nothing
  EXPECT_EQ(Text(), u"> Hell");
  Key(-252);
  Key(8);  // nor Backspace at the start
  EXPECT_EQ(Text(), u"> Hell");
  Key(127);
  EXPECT_EQ(Text(), u" Hell");
}

TEST_F(TextEdit, NumericFilterTable) {
  struct Case {
    int32_t decimals;
    const char16_t* typed;
    const char16_t* text;
  } cases[] = {
      {0, u"-", u"-"},       // a minus sign and "0" form an integer
      {0, u".", u""},        // an integer field refuses a point
      {1, u".", u"."},       // ".0" is a real
      {0, u"12a3", u"123"},  // letters are swallowed
      {1, u"-1.5", u"-1.5"},
      {1, u"1.2.3", u"1.23"},
  };
  for (const Case& c : cases) {
    // The filter is switched off while the text is emptied, so that each case starts from an empty
    // field whatever the previous one left.
    edit_->SetNumeric(0, 1);
    edit_->SetText(u"", 1, 0);
    edit_->SetNumeric(1, c.decimals);
    Type(c.typed);
    EXPECT_EQ(Text(), c.text) << std::string(c.typed, c.typed + std::u16string(c.typed).size());
  }
}

TEST_F(TextEdit, SetTextFiltersAndSelectsAll) {
  edit_->SetNumeric(1, 0);
  // An integer field rounds a real given to SetText, 2.6 to 3. A text that is no number is refused
  // and the old text stays.
  EXPECT_EQ(edit_->SetText(u"2.6", 1, 0), kResultSuccess);
  EXPECT_EQ(Text(), u"3");
  EXPECT_EQ(edit_->SetText(u"abc", 1, 0), kResultHandled);
  EXPECT_EQ(Text(), u"3");
  edit_->SetNumeric(0, 1);
  edit_->max_length = 4;
  EXPECT_EQ(edit_->SetText(u"Hello", 1, 0), kResultHandled);
  EXPECT_EQ(edit_->SetText(u"Hell", 1, 0), kResultSuccess);
  EXPECT_EQ(edit_->GetAnchor(), 0);
  EXPECT_EQ(edit_->GetCaret(), 4);
  vCString selected;
  edit_->GetSelectedText(selected, 0);
  EXPECT_EQ(selected, u"Hell");
}

TEST_F(TextEdit, MaximumLength) {
  edit_->max_length = 3;
  edit_->SetText(u"abc", 1, 0);  // all selected
  // The selected characters do not count against the limit: 3 - 3 + 1 = 1, so "x" replaces the
  // whole text although the field was full.
  Type(u"x");
  EXPECT_EQ(Text(), u"x");
  Type(u"yz");
  Type(u"w");  // the fourth character is refused
  EXPECT_EQ(Text(), u"xyz");
}

TEST_F(TextEdit, CaretMovementWithShiftAndCtrl) {
  edit_->SetText(u"abc def", 1, 0);
  Key(-252);
  HoldKey(plat::kVirtualKeyControl, true);
  Key(-255);
  EXPECT_EQ(edit_->GetCaret(), 4);  // the start of the next word
  Key(-255);
  EXPECT_EQ(edit_->GetCaret(), 7);
  Key(-256);
  EXPECT_EQ(edit_->GetCaret(), 4);
  Key(-256);
  EXPECT_EQ(edit_->GetCaret(), 0);
  Key(1);  // Ctrl+A
  EXPECT_EQ(edit_->GetAnchor(), 0);
  EXPECT_EQ(edit_->GetCaret(), 7);
  HoldKey(plat::kVirtualKeyControl, false);
  // With Ctrl released and 0 to 7 selected, the left key goes to the start of the selection rather
  // than one step back from 7 to 6.
  Key(-256);  // a selection collapses to its left end
  EXPECT_EQ(edit_->GetCaret(), 0);
  EXPECT_EQ(edit_->GetAnchor(), 0);
  HoldKey(plat::kVirtualKeyShift, true);
  Key(-255);
  Key(-255);
  HoldKey(plat::kVirtualKeyShift, false);
  EXPECT_EQ(edit_->GetAnchor(), 0);
  EXPECT_EQ(edit_->GetCaret(), 2);
  // Typing replaces the selected "ab" with one character.
  Type(u"X");
  EXPECT_EQ(Text(), u"Xc def");
}

TEST_F(TextEdit, TabPassesEnterAndEscapeTellTheListener) {
  Listener listener;
  edit_->listener = &listener;
  CWidget* out = nullptr;
  EXPECT_EQ(edit_->OnKeyDown(&out, 9), 0);
  EXPECT_EQ(out, nullptr);
  // The listener's 7 comes back as the key's result, whereas Tab answered 0 and left the out
  // pointer null.
  EXPECT_EQ(Key(13), 7);
  EXPECT_EQ(Key(27), 7);
  EXPECT_EQ(listener.heard, (std::vector<uint32_t>{CTxEdWidget::kMessageEnter, CTxEdWidget::kMessageEscape}));
  // Keys reach only the focused field.
  CTxEdWidget* other = new CTxEdWidget;
  root_.AddChild(other, 0);
  other->SetSize(50, 20, 0);
  other->SetVisible(1, 0);
  other->SetFocus(0);
  ASSERT_EQ(root_.GetFocusWidget(), other);
  Type(u"ignored");
  EXPECT_EQ(Text(), u"");
}

TEST_F(TextEdit, ClicksPlaceTheCaretAndSelectWordsAndAll) {
  edit_->SetText(u"ab cd", 1, 0);
  // Positions are measured from the caption's left edge, so adding cx turns one into a field
  // coordinate.
  const int32_t cx = edit_->GetCaption().GetFrame().left;
  const vCArray<int32_t>& p = edit_->GetPositions();
  // The step must exceed double_click_time, 200 ms by default. The clock then stands still, so the
  // next presses count as the second and third of one series.
  plat::ManualClock::Advance(1000);  // a new series of presses
  Click(cx + p.data[4] - 1);  // in the right part of "c"
  EXPECT_EQ(edit_->GetCaret(), 4);
  EXPECT_EQ(edit_->GetAnchor(), 4);
  Click(cx + p.data[4] - 1);  // the second press of a series: the word
  EXPECT_EQ(edit_->GetAnchor(), 3);
  EXPECT_EQ(edit_->GetCaret(), 5);
  Click(cx + p.data[4] - 1);  // the third: everything
  EXPECT_EQ(edit_->GetAnchor(), 0);
  EXPECT_EQ(edit_->GetCaret(), 5);
  plat::ManualClock::Advance(1000);
  // A press left of the text goes to position 0. The clock was advanced first, since otherwise
  // this would continue the earlier series.
  Click(-5);
  EXPECT_EQ(edit_->GetCaret(), 0);
}

TEST_F(TextEdit, ALongTextScrollsToKeepTheCaretInside) {
  edit_->SetText(u"", 1, 0);
  Type(u"Hello World Hello");
  const int32_t cx = edit_->GetCaption().GetFrame().left;
  const int32_t end = edit_->GetPositions().data[edit_->GetCaret()];
  EXPECT_EQ(cx + end, 100 - 2);  // the caret 2 pixels inside the right edge
  Key(-252);
  EXPECT_EQ(edit_->GetCaption().GetFrame().left, 2);
  HoldKey(plat::kVirtualKeyShift, true);
  // Shift+End selects from 0 to the end, so the single Backspace that follows empties the field.
  Key(-251);
  HoldKey(plat::kVirtualKeyShift, false);
  Key(8);
  Type(u"Hi");
  EXPECT_EQ(Text(), u"Hi");
  edit_->Layout(0);
  EXPECT_EQ(edit_->GetCaption().GetFrame().left, 2);  // back to its alignment
}

TEST_F(TextEdit, TheCaretBlinksAndTheSelectionIsInverted) {
  // Paints a white image, lets the field invert its part, and returns the columns that turned
  // black in row 15. White is needed as the ground because an inverted pixel is recognised by
  // being exactly opaque black.
  auto drawn = [this]() {
    CImage image(100, 30);
    CImNav(&image).Fill(0xFFFFFFFFu);
    EXPECT_EQ(edit_->DrawCaretAndSelection({0, 0, 100, 30}, &image, 255), kResultSuccess);
    std::vector<int32_t> inverted_columns;
    for (int32_t x = 0; x < 100; ++x) {
      if (CImNav(&image).GetRow(15)[x] == 0xFF000000u) inverted_columns.push_back(x);
    }
    return inverted_columns;
  };
  edit_->SetText(u"Hi", 1, 0);
  Key(-251);  // End: the selection collapses
  // The caption starts 2 pixels in, and the caret begins one pixel left of its position so that
  // its two columns straddle it.
  const int32_t caret_x = 2 + edit_->GetPositions().data[2] - 1;
  EXPECT_EQ(drawn(), (std::vector<int32_t>{caret_x, caret_x + 1}));  // 2 pixels wide, over the caret's place
  plat::ManualClock::Advance(250);
  edit_->OnHeartbeat();
  // 250 ms is half of the default 500 ms period, and the blink value reads 50.
  EXPECT_EQ(edit_->GetLastBlinkValue(), 50);
  EXPECT_TRUE(drawn().empty());  // the hidden half of the blink
  edit_->SelectAll(0);
  const std::vector<int32_t> band = drawn();
  ASSERT_FALSE(band.empty());
  EXPECT_EQ(band.front(), 2);
  // The band runs from the first position up to, but not including, the pixel of the last one,
  // hence the - 1.
  EXPECT_EQ(band.back(), 2 + edit_->GetPositions().data[2] - 1);
  // Without the focus nothing is drawn.
  CWidget* other = new CTxEdWidget;
  root_.AddChild(other, 0);
  other->SetSize(10, 10, 0);
  other->SetVisible(1, 0);
  other->SetFocus(0);
  EXPECT_TRUE(drawn().empty());
}

}  // namespace

namespace {

// The application's own clipboard over the headless one, with a main window.
class TextEditClipboard : public TextEdit {
 protected:
  void SetUp() override {
    TextEdit::SetUp();
    plat::headless::ResetClipboard();
    plat::HeadlessDialogs::Reset();
    app_ = new CAppBase;
    SetMainWindow(&window_);
  }
  void TearDown() override {
    // Done before the base class clean-up so that no test can pass a held Ctrl on to the next one.
    HoldKey(plat::kVirtualKeyControl, false);
    // The main window is detached while the application still exists; window_ is a member and
    // outlives both steps.
    SetMainWindow(nullptr);
    delete app_;
    plat::headless::ResetClipboard();
    plat::HeadlessDialogs::Reset();
    TextEdit::TearDown();
  }
  std::u16string Clipboard() {
    vCString text;
    // The marker keeps a failed read apart from a clipboard that holds an empty text.
    return app_->PasteTextFromClipboard(text) == kResultSuccess ? std::u16string(text.c_str()) : u"<none>";
  }
  // The first call moves anchor and caret together; the second extends, moving the caret alone.
  // Equal arguments give an empty selection.
  void Select(int32_t anchor, int32_t caret) {
    ASSERT_EQ(edit_->SetCaret(anchor, 0, 0), kResultSuccess);
    ASSERT_EQ(edit_->SetCaret(caret, 1, 0), kResultSuccess);
  }

  CAppBase* app_ = nullptr;
  CWindowBase window_;
};

TEST_F(TextEditClipboard, CtrlKeysAndMessagesCopyCutAndPaste) {
  edit_->SetText(u"hello world", 1, 0);
  Select(6, 11);
  HoldKey(plat::kVirtualKeyControl, true);
  Key(3);  // Ctrl+C
  EXPECT_EQ(Clipboard(), u"world");
  EXPECT_EQ(Text(), u"hello world");
  Select(0, 5);
  Key(24);  // Ctrl+X
  EXPECT_EQ(Clipboard(), u"hello");
  EXPECT_EQ(Text(), u" world");
  EXPECT_EQ(edit_->GetCaret(), 0);
  Select(6, 6);
  Key(22);  // Ctrl+V at the end
  EXPECT_EQ(Text(), u" worldhello");
  EXPECT_EQ(edit_->GetCaret(), 11);
  HoldKey(plat::kVirtualKeyControl, false);

  Select(0, 1);
  EXPECT_EQ(edit_->HandleMessage(CTxEdWidget::kMessagePaste, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(Text(), u"helloworldhello");  // the blank replaced
  Select(10, 15);
  EXPECT_EQ(edit_->HandleMessage(CTxEdWidget::kMessageCut, nullptr, 0, 0, 1), kResultSuccess);
  EXPECT_EQ(Text(), u"helloworld");
  // An empty selection copies nothing.
  Select(3, 3);
  EXPECT_EQ(edit_->HandleMessage(CTxEdWidget::kMessageCopy, nullptr, 0, 0, 1), kResultSuccess);
  // Still the text of the cut above: copying with nothing selected leaves the clipboard as it was.
  EXPECT_EQ(Clipboard(), u"hello");
}

TEST_F(TextEditClipboard, PasteHonoursTheFilterAndTheMaximumLength) {
  edit_->SetNumeric(1, 0);
  edit_->SetText(u"123", 1, 0);
  ASSERT_EQ(app_->CopyTextToClipboard(vCString(u"-4")), kResultSuccess);
  Select(1, 1);
  EXPECT_EQ(edit_->Paste(), kResultSuccess);
  EXPECT_EQ(Text(), u"1-423");  // only the pasted text is tested
  ASSERT_EQ(app_->CopyTextToClipboard(vCString(u"4.5")), kResultSuccess);
  // A refused paste also answers success, so only the unchanged text shows the refusal. Unlike
  // SetText, pasting does not round a real for an integer field.
  EXPECT_EQ(edit_->Paste(), kResultSuccess);
  EXPECT_EQ(Text(), u"1-423");

  edit_->SetNumeric(0, 1);
  edit_->max_length = 6;
  edit_->SetText(u"abcd", 1, 0);
  ASSERT_EQ(app_->CopyTextToClipboard(vCString(u"xyz")), kResultSuccess);
  Select(4, 4);
  EXPECT_EQ(edit_->Paste(), kResultSuccess);
  EXPECT_EQ(Text(), u"abcd");  // 4 + 3 > 6
  Select(0, 1);
  EXPECT_EQ(edit_->Paste(), kResultSuccess);
  EXPECT_EQ(Text(), u"xyzbcd");  // 4 + 3 - 1 = 6

  ASSERT_EQ(app_->ClearClipboard(), kResultSuccess);
  EXPECT_EQ(edit_->Paste(), kResultSuccess);  // nothing there is no failure
  EXPECT_EQ(Text(), u"xyzbcd");
  EXPECT_TRUE(plat::HeadlessDialogs::MessageBoxes().empty());
}

TEST_F(TextEditClipboard, ClipboardFailuresAreReportedAndChangeNothing) {
  edit_->SetText(u"keep", 1, 0);
  Select(0, 4);
  plat::headless::SetClipboardRefusing(true);
  // The text survives because the selection is removed only once the clipboard has accepted it.
  EXPECT_EQ(edit_->Cut(), kResultCreateFailed);
  EXPECT_EQ(Text(), u"keep");
  EXPECT_EQ(edit_->Copy(), kResultCreateFailed);
  const auto boxes = plat::HeadlessDialogs::MessageBoxes();
  // Each failed call shows one message box, in call order.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find(u"Failed to cut the requested text."), std::u16string::npos);
  EXPECT_NE(boxes[1].text.find(u"Failed to copy the requested text."), std::u16string::npos);
}

TEST_F(TextEdit, DraggingExtendsTheSelectionFromThePress) {
  table_test::FakeApp app;
  edit_->SetText(u"abcdef", 1, 0);
  const int32_t cx = edit_->GetCaption().GetFrame().left;
  const vCArray<int32_t>& p = edit_->GetPositions();
  // Screen and root coordinates agree here; the field sits at (10, 10).
  const Point press = {cx + p.data[1] + 1, 15};
  // The fake cursor is in screen coordinates, so the field's origin of 10 is added to both axes:
  // 15 becomes 25, and the + 11 below is that 10 plus one pixel past position 4.
  app.cursor = {press.x + 10, 25};
  app.button_states = {1, 1, 1, 0};
  app.cursor_path = {{press.x + 10, 25}, {cx + p.data[4] + 11, 25}, {cx + p.data[4] + 11, 25}, {cx + p.data[4] + 11, 25}};
  plat::ManualClock::Advance(1000);
  CWidget* out = nullptr;
  edit_->OnLeftDown(&out, press);
  EXPECT_EQ(edit_->GetAnchor(), 1);
  EXPECT_EQ(edit_->GetCaret(), 4);
  // The press handler follows the drag itself until the button is released; the three held
  // readings match the three yields.
  EXPECT_EQ(app.yields, 3);
}

TEST_F(TextEdit, ANumericFieldAsksForTheNumberInputScopeWhileFocused) {
  table_test::FakeApp app;
  ASSERT_EQ(app.CreateTabletManager(), kResultSuccess);
  TabletManager* tablet = app.GetTabletManager();
  ASSERT_NE(tablet, nullptr);
  edit_->SetNumeric(1, 1);
  CTxEdWidget* other = new CTxEdWidget;
  ASSERT_EQ(root_.AddChild(other, 0), kResultSuccess);
  other->SetVisible(1, 0);
  // The focus moving from the other field to this one.
  other->SetFocus(0);
  edit_->SetFocus(0);
  // The message is delivered by hand, with the widget that lost the focus as its source. The focus
  // has to be moved first, because the field asks for scope 1 while it holds the focus and goes
  // back to 0 when it is itself the source.
  edit_->DispatchMessage(CTxEdWidget::kMessageFocusLost, other, 0, 0);
  EXPECT_EQ(tablet->GetTextInputScope(), 1);
  other->SetFocus(0);
  edit_->DispatchMessage(CTxEdWidget::kMessageFocusLost, edit_, 0, 0);
  EXPECT_EQ(tablet->GetTextInputScope(), 0);
}

}  // namespace
