#pragma once
// CGloopPen: the gloop pen (tool 4918). A direct tool that raises a soft,
// tilt-shaped coverage in the current layer's transit tiles, like the
// airbrush, but settled into the paper grain; the stroke buffer lays it
// through blend mode 27 and the transit curve of its six blend words, so
// only coverage above the curve's threshold shows as gloop. It builds up
// while the pen rests.
#include <cstdint>

#include "app/tools/base/tool_base.h"
#include "app/tools/painting/airbrush/spray_steps.h"

// The third to sixth blend words as properties (the transit curve's rise,
// plateau, fall and floor).
enum : uint32_t {
  kPropertyGloopRise = 0xB2D05E4D,
  kPropertyGloopPlateau = 0xB2D05E4E,
  kPropertyGloopFall = 0xB2D05E4F,
  kPropertyGloopFloor = 0xB2D05E50,
};

inline constexpr int32_t kToolGloopPenId = 4918;
inline constexpr int32_t kGloopBlendMode = 27;

class CGloopPen : public CToolBase {
 public:
  CGloopPen();
  ~CGloopPen() override;

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  // The flow in force: secondParameter, or the pressure through its row,
  // eased toward full.
  void ApplyPressureModulation() override;
  // 1 + 149 x the tool size driven by pressure, at least 3 pixels.
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override {}
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 150.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels * 0.0625f + 1.0f; }
  int32_t IsBuildUp() override { return 1; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  // One dab of gloop at the current position; 2, or 5 when the band records
  // cannot grow.
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // The float of blend word 1..5.
  float GetBlendFloat(int32_t word) const;
  void SetBlendFloat(int32_t word, float value);

  // The coverage over the record's rows (a job group's item function).
  static ResultCode GloopRowsItem(void* tool, void* record);
  void GloopRows(const SprayBandRecord& band);

  float lastDabSize = 0.0f;  // before its lower bound of 3
  SprayBandRecords bandRecords;
  float flow = 0.0f;  // in force for the step

 private:
  void SetBlendDefaults();
};
