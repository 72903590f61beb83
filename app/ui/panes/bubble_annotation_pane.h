#pragma once
// CTN3BubbleAnnotationPane (pane 140000): a note of a playing script, a
// speech bubble floating over the canvas with its tail on the painting's
// spot. A waiting note holds the playback until the viewer closes it (a
// click on the bubble, Enter or Escape); any note closes on a click and when
// the script, or the end of the playback, dismisses its number (0xFF00117C,
// -1 for every note). Several can be open at once; the UI manager makes
// them (ShowBubbleAnnotation).
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "app/ui/script_annotations.h"

namespace bubble_pane {
inline constexpr int32_t kPaneId = 140000;
inline constexpr int32_t kBody = 140001;
inline constexpr int32_t kTail = 140130;
inline constexpr int32_t kText = 140140;
inline constexpr int32_t kWaitHint = 140105;
inline constexpr int32_t kTailPictures = 140131;
inline constexpr uint32_t kDismissNotes = 0xFF00117Cu;
// Room around the text inside the body; the hint's line under it.
inline constexpr int32_t kBodyMargin = 10;
inline constexpr int32_t kHintHeight = 20;
}  // namespace bubble_pane

class CTN3BubbleAnnotationPane : public CTN5Pane {
 public:
  explicit CTN3BubbleAnnotationPane(const CTN3BubbleAnnotationData& note);
  ~CTN3BubbleAnnotationPane() override;

  // A plain root: the bubble stands in the window without a plate behind it.
  CWidget* CreateRootWidget() override;
  // The body of the note's size with its text, the hint of a waiting note,
  // the tail; 24 when a part is missing.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode OnKeyDown(CTN5Pane* pane, CWidget* widget, CWidget** handled_by, int32_t key) override;
  // The tail's picture and the pane placed with the tip on the spot.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnDismissed(int64_t result) override;
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;

  const CTN3BubbleAnnotationData& GetNote() const { return note_; }
  const BubbleGeometry& GetGeometry() const { return geometry_; }

 private:
  CTN3BubbleAnnotationData note_;
  BubbleGeometry geometry_;
  int32_t dismissed_ = 0;
};
