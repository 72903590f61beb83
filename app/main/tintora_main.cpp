// The program's start: the real backend, the application object with its link
// to the UI manager, then the framework's entry routine, whose result is the
// exit code: the main window stays on the desktop until the user closes it.
#include <cstdio>

#include "app/core/kdw_app.h"
#include "app/features/feature_panes.h"
#include "app/main/ui_manager_bridge.h"
#include "app/script/script_interpreter.h"
#include "app/ui/bitmap_brush_services.h"
#include "app/ui/fill_tool_services.h"
#include "app/ui/script_manager_services.h"
#include "app/ui/gradient_services.h"
#include "framework/text_widgets/font_resource.h"
#include "framework/text_widgets/menu_text_painter.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/text_widgets/text_widget_classes.h"
#include "framework/ui/entry_routine.h"
#include "framework/ui/panel_widget_classes.h"
#include "platform/backend.h"
#include "platform/command_line.h"
#include "platform/events.h"

namespace {

// Without a desktop nothing could ever close the main window: the program
// starts up whole, says so and ends, which is also how scripts and tests
// without a display run it.
class CTintoraApp : public CKDWApp {
 public:
  explicit CTintoraApp(bool desktop) : desktop_(desktop) {}
  ResultCode StartUp(vCString command_line) override {
    // Reopening the restart painting takes it out of the per-user folder,
    // and a start that ends at once would then drop it unseen: without a
    // desktop it stays there, offered at the next start with one.
    if (!desktop_ && CleanCommandLine(command_line) == u"-rm") command_line = vCString();
    const ResultCode r = CKDWApp::StartUp(command_line);
    if (r != kResultSuccess || desktop_) return r;
    std::fputs("Tintora started, but no display could be opened (is DISPLAY set?), so it ends here.\n", stdout);
    std::fflush(stdout);
    Quit();
    return kResultSuccess;
  }

 private:
  bool desktop_;
};

}  // namespace

int main(int argc, char** argv) {
  plat::SetCommandLineArguments(argc, argv);
  const bool desktop = plat::StartRealBackend();
  // A session manager ends the program with a signal; it then finishes as
  // at the end of a session, keeping an unsaved painting for the next start.
  (void)plat::WatchSessionEndSignals();
  // The libraries above the framework's factory and fonts join them before
  // anything is built from the resource files.
  if (RegisterTextWidgetClasses() != kResultSuccess || RegisterPanelWidgetClasses() != kResultSuccess) {
    std::fputs("Tintora could not start: out of memory.\n", stderr);
    return 5;
  }
  if (StartFreeType() == kResultSuccess) BuildCoverageTables(1.0f);
  // The desktop's pop-up menus draw their texts with the program's renderer.
  InstallMenuTextPainter();
  // Every painting's script manager plays its scripts' statements with it.
  InstallScriptLanguage();
  // The adjustment dialogs join the pane factory.
  if (RegisterFeaturePanes() != kResultSuccess) {
    std::fputs("Tintora could not start: the adjustment dialogs could not be registered.\n", stderr);
    return 1;
  }
  int32_t result = 0;
  {
    CTintoraUIManagerBridge bridge;
    CTN3FillToolServices fillServices;
    CTN3BitmapBrushServices bitmapBrushServices;
    CTN3ScriptManagerServices scriptServices;
    CTN3GradientServices gradientServices;
    CTintoraApp app(desktop);
    app.SetUIManagerLink(&bridge);
    result = WinMain(nullptr, nullptr, nullptr, 1);
  }
  plat::StopWatchingSessionEndSignals();
  SetScriptLanguage(nullptr);
  RemoveMenuTextPainter();
  StopFreeType();
  plat::StopRealBackend();
  return result;
}
