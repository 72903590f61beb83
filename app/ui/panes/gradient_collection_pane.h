#pragma once
// CTN4GradientCollectionPane: the saved gradients of the backbone's gradient
// manager's collection (resource_pane.h), one a row, each cell the
// gradient's colour ramp with its name. As a gradient picker a click makes
// the gradient the pane's current item and a second click on it within half
// a second closes the pane with OK for its owner. The header's import button
// reads a Photoshop gradient file; its gradients are written as gradient
// files into the category shown. Main thread only.
#include <cstdint>

#include "app/ui/panes/resource_cells.h"
#include "app/ui/panes/resource_pane.h"

class CTNGradient;

namespace gradient_collection_pane {
inline constexpr int32_t kPaneId = 151010;
inline constexpr int32_t kImportButton = 151011;
inline constexpr int32_t kCell = 151015;
inline constexpr int32_t kRamp = 151016;
inline constexpr int32_t kName = 151017;
inline constexpr int32_t kPaneMenu = 100055;
inline constexpr char16_t kCellEntry[] = u"GradientCollectionCell";
// The title, and the name of a gradient without a usable one.
inline constexpr uint32_t kDefaultNameText = 0xB2D060B4u;
// The gradient file's extension, after the name.
inline constexpr uint32_t kExtensionText = 150154u;
// The start of the message that names the gradients not written.
inline constexpr uint32_t kFailuresText = 0xB2D060D0u;

// The file name (without the extension) an imported gradient's name gives:
// a name beginning with "$$$", an empty one and one that is not a single
// plain path component become the default name.
vCString ImportedGradientName(const vCString& name);
}  // namespace gradient_collection_pane

class CTN4GradientCollectionPane : public CTN3ResourcePane {
 public:
  CTN4GradientCollectionPane();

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

  // Does nothing.
  virtual ResultCode Reserved();
  // Closes the pane through the pane base's dismiss with the result.
  virtual ResultCode CloseWithResult(int64_t result);

  // The gradients written as files into the category shown (nothing while a
  // special type is shown), a taken name numbered, never over a file there;
  // the names not written are reported in one message. The category is read
  // again. Always 0.
  ResultCode WriteImportedGradients(const vCArray<CTNGradient*>& gradients);

 private:
  resource_cells::CClickTracker clicks_;
};
