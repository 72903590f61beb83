// The swatch sets, their files, the global set's keeping across runs and the
// local set's chunk in paintings.
#include "app/ui/swatch_manager.h"

#include <algorithm>

#include "app/core/user_folders.h"
#include "app/document/resource_collection.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/panes/pane.h"
#include "app/ui/persistency_manager.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/colour_space.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/relative_path.h"
#include "framework/core/string_table.h"
#include "framework/core/tagged_chunks.h"

namespace {
constexpr uint32_t kSwatchesRemoved = 0xFF001160u;
constexpr uint32_t kSwatchSetsChanged = 0xFF001161u;
constexpr uint32_t kSwatchChanged = 0xFF001163u;
constexpr uint32_t kPaintingModified = 0xFF00000Du;
constexpr uint32_t kFileMissingText = 0xB2D05EEFu;
constexpr uint32_t kFileUnreadableText = 0xB2D05EF1u;
constexpr uint32_t kBadSetText = 0xB2D05EF7u;
constexpr uint32_t kFileNotTakenText = 0xB2D05EEAu;
constexpr uint32_t kAlreadyThereText = 0xB2D05EEBu;
constexpr uint32_t kAddToCollectionCaption = 0xB2D060CBu;
constexpr CommandId kShowAddItemToCategory = 0xB2DFA1D5u;
constexpr CommandId kShowSampleCollectionPane = 0xB2DFA1F6u;
// A header line longer than this is not a swatch file's.
constexpr int32_t kLongestHeaderLine = 512;

// Set numbers are used as indexes into sets_, rules_ and the remembered sort keys, so the methods
// that take one from a caller check it here first or go through SetArray.
bool KnownSet(int32_t set) { return set == CTN3SwatchManager::kGlobalSet || set == CTN3SwatchManager::kLocalSet; }

const vCString& LineTrimSet() {
  static const vCString kTrim(u"\t \n\r");
  return kTrim;
}

// Some texts hold several parts, picked by number. The result may be a placeholder, so callers
// that build paths or file content from it test it with IsMissingText.
vCString AppText(uint32_t id, int32_t part = 0) {
  vCString text;
  GetResourceString(text, id, part);
  return text;
}

// A text that starts with "%%" counts as missing, just as an empty one does. Without this test a
// placeholder could end up as a folder or file name.
bool IsMissingText(const vCString& text) {
  return text.IsEmpty() || (text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%');
}

// One UTF-16 text from the stream's position, up to a NUL (and, for a line,
// up to a line end), which is taken too. The end of the stream ends the text
// as well: 0 as long as one unit was read, else the read's failure.
ResultCode ReadUnits(vCStream* stream, vCString* out, bool line, int32_t longest) {
  // A carriage return is kept in the text, so callers trim the line before comparing it. A limit
  // of 0 or less means no limit; with 512, a text of 512 units still passes and a 513th unit gives
  // kResultInvalidFile. The output is written only on success.
  std::u16string text;
  for (;;) {
    uint16_t unit = 0;
    // A single byte left over can't make a UTF-16 unit, so it counts as the end.
    if (stream->IsAtEnd() != 0 || stream->GetLength() - stream->GetPosition() < 2) {
      // An empty line at the end of the stream is a failure, but an empty text that is not a line
      // is accepted as it is.
      if (text.empty() && line) return kResultFileReadWriteError;
      break;
    }
    const ResultCode code = stream->ReadUInt16(unit);
    if (code != kResultSuccess) return code;
    if (unit == 0) break;
    if (line && unit == u'\n') break;
    if (longest > 0 && static_cast<int32_t>(text.size()) >= longest) return kResultInvalidFile;
    text.push_back(static_cast<char16_t>(unit));
  }
  *out = vCString(text.c_str());
  return kResultSuccess;
}

ResultCode WriteUnits(vCStream* stream, const vCString& text, bool nul) {
  for (int32_t i = 0; i < text.GetLength(); ++i) {
    const ResultCode code = stream->WriteUInt16(static_cast<uint16_t>(text[i]));
    if (code != kResultSuccess) return code;
  }
  return nul ? stream->WriteUInt16(0) : kResultSuccess;
}

// Folds ASCII and Latin-1 capitals by adding 0x20, so 0xC9 becomes 0xE9. 0xD7 lies in the middle
// of that range but is the multiplication sign, not a letter. Other characters are compared as
// they are.
char16_t Folded(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
  return c;
}

int32_t CompareNoCase(const vCString& a, const vCString& b) {
  const int32_t n = std::min(a.GetLength(), b.GetLength());
  for (int32_t i = 0; i < n; ++i) {
    const char16_t x = Folded(a[i]);
    const char16_t y = Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name is the beginning of the other, the shorter comes first.
  return a.GetLength() == b.GetLength() ? 0 : (a.GetLength() < b.GetLength() ? -1 : 1);
}

template <typename T>
int32_t Sign(T a, T b) {
  return a > b ? 1 : (a < b ? -1 : 0);
}

// Splits a colour laid out as 0xRRGGBB into its channels: 0x804020 gives red 128, green 64 and
// blue 32. The channels are scaled to 0..1 for the conversion to hue, lightness and saturation.
struct SwatchKeys {
  explicit SwatchKeys(uint32_t colour)
      : red((colour >> 16) & 0xFFu), green((colour >> 8) & 0xFFu), blue(colour & 0xFFu) {
    RGBToHLS(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0), static_cast<float>(blue / 255.0),
             &hue, &lightness, &saturation);
  }
  uint32_t red, green, blue;
  float hue = 0.0f, lightness = 0.0f, saturation = 0.0f;
};

int32_t CompareByKey(int32_t key, const CTN3SwatchInfo& a, const CTN3SwatchInfo& b, const SwatchKeys& ka,
                     const SwatchKeys& kb) {
  switch (key) {
    case CTN3SwatchManager::kByName:
      if (!a.name.IsEmpty() && !b.name.IsEmpty()) return CompareNoCase(a.name, b.name);
      // A swatch without a name sorts before one with a name, and two without names are equal. The
      // comparison has to stay consistent like this, because std::sort relies on it.
      return a.name.IsEmpty() == b.name.IsEmpty() ? 0 : (a.name.IsEmpty() ? -1 : 1);
    case CTN3SwatchManager::kByRed: return Sign(ka.red, kb.red);
    case CTN3SwatchManager::kByGreen: return Sign(ka.green, kb.green);
    case CTN3SwatchManager::kByBlue: return Sign(ka.blue, kb.blue);
    case CTN3SwatchManager::kByHue: return Sign(ka.hue, kb.hue);
    case CTN3SwatchManager::kByLightness: return Sign(ka.lightness, kb.lightness);
    case CTN3SwatchManager::kBySaturation: return Sign(ka.saturation, kb.saturation);
    default: return 0;
  }
}

// The arrays hold owning pointers, and Free gives up the array alone, so the swatches have to be
// deleted first.
void DeleteAll(vCArray<CTN3SwatchInfo*>& swatches) {
  for (int32_t i = 0; i < swatches.count; ++i) delete swatches.data[i];
  swatches.Free();
}

void ReportWithText(ResultCode code, uint32_t text_id) { ReportError(code, AppText(text_id)); }

// The global swatch file in the per-user data folder: false without one.
bool GlobalSwatchFile(vCFRef* file) {
  vCFolderRef folder;
  if (GetUserDataFolder(&folder) != kResultSuccess) return false;
  const vCString name = AppText(swatch_file::kGlobalFileStringId);
  if (IsMissingText(name)) return false;
  // The new reference belongs to this function: its value is copied into the caller's and the
  // object is deleted.
  vCFRef* ref = folder.NewFileRef(name);
  if (ref == nullptr) return false;
  file->Assign(*ref);
  delete ref;
  return true;
}
}  // namespace

int32_t IsSwatchFileItem(vCStream* stream, CTN3ResourceCategory*) {
  return CTN3SwatchManager::IsSwatchFile(stream) ? 1 : 0;
}

CTN3SwatchManager::~CTN3SwatchManager() {
  // Withdraws only its own registration, so a manager that has registered since stays the host.
  if (registered_ != 0 && GetPaintingSwatchHost() == this) SetPaintingSwatchHost(nullptr);
  delete collection_;
  for (vCArray<CTN3SwatchInfo*>& swatches : sets_) DeleteAll(swatches);
}

ResultCode CTN3SwatchManager::Initialise() {
  SetPaintingSwatchHost(this);
  registered_ = 1;
  // Initialise may run more than once, so the collection of an earlier run is deleted before a new
  // one is opened.
  delete collection_;
  // A program folder where the swatch folder can be neither found nor made
  // (a read-only installation) costs the collection, not the program's start.
  collection_ = OpenCollection();
  return LoadGlobalSwatches();
}

CTN3ResourceCollection* CTN3SwatchManager::OpenCollection() {
  // Part 0 of the text is the folder below the program's, part 1 the folder below the user's.
  // Without the program's folder there is no collection, and null is returned.
  const vCString relative = AppText(swatch_file::kFoldersStringId, 0);
  const vCString program = GetAppFolderText(0);
  if (IsMissingText(relative) || program.IsEmpty()) return nullptr;
  if (!IsAppFolderAccessible(relative, 0) && CreateAppFolder(relative, 0) != kResultSuccess) return nullptr;
  vCString nested = relative;
  // The text separates folders with colons and the path with backslashes: "Resources:Colour
  // Samples" becomes "Resources\Colour Samples".
  nested.ReplaceChar(u':', u'\\');
  vCFolderRef builtin;
  builtin.SetPath(program + nested);

  // Without the user's folder the collection opens all the same.
  vCFolderRef found;
  vCFolderRef none;
  const vCString resources = AppText(swatch_file::kResourceFoldersStringId, 1);
  const vCString mine = AppText(swatch_file::kFoldersStringId, 1);
  const bool has_user_folder =
      !IsMissingText(resources) && !IsMissingText(mine) && GetUserDataFolder(&found) == kResultSuccess;
  if (has_user_folder) {
    (void)found.AppendSubPath(resources);
    (void)found.AppendSubPath(mine);
    // Made on first use, so that categories added later have a folder to go into.
    if (!found.Exists()) (void)found.Create();
  }
  const vCFolderRef& user = has_user_folder ? found : none;

  auto* collection = new CTN3ResourceCollection();
  if (collection == nullptr) return nullptr;
  // Set before Open, so that files without the swatch header are already kept out when the folders
  // are first listed.
  collection->SetItemCheck(IsSwatchFileItem);
  if (collection->Open(0, this, &builtin, &user, 0, static_cast<int32_t>(swatch_file::kCollectionStateRecord)) !=
      kResultSuccess) {
    delete collection;
    return nullptr;
  }
  return collection;
}

vCArray<CTN3SwatchInfo*>* CTN3SwatchManager::SetArray(int32_t set) { return KnownSet(set) ? &sets_[set] : nullptr; }
const vCArray<CTN3SwatchInfo*>* CTN3SwatchManager::SetArray(int32_t set) const {
  return KnownSet(set) ? &sets_[set] : nullptr;
}

// Makes a swatch that the caller owns until it is added to an array. Ids come from one counter
// shared by both sets, which is why FindSwatch can do with the id alone. A swatch that is thrown
// away again still uses up its id.
CTN3SwatchInfo* CTN3SwatchManager::NewSwatch(uint32_t colour, const vCString& name) {
  auto* swatch = new CTN3SwatchInfo();
  if (swatch == nullptr) return nullptr;
  swatch->colour = colour;
  swatch->name = name;
  swatch->id = next_id_++;
  return swatch;
}

// Tells the toolbox which ids belong to local swatches, each id once. Without an owner or a
// toolbox there is nothing to tell.
void CTN3SwatchManager::RegisterLocalId(int32_t id) {
  CTN4Toolbox* toolbox = owner_ != nullptr ? owner_->GetToolbox() : nullptr;
  if (toolbox != nullptr && !toolbox->HasLocalSwatchId(id)) toolbox->AddLocalSwatchId(id);
}

// Takes three messages: the settings write, the add-to-category dialog's answer and the file
// chosen in the sample collection pane. Everything else goes to the base class. The casts check
// the sender's type, so a message from an unexpected sender is dropped quietly.
ResultCode CTN3SwatchManager::HandleMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t set) {
  if (message == ui_msg::kSettingsBeingWritten) {
    vCStream* settings = PointerFromParam<vCStream>(low, high);
    (void)SaveGlobalSwatches(settings);
    if (collection_ != nullptr && settings != nullptr) (void)collection_->WriteState(settings);
    return kResultSuccess;
  }
  if (message == swatch_file::kAddToCategoryAnswer) {
    const auto* dialog = dynamic_cast<const CTN4AddToCategorySetup*>(sender);
    const vCFRef* file = PointerFromParam<const vCFRef>(low, high);
    // The dialog's key is the set number AddSwatchesToCollection put there. The collection is
    // compared as well, so that an answer meant for another collection does not write swatches.
    if (dialog != nullptr && file != nullptr && dialog->collection == collection_) ExportIntoCategory(dialog->key, *file);
    return kResultSuccess;
  }
  if (message == swatch_file::kCollectionFileChosen) {
    const auto* pane = dynamic_cast<const CTN5Pane*>(sender);
    const vCFRef* file = PointerFromParam<const vCFRef>(low, high);
    if (pane != nullptr && pane->GetPaneId() == swatch_file::kSampleCollectionPane && file != nullptr) {
      // With no command waiting this is -1, which matches none of the cases in
      // ImportFromCollection, so a second answer from the pane imports nothing.
      const int32_t command = pending_command_;
      (void)ImportFromCollection(static_cast<uint32_t>(command), file);
      pending_command_ = -1;
    }
    return kResultSuccess;
  }
  return CTN3UIBaseObject::HandleMessage(message, sender, low, high, set);
}

// Appends a swatch at the end of the set, which then owns it. MoveSwatch depends on the new one
// being last. With announce 0 the caller has to send its own notice; the id is given back through
// the pointer when there is one.
ResultCode CTN3SwatchManager::AddSwatch(int32_t set, uint32_t colour, const vCString& name, int32_t announce,
                                        int32_t* id) {
  if (!KnownSet(set)) return kResultBadParameter;
  CTN3SwatchInfo* swatch = NewSwatch(colour, name);
  if (swatch == nullptr) return kResultOutOfMemory;
  if (sets_[set].Add(swatch) != kResultSuccess) {
    delete swatch;
    return kResultOutOfMemory;
  }
  if (id != nullptr) *id = swatch->id;
  if (set == kLocalSet) RegisterLocalId(swatch->id);
  if (announce != 0) {
    if (set == kLocalSet) SendToBackboneFlagged(kPaintingModified, this, 0, 0);
    SendToUIManagerFlagged(kSwatchChanged, this, swatch->id, 0);
  }
  return kResultSuccess;
}

int32_t CTN3SwatchManager::CountSwatches(int32_t set) const { return KnownSet(set) ? sets_[set].count : 0; }

const CTN3SwatchInfo* CTN3SwatchManager::SwatchAt(int32_t set, int32_t index) const {
  if (!KnownSet(set) || index < 0 || index >= sets_[set].count) return nullptr;
  return sets_[set].data[index];
}

// Searches the global and the local set in turn and reports where the swatch was found. When there
// is none, both outputs are set to -1, so callers can test them without keeping the returned
// pointer.
const CTN3SwatchInfo* CTN3SwatchManager::FindSwatch(int32_t id, int32_t* set, int32_t* index) const {
  for (int32_t s = 0; s < 2; ++s) {
    for (int32_t i = 0; i < sets_[s].count; ++i) {
      if (sets_[s].data[i]->id != id) continue;
      if (set != nullptr) *set = s;
      if (index != nullptr) *index = i;
      return sets_[s].data[i];
    }
  }
  if (set != nullptr) *set = -1;
  if (index != nullptr) *index = -1;
  return nullptr;
}

int32_t CTN3SwatchManager::GetSwatchSet(int32_t id) const {
  int32_t set = -1;
  (void)FindSwatch(id, &set, nullptr);
  return set;
}

// An unknown id counts as success, since the swatch is gone either way. The pointer is deleted
// before its slot is closed, and pointers from SwatchAt or FindSwatch to this swatch are invalid
// from then on.
ResultCode CTN3SwatchManager::RemoveSwatch(int32_t id, int32_t notice) {
  int32_t set = -1;
  int32_t index = -1;
  if (FindSwatch(id, &set, &index) == nullptr) return kResultSuccess;
  delete sets_[set].data[index];
  sets_[set].RemoveAt(index);
  if (notice != 0) {
    // The removal notice carries two numbers: {id, -1} for one swatch and {-1, set} for a whole
    // set, as ClearSet sends it. The pair lives on the stack and is valid only until this method
    // returns.
    int32_t record[2] = {id, -1};
    const int64_t param = ParamFromPointer(record);
    SendToUIManagerFlagged(kSwatchesRemoved, this, ParamLow(param), ParamHigh(param));
  }
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::ClearSet(int32_t set, int32_t notice) {
  if (!KnownSet(set)) return kResultSuccess;
  DeleteAll(sets_[set]);
  if (notice != 0) {
    int32_t record[2] = {-1, set};
    const int64_t param = ParamFromPointer(record);
    SendToUIManagerFlagged(kSwatchesRemoved, this, ParamLow(param), ParamHigh(param));
  }
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::RenameSwatch(int32_t id, const vCString& name) {
  int32_t set = -1;
  int32_t index = -1;
  if (FindSwatch(id, &set, &index) == nullptr) return kResultBadParameter;
  // An empty name leaves the old one in place; the notice is sent all the same.
  if (!name.IsEmpty()) sets_[set].data[index]->name = name;
  if (set == kLocalSet) SendToBackboneFlagged(kPaintingModified, this, 0, 0);
  // The panes show the new name.
  SendToUIManagerFlagged(kSwatchChanged, this, id, 0);
  return kResultSuccess;
}

// Moves a swatch within its set or into the other one. The target is the index it should have
// afterwards, from 0 to the count, where the count means the end. kResultHandled means that
// nothing was moved: a bad set, id or index, or a swatch that is already in place.
ResultCode CTN3SwatchManager::MoveSwatch(int32_t id, int32_t target, int32_t set) {
  int32_t from_set = -1;
  int32_t index = -1;
  if (!KnownSet(set) || FindSwatch(id, &from_set, &index) == nullptr) return kResultHandled;
  vCArray<CTN3SwatchInfo*>& into = sets_[set];
  if (target < 0 || target > into.count) return kResultHandled;
  if (from_set == set) {
    // In a set of four, moving index 1 to target 4 gives min(4, 3) = 3, the last place. Moving
    // index 3 to target 4 also gives 3, which is where it already is.
    if (target == index) return kResultHandled;
    // Taken out, the others close up; an index past the last one is the end.
    const int32_t to = std::min(target, into.count - 1);
    if (to == index) return kResultHandled;
    CTN3SwatchInfo* moving = into.data[index];
    into.RemoveAt(index);
    if (into.InsertAt(to, moving) != kResultSuccess) {
      (void)into.Add(moving);
    }
  } else {
    // Made anew in the other set, with a new id.
    const CTN3SwatchInfo copy = *sets_[from_set].data[index];
    (void)RemoveSwatch(id, 0);
    int32_t new_id = -1;
    // AddSwatch has put the swatch at the end. With three swatches before and target 1, the count
    // is now 4 and the swatch moves from index 3 to 1; with target 3 it is already in place.
    if (AddSwatch(set, copy.colour, copy.name, 0, &new_id) == kResultSuccess && target < into.count - 1) {
      CTN3SwatchInfo* moved = into.data[into.count - 1];
      into.RemoveAt(into.count - 1);
      if (into.InsertAt(target, moved) != kResultSuccess) (void)into.Add(moved);
    }
  }
  // An order made by hand follows no sort key, so the rules of both sets are dropped.
  rules_[0] = rules_[1] = SortRule{};
  // One notice for the whole move, as the removal and the addition above were silent. It carries
  // the set, or 3 when the swatch went from one set to the other.
  SendToUIManagerFlagged(kSwatchSetsChanged, this, from_set == set ? set : 3, 0);
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::SortSwatches(int32_t key, int32_t set) {
  if (KnownSet(set)) {
    // Keys outside 1 to 7 are pulled to the nearest end, so 0 sorts by key 1 and 9 by key 7.
    SortRule rule{std::clamp(key, 1, 7), 1};
    // Sorting by the same key again turns the order round: ascending, then descending, then
    // ascending once more. A different key starts ascending.
    if (rule.key == last_key_[set]) rule.ascending = last_ascending_[set] != 0 ? 0 : 1;
    rules_[set] = rule;
    vCArray<CTN3SwatchInfo*>& swatches = sets_[set];
    if (swatches.count > 1) {
      std::sort(swatches.data, swatches.data + swatches.count, [&](const CTN3SwatchInfo* a, const CTN3SwatchInfo* b) {
        const int32_t c = CompareByKey(rule.key, *a, *b, SwatchKeys(a->colour), SwatchKeys(b->colour));
        // Equal swatches must give false in both directions, as std::sort requires, so descending
        // tests for c > 0 and doesn't negate the ascending result. The sort is not stable:
        // swatches with equal keys may change places.
        return rule.ascending != 0 ? c < 0 : c > 0;
      });
    }
    last_key_[set] = rule.key;
    last_ascending_[set] = rule.ascending;
  }
  SendToUIManagerFlagged(kSwatchSetsChanged, this, set, 0);
  return kResultSuccess;
}

// ---- swatch files ----

bool CTN3SwatchManager::IsSwatchFile(vCStream* stream) {
  // Reads from the start whatever the position was, and leaves the stream after the first line. A
  // caller that wants the content has to rewind, as ReadSwatchFile does.
  if (stream == nullptr || stream->Rewind() != kResultSuccess) return false;
  vCString line;
  if (ReadUnits(stream, &line, true, kLongestHeaderLine) != kResultSuccess) return false;
  const vCString header = AppText(swatch_file::kHeaderStringId);
  return !IsMissingText(header) && line.Trimmed(LineTrimSet()) == header;
}

// Reads header line, tag, size and body, in that order. Without a target array the swatches go
// into the manager's own set and notices are sent; with one they go into the caller's array, which
// then owns them, and nothing is announced. Replace 0 appends to what is there.
ResultCode CTN3SwatchManager::ReadSwatchFile(int32_t set, vCStream* stream, int32_t replace,
                                             vCArray<CTN3SwatchInfo*>* target) {
  if (stream == nullptr) return kResultSuccess;
  const bool own = target == nullptr;
  if (own) target = SetArray(set);
  if (target == nullptr) return kResultBadParameter;
  ResultCode code = stream->Rewind();
  if (code != kResultSuccess) return code;
  vCString line;
  code = ReadUnits(stream, &line, true, kLongestHeaderLine);
  if (code == kResultInvalidFile) return kResultInvalidFile;
  if (code != kResultSuccess) return code;
  const vCString header = AppText(swatch_file::kHeaderStringId);
  if (IsMissingText(header) || !(line.Trimmed(LineTrimSet()) == header)) return kResultInvalidFile;
  uint32_t tag = 0;
  code = stream->ReadUInt32(tag);
  if (code != kResultSuccess) return code;
  if (tag != swatch_file::kTagBody) return kResultInvalidFile;
  uint64_t size = 0;
  code = stream->ReadUInt64(size);
  if (code != kResultSuccess) return code;
  // Read aside first: a damaged file leaves the set as it was.
  vCArray<CTN3SwatchInfo*> read;
  code = ReadSwatchBody(set, stream, &read);
  if (code != kResultSuccess) {
    DeleteAll(read);
    return code;
  }
  if (replace != 0) {
    if (own) {
      // Announced while the old swatches are still in the set; they are deleted right after.
      int32_t record[2] = {-1, set};
      const int64_t param = ParamFromPointer(record);
      SendToUIManagerFlagged(kSwatchesRemoved, this, ParamLow(param), ParamHigh(param));
    }
    DeleteAll(*target);
  }
  for (int32_t i = 0; i < read.count; ++i) {
    if (target->Add(read.data[i]) != kResultSuccess) {
      // Those already moved belong to the target now, so only the ones from i onwards are deleted
      // here.
      for (int32_t j = i; j < read.count; ++j) delete read.data[j];
      read.Free();
      return kResultOutOfMemory;
    }
  }
  // Frees the array alone. The swatches have passed to the target.
  read.Free();
  if (own) {
    if (set == kLocalSet) SendToBackboneFlagged(kPaintingModified, this, 0, 0);
    SendToUIManagerFlagged(kSwatchSetsChanged, this, set, 0);
  }
  return kResultSuccess;
}

// A body is a count, that many colours of 4 bytes, then optionally a marker text and the names. It
// is read in two passes: first a look past the colours for the marker's version, then back to the
// colours and on to the names. A stream already at its end is an empty set and a success.
ResultCode CTN3SwatchManager::ReadSwatchBody(int32_t set, vCStream* stream, vCArray<CTN3SwatchInfo*>* target) {
  if (stream == nullptr) return kResultSuccess;
  if (target == nullptr) target = SetArray(set);
  if (target == nullptr) return kResultBadParameter;
  const int64_t start = stream->GetPosition();
  if (stream->IsAtEnd() != 0) return kResultSuccess;
  uint32_t count = 0;
  ResultCode code = stream->ReadUInt32(count);
  if (code != kResultSuccess) return code;
  // The names marker follows the colours when the body has one.
  int32_t version = 1;
  // Computed in 64 bits, because the count comes from the file: a count of 0xFFFFFFFF gives
  // 17179869184, where 32 bits would wrap round to 0. For one swatch it is 8, so the marker is
  // looked for 8 bytes after the start.
  const int64_t colours_end = 4 * static_cast<int64_t>(count) + 4;
  if (stream->GetLength() - start > colours_end) {
    code = stream->Seek(start + colours_end);
    if (code != kResultSuccess) return code;
    vCString marker;
    const vCString prefix = AppText(swatch_file::kNamesMarkerStringId);
    if (ReadUnits(stream, &marker, false, kLongestHeaderLine) == kResultSuccess) {
      marker.TrimSet(LineTrimSet());
      if (!IsMissingText(prefix) && marker.GetLength() > prefix.GetLength() &&
          marker.Left(prefix.GetLength()) == prefix) {
        // With the prefix "Names v" and the marker "Names v3", the part from index 7 is "3", so
        // the version is 3. A marker that is missing, too long or different leaves it at 1, and
        // the names are not read.
        version = marker.Mid(prefix.GetLength(), marker.GetLength() - prefix.GetLength()).ToInt();
      }
    }
  }
  code = stream->Seek(start + 4);
  if (code != kResultSuccess) return code;
  // No more swatches than the bytes hold.
  vCArray<CTN3SwatchInfo*> made;
  // A count of 1000 with 12 bytes left makes three swatches. They start with the placeholder name
  // "%%", which stays when the body has no names.
  for (uint32_t i = 0; i < count && stream->GetLength() - stream->GetPosition() >= 4; ++i) {
    uint32_t colour = 0;
    code = stream->ReadUInt32(colour);
    CTN3SwatchInfo* swatch = code == kResultSuccess ? NewSwatch(colour, vCString(u"%%")) : nullptr;
    if (swatch == nullptr || made.Add(swatch) != kResultSuccess) {
      delete swatch;
      DeleteAll(made);
      return code != kResultSuccess ? code : kResultOutOfMemory;
    }
  }
  if (version >= 2) {
    vCString text;
    // The stream stands right after the colours, so this first text is the marker again. It is
    // read to get past it to the first name.
    if (ReadUnits(stream, &text, false, 0) == kResultSuccess) {
      for (uint32_t j = 0; j < count && stream->IsAtEnd() == 0; ++j) {
        code = ReadUnits(stream, &text, false, 0);
        // A name that can't be read ends the names but not the import: the colours are kept, and
        // the swatches left over keep their placeholder.
        if (code != kResultSuccess) break;
        if (j < static_cast<uint32_t>(made.count)) made.data[j]->name = text;
      }
    }
  }
  // The set is touched only now, after colours and names are through, so a failed colour read adds
  // nothing to it.
  for (int32_t i = 0; i < made.count; ++i) {
    if (target->Add(made.data[i]) != kResultSuccess) {
      for (int32_t j = i; j < made.count; ++j) delete made.data[j];
      made.Free();
      return kResultOutOfMemory;
    }
    if (set == kLocalSet) RegisterLocalId(made.data[i]->id);
  }
  made.Free();
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::WriteSwatchFile(int32_t set, vCStream* stream,
                                              const vCArray<CTN3SwatchInfo*>* array) const {
  if (stream == nullptr) return kResultBadParameter;
  const vCString header = AppText(swatch_file::kHeaderStringId);
  if (IsMissingText(header)) return kResultCreateFailed;
  // The header line ends with a carriage return and line feed and has no NUL. The reader stops at
  // the line feed and trims the rest.
  ResultCode code = WriteUnits(stream, header, false);
  if (code == kResultSuccess) code = stream->WriteUInt16(u'\r');
  if (code == kResultSuccess) code = stream->WriteUInt16(u'\n');
  if (code != kResultSuccess) return code;
  return WriteSwatchBody(set, stream, array);
}

ResultCode CTN3SwatchManager::WriteSwatchBody(int32_t set, vCStream* stream,
                                              const vCArray<CTN3SwatchInfo*>* array) const {
  if (array == nullptr) array = SetArray(set);
  if (array == nullptr || stream == nullptr) return kResultBadParameter;
  // An empty set writes nothing at all, neither tag nor count.
  if (array->count == 0) return kResultSuccess;
  // Collected in memory first, since the chunk's size is written before its bytes.
  vCMemFile body;
  ResultCode code = body.WriteUInt32(static_cast<uint32_t>(array->count));
  for (int32_t i = 0; i < array->count && code == kResultSuccess; ++i) code = body.WriteUInt32(array->data[i]->colour);
  vCString marker = AppText(swatch_file::kNamesMarkerStringId);
  if (IsMissingText(marker)) marker = vCString();
  if (code == kResultSuccess) code = WriteUnits(&body, marker, false);
  // The version is written as one character, so this works for 0 to 9. The NUL after it ends the
  // marker.
  if (code == kResultSuccess) code = body.WriteUInt16(static_cast<uint16_t>(u'0' + swatch_file::kWrittenVersion));
  if (code == kResultSuccess) code = body.WriteUInt16(0);
  for (int32_t i = 0; i < array->count && code == kResultSuccess; ++i) {
    const vCString& name = array->data[i]->name;
    // A swatch without a name is written as "%%", so there is one text for each colour and the
    // names stay in step with them.
    code = WriteUnits(&body, name.IsEmpty() ? vCString(u"%%") : name, true);
  }
  if (code != kResultSuccess) return code;
  // The chunk writer is given the length as a 32-bit number, so a longer body is refused before
  // the cast.
  if (body.GetLength() > INT32_MAX) return kResultOutOfMemory;
  return WriteChunkBytes(stream, swatch_file::kTagBody, body.OwnedBlockData(), static_cast<int32_t>(body.GetLength()));
}

// Brings a file into a set, either from the given path or, with a null path, from the file dialog.
// Failures are shown to the user here and the result is still success, so callers can't tell from
// it whether anything was read.
ResultCode CTN3SwatchManager::ImportSwatches(int32_t set, const vCFPath* path, int32_t replace) {
  vCFRef chosen;
  if (path != nullptr) {
    if (!path->Exists()) {
      ReportWithText(kResultInvalidFile, kFileMissingText);
      return kResultSuccess;
    }
    chosen.Assign(*path);
  } else {
    CTN3FileLocationManager* locations = owner_ != nullptr ? owner_->GetFileLocationManager() : nullptr;
    FileLocationRequest request;
    request.locationId = file_location::kColourSamples;
    request.mode = file_location::kOpen;
    request.path = &chosen;
    const ResultCode asked = locations != nullptr ? locations->ResolveFileLocation(request) : kResultCreateFailed;
    // The dialog was closed without a choice, so no message is shown.
    if (asked == kResultHandled) return kResultSuccess;
    if (asked != kResultSuccess) {
      ReportWithText(kResultInvalidFile, kFileMissingText);
      return kResultSuccess;
    }
  }
  vCFile file;
  if (file.Open(&chosen, kFileAccessRead) != kResultSuccess) {
    ReportWithText(kResultInvalidFile, kFileUnreadableText);
    return kResultSuccess;
  }
  if (ReadSwatchFile(set, &file, replace, nullptr) != kResultSuccess) {
    ReportWithText(kResultFileReadWriteError, kFileUnreadableText);
  }
  return kResultSuccess;
}

// Writes a set to the given path or, with a null path, to one chosen in the dialog. An empty set
// writes nothing and leaves an existing file alone, so SaveGlobalSwatches has to delete its file
// itself. Unlike ImportSwatches, it returns the result of the write.
ResultCode CTN3SwatchManager::ExportSwatches(int32_t set, const vCFPath* path) {
  if (!KnownSet(set)) {
    ReportWithText(kResultBadParameter, kBadSetText);
    return kResultSuccess;
  }
  if (sets_[set].count == 0) return kResultSuccess;
  vCFRef chosen;
  if (path != nullptr) {
    chosen.Assign(*path);
  } else {
    CTN3FileLocationManager* locations = owner_ != nullptr ? owner_->GetFileLocationManager() : nullptr;
    FileLocationRequest request;
    request.locationId = file_location::kColourSamples;
    request.mode = file_location::kSave;
    request.path = &chosen;
    const ResultCode asked = locations != nullptr ? locations->ResolveFileLocation(request) : kResultCreateFailed;
    if (asked == kResultHandled) return kResultSuccess;
    if (asked != kResultSuccess) {
      ReportWithText(kResultInvalidFile, kFileMissingText);
      return kResultSuccess;
    }
  }
  vCMemFile bytes;
  const ResultCode code = WriteSwatchFile(set, &bytes, nullptr);
  if (code != kResultSuccess) return code;
  // Writing left the position at the end, so the bytes are rewound before they are copied out.
  if (bytes.Rewind() != kResultSuccess) return kResultFileReadWriteError;
  // Written beside and then moved into place: a failed write keeps the old file.
  const ResultCode written = WriteFileReplacing(chosen, bytes);
  if (written != kResultSuccess && path != nullptr) ReportWithText(kResultInvalidFile, kFileMissingText);
  if (written != kResultSuccess && path == nullptr) ReportWithText(kResultInvalidFile, kFileUnreadableText);
  return written;
}

ResultCode CTN3SwatchManager::LoadGlobalSwatches() {
  CTN3PersistencyManager* store = owner_ != nullptr ? owner_->GetPersistencyManager() : nullptr;
  vCMemFile record;
  // An old settings record that holds anything takes the place of the file, which is then not
  // looked at. An empty record counts as none.
  if (store != nullptr && store->ReadRecord(swatch_file::kOldSettingsRecord, &record) == kResultSuccess &&
      record.GetLength() > 0) {
    (void)ReadSwatchFile(kGlobalSet, &record, 1, nullptr);
    return kResultSuccess;
  }
  vCFRef file;
  if (GlobalSwatchFile(&file) && file.Exists()) (void)ImportSwatches(kGlobalSet, &file, 1);
  return kResultSuccess;
}

ResultCode CTN3SwatchManager::SaveGlobalSwatches(vCStream* settings) {
  // The stream is only tested for null. The swatches go to a file of their own, not into the
  // settings.
  if (settings == nullptr) return kResultBadParameter;
  vCFRef file;
  if (!GlobalSwatchFile(&file)) return kResultSuccess;
  // An emptied set has to remove its file. ExportSwatches writes nothing for it, and the old
  // swatches would come back at the next start.
  if (sets_[kGlobalSet].count > 0) {
    (void)ExportSwatches(kGlobalSet, &file);
  } else if (file.Exists()) {
    (void)DeleteFileRef(file);
  }
  return kResultSuccess;
}

// ---- the swatch collection ----

ResultCode CTN3SwatchManager::AddSwatchesToCollection(int32_t set) {
  if (!KnownSet(set) || sets_[set].count == 0 || owner_ == nullptr) return kResultSuccess;
  // The set number travels as the dialog's key. It comes back with kAddToCategoryAnswer, where
  // HandleMessage passes it on to ExportIntoCategory along with the chosen file.
  CTN4AddToCategorySetup add(collection_, AppText(kAddToCollectionCaption), AppText(swatch_file::kExtensionStringId),
                             set);
  const int64_t address = ParamFromPointer(&add);
  return owner_->ExecuteCommand(kShowAddItemToCategory, ParamLow(address), ParamHigh(address), this, 0);
}

void CTN3SwatchManager::ExportIntoCategory(int32_t set, const vCFRef& file) {
  if (!KnownSet(set) || collection_ == nullptr) return;
  vCFolderRef folder;
  if (file.GetParentFolder(folder) != kResultSuccess) return;
  (void)collection_->GetCategoryCount();  // the categories are known
  // The lookup uses the last folder name alone, so "home/Mine/warm.tcs" would match a category
  // "Mine". The folder itself is checked below for that reason.
  const int32_t key = collection_->IndexOfCategoryByName(folder.GetLastComponent());
  CTN3ResourceCategory* category = key >= 0 ? collection_->FindCategoryByKey(key) : nullptr;
  // The file goes into a folder of the collection's own, and only there.
  if (category == nullptr || collection_->IsCategoryFolder(&folder) == 0) return;
  (void)ExportSwatches(set, &file);
  (void)category->ScanFolder(1);
}

// Works in two steps. Called without a path, it remembers the command and opens the sample
// collection pane; the pane's answer then brings it back here through HandleMessage with the file,
// and the command is carried out and forgotten.
ResultCode CTN3SwatchManager::ImportFromCollection(uint32_t command, const vCFPath* path) {
  if (path == nullptr) {
    pending_command_ = static_cast<int32_t>(command);
    if (owner_ != nullptr) (void)owner_->ExecuteCommand(kShowSampleCollectionPane, 0, 0, this, 1);
    return kResultSuccess;
  }
  switch (command) {
    case swatch_file::kImportGlobalFromCollection: (void)ImportSwatches(kGlobalSet, path, 1); break;
    case swatch_file::kImportLocalFromCollection: (void)ImportSwatches(kLocalSet, path, 1); break;
    case swatch_file::kAppendGlobalFromCollection: (void)ImportSwatches(kGlobalSet, path, 0); break;
    case swatch_file::kAppendLocalFromCollection: (void)ImportSwatches(kLocalSet, path, 0); break;
    default: break;
  }
  pending_command_ = -1;
  return kResultSuccess;
}

// Copies a chosen swatch file into a category's folder without loading it into a set. The category
// is looked up before the user is asked, so an unknown key fails without a dialog. Later failures
// are shown as messages and return success.
ResultCode CTN3SwatchManager::ImportSwatchFileToCategory(int32_t category_key) {
  CTN3ResourceCategory* category = collection_ != nullptr ? collection_->FindCategoryByKey(category_key) : nullptr;
  if (category == nullptr) return kResultCreateFailed;
  CTN3FileLocationManager* locations = owner_ != nullptr ? owner_->GetFileLocationManager() : nullptr;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kColourSamples;
  request.mode = file_location::kOpen;
  request.path = &chosen;
  const ResultCode asked = locations != nullptr ? locations->ResolveFileLocation(request) : kResultCreateFailed;
  if (asked == kResultHandled) return kResultSuccess;
  if (asked != kResultSuccess) {
    ReportWithText(kResultFileReadWriteError, kFileNotTakenText);
    return kResultSuccess;
  }
  {
    // The block ends the file object's life before the file is copied.
    vCFile file;
    if (file.Open(&chosen, kFileAccessRead) != kResultSuccess) {
      ReportWithText(kResultFileReadWriteError, kFileNotTakenText);
      return kResultSuccess;
    }
    if (!IsSwatchFile(&file)) {
      ReportWithText(kResultFileReadWriteError, kFileUnreadableText);
      return kResultSuccess;
    }
  }
  vCFolderRef* folder = category->GetFolder(1);
  if (folder == nullptr || !folder->Exists()) {
    ReportWithText(kResultFileReadWriteError, kFileNotTakenText);
    return kResultSuccess;
  }
  // Never over a file of the same name already there.
  const ResultCode copied = CopyFileToFolder(chosen, *folder, 1);
  if (copied == kResultSuccess) {
    (void)category->ScanFolder(1);
    (void)SendToUIManagerFlagged(swatch_file::kCategoryChanged, this, category_key, category_key < 0 ? -1 : 0);
  } else if (copied == kResultHandled) {
    return kResultSuccess;
  } else if (copied == kResultFileReadWriteError || copied == kResultTargetExists) {
    // Both results are shown as a file of that name being there already. The existing file stays
    // as it was.
    ReportWithText(kResultFileReadWriteError, kAlreadyThereText);
  } else {
    ReportWithText(kResultFileReadWriteError, kFileNotTakenText);
  }
  return kResultSuccess;
}

// ---- the painting's local swatches ----

ResultCode CTN3SwatchManager::WritePaintingSwatches(vCStream* stream) { return WriteSwatchBody(kLocalSet, stream, nullptr); }

// Emptied first and without a notice, so a painting without swatches does not keep those of the
// one before. The single notice follows the read and is sent even when the read failed, since the
// set has changed by then.
ResultCode CTN3SwatchManager::ReadPaintingSwatches(vCStream* body) {
  (void)ClearSet(kLocalSet, 0);
  const ResultCode code = ReadSwatchBody(kLocalSet, body, nullptr);
  SendToUIManagerFlagged(kSwatchSetsChanged, this, kLocalSet, 0);
  return code;
}
