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
//
// Running: the application object holds the state of the run (quit, ticks on,
// the tick count) and the idle handler that the message pump runs on every
// tick; CAppWin adds the pump itself and the run operation. The framework's
// resources (the resource folder's system files with their indexes, the
// string table, the six resource pools) are the application's from
// Initialise to its destruction.
#include <atomic>
#include <cstdint>

#include "framework/core/app_services.h"
#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/file_stream.h"
#include "framework/core/geometry.h"
#include "framework/core/job_group.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/result_codes.h"
#include "framework/core/string_table.h"
#include "framework/core/timer.h"
#include "framework/core/wide_string.h"
#include "framework/ui/message_hub.h"
#include "framework/ui/sound.h"
#include "platform/events.h"

class CWindowBase;
class CAppWindow;
class CBackdrop;
class CImage;
class CShortcutManagerBase;
class TabletManager;

// The signature of an application that has not set its own.
inline constexpr uint32_t kUnsetAppSignature = 0x3F3F3F3F;  // '????'

// It fills in the framework core's application services while it lives.
class CAppBase : public vCCmdTarget, public vCAppServices {
 public:
  CAppBase();
  CAppBase(const CAppBase&) = delete;
  CAppBase& operator=(const CAppBase&) = delete;
  ~CAppBase() override;

  // ---- running ----
  // Called by the message loop once it has ended; the base does nothing.
  virtual void Shutdown();
  int32_t IsQuitting() const { return quit_.load(std::memory_order_relaxed); }
  // A program that allows one copy at a time names its lock here before Run;
  // the base has no such lock.
  virtual void CreateSingleInstanceMutex(vCString name);
  // Sets the quit flag: the message loop ends after the current step.
  virtual void Quit();
  // 2 when the program may close now; the base always allows it.
  virtual ResultCode OnCloseRequest();
  // The user asks to quit; the application saves what it must first. 0.
  virtual ResultCode RequestQuit();
  // Fire-and-forget work on the work pool, or at once on this thread while
  // multithreading is switched off. 5 when the item cannot be recorded (the
  // function then does not run), else 0. The function must not touch user
  // interface objects. The function gets the user value and the data, or
  // the user value alone.
  virtual ResultCode QueueWorkItem(WorkItemFunction function, void* user_value, void* data);
  virtual ResultCode QueueWorkItem(WorkCallFunction function, void* user_value);
  virtual ResultCode Minimise();
  virtual ResultCode Restore();
  uint32_t GetAppSignature() const { return app_signature_; }
  void SetAppSignature(uint32_t signature) { app_signature_ = signature; }

  // ---- ticks ----
  // The per-tick cursor step: the main window's backdrop moves its custom
  // cursor to the cursor while cursor tracking is on.
  virtual void UpdateCursor();
  // One run of the idle handler; 2 becomes 0.
  virtual ResultCode TickOnce();
  int32_t AreTicksOn() const override { return ticks_on_; }
  void SetTicksOn() override { ticks_on_ = 1; }
  void SetTicksOff() override { ticks_on_ = 0; }
  void SuspendCursorTracking() { cursor_tracking_ = 0; }
  void ResumeCursorTracking() { cursor_tracking_ = 1; }
  int32_t IsCursorTracking() const { return cursor_tracking_; }
  // One step of the message pump: waits for a message, handles it and every
  // message still waiting. The base has no queue to pump and answers 0.
  virtual ResultCode PumpMessage();
  // Removes up to 100 queued mouse messages (after a step of YieldToMessages,
  // only the moves before the next press or release).
  virtual void DiscardMouseMessages();
  // Removes up to 200 queued key messages.
  virtual void DiscardKeyMessages();
  // The idle handler, once a tick: input, cursor, sounds and paint always;
  // the application's and the windows' per-tick work only while ticks are on
  // (2 before). 0 and 2 mean success; the first other result of a step ends it.
  virtual ResultCode OnTick(int32_t unused);
  // Keeps the interface alive during long work. With pump set: one pump step,
  // then the mouse messages are discarded and the tablet polled. Without:
  // mouse messages discarded, tablet polled, one tick.
  virtual ResultCode YieldToMessages(int32_t pump);
  // How many YieldToMessages calls are under way: above 0, some handler up
  // the stack (a stroke, a drag, a slide) holds widgets or the tablet, and
  // what would take them away waits for the top level.
  int32_t NestedPumpDepth() const { return pump_depth_; }
  // The application's per-tick work while ticks are on; the base has none.
  virtual ResultCode OnAppTick();
  // A paint is waiting in the queue; the base has no queue.
  virtual int32_t HasPendingPaint();
  uint32_t GetTickCount() const { return tick_counter_; }
  // Started with the application; restarted when the program is activated or
  // a pop-up menu closes, so that a click right after those can be told apart.
  CTimer& GetAppTimer() { return app_timer_; }

  // ---- the run's steps (their order is CAppWin::Run's) ----
  // Loads the framework's resources (below); the application's own loading
  // calls it.
  virtual ResultCode Initialise();
  // Builds the user interface and opens the documents on the command line.
  virtual ResultCode StartUp(vCString command_line);
  // Sets the worker count and starts the tablet manager.
  virtual ResultCode CreateTabletManager();
  virtual ResultCode RunMessageLoop();
  // The last step of a run that got past Initialise; its answer ends the run.
  virtual ResultCode OnRunEnd();
  // The application saves what a restart reopens; the base has nothing to save.
  virtual ResultCode WriteRestartState(int32_t flag);

  // ---- windows ----
  // The main window, with a backdrop the caller owns until the call succeeds.
  // A width and height of 0 take the size of the backdrop's position
  // description; a null title is the backdrop's name. 6 without a backdrop, 5
  // without memory, 1 when the system window cannot be made, else the backdrop's or the show's
  // answer. On every failure the backdrop is the caller's again (it is not
  // attached to any window).
  virtual ResultCode CreateMainWindowSized(CBackdrop* backdrop, int32_t icon_id, int32_t width, int32_t height,
                                           const char* title, int32_t whole_monitor_off);
  // The same, placed by the placement flags and values instead of sized.
  virtual ResultCode CreateMainWindowPlaced(CBackdrop* backdrop, int32_t icon_id, int32_t flags, int32_t a, int32_t b,
                                            int32_t x, int32_t y, const char* title, int32_t whole_monitor_off);
  // A new window object for the main window, or null when memory runs out.
  virtual CAppWindow* CreateWindowObject();

  // ---- other services ----
  // Opens the paths as documents; the base has no documents.
  virtual ResultCode OpenFiles(vCArray<vCString> paths);
  // The user's login name; empty when unknown.
  virtual vCString GetUserName();
  // Settings values under a key path in the machine's (read-only) and the
  // user's hives: 0, or 11 for any failure. A string whose copy cannot be made
  // leaves the out string as it was and still answers 0.
  virtual ResultCode ReadMachineString(const vCString& key, const vCString& name, vCString& out);
  virtual ResultCode ReadMachineNumber(const vCString& key, const vCString& name, uint32_t& out);
  virtual ResultCode WriteMachineString(const vCString& key, const vCString& name, const vCString& value);
  virtual ResultCode WriteMachineNumber(const vCString& key, const vCString& name, uint32_t value);
  virtual ResultCode ReadUserString(const vCString& key, const vCString& name, vCString& out);
  virtual ResultCode ReadUserNumber(const vCString& key, const vCString& name, uint32_t& out);
  virtual ResultCode WriteUserString(const vCString& key, const vCString& name, const vCString& value);
  virtual ResultCode WriteUserNumber(const vCString& key, const vCString& name, uint32_t value);
  // The application's sound player, which it registers for the sounds while
  // it lives.
  virtual CSoundPlayer* GetSoundPlayer() { return &sound_player_; }
  TabletManager* GetTabletManager() const { return tablet_manager_; }
  // Drops waiting pen packets unless the program is quitting.
  void FlushTabletInput();
  virtual void OnMenuClosed();
  // The application's own error box; the base shows none. 0.
  virtual ResultCode ShowErrorMessage(ResultCode code, vCString detail);
  virtual void OnPenIdentityChanged(int32_t id_a, int32_t id_b);
  virtual void OnPenWheelChanged(float value);
  // Processors the program may use, at least 1.
  virtual int32_t GetProcessorCount();

  // ---- resources ----
  float GetUIScale() const { return ui_scale_; }
  void SetUIScale(float scale) { ui_scale_ = scale; }
  float GetUIScaleInUse() const { return ui_scale_in_use_; }
  CResourcePoolSet& GetResourcePools() { return resource_pools_; }
  const vCString& GetResourceFolderName() const { return resource_folder_name_; }
  void SetThemeResourceFileName(const vCString& name) { theme_resource_file_name_ = name; }
  vCFile& GetSystemResourceFile() { return system_resource_file_; }
  ResourceFileIndex& GetSystemResourceIndex() { return system_resource_index_; }
  vCFile& GetImageListFile() { return image_list_file_; }
  ResourceFileIndex& GetImageListIndex() { return image_list_index_; }
  vCFile& GetThemeResourceFile() { return theme_resource_file_; }
  ResourceFileIndex& GetThemeResourceIndex() { return theme_resource_index_; }

  // The keyboard-shortcut manager of the user-interface layer (not owned).
  CShortcutManagerBase* GetShortcutManager() const { return shortcut_manager_; }
  void SetShortcutManager(CShortcutManagerBase* manager) { shortcut_manager_ = manager; }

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
  // Remembers the type; 0 to 5 also set the system cursor's shape, 6 has
  // SetCustomSystemCursor put up the application's own cursor.
  void SetSystemCursorType(int32_t type) override;
  // The application's own cursor picture (plat::SetImageCursor, which shows
  // the arrow when the picture cannot be made); the base has none and shows
  // the arrow.
  virtual void SetCustomSystemCursor();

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

  // ---- modal counter ----
  // Above 0 while a modal pane or a system file dialog is open; the cursor is
  // left alone meanwhile. Lowering stops at 0.
  void RaiseModalCount() { ++modal_count_; }
  void LowerModalCount() {
    if (modal_count_ > 0) --modal_count_;
  }
  int32_t GetModalCount() const { return modal_count_; }

  // ---- input state ----
  // Shift and Ctrl as the key messages taken from the queue left them. The
  // window layer answers the rest from the system; until it does, no button
  // is down and the cursor is at (0, 0).
  virtual int32_t IsShiftDown() { return plat::GetKeyState(plat::kVirtualKeyShift) < 0 ? 1 : 0; }
  virtual int32_t IsControlDown() { return plat::GetKeyState(plat::kVirtualKeyControl) < 0 ? 1 : 0; }
  // Shift and Ctrl as the key or press being handled found them, whatever
  // the keyboard holds now: a busy program takes a letter typed just before
  // Ctrl went down for Ctrl+Enter while Ctrl is held, and the letter is
  // still a letter.
  virtual int32_t IsShiftDownForInput() { return IsShiftDown(); }
  virtual int32_t IsControlDownForInput() { return IsControlDown(); }
  virtual int32_t IsPrimaryButtonDown() { return 0; }
  virtual Point GetCursorPosition() { return {}; }

  // ---- clipboard (app_clipboard.cpp) ----
  // Plain text as UTF-16 and pictures as 32-bit version-5 bitmaps. 0 done,
  // 2 nothing suitable (a null or empty picture, nothing of the kind on the
  // clipboard), 24 the clipboard failed; 24 at once without a main window.
  virtual ResultCode ClearClipboard();
  virtual ResultCode CopyTextToClipboard(vCString text);
  // The UTF-16 text, else the 8-bit text converted; out is untouched unless 0.
  virtual ResultCode PasteTextFromClipboard(vCString& out);
  // 2 for a null image, one without pixels or one held compressed.
  virtual ResultCode CopyImageToClipboard(CImage* image);
  // A TIFF file, else the bitmap: the image takes its size and pixels.
  virtual ResultCode PasteImageFromClipboard(CImage* image);

  // ---- windows ----
  plat::WindowHandle GetMainWindowHandle() override;
  void EnableOtherWindows(bool enable) override;

 protected:
  // The tablet manager's per-tick step, when there is one.
  void PollTablet();
  // What a step of YieldToMessages leaves: the mouse messages up to the next
  // press or release.
  void DiscardMovesOfStep();
  // The common part of the two main-window creations; create makes the
  // system window (1 on success) or deletes the window object.
  template <typename MakeWindow>
  ResultCode CreateMainWindowWith(CBackdrop* backdrop, const char* title, int32_t whole_monitor_off,
                                  MakeWindow make_window);

  uint32_t app_signature_ = kUnsetAppSignature;
  int32_t ticks_on_ = 0;
  std::atomic<int32_t> quit_{0};
  int32_t pump_depth_ = 0;
  int32_t keep_button_messages_ = 0;
  CTimer app_timer_;
  float ui_scale_ = 1.0f;
  int32_t cursor_tracking_ = 1;
  vCString resource_folder_name_;
  vCString system_resource_file_name_;
  vCString system_string_file_name_;
  vCFile system_resource_file_;
  ResourceFileIndex system_resource_index_;
  vCFile image_list_file_;
  ResourceFileIndex image_list_index_;
  float ui_scale_in_use_ = 1.0f;
  vCString theme_resource_file_name_;
  vCFile theme_resource_file_;
  ResourceFileIndex theme_resource_index_;
  CResourcePoolSet resource_pools_;
  CSoundPlayer sound_player_;
  uint32_t tick_counter_ = 0;
  TabletManager* tablet_manager_ = nullptr;
  CShortcutManagerBase* shortcut_manager_ = nullptr;

  // Cursor state.
  int32_t saved_system_cursor_visible_ = 1;
  int32_t saved_custom_cursor_shown_ = 0;
  int32_t system_cursor_hidden_ = 0;
  int32_t cursor_state_saved_ = 0;
  int32_t system_cursor_type_ = kCursorArrow;

  int32_t busy_ = 0;
  int32_t modal_count_ = 0;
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

// A question with Yes and No buttons, owned by the main window (or none); 1
// when the user answers Yes. The system cursor is shown for the time of the
// box when it was hidden.
int32_t AskYesNo(const vCString& text, const vCString& caption);

