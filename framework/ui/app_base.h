#pragma once
// CAppBase: the framework's application object. There is one per program; its
// constructor publishes it as the program-wide application (GetApp) and its
// destructor withdraws it. Until one exists, GetApp and GetMainWindow answer
// null and the services below that need it do nothing.
//
// Cursors: the system cursor and the custom cursor that the main window's root
// backdrop draws are managed together so that one of them is visible. The system
// cursor's display count is kept at exactly -1 (hidden) or 0 (shown), so one
// show or hide always takes effect whatever happened before. Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/string_table.h"
#include "framework/core/wide_string.h"
#include "framework/ui/message_hub.h"

class CWindowBase;

// System cursor types: 0 arrow, 1 hand, 2 wait, 3 cross, 4 slashed circle,
// 5 text beam; 6 is the application's own cursor.
enum : int32_t {
  kCursorArrow = 0,
  kCursorHand = 1,
  kCursorWait = 2,
  kCursorCross = 3,
  kCursorNo = 4,
  kCursorTextBeam = 5,
  kCursorCustom = 6,
};

class CAppBase : public vCCmdTarget {
 public:
  CAppBase();
  CAppBase(const CAppBase&) = delete;
  CAppBase& operator=(const CAppBase&) = delete;
  ~CAppBase() override;

  // ---- cursor control ----
  // Once until RestoreCursorState: remembers which cursor is visible and shows
  // the system cursor. A second save before the restore is ignored.
  virtual void SaveCursorStateAndShow();
  // Shows again what was visible at the save (the system cursor, else the custom
  // cursor, else neither); nothing without a save.
  virtual void RestoreCursorState();
  virtual void HideAllCursors();
  // Both answer the system's display count afterwards (-1 hidden, 0 shown).
  virtual int32_t HideSystemCursor();
  // Also hides the custom cursor and sets the cursor type back to the arrow.
  virtual int32_t ShowSystemCursor();
  virtual int32_t IsSystemCursorVisible();
  // The custom cursor belongs to the main window's root backdrop; without one
  // these do nothing and it is never shown.
  virtual void HideCustomCursor();
  virtual void ShowCustomCursor();
  virtual int32_t IsCustomCursorShown();
  virtual int32_t GetSystemCursorType();
  // Remembers the type; 0 to 5 also set the system cursor's shape.
  virtual void SetSystemCursorType(int32_t type);

  // ---- application messages ----
  // The first non-zero answer of the application's own HandleAppMessage and of
  // its listeners, in that order; 0 when nobody answers.
  virtual int32_t SendAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);
  virtual void AddListener(vCCmdTarget* target);
  virtual void RemoveListener(vCCmdTarget* target);
  virtual int32_t NotifyListeners(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);

  // ---- folders and strings ----
  // The folder of the program file (drive and folder, ending with '\'), taken
  // when the application object is made.
  vCString GetProgramFolder() const { return program_folder_; }
  // The same text as the program folder; nothing changes it afterwards.
  vCString GetSupportFolder() const { return support_folder_; }
  // The program's global string table, filled by the resource loading at start-up.
  vCStringTable& GetStringTable() { return string_table_; }

  // ---- busy mark ----
  int32_t IsBusy() const { return busy_; }
  void SetBusy() { busy_ = 1; }
  void ClearBusy() { busy_ = 0; }

 protected:
  // Cursor state.
  int32_t saved_system_cursor_visible_ = 1;
  int32_t saved_custom_cursor_shown_ = 0;
  int32_t system_cursor_hidden_ = 0;
  int32_t cursor_state_saved_ = 0;
  int32_t system_cursor_type_ = kCursorArrow;

  int32_t busy_ = 0;
  CMessageHub message_hub_;
  vCString program_folder_;
  vCString support_folder_;
  vCStringTable string_table_;
};

// The program's application object, or null when there is none.
CAppBase* GetApp();

// The application's main window, or null when there is no application object or
// no main window yet.
CWindowBase* GetMainWindow();
// Set by the main window's creation, cleared when the main window goes.
void SetMainWindow(CWindowBase* window);

// A modal message box with an OK button, owned by the main window (or by no
// window when there is none); answers the button pressed.
int32_t ShowMessageBox(const vCString& text, const vCString& caption);

// Scope pairs around system dialogs and message boxes. Each begin fills the
// record that its end reads; without an application object they do nothing.
struct HideCursorsRecord {
  int32_t system_cursor_visible = 0;
  int32_t custom_cursor_shown = 0;
};
struct ShowCursorRecord {
  int32_t system_cursor_visible = 1;
};
// Remembers which cursor is visible and hides both.
void BeginHideCursors(HideCursorsRecord* record);
// Shows the system cursor when it was visible at the begin, else the custom cursor
// when that was shown.
void EndHideCursors(const HideCursorsRecord* record);
// Shows the system cursor when it is hidden.
void BeginShowCursor(ShowCursorRecord* record);
// Hides the system cursor again when it was hidden at the begin.
void EndShowCursor(const ShowCursorRecord* record);
