/*
 * Builds a row of tabs from a text list, with captions or pictures, and keeps one of them
 * selected. Each tab is a child widget with a borderless button attached; its value, index and
 * state live in the widget's user data, which lookups read instead of relying on array or child
 * order. Clicks, the right-press menu and the owner's kSetValue all end in SelectTab, and the
 * first two also send the index with kValueChanged. Create loads the lists and hands them to
 * BuildTabs, which can run again later from the stored list ids.
 */
#include "app/ui/controls/tab_control.h"

#include <cmath>

#include "app/ui/controls/borderless_button.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/text_widgets/mask_widget.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"

namespace {

// Tab faces come in light and dark pairs; PaintTab picks one by the interface's lighting mode and
// the tab's state.
constexpr uint32_t kSelectedFace = 0xFFFFFFFFu;
constexpr uint32_t kSelectedFaceDark = 0xFF303030u;
constexpr uint32_t kOtherFace = 0xFFB3B3B3u;
constexpr uint32_t kOtherFaceDark = 0xFF444444u;
// Opacity of a tab's first child, its text or picture: nearly full when selected, dimmed
// otherwise.
constexpr uint32_t kSelectedContentOpacity = 250;
constexpr uint32_t kOtherContentOpacity = 120;
// A text tab's text may shrink by this many points, never below 9.
constexpr int32_t kMostTextShrinkSteps = 6;
// A text is shrunk further only while its size is at least this, so the last step can go from 10
// to 9. Starting at 12 the sizes tried are 11, 10 and 9; starting at 20 the step limit ends it at
// 14.
constexpr float kSmallestShrinkingSize = 10.0f;
constexpr int32_t kTextMargin = 6;

// Without a UI manager the light colours are used.
bool DarkInterface() {
  CTN3UIManager* ui = GetAppUIManager();
  return ui != nullptr && ui->GetUILightingMode() == 1;
}

CTextList* TextListOf(int32_t id) { return LoadTextList(id, nullptr, nullptr, nullptr); }

}  // namespace

CTN4TabControl::CTN4TabControl() { type_code_ = kControlTabControl; }

// Deletes the button controls and the array; unlike RemoveTabs it leaves the tab widgets in the
// tree.
CTN4TabControl::~CTN4TabControl() {
  for (int32_t i = 0; i < tabs_.count; ++i) delete tabs_.data[i];
  tabs_.Free();
}

// The text list is required even for picture tabs, since it gives the number of tabs, their values
// and the menu. An image list id of -1 asks for text tabs.
ResultCode CTN4TabControl::Create(int64_t argument1, int64_t) {
  const auto* data = reinterpret_cast<const CTN4TabControlData*>(argument1);
  if (data == nullptr) return kResultBadParameter;
  text_list_id_ = data->text_list_id;
  CTextList* texts = TextListOf(text_list_id_);
  if (texts == nullptr) return kResultCreateFailed;
  image_list_id_ = data->image_list_id;
  vCImageList8* pictures = nullptr;
  if (image_list_id_ == -1) {
    images_ = 0;
  } else {
    pictures = LoadImageList8(image_list_id_, nullptr, nullptr);
    if (pictures == nullptr) {
      // The texts stand in for the missing pictures; the text list stays the
      // tabs' menu and the source of a rebuild.
      images_ = 0;
      image_list_id_ = -1;
    }
  }
  if (widget_ != nullptr) {
    widget_->SetRightDownHandler(&CTN4TabControl::OnRightPress, this);
    // The handler alone is not enough: the widget must also accept right-button events.
    widget_->AddEventMask(kMaskRight, 1);
  }
  return BuildTabs(texts, pictures);
}

// Removes both the controls and their widgets, so that a rebuild starts from an empty row.
void CTN4TabControl::RemoveTabs() {
  for (int32_t i = 0; i < tabs_.count; ++i) {
    CTN3Control* tab = tabs_.data[i];
    // Read before the control is deleted, because the widget is reachable only through it. The
    // widget is deleted after the control that is attached to it.
    CWidget* widget = tab->GetWidget();
    delete tab;
    if (widget != nullptr && widget->GetParent() != nullptr) widget->GetParent()->DeleteChild(widget, 0);
  }
  tabs_.count = 0;
}

// Null arguments mean "load again from the stored ids". The row is taken down only once the lists
// are there, the count fits and a widget exists, so an early return leaves the old tabs standing.
ResultCode CTN4TabControl::BuildTabs(CTextList* texts, vCImageList8* images) {
  if (texts == nullptr) texts = TextListOf(text_list_id_);
  if (images_ != 0 && images == nullptr) images = LoadImageList8(image_list_id_, nullptr, nullptr);
  if (texts == nullptr || (images_ != 0 && images == nullptr)) return kResultCreateFailed;
  if (texts->GetCount() > kMostTabs) return kResultSuccess;
  if (widget_ == nullptr) return kResultSuccess;

  RemoveTabs();
  const int32_t n = texts->GetCount();
  // For a width of 202 and 3 tabs, 202 less 2 gaps leaves 200: 66 each with 2 spare. The first two
  // tabs become 67, and 67 + 1 + 67 + 1 + 66 fills 202 again.
  const int32_t space = widget_->GetWidth() + 1 - n;  // one pixel between tabs
  // An empty list would divide by zero, hence the 1.
  const int32_t width = space / (n > 1 ? n : 1);
  int32_t spare = space - n * width;
  int32_t x = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t resource = images_ != 0 ? kImageTabResource : kTextTabResource;
    CRoRectWidget* tab = CRoRectWidget::New(resource, nullptr, nullptr);
    if (tab == nullptr) break;
    if (widget_->AddChild(tab, 0) != kResultSuccess) {
      // The parent did not take the tab, so it still has to be destroyed here.
      tab->destroy(1);
      break;
    }
    const int32_t value = texts->GetValue(i);
    // The last argument is the upper half of the stored number; -1 extends the sign so that a
    // negative value reads back negative.
    tab->SetUserData(kTabValueSlot, value, value < 0 ? -1 : 0);
    tab->SetUserData(kTabIndexSlot, i, 0);
    // State 0 means no selection has been applied yet; ApplyShade leaves the face of such a tab
    // alone.
    tab->SetUserData(kTabStateSlot, 0, 0);
    int32_t tab_width = width;
    if (spare > 0) {
      ++tab_width;
      --spare;
    }
    if (i == n - 1) tab_width += spare;
    tab->SetPosition(x, 0, 0);
    tab->SetWidth(tab_width, 0);
    // Starts the next tab after the one pixel gap.
    x = tab->GetFrame().right + 1;

    vCString text;
    texts->GetTextCopy(text, i);
    if (images_ != 0) {
      if (CMaskWidget* picture = dynamic_cast<CMaskWidget*>(tab->FindById(kImageTabPictureId))) {
        picture->SetImageList(images);
        // Pictures are matched to texts by position, so the image list must follow the order of
        // the text list.
        picture->SetImageIndex(i, 0, 0);
      }
    } else if (CTxWidget* caption = dynamic_cast<CTxWidget*>(tab->FindById(kTextTabTextId))) {
      caption->SetTextList(texts);
      caption->SelectTextListEntry(i, 1, 0);
      float size = caption->GetPointSize();
      // A caption without a point size starts from its pixel size instead.
      if (size <= 0.0f) size = static_cast<float>(caption->GetPixelSize());
      for (int32_t step = 0; step < kMostTextShrinkSteps; ++step) {
        // Measured again after every step; the loop ends as soon as the text leaves 6 pixels of
        // the tab's width free.
        if (caption->GetTextRenderer().MeasureWidth(text) <= tab_width - kTextMargin) break;
        if (size < kSmallestShrinkingSize) break;
        size -= 1.0f;
        caption->SetPointSize(size, 1, 0);
      }
    }

    auto* button = new CTN5BorderlessButton();
    if (button == nullptr) return kResultCreateFailed;
    // A picture tab shows no text, so its button carries the name.
    if (images_ != 0) button->SetName(text);
    // This control is passed as the button's owner, which is how clicks arrive in
    // HandleNotification. If either step fails the button is not in tabs_, so it is deleted here.
    if (button->Attach(tab, this, 0, 0, -1) != kResultSuccess || tabs_.Add(button) != kResultSuccess) {
      delete button;
      return kResultCreateFailed;
    }
  }
  return kResultSuccess;
}

// Goes by the stored index and gives null when no tab has it.
CTN3Control* CTN4TabControl::FindTab(int32_t index) const {
  for (int32_t i = 0; i < tabs_.count; ++i) {
    CWidget* widget = tabs_.data[i]->GetWidget();
    if (widget != nullptr && widget->GetUserData(kTabIndexSlot) == index) return tabs_.data[i];
  }
  return nullptr;
}

// A result of 0 can be a tab's real value or mean that there is no such tab; callers that care
// must check the index first.
int32_t CTN4TabControl::GetTabValue(int32_t index) const {
  CTN3Control* tab = FindTab(index);
  return tab != nullptr && tab->GetWidget() != nullptr
             ? static_cast<int32_t>(tab->GetWidget()->GetUserData(kTabValueSlot))
             : 0;
}

// Gives the index of the first tab holding the value, or -1.
int32_t CTN4TabControl::IndexOfValue(int32_t value) const {
  for (int32_t i = 0; i < tabs_.count; ++i) {
    CWidget* widget = tabs_.data[i]->GetWidget();
    if (widget != nullptr && static_cast<int32_t>(widget->GetUserData(kTabValueSlot)) == value) {
      return static_cast<int32_t>(widget->GetUserData(kTabIndexSlot));
    }
  }
  return -1;
}

// Selects without redrawing and without telling the owner; returns -1 and changes nothing for an
// unknown value.
int32_t CTN4TabControl::SelectByValue(int32_t value) {
  const int32_t index = IndexOfValue(value);
  if (index >= 0) SelectTab(index, 0);
  return index;
}

void CTN4TabControl::PaintTab(CWidget* tab, int32_t state) const {
  // The lighting mode is read at each paint, so a changed mode shows once the tabs are painted
  // again.
  const bool dark = DarkInterface();
  const uint32_t face = state == kTabSelected ? (dark ? kSelectedFaceDark : kSelectedFace)
                                              : (dark ? kOtherFaceDark : kOtherFace);
  if (CRoRectWidget* rounded = dynamic_cast<CRoRectWidget*>(tab)) {
    rounded->SetFillColour(face, 0, 0);
  } else if (CCoWidget* coloured = dynamic_cast<CCoWidget*>(tab)) {
    coloured->SetColour(face, 0);
  }
}

// An index without a tab keeps the current selection and still counts as success. The owner is not
// notified here; callers do that where it is wanted.
ResultCode CTN4TabControl::SelectTab(int32_t index, int32_t redraw) {
  if (FindTab(index) == nullptr) return kResultSuccess;
  selected_index_ = index;
  for (int32_t i = 0; i < tabs_.count; ++i) {
    CWidget* tab = tabs_.data[i]->GetWidget();
    if (tab == nullptr) continue;
    const bool chosen = tab->GetUserData(kTabIndexSlot) == index;
    const int32_t state = chosen ? kTabSelected : kTabNotSelected;
    // Tabs already in the right state are skipped, so a new choice repaints just the tab that
    // gains the selection and the one that loses it.
    if (tab->GetUserData(kTabStateSlot) == state) continue;
    tab->SetUserData(kTabStateSlot, state, 0);
    PaintTab(tab, state);
    if (chosen) {
      // This changes the order of the child widgets, so that order cannot serve as the order of
      // the tabs; kTabIndexSlot does.
      tab->MakeFirstChild(0);
    } else {
      tab->MakeLastChild(0);
    }
    if (tab->GetChildCount() > 0) {
      tab->GetChild(0)->SetOpacity(chosen ? kSelectedContentOpacity : kOtherContentOpacity, 0);
    }
  }
  if (redraw != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

// Clicks and menu choices select, redraw and notify; kSetValue comes from the owner and only
// selects.
ResultCode CTN4TabControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                              int32_t) {
  switch (message) {
    case control_msg::kClicked: {
      for (int32_t i = 0; i < tabs_.count; ++i) {
        // The sender is matched by address against the row's own buttons; a click from anything
        // else is ignored.
        if (tabs_.data[i] != sender || tabs_.data[i]->GetWidget() == nullptr) continue;
        const int32_t index = static_cast<int32_t>(tabs_.data[i]->GetWidget()->GetUserData(kTabIndexSlot));
        SelectTab(index, 1);
        float chosen = static_cast<float>(index);
        // The owner may close on the choice and take the row with it: nothing
        // of the row is touched once it has been told.
        Notify(control_msg::kValueChanged, ParamFromPointer(&chosen));
        return kResultSuccess;
      }
      return kResultSuccess;
    }
    case control_msg::kSetValue: {
      const float* value = PointerFromParam<const float>(low, high);
      // The number is a tab index, not a tab value, and is rounded: 1.6 selects tab 2.
      if (value != nullptr) SelectTab(static_cast<int32_t>(std::lround(*value)), 0);
      return kResultSuccess;
    }
    case control_msg::kMenuChoice: {
      // Here sender holds the id of the menu and not an object. Choices from other menus are
      // dropped.
      if (static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)) != text_list_id_) return kResultHandled;
      // Menu items carry the text list's values, so the choice is turned back into an index before
      // it is used.
      const int32_t index = IndexOfValue(static_cast<int32_t>(JoinParam(low, high)));
      if (index >= 0) {
        SelectTab(index, 1);
        float chosen = static_cast<float>(index);
        Notify(control_msg::kValueChanged, ParamFromPointer(&chosen));
      }
      return kResultHandled;
    }
    default:
      return kResultSuccess;
  }
}

int32_t CTN4TabControl::OnRightPress(void* control, CWidget* widget, CWidget** out, Point) {
  if (out != nullptr) *out = widget;
  return control != nullptr ? static_cast<CTN4TabControl*>(control)->RightPress() : 1;
}

// Offers the tabs as a menu once the right button is released inside the row; a release elsewhere
// cancels it.
int32_t CTN4TabControl::RightPress() {
  if (widget_ == nullptr) return 1;
  const Point pointer = ScreenPointInWidget(widget_, TrackWhileButtonDown(widget_));
  const Rect inside{0, 0, widget_->GetWidth(), widget_->GetHeight()};
  // The right and bottom edges lie outside: a row 100 wide accepts x from 0 to 99.
  if (pointer.x < inside.left || pointer.x >= inside.right || pointer.y < inside.top || pointer.y >= inside.bottom) {
    return 1;
  }
  CTextList* texts = TextListOf(text_list_id_);
  if (texts == nullptr) return 1;
  vCArray<int32_t> ticked;
  // Tabs are built in list order, so the selected index also finds its entry in the list. The
  // range check leaves the menu without a tick when nothing valid is selected.
  if (selected_index_ >= 0 && selected_index_ < texts->GetCount()) ticked.Add(texts->GetValue(selected_index_));
  CTN3MenuInfo menu;
  menu.menu_list = texts;
  menu.menu_resource_id = text_list_id_;
  // The menu keeps a pointer to this local array, which is why it is freed only after
  // ShowControlMenu has returned.
  menu.checked_ids = &ticked;
  Point centre{widget_->GetWidth() / 2, widget_->GetHeight() / 2};
  // Converts the point in place, so the menu opens at the middle of the row and not at the
  // pointer.
  widget_->LocalToScreen(&centre);
  menu.position = centre;
  ShowControlMenu(menu, this);
  ticked.Free();
  return 1;
}

ResultCode CTN4TabControl::SetUIColour(uint32_t colour, int32_t flag) {
  for (int32_t i = 0; i < tabs_.count; ++i) tabs_.data[i]->SetUIColour(colour, flag);
  return kResultSuccess;
}

// The text or picture colour follows the argument, white for a shade and black for none, while the
// faces follow the UI manager's lighting mode through PaintTab.
ResultCode CTN4TabControl::ApplyShade(int32_t shade) {
  for (int32_t i = 0; i < tabs_.count; ++i) {
    CWidget* tab = tabs_.data[i]->GetWidget();
    if (tab == nullptr) continue;
    const int32_t state = static_cast<int32_t>(tab->GetUserData(kTabStateSlot));
    if (state != 0) PaintTab(tab, state);
    // The check comes first because it is what makes the static cast below valid; other kinds of
    // child keep their colour.
    if (tab->GetChildCount() > 0 && IsTextOrMaskWidget(tab->GetChild(0))) {
      static_cast<CCoWidget*>(tab->GetChild(0))->SetColour(shade != 0 ? 0xFFFFFFFFu : 0xFF000000u, 0);
    }
  }
  return kResultSuccess;
}
