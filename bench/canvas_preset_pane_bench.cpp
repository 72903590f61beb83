// The canvas preset pane's grid rebuilt over a category of 50 presets, built
// from the program's own resource files on the headless backend:
//
//   BM_CanvasPresetPaneRebuild   the pane shown; each step rebuilds the grid:
//                                50 cells made from their layout, each preset
//                                file read, its paper applied to the pane's
//                                one preview canvas and rendered into the
//                                cell's thumbnail, the name fitted
//   BM_PresetRenderOnly          the floor: the same 50 files read, applied
//                                and rendered into a picture of the
//                                thumbnail's size on one preview canvas, no
//                                pane, no cells
//
// Counters: cells (or renders) per step; the ratio of the two is what the
// pane's cells cost over the renders they need.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/canvas/proxy_canvas.h"
#include "app/canvas/renderer.h"
#include "app/document/resource_collection.h"
#include "app/layers/paper_settings.h"
#include "app/layers/project_info.h"
#include "app/ui/canvas_preset.h"
#include "app/ui/panes/canvas_preset_pane.h"
#include "app/ui/pods/tool_preview.h"
#include "app/ui/ui_manager.h"
#include "bench/bench_program_resources.h"
#include "framework/core/file_stream.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/ui/app_win.h"
#include "platform/native_path.h"

namespace {

constexpr int32_t kPresets = 50;

// The program's strings with the fixed ones (the preset file's header) added.
bench_resources::ProgramResources& SharedResources() {
  static bench_resources::ProgramResources resources(true);
  static const bool fixed = [] {
    vCMemFile file;
    return resources.ready && bench_resources::ProgramResources::Fill("Languages/ImmutableStrings.vsf", file) &&
           resources.strings.LoadFromStream(&file, 0) == kResultSuccess;
  }();
  if (!fixed) resources.ready = false;
  return resources;
}

// The program's form of a native path.
vCString ProgramPath(const std::filesystem::path& native, bool folder) {
  const std::string text = native.string() + (folder ? "/" : "");
  std::u16string out(text.size() + 1, u'\0');
  if (plat::FromNativePath(text.c_str(), -1, out.data(), static_cast<int32_t>(out.size())) <= 0) return vCString();
  return vCString(out.c_str());
}

// 50 presets of different paper colours in one category folder.
struct PresetFolder {
  std::filesystem::path root;
  CTN3ResourceCollection collection;
  vCCmdTarget owner;
  bool ready = false;
  PresetFolder() {
    root = std::filesystem::temp_directory_path() / ("canvas-preset-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "user/Papers");
    std::filesystem::create_directories(root / "program");
    CImage8 grain(64, 64);
    for (int32_t i = 0; i < kPresets; ++i) {
      PaperSettings paper;
      paper.colour = 0xFF000000u | static_cast<uint32_t>(i * 0x050301);
      paper.grainImage = &grain;
      SurfaceSettings surface;
      vCFile file;
      const vCFRef path(ProgramPath(root / "user/Papers" / ("paper " + std::to_string(i) + ".cpr"), false));
      if (file.Open(&path, kFileAccessWrite) != kResultSuccess ||
          WriteCanvasPresetFile(&file, &paper, &surface) != kResultSuccess) {
        return;
      }
    }
    collection.SetItemCheck([](vCStream*, CTN3ResourceCategory*) -> int32_t { return 1; });
    vCFolderRef builtin(ProgramPath(root / "program", true));
    vCFolderRef user(ProgramPath(root / "user", true));
    ready = collection.Open(0, &owner, &builtin, &user, 0, -1) == kResultSuccess &&
            collection.FindCategoryByName(vCString(u"Papers")) != nullptr;
  }
  ~PresetFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  int32_t Key() { return collection.FindCategoryByName(vCString(u"Papers"))->GetKey(); }
};

class FolderCanvasPane : public CTN3CanvasPane {
 public:
  explicit FolderCanvasPane(CTN3ResourceCollection* collection) : collection_(collection) {}
  CTN3ResourceCollection* GetCollection() override { return collection_; }

 private:
  CTN3ResourceCollection* collection_;
};

struct Manager {
  CAppWin app;
  CTN3UIManager ui;
  CTN3Renderer renderer;
  Manager() {
    // The manager takes a string table of its own: the program's go back.
    SetGlobalStringTable(&SharedResources().strings);
    SetAppUIManager(&ui);
    ui.SetPaneAnimation(0);
    (void)renderer.SetUpLights();
    SetProgramRenderer(&renderer);
  }
  ~Manager() {
    ui.FlushClosedPanes();
    app.GetResourcePools().Clear();
    SetProgramRenderer(nullptr);
    SetAppUIManager(nullptr);
  }
};

void BM_CanvasPresetPaneRebuild(benchmark::State& state) {
  if (!SharedResources().ready) {
    state.SkipWithError("the program's resource files were not found (build the program first)");
    return;
  }
  Manager manager;
  PresetFolder folder;
  if (!folder.ready) {
    state.SkipWithError("the presets could not be written");
    return;
  }
  FolderCanvasPane pane(&folder.collection);
  pane.animate = 0;
  const ResultCode made = pane.Create(&manager.ui, nullptr, 0, 0);
  const ResultCode shown = made == kResultSuccess ? pane.Show(0, 0, 0, 0, nullptr) : made;
  if (shown != kResultSuccess || pane.SelectCategory(folder.Key(), 0) != kResultSuccess) {
    state.SkipWithError(("the pane could not be shown: " + std::to_string(shown)).c_str());
    return;
  }
  for (auto _ : state) (void)pane.RebuildItemGrid(folder.Key(), 0);
  state.counters["cells"] = static_cast<double>(pane.CountCells());
  (void)pane.Dismiss(0, 0, 0);
}

void BM_PresetRenderOnly(benchmark::State& state) {
  if (!SharedResources().ready) {
    state.SkipWithError("the program's resource files were not found (build the program first)");
    return;
  }
  Manager manager;
  PresetFolder folder;
  if (!folder.ready) {
    state.SkipWithError("the presets could not be written");
    return;
  }
  InstallToolPreviewHost();
  CProxyCanvas canvas;
  canvas.previewColour = canvas_preset_pane::kPreviewBackground;
  CProjectInfo project(canvas_preset_pane::kPreviewWidth, canvas_preset_pane::kPreviewHeight, vCString(), vCString(),
                       nullptr);
  const int64_t param = ParamFromPointer(&project);
  if (canvas.AttachStandalone() != kResultSuccess ||
      canvas.HandleMessage(0xFF000002u, nullptr, ParamLow(param), ParamHigh(param), 1) != kResultSuccess) {
    state.SkipWithError("no preview canvas");
    return;
  }
  CTN3ResourceCategory* category = folder.collection.FindCategoryByKey(folder.Key());
  (void)category->ScanFolder(0);
  CImage thumbnail(100, 68);
  for (auto _ : state) {
    for (int32_t i = 0; i < category->GetItemCount(); ++i) {
      CTN3CanvasPreset preset;
      if (preset.LoadFromFile(*category->GetItemAt(i)) != kResultSuccess) continue;
      PaperSettings paper = *preset.GetPaper();
      paper.surface = preset.GetSurface();
      (void)canvas.ApplyPaperSettings(paper);
      (void)canvas.RenderPaperSample(Vec2{75.0f, 0.0f}, &thumbnail, canvas_preset_pane::kSampleColour);
    }
  }
  state.counters["renders"] = static_cast<double>(category->GetItemCount());
}

BENCHMARK(BM_CanvasPresetPaneRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetRenderOnly)->Unit(benchmark::kMillisecond);

}  // namespace
