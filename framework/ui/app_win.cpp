#include "framework/ui/app_win.h"

#include "framework/core/error_report.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/drops.h"
#include "platform/events.h"
#include "platform/input_state.h"
#include "platform/settings_store.h"
#include "platform/system_info.h"
#include "platform/user_info.h"

namespace {

ResolverCompletionHandler g_resolver_handler = nullptr;

bool IsTickMessage(const plat::Message& message) {
  return message.window == nullptr && message.message == plat::kTimerMessage && message.wparam == kTickTimerId;
}

// How long the heartbeat goes on after the last input or drawing: long enough
// for a tool tip to come up over a pointer at rest, and for an animation or a
// caret to show its next step.
constexpr uint32_t kHeartbeatLinger = 2000;

// What the user does: keys, the mouse, the pen, drops and the program's
// activation.
bool IsInputMessage(uint32_t number) {
  return (number >= plat::kFirstKeyMessage && number <= plat::kLastKeyMessage) ||
         (number >= plat::kFirstMouseMessage && number <= plat::kLastMouseMessage) || number == kPenDownMessage ||
         number == plat::kDropFilesMessage || number == plat::kNcActivateMessage ||
         number == plat::kActivateAppMessage;
}

// The refreshes of every window so far; a change means something was drawn.
int64_t DrawnCount() {
  int64_t count = 0;
  const vCArray<CWindowBase*>& windows = GetWindowList();
  for (int32_t i = 0; i < windows.count; ++i) {
    if (const CBackdrop* backdrop = windows.data[i]->GetBackdrop()) count += backdrop->GetRefreshCount();
  }
  return count;
}

// The main window is ended after a failed start and after the loop, when its
// system window was made.
void DestroyCreatedMainWindow() {
  CWindowBase* main_window = GetMainWindow();
  if (main_window != nullptr && main_window->IsCreated() != 0) {
    SetMainWindow(nullptr);
    (void)main_window->Destroy();
  }
}

// Settings values as the store holds them; 11 for every failure.
ResultCode ReadString(plat::SettingsHive hive, const vCString& key, const vCString& name, vCString& out) {
  std::u16string text;
  if (!plat::ReadSettingString(hive, key.c_str(), name.c_str(), text)) return kResultPreferenceError;
  vCString copy(text.c_str());
  // A copy that could not be made leaves the out string as it was.
  if (copy.GetLength() == static_cast<int32_t>(text.size())) out = copy;
  return kResultSuccess;
}

ResultCode ReadNumber(plat::SettingsHive hive, const vCString& key, const vCString& name, uint32_t& out) {
  return plat::ReadSettingNumber(hive, key.c_str(), name.c_str(), out) ? kResultSuccess : kResultPreferenceError;
}

void DispatchToWindowObject(const plat::Message& message) {
  if (message.window == nullptr) return;
  const vCArray<CWindowBase*>& windows = GetWindowList();
  for (int32_t i = 0; i < windows.count; ++i) {
    if (windows.data[i]->GetWindowHandle() == message.window) {
      (void)windows.data[i]->HandleWindowMessage(message);
      return;
    }
  }
}

}  // namespace

void SetResolverCompletionHandler(ResolverCompletionHandler handler) { g_resolver_handler = handler; }

CAppWin::CAppWin() = default;

CAppWin::~CAppWin() {
  StopTickThread();
  plat::CloseSingleInstanceLock(single_instance_lock_);
}

// ---- the run ----

bool CAppWin::StartTickThread() {
  if (tick_thread_.joinable()) return true;
  // std::thread reports a failed start by throwing; the run then goes on
  // without ticks rather than not at all.
  try {
    tick_thread_ = std::thread([this] { RunTickThread(); });
  } catch (...) {
    return false;
  }
  return true;
}

void CAppWin::StopTickThread() {
  {
    std::lock_guard<std::mutex> lock(heartbeat_mutex_);
    running_.store(0, std::memory_order_relaxed);
  }
  heartbeat_condition_.notify_all();
  // One sleep of the tick thread is 3 ms; after 4 it has seen the flag. The
  // join makes sure the thread is gone before the object can go.
  plat::Sleep(4);
  if (tick_thread_.joinable()) tick_thread_.join();
}

ResultCode CAppWin::Run(void* instance, void*, vCString command_line, int32_t show_state) {
  if (single_instance_lock_ != nullptr && single_instance_exists_ != 0) return kResultSuccess;
  // The system has no optional locale call to probe for.
  locale_api_ = 0;
  instance_ = instance;
  show_state_ = show_state;
  running_.store(1, std::memory_order_relaxed);
  main_thread_id_ = plat::CurrentThreadId();
  // While a dialog of the desktop or a pop-up menu is up, the windows it
  // uncovers are drawn again from their images; nothing else is handled.
  plat::SetModalDispatch(DispatchToWindowObject);
  (void)StartTickThread();
  // No component library needs starting here.
  com_initialised_ = 0;

  ResultCode r = Initialise();
  if (r != kResultSuccess) {
    ReportErrorCode(r);
    StopTickThread();
    plat::SetModalDispatch(nullptr);
    return r;
  }

  vCString copy = command_line;
  r = StartUp(copy);
  // No tablet interface (2) is not a failure of the start.
  if (r == kResultSuccess) {
    r = CreateTabletManager();
    if (r == kResultHandled) r = kResultSuccess;
  }
  if (r != kResultSuccess) {
    StopTickThread();
  } else {
    r = RunMessageLoop();
    StopTickThread();
  }
  if (r != kResultSuccess) {
    ReportErrorCode(r);
    DestroyCreatedMainWindow();
  }
  r = OnRunEnd();
  if (r != kResultSuccess) ReportErrorCode(r);
  plat::SetModalDispatch(nullptr);
  return r;
}

void CAppWin::RunTickThread() {
  tick_thread_alive_.store(1, std::memory_order_relaxed);
  while (running_.load(std::memory_order_relaxed) != 0) {
    {
      std::unique_lock<std::mutex> lock(heartbeat_mutex_);
      heartbeat_condition_.wait(
          lock, [this] { return heartbeat_wanted_ || running_.load(std::memory_order_relaxed) == 0; });
    }
    if (running_.load(std::memory_order_relaxed) == 0) break;
    plat::Sleep(3);
    bool stop = false;
    while (tick_pending_.load(std::memory_order_relaxed) != 0) {
      if (running_.load(std::memory_order_relaxed) == 0) {
        stop = true;
        break;
      }
      plat::Sleep(3);
    }
    if (stop || running_.load(std::memory_order_relaxed) == 0) break;
    // The main thread clears the mark at every pump step, also while a tick
    // may still be on its way into the queue; the post looks at the queue
    // itself, so however the two meet, at most one tick is ever queued.
    int32_t expected = 0;
    if (tick_pending_.compare_exchange_strong(expected, 1, std::memory_order_relaxed))
      (void)plat::PostThreadMessageOnce(plat::kTimerMessage, kTickTimerId, 0);
  }
  tick_thread_alive_.store(0, std::memory_order_relaxed);
}

// ---- the heartbeat ----

void CAppWin::SetHeartbeatWanted(bool wanted) {
  {
    std::lock_guard<std::mutex> lock(heartbeat_mutex_);
    if (heartbeat_wanted_ == wanted) return;
    heartbeat_wanted_ = wanted;
  }
  if (wanted) heartbeat_condition_.notify_all();
}

int32_t CAppWin::IsHeartbeatWanted() const {
  std::lock_guard<std::mutex> lock(heartbeat_mutex_);
  return heartbeat_wanted_ ? 1 : 0;
}

int32_t CAppWin::NeedsHeartbeat() {
  if (AreTicksOn() == 0) return 1;
  if (plat::MillisecondClock() - last_activity_ < kHeartbeatLinger) return 1;
  // Finished sounds are freed on the heartbeat.
  if (sound_player_.GetVoices().count > 0) return 1;
  return 0;
}

void CAppWin::UpdateHeartbeat() {
  const int64_t drawn = DrawnCount();
  if (drawn != drawn_count_) {
    drawn_count_ = drawn;
    last_activity_ = plat::MillisecondClock();
  }
  SetHeartbeatWanted(NeedsHeartbeat() != 0);
}

// ---- the pump ----

ResultCode CAppWin::DispatchQueuedMessage(const plat::Message& message) {
  if (IsInputMessage(message.message)) {
    last_activity_ = plat::MillisecondClock();
    SetHeartbeatWanted(true);
  }
  // The X11 backend queues the character of a key press itself, so there is
  // nothing to translate; the message goes to its window object.
  DispatchToWindowObject(message);
  if (message.message == plat::kEndSessionMessage && message.window == nullptr) {
    // The session ends: the application keeps what a restart reopens, and
    // the program ends whatever it answers, as nobody is left to close it.
    // Inside a nested pump (a stroke, a drag) the keeping waits until the
    // loop has ended on the quit and the stack is back at the top level:
    // done here it would take the tablet and the interface from under it.
    if (NestedPumpDepth() > 0) {
      if (session_end_waiting_ == 0) session_end_flag_ = static_cast<int32_t>(message.lparam);
      session_end_waiting_ = 1;
    } else {
      (void)WriteRestartState(static_cast<int32_t>(message.lparam));
    }
    if (IsQuitting() == 0) Quit();
  }
  if (message.message == kResolverMessage && g_resolver_handler != nullptr) {
    const ResultCode r = g_resolver_handler(message);
    if (r != kResultSuccess) return r;
  }
  return PreTranslateMessage(message);
}

ResultCode CAppWin::PumpMessage() {
  const ResultCode r = PumpOneStep();
  UpdateHeartbeat();
  return r;
}

ResultCode CAppWin::PumpOneStep() {
  tick_pending_.store(0, std::memory_order_relaxed);
  plat::Message message;
  if (!plat::GetMessage(message)) {
    quit_.store(1, std::memory_order_relaxed);
    plat::Sleep(0);
    return kResultSuccess;
  }
  if (IsTickMessage(message)) {
    const ResultCode r = OnTick(0);
    tick_pending_.store(0, std::memory_order_relaxed);
    if (!IsSuccess(r)) return r;
  }
  tick_pending_.store(0, std::memory_order_relaxed);
  for (;;) {
    ResultCode r = DispatchQueuedMessage(message);
    if (r != kResultSuccess) return r;
    // A nested step (a drag following its button) ends at the button's
    // release: a press queued after it is the next gesture's, for the loop
    // that resumes once the drag has seen the release.
    if (NestedPumpDepth() > 0 && plat::IsButtonReleaseMessage(message.message)) {
      plat::Sleep(0);
      return kResultSuccess;
    }
    // The rest of what waits is handled in this step; a tick among it is not
    // given to the idle handler (a nested step may be running inside it).
    if (!plat::PeekMessage(message, nullptr, 0, 0, true)) {
      plat::Sleep(0);
      return kResultSuccess;
    }
    if (message.message == plat::kQuitMessage) {
      quit_.store(1, std::memory_order_relaxed);
      // Whatever came before the quit request has been handled; nothing can
      // come after it that this step should take.
      plat::Sleep(0);
      return kResultSuccess;
    }
  }
}

ResultCode CAppWin::RunMessageLoop() {
  ResultCode r = kResultSuccess;
  while (IsQuitting() == 0 && r == kResultSuccess) r = PumpMessage();
  if (session_end_waiting_ != 0) {
    session_end_waiting_ = 0;
    (void)WriteRestartState(session_end_flag_);
  }
  // What is still queued is dispatched, without ticks or the filter.
  plat::Message message;
  while (plat::PeekMessage(message, nullptr, 0, 0, true)) {
    if (message.message != plat::kQuitMessage) DispatchToWindowObject(message);
  }
  Shutdown();
  StopTickThread();
  DestroyCreatedMainWindow();
  return r;
}

int32_t CAppWin::HasPendingPaint() { return plat::HasPendingPaint() ? 1 : 0; }

// ---- the rest of the application's services ----

void CAppWin::Shutdown() {}

void CAppWin::CreateSingleInstanceMutex(vCString name) {
  plat::CloseSingleInstanceLock(single_instance_lock_);
  bool already = false;
  single_instance_lock_ = plat::OpenSingleInstanceLock(name.c_str(), already);
  single_instance_exists_ = already ? 1 : 0;
}

void CAppWin::Quit() {
  CAppBase::Quit();
  CWindowBase* main_window = GetMainWindow();
  if (main_window != nullptr && main_window->GetWindowHandle() != nullptr) {
    (void)plat::PostMessage(main_window->GetWindowHandle(), plat::kCloseMessage, 0, 0);
  } else {
    plat::PostQuitMessage(0);
  }
}

ResultCode CAppWin::Minimise() {
  if (CWindowBase* main_window = GetMainWindow()) (void)plat::MinimiseNativeWindow(main_window->GetWindowHandle());
  return kResultSuccess;
}

ResultCode CAppWin::Restore() {
  if (CWindowBase* main_window = GetMainWindow()) (void)plat::RestoreNativeWindow(main_window->GetWindowHandle());
  return kResultSuccess;
}

int32_t CAppWin::GetProcessorCount() { return plat::ProcessorCount(); }

vCString CAppWin::GetUserName() { return vCString(plat::UserName().c_str()); }

int32_t CAppWin::GetLanguageIndex() { return LanguageIndexFromId(plat::UserDefaultLanguageId()); }

ResultCode CAppWin::PreTranslateMessage(const plat::Message&) { return kResultSuccess; }

void CAppWin::OnSlateModeChanged(int32_t) {}

ResultCode CAppWin::ReadMachineString(const vCString& key, const vCString& name, vCString& out) {
  return ReadString(plat::SettingsHive::kMachine, key, name, out);
}
ResultCode CAppWin::ReadMachineNumber(const vCString& key, const vCString& name, uint32_t& out) {
  return ReadNumber(plat::SettingsHive::kMachine, key, name, out);
}
// The machine's hive belongs to the installation; the program only reads it.
ResultCode CAppWin::WriteMachineString(const vCString&, const vCString&, const vCString&) {
  return kResultPreferenceError;
}
ResultCode CAppWin::WriteMachineNumber(const vCString&, const vCString&, uint32_t) { return kResultPreferenceError; }
ResultCode CAppWin::ReadUserString(const vCString& key, const vCString& name, vCString& out) {
  return ReadString(plat::SettingsHive::kUser, key, name, out);
}
ResultCode CAppWin::ReadUserNumber(const vCString& key, const vCString& name, uint32_t& out) {
  return ReadNumber(plat::SettingsHive::kUser, key, name, out);
}
ResultCode CAppWin::WriteUserString(const vCString& key, const vCString& name, const vCString& value) {
  return plat::WriteSettingString(plat::SettingsHive::kUser, key.c_str(), name.c_str(), value.c_str())
             ? kResultSuccess
             : kResultPreferenceError;
}
ResultCode CAppWin::WriteUserNumber(const vCString& key, const vCString& name, uint32_t value) {
  return plat::WriteSettingNumber(plat::SettingsHive::kUser, key.c_str(), name.c_str(), value)
             ? kResultSuccess
             : kResultPreferenceError;
}

int32_t LanguageIndexFromId(uint16_t language_id) {
  const uint32_t primary = language_id & 0x1FF;
  const uint32_t sublanguage = static_cast<uint32_t>(language_id) >> 10;
  switch (primary) {
    case 0x09:
      return 0;
    case 0x0C:
      return 1;
    case 0x07:
      return 2;
    case 0x10:
      return 3;
    case 0x0A:
      return sublanguage == 1 ? 4 : 14;
    case 0x13:
      return 5;
    case 0x19:
      return 6;
    case 0x04:
      return (sublanguage == 1 || sublanguage == 3 || sublanguage == 5) ? 8 : 7;
    case 0x11:
      return 9;
    case 0x08:
      return 10;
    case 0x1F:
      return 11;
    case 0x16:
      return sublanguage == 1 ? 13 : 12;
    case 0x12:
      return 15;
    default:
      return -1;
  }
}

// ---- input state ----

int32_t CAppWin::IsKeyDown(uint32_t virtual_key) { return plat::IsAsyncKeyDown(virtual_key) ? 1 : 0; }
int32_t CAppWin::IsShiftDown() { return IsKeyDown(plat::kVirtualKeyShift); }
int32_t CAppWin::IsControlDown() { return IsKeyDown(plat::kVirtualKeyControl); }
int32_t CAppWin::IsShiftDownForInput() { return plat::GetKeyState(plat::kVirtualKeyShift) < 0 ? 1 : 0; }
int32_t CAppWin::IsControlDownForInput() { return plat::GetKeyState(plat::kVirtualKeyControl) < 0 ? 1 : 0; }
int32_t CAppWin::IsAltDownForInput() { return plat::GetKeyState(plat::kVirtualKeyMenu) < 0 ? 1 : 0; }
int32_t CAppWin::IsAltDown() { return IsKeyDown(plat::kVirtualKeyMenu); }
int32_t CAppWin::IsMenuKeyDown() { return IsKeyDown(plat::kVirtualKeyApps); }

int32_t CAppWin::IsPrimaryButtonDown() {
  return IsKeyDown(plat::AreMouseButtonsSwapped() ? plat::kVirtualKeyRightButton : plat::kVirtualKeyLeftButton);
}
int32_t CAppWin::IsSecondaryButtonDown() {
  return IsKeyDown(plat::AreMouseButtonsSwapped() ? plat::kVirtualKeyLeftButton : plat::kVirtualKeyRightButton);
}
int32_t CAppWin::IsMiddleButtonDown() { return IsKeyDown(plat::kVirtualKeyMiddleButton); }

int32_t CAppWin::HasPendingButtonMessage() {
  CWindowBase* const main = GetMainWindow();
  plat::Message message;
  return plat::PeekMessage(message, main != nullptr ? main->GetWindowHandle() : nullptr, plat::kLeftDownMessage,
                           0x209, false)
             ? 1
             : 0;
}

// The pen's own buttons count as the primary button.
int32_t CAppWin::IsPrimaryButtonHeld() {
  if (IsPrimaryButtonDown() && !HasPendingButtonMessage()) return 1;
  return tablet_manager_ != nullptr && tablet_manager_->GetPenButtons() != 0 ? 1 : 0;
}
int32_t CAppWin::IsSecondaryButtonHeld() { return IsSecondaryButtonDown() && !HasPendingButtonMessage() ? 1 : 0; }
int32_t CAppWin::IsMiddleButtonHeld() { return IsMiddleButtonDown() && !HasPendingButtonMessage() ? 1 : 0; }
int32_t CAppWin::IsAnyButtonDown() {
  return IsPrimaryButtonDown() || IsSecondaryButtonDown() || IsMiddleButtonDown() ? 1 : 0;
}
int32_t CAppWin::IsAnyButtonHeld() { return IsAnyButtonDown() && !HasPendingButtonMessage() ? 1 : 0; }

Point CAppWin::GetCursorPosition() {
  // A touch or pen contact stands where the cursor may not.
  if (tablet_manager_ != nullptr) return tablet_manager_->GetPenScreenPosition();
  const plat::CursorPoint point = plat::GetCursorPos();
  return {point.x, point.y};
}

ResultCode CAppWin::SetCursorPosition(int32_t x, int32_t y) {
  plat::SetCursorPos(x, y);
  return kResultSuccess;
}

uint32_t CAppWin::GetScreenColour(int32_t x, int32_t y) { return 0xFF000000u | plat::ScreenColourAt(x, y); }

void CAppWin::GetScreenColourAtCursor(uint32_t* colour) {
  const Point point = GetCursorPosition();
  *colour = GetScreenColour(point.x, point.y);
}

// ---- custom cursor ----

namespace {

CBackdrop* MainBackdrop() {
  CWindowBase* const main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

}  // namespace

void CAppWin::HideCustomCursor() {
  if (CBackdrop* backdrop = MainBackdrop()) backdrop->HideCursor();
}

void CAppWin::ShowCustomCursor() {
  CBackdrop* const backdrop = MainBackdrop();
  if (backdrop == nullptr) return;
  if (IsSystemCursorVisible()) HideSystemCursor();
  backdrop->ShowCursor();
}

int32_t CAppWin::IsCustomCursorShown() {
  CBackdrop* const backdrop = MainBackdrop();
  return backdrop != nullptr && backdrop->IsCursorShown() && !IsSystemCursorVisible() ? 1 : 0;
}

void CAppWin::UpdateCursor() {
  if (IsCursorTracking() == 0) return;
  if (CBackdrop* backdrop = MainBackdrop()) backdrop->UpdateCursorPosition();
}
