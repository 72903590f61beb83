// The package creator's list: group rows, each followed by the rows of its
// files. A row keeps its facts in the widget: the group name or the file's
// path as its name, and as user values the group's serial, its kind, its
// tool command and (a group) whether it is collapsed. Serials only grow, so
// one is never given twice while the pane lives.
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/scroll_bar.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/package_creator.h"
#include "app/ui/panes/pane_helpers.h"
#include "app/ui/resource_packages.h"
#include "app/ui/ui_manager.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

using namespace package_creator;

constexpr uint32_t kGroupNameTitle = 0xB2D05F64u;
constexpr uint32_t kUntitled = 0xB2D06019u;
constexpr uint32_t kRowNotMade = 0xB2D05EF7u;
constexpr uint32_t kNameTaken = 0xB2D0604Cu;
constexpr uint32_t kDarkGroupRow = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// RenameGroup starts fitting from this size, so a caption that was shrunk for a long name can grow
// again for a short one.
constexpr float kCaptionSize = 16.0f;
constexpr float kSmallestCaption = 10.0f;

int32_t Value(const CWidget* row, int32_t index) { return ParamLow(row->GetUserData(index)); }

bool IsGroupRow(const CWidget* row) { return row != nullptr && row->GetResourceId() == kGroupRow; }

}  // namespace

// The pointer is compared but not dereferenced, so this can be asked about a row that may already
// be gone.
bool CTN3PackageCreator::HoldsRow(const CWidget* row) const {
  for (int32_t i = 0; i < rows_.count; ++i) {
    if (rows_.data[i] == row) return true;
  }
  return false;
}

// Finds the row and slot of a pressed button. *slot is written only on a match, so it means
// nothing when the result is null.
CWidget* CTN3PackageCreator::RowOfButton(const vCCmdTarget* sender, int32_t* slot) const {
  if (sender == nullptr) return nullptr;
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    for (int32_t s = 0; s < 4 && row != nullptr; ++s) {
      if (row->GetUserObject(s) == sender) {
        *slot = s;
        return row;
      }
    }
  }
  return nullptr;
}

// The slots follow the order in which AddGroup stores the buttons: 0 the row itself, 1 remove, 2
// add, 3 rename. A file row has just its remove button, in slot 0.
ResultCode CTN3PackageCreator::OnRowButton(CWidget* row, int32_t slot) {
  const int32_t serial = Value(row, kSerialValue);
  if (!IsGroupRow(row)) return slot == 0 ? RemoveFileRow(row) : kResultSuccess;
  switch (slot) {
    // Toggles: a collapsed value of 1 asks for expanded 1, and 0 asks for expanded 0.
    case 0: return SetGroupsExpanded(serial, Value(row, kCollapsedValue) != 0 ? 1 : 0, 1);
    case 1: return RemoveGroup(serial);
    case 2: return ShowGroupAddMenu(row);
    case 3: return RenameGroup(row, vCString(), 0, 1);
    default: return kResultSuccess;
  }
}

// Kind, tool command and name, ignoring case, together identify a group, so the same name may be
// used again for another kind or tool.
CWidget* CTN3PackageCreator::FindGroup(int32_t kind, const vCString& name, int32_t tool_command) const {
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    if (!IsGroupRow(row) || Value(row, kKindValue) != kind || Value(row, kToolValue) != tool_command) continue;
    if (SameTextIgnoringCase(row->GetName(), name)) return row;
  }
  return nullptr;
}

CWidget* CTN3PackageCreator::FindGroupBySerial(int32_t serial) const {
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    if (IsGroupRow(row) && Value(row, kSerialValue) == serial) return row;
  }
  return nullptr;
}

// Returns the group with this kind, name and tool, making it if needed; asking twice gives the
// same row. An empty name opens the text prompt and returns null, as failures do, so callers must
// test the result.
CWidget* CTN3PackageCreator::AddGroup(int32_t kind, const vCString& name, int32_t refresh, int32_t tool_command) {
  if (name.IsEmpty()) {
    AskForText(kAddGroupButton, LoadAppString(kUntitled), kGroupNameTitle, -1, 0, kind, tool_command, nullptr);
    return nullptr;
  }
  if (CWidget* found = FindGroup(kind, name, tool_command)) return found;
  CCoWidget* row = NewCoWidget(kGroupRow, nullptr, nullptr);
  auto* caption = row != nullptr ? dynamic_cast<CTxWidget*>(row->FindById(kGroupCaption)) : nullptr;
  auto* button = caption != nullptr ? new CTN5BorderlessButton() : nullptr;
  if (button == nullptr || button->Attach(row, this, 0, 0, kGroupRow) != kResultSuccess) {
    if (button != nullptr) button->destroy(1);
    if (row != nullptr) row->destroy(1);
    ReportFailure(kResultCreateFailed, kRowNotMade);
    return nullptr;
  }
  row->SetUserObject(0, button);
  if (shade != 0) {
    row->SetColour(kDarkGroupRow, 0);
    if (auto* arrow = dynamic_cast<CCoWidget*>(row->FindById(kGroupArrow))) arrow->SetColour(kWhite, 0);
  }
  row->SetName(name);
  (void)row->SetUserData(kSerialValue, next_serial_++, 0);
  (void)row->SetUserData(kKindValue, kind, 0);
  (void)row->SetUserData(kToolValue, tool_command, 0);
  (void)row->SetUserData(kCollapsedValue, 0, 0);
  SetWidgetColourBlackWhite(caption, shade != 0 ? 1 : 0);
  (void)caption->SetText(BuildGroupCaption(kind, tool_command, name), 1, 0);
  // The slot number rises even when a part is missing or its button fails to attach; otherwise the
  // later buttons would move into slots that OnRowButton reads as other actions.
  int32_t slot = 1;
  for (int32_t id : {kRemoveButton, kAddButton, kRenameButton}) {
    CWidget* part = row->FindById(id);
    auto* part_button = part != nullptr ? new CTN5BorderlessButton() : nullptr;
    if (part_button != nullptr && part_button->Attach(part, this, 0, 0, id) == kResultSuccess) {
      row->SetUserObject(slot, part_button);
      if (shade != 0 && part->GetChildCount() > 0) {
        if (auto* icon = dynamic_cast<CMaskWidget*>(part->GetChild(0))) icon->SetColour(kWhite, 0);
      }
      part->AddEventMask(part->GetEventMask(), 1);
    } else if (part_button != nullptr) {
      part_button->destroy(1);
    }
    ++slot;
  }
  if (list_content_ == nullptr || list_content_->AddChild(row, 0) != kResultSuccess) {
    row->destroy(1);
    ReportFailure(kResultCreateFailed, kRowNotMade);
    return nullptr;
  }
  row->AddEventMask(row->GetEventMask(), 1);
  // The content already holds the row here, so a failed Add is undone through DeleteChild rather
  // than destroy.
  if (rows_.Add(row) != kResultSuccess) {
    (void)list_content_->DeleteChild(row, 0);
    ReportFailure(kResultOutOfMemory, kRowNotMade);
    return nullptr;
  }
  MarkModified();
  FitWidgetText(caption, 0, caption->GetPointSize(), kSmallestCaption);
  (void)LayoutRows(0, 0);
  (void)ScrollRowIntoView(row, refresh);
  return row;
}

// With an empty name, apply 0 opens the prompt with the present name, and any other value takes
// the untitled text. The file rows need no change, since they are tied to the group by its serial
// and not by its name.
ResultCode CTN3PackageCreator::RenameGroup(CWidget* row, const vCString& name, int32_t apply, int32_t refresh) {
  if (row == nullptr) return kResultSuccess;
  vCString given = name;
  if (given.IsEmpty()) {
    if (apply == 0) {
      AskForText(kRenameButton, row->GetName(), kGroupNameTitle, -1, 0, -1, -1, row);
      return kResultSuccess;
    }
    given = LoadAppString(kUntitled);
  }
  const int32_t kind = Value(row, kKindValue);
  const int32_t tool = Value(row, kToolValue);
  if (FindGroup(kind, given, tool) != nullptr) {
    ReportFailure(kResultCreateFailed, kNameTaken);
    return kResultSuccess;
  }
  row->SetName(given);
  MarkModified();
  if (auto* caption = dynamic_cast<CTxWidget*>(row->FindById(kGroupCaption))) {
    (void)caption->SetText(BuildGroupCaption(kind, tool, given), 1, 0);
    FitWidgetText(caption, 0, kCaptionSize, kSmallestCaption);
  }
  if (refresh != 0 && list_content_ != nullptr) list_content_->InvalidateFrame(1);
  return kResultSuccess;
}

// rows_ holds bare pointers to the content's children, so it is emptied as soon as they are
// deleted.
void CTN3PackageCreator::DeleteAllRows() {
  if (list_content_ != nullptr) (void)list_content_->DeleteAllChildren(0);
  rows_.Free();
}

// The group row and its file rows share the serial, so one pass removes them together. It runs
// backwards because RemoveAt shifts the later entries down; null entries are dropped on the way.
ResultCode CTN3PackageCreator::RemoveGroup(int32_t serial) {
  bool removed = false;
  for (int32_t i = rows_.count - 1; i >= 0; --i) {
    CWidget* row = rows_.data[i];
    if (row != nullptr && Value(row, kSerialValue) != serial) continue;
    rows_.RemoveAt(i);
    if (row == nullptr) continue;
    if (list_content_ != nullptr) (void)list_content_->DeleteChild(row, 0);
    removed = true;
  }
  if (removed) MarkModified();
  return LayoutRows(0, 1);
}

ResultCode CTN3PackageCreator::RemoveFileRow(CWidget* row) {
  for (int32_t i = rows_.count - 1; i >= 0; --i) {
    if (rows_.data[i] != row && rows_.data[i] != nullptr) continue;
    CWidget* gone = rows_.data[i];
    rows_.RemoveAt(i);
    if (gone == nullptr) continue;
    if (list_content_ != nullptr) (void)list_content_->DeleteChild(gone, 0);
    MarkModified();
  }
  return LayoutRows(0, 1);
}

// A serial of -1 stands for the whole list. Group rows stay visible and only change their arrow
// and collapsed value; file rows are shown or hidden.
ResultCode CTN3PackageCreator::SetGroupsExpanded(int32_t serial, int32_t expanded, int32_t refresh) {
  int32_t start = 0;
  for (int32_t i = 0; i < rows_.count; ++i) {
    CWidget* row = rows_.data[i];
    if (row == nullptr || (serial != -1 && Value(row, kSerialValue) != serial)) continue;
    if (IsGroupRow(row)) {
      (void)row->SetUserData(kCollapsedValue, expanded != 0 ? 0 : 1, 0);
      if (auto* arrow = dynamic_cast<CMaskWidget*>(row->FindById(kGroupArrow)))
        (void)arrow->SetImageIndex(expanded != 0 ? 1 : 0, 0, 0);
      // For one group the layout can start at its own row, as nothing above it moves.
      start = i;
    } else {
      row->SetVisible(expanded != 0 ? 1 : 0, 0);
    }
  }
  if (serial == -1) {
    start = 0;
    if (list_content_ != nullptr) (void)list_content_->SetY(0, 0);
  }
  return LayoutRows(start, refresh);
}

// Stacks the visible rows from the given index with a gap of 1. Three rows of height 24 stand at
// 0, 25 and 50, and the content becomes 75 high. Hidden rows take no space.
ResultCode CTN3PackageCreator::LayoutRows(int32_t from, int32_t refresh) {
  if (list_view_ == nullptr || list_content_ == nullptr) return kResultSuccess;
  int32_t start = from < 0 ? 0 : from;
  if (start > rows_.count - 1) start = rows_.count > 0 ? rows_.count - 1 : 0;
  // When the start is the last of two or more rows, nothing is placed and the height, create
  // button and scroll bar are left alone. After inserting a row, pass an index before it, as
  // AddFile does with index - 1.
  if (!(start == rows_.count - 1 && rows_.count >= 2)) {
    int32_t y = 0;
    // The first y comes from the nearest visible row above, since the rows of a collapsed group in
    // between keep old positions.
    for (int32_t i = start - 1; i >= 0; --i) {
      if (rows_.data[i] != nullptr && rows_.data[i]->IsVisible() != 0) {
        y = rows_.data[i]->GetPosition().y + rows_.data[i]->GetHeight() + 1;
        break;
      }
    }
    for (int32_t i = start; i < rows_.count; ++i) {
      CWidget* row = rows_.data[i];
      if (row == nullptr || row->IsVisible() == 0) continue;
      (void)row->SetPosition(0, y, 0);
      y += row->GetHeight() + 1;
    }
    (void)list_content_->SetHeight(y, 0);
    EnableCreateButton();
    if (scroll_bar_ != nullptr) scroll_bar_->UpdateLayout();
  }
  if (refresh != 0) list_view_->InvalidateFrame(1);
  return kResultSuccess;
}

// Moves the content just far enough to show the row, so its position must be laid out first. In a
// view 100 high, a row with its top at 90 and a height of 20 ends at 110, so the content moves by
// -10.
ResultCode CTN3PackageCreator::ScrollRowIntoView(CWidget* row, int32_t refresh) {
  if (row == nullptr || list_view_ == nullptr || list_content_ == nullptr) return kResultSuccess;
  const int32_t top = row->GetPosition().y + list_content_->GetPosition().y;
  const int32_t bottom = top + row->GetHeight();
  const int32_t height = list_view_->GetHeight();
  if (top >= 1 && bottom < height) return kResultSuccess;
  int32_t move = 0;
  if (top < 0) {
    move = -top;
  } else if (bottom > height) {
    move = height - bottom;
  }
  (void)list_content_->SetY(list_content_->GetPosition().y + move, 0);
  if (scroll_bar_ != nullptr) scroll_bar_->PlaceThumb(0);
  if (refresh != 0) list_view_->InvalidateFrame(1);
  return kResultSuccess;
}
