/*
 * Drives a transform session from typed numbers, switches and action buttons. Setup keeps the
 * caller's request, OnShown starts the matching session and fits the layout to it, and
 * ShowModeGroup picks the group of controls to show. The overlay manager holds scale and rotation:
 * edits reach it through OnValueChanged, and its state comes back by message to refill the fields,
 * except while one is being edited. The mode and the overlay switch are properties of the move
 * tool. OnEndRequest or OnDismiss settles closing_result_ before OnClosed reads it to end the
 * session.
 */
#include "app/ui/panes/transform_pane.h"

#include <cmath>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/core/transform_overlay.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_services.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_properties.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "framework/core/app_services.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/widget.h"

namespace {

// kSessionEnded and kSessionState come in through OnMessage. kToolProperty goes straight to the
// tool and kLayersChanged to the UI manager; the others are sent to the backbone.
enum : uint32_t {
  kCurrentToolId = 0xFF00003Bu,
  kLayerObject = 0xFF001036u,
  kBeginTransform = 0xFF001021u,
  kCurrentTool = 0xFF00110Cu,
  kTransformOverlay = 0xFF001152u,
  kToolProperty = 0xFF001076u,
  kEndSession = 0xFF001147u,
  kLayersChanged = 0xFF001001u,
  kSessionEnded = 0xFF001153u,
  kSessionState = 0xFF001154u,
  kOverlayAction = 0xFF001151u,
  kPerspectiveShown = 0xFF0011D0u,
  kOverlaySwitchExchange = 0xFF0011A3u,
};

constexpr int32_t kMoveToolId = 4910;
constexpr int32_t kPerspectiveToolId = 4924;
constexpr int32_t kWarpToolId = 4926;
constexpr int32_t kOverlayMenu = 121002;
constexpr int32_t kFieldEntryId = 130502;
// The order is also the Tab order of the fields, and OnFieldKey keeps an array of three for them,
// so a field added here needs more room there.
constexpr int32_t kFields[] = {CTN5TransformPane::kWidthFieldId, CTN5TransformPane::kHeightFieldId,
                               CTN5TransformPane::kRotationFieldId};
// The first options the overlay offers are the pane's OK and Cancel.
constexpr uint32_t kDroppedOptions[] = {0xB2D06022u, 0xB2D06023u, 0xB2D05E19u};
// The action buttons in row order, with their labels and the overlay's
// actions: flip across, flip down, a quarter turn back, a half turn, a
// quarter turn on.
struct ActionButton {
  int32_t label;
  int32_t action;
};
// A button finds its entry by its id less kFirstActionId, so the order must match the ids. The
// action numbers do not run in step: the fourth button sends 4 and the fifth sends 3.
constexpr ActionButton kActions[] = {{156140, 0}, {156141, 1}, {156142, 2}, {156144, 4}, {156143, 3}};

// The layer manager's answer to kLayerObject: {layer, a word, the layer}.
struct LayerObjectQuery {
  int32_t index = -1;
  int32_t second = 0;
  uint32_t value = 0;
  void* object = nullptr;
};

// A string-table text, empty for a missing one.
vCString TableText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  // A text that starts with a percent sign counts as missing too.
  return text.GetLength() > 0 && text[0] == u'%' ? vCString() : text;
}

vCString WholeNumber(float value) {
  // Halves round away from zero, so 99.5 shows as 100. Going through a whole number also keeps
  // -0.4 from showing as a negative zero.
  const long rounded = std::lround(value);
  return vCString(static_cast<int32_t>(rounded));
}

}  // namespace

CTN5TransformPane::CTN5TransformPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateKey;
  hasOptionsButton = 1;
  hasCloseButton = 0;
  hasButtonBar = 1;
  altButtonLabels = 1;
  animate = 0;
  deleteWhenClosed = 1;
  dialog = 1;
  setsSoloMode = 1;
}

CTN5TransformPane::~CTN5TransformPane() = default;

// ---- numbers ----

vCString CTN5TransformPane::ScaleText(float scale) { return WholeNumber(scale * 100.0f); }

// Turns become whole degrees. 0.999 turns is 359.64, which rounds to 360 and shows as 0. Only that
// one value wraps: 1.25 turns shows as 450 and -0.25 as -90.
vCString CTN5TransformPane::RotationText(float turns) {
  long degrees = std::lround(turns * 360.0f);
  if (degrees == 360) degrees = 0;
  return vCString(static_cast<int32_t>(degrees));
}

// Reads a number from the start of the text and ignores what follows it, so "50%" gives 50.
// "-1.5e2" builds 1, then 1.5, then 150, and the sign makes it -150. Without a digit, or with a
// result out of range, it returns false and leaves *value alone.
bool CTN5TransformPane::ReadTypedNumber(const vCString& text, float* value) {
  const int32_t length = text.GetLength();
  int32_t i = 0;
  while (i < length && (text[i] == u' ' || text[i] == u'\t')) ++i;
  double sign = 1.0;
  if (i < length && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') sign = -1.0;
    ++i;
  }
  double number = 0.0;
  bool digits = false;
  while (i < length && text[i] >= u'0' && text[i] <= u'9') {
    number = number * 10.0 + static_cast<double>(text[i] - u'0');
    digits = true;
    ++i;
  }
  if (i < length && text[i] == u'.') {
    ++i;
    double place = 0.1;
    while (i < length && text[i] >= u'0' && text[i] <= u'9') {
      number += place * static_cast<double>(text[i] - u'0');
      place /= 10.0;
      digits = true;
      ++i;
    }
  }
  if (!digits) return false;
  if (i < length && (text[i] == u'e' || text[i] == u'E')) {
    // A second index looks ahead, because an "e" without digits after it is no exponent: "12e"
    // still reads as 12.
    int32_t j = i + 1;
    int32_t exponent_sign = 1;
    if (j < length && (text[j] == u'+' || text[j] == u'-')) {
      if (text[j] == u'-') exponent_sign = -1;
      ++j;
    }
    int32_t exponent = 0;
    bool exponent_digits = false;
    while (j < length && text[j] >= u'0' && text[j] <= u'9') {
      // Growth stops once the exponent reaches 400, so it ends at 3999 at most and cannot overflow
      // however many digits are typed. The power is then infinite and the range check below
      // refuses the number, or with a minus sign it is zero.
      if (exponent < 400) exponent = exponent * 10 + (text[j] - u'0');
      exponent_digits = true;
      ++j;
    }
    if (exponent_digits) number *= std::pow(10.0, exponent_sign * exponent);
  }
  const double result = sign * number;
  // The bound lies just under the largest float, so the narrowing below stays in range.
  if (!std::isfinite(result) || std::fabs(result) > 3.0e38) return false;
  if (value != nullptr) *value = static_cast<float>(result);
  return true;
}

// ---- the backbone, the tool and the widgets ----

CXFormOverlayManager* CTN5TransformPane::Overlay() {
  CXFormOverlayManager* overlay = nullptr;
  const int64_t answer = ParamFromPointer(&overlay);
  (void)SendToBackbone(kTransformOverlay, this, ParamLow(answer), ParamHigh(answer));
  return overlay;
}

float CTN5TransformPane::ToolProperty(uint32_t id) {
  // The tool fills the pair in place when the last argument is 0 and takes the value from it when
  // that is 1. If the tool does not touch the pair, the caller reads 0.
  ToolPropertyPair pair{id, 0.0f};
  if (tool_ == nullptr) return 0.0f;
  const int64_t address = ParamFromPointer(&pair);
  (void)tool_->HandleMessage(kToolProperty, this, ParamLow(address), ParamHigh(address), 0);
  return pair.value;
}

void CTN5TransformPane::SetToolProperty(uint32_t id, float value) {
  ToolPropertyPair pair{id, value};
  // Without the move tool a write does nothing, so callers need not check for it first.
  if (tool_ == nullptr) return;
  const int64_t address = ParamFromPointer(&pair);
  (void)tool_->HandleMessage(kToolProperty, this, ParamLow(address), ParamHigh(address), 1);
}

CWidget* CTN5TransformPane::Child(int32_t id) const {
  return contentWidget != nullptr ? contentWidget->FindById(id) : nullptr;
}

CTN3TextEdit* CTN5TransformPane::GetField(int32_t id) const { return dynamic_cast<CTN3TextEdit*>(FindControl(id)); }

CTxEdWidget* CTN5TransformPane::EntryOf(int32_t field) const {
  CTN3TextEdit* edit = GetField(field);
  return edit != nullptr ? edit->GetEntry() : nullptr;
}

int32_t CTN5TransformPane::FieldOf(const CWidget* entry) const {
  for (int32_t field : kFields) {
    // The null check matters: a field that was not built has a null entry, and a null argument
    // would match it.
    if (entry != nullptr && EntryOf(field) == entry) return field;
  }
  return 0;
}

bool CTN5TransformPane::FieldVisible(int32_t field) const {
  CTN3TextEdit* edit = GetField(field);
  return edit != nullptr && edit->GetWidget() != nullptr && edit->GetWidget()->IsVisible() != 0;
}

void CTN5TransformPane::SetSwitch(int32_t id, float value) {
  CTN3Control* control = FindControl(id);
  if (control == nullptr) return;
  // The control gets the address of this function's own parameter, which is valid only during the
  // call.
  const int64_t address = ParamFromPointer(&value);
  (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(address), ParamHigh(address), 1);
}

// ---- building ----

ResultCode CTN5TransformPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  const int32_t dark = ui != nullptr ? ui->GetUILightingMode() : 0;

  (void)AddTabControl(Child(kTabsId), kTabTexts, kTabPictures);
  // Takes over the new control. It either ends up attached and in the controls list, or is
  // destroyed here and null comes back, so callers never hold one that is half set up.
  auto attach = [&](CTN3Control* control, CWidget* widget) -> CTN3Control* {
    if (control == nullptr) return nullptr;
    if (widget == nullptr || control->Attach(widget, this, 0, 0, widget->GetResourceId()) != kResultSuccess ||
        controls.Add(control) != kResultSuccess) {
      control->destroy(1);
      return nullptr;
    }
    return control;
  };
  (void)attach(new CTN4ToggleControl(), Child(kOverlaySwitchId));

  if (CWidget* group = Child(kValuesGroupId)) {
    for (int32_t field : kFields) {
      CWidget* widget = group->FindById(field);
      // The cast holds because attach returns either the very pointer it was given or null.
      auto* edit = static_cast<CTN3TextEdit*>(attach(new CTN3TextEdit(), widget));
      CTxEdWidget* entry = edit != nullptr ? edit->GetEntry() : nullptr;
      if (entry == nullptr) continue;
      entry->SetNumeric(1, 1);
      // The handlers are static functions, so the pane goes along as their context and they cast
      // it back.
      entry->SetMessageHandler(&CTN5TransformPane::OnFieldMessage, this);
      entry->SetKeyDownHandler(&CTN5TransformPane::OnFieldKey, this);
      entry->SetLeftDownHandler(&CTN5TransformPane::OnFieldPress, this);
      entry->AddEventMask(kMaskLeft | kMaskKeys | kMaskMessage, 1);
    }
    for (int32_t label : {kWidthLabelId, kHeightLabelId, kRotationLabelId, kWidthUnitId, kHeightUnitId,
                          kRotationUnitId}) {
      if (CWidget* widget = group->FindById(label)) {
        SetWidgetColourBlackWhite(widget, dark);
        (void)textWidgets.Add(widget);
      }
    }
  }
  if (CWidget* group = Child(kDistortGroupId)) (void)attach(new CTN4ToggleControl(), group->FindById(kDistortSwitchId));

  int32_t row_height = 0;
  if (CWidget* row = Child(kActionRowId)) {
    row_height = row->GetHeight();
    // The id range sets the count and i indexes kActions, so the ids must be consecutive and the
    // table at least as long as the range.
    for (int32_t i = 0; i < kLastActionId - kFirstActionId + 1; ++i) {
      CWidget* widget = row->FindById(kFirstActionId + i);
      (void)AddPushButton(widget, -1, kActions[i].label, -1);
    }
    for (int32_t mark : {kFirstMarkId, kSecondMarkId}) {
      if (CWidget* widget = row->FindById(mark)) SetWidgetColourBlackWhite(widget, dark);
    }
  }
  (void)SetSize(-1, row_height, 0, 0);
  return kResultSuccess;
}

// ---- showing ----

ResultCode CTN5TransformPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (vCAppServices* app = GetAppServices()) (void)app->SendAppMessage(kProgressEndMessage, this, 0, 0);
  // The record is copied field by field, so nothing here points into it later. Without a record,
  // setup_ keeps the values it had.
  if (const auto* given = SetupRecord<const CTN5TransformPaneSetup>(setup_value, setup_record)) {
    setup_.layer_index = given->layer_index;
    setup_.item_index = given->item_index;
    setup_.show_mode_tabs = given->show_mode_tabs;
    setup_.show_first_buttons = given->show_first_buttons;
    setup_.show_second_buttons = given->show_second_buttons;
    setup_.start_own_session = given->start_own_session;
    setup_.stencil_index = given->stencil_index;
    setup_.state = given->state;
    setup_.session_values[0] = given->session_values[0];
    setup_.session_values[1] = given->session_values[1];
  }
  // Stays 0 when nobody answers, which leaves the overlay switch inactive and at about half
  // opacity.
  int32_t shown = 0;
  const int64_t answer = ParamFromPointer(&shown);
  (void)SendToBackbone(kPerspectiveShown, this, ParamLow(answer), ParamHigh(answer));
  if (CTN3Control* toggle = FindControl(kOverlaySwitchId)) {
    (void)toggle->SetActive(shown != 0 ? 1 : 0, 1, 0);
    if (toggle->GetWidget() != nullptr) toggle->GetWidget()->SetOpacity(shown != 0 ? 255 : 128, 0);
    if (shown == 0) {
      // Without the guides the tool's remembered perspective switch goes.
      int32_t off = 0;
      const int64_t address = ParamFromPointer(&off);
      (void)SendToBackboneFlagged(kOverlaySwitchExchange, this, ParamLow(address), ParamHigh(address));
    }
  }
  // OnMessage ignores a session's end while this is set, so it has to be cleared for each new
  // showing.
  closing_result_ = 0;
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnShown() {
  CTN3UIManager* ui = GetOwner();
  int32_t tool_id = 0;
  int64_t answer = ParamFromPointer(&tool_id);
  (void)SendToBackbone(kCurrentToolId, this, ParamLow(answer), ParamHigh(answer));
  // The three transform tools are not remembered, so what the UI manager keeps is the tool from
  // before the transform. OnDismiss clears it with -1.
  if (ui != nullptr && tool_id != kMoveToolId && tool_id != kPerspectiveToolId && tool_id != kWarpToolId) {
    ui->SetRememberedToolId(tool_id);
  }

  LayerObjectQuery record;
  record.index = setup_.layer_index;
  answer = ParamFromPointer(&record);
  (void)SendToBackbone(kLayerObject, this, ParamLow(answer), ParamHigh(answer));
  const int64_t layer = setup_.layer_index;
  // The first match wins: a stencil index of 0 or more beats start_own_session, and that beats an
  // item index. What is left is a transform of the whole layer.
  if (setup_.stencil_index >= 0) {
    if (CTN3FrisketManager* stencils = GetStencilManager()) (void)stencils->BeginPaneSession(setup_.stencil_index);
  } else if (setup_.start_own_session != 0) {
    if (CXFormOverlayManager* overlay = Overlay()) {
      // The session gets a copy, because it takes a pointer it may write through and setup_ should
      // keep the request.
      TransformState state = setup_.state;
      overlay->BeginSession(&state, &CTN5TransformPane::OwnSessionCallback, this, setup_.session_values[0],
                            setup_.session_values[1]);
    }
  } else if (setup_.item_index >= 0) {
    auto* object = static_cast<CLayerBase*>(record.object);
    auto* stickers = dynamic_cast<CStickerLayerOperations*>(object);
    // A sticker layer starts its own transform. Other layers, or a missing object, go through the
    // backbone with the layer index.
    if (object != nullptr && object->layerType == kLayerTypeSticker && stickers != nullptr) {
      (void)stickers->BeginStickerTransform(0);
    } else {
      (void)SendToBackboneFlagged(kBeginTransform, this, ParamLow(layer), ParamHigh(layer));
    }
  } else {
    if (setup_.layer_index == -1) setup_.show_mode_tabs = 0;
    (void)SendToBackboneFlagged(kBeginTransform, this, ParamLow(layer), ParamHigh(layer));
  }

  // Asked only after the session has begun, so this sees the tool that is current by then. With a
  // tool other than the move tool tool_ stays null, and the properties read as 0.
  tool_ = nullptr;
  CToolBase* tool = nullptr;
  answer = ParamFromPointer(&tool);
  (void)SendToBackbone(kCurrentTool, this, ParamLow(answer), ParamHigh(answer));
  if (tool != nullptr && tool->GetToolId() == kMoveToolId) tool_ = tool;
  if (tool_ != nullptr) SetSwitch(kOverlaySwitchId, ToolProperty(kPropertyTransformOverlay));

  CWidget* values = Child(kValuesGroupId);
  CWidget* distort = Child(kDistortGroupId);
  if (CXFormOverlayManager* overlay = Overlay()) {
    // Without the tabs the switch and both groups move up into their place. The groups share one
    // position because only one of them shows at a time.
    if (setup_.show_mode_tabs == 0) {
      if (CWidget* tabs = Child(kTabsId)) tabs->SetVisible(0, 0);
      if (CWidget* toggle = Child(kOverlaySwitchId)) (void)toggle->SetY(10, 0);
      if (values != nullptr) (void)values->SetY(44, 0);
      if (distort != nullptr) (void)distort->SetY(44, 0);
    }
    const bool apart = (static_cast<uint32_t>(overlay->GetSessionState().flags) & kTransformIndependentScale) != 0;
    // With one common scale the height row goes and the width field stands for both. The test on
    // the height field makes this happen once: a second pass would move the rotation row up again
    // and shorten the group further.
    if (!apart && values != nullptr && FieldVisible(kHeightFieldId)) {
      for (int32_t id : {kHeightFieldId, kHeightLabelId, kHeightUnitId}) {
        if (CWidget* widget = values->FindById(id)) widget->SetVisible(0, 0);
      }
      if (auto* label = dynamic_cast<CTxWidget*>(values->FindById(kWidthLabelId))) {
        (void)label->SetText(TableText(kScaleLabelText), 1, 0);
      }
      for (int32_t id : {kRotationFieldId, kRotationLabelId, kRotationUnitId}) {
        if (CWidget* widget = values->FindById(id)) (void)widget->MoveBy(0, -kFieldRowStep, 0);
      }
      (void)values->SetHeight(values->GetHeight() - kFieldRowStep, 0);
    }
  }

  if (CWidget* row = Child(kActionRowId)) {
    CWidget* first = row->FindById(kFirstHalfId);
    CWidget* second = row->FindById(kSecondHalfId);
    // With both halves off the whole row is hidden, and ShowModeGroup then counts its height as 0.
    if (setup_.show_first_buttons == 0 && setup_.show_second_buttons == 0) {
      row->SetVisible(0, 0);
    } else if (setup_.show_first_buttons == 0 && first != nullptr) {
      first->SetVisible(0, 0);
      (void)row->SetHeight(row->GetHeight() - first->GetHeight(), 0);
    } else if (setup_.show_second_buttons == 0 && second != nullptr) {
      second->SetVisible(0, 0);
      (void)row->SetHeight(row->GetHeight() - second->GetHeight(), 0);
    }
  }

  // The tool keeps the mode as a float: 0 is the values group, and anything else the distort
  // group, with 2 for perspective. Without the move tool it is 0.
  const int32_t mode = tool_ != nullptr ? static_cast<int32_t>(std::lround(ToolProperty(kPropertyTransformMode))) : 0;
  if (mode == 2) perspective_latch_ = 1;
  SetSwitch(kTabsId, mode != 0 ? 1.0f : 0.0f);
  ShowModeGroup(mode);
  if (contentWidget != nullptr) (void)contentWidget->Refresh();
  return kResultSuccess;
}

// Shows one of the two groups and sizes the pane to it: a visible row of 40 with a group at y 44
// and 90 high gives 174. It runs after the layout changes in OnShown, since it measures their
// result.
void CTN5TransformPane::ShowModeGroup(int32_t mode) {
  CWidget* row = Child(kActionRowId);
  CWidget* values = Child(kValuesGroupId);
  CWidget* distort = Child(kDistortGroupId);
  if (row == nullptr || values == nullptr || distort == nullptr) return;
  CWidget* shown = values;
  // Without the tabs the user could not leave the distort group, so the values show whatever the
  // mode.
  if (setup_.show_mode_tabs != 0 && mode != 0) {
    const bool perspective = mode == 2 || perspective_latch_ != 0;
    if (perspective) perspective_latch_ = 1;
    SetSwitch(kDistortSwitchId, perspective ? 1.0f : 0.0f);
    distort->SetVisible(1, 0);
    values->SetVisible(0, 0);
    shown = distort;
  } else {
    ShowTransformValues(nullptr, 0);
    values->SetVisible(1, 0);
    distort->SetVisible(0, 0);
  }
  const int32_t row_height = row->IsVisible() != 0 ? row->GetHeight() : 0;
  (void)SetSize(-1, row_height + shown->GetPosition().y + shown->GetHeight(), 0, 0);
}

// Fills the fields from the given state, or from the overlay's current one when state is null. A
// scale of 0.5 shows as 50 and a rotation of 0.25 as 90. With neither state nor overlay the fields
// stay as they are.
void CTN5TransformPane::ShowTransformValues(const TransformState* state, int32_t redraw) {
  CXFormOverlayManager* overlay = state == nullptr ? Overlay() : nullptr;
  if (state == nullptr && overlay != nullptr) state = &overlay->GetSessionState();
  if (state == nullptr) return;
  const struct {
    int32_t field;
    vCString text;
  } shown[] = {{kWidthFieldId, ScaleText(state->scaleX)},
               {kHeightFieldId, ScaleText(state->scaleY)},
               {kRotationFieldId, RotationText(state->rotation)}};
  for (const auto& one : shown) {
    if (CTxEdWidget* entry = EntryOf(one.field)) (void)entry->SetText(one.text, 1, redraw);
  }
}

// ---- the fields' edits ----

void CTN5TransformPane::BeginEdit(int32_t field) {
  CTxEdWidget* entry = EntryOf(field);
  if (entry == nullptr) return;
  BeginEntryEdit(entry);
  // Set only once the entry is known to exist, so a nonzero editing_ names a field whose edit has
  // begun.
  editing_ = field;
}

void CTN5TransformPane::EndEdit(int32_t commit, int32_t redraw) {
  const int32_t field = editing_;
  CTxEdWidget* entry = EntryOf(field);
  // Cleared before the value is sent, because OnMessage holds back state updates while a field is
  // being edited.
  editing_ = 0;
  if (entry == nullptr) return;
  FinishEntryEdit(entry);
  vCString text;
  entry->GetText(text);
  float number = 0.0f;
  const bool read = ReadTypedNumber(text, &number);
  const bool scale = field == kWidthFieldId || field == kHeightFieldId;
  // A scale that is no number would make the object vanish: the scale there
  // was stays, and shows again.
  if (commit != 0 && (read || !scale)) {
    (void)OnValueChanged(GetField(field), read ? number : 0.0f, 1);
  }
  // Refills from the session in every case, so a cancelled or refused text gives way to the value
  // in force.
  ShowTransformValues(nullptr, redraw);
}

int32_t CTN5TransformPane::OnFieldPress(void* context, CWidget* widget, CWidget** out, Point point) {
  auto* self = static_cast<CTN5TransformPane*>(context);
  if (self == nullptr || widget == nullptr) return 0;
  const int32_t field = self->FieldOf(widget);
  if (field == 0) return 0;
  // A press in the field already being edited is left to the entry itself; beginning again would
  // restart the edit.
  if (self->editing_ == field) return widget->OnLeftDown(out, point);
  // The other field is committed first, because editing_ can name only one field at a time.
  if (self->editing_ != 0) self->EndEdit(1, 1);
  if (out != nullptr) *out = widget;
  self->BeginEdit(field);
  return 1;
}

int32_t CTN5TransformPane::OnFieldKey(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* self = static_cast<CTN5TransformPane*>(context);
  if (self == nullptr || widget == nullptr) return 0;
  const int32_t field = self->FieldOf(widget);
  if (field == 0 || self->editing_ != field) return widget->OnKeyDown(out, key);
  // Tab, Return and Escape are taken here: Return commits, Escape gives up the typed text, and Tab
  // commits and moves on. The entry gets all other keys.
  if (key != 9 && key != 13 && key != 27) return widget->OnKeyDown(out, key);
  if (out != nullptr) *out = widget;
  if (key == 13) {
    self->EndEdit(1, 1);
    return 1;
  }
  if (key == 27) {
    self->EndEdit(0, 1);
    return 1;
  }
  self->EndEdit(1, 0);
  int32_t visible[3] = {};
  int32_t count = 0;
  int32_t at = -1;
  for (int32_t one : kFields) {
    if (!self->FieldVisible(one)) continue;
    if (one == field) at = count;
    visible[count++] = one;
  }
  if (count < 2 || at < 0) return 1;
  CAppBase* app = GetApp();
  // Shift steps back by going count - 1 forward: with three visible fields, from the first, (0 +
  // 2) % 3 lands on the last. A hidden height field is left out of the cycle.
  const int32_t step = app != nullptr && app->IsShiftDown() != 0 ? count - 1 : 1;
  self->BeginEdit(visible[(at + step) % count]);
  return 1;
}

int32_t CTN5TransformPane::OnFieldMessage(void* context, CWidget* widget, uint32_t message, CWidget*, int32_t,
                                          int32_t) {
  auto* self = static_cast<CTN5TransformPane*>(context);
  const bool pressed_outside =
      message == kPressedOutsideLeft || message == kPressedOutsideMiddle || message == kPressedOutsideRight;
  // Only an entry that is the top modal widget ends its edit this way. Other messages return 0 and
  // are not consumed.
  if (self == nullptr || !pressed_outside || TopModalWidget() != widget || self->FieldOf(widget) == 0) return 0;
  self->EndEdit(1, 1);
  return 1;
}

// ---- the session ----

ResultCode CTN5TransformPane::OwnSessionCallback(void*, int32_t, int32_t, TransformState*, int32_t) {
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  if (message == kSessionEnded) {
    // Once a result is set the pane is already closing, so a session end that its own closing
    // brings about does not dismiss it again.
    if (!IsShown() || showing != 0 || closing_result_ != 0) return kResultHandled;
    const int64_t result = low == 1 && high == 0 ? kPaneResultOK : kPaneResultCancel;
    const ResultCode answer = OnEndRequest(result);
    if (answer != kResultHandled && answer != 3) (void)Dismiss(animate, 1, result);
    return kResultHandled;
  }
  if (message == kSessionState) {
    // An update that arrives while a field is being edited is dropped, or it would overwrite the
    // typed text. EndEdit fetches the current state afterwards.
    if (editing_ == 0) ShowTransformValues(PointerFromParam<const TransformState>(low, high), 1);
    return kResultSuccess;
  }
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnKeyDown(CTN5Pane*, CWidget* widget, CWidget** handled_by, int32_t key) {
  switch (key) {
    case 9:
    case 'H':
    case 'V':
    case 'Z':
    case 'h':
    case 'v':
    case 'z':
    case static_cast<int32_t>(0xFFFFFF00u):
    case static_cast<int32_t>(0xFFFFFF01u):
    case static_cast<int32_t>(0xFFFFFF02u):
    case static_cast<int32_t>(0xFFFFFF03u):
    case static_cast<int32_t>(0xFFFFFF06u):
    case static_cast<int32_t>(0xFFFFFF07u):
      // The overlay's result is not looked at: these keys count as handled even when there is no
      // overlay.
      if (CXFormOverlayManager* overlay = Overlay()) (void)overlay->HandleKey(key);
      if (handled_by != nullptr) *handled_by = widget;
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

ResultCode CTN5TransformPane::OnEndRequest(int64_t result) {
  closing_result_ = result;
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnDismiss(int32_t, int32_t, int64_t result) {
  // A result that OnEndRequest has already stored is kept. Otherwise anything but OK counts as
  // Cancel.
  if (closing_result_ == 0) closing_result_ = result == kPaneResultOK ? kPaneResultOK : kPaneResultCancel;
  if (CTN3UIManager* ui = GetOwner()) ui->SetRememberedToolId(-1);
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnClosed() {
  // Anything but OK ends the session without applying it. The layers are reported as changed only
  // after that, and in both cases.
  const int32_t apply = closing_result_ == kPaneResultOK ? 1 : 0;
  (void)SendToBackboneFlagged(kEndSession, this, apply, 0);
  (void)SendToUIManagerFlagged(kLayersChanged, this, 1, 0);
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnButton(CTN3Control* control, Point) {
  const int32_t id = control != nullptr ? control->GetControlId() : 0;
  if (id < kFirstActionId || id > kLastActionId) return kResultSuccess;
  (void)SendToBackboneFlagged(kOverlayAction, this, kActions[id - kFirstActionId].action, 0);
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr) return kResultSuccess;
  switch (control->GetControlId()) {
    case kTabsId: {
      // Once perspective has been shown, the latch makes the second tab come back as mode 2
      // instead of 1.
      const int32_t mode = value == 0.0f ? 0 : (perspective_latch_ != 0 ? 2 : 1);
      SetToolProperty(kPropertyTransformMode, static_cast<float>(mode));
      ShowModeGroup(mode);
      break;
    }
    case kOverlaySwitchId:
      SetToolProperty(kPropertyTransformOverlay, value);
      // Switching the overlay on while the mode is 1 moves it to perspective, and the distort
      // switch is set to match.
      if (value != 0.0f && std::lround(ToolProperty(kPropertyTransformMode)) == 1) {
        SetToolProperty(kPropertyTransformMode, 2.0f);
        SetSwitch(kDistortSwitchId, 1.0f);
      }
      break;
    case kWidthFieldId:
    case kHeightFieldId:
      if (CXFormOverlayManager* overlay = Overlay()) {
        const TransformState& state = overlay->GetSessionState();
        const bool width = control->GetControlId() == kWidthFieldId;
        // SetScale takes both axes, so the one not edited is passed on as it stands: 150 typed as
        // width sends 1.5 and the present scaleY.
        overlay->SetScale(width ? value / 100.0f : state.scaleX, width ? state.scaleY : value / 100.0f);
      }
      break;
    case kRotationFieldId:
      // Typed degrees become turns, so 90 is sent as 0.25.
      if (CXFormOverlayManager* overlay = Overlay()) overlay->SetRotation(value / 360.0f);
      break;
    case kDistortSwitchId:
      SetToolProperty(kPropertyTransformMode, value == 1.0f ? 2.0f : 1.0f);
      break;
    default:
      break;
  }
  return kResultSuccess;
}

ResultCode CTN5TransformPane::OnOptionsButton(CTN3Control* control, int64_t) {
  CXFormOverlayManager* overlay = Overlay();
  if (overlay == nullptr) return kResultSuccess;
  TransformMenu menu;
  if (overlay->FillOptions(&menu) != kResultSuccess) return kResultSuccess;
  for (uint32_t dropped : kDroppedOptions) {
    // Only the first entry is compared, so the dropped ids must lead the menu in the table's
    // order. The same id further down would stay.
    if (menu.entries.count > 0 && menu.entries.data[0] == dropped) menu.entries.RemoveAt(0);
  }
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  CTextList* list = LoadTextList(kOverlayMenu, nullptr, nullptr, nullptr);
  if (menus == nullptr || list == nullptr) return kResultSuccess;
  // The loaded list serves only as a container; its entries come from the overlay's options, with
  // each id giving both the text and the entry's number.
  list->Clear();
  vCArray<int32_t> checked;
  vCArray<int32_t> disabled;
  for (int32_t i = 0; i < menu.entries.count; ++i) {
    (void)list->AddEntry(TableText(menu.entries.data[i]), static_cast<int32_t>(menu.entries.data[i]));
  }
  for (int32_t i = 0; i < menu.checked.count; ++i) (void)checked.Add(static_cast<int32_t>(menu.checked.data[i]));
  for (int32_t i = 0; i < menu.disabled.count; ++i) (void)disabled.Add(static_cast<int32_t>(menu.disabled.data[i]));
  CTN3MenuInfo info;
  info.menu_list = list;
  info.menu_resource_id = kOverlayMenu;
  // The info holds pointers to these local arrays, so they are freed only after ShowPopupMenu has
  // returned.
  info.checked_ids = &checked;
  info.disabled_ids = &disabled;
  info.anchor_widget = control != nullptr ? control->GetWidget() : nullptr;
  info.anchor_point = 2;
  (void)menus->ShowPopupMenu(&info, overlay);
  checked.Free();
  disabled.Free();
  return kResultSuccess;
}
