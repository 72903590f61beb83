#pragma once
// CTN5GridControl: a choice among a few items shown as a grid of picture
// buttons under a caption "prefix: name", as the tool settings show a tool's
// shapes and modes. The items are a text list's entries (each its text, the
// button's tool tip, and its value, the string id of the name the caption
// shows); the pictures are an 8-bit image list's, one an entry. A click on a
// button selects it (held highlighted, the others released), names it in
// the caption and tells the target its index (kValueChanged, a float);
// owners select with kSetValue (the index, rounded), which tells nothing.
//
// The caption's prefix is the string of the control id, a colon added when
// it has none; a string beginning with "%%" gives no prefix.
//
// The cells share the grid widget's width W in a row of `columns`, 5 pixels
// apart: each is (W - 5c + 5) / c wide, and the pixels that do not divide go
// one each to the first cells of the row. The grid, and the control's
// widget, grow to hold the rows.
//
// Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/array.h"
#include "framework/core/wide_string.h"

class CTN3PushButton;

// The set-up of a grid control (Attach's argument 1).
class CTN5GridControlData : public vCBaseObject {
 public:
  CTN5GridControlData() = default;
  CTN5GridControlData(int32_t text_list, int32_t image_list, int32_t column_count)
      : text_list_id(text_list), image_list_id(image_list), columns(column_count) {}
  virtual ~CTN5GridControlData() = default;

  int32_t text_list_id = 0;
  int32_t image_list_id = 0;
  int32_t columns = 0;
};

class CTN5GridControl : public CTN3Control {
 public:
  static constexpr int32_t kCaptionId = 150841;
  static constexpr int32_t kGridId = 150842;
  static constexpr int32_t kItemButtonResource = 130302;
  static constexpr int32_t kCellGap = 5;
  static constexpr float kItemHeight = 24.0f;
  // User data of an item button's widget.
  static constexpr int32_t kValueSlot = 0;
  static constexpr int32_t kIndexSlot = 1;

  CTN5GridControl();
  ~CTN5GridControl() override;

  // Argument 1 is the set-up: 6 when neither argument is given; 24 when the
  // text list or the image list cannot be had (or the image list id is -1),
  // or when Rebuild fails.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  ResultCode Relayout(int32_t flag) override;
  ResultCode ResetLook() override;
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode SetShade(int32_t shade, int32_t unused) override;
  // Every button takes the shade; the caption is white in the dark shade,
  // black in the light one.
  ResultCode ApplyShade(int32_t shade) override;
  // The buttons' clicks and kSetValue.
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;

  // A button per entry of the text list, laid out: 24 without the grid
  // widget or a list, or when a button cannot be made, added or attached
  // (the buttons made before it stay).
  ResultCode Rebuild();
  // Lays the visible buttons out in rows. Always 0.
  ResultCode Arrange(int32_t refresh);
  // Selects the item of the index; nothing for an index no button has.
  void Select(int32_t index, int32_t refresh);

  int32_t GetSelectedIndex() const { return selected_index_; }
  int32_t GetButtonCount() const { return buttons_.count; }
  CTN3PushButton* GetButton(int32_t index) const;
  const vCString& GetCaptionPrefix() const { return caption_prefix_; }
  CWidget* GetGridWidget() const { return grid_; }

  // The widths of the cells of one row of `columns` in a grid `width` wide.
  static void CellWidths(int32_t width, int32_t columns, vCArray<int32_t>* out);

 private:
  void RemoveButtons();
  void ShowCaption(const vCString& text);

  int32_t selected_index_ = -1;
  int32_t text_list_id_ = 0;
  int32_t image_list_id_ = 0;
  int32_t columns_ = 0;
  vCArray<CTN3PushButton*> buttons_;
  CWidget* grid_ = nullptr;
  vCString caption_prefix_;
};
