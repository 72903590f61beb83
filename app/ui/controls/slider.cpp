/*
 * Keeps one number, a position from 0 to 1, and turns presses, typed text and messages into it.
 * Create copies the description, finds the child widgets by id and hooks static handlers that
 * receive the slider back as their first argument. All changes meet in SetPosition, which stores
 * the number and updates the value box, the level and the thumb but tells nobody, so the callers
 * notify the target themselves. Placing the thumb relies on the travel MeasureTrack worked out,
 * which is why OnLayout measures first. The two drag handlers run their own message loop and
 * return only once the button is up.
 */
#include "app/ui/controls/slider.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas_stroke_services.h"
#include "app/core/kdw_app.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "platform/c_locale.h"
#include "platform/input_state.h"

namespace {

// The level: the track's third effect list, entry 1.
constexpr int32_t kLevelEffectIndex = 1;
// FitWidgetText checks its minimum before each step: 11 lets the label end
// at 10 points and never below.
constexpr float kLabelFitMinimum = 11.0f;
constexpr float kValueBoxPointSize = 12.0f;
constexpr int32_t kValueBoxCentred = 2;

// The face colours for one shade. ApplyShade picks a whole row, so fills and borders change
// together.
struct ShadeLook {
  uint32_t track_fill, track_border, thumb_fill, thumb_border;
};
constexpr ShadeLook kLightLook = {0xFFFFFFFFu, 0xFF999999u, 0xFFFFFFFFu, 0xFF505050u};
constexpr ShadeLook kDarkLook = {0xFF444444u, 0xFF666666u, 0xFF000000u, 0xFF202020u};

// A widget that is only coloured gets the fill and has no use for the border. A null or any other
// type matches neither cast and is left alone, so callers may pass a child that was not found.
void PaintFace(CWidget* widget, uint32_t fill, uint32_t border) {
  if (CRoRectWidget* rounded = dynamic_cast<CRoRectWidget*>(widget)) {
    rounded->SetFillColour(fill, 0, 0);
    rounded->SetBorderColour(border, 0, 0);
  } else if (CCoWidget* coloured = dynamic_cast<CCoWidget*>(widget)) {
    coloured->SetColour(fill, 0);
  }
}

// Without an application object Shift counts as up, so Tab then goes forward.
bool IsShiftHeld() {
  CAppBase* app = GetApp();
  return app != nullptr && app->IsShiftDown() != 0;
}

}  // namespace

CTN4Slider::CTN4Slider() { type_code_ = kControlSlider; }

// The description copy and the value box belong to the slider. The track and the neighbouring
// sliders are only pointed to and are not deleted here.
CTN4Slider::~CTN4Slider() {
  delete creator_;
  creator_ = nullptr;
  delete value_box_;
  value_box_ = nullptr;
  suffix_.Free();
}

CTxEdWidget* CTN4Slider::Entry() const { return value_box_ != nullptr ? value_box_->GetEntry() : nullptr; }

// Searched by id at each call, unlike the track, which Create keeps. The result may be null and
// callers check it.
CWidget* CTN4Slider::Thumb() const { return widget_ != nullptr ? widget_->FindById(kThumbId) : nullptr; }

// ---- set-up ----

ResultCode CTN4Slider::Create(int64_t argument1, int64_t) {
  delete creator_;
  creator_ = new CTN4SliderCreator();
  if (creator_ == nullptr) return kResultCreateFailed;
  // Only a description that is there is copied, whatever the second argument.
  if (const CTN4SliderCreator* given = reinterpret_cast<const CTN4SliderCreator*>(argument1)) {
    creator_->CopyFrom(*given);
  }
  // The resolved range is written back into the copy because GetValue and ValueToPosition read
  // minimum and maximum straight from it.
  creator_->GetRange(&creator_->minimum, &creator_->maximum);
  // A slider without a widget still has its description and can map values. Its suffix stays empty
  // and live_ keeps its default of 1.
  if (widget_ == nullptr) return kResultSuccess;

  track_ = widget_->FindById(kTrackId);
  if (track_ != nullptr && creator_->centred != 0) {
    if (CWidget* mark = track_->FindById(kCentreMarkId)) mark->SetVisible(1, 0);
  }

  suffix_ = vCString();
  // A percent slider ignores its own suffix. Otherwise the text wins over the string id, and the
  // text "_" means no suffix at all. A slider with neither text nor id gets the percent suffix
  // string too.
  const bool own_suffix = creator_->suffix_string_id != -1 || !creator_->suffix.IsEmpty();
  if (creator_->percent == 0 && own_suffix) {
    if (!creator_->suffix.IsEmpty()) {
      if (!(creator_->suffix == u"_")) suffix_ = creator_->suffix;
    } else {
      GetResourceString(suffix_, static_cast<uint32_t>(creator_->suffix_string_id), 2);
    }
  } else {
    GetResourceString(suffix_, kPercentSuffixString, 0);
  }
  // A failed lookup must not appear behind the number, so it becomes an empty suffix.
  if (IsMissingString(suffix_)) suffix_ = vCString();
  live_ = creator_->live;

  if (CWidget* area = widget_->FindById(kClickAreaId)) {
    area->SetLeftDownHandler(&CTN4Slider::OnTrackPress, this);
    area->AddEventMask(kMaskLeft, 1);
  }

  if (CTxWidget* label = dynamic_cast<CTxWidget*>(widget_->FindById(kLabelId))) {
    vCString text = creator_->label;
    if (text.IsEmpty()) GetResourceString(text, static_cast<uint32_t>(control_id_), 0);
    if (IsMissingString(text)) text = vCString();
    // One closing colon is cut, so "Size:" is shown as "Size". The test for an empty text comes
    // first because the index would otherwise be -1.
    if (!text.IsEmpty() && text[text.GetLength() - 1] == u':') text = text.Left(text.GetLength() - 1);
    label->SetText(text, 0, 0);
    FitWidgetText(label, 0, -1.0f, kLabelFitMinimum);
  }

  if (CWidget* box = widget_->FindById(kValueBoxId)) {
    value_box_ = new CTN3TextEdit();
    // If the box cannot be attached it is dropped again. Entry() then gives null, and the rest of
    // the slider works without typing.
    if (value_box_ != nullptr && value_box_->Attach(box, this, 0, 0, -1) != kResultSuccess) {
      delete value_box_;
      value_box_ = nullptr;
    }
    if (CTxEdWidget* entry = Entry()) {
      entry->SetMessageHandler(&CTN4Slider::OnEntryMessage, this);
      // Keys of the entry come to the slider first. EntryKey passes those it does not use back to
      // the entry's own OnKeyDown.
      entry->SetKeyDownHandler(&CTN4Slider::OnEntryKey, this);
      entry->AddEventMask(kMaskKeys | kMaskMessage, 1);
      entry->SetPointSize(kValueBoxPointSize, 0, 0);
      entry->SetAlignment(kValueBoxCentred, 1, 0);
    }
  }

  if (CWidget* trigger = widget_->FindById(kEditTriggerId)) {
    trigger->SetLeftDownHandler(&CTN4Slider::OnEditTrigger, this);
    trigger->AddEventMask(kMaskLeft, 1);
  }
  if (CWidget* thumb = Thumb()) {
    thumb->SetLeftDownHandler(&CTN4Slider::OnThumbPress, this);
    thumb->AddEventMask(kMaskLeft, 1);
  }

  // Comes after the suffix and the value box are ready, because placing the thumb also writes the
  // number with its suffix into the box.
  OnLayout(0);
  CTN3UIManager* ui = GetAppUIManager();
  SetUIColour(ui != nullptr ? ui->GetInterfaceTint() : kDefaultUIColour, 0);
  return kResultSuccess;
}

// Works out the range of the thumb's left edge. A track from 10 to 210 with a thumb 20 wide gives
// 10 and 190, a travel of 180. If the thumb is as wide as the track the two are equal and there is
// no travel.
void CTN4Slider::MeasureTrack() {
  if (track_ == nullptr || track_->GetParent() == nullptr) return;
  CWidget* thumb = Thumb();
  // The travel is kept where the thumb moves: in its parent's coordinates.
  Rect rect = track_->GetFrame();
  CWidget* space = thumb != nullptr && thumb->GetParent() != nullptr ? thumb->GetParent() : track_->GetParent();
  // When track and thumb have different parents, the frame goes through root coordinates. With the
  // same parent it can be used as it is.
  if (space != track_->GetParent()) {
    track_->GetParent()->LocalRectToRoot(&rect);
    space->RootRectToLocal(&rect);
  }
  track_start_ = rect.left;
  track_end_ = rect.right - (thumb != nullptr ? thumb->GetWidth() : 0);
}

// Setting the unchanged position again moves the thumb and the level to the new measures. The
// target is not told, since the value is the same.
ResultCode CTN4Slider::OnLayout(int32_t flag) {
  MeasureTrack();
  SetPosition(position_, 0, nullptr);
  if (flag != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

ResultCode CTN4Slider::Relayout(int32_t flag) { return OnLayout(flag); }

// ---- values ----

float CTN4Slider::GetValue() const {
  if (creator_ == nullptr) return position_;
  const float value = std::fabs(creator_->maximum - creator_->minimum) * position_ + creator_->minimum;
  return creator_->percent != 0 ? value * 100.0f : value;
}

// The inverse of GetValue: percent is undone first, because the range is kept in plain units. In a
// range of 0 to 2, a typed 50 becomes 0.5 and then position 0.25, while 500 is clamped to 2 and
// gives 1.
float CTN4Slider::ValueToPosition(float value) const {
  if (creator_ == nullptr) return 0.0f;
  if (creator_->percent != 0) value /= 100.0f;
  value = std::clamp(value, creator_->minimum, creator_->maximum);
  return (value - creator_->minimum) / std::fabs(creator_->maximum - creator_->minimum);
}

float CTN4Slider::TextToPosition(const vCString& text) const {
  // The minimum as a value, in whatever unit the box shows.
  if (text.IsEmpty()) return 0.0f;
  double value = plat::ParseDoubleCLocale(text.ToNarrow(), nullptr);
  // The C reading takes "nan" for a number; no position follows from it.
  if (std::isnan(value)) value = 0.0;
  return ValueToPosition(static_cast<float>(value));
}

// Whole numbers round to the nearest with halves away from zero, so 2.5 shows 3 and -2.5 shows -3.
// Without a description the position itself is shown this way.
vCString CTN4Slider::FormatValue(float value) const {
  if (creator_ == nullptr || creator_->whole_numbers != 0) return vCString(static_cast<int>(std::lround(value)));
  vCString text;
  text.SetFloat(value, 1);
  return text;
}

// Replaces whatever the entry holds, including a number being typed, so code that needs the typed
// text must read it before calling this or SetPosition.
void CTN4Slider::ShowValue() {
  CTxEdWidget* entry = Entry();
  if (entry == nullptr) return;
  entry->CollapseSelection(0);
  entry->SetText(FormatValue(GetValue()) + suffix_, 1, 0);
  entry->CollapseSelection(0);
}

void CTN4Slider::ShowLevel() {
  CWidgetEffectBase* level = track_ != nullptr ? track_->GetEffect2(kLevelEffectIndex) : nullptr;
  if (level == nullptr) return;
  const int32_t w = track_->GetWidth();
  const int32_t h = track_->GetHeight();
  // The level ends at a share of the full width, the thumb starts at a share of the travel. On a
  // track of 200 with a thumb of 20, position 0.25 puts the level's end at 50 and the thumb from
  // 45 to 65, so the thumb covers that edge.
  const int32_t at = static_cast<int32_t>(std::lround(static_cast<float>(w) * position_));
  // The level shows where nothing is excluded: from its origin to the position.
  level->ClearExcludedRects(0);
  const bool centred = creator_ != nullptr && creator_->centred != 0;
  // With a width of 200, position 0.25 excludes 50 to 200 and leaves 0 to 50. A centred slider at
  // 0.75 leaves 100 to 150, and at 0.25 it leaves 50 to 100, so its level grows from the middle
  // either way.
  if (!centred) {
    level->AddExcludedRect({at, 0, w, h}, 0);
  } else if (position_ > 0.5f) {
    level->AddExcludedRect({0, 0, w / 2, h}, 0);
    level->AddExcludedRect({at, 0, w, h}, 0);
  } else {
    level->AddExcludedRect({w / 2, 0, w, h}, 0);
    level->AddExcludedRect({0, 0, at, h}, 0);
  }
}

// The position is stored as given. The drag loops and ValueToPosition clamp theirs beforehand, and
// only the thumb's x is limited here.
ResultCode CTN4Slider::SetPosition(float position, int32_t redraw, CWidget* thumb) {
  position_ = position;
  ShowValue();
  ShowLevel();
  if (thumb == nullptr) thumb = Thumb();
  if (thumb != nullptr) {
    const int32_t travel = track_end_ - track_start_;
    int32_t x = track_start_ + static_cast<int32_t>(std::lround(static_cast<float>(travel) * position));
    // A thumb wider than the track makes track_end_ smaller than track_start_. The bounds are put
    // in order because std::clamp requires the lower one first.
    x = std::clamp(x, std::min(track_start_, track_end_), std::max(track_start_, track_end_));
    thumb->SetX(x, 0);
  }
  if (redraw != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

ResultCode CTN4Slider::HandleNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t high,
                                          int32_t set) {
  // One message serves both directions: with set the caller's float is taken as the position,
  // without it the position is written into that float. Neither redraws nor notifies, so an owner
  // setting the value does not hear its own change.
  if (message == control_msg::kSetValue) {
    float* value = PointerFromParam<float>(low, high);
    if (value == nullptr) return kResultSuccess;
    if (set != 0) {
      SetPosition(*value, 0, nullptr);
    } else {
      *value = position_;
    }
  } else if (message == ui_msg::kStringAnswer) {
    // A text answered from elsewhere takes the same way as a typed one. A null pointer counts as
    // an empty text, which means the minimum.
    const vCString* text = PointerFromParam<const vCString>(low, high);
    SetPosition(TextToPosition(text != nullptr ? *text : vCString()), 1, nullptr);
    Notify(control_msg::kValueChanged, ParamFromPointer(&position_));
  }
  return kResultSuccess;
}

// The parameter is the address of position_ itself, so it shows later changes too. A target that
// needs this step's value must read it at once.
void CTN4Slider::NotifyStep() {
  Notify(live_ != 0 ? control_msg::kValueChanged : control_msg::kDragStep, ParamFromPointer(&position_));
}

// ---- dragging ----

int32_t CTN4Slider::OnThumbPress(void* slider, CWidget* widget, CWidget** out, Point point) {
  if (out != nullptr) *out = widget;
  return slider != nullptr ? static_cast<CTN4Slider*>(slider)->DragThumb(widget, point) : 1;
}

int32_t CTN4Slider::OnTrackPress(void* slider, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  return slider != nullptr ? static_cast<CTN4Slider*>(slider)->FollowPointer(widget) : 1;
}

// The press is measured inside the thumb and the pointer in the thumb's parent, so their
// difference is the thumb's new left edge. With a travel from 10 to 190, a press at 5 and the
// pointer at 105, the edge is 100 and the position 90 / 180 = 0.5.
int32_t CTN4Slider::DragThumb(CWidget* thumb, Point press) {
  CWidget* space = thumb->GetParent();
  if (space == nullptr) return 1;
  // Kept for the release: a slider that is not live reports a final value only if the drag ended
  // somewhere else than it began.
  const float start = position_;
  {
    // The capture lasts as long as the braces, so it is gone before tracking_ is cleared and the
    // final value is sent.
    WidgetCapture capture(thumb);
    auto step = [&](int32_t x) {
      // A track without travel has no position to give.
      if (track_end_ == track_start_) return;
      const int32_t t = std::max(x - press.x, track_start_);
      const float position = std::clamp(static_cast<float>(t - track_start_) /
                                            static_cast<float>(track_end_ - track_start_),
                                        0.0f, 1.0f);
      // A pointer moving beyond an end keeps giving 0 or 1, and those repeats cause neither a
      // redraw nor a notification.
      if (position == position_) return;
      SetPosition(position, 1, thumb);
      NotifyStep();
    };
    // Starting from the present pointer means that a press without movement takes no step, so
    // clicking the thumb leaves the value as it was.
    int32_t last_x = PointerInWidget(space).x;
    tracking_ = 1;
    while (PumpWhileButtonDown()) {
      const int32_t x = PointerInWidget(space).x;
      if (x == last_x) continue;
      last_x = x;
      step(x);
    }
    // A program busy with a step may see the button up before it sees
    // where the pointer went: the thumb ends where the button came up.
    Point up;
    if (plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up.x, &up.y)) {
      const int32_t up_x = ScreenPointInWidget(space, up).x;
      if (up_x != last_x) step(up_x);
    }
  }
  // Cleared before the notification, so a target that asks IsDragging during the final message
  // gets 0.
  tracking_ = 0;
  if (live_ == 0 && position_ != start) Notify(control_msg::kValueChanged, ParamFromPointer(&position_));
  return 1;
}

// Works in the track's own coordinates and puts the thumb's middle under the pointer. On a track
// of 200 with a thumb of 20, x 100 gives (100 - 10) / 180 = 0.5, and any x up to 10 gives 0.
int32_t CTN4Slider::FollowPointer(CWidget* area) {
  if (track_ == nullptr) return 1;
  CWidget* thumb = Thumb();
  const int32_t half = thumb != nullptr ? thumb->GetWidth() / 2 : 0;
  const float start = position_;
  // Paired with the release at the end. The check for a missing track returns before this line; a
  // new early return below it would have to release the hold as well.
  AcquirePenServiceHold();
  {
    WidgetCapture capture(area);
    tracking_ = 1;
    auto follow = [&](int32_t x) {
      if (track_end_ == track_start_) return;
      // The inner maximum keeps the bounds in order when the track is narrower than the thumb:
      // with 15 and 20 they would be 10 and 5.
      const int32_t cx = std::clamp(x, half, std::max(half, track_->GetWidth() - half));
      // The clamp matters for odd thumb widths. A thumb of 21 on a track of 200 has a half of 10
      // and a travel of 179, so the far end would give 180 / 179.
      const float position = std::clamp(static_cast<float>(cx - half) / static_cast<float>(track_end_ - track_start_),
                                        0.0f, 1.0f);
      if (position == position_) return;
      SetPosition(position, 1, thumb);
      NotifyStep();
    };
    int32_t last_x = PointerInWidget(track_).x;
    // The first step is taken before the loop, so even a click whose button is already up moves
    // the thumb.
    follow(last_x);
    while (PumpWhileButtonDown()) {
      const int32_t x = PointerInWidget(track_).x;
      if (x == last_x) continue;
      last_x = x;
      follow(x);
    }
    Point up;
    if (plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up.x, &up.y)) {
      const int32_t up_x = ScreenPointInWidget(track_, up).x;
      if (up_x != last_x) follow(up_x);
    }
  }
  tracking_ = 0;
  if (live_ == 0 && position_ != start) Notify(control_msg::kValueChanged, ParamFromPointer(&position_));
  ReleasePenServiceHold();
  return 1;
}

// ---- typing a value ----

int32_t CTN4Slider::OnEditTrigger(void* slider, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  if (slider != nullptr) static_cast<CTN4Slider*>(slider)->BeginValueEdit();
  return 1;
}

void CTN4Slider::BeginValueEdit() {
  CTxEdWidget* entry = Entry();
  if (entry == nullptr || creator_ == nullptr) return;
  // The suffix is left out and the whole number selected, so the first key typed replaces it.
  entry->SetText(FormatValue(GetValue()), 1, 0);
  entry->SetFocus(1);
  entry->SelectAll(1);
  // The entry becomes the top modal widget. EndValueEdit and OnEntryMessage use exactly that to
  // tell whether an edit is running.
  if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PushModalKeepHeartbeat(entry);
}

void CTN4Slider::EndValueEdit(int32_t redraw) {
  CTxEdWidget* entry = Entry();
  // Pops only while the entry is on top, so a second call does not remove another widget's modal
  // state. CommitTypedValue relies on this, as it calls here twice.
  if (entry != nullptr && TopModalWidget() == entry) {
    if (CBackdrop* root = RootOrMainBackdrop(entry)) root->PopModal();
  }
  ShowValue();
  if (redraw != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
}

void CTN4Slider::CommitTypedValue() {
  CTxEdWidget* entry = Entry();
  if (entry == nullptr) return;
  {
    HoldBackdrop hold(RootOrMainBackdrop(entry));
    vCString text;
    // Read before SetPosition, which writes the formatted value over the typed text.
    entry->GetText(text);
    SetPosition(TextToPosition(text), 0, nullptr);
    EndValueEdit(0);
    // Sent even when the typed value equals the old one, unlike the end of a drag. The entry has
    // already given up its modal place by then.
    Notify(control_msg::kValueChanged, ParamFromPointer(&position_));
  }
  ClearRootFocus(entry);
  EndEntryEditing(entry);
  EndValueEdit(1);
}

int32_t CTN4Slider::OnEntryKey(void* slider, CWidget*, CWidget** out, int32_t key) {
  return slider != nullptr ? static_cast<CTN4Slider*>(slider)->EntryKey(out, key) : 0;
}

int32_t CTN4Slider::EntryKey(CWidget** out, int32_t key) {
  CTxEdWidget* entry = Entry();
  if (entry == nullptr) return 0;
  switch (key) {
    case 13:
      if (out != nullptr) *out = entry;
      CommitTypedValue();
      return 1;
    case 27:
      if (out != nullptr) *out = entry;
      // Escape never reads the text. EndValueEdit writes the unchanged value back over it.
      ClearRootFocus(entry);
      EndEntryEditing(entry);
      EndValueEdit(1);
      return 1;
    case 9: {
      if (out != nullptr) *out = entry;
      // The commit must come first: it takes this entry off the modal stack before the neighbour
      // puts its own on top.
      CommitTypedValue();
      CTN4Slider* other = IsShiftHeld() ? previous_ : next_;
      // A neighbour without a value box ignores the request, and the typing simply ends here.
      if (other != nullptr) {
        other->BeginValueEdit();
      } else if (widget_ != nullptr) {
        widget_->InvalidateExtent(1);
      }
      return 1;
    }
    default:
      return entry->OnKeyDown(out, key);
  }
}

int32_t CTN4Slider::OnEntryMessage(void* slider, CWidget* widget, uint32_t message, CWidget*, int32_t, int32_t) {
  const bool pressed_outside =
      message == kPressedOutsideLeft || message == kPressedOutsideMiddle || message == kPressedOutsideRight;
  // A press outside counts only while this entry is the top modal widget. Answering 0 marks the
  // message as not handled by the slider.
  if (slider == nullptr || !pressed_outside || TopModalWidget() != widget) return 0;
  static_cast<CTN4Slider*>(slider)->CommitTypedValue();
  return 1;
}

// ---- looks ----

ResultCode CTN4Slider::SetActive(int32_t active, int32_t, int32_t redraw) {
  if (!SwitchWidgetActive(active)) return kResultSuccess;
  const int32_t wanted = active != 0 ? 1 : 0;
  // An inactive slider hides its level and thumb but keeps position_. The level is hidden by
  // opacity, so its excluded areas stay right for when it is switched on again.
  if (CWidgetEffectBase* level = track_ != nullptr ? track_->GetEffect2(kLevelEffectIndex) : nullptr) {
    level->SetOpacity(wanted != 0 ? 255 : 0, 0);
  }
  if (CWidget* thumb = Thumb()) thumb->SetVisible(wanted, 0);
  if (redraw != 0) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

int32_t CTN4Slider::IsActive() { return WidgetActiveFlag(); }

ResultCode CTN4Slider::SetUIColour(uint32_t colour, int32_t) {
  TintHighlightEffect(track_ != nullptr ? track_->GetEffect2(kLevelEffectIndex) : nullptr, colour);
  return kResultSuccess;
}

// The value box is shaded even when the slider has no widget. Nothing is invalidated here, so the
// repaint is left to the caller.
ResultCode CTN4Slider::ApplyShade(int32_t shade) {
  const ShadeLook& look = shade != 0 ? kDarkLook : kLightLook;
  if (value_box_ != nullptr) value_box_->SetShade(shade, 0);
  if (widget_ == nullptr) return kResultSuccess;
  SetWidgetColourBlackWhite(widget_->FindById(kLabelId), shade != 0 ? 1 : 0);
  PaintFace(track_, look.track_fill, look.track_border);
  PaintFace(Thumb(), look.thumb_fill, look.thumb_border);
  return kResultSuccess;
}
