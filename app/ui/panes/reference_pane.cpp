/*
 * Shows a picture on a card that the user moves, turns, resizes, pans and zooms, with a strip that
 * slides out from under it. Setup takes the picture and builds the widgets once; ResizeCard sizes
 * them, draws the view through RenderView and hands the needed room to TurnFrame, which fits the
 * turned frame and the window. Presses come in through static handlers and run loops that pump
 * messages while a button is held, so the window may be gone after any yield. The live state is
 * zoom, viewOffset and rotation, while initial keeps the placement the pane began with.
 */
#include "app/ui/panes/reference_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/canvas/canvas.h"
#include "app/canvas/canvas_grid.h"
#include "app/core/backbone.h"
#include "app/document/document.h"
#include "app/tools/painting/clone/clone_brush.h"
#include "app/ui/controls/borderless_button.h"
#include "app/ui/controls/control.h"
#include "app/ui/menu_manager.h"
#include "app/ui/panes/pane_placement.h"
#include "app/ui/reference_script_events.h"
#include "app/ui/toolbox/toolbox.h"
#include "app/ui/ui_manager.h"
#include "framework/core/array.h"
#include "framework/core/file_stream.h"
#include "framework/core/random_gen.h"
#include "framework/core/stream.h"
#include "framework/core/stepped_value.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_format_dispatch.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/text_widgets/caption_widget.h"
#include "framework/ui/app_base.h"
#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/gesture_record.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/palette_window.h"
#include "framework/ui/shadow_effects.h"
#include "framework/ui/tablet_manager.h"
#include "framework/ui/transform_widget.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"
#include "framework/ui/window_base.h"
#include "platform/events.h"
#include "platform/input_state.h"

using namespace reference_pane;

namespace {

// The context menus of the three kinds.
constexpr int32_t kKindMenus[] = {100905, 100914, 100915};
// Messages to the backbone. Where one carries data, the parameter is an address split into two
// 32-bit halves by ParamLow and ParamHigh.
constexpr uint32_t kRemoveReference = 0xFF0010BDu;
constexpr uint32_t kSetColour = 0xFF001189u;
constexpr uint32_t kCurrentToolId = 0xFF00003Bu;
constexpr uint32_t kCurrentToolObject = 0xFF00110Cu;
constexpr uint32_t kCurrentCanvas = 0xFF001144u;
constexpr uint32_t kTracingImage = 0xFF00002Du;
constexpr uint32_t kTracingShown = 0xFF00002Eu;
constexpr int32_t kColourSampler = 4909;
constexpr int32_t kCloneBrush = 4923;
// The longer side of a new reference's picture area: larger pictures are scaled down to it and
// smaller ones keep their size.
constexpr int32_t kNewAreaLimit = 320;
// How far a held right button moves before the press carries the pane.
constexpr int32_t kCarryDistance = 7;

// Every reference of the run has a serial of its own.
uint32_t g_next_serial = 1;

// A key that is down has the top bit of its state set, which makes the signed value negative.
bool AltDown() { return plat::GetKeyState(plat::kVirtualKeyMenu) < 0; }

// Stays -1 when there is nobody to ask or the query is not answered; callers compare it with tool
// ids, which -1 does not match.
int32_t CurrentToolId(vCCmdTarget* asker) {
  int32_t tool = -1;
  const int64_t param = ParamFromPointer(&tool);
  if (asker != nullptr) (void)asker->SendToBackbone(kCurrentToolId, asker, ParamLow(param), ParamHigh(param));
  return tool;
}

Rect MainClientRect() {
  CWindowBase* main = GetMainWindow();
  return main != nullptr ? main->GetClientScreenRect() : Rect{};
}

// The size that relative positions refer to. It is {0, 0} without a main window, so code that
// divides by it tests both sides first.
Point MainRootSize() {
  CWindowBase* main = GetMainWindow();
  CWidget* root = main != nullptr ? main->GetBackdrop() : nullptr;
  if (root == nullptr) return {0, 0};
  return {root->GetWidth(), root->GetHeight()};
}

// The card and the strip lie on the desk as a photograph does: each casts a
// soft shadow a little down and to the right.
void CastShadow(CWidget* widget) {
  auto* shadow = new CWidgetEffectShadow();
  if (shadow == nullptr) return;
  (void)shadow->SetRadius(3.0f, 0);
  (void)shadow->SetOffset(2, 2, 0);
  (void)shadow->SetOpacity(120, 0);
  // On success the widget holds the shadow; one that was refused still belongs to this function
  // and is deleted.
  if (widget->SetEffect0(shadow, 0, 0) != kResultSuccess) delete shadow;
}

}  // namespace

// Fits the image into the area with its proportions kept. An image of 400 x 200 in an area of 100
// x 100 compares 40000 with 20000, fills the width and becomes 100 x 50. The products are 64-bit,
// so large sides do not overflow. An empty side anywhere gives {0, 0}.
Point FitReferenceThumbnail(int32_t area_width, int32_t area_height, int32_t image_width, int32_t image_height) {
  if (area_width <= 0 || area_height <= 0 || image_width <= 0 || image_height <= 0) return {0, 0};
  // Across fills when the image is the wider of the two shapes.
  if (static_cast<int64_t>(image_width) * area_height >= static_cast<int64_t>(image_height) * area_width) {
    const int64_t height = static_cast<int64_t>(area_width) * image_height / image_width;
    // A very flat image would round down to nothing: 1000 x 1 in 100 x 100 gives a height of 0,
    // which is raised to one pixel.
    return {area_width, static_cast<int32_t>(std::max<int64_t>(height, 1))};
  }
  const int64_t width = static_cast<int64_t>(area_height) * image_width / image_height;
  return {static_cast<int32_t>(std::max<int64_t>(width, 1)), area_height};
}

Point NewReferenceArea(int32_t image_width, int32_t image_height) {
  if (image_width <= 0 || image_height <= 0) return {reference_limits::kDefaultArea, reference_limits::kDefaultArea};
  if (image_width <= kNewAreaLimit && image_height <= kNewAreaLimit) return {image_width, image_height};
  const double scale = std::min(static_cast<double>(kNewAreaLimit) / image_width,
                                static_cast<double>(kNewAreaLimit) / image_height);
  return {std::max(1, static_cast<int32_t>(std::lround(image_width * scale))),
          std::max(1, static_cast<int32_t>(std::lround(image_height * scale)))};
}

// Sorts a point in the card's coordinates into corner, edge, strip band or picture. The order of
// the tests matters: corners come before the edges they lie on, and the picture is what remains.
int32_t ReferenceHitRegion(Point p, int32_t w_card, int32_t h_card, int32_t strip_height) {
  using namespace reference_region;
  const int32_t w = w_card;
  // The height runs to the foot of the strip as it hangs when fully out, where it overlaps the
  // card by kMargin. The bottom corners and the bottom edge therefore lie at the strip's foot, not
  // at the card's.
  const int32_t h = h_card + std::max(0, strip_height - kMargin);
  if (w <= 0 || h_card <= 0 || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return kOutside;
  const int32_t b = h - kMargin;
  if (p.x < kMargin && p.y < kMargin) return kTopLeft;
  if (p.x < kMargin && p.y > b) return kBottomLeft;
  if (p.x < kMargin) return kLeft;
  if (p.x > w - kMargin && p.y < kMargin) return kTopRight;
  if (p.x > w - kMargin && p.y > b) return kBottomRight;
  if (p.x > w - kMargin) return kRight;
  if (p.y < kMargin) return kTop;
  if (p.y > h_card - kMargin && p.y > b) return kBottom;
  // Below the picture but above the strip's foot: the band by which the pane is carried.
  if (p.y > h_card - kMargin) return kStripBand;
  return kPicture;
}

// Raises a size that is too small, taking the other side from the original's proportions. With an
// original of 4:1 and both sides too small, the first step gives S x S/4 for the smallest side S,
// and the second makes that 4S x S. The original's sides count as at least 1, so the divisions are
// defined.
Point KeepCardSize(Point size, Point original) {
  const int32_t ow = std::max(original.x, 1);
  const int32_t oh = std::max(original.y, 1);
  if (size.x < kSmallestCard) {
    size.x = kSmallestCard;
    size.y = static_cast<int32_t>(static_cast<int64_t>(oh) * kSmallestCard / ow);
  }
  if (size.y < kSmallestCard) {
    size.y = kSmallestCard;
    size.x = static_cast<int32_t>(static_cast<int64_t>(ow) * kSmallestCard / oh);
  }
  return size;
}

// Adds an upper limit to KeepCardSize for pinch gestures. An original of 500 x 250 scaled to 2000
// x 1000 comes back as 1000 x 500. Corner drags do not pass through here; their upper limit is the
// clamp in ResizeCard.
Point KeepGestureCardSize(Point size, Point original) {
  constexpr int32_t kLargestCard = 1000;
  size = KeepCardSize(size, original);
  const int32_t ow = std::max(original.x, 1);
  const int32_t oh = std::max(original.y, 1);
  if (size.x > kLargestCard) {
    size.x = kLargestCard;
    size.y = static_cast<int32_t>(static_cast<int64_t>(oh) * kLargestCard / ow);
  }
  if (size.y > kLargestCard) {
    size.y = kLargestCard;
    size.x = static_cast<int32_t>(static_cast<int64_t>(ow) * kLargestCard / oh);
  }
  return size;
}

// The widgets' handlers, which hand their events to the pane.
struct ReferenceHandlers {
  // In all these handlers the context is the pane that registered them, passed as this, so the
  // cast back must name the same class.
  static int32_t CardGesture(void* context, CWidget*, CWidget**, Point, const GestureRecord* gesture, int32_t phase) {
    return static_cast<CTN2Reference*>(context)->OnCardGesture(gesture, phase);
  }
  static int32_t CardLeft(void* context, CWidget*, CWidget**, Point point) {
    return static_cast<CTN2Reference*>(context)->OnCardPress(point);
  }
  static int32_t CardRight(void* context, CWidget*, CWidget**, Point point) {
    return static_cast<CTN2Reference*>(context)->OnCardRightPress(point);
  }
  static int32_t StripLeft(void* context, CWidget* widget, CWidget**, Point point) {
    auto* self = static_cast<CTN2Reference*>(context);
    // Into the card's coordinates: the strip hangs under it.
    if (self->card_ != nullptr && widget != nullptr) {
      // With the card at (20, 30) and the strip at (20, 210), a press at (5, 5) on the strip
      // becomes (5, 185) on the card, and HitRegion can judge it like a press on the card.
      point.x += widget->GetPosition().x - self->card_->GetPosition().x;
      point.y += widget->GetPosition().y - self->card_->GetPosition().y;
    }
    return self->OnCardPress(point);
  }
  static int32_t HandleLeft(void* context, CWidget*, CWidget**, Point point) {
    return static_cast<CTN2Reference*>(context)->OnHandlePress(point);
  }
  static int32_t HandleRight(void* context, CWidget*, CWidget**, Point point) {
    return static_cast<CTN2Reference*>(context)->OnCardRightPress(point);
  }
  static int32_t Middle(void* context, CWidget*, CWidget**, Point point) {
    return static_cast<CTN2Reference*>(context)->OnCardMiddlePress(point);
  }
  static int32_t PanLeft(void* context, CWidget*, CWidget**, Point) {
    return static_cast<CTN2Reference*>(context)->OnButtonDrag(kPanButton);
  }
  static int32_t ZoomLeft(void* context, CWidget*, CWidget**, Point) {
    return static_cast<CTN2Reference*>(context)->OnButtonDrag(kZoomButton);
  }
  // The card's heartbeat is the clock of the strip's slide; StepStrip does the work on each beat.
  static int32_t CardHeartbeat(void* context, CWidget*) {
    (void)static_cast<CTN2Reference*>(context)->StepStrip();
    return 0;
  }
};

CTN2Reference::CTN2Reference(const vCString& name) : name_(name) {
  paneId = kPaneId;
  customRoot = 1;
  framed = 0;
  hasTitleBar = 0;
  hasCloseButton = 0;
  dropShadow = 0;
  animate = 0;
  panelStateId = 0;
  placeFreshly = 1;
  deleteWhenClosed = 1;
  dockable = 0;
  // A serial is given out once per run and goes to the toolbox as the pane's key. The serial read
  // from a record is kept apart in storedSerial, so the two cannot collide.
  serial = g_next_serial++;
}

CTN2Reference::~CTN2Reference() {
  // Must come before the image is destroyed, since it finds out whether the clone brush uses this
  // picture by comparing with image_.
  ReleaseCloneSource();
  delete slide_;
  slide_ = nullptr;
  delete grid_;
  grid_ = nullptr;
  // A shared image belongs to someone else and is left alone.
  if (image_ != nullptr && image_shared_ == 0) image_->destroy(1);
  image_ = nullptr;
}

// ---- the pane's operations ----

CWidget* CTN2Reference::CreateRootWidget() {
  auto* root = new CWidget();
  if (root != nullptr) root->AddEventMask(kMaskLeft | kMaskRight | kMaskMiddle | kMaskMouseMove | kMaskGesture, 0);
  return root;
}

// Moves the layout's widgets from the content into a transform widget, so that one rotation turns
// them all. A second call finds frame_ set and just looks up the handle again.
ResultCode CTN2Reference::Build(int32_t, int32_t) {
  if (contentWidget == nullptr || rootWidget == nullptr) return kResultCreateFailed;
  // The layout's widgets go into the frame, which turns them.
  if (frame_ == nullptr) {
    auto* frame = new CXFormWidget();
    if (frame == nullptr) return kResultCreateFailed;
    // Detaching shortens the list, so the first child is taken until none is left; counting up
    // would skip every other one.
    while (contentWidget->GetChildCount() > 0) {
      CWidget* child = contentWidget->GetChild(0);
      (void)contentWidget->DetachChildAt(0, 0);
      if (!AdoptChild(frame, child)) {
        frame->destroy(1);
        return kResultCreateFailed;
      }
    }
    frame->SetVisible(1, 0);
    if (!AdoptChild(contentWidget, frame)) return kResultCreateFailed;
    frame_ = frame;
  }
  // Looked up in the frame, because the layout's children have moved there.
  handle_ = frame_->FindById(kHandle);
  if (handle_ != nullptr) {
    handle_->SetLeftDownHandler(&ReferenceHandlers::HandleLeft, this);
    handle_->SetRightDownHandler(&ReferenceHandlers::HandleRight, this);
    handle_->SetMiddleDownHandler(&ReferenceHandlers::Middle, this);
    handle_->AddEventMask(kMaskLeft | kMaskRight | kMaskMiddle, 1);
  }
  viewWidget = rootWidget;
  return kResultSuccess;
}

// Works in two ways: with a stream in the parameters it loads a new picture and makes up a
// placement, without one it uses the picture and the placement that ReadRecord left. With neither
// it refuses. The widgets are built on the first call; later calls reset the view and the size.
ResultCode CTN2Reference::Setup(int32_t, int32_t, int32_t setup_value, int32_t setup_record) {
  if (contentWidget == nullptr || rootWidget == nullptr) return kResultCreateFailed;
  auto* file = PointerFromParam<vCStream>(setup_value, setup_record);
  if (file != nullptr) {
    // The check may move the stream's position, hence the rewind before the picture is loaded.
    if (IsSupportedImage(file) == 0) return kResultBadParameter;
    (void)file->Rewind();
    auto* picture = new CImage();
    if (picture == nullptr) return kResultOutOfMemory;
    const ResultCode read = LoadImageFromStream(file, picture, nullptr);
    // A load can report success and still leave no pixels; that counts as a bad parameter. The
    // picture is destroyed here because SetImage has not taken it yet.
    if (read != kResultSuccess || picture->HasPixels() == 0) {
      picture->destroy(1);
      return read != kResultSuccess ? read : kResultBadParameter;
    }
    SetImage(picture);
    // A new reference lies a little askew, as a photograph dropped on a desk.
    RandomGen random;
    // Three draws are mixed into the seed, because a single std::rand is guaranteed no more than
    // 15 bits.
    const uint32_t r1 = static_cast<uint32_t>(std::rand());
    const uint32_t r2 = static_cast<uint32_t>(std::rand());
    const uint32_t r3 = static_cast<uint32_t>(std::rand());
    random.Seed((((r1 * 2048u) ^ r2) & 0x1FFFFFu) * 2048u ^ r3, 0x5EED5EEDu);
    // In radians: a draw of 0 gives -0.05, one of 0.5 lies straight, and one near 1 comes close to
    // 0.05, which is just under three degrees.
    initial.rotation = random.NextFloat() * 0.1f - 0.05f;
    const Point area = NewReferenceArea(picture->GetWidth(), picture->GetHeight());
    initial.areaWidth = area.x;
    initial.areaHeight = area.y;
    initial.positionX = -1.0f;  // the default place, below
    initial.zoom = 1.0f;
    initial.offsetX = 0.0f;
    initial.offsetY = 0.0f;
  } else if (image_ == nullptr || image_->HasPixels() == 0) {
    return kResultBadParameter;
  }
  // The live values start from the placement, whether it was just made up or read from a record.
  zoom = initial.zoom;
  viewOffset = Vec2{initial.offsetX, initial.offsetY};
  rotation = initial.rotation;
  // The other kind gets no grid; grid_ stays null there, which DrawOverlay, the grid messages and
  // the menu all test for.
  if (grid_ == nullptr && (kind == reference_kind::kPicture || kind == reference_kind::kScrap)) {
    // The pane's own grid starts as a copy of the front painting's.
    grid_ = new CCanvasGridManager();
    if (grid_ == nullptr) return kResultCreateFailed;
    CCanvas* current = nullptr;
    const int64_t asked = ParamFromPointer(&current);
    (void)SendToBackbone(kCurrentCanvas, this, ParamLow(asked), ParamHigh(asked));
    CDocument* document = current != nullptr ? current->document : nullptr;
    // Without a front painting the new grid keeps the settings it was constructed with.
    if (document != nullptr) (void)grid_->CopyFrom(document->grid);
  }

  // Guards the widgets and their handlers against being made twice.
  if (built_ == 0) {
    card_ = new CCoWidget();
    image_widget_ = new CImWidget();
    if (card_ == nullptr || image_widget_ == nullptr) {
      if (card_ != nullptr) card_->destroy(1);
      if (image_widget_ != nullptr) image_widget_->destroy(1);
      card_ = nullptr;
      image_widget_ = nullptr;
      return kResultCreateFailed;
    }
    image_widget_->SetResourceId(kImage);
    (void)image_widget_->SetUserData(0, kind, 0);
    card_->SetColour(kCardColour, 0);
    if (!AdoptChild(card_, image_widget_)) {
      image_widget_ = nullptr;
      card_->destroy(1);
      card_ = nullptr;
      return kResultCreateFailed;
    }
    CWidget* strip = CreateWidgetByName(vCString(StripName()), nullptr);
    // The factory returns a plain widget, while the slide needs a CCoWidget; a layout that gives
    // another class is destroyed and counts as a failure.
    strip_ = dynamic_cast<CCoWidget*>(strip);
    if (strip_ == nullptr) {
      if (strip != nullptr) strip->destroy(1);
      card_->destroy(1);
      card_ = nullptr;
      image_widget_ = nullptr;
      return kResultCreateFailed;
    }
    if (!AdoptChild(frame_, strip_)) {
      strip_ = nullptr;
      card_->destroy(1);
      card_ = nullptr;
      image_widget_ = nullptr;
      return kResultCreateFailed;
    }
    // The title and buttons go into a content of their own, which fades as
    // the strip slides while the strip's face stays whole.
    strip_content_ = new CWidget();
    if (strip_content_ == nullptr) {
      card_->destroy(1);
      card_ = nullptr;
      image_widget_ = nullptr;
      return kResultCreateFailed;
    }
    // The content now covers the strip, so it takes over the strip's event mask and size before
    // the children move into it.
    strip_content_->AddEventMask(strip_->GetEventMask(), 0);
    (void)strip_content_->SetSize(strip_->GetWidth(), strip_->GetHeight(), 0);
    while (strip_->GetChildCount() > 0) {
      CWidget* child = strip_->GetChild(0);
      (void)strip_->DetachChildAt(0, 0);
      if (!AdoptChild(strip_content_, child)) break;
    }
    strip_content_->SetVisible(1, 0);
    if (!AdoptChild(strip_, strip_content_)) {
      strip_content_ = nullptr;
      card_->destroy(1);
      card_ = nullptr;
      image_widget_ = nullptr;
      return kResultCreateFailed;
    }
    // The strip starts slid in, so its content starts invisible; StepStrip raises the opacity
    // together with the slide.
    strip_content_->SetOpacity(0, 0);
    // Adopted after the strip, so that the card lies above it and the strip comes out from behind
    // the card.
    if (!AdoptChild(frame_, card_)) {
      card_ = nullptr;
      image_widget_ = nullptr;
      return kResultCreateFailed;
    }
    CastShadow(strip_);
    CastShadow(card_);
    slide_ = new CTimeStep(0.0f, 0.0f, 1.0f, 1.0f, 1);
    card_->SetHeartbeatHandler(&ReferenceHandlers::CardHeartbeat, this);
    card_->AddEventMask(kMaskHeartbeat, 1);
    card_->SetLeftDownHandler(&ReferenceHandlers::CardLeft, this);
    card_->SetRightDownHandler(&ReferenceHandlers::CardRight, this);
    card_->SetMiddleDownHandler(&ReferenceHandlers::Middle, this);
    card_->SetGestureHandler(&ReferenceHandlers::CardGesture, this);
    card_->AddEventMask(kMaskLeft | kMaskRight | kMaskMiddle | kMaskMouseMove | kMaskGesture, 1);
    strip_->SetLeftDownHandler(&ReferenceHandlers::StripLeft, this);
    strip_->AddEventMask(kMaskLeft, 1);
    title_ = dynamic_cast<CTxWidget*>(strip_->FindById(kTitle));
    if (title_ != nullptr) (void)title_->SetText(GetReferenceName(), 1, 0);
    // The strip's buttons: the menu (a scrap's and a view's their own), and a
    // scrap's undo and redo.
    for (const int32_t id : {kMenuButton, 151039, 151040, 151041, 151042}) {
      // The list covers the buttons of several kinds; those this strip's layout does not have are
      // skipped.
      if (CWidget* button = strip_->FindById(id)) (void)AddBorderlessButton(button, id, 0, -1);
    }
    if (CWidget* pan = strip_->FindById(kPanButton)) {
      pan->SetLeftDownHandler(&ReferenceHandlers::PanLeft, this);
      pan->AddEventMask(kMaskLeft, 1);
    }
    if (CWidget* zoomButton = strip_->FindById(kZoomButton)) {
      zoomButton->SetLeftDownHandler(&ReferenceHandlers::ZoomLeft, this);
      zoomButton->AddEventMask(kMaskLeft, 1);
    }
    built_ = 1;
  }
  // The placement stores the size of the picture, and the card has kMargin more on each side of
  // it.
  const ResultCode sized =
      ResizeCard(Point{initial.areaWidth + 2 * kMargin, initial.areaHeight + 2 * kMargin}, 0);
  if (sized != kResultSuccess) return sized;
  // A negative x marks a placement without a position, as given to a new picture above. A stored
  // position of zero or more is kept.
  if (initial.positionX < 0.0f) {
    const Vec2 place = RelativePosition();
    initial.positionX = place.x;
    initial.positionY = place.y;
    // A new reference stands near the top-left corner of the painting.
    const Point root = MainRootSize();
    if (root.x > 0 && root.y > 0) {
      // The position is that of the pane's centre as a fraction of the main area. A picture 320
      // wide on an area 1920 wide gives (320 + 52 + 40) / 2 / 1920, about 0.107.
      initial.positionX = (static_cast<float>(initial.areaWidth) + 26.0f * 2.0f + 40.0f) / 2.0f / root.x;
      initial.positionY = (static_cast<float>(initial.areaHeight) + 104.0f * 2.0f) / 2.0f / root.y;
    }
  }
  return kResultSuccess;
}

// Turns the stored fractions back into pixels, the reverse of RelativePosition: 0.25 on a main
// area 1600 wide is 400, less the pane window's margin. The anchor flags say that this is the
// centre and not a corner.
ResultCode CTN2Reference::GetPlacement(CTN5PanePositioner* positioner) {
  if (positioner == nullptr) return kResultHandled;
  const Point root = MainRootSize();
  positioner->centred = 0;
  positioner->frameKind = pane_frame::kMainWindow;
  positioner->anchorFlags = pane_anchor::kCentreX | pane_anchor::kCentreY;
  positioner->x = static_cast<int32_t>(std::lround(initial.positionX * static_cast<float>(root.x))) - kPaneWindowMargin;
  positioner->y = static_cast<int32_t>(std::lround(initial.positionY * static_cast<float>(root.y))) - kPaneWindowMargin;
  return kResultHandled;
}

ResultCode CTN2Reference::OnClosed() {
  // The deletion is deferred because the close can arrive while one of the pane's own drag loops
  // pumps messages, and that loop still reads members when it goes on.
  if (CTN3UIManager* ui = GetOwner()) (void)ui->DeferDelete(this);
  return kResultSuccess;
}

ResultCode CTN2Reference::OnShown() {
  if (handle_ != nullptr) handle_->SetVisible(1, 0);
  visible = 1;
  (void)SendToUIManagerFlagged(reference_msg::kShown, this, 1, 0);
  return kResultSuccess;
}

ResultCode CTN2Reference::OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) {
  if (message == reference_msg::kCursorQuery) {
    auto* answer = PointerFromParam<int32_t>(low, high);
    // Only questions about the card, the picture or the strip are answered. For other senders the
    // plain success result leaves the answer as it was, whereas kResultHandled says that it was
    // filled in.
    const bool ours = sender != nullptr && (sender == static_cast<vCCmdTarget*>(card_) ||
                                            sender == static_cast<vCCmdTarget*>(image_widget_) ||
                                            sender == static_cast<vCCmdTarget*>(strip_));
    if (answer == nullptr || !ours) return kResultSuccess;
    *answer = CursorNow();
    return kResultHandled;
  }
  // The grid's settings reach the pane's own grid.
  if (message >= kMessageGridVisible && message <= kMessageGridVisible + 8 && grid_ != nullptr) {
    // The grid's messages form one run from kMessageGridVisible to eight above it. Reads and
    // writes both pass the address of the value, so there is nothing to do without one.
    void* value = PointerFromParam<void>(low, high);
    if (value == nullptr) return kResultSuccess;
    const ResultCode code = grid_->HandleMessage(message, value, 0, set);
    // A read changes nothing that shows, so the picture is drawn again after a write only.
    if (set != 0) (void)RenderView(1);
    return code;
  }
  return kResultSuccess;
}

// Opposite corners share a cursor, since they lie on the same diagonal. A point outside the
// regions falls through to the default and keeps the cursor of the current tool.
int32_t CTN2Reference::CursorForRegion(int32_t region, int32_t tool_id) const {
  using namespace reference_region;
  switch (region) {
    case kTopLeft:
    case kBottomRight:
      return reference_cursor::kResizeFalling;
    case kTopRight:
    case kBottomLeft:
      return reference_cursor::kResizeRising;
    case kTop:
    case kRight:
    case kBottom:
    case kLeft:
      return reference_cursor::kTurn;
    case kPicture:
    case kStripBand:
      return reference_cursor::kHand;
    default:
      return tool_id;
  }
}

int32_t CTN2Reference::CursorNow() {
  const int32_t tool = CurrentToolId(this);
  // The same condition as at the start of OnCardPress: in this state a press samples or sets the
  // clone source, so the cursor is the painting one in all regions.
  if (AltDown() || tool == kColourSampler) return reference_cursor::kPainting;
  CAppBase* app = GetApp();
  if (app == nullptr || card_ == nullptr) return tool;
  Point at = app->GetCursorPosition();
  card_->ScreenToLocal(&at);
  return CursorForRegion(HitRegion(at), tool);
}

// Follows a pinch from phase 0 to phase 2. The later steps work from the rotation, card size and
// window centre stored at the start, not from the previous step, so rounding does not add up.
int32_t CTN2Reference::OnCardGesture(const GestureRecord* gesture, int32_t phase) {
  if (gesture == nullptr || card_ == nullptr) return 0;
  auto* root = static_cast<CBackdrop*>(card_->GetRootBackdrop());
  const Vec2 t{gesture->dx, gesture->dy};
  if (phase == 0) {
    // The card stays modal until phase 2 pops it, so the two calls must remain paired.
    if (root != nullptr) root->PushModal(card_);
    if (handle_ != nullptr) handle_->SetVisible(0, 1);
    gesture_.rotation = rotation;
    gesture_.card = Point{card_->GetWidth(), card_->GetHeight()};
    gesture_.window = window != nullptr ? window->GetClientScreenRect() : Rect{};
    gesture_.centre = Vec2{(gesture_.window.left + gesture_.window.right) / 2.0f,
                           (gesture_.window.top + gesture_.window.bottom) / 2.0f};
    gesture_.translation = t;
    gesture_.running = 1;
    return 1;
  }
  // A step whose start was not seen has no stored values to work from and is refused.
  if (gesture_.running == 0) return 0;
  constexpr float kTurn = 2.0f * static_cast<float>(M_PI);
  // The gesture counts in whole turns and rotation in radians. Starting from 0, a quarter turn
  // gives -pi/2; fmod keeps the sign, so a full turn is added and the result is 3 pi/2.
  float turned = std::fmod(gesture_.rotation - kTurn * gesture->rotation, kTurn);
  if (turned < 0.0f) turned += kTurn;
  if (std::isfinite(turned)) rotation = turned;
  // A scale that is zero, negative or not finite counts as 1 and leaves the size as it was at the
  // start.
  const float s = std::isfinite(gesture->scale) && gesture->scale > 0.0f ? gesture->scale : 1.0f;
  // Capped before rounding so that the conversion to int32_t stays in range; the real limits
  // follow in KeepGestureCardSize.
  const Point scaled{static_cast<int32_t>(std::lround(std::min(gesture_.card.x * s, 1.0e6f))),
                     static_cast<int32_t>(std::lround(std::min(gesture_.card.y * s, 1.0e6f)))};
  (void)ResizeCard(KeepGestureCardSize(scaled, gesture_.card), 1);
  if (window != nullptr && !(t.x == gesture_.translation.x && t.y == gesture_.translation.y) &&
      std::isfinite(t.x) && std::isfinite(t.y)) {
    // Read after ResizeCard, which may have changed the window's size; the centre is then placed
    // with the size that now holds.
    const Rect now = window->GetClientScreenRect();
    const int32_t cx = static_cast<int32_t>(std::lround(std::clamp(gesture_.centre.x + t.x, -1.0e6f, 1.0e6f)));
    const int32_t cy = static_cast<int32_t>(std::lround(std::clamp(gesture_.centre.y + t.y, -1.0e6f, 1.0e6f)));
    (void)window->MoveTo(cx - (now.right - now.left) / 2, cy - (now.bottom - now.top) / 2, 1);
    gesture_.translation = t;
  }
  if (phase == 2) {
    gesture_.running = 0;
    NotifyChanged();
    if (handle_ != nullptr) handle_->SetVisible(1, 1);
    if (root != nullptr) (void)root->PopModal();
  }
  return 1;
}

// Keeps the pane's centre at the same fraction when the main area changes size. With the area
// going from 1000 to 2000 wide, a centre at 250 moves to 500, and a pane 200 wide gets its left
// edge at 400, inside the allowed 0 to 1800. A pane larger than the area goes to 0.
void CTN2Reference::KeepPlacement(int32_t old_root_width, int32_t old_root_height) {
  const Point root = MainRootSize();
  if (window == nullptr || old_root_width <= 0 || old_root_height <= 0 || root.x <= 0 || root.y <= 0) return;
  const Rect frame = window->GetClientScreenRect();
  const Rect main = MainClientRect();
  const int32_t w = frame.right - frame.left;
  const int32_t h = frame.bottom - frame.top;
  const double cx = (frame.left + frame.right) / 2.0 - main.left;
  const double cy = (frame.top + frame.bottom) / 2.0 - main.top;
  const int32_t nx = static_cast<int32_t>(std::lround(cx * root.x / old_root_width));
  const int32_t ny = static_cast<int32_t>(std::lround(cy * root.y / old_root_height));
  const int32_t left = std::clamp(nx - w / 2, 0, std::max(0, root.x - w));
  const int32_t top = std::clamp(ny - h / 2, 0, std::max(0, root.y - h));
  (void)window->MoveTo(main.left + left, main.top + top, 1);
}

ResultCode CTN2Reference::DrawOverlay(CImage* target, const Rect& area) {
  if (grid_ == nullptr || grid_->visible == 0 || target == nullptr || image_ == nullptr) return kResultSuccess;
  // Uses the same clamped offset as RenderRect, so that the grid stays on the picture, and rounds
  // it to whole source pixels.
  const Vec2 offset = ClampedViewOffset();
  const ResultCode code = grid_->DrawGridTransformed(
      target, Point{image_->GetWidth(), image_->GetHeight()}, area, zoom,
      Vec2{std::round(offset.x), std::round(offset.y)}, nullptr);
  // A grid with nothing to draw at this size is no failure of the pane.
  return code == kResultInvalidObject ? kResultSuccess : code;
}

ResultCode CTN2Reference::OnButton(CTN3Control* control, Point) {
  if (control != nullptr && control->GetControlId() == kMenuButton) return ShowMenu(nullptr);
  return kResultSuccess;
}

ResultCode CTN2Reference::OnMenuChoice(int32_t text_list_id, int64_t value) {
  if (text_list_id != GetMenuId()) return kResultSuccess;
  switch (static_cast<int32_t>(value)) {
    case kResetSize:
      return ResetSize();
    case kRemove: {
      // The backbone gets the pane's own address and does the removal; nothing is deleted here.
      const int64_t self = ParamFromPointer(this);
      return SendToBackboneFlagged(kRemoveReference, this, ParamLow(self), ParamHigh(self));
    }
    case kMakeTracing: {
      if (image_ == nullptr) return kResultSuccess;
      // The tracing manager takes a picture of its own.
      auto* copy = new CImage(image_->GetWidth(), image_->GetHeight());
      if (copy == nullptr || copy->HasPixels() == 0) {
        if (copy != nullptr) copy->destroy(1);
        if (CTN3UIManager* ui = GetAppUIManager()) ui->ReportErrorText(kResultOutOfMemory, 0xB2D05EF7u);
        return kResultSuccess;
      }
      {
        // The scope ends both navigators before the copy is handed on.
        CImNav into(copy);
        CImNav from(image_);
        for (int32_t y = 0; y < into.GetHeight(); ++y)
          std::copy(from.GetRow(y), from.GetRow(y) + into.GetWidth(), into.GetRow(y));
      }
      const int64_t param = ParamFromPointer(copy);
      // The tracing image is switched on only after the backbone has accepted the new one.
      if (SendToBackboneFlagged(kTracingImage, this, ParamLow(param), ParamHigh(param)) == kResultSuccess)
        (void)SendToBackboneFlagged(kTracingShown, this, 1, 0);
      return kResultSuccess;
    }
    // Resets what is seen inside the card; the card's size and rotation stay, as kResetSize deals
    // with those.
    case kResetView:
      zoom = 1.0f;
      viewOffset = Vec2{};
      (void)RenderView(1);
      NotifyChanged();
      return kResultSuccess;
    case kHide:
      // The entry works as a switch: chosen for a hidden pane, it shows it again. ShowMenu ticks
      // it in that state.
      SetShown(IsReferenceShown() ? 0 : 1, 1);
      return kResultSuccess;
    case kAddToToolbox: {
      CTN3UIManager* ui = GetAppUIManager();
      CTN4Toolbox* toolbox = ui != nullptr ? ui->GetToolbox() : nullptr;
      return toolbox != nullptr ? toolbox->AddReference(serial) : kResultSuccess;
    }
    case kShowGrid: {
      if (grid_ == nullptr) return kResultSuccess;
      // The switch goes through the grid's own message with the flag's address, as a change from
      // outside would.
      int32_t shown = grid_->visible != 0 ? 0 : 1;
      (void)grid_->HandleMessage(kMessageGridVisible, &shown, 0, 1);
      return RenderView(1);
    }
    default:
      return kResultSuccess;
  }
}

// ---- the kinds ----

uint32_t CTN2Reference::GetRecordTag() const { return reference_tag::kPicture; }
const char16_t* CTN2Reference::StripName() const { return u"ReferenceStrip"; }
// The clamp keeps a kind outside 0 to 2 from reading beyond the table.
int32_t CTN2Reference::GetMenuId() const { return kKindMenus[std::clamp(kind, 0, 2)]; }
vCString CTN2Reference::GetReferenceName() const { return name_; }

// ---- drawing ----

Vec2 CTN2Reference::ClampedViewOffset() const {
  // Before the first RenderView there is no view to measure against, so the offset is returned
  // unclamped.
  if (image_ == nullptr || view_image_ == nullptr || image_->GetWidth() <= 0 || view_image_->GetWidth() <= 0)
    return viewOffset;
  const float sw = static_cast<float>(image_->GetWidth());
  const float sh = static_cast<float>(image_->GetHeight());
  const float px = static_cast<float>(view_image_->GetWidth()) / sw * zoom;
  const float py = static_cast<float>(view_image_->GetHeight()) / sh * zoom;
  // The width of the source that fits in the view, which works out as sw / zoom. A source 900 wide
  // at zoom 1 may have offsets from -300 to 300, at zoom 3 from -100 to 700. At zoom 1 or more, a
  // third of the view at most is left empty on either side.
  const float vw = static_cast<float>(view_image_->GetWidth()) / px;
  const float vh = static_cast<float>(view_image_->GetHeight()) / py;
  return Vec2{std::clamp(viewOffset.x, -vw / 3.0f, std::max(-vw / 3.0f, sw - 2.0f * vw / 3.0f)),
              std::clamp(viewOffset.y, -vh / 3.0f, std::max(-vh / 3.0f, sh - 2.0f * vh / 3.0f))};
}

// Draws the part of the view inside rect: first the picture's pixels, then kOutsideColour around
// them. A rectangle that lies outside the target is a success with nothing to do.
ResultCode CTN2Reference::RenderRect(CImage* target, CImageBase* source, const Rect& rect) {
  if (target == nullptr || target->HasPixels() == 0) return kResultOutOfMemory;
  const Rect whole{0, 0, target->GetWidth(), target->GetHeight()};
  Rect asked{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, whole.right),
             std::min(rect.bottom, whole.bottom)};
  if (asked.right <= asked.left || asked.bottom <= asked.top) return kResultSuccess;
  // Stays empty unless resampling succeeds, and so tells the bands below whether a picture was
  // drawn.
  Rect drawn{0, 0, 0, 0};
  if (source != nullptr && source->HasPixels() != 0 && source->GetWidth() > 0 && source->GetHeight() > 0) {
    const float sw = static_cast<float>(source->GetWidth());
    const float sh = static_cast<float>(source->GetHeight());
    const float px = static_cast<float>(target->GetWidth()) / sw * zoom;
    const float py = static_cast<float>(target->GetHeight()) / sh * zoom;
    const Vec2 offset = ClampedViewOffset();
    // The source seen through the asked rectangle, clipped to the picture;
    // the target shrinks with it so that only the picture's pixels are drawn.
    RRect from{offset.x + asked.left / px, offset.y + asked.top / py, offset.x + asked.right / px,
               offset.y + asked.bottom / py};
    Rect into = asked;
    // With the offset at -30 and two target pixels per source pixel, the asked area begins 30
    // source pixels before the picture: the target's left edge moves in by 60 and the source
    // starts at 0. The other three sides work alike.
    if (from.left < 0.0f) {
      into.left += static_cast<int32_t>(std::lround(-from.left * px));
      from.left = 0.0f;
    }
    if (from.top < 0.0f) {
      into.top += static_cast<int32_t>(std::lround(-from.top * py));
      from.top = 0.0f;
    }
    if (from.right > sw) {
      into.right -= static_cast<int32_t>(std::lround((from.right - sw) * px));
      from.right = sw;
    }
    if (from.bottom > sh) {
      into.bottom -= static_cast<int32_t>(std::lround((from.bottom - sh) * py));
      from.bottom = sh;
    }
    // Rounding can push an edge past the asked rectangle, so the result is limited to it again.
    into.left = std::max(into.left, asked.left);
    into.top = std::max(into.top, asked.top);
    into.right = std::min(into.right, asked.right);
    into.bottom = std::min(into.bottom, asked.bottom);
    if (into.right > into.left && into.bottom > into.top && from.right > from.left && from.bottom > from.top) {
      CImNav nav(target, &into);
      if (nav.IsValid() == 0) return kResultOutOfMemory;
      const ResultCode code = ResampleRectInto(&nav, source, from);
      if (code != kResultSuccess) return code;
      drawn = into;
    }
  }
  // What lies outside the picture.
  const Rect bands[4] = {{asked.left, asked.top, asked.right, drawn.bottom > drawn.top ? drawn.top : asked.bottom},
                         {asked.left, drawn.bottom > drawn.top ? drawn.bottom : asked.bottom, asked.right, asked.bottom},
                         {asked.left, drawn.top, drawn.left, drawn.bottom},
                         {drawn.right, drawn.top, asked.right, drawn.bottom}};
  for (const Rect& band : bands) {
    if (band.right <= band.left || band.bottom <= band.top) continue;
    if (drawn.right <= drawn.left && &band != &bands[0]) continue;
    CImNav nav(target, &band);
    if (nav.IsValid() != 0) nav.Fill(kOutsideColour);
  }
  return kResultSuccess;
}

// Draws the whole view, and is to be called after a change of zoom, offset, picture or size.
ResultCode CTN2Reference::RenderView(int32_t redraw) {
  if (image_widget_ == nullptr) return kResultSuccess;
  // Fetched again on each drawing, since the widget's image may be another one after a resize.
  view_image_ = image_widget_->GetImage();
  if (view_image_ == nullptr) return kResultCreateFailed;
  const Rect whole{0, 0, view_image_->GetWidth(), view_image_->GetHeight()};
  ResultCode code = RenderRect(view_image_, image_, whole);
  // The grid goes on after the picture, which would otherwise cover it.
  if (code == kResultSuccess) code = DrawOverlay(view_image_, whole);
  if (redraw != 0) image_widget_->InvalidateFrame(1);
  return code;
}

// Redraws just the part of the view that shows source_rect. At two view pixels per source pixel
// and no offset, source columns 10 to 20 become 20 to 40, and with the extra pixel each way 19 to
// 41.
ResultCode CTN2Reference::RenderSourceRect(const Rect& source_rect, int32_t redraw) {
  if (image_widget_ == nullptr || image_ == nullptr || image_->GetWidth() <= 0 || image_->GetHeight() <= 0)
    return kResultSuccess;
  view_image_ = image_widget_->GetImage();
  if (view_image_ == nullptr) return kResultCreateFailed;
  const double px = static_cast<double>(view_image_->GetWidth()) / image_->GetWidth() * zoom;
  const double py = static_cast<double>(view_image_->GetHeight()) / image_->GetHeight() * zoom;
  const Vec2 offset = ClampedViewOffset();
  // A pixel more each way: the resampling reads the neighbours of an edge.
  const double left = std::floor((source_rect.left - offset.x) * px) - 1.0;
  const double top = std::floor((source_rect.top - offset.y) * py) - 1.0;
  const double right = std::ceil((source_rect.right - offset.x) * px) + 1.0;
  const double bottom = std::ceil((source_rect.bottom - offset.y) * py) + 1.0;
  // The limits are applied while the values are still doubles, so a far-off rectangle cannot
  // overflow the conversion.
  const Rect area{static_cast<int32_t>(std::clamp(left, 0.0, static_cast<double>(view_image_->GetWidth()))),
                  static_cast<int32_t>(std::clamp(top, 0.0, static_cast<double>(view_image_->GetHeight()))),
                  static_cast<int32_t>(std::clamp(right, 0.0, static_cast<double>(view_image_->GetWidth()))),
                  static_cast<int32_t>(std::clamp(bottom, 0.0, static_cast<double>(view_image_->GetHeight())))};
  // The changed part is not in view, and no drawing is needed.
  if (area.right <= area.left || area.bottom <= area.top) return kResultSuccess;
  ResultCode code = RenderRect(view_image_, image_, area);
  if (code == kResultSuccess) code = DrawOverlay(view_image_, area);
  if (redraw != 0) image_widget_->InvalidateFrame(1);
  return code;
}

namespace {

// The program's clone brush; null without one.
CCloneBrush* FindCloneBrush(vCCmdTarget* asker) {
  // Finds the brush by its id whether or not it is the current tool; the cast also gives null when
  // the request comes back empty.
  FindToolRequest request;
  request.id = kCloneBrush;
  const int64_t param = ParamFromPointer(&request);
  (void)asker->SendToBackbone(backbone_msg::kFindTool, asker, ParamLow(param), ParamHigh(param));
  return dynamic_cast<CCloneBrush*>(request.tool);
}

}  // namespace

// Takes a point in the card's coordinates. Unlike FindCloneBrush it asks for the tool in use, and
// returns 0 when that is not a clone brush.
int32_t CTN2Reference::SetCloneSourceAt(Point point) {
  if (image_ == nullptr || image_->HasPixels() == 0) return 0;
  CToolBase* current = nullptr;
  const int64_t param = ParamFromPointer(&current);
  (void)SendToBackbone(kCurrentToolObject, this, ParamLow(param), ParamHigh(param));
  auto* clone = dynamic_cast<CCloneBrush*>(current);
  if (clone == nullptr) return 0;
  const Vec2 at = ContainerToSource(point);
  (void)clone->SetSourceFromReference(image_, static_cast<int32_t>(std::lround(at.x)),
                                      static_cast<int32_t>(std::lround(at.y)));
  return 1;
}

void CTN2Reference::ReleaseCloneSource() {
  if (image_ == nullptr) return;
  // The brush must not paint from a picture that goes with its pane.
  CCloneBrush* clone = FindCloneBrush(this);
  // A brush that paints from another picture keeps its source.
  if (clone != nullptr && clone->GetSourceImage() == image_) clone->ClearSource();
}

// A plain picture does not depend on a canvas, so both notices are accepted without effect.
ResultCode CTN2Reference::OnCanvasRegionChanged(CCanvas*, const Rect&, int32_t) { return kResultSuccess; }
ResultCode CTN2Reference::OnCanvasReplaced(CCanvas*) { return kResultSuccess; }

ResultCode CTN2Reference::DrawThumbnail(CImageBase* target) const {
  if (target == nullptr || target->HasPixels() == 0) return kResultBadParameter;
  target->ClearPixels();
  // The drawn view comes first, so the thumbnail shows the current zoom and offset; before the
  // first drawing it is the whole picture.
  CImageBase* shown = view_image_ != nullptr ? static_cast<CImageBase*>(view_image_) : image_;
  if (shown == nullptr || shown->HasPixels() == 0) return kResultSuccess;
  const Point size = FitReferenceThumbnail(target->GetWidth(), target->GetHeight(), shown->GetWidth(),
                                           shown->GetHeight());
  // Centred, with the cleared target showing beside it: a size of 100 x 50 in 100 x 100 starts at
  // 25 from the top.
  const int32_t left = (target->GetWidth() - size.x) / 2;
  const int32_t top = (target->GetHeight() - size.y) / 2;
  const Rect area{left, top, left + size.x, top + size.y};
  CImNavBase into(target, &area);
  CImNavBase from(shown);
  return ResampleNavigator(&into, &from);
}

// Takes ownership of the picture and destroys the one it replaces unless that was shared. Setting
// the same picture again must do nothing, or it would be destroyed while still in use.
void CTN2Reference::SetImage(CImage* picture) {
  if (picture == image_) return;
  if (image_ != nullptr && image_shared_ == 0) image_->destroy(1);
  image_ = picture;
  image_shared_ = 0;
}

// ---- placement ----

ResultCode CTN2Reference::ResizeCard(Point card, int32_t redraw) {
  if (card_ == nullptr || image_widget_ == nullptr || contentWidget == nullptr) return kResultSuccess;
  // The lower limit leaves a picture area of at least one pixel between the margins.
  card.x = std::clamp(card.x, 2 * kMargin + 1, reference_limits::kLargestArea + 2 * kMargin);
  card.y = std::clamp(card.y, 2 * kMargin + 1, reference_limits::kLargestArea + 2 * kMargin);
  (void)card_->SetSize(card.x, card.y, 0);
  (void)card_->SetPosition(kCardLeft, kCardTop, 0);
  (void)image_widget_->SetSize(card.x - 2 * kMargin, card.y - 2 * kMargin, 0);
  (void)image_widget_->SetPosition(kMargin, kMargin, 0);
  image_widget_->SetVisible(1, 0);
  card_->SetVisible(1, 0);
  // The strip keeps its height and follows the card in width; its place comes from the card's, so
  // PlaceStrip runs after the card has been set.
  const int32_t strip_height = strip_ != nullptr ? strip_->GetHeight() : 0;
  if (strip_ != nullptr) {
    (void)strip_->SetSize(card.x, strip_height, 0);
    if (strip_content_ != nullptr) (void)strip_content_->SetSize(card.x, strip_height, 0);
    strip_->SetVisible(1, 0);
    PlaceStrip(0);
  }
  if (handle_ != nullptr) (void)handle_->SetPosition(kCardLeft + card.x / 2 - handle_->GetWidth() / 2, 4, 0);
  // Room on the right and below for the card's shadow.
  const Rect cast = card_->GetExtent();
  const int32_t straight_width = card.x + 2 * kCardLeft;
  const int32_t straight_height = kCardTop + card.y + strip_height - kMargin + kCardLeft;
  const int32_t width = std::max(straight_width, cast.right);
  const int32_t height = std::max(straight_height, cast.bottom);
  // The result is kept until the end, so the frame and the window are fitted even when the drawing
  // failed.
  const ResultCode rendered = RenderView(0);
  TurnFrame(Point{width, height}, redraw);
  return rendered;
}

// Turns the frame to the current rotation and fits the content, the root and the window around it.
// The argument is the size of the frame's content before turning.
void CTN2Reference::TurnFrame(Point straight, int32_t redraw) {
  if (contentWidget == nullptr || rootWidget == nullptr || frame_ == nullptr) return;
  // The pane's centre stays where it stands on the screen.
  const bool keep = window != nullptr && contentWidget->GetWidth() > 0 && contentWidget->GetHeight() > 0;
  Point centre{contentWidget->GetWidth() / 2, contentWidget->GetHeight() / 2};
  // Taken before any size changes; the window is moved back by the difference at the end.
  if (keep) contentWidget->LocalToScreen(&centre);
  constexpr float kTurn = 2.0f * static_cast<float>(M_PI);
  // The frame counts in turns, not radians. A rotation that is not finite counts as none.
  const float turns = std::isfinite(rotation) ? rotation / kTurn : 0.0f;
  if (frame_->GetContainer()->GetWidth() != straight.x || frame_->GetContainer()->GetHeight() != straight.y)
    (void)frame_->SetContentSize(straight.x, straight.y, 0);
  (void)frame_->SetScale(1.0f, 0, 0, 0);
  (void)frame_->SetRotation(turns, 0, 0, 0);
  // The turned content's half extents (as the frame fits itself, a pixel
  // more each way); the frame's centre is the pane's, on whole pixels, with
  // room for the frame's own rounding.
  const float theta = frame_->GetRotation() * kTurn;
  const float half_w = static_cast<float>(straight.x) / 2.0f + 1.0f;
  const float half_h = static_cast<float>(straight.y) / 2.0f + 1.0f;
  const float c = std::fabs(std::cos(theta));
  const float sn = std::fabs(std::sin(theta));
  // Half the bounding box of the turned content. A content of 200 x 100 has the half sides 101 and
  // 51: unturned this gives 103 and 53, so a pane of 206 x 106, and at 45 degrees 152 x 0.707
  // rounds up to 108, so 110 each way and a pane of 220 x 220.
  const int32_t x = static_cast<int32_t>(std::ceil(half_w * c + half_h * sn)) + 2;
  const int32_t y = static_cast<int32_t>(std::ceil(half_w * sn + half_h * c)) + 2;
  (void)frame_->SetOrigin(Vec2{static_cast<float>(x), static_cast<float>(y)}, 0, 0);
  (void)contentWidget->SetSize(2 * x, 2 * y, 0);
  (void)rootWidget->SetSize(2 * x, 2 * y, 0);
  (void)frame_->UpdateView(0);
  (void)frame_->RedrawAll(0);
  if (window != nullptr) {
    FitWindowToRoot();
    if (keep) {
      Point now{x, y};
      contentWidget->LocalToScreen(&now);
      const Rect at = window->GetClientScreenRect();
      // If the centre was at 500 on the screen and is now at 512, the window goes 12 pixels to the
      // left.
      if (now.x != centre.x || now.y != centre.y)
        (void)window->MoveTo(at.left + centre.x - now.x, at.top + centre.y - now.y, 0);
    }
  }
  if (redraw != 0) {
    rootWidget->InvalidateFrame(0);
    RefreshFrame();
  }
}

void CTN2Reference::RefreshFrame() {
  if (frame_ != nullptr) (void)frame_->Refresh();
}

// ---- the strip's slide ----

void CTN2Reference::PlaceStrip(int32_t redraw) {
  if (strip_ == nullptr || card_ == nullptr) return;
  const int32_t height = strip_->GetHeight();
  // How far the strip is out, in pixels: 0 puts its foot level with the card's, and kStripOut
  // leaves kMargin of it under the card.
  const int32_t g = static_cast<int32_t>(std::lround(strip_value_ * static_cast<float>(height - kMargin) / kStripOut));
  const int32_t top = card_->GetPosition().y + card_->GetHeight() - height + g;
  // The heartbeat comes here all the time, and a strip that has not moved needs no redraw.
  if (strip_->GetPosition().x == card_->GetPosition().x && strip_->GetPosition().y == top) return;
  // The strip's shadow falls only behind the card: none below the strip.
  if (CWidgetEffectBase* shadow = strip_->GetEffect0(0)) {
    // The old rectangle goes first, or they would pile up as the strip slides. The new one starts
    // at height - g in the strip's own coordinates, which is the line of the card's lower edge.
    shadow->ClearExcludedRects(0);
    (void)shadow->AddExcludedRect(Rect{-1000, height - g, 10000, height + 1000}, 0);
  }
  (void)strip_->SetPosition(card_->GetPosition().x, top, 0);
  if (redraw != 0) RefreshFrame();
}

int32_t CTN2Reference::StepStrip() {
  // While the band carries the pane the slide is held, and the strip stays where it is wherever
  // the pointer goes.
  if (slide_ == nullptr || strip_ == nullptr || slide_held_ != 0) return 0;
  const float target = rootWidget != nullptr && IsPointerOverWidget(rootWidget) ? kStripTarget : 0.0f;
  // Restarted on a change of target only; restarting on each beat would keep the slide from
  // getting anywhere.
  if (slide_->GetTarget() != target) slide_->Restart(target);
  // One value serves for both the content's opacity and the slide's distance, so it is rounded to
  // a whole number and kept between 0 and kStripOut.
  const float value = std::clamp(std::round(slide_->GetValue()), 0.0f, kStripOut);
  if (strip_content_ != nullptr && strip_content_->GetOpacity() != static_cast<uint32_t>(value))
    strip_content_->SetOpacity(static_cast<uint32_t>(value), 1);
  strip_value_ = value;
  PlaceStrip(1);
  return 0;
}

void CTN2Reference::KeepStripOut() {
  if (slide_ != nullptr && slide_->GetTarget() != kStripTarget) slide_->Restart(kStripTarget);
}

// Straightens the card and returns it to the picture area in initial. The zoom and the offset of
// the view are not touched.
ResultCode CTN2Reference::ResetSize() {
  rotation = 0.0f;
  initial.rotation = 0.0f;
  const Point area{initial.areaWidth, initial.areaHeight};
  const Point card = KeepCardSize(Point{area.x + 2 * kMargin, area.y + 2 * kMargin}, area);
  const ResultCode code = ResizeCard(card, 1);
  NotifyChanged();
  return code;
}

// The pane's centre as a fraction of the main area. A window from 400 to 600, with the main area
// starting at 100 and 1000 wide, gives (500 - 100) / 1000 = 0.4. Without a window the stored
// position stands.
Vec2 CTN2Reference::RelativePosition() const {
  const Point root = MainRootSize();
  if (window == nullptr || root.x <= 0 || root.y <= 0) return Vec2{initial.positionX, initial.positionY};
  const Rect r = window->GetClientScreenRect();
  const Rect main = MainClientRect();
  return Vec2{(static_cast<float>(r.left + r.right) / 2.0f - static_cast<float>(main.left)) / static_cast<float>(root.x),
              (static_cast<float>(r.top + r.bottom) / 2.0f - static_cast<float>(main.top)) / static_cast<float>(root.y)};
}

ReferencePlacement CTN2Reference::CurrentPlacement() const {
  // Begins with the stored placement, so a pane whose widgets are not built yet still reports its
  // stored picture area.
  ReferencePlacement placement = initial;
  placement.serial = serial;
  placement.rotation = rotation;
  if (image_widget_ != nullptr && built_ != 0) {
    placement.areaWidth = image_widget_->GetWidth();
    placement.areaHeight = image_widget_->GetHeight();
  }
  const Vec2 at = RelativePosition();
  placement.positionX = at.x;
  placement.positionY = at.y;
  placement.zoom = zoom;
  placement.offsetX = viewOffset.x;
  placement.offsetY = viewOffset.y;
  return placement;
}

void CTN2Reference::SetShown(int32_t shown, int32_t redraw) {
  (void)SetVisible(shown != 0 ? 1 : 0, redraw);
  visible = shown != 0 ? 1 : 0;
  (void)SendToUIManagerFlagged(reference_msg::kShown, this, visible, 0);
}

bool CTN2Reference::IsReferenceShown() const {
  if (window != nullptr) return window->IsVisible() != 0;
  return rootWidget != nullptr && rootWidget->IsVisible() != 0;
}

// Called when an interaction is over and not for its single steps, so one drag makes one notice
// and one record.
void CTN2Reference::NotifyChanged() {
  (void)SendToBackboneFlagged(reference_msg::kChanged, this, 0, 0);
  RecordReferencePlacement(this);
}

ResultCode CTN2Reference::ShowMenu(CWidget* at) {
  CTN3UIManager* ui = GetAppUIManager();
  CTN3MenuManager* menus = ui != nullptr ? ui->GetMenuManager() : nullptr;
  if (menus == nullptr) return kResultSuccess;
  vCArray<int32_t> checked;
  vCArray<int32_t> disabled;
  if (!IsReferenceShown()) (void)checked.Add(kHide);
  if (grid_ != nullptr && grid_->visible != 0) (void)checked.Add(kShowGrid);
  if (grid_ == nullptr) (void)disabled.Add(kShowGrid);
  CTN3MenuInfo info;
  info.menu_resource_id = GetMenuId();
  info.anchor_widget = at;
  // The lists are locals of this function; the pointers are cleared again before the lists are
  // freed.
  info.checked_ids = &checked;
  info.disabled_ids = &disabled;
  const ResultCode shown = menus->ShowPopupMenu(&info, this);
  info.checked_ids = nullptr;
  info.disabled_ids = nullptr;
  checked.Free();
  disabled.Free();
  return shown;
}

// ---- the record ----

ResultCode CTN2Reference::WritePaintingRecord(vCStream* stream) {
  if (stream == nullptr) return kResultBadParameter;
  return WriteReferenceRecord(stream, GetRecordTag(), CurrentPlacement(), this);
}

ResultCode CTN2Reference::WriteReferenceContent(vCStream* stream) {
  // A pane without a picture writes no content, which is not an error.
  if (image_ == nullptr) return kResultSuccess;
  return WriteReferenceImage(stream, image_);
}

ResultCode CTN2Reference::ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) {
  // Other tags are passed over with success, so unknown content does not make the whole record
  // fail.
  if (tag != reference_tag::kImage) return kResultSuccess;
  CImage* picture = nullptr;
  const ResultCode code = ReadReferenceImage(stream, size, &picture);
  if (code != kResultSuccess) return code;
  SetImage(picture);
  return kResultSuccess;
}

// Leaves the placement as it was when the record cannot be read. Run before Setup, which then
// finds the picture and the placement in place and builds the widgets from them.
ResultCode CTN2Reference::ReadRecord(vCStream* stream, int64_t limit) {
  ReferencePlacement placement;
  const ResultCode code = ReadReferenceRecord(stream, limit, &placement, this);
  if (code != kResultSuccess) return code;
  initial = placement;
  storedSerial = placement.serial;
  zoom = placement.zoom;
  viewOffset = Vec2{placement.offsetX, placement.offsetY};
  rotation = placement.rotation;
  return kResultSuccess;
}

// ---- interaction ----

int32_t CTN2Reference::HitRegion(Point point) const {
  if (card_ == nullptr || image_widget_ == nullptr || strip_ == nullptr) return reference_region::kOutside;
  return ReferenceHitRegion(point, card_->GetWidth(), card_->GetHeight(), strip_->GetHeight());
}

// Maps a point on the card to the picture's own pixels. With a picture 800 wide in a view of 400,
// zoom 2 and an offset of 100, a point 50 inside the margin gives 50 x 2 / 2 + 100 = 150. The
// negative x returned without a view is refused by SampleAt.
Vec2 CTN2Reference::ContainerToSource(Point point) const {
  if (card_ == nullptr || image_widget_ == nullptr || image_ == nullptr || view_image_ == nullptr ||
      view_image_->GetWidth() <= 0 || view_image_->GetHeight() <= 0)
    return Vec2{-1.0f, 0.0f};
  const Vec2 offset = ClampedViewOffset();
  const float sx = static_cast<float>(image_->GetWidth()) / static_cast<float>(view_image_->GetWidth());
  const float sy = static_cast<float>(image_->GetHeight()) / static_cast<float>(view_image_->GetHeight());
  return Vec2{static_cast<float>(point.x - kMargin) * sx / zoom + offset.x,
              static_cast<float>(point.y - kMargin) * sy / zoom + offset.y};
}

// Turns the pointer's step back by the pane's rotation, because the offset runs along the
// picture's own axes. With a quarter turn, dx = 10 becomes -10 in y. Callers pass the old position
// less the new one, so the picture goes with the pointer. The limits are applied later, by
// ClampedViewOffset.
void CTN2Reference::PanBy(int32_t dx, int32_t dy) {
  const float c = std::cos(-rotation);
  const float s = std::sin(-rotation);
  viewOffset.x += c * static_cast<float>(dx) - s * static_cast<float>(dy);
  viewOffset.y += s * static_cast<float>(dx) + c * static_cast<float>(dy);
}

// Moving right gives a negative dx and zooms in by 0.02 per pixel: ten pixels take zoom 1 to 1.2.
// Zooming out stops at 1, zooming in at kLargestZoom.
void CTN2Reference::ZoomBy(int32_t dx) {
  if (image_ == nullptr) return;
  const Vec2 k{static_cast<float>(image_->GetWidth() / 2), static_cast<float>(image_->GetHeight() / 2)};
  // The source point in the middle of the view, which is to stay there. For a picture 800 wide at
  // offset 0, it is 400 at zoom 1; at zoom 2 the offset becomes 400 - 200 = 200.
  const Vec2 middle{viewOffset.x + k.x / zoom, viewOffset.y + k.y / zoom};
  const float next = zoom - static_cast<float>(dx) * 0.02f;
  zoom = -dx > 0 ? next : std::max(1.0f, next);
  zoom = std::min(zoom, reference_limits::kLargestZoom);
  viewOffset = Vec2{middle.x - k.x / zoom, middle.y - k.y / zoom};
}

int32_t CTN2Reference::SampleAt(Vec2 source_point) {
  if (image_ == nullptr) return 0;
  const int32_t x = static_cast<int32_t>(source_point.x);
  const int32_t y = static_cast<int32_t>(source_point.y);
  // The sign is tested on the floats, since -0.5 is cut to pixel 0 and would pass as inside.
  if (source_point.x < 0.0f || source_point.y < 0.0f || x >= image_->GetWidth() || y >= image_->GetHeight()) return 0;
  CImNav nav(image_);
  if (nav.IsValid() == 0) return 0;
  const CPixel pixel = nav.GetRow(y)[x];
  // A fully transparent pixel has no colour to give, and the current colour stays.
  if (PixelAlpha(pixel) == 0) return 0;
  float rgb[3] = {static_cast<float>(PixelRed(pixel)) / 255.0f, static_cast<float>(PixelGreen(pixel)) / 255.0f,
                  static_cast<float>(PixelBlue(pixel)) / 255.0f};
  const int64_t param = ParamFromPointer(rgb);
  (void)SendToBackboneFlagged(kSetColour, this, ParamLow(param), ParamHigh(param));
  return 1;
}

// Moves the window with the pointer until the button is up. start is the press in screen
// coordinates; positions are worked out from it and the window's first place, so missed steps
// leave no drift.
void CTN2Reference::CarryWindow(Point start, int32_t any_button) {
  CAppBase* app = GetApp();
  if (app == nullptr || window == nullptr) return;
  // Watching all buttons needs the CAppWin interface; without it the primary button decides.
  auto* buttons = any_button != 0 ? dynamic_cast<CAppWin*>(app) : nullptr;
  const Rect at = window->GetClientScreenRect();
  while (buttons != nullptr ? buttons->IsAnyButtonDown() != 0 : app->IsPrimaryButtonDown() != 0) {
    (void)app->YieldToMessages(1);
    // The pane can be closed while messages are pumped, and then there is nothing left to move.
    if (window == nullptr) return;
    const Point now = app->GetCursorPosition();
    (void)window->MoveTo(at.left + now.x - start.x, at.top + now.y - start.y, 1);
  }
}

int32_t CTN2Reference::OnHandlePress(Point point) {
  // The pane follows the pointer from where the press was.
  if (handle_ != nullptr) handle_->LocalToScreen(&point);
  if (handle_ != nullptr) handle_->SetVisible(0, 1);
  CarryWindow(point);
  if (handle_ != nullptr) handle_->SetVisible(1, 1);
  NotifyChanged();
  return 1;
}

int32_t CTN2Reference::OnCardRightPress(Point) {
  CAppBase* app = GetApp();
  // A pen's barrel button is no right press.
  TabletManager* tablet = app != nullptr ? app->GetTabletManager() : nullptr;
  if (tablet != nullptr && tablet->GetPenButtons() != 0) return 0;
  auto* held = dynamic_cast<CAppWin*>(app);
  // Without a way to follow the held button, the press opens the menu at once.
  if (held == nullptr || window == nullptr) {
    (void)ShowMenu(nullptr);
    return 1;
  }
  // Moved by 7 pixels while held, the press carries the pane; else it opens
  // the menu.
  const Point start = held->GetCursorPosition();
  bool carried = false;
  while (held->IsAnyButtonDown() != 0) {
    (void)held->YieldToMessages(1);
    if (window == nullptr) return 1;
    const Point now = held->GetCursorPosition();
    // Either axis is enough: from x = 100, a release at 106 still opens the menu, while 107 starts
    // the carry.
    if (std::abs(now.x - start.x) >= kCarryDistance || std::abs(now.y - start.y) >= kCarryDistance) {
      // Given the original press and not the present position, so the window catches up on the
      // pixels already moved.
      CarryWindow(start, 1);
      carried = true;
      break;
    }
  }
  if (handle_ != nullptr) handle_->SetVisible(1, 1);
  if (carried) {
    NotifyChanged();
  } else {
    (void)ShowMenu(nullptr);
  }
  return 1;
}

int32_t CTN2Reference::OnCardMiddlePress(Point) {
  (void)ShowMenu(nullptr);
  return 1;
}

// Calls to with each new screen position while the primary button is held, and leaves it to the
// caller what the movement means.
void CTN2Reference::FollowCardDrag(Point last, const std::function<void(Point)>& to) {
  CAppBase* app = GetApp();
  if (app == nullptr) return;
  while (app->IsPrimaryButtonDown() != 0) {
    // Renewed in each round, because StepStrip lets the strip slide in once the pointer has left
    // the pane.
    KeepStripOut();
    (void)app->YieldToMessages(1);
    const Point now = app->GetCursorPosition();
    if (now.x == last.x && now.y == last.y) continue;
    last = now;
    to(now);
  }
  // A program busy with a step may see the button up before it sees where
  // the pointer went: the drag ends where the button came up.
  Point up;
  if (plat::LastButtonReleasePoint(plat::kVirtualKeyLeftButton, &up.x, &up.y) && (up.x != last.x || up.y != last.y))
    to(up);
}

int32_t CTN2Reference::OnCardPress(Point point) {
  using namespace reference_region;
  CAppBase* app = GetApp();
  if (app == nullptr) return 1;
  auto* root = card_ != nullptr ? static_cast<CBackdrop*>(card_->GetRootBackdrop()) : nullptr;
  const int32_t tool = CurrentToolId(this);
  // Tested before the regions, so sampling works on the margins too and a press there does not
  // turn or resize the card.
  if (AltDown() || tool == kColourSampler) {
    // Sampling: the colour under the pointer, while the button is held.
    if (root != nullptr) root->PushModal(card_);
    // A point the pointer cannot have, so the first round counts as a move and even a short click
    // takes one sample.
    Point last{-100000, -100000};
    bool first = true;
    while (first || app->IsPrimaryButtonDown() != 0) {
      Point now = point;
      if (!first) {
        (void)app->YieldToMessages(1);
        now = app->GetCursorPosition();
        card_->ScreenToLocal(&now);
      }
      first = false;
      // With the clone brush the press picks no colour; the loop just follows the pointer to the
      // point of release.
      if ((now.x != last.x || now.y != last.y) && tool != kCloneBrush) (void)SampleAt(ContainerToSource(now));
      last = now;
      if (card_ == nullptr) break;
    }
    if (root != nullptr) (void)root->PopModal();
    // Released with Alt still held, the clone brush takes its source here.
    if (tool == kCloneBrush && AltDown() && card_ != nullptr) (void)SetCloneSourceAt(last);
    return 1;
  }
  const int32_t region = HitRegion(point);
  if (region == kOutside) return 0;
  // Where the press was on the screen: a carry follows the pointer from there.
  Point pressed = point;
  // Converted before anything moves, as the card's place on the screen changes during the drag.
  card_->LocalToScreen(&pressed);
  // From here root also says that a PopModal is still owed. The branches that carry the window pop
  // early and set it to null, so the end does not pop twice.
  if (root != nullptr) root->PushModal(card_);
  if (handle_ != nullptr) handle_->SetVisible(0, 1);
  Point last = app->GetCursorPosition();
  if (region == kTopLeft || region == kTopRight || region == kBottomLeft || region == kBottomRight) {
    Point screenCentre{card_->GetWidth() / 2, card_->GetHeight() / 2};
    card_->LocalToScreen(&screenCentre);
    const Point size{card_->GetWidth(), card_->GetHeight()};
    // The distance to the centre at the press is the measure for the resize. If it was 100 and is
    // now 150, the factor is 1.5, and a card of 200 x 100 becomes 300 x 150, always reckoned from
    // the size at the press.
    const float start = std::hypot(static_cast<float>(last.x - screenCentre.x), static_cast<float>(last.y - screenCentre.y));
    const auto resizeTo = [&](Point now) {
      const float factor =
          std::hypot(static_cast<float>(now.x - screenCentre.x), static_cast<float>(now.y - screenCentre.y)) / start;
      const Point next = KeepCardSize(Point{static_cast<int32_t>(std::lround(size.x * factor)),
                                            static_cast<int32_t>(std::lround(size.y * factor))},
                                      size);
      (void)ResizeCard(next, 1);
    };
    // A press exactly at the centre would make the factor a division by zero.
    if (start > 0.0f) FollowCardDrag(last, resizeTo);
  } else if (region == kPicture) {
    // Starts from the offset that is shown; otherwise a drag would first have to undo what
    // viewOffset holds beyond the limits.
    viewOffset = ClampedViewOffset();
    while (app->IsPrimaryButtonDown() != 0) {
      (void)app->YieldToMessages(1);
      const Point now = app->GetCursorPosition();
      if (now.x == last.x && now.y == last.y) continue;
      const int32_t dx = last.x - now.x;
      const int32_t dy = last.y - now.y;
      // The keys are read at each step, so panning and zooming can change over within one drag. A
      // step without either key turns the rest of the drag into a carry of the pane.
      if (app->IsShiftDown() != 0 && image_ != nullptr) {
        PanBy(dx, dy);
        (void)RenderView(1);
      } else if (app->IsControlDown() != 0 && image_ != nullptr) {
        ZoomBy(dx);
        (void)RenderView(1);
      } else {
        if (root != nullptr) (void)root->PopModal();
        root = nullptr;
        CarryWindow(pressed);
        break;
      }
      last = now;
    }
  } else if (frame_ != nullptr && (region == kTop || region == kRight || region == kBottom || region == kLeft)) {
    // An edge turns the card about its centre by the angle the pointer goes
    // round it.
    Point screenCentre{card_->GetWidth() / 2, card_->GetHeight() / 2};
    card_->LocalToScreen(&screenCentre);
    // The rotation is the one at the press plus the angle gone round since: from angle 0 to pi/2
    // about the centre adds a quarter turn.
    const float r0 = rotation;
    const float a0 = std::atan2(static_cast<float>(last.y - screenCentre.y), static_cast<float>(last.x - screenCentre.x));
    const auto turnTo = [&](Point now) {
      rotation = r0 + std::atan2(static_cast<float>(now.y - screenCentre.y), static_cast<float>(now.x - screenCentre.x)) - a0;
      // The size of the content does not change, so TurnFrame is enough and the picture need not
      // be drawn again.
      CWidget* straight = frame_->GetContainer();
      TurnFrame(Point{straight->GetWidth(), straight->GetHeight()}, 1);
    };
    FollowCardDrag(last, turnTo);
  } else {
    // The strip's band carries the pane; the strip stays as it stands while
    // the pane goes.
    if (root != nullptr) (void)root->PopModal();
    root = nullptr;
    KeepStripOut();
    (void)app->YieldToMessages(1);
    // StepStrip returns at once while this is set; it must be cleared after the carry, or the
    // strip would stop sliding.
    slide_held_ = 1;
    CarryWindow(pressed);
    slide_held_ = 0;
  }
  if (image_widget_ != nullptr) image_widget_->InvalidateFrame(1);
  NotifyChanged();
  if (handle_ != nullptr) handle_->SetVisible(1, 1);
  if (root != nullptr) (void)root->PopModal();
  return 1;
}

int32_t CTN2Reference::OnButtonDrag(int32_t button_id) {
  CAppBase* app = GetApp();
  if (app == nullptr) return 1;
  // As for a press on the picture, panning begins from the offset shown. Zooming keeps the raw
  // value.
  if (button_id == kPanButton) viewOffset = ClampedViewOffset();
  Point last = app->GetCursorPosition();
  while (app->IsPrimaryButtonDown() != 0) {
    (void)app->YieldToMessages(1);
    const Point now = app->GetCursorPosition();
    // A step straight up or down is passed over without updating last, so when panning its
    // vertical part is added at the next sideways step.
    if (now.x == last.x) continue;
    if (button_id == kPanButton) {
      PanBy(last.x - now.x, last.y - now.y);
    } else {
      ZoomBy(last.x - now.x);
    }
    (void)RenderView(1);
    last = now;
  }
  // Sent after the button is up, once for the whole drag.
  NotifyChanged();
  return 1;
}
