#pragma once
// CTN3FrisketPane: the stencil library's resource pane (resource_pane.h).
// Its special types are the stencils on the current painting (type 10),
// each cell the stencil's own picture with a show/hide and an options
// button, and the recent stencils (3). A click on a library picture lays it
// as a stencil at the view's default place; dragged more than 4 units out of
// the pane, the pane steps aside (hidden, solo mode on) and the stencil is
// laid under the pointer and follows it until the button goes up. The
// category named by string 232 offers a new ruler as its first item. The
// header's button imports a picture into the category shown. Main thread
// only.
#include <cstdint>

#include "app/ui/panes/resource_pane.h"

class CFrisketWidget;
class CTN3PushButton;
class CTN3StencilLibrary;

namespace stencil_pane {
inline constexpr int32_t kPaneId = 124000;
inline constexpr int32_t kLibraryCell = 124010;
inline constexpr int32_t kStencilCell = 124011;
inline constexpr int32_t kName = 124012;
inline constexpr int32_t kThumbnail = 124013;
inline constexpr int32_t kPreview = 124016;
inline constexpr int32_t kHoverArea = 124020;
inline constexpr int32_t kShowButton = 124021;
inline constexpr int32_t kOptionsButton = 124022;
inline constexpr int32_t kImportButton = 124026;
inline constexpr int32_t kRulerPicture = 124030;
inline constexpr int32_t kPaneMenu = 100021;
inline constexpr int32_t kOptionsMenu = 51200;
inline constexpr int32_t kCurrentType = 10;
inline constexpr char16_t kLibraryCellEntry[] = u"StencilLibraryCell";
inline constexpr char16_t kStencilCellEntry[] = u"StencilPaintingCell";
inline constexpr char16_t kRulerPictureEntry[] = u"StencilNewRulerPicture";
// The ruler category's name, the new ruler's path text and its label.
inline constexpr uint32_t kRulerCategoryText = 232;
inline constexpr uint32_t kNewRulerPathText = 278;
inline constexpr uint32_t kNewRulerLabelText = 0xB2D06020u;
// The pointer may move this far from the press before it is a drag.
inline constexpr int32_t kDragSlop = 4;

// Whether the pointer at `now` has left the press at `start` far enough to
// be a drag: more than 4 units in x or in y.
bool IsDragOut(Point start, Point now);
}  // namespace stencil_pane

class CTN3FrisketPane : public CTN3ResourcePane {
 public:
  CTN3FrisketPane();
  ~CTN3FrisketPane() override;

  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  CTN3ResourceCollection* GetCollection() override;
  ResultCode PreviewNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;
  ResultCode AddSpecialCategories() override;
  ResultCode BuildExtras() override;
  ResultCode OnCategoryShown(int32_t type) override;
  int32_t GetItemCount(int32_t type) override;
  CWidget* BuildItemCell(int32_t type, int32_t index, CWidget* grid, int32_t list_mode) override;
  ResultCode OnItemChosen(CTN3Control* control) override;
  ResultCode OnItemContextMenu(CTN3Control* control) override;
  ResultCode OnAddCategory() override;
  ResultCode AddPaneMenuEntries(CTextList* list) override;
  int32_t CanShowItemMenu(int32_t type) override;
  int32_t IsItemEditable(const vCFRef* item) override;
  void ApplyCellShade(CWidget* cell, int32_t shade) override;
  void OnItemsLoaded(int32_t type) override;
  void BeforeClearGrid() override;
  // The accent colour reaches the buttons of the painting's stencil cells too.
  ResultCode OnUIState(const void* ui_state) override;

  // A press on a library cell: laid at once for a click; dragged out of the
  // pane, laid under the pointer and carried with it until the button goes
  // up. The pane is shown again and solo mode ended on every way out.
  ResultCode DragStencilOut(CTN3Control* cell);
  ResultCode ToggleStencilVisibility(int32_t index);
  // The stencil of the index on the current painting, or null.
  CFrisketWidget* StencilAt(int32_t index);
  int32_t CountPaintingStencils();
  static bool IsNewRulerItem(const vCFRef* item);
  int32_t CountCellButtons() const { return cell_buttons_.count; }
  CTN3PushButton* CellButtonOf(const CWidget* widget) const;

 protected:
  // Lays the item: a new ruler or the picture's stencil, at (x, y) of the
  // view (-1 the default place, -2 the pointer), handing back the stencil
  // made (null for none). 24 for a file that does not open.
  virtual ResultCode LayItem(const vCFRef& item, int32_t x, int32_t y, CFrisketWidget** made);
  // The stencil just laid under the pointer at the screen point follows the
  // pointer until the button comes up (the stencil manager's move).
  virtual ResultCode FollowPointer(CFrisketWidget* stencil, Point laid_at);
  // The undo step of a stencil laid under the pointer, where it came to rest.
  virtual void AnnounceLaid(CFrisketWidget* stencil);
  // The pane steps aside while a stencil is dragged out, and back.
  virtual void StepAside(int32_t aside);

 private:
  CTN3StencilLibrary* Library() const;
  bool IsRulerCategory(int32_t type);
  void RefreshStencilCell(CWidget* cell, int32_t index);
  // The show/hide button of the stencil's cell (the cell of the index when
  // none is given) stays fully there while the stencil is hidden.
  void UpdateVisibilityLook(int32_t index, CWidget* cell = nullptr);
  // The cell of the stencil on the current painting drawn anew and its
  // show/hide look updated; without a stencil the type is shown anew. Only
  // while stencils are followed, the painting's stencils are shown and
  // (unless forced) the pane is.
  void UpdateStencilCells(CFrisketWidget* stencil, int32_t redraw, int32_t force);
  void ShowOptionsMenu(int32_t index);

  vCArray<CTN3PushButton*> cell_buttons_;  // owned
  int32_t track_stencils_ = 1;
};
