// Saving the front painting without ever leaving a half-written file under
// its name, the generation files beside it, and the image export.
//
// Over an existing painting a.ptg the new file is written as a_Tmp.ptg (with
// "_Tmp" appended again while such a file exists) and closed. Only then is
// the old file given a second name, a_Old.ptg (or its next free form), the new
// file moved onto a.ptg in one step of the file system and a_Old.ptg removed.
// At every moment a.ptg holds the old painting or the new one, whole, even
// when the program is killed; a failure leaves a.ptg as it was and the new
// file under its "_Tmp" name. Where the file system keeps no second names the
// old file is renamed to a_Old.ptg instead, and put back when the new one
// cannot take its place.
//
// With generations the old painting is kept as a_GenA.ptg rather than
// a_Old.ptg, the earlier generations moving one letter on first; that too
// happens only once the new file is complete.
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/document/document.h"
#include "app/document/painting_file.h"
#include "app/document/painting_file_state.h"
#include "app/document/psd_export.h"
#include "app/layers/layer_manager.h"
#include "app/layers/paint_layer.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/file_utils.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/ui/app_base.h"

using namespace painting_tag;

namespace {

CPaintingFileOps systemOps;
CPaintingFileOps* currentOps = &systemOps;

constexpr const char16_t* kUntitledName = u"Untitled";
constexpr const char16_t* kTemporarySuffix = u"_Tmp";
constexpr const char16_t* kOldSuffix = u"_Old";
constexpr const char16_t* kGenerationInfix = u"_Gen";

vCString GenerationExtension() {
  vCString extension;
  GetResourceString(extension, kStringGenerationExtension, 0);
  if (extension.IsEmpty() || (extension.GetLength() >= 2 && extension[0] == u'%' && extension[1] == u'%')) {
    extension = vCString(FileTypeDefaultExtension(kFileTypePainting));
  }
  return extension;
}

// Layers drop what can be made again before the write and rebuild the
// effects that show afterwards, so that the save needs less memory.
void ReleaseLayerCaches(CCanvas* canvas) {
  CLayerManager& layers = canvas->layerManager;
  for (int32_t i = 0; i < layers.GetLayerCount(); ++i) {
    if (CLayer* layer = AsPaintLayer(layers.GetLayer(i))) {
      layer->effects.DropEffectMaps();
      layer->GetCells()->FreeTransitTiles();
    }
  }
}

void RebuildLayerEffects(CCanvas* canvas) {
  CLayerManager& layers = canvas->layerManager;
  const Rect whole{0, 0, canvas->width, canvas->height};
  for (int32_t i = 0; i < layers.GetLayerCount(); ++i) {
    CLayerBase* layer = layers.GetLayer(i);
    if (layer != nullptr && layer->visible != 0 && layer->opacity > 0.0f) (void)layer->UpdateEffects(whole, canvas);
  }
}

// The complete new file takes the target's place; the old painting stays as
// side (kept for good with keepSide, else removed at the end).
ResultCode PutInPlace(const vCFRef& written, const vCFRef& target, const vCFRef& side, bool keepSide) {
  CPaintingFileOps& ops = *currentOps;
  const vCString newPath = written.GetPath();
  const vCString targetPath = target.GetPath();
  const vCString sidePath = side.GetPath();
  if (ops.Link(targetPath, sidePath) == kResultSuccess) {
    const ResultCode replaced = ops.Replace(newPath, targetPath);
    if (replaced != kResultSuccess) {
      (void)ops.Delete(sidePath);
      return replaced;
    }
  } else {
    ResultCode code = ops.Move(targetPath, sidePath);
    if (code != kResultSuccess) return code;
    code = ops.Move(newPath, targetPath);
    if (code != kResultSuccess) {
      // The painting goes back under its own name.
      (void)ops.Move(sidePath, targetPath);
      return code;
    }
  }
  // The new painting is in place: an old copy that stays behind is no failure.
  if (!keepSide) (void)ops.Delete(sidePath);
  return kResultSuccess;
}

}  // namespace

ResultCode CPaintingFileOps::Link(const vCString& existing, const vCString& newName) {
  return LinkFileText(existing, newName);
}
ResultCode CPaintingFileOps::Replace(const vCString& source, const vCString& target) {
  return ReplaceFileText(source, target);
}
ResultCode CPaintingFileOps::Move(const vCString& source, const vCString& target) {
  return MoveFileText(source, target);
}
ResultCode CPaintingFileOps::Delete(const vCString& path) { return DeleteFileText(path); }

void SetPaintingFileOps(CPaintingFileOps* ops) { currentOps = ops != nullptr ? ops : &systemOps; }

vCString GenerationFilePath(const vCFPath& target, int32_t letter) {
  vCFRef generation(target);
  vCString name = target.ExtractName() + vCString(kGenerationInfix);
  const char16_t mark[2] = {static_cast<char16_t>(u'A' + letter - 1), 0};
  name += vCString(mark);
  if (generation.SetName(name) != kResultSuccess) return vCString();
  (void)generation.SetExtension(GenerationExtension(), 1, FileTypeCode(kFileTypePainting));
  return generation.GetPath();
}

ResultCode RotateGenerationFiles(const CProjectInfo* request, int32_t n) {
  if (request == nullptr || n <= 0 || !request->file.Exists()) return kResultSuccess;
  if (n > kMaxGenerations) n = kMaxGenerations;
  CPaintingFileOps& ops = *currentOps;
  (void)ops.Delete(GenerationFilePath(request->file, n));
  for (int32_t w = n; w >= 2; --w) {
    (void)ops.Move(GenerationFilePath(request->file, w - 1), GenerationFilePath(request->file, w));
  }
  return kResultSuccess;
}

ResultCode CountGenerationFiles(CProjectInfo* request) {
  if (request == nullptr) return kResultBadParameter;
  vCFRef base(request->file);
  vCString name = base.ExtractName();
  const int32_t length = name.GetLength();
  if (length >= 5 && SameTextIgnoringCase(name.Mid(length - 5, 4), vCString(kGenerationInfix))) {
    name = name.Left(length - 5);
    (void)base.SetName(name);
  }
  int32_t count = 0;
  for (int32_t i = 1; i <= kMaxGenerations; ++i) {
    const vCString path = GenerationFilePath(base, i);
    if (path.IsEmpty() || !vCFRef(path).Exists()) break;
    ++count;
  }
  request->unit = count;
  return kResultSuccess;
}

ResultCode SavePainting(CProjectInfo* request, int32_t generations) {
  if (request == nullptr) return kResultBadParameter;
  CDocument* document = FrontPaintingDocument();
  CCanvas* canvas = document != nullptr ? document->canvas : nullptr;
  if (canvas == nullptr) return kResultSuccess;
  const int32_t wasOperation = IsPaintingLoading();
  SetPaintingLoading(1);
  struct Restore {
    int32_t value;
    ~Restore() { SetPaintingLoading(value); }
  } restore{wasOperation};
  if (vCCmdTarget* backbone = PaintingBackbone()) backbone->SendToUIManagerFlagged(painting_msg::kMessageBeforeFileOperation, nullptr, 0, 0);

  CProjectInfo& description = document->projectInfo;
  const bool psd = request->file.GetWritableTypeId() == kFileTypePsd;
  if (!psd) {
    description.name = request->name;
    if (description.name.IsEmpty()) description.name = vCString(kUntitledName);
    description.file.Assign(request->file);
  }

  vCFRef target(request->file);
  const bool exists = target.HasPath() && target.Exists();
  vCFRef temporary = exists ? FreeSiblingName(target, kTemporarySuffix) : vCFRef(target);
  // A path too long for the temporary name: written under the painting's own
  // name, a failing write would lose the old painting.
  if (exists && !temporary.HasPath()) return kResultPathError;
  vCFile file;
  ResultCode code = RunFileDialogIfNeeded(file, temporary, nullptr, kFileAccessWrite);
  if (code != kResultSuccess) return code;
  if (!target.HasPath()) {
    // The save dialog named the file.
    target.Assign(temporary);
    if (!psd) description.file.Assign(temporary);
  }
  vCStream* out = currentOps->Output(&file);
  if (psd) {
    code = ExportPaintingAsPsd(*out, canvas);
  } else {
    ReleaseLayerCaches(canvas);
    code = WritePainting(canvas, &description, out, kSaveFull);
    if (code == kResultSuccess) RebuildLayerEffects(canvas);
  }
  // A file that the system could not close complete must not replace anything.
  const ResultCode closed = file.Close();
  if (code == kResultSuccess) code = closed;
  if (code != kResultSuccess) return code;

  if (exists) {
    const bool keep = generations > 0;
    if (keep) (void)RotateGenerationFiles(request, generations);
    const vCFRef side = keep ? vCFRef(GenerationFilePath(target, 1)) : FreeSiblingName(target, kOldSuffix);
    code = PutInPlace(temporary, target, side, keep);
    if (code != kResultSuccess) return code;
  }
  if (psd) return kResultHandled;
  if (CAppBase* app = GetApp()) app->FlushTabletInput();
  vCString path = description.file.GetPath();
  if (vCCmdTarget* backbone = PaintingBackbone()) {
    const int64_t param = ParamFromPointer(&path);
    (void)backbone->HandleMessage(painting_msg::kMessageAddRecentFile, backbone, ParamLow(param), ParamHigh(param), 1);
  }
  return kResultSuccess;
}

ResultCode ExportCanvasImage(CCanvas* canvas, vCFRef* file) {
  if (canvas == nullptr) return kResultBadParameter;
  if (file == nullptr) return kResultCreateFailed;
  if (!file->HasPath()) {
    const ResultCode chosen = BrowseForFileRef(*file, nullptr);
    if (chosen == kResultHandled) return kResultSuccess;
    if (chosen != kResultSuccess) return chosen;
  }
  vCString format = file->GetExtension();
  if (format.GetLength() > 0 && format[0] == u'.') format.Delete(0, 1);
  // The format is the type's that lists the extension: a type is known by
  // several (".tif" is TIFF's, ".j2k" JPEG 2000's), and only one of them
  // spells its name.
  FileTypeEntry type;
  const int32_t listed = FindWritableTypeByExtension(format);
  if (listed > 0 && GetFileTypeEntry(listed, type) == kResultSuccess && !type.description.IsEmpty()) {
    format = type.description;
  }
  NormaliseFormatName(format);
  format.MakeUpper();
  return canvas->ExportDisplayImage(file, format);
}
