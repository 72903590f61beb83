/*
 * Asks the user for the values a waiting script needs. Setup copies the request, ParseInputSpec
 * splits its text into labels and variable names, and BuildInputRows turns these into text lines,
 * entry fields and toggles. The two lists run in parallel, and the widget of each value control
 * holds its index into them, which leads WriteValues back to the variable. An end with OK writes
 * the values before the script is released; another end releases it without them. The services
 * have to be set before Setup, since no variable is found without them.
 */
#include "app/ui/panes/script_input_pane.h"

#include <cmath>

#include "app/document/script_manager.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/controls/toggle_control.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/script_input_services.h"
#include "app/ui/ui_manager.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/text_widgets/text_renderer.h"
#include "framework/ui/app_base.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

constexpr uint32_t kUIShuttingDown = 0xFF0010F6u;
constexpr int32_t kStringFieldWidth = 120;
// A text line that measures taller is cut to this height.
constexpr int32_t kTextLineHighest = 500;
constexpr int32_t kTabKey = 9;
constexpr int32_t kEnterKey = 13;
constexpr int32_t kEscapeKey = 27;
// What ends a variable's name after its marker.
constexpr const char16_t* kNameDelimiters = u" (<>=-/?~@#^&!.,;':\"\\[]{}+)*%\t\n\r";
constexpr const char16_t* kBlanks = u"\t \n\r";

// Not owned: the setter only stores the pointer, so the object has to outlive its use by the
// panes.
CScriptInputServices* g_input_services = nullptr;

// Works on a copy, because MakeLower changes the string in place.
vCString Lowered(const vCString& text) {
  vCString lowered = text;
  lowered.MakeLower();
  return lowered;
}

// The index of the line's first "$$", -1 for none.
int32_t FindMarker(const vCString& line) {
  // The bound keeps the pair inside the line, so an empty line or a single character gives -1.
  // "Age $$age" gives 4.
  for (int32_t i = 0; i + 1 < line.GetLength(); ++i) {
    if (line[i] == u'$' && line[i + 1] == u'$') return i;
  }
  return -1;
}

// The row's entry index, kept in the widget's first user word.
int32_t EntryOf(const CWidget* widget) { return static_cast<int32_t>(widget->GetUserData(0)); }

}  // namespace

void SetScriptInputServices(CScriptInputServices* services) { g_input_services = services; }
CScriptInputServices* GetScriptInputServices() { return g_input_services; }

CTN3ScriptInputPane::CTN3ScriptInputPane() : input_data_(vCString(), vCArray<void*>()) {
  paneId = kScriptInputPaneId;
  titleStringId = -1;
  hasButtonBar = 1;
  modal = 1;
  deleteWhenClosed = 1;
}

// The pane owns the value controls, so they are destroyed here if nothing did so earlier; a second
// call finds the lists empty.
CTN3ScriptInputPane::~CTN3ScriptInputPane() { ClearInputRows(); }

ResultCode CTN3ScriptInputPane::OnMessage(uint32_t message, vCCmdTarget*, int32_t, int32_t, int32_t) {
  if (message == kUIShuttingDown) {
    // The rows' controls go with the widgets they sit on.
    ClearInputRows();
    DestroyWidgets();
  }
  return kResultSuccess;
}

ResultCode CTN3ScriptInputPane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  // The two numbers are the halves of a pointer to the request, so both zero means there is none.
  if (setup_value == 0 && setup_record == 0) return kResultBadParameter;
  const auto* record = SetupRecord<const CTN3ScriptInputPaneData>(setup_value, setup_record);
  if (record == nullptr) return kResultBadParameter;
  // The text and the list of pointers are copied, so the request need not outlive this call. The
  // variables behind the pointers are not copied and still belong to the script.
  input_data_.text = record->text;
  input_data_.items.SetCount(0);
  for (int32_t i = 0; i < record->items.count; ++i) {
    if (input_data_.items.Add(record->items.data[i]) != kResultSuccess) return kResultOutOfMemory;
  }
  if (const ResultCode parsed = ParseInputSpec(&input_data_); parsed != kResultSuccess) return parsed;
  (void)BuildInputRows();
  // A row that cannot be built is left out and does not fail Setup.
  return kResultSuccess;
}

// Takes "Name: $$user (required)" apart into the label "Name:" and the variable "user" and drops
// the rest. Labels and names are added in pairs, so an index fits both lists. It succeeds even
// when no line is kept; the pane then has no rows.
ResultCode CTN3ScriptInputPane::ParseInputSpec(const CTN3ScriptInputPaneData* record) {
  if (record == nullptr) return kResultBadParameter;
  const vCString blanks(kBlanks);
  const vCString text = record->text.Trimmed(blanks);
  labels_.SetCount(0);
  variable_names_.SetCount(0);
  vCArray<vCString> lines;
  // Text with CR LF is split at the line feed, and the carriage return left on each line goes with
  // the trimmed blanks. Only text without a line feed is split at carriage returns.
  const char16_t separator = text.FindOneOf(vCString(u"\n")) >= 0 ? u'\n' : u'\r';
  if (text.IsEmpty() || text.SplitByChar(lines, separator) <= 0 || lines.count == 0) return kResultBadParameter;
  const vCString delimiters(kNameDelimiters);
  for (int32_t i = 0; i < lines.count; ++i) {
    const vCString line = lines.data[i].Trimmed(blanks);
    const int32_t at = FindMarker(line);
    vCString head = at >= 0 ? line.Left(at) : line;
    vCString tail = at >= 0 ? line.Mid(at + 2, line.GetLength() - at - 2) : vCString();
    head.TrimSet(blanks);
    tail.TrimSet(blanks);
    // Whatever follows the name on the line is not shown.
    const int32_t stop = tail.FindOneOf(delimiters);
    // In "Total $$(x)" the delimiter comes first, so the name is empty and "Total" is kept as
    // plain text.
    const vCString name = stop >= 0 ? tail.Left(stop) : tail;
    if (!name.IsEmpty()) {
      // A line whose variable is not in the request is dropped together with its label.
      if (FindVariable(name, record) == nullptr) continue;
      if (labels_.Add(head) != kResultSuccess || variable_names_.Add(name) != kResultSuccess) {
        // The label may have been added and the name not; cutting back to the names keeps the two
        // lists in step.
        labels_.SetCount(variable_names_.count);
        return kResultOutOfMemory;
      }
    } else if (!head.IsEmpty()) {
      // The empty name keeps the lists in step and marks the line as plain text for
      // BuildInputRows.
      if (labels_.Add(head) != kResultSuccess || variable_names_.Add(vCString()) != kResultSuccess) {
        labels_.SetCount(variable_names_.count);
        return kResultOutOfMemory;
      }
    }
  }
  return kResultSuccess;
}

// Compares names without regard to case and returns the first match, so of two variables with the
// same name the later is never reached. A null record means the pane's own copy. The pointer
// returned is borrowed from the list.
void* CTN3ScriptInputPane::FindVariable(const vCString& name, const CTN3ScriptInputPaneData* record) const {
  if (record == nullptr) record = &input_data_;
  CScriptInputServices* services = GetScriptInputServices();
  if (services == nullptr) return nullptr;
  const vCString wanted = Lowered(name);
  for (int32_t i = 0; i < record->items.count; ++i) {
    void* item = record->items.data[i];
    if (item == nullptr) continue;
    if (Lowered(services->GetItemName(item)) == wanted) return item;
  }
  return nullptr;
}

ResultCode CTN3ScriptInputPane::BuildInputRows() {
  // Starts from nothing, so a second build does not add to the rows of the first.
  ClearInputRows();
  if (labels_.count == 0 || contentWidget == nullptr) return kResultBadParameter;
  CScriptInputServices* services = GetScriptInputServices();
  // The top of the next row. The helpers move it on only when their row was made, so a failed row
  // leaves no gap; an entry row 30 high takes it from 5 to 40.
  int32_t y = 5;
  for (int32_t i = 0; i < labels_.count; ++i) {
    if (variable_names_.data[i].IsEmpty()) {
      (void)AddTextLine(i, &y);
      continue;
    }
    void* variable = FindVariable(variable_names_.data[i]);
    if (variable == nullptr || services == nullptr) continue;
    const int32_t kind = services->GetItemKind(variable);
    // A variable of a kind not named here gets no row, and WriteValues leaves it as it was.
    if (kind == kScriptInputReal || kind == kScriptInputInt || kind == kScriptInputString) {
      (void)AddEntryRow(i, variable, kind, &y);
    } else if (kind == kScriptInputFlag) {
      (void)AddToggleRow(i, variable, &y);
    }
  }
  (void)contentWidget->SetHeight(y, 0);
  (void)SetSize(-1, -1, 0, 0);
  return kResultSuccess;
}

bool CTN3ScriptInputPane::AddTextLine(int32_t entry, int32_t* y) {
  CTxWidget* line = CTxWidget::New(kScriptInputTextLineId, nullptr, nullptr);
  if (line == nullptr) return false;
  if (contentWidget->AddChild(line, 0) != kResultSuccess) {
    // A line the content did not take is still ours to destroy.
    line->destroy(1);
    return false;
  }
  (void)line->MakeLastChild(0);
  (void)line->SetText(labels_.data[entry], 1, 0);
  // Measured at the line's own width, where a long text wraps. A height of 640 is cut to 500, and
  // the next row starts 502 further down.
  int32_t height = line->GetTextRenderer().MeasureHeight(labels_.data[entry], line->GetWidth());
  if (height > kTextLineHighest) height = kTextLineHighest;
  (void)line->SetHeight(height, 0);
  (void)line->SetPosition(line->GetPosition().x, *y, 0);
  *y += height + 2;
  return true;
}

// Makes a row from its resource and puts an edit control on the field area inside it. Once the
// content has the row, failures remove it through DeleteChild, after the edit on it is destroyed.
// The value shown is the variable's current text.
bool CTN3ScriptInputPane::AddEntryRow(int32_t entry, void* variable, int32_t kind, int32_t* y) {
  CWidget* row = NewWidget(kScriptInputEntryRowId, nullptr, nullptr);
  if (row == nullptr) return false;
  if (contentWidget->AddChild(row, 0) != kResultSuccess) {
    row->destroy(1);
    return false;
  }
  // The children keep the rows' order.
  (void)row->MakeLastChild(0);
  CWidget* area = row->FindById(kScriptInputFieldId);
  if (area == nullptr) {
    (void)contentWidget->DeleteChild(row, 0);
    return false;
  }
  // Set before the label is laid out, since the label's place and room come from this width.
  if (kind == kScriptInputString) (void)area->SetWidth(kStringFieldWidth, 0);
  (void)area->SetUserData(0, entry, 0);
  auto* edit = new CTN3TextEdit();
  if (edit == nullptr) {
    (void)contentWidget->DeleteChild(row, 0);
    return false;
  }
  CTxEdWidget* field = nullptr;
  // The entry is asked for only after Attach has succeeded, and the edit joins the list last, so
  // on failure the list does not hold it.
  if (edit->Attach(area, this, 0, 0, -1) != kResultSuccess || (field = edit->GetEntry()) == nullptr ||
      value_controls_.Add(edit) != kResultSuccess) {
    edit->destroy(1);
    (void)contentWidget->DeleteChild(row, 0);
    return false;
  }
  if (text_fields_.Add(field) != kResultSuccess) {
    // The edit is in the list by now and has to leave it before it is destroyed, or ClearInputRows
    // would destroy it again.
    value_controls_.RemoveAt(value_controls_.count - 1);
    edit->destroy(1);
    (void)contentWidget->DeleteChild(row, 0);
    return false;
  }
  (void)edit->ApplyShade(shade);
  // The second argument separates the numeric kinds, 0 for whole numbers and 1 for reals; a string
  // field gets neither call.
  if (kind == kScriptInputInt) field->SetNumeric(1, 0);
  if (kind == kScriptInputReal) field->SetNumeric(1, 1);
  (void)field->SetText(GetScriptInputServices()->GetItemText(variable), 1, 0);
  // The handler is static, so the pane goes along as its context.
  field->SetKeyDownHandler(&CTN3ScriptInputPane::OnInputFieldKey, this);
  // The pane's frame and content pass the keys down to it.
  field->AddEventMask(field->GetEventMask(), 1);

  if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(kScriptInputLabelId))) {
    // With a row of 300 and a field of 120, the label starts at 135 and has 155 of room, which
    // leaves 10 free at the right.
    const int32_t room = row->GetWidth() - area->GetWidth() - 25;
    (void)label->SetPosition(area->GetWidth() + 15, label->GetPosition().y, 0);
    if (room > 0) (void)label->SetWidth(room, 0);
    (void)label->SetText(labels_.data[entry], 1, 0);
    // A long label gets smaller, by at most six sizes and never below 9.
    CTextRenderer& renderer = label->GetTextRenderer();
    float size = label->GetPointSize();
    if (size <= 0.0f) size = static_cast<float>(label->GetPixelSize());
    // From 14 the sizes 14 down to 10 are measured, and if none fits the label gets 9. From 20 the
    // six tries end with 15, and the label gets 14 unmeasured.
    for (int32_t step = 0; step < 6 && size >= 10.0f; ++step) {
      renderer.pixel_size = 0;
      renderer.point_size = size;
      if (renderer.MeasureWidth(labels_.data[entry]) <= room) break;
      size -= 1.0f;
    }
    (void)label->SetPointSize(size, 1, 0);
    const int32_t rounded = static_cast<int32_t>(std::lround(size));
    int32_t top = label->GetPosition().y;
    // Smaller text is set lower in the row. The size is rounded first, so 10.5 counts as 11 and
    // gives 13; from 14 up the label keeps its place.
    if (rounded == 9 || rounded == 10) top = 14;
    if (rounded == 11 || rounded == 12) top = 13;
    if (rounded == 13) top = 11;
    (void)label->SetPosition(label->GetPosition().x, top, 0);
  }
  (void)row->SetPosition(row->GetPosition().x, *y, 0);
  *y += row->GetHeight() + 5;
  return true;
}

// Builds a row for a flag. A variable's text that reads as a nonzero number switches the toggle
// on, so "2" shows as on and is written back as "1" after OK.
bool CTN3ScriptInputPane::AddToggleRow(int32_t entry, void* variable, int32_t* y) {
  CWidget* row = NewWidget(kScriptInputToggleRowId, nullptr, nullptr);
  if (row == nullptr) return false;
  if (contentWidget->AddChild(row, 0) != kResultSuccess) {
    row->destroy(1);
    return false;
  }
  // The children keep the rows' order.
  (void)row->MakeLastChild(0);
  auto* toggle = new CTN4ToggleControl();
  if (toggle == nullptr) {
    (void)contentWidget->DeleteChild(row, 0);
    return false;
  }
  // The label keeps its frame: the text is fitted into it.
  toggle->SetLabelMode(0);
  // The toggle sits on the row itself, so the row carries the entry index; in an entry row the
  // field area does. WriteValues reads it from the control's widget either way.
  if (toggle->Attach(row, this, 0, 0, -1) != kResultSuccess || value_controls_.Add(toggle) != kResultSuccess) {
    toggle->destroy(1);
    (void)contentWidget->DeleteChild(row, 0);
    return false;
  }
  (void)toggle->ApplyShade(shade);
  (void)row->SetUserData(0, entry, 0);
  if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(CTN4ToggleControl::kLabelId))) {
    (void)label->SetText(labels_.data[entry], 0, 0);
    FitWidgetText(label, 0, 14.0f, 10.0f);
  }
  (void)toggle->SetState(GetScriptInputServices()->GetItemText(variable).ToInt() != 0 ? 1 : 0, 0);
  (void)row->SetPosition(row->GetPosition().x, *y, 0);
  *y += row->GetHeight() + 5;
  return true;
}

// Destroys the controls before the widgets they sit on. text_fields_ only borrows its widgets, so
// it is just emptied, which also keeps OnInputFieldKey from reaching a field that is gone.
void CTN3ScriptInputPane::ClearInputRows() {
  for (int32_t i = 0; i < value_controls_.count; ++i) {
    if (value_controls_.data[i] != nullptr) value_controls_.data[i]->destroy(1);
  }
  value_controls_.SetCount(0);
  text_fields_.SetCount(0);
  // Once the widgets are gone there is nothing more to take down.
  if (contentWidget != nullptr) {
    while (contentWidget->GetChildCount() > 0) (void)contentWidget->DeleteChildAt(0, 0);
  }
}

ResultCode CTN3ScriptInputPane::OnShown() {
  // Starts in the first entry field with its text selected, so typing replaces the value. Toggles
  // are not in this list, so a pane with toggles alone sets no focus here.
  if (text_fields_.count > 0) {
    text_fields_.data[0]->SetFocus(1);
    if (auto* field = dynamic_cast<CTxEdWidget*>(text_fields_.data[0])) (void)field->SelectAll(1);
  }
  return kResultSuccess;
}

int32_t CTN3ScriptInputPane::OnInputFieldKey(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* pane = static_cast<CTN3ScriptInputPane*>(context);
  if (key == kTabKey) {
    if (out != nullptr) *out = widget;
    const vCArray<CWidget*>& fields = pane->text_fields_;
    int32_t at = -1;
    for (int32_t i = 0; i < fields.count; ++i) {
      if (fields.data[i] == widget) at = i;
    }
    // A field that is not in the list has no neighbour to go to, so the key ends here.
    if (at < 0) return 0;
    CAppBase* app = GetApp();
    const bool back = app != nullptr && app->IsShiftDown() != 0;
    // Wraps at both ends: with three fields, Tab on 2 goes to 0, and Shift+Tab on 0 gives (0 + 3 -
    // 1) % 3 = 2. Adding the count keeps the remainder from going negative.
    const int32_t next = back ? (at + fields.count - 1) % fields.count : (at + 1) % fields.count;
    // A single field is its own neighbour and keeps its focus and selection.
    if (fields.data[next] != widget) {
      fields.data[next]->SetFocus(1);
      if (auto* field = dynamic_cast<CTxEdWidget*>(fields.data[next])) (void)field->SelectAll(1);
    }
    return 0;
  }
  if (key == kEnterKey || key == kEscapeKey) {
    // The edit ends; a further Enter or Escape at the root ends the pane.
    if (out != nullptr) *out = widget;
    if (pane->rootWidget != nullptr) pane->rootWidget->SetFocus(1);
    return 0;
  }
  // Keys not handled above go to the field's own handling.
  return widget->OnKeyDown(out, key);
}

// Copies what the controls show into the script's variables. It may run only while the script
// still waits, because the variables are looked up through pointers the script owns; OnEndRequest
// sees to that.
void CTN3ScriptInputPane::WriteValues() {
  CScriptInputServices* services = GetScriptInputServices();
  if (services == nullptr) return;
  for (int32_t i = 0; i < value_controls_.count; ++i) {
    CTN3Control* control = value_controls_.data[i];
    CWidget* widget = control != nullptr ? control->GetWidget() : nullptr;
    if (widget == nullptr) continue;
    // The index was stored when the row was built; the range check keeps a widget with another
    // number from reading past the names.
    const int32_t entry = EntryOf(widget);
    if (entry < 0 || entry >= variable_names_.count) continue;
    void* variable = FindVariable(variable_names_.data[entry]);
    if (variable == nullptr) continue;
    // The kind is asked for again and decides which control type is expected; a control of another
    // type is passed over.
    const int32_t kind = services->GetItemKind(variable);
    if (kind == kScriptInputFlag) {
      if (auto* toggle = dynamic_cast<CTN4ToggleControl*>(control))
        (void)services->SetItemText(variable, vCString(toggle->GetState() != 0 ? u"1" : u"0"));
    } else if (kind == kScriptInputReal || kind == kScriptInputInt || kind == kScriptInputString) {
      if (auto* edit = dynamic_cast<CTN3TextEdit*>(control)) {
        vCString text;
        edit->GetText(text);
        (void)services->SetItemText(variable, text);
      }
    }
  }
}

// Gives the front script only while it waits for a pane. It is asked for anew at each use and not
// stored, since the script can stop while the pane is open.
CScriptManager* CTN3ScriptInputPane::WaitingScript() const {
  CTN3UIManager* ui = GetOwner();
  CScriptManager* script = ui != nullptr ? ui->GetFrontScriptManager() : nullptr;
  return script != nullptr && script->GetState() == kScriptWaitingForPane ? script : nullptr;
}

ResultCode CTN3ScriptInputPane::OnEndRequest(int64_t result) {
  // The variables live only as long as the script waits for the pane: a
  // script stopped meanwhile has freed them.
  if (CScriptManager* script = WaitingScript()) {
    // The values go in before the wait ends, so the script finds them when it runs on.
    if (result == kPaneResultOK) WriteValues();
    script->EndInputWait(result == kPaneResultOK ? 1 : 0);
  }
  // Comes after the wait has been ended: a script still waiting when OnClosed runs would be told 0
  // even after an OK.
  const ResultCode dismissed = Dismiss(0, 1, result);
  // Dismissed here: the base has nothing more to do.
  return dismissed == kResultSuccess ? kResultHandled : dismissed;
}

ResultCode CTN3ScriptInputPane::OnClosed() {
  // A pane taken down without an answer (the program closing its panes)
  // stops the script rather than leave it waiting for ever.
  if (CScriptManager* script = WaitingScript()) script->EndInputWait(0);
  return kResultSuccess;
}
