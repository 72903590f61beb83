/*
 * Runs the save and open dialogs and turns what the user did into a result code. Both functions
 * fill a request from the current path and the optional type list, pass it through RunModal, and
 * then sort the answer in the same order: closed, failed, chosen. The first two return before the
 * path or the selected type is set. Rows count from 1 in the dialog and from 0 in the type list,
 * so an index shifts by one each way.
 */
#include "framework/core/file_dialogs.h"

#include <string>

#include "framework/core/file_types.h"
#include "framework/core/app_services.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

namespace {

constexpr int32_t kFileNameCapacity = 1024;
constexpr int32_t kFilterCapacity = 4096;

// A text that names a file fills in the name (and so the folder); any other
// text is the folder the dialog opens in. A name too long for the dialog's
// buffer is left out rather than cut.
void SetStartingPoint(const vCString& text, plat::FileDialogRequest& request) {
  if (text.IsEmpty()) return;
  const vCFRef start(text);
  if (!start.ExtractName().IsEmpty()) {
    // The longest name passed on has 1023 characters, which leaves one of the 1024 places for the
    // ending zero.
    if (text.GetLength() < kFileNameCapacity) request.fileName = text.c_str();
  } else {
    request.initialFolder = text.c_str();
  }
}

// The list's filter text, read back row by row.
void SetFilters(const vCFTypeList& list, plat::FileDialogRequest& request) {
  char16_t buffer[kFilterCapacity];
  list.BuildFilterString(buffer, kFilterCapacity);
  int32_t at = 0;
  // Takes the text up to the next zero or the end of the buffer, then steps over the zero, so that
  // the next call starts on the next piece.
  auto read_piece = [&](std::u16string& out) {
    const int32_t start = at;
    while (at < kFilterCapacity && buffer[at] != 0) ++at;
    out.assign(buffer + start, buffer + at);
    if (at < kFilterCapacity) ++at;
  };
  // Pieces come in pairs, a label and its patterns, and an empty label ends the list: "A", zero,
  // "*.a", zero, zero gives one filter.
  while (at < kFilterCapacity && buffer[at] != 0) {
    plat::FileDialogFilter filter;
    read_piece(filter.label);
    read_piece(filter.patterns);
    request.filters.push_back(std::move(filter));
  }
  request.filterIndex = list.FindRowOfType(list.selectedType) + 1;
}

// The dialog as a modal one: the system cursor visible, the program's other
// windows disabled, both put back afterwards whatever the dialog answered.
plat::FileDialogAnswer RunModal(const plat::FileDialogRequest& request) {
  HideCursorsRecord hidden;
  ShowCursorRecord shown;
  BeginHideCursors(&hidden);
  BeginShowCursor(&shown);

  // Looks the app up on each call, so the second one does not depend on a pointer taken before the
  // dialog ran. With no app, no windows are disabled or enabled.
  auto enable_others = [](bool enable) {
    if (vCAppServices* app = GetAppServices()) app->EnableOtherWindows(enable);
  };
  enable_others(false);
  const plat::FileDialogAnswer answer = plat::RunFileDialog(request);
  enable_others(true);

  EndShowCursor(&shown);
  EndHideCursors(&hidden);
  return answer;
}

// A failure without an error is the user closing the dialog.
bool Cancelled(const plat::FileDialogAnswer& answer) {
  return answer.outcome == plat::FileDialogOutcome::kCancelled ||
         (answer.outcome == plat::FileDialogOutcome::kFailed && answer.error == plat::kFileDialogErrorNone);
}

// Coarser than SaveFailureCode and not interchangeable with it: a memory error is
// kResultCreateFailed here but kResultOutOfMemory there.
ResultCode OpenFailureCode(int32_t error) {
  switch (error) {
    case plat::kFileDialogErrorInitialisation:
    case plat::kFileDialogErrorMemory:
    case plat::kFileDialogErrorMemoryLock:
    case plat::kFileDialogErrorDialogFailure:
      return kResultCreateFailed;
    default:
      return kResultFileNotFound;
  }
}

ResultCode SaveFailureCode(int32_t error) {
  switch (error) {
    case plat::kFileDialogErrorInitialisation:
      return kResultCreateFailed;
    case plat::kFileDialogErrorTemplate:
    case plat::kFileDialogErrorInstance:
    case plat::kFileDialogErrorHook:
      return kResultBadParameter;
    case plat::kFileDialogErrorLoadString:
    case plat::kFileDialogErrorFindResource:
    case plat::kFileDialogErrorLoadResource:
    case plat::kFileDialogErrorLockResource:
      return kResultResourceNotFound;
    case plat::kFileDialogErrorMemory:
    case plat::kFileDialogErrorMemoryLock:
      return kResultOutOfMemory;
    default:
      return kResultGenericFailure;
  }
}

// The text begins with the system's own folder, in any letter case.
bool IsInSystemFolder(const vCString& text) {
  std::u16string system_folder;
  // An empty folder has to answer no, because each text begins with an empty one.
  if (!plat::GetSystemFolder(system_folder) || system_folder.empty()) return false;
  vCString folder(system_folder.c_str());
  if (text.GetLength() < folder.GetLength()) return false;
  vCString start = text.Left(folder.GetLength());
  folder.MakeUpper();
  start.MakeUpper();
  return start == folder;
}

}  // namespace

ResultCode vCFileDlg::RunSaveDialog(vCFPath& path, vCFTypeList* list) {
  plat::FileDialogRequest request;
  request.kind = plat::FileDialogKind::kSave;
  request.owner = GetMainWindowHandle();
  request.overwritePrompt = true;
  SetStartingPoint(path.GetPath(), request);
  if (list != nullptr) {
    SetFilters(*list, request);
    vCString extension;
    list->GetExtensionAt(extension, list->FindRowOfType(list->selectedType), 1);
    // The default extension is handed over without its dot, so ".txt" becomes "txt".
    if (!extension.IsEmpty() && extension[0] == u'.') extension.Delete(0, 1);
    request.defaultExtension = extension.c_str();
  }

  const plat::FileDialogAnswer answer = RunModal(request);
  // Has to come before the test for kFailed: a failure without an error would otherwise reach the
  // default case of SaveFailureCode and come out as a generic failure.
  if (Cancelled(answer)) return kResultHandled;
  if (answer.outcome == plat::FileDialogOutcome::kFailed) return SaveFailureCode(answer.error);

  vCString chosen(answer.path.c_str());
  if (list != nullptr) {
    const int32_t index = answer.filterIndex;
    // A name ending in a dot gets its extension appended right behind that dot, in lower case. It
    // is that of the row picked or, when the index is out of range or the row has none, that of
    // the first row. The rows number as many as both arrays together: 1 custom entry and 3 type
    // ids allow 1 to 4.
    if (!chosen.IsEmpty() && chosen[chosen.GetLength() - 1] == u'.') {
      vCString extension;
      if (index >= 1 && index <= list->customEntries.count + list->typeIds.count)
        list->GetExtensionAt(extension, index - 1, 1);
      if (extension.IsEmpty()) list->GetExtensionAt(extension, 0, 1);
      extension.MakeLower();
      chosen += extension;
    }
    // Set ahead of the folder check, so the type picked is kept even when the path is then
    // refused.
    path.SetTypeCode(list->GetTypeCodeAt(index - 1));
    list->SetSelectedType(list->GetTypeAt(index - 1));
  }
  // SetPath follows this check, so a refused path is not stored.
  if (IsInSystemFolder(chosen)) return kResultFileReadWriteError;
  path.SetPath(chosen);
  return kResultSuccess;
}

// Without a list the dialog still gets one row, which shows all files. The path is a plain text
// here, replaced as a whole, and no type code goes with it.
ResultCode RunOpenDialog(vCString& path_text, vCFTypeList* list) {
  plat::FileDialogRequest request;
  request.kind = plat::FileDialogKind::kOpen;
  request.owner = GetMainWindowHandle();
  request.fileMustExist = true;
  SetStartingPoint(path_text, request);
  if (list != nullptr) {
    SetFilters(*list, request);
  } else {
    request.filters.push_back({u"All Files (*.*)", u"*.*"});
  }

  const plat::FileDialogAnswer answer = RunModal(request);
  if (Cancelled(answer)) return kResultHandled;
  if (answer.outcome == plat::FileDialogOutcome::kFailed) return OpenFailureCode(answer.error);

  path_text = vCString(answer.path.c_str());
  // Only the list learns which row was picked; the dialog's first row, 1, is row 0 there.
  if (list != nullptr) list->SetSelectedType(list->GetTypeAt(answer.filterIndex - 1));
  return kResultSuccess;
}
