#pragma once
// CTN3FileLocationManager: where every file dialog of the program starts and
// what it offers. Each place where the user picks a file names a file location
// (a FileLocationId, 0xFF004101 to 0xFF00411F); for each the manager knows the
// default folder, the file types offered and selected, and the name a save
// dialog proposes, and remembers the folder of the last file chosen there and
// the type last chosen in a save dialog. Both are kept across runs in the
// settings record 0xFF004100, which the manager writes when the settings file
// is written (message 0xFF001111) and reads back when it is initialised.
//
// It also holds the program's own file types (ids 27 to 42) for the file-type
// lists, and, as free functions, the per-user data folder, the custom content
// folder below it with one folder per resource kind, and the default folders.
//
// The record, little-endian tagged chunks (32-bit tag, 64-bit size, payload):
//   tag 0 per location that has a folder:  { tag 0: the id (4 bytes),
//                                            tag 1: the folder's path, UTF-16,
//                                                   CR LF, NUL }
//   tag 1 per export type other than -1:   { tag 0: the location id,
//                                            tag 1: the file-type id }
// A record with nothing to hold is left out of the settings file. Reading
// keeps what can be read: a sub-record that fails is dropped, unknown tags are
// skipped, a chunk running past the end ends the walk.
//
// Main thread only; the message pump keeps running inside the dialogs.
#include <cstdint>

#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/file_types.h"
#include "framework/core/folder_ref.h"
#include "framework/core/path.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class vCStream;

using FileLocationId = int32_t;

namespace file_location {

constexpr FileLocationId Id(uint32_t id) { return static_cast<FileLocationId>(id); }

inline constexpr uint32_t kRecordId = 0xFF004100u;
inline constexpr FileLocationId kPaintings = Id(0xFF004101u);
inline constexpr FileLocationId kImages = Id(0xFF004102u);  // exported and picked images
inline constexpr FileLocationId kCanvasPresets = Id(0xFF004103u);
inline constexpr FileLocationId kPaperGrains = Id(0xFF004104u);
inline constexpr FileLocationId kStickers = Id(0xFF004105u);
inline constexpr FileLocationId kColourSamples = Id(0xFF004106u);
inline constexpr FileLocationId kCustomPickers = Id(0xFF004107u);
inline constexpr FileLocationId kStencils = Id(0xFF004108u);
inline constexpr FileLocationId kStencilLibrary = Id(0xFF004109u);
inline constexpr FileLocationId kSizePresetFolder = Id(0xFF00410Au);
inline constexpr FileLocationId kSizePresets = Id(0xFF00410Bu);
inline constexpr FileLocationId kLayerImages = Id(0xFF00410Cu);  // imported, and saved from layers
inline constexpr FileLocationId kShortcuts = Id(0xFF00410Du);
inline constexpr FileLocationId kIconImages = Id(0xFF00410Eu);
inline constexpr FileLocationId kToolPresets = Id(0xFF00410Fu);
inline constexpr FileLocationId kPlugins = Id(0xFF004110u);
inline constexpr FileLocationId kContentFolder = Id(0xFF004111u);
inline constexpr FileLocationId kStickerImages = Id(0xFF004112u);
inline constexpr FileLocationId kBrushFiles = Id(0xFF004113u);
inline constexpr FileLocationId kExtras = Id(0xFF004114u);
inline constexpr FileLocationId kPackagesToInstall = Id(0xFF004115u);
inline constexpr FileLocationId kPackageTexts = Id(0xFF004116u);
inline constexpr FileLocationId kPackageIcons = Id(0xFF004117u);
inline constexpr FileLocationId kPackageFiles = Id(0xFF004118u);
inline constexpr FileLocationId kScripts = Id(0xFF004119u);
inline constexpr FileLocationId kGradients = Id(0xFF00411Au);
inline constexpr FileLocationId kToolboxes = Id(0xFF00411Bu);
inline constexpr FileLocationId kPatterns = Id(0xFF00411Cu);
inline constexpr FileLocationId kStylusStates = Id(0xFF00411Du);
inline constexpr FileLocationId kBrushBitmaps = Id(0xFF00411Eu);
inline constexpr FileLocationId kReserved = Id(0xFF00411Fu);

inline constexpr FileLocationId kFirst = kPaintings;
inline constexpr FileLocationId kLast = kReserved;

// The program's own file types.
inline constexpr int32_t kFirstOwnType = 27;
inline constexpr int32_t kOwnTypeCount = 16;

// The dialog modes of a request.
inline constexpr int32_t kSave = 0;
inline constexpr int32_t kOpen = 1;

}  // namespace file_location

// The folder last used in one location.
class CTN3FileLocation : public vCBaseObject {
 public:
  CTN3FileLocation() = default;
  virtual ~CTN3FileLocation();
  CTN3FileLocation(const CTN3FileLocation&) = delete;
  CTN3FileLocation& operator=(const CTN3FileLocation&) = delete;

  // Stores a copy of the folder's path: 0, 6 for none, 24 when memory runs out.
  ResultCode SetFolder(const vCBasePath* folder);
  // Reads one location sub-record: 0, 6 for no stream, 2 after a reported
  // read error, 24 when a value cannot be read.
  ResultCode Read(vCStream* stream);

  FileLocationId locationId = -1;
  vCFolderRef* folder = nullptr;  // owned; null until a folder is stored
};

// The save type last chosen in one location.
class CTN3FileExportType : public vCBaseObject {
 public:
  CTN3FileExportType() = default;
  virtual ~CTN3FileExportType() = default;

  // Reads one export-type sub-record, with CTN3FileLocation::Read's answers.
  ResultCode Read(vCStream* stream);

  FileLocationId locationId = -1;
  int32_t fileTypeId = 0;  // -1 is never written
};

// One file dialog: the location, the dialog (file_location::kSave, any other
// value opens), the path that receives the chosen file, the name proposed (the
// location's default name when empty in a save dialog) and, when set, the
// default folder alone with nothing remembered.
struct FileLocationRequest {
  FileLocationId locationId = 0;
  int32_t mode = file_location::kOpen;
  vCFPath* path = nullptr;
  vCString proposedName;
  int32_t defaultOnly = 0;
};

class CTN3FileLocationManager : public CTN3UIBaseObject {
 public:
  CTN3FileLocationManager();
  ~CTN3FileLocationManager() override;

  // Fills the own file types from the string tables, then loads the record:
  // 0, or 24 when loading answered anything but 0.
  ResultCode Initialise();

  // Runs the location's dialog: 0 with the chosen file in the path, 2 when
  // cancelled, 6 for no path, 16 when the start folder cannot be entered, 24
  // when there is no start folder at all (a save dialog then never opens), or
  // the code of the type list or the dialog.
  ResultCode ResolveFileLocation(FileLocationRequest request);
  // The path becomes the start folder (the remembered one unless default
  // only, else the default one) joined with the name: 0, or 24 when neither
  // can be entered or there is no path.
  ResultCode ProposePath(FileLocationId id, const vCString& name, vCFPath* path, int32_t default_only);
  // Fills the list for the location's dialog and selects its first type: 0,
  // or 6 for no list.
  ResultCode BuildTypeList(FileLocationId id, vCFTypeList* list, int32_t mode);
  // The type an image save dialog starts with: the location's last save type
  // when the list holds it, else "PNG". 0, or 24 for no list.
  ResultCode SelectDefaultType(FileLocationId id, vCFTypeList* list);
  // Remembers the folder of the chosen file: 0, 6 for no path, the error of
  // taking its folder, 24 or 5 when a record cannot be made or kept.
  ResultCode RememberFolder(FileLocationId id, const vCFPath* chosen);
  // Remembers the save type: 0, or 24 when memory runs out.
  ResultCode SetExportType(FileLocationId id, int32_t file_type_id);
  // The first record of the id: its index (-1 for none), or the record (null).
  int32_t FindLocation(FileLocationId id) const;
  CTN3FileExportType* FindExportType(FileLocationId id) const;

  // Writes the record on 0xFF001111 (the parameter is the settings stream).
  // Answers 0 to every message.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                           int32_t set) override;
  // Appends the record to the stream: 0 (also when there is nothing to write,
  // or memory for the record runs out), 6 for no stream, 24 when it cannot be
  // written.
  ResultCode WriteRecord(vCStream* stream);
  // Appends the stored locations and export types: 0, or 2 after a reported
  // read error.
  ResultCode LoadRecord();

  // The own file type of an entry (0 to 15), null outside.
  const FileTypeEntry* GetOwnType(int32_t entry) const;
  const vCArray<CTN3FileLocation*>& GetLocations() const { return locations_; }
  const vCArray<CTN3FileExportType*>& GetExportTypes() const { return export_types_; }

 private:
  // Walks the record's payload.
  ResultCode ReadRecordPayload(vCStream* payload);

  vCArray<CTN3FileLocation*> locations_;
  FileTypeEntry own_types_[file_location::kOwnTypeCount];
  vCArray<CTN3FileExportType*> export_types_;
};

// The per-user data folder ("Vantrel Design" and the product's folder in the
// application-data folder), made when missing: 0, 6 for no path, 24 when it
// cannot be had. GetUserDataFolder itself lives with the application core.
ResultCode GetUserDataFolderEx(vCBasePath* path);
// The location's folder below the custom content folder (the per-user data
// folder joined with the second part of string 150175), made when asked: 0;
// 2 for 0xFF00411F (the path is the custom content folder, nothing made); 6
// for no path or a location without one; 22 when a folder's name is missing
// from the string tables; 24 when it cannot be made; or the error of a
// system-folder lookup.
ResultCode GetContentFolder(FileLocationId id, vCBasePath* path, int32_t create);
// The folder the location's dialog starts in when it remembers none.
ResultCode GetDefaultFolder(FileLocationId id, vCBasePath* path);
// The name a save dialog proposes; empty for most locations and whenever a
// string it is made of is missing.
vCString GetDefaultFileName(FileLocationId id);
// Opens the location's content folder in the file browser, reporting any
// failure itself. Always 0.
ResultCode OpenLocationFolder(FileLocationId id);
