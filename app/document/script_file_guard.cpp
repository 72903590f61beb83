// Which files a played script may write or read on its own: those below the
// folder it came from and the user's scripts folder. Everything else is the
// user's to allow, file by file.
#include "app/document/script_manager.h"
#include "framework/core/path.h"
#include "framework/ui/app_base.h"

namespace {

// A folder of the path is "." or "..", or the path is empty: it cannot be
// told to lie below anything.
bool HasRelativeStep(const vCString& path) {
  if (path.IsEmpty()) return true;
  int32_t start = 0;
  const int32_t length = path.GetLength();
  for (int32_t i = 0; i <= length; ++i) {
    if (i < length && path[i] != u'\\' && path[i] != u'/') continue;
    const int32_t n = i - start;
    if ((n == 1 && path[start] == u'.') || (n == 2 && path[start] == u'.' && path[start + 1] == u'.')) return true;
    start = i + 1;
  }
  return false;
}

// The path lies below the folder (which ends in a separator or gets one).
bool IsBelow(const vCString& path, vCString folder) {
  if (folder.IsEmpty() || HasRelativeStep(folder)) return false;
  if (folder[folder.GetLength() - 1] != u'\\') folder += vCString(u"\\");
  return path.GetLength() > folder.GetLength() && path.Left(folder.GetLength()) == folder;
}

}  // namespace

bool ScriptPathIsBelow(const vCString& path, const vCString& folder) { return !HasRelativeStep(path) && IsBelow(path, folder); }

int32_t CScriptManager::MayScriptUseFile(const vCString& path, int32_t writing) {
  if (path.IsEmpty()) return 0;
  if (scriptPath != nullptr && ScriptPathIsBelow(path, scriptPath->GetFolder())) return 1;
  vCString scripts;
  if (GetScriptManagerServices()->GetScriptsFolder(&scripts) == kResultSuccess && ScriptPathIsBelow(path, scripts)) return 1;
  // The whole path: the user decides by where the file is.
  const vCString question = vCString(writing != 0 ? u"The script being played wants to write the file:\n"
                                                  : u"The script being played wants to read the file:\n") +
                            path + vCString(u"\nDo you allow it?");
  return AskYesNo(question, vCString(u"Script")) != 0 ? 1 : 0;
}
