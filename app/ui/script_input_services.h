#pragma once
// What the script input pane asks of the script language about the
// variables an InputBox names: the pane knows them only as the items of its
// set-up record (CTN3ScriptInputPaneData). The language sets its answers at
// start; without them the pane finds no variable and shows the text lines
// alone.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// The kinds of variable the pane gives a row; it shows no other.
inline constexpr int32_t kScriptInputReal = 1;
inline constexpr int32_t kScriptInputInt = 2;
inline constexpr int32_t kScriptInputString = 3;
inline constexpr int32_t kScriptInputFlag = 4;

class CScriptInputServices {
 public:
  virtual ~CScriptInputServices() = default;
  virtual vCString GetItemName(void* item) = 0;
  // The variable's kind (the values above, or another).
  virtual int32_t GetItemKind(void* item) = 0;
  // The value as its row shows it: a real by "%g", a whole number by "%d",
  // the string itself, a flag "1" or "0".
  virtual vCString GetItemText(void* item) = 0;
  // The variable takes the value its row's text gives: a real the number
  // the text starts with (0 without one), a whole number the text's integer
  // value, a string the text, a flag 1 for a non-zero number. 0; 6 for a
  // kind without rows or a string longer than a script's strings may be
  // (the variable keeps its value).
  virtual ResultCode SetItemText(void* item, const vCString& text) = 0;
};

void SetScriptInputServices(CScriptInputServices* services);
CScriptInputServices* GetScriptInputServices();
