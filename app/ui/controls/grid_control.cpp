/*
 * Builds a grid of push buttons from a text list and an image list, and lets one of them be the
 * selection. Create checks the lists and hands over to Rebuild, which makes a cell and a button
 * for each text, and Arrange then places the cells and fits the heights. Each cell carries its
 * index and its value in user data slots, and selection, captions and notifications all read them
 * from there. A click selects and then tells the owner, while a value set by the owner selects
 * silently.
 */
#include "app/ui/controls/grid_control.h"

#include <cmath>

#include "app/core/kdw_app.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/panes/pane_helpers.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image_list.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/rounded_rect_widget.h"
#include "framework/ui/widget.h"

namespace {

CTextList* TextListOf(int32_t id) { return LoadTextList(id, nullptr, nullptr, nullptr); }

// The name an entry's value stands for: the text of that string, empty for
// a missing one.
vCString EntryName(int64_t value) {
  // The cast keeps the low 32 bits, so a string id stored sign-extended in a cell comes back as
  // the id it was.
  vCString name;
  GetResourceString(name, static_cast<uint32_t>(value), 0);
  return IsMissingString(name) ? vCString() : name;
}

}  // namespace

CTN5GridControl::CTN5GridControl() { type_code_ = kControlGrid; }

CTN5GridControl::~CTN5GridControl() {
  // Only the button objects are deleted here; their cells belong to the grid widget.
  for (int32_t i = 0; i < buttons_.count; ++i) delete buttons_.data[i];
  buttons_.Free();
}

ResultCode CTN5GridControl::Create(int64_t argument1, int64_t argument2) {
  // Two zero arguments are a bad parameter; a null record with a nonzero second argument is a
  // creation failure. The second argument is not used otherwise.
  if (argument1 == 0 && argument2 == 0) return kResultBadParameter;
  const auto* data = reinterpret_cast<const CTN5GridControlData*>(argument1);
  if (data == nullptr || data->image_list_id == -1) return kResultCreateFailed;
  // Both lists are loaded once here to prove they exist before any member changes; Rebuild loads
  // them again by id.
  if (TextListOf(data->text_list_id) == nullptr || LoadImageList8(data->image_list_id, nullptr, nullptr) == nullptr) {
    return kResultCreateFailed;
  }
  grid_ = widget_ != nullptr ? widget_->FindById(kGridId) : nullptr;
  text_list_id_ = data->text_list_id;
  image_list_id_ = data->image_list_id;
  columns_ = data->columns;

  vCString prefix;
  GetResourceString(prefix, static_cast<uint32_t>(control_id_), 0);
  if (IsMissingString(prefix)) {
    prefix = vCString();
  } else {
    const int32_t length = prefix.GetLength();
    // The caption needs a colon before the entry's name: "Shape" becomes "Shape:", and text that
    // already ends in one is left alone. A missing string gives an empty prefix with no colon.
    if (length == 0 || prefix.c_str()[length - 1] != u':') prefix.Append(vCString(u":"));
    prefix.TrimSet(vCString(u"\t \n\r"));
  }
  caption_prefix_ = prefix;
  ShowCaption(caption_prefix_);
  return Rebuild();
}

void CTN5GridControl::ShowCaption(const vCString& text) {
  auto* caption = widget_ != nullptr ? dynamic_cast<CTxWidget*>(widget_->FindById(kCaptionId)) : nullptr;
  if (caption != nullptr) (void)caption->SetText(text, 1, 0);
}

void CTN5GridControl::RemoveButtons() {
  for (int32_t i = 0; i < buttons_.count; ++i) {
    CTN3PushButton* button = buttons_.data[i];
    // The widget is fetched first because the button that knows it is deleted next. The button
    // goes before its cell, so it never holds on to a deleted widget.
    CWidget* widget = button->GetWidget();
    delete button;
    if (widget != nullptr && widget->GetParent() != nullptr) (void)widget->GetParent()->DeleteChild(widget, 0);
  }
  buttons_.count = 0;
}

ResultCode CTN5GridControl::Rebuild() {
  RemoveButtons();
  CTextList* texts = TextListOf(text_list_id_);
  vCImageList8* images = LoadImageList8(image_list_id_, nullptr, nullptr);
  if (grid_ == nullptr || texts == nullptr || images == nullptr) return kResultCreateFailed;
  // Entry i of the text list goes with picture i of the image list. The number of texts decides
  // how many buttons there are.
  for (int32_t i = 0; i < texts->GetCount(); ++i) {
    CRoRectWidget* cell = CRoRectWidget::New(kItemButtonResource, nullptr, nullptr);
    if (cell == nullptr) return kResultCreateFailed;
    cell->GetLayoutSpec().height_value = kItemHeight;
    if (grid_->AddChild(cell, 0) != kResultSuccess) {
      // A failed AddChild may or may not have left the cell among the grid's children. If it is
      // there, the grid has to remove it; if not, nobody else owns it and it is destroyed
      // directly.
      if (grid_->IndexOfChild(cell) >= 0) {
        (void)grid_->DeleteChild(cell, 0);
      } else {
        cell->destroy(1);
      }
      return kResultCreateFailed;
    }
    cell->AddEventMask(cell->GetEventMask(), 1);
    const int32_t value = texts->GetValue(i);
    // The third argument is the upper half of a 64-bit slot. Filling it with -1 for a negative
    // value keeps the sign, so -5 reads back as -5 and not as a large positive number.
    cell->SetUserData(kValueSlot, value, value < 0 ? -1 : 0);
    cell->SetUserData(kIndexSlot, i, 0);
    auto* button = new CTN3PushButton();
    if (button == nullptr) {
      (void)grid_->DeleteChild(cell, 0);
      return kResultCreateFailed;
    }
    vCString tip;
    texts->GetTextCopy(tip, i);
    button->SetToolTipText(tip);
    images->SetCurrentIndex(i);
    const CImage8* picture = images->GetAt(i);
    // An entry without a picture still gets its button, with picture id 0.
    const int64_t picture_id = picture != nullptr ? picture->GetResourceId() : 0;
    if (button->Attach(cell, this, picture_id, 0, -1) != kResultSuccess || buttons_.Add(button) != kResultSuccess) {
      // Add may fail after Attach has worked, so both objects are taken down here, the button
      // before its cell.
      delete button;
      (void)grid_->DeleteChild(cell, 0);
      return kResultCreateFailed;
    }
  }
  return Arrange(0);
}

void CTN5GridControl::CellWidths(int32_t width, int32_t columns, vCArray<int32_t>* out) {
  out->SetCount(0);
  const int32_t c = columns < 1 ? 1 : columns;
  // There is one gap fewer than there are columns, and the pixels lost to the division are handed
  // out one each from the left. With a width of 101, 3 columns and a gap of 2, the cell is 97 / 3
  // = 32 and 1 pixel is left, giving 33, 32 and 32, which with two gaps make 101.
  const int32_t cell = (width - kCellGap * c + kCellGap) / c;
  int32_t left = width + kCellGap - c * (cell + kCellGap);
  for (int32_t i = 0; i < c; ++i) {
    int32_t w = cell;
    // The last column takes whatever remains, so the widths and gaps add up to the full width even
    // when the remainder is negative because the grid is narrower than its gaps.
    if (i == c - 1) {
      w += left;
      left = 0;
    } else if (left > 0) {
      ++w;
      --left;
    }
    (void)out->Add(w);
  }
}

ResultCode CTN5GridControl::Arrange(int32_t refresh) {
  if (grid_ == nullptr) return kResultSuccess;
  const int32_t c = columns_ < 1 ? 1 : columns_;
  vCArray<int32_t> widths;
  CellWidths(grid_->GetWidth(), c, &widths);
  int32_t x = 0;
  int32_t y = 0;
  int32_t in_row = 0;
  int32_t bottom = 0;
  for (int32_t i = 0; i < buttons_.count; ++i) {
    CWidget* cell = buttons_.data[i]->GetWidget();
    // Hidden cells take no place: the next visible one moves up into the free position.
    if (cell == nullptr || cell->IsVisible() == 0) continue;
    (void)cell->SetWidth(widths.count > in_row ? widths.data[in_row] : 0, 0);
    (void)cell->SetPosition(x, y, 0);
    (void)buttons_.data[i]->OnLayout(0);
    x = cell->GetFrame().right + kCellGap;
    bottom = cell->GetFrame().bottom;
    // A full row starts the next one below the cell just placed, one gap further down.
    if (++in_row == c) {
      in_row = 0;
      x = 0;
      y = cell->GetFrame().top + cell->GetHeight() + kCellGap;
    }
  }
  widths.Free();
  (void)grid_->SetHeight(bottom, 0);
  // The control ends where the last visible cell does: a grid at y 20 whose last cell ends at 90
  // makes the widget 110 high. With no visible cell the bottom is 0.
  if (widget_ != nullptr) (void)widget_->SetHeight(grid_->GetPosition().y + bottom, refresh);
  return kResultSuccess;
}

ResultCode CTN5GridControl::Relayout(int32_t flag) { return Arrange(flag); }

CTN3PushButton* CTN5GridControl::GetButton(int32_t index) const {
  for (int32_t i = 0; i < buttons_.count; ++i) {
    CWidget* cell = buttons_.data[i]->GetWidget();
    // The button is found by the index stored in its cell, not by its position in the array.
    if (cell != nullptr && cell->GetUserData(kIndexSlot) == index) return buttons_.data[i];
  }
  return nullptr;
}

void CTN5GridControl::Select(int32_t index, int32_t refresh) {
  CTN3PushButton* chosen = GetButton(index);
  // An unknown index, such as -1, changes nothing: the former selection, its highlight and the
  // caption stay.
  if (chosen == nullptr) return;
  selected_index_ = index;
  for (int32_t i = 0; i < buttons_.count; ++i) {
    CTN3PushButton* button = buttons_.data[i];
    if (button == chosen) {
      (void)button->ForceHighlight(1, 1, 0);
    } else {
      (void)button->ReleaseHighlight();
    }
  }
  vCString caption = caption_prefix_;
  caption.Append(vCString(u" "));
  caption.Append(EntryName(chosen->GetWidget()->GetUserData(kValueSlot)));
  ShowCaption(caption);
  if (refresh != 0 && widget_ != nullptr) widget_->InvalidateExtent(1);
}

ResultCode CTN5GridControl::ResetLook() {
  for (int32_t i = 0; i < buttons_.count; ++i) (void)buttons_.data[i]->ResetLook();
  return kResultSuccess;
}

ResultCode CTN5GridControl::SetUIColour(uint32_t colour, int32_t flag) {
  for (int32_t i = 0; i < buttons_.count; ++i) (void)buttons_.data[i]->SetUIColour(colour, flag);
  return kResultSuccess;
}

ResultCode CTN5GridControl::SetShade(int32_t shade, int32_t unused) {
  for (int32_t i = 0; i < buttons_.count; ++i) (void)buttons_.data[i]->SetShade(shade, unused);
  // The buttons take the shade first; the base class then does its own part.
  return CTN3Control::SetShade(shade, unused);
}

ResultCode CTN5GridControl::ApplyShade(int32_t shade) {
  SetWidgetColourBlackWhite(widget_ != nullptr ? widget_->FindById(kCaptionId) : nullptr, shade != 0 ? 1 : 0);
  return kResultSuccess;
}

ResultCode CTN5GridControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                               int32_t set) {
  if (message == control_msg::kClicked) {
    for (int32_t i = 0; i < buttons_.count; ++i) {
      // The sender is matched by address, so a click from anything but the grid's own buttons ends
      // below without effect.
      if (buttons_.data[i] != sender) continue;
      CWidget* cell = buttons_.data[i]->GetWidget();
      if (cell == nullptr) return kResultSuccess;
      const int32_t index = static_cast<int32_t>(cell->GetUserData(kIndexSlot));
      Select(index, 1);
      // The selection is already changed when the owner hears of it. The value is passed as a
      // pointer to this local, which is valid only while Notify runs.
      float value = static_cast<float>(index);
      return Notify(control_msg::kValueChanged, ParamFromPointer(&value));
    }
    return kResultSuccess;
  }
  if (message == control_msg::kSetValue) {
    auto* value = PointerFromParam<float>(low, high);
    if (value == nullptr) return kResultSuccess;
    // Without the set flag the caller's float is filled with the selected index.
    if (set == 0) {
      *value = static_cast<float>(selected_index_);
    } else if (std::isfinite(*value) && std::fabs(*value) < 2147483520.0f) {
      Select(static_cast<int32_t>(std::lround(*value)), 0);
    }
    return kResultSuccess;
  }
  return CTN3Control::HandleNotification(message, sender, low, high, set);
}
