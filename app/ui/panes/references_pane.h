#pragma once
// CTN3RefsPane (pane 124200): the reference images of the painting in front,
// one row each (a thumbnail, a button that shows or hides the reference and
// a button for the reference's own menu, a click on the row bringing the
// reference's window to the top), with three buttons that load a picture,
// add a scrap and add a view. The references are the reference manager's
// (ui_managers.h); the pane follows its notices. It opens at the pointer.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"

class CTN2Reference;
class CTN3PushButton;
class CTN5BorderlessButton;

namespace references_pane {
inline constexpr int32_t kPaneId = 124200;
inline constexpr int32_t kViewport = 124209;
inline constexpr int32_t kList = 124210;
inline constexpr int32_t kRowResource = 124211;
inline constexpr int32_t kRowBackground = 124212;
inline constexpr int32_t kThumbnail = 124213;
inline constexpr int32_t kShownButton = 124216;
inline constexpr int32_t kKindButton = 124217;
inline constexpr int32_t kLoadButton = 124221;
inline constexpr int32_t kScrapButton = 124222;
inline constexpr int32_t kViewButton = 124223;
inline constexpr int32_t kScrollBar = 124225;
inline constexpr int32_t kOptionsMenu = 100036;
// The row's user words: its reference, its shown button. The buttons' word 0
// is the reference too; the shown button's word 5 its state (1 hidden).
inline constexpr int32_t kRowReferenceWord = 0;
inline constexpr int32_t kRowShownButtonWord = 6;
inline constexpr int32_t kShownStateWord = 5;
}  // namespace references_pane

class CTN3RefsPane : public CTN5Pane {
 public:
  CTN3RefsPane();
  ~CTN3RefsPane() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnUIState(const void* ui_state) override;
  ResultCode OnShadeChanged(int32_t shade) override;
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  void OnContentResized(int32_t width, int32_t height) override;
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // Setup with its four words zero.
  virtual ResultCode Reload();

  // The rows again, one for each reference of the painting in front.
  void RebuildRefRows();
  // 24 when the row cannot be made; 0 also when the reference has one.
  ResultCode AddRefRow(CTN2Reference* reference);
  // The rows of the reference (all for none).
  void RemoveRefRows(CTN2Reference* reference, int32_t refresh);
  // From the row of the button down (all for none), the rows touching.
  void LayoutRefRows(CTN5BorderlessButton* from, int32_t refresh);
  void UpdateRefThumbnail(CTN2Reference* reference, int32_t refresh);
  void UpdateRefShownMark(CTN2Reference* reference, CTN3PushButton* button, int32_t refresh);
  // The reference's picture shows when it was hidden and hides when it showed.
  void ToggleReferenceShown(CTN2Reference* reference);

  const vCArray<CTN5BorderlessButton*>& GetRowButtons() const { return row_buttons_; }
  CWidget* GetList() const { return list_; }
  CWidget* GetViewport() const { return viewport_; }
  CWidget* RowOf(const CTN2Reference* reference) const;

 private:
  // The reference when the manager lists it.
  CTN2Reference* Listed(const void* reference) const;
  // A click on a row's part: handled (2) or not one of the rows' (0).
  ResultCode OnRowClicked(vCCmdTarget* sender);

  CWidget* list_ = nullptr;
  CWidget* viewport_ = nullptr;
  CTN3ScrollBar* scroll_bar_ = nullptr;  // in the controls
  vCArray<CTN5BorderlessButton*> row_buttons_;   // owned, top row first
  vCArray<CTN3PushButton*> row_push_buttons_;    // owned
};
