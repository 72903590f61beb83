#pragma once
// CPaintRoller: the paint roller (tool 4915). A path tool like the oil brush,
// but its head is wide and flat: the 120 bristles hold paint in a nearly even
// band, the contact with the canvas is short and square (caps of 0.4 of a
// half size at the start and at corners), and pressure flattens the paint:
// pressing harder scrapes height off the canvas while the roller lays its
// own paint down.
//
// Amounts in the head, as for the oil brush: an entry's two bytes hold the
// paint it carries in units of 20, its value the height it lays, words A and
// B the gloss and metal it lays.
//
// PaintDab runs in the band workers and reads only the head, the bristle
// table and the stroke's fields; everything else runs on the main thread.
#include <cstdint>

#include "app/tools/base/tool_base.h"

inline constexpr int32_t kToolPaintRoller = 4915;

enum : uint32_t {
  kPropertyRollerThinners = 0xB2D05E35,
  kPropertyRollerLoading = 0xB2D05E36,
  kPropertyRollerEnabled = 0xB2D05E3F,
};

class CPaintRoller : public CToolBase {
 public:
  CPaintRoller();

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  // The effective size for the pen's pressure, the thinners and the noise
  // frequency of this segment.
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  // Every bristle mixed toward a fifth of the current colour, with an amount
  // from the loading that a wide roller spreads thinner.
  void ResetBrushHead() override;
  int32_t IsWetTool() override { return 1; }
  float GetMediumFactor() override { return 0.2f; }
  ResultCode WriteToolSettings(vCStream* stream) override;
  // Thinners and loading, clamped into 0..1.
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override;
  float GetMinSize() override { return 3.0f; }
  float GetMaxSize() override { return 400.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels * 0.125f + 1.0f; }
  float GetCornerCapFactor() override { return 0.4f; }
  float GetStartCapFactor() override { return 0.4f; }
  int32_t PathHook() override { return 1; }
  void PathDab(const CPaintCell* sampled, BrushHeadEntry* entry, int32_t index) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // ---- fields ----
  float loading = 0.5f;
  float thinners = 0.5f;
  float noiseFrequency = 0.0f;
  float effectiveSize = 0.5f;
  float currentThinners = 0.5f;

 private:
  // The tool size after the pressure row, at the mean pressure of the
  // current and the previous point.
  float EffectiveSize();
};
