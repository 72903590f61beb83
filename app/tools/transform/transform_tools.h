#pragma once
// The move, rotate and zoom tools. They paint nothing: the canvas view
// handles their presses itself (dragging the layer or the selection, turning
// and zooming the view) and the transform overlay draws a layer transform.
// What they keep are a switch, the transform mode and the program-wide
// values below, which the canvas view and the transform overlay read. The
// three differ only in their tool id.
#include <cstdint>

#include "app/tools/base/tool_base.h"

// What the transform tools act on: -2 the view, -1 every layer, n >= 0 layer
// n. Every transform tool's reset sets it back to the view.
extern int32_t TransformTargetSetting;
// The transform overlay's switch (property kPropertyTransformOverlay), one for
// the three tools; the overlay, the layers' transform code and the
// perspective grid read it.
extern int32_t TransformOverlaySwitch;

enum : uint32_t {
  kMessageTransformModeChanged = 0xFF0011A2,   // to the backbone, with the mode
  kMessageOverlaySwitchExchange = 0xFF0011A3,  // an int32 to exchange with the overlay switch
  kMessageTransformEnded = 0xFF00114F,         // from the transform overlay, with a flag
};

class CTransToolBase : public CToolBase {
 public:
  CTransToolBase();
  ~CTransToolBase() override = default;

  void ResetDefaults() override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // optionSwitch, then transformMode: 8 bytes.
  ResultCode WriteToolSettings(vCStream* stream) override;
  // The switch always comes back 0; a stored mode of 3 or more is ignored.
  ResultCode ReadToolSettings(vCStream* stream, int64_t length) override;
  ResultCode ListProperties(ToolPropertyList* list) override;
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  // A view tool has nothing a preset could keep.
  int32_t SupportsPresets() override { return 0; }
  float GetMaxSize() override { return 1.0f; }
  float GetDabSpacing(float /*sizeInPixels*/) override { return 1.0f; }
  ResultCode StrokeBegin(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override;
  void PaintDab(CPaintCell* /*cell*/, int32_t /*grain*/, const Vec2* /*coordinates*/, float /*width*/,
                int32_t /*coverage*/) override {}

  int32_t optionSwitch = 0;  // property kPropertyOptionSwitch
  // The parameter of kMessageTransformEnded while that message sends its
  // notice.
  int32_t notifyWord = 1;
  int32_t transformMode = 0;  // property kPropertyTransformMode, 0..2

 private:
  void AnnounceMode();
};

class CMoveTool : public CTransToolBase {
 public:
  CMoveTool() { toolId = kToolMove; }
};

class CRotateTool : public CTransToolBase {
 public:
  CRotateTool() { toolId = kToolRotate; }
};

class CZoomTool : public CTransToolBase {
 public:
  CZoomTool() { toolId = kToolZoom; }
};
