#pragma once
// CTubeNew: the paint tube (tool 4908). It squeezes a bead of the current
// colour straight onto the canvas: thick in the middle, rounded at its edges,
// ridged along its length, with a wobbling outline; a tap leaves a round blob
// whose rim wobbles differently with every stroke. Wet paint under the bead
// is pushed aside before the new paint lands.
//
// It keeps the tool base's stroke walk but has no brush head: PathHook stays
// the base's 0 and all of its work is in PaintDab, which reads the bristle
// table (load ramp at both edges, a half circle) and the bead profile. Both
// are rebuilt on the main thread; PaintDab runs in the band workers and only
// reads the tool.
#include <cstdint>

#include "app/tools/base/tool_base.h"

inline constexpr int32_t kToolPaintTube = 4908;

class CTubeNew : public CToolBase {
 public:
  CTubeNew();

  ResultCode InitModulationRows() override;
  // The current colour and paint parameter for this segment, taken on the
  // main thread: the band workers must not message the backbone.
  void ApplyPressureModulation() override;
  // Harder pressure squeezes a wider bead: 4 + ((1 - sqrt(1 - p^2)) x 30 + 20)
  // x size / 50 x 71.
  float GetSizeInPixels(const StrokeSample* sample) override;
  int32_t MeasuresInRender() override { return 1; }
  ResultCode RebuildBrush() override;
  float GetMinSize() override { return 4.0f; }
  float GetMaxSize() override { return 75.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels * 0.125f + 1.6f; }
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // Across the bead: 0 at both edges, 1 in the middle.
  float beadProfile[kBrushHeadBristles] = {};
  uint32_t segmentColour = 0;
  uint8_t segmentMetal = 0;
};
