#pragma once
// The native path handed to a file-system call, worked out from a path in the
// program's form. Shared by the posix file and folder services.
#include <limits.h>

#include <string>

namespace plat::posix {

// The path of something that should exist: as written when it does, else in the
// letter case of an existing entry. False only when the text cannot be
// converted (null, empty, too long).
bool NativeExistingPath(const char16_t* path, char (&native)[PATH_MAX]);

// The path of something about to be made: its own last name is kept as written,
// the folder that holds it is looked up without regard to case.
bool NativeNewPath(const char16_t* path, char (&native)[PATH_MAX]);
// The same for a native path at hand (changed in place, same length).
void ResolveNewNativePath(char* native);

// Drops closing '/' characters, keeping a lone root "/".
void StripClosingSlashes(char* native);

// Native (UTF-8, '/') to the program's form; false when the bytes are no text
// the program's form can hold exactly (it would then name another file).
bool ProgramPathFromNative(const char* native, std::u16string& out);

}  // namespace plat::posix
