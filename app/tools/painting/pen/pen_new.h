#pragma once
// CPenNew: the pen (tool 4904). A path tool: the tool base walks the stroke
// and renders it segment by segment, and before each segment the 120
// bristles of the brush head pick up paint still wet on the canvas and
// re-ink themselves (PathDab). The ink only darkens: it lays down more where
// the paper grain is high, less under light pressure, and lowers the cells'
// height. A light ink colour becomes a translucent mid-tone ink, as real ink
// of that colour would look on paper; the opaque ink model keeps the colour
// as chosen and lets light colours stay light.
//
// PaintDab runs on the band workers and reads only the head, the bristle
// table and fields set on the main thread before each segment.
#include <cstdint>

#include "app/tools/base/tool_base.h"

enum : uint32_t {
  kPropertyPenThinning = 0xB2D05E37,
  kPropertyPenWetness = 0xB2D05E38,
  kPropertyPenOpaqueInk = 0xB2D05E43,
};

class CPenNew : public CToolBase {
 public:
  CPenNew();

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  // The ink colour into every bristle (made darker and translucent when it
  // is light, unless the ink is opaque).
  void ResetBrushHead() override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  // The bristle table: each bristle's load and re-inking strength.
  ResultCode RebuildBrush() override;
  float GetMinSize() override { return 0.0f; }
  float GetMaxSize() override { return 50.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels / 8.0f + 1.0f; }
  float GetEndCapFactor() override { return 2.0f; }
  float GetStartCapFactor() override { return 2.0f; }
  int32_t PathHook() override { return 1; }
  void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // ---- fields ----
  uint32_t penColour = 0;
  float wetness = 0.5f;
  float pressureThinning = 0.5f;
  int32_t opaqueInk = 0;
  float rawDiameter = 0.0f;
  float thinningInForce = 0.5f;
  float effectiveWetness = 0.5f;

 private:
  // Taken on the main thread before each segment for the band workers.
  int32_t dabPaint_ = 0;
};
