#pragma once
// CInkPen: the ink pen (tool 4917). A direct tool: each stroke step stamps
// one nib into the layer's transit coverage, which the tool base commits as
// paint of the current colour when the stroke ends. The nib is round (an
// ellipse) or flat (a rectangle), turned by an angle that follows the pen's
// barrel rotation and azimuth, filtered from sample to sample; a fast turn
// widens it toward a round dot. Every sample is recorded, and at the end of
// the stroke the recording is smoothed, its pressure tapered toward the ends,
// samples are put in where neighbours lie more than a dab apart, and the
// stroke is drawn again in that form.
//
// Large dabs are rendered in row bands on the job group; each band writes its
// own rows of the transit coverage. Everything else runs on the main thread.
#include <cstdint>

#include "app/tools/base/tool_base.h"
#include "app/tools/painting/pencil/recorded_samples.h"

enum : uint32_t {
  kPropertyInkTaper = 0xB2D05E3A,
  kPropertyInkNibWidth = 0xB2D05E48,
  kPropertyInkFlatNib = 0xB2D05E4A,
  kPropertyInkSmoothing = 0xB2D05E4B,
  kPropertyInkAntialias = 0xB2D05E58,
  kPropertyInkOpacity = 0xB2D05E65,
  kPropertyInkTaperBalance = 150159,
};

class CInkPen;

// One band of one dab.
struct InkBandJob {
  CInkPen* tool = nullptr;
  CanvasOpRecord* target = nullptr;
  Rect rect;
  int32_t firstRow = 0;  // from the rectangle's top
  int32_t endRow = 0;
  float halfLength = 0.0f;
  float sine = 0.0f;
  float cosine = 0.0f;
  float intensity = 0.0f;
  float angle = 0.0f;
  int32_t measureOnly = 0;
};

// Whether a layer's map held transit coverage at the end of a stroke, as the
// first tool object of a symmetric stroke read it for the others.
extern int32_t InkPenTransitPresent;
// The wheel position the wheel row was last applied at.
extern float InkPenLastWheel;

class CInkPen : public CToolBase {
 public:
  CInkPen();
  ~CInkPen() override;

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  void ResetBrushHead() override {}
  float GetMediumFactor() override { return nibWidth; }
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  float GetStylusDirection(float unused) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 0.5f; }
  float GetMaxSize() override { return 150.0f; }
  float GetDabSpacing(float sizeInPixels) override;
  int32_t IsBuildUp() override { return 1; }
  int32_t IsBuildUpOff() override { return 1; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  // A stroke of one sample is drawn here, once, and not again at the end.
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;
  // The re-render of the recorded stroke in its final form, then the tool
  // base's end of the stroke, which commits the coverage. A recording that
  // cannot be copied is not re-rendered: the live stroke is committed as
  // drawn and 5 answered.
  ResultCode NewStroke(CCanvas* canvas, CanvasOpRecord* target) override;

  // One nib at the current sample (or, measuring, only its marks); *rect the
  // dab's clipped rectangle. 2, or 5 when the band records cannot grow.
  ResultCode RenderInkDab(CanvasOpRecord* target, Rect* rect, int32_t measureOnly, int32_t snapshot);
  // Rows [first, end) of the dab's rectangle.
  void RenderInkRows(CanvasOpRecord* target, const Rect& rect, int32_t firstRow, int32_t endRow, float halfLength,
                     float sine, float cosine, float intensity, float angle, int32_t measureOnly);
  // Smoothing, taper and the insertion of samples over recordedSamples.
  void SmoothAndTaperStroke();
  // The pressure factor of the taper at position f (0..1) along the stroke.
  float TaperFactor(float f) const;

  // ---- fields ----
  float nibWidth = 1.0f;
  int32_t flatNib = 0;
  float smoothing = 0.1f;
  int32_t antialias = 1;
  float taper = 0.0f;
  float taperBalance = 0.5f;
  float rawDiameter = 0.0f;
  int32_t replaying = 0;
  RecordedSampleArray recordedSamples;
  vCArray<InkBandJob> inkBandJobs;
  float effectiveNibWidth = 1.0f;
  float nibAngle = 0.0f;
  float previousNibAngle = 0.0f;

 private:
  // fixedAngle turned by the rows of the pen's barrel rotation and azimuth.
  float RowAngle(const StrokeSample& sample);
};
