#pragma once
// CPerspectiveTool (4924): the tool a painter picks to edit the perspective
// guides. It paints nothing: while it is current the perspective overlay
// widget takes the pointer over the canvas and edits the current document's
// perspective set. The tool carries the set's editing mode as its one
// property, relays the selected wall's stretch to its settings panel, and
// gives the pointer back to the canvas when it is put away.
//
// Main thread only.
#include <cstdint>

#include "app/tools/base/tool_base.h"

class CPerspectiveManager;

enum : uint32_t {
  kPropertyPerspectiveMode = 0xB2D0607F,     // the editing mode 0..5, a listed choice
  kPropertyPerspectiveStretch = 0xB2D0612D,  // the selected wall's stretch, shown by the panel
};

// The chooser of the mode in the tool's settings panel: four choices and
// their resources.
inline constexpr int32_t kPerspectiveModeChoices = 4;
inline constexpr int32_t kPerspectiveModeList = 155216;
inline constexpr int32_t kPerspectiveModePictures = 155215;

class CPerspectiveTool : public CToolBase {
 public:
  CPerspectiveTool();
  ~CPerspectiveTool() override = default;

  void ResetDefaults() override {}
  // The overlay widget lets the pointer through to the canvas again.
  ResultCode Deactivate() override;
  // The selection and stretch notices: the panel's stretch control follows
  // the selected wall.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 1.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  ResultCode StrokeContinue(CanvasOpRecord* target, Rect* rect) override;
  ResultCode StrokeEnd(CanvasOpRecord* target, Rect* rect) override { return StrokeContinue(target, rect); }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
  ResultCode ListProperties(ToolPropertyList* list) override;
  // The mode, rounded and kept to 0..5, goes to the set of the tool's
  // canvas's document.
  ResultCode SetProperty(uint32_t id, float value) override;
  float GetProperty(uint32_t id) override;

  // The perspective set of the tool's canvas's document; without a canvas
  // the tool takes the backbone's current one. Null without either.
  CPerspectiveManager* ToolPerspective();
};
