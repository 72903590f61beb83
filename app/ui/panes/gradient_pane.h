#pragma once
// CTN4GradientPane (pane 150250, "CID_ShowGradientEditor"): the gradient
// editor. It edits a copy of a gradient (the current one unless it was
// given another) shown as a ramp between two strips of markers, the colour
// stops' below it and the opacity stops' above it, each stop with a
// midpoint marker between it and the stop before. A click on a strip adds a
// stop there in the colour or opacity the gradient has at that place; a
// marker dragged along its strip moves its stop (past a neighbour, the stops
// change order); the selected marker's panel below sets its location, its
// opacity or its colour (own, or the foreground or background colour it
// follows), and deletes it while its kind keeps three stops or more (Delete
// does so too; Tab steps through the stops of the kind). The swatches of the
// foreground and background colour change those colours at once: a click
// opens the precise colour pane for a swatch, a press held longer than half
// a second the floating colour picker. OK makes the edited gradient the
// current one; nothing else reaches the gradient manager. The context menu
// imports Photoshop gradients, reloads the current gradient, opens the
// gradient collection and saves the gradient into one of its categories.
//
// A strip of width W shows location l at the marker's left edge
// round((W - 21) l + 10 - (w - 1) / 2) for a marker w wide: locations 0 and
// 1 sit 10 pixels inside the strip's ends.
//
// Main thread only; the drags are nested message pumps.
#include <cstdint>

#include "app/tools/gradient/gradient.h"
#include "app/ui/panes/pane.h"
#include "framework/core/array.h"

class CTN4GradientPane;
class CTN4Slider;
class CTN3PushButton;
class vCFRef;

namespace gradient_pane {
inline constexpr int32_t kPaneId = 150250;
inline constexpr int32_t kForegroundLabel = 150256;
inline constexpr int32_t kForeground = 150257;
inline constexpr int32_t kBackgroundLabel = 150258;
inline constexpr int32_t kBackground = 150259;
inline constexpr int32_t kPreview = 150261;
inline constexpr int32_t kColourStrip = 150262;
inline constexpr int32_t kOpacityStrip = 150263;
inline constexpr int32_t kStopMarker = 150264;
inline constexpr int32_t kStopIndicator = 150269;
inline constexpr int32_t kMidpointMarker = 150290;
inline constexpr int32_t kMidpointIndicator = 150295;
inline constexpr int32_t kOpacityPanel = 150272;
inline constexpr int32_t kColourPanel = 150273;
inline constexpr int32_t kMidpointPanel = 150274;
inline constexpr int32_t kOpacityLocation = 150275;
inline constexpr int32_t kColourLocation = 150276;
inline constexpr int32_t kDeleteOpacity = 150277;
inline constexpr int32_t kDeleteColour = 150278;
inline constexpr int32_t kOpacity = 150279;
inline constexpr int32_t kKindButton = 150280;
inline constexpr int32_t kMidpoint = 150281;
inline constexpr int32_t kStopColour = 150282;
inline constexpr int32_t kContextMenu = 150254;
inline constexpr int32_t kKindMenu = 150285;
inline constexpr int32_t kGradientCollectionPane = 151010;
// The context menu's entries and the kind menu's.
inline constexpr int64_t kImportItem = 0xB2D060C2;
inline constexpr int64_t kReloadItem = 0xB2D05E41;
inline constexpr int64_t kCollectionItem = 0xB2D060C5;
inline constexpr int64_t kSaveItem = 0xB2D060CB;
inline constexpr int64_t kKindForeground = 0xB2D060C8;
inline constexpr int64_t kKindBackground = 0xB2D060C9;
inline constexpr int64_t kKindOwn = 0xB2D060CA;
// Messages.
inline constexpr uint32_t kForegroundQuery = 0xFF00118Cu;
inline constexpr uint32_t kBackgroundQuery = 0xFF001191u;
inline constexpr uint32_t kSetForeground = 0xFF001189u;
inline constexpr uint32_t kSetBackground = 0xFF00118Eu;
inline constexpr uint32_t kCurrentGradient = 0xFF001193u;
inline constexpr uint32_t kColoursChanged = 0xFF001186u;
inline constexpr uint32_t kPreciseColourChosen = 0xFF001167u;
inline constexpr uint32_t kFloatingColourChosen = 0xFF00111Fu;
inline constexpr uint32_t kEditGradients = 0xFF001194u;
inline constexpr uint32_t kFileChosen = 0xFF001159u;
inline constexpr uint32_t kCategoryFileChosen = 0xFF00106Au;
// A press held this long on a swatch floats the colour picker.
inline constexpr uint32_t kHoldMilliseconds = 500;

// The left edge of a marker w wide for the location on a strip W wide, and
// the location a pointer x on the strip of the holder V wide drags a stop to.
int32_t MarkerLeft(float location, int32_t strip_width, int32_t marker_width);
float DraggedLocation(int32_t x, int32_t holder_width);
// The location a click at x adds a stop at, or -1 outside the strip's ends.
float ClickedLocation(int32_t x, int32_t strip_width);
// The left edge of a midpoint marker w wide between the right edge of the
// previous stop's marker and the left edge of its stop's.
int32_t MidpointLeft(int32_t previous_right, int32_t left, float midpoint, int32_t marker_width);
}  // namespace gradient_pane

// A marker of a stop or of a stop's midpoint over a widget of its strip.
class CTN4GradientPoint : public vCBaseObject {
 public:
  enum Type : int32_t { kNone = -1, kColourStop = 0, kOpacityStop = 1, kMidpoint = 2 };

  CTN4GradientPoint(CWidget* widget, CTN4GradientPane* pane);
  ~CTN4GradientPoint() = default;

  // The stop's id and type, the press handler, the indicator and the place.
  // 6 without a stop, pane or widget.
  ResultCode Attach(const void* stop, int32_t midpoint);
  // The indicator in the stop's opacity (a grey) or its effective colour.
  ResultCode UpdateIndicator(const void* stop);
  // At the stop's location, then the midpoint markers beside it.
  ResultCode Place(const void* stop);
  ResultCode PlaceMidpoint();
  // The marker of the stop after this one's in its strip, or null.
  CTN4GradientPoint* NextStopMarker() const;
  void SetSelectedLook(int32_t selected);

  int32_t type = kNone;
  CTN4GradientPane* pane = nullptr;
  CWidget* widget = nullptr;
  CWidget* indicator = nullptr;
  int32_t stopId = -1;
  CTN4GradientPoint* partner = nullptr;

 private:
  static int32_t OnPress(void* marker, CWidget* widget, CWidget** out, Point point);
};

class CTN4GradientPane : public CTN5Pane {
 public:
  CTN4GradientPane();
  ~CTN4GradientPane() override;

  // 22 without the preview or a strip.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Tab and Delete while a marker is selected.
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  // The set-up record is the gradient to edit (a CTNGradient); none: the
  // current gradient.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // OK: the edited gradient becomes the current one.
  ResultCode OnDismissed(int64_t result) override;
  // A press held on a swatch floats the colour picker.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  // The context menu.
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // The working gradient becomes a copy of the gradient (the current one
  // for null), completed to two stops of each kind; its markers are made
  // again. 24 when there is no gradient to copy.
  ResultCode LoadGradient(const CTNGradient* gradient, int32_t refresh);
  ResultCode CreateMarkers(int32_t refresh);
  CTN4GradientPoint* CreateMarker(const void* stop);
  void DestroyMarkers();
  void SelectMarker(CTN4GradientPoint* marker, int32_t refresh);
  // Removes the marker's stop unless its kind would keep fewer than two.
  void DeleteStop(CTN4GradientPoint* marker);
  CTN4GradientPoint* FindMarker(int32_t stop_id) const;
  void UpdateSelectionControls(CTN4GradientPoint* marker);
  ResultCode RedrawPreview(int32_t refresh);
  void SetForegroundSwatch(int64_t colour);
  void SetBackgroundSwatch(int64_t colour);
  // A click on a strip at x (strip coordinates): a new stop there.
  void AddStopAt(CWidget* strip, int32_t x);
  // A colour picked for the swatch last pressed.
  void TakePickedColour(const ColourRecord& colour);
  void LoadFile(const vCFRef& file);
  void SaveFile(const vCFRef& file);
  // One position of a marker's drag, x in its strip's coordinates (for a
  // midpoint marker the marker's new left edge).
  void DragStopTo(CTN4GradientPoint* marker, int32_t x);
  void DragMidpointTo(CTN4GradientPoint* marker, int32_t left);
  void SetSelectedKind(int64_t item);

  // The press on a marker, followed while the button is held.
  void StopMarkerDrag(CTN4GradientPoint* marker);
  void MidpointMarkerDrag(CTN4GradientPoint* marker);

  CTNGradient* GetGradient() const { return gradient_; }
  CTN4GradientPoint* GetSelected() const { return selected_; }
  const vCArray<CTN4GradientPoint*>& GetColourMarkers() const { return colourMarkers_; }
  const vCArray<CTN4GradientPoint*>& GetOpacityMarkers() const { return opacityMarkers_; }
  CWidget* GetColourStrip() const { return colourStrip_; }
  CWidget* GetOpacityStrip() const { return opacityStrip_; }
  CWidget* GetPreview() const { return preview_; }
  int32_t GetColourTarget() const { return colourTarget_; }
  // The strip of a marker's kind.
  CWidget* StripOf(const CTN4GradientPoint* marker) const;
  const vCArray<CTN4GradientPoint*>& StopMarkersOf(const CTN4GradientPoint* marker) const;

 private:
  void RemoveMarker(CTN4GradientPoint* marker);
  void ShowPanel(int32_t panel_id);
  CWidget* Panel(int32_t panel_id);
  void SetSlider(int32_t id, float value);
  void UpdateColourIndicators();
  void RunColourCommand(const char16_t* command, int32_t swatch);
  void ShowContextMenu(CWidget* at);
  void SaveToCategory();

  CTNGradient* gradient_ = nullptr;
  vCArray<CTN4GradientPoint*> colourMarkers_;
  vCArray<CTN4GradientPoint*> opacityMarkers_;
  vCArray<CTN4GradientPoint*> colourMidpoints_;
  vCArray<CTN4GradientPoint*> opacityMidpoints_;
  CTN4GradientPoint* selected_ = nullptr;
  CWidget* preview_ = nullptr;
  CWidget* colourStrip_ = nullptr;
  CWidget* opacityStrip_ = nullptr;
  int32_t colourTarget_ = -1;
  vCArray<CWidget*> panels_;
  // Whether the save asked of the add-to-category dialog is this pane's.
  int32_t awaitingSave_ = 0;
};
