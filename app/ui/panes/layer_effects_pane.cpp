/*
 * Edits the effects of one layer through a column of tabs, one per effect, and a panel of rows for
 * the tab chosen. A panel is made when its tab is first chosen and filled from the layer whenever
 * it is chosen again. A row's id and its effect's number give a message, which Ask sends to read
 * the setting and Change to store it, both with a LayerEffectMessageParam. Build comes before
 * Setup, which lights the tabs Build made. Setup begins an edit and OnEndRequest ends it, kept or
 * cancelled; changes go to the layer as they are made, not at the end.
 */
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/layer_effects_pane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/kdw_app.h"
#include "app/layers/layer_blend_modes.h"
#include "app/layers/layer_effect_manager.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/ui_manager.h"
#include "framework/core/colour_record.h"
#include "framework/core/colour_space.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/fill_effects.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

namespace {

constexpr CommandId kShowPreciseColour = 0xB2DFA1CDu;
constexpr CommandId kTriggerFloatingColour = 0xB2DFA1DEu;
constexpr CommandId kShowGrainPicker = 0xB2DFA1C2u;
constexpr uint32_t kColourFromFloating = 0xFF00111Fu;
constexpr uint32_t kColourChosen = 0xFF001167u;
constexpr uint32_t kFileChosen = 0xFF001159u;
constexpr int32_t kGrainPickerPaneId = 124500;
constexpr uint32_t kHoldMs = 500;
// A tab or switch at rest has the hover opacity 90; the chosen tab and the switches of effects
// that are on get 240 together with a forced highlight. The two are set in pairs, so going back to
// rest means restoring 90 and releasing the highlight.
constexpr float kTabHover = 90.0f;
constexpr float kTabLit = 240.0f;
constexpr int32_t kColourBlendMode = 27;
// The opacity, out of 255, of swatch and texture rows whose effect is off.
constexpr uint32_t kDimmed = 128;

using Pane = CTN5LayerEffectsPane;

bool IsSwatch(int32_t id) { return id == Pane::kColourId || id == Pane::kHighlightColourId; }
bool IsSubPanel(int32_t id) { return id == Pane::kBevelShapePanel || id == Pane::kBevelShadingPanel; }

// A record travels by address, split over the two 32-bit message arguments, so it has to stay
// alive until the send returns. The callers keep theirs on the stack and read the answer from it
// straight after.
int64_t Address(const void* record) { return ParamFromPointer(record); }



// The message of a row, for the effect: the record's value is its setting.
uint32_t MessageOf(int32_t id, int32_t effect) {
  // Rows that several effects share have a base message to which the effect's number is added: the
  // size row of effect 2 gives kMessageEffectSize + 2. A new effect therefore needs its number
  // free in each of these ranges.
  const uint32_t e = static_cast<uint32_t>(effect);
  switch (id) {
    case Pane::kEnabledId: return kMessageEffectEnabled + e;
    case Pane::kOpacityId: return kMessageEffectOpacity + e;
    case Pane::kSizeId: return kMessageEffectSize + e;
    case Pane::kDistanceId: return kMessageEffectDistance + e;
    case Pane::kGlobalAngleId: return kMessageEffectGlobalUse + e;
    case Pane::kAngleId: return kMessageEffectAngle + e;
    case Pane::kColourId: return kMessageEffectColour + e;
    case Pane::kBlendModeId: return kMessageEffectBlendMode + e;
    // The bevel and texture rows from here on have one message each, whatever the effect.
    case Pane::kBevelStyleId: return kMessageBevelStyle;
    case Pane::kBevelTechniqueId: return kMessageBevelTechnique;
    case Pane::kBevelDepthId: return kMessageBevelDepth;
    case Pane::kBevelExtraId: return kMessageBevelExtra;
    case Pane::kHighlightColourId: return kMessageHighlightColour;
    case Pane::kHighlightModeId: return kMessageHighlightMode;
    case Pane::kTextureId: return kMessageTextureImage;
    case Pane::kTextureScaleId: return kMessageTextureScale;
    case Pane::kTextureDepthId: return kMessageTextureDepth;
    // 0 stands for a row without a setting, such as the bevel's tabs or its two halves;
    // LoadEffectPanel and OnValueChanged pass over it.
    default: return 0;
  }
}

// The rows whose settings are whole numbers (switches, choices, 0..100).
bool IsIntegerRow(int32_t id) {
  // This decides whether value.i or value.f of the record is used, both when loading and when
  // storing, so the two directions agree. The bevel style and blend mode rows hold whole numbers
  // too, but have cases of their own in both places and do not get here.
  switch (id) {
    case Pane::kEnabledId:
    case Pane::kSizeId:
    case Pane::kDistanceId:
    case Pane::kGlobalAngleId:
    case Pane::kBevelTechniqueId:
    case Pane::kBevelExtraId:
      return true;
    default:
      return false;
  }
}

// White for a shade other than 0, black for 0. The cast gives null for a null widget or one of
// another class, so the result of FindById can be passed in unchecked.
void TintText(CWidget* widget, int32_t shade) {
  if (auto* text = dynamic_cast<CCoWidget*>(widget)) text->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
}

}  // namespace

CTN5LayerEffectsPane::CTN5LayerEffectsPane() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = -1;
  deleteWhenClosed = 1;
  modal = 1;
  hasButtonBar = 1;
}

// The tab buttons and switches are destroyed here because Build keeps them in these two arrays and
// does not add them to the pane's controls. The panels are children of the content widget, so for
// them just the array of pointers is freed.
CTN5LayerEffectsPane::~CTN5LayerEffectsPane() {
  for (int32_t e = 0; e < kEffectCount; ++e) {
    if (tabButtons_[e] != nullptr) tabButtons_[e]->destroy(1);
    if (tabSwitches_[e] != nullptr) tabSwitches_[e]->destroy(1);
    tabButtons_[e] = nullptr;
    tabSwitches_[e] = nullptr;
  }
  if (textureMenu_ != nullptr) textureMenu_->destroy(1);
  textureMenu_ = nullptr;
  panels_.Free();
}

// ---- value mappings ----

float CTN5LayerEffectsPane::EffectValueToPosition(int32_t control_id, float value) {
  // Sliders work in positions from 0 to 1. A size of 25 becomes 0.25; a depth, which runs from -1
  // to 1, becomes 0.25 for -0.5 and 0.5 for 0. The other settings are already positions, or a
  // switch's 0 or 1, and pass unchanged.
  switch (control_id) {
    case kSizeId:
    case kDistanceId:
    case kBevelExtraId:
      return value / 100.0f;
    case kBevelDepthId:
    case kTextureDepthId:
      return (value + 1.0f) * 0.5f;
    default:
      return value;
  }
}

// The inverse of EffectValueToPosition; the cases of the two must match, or a setting would shift
// each time it is loaded and stored. The whole-number rows are rounded here because OnValueChanged
// cuts off the fraction: position 0.376 gives 38, where cutting alone would give 37.
float CTN5LayerEffectsPane::PositionToEffectValue(int32_t control_id, float position) {
  switch (control_id) {
    case kSizeId:
    case kDistanceId:
    case kBevelExtraId:
      return static_cast<float>(std::lround(position * 100.0f));
    case kBevelDepthId:
    case kTextureDepthId:
      return 2.0f * position - 1.0f;
    default:
      return position;
  }
}

// ---- talking to the layer ----

ResultCode CTN5LayerEffectsPane::Ask(uint32_t message, void* record) {
  const int64_t param = Address(record);
  return SendToBackbone(message, this, ParamLow(param), ParamHigh(param));
}

// Uses the same message numbers and record as Ask; the flagged send is what makes it a change
// instead of a question.
ResultCode CTN5LayerEffectsPane::Change(uint32_t message, void* record) {
  const int64_t param = Address(record);
  return SendToBackboneFlagged(message, this, ParamLow(param), ParamHigh(param));
}

uint32_t CTN5LayerEffectsPane::AskColour(int32_t swatch_id, int32_t effect) {
  LayerEffectMessageParam record;
  record.layerIndex = layer_;
  (void)Ask(MessageOf(swatch_id, effect), &record);
  // Alpha is forced to full, so a stored 0x00336699 is handed on as 0xFF336699.
  return record.value.u | 0xFF000000u;
}

// The control gets the address of this call's own copy of the value, which is gone once the method
// returns. The value is a position from 0 to 1, already put through EffectValueToPosition where
// the row needs it.
void CTN5LayerEffectsPane::SetControlValue(CTN3Control* control, float value) {
  if (control == nullptr) return;
  const int64_t address = Address(&value);
  (void)control->HandleMessage(pane_msg::kSetValue, this, ParamLow(address), ParamHigh(address), 1);
}

// ---- finding things ----

CTN5BorderlessButton* CTN5LayerEffectsPane::GetTabButton(int32_t effect) const {
  return effect >= 0 && effect < kEffectCount ? tabButtons_[effect] : nullptr;
}

CTN5BorderlessButton* CTN5LayerEffectsPane::GetTabSwitch(int32_t effect) const {
  return effect >= 0 && effect < kEffectCount ? tabSwitches_[effect] : nullptr;
}

// The same control id occurs once per effect panel, as with the size or the opacity, so the id
// alone is not enough: the panel picks the right one. With a null panel the first control of that
// id is returned, whichever panel it is in.
CTN3Control* CTN5LayerEffectsPane::FindPanelControl(int32_t control_id, const CWidget* panel) const {
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    if (control == nullptr || control->GetControlId() != control_id) continue;
    CWidget* widget = control->GetWidget();
    if (panel == nullptr || (widget != nullptr && widget->IsDescendantOf(panel) != 0)) return control;
  }
  return nullptr;
}

CWidget* CTN5LayerEffectsPane::PanelOf(const CWidget* widget) const {
  for (int32_t i = 0; i < panels_.count; ++i) {
    if (widget != nullptr && widget->IsDescendantOf(panels_.data[i]) != 0) return panels_.data[i];
  }
  return nullptr;
}

// The effect's number is kept in user data 0, which Build sets on the tab, its select part and its
// switch. Anything out of range gives -1, which SelectEffect and ToggleEffect ignore.
int32_t CTN5LayerEffectsPane::EffectOfWidget(const CWidget* widget) const {
  if (widget == nullptr) return -1;
  const int64_t effect = widget->GetUserData(0);
  return effect >= 0 && effect < kEffectCount ? static_cast<int32_t>(effect) : -1;
}

// ---- the tab column ----

ResultCode CTN5LayerEffectsPane::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  CWidget* viewport = contentWidget->FindById(kTabViewportId);
  CWidget* list = viewport != nullptr ? viewport->FindById(kTabListId) : nullptr;
  if (list == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetOwner() != nullptr ? GetOwner() : GetAppUIManager();
  const uint32_t accent = ui != nullptr ? ui->GetInterfaceTint() : CTN2Control::kDefaultUIColour;
  int32_t y = 0;
  // An effect gets a tab only if both its button and its switch can be made. Otherwise the tab is
  // dropped, both array entries stay as they were and y does not move on, so the column shows no
  // gap. The rest of the code has to allow for null entries.
  for (int32_t e = 0; e < kEffectCount; ++e) {
    CCoWidget* tab = NewCoWidget(kTabResource, nullptr, nullptr);
    if (tab == nullptr || !AdoptChild(list, tab)) continue;
    (void)tab->SetUserData(0, e, 0);
    if (shade != 0) {
      tab->SetColour(0xFF000000u, 0);
      if (CWidgetEffectBase* effect = tab->GetEffect0(0)) (void)effect->SetOpacity(60, 0);
    }
    // Where a button is attached to a part of the tab, it is destroyed before this is called,
    // while the widget it is attached to still exists.
    auto drop_tab = [&] { (void)list->DeleteChild(tab, 0); };

    auto* select = dynamic_cast<CCoWidget*>(tab->FindById(kTabSelectId));
    if (select == nullptr) {
      drop_tab();
      continue;
    }
    select->SetColour(accent, 0);
    select->SetBlendMode(kColourBlendMode, 0);
    if (shade != 0) TintText(select->FindById(kTabPointerId), 1);
    auto* button = new CTN5BorderlessButton();
    button->SetHoverOpacity(kTabHover);
    if (button->Attach(select, this, 0, 0, kTabSelectId) != kResultSuccess) {
      button->destroy(1);
      drop_tab();
      continue;
    }
    (void)select->SetUserData(0, e, 0);

    CWidget* on_off = tab->FindById(kTabSwitchId);
    auto* toggle = on_off != nullptr ? new CTN5BorderlessButton() : nullptr;
    if (toggle != nullptr) {
      if (shade != 0 && on_off->GetChildCount() > 0 && dynamic_cast<CMaskWidget*>(on_off->GetChild(0)) != nullptr) {
        TintText(on_off->GetChild(0), 1);
      }
      toggle->SetHoverOpacity(kTabHover);
      if (toggle->Attach(on_off, this, 0, 0, kTabSwitchId) != kResultSuccess) {
        toggle->destroy(1);
        toggle = nullptr;
      }
    }
    // Reached both when the tab has no switch part and when attaching to it failed; the select
    // button made above has to go as well.
    if (toggle == nullptr) {
      button->destroy(1);
      drop_tab();
      continue;
    }
    (void)on_off->SetUserData(0, e, 0);
    // Stored only now, when nothing more can fail, so the arrays do not hold a button of a dropped
    // tab.
    tabButtons_[e] = button;
    tabSwitches_[e] = toggle;

    (void)tab->SetPosition(0, y, 0);
    y += tab->GetHeight() + 1;
    if (auto* name = dynamic_cast<CTxWidget*>(tab->FindById(kTabNameId))) {
      (void)name->SetText(GetLayerEffectTypeLabel(e), 0, 0);
      if (shade != 0) TintText(name, 1);
      FitWidgetText(name, 0, -1.0f, 10.0f);
    }
    tab->AddEventMask(tab->GetEventMask() | select->GetEventMask() | on_off->GetEventMask(), 1);
  }
  // The pixel added after the last tab is taken off again: three tabs of 20 leave y at 63 and give
  // 62. With no tabs at all the height is 0 and not -1. One pixel is added back if the content is
  // taller than the column.
  int32_t height = std::max(y - 1, 0);
  if (contentWidget->GetHeight() > height) ++height;
  (void)list->SetHeight(height, 0);
  CWidget* bar = contentWidget->FindById(kTabScrollBarId);
  if (bar != nullptr) {
    // Only a column taller than the content scrolls. The viewport is then moved right by the bar's
    // width to make room for it; a column that fits hides the bar and stays where it is.
    if (contentWidget->GetHeight() < list->GetHeight()) {
      (void)viewport->MoveBy(bar->GetWidth(), 0, 0);
      (void)AddScrollBar(bar, viewport, list, 0);
    } else {
      bar->SetVisible(0, 0);
    }
  }
  return kResultSuccess;
}

// The edit is begun before anything is read or changed, so that a cancel covers everything done in
// the pane. editing_ records that an end is owed, which OnEndRequest or OnClosed then sends.
ResultCode CTN5LayerEffectsPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t) {
  layer_ = setup_value;
  LayerEffectMessageParam begin;
  begin.layerIndex = layer_;
  (void)Change(kMessageEffectBeginEdit, &begin);
  editing_ = 1;
  for (int32_t e = 0; e < kEffectCount; ++e) {
    LayerEffectMessageParam record;
    record.layerIndex = layer_;
    // An effect the layer gives no answer for keeps its switch unlit, the same as one that is off.
    if (tabSwitches_[e] == nullptr || !IsSuccess(Ask(kMessageEffectEnabled + static_cast<uint32_t>(e), &record))) continue;
    if (record.value.i != 1) continue;
    tabSwitches_[e]->SetHoverOpacity(kTabLit);
    (void)tabSwitches_[e]->ForceHighlight(1, 1, 0);
  }
  // No refresh is asked for, as this is still part of setting up. It also makes the first effect's
  // panel.
  SelectEffect(0, 0);
  return kResultSuccess;
}

void CTN5LayerEffectsPane::SelectEffect(int32_t effect, int32_t refresh) {
  // Choosing the tab already shown does nothing, so its panel is not loaded again.
  if (effect == current_ || effect < 0 || effect >= kEffectCount) return;
  // The backdrop is held while the new panel is shown and the others are hidden, so that the steps
  // in between are not drawn one by one.
  HoldBackdrop hold(contentWidget != nullptr ? RootBackdropOf(contentWidget) : nullptr);
  for (int32_t e = 0; e < kEffectCount; ++e) {
    CTN5BorderlessButton* button = tabButtons_[e];
    if (button == nullptr) continue;
    if (e == effect) {
      button->SetHoverOpacity(kTabLit);
      (void)button->ForceHighlight(1, 1, 0);
    } else {
      button->SetHoverOpacity(kTabHover);
      (void)button->ReleaseHighlight();
    }
  }
  CCoWidget* shown = FindEffectPanel(effect, 1);
  // The panel is filled before it is made visible, from the layer and not from what its controls
  // last showed, because the settings may have changed while it was hidden.
  if (shown != nullptr) {
    LoadEffectPanel(shown, 0);
    shown->SetVisible(1, 0);
  }
  // When no panel could be made, shown is null and every panel is hidden; the effect still becomes
  // the current one.
  for (int32_t i = 0; i < panels_.count; ++i) {
    if (panels_.data[i] != shown) panels_.data[i]->SetVisible(0, 0);
  }
  current_ = effect;
  // Released by hand instead of at the end of the scope, so that the refresh below runs without
  // the hold.
  hold.ReleaseBackdropHold();
  if (refresh != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
}

// ---- the panels ----

CCoWidget* CTN5LayerEffectsPane::FindEffectPanel(int32_t effect, int32_t create) {
  // With create 0 this only looks, which lets callers update a panel if it exists without making
  // one for a tab never opened. With create 1 a missing panel is made, but it can still be null if
  // a step fails.
  for (int32_t i = 0; i < panels_.count; ++i) {
    if (panels_.data[i]->GetUserData(0) == effect) return panels_.data[i];
  }
  if (create == 0 || contentWidget == nullptr) return nullptr;
  const int32_t resource = effect >= 0 && effect < kEffectCount ? kPanelResources[effect] : kOtherPanelResource;
  CCoWidget* panel = NewCoWidget(resource, nullptr, nullptr);
  if (panel == nullptr) return nullptr;
  (void)panel->SetUserData(0, effect, 0);
  if (!AdoptChild(contentWidget, panel)) return nullptr;
  // The effect's number has to be in user data 0 by now, since BuildEffectPanel reads it from
  // there.
  BuildEffectPanel(panel, 1);
  if (panels_.Add(panel) != kResultSuccess) {
    (void)contentWidget->DeleteChild(panel, 0);
    return nullptr;
  }
  panel->AddEventMask(panel->GetEventMask(), 1);
  return panel;
}

// Makes the control that fits the row's resource id and adds it to the pane's controls. Null means
// the row needs none, lacks its button or could not be attached; BuildEffectPanel places the row
// in any case.
CTN3Control* CTN5LayerEffectsPane::MakeRowControl(CWidget* row) {
  const int32_t id = row->GetResourceId();
  CTN3Control* control = nullptr;
  int64_t argument = 0;
  // The sliders get the address of this local, which is good only until the method returns.
  CTN4SliderCreator creator;
  switch (id) {
    case kEnabledId:
    case kGlobalAngleId:
    case kBevelTechniqueId:
      control = new CTN4ToggleControl();
      break;
    case kOpacityId:
    case kAngleId:
    case kTextureScaleId:
      control = new CTN4Slider();
      argument = Address(&creator);
      break;
    case kSizeId:
    case kDistanceId:
    case kBevelExtraId:
      creator.suffix_string_id = static_cast<int32_t>(0xB2D05F0Fu);
      creator.percent = 0;
      creator.minimum = 0.0f;
      creator.maximum = 100.0f;
      control = new CTN4Slider();
      argument = Address(&creator);
      break;
    case kBevelDepthId:
    case kTextureDepthId:
      creator.percent = 0;
      creator.minimum = -100.0f;
      creator.maximum = 100.0f;
      creator.centred = 1;
      control = new CTN4Slider();
      argument = Address(&creator);
      break;
    case kBevelTabsId: {
      CTN4TabControlData data(kBevelTabTexts, -1);
      auto* tabs = new CTN4TabControl();
      // The order matters: a control that fails to attach is not added, and either failure
      // destroys it, so the controls array holds no half-made entry.
      if (tabs->Attach(row, this, Address(&data), 0, id) != kResultSuccess || controls.Add(tabs) != kResultSuccess) {
        tabs->destroy(1);
        return nullptr;
      }
      if (tabs->GetTabCount() > 0) (void)tabs->SelectTab(0, 0);
      return tabs;
    }
    case kBevelStyleId:
      control = new CTN3PopupListControl();
      argument = kBevelStyleList;
      break;
    case kHighlightModeId:
    case kBlendModeId:
      control = new CTN3PopupListControl();
      argument = kBlendModeList;
      break;
    case kColourId:
    case kHighlightColourId: {
      CWidget* button = row->FindById(kSwatchButtonId);
      if (button == nullptr) return nullptr;
      TintText(row->FindById(kSwatchLabelId), shade);
      if (id == kHighlightColourId) {
        // The highlight swatch gets a label of its own only if the string exists; otherwise the
        // text that came with the resource stays.
        if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(kSwatchLabelId))) {
          vCString text;
          GetResourceString(text, static_cast<uint32_t>(kHighlightColourId), 0);
          if (!IsMissingString(text)) (void)label->SetText(text, 0, 0);
        }
      }
      return AddBorderlessButton(button, id, 0, -1);
    }
    case kTextureId: {
      CWidget* button = row->FindById(kTextureButtonId);
      if (button == nullptr) return nullptr;
      if (CWidget* swatch = button->FindById(kTextureSwatchId)) {
        auto* texture = new CWidgetEffectTexture();
        (void)texture->SetColour(0xFF000000u, 0);
        (void)texture->SetBlend(kBlendNormal, 0);
        // The texture is deleted only if the widget refused it and does not hold it. Without the
        // second test, an error reported after the widget had taken it would lead to its being
        // deleted twice.
        if (swatch->SetEffect1(texture, 0, 0) != kResultSuccess && swatch->GetEffect1(0) != texture) delete texture;
      }
      TintText(row->FindById(kTextureLabelId), shade);
      return AddBorderlessButton(button, id, 0, -1);
    }
    default:
      return nullptr;
  }
  if (control->Attach(row, this, argument, 0, id) != kResultSuccess || controls.Add(control) != kResultSuccess) {
    control->destroy(1);
    return nullptr;
  }
  return control;
}

void CTN5LayerEffectsPane::BuildEffectPanel(CWidget* panel, int32_t grow) {
  if (panel == nullptr) return;
  const int32_t effect = static_cast<int32_t>(panel->GetUserData(0));
  int32_t halves = 0;
  // This resource has two inner panels under its tabs. They are built first because their heights
  // are needed below, and each gets the effect's number before the call, since the call reads it
  // from there.
  if (panel->GetResourceId() == kPanelResources[4]) {
    for (int32_t id : {kBevelShapePanel, kBevelShadingPanel}) {
      CWidget* half = panel->FindById(id);
      if (half == nullptr) continue;
      (void)half->SetUserData(0, effect, 0);
      BuildEffectPanel(half, 0);
      halves = std::max(halves, half->GetHeight());
    }
  }
  const bool is_half = IsSubPanel(panel->GetResourceId());
  // A full panel starts 10 down and puts 10 after each row; a half starts at 0, as it lies inside
  // a panel. Rows 20 and 30 high end up at 10 and 40 in a panel and leave y at 80.
  int32_t y = is_half ? 0 : 10;
  int32_t halves_at = -1;
  // Children are taken from last to first, so the last child becomes the top row.
  for (int32_t i = panel->GetChildCount() - 1; i >= 0; --i) {
    CWidget* row = panel->GetChild(i);
    const int32_t id = row->GetResourceId();
    // Both halves get the same y, and y does not move on, because they share one place.
    if (IsSubPanel(id)) {
      (void)row->SetY(y, 0);
      halves_at = y;
      continue;
    }
    // A row that already has a control in it is left as it is, so it is not given a second one.
    bool bound = false;
    for (int32_t c = 0; c < controls.count && !bound; ++c) {
      CWidget* widget = controls.data[c] != nullptr ? controls.data[c]->GetWidget() : nullptr;
      bound = widget != nullptr && (widget == row || widget->IsDescendantOf(row) != 0);
    }
    if (bound) continue;
    // Takes back the gap after the row above, so the tabs sit directly against it.
    if (id == kBevelTabsId) y -= 10;
    (void)MakeRowControl(row);
    row->AddEventMask(row->GetEventMask(), 1);
    (void)row->SetY(y, 0);
    y += row->GetHeight() + 10;
  }
  // The two halves overlap, one shown at a time: the panel reaches below the
  // taller.
  if (halves_at >= 0) y = std::max(y, halves_at + halves + 10);
  // A half takes exactly the height of its rows, without the gap after the last one: rows of 20
  // and 30 give 50. The panel around it uses this height.
  if (is_half) {
    (void)panel->SetHeight(std::max(y - 10, 0), 0);
    return;
  }
  if (grow == 0) return;
  CWidget* parent = panel->GetParent();
  // The parent only grows. It ends up fitting the tallest panel opened so far and does not shrink
  // when a shorter one is shown.
  if (parent == nullptr || parent->GetHeight() >= y) return;
  // The content is resized through the pane's own SetSize, not directly as another parent would
  // be.
  if (parent == contentWidget) {
    (void)SetSize(-1, y, 0, 0);
  } else {
    (void)parent->SetHeight(y, 0);
  }
}

void CTN5LayerEffectsPane::LoadEffectPanel(CWidget* panel, int32_t refresh) {
  if (panel == nullptr) return;
  if (panel->GetResourceId() == kPanelResources[4]) {
    // The halves are loaded before the panel's own rows. The row with the on/off switch is in the
    // panel itself, so the enabling it causes comes after the halves have their values.
    for (int32_t id : {kBevelShapePanel, kBevelShadingPanel}) LoadEffectPanel(panel->FindById(id), 0);
  }
  const int32_t effect = static_cast<int32_t>(panel->GetUserData(0));
  for (int32_t i = 0; i < panel->GetChildCount(); ++i) {
    CWidget* row = panel->GetChild(i);
    const int32_t id = row->GetResourceId();
    CTN3Control* control = nullptr;
    for (int32_t c = 0; c < controls.count && control == nullptr; ++c) {
      CWidget* widget = controls.data[c] != nullptr ? controls.data[c]->GetWidget() : nullptr;
      // For a swatch or texture row the control sits on a button inside the row, not on the row
      // itself, so both cases are tested.
      if (widget != nullptr && (widget == row || widget->IsDescendantOf(row) != 0)) control = controls.data[c];
    }
    if (control == nullptr) continue;
    uint32_t message = MessageOf(id, effect);
    if (message == 0) continue;
    LayerEffectMessageParam record;
    record.layerIndex = layer_;
    // While the effect uses the shared angle, the angle row shows that one and not the effect's
    // own. If the question fails, the effect's own angle is shown.
    if (id == kAngleId) {
      LayerEffectMessageParam global;
      global.layerIndex = layer_;
      if (IsSuccess(Ask(MessageOf(kGlobalAngleId, effect), &global)) && global.value.i == 1) {
        message = kMessageGlobalAngle;
      }
    }
    if (!IsSuccess(Ask(message, &record))) continue;
    switch (id) {
      case kColourId:
      case kHighlightColourId:
        if (auto* colour = dynamic_cast<CCoWidget*>(row->FindById(kSwatchColourId))) {
          colour->SetColour(record.value.u | 0xFF000000u, 0);
        }
        break;
      case kTextureId:
        DrawTextureSwatch(record.texture, nullptr, 0);
        break;
      case kBevelStyleId:
        if (auto* list = dynamic_cast<CTN3PopupListControl*>(control)) {
          (void)list->SelectByText(GetBevelStyleLabel(record.value.i), 0);
        }
        break;
      case kBlendModeId:
      case kHighlightModeId:
        if (auto* list = dynamic_cast<CTN3PopupListControl*>(control)) {
          const int32_t mode = record.value.i;
          // A mode outside the table leaves the list as it was instead of reading past the table's
          // end.
          if (mode >= 0 && mode < kLayerBlendModeCount) {
            (void)list->SelectByValue(static_cast<int32_t>(kLayerBlendModeNameIds[mode]));
          }
        }
        break;
      default: {
        const float value = IsIntegerRow(id) ? static_cast<float>(record.value.i) : record.value.f;
        SetControlValue(control, EffectValueToPosition(id, value));
        if (id == kEnabledId) SetEffectControlsEnabled(effect, record.value.i == 1 ? 1 : 0);
        break;
      }
    }
  }
  if (refresh != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
}

// Works on a panel that has been made; for one that has not, nothing is lost, as LoadEffectPanel
// calls this when the panel is first filled.
void CTN5LayerEffectsPane::SetEffectControlsEnabled(int32_t effect, int32_t on) {
  CWidget* panel = FindEffectPanel(effect, 0);
  if (panel == nullptr) return;
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    if (widget == nullptr || widget->IsDescendantOf(panel) == 0) continue;
    const int32_t id = control->GetControlId();
    // These stay usable with the bevel off, so its tabs can still be looked through.
    if (effect == 4 && widget->GetParent() == panel) continue;  // the bevel's switch and tabs, not its halves
    // The switch itself must stay active, or an effect turned off here could not be turned on
    // again.
    if (id == kEnabledId) continue;
    if (IsSwatch(id) || id == kTextureId) {
      // The control is just the button in the row, so the parent is dimmed to take the label
      // along.
      CWidget* row = widget->GetParent() != nullptr ? widget->GetParent() : widget;
      row->SetOpacity(on != 0 ? 255u : kDimmed, 0);
    }
    (void)control->SetActive(on, 1, 0);
  }
}

void CTN5LayerEffectsPane::SetEffectTabLook(int32_t on, int32_t effect) {
  CTN5BorderlessButton* toggle = GetTabSwitch(effect);
  if (toggle == nullptr) return;
  if (on != 0) {
    toggle->SetHoverOpacity(kTabLit);
    (void)toggle->ForceHighlight(1, 1, 1);
  } else {
    toggle->SetHoverOpacity(kTabHover);
    (void)toggle->ReleaseHighlight();
  }
}

void CTN5LayerEffectsPane::ToggleEffect(int32_t effect) {
  if (effect < 0 || effect >= kEffectCount) return;
  LayerEffectMessageParam record;
  record.layerIndex = layer_;
  (void)Ask(kMessageEffectEnabled + static_cast<uint32_t>(effect), &record);
  // Anything but 1 counts as off and is turned on.
  const int32_t on = record.value.i != 1 ? 1 : 0;
  record.value.i = on;
  (void)Change(kMessageEffectEnabled + static_cast<uint32_t>(effect), &record);
  if (CWidget* panel = FindEffectPanel(effect, 0)) {
    for (int32_t i = 0; i < controls.count; ++i) {
      auto* toggle = dynamic_cast<CTN4ToggleControl*>(controls.data[i]);
      if (toggle == nullptr || toggle->GetControlId() != kEnabledId) continue;
      // Keeps the switch inside the panel in step with the one on the tab, as both stand for the
      // same setting.
      if (toggle->GetWidget() != nullptr && toggle->GetWidget()->IsDescendantOf(panel) != 0) (void)toggle->SetState(on, 1);
    }
  }
  // For an effect not shown, the rows are left for later: SelectEffect loads its panel again when
  // the tab is chosen, which enables or dims them.
  if (effect == current_) SetEffectControlsEnabled(effect, on);
  SetEffectTabLook(on, effect);
}

// ---- the texture ----

void CTN5LayerEffectsPane::DrawTextureSwatch(const CImage8* image, CWidget* swatch, int32_t refresh) {
  // Without a swatch given, the one in the texture row is looked up, in whichever panel has it.
  if (swatch == nullptr) {
    CTN3Control* control = FindPanelControl(kTextureId, nullptr);
    CWidget* button = control != nullptr ? control->GetWidget() : nullptr;
    swatch = button != nullptr ? button->FindById(kTextureSwatchId) : nullptr;
  }
  if (swatch == nullptr || swatch->GetWidth() <= 0 || swatch->GetHeight() <= 0) return;
  auto* effect = dynamic_cast<CWidgetEffectTexture*>(swatch->GetEffect1(0));
  if (effect == nullptr) return;
  auto* picture = new CImage(swatch->GetWidth(), swatch->GetHeight());
  if (picture->HasPixels() == 0) {
    picture->destroy(1);
    return;
  }
  // An image that is null or has no pixels gives a plain white swatch, which also clears the
  // picture shown before. The size tests keep the remainders below from dividing by zero.
  const bool tiled = image != nullptr && image->HasPixels() != 0 && image->GetWidth() > 0 && image->GetHeight() > 0;
  for (int32_t y = 0; y < picture->GetHeight(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture->GetPixels() + static_cast<size_t>(y) * picture->GetStoredRowBytes());
    const uint8_t* source =
        tiled ? image->GetPixels() + static_cast<size_t>(y % image->GetHeight()) * image->GetStoredRowBytes() : nullptr;
    for (int32_t x = 0; x < picture->GetWidth(); ++x) {
      // The texture has one byte per pixel and is repeated over the swatch at its own size: with
      // an image 64 wide, x = 70 reads column 6. The byte is used for red, green and blue, so 0x40
      // becomes 0xFF404040.
      const uint32_t level = tiled ? source[x % image->GetWidth()] : 0xFFu;
      row[x] = 0xFF000000u | level << 16 | level << 8 | level;
    }
  }
  (void)effect->SetTexture(picture, refresh);
  if (refresh != 0) swatch->InvalidateFrame(1);
}

// A null file means that the user is asked for one. Only effect 4 has a texture, so a choice that
// arrives while another tab is shown is dropped.
ResultCode CTN5LayerEffectsPane::LoadEffectTexture(const vCFPath* file) {
  if (current_ != 4) return kResultSuccess;
  vCFRef chosen;
  if (file == nullptr) {
    CTN3UIManager* ui = GetOwner() != nullptr ? GetOwner() : GetAppUIManager();
    CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
    if (locations == nullptr) return kResultBadParameter;
    FileLocationRequest request;
    request.locationId = file_location::kPaperGrains;
    request.mode = file_location::kOpen;
    request.path = &chosen;
    const ResultCode resolved = locations->ResolveFileLocation(request);
    // Already dealt with, with no file to load, so the method ends here without an error message.
    if (resolved == kResultHandled) return kResultSuccess;
    if (resolved != kResultSuccess) return resolved;
    // chosen is declared outside this block because file points to it until the end of the method.
    file = &chosen;
  }
  auto* image = new CImage8();
  const ResultCode loaded = LoadImageFromFile(file, image, nullptr);
  if (loaded != kResultSuccess || image->HasPixels() == 0 || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
    image->destroy(1);
    // Reading can succeed and still leave an image without pixels or size; that is reported as a
    // bad parameter, as there is no error code of its own to show.
    CTN3UIManager::ShowFileErrorText(loaded != kResultSuccess ? loaded : kResultBadParameter, kTextureUnreadableText,
                                     u"This picture could not be used as a texture:", file->GetPathCopy());
    return kResultSuccess;
  }
  LayerEffectMessageParam record;
  record.layerIndex = layer_;
  record.texture = image;
  const ResultCode taken = Change(kMessageTextureImage, &record);
  // The layer is asked again because the result of the change alone does not tell who holds the
  // picture now.
  LayerEffectMessageParam now;
  now.layerIndex = layer_;
  (void)Ask(kMessageTextureImage, &now);
  // The layer owns the picture once it holds it; one that did not take it
  // (a group has no effects) leaves it with the pane.
  if (now.texture != image) image->destroy(1);
  // Drawn from what the layer holds, so after a refusal the swatch shows the layer's texture and
  // not the file chosen.
  DrawTextureSwatch(now.texture, nullptr, 1);
  if (!IsSuccess(taken)) {
    CTN3UIManager::ShowFileErrorText(taken, kTextureUnreadableText, u"This picture could not be used as a texture:",
                                     file->GetPathCopy());
  }
  return kResultSuccess;
}

// ---- the user's actions ----

ResultCode CTN5LayerEffectsPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t) {
  // Clicks on the tab buttons and switches arrive as messages and are passed to OnButton.
  // Answering handled stops there; clicks from other controls go on with plain success.
  if (message == pane_msg::kControlClicked && sender != nullptr) {
    for (int32_t e = 0; e < kEffectCount; ++e) {
      if (sender == tabButtons_[e] || sender == tabSwitches_[e]) {
        (void)OnButton(static_cast<CTN3Control*>(sender), Point{});
        return kResultHandled;
      }
    }
    return kResultSuccess;
  }
  switch (message) {
    case kColourFromFloating:
      // A floating colour is taken only when this pane is named as the sender; kColourChosen below
      // is taken from any sender.
      if (sender != this) return kResultSuccess;
      [[fallthrough]];
    case kColourChosen:
      if (const auto* record = PointerFromParam<const ColourRecord>(low, high)) StoreColour(OpaqueArgbOf(*record));
      return kResultSuccess;
    case kFileChosen: {
      auto* pane = dynamic_cast<CTN5Pane*>(sender);
      // Other panes can send the same message, so only a file from the grain picker is used as a
      // texture.
      if (pane == nullptr || pane->GetPaneId() != kGrainPickerPaneId) return kResultSuccess;
      if (const auto* path = PointerFromParam<const vCFPath>(low, high)) (void)LoadEffectTexture(path);
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

// The colour goes to the swatch and effect remembered when the picker was asked for, since the
// message that brings it names neither.
void CTN5LayerEffectsPane::StoreColour(uint32_t argb) {
  // Nothing is stored before a swatch has asked for a colour.
  if (!IsSwatch(colourTarget_) || colourTargetEffect_ < 0) return;
  LayerEffectMessageParam record;
  record.layerIndex = layer_;
  record.value.u = argb;
  (void)Change(MessageOf(colourTarget_, colourTargetEffect_), &record);
  CWidget* panel = FindEffectPanel(current_, 0);
  CTN3Control* control = FindPanelControl(colourTarget_, panel);
  CWidget* swatch = control != nullptr ? control->GetWidget() : nullptr;
  auto* colour = swatch != nullptr && swatch->GetChildCount() > 0 ? dynamic_cast<CCoWidget*>(swatch->GetChild(0)) : nullptr;
  if (colour != nullptr) colour->SetColour(argb, 1);
}

// The target is set before the command runs, as StoreColour ignores colours that come without one.
// The picker is given the swatch's present colour to start from.
void CTN5LayerEffectsPane::RunColourCommand(uint32_t command, int32_t swatch_id) {
  colourTarget_ = swatch_id;
  colourTargetEffect_ = current_;
  ColourRecord record = ColourRecordOfArgb(AskColour(swatch_id, current_));
  CTN3UIManager* ui = GetOwner() != nullptr ? GetOwner() : GetAppUIManager();
  if (ui == nullptr) return;
  const int64_t address = Address(&record);
  (void)ui->ExecuteCommand(command, ParamLow(address), ParamHigh(address), this, 0);
}

ResultCode CTN5LayerEffectsPane::OnEndRequest(int64_t result) {
  // Clearing the flag first means that one begin gets one end, even if closing follows an OK.
  if (editing_ != 0) {
    editing_ = 0;
    LayerEffectMessageParam end;
    end.layerIndex = layer_;
    end.value.i = result == kPaneResultOK ? 1 : 0;
    (void)Change(kMessageEffectEndEdit, &end);
  }
  return kResultSuccess;
}

ResultCode CTN5LayerEffectsPane::OnClosed() {
  // A pane closed without an end request counts as cancelled. After an OK or a cancel the flag is
  // already 0 and nothing more is sent.
  if (editing_ != 0) (void)OnEndRequest(kPaneResultCancel);
  return CTN5Pane::OnClosed();
}

ResultCode CTN5LayerEffectsPane::OnControlPressed(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  const int32_t id = control->GetControlId();
  if (IsSwatch(id)) {
    CWidget* swatch = control->GetWidget();
    if (swatch != nullptr && TopModalWidget() == swatch) return 3;
    colourTarget_ = id;
    colourTargetEffect_ = current_;
    const uint32_t start = plat::MillisecondClock();
    bool held = false;
    {
      // The capture has its own block so that it is released before the colour command runs.
      WidgetCapture capture(swatch);
      while (PumpWhileButtonDown()) {
        // A press held for more than 500 ms opens the floating picker. One let go earlier runs
        // nothing here, and the click brings up the precise colour through OnButton.
        if (PressHeldMilliseconds(start) > kHoldMs) {
          held = true;
          break;
        }
      }
    }
    if (!held) return kResultSuccess;
    RunColourCommand(kTriggerFloatingColour, id);
    return 3;
  }
  if (id == kTextureId) {
    // The menu is loaded on first use and kept; the destructor destroys it.
    if (textureMenu_ == nullptr) {
      CTN3UIManager* ui = GetOwner() != nullptr ? GetOwner() : GetAppUIManager();
      textureMenu_ = ui != nullptr ? ui->LoadUITextList(kTextureMenu) : LoadTextList(kTextureMenu, nullptr, nullptr, nullptr);
    }
    if (textureMenu_ != nullptr) ShowMenuAtCorner(textureMenu_, kTextureMenu, control->GetWidget(), nullptr, this);
  }
  return kResultSuccess;
}

ResultCode CTN5LayerEffectsPane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr) return kResultSuccess;
  for (int32_t e = 0; e < kEffectCount; ++e) {
    if (control == tabButtons_[e]) {
      SelectEffect(EffectOfWidget(control->GetWidget()), 1);
      return kResultSuccess;
    }
    if (control == tabSwitches_[e]) {
      ToggleEffect(EffectOfWidget(control->GetWidget()));
      return kResultSuccess;
    }
  }
  if (IsSwatch(control->GetControlId())) RunColourCommand(kShowPreciseColour, control->GetControlId());
  return kResultSuccess;
}

ResultCode CTN5LayerEffectsPane::OnValueChanged(CTN3Control* control, float value, int32_t) {
  // Without a current effect there is no message to send a change to.
  if (control == nullptr || current_ < 0) return kResultSuccess;
  const int32_t e = current_;
  const int32_t id = control->GetControlId();
  LayerEffectMessageParam record;
  record.layerIndex = layer_;
  // A popup list reports the index of its entry as a float. It is rounded and looked up for the
  // entry's value, a string id here; an index outside the list gives 0.
  auto list_entry = [&]() -> int32_t {
    auto* list = dynamic_cast<CTN3PopupListControl*>(control);
    CTextList* entries = list != nullptr ? list->GetTextList() : nullptr;
    const int32_t index = static_cast<int32_t>(std::lround(value));
    return entries != nullptr && index >= 0 && index < entries->GetCount() ? entries->GetValue(index) : 0;
  };
  switch (id) {
    // The tabs change only what is shown: 0 shows the shape half, 1 the shading half. Nothing is
    // sent to the layer.
    case kBevelTabsId: {
      CWidget* panel = FindEffectPanel(e, 0);
      if (panel == nullptr) return kResultSuccess;
      const int32_t tab = static_cast<int32_t>(std::lround(value));
      if (CWidget* shape = panel->FindById(kBevelShapePanel)) shape->SetVisible(tab == 0 ? 1 : 0, 0);
      if (CWidget* shading = panel->FindById(kBevelShadingPanel)) shading->SetVisible(tab == 1 ? 1 : 0, 0);
      (void)panel->Refresh();
      return kResultSuccess;
    }
    case kBevelStyleId:
      record.value.i = BevelStyleFromLabel(static_cast<uint32_t>(list_entry()));
      break;
    case kBlendModeId:
    case kHighlightModeId:
      record.value.i = LayerBlendModeForNameId(static_cast<uint32_t>(list_entry()));
      break;
    default:
      // Swatches and the texture do have messages, but their values come through StoreColour and
      // LoadEffectTexture; a number from here would overwrite them.
      if (MessageOf(id, e) == 0 || IsSwatch(id) || id == kTextureId) return kResultSuccess;
      if (IsIntegerRow(id)) {
        // A size slider at 0.37 stores the whole number 37, while an opacity slider at 0.37 stores
        // 0.37 itself.
        record.value.i = static_cast<int32_t>(PositionToEffectValue(id, value));
      } else {
        record.value.f = PositionToEffectValue(id, value);
      }
      break;
  }
  (void)Change(MessageOf(id, e), &record);
  // The switch in the panel was used, so the rows and the tab's switch have to follow;
  // ToggleEffect does the same for a click on the tab.
  if (id == kEnabledId) {
    const int32_t on = record.value.i == 1 ? 1 : 0;
    SetEffectControlsEnabled(e, on);
    SetEffectTabLook(on, e);
  } else if (id == kGlobalAngleId) {
    // Changing between the shared and the own angle changes which value the angle row must show,
    // so the panel is read again.
    LoadEffectPanel(FindEffectPanel(e, 0), 1);
  }
  return kResultSuccess;
}

ResultCode CTN5LayerEffectsPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kTextureMenu) return kResultSuccess;
  if (value == kLoadTextureItem) return LoadEffectTexture(nullptr);
  // Opens the grain picker; the file chosen there comes back to OnMessage as kFileChosen. The
  // other item asks for a file at once, through LoadEffectTexture with null.
  if (value == kPickTextureItem) {
    CTN3UIManager* ui = GetOwner() != nullptr ? GetOwner() : GetAppUIManager();
    const int64_t parameter = -1;
    if (ui != nullptr) (void)ui->ExecuteCommand(kShowGrainPicker, ParamLow(parameter), ParamHigh(parameter), this, 0);
  }
  return kResultSuccess;
}
