#pragma once
// What the framework's lower layers ask of the running application: cursors
// around modal boxes, the busy mark, application messages, the program and
// support folders, and the main window that owns dialogs and message boxes.
//
// The UI framework's application object registers itself here when it is made
// and withdraws when it goes. With nothing registered every helper below answers
// as a program without an application object does: no cursors to manage, nobody
// to send messages to, the program file's folder for both folders, and dialogs
// and boxes that belong to no window. Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/wide_string.h"
#include "platform/windows.h"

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

class vCAppServices {
 public:
  vCAppServices() = default;
  vCAppServices(const vCAppServices&) = delete;
  vCAppServices& operator=(const vCAppServices&) = delete;

  // ---- cursors ----
  virtual void SaveCursorStateAndShow() = 0;
  virtual void RestoreCursorState() = 0;
  virtual void HideAllCursors() = 0;
  virtual int32_t HideSystemCursor() = 0;
  virtual int32_t ShowSystemCursor() = 0;
  virtual int32_t IsSystemCursorVisible() = 0;
  virtual void ShowCustomCursor() = 0;
  virtual int32_t IsCustomCursorShown() = 0;
  virtual int32_t GetSystemCursorType() = 0;
  virtual void SetSystemCursorType(int32_t type) = 0;

  // ---- busy mark ----
  virtual int32_t IsBusy() const = 0;
  virtual void SetBusy() = 0;
  virtual void ClearBusy() = 0;

  // ---- ticks ----
  // Per-tick work of the application runs only while ticks are on.
  virtual int32_t AreTicksOn() const = 0;
  virtual void SetTicksOn() = 0;
  virtual void SetTicksOff() = 0;

  // ---- application messages ----
  virtual int32_t SendAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) = 0;

  // ---- folders ----
  virtual vCString GetProgramFolder() const = 0;
  virtual vCString GetSupportFolder() const = 0;

  // ---- windows ----
  // The main window's system window, or null while there is none.
  virtual plat::WindowHandle GetMainWindowHandle() = 0;
  // Enables or disables every open window of the program but the main window,
  // around a modal system dialog.
  virtual void EnableOtherWindows(bool enable) = 0;

 protected:
  ~vCAppServices() = default;
};

// The registered application, or null.
vCAppServices* GetAppServices();
// Registers the application (null withdraws it).
void SetAppServices(vCAppServices* services);

// The main window's system window, or null without an application or main window.
plat::WindowHandle GetMainWindowHandle();

// A modal message box with an OK button, owned by the main window (or by no
// window when there is none); answers the button pressed.
int32_t ShowMessageBox(const vCString& text, const vCString& caption);

// Scope pairs around system dialogs and message boxes. Each begin fills the
// record that its end reads; without an application they do nothing.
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
// A hide scope is open: whoever keeps the cursor in step with what lies under
// the pointer leaves it hidden until the scope ends.
bool AreCursorsHiddenForScope();
// Shows the system cursor when it is hidden.
void BeginShowCursor(ShowCursorRecord* record);
// Hides the system cursor again when it was hidden at the begin.
void EndShowCursor(const ShowCursorRecord* record);

// Switches ticks off for the time of a modal box, so that no per-tick work
// runs under it; the end switches them on again only when they were on at the
// begin. Without an application they do nothing.
struct TicksOffRecord {
  int32_t ticks_were_on = 0;
};
void BeginTicksOff(TicksOffRecord* record);
void EndTicksOff(const TicksOffRecord* record);
