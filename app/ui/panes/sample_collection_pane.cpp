/*
 * Lists the swatch files of a category as cells and draws the colours of the chosen file as chips
 * in a sample area. BuildExtras looks up the sample widgets, which stay null until then, and
 * BuildItemCell fills a cell from the item at its index. OnItemChosen reads that index back from
 * the cell, makes the file the current item, draws it through ShowSwatchFile and records it as
 * recent. A quick second choice takes the same path and then dismisses the pane with OK.
 */
#include "app/ui/panes/sample_collection_pane.h"

#include "app/document/resource_collection.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/swatch_manager.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"

namespace sample_collection_pane {

// The wrap comes after a chip is placed, so a row holds at least one chip even if that chip is
// wider than the area. Reaching the edge exactly also wraps: with chips 20 wide a fourth would
// start at 80 and need 105 units, so an area of 105 gives rows of three and one of 106 rows of
// four. Either pointer may be null, and a count of 0 still yields the height of one row.
void PlaceChips(int32_t count, int32_t chip_width, int32_t chip_height, int32_t area_width, ChipPlace* places,
                int32_t* area_height) {
  int32_t x = 5;
  int32_t y = 5;
  for (int32_t i = 0; i < count; ++i) {
    if (places != nullptr) places[i] = {x, y};
    x += chip_width + 5;
    if (x + chip_width + 5 >= area_width) {
      x = 5;
      y += chip_height + 5;
    }
  }
  if (area_height != nullptr) *area_height = y + chip_height + 5;
}

uint32_t HighlightColour(uint32_t accent) { return resource_pane::RowHighlightColour(accent, true); }

}  // namespace sample_collection_pane

namespace {

using namespace sample_collection_pane;

constexpr CommandId kAddSwatchCategory = 0xB2DFA0F3u;
// ShowSwatchFile reports the first text when a file does not open, and the second when it opens
// but yields no swatch list.
constexpr uint32_t kNotOpenedText = 0xB2D05EF0u;
constexpr uint32_t kNotReadText = 0xB2D05EF1u;
constexpr int32_t kHighlightBlend = 5;

using resource_cells::ReportWithText;

}  // namespace

CTN4SampleCollectionPane::CTN4SampleCollectionPane() {
  paneId = kPaneId;
  column_count_ = 1;
  modal = 1;
  hasButtonBar = 1;
  hasCloseButton = 0;
  hasOptionsButton = 1;
}

CTN4SampleCollectionPane::~CTN4SampleCollectionPane() = default;

// Null while there is no UI manager, so callers test the result before using it.
CTN3SwatchManager* CTN4SampleCollectionPane::Manager() const {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->GetSwatchManager() : nullptr;
}

// The pane asks for its collection through this virtual, so a subclass can supply another one
// while Manager() still does the reading and importing.
CTN3ResourceCollection* CTN4SampleCollectionPane::GetCollection() {
  CTN3SwatchManager* manager = Manager();
  return manager != nullptr ? manager->GetCollection() : nullptr;
}

ResultCode CTN4SampleCollectionPane::PreviewNotification(uint32_t message, vCCmdTarget*, int32_t low, int32_t high) {
  // Selecting the current category again refreshes its list. A change to another category is
  // ignored, while -1 in both low and high refreshes whichever category is shown.
  if (message == swatch_file::kCategoryChanged && (low == GetCurrentType() || (low == -1 && high == -1)))
    (void)SelectCategory(GetCurrentType(), 1);
  return kResultSuccess;
}

ResultCode CTN4SampleCollectionPane::AddSpecialCategories() {
  return AddSpecialCategoryButton(resource_pane::kRecentType, resource_cells::kRecentText);
}

ResultCode CTN4SampleCollectionPane::BuildExtras() {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultResourceNotFound;
  if (CWidget* import = root->FindById(kImportButton)) (void)AddActionButton(import);
  sample_viewport_ = root->FindById(kSampleViewport);
  sample_area_ = sample_viewport_ != nullptr ? sample_viewport_->FindById(kSampleArea) : nullptr;
  // The sample area is required and must lie inside the viewport. The import button and the scroll
  // bar are optional, which is why sample_scroll_ may stay null.
  if (sample_area_ == nullptr) return kResultResourceNotFound;
  if (CWidget* bar = root->FindById(kSampleScrollBar)) {
    sample_scroll_ = AddScrollBar(bar, sample_viewport_, sample_area_, 0);
    if (sample_scroll_ == nullptr) return kResultCreateFailed;
  }
  return kResultSuccess;
}

ResultCode CTN4SampleCollectionPane::OnCategoryShown(int32_t type) {
  // An import goes into the category shown, and the recent list is no category to copy a file
  // into.
  resource_cells::ActiveUnlessRecent(this, kImportButton, type);
  return kResultSuccess;
}

CWidget* CTN4SampleCollectionPane::BuildItemCell(int32_t, int32_t index, CWidget* grid, int32_t) {
  CWidget* cell = resource_cells::AddCell(grid, kCellEntry);
  if (cell == nullptr) return nullptr;
  // Only colour and blend are set here; OnItemChosen shows or hides the highlight through its
  // opacity.
  if (auto* highlight = dynamic_cast<CCoWidget*>(cell->FindById(kHighlight))) {
    CTN3UIManager* ui = GetAppUIManager();
    highlight->SetColour(HighlightColour(ui != nullptr ? ui->GetInterfaceTint() : kAccentColour), 0);
    highlight->SetBlendMode(kHighlightBlend, 0);
  }
  const vCFRef* item = ItemAt(index);
  auto* label = dynamic_cast<CTxWidget*>(cell->FindById(kName));
  if (label != nullptr && Manager() != nullptr) {
    if (item != nullptr) {
      if (CWidget* mark = cell->FindById(kBuiltInMark)) {
        CTN3ResourceCollection* collection = GetCollection();
        mark->SetVisible(collection != nullptr && collection->IsBuiltInItem(item) != 0 ? 1 : 0, 0);
      }
      (void)label->SetText(item->ExtractName(), 1, 0);
      FitWidgetText(label, 0, -1.0f, 10.0f);
    } else {
      // An index without an item leaves an inactive cell in the grid.
      cell->SetActive(0);
    }
  }
  ApplyCellShade(cell, shade);
  return cell;
}

// Non-zero shade gives a black cell with a white rule, zero the reverse. Parts that the cell lacks
// are skipped, since dynamic_cast of a null pointer yields null.
void CTN4SampleCollectionPane::ApplyCellShade(CWidget* cell, int32_t cell_shade) {
  if (cell == nullptr) return;
  if (auto* coloured = dynamic_cast<CCoWidget*>(cell)) coloured->SetColour(cell_shade != 0 ? 0xFF000000u : 0xFFFFFFFFu, 0);
  if (CWidgetEffectBase* effect = cell->GetEffect0(0)) (void)effect->SetOpacity(cell_shade != 0 ? 80 : 128, 0);
  if (auto* rule = dynamic_cast<CCoWidget*>(cell->FindById(kCellRule)))
    rule->SetColour(cell_shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
  SetWidgetColourBlackWhite(cell->FindById(kName), cell_shade != 0 ? 1 : 0);
}

// Returns kResultHandled for the import button and for cells, and kResultSuccess for other
// controls, which are left alone.
ResultCode CTN4SampleCollectionPane::OnItemChosen(CTN3Control* control) {
  CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
  if (widget == nullptr) return kResultSuccess;
  if (widget->GetResourceId() == kImportButton) {
    if (CTN3SwatchManager* manager = Manager()) (void)manager->ImportSwatchFileToCategory(GetCurrentType());
    return kResultHandled;
  }
  if (widget->GetResourceId() != kCell) return kResultSuccess;
  const int64_t index = widget->GetUserData(0);
  const vCFRef* item = ItemAt(static_cast<int32_t>(index));
  if (item != nullptr && Manager() != nullptr) {
    // The path must be set before the next line, which draws whatever GetCurrentItemRef returns.
    // It is also in place before a double click dismisses the pane.
    SetCurrentItemPath(item->GetPath());
    (void)ShowSwatchFile(GetCurrentItemRef());
    if (CTN3ResourceCollection* collection = GetCollection()) (void)collection->AddRecentItem(item);
  }
  // Compares with the choice recorded by Chosen at the end of the previous call, so the first
  // click of a pair runs through to the bottom.
  if (clicks_.IsDoubleClick(control)) {
    clicks_.Forget();
    (void)Dismiss(0, 1, kPaneResultOK);
    return kResultHandled;
  }
  for (int32_t i = 0; i < CountCells(); ++i) {
    CWidget* cell = CellAt(i);
    CWidget* highlight = cell != nullptr ? cell->FindById(kHighlight) : nullptr;
    // Cells are matched by their stored item index, so choosing one file also clears the highlight
    // of the one before.
    if (highlight != nullptr) highlight->SetOpacity(cell->GetUserData(0) == index ? 255 : 0, 0);
  }
  if (rootWidget != nullptr) (void)rootWidget->Refresh();
  clicks_.Chosen(control);
  return kResultHandled;
}

ResultCode CTN4SampleCollectionPane::ShowSwatchFile(const vCFRef* file) {
  // Old chips go before the early returns, so a file that fails to open or read leaves the area
  // empty instead of showing the previous colours.
  if (sample_area_ != nullptr) (void)sample_area_->DeleteAllChildren(0);
  if (file == nullptr || file->GetPath().IsEmpty() || sample_area_ == nullptr) return kResultSuccess;
  CTN3SwatchManager* manager = Manager();
  vCFile stream;
  const ResultCode opened = stream.Open(file, kFileAccessRead);
  if (opened != kResultSuccess) {
    ReportWithText(opened, kNotOpenedText);
    return kResultSuccess;
  }
  vCArray<CTN3SwatchInfo*> swatches;
  // The swatches land in this local array and not in the global set. Without a manager the read
  // counts as failed and is reported.
  const ResultCode read = manager != nullptr ? manager->ReadSwatchFile(CTN3SwatchManager::kGlobalSet, &stream, 1, &swatches)
                                             : kResultBadParameter;
  if (read != kResultSuccess) {
    ReportWithText(read, kNotReadText);
  } else {
    vCArray<CWidget*> chips;
    for (int32_t i = 0; i < swatches.count; ++i) {
      auto* chip = dynamic_cast<CCoWidget*>(CreateWidgetByName(vCString(kChipEntry), nullptr));
      if (chip == nullptr || sample_area_->AddChild(chip, 0) != kResultSuccess) {
        // A chip that did not join the area has no parent to delete it, so it is destroyed here.
        if (chip != nullptr) chip->destroy(1);
        continue;
      }
      chip->SetColour(swatches.data[i]->colour, 0);
      // A chip missing from the array would never get a position, so it leaves the area again.
      if (chips.Add(chip) != kResultSuccess) (void)sample_area_->DeleteChild(chip, 0);
    }
    if (chips.count > 0) {
      vCArray<ChipPlace> places;
      if (places.SetCount(chips.count) == kResultSuccess) {
        int32_t height = 0;
        // The first chip's size stands for all, as they are created from the same entry.
        PlaceChips(chips.count, chips.data[0]->GetWidth(), chips.data[0]->GetHeight(), sample_area_->GetWidth(),
                   places.data, &height);
        for (int32_t i = 0; i < chips.count; ++i) (void)chips.data[i]->SetPosition(places.data[i].x, places.data[i].y, 0);
        (void)sample_area_->SetHeight(height, 0);
      }
    }
    // Releases the array of pointers; the chips themselves stay on show as children of the sample
    // area.
    chips.Free();
  }
  // The swatch objects belong to this function, also after a failed read. The chips already have
  // their colours by now.
  for (int32_t i = 0; i < swatches.count; ++i) delete swatches.data[i];
  swatches.Free();
  // Comes last because the area's height may have changed above.
  if (sample_scroll_ != nullptr) sample_scroll_->UpdateLayout();
  return kResultSuccess;
}

ResultCode CTN4SampleCollectionPane::OnItemContextMenu(CTN3Control* control) {
  resource_cells::ShowCellMenu(this, control, kCell);
  return kResultSuccess;
}

ResultCode CTN4SampleCollectionPane::OnAddCategory() { return resource_cells::RunCommand(this, kAddSwatchCategory); }

ResultCode CTN4SampleCollectionPane::AddPaneMenuEntries(CTextList* list) {
  return resource_cells::AppendTextList(list, kPaneMenu);
}
