#pragma once
// The program's command line, kept from main's arguments for the entry routine.
#include <string>
#include <vector>

namespace plat {

// Called once by main with its arguments (UTF-8). Each becomes UTF-16 with
// every '/' turned into '\', the program's path form. An argument after the
// program's path that this form can't hold exactly (a backslash in it, bytes
// that are not UTF-8) is left out, with a line on standard error: it would
// name another file. In the program's own path such bytes become U+FFFD.
void SetCommandLineArguments(int argc, const char* const* argv);

// The arguments, the program's own path first; empty before
// SetCommandLineArguments.
const std::vector<std::u16string>& CommandLineArguments();

}  // namespace plat
