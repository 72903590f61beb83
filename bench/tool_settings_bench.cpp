// The tool settings pane's rebuild when the tool changes, for the tool that
// lists the most properties (the clone brush: 16 records, 14 controls),
// built from the program's own resource files on the headless backend (the
// window a memory surface):
//
//   BM_ToolSettingsRebuild   the pane shown; each step is the notice that
//                            the tool changed: the header, then the stack
//                            made anew (the old controls and rows gone, one
//                            control per property made from its layout,
//                            filled with the tool's value, the pane resized)
//   BM_LayoutWidgetsOnly     the floor: the same layouts' widgets made from
//                            the resource file and added to rows of a
//                            content widget, then deleted; no control, no
//                            value, no tool
//
// Counters: controls is the number of controls a rebuild makes; the ratio of
// the two is what the pane's stack costs over making its widgets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/backbone.h"
#include "app/tools/base/tool_base.h"
#include "app/tools/base/tool_properties.h"
#include "app/ui/panes/tool_settings_pane.h"
#include "app/ui/ui_manager.h"
#include "bench/bench_program_resources.h"
#include "framework/core/file_types.h"
#include "framework/core/mem_file.h"
#include "framework/core/resource_file.h"
#include "framework/core/string_table.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/app_win.h"
#include "framework/ui/panel_widget_classes.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

constexpr int32_t kCloneBrushIndex = 23;
constexpr uint32_t kToolSelected = 0xFF000039u;

bench_resources::ProgramResources& SharedResources() {
  static bench_resources::ProgramResources resources(true);
  return resources;
}

// The backbone the pane asks: its current tool is the clone brush, which
// answers the property list and the values as the real backbone's current
// tool does.
class CloneBrushBackbone : public vCCmdTarget {
 public:
  CloneBrushBackbone() : tool_(factory_.ToolFactory(kCloneBrushIndex)) { SetGlobalBackbone(this); }
  ~CloneBrushBackbone() override {
    if (GetGlobalBackbone() == this) SetGlobalBackbone(nullptr);
    if (tool_ != nullptr) tool_->destroy(1);
  }
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override {
    void* record = PointerFromParam<void>(low, high);
    switch (message) {
      case 0xFF00003Bu:
        *static_cast<int32_t*>(record) = tool_ != nullptr ? tool_->GetToolId() : 0;
        return kResultSuccess;
      case 0xFF00110Cu:
        *static_cast<CToolBase**>(record) = tool_;
        return kResultSuccess;
      default:
        return tool_ != nullptr ? tool_->HandleMessage(message, sender, low, high, set) : kResultSuccess;
    }
  }
  CToolBase* Tool() const { return tool_; }

 private:
  CKDWBackbone factory_;
  CToolBase* tool_;
};

// The application, whose resource pools keep the lists and pictures the
// controls load, and the UI manager the pane registers with.
struct Manager {
  CAppWin app;
  CTN3UIManager ui;
  Manager() {
    SetAppUIManager(&ui);
    ui.SetPaneAnimation(0);
  }
  ~Manager() {
    ui.FlushClosedPanes();
    app.GetResourcePools().Clear();
    SetAppUIManager(nullptr);
  }
};

void BM_ToolSettingsRebuild(benchmark::State& state) {
  if (!SharedResources().ready) {
    state.SkipWithError("the program's resource files were not found (build the program first)");
    return;
  }
  Manager manager;
  CloneBrushBackbone backbone;
  CTN3ToolSettingsPane pane;
  pane.panelStateId = 0;
  pane.animate = 0;
  if (backbone.Tool() == nullptr) {
    state.SkipWithError("no clone brush");
    return;
  }
  const ResultCode made = pane.Create(&manager.ui, nullptr, 0, 0);
  const ResultCode shown = made == kResultSuccess ? pane.Show(0, 0, 0, 0, nullptr) : made;
  if (shown != kResultSuccess) {
    state.SkipWithError(("the pane could not be shown: " + std::to_string(shown)).c_str());
    return;
  }
  for (auto _ : state) {
    (void)pane.HandleMessage(kToolSelected, nullptr, backbone.Tool()->GetToolId(), 0, 1);
  }
  state.counters["controls"] = static_cast<double>(pane.GetPropertyControlCount());
  (void)pane.Dismiss(0, 0, 0);
}

void BM_LayoutWidgetsOnly(benchmark::State& state) {
  if (!SharedResources().ready) {
    state.SkipWithError("the program's resource files were not found (build the program first)");
    return;
  }
  // The layouts the clone brush's stack is made of, in its order.
  const std::vector<std::u16string> layouts = {
      u"PopupList", u"Slider", u"PropertySeparator", u"Slider", u"PropertySeparator", u"Slider", u"PropertySeparator",
      u"Toggle",    u"PropertySeparator", u"Toggle", u"Toggle", u"PropertySeparator", u"Toggle", u"Toggle"};
  CWidget content;
  (void)content.SetSize(280, 600, 0);
  content.SetVisible(1, 0);
  for (auto _ : state) {
    int32_t y = 0;
    for (const std::u16string& name : layouts) {
      auto* row = new CWidget();
      row->SetVisible(1, 0);
      (void)content.AddChild(row, 0);
      CWidget* widget = CreateWidgetByName(vCString(name.c_str()), nullptr);
      if (widget == nullptr) continue;
      (void)row->AddChild(widget, 0);
      (void)row->SetSize(280, widget->GetHeight(), 0);
      (void)row->SetY(y, 0);
      y += widget->GetHeight() + 10;
    }
    (void)content.DeleteAllChildren(0);
  }
  state.counters["controls"] = static_cast<double>(layouts.size());
}

BENCHMARK(BM_ToolSettingsRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutWidgetsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
