#pragma once
// The file chooser of the XDG desktop portal (org.freedesktop.portal.
// FileChooser) on the session bus: the desktop's own open, save and folder
// dialogs, attached to the program's window. The bus is the one that
// $DBUS_SESSION_BUS_ADDRESS names, else $XDG_RUNTIME_DIR/bus; nothing is
// started to get one. Main thread; each dialog waits for the user's answer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace plat::x11 {

// kUnavailable: no bus, no portal or no file chooser on it (the caller turns
// to the dialog programs); kAnswered: the answer is the user's.
enum class PortalOutcome : int32_t { kUnavailable = 0, kAnswered = 1 };

// attach_to: the X window the dialog is modal to (0: none).
PortalOutcome RunPortalFileDialog(const FileDialogRequest& request, unsigned long attach_to, FileDialogAnswer& out);
PortalOutcome RunPortalFolderDialog(const FolderDialogRequest& request, unsigned long attach_to,
                                    FolderDialogAnswer& out);

// ---- the pieces, for tests ----

// "x11:" and the window's id in hexadecimal; empty for no window.
std::string PortalParentWindow(unsigned long window);
// The native path of a "file:" URI (its %-escapes decoded); false for any
// other URI or one that names no absolute path.
bool PathOfFileUri(const std::string& uri, std::string& path);
// The patterns of a filter as the portal takes them ("*.*" means every file).
std::vector<std::string> PortalPatterns(const std::u16string& patterns);

}  // namespace plat::x11
