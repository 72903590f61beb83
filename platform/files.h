#pragma once
// Files and folders of the system, named by path texts in the program's own form
// (see platform/native_path.h).
namespace plat {

// True when the 0-terminated path names something that exists, a file or a
// folder (existence only, no access rights asked). A path that exists only in
// another letter case counts (ResolveExistingNativePath). False for a null or
// empty path and for one too long for the system.
bool PathExists(const char16_t* path);

}  // namespace plat
