#pragma once
// CTN2CustomColour (pane 104000, "Create Custom Colour Picker"): turns a part
// of the painting window into a custom colour picker. The dialog shows a
// square frame, the loupe, over the main window; a press anywhere outside
// the dialog moves the loupe's centre there and drags it while the button is
// held, the loupe kept wholly inside the window and the dialog jumping to
// the window's other edge when the loupe comes near it. OK asks where the
// picker goes (the add-to-category dialog of the custom pickers, or, while
// that dialog is not built, the file dialog in the custom pickers' folder);
// once the pane has left the screen the 216 x 216 pixels around the loupe's
// centre (clipped to the window and stretched to the whole square) are
// saved there as a PNG file and the new picker is made the current one.
// Cancel saves nothing.
//
// Main thread only; the loupe's drag is a nested message pump.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"

class CImage;

namespace custom_colour {
inline constexpr int32_t kPaneId = 104000;
inline constexpr int32_t kLoupe = 104001;
inline constexpr int32_t kOkButton = 128304;
inline constexpr int32_t kCancelButton = 128305;
inline constexpr int32_t kMessage = 128303;
inline constexpr int32_t kCaptureSide = 216;
inline constexpr uint32_t kTitleString = 0xB2D05F7Bu;
inline constexpr uint32_t kCopyFailed = 0xB2D05F07u;
inline constexpr uint32_t kSaveFailed = 0xB2D05EEEu;
inline constexpr uint32_t kCategoryFileChosen = 0xFF00106Au;

// The loupe's centre kept so that a loupe of the size lies wholly inside
// the backdrop (halves by integer division); false when it cannot fit.
bool ClampLoupeCentre(int32_t loupe_width, int32_t loupe_height, int32_t backdrop_width, int32_t backdrop_height,
                      int32_t* x, int32_t* y);
// The square to capture around the centre, clipped to the backdrop.
Rect CaptureRegion(int32_t x, int32_t y, int32_t backdrop_width, int32_t backdrop_height);
// The region of the picture stretched over a new kCaptureSide square; null
// when the region is empty or memory runs out.
CImage* CaptureSquare(CImage* picture, const Rect& region);
}  // namespace custom_colour

class CTN2CustomColour : public CTN5Pane {
 public:
  CTN2CustomColour();
  ~CTN2CustomColour() override;

  // The two buttons and the message's width. 0.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The add-to-category dialog's answer: the file the picker goes into.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // A press outside the dialog moves the loupe while the button is held.
  ResultCode OnRootEvent(CTN5Pane* pane, CWidget* widget, uint32_t event, CWidget* source, int32_t low,
                         int32_t high) override;
  // The set-up record is the category folder (a vCFolderRef), or none. The
  // loupe goes into the main window, at its middle.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismiss(int32_t animate, int32_t refresh, int64_t result) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnClosed() override;
  // OK without a file asks for one and keeps the dialog open (2).
  ResultCode OnEndRequest(int64_t result) override;
  // Centred at the top of the main window.
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;

  // The loupe's centre at the point of the main backdrop (clamped); the
  // dialog moves out of its way.
  void MoveLoupe(int32_t refresh, int32_t x, int32_t y);
  // The file the picker goes into; the pane then closes with OK.
  void TakeTarget(const vCFRef& file);
  // Saves the region around the loupe's centre into the target file. 0 when
  // saved; the failing step's code otherwise (reported to the user).
  ResultCode CaptureAndSave();

  CWidget* GetLoupe() const { return loupe_; }
  Point GetLoupeCentre() const { return {centre_x_, centre_y_}; }
  int32_t IsAtTop() const { return at_top_; }
  const vCFRef* GetTarget() const { return target_file_; }

 private:
  ResultCode AskForTarget();
  void RemoveLoupe();

  CWidget* loupe_ = nullptr;
  int32_t centre_x_ = 0;
  int32_t centre_y_ = 0;
  vCFolderRef* category_ = nullptr;  // owned
  vCFRef* target_file_ = nullptr;    // owned
  int32_t at_top_ = 1;
  int64_t result_ = 0;
  int32_t awaiting_target_ = 0;
};
