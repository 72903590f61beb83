/*
 * Fits a ready-made layout to its owner's set-up and turns clicks on it into a menu or a message.
 * Create copies the set-up, lays a borderless button over the control's widget and sizes the
 * picture, then places the widgets that depend on the picture's width. The button's clicks and the
 * menu's choices both come back through HandleNotification, which passes them on to the target as
 * the picker's own messages. The copied set-up stays in use afterwards, for the default caption
 * and the choice of menu.
 */
#include "app/ui/controls/pattern_picker.h"

#include "app/ui/controls/borderless_button.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

using namespace pattern_picker;

namespace {

// Taken off the width together with the frame's own width when the picture is wide.
constexpr int32_t kFrameMargin = 22;
constexpr int32_t kCaptionGap = 11;
constexpr float kCaptionSize = 14.0f;
constexpr float kFitMinimum = 11.0f;  // FitWidgetText ends 1 below it: 10 points
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

}  // namespace

CTN4PatternPicker::CTN4PatternPicker() { type_code_ = kControlPatternPicker; }

CTN4PatternPicker::~CTN4PatternPicker() { delete click_button_; }

ResultCode CTN4PatternPicker::Create(int64_t argument1, int64_t) {
  if (const auto* data = PointerFromParam<const CTN4PatternPickerData>(ParamLow(argument1), ParamHigh(argument1))) {
    data_ = *data;
  }
  // Filled before SetCaption runs at the end of Create, which falls back on it for an empty
  // caption.
  if (data_.default_caption.IsEmpty()) GetResourceString(data_.default_caption, kDefaultCaptionText, 0);
  if (widget_ != nullptr) {
    // The button shares the picker's widget and has the picker as its target. If it cannot be
    // attached the picker is still made, only without a button to click.
    click_button_ = new CTN5BorderlessButton();
    if (click_button_ != nullptr &&
        click_button_->Attach(widget_, this, 0, 0, widget_->GetResourceId()) != kResultSuccess) {
      delete click_button_;
      click_button_ = nullptr;
    }
  }
  CWidget* picture = widget_ != nullptr ? widget_->FindById(kPicture) : nullptr;
  if (picture == nullptr) return kResultCreateFailed;
  if (data_.square_picture != 0) {
    // A height of 80 gives a width of 80; a height of 40 gives 50, the least width.
    const int32_t side = picture->GetHeight();
    picture->SetWidth(side < kLeastSquare ? kLeastSquare : side, 0);
  } else {
    CWidget* frame = widget_->FindById(kFrame);
    // A widget 300 wide with a frame of 60 leaves 300 - (60 + 22) = 218 for the picture; without a
    // frame the picture takes all 300.
    picture->SetWidth(widget_->GetWidth() - (frame != nullptr ? frame->GetWidth() + kFrameMargin : 0), 0);
  }
  // This and the caption's place are read from the picture, so they must follow its resizing.
  if (CWidget* beside = widget_->FindById(kBeside)) beside->SetX(picture->GetWidth(), 0);
  if (CWidget* caption = widget_->FindById(kCaption)) {
    if (data_.square_picture != 0) {
      caption->SetX(picture->GetFrame().right + kCaptionGap, 0);
    } else {
      caption->SetVisible(0, 0);
    }
  }
  if (data_.picture_image != nullptr) {
    SetImage(data_.picture_image, 0);
    // The image belongs to the owner and may not outlive Create, so the copied set-up forgets it
    // once it is shown.
    data_.picture_image = nullptr;
  }
  // The result is dropped: a layout without a caption widget still makes a working picker.
  SetCaption(data_.caption, 0);
  return kResultSuccess;
}

ResultCode CTN4PatternPicker::SetImage(const CImage* image, int32_t redraw) {
  if (image == nullptr) return kResultBadParameter;
  CImWidget* picture = widget_ != nullptr ? dynamic_cast<CImWidget*>(widget_->FindById(kPicture)) : nullptr;
  if (picture == nullptr) return kResultCreateFailed;
  CImage* copy = new CImage(*image);
  if (copy == nullptr) return kResultOutOfMemory;
  // The picture widget keeps the copy when it accepts it, so the copy is deleted here only on
  // failure.
  const ResultCode shown = picture->SetImage(copy, 0, redraw);
  if (shown != kResultSuccess) delete copy;
  return shown;
}

ResultCode CTN4PatternPicker::SetCaption(const vCString& text, int32_t redraw) {
  CTxWidget* caption = widget_ != nullptr ? dynamic_cast<CTxWidget*>(widget_->FindById(kCaption)) : nullptr;
  if (caption == nullptr) return kResultResourceNotFound;
  // Back to full size first, so a short caption after a long one is not left at the smaller size;
  // the fit comes last because it depends on the new text.
  caption->SetPointSize(kCaptionSize, 0, 0);
  caption->SetText(text.IsEmpty() ? data_.default_caption : text, 0, 0);
  FitWidgetText(caption, 0, kCaptionSize, kFitMinimum);
  if (redraw != 0) caption->InvalidateExtent(1);
  return kResultSuccess;
}

ResultCode CTN4PatternPicker::SetActive(int32_t active, int32_t, int32_t) {
  if (widget_ != nullptr) widget_->SetActive(active != 0 ? 1 : 0);
  return kResultSuccess;
}

int32_t CTN4PatternPicker::IsActive() { return WidgetActiveFlag(); }

ResultCode CTN4PatternPicker::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high,
                                                 int32_t) {
  // The null test matters when there is no button: a message without a sender would otherwise
  // equal the null click_button_.
  if ((message == control_msg::kClicked || message == control_msg::kRightPressed) && sender != nullptr &&
      sender == click_button_) {
    OpenMenu();
    return kResultHandled;
  }
  if (message == control_msg::kMenuChoice) {
    // For a menu choice `sender` is no object but the menu's id, and must not be dereferenced; the
    // item id is in low and high.
    OnMenuCommand(static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)), static_cast<int32_t>(JoinParam(low, high)));
    return kResultHandled;
  }
  return kResultSuccess;
}

void CTN4PatternPicker::OpenMenu() {
  if (data_.menu_on == 0) {
    Notify(kClickedWithoutMenu, control_id_);
    return;
  }
  // The same id names the list to load and comes back with the choice, where OnMenuCommand tests
  // it.
  const int32_t menu_id = data_.second_menu != 0 ? kSecondMenu : kMenu;
  ShowMenuAtCorner(LoadTextList(menu_id, nullptr, nullptr, nullptr), menu_id, widget_, nullptr, this);
}

void CTN4PatternPicker::OnMenuCommand(int32_t menu_id, int32_t item) {
  if (menu_id != kMenu && menu_id != kSecondMenu) return;
  // The item ids are negative as int32_t, since their top bit is set; they compare equal because
  // the choice is narrowed to the same 32 bits.
  if (item == kFirstItem) Notify(kFirstChosen, control_id_);
  if (item == kSecondItem) Notify(kSecondChosen, control_id_);
  if (item == kThirdItem) Notify(kThirdChosen, control_id_);
}

ResultCode CTN4PatternPicker::ApplyShade(int32_t shade) {
  if (widget_ == nullptr) return kResultSuccess;
  // The frame takes white for any shade but 0, while the caption changes only for 0 and 1 and
  // keeps its colour for other values.
  if (auto* frame = dynamic_cast<CCoWidget*>(widget_->FindById(kFrame))) frame->SetColour(shade != 0 ? kWhite : kBlack, 0);
  if (shade == 0 || shade == 1) {
    if (auto* caption = dynamic_cast<CCoWidget*>(widget_->FindById(kCaption))) {
      const uint32_t colour = shade == 0 ? kBlack : kWhite;
      uint32_t now = 0;
      caption->GetColour(&now);
      if (now != colour) caption->SetColour(colour, 0);
    }
  }
  return kResultSuccess;
}
