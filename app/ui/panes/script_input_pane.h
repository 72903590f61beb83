#pragma once
// CTN3ScriptInputPane (pane 140300): the modal pane a played script's
// InputBox opens to ask the painter for values. The set-up record is the
// CTN3ScriptInputPaneData the UI manager's ShowScriptInputPane hands over:
// the input text and the script's variables, reached through
// CScriptInputServices. The text is a list of lines; a line names a
// variable after "$$", the text before the marker being its label. Each
// named variable gets a row, an entry field for a real, whole number or
// string and a toggle for a flag; a line without a variable shows as plain
// text; a line whose variable is not in the record disappears. Tab and
// Shift+Tab go round the fields; Enter or Escape in a field ends the edit,
// and a further one ends the pane. OK writes every row's value into its
// variable and the script goes on from its wait; any other end leaves the
// variables as they were and stops the script. Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/array.h"
#include "framework/core/wide_string.h"

class CScriptManager;
class CTN3Control;

inline constexpr int32_t kScriptInputPaneId = 140300;
inline constexpr int32_t kScriptInputTextLineId = 140301;
inline constexpr int32_t kScriptInputEntryRowId = 140305;
inline constexpr int32_t kScriptInputFieldId = 140306;
inline constexpr int32_t kScriptInputLabelId = 140307;
inline constexpr int32_t kScriptInputToggleRowId = 140310;

class CTN3ScriptInputPane : public CTN5Pane {
 public:
  CTN3ScriptInputPane();
  ~CTN3ScriptInputPane() override;

  // The UI shutting down (0xFF0010F6) drops the widgets.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The set-up record: copied, parsed, its rows built. 6 without a record
  // or for a text without a line.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The first field takes the keyboard focus, its text selected.
  ResultCode OnShown() override;
  // OK (1000) writes the values back; the script goes on (OK) or stops
  // (anything else); the pane is dismissed.
  ResultCode OnEndRequest(int64_t result) override;
  // A pane closed without an answer stops a script still waiting for it.
  ResultCode OnClosed() override;

  // The record's text as labels and variable names, one entry per shown
  // line (an empty name for a text line). 6 without a record or a line.
  ResultCode ParseInputSpec(const CTN3ScriptInputPaneData* record);
  // The first variable of the record (null: the pane's own copy) whose name
  // matches regardless of case; null for none.
  void* FindVariable(const vCString& name, const CTN3ScriptInputPaneData* record = nullptr) const;

  const vCArray<vCString>& GetLabels() const { return labels_; }
  const vCArray<vCString>& GetVariableNames() const { return variable_names_; }
  // The entry and toggle controls, in row order.
  const vCArray<CTN3Control*>& GetValueControls() const { return value_controls_; }
  // The text field of each entry row, in row order (the Tab order).
  const vCArray<CWidget*>& GetTextFields() const { return text_fields_; }

  static int32_t OnInputFieldKey(void* pane, CWidget* widget, CWidget** out, int32_t key);

 private:
  // The rows of the entries, stacked from the top. 6 without entries.
  ResultCode BuildInputRows();
  // The rows' controls and widgets go (the widgets only while the content
  // is still there).
  void ClearInputRows();
  // Rows of each kind; false when the row could not be made (nothing kept).
  bool AddTextLine(int32_t entry, int32_t* y);
  bool AddEntryRow(int32_t entry, void* variable, int32_t kind, int32_t* y);
  bool AddToggleRow(int32_t entry, void* variable, int32_t* y);
  void WriteValues();
  // The front painting's script while it waits for the pane, else null.
  CScriptManager* WaitingScript() const;

  vCArray<CTN3Control*> value_controls_;
  vCArray<CWidget*> text_fields_;
  CTN3ScriptInputPaneData input_data_;
  vCArray<vCString> labels_;
  vCArray<vCString> variable_names_;
};
