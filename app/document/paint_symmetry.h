#pragma once
// CPaintSymmetryManager: the symmetry of one document's strokes. This is its
// least form: there are no tool copies, so the stroke goes to the tool alone,
// the wheel reaches no copy and the manager answers no message. It keeps its
// settings and their record, which painting files and undo carry:
//
//   0xFF004301 int32 active, 0xFF004302 int32 type (0..4), 0xFF004303 int32
//   segments, 0xFF004304 float rotation (turns), 0xFF004305 two floats centre
//   (fractions of the canvas), 0xFF004306 int32 axis dragging, 0xFF004307
//   int32 controls shown
//
// seven chunks of 116 bytes in all, in the painting file inside a chunk
// 0xFF004300. The copies, the on-canvas control and the symmetry messages
// come with the paint symmetry.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CWidget;
class vCStream;

inline constexpr uint32_t kTagSymmetryRecord = 0xFF004300;

class CPaintSymmetryManager : public vCCmdTarget {
 public:
  CPaintSymmetryManager() = default;
  ~CPaintSymmetryManager() override = default;
  CPaintSymmetryManager(const CPaintSymmetryManager&) = delete;
  CPaintSymmetryManager& operator=(const CPaintSymmetryManager&) = delete;

  void SetCanvas(CCanvas* canvas) { canvas_ = canvas; }
  CCanvas* GetCanvas() const { return canvas_; }
  int32_t IsActive() const { return active_; }
  // The airbrush wheel value for every tool copy.
  ResultCode ApplyWheelModulation(float /*value*/) { return kResultSuccess; }
  // The on-canvas control is forgotten without being touched: the widget may
  // already be gone when the document goes.
  void ForgetControl() { control_ = nullptr; }

  // The record; with bare 0 inside its chunk 0xFF004300. The first stream
  // error is answered.
  ResultCode Write(vCStream* stream, int32_t bare) const;
  // The record's chunks over size bytes from the stream's position; unknown
  // tags are passed over. 16 for a chunk that does not fit (the stream is
  // then at the range's end, as it is after every read).
  ResultCode Read(vCStream* stream, int64_t size);

  int32_t type = 4;
  int32_t segments = 4;
  float rotation = 0.0f;
  float centreX = 0.5f;
  float centreY = 0.5f;
  int32_t axisDragging = 0;
  int32_t controlsShown = 1;

 private:
  int32_t active_ = 0;
  CCanvas* canvas_ = nullptr;
  CWidget* control_ = nullptr;
};
