// Saving and opening paintings: the file is chosen here (through the file
// location manager and the pending file), a CProjectInfo with its name and
// file is filled, and the backbone, which owns the documents and the painting
// files, is asked to save or open.
#include "app/layers/project_info.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/string_table.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"

namespace {

constexpr uint32_t kFileChoiceFailedText = 0xB2D05EEFu;
constexpr uint32_t kSaveFailedText = 0xB2D05EF3u;
constexpr uint32_t kNoFileLocationsText = 0xB2D05EF7u;
constexpr uint32_t kOpenFailedText = 0xB2D05EF2u;
constexpr uint32_t kNotAPaintingText = 0xB2D05EF1u;
// The extension that generation files take.
constexpr uint32_t kGenerationExtensionText = 150170;

int32_t DocumentCount(CTN3UIManager* manager) {
  int32_t count = 0;
  const int64_t answer = ParamFromPointer(&count);
  manager->SendToBackbone(ui_msg::kDocumentCount, manager, ParamLow(answer), ParamHigh(answer));
  return count;
}

bool SameExtension(const vCString& extension, const vCString& text) {
  vCString a = extension;
  if (a.GetLength() > 0 && a[0] == u'.') a = a.Right(a.GetLength() - 1);
  vCString b = text;
  if (b.GetLength() > 0 && b[0] == u'.') b = b.Right(b.GetLength() - 1);
  a.MakeLower();
  b.MakeLower();
  return a == b;
}

// The painting file's extension (its first, without the dot) and type code,
// as the file location manager's own types give them.
void PaintingType(const CTN3FileLocationManager* locations, vCString* extension, uint32_t* type_code) {
  *extension = vCString(u"ptg");
  *type_code = 0x3F3F3F3Fu;  // let the extension choose
  const FileTypeEntry* own = locations != nullptr ? locations->GetOwnType(0) : nullptr;
  if (own == nullptr || own->extensions.IsEmpty()) return;
  vCString first = own->extensions;
  const int32_t comma = first.FindOneOf(vCString(u","));
  if (comma >= 0) first = first.Left(comma);
  if (first.GetLength() > 0 && first[0] == u'.') first = first.Right(first.GetLength() - 1);
  if (!first.IsEmpty()) *extension = first;
  if (own->typeCode != 0) *type_code = own->typeCode;
}

}  // namespace

ResultCode CTN3UIManager::SaveDocument(int32_t save_as, vCFRef* file) {
  CProjectInfo* front = nullptr;
  const int64_t answer = ParamFromPointer(&front);
  const ResultCode asked = SendToBackbone(ui_msg::kFrontProjectInfo, this, ParamLow(answer), ParamHigh(answer));
  if (!IsSuccess(asked)) {
    ReportErrorText(asked, kFileChoiceFailedText);
    return kResultSuccess;
  }
  if (front == nullptr) return kResultBadParameter;

  vCString extension;
  uint32_t type_code = 0;
  PaintingType(file_location_manager_, &extension, &type_code);
  CProjectInfo info;
  if (file != nullptr) {
    info.file.SetPathText(file->GetPath());
    info.name = file->ExtractName();
  } else if (save_as == 0 && front->file.HasPath()) {
    if (front->modified == 0) return kResultSuccess;
    info.file.SetPathText(front->file.GetPath());
    vCString generation;
    GetResourceString(generation, kGenerationExtensionText, 0);
    if (SameExtension(info.file.GetExtension(), generation)) {
      info.file.SetExtension(extension, 1, type_code);
    }
    info.name = front->name;
  } else {
    if (file_location_manager_ == nullptr) {
      ReportErrorText(kResultBadParameter, kNoFileLocationsText);
      return kResultSuccess;
    }
    vCString suggested = front->name;
    suggested.Append(vCString(u"."));
    suggested.Append(extension);
    vCFRef chosen;
    FileLocationRequest request;
    request.locationId = file_location::kPaintings;
    request.mode = file_location::kSave;
    request.path = &chosen;
    request.proposedName = suggested;
    const ResultCode picked = file_location_manager_->ResolveFileLocation(request);
    if (picked == kResultHandled) return kResultHandled;
    if (picked != kResultSuccess) {
      ReportErrorText(picked, kFileChoiceFailedText);
      return kResultSuccess;
    }
    if (chosen.GetExtension().IsEmpty()) chosen.SetExtension(extension, 1, type_code);
    info.file.SetPathText(chosen.GetPath());
    info.name = chosen.ExtractName();
  }

  const int64_t record = ParamFromPointer(&info);
  SendToBackboneFlagged(ui_msg::kMakeGenerations, this, ParamLow(record), ParamHigh(record));
  const ResultCode saved = SendToBackboneFlagged(ui_msg::kSavePainting, this, ParamLow(record), ParamHigh(record));
  if (!IsSuccess(saved)) ReportErrorText(saved, kSaveFailedText);
  return kResultSuccess;
}

ResultCode CTN3UIManager::OpenDocument(vCFRef* file) {
  vCFRef chosen;
  if (file != nullptr) {
    chosen.SetPathText(file->GetPath());
  } else if (last_used_folder_.HasPath()) {
    chosen.SetPathText(last_used_folder_.GetPath());
    last_used_folder_.Clear();
  } else {
    if (file_location_manager_ == nullptr) {
      ReportErrorText(kResultBadParameter, kNoFileLocationsText);
      return kResultSuccess;
    }
    FileLocationRequest request;
    request.locationId = file_location::kPaintings;
    request.mode = file_location::kOpen;
    request.path = &chosen;
    const ResultCode picked = file_location_manager_->ResolveFileLocation(request);
    if (picked == kResultHandled) return kResultSuccess;
    if (picked != kResultSuccess) {
      ReportErrorText(picked, kFileChoiceFailedText);
      return kResultSuccess;
    }
  }

  CProjectInfo info;
  info.file.SetPathText(chosen.GetPath());
  info.name = chosen.ExtractName();
  const int32_t before = DocumentCount(this);
  const int64_t record = ParamFromPointer(&info);
  const ResultCode opened = SendToBackboneFlagged(ui_msg::kOpenPainting, this, ParamLow(record), ParamHigh(record));
  if (opened == kResultSuccess) {
    SendToUIManagerFlagged(ui_msg::kPaintingOpened, this, 0, 0);
    if (CWindowBase* main = GetMainWindow()) {
      if (CBackdrop* backdrop = main->GetBackdrop()) backdrop->Refresh();
    }
    return kResultSuccess;
  }
  if (opened == kResultHandled) return kResultSuccess;
  if (opened == kResultBadParameter) {
    ShowErrorText(kResultFileReadWriteError, kOpenFailedText);
  } else if (opened == kResultInvalidFile) {
    ShowErrorText(kResultInvalidFile, kNotAPaintingText);
  } else {
    ShowErrorText(opened, kOpenFailedText);
  }
  // A painting that failed half-way is not left open.
  if (DocumentCount(this) > before) SendToBackboneFlagged(ui_msg::kCloseFrontDocument, this, 0, 0);
  return kResultSuccess;
}

// Exporting paintings and layers comes with the image file commands.
ResultCode CTN3UIManager::ExportImage() { return kResultSuccess; }

ResultCode CTN3UIManager::ExportLayer(int32_t layer_index, vCFRef* file, int32_t channels) {
  (void)layer_index;
  (void)file;
  (void)channels;
  return kResultSuccess;
}

// Packages come with the resource packages.
ResultCode CTN3UIManager::InstallPackageFile(void* data) {
  (void)data;
  return kResultSuccess;
}

ResultCode CTN3UIManager::CreateRulerAtPoint(const void* point_record) {
  (void)point_record;
  // The stencil manager keeps no stencils yet, so no ruler is made to announce.
  return frisket_manager_ != nullptr ? kResultSuccess : kResultBadParameter;
}
