#pragma once
// What the script input pane asks of the script language about the
// variables an InputBox names: the pane knows them only as the items of its
// set-up record (CTN3ScriptInputPaneData). The language sets its answers at
// start; without them the pane shows the prompt alone.
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CScriptInputServices {
 public:
  virtual ~CScriptInputServices() = default;
  // The variable's name, and its value written as text.
  virtual vCString GetItemName(void* item) = 0;
  virtual vCString GetItemText(void* item) = 0;
  // The variable takes the value the text gives: 0; 6 when the text is no
  // value of its kind (the variable keeps its value).
  virtual ResultCode SetItemText(void* item, const vCString& text) = 0;
};

void SetScriptInputServices(CScriptInputServices* services);
CScriptInputServices* GetScriptInputServices();
