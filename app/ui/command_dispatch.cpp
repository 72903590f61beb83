// Command dispatch: the pre-command notice, the routing of an id to its
// handler, the report of a failed command and the stream commands.
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"

namespace {

// Commands that leave an open transform or other interactive state alone: view
// changes, the transform overlay's and the layer pane's menu items and a few
// internal commands. Their order is that of PrepareCommand's answer.
constexpr CommandId kNoticeExempt[] = {
    0xB2DFA1E8u,  // "CID_StyleSetInterfaceTintWithCol"
    0xB2DFA1FDu,  // "CID_SetSymmetryUIVisiblity"
    0xB2DFA095u, 0xB2DFA096u, 0xB2DFA097u, 0xB2DFA098u,
    0xB2DFA099u, 0xB2DFA09Au, 0xB2DFA09Bu, 0xB2DFA09Cu,  // canvas zoom, reset and lighting
    0xB2DFA0CCu,  // "Show Canvas Mover"
    0xB2D06022u, 0xB2D06023u, 0xB2D06024u, 0xB2D06025u,
    0xB2D06026u, 0xB2D06027u, 0xB2D06028u, 0xB2D06029u,  // transform overlay menu
    0xB2D0602Cu, 0xB2D0602Du, 0xB2D0602Eu, 0xB2D0602Fu,
    0xB2D06030u, 0xB2D06031u, 0xB2D06032u,  // layer pane menu
    0xB2DFA1D2u,  // "CID_SetPanelSoloMode"
};

// Commands before which an open transform is abandoned rather than kept.
constexpr CommandId kNoticeAbandons[] = {
    0xB2DFA042u,  // "File New"
    0xB2DFA043u,  // "File Open"
    0xB2DFA046u,  // "File Import"
    0xB2DFA126u,  // "Close Application"
};

constexpr CommandId kFirstStreamCommand = 0xB2DFA211u;
constexpr int32_t kStreamCommandCount = 7;
constexpr uint32_t kFrameworkResultTexts = 1010000;

}  // namespace

uint32_t CommandResultStringId(ResultCode result) {
  if (result >= 1 && result <= 31) return kFrameworkResultTexts + static_cast<uint32_t>(result);
  return static_cast<uint32_t>(result);
}

int32_t CTN3UIManager::PrepareCommand(CommandId id) {
  constexpr int32_t exempt_count = static_cast<int32_t>(sizeof(kNoticeExempt) / sizeof(kNoticeExempt[0]));
  for (int32_t i = 0; i < exempt_count; ++i) {
    if (kNoticeExempt[i] == id) return i;
  }
  int32_t keep = 1;
  for (CommandId abandons : kNoticeAbandons) {
    if (abandons == id) keep = 0;
  }
  return SendToBackboneFlagged(ui_msg::kPreCommand, this, keep, 0);
}

ResultCode CTN3UIManager::ExecuteCommand(uint32_t commandId, int64_t parameter, int64_t /*parameter2*/,
                                         vCCmdTarget* target) {
  return ExecuteCommand(commandId, ParamLow(parameter), ParamHigh(parameter), target, 0);
}

ResultCode CTN3UIManager::ExecuteCommand(CommandId id, int32_t low, int32_t high, vCCmdTarget* sender,
                                         int32_t reserved) {
  (void)reserved;
  PrepareCommand(id);
  // The ranges compare signed: every table id is negative, and every id that is
  // not (private codes of other kinds) falls to the stream handler.
  const int32_t value = static_cast<int32_t>(id);
  ResultCode result;
  if (value <= static_cast<int32_t>(kCommandNamedEnd)) {
    result = RunMainCommand(id, sender);
  } else if (value <= static_cast<int32_t>(kCommandInternalEnd)) {
    result = RunToolCommand(id, low, high, sender);
  } else {
    result = RunStreamCommand(id, low, high);
  }
  if (IsSuccess(result)) return kResultSuccess;
  vCString message;
  GetResourceString(message, CommandResultStringId(result), 0);
  ReportError(kResultGenericFailure, message);
  return kResultSuccess;
}

ResultCode CTN3UIManager::RunStreamCommand(CommandId id, int32_t low, int32_t high) {
  const uint32_t row = id - kFirstStreamCommand;
  if (row >= static_cast<uint32_t>(kStreamCommandCount)) return kResultSuccess;
  vCStream* stream = PointerFromParam<vCStream>(low, high);
  switch (row) {
    case 0:
      return SendToBackboneFlagged(ui_msg::kCreateReferenceFromStream, this, low, high);
    case 1:
      return canvas_preset_manager_ != nullptr ? canvas_preset_manager_->LoadGrainFromStream(stream) : kResultSuccess;
    case 2:
      return LoadCustomPicker(stream);
    case 3:
      return LoadTracingImage(stream);
    case 4:
      return LoadStencil(PointerFromParam<StencilLoadRequest>(low, high));
    case 5:
      return ImportImageToLayer(stream);
    default:
      return ImportFile(this, PointerFromParam<vCFRef>(low, high));
  }
}
