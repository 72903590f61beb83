#pragma once
// CPaintSymmetryManager: the symmetry of one document's strokes. This is its
// least form: symmetry is off and there are no tool copies, so the stroke
// goes to the tool alone, the wheel reaches no copy and the manager answers
// no message. The copies, the on-canvas control and the symmetry messages
// come with the paint symmetry.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CWidget;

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

 private:
  int32_t active_ = 0;
  CCanvas* canvas_ = nullptr;
  CWidget* control_ = nullptr;
};
