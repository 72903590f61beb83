#pragma once
// CTN3ToolTip: the small pane (128400) that names what the pointer rests on,
// one line beside the pointer. The UI manager owns the one instance
// (ShowToolTip, ShowCommandToolTip, HideToolTip): it is made on first use,
// shown with a text or, while it shows, given the new text at once, and kept
// when it closes. It has no frame of its own beyond the plain rounded plate
// and takes no clicks: its window lets them through to whatever lies below.
//
// It stands below right of the pointer, moved left and up as far as it takes
// to stay inside the work area of the pointer's monitor, and it closes by
// itself once the pointer has gone more than 4 pixels from where the text was
// shown, on either axis, or a mouse button is pressed. Closing lets the controls' next hover show a tip
// again (CTN2Control::ForgetToolTipControls). Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

class CTxWidget;

inline constexpr int32_t kToolTipPaneId = 128400;

namespace tool_tip_id {
inline constexpr int32_t kBody = 128041;  // holds the text
inline constexpr int32_t kText = 128402;
}  // namespace tool_tip_id

class CTN3ToolTip : public CTN5Pane {
 public:
  // The pointer may wander this far from where the tip appeared.
  static constexpr int32_t kRestPixels = 4;
  // The pane is the text's width and this much more.
  static constexpr int32_t kTextMargin = 40;

  CTN3ToolTip();

  // Finds the body and the text (24 without either); the root takes no
  // presses and follows the pointer on its heartbeat.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // Its place is never kept.
  ResultCode StorePanelState() override;
  // The set-up record is the text (a vCString): shown, or without one the
  // pane does not show (2). The window lets every click through.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnClosed() override;
  ResultCode OnShown() override;
  // The tip keeps the place ShowText gave it (2, nothing applied).
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;

  // The text, the width that fits it and the place by the pointer; with
  // redraw the content is drawn again at once. The UI manager calls it while
  // the tip shows.
  ResultCode ShowText(const vCString& text, int32_t redraw);
  // One heartbeat: closes the tip once the pointer has moved away or a
  // button is held.
  ResultCode TrackCursor();

  // Set from ShowText until the tip closes.
  int32_t IsTipShown() const { return shown_; }
  // Where the pointer stood when the text was shown (screen pixels).
  Point GetKeptPosition() const { return kept_; }
  CTxWidget* GetTextWidget() const { return text_; }

 private:
  // Where the window goes for the pointer at the point (ShowText's rule).
  Point WindowPlaceFor(Point pointer) const;
  void FollowPointer(int32_t on);

  CWidget* body_ = nullptr;
  CTxWidget* text_ = nullptr;
  Point kept_;
  int32_t shown_ = 0;
};
