/*
 * Lets layer code run unchanged against fakes that it finds through the program's globals.
 * SetUpCanvas must come first, since it links the fakes and installs those globals; TearDown
 * removes them. A transform then runs in a loop: BeginSession stores the client callback, a test
 * edits the stored state and calls Phase, and the client's finish message goes through the
 * backbone to the canvas's layer manager. What happened on the way is read from counters and text
 * logs.
 */
#pragma once
// Test support for the layer messages and transforms: a real canvas whose
// view invalidations are counted, a transform overlay that records its
// sessions and lets a test drive the client callback through its phases, a
// script recorder and an undo manager that log their calls, and a backbone
// that hands the layer messages on to the front canvas's layer manager as the
// application's does. Only tests include this.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/canvas.h"
#include "app/canvas/renderer.h"
#include "app/layers/layer_manager.h"
#include "app/layers/layer_services.h"
#include "app/layers/layer_transform_services.h"
#include "framework/core/cmd_target.h"
#include "framework/core/mem_file.h"

namespace transform_test {

// The three view overrides count and do not call the base class, so a test sees that a redraw was
// asked for without needing a view.
class ViewCanvas : public CCanvas {
 public:
  void InvalidateViewRect(const Rect&) override { ++invalidations; }
  void RefreshView() override { ++refreshes; }
  void RedrawLayerTiles(CLayerBase*) override { ++redraws; }
  // The undo snapshot calls, the begins refused while refuseSnapshots is set
  // as the undo store refuses them while another snapshot is open.
  ResultCode BeginLayerSnapshot(int32_t type) override {
    // Logged before the refusal is decided, so a refused begin still shows: "begin;" alone when
    // refused, "begin;commit;" when accepted and committed.
    snapshots += "begin;";
    // A refusal skips the base class, so this call opens no snapshot.
    return refuseSnapshots ? kResultHandled : CCanvas::BeginLayerSnapshot(type);
  }
  ResultCode CommitLayerSnapshot() override {
    snapshots += "commit;";
    return CCanvas::CommitLayerSnapshot();
  }
  std::string snapshots;
  bool refuseSnapshots = false;
  int32_t invalidations = 0;
  int32_t refreshes = 0;
  int32_t redraws = 0;
};

class FakeOverlay : public CXFormOverlayServices {
 public:
  ResultCode BeginSession(const TransformState& s, TransformClientCallback cb, void* c, int32_t value) override {
    ++sessions;
    // The state is copied, so a test can edit it between phases, and each new session overwrites
    // the edits of the last one.
    state = s;
    callback = cb;
    client = c;
    clientValue = value;
    return kResultSuccess;
  }
  // Does nothing, so the callback and client stay stored and a test can send a further phase after
  // the end.
  void EndSession(void*, int32_t) override {}
  int32_t GetCopyIndex() override { return copyIndex; }
  int32_t MadeFreshCopy() override { return freshCopy; }
  void EndRendererSession() override {
    ++rendererSessionsEnded;
    // Drops the pending transform from the renderer. The pointer is null until SetUpCanvas sets
    // it.
    if (renderer != nullptr) renderer->dynamicRenderer.Reset();
  }
  // Nothing in this class lowers the count, so the answer stays 1 from the first session on.
  int32_t IsSessionActive() const override { return sessions > 0 ? 1 : 0; }
  // Calls the client as the overlay does at every change.
  ResultCode Phase(int32_t phase) { return callback(client, clientValue, 0, &state, phase); }

  int32_t sessions = 0;
  TransformState state;
  // Phase calls this without a check, so a session must have begun first. Tests assert the session
  // count before they send a phase.
  TransformClientCallback callback = nullptr;
  void* client = nullptr;
  int32_t clientValue = 0;
  // The layer index of the copy a session is said to have made. A test sets it by hand, as this
  // overlay makes no copies.
  int32_t copyIndex = 0;
  int32_t freshCopy = 0;
  int32_t rendererSessionsEnded = 0;
  CTN3Renderer* renderer = nullptr;
};

// Each entry is a word followed by the arguments worth checking, so a paper change on layer 0 with
// its image reads "paper 0 1". The names, settings and records themselves are not logged.
class FakeRecorder : public CLayerScriptRecorder {
 public:
  int32_t IsRecording() override { return recording; }
  int32_t IsPlaying() override { return playing; }
  ResultCode ScriptLayerName(int32_t index, const vCString&) override {
    calls.push_back("name " + std::to_string(index));
    return kResultSuccess;
  }
  ResultCode ScriptPaperChange(int32_t index, const PaperSettings&, int32_t withImage) override {
    calls.push_back("paper " + std::to_string(index) + " " + std::to_string(withImage));
    return kResultSuccess;
  }
  ResultCode RecordLayerTransform(int32_t index, const TransformRecord&) override {
    calls.push_back("transform " + std::to_string(index));
    return kResultSuccess;
  }
  void DropPendingEntry() override { calls.push_back("drop"); }
  // Off by default. A test that expects script entries turns it on before the action.
  int32_t recording = 0;
  int32_t playing = 0;
  std::vector<std::string> calls;
};

// Logs every call as one line.
class LoggingUndo : public CLayerUndoRecorder {
 public:
  void RecordLayerInsert(int32_t index, int32_t type) override { Log("insert", index, type); }
  void RecordSprayLayerInsert(int32_t index, int32_t type) override { Log("spray", index, type); }
  vCStream* BeginRecord(int32_t type, int32_t first, int32_t second) override {
    Log("begin", type, first, second);
    // The same stream is handed out each time, so a payload lasts only until the next BeginRecord.
    // The caller must not delete it.
    payload.Reset();
    return &payload;
  }
  // Succeeds without a log line, as do several calls below, so a test cannot tell from the log
  // that it was made.
  ResultCode CommitRecord() override { return kResultSuccess; }
  ResultCode WriteLayerToUndoRecord(CLayerBase*, vCStream*, vCProgress*) override { return kResultSuccess; }
  ResultCode RecordAllLayers(const vCArray<CLayerBase*>& layers, const TransformRecord&, vCProgress*) override {
    // Logs how many layers were passed, not which: one layer gives "allLayers 1".
    Log("allLayers", layers.count);
    return kResultSuccess;
  }
  ResultCode RecordLayersData(int32_t index, const vCArray<CLayerBase*>&) override {
    Log("layersData", index);
    return kResultSuccess;
  }
  ResultCode RecordLayerWithTransform(int32_t index, const TransformRecord&, vCProgress*) override {
    Log("layerWithTransform", index);
    return kResultSuccess;
  }
  void PopRecord() override { Log("pop"); }
  ResultCode RecordMergeDown(const LayerPairRecord&, CLayerBase*, CLayerBase*) override { return kResultSuccess; }
  ResultCode RecordFlatten(const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordMergeGroup(const LayerPairRecord&, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  ResultCode RecordGroupDeletion(int32_t, int32_t, const vCArray<CLayerBase*>&) override { return kResultSuccess; }
  void RecordLayerVisibility(int32_t index, const vCArray<CLayerBase*>&) override { Log("visibility", index); }
  ResultCode RecordRasterise(int32_t index) override {
    Log("rasterise", index);
    return kResultSuccess;
  }
  ResultCode RecordLayerGroup(int32_t opening, const vCArray<CLayerBase*>&) override {
    Log("group", opening);
    return kResultSuccess;
  }
  ResultCode RecordSurfaceSettings(const SurfaceSettings&, int32_t withImage) override {
    Log("surface", withImage);
    return kResultSuccess;
  }

  std::vector<std::string> calls;
  vCMemFile payload;

 private:
  // Appends each argument after a space, so Log("begin", 3, 0, 1) gives "begin 3 0 1" and
  // Log("pop") gives just "pop". The arguments must be types that std::to_string accepts.
  template <typename... Args>
  void Log(const char* what, Args... args) {
    std::string line = what;
    ((line += " " + std::to_string(args)), ...);
    calls.push_back(line);
  }
};

// Hands the layer messages to the front canvas's layer manager, answers the
// move tool's transform mode, and records every message it receives.
class RoutingBackbone : public vCCmdTarget, public CFrontDocumentLayerServices {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    // Recorded before it is handled, so messages sent while this one is being handled come after
    // it in the list. Only the low parameter is kept.
    messages.emplace_back(message, low);
    // With set at 0 this is a query: the two parameters together hold the address of the int32_t
    // that takes the answer.
    if (message == kMessageMoveToolTransformMode && set == 0) {
      *PointerFromParam<int32_t>(low, high) = transformMode;
      return kResultSuccess;
    }
    // Only the finish message is passed on. Anything else that gets this far is recorded and
    // answered with success.
    if (message == kMessageFinishTransform && canvas != nullptr) {
      return canvas->layerManager.HandleMessage(message, sender, low, high, set);
    }
    return kResultSuccess;
  }
  CLayerManagerCanvas* GetActiveCanvas() override { return canvas; }
  CLayerUndoRecorder* GetFrontUndoManager() override { return undo; }
  int32_t FillPerspectivePlane(CLayer*, CImNav16*, PerspectiveBlock*) override { return 0; }
  void ReleaseTransformOverlayFor(CLayer*) override {}
  CXFormOverlayServices* GetTransformOverlay() override { return overlay; }
  CLayerScriptRecorder* GetFrontScriptRecorder() override { return recorder; }

  // Counts from the start of the test, since nothing here clears the list.
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (const auto& m : messages) n += m.first == message ? 1 : 0;
    return n;
  }

  // These pointers are borrowed from the fixture, and are null until SetUpCanvas fills them in.
  CCanvas* canvas = nullptr;
  CLayerUndoRecorder* undo = nullptr;
  CXFormOverlayServices* overlay = nullptr;
  CLayerScriptRecorder* recorder = nullptr;
  int32_t transformMode = 0;
  std::vector<std::pair<uint32_t, int32_t>> messages;
};

// Takes every notice and shows nothing. Layer code often reports a refusal only here while
// returning success, so tests count notices to detect one.
class RecordingUI : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t, int32_t) override {
    messages.emplace_back(message, low);
    return kResultSuccess;
  }
  int32_t Count(uint32_t message) const {
    int32_t n = 0;
    for (const auto& m : messages) n += m.first == message ? 1 : 0;
    return n;
  }
  std::vector<std::pair<uint32_t, int32_t>> messages;
};

// A canvas of the size with its layer manager, the program's renderer, the
// overlay and the backbone installed for the length of a test.
class TransformFixture : public ::testing::Test {
 protected:
  void SetUpCanvas(int32_t w, int32_t h) {
    CProjectInfo project;
    project.width = w;
    project.height = h;
    // A failed ASSERT returns from this helper only. The globals below are then not installed, and
    // a test body that called it directly carries on.
    ASSERT_EQ(kResultSuccess, canvas.SetUp(project));
    backbone.canvas = &canvas;
    backbone.undo = &undo;
    backbone.overlay = &overlay;
    backbone.recorder = &recorder;
    // Lets the fake overlay reset the renderer's pending transform when a cancel ends the renderer
    // session.
    overlay.renderer = &renderer;
    SetGlobalBackbone(&backbone);
    SetGlobalUIManager(&ui);
    SetProgramRenderer(&renderer);
  }
  // Runs before the fixture's members are destroyed, so the globals never point at dead objects.
  // The perspective flag is global too and would otherwise carry over into the next test.
  void TearDown() override {
    SetProgramRenderer(nullptr);
    SetGlobalBackbone(nullptr);
    SetGlobalUIManager(nullptr);
    PerspectiveModeFlag = 0;
  }
  CLayerManager& manager() { return canvas.layerManager; }
  // For paint layers. Tests reach a layer whose type has been changed through manager().GetLayer
  // instead.
  CLayer* Layer(int32_t index) { return AsPaintLayer(manager().GetLayer(index)); }
  // Adds at the end of the list. The canvas starts with layer 0, so the first Add makes layer 1.
  void Add(LayerType type) { ASSERT_EQ(kResultSuccess, manager().CreateLayer(manager().GetLayerCount(), type)); }

  // Each test gets a new fixture, so counters and logs start out empty.
  ViewCanvas canvas;
  CTN3Renderer renderer;
  FakeOverlay overlay;
  FakeRecorder recorder;
  LoggingUndo undo;
  RoutingBackbone backbone;
  RecordingUI ui;
};

}  // namespace transform_test
