// Copying window pictures to an X window (run under tools/with_xvfb.sh or on
// a desktop; without a display every benchmark reports the skip).
//
//   BM_PresentFull/shm:1    a whole 1920 x 1080 window image, through MIT-SHM
//   BM_PresentFull/shm:0    the same with plain XPutImage
//   BM_PresentRect/shm:*    one 100 x 100 rectangle of it
//   BM_LayeredPalette       a 400 x 600 layered palette refreshed whole: its
//                           tree drawn, premultiplied and pushed
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/window_base.h"
#include "platform/backend.h"
#include "platform/windows.h"
#include "platform/x11/x11_windows.h"

namespace {

// One shown window for every benchmark of the run.
plat::WindowHandle Window(int32_t width, int32_t height) {
  // The static local starts the backend on the first call only and keeps the answer, so after a
  // failed start every later call returns null without another try.
  static bool started = plat::StartRealBackend();
  if (!started) return nullptr;
  plat::WindowHandle window = plat::CreateNativeWindow();
  plat::SetClientRect(window, {0, 0, width, height});
  plat::ShowNativeWindow(window, true);
  return window;
}

std::vector<uint32_t> Picture(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The product is taken first, then shifted, then cut to 32 bits; the OR forces the top byte to
  // FF. Pixel 0 is FF000000 and pixel 1 is FF9E3779, so neighbours differ while all stay opaque.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  return pixels;
}

void Present(benchmark::State& state, const plat::WindowRect& rect) {
  plat::WindowHandle window = Window(1920, 1080);
  if (window == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  plat::x11::SetSharedMemoryAllowed(state.range(0) != 0);
  // Without this check a server lacking the extension would have its results reported under the
  // shm:1 label.
  if (state.range(0) != 0 && !plat::x11::UsesSharedMemory()) {
    state.SkipWithError("the server offers no MIT-SHM");
    plat::DestroyNativeWindow(window);
    return;
  }
  const std::vector<uint32_t> pixels = Picture(1920, 1080);
  // The image refers to the vector's storage, so the vector has to stay alive and unresized until
  // the loop ends.
  const plat::WindowImage image{pixels.data(), 1920, 1080, 1920};
  for (auto _ : state) benchmark::DoNotOptimize(plat::PresentImage(window, image, &rect, 1));
  state.SetItemsProcessed(state.iterations() * (rect.right - rect.left) * (rect.bottom - rect.top));
  // The setting outlives this call, so it is put back for the benchmarks that run next.
  plat::x11::SetSharedMemoryAllowed(true);
  plat::DestroyNativeWindow(window);
}

void BM_PresentFull(benchmark::State& state) { Present(state, {0, 0, 1920, 1080}); }
void BM_PresentRect(benchmark::State& state) { Present(state, {700, 400, 800, 500}); }
BENCHMARK(BM_PresentFull)->ArgName("shm")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentRect)->ArgName("shm")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_LayeredPalette(benchmark::State& state) {
  CWindowBase window;
  window.SetWindowHandle(Window(400, 600));
  if (window.GetWindowHandle() == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  CBackdrop* backdrop = new CBackdrop;
  window.SetBackdrop(backdrop, 0);
  backdrop->SetSize(400, 600, 0);
  backdrop->SetLayered(1);
  backdrop->GetBackground().colour = 0xC0303050;
  for (int32_t i = 0; i < 24; ++i) {
    CCoWidget* button = new CCoWidget;
    button->SetColour(0x80FFFFFFu - static_cast<uint32_t>(i), 0);
    // Four columns and six rows at a pitch of 95: the last button, 23, sits at 295, 485 and ends
    // at 375, 565, inside the 400 x 600 backdrop.
    button->SetPosition(10 + (i % 4) * 95, 10 + (i / 4) * 95, 0);
    button->SetSize(80, 80, 0);
    button->SetVisible(1, 0);
    backdrop->AddChild(button, 0);
  }
  backdrop->SetReady();
  // No Refresh call follows, so the measured work is what InvalidateRect does itself when its
  // second argument is 1.
  for (auto _ : state) backdrop->InvalidateRect({0, 0, 400, 600}, 1);
  state.SetItemsProcessed(state.iterations() * 400 * 600);
  // The handle is read first because it is still needed after the backdrop is detached. Clearing
  // it last keeps the window object from holding a handle that has been destroyed.
  const plat::WindowHandle handle = window.GetWindowHandle();
  window.DetachBackdrop();
  plat::DestroyNativeWindow(handle);
  window.SetWindowHandle(nullptr);
}
BENCHMARK(BM_LayeredPalette)->Unit(benchmark::kMicrosecond);

}  // namespace
