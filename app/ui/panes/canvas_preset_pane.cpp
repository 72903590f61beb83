/*
 * Shows canvas presets as a grid of cells with rendered paper samples and acts on the one clicked.
 * BuildExtras makes a standalone preview canvas, and RenderPreset puts one preset after another on
 * it and draws a sample into the cell's picture, so cells built without that canvas stay without a
 * sample. The modal flag decides what a click does: a modeless pane applies the preset to the
 * painting through the manager, while a modal one loads it into loaded_ and leaves the painting
 * alone. The menu's colour and grain entries split the same way.
 */
#include "app/ui/panes/canvas_preset_pane.h"

#include <cmath>

#include "app/canvas/proxy_canvas.h"
#include "app/layers/project_info.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/canvas_preset_manager.h"
#include "app/ui/controls/control.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/pods/tool_preview.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace canvas_preset_pane;

constexpr CommandId kAddCanvasPresetCategory = 0xB2DFA09Du;
constexpr CommandId kShowCanvasGrainPicker = 0xB2DFA1C2u;
constexpr CommandId kSetCanvasColour = 0xB2DFA1C0u;
// Used in both directions: sent to the preview canvas to set it up, and received by the pane as a
// sign that the cells need rendering again.
constexpr uint32_t kSetUp = 0xFF000002u;
constexpr uint32_t kAskColour = 0xFF00115Du;

}  // namespace

CTN3CanvasPane::CTN3CanvasPane() {
  paneId = kPaneId;
  hasOptionsButton = 1;
}

// The pane owns both objects, including a preset passed to SetLoadedPreset.
CTN3CanvasPane::~CTN3CanvasPane() {
  delete preview_;
  delete loaded_;
}

CTN3CanvasPresetManager* CTN3CanvasPane::Manager() const {
  CTN3UIManager* ui = GetAppUIManager();
  // Looked up on each call and null when there is no UI manager, so callers check it before use.
  return ui != nullptr ? ui->GetCanvasPresetManager() : nullptr;
}

CTN3ResourceCollection* CTN3CanvasPane::GetCollection() {
  CTN3CanvasPresetManager* manager = Manager();
  return manager != nullptr ? manager->GetPresetCollection() : nullptr;
}

void CTN3CanvasPane::SetLoadedPreset(CTN3CanvasPreset* preset) {
  // Passing the preset already held must do nothing: deleting it first would leave loaded_
  // pointing at freed memory. Any other pointer, null included, replaces and frees the old one.
  if (preset == loaded_) return;
  delete loaded_;
  loaded_ = preset;
}

ResultCode CTN3CanvasPane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  // The painting's paper changed: the cells are rendered again.
  if ((message == kSetUp || message == canvas_preset_manager::kPaperSettings) && set != 0) {
    // A hidden pane takes the message without rebuilding. With a set of 0 the message is an ask
    // and goes to the base class.
    if (IsShown()) (void)RebuildItemGrid(GetCurrentType(), 0);
    return kResultSuccess;
  }
  return CTN3ResourcePane::OnMessage(message, sender, low, high, set);
}

ResultCode CTN3CanvasPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t) {
  // The low word carries the category's type; a change in a category that is not showing is
  // ignored.
  if (message == canvas_preset_manager::kPresetCategoryChanged && IsShown() && low == GetCurrentType())
    (void)SelectCategory(GetCurrentType(), 1);
  return kResultSuccess;
}

ResultCode CTN3CanvasPane::AddSpecialCategories() {
  return AddSpecialCategoryButton(resource_pane::kRecentType, resource_cells::kRecentText);
}

ResultCode CTN3CanvasPane::BuildExtras() {
  // Frees the canvas of an earlier build, so the method can run again.
  delete preview_;
  InstallToolPreviewHost();
  preview_ = new CProxyCanvas();
  if (preview_ == nullptr) return kResultCreateFailed;
  preview_->previewColour = kPreviewBackground;
  const ResultCode attached = preview_->AttachStandalone();
  if (attached != kResultSuccess) return attached;
  // Gives the preview canvas its size. The record lives on the stack and is passed by address for
  // this one call. If a step fails, preview_ stays set and is freed by the next build or the
  // destructor.
  CProjectInfo project(kPreviewWidth, kPreviewHeight, vCString(), vCString(), nullptr);
  const int64_t param = ParamFromPointer(&project);
  const ResultCode made = preview_->HandleMessage(kSetUp, this, ParamLow(param), ParamHigh(param), 1);
  if (made != kResultSuccess) return made;
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root != nullptr) {
    for (int32_t id : {kImportButton, kMenuButton}) {
      if (CWidget* button = root->FindById(id)) (void)AddActionButton(button);
    }
  }
  return kResultSuccess;
}

ResultCode CTN3CanvasPane::OnCategoryShown(int32_t type) {
  resource_cells::ActiveUnlessRecent(this, kImportButton, type);
  resource_cells::ActiveUnlessRecent(this, kMenuButton, type);
  return kResultSuccess;
}

void CTN3CanvasPane::RenderPreset(CWidget* cell, const vCFRef& item) {
  auto* thumbnail = dynamic_cast<CImWidget*>(cell->FindById(kThumbnail));
  if (thumbnail == nullptr || preview_ == nullptr) return;
  CTN3CanvasPreset preset;
  if (preset.LoadFromFile(item) == kResultSuccess) {
    PaperSettings paper = *preset.GetPaper();
    // The surface pointer aims into the local preset, which therefore has to stay alive until the
    // sample is rendered.
    paper.surface = preset.GetSurface();
    (void)preview_->ApplyPaperSettings(paper);
    if (CImage* image = thumbnail->GetImage()) {
      // The sample stroke starts three quarters of the way across, at the top: a width of 90 gives
      // 67.5, rounded to 68.
      const Vec2 start{static_cast<float>(std::lround(0.75 * thumbnail->GetWidth())), 0.0f};
      (void)preview_->RenderPaperSample(start, image, kSampleColour);
    }
  }
  thumbnail->InvalidateFrame(0);
}

CWidget* CTN3CanvasPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CWidget* cell = resource_cells::AddCell(grid, kCellEntry);
  if (cell == nullptr) return nullptr;
  // An index without an item still yields a cell, only with no picture or name filled in.
  const vCFRef* item = ItemAt(index);
  if (item != nullptr && preview_ != nullptr) {
    resource_cells::ShowBuiltInMark(cell, GetCollection(), item);
    RenderPreset(cell, *item);
  }
  if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName)); label != nullptr && item != nullptr) {
    (void)label->SetText(item->ExtractName(), 1, 0);
    FitWidgetText(label, 0, -1.0f, 10.0f);
  }
  // Only a modal pane keeps a chosen item; a modeless click applies the preset and marks nothing.
  if (modal != 0) resource_cells::ShowChosenLook(cell, resource_cells::IsCurrentItem(this, item));
  return cell;
}

// Tells the import button, the menu button and the cells apart by resource id. A widget with any
// other id returns kResultSuccess, which leaves the click unclaimed.
ResultCode CTN3CanvasPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  CTN3CanvasPresetManager* manager = Manager();
  if (widget->GetResourceId() == kImportButton) {
    if (manager != nullptr) (void)manager->ImportPresetFile(GetCurrentType());
    return kResultHandled;
  }
  if (widget->GetResourceId() == kMenuButton) {
    CTN3MenuInfo menu;
    menu.menu_list = LoadTextList(kCanvasMenu, nullptr, nullptr, nullptr);
    if (menu.menu_list == nullptr) return kResultHandled;
    menu.menu_resource_id = kCanvasMenu;
    // The button's top right corner in its own coordinates, turned into screen coordinates for the
    // menu.
    Point corner{widget->GetWidth(), 0};
    widget->LocalToScreen(&corner);
    menu.position = corner;
    ShowControlMenu(menu, this);
    return kResultHandled;
  }
  if (widget->GetResourceId() != kCell) return kResultSuccess;
  const int64_t index = widget->GetUserData(0);
  const vCFRef* listed = ItemAt(static_cast<int32_t>(index));
  if (listed == nullptr || manager == nullptr) return kResultHandled;
  // Applying a preset may rebuild the cells: the item is held apart.
  const vCFRef item(*listed);
  if (CTN3ResourceCollection* collection = GetCollection()) (void)collection->AddRecentItem(&item);
  if (modal == 0) {
    (void)manager->ApplyPresetFile(&item);
    return kResultHandled;
  }
  // The path and the preset are stored before the double click is looked at, so closing with OK
  // finds the chosen preset already loaded.
  SetCurrentItemPath(item.GetPath());
  if (loaded_ != nullptr) (void)loaded_->LoadFromFile(item);
  if (clicks_.IsDoubleClick(control)) {
    (void)CloseWithResult(kPaneResultOK);
    return kResultHandled;
  }
  // The cells are marked again in place, without rendering the samples anew: the one whose stored
  // index matches gets the chosen look and the others lose it.
  for (int32_t i = 0; i < CountCells(); ++i) {
    CWidget* cell = CellAt(i);
    if (cell != nullptr) resource_cells::ShowChosenLook(cell, cell->GetUserData(0) == index);
  }
  if (rootWidget != nullptr) (void)rootWidget->Refresh();
  clicks_.Chosen(control);
  return kResultHandled;
}

ResultCode CTN3CanvasPane::CloseWithResult(int64_t result) {
  // The remembered click is dropped before the pane goes, so a click after it is shown again is
  // not paired with an old one.
  clicks_.Forget();
  return Dismiss(0, 1, result);
}

ResultCode CTN3CanvasPane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id == kCanvasMenu) return OnCanvasMenuCommand(text_list_id, static_cast<int32_t>(value));
  return CTN3ResourcePane::OnMenuChoice(text_list_id, value);
}

ResultCode CTN3CanvasPane::OnPaneMenuCommand(int32_t entry) {
  return OnCanvasMenuCommand(kPaneMenu, entry);
}

// Two menus lead here: the canvas menu through OnMenuChoice and the pane's own through
// OnPaneMenuCommand. kResultHandled claims the entry; kResultSuccess leaves it to others.
ResultCode CTN3CanvasPane::OnCanvasMenuCommand(int32_t menu_id, int32_t entry) {
  CTN3UIManager* ui = GetAppUIManager();
  if (menu_id == kPaneMenu) {
    // The menu runs the other entries' commands itself.
    return entry == kAddPresetEntry ? kResultHandled : kResultSuccess;
  }
  if (menu_id != kCanvasMenu) return kResultSuccess;
  CTN3CanvasPresetManager* manager = Manager();
  switch (entry) {
    case kGrainPickerEntry:
      if (ui != nullptr) (void)ui->ExecuteCommand(kShowCanvasGrainPicker, -1, -1, this, 0);
      return kResultHandled;
    case kCanvasColourEntry: {
      // Opaque white stands if the backbone does not write an answer.
      uint32_t colour = 0xFFFFFFFFu;
      const int64_t param = ParamFromPointer(&colour);
      (void)SendToBackbone(kAskColour, this, ParamLow(param), ParamHigh(param));
      if (modal == 0) {
        // The colour travels as a signed parameter with its bits unchanged.
        if (ui != nullptr) (void)ui->ExecuteCommand(kSetCanvasColour, static_cast<int32_t>(colour), 0, this, 0);
      } else if (loaded_ != nullptr && loaded_->GetPaper() != nullptr) {
        loaded_->GetPaper()->colour = colour;
      }
      return kResultHandled;
    }
    case kNothingEntry:
      return kResultHandled;
    case kForgetPresetEntry:
      if (manager != nullptr) (void)manager->SetCurrentPreset(nullptr);
      return kResultHandled;
    case kGrainFileEntry: {
      CTN3FileLocationManager* locations = ui != nullptr ? ui->GetFileLocationManager() : nullptr;
      if (locations == nullptr) return kResultHandled;
      vCFRef chosen;
      FileLocationRequest request;
      request.locationId = file_location::kPaperGrains;
      request.mode = file_location::kOpen;
      request.path = &chosen;
      // Any result but success, such as a cancelled choice, ends here without a message.
      if (locations->ResolveFileLocation(request) != kResultSuccess) return kResultHandled;
      // Starts as a failure, so a modal pane without a loaded preset, or a missing manager, also
      // leads to the report below.
      ResultCode taken = kResultBadParameter;
      if (modal != 0) {
        if (loaded_ != nullptr) taken = loaded_->LoadGrainFromFile(chosen);
      } else if (manager != nullptr) {
        taken = manager->ApplyGrainFile(&chosen);
      }
      if (taken != kResultSuccess) resource_cells::ReportWithText(kResultFileReadWriteError, canvas_preset_manager::kPictureFailedText);
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}

ResultCode CTN3CanvasPane::OnItemContextMenu(CTN3Control* control) {
  resource_cells::ShowCellMenu(this, control, kCell);
  return kResultSuccess;
}

ResultCode CTN3CanvasPane::OnAddCategory() { return resource_cells::RunCommand(this, kAddCanvasPresetCategory); }

ResultCode CTN3CanvasPane::AddPaneMenuEntries(CTextList* list) { return resource_cells::AppendTextList(list, kPaneMenu); }

void CTN3CanvasPane::ApplyCellShade(CWidget* cell, int32_t shade_value) {
  // Only the name label changes colour; any nonzero shade counts as 1.
  if (cell != nullptr) SetWidgetColourBlackWhite(cell->FindById(kName), shade_value != 0 ? 1 : 0);
}
