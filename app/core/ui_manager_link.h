#pragma once
// The application object's road to the UI manager. The UI manager lives in a
// library above this one, so the application reaches it only through this
// interface, which the program fills in with the real UI manager before it
// runs. Without a link the UI manager cannot be made and start-up stops there.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CTextList;

class CKDWUIManagerLink {
 public:
  virtual ~CKDWUIManagerLink() = default;

  // A new UI manager, already published as the program-wide one; null when it
  // cannot be made.
  virtual vCCmdTarget* CreateUIManager() = 0;
  // Deletes it; the program-wide pointer no longer names it afterwards.
  virtual void DestroyUIManager(vCCmdTarget* ui) = 0;
  virtual void SetDelegate(vCCmdTarget* ui, vCCmdTarget* backdrop) = 0;
  virtual ResultCode Initialise(vCCmdTarget* ui) = 0;
  virtual ResultCode CreateStartupPanes(vCCmdTarget* ui) = 0;
  virtual ResultCode Shutdown(vCCmdTarget* ui) = 0;

  // A persisted record copied into destination (size bytes): 0, or non-zero
  // with the destination unchanged when the record is absent or there is no
  // persistency manager.
  virtual ResultCode ReadRecord(vCCmdTarget* ui, uint32_t record_id, void* destination, int32_t size) = 0;
  // The same for a record that holds a text; out is unchanged unless 0.
  virtual ResultCode ReadTextRecord(vCCmdTarget* ui, uint32_t record_id, vCString& out) = 0;
  // Gets the settings path and writes the settings file; the first failure.
  virtual ResultCode WriteSettings(vCCmdTarget* ui, int32_t user_flag) = 0;
  // Opens the save prompt through the command's own handler, so that a prompt
  // that cannot open is reported as the failure it is.
  virtual ResultCode ShowSavePrompt(vCCmdTarget* ui, vCCmdTarget* sender) = 0;
  // Runs a command through the command dispatch.
  virtual ResultCode RunCommand(vCCmdTarget* ui, uint32_t command_id, int64_t param, vCCmdTarget* sender) = 0;
  // Asks the user through the yes/no dialog ("CID_ShowYesNoDialog"): the
  // question under the title string id, by which the UI manager, which
  // hears the answer, knows it; the text; the first button's label string
  // id (-1 the dialog's own). The command's result.
  virtual ResultCode AskYesNo(vCCmdTarget* ui, int32_t title_string_id, const vCString& text,
                              int32_t first_button_label) = 0;
  // Opens the files as files dropped on the main window.
  virtual ResultCode HandleDroppedFiles(vCCmdTarget* ui, vCArray<vCString>& paths, int32_t startup) = 0;
  // Hands a WM_MENUCOMMAND-like message to the menu manager.
  virtual void HandleMenuCommand(vCCmdTarget* ui, int64_t wparam, int64_t lparam) = 0;
  // The text of an id in the UI manager's own string table; the missing-entry
  // text when it has none.
  virtual vCString LoadUIString(vCCmdTarget* ui, uint32_t id) = 0;
  // Sets the system cursor for the current cursor kind.
  virtual void ApplyCursor(vCCmdTarget* ui) = 0;

  // The automatic update check's last time (seconds, 0 for never).
  virtual uint32_t GetLastUpdateCheck(vCCmdTarget* ui) = 0;
  virtual void SetLastUpdateCheck(vCCmdTarget* ui, uint32_t seconds) = 0;
  virtual void SetRestoreSize(vCCmdTarget* ui, int32_t width, int32_t height) = 0;
  virtual uint32_t GetLayoutMode(vCCmdTarget* ui) = 0;
  virtual uint32_t GetCurrentToolId(vCCmdTarget* ui) = 0;
  // The number of docked panels on the left (side 1) and on the right.
  virtual void CountDockedPanels(vCCmdTarget* ui, int32_t* left, int32_t* right) = 0;
  // The name of the chosen preset of the tool's preset collection; empty
  // while the UI manager has no preset manager.
  virtual vCString GetToolPresetLabel(vCCmdTarget* /*ui*/, int32_t /*tool_id*/) { return vCString(); }

  // ---- what the main backdrop asks ----
  // The saved window size; 0 by 0 when none was saved.
  virtual void GetRestoreSize(vCCmdTarget* /*ui*/, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
  }
  // The top-most open pane gets the key first: 1 when it took it.
  virtual int32_t PassKeyToTopPane(vCCmdTarget* /*ui*/, int32_t /*key*/) { return 0; }
  // The managers that follow the backdrop's size hear of a new one.
  virtual void NotifyBackdropResized(vCCmdTarget* /*ui*/, int32_t /*old_width*/, int32_t /*old_height*/) {}
  // The cursor for the widget under the pointer (none: the custom cursor).
  virtual void UpdateCursor(vCCmdTarget* /*ui*/, vCCmdTarget* /*widget*/) {}
  // The UI objects queued for deletion go.
  virtual void FlushClosedPanes(vCCmdTarget* /*ui*/) {}

  // ---- what the transform overlay asks ----
  // Opens the list as a pop-up menu at the pointer for the target, with the
  // entries of those values ticked or disabled; returns once it has closed.
  virtual void ShowPopupMenu(vCCmdTarget* /*ui*/, CTextList* /*list*/, vCArray<int32_t>* /*checked*/,
                             vCArray<int32_t>* /*disabled*/, vCCmdTarget* /*target*/) {}
};
