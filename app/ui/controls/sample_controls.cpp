/*
 * Runs the colour rows of a tool's settings: it fills in the label, puts a button on the swatch
 * and turns presses there into picker commands. The picker's answer comes back as a notification,
 * is painted on the swatch and is passed on to the target. The border variant adds a checkerboard
 * and a pick button that, while armed, sits on the modal stack and samples the canvas during the
 * next left press outside it. Swatch and buttons are looked up through the row widget on each use,
 * so a part that failed to build is simply skipped. Colours and records travel as pointers to
 * locals, valid only during the call that carries them.
 */
#include "app/ui/controls/sample_controls.h"

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/core/kdw_app.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "framework/core/colour_record.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image_resources.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"

using namespace sample_control;

namespace {

constexpr int32_t kSwatchButtonSlot = 0;
constexpr int32_t kPickButtonSlot = 1;
constexpr int32_t kCheckerEffectIndex = 0;

// Gives 0 for a null widget or one without a colour, since the cast yields null in both cases.
uint32_t ColourOf(const CWidget* widget) {
  uint32_t colour = 0;
  if (const auto* coloured = dynamic_cast<const CCoWidget*>(widget)) coloured->GetColour(&colour);
  return colour;
}

// Null when there is no swatch, no effect at that index or an effect of another kind; callers take
// that as "no checkerboard".
CWidgetEffectTexture* CheckerOf(const CWidget* swatch) {
  return swatch != nullptr ? dynamic_cast<CWidgetEffectTexture*>(swatch->GetEffect1(kCheckerEffectIndex)) : nullptr;
}

}  // namespace

// ---- the colour sample ----

CTN5SampleControl::CTN5SampleControl() { type_code_ = kControlSample; }
CTN5SampleControl::~CTN5SampleControl() {
  // A picker still open for this sample must not answer it once it is gone.
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  // Clears every pane that has this sample as its target, whatever kind of pane it is. Without
  // this, a later answer would go through a dangling pointer.
  const vCArray<CTN5Pane*>& panes = ui->GetPaneList();
  for (int32_t i = 0; i < panes.count; ++i) {
    if (panes.data[i] != nullptr && panes.data[i]->target == this) panes.data[i]->target = nullptr;
  }
}

CWidget* CTN5SampleControl::GetSwatch() const { return widget_ != nullptr ? widget_->FindById(kSwatchId) : nullptr; }

CTN5BorderlessButton* CTN5SampleControl::GetSwatchButton() const {
  return widget_ != nullptr ? dynamic_cast<CTN5BorderlessButton*>(widget_->GetUserObject(kSwatchButtonSlot)) : nullptr;
}

// The plain sample never fills this slot, so here the result is null and the colour and shade
// calls below pass over the pick button.
CTN3PushButton* CTN5SampleControl::GetPickButton() const {
  return widget_ != nullptr ? dynamic_cast<CTN3PushButton*>(widget_->GetUserObject(kPickButtonSlot)) : nullptr;
}

ResultCode CTN5SampleControl::Create(int64_t argument1, int64_t argument2) { return CreateParts(argument1, argument2); }

// Shared by both Create methods. The widget's own id stands in for the label only when both
// arguments are 0; with 0 and 5, the string looked up is 0. Argument 2 has no other use here.
ResultCode CTN5SampleControl::CreateParts(int64_t argument1, int64_t argument2) {
  if (widget_ == nullptr) return kResultSuccess;
  const bool none = argument1 == 0 && argument2 == 0;
  const uint32_t label_id = none ? static_cast<uint32_t>(widget_->GetResourceId()) : static_cast<uint32_t>(argument1);
  if (auto* label = dynamic_cast<CTxWidget*>(widget_->FindById(kLabelId))) {
    vCString text;
    GetResourceString(text, label_id, 0);
    // An unknown id keeps the text the label already has, and the fit below still runs on that
    // text.
    if (!IsMissingString(text)) (void)label->SetText(text, 1, 0);
    FitWidgetText(label, 0, kLabelSize, kSmallestLabelSize);
  }
  if (CWidget* swatch = GetSwatch()) {
    swatch->AddEventMask(swatch->GetEventMask(), 1);
    auto* button = new CTN5BorderlessButton();
    if (button != nullptr) {
      if (button->Attach(swatch, this, 0, 0, -1) != kResultSuccess) {
        delete button;
      } else {
        // Stored only after a successful attach. Messages are recognised by comparing their sender
        // with this slot, so an empty slot means that no press or click is treated as the
        // swatch's.
        widget_->SetUserObject(kSwatchButtonSlot, button);
      }
    }
  }
  return kResultSuccess;
}

ResultCode CTN5SampleControl::SetUIColour(uint32_t colour, int32_t flag) {
  if (CTN3PushButton* pick = GetPickButton()) (void)pick->SetUIColour(colour, flag);
  return kResultSuccess;
}

ResultCode CTN5SampleControl::ApplyShade(int32_t shade) {
  if (widget_ == nullptr) return kResultSuccess;
  SetWidgetColourBlackWhite(widget_->FindById(kLabelId), shade != 0 ? 1 : 0);
  if (CTN3PushButton* pick = GetPickButton()) (void)pick->SetShade(shade, 0);
  return kResultSuccess;
}

uint32_t CTN5SampleControl::GetShownColour() const { return ColourOf(GetSwatch()); }

// Alpha is forced to 255 on the swatch: 0x80FF0000 is painted as 0xFFFF0000. A caller that needs
// the transparency must keep its own value, as reading the colour back won't return it.
void CTN5SampleControl::ShowColour(uint32_t argb) {
  CWidget* swatch = GetSwatch();
  if (swatch == nullptr) return;
  if (auto* rounded = dynamic_cast<CRoRectWidget*>(swatch)) {
    (void)rounded->SetFillColour(argb | 0xFF000000u, 1, 0);
  } else if (auto* coloured = dynamic_cast<CCoWidget*>(swatch)) {
    coloured->SetColour(argb | 0xFF000000u, 0);
  }
  swatch->InvalidateExtent(1);
}

// The record starts from what the swatch shows, so a colour that came in half transparent opens
// the picker opaque. Passing this control along lets the picker's answer find its way back to
// HandleNotification. Without a UI manager nothing runs and no command time is stamped.
void CTN5SampleControl::RunPickerCommand(CommandId command) {
  ColourRecord record;
  InitFloatColour(record);
  record.alpha = 1.0f;
  SetColourFromARGB(record, GetShownColour());
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  const int64_t param = ParamFromPointer(&record);
  StampControlCommand();
  (void)ui->ExecuteCommand(command, ParamLow(param), ParamHigh(param), this, 0);
}

ResultCode CTN5SampleControl::PressSwatch() {
  CWidget* swatch = GetSwatch();
  if (swatch == nullptr) return kResultSuccess;
  // A press that arrives while the swatch already leads the modal stack is taken without starting
  // a second hold loop inside the first.
  if (TopModalWidget() == swatch) return kResultHandled;
  const uint32_t start = plat::MillisecondClock();
  bool held = false;
  {
    // The inner block ends the capture before the picker command runs, so the swatch no longer
    // holds the pointer when the floating picker opens.
    WidgetCapture capture(swatch);
    while (PumpWhileButtonDown()) {
      // The hold must exceed the limit: 500 ms is still a click, 501 opens the floating picker
      // without waiting for the release.
      if (plat::MillisecondClock() - start > kHoldMilliseconds) {
        held = true;
        break;
      }
    }
  }
  // Released in time: the press is reported as not taken, and the button carries on to its click,
  // which opens the precise picker.
  if (!held) return kResultSuccess;
  RunPickerCommand(kTriggerFloatingColour);
  return kResultHandled;
}

// ShowColour is virtual and takes a copy, so the border sample can set its checkerboard from the
// alpha while argb keeps it for the target. The target gets the address of a local and must read
// it before returning. A null record changes nothing and tells nobody.
ResultCode CTN5SampleControl::TakeRecord(const void* record) {
  if (record == nullptr) return kResultSuccess;
  uint32_t argb = ColourToARGB(*static_cast<const ColourRecord*>(record));
  ShowColour(argb);
  return Notify(kColourChosen, ParamFromPointer(&argb));
}

ResultCode CTN5SampleControl::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t set) {
  // The swatch's button goes on to a click unless the press is taken (2).
  if (message == control_msg::kPressed && sender != nullptr && sender == GetSwatchButton()) return PressSwatch();
  return CTN3Control::HandleMessage(message, sender, low, high, set);
}

ResultCode CTN5SampleControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                 int32_t set) {
  switch (message) {
    case control_msg::kClicked:
      // The null test matters: without a swatch button the getter returns null too, and a click
      // with no sender would match it.
      if (sender != nullptr && sender == GetSwatchButton()) RunPickerCommand(kShowPreciseColourPicker);
      return kResultSuccess;
    case kColourChosen:
      // Only a set flag paints the swatch. The target isn't told, so an owner showing a colour
      // doesn't get it back as a choice.
      if (set != 0) {
        if (const auto* argb = PointerFromParam<const uint32_t>(low, high)) ShowColour(*argb);
      }
      return kResultSuccess;
    case kFloatingColourAnswer:
      // The floating picker answers with its target as the sender.
      if (sender != this) return kResultSuccess;
      return TakeRecord(PointerFromParam<const void>(low, high));
    // Unlike the floating picker's answer, this one is accepted from any sender.
    case kPickedColourAnswer:
      return TakeRecord(PointerFromParam<const void>(low, high));
    default:
      return kResultSuccess;
  }
}

// ---- the fill border's sample ----

CTN5FillBorderSampleControl::CTN5FillBorderSampleControl() { type_code_ = kControlFillBorderSample; }

// Meant to run once per row, as the label's shift is added to its layout: a second call would move
// it by 68 instead of 34. The shift and layout come before CreateParts so that the text is fitted
// to the label where it ends up.
ResultCode CTN5FillBorderSampleControl::Create(int64_t argument1, int64_t argument2) {
  if (widget_ == nullptr) return kResultSuccess;
  if (CWidget* label = widget_->FindById(kLabelId)) {
    label->GetLayoutSpec().x_value += static_cast<float>(kBorderLabelShift);
    (void)label->Layout(0);
  }
  (void)CreateParts(argument1, argument2);
  if (CWidget* swatch = GetSwatch()) {
    CImage* checker = LoadImageResource(kCheckerImage, nullptr, nullptr);
    // Without the checker image the swatch just has no checkerboard; the rest of the row is still
    // built. The effect starts at opacity 0, which matches an opaque colour.
    auto* effect = checker != nullptr ? new CWidgetEffectTexture() : nullptr;
    if (effect != nullptr) {
      (void)effect->SetTexture(checker, 0);
      (void)effect->SetColour(0xFF000000u, 0);
      (void)effect->SetOpacity(0, 0);
      if (swatch->SetEffect1(effect, kCheckerEffectIndex, 0) != kResultSuccess) delete effect;
    }
  }
  CRoRectWidget* pick = CRoRectWidget::New(kPickButtonResource, nullptr, nullptr);
  if (pick == nullptr) return kResultSuccess;
  if (widget_->AddChild(pick, 0) != kResultSuccess) {
    // Destroyed only if the row didn't keep it as a child after all; a widget still in the row
    // belongs to the tree and must not be freed here.
    if (widget_->IndexOfChild(pick) < 0) pick->destroy(1);
    return kResultSuccess;
  }
  auto* button = new CTN3PushButton();
  if (button == nullptr) return kResultSuccess;
  // On failure the pick widget stays in the row, but with no button behind it and no handler, so
  // it can't arm picking.
  if (button->Attach(pick, this, static_cast<int64_t>(kPickLabel), 0, -1) != kResultSuccess) {
    delete button;
    return kResultSuccess;
  }
  widget_->SetUserObject(kPickButtonSlot, button);
  pick->AddEventMask(pick->GetEventMask(), 1);
  pick->SetMessageHandler(&CTN5FillBorderSampleControl::OnPickMessage, this);
  return kResultSuccess;
}

bool CTN5FillBorderSampleControl::IsPicking() const { return picking_ != 0; }

// 0 has two meanings: no checkerboard at all, or one hidden by an opaque colour.
int32_t CTN5FillBorderSampleControl::GetCheckerStrength() const {
  const CWidgetEffectTexture* checker = CheckerOf(GetSwatch());
  return checker != nullptr ? checker->GetOpacity() : 0;
}

void CTN5FillBorderSampleControl::ShowColour(uint32_t argb) {
  // The strength is the inverse of the alpha: 0x40 is 64, so the checkerboard gets 255 - 64 = 191.
  // The base method then paints the colour itself opaque.
  if (CWidgetEffectTexture* checker = CheckerOf(GetSwatch())) {
    (void)checker->SetOpacity(static_cast<int32_t>(255u - (argb >> 24)), 0);
  }
  CTN5SampleControl::ShowColour(argb);
}

// Arming forces the highlight on, so that it stays lit when the pointer leaves for the canvas, and
// makes the pick widget modal, so that presses elsewhere reach PickMessage. A click on the button
// itself while armed comes through here again and disarms it.
void CTN5FillBorderSampleControl::TogglePicking() {
  CTN3PushButton* pick = GetPickButton();
  CWidget* widget = pick != nullptr ? pick->GetWidget() : nullptr;
  if (widget == nullptr) return;
  if (IsPicking()) {
    StopPicking(widget);
    return;
  }
  picking_ = 1;
  (void)pick->ForceHighlight(1, 1, 1);
  if (CBackdrop* root = RootOrMainBackdrop(widget)) root->PushModalKeepHeartbeat(widget);
}

void CTN5FillBorderSampleControl::StopPicking(CWidget* widget) {
  picking_ = 0;
  // Popped only while the pick widget is on top; otherwise the entry removed would be another
  // widget's.
  if (widget != nullptr && TopModalWidget() == widget) {
    if (CBackdrop* root = RootOrMainBackdrop(widget)) (void)root->PopModal();
  }
  if (CTN3PushButton* pick = GetPickButton()) {
    (void)pick->ReleaseHighlight();
    (void)pick->ResetLook();
  }
}

int32_t CTN5FillBorderSampleControl::OnPickMessage(void* control, CWidget* widget, uint32_t message, CWidget*, int32_t,
                                                   int32_t) {
  // The handler is a plain function, so the control comes in as the pointer registered together
  // with it in Create.
  return static_cast<CTN5FillBorderSampleControl*>(control)->PickMessage(widget, message);
}

int32_t CTN5FillBorderSampleControl::PickMessage(CWidget* widget, uint32_t message) {
  // Returning 0 leaves other messages untreated. A press outside with any of the three buttons
  // ends picking and is consumed with 1, but only the left one samples first.
  if (message != kPressOutsideLeft && message != kPressOutsideMiddle && message != kPressOutsideRight) return 0;
  if (message == kPressOutsideLeft && TopModalWidget() == widget) {
    // The backbone is asked to write the canvas into this variable. If it stays null, nothing is
    // sampled and picking still ends below.
    CCanvas* canvas = nullptr;
    const int64_t asked = ParamFromPointer(&canvas);
    (void)SendToBackbone(kSamplingCanvas, this, ParamLow(asked), ParamHigh(asked));
    if (canvas != nullptr) {
      // The value is preset to 0 and may be overwritten by the answer. Only exactly 1 gives flag
      // 0; an unanswered request gives flag 1.
      ToolPropertyPair property{kCurrentLayerOnly, 0.0f};
      const int64_t p = ParamFromPointer(&property);
      (void)SendToBackbone(kToolProperty, this, ParamLow(p), ParamHigh(p));
      const int32_t flag = property.value != 1.0f ? 1 : 0;
      CAppBase* app = GetApp();
      CWindowBase* main = GetMainWindow();
      CBackdrop* backdrop = main != nullptr ? main->GetBackdrop() : nullptr;
      // Nested message loop for as long as the button is held. Both pointers are tested before
      // each pump, so without an application or a backdrop the press samples nothing.
      while (app != nullptr && backdrop != nullptr && PumpWhileButtonDown()) {
        Point at = app->GetCursorPosition();
        // The cursor position is in screen coordinates and the canvas expects a point in the
        // window, hence the conversion on every round.
        backdrop->ScreenToLocal(&at);
        uint32_t colour = canvas->SampleColourAtWindowPoint(at, flag);
        // The swatch follows what is picked.
        ShowColour(colour);
        // The target hears the colour on each round, even an unchanged one, and must copy it
        // during the call, because the next round has a new variable.
        const int64_t told = ParamFromPointer(&colour);
        if (target_ != nullptr) (void)target_->HandleMessage(kColourChosen, this, ParamLow(told), ParamHigh(told), 1);
      }
    }
  }
  StopPicking(widget);
  return 1;
}

ResultCode CTN5FillBorderSampleControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low,
                                                           int32_t high, int32_t set) {
  // Only the pick button's click is dealt with here; the swatch's clicks and the pickers' answers
  // go on to the base class.
  if (message == control_msg::kClicked && sender != nullptr && sender == GetPickButton()) {
    TogglePicking();
    return kResultSuccess;
  }
  return CTN5SampleControl::HandleNotification(message, sender, low, high, set);
}
