/*
 * Runs a field that shows one entry of a text list and opens a menu of the others when clicked.
 * The list and the current index are kept on the text child, not in the control, so each method
 * fetches them afresh and must cope with a missing child. Selections by index, text, value,
 * message or menu all end in SelectIndex, which stores the index and shows the entry but tells
 * nobody; callers that owe the target a message send it themselves. Apart from that, a heartbeat
 * fades the highlight effect in and out as the pointer comes and goes, unless the highlight is
 * forced.
 */
#include "app/ui/controls/popup_list.h"

#include <cmath>

#include "app/core/kdw_app.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/stepped_value.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"

namespace {

constexpr int32_t kHighlightEffectIndex = 1;
// Both slots are 0 without clashing: the animation is a user object of the control's widget, the
// index is user data of the text child.
constexpr int32_t kAnimationSlot = 0;
constexpr int32_t kIndexSlot = 0;
constexpr float kEntrySize = 14.0f;
// FitWidgetText checks its minimum before each step: 11 lets the text end
// at 10 points and never below.
constexpr float kFitMinimum = 11.0f;

// Colours of one shade; `text` goes to mask children as well as text ones.
struct ShadeLook {
  uint32_t fill;
  uint32_t border;
  int32_t second_effect_opacity;
  uint32_t text;
};
constexpr ShadeLook kLightLook = {0xFFFFFFFFu, 0xFF787878u, 128, 0xFF000000u};
constexpr ShadeLook kDarkLook = {0xFF000000u, 0xFF202020u, 80, 0xFFFFFFFFu};

// Upper-cases copies, so the callers' strings stay as they are.
bool EqualCaseless(const vCString& a, const vCString& b) {
  vCString left = a;
  vCString right = b;
  left.MakeUpper();
  right.MakeUpper();
  return left == right;
}

// Halves go away from zero: 2.4 gives 2, 2.5 gives 3, and -0.5 gives -1, which SelectIndex
// ignores.
int32_t Rounded(float value) { return static_cast<int32_t>(std::lround(value)); }

float CurrentValue(CTimeStep* animation) {
  return animation->IsRunning() != 0 ? animation->GetValue() : animation->GetCurrent();
}

}  // namespace

CTN3PopupListControl::CTN3PopupListControl() { type_code_ = kControlPopupList; }

CTN3PopupListControl::~CTN3PopupListControl() {
  label_.Free();
  inactive_text_.Free();
}

// Null without a widget, or when the child is absent or of another type.
CTxWidget* CTN3PopupListControl::ListChild() const {
  return widget_ != nullptr ? dynamic_cast<CTxWidget*>(widget_->FindById(kPopupListChildId)) : nullptr;
}

CTimeStep* CTN3PopupListControl::GetHighlightAnimation() const {
  return widget_ != nullptr ? dynamic_cast<CTimeStep*>(widget_->GetUserObject(kAnimationSlot)) : nullptr;
}

CTextList* CTN3PopupListControl::GetTextList() const {
  CTxWidget* child = ListChild();
  return child != nullptr ? child->GetTextList() : nullptr;
}

// The -1 for a missing child fails the range checks of the callers, so it reads as no selection.
int32_t CTN3PopupListControl::GetCurrentIndex() const {
  CTxWidget* child = ListChild();
  return child != nullptr ? static_cast<int32_t>(child->GetUserData(kIndexSlot)) : -1;
}

ResultCode CTN3PopupListControl::Create(int64_t argument1, int64_t) {
  text_list_id_ = static_cast<int32_t>(argument1);
  // The list is loaded before anything is hooked up, so a failure here leaves the widget
  // untouched.
  CTextList* list = LoadTextList(text_list_id_, nullptr, nullptr, nullptr);
  if (list == nullptr) return kResultCreateFailed;
  if (widget_ == nullptr) return kResultSuccess;
  // The handlers are static functions; `this` travels beside them and is cast back in OnClick and
  // OnHeartbeat.
  widget_->SetLeftDownHandler(&CTN3PopupListControl::OnClick, this);

  highlight_effect_ = widget_->GetEffect2(kHighlightEffectIndex);
  if (highlight_effect_ != nullptr) {
    // The highlight starts invisible, and without the effect there is neither an animation nor a
    // heartbeat.
    highlight_effect_->SetOpacity(0, 0);
    if (CTimeStep* animation = new CTimeStep(kRestValue, kRestValue, 1.0f, 1.0f, 1)) {
      // Whatever the slot already holds is deleted before the new animation takes its place.
      widget_->DeleteUserObject(kAnimationSlot);
      widget_->SetUserObject(kAnimationSlot, animation);
    }
    widget_->SetHeartbeatHandler(&CTN3PopupListControl::OnHeartbeat, this);
  }

  if (CTxWidget* child = ListChild()) {
    GetResourceString(label_, static_cast<uint32_t>(control_id_), 0);
    if (IsMissingString(label_)) label_ = vCString();
    // "Size" becomes "Size:", and "Size:" stays. The empty test comes first because an empty label
    // has no last character to look at.
    if (!label_.IsEmpty() && label_[label_.GetLength() - 1] != u':') label_ += vCString(u":");
    child->SetTextList(list);
    FitWidgetText(child, 0, -1.0f, kFitMinimum);
  }
  return OnLayout(0);
}

// The text is set before the fit, which shrinks the type according to what the child then holds.
void CTN3PopupListControl::ShowText(const vCString& text) {
  CTxWidget* child = ListChild();
  if (child == nullptr) return;
  child->SetText(text, 0, 0);
  FitWidgetText(child, 0, kEntrySize, kFitMinimum);
}

void CTN3PopupListControl::ShowCurrentEntry() {
  CTextList* list = GetTextList();
  const int32_t index = GetCurrentIndex();
  // With no valid index the child keeps the text it has.
  if (list == nullptr || index < 0 || index >= list->GetCount()) return;
  vCString entry;
  list->GetTextCopy(entry, index);
  ShowText(label_.IsEmpty() ? entry : label_ + vCString(u" ") + entry);
}

// An index outside the list is ignored yet still returns success, so the result does not show
// whether anything was selected. No message and no redraw come from here.
ResultCode CTN3PopupListControl::SelectIndex(int32_t index, int32_t) {
  CTxWidget* child = ListChild();
  CTextList* list = GetTextList();
  if (child == nullptr || text_list_id_ == 0 || list == nullptr || index < 0 || index >= list->GetCount()) {
    return kResultSuccess;
  }
  // Stored first, because ShowCurrentEntry reads the index back from this slot.
  child->SetUserData(kIndexSlot, index, 0);
  ShowCurrentEntry();
  return kResultSuccess;
}

// The first entry that matches without regard to case wins. Without a match the selection stays
// and the target hears nothing, even with `notify` set.
ResultCode CTN3PopupListControl::SelectByText(const vCString& text, int32_t notify) {
  CTextList* list = GetTextList();
  if (list == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    vCString entry;
    list->GetTextCopy(entry, i);
    if (!EqualCaseless(entry, text)) continue;
    SelectIndex(i, 0);
    if (notify != 0) {
      float index = static_cast<float>(i);
      // The target gets the address of a local, good only until Notify returns.
      Notify(control_msg::kValueChanged, ParamFromPointer(&index));
      if (widget_ != nullptr) widget_->InvalidateExtent(1);
    }
    break;
  }
  return kResultSuccess;
}

// With duplicate values the first entry is the one found.
int32_t CTN3PopupListControl::IndexOfValue(int32_t value) const {
  CTextList* list = GetTextList();
  if (list == nullptr) return -1;
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    if (list->GetValue(i) == value) return i;
  }
  return -1;
}

ResultCode CTN3PopupListControl::SelectByValue(int32_t value) {
  if (ListChild() == nullptr || text_list_id_ == 0) return kResultSuccess;
  if (GetTextList() == nullptr) return kResultBadParameter;
  // A value not in the list gives -1, which SelectIndex ignores, so the old selection stays and
  // the result is still success.
  SelectIndex(IndexOfValue(value), 0);
  return kResultSuccess;
}

ResultCode CTN3PopupListControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low,
                                                    int32_t high, int32_t set) {
  // Works both ways: with `set` the float is rounded and selected, without it the current index is
  // written back into the float.
  if (message == control_msg::kSetValue) {
    float* value = PointerFromParam<float>(low, high);
    if (value == nullptr || ListChild() == nullptr) return kResultSuccess;
    if (set != 0) {
      SelectIndex(Rounded(*value), 0);
    } else {
      *value = static_cast<float>(GetCurrentIndex());
    }
    return kResultSuccess;
  }
  if (message == control_msg::kMenuChoice) {
    // `sender` carries the id of the menu's list here, not a pointer to an object. Choices from
    // another list are left alone but still count as handled.
    if (static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)) == text_list_id_) {
      // The menu answers with an entry's value, the target wants its index: with values 10, 20 and
      // 30, a choice of 20 selects entry 1 and sends 1.0.
      const int32_t index = IndexOfValue(static_cast<int32_t>(JoinParam(low, high)));
      if (index >= 0) {
        SelectIndex(index, 0);
        float chosen = static_cast<float>(index);
        Notify(control_msg::kValueChanged, ParamFromPointer(&chosen));
        if (widget_ != nullptr) widget_->InvalidateExtent(1);
      }
    }
    return kResultHandled;
  }
  return kResultSuccess;
}

// ---- the click and the menu ----

int32_t CTN3PopupListControl::OnClick(void* control, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  return control != nullptr ? static_cast<CTN3PopupListControl*>(control)->Click() : 1;
}

int32_t CTN3PopupListControl::Click() {
  if (widget_ == nullptr || text_list_id_ == 0) return 1;
  // Follows the mouse until the button is up, then tests where it ended: a release off the field
  // opens nothing.
  if (!IsScreenPointOverWidget(widget_, TrackWhileButtonDown(widget_))) return 1;
  CTextList* list = GetTextList();
  if (list == nullptr) return 1;
  // Holds the current entry's value, not its index, since the menu knows its items by value. It
  // stays empty when no valid entry is selected.
  vCArray<int32_t> ticked;
  const int32_t index = GetCurrentIndex();
  if (index >= 0 && index < list->GetCount()) ticked.Add(list->GetValue(index));
  CTN3MenuInfo menu;
  menu.menu_list = list;
  menu.menu_resource_id = text_list_id_;
  menu.checked_ids = &ticked;
  // The menu opens beside the field, level with its top.
  Point corner{widget_->GetWidth(), -1};
  // For a field 120 wide the corner is (120, -1) in the widget's own coordinates, while the menu
  // is placed on the screen.
  widget_->LocalToScreen(&corner);
  menu.position = corner;
  ShowControlMenu(menu, this);
  // Freed only now, because the menu held a pointer to the array while it was shown.
  ticked.Free();
  return 1;
}

// ---- the highlight ----

int32_t CTN3PopupListControl::OnHeartbeat(void* control, CWidget*) {
  if (control != nullptr) static_cast<CTN3PopupListControl*>(control)->Heartbeat();
  return 0;
}

void CTN3PopupListControl::Heartbeat() {
  CTimeStep* animation = GetHighlightAnimation();
  if (animation == nullptr || highlight_effect_ == nullptr) return;
  // A forced highlight ignores the pointer; the beat only carries the held value over to the
  // effect, without asking for a redraw.
  if (highlight_state_ != kHighlightFollowsHover) {
    const int32_t value = Rounded(CurrentValue(animation));
    if (value != highlight_effect_->GetOpacity()) highlight_effect_->SetOpacity(value, 0);
    return;
  }
  CBackdrop* root = RootBackdropOf(widget_);
  const bool over = root != nullptr && IsHoverOf(root->GetHoverWidget(), widget_);
  // The target is compared first, so a fade starts once when the pointer enters or leaves;
  // restarting on each beat would keep it from finishing.
  if (over && animation->GetTarget() != kHoverValue) {
    animation->Restart(kHoverValue);
  } else if (!over && animation->GetTarget() != kRestValue) {
    animation->Restart(kRestValue);
  }
  const int32_t value = Rounded(CurrentValue(animation));
  // Written only on a change, so beats at rest cause no redraw.
  if (value != highlight_effect_->GetOpacity()) highlight_effect_->SetOpacity(value, 1);
}

// Drops any forcing and jumps straight to rest, with no fade.
ResultCode CTN3PopupListControl::ResetLook() {
  highlight_state_ = kHighlightFollowsHover;
  if (CTimeStep* animation = GetHighlightAnimation()) animation->Hold(kRestValue);
  if (highlight_effect_ != nullptr) highlight_effect_->SetOpacity(0, 0);
  return kResultSuccess;
}

// The state is recorded even without an animation. With `apply` 0 the effect keeps its opacity
// until the next heartbeat picks up the held value.
ResultCode CTN3PopupListControl::ForceHighlight(int32_t on, int32_t apply, int32_t redraw) {
  highlight_state_ = on != 0 ? kHighlightForcedOn : kHighlightForcedOff;
  CTimeStep* animation = GetHighlightAnimation();
  if (animation == nullptr) return kResultSuccess;
  animation->Hold(on != 0 ? kForcedValue : kRestValue);
  if (apply != 0 && highlight_effect_ != nullptr) highlight_effect_->SetOpacity(Rounded(CurrentValue(animation)), redraw);
  return kResultSuccess;
}

// Changes only the state; the next heartbeat starts the fade towards hover or rest from there.
ResultCode CTN3PopupListControl::ReleaseHighlight() {
  highlight_state_ = kHighlightFollowsHover;
  return kResultSuccess;
}

ResultCode CTN3PopupListControl::SetActive(int32_t active, int32_t apply, int32_t redraw) {
  if (!SwitchActiveWithHighlight(active, apply)) return kResultSuccess;
  // The inactive text replaces only what is shown. The index stays in its slot, so the entry can
  // be brought back on activation; with no inactive text the entry simply remains.
  if (active != 0) {
    ShowCurrentEntry();
  } else if (!inactive_text_.IsEmpty()) {
    ShowText(inactive_text_);
  }
  if (redraw != 0) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

int32_t CTN3PopupListControl::IsActive() { return WidgetActiveFlag(); }

ResultCode CTN3PopupListControl::SetUIColour(uint32_t colour, int32_t) {
  TintGradientEffect(highlight_effect_, colour, -1);
  return kResultSuccess;
}

ResultCode CTN3PopupListControl::ApplyShade(int32_t shade) {
  ApplyPopupListShade(widget_, shade);
  return kResultSuccess;
}

// Free of the control, so it can be applied to any widget. Any shade but 0 counts as dark. A
// rounded rectangle takes fill and border, another coloured widget the fill alone.
void ApplyPopupListShade(CWidget* widget, int32_t shade) {
  if (widget == nullptr) return;
  const ShadeLook& look = shade != 0 ? kDarkLook : kLightLook;
  if (CRoRectWidget* rounded = dynamic_cast<CRoRectWidget*>(widget)) {
    rounded->SetFillColour(look.fill, 0, 0);
    rounded->SetBorderColour(look.border, 0, 0);
  } else if (CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget)) {
    coloured->SetColour(look.fill, 0);
  }
  if (CWidgetEffectBase* second = widget->GetEffect1(0)) second->SetOpacity(look.second_effect_opacity, 0);
  // Only direct children are recoloured, and the static_cast relies on the type test just before
  // it.
  for (int32_t i = 0; i < widget->GetChildCount(); ++i) {
    CWidget* child = widget->GetChild(i);
    if (IsTextOrMaskWidget(child)) static_cast<CCoWidget*>(child)->SetColour(look.text, 0);
  }
}
