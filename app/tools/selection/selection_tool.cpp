// The selection tool's settings: its properties, modulation rows, settings
// record and messages, and the eraser end's scope of a brush stroke.
#include "app/tools/selection/selection_tool.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/tools/base/tool_services.h"
#include "app/tools/selection/selection_services.h"
#include "framework/core/stream.h"

namespace {

// Far from any view point: no polygon click to close on.
constexpr float kNoClick = -1e23f;

// The NaN test is needed because std::clamp compares with less-than, which is false for NaN, and
// would hand the NaN back.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// A float rounded to an integer within the int32 range (NaN gives 0).
int32_t RoundToInt(float v) {
  if (std::isnan(v)) return 0;
  // As a float the upper limit is 2147483648, so this test catches every value the cast below
  // could not hold; the largest float under it is 2147483520.
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  // With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int32_t>(std::nearbyint(v));
}

// A value pulled into first..last: below it the first, above it the last.
int32_t KeepInRange(int32_t v, int32_t first, int32_t last) {
  if (v < first) return first;
  return v > last ? last : v;
}

// A value of a pen input applied through a modulation amount.
float Modulated(float value, float pressure, float amount) {
  // A positive amount scales the value from nothing: value 0.5 at pressure 0.5 and amount 1 gives
  // 0.25, and zero pressure gives 0.
  if (amount > 0.0f) return value * pressure * amount;
  // Reached by amounts that are not positive but still above kNoModulation. The value is now the
  // starting point and pressure takes a share off it; an amount of 0 leaves it as it is.
  if (amount > kNoModulation) return value + value * pressure * amount;
  return value;
}

}  // namespace

// The order of the operands matters for subtract: new value v = 100 on stored e = 180 leaves 80,
// while v = 200 on the same cell leaves 0.
int32_t CSelectionTool::CombineMaskValue(int32_t v, int32_t e) const { return CombineSelectionValues(combine, v, e); }

CSelectionTool* CurrentSelectionTool() {
  vCCmdTarget* backbone = GetGlobalBackbone();
  if (backbone == nullptr) return nullptr;
  CToolBase* tool = nullptr;
  // The address of the local pointer travels as two 32-bit halves, and the answer is written
  // through it, so it has to arrive before this function returns.
  const int64_t param = ParamFromPointer(&tool);
  backbone->HandleMessage(kMessageCurrentTool, nullptr, ParamLow(param), ParamHigh(param), 0);
  // A backbone that leaves the pointer null needs no test of its own, as dynamic_cast of null
  // gives null.
  return dynamic_cast<CSelectionTool*>(tool);
}

CCanvas* CSelectionTool::AskCurrentCanvas() {
  CCanvas* current = nullptr;
  const int64_t param = ParamFromPointer(&current);
  SendToBackbone(kMessageAskCanvas, this, ParamLow(param), ParamHigh(param));
  return current;
}

// ---- life cycle ----

CSelectionTool::CSelectionTool() {
  toolId = kToolSelection;
  lastClickPoint = Vec2{kNoClick, kNoClick};
  // Called from a constructor, this runs the version in this class, even if a derived class
  // overrides it.
  InitModulationRows();
}

CSelectionTool::~CSelectionTool() {
  // The scope's destructor writes combine and reads canvas through its tool pointer, so it is
  // ended here while the whole tool still exists.
  penScope_.reset();
  polygonBands.Free();
}

// Sets the fields directly instead of through SetProperty, so no trail is dropped and no
// properties message goes out from here. effectiveHardness is left alone because
// ApplyPressureModulation derives it again from brushHardness.
void CSelectionTool::ResetDefaults() {
  mode = kSelectionRectangle;
  combine = kCombineReplace;
  feather = 0.0f;
  tolerance = 0.1f;
  softEdge = 1;
  currentLayerOnly = 0;
  buildUpOff = 0;
  brushHardness = 0.5f;
  lastBrushDiameter = 0.0f;
  CToolBase::ResetDefaults();
}

ResultCode CSelectionTool::Deactivate() {
  if (GetSelectionDisplayState().overlayDrawn != 0) {
    GetCanvasViewHost()->InvalidateRoot(0);
    SendToUIManagerFlagged(kMessageSelectionChanging, this, 0, 0);
  }
  return kResultSuccess;
}

ResultCode CSelectionTool::InitModulationRows() {
  // By default pressure drives the size fully and leaves the hardness alone; the wheel row is the
  // reverse. An amount of 0 makes Modulated return its value unchanged.
  const ModulationEntry pressure[] = {{kPropertyToolSize, 1.0f}, {kPropertySelectionHardness, 0.0f}};
  const ModulationEntry wheel[] = {{kPropertyToolSize, 0.0f}, {kPropertySelectionHardness, 1.0f}};
  ResultCode code = AssignModulationRow(kModulationPressure, pressure, 2);
  if (code == kResultSuccess) code = AssignModulationRow(kModulationWheel, wheel, 2);
  return code;
}

void CSelectionTool::ApplyPressureModulation() {
  // Averaging the two latest samples softens jumps in pressure between them: 0.4 and 0.6 give 0.5.
  // The clamp also turns a NaN pressure into 0.
  const float p = Clamp01((currentState.point.pressure + previousState.point.pressure) / 2.0f);
  // The result goes to a separate field so that the user's brushHardness is never worn down from
  // one call to the next.
  effectiveHardness = Modulated(brushHardness, p, LookupModulation(kModulationPressure, kPropertySelectionHardness));
}

float CSelectionTool::GetSizeInPixels(const StrokeSample* sample) {
  if (mode != kSelectionBrush) return 0.1f;
  // Without a sample the size is worked out at full pressure.
  const float pressure = sample != nullptr ? sample->pressure : 1.0f;
  const float s = Modulated(size, pressure, LookupModulation(kModulationPressure, kPropertyToolSize));
  const float minimum = GetMinSize();
  // Size is a fraction of the range from minimum to maximum. Size 0.5 at pressure 0.5 and amount 1
  // makes s 0.25, so the diameter is 2.5 + 72.5 * 0.25 = 20.625. The field keeps the value before
  // the floor below: at s = 0 it holds 2.5 while the caller gets 3.
  lastBrushDiameter = minimum + (GetMaxSize() - minimum) * s;
  return std::max(lastBrushDiameter, 3.0f);
}

// ---- messages ----

ResultCode CSelectionTool::OnMessage(uint32_t message, vCCmdTarget* /*sender*/, int32_t low, int32_t high,
                                     int32_t /*set*/) {
  CSelectionServices* services = GetSelectionServices();
  switch (message) {
    case kMessageAbandonTrail:
    case kMessageViewMoved:
      if ((mode == kSelectionPolygon || mode == kSelectionFreehand) && services->GetTrailPointCount() > 0)
        services->DrawPointTrail(1);
      // The sender may pass no flag to fill in, as the selection offset case below does with its
      // zeros. When there is one it is set even if no trail was there to drop.
      if (int32_t* handled = PointerFromParam<int32_t>(low, high)) *handled = 1;
      return kResultSuccess;
    case kMessageSelectionOffset: {
      const float* offset = PointerFromParam<float>(low, high);
      if (offset == nullptr) return kResultSuccess;
      const float dx = offset[0];
      const float dy = offset[1];
      if (mode == kSelectionBrush) {
        // The offsets of a drag over the tool's control: up and down the
        // pressure input, sideways the size.
        if (dy != 0.0f) {
          // The same pair serves twice: the plain send asks for the present pressure, then the
          // flagged send hands back the changed one. Without an answer the sum starts from 0.
          ToolPropertyPair pair{kPropertyPressure, 0.0f};
          const int64_t param = ParamFromPointer(&pair);
          SendToBackbone(kMessageToolProperty, this, ParamLow(param), ParamHigh(param));
          // A hundred units of drag cover the full range, and a negative dy raises the value: 0.5
          // with dy = -20 becomes 0.7.
          pair.value = Clamp01(pair.value - dy / 100.0f);
          SendToBackboneFlagged(kMessageToolProperty, this, ParamLow(param), ParamHigh(param));
          // A failure here ends the message before the sideways part, so the size stays unchanged.
          const ResultCode changed = SendToBackboneFlagged(kMessageToolSettingsChanged, this, 0, 0);
          if (changed != kResultSuccess) return changed;
        }
        if (dx != 0.0f) {
          // Asked and set in the same way as the pressure, but starting from full size if nothing
          // answers. With 0.5 and dx = 25 the new size is 0.75.
          float value = 1.0f;
          const int64_t param = ParamFromPointer(&value);
          SendToBackbone(kMessageToolSize, this, ParamLow(param), ParamHigh(param));
          value = Clamp01(value + dx / 100.0f);
          SendToBackboneFlagged(kMessageToolSize, this, ParamLow(param), ParamHigh(param));
        }
        return kResultSuccess;
      }
      // In the shape modes an unfinished polygon or freehand trail is dropped before the mask
      // moves, by running the view-moved case directly.
      OnMessage(kMessageViewMoved, this, 0, 0, 1);
      CCanvas* target = canvas != nullptr ? canvas : AskCurrentCanvas();
      SendToUIManagerFlagged(kMessageSelectionChanging, this, 0, 0);
      if (target == nullptr) return kResultSuccess;
      const ResultCode moved = PanSelectionMask(target, GetCanvasViewHost()->GetSelectionBackdrop(), 1, 1, dx, dy);
      if (GetToolDocumentServices()->GetScriptState(target) == 1) services->WriteSelectionPan(target, Vec2{dx, dy});
      return moved;
    }
    default:
      return kResultSuccess;
  }
}

// ---- the settings record ----

ResultCode CSelectionTool::WriteToolSettings(vCStream* stream) {
  ResultCode code = stream->WriteInt32(mode);
  if (code == kResultSuccess) code = stream->WriteInt32(combine);
  if (code == kResultSuccess) code = stream->WriteFloat(feather);
  if (code == kResultSuccess) code = stream->WriteFloat(tolerance);
  if (code == kResultSuccess) code = stream->WriteInt32(softEdge);
  if (code == kResultSuccess) code = stream->WriteInt32(currentLayerOnly);
  if (code == kResultSuccess) code = stream->WriteInt32(buildUpOff);
  if (code == kResultSuccess) code = stream->WriteFloat(blendOpacity);
  if (code == kResultSuccess) code = stream->WriteFloat(brushHardness);
  return code;
}

ResultCode CSelectionTool::ReadToolSettings(vCStream* stream, int64_t length) {
  const int64_t start = stream->GetPosition();
  // Lets a shorter record be read: once length is used up, the remaining fields keep their present
  // values. With length 28 the first seven are read, and blendOpacity and brushHardness stay. Only
  // the start of a value is tested, so a length that ends inside one still reads it whole.
  auto inside = [&] { return stream->GetPosition() - start < length; };
  auto readWord = [&](int32_t* into, int32_t first, int32_t last) {
    int32_t v = 0;
    const ResultCode code = stream->ReadInt32(v);
    // The field changes only after a successful read, and a number outside the enum is pulled to
    // its nearest end: a stored mode of 9 becomes 5, the brush.
    if (code == kResultSuccess) *into = KeepInRange(v, first, last);
    return code;
  };
  auto readFlag = [&](int32_t* into) {
    int32_t v = 0;
    const ResultCode code = stream->ReadInt32(v);
    if (code == kResultSuccess) *into = v != 0 ? 1 : 0;
    return code;
  };
  auto readUnit = [&](float* into) {
    float v = 0.0f;
    const ResultCode code = stream->ReadFloat(v);
    // Fractions outside 0..1 are clamped and NaN becomes 0, so a damaged record can't bring such
    // values into the tool.
    if (code == kResultSuccess) *into = Clamp01(v);
    return code;
  };
  ResultCode code = kResultSuccess;
  if (code == kResultSuccess && inside()) code = readWord(&mode, kSelectionRectangle, kSelectionBrush);
  if (code == kResultSuccess && inside()) code = readWord(&combine, kCombineReplace, kCombineIntersect);
  if (code == kResultSuccess && inside()) code = readUnit(&feather);
  if (code == kResultSuccess && inside()) code = readUnit(&tolerance);
  if (code == kResultSuccess && inside()) code = readFlag(&softEdge);
  if (code == kResultSuccess && inside()) code = readFlag(&currentLayerOnly);
  if (code == kResultSuccess && inside()) code = readFlag(&buildUpOff);
  if (code == kResultSuccess && inside()) code = readUnit(&blendOpacity);
  if (code == kResultSuccess && inside()) code = readUnit(&brushHardness);
  return code;
}

// ---- properties ----

ResultCode CSelectionTool::ListProperties(ToolPropertyList* list) {
  struct Entry {
    uint32_t id;
    int32_t kind;
    int32_t count;
    int32_t listResource;
    int32_t secondResource;
    bool shown;
  };
  const bool brush = mode == kSelectionBrush;
  const bool wand = mode == kSelectionMagicWand;
  // The table order is the order in the pane, and each separator shares the condition of the group
  // it closes, so hidden groups leave no stray lines. Rectangle mode adds 7 rows, the brush 12.
  // The counts 6 and 5 have to follow the SelectionMode and SelectionCombine enums.
  const Entry entries[] = {
      {kPropertySelectionMode, kToolPropertyListedChoice, 6, kTextListSelectionModes, kTextListSelectionModesSecond,
       true},
      {kPropertySelectionCombine, kToolPropertyChoice, 5, kTextListSelectionCombines, kTextListSelectionCombinesSecond,
       true},
      {kPropertySeparator, kToolPropertySeparator, 0, 0, 0, true},
      {kPropertySelectionFeather, kToolPropertySlider, 0, 0, 0, !brush},
      {kPropertySeparator, kToolPropertySeparator, 0, 0, 0, !brush},
      {kPropertySelectionTolerance, kToolPropertySlider, 0, 0, 0, wand},
      {kPropertySelectionSoftEdge, kToolPropertyToggle, 0, 0, 0, wand},
      {kPropertySelectionCurrentLayer, kToolPropertyToggle, 0, 0, 0, wand},
      {kPropertySeparator, kToolPropertySeparator, 0, 0, 0, wand},
      {kPropertyPressure, kToolPropertySlider, 0, 0, 0, brush},
      {kPropertySelectionStrength, kToolPropertySlider, 0, 0, 0, brush},
      {kPropertySelectionHardness, kToolPropertySlider, 0, 0, 0, brush},
      {kPropertySeparator, kToolPropertySeparator, 0, 0, 0, brush},
      {kPropertySelectionBuildUp, kToolPropertyToggle, 0, 0, 0, brush},
      {kPropertySeparator, kToolPropertySeparator, 0, 0, 0, brush},
      {kPropertySelectionClear, kToolPropertyButton, 0, 0, 0, true},
      {kPropertySelectionInvert, kToolPropertyButton, 0, 0, 0, true},
      {kPropertyToolSize, kToolPropertySize, 0, 0, 0, brush},
  };
  for (const Entry& e : entries) {
    if (!e.shown) continue;
    const ResultCode code = AddToolProperty(list, e.id, e.kind, e.count, e.listResource, e.secondResource);
    // Rows added before the failure stay in the list.
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CSelectionTool::SetProperty(uint32_t id, float value) {
  switch (id) {
    case kPropertySelectionMode: {
      // Rounded first and then limited, so 7.2 becomes 7 and then 5.
      const int32_t next = KeepInRange(RoundToInt(value), kSelectionRectangle, kSelectionBrush);
      if (next == mode) return kResultSuccess;
      const int32_t old = mode;
      // The trail belongs to the old mode and has to go before the switch: OnMessage drops trails
      // only in polygon and freehand mode, so one left behind in rectangle mode would stay.
      if ((old == kSelectionPolygon || old == kSelectionFreehand) && GetSelectionServices()->GetTrailPointCount() > 0)
        GetSelectionServices()->DrawPointTrail(1);
      mode = next;
      // ListProperties shows different rows for each kind of mode, so the pane is told once the
      // new mode is stored.
      SendToUIManagerFlagged(kMessageToolPropertiesChanged, this, static_cast<int32_t>(kPropertySelectionMode), -1);
      // The brush shows the mask as a tint, the other modes as an outline.
      if ((old == kSelectionBrush) != (next == kSelectionBrush)) {
        CCanvas* active = AskCurrentCanvas();
        if (active != nullptr && active->viewWidget != nullptr) active->viewWidget->InvalidateFrame(1);
      }
      return kResultSuccess;
    }
    case kPropertySelectionCombine:
      combine = RoundToInt(value);
      return kResultSuccess;
    case kPropertySelectionFeather:
      feather = value;
      return kResultSuccess;
    case kPropertySelectionTolerance:
      tolerance = value;
      return kResultSuccess;
    case kPropertySelectionSoftEdge:
      softEdge = value != 0.0f ? 1 : 0;
      return kResultSuccess;
    case kPropertySelectionCurrentLayer:
      currentLayerOnly = value != 0.0f ? 1 : 0;
      return kResultSuccess;
    case kPropertyPressure:
      SetSecondParameter(value);
      return kResultSuccess;
    case kPropertySelectionStrength:
      blendOpacity = value;
      return kResultSuccess;
    case kPropertySelectionHardness:
      brushHardness = value;
      return kResultSuccess;
    case kPropertySelectionBuildUp:
      // The property says build-up is on while the field says it is off, so the sense is turned
      // round here and again in GetProperty. Only a value of exactly 1 switches build-up on.
      buildUpOff = value != 1.0f ? 1 : 0;
      return kResultSuccess;
    case kPropertySelectionClear:
      // The buttons hold no value: setting them acts at once on the current canvas, whatever the
      // value, and GetProperty answers 0 for them.
      return ClearSelectionMask(AskCurrentCanvas());
    case kPropertySelectionInvert:
      return InvertSelectionMask(AskCurrentCanvas());
    case kPropertyToolSize:
      return SetSize(value);
    default:
      return kResultSuccess;
  }
}

float CSelectionTool::GetProperty(uint32_t id) {
  switch (id) {
    case kPropertySelectionMode:
      return static_cast<float>(mode);
    case kPropertySelectionCombine:
      return static_cast<float>(combine);
    case kPropertySelectionFeather:
      return feather;
    case kPropertySelectionTolerance:
      return tolerance;
    case kPropertySelectionSoftEdge:
      return softEdge != 0 ? 1.0f : 0.0f;
    case kPropertySelectionCurrentLayer:
      return currentLayerOnly != 0 ? 1.0f : 0.0f;
    case kPropertyPressure:
      return GetSecondParameter();
    case kPropertySelectionStrength:
      return blendOpacity;
    case kPropertySelectionHardness:
      return brushHardness;
    case kPropertySelectionBuildUp:
      return buildUpOff != 0 ? 0.0f : 1.0f;
    case kPropertyToolSize:
      return GetSize();
    default:
      return 0.0f;
  }
}

// ---- the eraser end ----

InvertedPenScope::InvertedPenScope(CSelectionTool* tool) : tool_(tool), savedCombine_(tool->combine) {
  tool_->combine = kCombineSubtract;
  RefreshSymmetry();
}

InvertedPenScope::~InvertedPenScope() {
  // Restored before the refresh, so the symmetry copies pick up the old combine. A combine set
  // through SetProperty while the scope was open is lost here.
  tool_->combine = savedCombine_;
  RefreshSymmetry();
}

void InvertedPenScope::RefreshSymmetry() {
  CCanvas* target = tool_->canvas != nullptr ? tool_->canvas : tool_->AskCurrentCanvas();
  CSelectionServices* services = GetSelectionServices();
  // Symmetry that is off stays off; when it is on, it is switched on again to make the copies take
  // the tool's present combine.
  if (services->IsSymmetryActive(target) != 0) services->SetSymmetryActive(target, 1, 0);
}

void CSelectionTool::SetPenInverted(int32_t inverted) {
  // Ending an open scope first brings back the user's combine. With add in force, two inverted
  // calls in a row both save add rather than subtract, and a later call with 0 returns to add.
  penScope_.reset();
  if (inverted != 0) penScope_.emplace(this);
}
