#pragma once
// The real file and folder dialogs until the layer draws its own: those of
// zenity or kdialog, started with an argument list (never through a shell).
#include "platform/dialogs.h"

namespace plat::posix {

enum class DialogTool : int32_t { kNone = 0, kZenity = 1, kKdialog = 2 };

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
