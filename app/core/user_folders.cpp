/*
 * Builds the path in a local reference and assigns it to the caller's only once the folder has
 * been created, so a failure leaves the caller's reference as it was.
 */
#include "app/core/user_folders.h"

#include "framework/core/string_table.h"

ResultCode GetUserDataFolder(vCFolderRef* folder) {
  if (folder == nullptr) return kResultBadParameter;
  vCString name;
  GetResourceString(name, kUserFolderNameText, 0);
  // A text that begins with two percent signs counts as a missing name, just like an empty one.
  if (name.IsEmpty() || (name.GetLength() >= 2 && name[0] == u'%' && name[1] == u'%')) return kResultCreateFailed;
  vCFolderRef candidate;
  if (GetAppDataFolder(candidate) != kResultSuccess) return kResultCreateFailed;
  (void)candidate.AppendSubPath(vCString(u"Vantrel Design"));
  // The name comes from a resource file: it may name one folder only.
  vCString safe = name;
  safe.ReplaceChar(u'\\', u'_');
  safe.ReplaceChar(u'/', u'_');
  safe.ReplaceChar(u':', u'_');
  // The replacements above leave these two names intact, and either would resolve to an existing
  // folder instead of a new one beneath.
  if (safe == u"." || safe == u"..") return kResultCreateFailed;
  (void)candidate.AppendSubPath(safe);
  if (candidate.Create() != kResultSuccess) return kResultCreateFailed;
  folder->Assign(candidate);
  return kResultSuccess;
}
