// The main command handler: the named commands of the file, reference,
// layer, tool, edit, selection and document groups. Most send the backbone
// one message; those that act on a layer or a value run an internal command
// of the tool handler with it (the current or the context layer, a computed
// value); some open a pane. The handler sees no command parameter: it takes
// its operands from the current state.
#include <bit>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_stroke_loop.h"
#include "app/layers/layer_base.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_transform_services.h"
#include "app/tools/base/tool_properties.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/toolbox/workbench.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/ui/widget.h"

namespace {

namespace cmd {
// The ids down to kPreviousDocument are cases of the switch in RunMainCommand. The pod commands
// and the saved sets have no name here and stand in the switch as bare numbers.
inline constexpr CommandId kFileNew = 0xB2DFA042u;
inline constexpr CommandId kFileOpen = 0xB2DFA043u;
inline constexpr CommandId kFileSave = 0xB2DFA044u;
inline constexpr CommandId kFileSaveAs = 0xB2DFA045u;
inline constexpr CommandId kFileImport = 0xB2DFA046u;
inline constexpr CommandId kFileExport = 0xB2DFA047u;
inline constexpr CommandId kFilePrint = 0xB2DFA048u;
inline constexpr CommandId kClearRecentFiles = 0xB2DFA04Au;
inline constexpr CommandId kFileClose = 0xB2DFA04Cu;
inline constexpr CommandId kLoadReferenceImage = 0xB2DFA04Eu;
inline constexpr CommandId kHideAllReferences = 0xB2DFA04Fu;
inline constexpr CommandId kShowAllReferences = 0xB2DFA050u;
inline constexpr CommandId kRemoveAllReferences = 0xB2DFA051u;
inline constexpr CommandId kAddScrap = 0xB2DFA052u;
inline constexpr CommandId kAddView = 0xB2DFA053u;
inline constexpr CommandId kAddNewLayer = 0xB2DFA055u;
inline constexpr CommandId kDeleteLayer = 0xB2DFA056u;
inline constexpr CommandId kClearLayer = 0xB2DFA057u;
inline constexpr CommandId kDuplicateLayer = 0xB2DFA058u;
inline constexpr CommandId kExportLayer = 0xB2DFA059u;
inline constexpr CommandId kExportLayerToChannels = 0xB2DFA05Au;
inline constexpr CommandId kTransformLayer = 0xB2DFA05Bu;
inline constexpr CommandId kTransformAllLayers = 0xB2DFA05Cu;
inline constexpr CommandId kMakeStencilFromLayer = 0xB2DFA05Du;
inline constexpr CommandId kMergeLayerDown = 0xB2DFA05Eu;
inline constexpr CommandId kMergeAllLayers = 0xB2DFA05Fu;
inline constexpr CommandId kEditPaperSettings = 0xB2DFA060u;
inline constexpr CommandId kImportImageToLayer = 0xB2DFA061u;
inline constexpr CommandId kCloseLayerGroup = 0xB2DFA062u;
inline constexpr CommandId kAddLayerGroup = 0xB2DFA063u;
inline constexpr CommandId kRevealCurrentLayer = 0xB2DFA064u;
inline constexpr CommandId kSetLayerOpacity = 0xB2DFA065u;
inline constexpr CommandId kSetLayerName = 0xB2DFA066u;
inline constexpr CommandId kSelectNextLayer = 0xB2DFA067u;
inline constexpr CommandId kSelectPreviousLayer = 0xB2DFA068u;
inline constexpr CommandId kToggleLayerVisibility = 0xB2DFA069u;
inline constexpr CommandId kToggleLayerLock = 0xB2DFA06Au;
inline constexpr CommandId kTogglePaintLock = 0xB2DFA06Bu;
inline constexpr CommandId kTogglePositionLock = 0xB2DFA06Cu;
inline constexpr CommandId kToggleLockAll = 0xB2DFA06Du;
inline constexpr CommandId kEditLayerEffects = 0xB2DFA06Eu;
inline constexpr CommandId kLargeLayerToggle = 0xB2DFA06Fu;
inline constexpr CommandId kResetCurrentTool = 0xB2DFA071u;
inline constexpr CommandId kToolSizeUp1 = 0xB2DFA08Bu;
inline constexpr CommandId kToolSizeUp10 = 0xB2DFA08Cu;
inline constexpr CommandId kToolSizeDown1 = 0xB2DFA08Du;
inline constexpr CommandId kToolSizeDown10 = 0xB2DFA08Eu;
inline constexpr CommandId kToolPressureUp1 = 0xB2DFA08Fu;
inline constexpr CommandId kToolPressureUp10 = 0xB2DFA090u;
inline constexpr CommandId kToolPressureDown1 = 0xB2DFA091u;
inline constexpr CommandId kToolPressureDown10 = 0xB2DFA092u;
inline constexpr CommandId kShowBitmapBrushDesigner = 0xB2DFA093u;
inline constexpr CommandId kUndo = 0xB2DFA0AAu;
inline constexpr CommandId kRedo = 0xB2DFA0ABu;
inline constexpr CommandId kCut = 0xB2DFA0ACu;
inline constexpr CommandId kCopy = 0xB2DFA0ADu;
inline constexpr CommandId kPaste = 0xB2DFA0AEu;
inline constexpr CommandId kCropToSelection = 0xB2DFA0AFu;
inline constexpr CommandId kClear = 0xB2DFA0B0u;
inline constexpr CommandId kDeselectAll = 0xB2DFA12Du;
inline constexpr CommandId kSelectAll = 0xB2DFA12Eu;
inline constexpr CommandId kInvertSelection = 0xB2DFA12Fu;
inline constexpr CommandId kSelectLayerContents = 0xB2DFA130u;
inline constexpr CommandId kDocumentsPanel = 0xB2DFA198u;
inline constexpr CommandId kNextDocument = 0xB2DFA199u;
inline constexpr CommandId kPreviousDocument = 0xB2DFA19Au;

// From here on the ids are internal commands: the switch has no case for them, it passes them to
// RunToolCommand with an operand. Depending on the command the operand is a layer index or tool
// id, the address of a record or value, or 0.
inline constexpr CommandId kUserLoadReferenceImage = 0xB2DFA19Cu;
inline constexpr CommandId kTransformSpecificLayer = 0xB2DFA19Eu;
inline constexpr CommandId kCloseSpecificLayerGroup = 0xB2DFA19Fu;
inline constexpr CommandId kRevealSpecificLayer = 0xB2DFA1A1u;
inline constexpr CommandId kDeleteSpecificLayer = 0xB2DFA1A2u;
inline constexpr CommandId kClearSpecificLayer = 0xB2DFA1A3u;
inline constexpr CommandId kExportSpecificLayer = 0xB2DFA1A4u;
inline constexpr CommandId kExportSpecificLayerToChannels = 0xB2DFA1A5u;
inline constexpr CommandId kCreateStencilFromSpecificLayer = 0xB2DFA1A6u;
inline constexpr CommandId kMergeSpecificLayerDown = 0xB2DFA1A7u;
inline constexpr CommandId kDuplicateSpecificLayer = 0xB2DFA1A9u;
inline constexpr CommandId kLayerPaperSettingsForLayer = 0xB2DFA1ABu;
inline constexpr CommandId kSelectSpecificLayer = 0xB2DFA1ACu;
inline constexpr CommandId kSetSpecificLayerOpacity = 0xB2DFA1ADu;
inline constexpr CommandId kSetSpecificLayerName = 0xB2DFA1AEu;
inline constexpr CommandId kToggleSpecificLayerVisible = 0xB2DFA1AFu;
inline constexpr CommandId kToggleSpecificLayerLocked = 0xB2DFA1B0u;
inline constexpr CommandId kSetSpecificLayerPaintLocked = 0xB2DFA1B5u;
inline constexpr CommandId kSetSpecificLayerPosLocked = 0xB2DFA1B6u;
inline constexpr CommandId kSetSpecificLayerLockAll = 0xB2DFA1B7u;
inline constexpr CommandId kSpecificLayerEditEffects = 0xB2DFA1B9u;
inline constexpr CommandId kToolSelect = 0xB2DFA1BAu;
inline constexpr CommandId kSetSpecificToolSize = 0xB2DFA1BBu;
inline constexpr CommandId kSetSpecificToolPressure = 0xB2DFA1BCu;
inline constexpr CommandId kLoadSpecificFile = 0xB2DFA1C4u;
}  // namespace cmd

// The messages the layer model, the tools and the canvas answer are theirs
// (kMessage...); these are the rest.
namespace msg {
inline constexpr uint32_t kUndo = 0xFF000007u;
inline constexpr uint32_t kRedo = 0xFF000008u;
inline constexpr uint32_t kPrint = 0xFF000009u;
inline constexpr uint32_t kLargeLayers = 0xFF00103Bu;        // to the UI: the switch's address
inline constexpr uint32_t kRemoveAllReferences = 0xFF0010BDu;
inline constexpr uint32_t kClearRecentFiles = 0xFF0010D0u;
inline constexpr uint32_t kLayerLockedNotice = 0xFF0010D9u;  // to the UI
inline constexpr uint32_t kSelectAll = 0xFF001125u;
inline constexpr uint32_t kDeselectAll = 0xFF001126u;
inline constexpr uint32_t kInvertSelection = 0xFF001127u;
inline constexpr uint32_t kSelectLayerContents = 0xFF001128u;
inline constexpr uint32_t kCropToSelection = 0xFF00112Bu;
inline constexpr uint32_t kCurrentCanvas = 0xFF001144u;      // the address of a CCanvas pointer
inline constexpr uint32_t kCycleDocuments = 0xFF00120Fu;     // 0 next, 1 previous
}  // namespace msg

// The menu entry that ContextLayer looks for.
constexpr int32_t kContextLayerEntry = kCustomDataSubject;
constexpr int32_t kBitmapBrushDesignerPaneId = 155500;
constexpr int32_t kDocumentsPaneId = 155600;

// Records and answers travel as one 64-bit address cut into two 32-bit halves by ParamLow and
// ParamHigh. Most of them are locals of the sending function, so a receiver must be done with the
// address when the call returns, and the sender reads its answer right after that.
int64_t Address(const void* record) { return ParamFromPointer(record); }

// "Transform Layer" waits while the canvas blocks its input.
bool CanvasBlocksTransform(CCanvas* canvas) { return canvas->IsPaintBlocked() != 0; }

}  // namespace

// A layer command's operand: the layer the open context menu was opened on,
// else the current layer.
static int32_t ContextLayer(CTN3UIManager* manager, bool current_only) {
  // With current_only set, an open context menu is ignored. Reveal, cut, copy and clear ask this
  // way; the other layer commands prefer the menu's layer.
  if (!current_only && manager->GetMenuManager() != nullptr) {
    if (const CTN3MenuCustomData* entry = manager->GetMenuManager()->FindMenuEntry(kContextLayerEntry)) {
      return static_cast<int32_t>(entry->value);
    }
  }
  // If nothing answers the query, the result is layer 0, the value set here.
  int32_t layer = 0;
  const int64_t answer = Address(&layer);
  manager->SendToBackbone(kMessageCurrentLayerIndex, manager, ParamLow(answer), ParamHigh(answer));
  return layer;
}

// Maps a command id to its action, with small lambdas for the recurring forms: notify sends the
// backbone a message, run starts an internal command, recorded ends a command that goes on record.
// An id without a case is offered to the view commands, then to the aid commands, then tested
// against the select-tool ranges. An id that none of them takes still returns kResultSuccess, so
// success does not prove that something was done.
ResultCode CTN3UIManager::RunMainCommand(CommandId id, vCCmdTarget* sender) {
  // The sender is null unless a case passes one.
  auto notify = [&](uint32_t message, int64_t param = 0, vCCmdTarget* from = nullptr) {
    return SendToBackboneFlagged(message, from, ParamLow(param), ParamHigh(param));
  };
  // Returns RunToolCommand's result unchanged and, unlike recorded, does not call RecordCommand
  // for the public id.
  auto run = [&](CommandId internal, int64_t param, vCCmdTarget* from) {
    return RunToolCommand(internal, ParamLow(param), ParamHigh(param), from);
  };
  // Ignores its argument: the command is recorded and reported as a success whatever the message
  // before it returned. A case that must not record a failure has to test the result first, as
  // kAddLayerGroup does.
  auto recorded = [&](ResultCode) {
    RecordCommand(id);
    return kResultSuccess;
  };
  // A refusal is told to the user through the UI manager; the caller gets kResultSuccess and sees
  // no error.
  auto lock_notice = [&]() {
    SendToUIManagerFlagged(msg::kLayerLockedNotice, nullptr, 0, 0);
    return kResultSuccess;
  };
  // The record of a layer query, its answer word cleared.
  auto ask_layer = [&](uint32_t message, int32_t layer, LayerPropertyParam* record) {
    *record = LayerPropertyParam{};
    // The reset above wipes the index as well, so it is set afterwards. Because each call resets
    // the record, one record can serve several queries in a row, as in kTransformLayer, without an
    // earlier answer showing through.
    record->index = layer;
    const int64_t address = Address(record);
    return SendToBackbone(message, this, ParamLow(address), ParamHigh(address));
  };
  // Flips a layer's flag as its query answers it and runs the internal setter.
  auto toggle_layer = [&](uint32_t query, CommandId internal) {
    // The record that took the answer goes on to the setter, so its index still names the layer
    // asked about. A query nobody answers leaves the cleared word, which reads as 0.0 and turns
    // the flag on.
    LayerPropertyParam record;
    ask_layer(query, ContextLayer(this, false), &record);
    // Only exactly 0.0 counts as off: 1.0 or 0.4 becomes 0.0, and the next toggle gives 1.0.
    record.SetFloat(record.Float() == 0.0f ? 1.0f : 0.0f);
    return run(internal, Address(&record), sender);
  };
  // Reads the tool's size, adds the step and keeps the sum within 0.0 to 5.0: 4.95 with a step of
  // 0.1 ends at 5.0, and 0.05 with a step of -0.1 at 0.0. Without an answer the step starts from
  // 0.0. The internal command gets the address of the new size, and this manager as sender in
  // place of the caller's.
  auto change_size = [&](float step) {
    float size = 0.0f;
    const int64_t answer = Address(&size);
    SendToBackbone(kMessageToolSize, this, ParamLow(answer), ParamHigh(answer));
    size += step;
    if (size > 5.0f) size = 5.0f;
    if (size < 0.0f) size = 0.0f;
    return run(cmd::kSetSpecificToolSize, Address(&size), this);
  };
  // The same for pressure, within 0.0 to 1.0: 0.95 with a step of 0.1 ends at 1.0. The query needs
  // a pair, whose first field names the property wanted and whose second receives the value, while
  // the setter gets the address of the bare float.
  auto change_pressure = [&](float step) {
    ToolPropertyPair record{kPropertyPressure, 0.0f};
    const int64_t answer = Address(&record);
    SendToBackbone(kMessageToolProperty, this, ParamLow(answer), ParamHigh(answer));
    float value = record.value + step;
    if (value < 0.0f) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
    return run(cmd::kSetSpecificToolPressure, Address(&value), this);
  };

  switch (id) {
    // ---- the pods ----
    case 0xB2DFA0B2u:  // "Retract All Panels"
      // The workbench's bars slide out and back while it is on.
      if (workbench_ != nullptr && workbench_->IsTopBarShown() != 0) {
        // The second state is derived from the first: hidden bars get 0, visible ones 1. The
        // return keeps the pods untouched while the workbench's top bar is shown.
        workbench_->SlideBars(workbench_->AreBarsHidden() != 0 ? 0 : 1, 1);
        return kResultSuccess;
      }
      // Pods are retracted only when their container exists and is visible; otherwise the command
      // succeeds with nothing done.
      if (pod_manager_ != nullptr && pod_manager_->GetContainer() != nullptr &&
          pod_manager_->GetContainer()->IsVisible() != 0) {
        return pod_manager_->RetractAll();
      }
      return kResultSuccess;
    case 0xB2DFA0CFu:  // "Toggle Tool Picker"
    case 0xB2DFA0D0u:  // "Toggle Colour Picker"
      return pod_manager_ != nullptr
                 ? pod_manager_->TogglePicker(id == 0xB2DFA0CFu ? kToolPickerPaneId : kColourPickerPaneId)
                 : kResultSuccess;
    case 0xB2DFA151u:
    case 0xB2DFA152u:
    case 0xB2DFA153u:
    case 0xB2DFA154u:
    case 0xB2DFA155u:
    case 0xB2DFA156u:
    case 0xB2DFA157u:
    case 0xB2DFA158u: {
      // Stickers, stencils, settings, presets, samples, references, tracing, layers.
      constexpr int32_t kTogglePods[] = {109021, 109020, 109022, 109023, 109036, 109035, 109032, 109030};
      // The id's distance from the first case is the index: 0xB2DFA153 gives 2 and so pod 109022.
      // The eight ids must stay consecutive and in the table's order, since nothing checks the
      // index; a new case needs its entry in the table.
      return pod_manager_ != nullptr ? pod_manager_->TogglePodHidden(kTogglePods[id - 0xB2DFA151u])
                                     : kResultSuccess;
    }

    // ---- files ----
    case cmd::kFileNew:
      return OpenNewFilePane();
    case cmd::kFileOpen:
      return run(cmd::kLoadSpecificFile, 0, sender);
    case cmd::kFileSave:
      return SaveDocument(0, nullptr);
    case cmd::kFileSaveAs:
      return SaveDocument(1, nullptr);
    case cmd::kFileImport:
      return ImportFile(this, nullptr);
    case cmd::kFileExport:
      return ExportImage();
    case cmd::kFilePrint:
      return notify(msg::kPrint, 0, this);
    case cmd::kClearRecentFiles:
      return notify(msg::kClearRecentFiles, 0, this);
    case cmd::kFileClose:
      return CloseOrPromptToSave();

    // ---- references ----
    case cmd::kLoadReferenceImage:
      return run(cmd::kUserLoadReferenceImage, 0, sender);
    case cmd::kHideAllReferences:
    case cmd::kShowAllReferences:
      // One call serves both commands, with 1 to show and 0 to hide. The command is recorded even
      // when there is no reference manager.
      if (reference_manager_ != nullptr) reference_manager_->ShowReference(id == cmd::kShowAllReferences ? 1 : 0);
      return recorded(0);
    case cmd::kRemoveAllReferences:
      notify(msg::kRemoveAllReferences, 0, this);
      return recorded(0);
    case cmd::kAddScrap:
    case cmd::kAddView:
      if (reference_manager_ != nullptr) {
        CDocument* front = FrontDocument();
        const ResultCode added = id == cmd::kAddScrap ? reference_manager_->AddScrap(front)
                                                      : reference_manager_->AddView(front);
        // A view without a painting to show is no failure to tell of.
        if (!IsSuccess(added) && added != kResultBadParameter)
          ReportErrorText(kResultCreateFailed, static_cast<uint32_t>(added));
      }
      // Reached after a failed addition too, so the command is recorded whether or not something
      // was added.
      return recorded(0);

    // ---- layers ----
    case cmd::kAddNewLayer:
      // The same message with 2 adds a group, see kAddLayerGroup. The result is dropped here, so
      // the command goes on record even if the backbone refused the layer.
      notify(kMessageAddLayer, -1, this);
      return recorded(0);
    case cmd::kDeleteLayer:
      // The layer's index itself is the operand here, not the address of a record as in the
      // toggles.
      return run(cmd::kDeleteSpecificLayer, ContextLayer(this, false), sender);
    case cmd::kClearLayer:
      return run(cmd::kClearSpecificLayer, ContextLayer(this, false), sender);
    case cmd::kDuplicateLayer:
      return run(cmd::kDuplicateSpecificLayer, ContextLayer(this, false), sender);
    case cmd::kExportLayer:
      return run(cmd::kExportSpecificLayer, ContextLayer(this, false), sender);
    case cmd::kExportLayerToChannels:
      return run(cmd::kExportSpecificLayerToChannels, ContextLayer(this, false), sender);
    // The tests run in a fixed order: empty layer, blocked canvas, invisible layer, then the kinds
    // of layer that need no pane. The first that applies ends the command, so a layer that is both
    // empty and invisible gives the lock notice and not the visibility one.
    case cmd::kTransformLayer: {
      const int32_t layer = ContextLayer(this, false);
      // A layer with nothing to transform is refused like a locked one.
      LayerPropertyParam record;
      ask_layer(kMessageLayerIsEmpty, layer, &record);
      if (record.Integer() != 0) return lock_notice();
      CCanvas* canvas = nullptr;
      const int64_t answer = Address(&canvas);
      SendToBackbone(msg::kCurrentCanvas, this, ParamLow(answer), ParamHigh(answer));
      // No canvas is no refusal: the test is skipped and the command goes on.
      if (canvas != nullptr && CanvasBlocksTransform(canvas)) return lock_notice();
      ask_layer(kMessageEffectiveVisibility, layer, &record);
      // Only a visibility of exactly 0.0 is refused; a nearly transparent layer can still be
      // transformed.
      if (record.Float() == 0.0f) {
        SendToUIManagerFlagged(kMessageLayerNotVisible, nullptr, 0, 0);
        return kResultSuccess;
      }
      ask_layer(kMessageLayerById, layer, &record);
      // If the query yields no layer object, the tests by kind are skipped and the internal
      // command decides.
      if (auto* object = static_cast<CLayerBase*>(record.object)) {
        // Text layers and stickers moved one by one start their transform
        // themselves.
        if (object->layerType == kLayerTypeText) return kResultSuccess;
        auto* stickers = dynamic_cast<CStickerLayerOperations*>(object);
        // Both the layer's type and the cast must agree before the sticker's own transform starts.
        // Sticker layers in another mode go on to the pane like ordinary layers.
        if (object->layerType == kLayerTypeSticker && stickers != nullptr && stickers->GetStickerMode() == 1) {
          return stickers->BeginStickerTransform(0);
        }
      }
      // The setup is a local and only its address is passed, so it must not be kept beyond the run
      // call.
      CTN5TransformPaneSetup setup(layer);
      return run(cmd::kTransformSpecificLayer, Address(&setup), sender);
    }
    case cmd::kTransformAllLayers: {
      int32_t count = 0;
      const int64_t answer = Address(&count);
      SendToBackbone(kMessageLayerCount, this, ParamLow(answer), ParamHigh(answer));
      // One layer with content is enough, and the return then ends the loop. If layer 0 is empty
      // and layer 1 is not, layer 1 starts the command and later layers are never asked. A
      // document whose layers are all empty, or a count nobody answers, falls through to the lock
      // notice.
      for (int32_t layer = 0; layer < count; ++layer) {
        LayerPropertyParam record;
        ask_layer(kMessageLayerIsEmpty, layer, &record);
        // The operand is 0, where kTransformLayer passes the address of a setup for its one layer.
        if (record.Integer() == 0) return run(cmd::kTransformSpecificLayer, 0, sender);
      }
      return lock_notice();
    }
    case cmd::kMakeStencilFromLayer:
      return run(cmd::kCreateStencilFromSpecificLayer, ContextLayer(this, false), sender);
    case cmd::kMergeLayerDown:
      return run(cmd::kMergeSpecificLayerDown, ContextLayer(this, false), sender);
    case cmd::kMergeAllLayers:
      notify(kMessageFlattenAll, 0, this);
      return recorded(0);
    case cmd::kEditPaperSettings:
      return run(cmd::kLayerPaperSettingsForLayer, ContextLayer(this, false), sender);
    case cmd::kImportImageToLayer:
      return ImportImageToLayer(nullptr);
    case cmd::kCloseLayerGroup:
      return run(cmd::kCloseSpecificLayerGroup, ContextLayer(this, false), sender);
    case cmd::kAddLayerGroup: {
      const ResultCode added = notify(kMessageAddLayer, 2, this);
      // Anything but kResultSuccess, kResultHandled included, goes back to the caller and leaves
      // the command unrecorded, unlike kAddNewLayer.
      if (added != kResultSuccess) return added;
      return recorded(0);
    }
    case cmd::kRevealCurrentLayer:
      return run(cmd::kRevealSpecificLayer, ContextLayer(this, true), sender);
    case cmd::kSetLayerOpacity:
      return run(cmd::kSetSpecificLayerOpacity, ContextLayer(this, false), sender);
    case cmd::kSetLayerName:
      return run(cmd::kSetSpecificLayerName, ContextLayer(this, false), sender);
    case cmd::kSelectNextLayer:
      // The index is widened to 64 bits before the step, so the addition cannot overflow. It is
      // not held to the existing layers here: from layer 0, the previous-layer command below
      // passes -1 on to the tool handler.
      return run(cmd::kSelectSpecificLayer, static_cast<int64_t>(ContextLayer(this, false)) + 1, sender);
    case cmd::kSelectPreviousLayer:
      return run(cmd::kSelectSpecificLayer, static_cast<int64_t>(ContextLayer(this, false)) - 1, sender);
    case cmd::kToggleLayerVisibility:
      return toggle_layer(kMessageLayerVisibility, cmd::kToggleSpecificLayerVisible);
    case cmd::kToggleLayerLock:
      // The plain layer lock flips the preserve-transparency flag; paint, position and the full
      // lock each have their own query and setter below.
      return toggle_layer(kMessagePreserveTransparency, cmd::kToggleSpecificLayerLocked);
    case cmd::kTogglePaintLock:
      return toggle_layer(kMessagePreservePixels, cmd::kSetSpecificLayerPaintLocked);
    case cmd::kTogglePositionLock:
      return toggle_layer(kMessagePreservePosition, cmd::kSetSpecificLayerPosLocked);
    case cmd::kToggleLockAll:
      return toggle_layer(kMessageLockAll, cmd::kSetSpecificLayerLockAll);
    case cmd::kEditLayerEffects:
      return run(cmd::kSpecificLayerEditEffects, ContextLayer(this, false), sender);
    case cmd::kLargeLayerToggle: {
      // The flag is flipped before the send because the message carries the member's address, not
      // its value: a receiver reading through it must find the new state.
      large_layer_display_ = large_layer_display_ == 0 ? 1 : 0;
      const int64_t address = Address(&large_layer_display_);
      SendToUIManagerFlagged(msg::kLargeLayers, this, ParamLow(address), ParamHigh(address));
      return kResultSuccess;
    }

    // ---- tools ----
    case cmd::kResetCurrentTool:
      // The reset goes first, so whoever answers the change message reads the settings as they are
      // after it.
      notify(kMessageResetTool, 0, this);
      notify(kMessageToolSettingsChanged, 0, nullptr);
      return recorded(0);
    case cmd::kToolSizeUp1:
      return change_size(0.01f);
    case cmd::kToolSizeUp10:
      return change_size(0.1f);
    case cmd::kToolSizeDown1:
      return change_size(-0.01f);
    case cmd::kToolSizeDown10:
      return change_size(-0.1f);
    case cmd::kToolPressureUp1:
      return change_pressure(0.01f);
    case cmd::kToolPressureUp10:
      return change_pressure(0.1f);
    case cmd::kToolPressureDown1:
      return change_pressure(-0.01f);
    case cmd::kToolPressureDown10:
      return change_pressure(-0.1f);
    case cmd::kShowBitmapBrushDesigner:
      return OpenPane(kBitmapBrushDesignerPaneId, 0, 0, this, 0, nullptr);

    // ---- edit and selection ----
    case cmd::kUndo:
      notify(msg::kUndo, 0, this);
      return recorded(0);
    case cmd::kRedo:
      notify(msg::kRedo, 0, this);
      return recorded(0);
    case cmd::kCut:
      // Cut, copy and clear act on the current layer even when a context menu was opened on
      // another one.
      notify(kMessageCutLayer, ContextLayer(this, true), this);
      return recorded(0);
    case cmd::kCopy:
      notify(kMessageCopyLayer, ContextLayer(this, true), this);
      return recorded(0);
    case cmd::kPaste:
      notify(kMessagePasteLayer, 0, nullptr);
      return recorded(0);
    case cmd::kCropToSelection:
      notify(msg::kCropToSelection, 0, nullptr);
      return recorded(0);
    case cmd::kClear:
      notify(kMessageDeleteSelectionContent, ContextLayer(this, true), this);
      return recorded(0);
    case cmd::kDeselectAll:
      notify(msg::kDeselectAll, 0, this);
      return recorded(0);
    case cmd::kSelectAll:
      notify(msg::kSelectAll, 0, this);
      return recorded(0);
    case cmd::kInvertSelection:
      notify(msg::kInvertSelection, 0, this);
      return recorded(0);
    case cmd::kSelectLayerContents:
      notify(msg::kSelectLayerContents, 0, this);
      return recorded(0);

    // ---- the painting aids' saved sets ----
    case 0xB2DFA190u:  // "Save Guides"
    case 0xB2DFA191u:  // "Save Grid"
    case 0xB2DFA192u:  // "Save Perspective"
      // The three commands share one prompt; the id passed along tells it which set to save.
      return PromptSaveSet(id, vCString(), 0, 0);

    // ---- documents ----
    case cmd::kDocumentsPanel:
      return OpenPane(kDocumentsPaneId, 0, 0, this, 1, nullptr);
    case cmd::kNextDocument:
      // The parameter gives the direction, 0 or 1. Changing documents returns directly and is not
      // recorded.
      notify(msg::kCycleDocuments, 0, this);
      return kResultSuccess;
    case cmd::kPreviousDocument:
      notify(msg::kCycleDocuments, 1, this);
      return kResultSuccess;

    default:
      break;
  }
  ResultCode handled = kResultSuccess;
  // The second group is tried only when the first returns 0. Nonzero means the id was taken, and
  // handled then holds that group's own result, which may be a failure.
  if (RunViewCommand(id, sender, &handled) != 0 || RunAidCommand(id, sender, &handled) != 0) return handled;
  // The select-tool commands.
  const bool tool_row = (id >= 0xB2DFA072u && id <= 0xB2DFA083u) || (id >= 0xB2DFA086u && id <= 0xB2DFA089u);
  // The two ranges leave out 0xB2DFA084 and 0xB2DFA085, which are therefore not treated as tool
  // commands.
  if (tool_row) {
    const uint32_t tool = CommandToToolId(id);
    // An id inside the ranges that maps to no tool is an error, while an unknown id outside them
    // ends in success below.
    if (tool == kNoCommand) return kResultBadParameter;
    // The tool id is the operand itself, not an address.
    return run(cmd::kToolSelect, static_cast<int64_t>(tool), sender);
  }
  // Headings, separators and the commands of other groups do nothing here.
  return kResultSuccess;
}
