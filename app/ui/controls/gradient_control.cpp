/*
 * Shows the current gradient in a strip and routes clicks, menu choices and incoming files to the
 * commands behind them. The control keeps no gradient of its own: it asks the backbone for the
 * current one when saving, and tells the backbone of a new one after a file is loaded or a list
 * arrives. Create attaches the two buttons and then draws the strip's background through OnLayout.
 * ShowGradient later writes the ramp into that same picture. A click on the strip and the menu's
 * editor item share one path through OnMenuItem.
 */
#include "app/ui/controls/gradient_control.h"

#include "app/document/gradient_manager.h"
#include "app/document/resource_collection.h"
#include "app/ui/gradient_services.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/panes/pane.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/file_stream.h"
#include "framework/core/file_utils.h"
#include "framework/core/folder_ref.h"
#include "framework/core/mem_file.h"
#include "framework/core/path.h"
#include "framework/core/string_table.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"

using namespace gradient_control;
using ui_backbone::Ask;
using ui_backbone::Tell;

namespace {

constexpr int32_t kButtonPicture = 130050;
constexpr uint32_t kSaveFailed = 0xB2D05EEAu;
// Followed by the file's name.
constexpr uint32_t kOpenFailed = 0xB2D0644Du;
constexpr uint32_t kGradientExtension = 150154;

vCString StringText(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

}  // namespace

CTN4GradientControl::CTN4GradientControl() { type_code_ = kControlGradient; }

// The control owns both button objects; either may be null when its widget was absent or would not
// attach.
CTN4GradientControl::~CTN4GradientControl() {
  delete menu_button_;
  delete strip_button_;
}

// A child widget that is missing, or a button that fails to attach, is not an error: the pointer
// stays null and the other methods test for that. The result is that of OnLayout, so a missing
// background image does make Create fail.
ResultCode CTN4GradientControl::Create(int64_t, int64_t) {
  if (widget_ == nullptr) return kResultSuccess;
  if (CWidget* button = widget_->FindById(kMenuButton)) {
    menu_button_ = new CTN3PushButton();
    if (menu_button_ != nullptr && menu_button_->Attach(button, this, kButtonPicture, 0, -1) != kResultSuccess) {
      delete menu_button_;
      menu_button_ = nullptr;
    }
  }
  if (CWidget* strip = widget_->FindById(kStrip)) {
    strip_button_ = new CTN5BorderlessButton();
    if (strip_button_ != nullptr && strip_button_->Attach(strip, this, 0, 0, -1) != kResultSuccess) {
      delete strip_button_;
      strip_button_ = nullptr;
    }
  }
  return OnLayout(0);
}

ResultCode CTN4GradientControl::OnLayout(int32_t flag) {
  CImage* background = LoadImageResource(kStripBackground, nullptr, nullptr);
  // The background is checked before the strip, so its absence is reported even when there is no
  // strip to fill. A strip without a picture counts as success.
  if (background == nullptr) return kResultResourceNotFound;
  CImWidget* strip = widget_ != nullptr ? dynamic_cast<CImWidget*>(widget_->FindById(kStrip)) : nullptr;
  CImage* picture = strip != nullptr ? strip->GetImage() : nullptr;
  if (picture == nullptr) return kResultSuccess;
  // The picture is kept compressed between drawings. Its pixels have to be unpacked before they
  // are written, and it is packed again before the strip is redrawn.
  if (picture->IsCompressed() != 0) picture->Decompress();
  StretchImageInto(picture, background, 0);
  picture->Compress();
  strip->UpdateAndInvalidate(flag);
  return kResultSuccess;
}

ResultCode CTN4GradientControl::ShowGradient(const CTNGradient* gradient, int32_t width) {
  if (gradient == nullptr) return kResultBadParameter;
  CImWidget* strip = widget_ != nullptr ? dynamic_cast<CImWidget*>(widget_->FindById(kStrip)) : nullptr;
  CImage* picture = strip != nullptr ? strip->GetImage() : nullptr;
  if (picture == nullptr) return kResultCreateFailed;
  if (picture->IsCompressed() != 0) picture->Decompress();
  {
    // The ramp over the width asked for (the whole picture for 0 or less).
    const Rect across{0, 0, width > 0 ? width : picture->GetWidth(), picture->GetHeight()};
    // The navigator points into the picture's pixels, so it lives in this inner block and is gone
    // before Compress below. A width of 80 gives it columns 0 to 79 only.
    CImNav nav(picture, &across);
    if (nav.IsValid() == 0 || nav.GetRowPointer() == nullptr) return kResultCreateFailed;
    (void)gradient->RenderRamp(&nav, 0, 1);
  }
  picture->Compress();
  strip->UpdateAndInvalidate(0);
  return kResultSuccess;
}

ResultCode CTN4GradientControl::SetActive(int32_t active, int32_t, int32_t redraw) {
  if (SwitchWidgetActive(active) && redraw != 0) widget_->InvalidateExtent(1);
  return kResultSuccess;
}

int32_t CTN4GradientControl::IsActive() { return WidgetActiveFlag(); }

// Only the menu button takes the interface colour and, in ApplyShade, the shade; the strip button
// is left out of both.
ResultCode CTN4GradientControl::SetUIColour(uint32_t colour, int32_t flag) {
  if (menu_button_ != nullptr) menu_button_->SetUIColour(colour, flag);
  return kResultSuccess;
}

ResultCode CTN4GradientControl::ApplyShade(int32_t shade) {
  if (menu_button_ != nullptr) menu_button_->SetShade(shade, 0);
  return kResultSuccess;
}

ResultCode CTN4GradientControl::HandleNotification(uint32_t message, vCCmdTarget* sender, int32_t low,
                                                   int32_t high, int32_t) {
  switch (message) {
    // The sender is compared by address with the two buttons, and the null test keeps a null
    // sender from matching a button that was never made. The click counts as handled even when
    // neither matches.
    case control_msg::kClicked:
      if (sender != nullptr && sender == strip_button_) OnMenuItem(kEditorItem);
      if (sender != nullptr && sender == menu_button_) ShowMenu();
      return kResultHandled;
    case control_msg::kMenuChoice:
      // For this message the sender is no object: the pointer's value carries the menu's id, so it
      // must not be dereferenced. The chosen item travels in the two halves of the parameter.
      if (static_cast<int32_t>(reinterpret_cast<intptr_t>(sender)) == kMenu) {
        OnMenuItem(static_cast<int32_t>(JoinParam(low, high)));
      }
      return kResultHandled;
    case 0xFF00106Au: {
      const vCFRef* file = PointerFromParam<const vCFRef>(low, high);
      const CTN4AddToCategorySetup* dialog = dynamic_cast<const CTN4AddToCategorySetup*>(sender);
      // The sender is the setup record that OnMenuItem handed to the dialog. Its key has to be
      // kSaveItem, so a file chosen for some other use of the same record type is ignored.
      // SaveGradientFile needs the backbone to get the gradient.
      if (file != nullptr && dialog != nullptr && dialog->key == kSaveItem && GetGlobalBackbone() != nullptr) {
        SaveGradientFile(*file);
      }
      return kResultSuccess;
    }
    case kFileChosen: {
      const CTN5Pane* pane = dynamic_cast<const CTN5Pane*>(sender);
      const vCFRef* file = PointerFromParam<const vCFRef>(low, high);
      // Files picked in a pane other than the gradient collection are not meant for this control.
      if (pane != nullptr && pane->GetPaneId() == kCollectionPane && file != nullptr) LoadGradientFile(*file);
      return kResultSuccess;
    }
    case kGradientsArrived: {
      vCArray<CTNGradient*>* gradients = PointerFromParam<vCArray<CTNGradient*>>(low, high);
      // Only the first gradient of the list becomes current; the rest are not looked at. What is
      // passed on is the address of the pointer, the form kCurrentGradient takes.
      if (gradients != nullptr && gradients->count > 0 && gradients->data[0] != nullptr) {
        Tell(this, kCurrentGradient, &gradients->data[0]);
      }
      return kResultSuccess;
    }
    default:
      return kResultSuccess;
  }
}

void CTN4GradientControl::ShowMenu() {
  // The id given here is the one the kMenuChoice case compares with, so the two have to stay the
  // same.
  ShowMenuAtCorner(LoadTextList(kMenu, nullptr, nullptr, nullptr), kMenu, widget_, nullptr, this);
}

void CTN4GradientControl::OnMenuItem(int32_t item) {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return;
  switch (item) {
    case kEditorItem:
      ui->ExecuteCommand(kShowGradientEditor, 0, 0, nullptr, 0);
      return;
    case kCollectionItem:
      ui->ExecuteCommand(kShowGradientCollection, 0, 0, this, 0);
      return;
    case kImportItem:
      ui->ImportPhotoshopGradients(this, 1);
      return;
    case kSaveItem: {
      // kSaveItem serves three ends: the menu item, the id of the string shown, and the key by
      // which the answer is recognised in HandleNotification. The record is a local, so its
      // address, split into two 32-bit halves for the command, is good only until this case ends.
      CTN4AddToCategorySetup add(GetGradientCollection(), StringText(static_cast<uint32_t>(kSaveItem)),
                                 StringText(kGradientExtension), kSaveItem);
      const int64_t address = ParamFromPointer(&add);
      ui->ExecuteCommand(0xB2DFA1D5u, ParamLow(address), ParamHigh(address), this, 0);
      return;
    }
    default:
      return;
  }
}

// Does nothing when the backbone has no current gradient to give.
void CTN4GradientControl::SaveGradientFile(const vCFRef& file) {
  CTNGradient* current = nullptr;
  Ask(this, kCurrentGradient, &current);
  if (current == nullptr) return;
  current->SetName(file.GetFileName());
  // Written whole beside the file, then put in its place: a longer file
  // there before keeps nothing behind the new one, and a failed write leaves
  // it as it was.
  vCMemFile content;
  ResultCode code = current->WriteFile(&content);
  // The file is touched only if the gradient was written to memory without error, so code holds
  // the first failure of the two steps.
  if (code == kResultSuccess) code = WriteFileReplacing(file, content);
  if (code != kResultSuccess) {
    ReportControlError(code, kSaveFailed);
    return;
  }
  // The category the file went into lists it.
  if (CTN3ResourceCollection* collection = GetGradientCollection()) {
    vCFolderRef folder;
    file.GetFolderRef(folder);
    // The category is found by the name of the file's own folder: a file in a folder Sunsets
    // rescans the category Sunsets. With no such category the file is still saved, but nothing is
    // rescanned. The scan has to follow the write to find the new file.
    if (CTN3ResourceCategory* category = collection->FindCategoryByName(folder.GetLastComponent())) {
      (void)category->ScanFolder(1);
    }
  }
}

void CTN4GradientControl::LoadGradientFile(const vCFRef& file) {
  const auto report = [&file](ResultCode failed) {
    ReportError(failed, FileMessageText(kOpenFailed, u"This file could not be opened:", file.GetPath()));
  };
  vCFile stream;
  ResultCode code = stream.Open(&file, kFileAccessRead);
  if (code != kResultSuccess) {
    report(code);
    return;
  }
  // Read into a local gradient first, so a file that is of the wrong kind or breaks off midway
  // never reaches the backbone.
  CTNGradient gradient;
  if (!IsGradientFile(&stream)) {
    report(kResultInvalidFile);
  } else if ((code = gradient.ReadFile(&stream)) != kResultSuccess) {
    report(code);
  } else {
    // The message wants the address of a pointer to a gradient, hence this extra variable.
    CTNGradient* loaded = &gradient;
    Tell(this, kCurrentGradient, &loaded);
  }
}
