// The file kind's "." methods. A played script opens files only below its
// own folder, the user's scripts folder and the temporary folder on its own;
// any other file only when the user allows it by name.
#include <cstdio>
#include <iterator>
#include <string>

#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_methods.h"
#include "app/script/script_text.h"
#include "app/script/script_variables.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/path.h"
#include "platform/folders.h"

namespace {

using CFileVariable = CScriptVarDef::CFileVariable;

// The order here is the method number that CallMethod switches on: 10 to 15 and 18 to 23 also
// index its byte-width tables, and 24 and 25 share the default branch. A name put in the middle
// shifts the numbers after it, so the case labels and both table offsets must move along.
constexpr const char16_t* kFileMethods[] = {
    u"Open",         u"Close",       u"LoadDialog",   u"SaveDialog",  u"Name",           u"FullPath",
    u"Length",       u"SetLength",   u"Pos",          u"SetPos",      u"ReadUint8",      u"ReadInt8",
    u"ReadUint16",   u"ReadInt16",   u"ReadUint32",   u"ReadInt32",   u"ReadString",     u"ReadAsciiString",
    u"WriteUint8",   u"WriteInt8",   u"WriteUint16",  u"WriteInt16",  u"WriteUint32",    u"WriteInt32",
    u"WriteString",  u"WriteAsciiString"};

// A file operation that fails reaches the script as a flag of 0 and the script goes on; result
// codes are kept for faults in the script's own text.
CScriptVariable* NewSuccessFlag(ResultCode code) { return new CScriptVarDef::CFlagVariable(code == kResultSuccess ? 1 : 0); }

// Slashes become backslashes so that the folder has the same form as the paths ScriptWholePath
// makes, which it is compared with. The result is empty when the platform names no such folder.
vCString TemporaryFolder() {
  std::u16string path;
  if (!plat::GetSpecialFolder(plat::SpecialFolder::kTemporary, path)) return vCString();
  vCString folder(path.c_str());
  folder.ReplaceChar(u'/', u'\\');
  return folder;
}

}  // namespace

// Gives the backslash form that the permission checks and the questions to the user work on.
// "/etc/passwd" becomes "\etc\passwd" and counts as absolute by its first character; "C:x" does by
// its colon. Parts such as ".." are kept as written.
vCString ScriptWholePath(CScriptManager* manager, const vCString& text) {
  vCString path = text;
  path.ReplaceChar(u'/', u'\\');
  const bool absolute =
      path.GetLength() > 0 && (path[0] == u'\\' || (path.GetLength() > 1 && path[1] == u':'));
  // Nothing is put between folder and name, so GetFolder has to end with the separator. While an
  // included file runs, scriptPath is that file's, and relative names start from its folder.
  if (!absolute && manager != nullptr && manager->scriptPath != nullptr) path = manager->scriptPath->GetFolder() + path;
  return path;
}

// Expects a path from ScriptWholePath. The temporary folder is tried first because the manager's
// check may put a question to the user; callers therefore test what they can, such as whether the
// file exists, before calling.
bool ScriptMayUseFile(CScriptManager* manager, const vCString& path, int32_t writing) {
  if (manager == nullptr) return false;
  if (ScriptPathIsBelow(path, TemporaryFolder())) return true;
  return manager->MayScriptUseFile(path, writing) != 0;
}

ResultCode CFileVariable::AssignFromInitializer(const ScriptEvalContext&, ScriptText&) {
  ReportScriptValueError(vCString(u"Cannot copy a file variable"));
  return kResultBadParameter;
}

// Reads the method's name and arguments from the text, acts on the file, and hands a new variable
// to the caller through result. Arguments are evaluated before the file is looked at, so a bad
// argument is an error even when the file is closed.
ResultCode CFileVariable::CallMethod(const ScriptEvalContext& context, CScriptVariable** result, ScriptText& text) {
  *result = nullptr;
  if (file == nullptr || path == nullptr) return kResultBadParameter;
  vCString name;
  if (const ResultCode code = ReadMethodName(text, &name); code != kResultSuccess) return code;
  const int32_t method = FindMethod(name, kFileMethods, static_cast<int32_t>(std::size(kFileMethods)));
  // An unknown name is reported as success with a null result, so the caller has to check the
  // result as well as the code.
  if (method < 0) return kResultSuccess;
  CScriptManager* manager = context.interpreter != nullptr ? context.interpreter->Manager() : nullptr;
  CScriptVariable* made = nullptr;
  switch (method) {
    case 0: {  // Open
      vCString target;
      if (const ResultCode code = EvaluateText(context, &target, text); code != kResultSuccess) return code;
      int32_t readOnly = 0;
      if (text.Take(u",")) {
        if (const ResultCode code = EvaluateFlag(context, &readOnly, text); code != kResultSuccess) return code;
      }
      ResultCode opened = kResultInvalidFile;
      if (manager != nullptr) {
        const vCString whole = ScriptWholePath(manager, target);
        // Permission comes before Close and SetPath: a refusal leaves the file already open, and
        // the path it names, as they were.
        if (ScriptMayUseFile(manager, whole, readOnly != 0 ? 0 : 1)) {
          if (file->IsOpen()) (void)file->Close();
          opened = path->SetPath(whole);
          if (opened == kResultSuccess) opened = file->Open(path, readOnly != 0 ? kFileAccessRead : kFileAccessReadWrite);
        }
      }
      made = NewSuccessFlag(opened);
      break;
    }
    // Closing a closed file counts as success. The path stays, so Name still answers and
    // LoadDialog reopens the same file without a dialog.
    case 1: made = NewSuccessFlag(file->IsOpen() ? file->Close() : kResultSuccess); break;
    case 2: {  // LoadDialog: the file the variable names, else the one the user chooses
      if (file->IsOpen()) (void)file->Close();
      // A path the variable holds came from an Open allowed or a dialog.
      ResultCode opened = path->HasPath() ? kResultSuccess : RunOpenDialogForPath(*path, nullptr);
      // Opened for reading only, so a later write through this variable gives flag 0.
      if (opened == kResultSuccess) opened = file->Open(path, kFileAccessRead);
      made = NewSuccessFlag(opened);
      break;
    }
    case 3: {  // SaveDialog: the user's choice, from the name the script suggests
      vCString suggested;
      if (const ResultCode code = EvaluateText(context, &suggested, text); code != kResultSuccess) return code;
      // The suggested name has to go into the variable's own path for the dialog to start from it,
      // so the old one is kept for a cancelled choice.
      const vCString before = path->GetPath();
      (void)path->SetPath(ScriptWholePath(manager, suggested));
      ResultCode opened = BrowseForFileRef(*path, nullptr);
      if (opened != kResultSuccess) {
        // A cancelled choice leaves the variable naming what it named.
        if (before.IsEmpty())
          path->Clear();
        else
          (void)path->SetPath(before);
      } else {
        // The earlier file is closed only once a choice is made; cancelling leaves it open.
        if (file->IsOpen()) (void)file->Close();
        opened = file->Open(path, kFileAccessReadWrite);
      }
      made = NewSuccessFlag(opened);
      break;
    }
    case 4: made = new CStringVariable(path->ExtractName()); break;
    case 5: made = new CStringVariable(path->GetPath()); break;
    case 6:
      // The low 32 bits of the length, so a file of 3000000000 bytes shows as -1294967296.
      made = new CIntVariable(file->IsOpen() ? static_cast<int32_t>(static_cast<uint32_t>(file->GetLength())) : 0);
      break;
    case 7:
    case 9: {  // SetLength, SetPos
      int32_t n = 0;
      if (const ResultCode code = EvaluateInteger(context, &n, text); code != kResultSuccess) return code;
      // Read as unsigned, so the negative numbers Length gives for large files work here:
      // -1294967296 is position 3000000000.
      const int64_t at = static_cast<int64_t>(static_cast<uint32_t>(n));
      ResultCode done = kResultInvalidFile;
      if (file->IsOpen()) done = method == 7 ? file->SetLength(at) : file->Seek(at);
      made = NewSuccessFlag(done);
      break;
    }
    case 8: {  // Pos, as decimal text
      // Ten digits and the closing zero are the longest a 32-bit number needs. Text keeps
      // positions above 2147483647 from turning negative, as an int would.
      char digits[16];
      const uint32_t at = file->IsOpen() ? static_cast<uint32_t>(file->GetPosition()) : 0u;
      std::snprintf(digits, sizeof(digits), "%u", at);
      made = new CStringVariable(vCString(digits));
      break;
    }
    case 10: case 11: case 12: case 13: case 14: case 15: {
      static constexpr int32_t kBytes[] = {1, 1, 2, 2, 4, 4};
      const int32_t n = kBytes[method - 10];
      uint8_t bytes[4] = {0, 0, 0, 0};
      // A read that falls short clears what did arrive, so the script gets 0 and not half a
      // number.
      if (!file->IsOpen() || file->ReadRaw(bytes, n) != kResultSuccess) bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
      uint32_t value = 0;
      // Low byte first: 0x34 0x12 gives 0x12, then 0x1234.
      for (int32_t i = n - 1; i >= 0; --i) value = (value << 8) | bytes[i];
      int32_t number = static_cast<int32_t>(value);
      // Narrowing brings back the sign: the byte 200 reads as -56. Four-byte values need no such
      // step.
      if (method == 11) number = static_cast<int8_t>(value);
      if (method == 13) number = static_cast<int16_t>(value);
      made = new CIntVariable(number);
      break;
    }
    case 16: {  // ReadString: UTF-16 up to a zero unit, held to a string's limit
      std::u16string read;
      uint8_t unit[2];
      // The limit is tested before the read, so a unit that would not fit stays in the file for
      // the next call. A zero unit is consumed.
      while (file->IsOpen() && static_cast<int32_t>(read.size()) < kScriptStringLimit &&
             file->ReadRaw(unit, 2) == kResultSuccess) {
        const char16_t c = static_cast<char16_t>(unit[0] | (unit[1] << 8));
        if (c == 0) break;
        read.push_back(c);
      }
      made = new CStringVariable(vCString(read.c_str()));
      break;
    }
    case 17: {  // ReadAsciiString
      vCString line;
      if (!file->IsOpen() || file->ReadLine8(line) != kResultSuccess) line = vCString();
      // The line's end is not the script's text.
      while (line.GetLength() > 0 && (line[line.GetLength() - 1] == u'\r' || line[line.GetLength() - 1] == u'\n'))
        line = line.Left(line.GetLength() - 1);
      made = new CStringVariable(line);
      break;
    }
    case 18: case 19: case 20: case 21: case 22: case 23: {
      int32_t number = 0;
      if (const ResultCode code = EvaluateInteger(context, &number, text); code != kResultSuccess) return code;
      static constexpr int32_t kBytes[] = {1, 1, 2, 2, 4, 4};
      const int32_t n = kBytes[method - 18];
      const uint32_t value = static_cast<uint32_t>(number);
      // Taken apart by shifts, so the file holds the low byte first on any machine. Only the first
      // n bytes are written: WriteInt8(200) stores 0xC8, and higher bits are dropped without an
      // error.
      const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
      made = NewSuccessFlag(file->IsOpen() ? file->WriteRaw(bytes, n) : kResultInvalidFile);
      break;
    }
    default: {  // WriteString, WriteAsciiString
      vCString line;
      if (const ResultCode code = EvaluateText(context, &line, text); code != kResultSuccess) return code;
      ResultCode written = kResultInvalidFile;
      // With 1 as the last argument both calls add a line end: "abc" takes five bytes in the 8-bit
      // form. No zero unit follows, so a script that wants ReadString to stop there writes one
      // itself.
      if (file->IsOpen()) written = method == 24 ? file->WriteTextLine(line, 1) : file->WriteLine8(line, 1);
      made = NewSuccessFlag(written);
      break;
    }
  }
  if (made == nullptr) return kResultCreateFailed;
  *result = made;
  return CloseMethodCall(text);
}
