#include "framework/ui/entry_routine.h"

#include "framework/ui/app_win.h"
#include "platform/command_line.h"
#include "platform/faults.h"

namespace {

// How long a fault may take to keep the painting: a painting of many large
// layers writes in seconds; a keeper still at work after this has hung on
// what the fault left behind.
constexpr unsigned kFaultKeepSeconds = 30;

// The fault's last chance to keep an unsaved painting for the next start, as
// the end of a session keeps it.
void KeepRestartStateOnFault() {
  if (CAppBase* app = GetApp()) (void)app->WriteRestartState(0);
}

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
  // The desktop session offers no restart registration. A fault runs the
  // keeper; the process then ends as the system ends it.
  const bool keeping = plat::InstallFaultKeeper(&KeepRestartStateOnFault, kFaultKeepSeconds);
  const std::vector<std::u16string>& arguments = plat::CommandLineArguments();
  vCString joined;
  if (!arguments.empty()) {
    joined = JoinCommandLine(arguments);
  } else if (command_line != nullptr) {
    joined.AssignNarrow(command_line);
  }
  const int32_t result = app->Run(instance, previous_instance, joined, show_state);
  if (keeping) plat::RemoveFaultKeeper();
  return result;
}
