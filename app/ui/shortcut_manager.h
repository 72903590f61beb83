#pragma once
// The keyboard shortcuts: the bindings of keys to commands, the text files
// that keep them, and the handler that the window's key handling asks before
// the widget tree sees a key.
//
// Key codes are the framework's (framework/ui/message_hub.h): the key's
// unshifted character in the keyboard layout in use (letters upper-case), or
// one of the codes of the keys without a character. Backspace (8) counts as
// Delete (127) for every binding.
//
// The shortcut file is UTF-16 text, one binding a line:
//   File Save:<tab>Key=S, Ctrl=On, Shift=Off, Alt=Off,
// (the labels and values are string-table texts, read without regard to
// case); a line that is blank or begins with "//" is a comment. The user's
// file sits in the per-user folder; the shipped one in the language's folder,
// else in "Resources", is copied there on the first start.
//
// Main thread only.
#include <cstdint>

#include "app/ui/command_table.h"
#include "app/ui/ui_base_object.h"
#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/ui/message_hub.h"

class CTN3ShortcutManager;
class vCFRef;
class vCStream;

// One key binding: the key with its Shift, Ctrl and Alt state and the
// command it runs.
class CShortcutKeyData {
 public:
  // Every flag 0, no command, key 0.
  CShortcutKeyData() = default;
  // No command; caseless from the key.
  CShortcutKeyData(int32_t key_code, int32_t shift_down, int32_t ctrl_down, int32_t alt_down);
  virtual ~CShortcutKeyData() = default;
  void CopyFrom(const CShortcutKeyData& other);

  int32_t shift = 0;
  int32_t ctrl = 0;
  int32_t alt = 0;
  CommandId command = kNoCommand;
  int32_t key = 0;
  // 1 when the key's character does not change with its case (digits,
  // punctuation, the keys without a character); the look-up ignores it.
  int32_t caseless = 0;
};

using ShortcutList = vCArray<CShortcutKeyData*>;

// String ids of the shortcut files and texts.
namespace shortcut_text {
inline constexpr uint32_t kUserFileName = 204;
inline constexpr uint32_t kDefaultFileName = 205;
inline constexpr uint32_t kResourceFolderName = 230;
inline constexpr uint32_t kKeyLabel = 235;
inline constexpr uint32_t kShiftLabel = 236;
inline constexpr uint32_t kCtrlLabel = 237;
inline constexpr uint32_t kAltLabel = 238;
inline constexpr uint32_t kOnValue = 239;
inline constexpr uint32_t kOffValue = 240;
// The file names of the keys without a character: 241 to 264, then the space
// bar and Insert, whose codes a one-character name cannot carry through a file.
inline constexpr uint32_t kFirstKeyName = 241;
inline constexpr uint32_t kLastKeyName = 266;
inline constexpr uint32_t kCtrlDisplay = 0xB2D05E1Au;
inline constexpr uint32_t kShiftDisplay = 0xB2D05E1Bu;
inline constexpr uint32_t kAltDisplay = 0xB2D05E1Cu;
inline constexpr uint32_t kNoFileDetail = 0xB2D05ED4u;
inline constexpr uint32_t kOpenFailedDetail = 0xB2D05ED5u;
inline constexpr uint32_t kReadFailedDetail = 0xB2D05ED6u;
inline constexpr uint32_t kWriteFailedDetail = 0xB2D05EEFu;
inline constexpr uint32_t kHandlerFailedDetail = 0xB2D05F02u;
}  // namespace shortcut_text

// The commands that a binding may name but never runs, and the warp tool's
// own undo steps.
inline constexpr CommandId kCommandUndo = 0xB2DFA0AAu;
inline constexpr CommandId kCommandRedo = 0xB2DFA0ABu;

// The file name of a key: a name of the key-name table, else the key's
// character upper-cased (empty for 0 and for a key whose name is missing).
vCString KeyNameForFile(int32_t key_code);
// The key of a file name, matched exactly against the key-name table; false
// when no name matches (a missing name matches nothing).
bool KeyCodeFromName(const vCString& text, int32_t* key_code);
int32_t IsCaselessKey(int32_t key_code);
// "Ctrl+Shift+S": the modifiers in the order Ctrl, Shift, Alt, each with a
// "+", then the key's display name; empty when the key has no display name.
vCString GetShortcutDisplayText(const CShortcutKeyData& binding);
// The shipped shortcut file: in the language's folder, else in the resource
// folder beside the program while the language's folder exists. 0; 16 when
// none is found; 6 for no reference.
ResultCode FindDefaultShortcutFile(vCFRef* out);

// The framework's side of the shortcuts: the window's key handling calls it
// with each key press, and the handler decides whether the key runs a
// binding, goes to what the canvas or a tool does with keys, or goes on to the
// widget tree. The base's always-active flag is the assign mode of the
// shortcut editor's key capture.
class CTN3ShortcutHandler : public CShortcutManagerBase {
 public:
  explicit CTN3ShortcutHandler(CTN3ShortcutManager* manager) : manager_(manager) {}
  // 2 consumes the key; 0 leaves it to the widget tree.
  virtual ResultCode HandleKey(int32_t key_code, int32_t shift, int32_t ctrl, int32_t alt);
  ResultCode HandleShortcut(int32_t key_code, int32_t shift, int32_t control, int32_t alt) override {
    return HandleKey(key_code, shift, control, alt);
  }

 private:
  CTN3ShortcutManager* manager_;
};

class CTN3ShortcutManager : public CTN3UIBaseObject {
 public:
  CTN3ShortcutManager() = default;
  ~CTN3ShortcutManager() override;

  // Makes the handler the application's, then reads the user's file, or the
  // shipped one, which is then written as the user's. Failures are reported;
  // always 0.
  ResultCode LoadShortcuts();
  // Reads the bindings of the file into the list (null: the manager's own,
  // emptied first; another list is appended to). 6 without a file, 22 when a
  // file label is missing, 24 out of memory, or the failing read's code
  // (the bindings read before it stay).
  ResultCode ParseShortcutFile(vCStream* file, ShortcutList* list);
  // Writes the list (null: the manager's own) to the file, or to one the user
  // picks when none is given. Only missing labels fail (22); a file that
  // cannot be written is reported and answers 0.
  ResultCode WriteShortcutFile(const vCFRef* target, const ShortcutList* list);
  // The manager's bindings to the user's file.
  ResultCode SaveCurrentShortcuts();
  // Copies of the list's bindings in place of the manager's; 6 for none.
  ResultCode SetShortcuts(const ShortcutList* list);
  void ClearShortcuts();
  // Runs the command bound to the combination: 0 when none is bound, 2 when
  // one is (run or not), 6 for no record.
  ResultCode HandleKey(const CShortcutKeyData* pressed);
  // The command of the first matching binding, kNoCommand for none.
  CommandId FindCommandForKey(const CShortcutKeyData* pressed) const;
  // The first binding of a named command (0xB2DFA040 to 0xB2DFA19B), or null.
  virtual const CShortcutKeyData* FindShortcutForCommand(CommandId command) const;
  // Appends the command's bindings themselves; 6 for no list or an id out of
  // the named commands.
  ResultCode GetShortcutsForCommand(CommandId command, ShortcutList* out) const;

  const ShortcutList& GetShortcuts() const { return bindings_; }
  CTN3ShortcutHandler* GetHandler() const { return handler_; }

 private:
  const CShortcutKeyData* FindBinding(const CShortcutKeyData& pressed) const;

  ShortcutList bindings_;
  CTN3ShortcutHandler* handler_ = nullptr;
};
