#include "platform/command_line.h"

#include "platform/code_page.h"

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
    std::u16string argument = FromUtf8(argv[i]);
    for (char16_t& unit : argument)
      if (unit == u'/') unit = u'\\';
    arguments.push_back(std::move(argument));
  }
}

const std::vector<std::u16string>& CommandLineArguments() { return Arguments(); }

}  // namespace plat
