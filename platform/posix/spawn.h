#pragma once
// Starting helper programs (xdg-open, zenity, kdialog) with an argument list,
// never through a shell, so no text the program passes is ever read as a command.
#include <sys/types.h>

#include <string>
#include <vector>

namespace plat::posix {

// The full path of the program found in $PATH, or empty.
std::string FindInPath(const char* program);

// Starts the program (looked up in $PATH) with the arguments (arguments[0] is
// the program's name). Its standard input reads nothing, its standard error is
// dropped, and its standard output goes to output_fd when that is 0 or above
// (else to the program's own). Answers 0 with the child in *child, else the
// errno of the failure.
int SpawnProgram(const std::vector<std::string>& arguments, int output_fd, pid_t* child);

// Waits for the child to end. Answers its exit status, or -1 when it was ended
// by a signal or cannot be waited for.
int WaitForProgram(pid_t child);

// Lets the child run on; it is waited for on a thread of its own so that it
// leaves no zombie behind.
void ReapInBackground(pid_t child);

}  // namespace plat::posix
