#pragma once
// CTN5GuidesPane (pane 155100): the three drawing aids of the front painting,
// a page each chosen with the tabs: the grid, the guides and the perspective
// guides. The shared row (show, snap, opacity, colour and the sets button)
// acts on the aid of the page shown; each page adds its own controls. The
// pane keeps no copy of the settings: every control reads its value from the
// front document through the backbone, and every change goes as a command
// of the command table ("CID_GridSetVisibility" and its siblings), so that
// scripts record it and the document's grid, guide and perspective managers
// take it. The sets button's menu saves the aid's settings as a named set,
// opens the set manager and applies a saved set.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CTextList;
class CWidget;

class CTN5GuidesPane : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 155100;
  static constexpr int32_t kPanelStateKey = static_cast<int32_t>(0xFF003EA9u);
  static constexpr int32_t kGridPage = 155120;
  static constexpr int32_t kGuidesPage = 155150;
  static constexpr int32_t kPerspectivePage = 155170;
  static constexpr int32_t kTabsId = 155105;
  static constexpr int32_t kShowId = 155106;
  static constexpr int32_t kSnapId = 155107;
  static constexpr int32_t kOpacityId = 155108;
  static constexpr int32_t kColourId = 155109;
  static constexpr int32_t kSetsButtonId = 155110;
  static constexpr int32_t kSetsLabelId = 155111;
  static constexpr int32_t kSnapDistanceId = 155112;
  static constexpr int32_t kGridCentreId = 155121;
  static constexpr int32_t kGridSpacingId = 155122;
  static constexpr int32_t kGridTypeId = 155123;
  static constexpr int32_t kGridTypeList = 155124;
  static constexpr int32_t kGridAcrossId = 155125;
  static constexpr int32_t kGridDownId = 155126;
  static constexpr int32_t kSetsMenu = 155105;
  static constexpr int32_t kTabTexts = 120133;
  static constexpr int32_t kTabPictures = 120132;

  CTN5GuidesPane();
  ~CTN5GuidesPane() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // A hold of more than half a second on the colour swatch opens the
  // floating colour (3); a shorter press is a click.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // Shows the page (made the first time); 24 when it cannot be made, the
  // page shown staying as it was.
  ResultCode ShowPage(int32_t page, int32_t store);
  // The controls of the id (-1: all) of the shared row and of the page shown
  // take the document's values.
  void RefreshControls(int32_t control_id, int32_t redraw);
  int32_t GetCurrentPage() const { return page_; }
  // The sets menu as the button opens it (for the tests).
  CTextList* BuildSetsMenu();

 private:
  // The row of the page's vocabulary.
  int32_t PageRow() const;
  int32_t AskInt(uint32_t message);
  float AskFloat(uint32_t message);
  void Run(uint32_t command, const void* value);
  void EnableByVisibility(int32_t shown);
  void SetControlValue(CTN3Control* control, float value);
  CTN3Control* AttachToggle(CWidget* widget);
  void RelabelToggles();
  void SendColour(uint32_t argb);

  int32_t page_ = -1;
  vCArray<CWidget*> pages_;
  CTextList* setsMenu_ = nullptr;
};
