// The layer pane over a real layer list of a 4000 x 3000 painting: the whole
// list rebuilt as a new list (0xFF001001) makes it, with 100 and 500 layers
// (each row made from its layout, its thumbnail drawn, its marks asked for),
// and one row's thumbnail refreshed after a stroke of 300 x 200 pixels on its
// layer. Both must stay under one frame (16 ms) at 100 layers.
//
// The pane is built from the program's own resource files, in a widget of
// the benchmark's, on the headless backend.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>

#include "app/canvas/canvas.h"
#include "app/cells/paint_cell_nav.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "app/layers/project_info.h"
#include "app/ui/panes/layer_pane.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/file_types.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/panel_widget_classes.h"
#include "platform/backend.h"

namespace {

constexpr uint32_t kLayersChanged = 0xFF001001u;
constexpr uint32_t kLayerPainted = 0xFF001087u;

bool OpenResourceFile(const char* name, vCMemFile& file, ResourceFileIndex& index) {
  std::ifstream in(std::string(TINTORA_RESOURCES_DIR) + "/" + name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  file.WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.Rewind();
  return index.Read(&file) == kResultSuccess;
}

// The backbone as the pane meets it: the painting's description, and the
// layer manager for every layer message.
class LayerBackbone : public vCCmdTarget {
 public:
  LayerBackbone(CCanvas* canvas, CProjectInfo* painting) : canvas_(canvas), painting_(painting) {}
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    if (message == 0xFF000005u) {
      if (auto* out = PointerFromParam<CProjectInfo*>(low, high)) *out = painting_;
      return kResultSuccess;
    }
    if (sender == &canvas_->layerManager) return kResultSuccess;  // its own notices
    return canvas_->layerManager.HandleMessage(message, sender, low, high, set);
  }

 private:
  CCanvas* canvas_;
  CProjectInfo* painting_;
};

// A painting of the number of layers, the pane over it.
struct PaneWorld {
  explicit PaneWorld(int32_t layers) : painting(4000, 3000, vCString(u"Bench"), vCString(), nullptr) {
    plat::SelectBackend(plat::Backend::kHeadless);
    SetAppResourcePools(&pools);
    StartFreeType();
    BuildCoverageTables(1.0f);
    RegisterTextWidgetClasses();
    RegisterPanelWidgetClasses();
    BuildCodecTypeLists();
    opened = OpenResourceFile("system.vrf", main_file, main_index) &&
             OpenResourceFile("images_x1.vimf", image_file, image_index);
    SetAppResourceFiles({&main_file, &main_index, &image_file, &image_index});
    canvas.SetUp(painting);
    for (int32_t i = 1; i < layers; ++i) canvas.layerManager.AddLayer(0, 0, kLayerTypePaint, -1, 0);
    SetGlobalBackbone(&backbone);
    holder.SetSize(400, 600, 0);
    holder.SetVisible(1, 0);
    pane = new CTN3LayerPane();
    if (opened && pane->Create(nullptr, &holder, 0, 0) == kResultSuccess) {
      pane->GetRootWidget()->SetVisible(1, 0);
      pane->RebuildRows(0, 1);
    }
  }
  ~PaneWorld() {
    pane->destroy(1);
    SetGlobalBackbone(nullptr);
    pools.Clear();
    SetAppResourceFiles({});
    ClearCodecTypeLists();
    StopFreeType();
  }
  CResourcePoolSet pools;
  CProjectInfo painting;
  CCanvas canvas;
  LayerBackbone backbone{&canvas, &painting};
  vCMemFile main_file;
  ResourceFileIndex main_index;
  vCMemFile image_file;
  ResourceFileIndex image_index;
  bool opened = false;
  CCoWidget holder;
  CTN3LayerPane* pane = nullptr;
};

void RebuildAfterNewList(benchmark::State& state) {
  PaneWorld world(static_cast<int32_t>(state.range(0)));
  if (!world.opened) {
    state.SkipWithError("the resource files were not built");
    return;
  }
  for (auto _ : state) {
    world.pane->HandleMessage(kLayersChanged, nullptr, 1, 0, 1);
    benchmark::DoNotOptimize(world.pane->GetRowButtons().count);
  }
  state.counters["rows"] = world.pane->GetRowButtons().count;
}
BENCHMARK(RebuildAfterNewList)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void RowAfterStroke(benchmark::State& state) {
  PaneWorld world(static_cast<int32_t>(state.range(0)));
  if (!world.opened) {
    state.SkipWithError("the resource files were not built");
    return;
  }
  const int32_t index = world.canvas.layerManager.GetLayerCount() / 2;
  CLayer* layer = AsPaintLayer(world.canvas.layerManager.GetLayer(index));
  const Rect stroke{1800, 1400, 2100, 1600};
  {
    CPaintCellNav nav(layer->GetCells(), &stroke);
    const CPaintCell cell{0xFF8040C0u, 0, 0, 0};
    nav.FillCells(&cell);
  }
  for (auto _ : state) {
    layer->AddPreviewDirty(stroke);
    world.pane->HandleMessage(kLayerPainted, nullptr, index, 0, 1);
  }
}
BENCHMARK(RowAfterStroke)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
