#pragma once
// CCloneBrush: the clone brush (tool 4923). It sprays coverage as the
// airbrush does; the stroke's end lays under that coverage a copy of the
// source (a canvas, its current layer or its composite, or a reference's
// picture) offset by where the pen has moved from the anchor. Alt and a
// stroke, or the first stroke without a source, set the source point; the
// anchor is taken at pen down. While it is the current tool a marker in the
// main window shows where the source is and fades out once nothing moves.
#include <cstdint>

#include "app/canvas/clone_source.h"
#include "app/tools/painting/airbrush/airbrush.h"
#include "framework/core/stepped_value.h"

class CImage;
class CWidget;

enum : uint32_t {
  kPropertyCloneAligned = 150162,
  kPropertyCloneCompositeFlag = 150163,
  kPropertyCloneCompositeLimitOff = 150164,
  kPropertyCloneCurrentLayerOnly = 0xB2D05E44,
};

// A point not set yet.
inline constexpr int32_t kCloneUnset = -1000000;
inline constexpr int32_t kCloneMarkerId = 150600;
inline constexpr int32_t kCloneMarkerParentId = 100912;

class CCloneBrush : public CAirBrushNew, public CCloneBrushSource {
 public:
  CCloneBrush();
  ~CCloneBrush() override;

  void ResetDefaults() override;
  ResultCode Deactivate() override;
  ResultCode InitModulationRows() override;
  // The hardness alone; there is no spatter.
  void ApplyPressureModulation() override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  // The source marker: where it stands and how far it has faded. 24 when
  // the marker cannot be made.
  ResultCode OnTick() override;
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;
  ResultCode PenDown(CCanvas* c, CanvasOpRecord* target, StrokeSample* sample) override;
  // The plain Gaussian falloff.
  void PrepareSprayTables() override;

  // ---- the source ----
  void ClearSource();
  // A reference's picture as the source, copied from (x, y) on.
  ResultCode SetSourceFromReference(CImage* picture, int32_t x, int32_t y);
  // A script's source change: a picture (as a reference's), or with none
  // the current canvas; the point rounded, the anchor as given.
  ResultCode SetSource(CImage* picture, float x, float y, int32_t anchorX, int32_t anchorY);
  // Writes the source change into a recording script.
  ResultCode RecordSourceChange();
  void RestartMarkerFade();

  // ---- CCloneBrushSource ----
  int32_t GetToolId() override { return toolId; }
  CImage* GetSourceImage() override;
  CCanvas* GetSourceCanvas() override;
  CCanvas* GetOwnCanvas() override { return canvas; }
  int32_t SamplesCurrentLayerOnly() override { return currentLayerOnly; }
  int32_t IncludesCurrentLayer() override { return compositeLimitOff; }
  Point GetCloneOffset() override;

  int32_t aligned = 1;
  int32_t currentLayerOnly = 0;
  int32_t compositeLimitOff = 1;
  int32_t compositeFlag = 0;
  Point sourcePoint{kCloneUnset, kCloneUnset};
  Point anchorPoint{kCloneUnset, kCloneUnset};
  void* source = nullptr;  // a CCanvas, or a reference's CImage
  int32_t sourceIsReference = 0;
  CWidget* marker = nullptr;  // owned by the widget tree
  CTimeStep markerFade{0.0f, 0.0f, 40.0f, 9.142857f, 0};

 private:
  bool AltDown() const;
  int32_t CanvasKind();
  bool HasSourcePoint() const { return sourcePoint.x != kCloneUnset || sourcePoint.y != kCloneUnset; }
  bool HasAnchor() const { return anchorPoint.x != kCloneUnset || anchorPoint.y != kCloneUnset; }
  CCanvas* AskCurrentCanvas();
};
