#pragma once
// CTN2Reference (pane 100900): a reference image, a floating pane of its own
// that shows a picture beside the painting like a photograph on the desk: the
// picture on a white card with a margin of 10 pixels, which casts a soft
// shadow (on the strip too; the strip casts none below itself), the handle
// above it that carries the pane, and under it the strip with the name,
// its menu button and the pan and zoom buttons, which slides out from
// behind the card while the pointer is over the pane (on the heartbeat).
//
// The handle, card and strip lie in a transform widget, the pane's frame,
// which draws them turned by the pane's rotation about their centre; the
// pane's window grows to the turned bounds and keeps its centre. Points of
// the card are mapped through the turn, so its regions turn with it.
//
// Inside the card the picture is the source image seen at the zoom from the
// view offset (the source point at the area's top-left corner); the view
// image, of the picture area's size, holds what shows. A press on the picture
// pans it with Shift, zooms it with Ctrl, carries the pane otherwise; the
// card's corners resize the pane and its edges turn it; with Alt or the
// colour sampler the press samples the picture's colour instead, and an
// Alt-release with the clone brush sets the brush's source there.
//
// The reference manager (ui_managers.h) makes, lists and deletes the panes;
// each names the document it belongs to and keeps its placement in that
// painting's file as a reference record (reference_record.h).
//
// Main thread only.
#include <cstdint>
#include <functional>

#include "app/document/reference_record.h"
#include "app/ui/panes/pane.h"
#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"

class CCanvas;
class CCanvasGridManager;
class CCoWidget;
class CDocument;
class CImage;
class CImageBase;
class CImWidget;
class CTimeStep;
class CTxWidget;
class CXFormWidget;
struct GestureRecord;

namespace reference_kind {
inline constexpr int32_t kPicture = 0;
inline constexpr int32_t kScrap = 1;
inline constexpr int32_t kView = 2;
}  // namespace reference_kind

namespace reference_pane {
inline constexpr int32_t kPaneId = 100900;
inline constexpr int32_t kHandle = 100901;
inline constexpr int32_t kImage = 100903;
inline constexpr int32_t kStrip = 151030;
inline constexpr int32_t kPictureStrip = 151032;
inline constexpr int32_t kPanButton = 151036;
inline constexpr int32_t kZoomButton = 151037;
inline constexpr int32_t kMenuButton = 151038;
inline constexpr int32_t kTitle = 151060;
// The menus of the three kinds.
inline constexpr int32_t kPictureMenu = 100905;
// The menu's commands.
inline constexpr int32_t kResetSize = static_cast<int32_t>(0xB2D05F38u);
inline constexpr int32_t kRemove = static_cast<int32_t>(0xB2D05F39u);
inline constexpr int32_t kMakeTracing = static_cast<int32_t>(0xB2D05F3Au);
inline constexpr int32_t kResetView = static_cast<int32_t>(0xB2D05F3Bu);
inline constexpr int32_t kHide = static_cast<int32_t>(0xB2D05F3Cu);
inline constexpr int32_t kShowGrid = static_cast<int32_t>(0xB2D06134u);
// The stencils' entry of that text: the toolbox keeps an item of the pane.
inline constexpr int32_t kAddToToolbox = static_cast<int32_t>(0xB2D060D9u);
// The card's margin around the picture, and the smallest card side.
inline constexpr int32_t kMargin = 10;
inline constexpr int32_t kSmallestCard = 120;
// What the area outside the picture shows.
inline constexpr uint32_t kOutsideColour = 0xFFF0F0F8u;
inline constexpr uint32_t kCardColour = 0xFFFFFFFFu;
// Where the card sits in the pane: below the handle's band.
inline constexpr int32_t kCardLeft = 5;
inline constexpr int32_t kCardTop = 22;
inline constexpr int32_t kStripHeight = 34;
// The strip's slide: out (and its content fully shown) at 200; the step's
// target while the pointer is over the pane.
inline constexpr float kStripOut = 200.0f;
inline constexpr float kStripTarget = 400.0f;
}  // namespace reference_pane

namespace reference_msg {
inline constexpr uint32_t kChanged = 0xFF0010C1u;  // to the backbone: the picture or placement changed
inline constexpr uint32_t kShown = 0xFF0010C4u;    // to the UI manager: 1 shown, 0 hidden
// The cursor query (an int32 answer) about a widget under the pointer.
inline constexpr uint32_t kCursorQuery = 0xFF001060u;
// The main window's root widget changed size (the old width and height).
inline constexpr uint32_t kRootResized = 0xFF00105Fu;
}  // namespace reference_msg

// The cursors a reference answers (the cursor manager's ids), besides the
// current tool's id outside the card.
namespace reference_cursor {
inline constexpr int32_t kPainting = -1;  // the tool's own cursor
inline constexpr int32_t kResizeFalling = 3;
inline constexpr int32_t kResizeRising = 4;
inline constexpr int32_t kTurn = 6;
inline constexpr int32_t kHand = 7;
}  // namespace reference_cursor

// Regions of the card and strip under a point (HitRegion).
namespace reference_region {
inline constexpr int32_t kOutside = -1;
inline constexpr int32_t kTopLeft = 0;
inline constexpr int32_t kTop = 1;
inline constexpr int32_t kTopRight = 2;
inline constexpr int32_t kRight = 3;
inline constexpr int32_t kBottomRight = 4;
inline constexpr int32_t kBottom = 5;
inline constexpr int32_t kBottomLeft = 6;
inline constexpr int32_t kLeft = 7;
inline constexpr int32_t kPicture = 8;
inline constexpr int32_t kStripBand = 9;
}  // namespace reference_region

// The largest size of the image's aspect that fits the area, at least one
// pixel a side; (0, 0) for an image or area without pixels.
Point FitReferenceThumbnail(int32_t area_width, int32_t area_height, int32_t image_width, int32_t image_height);
// The picture area a new reference of an image of that size gets: the image's
// size when both sides are at most 320, else scaled to fit 320, rounded.
Point NewReferenceArea(int32_t image_width, int32_t image_height);
// The region of a point in the card's coordinates, for a card of the size
// with a strip of the height below it overlapping by 10.
int32_t ReferenceHitRegion(Point point, int32_t card_width, int32_t card_height, int32_t strip_height);
// A card of the size grown or shrunk to keep at least 120 pixels a side,
// keeping the original's aspect (width first).
Point KeepCardSize(Point size, Point original);
// As KeepCardSize, and then at most 1000 pixels a side, keeping the
// original's aspect (width first, then height): a card a gesture sizes.
Point KeepGestureCardSize(Point size, Point original);

class CTN2Reference : public CTN5Pane, public CPaintingReference, public CReferenceContent {
 public:
  explicit CTN2Reference(const vCString& name = vCString());
  ~CTN2Reference() override;

  // ---- the pane's operations ----
  ResultCode Build(int32_t setup_value, int32_t setup_record) override;
  ResultCode OnMessage(uint32_t message, vCCmdTarget* sender, int32_t low, int32_t high, int32_t set) override;
  CWidget* CreateRootWidget() override;
  // With a file (a vCStream* as the set-up words) the picture is read from
  // it; without one the pane must have its picture already. 6 without a
  // readable picture, 24 when a widget cannot be made.
  ResultCode Setup(int32_t zero, int32_t refresh, int32_t setup_value, int32_t setup_record) override;
  // A closed reference goes at the UI manager's next flush.
  ResultCode OnClosed() override;
  ResultCode OnShown() override;
  ResultCode GetPlacement(CTN5PanePositioner* positioner) override;
  ResultCode OnButton(CTN3Control* control, Point point) override;
  ResultCode OnMenuChoice(int32_t text_list_id, int64_t value) override;

  // ---- what the kinds do their own way ----
  // Draws the visible part of the source into the target's rectangle.
  virtual ResultCode RenderRect(CImage* target, CImageBase* source, const Rect& rect);
  virtual uint32_t GetRecordTag() const;
  virtual int32_t GetMenuId() const;
  virtual vCString GetReferenceName() const;
  // The cursor over the region of the card (reference_region) with the tool.
  virtual int32_t CursorForRegion(int32_t region, int32_t tool_id) const;
  // Draws what lies over the picture into the area of the view image: the
  // pane's own grid.
  virtual ResultCode DrawOverlay(CImage* target, const Rect& area);
  // A rectangle of a canvas rendered (right and bottom exclusive), and a
  // canvas's display image made anew: only views of that canvas act on them.
  virtual ResultCode OnCanvasRegionChanged(CCanvas* canvas, const Rect& rect, int32_t flag);
  virtual ResultCode OnCanvasReplaced(CCanvas* canvas);

  // ---- the record (CPaintingReference, CReferenceContent) ----
  CDocument* GetPaintingOwner() const override { return owner; }
  ResultCode WritePaintingRecord(vCStream* stream) override;
  ResultCode WriteReferenceContent(vCStream* stream) override;
  ResultCode ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) override;
  // Reads the record's payload (limit bytes) into the placement the pane
  // shows with at its next Setup.
  ResultCode ReadRecord(vCStream* stream, int64_t limit);
  // The placement as it is now (what the record keeps).
  ReferencePlacement CurrentPlacement() const;

  // ---- the picture ----
  // Clears the image and draws the reference's picture into it, as large as
  // its aspect allows, centred. 0 also without a picture; 6 without an image.
  ResultCode DrawThumbnail(CImageBase* target) const;
  // Takes the picture (an owned one before deleted).
  void SetImage(CImage* picture);
  CImage* GetImage() const { return image_; }
  // Marks the picture as not the pane's: it is never deleted here.
  void SetImageShared(int32_t shared) { image_shared_ = shared; }
  // Renders the whole view image again and redraws it.
  ResultCode RenderView(int32_t redraw);
  // Renders the part of the view image that shows the rectangle of the
  // source (right and bottom exclusive) again, and redraws it.
  ResultCode RenderSourceRect(const Rect& source_rect, int32_t redraw);
  CImage* GetViewImage() const { return view_image_; }

  // ---- placement and interaction ----
  // The view offset held where at least two thirds of the view show the
  // picture along each axis.
  Vec2 ClampedViewOffset() const;
  // A point of the card (its own coordinates) as a point of the source
  // image; (-1, 0) without the widgets.
  Vec2 ContainerToSource(Point point) const;
  // Moves the view by a screen delta along the pane's turned axes.
  void PanBy(int32_t dx, int32_t dy);
  // Zooms about the view's centre: 0.02 a pixel, never below 1 when
  // zooming out.
  void ZoomBy(int32_t dx);
  // The card of the new size (the picture area 20 less each way), the strip
  // under it, the view image made again and rendered.
  ResultCode ResizeCard(Point card, int32_t redraw);
  // The card back to the picture area's size (at least 120 a side), straight.
  ResultCode ResetSize();
  // The pane stays at the same place relative to the main window's root
  // after the root changed from the old size, within the root.
  void KeepPlacement(int32_t old_root_width, int32_t old_root_height);
  // The cursor the pane answers for the pointer where it is now.
  int32_t CursorNow();
  // A touch gesture on the card (phase 0 begin, 1 update, 2 end; the
  // record's scale, turn in turns and translation cumulative): the card
  // scales, the turn is kept and the pane moves with the translation.
  int32_t OnCardGesture(const GestureRecord* gesture, int32_t phase);
  // The right button on the card or handle: a press held and moved 7
  // pixels carries the pane, else it opens the menu; the middle button
  // opens the menu.
  int32_t OnCardRightPress(Point point);
  int32_t OnCardMiddlePress(Point point);
  // The pane's own grid (a copy of the front painting's when it was made);
  // null for a view, which shows its painting's.
  CCanvasGridManager* GetOwnGrid() const { return grid_; }
  // Shows or hides the pane, keeping the wish and telling the interface.
  void SetShown(int32_t shown, int32_t redraw);
  // The reference's own menu at the widget (null: at the pointer).
  virtual ResultCode ShowMenu(CWidget* at);
  // Whether the reference shows: its window, else its root widget.
  bool IsReferenceShown() const;
  // Tells the backbone the picture or placement changed.
  void NotifyChanged();
  // Makes the picture at the card's point (rounded) the current clone
  // brush's source; 1 when the current tool is the clone brush.
  int32_t SetCloneSourceAt(Point point);
  // The clone brush lets the picture go when it is its source (before the
  // picture goes).
  void ReleaseCloneSource();
  // The region under a point of the card.
  int32_t HitRegion(Point point) const;
  // Sends the colour of the source pixel (truncated) as the current colour
  // unless it lies outside the picture or is fully transparent; 1 when sent.
  int32_t SampleAt(Vec2 source_point);

  // The strip's slide, one heartbeat of it: out while the pointer is over
  // the pane, behind the card otherwise; its content fades with it.
  int32_t StepStrip();
  // The strip stays out (a press being followed on the card).
  void KeepStripOut();
  // A corner's or an edge's drag from the pointer at `last`: `to` gets each
  // new place of the pointer while the left button is held, the strip kept
  // out, and then where the button came up.
  void FollowCardDrag(Point last, const std::function<void(Point)>& to);
  // The strip's content: its title and buttons, which fade as it slides.
  CWidget* GetStripContent() const { return strip_content_; }
  CTimeStep* GetStripSlide() const { return slide_; }

  // The transform widget the card, strip and handle turn in.
  CXFormWidget* GetFrame() const { return frame_; }
  CCoWidget* GetCard() const { return card_; }
  CCoWidget* GetStrip() const { return strip_; }
  CImWidget* GetImageWidget() const { return image_widget_; }

  CDocument* owner = nullptr;
  int32_t kind = reference_kind::kPicture;
  // What the user wants while its document is in front.
  int32_t visible = 1;
  // The widget whose visibility is the reference's where it has no window.
  CWidget* viewWidget = nullptr;
  uint32_t serial = 0;
  uint32_t storedSerial = 0;
  float rotation = 0.0f;
  float zoom = 1.0f;
  Vec2 viewOffset;
  // The picture area and where the pane's centre stands over the main
  // window, as the record or a new reference gives them.
  ReferencePlacement initial;

 protected:
  // The strip's layout under the card.
  virtual const char16_t* StripName() const;
  // The card's press: sampling, panning, zooming, resizing or carrying.
  virtual int32_t OnCardPress(Point point);

  int32_t OnHandlePress(Point point);
  // Runs the button drag of the pan or zoom button.
  int32_t OnButtonDrag(int32_t button_id);
  // Carries the pane's window with the pointer until the button goes up (with
  // any_button, until every button is up), from the screen point where the
  // press was.
  void CarryWindow(Point start, int32_t any_button = 0);
  // Where the pane stands over the main window: its window's centre over the
  // main window's root size.
  Vec2 RelativePosition() const;

  vCString name_;
  CCanvasGridManager* grid_ = nullptr;  // owned
  // The running gesture's start.
  struct GestureStart {
    float rotation = 0.0f;
    Point card;
    Rect window;
    Vec2 centre;
    Vec2 translation;
    int32_t running = 0;
  } gesture_;
  CImage* image_ = nullptr;  // owned unless shared
  int32_t image_shared_ = 0;
  CImage* view_image_ = nullptr;  // the image widget's
  CXFormWidget* frame_ = nullptr;  // the content widget's
  CCoWidget* card_ = nullptr;
  CCoWidget* strip_ = nullptr;
  CImWidget* image_widget_ = nullptr;
  CTxWidget* title_ = nullptr;
  CWidget* handle_ = nullptr;
  CWidget* strip_content_ = nullptr;  // the strip's
  CTimeStep* slide_ = nullptr;        // owned
  // The slide's value the strip stands at, and whether the slide rests
  // (the pane being carried by its strip).
  float strip_value_ = 0.0f;
  int32_t slide_held_ = 0;
  int32_t built_ = 0;

  // Puts the strip where the slide's value has it: hidden behind the card at
  // 0, hanging below it overlapping by 10 at 200.
  void PlaceStrip(int32_t redraw);
  // Lays the frame out around its straight content of the size, turned by
  // the rotation, the pane grown to the turned bounds with its centre kept
  // on the screen; drawn again, and shown with redraw.
  void TurnFrame(Point straight, int32_t redraw);
  // Draws the frame's changed content through the turn and shows it.
  void RefreshFrame();

  friend struct ReferenceHandlers;
};
