#pragma once
// CEraserNew: the eraser (tool 4906). On a paint layer it is a path tool of
// the base's segment walk whose PaintDab takes paint away with a soft round
// cross profile: the paint's depth first, and only once a cell's depth is
// gone its alpha, gloss and metal. On a sticker layer each step removes the
// stickers under the pen instead.
#include <cstdint>

#include "app/tools/base/tool_base.h"

enum : uint32_t {
  kPropertyEraserSoftness = 0xB2D05E37,
};

inline constexpr int32_t kToolEraserId = 4906;

class CEraserNew : public CToolBase {
 public:
  CEraserNew();

  void ResetDefaults() override;
  ResultCode InitModulationRows() override;
  // Softness and strength in force for the step; the cross profile follows
  // a changed softness.
  void ApplyPressureModulation() override;
  float GetSizeInPixels(const StrokeSample* sample) override;
  ResultCode WriteToolSettings(vCStream* stream) override;
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 100.0f; }
  float GetDabSpacing(float sizeInPixels) override { return sizeInPixels / 12.0f + 1.0f; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* cell, int32_t grain, const Vec2* coordinates, float width, int32_t coverage) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // The cross profile of a softness: the Gaussian across the width, biased
  // toward full by 1 - softness / 2, into bristleOffsets' first floats.
  void BuildCrossProfile(float softness);

  float softnessSetting = 0.5f;
  // In force for the step; unset until the first step builds the profile.
  float softness = -1.0f;
  float strength = 0.0f;

 private:
  // One erase on a sticker layer at the current sample.
  ResultCode EraseStickers(CanvasOpRecord* target, Rect* rect);
};
