#pragma once
// Set-up records that the UI manager's commands hand to the panes they open.
// The caller builds one, passes it by address and destroys it after the call;
// the pane copies what it keeps.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/path.h"
#include "framework/core/wide_string.h"

// The script input pane's text and the items it offers. The items are not
// owned: the record frees only its own list.
class CTN3ScriptInputPaneData : public vCBaseObject {
 public:
  // The list keeps what it could copy when memory runs out.
  CTN3ScriptInputPaneData(const vCString& text, const vCArray<void*>& items);
  virtual ~CTN3ScriptInputPaneData();
  CTN3ScriptInputPaneData(const CTN3ScriptInputPaneData&) = delete;
  CTN3ScriptInputPaneData& operator=(const CTN3ScriptInputPaneData&) = delete;

  vCString text;
  vCArray<void*> items;
};

// The Photoshop gradient import pane's file and the value passed with it.
class CTN4PSGradientImportSetup : public vCBaseObject {
 public:
  // The file's text is taken from the path when one is given, else left empty.
  CTN4PSGradientImportSetup(const vCBasePath* path, int32_t value);
  virtual ~CTN4PSGradientImportSetup() = default;
  CTN4PSGradientImportSetup(const CTN4PSGradientImportSetup&) = delete;
  CTN4PSGradientImportSetup& operator=(const CTN4PSGradientImportSetup&) = delete;

  vCFRef file;
  int32_t value;
};
