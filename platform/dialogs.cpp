#include "platform/dialogs.h"

#include "platform/backend.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/posix/dialog_tools.h"
#include "platform/window_enable.h"
#include "platform/windows.h"
#include "platform/x11/x11_file_portal.h"

namespace plat {

namespace {

// A dialog of the desktop is modal to its owner: the owner takes no input
// while it is up. What the user did to the owner meanwhile (a click or a
// drag on the canvas while the box waited for an answer) is dropped when it
// takes input again, rather than handled as soon as the dialog has gone.
// An owner already held by a dialog around this one is left to that one.
class OwnerHeld {
 public:
  explicit OwnerHeld(WindowHandle owner)
      : owner_(owner != nullptr && IsNativeWindowEnabled(owner) ? owner : nullptr) {
    if (owner_ != nullptr) (void)EnableNativeWindow(owner_, false);
  }
  ~OwnerHeld() {
    if (owner_ != nullptr) (void)EnableNativeWindow(owner_, true);
  }
  OwnerHeld(const OwnerHeld&) = delete;
  OwnerHeld& operator=(const OwnerHeld&) = delete;

 private:
  WindowHandle owner_;
};

}  // namespace

int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                   MessageBoxButtons buttons) {
  if (CurrentBackend() == Backend::kHeadless) return headless::MessageBox(owner, text, caption, buttons);
  const OwnerHeld held(owner);
  return posix::RunToolMessageBox(posix::FindDialogTool(), text != nullptr ? text : u"",
                                  caption != nullptr ? caption : u"", buttons, NativeWindowSystemId(owner));
}

namespace {

// The name after the last separator has no '.'.
bool LacksExtension(const std::u16string& path) {
  const size_t separator = path.find_last_of(u"\\/");
  const size_t start = separator == std::u16string::npos ? 0 : separator + 1;
  return path.find(u'.', start) == std::u16string::npos;
}

}  // namespace

FileDialogAnswer RunFileDialog(const FileDialogRequest& request) {
  FileDialogAnswer answer;
  if (CurrentBackend() == Backend::kHeadless) {
    answer = headless::RunFileDialog(request);
  } else {
    const OwnerHeld held(request.owner);
    // The desktop's own file chooser first, where it answers.
    const unsigned long owner = NativeWindowSystemId(request.owner);
    if (x11::RunPortalFileDialog(request, owner, answer) == x11::PortalOutcome::kUnavailable)
      answer = posix::RunToolFileDialog(posix::FindDialogTool(), request, owner);
  }
  if (answer.outcome != FileDialogOutcome::kChosen) return answer;
  if (answer.filterIndex < 1) answer.filterIndex = request.filterIndex >= 1 ? request.filterIndex : 1;
  // A dialog completes a saved name given without an extension; one that ends
  // with a dot says "no extension" and stays as typed.
  if (request.kind == FileDialogKind::kSave && !request.defaultExtension.empty() && !answer.path.empty() &&
      LacksExtension(answer.path))
    answer.path += u"." + request.defaultExtension;
  return answer;
}

FolderDialogAnswer RunFolderDialog(const FolderDialogRequest& request) {
  if (CurrentBackend() == Backend::kHeadless) return headless::RunFolderDialog(request);
  const OwnerHeld held(request.owner);
  const unsigned long owner = NativeWindowSystemId(request.owner);
  FolderDialogAnswer answer;
  if (x11::RunPortalFolderDialog(request, owner, answer) == x11::PortalOutcome::kAnswered) return answer;
  return posix::RunToolFolderDialog(posix::FindDialogTool(), request, owner);
}

}  // namespace plat
