#include "framework/ui/app_base.h"

#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/cursors.h"
#include "platform/program_folder.h"
#include "platform/window_enable.h"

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

CAppBase::CAppBase() : program_folder_(plat::ProgramFolder()), support_folder_(program_folder_) {
  g_app = this;
  SetAppServices(this);
  SetGlobalStringTable(&string_table_);
}

CAppBase::~CAppBase() {
  if (g_app == this) g_app = nullptr;
  if (GetAppServices() == this) SetAppServices(nullptr);
  if (GetGlobalStringTable() == &string_table_) SetGlobalStringTable(nullptr);
}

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
  }
}

int32_t CAppBase::SendAppMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high) {
  int32_t answer = HandleAppMessage(message, sender, low, high);
  if (answer != 0) return answer;
  answer = NotifyListeners(message, sender, low, high);
  if (answer != 0) return answer;
  // The main window's root backdrop is asked last once the widget layer exists.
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
