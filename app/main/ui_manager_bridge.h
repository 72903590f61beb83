/*
 * Declares the class through which the application reaches its UI manager without naming that
 * manager's type. CreateUIManager hands back a plain vCCmdTarget pointer, and the other calls take
 * that pointer as their first argument. Control thus runs from application code through the
 * CKDWUIManagerLink interface to an override here.
 */
#pragma once
// The program's link between the application object and its UI manager.
#include "app/core/ui_manager_link.h"

// Declares no fields, so the UI manager to act on has to come in with each call after creation.
class CTintoraUIManagerBridge : public CKDWUIManagerLink {
 public:
  vCCmdTarget* CreateUIManager() override;
  void DestroyUIManager(vCCmdTarget* ui) override;
  void SetDelegate(vCCmdTarget* ui, vCCmdTarget* backdrop) override;
  ResultCode Initialise(vCCmdTarget* ui) override;
  ResultCode CreateStartupPanes(vCCmdTarget* ui) override;
  ResultCode Shutdown(vCCmdTarget* ui) override;
  // The destination is untyped, so size is the one thing here that tells how large the caller's
  // buffer is.
  ResultCode ReadRecord(vCCmdTarget* ui, uint32_t record_id, void* destination, int32_t size) override;
  ResultCode ReadTextRecord(vCCmdTarget* ui, uint32_t record_id, vCString& out) override;
  ResultCode WriteSettings(vCCmdTarget* ui, int32_t user_flag) override;
  ResultCode ShowSavePrompt(vCCmdTarget* ui, vCCmdTarget* sender) override;
  ResultCode RunCommand(vCCmdTarget* ui, uint32_t command_id, int64_t param, vCCmdTarget* sender) override;
  ResultCode AskYesNo(vCCmdTarget* ui, int32_t title_string_id, const vCString& text,
                      int32_t first_button_label) override;
  // The paths come by non-const reference, so an implementation can change the caller's array.
  ResultCode HandleDroppedFiles(vCCmdTarget* ui, vCArray<vCString>& paths, int32_t startup) override;
  void HandleMenuCommand(vCCmdTarget* ui, int64_t wparam, int64_t lparam) override;
  vCString LoadUIString(vCCmdTarget* ui, uint32_t id) override;
  void ApplyCursor(vCCmdTarget* ui) override;
  void UpdateCursor(vCCmdTarget* ui, vCCmdTarget* widget) override;
  uint32_t GetLastUpdateCheck(vCCmdTarget* ui) override;
  void SetLastUpdateCheck(vCCmdTarget* ui, uint32_t seconds) override;
  void SetRestoreSize(vCCmdTarget* ui, int32_t width, int32_t height) override;
  uint32_t GetLayoutMode(vCCmdTarget* ui) override;
  uint32_t GetCurrentToolId(vCCmdTarget* ui) override;
  // The two counts come back through the pointers, as there is no result code.
  void CountDockedPanels(vCCmdTarget* ui, int32_t* left, int32_t* right) override;
  void GetRestoreSize(vCCmdTarget* ui, int32_t* width, int32_t* height) override;
  int32_t PassKeyToTopPane(vCCmdTarget* ui, int32_t key) override;
  void NotifyBackdropResized(vCCmdTarget* ui, int32_t old_width, int32_t old_height) override;
  void FlushClosedPanes(vCCmdTarget* ui) override;
  void ShowPopupMenu(vCCmdTarget* ui, CTextList* list, vCArray<int32_t>* checked, vCArray<int32_t>* disabled,
                     vCCmdTarget* target) override;
};
