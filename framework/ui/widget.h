#pragma once
// CWidget: the element of the drawn user interface. A window shows a tree of
// widgets whose root is its backdrop (backdrop.h); panels, buttons, sliders and
// views are widgets or derive from one.
//
// A widget owns its children, its effects and its user objects, and knows its
// parent (not owned). Its frame rectangle lies in its parent's coordinates
// (right and bottom exclusive); its extent is the frame grown by the reach of
// its effects. Index 0 of the child list is the front-most child.
//
// Events enter at the root and travel down (widget_events.cpp); drawing is
// driven from the root's dirty region (widget_render.cpp); the frame comes from
// the layout rules (widget_layout.cpp). Setters that take a refresh flag end by
// repainting the window at once when it is set; otherwise the change shows at
// the next refresh. Main thread only.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/region.h"

class CImage;
class CImageBase;
class CWidget;
class CWidgetEffectBase;
class vCStream;
// The two-finger gesture of the pen and touch input; the dispatch only passes it on.
struct GestureRecord;

// Four-letter class codes, most significant byte the first letter.
constexpr uint32_t MakeTypeTag(const char (&letters)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(letters[3]));
}

namespace WidgetTypeTag {
inline constexpr uint32_t kWidget = MakeTypeTag("wdgt");
inline constexpr uint32_t kCoWidget = MakeTypeTag("cowg");
inline constexpr uint32_t kBackdrop = MakeTypeTag("bkdp");
inline constexpr uint32_t kMaskWidget = MakeTypeTag("mkwg");
inline constexpr uint32_t kTxWidget = MakeTypeTag("txwg");
inline constexpr uint32_t kImWidget = MakeTypeTag("imwg");
inline constexpr uint32_t kRoRectWidget = MakeTypeTag("rrwg");
inline constexpr uint32_t kFrameWidget = MakeTypeTag("fmwg");
inline constexpr uint32_t kShadWidget = MakeTypeTag("shwg");
inline constexpr uint32_t kShinyWidget = MakeTypeTag("sywg");
inline constexpr uint32_t kTransitionWidget = MakeTypeTag("xnwg");
inline constexpr uint32_t kXFormWidget = MakeTypeTag("xfwg");
inline constexpr uint32_t kRichTextWidget = MakeTypeTag("riwg");
inline constexpr uint32_t kTableWidget = MakeTypeTag("tbwg");
inline constexpr uint32_t kMLTxEdWidget = MakeTypeTag("mxwg");
inline constexpr uint32_t kTxEdWidget = MakeTypeTag("tewg");
inline constexpr uint32_t kTxImWidget = MakeTypeTag("tiwg");
}  // namespace WidgetTypeTag

// Event kinds: the index of the handler entry.
enum WidgetEvent : int32_t {
  kEventKeyDown = 0,
  kEventKeyUp = 1,
  kEventTimer = 2,
  kEventHeartbeat = 3,
  kEventMouseMove = 4,
  kEventLeftDown = 5,
  kEventLeftUp = 6,
  kEventMiddleDown = 7,
  kEventMiddleUp = 8,
  kEventRightDown = 9,
  kEventRightUp = 10,
  kEventMessage = 11,
  kEventDraw = 12,
  kEventWheel = 13,
  kEventGesture = 14,
  kEventDrag = 15,
};
inline constexpr int32_t kWidgetEventCount = 16;

// The event-mask bits that admit each kind.
enum : uint32_t {
  kMaskKeys = 0x001,
  kMaskTimer = 0x002,
  kMaskHeartbeat = 0x004,
  kMaskMouseMove = 0x008,
  kMaskLeft = 0x010,
  kMaskMiddle = 0x020,
  kMaskRight = 0x040,
  kMaskMessage = 0x080,
  kMaskWheel = 0x100,
  kMaskGesture = 0x200,
  kMaskDrag = 0x178,
};

// Handlers get their context and the widget first; a non-zero answer means
// handled. "out" is the dispatch's out widget; points are in the widget's own
// coordinates.
using KeyHandler = int32_t (*)(void* context, CWidget* widget, CWidget** out, int32_t key);
using TimerHandler = int32_t (*)(void* context, CWidget* widget, CWidget** out, int32_t value);
using HeartbeatHandler = int32_t (*)(void* context, CWidget* widget);
using PointHandler = int32_t (*)(void* context, CWidget* widget, CWidget** out, Point point);
using MessageHandler = int32_t (*)(void* context, CWidget* widget, uint32_t message, CWidget* source, int32_t low,
                                   int32_t high);
using DrawHandler = ResultCode (*)(void* context, CWidget* widget, const Rect& rect, CImage* image, int32_t alpha);
using WheelHandler = int32_t (*)(void* context, CWidget* widget, CWidget** out, Point point, int32_t horizontal,
                                 int32_t vertical);
using GestureHandler = int32_t (*)(void* context, CWidget* widget, CWidget** out, Point point,
                                   const GestureRecord* gesture, int32_t phase);
// Phase 0 press, 1 move, 2 release.
using DragHandler = int32_t (*)(void* context, CWidget* widget, CWidget** out, Point point, int32_t phase);
// The stored form of any of the above.
using WidgetHandlerFunction = void (*)();

// The position and size rules turned into the frame by Layout. Values are
// pixels, fractions of the parent or insets; the rest are 0/1 flags.
struct WidgetLayoutSpec {
  float x_value = 0.0f;
  float y_value = 0.0f;
  int32_t x_relative = 0;
  int32_t y_relative = 0;
  int32_t x_from_right = 0;
  int32_t y_from_bottom = 0;
  float width_value = 0.0f;
  float height_value = 0.0f;
  int32_t width_relative = 0;
  int32_t height_relative = 0;
  int32_t width_inset = 0;
  int32_t height_inset = 0;
  int32_t x_anchors_right = 0;
  int32_t y_anchors_bottom = 0;
  int32_t x_centred = 0;
  int32_t y_centred = 0;
};

inline constexpr int32_t kWidgetUserSlots = 8;
inline constexpr int32_t kEffectsPerList = 4;
inline constexpr int32_t kEffectLists = 3;

// The program-wide drag-capture widget: the widget whose drag handler took the
// last left press. The root sends it the following moves and the release.
CWidget* GetDragCaptureWidget();
void SetDragCaptureWidget(CWidget* widget);
// The widget that claimed the current two-finger gesture.
CWidget* GetGestureWidget();
void SetGestureWidget(CWidget* widget);

class CWidget : public vCResourceObject {
 public:
  CWidget();
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;
  ~CWidget() override;

  // ---- default handlers of the event kinds; all answer 0 ----
  virtual int32_t OnMessage(uint32_t message, CWidget* source, int32_t low, int32_t high);
  virtual int32_t OnKeyDown(CWidget** out, int32_t key);
  virtual int32_t OnKeyUp(CWidget** out, int32_t key);
  virtual int32_t OnTimer(CWidget** out, int32_t value);
  virtual int32_t OnHeartbeat();
  virtual int32_t OnMouseMove(CWidget** out, Point point);
  virtual int32_t OnLeftDown(CWidget** out, Point point);
  virtual int32_t OnLeftUp(CWidget** out, Point point);
  virtual int32_t OnMiddleDown(CWidget** out, Point point);
  virtual int32_t OnMiddleUp(CWidget** out, Point point);
  virtual int32_t OnWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point);
  virtual int32_t OnRightDown(CWidget** out, Point point);
  virtual int32_t OnRightUp(CWidget** out, Point point);
  virtual int32_t OnGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase);

  // ---- handlers; each setter also admits its kind in the event mask ----
  virtual void SetKeyDownHandler(KeyHandler function, void* context);
  virtual void SetKeyUpHandler(KeyHandler function, void* context);
  virtual void SetTimerHandler(TimerHandler function, void* context);
  virtual void SetHeartbeatHandler(HeartbeatHandler function, void* context);
  virtual void SetMouseMoveHandler(PointHandler function, void* context);
  virtual void SetLeftDownHandler(PointHandler function, void* context);
  virtual void SetLeftUpHandler(PointHandler function, void* context);
  virtual void SetMiddleDownHandler(PointHandler function, void* context);
  virtual void SetMiddleUpHandler(PointHandler function, void* context);
  virtual void SetRightDownHandler(PointHandler function, void* context);
  virtual void SetRightUpHandler(PointHandler function, void* context);
  virtual void SetMessageHandler(MessageHandler function, void* context);
  // Stores only: drawing is not an event of the mask.
  virtual void SetDrawHandler(DrawHandler function, void* context);
  virtual void SetWheelHandler(WheelHandler function, void* context);
  virtual void SetGestureHandler(GestureHandler function, void* context);
  virtual void SetDragHandler(DragHandler function, void* context);
  // Null for a kind outside 0..15 or an empty entry.
  virtual WidgetHandlerFunction GetHandlerFunction(int32_t kind) const;
  virtual void* GetHandlerContext(int32_t kind) const;

  // Installs the handler on this widget (unless skip_self) and on every
  // descendant, but only below widgets whose mask admits the kind.
  virtual void SetKeyDownHandlerTree(KeyHandler function, void* context, int32_t skip_self);
  virtual void SetKeyUpHandlerTree(KeyHandler function, void* context, int32_t skip_self);
  virtual void SetTimerHandlerTree(TimerHandler function, void* context, int32_t skip_self);
  virtual void SetHeartbeatHandlerTree(HeartbeatHandler function, void* context, int32_t skip_self);
  virtual void SetMouseMoveHandlerTree(PointHandler function, void* context, int32_t skip_self);
  virtual void SetLeftDownHandlerTree(PointHandler function, void* context, int32_t skip_self);
  virtual void SetLeftUpHandlerTree(PointHandler function, void* context, int32_t skip_self);
  virtual void SetMiddleDownHandlerTree(PointHandler function, void* context, int32_t skip_self);
  virtual void SetMiddleUpHandlerTree(PointHandler function, void* context, int32_t skip_self);
  virtual void SetRightDownHandlerTree(PointHandler function, void* context, int32_t skip_self);
  virtual void SetRightUpHandlerTree(PointHandler function, void* context, int32_t skip_self);
  virtual void SetMessageHandlerTree(MessageHandler function, void* context, int32_t skip_self);
  virtual void SetWheelHandlerTree(WheelHandler function, void* context, int32_t skip_self);
  virtual void SetGestureHandlerTree(GestureHandler function, void* context, int32_t skip_self);

  // ORs the bits in; with include_ancestors also into every ancestor's mask,
  // since a dispatch never passes an ancestor that lacks a bit.
  virtual void AddEventMask(uint32_t bits, int32_t include_ancestors);
  virtual void ClearEventMask(uint32_t bits);
  virtual uint32_t GetEventMask() const;

  virtual void SetPropagateOpacity(int32_t flag, int32_t refresh);
  virtual int32_t GetPropagateOpacity() const;
  // The pre-pass over the tree before a dirty rectangle is composited; its
  // hooks do nothing in the framework's own classes.
  virtual ResultCode PrePass(const Rect& clip, CImage* image, int32_t alpha);
  virtual uint32_t GetTypeTag() const;

  // ---- user objects and data ----
  virtual void DeleteUserObjects();
  // 6 for an index outside 0..7, 2 for an empty entry.
  virtual ResultCode DeleteUserObject(int32_t index);
  // 1 when stored, 0 for a bad index.
  virtual int32_t SetUserData(int32_t index, int32_t low, int32_t high);
  // 0 for a bad index.
  virtual int64_t GetUserData(int32_t index) const;
  // Does not delete an object already in the slot. The widget owns the
  // object and ends it with destroy(1), so that its own class's destructor runs.
  virtual void SetUserObject(int32_t index, vCCmdTarget* object);
  virtual vCCmdTarget* GetUserObject(int32_t index) const;

  // ---- sizes, flags and appearance ----
  virtual ResultCode SetSizeForward(int32_t width, int32_t height, int32_t refresh);
  virtual ResultCode SetSize(int32_t width, int32_t height, int32_t refresh);
  virtual ResultCode SetWidth(int32_t width, int32_t refresh);
  virtual ResultCode SetHeight(int32_t height, int32_t refresh);
  virtual void SetVisible(int32_t visible, int32_t refresh);
  virtual void SetActive(int32_t active);
  virtual void SetOpacity(uint32_t opacity, int32_t refresh);
  virtual void SetStayInParent(int32_t flag);
  virtual void SetHitOpacity(uint32_t value);
  virtual void SetOpaque(int32_t flag);
  virtual void SetBlitMove(int32_t flag);
  virtual void SetFocusOnClick(int32_t flag);
  virtual int32_t IsVisible() const;
  virtual int32_t IsActive() const;
  virtual uint32_t GetOpacity() const;
  virtual int32_t GetWidth() const;
  virtual int32_t GetHeight() const;
  virtual uint32_t GetHitOpacity() const;
  virtual int32_t IsOpaque() const;
  // Moves the pixels of the region (parent coordinates) by the offset on the
  // window where nothing covers them, and invalidates the rest.
  virtual ResultCode ScrollArea(const CRegion& region, Point offset);
  virtual ResultCode MoveArea(const Rect& old_frame, const Rect& new_frame);
  virtual int32_t IsBlitMove() const;
  virtual int32_t IsFocusOnClick() const;
  virtual int32_t IsStayInParent() const;
  virtual WidgetLayoutSpec& GetLayoutSpec();
  // The top ancestor when it is a backdrop, else null.
  virtual CWidget* GetRootBackdrop();
  virtual void AddOpaqueRect(const Rect& rect);
  virtual void RemoveOpaqueRect(const Rect& rect);
  virtual void ClearOpaqueRects();

  // ---- position and layout ----
  virtual ResultCode SetPositionPoint(Point point, int32_t refresh);
  virtual ResultCode SetPosition(int32_t x, int32_t y, int32_t refresh);
  virtual ResultCode SetX(int32_t x, int32_t refresh);
  virtual ResultCode SetY(int32_t y, int32_t refresh);
  virtual ResultCode MoveByPoint(Point delta, int32_t refresh);
  virtual ResultCode MoveBy(int32_t dx, int32_t dy, int32_t refresh);
  virtual ResultCode Layout(int32_t refresh);

  // ---- the tree ----
  // Inserts at the front (index 0), lays the child out and invalidates its area.
  virtual ResultCode AddChild(CWidget* child, int32_t refresh);
  virtual ResultCode InsertChild(CWidget* child, int32_t index, int32_t refresh);
  // This widget or the first match of a depth-first walk; null when none.
  virtual CWidget* FindByName(const vCString& name);
  virtual CWidget* FindById(int32_t id);
  virtual int32_t IndexOfChild(const CWidget* child) const;
  virtual CWidget* GetFocusedChild() const;
  virtual void SetFocus(int32_t notify);
  virtual void SetFocusForward(int32_t notify);
  virtual int32_t GetChildCount() const;
  // The index is clamped to the list; an empty list is not to be asked.
  virtual CWidget* GetChild(int32_t index) const;
  virtual ResultCode DeleteChildAt(int32_t index, int32_t refresh);
  virtual ResultCode DeleteChild(CWidget* child, int32_t refresh);
  virtual ResultCode DeleteChildByName(const vCString& name, int32_t refresh);
  virtual ResultCode DeleteChildById(int32_t id, int32_t refresh);
  virtual ResultCode DeleteAllChildren(int32_t refresh);
  // As the deletes, but the caller owns the child afterwards.
  virtual ResultCode DetachChildAt(int32_t index, int32_t refresh);
  virtual ResultCode DetachChild(CWidget* child, int32_t refresh);
  // The front-most visible, active widget hit at the point (own coordinates).
  virtual CWidget* ChildAtPoint(Point point);
  virtual int32_t CountWidgets() const;

  // ---- coordinate conversion (in place) ----
  virtual void RectToParent(Rect* rect) const;
  virtual void PointToParent(Point* point) const;
  virtual void RectFromParent(Rect* rect) const;
  virtual void PointFromParent(Point* point) const;
  virtual void ScreenRectToLocal(Rect* rect) const;
  virtual void ScreenToLocal(Point* point) const;
  virtual void LocalRectToScreen(Rect* rect) const;
  virtual void LocalToScreen(Point* point) const;
  virtual void RootRectToLocal(Rect* rect) const;
  virtual void RootToLocal(Point* point) const;
  virtual void LocalRectToRoot(Rect* rect) const;
  virtual void LocalToRoot(Point* point) const;

  // ---- resources ----
  // Reads this widget's data block at the stream's position with its class's
  // chunks, then builds the children the block names (widget_resource.cpp).
  virtual ResultCode LoadDataBlock(vCStream& stream);

  // ---- drawing and invalidation ----
  virtual ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha);
  virtual ResultCode PreDraw(const Rect& rect, CImage* image, int32_t alpha);
  virtual void InvalidateRect(const Rect& rect, int32_t refresh);
  virtual void InvalidateParentRect(const Rect& rect, int32_t refresh);
  virtual void InvalidateFrameRect(const Rect& rect, int32_t refresh);
  virtual void InvalidateRing(float centre_x, float centre_y, float radius, float line_width, int32_t refresh);
  virtual void InvalidateExtent(int32_t refresh);
  virtual void InvalidateFrame(int32_t refresh);
  virtual ResultCode Refresh();
  virtual ResultCode BlitRegion(const CRegion& region, Point offset);
  virtual int32_t HitTest(Point point);
  virtual int32_t HitTestGesture(Point point);
  virtual ResultCode RenderAlphaMask(CImageBase* mask);
  virtual ResultCode CollectCoveringAreas(CRegion* region, Point offset);

  // ---- effects ----
  virtual ResultCode SetEffect0(CWidgetEffectBase* effect, int32_t index, int32_t refresh);
  virtual ResultCode SetEffect1(CWidgetEffectBase* effect, int32_t index, int32_t refresh);
  virtual ResultCode SetEffect2(CWidgetEffectBase* effect, int32_t index, int32_t refresh);
  virtual ResultCode EffectChanged(CWidgetEffectBase* effect, int32_t refresh);
  virtual ResultCode UpdateEffects();
  virtual ResultCode NotifyAreaChanged(CWidget* widget, const Rect& rect);
  virtual void ComputeExtent();
  virtual void DeleteAllEffects();
  virtual void DeleteEffect0(int32_t index);
  virtual ResultCode RenderEffects0(const Rect& clip, CImage* image, int32_t alpha);
  virtual void DeleteEffect1(int32_t index);
  virtual ResultCode RenderEffects1(const Rect& clip, CImage* image, int32_t alpha);
  virtual void DeleteEffect2(int32_t index);
  virtual ResultCode RenderEffects2(const Rect& clip, CImage* image, int32_t alpha);
  virtual CWidgetEffectBase* GetEffect0(int32_t index) const;
  virtual CWidgetEffectBase* GetEffect1(int32_t index) const;
  virtual CWidgetEffectBase* GetEffect2(int32_t index) const;
  // The first effect of the type in lists 0, 1, 2, else the ancestors'.
  virtual CWidgetEffectBase* FindEffect(uint32_t type);

  // ---- ancestry ----
  virtual int32_t IsDescendantOf(const CWidget* widget) const;
  virtual int32_t HasAncestorId(int32_t id) const;
  virtual int32_t HasAncestorNamed(const vCString& name) const;
  virtual CWidget* FindAncestorById(int32_t id) const;
  virtual CWidget* FindAncestorByName(const vCString& name) const;
  virtual ResultCode MoveToParent(CWidget* parent, int32_t refresh);
  virtual ResultCode DetachFromParent(int32_t refresh);
  virtual int32_t IsInFocusChain() const;
  // Deletes the children without invalidating anything.
  virtual void DeleteChildrenQuiet();
  // The parent field only; the lists are not touched.
  virtual void SetParent(CWidget* parent);
  virtual void SetFocusChain(CWidget* child, CWidget* focus, int32_t notify);

  // ---- rendering ----
  // Draws only the opaque parts under the clip (parent coordinates) and
  // reports, in own coordinates, the rectangle it covered completely.
  virtual ResultCode RenderOpaque(const Rect& clip, CImage* image, int32_t alpha, Rect* covered);
  // The widget and its subtree, back to front, under the clip (parent coordinates).
  virtual ResultCode Render(const Rect& clip, CImage* image, int32_t alpha);
  // The children from the start index down to the front, then list 2.
  virtual ResultCode RenderChildrenFrom(const Rect& clip, CImage* image, int32_t alpha, int32_t start);
  virtual ResultCode OnSized();
  virtual ResultCode OnLayoutDone();
  virtual ResultCode RenderEffectList(int32_t list, const Rect& clip, CImage* image, int32_t alpha);
  virtual ResultCode PreRenderEffectList(int32_t list, const Rect& clip, CImage* image, int32_t alpha);
  // For a container that draws nothing: invalidates only where its children
  // (and its own opaque parts) lie.
  virtual void InvalidateContainerArea(const Rect& rect, int32_t refresh);
  virtual void InvalidateOwnExtent(int32_t refresh);
  // Occlusion-aware drawing of the subtree under `root` over the clip (in the
  // coordinates of root's parent): opaque widgets first, the rest back to front.
  virtual ResultCode Composite(const Rect& clip, CWidget* root, CImage* image);

  // ---- dispatch (points in the parent's coordinates) ----
  virtual int32_t DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high);
  virtual int32_t DispatchKeyDown(CWidget** out, int32_t key);
  virtual int32_t DispatchKeyUp(CWidget** out, int32_t key);
  virtual int32_t DispatchTimer(CWidget** out, int32_t value);
  virtual int32_t DispatchHeartbeat();
  virtual int32_t DispatchMouseMove(CWidget** out, Point point);
  virtual int32_t DispatchLeftDown(CWidget** out, Point point);
  virtual int32_t DispatchLeftUp(CWidget** out, Point point);
  virtual int32_t DispatchMiddleDown(CWidget** out, Point point);
  virtual int32_t DispatchMiddleUp(CWidget** out, Point point);
  virtual int32_t DispatchWheel(CWidget** out, int32_t horizontal, int32_t vertical, Point point);
  virtual int32_t DispatchRightDown(CWidget** out, Point point);
  virtual int32_t DispatchRightUp(CWidget** out, Point point);
  virtual void FindDeepestAt(CWidget** out, Point point);
  virtual int32_t DispatchGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase);
  virtual ResultCode DrawViaHandler(const Rect& rect, CImage* image, int32_t alpha);

  // Not virtual: moves this widget to the front of its parent's list, or to
  // its back.
  ResultCode MakeFirstChild(int32_t refresh);
  ResultCode MakeLastChild(int32_t refresh);
  // Puts the child directly in front of the sibling.
  ResultCode MoveChildBefore(CWidget* child, CWidget* sibling, int32_t refresh);

  // ---- plain reads ----
  CWidget* GetParent() const { return parent_; }
  const Rect& GetFrame() const { return frame_; }
  const Rect& GetExtent() const { return extent_; }
  Point GetPosition() const { return {frame_.left, frame_.top}; }
  Point GetAnchorPoint() const { return anchor_; }
  void SetAnchorPoint(Point anchor) { anchor_ = anchor; }
  int32_t IsModal() const { return modal_; }
  void SetModal(int32_t modal) { modal_ = modal; }
  const CRegion& GetOpaqueRegion() const { return opaque_region_; }
  const CRegion& GetTransparentRegion() const { return transparent_region_; }

 protected:
  // The typed entry of a kind.
  template <typename F>
  F HandlerOf(int32_t kind) const {
    return reinterpret_cast<F>(handlers_[kind].function);
  }
  void StoreHandler(int32_t kind, WidgetHandlerFunction function, void* context, uint32_t bits);
  // The area a newly shown, added or moved child takes on this widget.
  void InvalidateChildArea(CWidget* child);
  CWidgetEffectBase** EffectSlot(int32_t list, int32_t index);
  ResultCode SetEffect(int32_t list, CWidgetEffectBase* effect, int32_t index, int32_t refresh);
  void DeleteEffect(int32_t list, int32_t index);
  // The transparent parts of the rectangle: it less the opaque rectangles.
  ResultCode TransparentPartsOf(const Rect& rect, CRegion* parts) const;
  int32_t IsContainer() const { return GetTypeTag() == WidgetTypeTag::kWidget; }
  int32_t HasAnyEffect() const;
  // Pointer events share one dispatch; the kind selects the handler.
  int32_t DispatchPointer(int32_t kind, uint32_t bit, CWidget** out, Point point, int32_t horizontal,
                          int32_t vertical);
  int32_t CallPointerHandler(int32_t kind, CWidget** out, Point point, int32_t horizontal, int32_t vertical);

  struct HandlerEntry {
    WidgetHandlerFunction function = nullptr;
    void* context = nullptr;
  };

  int64_t user_data_[kWidgetUserSlots] = {};
  vCCmdTarget* user_objects_[kWidgetUserSlots] = {};
  Point anchor_;
  HandlerEntry handlers_[kWidgetEventCount];
  uint32_t event_mask_ = kMaskMessage;
  Rect frame_;
  Rect extent_;
  vCArray<CWidget*> children_;
  CWidget* parent_ = nullptr;
  int32_t stay_in_parent_ = 0;
  int32_t focus_on_click_ = 1;
  int32_t visible_ = 0;
  int32_t active_ = 1;
  CWidget* focused_child_ = nullptr;
  int32_t modal_ = 0;
  uint32_t opacity_ = 255;
  uint32_t hit_opacity_ = 0;
  int32_t propagate_opacity_ = 1;
  int32_t opaque_ = 0;
  int32_t blit_move_ = 0;
  CWidgetEffectBase* effects_[kEffectLists][kEffectsPerList] = {};
  WidgetLayoutSpec layout_;
  CRegion opaque_region_;
  CRegion transparent_region_;
  int32_t compositing_ = 0;
};

// Invalidates on the widget, in rectangles that follow the line (widget
// coordinates), the band of a line of that width, clipped to the widget; a
// long diagonal line so marks little more than the pixels it covers.
void InvalidateLineArea(Vec2 from, Vec2 to, float width, CWidget* widget, int32_t refresh);
