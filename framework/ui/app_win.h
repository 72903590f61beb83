#pragma once
// CAppWin: the application object on this system. It adds the run: the tick
// thread, the message pump over the main thread's queue, and Run, which starts
// the program in its fixed order and ends it with its code. CApp is the class
// the program's own application class derives from.
//
// The tick thread posts the tick message (the timer message 0x113 with id
// 3876, no window) about every 3 ms, never a second one before the main thread
// has taken the first; the pump answers each with the idle handler. The pump
// may run nested (inside a command that a pump step started); only the first
// message of a step can start the idle handler.
//
// The heartbeat keeps that period while something needs it and the tick
// thread sleeps otherwise, so an idle program does not wake: ticks run while
// ticks are off (start-up and the error boxes), for a while after input (the
// hover and tool-tip checks, a stroke), for a while after something was drawn
// (an animation, a blinking caret), while sounds are held, and while the
// application says it needs them (NeedsHeartbeat). Window timers need no
// heartbeat: the queue gives them at their time.
//
// Everything runs on the main thread except the tick thread, which shares
// only the running, tick-pending and thread-alive flags with it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "framework/ui/app_base.h"
#include "platform/single_instance.h"

inline constexpr uint32_t kTickTimerId = 3876;
// The completion message of the asynchronous host-name look-ups.
inline constexpr uint32_t kResolverMessage = 0x8001;
// The pen-down event of the stylus and ink adapters (wparam 1).
inline constexpr uint32_t kPenDownMessage = 0x8064;

// The network layer's handler of kResolverMessage, which the pump calls after
// the message was dispatched; a non-zero answer ends the pump step. Until the
// network layer registers one, the message needs nothing more.
using ResolverCompletionHandler = ResultCode (*)(const plat::Message& message);
void SetResolverCompletionHandler(ResolverCompletionHandler handler);

class CAppWin : public CAppBase {
 public:
  CAppWin();
  // Waits for the tick thread if a run left it going.
  ~CAppWin() override;

  // The run: Initialise, StartUp (with a copy of the command line) and
  // CreateTabletManager in that order, then the message loop only when all
  // three succeeded. A failing Initialise is reported and its code ends the run
  // (neither the main window nor OnRunEnd is touched); a failure of the later
  // steps or of the loop is reported, the main window is destroyed, and the run
  // ends with OnRunEnd's answer. A second copy of a program that named its
  // single-instance lock ends at once with 0. The previous instance is ignored.
  virtual ResultCode Run(void* instance, void* previous_instance, vCString command_line, int32_t show_state);
  // This system has no component library to start, so this stays 0.
  int32_t IsComInitialised() const { return com_initialised_; }
  // The user's language as an index of the program's language table, -1 when
  // it has none.
  virtual int32_t GetLanguageIndex();
  // The application's look at every message after its dispatch; a non-zero
  // answer ends the pump step. The base answers 0.
  virtual ResultCode PreTranslateMessage(const plat::Message& message);
  virtual void OnSlateModeChanged(int32_t slate);

  void Shutdown() override;
  void CreateSingleInstanceMutex(vCString name) override;
  // Sets the quit flag and asks the main window to close, or, without one,
  // posts the quit request.
  void Quit() override;
  // The main window to the taskbar, and back (shown and active); 0.
  ResultCode Minimise() override;
  ResultCode Restore() override;
  ResultCode PumpMessage() override;
  ResultCode RunMessageLoop() override;
  int32_t HasPendingPaint() override;
  int32_t GetProcessorCount() override;
  vCString GetUserName() override;
  ResultCode ReadMachineString(const vCString& key, const vCString& name, vCString& out) override;
  ResultCode ReadMachineNumber(const vCString& key, const vCString& name, uint32_t& out) override;
  ResultCode WriteMachineString(const vCString& key, const vCString& name, const vCString& value) override;
  ResultCode WriteMachineNumber(const vCString& key, const vCString& name, uint32_t value) override;
  ResultCode ReadUserString(const vCString& key, const vCString& name, vCString& out) override;
  ResultCode ReadUserNumber(const vCString& key, const vCString& name, uint32_t& out) override;
  ResultCode WriteUserString(const vCString& key, const vCString& name, const vCString& value) override;
  ResultCode WriteUserNumber(const vCString& key, const vCString& name, uint32_t value) override;

  // ---- input state ----
  // 1 while the virtual key or mouse button is down, now.
  virtual int32_t IsKeyDown(uint32_t virtual_key);
  int32_t IsShiftDown() override;
  int32_t IsControlDown() override;
  // As the key messages taken from the queue left them.
  int32_t IsShiftDownForInput() override;
  int32_t IsControlDownForInput() override;
  virtual int32_t IsAltDown();
  virtual int32_t IsAltDownForInput();
  virtual int32_t IsMenuKeyDown();
  // Primary and secondary follow the user's choice of swapped buttons.
  int32_t IsPrimaryButtonDown() override;
  virtual int32_t IsSecondaryButtonDown();
  virtual int32_t IsMiddleButtonDown();
  // A press or release is waiting for the main window (any window without one).
  virtual int32_t HasPendingButtonMessage();
  // "Held": down, and no button message is waiting that could still change it.
  virtual int32_t IsPrimaryButtonHeld();
  virtual int32_t IsSecondaryButtonHeld();
  virtual int32_t IsMiddleButtonHeld();
  virtual int32_t IsAnyButtonDown();
  virtual int32_t IsAnyButtonHeld();
  // Screen pixels.
  Point GetCursorPosition() override;
  virtual ResultCode SetCursorPosition(int32_t x, int32_t y);
  // 0xFF000000 | red << 16 | green << 8 | blue.
  virtual uint32_t GetScreenColour(int32_t x, int32_t y);
  virtual void GetScreenColourAtCursor(uint32_t* colour);

  // ---- the custom cursor of the main window's backdrop ----
  void HideCustomCursor() override;
  void ShowCustomCursor() override;
  int32_t IsCustomCursorShown() override;
  // The application's cursor position update runs the backdrop's.
  void UpdateCursor() override;

  // Set while one of the program's windows is the active one.
  int32_t IsAppActive() const { return app_active_; }
  void SetAppActive(int32_t flag) { app_active_ = flag; }

  // The tick thread's body (started by Run).
  void RunTickThread();
  // Whether the next tick is needed, asked after every pump step; the
  // application adds its own reasons to the framework's.
  virtual int32_t NeedsHeartbeat();
  // The tick thread is posting ticks (1) or sleeps until something needs them.
  int32_t IsHeartbeatWanted() const;

  int32_t IsRunning() const { return running_.load(std::memory_order_relaxed); }
  void ClearRunning() { running_.store(0, std::memory_order_relaxed); }
  int32_t IsTickPending() const { return tick_pending_.load(std::memory_order_relaxed); }
  int32_t IsTickThreadAlive() const { return tick_thread_alive_.load(std::memory_order_relaxed); }
  uint32_t GetMainThreadId() const { return main_thread_id_; }
  // The show command of the run's windows (the other desktop system's
  // numbers: 1 and 5 show and activate, 2, 6, 7 and 11 minimise, 4 and 8 show
  // without activating); Run stores the one it is given.
  int32_t GetShowState() const { return show_state_; }
  void SetShowState(int32_t command) { show_state_ = command; }
  void* GetInstance() const { return instance_; }

 protected:
  // Starts the tick thread; false when no thread could be started (the run
  // then goes on without ticks).
  bool StartTickThread();
  // Clears the running flag and waits until the tick thread has left.
  void StopTickThread();
  // The dispatch of one message: to its window object, the look-up
  // completions to the network layer, then the application's filter.
  ResultCode DispatchQueuedMessage(const plat::Message& message);
  // PumpMessage without the heartbeat's look afterwards.
  ResultCode PumpOneStep();
  // Wakes the tick thread, or lets it sleep after its current tick.
  void SetHeartbeatWanted(bool wanted);
  // After a pump step: whether anything was drawn since the last look, and
  // what NeedsHeartbeat says, decide the next tick.
  void UpdateHeartbeat();

  void* instance_ = nullptr;
  int32_t show_state_ = 0;
  uint32_t main_thread_id_ = 0xFFFFFFFF;
  int32_t com_initialised_ = 0;
  plat::SingleInstanceLock* single_instance_lock_ = nullptr;
  int32_t single_instance_exists_ = 0;
  int32_t locale_api_ = 0;
  int32_t app_active_ = 0;
  // A session end met inside a nested pump: its flag, kept for the top level.
  int32_t session_end_waiting_ = 0;
  int32_t session_end_flag_ = 0;
  std::atomic<int32_t> running_{0};
  std::atomic<int32_t> tick_thread_alive_{0};
  std::atomic<int32_t> tick_pending_{1};
  std::thread tick_thread_;
  // The heartbeat's demand: the tick thread waits on the condition while
  // nothing wants ticks.
  mutable std::mutex heartbeat_mutex_;
  std::condition_variable heartbeat_condition_;
  bool heartbeat_wanted_ = true;
  uint32_t last_activity_ = 0;   // millisecond clock of the last input or drawing
  int64_t drawn_count_ = -1;     // the windows' refreshes at the last look

};

class CApp : public CAppWin {
 public:
  CApp() = default;
  ~CApp() override = default;
};

// The language-table index of a language id (primary language in the low
// bits, sublanguage from bit 10); -1 for a language the program has no texts
// for.
int32_t LanguageIndexFromId(uint16_t language_id);
