#pragma once
// The file and folder dialogs and the message boxes of zenity or kdialog,
// started with an argument list (never through a shell), where no desktop
// portal answers (platform/x11/x11_file_portal.h).
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace plat::posix {

enum class DialogTool : int32_t { kNone = 0, kZenity = 1, kKdialog = 2 };

// What the desktop's dialogs (these and the portal's) share.
// UTF-8 of the text; empty when it cannot be converted.
std::string DialogUtf8(const std::u16string& text);
// The native form of a path in the program's form; empty when it has none.
std::string DialogNativePath(const std::u16string& path);
// A filter's patterns ("*.png;*.jpg"), one by one, without spaces around.
std::vector<std::string> FilterPatterns(const std::u16string& patterns);
// The filter (counted from 1) that a chosen name was taken with, where the
// dialog does not tell: the one it started with when its patterns match the
// name, else the first whose patterns do, else the one it started with.
int32_t FilterIndexOfName(const FileDialogRequest& request, const std::string& name);

// zenity when it is in $PATH, else kdialog, else none.
DialogTool FindDialogTool();

// Runs the tool's dialog and waits for it. kNone answers as cancelled. The
// tools do not tell which filter was in use, so the answer's filter is the
// first one whose patterns match the chosen name (the one the dialog started
// with preferred), else the one it started with.
// A non-zero attach_to is the X window the dialog is modal to.
FileDialogAnswer RunToolFileDialog(DialogTool tool, const FileDialogRequest& request, unsigned long attach_to = 0);
FolderDialogAnswer RunToolFolderDialog(DialogTool tool, const FolderDialogRequest& request,
                                       unsigned long attach_to = 0);

// Shows the OK or Yes/No box through the tool and answers the button. A box
// the tool cannot show (none installed, or it fails to start) is written to
// standard error with its text instead, and answers OK, or No to a question,
// so that nothing is done that nobody agreed to.
int32_t RunToolMessageBox(DialogTool tool, const std::u16string& text, const std::u16string& caption,
                          MessageBoxButtons buttons, unsigned long attach_to = 0);

}  // namespace plat::posix
