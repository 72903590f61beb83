// The internal commands ("CID_..."), which carry a parameter: a layer index,
// a value, a flag or the address of a record the caller keeps alive for the
// call. Panes run them for the item the user acted on, the main handler for
// the current item, and script playback again for what a recording wrote.
// Most become one message to the backbone or the UI manager; some open a
// pane or call a manager; many write a command event while a script records.
#include <cfenv>
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/core/kdw_app.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/paper_settings.h"
#include "app/tools/base/tool_properties.h"
#include "app/ui/panes/bubble_annotation_editor.h"
#include "app/ui/panes/pane.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/string_table.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"

namespace {

namespace cmd {
// The first two are not handled in this switch: they are handed to the string prompt as the
// command its answer is meant for. The two kShow... ids repeat rows of kPaneRows and have to stay
// equal to them, or the prompts raised below would find no pane.
inline constexpr CommandId kSetLayerOpacity = 0xB2DFA065u;
inline constexpr CommandId kSetLayerName = 0xB2DFA066u;
inline constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
inline constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
}  // namespace cmd

// The messages the layer model, the tools and the canvas answer are theirs
// (kMessage...); these are the rest.
namespace msg {
inline constexpr uint32_t kTraceVisible = 0xFF00002Eu;
inline constexpr uint32_t kAutoTrace = 0xFF00002Fu;
inline constexpr uint32_t kTraceScaleMode = 0xFF000032u;
inline constexpr uint32_t kTraceOpacity = 0xFF000033u;
inline constexpr uint32_t kRevealLayer = 0xFF00100Du;  // to the UI
inline constexpr uint32_t kPreciseMode = 0xFF00107Cu;
inline constexpr uint32_t kInkServices = 0xFF00107Du;
inline constexpr uint32_t kMetallicValue = 0xFF00107Fu;
inline constexpr uint32_t kRemoveStencil = 0xFF0010A3u;
inline constexpr uint32_t kStencilFromLayer = 0xFF0010A7u;
inline constexpr uint32_t kCanvasLighting = 0xFF0010CAu;
inline constexpr uint32_t kCustomPickerFromImage = 0xFF00111Cu;  // to the UI
inline constexpr uint32_t kColourPickerMode = 0xFF00111Du;       // to the UI
inline constexpr uint32_t kTraceChanged = 0xFF001149u;
inline constexpr uint32_t kSwatchAdded = 0xFF001162u;  // to the UI
}  // namespace msg

// Ids of texts in the string table, looked up when they are shown, so they follow the language in
// use.
constexpr uint32_t kExportFailedText = 0xB2D05EEEu;
constexpr uint32_t kLayerNameTitleText = 0xB2D05F20u;
constexpr uint32_t kLayerOpacityTitleText = 0xB2D05F21u;
constexpr uint32_t kUntitledLayerText = 0xB2D05F22u;
constexpr uint32_t kUpdateTitleText = 0xB2D06106u;
constexpr uint32_t kUpdateYesText = 0xB2D06107u;
constexpr uint32_t kUpdateQuestionText = 0xB2D06108u;
constexpr uint32_t kUpdateNoText = 0xB2D05E0Eu;
// These serve both ways: as the layer type that tells an open group from a closed one in the
// hierarchy answer, and as the value sent to change it.
constexpr int32_t kGroupOpen = 1;
constexpr int32_t kGroupClosed = 2;
constexpr int32_t kLocalSwatches = 1;
constexpr int32_t kSymmetryControlPaneId = 151250;
constexpr int32_t kLayerPaperPaneId = 151200;
constexpr int32_t kTransformPaneId = 156100;
constexpr int32_t kLayerEffectsPaneId = 155900;

// The record with which the stencil manager makes a stencil from a layer.
// A swatch for the local set: its colour and name.
struct SwatchRequest {
  int32_t reserved;
  uint32_t colour;
  const char16_t* name;
};

// The pane-opening commands: the pane each opens with the parameter's halves.
struct PaneRow {
  CommandId id;
  int32_t pane_id;
};
// Kept out of the table because its command has a fallback for when the pane cannot be had.
constexpr int32_t kDropDialogPaneId = 128500;
constexpr PaneRow kPaneRows[] = {
    {0xB2DFA1C2u, 124500},  // "CID_ShowCanvasGrainPicker"
    {0xB2DFA1C6u, 101000},  // "CID_ShowStringPrompt"
    {0xB2DFA1C7u, 129500},  // "CID_ShowMLStringPrompt"
    {0xB2DFA1CAu, 124800},  // "CID_ShowYesNoDialog"
    {0xB2DFA1CBu, 124820},  // "CID_ShowAssignShortcutDialog"
    {0xB2DFA1CCu, 124850},  // "CID_ShowShadowEditDialog"
    {0xB2DFA1D3u, 150250},  // "CID_ShowGradientEditor"
    {0xB2DFA1D4u, 150800},  // "CID_ShowPointInput"
    {0xB2DFA1D5u, 150900},  // "CID_ShowAddItemToCategory"
    {0xB2DFA1D6u, 151600},  // "CID_ShowFontPicker"
    {0xB2DFA1DEu, 122200},  // "CID_TriggerFloatingColour"
    {0xB2DFA1F0u, 128600},  // "CID_CreateStickerSheetForGroup"
    {0xB2DFA1F7u, 155750},  // "CID_ShowBrushBitmapPicker"
};

// The setters of the drawing aids, to the backbone; a toggle form flips the
// current value when no parameter is given.
struct AidRow {
  CommandId id;
  uint32_t message;
  bool toggles;
};
constexpr AidRow kAidRows[] = {
    {0xB2DFA1F8u, 0xFF00117Eu, true},   // "CID_SetSymmetryState"
    {0xB2DFA1FAu, 0xFF001181u, false},  // "CID_SetSymmetryAngle"
    {0xB2DFA1FBu, 0xFF001180u, false},  // "CID_SetSymmetryAxes"
    {0xB2DFA1FEu, 0xFF001183u, true},   // "CID_SetSymmetryAxisDrag"
    {0xB2DFA200u, 0xFF0011C3u, true},   // "CID_GridSetVisibility"
    {0xB2DFA201u, 0xFF0011C7u, true},   // "CID_GridSetSnap"
    {0xB2DFA205u, 0xFF0011C8u, true},   // "CID_GridSetCenter"
    {0xB2DFA202u, 0xFF0011C5u, false},  // "CID_GridSetOpacity"
    {0xB2DFA203u, 0xFF0011C6u, false},  // "CID_GridSetColour"
    {0xB2DFA204u, 0xFF0011C4u, false},  // "CID_GridSetSpacing"
    {0xB2DFA206u, 0xFF0011CAu, false},  // "CID_GridSetDivisions"
    {0xB2DFA207u, 0xFF0011DEu, false},  // "CID_GuideSetVisibility"
    {0xB2DFA208u, 0xFF0011E1u, false},  // "CID_GuideSetSnap"
    {0xB2DFA209u, 0xFF0011E0u, false},  // "CID_GuideSetColour"
    {0xB2DFA20Du, 0xFF0011DFu, false},  // "CID_GuideSetOpacity"
    {0xB2DFA20Au, 0xFF0011D0u, false},  // "CID_PerspectiveSetVisibility"
    {0xB2DFA20Bu, 0xFF0011D5u, false},  // "CID_PerspectiveSetSnap"
    {0xB2DFA20Cu, 0xFF0011D3u, false},  // "CID_PerspectiveSetColour"
    {0xB2DFA20Eu, 0xFF0011D2u, false},  // "CID_PerspectiveSetOpacity"
};
// Not a row of the table above: the command brings a float and the message takes a whole number,
// so it is converted in a case of its own.
constexpr CommandId kGuideSetSnapDistance = 0xB2DFA20Fu;
constexpr uint32_t kSnapDistanceMessage = 0xFF0011CDu;

// Gives only the address, so the record must outlive the call that carries it. Many callers below
// pass a local variable, which is good until the send returns and no longer.
int64_t Address(const void* record) { return ParamFromPointer(record); }

// Halves to even, as the prompt's percent is shown.
int32_t RoundToEven(float value) {
  // nearbyint follows the thread's current rounding mode, so the mode is set for this one call and
  // then put back for the code around it. 12.5 gives 12 and 37.5 gives 38.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const float rounded = std::nearbyint(value);
  std::fesetround(saved);
  // Casting a float outside the integer's range is undefined, so such values become 0. The test is
  // written as a negation because NaN fails every comparison and so ends up here as well.
  if (!(rounded > -2147483520.0f && rounded < 2147483520.0f)) return 0;
  return static_cast<int32_t>(rounded);
}

// Null when there is no delegate or when it is some other kind of target; callers test for that
// and go without the backdrop.
CBackdrop* DelegateBackdrop(vCCmdTarget* delegate) { return dynamic_cast<CBackdrop*>(delegate); }

}  // namespace

// Looks the id up in the pane table, then in the drawing aids, and last in the switch, so an id
// found in a table never reaches a case. Most cases return success even when the parameter is
// missing or the message failed; a few pass on the result of what they called.
ResultCode CTN3UIManager::RunToolCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender) {
  const int64_t param = JoinParam(low, high);
  // Zero counts as no parameter. That suits commands that carry an address, but a plain index of 0
  // looks the same, so the layer cases do not ask this.
  const bool given = param != 0;
  // Sets a value or asks for an action, through the flagged send. Questions use SendToBackbone
  // directly, with the address of a variable that the answer is written to.
  auto notify = [&](uint32_t message, int64_t value, vCCmdTarget* from) {
    return SendToBackboneFlagged(message, from, ParamLow(value), ParamHigh(value));
  };
  auto notify_ui = [&](uint32_t message, int64_t value, vCCmdTarget* from) {
    return SendToUIManagerFlagged(message, from, ParamLow(value), ParamHigh(value));
  };
  auto as_layer = [&]() { return static_cast<uint32_t>(low); };
  // These three only reinterpret the parameter and are formed for every command. Where the
  // parameter is an index, say layer 3, they point at address 3, so a case may read through one
  // only if its command is known to carry such a record.
  const auto* property = PointerFromParam<const LayerPropertyParam>(low, high);
  const auto* int_value = PointerFromParam<const int32_t>(low, high);
  const auto* float_value = PointerFromParam<const float>(low, high);
  // True while the front script is being played back. Commands that would open something for the
  // user to answer use it to do nothing then.
  auto playing = [&]() {
    CScriptManager* script = GetFrontScriptManager();
    return script != nullptr && script->GetState() == kScriptPlaying;
  };
  auto open_with_halves = [&](int32_t pane_id, vCCmdTarget* target, CWidget* parent) {
    return OpenPane(pane_id, low, high, target, 0, parent);
  };
  // A layer property record passed on as it is, with its event.
  auto layer_prop = [&](uint32_t message, bool two_op) {
    if (property == nullptr) return kResultSuccess;
    const ResultCode sent = notify(message, param, this);
    if (two_op) {
      RecordLayerTwoOp(id, static_cast<uint32_t>(property->index), property->value);
    } else {
      RecordLayerProp(id, static_cast<uint32_t>(property->index), property->Float());
    }
    (void)sent;
    return kResultSuccess;
  };

  for (const PaneRow& row : kPaneRows) {
    if (row.id == id) return open_with_halves(row.pane_id, sender, nullptr);
  }
  // Plain setters hand on the caller's parameter untouched. No command event is written for the
  // aids here.
  for (const AidRow& row : kAidRows) {
    if (row.id != id) continue;
    if (!row.toggles) {
      notify(row.message, param, this);
      return kResultSuccess;
    }
    int32_t value = 0;
    if (given) {
      if (int_value != nullptr) value = *int_value;
    } else {
      // Starts from 0, so if nothing answers the question the aid is switched on. An answer of 1,
      // or any other non-zero value, becomes 0.
      const int64_t answer = Address(&value);
      SendToBackbone(row.message, this, ParamLow(answer), ParamHigh(answer));
      value = value == 0 ? 1 : 0;
    }
    notify(row.message, Address(&value), this);
    return kResultSuccess;
  }

  switch (id) {
    // ---- layers ----
    case 0xB2DFA19Eu:  // "CID_TransformSpecificLayer"
      if (playing()) return kResultSuccess;
      return OpenPane(kTransformPaneId, low, high, nullptr, 0, nullptr);
    case 0xB2DFA19Fu:    // "CID_CloseSpecificLayerGroup"
    case 0xB2DFA1A0u: {  // "CID_ToggleSpecificLayerGroupOpen"
      // The question goes in with the layer in callerWord. groupIndex is set to -1 beforehand so
      // that a missing answer reads as "in no group" and the close command stops.
      LayerHierarchyInfo info;
      info.callerWord = low;
      info.groupIndex = -1;
      const int64_t answer = Address(&info);
      SendToBackbone(kMessageHierarchyInfo, this, ParamLow(answer), ParamHigh(answer));
      LayerPropertyParam state;
      // Closing acts on the group that the answer names for the layer, while toggling acts on the
      // layer itself and therefore needs it to be a group.
      if (id == 0xB2DFA19Fu) {
        if (info.groupIndex < 0) return kResultSuccess;
        state.index = info.groupIndex;
        state.SetInteger(kGroupClosed);
      } else {
        if (info.layerType != kGroupOpen && info.layerType != kGroupClosed) return kResultSuccess;
        state.index = low;
        // Open (1) becomes closed (2), and closed becomes open.
        state.SetInteger(info.layerType == kGroupOpen ? kGroupClosed : kGroupOpen);
      }
      notify(kMessageGroupType, Address(&state), this);
      // The event holds the layer of the command, not the group found for it, so playback looks
      // the group up again.
      RecordCommandUInt32(id, as_layer());
      return kResultSuccess;
    }
    case 0xB2DFA1A1u:  // "CID_RevealSpecificLayer"
      notify_ui(msg::kRevealLayer, param, sender);
      RecordCommandUInt32(id, as_layer());
      return kResultSuccess;
    case 0xB2DFA1A2u:  // "CID_DeleteSpecificLayer"
    case 0xB2DFA1A3u:  // "CID_ClearSpecificLayer"
    case 0xB2DFA1A8u:  // "CID_MergeSpecificGroup"
    case 0xB2DFA1B1u:  // "CID_RasteriseSpecificLayer"
      // The parameter is the layer index itself here, not an address. The last branch has no test
      // of its own: an id added to the labels above would rasterise the layer unless it gets a
      // branch too.
      notify(id == 0xB2DFA1A2u   ? kMessageDeleteLayer
             : id == 0xB2DFA1A3u ? kMessageClearLayer
             : id == 0xB2DFA1A8u ? kMessageMergeGroup
                                 : kMessageRasteriseLayer,
             param, this);
      RecordCommandUInt32(id, as_layer());
      return kResultSuccess;
    case 0xB2DFA1A4u:    // "CID_ExportSpecificLayerLayer"
    case 0xB2DFA1A5u: {  // "CID_ExportSpecificLayerToChannels"
      // A failed export is shown to the user here and success is returned, so the caller does not
      // learn of it.
      const ResultCode exported = ExportLayer(low, nullptr, id == 0xB2DFA1A5u ? 1 : 0);
      if (!IsSuccess(exported)) ShowErrorText(exported, kExportFailedText);
      return kResultSuccess;
    }
    case 0xB2DFA1A6u: {  // "CID_CreateStencilFromSpecificLayer"
      StencilFromLayerRequest record;
      record.layerIndex = low;
      record.hideLayer = 1;
      notify(msg::kStencilFromLayer, Address(&record), sender);
      RecordCommandUInt32(id, as_layer());
      return kResultSuccess;
    }
    case 0xB2DFA1A7u:    // "CID_MergeSpecificLayerDown"
    case 0xB2DFA1A9u: {  // "CID_DuplicateSpecificLayer"
      // Layer 3 merges as the pair (3, 2) and duplicates as (3, 4). Layer 0 has nothing below it,
      // so merging stops before it could name layer -1, and no event is written. The event needs
      // the source layer alone, since playback works out the second one by the same rule.
      const bool merge = id == 0xB2DFA1A7u;
      if (merge && low < 1) return kResultSuccess;
      LayerPairRecord pair;
      pair.first = low;
      pair.second = merge ? low - 1 : low + 1;
      notify(merge ? kMessageMergeDown : kMessageDuplicateLayer, Address(&pair), this);
      RecordCommandUInt32(id, as_layer());
      return kResultSuccess;
    }
    case 0xB2DFA1AAu: {  // "CID_DuplicateLayerWithLayerOp"
      // Here the caller chooses both layers, so both go into the event; the plain duplicate above
      // can derive its target.
      const auto* pair = PointerFromParam<const LayerPairRecord>(low, high);
      if (pair == nullptr) return kResultSuccess;
      notify(kMessageDuplicateLayer, param, this);
      RecordLayerTwoOp(id, static_cast<uint32_t>(pair->first), static_cast<uint32_t>(pair->second));
      return kResultSuccess;
    }
    case 0xB2DFA1ABu:  // "CID_LayerPaperSettingsForLayer"
      // The pane of one layer's paper settings is told its layer when it
      // opens; until it is built none is made.
      if (GetPane(kLayerPaperPaneId, sender, 1, nullptr) != nullptr) {
        return OpenPane(kLayerPaperPaneId, 0, 0, sender, 0, nullptr);
      }
      return kResultSuccess;
    case 0xB2DFA1ACu: {  // "CID_SelectSpecificLayer"
      // The message takes the address of an index. Sent flagged it selects that layer; the toolbox
      // command further down sends it plain to ask for the current one.
      int32_t layer = low;
      notify(kMessageCurrentLayerIndex, Address(&layer), this);
      RecordCommandUInt32(id, as_layer());
      return kResultSuccess;
    }
    case 0xB2DFA1ADu:    // "CID_SetSpecificLayerOpacity"
    case 0xB2DFA1AEu: {  // "CID_SetSpecificLayerName"
      // Changes nothing yet: it reads the present value, offers it in a prompt and tells the
      // prompt which command the answer is for. That is why no event is written here.
      const bool opacity = id == 0xB2DFA1ADu;
      LayerPropertyParam query;
      query.index = low;
      vCString text;
      vCString name;
      if (opacity) {
        const int64_t answer = Address(&query);
        SendToBackbone(kMessageLayerOpacity, this, ParamLow(answer), ParamHigh(answer));
        // Opacity is held as a fraction and shown as a whole percent, so 0.5 appears as "50" and
        // 0.125, halfway between 12 and 13, as "12".
        char16_t buffer[16] = {};
        FormatWide(buffer, 16, u"%d", RoundToEven(query.Float() * 100.0f));
        text = vCString(buffer);
      } else {
        // The name comes back through a pointer to a local string, which must be set before the
        // question is sent.
        query.object = &name;
        const int64_t answer = Address(&query);
        SendToBackbone(kMessageLayerName, this, ParamLow(answer), ParamHigh(answer));
        if (name.IsEmpty()) {
          GetResourceString(text, kUntitledLayerText, 0);
        } else {
          text = name;
        }
      }
      CAppBase* app = GetApp();
      const Point pointer = app != nullptr ? app->GetCursorPosition() : Point{};
      CTN3StringPromptSetup setup(static_cast<int32_t>(opacity ? kLayerOpacityTitleText : kLayerNameTitleText),
                                  pointer, text, opacity ? 0 : -1, vCString(), -1);
      const CommandId asking = opacity ? cmd::kSetLayerOpacity : cmd::kSetLayerName;
      // The first entry names the setting command, the second the layer it is for. The layer's
      // high half repeats its sign, so a negative index stays the same number when the halves are
      // joined.
      AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(asking), -1));
      AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataSubject, low, low < 0 ? -1 : 0));
      const int64_t address = Address(&setup);
      // Runs the string prompt command, which the pane table turns into pane 101000 with the two
      // halves of this address. The setup is a local, so the pane must take what it needs from it
      // before the call returns.
      ExecuteCommand(cmd::kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
      return kResultSuccess;
    }
    case 0xB2DFA1AFu: {  // "CID_ToggleSpecificLayerVisible"
      const ResultCode shown = layer_prop(kMessageLayerVisibility, false);
      if (property != nullptr) {
        // Redraws after the message, so the backdrop shows the new state; without a record nothing
        // was sent and there is nothing to redraw.
        if (CBackdrop* backdrop = DelegateBackdrop(GetDelegate())) backdrop->Refresh();
      }
      return shown;
    }
    case 0xB2DFA1B0u:  // "CID_ToggleSpecificLayerLocked"
      return layer_prop(kMessagePreserveTransparency, false);
    case 0xB2DFA1B5u:  // "CID_SetSpecificLayerPaintLocked"
      return layer_prop(kMessagePreservePixels, false);
    case 0xB2DFA1B6u:  // "CID_SetSpecificLayerPosLocked"
      return layer_prop(kMessagePreservePosition, false);
    case 0xB2DFA1B7u:  // "CID_SetSpecificLayerLockAll"
      return layer_prop(kMessageLockAll, false);
    case 0xB2DFA1B2u:  // "CID_SetSpecificLayerBlend"
      // Blend modes are integers, so they are recorded as layer and value, unlike the locks above.
      return layer_prop(kMessageBlendMode, true);
    case 0xB2DFA1B3u:  // "CID_SetSpecificLayerBumpBlend"
      return layer_prop(kMessageBumpBlendMode, true);
    case 0xB2DFA1B4u:  // "CID_MoveSpecificLayer"
      return layer_prop(kMessageMoveLayer, true);
    case 0xB2DFA1B8u: {  // "CID_AddSpecificLayerToToolbox"
      int32_t layer = low;
      // Both halves at -1 mean the current layer, which is then asked for. If the question goes
      // unanswered, the index stays -1.
      if (low == -1 && high == -1) {
        const int64_t answer = Address(&layer);
        SendToBackbone(kMessageCurrentLayerIndex, this, ParamLow(answer), ParamHigh(answer));
      }
      if (toolbox_ != nullptr) toolbox_->AddLayer(layer);
      return kResultSuccess;
    }
    case 0xB2DFA1B9u:  // "CID_SpecificLayerEditEffects"
      return OpenPane(kLayerEffectsPaneId, low, high, nullptr, 0, nullptr);

    // ---- tools ----
    case 0xB2DFA1BAu: {  // "CID_ToolSelect"
      notify(kMessageSelectToolById, param, this);
      // There is a script manager here only while a script records. The value pairs the id with
      // the tool's name, "4924 (name)", where the name is the string stored under the tool's own
      // id.
      if (CScriptManager* script = GetRecordingScriptManager()) {
        vCString value(static_cast<int>(low));
        value.Append(vCString(u" ("));
        vCString tool_name;
        GetResourceString(tool_name, static_cast<uint32_t>(low), 0);
        value.Append(tool_name);
        value.Append(vCString(u")"));
        script->WriteCommandEvent(GetCommandName(id), vCString(u"ToolID"), value);
      }
      return kResultSuccess;
    }
    case 0xB2DFA1BBu:  // "CID_SetSpecificToolSize"
      if (float_value == nullptr) return kResultSuccess;
      notify(kMessageToolSize, param, this);
      RecordCommandReal(id, *float_value);
      return kResultSuccess;
    case 0xB2DFA1BCu: {  // "CID_SetSpecificToolPressure"
      if (float_value == nullptr) return kResultSuccess;
      float value = *float_value;
      // The tool gets the value held within 0 to 1, while the event keeps what was given: 1.4 is
      // sent as 1.0 and recorded as 1.4, and playback through this case limits it again.
      if (value > 1.0f) value = 1.0f;
      if (value < 0.0f) value = 0.0f;
      ToolPropertyPair record{kPropertyPressure, value};
      notify(kMessageToolProperty, Address(&record), this);
      notify_ui(kMessageToolSettingsChanged, 0, this);
      RecordCommandReal(id, *float_value);
      return kResultSuccess;
    }
    case 0xB2DFA1BDu:  // "CID_ToolSelect_Perspective"
      // Goes through the ordinary tool selection with a fixed tool, so a recording holds that
      // command and not this one.
      return RunToolCommand(0xB2DFA1BAu, 4924, 0, sender);

    // ---- canvas, files and the application ----
    case 0xB2DFA19Cu: {  // "CID_UserLoadReferenceImage"
      if (reference_manager_ == nullptr) return kResultSuccess;
      const ResultCode loaded = reference_manager_->LoadReferenceImage(PointerFromParam<vCFRef>(low, high), sender);
      // The loader's own code is passed along as the detail of a general file error, and the
      // command itself still returns success.
      if (!IsSuccess(loaded)) ReportErrorText(kResultFileReadWriteError, static_cast<uint32_t>(loaded));
      return kResultSuccess;
    }
    case 0xB2DFA19Du:  // "CID_RemoveReferenceImage"
      return kResultSuccess;
    case 0xB2DFA1BEu: {  // "CID_SetLanguage"
      CKDWApp* app = GetKDWApp();
      return app != nullptr ? app->SwitchLanguage(static_cast<uint32_t>(low)) : kResultSuccess;
    }
    case 0xB2DFA1BFu:  // "CID_CanvasSetZoomLevel"
      if (float_value == nullptr) return kResultSuccess;
      notify(kMessageCanvasZoom, param, this);
      RecordCommandReal(id, *float_value);
      return kResultSuccess;
    case 0xB2DFA1C0u: {  // "CID_SetCanvasColour"
      PaperSettings paper;
      // For this message the settings record travels in the sender's place and both halves are -1.
      // The pointer is not a real command target and must not be used as one.
      auto* record = reinterpret_cast<vCCmdTarget*>(&paper);
      // The present settings are read first and then only the colour is changed, so the write that
      // follows keeps the rest of the paper as it was.
      SendToBackbone(kMessagePaperSettings, record, -1, -1);
      paper.colour = static_cast<uint32_t>(low);
      SendToBackboneFlagged(kMessagePaperSettings, record, -1, -1);
      RecordCommandPixel(id, static_cast<uint32_t>(low));
      return kResultSuccess;
    }
    case 0xB2DFA1C1u:  // "CID_SetCanvasLightingState"
      if (int_value == nullptr) return kResultSuccess;
      notify(msg::kCanvasLighting, param, this);
      RecordCommandFlag(id, *int_value);
      return kResultSuccess;
    case 0xB2DFA1C3u:  // "CID_AddCanvasPresetForCategory"
      // A zero parameter is passed on as -1, so category 0 cannot be asked for on its own; 5 goes
      // through as 5.
      if (canvas_preset_manager_ != nullptr) (void)canvas_preset_manager_->AddPreset(param == 0 ? -1 : low, nullptr);
      return kResultSuccess;
    case 0xB2DFA1C4u:  // "CID_LoadSpecificFile"
      return OpenDocument(PointerFromParam<vCFRef>(low, high));
    case 0xB2DFA1C5u:  // "CID_ShowSavePrompt"
      // The high half is rebuilt from the sign of the low one, and whatever the caller put there
      // is dropped.
      return OpenPane(kSavePromptPaneId, low, low < 0 ? -1 : 0, sender, 0, nullptr);
    case 0xB2DFA1C8u:  // "CID_SetClearCanvas"
      RecordCommandFlag(id, low);
      return SetLayoutMode(layout_mode_ == kLayoutPods ? kLayoutTray : kLayoutPods, 1);
    case 0xB2DFA1D0u: {  // "CID_PromptForAutoUpdate"
      // Playback has nobody to answer, so no question is raised then.
      if (playing()) return kResultSuccess;
      CTN3YesNoDialogSetup setup;
      setup.title_string_id = static_cast<int32_t>(kUpdateTitleText);
      GetResourceString(setup.message_text, kUpdateQuestionText, 0);
      // The stored text marks its line breaks with "@".
      setup.message_text.ReplaceChar(u'@', u'\n');
      setup.first_button_label = static_cast<int32_t>(kUpdateYesText);
      setup.second_button_label = static_cast<int32_t>(kUpdateNoText);
      setup.hide_second_button = 0;
      const int64_t address = Address(&setup);
      // Reaches the dialog through the pane table, as pane 124800. This command returns the result
      // of opening it.
      return RunToolCommand(cmd::kShowYesNoDialog, ParamLow(address), ParamHigh(address), this);
    }
    case 0xB2DFA1F1u:  // "CID_InstallPackageFileFromData"
      return InstallPackageFile(PointerFromParam<const vCString>(low, high));
    case 0xB2DFA1D1u:  // "CID_ShowDropDialog"
      // Where the drop dialog cannot be had, the files are imported at once without asking; the
      // parameter is the same list of file references either way.
      if (GetPane(kDropDialogPaneId, sender, 1, nullptr) == nullptr) {
        return ImportDroppedImages(PointerFromParam<const vCArray<vCFRef*>>(low, high));
      }
      return open_with_halves(kDropDialogPaneId, sender, nullptr);
    case 0xB2DFA1E7u:  // "CID_CreateRulerAtPoint"
      (void)CreateRulerAtPoint(PointerFromParam<StencilLoadRequest>(low, high));
      return kResultSuccess;

    // ---- panes that differ from the plain pattern ----
    case 0xB2DFA1CDu:  // "CID_ShowPreciseColourPickerForItem"
      SetKeepSolo();
      return open_with_halves(112181, sender, nullptr);
    case 0xB2DFA1DFu:  // "esCID_CreateCustomPickerForCategory"
      // The pane is parented to the delegate if that is a widget; otherwise the parent is null, as
      // for the panes in the table.
      return open_with_halves(104000, sender, dynamic_cast<CWidget*>(GetDelegate()));
    case 0xB2DFA1EFu:  // "CID_GetCustomPresetIcon"
      return open_with_halves(128300, sender, dynamic_cast<CWidget*>(GetDelegate()));
    case 0xB2DFA1F4u:  // "CID_ShowGradientCollection"
      // This pane and the next two open with zero halves: the command's own parameter is not
      // handed to them.
      return OpenPane(151010, 0, 0, sender, 0, nullptr);
    case 0xB2DFA1F5u:  // "CID_ShowPatternPane"
      return OpenPane(150950, 0, 0, sender, 0, nullptr);
    case 0xB2DFA1F6u:  // "CID_ShowSampleCollectionPane"
      return OpenPane(151350, 0, 0, sender, 0, nullptr);
    case 0xB2DFA1D7u:  // "CID_ShowLitePanel"
      return kResultSuccess;

    // ---- panels, the interface, cursors and colours ----
    case 0xB2DFA1CEu:  // "CID_SetGlobalPanelScale"
    case 0xB2DFA1CFu:  // "CID_SetGlobalPanelRotation"
      if (float_value == nullptr) return kResultSuccess;
      if (panel_state_manager_ != nullptr) {
        if (id == 0xB2DFA1CEu) {
          panel_state_manager_->SetGlobalPanelScale(*float_value);
        } else {
          panel_state_manager_->SetGlobalPanelRotation(*float_value);
        }
      }
      // Written even when there is no panel manager to apply the value.
      RecordCommandReal(id, *float_value);
      return kResultSuccess;
    case 0xB2DFA1D2u: {  // "CID_SetPanelSoloMode"
      // The pane to show alone is the sender; a sender of another kind gives null, which is passed
      // on as it is.
      auto* pane = dynamic_cast<CTN5Pane*>(sender);
      if (panel_state_manager_ != nullptr) {
        // Compares the joined parameter, so a high half other than 0 also ends the solo mode.
        if (param == 1) {
          panel_state_manager_->BeginSolo(pane);
        } else {
          panel_state_manager_->EndSolo(pane, 1);
        }
      }
      RecordCommandInt32(id, low);
      return kResultSuccess;
    }
    case 0xB2DFA1D9u:  // "CID_SetUILightingMode"
      SetUILightingMode(low);
      return kResultSuccess;
    case 0xB2DFA1DAu:  // "CID_ColourPickerSetMode"
      // Stored before the message goes out, because the message carries the address of this member
      // and its receivers would otherwise read the old mode.
      colour_picker_mode_ = low;
      notify_ui(msg::kColourPickerMode, Address(&colour_picker_mode_), this);
      RecordCommandInt32(id, low);
      return kResultSuccess;
    case 0xB2DFA1DBu:  // "CID_SetMetallicValue"
      notify(msg::kMetallicValue, param, this);
      return kResultSuccess;
    case 0xB2DFA1DCu:  // "CID_ActivateCustomPickerFromImage"
      notify_ui(msg::kCustomPickerFromImage, param, this);
      return kResultSuccess;
    case 0xB2DFA1DDu:  // "CID_SetRealBlendState"
      if (int_value == nullptr) return kResultSuccess;
      notify(kMessagePigmentMixing, param, this);
      RecordCommandFlag(id, *int_value);
      return kResultSuccess;
    case 0xB2DFA1E0u: {  // "CID_SetSwatchDisplayMode"
      if (int_value == nullptr) return kResultSuccess;
      // Receivers get the address of a copy, not of the caller's record. The member is set from
      // that copy after the message, so if a receiver changes it, the changed mode is what is
      // kept.
      int32_t mode = *int_value;
      notify_ui(ui_msg::kSwatchDisplayMode, Address(&mode), this);
      swatch_display_mode_ = mode;
      return kResultSuccess;
    }
    case 0xB2DFA1FFu: {  // "CID_AddLocalSwatch"
      const auto* request = PointerFromParam<const SwatchRequest>(low, high);
      if (request == nullptr || swatch_manager_ == nullptr) return kResultSuccess;
      int32_t swatch = 0;
      // The new swatch's id comes back through the last argument. The UI is told only after a
      // successful add, and by the id itself, not by an address.
      if (swatch_manager_->AddSwatch(kLocalSwatches, request->colour, vCString(request->name), 1, &swatch) !=
          kResultSuccess) {
        return kResultSuccess;
      }
      notify_ui(msg::kSwatchAdded, swatch, sender != nullptr ? sender : this);
      return kResultSuccess;
    }
    case 0xB2DFA1E8u: {  // "CID_StyleSetInterfaceTintWithCol"
      // The event is written first because the result of the message is returned directly.
      RecordCommandPixel(id, static_cast<uint32_t>(low));
      uint32_t colour = static_cast<uint32_t>(low);
      return notify(ui_msg::kInterfaceTint, Address(&colour), this);
    }
    case 0xB2DFA1E9u:  // "CID_SetCursorStyle"
      // The outline mode and the cursor opacity come in the low half itself, while the two
      // switches between them come by address and are skipped when it is null.
      if (cursor_manager_ != nullptr) cursor_manager_->SetOutlineMode(low);
      return kResultSuccess;
    case 0xB2DFA1EAu:  // "CID_SetFadeToolCursor"
      if (cursor_manager_ != nullptr && int_value != nullptr) cursor_manager_->SetFadeToolCursor(*int_value);
      return kResultSuccess;
    case 0xB2DFA1EBu:  // "CID_SetMagnifyPreciseCursor"
      if (cursor_manager_ != nullptr && int_value != nullptr) cursor_manager_->SetMagnifyPreciseCursor(*int_value);
      return kResultSuccess;
    case 0xB2DFA1ECu:  // "CID_SetPreciseCursorOpacity"
      if (cursor_manager_ != nullptr) (void)cursor_manager_->SetCursorOpacity(low);
      return kResultSuccess;
    case 0xB2DFA1EDu:    // "CID_SetPreciseMode"
    case 0xB2DFA1EEu: {  // "CID_SetInkServices"
      if (int_value == nullptr) return kResultSuccess;
      // A copy is sent so that a receiver writing through the address cannot change the caller's
      // value.
      int32_t copy = *int_value;
      notify(id == 0xB2DFA1EDu ? msg::kPreciseMode : msg::kInkServices, Address(&copy), this);
      return kResultSuccess;
    }

    // ---- tracing and stencils ----
    case 0xB2DFA1E1u:  // "CID_SetAutoTrace"
      if (int_value == nullptr) return kResultSuccess;
      notify(msg::kAutoTrace, param, sender);
      RecordCommandFlag(id, *int_value);
      return kResultSuccess;
    case 0xB2DFA1E2u:  // "CID_SetTraceVisibility"
      if (int_value == nullptr) return kResultSuccess;
      // This message takes the flag itself and not its address, reduced to 0 or 1; the event keeps
      // the value as given.
      notify(msg::kTraceVisible, *int_value != 0 ? 1 : 0, sender);
      RecordCommandFlag(id, *int_value);
      return kResultSuccess;
    case 0xB2DFA1E3u: {  // "CID_SetTraceScaleMode"
      // Choosing a scale mode also turns tracing on, so visibility goes out before the mode, and
      // the general change message comes last. The backdrop is held just around the first step,
      // and both Hold calls use the same pointer so that they stay paired.
      CBackdrop* backdrop = DelegateBackdrop(GetDelegate());
      if (backdrop != nullptr) backdrop->Hold(1);
      notify(msg::kTraceVisible, 1, sender);
      if (backdrop != nullptr) backdrop->Hold(0);
      int32_t mode = low;
      notify(msg::kTraceScaleMode, Address(&mode), sender);
      notify(msg::kTraceChanged, 0, this);
      RecordCommandInt32(id, low);
      return kResultSuccess;
    }
    case 0xB2DFA1E4u:  // "CID_SetTraceOpacityValue"
      if (float_value == nullptr) return kResultSuccess;
      notify(msg::kTraceOpacity, param, this);
      RecordCommandReal(id, *float_value);
      return kResultSuccess;
    case 0xB2DFA1E5u:  // "CID_SetStencilsVisibility"
      if (int_value == nullptr) return kResultSuccess;
      // Without a stencil manager nothing is shown or hidden, yet the event is still written.
      if (frisket_manager_ != nullptr) frisket_manager_->ShowAllStencils(*int_value);
      RecordCommandFlag(id, *int_value);
      return kResultSuccess;
    case 0xB2DFA1E6u: {  // "CID_RemoveSpecificStencil"
      // The event names the stencil by its id, which playback finds it by;
      // 0 (no stencil has it) when the command named none of ours.
      const auto* named = PointerFromParam<const CFrisketWidget>(low, high);
      // Taken before the message below, after which the stencil may no longer exist. The pointer
      // is first looked up among the manager's stencils and read only if it is one of them, so the
      // order of the tests matters. This id hides the command's id for the rest of the case.
      const int32_t id =
          frisket_manager_ != nullptr && named != nullptr && frisket_manager_->IndexOfStencil(named) >= 0 ? named->Idx : 0;
      notify(msg::kRemoveStencil, param, this);
      if (CScriptManager* script = GetRecordingScriptManager()) script->WriteDeleteFrisketEvent(id);
      return kResultSuccess;
    }

    // ---- script annotation editors ----
    case 0xB2DFA1F2u: {  // "CID_ShowScriptNoteEditor": {wait mode, the script's state}
      // Two integers, the wait mode first. Without them the editor opens with 0 and -1.
      const auto* request = PointerFromParam<const int32_t>(low, high);
      auto* editor = new CTN3BubbleAnnotationEditor();
      // The steps stop at the first that fails: create, enter in the pane list, show.
      if (editor == nullptr || editor->Create(this, nullptr, 0, 0) != kResultSuccess || panes_.Add(editor) != kResultSuccess ||
          editor->Show(1, 1, request != nullptr ? request[0] : 0, request != nullptr ? request[1] : -1, this) !=
              kResultSuccess) {
        // An editor that did not reach the screen is taken off the list before it is destroyed, so
        // the list keeps no pointer to a dead pane. One that is already shown stays, but the error
        // is reported in both cases.
        if (editor != nullptr && !editor->IsShown()) {
          ForgetPane(editor);
          editor->destroy(1);
        }
        ReportErrorText(kResultCreateFailed, ui_text::kPaneNotMade);
      }
      return kResultSuccess;
    }
    case 0xB2DFA1F3u:  // "CID_ShowScriptHighlightEditor": the request's spotlight record
      return ShowSpotlightEditor(PointerFromParam<const CTN3SpotlightData>(low, high));

    // ---- symmetry ----
    case 0xB2DFA1FCu:  // "CID_SetSymmetryCenter"
      return kResultSuccess;
    case 0xB2DFA1FDu: {  // "CID_SetSymmetryUIVisiblity"
      auto* backdrop = dynamic_cast<CWidget*>(GetDelegate());
      // A missing record counts as off and dismisses the control, the same as a value of 0.
      if (int_value != nullptr && *int_value != 0) {
        CTN5Pane* puck = GetPane(kSymmetryControlPaneId, this, 1, backdrop);
        if (puck == nullptr) return kResultSuccess;
        (void)puck->Show(0, 1, 0, 0, GetDelegate());
        return OpenPane(kSymmetryControlPaneId, 0, 0, nullptr, 0, backdrop);
      }
      if (CTN5Pane* puck = GetPane(kSymmetryControlPaneId)) (void)puck->Dismiss(0, 1, 0);
      return kResultSuccess;
    }
    case kGuideSetSnapDistance: {
      if (float_value == nullptr) return kResultSuccess;
      const float distance = *float_value;
      int32_t whole = 0;
      // The fraction is cut off, so 7.9 becomes 7. NaN and values beyond the integer's range fail
      // the test and leave 0, since casting them would be undefined.
      if (distance > -2147483520.0f && distance < 2147483520.0f) whole = static_cast<int32_t>(distance);
      notify(kSnapDistanceMessage, Address(&whole), this);
      return kResultSuccess;
    }
    // An unknown id does nothing and still reports success, so a mistyped id gives the caller no
    // sign.
    default:
      return kResultSuccess;
  }
}
