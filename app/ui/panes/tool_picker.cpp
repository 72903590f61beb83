/*
 * Builds a grid of tool buttons from an image list and keeps the lit button and the preset label
 * in step with the current tool. Build makes the widgets once, and Setup then fills in the label
 * and the highlight. Later changes arrive through OnMessage, which passes them to HighlightTool
 * and UpdatePresetLabel. Those two ask the backbone for the current tool when they need it, so the
 * picker stores no current tool itself. Tool buttons act through the command set on them, while
 * OnButton deals only with the preset area.
 */
#include "app/ui/panes/tool_picker.h"

#include "app/document/resource_collection.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_bar.h"
#include "app/ui/preset_manager.h"
#include "app/ui/tool_preset.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace tool_picker;

constexpr int32_t kFirstToolId = 4900;
// Inclusive, so ids 4900 to 4926 are accepted.
constexpr int32_t kLastToolIndex = 26;
constexpr float kLabelSize = 14.0f;
constexpr float kSmallestLabelSize = 10.0f;

// The select command of a tool id, -1 for an id no command stands for.
int32_t CommandOfToolId(int32_t tool_id) {
  // An id of -1, left by an unanswered query, gives index -4901 and falls out at the range check.
  const int32_t index = tool_id - kFirstToolId;
  if (index < 0 || index > kLastToolIndex) return -1;
  const CommandId command = ToolIndexToCommand(index);
  return command == kNoCommand ? -1 : static_cast<int32_t>(command);
}

}  // namespace

CTN5ToolPicker::CTN5ToolPicker() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  panelStateId = kPanelStateId;
  deleteWhenClosed = 1;
  hasButtonBar = 0;
}

CTN5ToolPicker::~CTN5ToolPicker() { tool_buttons_.Free(); }

ResultCode CTN5ToolPicker::Build(int32_t, int32_t) {
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultSuccess;
  preset_label_ = dynamic_cast<CTxWidget*>(content->FindById(kPresetLabel));
  // Where the button grid starts: 1 without a preset area, otherwise one below it. An area at y 0
  // with height 30 gives 31.
  int32_t top = 1;
  if (preset_label_ != nullptr) {
    CWidget* area = preset_label_->GetParent();
    if (area != nullptr && AddBorderlessButton(area, -1, 1, -1) != nullptr) {
      (void)textWidgets.Add(preset_label_);
      top = area->GetPosition().y + area->GetHeight() + 1;
    } else {
      // Clearing the label switches the preset display off for good, since UpdatePresetLabel
      // returns at once without it.
      preset_label_ = nullptr;
    }
  }
  vCImageList8* pictures = LoadImageList8(kToolPictures, nullptr, nullptr);
  int32_t x = kMargin;
  int32_t y = kMargin;
  if (pictures != nullptr) {
    int32_t in_row = 0;
    const int32_t count = pictures->GetCount();
    for (int32_t i = 0; i < count; ++i) {
      CImage8* picture = pictures->GetAt(i);
      const int32_t image_id = picture != nullptr ? picture->GetResourceId() : 0;
      // Skipped before x and in_row advance, so the left-out picture leaves no hole in its row.
      if (image_id == kLeftOutPicture) continue;
      CWidget* cell = CreateWidgetByName(vCString(kCellName), nullptr);
      if (cell == nullptr) continue;
      if (content->AddChild(cell, 0) != kResultSuccess) {
        // The content did not take the cell, so it has to be destroyed here.
        cell->destroy(1);
        continue;
      }
      if (auto* icon = dynamic_cast<CMaskWidget*>(cell->GetChildCount() > 0 ? cell->GetChild(0) : nullptr)) {
        (void)icon->SetImageList(pictures);
        (void)icon->SetImageIndex(i, 0, 0);
      }
      auto* button = new CTN3PushButton();
      if (button == nullptr || button->Attach(cell, this, 0, 0, -1) != kResultSuccess) {
        if (button != nullptr) button->destroy(1);
        continue;
      }
      // The command follows from the picture's resource id, not from its position, so reordering
      // the image list cannot pair a button with the wrong tool.
      button->SetCommand(ToolIconCommand(image_id), 1);
      if (controls.Add(button) != kResultSuccess) {
        button->destroy(1);
        continue;
      }
      (void)tool_buttons_.Add(button);
      cell->AddEventMask(cell->GetEventMask(), 1);
      (void)cell->SetPosition(x, top + y, 0);
      ++in_row;
      // The row closes after five buttons or at the last picture, whichever comes first.
      if (in_row >= kColumns || i == count - 1) {
        x = kMargin;
        y += cell->GetHeight() + kGap;
        in_row = 0;
      } else {
        x += cell->GetWidth() + kGap;
      }
    }
    // A last row the left-out picture ended early still takes its height.
    if (x != kMargin && tool_buttons_.count > 0) {
      if (CWidget* last = tool_buttons_.data[tool_buttons_.count - 1]->GetWidget()) y += last->GetHeight() + kGap;
    }
  }
  (void)SetSize(-1, top + y + kGap, 0, 0);
  return kResultSuccess;
}

ResultCode CTN5ToolPicker::Setup(int32_t, int32_t, int32_t, int32_t) {
  (void)UpdatePresetLabel(nullptr, 0, 1);
  (void)HighlightTool(-1, 0);
  return kResultSuccess;
}

ResultCode CTN5ToolPicker::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  switch (message) {
    case ui_msg::kCurrentToolChanged:
      // The menu bar's pop-up has done its work once a tool is chosen.
      if (solo != 0) return Dismiss(1, 1, 0);
      // A hidden picker skips the label, which may mean opening a preset file, but still moves its
      // highlight. The label is not refreshed here, as HighlightTool is asked to refresh the
      // content.
      if (IsShown()) (void)UpdatePresetLabel(nullptr, 0, 1);
      (void)HighlightTool(CommandOfToolId(low), 1);
      return kResultSuccess;
    case ui_msg::kToolSettingChanging:
      // A sender that is not a preset casts to null and shows the no-preset text. With from_tool
      // at 0 the area keeps its dimmed or active state.
      if (IsShown()) (void)UpdatePresetLabel(dynamic_cast<const CTN3ToolPreset*>(sender), 1, 0);
      return kResultSuccess;
    case ui_msg::kPaintingOpened:
      if (IsShown()) (void)UpdatePresetLabel(nullptr, 1, 1);
      return kResultSuccess;
    default:
      return CTN5Pane::OnMessage(message, sender, low, high, set);
  }
}

ResultCode CTN5ToolPicker::HighlightTool(int32_t command, int32_t refresh) {
  if (command == -1) {
    // The backbone writes its answer through this address, and -1 remains if nothing answers.
    int32_t tool_id = -1;
    const int64_t answer = ParamFromPointer(&tool_id);
    (void)SendToBackbone(ui_msg::kGetCurrentToolId, this, ParamLow(answer), ParamHigh(answer));
    command = CommandOfToolId(tool_id);
  }
  // A tool without a command leaves the previous button lit.
  if (command == -1) return kResultSuccess;
  for (int32_t i = 0; i < tool_buttons_.count; ++i) {
    CTN3PushButton* button = tool_buttons_.data[i];
    if (static_cast<int32_t>(button->GetCommand()) == command) {
      (void)button->ForceHighlight(1, 1, 1);
    } else {
      (void)button->ReleaseHighlight();
    }
  }
  if (refresh != 0 && contentWidget != nullptr) (void)contentWidget->Refresh();
  return kResultSuccess;
}

ResultCode CTN5ToolPicker::UpdatePresetLabel(const CTN3ToolPreset* preset, int32_t refresh, int32_t from_tool) {
  if (preset_label_ == nullptr) return kResultSuccess;
  CToolBase* tool = nullptr;
  const int64_t answer = ParamFromPointer(&tool);
  (void)SendToBackbone(ui_msg::kGetCurrentTool, this, ParamLow(answer), ParamHigh(answer));
  // Holds only a preset loaded here, so the delete below never touches one the caller passed in.
  CTN3ToolPreset* opened = nullptr;
  // A preset passed in wins over from_tool, and the area is then left as it is.
  if (from_tool != 0 && preset == nullptr) {
    CWidget* area = preset_label_->GetParent();
    if (tool != nullptr && tool->SupportsPresets() != 0) {
      if (area != nullptr) {
        area->SetOpacity(255, 0);
        area->SetActive(1);
      }
      CTN3UIManager* ui = GetAppUIManager();
      CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
      CTN3ResourceCollection* collection =
          presets != nullptr ? presets->GetToolPresetCollection(CommandOfToolId(tool->GetToolId()), 1) : nullptr;
      vCString current;
      if (collection != nullptr) collection->GetLabel(current);
      // An empty label means no preset is in use. The area stays active, and the no-preset text is
      // shown.
      if (!current.IsEmpty()) {
        const vCFRef file(current);
        opened = OpenToolPresetFile(&file);
        preset = opened;
      }
    } else if (area != nullptr) {
      area->SetOpacity(kDimmedOpacity, 0);
      area->SetActive(0);
    }
  }
  vCString name;
  if (preset != nullptr) preset->GetName(name);
  if (preset == nullptr) GetResourceString(name, kNoPresetText, 0);
  // Must come after GetName, because preset may point to this same object.
  delete opened;
  (void)preset_label_->SetText(name, 1, 0);
  // Runs after SetText so that the new name is the one fitted, at a size between 14 and 10.
  FitWidgetText(preset_label_, 0, kLabelSize, kSmallestLabelSize);
  if (refresh != 0) (void)preset_label_->Refresh();
  return kResultSuccess;
}

ResultCode CTN5ToolPicker::OnButton(CTN3Control* control, Point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr || widget->GetResourceId() != kPresetArea) return kResultSuccess;
  CTN3UIManager* ui = GetAppUIManager();
  CTN3PresetManager* presets = ui != nullptr ? ui->GetPresetManager() : nullptr;
  if (presets == nullptr) return kResultSuccess;
  // The area's top right corner, turned into screen coordinates for the menu. An unscaled area 120
  // wide at screen position (300, 200) gives (420, 200).
  Point corner{widget->GetWidth(), 0};
  widget->LocalToScreen(&corner);
  return presets->ShowPresetMenu(&corner);
}

ResultCode CTN5ToolPicker::OnShadeChanged(int32_t shade) {
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (auto* tinted = dynamic_cast<CCoWidget*>(content != nullptr ? content->FindById(kShadedChild) : nullptr))
    tinted->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
  return kResultSuccess;
}
