// Script files played into a small painting with a tool that lays no
// dabs: the text reader, the header and its playback scale, the field
// readers, the stroke blocks, the data blocks, the replay of every stroke
// through the tool's pen events and of the command events into the
// painting, within a statement budget. An input
// that begins with FF FE is UTF-16 text as it stands; any other is 8-bit
// text, a character a byte, so that mutations stay readable lines.
#include <cstdio>
#include <memory>
#include <string>

#include "app/canvas/canvas.h"
#include "app/document/script_manager.h"
#include "app/layers/project_info.h"
#include "app/script/script_interpreter.h"
#include "app/tools/base/tool_base.h"
#include "framework/core/path.h"
#include "fuzz/fuzz_script_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"
#include "platform/folders.h"

namespace {

constexpr int32_t kStatementBudget = 4000;

// The tool base's whole stroke (points, smoothing, segments, the walk along
// them) without painting anything.
class DablessTool final : public CToolBase {
 public:
  ResultCode RebuildBrush() override { return kResultSuccess; }
  float GetMinSize() override { return 1.0f; }
  float GetMaxSize() override { return 10.0f; }
  float GetDabSpacing(float) override { return 1.0f; }
  void PaintDab(CPaintCell*, int32_t, const Vec2*, float, int32_t) override {}
};

// The backbone as far as a replay asks it: the tool, the canvas and the
// front painting's size.
class ReplayBackbone final : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    void* record = reinterpret_cast<void*>(static_cast<intptr_t>(JoinParam(low, high)));
    if (set != 0 || record == nullptr) return kResultSuccess;
    if (message == script_msg::kCurrentTool) *static_cast<CToolBase**>(record) = tool;
    if (message == script_msg::kCurrentCanvas) *static_cast<CCanvas**>(record) = canvas;
    if (message == script_msg::kFrontProjectInfo) *static_cast<CProjectInfo**>(record) = project;
    return kResultSuccess;
  }
  CToolBase* tool = nullptr;
  CCanvas* canvas = nullptr;
  CProjectInfo* project = nullptr;
};

fuzz::ScriptFile g_script;
ReplayBackbone g_backbone;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartHeadless();
  InstallScriptLanguage();
  SetGlobalBackbone(&g_backbone);
  g_script.Place(u"script_stroke_fuzz.tsc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_script.Write(data, size);
  {
    CProjectInfo project;
    project.width = 96;
    project.height = 64;
    auto canvas = std::make_unique<CCanvas>();
    if (canvas->SetUp(project) != kResultSuccess) return 0;
    DablessTool tool;
    canvas->currentTool = &tool;
    g_backbone.tool = &tool;
    g_backbone.canvas = canvas.get();
    g_backbone.project = &project;
    CurrentPlaybackScale = PlaybackScale();
    {
      CScriptManager manager;
      // Half the inputs are played scaled onto the painting.
      manager.scaleToPainting = static_cast<int32_t>(size % 2);
      const vCFRef script(g_script.ProgramPath());
      if (manager.LoadScript(&script) == kResultSuccess && manager.Play(0) == kResultSuccess) {
        // The program's ticks, each as far as its own budget or the next
        // wait; the waits pass at once.
        for (int32_t n = 0; n < kStatementBudget && manager.GetState() == kScriptPlaying; ++n) {
          (void)manager.PlaybackTick();
          if (manager.GetState() == kScriptPlayingPaused) (void)manager.SetPaused(0);
          plat::ManualClock::Advance(manager.wait.length > 1000 ? 1000 : manager.wait.length + 1);
        }
      }
      (void)manager.Stop();
    }
    g_backbone.tool = nullptr;
    g_backbone.canvas = nullptr;
    g_backbone.project = nullptr;
    canvas->currentTool = nullptr;
  }
  CurrentPlaybackScale = PlaybackScale();
  g_script.Remove();
  fuzz::ForgetReports();
  return 0;
}
