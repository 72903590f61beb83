#pragma once
// The folder of the running program file, where the program finds its own
// resources whatever the current directory is.
namespace plat {

// The folder in the program's path form ('\' between folders), ending with '\'.
// The text is worked out once (from /proc/self/exe) and stays valid for the run;
// it is empty when the system cannot tell where the program file is.
const char16_t* ProgramFolder();

// Makes ProgramFolder answer the given text (copied) until the next call; null
// returns to the real folder. For tests that need a fixed program folder. Texts
// longer than 4,095 characters are cut there.
void SetProgramFolderForTesting(const char16_t* folder);

}  // namespace plat
