#pragma once
// CGlitterGun: the glitter gun (tool 4913). A direct tool that scatters
// flakes over a tilt-shaped spray area at every step: squares, discs, beads
// or rough beads (or a random one of the four per flake), each in the
// current colour varied a little and pressed into the paint as a tilted
// plane or a dome, so that the relief lighting makes every flake catch the
// light its own way. It writes the paint cells themselves (colour, depth,
// gloss and metal), on the main thread, and builds up while the pen rests.
#include <cstdint>

#include "app/tools/base/tool_base.h"

enum : uint32_t {
  kPropertyGlitterFlakeSize = 0xB2D05E3C,
  kPropertyGlitterType = 0xB2D05E3D,
  kPropertyGlitterColourVariation = 0xB2D05E3E,
};

inline constexpr int32_t kToolGlitterGunId = 4913;

// The glitter types; kGlitterMixed picks one of the others per flake.
enum : int32_t {
  kGlitterSquare = 0,
  kGlitterRound = 1,
  kGlitterBead = 2,
  kGlitterRoughBead = 3,
  kGlitterMixed = 4,
};

class CGlitterGun : public CToolBase {
 public:
  CGlitterGun();

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  // Flake size, density and colour variation in force for the step.
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override {}
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  float GetStylusDirection(float unused) override;
  float GetSampleTilt(const StrokeSample* sample) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 5.0f; }
  float GetMaxSize() override { return 140.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels * 0.0625f + 1.0f; }
  int32_t IsBuildUp() override { return 1; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  // The flakes of one step; 2.
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  float forcedTilt = 0.0f;  // kept in the settings block only
  float flakeSizeSetting = 0.25f;
  float colourVariationSetting = 0.0f;
  int32_t glitterType = kGlitterSquare;
  float flakeSize = 0.25f;       // in force for the step
  float colourVariation = 0.0f;  // in force for the step
  float density = 0.0f;          // secondParameter in force for the step
  // The types of the flakes the last step laid, by type (a test's view).
  int32_t flakesLaid[4] = {};
};
