#pragma once
// CTN5DocumentsPane (pane 155600, "Documents Panel"): the open paintings, a
// row each in the order of their names (letter case aside), the front
// painting's row lit with the interface's tint. A click on a row's name
// brings that painting to the front, its close button (shown while more
// than one painting is open) closes it through "File Close", and the
// options menu offers the painting commands and, while the pane is folded,
// the paintings themselves. The pane keeps no document data: it asks the
// document manager (app/document/document_manager.h) and follows its
// notices, rebuilding the rows when the set of paintings or the front one
// changes and renaming a row when the front painting's name does.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CDocument;
class CWidget;

class CTN5DocumentsPane : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 155600;
  static constexpr int32_t kPanelStateKey = static_cast<int32_t>(0xFF003EACu);
  static constexpr int32_t kScrollBarId = 155610;
  static constexpr int32_t kViewId = 155611;
  static constexpr int32_t kRowListId = 155612;
  static constexpr int32_t kRowResource = 155620;
  static constexpr int32_t kRowNameId = 155621;
  static constexpr int32_t kRowCloseId = 155622;
  static constexpr int32_t kMenuList = 155453;
  // Menu entries of the paintings while folded: 100 and on.
  static constexpr int32_t kFirstPaintingEntry = 100;
  static constexpr int32_t kMostPaintingEntries = 10;

  CTN5DocumentsPane();
  ~CTN5DocumentsPane() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The tint lights the front painting's row (grey for a dull tint).
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  void OnContentResized(int32_t width, int32_t height) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  // A folded pane's painting entries bring that painting to the front (2);
  // the commands run as the menu runs them.
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // The rows made anew for the paintings there are now: rows of paintings
  // gone go, new paintings get theirs.
  void RebuildDocumentRows(int32_t redraw);
  // A row of the painting, in its place by name; nothing without a row list.
  void AddDocumentRow(CDocument* document);
  // Stacks the rows, lights the front one's and shows the close buttons
  // when there is more than one.
  void LayoutDocumentRows(int32_t redraw);
  // The row of the front painting takes its name again (its place stays
  // until the next rebuild); 6 without a front painting.
  ResultCode UpdateDocumentRowName(CDocument* document);
  void ApplyDocumentRowShade(CWidget* row, int32_t shade);

  int32_t GetRowCount() const { return rows_.count; }
  CWidget* GetRow(int32_t index) const { return index >= 0 && index < rows_.count ? rows_.data[index] : nullptr; }
  static int64_t RowDocument(const CWidget* row);
  // The menu's texts, values, ticked and disabled values as the options
  // button builds it (for the tests).
  ResultCode BuildOptionsMenu(vCArray<int32_t>* checked, vCArray<int32_t>* disabled);

 private:
  CDocument* FrontDocument();
  CDocument* DocumentById(int64_t id);

  CWidget* view_ = nullptr;
  CWidget* rowList_ = nullptr;
  vCArray<CWidget*> rows_;
  uint32_t tint_ = 0;
  int32_t tinted_ = 0;
};
