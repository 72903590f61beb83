#pragma once
// What the picker-style resource panes (canvas presets, grains, patterns,
// custom pickers, gradients, swatch files) do alike with their cells: the
// chosen look, the double click that closes a picker, a picture fitted into
// a cell's thumbnail, the built-in mark and the header button's state.
// Main thread only.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CImageBase;
class CTN3Control;
class CTN3ResourceCollection;
class CTN3ResourcePane;
class CTextList;
class CTimer;
class CWidget;
class vCFRef;

namespace resource_cells {
inline constexpr int32_t kBuiltInMark = 124114;
inline constexpr int32_t kRecentText = static_cast<int32_t>(0xB2D05F5Bu);
// Two clicks on one cell closer than this are a double click.
inline constexpr uint32_t kDoubleClickMilliseconds = 500;

// Part 0 of the string's text.
vCString TextOf(uint32_t id);
// The error report with the string's text as its detail.
void ReportWithText(ResultCode code, uint32_t text_id);

// A cell made from its layout entry and added to the grid; null (nothing
// left behind) when either fails.
CWidget* AddCell(CWidget* grid, const char16_t* entry);
// The item menu of a cell of the id (its index in user data 0).
void ShowCellMenu(CTN3ResourcePane* pane, CTN3Control* control, int32_t cell_id);
// The command run through the UI manager with the pane as its target.
ResultCode RunCommand(CTN3ResourcePane* pane, uint32_t command);

// The chosen look: the cell's glow (its layout's effect list 1) at 220 and
// its shadow (list 0) at 100, both 0 when not chosen.
void ShowChosenLook(CWidget* cell, bool chosen);
// Whether the item is the pane's current item (the same path text).
bool IsCurrentItem(const CTN3ResourcePane* pane, const vCFRef* item);
// The mark shows for an item of the collection's built-in folder.
void ShowBuiltInMark(CWidget* cell, CTN3ResourceCollection* collection, const vCFRef* item);
// The entries of the text list appended to the pane menu's list; 6 for a
// null list.
ResultCode AppendTextList(CTextList* list, int32_t text_list_id);
// The pane's control of the id active, or inactive while the recent items
// are shown.
void ActiveUnlessRecent(CTN3ResourcePane* pane, int32_t control_id, int32_t type);

struct ThumbnailFit {
  int32_t width;
  int32_t height;
  int32_t y;
};
// A picture of width x height in a thumbnail box: the larger of the two
// ratios decides the scale, the sizes rounded to the nearest (halves to
// even), the top at (cell height - 30) / 2 - height / 2 + 10.
ThumbnailFit FitThumbnail(int32_t box_width, int32_t box_height, int32_t width, int32_t height, int32_t cell_height);
// The thumbnail (an image widget) sized and placed by FitThumbnail and the
// picture scaled into its own image; 6 when it is no image widget, the
// copy's code otherwise. The thumbnail is then shown.
ResultCode ShowFittedPicture(CWidget* cell, CWidget* thumbnail, CImageBase* picture);

// The cell chosen last and when: a second choice of the same cell within
// half a second is a double click.
class CClickTracker {
 public:
  CClickTracker();
  ~CClickTracker();
  CClickTracker(const CClickTracker&) = delete;
  CClickTracker& operator=(const CClickTracker&) = delete;

  bool IsDoubleClick(const CTN3Control* control) const;
  // The control becomes the one chosen last and the clock starts again.
  void Chosen(const CTN3Control* control);
  void Forget() { last_ = nullptr; }

 private:
  const CTN3Control* last_ = nullptr;
  CTimer* timer_ = nullptr;  // owned
};
// A picker's click on a cell: with the manager there the item becomes the
// pane's current item and a recent item. True when it is the second click on
// the cell within half a second (the caller closes the pane); otherwise the
// cell alone takes the chosen look and the clicks start again from it.
bool ChoosePickerCell(CTN3ResourcePane* pane, CTN3Control* control, CClickTracker* clicks, bool manager);
}  // namespace resource_cells
