#pragma once
// The notes a script shows its viewer: the record of one speech bubble (what
// the NoteBox statement gives the UI manager to show) and the geometry of
// its tail, which points at a spot of the painting from one side of the
// bubble.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

// Sides of the bubble the tail stands on.
enum : int32_t {
  kBubbleTailTop = 0,
  kBubbleTailLeft = 1,
  kBubbleTailBottom = 2,
  kBubbleTailRight = 3,
};

class CTN3BubbleAnnotationData : public vCBaseObject {
 public:
  CTN3BubbleAnnotationData(int32_t index_in, const vCString& text_in) : index(index_in), text(text_in) {}
  CTN3BubbleAnnotationData(const CTN3BubbleAnnotationData&) = default;
  CTN3BubbleAnnotationData& operator=(const CTN3BubbleAnnotationData&) = default;
  virtual ~CTN3BubbleAnnotationData() = default;

  // The note's number in the script; -1 for a note that is not numbered.
  int32_t index = -1;
  // 1: playback waits until the bubble is closed.
  int32_t wait = 0;
  // 1: made while recording; closing it is recorded.
  int32_t recorded = 0;
  vCString text;
  // The canvas point the tail points at.
  Vec2 position;
  // The text area's width and height in pixels.
  Vec2 size;
  int32_t tailSide = kBubbleTailLeft;
  // Where along its side the tail stands, 0..1.
  float tailPlace = 0.0f;
};

// The tail picture (0..7) of a side and a place: each side has one that
// leans towards its start (place below 0.5) and one towards its end.
int32_t BubbleTailVariant(int32_t side, float place);

// The bubble's parts inside its pane: the body stands kBubbleTailLength in
// from every edge, so that the tail fits on any side; the tail's tip is the
// pane point that lies over the painting's spot.
inline constexpr int32_t kBubbleTailLength = 24;
struct BubbleGeometry {
  Point body;       // the body's top left in the pane
  Point paneSize;
  Point tail;       // the tail picture's top left in the pane
  Point tip;        // the point of the tail in the pane
  int32_t variant = 0;
};
// For a body of that size, the side (any other value counts as the left)
// and the place (held to 0..1).
BubbleGeometry LayOutBubble(Point body_size, int32_t side, float place);

class vCCmdTarget;
// The point of the front painting's canvas that a screen point lies over, as
// its view shows it now (the asker asks the backbone for the canvas); false
// without a canvas on view.
bool ScreenPointOnCanvas(vCCmdTarget* asker, Point screen, Vec2* out);
