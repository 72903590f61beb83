// The brush bitmap picker over one category of 500 PNG pictures (8-bit grey,
// 256 x 256, 400 x 100 and 160 x 320 in turn), built from the program's own
// layouts on the headless backend:
//
//   BM_PaneGridRebuild   the whole grid rebuilt: every cell made from its
//                        layout, its picture decoded, fitted into the cell's
//                        picture box and copied in scaled, its name fitted
//   BM_PaneCell          one such cell, made and taken out again
//   BM_MagickThumbnail   the yardstick: ImageMagick (MagickWand) reading the
//                        same file and reducing it with its box filter to
//                        the same fitted size, its grey pixels read back
//
// Counters: cells is the grid's count; the ratio of BM_PaneCell to
// BM_MagickThumbnail is what a cell costs over decoding and scaling alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/resource_collection.h"
#include "app/ui/brush_bitmap_manager.h"
#include "app/ui/panes/brush_bitmap_pane.h"
#include "bench/bench_program_resources.h"
#include "bench/magick_psd_reader.h"
#include "bench/magick_thumbnail.h"
#include "framework/core/cmd_target.h"
#include "framework/core/folder_ref.h"
#include "framework/core/resource_pool.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/co_widget.h"
#include "platform/backend.h"
#include "platform/native_path.h"

namespace {

constexpr int32_t kPictures = 500;
struct Size {
  int32_t width;
  int32_t height;
};
constexpr Size kSizes[] = {{256, 256}, {400, 100}, {160, 320}};

std::u16string ProgramPath(const std::filesystem::path& path, bool folder) {
  std::u16string out(path.string().size() + 2, u'\0');
  (void)plat::FromNativePath(path.string().c_str(), -1, out.data(), static_cast<int32_t>(out.size()));
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return folder ? out + u"\\" : out;
}

// A soft round brush with a grain of its own: what brush bitmaps look like,
// so that the files compress as theirs do.
void PaintBrush(CImage8* picture, int32_t seed) {
  const int32_t w = picture->GetWidth();
  const int32_t h = picture->GetHeight();
  uint32_t noise = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = picture->GetPixels() + static_cast<size_t>(y) * picture->GetRowBytes();
    for (int32_t x = 0; x < w; ++x) {
      const float dx = (x - w / 2.0f) / (w / 2.0f);
      const float dy = (y - h / 2.0f) / (h / 2.0f);
      const float fall = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      noise = noise * 1664525u + 1013904223u;
      const float grain = 0.75f + 0.25f * static_cast<float>(noise >> 24) / 255.0f;
      row[x] = static_cast<uint8_t>(std::lround(255.0f * fall * grain));
    }
  }
}

struct Library {
  Library() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tintora-resource-pane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    std::filesystem::create_directories(root / "program");
    const std::filesystem::path category = root / "user/Brushes";
    std::filesystem::create_directories(category);
    for (int32_t i = 0; i < kPictures; ++i) {
      const Size size = kSizes[i % 3];
      CImage8 picture(size.width, size.height);
      if (picture.HasPixels() == 0) return;
      PaintBrush(&picture, i);
      const std::filesystem::path file = category / ("Brush " + std::to_string(1000 + i) + ".png");
      const vCFRef ref(vCString(ProgramPath(file, false).c_str()));
      if (SaveImageToFile(&ref, &picture, vCString(u"PNG"), nullptr) != kResultSuccess) return;
      files.push_back(file.string());
      sizes.push_back(size);
    }
    ready = true;
  }
  ~Library() {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::vector<std::string> files;
  std::vector<Size> sizes;
  bool ready = false;
};

CTN3ResourceCollection* g_collection = nullptr;

class BenchBitmapPane : public CTN5BrushBitmapPane {
 public:
  CTN3ResourceCollection* GetCollection() override { return g_collection; }
};

struct PaneWorld {
  PaneWorld() {
    plat::SelectBackend(plat::Backend::kHeadless);
    SetAppResourcePools(&pools);
    if (!resources.ready || !library.ready) return;
    const vCFolderRef builtin(vCString(ProgramPath(library.root / "program", true).c_str()));
    const vCFolderRef user(vCString(ProgramPath(library.root / "user", true).c_str()));
    collection.SetItemCheck(IsBrushBitmapFile);
    if (collection.Open(0, &owner, &builtin, &user, 0, -1) != kResultSuccess) return;
    g_collection = &collection;
    holder.SetSize(600, 800, 0);
    holder.SetVisible(1, 0);
    pane = new BenchBitmapPane();
    if (pane->Create(nullptr, &holder, 0, 0) != kResultSuccess) return;
    pane->GetRootWidget()->SetVisible(1, 0);
    CTN3ResourceCategory* brushes = collection.FindCategoryByName(vCString(u"Brushes"));
    if (brushes == nullptr || pane->SelectCategory(brushes->GetKey(), 0) != kResultSuccess) return;
    key = brushes->GetKey();
    ready = pane->CountItems() == kPictures;
  }
  ~PaneWorld() {
    if (pane != nullptr) pane->destroy(1);
    g_collection = nullptr;
    pools.Clear();
  }
  bench_resources::ProgramResources resources{false};
  Library library;
  CResourcePoolSet pools;
  vCCmdTarget owner;
  CTN3ResourceCollection collection;
  CCoWidget holder;
  BenchBitmapPane* pane = nullptr;
  int32_t key = -1;
  bool ready = false;
};

PaneWorld& World() {
  static PaneWorld world;
  return world;
}

bool Ready(benchmark::State& state) {
  if (World().ready) return true;
  state.SkipWithError("the pane or its pictures could not be made (build the program's resources first)");
  return false;
}

void BM_PaneGridRebuild(benchmark::State& state) {
  if (!Ready(state)) return;
  PaneWorld& world = World();
  for (auto _ : state) {
    (void)world.pane->RebuildItemGrid(world.key, 0);
    benchmark::DoNotOptimize(world.pane->CountCells());
  }
  state.counters["cells"] = world.pane->CountCells();
  state.SetItemsProcessed(state.iterations() * world.pane->CountCells());
}
BENCHMARK(BM_PaneGridRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaneCell(benchmark::State& state) {
  if (!Ready(state)) return;
  PaneWorld& world = World();
  CWidget* grid = world.pane->GetGridContent();
  int32_t index = 0;
  for (auto _ : state) {
    CWidget* cell = world.pane->BuildItemCell(world.key, index, grid, 0);
    if (cell == nullptr) {
      state.SkipWithError("a cell could not be made");
      return;
    }
    (void)grid->DeleteChild(cell, 0);
    index = (index + 1) % kPictures;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaneCell)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MagickThumbnail(benchmark::State& state) {
  if (!Ready(state)) return;
  PaneWorld& world = World();
  // The picture box of the cell's layout, as the pane fits into it.
  CWidget* cell = CreateWidgetByName(vCString(brush_bitmap_pane::kCellEntry), nullptr);
  CWidget* box = cell != nullptr ? cell->FindById(brush_bitmap_pane::kPicture) : nullptr;
  if (box == nullptr) {
    if (cell != nullptr) cell->destroy(1);
    state.SkipWithError("the cell's layout has no picture");
    return;
  }
  const int32_t box_width = box->GetWidth();
  const int32_t box_height = box->GetHeight();
  cell->destroy(1);
  // The items in the pane's order, each with the size it is fitted to.
  std::vector<std::string> paths;
  std::vector<brush_bitmap_pane::PictureFit> fits;
  for (int32_t i = 0; i < kPictures; ++i) {
    // The names are of one width: the pane lists them in the order made.
    const std::string name = "Brush " + std::to_string(1000 + i);
    if (world.pane->ItemAt(i)->ExtractName() != vCString(std::u16string(name.begin(), name.end()).c_str())) {
      state.SkipWithError("the pane lists its pictures in another order");
      return;
    }
    const Size size = world.library.sizes[static_cast<size_t>(i)];
    paths.push_back(world.library.files[static_cast<size_t>(i)]);
    fits.push_back(brush_bitmap_pane::FitPicture(box_width, box_height, size.width, size.height));
  }
  StartMagick();
  std::vector<uint8_t> pixels(static_cast<size_t>(box_width) * box_height);
  int32_t index = 0;
  for (auto _ : state) {
    const brush_bitmap_pane::PictureFit& fit = fits[static_cast<size_t>(index)];
    if (!MagickGreyThumbnail(paths[static_cast<size_t>(index)].c_str(), static_cast<size_t>(fit.width),
                             static_cast<size_t>(fit.height), pixels.data())) {
      state.SkipWithError("ImageMagick refused a picture");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
    index = (index + 1) % kPictures;
  }
  StopMagick();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MagickThumbnail)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
