#pragma once
// The swatches: named colours kept at hand in two sets, the global one (set 0)
// the user keeps across runs and the local one (set 1) that belongs to the
// current painting and travels inside it. The swatch files ("Colour Samples",
// ".tcs") hold one set each:
//
//   header line   the header text (string 281) in UTF-16, then CR LF as two
//                 UTF-16 units; no byte-order mark, no NUL
//   0xFF00308F    32-bit tag, 64-bit size of the body, then the body
//
// and a swatch body (the same bytes as a painting's chunk 0xFF00308F) is
//   uint32 N; N x uint32 colour (0xAARRGGBB, the top byte kept as it is);
//   the names marker: string 266 followed by the body's version in decimal
//   ("3" when written), UTF-16 and a NUL; N names, UTF-16 each with a NUL
//   ("%%" for a swatch without one).
// A body without the marker is version 1, colours only.
#include <cstdint>

#include "app/document/painting_swatch_host.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTN3ResourceCategory;
class CTN3ResourceCollection;
class vCStream;
class vCFPath;
class vCFRef;

namespace swatch_file {
inline constexpr uint32_t kTagBody = 0xFF00308Fu;
inline constexpr uint32_t kHeaderStringId = 281;
inline constexpr uint32_t kNamesMarkerStringId = 266;
inline constexpr uint32_t kGlobalFileStringId = 150171;
inline constexpr int32_t kWrittenVersion = 3;
// The settings record an earlier version kept the global swatches in: a
// swatch file's bytes. It is read, never written.
inline constexpr uint32_t kOldSettingsRecord = 0xFF003F89u;
// The swatch collection: its folders (part 0 inside the program's folder,
// part 1 inside the user's resources folder, part 1 of string 150175), the
// extension of the files it makes and the record of its state.
inline constexpr uint32_t kFoldersStringId = 227;
inline constexpr uint32_t kResourceFoldersStringId = 150175;
inline constexpr uint32_t kExtensionStringId = 211;
inline constexpr uint32_t kCollectionStateRecord = 0xFF003707u;
// The sample collection pane, which answers a collection command with the
// file the user picked (0xFF001159, a vCFRef*).
inline constexpr int32_t kSampleCollectionPane = 151350;
inline constexpr uint32_t kCollectionFileChosen = 0xFF001159u;
// The add-to-category dialog's answer: the file to write (a vCFRef*), the
// set-up record as the sender, the set as its key.
inline constexpr uint32_t kAddToCategoryAnswer = 0xFF00106Au;
// To the UI manager with the category's key once a file was copied into it.
inline constexpr uint32_t kCategoryChanged = 0xFF001158u;
// The commands that take a set from the collection: replacing the global or
// the local set, appending to the global or the local set.
inline constexpr uint32_t kImportGlobalFromCollection = 0xB2DFA0EFu;
inline constexpr uint32_t kImportLocalFromCollection = 0xB2DFA0F0u;
inline constexpr uint32_t kAppendGlobalFromCollection = 0xB2DFA0F1u;
inline constexpr uint32_t kAppendLocalFromCollection = 0xB2DFA0F2u;
}  // namespace swatch_file

// The swatch collection's item check: the file starts with a swatch file's
// header line.
int32_t IsSwatchFileItem(vCStream* stream, CTN3ResourceCategory* category);

// One colour swatch: 0xAARRGGBB (0xFFFFFF, without alpha, until it is set),
// its name ("%%" for an unnamed one) and its id, which only lives for the run.
struct CTN3SwatchInfo {
  uint32_t colour = 0xFFFFFFu;
  vCString name;
  int32_t id = -1;
};

class CTN3SwatchManager : public CTN3UIBaseObject, public CPaintingSwatchHost {
 public:
  static constexpr int32_t kGlobalSet = 0;
  static constexpr int32_t kLocalSet = 1;
  // The sort keys.
  enum SortKey : int32_t { kByName = 1, kByRed, kByGreen, kByBlue, kByHue, kByLightness, kBySaturation };

  ~CTN3SwatchManager() override;
  // Registers the manager as the painting files' keeper of the local set,
  // opens the swatch collection (not scanned yet) and fills the global set
  // from the settings or the global swatch file. A collection whose folders
  // cannot be had is left out: the manager works on without one.
  ResultCode Initialise();
  // 0xFF001111 (the settings stream): the global set is written back to its
  // file (an empty set removes the file) and the collection's state goes
  // with the settings. 0xFF00106A: the add-to-category dialog's file for a
  // set. 0xFF001159 from the sample collection pane: the file the pending
  // collection command takes.
  ResultCode HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;

  // Adds a swatch to the end of a set and answers its new id; with announce
  // 0xFF001163 is posted with the id and a local swatch marks the painting
  // changed. 6 for an unknown set.
  ResultCode AddSwatch(int32_t set, uint32_t colour, const vCString& name, int32_t announce, int32_t* id);
  int32_t CountSwatches(int32_t set) const;
  const CTN3SwatchInfo* SwatchAt(int32_t set, int32_t index) const;
  // The swatch of the id in either set, or null; its set and index on request.
  const CTN3SwatchInfo* FindSwatch(int32_t id, int32_t* set, int32_t* index) const;
  // 0 or 1 for the set of the id, -1 when no swatch has it.
  int32_t GetSwatchSet(int32_t id) const;
  // With notice 0xFF001160 is posted with the record {id, set}.
  ResultCode RemoveSwatch(int32_t id, int32_t notice);
  // Empties the set; with notice 0xFF001160 goes with {-1, set}.
  ResultCode ClearSet(int32_t set, int32_t notice);
  // A non-empty name replaces the old one ("%%" stays the placeholder of an
  // unnamed swatch); 0xFF001163 follows, and a local swatch marks the
  // painting changed. 6 for an unknown id.
  ResultCode RenameSwatch(int32_t id, const vCString& name);
  // Moves the swatch to the index of the set (the set's count is its end): 2
  // when nothing moved (an unknown set or swatch, an index outside the set,
  // or the place it has), else 0 and 0xFF001161 is posted with the set, or
  // with 3 for a move into the other set, where the swatch is made anew with
  // a new id. Either way the sets' sort rules are forgotten.
  ResultCode MoveSwatch(int32_t id, int32_t target, int32_t set);
  // Sorts the set by the key (clamped to 1 .. 7): ascending, or the other way
  // round from the last sort when the key is the last one; 0xFF001161 follows
  // with the set.
  ResultCode SortSwatches(int32_t key, int32_t set);

  // ---- swatch files ----
  // Reads a whole swatch file from the stream's start into the target (null:
  // the set's own, and only then are the painting and the panes told). With
  // replace the target's swatches give way to the file's, but only once the
  // file has read: a damaged file leaves the target as it was. 17 for a file
  // that is not a swatch file, 6 for an unknown set, read errors as they come.
  ResultCode ReadSwatchFile(int32_t set, vCStream* stream, int32_t replace, vCArray<CTN3SwatchInfo*>* target);
  // Appends the swatches of one body, from the stream's position, to the
  // target (null: the set's own). A body cut short keeps what it holds: the
  // colours read, "%%" for the names missing.
  ResultCode ReadSwatchBody(int32_t set, vCStream* stream, vCArray<CTN3SwatchInfo*>* target);
  // A whole swatch file, or just the body chunk, of the array (null: the
  // set's own). An empty array writes no body; 24 without the header text.
  ResultCode WriteSwatchFile(int32_t set, vCStream* stream, const vCArray<CTN3SwatchInfo*>* array) const;
  ResultCode WriteSwatchBody(int32_t set, vCStream* stream, const vCArray<CTN3SwatchInfo*>* array) const;
  // Reads the file (null: the user chooses one) into the set, replacing it or
  // appending to it; failures are shown, the result is always 0.
  ResultCode ImportSwatches(int32_t set, const vCFPath* path, int32_t replace);
  // Writes the set to the file (null: the user chooses one). An empty set
  // touches no file. The file is written beside and then takes the name, so
  // a failed write leaves the old file whole.
  ResultCode ExportSwatches(int32_t set, const vCFPath* path);
  ResultCode LoadGlobalSwatches();
  ResultCode SaveGlobalSwatches(vCStream* settings);
  // Whether the stream starts with a swatch file's header line.
  static bool IsSwatchFile(vCStream* stream);

  // ---- the swatch collection ----
  // Asks the add-to-category dialog where in the collection the set goes; its
  // answer (0xFF00106A) exports the set there. Nothing for an empty set.
  ResultCode AddSwatchesToCollection(int32_t set);
  // The file a collection command takes: without a path the command waits
  // for the sample collection pane's choice (the pane is opened); with one
  // the file replaces or is appended to its set. Other commands do nothing.
  ResultCode ImportFromCollection(uint32_t command, const vCFPath* path);
  // A swatch file the user chooses copied into the category of the key,
  // never over a file of its name: 24 without the collection or the
  // category; else 0, failures shown.
  ResultCode ImportSwatchFileToCategory(int32_t category_key);
  CTN3ResourceCollection* GetCollection() const { return collection_; }
  // The collection command waiting for the pane's choice; -1 when none.
  int32_t GetPendingCommand() const { return pending_command_; }

  // The painting file's chunk of the local set (none when it is empty), and
  // the reading of one: the local set is emptied and refilled from the body.
  ResultCode WritePaintingSwatches(vCStream* stream) override;
  ResultCode ReadPaintingSwatches(vCStream* body) override;

 private:
  struct SortRule {
    int32_t key = 0;
    int32_t ascending = 1;
  };
  vCArray<CTN3SwatchInfo*>* SetArray(int32_t set);
  const vCArray<CTN3SwatchInfo*>* SetArray(int32_t set) const;
  CTN3SwatchInfo* NewSwatch(uint32_t colour, const vCString& name);
  void RegisterLocalId(int32_t id);
  CTN3ResourceCollection* OpenCollection();
  // The dialog's file for the set (its key): written into the category the
  // file's folder is, which then rereads its folder.
  void ExportIntoCategory(int32_t set, const vCFRef& file);

  CTN3ResourceCollection* collection_ = nullptr;  // owned
  int32_t pending_command_ = -1;
  vCArray<CTN3SwatchInfo*> sets_[2];  // owned
  SortRule rules_[2];                 // the rule each set was last sorted by; key 0 when none
  int32_t last_key_[2] = {0, 0};
  int32_t last_ascending_[2] = {0, 0};
  int32_t next_id_ = 0;
  int32_t registered_ = 0;
};
