#pragma once
// CTN3ScriptInputPane (pane 140300): the modal pane a played script's
// "InputBox" opens to ask for values. Each line of its specification is a
// row: a label with an entry for a real, whole-number or text variable, a
// switch for a flag variable, or a line of text. OK writes the values into
// the script's variables and lets the script go on; cancel leaves them and
// stops the script.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "framework/core/array.h"
#include "framework/core/wide_string.h"

namespace script_input_pane {
inline constexpr int32_t kPaneId = 140300;
inline constexpr int32_t kTextLine = 140301;
inline constexpr int32_t kEntryRow = 140305;
inline constexpr int32_t kEntryArea = 140306;
inline constexpr int32_t kEntryLabel = 140307;
inline constexpr int32_t kToggleRow = 140310;
}  // namespace script_input_pane

// The number a real variable takes from its entry's text: leading blanks
// skipped, a sign, digits with a decimal point and an exponent, read up to
// the first character that does not fit; 0 without a number.
float InputRealValue(const vCString& text);

class CTN3ScriptInputPane : public CTN5Pane {
 public:
  CTN3ScriptInputPane();
  ~CTN3ScriptInputPane() override;

  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // The set-up words carry the request (a CTN3ScriptInputPaneData): 6
  // without one, or for a specification without a line.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  ResultCode OnShown() override;
  ResultCode OnEndRequest(int64_t result) override;

  int32_t GetRowCount() const { return labels_.count; }
  const vCArray<CTN3Control*>& GetValueControls() const { return value_controls_; }
  const vCArray<CWidget*>& GetTextFields() const { return text_fields_; }

 private:
  void BuildInputRows();
  // Takes the rows and their controls out of the pane and deletes them.
  void ClearInputRows();
  // Lets go of the rows the pane's widgets and controls took with them.
  void ForgetRows();
  void WriteValues();

  vCArray<CTN3Control*> value_controls_;
  vCArray<CWidget*> text_fields_;
  vCArray<CWidget*> rows_;
  vCArray<void*> variables_;
  vCString text_;
  vCArray<vCString> labels_;
  vCArray<vCString> names_;
};

// Joins the input pane to the pane factory. 0, or the factory's failure.
ResultCode RegisterScriptPanes();
