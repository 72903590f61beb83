#pragma once
// CPencilNew: the pencil (tool 4901). Two modes, switched by a property:
//
// - Graphite (the default): the tool base's segment walk and renderer with
//   the pencil's own deposit per cell (PaintDab). The line's cross profile
//   leans with the pen's tilt against the stroke's direction, its ends are
//   rounded, an optional fractal texture runs along it, and it answers the
//   paper grain: high grain takes graphite, and every touched cell loses some
//   of its height as the lead scrapes it.
// - Smooth line: a small round soft dab into the layer's transit coverage
//   while the pen moves, every sample recorded; at the end of the stroke the
//   recording is smoothed and the stroke drawn again in its final form
//   before the tool base commits the coverage as paint of the current colour.
//
// PaintDab runs on the band workers and reads only fields that the main
// thread sets before each segment (ApplyPressureModulation); everything else
// runs on the main thread.
#include <cstdint>

#include "app/tools/base/tool_base.h"
#include "app/tools/painting/pencil/recorded_samples.h"

enum : uint32_t {
  kPropertyPencilSoftness = 0xB2D05E37,
  kPropertyPencilTiltShading = 0xB2D05E39,
  kPropertyPencilSmoothing = 0xB2D05E4B,
  kPropertyPencilSmoothLine = 0xB2D05E5F,
  kPropertyPencilTexture = 0xB2D06098,
  kPropertyPencilTextureScale = 0xB2D06099,
};

// Smoothing below this is no smoothing: the live stroke is final and takes
// its undo snapshots as it goes.
inline constexpr float kLeastReplaySetting = 0.006f;

// Whether a layer's map held transit coverage at the end of a stroke, as the
// first tool object of a symmetric stroke read it for the others.
extern int32_t PencilTransitPresent;

class CPencilNew : public CToolBase {
 public:
  CPencilNew();
  ~CPencilNew() override;

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  int32_t MeasuresInRender() override { return 1; }
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 2.0f; }
  float GetMaxSize() override { return 8.0f; }
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override { return smoothLineMode; }
  int32_t IsBuildUpOff() override { return 1; }
  float GetEndCapFactor() override { return 0.6f; }
  float GetStartCapFactor() override { return 0.6f; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;
  // The smoothed re-render of a smooth-line stroke, then the tool base's end
  // of the stroke, which commits the coverage. A recording that cannot be
  // copied is not re-rendered: the live stroke is committed as drawn and 5
  // answered.
  ResultCode NewStroke(CCanvas* canvas, CanvasOpRecord* target) override;

  // One soft dab at the current sample into the transit coverage; *rect the
  // dab's clipped rectangle. Answers 2.
  ResultCode RenderSoftDab(CanvasOpRecord* target, Rect* rect, int32_t measureOnly, int32_t snapshot);
  // The cross profile 0..1 at (along, across) of the current segment.
  float LineProfile(float t, float q) const;

  // ---- fields ----
  float tiltShading = 0.0f;
  float softness = 0.5f;
  int32_t smoothLineMode = 0;
  float smoothing = 0.3f;
  float rawDiameter = 0.0f;
  int32_t tiltShadingActive = 0;
  int32_t replaying = 0;
  RecordedSampleArray recordedSamples;
  float textureAmount = 0.0f;
  float textureScale = 0.5f;
  float effectiveSoftness = 0.5f;
  float effectiveTiltShading = 0.0f;
  float previousTiltShading = 0.0f;

 private:
  // The base's segment operation, with the pen's lean keeping the cross
  // sections upright while tilt shading is on.
  template <typename Operation>
  ResultCode Graphite(Operation operation);
  void SwitchTiltShading();

  // Taken on the main thread before each segment for the band workers.
  uint32_t dabColour_ = 0xFF000000u;
  int32_t dabPaint_ = 0;
  float textureOffset_ = 0.0f;
};
