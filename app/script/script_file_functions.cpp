// The file functions: FileExists, FileDelete, FileRename, FileMove and
// FileCopy, each giving a flag, inside expressions and as statements.
// Looking at and copying files keeps to the played script's folders and the
// temporary folder unless the user allows a file by name; deleting,
// renaming and moving are always the user's to allow.
#include <iterator>

#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_methods.h"
#include "app/script/script_text.h"
#include "framework/core/file_utils.h"
#include "framework/core/path.h"
#include "framework/ui/app_base.h"

namespace {

constexpr const char16_t* kFileFunctions[] = {u"FileExists", u"FileDelete", u"FileRename", u"FileMove", u"FileCopy"};

// The user's Yes to a change of a file, whatever folder it is in.
bool UserAllows(const char16_t* what, const vCString& path, const vCString& target) {
  vCString question = vCString(u"The script being played wants to ") + vCString(what) + vCString(u" the file:\n") + path;
  if (!target.IsEmpty()) question += vCString(u"\nto:\n") + target;
  question += vCString(u"\nDo you allow it?");
  return AskYesNo(question, vCString(u"Script")) != 0;
}

bool Exists(const vCString& path) { return FileExists(vCFRef(path)); }

}  // namespace

int32_t FileFunctionIndex(const vCString& name) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kFileFunctions)); ++i)
    if (name == kFileFunctions[i]) return i;
  return -1;
}

ResultCode EvaluateFileFunction(const ScriptEvalContext& context, int32_t index, int32_t* out, ScriptText& text) {
  *out = 0;
  if (!text.Take(u"(")) return kResultBadParameter;
  vCString first;
  vCString second;
  if (const ResultCode code = EvaluateText(context, &first, text); code != kResultSuccess) return code;
  if (index >= 2) {
    if (!text.Take(u",")) return kResultBadParameter;
    if (const ResultCode code = EvaluateText(context, &second, text); code != kResultSuccess) return code;
  }
  if (!text.Take(u")")) return kResultBadParameter;
  CScriptManager* manager = context.interpreter != nullptr ? context.interpreter->Manager() : nullptr;
  if (manager == nullptr) return kResultSuccess;
  const vCString path = ScriptWholePath(manager, first);
  const vCString target = index >= 2 ? ScriptWholePath(manager, second) : vCString();
  switch (index) {
    case 0: *out = Exists(path) && ScriptMayUseFile(manager, path, 0) ? 1 : 0; break;
    case 1:
      if (!Exists(path)) {
        *out = 1;
      } else if (UserAllows(u"delete", path, vCString())) {
        *out = DeleteFileRef(vCFRef(path)) == kResultSuccess ? 1 : 0;
      }
      break;
    case 2:
    case 3:
      if (Exists(path) && UserAllows(index == 2 ? u"rename" : u"move", path, target))
        *out = MoveFileRef(vCFRef(path), vCFRef(target)) == kResultSuccess ? 1 : 0;
      break;
    default:
      if (Exists(path) && ScriptMayUseFile(manager, path, 0) && ScriptMayUseFile(manager, target, 1))
        *out = CopyFileRef(vCFRef(path), vCFRef(target), 1) == kResultSuccess ? 1 : 0;
      break;
  }
  return kResultSuccess;
}
