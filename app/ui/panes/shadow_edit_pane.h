#pragma once
// CTN3ShadowEditPane (pane 124850, "CID_ShowShadowEditDialog"): the modal
// editor of a sticker's drop shadow. It edits a copy of the caller's
// ShadowSettings (the set-up record's) with four sliders (radius 0..50,
// opacity in percent, the two offsets -50..50), an offset pad dragged to
// move the shadow, and a colour swatch (a click opens the precise colour
// pane, a press held past 500 ms the floating colour picker); the preview's
// shadow effect follows every change. OK hands the copy to the requester
// (0xFF001165, valid for that call only); Cancel sends nothing, so the
// caller's record stays as it was. The on switch is carried through as it
// came.
//
// Main thread only; the pad's drag and the swatch's hold pump messages.
#include <cstdint>

#include "app/tools/painting/sticker/sticker_gun.h"
#include "app/ui/panes/pane.h"

namespace shadow_edit {
inline constexpr int32_t kPaneId = 124850;
inline constexpr int32_t kPad = 124855;
inline constexpr int32_t kPreview = 124856;
inline constexpr int32_t kRadius = 124860;
inline constexpr int32_t kOpacity = 124861;
inline constexpr int32_t kOffsetX = 124862;
inline constexpr int32_t kOffsetY = 124863;
inline constexpr int32_t kSwatch = 124870;
inline constexpr int32_t kShaded = 124871;
inline constexpr uint32_t kPixelsText = 0xB2D05F0Fu;
inline constexpr uint32_t kEdited = 0xFF001165u;
inline constexpr uint32_t kFloatingColour = 0xFF00111Fu;
inline constexpr uint32_t kPreciseColour = 0xFF001167u;
inline constexpr uint32_t kShowPreciseColour = 0xB2DFA1CDu;
inline constexpr uint32_t kTriggerFloatingColour = 0xB2DFA1DEu;
inline constexpr float kMaxRadius = 50.0f;
inline constexpr int32_t kMaxOffset = 50;
inline constexpr uint32_t kHoldMilliseconds = 500;

// A slider's position (0..1) as the field of its control, and back.
void ApplySliderPosition(int32_t control_id, float position, ShadowSettings* settings);
float SliderPosition(int32_t control_id, const ShadowSettings& settings);
// The pad's offset for the pointer moved by (dx, dy) from the press, each
// kept to -50..50.
Point PadOffset(Point at_press, int32_t dx, int32_t dy);
}  // namespace shadow_edit

class CTN3ShadowEditPane : public CTN5Pane {
 public:
  CTN3ShadowEditPane();
  ~CTN3ShadowEditPane() override;

  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The colour pickers' answers.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // 6 without a record or its settings, 24 when the copy cannot be made.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // OK hands the copy to the requester.
  ResultCode OnDismissed(int64_t result) override;
  // The pad's drag and the swatch's hold.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  // A click on the swatch.
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnValueChanged(CTN3Control* control, float value, int32_t final) override;

  // The copy into the controls (one of them, or all for -1) and the preview.
  void RefreshControls(int32_t control_id, int32_t redraw);
  const ShadowSettings* GetSettings() const { return settings_; }
  int32_t GetItem() const { return item_; }

 private:
  ResultCode DragPad(CTN3Control* pad);
  ResultCode HoldSwatch(CTN3Control* swatch);
  void RunColourCommand(uint32_t command, uint32_t colour);

  int32_t item_ = -1;
  ShadowSettings* settings_ = nullptr;  // owned
};
