/*
 * Fills a modal pane with one row per font of the text tool's list, keeps at most one row
 * selected, and draws a sample of that row's font. Build finds the widgets and makes the rows, and
 * Setup then asks the text tool for its current font and selects the row of that name. Clicks,
 * arrow keys and typed letters all end in SelectFontRow, which moves the highlight, scrolls and
 * redraws the preview. The selection stays local until OnDismiss sends the font's index with an OK
 * result. Each row widget carries its font index and its position in rows_, which is how the code
 * gets from a widget back to its button.
 */
#include "app/ui/panes/font_picker.h"

#include <algorithm>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/tools/painting/text/text_tool.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "framework/core/timer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text/font_list.h"
#include "framework/text/rich_text.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/rich_text_renderer.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

namespace {

constexpr char16_t kPreviewText[] = u"Aa Bb Cc 123";

// Accepts the space, the digits and the unaccented Latin letters; other keys fall through to the
// navigation keys in OnKeyDown.
bool IsTypeAheadKey(int32_t key) {
  return key == u' ' || (key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z');
}

// Nonzero means dark colours are used. Without a UI manager the answer is 0, so the light colours
// apply.
int32_t DarkShade() {
  const CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetUILightingMode() : 0;
}

// The button sits on a child of the row widget, so the name is looked up from the button widget's
// parent. A missing button, widget, parent or text gives an empty name, which SelectFontByName
// skips.
vCString RowName(const CTN5BorderlessButton* row) {
  CWidget* widget = row != nullptr ? row->GetWidget() : nullptr;
  CWidget* parent = widget != nullptr ? widget->GetParent() : nullptr;
  auto* text = parent != nullptr ? dynamic_cast<CTxWidget*>(parent->FindById(CTN4FontPicker::kRowNameId)) : nullptr;
  vCString name;
  if (text != nullptr) text->GetText(name);
  return name;
}

// Reads a user word from the row widget, the parent of the button's own widget. The answer is -1
// when there is no such parent, which cannot be mistaken for an index or position, as both start
// at 0.
int64_t RowWord(const CTN5BorderlessButton* row, int32_t slot) {
  CWidget* widget = row != nullptr ? row->GetWidget() : nullptr;
  CWidget* parent = widget != nullptr ? widget->GetParent() : nullptr;
  return parent != nullptr ? parent->GetUserData(slot) : -1;
}

}  // namespace

CTN4FontPicker::CTN4FontPicker() {
  paneId = kPaneId;
  modal = 1;
  resizable = 1;
  hasButtonBar = 1;
  hasCloseButton = 0;
}

CTN4FontPicker::~CTN4FontPicker() {
  delete renderer_;
  renderer_ = nullptr;
  // The scroll bar goes, and its pointer is cleared, before ClearFontRows, which would otherwise
  // call ClearIndex on a deleted object.
  delete scroll_bar_;
  scroll_bar_ = nullptr;
  ClearFontRows();
  delete click_timer_;
  click_timer_ = nullptr;
  rows_.Free();
}

// ---- the rows ----

ResultCode CTN4FontPicker::Build(int32_t, int32_t) {
  view_ = contentWidget != nullptr ? contentWidget->FindById(kViewId) : nullptr;
  list_ = view_ != nullptr ? view_->FindById(kListId) : nullptr;
  // Both pointers are cleared even if only one widget is missing, because BuildFontRows tests
  // list_ alone. The success code lets the pane open with no rows, and the selection methods then
  // find nothing to select.
  if (view_ == nullptr || list_ == nullptr) {
    ReportControlError(kResultCreateFailed, kLayoutMissingText);
    view_ = nullptr;
    list_ = nullptr;
    return kResultSuccess;
  }
  // The scroll bar is optional: without its widget the rows are still built, and later uses test
  // scroll_bar_ for null. It is attached before the rows are made because BuildFontRows enters
  // each row in its index.
  if (CWidget* bar = contentWidget->FindById(kScrollBarId)) {
    scroll_bar_ = new CTN3ScrollBar();
    if (scroll_bar_ == nullptr) return kResultCreateFailed;
    CTN3ScrollBarConstruction construction(view_, list_);
    if (scroll_bar_->Attach(bar, this, ParamFromPointer(&construction), 0, -1) != kResultSuccess) {
      delete scroll_bar_;
      scroll_bar_ = nullptr;
      return kResultCreateFailed;
    }
  }
  // The empty name selects no row here; Setup makes the first selection once it has asked for the
  // tool's font.
  BuildFontRows(vCString());
  return kResultSuccess;
}

// Deletes the button controls but not the row widgets, which belong to the list. selected_ and
// last_clicked_ point into rows_, so they are cleared with it, and the scroll bar's index is
// emptied because it refers to the same rows.
void CTN4FontPicker::ClearFontRows() {
  for (int32_t i = rows_.count - 1; i >= 0; --i) delete rows_.data[i];
  rows_.count = 0;
  selected_ = nullptr;
  last_clicked_ = nullptr;
  if (scroll_bar_ != nullptr) scroll_bar_->ClearIndex();
}

// Replaces all rows: the old widgets leave the list, then ClearFontRows drops their buttons and
// the pointers to them. A font whose row cannot be made is passed over and the loop goes on with
// the next one.
void CTN4FontPicker::BuildFontRows(const vCString& name) {
  if (list_ == nullptr) return;
  (void)list_->DeleteAllChildren(0);
  ClearFontRows();
  const CRichTextFontList* fonts = GetTextToolFontList();
  if (fonts == nullptr) return;
  const int32_t dark = DarkShade();
  const CTN3UIManager* ui = GetAppUIManager();
  const uint32_t tint = ui != nullptr ? ui->GetInterfaceTint() : CTN2Control::kDefaultUIColour;
  int32_t y = 0;
  int32_t position = 0;
  CTN5BorderlessButton* match = nullptr;
  for (int32_t n = 0; n < fonts->GetCount(); ++n) {
    const CRichTextFont* font = fonts->GetFont(n);
    CCoWidget* row = NewCoWidget(kRowResource, nullptr, nullptr);
    if (row == nullptr) continue;
    CWidget* face = row->FindById(kRowButtonId);
    auto* button = face != nullptr ? new CTN5BorderlessButton() : nullptr;
    if (button == nullptr) {
      row->destroy(1);
      continue;
    }
    // The pane is given as the button's target, so a row's click arrives in OnMessage with the
    // button as sender.
    if (button->Attach(face, this, 0, 0, -1) != kResultSuccess) {
      delete button;
      row->destroy(1);
      continue;
    }
    // The selection's look: the face in the interface's tint, lit while held.
    if (auto* coloured = dynamic_cast<CCoWidget*>(face)) coloured->SetColour(tint | 0xFF000000u, 0);
    if (!AdoptChild(list_, row)) {
      delete button;
      continue;
    }
    face->AddEventMask(face->GetEventMask(), 1);
    (void)row->SetY(y, 0);
    // The next row starts one past this row's bottom, and the extra one is taken off again when
    // the list's height is set. With no rows y is still 0, and the height is held at 0 instead of
    // -1.
    y = row->GetFrame().bottom + 1;
    // The two words differ once a font has been passed over: if font 1 gets no row, font 2 has
    // font index 2 but position 1. The tool is sent the font index; rows_ is read by position.
    row->SetUserData(kFontIndexSlot, n, 0);
    row->SetUserData(kPositionSlot, position, 0);
    const vCString font_name = font != nullptr ? GetPlainText(*font) : vCString();
    auto* text = dynamic_cast<CTxWidget*>(row->FindById(kRowNameId));
    if (text != nullptr) (void)text->SetText(font_name, 1, 0);
    if (!name.IsEmpty() && !font_name.IsEmpty() && SameTextIgnoringCase(name, font_name)) match = button;
    if (dark != 0) {
      SetWidgetColourBlackWhite(text, 1);
      row->SetColour(kRowDark, 0);
    }
    if (rows_.Add(button) != kResultSuccess) {
      delete button;
      (void)list_->DeleteChild(row, 0);
      continue;
    }
    ++position;
    // The index pairs the name with the row widget, not the button; TypeAhead hands back that
    // widget, and ScrollToShow is given it too.
    if (scroll_bar_ != nullptr) scroll_bar_->AddIndexEntry(font_name, row);
  }
  (void)list_->SetHeight(std::max(y - 1, 0), 0);
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
  // Selecting waits until the list has its height and the scroll bar its layout, since
  // SelectFontRow scrolls the row into view.
  if (match != nullptr) (void)SelectFontRow(match, 0);
}

CTN5BorderlessButton* CTN4FontPicker::GetRow(int32_t position) const {
  return position >= 0 && position < rows_.count ? rows_.data[position] : nullptr;
}

int32_t CTN4FontPicker::GetSelectedFontIndex() const {
  return selected_ != nullptr ? static_cast<int32_t>(RowWord(selected_, kFontIndexSlot)) : -1;
}

// ---- the selection ----

ResultCode CTN4FontPicker::SelectFontByName(const vCString& name, int32_t redraw) {
  // An empty name, or one that no row shows, leaves the current selection as it is.
  if (name.IsEmpty()) return kResultHandled;
  for (int32_t i = 0; i < rows_.count; ++i) {
    const vCString shown = RowName(rows_.data[i]);
    if (!shown.IsEmpty() && SameTextIgnoringCase(shown, name)) return SelectFontRow(rows_.data[i], redraw);
  }
  return kResultHandled;
}

// Keeps one row lit at a time by releasing the old one before selected_ changes. A failed preview
// does not undo the selection, as its result is ignored.
ResultCode CTN4FontPicker::SelectFontRow(CTN5BorderlessButton* row, int32_t redraw) {
  if (row == nullptr || row == selected_) return kResultSuccess;
  if (selected_ != nullptr) {
    (void)selected_->ForceHighlight(0, 1, redraw);
    (void)selected_->ReleaseHighlight();
  }
  (void)row->ForceHighlight(1, 1, redraw);
  selected_ = row;
  CWidget* widget = row->GetWidget();
  if (scroll_bar_ != nullptr && widget != nullptr) scroll_bar_->ScrollToShow(widget->GetParent(), 0);
  (void)DrawFontPreview(static_cast<int32_t>(RowWord(row, kFontIndexSlot)), redraw);
  return kResultSuccess;
}

// Works on positions, not font indices. With four rows, up from 0 gives -1 and wraps to 3, and
// down from 3 gives 4 and wraps to 0. Without a selection either direction takes position 0, and
// an empty list fails the last range test.
void CTN4FontPicker::MoveFontSelection(bool forward) {
  int32_t position = 0;
  if (selected_ != nullptr) {
    position = static_cast<int32_t>(RowWord(selected_, kPositionSlot)) + (forward ? 1 : -1);
    if (position < 0) position = rows_.count - 1;
    if (position >= rows_.count) position = 0;
  }
  if (position >= 0 && position < rows_.count) (void)SelectFontRow(rows_.data[position], 1);
}

// ---- the preview ----

ResultCode CTN4FontPicker::DrawFontPreview(int32_t font_index, int32_t redraw) {
  const CRichTextFontList* fonts = GetTextToolFontList();
  if (fonts == nullptr) return kResultHandled;
  // The renderer and the preview widget are set up on first use and kept for later previews.
  if (renderer_ == nullptr) renderer_ = new CRichTextRenderer();
  if (renderer_ == nullptr) return kResultHandled;
  if (preview_ == nullptr && contentWidget != nullptr) preview_ = contentWidget->FindById(kPreviewId);

  const int32_t dark = DarkShade();
  const uint32_t background = dark != 0 ? kPreviewBackDark : kPreviewBackLight;
  CRichText text;
  CRichText::CFontProp entry;
  if (fonts->GetCount() > 0) {
    // The clamp turns the -1 of a missing row word into the first font, and an index past the end
    // into the last.
    const CRichTextFont* font = fonts->GetFont(std::clamp(font_index, 0, fonts->GetCount() - 1));
    if (font != nullptr) entry.faceName = GetPlainText(*font);
  }
  // The text is put together in order: the font entry, then the size and colour, then the
  // characters that take them on.
  ResultCode code = text.AppendFontProp(entry);
  if (code != kResultSuccess) return code;
  CRichText::CCharProp run;
  run.size = kPreviewSize;
  run.colour = dark != 0 ? kPreviewTextDark : kPreviewTextLight;
  code = text.ApplyCharProps(run, false);
  if (code != kResultSuccess) return code;
  code = text.AppendText(vCString(kPreviewText));
  if (code != kResultSuccess) return code;

  auto* picture = dynamic_cast<CImWidget*>(preview_);
  CImage* image = picture != nullptr ? picture->GetImage() : nullptr;
  bool valid = false;
  {
    // The picture is wiped first so that the previous sample does not show through. The block ends
    // this navigator before the renderer draws into the same image; a new one reads the result.
    CImNav fill(image);
    valid = fill.IsValid() != 0;
    if (valid) fill.Fill(background);
  }
  if (valid) {
    (void)renderer_->RenderText(text, image, nullptr);
    CImNav nav(image);
    if (nav.IsValid() != 0) {
      // The limits start inside out, so a picture with nothing drawn keeps min_x at 1000 and max_x
      // at -1000 and is not moved. Otherwise they close in on the box of pixels that differ from
      // the background.
      int32_t min_x = 1000, max_x = -1000, min_y = 1000, max_y = -1000;
      for (int32_t y = 0; y < nav.GetHeight(); ++y) {
        const CPixel* row = nav.GetRow(y);
        for (int32_t x = 0; x < nav.GetWidth(); ++x) {
          if (row[x] == background) continue;
          min_x = std::min(min_x, x);
          max_x = std::max(max_x, x);
          min_y = std::min(min_y, y);
          max_y = std::max(max_y, y);
        }
      }
      if (min_x < max_x) {
        // The first term is the left margin that splits the free width in half, and subtracting
        // min_x gives the distance to move. In a picture 100 wide with text from 10 to 49, (99 -
        // 49 + 10) / 2 is 30, so dx is 20 and the text lands on 30 to 69.
        const int32_t dx = (nav.GetWidth() - 1 - max_x + min_x) / 2 - min_x;
        const int32_t dy = (nav.GetHeight() - 1 - max_y + min_y) / 2 - min_y;
        if (dx > 0 || dy > 0) (void)RollNavigatorPixels(nav, dx, dy);
      }
    }
    preview_->InvalidateFrame(0);
  }
  if (redraw != 0 && contentWidget != nullptr) contentWidget->InvalidateExtent(1);
  return kResultSuccess;
}

// ---- the pane's hooks ----

ResultCode CTN4FontPicker::Setup(int32_t, int32_t, int32_t, int32_t) {
  TextStyleRecord style;
  // A message carries two 32-bit halves, so the record's address is split between them. The answer
  // is written into the local style, which must outlive the call.
  const int64_t asked = ParamFromPointer(&style);
  (void)SendToBackbone(kTextStyleQuery, this, ParamLow(asked), ParamHigh(asked));
  (void)SelectFontByName(style.fontName, 0);
  if (scroll_bar_ != nullptr) {
    const CTN3UIManager* ui = GetAppUIManager();
    (void)scroll_bar_->SetUIColour(ui != nullptr ? ui->GetInterfaceTint() : CTN2Control::kDefaultUIColour, 0);
  }
  if (click_timer_ == nullptr) click_timer_ = new CTimer();
  // Forgetting the last row keeps a click from an earlier showing from pairing with the first
  // click of this one.
  last_clicked_ = nullptr;
  return kResultSuccess;
}

ResultCode CTN4FontPicker::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  if (handled_by != nullptr) *handled_by = widget;
  if (IsTypeAheadKey(key)) {
    if (scroll_bar_ == nullptr) return kResultSuccess;
    // The key becomes a one-letter string; TypeAhead itself joins letters typed in quick
    // succession.
    const char16_t typed[2] = {static_cast<char16_t>(key), 0};
    CWidget* row = scroll_bar_->TypeAhead(vCString(typed), 0, 0);
    if (row == nullptr) return kResultSuccess;
    // The position word leads from the row widget back to its button. It is checked against rows_
    // before use, and a key that finds no row is reported as not handled.
    const int64_t position = row->GetUserData(kPositionSlot);
    CTN5BorderlessButton* button = position >= 0 && position < rows_.count ? rows_.data[position] : nullptr;
    if (button == nullptr) return kResultSuccess;
    (void)SelectFontRow(button, 1);
    return kResultHandled;
  }
  switch (key) {
    case kKeyCodeUp:
      MoveFontSelection(false);
      return kResultHandled;
    case kKeyCodeDown:
      MoveFontSelection(true);
      return kResultHandled;
    case kKeyCodePageUp:
    case kKeyCodePageDown:
      // Paging moves only the view; the selected row and the preview stay as they are.
      if (scroll_bar_ != nullptr) scroll_bar_->ScrollPage(key == kKeyCodePageUp);
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN4FontPicker::OnDismiss(int32_t, int32_t, int64_t result) {
  if (result != kPaneResultOK || selected_ == nullptr) return kResultSuccess;
  // The property's value is a float, so the font index is converted. The tool's own result is
  // returned, which lets a refusal stop the dismissal.
  ToolPropertyPair choice{kFontProperty, static_cast<float>(RowWord(selected_, kFontIndexSlot))};
  const int64_t param = ParamFromPointer(&choice);
  return SendToBackboneFlagged(kToolProperty, this, ParamLow(param), ParamHigh(param));
}

void CTN4FontPicker::OnContentResized(int32_t, int32_t) {
  if (scroll_bar_ != nullptr) (void)scroll_bar_->Relayout(0);
}

ResultCode CTN4FontPicker::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  // The rows are the picker's own, not among the controls the base looks
  // through for a click's control.
  if (message != pane_msg::kControlClicked || sender == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < rows_.count; ++i) {
    if (rows_.data[i] != sender) continue;
    // The click's point comes as an address in two halves; a null one is replaced by a default
    // point, which OnButton does not read.
    const Point* at = PointerFromParam<const Point>(low, high);
    (void)OnButton(rows_.data[i], at != nullptr ? *at : Point{});
    return kResultHandled;
  }
  return kResultSuccess;
}

// Pairs clicks by row and time. A second click 499 ms after the first dismisses with OK, while one
// at 500 ms only starts a new pair. If the dismissal is refused, the row and the start time stay,
// so another click still inside the 500 ms tries again.
ResultCode CTN4FontPicker::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kRowButtonId) return kResultSuccess;
  auto* row = dynamic_cast<CTN5BorderlessButton*>(control);
  if (row == nullptr) return kResultSuccess;
  if (row == last_clicked_ && click_timer_ != nullptr &&
      plat::MillisecondClock() - click_timer_->GetStartMilliseconds() < kDoubleClickMilliseconds) {
    (void)Dismiss(0, 1, kPaneResultOK);
    return kResultSuccess;
  }
  (void)SelectFontRow(row, 1);
  // Recorded even when SelectFontRow had nothing to do, so a slow click on the selected row can
  // still be the first of a pair.
  last_clicked_ = row;
  if (click_timer_ != nullptr) click_timer_->Reset();
  return kResultSuccess;
}
