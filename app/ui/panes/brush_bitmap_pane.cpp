/*
 * Shows the brush bitmaps of a category as a grid of cells and closes with OK once the user has
 * settled on one. The bitmaps come from the collection of the application's brush bitmap manager,
 * which is looked up on each use and may be absent. Each cell is built from a layout entry, and
 * its bitmap is loaded, scaled and copied into the cell's mask picture. Clicks on cells go through
 * a shared click tracker that tells a first click from the one that closes the pane, and closing
 * clears it.
 */
#include "app/ui/panes/brush_bitmap_pane.h"

#include <cmath>

#include "app/document/resource_collection.h"
#include "app/ui/brush_bitmap_manager.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/ui_manager.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace brush_bitmap_pane {

// The larger ratio of picture to box becomes the divisor for both sides. A 200 x 100 picture in a
// 50 x 50 box has ratios 4 and 2 and comes out as 50 x 25; a 10 x 5 one has 0.2 and 0.1 and is
// enlarged to the same 50 x 25.
PictureFit FitPicture(int32_t box_width, int32_t box_height, int32_t width, int32_t height) {
  // An empty box or picture would lead to a division by zero, so the box is returned as it is.
  if (box_width <= 0 || box_height <= 0 || width <= 0 || height <= 0) return {box_width, box_height};
  const float across = static_cast<float>(width) / static_cast<float>(box_width);
  const float down = static_cast<float>(height) / static_cast<float>(box_height);
  const float scale = across > down ? across : down;
  // A very thin picture keeps at least one pixel: 1000 x 1 in a 50 x 50 box would round to a
  // height of 0.
  return {std::max(1, static_cast<int32_t>(std::lround(width / scale))),
          std::max(1, static_cast<int32_t>(std::lround(height / scale)))};
}

}  // namespace brush_bitmap_pane

namespace {

using namespace brush_bitmap_pane;

constexpr CommandId kAddBrushBitmapCategory = 0xB2DFA121u;

CTN5BrushBitmapManager* BitmapManager() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetBrushBitmapManager() : nullptr;
}

}  // namespace

CTN5BrushBitmapPane::CTN5BrushBitmapPane() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  hasCloseButton = 0;
  hasOptionsButton = 1;
}

CTN5BrushBitmapPane::~CTN5BrushBitmapPane() = default;

CTN3ResourceCollection* CTN5BrushBitmapPane::GetCollection() {
  CTN5BrushBitmapManager* manager = BitmapManager();
  return manager != nullptr ? manager->GetCollection() : nullptr;
}

// The low half carries the category of the new bitmap. Selecting the category already shown builds
// its grid again, and imports into other categories are left until those are selected.
ResultCode CTN5BrushBitmapPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t) {
  // A bitmap imported into the category shown shows up.
  if (message == brush_bitmaps::kBitmapAdded && low == GetCurrentType()) (void)SelectCategory(GetCurrentType(), 1);
  return kResultSuccess;
}

ResultCode CTN5BrushBitmapPane::BuildExtras() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (CWidget* import = root != nullptr ? root->FindById(kImportButton) : nullptr) (void)AddActionButton(import);
  return kResultSuccess;
}

// Once the cell is a child of the grid, a failure has to remove it through the grid; before that
// it is destroyed directly. A null result means that no cell for the item stays in the grid.
CWidget* CTN5BrushBitmapPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CWidget* cell = CreateWidgetByName(vCString(kCellEntry), nullptr);
  if (cell == nullptr || grid == nullptr) return cell;
  if (grid->AddChild(cell, 0) != kResultSuccess) {
    cell->destroy(1);
    return nullptr;
  }
  const vCFRef* item = ItemAt(index);
  auto* picture = dynamic_cast<CMaskWidget*>(cell->FindById(kPicture));
  if (picture != nullptr && item != nullptr) {
    resource_cells::ShowBuiltInMark(cell, GetCollection(), item);
    CImage8 bitmap;
    if (LoadImageFromFile(item, &bitmap, nullptr) != kResultSuccess || bitmap.HasPixels() == 0) {
      (void)grid->DeleteChild(cell, 0);
      return nullptr;
    }
    // The picture widget itself takes the fitted size, and its height then decides where it sits.
    // In a cell 130 high, a picture 60 high gets y = (130 - 30) / 2 - 30 + 10 = 30.
    const PictureFit fit = FitPicture(picture->GetWidth(), picture->GetHeight(), bitmap.GetWidth(), bitmap.GetHeight());
    (void)picture->SetSize(fit.width, fit.height, 0);
    (void)picture->SetY((cell->GetHeight() - 30) / 2 - fit.height / 2 + 10, 0);
    CImage8 scaled(fit.width, fit.height);
    CImNav8 to(&scaled);
    CImNav8 from(&bitmap);
    if (scaled.HasPixels() != 0) (void)ScaledCopy(&to, &from, 1);
    // The scaled pixels go into the image the widget already has. Without one there is nothing to
    // copy to, and the cell is dropped.
    if (picture->GetImage() == nullptr || CopyImageOverlap(picture->GetImage(), &scaled) != kResultSuccess) {
      (void)grid->DeleteChild(cell, 0);
      return nullptr;
    }
    (void)picture->UpdateAndInvalidate(0);
    picture->SetVisible(1, 0);
  }
  // An item whose file has gone is not marked as chosen, even if it is still the current one.
  resource_cells::ShowChosenLook(cell, item != nullptr && item->Exists() && resource_cells::IsCurrentItem(this, item));
  if (auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName)); label != nullptr && item != nullptr) {
    (void)label->SetText(item->ExtractName(), 1, 0);
    FitWidgetText(label, 0, -1.0f, 10.0f);
  }
  return cell;
}

ResultCode CTN5BrushBitmapPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  if (widget->GetResourceId() == kImportButton) {
    if (CTN5BrushBitmapManager* manager = BitmapManager()) (void)manager->ImportBrushBitmap(GetCurrentType());
    return kResultHandled;
  }
  if (widget->GetResourceId() != kCell) return kResultSuccess;
  // True from the cell helper means that this click completes the choice; otherwise the pane stays
  // open.
  if (resource_cells::ChoosePickerCell(this, control, &clicks_, BitmapManager() != nullptr)) (void)CloseWithResult(kPaneResultOK);
  return kResultHandled;
}

ResultCode CTN5BrushBitmapPane::CloseWithResult(int64_t result) {
  // A click remembered from this showing must not pair with one made later.
  clicks_.Forget();
  return Dismiss(0, 1, result);
}

ResultCode CTN5BrushBitmapPane::OnItemContextMenu(CTN3Control* control) {
  (void)ShowCellMenu(control, kCell);
  return kResultSuccess;
}

ResultCode CTN5BrushBitmapPane::OnAddCategory() { return RunCommand(kAddBrushBitmapCategory); }

ResultCode CTN5BrushBitmapPane::AddPaneMenuEntries(CTextList* list) { return AppendTextList(list, kPaneMenu); }

// A nonzero shade gives white and zero gives black, for both the picture and the name.
void CTN5BrushBitmapPane::ApplyCellShade(CWidget* cell, int32_t shade) {
  if (cell == nullptr) return;
  if (auto* picture = dynamic_cast<CCoWidget*>(cell->FindById(kPicture)))
    picture->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
  if (auto* label = dynamic_cast<CCoWidget*>(cell->FindById(kName)))
    label->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
}
