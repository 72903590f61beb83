#pragma once
// CScriptManager: the recorder and player of scripts of one document. This is
// its least form: it stays idle, so nothing is recorded or played, its tick
// does nothing and it answers no message. Recording and playback come with
// the script subsystem.
//
// Main thread only.
#include <cstdint>

#include "app/layers/layer_transform_services.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

#include "framework/core/geometry.h"

class CCanvas;
class CToolBase;
class vCStream;

// The script state word.
enum ScriptState : int32_t {
  kScriptIdle = 0,
  kScriptRecording = 1,
  kScriptRecordingPaused = 2,
  kScriptPlaying = 3,
  kScriptPlayingPaused = 4,
  kScriptStopped = 5,
  kScriptWaitingForPane = 6,
  kScriptWaitingForClick = 7,
  kScriptWaitingForSample = 8,
};

// It is also the recorder the layers, the canvas and the tracing image write
// their events to (CLayerScriptRecorder).
class CScriptManager : public vCCmdTarget, public CLayerScriptRecorder {
 public:
  CScriptManager() = default;
  ~CScriptManager() override = default;
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  virtual ScriptState GetState() const { return state_; }
  // Ends what the manager records or plays.
  virtual void Stop() { state_ = kScriptIdle; }
  // Waits for a pane the script shows (its input prompt, a note bubble):
  // the state before is remembered and the waiting state announced
  // (0xFF00117A). Nothing while it waits already.
  virtual void Pause();
  // With 1 back to the remembered state (announced when it changes); with
  // 0 the wait ends with the answer, announced as 9. Either way the
  // remembered state is then forgotten.
  virtual void Resume(int32_t flag);
  // One playback step, run by the backbone's tick for the front document.
  ResultCode Tick() { return kResultSuccess; }
  // Escape stops the annotation player and closes its file; none plays yet.
  virtual void StopAnnotationPlayer() {}
  // While recording: an event with the canvas's view.
  virtual ResultCode WriteCanvasXForm(CCanvas* /*canvas*/) { return kResultSuccess; }
  // The start of an event line: "Wait: " with the milliseconds since the
  // last event, then "\tEvType: Command".
  virtual void MakeEventPrefix(vCString& out);
  // Writes an event line to the script being recorded.
  virtual ResultCode WriteEventLine(const vCString& /*line*/) { return kResultSuccess; }
  // The fields of an event line from the index on: 16 for an index outside
  // the line or a field that does not read. An expression is a number or
  // YES/NO (TRUE/FALSE); a point is "(x, y)".
  ResultCode ReadIntegerField(int32_t* out, const vCString& line, int32_t index) const;
  ResultCode ReadNumberField(float* out, const vCString& line, int32_t index) const;
  ResultCode ReadExpressionField(float* out, const vCString& line, int32_t index) const;
  ResultCode ReadPointField(Vec2* out, const vCString& line, int32_t index) const;
  // While recording: an event with the tool's settings.
  ResultCode WriteToolSettings(CToolBase* /*tool*/) { return kResultSuccess; }
  // While recording: a command event of the command's name, with a parameter
  // of that type and value text, or without a parameter.
  virtual ResultCode WriteCommandEvent(const vCString& name, const vCString& type, const vCString& value) {
    (void)name;
    (void)type;
    (void)value;
    return kResultSuccess;
  }
  virtual ResultCode WriteCommandIdEvent(const vCString& name) {
    (void)name;
    return kResultSuccess;
  }
  // While recording: the removal of the stencil of that index.
  virtual ResultCode WriteDeleteFrisketEvent(int32_t stencil_index) {
    (void)stencil_index;
    return kResultSuccess;
  }
  // While recording: a layer (or, for -1, the painting) exported to the file,
  // its channels when asked; a picture imported as a layer (-1: as a new
  // painting) with its bytes; a tracing image with its bytes; a stencil
  // loaded, with its picture's bytes when it has one.
  virtual ResultCode RecordExportLayer(int32_t layer_index, const vCString& path, int32_t channels) {
    (void)layer_index;
    (void)path;
    (void)channels;
    return kResultSuccess;
  }
  virtual ResultCode RecordImportLayer(int32_t layer_index, vCStream* stream, const vCString& name) {
    (void)layer_index;
    (void)stream;
    (void)name;
    return kResultSuccess;
  }
  virtual ResultCode RecordLoadTraceImage(vCStream* stream) {
    (void)stream;
    return kResultSuccess;
  }
  virtual ResultCode RecordFrisketLoaded(vCCmdTarget* stencil, vCStream* stream) {
    (void)stencil;
    (void)stream;
    return kResultSuccess;
  }
  // While recording: the "TracingXForm" event of the tracing image's
  // placement.
  virtual ResultCode WriteTracingXForm(float scale, Point offset) {
    (void)scale;
    (void)offset;
    return kResultSuccess;
  }

  // ---- the layers' recorder ----
  int32_t IsRecording() override { return GetState() == kScriptRecording ? 1 : 0; }
  int32_t IsPlaying() override { return GetState() == kScriptPlaying ? 1 : 0; }
  ResultCode ScriptLayerName(int32_t /*index*/, const vCString& /*text*/) override { return kResultSuccess; }
  ResultCode ScriptPaperChange(int32_t /*index*/, const PaperSettings& /*settings*/, int32_t /*withImage*/) override {
    return kResultSuccess;
  }
  ResultCode RecordLayerTransform(int32_t /*index*/, const TransformRecord& /*record*/) override {
    return kResultSuccess;
  }
  void DropPendingEntry() override {}
  ResultCode RecordTracingTransform(float scale, Point offset) override { return WriteTracingXForm(scale, offset); }

 private:
  ScriptState state_ = kScriptIdle;
  ScriptState pausedFrom_ = kScriptIdle;
  uint32_t lastEventTime_ = 0;
};
