/*
 * Runs the dialog that resizes, crops or expands the front painting. Build creates the size entry
 * and finds the preview's widgets, then Setup needs that entry to make the preview picture and
 * ends in SetMode, which shows or hides the preview and sets the height. In mode 1 a change in the
 * size entry comes back through OnMessage and lays the frame and thumbnail out again. Dragging the
 * thumbnail or choosing from the menu updates the shared anchor fractions. On OK, OnDismissed asks
 * for the front painting again and SendChanges compares it with the entry to decide what goes to
 * the backbone.
 */
#include "app/ui/panes/resize_pane.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "app/cells/paint_cell_nav.h"
#include "app/layers/project_info.h"
#include "app/ui/backbone_requests.h"
#include "app/ui/controls/xy_measure.h"
#include "app/ui/ui_manager.h"
#include "app/ui/ui_setup_records.h"
#include "framework/core/text_list.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/app_base.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/window_base.h"
#include "platform/clock.h"

namespace {

using namespace resize_pane;

constexpr uint32_t kFrontPainting = 0xFF000005u;
constexpr int32_t kMenuButtonPicture = 130050;
// The preview stays below this height, and this much narrower than the pane.
constexpr int32_t kPreviewHeightLimit = 135;
constexpr int32_t kSideRoom = 100;
constexpr int32_t kButtonGap = 10;

// The nine places, in the menu's order: horizontal, then vertical.
constexpr float kAnchorPlaces[9][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
                                       {1.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};

// The ids lie above the int32_t maximum, so the comparison is made in int64_t. An id that was
// sign-extended from 32 bits would be negative and would not match.
bool IsAnchorItem(int64_t item) { return item >= kFirstAnchorItem && item <= kLastAnchorItem; }

CBackdrop* MainRoot() {
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetBackdrop() : nullptr;
}

}  // namespace

CTN2ResizePane::CTN2ResizePane() {
  paneId = kPaneId;
  modal = 1;
  hasButtonBar = 1;
  deleteWhenClosed = 1;
}

// OnDismissed sets preview_ to null after destroying it, so this releases the picture only when
// the pane goes without having passed through there.
CTN2ResizePane::~CTN2ResizePane() {
  if (preview_ != nullptr) preview_->destroy(1);
}

// ---- building and showing ----

ResultCode CTN2ResizePane::Build(int32_t, int32_t) {
  CProjectInfo* front = nullptr;
  const ResultCode asked = ui_backbone::Ask(this, kFrontPainting, &front);
  if (asked != kResultSuccess) return asked;
  if (front == nullptr) return kResultCreateFailed;
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultCreateFailed;

  int32_t y = 0;
  // A layout without the measure widget is no error: measure_ stays null, Setup then makes no
  // preview picture, LayoutPreview does nothing and OK sends nothing.
  if (CWidget* widget = content->FindById(kMeasure)) {
    CTN4XYMeasureSetup setup;
    setup.width = front->width;
    setup.height = front->height;
    setup.maximum_width = setup.maximum_height = kMaximumSide;
    setup.minimum_width = setup.minimum_height = kMinimumSide;
    setup.resolution = front->resolution;
    // A painting without a unit (0) is handed over as -1. Setup later stores whatever unit the
    // entry then reports, so that SendChanges can tell a real choice from this default.
    setup.unit = front->unit != 0 ? front->unit : -1;
    setup.show_aspect_lock = offer_proportions_;
    setup.resolution_editable = 1;
    auto* measure = new CTN4XYMeasure();
    if (measure == nullptr) return kResultCreateFailed;
    // The entry is destroyed by hand if either step fails. measure_ is set only after both
    // succeed, so it never points to a destroyed entry.
    if (measure->Attach(widget, this, ParamFromPointer(&setup), 0, -1) != kResultSuccess ||
        controls.Add(measure) != kResultSuccess) {
      measure->destroy(1);
      return kResultCreateFailed;
    }
    measure_ = measure;
    y = widget->GetPosition().y + widget->GetHeight();
  }
  if (CWidget* button = content->FindById(kAnchorButton)) (void)AddPushButton(button, -1, kMenuButtonPicture, -1);
  // The preview area starts right below the size entry, whose height is known only once the entry
  // is attached. SetMode adds up the same two heights.
  if (CWidget* area = content->FindById(kPreviewArea)) (void)area->SetY(y, 0);
  frame_ = content->FindById(kFrame);
  if (frame_ == nullptr) return kResultResourceNotFound;
  frame_->SetRightDownHandler(OnFrameRightPress, this);
  thumbnail_ = content->FindById(kThumbnail);
  if (thumbnail_ == nullptr) return kResultResourceNotFound;
  thumbnail_->SetLeftDownHandler(OnThumbnailPress, this);
  for (int32_t id : {kLabel, kTooWideText}) {
    if (CWidget* widget = content->FindById(id)) (void)textWidgets.Add(widget);
  }
  page_switch_ = 0;
  if (measure_ != nullptr) (void)measure_->ShowPage(xy_measure::kPixelPage, 1, 0);
  return kResultSuccess;
}

ResultCode CTN2ResizePane::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (measure_ != nullptr) {
    if (preview_ != nullptr) preview_->destroy(1);
    preview_ = nullptr;
    // The picture is 400 wide and keeps the painting's proportions: 1000 by 600 gives 600 / (1000
    // / 400) = 240 high. A very flat painting could round to 0, so the height is at least 1. A
    // repeated Setup replaces the earlier picture, which has just been destroyed.
    const Point start = measure_->GetReferenceSize();
    const int32_t height =
        start.x > 0 ? static_cast<int32_t>(std::lround(start.y / (start.x / static_cast<double>(kPreviewWidth)))) : 0;
    preview_ = new CImage(kPreviewWidth, std::max(height, 1));
    if (preview_ == nullptr || preview_->HasPixels() == 0) return kResultCreateFailed;
    // The result of the copy request is ignored, so the picture is filled first. If nothing is
    // copied, the thumbnail shows a plain fill and not undefined pixels.
    CImNav(preview_).Fill(0xFFFFFFFFu);
    (void)ui_backbone::Ask(this, kCopyPicture, preview_);
    shown_unit_ = measure_->GetUnit();
  }
  // SetMode comes last because in mode 1 it lays out the preview, which scales preview_ into the
  // thumbnail.
  return SetMode(setup_value, setup_record);
}

ResultCode CTN2ResizePane::SetMode(int32_t mode, int32_t flag) {
  mode_ = mode;
  CTN3UIManager* ui = GetAppUIManager();
  vCString title = ui != nullptr ? ui->LoadStringById(mode == 0 && flag == 0 ? kResizeTitle : kCropTitle) : vCString();
  // The strings are menu texts, so "Resize Painting..." becomes "Resize Painting". A text of one
  // or two characters is blanked unless it starts with a percent sign.
  if (title.GetLength() >= 3 && title.Right(3) == vCString(u"...")) {
    title = title.Left(title.GetLength() - 3);
  } else if (title.GetLength() < 3 && !title.IsEmpty() && title[0] != u'%') {
    title = vCString();
  }
  (void)SetTitle(title);

  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  if (content == nullptr) return kResultSuccess;
  CWidget* measure = content->FindById(kMeasure);
  // The dialog is one unit higher than the size entry, plus the preview area in mode 1. A missing
  // widget counts as height 0.
  int32_t height = (measure != nullptr ? measure->GetHeight() : 0) + 1;
  if (CWidget* area = content->FindById(kPreviewArea)) {
    if (mode == 0) {
      area->SetVisible(0, 0);
    } else {
      area->SetVisible(1, 0);
      height += area->GetHeight();
      const ResultCode laid = LayoutPreview();
      if (laid != kResultSuccess) return laid;
      // At the painting's own size the thumbnail fills the frame, so the top left corner is also
      // the centred place. Later layouts keep the thumbnail's centre, which agrees with the
      // anchor's starting value of one half.
      if (thumbnail_ != nullptr) (void)thumbnail_->SetPosition(0, 0, 0);
    }
  }
  if (height != content->GetHeight()) (void)SetSize(-1, height, 0, 0);
  return kResultSuccess;
}

ResultCode CTN2ResizePane::OnShown() {
  if (measure_ != nullptr) measure_->FocusWidthField();
  return kResultSuccess;
}

// ---- the preview ----

ResultCode CTN2ResizePane::LayoutPreview() {
  if (measure_ == nullptr || frame_ == nullptr || thumbnail_ == nullptr) return kResultSuccess;
  CWidget* content = contentWidget != nullptr ? contentWidget : rootWidget;
  const Point size = measure_->GetPixelSize();
  const Point start = measure_->GetReferenceSize();
  if (size.x <= 0 || size.y <= 0) return kResultSuccess;
  // The thumbnail's centre is taken as a fraction of the frame before either widget is resized,
  // because both old sizes are needed. The new position is worked out from it at the end. A frame
  // without width or height counts as centred.
  const float centre_x = frame_->GetWidth() > 0
                             ? (thumbnail_->GetPosition().x + thumbnail_->GetWidth() / 2.0f) / frame_->GetWidth()
                             : 0.5f;
  const float centre_y = frame_->GetHeight() > 0
                             ? (thumbnail_->GetPosition().y + thumbnail_->GetHeight() / 2.0f) / frame_->GetHeight()
                             : 0.5f;
  // The new size is scaled to a height of at most 134 and is never enlarged. For a 1000 by 600
  // painting, a new size of 1200 by 900 gives the scale 134 / 900, a frame of 179 by 134 and a
  // thumbnail of 149 by 89.
  const int32_t preview_height = size.y < kPreviewHeightLimit ? size.y : kPreviewHeightLimit - 1;
  const double scale = static_cast<double>(preview_height) / size.y;
  const int32_t scaled_width = static_cast<int32_t>(std::lround(size.x * scale));
  const int32_t room = (content != nullptr ? content->GetWidth() : 0) - kSideRoom;

  CWidget* too_wide = content != nullptr ? content->FindById(kTooWideText) : nullptr;
  const bool fits = room >= scaled_width;
  if (!fits) {
    // The anchor is centred only at the change to too wide, while the notice is still hidden.
    // Further layouts that stay too wide leave the anchor alone.
    if (too_wide != nullptr && too_wide->IsVisible() == 0) SetAnchor(0.5f, 0.5f);
    if (too_wide != nullptr) too_wide->SetVisible(1, 0);
    thumbnail_->SetVisible(0, 0);
  } else {
    if (too_wide != nullptr) too_wide->SetVisible(0, 0);
    thumbnail_->SetVisible(1, 0);
  }
  (void)frame_->SetSize(std::min(scaled_width, std::max(room, 1)), preview_height, 0);
  if (CWidget* button = content != nullptr ? content->FindById(kAnchorButton) : nullptr) {
    (void)button->SetX(frame_->GetPosition().x + frame_->GetWidth() + kButtonGap, 0);
  }
  // The hidden thumbnail keeps its old size and place. The frame is still drawn, cut to the room
  // there is.
  if (!fits) {
    frame_->InvalidateFrame(0);
    return kResultSuccess;
  }

  const int32_t thumb_width = std::max(1, static_cast<int32_t>(std::lround(start.x * scale)));
  const int32_t thumb_height = std::max(1, static_cast<int32_t>(std::lround(start.y * scale)));
  (void)thumbnail_->SetSize(thumb_width, thumb_height, 0);
  if (auto* picture = dynamic_cast<CImWidget*>(thumbnail_); picture != nullptr && preview_ != nullptr) {
    auto* image = new CImage(thumb_width, thumb_height);
    // SetImage takes the new picture over when it succeeds, so the local pointer is cleared. If a
    // step before that fails, or SetImage itself does, the picture is still ours and is destroyed
    // below.
    if (image != nullptr && image->HasPixels() != 0 && CopyImageInto(image, preview_, 1) == kResultSuccess &&
        picture->SetImage(image, 0, 0) == kResultSuccess) {
      image = nullptr;
    }
    if (image != nullptr) image->destroy(1);
  }
  const int32_t x = static_cast<int32_t>(std::lround(centre_x * frame_->GetWidth())) - thumb_width / 2;
  const int32_t y = static_cast<int32_t>(std::lround(centre_y * frame_->GetHeight())) - thumb_height / 2;
  (void)thumbnail_->SetPosition(x, y, 0);
  frame_->InvalidateFrame(0);
  return kResultSuccess;
}

void CTN2ResizePane::DragRange(int32_t horizontal, int32_t* low, int32_t* high) const {
  *low = *high = 0;
  if (measure_ == nullptr || frame_ == nullptr || thumbnail_ == nullptr) return;
  // The room is negative when the thumbnail is larger than the frame. A frame 179 wide gives 0 to
  // 30 for a thumbnail of 149, and -44 to 0 for one of 223.
  const int32_t room = horizontal != 0 ? frame_->GetWidth() - thumbnail_->GetWidth()
                                       : frame_->GetHeight() - thumbnail_->GetHeight();
  const Point size = measure_->GetPixelSize();
  const Point start = measure_->GetReferenceSize();
  const bool grown = horizontal != 0 ? size.x >= start.x : size.y >= start.y;
  // Grown, the old painting stays inside the frame; shrunk, the frame stays
  // inside the old painting.
  *low = grown ? 0 : room;
  *high = grown ? room : 0;
  // std::clamp in DragThumbnail requires low not above high. Rounding and the thumbnail's minimum
  // of one pixel can give the room the other sign than the real sizes suggest, so the ends are put
  // in order here.
  if (*low > *high) std::swap(*low, *high);
}

void CTN2ResizePane::AnchorFromThumbnail() {
  if (frame_ == nullptr || thumbnail_ == nullptr) return;
  // Position and room have opposite signs whether the canvas grew or shrank, and fabs removes the
  // sign: x 7 in a room of 30 gives 0.233, and x -44 in a room of 44 gives 1. Without room the
  // fraction is 0, which avoids a division by zero.
  const int32_t room_x = thumbnail_->GetWidth() - frame_->GetWidth();
  const int32_t room_y = thumbnail_->GetHeight() - frame_->GetHeight();
  anchor_x_ = room_x == 0 ? 0.0f : std::fabs(static_cast<float>(thumbnail_->GetPosition().x) / room_x);
  anchor_y_ = room_y == 0 ? 0.0f : std::fabs(static_cast<float>(thumbnail_->GetPosition().y) / room_y);
}

void CTN2ResizePane::DragThumbnail(Point press) {
  if (frame_ == nullptr || thumbnail_ == nullptr) return;
  int32_t x_low = 0;
  int32_t x_high = 0;
  int32_t y_low = 0;
  int32_t y_high = 0;
  // Both ranges are worked out once, before the loop, and hold for the whole drag.
  DragRange(1, &x_low, &x_high);
  DragRange(0, &y_low, &y_high);
  {
    WidgetCapture capture(thumbnail_);
    Point last = PointerInWidget(frame_);
    while (PumpWhileButtonDown()) {
      const Point now = PointerInWidget(frame_);
      if (now.x == last.x && now.y == last.y) continue;
      last = now;
      // The pointer is in frame coordinates and the press in thumbnail coordinates, so their
      // difference is the thumbnail's new corner. A press at 10 with the pointer now at 25 puts
      // the left edge at 15, and the point first grabbed stays under the pointer.
      const int32_t x = std::clamp(now.x - press.x, x_low, x_high);
      const int32_t y = std::clamp(now.y - press.y, y_low, y_high);
      (void)thumbnail_->SetPosition(x, y, 0);
      frame_->InvalidateFrame(1);
    }
  }
  AnchorFromThumbnail();
}

int32_t CTN2ResizePane::OnThumbnailPress(void* pane, CWidget*, CWidget** out, Point point) {
  auto* self = static_cast<CTN2ResizePane*>(pane);
  if (self == nullptr) return 0;
  if (out != nullptr) *out = self->thumbnail_;
  // The drag runs its own loop, so this call returns only after the button is released.
  self->DragThumbnail(point);
  return 1;
}

int32_t CTN2ResizePane::OnFrameRightPress(void* pane, CWidget*, CWidget** out, Point) {
  auto* self = static_cast<CTN2ResizePane*>(pane);
  if (self == nullptr || self->frame_ == nullptr) return 0;
  if (out != nullptr) *out = self->frame_;
  self->AnchorMenuAtPointer();
  return 1;
}

// Waits for the button to come up before opening the menu, and opens none if the pointer has left
// the frame by then. frame_ must not be null; OnFrameRightPress checks that.
void CTN2ResizePane::AnchorMenuAtPointer() {
  {
    WidgetCapture capture(frame_);
    while (PumpWhileButtonDown()) {
    }
  }
  const Point at = PointerInWidget(frame_);
  if (at.x < 0 || at.y < 0 || at.x >= frame_->GetWidth() || at.y >= frame_->GetHeight()) return;
  Point screen = at;
  frame_->LocalToScreen(&screen);
  ShowAnchorMenu(screen, 0);
}

// ---- the anchor menu ----

Point CTN2ResizePane::AnchorPlace(int64_t item) const {
  // The item indexes the table directly, so it must be an anchor item; MoveToAnchorItem checks
  // this along with both widgets.
  const float* place = kAnchorPlaces[item - kFirstAnchorItem];
  const auto at = [](float where, int32_t frame, int32_t thumb) {
    if (where == 0.0f) return 0;
    if (where == 1.0f) return frame - thumb;
    // Each side is halved on its own and loses its own remainder: a frame of 134 and a thumbnail
    // of 89 give 67 - 44 = 23, where half the difference would be 22.
    return frame / 2 - thumb / 2;
  };
  return {at(place[0], frame_->GetWidth(), thumbnail_->GetWidth()),
          at(place[1], frame_->GetHeight(), thumbnail_->GetHeight())};
}

int64_t CTN2ResizePane::AnchorItemOfAnchor() const {
  for (int32_t i = 0; i < 9; ++i) {
    // The exact float comparison works because 0, 0.5 and 1 have exact values and MoveToAnchorItem
    // stores them straight from the table. An anchor left between the nine places by a drag gives
    // -1, and then the menu has no tick.
    if (kAnchorPlaces[i][0] == anchor_x_ && kAnchorPlaces[i][1] == anchor_y_) return kFirstAnchorItem + i;
  }
  return -1;
}

void CTN2ResizePane::ShowAnchorMenu(Point screen, int32_t mark) {
  vCArray<int32_t> ticked;
  const int64_t current = AnchorItemOfAnchor();
  // The cast keeps the id's 32 bits but makes it negative, as the ids do not fit a signed 32-bit
  // value.
  if (mark != 0 && current != -1) (void)ticked.Add(static_cast<int32_t>(current));
  CTN3MenuInfo menu;
  menu.menu_resource_id = kAnchorMenu;
  menu.position = screen;
  menu.checked_ids = &ticked;
  ShowControlMenu(menu, this);
}

void CTN2ResizePane::MoveToAnchorItem(int64_t item) {
  if (!IsAnchorItem(item) || frame_ == nullptr || thumbnail_ == nullptr) return;
  const Point from = thumbnail_->GetPosition();
  const Point to = AnchorPlace(item);
  CAppBase* app = GetApp();
  const uint32_t started = plat::MillisecondClock();
  while (app != nullptr) {
    // Unsigned subtraction stays right when the millisecond clock wraps around.
    const uint32_t elapsed = plat::MillisecondClock() - started;
    if (elapsed >= kTravelMilliseconds || elapsed >= kTravelLimitMilliseconds) break;
    // The position follows the time passed and not the number of steps: after 250 of 500
    // milliseconds, a way from 0 to 30 stands at 15.
    const float t = static_cast<float>(elapsed) / kTravelMilliseconds;
    (void)thumbnail_->SetPosition(from.x + static_cast<int32_t>(std::lround((to.x - from.x) * t)),
                                  from.y + static_cast<int32_t>(std::lround((to.y - from.y) * t)), 0);
    frame_->InvalidateFrame(1);
    if (app->YieldToMessages(1) != kResultSuccess) break;
  }
  (void)thumbnail_->SetPosition(to.x, to.y, 0);
  frame_->InvalidateFrame(1);
  // The anchor comes from the table and not from the final pixels, where rounding would turn a
  // centre into something close to 0.5. It is also set when the travel ended early or there was no
  // application object.
  const float* place = kAnchorPlaces[item - kFirstAnchorItem];
  SetAnchor(place[0], place[1]);
}

ResultCode CTN2ResizePane::OnButton(CTN3Control* control, Point) {
  if (control == nullptr || control->GetControlId() != kAnchorButton) return kResultSuccess;
  CWidget* button = control->GetWidget();
  Point corner{button->GetWidth(), 0};
  button->LocalToScreen(&corner);
  ShowAnchorMenu(corner, 1);
  return kResultHandled;
}

ResultCode CTN2ResizePane::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != kAnchorMenu) return kResultSuccess;
  MoveToAnchorItem(value);
  return kResultHandled;
}

ResultCode CTN2ResizePane::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t, int32_t, int32_t) {
  // A null sender would equal a null measure_, hence the extra test. Mode 0 hides the preview and
  // needs no layout.
  if (message == xy_measure::kSizeChanged && sender == measure_ && measure_ != nullptr && mode_ == 1) {
    (void)LayoutPreview();
  }
  return kResultSuccess;
}

// ---- closing ----

bool CTN2ResizePane::FillResizeRecord(const CProjectInfo& painting, CanvasResizeRecord* record) const {
  if (measure_ == nullptr) return false;
  const Point size = measure_->GetPixelSize();
  const Point start = measure_->GetReferenceSize();
  // The size is compared before it is clamped.
  if (size.x == painting.width && size.y == painting.height) return false;
  record->newWidth = std::clamp(size.x, kMinimumSide, kMaximumSide);
  record->newHeight = std::clamp(size.y, kMinimumSide, kMaximumSide);
  // The resolution is a float carried as its raw bits in an integer field, so a reader has to cast
  // the bits back and not convert the number.
  record->reserved[0] = std::bit_cast<int32_t>(measure_->GetResolution());
  record->reserved[1] = measure_->GetUnit();
  record->stretch = mode_ == 0 ? 1 : 0;
  // The offset uses the clamped size. Cropping makes it negative: anchor 1 from 1000 to 800 gives
  // -200, so the right edges meet.
  record->offsetX = mode_ == 1 ? RoundToInt32(anchor_x_ * static_cast<float>(record->newWidth - start.x)) : 0;
  record->offsetY = mode_ == 1 ? RoundToInt32(anchor_y_ * static_cast<float>(record->newHeight - start.y)) : 0;
  record->smoothing = 1;
  return true;
}

// measure_ must not be null, which OnDismissed makes sure of. The resize record already holds
// resolution and unit, so they are not sent a second time after it.
void CTN2ResizePane::SendChanges(const CProjectInfo& painting) {
  CanvasResizeRecord record;
  if (FillResizeRecord(painting, &record)) {
    (void)ui_backbone::Tell(this, kCanvasResize, &record);
    if (CBackdrop* root = MainRoot()) root->InvalidateFrame(1);
    return;
  }
  float resolution = measure_->GetResolution();
  int32_t unit = measure_->GetUnit();
  const int32_t unit_before = painting.unit != 0 ? painting.unit : shown_unit_;
  if (resolution != painting.resolution) (void)ui_backbone::Tell(this, kResolution, &resolution);
  if (unit != unit_before) (void)ui_backbone::Tell(this, kUnit, &unit);
}

ResultCode CTN2ResizePane::OnDismiss(int32_t, int32_t, int64_t) {
  if (measure_ != nullptr) ClearRootFocus(measure_->GetWidget());
  return kResultSuccess;
}

ResultCode CTN2ResizePane::OnDismissed(int64_t result) {
  if (result == kPaneResultOK && measure_ != nullptr) {
    // The painting is asked for again and not kept from Build, so the comparison is with the one
    // in front at closing time.
    CProjectInfo* front = nullptr;
    if (ui_backbone::Ask(this, kFrontPainting, &front) == kResultSuccess && front != nullptr) SendChanges(*front);
  }
  if (preview_ != nullptr) preview_->destroy(1);
  preview_ = nullptr;
  return kResultSuccess;
}
