/*
 * Shows the content of a package as groups and files with check marks, installs the files left
 * checked and logs the progress. Setup reads the package and BuildRows fills the list; Install
 * turns the unchecked files into exclusions and hands them to the package, whose notifications
 * come back through OnMessage as log lines and an end. The field state_ moves from choosing to
 * installing to finished and decides what the two buttons do. The list area is shared: the rows
 * must be deleted before log lines go into it. The header, log line and text file functions keep
 * no state of their own.
 */
#include "app/ui/panes/package_installer.h"

#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_utils.h"
#include "framework/core/mem_file.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_scaling.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace package_installer;

constexpr CommandId kShowYesNoDialog = 0xB2DFA1CAu;
constexpr int32_t kMinimumHeight = 300;
constexpr uint32_t kInstallLabel = 0xB2D0603Bu;
constexpr uint32_t kNotNowLabel = 0xB2D05E0Eu;
constexpr uint32_t kCloseLabel = 0xB2D06051u;
constexpr uint32_t kSaveLogLabel = 0xB2D06041u;
constexpr uint32_t kUntitled = 0xB2D06019u;
constexpr uint32_t kAuthorLine = 0xB2D0603Cu;
// A text of four parts: one before the first number, one between the numbers, and two endings, of
// which part 2 is for a count of one and part 3 for other counts.
constexpr uint32_t kChosenCount = 0xB2D0603Du;
constexpr uint32_t kInstallingText = 0xB2D0603Eu;
constexpr uint32_t kNothingChosen = 0xB2D0603Fu;
constexpr uint32_t kFinishedText = 0xB2D06040u;
constexpr uint32_t kInstallFailed = 0xB2D06471u;
constexpr uint32_t kLogGroup = 0xB2D06043u;
constexpr uint32_t kLogFile = 0xB2D06044u;
constexpr uint32_t kReadFailed = 0xB2D06470u;
constexpr uint32_t kTooNew = 0xB2D06124u;
constexpr uint32_t kLogNotChosen = 0xB2D05EEFu;
constexpr uint32_t kLogNotSaved = 0xB2D06483u;
constexpr uint32_t kDarkGroupRow = 0xFF000000u;
constexpr uint32_t kDarkFileRow = 0xFF303030u;
// Log lines of files are set in by 10 and those with the second text part by 15, so both stand out
// from the group lines at 0.
constexpr int32_t kFileIndent = 10;
constexpr int32_t kRenamedIndent = 15;

// User values are 64 bits wide and the rows store 32-bit numbers in them, so the low half is the
// whole value.
int32_t Value(const CWidget* row, int32_t index) { return ParamLow(row->GetUserData(index)); }

// A negative number is shown as 0. Cast as it is, -1 would print as 4294967295.
vCString Decimal(int32_t value) { return StringFromNumber(static_cast<uint32_t>(value < 0 ? 0 : value)); }

void PaintText(CWidget* widget, int32_t shade) { SetWidgetColourBlackWhite(widget, shade != 0 ? 1 : 0); }

// A text block's text laid out at its width: the block takes the text's
// height and 7 more.
void FitBlockToText(CWidget* block, CTxWidget* text, const vCString& shown) {
  // The height depends on the width, since text wraps, so the width must be final before this
  // call. With the text at y 3 and a measured height of 20, the block becomes 30 high.
  const int32_t height = text->GetTextRenderer().MeasureHeight(shown, text->GetWidth());
  (void)text->SetHeight(height, 0);
  (void)block->SetHeight(text->GetPosition().y + height + 7, 0);
}

}  // namespace

// Stacks icon, names and description from the top and returns the y below the last one shown,
// where the caller puts what follows. A part that is hidden takes no space. Without content the
// answer is 0.
int32_t LayoutPackageHeader(CWidget* content, const CImage* icon, const vCString& name, const vCString& author,
                            const vCString& description, int32_t shade, int32_t exact_icon) {
  if (content == nullptr) return 0;
  int32_t y = 0;
  if (auto* box = dynamic_cast<CImWidget*>(content->FindById(kIcon))) {
    bool shown = false;
    // With exact_icon set, an icon is taken only if it has the size of the box, and is then
    // copied. Otherwise an icon of another size is scaled to fit.
    if (icon != nullptr && icon->HasPixels() != 0 &&
        (exact_icon == 0 || (icon->GetWidth() == box->GetWidth() && icon->GetHeight() == box->GetHeight()))) {
      // The box may not have an image yet, and sizing it is the chance to get one. The image is
      // tested again afterwards, because that can leave it null.
      if (box->GetImage() == nullptr) (void)box->OnSized();
      CImage* source = const_cast<CImage*>(icon);
      shown = box->GetImage() != nullptr && (exact_icon != 0 ? CopyImageOverlap(box->GetImage(), source)
                                                             : ResampleImage(box->GetImage(), source)) == kResultSuccess;
    }
    box->SetVisible(shown ? 1 : 0, 0);
    // A hidden icon leaves y at 0, so the names move up to the top of the content.
    if (shown) y = box->GetPosition().y + box->GetHeight();
  }
  if (CWidget* names = content->FindById(kNames)) {
    (void)names->SetY(y, 0);
    if (auto* text = dynamic_cast<CTxWidget*>(names->FindById(kName))) {
      (void)text->SetText(name.IsEmpty() ? LoadAppString(kUntitled) : name, 1, 0);
      PaintText(text, shade);
    }
    // Part 0 of the text is the lead-in and part 1 takes the place of an author who is not given.
    if (auto* text = dynamic_cast<CTxWidget*>(names->FindById(kAuthor))) {
      (void)text->SetText(LoadAppString(kAuthorLine, 0) + (author.IsEmpty() ? LoadAppString(kAuthorLine, 1) : author),
                          1, 0);
      PaintText(text, shade);
    }
    y = names->GetPosition().y + names->GetHeight();
  }
  if (CWidget* block = content->FindById(kDescriptionBlock)) {
    auto* text = dynamic_cast<CTxWidget*>(block->FindById(kDescription));
    // An empty description hides the block and leaves y as it was, so the next part closes up to
    // the names.
    block->SetVisible(description.IsEmpty() || text == nullptr ? 0 : 1, 0);
    if (!description.IsEmpty() && text != nullptr) {
      (void)block->SetY(y, 0);
      (void)text->SetText(description, 1, 0);
      PaintText(text, shade);
      // The block must get its new height before y is taken from it, or a long description would
      // run into what follows.
      FitBlockToText(block, text, description);
      y = block->GetPosition().y + block->GetHeight();
    }
  }
  return y;
}

// Adds one line at the bottom of the content and makes the content taller by it. Null comes back
// for an empty text, a line without its text widget, or a child that could not be added.
CWidget* AddPackageLogLine(CWidget* content, const vCString& text, int32_t indent, int32_t shade) {
  if (content == nullptr || text.IsEmpty()) return nullptr;
  CCoWidget* line = NewCoWidget(kLogLine, nullptr, nullptr);
  auto* shown = line != nullptr ? dynamic_cast<CTxWidget*>(line->FindById(kLogText)) : nullptr;
  if (shown == nullptr) {
    // The line has no parent at this point, so nothing else would delete it.
    if (line != nullptr) line->destroy(1);
    return nullptr;
  }
  (void)shown->SetWidth(shown->GetWidth() - indent, 0);
  (void)shown->SetX(shown->GetPosition().x + indent, 0);
  (void)shown->SetText(text, 1, 0);
  PaintText(shown, shade);
  // Measured after the indent has narrowed the text: a line of 200 with an indent of 10 wraps at
  // 190 and may need more height.
  FitBlockToText(line, shown, text);
  // The height of the content doubles as the place for the next line. A caller starting a log must
  // therefore set it to 0 first, as DeleteRows does.
  const int32_t y = content->GetHeight();
  (void)line->SetPosition(0, y, 0);
  if (content->AddChild(line, 0) != kResultSuccess) return nullptr;
  (void)content->SetHeight(y + line->GetHeight(), 0);
  return line;
}

// Builds the whole text in memory as 16-bit characters with a carriage return and line feed after
// each line, and then writes it in one go. An error while building returns before the target is
// touched.
ResultCode WritePackageTextFile(const vCFPath& target, const vCArray<vCString>& lines) {
  vCMemFile bytes;
  ResultCode code = kResultSuccess;
  for (int32_t i = 0; i < lines.count && code == kResultSuccess; ++i) {
    const vCString& line = lines.data[i];
    for (int32_t c = 0; c < line.GetLength() && code == kResultSuccess; ++c)
      code = bytes.WriteUInt16(static_cast<uint16_t>(line[c]));
    if (code == kResultSuccess) code = bytes.WriteUInt16(u'\r');
    if (code == kResultSuccess) code = bytes.WriteUInt16(u'\n');
  }
  // Writing left the position at the end, so the buffer goes back to its start before its content
  // is passed on.
  if (code == kResultSuccess) code = bytes.Rewind();
  if (code == kResultSuccess) code = WriteFileReplacing(target, bytes);
  return code;
}

CTN3PackageInstaller::CTN3PackageInstaller() {
  paneId = kPaneId;
  titleStringId = kPaneId;
  hasButtonBar = 1;
  // Without a close button the user leaves through the two buttons, so OnEndRequest can hold the
  // pane open during an installation.
  hasCloseButton = 0;
  resizable = 1;
  minContentHeight = kMinimumHeight;
  deleteWhenClosed = 1;
  // Enter installs, and closes once the installation is done.
  modal = 1;
}

CTN3PackageInstaller::~CTN3PackageInstaller() {
  // The package is owned by the pane. The entries of rows_ point to children of the list content,
  // so freeing the array drops the pointers and not the widgets.
  if (package_ != nullptr) package_->destroy(1);
  rows_.Free();
  log_.Free();
}

// Finds the widgets of the list once and keeps them for the later methods. Missing button labels
// are tolerated, but a missing list or scroll bar fails the build.
ResultCode CTN3PackageInstaller::Build(int32_t, int32_t) {
  CWidget* content = Content();
  if (content == nullptr) return kResultCreateFailed;
  if (auto* install = dynamic_cast<CTN3PushButton*>(FindControl(kPaneOkButtonId)))
    (void)install->SetLabel(LoadAppString(kInstallLabel), 0);
  if (auto* later = dynamic_cast<CTN3PushButton*>(FindControl(kPaneCancelButtonId)))
    (void)later->SetLabel(LoadAppString(kNotNowLabel), 0);
  CWidget* frame = content->FindById(kListFrame);
  list_view_ = frame != nullptr ? frame->FindById(kListView) : nullptr;
  list_content_ = list_view_ != nullptr ? list_view_->FindById(kListContent) : nullptr;
  CWidget* bar = frame != nullptr ? frame->FindById(kScrollBar) : nullptr;
  // A list content can only have been found through a list view, so this check covers both, and
  // Setup can size list_view_ without testing it.
  if (list_content_ == nullptr || bar == nullptr) return kResultCreateFailed;
  scroll_bar_ = AddScrollBar(bar, list_view_, list_content_, 0);
  return scroll_bar_ != nullptr ? kResultSuccess : kResultCreateFailed;
}

ResultCode CTN3PackageInstaller::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  // State, log, rows and package are reset together, so a second setup does not show anything from
  // the package before.
  state_ = kChoosing;
  not_installable_ = 0;
  log_.Free();
  DeleteRows();
  if (package_ != nullptr) package_->destroy(1);
  package_ = new CTN3PackageFile();
  // The two numbers together carry the address of the file reference to open. A null reference is
  // reported as a failed read, without a path in the text.
  const vCFRef* path = SetupRecord<vCFRef>(setup_value, setup_record);
  const ResultCode read =
      package_ == nullptr ? kResultOutOfMemory : path == nullptr ? kResultBadParameter : package_->ReadPackageFile(*path);
  // The failure is told here and success is returned. The null package_ is the sign by which
  // OnShown then closes the pane.
  if (read != kResultSuccess) {
    if (package_ != nullptr) package_->destroy(1);
    package_ = nullptr;
    vCString text = LoadAppString(kReadFailed);
    if (path != nullptr) text = FileMessageText(text, path->GetPath());
    ReportError(kResultCreateFailed, text);
    return kResultSuccess;
  }
  // From here on the package reports its progress to this pane, where OnMessage receives it.
  package_->SetNotificationTarget(this);
  // A package of a later version keeps its header on show, but BuildRows leaves the list empty and
  // the install button goes inactive.
  if (package_->GetVersion() > package_file::kCurrentVersion) {
    not_installable_ = 1;
    ReportError(kResultBadParameter, FileMessageText(LoadAppString(kTooNew), path->GetPath()));
  }
  CWidget* content = Content();
  int32_t y = LayoutPackageHeader(content, package_->GetIcon(), package_->GetName(), package_->GetAuthor(),
                                  package_->GetDescription(), shade, 0);
  if (CWidget* status = content->FindById(kStatusBlock)) {
    (void)status->SetY(y, 0);
    if (CWidget* text = status->FindById(kStatus)) SetWidgetColourBlackWhite(text, shade != 0 ? 1 : 0);
    y = status->GetPosition().y + status->GetHeight();
  }
  if (CWidget* frame = content->FindById(kListFrame)) {
    // The lower edge of the list stays where it is and the upper edge gives way to the header.
    // With y 100 and height 300 the edge is at 400; a header that ends at 160 leaves a height of
    // 240.
    const int32_t bottom = frame->GetPosition().y + frame->GetHeight();
    (void)frame->SetY(y, 0);
    // If the header reaches past the lower edge, the old heights stay, since a height of zero or
    // less could not be laid out.
    if (bottom - y > 0) {
      (void)frame->SetHeight(bottom - y, 0);
      (void)list_view_->SetHeight(bottom - y, 0);
      if (CWidget* bar = frame->FindById(kScrollBar)) (void)bar->SetHeight(bottom - y, 0);
    }
  }
  // The rows come after the sizing, because laying them out also updates the scroll bar against
  // the height of the view.
  BuildRows();
  if (CTN3Control* install = FindControl(kPaneOkButtonId)) (void)install->SetActive(not_installable_ == 0 ? 1 : 0, 1, 0);
  return kResultSuccess;
}

// Closes a pane whose package could not be read. Setup leaves this step to the moment the pane is
// shown.
ResultCode CTN3PackageInstaller::OnShown() {
  if (package_ == nullptr) (void)Dismiss(0, 1, kPaneResultCancel);
  return kResultSuccess;
}

void CTN3PackageInstaller::OnContentResized(int32_t, int32_t) {
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
}

// Empties the list and puts it back to height 0 and the top. Both matter beyond the rows: log
// lines are placed at the content's height, so a leftover height would leave a gap above the log.
void CTN3PackageInstaller::DeleteRows() {
  if (list_content_ != nullptr) {
    (void)list_content_->DeleteAllChildren(0);
    (void)list_content_->SetHeight(0, 0);
    (void)list_content_->SetY(0, 0);
  }
  // Deleting the children has left these pointers dangling, so they must go before anything walks
  // the array.
  rows_.Free();
}

// Changes the stored value and the visible mark together. Install reads the value, so a mark
// changed elsewhere would show one thing and install another.
void CTN3PackageInstaller::ShowCheck(CWidget* row, int32_t included) {
  (void)row->SetUserData(kIncludedValue, included, 0);
  if (CWidget* mark = row->FindById(kCheckMark)) mark->SetVisible(included, 0);
}

void CTN3PackageInstaller::BuildRows() {
  DeleteRows();
  // With nothing to list, the scroll bar and status are still brought up to date, and the status
  // then counts zero files.
  if (package_ == nullptr || list_content_ == nullptr || not_installable_ != 0) {
    if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
    UpdateStatus();
    return;
  }
  // Makes one row, for a group when file is -1 and otherwise for a file. The numbers stored are
  // the indexes in the package, not in rows_, so skipped groups and files do not shift them.
  const auto add = [this](int32_t resource, int32_t toggle_id, int32_t text_id, const vCString& text, int32_t group,
                          int32_t file) {
    CCoWidget* row = NewCoWidget(resource, nullptr, nullptr);
    if (row == nullptr) return;
    CWidget* toggle = row->FindById(toggle_id);
    auto* button = new CTN5BorderlessButton();
    auto* toggle_button = toggle != nullptr ? new CTN5BorderlessButton() : nullptr;
    // Slot 0 of the row holds the button over the whole row and slot 1 the one over the check box.
    // RowOfButton relies on these places. A button that cannot be attached is destroyed and its
    // slot stays empty.
    if (button != nullptr && button->Attach(row, this, 0, 0, resource) == kResultSuccess) {
      row->SetUserObject(0, button);
    } else if (button != nullptr) {
      button->destroy(1);
    }
    if (toggle_button != nullptr && toggle_button->Attach(toggle, this, 0, 0, toggle_id) == kResultSuccess) {
      row->SetUserObject(1, toggle_button);
    } else if (toggle_button != nullptr) {
      toggle_button->destroy(1);
    }
    (void)row->SetUserData(kIsGroupValue, file == -1 ? 1 : 0, 0);
    (void)row->SetUserData(kGroupValue, group, 0);
    (void)row->SetUserData(kFileValue, file, 0);
    (void)row->SetUserData(kCollapsedValue, 0, 0);
    // Files and groups start out checked, so installing without a click installs everything
    // listed.
    ShowCheck(row, 1);
    if (auto* label = dynamic_cast<CTxWidget*>(row->FindById(text_id))) {
      (void)label->SetText(text, 1, 0);
      SetWidgetColourBlackWhite(label, shade != 0 ? 1 : 0);
    }
    if (shade != 0) row->SetColour(file == -1 ? kDarkGroupRow : kDarkFileRow, 0);
    if (list_content_->AddChild(row, 0) != kResultSuccess) return;
    row->AddEventMask(row->GetEventMask(), 1);
    if (toggle != nullptr) toggle->AddEventMask(toggle->GetEventMask(), 1);
    // A row that rows_ cannot take is removed from the list again. Left on show, it could be seen
    // but not counted, toggled or excluded.
    if (rows_.Add(row) != kResultSuccess) (void)list_content_->DeleteChild(row, 0);
  };
  for (int32_t g = 0; g < package_->GetGroupCount(); ++g) {
    const CTN3PackageFileGroup* group = package_->GetGroup(g);
    // A group without files gets no row, so ToggleIncluded finds no row for it and refuses its
    // index.
    if (group == nullptr || group->GetFileCount() == 0) continue;
    add(kGroupRow, kGroupToggle, kGroupCaption,
        BuildGroupCaption(group->GetKind(), group->GetToolCommand(), group->GetName()), g, -1);
    for (int32_t f = 0; f < group->GetFileCount(); ++f) {
      const CTN3PackageFileGroupData* file = group->GetFileData(f);
      if (file == nullptr || !file->GetPath().HasPath()) continue;
      add(kFileRow, kFileToggle, kFileText, file->GetPath().ExtractName(), g, f);
    }
  }
  UpdateStatus();
  LayoutRows(0, 0);
}

// Places the visible rows one below the other, starting at index from and leaving those above
// alone. The content takes the height of the result.
void CTN3PackageInstaller::LayoutRows(int32_t from, int32_t redraw) {
  if (list_content_ == nullptr) return;
  int32_t y = 0;
  // Walks back to the nearest visible row above, as the one directly before may be hidden. A row
  // at y 21 with height 20 puts the next at 42; with no visible row above, y stays 0.
  for (int32_t i = from - 1; i >= 0 && i < rows_.count; --i) {
    if (rows_.data[i]->IsVisible() != 0) {
      y = rows_.data[i]->GetPosition().y + rows_.data[i]->GetHeight() + 1;
      break;
    }
  }
  for (int32_t i = from < 0 ? 0 : from; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    // Hidden rows take no space and keep their old position, which is corrected when they are
    // shown and laid out again.
    if (row->IsVisible() == 0) continue;
    (void)row->SetPosition(0, y, 0);
    y += row->GetHeight() + 1;
  }
  (void)list_content_->SetHeight(y, 0);
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
  if (redraw != 0 && rootWidget != nullptr) rootWidget->InvalidateFrame(1);
}

// Opens or folds the group of the given package index, or all groups for -1. File rows are hidden
// and not removed, so their check marks survive and still count in an installation.
ResultCode CTN3PackageInstaller::SetGroupsExpanded(int32_t group, int32_t expanded) {
  int32_t start = 0;
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    if (group != -1 && Value(row, kGroupValue) != group) continue;
    if (Value(row, kIsGroupValue) != 0) {
      (void)row->SetUserData(kCollapsedValue, expanded != 0 ? 0 : 1, 0);
      if (auto* arrow = dynamic_cast<CMaskWidget*>(row->FindById(kGroupArrow))) (void)arrow->SetImageIndex(expanded, 0, 0);
      // The group's own row does not move, so the layout can begin here and leave the groups above
      // untouched.
      start = i;
    } else {
      row->SetVisible(expanded != 0 ? 1 : 0, 0);
    }
  }
  if (group == -1) {
    start = 0;
    // Folding everything can shorten the list a good deal, so it goes back to the top and does not
    // stay scrolled past its end.
    if (list_content_ != nullptr) (void)list_content_->SetY(0, 0);
  }
  LayoutRows(start, 1);
  return kResultSuccess;
}

// Flips one file, or with file -1 a whole group. An index outside the package, or a group that has
// no row, is refused.
ResultCode CTN3PackageInstaller::ToggleIncluded(int32_t group, int32_t file) {
  if (package_ == nullptr || group < 0 || group >= package_->GetGroupCount()) return kResultBadParameter;
  CWidget* group_row = nullptr;
  for (int32_t i = 0; i < rows_.count && group_row == nullptr; ++i) {
    if (Value(rows_.data[i], kGroupValue) == group && Value(rows_.data[i], kIsGroupValue) != 0) group_row = rows_.data[i];
  }
  if (group_row == nullptr) return kResultBadParameter;
  // The new value comes from the group's own mark, and the files follow it whatever they had. With
  // the group checked and its files on, off, on, one click turns all of them off.
  const int32_t flipped = Value(group_row, kIncludedValue) != 0 ? 0 : 1;
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    if (Value(row, kGroupValue) != group) continue;
    if (file == -1) {
      ShowCheck(row, flipped);
    } else if (Value(row, kIsGroupValue) == 0 && Value(row, kFileValue) == file) {
      const int32_t now = Value(row, kIncludedValue) != 0 ? 0 : 1;
      ShowCheck(row, now);
      // Checking a file checks its group too. Unchecking does not work upwards: the group stays
      // checked even when its last file goes.
      if (now != 0) ShowCheck(group_row, 1);
    }
  }
  UpdateStatus();
  if (rootWidget != nullptr) rootWidget->InvalidateFrame(1);
  return kResultSuccess;
}

vCString CTN3PackageInstaller::GetStatusText() const {
  CWidget* content = Content();
  auto* text = content != nullptr ? dynamic_cast<CTxWidget*>(content->FindById(kStatus)) : nullptr;
  vCString out;
  if (text != nullptr) text->GetText(out);
  return out;
}

void CTN3PackageInstaller::UpdateStatus() {
  CWidget* content = Content();
  auto* text = content != nullptr ? dynamic_cast<CTxWidget*>(content->FindById(kStatus)) : nullptr;
  if (text == nullptr) return;
  vCString status;
  if (state_ == kChoosing) {
    int32_t files = 0;
    int32_t included = 0;
    for (int32_t i = 0; i < rows_.count; ++i) {
      // Group rows are passed over, so the numbers are files and a group's own mark does not
      // count.
      if (Value(rows_.data[i], kIsGroupValue) != 0) continue;
      ++files;
      if (Value(rows_.data[i], kIncludedValue) != 0) ++included;
    }
    status = LoadAppString(kChosenCount, 0) + Decimal(included) + LoadAppString(kChosenCount, 1) + Decimal(files) +
             LoadAppString(kChosenCount, files == 1 ? 2 : 3);
  } else if (state_ == kInstalling) {
    // The second part of this text is made by Install before it changes the state, so it is ready
    // the first time this branch runs.
    status = LoadAppString(kInstallingText) + Decimal(installing_count_) + install_count_;
  } else {
    status = LoadAppString(kFinishedText, 0);
  }
  (void)text->SetText(status, 1, 1);
}

// Collects the unchecked files, clears the list for the log and starts the installation. Success
// here means that the package took the call; the closing steps come with the end message, in
// Finish.
ResultCode CTN3PackageInstaller::Install() {
  CTN3UIManager* ui = GetOwner();
  if (package_ == nullptr) return Dismiss(0, 1, kPaneResultCancel);
  // Exclusions name a file by kind, tool, group name and file name, not by index. They are copied
  // out of the rows and the package now, because the rows are deleted further down.
  PackageFileExclusionList exclusions;
  int32_t included = 0;
  for (int32_t i = 0; i < rows_.count; ++i) {
    const CWidget* row = rows_.data[i];
    if (Value(row, kIsGroupValue) != 0) continue;
    if (Value(row, kIncludedValue) != 0) {
      ++included;
      continue;
    }
    const CTN3PackageFileGroup* group = package_->GetGroup(Value(row, kGroupValue));
    const CTN3PackageFileGroupData* file = group != nullptr ? group->GetFileData(Value(row, kFileValue)) : nullptr;
    if (file == nullptr) continue;
    PackageFileExclusion exclusion;
    exclusion.kind = group->GetKind();
    exclusion.tool_command = group->GetToolCommand();
    exclusion.group_name = group->GetName();
    exclusion.file_name = file->GetFileName();
    (void)exclusions.Add(exclusion);
  }
  // With no file checked the pane stays in the choosing state, so the user can dismiss the
  // message, check something and try again.
  if (included == 0) {
    if (ui == nullptr) return kResultSuccess;
    CTN3YesNoDialogSetup setup;
    setup.title_string_id = kNothingMessage;
    setup.message_text = LoadAppString(kNothingChosen);
    setup.first_button_label = static_cast<int32_t>(0xB2D05E0Fu);
    setup.hide_second_button = 1;
    setup.target = this;
    // The setup record is a local whose address goes along as two halves, so it must be read while
    // the command runs.
    const int64_t address = ParamFromPointer(&setup);
    return ui->ExecuteCommand(kShowYesNoDialog, ParamLow(address), ParamHigh(address), this, 0);
  }
  install_count_ = LoadAppString(kChosenCount, 1) + Decimal(included) + LoadAppString(kChosenCount, included == 1 ? 2 : 3);
  // The state changes before the package is called, since OnEndRequest uses it to turn away the
  // buttons, and UpdateStatus to pick its text.
  state_ = kInstalling;
  UpdateStatus();
  // The list content is used for the log from here on, and starts again at height 0.
  DeleteRows();
  for (int32_t id : {kPaneOkButtonId, kPaneCancelButtonId}) {
    if (CTN3Control* button = FindControl(id)) (void)button->SetActive(0, 1, 1);
  }
  const ResultCode installed = package_->InstallPackage(&exclusions, CTN3PackageFile::kInstallFresh);
  if (installed != kResultSuccess) {
    ReportError(installed, FileMessageText(LoadAppString(kInstallFailed), package_->GetPackagePath().GetPath()));
    return Dismiss(0, 1, kPaneResultCancel);
  }
  return kResultSuccess;
}

void CTN3PackageInstaller::ScrollToEnd() {
  if (list_view_ == nullptr || list_content_ == nullptr) return;
  const int32_t view = list_view_->GetHeight();
  const int32_t height = list_content_->GetHeight();
  (void)list_content_->SetY(height > view ? view - height : 0, 0);
  if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
}

// Turns one notification into a line on show and an entry in log_. Type 0 is a group, 1 and 2 are
// files, and the finishing type has a text of its own.
ResultCode CTN3PackageInstaller::AddLogLine(int32_t type, vCCmdTarget* record) {
  vCString text;
  int32_t indent = 0;
  if (type == 0) {
    // The record comes from the sender of a message, so its class is tested before it is read.
    const auto* group = dynamic_cast<const CTN3PackageFileGroup*>(record);
    if (group == nullptr) return kResultBadParameter;
    text = LoadAppString(kLogGroup) + BuildGroupCaption(group->GetKind(), group->GetToolCommand(), group->GetName());
  } else if (type == 1 || type == 2) {
    const auto* file = dynamic_cast<const CTN3PackageFileGroupData*>(record);
    if (file == nullptr) return kResultBadParameter;
    text = LoadAppString(kLogFile, 0) + file->GetFileName();
    if (type == 2) text.Append(LoadAppString(kLogFile, 1));
    indent = type == 1 ? kFileIndent : kRenamedIndent;
  } else if (type == package_file::kEndFinished) {
    text = LoadAppString(kFinishedText, 0);
  }
  // Types without a text end up here and count as success, which lets Finish pass its type on
  // without sorting it first.
  if (text.IsEmpty()) return kResultSuccess;
  // The entry in log_ is made after the line is on show, so the saved log holds no line that the
  // user did not see.
  if (AddPackageLogLine(list_content_, text, indent, shade) == nullptr) return kResultCreateFailed;
  (void)log_.Add(text);
  ScrollToEnd();
  if (rootWidget != nullptr) rootWidget->InvalidateFrame(1);
  return kResultSuccess;
}

ResultCode CTN3PackageInstaller::Finish(int32_t type) {
  // A declined installation closes the pane without a finished state, so no log is offered.
  if (type == package_file::kEndDeclined) return Dismiss(0, 1, kPaneResultCancel);
  // Set before the buttons come back to life, because the same two buttons now close the pane and
  // save the log.
  state_ = kFinished;
  UpdateStatus();
  if (auto* close = dynamic_cast<CTN3PushButton*>(FindControl(kPaneOkButtonId))) {
    (void)close->SetLabel(LoadAppString(kCloseLabel), 0);
    (void)close->SetActive(1, 1, 1);
  }
  if (auto* save = dynamic_cast<CTN3PushButton*>(FindControl(kPaneCancelButtonId))) {
    (void)save->SetLabel(LoadAppString(kSaveLogLabel), 0);
    (void)save->SetActive(1, 1, 1);
  }
  return AddLogLine(type, package_);
}

ResultCode CTN3PackageInstaller::SaveLog() {
  CTN3UIManager* ui = GetOwner();
  // There is a log to save only once the installation is over. Earlier calls do nothing and still
  // return success.
  if (state_ != kFinished || ui == nullptr || ui->GetFileLocationManager() == nullptr) return kResultSuccess;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kPackageTexts;
  request.mode = file_location::kSave;
  request.path = &chosen;
  request.proposedName = package_ != nullptr ? package_->GetName() : vCString();
  const ResultCode picked = ui->GetFileLocationManager()->ResolveFileLocation(request);
  // This result ends the method quietly, with no message and no file, unlike the failures below.
  if (picked == kResultHandled) return kResultSuccess;
  if (picked != kResultSuccess) {
    ui->ReportErrorText(picked, kLogNotChosen);
    return kResultSuccess;
  }
  const ResultCode code = WritePackageTextFile(chosen, log_);
  if (code != kResultSuccess) ReportError(code, FileMessageText(LoadAppString(kLogNotSaved), chosen.GetPath()));
  return kResultSuccess;
}

// Decides by state what a button means. Success lets the pane close, as with OK after the end or
// Cancel while choosing. Handled keeps it open, because the click was used to install or to save
// the log. While installing, both buttons do neither.
ResultCode CTN3PackageInstaller::OnEndRequest(int64_t result) {
  if (state_ == kInstalling) return kResultCompleted;
  if (result == kPaneResultOK) {
    if (state_ == kChoosing) {
      (void)Install();
      return kResultHandled;
    }
    return kResultSuccess;
  }
  if (state_ == kFinished) {
    (void)SaveLog();
    return kResultHandled;
  }
  return kResultSuccess;
}

CWidget* CTN3PackageInstaller::RowOfButton(const vCCmdTarget* sender, int32_t* slot) const {
  // The test for a null sender is needed because a slot whose button could not be attached is null
  // too, and would otherwise match.
  for (int32_t i = 0; i < rows_.count && sender != nullptr; ++i) {
    for (int32_t s = 0; s < 2; ++s) {
      if (rows_.data[i]->GetUserObject(s) == sender) {
        *slot = s;
        return rows_.data[i];
      }
    }
  }
  return nullptr;
}

ResultCode CTN3PackageInstaller::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                           int32_t set) {
  switch (message) {
    case pane_msg::kControlClicked: {
      int32_t slot = -1;
      CWidget* row = RowOfButton(sender, &slot);
      // A click from a control outside the list is left to the base class, which also serves the
      // pane's own buttons.
      if (row == nullptr) break;
      const int32_t group = Value(row, kGroupValue);
      // The check box toggles the file, or the whole group on a group row. A click elsewhere on a
      // group row folds or opens it, and on a file row it is taken without effect.
      if (slot == 1) {
        (void)ToggleIncluded(group, Value(row, kIsGroupValue) != 0 ? -1 : Value(row, kFileValue));
      } else if (Value(row, kIsGroupValue) != 0) {
        (void)SetGroupsExpanded(group, Value(row, kCollapsedValue) != 0 ? 1 : 0);
      }
      return kResultHandled;
    }
    // The low number carries the type that AddLogLine sorts by, and the sender is the group or
    // file itself.
    case package_file::kGroupStarts:
    case package_file::kFileInstalled:
      (void)AddLogLine(low, sender);
      return kResultSuccess;
    // The low number tells how the installation ended, and Finish either closes the pane or offers
    // the log.
    case package_file::kInstallEnded:
      (void)Finish(low);
      return kResultSuccess;
    default:
      break;
  }
  return CTN5Pane::OnMessage(message, sender, low, high, set);
}
