#pragma once
// Opening files, folders and addresses with the desktop's handler for them, and
// shortcut files. Main thread; an open does not wait for the program it starts.
#include "framework/core/path.h"

class vCFolderRef;

// Opens the text (a path, or an address such as "https://...") with the
// parameters (none when empty), owned by the main window. 0 when it was handed
// on; 9 when the path names nothing; 6 when it may not be opened or nothing is
// there to open it; 5 for want of memory; 25 for a bad program format.
ResultCode ShellOpen(const vCString& file_text, const vCString& parameters);
// ShellOpen of the path's full text.
ResultCode ShellOpenRef(const vCBasePath& path, const vCString& parameters);
// ShellOpen without parameters.
ResultCode ShellOpenPath(const vCString& text);

// The name ends with exactly ".lnk" (letter case counts).
bool IsShortcutName(const vCString& name);

// Shortcut files belong to another system and cannot be followed here: both
// outputs are cleared and the answer is 1 (the folder listing then passes the
// entry over).
ResultCode ResolveShortcut(const vCString& shortcut_text, vCFRef** file_out, vCFolderRef** folder_out);
