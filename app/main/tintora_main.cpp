// The program's start: the real backend, the application object, then the
// framework's entry routine, whose result is the exit code.
#include <cstdio>

#include "framework/ui/app_win.h"
#include "framework/ui/entry_routine.h"
#include "platform/backend.h"
#include "platform/command_line.h"

namespace {

// The application object of this program. The painting screen comes with the
// application core; until then the start-up has no main window to open, says
// so and quits, and the run ends normally.
class CTintoraApp : public CApp {
 public:
  ResultCode StartUp(vCString) override {
    std::fputs(
        "Tintora started, but it has no main window to show yet: the painting screen comes with the "
        "application core.\n",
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
  int32_t result = 0;
  {
    CTintoraApp app;
    result = WinMain(nullptr, nullptr, nullptr, 1);
  }
  plat::StopRealBackend();
  return result;
}
