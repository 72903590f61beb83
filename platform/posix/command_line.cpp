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

std::u16string FromUtf8(const char* text) {
  std::u16string out;
  const int32_t needed = Utf8ToWide(text, -1, nullptr, 0);
  if (needed <= 1) return out;
  out.resize(static_cast<size_t>(needed));
  const int32_t written = Utf8ToWide(text, -1, out.data(), needed);
  out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
  return out;
}

}  // namespace

void SetCommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::u16string>& arguments = Arguments();
  arguments.clear();
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr) break;
    std::u16string argument;
    if (i == 0 || argv[i][0] == 0) {
      argument = FromUtf8(argv[i]);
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
