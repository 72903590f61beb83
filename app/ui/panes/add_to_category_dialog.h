#pragma once
// CTN4AddToCategoryDialog (pane 150900, "CID_ShowAddItemToCategory"): the
// modal dialog with which a pane, control or manager stores a new item of a
// resource collection (a gradient, a swatch collection, a canvas preset, a
// stencil, ...) or moves one. The asker fills a CTN4AddToCategorySetup
// (ui_setup_records.h) and runs the command with itself as target; the user
// chooses one of the collection's categories (or makes a new one from the
// pane menu) and types a name. On OK the asker hears 0xFF00106A with the
// dialog's copy of the set-up as sender and, as parameter, the new item's
// file: the category's own folder joined with the name and the set-up's
// extension. The dialog writes no file; the asker writes into the one it is
// handed during the call.
//
// The name loses blanks and line ends and then the characters \ / : * ? < >
// " | at both ends. A name still holding one of those (or a control
// character), or made of dots only, would lead the file out of the
// category's folder: it is refused with a notice and the dialog stays open.
// An empty name, or a category or file that cannot be had, is reported and
// the dialog closes without handing anything over. A name the category lists
// already asks first: replace it (or, when the set-up forbids replacing, a
// notice and the dialog stays), or, when the listed item lies in another
// folder, whether to add the new one beside it.
//
// Main thread only.
#include <cstdint>

#include "app/ui/panes/pane.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/path.h"

class CTN3PopupListControl;
class CTN3ResourceCategory;
class CTN3TextEdit;
class CTxEdWidget;

namespace add_to_category {
inline constexpr int32_t kPaneId = 150900;
inline constexpr int32_t kCategoryPopupId = 150905;
inline constexpr int32_t kCategoryListId = 150906;
inline constexpr int32_t kPaneMenuId = 150908;
inline constexpr int32_t kCategoryLabelId = 150909;
inline constexpr int32_t kNameLabelId = 150910;
inline constexpr int32_t kNameFieldId = 150911;
// The pane menu's entry that makes a new category.
inline constexpr int32_t kNewCategoryEntry = static_cast<int32_t>(0xB2D05F16u);
// The answer to the asker.
inline constexpr uint32_t kFileChosen = 0xFF00106Au;
// The titles of the questions and notices, by which their answers are told
// apart.
inline constexpr int32_t kReplaceTitle = static_cast<int32_t>(0xB2D0613Cu);
inline constexpr int32_t kNameTakenTitle = static_cast<int32_t>(0xB2D06138u);
inline constexpr int32_t kElsewhereTitle = static_cast<int32_t>(0xB2D05FEFu);
inline constexpr int32_t kNewCategoryTitle = static_cast<int32_t>(0xB2D0613Fu);
}  // namespace add_to_category

class CTN4AddToCategoryDialog : public CTN5Pane {
 public:
  CTN4AddToCategoryDialog();
  ~CTN4AddToCategoryDialog() override;

  // The category pop-up and the name field; 24 when the name field cannot
  // be made, a missing pop-up is skipped.
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  // The answers of the new category's prompt and of the questions.
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  // Copies the set-up record: the title, the categories, the one chosen at
  // first (by name without regard to case, else the first) and the proposed
  // name. 24 without a record, 2 while shown already.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // The keyboard into the name field, all of it selected.
  ResultCode OnShown() override;
  // OK goes through ValidateItemName: 2 keeps the dialog open.
  ResultCode OnEndRequest(int64_t result) override;
  ResultCode OnDismissed(int64_t result) override;
  // After OK with a file: the category becomes the collection's current one
  // and the target hears 0xFF00106A.
  ResultCode OnClosed() override;
  // The pop-up's choice changes nothing until OK.
  ResultCode OnOptionsButton(CTN3Control* control, int64_t parameter) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // The collection's categories in its order, less the excluded ones and a
  // moved item's own; the entry of the key (-1: none) selected. 0.
  ResultCode FillCategoryList(int32_t key, int32_t redraw);
  // 0: the dialog may close (with a pending file, which OK hands over, or
  // without one after a report); 2: it stays open (a question or notice is
  // showing).
  ResultCode ValidateItemName();
  // The file of the name in the chosen category (else the collection's
  // first), its folder made when missing: 0, or 6 with the reference
  // cleared.
  ResultCode MakeItemFileRef(const vCString& name, vCFRef* out);
  // The prompt for a new category's name, at the pointer.
  ResultCode AskForNewCategory();

  const CTN4AddToCategorySetup& GetSetup() const { return setup_; }
  const vCFRef* GetPendingFile() const { return pending_; }
  CTN3PopupListControl* GetCategoryPopup() const { return popup_; }
  CTN3TextEdit* GetNameField() const { return field_; }
  CTxEdWidget* GetNameEntry() const;
  // The category of the pop-up's current entry, or null.
  CTN3ResourceCategory* ChosenCategory() const;

 private:
  static int32_t OnEntryKey(void* dialog, CWidget* widget, CWidget** out, int32_t key);
  void DropPendingFile();
  // The question or notice with its title, message and buttons ("@" a line
  // break in the message).
  void Ask(int32_t title, vCString message, int32_t yes_label, int32_t no_label, int32_t one_button);

  CTN4AddToCategorySetup setup_;
  CTN3PopupListControl* popup_ = nullptr;  // in the pane's controls
  CTN3TextEdit* field_ = nullptr;          // in the pane's controls
  vCFRef* pending_ = nullptr;              // owned
  int64_t result_ = -1;
  int32_t confirmed_ = 0;  // a yes to the question: OK without a second check
};
