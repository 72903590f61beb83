#pragma once
// CTN4SampleCollectionPane: the swatch files of the swatch manager's
// collection (resource_pane.h), one file a row. Choosing a file makes it the
// pane's current item and lays its colours out as chips in the sample area
// beside the list; a second choice of the same file within half a second
// closes the pane with OK, so that its owner (the swatch manager's
// collection commands) hears the file. The header button copies a swatch
// file the user chooses into the category shown. Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/resource_pane.h"

class CTN3ScrollBar;
class CTN3SwatchManager;

namespace sample_collection_pane {
inline constexpr int32_t kPaneId = 151350;
inline constexpr int32_t kImportButton = 151351;
inline constexpr int32_t kCell = 151355;
inline constexpr int32_t kHighlight = 151356;
inline constexpr int32_t kBuiltInMark = 151358;
inline constexpr int32_t kName = 123153;
inline constexpr int32_t kCellRule = 150206;
inline constexpr int32_t kSampleViewport = 151360;
inline constexpr int32_t kSampleArea = 151361;
inline constexpr int32_t kSampleScrollBar = 151362;
inline constexpr int32_t kPaneMenu = 100069;
inline constexpr char16_t kCellEntry[] = u"SampleCollectionCell";
inline constexpr char16_t kChipEntry[] = u"ToolboxSwatchChip";
// The highlight's colour when the accent is too grey or too light to show.
inline constexpr uint32_t kPaleHighlight = 0xFFD0D0D0u;
// The accent without a UI manager.
inline constexpr uint32_t kAccentColour = 0xFFD3FF4Cu;

struct ChipPlace {
  int32_t x;
  int32_t y;
};
// The chips' places from (5, 5), five apart, a new row once the next chip
// would reach the area's edge; the area's height after them.
void PlaceChips(int32_t count, int32_t chip_width, int32_t chip_height, int32_t area_width, ChipPlace* places,
                int32_t* area_height);
// The highlight's colour for the accent colour: the accent, or light grey
// where its saturation is below 0.3 or its lightness above 0.95.
uint32_t HighlightColour(uint32_t accent);
}  // namespace sample_collection_pane

class CTN4SampleCollectionPane : public CTN3ResourcePane {
 public:
  CTN4SampleCollectionPane();
  ~CTN4SampleCollectionPane() override;

  CTN3ResourceCollection* GetCollection() override;
  ResultCode PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;
  ResultCode AddSpecialCategories() override;
  ResultCode BuildExtras() override;
  ResultCode OnCategoryShown(int32_t type) override;
  CWidget* BuildItemCell(int32_t type, int32_t index, CWidget* grid, int32_t list_mode) override;
  ResultCode OnItemChosen(CTN3Control* control) override;
  ResultCode OnItemContextMenu(CTN3Control* control) override;
  ResultCode OnAddCategory() override;
  ResultCode AddPaneMenuEntries(CTextList* list) override;
  void ApplyCellShade(CWidget* cell, int32_t shade) override;

  // The file's colours as chips in the sample area (emptied first; nothing
  // more without a file). A file that does not open or read is reported.
  ResultCode ShowSwatchFile(const vCFRef* file);
  CWidget* GetSampleArea() const { return sample_area_; }

 private:
  CTN3SwatchManager* Manager() const;

  CTN3ScrollBar* sample_scroll_ = nullptr;  // in the controls
  CWidget* sample_area_ = nullptr;
  CWidget* sample_viewport_ = nullptr;
  resource_cells::CClickTracker clicks_;
};
