#pragma once
// Starting helper programs (xdg-open, zenity, kdialog) with an argument list,
// never through a shell, so no text the program passes is ever read as a command.
#include <sys/types.h>

#include <string>
#include <vector>

namespace plat::posix {

// The full path of the program found in $PATH, or empty.
std::string FindInPath(const char* program);

// The environment for a child that exchanges text with the program: env
// (NAME=value entries) with its character type made UTF-8 when it is not. The
// program hands such a child UTF-8 and reads its answers as UTF-8, and a
// dialog tool under the C locale prints each letter of a chosen name outside
// ASCII as '?'. Only the character type changes: where LC_ALL named the
// locale, LANG takes its value and the other categories follow it as before.
std::vector<std::string> Utf8TextEnvironment(const std::vector<std::string>& env);

// Starts the program (looked up in $PATH) with the arguments (arguments[0] is
// the program's name). Its standard input reads nothing, its standard error is
// dropped, and its standard output goes to output_fd when that is 0 or above
// (else to the program's own); with utf8_text its environment is
// Utf8TextEnvironment of the program's. Answers 0 with the child in *child,
// else the errno of the failure.
int SpawnProgram(const std::vector<std::string>& arguments, int output_fd, pid_t* child, bool utf8_text = false);

// Waits for the child to end. Answers its exit status, or -1 when it was ended
// by a signal or cannot be waited for.
int WaitForProgram(pid_t child);

// Lets the child run on; it is waited for on a thread of its own so that it
// leaves no zombie behind.
void ReapInBackground(pid_t child);

}  // namespace plat::posix
