#pragma once
// CTN3ScriptManagerServices: what the script managers ask of the user
// interface, answered through the UI manager's file locations: the script
// to play, or the file a recording is saved to, chosen in the scripts
// folder. The program makes one for its whole run; it registers itself
// while it lives.
//
// Main thread only.
#include <cstdint>

#include "app/document/script_manager.h"

class CTN3ScriptManagerServices final : public CScriptManagerServices {
 public:
  CTN3ScriptManagerServices();
  ~CTN3ScriptManagerServices();
  CTN3ScriptManagerServices(const CTN3ScriptManagerServices&) = delete;
  CTN3ScriptManagerServices& operator=(const CTN3ScriptManagerServices&) = delete;

  // The scripts folder's dialog (its save form with save set), offering the
  // proposed name; 6 without a UI manager.
  ResultCode ChooseScriptFile(int32_t save, const vCString& proposedName, vCFRef* out) override;
  // The command table's answers, and the recorded commands run by the UI
  // manager's handlers (nothing without one). A script from anywhere runs
  // only what a recording holds: a parameter command with the parameter type
  // the recorder writes it with (any other reaches the handler as what it
  // is not, an integer taken for an address), and no plain command that
  // writes over a file without asking (File Save); the others answer 0.
  uint32_t FindCommandByName(const vCString& name) override;
  int32_t ToolOfCommand(uint32_t id) override;
  ResultCode RunRecordedCommand(uint32_t id, const vCString& type, int32_t low, int32_t high) override;
  void RefreshMainWindow() override;
  // The scripts folder below the custom content folder.
  ResultCode GetScriptsFolder(vCString* out) override;
  // The UI manager's painting and layer exports; 2 without a UI manager.
  ResultCode ExportForScript(int32_t layerIndex, vCFRef* target, int32_t channels) override;
  // The UI manager's picture imports; 2 without a UI manager.
  ResultCode ImportForScript(int32_t layerIndex, vCStream* image, const vCString& name) override;
  // The record controls, made and shown when they are not on screen.
  void ShowRecordControls() override;
  // The UI manager's reference manager's panes (reference_script_events.cpp).
  void* ReferenceAtForScript(int32_t index) override;
  int32_t IndexOfReferenceForScript(const void* reference) override;
  int32_t IndexOfReferenceImageForScript(const void* image) override;
  CImage* ReferenceImageForScript(void* reference) override;
  ResultCode ShowReferenceForScript(int32_t index, int32_t visible) override;
  ResultCode TransformReferenceForScript(void* reference, Vec2 size, float zoom, float rotation, Vec2 offset) override;
  // The backbone's fill texture.
  ResultCode CurrentFillTextureForScript(vCString* name, CImage** image) override;
  ResultCode SetFillTextureForScript(const vCString& name, vCStream* picture) override;
};
