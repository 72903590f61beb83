/*
 * Gives picker-style panes a shared way to build, mark and choose their cells. A pane makes a cell
 * with AddCell, dresses it with ShowFittedPicture, ShowBuiltInMark and ShowChosenLook, and hands
 * clicks to ChoosePickerCell. The link from a cell back to its item is the index in the cell's
 * user data 0, which ChoosePickerCell and ShowCellMenu read. The functions keep no state between
 * calls; what has to last from one click to the next lives in the caller's CClickTracker.
 */
#include "app/ui/panes/resource_cells.h"

#include <cmath>

#include "app/document/resource_collection.h"
#include "app/ui/controls/control.h"
#include "app/ui/panes/resource_pane.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/core/timer.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"
#include "platform/clock.h"

namespace resource_cells {

namespace {
constexpr int32_t kChosenGlow = 220;
constexpr int32_t kChosenShadow = 100;
}  // namespace

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

void ReportWithText(ResultCode code, uint32_t text_id) { ReportError(code, TextOf(text_id)); }

CWidget* AddCell(CWidget* grid, const char16_t* entry) {
  if (grid == nullptr) return nullptr;
  CWidget* cell = CreateWidgetByName(vCString(entry), nullptr);
  if (cell == nullptr) return nullptr;
  // The grid takes the cell over only when AddChild succeeds, so a refused cell is destroyed here
  // rather than leaked.
  if (grid->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return nullptr;
  }
  return cell;
}

void ShowCellMenu(CTN3ResourcePane* pane, CTN3Control* control, int32_t cell_id) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  // User data 0 is an item index on cells only; a category row's button keeps its category
  // position there, so the resource id is checked before the value is used.
  if (pane != nullptr && widget != nullptr && widget->GetResourceId() == cell_id)
    (void)pane->ShowItemMenu(static_cast<int32_t>(widget->GetUserData(0)));
}

ResultCode RunCommand(CTN3ResourcePane* pane, uint32_t command) {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->ExecuteCommand(command, 0, 0, pane, 0) : kResultSuccess;
}

void ShowChosenLook(CWidget* cell, bool chosen) {
  if (cell == nullptr) return;
  // The glow is the overlay list's (a layout's list 1), the shadow the
  // under list's (list 0).
  if (CWidgetEffectBase* glow = cell->GetEffect2(0)) (void)glow->SetOpacity(chosen ? kChosenGlow : 0, 0);
  if (CWidgetEffectBase* shadow = cell->GetEffect0(0)) (void)shadow->SetOpacity(chosen ? kChosenShadow : 0, 0);
}

bool IsCurrentItem(const CTN3ResourcePane* pane, const vCFRef* item) {
  const vCFRef* current = pane != nullptr ? pane->GetCurrentItemRef() : nullptr;
  // An empty current path means that no item is current, and must not match an item whose path is
  // empty as well.
  return item != nullptr && current != nullptr && !current->GetPath().IsEmpty() && item->GetPath() == current->GetPath();
}

void ShowBuiltInMark(CWidget* cell, CTN3ResourceCollection* collection, const vCFRef* item) {
  CWidget* mark = cell != nullptr ? cell->FindById(kBuiltInMark) : nullptr;
  if (mark == nullptr) return;
  mark->SetVisible(collection != nullptr && item != nullptr && collection->IsBuiltInItem(item) != 0 ? 1 : 0, 0);
}

ResultCode AppendTextList(CTextList* list, int32_t text_list_id) {
  if (list == nullptr) return kResultBadParameter;
  CTextList* entries = LoadTextList(text_list_id, nullptr, nullptr, nullptr);
  // A text list that cannot be loaded counts as having nothing to add, so the menu is still built
  // from its other entries.
  if (entries == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < entries->GetCount(); ++i) {
    vCString text;
    entries->GetTextCopy(text, i);
    (void)list->AddEntry(text, entries->GetValue(i));
  }
  return kResultSuccess;
}

void ActiveUnlessRecent(CTN3ResourcePane* pane, int32_t control_id, int32_t type) {
  if (CTN3Control* control = pane != nullptr ? pane->FindControl(control_id) : nullptr)
    (void)control->SetActive(type == resource_pane::kRecentType ? 0 : 1, 1, 0);
}

// With a 100 x 80 box, a 400 x 200 picture and a cell 130 high, the ratios are 4 and 2.5. Scale 4
// wins, giving 100 x 50, and y is (130 - 30) / 2 - 25 + 10 = 35.
ThumbnailFit FitThumbnail(int32_t box_width, int32_t box_height, int32_t width, int32_t height, int32_t cell_height) {
  // These values stand when a size is zero or negative, which also keeps the divisions below away
  // from zero.
  ThumbnailFit fit{box_width, box_height, 0};
  if (box_width > 0 && box_height > 0 && width > 0 && height > 0) {
    const double across = static_cast<double>(width) / box_width;
    const double down = static_cast<double>(height) / box_height;
    const double scale = across > down ? across : down;
    // The default rounding mode takes halves to the even neighbour.
    fit.width = std::max(1, static_cast<int32_t>(std::nearbyint(width / scale)));
    // The floor of 1 keeps very flat or narrow pictures visible: 1000 x 2 in a 100 x 100 box has
    // scale 10, and the height 0.2 would round to 0.
    fit.height = std::max(1, static_cast<int32_t>(std::nearbyint(height / scale)));
  }
  fit.y = (cell_height - 30) / 2 - fit.height / 2 + 10;
  return fit;
}

ResultCode ShowFittedPicture(CWidget* cell, CWidget* thumbnail, CImageBase* picture) {
  if (cell == nullptr || thumbnail == nullptr || picture == nullptr) return kResultBadParameter;
  CImageBase* target = nullptr;
  auto* image_widget = dynamic_cast<CImWidget*>(thumbnail);
  auto* mask_widget = dynamic_cast<CMaskWidget*>(thumbnail);
  if (image_widget == nullptr && mask_widget == nullptr) return kResultBadParameter;
  // The box is the thumbnail's present size, so it has to be read before SetSize replaces it.
  const ThumbnailFit fit =
      FitThumbnail(thumbnail->GetWidth(), thumbnail->GetHeight(), picture->GetWidth(), picture->GetHeight(), cell->GetHeight());
  (void)thumbnail->SetSize(fit.width, fit.height, 0);
  (void)thumbnail->OnSized();
  (void)thumbnail->SetY(fit.y, 0);
  if (image_widget != nullptr) target = image_widget->GetImage();
  if (mask_widget != nullptr) target = mask_widget->GetImage();
  if (target == nullptr) return kResultBadParameter;
  const ResultCode copied = CopyImageInto(target, picture, 1);
  if (copied != kResultSuccess) return copied;
  if (image_widget != nullptr) (void)image_widget->UpdateAndInvalidate(0);
  if (mask_widget != nullptr) (void)mask_widget->UpdateAndInvalidate(0);
  thumbnail->SetVisible(1, 0);
  return kResultSuccess;
}

CClickTracker::CClickTracker() = default;
CClickTracker::~CClickTracker() { delete timer_; }

bool CClickTracker::IsDoubleClick(const CTN3Control* control) const {
  // The limit is strict: 499 ms apart is a double click, 500 is not. The remembered control is
  // compared by address and never dereferenced.
  return control != nullptr && control == last_ && timer_ != nullptr &&
         plat::MillisecondClock() - timer_->GetStartMilliseconds() < kDoubleClickMilliseconds;
}

void CClickTracker::Chosen(const CTN3Control* control) {
  last_ = control;
  // The timer is made at the first choice, and until then IsDoubleClick answers false.
  if (timer_ == nullptr) timer_ = new CTimer();
  if (timer_ != nullptr) timer_->Reset();
}

bool ChoosePickerCell(CTN3ResourcePane* pane, CTN3Control* control, CClickTracker* clicks, bool manager) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (pane == nullptr || widget == nullptr || clicks == nullptr) return false;
  const int64_t index = widget->GetUserData(0);
  const vCFRef* item = pane->ItemAt(static_cast<int32_t>(index));
  // ItemAt gives null for an index outside the list; the click then records no item but still
  // counts for the look and the double click.
  if (item != nullptr && manager) {
    pane->SetCurrentItemPath(item->GetPath());
    if (CTN3ResourceCollection* collection = pane->GetCollection()) (void)collection->AddRecentItem(item);
  }
  if (clicks->IsDoubleClick(control)) {
    // Forgetting the control makes a quick third click start a new pair instead of closing the
    // picker again.
    clicks->Forget();
    return true;
  }
  // Each cell is set, not just the clicked one, so the cell chosen before loses its look. Cells
  // are matched by item index, as their position in the pane can differ from it.
  for (int32_t i = 0; i < pane->CountCells(); ++i) {
    CWidget* cell = pane->CellAt(i);
    if (cell != nullptr) ShowChosenLook(cell, cell->GetUserData(0) == index);
  }
  if (CWidget* root = pane->GetRootWidget()) (void)root->Refresh();
  clicks->Chosen(control);
  return false;
}

}  // namespace resource_cells
