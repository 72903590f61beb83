/*
 * Shows stencils in a pane: the ones now in the painting, each with buttons to hide it or open its
 * options, and the library's files, which are laid on the painting by a click or a drag.
 * Notifications come in through PreviewNotification and either reload the current category or
 * redraw single cells, as long as track_stencils_ is set. Cells carry their stencil's index in
 * user word 0, and the handlers turn it back into a stencil through StencilAt. The buttons made
 * for the cells are kept in cell_buttons_ and must be dropped before a new grid is filled.
 */
#include "app/ui/panes/stencil_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/document/resource_collection.h"
#include "app/document/script_manager.h"
#include "app/tools/stencils/stencil_manager.h"
#include "app/tools/stencils/stencil_widget.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/sticker_pane.h"
#include "app/ui/stencil_library.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "framework/core/stepped_value.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace stencil_pane {

// The axes are tested apart and the limit itself still counts as a click: were kDragSlop 4, a move
// of (4, 4) would be no drag, but (5, 0) would be one.
bool IsDragOut(Point start, Point now) {
  return std::abs(now.x - start.x) > kDragSlop || std::abs(now.y - start.y) > kDragSlop;
}

}  // namespace stencil_pane

namespace {

using namespace stencil_pane;

constexpr CommandId kAddStencilCategory = 0xB2DFA11Au;
constexpr CommandId kCreateRuler = 0xB2DFA119u;
constexpr CommandId kSetPanelSoloMode = 0xB2DFA1D2u;
constexpr int32_t kCurrentText = static_cast<int32_t>(0xB2D05F5Au);
constexpr uint32_t kShowButtonName = 0xB2D05F6Cu;
constexpr uint32_t kBeforeVisibilityChange = 0xFF00108Au;
constexpr uint32_t kStencilAdded = 0xFF00108Cu;
constexpr int32_t kShowButtonData = 130053;
constexpr int32_t kOptionsButtonData = 130050;
// A stencil cell's button that stays fully there (its stencil is hidden)
// carries 1 in this user word.
constexpr int32_t kKeptShownWord = 5;
// The stencil's options menu entries the pane marks.
constexpr int32_t kHiddenEntry = static_cast<int32_t>(0xB2D05F66u);
// A ruler has neither an inverted face nor a picture for the library.
constexpr int32_t kRulerDisabledEntries[2] = {static_cast<int32_t>(kStencilInvertItem),
                                              static_cast<int32_t>(kStencilAddToLibraryItem)};
// Indexed by a stencil's Mode, 0 to 2. The ids do not run in order: Mode 0 takes the one ending in
// 5E, Mode 1 the one ending in 5D.
constexpr int32_t kModeEntries[3] = {static_cast<int32_t>(0xB2D05F5Eu), static_cast<int32_t>(0xB2D05F5Du),
                                     static_cast<int32_t>(0xB2D05F5Fu)};

using resource_cells::TextOf;

// Messages after which PreviewNotification selects the current category again. 0xFF00120A is among
// them but, unlike the others, does not switch tracking back on there.
bool IsSetChange(uint32_t message) {
  switch (message) {
    case 0xFF000002u:
    case 0xFF00109Eu:
    case 0xFF00109Fu:
    case 0xFF0010A5u:
    case 0xFF0010B9u:
    case 0xFF0010BAu:
    case 0xFF0010BBu:
    case 0xFF001203u:
    case 0xFF00120Au:
      return true;
    default:
      return false;
  }
}

// The heartbeat of a stencil cell's button area: its buttons fade in over
// a quarter second while the pointer is over the area (edges included) and
// out when it leaves; a button kept shown stays as it is.
int32_t FadeStencilButtons(void*, CWidget* area) {
  // The fade's state lives in the area's user object 0. Without it, or without a parent to measure
  // the pointer in, the heartbeat does nothing.
  auto* step = dynamic_cast<CTimeStep*>(area->GetUserObject(0));
  CWidget* parent = area->GetParent();
  if (step == nullptr || parent == nullptr) return 0;
  // The pointer is taken in the parent's coordinates so that it can be compared with the area's
  // frame.
  const Point pointer = PointerInWidget(parent);
  const Rect& frame = area->GetFrame();
  const bool inside =
      pointer.x >= frame.left && pointer.x <= frame.right && pointer.y >= frame.top && pointer.y <= frame.bottom;
  const float target = inside ? 255.0f : 0.0f;
  // Restarted only when the target flips. Doing it on each beat would begin the fade anew each
  // time and it would not reach its end.
  if (step->GetTarget() != target) step->Restart(target);
  const float value = step->IsRunning() != 0 ? step->GetValue() : step->GetCurrent();
  // Rounded, then held to the range of an opacity: 127.6 gives 128, and a value slightly past
  // either end gives 0 or 255.
  const auto opacity = static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L));
  bool changed = false;
  for (int32_t i = 0; i < area->GetChildCount(); ++i) {
    CWidget* child = area->GetChild(i);
    // Children already at the wanted opacity are passed over, so once the fade has settled the
    // area is no longer invalidated on each beat.
    if (!child->IsVisible() || child->GetUserData(kKeptShownWord) == 1 || child->GetOpacity() == opacity) continue;
    child->SetOpacity(opacity, 0);
    changed = true;
  }
  if (changed) area->InvalidateExtent(0);
  return 0;
}

}  // namespace

CTN3FrisketPane::CTN3FrisketPane() {
  paneId = kPaneId;
  hasOptionsButton = 1;
  panelStateId = kPaneId;
}

CTN3FrisketPane::~CTN3FrisketPane() { BeforeClearGrid(); }

CTN3StencilLibrary* CTN3FrisketPane::Library() const {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetStencilLibrary() : nullptr;
}

CTN3ResourceCollection* CTN3FrisketPane::GetCollection() {
  CTN3StencilLibrary* library = Library();
  return library != nullptr ? library->GetCollection() : nullptr;
}

// An empty ruler text matches nothing, so an item with an empty path is not taken for the new
// ruler entry.
bool CTN3FrisketPane::IsNewRulerItem(const vCFRef* item) {
  const vCString ruler = TextOf(kNewRulerPathText);
  return item != nullptr && !ruler.IsEmpty() && item->GetPath() == ruler;
}

// Tells the ruler category by its path text, ignoring case. Keys below kFirstCategoryKey, such as
// those of special categories, are not looked up, and a missing collection or category gives
// false.
bool CTN3FrisketPane::IsRulerCategory(int32_t type) {
  CTN3ResourceCollection* collection = GetCollection();
  CTN3ResourceCategory* category =
      collection != nullptr && type >= resource_pane::kFirstCategoryKey ? collection->FindCategoryByKey(type) : nullptr;
  const vCString ruler = TextOf(kRulerCategoryText);
  return category != nullptr && !ruler.IsEmpty() && SameTextIgnoringCase(category->GetPathText(), ruler);
}

ResultCode CTN3FrisketPane::Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) {
  const ResultCode code = CTN3ResourcePane::Setup(zero, refresh, setup_value, setup_record);
  // Set after the base setup, and before the current category is selected again, so the pane
  // starts out following the painting's stencils.
  track_stencils_ = 1;
  if (GetCurrentType() == kCurrentType) (void)SelectCategory(kCurrentType, 0);
  return code;
}

// Watches messages without consuming them: each path returns kResultSuccess. Nothing is done until
// the stencil manager exists.
ResultCode CTN3FrisketPane::PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr || ui->GetFrisketManager() == nullptr) return kResultSuccess;
  if (IsSetChange(message)) {
    // 0xFF00120A reloads the category only if tracking was already on. The other set changes
    // switch it on first, so they also end a pause made by 0xFF0010A1.
    if (message != 0xFF00120Au) track_stencils_ = 1;
    if (GetCurrentType() == kCurrentType && track_stencils_ != 0 && IsShown()) (void)SelectCategory(kCurrentType, 1);
  } else if (message == 0xFF0010A1u) {
    // The parameter's two halves are tested together: 0 and 0 pause the tracking, anything else
    // resumes it.
    track_stencils_ = low != 0 || high != 0 ? 1 : 0;
  } else if (message == stencil_msg::kFlipHorizontal || message == stencil_msg::kFlipVertical ||
             message == stencil_msg::kInvert) {
    const auto* request = PointerFromParam<StencilIntRequest>(low, high);
    if (request != nullptr && request->widget != nullptr) UpdateStencilCells(request->widget, 1, 0);
  } else if (message == stencil_msg::kRotation) {
    const auto* request = PointerFromParam<StencilFloatRequest>(low, high);
    if (request != nullptr && request->widget != nullptr) UpdateStencilCells(request->widget, 1, 0);
  } else if (message == stencil_msg::kRendered) {
    // The stencil itself tells that it was drawn anew.
    CFrisketWidget* stencil = PointerFromParam<CFrisketWidget>(low, high);
    // With no stencil in the parameter, the sender is used, provided it is one.
    if (stencil == nullptr) stencil = dynamic_cast<CFrisketWidget*>(sender);
    if (stencil != nullptr) UpdateStencilCells(stencil, 1, 0);
  } else if (message == 0xFF0010B1u) {
    if (GetCurrentType() == kCurrentType) {
      const int32_t index = ui->GetFrisketManager()->IndexOfStencil(PointerFromParam<CFrisketWidget>(low, high));
      // A negative index means the manager does not know the stencil. Only the show button's look
      // is brought up to date here; the preview is left alone.
      if (index >= 0) UpdateVisibilityLook(index);
    }
  } else if (message == stencil_library::kCategoryChanged && low == GetCurrentType()) {
    (void)SelectCategory(GetCurrentType(), 1);
  }
  return kResultSuccess;
}

ResultCode CTN3FrisketPane::AddSpecialCategories() {
  track_stencils_ = 1;
  const ResultCode code = AddSpecialCategoryButton(kCurrentType, kCurrentText);
  return code != kResultSuccess ? code : AddSpecialCategoryButton(resource_pane::kRecentType, resource_cells::kRecentText);
}

ResultCode CTN3FrisketPane::BuildExtras() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (CWidget* import = root != nullptr ? root->FindById(kImportButton) : nullptr) (void)AddActionButton(import);
  return kResultSuccess;
}

ResultCode CTN3FrisketPane::OnCategoryShown(int32_t type) {
  // Import works on the category shown, so its button is inactive for the recent and current
  // types, which are not library categories.
  if (CTN3Control* import = FindControl(kImportButton))
    (void)import->SetActive(type == resource_pane::kRecentType || type == kCurrentType ? 0 : 1, 1, 0);
  return kResultSuccess;
}

void CTN3FrisketPane::OnItemsLoaded(int32_t type) {
  // Called before the type is the one shown.
  if (!IsRulerCategory(type)) return;
  // The entry is no file on disk but a fixed path that IsNewRulerItem recognises later. It goes in
  // at index 0, ahead of the loaded items.
  vCFRef ruler;
  (void)ruler.SetPath(TextOf(kNewRulerPathText));
  (void)InsertItem(0, ruler);
}

ResultCode CTN3FrisketPane::OnUIState(const void* ui_state) {
  const ResultCode code = CTN3ResourcePane::OnUIState(ui_state);
  // Buttons of cells already built need the new accent here; later ones get it in BuildItemCell.
  for (int32_t i = 0; i < cell_buttons_.count; ++i) cell_buttons_.data[i]->SetUIColour(GetAccent(), 0);
  return code;
}

CTN3PushButton* CTN3FrisketPane::CellButtonOf(const CWidget* widget) const {
  for (int32_t i = 0; i < cell_buttons_.count; ++i)
    if (cell_buttons_.data[i]->GetWidget() == widget) return cell_buttons_.data[i];
  return nullptr;
}

// The pane owns these buttons, made with new in BuildItemCell, so each is destroyed before the
// list that holds them is freed. The destructor calls this as well.
void CTN3FrisketPane::BeforeClearGrid() {
  for (int32_t i = 0; i < cell_buttons_.count; ++i) cell_buttons_.data[i]->destroy(1);
  cell_buttons_.Free();
}

// Asks by message: the receiver writes the number through the pointer to the local count. With no
// UI manager or no answer it stays -1, which StencilAt treats as having no stencils.
int32_t CTN3FrisketPane::CountPaintingStencils() {
  CTN3UIManager* ui = GetAppUIManager();
  int32_t count = -1;
  // The 64-bit pointer travels as two 32-bit halves. It points to a local, so it is good only
  // until this function returns.
  const int64_t param = ParamFromPointer(&count);
  if (ui != nullptr) (void)ui->HandleMessage(stencil_msg::kCount, this, ParamLow(param), ParamHigh(param), 0);
  return count;
}

CFrisketWidget* CTN3FrisketPane::StencilAt(int32_t index) {
  CTN3UIManager* ui = GetAppUIManager();
  // Valid indexes run from 0 to the count less one: with three stencils, 2 is accepted and 3 gives
  // null. With a count of -1 every index is refused.
  if (ui == nullptr || index < 0 || index >= CountPaintingStencils()) return nullptr;
  StencilLookup lookup;
  lookup.key = index;
  const int64_t param = ParamFromPointer(&lookup);
  (void)ui->HandleMessage(stencil_msg::kAtIndex, this, ParamLow(param), ParamHigh(param), 0);
  return lookup.widget;
}

int32_t CTN3FrisketPane::GetItemCount(int32_t type) {
  return type == kCurrentType ? CountPaintingStencils() : -1;
}

// Draws the stencil into the cell's preview. The image is made at the preview's size the first
// time and reused afterwards, and the preview is made visible only once a rendering has succeeded.
void CTN3FrisketPane::RefreshStencilCell(CWidget* cell, int32_t index) {
  auto* preview = dynamic_cast<CImWidget*>(cell != nullptr ? cell->FindById(kPreview) : nullptr);
  CFrisketWidget* stencil = StencilAt(index);
  if (preview == nullptr || stencil == nullptr) return;
  if (preview->GetImage() == nullptr) {
    auto* image = new CImage(preview->GetWidth(), preview->GetHeight());
    // Until SetImage succeeds the image still belongs to this function, so a failed one is
    // destroyed here.
    if (image == nullptr || image->HasPixels() == 0 || preview->SetImage(image, 0, 0) != kResultSuccess) {
      if (image != nullptr) image->destroy(1);
      return;
    }
  }
  if (stencil->RenderToImage(preview->GetImage()) == kResultSuccess) {
    (void)preview->UpdateAndInvalidate(0);
    preview->SetVisible(1, 0);
  }
}

// The cell may be passed in, as BuildItemCell does while it is still building it; otherwise it is
// looked up by index.
void CTN3FrisketPane::UpdateVisibilityLook(int32_t index, CWidget* cell) {
  CFrisketWidget* stencil = StencilAt(index);
  if (cell == nullptr) cell = CellAt(index);
  CWidget* button = cell != nullptr ? cell->FindById(kShowButton) : nullptr;
  if (stencil == nullptr || button == nullptr) return;
  const bool hidden = stencil->shown == 0;
  // A hidden stencil's button stays fully there.
  if (hidden) button->SetOpacity(255, 0);
  // Clearing the word for a shown stencil hands its button back to FadeStencilButtons, which sets
  // the opacity from the pointer's place on its next beat.
  button->SetUserData(kKeptShownWord, hidden ? 1 : 0, 0);
}

// Redraws the cells of one stencil, or reloads the whole category when stencil is null. A nonzero
// force skips only the test for the pane being shown; tracking must be on and the current type
// selected in any case.
void CTN3FrisketPane::UpdateStencilCells(CFrisketWidget* stencil, int32_t redraw, int32_t force) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FrisketManager* manager = ui != nullptr ? ui->GetFrisketManager() : nullptr;
  if (track_stencils_ == 0 || manager == nullptr || GetCurrentType() != kCurrentType) return;
  if (force == 0 && !IsShown()) return;
  if (stencil == nullptr) {
    (void)SelectCategory(kCurrentType, redraw);
    return;
  }
  const int32_t index = manager->IndexOfStencil(stencil);
  if (index < 0) return;
  for (int32_t i = 0; i < CountCells(); ++i) {
    CWidget* cell = CellAt(i);
    CWidget* button = cell != nullptr ? cell->FindById(kShowButton) : nullptr;
    // Cells are matched by the index stored in the button's user word 0, not by their place in the
    // grid.
    if (button != nullptr && button->GetUserData(0) == index) RefreshStencilCell(cell, index);
  }
  UpdateVisibilityLook(index);
  if (redraw != 0 && rootWidget != nullptr) (void)rootWidget->Refresh();
}

CWidget* CTN3FrisketPane::BuildItemCell(int32_t type, int32_t index, CWidget* grid, int32_t) {
  // Cell 0 marks the start of a new grid, so the previous grid's buttons go now. Cells must
  // therefore be built from 0 upwards: building cell 0 again later would destroy the buttons of
  // the others.
  if (index == 0) BeforeClearGrid();
  CWidget* cell = resource_cells::AddCell(grid, type == kCurrentType ? kStencilCellEntry : kLibraryCellEntry);
  if (cell == nullptr) return nullptr;
  if (type == kCurrentType) {
    RefreshStencilCell(cell, index);
    InstallHoverFade(cell->FindById(kHoverArea), &FadeStencilButtons);
    for (int32_t id : {kShowButton, kOptionsButton}) {
      CWidget* widget = cell->FindById(id);
      if (widget == nullptr) continue;
      // OnItemChosen and UpdateStencilCells read this index back to find the stencil.
      widget->SetUserData(0, index, 0);
      auto* button = new CTN3PushButton();
      if (button == nullptr || button->Attach(widget, this, id == kShowButton ? kShowButtonData : kOptionsButtonData, 0, id) !=
                                   kResultSuccess ||
          cell_buttons_.Add(button) != kResultSuccess) {
        // A button that failed to attach or to enter cell_buttons_ has no other owner, so it is
        // destroyed here before its cell is given up.
        if (button != nullptr) button->destroy(1);
        (void)grid->DeleteChild(cell, 0);
        return nullptr;
      }
      if (id == kShowButton) button->SetName(TextOf(kShowButtonName));
      button->SetUIColour(GetAccent(), 0);
      widget->AddEventMask(widget->GetEventMask(), 1);
    }
    track_stencils_ = 1;
    // Must follow the button loop, since it reads and marks the show button by its stored state,
    // and the cell is handed over directly because it is not finished yet.
    UpdateVisibilityLook(index, cell);
    CFrisketWidget* stencil = StencilAt(index);
    if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName)); label != nullptr && stencil != nullptr) {
      (void)label->SetText(stencil->name, 1, 0);
      CTN3StickerPane::FitNameLabel(label, cell->GetWidth());
    }
    return cell;
  }
  const vCFRef* item = ItemAt(index);
  CWidget* thumbnail = cell->FindById(kThumbnail);
  if (item != nullptr && thumbnail != nullptr) {
    // The new ruler entry has no picture file to load. A picture widget built from a resource is
    // added beside the thumbnail, which is then hidden.
    if (IsNewRulerItem(item)) {
      if (CWidget* mark = cell->FindById(resource_cells::kBuiltInMark)) mark->SetVisible(1, 0);
      if (CWidget* picture = CreateWidgetByName(vCString(kRulerPictureEntry), nullptr)) {
        if (CWidget* parent = thumbnail->GetParent(); parent == nullptr || parent->AddChild(picture, 0) != kResultSuccess) {
          // No parent took the picture, so it is still owned here.
          picture->destroy(1);
        }
      }
      thumbnail->SetVisible(0, 0);
    } else {
      CImage8 picture;
      // A file that cannot be read or has no pixels leaves the cell without a picture, but the
      // cell is kept and still gets its name below.
      if (LoadImageFromFile(item, &picture, nullptr) == kResultSuccess && picture.HasPixels() != 0) {
        resource_cells::ShowBuiltInMark(cell, GetCollection(), item);
        (void)resource_cells::ShowFittedPicture(cell, thumbnail, &picture);
      }
    }
  }
  if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName)); label != nullptr && item != nullptr) {
    (void)label->SetText(IsNewRulerItem(item) ? TextOf(kNewRulerLabelText) : item->ExtractName(), 1, 0);
    CTN3StickerPane::FitNameLabel(label, cell->GetWidth());
  }
  return cell;
}

// Announces the coming change, flips the stencil, updates its button and then records the step if
// a script is being recorded. The announcement has to go out first, while the stencil still has
// its old state.
ResultCode CTN3FrisketPane::ToggleStencilVisibility(int32_t index) {
  CFrisketWidget* stencil = StencilAt(index);
  if (stencil == nullptr) return kResultSuccess;
  const int64_t param = ParamFromPointer(stencil);
  (void)SendToBackboneFlagged(kBeforeVisibilityChange, stencil, ParamLow(param), ParamHigh(param));
  // Worked out before ShowStencil changes the field: shown 1 gives visible 0. The same value is
  // later written to the script.
  const int32_t visible = stencil->shown != 0 ? 0 : 1;
  (void)stencil->ShowStencil(visible, 1, 1);
  UpdateVisibilityLook(index);
  CTN3UIManager* ui = GetAppUIManager();
  if (CScriptManager* script = ui != nullptr ? ui->GetRecordingScriptManager() : nullptr)
    (void)script->WriteShowStencilEvent(stencil->Idx, visible);
  return kResultSuccess;
}

void CTN3FrisketPane::ShowOptionsMenu(int32_t index) {
  CFrisketWidget* stencil = StencilAt(index);
  if (stencil == nullptr) return;
  vCArray<int32_t> checked;
  if (stencil->shown == 0) (void)checked.Add(kHiddenEntry);
  // The range test protects the three-entry table; a Mode outside 0 to 2 leaves no mode entry
  // checked.
  if (stencil->Mode >= 0 && stencil->Mode <= 2) (void)checked.Add(kModeEntries[stencil->Mode]);
  vCArray<int32_t> disabled;
  if (stencil->kind == kStencilRuler) {
    for (const int32_t entry : kRulerDisabledEntries) (void)disabled.Add(entry);
  }
  CTN3MenuInfo menu;
  menu.menu_list = LoadTextList(kOptionsMenu, nullptr, nullptr, nullptr);
  if (menu.menu_list == nullptr) return;
  menu.menu_resource_id = kOptionsMenu;
  // The menu borrows both arrays by address, so they must stay alive until ShowControlMenu has
  // returned.
  menu.checked_ids = &checked;
  menu.disabled_ids = &disabled;
  // The entries' commands go to the stencil itself.
  ShowControlMenu(menu, stencil);
}

// Tells the controls apart by their widget's resource id. Handled is returned even if the stencil
// or library has gone and nothing was done; unknown ids give kResultSuccess.
ResultCode CTN3FrisketPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  switch (widget->GetResourceId()) {
    case kShowButton:
      (void)ToggleStencilVisibility(static_cast<int32_t>(widget->GetUserData(0)));
      return kResultHandled;
    case kOptionsButton:
      ShowOptionsMenu(static_cast<int32_t>(widget->GetUserData(0)));
      return kResultHandled;
    case kImportButton:
      if (CTN3StencilLibrary* library = Library()) (void)library->ImportLibraryFile(GetCurrentType());
      return kResultHandled;
    case kLibraryCell:
      // The press has laid it already.
      return kResultHandled;
    default:
      return kResultSuccess;
  }
}

// A library cell does its whole work during the press: DragStencilOut runs until the button is
// released or the stencil has been dragged, so plain clicks end there too.
ResultCode CTN3FrisketPane::OnControlPressed(CTN3Control* control, Point point) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget != nullptr && widget->GetResourceId() == kLibraryCell) {
    (void)DragStencilOut(control);
    return kResultHandled;
  }
  return CTN3ResourcePane::OnControlPressed(control, point);
}

// Hides the pane and turns solo mode on, or undoes both. DragStencilOut pairs the calls, so a drag
// that fails to make a stencil still brings the pane back.
void CTN3FrisketPane::StepAside(int32_t aside) {
  (void)SetVisible(aside != 0 ? 0 : 1, 1);
  if (CTN3UIManager* ui = GetAppUIManager()) (void)ui->ExecuteCommand(kSetPanelSoloMode, aside != 0 ? 1 : 0, 0, this, 0);
}

// Makes a stencil from an item. DragStencilOut passes -1, -1 for a click and -2, -2 for a drag,
// where it is made under the pointer. made is null unless the request brings back a stencil, so
// callers must test it apart from the result code.
ResultCode CTN3FrisketPane::LayItem(const vCFRef& item, int32_t x, int32_t y, CFrisketWidget** made) {
  *made = nullptr;
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultSuccess;
  if (IsNewRulerItem(&item)) {
    // A clicked ruler goes through the command, which hands back no stencil, so made stays null
    // here even on success.
    if (x == -1 && y == -1) return ui->ExecuteCommand(kCreateRuler, 0, 0, this, 0);
    StencilLoadRequest request;
    request.kind = 1;
    request.x = x;
    request.y = y;
    const ResultCode code = ui->CreateRulerAtPoint(&request);
    *made = dynamic_cast<CFrisketWidget*>(request.stencil);
    return code;
  }
  vCFile file;
  if (file.Open(&item, kFileAccessRead) != kResultSuccess) return kResultCreateFailed;
  StencilLoadRequest request;
  // The request borrows the local file, which is gone once this function returns, so loading must
  // be done with it by then.
  request.stream = &file;
  request.kind = IsRulerCategory(GetCurrentType()) ? 1 : 0;
  request.x = x;
  request.y = y;
  request.name = item.ExtractName();
  const ResultCode code = ui->LoadStencil(&request);
  *made = dynamic_cast<CFrisketWidget*>(request.stencil);
  return code;
}

ResultCode CTN3FrisketPane::FollowPointer(CFrisketWidget* stencil, Point laid_at) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3FrisketManager* manager = ui != nullptr ? ui->GetFrisketManager() : nullptr;
  if (manager == nullptr || stencil == nullptr) return kResultSuccess;
  // laid_at arrives in screen coordinates and is turned into the stencil's own, giving the point
  // by which it is dragged. It is passed by value, so the caller's copy keeps its screen position.
  stencil->ScreenToLocal(&laid_at);
  return manager->DragStencilContainer(stencil, laid_at);
}

void CTN3FrisketPane::AnnounceLaid(CFrisketWidget* stencil) {
  const int64_t param = ParamFromPointer(stencil);
  (void)SendToBackboneFlagged(kStencilAdded, stencil, ParamLow(param), ParamHigh(param));
}

// Runs from press to release. Past the slop the stencil is made and carried along; released within
// it, the item is laid as a click; if its file has gone, the category is reloaded instead.
ResultCode CTN3FrisketPane::DragStencilOut(CTN3Control* cell) {
  CWidget* widget = cell != nullptr ? cell->GetWidget() : nullptr;
  CAppBase* app = GetApp();
  CTN3ResourceCollection* collection = GetCollection();
  const vCFRef* listed = widget != nullptr ? ItemAt(static_cast<int32_t>(widget->GetUserData(0))) : nullptr;
  if (app == nullptr || collection == nullptr || listed == nullptr) return kResultSuccess;
  // A copy, because messages are pumped below and a reload of the category could replace the list
  // that listed points into.
  const vCFRef item(*listed);
  const bool ruler = IsNewRulerItem(&item);
  // The new ruler entry stands for no file, so its existence is not checked.
  const bool loadable = ruler || item.Exists();
  const Point start = app->GetCursorPosition();
  bool dragged = false;
  CFrisketWidget* made = nullptr;
  Point laid_at{};
  ResultCode code = kResultSuccess;
  {
    // The inner block limits the capture to the drag: it ends before the pane returns or a clicked
    // item is laid.
    WidgetCapture capture(widget);
    while (PumpWhileButtonDown()) {
      // The loop still runs until release, so the press is used up before the category is
      // reloaded.
      if (!loadable) continue;
      const Point now = app->GetCursorPosition();
      if (!dragged) {
        if (!IsDragOut(start, now)) continue;
        // Made under the pointer, then carried with it.
        dragged = true;
        StepAside(1);
        laid_at = now;
        code = LayItem(item, -2, -2, &made);
        // With nothing made there is nothing to carry. The pane is brought back below and the code
        // of LayItem is returned.
        if (made == nullptr) break;
      } else if (now.x != laid_at.x || now.y != laid_at.y) {
        // Waits for a move away from laid_at, then hands over to the manager's drag once and
        // leaves the loop. If the button is released before that, the stencil stays where it was
        // made.
        code = FollowPointer(made, laid_at);
        break;
      }
    }
  }
  if (dragged) {
    // A picture's stencil made under the pointer is announced where it came
    // to rest (a new ruler was at its making).
    if (made != nullptr && !ruler) AnnounceLaid(made);
    StepAside(0);
  } else if (!loadable) {
    // The file went meanwhile: the category is shown as it is now.
    return SelectCategory(GetCurrentType(), 1);
  } else {
    code = LayItem(item, -1, -1, &made);
  }
  // Clicks and drags both reach this line, and only a successful result enters the item among the
  // recent ones.
  if (code == kResultSuccess) (void)collection->AddRecentItem(&item);
  return code;
}

ResultCode CTN3FrisketPane::OnItemContextMenu(CTN3Control* control) {
  resource_cells::ShowCellMenu(this, control, kLibraryCell);
  return kResultSuccess;
}

ResultCode CTN3FrisketPane::OnAddCategory() { return resource_cells::RunCommand(this, kAddStencilCategory); }

ResultCode CTN3FrisketPane::AddPaneMenuEntries(CTextList* list) { return resource_cells::AppendTextList(list, kPaneMenu); }

int32_t CTN3FrisketPane::CanShowItemMenu(int32_t type) { return type != kCurrentType ? 1 : 0; }

// The built-in ruler entry is the one item refused; a null item also counts as editable here.
int32_t CTN3FrisketPane::IsItemEditable(const vCFRef* item) { return IsNewRulerItem(item) ? 0 : 1; }

void CTN3FrisketPane::ApplyCellShade(CWidget* cell, int32_t shade_value) {
  if (cell != nullptr) SetWidgetColourBlackWhite(cell->FindById(kName), shade_value != 0 ? 1 : 0);
}
