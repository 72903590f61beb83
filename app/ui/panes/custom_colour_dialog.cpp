/*
 * A modal dialog that lets the user place a loupe over the main window, saves the square around
 * its centre as a PNG file and passes the picture on to be activated as a custom picker. Setup
 * puts the loupe on the main window's backdrop, and presses outside the dialog drag it through
 * MoveLoupe, which stores the clamped centre. OK needs a target file first, so OnEndRequest asks
 * for one and holds the dialog open until it is known. The centre, result and file outlast the
 * dismissal, so that OnClosed can take the picture once the loupe is gone.
 */
#include "app/ui/panes/custom_colour_dialog.h"

#include <algorithm>

#include "app/document/resource_collection.h"
#include "app/ui/command_table.h"
#include "app/ui/controls/push_button.h"
#include "app/ui/custom_picker_manager.h"
#include "app/ui/file_location_manager.h"
#include "app/ui/fit_widget_text.h"
#include "app/ui/panes/pane_factory.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/error_report.h"
#include "framework/core/file_messages.h"
#include "framework/core/string_table.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"

using namespace custom_colour;

namespace custom_colour {

// Moves the centre so that the whole loupe lies on the backdrop. With a loupe 100 wide on a
// backdrop of 800, x = 20 becomes 50, and x = 790 would end at 840, so it drops by 40 to 750. A
// loupe larger than the backdrop in either direction cannot fit: the result is false and x and y
// stay as they were.
bool ClampLoupeCentre(int32_t loupe_width, int32_t loupe_height, int32_t backdrop_width, int32_t backdrop_height,
                      int32_t* x, int32_t* y) {
  if (loupe_width > backdrop_width || loupe_height > backdrop_height) return false;
  if (*x - loupe_width / 2 < 0) *x = loupe_width / 2;
  if (*x - loupe_width / 2 + loupe_width > backdrop_width) *x -= *x - loupe_width / 2 + loupe_width - backdrop_width;
  if (*y - loupe_height / 2 < 0) *y = loupe_height / 2;
  if (*y - loupe_height / 2 + loupe_height > backdrop_height) {
    *y -= *y - loupe_height / 2 + loupe_height - backdrop_height;
  }
  return true;
}

// The square around the centre, cut off at the backdrop's edges and not shifted inwards, so near
// an edge it is smaller and no longer centred. If half the side were 30, a centre at x = 10 would
// give 0 to 40. Nothing left gives an all-zero rectangle.
Rect CaptureRegion(int32_t x, int32_t y, int32_t backdrop_width, int32_t backdrop_height) {
  const int32_t half = kCaptureSide / 2;
  Rect region{x - half, y - half, x + half, y + half};
  region.left = std::max(region.left, 0);
  region.top = std::max(region.top, 0);
  region.right = std::min(region.right, backdrop_width);
  region.bottom = std::min(region.bottom, backdrop_height);
  if (region.IsEmpty()) return {};
  return region;
}

// Scales the region to the full capture side, so a region cut off at an edge is stretched to fill
// the square. The caller owns the image returned and frees it with destroy(1); null means there
// was nothing to copy or the copy failed.
CImage* CaptureSquare(CImage* picture, const Rect& region) {
  if (picture == nullptr || picture->GetPixels() == nullptr || region.IsEmpty()) return nullptr;
  const Rect inside{std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, picture->GetWidth()),
                    std::min(region.bottom, picture->GetHeight())};
  if (inside.IsEmpty()) return nullptr;
  auto* square = new CImage(kCaptureSide, kCaptureSide);
  if (square == nullptr || square->GetPixels() == nullptr) {
    if (square != nullptr) square->destroy(1);
    return nullptr;
  }
  CImNav from(picture, &inside);
  CImNav to(square);
  if (from.IsValid() == 0 || to.IsValid() == 0 || ScaledCopy(&to, &from, 1) != kResultSuccess) {
    square->destroy(1);
    return nullptr;
  }
  return square;
}

}  // namespace custom_colour

namespace {

constexpr uint32_t kSoloOff = 0xFF00105Eu;
constexpr uint32_t kPickersChanged = 0xFF001158u;
constexpr int32_t kAddToCategoryPane = 150900;
constexpr CommandId kShowAddItemToCategory = 0xB2DFA1D5u;
constexpr float kWidestMessage = 600.0f;

// Null while there is no main window or it has no backdrop, so callers test it before use.
CBackdrop* MainBackdrop() {
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

vCString TextOf(uint32_t id) {
  vCString text;
  GetResourceString(text, id, 0);
  return text;
}

// Does nothing when the command's name is unknown or there is no UI manager. A pointer passed as
// param travels as two 32-bit halves and must stay valid for the whole call.
void RunCommand(const char16_t* name, int64_t param, vCCmdTarget* target) {
  CTN3UIManager* ui = GetAppUIManager();
  const CommandId id = FindCommandIdByName(vCString(name));
  if (ui != nullptr && id != kNoCommand) ui->ExecuteCommand(id, ParamLow(param), ParamHigh(param), target, 0);
}

}  // namespace

CTN2CustomColour::CTN2CustomColour() {
  paneId = kPaneId;
  modal = 1;
  placeFreshly = 1;
}

CTN2CustomColour::~CTN2CustomColour() {
  // The loupe is a child of the main window's backdrop and not of this dialog, so it would stay on
  // screen if it were not taken away here.
  RemoveLoupe();
  delete category_;
  delete target_file_;
}

// A widget missing from the layout is skipped. The dialog's width follows the message, with the
// text's left margin repeated on the right: text at x = 20 and 300 wide gives 340.
ResultCode CTN2CustomColour::Build(int32_t, int32_t) {
  if (contentWidget == nullptr) return kResultSuccess;
  if (CWidget* ok = contentWidget->FindById(kOkButton)) (void)AddPushButton(ok, kPaneOkButtonId, 130071, -1);
  if (CWidget* cancel = contentWidget->FindById(kCancelButton)) {
    (void)AddPushButton(cancel, kPaneCancelButtonId, 130070, -1);
  }
  auto* text = dynamic_cast<CTxWidget*>(contentWidget->FindById(kMessage));
  if (text == nullptr) return kResultSuccess;
  (void)textWidgets.Add(text);
  // A long message wraps at 600 pixels, its face shrunk (not below 10).
  if (text->GetWidth() > kWidestMessage) {
    text->SetSize(static_cast<int32_t>(kWidestMessage), text->GetHeight(), 0);
    FitWidgetText(text, 0, text->GetPointSize(), 10.0f);
  }
  (void)SetSize(text->GetPosition().x + text->GetWidth() + text->GetPosition().x, -1, 0, 0);
  return kResultSuccess;
}

// Centred, 10 pixels below the top of the main window. This must agree with Setup, which sets
// at_top_ to 1, and with the top position MoveLoupe uses.
ResultCode CTN2CustomColour::GetPlacement(CTN5PanePositioner* positioner) {
  CBackdrop* main = MainBackdrop();
  if (positioner == nullptr || rootWidget == nullptr || main == nullptr) return kResultSuccess;
  positioner->x = main->GetWidth() / 2 - rootWidget->GetWidth() / 2;
  positioner->y = 10;
  positioner->frameKind = pane_frame::kMainWindow;
  return kResultHandled;
}

ResultCode CTN2CustomColour::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (const auto* folder = SetupRecord<const vCFolderRef>(setup_value, setup_record)) {
    delete category_;
    category_ = new vCFolderRef(*folder);
  } else {
    delete category_;
    category_ = nullptr;
  }
  // Forgetting the last file makes OnEndRequest ask again; a file left over would let OK through
  // at once and be written over.
  delete target_file_;
  target_file_ = nullptr;
  at_top_ = 1;
  CBackdrop* main = MainBackdrop();
  if (main == nullptr) return kResultSuccess;
  // Takes away a loupe left from an earlier Setup, so that two are never on the backdrop.
  RemoveLoupe();
  if (CWidget* loupe = CreateWidgetByName(vCString(u"CustomColourLoupe"), nullptr)) {
    loupe->SetActive(0);
    // Once added, the loupe belongs to the backdrop and loupe_ merely points at it; if adding
    // fails it is still ours and is deleted.
    if (main->AddChild(loupe, 0) == kResultSuccess) {
      loupe_ = loupe;
    } else {
      delete loupe;
    }
  }
  // Gives the loupe a valid centre from the start, so OK works even if the user never moves it.
  MoveLoupe(0, main->GetWidth() / 2, main->GetHeight() / 2);
  return kResultSuccess;
}

// Can be called repeatedly, as Setup, OnDismiss and the destructor do, because the pointer is
// cleared at the end. An attached loupe is deleted through its parent, so the parent's list keeps
// no dangling child.
void CTN2CustomColour::RemoveLoupe() {
  if (loupe_ == nullptr) return;
  if (CWidget* parent = loupe_->GetParent()) {
    parent->InvalidateExtent(0);
    (void)parent->DeleteChild(loupe_, 0);
  } else {
    delete loupe_;
  }
  loupe_ = nullptr;
}

// Takes a centre in backdrop coordinates. The clamped value is stored, so the later capture
// matches where the loupe stands and not where the pointer went. refresh goes to the last
// invalidation alone.
void CTN2CustomColour::MoveLoupe(int32_t refresh, int32_t x, int32_t y) {
  CBackdrop* main = MainBackdrop();
  if (loupe_ == nullptr || main == nullptr) return;
  const int32_t lw = loupe_->GetWidth();
  const int32_t lh = loupe_->GetHeight();
  const int32_t bw = main->GetWidth();
  const int32_t bh = main->GetHeight();
  if (!ClampLoupeCentre(lw, lh, bw, bh, &x, &y)) return;
  centre_x_ = x;
  centre_y_ = y;
  // The dialog keeps clear of the loupe: at the top or at the bottom edge.
  if (window != nullptr && rootWidget != nullptr) {
    Rect dialog = window->GetClientScreenRect();
    Point origin{0, 0};
    main->LocalToScreen(&origin);
    // Screen position less the backdrop's origin gives backdrop coordinates; the margin leads from
    // the window's edge to the pane itself.
    const int32_t top = dialog.top - origin.y + kPaneWindowMargin;
    const int32_t bottom = top + rootWidget->GetHeight();
    const int32_t dialog_x = bw / 2 - rootWidget->GetWidth() / 2;
    // Compares the loupe's upper edge with the dialog's lower one. With the dialog from 10 to 70
    // and a loupe 100 high, a centre above 120 sends the dialog to the bottom. There, with its top
    // at 530, a centre below 480 sends it back up. The else keeps it to one move per call.
    if (at_top_ != 0 && y < lh / 2 + bottom) {
      (void)PlaceAt(dialog_x, bh - 10 - rootWidget->GetHeight(), 0, 0, pane_frame::kMainWindow);
      (void)StorePanelState();
      at_top_ = 0;
    } else if (at_top_ == 0 && y > top - lh / 2) {
      (void)PlaceAt(dialog_x, 10, 0, 0, pane_frame::kMainWindow);
      (void)StorePanelState();
      at_top_ = 1;
    }
  }
  // The old frame is invalidated before the move and the new one after it; without the first, a
  // trace of the loupe would stay behind.
  main->InvalidateFrameRect(loupe_->GetFrame(), 0);
  loupe_->SetPosition(x - lw / 2, y - lh / 2, 0);
  main->InvalidateFrameRect(loupe_->GetFrame(), refresh);
}

// Follows the pointer in a loop of its own until the button is let go, so the call returns after
// the drag has ended.
ResultCode CTN2CustomColour::OnRootEvent(CTN5Pane*, CWidget*, uint32_t event, CWidget*, int32_t, int32_t) {
  if (event != kPressedOutsideLeft && event != kPressedOutsideMiddle && event != kPressedOutsideRight) {
    return kResultSuccess;
  }
  CAppBase* app = GetApp();
  CBackdrop* main = MainBackdrop();
  if (app == nullptr || main == nullptr) return 3;
  // With no last point the loupe moves at once, which serves the press itself. Otherwise it moves
  // when the pointer has, so a still pointer causes no redrawing. The comparison is made in screen
  // coordinates, before the conversion.
  const auto follow = [&](Point* last) {
    Point at = app->GetCursorPosition();
    if (last != nullptr && at.x == last->x && at.y == last->y) return;
    if (last != nullptr) *last = at;
    main->ScreenToLocal(&at);
    MoveLoupe(1, at.x, at.y);
  };
  Point last = app->GetCursorPosition();
  follow(nullptr);
  while (PumpWhileButtonDown()) follow(&last);
  return 3;
}

// Success lets the closing go on and handled stops it. Cancel passes straight through, and so does
// OK once a file is known, which is how the Dismiss in TakeTarget gets past without asking again.
ResultCode CTN2CustomColour::OnEndRequest(int64_t result) {
  if (result != kPaneResultOK || target_file_ != nullptr) return kResultSuccess;
  (void)AskForTarget();
  // A file chosen at once lets OK go on; otherwise the dialog stays open
  // until the add-to-category dialog answers.
  return target_file_ != nullptr ? kResultSuccess : kResultHandled;
}

// Returns handled whatever happens; the caller learns the outcome from target_file_.
ResultCode CTN2CustomColour::AskForTarget() {
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) return kResultHandled;
  CTN3CustomPickerManager* pickers = ui->GetCustomPickerManager();
  if (GetPaneClass(kAddToCategoryPane) != nullptr) {
    CTN4AddToCategorySetup add(pickers != nullptr ? pickers->GetCollection() : nullptr, TextOf(kTitleString),
                               vCString(u".png"), static_cast<int32_t>(kTitleString));
    // Set before the command runs, so that an answer sent while it is still running is accepted by
    // OnMessage.
    awaiting_target_ = 1;
    const int64_t param = ParamFromPointer(&add);
    ui->ExecuteCommand(kShowAddItemToCategory, ParamLow(param), ParamHigh(param), this, 0);
    return kResultHandled;
  }
  // Without the add-to-category dialog the file dialog asks, in the custom
  // pickers' folder.
  CTN3FileLocationManager* locations = ui->GetFileLocationManager();
  if (locations == nullptr) return kResultHandled;
  vCFRef chosen;
  FileLocationRequest request;
  request.locationId = file_location::kCustomPickers;
  request.mode = file_location::kSave;
  request.path = &chosen;
  request.proposedName = TextOf(kTitleString);
  // A cancelled file dialog leaves target_file_ null, so the colour dialog stays open and OK can
  // be pressed again.
  if (locations->ResolveFileLocation(request) != kResultSuccess || chosen.GetPath().IsEmpty()) return kResultHandled;
  // Saved as PNG, the file says so.
  delete target_file_;
  // The extension is compared without regard to case: "sky.PNG" is kept, "sky" becomes "sky.png"
  // and "sky.jpg" becomes "sky.jpg.png".
  target_file_ = UpperCased(chosen.GetExtension()) == vCString(u".PNG") ? new vCFRef(chosen)
                                                                          : new vCFRef(chosen.GetPath() + vCString(u".png"));
  return kResultHandled;
}

ResultCode CTN2CustomColour::OnMessage(uint32_t message, vCCmdTarget*, int32_t low, int32_t high, int32_t) {
  if (message != kCategoryFileChosen || awaiting_target_ == 0) return kResultSuccess;
  const auto* file = PointerFromParam<const vCFRef>(low, high);
  if (file == nullptr) return kResultSuccess;
  // Cleared before the file is taken, so a second answer is ignored. A message without a file
  // returns earlier and leaves the dialog waiting.
  awaiting_target_ = 0;
  TakeTarget(*file);
  return kResultHandled;
}

// The old file is deleted before the new one is copied, so the argument must not refer to
// target_file_ itself.
void CTN2CustomColour::TakeTarget(const vCFRef& file) {
  delete target_file_;
  target_file_ = new vCFRef(file);
  if (target_file_ == nullptr) return;
  (void)Dismiss(0, 1, kPaneResultOK);
}

// Takes the loupe off the backdrop ahead of the capture, which would otherwise show it in the
// saved picture.
ResultCode CTN2CustomColour::OnDismiss(int32_t, int32_t, int64_t result) {
  result_ = result;
  RemoveLoupe();
  return kResultSuccess;
}

ResultCode CTN2CustomColour::OnDismissed(int64_t result) {
  // CaptureAndSave takes no argument and reads the result from here.
  result_ = result;
  return kResultSuccess;
}

ResultCode CTN2CustomColour::OnClosed() {
  (void)CaptureAndSave();
  return kResultSuccess;
}

// Runs at every closing and does nothing unless the result is OK and a file was chosen.
ResultCode CTN2CustomColour::CaptureAndSave() {
  if (result_ != kPaneResultOK || target_file_ == nullptr) return kResultSuccess;
  CBackdrop* main = MainBackdrop();
  if (main == nullptr) return kResultSuccess;
  const Rect region = CaptureRegion(centre_x_, centre_y_, main->GetWidth(), main->GetHeight());
  if (region.IsEmpty()) return kResultSuccess;
  // The window as it shows now, without the loupe.
  (void)main->Refresh();
  // Does not free the square, so a caller that holds one destroys it before calling this.
  const auto fail = [this](ResultCode code, uint32_t text_id) {
    (void)SendToUIManagerFlagged(kSoloOff, this, 1, 0);
    RunCommand(u"CID_SetPanelSoloMode", 0, this);
    ReportError(code, FileMessageText(text_id, u"The picture could not be saved:", target_file_->GetPath()));
    return code;
  };
  CImage* square = CaptureSquare(main->GetWindowImage(), region);
  if (square == nullptr) return fail(kResultCreateFailed, kCopyFailed);
  const ResultCode saved = SaveImageToFile(target_file_, square, vCString(u"PNG"), nullptr);
  if (saved != kResultSuccess) {
    square->destroy(1);
    return fail(kResultFileReadWriteError, kSaveFailed);
  }
  (void)SendToUIManagerFlagged(kPickersChanged, this, -1, -1);
  // The command receives the address of this pointer, not the image itself, so both the variable
  // and the square must last until it returns; the square is freed after that.
  CImage* picture = square;
  RunCommand(u"CID_ActivateCustomPickerFromImage", ParamFromPointer(&picture), this);
  square->destroy(1);
  return kResultSuccess;
}
