/*
 * Runs a dialog pane whose controls mirror settings held behind the backbone, keeping little state
 * of its own. Build makes the controls, then Setup notes the tool and visibility it finds, takes a
 * snapshot, switches both over and fills the controls through RefreshControls. User changes leave
 * through OnValueChanged, OnButton or OnMenuChoice as flagged backbone messages or UI commands,
 * and messages arriving in OnMessage make the affected controls read their values again. The
 * closing callbacks undo the switches from the fields that Setup filled.
 */
#include "app/ui/panes/perspective_panel.h"

#include <cmath>

#include "app/canvas/canvas_stroke_loop.h"
#include "app/document/document.h"
#include "app/tools/perspective/perspective_guides.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/grid_control.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/tab_control.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_record.h"
#include "framework/core/colour_space.h"
#include "framework/core/mem_file.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/input_state.h"

namespace perspective_panel {

// Rounds to the nearest division, so 0.26 gives 5.2 and then 5. RefreshControls stores n / 20 as
// the position, and rounding brings n back even when the float product lands just under it.
// Nothing is clamped here: the position must already lie in 0 to 1.
int32_t DivisionsOf(float position) { return static_cast<int32_t>(std::lround(position * 20.0f)); }

// The result is 0 to 3, the same numbering as the indexes of kSetupEntries: two points with Shift
// give 2 - 1 + 2 = 3.
int32_t PointModeSetup(int32_t points, int32_t shift) { return points - 1 + (shift != 0 ? 2 : 0); }

}  // namespace perspective_panel

namespace {

using namespace perspective_panel;

// One number serves both directions for values such as this one and kDivisions: SendToBackbone
// asks for the value and SendToBackboneFlagged sets it, with the parameter holding the address of
// the data.
constexpr uint32_t kVisible = 0xFF0011D0u;
constexpr uint32_t kDivisions = 0xFF0011D1u;
constexpr uint32_t kOpacityValue = 0xFF0011D2u;
constexpr uint32_t kColourValue = 0xFF0011D3u;
constexpr uint32_t kStretchValue = 0xFF0011D4u;
constexpr uint32_t kSnapValue = 0xFF0011D5u;
constexpr uint32_t kSetup = 0xFF0011D7u;
constexpr uint32_t kPointCount = 0xFF0011D8u;
constexpr uint32_t kWallCount = 0xFF0011D9u;
constexpr uint32_t kSnapshotWrite = 0xFF0011DAu;
constexpr uint32_t kSnapshotRead = 0xFF0011DBu;
constexpr uint32_t kSelection = 0xFF0011CFu;
constexpr uint32_t kSetCount = 0xFF0011ECu;
constexpr uint32_t kSetAt = 0xFF0011F2u;
constexpr uint32_t kApplySet = 0xFF0011F5u;
constexpr uint32_t kColourChosen = 0xFF001167u;
constexpr uint32_t kColourFromPane = 0xFF00111Fu;
constexpr uint32_t kYesNoAnswer = 0xFF00113Du;
constexpr uint32_t kProperty = 0xFF001076u;
constexpr CommandId kSetOpacity = 0xB2DFA20Eu;
constexpr CommandId kSetColour = 0xB2DFA20Cu;
constexpr CommandId kSetSnap = 0xB2DFA20Bu;
constexpr CommandId kShowPreciseColour = 0xB2DFA1CDu;
constexpr CommandId kTriggerFloatingColour = 0xB2DFA1DEu;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr CommandId kSavePerspective = 0xB2DFA192u;
constexpr CommandId kManagePerspectiveSets = 0xB2DFA195u;
constexpr uint32_t kTitleCommand = 0xB2DFA196u;
constexpr uint32_t kSnapLabelCommand = 0xB2DFA18Eu;
constexpr uint32_t kOpacityLabel = 0xB2D05E65u;
constexpr uint32_t kFlipLabel = 0xB2D0617Bu;
constexpr uint32_t kSetsLabel = 0xB2D0616Fu;
constexpr uint32_t kModeQuestionText = 0xB2D06168u;
constexpr int32_t kSetsLabelChild = 155111;
constexpr int32_t kShadedChild = 150206;
constexpr int32_t kDivider = static_cast<int32_t>(0xB2D05E19u);
// The index of an entry is the number sent with kSetup, so the order here must not change. The
// menu shows the entries in another order, which is harmless because a choice is matched by value.
constexpr int32_t kSetupEntries[] = {static_cast<int32_t>(0xB2D06169u), static_cast<int32_t>(0xB2D0616Au),
                                     static_cast<int32_t>(0xB2D0616Bu), static_cast<int32_t>(0xB2D0616Cu)};
// Added to a saved set's id to make its menu value, so set 7 becomes entry 107. The command and
// string entries are negative as int32_t and so stay apart from these.
constexpr int32_t kFirstSetEntry = 100;
constexpr int32_t kMoveTool = 4910;
constexpr int32_t kWarpTool = 4926;
// A press on the colour held longer floats the colour picker.
constexpr uint32_t kHoldMs = 500;

vCString TableText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

}  // namespace

CTN5PerspectiveToolPanel::CTN5PerspectiveToolPanel() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateId;
  dialog = 1;
  hasButtonBar = 1;
  altButtonLabels = 1;
  setsSoloMode = 1;
  deleteWhenClosed = 1;
  hasCloseButton = 0;
}

// Both pointers stay null until they are first needed, the menu when its button is pressed and the
// snapshot in Setup, and deleting null does nothing.
CTN5PerspectiveToolPanel::~CTN5PerspectiveToolPanel() {
  delete sets_menu_;
  delete snapshot_;
}

// Packs the address of a local into the two halves of the parameter for the receiver to fill in.
// The result code is dropped, so a message nobody answers reads as 0.
int32_t CTN5PerspectiveToolPanel::AskInt(uint32_t message) {
  int32_t value = 0;
  const int64_t answer = ParamFromPointer(&value);
  (void)SendToBackbone(message, this, ParamLow(answer), ParamHigh(answer));
  return value;
}

// The type behind value depends on the command: a float for the opacity, an int32_t for snapping,
// a packed colour or a ColourRecord for the colour commands. Callers pass the address of a local,
// which is valid only for the length of the call.
void CTN5PerspectiveToolPanel::Run(uint32_t command, const void* value) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  const int64_t address = ParamFromPointer(value);
  (void)ui->ExecuteCommand(command, ParamLow(address), ParamHigh(address), this, 0);
}

// Accepts null so that callers can pass the result of FindControl straight in. The address sent is
// that of this function's own copy of the value.
void CTN5PerspectiveToolPanel::SetControlValue(CTN3Control* control, float value) {
  if (control == nullptr) return;
  const int64_t address = ParamFromPointer(&value);
  (void)control->HandleMessage(control_msg::kSetValue, this, ParamLow(address), ParamHigh(address), 1);
}

ResultCode CTN5PerspectiveToolPanel::Build(int32_t, int32_t) {
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultSuccess;
  (void)AddTabControl(content->FindById(kPointTabs), 120141, 120138);
  CWidget* mode = content->FindById(kModeGrid);
  if (mode != nullptr) {
    CTN5GridControlData grid(155216, 155215, 3);
    auto* control = new CTN5GridControl();
    // Until controls has accepted the new control nothing else owns it, so a failure in either
    // step has to destroy it here. The snap toggle below follows the same pattern.
    if (control->Attach(mode, this, ParamFromPointer(&grid), 0, kModeGrid) != kResultSuccess ||
        controls.Add(control) != kResultSuccess) {
      control->destroy(1);
    }
  }
  CWidget* box = content->FindById(kControlsBox);
  // Puts the box 10 below the mode grid. This has to come before the SetSize at the end, which
  // measures from the box: a grid at 40 with height 60 puts the box at 110, and a box 300 high
  // then gives a pane height of 420.
  if (box != nullptr && mode != nullptr) (void)box->SetY(mode->GetPosition().y + mode->GetHeight() + 10, 0);
  CTN4SliderCreator opacity(-1, 1, 1, 0.0f, 1.0f);
  opacity.live = 0;
  opacity.label = TableText(kOpacityLabel);
  (void)AddSlider(content->FindById(kOpacity), opacity);
  for (int32_t id : {kFirstDivisions, kSecondDivisions}) {
    // The slider's range is 0 to 20, yet the panel exchanges positions from 0 to 1 with it,
    // dividing by 20 in RefreshControls and multiplying in DivisionsOf. A new range would have to
    // be changed in all three places.
    CTN4SliderCreator divisions(-1, 0, 1, 0.0f, 20.0f);
    divisions.live = 0;
    // The control's id doubles as the string table id of its label, as it does for the stretch
    // slider.
    divisions.label = TableText(static_cast<uint32_t>(id));
    divisions.suffix = vCString(u"_");
    (void)AddSlider(content->FindById(id), divisions);
  }
  // Tab goes from one division slider to the other and back.
  auto* across = dynamic_cast<CTN4Slider*>(FindControl(kFirstDivisions));
  auto* down = dynamic_cast<CTN4Slider*>(FindControl(kSecondDivisions));
  // Either cast gives null if its slider could not be made, and then neither is linked, so no link
  // is left pointing at a missing partner.
  if (across != nullptr && down != nullptr) {
    across->SetNextSlider(down);
    across->SetPreviousSlider(down);
    down->SetNextSlider(across);
    down->SetPreviousSlider(across);
  }
  CTN4SliderCreator stretch(-1, 1, 1, 0.0f, 1.0f);
  stretch.live = 0;
  stretch.label = TableText(static_cast<uint32_t>(kStretch));
  (void)AddSlider(content->FindById(kStretch), stretch);
  (void)AddBorderlessButton(content->FindById(kColour), kColour, 0, -1);
  (void)AddPushButton(content->FindById(kFlipButton), kFlipButton, kFlipLabel, -1);
  if (CWidget* snap = content->FindById(kSnap)) {
    auto* toggle = new CTN4ToggleControl();
    if (toggle->Attach(snap, this, 0, 0, kSnap) != kResultSuccess || controls.Add(toggle) != kResultSuccess) {
      toggle->destroy(1);
    } else if (auto* label = dynamic_cast<CTxWidget*>(snap->FindById(CTN4ToggleControl::kLabelId))) {
      (void)label->SetText(CommandLabelText(kSnapLabelCommand), 1, 0);
      FitWidgetText(label, 0, 14.0f, 10.0f);
    }
  }
  if (CWidget* sets = content->FindById(kSetsButton)) {
    if (AddBorderlessButton(sets, kSetsButton, 0, -1) != nullptr) {
      if (auto* label = dynamic_cast<CTxWidget*>(sets->FindById(kSetsLabelChild))) {
        (void)label->SetText(TableText(kSetsLabel), 1, 0);
        (void)textWidgets.Add(label);
      }
      if (CWidget* shaded = sets->FindById(kShadedChild)) (void)textWidgets.Add(shaded);
    }
  }
  const vCString title = CommandLabelText(kTitleCommand);
  // An empty command label leaves the title as it was instead of blanking it.
  if (!title.IsEmpty()) (void)SetTitle(title);
  if (box != nullptr) (void)SetSize(-1, box->GetPosition().y + box->GetHeight() + 10, 0, 0);
  return kResultSuccess;
}

ResultCode CTN5PerspectiveToolPanel::Setup(int32_t, int32_t, int32_t, int32_t) {
  // Must be read before the switch to the perspective tool below, or the panel would bring back
  // its own tool on closing.
  previous_tool_id_ = AskInt(ui_msg::kGetCurrentToolId);
  // The move, perspective and warp tools are not recorded as the paint tool, so one remembered
  // earlier survives opening the dialog from any of them.
  if (previous_tool_id_ != kMoveTool && previous_tool_id_ != kPerspectiveToolId && previous_tool_id_ != kWarpTool) {
    if (CTN3UIManager* ui = GetAppUIManager()) ui->RememberPaintTool(previous_tool_id_);
  }
  (void)SendToBackboneFlagged(ui_msg::kCurrentToolChanged, this, kPerspectiveToolId, 0);
  // The pair carries the property's id in and its value out. RefreshControls has no case for the
  // mode grid, so this is where the grid gets its value, and a failed request leaves it untouched.
  ToolPropertyPair mode{kModeProperty, 0.0f};
  const int64_t asked = ParamFromPointer(&mode);
  if (SendToBackbone(kProperty, this, ParamLow(asked), ParamHigh(asked)) == kResultSuccess)
    SetControlValue(FindControl(kModeGrid), mode.value);
  // Frees the snapshot of an earlier Setup before taking a new one. It is written before the
  // guides are switched on below, so it records the state from before that change.
  delete snapshot_;
  snapshot_ = new vCMemFile();
  if (snapshot_ != nullptr) {
    const int64_t stream = ParamFromPointer(snapshot_);
    (void)SendToBackbone(kSnapshotWrite, this, ParamLow(stream), ParamHigh(stream));
    (void)snapshot_->Rewind();
  }
  // Read before the guides are forced on, because OnDismiss sends this value back. Guides that are
  // already shown need no message.
  saved_visibility_ = AskInt(kVisible);
  if (saved_visibility_ == 0) {
    int32_t shown = 1;
    const int64_t param = ParamFromPointer(&shown);
    (void)SendToBackboneFlagged(kVisible, this, ParamLow(param), ParamHigh(param));
  }
  point_mode_ = AskInt(kPointCount);
  // Starts as no selection, so if nobody fills the pair in, the stretch slider stays inactive.
  int32_t pair[2] = {-1, -1};
  const int64_t selection = ParamFromPointer(pair);
  (void)SendToBackbone(kSelection, this, ParamLow(selection), ParamHigh(selection));
  EnableStretch(pair[0], pair[1], 0);
  RefreshControls(-1, 0);
  return kResultSuccess;
}

// Both ends must be set for the slider to be active: (2, 5) enables it, (2, -1) does not. The
// value is read again only on enabling; a disabled slider keeps the one it last had.
void CTN5PerspectiveToolPanel::EnableStretch(int32_t low, int32_t high, int32_t redraw) {
  CTN3Control* stretch = FindControl(kStretch);
  if (stretch == nullptr) return;
  const int32_t enabled = low != -1 && high != -1 ? 1 : 0;
  (void)stretch->SetActive(enabled, 1, redraw);
  if (enabled != 0) RefreshControls(kStretch, redraw);
}

void CTN5PerspectiveToolPanel::RefreshControls(int32_t control_id, int32_t redraw) {
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    // A null entry counts as id -1. On a full refresh it passes the filter below but lands in the
    // default case, so the null pointer is not used.
    const int32_t id = control != nullptr ? control->GetControlId() : -1;
    if (control_id != -1 && id != control_id) continue;
    switch (id) {
      case kOpacity: {
        float opacity = 0.0f;
        const int64_t param = ParamFromPointer(&opacity);
        (void)SendToBackbone(kOpacityValue, this, ParamLow(param), ParamHigh(param));
        SetControlValue(control, opacity);
        break;
      }
      case kFirstDivisions:
      case kSecondDivisions: {
        int32_t divisions[2] = {0, 0};
        const int64_t param = ParamFromPointer(divisions);
        (void)SendToBackbone(kDivisions, this, ParamLow(param), ParamHigh(param));
        // The message always fills both counts, and each slider takes its own half: with {4, 6}
        // the first goes to 0.2 and the second to 0.3.
        SetControlValue(control, static_cast<float>(divisions[id == kFirstDivisions ? 0 : 1]) / 20.0f);
        break;
      }
      case kStretch: {
        float stretch = 0.0f;
        const int64_t param = ParamFromPointer(&stretch);
        (void)SendToBackbone(kStretchValue, this, ParamLow(param), ParamHigh(param));
        SetControlValue(control, stretch);
        break;
      }
      case kColour:
        if (auto* swatch = dynamic_cast<CCoWidget*>(control->GetWidget()))
          swatch->SetColour(static_cast<uint32_t>(AskInt(kColourValue)) | 0xFF000000u, 0);
        break;
      case kSnap:
        // Any non-zero answer becomes exactly 1.0, the value OnValueChanged compares against for
        // on.
        SetControlValue(control, AskInt(kSnapValue) != 0 ? 1.0f : 0.0f);
        break;
      case kPointTabs: {
        // Stored before the tab is moved. If the tab control reports that move, OnValueChanged
        // then finds the same number of points and sends no set-up.
        point_mode_ = AskInt(kPointCount);
        // Tabs count from 0 and points from 1, so 2 points select tab 1, while a count of 0, as
        // from an unanswered question, falls back to tab 0.
        SetControlValue(control, static_cast<float>(point_mode_ > 1 ? point_mode_ - 1 : 0));
        break;
      }
      default:
        break;
    }
  }
  if (redraw != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
}

// Does nothing for results other than Cancel. The stream is rewound again here because the reader
// starts wherever the position was left.
ResultCode CTN5PerspectiveToolPanel::OnEndRequest(int64_t result) {
  if (result == kPaneResultCancel && snapshot_ != nullptr) {
    (void)snapshot_->Rewind();
    const int64_t stream = ParamFromPointer(snapshot_);
    (void)SendToBackboneFlagged(kSnapshotRead, this, ParamLow(stream), ParamHigh(stream));
  }
  return kResultSuccess;
}

// Runs the same way for every result. Visibility is sent back even if it was on at the start,
// which also undoes a change made while the dialog was open.
ResultCode CTN5PerspectiveToolPanel::OnDismiss(int32_t, int32_t, int64_t) {
  if (CTN3UIManager* ui = GetAppUIManager()) ui->SetRememberedToolId(-1);
  const int64_t param = ParamFromPointer(&saved_visibility_);
  (void)SendToBackboneFlagged(kVisible, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CTN5PerspectiveToolPanel::OnDismissed(int64_t) {
  // -1 is the field's starting value and means that Setup has not recorded a tool, so there is
  // none to bring back.
  if (previous_tool_id_ != -1) (void)SendToBackboneFlagged(ui_msg::kCurrentToolChanged, this, previous_tool_id_, 0);
  if (CWindowBase* main = GetMainWindow()) {
    if (CBackdrop* backdrop = main->GetBackdrop()) backdrop->InvalidateExtent(1);
  }
  return kResultSuccess;
}

ResultCode CTN5PerspectiveToolPanel::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                               int32_t set) {
  switch (message) {
    case kColourChosen:
      if (const auto* record = PointerFromParam<const ColourRecord>(low, high)) {
        const uint32_t argb = OpaqueArgbOf(*record);
        Run(kSetColour, &argb);
      }
      return kResultSuccess;
    case kColourFromPane:
      // Accepts the colour only when the message names this panel as its sender, so colours sent
      // on behalf of others do not reach the guides.
      if (sender == this) {
        if (const auto* record = PointerFromParam<const ColourRecord>(low, high)) {
          const uint32_t argb = OpaqueArgbOf(*record);
          Run(kSetColour, &argb);
        }
      }
      return kResultSuccess;
    case kYesNoAnswer: {
      auto* prompt = dynamic_cast<CTN5Pane*>(sender);
      auto* tabs = dynamic_cast<CTN4TabControl*>(FindControl(kPointTabs));
      // Answers to other yes/no questions can arrive under the same message, so the prompt is
      // recognised by its title id before the tabs are touched.
      if (prompt == nullptr || prompt->titleStringId != kModeQuestion || tabs == nullptr) return kResultSuccess;
      // The tab has already moved by the time the question is asked, so this is the wanted mode.
      // With index 1, yes sends set-up 1, or 3 if Shift is down at this moment, and no selects tab
      // 1 - 1 = 0. point_mode_ is left alone here and follows when the tabs are refreshed.
      const int32_t index = tabs->GetSelectedIndex();
      if (JoinParam(low, high) == 1) {
        const int32_t shift = plat::IsAsyncKeyDown(plat::kVirtualKeyShift) ? 1 : 0;
        (void)SendToBackboneFlagged(kSetup, this, PointModeSetup(index + 1, shift), 0);
      } else {
        (void)tabs->SelectTab(1 - index, 1);
      }
      return kResultHandled;
    }
    case kSelection: {
      const auto* pair = PointerFromParam<const int32_t>(low, high);
      if (pair != nullptr) EnableStretch(pair[0], pair[1], 0);
      if (contentWidget != nullptr) (void)contentWidget->Refresh();
      return kResultSuccess;
    }
    case kOpacityValue:
      RefreshControls(kOpacity, 1);
      return kResultSuccess;
    case kColourValue:
      RefreshControls(kColour, 1);
      return kResultSuccess;
    case kSnapValue:
      RefreshControls(kSnap, 1);
      return kResultSuccess;
    // Laying out a set-up or applying a saved set can change the number of points, so the tabs and
    // point_mode_ are read again.
    case kSetup:
    case kApplySet:
      RefreshControls(kPointTabs, 1);
      return kResultSuccess;
    default:
      return CTN5Pane::OnMessage(message, sender, low, high, set);
  }
}

ResultCode CTN5PerspectiveToolPanel::OnControlPressed(CTN3Control* control, Point) {
  // PressHeldPast has to stay last in this test: it follows the press as time passes, and the
  // checks before it keep presses on other controls from being held up. A release within the limit
  // returns success.
  if (control == nullptr || control->GetControlId() != kColour || !PressHeldPast(kHoldMs)) return kResultSuccess;
  ColourRecord record = ColourRecordOfArgb(static_cast<uint32_t>(AskInt(kColourValue)));
  Run(kTriggerFloatingColour, &record);
  return 3;
}

ResultCode CTN5PerspectiveToolPanel::OnButton(CTN3Control* control, Point) {
  const int32_t id = control != nullptr ? control->GetControlId() : -1;
  if (id == kSetsButton) {
    vCArray<int32_t> disabled;
    // BuildSetsMenu runs while the arguments are evaluated, so the disabled list is already filled
    // when the menu receives its address.
    ShowMenuAtCorner(BuildSetsMenu(&disabled), kSetsMenu, control->GetWidget(), nullptr, &disabled, this);
  } else if (id == kColour) {
    ColourRecord record = ColourRecordOfArgb(static_cast<uint32_t>(AskInt(kColourValue)));
    Run(kShowPreciseColour, &record);
  } else if (id == kFlipButton) {
    // The set-up of its points without walls, for walls drawn by hand.
    if (point_mode_ == 1 || point_mode_ == 2) (void)SendToBackboneFlagged(kSetup, this, point_mode_ + 1, 0);
  }
  return kResultSuccess;
}

// Reuses one list but refills it at every opening, so sets saved or removed since then show up.
// The list remains the panel's; callers must not delete it.
CTextList* CTN5PerspectiveToolPanel::BuildSetsMenu(vCArray<int32_t>* disabled) {
  if (sets_menu_ == nullptr) {
    sets_menu_ = new CTextList();
    if (sets_menu_ == nullptr) return nullptr;
    sets_menu_->SetResourceId(kSetsMenu);
  }
  sets_menu_->Clear();
  for (CommandId command : {kSavePerspective, kManagePerspectiveSets})
    (void)sets_menu_->AddEntry(CommandLabelText(command), static_cast<int32_t>(command));
  for (int32_t entry : {kDivider, kSetupEntries[0], kSetupEntries[2], kDivider, kSetupEntries[1], kSetupEntries[3]})
    (void)sets_menu_->AddEntry(TableText(static_cast<uint32_t>(entry)), entry);
  const int32_t count = AskInt(kSetCount);
  if (count > 0) (void)sets_menu_->AddEntry(TableText(static_cast<uint32_t>(kDivider)), kDivider);
  for (int32_t i = 0; i < count; ++i) {
    // Made anew on each pass, so a set that is not answered cannot inherit the name or pointer of
    // the one before it and is skipped.
    AidSetQuery query;
    query.key = i;
    const int64_t param = ParamFromPointer(&query);
    (void)SendToBackbone(kSetAt, this, ParamLow(param), ParamHigh(param));
    if (query.set == nullptr || query.name.IsEmpty()) continue;
    (void)sets_menu_->AddEntry(query.name, static_cast<CPerspectiveManager*>(query.set)->id + kFirstSetEntry);
  }
  // With no saved sets there is nothing to manage, so that entry is disabled while saving remains
  // available.
  if (count == 0 && disabled != nullptr) {
    for (uint32_t command : {0xB2DFA193u, 0xB2DFA194u, 0xB2DFA195u}) (void)disabled->Add(static_cast<int32_t>(command));
  }
  return sets_menu_;
}

ResultCode CTN5PerspectiveToolPanel::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kSetsMenu) return kResultSuccess;
  for (int32_t i = 0; i < 4; ++i) {
    // The index i itself is the set-up number, so no further mapping is needed.
    if (value == kSetupEntries[i]) {
      (void)SendToBackboneFlagged(kSetup, this, i, 0);
      return kResultHandled;
    }
  }
  // The range admits only saved sets, and 107 becomes set 7 again. A command number widened with
  // its sign is negative and one widened without it exceeds the upper bound, so neither is taken
  // for a set.
  if (value >= kFirstSetEntry && value < 0x7FFFFFFF) {
    const int64_t id = value - kFirstSetEntry;
    (void)SendToBackboneFlagged(kApplySet, this, ParamLow(id), ParamHigh(id));
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN5PerspectiveToolPanel::OnValueChanged(CTN3Control* control, float value, int32_t) {
  const int32_t id = control != nullptr ? control->GetControlId() : -1;
  switch (id) {
    case kModeGrid: {
      ToolPropertyPair pair{kModeProperty, value};
      const int64_t param = ParamFromPointer(&pair);
      (void)SendToBackboneFlagged(kProperty, this, ParamLow(param), ParamHigh(param));
      break;
    }
    case kPointTabs: {
      const int32_t points = static_cast<int32_t>(value) + 1;
      // Stops a report of the mode already in force from laying out the perspective again and
      // discarding its walls.
      if (points == point_mode_) break;
      // Without walls there is nothing to lose, so the change goes out at once and keeps the
      // perspective free of walls: two points send 3. Otherwise the tab stays where it is until
      // kYesNoAnswer arrives.
      if (AskInt(kWallCount) == 0) {
        (void)SendToBackboneFlagged(kSetup, this, points + 1, 0);
        break;
      }
      CTN3UIManager* ui = GetAppUIManager();
      if (ui == nullptr) break;
      CTN3YesNoDialogSetup question;
      question.title_string_id = kModeQuestion;
      question.message_text = TableText(kModeQuestionText);
      // The table text marks its line breaks with an at sign.
      question.message_text.ReplaceChar(u'@', u'\n');
      const int64_t address = ParamFromPointer(&question);
      // The question is the dialog's own: the dialog stays open under it.
      ui->SetKeepSolo();
      (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
      break;
    }
    case kSnap: {
      const int32_t on = value == 1.0f ? 1 : 0;
      Run(kSetSnap, &on);
      break;
    }
    case kOpacity:
      Run(kSetOpacity, &value);
      break;
    case kFirstDivisions:
    case kSecondDivisions: {
      // The message sets both counts together, so the current pair is read first and only this
      // slider's half replaced. From {4, 6}, the second slider at 0.5 sends {4, 10}; skipping the
      // read would set the other count to 0.
      int32_t divisions[2] = {0, 0};
      const int64_t asked = ParamFromPointer(divisions);
      (void)SendToBackbone(kDivisions, this, ParamLow(asked), ParamHigh(asked));
      divisions[id == kFirstDivisions ? 0 : 1] = DivisionsOf(value);
      (void)SendToBackboneFlagged(kDivisions, this, ParamLow(asked), ParamHigh(asked));
      break;
    }
    case kStretch: {
      const int64_t param = ParamFromPointer(&value);
      (void)SendToBackboneFlagged(kStretchValue, this, ParamLow(param), ParamHigh(param));
      break;
    }
    default:
      break;
  }
  return kResultSuccess;
}
