#pragma once
// CTN3FloatingStickerSheet (pane 119200): one sticker sheet floating in a
// small pane of its own, its stickers laid out as on the sheet, so that a
// painter puts stickers on the canvas without the sticker spray. A click on a
// sticker places it at a random spot of the painting; a press dragged more
// than 4 pixels peels the sticker off the sheet, carries it under the pointer
// and drops it where the button is let go. The toggle under the cells says
// whether placed stickers cast a shadow.
//
// The UI manager makes one pane per sheet GUID (ShowFloatingStickerSheet)
// and finds and closes it by that GUID; the pane holds the GUID, not the
// sheet, so that a library rebuild cannot leave it pointing at a freed one.
//
// Main thread only; the drag and the peel animation pump the message loop.
#include <cstdint>

#include "app/layers/sticker_sheet.h"
#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

class CImage;
class CImWidget;
class CPaletteWindow;
class CStickerManager;
class CTN4ToggleControl;
class CTN5BorderlessButton;

namespace floating_sheet {
inline constexpr int32_t kPaneId = 119200;
inline constexpr int32_t kStickerArea = 119201;
inline constexpr int32_t kCell = 119204;
inline constexpr int32_t kShadowToggle = 119208;
// The sticker spray's shadow property: the toggle's control id and label.
inline constexpr int32_t kShadowProperty = static_cast<int32_t>(0xB2D05E8Fu);
inline constexpr int32_t kFrameSide = 600;
inline constexpr int32_t kMinimumSide = 180;
inline constexpr float kDragThreshold = 4.0f;
inline constexpr float kLargestDragSticker = 300.0f;
inline constexpr int32_t kPeelMilliseconds = 280;
inline constexpr uint32_t kFailureText = 0xB2D05EE7u;
inline constexpr uint32_t kShownMessage = 0xFF00113Cu;
inline constexpr uint32_t kShuttingDown = 0xFF0010F6u;
inline constexpr uint32_t kViewZoom = 0xFF00106Bu;
inline constexpr uint32_t kViewRotation = 0xFF00106Cu;
inline constexpr uint32_t kViewToCanvas = 0xFF00106Eu;
inline constexpr int32_t kDragSound = 5;
inline constexpr int32_t kPlaceSound = 6;
inline constexpr uint32_t kSetPanelSoloMode = 0xB2DFA1D2u;  // "CID_SetPanelSoloMode"
inline constexpr float kNoPoint = -10000.0f;

// The sheet's layout fitted into the 600 x 600 frame: the scale of its
// cells and the content size of the pane.
struct SheetFit {
  float scale = 1.0f;
  int32_t width = kMinimumSide;
  int32_t height = kMinimumSide;
  Point fitted;  // the sheet's layout at that scale
};
SheetFit FitSheetLayout(Point layout);
// A cell's rectangle in the sticker area for a sticker of the size whose
// grid position (fractions of the sheet) is given.
Rect CellRect(Point sticker_size, Vec2 grid_position, float scale, Point area);
// One frame of the peel: the source, bottom- and right-aligned in the
// target, with a 45-degree fold k pixels in from the bottom-right corner;
// the corner beyond the fold is gone and folded back over the sticker, its
// back tinted. False when either picture is not a 32-bit one with pixels.
bool DrawPeelFrame(CImage* target, const CImage* source, int32_t k);
// The sticker as it lands, for the drag: drawn as a placed sticker whose
// sheet's largest sticker side is its own, at most 300 pixels, with a placed
// sticker's shadow when shadow is 1; null when nothing is drawn.
CImage* RenderDragPicture(CStickerSheet* sheet, int32_t index, int32_t shadow);
}  // namespace floating_sheet

class CTN3FloatingStickerSheet : public CTN5Pane {
 public:
  CTN3FloatingStickerSheet();
  ~CTN3FloatingStickerSheet() override;

  // Create hands the sheet (a CStickerSheet*) as its set-up record; the pane
  // is built for it (BuildForSheet).
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The UI manager shutting down (0xFF0010F6): the widgets go.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode OnShown() override;
  // A press on a cell may become a drag out of the pane.
  ResultCode OnControlPressed(CTN3Control* control, Point point) override;
  // A click on a cell places its sticker at a random spot; the close button
  // has the UI manager close this sheet.
  ResultCode OnButton(CTN3Control* control, Point point) override;

  // 6 without a sheet, 24 without the sticker area; a cell that cannot be
  // made is left out.
  ResultCode BuildForSheet(CStickerSheet* sheet);
  // Places the sticker of the index (x = -10000: at a random spot); 0, the
  // failures reported.
  ResultCode ChooseSticker(int32_t index, CWidget* cell, float x, float y);
  // 2 when a sticker was dropped, else 0 (the click path takes over). The
  // cell peels off the sheet and the sticker follows the pointer in a
  // window of its own until the button comes up.
  ResultCode DragStickerOut(CWidget* cell);
  // The widget's picture peeled from the source over 280 ms, the
  // application yielding between frames; the widget then leaves its parent.
  static ResultCode PeelStickerAnimation(CImWidget* widget, const CImage* source);
  // The window that carries the sticker during a drag; null outside one.
  CPaletteWindow* GetDragWindow() const { return drag_window_; }

  const uint8_t* GetSheetGuid() const { return guid_; }
  bool ShowsSheet(const uint8_t* guid) const;
  const vCString& GetSheetTitle() const { return title_; }
  int32_t GetCellCount() const { return cells_.count; }
  CWidget* GetCell(int32_t index) const;
  CTN5BorderlessButton* GetCellButton(int32_t index) const {
    return index >= 0 && index < cells_.count ? cells_.data[index] : nullptr;
  }
  CTN4ToggleControl* GetShadowToggle() const { return shadow_toggle_; }
  // 1 when there is no toggle or it is on, else 0.
  int32_t ShadowValue() const;

 private:
  CStickerManager* AskStickerManager();
  CStickerSheet* FindOwnSheet(CStickerManager* manager);
  void Report(ResultCode code);

  uint8_t guid_[kStickerGuidBytes] = {};
  vCString title_;
  vCArray<CTN5BorderlessButton*> cells_;  // owned
  // The picture of the sticker carried in its own window, centred on the
  // pointer; null when it cannot be made.
  CPaletteWindow* OpenDragWindow(CImage* picture, Point pointer);
  void PeelCell(CWidget* cell);

  int32_t dropped_ = 0;
  CTN4ToggleControl* shadow_toggle_ = nullptr;  // in `controls`
  CPaletteWindow* drag_window_ = nullptr;       // during a drag only
};
