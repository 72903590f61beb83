// The fill tool on a 4000 x 3000 painting, beside ImageMagick's flood fill
// of the same picture in the same run.
//
// The picture: opaque white, with 400 black rings (hard-edged, 4 cells
// thick) and a grid of black lines every 500 cells, each line broken by gaps
// of 2 to 6 cells. The seed lies in the white at (250, 250), inside the
// grid's top-left square and clear of every ring.
//
// BM_FloodFill: one flood colour fill from the seed (tolerance 0.5, soft
// edge on, gap level 0: the plain search, then the colour application), on
// the painting with 1 layer and with 5 (the four upper ones empty, so each
// fill first merges all five), inline and on every processor.
// BM_MagickFloodFill: MagickFloodfillPaintImage, which `-draw "color x,y
// floodfill"` runs, on the same picture from the same seed with a fuzz of
// half the colour range. On this two-colour picture both tolerances take
// exactly the same cells; the cells counter shows it.
// BM_GapClosingFill: the same fill at gap levels 2 and 30: the gap levels
// of the whole painting, then the search confined by them.
// BM_GradientFill: the whole canvas with the gradient of three stops (red,
// green and blue, straight lines between them) along a pen line of 2000
// cells across the rows, linear, radial and angular, on every processor,
// and linear inline; slanted:1 the linear one along a line at 45 degrees
// (2000 cells across and down), whose colours change along the rows too.
// BM_PixmanLinearGradient, BM_CairoLinearGradient: the same gradient (the
// same stops and line, padded at its ends) composited OVER an opaque picture
// of the same size by pixman and by cairo, on one processor. Across the
// rows, every row of a linear gradient is the same: pixman (and cairo
// through it) makes it once and copies it, as the fill tool does.
// BM_SmallFill: a colour and a linear gradient fill of a small plain
// painting (16 to 256 cells a side), inline and on every processor: the
// size below which the fill's passes stay on the calling thread.
// BM_TextureFill: the whole canvas with a 256 x 256 texture at scale 1 and
// at 0.25 (sampled from the texture's Gaussian pyramid).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/paint_layer.h"
#include "app/tools/base/dab_test_support.h"
#include "app/tools/gradient/gradient.h"
#include "app/tools/painting/fill/fill_services.h"
#include "app/tools/painting/fill/fill_tool.h"
#include "bench/magick_flood_fill.h"
#include "bench/magick_psd_reader.h"
#include "framework/core/colour_record.h"
#include "framework/core/job_group.h"
#include "framework/imaging/gaussian_pyramid.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "platform/system_info.h"
#include "platform/work_pool.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr float kTolerance = 0.5f;
constexpr int32_t kSeed = 250;

int32_t Processors() { return std::max(1, plat::ProcessorCount()); }

void UseWorkers(int32_t workers) {
  MultithreadingEnabled = workers > 1 ? 1 : 0;
  WorkerCount = std::max(workers, 1);
  plat::SetWorkPoolThreadCount(std::max(workers, 1));
}

// The picture as 32-bit pixels.
CImage* MakePicture() {
  auto* picture = new CImage(kWidth, kHeight);
  CImNav nav(picture);
  nav.Fill(0xFFFFFFFFu);
  uint32_t random = 12345;
  const auto next = [&random](uint32_t range) {
    random = random * 1103515245u + 12345u;
    return (random >> 8) % range;
  };
  for (int32_t ring = 0; ring < 400; ++ring) {
    const auto cx = static_cast<int32_t>(next(kWidth));
    const auto cy = static_cast<int32_t>(next(kHeight));
    const auto r = static_cast<int32_t>(15 + next(105));
    for (int32_t y = std::max(0, cy - r - 4); y <= std::min(kHeight - 1, cy + r + 4); ++y) {
      for (int32_t x = std::max(0, cx - r - 4); x <= std::min(kWidth - 1, cx + r + 4); ++x) {
        const int32_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 >= r * r && d2 < (r + 4) * (r + 4)) nav.GetRow(y)[x] = 0xFF000000u;
      }
    }
  }
  for (int32_t at = 500; at < kWidth; at += 500) {
    for (int32_t t = 0; t < 3; ++t) {
      for (int32_t k = 0; k < kWidth; ++k) {
        const bool gap = k % 97 < static_cast<int32_t>(2 + (k / 97) % 5);
        if (!gap && at < kHeight) nav.GetRow(at + t)[k] = 0xFF000000u;
        if (!gap && k < kHeight) nav.GetRow(k)[at + t] = 0xFF000000u;
      }
    }
  }
  // The seed stays clear of the rings.
  for (int32_t y = kSeed - 40; y < kSeed + 40; ++y)
    for (int32_t x = kSeed - 40; x < kSeed + 40; ++x) nav.GetRow(y)[x] = 0xFFFFFFFFu;
  return picture;
}

CImage& Picture() {
  static CImage* picture = MakePicture();
  return *picture;
}

// The backbone's current colour, which each fill changes.
class Backbone : public vCCmdTarget {
 public:
  ResultCode HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t set) override {
    if (message == kMessageCurrentColourRecord && set == 0) SetColourFromARGB(*PointerFromParam<ColourRecord>(low, high), colour);
    return kResultSuccess;
  }
  uint32_t colour = 0xFFFF0000u;
};

// The red, green and blue stops of the gradient.
constexpr float kStopColours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
constexpr float kLineFrom = 1000.0f;
constexpr float kLineTo = 3000.0f;
constexpr float kLineRow = 1500.0f;
// The slanted line's rows.
constexpr float kSlantFrom = 500.0f;
constexpr float kSlantTo = 2500.0f;

struct GradientLine {
  float x0, y0, x1, y1;
};
GradientLine LineOf(bool slanted) {
  return slanted ? GradientLine{kLineFrom, kSlantFrom, kLineTo, kSlantTo} : GradientLine{kLineFrom, kLineRow, kLineTo, kLineRow};
}

CTNGradient ThreeStops() {
  CTNGradient gradient;
  gradient.SetSmoothness(0.0f);
  for (int32_t i = 0; i < 3; ++i) {
    CTNGradientPoint stop;
    stop.location = 0.5f * static_cast<float>(i);
    stop.kind = kStopOwnColour;
    SetStopColour(stop, kStopColours[i][0], kStopColours[i][1], kStopColours[i][2]);
    gradient.AddColourStop(stop);
  }
  return gradient;
}

// The gradient, as the program's services hand it to the fill tool, and the
// texture with its pyramid.
class Services : public CFillToolServices {
 public:
  void* GetCurrentGradient() override { return &gradient; }
  int32_t GradientColourAt(float t, int32_t reverse, ColourRecord* out) override {
    const GradientColour c = gradient.Evaluate(t, reverse);
    out->red = c.red;
    out->green = c.green;
    out->blue = c.blue;
    out->alpha = c.opacity;
    return 1;
  }
  CTNGradient gradient = ThreeStops();
  CImage* GetFillTexture() override { return &texture; }
  CImageBase* GetFillTextureLevel(double scale) override { return pyramid.GetLevelForScale(scale); }

  Services() : texture(256, 256) {
    CImNav nav(&texture);
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x)
        nav.GetRow(y)[x] = 0xFF000000u | static_cast<uint32_t>((x * 7) & 255) << 16 |
                           static_cast<uint32_t>((y * 5) & 255) << 8 | static_cast<uint32_t>((x ^ y) & 255);
    pyramid.Build(&texture);
  }
  CImage texture;
  CGaussianPyramid pyramid;
};

Backbone& TheBackbone() {
  static auto* backbone = [] {
    auto* b = new Backbone;
    SetGlobalBackbone(b);
    return b;
  }();
  return *backbone;
}
Services& TheServices() {
  static auto* services = [] {
    auto* s = new Services;
    SetFillToolServices(s);
    return s;
  }();
  return *services;
}

// The painting with the picture on its first layer and `layers` - 1 empty
// layers above, the current layer the first.
std::unique_ptr<dab_test::Surface> MakePainting(int32_t layers) {
  auto surface = std::make_unique<dab_test::Surface>(kWidth, kHeight);
  CImNav picture(&Picture());
  surface->cells->CopyFromImage(&picture);
  for (int32_t i = 1; i < layers; ++i) surface->canvas.layerManager.CreateLayer(i, kLayerTypePaint);
  surface->canvas.layerManager.SetCurrentLayer(0);
  return surface;
}

struct Fill {
  explicit Fill(dab_test::Surface& painting) : surface(painting) {
    TheBackbone();
    TheServices();
    tool.canvas = &surface.canvas;
    tool.tolerance = kTolerance;
    tool.gapLevel = 0;
  }
  // One stroke step at the point; the fill colour changes each time, so
  // that every fill takes the same cells from a seed of another colour.
  void At(float x, float y) {
    TheBackbone().colour = TheBackbone().colour == 0xFFFF0000u ? 0xFF0000FFu : 0xFFFF0000u;
    tool.currentState.point.x = x;
    tool.currentState.point.y = y;
    Rect changed;
    benchmark::DoNotOptimize(tool.StrokeContinue(&surface.target, &changed));
    surface.canvas.ResetDirtySpans();
  }
  int64_t CellsOfTheColour() {
    int64_t count = 0;
    CPaintCellNav cells(surface.Map());
    for (int32_t y = 0; y < kHeight; ++y) {
      cells.BeginRow(y);
      for (int32_t x = 0; x < kWidth; ++x) {
        const CPaintCell* cell = cells.Next();
        count += cell != nullptr && cell->colour == TheBackbone().colour ? 1 : 0;
      }
    }
    return count;
  }
  dab_test::Surface& surface;
  CFillTool tool;
};

// {layers, workers (0 every processor, 1 inline)}
void BM_FloodFill(benchmark::State& state) {
  const auto layers = static_cast<int32_t>(state.range(0));
  UseWorkers(state.range(1) == 0 ? Processors() : 1);
  auto painting = MakePainting(layers);
  Fill fill(*painting);
  for (auto _ : state) fill.At(kSeed, kSeed);
  state.counters["cells"] = static_cast<double>(fill.CellsOfTheColour());
  state.counters["cells_per_second"] =
      benchmark::Counter(state.counters["cells"] * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloodFill)->ArgsProduct({{1, 5}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MagickFloodFill(benchmark::State& state) {
  StartMagick();
  // ImageMagick takes BGRA bytes: the program's 0xAARRGGBB in memory order.
  CImNav nav(&Picture());
  std::vector<uint8_t> bgra(static_cast<size_t>(kWidth) * kHeight * 4);
  for (int32_t y = 0; y < kHeight; ++y)
    std::copy_n(reinterpret_cast<const uint8_t*>(nav.GetRow(y)), kWidth * 4, bgra.data() + static_cast<size_t>(y) * kWidth * 4);
  MagickPicture* picture = MagickPictureFromBgra(bgra.data(), kWidth, kHeight);
  if (picture == nullptr) {
    state.SkipWithError("ImageMagick did not take the picture");
    StopMagick();
    return;
  }
  bool red = false;
  for (auto _ : state) {
    red = !red;
    if (!MagickFloodFill(picture, kSeed, kSeed, kTolerance, red ? "#FF0000" : "#0000FF")) {
      state.SkipWithError("ImageMagick refused the fill");
      break;
    }
  }
  state.counters["cells"] = static_cast<double>(MagickCountColour(picture, red ? 255 : 0, 0, red ? 0 : 255));
  state.counters["cells_per_second"] =
      benchmark::Counter(state.counters["cells"] * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  FreeMagickPicture(picture);
  StopMagick();
}
BENCHMARK(BM_MagickFloodFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// {gap level}, on every processor.
void BM_GapClosingFill(benchmark::State& state) {
  UseWorkers(Processors());
  auto painting = MakePainting(1);
  Fill fill(*painting);
  fill.tool.gapLevel = static_cast<int32_t>(state.range(0));
  for (auto _ : state) fill.At(kSeed, kSeed);
  state.counters["cells"] = static_cast<double>(fill.CellsOfTheColour());
}
BENCHMARK(BM_GapClosingFill)->Arg(2)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// {gradient type, workers (0 every processor, 1 inline), slanted}.
void BM_GradientFill(benchmark::State& state) {
  UseWorkers(state.range(1) == 0 ? Processors() : 1);
  auto painting = MakePainting(1);
  Fill fill(*painting);
  fill.tool.fillMode = 1;
  fill.tool.gradientType = static_cast<int32_t>(state.range(0));
  const GradientLine line = LineOf(state.range(2) != 0);
  fill.tool.startSample = dab_test::At(line.x0, line.y0);
  fill.tool.endSample = dab_test::At(line.x1, line.y1);
  for (auto _ : state) fill.At(line.x1, line.y1);
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GradientFill)
    ->ArgNames({"type", "workers", "slanted"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// {side, mode (0 colour, 1 linear gradient), workers (0 every processor,
// 1 inline)}: a fill of a small plain painting of side x side cells, all of
// which it takes, where bands may cost more than they share.
void BM_SmallFill(benchmark::State& state) {
  const auto side = static_cast<int32_t>(state.range(0));
  UseWorkers(state.range(2) == 0 ? Processors() : 1);
  dab_test::Surface painting(side, side);
  CImage white(side, side);
  CImNav(&white).Fill(0xFFFFFFFFu);
  CImNav picture(&white);
  painting.cells->CopyFromImage(&picture);
  Fill fill(painting);
  fill.tool.fillMode = static_cast<int32_t>(state.range(1));
  fill.tool.startSample = dab_test::At(0.0f, 0.0f);
  fill.tool.endSample = dab_test::At(static_cast<float>(side), static_cast<float>(side));
  const float middle = static_cast<float>(side) / 2.0f;
  for (auto _ : state) fill.At(middle, middle);
  state.counters["workers"] = static_cast<double>(WorkerCount);
}
BENCHMARK(BM_SmallFill)
    ->ArgNames({"side", "mode", "workers"})
    ->ArgsProduct({{16, 64, 128, 192, 256}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The destination of the peers: the picture's pixels, opaque.
std::vector<uint32_t> PeerPicture() {
  CImNav nav(&Picture());
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) std::copy_n(nav.GetRow(y), kWidth, pixels.data() + static_cast<size_t>(y) * kWidth);
  return pixels;
}

void BM_PixmanLinearGradient(benchmark::State& state) {
  std::vector<uint32_t> pixels = PeerPicture();
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  pixman_gradient_stop_t stops[3];
  for (int32_t i = 0; i < 3; ++i) {
    stops[i].x = pixman_double_to_fixed(0.5 * i);
    stops[i].color = {static_cast<uint16_t>(kStopColours[i][0] * 0xFFFF), static_cast<uint16_t>(kStopColours[i][1] * 0xFFFF),
                      static_cast<uint16_t>(kStopColours[i][2] * 0xFFFF), 0xFFFF};
  }
  const GradientLine line = LineOf(state.range(0) != 0);
  const pixman_point_fixed_t from{pixman_double_to_fixed(line.x0), pixman_double_to_fixed(line.y0)};
  const pixman_point_fixed_t to{pixman_double_to_fixed(line.x1), pixman_double_to_fixed(line.y1)};
  pixman_image_t* gradient = pixman_image_create_linear_gradient(&from, &to, stops, 3);
  pixman_image_set_repeat(gradient, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, gradient, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  pixman_image_unref(gradient);
  pixman_image_unref(target);
}
BENCHMARK(BM_PixmanLinearGradient)->ArgName("slanted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoLinearGradient(benchmark::State& state) {
  std::vector<uint32_t> pixels = PeerPicture();
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
  cairo_t* cr = cairo_create(surface);
  const GradientLine line = LineOf(state.range(0) != 0);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(line.x0, line.y0, line.x1, line.y1);
  for (int32_t i = 0; i < 3; ++i) {
    cairo_pattern_add_color_stop_rgb(gradient, 0.5 * i, kStopColours[i][0], kStopColours[i][1], kStopColours[i][2]);
  }
  cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, gradient);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  for (auto _ : state) {
    cairo_paint(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoLinearGradient)->ArgName("slanted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// {texture scale x 100}, on every processor.
void BM_TextureFill(benchmark::State& state) {
  UseWorkers(Processors());
  auto painting = MakePainting(1);
  Fill fill(*painting);
  fill.tool.fillMode = 2;
  // The slider value s of the scale 0.2 + 3.8 s.
  fill.tool.textureScale = (static_cast<float>(state.range(0)) / 100.0f - 0.2f) / 3.8f;
  fill.tool.startSample = dab_test::At(100.0f, 100.0f);
  fill.tool.endSample = dab_test::At(100.0f, 100.0f);
  for (auto _ : state) fill.At(100.0f, 100.0f);
  state.counters["cells_per_second"] = benchmark::Counter(
      static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextureFill)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
