#pragma once
// COilPaintNew: the oil brush (tool 4900), the default tool. A path tool: the
// tool base walks the stroke and builds its segments; before each segment
// every one of the 120 bristles picks paint up from the canvas and gives
// some off (PathDab), and each covered cell takes the head's paint by paint
// mixing (PaintDab). Its paint has body: a cell's height grows with the
// deposit, shaped by the paper grain, and the cell's flag marks the paint wet
// so that later strokes drag it along.
//
// What it keeps of the tool base: the pen events, the segment walk, the
// rendering in bands and the head's diffusion. What it overrides: the sizes
// (pressure, the start ramp, the narrowing of a brush that is not round),
// the angle and the bristle table before each segment
// (ApplyPressureModulation, RebuildBrush), the head at pen down
// (ResetBrushHead), the pick-up (StrokeStep, PathDab), the deposit
// (PaintDab), the caps, its properties and its settings block.
//
// Amounts in the head: an entry's two bytes (gloss and metal read as one
// 16-bit number, gloss low) hold the paint the bristle carries in units of
// 20; its value the height it lays; words A and B the gloss and metal it
// lays.
//
// PaintDab runs in the band workers and reads only the head, the bristle
// table and the stroke's fields; everything else runs on the main thread.
#include <cstdint>

#include "app/tools/base/tool_base.h"

// The oil brush's own properties.
enum : uint32_t {
  kPropertyOilThinners = 0xB2D05E35,
  kPropertyOilLoading = 0xB2D05E36,
  kPropertyOilEnabled = 0xB2D05E3F,
  kPropertyOilInstantDry = 0xB2D05E40,
  kPropertyOilRoundness = 0xB2D05E48,
  kPropertyOilBluntEnds = 0xB2D05E4A,
  kPropertyOilStreakiness = 150158,
};

class COilPaintNew : public CToolBase {
 public:
  COilPaintNew();

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  float GetSizeInPixelsA(const StrokeSample* sample) override;
  // Every bristle toward the current colour, a fifth of the way unless the
  // settings changed since the last stroke; its amount from the loading.
  void ResetBrushHead() override;
  int32_t IsWetTool() override { return 1; }
  float GetMediumFactor() override { return roundness; }
  ResultCode WriteToolSettings(vCStream* stream) override;
  // Thinners and loading, then blunt ends, instant dry, roundness with the
  // angle, and streakiness, each only while the block still holds it; floats
  // clamped into 0..1, switches made 0 or 1.
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  float GetSizeInPixelsB(const StrokeSample* sample) override;
  float GetStylusDirection(float unused) override;
  // The bristle table: each bristle's load (first) and profile (second),
  // thinner paint flattening both, and the noise frequency.
  ResultCode RebuildBrush() override;
  float GetMinSize() override { return 1.6f; }
  float GetMaxSize() override { return 120.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels / 10.0f + 0.6f; }
  float GetEndCapFactor() override;
  float GetDotSizeInPixels(const StrokeSample* sample) override { return GetSizeInPixelsB(sample); }
  float GetBrushAngle(const StrokeSample* sample) override;
  int32_t PathHook() override { return 1; }
  // The noise frequency for this segment, then the base's pick-up.
  ResultCode StrokeStep(CanvasOpRecord* target) override;
  void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  // Any id runs RebuildBrush afterwards, an unknown one too; the size does
  // not (its own change rebuilds).
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // The paint an entry carries (its two bytes as one number).
  static uint32_t HeadAmount(const BrushHeadEntry& entry);
  static void SetHeadAmount(BrushHeadEntry* entry, uint32_t amount);

  // ---- fields ----
  float loading = 0.5f;   // 0 a dry brush that only moves paint, exactly 1 an unlimited supply
  float thinners = 0.25f;
  float noiseFrequency = 0.0f;
  int32_t instantDry = 0;  // the canvas's paint counts as dry, and the brush leaves it dry
  float roundness = 1.0f;  // below 1 the dab narrows with the direction
  float streakiness = 0.5f;
  float currentRoundness = 1.0f;
  float currentAngle = 0.0f;  // turns
  float currentThinners = 0.0f;
  float lastAngle = 0.0f;
  float lastThinners = -2.0f;  // not a thinners value: the next modulation rebuilds
  float lastSizeAngle = 0.0f;
  float lastNarrowing = 0.0f;
  int32_t lastNarrowingSegment = 0;

 private:
  // fixedAngle turned by the pen's barrel rotation and azimuth as rows 2 and
  // 4 say, in 0..1.
  float ModulatedAngle(const StrokeSample& sample);
  // The angle toward last by a tenth, the short way round.
  float SmoothedAngle(float angle, float last) const;
  float StylusDirectionOf(const StrokeSample& sample);
  // The row-0 pressure factor of the sample (1 without an entry).
  float PressureFactor(const StrokeSample& sample);
  // The current colour with its alpha thinned by the thinners (strength 0.95
  // at pen down, 0.9 in the pick-up).
  uint32_t ThinnedColour(float strength);
};
