/*
 * Decides for each file dialog where it starts, which file types it offers and what name it
 * proposes, driven by one table row per location. ResolveFileLocation takes a request through
 * ProposePath and BuildTypeList, runs the dialog, then keeps the chosen folder and save type in
 * the manager's two arrays of owned records. Initialise has to run before the first dialog,
 * because it fills the own file types that BuildTypeList hands out and reads the stored records
 * back. HandleMessage writes those arrays out with the settings. The free folder functions at the
 * end read the same table and need no manager.
 */
#include "app/ui/file_location_manager.h"

#include "app/core/user_folders.h"
#include "app/ui/record_chunks.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/core/shell_open.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/ui/app_base.h"

namespace {

using namespace file_location;

constexpr uint32_t kResourceFoldersText = 150175;
constexpr uint32_t kSettingsReadFailedText = 0xB2D05EE2u;
constexpr uint32_t kFolderNotOpenedText = 0xB2D05EE9u;
constexpr uint32_t kPaintingNameText = 0xB2D06019u;
// Means "no string" in the base name and extension columns, where GetDefaultFileName tests for it
// before any lookup.
constexpr uint32_t kNone = 0;

// A stored path ends in CR LF, which must come off before the text is used as a folder.
constexpr const char16_t* kTrimmedFromFolders = u"\t \n\r";

// The own file types, entry by entry.
struct OwnTypeRow {
  int32_t id;
  uint32_t description_text;
  uint32_t extension_text;
  uint32_t type_code;
};

// Shortcut files and the package creator's shortcut sets are one kind of file.
constexpr uint32_t kShortcutFileCode = FourCharCode("TNKS");

// A row's position is the entry number that kLocations and GetOwnType use, and it does not follow
// the ids: entry 3 is id 33, entry 4 is id 29. Inserting or moving rows would change what those
// locations offer, so a new type belongs at the end, with kOwnTypeCount raised to match.
constexpr OwnTypeRow kOwnTypes[kOwnTypeCount] = {
    {27, 0xB2D06011u, 210, FourCharCode("TNPG")},
    {28, 0xB2D06012u, 211, FourCharCode("TNCS")},
    {30, 0xB2D06014u, 213, FourCharCode("TNCP")},
    {33, 0xB2D06018u, 283, kShortcutFileCode},
    {29, 0xB2D06013u, 212, FourCharCode("TNSK")},
    {31, 0xB2D06015u, 214, FourCharCode("TNSZ")},
    {32, 0xB2D06016u, 218, kShortcutFileCode},
    {34, 0xB2D06034u, 287, FourCharCode("8BBR")},
    {35, 0xB2D06035u, 289, FourCharCode("TN3P")},
    {36, 0xB2D06036u, 290, FourCharCode("TEXT")},
    {37, 0xB2D06037u, 291, FourCharCode("TNPT")},
    {38, 0xB2D06063u, 292, FourCharCode("TN3S")},
    {39, 0xB2D060C6u, 150154, FourCharCode("TNGR")},
    {40, 0xB2D060C7u, 150155, FourCharCode("TNGR")},
    {41, 0xB2D060DAu, 150160, FourCharCode("TNTB")},
    {42, 0xB2D0611Du, 150168, FourCharCode("TNST")},
};

// The "Anyway" kinds change how ResolveFileLocation falls back. When the pictures lookup fails for
// an open dialog, kPictures passes the error on and the desktop is tried; kPicturesAnyway claims
// success, so the desktop is not tried and the folder's own access check decides.
enum class DefaultFolder : int32_t {
  kDocuments,
  kPictures,          // the lookup's error is answered
  kPicturesAnyway,    // answers 0 whatever the lookup gave
  kContent,           // GetContentFolder's answer
  kContentAnyway,     // answers 0 whatever it gave
  kUserDataSubFolder  // the per-user resources folder joined with the content string
};

// Read by GetContentFolder alone. It is separate from DefaultFolder because the two often differ:
// kCanvasPresets starts its dialog in the documents folder but keeps its content in a folder of
// its own.
enum class ContentFolder : int32_t {
  kNone,       // 6
  kSubFolder,  // the content string's second part below the custom content folder
  kDocuments,
  kPictures,
  kItself,     // the custom content folder
  kReserved    // the custom content folder, answering 2
};

// What the location's dialog offers: no types, the image types, or own entries.
enum class Offer : int32_t { kNothing, kImages, kOwn };

struct LocationRow {
  FileLocationId id;
  DefaultFolder default_folder;
  ContentFolder content;
  // Used by kSubFolder and also by DefaultFolder::kUserDataSubFolder, which is why kStencilLibrary
  // carries 231 although its content kind is kNone. It is not tested against kNone, so a row with
  // either kind needs a real string id.
  uint32_t content_text;
  uint32_t base_name_text;
  uint32_t extension_text;
  Offer offer;
  // Entry numbers, not type ids: kGradients holds 12 and 13, so its dialog gets ids 39 and 40.
  // BuildTypeList skips -1.
  int32_t first_entry;  // own entries: the first; the second, when there is one
  int32_t second_entry;
  // Consulted only for Offer::kOwn in an open dialog. With 0, as for kScripts, the user sees
  // nothing but the own type; image and typeless locations offer all files when opening whatever
  // stands here.
  int32_t all_files_when_opening;
};

// Rows are found by id, so their order is free, but each id should appear once because FindRow
// stops at the first match.
constexpr LocationRow kLocations[] = {
    {kPaintings, DefaultFolder::kDocuments, ContentFolder::kDocuments, kNone, kPaintingNameText, 210, Offer::kOwn, 0, -1, 1},
    {kImages, DefaultFolder::kPictures, ContentFolder::kPictures, kNone, kNone, kNone, Offer::kImages, -1, -1, 1},
    {kCanvasPresets, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 221, 0xB2D0601Bu, 213, Offer::kOwn, 2, -1, 1},
    {kPaperGrains, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 223, 0xB2D0601Fu, 215, Offer::kImages, -1, -1, 1},
    {kStickers, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 233, 0xB2D05FF6u, 212, Offer::kOwn, 4, -1, 1},
    {kColourSamples, DefaultFolder::kContent, ContentFolder::kSubFolder, 227, 0xB2D0601Cu, 211, Offer::kOwn, 1, -1, 1},
    {kCustomPickers, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 220, 0xB2D0601Au, 216, Offer::kImages, -1, -1, 1},
    {kStencils, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 231, 0xB2D0601Du, 217, Offer::kImages, -1, -1, 1},
    {kStencilLibrary, DefaultFolder::kUserDataSubFolder, ContentFolder::kNone, 231, 0xB2D0601Du, 217, Offer::kImages, -1, -1, 1},
    {kSizePresetFolder, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 226, 0xB2D0601Eu, 214, Offer::kOwn, 5, -1, 1},
    {kSizePresets, DefaultFolder::kContent, ContentFolder::kSubFolder, 226, 0xB2D0601Eu, 214, Offer::kOwn, 5, -1, 1},
    {kLayerImages, DefaultFolder::kPicturesAnyway, ContentFolder::kPictures, kNone, kPaintingNameText, kNone, Offer::kImages, -1, -1, 1},
    {kShortcuts, DefaultFolder::kContentAnyway, ContentFolder::kSubFolder, 228, 0xB2D06021u, 218, Offer::kOwn, 6, -1, 1},
    {kIconImages, DefaultFolder::kDocuments, ContentFolder::kDocuments, kNone, kNone, kNone, Offer::kImages, -1, -1, 1},
    {kToolPresets, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 234, kNone, kNone, Offer::kOwn, 3, -1, 1},
    {kPlugins, DefaultFolder::kUserDataSubFolder, ContentFolder::kSubFolder, 286, kNone, kNone, Offer::kNothing, -1, -1, 1},
    {kContentFolder, DefaultFolder::kDocuments, ContentFolder::kItself, kNone, kNone, kNone, Offer::kNothing, -1, -1, 1},
    {kStickerImages, DefaultFolder::kPicturesAnyway, ContentFolder::kNone, kNone, kNone, kNone, Offer::kImages, -1, -1, 1},
    {kBrushFiles, DefaultFolder::kDocuments, ContentFolder::kNone, kNone, kNone, kNone, Offer::kOwn, 7, -1, 1},
    {kExtras, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 288, kNone, kNone, Offer::kNothing, -1, -1, 1},
    {kPackagesToInstall, DefaultFolder::kDocuments, ContentFolder::kNone, kNone, kPaintingNameText, kNone, Offer::kOwn, 8, -1, 0},
    {kPackageTexts, DefaultFolder::kDocuments, ContentFolder::kNone, kNone, kNone, kNone, Offer::kOwn, 9, -1, 0},
    {kPackageIcons, DefaultFolder::kDocuments, ContentFolder::kNone, kNone, kNone, kNone, Offer::kImages, -1, -1, 1},
    {kPackageFiles, DefaultFolder::kDocuments, ContentFolder::kNone, kNone, kNone, kNone, Offer::kOwn, 10, -1, 0},
    {kScripts, DefaultFolder::kContent, ContentFolder::kDocuments, kNone, kPaintingNameText, kNone, Offer::kOwn, 11, -1, 0},
    {kGradients, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 150156, kPaintingNameText, kNone, Offer::kOwn, 12, 13, 1},
    {kToolboxes, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 150161, kPaintingNameText, kNone, Offer::kOwn, 14, -1, 1},
    {kPatterns, DefaultFolder::kPictures, ContentFolder::kSubFolder, 150165, kPaintingNameText, kNone, Offer::kImages, -1, -1, 1},
    {kStylusStates, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 150169, kPaintingNameText, kNone, Offer::kOwn, 15, -1, 1},
    {kBrushBitmaps, DefaultFolder::kDocuments, ContentFolder::kSubFolder, 150174, kPaintingNameText, 150173, Offer::kImages, -1, -1, 1},
    {kReserved, DefaultFolder::kDocuments, ContentFolder::kReserved, kNone, kNone, kNone, Offer::kNothing, -1, -1, 1},
};

// Null for an id without a row, and each caller has its own answer to that: GetDefaultFolder takes
// the documents folder, GetContentFolder answers 6, GetDefaultFileName gives an empty name, and
// BuildTypeList offers all files when opening.
const LocationRow* FindRow(FileLocationId id) {
  for (const LocationRow& row : kLocations) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// The string tables answer an unknown id with a text that starts with "%%". The length test comes
// first so that neither index runs past a shorter string.
bool IsMissing(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

// Part 1 of a string that names a folder below the per-user folders; 22 when
// the string tables lack it, so that no folder takes the tables' error text
// as its name.
ResultCode FolderNamePart(uint32_t text_id, vCString& name) {
  // Parts count from 0, so 1 asks for the second one.
  GetResourceString(name, text_id, 1);
  return IsMissing(name) ? kResultResourceNotFound : kResultSuccess;
}

// The path is left as it was when the name is missing, since the lookup comes before the append.
ResultCode AppendFolderName(vCBasePath& path, uint32_t text_id) {
  vCString name;
  const ResultCode found = FolderNamePart(text_id, name);
  if (found != kResultSuccess) return found;
  return path.AppendSubPath(name);
}

// Any failure of Create becomes 24, so callers need not know the file system's own codes.
ResultCode MakeWhenMissing(vCFolderRef& folder) {
  if (IsFolderAccessible(folder)) return kResultSuccess;
  return folder.Create() == kResultSuccess ? kResultSuccess : kResultCreateFailed;
}

// The custom content folder: the per-user resources folder.
ResultCode CustomContentFolder(vCFolderRef& folder) {
  // On failure the folder may already hold the user data folder without the resources part, so
  // callers must check the answer before using it.
  const ResultCode user = GetUserDataFolder(&folder);
  if (user != kResultSuccess) return user;
  return AppendFolderName(folder, kResourceFoldersText);
}

// The path becomes the folder joined with the name.
void JoinName(const vCBasePath& folder, const vCString& name, vCFPath& path) {
  vCFolderRef start(folder);
  // A folder given without its closing separator still joins as a folder.
  start.SetPath(folder.GetPath());
  start.MakeChildRef(name, path);
}

// Own types sit in customEntries and built-in ones in typeIds, so both arrays have to be searched.
bool ListHasType(const vCFTypeList& list, int32_t file_type_id) {
  for (int32_t i = 0; i < list.customEntries.count; ++i) {
    if (list.customEntries.data[i].id == file_type_id) return true;
  }
  for (int32_t i = 0; i < list.typeIds.count; ++i) {
    if (list.typeIds.data[i] == file_type_id) return true;
  }
  return false;
}

void ShowError(ResultCode code, uint32_t detail_text) {
  vCString detail;
  GetResourceString(detail, detail_text, 0);
  // Without an application object there is no one to show the message, so it goes to ReportError
  // instead.
  if (CAppBase* app = GetApp()) {
    app->ShowErrorMessage(code, detail);
    return;
  }
  ReportError(code, detail);
}

// The payload of a sub-record chunk as a text: UTF-16 up to its first NUL.
ResultCode ReadText(vCStream* stream, int64_t size, vCString& out) {
  // An odd last byte is ignored: 9 bytes give 4 units. For "C:\A" with CR, LF and NUL the size is
  // 14, so 7 units are read into a buffer of 8.
  const int64_t units = size / 2;
  out = vCString();
  if (units <= 0) return kResultSuccess;
  // Keeps both the count plus one and the byte count within int32_t: the largest accepted value,
  // 1073741822 units, makes 2147483644 bytes.
  if (units > INT32_MAX / 2 - 1) return kResultCreateFailed;
  vCArray<char16_t> buffer;
  if (buffer.SetCount(static_cast<int32_t>(units) + 1) != kResultSuccess) return kResultCreateFailed;
  if (stream->ReadRaw(buffer.data, static_cast<int32_t>(units * 2)) != kResultSuccess) return kResultCreateFailed;
  // The extra unit guarantees an end even when the stored text has no NUL of its own.
  buffer.data[units] = 0;
  out = vCString(buffer.data);
  return kResultSuccess;
}

// The walk over a chunk list that both the record and its sub-records take; a
// chunk header that cannot be read is reported: 2.
template <typename Visit>
ResultCode WalkChunks(vCStream* stream, Visit visit) {
  // Only a header that cannot be read is shown to the user; any other answer goes back unchanged
  // for the caller to judge.
  const ResultCode walked = WalkChunkList(stream, visit);
  if (walked != kResultFileReadWriteError) return walked;
  ShowError(walked, kSettingsReadFailedText);
  return kResultHandled;
}

}  // namespace

// ---- the records ----

CTN3FileLocation::~CTN3FileLocation() {
  // The object owns the folder and its copy operations are deleted in the class, so this is the
  // one place that frees it.
  delete folder;
  folder = nullptr;
}

ResultCode CTN3FileLocation::SetFolder(const vCBasePath* source) {
  if (source == nullptr) return kResultBadParameter;
  // The text is taken before the held folder is touched, so the source may even be that folder
  // itself.
  const vCString text = source->GetPath();
  if (folder == nullptr) {
    folder = new vCFolderRef();
    if (folder == nullptr) return kResultCreateFailed;
  }
  folder->SetPath(text);
  // SetPath gives no result here, so an empty path after a non-empty text is taken as the sign
  // that storing failed. An empty source is accepted and leaves an empty folder.
  if (folder->GetPath().IsEmpty() && !text.IsEmpty()) return kResultCreateFailed;
  return kResultSuccess;
}

ResultCode CTN3FileLocation::Read(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  return WalkChunks(stream, [&](uint32_t tag, int64_t payload, int64_t size, bool inside) -> ResultCode {
    if (tag != 0 && tag != 1) return kResultSuccess;
    // A chunk that runs past the end of the sub-record fails it as a whole, and ReadRecordPayload
    // then drops it rather than keep half a location.
    if (!inside) return kResultCreateFailed;
    stream->Seek(payload);
    if (tag == 0) {
      if (size < 4 || stream->ReadInt32(locationId) != kResultSuccess) return kResultCreateFailed;
      return kResultSuccess;
    }
    vCString text;
    if (ReadText(stream, size, text) != kResultSuccess) return kResultCreateFailed;
    text.TrimSet(vCString(kTrimmedFromFolders));
    // A blank path is no error: the record keeps its id with a null folder. ProposePath then uses
    // the default folder and WriteRecord leaves the record out, until RememberFolder gives it a
    // folder.
    if (text.IsEmpty()) return kResultSuccess;
    const vCFolderRef read(text);
    return SetFolder(&read);
  });
}

ResultCode CTN3FileExportType::Read(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  return WalkChunks(stream, [&](uint32_t tag, int64_t payload, int64_t size, bool inside) -> ResultCode {
    if (tag != 0 && tag != 1) return kResultSuccess;
    if (!inside || size < 4) return kResultCreateFailed;
    stream->Seek(payload);
    // Both fields are 4-byte integers, so one read serves either tag. A sub-record that lacks a
    // tag leaves that field at its initial value.
    int32_t& field = tag == 0 ? locationId : fileTypeId;
    return stream->ReadInt32(field) == kResultSuccess ? kResultSuccess : kResultCreateFailed;
  });
}

// ---- the manager ----

CTN3FileLocationManager::CTN3FileLocationManager() = default;

CTN3FileLocationManager::~CTN3FileLocationManager() {
  // The arrays hold plain pointers, so the objects must be deleted before the arrays are freed.
  for (int32_t i = 0; i < locations_.count; ++i) delete locations_.data[i];
  locations_.Free();
  for (int32_t i = 0; i < export_types_.count; ++i) delete export_types_.data[i];
  export_types_.Free();
}

ResultCode CTN3FileLocationManager::Initialise() {
  // own_types_ mirrors kOwnTypes position by position, which is what lets the entry numbers in
  // kLocations index it directly.
  for (int32_t i = 0; i < kOwnTypeCount; ++i) {
    FileTypeEntry& entry = own_types_[i];
    entry.id = kOwnTypes[i].id;
    GetResourceString(entry.description, kOwnTypes[i].description_text, 0);
    GetResourceString(entry.extensions, kOwnTypes[i].extension_text, 0);
    entry.mimeType = vCString();
    entry.typeCode = kOwnTypes[i].type_code;
  }
  // A missing record still counts as success, because LoadRecord answers 0 for it; 24 here means
  // that a record was found but its walk failed.
  return LoadRecord() == kResultSuccess ? kResultSuccess : kResultCreateFailed;
}

const FileTypeEntry* CTN3FileLocationManager::GetOwnType(int32_t entry) const {
  return entry >= 0 && entry < kOwnTypeCount ? &own_types_[entry] : nullptr;
}

int32_t CTN3FileLocationManager::FindLocation(FileLocationId id) const {
  for (int32_t i = 0; i < locations_.count; ++i) {
    // The first match wins, so if the stored record held an id twice, the later one would have no
    // effect on the dialogs.
    if (locations_.data[i] != nullptr && locations_.data[i]->locationId == id) return i;
  }
  return -1;
}

CTN3FileExportType* CTN3FileLocationManager::FindExportType(FileLocationId id) const {
  for (int32_t i = 0; i < export_types_.count; ++i) {
    if (export_types_.data[i] != nullptr && export_types_.data[i]->locationId == id) return export_types_.data[i];
  }
  return nullptr;
}

// ---- dialogs ----

ResultCode CTN3FileLocationManager::ResolveFileLocation(FileLocationRequest request) {
  vCFTypeList list;
  list.includeAllFiles = 1;
  vCFPath* path = request.path;
  if (path == nullptr) return kResultBadParameter;
  const bool saving = request.mode == kSave;
  vCString name = request.proposedName;
  // Only a save dialog gets the default name; an open dialog starts with whatever the caller
  // proposed, even when that is empty.
  if (saving && name.IsEmpty()) name = GetDefaultFileName(request.locationId);

  // The caller's path is overwritten here, before the dialog runs, so after a cancel it holds the
  // proposal and not its former value.
  const ResultCode proposed = ProposePath(request.locationId, name, path, request.defaultOnly);
  if (proposed == kResultCreateFailed) {
    vCFolderRef folder;
    if (GetDefaultFolder(request.locationId, &folder) != kResultSuccess) {
      // The desktop is a last resort for opening only, used when the default folder lookup itself
      // fails. A save stops instead, so no file ends up in a place the user did not expect.
      if (saving || GetDesktopFolder(folder) != kResultSuccess) return kResultCreateFailed;
    }
    if (!IsFolderAccessible(folder)) return kResultFileReadWriteError;
    JoinName(folder, name, *path);
  } else if (proposed != kResultSuccess) {
    return proposed;
  }

  const ResultCode listed = BuildTypeList(request.locationId, &list, request.mode);
  if (listed != kResultSuccess) return listed;

  CAppBase* app = GetApp();
  // The count is lowered on the line after the dialog, before its answer is looked at, so cancel
  // and failure stay balanced too. An early return between the two would leave it raised.
  if (app != nullptr) app->RaiseModalCount();
  const ResultCode chosen = saving ? BrowseForFileRef(*path, &list) : RunOpenDialogForPath(*path, &list);
  if (app != nullptr) app->LowerModalCount();
  if (chosen != kResultSuccess) return chosen;

  if (request.defaultOnly == 0) {
    // The results are dropped on purpose of the caller's answer: the user has chosen a file, and
    // failing to remember its folder or type must not turn that into an error.
    if (saving) (void)SetExportType(request.locationId, list.selectedType);
    (void)RememberFolder(request.locationId, path);
  }
  return kResultSuccess;
}

ResultCode CTN3FileLocationManager::ProposePath(FileLocationId id, const vCString& name, vCFPath* path,
                                                int32_t default_only) {
  if (path == nullptr) return kResultCreateFailed;
  if (default_only == 0) {
    const int32_t index = FindLocation(id);
    const CTN3FileLocation* location = index >= 0 ? locations_.data[index] : nullptr;
    // A remembered folder that cannot be entered, such as one on an unplugged drive, is passed
    // over but not erased, so it is used again once it is back.
    if (location != nullptr && location->folder != nullptr && IsFolderAccessible(*location->folder)) {
      JoinName(*location->folder, name, *path);
      return kResultSuccess;
    }
  }
  vCFolderRef folder;
  (void)GetDefaultFolder(id, &folder);
  // The access check alone decides, which covers both a failed lookup and a folder that was found
  // but cannot be entered.
  if (!IsFolderAccessible(folder)) return kResultCreateFailed;
  JoinName(folder, name, *path);
  return kResultSuccess;
}

// Any mode other than kSave counts as opening. The caller's includeAllFiles is reset first, so the
// list must start without types but needs no other preparation.
ResultCode CTN3FileLocationManager::BuildTypeList(FileLocationId id, vCFTypeList* list, int32_t mode) {
  if (list == nullptr) return kResultBadParameter;
  const bool opening = mode != kSave;
  list->includeAllFiles = 0;
  const LocationRow* row = FindRow(id);
  if (row == nullptr || id == kReserved || row->offer == Offer::kNothing) {
    if (opening) list->includeAllFiles = 1;
    return kResultSuccess;
  }
  if (row->offer == Offer::kOwn) {
    int32_t last = 0;
    for (int32_t entry : {row->first_entry, row->second_entry}) {
      if (entry < 0) continue;
      const ResultCode added = list->customEntries.Add(own_types_[entry]);
      if (added != kResultSuccess) return added;
      last = own_types_[entry].id;
    }
    if (opening && row->all_files_when_opening != 0) list->includeAllFiles = 1;
    // The last entry added becomes the selected one. For kGradients that is entry 13, id 40, and
    // for a location with one entry it is that entry.
    list->SetSelectedType(last);
    return kResultSuccess;
  }
  ResultCode added = list->AddType(kReadWriteImageTypeBase);
  if (added != kResultSuccess) return added;
  // Saving stops here, before the read-only and combined groups are added, because a file can only
  // be written in one writable format.
  if (!opening) return SelectDefaultType(id, list);
  added = list->AddType(kFileTypeReadOnlyImageGroup);
  if (added == kResultSuccess) added = list->AddTypes(kFileTypeAllEditableImages);
  if (added != kResultSuccess) return added;
  list->includeAllFiles = 1;
  list->SetSelectedType(kFileTypeAllEditableImages);
  return kResultSuccess;
}

ResultCode CTN3FileLocationManager::SelectDefaultType(FileLocationId id, vCFTypeList* list) {
  if (list == nullptr) return kResultCreateFailed;
  const CTN3FileExportType* last = FindExportType(id);
  // The stored type comes from the settings and may not be in this list, so it is checked before
  // it is selected.
  if (last != nullptr && ListHasType(*list, last->fileTypeId)) {
    list->SetSelectedType(last->fileTypeId);
    return kResultSuccess;
  }
  return list->SelectTypeByName(vCString(u"PNG"));
}

ResultCode CTN3FileLocationManager::RememberFolder(FileLocationId id, const vCFPath* chosen) {
  if (chosen == nullptr) return kResultBadParameter;
  vCFolderRef folder;
  const ResultCode taken = chosen->GetFolderRef(folder);
  if (taken != kResultSuccess) return taken;
  const int32_t index = FindLocation(id);
  // Updates the existing record in place, keeping one record per location. FindLocation skips null
  // pointers, so the index can be used directly.
  if (index >= 0) return locations_.data[index]->SetFolder(&folder);
  CTN3FileLocation* location = new CTN3FileLocation();
  if (location == nullptr) return kResultCreateFailed;
  location->locationId = id;
  ResultCode stored = location->SetFolder(&folder);
  // The folder is set before the record joins the array. Whichever step fails, the array does not
  // hold the record, so deleting it leaves no dangling pointer behind.
  if (stored == kResultSuccess) stored = locations_.Add(location);
  if (stored != kResultSuccess) delete location;
  return stored;
}

ResultCode CTN3FileLocationManager::SetExportType(FileLocationId id, int32_t file_type_id) {
  CTN3FileExportType* record = FindExportType(id);
  if (record == nullptr) {
    record = new CTN3FileExportType();
    if (record == nullptr) return kResultCreateFailed;
    if (export_types_.Add(record) != kResultSuccess) {
      delete record;
      return kResultCreateFailed;
    }
  }
  // Set for new and found records alike. The type is kept for every location, but only image save
  // dialogs read it back, through SelectDefaultType.
  record->locationId = id;
  record->fileTypeId = file_type_id;
  return kResultSuccess;
}

// ---- the settings record ----

ResultCode CTN3FileLocationManager::HandleMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high,
                                                  int32_t) {
  // The stream pointer arrives split over the two integer parameters. A failed write is not passed
  // to the sender, since the answer is 0 for every message.
  if (message == ui_msg::kSettingsBeingWritten) (void)WriteRecord(PointerFromParam<vCStream>(low, high));
  return kResultSuccess;
}

ResultCode CTN3FileLocationManager::WriteRecord(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  // The record is built in memory first because its chunk needs the total size up front; this also
  // keeps a half-built record out of the settings stream.
  vCMemFile payload;
  // A sub-record that cannot be written is left out; the record is abandoned
  // only when the payload itself cannot grow.
  auto append = [&payload](uint32_t tag, vCMemFile& sub) -> bool {
    const uint8_t* bytes = sub.OwnedBlockData();
    const int64_t size = sub.GetLength();
    if (bytes == nullptr || size > INT32_MAX) return true;
    return WriteChunkBytes(&payload, tag, bytes, static_cast<int32_t>(size)) == kResultSuccess;
  };
  for (int32_t i = 0; i < locations_.count; ++i) {
    const CTN3FileLocation* location = locations_.data[i];
    if (location == nullptr || location->folder == nullptr || !location->folder->HasPath()) continue;
    vCMemFile sub;
    if (WriteChunkInt32(&sub, 0, location->locationId) != kResultSuccess) continue;
    if (WriteChunkString(&sub, 1, location->folder->GetPath()) != kResultSuccess) continue;
    // Nothing has reached the settings stream yet, so giving up here leaves the whole record out
    // and not just its rest.
    if (!append(0, sub)) return kResultSuccess;
  }
  for (int32_t i = 0; i < export_types_.count; ++i) {
    const CTN3FileExportType* record = export_types_.data[i];
    if (record == nullptr || record->fileTypeId == -1) continue;
    vCMemFile sub;
    // Each integer chunk takes 4 bytes of tag, 8 of size and 4 of value, 16 in all. The two make
    // 32 bytes, and the enclosing chunk header brings the sub-record to 44.
    if (WriteChunkInt32(&sub, 0, record->locationId) != kResultSuccess) continue;
    if (WriteChunkInt32(&sub, 1, record->fileTypeId) != kResultSuccess) continue;
    if (!append(1, sub)) return kResultSuccess;
  }
  const int64_t size = payload.GetLength();
  if (size <= 0) return kResultSuccess;
  const uint8_t* bytes = payload.OwnedBlockData();
  if (bytes == nullptr || size > INT32_MAX) return kResultCreateFailed;
  return WriteChunkBytes(stream, kRecordId, bytes, static_cast<int32_t>(size)) == kResultSuccess ? kResultSuccess
                                                                                                  : kResultCreateFailed;
}

ResultCode CTN3FileLocationManager::LoadRecord() {
  if (owner_ == nullptr) return kResultSuccess;
  CTN3PersistencyManager* persistency = owner_->GetPersistencyManager();
  if (persistency == nullptr) return kResultSuccess;
  vCMemFile payload;
  // Having no stored record is the normal state before the settings are first written, so it is
  // not an error.
  if (persistency->ReadRecord(kRecordId, &payload) != kResultSuccess) return kResultSuccess;
  return ReadRecordPayload(&payload);
}

ResultCode CTN3FileLocationManager::ReadRecordPayload(vCStream* payload) {
  return WalkChunks(payload, [&](uint32_t tag, int64_t at, int64_t size, bool inside) -> ResultCode {
    if ((tag != 0 && tag != 1) || !inside || size > INT32_MAX) return kResultSuccess;
    vCMemFile sub;
    // Read walks to the end of its stream, so each sub-record gets a stream of its own that ends
    // where the chunk does. Reading from the payload directly would run on into the next
    // sub-record.
    if (sub.CopyFrom(*payload, at, size) != kResultSuccess) return kResultSuccess;
    sub.Rewind();
    if (tag == 0) {
      CTN3FileLocation* location = new CTN3FileLocation();
      if (location == nullptr) return kResultSuccess;
      // The array owns the record only once Add succeeds; otherwise it is deleted here. Records
      // are appended without looking for an earlier one of the same id, so loading twice would
      // double them.
      if (location->Read(&sub) != kResultSuccess || locations_.Add(location) != kResultSuccess) delete location;
    } else {
      CTN3FileExportType* record = new CTN3FileExportType();
      if (record == nullptr) return kResultSuccess;
      if (record->Read(&sub) != kResultSuccess || export_types_.Add(record) != kResultSuccess) delete record;
    }
    return kResultSuccess;
  });
}

// ---- folders ----

ResultCode GetUserDataFolderEx(vCBasePath* path) {
  if (path == nullptr) return kResultBadParameter;
  vCFolderRef folder;
  const ResultCode found = GetUserDataFolder(&folder);
  // The exact error is folded into 24, and the caller's path stays untouched.
  if (found != kResultSuccess) return kResultCreateFailed;
  path->SetPathText(folder.GetPath());
  return kResultSuccess;
}

ResultCode GetContentFolder(FileLocationId id, vCBasePath* path, int32_t create) {
  if (path == nullptr) return kResultBadParameter;
  vCFolderRef folder;
  // Worked out for every location, even those that replace it below, so a failure here also ends
  // the lookup for the documents and pictures kinds.
  ResultCode result = CustomContentFolder(folder);
  if (result != kResultSuccess) return result;
  const LocationRow* row = FindRow(id);
  const ContentFolder kind = row != nullptr ? row->content : ContentFolder::kNone;
  switch (kind) {
    case ContentFolder::kDocuments:
      result = GetPersonalFolderPath(folder);
      break;
    case ContentFolder::kPictures:
      result = GetPicturesFolder(folder);
      break;
    case ContentFolder::kItself:
      break;
    case ContentFolder::kReserved:
      path->SetPathText(folder.GetPath());
      return kResultHandled;
    case ContentFolder::kSubFolder:
      result = AppendFolderName(folder, row->content_text);
      break;
    case ContentFolder::kNone:
      return kResultBadParameter;
  }
  if (result != kResultSuccess) return result;
  // The path is handed over before the folder is made, so a caller that gets 24 from the next step
  // still learns which folder was meant.
  path->SetPathText(folder.GetPath());
  if (create != 0 && MakeWhenMissing(folder) != kResultSuccess) return kResultCreateFailed;
  return kResultSuccess;
}

ResultCode GetDefaultFolder(FileLocationId id, vCBasePath* path) {
  if (path == nullptr) return kResultBadParameter;
  const LocationRow* row = FindRow(id);
  const DefaultFolder kind = row != nullptr ? row->default_folder : DefaultFolder::kDocuments;
  switch (kind) {
    case DefaultFolder::kDocuments:
      return GetPersonalFolderPath(*path);
    case DefaultFolder::kPictures:
      return GetPicturesFolder(*path);
    case DefaultFolder::kPicturesAnyway:
      (void)GetPicturesFolder(*path);
      return kResultSuccess;
    case DefaultFolder::kContent:
      // The content kind decides where this leads: kColourSamples gets its own folder below the
      // custom content folder, made when missing, while kScripts has kDocuments there and so ends
      // in the documents folder.
      return GetContentFolder(id, path, 1);
    case DefaultFolder::kContentAnyway:
      (void)GetContentFolder(id, path, 1);
      return kResultSuccess;
    case DefaultFolder::kUserDataSubFolder: {
      vCFolderRef folder;
      ResultCode result = CustomContentFolder(folder);
      // The row cannot be null here, because an id without one took the kDocuments case.
      if (result == kResultSuccess) result = AppendFolderName(folder, row->content_text);
      if (result != kResultSuccess) return result;
      if (MakeWhenMissing(folder) != kResultSuccess) return kResultCreateFailed;
      // Unlike GetContentFolder, the path is set only after the folder exists, so on failure the
      // caller's path is unchanged.
      path->SetPathText(folder.GetPath());
      return kResultSuccess;
    }
  }
  return kResultSuccess;
}

vCString GetDefaultFileName(FileLocationId id) {
  const LocationRow* row = FindRow(id);
  if (row == nullptr || row->base_name_text == kNone) return vCString();
  vCString base;
  GetResourceString(base, row->base_name_text, 0);
  // A missing base or extension gives no name at all, so the table's error text never appears as a
  // proposed file name.
  if (IsMissing(base)) return vCString();
  if (row->extension_text == kNone) return base;
  vCString extension;
  GetResourceString(extension, row->extension_text, 0);
  if (IsMissing(extension)) return vCString();
  // Nothing is put between the two, so any dot has to be part of the strings.
  return base + extension;
}

ResultCode OpenLocationFolder(FileLocationId id) {
  vCFolderRef folder;
  // Asks for the folder to be made, so a location that was never used still opens. Locations
  // without a content folder answer 6, and kReserved answers 2; both end in the message below.
  ResultCode result = GetContentFolder(id, &folder, 1);
  if (result == kResultSuccess && !IsFolderAccessible(folder)) result = kResultCreateFailed;
  if (result == kResultSuccess) result = ShellOpenRef(folder, vCString());
  // The user sees the same message whichever step failed.
  if (result != kResultSuccess) ShowError(kResultCreateFailed, kFolderNotOpenedText);
  return kResultSuccess;
}
