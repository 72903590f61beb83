#pragma once
// CTN4PatternPicker: the picture-and-caption chooser of papers and patterns.
// It shows a preview picture and a name its owner gives it; a click opens a
// small menu of three actions, or, with the menu off, only tells the owner.
// The picker knows nothing of patterns: the owner fills the picture and the
// caption and acts on what the picker tells it (param: the picker's id).
//
// Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"
#include "framework/core/wide_string.h"

class CImage;
class CTN5BorderlessButton;

namespace pattern_picker {
inline constexpr int32_t kPicture = 150822;
inline constexpr int32_t kCaption = 150823;
inline constexpr int32_t kFrame = 150824;
inline constexpr int32_t kBeside = 150827;
inline constexpr int32_t kMenu = 150825;
inline constexpr int32_t kSecondMenu = 150826;
inline constexpr int32_t kFirstItem = static_cast<int32_t>(0xB2D060E8u);
inline constexpr int32_t kSecondItem = static_cast<int32_t>(0xB2D060E9u);
inline constexpr int32_t kThirdItem = static_cast<int32_t>(0xB2D060EAu);
inline constexpr uint32_t kDefaultCaptionText = 0xB2D060E7u;
// To the target.
inline constexpr uint32_t kClickedWithoutMenu = 0xFF001048u;
inline constexpr uint32_t kFirstChosen = 0xFF001049u;
inline constexpr uint32_t kSecondChosen = 0xFF00104Au;
inline constexpr uint32_t kThirdChosen = 0xFF00104Bu;
inline constexpr int32_t kLeastSquare = 50;
}  // namespace pattern_picker

// The owner's set-up of a picker (create argument 1).
class CTN4PatternPickerData : public vCBaseObject {
 public:
  CTN4PatternPickerData() = default;
  CTN4PatternPickerData(const CTN4PatternPickerData&) = default;
  CTN4PatternPickerData& operator=(const CTN4PatternPickerData&) = default;
  virtual ~CTN4PatternPickerData() = default;

  int32_t menu_on = 1;         // 0: a click only tells the owner
  int32_t second_menu = 0;     // 1: the menu is list 150826, else 150825
  int32_t square_picture = 1;  // 0: a wide picture without a caption
  int32_t fourth_value = 0;    // kept, not read
  vCString default_caption;    // shown for an empty caption
  int32_t sixth_value = 1;     // kept, not read
  CImage* picture_image = nullptr;  // shown once by Create; not owned
  vCString caption;
};

class CTN4PatternPicker : public CTN3Control {
 public:
  CTN4PatternPicker();
  ~CTN4PatternPicker() override;

  // 24 without the picture widget.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  // Only the active flag changes: a disabled picker keeps its look.
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  ResultCode ApplyShade(int32_t shade) override;

  // A copy of the image becomes the picture: 6 for none, 24 without the
  // picture widget.
  ResultCode SetImage(const CImage* image, int32_t redraw);
  // An empty text shows the default caption, fitted from 14 down to 10
  // points: 22 without the caption widget.
  ResultCode SetCaption(const vCString& text, int32_t redraw);
  void OpenMenu();
  void OnMenuCommand(int32_t menu_id, int32_t item);

  const CTN4PatternPickerData& GetData() const { return data_; }
  CTN5BorderlessButton* GetClickButton() const { return click_button_; }

 private:
  CTN4PatternPickerData data_;
  CTN5BorderlessButton* click_button_ = nullptr;
};
