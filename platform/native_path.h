#pragma once
// The program holds path texts in its own form: UTF-16 with '\' between folders.
// The system wants UTF-8 with '/'. These conversions are the only place where one
// form turns into the other; every path handed to the system goes through
// ToNativePath and every path that comes from it through FromNativePath.
//
// Both follow the contract of the code-page conversions (platform/code_page.h):
// count is the number of source units, or -1 for "up to and including the 0
// terminator"; a null output or an output size of 0 asks for the size needed;
// otherwise the answer is the number of units written; 0 means failure.
#include <cstdint>

namespace plat {

// Program form to native form: every '\' becomes '/', the text becomes UTF-8.
int32_t ToNativePath(const char16_t* path, int32_t count, char* out, int32_t out_size);

// Native form to program form: the text becomes UTF-16, every '/' becomes '\'.
int32_t FromNativePath(const char* path, int32_t count, char16_t* out, int32_t out_count);

// The file systems here tell "Paint.PNG" from "paint.png"; the program's own texts
// were written for one that does not. When the 0-terminated native path names
// nothing as written, each component that is missing is replaced by an entry of
// its folder with the same name in another letter case (A-Z against a-z); among
// several such entries the one that sorts first by byte value is taken. The
// replacement has the same length, so the path is changed in place. Answers true
// when the path (as given or as resolved) names something that exists; on false
// the path is left as it was.
bool ResolveExistingNativePath(char* path);

}  // namespace plat
