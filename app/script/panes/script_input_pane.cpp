/*
 * Shows a modal pane in which the user fills in values for a script, and hands them back when it
 * closes. Setup parses the request's text into two parallel lists, labels and names, and
 * BuildInputRows makes a text line, an entry field or a toggle from each pair. OnEndRequest has
 * WriteValues copy the controls' contents into the variables, then ends the script's wait.
 * Controls and variables are matched by order alone, so building and writing must walk the lists
 * in the same way.
 */
#include "app/script/panes/script_input_pane.h"

#include <string>

#include "app/document/script_manager.h"
#include "app/script/panes/script_input_spec.h"
#include "app/script/script_variables.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace script_input_pane;

constexpr uint32_t kShutdown = 0xFF0010F6u;
constexpr int32_t kEntryField = 130502;
constexpr int32_t kToggleLabel = 150301;
// A text line taller than this is cut to it, so that a long text cannot stretch the pane without
// limit.
constexpr int32_t kTallestText = 500;
constexpr int32_t kStringEntryWidth = 120;

CTN5Pane* MakeInputPane() { return new CTN3ScriptInputPane(); }

// Takes the pointer out of the list and leaves the control itself alive. Walking from the end
// keeps the indexes still to be visited valid when RemoveAt closes the gap, even if the control is
// listed twice.
void RemoveControl(vCArray<CTN3Control*>& list, CTN3Control* control) {
  for (int32_t i = list.count - 1; i >= 0; --i) {
    if (list.data[i] == control) list.RemoveAt(i);
  }
}

}  // namespace

// Works in two passes: the first finds how far a number reaches, the second computes it. Text
// after the number is ignored, so "-1.5e2x" gives -150 and "1,5" gives 1, while text without a
// leading number gives 0.
float InputRealValue(const vCString& text) {
  // The field's text in the C locale's form: digits, sign, point, exponent.
  std::string narrow;
  for (int32_t i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    // Characters outside ASCII become question marks, which end the number wherever they stand.
    narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  size_t i = 0;
  while (i < narrow.size() && (narrow[i] == ' ' || narrow[i] == '\t')) ++i;
  const size_t start = i;
  if (i < narrow.size() && (narrow[i] == '+' || narrow[i] == '-')) ++i;
  // Set by digits on either side of the point, so ".5" and "5." both count as numbers, while a
  // lone sign or point does not.
  bool digits = false;
  while (i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9') digits = (++i, true);
  if (i < narrow.size() && narrow[i] == '.') {
    ++i;
    while (i < narrow.size() && narrow[i] >= '0' && narrow[i] <= '9') digits = (++i, true);
  }
  if (!digits) return 0.0f;
  if (i < narrow.size() && (narrow[i] == 'e' || narrow[i] == 'E')) {
    // Looks ahead with a second index and moves on just when a digit follows. In "2e" or "2e+" the
    // exponent is therefore left out and the value is 2.
    size_t j = i + 1;
    if (j < narrow.size() && (narrow[j] == '+' || narrow[j] == '-')) ++j;
    if (j < narrow.size() && narrow[j] >= '0' && narrow[j] <= '9') {
      while (j < narrow.size() && narrow[j] >= '0' && narrow[j] <= '9') ++j;
      i = j;
    }
  }
  // Read by hand so that no locale's decimal comma changes the number.
  const std::string number = narrow.substr(start, i - start);
  double value = 0.0;
  double scale = 1.0;
  size_t k = 0;
  bool negative = false;
  if (k < number.size() && (number[k] == '+' || number[k] == '-')) negative = number[k++] == '-';
  for (; k < number.size() && number[k] >= '0' && number[k] <= '9'; ++k) value = value * 10.0 + (number[k] - '0');
  if (k < number.size() && number[k] == '.') {
    for (++k; k < number.size() && number[k] >= '0' && number[k] <= '9'; ++k) {
      // Each decimal place weighs a tenth of the one before: "2.75" becomes 2 + 7 * 0.1 + 5 *
      // 0.01.
      scale /= 10.0;
      value += (number[k] - '0') * scale;
    }
  }
  if (k < number.size() && (number[k] == 'e' || number[k] == 'E')) {
    ++k;
    bool down = false;
    if (k < number.size() && (number[k] == '+' || number[k] == '-')) down = number[k++] == '-';
    int exponent = 0;
    for (; k < number.size() && number[k] >= '0' && number[k] <= '9'; ++k) {
      // Further digits are dropped once the exponent reaches 400, so it stays at 3999 or below and
      // the int cannot overflow however many digits are typed.
      if (exponent < 400) exponent = exponent * 10 + (number[k] - '0');
    }
    // Stops early at zero, which no scaling changes, and at 1e300, far above what a float holds,
    // so scaling up does not run to infinity.
    for (int e = 0; e < exponent && value != 0.0 && value < 1e300; ++e) value = down ? value / 10.0 : value * 10.0;
  }
  // Keeps the value within the range of a float before the cast, whose largest value is about
  // 3.4028e38. The sign is applied afterwards, so "-1e50" gives -3.4e38.
  if (value > 3.4e38) value = 3.4e38;
  return static_cast<float>(negative ? -value : value);
}

CTN3ScriptInputPane::CTN3ScriptInputPane() {
  paneId = kPaneId;
  hasButtonBar = 1;
  modal = 1;
  deleteWhenClosed = 1;
}

CTN3ScriptInputPane::~CTN3ScriptInputPane() {
  // The rows and their controls went with the pane's widgets and controls.
  ForgetRows();
  labels_.Free();
  names_.Free();
  variables_.Free();
}

// The lists hold pointers to widgets and controls they do not own, so they are emptied before the
// widgets are destroyed. Other messages are accepted without effect.
ResultCode CTN3ScriptInputPane::OnMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) {
  if (message == kShutdown) {
    ForgetRows();
    DestroyWidgets();
  }
  return kResultSuccess;
}

// The two values are the halves of a pointer to the request, and both being zero means there is
// none.
ResultCode CTN3ScriptInputPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (setup_value == 0 && setup_record == 0) return kResultBadParameter;
  const auto* request = PointerFromParam<const CTN3ScriptInputPaneData>(setup_value, setup_record);
  if (request == nullptr) return kResultBadParameter;
  text_ = request->text;
  // The list is emptied first, so a second Setup does not add to the earlier variables. It must be
  // filled before the parse, which takes it as input.
  variables_.Free();
  for (int32_t i = 0; i < request->items.count; ++i) {
    if (variables_.Add(request->items.data[i]) != kResultSuccess) return kResultOutOfMemory;
  }
  const ResultCode parsed = ParseInputSpec(text_, variables_, &labels_, &names_);
  // After a failed parse no rows are built, and the caller gets the parser's own result code.
  if (parsed != kResultSuccess) return parsed;
  BuildInputRows();
  return kResultSuccess;
}

// Empties the lists without destroying what they point to. It is for the moments when the pane
// itself takes down its widgets and controls; ClearInputRows is the one that destroys them.
void CTN3ScriptInputPane::ForgetRows() {
  value_controls_.Free();
  text_fields_.Free();
  rows_.Free();
}

// Controls go before rows because they are attached to widgets inside those rows. Each control
// leaves the pane's own list before it is destroyed, so no dead pointer stays there.
void CTN3ScriptInputPane::ClearInputRows() {
  for (int32_t i = 0; i < value_controls_.count; ++i) {
    CTN3Control* control = value_controls_.data[i];
    RemoveControl(controls, control);
    control->destroy(1);
  }
  value_controls_.Free();
  text_fields_.Free();
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    // Taken from its parent first, so that the parent does not keep a destroyed child.
    if (row->GetParent() != nullptr) (void)row->GetParent()->DetachChild(row, 0);
    row->destroy(1);
  }
  rows_.Free();
}

// Can be called again, since it starts by clearing the earlier rows. Without a content widget or
// labels the pane is left with none.
void CTN3ScriptInputPane::BuildInputRows() {
  ClearInputRows();
  if (contentWidget == nullptr || labels_.count == 0) return;
  // The top margin is 5 and the gap between rows is 2. Two rows 20 high stand at 5 and 27, y ends
  // at 49, and the pane is given a height of 54.
  int32_t y = 5;
  const auto place = [&](CWidget* row) {
    (void)row->SetPosition(row->GetPosition().x, y, 0);
    y += row->GetHeight() + 2;
  };
  for (int32_t i = 0; i < labels_.count; ++i) {
    // An empty name marks plain text to show, with no variable behind it.
    if (names_.data[i].IsEmpty()) {
      auto* line = dynamic_cast<CTxWidget*>(NewWidget(kTextLine, nullptr, nullptr));
      if (line == nullptr) continue;
      if (contentWidget->AddChild(line, 0) != kResultSuccess || rows_.Add(line) != kResultSuccess) {
        // AddChild may have worked and the list failed, so the line is detached if it has a parent
        // before it is destroyed.
        if (line->GetParent() != nullptr) (void)contentWidget->DetachChild(line, 0);
        line->destroy(1);
        continue;
      }
      (void)line->SetText(labels_.data[i], 1, 0);
      int32_t height = line->GetTextRenderer().MeasureHeight(labels_.data[i], line->GetWidth());
      if (height > kTallestText) height = kTallestText;
      if (height < 1) height = 1;
      (void)line->SetHeight(height, 0);
      place(line);
      continue;
    }
    // A name without a variable gets no row. WriteValues skips the same names, which keeps the
    // order of controls and variables in step.
    CScriptVarDef::CVariable* variable = FindInputVariable(names_.data[i], variables_);
    if (variable == nullptr) continue;
    const int32_t kind = variable->kind;
    if (kind == kScriptReal || kind == kScriptInt || kind == kScriptString) {
      CWidget* row = NewWidget(kEntryRow, nullptr, nullptr);
      if (row == nullptr) continue;
      if (contentWidget->AddChild(row, 0) != kResultSuccess || rows_.Add(row) != kResultSuccess) {
        if (row->GetParent() != nullptr) (void)contentWidget->DetachChild(row, 0);
        row->destroy(1);
        continue;
      }
      CWidget* area = row->FindById(kEntryArea);
      auto* edit = new CTN3TextEdit();
      if (area == nullptr || edit == nullptr) {
        delete edit;
        continue;
      }
      // Strings get a set width of 120, while fields for numbers keep the width their row came
      // with.
      if (kind == kScriptString) (void)area->SetWidth(kStringEntryWidth, 0);
      area->AddEventMask(area->GetEventMask(), 1);
      if (edit->Attach(area, this, 0, 0, kEntryArea) != kResultSuccess || value_controls_.Add(edit) != kResultSuccess) {
        edit->destroy(1);
        continue;
      }
      (void)controls.Add(edit);
      if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(kEntryLabel))) (void)label->SetText(labels_.data[i], 1, 0);
      // Looked up after Attach and kept apart from the control, because OnShown needs the field
      // widget itself for focus and selection.
      auto* field = dynamic_cast<CTxEdWidget*>(area->FindById(kEntryField));
      if (field != nullptr) {
        vCString shown;
        if (kind == kScriptReal) {
          shown = vCString(static_cast<const CScriptVarDef::CRealVariable*>(variable)->value);
          field->SetNumeric(1, 1);
        } else if (kind == kScriptInt) {
          shown = vCString(static_cast<int>(static_cast<const CScriptVarDef::CIntVariable*>(variable)->value));
          field->SetNumeric(1, 0);
        } else {
          shown = static_cast<const CScriptVarDef::CStringVariable*>(variable)->value;
        }
        (void)field->SetText(shown, 1, 0);
        (void)text_fields_.Add(field);
      }
      place(row);
    } else if (kind == kScriptFlag) {
      CWidget* row = NewWidget(kToggleRow, nullptr, nullptr);
      if (row == nullptr) continue;
      if (contentWidget->AddChild(row, 0) != kResultSuccess || rows_.Add(row) != kResultSuccess) {
        if (row->GetParent() != nullptr) (void)contentWidget->DetachChild(row, 0);
        row->destroy(1);
        continue;
      }
      if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(kToggleLabel))) (void)label->SetText(labels_.data[i], 1, 0);
      row->AddEventMask(row->GetEventMask(), 1);
      auto* toggle = new CTN4ToggleControl();
      if (toggle == nullptr) continue;
      // Adding the label's index gives each toggle an identifier of its own within the pane.
      if (toggle->Attach(row, this, 0, 0, kToggleRow + i) != kResultSuccess ||
          value_controls_.Add(toggle) != kResultSuccess) {
        toggle->destroy(1);
        continue;
      }
      (void)controls.Add(toggle);
      (void)toggle->SetState(static_cast<const CScriptVarDef::CFlagVariable*>(variable)->value != 0 ? 1 : 0, 0);
      // The label is stretched to the row's right edge: in a row 200 wide with the label at 24 it
      // becomes 176 wide.
      if (CWidget* label = row->FindById(kToggleLabel)) (void)label->SetWidth(row->GetWidth() - label->GetPosition().x, 0);
      place(row);
    }
  }
  (void)SetSize(-1, y + 5, 0, 0);
}

// Puts the cursor in the first entry field with its text selected, so that typing replaces the
// default. A pane with just text and toggles is left as it is.
ResultCode CTN3ScriptInputPane::OnShown() {
  if (text_fields_.count > 0) {
    CWidget* first = text_fields_.data[0];
    first->SetFocus(1);
    if (auto* field = dynamic_cast<CTxEdWidget*>(first)) (void)field->SelectAll(1);
  }
  return kResultSuccess;
}

// Repeats the walk of BuildInputRows and takes the next control for each name that has a variable
// of a known kind. The skips here must match the ones there, or a value would land in the wrong
// variable.
void CTN3ScriptInputPane::WriteValues() {
  int32_t next = 0;
  for (int32_t i = 0; i < labels_.count; ++i) {
    if (names_.data[i].IsEmpty()) continue;
    CScriptVarDef::CVariable* variable = FindInputVariable(names_.data[i], variables_);
    if (variable == nullptr) continue;
    const int32_t kind = variable->kind;
    if (kind != kScriptReal && kind != kScriptInt && kind != kScriptString && kind != kScriptFlag) continue;
    // With fewer controls than variables, the remaining variables keep their values.
    if (next >= value_controls_.count) return;
    CTN3Control* control = value_controls_.data[next++];
    if (kind == kScriptFlag) {
      if (auto* toggle = dynamic_cast<CTN4ToggleControl*>(control))
        static_cast<CScriptVarDef::CFlagVariable*>(variable)->value = toggle->GetState() != 0 ? 1 : 0;
      continue;
    }
    auto* edit = dynamic_cast<CTN3TextEdit*>(control);
    if (edit == nullptr) continue;
    vCString typed;
    edit->GetText(typed);
    if (kind == kScriptReal) static_cast<CScriptVarDef::CRealVariable*>(variable)->value = InputRealValue(typed);
    // Whole numbers go through the string's own conversion, while reals use InputRealValue, so
    // that a decimal comma in the locale has no effect.
    if (kind == kScriptInt) static_cast<CScriptVarDef::CIntVariable*>(variable)->value = typed.ToInt();
    if (kind == kScriptString) static_cast<CScriptVarDef::CStringVariable*>(variable)->value = typed;
  }
}

// A result other than OK counts as cancel and leaves the variables untouched.
ResultCode CTN3ScriptInputPane::OnEndRequest(int64_t result) {
  const bool ok = result == kPaneResultOK;
  // Must come before EndInputWait, so that the script goes on with the new values, and before
  // ForgetRows, which empties the list of controls it reads.
  if (ok) WriteValues();
  CTN3UIManager* ui = GetOwner();
  if (CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr) script->EndInputWait(ok ? 1 : 0);
  // The rows are forgotten before Dismiss, as the pane is set to be deleted when it closes.
  ForgetRows();
  (void)Dismiss(0, 1, ok ? kPaneResultOK : kPaneResultCancel);
  return kResultHandled;
}

// Registers the pane under the same identifier that its constructor sets, so that the factory can
// make one on request.
ResultCode RegisterScriptPanes() { return RegisterPaneClass(kPaneId, &MakeInputPane); }
