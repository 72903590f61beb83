// A pane of 40 controls, built from the program's own resource file, on the
// headless backend (the window a memory surface):
//
//   BM_PaneOpenAndFirstDraw  the pane made (frame, title bar, content, the
//                            controls bound, its own window), shown without
//                            a fade, drawn once whole, then closed
//   BM_PaneFrameRedraw       the shown pane's window drawn again whole
//   BM_TreeRedraw            the floor: a backdrop of the same size holding
//                            the same widgets (the frame, the title bar, 40
//                            buttons with their labels) and nothing of a
//                            pane, drawn whole
//
// Counters: widgets is the number of widgets drawn; the ratio of the two
// redraws is what the pane costs over its widgets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "bench/bench_program_resources.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/panel_widget_classes.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget_resource.h"

namespace {

// Any id of the pane factory's table: the pane's content comes from its layout.
constexpr int32_t kPaneId = 124800;
constexpr int32_t kButtonResource = 155026;
constexpr int32_t kControls = 40;
constexpr int32_t kColumns = 5;

// The content grows to hold the buttons: five across, eight down.
void PlaceButton(CWidget* button, int32_t i) {
  (void)button->SetPosition(8 + (i % kColumns) * 104, 8 + (i / kColumns) * 30, 0);
}

class FortyControlPane : public CTN5Pane {
 public:
  FortyControlPane() {
    paneId = kPaneId;
    panelStateId = 0;
    animate = 0;
    hasOptionsButton = 1;
  }
  ResultCode Build(int32_t, int32_t) override {
    (void)contentWidget->SetSize(8 + kColumns * 104, 8 + (kControls / kColumns) * 30, 0);
    for (int32_t i = 0; i < kControls; ++i) {
      CRoRectWidget* button = CRoRectWidget::New(kButtonResource, nullptr, nullptr);
      if (button == nullptr || contentWidget->AddChild(button, 0) != kResultSuccess) return kResultCreateFailed;
      PlaceButton(button, i);
      button->AddEventMask(button->GetEventMask(), 1);
      if (AddPushButton(button, 1000 + i, 0, -1) == nullptr) return kResultCreateFailed;
    }
    return kResultSuccess;
  }
};

// Made, shown and laid into its window; null when it cannot be.
FortyControlPane* OpenPane() {
  auto* pane = new FortyControlPane();
  if (pane->Create(nullptr, nullptr, 0, 0) != kResultSuccess || pane->Show(0, 0, 0, 0, nullptr) != kResultSuccess) {
    delete pane;
    return nullptr;
  }
  // The headless window takes its new size at once; the desktop tells the
  // window, which sizes its backdrop to it.
  CPaletteWindow* window = pane->GetWindow();
  const Rect client = window->GetClientScreenRect();
  window->Resize(client.Width(), client.Height());
  return pane;
}

bench_resources::ProgramResources& SharedResources() {
  static bench_resources::ProgramResources resources(false);
  return resources;
}

// The UI manager the pane registers with, published while it lives.
struct Manager {
  CTN3UIManager ui;
  Manager() {
    SetAppUIManager(&ui);
    ui.SetPaneAnimation(0);
  }
  ~Manager() {
    ui.FlushClosedPanes();
    SetAppUIManager(nullptr);
  }
};

void BM_PaneOpenAndFirstDraw(benchmark::State& state) {
  if (!SharedResources().ready) {
    state.SkipWithError("the program's resource files were not found (build the program first)");
    return;
  }
  Manager manager;
  int32_t widgets = 0;
  for (auto _ : state) {
    FortyControlPane* pane = OpenPane();
    if (pane == nullptr) {
      state.SkipWithError("the pane could not be made");
      return;
    }
    benchmark::DoNotOptimize(pane->GetWindow()->GetBackdrop()->Refresh());
    widgets = pane->GetRootWidget()->CountWidgets();
    (void)pane->Dismiss(0, 0, 0);
    delete pane;
  }
  state.counters["widgets"] = widgets;
  state.counters["controls"] = kControls;
}

void BM_PaneFrameRedraw(benchmark::State& state) {
  if (!SharedResources().ready) {
    state.SkipWithError("the program's resource files were not found (build the program first)");
    return;
  }
  Manager manager;
  FortyControlPane* opened = OpenPane();
  if (opened == nullptr) {
    state.SkipWithError("the pane could not be made");
    return;
  }
  FortyControlPane& pane = *opened;
  CBackdrop* backdrop = pane.GetWindow()->GetBackdrop();
  (void)backdrop->Refresh();
  const Rect whole{0, 0, backdrop->GetWidth(), backdrop->GetHeight()};
  for (auto _ : state) {
    backdrop->InvalidateRect(whole, 0);
    benchmark::DoNotOptimize(backdrop->Refresh());
  }
  state.counters["widgets"] = pane.GetRootWidget()->CountWidgets();
  state.SetItemsProcessed(state.iterations() * backdrop->GetWidth() * backdrop->GetHeight());
  (void)pane.Dismiss(0, 0, 0);
  delete opened;
}

void BM_TreeRedraw(benchmark::State& state) {
  if (!SharedResources().ready) {
    state.SkipWithError("the program's resource files were not found (build the program first)");
    return;
  }
  // The pane's size, so that both draw the same pixels.
  Manager manager;
  FortyControlPane* pane = OpenPane();
  if (pane == nullptr) {
    state.SkipWithError("the pane could not be made");
    return;
  }
  const int32_t width = pane->GetWindow()->GetBackdrop()->GetWidth();
  const int32_t height = pane->GetWindow()->GetBackdrop()->GetHeight();
  const int32_t pane_widgets = pane->GetRootWidget()->CountWidgets();
  (void)pane->Dismiss(0, 0, 0);
  delete pane;

  CBackdrop backdrop;
  if (backdrop.SetSize(width, height, 0) != kResultSuccess) {
    state.SkipWithError("no window image");
    return;
  }
  backdrop.SetReady();
  CRoRectWidget* frame = CRoRectWidget::New(kPaneFrameResource, nullptr, nullptr);
  CCoWidget* title = NewCoWidget(kPaneTitleBarId, nullptr, nullptr);
  CWidget* content = NewWidget(kPaneId, nullptr, nullptr);
  if (frame == nullptr || title == nullptr || content == nullptr) {
    state.SkipWithError("the frame could not be made");
    return;
  }
  (void)backdrop.AddChild(frame, 0);
  (void)frame->SetPosition(kPaneWindowMargin, kPaneWindowMargin, 0);
  (void)frame->SetSize(width - 2 * kPaneWindowMargin, height - 2 * kPaneWindowMargin, 0);
  (void)frame->AddChild(title, 0);
  (void)frame->AddChild(content, 0);
  content->SetVisible(1, 0);
  (void)content->SetPosition(0, kPaneTopBand, 0);
  (void)content->SetSize(8 + kColumns * 104, 8 + (kControls / kColumns) * 30, 0);
  for (int32_t i = 0; i < kControls; ++i) {
    CRoRectWidget* button = CRoRectWidget::New(kButtonResource, nullptr, nullptr);
    if (button == nullptr) break;
    (void)content->AddChild(button, 0);
    PlaceButton(button, i);
  }
  frame->SetVisible(1, 0);
  (void)backdrop.Refresh();
  const Rect whole{0, 0, width, height};
  for (auto _ : state) {
    backdrop.InvalidateRect(whole, 0);
    benchmark::DoNotOptimize(backdrop.Refresh());
  }
  state.counters["widgets"] = frame->CountWidgets();
  state.counters["pane_widgets"] = pane_widgets;
  state.SetItemsProcessed(state.iterations() * width * height);
}

BENCHMARK(BM_PaneOpenAndFirstDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaneFrameRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
