/*
 * Turns the names of dropped files into path references and offers them to the registered panes in
 * order until one marks the event as handled; if none does, they go to the UI manager. HandleDrop
 * runs this whole path and frees the references at its end. The list holds plain pointers to panes
 * it does not own, so a pane must be taken out with RemoveDropTarget before it is destroyed.
 */
#include "app/ui/drop_manager.h"

#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/windows.h"

ResultCode CTN3DropManager::AddDropTarget(CTN5Pane* pane) {
  if (pane == nullptr) return kResultBadParameter;
  for (int32_t i = 0; i < drop_targets_.count; ++i) {
    // A pane already listed counts as success and is not added twice, so one drop is not offered
    // to it again.
    if (drop_targets_.data[i] == pane) return kResultSuccess;
  }
  return drop_targets_.Add(pane) == kResultSuccess ? kResultSuccess : kResultOutOfMemory;
}

ResultCode CTN3DropManager::RemoveDropTarget(CTN5Pane* pane) {
  if (pane == nullptr) return kResultBadParameter;
  // Walks from the back because RemoveAt moves the later entries down, which would make a forward
  // walk skip one.
  for (int32_t i = drop_targets_.count - 1; i >= 0; --i) {
    if (drop_targets_.data[i] == pane) drop_targets_.RemoveAt(i);
  }
  return kResultSuccess;
}

CWindowBase* GetWindowAt(int32_t index) {
  const vCArray<CWindowBase*>& windows = GetWindowList();
  if (windows.count == 0) return nullptr;
  return windows.ElementAt(index);
}

CWidget* CTN3DropManager::FindTargetWidget(Point screen) {
  CWindowBase* main = GetMainWindow();
  CBackdrop* main_backdrop = main != nullptr ? main->GetBackdrop() : nullptr;
  if (main_backdrop == nullptr) return nullptr;
  // Pending paints and moves are handled first, so the windows stand where
  // the user saw them when letting go.
  if (CAppBase* app = GetApp()) (void)app->YieldToMessages(1);
  const plat::WindowHandle under = plat::NativeWindowAtPoint(screen.x, screen.y);
  const vCArray<CWindowBase*>& windows = GetWindowList();
  for (int32_t i = 0; i < windows.count && under != nullptr; ++i) {
    CWindowBase* window = windows.data[i];
    // The main window is passed over here because its hover widget is the answer when no other
    // window gives one.
    if (window == nullptr || window == main || window->GetWindowHandle() != under) continue;
    CBackdrop* backdrop = window->GetBackdrop();
    if (backdrop == nullptr) continue;
    // Copied afresh for each window, since ScreenToLocal changes the point in place.
    Point local = screen;
    backdrop->ScreenToLocal(&local);
    if (CWidget* child = backdrop->ChildAtPoint(local)) return child;
  }
  return main_backdrop->GetHoverWidget();
}

ResultCode CTN3DropManager::DeliverToUIManager(vCArray<vCFRef*>& files, int32_t startup) {
  CTN3UIManager* ui = owner_ != nullptr ? owner_ : GetAppUIManager();
  return ui != nullptr ? ui->HandleDroppedFiles(files, startup) : kResultSuccess;
}

ResultCode CTN3DropManager::HandleDrop(const vCArray<vCString>* names, int32_t startup) {
  if (names == nullptr) return kResultBadParameter;
  vCArray<vCFRef*> files;
  for (int32_t i = 0; i < names->count; ++i) {
    auto* ref = new vCFRef();
    if (ref == nullptr) continue;
    // A name that gives no path is left out without a message: of three names with one bad, two go
    // on.
    if (ref->SetPathText(names->data[i]) != kResultSuccess || !ref->HasPath() || files.Add(ref) != kResultSuccess) {
      delete ref;
    }
  }

  CTN3DropManagerEvent event;
  event.files = &files;
  if (CAppBase* app = GetApp()) event.drop_point = app->GetCursorPosition();
  event.target = FindTargetWidget(event.drop_point);

  // The event and its list live on this stack frame, so a pane may use the address only during
  // HandleMessage.
  const int64_t address = ParamFromPointer(&event);
  // A pane that goes away while it handles the drop leaves the list; the
  // walk reads the list afresh each step.
  for (int32_t i = 0; i < drop_targets_.count && event.handled == 0; ++i) {
    CTN5Pane* pane = drop_targets_.data[i];
    (void)pane->HandleMessage(kMessageFilesDropped, this, ParamLow(address), ParamHigh(address), 1);
  }
  if (event.handled == 0) (void)DeliverToUIManager(files, startup);

  // Freed whoever handled the drop, so a receiver that needs a path later must copy it.
  for (int32_t i = 0; i < files.count; ++i) delete files.data[i];
  files.Free();
  return kResultSuccess;
}
