// A full-window background paint, 1920 x 1080, in each of its forms.
#include <benchmark/benchmark.h>

#include "framework/imaging/gradient.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/backdrop_background.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// The benchmark argument is one of these values, cast back from state.range(0), so a report names
// the form by number: kRadial shows as form:4.
enum Form { kColour, kTile, kVertical, kLinear, kRadial, kTileLinear };

void BM_BackdropBackground(benchmark::State& state) {
  const Form form = static_cast<Form>(state.range(0));
  CBackdropBackground background;
  if (form == kTile || form == kTileLinear) {
    CImage* tile = new CImage(16, 16);
    CImNav(tile).Fill(0xFF405060u);
    background.SetImage(tile);
  }
  if (form != kColour && form != kTile) {
    CGradient* ramp = new CGradient(0x00000000u, 0xFF203040u);
    ramp->AddPoint(0x80FF8000u, 0.5f);
    background.SetGradient(ramp);
    background.gradient_opacity = 200;
    // Only the two linear forms get a nonzero angle; kVertical and kRadial share angle 0 and
    // differ in the radial flag alone.
    background.gradient_angle = form == kLinear || form == kTileLinear ? 0.125f : 0.0f;
    background.radial = form == kRadial ? 1 : 0;
  }
  // One window serves the whole run and is not cleared between iterations, so a later draw starts
  // from what the last one left.
  CImage window(kWidth, kHeight);
  for (auto _ : state) {
    benchmark::DoNotOptimize(background.Draw({0, 0, kWidth, kHeight}, kWidth, kHeight, &window));
    benchmark::ClobberMemory();
  }
  // iterations() is 64-bit and comes first, so the whole product is too; one iteration counts
  // 2,073,600 pixels.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_BackdropBackground)
    ->ArgName("form")
    ->Arg(kColour)
    ->Arg(kTile)
    ->Arg(kVertical)
    ->Arg(kLinear)
    ->Arg(kRadial)
    ->Arg(kTileLinear)
    ->Unit(benchmark::kMillisecond);

}  // namespace
