#pragma once
// CSampleTool (4909): the colour sampler. It paints nothing and keeps the
// settings that the canvas's sampling reads (canvas_press_gestures.cpp and
// the single picks of canvas_view.cpp): the switches current layer only and
// sample with lighting, which parts of a sample become the current colour
// (hue, lightness, saturation, paint parameter), and the area, a square of n
// x n cells with n = (size x 49, truncated) | 1, an odd number from 1 to 49.
// The tool base's size is the area control here and runs 0..1.
#include <cstdint>

#include "app/tools/base/tool_base.h"

inline constexpr int32_t kToolSampleId = 4909;

// The sampler's property ids (also the string ids of their labels); its two
// switches current layer only and sample with lighting are the canvas's
// kPropertySampleCurrentLayerOnly and kPropertySampleRelief.
enum : uint32_t {
  kPropertyTakeHue = 150183,
  kPropertyTakeLightness = 150184,
  kPropertyTakeSaturation = 150185,
  kPropertyTakePaintParameter = 150186,
  kPropertySampleArea = 150187,
};

class CSampleTool : public CToolBase {
 public:
  CSampleTool();
  ~CSampleTool() override = default;
  CSampleTool(const CSampleTool&) = delete;
  CSampleTool& operator=(const CSampleTool&) = delete;

  // ---- the tool base's operations ----
  void ResetDefaults() override;
  // Clamped to 0..1, then MarkChanged.
  ResultCode SetSize(float value) override;
  // n, as a float.
  float GetSizeInPixels(const StrokeSample* sample) override;
  // The size message (already applied by the base) tells the UI manager the
  // area's new value, so that its slider follows.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Six 4-byte switches; the size is not stored.
  ResultCode WriteToolSettings(vCStream* stream) override;
  // The first two switches, then, while the block still holds them, the
  // other four, as stored.
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  // Upright to the view: the pen's own direction plays no part.
  float GetStylusDirection(float unused) override;
  ResultCode RebuildBrush() override;
  float GetMinSize() override;
  float GetMaxSize() override;
  float GetDabSpacing(float sizeInPixels) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // ---- what the canvas's sampling reads ----
  int32_t TakesHue() override { return takeHue; }
  int32_t TakesLightness() override { return takeLightness; }
  int32_t TakesSaturation() override { return takeSaturation; }
  int32_t TakesPaintParameter() override { return takePaintParameter; }

  // ---- fields, after the tool base's ----
  int32_t currentLayerOnly = 0;
  int32_t sampleWithLighting = 1;
  int32_t takeHue = 1;
  int32_t takeLightness = 1;
  int32_t takeSaturation = 1;
  int32_t takePaintParameter = 1;
};
