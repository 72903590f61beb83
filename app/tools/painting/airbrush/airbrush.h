#pragma once
// CAirBrushNew: the airbrush (tool 4914). A direct tool: at every step of
// the stroke it sprays a soft cloud, shaped and leaned by the pen's tilt,
// into the current layer's transit tiles (16-bit coverage; the stroke's end
// lays it into the cells in the current colour with the stroke buffer's
// blend mode), optionally with a spatter of small droplets stamped from the
// shared droplet stamps, or only the droplets at full spatter. The spray
// builds up while the pen rests (IsBuildUp) unless build-up is off.
//
// The clone brush derives from it and sprays through the same rows; the
// glitter gun and the gloop pen begin their strokes the same way.
//
// The soft spray's rows run in bands on the job group (SprayRows reads only
// the step's record and the shared tables, and writes its own rows of
// transit coverage); the droplets and the tables are made on the main
// thread.
#include <cstdint>

#include "app/tools/base/tool_base.h"
#include "app/tools/painting/airbrush/spray_steps.h"

// The airbrush's own properties (the clone brush shares the hardness and
// build-up ones).
enum : uint32_t {
  kPropertyAirbrushForcedTilt = 0xB2D05E39,
  kPropertyAirbrushFadeLength = 0xB2D05E3A,
  kPropertyAirbrushBuildUp = 0xB2D05E3B,
  kPropertyAirbrushSpatter = 0xB2D05E5D,
  kPropertyHardness = 0xB2D05E6F,
};

inline constexpr int32_t kToolAirbrushId = 4914;
inline constexpr int32_t kToolCloneBrushId = 4923;

class CAirBrushNew : public CToolBase {
 public:
  CAirBrushNew();
  ~CAirBrushNew() override;

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  // Hardness and spatter in force from their settings and the pressure's row.
  void ApplyPressureModulation() override;
  // The spray's diameter: the tool size, faded along the stroke and driven by
  // pressure, at least 3 pixels (0 once the fade has run out).
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override {}
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  float GetStylusDirection(float unused) override;
  float GetSampleTilt(const StrokeSample* sample) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 150.0f; }
  // A hard spray without spatter steps every cell; a soft one every
  // 1 + size / 16.
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override { return 1; }
  int32_t IsBuildUpOff() override { return buildUpOff; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  // One spray at the current position; 2 (also when nothing of it lies on
  // the canvas), or 5 when the band records cannot grow.
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;
  // The shared tables for the hardness and spatter in force.
  virtual void PrepareSprayTables();

  // The soft spray over the record's rows (a job group's item function).
  static ResultCode SprayRowsItem(void* tool, void* record);
  void SprayRows(const SprayBandRecord& band);
  // The droplets of one step, on the calling thread.
  void SpatterDroplets(const SprayBandRecord& step);

  // ---- fields ----
  float fadeLength = 0.0f;   // 0 never fades
  float forcedTilt = 0.0f;   // caps the tilt at 1 - forcedTilt / 1.6
  int32_t buildUpOff = 0;    // the build-up property reads its inverse
  float hardnessSetting = 0.0f;
  float spatterSetting = 0.0f;
  float lastSpraySize = 0.0f;  // before its lower bound of 3
  SprayBandRecords bandRecords;
  float hardness = 0.0f;  // in force for the step
  float spatter = 0.0f;   // in force for the step; 0 below 1/255
};
