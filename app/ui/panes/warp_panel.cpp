/*
 * Runs the warp tool's dialog: it makes the warp tool current while open, moves values between its
 * controls and the tool, and shows and changes the tool's preset. Setup first checks the current
 * layer, then notes the tool in use and switches; OnEndRequest commits or drops the warp, and
 * OnDismiss brings the earlier tool back and forgets the warp tool. Values travel as property
 * pairs through the backbone, and one table ties each control to its property. SyncFromTool reads
 * the tool into the controls, OnValueChanged writes the other way. The warp tool is only borrowed,
 * and a null pointer to it means there is nothing to commit or restore.
 */
#include "app/ui/panes/warp_panel.h"

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/document/resource_collection.h"
#include "app/layers/layer_base.h"
#include "app/tools/warp/warp_tool.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/slider.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/pods/pod_tool_picker.h"
#include "app/ui/preset_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"

namespace warp_panel {

namespace {

// Each row holds the control, the tool property, whether its zero lies in the middle, and the
// label string. A property of 0 ties the control to nothing, so it is neither read nor sent; a
// label of 0 leaves the slider without one.
constexpr WarpControl kControls[] = {
    {kSizeSlider, 0xB2D05E64u, 0, 0xB2D05E64u},   {kPressureSlider, 0xB2D05E34u, 0, 0xB2D05E34u},
    {kHardnessSlider, 0xB2D05E6Fu, 0, 0xB2D05E6Fu}, {kSpareSlider, 0, 0, 0},
    {kMoveSlider, 150177u, 0, 156014u},            {kExpandSlider, 150178u, 1, 156015u},
    {kSwirlSlider, 150179u, 1, 156016u},           {kRestoreToggle, kRestoreProperty, 0, 0},
};

}  // namespace

// Null means the control is not in the table; callers skip such controls.
const WarpControl* FindWarpControl(int32_t control) {
  for (const WarpControl& row : kControls) {
    if (row.control == control) return &row;
  }
  return nullptr;
}

// Stretches a centred control's 0 to 1 onto -1 to 1: 0.25 gives -0.5 and 0.5 gives 0. Other
// controls send their position as it is.
float WarpValueOf(const WarpControl& row, float position) { return row.centred != 0 ? 2.0f * position - 1.0f : position; }

}  // namespace warp_panel

namespace {

using namespace warp_panel;

// Must stay the sum of kFirstToolId and kWarpToolIndex (4900 + 26), since CommandOfToolId works
// the index back out of the id.
constexpr int32_t kWarpToolId = 4926;
constexpr int32_t kFirstToolId = 4900;
constexpr int32_t kWarpToolIndex = 26;
constexpr uint32_t kPropertyMessage = 0xFF001076u;
constexpr uint32_t kToolReset = 0xFF001079u;
constexpr uint32_t kCurrentLayerIndex = 0xFF001004u;
constexpr uint32_t kLayerHiddenNotice = 0xFF0010D1u;
constexpr uint32_t kLayerLockedNotice = 0xFF0010D8u;
constexpr uint32_t kYesNoAnswer = 0xFF00113Du;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr CommandId kRasteriseSpecificLayer = 0xB2DFA1B1u;
constexpr int32_t kYesLabel = static_cast<int32_t>(0xB2D05E0Fu);
constexpr int32_t kNoLabel = static_cast<int32_t>(0xB2D05E0Eu);
constexpr float kNameSize = 16.0f;
constexpr float kSmallestNameSize = 10.0f;
// The preset menu leaves out what makes no sense inside the dialog.
constexpr int32_t kLeftOut[] = {static_cast<int32_t>(0xB2DFA175u), static_cast<int32_t>(0xB2DFA17Cu),
                                static_cast<int32_t>(0xB2DFA17Du), static_cast<int32_t>(0xB2DFA0C3u)};

int32_t WarpCommand() { return static_cast<int32_t>(ToolIndexToCommand(kWarpToolIndex)); }

// Tool 4926 gives index 26 and is accepted; 4899 and 4927 fall outside and give -1, as does an
// index that has no command.
int32_t CommandOfToolId(int32_t tool_id) {
  const int32_t index = tool_id - kFirstToolId;
  if (index < 0 || index > kWarpToolIndex) return -1;
  const CommandId command = ToolIndexToCommand(index);
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

// Null while there is no UI manager, so callers have to check.
CTN3PresetManager* Presets() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetPresetManager() : nullptr;
}

// The control gets the address of this function's own parameter, which is valid only until the
// call returns.
void SendValue(CTN3Control* control, vCCmdTarget* from, float value) {
  const int64_t param = ParamFromPointer(&value);
  (void)control->HandleMessage(control_msg::kSetValue, from, ParamLow(param), ParamHigh(param), 1);
}

}  // namespace

CTN5WarpToolPanel::CTN5WarpToolPanel() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateId;
  deleteWhenClosed = 1;
  dialog = 1;
  hasButtonBar = 1;
  buttonBarButtons = 3;
  altButtonLabels = 1;
  hasCloseButton = 0;
  setsSoloMode = 1;
  animate = 0;
}

// The list is made on the first opening of the preset menu; deleting null when it was never opened
// does nothing.
CTN5WarpToolPanel::~CTN5WarpToolPanel() { delete preset_menu_; }

// Creates the controls on the widgets the layout has; a widget that is missing is passed over and
// the rest of the panel still works.
ResultCode CTN5WarpToolPanel::Build(int32_t, int32_t) {
  if (CTN3UIManager* ui = GetAppUIManager()) {
    vCString title = ui->LoadStringById(kShowWarpPanel);
    // The title is the menu command's text without its trailing dots, so "Name..." becomes "Name".
    // The length is tested first because a shorter text has no three characters to compare.
    if (title.GetLength() >= 3 && title.Right(3) == vCString(u"...")) title = title.Left(title.GetLength() - 3);
    if (!title.IsEmpty()) (void)SetTitle(title);
  }
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultSuccess;
  if (CWidget* widget = content->FindById(kRestoreToggle)) {
    auto* toggle = new CTN4ToggleControl();
    if (toggle != nullptr &&
        (toggle->Attach(widget, this, 0, 0, -1) != kResultSuccess || controls.Add(toggle) != kResultSuccess)) {
      // A toggle that could not be attached or listed would have no owner, so it is destroyed
      // here.
      toggle->destroy(1);
    }
  }
  // Relies on the slider ids from kSizeSlider to kSwirlSlider being consecutive; an id without a
  // widget or a table row is skipped.
  for (int32_t id = kSizeSlider; id <= kSwirlSlider; ++id) {
    CWidget* widget = content->FindById(id);
    const WarpControl* row = FindWarpControl(id);
    if (widget == nullptr || row == nullptr) continue;
    CTN4SliderCreator creator(-1, 1, 1, 0.0f, 1.0f);
    if (row->label != 0) GetResourceString(creator.label, row->label, 0);
    // The scale reads -100 to 100, but the panel still handles the position as 0 to 1, which
    // WarpValueOf expects.
    if (row->centred != 0) {
      creator.percent = 0;
      creator.minimum = -100.0f;
      creator.maximum = 100.0f;
      creator.centred = 1;
    }
    (void)AddSlider(widget, creator);
  }
  preset_area_ = content->FindById(kPresetArea);
  if (preset_area_ != nullptr) {
    if (AddBorderlessButton(preset_area_, -1, 1, -1) == nullptr) {
      // Without its button the area is given up: UpdatePresetArea then returns at once and
      // OnButton matches no widget.
      preset_area_ = nullptr;
    } else {
      for (int32_t id : {kPresetName, kShadedChild}) {
        if (CWidget* text = preset_area_->FindById(id)) (void)textWidgets.Add(text);
      }
    }
  }
  return kResultSuccess;
}

// Every refusal returns before the current tool is touched and before previous_tool_id_ is noted,
// so a refused opening changes no tool. The order of the checks decides what the user hears: a
// layer both hidden and locked is reported only as hidden.
ResultCode CTN5WarpToolPanel::Setup(int32_t, int32_t, int32_t, int32_t) {
  CCanvas* canvas = nullptr;
  const int64_t asked = ParamFromPointer(&canvas);
  (void)SendToBackbone(kMessageWarpAskCanvas, this, ParamLow(asked), ParamHigh(asked));
  // The variable stays null when nobody answers; without a canvas the panel is set up but takes no
  // tool.
  if (canvas == nullptr) return kResultSuccess;
  int32_t index = -1;
  const int64_t at = ParamFromPointer(&index);
  (void)SendToBackbone(kCurrentLayerIndex, this, ParamLow(at), ParamHigh(at));
  CLayerBase* layer = canvas->layerManager.GetLayer(index);
  if (layer == nullptr) return kResultHandled;
  if (layer->visible == 0) {
    (void)SendToUIManagerFlagged(kLayerHiddenNotice, this, 0, 0);
    return kResultHandled;
  }
  // Either kind of lock is enough to refuse, and both give the same notice.
  if (layer->lockAll != 0 || layer->preservePixels != 0) {
    (void)SendToUIManagerFlagged(kLayerLockedNotice, this, 0, 0);
    return kResultHandled;
  }
  // Only a paint layer can be warped. For another type the user is asked whether to rasterise it,
  // and this opening ends here; a yes arrives in OnMessage, which opens the panel anew.
  if (layer->layerType != kLayerTypePaint) {
    CTN3UIManager* ui = GetAppUIManager();
    if (ui == nullptr) return kResultHandled;
    CTN3YesNoDialogSetup question;
    question.title_string_id = kRasteriseQuestion;
    GetResourceString(question.message_text, kRasteriseText, 0);
    // The string marks its line breaks with @.
    question.message_text.ReplaceChar(u'@', u'\n');
    question.first_button_label = kYesLabel;
    question.second_button_label = kNoLabel;
    // The setup record lives on the stack, so its address is good only while the command runs.
    const int64_t address = ParamFromPointer(&question);
    (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
    return kResultHandled;
  }
  int32_t tool_id = -1;
  const int64_t current = ParamFromPointer(&tool_id);
  (void)SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(current), ParamHigh(current));
  // Has to be read before the switch below; afterwards the answer would be the warp tool itself
  // and OnDismiss could not bring the earlier one back.
  previous_tool_id_ = tool_id;
  if (CTN3UIManager* ui = GetAppUIManager()) ui->RememberPaintTool(tool_id);
  (void)SendToBackboneFlagged(ui_msg::kCurrentToolChanged, this, kWarpToolId, 0);
  // Cleared first so that an unanswered query leaves null and not an old pointer. Asked after the
  // switch, because the current tool is the warp tool only from then on.
  warp_tool_ = nullptr;
  const int64_t tool = ParamFromPointer(&warp_tool_);
  (void)SendToBackbone(ui_msg::kGetCurrentTool, this, ParamLow(tool), ParamHigh(tool));
  (void)SyncFromTool(-1, 0);
  (void)UpdatePresetArea(nullptr, 1);
  return kResultSuccess;
}

// Commits with 1 for OK and 0 for any other result. This has to happen before OnDismiss clears
// warp_tool_; on null the cast gives null and nothing is committed.
ResultCode CTN5WarpToolPanel::OnEndRequest(int64_t result) {
  auto* warp = dynamic_cast<CWarpTool*>(warp_tool_);
  if (warp != nullptr && warp->GetToolId() == kWarpToolId) (void)warp->Commit(result == kPaneResultOK ? 1 : 0);
  return kResultSuccess;
}

ResultCode CTN5WarpToolPanel::OnDismiss(int32_t, int32_t, int64_t) {
  // Takes back what RememberPaintTool stored in Setup.
  if (CTN3UIManager* ui = GetAppUIManager()) ui->SetRememberedToolId(-1);
  // Switches back only if Setup got as far as taking a tool and the earlier tool's id was known.
  if (warp_tool_ != nullptr && previous_tool_id_ != -1)
    (void)SendToBackboneFlagged(ui_msg::kCurrentToolChanged, this, previous_tool_id_, 0);
  warp_tool_ = nullptr;
  return kResultSuccess;
}

ResultCode CTN5WarpToolPanel::OnDismissed(int64_t) {
  if (CWindowBase* main = GetMainWindow()) {
    // Once the dialog is gone, the main window's backdrop is invalidated so that it is drawn
    // again.
    if (CBackdrop* backdrop = main->GetBackdrop()) backdrop->InvalidateExtent(1);
  }
  return kResultSuccess;
}

ResultCode CTN5WarpToolPanel::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  switch (message) {
    case kPropertyMessage: {
      // The size is the one property followed here, so its slider keeps up when the size changes
      // elsewhere. Changes to the others wait for a full sync.
      const auto* pair = PointerFromParam<const ToolPropertyPair>(low, high);
      if (pair != nullptr && pair->id == 0xB2D05E64u) (void)SyncFromTool(kSizeSlider, 1);
      return kResultSuccess;
    }
    case kToolReset:
      // After a reset the values are no preset's, so the area goes back to the no-preset text and
      // every control is read again.
      if (IsShown()) {
        (void)UpdatePresetArea(nullptr, 0);
        (void)SyncFromTool(-1, 1);
      }
      return kResultSuccess;
    case ui_msg::kToolSettingChanging: {
      // The parameter is the tool whose settings change; it is compared by address, so another
      // tool's change leaves the panel alone.
      if (!IsShown() || warp_tool_ == nullptr || PointerFromParam<void>(low, high) != static_cast<void*>(warp_tool_))
        return kResultSuccess;
      // The sender is the preset when one is being applied. Anything else gives null, which shows
      // the no-preset text and leaves the controls as they are.
      const auto* applied = dynamic_cast<const CTN3ToolPreset*>(sender);
      (void)UpdatePresetArea(applied, 0);
      if (applied != nullptr) (void)SyncFromTool(-1, 1);
      return kResultSuccess;
    }
    case kYesNoAnswer: {
      auto* prompt = dynamic_cast<CTN5Pane*>(sender);
      // Other yes/no prompts answer with the same message, so this one is recognised by its
      // title's id. Only an answer of 1 goes on.
      if (prompt == nullptr || prompt->titleStringId != kRasteriseQuestion || JoinParam(low, high) != 1)
        return kResultSuccess;
      CTN3UIManager* ui = GetAppUIManager();
      if (ui == nullptr) return kResultSuccess;
      // The layer's index is asked for again because the question was put in an earlier call that
      // kept none.
      int32_t index = -1;
      const int64_t at = ParamFromPointer(&index);
      (void)SendToBackbone(kCurrentLayerIndex, this, ParamLow(at), ParamHigh(at));
      (void)ui->ExecuteCommand(kRasteriseSpecificLayer, index, 0, this, 0);
      // Must follow the rasterising, or Setup would find the same layer type and ask the question
      // again.
      return ui->ExecuteCommand(kShowWarpPanel, 0, 0, this, 0);
    }
    default:
      return CTN5Pane::OnMessage(message, sender, low, high, set);
  }
}

// Reads the tool's values into the controls, one control by its id or all of them with -1. A
// control whose property nobody answers keeps its value.
ResultCode CTN5WarpToolPanel::SyncFromTool(int32_t control_id, int32_t refresh) {
  for (int32_t i = 0; i < controls.count; ++i) {
    CTN3Control* control = controls.data[i];
    const WarpControl* row = control != nullptr ? FindWarpControl(control->GetControlId()) : nullptr;
    if (row == nullptr || row->property == 0 || (control_id != -1 && control_id != row->control)) continue;
    ToolPropertyPair pair{row->property, 0.0f};
    const int64_t param = ParamFromPointer(&pair);
    // The tool answers every property as its control's position, the
    // centred ones too.
    if (SendToBackbone(kPropertyMessage, this, ParamLow(param), ParamHigh(param)) != kResultSuccess) continue;
    SendValue(control, this, pair.value);
    // The toggle also decides whether the three detail sliders can be used, so they follow it
    // here. Their refresh is held back, as the whole content is refreshed at most once, after the
    // loop.
    if (row->control == kRestoreToggle) EnableDetailSliders(pair.value == 1.0f ? 1 : 0, 0);
  }
  if (refresh != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
  return kResultSuccess;
}

// Switches the move, expand and swirl sliders together; one that was never built is skipped.
void CTN5WarpToolPanel::EnableDetailSliders(int32_t enable, int32_t refresh) {
  for (int32_t id : {kMoveSlider, kExpandSlider, kSwirlSlider}) {
    if (CTN3Control* control = FindControl(id)) (void)control->SetActive(enable != 0 ? 1 : 0, 1, 0);
  }
  if (refresh != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
}

ResultCode CTN5WarpToolPanel::OnValueChanged(CTN3Control* control, float value, int32_t) {
  if (control == nullptr) return kResultSuccess;
  // A value set by hand is no preset's any more.
  (void)UpdatePresetArea(nullptr, 0);
  const WarpControl* row = FindWarpControl(control->GetControlId());
  // The preset's name has already been dropped at this point, also for a control that has no
  // property to send.
  if (row == nullptr || row->property == 0) return kResultSuccess;
  if (row->control == kRestoreToggle) EnableDetailSliders(value == 1.0f ? 1 : 0, 1);
  // Only this direction converts: a centred slider at 0.75 is sent as 0.5, while SyncFromTool gets
  // 0.75 back and sets it unchanged.
  ToolPropertyPair pair{row->property, WarpValueOf(*row, value)};
  const int64_t param = ParamFromPointer(&pair);
  (void)SendToBackboneFlagged(kPropertyMessage, this, ParamLow(param), ParamHigh(param));
  return kResultSuccess;
}

ResultCode CTN5WarpToolPanel::OnButton(CTN3Control* control, Point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  CTN3PresetManager* presets = Presets();
  // The preset area is the one button that does anything here; a press on another control ends at
  // this test.
  if (widget == nullptr || widget != preset_area_ || presets == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  // Made once and filled again at each opening; the destructor frees it.
  if (preset_menu_ == nullptr) preset_menu_ = new CTextList();
  if (preset_menu_ == nullptr) return kResultSuccess;
  vCArray<int32_t> leave_out;
  for (int32_t id : kLeftOut) (void)leave_out.Add(id);
  vCArray<int32_t> disabled;
  // Fills the list and gathers the ids to be greyed; if that fails, no menu opens.
  if (presets->BuildPresetMenu(WarpCommand(), preset_menu_, &disabled, &leave_out) != kResultSuccess) return kResultSuccess;
  // The menu is placed at the area's top right corner, turned into screen coordinates and raised
  // by one pixel.
  Point corner{widget->GetWidth(), 0};
  widget->LocalToScreen(&corner);
  corner.y -= 1;
  CTN3MenuInfo info;
  info.menu_list = preset_menu_;
  info.menu_resource_id = preset_menu_->GetResourceId();
  info.disabled_ids = &disabled;
  info.position = corner;
  (void)menus->ShowPopupMenu(&info, this);
  return kResultSuccess;
}

// Serves two kinds of list. From the preset menu itself the value is a command to run; from any
// other list the id and value name a group and an item in the preset collection.
ResultCode CTN5WarpToolPanel::OnMenuChoice(int32_t text_list_id, int64_t value) {
  CTN3PresetManager* presets = Presets();
  CTN3ResourceCollection* collection = presets != nullptr ? presets->GetToolPresetCollection(WarpCommand(), 1) : nullptr;
  if (text_list_id == preset_menu::kListId) {
    if (collection != nullptr) (void)collection->ReleasePoolEntries();
    // The preset commands run as the menu would run them; the warp tool is
    // the current tool they act on.
    if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(static_cast<CommandId>(value), 0, 0, this, 0);
    return kResultHandled;
  }
  if (collection != nullptr) {
    // Both numbers carry an offset of 100: list 103 with value 105 means key 3, item 5.
    const int32_t key = text_list_id - 100;
    const int32_t index = static_cast<int32_t>(value) - 100;
    (void)collection->SetCurrentItem(key, index);
    // The handler is optional. It runs after the item has become current, and the pool entries are
    // released only when it is done.
    if (ResourceItemChosenHandler chosen = collection->GetItemChosenHandler()) (void)chosen(collection, key, index);
    (void)collection->ReleasePoolEntries();
  }
  return kResultHandled;
}

// A given preset is shown as it is. With null, from_tool decides: not 0 looks up the tool's
// current preset and reads its file, 0 shows the no-preset text and the tool's own icon.
ResultCode CTN5WarpToolPanel::UpdatePresetArea(const CTN3ToolPreset* preset, int32_t from_tool) {
  if (preset_area_ == nullptr) return kResultSuccess;
  // Holds the preset only if this call opened it, so that the delete at the end never frees one
  // passed in by the caller.
  CTN3ToolPreset* opened = nullptr;
  if (from_tool != 0 && preset == nullptr && warp_tool_ != nullptr && warp_tool_->SupportsPresets() != 0) {
    CTN3PresetManager* presets = Presets();
    CTN3ResourceCollection* collection =
        presets != nullptr ? presets->GetToolPresetCollection(CommandOfToolId(warp_tool_->GetToolId()), 1) : nullptr;
    vCString current;
    if (collection != nullptr) collection->GetLabel(current);
    // The collection's label serves as the file's path; an empty one means no preset is current.
    if (!current.IsEmpty()) {
      const vCFRef file(current);
      opened = OpenToolPresetFile(&file);
      // A file that cannot be read is dropped, and preset stays null, so the area falls back to
      // the no-preset text.
      if (opened != nullptr && ReadToolPreset(opened, &file, 0) != kResultSuccess) {
        delete opened;
        opened = nullptr;
      }
      preset = opened;
    }
  }
  vCString name;
  if (preset != nullptr) {
    preset->GetName(name);
  } else {
    GetResourceString(name, kNoPresetText, 0);
  }
  if (auto* label = dynamic_cast<CTxWidget*>(preset_area_->FindById(kPresetName))) {
    (void)label->SetText(name, 1, 0);
    // Lets the text shrink from size 16 to no less than 10, so that a long name can fit.
    FitWidgetText(label, 0, kNameSize, kSmallestNameSize);
  }
  if (auto* picture = dynamic_cast<CImWidget*>(preset_area_->FindById(kPresetPicture));
      picture != nullptr && picture->GetImage() != nullptr) {
    CImage* source = preset != nullptr ? const_cast<CImage*>(preset->GetIcon()) : nullptr;
    const int32_t command = preset != nullptr ? preset->GetTool() : WarpCommand();
    const int32_t icon = ToolPickerIconOf(static_cast<CommandId>(command));
    // A preset without an icon of its own borrows the icon of its tool; 0 means the tool has none.
    if (source == nullptr && icon != 0) source = LoadImageResource(icon, nullptr, nullptr);
    // Emptied first, since merging a new icon over the old one would let the old one show through.
    // With no icon at all the picture stays empty.
    CImNav cleared(picture->GetImage());
    if (cleared.IsValid()) cleared.Fill(0);
    if (source != nullptr) (void)(preset != nullptr ? CopyImageInto(picture->GetImage(), source, 1)
                                                    : MergeImageOver(picture->GetImage(), source));
    (void)picture->UpdateAndInvalidate(0);
  }
  // Must come last: the name and the icon used above may belong to this preset.
  delete opened;
  return kResultSuccess;
}
