#pragma once
// A tool with default modulation rows, so that the tool settings records of
// the fuzz target and its seeds carry and meet the modulation chunk.
#include "app/tools/base/tool_base.h"

namespace fuzz {

class RowsTool : public CToolBase {
 public:
  RowsTool() { toolId = kToolOilPaint; }
  ResultCode InitModulationRows() override {
    const ModulationEntry pressure[] = {{kPropertyToolSize, 1.0f}, {kPropertyPressure, 0.5f}};
    const ModulationEntry wheel[] = {{kPropertyToolSize, -0.5f}};
    ResultCode code = AssignModulationRow(kModulationPressure, pressure, 2);
    if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 1);
    return code;
  }
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 100.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
};

}  // namespace fuzz
