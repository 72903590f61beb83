#pragma once
// CXFormWidget: a piece of drawn user interface shown scaled, rotated and
// moved like a picture on a table. Reference-image windows and zoomable picker
// views put their widgets into it and let the user pan, zoom and turn them.
//
// The content lives in the embedded container, rendered at its own size into
// its own image (the content image), only where it changed. The transform
// widget draws that image through the view transform into its own image, with
// two levels of a Gaussian pyramid mixed when the view is smaller than the
// content, and always sizes and moves itself to just cover the transformed
// content. Input is mapped back into content coordinates and offered to the
// container first; children added to the transform widget become the
// container's.
//
// The view transform: c is the content centre, s the scale (view pixels per
// content pixel), the rotation is in turns (0 <= r < 1) and o the view origin,
// where the content centre lies (parent coordinates, or the widget's own in
// window mode):
//   view = o + R(r x 2 pi) (s (p - c)),  content = R(-r x 2 pi)(q - o) / s + c.
//
// Scale and rotation changes are announced to the UI manager before they are
// stored (messages kMessageScaleChange and kMessageRotationChange, a pointer
// to the new float as parameter): a non-zero answer cancels the change and is
// returned, and a receiver may write another value through the pointer.
// Main thread only.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/imaging/gaussian_pyramid.h"
#include "framework/imaging/region.h"
#include "framework/ui/image_widget.h"

struct GestureRecord;

struct ViewQuad {
  // Top-left, top-right, bottom-right, bottom-left.
  Vec2 corner[4];
};

class CBackdrop;

class CXFormWidget : public CImWidget {
 public:
  static constexpr uint32_t kMessageScaleChange = 0xF0000200u;
  static constexpr uint32_t kMessageRotationChange = 0xF0000201u;

  // The content root: its frame is the content rectangle at (0, 0) and its
  // image the content image. It behaves as if its parent were the owner, with
  // the view transform between them; what its subtree invalidates waits in the
  // owner's content dirty region.
  class CXFWContainer : public CImWidget {
   public:
    explicit CXFWContainer(CXFormWidget* owner);
    ~CXFWContainer() override;

    void AddEventMask(uint32_t bits, int32_t include_ancestors) override;
    CWidget* GetRootBackdrop() override;
    void RectToParent(Rect* rect) const override;
    void PointToParent(Point* point) const override;
    void ScreenRectToLocal(Rect* rect) const override;
    void ScreenToLocal(Point* point) const override;
    void LocalRectToScreen(Rect* rect) const override;
    void LocalToScreen(Point* point) const override;
    void RootRectToLocal(Rect* rect) const override;
    void RootToLocal(Point* point) const override;
    void LocalRectToRoot(Rect* rect) const override;
    void LocalToRoot(Point* point) const override;
    void InvalidateRect(const Rect& rect, int32_t refresh) override;
    void InvalidateParentRect(const Rect& rect, int32_t refresh) override;
    void InvalidateFrameRect(const Rect& rect, int32_t refresh) override;
    ResultCode Refresh() override;
    // The container itself is never hit: empty content belongs to the owner.
    int32_t HitTest(Point point) override;
    int32_t IsDescendantOf(const CWidget* widget) const override;
    int32_t HasAncestorId(int32_t id) const override;
    int32_t HasAncestorNamed(const vCString& name) const override;
    CWidget* FindAncestorById(int32_t id) const override;
    CWidget* FindAncestorByName(const vCString& name) const override;
    void SetFocusChain(CWidget* child, CWidget* focus, int32_t notify) override;

    CXFormWidget* GetOwner() const { return owner_; }

   private:
    // The owner's point in content coordinates, rounded. The container's own
    // parent-to-local step stays the plain one, since the owner hands its
    // dispatches points already in content coordinates.
    void ViewPointToContent(Point* point) const;
    // The rectangle clipped to the limit joins the owner's dirty content.
    void CollectDirty(const Rect& rect, const Rect& limit, int32_t refresh);

    CXFormWidget* owner_;
  };

  CXFormWidget();
  ~CXFormWidget() override;

  // ---- overrides ----
  int32_t OnGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase) override;
  int32_t DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) override;
  uint32_t GetTypeTag() const override;
  void SetVisible(int32_t visible, int32_t refresh) override;
  ResultCode AddChild(CWidget* child, int32_t refresh) override;
  CWidget* FindByName(const vCString& name) override;
  CWidget* FindById(int32_t id) override;
  int32_t IndexOfChild(const CWidget* child) const override;
  CWidget* GetFocusedChild() const override;
  void SetFocus(int32_t notify) override;
  int32_t GetChildCount() const override;
  CWidget* GetChild(int32_t index) const override;
  ResultCode DeleteChildAt(int32_t index, int32_t refresh) override;
  ResultCode DeleteChild(CWidget* child, int32_t refresh) override;
  ResultCode DeleteChildByName(const vCString& name, int32_t refresh) override;
  ResultCode DeleteChildById(int32_t id, int32_t refresh) override;
  ResultCode DeleteAllChildren(int32_t refresh) override;
  ResultCode DetachChildAt(int32_t index, int32_t refresh) override;
  ResultCode DetachChild(CWidget* child, int32_t refresh) override;
  CWidget* ChildAtPoint(Point point) override;
  int32_t CountWidgets() const override;
  // Renders the dirty content, then has the parent show what changed.
  ResultCode Refresh() override;
  int32_t DispatchKeyDown(CWidget** out, int32_t key) override;
  int32_t DispatchKeyUp(CWidget** out, int32_t key) override;
  int32_t DispatchTimer(CWidget** out, int32_t value) override;
  int32_t DispatchHeartbeat() override;
  int32_t DispatchMouseMove(CWidget** out, Point point) override;
  int32_t DispatchLeftDown(CWidget** out, Point point) override;
  int32_t DispatchLeftUp(CWidget** out, Point point) override;
  int32_t DispatchMiddleDown(CWidget** out, Point point) override;
  int32_t DispatchMiddleUp(CWidget** out, Point point) override;
  int32_t DispatchWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point) override;
  int32_t DispatchRightDown(CWidget** out, Point point) override;
  int32_t DispatchRightUp(CWidget** out, Point point) override;
  void FindDeepestAt(CWidget** out, Point point) override;
  int32_t DispatchGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase) override;
  // The widget image is only ever written by the view drawing.
  ResultCode PaintImage() override;

  // ---- the transform ----
  Vec2 ContentToView(Vec2 point) const;
  Vec2 ViewToContent(Vec2 point) const;
  ViewQuad ContentRectToViewQuad(const RRect& rect) const;
  RRect ContentRectToViewBounds(const RRect& rect) const;
  Vec2 GetOrigin() const { return origin_; }

  // ---- setters (the update flag runs UpdateView with the refresh flag) ----
  // Raised to 20 / the longer content side (0.001 for empty content). With
  // keep pivot the point origin + pivot offset stays where it is.
  ResultCode SetScale(float scale, int32_t keep_pivot, int32_t update, int32_t refresh);
  // Wrapped into 0 <= r < 1.
  ResultCode SetRotation(float rotation, int32_t keep_pivot, int32_t update, int32_t refresh);
  ResultCode SetOrigin(Vec2 origin, int32_t update, int32_t refresh);
  ResultCode SetWindowMode(int32_t flag, int32_t refresh);
  // A new content size: the view is centred on the widget, scaled to its
  // width and unrotated.
  ResultCode SetContentSize(int32_t width, int32_t height, int32_t refresh);
  // A new content size that keeps the resize anchor's content point in place.
  ResultCode ResizeContent(int32_t width, int32_t height, int32_t refresh);

  // ---- rendering and fitting ----
  // Renders the content dirty region into the content image, brings the
  // pyramid up to date and draws the changed part of the view.
  void RenderDirtyContent();
  // Draws the content rectangle through the view into the widget image. 5 when
  // pixels cannot be reached, 25 when an image or pyramid level has none.
  ResultCode RenderContentRect(const Rect& rect, int32_t refresh);
  // Fits the widget's rectangle to the transformed content and redraws the
  // view when it needs it.
  ResultCode UpdateView(int32_t refresh);
  ResultCode RedrawAll(int32_t refresh);
  // Min and max x of the quad inside the band of rows a..b; 1e20 and -1e20
  // when nothing of it lies there.
  static void QuadRowSpan(const ViewQuad& quad, float* min_x, float* max_x, float a, float b);
  // Invalidates the quad (parent coordinates) in bands of 100 rows.
  void InvalidateQuad(const ViewQuad& quad);

  // ---- plain access ----
  CXFWContainer* GetContainer() { return &container_; }
  float GetScale() const { return scale_; }
  float GetRotation() const { return rotation_; }
  Vec2 GetPivotOffset() const { return pivot_offset_; }
  void SetPivotOffset(Vec2 offset) { pivot_offset_ = offset; }
  Vec2 GetResizeAnchor() const { return resize_anchor_; }
  void SetResizeAnchor(Vec2 anchor) { resize_anchor_ = anchor; }
  int32_t GetWindowMode() const { return window_mode_; }
  int32_t GetNeedsRender() const { return needs_render_; }
  const CRegion& GetContentDirtyRegion() const { return content_dirty_; }
  CRegion& ContentDirtyRegion() { return content_dirty_; }
  const CGaussianPyramid& GetPyramid() const { return pyramid_; }
  void SetGestureSwitches(int32_t pan, int32_t zoom, int32_t rotate) {
    pan_ = pan;
    zoom_ = zoom;
    rotate_ = rotate;
  }

  // The level mix of a draw at the magnification (view size over content
  // image size): the first level (-1 for the content image itself) and the
  // second level's weight 0..256; -2 as level when no pyramid is needed.
  static void LevelsForMagnification(float magnification, int32_t level_count, int32_t* first, int32_t* second);
  static int32_t LevelWeight(float step);

 private:
  // The origin in the widget's own coordinates.
  Vec2 LocalOrigin() const;
  Vec2 ContentCentre() const;
  // Announces the value; a non-zero answer cancels.
  ResultCode Announce(uint32_t message, float* value);
  // Turns origin and pivot offset about origin + pivot offset by the angle.
  void TurnAboutPivot(float radians);
  ResultCode UpdateOrRefresh(int32_t update, int32_t refresh);
  // Runs the dispatch on the container with the mapped point, and the
  // widget's own with the unmapped one when nothing in the content took it.
  template <typename Call, typename Own>
  int32_t Forward(CWidget** out, Point point, Call call, Own own);
  Point MapToContent(Point parent_point) const;

  CXFWContainer container_;
  float rotation_ = 0.0f;
  float scale_ = 1.0f;
  CRegion content_dirty_;
  Vec2 pivot_offset_;
  Vec2 resize_anchor_{0.5f, 0.0f};
  Vec2 origin_;
  int32_t needs_render_ = 1;
  int32_t window_mode_ = 0;
  Rect pending_window_rect_;
  // In window mode with a backdrop as parent: that backdrop, whose window
  // the view moves and sizes; null otherwise.
  CBackdrop* WindowBackdrop() const;
  // Puts the backdrop's window at the screen rectangle.
  static void PlaceWindow(CBackdrop* backdrop, const Rect& rect);
  CGaussianPyramid pyramid_;
  ViewQuad previous_quad_;
  int32_t pan_ = 1;
  int32_t zoom_ = 1;
  int32_t rotate_ = 1;
};
