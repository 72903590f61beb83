/*
 * Implements a text field with a see-through background and a font size field built around one.
 * The size field owns a text edit and a push button and attaches both with itself as their target,
 * so a button click comes back to it and opens the size menu. Presses and keys on the entry reach
 * it through static handlers that carry the control as context. An edit is running exactly while
 * the entry is the top modal widget; the press, outside-press and finish code all test that, so
 * beginning and ending an edit must keep the modal stack in step.
 */
#include "app/ui/controls/text_edit.h"

#include <cmath>

#include "app/ui/controls/push_button.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/text_list.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"

namespace {

// White with an alpha of 0.
constexpr uint32_t kClearWhite = 0x00FFFFFFu;

// The text shows on whatever lies behind the value box.
void ClearEntryImage(CTxEdWidget* entry) {
  if (entry == nullptr) return;
  if (CImage* image = entry->GetImage()) {
    CImNav(image).Fill(kClearWhite);
    entry->UpdateAndInvalidate(0);
  }
}

// The colours of one shade, alpha in the top byte.
struct TextEditLook {
  uint32_t text;
  uint32_t fill;
  uint32_t border;
};
constexpr TextEditLook kLightLook = {CTN3TextEdit::kLightText, 0xFFFFFFFFu, 0xFF787878u};
constexpr TextEditLook kDarkLook = {CTN3TextEdit::kDarkText, 0xFF202020u, 0xFF444444u};

// Rounds to the nearest whole number, halves away from zero: 10.5 shows as "11".
vCString WholeNumberText(float value) { return vCString(static_cast<int>(std::lround(value))); }

}  // namespace

// ---- the text edit ----

CTN3TextEdit::CTN3TextEdit() { type_code_ = kControlTextEdit; }

// Looked up on each call and not kept, so callers must be ready for null: there may be no widget,
// no such child, or a child of another type.
CTxEdWidget* CTN3TextEdit::GetEntry() const {
  return widget_ != nullptr ? dynamic_cast<CTxEdWidget*>(widget_->FindById(kTextEntryChildId)) : nullptr;
}

void CTN3TextEdit::GetText(vCString& out) const {
  // Emptied first, so a caller's old text does not survive when there is no entry.
  out = vCString();
  if (CTxEdWidget* entry = GetEntry()) entry->GetText(out);
}

// A widget without an entry is accepted; the colour and the clearing are then skipped.
ResultCode CTN3TextEdit::Create(int64_t, int64_t) {
  if (CTxEdWidget* entry = GetEntry()) {
    entry->SetTextColour(kLightText, 0);
    ClearEntryImage(entry);
  }
  return OnLayout(0);
}

ResultCode CTN3TextEdit::OnLayout(int32_t redraw) {
  // The clearing is repeated at each layout, even when no redraw is asked for.
  ClearEntryImage(GetEntry());
  if (redraw != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

ResultCode CTN3TextEdit::SetActive(int32_t active, int32_t apply, int32_t redraw) {
  if (SwitchActiveWithHighlight(active, apply) && redraw != 0) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

int32_t CTN3TextEdit::IsActive() { return WidgetActiveFlag(); }

ResultCode CTN3TextEdit::ApplyShade(int32_t shade) {
  const TextEditLook& look = shade != 0 ? kDarkLook : kLightLook;
  if (CTxEdWidget* entry = GetEntry()) entry->SetTextColour(look.text, 0);
  // The rounded box is tried first because it takes a border colour as well; a plain coloured
  // widget gets just the fill, and any other widget keeps its look.
  if (CRoRectWidget* rounded = dynamic_cast<CRoRectWidget*>(widget_)) {
    rounded->SetFillColour(look.fill, 0, 0);
    rounded->SetBorderColour(look.border, 0, 0);
  } else if (CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget_)) {
    coloured->SetColour(look.fill, 0);
  }
  return kResultSuccess;
}

void BeginEntryEdit(CTxEdWidget* entry) {
  if (entry == nullptr) return;
  entry->SetFocus(1);
  entry->SelectAll(1);
  // The press that began the edit is the first of a click series: a double
  // click on the field then selects its number again rather than dropping
  // the caret into it, where typing added to the old value.
  entry->BeginClickSeries();
  // From here the entry counts as being edited: EntryClick passes further presses to it, and
  // OnEntryMessage accepts a press outside as the end.
  if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PushModalKeepHeartbeat(entry);
}

void FinishEntryEdit(CTxEdWidget* entry) {
  if (entry == nullptr) return;
  // Pops only when the entry itself is on top, so a call without a running edit, or with another
  // widget above, does not take someone else's widget off the stack. The focus is given up in
  // either case.
  if (TopModalWidget() == entry) {
    if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PopModal();
  }
  ClearRootFocus(entry);
  EndEntryEditing(entry);
}

// ---- the font size ----

void FillSizeMenu(CTextList* list) {
  // The count is tested before entry 0 is read. Once filled, the list starts with 4 and not the
  // placeholder, so later size fields that call this leave it alone.
  if (list == nullptr || list->GetCount() == 0 || list->GetValue(0) != CTN3FontSize::kPlaceholderValue) return;
  static constexpr int32_t kSizes[] = {4, 6, 8, 9, 10, 11, 12, 14, 18, 24, 30, 36, 48, 60, 72};
  list->Clear();
  // Text and value are the same number, so the value of a menu choice is the size itself.
  for (int32_t size : kSizes) list->AddEntry(vCString(size), size);
}

CTN3FontSize::CTN3FontSize() { type_code_ = kControlFontSize; }

// Both inner controls belong to this one. Either may be null after a Create that stopped early,
// which delete accepts.
CTN3FontSize::~CTN3FontSize() {
  delete value_box_;
  value_box_ = nullptr;
  delete menu_button_;
  menu_button_ = nullptr;
}

// Each step returns at once on failure. A value box that was attached before the button failed
// stays in value_box_ and is freed by the destructor.
ResultCode CTN3FontSize::Create(int64_t, int64_t) {
  if (widget_ == nullptr) return kResultResourceNotFound;
  CWidget* box_widget = widget_->FindById(kValueBoxId);
  if (box_widget == nullptr) return kResultResourceNotFound;
  value_box_ = new CTN3TextEdit();
  if (value_box_ == nullptr) return kResultCreateFailed;
  if (value_box_->Attach(box_widget, this, 0, 0, -1) != kResultSuccess) {
    delete value_box_;
    value_box_ = nullptr;
    return kResultCreateFailed;
  }
  // The label is optional. With its right edge at 40 the box moves to 40 + 5 = 45.
  if (CWidget* label = widget_->FindById(kLabelId)) box_widget->SetX(label->GetFrame().right + kGap, 0);

  if (CTxEdWidget* entry = value_box_->GetEntry()) {
    // Digits and a point may be typed; the size is the whole part.
    entry->SetNumeric(1, 1);
    // The handlers receive this pointer back as their control argument, which is how the static
    // functions find the object.
    entry->SetLeftDownHandler(&CTN3FontSize::OnEntryClick, this);
    entry->SetMessageHandler(&CTN3FontSize::OnEntryMessage, this);
    entry->SetKeyDownHandler(&CTN3FontSize::OnEntryKey, this);
    entry->AddEventMask(kMaskLeft | kMaskKeys | kMaskMessage, 1);
  }

  CWidget* button_widget = widget_->FindById(kMenuButtonId);
  if (button_widget == nullptr) return kResultResourceNotFound;
  menu_button_ = new CTN3PushButton();
  if (menu_button_ == nullptr) return kResultCreateFailed;
  if (menu_button_->Attach(button_widget, this, kMenuButtonPicture, 0, -1) != kResultSuccess) {
    delete menu_button_;
    menu_button_ = nullptr;
    return kResultCreateFailed;
  }
  // Has to follow the move of the box, since it uses the box's new right edge: 89 + 5 = 94.
  if (CWidget* after = widget_->FindById(kAfterValueBoxId)) after->SetX(box_widget->GetFrame().right + kGap, 0);
  FillSizeMenu(LoadTextList(kSizeMenuList, nullptr, nullptr, nullptr));
  return kResultSuccess;
}

// Shows the size without telling the target; callers that need that notify themselves.
ResultCode CTN3FontSize::SetSize(float size, int32_t redraw) {
  CTxEdWidget* entry = value_box_ != nullptr ? value_box_->GetEntry() : nullptr;
  if (entry != nullptr) entry->SetText(WholeNumberText(size), 1, redraw);
  return kResultSuccess;
}

// Reads the whole part where SetSize rounds: "12.7" gives 12, and an empty text gives 0.
int32_t CTN3FontSize::GetShownSize() const {
  vCString text;
  if (value_box_ != nullptr) value_box_->GetText(text);
  return text.ToInt();
}

ResultCode CTN3FontSize::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t set) {
  switch (message) {
    case control_msg::kClicked:
      if (menu_button_ != nullptr && sender == menu_button_) OpenSizeMenu();
      return kResultSuccess;
    case control_msg::kMenuChoice: {
      // For this message the sender is the menu's list id cast to a pointer, so it is compared as
      // a number and not dereferenced.
      if (static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)) == kSizeMenuList) {
        float size = static_cast<float>(static_cast<int32_t>(JoinParam(low, high)));
        SetSize(size, 1);
        // The target gets the address of a local, valid just for the length of the call; it must
        // copy the float to keep it.
        Notify(control_msg::kValueChanged, ParamFromPointer(&size));
      }
      // Choices from other menus are answered the same way, though nothing is done with them.
      return kResultHandled;
    }
    case control_msg::kSetValue: {
      float* value = PointerFromParam<float>(low, high);
      if (value == nullptr) return kResultSuccess;
      // Non-zero shows the caller's float; zero writes the shown size into it. Neither notifies
      // the target.
      if (set != 0) {
        SetSize(*value, 0);
      } else {
        *value = static_cast<float>(GetShownSize());
      }
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

void CTN3FontSize::OpenSizeMenu() {
  CTextList* list = LoadTextList(kSizeMenuList, nullptr, nullptr, nullptr);
  if (list == nullptr) return;
  vCArray<int32_t> ticked;
  ticked.Add(GetShownSize());
  CTN3MenuInfo menu;
  menu.menu_list = list;
  menu.menu_resource_id = kSizeMenuList;
  // The menu holds a pointer to this array, so it is freed after ShowControlMenu has returned. A
  // shown 12 ticks the entry 12; a size not in the list matches none.
  menu.checked_ids = &ticked;
  ShowControlMenu(menu, this);
  ticked.Free();
}

int32_t CTN3FontSize::OnEntryClick(void* control, CWidget*, CWidget** out, Point point) {
  return control != nullptr ? static_cast<CTN3FontSize*>(control)->EntryClick(out, point) : 0;
}

int32_t CTN3FontSize::OnEntryKey(void* control, CWidget*, CWidget** out, int32_t key) {
  return control != nullptr ? static_cast<CTN3FontSize*>(control)->EntryKey(out, key) : 0;
}

int32_t CTN3FontSize::OnEntryMessage(void* control, CWidget* widget, uint32_t message, CWidget*, int32_t, int32_t) {
  auto* self = static_cast<CTN3FontSize*>(control);
  const bool pressed_outside =
      message == kPressedOutsideLeft || message == kPressedOutsideMiddle || message == kPressedOutsideRight;
  // The press ends the edit only while the entry is on top of the stack; otherwise it is left
  // unhandled.
  if (self == nullptr || !pressed_outside || TopModalWidget() != widget) return 0;
  self->Commit();
  return 1;
}

int32_t CTN3FontSize::EntryClick(CWidget** out, Point point) {
  CTxEdWidget* entry = value_box_ != nullptr ? value_box_->GetEntry() : nullptr;
  if (entry == nullptr) return 0;
  // During an edit a press goes to the entry's own handling. Only the press that starts the edit
  // gets past this line.
  if (TopModalWidget() == entry) return entry->OnLeftDown(out, point);
  if (out != nullptr) *out = entry;
  // Must be read before typing can change the text, as Escape restores from it.
  size_at_edit_start_ = static_cast<float>(GetShownSize());
  BeginEntryEdit(entry);
  return 1;
}

int32_t CTN3FontSize::EntryKey(CWidget** out, int32_t key) {
  CTxEdWidget* entry = value_box_ != nullptr ? value_box_->GetEntry() : nullptr;
  if (entry == nullptr) return 0;
  // 13 is Enter and 27 below is Escape; other keys go on to the entry's own handler.
  if (key == 13) {
    if (out != nullptr) *out = entry;
    Commit();
    return 1;
  }
  if (key == 27) {
    if (out != nullptr) *out = entry;
    // Restores the whole number taken at the start: a field that showed "12.7" then comes back as
    // "12".
    entry->SetText(WholeNumberText(size_at_edit_start_), 1, 1);
    EndEdit();
    return 1;
  }
  return entry->OnKeyDown(out, key);
}

void CTN3FontSize::EndEdit() { FinishEntryEdit(value_box_ != nullptr ? value_box_->GetEntry() : nullptr); }

void CTN3FontSize::Commit() {
  // The edit is closed before the target is told, so a target that reacts by opening something
  // finds the entry already off the stack. An unchanged size is told too.
  EndEdit();
  float size = static_cast<float>(GetShownSize());
  Notify(control_msg::kValueChanged, ParamFromPointer(&size));
}

ResultCode CTN3FontSize::ResetLook() {
  return menu_button_ != nullptr ? menu_button_->ResetLook() : kResultSuccess;
}

ResultCode CTN3FontSize::SetUIColour(uint32_t colour, int32_t flag) {
  return menu_button_ != nullptr ? menu_button_->SetUIColour(colour, flag) : kResultSuccess;
}

ResultCode CTN3FontSize::ApplyShade(int32_t shade) {
  if (value_box_ != nullptr) value_box_->SetShade(shade, 0);
  if (menu_button_ != nullptr) menu_button_->SetShade(shade, 0);
  if (widget_ == nullptr) return kResultSuccess;
  // Looks at direct children alone. The value box and the button have already taken the shade
  // through their own controls.
  for (int32_t i = 0; i < widget_->GetChildCount(); ++i) {
    CWidget* child = widget_->GetChild(i);
    if (child->GetTypeTag() == WidgetTypeTag::kTxWidget) SetWidgetColourBlackWhite(child, shade);
  }
  return kResultSuccess;
}
