#pragma once
// CTN3StickerSheetListControl: the sticker-sheet chooser of the tool
// settings, a push button that shows the current sheet's name and, when
// clicked, pops up the sticker library's categories and sheets. A chosen
// sheet shows its name and its index in the sticker manager goes to the
// owner (kValueChanged, a float); owners show a sheet with kSetValue (the
// index, rounded; -1 the current sheet).
//
// Main thread only; a press runs a nested message pump until the button is
// released.
#include <cstdint>

#include "app/ui/controls/push_button.h"
#include "framework/core/wide_string.h"

namespace sticker_list {
inline constexpr int32_t kCaption = 130571;
inline constexpr int32_t kMenu = 130572;
inline constexpr uint32_t kStickerManager = 0xFF001104u;  // to the backbone: into a CStickerManager*
inline constexpr uint32_t kCurrentSheet = 0xFF00110Bu;    // to the backbone: into a CStickerSheet*
inline constexpr uint32_t kCaptionText = 0xB2D05E89u;
inline constexpr uint32_t kNoSuchSheet = 0xB2D05EECu;
}  // namespace sticker_list

class CTN3StickerSheetListControl : public CTN3PushButton {
 public:
  CTN3StickerSheetListControl();

  // The push button's, then this press handler; the label goes. Always 0.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  // The pop-up list's look, every text and mask child recoloured.
  ResultCode ApplyShade(int32_t shade) override;

  // The caption shows the name given, else the sheet of the index (-1: the
  // current sheet). Nothing without the caption or a sticker manager.
  void ShowSheet(int32_t index, int32_t redraw, const vCString& name);
  void OnMenuCommand(int32_t menu_id, int32_t item);

  static int32_t OnStickerPress(void* control, CWidget* widget, CWidget** out, Point point);

 private:
  int32_t StickerPress(Point point);
};
