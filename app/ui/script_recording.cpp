// The command events written while a script records: a plain command by its
// name, a command with a parameter by its name, the parameter's type word and
// its value text, so that playback can run the command again. Nothing is
// written unless the first document's script manager records. Also what
// script playback and the script panes ask of the UI manager.
#include <cstdarg>

#include "app/canvas/highlight_overlays.h"
#include "app/core/transform_overlay.h"
#include "app/document/document.h"
#include "app/document/script_manager.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/panes/bubble_annotation_pane.h"
#include "app/ui/panes/pane.h"
#include "app/ui/spotlight_editor.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"

namespace {

constexpr CommandId kLastMainCommand = 0xB2DFA19Bu;
constexpr CommandId kLoadStencilFromStream = 0xB2DFA215u;
constexpr CommandId kFileImportFromStream = 0xB2DFA217u;
constexpr int32_t kScriptInputPane = 140300;
constexpr uint32_t kScriptInputFailedText = 0xB2D060A3u;
constexpr uint32_t kScriptEvent = 0xFF00117Cu;
constexpr uint32_t kPaneNotMadeText = 0xB2D05ED7u;
constexpr uint32_t kTransformOverlayQuery = 0xFF001152u;

// Views that playback sets up itself.
constexpr CommandId kNeverRecorded[] = {
    0xB2DFA095u,  // "Canvas Zoom In"
    0xB2DFA096u,  // "Canvas Zoom Out"
    0xB2DFA0A3u,  // "Rotate 90 Clockwise"
    0xB2DFA0A4u,  // "Rotate 90 Anticlockwise"
    0xB2DFA0A5u,  // "Rotate 180"
};

vCString Formatted(int32_t size, const char16_t* format, ...) {
  char16_t buffer[32] = {};
  va_list args;
  va_start(args, format);
  FormatWideV(buffer, size < 32 ? size : 32, format, args);
  va_end(args);
  return vCString(buffer);
}

// The highlight the backbone's transform overlay draws on the canvas.
CCanvasHighlightOverlayManager* CanvasHighlight(CTN3UIManager* manager) {
  CXFormOverlayManager* overlay = nullptr;
  if (ui_backbone::Ask(manager, kTransformOverlayQuery, &overlay) != kResultSuccess || overlay == nullptr) return nullptr;
  return &overlay->GetHighlight();
}

void Write(CTN3UIManager* manager, CommandId id, const char16_t* type, const vCString& value) {
  CScriptManager* script = manager->GetRecordingScriptManager();
  if (script == nullptr) return;
  script->WriteCommandEvent(GetCommandName(id), vCString(type), value);
}

}  // namespace

CScriptManager* CTN3UIManager::GetFrontScriptManager() {
  CDocument* front = FrontDocument();
  return front != nullptr ? front->scriptManager : nullptr;
}

CScriptManager* CTN3UIManager::GetRecordingScriptManager() {
  CScriptManager* script = GetFrontScriptManager();
  return script != nullptr && script->GetState() == kScriptRecording ? script : nullptr;
}

void CTN3UIManager::RecordCommand(CommandId id) {
  CScriptManager* script = GetRecordingScriptManager();
  if (script == nullptr) return;
  for (CommandId never : kNeverRecorded) {
    if (never == id) return;
  }
  script->WriteBareCommandEvent(GetCommandName(id));
}

void CTN3UIManager::RecordCommandUInt32(CommandId id, uint32_t value) {
  Write(this, id, u"uint32", Formatted(16, u"%u", value));
}

void CTN3UIManager::RecordCommandInt32(CommandId id, int32_t value) {
  Write(this, id, u"int32", Formatted(16, u"%d", value));
}

void CTN3UIManager::RecordCommandReal(CommandId id, float value) {
  Write(this, id, u"real", Formatted(30, u"%g", static_cast<double>(value)));
}

void CTN3UIManager::RecordCommandPixel(CommandId id, uint32_t colour) {
  // "0x0" and eight digits: the zero keeps the top digit from being read as
  // a sign.
  Write(this, id, u"Pixel", vCString::FormatHex32(colour));
}

void CTN3UIManager::RecordCommandFlag(CommandId id, int32_t flag) {
  Write(this, id, u"flag", vCString(flag != 0 ? u"true" : u"false"));
}

void CTN3UIManager::RecordLayerTwoOp(CommandId id, uint32_t a, uint32_t b) {
  Write(this, id, u"LayerTwoOp", Formatted(32, u"%u, %u", a, b));
}

void CTN3UIManager::RecordLayerProp(CommandId id, uint32_t index, float value) {
  Write(this, id, u"LayerProp", Formatted(32, u"%u, %g", index, static_cast<double>(value)));
}

// ---- services of script playback ----

ResultCode CTN3UIManager::RunStreamCommandByName(const vCString& name, vCStream* data) {
  const CommandId id = FindCommandIdByName(name);
  if (id <= kLastMainCommand) return kResultSuccess;
  // The stencil command takes its stream inside a request. The file import
  // takes a file, which a script's data block is not: a script naming it
  // must not have its bytes read as one.
  if (id == kFileImportFromStream) return kResultSuccess;
  if (id == kLoadStencilFromStream) {
    StencilLoadRequest request;
    request.stream = data;
    const int64_t address = ParamFromPointer(&request);
    return RunStreamCommand(id, ParamLow(address), ParamHigh(address));
  }
  const int64_t address = ParamFromPointer(data);
  return RunStreamCommand(id, ParamLow(address), ParamHigh(address));
}

ResultCode CTN3UIManager::ShowScriptInputPane(const vCString& text, const vCArray<void*>& items) {
  CTN3ScriptInputPaneData data(text, items);
  CTN5Pane* pane = GetPane(kScriptInputPane, this, 1, nullptr);
  const int64_t address = ParamFromPointer(&data);
  if (pane == nullptr || pane->Show(1, 1, ParamLow(address), ParamHigh(address), this) != kResultSuccess) {
    ReportErrorText(kResultCreateFailed, kScriptInputFailedText);
    if (CScriptManager* script = GetFrontScriptManager()) script->EndInputWait(1);
  }
  return kResultSuccess;
}

ResultCode CTN3UIManager::ShowBubbleAnnotation(const CTN3BubbleAnnotationData* note) {
  CScriptManager* script = GetFrontScriptManager();
  if (note == nullptr || script == nullptr) return kResultBadParameter;
  auto* pane = new CTN3BubbleAnnotationPane(*note);
  if (pane == nullptr) return kResultCreateFailed;
  if (pane->Create(this, nullptr, 0, 0) != kResultSuccess || panes_.Add(pane) != kResultSuccess) {
    pane->destroy(1);
    ReportErrorText(kResultCreateFailed, kPaneNotMadeText);
    return kResultSuccess;
  }
  if (note->wait != 0) script->BeginWaitForPane();
  if (pane->Show(1, 1, 0, 0, this) != kResultSuccess) {
    // A waiting note that never showed holds nothing up.
    if (note->wait != 0) script->EndInputWait(1);
    (void)pane->Dismiss(0, 0, 0);
    ReportErrorText(kResultCreateFailed, kPaneNotMadeText);
  }
  return kResultSuccess;
}

ResultCode CTN3UIManager::NotifyScriptEvent(int64_t value) {
  SendToUIManagerFlagged(kScriptEvent, this, ParamLow(value), ParamHigh(value));
  return kResultSuccess;
}

void CTN3UIManager::SetRecordingObject(vCCmdTarget* object) {
  if (object == recording_object_) return;
  delete recording_object_;
  recording_object_ = object;
}

ResultCode CTN3UIManager::ReleaseRecordingObject() {
  SetRecordingObject(nullptr);
  return kResultSuccess;
}

ResultCode CTN3UIManager::StartCanvasHighlight(Vec2 point, float size, uint32_t colour) {
  if (CCanvasHighlightOverlayManager* highlight = CanvasHighlight(this)) {
    (void)highlight->StartHighlight(size, colour, 1, point.x, point.y);
  }
  return kResultSuccess;
}

ResultCode CTN3UIManager::EndCanvasHighlight() {
  // A highlight that is not shown, or fades already, is left as it is.
  if (CCanvasHighlightOverlayManager* highlight = CanvasHighlight(this)) (void)highlight->StartFade();
  return kResultSuccess;
}

ResultCode CTN3UIManager::ShowSpotlightEditor(const CTN3SpotlightData* request) {
  auto* editor = dynamic_cast<CTN3SpotlightAnnotationEditor*>(spotlight_editor_);
  ResultCode code = kResultSuccess;
  if (editor == nullptr) {
    editor = new CTN3SpotlightAnnotationEditor(dynamic_cast<CWidget*>(GetDelegate()));
    if (editor == nullptr) {
      ReportErrorText(kResultOutOfMemory, kPaneNotMadeText);
      return kResultSuccess;
    }
    spotlight_editor_ = editor;
    code = editor->Create();
  }
  if (code == kResultSuccess) code = editor->Start(request);
  if (code != kResultSuccess) {
    if (spotlight_editor_ == editor) spotlight_editor_ = nullptr;
    editor->destroy(1);
    ReportErrorText(code, kPaneNotMadeText);
  }
  return kResultSuccess;
}

void CTN3UIManager::ReleaseSpotlightEditor(CTN3UIBaseObject* editor) {
  if (editor == nullptr) return;
  if (spotlight_editor_ == editor) spotlight_editor_ = nullptr;
  for (int32_t i = 0; i < closed_panes_.count; ++i) {
    if (closed_panes_.data[i] == editor) return;
  }
  if (closed_panes_.Add(editor) != kResultSuccess) editor->destroy(1);
}
