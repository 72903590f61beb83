#include "framework/ui/entry_routine.h"

#include "framework/ui/app_win.h"
#include "platform/command_line.h"

namespace {

const vCString& TrimSet() {
  static const vCString set(u"\t \n\r");
  return set;
}

}  // namespace

vCString JoinCommandLine(const std::vector<std::u16string>& arguments) {
  vCString joined;
  for (size_t i = 1; i < arguments.size(); ++i) {
    vCString argument(arguments[i].c_str());
    argument.TrimSet(TrimSet());
    joined += vCString(u" \"");
    joined += argument;
    joined += vCString(u"\"");
  }
  joined.TrimSet(TrimSet());
  return joined;
}

int32_t WinMain(void* instance, void* previous_instance, const char* command_line, int32_t show_state) {
  CAppWin* app = dynamic_cast<CAppWin*>(GetApp());
  if (app == nullptr) return -1;
  // The system offers neither an unhandled-fault filter nor a restart
  // registration that could be used safely here: a fatal signal's handler may
  // only do async-signal-safe work, and closing the tablet and writing the
  // restart painting are not. A fault ends the process as the system decides.
  const std::vector<std::u16string>& arguments = plat::CommandLineArguments();
  vCString joined;
  if (!arguments.empty()) {
    joined = JoinCommandLine(arguments);
  } else if (command_line != nullptr) {
    joined.AssignNarrow(command_line);
  }
  return app->Run(instance, previous_instance, joined, show_state);
}
