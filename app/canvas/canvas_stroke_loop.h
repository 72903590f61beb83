#pragma once
// The messages and helpers of the canvas's pen loops (the stroke, the
// straight line, the size drag and the colour-sampling loop).
#include <cstdint>

#include "app/canvas/canvas_stroke_services.h"

class CCanvas;
class CCanvasTool;
class CLayer;
class TabletManager;
class vCCmdTarget;

// Messages the pen loops send. Listeners (the script recorder, the undo
// display) rely on their order: a stroke is the start, one sample message per
// sample, and the end.
enum : uint32_t {
  kMessageStrokeBegin = 0xFF000010,      // to the UI manager
  kMessageStrokeSample = 0xFF00000F,     // to the UI manager, with the sample as taken
  kMessageStrokeEnd = 0xFF000011,        // to the backbone, with -1, -1
  kMessageToolNotUsable = 0xFF0010D6,    // to the UI manager: the tool cannot paint this layer's type
  kMessageNeedLayerType = 0xFF001035,    // to the backbone: make a layer of the type current
  kMessageToolSize = 0xFF00002A,         // to the backbone: the current tool's size, into a float
  kMessageToolProperty = 0xFF001076,     // to the backbone: a property pair {id, value}
  kMessageToolSettingsChanged = 0xFF00105A,
  kMessageSelectToolById = 0xFF000039,        // to the backbone, with the tool id
  kMessageToolCollection = 0xFF001074,        // to the backbone: the tool collection
  kMessageSampledHsv = 0xFF00118A,            // to the backbone: hue, lightness, saturation
  kMessageCurrentColourRecord = 0xFF001188,   // to the backbone: fill a ColourRecord with the current colour
  kMessageFillToolProperty = 0xFF001077,      // to the backbone: a property pair for the fill tool
};

// The fill tool's property that takes a sampled colour.
inline constexpr uint32_t kPropertyFillSampledColour = 150188;

// The command that opens the floating colour picker with a ColourRecord.
inline constexpr uint32_t kCommandTriggerFloatingColour = 0xB2DFA1DE;

// What kMessageToolCollection is asked (with flag 0): the tool of an id, or
// null when the collection has none.
struct ToolLookup {
  int32_t id = 0;
  CCanvasTool* tool = nullptr;
};
// The tool of the id from the backbone's collection; null without one.
CCanvasTool* FindCanvasTool(vCCmdTarget* sender, int32_t id);

// The property pair of kMessageToolProperty.
struct ToolPropertyPair {
  uint32_t id = 0;
  float value = 0.0f;
};
// The pair of kMessageFillToolProperty: a property and an ARGB colour.
struct ToolColourPair {
  uint32_t id = 0;
  uint32_t colour = 0;
};

// The pressure a mouse sample gets for the tool: from the bias curve of the
// stroke's gain input and the pressure-bias preference; penDown picks the
// pen-down variant.
float MapMousePressure(int32_t toolId, int32_t penDown);

// The application's tablet manager; null without an application or one.
TabletManager* CanvasTabletManager();
// 1 while the key is down now.
int32_t IsCanvasKeyDown(uint32_t virtualKey);
// One step of the application's message pump; nothing without one.
void CanvasPumpStep();
// 1 while a left-button press on some canvas is being handled.
int32_t IsCanvasPressInProgress();

// The paint context of a stroke or a line and the navigators it points to:
// the layer's cells, with a selection the composite cache's cells and the
// mask, and the grain (the layer's own, else the paper's, else the canvas's
// neutral grain at depth 0).
class CanvasOpContext {
 public:
  CanvasOpContext() = default;
  ~CanvasOpContext();
  CanvasOpContext(const CanvasOpContext&) = delete;
  CanvasOpContext& operator=(const CanvasOpContext&) = delete;
  // 5 when a navigator cannot be made.
  ResultCode Build(CCanvas* canvas, CLayer* layer);
  CanvasOpRecord record;

 private:
  CPaintCellNav* cells_ = nullptr;
  CPaintCellNav* composite_ = nullptr;
  CImNav8* grain_ = nullptr;
  CImNav16* selection_ = nullptr;
};
