#pragma once
// For the cursor manager's tests and benchmark only: a tool whose brush
// outline the caller sets (its size in canvas pixels, direction, tilt,
// medium factor and the flat-tip and knife-mode properties).
#include <cstdint>

#include "app/tools/base/tool_base.h"

namespace cursor_test {

inline constexpr uint32_t kPropertyFlatTip = 0xB2D05E4Au;
inline constexpr uint32_t kPropertyKnifeMode = 0xB2D05E60u;

class OutlineTool : public CToolBase {
 public:
  explicit OutlineTool(int32_t id) { toolId = id; }
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 0.01f; }
  float GetMaxSize() override { return 10.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  // The oil brush starts a stroke at half its size and grows with its length.
  float GetSizeInPixels(const StrokeSample*) override {
    return toolId == 4900 && strokeLength < 100.0f ? pixels * 0.5f : pixels;
  }
  float GetBrushAngle(const StrokeSample*) override { return angle; }
  float GetSampleTilt(const StrokeSample*) override { return tilt; }
  float GetMediumFactor() override { return medium; }
  float GetProperty(uint32_t id) override {
    return id == kPropertyFlatTip ? flat : id == kPropertyKnifeMode ? knifeMode : 0.0f;
  }

  float pixels = 40.0f;
  float angle = 0.0f;
  float tilt = 1.0f;
  float medium = 1.0f;
  float flat = 0.0f;
  float knifeMode = 0.0f;
};

}  // namespace cursor_test
