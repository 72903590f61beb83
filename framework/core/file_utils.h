#pragma once
// The file-system helpers that work through path objects, so that no caller
// talks to the system itself.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCFile;
class vCFRelative;

// Opens the file at the relative text ("Resources:Languages:Strings.vsf") in the
// folder the selector chooses (0 the program folder) with vCFile::OpenPath; 6
// for an empty text. The framework's resource and string files are opened so.
ResultCode OpenRelativeFile(vCFile& file, const vCString& relative_text, int32_t access_mode, int32_t folder_selector);

// vCFile::OpenPath for the object when it has a text, else 6.
ResultCode OpenRelativeRef(vCFile& file, const vCFRelative& path, int32_t access_mode);

// True when the file at the relative text opens for reading; it is closed again
// at once.
bool AppFileExists(const vCString& relative_text, int32_t folder_selector);
