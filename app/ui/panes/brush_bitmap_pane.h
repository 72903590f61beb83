#pragma once
// CTN5BrushBitmapPane: the brush bitmap picker, the resource pane
// (resource_pane.h) over the brush bitmap manager's collection. Each cell
// shows a bitmap fitted into its picture (the aspect kept, small pictures
// enlarged) with its name; a click selects it and makes it the pane's
// current item, a second click on the same cell within half a second closes
// the pane with OK, and the owner that opened it (the bitmap brush designer,
// through "CID_ShowBrushBitmapPicker") hears the chosen file. The header's
// import button copies a picture the user chooses into the category shown.
// Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/resource_pane.h"

namespace brush_bitmap_pane {
inline constexpr int32_t kPaneId = 155750;
inline constexpr int32_t kCell = 155751;
inline constexpr int32_t kName = 155752;
inline constexpr int32_t kPicture = 155753;
inline constexpr int32_t kImportButton = 155754;
inline constexpr int32_t kPaneMenu = 100105;
inline constexpr char16_t kCellEntry[] = u"BrushBitmapCell";

struct PictureFit {
  int32_t width;
  int32_t height;
};
// The picture of width x height fitted into a box of box_width x box_height:
// the side whose ratio is the larger meets the box, the aspect kept.
PictureFit FitPicture(int32_t box_width, int32_t box_height, int32_t width, int32_t height);
}  // namespace brush_bitmap_pane

class CTN5BrushBitmapPane : public CTN3ResourcePane {
 public:
  CTN5BrushBitmapPane();
  ~CTN5BrushBitmapPane() override;

  CTN3ResourceCollection* GetCollection() override;
  ResultCode PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;
  ResultCode BuildExtras() override;
  CWidget* BuildItemCell(int32_t type, int32_t index, CWidget* grid, int32_t list_mode) override;
  ResultCode OnItemChosen(CTN3Control* control) override;
  ResultCode OnItemContextMenu(CTN3Control* control) override;
  ResultCode OnAddCategory() override;
  ResultCode AddPaneMenuEntries(CTextList* list) override;
  void ApplyCellShade(CWidget* cell, int32_t shade) override;

  // Closes the pane through the pane base's dismiss with the result.
  virtual ResultCode CloseWithResult(int64_t result);

 private:
  resource_cells::CClickTracker clicks_;
};
