#include "framework/ui/app_base.h"

#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/file_types.h"
#include "framework/core/file_utils.h"
#include "framework/core/memory_hooks.h"
#include "framework/core/relative_path.h"
#include "framework/ui/app_tablet_host.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/program_folder.h"
#include "platform/window_enable.h"
#include "platform/work_pool.h"

namespace {

CAppBase* g_app = nullptr;
CWindowBase* g_main_window = nullptr;

// Moves the system's display count one call at a time until it reads target.
// The first call only finds out where the count stands.
int32_t DriveDisplayCount(int32_t target) {
  int32_t count = plat::ShowCursor(true);
  while (count < target) count = plat::ShowCursor(true);
  while (count > target) count = plat::ShowCursor(false);
  return count;
}

}  // namespace

CAppBase::CAppBase()
    : resource_folder_name_(u"Resources"),
      system_resource_file_name_(u"system.vrf"),
      system_string_file_name_(u"system.vsf"),
      program_folder_(plat::ProgramFolder()),
      support_folder_(program_folder_) {
  g_app = this;
  SetAppServices(this);
  SetGlobalStringTable(&string_table_);
  SetAppResourcePools(&resource_pools_);
  SetSoundPlayer(&sound_player_);
  // Touch contacts reach the windows while the application lives.
  plat::SetTouchListener(GetAppTabletHost());
}

CAppBase::~CAppBase() {
  sound_player_.StopAll();
  if (::GetSoundPlayer() == &sound_player_) SetSoundPlayer(nullptr);
  if (GetAppResourcePools() == &resource_pools_) SetAppResourcePools(nullptr);
  resource_pools_.Clear();
  string_table_.Clear();
  const AppResourceFiles& files = GetAppResourceFiles();
  if (files.main_index == &system_resource_index_ || files.image_index == &image_list_index_)
    SetAppResourceFiles(AppResourceFiles());
  system_resource_index_.Clear();
  image_list_index_.Clear();
  theme_resource_index_.Clear();
  if (tablet_manager_ != nullptr) {
    tablet_manager_->destroy(1);
    tablet_manager_ = nullptr;
  }
  if (g_app == this) plat::SetTouchListener(nullptr);
  ClearCodecTypeLists();
  if (g_app == this) g_app = nullptr;
  if (GetAppServices() == this) SetAppServices(nullptr);
  if (GetGlobalStringTable() == &string_table_) SetGlobalStringTable(nullptr);
}

// ---- running ----

void CAppBase::Shutdown() {}

void CAppBase::CreateSingleInstanceMutex(vCString) {}

void CAppBase::Quit() { quit_.store(1, std::memory_order_relaxed); }

ResultCode CAppBase::OnCloseRequest() { return kResultHandled; }

ResultCode CAppBase::RequestQuit() { return kResultSuccess; }

ResultCode CAppBase::QueueWorkItem(WorkItemFunction function, void* user_value, void* data) {
  if (MultithreadingEnabled == 0) {
    function(user_value, data);
    return kResultSuccess;
  }
  auto* record = static_cast<WorkItemRecord*>(MemAlloc(sizeof(WorkItemRecord)));
  if (record == nullptr) return kResultOutOfMemory;
  record->function.two = function;
  record->twoArguments = 1;
  record->first = user_value;
  record->second = data;
  record->job = nullptr;
  // A pool that cannot take the item still gets it done, here.
  if (!plat::SubmitWork(RunWorkItem, record, nullptr)) RunWorkItem(record);
  return kResultSuccess;
}

ResultCode CAppBase::QueueWorkItem(WorkCallFunction function, void* user_value) {
  if (MultithreadingEnabled == 0) {
    function(user_value);
    return kResultSuccess;
  }
  auto* record = static_cast<WorkItemRecord*>(MemAlloc(sizeof(WorkItemRecord)));
  if (record == nullptr) return kResultOutOfMemory;
  record->function.one = function;
  record->twoArguments = 0;
  record->first = nullptr;
  record->second = user_value;
  record->job = nullptr;
  if (!plat::SubmitWork(RunWorkItem, record, nullptr)) RunWorkItem(record);
  return kResultSuccess;
}

ResultCode CAppBase::Minimise() { return kResultSuccess; }
ResultCode CAppBase::Restore() { return kResultSuccess; }

// ---- ticks ----

// The custom cursor widget that follows the cursor belongs to the main
// backdrop of the window layer; until it exists there is nothing to move.
void CAppBase::UpdateCursor() {}

ResultCode CAppBase::TickOnce() {
  const ResultCode r = OnTick(0);
  return r == kResultHandled ? kResultSuccess : r;
}

ResultCode CAppBase::PumpMessage() { return kResultSuccess; }

void CAppBase::DiscardMouseMessages() {
  plat::Message message;
  for (int32_t i = 0; i < 100; ++i) {
    if (!plat::PeekMessage(message, nullptr, plat::kFirstMouseMessage, plat::kLastMouseMessage, false)) break;
    // Moves a drag has followed are stale; a press or release is not: it
    // ends the drag or begins the painter's next gesture.
    if (keep_button_messages_ != 0 &&
        (plat::IsButtonReleaseMessage(message.message) || plat::IsButtonPressMessage(message.message)))
      break;
    (void)plat::PeekMessage(message, nullptr, plat::kFirstMouseMessage, plat::kLastMouseMessage, true);
  }
}

void CAppBase::DiscardMovesOfStep() {
  keep_button_messages_ = 1;
  DiscardMouseMessages();
  keep_button_messages_ = 0;
}

void CAppBase::DiscardKeyMessages() {
  plat::Message message;
  for (int32_t i = 0; i < 200; ++i) {
    if (!plat::PeekMessage(message, nullptr, plat::kFirstKeyMessage, plat::kLastKeyMessage, true)) break;
  }
}

void CAppBase::PollTablet() {
  if (tablet_manager_ != nullptr) tablet_manager_->QueryStylusState();
}

ResultCode CAppBase::OnTick(int32_t) {
  PollTablet();
  // The window list is read by index with its count taken anew after every
  // call: a step may open or close windows.
  const vCArray<CWindowBase*>& windows = GetWindowList();
  if (GetMainWindow() != nullptr) {
    for (int32_t i = 0; i < windows.count; ++i) windows.data[i]->TakeStylusRecord();
  }
  UpdateCursor();
  ++tick_counter_;
  if ((tick_counter_ & 0xFF) == 0) {
    if (CSoundPlayer* player = GetSoundPlayer()) player->FreeFinishedVoices();
  }
  if (HasPendingPaint() != 0 && GetMainWindow() != nullptr) {
    for (int32_t i = 0; i < windows.count; ++i) (void)windows.data[i]->Paint();
  }
  if (IsQuitting() != 0) return kResultSuccess;
  if (ticks_on_ == 0) return kResultHandled;
  ResultCode r = OnAppTick();
  if (r != kResultSuccess) return r;
  if (GetMainWindow() == nullptr) return kResultSuccess;
  for (int32_t i = 0; i < windows.count; ++i) {
    r = windows.data[i]->UpdateHover();
    if (r != kResultSuccess) return r;
  }
  for (int32_t i = 0; i < windows.count; ++i) {
    r = windows.data[i]->SendHeartbeat();
    if (r != kResultSuccess) return r;
  }
  return kResultSuccess;
}

ResultCode CAppBase::YieldToMessages(int32_t pump) {
  struct Depth {
    int32_t& depth;
    explicit Depth(int32_t& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } nested(pump_depth_);
  if (pump != 0) {
    const ResultCode r = PumpMessage();
    if (r != kResultSuccess) return r;
    DiscardMovesOfStep();
    PollTablet();
    return kResultSuccess;
  }
  DiscardMovesOfStep();
  PollTablet();
  return TickOnce();
}

ResultCode CAppBase::OnAppTick() { return kResultSuccess; }

int32_t CAppBase::HasPendingPaint() { return 0; }

// ---- the run's steps ----

ResultCode CAppBase::Initialise() {
  (void)BuildCodecTypeLists();
  const vCString folder_prefix = resource_folder_name_ + vCString(u":");

  ResultCode r = OpenRelativeFile(system_resource_file_, folder_prefix + system_resource_file_name_,
                                  kFileAccessRead, 0);
  if (r != kResultSuccess) return kResultSuccess;  // a program without resource files
  r = system_resource_index_.Read(&system_resource_file_);
  if (r != kResultSuccess) return r;
  SetAppResourceFiles({&system_resource_file_, &system_resource_index_, nullptr, nullptr});

  const vCString string_file = folder_prefix + system_string_file_name_;
  if (vCFRelative(string_file, 0).Exists()) {
    r = string_table_.LoadFile(string_file, 1);
    if (r != kResultSuccess) return r;
  }

  // The image file of the requested scale, else the one of scale 1.
  const vCString scale_text(ui_scale_);
  vCString image_file = folder_prefix + vCString(u"images_x") + scale_text + vCString(u".vimf");
  if (vCFRelative(image_file, 0).Exists()) {
    ui_scale_in_use_ = ui_scale_;
  } else {
    image_file = folder_prefix + vCString(u"images_x1.vimf");
    ui_scale_ = 1.0f;
    ui_scale_in_use_ = 1.0f;
    if (!vCFRelative(image_file, 0).Exists()) {
      ReportError(kResultFileReadWriteError, vCString(u"Failed to locate image file for UI Scale: ") + scale_text);
      return kResultFileReadWriteError;
    }
  }
  if (OpenRelativeFile(image_list_file_, image_file, kFileAccessRead, 0) != kResultSuccess) return kResultSuccess;
  r = image_list_index_.Read(&image_list_file_);
  if (r != kResultSuccess) return r;
  SetAppResourceFiles({&system_resource_file_, &system_resource_index_, &image_list_file_, &image_list_index_});

  if (theme_resource_file_name_.IsEmpty()) theme_resource_file_name_ = system_resource_file_name_;
  if (OpenRelativeFile(theme_resource_file_, folder_prefix + theme_resource_file_name_, kFileAccessRead, 0) !=
      kResultSuccess) {
    return kResultSuccess;
  }
  return theme_resource_index_.Read(&theme_resource_file_);
}

ResultCode CAppBase::StartUp(vCString) { return kResultSuccess; }

ResultCode CAppBase::CreateTabletManager() {
  WorkerCount = GetProcessorCount();
  if (WorkerCount < 2) WorkerCount = 1;
  if (tablet_manager_ != nullptr) return kResultSuccess;
  tablet_manager_ = new TabletManager();
  if (tablet_manager_ == nullptr) return kResultOutOfMemory;
  tablet_manager_->SetHost(GetAppTabletHost());
  return tablet_manager_->StartTabletInput();
}

ResultCode CAppBase::RunMessageLoop() { return kResultSuccess; }

ResultCode CAppBase::OnRunEnd() { return kResultSuccess; }

ResultCode CAppBase::WriteRestartState(int32_t) { return kResultSuccess; }

// ---- windows ----

template <typename MakeWindow>
ResultCode CAppBase::CreateMainWindowWith(CBackdrop* backdrop, const char* title, int32_t whole_monitor_off,
                                          MakeWindow make_window) {
  if (backdrop == nullptr) return kResultBadParameter;
  CAppWindow* window = CreateWindowObject();
  if (window == nullptr) return kResultOutOfMemory;
  SetMainWindow(window);
  const vCString title_text = title != nullptr ? vCString(title) : backdrop->GetName();
  if (whole_monitor_off == 0) window->SetWholeMonitor(1);
  window->SetBackdrop(backdrop, 1);
  // A failed creation has deleted the window and handed the backdrop back.
  if (make_window(window, title_text) == 0) return kResultGenericFailure;
  ResultCode r = backdrop->OnAttachedToWindow();
  if (r != kResultSuccess) {
    window->SetBackdrop(nullptr, 0);
    return r;
  }
  backdrop->SetReady();
  r = window->Show(1);
  if (r != kResultSuccess) {
    window->SetBackdrop(nullptr, 0);
    return r;
  }
  return kResultSuccess;
}

ResultCode CAppBase::CreateMainWindowSized(CBackdrop* backdrop, int32_t icon_id, int32_t width, int32_t height,
                                           const char* title, int32_t whole_monitor_off) {
  if (backdrop != nullptr && width == 0 && height == 0) {
    const WidgetLayoutSpec& layout = backdrop->GetLayoutSpec();
    width = static_cast<int32_t>(std::nearbyint(layout.width_value));
    height = static_cast<int32_t>(std::nearbyint(layout.height_value));
  }
  return CreateMainWindowWith(backdrop, title, whole_monitor_off,
                              [&](CAppWindow* window, const vCString& text) {
                                return window->Create(width, height, text, icon_id);
                              });
}

ResultCode CAppBase::CreateMainWindowPlaced(CBackdrop* backdrop, int32_t icon_id, int32_t flags, int32_t a, int32_t b,
                                            int32_t x, int32_t y, const char* title, int32_t whole_monitor_off) {
  return CreateMainWindowWith(backdrop, title, whole_monitor_off,
                              [&](CAppWindow* window, const vCString& text) {
                                return window->CreateEx(flags, a, b, x, y, text, icon_id);
                              });
}

CAppWindow* CAppBase::CreateWindowObject() { return new CAppWindow(); }

// ---- other services ----

ResultCode CAppBase::OpenFiles(vCArray<vCString>) { return kResultSuccess; }

vCString CAppBase::GetUserName() { return vCString(); }

ResultCode CAppBase::ReadMachineString(const vCString&, const vCString&, vCString&) { return kResultPreferenceError; }
ResultCode CAppBase::ReadMachineNumber(const vCString&, const vCString&, uint32_t&) { return kResultPreferenceError; }
ResultCode CAppBase::WriteMachineString(const vCString&, const vCString&, const vCString&) {
  return kResultPreferenceError;
}
ResultCode CAppBase::WriteMachineNumber(const vCString&, const vCString&, uint32_t) { return kResultPreferenceError; }
ResultCode CAppBase::ReadUserString(const vCString&, const vCString&, vCString&) { return kResultPreferenceError; }
ResultCode CAppBase::ReadUserNumber(const vCString&, const vCString&, uint32_t&) { return kResultPreferenceError; }
ResultCode CAppBase::WriteUserString(const vCString&, const vCString&, const vCString&) {
  return kResultPreferenceError;
}
ResultCode CAppBase::WriteUserNumber(const vCString&, const vCString&, uint32_t) { return kResultPreferenceError; }

void CAppBase::FlushTabletInput() {
  if (tablet_manager_ != nullptr && IsQuitting() == 0) tablet_manager_->DiscardPenPackets();
}

void CAppBase::OnMenuClosed() {}

ResultCode CAppBase::ShowErrorMessage(ResultCode, vCString) { return kResultSuccess; }

void CAppBase::OnPenIdentityChanged(int32_t, int32_t) {}

void CAppBase::OnPenWheelChanged(float) {}

int32_t CAppBase::GetProcessorCount() { return 1; }

void CAppBase::SaveCursorStateAndShow() {
  if (cursor_state_saved_ != 0) return;
  saved_system_cursor_visible_ = IsSystemCursorVisible();
  saved_custom_cursor_shown_ = IsCustomCursorShown();
  cursor_state_saved_ = 1;
  if (saved_system_cursor_visible_ == 0) ShowSystemCursor();
}

void CAppBase::RestoreCursorState() {
  if (cursor_state_saved_ == 0) return;
  cursor_state_saved_ = 0;
  if (saved_system_cursor_visible_ != 0) {
    ShowSystemCursor();
  } else if (saved_custom_cursor_shown_ != 0) {
    ShowCustomCursor();
  } else {
    HideSystemCursor();
  }
}

void CAppBase::HideAllCursors() {
  HideSystemCursor();
  HideCustomCursor();
}

int32_t CAppBase::HideSystemCursor() {
  const int32_t count = DriveDisplayCount(-1);
  system_cursor_hidden_ = 1;
  return count;
}

int32_t CAppBase::ShowSystemCursor() {
  HideCustomCursor();
  const int32_t count = DriveDisplayCount(0);
  system_cursor_hidden_ = 0;
  if (system_cursor_type_ != kCursorArrow) SetSystemCursorType(kCursorArrow);
  return count;
}

int32_t CAppBase::IsSystemCursorVisible() { return system_cursor_hidden_ == 0 ? 1 : 0; }

// The root backdrop that draws the custom cursor comes with the widget layer;
// until then there is no custom cursor to hide or show.
void CAppBase::HideCustomCursor() {}
void CAppBase::ShowCustomCursor() {}
int32_t CAppBase::IsCustomCursorShown() { return 0; }

int32_t CAppBase::GetSystemCursorType() { return system_cursor_type_; }

void CAppBase::SetSystemCursorType(int32_t type) {
  system_cursor_type_ = type;
  if (type >= kCursorArrow && type <= kCursorTextBeam) {
    plat::SetStandardCursor(static_cast<plat::StandardCursor>(type));
  } else if (type == kCursorCustom) {
    SetCustomSystemCursor();
  }
}

// An application without a picture of its own still shows a cursor for the
// type, rather than whatever shape was up before.
void CAppBase::SetCustomSystemCursor() { plat::SetStandardCursor(plat::StandardCursor::kArrow); }

int32_t CAppBase::SendAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  int32_t answer = HandleAppMessage(message, sender, low, high);
  if (answer != 0) return answer;
  answer = NotifyListeners(message, sender, low, high);
  if (answer != 0) return answer;
  CWindowBase* main_window = GetMainWindow();
  if (main_window != nullptr && main_window->GetBackdrop() != nullptr)
    return main_window->GetBackdrop()->DispatchMessage(message, dynamic_cast<CWidget*>(sender), low, high);
  return 0;
}

void CAppBase::AddListener(vCCmdTarget* target) { message_hub_.AddListener(target); }
void CAppBase::RemoveListener(vCCmdTarget* target) { message_hub_.RemoveListener(target); }

int32_t CAppBase::NotifyListeners(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  return message_hub_.HandleAppMessage(message, sender, low, high);
}

CAppBase* GetApp() { return g_app; }

CWindowBase* GetMainWindow() { return g_app != nullptr ? g_main_window : nullptr; }

void SetMainWindow(CWindowBase* window) { g_main_window = window; }

int32_t AskYesNo(const vCString& text, const vCString& caption) {
  ShowCursorRecord shown;
  BeginShowCursor(&shown);
  const int32_t answer = plat::MessageBox(GetMainWindowHandle(), text.c_str(), caption.c_str(),
                                          plat::MessageBoxButtons::kYesNo);
  EndShowCursor(&shown);
  return answer == plat::kMessageBoxAnswerYes ? 1 : 0;
}

plat::WindowHandle CAppBase::GetMainWindowHandle() {
  CWindowBase* main_window = GetMainWindow();
  return main_window != nullptr ? main_window->GetWindowHandle() : nullptr;
}

void CAppBase::EnableOtherWindows(bool enable) {
  const CWindowBase* main_window = GetMainWindow();
  const vCArray<CWindowBase*>& windows = GetWindowList();
  for (int32_t i = 0; i < windows.count; ++i) {
    const CWindowBase* window = windows.data[i];
    if (window == nullptr || window == main_window || window->GetWindowHandle() == nullptr) continue;
    plat::EnableNativeWindow(window->GetWindowHandle(), enable);
  }
}
