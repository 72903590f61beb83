#pragma once
// CTN3PreciseColourPane (pane 112181, "CID_ShowPreciseColourPickerForItem"):
// the modal dialog in which a colour is set exactly. A picking field and a
// strip beside it show two and one of the colour's channels in one of six
// modes (hue, lightness and saturation, or red, green and blue, each way
// round); the seventh mode shows the tint and tone diamond over the field
// instead. Six sliders show and edit hue, lightness and saturation in
// percent and red, green and blue from 0 to 255. A press on the pane's
// background, or anywhere outside it while it is open, picks the colour the
// screen shows under the pointer for as long as the button is held; greys
// keep the hue and black and white keep hue and saturation too, so that the
// marks do not jump.
//
// Edits stay in the pane: OK hands the colour to the pane it was opened for
// (0xFF001167 with a ColourRecord), or, opened by the UI manager, makes it
// the current colour of the tools (0xFF001188, opaque); Cancel and Escape
// change nothing. The mode is the UI manager's word, kept in the settings
// file and restored at every showing; the title's options button and a
// right press on the field or the strip offer the modes (menu 100031).
//
// A field of w x h pixels maps its column to fx = column / (w - 1) and its
// row to fy = 1 - row / (h - 1); a strip of L pixels maps position i to
// i / (L - 1), from the left when it lies across, from the bottom when it
// stands. Drawing keeps the images' alpha and sets only their colours.
//
// Main thread only; the drags and the screen pick are nested message pumps.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "app/ui/pods/diamond_picker.h"
#include "framework/core/colour_record.h"

class CImWidget;
class CTN4Slider;

namespace precise_colour {

inline constexpr int32_t kModeHLS = 0;
inline constexpr int32_t kModeHSL = 1;
inline constexpr int32_t kModeLSH = 2;
inline constexpr int32_t kModeRGB = 3;
inline constexpr int32_t kModeRBG = 4;
inline constexpr int32_t kModeBGR = 5;
inline constexpr int32_t kModeDiamond = 6;
inline constexpr int32_t kModeCount = 7;
// The command of mode 0; the others follow it in mode order.
inline constexpr uint32_t kFirstModeCommand = 0xB2DFA0D7u;
inline constexpr int32_t kModeMenu = 100031;

// 0x00RRGGBB of the field at (fx, fy) and of the strip at v in the mode, for
// the colour being edited (the only channels taken from it are those the
// mode keeps fixed).
uint32_t FieldPixel(int32_t mode, float fx, float fy, const ColourRecord& current);
uint32_t StripPixel(int32_t mode, float v, const ColourRecord& current);
// The field and the strip into pixels (0xAARRGGBB, rows row_pixels apart),
// their alpha kept; the strip lies across when it is wider than high.
void DrawFieldPixels(uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, int32_t mode,
                     const ColourRecord& current);
void DrawStripPixels(uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels, int32_t mode,
                     const ColourRecord& current);
// The field's (x, y) and the strip's value of the colour in the mode; all
// 0 for a mode outside 0 to 5.
void ModeChannels(int32_t mode, const ColourRecord& colour, float* x, float* y, float* v);
// The colour after a pick at (fx, fy) in the field or at v along the strip.
ColourRecord PickInField(int32_t mode, float fx, float fy, const ColourRecord& current);
ColourRecord PickInStrip(int32_t mode, float v, const ColourRecord& current);
// The colour a screen pixel (0xAARRGGBB) gives, keeping the current hue for
// greys and black and white, and the current saturation for black and white.
ColourRecord FromScreenPixel(uint32_t argb, const ColourRecord& current);

}  // namespace precise_colour

class CTN3PreciseColourPane : public CTN5Pane {
 public:
  static constexpr int32_t kPaneId = 112181;
  static constexpr int32_t kSwatchId = 140272;
  static constexpr int32_t kOriginalId = 112218;
  static constexpr int32_t kFieldId = 140270;
  static constexpr int32_t kStripId = 140271;
  // Older layouts name the field and the strip so.
  static constexpr int32_t kOldFieldId = 112185;
  static constexpr int32_t kOldStripId = 112186;
  static constexpr int32_t kFirstSliderId = 140261;  // hue, lightness, saturation, red, green, blue
  static constexpr int32_t kSliderCount = 6;
  static constexpr uint32_t kFirstSliderLabel = 0xB2D05E11u;
  static constexpr uint32_t kColourChosen = 0xFF001167u;
  static constexpr uint32_t kCurrentColour = 0xFF001188u;
  // The diamond stands over the field grown by this on every side.
  static constexpr int32_t kDiamondMargin = 6;

  CTN3PreciseColourPane();
  ~CTN3PreciseColourPane() override;

  // The field, the strip, their marks, the swatches, the sliders chained for
  // Tab and the diamond; then draws the field and the strip. 0.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The diamond's colour (0xFF001166): shown in the pane.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // A press that no widget took, on the pane or (modal) outside it: the
  // screen's colour under the pointer while the button is held.
  ResultCode OnRootEvent(CTN5Pane* pane, CWidget* widget, uint32_t event, CWidget* source, int32_t low,
                         int32_t high) override;
  // The set-up record is the starting ColourRecord; none: the current colour.
  // The mode comes back from the UI manager.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismissed(int64_t result) override;
  // A press on the field or the strip picks while the button is held (2).
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnControlRightPressed(CTN3Control* control, int64_t parameter) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;
  // Menu 100031: the mode of the command (-1 for any other item). 2.
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;

  // ---- what a pane built on this one changes ----
  // A button of the pane that this one does not handle.
  virtual ResultCode OnPaneButton(CTN3Control* control);
  // After an edit in the pane (a slider, a drag, the diamond).
  virtual ResultCode OnColourEdited(const ColourRecord& colour);
  // A slider other than the six colour sliders.
  virtual ResultCode OnOtherSliderChanged(int32_t control_id, float value, int32_t final);
  // After the colour was shown.
  virtual void OnColourShown(const ColourRecord& colour);

  // The colour becomes the one edited: the field or strip that depend on it
  // are drawn again, the marks placed, the swatch and the sliders follow.
  void ApplyColour(const ColourRecord& colour, int32_t refresh);
  // 6 without a field (strip), 5 when its image has no pixels.
  ResultCode DrawField();
  ResultCode DrawStrip();
  ResultCode PlaceFieldMarkers(int32_t refresh);
  void UpdateFields(int32_t refresh);
  // Shows the mode's parts and draws them; the mode is kept in the UI
  // manager only when both drawings succeeded.
  void SetMode(int32_t mode);
  // The pop-up of menu 100031 with the mode ticked; 24 without the list.
  ResultCode ShowModeMenu(CWidget* at);
  // One position of a drag on the field or the strip (its coordinates).
  void PickAt(CWidget* widget, Point point);
  // One screen point of a screen pick: the colour there, unless it is the
  // one shown or has no alpha.
  void PickScreenPoint(Point screen);

  const ColourRecord& GetColour() const { return current_; }
  const ColourRecord& GetOriginalColour() const { return original_; }
  int32_t GetMode() const { return mode_; }
  CTN4Slider* GetSlider(int32_t index) const { return index >= 0 && index < kSliderCount ? sliders_[index] : nullptr; }
  CImWidget* GetField() const { return field_; }
  CImWidget* GetStrip() const { return strip_; }
  CDiamondPicker& GetDiamond() { return diamond_; }

 protected:
  // The drag of a press on the field or the strip.
  void DragPick(CWidget* widget);
  // The screen pick of a press that no widget took.
  void PickFromScreen();
  // The modal pane's heartbeat: a press held outside it picks from the screen.
  void PickOutside();
  static int32_t OnContentHeartbeat(void* pane, CWidget* widget);
  // Binds the six colour sliders found under the parent and chains them.
  void MakeColourSliders(CWidget* parent);
  void ChainSliders(CTN4Slider* const* sliders, int32_t count);
  void FindFieldAndStrip(CWidget* parent);

  CWidget* swatch_ = nullptr;
  CImWidget* field_ = nullptr;
  CImWidget* strip_ = nullptr;
  ColourRecord original_;
  ColourRecord current_;
  int32_t mode_ = precise_colour::kModeLSH;
  CDiamondPicker diamond_;
  CTN4Slider* sliders_[kSliderCount] = {};
};
