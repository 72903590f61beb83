/*
 * Turns key presses into commands and keeps the key-to-command bindings in a text file. At startup
 * LoadShortcuts installs the handler in the application, picks the user's file or the shipped one,
 * and has ParseShortcutFile fill the manager's list; WriteShortcutFile turns a list back into the
 * same line format. A key press enters at the handler, passes an ordered series of checks (dialog,
 * canvas, text, overlay, tool, arrows), and reaches the manager's look-up if none of them settles
 * it. The manager owns the binding records, and pointers to them that it hands out go stale once
 * the bindings are cleared or replaced.
 */
#include "app/ui/shortcut_manager.h"

#include "app/canvas/canvas.h"
#include "app/core/menu_lists.h"
#include "app/core/user_folders.h"
#include "app/tools/base/tool_base.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/assign_shortcut_dialog.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_messages.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/core/relative_path.h"
#include "framework/core/string_table.h"
#include "framework/ui/app_base.h"
#include "platform/c_locale.h"

namespace {

using namespace shortcut_text;

// The carriage return is in the set so that a line ended by "\r\n" trims down to its text even if
// the \r is still attached.
constexpr const char16_t* kLineBlanks = u"\t \n\r";
constexpr const char16_t* kItemBlanks = u"\t \n\r";

// Messages of the key handler's steps.
constexpr uint32_t kTextEditing = 0xFF001032u;          // 0: into an int32
constexpr uint32_t kTransformOverlayActive = 0xFF001148u;  // 0: into an int32
constexpr uint32_t kTransformOverlayKey = 0xFF001150u;  // the bound command
constexpr uint32_t kWarpUndoStep = 0xFF00124Bu;         // to the warp tool: the command
constexpr uint32_t kHasSelection = 0xFF00112Cu;         // 0: into an int32
constexpr uint32_t kMoveSelection = 0xFF00112Fu;        // a float pair (dx, dy)

// Compared with the ids tools report: the warp tool through GetToolId, the selection tool through
// the current-tool-id message.
constexpr int32_t kWarpTool = 4926;
constexpr int32_t kSelectionTool = 4922;

// A key bound to one of these three commands is consumed by the manager's HandleKey without
// running anything.
constexpr CommandId kFilePrintPreferences = 0xB2DFA049u;
constexpr CommandId kOrderPrints = 0xB2DFA04Bu;
constexpr CommandId kNeverByKey = 0xB2DFA21Bu;
constexpr int32_t kAnyMenu = -1;

// A key whose name in the file is a string-table text. A row with names_a_key false only reserves
// its text: the reader refuses that name, and the writer skips the row.
struct KeyNameRow {
  uint32_t text_id;
  int32_t code;
  bool names_a_key;
};

// The file's key-name table, in the order the reader walks it.
constexpr KeyNameRow kKeyNames[] = {
    {241, 9, true},      {242, 13, true},     {243, -250, true},   {244, -249, true},   {245, -252, true},
    {246, -251, true},   {247, 127, true},    {248, -248, true},   {249, -247, true},   {250, -246, true},
    {251, -245, true},   {252, -244, true},   {253, -243, true},   {254, -242, true},   {255, -241, true},
    {256, -240, true},   {257, -239, true},   {258, -238, true},   {259, -237, true},   {260, 0, false},
    {261, -254, true},   {262, -253, true},   {263, -256, true},   {264, -255, true},   {265, 32, true},
    {266, kKeyCodeInsert, true},
};

// Names for display, kept apart from the file names so that what the user sees does not affect
// what the files contain.
struct DisplayNameRow {
  int32_t code;
  uint32_t text_id;
};

// The twelve codes from kKeyCodeF1 on are not listed, since GetShortcutDisplayText computes their
// ids; a key found in neither place is shown by its file name.
constexpr DisplayNameRow kDisplayNames[] = {
    {9, 0xB2D05E1Du},    {13, 0xB2D05E1Eu},   {-250, 0xB2D05E1Fu}, {-249, 0xB2D05E20u}, {-252, 0xB2D05E21u},
    {-251, 0xB2D05E22u}, {127, 0xB2D05E23u},  {-254, 0xB2D05E30u}, {-253, 0xB2D05E31u}, {-256, 0xB2D05E32u},
    {-255, 0xB2D05E33u}, {32, 0xB2D05E15u},   {kKeyCodeInsert, 0xB2D05E16u},
};

// Empty without a UI manager, so callers handle that case just like a missing string.
vCString Text(uint32_t id) {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr ? ui->LoadStringById(id) : vCString();
}

vCString TextOr(uint32_t id, const char16_t* fallback) {
  vCString text = Text(id);
  return text.IsEmpty() ? vCString(fallback) : text;
}

// The file's labels and values from the key label on; false when one is missing.
bool LoadLabels(vCString* labels, uint32_t count) {
  // The ids are consecutive and callers index the result by position: 235 key, 236 Shift, 237
  // Ctrl, 238 Alt, 239 On, 240 Off. The reader asks for 5 and so stops at On; the writer needs Off
  // too and asks for 6.
  for (uint32_t i = 0; i < count; ++i) {
    labels[i] = Text(kKeyLabel + i);
    if (labels[i].IsEmpty()) return false;
  }
  return true;
}

// An empty head matches nothing; otherwise a missing text would count as the start of any line.
bool StartsWith(const vCString& text, const vCString& head) {
  return !head.IsEmpty() && text.GetLength() >= head.GetLength() && text.Left(head.GetLength()) == head;
}

// Used on whole items: "SHIFT=ON" ends with "ON", "SHIFT=OFF" does not.
bool EndsWith(const vCString& text, const vCString& tail) {
  return !tail.IsEmpty() && text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()) == tail;
}

// A pressed Backspace looks for the bindings of Delete.
bool Matches(const CShortcutKeyData& binding, const CShortcutKeyData& pressed) {
  const int32_t key = pressed.key == 8 ? kKeyCodeDelete : pressed.key;
  // The flags are compared as numbers, not as truth values. The parser stores 1 for a modifier
  // that is on, so a press must carry exactly 1 to match such a binding.
  return binding.key == key && binding.shift == pressed.shift && binding.ctrl == pressed.ctrl &&
         binding.alt == pressed.alt;
}

// Both ends belong to the range. kNeverByKey lies past the upper end, so look-ups by command
// refuse it.
bool IsNamedCommand(CommandId command) { return command >= kCommandFirstRow && command <= kCommandNamedEnd; }

void ReportWithDetail(ResultCode code, uint32_t detail_id) {
  vCString detail;
  GetResourceString(detail, detail_id, 0);
  ReportError(code, detail);
}

// The user's file in the per-user folder; 0, or the folder's failure.
ResultCode UserShortcutFile(vCFRef* out) {
  vCFolderRef folder;
  const ResultCode code = GetUserDataFolder(&folder);
  if (code != kResultSuccess) return code;
  vCString name = TextOr(kUserFileName, u"currentshortcuts.sck");
  // The name may not lead out of the folder.
  name.ReplaceChar(u'\\', u'_');
  name.ReplaceChar(u'/', u'_');
  name.ReplaceChar(u':', u'_');
  (void)out->SetPathText(folder.GetPath() + name);
  return kResultSuccess;
}

// UTF-16 little-endian units, whatever the machine's order.
void AppendUnits(vCMemFile& out, const vCString& text) {
  for (int32_t i = 0; i < text.GetLength(); ++i) {
    // Low byte first: "S" (0x0053) goes out as 53 00.
    const uint8_t bytes[2] = {static_cast<uint8_t>(text[i] & 0xFF), static_cast<uint8_t>(text[i] >> 8)};
    (void)out.WriteRaw(bytes, 2);
  }
}

}  // namespace

// ---- keys and their names ----

CShortcutKeyData::CShortcutKeyData(int32_t key_code, int32_t shift_down, int32_t ctrl_down, int32_t alt_down)
    : shift(shift_down), ctrl(ctrl_down), alt(alt_down), key(key_code), caseless(IsCaselessKey(key_code)) {}

// Field by field: a field added to the record needs a line here too, or SetShortcuts loses it when
// it copies.
void CShortcutKeyData::CopyFrom(const CShortcutKeyData& other) {
  shift = other.shift;
  ctrl = other.ctrl;
  alt = other.alt;
  command = other.command;
  key = other.key;
  caseless = other.caseless;
}

int32_t IsCaselessKey(int32_t key_code) {
  // Negative codes stand for keys without a character. Cast to a character they would turn into an
  // unrelated one, so they are answered before the case test. Of the rest, "5" gives 1 and "S"
  // gives 0, because its lower case differs.
  if (key_code < 0 || key_code > 0xFFFF) return 1;
  const char16_t unit = static_cast<char16_t>(key_code);
  return plat::ToUpperChar(unit) == unit && plat::ToLowerChar(unit) == unit ? 1 : 0;
}

vCString KeyNameForFile(int32_t key_code) {
  for (const KeyNameRow& row : kKeyNames) {
    // A table key whose text is missing returns empty here instead of going on to the character
    // step, where code 13 would put a raw carriage return into the file.
    if (row.names_a_key && row.code == key_code) return Text(row.text_id);
  }
  const char16_t unit = plat::ToUpperChar(static_cast<char16_t>(key_code & 0xFFFF));
  if (unit == 0) return vCString();
  const char16_t text[2] = {unit, 0};
  return vCString(text);
}

// The output is written only on success. The parser passes text it has already upper-cased.
bool KeyCodeFromName(const vCString& text, int32_t* key_code) {
  for (const KeyNameRow& row : kKeyNames) {
    const vCString name = Text(row.text_id);
    // A missing name would match every empty key text.
    if (name.IsEmpty() || !(name == text)) continue;
    // The reserved name is recognised but gives no key; the parser then drops the line if the name
    // has two or more characters.
    if (!row.names_a_key) return false;
    *key_code = row.code;
    return true;
  }
  return false;
}

vCString GetShortcutDisplayText(const CShortcutKeyData& binding) {
  vCString key_name;
  bool found = false;
  for (const DisplayNameRow& row : kDisplayNames) {
    if (row.code == binding.key) {
      key_name = Text(row.text_id);
      found = true;
      break;
    }
  }
  // The display ids of these keys run in step with their codes: kKeyCodeF1 + 4 takes 0xB2D05E24 +
  // 4 = 0xB2D05E28.
  if (!found && binding.key >= kKeyCodeF1 && binding.key <= kKeyCodeF1 + 11) {
    key_name = Text(0xB2D05E24u + static_cast<uint32_t>(binding.key - kKeyCodeF1));
    found = true;
  }
  // Tests found rather than an empty name: a key that has a display id but no text yields an empty
  // result, not its file name.
  if (!found) key_name = KeyNameForFile(binding.key);
  if (key_name.IsEmpty()) return vCString();
  vCString text;
  const vCString plus(u"+");
  if (binding.ctrl != 0) text += TextOr(kCtrlDisplay, u"Ctrl") + plus;
  if (binding.shift != 0) text += TextOr(kShiftDisplay, u"Shift") + plus;
  if (binding.alt != 0) text += TextOr(kAltDisplay, u"Alt") + plus;
  return text + key_name;
}

ResultCode FindDefaultShortcutFile(vCFRef* out) {
  if (out == nullptr) return kResultBadParameter;
  const vCString name = TextOr(kDefaultFileName, u"defaultshortcuts.sck");
  vCFolderRef language;
  if (GetLanguageFolder(&language) != kResultSuccess || !language.Exists()) return kResultFileReadWriteError;
  if (vCFRef* in_language = language.NewFileRef(name)) {
    const bool exists = in_language->Exists();
    if (exists) out->Assign(*in_language);
    // The reference from NewFileRef belongs to this function, so it is deleted whether or not the
    // file exists; the caller's reference has its own assignment by then.
    delete in_language;
    if (exists) return kResultSuccess;
  }
  // With the fallback texts the relative path reads "Resources:defaultshortcuts.sck".
  const vCFRelative beside(TextOr(kResourceFolderName, u"Resources") + vCString(u":") + name, 0);
  if (!beside.Exists()) return kResultFileReadWriteError;
  (void)out->SetPathText(beside.GetPath());
  // The answer of SetPathText is ignored above; whether the reference ended up with a path
  // decides.
  return out->HasPath() ? kResultSuccess : kResultFileReadWriteError;
}

// ---- the manager ----

CTN3ShortcutManager::~CTN3ShortcutManager() {
  ClearShortcuts();
  delete handler_;
  handler_ = nullptr;
}

// The array holds plain pointers, so the records are deleted one by one before Free drops the
// storage. Pointers obtained from FindShortcutForCommand or GetShortcutsForCommand are invalid
// afterwards.
void CTN3ShortcutManager::ClearShortcuts() {
  for (int32_t i = 0; i < bindings_.count; ++i) delete bindings_.data[i];
  bindings_.Free();
}

// Copies the list and never takes over the caller's records. An empty list is valid and leaves no
// bindings.
ResultCode CTN3ShortcutManager::SetShortcuts(const ShortcutList* list) {
  if (list == nullptr) return kResultBadParameter;
  // Copied before the old records go: the list may hold some of them.
  ShortcutList copies;
  for (int32_t i = 0; i < list->count; ++i) {
    const CShortcutKeyData* source = list->data[i];
    if (source == nullptr) continue;
    auto* copy = new CShortcutKeyData();
    if (copy == nullptr) continue;
    copy->CopyFrom(*source);
    if (copies.Add(copy) != kResultSuccess) delete copy;
  }
  // From here the copies change owner: bindings_ takes the records, a record it cannot take is
  // deleted, and the Free below releases only the pointer array.
  ClearShortcuts();
  for (int32_t i = 0; i < copies.count; ++i) {
    if (bindings_.Add(copies.data[i]) != kResultSuccess) delete copies.data[i];
  }
  copies.Free();
  return kResultSuccess;
}

// Scans in list order, so when two bindings share a combination the earlier one wins.
const CShortcutKeyData* CTN3ShortcutManager::FindBinding(const CShortcutKeyData& pressed) const {
  for (int32_t i = 0; i < bindings_.count; ++i) {
    const CShortcutKeyData* binding = bindings_.data[i];
    if (binding != nullptr && Matches(*binding, pressed)) return binding;
  }
  return nullptr;
}

// Looks up without running anything, which lets the handler see what a key is bound to before it
// decides where the key goes.
CommandId CTN3ShortcutManager::FindCommandForKey(const CShortcutKeyData* pressed) const {
  if (pressed == nullptr) return kNoCommand;
  const CShortcutKeyData* binding = FindBinding(*pressed);
  return binding != nullptr ? binding->command : kNoCommand;
}

// An id outside the named range gives null even if a binding carries it.
const CShortcutKeyData* CTN3ShortcutManager::FindShortcutForCommand(CommandId command) const {
  if (!IsNamedCommand(command)) return nullptr;
  for (int32_t i = 0; i < bindings_.count; ++i) {
    if (bindings_.data[i] != nullptr && bindings_.data[i]->command == command) return bindings_.data[i];
  }
  return nullptr;
}

// The appended records stay the manager's, so the caller must not delete them. A command without
// bindings succeeds and appends nothing.
ResultCode CTN3ShortcutManager::GetShortcutsForCommand(CommandId command, ShortcutList* out) const {
  if (out == nullptr || !IsNamedCommand(command)) return kResultBadParameter;
  for (int32_t i = 0; i < bindings_.count; ++i) {
    if (bindings_.data[i] != nullptr && bindings_.data[i]->command == command) (void)out->Add(bindings_.data[i]);
  }
  return kResultSuccess;
}

ResultCode CTN3ShortcutManager::HandleKey(const CShortcutKeyData* pressed) {
  if (pressed == nullptr) return kResultBadParameter;
  const CShortcutKeyData* binding = FindBinding(*pressed);
  // An unbound key is left for the widget tree.
  if (binding == nullptr) return kResultSuccess;
  const CommandId command = binding->command;
  // A bound key is consumed even when its command may not run, so it does not fall through to a
  // widget as an ordinary key. The same holds for a disabled menu item below.
  if (command == kFilePrintPreferences || command == kNeverByKey || command == kOrderPrints ||
      CanTakeShortcut(command) == 0) {
    return kResultHandled;
  }
  CTN3MenuManager* menus = owner_ != nullptr ? owner_->GetMenuManager() : nullptr;
  if (menus != nullptr && menus->IsItemDisabled(kAnyMenu, static_cast<int32_t>(command)) != 0) return kResultHandled;
  // A command run by a key takes none of the data a menu left for its items.
  if (menus != nullptr) (void)menus->SetMenuEntries(CTN3MenuCustomDataArray());
  // The command's own result is dropped: the key counts as handled whether or not the command
  // succeeded.
  if (owner_ != nullptr) (void)owner_->ExecuteCommand(command, 0, 0, this, 0);
  return kResultHandled;
}

ResultCode CTN3ShortcutManager::ParseShortcutFile(vCStream* file, ShortcutList* list) {
  if (file == nullptr) return kResultBadParameter;
  vCString labels[5];
  // Checked before anything is cleared, so a missing label leaves the manager's present bindings
  // untouched.
  if (!LoadLabels(labels, 5)) return kResultResourceNotFound;
  for (vCString& label : labels) label.MakeUpper();
  const vCString& key_label = labels[0];
  const vCString& shift_label = labels[1];
  const vCString& ctrl_label = labels[2];
  const vCString& alt_label = labels[3];
  const vCString& on_value = labels[4];

  ShortcutList* target = list;
  if (target == nullptr) {
    ClearShortcuts();
    target = &bindings_;
  }
  // The manager's own list is already empty at this point, so an empty file means no bindings
  // rather than the old ones.
  if (file->IsAtEnd() != 0) return kResultSuccess;

  const vCString blanks(kLineBlanks);
  const vCString item_blanks(kItemBlanks);
  while (file->IsAtEnd() == 0) {
    vCString line;
    const ResultCode read = file->ReadLine(line);
    if (read != kResultSuccess) return read;
    line.TrimSet(blanks);
    if (line.IsEmpty() || StartsWith(line, vCString(u"//"))) continue;
    // Labels were upper-cased above, which makes the comparison independent of case. This also
    // gives letter keys their upper-case code: "Key=s" becomes 83, the code of "S".
    line.MakeUpper();

    vCString name;
    vCString rest;
    // A nonzero answer means the line was not split; it then has a name but no items.
    if (line.Split(name, rest, vCString(u":")) != 0) rest = vCString();
    name.TrimSet(item_blanks);
    rest.TrimLeftSet(item_blanks);

    vCString key_text;
    int32_t shift = 0;
    int32_t ctrl = 0;
    int32_t alt = 0;
    if (!rest.IsEmpty()) {
      vCArray<vCString> pieces;
      (void)rest.SplitByChar(pieces, u',');
      // The comma key's item is followed by the comma that ends it. Only a
      // key item that names nothing else is taken so: the line's trailing
      // blank is trimmed, so a one-item line ends in a bare comma too.
      if (pieces.count >= 2 && pieces.data[1].IsEmpty() && pieces.data[0].Trimmed(item_blanks) == key_label) {
        // "KEY=,, CTRL=ON," splits into "KEY=", "", " CTRL=ON" and so on. The first piece becomes
        // "KEY=," and the empty one is removed, so the key text is ",". This works only for a key
        // item in first place, where the writer puts it.
        pieces.data[0] += vCString(u",");
        pieces.RemoveAt(1);
      }
      // Items are recognised by their label, so their order does not matter apart from the comma
      // case above, and an unknown item is ignored.
      for (int32_t i = 0; i < pieces.count; ++i) {
        const vCString piece = pieces.data[i].Trimmed(item_blanks);
        if (StartsWith(piece, key_label)) {
          if (piece.GetLength() > key_label.GetLength())
            key_text = piece.Mid(key_label.GetLength(), piece.GetLength() - key_label.GetLength()).Trimmed(item_blanks);
        } else if (StartsWith(piece, shift_label)) {
          // Any value other than the On text leaves the flag at 0.
          if (EndsWith(piece, on_value)) shift = 1;
        } else if (StartsWith(piece, alt_label)) {
          if (EndsWith(piece, on_value)) alt = 1;
        } else if (StartsWith(piece, ctrl_label)) {
          if (EndsWith(piece, on_value)) ctrl = 1;
        }
      }
      pieces.Free();
    }

    const CommandId command = FindCommandIdByName(name);
    // A line with an unknown command is skipped and reading goes on, so one such line does not
    // cost the user the rest of the file.
    if (command == kNoCommand) continue;
    int32_t key = 0;
    if (!KeyCodeFromName(key_text, &key)) {
      // Table names are tried first, then a single character stands for itself. Longer text that
      // is no name drops the line.
      if (key_text.GetLength() >= 2) continue;
      // Without key text the command still gets a record, with key 0. WriteShortcutFile leaves
      // such a record out, since key 0 has no file name.
      key = key_text.GetLength() == 1 ? static_cast<int32_t>(key_text[0]) : 0;
    }
    // Backspace is bound through Delete's bindings.
    if (key == 8) continue;
    auto* binding = new CShortcutKeyData(key, shift, ctrl, alt);
    if (binding == nullptr) return kResultCreateFailed;
    binding->command = command;
    // The list owns the record only once Add succeeds.
    if (target->Add(binding) != kResultSuccess) {
      delete binding;
      return kResultCreateFailed;
    }
  }
  return kResultSuccess;
}

ResultCode CTN3ShortcutManager::WriteShortcutFile(const vCFRef* target, const ShortcutList* list) {
  vCString labels[6];
  // Comes before the file is chosen, so the user is not asked for a place when nothing could be
  // written.
  if (!LoadLabels(labels, 6)) return kResultResourceNotFound;
  const vCString& key_label = labels[0];
  const vCString& shift_label = labels[1];
  const vCString& ctrl_label = labels[2];
  const vCString& alt_label = labels[3];
  const vCString& on_value = labels[4];
  const vCString& off_value = labels[5];

  vCFRef chosen;
  if (target == nullptr) {
    CTN3FileLocationManager* locations = owner_ != nullptr ? owner_->GetFileLocationManager() : nullptr;
    ResultCode code = kResultBadParameter;
    if (locations != nullptr) {
      FileLocationRequest request;
      request.locationId = file_location::kShortcuts;
      request.mode = file_location::kSave;
      request.path = &chosen;
      request.proposedName = TextOr(kUserFileName, u"currentshortcuts.sck");
      code = locations->ResolveFileLocation(request);
    }
    // This answer ends the save quietly: nothing is written and nothing is reported.
    if (code == kResultHandled) return kResultSuccess;
    if (code != kResultSuccess) {
      ReportWithDetail(code, kWriteFailedDetail);
      return kResultSuccess;
    }
    // Points at the local declared outside this block, which therefore lives until the write
    // below.
    target = &chosen;
  }

  const ShortcutList& bindings = list != nullptr ? *list : bindings_;
  // The whole text is built in memory first, so the target is not touched until the content is
  // complete.
  vCMemFile content;
  const vCString separator(u", ");
  for (int32_t i = 0; i < bindings.count; ++i) {
    const CShortcutKeyData* binding = bindings.data[i];
    if (binding == nullptr) continue;
    const vCString key_name = KeyNameForFile(binding->key);
    // Without a name the reader could not restore the key, so the binding is left out of the file.
    if (key_name.IsEmpty()) continue;
    // The key item must come first: the reader looks for the comma key only there. For that key
    // the line holds "Key=,, ", the key followed by the separator.
    vCString line = GetCommandName(binding->command) + vCString(u":\t") + key_label + key_name + separator;
    line += ctrl_label + (binding->ctrl != 0 ? on_value : off_value) + separator;
    line += shift_label + (binding->shift != 0 ? on_value : off_value) + separator;
    line += alt_label + (binding->alt != 0 ? on_value : off_value) + separator;
    line += vCString(u"\r\n");
    AppendUnits(content, line);
  }
  const ResultCode written = WriteFileReplacing(*target, content);
  if (written != kResultSuccess) ReportWithDetail(written, kWriteFailedDetail);
  return kResultSuccess;
}

// A failure to find the user's folder is returned without a report; a failed write is reported by
// WriteShortcutFile and still answers 0.
ResultCode CTN3ShortcutManager::SaveCurrentShortcuts() {
  vCFRef user;
  const ResultCode code = UserShortcutFile(&user);
  if (code != kResultSuccess) return code;
  return WriteShortcutFile(&user, nullptr);
}

ResultCode CTN3ShortcutManager::LoadShortcuts() {
  // A repeated call keeps the handler it already has and reads the bindings again.
  if (handler_ == nullptr) handler_ = new CTN3ShortcutHandler(this);
  if (handler_ == nullptr) {
    ReportWithDetail(kResultCreateFailed, kHandlerFailedDetail);
    return kResultSuccess;
  }
  // Installed before any file is read, so what the handler does without bindings, such as key
  // capture and arrow nudging, works even when loading fails.
  if (CAppBase* app = GetApp()) app->SetShortcutManager(handler_);

  vCFRef user;
  if (UserShortcutFile(&user) != kResultSuccess) {
    ReportWithDetail(kResultFileReadWriteError, kNoFileDetail);
    return kResultSuccess;
  }
  vCFRef chosen;
  const bool from_default = !user.Exists();
  if (!from_default) {
    chosen.Assign(user);
  } else if (FindDefaultShortcutFile(&chosen) != kResultSuccess || !chosen.Exists()) {
    ReportWithDetail(kResultFileReadWriteError, kNoFileDetail);
    return kResultSuccess;
  }
  vCFile file;
  const ResultCode opened = file.Open(&chosen, kFileAccessRead);
  if (opened != kResultSuccess) {
    ReportWithDetail(opened, kOpenFailedDetail);
    return kResultSuccess;
  }
  const ResultCode parsed = ParseShortcutFile(&file, nullptr);
  (void)file.Close();
  // Leaves before the copy below, so shipped bindings that were read only in part are not saved as
  // the user's file.
  if (parsed != kResultSuccess) {
    ReportWithDetail(parsed, kReadFailedDetail);
    return kResultSuccess;
  }
  // From the next start on the user's file exists and is read instead, so later changes to the
  // shipped file have no effect while it remains.
  if (from_default) (void)WriteShortcutFile(&user, nullptr);
  return kResultSuccess;
}

// ---- the key handler ----

ResultCode CTN3ShortcutHandler::HandleKey(int32_t key_code, int32_t shift, int32_t ctrl, int32_t alt) {
  if (manager_ == nullptr) return kResultSuccess;
  CTN3UIManager* ui = manager_->GetOwner();
  const CShortcutKeyData pressed(key_code, shift, ctrl, alt);
  // Sends a query whose answer comes back through a pointer, split into the message's two
  // parameters. A variable nobody fills keeps its initial value, so the callers below start theirs
  // at the "no" answer.
  auto ask = [&](uint32_t message, auto* answer) {
    const int64_t param = ParamFromPointer(answer);
    return SendToBackbone(message, this, ParamLow(param), ParamHigh(param));
  };

  // The assign-shortcut dialog takes every key while it asks for one.
  if (IsAlwaysActive() != 0 && ui != nullptr) {
    auto* dialog = dynamic_cast<CTN3AssignShortcutDialog*>(ui->GetPane(kAssignShortcutPaneId));
    // A dialog that is hidden or does not take the key lets it go on to the checks below.
    if (dialog != nullptr && dialog->IsShowingForOpen() &&
        dialog->CaptureKey(key_code, shift, ctrl, alt) == kResultHandled) {
      return kResultHandled;
    }
  }

  // The canvas owns the keys while it follows a press or is busy.
  CCanvas* canvas = nullptr;
  (void)ask(ui_msg::kCanvasQuery, &canvas);
  if (canvas != nullptr && (canvas->strokeActive != 0 || canvas->busy != 0)) return kResultSuccess;

  // Typed characters belong to the text being edited.
  int32_t editing = 0;
  (void)ask(kTextEditing, &editing);
  if (editing != 0) return kResultSuccess;

  // The transform overlay acts on a bound key, which still reaches the widgets.
  int32_t overlay = 0;
  (void)ask(kTransformOverlayActive, &overlay);
  if (overlay != 0) {
    const CommandId command = manager_->FindCommandForKey(&pressed);
    // The bound command goes to the overlay instead of being run: the return below comes before
    // the manager's HandleKey.
    if (command != kNoCommand) {
      (void)SendToBackboneFlagged(kTransformOverlayKey, this, static_cast<int32_t>(command), 0);
    }
    return kResultSuccess;
  }

  // The warp tool steps back and forth through its own warps.
  CToolBase* tool = nullptr;
  (void)ask(ui_msg::kGetCurrentTool, &tool);
  if (tool != nullptr && tool->GetToolId() == kWarpTool) {
    const CommandId command = manager_->FindCommandForKey(&pressed);
    // Only these two commands are diverted, and the tool's own answer decides whether the key is
    // consumed. Other bindings go on as usual.
    if (command == kCommandUndo || command == kCommandRedo)
      return tool->HandleMessage(kWarpUndoStep, this, static_cast<int32_t>(command), 0, 1);
  }

  // An open dialog switches off arrow nudging and ordinary shortcuts. The warp steps are tested
  // earlier, so they still work then.
  CTN3PanelStateManager* panels = ui != nullptr ? ui->GetPanelStateManager() : nullptr;
  if (panels != nullptr && panels->GetOpenDialogCount() > 0) return kResultSuccess;

  // The arrows nudge a selection while the selection tool is current.
  if (key_code >= kKeyCodeLeft && key_code <= kKeyCodeDown) {
    int32_t tool_id = -1;
    (void)ask(ui_msg::kGetCurrentToolId, &tool_id);
    int32_t has_selection = 0;
    if (tool_id == kSelectionTool) (void)ask(kHasSelection, &has_selection);
    if (tool_id == kSelectionTool && has_selection != 0) {
      // Shift+Left sends (-10, 0) and plain Up sends (0, -1). Ctrl and Alt make no difference
      // here.
      const float step = shift != 0 ? 10.0f : 1.0f;
      float offset[2] = {0.0f, 0.0f};
      switch (key_code) {
        case kKeyCodeLeft:
          offset[0] = -step;
          break;
        case kKeyCodeRight:
          offset[0] = step;
          break;
        case kKeyCodeUp:
          offset[1] = -step;
          break;
        default:
          offset[1] = step;
          break;
      }
      // The message carries the address of a local array, so the receiver has to read the pair
      // before the call returns.
      const int64_t param = ParamFromPointer(offset);
      (void)SendToBackboneFlagged(kMoveSelection, this, ParamLow(param), ParamHigh(param));
      return kResultHandled;
    }
  }
  // Arrows that did not nudge a selection arrive here as well and can run a binding like other
  // keys.
  return manager_->HandleKey(&pressed);
}
