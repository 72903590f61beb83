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
};
