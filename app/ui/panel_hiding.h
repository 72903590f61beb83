#pragma once
// What the UI manager keeps for one stroke to move the panels and bars out of
// the pen's way: the areas the panels hand in when the stroke begins, and the
// workbench's bars with their rectangles.
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"

class CTN5Pane;
class CWidget;

// A panel's area, in the main backdrop's coordinates: the panel is its
// content widget when it has one, else its pane; a content widget's pane is
// named too, so that the record goes when the pane does.
struct CTN3PanelHideData : public vCBaseObject {
  virtual ~CTN3PanelHideData() = default;
  CWidget* widget = nullptr;
  CTN5Pane* pane = nullptr;
  Rect area;
};

// A panel the pen hid by its content widget, with the pane it belongs to.
struct HiddenPanelWidget {
  CWidget* widget = nullptr;
  CTN5Pane* pane = nullptr;
};

// One of the workbench's bars and where it stands.
struct StrokeWidgetRecord {
  CWidget* widget = nullptr;
  Rect rect;
};
