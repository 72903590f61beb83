#include "platform/command_line.h"

#include <cstdio>

#include "platform/code_page.h"
#include "platform/posix/native_call_path.h"

namespace plat {
namespace {

std::vector<std::u16string>& Arguments() {
  static std::vector<std::u16string> arguments;
  return arguments;
}

}  // namespace

void SetCommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::u16string>& arguments = Arguments();
  arguments.clear();
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr) break;
    std::u16string argument;
    if (i == 0 || argv[i][0] == 0) {
      argument = Utf8ToWideString(argv[i], -1);
      for (char16_t& unit : argument)
        if (unit == u'/') unit = u'\\';
    } else if (!posix::ProgramPathFromNative(argv[i], argument)) {
      // A name the program's form can't hold exactly would come back as
      // another file's name, which a save would then write over.
      std::fprintf(stderr,
                   "Tintora leaves out \"%s\": a name with a backslash or with bytes that are no UTF-8 can't be "
                   "opened.\n",
                   argv[i]);
      continue;
    }
    arguments.push_back(std::move(argument));
  }
}

const std::vector<std::u16string>& CommandLineArguments() { return Arguments(); }

}  // namespace plat
