/*
 * Asks for a name and a category and turns them into a file reference in that category's folder,
 * which the target receives once the dialog has closed. Setup copies the request and fills the
 * controls; an OK passes through OnEndRequest to ValidateItemName, which leaves the reference in
 * pending_ and may put a question to the user that keeps the dialog open. The answer arrives in
 * OnMessage and either confirms and ends the dialog again or drops the reference. OnDismissed
 * keeps the result for OnClosed, which sends the file only for an OK with a reference pending.
 */
#include "app/ui/panes/add_to_category_dialog.h"

#include <cmath>

#include "app/document/resource_collection.h"
#include "app/ui/controls/control.h"
#include "app/ui/controls/popup_list.h"
#include "app/ui/controls/text_edit.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/resource_pane.h"
#include "app/ui/panes/string_prompt.h"
#include "app/ui/panes/yes_no_dialog.h"
#include "app/ui/ui_manager.h"
#include "framework/core/error_report.h"
#include "framework/core/text_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/text_edit_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/widget.h"

namespace {

using namespace add_to_category;

constexpr CommandId kShowStringPrompt = 0xB2DFA1C6u;
constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr uint32_t kDefaultNameText = 0xB2D06019u;
constexpr uint32_t kNoPlaceText = 0xB2D05EF7u;
constexpr uint32_t kNoFileNameText = 0xB2D06140u;
constexpr uint32_t kCategoryNotAddedText = 0xB2D05EE8u;
constexpr uint32_t kExistsText = 0xB2D0613Du;
constexpr uint32_t kNameTakenText = 0xB2D06139u;
constexpr uint32_t kElsewhereText = 0xB2D05FF0u;
constexpr uint32_t kNameRefusedText = 0xB2D0613Bu;
constexpr int32_t kReplaceLabel = static_cast<int32_t>(0xB2D05FDAu);
constexpr int32_t kAddHereLabel = static_cast<int32_t>(0xB2D0613Eu);
constexpr int32_t kNotNowLabel = static_cast<int32_t>(0xB2D05E0Eu);
constexpr int32_t kOkLabel = static_cast<int32_t>(0xB2D05E0Fu);
constexpr float kLabelMinimumSize = 10.0f;

const vCString& NameBlanks() {
  static const vCString blanks(u"\t \n\r");
  return blanks;
}

// These are trimmed off the name without a word to the user; what remains inside it is judged by
// LeadsOutOfFolder.
const vCString& NameEndCharacters() {
  static const vCString characters(u"\\/:*?<>\"|");
  return characters;
}

// A name the file system would take as another folder or as none.
bool LeadsOutOfFolder(const vCString& name) {
  // Starts as true, so an empty name is refused along with "." and "..". One other character
  // clears it: ".a" passes this part of the test.
  bool dots_only = true;
  for (int32_t i = 0; i < name.GetLength(); ++i) {
    if (resource_pane::IsForbiddenNameCharacter(name[i])) return true;
    if (name[i] != u'.') dots_only = false;
  }
  return dots_only;
}

bool IsExcluded(const vCArray<int32_t>& keys, int32_t key) {
  for (int32_t i = 0; i < keys.count; ++i) {
    if (keys.data[i] == key) return true;
  }
  return false;
}

}  // namespace

CTN4AddToCategoryDialog::CTN4AddToCategoryDialog() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  hasOptionsButton = 1;
  // The answer goes as the dialog closes, not a fade later.
  animate = 0;
}

CTN4AddToCategoryDialog::~CTN4AddToCategoryDialog() { DropPendingFile(); }

// May be called with nothing pending, since delete accepts null. Clearing the pointer keeps a
// later call, such as the destructor's, from freeing the reference twice.
void CTN4AddToCategoryDialog::DropPendingFile() {
  delete pending_;
  pending_ = nullptr;
}

CTxEdWidget* CTN4AddToCategoryDialog::GetNameEntry() const {
  return field_ != nullptr ? field_->GetEntry() : nullptr;
}

ResultCode CTN4AddToCategoryDialog::Build(int32_t, int32_t) {
  CWidget* root = contentWidget != nullptr ? contentWidget : rootWidget;
  if (root == nullptr) return kResultCreateFailed;
  popup_ = AddPopupList(root->FindById(kCategoryPopupId), kCategoryListId, kCategoryPopupId);
  // A layout without the name field still builds: field_ stays null and ValidateItemName reports
  // it later. A field that is there but cannot be made into a text entry fails the build.
  if (CWidget* widget = root->FindById(kNameFieldId)) {
    field_ = AddTextEntry(widget, kNameFieldId, &CTN4AddToCategoryDialog::OnEntryKey);
    if (field_ == nullptr) return kResultCreateFailed;
  }
  for (const int32_t id : {kCategoryLabelId, kNameLabelId}) {
    if (auto* label = dynamic_cast<CTxWidget*>(root->FindById(id))) {
      (void)textWidgets.Add(label);
      FitWidgetText(label, 0, -1.0f, kLabelMinimumSize);
    }
  }
  return kResultSuccess;
}

ResultCode CTN4AddToCategoryDialog::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  // A dialog already on screen keeps its request, so a second one cannot change the list and name
  // under the user.
  if (IsShown()) return kResultHandled;
  const auto* record = SetupRecord<const CTN4AddToCategorySetup>(setup_value, setup_record);
  if (record == nullptr) return kResultCreateFailed;
  // Later steps read this copy and not the caller's record. The collection in it is still only a
  // pointer, so it has to live until OnClosed is done.
  const ResultCode copied = setup_.Assign(*record);
  if (copied != kResultSuccess) return copied;
  FreeDialogDataArray(customData);
  for (int32_t i = 0; i < setup_.dialog_data.count; ++i) (void)AddDialogData(customData, setup_.dialog_data.data[i]);
  // Leftovers of an earlier request must go: a confirmed_ still set would let the next OK through
  // without validation.
  DropPendingFile();
  result_ = -1;
  confirmed_ = 0;

  vCString proposed = setup_.item_name;
  if (proposed.IsEmpty() && setup_.collection != nullptr) proposed = LoadAppString(kDefaultNameText);
  if (!setup_.name.IsEmpty()) (void)SetTitle(setup_.name);
  (void)FillCategoryList(-1, 0);
  vCString first = setup_.category_name;
  if (first.IsEmpty() && setup_.collection != nullptr) setup_.collection->GetName(first);
  // The first entry is chosen before the search by text, whose outcome is ignored, so the search
  // does not have to succeed for a choice to be made.
  if (popup_ != nullptr) {
    (void)popup_->SelectIndex(0, 0);
    if (!first.IsEmpty()) (void)popup_->SelectByText(first, 0);
  }
  if (CTxEdWidget* entry = GetNameEntry()) (void)entry->SetText(proposed, 1, 0);
  UpdateControls();
  return kResultSuccess;
}

ResultCode CTN4AddToCategoryDialog::OnShown() {
  if (CTxEdWidget* entry = GetNameEntry()) {
    // With the whole proposed name selected, the first key typed replaces it.
    entry->SetFocus(1);
    entry->SelectAll(1);
  }
  return kResultSuccess;
}

// Refills the popup from the collection. A key of -1 selects nothing, which Setup uses because it
// makes its own choice afterwards.
ResultCode CTN4AddToCategoryDialog::FillCategoryList(int32_t key, int32_t redraw) {
  CTextList* list = popup_ != nullptr ? popup_->GetTextList() : nullptr;
  if (list == nullptr) return kResultSuccess;
  list->Clear();
  if (CTN3ResourceCollection* collection = setup_.collection) {
    const int32_t count = collection->GetCategoryCount();
    for (int32_t i = 0; i < count; ++i) {
      CTN3ResourceCategory* category = collection->GetCategoryAt(i);
      if (category == nullptr) continue;
      const int32_t category_key = category->GetKey();
      // Skipped categories make list positions differ from collection positions: with keys 10, 20
      // and 30 and 10 as the own category, list entry 0 is key 20. The key is therefore stored as
      // the entry's value, and ChosenCategory looks the category up by it.
      if (category_key == setup_.own_category || IsExcluded(setup_.excluded_categories, category_key)) continue;
      (void)list->AddEntry(category->GetPathText(), category_key);
    }
  }
  if (key != -1) (void)popup_->SelectByValue(key);
  if (redraw != 0 && rootWidget != nullptr) (void)rootWidget->Refresh();
  return kResultSuccess;
}

CTN3ResourceCategory* CTN4AddToCategoryDialog::ChosenCategory() const {
  CTextList* list = popup_ != nullptr ? popup_->GetTextList() : nullptr;
  if (list == nullptr || setup_.collection == nullptr) return nullptr;
  const int32_t index = popup_->GetCurrentIndex();
  if (index < 0 || index >= list->GetCount()) return nullptr;
  return setup_.collection->FindCategoryByKey(list->GetValue(index));
}

ResultCode CTN4AddToCategoryDialog::MakeItemFileRef(const vCString& name, vCFRef* out) {
  if (out == nullptr) return kResultBadParameter;
  CTN3ResourceCategory* category = ChosenCategory();
  // Falls back to the collection's first category when none is chosen. ValidateItemName has
  // already turned that case away before it calls here.
  if (category == nullptr && setup_.collection != nullptr && setup_.collection->GetCategoryCount() > 0)
    category = setup_.collection->GetCategoryAt(0);
  vCFolderRef* folder = category != nullptr ? category->GetFolder(1) : nullptr;
  if (folder == nullptr) {
    out->Clear();
    return kResultBadParameter;
  }
  // The extension is joined on as it stands, with no dot put in between, so the setup must supply
  // one if it is wanted.
  vCString file_name(name);
  file_name += setup_.extension;
  folder->MakeChildRef(file_name, *out);
  // On failure the reference is cleared as well as the error returned, so no half-built path is
  // left in the caller's object.
  if (!out->HasPath() || out->GetFileName().IsEmpty()) {
    out->Clear();
    return kResultBadParameter;
  }
  return kResultSuccess;
}

void CTN4AddToCategoryDialog::Ask(int32_t title, vCString message, int32_t yes_label, int32_t no_label,
                                  int32_t one_button) {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return;
  CTN3YesNoDialogSetup question;
  // The title does double duty: OnMessage recognises by it which question an answer belongs to.
  question.title_string_id = title;
  // An "@" in the text marks a line break. The message is taken by value so that it can be changed
  // here.
  message.Replace(vCString(u"@"), vCString(u"\r"));
  question.message_text = message;
  question.first_button_label = yes_label;
  question.second_button_label = no_label;
  question.hide_second_button = one_button;
  question.target = this;
  // The question lives on this stack frame, so the command has to take what it needs from it
  // before it returns.
  const int64_t address = ParamFromPointer(&question);
  (void)ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
}

// Returns kResultHandled when a question was opened, which holds the dialog open, and
// kResultSuccess otherwise. After a reported error pending_ is null, so the close that follows
// sends nothing to the target.
ResultCode CTN4AddToCategoryDialog::ValidateItemName() {
  DropPendingFile();
  CTextList* list = popup_ != nullptr ? popup_->GetTextList() : nullptr;
  if (list == nullptr) return kResultSuccess;
  if (field_ == nullptr || setup_.collection == nullptr) {
    ReportError(kResultResourceNotFound, LoadAppString(kNoPlaceText));
    return kResultSuccess;
  }
  const int32_t index = popup_->GetCurrentIndex();
  // An index of -1 gets past this test and is caught by the next one, as ChosenCategory returns
  // null for it.
  if (index >= list->GetCount()) return kResultSuccess;
  CTN3ResourceCategory* category = ChosenCategory();
  if (category == nullptr) {
    ReportError(kResultResourceNotFound, LoadAppString(kNoPlaceText));
    return kResultSuccess;
  }

  vCString name;
  field_->GetText(name);
  // Blanks go first, so that in "Leaf? " the question mark stands at the end when the second trim
  // runs.
  name.TrimSet(NameBlanks());
  name.TrimSet(NameEndCharacters());
  if (name.IsEmpty()) {
    vCString detail = LoadAppString(kNoFileNameText, 0);
    detail += name;
    detail += LoadAppString(kNoFileNameText, 1);
    ReportError(kResultBadParameter, detail);
    return kResultSuccess;
  }
  if (LeadsOutOfFolder(name)) {
    // Nothing is pending yet and OnMessage ignores answers under this title, so the one button
    // only closes the notice and the user can correct the name.
    Ask(kNameTakenTitle, LoadAppString(kNameRefusedText), kOkLabel, -1, 1);
    return kResultHandled;
  }
  auto* file = new vCFRef();
  if (file == nullptr) return kResultSuccess;
  if (MakeItemFileRef(name, file) != kResultSuccess) {
    delete file;
    ReportError(kResultResourceNotFound, LoadAppString(kNoPlaceText));
    return kResultSuccess;
  }
  // The dialog owns the reference from here on. It is stored before any question is asked, because
  // the answer is accepted only while a file is pending.
  pending_ = file;
  if (category->FindItem(name) == nullptr) return kResultSuccess;
  // The category already has an item of this name. If its file is not in the chosen folder, adding
  // it here is offered; if it is and replacing may be confirmed, that is asked; otherwise the name
  // is refused. After a refusal the reference stays pending, but the next OK drops it before
  // validating again, and a cancel is stopped by the result test in OnClosed.
  if (!file->Exists()) {
    Ask(kElsewhereTitle, LoadAppString(kElsewhereText), kAddHereLabel, kNotNowLabel, 0);
  } else if (setup_.confirm_replace != 0) {
    // The text comes in two parts, with the file name set between them.
    vCString message = LoadAppString(kExistsText, 0);
    message += file->ExtractName();
    message += LoadAppString(kExistsText, 1);
    Ask(kReplaceTitle, message, kReplaceLabel, kNotNowLabel, 0);
  } else {
    Ask(kNameTakenTitle, LoadAppString(kNameTakenText), kOkLabel, -1, 1);
  }
  return kResultHandled;
}

ResultCode CTN4AddToCategoryDialog::AskForNewCategory() {
  CTN3UIManager* ui = GetOwner();
  if (ui == nullptr) return kResultSuccess;
  CAppBase* app = GetApp();
  // Without an app object the prompt gets the point -1, -1.
  const Point pointer = app != nullptr ? app->GetCursorPosition() : Point{-1, -1};
  CTN3StringPromptSetup prompt(kNewCategoryTitle, pointer, LoadAppString(kDefaultNameText), -1, vCString(), -1);
  (void)AddDialogData(prompt.custom_data, CTN4DialogCustomData(kCustomDataPurpose, kNewCategoryTitle, -1));
  const int64_t address = ParamFromPointer(&prompt);
  return ui->ExecuteCommand(kShowStringPrompt, ParamLow(address), ParamHigh(address), this, 0);
}

ResultCode CTN4AddToCategoryDialog::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                              int32_t set) {
  if (message == CStringPrompt::kConfirmed) {
    const auto* answer = PointerFromParam<const StringPromptAnswer>(low, high);
    const CTN4DialogCustomData* purpose =
        answer != nullptr ? FindCommandParameter(answer->custom_data, kCustomDataPurpose) : nullptr;
    // Other prompts may answer with the same message. Only the one tagged in AskForNewCategory,
    // with the same title and -1 joined into one value, is taken as a new category.
    if (purpose == nullptr || purpose->value != JoinParam(kNewCategoryTitle, -1)) return kResultSuccess;
    CTN3ResourceCollection* collection = setup_.collection;
    if (collection == nullptr) return kResultSuccess;
    // GetOrAddCategory does not say whether it added anything, so the counts are compared: from 5
    // to 6 means that index 5 is the new one.
    const int32_t before = collection->GetCategoryCount();
    const ResultCode made = collection->GetOrAddCategory(answer->text, 0);
    if (made != kResultSuccess) {
      ReportError(made, LoadAppString(kCategoryNotAddedText));
      return kResultSuccess;
    }
    // A new category joins at the end; one there already is found by name.
    const int32_t count = collection->GetCategoryCount();
    CTN3ResourceCategory* added =
        count > before ? collection->GetCategoryAt(count - 1) : collection->FindCategoryByName(answer->text);
    (void)FillCategoryList(added != nullptr ? added->GetKey() : -1, 1);
    return kResultSuccess;
  }
  if (message == CTN3YesNoDialog::kAnswerMessage) {
    const auto* question = dynamic_cast<const CTN5Pane*>(sender);
    if (question == nullptr) return kResultSuccess;
    const int32_t title = question->titleStringId;
    if (title != kReplaceTitle && title != kElsewhereTitle) return kResultSuccess;
    if (JoinParam(low, high) == CTN3YesNoDialog::kAnswerFirst && pending_ != nullptr) {
      // Must be set before EndWithResult, because the new OK comes back through OnEndRequest and
      // would otherwise be validated again and raise the same question.
      confirmed_ = 1;
      (void)EndWithResult(kPaneResultOK);
    } else {
      // Any other answer only drops the file; the dialog is not ended, so another name or category
      // can be tried.
      DropPendingFile();
    }
    return kResultSuccess;
  }
  return CTN5Pane::OnMessage(message, sender, low, high, set);
}

int32_t CTN4AddToCategoryDialog::OnEntryKey(void* context, CWidget* widget, CWidget** out, int32_t key) {
  auto* dialog = static_cast<CTN4AddToCategoryDialog*>(context);
  // 13 is Enter and 27 is Escape; other keys go on to the widget's own handling.
  if (key != 13 && key != 27) return widget->OnKeyDown(out, key);
  // Filled in before the dialog ends; after that call neither the widget nor the dialog is
  // touched.
  if (out != nullptr) *out = widget;
  (void)dialog->EndWithResult(key == 13 ? kPaneResultOK : kPaneResultCancel);
  return 0;
}

// A cancel passes without any check of the name. A confirmation counts for one OK only and is
// cleared as it is used.
ResultCode CTN4AddToCategoryDialog::OnEndRequest(int64_t result) {
  if (result != kPaneResultOK) return kResultSuccess;
  if (confirmed_ != 0) {
    confirmed_ = 0;
    return kResultSuccess;
  }
  return ValidateItemName();
}

ResultCode CTN4AddToCategoryDialog::OnDismissed(int64_t result) {
  result_ = result;
  return kResultSuccess;
}

ResultCode CTN4AddToCategoryDialog::OnClosed() {
  if (pending_ == nullptr || result_ != kPaneResultOK) return kResultSuccess;
  if (setup_.collection != nullptr) {
    // The chosen category becomes the collection's current one before the target hears of the
    // file.
    if (CTN3ResourceCategory* category = ChosenCategory()) (void)setup_.collection->SetCurrentCategory(category->GetPathText());
  }
  if (target != nullptr) {
    // The reference is deleted right after the call, so the target must copy it while handling the
    // message. The setup goes along as the sender, which lets the target see which request is
    // being answered.
    const int64_t address = ParamFromPointer(pending_);
    (void)target->HandleMessage(kFileChosen, &setup_, ParamLow(address), ParamHigh(address), 1);
  }
  DropPendingFile();
  return kResultSuccess;
}

ResultCode CTN4AddToCategoryDialog::OnOptionsButton(CTN3Control* control, int64_t) {
  CTextList* list = LoadTextList(kPaneMenuId, nullptr, nullptr, nullptr);
  if (list == nullptr) return kResultCreateFailed;
  ShowMenuAtCorner(list, kPaneMenuId, control != nullptr ? control->GetWidget() : nullptr, nullptr, this);
  return kResultSuccess;
}

ResultCode CTN4AddToCategoryDialog::OnMenuChoice(int32_t text_list_id, int64_t value) {
  // Choices from other menus are left alone; one from this menu is reported as handled even if the
  // entry does nothing here.
  if (text_list_id != kPaneMenuId) return kResultSuccess;
  if (static_cast<int32_t>(value) == kNewCategoryEntry) (void)AskForNewCategory();
  return kResultHandled;
}
