/*
 * Keeps the program's library of sticker sheets, read from the files of a folder collection, and
 * ties it to the sheets that open paintings list for themselves. LoadLibrary passes the
 * collection's files to AddSheetFromFile, which also swaps a new sheet into paintings holding an
 * older one of the same GUID. Sheets are counted, so one can leave the library while a painting
 * still uses it. HandleMessage serves the rest of the program, and its sheet queries build the
 * library on demand. The functions at the end store a painting's sheets in its file and read them
 * back, preferring the library's sheet to the stored copy.
 */
#include "app/document/sticker_manager.h"

#include <cstring>

#include "app/document/document.h"
#include "app/document/document_manager.h"
#include "app/document/painting_file.h"
#include "app/document/resource_collection.h"
#include "app/layers/sticker_layer.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_block.h"
#include "framework/core/progress.h"
#include "framework/core/relative_path.h"
#include "framework/core/stream.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/ui/app_base.h"

namespace {

// Neither pointer is owned here. The services may be unset, so each use below tests for null
// first.
CStickerManagerServices* g_services = nullptr;
CStickerManager* g_manager = nullptr;

// A text that starts with two percent signs counts as a failed lookup. An empty text doesn't,
// which is why IsStickerSheetFile tests for that as well.
bool IsMissing(const vCString& text) { return text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%'; }

vCString Text(uint32_t id, int32_t part) {
  vCString text;
  GetResourceString(text, id, part);
  return text;
}

void Report(ResultCode code, uint32_t textId) { ReportError(code, Text(textId, 0)); }

// The path texts name one file, whatever the letter case.
bool SamePath(const vCBasePath& a, const vCBasePath& b) {
  // The upper-casing works on local copies, so the stored paths keep their letters.
  vCString left = a.GetPath();
  vCString right = b.GetPath();
  left.MakeUpper();
  right.MakeUpper();
  return left == right;
}

// Clearing the pointer makes a second call do nothing, so error paths may call this whatever state
// the summary is in.
void FreeSummary(StickerSheetSummary* summary) {
  if (summary->preview != nullptr) summary->preview->destroy(1);
  summary->preview = nullptr;
}

// The summary of a sheet file: 0, the open's code, or 16.
ResultCode SummaryOfFile(const vCFPath* file, StickerSheetSummary* summary) {
  vCFile stream;
  const ResultCode opened = stream.Open(file, kFileAccessRead);
  if (opened != kResultSuccess) return opened;
  // On success the preview belongs to the caller, who must hand it on or call FreeSummary. On
  // failure nothing is left to free.
  const ResultCode read = ReadStickerSheetSummary(&stream, summary);
  if (read != kResultSuccess) {
    FreeSummary(summary);
    return kResultFileReadWriteError;
  }
  return kResultSuccess;
}

}  // namespace

CStickerManagerServices* GetStickerManagerServices() { return g_services; }
void SetStickerManagerServices(CStickerManagerServices* services) { g_services = services; }
CStickerManager* GetProgramStickerManager() { return g_manager; }

int32_t IsStickerSheetFile(vCStream* file, CTN3ResourceCategory*) {
  if (file == nullptr) return 0;
  const vCString header = Text(kStickerSheetHeaderText, 0);
  if (header.IsEmpty() || IsMissing(header)) return 0;
  if (file->Rewind() != kResultSuccess) return 0;
  const int32_t length = header.NarrowLength();
  if (file->GetLength() <= length) return 1;
  return ReadStickerSheetHeader(file) == 1 ? 1 : 0;
}

// ---- life ----

CStickerManager::CStickerManager(CDocumentManager* documents) : documents_(documents) {
  // The newest manager becomes the program's manager and the sheet finder.
  g_manager = this;
  SetStickerSheetFinder(this);
}

CStickerManager::~CStickerManager() {
  // Each global is cleared only while it still names this manager, so destroying an older one
  // doesn't unhook its successor. This comes before the library is emptied, so no lookup reaches a
  // half-destroyed manager through them.
  if (GetStickerSheetFinder() == this) SetStickerSheetFinder(nullptr);
  if (g_manager == this) g_manager = nullptr;
  // The documents keep their uses of the sheets they list and give them
  // back when they go.
  ClearLibrary(nullptr);
  library_.Free();
  if (collection_ != nullptr) collection_->destroy(1);
  collection_ = nullptr;
  if (menuList_ != nullptr) menuList_->destroy(1);
  menuList_ = nullptr;
  if (stickerMenu_ != nullptr) stickerMenu_->destroy(1);
  stickerMenu_ = nullptr;
}

// ---- lookups ----

CStickerSheet* CStickerManager::FindSheet(const uint8_t* guid) const {
  if (guid == nullptr) return nullptr;
  // The paintings are asked before the library. If a painting lists one sheet and the library
  // holds another with the same GUID, the painting's sheet is returned.
  if (documents_ != nullptr) {
    for (int32_t i = 0; i < documents_->GetDocumentCount(); ++i) {
      const CDocument* document = documents_->GetDocument(i);
      if (document == nullptr) continue;
      if (CStickerSheet* sheet = document->stickerSheets.FindByGuid(guid)) return sheet;
    }
  }
  for (int32_t i = 0; i < library_.count; ++i)
    if (library_.data[i]->SameGuid(guid)) return library_.data[i];
  return nullptr;
}

CStickerSheet* CStickerManager::FindSheetForPainting(const uint8_t* guid, DocumentSheetList* reading) {
  CStickerSheet* sheet = FindSheet(guid);
  if (sheet == nullptr) {
    // A painting read before anything built the library still finds its sheets.
    EnsureLibrary();
    sheet = FindSheet(guid);
  }
  // Listing the sheet gives the painting being read a hold on it that doesn't depend on the
  // library.
  if (sheet != nullptr && reading != nullptr) (void)reading->Add(sheet);
  return sheet;
}

CStickerSheet* CStickerManager::FindSheetByFile(const vCBasePath& file) const {
  for (int32_t i = 0; i < library_.count; ++i)
    if (SamePath(library_.data[i]->GetFile(), file)) return library_.data[i];
  return nullptr;
}

// Compares pointers, not GUIDs: -1 means that this very object isn't in the library, even if an
// equal sheet is. AddSheetFromFile relies on that difference.
int32_t CStickerManager::IndexOfSheet(const CStickerSheet* sheet) const {
  if (sheet == nullptr) return -1;
  for (int32_t i = 0; i < library_.count; ++i)
    if (library_.data[i] == sheet) return i;
  return -1;
}

int32_t CStickerManager::HeldByAnyDocument(const CStickerSheet* sheet) const {
  if (documents_ == nullptr) return 0;
  for (int32_t i = 0; i < documents_->GetDocumentCount(); ++i) {
    const CDocument* document = documents_->GetDocument(i);
    if (document != nullptr && document->stickerSheets.Holds(sheet) != 0) return 1;
  }
  return 0;
}

// ---- the library ----

void CStickerManager::EnsureLibrary() {
  // LoadLibrary sets the flag even when no collection could be opened, so an empty library isn't
  // scanned again at each query. kRebuildLibrary forces a new scan.
  if (libraryBuilt_ == 0) (void)LoadLibrary();
}

// Drops the library's use of each sheet. *inUse is only ever set to 1 here, so the caller must
// start it at 0.
void CStickerManager::ClearLibrary(int32_t* inUse) {
  for (int32_t i = 0; i < library_.count; ++i) {
    // The question comes before the Release, which may destroy a sheet that no painting holds.
    if (inUse != nullptr && HeldByAnyDocument(library_.data[i]) != 0) *inUse = 1;
    library_.data[i]->Release();
  }
  library_.SetCount(0);
}

ResultCode CStickerManager::OpenCollection() {
  const vCString folders = Text(kStickerFolderText, 0);
  if (folders.GetLength() > 0 && folders[0] == u'%') {
    Report(kResultCreateFailed, kStickerStringsMissingText);
    return kResultSuccess;
  }
  // An open collection is kept with its settings and handlers, and only its folders are scanned
  // again.
  if (collection_ != nullptr) {
    (void)collection_->ScanFolders();
    return kResultSuccess;
  }
  vCFolderRef builtin;
  (void)builtin.SetPath(GetAppFolderText(0));
  (void)builtin.AppendSubPath(folders);
  vCFolderRef user;
  const vCString resources = Text(kStickerResourceFoldersText, 1);
  const vCString own = Text(kStickerFolderText, 1);
  // Without the services, the folder texts or the user's data folder, collection_ stays null and
  // the result is still success. Callers must test collection_, not the code.
  if (g_services == nullptr || IsMissing(resources) || IsMissing(own) ||
      g_services->GetUserDataFolder(&user) != kResultSuccess) {
    return kResultSuccess;
  }
  (void)user.AppendSubPath(resources);
  (void)user.AppendSubPath(own);
  if (!user.Exists()) (void)user.Create();

  auto* collection = new CTN3ResourceCollection();
  if (collection == nullptr) return kResultSuccess;
  collection->SetDuplicateEnabled(0);
  collection->SetItemCheck(IsStickerSheetFile);
  collection->SetItemChosenHandler(OnCollectionItemChosen);
  // The pointer is stored in collection_ only after Open succeeds, so the member is either null or
  // an opened collection.
  if (collection->Open(0, this, &builtin, &user, 1, kStickerCollectionStateId) != kResultSuccess) {
    collection->destroy(1);
    return kResultSuccess;
  }
  collection_ = collection;
  return kResultSuccess;
}

ResultCode CStickerManager::LoadLibrary() {
  vCProgress progress(100, vCString(), vCProgress::kModeBusy);
  int32_t inUse = 0;
  // Emptying the library first matters for open paintings too: the sheets they hold are then no
  // longer library sheets, so AddSheetFromFile can replace them with the ones read again.
  ClearLibrary(&inUse);
  (void)OpenCollection();
  if (collection_ != nullptr) {
    const int32_t categories = collection_->GetCategoryCount();
    for (int32_t c = 0; c < categories; ++c) {
      CTN3ResourceCategory* category = collection_->GetCategoryAt(c);
      if (category == nullptr) continue;
      const int32_t items = category->GetItemCount();
      for (int32_t i = 0; i < items; ++i) {
        const vCFRef* item = category->GetItemAt(i);
        const vCFolderRef* folder = category->GetItemFolder(i);
        // The result is ignored, so a file that can't be read is left out and the scan goes on.
        if (item != nullptr && folder != nullptr) (void)AddSheetFromFile(item, folder);
      }
      // The division is whole: three categories advance the bar by 33 each, 99 in all.
      progress.Advance(categories > 0 ? 100 / categories : 0);
    }
  }
  // The layers redraw the stickers of sheets that were replaced.
  if (inUse != 0) (void)SendToBackboneFlagged(sticker_msg::kRenderStickers, this, 0, 0);
  libraryBuilt_ = 1;
  return kResultSuccess;
}

ResultCode CStickerManager::AddSheetFromFile(const vCFRef* file, const vCFolderRef* folder) {
  if (file == nullptr || folder == nullptr) return kResultBadParameter;
  StickerSheetSummary summary;
  const ResultCode read = SummaryOfFile(file, &summary);
  // An open error is passed on as it is; any other failure becomes a read/write error.
  // SummaryOfFile has already freed the preview in both cases.
  if (read != kResultSuccess) return read == kResultFileOpenError ? read : kResultFileReadWriteError;
  for (int32_t i = 0; i < library_.count; ++i) {
    if (library_.data[i]->SameGuid(summary.guid)) {
      (void)SendToUIManagerFlagged(sticker_msg::kDuplicateGuid, this, 0, 0);
      break;
    }
  }
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) {
    FreeSummary(&summary);
    return kResultOutOfMemory;
  }
  sheet->SetCategoryName(folder->GetLastComponent());
  sheet->SetDisplayName(file->ExtractName());
  sheet->SetGuid(summary.guid);
  sheet->SetSize(summary.width, summary.height);
  sheet->SetFile(*file);
  sheet->SetPreview(summary.preview);
  // The sheet has the preview now. With the pointer cleared, the summary no longer refers to it.
  summary.preview = nullptr;
  if (library_.Add(sheet) != kResultSuccess) {
    // Once added, the use that came with new belongs to the library and is given back by
    // ClearLibrary or RemoveSheetByFile. If the Add fails, it is given back here.
    sheet->Release();
    return kResultOutOfMemory;
  }
  // Each painting that uses another sheet of this GUID uses this one now,
  // unless it uses a sheet of the library already (the first of equals wins).
  if (documents_ != nullptr) {
    for (int32_t d = 0; d < documents_->GetDocumentCount(); ++d) {
      CDocument* document = documents_->GetDocument(d);
      if (document == nullptr) continue;
      DocumentSheetList& list = document->stickerSheets;
      for (int32_t i = 0; i < list.GetCount(); ++i) {
        CStickerSheet* old = list.GetAt(i);
        // Passes over the new sheet itself, sheets of another GUID and sheets that are in the
        // library. What remains is an equal sheet held by a painting, such as one read from its
        // file or left from before a rebuild.
        if (old == sheet || !old->SameGuid(sheet->GetGuid()) || IndexOfSheet(old) >= 0) continue;
        // A sheet that can't be loaded must not replace one that works, so this painting keeps its
        // old sheet and the loop goes on with the next painting.
        if (sheet->EnsureLoaded() != kResultSuccess) break;
        StickerSheetReplacement replacement{old, sheet};
        // The extra use keeps the old sheet alive after the list lets go of it, because the
        // message below still carries a pointer to it.
        old->Retain();
        list.ReplaceAt(i, sheet);
        const int64_t param = ParamFromPointer(&replacement);
        (void)SendToBackboneFlagged(sticker_msg::kReplaceSheet, this, ParamLow(param), ParamHigh(param));
        old->Release();
      }
    }
  }
  return kResultSuccess;
}

// ---- import, rename, remove ----

ResultCode CStickerManager::ImportSheetFile(int32_t categoryKey) {
  // A missing collection or category is returned as a failure. From the file choice on, problems
  // are reported to the user here and the method returns success.
  if (collection_ == nullptr) return kResultCreateFailed;
  CTN3ResourceCategory* category = collection_->FindCategoryByKey(categoryKey);
  if (category == nullptr) return kResultCreateFailed;
  vCFRef chosen;
  const ResultCode picked =
      g_services != nullptr ? g_services->ChooseStickerSheetFile(&chosen) : static_cast<ResultCode>(kResultHandled);
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) {
    Report(kResultFileReadWriteError, kStickerFileNotTakenText);
    return kResultSuccess;
  }
  StickerSheetSummary summary;
  // The file is read before it is copied, so one that isn't a sheet doesn't get into the category
  // folder.
  const ResultCode read = SummaryOfFile(&chosen, &summary);
  if (read != kResultSuccess) {
    Report(kResultFileReadWriteError, read == kResultFileReadWriteError ? kStickerNotASheetText : kStickerFileNotTakenText);
    return kResultSuccess;
  }
  // This summary was only a test. AddSheetFromFile reads the copy again and makes its own preview.
  FreeSummary(&summary);
  vCFolderRef* folder = category->GetFolder(1);
  if (folder == nullptr || !folder->Exists()) {
    Report(kResultFileReadWriteError, kStickerFileNotTakenText);
    return kResultSuccess;
  }
  const ResultCode copied = CopyFileToFolder(chosen, *folder, 1);
  // kResultHandled from the copy also ends quietly, with no sheet added.
  if (copied == kResultHandled) return kResultSuccess;
  if (copied != kResultSuccess) {
    Report(kResultFileReadWriteError, copied == kResultFileReadWriteError || copied == kResultTargetExists
                                          ? kStickerFileInCategoryText
                                          : kStickerFileNotTakenText);
    return kResultSuccess;
  }
  // The sheet is made from the copy in the category folder, so its stored path doesn't depend on
  // the file the user chose.
  vCFRef copy;
  folder->MakeChildRef(chosen.GetFileName(), copy);
  if (!FileExists(copy)) return kResultSuccess;
  if (AddSheetFromFile(&copy, folder) == kResultSuccess) {
    (void)category->ScanFolder(0);
    (void)SendToUIManagerFlagged(sticker_msg::kCategoryAdded, this, categoryKey, 0);
  } else {
    Report(kResultFileReadWriteError, kStickerFileNotTakenText);
  }
  return kResultSuccess;
}

ResultCode CStickerManager::RenameSheetFile(const vCFPath* item, const vCString& newPath) {
  if (item == nullptr) return kResultSuccess;
  // Updates the path kept in each matching library sheet; the file itself isn't touched here. The
  // loop doesn't stop at the first match, so entries that share a path stay in step.
  for (int32_t i = 0; i < library_.count; ++i) {
    CStickerSheet* sheet = library_.data[i];
    if (!SamePath(sheet->GetFile(), *item)) continue;
    vCFRef renamed(newPath);
    sheet->SetFile(renamed);
  }
  return kResultSuccess;
}

ResultCode CStickerManager::RemoveSheetByFile(const vCFPath* item) {
  if (item == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < library_.count; ++i) {
    CStickerSheet* sheet = library_.data[i];
    if (!SamePath(sheet->GetFile(), *item)) continue;
    // The entry leaves the list before its use is given back, so the library doesn't hold a
    // pointer to a sheet that may be gone.
    library_.RemoveAt(i);
    // A painting that uses it keeps it.
    sheet->Release();
    break;
  }
  return kResultSuccess;
}

// ---- menus ----

ResultCode CStickerManager::ShowLibraryMenu() {
  // The list of the previous menu is kept until the next one is built or the manager goes, because
  // the services are handed a pointer to it.
  if (menuList_ != nullptr) menuList_->destroy(1);
  menuList_ = CTextList::New(kStickerLibraryMenuList, nullptr, nullptr, nullptr);
  if (menuList_ == nullptr) return kResultCreateFailed;
  if (collection_ == nullptr || collection_->BuildCategoryMenu(menuList_) != kResultSuccess) {
    // Clearing the member after the destroy keeps the next call and the destructor from destroying
    // the list twice.
    menuList_->destroy(1);
    menuList_ = nullptr;
    return kResultCreateFailed;
  }
  return g_services != nullptr ? g_services->ShowLibraryMenu(menuList_, this) : kResultSuccess;
}

ResultCode CStickerManager::OnMenuCommand(int32_t menuId, int32_t value, int32_t layerIndex, int32_t stickerIndex) {
  (void)layerIndex;
  (void)stickerIndex;
  // Three kinds of menu arrive here: the library menu, whose value is run as a command; the menu
  // of a placed sticker; and any other id, taken as a category of the collection.
  if (menuId == kStickerLibraryMenuList) {
    if (g_services != nullptr) (void)g_services->ExecuteCommand(static_cast<uint32_t>(value));
    if (collection_ != nullptr) (void)collection_->ReleasePoolEntries();
    return kResultHandled;
  }
  if (menuId == kPlacedStickerMenu) return OnStickerMenuChoice(value, layerIndex, stickerIndex);
  if (collection_ == nullptr) return kResultHandled;
  // Category keys and item indexes are both shifted by 100 in the menu: menu 103 with value 107
  // means key 3, index 7. An unknown key returns success, not kResultHandled.
  const int32_t key = menuId - 100;
  const int32_t index = value - 100;
  if (collection_->FindCategoryByKey(key) == nullptr) return kResultSuccess;
  (void)collection_->SetCurrentItem(key, index);
  // The choice is passed to the handler set in OpenCollection, which is OnCollectionItemChosen.
  if (ResourceItemChosenHandler chosen = collection_->GetItemChosenHandler()) (void)chosen(collection_, key, index);
  (void)collection_->ReleasePoolEntries();
  return kResultHandled;
}

ResultCode CStickerManager::OnCollectionItemChosen(CTN3ResourceCollection* collection, int32_t categoryKey,
                                                   int32_t index) {
  if (collection == nullptr) return kResultBadParameter;
  // An unknown category and an index without an item both end as a null item, so one test covers
  // them.
  CTN3ResourceCategory* category = collection->FindCategoryByKey(categoryKey);
  vCFRef* item = category != nullptr ? category->GetItemAt(index) : nullptr;
  if (item == nullptr) return kResultBadParameter;
  vCFile stream;
  if (stream.Open(item, kFileAccessRead) != kResultSuccess) {
    Report(kResultFileReadWriteError, kStickerNotOpenedText);
    return kResultSuccess;
  }
  StickerSheetSummary summary;
  if (ReadStickerSheetSummary(&stream, &summary) != kResultSuccess) {
    FreeSummary(&summary);
    Report(kResultFileReadWriteError, kStickerNotASheetText);
    return kResultSuccess;
  }
  // The preview still belongs to this summary during the call and is freed below, after the item
  // has joined the recent ones.
  if (g_services != nullptr) g_services->ShowFloatingStickerSheet(summary);
  (void)collection->AddRecentItem(item);
  FreeSummary(&summary);
  return kResultSuccess;
}

// ---- messages ----

CStickerSheet* CStickerManager::FindQueried(StickerSheetQuery* query) {
  // An all-zero GUID means that the caller asks by library index; otherwise the GUID decides and
  // sheetIndex is ignored.
  if (query->IsGuidZero()) return GetLibrarySheet(query->sheetIndex);
  return FindSheet(query->guid);
}

void CStickerManager::ReleaseDocumentSheets(CDocument* document) {
  if (document == nullptr) return;
  DocumentSheetList& list = document->stickerSheets;
  // Going from the end keeps the indexes still to come valid while entries are removed.
  for (int32_t i = list.GetCount() - 1; i >= 0; --i) list.RemoveAt(i);
}

ResultCode CStickerManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                          int32_t set) {
  using namespace sticker_msg;
  // The two halves form one pointer whose type depends on the message. `query` is the same address
  // under another type and may be used only in the cases whose record is a StickerSheetQuery.
  void* record = PointerFromParam<void>(low, high);
  auto* query = static_cast<StickerSheetQuery*>(record);
  switch (message) {
    case kNewProject: {
      // Only the painting being set up starts without sheets: the others'
      // stickers and saves still need theirs.
      if (documents_ == nullptr || documents_->GetDocumentCount() == 0) return kResultSuccess;
      // The front painting is the fallback. If the record is the address of an open painting's
      // projectInfo, that painting is taken instead, even when it isn't in front.
      CDocument* setUp = documents_->GetFrontDocument();
      for (int32_t i = 0; i < documents_->GetDocumentCount(); ++i) {
        CDocument* document = documents_->GetDocument(i);
        if (document != nullptr && record != nullptr && &document->projectInfo == record) setUp = document;
      }
      ReleaseDocumentSheets(setUp);
      return kResultSuccess;
    }
    case kLibraryCount:
      if (query == nullptr) return kResultSuccess;
      // The library is built before set is looked at, so the message loads it in either direction;
      // the count is written only for a query.
      EnsureLibrary();
      if (set == 0) query->sheetIndex = library_.count;
      return kResultSuccess;
    case kSheetInfo: {
      if (query == nullptr) return kResultSuccess;
      EnsureLibrary();
      if (set != 0) return kResultSuccess;
      CStickerSheet* sheet = nullptr;
      if (query->IsGuidZero()) {
        sheet = GetLibrarySheet(query->sheetIndex);
      } else {
        sheet = FindSheet(query->guid);
        // A sheet found only in a painting gives -1 here, though its names are still filled in
        // below.
        query->sheetIndex = IndexOfSheet(sheet);
      }
      if (sheet == nullptr) return kResultSuccess;
      std::memcpy(query->guid, sheet->GetGuid(), kStickerGuidBytes);
      query->categoryName = sheet->GetCategoryName();
      query->displayName = sheet->GetShownName();
      return kResultSuccess;
    }
    case kDrawSheet: {
      if (query == nullptr || set != 0) return kResultSuccess;
      EnsureLibrary();
      CStickerSheet* sheet = FindQueried(query);
      CImageBase* target = query->target;
      if (sheet == nullptr || target == nullptr || target->HasPixels() == 0) {
        // Without a sheet the target is cleared, so the caller doesn't go on showing the picture
        // drawn before.
        if (target != nullptr && target->HasPixels() != 0) target->ClearPixels();
        return kResultSuccess;
      }
      // Writing the GUID back lets a caller that asked by index name the same sheet later, when
      // indexes may have moved.
      std::memcpy(query->guid, sheet->GetGuid(), kStickerGuidBytes);
      const ResultCode drawn = sheet->DrawInto(target, query->stickerIndex, query->rendered);
      if (drawn != kResultSuccess) return drawn;
      FlattenOntoBackground(target, query->background);
      return kResultSuccess;
    }
    case kGetSheet: {
      if (query == nullptr) return kResultSuccess;
      EnsureLibrary();
      CStickerSheet* sheet = FindQueried(query);
      // The sheet is stored before it is loaded, so the caller may get a pointer together with a
      // failure code and must check both.
      query->sheet = sheet;
      if (sheet == nullptr) return kResultSuccess;
      std::memcpy(query->guid, sheet->GetGuid(), kStickerGuidBytes);
      return sheet->EnsureLoaded();
    }
    case kUseSheet: {
      auto* sheet = static_cast<CStickerSheet*>(record);
      CDocument* front = documents_ != nullptr ? documents_->GetFrontDocument() : nullptr;
      // The record is the sheet itself here, not a query, and it joins the front painting's list.
      if (set == 0 || sheet == nullptr || front == nullptr) return kResultSuccess;
      return front->AddStickerSheet(sheet);
    }
    case kRebuildLibrary:
      // The flag is cleared before the load and set again at its end.
      libraryBuilt_ = 0;
      return LoadLibrary();
    case kPlaceSticker: {
      if (query == nullptr) return kResultSuccess;
      EnsureLibrary();
      const ResultCode placed = PlaceSticker(query);
      if (placed != kResultSuccess || GetGlobalBackbone() == nullptr) return placed;
      // With Shift the transform pane opens on the sticker just placed.
      CAppBase* app = GetApp();
      return app != nullptr && app->IsShiftDown() != 0 ? OpenPaneOnLastSticker() : kResultSuccess;
    }
    case kStickerMenu:
      // The record arrives as plain words and is converted to an edit record before the menu uses
      // it.
      if (record != nullptr) ShowStickerMenu(StickerEditRecord::FromWords(*static_cast<StickerPlacementRecord*>(record)));
      return kResultSuccess;
    case kPlaceImage: {
      CDocument* front = documents_ != nullptr ? documents_->GetFrontDocument() : nullptr;
      if (set == 0 || record == nullptr || front == nullptr || GetGlobalBackbone() == nullptr) return kResultSuccess;
      const ResultCode placed = PlaceImageStream(static_cast<vCStream*>(record), front);
      // The pane opens after each image that was placed, with no need for Shift, unlike
      // kPlaceSticker.
      return placed != kResultSuccess ? placed : OpenPaneOnLastSticker();
    }
    case kColourAnswer:
      if (set == 0 || record == nullptr) return kResultSuccess;
      return AnswerColourDialog(*static_cast<const ColourRecord*>(record));
    case kShadowAnswer:
      if (set == 0 || record == nullptr) return kResultSuccess;
      return AnswerShadowEditor(*static_cast<const ShadowSettings*>(record));
    case kStickerManager:
      if (set == 0 && record != nullptr) *static_cast<CStickerManager**>(record) = this;
      return kResultSuccess;
    case kWriteSettings:
      if (collection_ != nullptr && record != nullptr) return collection_->WriteState(static_cast<vCStream*>(record));
      return kResultSuccess;
    case kMenuChoice: {
      // For this message the sender is no object but the menu id cast to a pointer, so it must not
      // be dereferenced. The two -1 values say that no layer or sticker is meant.
      const auto menuId = static_cast<int32_t>(reinterpret_cast<intptr_t>(sender));
      const ResultCode handled = OnMenuCommand(menuId, low, -1, -1);
      // kResultHandled is a matter between the menu methods; the message's sender gets plain
      // success.
      return handled == kResultHandled ? kResultSuccess : handled;
    }
    default:
      return kResultSuccess;
  }
}

// ---- sheets inside paintings ----

ResultCode WriteDocumentStickerSheets(vCStream* stream, CDocument* document) {
  if (stream == nullptr || document == nullptr) return kResultBadParameter;
  DocumentSheetList& list = document->stickerSheets;
  // A painting without sheets gets no chunk at all, not an empty one.
  if (list.GetCount() == 0) return kResultSuccess;
  int64_t start = 0;
  ResultCode code = BeginChunk(stream, painting_tag::kTagStickerSheets, &start);
  // The loop stops at the first failure, and the chunk is closed only when every sheet was
  // written.
  for (int32_t i = 0; code == kResultSuccess && i < list.GetCount(); ++i) code = list.GetAt(i)->Write(stream, 0);
  if (code != kResultSuccess) return code;
  return EndChunk(stream, start);
}

ResultCode ReadDocumentStickerSheets(vCStream* stream, int64_t size, CDocument* document) {
  if (stream == nullptr || document == nullptr) return kResultBadParameter;
  CStickerManager* manager = GetProgramStickerManager();
  const int64_t start = stream->GetPosition();
  const int64_t end = start + size;
  // The size comes from the file, so it is held against the stream's real length before anything
  // is read by it.
  if (size < 0 || end > stream->GetLength()) return kResultFileReadWriteError;
  int64_t at = start;
  while (at < end) {
    uint32_t tag = 0;
    int64_t recordSize = 0;
    // Fewer bytes than a chunk header before the end count as a damaged record, so the read can't
    // run into the next chunk.
    ResultCode code = end - at >= kChunkHeaderSize ? stream->ReadUInt32(tag) : kResultFileReadWriteError;
    if (code == kResultSuccess) code = stream->ReadInt64(recordSize);
    if (code != kResultSuccess || recordSize < 0 || recordSize > end - at - kChunkHeaderSize) {
      // Damage inside the chunk still leaves the stream at the chunk's end, where the caller can
      // go on with what follows. Sheets read before the damage stay in the painting's list.
      const ResultCode sought = stream->Seek(end);
      return sought != kResultSuccess ? sought : kResultFileReadWriteError;
    }
    if (tag == sticker_tag::kSheet && manager != nullptr) {
      (void)manager->ReadDocumentSheet(stream, recordSize, document);
    }
    at += kChunkHeaderSize + recordSize;
    // The position is set from the record's size, not from where the reading stopped, so a sheet
    // reader that takes too little or too much doesn't shift the next record.
    code = stream->Seek(at);
    if (code != kResultSuccess) return code;
  }
  return kResultSuccess;
}

ResultCode CStickerManager::ReadDocumentSheet(vCStream* stream, int64_t size, CDocument* document) {
  if (stream == nullptr || document == nullptr) return kResultBadParameter;
  const int64_t payload = stream->GetPosition();
  // The caller has already read the record's tag and size, while CStickerSheet::Read below starts
  // at the record's head, so that place is worked out here.
  const int64_t recordStart = payload - kChunkHeaderSize;
  uint32_t tag = 0;
  int64_t guidSize = 0;
  uint8_t guid[kStickerGuidBytes] = {};
  // The GUID must be the first chunk in the record. It is read ahead of the rest so that a sheet
  // already known needn't be loaded from the file. A record without it is passed over as success.
  if (size < kChunkHeaderSize + kStickerGuidBytes || stream->ReadUInt32(tag) != kResultSuccess ||
      stream->ReadInt64(guidSize) != kResultSuccess || tag != sticker_tag::kSheetGuid ||
      guidSize != kStickerGuidBytes || stream->ReadRaw(guid, kStickerGuidBytes) != kResultSuccess) {
    return kResultSuccess;
  }
  DocumentSheetList& list = document->stickerSheets;
  // Two records with one GUID give the painting one sheet, the first.
  if (list.FindByGuid(guid) != nullptr) return kResultSuccess;
  EnsureLibrary();
  // The library's sheet is taken before the copy stored in the painting, so paintings with the
  // same GUID share one object.
  for (int32_t i = 0; i < library_.count; ++i) {
    if (library_.data[i]->SameGuid(guid)) return list.Add(library_.data[i]);
  }
  ResultCode code = stream->Seek(recordStart);
  if (code != kResultSuccess) return code;
  auto* sheet = new CStickerSheet();
  if (sheet == nullptr) return kResultOutOfMemory;
  code = sheet->Read(stream);
  // The new sheet is in the painting's list alone and not in the library. A later library file
  // with this GUID therefore replaces it in AddSheetFromFile.
  if (code == kResultSuccess) code = list.Add(sheet);
  // The list holds the sheet now, or nothing does.
  sheet->Release();
  return code;
}
