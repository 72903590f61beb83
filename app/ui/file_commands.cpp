// The commands that move paintings and pictures between files and the
// documents: save and save-as with file generations, open, import of a
// picture as a new painting, export of the flattened painting, import of a
// picture as a layer, export of a layer or of its channels, and the loading
// of tracing images, custom colour pickers, stencils, rulers, guides,
// Photoshop brush files and gradient files; and what follows the save
// prompt's answer. The file is chosen here (through the file location manager
// or the pending file); the backbone, which owns the documents and the
// painting files, does the reading and writing of paintings.
#include <cmath>

#include "app/canvas/canvas.h"
#include "app/canvas/tracing_manager.h"
#include "app/core/backbone.h"
#include "app/core/kdw_app.h"
#include "app/document/gradient_manager.h"
#include "app/document/script_manager.h"
#include "app/layers/layer_export.h"
#include "app/layers/layer_manager.h"
#include "app/layers/project_info.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"

#include <algorithm>
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_types.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/progress.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_codec.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"

namespace {

constexpr uint32_t kFileChoiceFailedText = 0xB2D05EEFu;
constexpr uint32_t kSaveFailedText = 0xB2D05EF3u;
constexpr uint32_t kNoFileLocationsText = 0xB2D05EF7u;
constexpr uint32_t kOpenFailedText = 0xB2D05EF2u;
// The open failures, each followed by the file's name.
constexpr uint32_t kTooDamagedText = 0xB2D0644Bu;
constexpr uint32_t kUnknownVersionText = 0xB2D0644Cu;
constexpr uint32_t kOpenFailedNamedText = 0xB2D0644Du;
constexpr uint32_t kNotAPaintingNamedText = 0xB2D05EF1u;
constexpr uint32_t kImportChoiceFailedText = 0xB2D05EF0u;
constexpr uint32_t kImageFailedText = 0xB2D05EEEu;
constexpr uint32_t kPaneFailedText = 0xB2D05ED8u;
constexpr uint32_t kImportProgressText = 0xB2D05ECBu;
constexpr uint32_t kImportedLayerNameText = 0xB2D06019u;
// The extension that generation files take, and the program's gradient files'.
constexpr uint32_t kGenerationExtensionText = 150170;
constexpr uint32_t kGradientExtensionText = 150154;

constexpr CommandId kFileNew = 0xB2DFA042u;
constexpr CommandId kLoadCustomPickerFromStream = 0xB2DFA213u;
constexpr CommandId kLoadTraceImageFromStream = 0xB2DFA214u;
constexpr CommandId kLoadStencilFromStream = 0xB2DFA215u;
constexpr CommandId kLayerImportFromStream = 0xB2DFA216u;

// Messages no header of the layers below names.
constexpr uint32_t kLoadCustomPickerMessage = 0xFF00111Bu;  // to the UI: the stream
constexpr uint32_t kGradientsArrived = 0xFF001194u;         // to a gradient collection: an array
constexpr uint32_t kTracingFromStream = 0xFF00002Cu;        // the stream
constexpr uint32_t kExportLayerChannels = 0xFF00101Au;      // a LayerExportRequest

constexpr int32_t kBrushImportPaneId = 128800;
constexpr int32_t kGradientImportPaneId = 151000;
constexpr int32_t kPaintingQuality = 85;
constexpr float kDefaultResolution = 72.0f;

// The files a channel export writes after the first, which keeps its name.
constexpr const char16_t* kChannelSuffixes[4] = {u"", u"_bm", u"_sh", u"_rf"};

using ui_backbone::Ask;
using ui_backbone::Tell;

// The count stays 0 when the question is not answered. OpenDocumentAnswering compares two of these
// counts to learn whether an open left a document behind.
int32_t DocumentCount(CTN3UIManager* manager) {
  int32_t count = 0;
  (void)Ask(manager, ui_msg::kDocumentCount, &count);
  return count;
}

vCString StringText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  // A text that starts with "%%" counts as no text, so callers get an empty string and don't show
  // or compare the marker.
  if (text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%') return vCString();
  return text;
}

// Drops one leading dot from both sides before comparing without regard to case, so ".PTG" and
// "ptg" are the same extension.
bool SameExtension(const vCString& extension, const vCString& text) {
  vCString a = extension;
  if (a.GetLength() > 0 && a[0] == u'.') a = a.Right(a.GetLength() - 1);
  vCString b = text;
  if (b.GetLength() > 0 && b[0] == u'.') b = b.Right(b.GetLength() - 1);
  return SameTextIgnoringCase(a, b);
}

// The painting file's extension (its first, without the dot) and type code,
// as the file location manager's own types give them.
void PaintingType(const CTN3FileLocationManager* locations, vCString* extension, uint32_t* type_code) {
  *extension = vCString(u"ptg");
  *type_code = 0x3F3F3F3Fu;  // let the extension choose
  const FileTypeEntry* own = locations != nullptr ? locations->GetOwnType(0) : nullptr;
  // Returns with both defaults in place, so the extension and the type code are not mixed from two
  // sources.
  if (own == nullptr || own->extensions.IsEmpty()) return;
  // The entry lists its extensions with commas between them. From ".ptg,.abc" the comma is found
  // at 4, the left part is ".ptg", and without its dot "ptg" remains.
  vCString first = own->extensions;
  const int32_t comma = first.FindOneOf(vCString(u","));
  if (comma >= 0) first = first.Left(comma);
  if (first.GetLength() > 0 && first[0] == u'.') first = first.Right(first.GetLength() - 1);
  if (!first.IsEmpty()) *extension = first;
  // A code of 0 is no code, and the value that leaves the choice to the extension stays.
  if (own->typeCode != 0) *type_code = own->typeCode;
}

// Has the file location manager fill the caller's reference through the pointer in the request.
// Callers must have checked that the manager exists, and they treat kResultHandled as a cancelled
// choice, which gets no error text.
ResultCode Choose(CTN3FileLocationManager* locations, FileLocationId id, int32_t mode, vCFRef* chosen,
                  const vCString& proposed = vCString()) {
  FileLocationRequest request;
  request.locationId = id;
  request.mode = mode;
  request.path = chosen;
  request.proposedName = proposed;
  return locations->ResolveFileLocation(request);
}

// Does nothing while there is no main window or the window has no backdrop.
void RefreshMainRoot() {
  if (CWindowBase* main = GetMainWindow()) {
    if (CBackdrop* backdrop = main->GetBackdrop()) (void)backdrop->Refresh();
  }
}

// Every open's failure says which file it was.
void ShowFileError(ResultCode code, uint32_t text_id, const char16_t* english, const vCString& path) {
  CTN3UIManager::ShowFileErrorText(code, text_id, english, path);
}

void ShowFileNotOpened(ResultCode code, const vCString& path) {
  ShowFileError(code, kOpenFailedNamedText, u"This file could not be opened:", path);
}

// The file a stream reads, when it reads one.
vCString StreamPath(vCStream* stream) {
  // The kind is tested before the cast, because a memory stream is no vCFile. Such a stream gives
  // an empty path.
  return stream != nullptr && stream->GetKind() == kStreamDiskFile ? static_cast<vCFile*>(stream)->GetPathText()
                                                                    : vCString();
}

// A picture that could not be read from a stream: named when the stream is a
// file's.
void ShowPictureNotRead(CTN3UIManager* manager, ResultCode code, vCStream* stream) {
  // With no path to name, the general picture error is shown.
  const vCString path = StreamPath(stream);
  if (path.IsEmpty()) {
    manager->ShowErrorText(code, kImageFailedText);
    return;
  }
  ShowFileNotOpened(code, path);
}

// Picks the text for a failed open. A bad parameter is shown as a read or write error, since the
// user chose a file and not a parameter; codes without a case of their own get the general text
// with the code they came with.
void ShowOpenFailure(ResultCode opened, const vCFRef& file) {
  const vCString path = file.GetPath();
  switch (opened) {
    case kResultBadParameter:
      ShowFileError(kResultFileReadWriteError, kOpenFailedNamedText, u"This file could not be opened:", path);
      return;
    case kResultInvalidFile:
      ShowFileError(kResultInvalidFile, kNotAPaintingNamedText, u"This file is not a painting Tintora can open:", path);
      return;
    case kResultDamagedObject:
      ShowFileError(kResultDamagedObject, kTooDamagedText, u"This painting is too damaged to open:", path);
      return;
    case kResultNotImplemented:
      // A PSD file of a mode or depth not read answers the same.
      if (file.GetReadableTypeId() != kFileTypePsd) {
        ShowFileError(kResultNotImplemented, kUnknownVersionText,
                      u"This painting was saved by a version of Tintora that this one cannot read:", path);
        return;
      }
      break;
    default:
      break;
  }
  ShowFileError(opened, kOpenFailedNamedText, u"This file could not be opened:", path);
}

// The front painting's resolution as the image writers take it.
ImageSaveOptions WriteOptions(CTN3UIManager* manager) {
  // Stays null when there is no front painting, and the default resolution of 72 is then used.
  CProjectInfo* front = nullptr;
  (void)Ask(manager, ui_msg::kFrontProjectInfo, &front);
  const float resolution = front != nullptr ? front->resolution : kDefaultResolution;
  // The writers take whole dots per inch. Rounding makes 299.7 into 300, where a plain cast would
  // give 299.
  const int32_t dpi = static_cast<int32_t>(std::lround(resolution));
  return ImageSaveOptions{kPaintingQuality, dpi, dpi};
}

}  // namespace

// ---- paintings ----

ResultCode CTN3UIManager::SaveDocument(int32_t save_as, vCFRef* file) {
  // Finds the target in one of three ways, in this order: the file given by the caller, the
  // painting's own file, or a choice by the user. Errors that are shown here come back as success,
  // so that the caller doesn't report them again, and a cancelled choice comes back as
  // kResultHandled.
  CProjectInfo* front = nullptr;
  const ResultCode asked = Ask(this, ui_msg::kFrontProjectInfo, &front);
  if (!IsSuccess(asked)) {
    ReportErrorText(asked, kFileChoiceFailedText);
    return kResultSuccess;
  }
  // The question was answered but there is no front painting. This is left to the caller without
  // an error text.
  if (front == nullptr) return kResultBadParameter;

  vCString extension;
  uint32_t type_code = 0;
  PaintingType(file_location_manager_, &extension, &type_code);
  CProjectInfo info;
  // A given file comes before the tests of save_as and of the modified flag. ExportImage relies on
  // this to write a painting that has no changes.
  if (file != nullptr) {
    info.file.SetPathText(file->GetPath());
    info.name = file->ExtractName();
  } else if (save_as == 0 && front->file.HasPath()) {
    // An unchanged painting that has a file is left alone: nothing is written, and no generations
    // are made.
    if (front->modified == 0) return kResultSuccess;
    info.file.SetPathText(front->file.GetPath());
    // A painting opened from a generation file must not be saved back onto it. The target gets the
    // painting extension instead, and the painting keeps its name.
    if (SameExtension(info.file.GetExtension(), StringText(kGenerationExtensionText))) {
      info.file.SetExtension(extension, 1, type_code);
    }
    info.name = front->name;
  } else {
    if (file_location_manager_ == nullptr) {
      ReportErrorText(kResultBadParameter, kNoFileLocationsText);
      return kResultSuccess;
    }
    // The proposal is the painting's name with the extension, for example "sea" and "ptg" giving
    // "sea.ptg".
    vCString suggested = front->name;
    suggested.Append(vCString(u"."));
    suggested.Append(extension);
    vCFRef chosen;
    const ResultCode picked = Choose(file_location_manager_, file_location::kPaintings, file_location::kSave,
                                     &chosen, suggested);
    if (picked == kResultHandled) return kResultHandled;
    if (picked != kResultSuccess) {
      ReportErrorText(picked, kFileChoiceFailedText);
      return kResultSuccess;
    }
    // A name typed without an extension gets the painting's, before the path and name are taken
    // from the choice.
    if (chosen.GetExtension().IsEmpty()) chosen.SetExtension(extension, 1, type_code);
    info.file.SetPathText(chosen.GetPath());
    info.name = chosen.ExtractName();
  }

  // The backbone keeps the generations of this target, made once the new
  // file has been written whole.
  (void)Tell(this, ui_msg::kMakeGenerations, &info);
  // Carries the same record as the message before it, so the generations belong to the target that
  // is written here.
  const ResultCode saved = Tell(this, ui_msg::kSavePainting, &info);
  if (!IsSuccess(saved)) ReportErrorText(saved, kSaveFailedText);
  return kResultSuccess;
}

// Decides which file an open or import uses: the one given, else the one handed over ahead, else
// one the user chooses. When reported is set the error text has been shown and the caller must
// stay quiet; for other failures the caller shows its own text.
ResultCode CTN3UIManager::TakeFileToOpen(const vCFRef* file, int32_t location, vCFRef* chosen,
                                         bool* reported) {
  *reported = false;
  if (file != nullptr) {
    // A file handed over ahead stays waiting in this case, for a later call that names none.
    chosen->SetPathText(file->GetPath());
    return kResultSuccess;
  }
  // A file handed over ahead (a drop, a script) is taken once.
  if (last_used_folder_.HasPath()) {
    chosen->SetPathText(last_used_folder_.GetPath());
    // Cleared as soon as it is used; otherwise the next open would take the same file again
    // without asking.
    last_used_folder_.Clear();
    return kResultSuccess;
  }
  if (file_location_manager_ == nullptr) {
    ReportErrorText(kResultBadParameter, kNoFileLocationsText);
    *reported = true;
    return kResultBadParameter;
  }
  // The result is passed on unreported, including kResultHandled for a cancelled choice.
  return Choose(file_location_manager_, location, file_location::kOpen, chosen);
}

// For callers that don't need to know whether a document opened. The inner answer is dropped, as a
// failure has already been shown to the user.
ResultCode CTN3UIManager::OpenDocument(vCFRef* file) {
  ResultCode opened = kResultSuccess;
  return OpenDocumentAnswering(file, &opened);
}

// Gives two answers. The return value says whether the command was dealt with, and opened says
// what became of the painting. The latter starts as kResultHandled and keeps it when the choice is
// cancelled or fails or a package is installed, so a caller can tell that no painting was opened.
ResultCode CTN3UIManager::OpenDocumentAnswering(vCFRef* file, ResultCode* opened) {
  *opened = kResultHandled;
  vCFRef chosen;
  bool reported = false;
  const ResultCode picked = TakeFileToOpen(file, file_location::kPaintings, &chosen, &reported);
  if (reported || picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) {
    ReportErrorText(picked, kFileChoiceFailedText);
    return kResultSuccess;
  }

  // A resource package opened like a painting installs.
  bool package = false;
  {
    // The inner block ends the stream's life before the installer or the backbone opens the same
    // file. A file that can't be opened here simply counts as no package, and the open further
    // down reports the failure.
    vCFile stream;
    package = stream.Open(&chosen, kFileAccessRead) == kResultSuccess && CheckPackageHeader(&stream) == kResultSuccess;
  }
  if (package) {
    const vCString path = chosen.GetPath();
    return InstallPackageFile(&path);
  }

  CProjectInfo info;
  info.file.SetPathText(chosen.GetPath());
  info.name = chosen.ExtractName();
  // Paired with EndHideCursors at the end. There is no return between the two, and an added one
  // would have to end the hiding as well.
  HideCursorsRecord cursors;
  BeginHideCursors(&cursors);
  // Counted before the open so that a failure can be judged. With 2 documents before and 3 after,
  // the front one is the half-opened painting and is closed; with 2 still there, closing the front
  // one would lose a painting the user had open.
  const int32_t before = DocumentCount(this);
  *opened = Tell(this, ui_msg::kOpenPainting, &info);
  if (*opened == kResultSuccess) {
    // The UI hears of the painting before the main backdrop is refreshed, so the refresh comes
    // after whatever the panes changed.
    SendToUIManagerFlagged(ui_msg::kPaintingOpened, this, 0, 0);
    RefreshMainRoot();
  } else if (*opened != kResultHandled) {
    // kResultHandled is left out by the test above and shows no text.
    ShowOpenFailure(*opened, chosen);
    // A painting that failed half-way is not left open.
    if (DocumentCount(this) > before) SendToBackboneFlagged(ui_msg::kCloseFrontDocument, this, 0, 0);
  }
  EndHideCursors(&cursors);
  return kResultSuccess;
}

// Turns a picture file into a new painting. PSD files take the way of an ordinary open; others are
// decoded here and handed to CreatePaintingFromImage. A cancelled choice is returned as
// kResultHandled, unlike in OpenDocumentAnswering, which answers success.
ResultCode CTN3UIManager::ImportFile(vCCmdTarget* sender, vCFRef* file) {
  (void)sender;
  vCFRef chosen;
  bool reported = false;
  const ResultCode picked = TakeFileToOpen(file, file_location::kLayerImages, &chosen, &reported);
  if (reported) return kResultSuccess;
  if (picked == kResultHandled) return kResultHandled;
  if (picked != kResultSuccess) {
    ShowErrorText(kResultFileReadWriteError, kImportChoiceFailedText);
    return kResultSuccess;
  }

  if (chosen.GetReadableTypeId() == kFileTypePsd) {
    ResultCode opened = kResultSuccess;
    // Passing the chosen file keeps the open from asking the user a second time.
    const ResultCode done = OpenDocumentAnswering(&chosen, &opened);
    if (done != kResultSuccess) return done;
    // Only a document that did open is the imported one.
    if (opened == kResultSuccess) SendToBackboneFlagged(backbone_msg::kPaintingModified, this, 0, 0);
    return kResultSuccess;
  }

  // Declared ahead of the decoding and passed on to the creation of the painting, so one progress
  // display spans both.
  vCProgress progress(100, StringText(kImportProgressText), vCProgress::kModeProgress);
  vCFile stream;
  const ResultCode opened = stream.Open(&chosen, kFileAccessRead);
  if (opened != kResultSuccess) {
    ShowFileNotOpened(opened, chosen.GetPath());
    return kResultSuccess;
  }
  CImage image;
  ImageResolution resolution{0, 0};
  // A decode can succeed and still leave no pixels, which is treated as a failed read.
  if (LoadImageFromStream(&stream, &image, &resolution) != kResultSuccess || image.HasPixels() == 0) {
    ShowFileNotOpened(kResultFileReadWriteError, chosen.GetPath());
    return kResultSuccess;
  }
  // A file without a resolution gives 0 and gets 72. Otherwise the horizontal value counts: 300
  // gives 300.0.
  const float dpi = resolution.horizontal > 0 ? static_cast<float>(resolution.horizontal) : kDefaultResolution;
  const ResultCode made = CreatePaintingFromImage(&image, chosen.ExtractName(), &progress, dpi);
  if (made != kResultSuccess) return made;
  // Recorded once the painting exists, so a failed import leaves no step in the script. Decoding
  // has moved the stream, so it goes back to the start first. The index is -1 where a layer import
  // passes the layer's own.
  if (CScriptManager* script = GetRecordingScriptManager()) {
    (void)stream.Rewind();
    (void)script->RecordImportLayer(-1, &stream, chosen.ExtractName());
  }
  return kResultSuccess;
}

ResultCode CTN3UIManager::ExportImage() {
  if (file_location_manager_ == nullptr) {
    ReportErrorText(kResultBadParameter, kNoFileLocationsText);
    return kResultSuccess;
  }
  CProjectInfo* front = nullptr;
  (void)Ask(this, ui_msg::kFrontProjectInfo, &front);
  vCFRef chosen;
  // Proposes the front painting's name without an extension, or an empty name when there is no
  // front painting.
  const ResultCode picked = Choose(file_location_manager_, file_location::kLayerImages, file_location::kSave,
                                   &chosen, front != nullptr ? front->name : vCString());
  if (picked == kResultHandled) return kResultHandled;
  if (picked != kResultSuccess) {
    ShowErrorText(kResultFileReadWriteError, kImageFailedText);
    return kResultSuccess;
  }
  // A Photoshop file is a painting of its own and keeps generations too.
  if (chosen.GetWritableTypeId() == kFileTypePsd) {
    // The save_as value of 0 has no effect beside a given file, and an unchanged painting is
    // written too.
    const ResultCode saved = SaveDocument(0, &chosen);
    if (saved != kResultSuccess) return saved;
  } else {
    const ResultCode exported = Tell(this, backbone_msg::kExportImage, &chosen);
    if (exported != kResultSuccess) return exported;
  }
  // Reached after the save or export has answered success, with the path that was chosen. A
  // cancelled choice is not recorded.
  if (CScriptManager* script = GetRecordingScriptManager()) (void)script->RecordExportLayer(-1, chosen.GetPath(), 0);
  return kResultSuccess;
}

// ---- layers ----

ResultCode CTN3UIManager::ImportImageToLayer(vCStream* stream) {
  if (stream == nullptr) {
    if (file_location_manager_ == nullptr) {
      ReportErrorText(kResultBadParameter, kNoFileLocationsText);
      return kResultSuccess;
    }
    vCFRef chosen;
    const ResultCode picked = Choose(file_location_manager_, file_location::kLayerImages, file_location::kOpen, &chosen);
    if (picked == kResultHandled) return kResultSuccess;
    if (picked != kResultSuccess) {
      ShowErrorText(kResultFileReadWriteError, kImportChoiceFailedText);
      return kResultSuccess;
    }
    vCFile file;
    // The content is checked before the command runs, so a file of an unknown kind is reported by
    // name here. The check reads from the file, which is why a rewind follows.
    if (file.Open(&chosen, kFileAccessRead) != kResultSuccess || IsSupportedImage(&file) == 0) {
      ShowFileNotOpened(kResultFileReadWriteError, chosen.GetPath());
      return kResultSuccess;
    }
    (void)file.Rewind();
    const int64_t param = ParamFromPointer(static_cast<vCStream*>(&file));
    // The file lives on this stack frame and closes on return. The command must therefore be done
    // with the stream when this call comes back, and it can't be put off until later.
    ExecuteCommand(kLayerImportFromStream, ParamLow(param), ParamHigh(param), this, 1);
    return kResultSuccess;
  }

  vCString name;
  // A disk file lends its name to the new layer. For other streams the name stays empty and the
  // image is left without one.
  if (stream->GetKind() == kStreamDiskFile) {
    const vCString& path = static_cast<vCFile*>(stream)->GetPathText();
    if (!path.IsEmpty()) name = vCFRef(path).ExtractName();
  }
  return AddImageLayerFromStream(stream, name);
}

// The image belongs to this method until the backbone accepts it. Both failure paths destroy it,
// and after a successful add it must not be touched here again.
ResultCode CTN3UIManager::AddImageLayerFromStream(vCStream* stream, const vCString& name) {
  if (stream == nullptr) return kResultBadParameter;
  auto* image = new CImage();
  if (image == nullptr) return kResultOutOfMemory;
  if (!name.IsEmpty()) image->SetName(name);
  if (LoadImageFromStream(stream, image, nullptr) != kResultSuccess || image->HasPixels() == 0) {
    ShowPictureNotRead(this, kResultFileReadWriteError, stream);
    image->destroy(1);
    return kResultSuccess;
  }
  // Asked before the image is added, so the script gets the index that was current before the new
  // layer came in.
  int32_t layer = 0;
  (void)Ask(this, kMessageCurrentLayerIndex, &layer);
  if (CScriptManager* script = GetRecordingScriptManager()) {
    (void)script->RecordImportLayer(layer, stream, StringText(kImportedLayerNameText));
  }
  const ResultCode added = Tell(this, kMessageAddImageLayer, image);
  // A refused image is still ours, so it is destroyed here, and the code goes to the caller
  // without a text.
  if (added != kResultSuccess) {
    image->destroy(1);
    return added;
  }
  SendToUIManagerFlagged(kMessageLayersChanged, this, 1, 0);
  return kResultSuccess;
}

// With channels 0 it writes one picture of the layer; with another value it writes four files, for
// colour, relief, shine and reflection. Either way a picture is rendered, encoded in memory and
// then put in place by WriteFileKeepingOld.
ResultCode CTN3UIManager::ExportLayer(int32_t layer_index, vCFRef* file, int32_t channels) {
  vCFRef chosen;
  vCFTypeList types;
  // Built even when the caller gives a file, because the transparency test further down looks the
  // chosen type up in this list.
  if (file_location_manager_ != nullptr) (void)file_location_manager_->BuildTypeList(file_location::kLayerImages, &types, file_location::kSave);
  if (file == nullptr) {
    vCString name;
    // Fetches the layer's name as the proposed file name. The name stays empty if the question
    // goes unanswered.
    LayerPropertyParam query;
    query.index = layer_index;
    query.object = &name;
    (void)Ask(this, kMessageLayerName, &query);
    if (file_location_manager_ == nullptr) {
      ReportErrorText(kResultBadParameter, kNoFileLocationsText);
      return kResultSuccess;
    }
    const ResultCode picked =
        Choose(file_location_manager_, file_location::kLayerImages, file_location::kSave, &chosen, name);
    if (picked == kResultHandled) return kResultSuccess;
    if (picked != kResultSuccess) return kResultFileReadWriteError;
  } else {
    chosen.SetPathText(file->GetPath());
  }

  // Each file is written only once its picture is whole, beside its name
  // and moved onto it: opened at once, a picture already there would be
  // emptied by a render, an encoding or a write that then failed.
  if (!chosen.HasPath()) {
    // Reached when the given or chosen reference has no path. The user browses for one, and a
    // result other than success, such as a cancelled choice, goes straight back.
    const ResultCode asked = BrowseForFileRef(chosen, &types);
    if (asked != kResultSuccess) return asked;
  }
  const int32_t type = chosen.GetWritableTypeId();
  // A type that keeps no transparency gets the layer over its paper.
  const int32_t over_paper = types.IsAlphaFormat(type) ? 0 : 1;
  const ImageSaveOptions options = WriteOptions(this);

  if (channels == 0) {
    // Two steps: the render, then the encoding and writing together.
    vCProgress progress(2, vCString(), vCProgress::kModeProgress);
    LayerRenderRequest request;
    request.layerIndex = layer_index;
    request.renderFlag = over_paper;
    const ResultCode rendered = Tell(this, kMessageRenderLayerImage, &request);
    if (rendered != kResultSuccess) {
      // A failed render may still have left an image in the request, and nobody else would free
      // it.
      if (request.image != nullptr) request.image->destroy(1);
      return rendered;
    }
    // A render that answers success without an image is reported as a failed save, since there is
    // nothing to encode.
    if (request.image == nullptr) {
      ShowErrorText(kResultCreateFailed, kSaveFailedText);
      return kResultSuccess;
    }
    (void)progress.Advance(1);
    vCMemFile encoded;
    ResultCode written = WriteImageByType(&encoded, request.image, type, &options);
    // The encoded bytes no longer need the image, so it is freed before the write, whether or not
    // the encoding worked.
    request.image->destroy(1);
    if (written == kResultSuccess) written = WriteFileKeepingOld(chosen, encoded);
    (void)progress.Advance(1);
    if (written != kResultSuccess) return written;
  } else {
    // Five steps: one for rendering the channels and one for each of the four files. After a
    // failure the loop stops early and the rest are not counted.
    vCProgress progress(5, vCString(), vCProgress::kModeProgress);
    LayerExportRequest request;
    request.layerIndex = layer_index;
    request.paper = over_paper;
    request.colourImage = new CImage();
    request.reliefImage = new CImage8();
    request.shineImage = new CImage8();
    request.reflectImage = new CImage8();
    // The order has to match kChannelSuffixes: the colour keeps the plain name, then relief takes
    // "_bm", shine "_sh" and reflection "_rf".
    CImageBase* images[4] = {request.colourImage, request.reliefImage, request.shineImage, request.reflectImage};
    // Frees what was made and clears the pointers, so a second call would do nothing. It works on
    // the array, so the request's own pointers are stale afterwards.
    auto release = [&images]() {
      for (CImageBase*& image : images) {
        if (image != nullptr) image->destroy(1);
        image = nullptr;
      }
    };
    for (CImageBase* image : images) {
      if (image == nullptr) {
        release();
        return kResultOutOfMemory;
      }
    }
    // The backbone fills the four images made above. The request lends them, and they are freed
    // here after success and failure alike.
    ResultCode code = Tell(this, kExportLayerChannels, &request);
    (void)progress.Advance(1);
    // Kept from before the loop because the reference is renamed as it goes. From "leaf" come
    // "leaf_bm", "leaf_sh" and "leaf_rf"; building on the current name would give "leaf_bm_sh".
    const vCString base = chosen.ExtractName();
    // Stops at the first failure, and files already written stay on disk. The type was settled
    // before the loop, so the four files share one format.
    for (int32_t i = 0; i < 4 && code == kResultSuccess; ++i) {
      if (i > 0) code = chosen.SetName(base + vCString(kChannelSuffixes[i]));
      vCMemFile encoded;
      if (code == kResultSuccess) code = WriteImageByType(&encoded, images[i], type, &options);
      if (code == kResultSuccess) code = WriteFileKeepingOld(chosen, encoded);
      (void)progress.Advance(1);
    }
    release();
    if (code != kResultSuccess) return code;
  }
  if (CScriptManager* script = GetRecordingScriptManager()) {
    (void)script->RecordExportLayer(layer_index, chosen.GetPath(), channels);
  }
  return kResultSuccess;
}

// ---- tracing images, pickers, stencils ----

namespace {

// The file of a picture to load: 0 with the file open and holding a picture
// the readers know; 2 when cancelled; any other failure has been reported.
ResultCode OpenPictureFile(CTN3UIManager* manager, FileLocationId location, vCFile* file, vCFRef* chosen) {
  // The stream and the reference belong to the caller, so the file is still open after the return
  // and the caller can pass it on to a command.
  CTN3FileLocationManager* locations = manager->GetFileLocationManager();
  if (locations == nullptr) {
    manager->ReportErrorText(kResultBadParameter, kNoFileLocationsText);
    return kResultBadParameter;
  }
  const ResultCode picked = Choose(locations, location, file_location::kOpen, chosen);
  if (picked == kResultHandled) return kResultHandled;
  if (picked != kResultSuccess) {
    manager->ReportErrorText(picked, kOpenFailedText);
    return picked;
  }
  const ResultCode opened = file->Open(chosen, kFileAccessRead);
  if (opened != kResultSuccess) {
    ShowFileNotOpened(opened, chosen->GetPath());
    return opened;
  }
  // The check reads from the file, so the rewind below puts the reader back at the first byte for
  // the real decoding.
  if (IsSupportedImage(file) == 0) {
    ShowFileNotOpened(kResultCreateFailed, chosen->GetPath());
    return kResultCreateFailed;
  }
  return file->Rewind();
}

}  // namespace

// Without a stream it chooses a file, sets up the tracing and runs the command's stream form; with
// one it loads and shows the image.
ResultCode CTN3UIManager::LoadTracingImage(vCStream* stream) {
  if (stream == nullptr) {
    vCFile file;
    vCFRef chosen;
    if (OpenPictureFile(this, file_location::kImages, &file, &chosen) != kResultSuccess) return kResultSuccess;
    // A newly chosen image starts at half size with no offset. Scale, offset and path are set
    // before the command loads the picture, and a stream passed in directly leaves them as they
    // are.
    float scale = 0.5f;
    (void)Tell(this, kMessageTracingScaleValue, &scale);
    int32_t offset[2] = {0, 0};
    (void)Tell(this, kMessageTracingOffsetValue, offset);
    vCString path = chosen.GetPath();
    (void)Tell(this, kMessageTracingPathText, &path);
    const int64_t param = ParamFromPointer(static_cast<vCStream*>(&file));
    ExecuteCommand(kLoadTraceImageFromStream, ParamLow(param), ParamHigh(param), this, 1);
    return kResultSuccess;
  }
  vCProgress progress(100, vCString(), vCProgress::kModeProgress);
  const int64_t param = ParamFromPointer(stream);
  // The image is loaded before tracing is switched on, so a failed load doesn't show an image. If
  // either step fails the code is returned and nothing is recorded.
  ResultCode code = SendToBackboneFlagged(kTracingFromStream, this, ParamLow(param), ParamHigh(param));
  if (code != kResultSuccess) return code;
  (void)progress.Report(0.5f);
  code = SendToBackboneFlagged(kMessageTracingShow, this, 1, 0);
  if (code != kResultSuccess) return code;
  // The backbone has read the stream by now, so it is rewound for the script to copy the picture
  // from its start.
  if (CScriptManager* script = GetRecordingScriptManager()) {
    (void)stream->Rewind();
    (void)script->RecordLoadTraceImage(stream);
  }
  return kResultSuccess;
}

// A given stream goes to the UI as a message, whose receiver does the decoding. Otherwise a file
// is chosen and comes back here through the stream form of the command.
ResultCode CTN3UIManager::LoadCustomPicker(vCStream* stream) {
  if (stream != nullptr) {
    const int64_t param = ParamFromPointer(stream);
    return SendToUIManagerFlagged(kLoadCustomPickerMessage, this, ParamLow(param), ParamHigh(param));
  }
  vCFile file;
  vCFRef chosen;
  if (OpenPictureFile(this, file_location::kCustomPickers, &file, &chosen) != kResultSuccess) return kResultSuccess;
  const int64_t param = ParamFromPointer(static_cast<vCStream*>(&file));
  ExecuteCommand(kLoadCustomPickerFromStream, ParamLow(param), ParamHigh(param), this, 1);
  return kResultSuccess;
}

// The request carries values both ways: stream, kind, name and position come in, and the new
// stencil goes out. With no stream the method fills one in and sends the same request through the
// command, so the first caller finds the stencil in its own record.
ResultCode CTN3UIManager::LoadStencil(StencilLoadRequest* request) {
  if (request == nullptr) return kResultBadParameter;
  if (request->stream == nullptr) {
    vCFile file;
    vCFRef chosen;
    if (OpenPictureFile(this, file_location::kStencils, &file, &chosen) != kResultSuccess) return kResultSuccess;
    // Lent for the length of the command. The stream lives on this stack frame, so the pointer
    // must be cleared before the return.
    request->stream = &file;
    const int64_t param = ParamFromPointer(request);
    ExecuteCommand(kLoadStencilFromStream, ParamLow(param), ParamHigh(param), this, 1);
    request->stream = nullptr;  // the file closes here
    return kResultSuccess;
  }
  auto* image = new CImage8();
  if (image == nullptr) return kResultSuccess;
  const ResultCode decoded = LoadImageFromStream(request->stream, image, nullptr);
  // A decode that succeeded without pixels has no failure code of its own, so a read error is
  // shown in its place.
  if (decoded != kResultSuccess || image->HasPixels() == 0) {
    ShowPictureNotRead(this, decoded != kResultSuccess ? decoded : kResultFileReadWriteError, request->stream);
    image->destroy(1);
    return kResultSuccess;
  }
  CCanvas* canvas = nullptr;
  (void)Ask(this, ui_msg::kCanvasQuery, &canvas);
  // Without a frisket manager there is nobody to take the image, so it is destroyed here.
  if (frisket_manager_ == nullptr) {
    image->destroy(1);
    return kResultSuccess;
  }
  // A stencil keeps paint out, a ruler loaded as a picture also guides the
  // pen along its edge, a guide only guides it. The picture is the
  // stencil's whatever becomes of it.
  const int32_t mode = std::clamp(request->kind, 0, 2);
  vCCmdTarget* stencil =
      frisket_manager_->AddStencil(image, kStencilBitmap, mode, request->name, canvas, request->x, request->y);
  request->stencil = stencil;
  if (stencil == nullptr) return kResultSuccess;
  // The message is held back for the pair (-2, -2) alone. A position such as (-2, 10) still sends
  // it, as one differing coordinate is enough.
  if (request->x != -2 || request->y != -2) {
    const int64_t param = ParamFromPointer(stencil);
    SendToBackboneFlagged(backbone_msg::kRecordStencilAdded, stencil, ParamLow(param), ParamHigh(param));
  }
  // Recorded after the stencil exists, as the script is given both the stencil and the picture.
  // Decoding has used up the stream, hence the rewind.
  if (CScriptManager* script = GetRecordingScriptManager()) {
    (void)request->stream->Rewind();
    (void)script->RecordFrisketLoaded(stencil, request->stream);
  }
  return kResultSuccess;
}

// Makes a ruler without a picture. The request may be null: position (-1, -1) and an empty name
// are then used, and the new ruler is not handed back.
ResultCode CTN3UIManager::CreateRulerAtPoint(StencilLoadRequest* request) {
  if (frisket_manager_ == nullptr) return kResultBadParameter;
  const int32_t x = request != nullptr ? request->x : -1;
  const int32_t y = request != nullptr ? request->y : -1;
  CCanvas* canvas = nullptr;
  (void)Ask(this, ui_msg::kCanvasQuery, &canvas);
  vCCmdTarget* ruler = frisket_manager_->AddStencil(nullptr, kStencilRuler, kStencilMaskAndEdge,
                                                    request != nullptr ? request->name : vCString(), canvas, x, y);
  // Set before the null test, so the caller sees null when no ruler was made.
  if (request != nullptr) request->stencil = ruler;
  if (ruler == nullptr) return kResultSuccess;
  const int64_t param = ParamFromPointer(ruler);
  SendToBackboneFlagged(backbone_msg::kRecordStencilAdded, ruler, ParamLow(param), ParamHigh(param));
  // A ruler made this way has no picture to store, so the script gets null in place of a stream.
  if (CScriptManager* script = GetRecordingScriptManager()) (void)script->RecordFrisketLoaded(ruler, nullptr);
  return kResultSuccess;
}

// ---- brushes and gradients ----

ResultCode CTN3UIManager::ImportBrushFile() {
  if (file_location_manager_ == nullptr) {
    ReportErrorText(kResultBadParameter, kNoFileLocationsText);
    return kResultSuccess;
  }
  vCFRef chosen;
  const ResultCode picked = Choose(file_location_manager_, file_location::kBrushFiles, file_location::kOpen, &chosen);
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) {
    ReportErrorText(picked, kOpenFailedText);
    return kResultSuccess;
  }
  // The pane reports a failure to open itself.
  const int64_t setup = ParamFromPointer(&chosen);
  return OpenPane(kBrushImportPaneId, ParamLow(setup), ParamHigh(setup), this, 0, nullptr);
}

// Two ways, chosen by the extension: the program's own gradient file is read here and sent to the
// collection, and another file goes to the import pane. A missing collection or file location
// manager ends the call quietly.
ResultCode CTN3UIManager::ImportPhotoshopGradients(vCCmdTarget* collection, int32_t value) {
  if (collection == nullptr || file_location_manager_ == nullptr) return kResultSuccess;
  vCFRef chosen;
  const ResultCode picked = Choose(file_location_manager_, file_location::kGradients, file_location::kOpen, &chosen);
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) return picked;
  vCString extension = chosen.GetExtension();
  // Puts a dot in front where it is missing, so "abc" is compared as ".abc". A file without an
  // extension becomes ".", which doesn't match an empty text, so it goes to the pane.
  if (extension.GetLength() == 0 || extension[0] != u'.') extension = vCString(u".") + extension;
  if (!SameTextIgnoringCase(extension, StringText(kGradientExtensionText))) {
    // The setup record and the chosen reference both end with this call, so the pane has to read
    // them while it opens.
    CTN4PSGradientImportSetup setup(&chosen, value);
    const int64_t record = ParamFromPointer(&setup);
    return OpenPane(kGradientImportPaneId, ParamLow(record), ParamHigh(record), collection, 0, nullptr);
  }
  vCFile file;
  const ResultCode opened = file.Open(&chosen, kFileAccessRead);
  if (opened != kResultSuccess) {
    ShowFileNotOpened(opened, chosen.GetPath());
    return kResultSuccess;
  }
  CTNGradient gradient;
  const ResultCode read = gradient.ReadFile(&file);
  if (read != kResultSuccess) {
    ShowFileNotOpened(read, chosen.GetPath());
  } else {
    // The array points at a gradient on this stack frame. The collection must copy what it keeps
    // while it handles the message, for the gradient ends when this method returns.
    vCArray<CTNGradient*> gradients;
    if (gradients.Add(&gradient) == kResultSuccess) {
      const int64_t param = ParamFromPointer(&gradients);
      (void)collection->HandleMessage(kGradientsArrived, this, ParamLow(param), ParamHigh(param), 1);
    }
  }
  return kResultSuccess;
}

// ---- after the save prompt ----

ResultCode CTN3UIManager::ContinueAfterSavePrompt(uint32_t message, int64_t action) {
  if (message == ui_msg::kSavePromptCancelled) {
    // The next close writes the settings again.
    settings_written_ = 0;
    return kResultSuccess;
  }
  // Goes on after "saved" or "not saved" alone, so an unrelated message can't set off a quit or an
  // open.
  if (message != ui_msg::kSavePromptSaved && message != ui_msg::kSavePromptNotSaved) return kResultSuccess;
  switch (action) {
    case 0: {
      // The user gave up the changes, so the painting is marked unchanged before the quit is
      // requested. If that fails the program does not quit. The other actions leave the mark as it
      // is.
      if (message == ui_msg::kSavePromptNotSaved) {
        int32_t unchanged = 0;
        const ResultCode cleared = Tell(this, ui_msg::kPaintingModified, &unchanged);
        if (cleared != kResultSuccess) return cleared;
      }
      CKDWApp* app = GetKDWApp();
      return app != nullptr ? app->RequestQuit() : kResultSuccess;
    }
    case 1:
      // Null means that no file was named: one handed over ahead is taken, and otherwise the user
      // chooses. The import below works the same way.
      return OpenDocument(nullptr);
    case 2:
      return RunMainCommand(kFileNew, this);
    case 3:
      return ImportFile(this, nullptr);
    case 5:
      return LoadScript(nullptr, this, 0);
    default:
      return kResultSuccess;
  }
}
