#pragma once
// CTN4GradientControl: the gradient chooser of the gradient fill tool's
// settings: a strip that shows the current gradient and opens the gradient
// editor when clicked, and a menu button whose menu opens the editor or the
// gradient collection, imports Photoshop gradients and saves the current
// gradient into a category of the collection. A gradient file picked in the
// collection pane and a dropped list of gradients become the backbone's
// current gradient; the owner redraws the strip from it (ShowGradient).
//
// Main thread only.
#include <cstdint>

#include "app/ui/controls/control.h"

class CTN3PushButton;
class CTN5BorderlessButton;
class CTNGradient;
class vCFRef;

namespace gradient_control {
inline constexpr int32_t kStrip = 150241;
inline constexpr int32_t kMenuButton = 150242;
inline constexpr int32_t kMenu = 150243;
inline constexpr int32_t kStripBackground = 130002;
inline constexpr int32_t kCollectionPane = 151010;
inline constexpr int32_t kImportItem = static_cast<int32_t>(0xB2D060C2u);
inline constexpr int32_t kEditorItem = static_cast<int32_t>(0xB2D060C4u);
inline constexpr int32_t kCollectionItem = static_cast<int32_t>(0xB2D060C5u);
inline constexpr int32_t kSaveItem = static_cast<int32_t>(0xB2D060CBu);
inline constexpr CommandId kShowGradientEditor = 0xB2DFA1D3u;
inline constexpr CommandId kShowGradientCollection = 0xB2DFA1F4u;
inline constexpr uint32_t kCurrentGradient = 0xFF001193u;  // to the backbone: get a CTNGradient*, set its address
inline constexpr uint32_t kGradientsArrived = 0xFF001194u;  // a vCArray<CTNGradient*>
inline constexpr uint32_t kFileChosen = 0xFF001159u;        // from the collection pane: a file
}  // namespace gradient_control

class CTN4GradientControl : public CTN3Control {
 public:
  CTN4GradientControl();
  ~CTN4GradientControl() override;

  // The menu button and the strip button where their widgets are, then the
  // strip's background. Neither argument is read.
  ResultCode Create(int64_t argument1, int64_t argument2) override;
  // The strip's background stretched into its picture: 22 without the
  // background image.
  ResultCode OnLayout(int32_t flag) override;
  ResultCode SetActive(int32_t active, int32_t apply, int32_t redraw) override;
  int32_t IsActive() override;
  ResultCode HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                int32_t set) override;
  ResultCode SetUIColour(uint32_t colour, int32_t flag) override;
  ResultCode ApplyShade(int32_t shade) override;

  // The gradient's ramp in the strip: 6 without a gradient, 24 when the
  // strip's picture has no pixels.
  ResultCode ShowGradient(const CTNGradient* gradient, int32_t width);
  // A gradient file becomes the current gradient; a failure is reported and
  // leaves the current one as it was.
  void LoadGradientFile(const vCFRef& file);
  // The current gradient into the file (its former content goes); failures
  // are reported.
  void SaveGradientFile(const vCFRef& file);

  CTN3PushButton* GetMenuButton() const { return menu_button_; }
  CTN5BorderlessButton* GetStripButton() const { return strip_button_; }

 private:
  void ShowMenu();
  void OnMenuItem(int32_t item);

  CTN3PushButton* menu_button_ = nullptr;
  CTN5BorderlessButton* strip_button_ = nullptr;
};
