#pragma once
// CTN3ScriptInputPane (pane 140300): the values a played script's InputBox
// asks of the painter. The set-up record is the CTN3ScriptInputPaneData the
// UI manager's ShowScriptInputPane hands over: the prompt and the script's
// variables, reached through CScriptInputServices. The pane shows the
// prompt (without the "$$" marks before the names) and the first variable's name over a text field holding its value;
// Enter gives the variable the typed value (a text its kind cannot take
// keeps the pane on it, the field's text selected) and shows the next one,
// and after the last, or at once for a prompt that names none, the pane
// closes. Escape closes it, the values given so far kept. Either way the
// front painting's script goes on from its wait. Values are given only
// while that script still waits for the pane. Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/wide_string.h"

class CTN3TextEdit;
class CTxEdWidget;

inline constexpr int32_t kScriptInputPaneId = 140300;
inline constexpr int32_t kScriptInputLabelId = 140305;
inline constexpr int32_t kScriptInputFieldId = 140306;

class CTN3ScriptInputPane : public CTN5Pane {
 public:
  CTN3ScriptInputPane();
  ~CTN3ScriptInputPane() override;

  // 22 without the field widget; 24 when its text edit cannot be made.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The set-up record: 2 while shown already, 22 without the label, 6
  // without a record.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnShown() override;
  // OK gives the shown variable its value; 2 keeps the pane open for the
  // next one, or on a value refused.
  ResultCode OnEndRequest(int64_t result) override;
  // The script goes on.
  ResultCode OnClosed() override;

  CTN3TextEdit* GetField() const { return field_; }
  // The variable shown now, 0 for the first.
  int32_t GetShownIndex() const { return shown_; }

 private:
  static int32_t OnEntryKey(void* pane, CWidget* widget, CWidget** out, int32_t key);
  // The prompt and the variable of the index into the label and the field.
  void ShowItem(int32_t index);

  CTN3TextEdit* field_ = nullptr;  // in the pane's controls
  vCString prompt_;
  vCArray<void*> items_;
  int32_t shown_ = 0;
};
