// The layer transfer events: a layer or the whole painting exported to an
// image file, a picture imported into a layer or as a new one with the
// file's bytes, and the retraction of an import the layers took back.
//
//   ExportLayer   Idx: i  Channels: YES|NO  Path: "..."
//   ImportLayer   Idx: i  Name: "..."  Image: {
//                 binary data lines
//                     }    // End of layer image binary data.
//   ImportLayer   Idx: i  Path: "..."          (written by hand)
//
// A played export never writes over a file: a taken name gets the next
// free number ("pic" -> "pic_0001", "shot09" -> "shot10").
#include <cstdint>

#include "app/document/script_manager.h"
#include "app/document/script_value_text.h"
#include "framework/core/file_stream.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/mem_file.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"

namespace {

constexpr uint32_t kMessageExportImage = 0xFF000006u;
// The name of a layer a picture was imported into.
constexpr uint32_t kImportedLayerName = 0xB2D06019u;
const char16_t* const kLead = u"\t \n\r";
constexpr int32_t kFreeNameTries = 10000;
// The longest run of trailing digits counted as the name's number; digits
// before it stay part of the name, so that the number always fits.
constexpr int32_t kLongestNumber = 9;

vCString Signed(int32_t value) { return vCString(static_cast<int>(value)); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The name with its number one more: "shot09" -> "shot10", "shot009" ->
// "shot010", "shot9" -> "shot10", "pic" -> "pic_0001".
vCString NextNumberedName(const vCString& name) {
  const int32_t length = name.GetLength();
  int32_t start = length;
  while (start > 0 && length - start < kLongestNumber && IsDigit(name[start - 1])) --start;
  if (start == length) return name + vCString(u"_0001");
  int64_t value = 0;
  for (int32_t i = start; i < length; ++i) value = value * 10 + (name[i] - u'0');
  vCString number(static_cast<int>(value + 1));
  const int32_t width = length - start;
  if (name[start] == u'0') {
    while (number.GetLength() < width) number = vCString(u"0") + number;
  }
  return name.Left(start) + number;
}

}  // namespace

// ---- writing ----

ResultCode CScriptManager::RecordExportLayer(int32_t layer_index, const vCString& path, int32_t channels) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: ExportLayer\tIdx: ") + Signed(layer_index) + vCString(u"\tChannels: ") +
          ScriptYesNo(channels) + vCString(u"\tPath: ") + QuoteScriptText(path);
  return WriteEventLine(line);
}

ResultCode CScriptManager::RecordImportLayer(int32_t layer_index, vCStream* stream, const vCString& name) {
  vCString line;
  MakeEventPrefix(line);
  line += vCString(u"\tCommandID: ImportLayer\tIdx: ") + Signed(layer_index) + vCString(u"\tName: ") +
          QuoteScriptText(name) + vCString(u"\tImage: {");
  // The stroke block is closed and the notice sent first, so that a cut back
  // to the mark keeps them.
  CloseStrokeBlock();
  importStartMark = recordingFile_ != nullptr && recordingFile_->IsOpen() ? recordingFile_->GetPosition() : 0;
  importEndMark = 0;
  ResultCode code = WriteEventLine(line);
  if (code == kResultSuccess && stream != nullptr) code = WriteStreamBinaryLines(stream);
  if (code != kResultSuccess) return code;
  return WriteEventLine(vCString(u"    }    // End of layer image binary data."));
}

void CScriptManager::MarkImportEnd() {
  importEndMark = recordingFile_ != nullptr && recordingFile_->IsOpen() ? recordingFile_->GetPosition() : 0;
}

ResultCode CScriptManager::RetractImportLayer() {
  const int64_t start = importStartMark;
  const int64_t end = importEndMark;
  importStartMark = 0;
  importEndMark = 0;
  if (recordingFile_ == nullptr || !recordingFile_->IsOpen()) return kResultSuccess;
  if (end <= 0 || start <= 0 || start >= end || recordingFile_->GetPosition() != end) return kResultSuccess;
  if (recordingFile_->Seek(start) == kResultSuccess) (void)recordingFile_->SetLength(start);
  return kResultSuccess;
}

// ---- playback ----

int32_t CScriptManager::FindFreeExportName(vCFRef* target) {
  vCFolderRef* folder = target->NewParentFolderRef();
  const bool folderThere = folder != nullptr && folder->Exists();
  delete folder;
  if (!folderThere) return 0;
  for (int32_t i = 0; i < kFreeNameTries; ++i) {
    if (!target->Exists()) return 1;
    if (target->SetName(NextNumberedName(target->ExtractName())) != kResultSuccess) return 0;
  }
  return target->Exists() ? 0 : 1;
}

ResultCode CScriptManager::ReadExportLayer(const vCString& text) {
  int32_t index = 0;
  float channels = 0.0f;
  vCString path;
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &index);
  (void)FindKeyReadExpression(vCString(u"Channels:"), text, &channels);
  const int32_t at = FindFieldKey(vCString(u"Path:"), text);
  if (at >= 0) (void)ReadStringField(&path, text, at);
  if (path.IsEmpty()) return kResultBadParameter;
  // A script from anywhere writes outside its folders only with the user's
  // Yes; without it nothing is written.
  if (MayScriptUseFile(path, 1) == 0) return kResultSuccess;
  vCFRef target(path);
  const int32_t found = FindFreeExportName(&target);
  CScriptManagerServices* services = GetScriptManagerServices();
  const int32_t flag = channels != 0.0f ? 1 : 0;
  if (found != 0) {
    ResultCode exported;
    if (index == -1) {
      const int64_t param = ParamFromPointer(&target);
      exported = SendToBackboneFlagged(kMessageExportImage, this, ParamLow(param), ParamHigh(param));
    } else {
      exported = services->ExportForScript(index, &target, flag);
    }
    if (exported == kResultSuccess || exported == kResultHandled) return kResultSuccess;
  }
  // The user chooses the file.
  return services->ExportForScript(index, nullptr, flag);
}

ResultCode CScriptManager::ReadImportLayer(const vCString& text) {
  using script_msg::kCurrentLayer;
  int32_t index = 0;
  (void)FindKeyReadIntegerValue(vCString(u"Idx:"), text, &index);
  CScriptManagerServices* services = GetScriptManagerServices();
  const int32_t pathAt = FindFieldKey(vCString(u"Path:"), text);
  if (pathAt >= 0) {
    // Written by hand: a picture file instead of the bytes.
    vCString path;
    (void)ReadStringField(&path, text, pathAt);
    if (path.IsEmpty()) return kResultBadParameter;
    if (index != -1) (void)SendToBackboneFlagged(kCurrentLayer, this, index, 0);
    vCFRef named(path);
    vCString importedName = named.ExtractName();
    vCFile file;
    // A file outside the script's folders is read only with the user's Yes.
    int32_t opened = MayScriptUseFile(path, 0) != 0 && file.Open(&named, kFileAccessRead) == kResultSuccess ? 1 : 0;
    if (opened == 0 && scriptPath != nullptr) {
      // The file's name alone, beside the script.
      vCFRef beside(scriptPath->GetFolder() + named.GetFileName());
      opened = file.Open(&beside, kFileAccessRead) == kResultSuccess ? 1 : 0;
      if (opened != 0) importedName = beside.ExtractName();
    }
    if (opened == 0) return services->ImportForScript(index, nullptr, vCString());
    (void)file.Rewind();
    return services->ImportForScript(index, &file, importedName);
  }
  pending.importName.Free();
  GetResourceString(pending.importName, kImportedLayerName, 0);
  if (pending.importName.GetLength() >= 2 && pending.importName[0] == u'%' && pending.importName[1] == u'%')
    pending.importName.Free();
  const int32_t nameAt = FindFieldKey(vCString(u"Name:"), text);
  if (nameAt >= 0) (void)ReadStringField(&pending.importName, text, nameAt);
  const int32_t at = FindFieldKey(vCString(u"Image:"), text);
  if (at < 0) return kResultSuccess;
  vCString rest = text.Mid(at, text.GetLength() - at);
  rest.TrimLeftSet(vCString(kLead));
  if (rest.IsEmpty() || rest[0] != u'{') return kResultBadParameter;
  pending.importIndex = index;
  pending.hasImport = 1;
  (void)PushScope(vCString());
  BeginDataBlock(vCString(u"Layer Import Image"));
  return kResultSuccess;
}

ResultCode CScriptManager::UseImportImage() {
  if (pending.hasImport == 0) return kResultBadParameter;
  pending.hasImport = 0;
  vCMemFile image;
  if (dataBytes.count > 0 && image.WriteRaw(dataBytes.data, dataBytes.count) != kResultSuccess)
    return kResultOutOfMemory;
  (void)image.Rewind();
  const int32_t index = pending.importIndex;
  if (index != -1) (void)SendToBackboneFlagged(script_msg::kCurrentLayer, this, index, 0);
  return GetScriptManagerServices()->ImportForScript(index, &image, pending.importName);
}
