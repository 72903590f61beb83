/*
 * Implements a single-line text edit box on top of a captioned image widget whose caption_ holds
 * and draws the text. Clicks and keys move two character indexes, caret_ and anchor_, and the text
 * between them is the selection. An edit builds a new string, hands it to the caption through
 * GiveCaption, measures it again into positions_ and then scrolls the caption so that the caret
 * stays in view. Drawing lets the base class paint first and then inverts the pixels under the
 * selection or the blinking caret. Code that moves the caret or anchor invalidates the old area
 * before the change and the new one after it.
 */
#include "framework/text_widgets/text_edit_widget.h"

#include <algorithm>
#include <cmath>

#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/stream.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/time_track.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "platform/c_locale.h"
#include "platform/clock.h"
#include "platform/events.h"

namespace {

// Navigation keys arrive as negative codes, so they cannot collide with characters. OnKeyDown
// recognises them by the range kKeyLeft to kKeyPageDown, so the eight values must stay contiguous
// with these two at the ends.
constexpr int32_t kKeyLeft = -256, kKeyRight = -255, kKeyUp = -254, kKeyDown = -253;
constexpr int32_t kKeyHome = -252, kKeyEnd = -251, kKeyPageUp = -250, kKeyPageDown = -249;

// The key state is negative while the key is down, because its top bit is then set.
bool KeyHeld(uint32_t virtual_key) { return plat::GetKeyState(virtual_key) < 0; }

// Adapter that lets the generic block reader feed chunks to the widget. The downcast of the holder
// holds only because LoadTxImDataBlock passes a CTxEdWidgetDataHolder together with this parser.
class EditChunks : public CDataBlockChunkParser {
 public:
  explicit EditChunks(CTxEdWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return widget_.ParseChunk(tag, block, static_cast<CTxEdWidget::CTxEdWidgetDataHolder&>(holder));
  }

 private:
  CTxEdWidget& widget_;
};

// The track swings between 0 and 100. The caret is drawn only while the value, cut to a whole
// number, is 0.
CTimeTrack* NewBlinkTrack(int32_t period) {
  return new CTimeTrack(0.0f, 100.0f, static_cast<float>(period), 2.0f, CTimeTrack::kModeBackAndForth, 1);
}

// Flips the three colour bytes and keeps the top byte, so 0xFF102030 becomes 0xFFEFDFCF. A second
// pass over the same pixels restores them, so an area has to be painted afresh before each
// inversion.
void InvertRect(CImNav& nav) {
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) row[x] ^= 0x00FFFFFFu;
  }
}

}  // namespace

CTxEdWidget::CTxEdWidget() {
  AddEventMask(0xFFFFFFFFu, 0);
  SetFocusOnClick(1);
  WidgetLayoutSpec& layout = caption_.GetLayoutSpec();
  // The text starts 2 pixels from the left edge, the same margin that ScrollToCaret keeps.
  layout.x_value = 2.0f;
  layout.x_centred = 0;
  blink_ = NewBlinkTrack(blink_period_);
}

CTxEdWidget::~CTxEdWidget() { delete blink_; }

CTxEdWidget* CTxEdWidget::NewByName(const vCString& name, CWidget* parent, vCStream* stream) {
  CTxEdWidget* widget = new CTxEdWidget;
  if (widget == nullptr) return nullptr;
  const ResourceSource source = ChooseResourceSource(stream, nullptr);
  ResultCode code = LocateResourceByName(*widget, widget->GetTypeTag(), name, source);
  if (code == kResultSuccess) code = widget->LoadTxImDataBlock(*source.stream);
  if (code == kResultSuccess && parent != nullptr) code = parent->AddChild(widget, 0);
  if (code != kResultSuccess) {
    // A failed widget is deleted here unless the parent already lists it as a child; deleting it
    // then would leave the parent with a dangling pointer. Null is returned in both cases.
    if (parent == nullptr || parent->IndexOfChild(widget) < 0) delete widget;
    return nullptr;
  }
  return widget;
}

uint32_t CTxEdWidget::GetTypeTag() const { return WidgetTypeTag::kTxEdWidget; }

int32_t CTxEdWidget::TextLength() const {
  const CText* text = caption_.GetTextObject();
  return text != nullptr ? text->GetText().GetLength() : 0;
}

// Being the parent's focused child is not enough: the backdrop at the root must also name this
// widget as the one with the focus.
bool CTxEdWidget::IsFocusedHere() const {
  CWidget* parent = GetParent();
  if (parent == nullptr || parent->GetFocusedChild() != this) return false;
  CWidget* root = const_cast<CTxEdWidget*>(this)->GetRootBackdrop();
  const CBackdrop* backdrop = dynamic_cast<const CBackdrop*>(root);
  return backdrop != nullptr && backdrop->GetFocusWidget() == this;
}

// ---- positions and geometry ----

ResultCode CTxEdWidget::UpdateCharPositions() {
  const CText* text = caption_.GetTextObject();
  // Without an image or text the table is emptied, and the other methods take a count of 0 to mean
  // that there is nothing to measure.
  if (GetImage() == nullptr || text == nullptr || text->GetText().IsEmpty()) {
    caret_ = anchor_ = 0;
    positions_.Free();
    return kResultSuccess;
  }
  const int32_t length = text->GetText().GetLength();
  // One entry more than there are characters: entry i is where character i begins and the last
  // entry is the end of the text. "abc" gives 4 entries, so the caret may stand at 0 to 3.
  ResultCode code = positions_.SetCount(length + 1);
  if (code != kResultSuccess) return code;
  code = caption_.GetTextRenderer().GetCharPositions(text->GetText(), positions_.data, 0.0f);
  if (code != kResultSuccess) return code;
  // The text may have become shorter since the indexes were set, so both are pulled back to its
  // end.
  caret_ = std::min(caret_, length);
  anchor_ = std::min(anchor_, length);
  return kResultSuccess;
}

// Turns an x relative to the caption's left edge into a caret index. Anything left of 1 gives 0,
// and anything past the caption gives the end of the text.
int32_t CTxEdWidget::HitPosition(int32_t x) const {
  const int32_t length = TextLength();
  if (x < 1) return 0;
  if (x >= caption_.GetWidth()) return length;
  for (int32_t i = 1; i < positions_.count; ++i) {
    const float left = static_cast<float>(positions_.data[i - 1]);
    const float right = static_cast<float>(positions_.data[i]);
    // The first 60 percent of a character puts the caret before it, the rest after it. For a
    // character from 10 to 20 the limit is 16: x 15 gives the index before it, x 16 the one after.
    if (static_cast<float>(x) < right - 0.4f * (right - left)) return i - 1;
  }
  return length;
}

Rect CTxEdWidget::CaretRect(bool truncate) const {
  const float H = GetImage() != nullptr ? static_cast<float>(GetImage()->GetHeight()) : 0.0f;
  const float L = caption_.GetTextRenderer().line_height;
  const float top = (H - L) * 0.5f, bottom = (H + L) * 0.5f;
  const int32_t y0 = truncate ? static_cast<int32_t>(top) : static_cast<int32_t>(std::nearbyint(top));
  const int32_t y1 = truncate ? static_cast<int32_t>(bottom) : static_cast<int32_t>(std::nearbyint(bottom));
  const int32_t cx = caption_.GetFrame().left;
  int32_t left = cx;
  // The caret straddles the boundary between two characters: with the caption at 2 and an entry of
  // 30 it covers x 31 and 32. At index 0, or with nothing measured, it starts at the caption's
  // left edge.
  if (caret_ > 0 && positions_.count > caret_) left = cx + positions_.data[caret_] - 1;
  return Rect{left, y0, left + 2, y1};
}

// ---- blink, invalidation and drawing ----

void CTxEdWidget::RestartBlink() {
  // A new track starts the blink from its beginning. It is created before the old one is deleted,
  // so blink_ keeps pointing to a live track.
  CTimeTrack* fresh = NewBlinkTrack(blink_period_);
  if (fresh == nullptr) return;
  delete blink_;
  blink_ = fresh;
}

void CTxEdWidget::SetBlinkPeriod(int32_t milliseconds) {
  blink_period_ = milliseconds;
  RestartBlink();
}

int32_t CTxEdWidget::GetBlinkPeriod() const { return blink_period_; }

// Marks the current selection and caret for redrawing. It sees only the present indexes, so
// callers run it once before a change to cover the old place and once after it. The argument both
// restarts the blink and is handed on as the refresh flag of the last InvalidateRect.
ResultCode CTxEdWidget::InvalidateCaretAndSelection(int32_t restart_blink) {
  if (restart_blink != 0) RestartBlink();
  if (positions_.count > 0 && caret_ != anchor_) {
    const Rect caret = CaretRect(true);
    const float H = GetImage() != nullptr ? static_cast<float>(GetImage()->GetHeight()) : 0.0f;
    const float L = caption_.GetTextRenderer().line_height;
    const int32_t cx = caption_.GetFrame().left;
    const Rect band{cx + positions_.ElementAt(SelectionStart()), caret.top, cx + positions_.ElementAt(SelectionEnd()),
                    static_cast<int32_t>(std::nearbyint((H + L) * 0.5f))};
    InvalidateRect(band, 0);
  }
  InvalidateRect(CaretRect(true), restart_blink);
  return kResultSuccess;
}

int32_t CTxEdWidget::OnHeartbeat() {
  if (GetParent() == nullptr) return 0;
  const CBackdrop* backdrop = dynamic_cast<const CBackdrop*>(GetRootBackdrop());
  if (backdrop == nullptr || backdrop->GetFocusWidget() != this) return 0;
  // A track that is not running counts as 100, a phase in which the caret is not drawn.
  const float value = blink_->IsRunning() != 0 ? blink_->GetValue() : 100.0f;
  const int32_t whole = static_cast<int32_t>(value);
  // Heartbeats come more often than the whole value changes, and an unchanged value needs no
  // redraw.
  if (whole == last_blink_) return 0;
  last_blink_ = whole;
  InvalidateRect(CaretRect(false), 1);
  return 0;
}

// A selection is drawn steadily, whatever the blink phase; a bare caret only while last_blink_ is
// 0. With empty text positions_ is empty too, and the caret still blinks at the caption's left
// edge.
ResultCode CTxEdWidget::DrawCaretAndSelection(const Rect& area, CImage* target, int32_t) {
  const CBackdrop* backdrop = dynamic_cast<const CBackdrop*>(GetRootBackdrop());
  if (backdrop == nullptr) return kResultSuccess;
  if (only_while_focused != 0 && backdrop->GetFocusWidget() != this) return kResultSuccess;
  Rect mark;
  if (positions_.count > 0 && caret_ != anchor_) {
    const Rect caret = CaretRect(false);
    const int32_t cx = caption_.GetFrame().left;
    mark = Rect{cx + positions_.ElementAt(SelectionStart()), caret.top, cx + positions_.ElementAt(SelectionEnd()),
                caret.bottom};
  } else if (last_blink_ == 0) {
    mark = CaretRect(false);
  } else {
    return kResultSuccess;
  }
  mark = ClipRectToRect(mark, area);
  if (mark.IsEmpty()) return kResultSuccess;
  CImNav nav(target, &mark);
  if (!nav.IsValid()) return kResultOutOfMemory;
  InvertRect(nav);
  return kResultSuccess;
}

ResultCode CTxEdWidget::Render(const Rect& clip, CImage* image, int32_t alpha) {
  // The base has to paint first, because the caret and selection are made by inverting the pixels
  // it leaves.
  ResultCode code = CTxImWidget::Render(clip, image, alpha);
  if (code != kResultSuccess || image == nullptr || IsVisible() == 0) return code;
  // The caret and selection go over the caption, in the widget's own
  // coordinates as the base drawing used them.
  const Point position = GetPosition();
  const Point origin = image->GetOrigin();
  image->SetOrigin({origin.x + position.x, origin.y + position.y});
  // The clip moves into widget coordinates too: for a widget at (10, 5), a clip of {12, 5, 50, 20}
  // becomes {2, 0, 40, 15}.
  const Rect own{clip.left - position.x, clip.top - position.y, clip.right - position.x, clip.bottom - position.y};
  code = DrawCaretAndSelection(ClipRectToRect(own, {0, 0, GetWidth(), GetHeight()}), image, alpha);
  // The origin is put back before the result is returned, so a failed drawing does not leave the
  // image shifted for whoever draws next.
  image->SetOrigin(origin);
  return code;
}

// Same second pass as in Render. The rectangle the base reports in covered still holds, since
// inversion leaves the alpha byte of each pixel alone.
ResultCode CTxEdWidget::RenderOpaque(const Rect& clip, CImage* image, int32_t alpha, Rect* covered) {
  ResultCode code = CTxImWidget::RenderOpaque(clip, image, alpha, covered);
  if (code != kResultSuccess || image == nullptr || IsVisible() == 0) return code;
  const Point position = GetPosition();
  const Point origin = image->GetOrigin();
  image->SetOrigin({origin.x + position.x, origin.y + position.y});
  const Rect own{clip.left - position.x, clip.top - position.y, clip.right - position.x, clip.bottom - position.y};
  code = DrawCaretAndSelection(ClipRectToRect(own, {0, 0, GetWidth(), GetHeight()}), image, alpha);
  image->SetOrigin(origin);
  return code;
}

// ---- focus ----

void CTxEdWidget::SetFocusForward(int32_t notify) {
  CTxImWidget::SetFocusForward(notify);
  // With the whole text selected on gaining the focus, the next typed character replaces it.
  SelectAll(1);
}

namespace {

// The system's input scope for pen and touch keyboards: 1 numbers, 0 the default.
void SetInputScope(int32_t numeric) {
  CAppBase* app = GetApp();
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  if (tablet != nullptr) tablet->SetTextInputScope(numeric);
}

}  // namespace

int32_t CTxEdWidget::DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) {
  // The widget learns of both focus changes from the same message. If it is the source, it has
  // lost the focus itself; if another widget is the source, the backdrop is asked whether the
  // focus is now here, and a numeric field then switches the input scope.
  if (message == kMessageFocusLost && source == this) {
    if (only_while_focused != 0) {
      const ResultCode code = CollapseSelection(0);
      if (code != kResultSuccess) return code;
    }
    // Any value but 0 hides the caret, and OnHeartbeat leaves this one alone while the focus is
    // elsewhere.
    last_blink_ = 1;
    InvalidateFrame(1);
    if (numeric_only_ != 0) SetInputScope(0);
  } else if (message == kMessageFocusLost && numeric_only_ != 0) {
    CBackdrop* backdrop = dynamic_cast<CBackdrop*>(GetRootBackdrop());
    if (backdrop != nullptr && backdrop->GetFocusWidget() == this) SetInputScope(1);
  }
  return CTxImWidget::DispatchMessage(message, source, low, high);
}

// ---- clipboard ----

ResultCode CTxEdWidget::HandleMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) {
  return HandleEditClipboardMessage(*this, message);
}

ResultCode CTxEdWidget::Copy() {
  vCString selected;
  GetSelectedText(selected, 0);
  return CopyEditTextToClipboard(selected, false);
}

ResultCode CTxEdWidget::Cut() {
  vCString selected;
  GetSelectedText(selected, 0);
  // With nothing selected Cut ends here and the clipboard is not touched.
  if (selected.IsEmpty()) return kResultSuccess;
  const ResultCode result = CopyEditTextToClipboard(selected, true);
  // The text is deleted only once the clipboard has taken it, so a failed copy loses nothing.
  if (result != kResultSuccess) return result;
  DeleteSelection(1);
  return kResultSuccess;
}

ResultCode CTxEdWidget::Paste() {
  vCString text;
  const ResultCode result = GetApp() != nullptr ? GetApp()->PasteTextFromClipboard(text) : kResultHandled;
  // This result means that there was nothing to paste, which is no error; a missing application
  // object is treated alike.
  if (result == kResultHandled) return kResultSuccess;
  if (result != kResultSuccess) {
    ReportError(result, vCString(u"Failed to paste clipboard text."));
    return result;
  }
  if (numeric_only_ != 0 && !PassesNumericFilter(text)) return kResultSuccess;
  // The selected characters are subtracted because the paste replaces them. With a limit of 10, 8
  // characters held and 3 selected, 5 more fit and 6 do not. A paste that is too long is dropped
  // whole, and a negative limit means none.
  if (max_length >= 0 && text.GetLength() + TextLength() - (SelectionEnd() - SelectionStart()) > max_length)
    return kResultSuccess;
  InsertText(text, 1);
  return kResultSuccess;
}

// ---- selection ----

ResultCode CTxEdWidget::SelectAll(int32_t refresh) {
  // The positions must match the current text before the areas below are worked out from them.
  UpdateCharPositions();
  InvalidateCaretAndSelection(0);
  anchor_ = 0;
  caret_ = TextLength();
  OnHeartbeat();
  return InvalidateCaretAndSelection(refresh);
}

ResultCode CTxEdWidget::CollapseSelection(int32_t refresh) {
  // This has to run while the anchor still differs from the caret, or the old selection band would
  // not be redrawn.
  InvalidateCaretAndSelection(0);
  anchor_ = caret_;
  OnHeartbeat();
  return InvalidateCaretAndSelection(refresh);
}

ResultCode CTxEdWidget::SetCaret(int32_t index, int32_t extend, int32_t refresh) {
  if (caption_.GetTextObject() == nullptr || positions_.count == 0) return kResultSuccess;
  // The index equal to the text length is valid, as positions_ has one entry more than the text.
  // Others outside the range change nothing.
  if (index < 0 || index >= positions_.count) return kResultHandled;
  caret_ = index;
  if (extend == 0) anchor_ = index;
  ScrollToCaret(index);
  // Scrolling may have moved the whole caption, so the whole frame is redrawn and not just the
  // caret.
  InvalidateFrame(refresh);
  return kResultSuccess;
}

// The text already held is not checked again. SetText, Paste and OnKeyDown apply the filter;
// InsertText and InsertChar do not, so their callers must.
void CTxEdWidget::SetNumeric(int32_t numeric_only, int32_t decimals_allowed) {
  numeric_only_ = numeric_only;
  decimals_allowed_ = decimals_allowed;
}

void CTxEdWidget::GetSelectedText(vCString& out, int32_t whole) const {
  const CText* text = caption_.GetTextObject();
  out = vCString();
  if (text == nullptr) return;
  if (caret_ == anchor_) {
    // With nothing selected the caller chooses between an empty string and the full text.
    if (whole != 0) out = text->GetText();
    return;
  }
  out = text->GetText().Mid(SelectionStart(), SelectionEnd() - SelectionStart());
}

ResultCode CTxEdWidget::GiveCaption(const vCString& text, int32_t refresh) {
  // Calls the base version on purpose: this class's own SetText would filter the text, reset the
  // caret and select everything.
  return CTxImWidget::SetText(text, 1, refresh);
}

ResultCode CTxEdWidget::DeleteSelection(int32_t refresh) {
  const CText* held = caption_.GetTextObject();
  vCString text = held != nullptr ? held->GetText() : vCString();
  const int32_t start = caret_ != anchor_ ? SelectionStart() : 0;
  if (caret_ != anchor_) text.Delete(start, SelectionEnd() - start);
  caret_ = anchor_ = start;
  const ResultCode code = GiveCaption(text, refresh);
  if (code != kResultSuccess) return code;
  return UpdateCharPositions();
}

ResultCode CTxEdWidget::InsertText(const vCString& inserted, int32_t refresh) {
  const CText* held = caption_.GetTextObject();
  if (held != nullptr) {
    vCString text = held->GetText();
    // Inserting replaces the selection. In "abcdef" with anchor 1 and caret 4, inserting "X" gives
    // "aXef" and leaves the caret at 2.
    const int32_t start = SelectionStart();
    text.Delete(start, SelectionEnd() - start);
    if (text.Insert(inserted, start) != kResultSuccess) return kResultOutOfMemory;
    const ResultCode code = GiveCaption(text, refresh);
    if (code != kResultSuccess) return code;
    // The caret moves only after the caption has accepted the text, so a failure leaves it where
    // it was.
    caret_ = start + inserted.GetLength();
  } else {
    const ResultCode code = GiveCaption(inserted, refresh);
    if (code != kResultSuccess) return code;
    caret_ = inserted.GetLength();
  }
  anchor_ = caret_;
  // Must come before ScrollToCaret, which looks up the new caret index in positions_; the old
  // table may be too short for it.
  UpdateCharPositions();
  return ScrollToCaret(caret_);
}

// ---- editing ----

bool CTxEdWidget::PassesNumericFilter(const vCString& text) const {
  return text.IsInteger() || (decimals_allowed_ != 0 && text.IsReal());
}

// Builds the text as it would be after typing the character over the selection, without giving it
// to the caption. OnKeyDown uses advance 0 for a trial that leaves the caret alone; InsertChar
// uses 1 to move it past the character.
ResultCode CTxEdWidget::BuildEditedText(char16_t character, vCString& out, int32_t advance) {
  const CText* held = caption_.GetTextObject();
  if (held == nullptr) {
    out = vCString();
    if (character != 0 && out.InsertChar(character, 0) != kResultSuccess) return kResultOutOfMemory;
    if (advance != 0) caret_ = anchor_ = 1;
    return kResultSuccess;
  }
  out = held->GetText();
  const int32_t start = SelectionStart();
  out.Delete(start, SelectionEnd() - start);
  if (out.InsertChar(character, start) != kResultSuccess) return kResultOutOfMemory;
  if (advance != 0) caret_ = anchor_ = start + 1;
  return kResultSuccess;
}

ResultCode CTxEdWidget::InsertChar(char16_t character) {
  vCString text;
  ResultCode code = BuildEditedText(character, text, 1);
  if (code != kResultSuccess) return code;
  if ((code = GiveCaption(text, 0)) != kResultSuccess) return code;
  UpdateCharPositions();
  return ScrollToCaret(caret_);
}

ResultCode CTxEdWidget::DeleteChar(int32_t backwards) {
  const CText* held = caption_.GetTextObject();
  if (held == nullptr) return kResultSuccess;
  vCString text = held->GetText();
  if (caret_ != anchor_) {
    const int32_t start = SelectionStart();
    text.Delete(start, SelectionEnd() - start);
    caret_ = anchor_ = start;
  } else {
    if (text.IsEmpty()) {
      caret_ = anchor_ = 0;
      return kResultSuccess;
    }
    if (backwards != 0) {
      if (caret_ == 0) return kResultSuccess;
      // Backspace steps back first and then shares the deletion below: in "abc" with the caret at
      // 2 it moves to 1 and removes the "b". Forward deletion at the end of the text finds nothing
      // to remove.
      --caret_;
    }
    if (caret_ < text.GetLength()) text.Delete(caret_, 1);
    anchor_ = caret_;
  }
  const ResultCode code = GiveCaption(text, 0);
  if (code != kResultSuccess) return code;
  UpdateCharPositions();
  return ScrollToCaret(caret_);
}

ResultCode CTxEdWidget::MoveCaret(int32_t key) {
  const CText* held = caption_.GetTextObject();
  if (held == nullptr || positions_.count == 0) return kResultSuccess;
  const vCString& text = held->GetText();
  const int32_t m = text.GetLength();
  const bool shift = KeyHeld(plat::kVirtualKeyShift);
  const bool ctrl = KeyHeld(plat::kVirtualKeyControl);
  auto blank = [&](int32_t i) { return text[i] == u' '; };
  switch (key) {
    case kKeyRight:
    case kKeyDown:
      if (shift) {
        caret_ = std::min(caret_ + 1, m);
      } else if (caret_ != anchor_) {
        // Without Shift a selection collapses to its right end instead of moving one further; the
        // left keys do the same towards its left end.
        if (caret_ < anchor_) caret_ = anchor_;
      } else {
        caret_ = std::min(caret_ + 1, m);
      }
      // Ctrl goes on to the start of the next word: in "ab cd" from 0 the step gives 1, the rest
      // of the word 2 and the blank 3.
      if (ctrl) {
        while (caret_ < m && !blank(caret_)) ++caret_;
        while (caret_ < m && blank(caret_)) ++caret_;
      }
      break;
    case kKeyLeft:
    case kKeyUp:
      if (shift) {
        caret_ = std::max(caret_ - 1, 0);
      } else if (caret_ != anchor_) {
        if (anchor_ < caret_) caret_ = anchor_;
      } else {
        caret_ = std::max(caret_ - 1, 0);
      }
      // Ctrl goes back to the start of a word. In "ab cd" from 5 the first step gives 4 and the
      // second 3; the loop then runs on to the blank at 2, and the last line returns to 3.
      if (ctrl) {
        while (caret_ > 0 && blank(caret_)) --caret_;
        if (caret_ > 0) --caret_;
        while (caret_ > 0 && !blank(caret_)) --caret_;
        if (blank(caret_)) ++caret_;
      }
      break;
    case kKeyHome:
    case kKeyPageUp:
      caret_ = 0;
      break;
    case kKeyEnd:
    case kKeyPageDown:
      caret_ = m;
      break;
    default:
      return kResultSuccess;
  }
  const ResultCode code = ScrollToCaret(caret_);
  // The anchor follows the caret unless Shift is held, and that is what extends a selection.
  if (!shift) anchor_ = caret_;
  return code;
}

// Shifts the caption sideways so that the caret and the character after it are visible with a
// margin of 2. The index must lie within positions_, so an edit has to be measured before this is
// called.
ResultCode CTxEdWidget::ScrollToCaret(int32_t index) {
  const int32_t W = GetWidth();
  const int32_t cw = caption_.GetWidth();
  const int32_t cx = caption_.GetFrame().left;
  int32_t c = 0, d = 0;
  if (positions_.count > 0) {
    c = positions_.ElementAt(index);
    // c is the caret's x and d the far edge of the next character, both relative to the caption;
    // at the end of the text they are equal.
    d = index + 1 < positions_.count ? positions_.ElementAt(index + 1) : c;
  }
  WidgetLayoutSpec& layout = caption_.GetLayoutSpec();
  auto left_placed = [&](float x) {
    // The alignment flags are cleared so that x_value counts as a plain offset from the left.
    layout.x_centred = layout.x_from_right = layout.x_anchors_right = 0;
    layout.x_value = x;
    return caption_.Layout(0);
  };
  if (cx + c < 2) return left_placed(static_cast<float>(2 - c));
  // For a width of 100, a caption at 2 and d at 150, the caption moves to -52, which puts d at 98.
  if (cx + d > W - 2) return left_placed(static_cast<float>(W - 2 - d));
  // A caption narrower than the widget needs no scrolling and gets its chosen alignment back.
  if (cw < W) {
    layout.x_value = 2.0f;
    SetCaptionAlignment(caption_alignment_);
    return kResultSuccess;
  }
  if (cw == W) return kResultSuccess;
  // No gap is left at the right of a long text: a caption 140 wide at -50 in a width of 100 ends
  // at 90 and is moved to -40.
  if (cx + cw < W) return left_placed(static_cast<float>(W - cw));
  if (cx > 0) return left_placed(2.0f);
  return kResultSuccess;
}

// Mode 0 is left, 1 is right and any other value centres. Only the flags change here; x_value and
// the layout itself are left to the caller.
void CTxEdWidget::SetCaptionAlignment(int32_t mode) {
  WidgetLayoutSpec& layout = caption_.GetLayoutSpec();
  layout.x_centred = mode == 0 || mode == 1 ? 0 : 1;
  layout.x_from_right = mode == 1 ? 1 : 0;
  layout.x_anchors_right = mode == 1 ? 1 : 0;
}

int32_t CTxEdWidget::GetAlignment() const { return caption_alignment_; }

ResultCode CTxEdWidget::SetAlignment(int32_t mode, int32_t relayout, int32_t refresh) {
  // Kept because ScrollToCaret overwrites the layout flags while scrolling and restores them from
  // this value.
  caption_alignment_ = mode;
  caption_.GetLayoutSpec().x_value = 0.0f;
  SetCaptionAlignment(mode);
  if (relayout != 0) {
    const ResultCode code = Layout(0);
    if (code != kResultSuccess) return code;
  }
  if (refresh != 0 && GetImage() != nullptr) InvalidateCaretAndSelection(1);
  return kResultSuccess;
}

ResultCode CTxEdWidget::SetText(const vCString& given, int32_t relayout, int32_t refresh) {
  InvalidateCaretAndSelection(0);
  vCString text = given;
  if (numeric_only_ != 0) {
    if (decimals_allowed_ != 0) {
      if (!PassesNumericFilter(text)) return kResultHandled;
    } else if (!text.IsInteger()) {
      // A whole-number field accepts a real number by rounding it, so "3.7" becomes "4"; text that
      // is no number is refused and the old text stays.
      if (!text.IsReal()) return kResultHandled;
      const float value = static_cast<float>(plat::ParseDoubleCLocale(text.ToNarrow(), nullptr));
      text = vCString(static_cast<int>(std::nearbyint(value)));
    }
  }
  // Checked after the rounding, so the limit applies to the text that will really be shown.
  if (max_length >= 0 && text.GetLength() > max_length) return kResultHandled;
  const ResultCode code = CTxImWidget::SetText(text, relayout, 0);
  if (code != kResultSuccess) return code;
  caret_ = anchor_ = 0;
  SelectAll(refresh);
  // SelectAll leaves the caret at the end, but the view is scrolled to show the start of the text.
  return ScrollToCaret(0);
}

// ---- input ----

void CTxEdWidget::BeginClickSeries() {
  // The timer restarts as if a click had just happened, so a press within double_click_time counts
  // as the second one and selects a word.
  click_count_ = 0;
  click_timer_.Reset();
}

int32_t CTxEdWidget::OnLeftDown(CWidget** out, Point point) {
  if (out != nullptr) *out = this;
  UpdateCharPositions();
  if (positions_.count == 0) {
    caret_ = anchor_ = 0;
    return 0;
  }
  const uint32_t now = plat::MillisecondClock();
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
  // milliseconds.
  if (now - click_timer_.GetStartMilliseconds() < static_cast<uint32_t>(double_click_time)) {
    ++click_count_;
  } else {
    click_count_ = 0;
  }
  click_timer_.Reset();
  ResultCode code = InvalidateCaretAndSelection(0);
  if (code != kResultSuccess) return code;
  const Rect caption = caption_.GetFrame();
  caret_ = anchor_ = HitPosition(point.x - caption.left);
  const CText* held = caption_.GetTextObject();
  const vCString text = held != nullptr ? held->GetText() : vCString();
  const int32_t m = text.GetLength();
  // The count picks the action: 0 places the caret and allows dragging, 1 selects a word, 2 the
  // whole text. Further quick clicks just place the caret.
  if (click_count_ == 0) {
    ScrollToCaret(caret_);
    // While the button is held the caret follows the cursor; the anchor stays.
    CAppBase* app = GetApp();
    Point last = app != nullptr ? app->GetCursorPosition() : Point{};
    while (app != nullptr && app->IsPrimaryButtonDown()) {
      // This loop runs inside the mouse handler, so other messages are served from here; a failure
      // ends the drag.
      if (app->YieldToMessages(1) != kResultSuccess) break;
      const Point now = app->GetCursorPosition();
      if (now == last) continue;
      Point local = now;
      ScreenToLocal(&local);
      if ((code = InvalidateCaretAndSelection(0)) != kResultSuccess) return code;
      // The caption's left edge is read again each time, since ScrollToCaret may have moved the
      // caption during the drag.
      caret_ = HitPosition(local.x - caption_.GetFrame().left);
      ScrollToCaret(caret_);
      if ((code = InvalidateCaretAndSelection(1)) != kResultSuccess) return code;
      last = now;
    }
  } else if (click_count_ == 1) {
    // The selection grows both ways to the nearest blanks: in "ab cd" a hit at 3 selects 3 to 5.
    int32_t start = caret_;
    while (start > 0 && text[start - 1] != u' ') --start;
    int32_t end = caret_;
    while (end < m && text[end] != u' ') ++end;
    anchor_ = start;
    caret_ = end;
    InvalidateCaretAndSelection(1);
  } else if (click_count_ == 2) {
    anchor_ = 0;
    caret_ = m;
    InvalidateCaretAndSelection(1);
  }
  return InvalidateCaretAndSelection(1);
}

int32_t CTxEdWidget::OnKeyDown(CWidget** out, int32_t key) {
  // A key already taken by another widget is left alone.
  if ((out != nullptr && *out != nullptr) || !IsFocusedHere()) return 0;
  ResultCode code = InvalidateCaretAndSelection(0);
  if (code != kResultSuccess) return code;
  if (KeyHeld(plat::kVirtualKeyControl)) {
    if (key >= kKeyLeft && key <= kKeyPageDown) {
      if ((code = MoveCaret(key)) != kResultSuccess) return code;
    } else if (key == 1 || key == 33) {
      SelectAll(1);
    } else if (key == 3 || key == 35) {
      Copy();
    } else if (key == 22 || key == 54) {
      Paste();
    } else if (key == 24 || key == 56) {
      Cut();
    } else {
      return 0;
    }
    if (out != nullptr) *out = this;
    return InvalidateCaretAndSelection(1);
  }
  if (key >= 32 && key != 127 && (key <= 126 || key >= 128)) {
    if (out != nullptr) *out = this;
    if (numeric_only_ != 0) {
      vCString would;
      if ((code = BuildEditedText(static_cast<char16_t>(key), would, 0)) != kResultSuccess) return code;
      // The trial text gets a "0" appended so that a number still being typed can pass: "-" is
      // judged as "-0" and "1." as "1.0". A refused key still counts as taken.
      would += vCString(u"0");
      if (!PassesNumericFilter(would)) return InvalidateCaretAndSelection(1);
    }
    // A typed character replaces the selection: with a limit of 5, 5 held and 2 selected, the
    // result is 4 long and allowed.
    if (max_length >= 0 && TextLength() - (SelectionEnd() - SelectionStart()) + 1 > max_length) {
      return InvalidateCaretAndSelection(1);
    }
    if ((code = InsertChar(static_cast<char16_t>(key))) != kResultSuccess) return code;
    return InvalidateCaretAndSelection(1);
  }
  switch (key) {
    case 8:
      if (out != nullptr) *out = this;
      if ((code = DeleteChar(1)) != kResultSuccess) return code;
      break;
    case 127:
      if (out != nullptr) *out = this;
      if ((code = DeleteChar(0)) != kResultSuccess) return code;
      break;
    case 9:
      // Tab is not taken and out stays unset, which leaves the key to other handlers.
      return 0;
    case 11:
    case 13:
    case 27: {
      if (out != nullptr) *out = this;
      const uint32_t message = key == 27 ? kMessageEscape : kMessageEnter;
      // The listener goes before the application, and the handler's answer is returned directly,
      // so the widget is not touched again after the handler has run.
      if (listener != nullptr) return listener->HandleMessage(message, this, 0, 0, 1);
      vCAppServices* app = GetAppServices();
      return app != nullptr ? app->SendAppMessage(message, this, 0, 0) : 0;
    }
    default:
      if (key >= kKeyLeft && key <= kKeyPageDown) {
        if (out != nullptr) *out = this;
        if ((code = MoveCaret(key)) != kResultSuccess) return code;
      }
      break;
  }
  return InvalidateCaretAndSelection(1);
}

// ---- the data block ----

ResultCode CTxEdWidget::ParseChunk(uint32_t tag, vCStream& block, CTxEdWidgetDataHolder& holder) {
  // The colour is only stored here; LoadTxImDataBlock applies it after the whole block has been
  // read.
  if (tag == MakeTypeTag("txcl")) return ReadChunkU32(block, holder.text_colour, u"TxEdWidget txcl.");
  return CTxImWidget::ParseChunk(tag, block, holder);
}

ResultCode CTxEdWidget::LoadTxImDataBlock(vCStream& stream) {
  CTxEdWidgetDataHolder holder;
  EditChunks parser(*this);
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  if ((code = ApplyPicture(holder, stream)) != kResultSuccess) return code;
  // Applied even if the block had no colour chunk, in which case the holder's initial value is
  // used.
  SetTextColour(holder.text_colour, 1);
  return ApplyTextList(holder, stream);
}
