// The main handler's colour, swatch, tracing, stencil, sticker, preset,
// symmetry, toolbox, grid and guide commands. Switches are flipped from
// what their query answers and set through the internal commands, so a
// script replays the value rather than the flip; the symmetry prompts carry
// the command's id so the answer finds its way back.
#include <algorithm>
#include <cmath>

#include "app/ui/preset_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_managers.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/wide_string.h"
#include "framework/ui/app_base.h"

namespace {

namespace aid_cmd {
// RunAidCommand subtracts the first id from the command and hands the offset, 0 to 6, to
// PickerKindFromCommand, so the picker modes must keep consecutive ids in this order.
inline constexpr CommandId kFirstPickerMode = 0xB2DFA0D7u;
inline constexpr CommandId kLastPickerMode = 0xB2DFA0DDu;
inline constexpr CommandId kLoadCustomPicker = 0xB2DFA0DEu;
inline constexpr CommandId kCreateCustomPicker = 0xB2DFA0DFu;
inline constexpr CommandId kToggleRealBlending = 0xB2DFA0E0u;
inline constexpr CommandId kAddGlobalSwatch = 0xB2DFA0E3u;
inline constexpr CommandId kAddLocalSwatch = 0xB2DFA0E4u;
inline constexpr CommandId kClearGlobalSwatches = 0xB2DFA0EBu;
inline constexpr CommandId kClearLocalSwatches = 0xB2DFA0ECu;
inline constexpr CommandId kShowSwatchesWithNames = 0xB2DFA0EDu;
inline constexpr CommandId kToggleAutoTrace = 0xB2DFA107u;
inline constexpr CommandId kToggleTraceVisibility = 0xB2DFA108u;
inline constexpr CommandId kLoadTracingImage = 0xB2DFA109u;
inline constexpr CommandId kClearTracingImage = 0xB2DFA10Au;
inline constexpr CommandId kTracingToPaint = 0xB2DFA10Bu;
inline constexpr CommandId kResetTracingScale = 0xB2DFA10Cu;
inline constexpr CommandId kLoadStencil = 0xB2DFA113u;
inline constexpr CommandId kLoadRuler = 0xB2DFA114u;
inline constexpr CommandId kLoadGuide = 0xB2DFA115u;
inline constexpr CommandId kHideAllStencils = 0xB2DFA116u;
inline constexpr CommandId kShowAllStencils = 0xB2DFA117u;
inline constexpr CommandId kRemoveAllStencils = 0xB2DFA118u;
inline constexpr CommandId kCreateRuler = 0xB2DFA119u;
inline constexpr CommandId kCreateStickerSheet = 0xB2DFA11Du;
inline constexpr CommandId kCreateNewPreset = 0xB2DFA11Fu;
inline constexpr CommandId kToggleSymmetry = 0xB2DFA165u;
inline constexpr CommandId kSymmetryMirror = 0xB2DFA166u;
inline constexpr CommandId kSymmetryRotate = 0xB2DFA167u;
inline constexpr CommandId kSetSymmetryAngle = 0xB2DFA168u;
inline constexpr CommandId kSetSymmetryAxes = 0xB2DFA169u;
inline constexpr CommandId kSetSymmetryCenter = 0xB2DFA16Au;
inline constexpr CommandId kAddSymmetryAxis = 0xB2DFA16Bu;
inline constexpr CommandId kRemoveSymmetryAxis = 0xB2DFA16Cu;
inline constexpr CommandId kToggleSymmetryUI = 0xB2DFA16Du;
inline constexpr CommandId kAllowAxisDrag = 0xB2DFA16Eu;
inline constexpr CommandId kToggleToolbox = 0xB2DFA170u;
inline constexpr CommandId kSaveToolbox = 0xB2DFA171u;
inline constexpr CommandId kLoadToolbox = 0xB2DFA172u;
inline constexpr CommandId kClearToolbox = 0xB2DFA173u;
inline constexpr CommandId kAddTraceToToolbox = 0xB2DFA174u;
inline constexpr CommandId kAddLayerToToolbox = 0xB2DFA176u;
inline constexpr CommandId kToggleGridPanel = 0xB2DFA17Fu;
inline constexpr CommandId kToggleGuidesPanel = 0xB2DFA18Fu;
inline constexpr CommandId kClearGuides = 0xB2DFA188u;
inline constexpr CommandId kAddGuidesAtPoint = 0xB2DFA189u;
inline constexpr CommandId kFrameSelection = 0xB2DFA18Au;
inline constexpr CommandId kFrameSelectionY = 0xB2DFA18Cu;
inline constexpr CommandId kEditPerspective = 0xB2DFA196u;

inline constexpr CommandId kAddSpecificLayerToToolbox = 0xB2DFA1B8u;
inline constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
inline constexpr CommandId kShowPointInput = 0xB2DFA1D4u;
// "Import Global Swatches" to "Append Local Swatches".
inline constexpr CommandId kFirstSwatchFileCommand = 0xB2DFA0E5u;
inline constexpr CommandId kLastSwatchFileCommand = 0xB2DFA0EAu;
// "Import Swatch From Collection" to "Add Local Swatch From Collection".
inline constexpr CommandId kFirstSwatchFromCollection = 0xB2DFA0EFu;
inline constexpr CommandId kLastSwatchFromCollection = 0xB2DFA0F2u;
inline constexpr CommandId kAddGlobalSwatchesToCollection = 0xB2DFA0F4u;
inline constexpr CommandId kAddLocalSwatchesToCollection = 0xB2DFA0F5u;
// "Sort Global By Name" to "Sort Local By S", the local menu's title between.
inline constexpr CommandId kFirstSwatchSort = 0xB2DFA0F7u;
// This id lies inside the sort range but is no sort itself. It divides the global sorts below it
// from the local ones above, and serves as the base from which the local sort key is counted.
inline constexpr CommandId kLocalSwatchSorting = 0xB2DFA0FEu;
inline constexpr CommandId kLastSwatchSort = 0xB2DFA105u;
inline constexpr CommandId kFirstManageGuideSet = 0xB2DFA193u;
inline constexpr CommandId kLastManageGuideSet = 0xB2DFA195u;
inline constexpr CommandId kColourPickerSetMode = 0xB2DFA1DAu;
inline constexpr CommandId kSetRealBlendState = 0xB2DFA1DDu;
inline constexpr CommandId kCreateCustomPickerForCategory = 0xB2DFA1DFu;
inline constexpr CommandId kSetSwatchDisplayMode = 0xB2DFA1E0u;
inline constexpr CommandId kSetAutoTrace = 0xB2DFA1E1u;
inline constexpr CommandId kSetTraceVisibility = 0xB2DFA1E2u;
inline constexpr CommandId kSetTraceScaleMode = 0xB2DFA1E3u;
inline constexpr CommandId kSetStencilsVisibility = 0xB2DFA1E5u;
inline constexpr CommandId kRemoveSpecificStencil = 0xB2DFA1E6u;
inline constexpr CommandId kCreateRulerAtPoint = 0xB2DFA1E7u;
inline constexpr CommandId kCreateStickerSheetForGroup = 0xB2DFA1F0u;
inline constexpr CommandId kSetSymmetryState = 0xB2DFA1F8u;
inline constexpr CommandId kSetSymmetryAxisDrag = 0xB2DFA1FEu;
}  // namespace aid_cmd

namespace aid_msg {
// Several of these ids work in both directions: sent unflagged through ask they fetch a value into
// the given address, and sent flagged through notify they change it. kSymmetryAxes and
// kSymmetryControls are used both ways below.
inline constexpr uint32_t kTraceVisible = 0xFF00002Eu;
inline constexpr uint32_t kAutoTrace = 0xFF00002Fu;
inline constexpr uint32_t kClearTracing = 0xFF000031u;
inline constexpr uint32_t kTraceScale = 0xFF000034u;
inline constexpr uint32_t kTraceOffset = 0xFF000036u;
inline constexpr uint32_t kTraceToPaint = 0xFF00003Du;
inline constexpr uint32_t kCurrentLayer = 0xFF001004u;
inline constexpr uint32_t kRealBlend = 0xFF001143u;
inline constexpr uint32_t kSymmetryType = 0xFF00117Fu;
inline constexpr uint32_t kSymmetryAxes = 0xFF001180u;
inline constexpr uint32_t kSymmetryAngle = 0xFF001181u;
inline constexpr uint32_t kSymmetryAxisDrag = 0xFF001183u;
inline constexpr uint32_t kSymmetryControls = 0xFF001184u;
inline constexpr uint32_t kCurrentColour = 0xFF00118Cu;
inline constexpr uint32_t kSwatchDisplayMode = 0xFF00111Eu;
inline constexpr uint32_t kClearGuides = 0xFF0011E6u;
inline constexpr uint32_t kFrameSelection = 0xFF0011E2u;
}  // namespace aid_msg

// The strings of the symmetry prompts' titles.
constexpr int32_t kSymmetryAngleTitle = static_cast<int32_t>(0xB2D060B0u);
constexpr int32_t kSymmetryAxesTitle = static_cast<int32_t>(0xB2D060B1u);
// Upper bound applied by NextSymmetryAxes whatever the symmetry type.
constexpr int32_t kMaxSymmetryAxes = 12;
// This is the symmetry type's value, sent to and read from the backbone. The command id of the
// same name lives in aid_cmd and must be written with that qualifier, or the two are confused.
constexpr int32_t kSymmetryRotate = 3;
constexpr int32_t kSymmetryMirror = 4;
// The sticker group a context menu was opened on.
constexpr int32_t kStickerGroupEntry = static_cast<int32_t>(0xB2DFA22Eu);

// Switches asked of the backbone and set again, inverted, by an internal command.
struct SwitchRow {
  CommandId id;
  // Sent unflagged with the address of an int32_t that receives the state; zero counts as off.
  uint32_t query;
  // Run with the address of the inverted state, so it receives the value to set and not a request
  // to flip.
  CommandId internal;
  int32_t fromUIManager;  // the internal command's sender: 1 the UI manager, 0 none
  // Nonzero when the toggle's own id is recorded after the internal command has run. Such a row
  // also passes the internal command's result back, whatever its sender.
  int32_t recorded;
};
// The last two columns choose the answer as well. The grid rows return the internal command's
// result, the guide rows answer success whatever it returned, and the perspective rows return the
// result and are recorded.
constexpr SwitchRow kSwitchRows[] = {
    {0xB2DFA180u, 0xFF0011C3u, 0xB2DFA200u, 1, 0},  // "Toggle Grid Visibility"
    {0xB2DFA181u, 0xFF0011C7u, 0xB2DFA201u, 1, 0},  // "Toggle Grid Snap"
    {0xB2DFA182u, 0xFF0011C8u, 0xB2DFA205u, 1, 0},  // "Toggle Grid Center"
    {0xB2DFA186u, 0xFF0011DEu, 0xB2DFA207u, 0, 0},  // "Toggle Guides"
    {0xB2DFA187u, 0xFF0011E1u, 0xB2DFA208u, 0, 0},  // "Snap to Guides"
    {0xB2DFA18Du, 0xFF0011D0u, 0xB2DFA20Au, 0, 1},  // "Toggle Perspective"
    {0xB2DFA18Eu, 0xFF0011D5u, 0xB2DFA20Bu, 0, 1},  // "Snap to Perspective"
};

// "Set ... Tracing Scale": the fit mode each sets.
struct TraceModeRow {
  CommandId id;
  int32_t mode;
};
// The modes do not follow the order of the ids (3, 0, 4, 1, 2), so they are looked up here and
// cannot be worked out from an offset.
constexpr TraceModeRow kTraceModeRows[] = {
    {0xB2DFA10Du, 3}, {0xB2DFA10Eu, 0}, {0xB2DFA10Fu, 4}, {0xB2DFA110u, 1}, {0xB2DFA111u, 2},
};

// Packs an address into the 64-bit parameter that the senders split into a low and a high half.
// The records passed in this way are locals of the running command, so the address means nothing
// once that command has returned.
int64_t Address(const void* record) { return ParamFromPointer(record); }

}  // namespace

// Works out the axis count after adding or removing one step: one axis when rotating, two when
// mirroring. Removal does nothing at two or fewer, and mirroring never drops from above two to
// below it: 3 becomes max(1, 2) = 2. Adding is capped, so a mirror count of 11 gives 13 and then
// 12. Another type keeps its count, apart from the cap.
int32_t NextSymmetryAxes(int32_t type, int32_t axes, int32_t add) {
  int32_t next = axes;
  if (type == kSymmetryRotate) {
    next = add != 0 ? axes + 1 : (axes > 2 ? axes - 1 : axes);
  } else if (type == kSymmetryMirror) {
    next = add != 0 ? axes + 2 : (axes > 2 ? std::max(axes - 2, 2) : axes);
  }
  return std::min(next, kMaxSymmetryAxes);
}

// Returns 1 with *result set when the command belongs to this group, and 0 with *result untouched
// when it does not, so the caller may look elsewhere. Single ids are tried before the ranges, and
// the wide range of commands that merely answer success comes last because it overlaps ids handled
// earlier. The result pointer is written without a check and must not be null.
int32_t CTN3UIManager::RunAidCommand(CommandId id, vCCmdTarget* sender, ResultCode* result) {
  // Sends a change to the backbone. The parameter is either a plain value or the address of a
  // local record, depending on the message.
  const auto notify = [&](uint32_t message, int64_t param, vCCmdTarget* from) {
    return SendToBackboneFlagged(message, from, ParamLow(param), ParamHigh(param));
  };
  // Queries the backbone with the address to fill. Callers give the answer a starting value first,
  // since that value is what they go on with when the query writes nothing and its result is not
  // checked.
  const auto ask = [&](uint32_t message, void* answer) {
    const int64_t param = Address(answer);
    return SendToBackbone(message, this, ParamLow(param), ParamHigh(param));
  };
  const auto run = [&](CommandId internal, int64_t param, vCCmdTarget* from) {
    return RunToolCommand(internal, ParamLow(param), ParamHigh(param), from);
  };
  const auto done = [&](ResultCode code) {
    *result = code;
    return 1;
  };
  // Records the command as the user gave it, by its own id, and then finishes like done. The code
  // plays no part in whether it is recorded.
  const auto recorded = [&](ResultCode code) {
    RecordCommand(id);
    return done(code);
  };
  // Gives the swatch announcement a sender even when the command came without one.
  vCCmdTarget* const on_behalf = sender != nullptr ? sender : this;
  // A symmetry prompt for a number, placed at the pointer.
  const auto prompt = [&](int32_t title, int32_t value) {
    // Sixteen characters hold any int32_t: the longest, -2147483648, takes eleven and the
    // terminator one more.
    char16_t buffer[16] = {};
    FormatWide(buffer, 16, u"%d", value);
    CAppBase* app = GetApp();
    // With no application object the prompt is placed at a default Point.
    const Point pointer = app != nullptr ? app->GetCursorPosition() : Point{};
    CTN3StringPromptSetup setup(title, pointer, vCString(buffer), -1, vCString(), -1);
    // The id has to be in the custom data before the prompt command runs, because the set-up is
    // handed over by address just below.
    AddDialogData(setup.custom_data, CTN4DialogCustomData(kCustomDataPurpose, static_cast<int32_t>(id), -1));
    const int64_t address = Address(&setup);
    // The prompt command's own result is dropped, so the symmetry command reports success once it
    // has asked for the prompt.
    ExecuteCommand(aid_cmd::kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 1);
    return done(kResultSuccess);
  };

  // The point input pane's set-up (the point, the dialog entry naming the
  // command) comes with that pane; until it is built its opening tells the
  // user that it could not be opened.
  const auto ask_point = [&]() {
    ExecuteCommand(aid_cmd::kShowPointInput, 0, 0, this, 1);
    return kResultSuccess;
  };

  if (id >= aid_cmd::kFirstPickerMode && id <= aid_cmd::kLastPickerMode) {
    return done(run(aid_cmd::kColourPickerSetMode,
                    PickerKindFromCommand(static_cast<int32_t>(id - aid_cmd::kFirstPickerMode)), sender));
  }
  for (const SwitchRow& row : kSwitchRows) {
    if (row.id != id) continue;
    // The query's result is not looked at here: if it writes nothing the switch counts as off and
    // is turned on.
    int32_t on = 0;
    ask(row.query, &on);
    int32_t inverted = on == 0 ? 1 : 0;
    const ResultCode code = run(row.internal, Address(&inverted), row.fromUIManager != 0 ? this : nullptr);
    if (row.recorded != 0) return recorded(code);
    return done(row.fromUIManager != 0 ? code : kResultSuccess);
  }
  // The mode travels as a plain number in the parameter, unlike the switch states, which go by
  // address.
  for (const TraceModeRow& row : kTraceModeRows) {
    if (row.id == id) return done(run(aid_cmd::kSetTraceScaleMode, row.mode, sender));
  }

  switch (id) {
    // ---- colour ----
    case aid_cmd::kLoadCustomPicker:
      return done(LoadCustomPicker(nullptr));
    case aid_cmd::kCreateCustomPicker:
      return done(run(aid_cmd::kCreateCustomPickerForCategory, 0, sender));
    case aid_cmd::kToggleRealBlending: {
      int32_t on = 0;
      ask(aid_msg::kRealBlend, &on);
      int32_t inverted = on == 0 ? 1 : 0;
      return done(run(aid_cmd::kSetRealBlendState, Address(&inverted), this));
    }
    case aid_cmd::kAddGlobalSwatch:
    case aid_cmd::kAddLocalSwatch: {
      uint32_t colour = 0;
      // A failed query ends the command before anything is added or recorded, so the zero that
      // colour starts with never becomes a swatch.
      const ResultCode asked = ask(aid_msg::kCurrentColour, &colour);
      if (asked != kResultSuccess) return done(asked);
      // Without a swatch manager nothing is added, but the command is still recorded and answers
      // success.
      if (swatch_manager_ == nullptr) return recorded(kResultSuccess);
      int32_t index = -1;
      // The OR sets the top byte to 0xFF whatever the query left there: 0x00336699 is stored as
      // 0xFF336699.
      const ResultCode added = swatch_manager_->AddSwatch(id == aid_cmd::kAddLocalSwatch ? 1 : 0,
                                                          colour | 0xFF000000u, vCString(u"%%"), 1, &index);
      // The index is widened by hand into two halves: the high half is -1 for a negative index and
      // 0 otherwise, so that together they read as the same signed 64-bit number. Only a
      // successful add is announced, and the command answers success either way.
      if (added == kResultSuccess) SendToUIManagerFlagged(0xFF001162u, on_behalf, index, index < 0 ? -1 : 0);
      return done(kResultSuccess);
    }
    case aid_cmd::kClearGlobalSwatches:
    case aid_cmd::kClearLocalSwatches:
      if (swatch_manager_ == nullptr) return done(kResultSuccess);
      return done(swatch_manager_->ClearSet(
          id == aid_cmd::kClearLocalSwatches ? CTN3SwatchManager::kLocalSet : CTN3SwatchManager::kGlobalSet, 1));
    case aid_cmd::kShowSwatchesWithNames: {
      // The current mode is a member here, so no query is needed; any nonzero mode goes back to 0.
      int32_t mode = swatch_display_mode_ == 0 ? 1 : 0;
      return done(run(aid_cmd::kSetSwatchDisplayMode, Address(&mode), nullptr));
    }

    // ---- tracing ----
    case aid_cmd::kToggleAutoTrace:
    case aid_cmd::kToggleTraceVisibility: {
      const bool automatic = id == aid_cmd::kToggleAutoTrace;
      int32_t on = 0;
      const ResultCode asked = ask(automatic ? aid_msg::kAutoTrace : aid_msg::kTraceVisible, &on);
      // Unlike the table's switches, a failed query stops here with its code, so a state that
      // could not be read is not inverted.
      if (asked != kResultSuccess) return done(asked);
      int32_t inverted = on == 0 ? 1 : 0;
      return done(run(automatic ? aid_cmd::kSetAutoTrace : aid_cmd::kSetTraceVisibility, Address(&inverted), sender));
    }
    case aid_cmd::kLoadTracingImage:
      return done(LoadTracingImage(nullptr));
    case aid_cmd::kClearTracingImage:
      notify(aid_msg::kClearTracing, 0, sender);
      return recorded(kResultSuccess);
    case aid_cmd::kTracingToPaint: {
      int32_t layer = 0;
      ask(aid_msg::kCurrentLayer, &layer);
      // The layer goes as a value, not an address. It remains 0 if the query wrote nothing.
      notify(aid_msg::kTraceToPaint, layer, sender);
      return recorded(kResultSuccess);
    }
    case aid_cmd::kResetTracingScale: {
      // Resetting takes two messages, scale and then offset, each carrying the address of its
      // local: a single float for the scale, a pair of integers for the offset. They are recorded
      // together as one command.
      float scale = 0.5f;
      notify(aid_msg::kTraceScale, Address(&scale), this);
      int32_t offset[2] = {0, 0};
      notify(aid_msg::kTraceOffset, Address(offset), this);
      return recorded(kResultSuccess);
    }

    // ---- stencils, stickers and presets ----
    case aid_cmd::kLoadStencil:
    case aid_cmd::kLoadRuler:
    case aid_cmd::kLoadGuide: {
      StencilLoadRequest request;
      // The kind is the distance from kLoadStencil, giving 0 for a stencil, 1 for a ruler and 2
      // for a guide, so the three ids must remain consecutive.
      request.kind = static_cast<int32_t>(id - aid_cmd::kLoadStencil);
      return done(LoadStencil(&request));
    }
    case aid_cmd::kHideAllStencils:
    case aid_cmd::kShowAllStencils: {
      int32_t visible = id == aid_cmd::kShowAllStencils ? 1 : 0;
      return done(run(aid_cmd::kSetStencilsVisibility, Address(&visible), sender));
    }
    case aid_cmd::kRemoveAllStencils:
      return done(run(aid_cmd::kRemoveSpecificStencil, 0, sender));
    case aid_cmd::kCreateRuler:
      return done(run(aid_cmd::kCreateRulerAtPoint, 0, sender));
    case aid_cmd::kCreateStickerSheet: {
      // The group comes from the entry left by the context menu. It stays 0 when there is no menu
      // manager or no such entry, as when the command is not started from that menu.
      int64_t group = 0;
      if (menu_manager_ != nullptr) {
        if (const CTN3MenuCustomData* entry = menu_manager_->FindMenuEntry(kStickerGroupEntry)) group = entry->value;
      }
      return done(run(aid_cmd::kCreateStickerSheetForGroup, group, sender));
    }
    case aid_cmd::kCreateNewPreset:
      // Whatever comes of asking for the name is dropped; the command answers success in every
      // case.
      if (preset_manager_ != nullptr) (void)preset_manager_->AskNewPresetName();
      return done(kResultSuccess);

    // ---- symmetry ----
    case aid_cmd::kToggleSymmetry:
      // No state is asked or inverted here: the internal command gets a zero parameter in place of
      // an address, unlike the other toggles.
      return done(run(aid_cmd::kSetSymmetryState, 0, this));
    case aid_cmd::kSymmetryMirror:
    case aid_cmd::kSymmetryRotate: {
      int32_t type = id == aid_cmd::kSymmetryMirror ? kSymmetryMirror : kSymmetryRotate;
      notify(aid_msg::kSymmetryType, Address(&type), this);
      return recorded(kResultSuccess);
    }
    case aid_cmd::kSetSymmetryAngle: {
      float turns = 0.0f;
      const ResultCode asked = ask(aid_msg::kSymmetryAngle, &turns);
      if (asked != kResultSuccess) return done(asked);
      // The backbone holds the angle in turns and the prompt shows whole degrees, so 0.125 becomes
      // 45. Rounding matters because a float can fall just short: 0.7f times 360 is about
      // 251.999996, which a plain cast would show as 251 and not 252.
      return prompt(kSymmetryAngleTitle, static_cast<int32_t>(std::lround(turns * 360.0)));
    }
    case aid_cmd::kSetSymmetryAxes: {
      int32_t axes = 0;
      const ResultCode asked = ask(aid_msg::kSymmetryAxes, &axes);
      if (asked != kResultSuccess) return done(asked);
      return prompt(kSymmetryAxesTitle, axes);
    }
    case aid_cmd::kSetSymmetryCenter:
      return done(ask_point());
    case aid_cmd::kAddSymmetryAxis:
    case aid_cmd::kRemoveSymmetryAxis: {
      int32_t axes = 0;
      // The type starts at 0, which is neither rotate nor mirror, so an unanswered query leaves
      // the axis count without a step.
      int32_t type = 0;
      ask(aid_msg::kSymmetryAxes, &axes);
      ask(aid_msg::kSymmetryType, &type);
      int32_t next = NextSymmetryAxes(type, axes, id == aid_cmd::kAddSymmetryAxis ? 1 : 0);
      // Nothing is sent when the count is already at its limit: adding to 12 mirrored axes gives
      // 14, capped back to 12. The command is recorded all the same.
      if (next != axes) notify(aid_msg::kSymmetryAxes, Address(&next), this);
      return recorded(kResultSuccess);
    }
    case aid_cmd::kToggleSymmetryUI: {
      int32_t on = 0;
      ask(aid_msg::kSymmetryControls, &on);
      int32_t inverted = on == 0 ? 1 : 0;
      // The same message id reads the state when sent unflagged above and sets it when sent
      // flagged here.
      return done(notify(aid_msg::kSymmetryControls, Address(&inverted), this));
    }
    case aid_cmd::kAllowAxisDrag: {
      int32_t on = 0;
      ask(aid_msg::kSymmetryAxisDrag, &on);
      int32_t inverted = on == 0 ? 1 : 0;
      // The internal command is an argument and so runs first; this command's id is recorded after
      // it.
      return recorded(run(aid_cmd::kSetSymmetryAxisDrag, Address(&inverted), this));
    }

    // ---- toolbox ----
    case aid_cmd::kToggleToolbox:
      return done(OpenPane(150550, 0, 0, this, 1, nullptr));
    case aid_cmd::kAddLayerToToolbox: {
      int32_t layer = 0;
      // A layer named by the open menu wins over the current one, since the menu may have been
      // opened on a different layer. A missing menu manager and a missing entry both lead to the
      // query in the else branch.
      if (const CTN3MenuCustomData* entry =
              menu_manager_ != nullptr ? menu_manager_->FindMenuEntry(kCustomDataSubject) : nullptr) {
        layer = static_cast<int32_t>(entry->value);
      } else {
        ask(aid_msg::kCurrentLayer, &layer);
      }
      return done(run(aid_cmd::kAddSpecificLayerToToolbox, layer, nullptr));
    }
    case aid_cmd::kSaveToolbox:
      return done(toolbox_ != nullptr ? toolbox_->SaveToolboxFile() : kResultSuccess);
    case aid_cmd::kLoadToolbox:
      return done(toolbox_ != nullptr ? toolbox_->LoadToolboxFile() : kResultSuccess);
    case aid_cmd::kClearToolbox:
      return done(toolbox_ != nullptr ? toolbox_->ClearToolbox() : kResultSuccess);
    case aid_cmd::kAddTraceToToolbox:
      return done(toolbox_ != nullptr ? toolbox_->AddTracing() : kResultSuccess);

    // ---- grid, guides and perspective ----
    case aid_cmd::kToggleGridPanel:
    // Both panel commands open the same pane.
    case aid_cmd::kToggleGuidesPanel:
      return done(OpenPane(155100, 0, 0, this, 1, nullptr));
    case aid_cmd::kClearGuides:
      notify(aid_msg::kClearGuides, 0, this);
      return done(kResultSuccess);
    case aid_cmd::kAddGuidesAtPoint:
      return done(ask_point());
    case aid_cmd::kEditPerspective:
      return done(OpenPane(155200, 0, 0, nullptr, 0, nullptr));
    default:
      break;
  }
  if (id >= aid_cmd::kFrameSelection && id <= aid_cmd::kFrameSelectionY) {
    // The ids map in order onto 155461, 155462 and 155463; the middle id has no constant of its
    // own but is covered by the range.
    notify(aid_msg::kFrameSelection, 155461 + static_cast<int64_t>(id - aid_cmd::kFrameSelection), this);
    return done(kResultSuccess);
  }
  if (IsCategoryCommand(id)) return done(AddCategory(id, vCString()));
  if (id >= aid_cmd::kFirstManageGuideSet && id <= aid_cmd::kLastManageGuideSet) {
    return done(ShowGuideSetManager(static_cast<int64_t>(id)));
  }
  // The sample collection pane is opened for the file the command takes.
  if (id >= aid_cmd::kFirstSwatchFromCollection && id <= aid_cmd::kLastSwatchFromCollection) {
    if (swatch_manager_ != nullptr) (void)swatch_manager_->ImportFromCollection(id, nullptr);
    return done(kResultSuccess);
  }
  // The swatch files: import (replacing), export, append; global, then local.
  if (id >= aid_cmd::kFirstSwatchFileCommand && id <= aid_cmd::kLastSwatchFileCommand) {
    if (swatch_manager_ == nullptr) return done(kResultSuccess);
    // The six ids are three actions in global and local pairs. The step's half picks the action (0
    // import, 1 export, 2 append) and its remainder the set: 0xB2DFA0E8 is step 3, so half 1 and
    // remainder 1 mean exporting the local set.
    const uint32_t step = id - aid_cmd::kFirstSwatchFileCommand;
    const int32_t set = (step % 2) == 0 ? CTN3SwatchManager::kGlobalSet : CTN3SwatchManager::kLocalSet;
    if (step / 2 == 1) {
      // An empty set is not exported, and the outcome of an export is not passed on; importing
      // below does return its result.
      if (swatch_manager_->CountSwatches(set) > 0) (void)swatch_manager_->ExportSwatches(set, nullptr);
      return done(kResultSuccess);
    }
    return done(swatch_manager_->ImportSwatches(set, nullptr, step / 2 == 0 ? 1 : 0));
  }
  // The sorting: by name, red, green, blue, hue, lightness, saturation.
  if (id >= aid_cmd::kFirstSwatchSort && id <= aid_cmd::kLastSwatchSort && id != aid_cmd::kLocalSwatchSorting) {
    if (swatch_manager_ == nullptr) return done(kResultSuccess);
    const bool local = id > aid_cmd::kLocalSwatchSorting;
    // Both halves count their keys from 1 to 7. The first global sort is 0xF7 - 0xF6 = 1 in its
    // last byte, and the first local one 0xFF - 0xFE = 1, so equal keys mean the same order in
    // either set.
    const int32_t key = static_cast<int32_t>(id - (local ? aid_cmd::kLocalSwatchSorting : aid_cmd::kFirstSwatchSort - 1));
    return done(swatch_manager_->SortSwatches(key, local ? CTN3SwatchManager::kLocalSet : CTN3SwatchManager::kGlobalSet));
  }
  if (id == aid_cmd::kAddGlobalSwatchesToCollection || id == aid_cmd::kAddLocalSwatchesToCollection) {
    const int32_t set =
        id == aid_cmd::kAddLocalSwatchesToCollection ? CTN3SwatchManager::kLocalSet : CTN3SwatchManager::kGlobalSet;
    if (swatch_manager_ != nullptr && swatch_manager_->CountSwatches(set) > 0)
      (void)swatch_manager_->AddSwatchesToCollection(set);
    return done(kResultSuccess);
  }
  if (id == 0xB2DFA175u) {  // "Add Preset to Toolbox"
    if (preset_manager_ != nullptr) (void)preset_manager_->AddCurrentPresetToToolbox();
    return done(kResultSuccess);
  }
  // The category prompts, the presets the toolbox takes, the swatch menus'
  // titles and the other guide set commands have no manager that does them
  // yet: each answers as without one.
  const bool absent = (id >= 0xB2DFA0E1u && id <= 0xB2DFA105u) || id == 0xB2DFA11Au || id == 0xB2DFA11Cu ||
                      id == 0xB2DFA120u || id == 0xB2DFA121u ||
                      id == 0xB2DFA178u || id == 0xB2DFA17Au || (id >= 0xB2DFA190u && id <= 0xB2DFA192u);
  // This test has to stay behind all the others: its first range also spans the swatch commands
  // handled above, which would otherwise answer success without doing their work.
  if (absent) return done(kResultSuccess);
  return 0;
}
