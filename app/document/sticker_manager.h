#pragma once
// CStickerManager: the program's sticker sheets, owned by the backbone. It
// keeps the sticker library (every sheet file of the built-in and the user's
// sticker folders, listed through a resource collection and read whole on
// first use), finds sheets by GUID for paintings, scripts and the spray (the
// open documents' lists first, then the library), keeps each document's list
// of the sheets its painting uses, writes and reads those sheets inside
// painting files (chunk 0xFF003B80), imports sheet files and runs the
// library menu.
//
// Sheets are shared (sticker_sheet.h): the library, every document's list
// and every placed sticker hold a use of theirs, so a library rebuild or a
// closed painting frees a sheet only once nothing uses it any more. A
// rebuild puts the new library sheet in the place of an old one of the same
// GUID in every list, and tells the sticker layers (0xFF001109).
//
// The library is built on the first message that needs it and rebuilt by
// 0xFF0010FF. Main thread only.
#include <cstdint>

#include "app/layers/placed_sticker.h"
#include "app/layers/sticker_sheet.h"
#include "app/tools/painting/sticker/sticker_gun.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/colour_record.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CDocument;
class CDocumentManager;
class CImage;
class CStickerLayer;
class CStickerManager;
struct StickerEditRecord;
class CTextList;
class CTN3ResourceCategory;
class CTN3ResourceCollection;
class vCStream;

namespace sticker_msg {
inline constexpr uint32_t kNewProject = 0xFF000002u;      // the painting being set up
inline constexpr uint32_t kPromptAnswer = 0xFF001063u;
inline constexpr uint32_t kDuplicateGuid = 0xFF0010D5u;   // to the UI manager
inline constexpr uint32_t kLibraryCount = 0xFF0010F9u;    // StickerSheetQuery: the count into sheetIndex
inline constexpr uint32_t kSheetInfo = 0xFF0010FAu;       // StickerSheetQuery
inline constexpr uint32_t kDrawSheet = 0xFF0010FCu;       // StickerSheetQuery
inline constexpr uint32_t kGetSheet = 0xFF0010FDu;        // StickerSheetQuery
inline constexpr uint32_t kUseSheet = 0xFF0010FEu;        // flagged: a CStickerSheet*
inline constexpr uint32_t kRebuildLibrary = 0xFF0010FFu;
inline constexpr uint32_t kPlaceSticker = 0xFF001100u;    // StickerSheetQuery
inline constexpr uint32_t kStickerMenu = 0xFF001101u;
inline constexpr uint32_t kStickerManager = 0xFF001104u;  // into a CStickerManager*
inline constexpr uint32_t kCategoryAdded = 0xFF001105u;   // to the UI manager: the category key
inline constexpr uint32_t kPlaceImage = 0xFF001106u;
inline constexpr uint32_t kRenderStickers = 0xFF001108u;  // to the backbone
inline constexpr uint32_t kReplaceSheet = 0xFF001109u;    // to the backbone: a StickerSheetReplacement
inline constexpr uint32_t kWriteSettings = 0xFF001111u;   // the settings stream
inline constexpr uint32_t kMenuChoice = 0xFF001135u;      // sender: the menu's list id; the entry's value
inline constexpr uint32_t kShadowAnswer = 0xFF001165u;
inline constexpr uint32_t kColourAnswer = 0xFF001167u;
}  // namespace sticker_msg

// The strings and resources the manager names.
inline constexpr uint32_t kStickerFolderText = 233;
inline constexpr uint32_t kStickerResourceFoldersText = 150175;
inline constexpr uint32_t kStickerStringsMissingText = 0xB2D05EE6u;
inline constexpr uint32_t kStickerFileNotTakenText = 0xB2D05EEAu;
inline constexpr uint32_t kStickerFileInCategoryText = 0xB2D05EEBu;
inline constexpr uint32_t kStickerNotASheetText = 0xB2D05EF1u;
inline constexpr uint32_t kStickerNotOpenedText = 0xB2D05EF2u;
inline constexpr uint32_t kStickerLibraryStatusText = 0xB2D05ECEu;
inline constexpr int32_t kStickerLibraryMenuList = 100026;
inline constexpr int32_t kStickerLibraryMenuInfo = 100025;
inline constexpr int32_t kPlacedStickerMenu = 128750;
inline constexpr int32_t kStickerCollectionStateId = static_cast<int32_t>(0xFF003702u);

// What the manager asks of the program above the documents: the per-user
// folder, the file dialog of the sticker sheets' location, the pop-up menu,
// a command and the floating sheet pane. The user interface registers them
// while it lives; without them the library has no collection, imports are
// cancelled and no menu or pane shows.
class CStickerManagerServices {
 public:
  // The per-user data folder (made when missing): 0, or the failure.
  virtual ResultCode GetUserDataFolder(vCFolderRef* folder) = 0;
  // A sheet file the user picks in location 0xFF004105: 0 with the file, 2
  // when cancelled, else the failure.
  virtual ResultCode ChooseStickerSheetFile(vCFRef* file) = 0;
  // The list as a pop-up menu (menu info 100025) whose choice the target
  // hears (0xFF001135).
  virtual ResultCode ShowLibraryMenu(CTextList* list, vCCmdTarget* target) = 0;
  virtual ResultCode ExecuteCommand(uint32_t command) = 0;
  // The floating sticker sheet pane of the summary's sheet.
  virtual void ShowFloatingStickerSheet(const StickerSheetSummary& summary) = 0;
  // The menu of a placed sticker at the pointer, the entries of the ids
  // disabled; its choice the target hears (0xFF001135, menu 128750).
  virtual ResultCode ShowStickerMenu(CTextList* /*list*/, const vCArray<int32_t>& /*disabled*/,
                                     vCCmdTarget* /*target*/) {
    return kResultSuccess;
  }
  // The prompt of a placed sticker's opacity in percent, whose typed answer
  // goes to the manager's AnswerOpacityPrompt.
  virtual ResultCode ShowStickerOpacityPrompt(int32_t /*percent*/, int32_t /*layerIndex*/, int32_t /*stickerIndex*/,
                                              CStickerManager* /*manager*/) {
    return kResultSuccess;
  }
  // The precise colour dialog on the colour, whose chosen colour the target
  // hears (0xFF001167 with a ColourRecord).
  virtual ResultCode ShowStickerColourDialog(const ColourRecord& /*colour*/, vCCmdTarget* /*target*/) {
    return kResultSuccess;
  }
  // The shadow editor on the settings, whose confirmed settings the target
  // hears (0xFF001165 with a ShadowSettings).
  virtual ResultCode ShowStickerShadowEditor(const ShadowSettings& /*settings*/, vCCmdTarget* /*target*/) {
    return kResultSuccess;
  }
  // A command with its parameter, as the user would choose it.
  virtual ResultCode ExecuteCommandWith(uint32_t /*command*/, int64_t /*parameter*/) { return kResultSuccess; }

 protected:
  ~CStickerManagerServices() = default;
};
CStickerManagerServices* GetStickerManagerServices();
void SetStickerManagerServices(CStickerManagerServices* services);

class CStickerManager : public vCCmdTarget, public CStickerSheetFinder {
 public:
  // Registers itself as the layers' sheet finder while it lives.
  explicit CStickerManager(CDocumentManager* documents);
  ~CStickerManager() override;
  CStickerManager(const CStickerManager&) = delete;
  CStickerManager& operator=(const CStickerManager&) = delete;

  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // The first sheet of the GUID in the documents' lists, documents in order,
  // else in the library; null when none has it.
  virtual CStickerSheet* FindSheet(const uint8_t* guid) const;
  // The library as the controls read it: the sheet of a file (paths
  // compared without regard to case), a sheet's index (-1 for one not in
  // it), the sheet at an index, the collection (null until the library is
  // built, and when it could not be opened).
  virtual CStickerSheet* FindSheetByFile(const vCBasePath& file) const;
  virtual int32_t IndexOfSheet(const CStickerSheet* sheet) const;
  virtual CStickerSheet* GetLibrarySheet(int32_t index) const {
    return index >= 0 && index < library_.count ? library_.data[index] : nullptr;
  }
  virtual CTN3ResourceCollection* GetCollection() const { return collection_; }
  // Builds the library when it is not built.
  virtual void EnsureLibrary();
  // FindSheet; the reading list takes the sheet found unless it has one of
  // the GUID (also one found in another document, which it would otherwise
  // save without).
  CStickerSheet* FindSheetForPainting(const uint8_t* guid, DocumentSheetList* reading) override;

  // The library anew from the collection's categories and items; 0 (a file
  // that cannot be read is left out).
  ResultCode LoadLibrary();
  // Makes and opens the collection over the built-in folder and the user's,
  // or rescans the one there is; 0 (without one the library stays empty).
  ResultCode OpenCollection();
  // The summary of the file becomes a library sheet, read whole on first use:
  // 6 without file or folder, the open's code, 16 for a file that is no
  // sheet, 5 without memory. A document list holding another sheet of its
  // GUID takes the new one in its place.
  ResultCode AddSheetFromFile(const vCFRef* file, const vCFolderRef* folder);
  // A sheet file the user picks is copied into the category and listed:
  // 24 without a collection or that category, else 0 (failures shown).
  ResultCode ImportSheetFile(int32_t categoryKey);
  // The library sheets of the item's file take the new path; 0.
  ResultCode RenameSheetFile(const vCFPath* item, const vCString& newPath);
  // The first library sheet of the item's file leaves the library; 0.
  ResultCode RemoveSheetByFile(const vCFPath* item);
  // The library menu: its fixed entries and a sub-menu per category.
  ResultCode ShowLibraryMenu();
  // A menu choice: 2 when handled, 0 for a menu the manager does not run.
  ResultCode OnMenuCommand(int32_t menuId, int32_t value, int32_t layerIndex, int32_t stickerIndex);
  // A sheet record (chunk 0xFF003C00 of size bytes at the stream's position,
  // its header before it) of a painting into the document's list: the
  // document's own sheet or the library's of its GUID when there is one,
  // else the record read as a new sheet.
  ResultCode ReadDocumentSheet(vCStream* stream, int64_t size, CDocument* document);

  // ---- placing stickers (sticker_placing.cpp) ----
  // One sticker of the query's sheet onto the front painting's current
  // sticker layer (one is added when the current layer is another kind): 6
  // for a sheet that is not found; the sheet's load error; nothing without a
  // backbone or a painting. x = -10000 asks for a random spot, which is
  // written back into the query.
  ResultCode PlaceSticker(StickerSheetQuery* query);
  // A picture in the stream (16 when no codec reads it) placed as the one
  // sticker of a new sheet of the painting; PlaceImage takes the image.
  ResultCode PlaceImageStream(vCStream* stream, CDocument* document);
  ResultCode PlaceImage(CImage* image, CDocument* document);
  // The menu of the record's placed sticker.
  void ShowStickerMenu(const StickerEditRecord& record);
  // A choice of that menu: 2 when handled.
  ResultCode OnStickerMenuChoice(int32_t value, int32_t layerIndex, int32_t stickerIndex);
  // The opacity prompt's typed percent, kept to 0..100, for the sticker the
  // prompt was opened on.
  ResultCode AnswerOpacityPrompt(const vCString& text);
  // The colour dialog's colour for the sticker it was opened on: its hue the
  // hue shift, its saturation and value (of hue, saturation and value) less
  // 0.5 the lightness and saturation shifts.
  ResultCode AnswerColourDialog(const ColourRecord& colour);
  // The shadow editor's confirmed settings for the sticker it was opened on,
  // kept to a placed sticker's ranges; without the on switch, no shadow.
  ResultCode AnswerShadowEditor(const ShadowSettings& settings);

  // The collection's callbacks.
  static ResultCode OnCollectionItemChosen(CTN3ResourceCollection* collection, int32_t categoryKey, int32_t index);

  int32_t GetLibraryCount() const { return library_.count; }
  int32_t IsLibraryBuilt() const { return libraryBuilt_; }

 private:
  // Every document's list from the last entry to the first.
  void ReleaseDocumentSheets(CDocument* document);
  // The sheet asked for by the query's GUID (or index while it is zero).
  CStickerSheet* FindQueried(StickerSheetQuery* query);
  int32_t HeldByAnyDocument(const CStickerSheet* sheet) const;
  void ClearLibrary(int32_t* inUse);

  int32_t libraryBuilt_ = 0;
  vCArray<CStickerSheet*> library_;  // a use of each
  CTN3ResourceCollection* collection_ = nullptr;  // owned
  CTextList* menuList_ = nullptr;                 // owned
  CCanvas* FrontCanvas() const;
  // The transform pane on the front painting's current sticker layer's
  // topmost sticker (5 when the current layer is no sticker layer).
  ResultCode OpenPaneOnLastSticker();
  CStickerLayer* EnsureStickerLayer(CCanvas* canvas);
  CStickerLayer* StickerLayerAt(int32_t layerIndex) const;
  ResultCode AddPlacement(CCanvas* canvas, CStickerLayer* layer, const StickerPlacement& placement);
  ResultCode ReadEdit(int32_t layerIndex, int32_t stickerIndex, StickerEditRecord* record);
  ResultCode WriteEdit(const StickerEditRecord& record);

  int32_t editLayer_ = -1;
  int32_t editIndex_ = -1;
  CTextList* stickerMenu_ = nullptr;  // owned
  int32_t menuLayer_ = -1;
  int32_t menuSticker_ = -1;
  CDocumentManager* documents_;
};

// The document's sheets as chunk 0xFF003B80 of sheet records; nothing for a
// document without sheets.
ResultCode WriteDocumentStickerSheets(vCStream* stream, CDocument* document);
// The payload of a chunk 0xFF003B80 of size bytes: each sheet record goes to
// the program's sticker manager (none: nothing is read). 16 for a record
// running past the chunk (the stream is then at the chunk's end).
ResultCode ReadDocumentStickerSheets(vCStream* stream, int64_t size, CDocument* document);
// The program's manager (the last one made), or null.
CStickerManager* GetProgramStickerManager();

// The collection's item check: the header of string 279 begins the file
// (a file not longer than the header passes; no header text: nothing does).
int32_t IsStickerSheetFile(vCStream* file, CTN3ResourceCategory* category);
