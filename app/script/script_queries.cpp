// The built-in functions that ask the program: the painting's size, the
// last mouse sample, the keys and buttons held now, the current tool and
// layer, the layers' properties, the user's yes or no, and the file
// functions' flags (script_file_functions.cpp).
#include <iterator>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/layers/layer_base.h"
#include "app/layers/project_info.h"
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_text.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/error_report.h"
#include "framework/core/string_table.h"
#include "framework/ui/app_base.h"
#include "framework/ui/tablet_manager.h"
#include "platform/events.h"

namespace {

using CFlagVariable = CScriptVarDef::CFlagVariable;
using CIntVariable = CScriptVarDef::CIntVariable;
using CRealVariable = CScriptVarDef::CRealVariable;

// The order of the names is what gives them meaning: IndexIn turns a name into its position, and
// ProgramQuery switches on that position as a Query. A name added, removed or moved here needs the
// same change in the enum.
constexpr const char16_t* kQueries[] = {
    u"PaintingWidth",     u"PaintingHeight",     u"PaintingDPI",       u"MouseX",         u"MouseY",
    u"MousePressure",     u"MouseTilt",          u"MouseOrientation",  u"MouseInverted",  u"MouseEventType",
    u"MouseButtonIsDown", u"KeyShiftIsDown",     u"KeyCtrlIsDown",     u"KeyAltIsDown",   u"CurrentToolID",
    u"CurrentToolSetting", u"CurrentLayerIndex", u"LayerCount",        u"YesNoBox"};
// Each value is the position of its name in kQueries, so "PaintingWidth" at index 0 reaches
// kPaintingWidth and "YesNoBox" at index 18 reaches kYesNoBox.
enum Query : int32_t {
  kPaintingWidth,
  kPaintingHeight,
  kPaintingDpi,
  kMouseX,
  kMouseY,
  kMousePressure,
  kMouseTilt,
  kMouseOrientation,
  kMouseInverted,
  kMouseEventType,
  kMouseButtonIsDown,
  kKeyShiftIsDown,
  kKeyCtrlIsDown,
  kKeyAltIsDown,
  kCurrentToolId,
  kCurrentToolSetting,
  kCurrentLayerIndex,
  kLayerCount,
  kYesNoBox,
};

// LayerQuery switches on the bare position in this table, 0 for the name up to 8 for the position
// lock. The last entry has no case number of its own and is served by the default branch, so a
// name appended after it would also read lockAll until it gets a case.
constexpr const char16_t* kLayerQueries[] = {u"LayerName",          u"LayerOpacity",
                                             u"LayerVisible",       u"LayerBlendMode",
                                             u"LayerBumpBlendMode", u"LayerType",
                                             u"LayerPreserveTrans", u"LayerPropPreservePixels",
                                             u"LayerPropPreservePosition", u"LayerPropLockAll"};

constexpr uint32_t kMessageLayerCount = 0xFF001002u;       // to the backbone: into an int32
constexpr uint32_t kMessageCurrentLayerIndex = 0xFF001004u;  // to the backbone: into an int32
constexpr uint32_t kMessageToolProperty = 0xFF001076u;     // to the tool: a ToolPropertyPair
constexpr uint32_t kYesNoCaption = 0xB2D060A1u;

// A linear search whose result doubles as the switch value in the callers; -1 means the name
// belongs to another table or to none.
int32_t IndexIn(const vCString& name, const char16_t* const* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (name == table[i]) return i;
  return -1;
}

// The backbone's answer into the record.
template <typename T>
void Ask(CScriptManager* manager, uint32_t message, T* record) {
  // The pointer travels as the two halves of a message parameter, and the result code is dropped.
  // Callers therefore set the record to a null or 0 first, and that start value is what they see
  // when nobody fills it in. The record is a local of the caller, so it is only valid during the
  // send.
  const int64_t param = ParamFromPointer(record);
  (void)manager->SendToBackbone(message, manager, ParamLow(param), ParamHigh(param));
}

// Null when the message was not answered, which callers must check before using the layer manager.
CCanvas* CurrentCanvas(CScriptManager* manager) {
  CCanvas* canvas = nullptr;
  Ask(manager, script_msg::kCurrentCanvas, &canvas);
  return canvas;
}

// Shift and Ctrl are asked of the application object when there is one. Alt, and every key when
// there is no application, is read from the platform, where a negative state means the key is
// down.
bool KeyDown(uint32_t key) {
  CAppBase* app = GetApp();
  if (app != nullptr && key == plat::kVirtualKeyShift) return app->IsShiftDown() != 0;
  if (app != nullptr && key == plat::kVirtualKeyControl) return app->IsControlDown() != 0;
  return plat::GetKeyState(key) < 0;
}

// Serves the functions that take one layer index. The "(" has been taken by CallProgramQuery; the
// index and the ")" are read here before the canvas is asked for, so a malformed call fails
// without touching the painting. *out is set only on the successful path.
ResultCode LayerQuery(const ScriptEvalContext& context, CScriptManager* manager, int32_t query, CScriptVariable** out,
                      ScriptText& text) {
  int32_t index = 0;
  if (const ResultCode code = EvaluateIntegerValue(context, &index, text); code != kResultSuccess) return code;
  if (!text.Take(u")")) return kResultBadParameter;
  CCanvas* canvas = CurrentCanvas(manager);
  if (canvas == nullptr) return kResultBadParameter;
  // Valid indexes run from 0 to the count less one: with 3 layers, 2 passes while -1 and 3 are
  // reported with their number. The test has to stand before GetLayer, which is given the index as
  // it is.
  if (index < 0 || index >= canvas->layerManager.GetLayerCount()) {
    ReportError(kResultBadParameter, vCString(u"Layer index out of range:  ") + vCString(static_cast<int>(index)));
    return kResultBadParameter;
  }
  const CLayerBase* layer = canvas->layerManager.GetLayer(index);
  if (layer == nullptr) return kResultBadParameter;
  switch (query) {
    case 0: *out = new CScriptVarDef::CStringVariable(layer->GetName()); break;
    case 1: *out = new CRealVariable(layer->opacity); break;
    // The layer's switches are brought to exactly 0 or 1, because flag equality compares the
    // stored numbers.
    case 2: *out = new CFlagVariable(layer->visible != 0 ? 1 : 0); break;
    case 3: *out = new CIntVariable(static_cast<int32_t>(layer->blendMode)); break;
    case 4: *out = new CIntVariable(layer->bumpBlendMode); break;
    case 5: *out = new CIntVariable(layer->layerType); break;
    case 6: *out = new CFlagVariable(layer->preserveTransparency != 0 ? 1 : 0); break;
    case 7: *out = new CFlagVariable(layer->preservePixels != 0 ? 1 : 0); break;
    case 8: *out = new CFlagVariable(layer->preservePosition != 0 ? 1 : 0); break;
    // Index 9, LayerPropLockAll.
    default: *out = new CFlagVariable(layer->lockAll != 0 ? 1 : 0); break;
  }
  return kResultSuccess;
}

// Serves the functions that are not about one given layer. Most cases only make a value and leave
// the ")" to the common step after the switch. CurrentToolSetting reads its argument first, and
// YesNoBox reads its whole argument list itself and returns early.
ResultCode ProgramQuery(const ScriptEvalContext& context, CScriptManager* manager, int32_t query, CScriptVariable** out,
                        ScriptText& text) {
  // The mouse functions report the point stored in the manager, not the pointer's position at the
  // moment of the call.
  const ScriptPickedPoint& mouse = manager->picked;
  switch (query) {
    case kPaintingWidth:
    case kPaintingHeight:
    case kPaintingDpi: {
      CProjectInfo* painting = nullptr;
      Ask(manager, script_msg::kFrontProjectInfo, &painting);
      // Without a painting there is no size to give, so the call fails instead of returning 0.
      if (painting == nullptr) return kResultBadParameter;
      // The resolution is a float and goes through SaturatingInt, so 150.5 is read by the script
      // as 150.
      const int32_t value = query == kPaintingWidth    ? painting->width
                            : query == kPaintingHeight ? painting->height
                                                       : SaturatingInt(painting->resolution);
      *out = new CIntVariable(value);
      break;
    }
    case kMouseX: *out = new CRealVariable(mouse.sample.x); break;
    case kMouseY: *out = new CRealVariable(mouse.sample.y); break;
    case kMousePressure: *out = new CRealVariable(mouse.sample.pressure); break;
    case kMouseTilt: *out = new CRealVariable(mouse.sample.tilt); break;
    case kMouseOrientation: *out = new CRealVariable(mouse.sample.azimuth); break;
    case kMouseInverted: *out = new CFlagVariable(mouse.inverted != 0 ? 1 : 0); break;
    case kMouseEventType: *out = new CIntVariable(mouse.viewWord); break;
    case kMouseButtonIsDown: {
      CAppBase* app = GetApp();
      // A missing application or tablet manager counts as no button held; the query still succeeds
      // with flag 0.
      TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
      *out = new CFlagVariable(tablet != nullptr && tablet->GetPenButtons() != 0 ? 1 : 0);
      break;
    }
    case kKeyShiftIsDown: *out = new CFlagVariable(KeyDown(plat::kVirtualKeyShift) ? 1 : 0); break;
    case kKeyCtrlIsDown: *out = new CFlagVariable(KeyDown(plat::kVirtualKeyControl) ? 1 : 0); break;
    case kKeyAltIsDown: *out = new CFlagVariable(KeyDown(plat::kVirtualKeyMenu) ? 1 : 0); break;
    // Both queries need the current tool but treat its absence differently: the id is then 0,
    // while a setting cannot be read and fails.
    case kCurrentToolId:
    case kCurrentToolSetting: {
      CToolBase* tool = nullptr;
      Ask(manager, script_msg::kCurrentTool, &tool);
      if (query == kCurrentToolId) {
        *out = new CIntVariable(tool != nullptr ? tool->GetToolId() : 0);
        break;
      }
      if (tool == nullptr) return kResultBadParameter;
      int32_t id = 0;
      if (const ResultCode code = EvaluateIntegerValue(context, &id, text); code != kResultSuccess) return code;
      // The script writes the property id as an int, and the cast back to unsigned keeps its 32
      // bits, so ids above 0x7FFFFFFF arrive unchanged. The value starts at 0.0 and the tool's
      // result code is ignored, so a property the tool does not fill in reads as real 0.
      ToolPropertyPair pair{static_cast<uint32_t>(id), 0.0f};
      const int64_t param = ParamFromPointer(&pair);
      (void)tool->HandleMessage(kMessageToolProperty, manager, ParamLow(param), ParamHigh(param), 0);
      *out = new CRealVariable(pair.value);
      break;
    }
    case kCurrentLayerIndex:
    case kLayerCount: {
      int32_t value = 0;
      // The same int32 record serves both messages; it stays 0 if the backbone does not answer.
      Ask(manager, query == kLayerCount ? kMessageLayerCount : kMessageCurrentLayerIndex, &value);
      *out = new CIntVariable(value);
      break;
    }
    default: {  // YesNoBox: the script waits for the answer
      EvalResultHolder question;
      if (const ResultCode code = ParseExpression(context, question.Slot(), text); code != kResultSuccess) return code;
      // Only a string can be asked; a number is refused, not turned into text.
      if (question.Get() == nullptr || question.Get()->kind != kScriptString) return kResultBadParameter;
      // The ")" is taken before the box opens, so a call that is not closed fails without
      // troubling the user. It is also why this case returns directly: falling through to the
      // common step would demand a second ")".
      if (!text.Take(u")")) return kResultBadParameter;
      vCString caption;
      (void)GetResourceString(caption, kYesNoCaption, 0);
      // A reference into the evaluated question, so the holder has to stay alive until AskYesNo
      // has returned.
      const vCString& asked = static_cast<const CScriptVarDef::CStringVariable*>(question.Get())->value;
      *out = new CFlagVariable(AskYesNo(asked, caption) != 0 ? 1 : 0);
      return kResultSuccess;
    }
  }
  // The value exists before the ")" is checked. When it is missing the value is deleted and *out
  // set back to null, so the caller never receives a value together with a failure.
  if (*out != nullptr && !text.Take(u")")) {
    delete *out;
    *out = nullptr;
    return kResultBadParameter;
  }
  return kResultSuccess;
}

}  // namespace

// The result code tells the caller whether the name was known. kResultHandled comes with a new
// value in *out; kResultSuccess with a null *out means the name is in none of the three tables and
// the text has not been moved, so it can be tried as something else. Other codes are failures of a
// known function.
ResultCode CallProgramQuery(const ScriptEvalContext& context, const vCString& name, CScriptVariable** out,
                            ScriptText& text) {
  *out = nullptr;
  // The tables are tried in turn and a hit stops the later searches, so at most one of the three
  // indexes is 0 or more and the branches below can test them one by one.
  const int32_t layer = IndexIn(name, kLayerQueries, static_cast<int32_t>(std::size(kLayerQueries)));
  const int32_t query = layer >= 0 ? -1 : IndexIn(name, kQueries, static_cast<int32_t>(std::size(kQueries)));
  const int32_t file = layer >= 0 || query >= 0 ? -1 : FileFunctionIndex(name);
  if (layer < 0 && query < 0 && file < 0) return kResultSuccess;
  if (file >= 0) {
    int32_t flag = 0;
    // The file function receives the text with its "(" still in front, unlike the two query
    // helpers, which are called after it has been taken.
    if (const ResultCode code = EvaluateFileFunction(context, file, &flag, text); code != kResultSuccess) return code;
    *out = new CFlagVariable(flag);
    return *out != nullptr ? kResultHandled : kResultCreateFailed;
  }
  if (!text.Take(u"(")) return kResultBadParameter;
  CScriptManager* manager = context.interpreter != nullptr ? context.interpreter->Manager() : nullptr;
  // Both helpers use the manager without testing it, so an evaluation with no interpreter or no
  // manager has to end here.
  if (manager == nullptr) return kResultBadParameter;
  const ResultCode code = layer >= 0 ? LayerQuery(context, manager, layer, out, text)
                                     : ProgramQuery(context, manager, query, out, text);
  if (code != kResultSuccess) return code;
  // The helpers' success becomes kResultHandled here, which keeps it apart from the success that
  // stands for an unknown name.
  return *out != nullptr ? kResultHandled : kResultCreateFailed;
}
