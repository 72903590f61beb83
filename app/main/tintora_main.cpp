// The program's start: the real backend, the application object with its link
// to the UI manager, then the framework's entry routine, whose result is the
// exit code.
#include <cstdio>

#include "app/core/kdw_app.h"
#include "app/main/ui_manager_bridge.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/entry_routine.h"
#include "framework/ui/panel_widget_classes.h"
#include "platform/backend.h"
#include "platform/command_line.h"

namespace {

// The windows of this system are still records in memory that the desktop
// does not show: a program left running could never be closed. Until the
// desktop shows them, the program starts up whole, says so and ends.
class CTintoraApp : public CKDWApp {
 public:
  ResultCode StartUp(vCString command_line) override {
    const ResultCode r = CKDWApp::StartUp(command_line);
    if (r != kResultSuccess) return r;
    std::fputs("Tintora started: resources, language, UI manager and main window are ready, but the desktop "
               "cannot show windows yet, so it ends here.\n",
               stdout);
    std::fflush(stdout);
    Quit();
    return kResultSuccess;
  }
};

}  // namespace

int main(int argc, char** argv) {
  plat::SetCommandLineArguments(argc, argv);
  (void)plat::StartRealBackend();
  // The libraries above the framework's factory and fonts join them before
  // anything is built from the resource files.
  if (RegisterTextWidgetClasses() != kResultSuccess || RegisterPanelWidgetClasses() != kResultSuccess) {
    std::fputs("Tintora could not start: out of memory.\n", stderr);
    return 5;
  }
  if (StartFreeType() == kResultSuccess) BuildCoverageTables(1.0f);
  int32_t result = 0;
  {
    CTintoraUIManagerBridge bridge;
    CTintoraApp app;
    app.SetUIManagerLink(&bridge);
    result = WinMain(nullptr, nullptr, nullptr, 1);
  }
  StopFreeType();
  plat::StopRealBackend();
  return result;
}
