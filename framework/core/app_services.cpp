/*
 * Routes requests from the lower layers to one registered application object and answers with a
 * default when there is none. The begin and end pairs save the state they change in a record owned
 * by the caller, so each end must get the record its begin filled. Only the hide scopes also share
 * a counter, which lets other code ask whether one is open.
 */
#include "framework/core/app_services.h"

#include "platform/dialogs.h"

namespace {

vCAppServices* g_services = nullptr;
// The hide scopes begun and not yet ended.
int32_t g_hidden_scopes = 0;

}  // namespace

vCAppServices* GetAppServices() { return g_services; }

void SetAppServices(vCAppServices* services) { g_services = services; }

plat::WindowHandle GetMainWindowHandle() {
  return g_services != nullptr ? g_services->GetMainWindowHandle() : nullptr;
}

int32_t ShowMessageBox(const vCString& text, const vCString& caption) {
  return plat::MessageBox(GetMainWindowHandle(), text.c_str(), caption.c_str(), plat::MessageBoxButtons::kOk);
}

void BeginHideCursors(HideCursorsRecord* record) {
  *record = HideCursorsRecord();
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return;
  record->system_cursor_visible = app->IsSystemCursorVisible();
  record->custom_cursor_shown = app->IsCustomCursorShown();
  // Both cursor states have to be read before this call, or the record would describe the hidden
  // state and the end would restore nothing.
  app->HideAllCursors();
  ++g_hidden_scopes;
}

void EndHideCursors(const HideCursorsRecord* record) {
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return;
  // The guard covers an application registered after the begin, whose scope was then not counted;
  // the counter must not fall below zero.
  if (g_hidden_scopes > 0) --g_hidden_scopes;
  if (record->system_cursor_visible != 0) {
    app->ShowSystemCursor();
  } else if (record->custom_cursor_shown != 0) {
    app->ShowCustomCursor();
  }
}

bool AreCursorsHiddenForScope() { return g_hidden_scopes > 0; }

void BeginShowCursor(ShowCursorRecord* record) {
  *record = ShowCursorRecord();
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return;
  record->system_cursor_visible = app->IsSystemCursorVisible();
  if (record->system_cursor_visible == 0) app->ShowSystemCursor();
}

void EndShowCursor(const ShowCursorRecord* record) {
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return;
  // A begin without an application leaves the default 1 in the record, so this end then hides
  // nothing.
  if (record->system_cursor_visible == 0) app->HideSystemCursor();
}

void BeginTicksOff(TicksOffRecord* record) {
  *record = TicksOffRecord();
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return;
  record->ticks_were_on = app->AreTicksOn();
  app->SetTicksOff();
}

void EndTicksOff(const TicksOffRecord* record) {
  vCAppServices* app = GetAppServices();
  if (app == nullptr) return;
  if (record->ticks_were_on == 1) app->SetTicksOn();
}
