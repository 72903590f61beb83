#pragma once
// The open and save dialogs. The filters come from a file-type list, the dialog
// starts at the file or folder the caller's text names, the program's other
// windows are disabled and the system cursor shown while it is open, and the
// choice comes back as a path text and a chosen file type.
//
// Results: 0 when a name was chosen; 2 when the user cancelled (callers take it
// as handled: nothing chosen, nothing changed); 16 when a save target lies in
// the system's own folder; otherwise the code of the dialog's failure. Main
// thread only.
#include "framework/core/cmd_target.h"
#include "framework/core/path.h"

class vCFTypeList;

class vCFileDlg : public vCBaseObject {
 public:
  vCFileDlg() = default;
  vCFileDlg(const vCFileDlg&) = delete;
  vCFileDlg& operator=(const vCFileDlg&) = delete;
  virtual ~vCFileDlg() = default;

  // The save dialog for the path's text. On 0 the path holds the chosen text.
  // With a list: its selected type is the filter shown first and its first
  // extension the one added to a name given without any; a name typed ending
  // with a dot gets the chosen filter's first extension after the dot; the
  // path's type code and the list's selected type become the chosen filter's
  // (also when the target is then refused with 16).
  ResultCode RunSaveDialog(vCFPath& path, vCFTypeList* list);
};

// The open dialog for the text, which receives the chosen file's text. With a
// list its selected type is the filter shown first and becomes the chosen one;
// without a list the dialog offers "All Files (*.*)" alone.
ResultCode RunOpenDialog(vCString& path_text, vCFTypeList* list);
