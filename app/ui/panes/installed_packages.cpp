/*
 * Lists the installed packages from their record files, shows the chosen one's header and log, and
 * removes it once the user agrees. BuildList makes a row for each readable record and stores the
 * record's path as the row's name; ShowDetails and RemoveSelected open the record again through
 * that path. The selection lives in the rows themselves, as user data 0, which ShowDetails sets
 * and GetSelectedRow reads. Removal takes two passes through RemoveSelected: the first opens a
 * question, and the answer comes back through OnMessage and starts the second.
 */
#include "app/ui/panes/installed_packages.h"

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/package_removal.h"
#include "app/ui/panes/package_installer.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace installed_packages;

constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr int32_t kMinimumHeight = 300;
constexpr uint32_t kQuestionText = 0xB2D0605Du;
constexpr int32_t kNotNowButton = static_cast<int32_t>(0xB2D05E0Eu);
constexpr uint32_t kNotRemoved = 0xB2D0605Eu;
constexpr uint32_t kCloseLabel = 0xB2D06051u;
constexpr uint32_t kLogGroup = 0xB2D06043u;
constexpr uint32_t kLogFile = 0xB2D06044u;
constexpr int32_t kFileIndent = 10;
constexpr uint32_t kDarkRow = 0xFF000000u;
constexpr uint32_t kLightRow = 0xFFFFFFFFu;
constexpr uint32_t kChosenLight = 0xFFC8DCF4u;
constexpr uint32_t kChosenDark = 0xFF284870u;

}  // namespace

CTN3InstalledPackages::CTN3InstalledPackages() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  hasButtonBar = 1;
  buttonBarButtons = 1;  // the OK button closes; Remove joins it
  resizable = 1;
  minContentHeight = kMinimumHeight;
  deleteWhenClosed = 1;
}

// Freeing these arrays does not delete the row widgets, which belong to the row container.
CTN3InstalledPackages::~CTN3InstalledPackages() {
  rows_.Free();
  details_.Free();
}

ResultCode CTN3InstalledPackages::Build(int32_t, int32_t) {
  CWidget* content = Content();
  CWidget* left = content != nullptr ? content->FindById(kLeftBlock) : nullptr;
  CWidget* right = content != nullptr ? content->FindById(kRightBlock) : nullptr;
  CWidget* list = left != nullptr ? left->FindById(kPackageList) : nullptr;
  row_container_ = list != nullptr ? list->FindById(kRowContainer) : nullptr;
  details_view_ = right != nullptr ? right->FindById(kDetailsView) : nullptr;
  details_list_ = details_view_ != nullptr ? details_view_->FindById(kDetailsList) : nullptr;
  CWidget* left_bar = left != nullptr ? left->FindById(kListScrollBar) : nullptr;
  CWidget* right_bar = right != nullptr ? right->FindById(kDetailsScrollBar) : nullptr;
  // Each lookup above passes a missing parent on as null, so this one test covers the whole chain,
  // list and details_view_ included.
  if (row_container_ == nullptr || details_list_ == nullptr || left_bar == nullptr || right_bar == nullptr)
    return kResultCreateFailed;
  list_bar_ = AddScrollBar(left_bar, list, row_container_, 0);
  details_bar_ = AddScrollBar(right_bar, details_view_, details_list_, 0);
  if (list_bar_ == nullptr || details_bar_ == nullptr) return kResultCreateFailed;
  // Remove starts inactive; BuildList turns it on once there is at least one row.
  if (CTN3Control* remove = AddSection(1, kRemoveButton, kRemoveButton, 1, -1)) (void)remove->SetActive(0, 1, 0);
  if (auto* close = dynamic_cast<CTN3PushButton*>(FindControl(kPaneOkButtonId)))
    (void)close->SetLabel(LoadAppString(kCloseLabel), 0);
  return kResultSuccess;
}

// A failed BuildList does not stop the pane from opening: with no row to show, ShowDetails hides
// the right block.
ResultCode CTN3InstalledPackages::Setup(int32_t, int32_t, int32_t, int32_t) {
  (void)BuildList();
  return ShowDetails(GetRowAt(0), 0);
}

void CTN3InstalledPackages::OnContentResized(int32_t, int32_t) {
  if (list_bar_ != nullptr) list_bar_->UpdateLayout();
  if (details_bar_ != nullptr) details_bar_->UpdateLayout();
}

// The code returned tells only whether the record folder was found and read; a single record that
// cannot be read or shown is skipped. After a folder failure the rest still runs, leaving an empty
// list with Remove inactive.
ResultCode CTN3InstalledPackages::BuildList() {
  if (row_container_ == nullptr) return kResultCreateFailed;
  (void)row_container_->DeleteAllChildren(0);
  // The old rows have just been deleted with the container's children, so these pointers must go
  // before anything searches the array.
  rows_.Free();
  vCFolderRef folder;
  ResultCode found = GetInstalledRecordFolder(&folder);
  vCArray<vCFRef*> files;
  if (found == kResultSuccess) found = EnumerateFolder(folder, &files, nullptr);
  int32_t y = 0;
  for (int32_t i = 0; i < files.count; ++i) {
    vCFRef* file = files.data[i];
    vCString name;
    vCFile stream;
    // Only the name is needed for the list, so the other parts of the record are not asked for.
    const bool read = file != nullptr && stream.Open(file, kFileAccessRead) == kResultSuccess &&
                      CTN3PackageFile::ReadInstalledRecord(&stream, &name, nullptr, nullptr, nullptr, nullptr) ==
                          kResultSuccess;
    CCoWidget* row = read ? NewCoWidget(kRow, nullptr, nullptr) : nullptr;
    auto* text = row != nullptr ? dynamic_cast<CTxWidget*>(row->FindById(kRowText)) : nullptr;
    auto* button = text != nullptr ? new CTN5BorderlessButton() : nullptr;
    // The button exists only if the row and its text do, so a null button covers every earlier
    // failure. Whatever was made is destroyed here, as neither has been handed on yet.
    if (button == nullptr || button->Attach(row, this, 0, 0, kRow) != kResultSuccess) {
      if (button != nullptr) button->destroy(1);
      if (row != nullptr) row->destroy(1);
      continue;
    }
    // RowOfButton finds the row of a click by comparing the sender with this object.
    row->SetUserObject(0, button);
    row->SetName(file->GetPath());
    const vCString shown = name.IsEmpty() ? file->ExtractName() : name;
    (void)text->SetText(shown, 1, 0);
    // The height is measured at the text's present width, so a long name makes a taller row. With
    // the text at y 5 and 32 high, the row is 5 + 32 + 7 = 44 high and the next one starts 45
    // further down.
    const int32_t height = text->GetTextRenderer().MeasureHeight(shown, text->GetWidth());
    (void)text->SetHeight(height, 0);
    (void)row->SetHeight(text->GetPosition().y + height + 7, 0);
    row->SetColour(shade != 0 ? kDarkRow : kLightRow, 0);
    SetWidgetColourBlackWhite(text, shade != 0 ? 1 : 0);
    (void)row->SetPosition(0, y, 0);
    if (row_container_->AddChild(row, 0) != kResultSuccess) continue;
    row->AddEventMask(row->GetEventMask(), 1);
    // rows_ and the container must hold the same rows, so a row that cannot be recorded is taken
    // out again. y has not moved yet, and the next row takes its place.
    if (rows_.Add(row) != kResultSuccess) {
      (void)row_container_->DeleteChild(row, 0);
      continue;
    }
    y += row->GetHeight() + 1;
  }
  // The enumerated file references are owned here, and freeing the array alone would not delete
  // them.
  for (int32_t i = 0; i < files.count; ++i) delete files.data[i];
  files.Free();
  (void)row_container_->SetHeight(y, 0);
  if (list_bar_ != nullptr) list_bar_->UpdateLayout();
  if (CTN3Control* remove = FindControl(kRemoveButton)) (void)remove->SetActive(rows_.count > 0 ? 1 : 0, 1, 1);
  return found;
}

// Null when no row is marked, as in a freshly built list before ShowDetails has succeeded.
CWidget* CTN3InstalledPackages::GetSelectedRow() const {
  for (int32_t i = 0; i < rows_.count; ++i) {
    if (rows_.data[i]->GetUserData(0) == 1) return rows_.data[i];
  }
  return nullptr;
}

// The row must come from rows_, or be null to hide the right block. The rows are marked only after
// the record has been read, so on a failure the earlier marking stays, and with it the row that
// Remove acts on.
ResultCode CTN3InstalledPackages::ShowDetails(CWidget* row, int32_t redraw) {
  CWidget* content = Content();
  CWidget* right = content != nullptr ? content->FindById(kRightBlock) : nullptr;
  if (right == nullptr) return kResultCreateFailed;
  if (row == nullptr) {
    right->SetVisible(0, redraw);
    return kResultSuccess;
  }
  right->SetVisible(1, 0);
  vCFile stream;
  const vCFRef record(row->GetName());
  ResultCode code = stream.Open(&record, kFileAccessRead);
  if (code != kResultSuccess) return code;
  details_.Free();
  if (details_list_ != nullptr) {
    (void)details_list_->DeleteAllChildren(0);
    (void)details_list_->SetY(0, 0);
    (void)details_list_->SetHeight(0, 0);
  }
  vCString name;
  vCString author;
  vCString description;
  CImage* icon = nullptr;
  vCArray<vCString> entries;
  code = CTN3PackageFile::ReadInstalledRecord(&stream, &name, &author, &description, &icon, &entries);
  if (code != kResultSuccess) {
    // The icon is destroyed on this path too, since reading may have made it before failing.
    if (icon != nullptr) icon->destroy(1);
    entries.Free();
    return code;
  }
  const int32_t top = LayoutPackageHeader(right, icon, name, author, description, shade, 1);
  if (icon != nullptr) icon->destroy(1);
  if (details_view_ != nullptr) {
    // The lower edge is taken before the view moves, so that it stays put whatever the header's
    // height. A view at y 120 and 300 high ends at 420; a header reaching 150 leaves it 270 high.
    const int32_t bottom = details_view_->GetPosition().y + details_view_->GetHeight();
    (void)details_view_->SetY(top, 0);
    if (bottom > top) (void)details_view_->SetHeight(bottom - top, 0);
  }
  for (int32_t i = 0; i < entries.count; ++i) {
    const vCString& entry = entries.data[i];
    if (entry.IsEmpty()) continue;
    vCString text;
    int32_t indent = 0;
    // An entry starting with '>' is a group heading, shown without that sign. The others are split
    // at '|', and only the second part is used, indented under the heading. Empty entries were
    // skipped above, so reading the first character is valid.
    if (entry[0] == u'>') {
      text = LoadAppString(kLogGroup) + entry.Right(entry.GetLength() - 1);
    } else {
      vCString planned;
      vCString written;
      (void)entry.Split(planned, written, vCString(u"|"));
      text = LoadAppString(kLogFile, 0) + PackagePathFileName(written);
      indent = kFileIndent;
    }
    if (AddPackageLogLine(details_list_, text, indent, shade) != nullptr) (void)details_.Add(text);
  }
  entries.Free();
  if (details_bar_ != nullptr) details_bar_->UpdateLayout();
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* each = rows_.data[i];
    // Every row is visited, not just the new one, so that the earlier choice loses its mark and
    // colour.
    const bool chosen = each == row;
    (void)each->SetUserData(0, chosen ? 1 : 0, 0);
    if (auto* coloured = dynamic_cast<CCoWidget*>(each))
      coloured->SetColour(chosen ? (shade != 0 ? kChosenDark : kChosenLight) : (shade != 0 ? kDarkRow : kLightRow), 0);
  }
  if (redraw != 0 && rootWidget != nullptr) rootWidget->InvalidateFrame(1);
  return kResultSuccess;
}

// With confirmed 0 this only asks; with any other value it removes. The marked row is looked up
// afresh in both passes, so the answer applies to the row marked when it arrives.
ResultCode CTN3InstalledPackages::RemoveSelected(int32_t confirmed) {
  CWidget* row = GetSelectedRow();
  if (row == nullptr) return kResultSuccess;
  CTN3UIManager* ui = GetOwner();
  if (confirmed == 0) {
    if (ui == nullptr) return kResultSuccess;
    CTN3YesNoDialogSetup setup;
    setup.title_string_id = kRemoveQuestion;
    setup.message_text = LoadAppString(kQuestionText);
    // In the loaded text '@' marks a line break.
    setup.message_text.ReplaceChar(u'@', u'\n');
    setup.first_button_label = kRemoveButton;
    setup.second_button_label = kNotNowButton;
    setup.target = this;
    // The address of the local setup travels as two 32-bit halves and is valid only until this
    // function returns.
    const int64_t address = ParamFromPointer(&setup);
    return ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
  }
  vCArray<CTN3UIManager::CollectionRescan> kinds;
  const vCFRef record(row->GetName());
  const ResultCode removed = RemoveInstalledPackage(record, &kinds);
  if (removed != kResultSuccess) {
    // After a failure the list is not rebuilt, so the row stays marked and can be tried again.
    // After a success BuildList deletes the rows, and the row pointer above must not be used any
    // more.
    ReportError(removed, LoadAppString(kNotRemoved));
  } else {
    (void)BuildList();
    (void)ShowDetails(GetRowAt(0), 0);
  }
  // Files deleted by a removal that then failed are gone all the same.
  if (ui != nullptr && kinds.count > 0) ui->RescanCollections(kinds);
  if (rootWidget != nullptr) rootWidget->InvalidateFrame(1);
  return kResultSuccess;
}

CWidget* CTN3InstalledPackages::RowOfButton(const vCCmdTarget* sender) const {
  // A null sender ends the search at once, so it cannot match a row whose user object is null.
  for (int32_t i = 0; i < rows_.count && sender != nullptr; ++i) {
    if (rows_.data[i]->GetUserObject(0) == sender) return rows_.data[i];
  }
  return nullptr;
}

ResultCode CTN3InstalledPackages::OnButton(CTN3Control* control, Point) {
  if (control != nullptr && control->GetControlId() == kRemoveButton) {
    (void)RemoveSelected(0);
    return kResultHandled;
  }
  return kResultSuccess;
}

ResultCode CTN3InstalledPackages::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                            int32_t set) {
  // A click from anything but a row's button goes on to the base class.
  if (message == pane_msg::kControlClicked) {
    if (CWidget* row = RowOfButton(sender)) {
      (void)ShowDetails(row, 1);
      return kResultHandled;
    }
  }
  if (message == 0xFF00113Du) {
    const auto* dialog = dynamic_cast<const CTN5Pane*>(sender);
    // The dialog is known by the title that RemoveSelected gave it, and 1 is the answer that
    // removes. Other answers, and other dialogs, change nothing.
    if (dialog != nullptr && dialog->titleStringId == kRemoveQuestion && JoinParam(low, high) == 1)
      (void)RemoveSelected(1);
    return kResultSuccess;
  }
  return CTN5Pane::OnMessage(message, sender, low, high, set);
}
