#pragma once
// CCrayonNew: the crayon (tool 4902). A path tool of waxy colour: it lays
// colour mainly on the peaks of the paper grain, picks up a little of the
// colour it passes over (unless the stick is kept clean), thins out along
// its edges, turns into a wedge when the pen is tilted and gets a fine
// noisy texture along the stroke.
//
// Everything a cell's deposit depends on is fixed on the main thread before
// each segment (the wedge at both ends of the segment, the stroke's seed),
// and the clean stick's scatter is hashed from the stroke's seed and the
// cell's place in the segment, so a stroke paints the same cells inline and
// in bands at any worker count.
#include <cstdint>

#include "app/tools/base/tool_base.h"

enum : uint32_t {
  kPropertyCrayonCleanStick = 4903,
  kPropertyCrayonSoftness = 0xB2D05E37,
  kPropertyCrayonTilt = 0xB2D05E39,
  kPropertyCrayonTexture = 0xB2D06098,
  kPropertyCrayonFineness = 0xB2D06099,
};

class CCrayonNew : public CToolBase {
 public:
  CCrayonNew();

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  // The head takes the current colour at every stroke start.
  void ResetBrushHead() override;
  int32_t MeasuresInRender() override { return 1; }
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 2.5f; }
  float GetMaxSize() override { return 75.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels * 0.125f + 1.6f; }
  float GetEndCapFactor() override { return 2.0f; }
  float GetStartCapFactor() override { return 2.0f; }
  // A clean stick keeps its head and picks nothing up.
  int32_t PathHook() override { return cleanStick == 0 ? 1 : 0; }
  void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // The edge profile at (along f, across x) of the current segment.
  float EdgeProfile(float f, float x) const;

  // ---- fields ----
  float softnessSetting = 0.5f;
  float softness = 0.5f;
  float profileSize = -1.0f;
  int32_t cleanStick = 0;
  float wedge = 0.0f;
  float texture = 0.0f;
  float textureFineness = 0.5f;
  float directionAngle = 0.0f;
  float previousDirectionAngle = 0.0f;
  // The wedge's magnitude at the segment's start and end; the start takes
  // the last segment's end (-2 before the stroke's first segment).
  float wedgeFrom = 0.0f;
  float wedgeTo = 0.0f;
  float lastWedge = -2.0f;

 private:
  // Taken on the main thread for the band workers.
  uint32_t dabColour_ = 0xFF000000u;
  int32_t dabPaint_ = 0;
  float textureOffset_ = 0.0f;
  uint32_t strokeSeed_ = 0;
};
