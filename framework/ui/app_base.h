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

#include "framework/core/app_services.h"
#include "framework/core/cmd_target.h"
#include "framework/core/string_table.h"
#include "framework/core/wide_string.h"
#include "framework/ui/message_hub.h"

class CWindowBase;

// It fills in the framework core's application services while it lives.
class CAppBase : public vCCmdTarget, public vCAppServices {
 public:
  CAppBase();
  CAppBase(const CAppBase&) = delete;
  CAppBase& operator=(const CAppBase&) = delete;
  ~CAppBase() override;

  // ---- cursor control ----
  // Once until RestoreCursorState: remembers which cursor is visible and shows
  // the system cursor. A second save before the restore is ignored.
  void SaveCursorStateAndShow() override;
  // Shows again what was visible at the save (the system cursor, else the custom
  // cursor, else neither); nothing without a save.
  void RestoreCursorState() override;
  void HideAllCursors() override;
  // Both answer the system's display count afterwards (-1 hidden, 0 shown).
  int32_t HideSystemCursor() override;
  // Also hides the custom cursor and sets the cursor type back to the arrow.
  int32_t ShowSystemCursor() override;
  int32_t IsSystemCursorVisible() override;
  // The custom cursor belongs to the main window's root backdrop; without one
  // these do nothing and it is never shown.
  virtual void HideCustomCursor();
  void ShowCustomCursor() override;
  int32_t IsCustomCursorShown() override;
  int32_t GetSystemCursorType() override;
  // Remembers the type; 0 to 5 also set the system cursor's shape.
  void SetSystemCursorType(int32_t type) override;

  // ---- application messages ----
  // The first non-zero answer of the application's own HandleAppMessage and of
  // its listeners, in that order; 0 when nobody answers.
  int32_t SendAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) override;
  virtual void AddListener(vCCmdTarget* target);
  virtual void RemoveListener(vCCmdTarget* target);
  virtual int32_t NotifyListeners(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high);

  // ---- folders and strings ----
  // The folder of the program file (drive and folder, ending with '\'), taken
  // when the application object is made.
  vCString GetProgramFolder() const override { return program_folder_; }
  // The same text as the program folder; nothing changes it afterwards.
  vCString GetSupportFolder() const override { return support_folder_; }
  // The program's global string table, filled by the resource loading at start-up.
  vCStringTable& GetStringTable() { return string_table_; }

  // ---- busy mark ----
  int32_t IsBusy() const override { return busy_; }
  void SetBusy() override { busy_ = 1; }
  void ClearBusy() override { busy_ = 0; }

  // ---- windows ----
  plat::WindowHandle GetMainWindowHandle() override;
  void EnableOtherWindows(bool enable) override;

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
