#pragma once
// The entry routine: the first code of the program after its static
// initialisers have built the application object.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/wide_string.h"

// The command line the application's run receives: every argument after the
// program's path, trimmed of tabs, blanks and line ends at both ends, in double
// quotes, joined by one blank. Quotes inside an argument stay as they are; an
// argument that is empty after trimming gives two quotes. No arguments give the
// empty text.
vCString JoinCommandLine(const std::vector<std::u16string>& arguments);

// Runs the application object with the joined command line (the 8-bit command
// line, converted from the program's code page, stands in only when the
// system's argument list is missing) and answers the run's result; -1 when
// there is no application object to run.
int32_t WinMain(void* instance, void* previous_instance, const char* command_line, int32_t show_state);
