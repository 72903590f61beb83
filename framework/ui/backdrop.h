#pragma once
// CBackdrop: the root widget of a window. It owns the window's picture (the
// window image), collects the rectangles to redraw in its dirty region, keeps
// the window's keyboard-focus widget, and on Refresh composes the dirty
// rectangles through the tree into the image and has the window show them.
//
// Input that reaches any backdrop goes to the top of the program-wide modal
// stack while it is not empty; a press the modal widget does not take reaches
// it as a "pressed outside" message. A custom cursor widget, drawn on top of
// every refreshed rectangle, can stand in for the system cursor.
//
// Scrolled areas: a blit queued with AddScrollRect is applied to the window
// image first at the next Refresh, and what the window shows is always
// presented from the image, so the image and the screen never disagree.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/imaging/region.h"
#include "framework/ui/backdrop_background.h"
#include "framework/ui/backdrop_description.h"
#include "framework/ui/widget.h"

class CImage;
class CImageBase;
class CWindowBase;
class vCStream;
class ResourceFileIndex;

// Messages a modal widget receives for a press that no widget of it took.
inline constexpr uint32_t kPressedOutsideLeft = 0xF0000005;
inline constexpr uint32_t kPressedOutsideMiddle = 0xF0000006;
inline constexpr uint32_t kPressedOutsideRight = 0xF0000007;

// The top of the program-wide modal stack, or null when it is empty.
CWidget* TopModalWidget();

class CBackdrop : public CWidget, public CBackdropDescriptionTarget {
 public:
  struct ScrollEntry {
    Rect rect;
    Point offset;
  };
  struct CursorEntry {
    CWidget* widget;
    Point hotspot;
  };

  // A backdrop made from its description by name; null (reported by the
  // loader) when that fails.
  static CBackdrop* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);

  // Receives every kind of event.
  CBackdrop();
  ~CBackdrop() override;

  uint32_t GetTypeTag() const override;
  // The description chunks (background, cursors) with the widget chunks.
  ResultCode LoadDataBlock(vCStream& stream) override;
  int32_t DispatchMessage(uint32_t message, CWidget* source, int32_t low, int32_t high) override;
  // Shows or hides the window with the backdrop when it has one.
  void SetVisible(int32_t visible, int32_t refresh) override;
  // The backdrop's origin is the window's client origin.
  void ScreenRectToLocal(Rect* rect) const override;
  void ScreenToLocal(Point* point) const override;
  void LocalRectToScreen(Rect* rect) const override;
  void LocalToScreen(Point* point) const override;
  // The background: colour or tiled image, and the ramp over it.
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  // By the window image's alpha against the hit-test threshold.
  int32_t HitTest(Point point) override;
  // HitTest of every point (x, y) for x in [0, width) at once, 1 or 0 into
  // hits, with one look at the window image for the whole row: an input
  // shape remade at every redraw of an animation reads thousands of points.
  void HitTestRow(int32_t y, int32_t width, uint8_t* hits);
  // The whole backdrop is solid.
  ResultCode RenderAlphaMask(CImageBase* mask) override;
  // Creates (or resizes) the window image, makes the backdrop visible when the
  // image is new, and empties the dirty region. 5 when the image cannot be made.
  ResultCode SetSize(int32_t width, int32_t height, int32_t refresh) override;
  // Collects the rectangle, clipped to the frame; refreshes when asked.
  void InvalidateRect(const Rect& rect, int32_t refresh) override;
  // Nothing while held or before SetReady. Applies the queued blits to the window image,
  // renders every dirty rectangle into it, then presents the dirty and the
  // blitted rectangles from the image. The dirty region and the blits are
  // discarded in every case; a render error is reported and nothing is shown.
  ResultCode Refresh() override;
  void SetFocusChain(CWidget* child, CWidget* focus, int32_t notify) override;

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
  int32_t DispatchGesture(CWidget** out, Point point, const GestureRecord* gesture, int32_t phase) override;

  // A null widget is ignored; the modal flag says whether heartbeats still
  // reach the whole tree (1) or only the modal widget (0).
  virtual void PushModal(CWidget* widget);
  virtual void PushModalKeepHeartbeat(CWidget* widget);
  // The depth left; 0 when the stack was empty.
  virtual int32_t PopModal();
  // Renders the dirty rectangles into the image without showing them; the
  // region stays.
  virtual ResultCode RenderDirtyRegion();
  virtual void ClearDirtyRegion();
  // The main window's own start; 0 lets the window be shown.
  virtual ResultCode OnAttachedToWindow();
  virtual void SetReady();
  virtual int32_t IsHeld() const;
  // Non-zero counts a hold up, zero counts it down to no lower than 0.
  virtual void Hold(int32_t flag);
  virtual int32_t IsDirtySuppressed() const;
  virtual void SuppressDirty(int32_t flag);
  // Composites the backdrop and its tree into the window image over the rectangle.
  virtual ResultCode RenderChildren(const Rect& rect);
  virtual int32_t IsReady() const;
  virtual int32_t GetRefreshCount() const;
  virtual void OnMinMaxQuery();
  // Queues a copy of the rectangle (backdrop coordinates) by the offset.
  // Whatever is still dirty inside the source becomes dirty where it lands.
  virtual ResultCode AddScrollRect(const Rect& rect, Point offset);
  // Shows rectangles of the window image on the window; the window fills it
  // in, a backdrop without a window shows nothing.
  virtual ResultCode PresentImage(const vCArray<Rect>& rects);
  // Just before the window deletes the backdrop.
  virtual void OnWindowDestroyed();

  // The list's widgets are pooled: the list owns them. 5 without memory.
  ResultCode AddCursor(CWidget* cursor, Point hotspot) override;
  // 6 when no entry has the name, id or index.
  ResultCode SetCursorByName(const vCString& name) override;
  virtual ResultCode SetCursorById(int32_t id);
  virtual ResultCode SetCursorByIndex(int32_t index);
  // Puts the widget (or, for null, the system cursor) in place of the
  // current custom cursor, which is deleted unless pooled.
  virtual void SetCursorWidget(CWidget* cursor, Point hotspot);
  // Moves the custom cursor widget to where the pointer is.
  virtual void UpdateCursorPosition();
  virtual void HideCursor();
  virtual void ShowCursor();
  virtual int32_t IsCursorShown();
  virtual CWidget* GetCursorWidget() const;
  virtual int32_t GetBackdropFlag() const;
  virtual void SetBackdropFlag(int32_t value);
  virtual int32_t GetCursorCount() const;
  virtual CWidget* GetCursor(int32_t index) const;
  virtual void SendHeartbeat();
  virtual void SetHoverTracking(int32_t flag);
  virtual int32_t IsHoverTracking() const;
  virtual CWidget* GetHoverWidget() const;
  // Null unless the program is the active one and has a main window.
  virtual CWidget* GetActiveHoverWidget() const;
  virtual CWidget* GetForeignHoverWidget() const;
  virtual CWidget* GetActiveForeignHoverWidget() const;
  // Finds the deepest widget under the pointer (in the modal widget while
  // one is up); another window's find is told to the main backdrop.
  virtual void UpdateHover();
  // Forgets both hover widgets (the window is neither active nor under the
  // pointer).
  void ClearHover() {
    hover_widget_ = nullptr;
    foreign_hover_widget_ = nullptr;
  }

  // The window image's pixel at the point; 0 outside it.
  void GetImagePixel(uint32_t* pixel, Point point) const;
  // A change moves and sizes the window to the backdrop again, with or
  // without its frame. 0 when unchanged.
  ResultCode SetWindowFrame(int32_t flag, int32_t repaint);
  // Deletes the background image unless pooled and repaints.
  void ClearBackgroundImage();

  // ---- description target ----
  CBackdropBackground& GetBackground() override { return background_; }
  void SetStandardFrame(int32_t flag) override { standard_frame_ = flag; }
  int32_t GetStandardFrame() const { return standard_frame_; }

  void SetWindow(CWindowBase* window) { window_ = window; }
  CWindowBase* GetWindow() const { return window_; }
  void SetLayered(int32_t flag) {
    layered_ = flag;
    background_.layered = flag;
  }
  int32_t IsLayered() const { return layered_; }
  int32_t GetFullMonitor() const { return full_monitor_; }
  void SetFullMonitor(int32_t word) { full_monitor_ = word; }
  vCArray<CWidget*>& GetContentWidgets() { return content_widgets_; }
  Point GetCursorHotspot() const { return cursor_hotspot_; }

  // A widget leaving the tree (detached or destroyed) is forgotten as the
  // focus widget, together with everything inside it, by every backdrop: a
  // backdrop's focus and hover may lie in another window's tree.
  void ForgetWidget(CWidget* widget);
  // The same for this backdrop's own pointers only.
  void ForgetOwnWidget(CWidget* widget);

  CImage* GetWindowImage() const { return window_image_; }
  const CRegion& GetDirtyRegion() const { return dirty_region_; }
  CWidget* GetFocusWidget() const { return focus_widget_; }
  const vCArray<ScrollEntry>& GetScrollList() const { return scroll_list_; }

 protected:
  // Copies the queued blits within the window image, in order.
  void ApplyScrollsToImage();
  // Alpha premultiplied into the colour, for the layered window's image.
  void PremultiplyRect(const Rect& rect);
  // A point of this backdrop in the coordinates the top modal widget's
  // dispatch takes: those of its parent, or its own without one.
  Point PointForModal(CWidget* top, Point point) const;
  // The press of a kind forwarded to the modal widget, and its outside message.
  int32_t ModalPress(int32_t kind, CWidget** out, Point point);
  int32_t ModalPointer(int32_t kind, CWidget** out, Point point);

  CImage* window_image_ = nullptr;
  CRegion dirty_region_;
  CWidget* focus_widget_ = nullptr;
  int32_t ready_ = 0;
  int32_t hold_count_ = 0;
  int32_t suppress_count_ = 0;
  CWindowBase* window_ = nullptr;
  int32_t standard_frame_ = 1;
  int32_t full_monitor_ = 0;
  int32_t backdrop_flag_ = 1;
  CWidget* cursor_widget_ = nullptr;
  Point cursor_hotspot_;
  vCArray<CursorEntry> cursors_;
  CBackdropBackground background_;
  int32_t hover_tracking_ = 0;
  CWidget* hover_widget_ = nullptr;
  CWidget* foreign_hover_widget_ = nullptr;
  vCArray<CWidget*> content_widgets_;
  int32_t refresh_count_ = 0;
  int32_t layered_ = 0;
  vCArray<ScrollEntry> scroll_list_;
};

// Holds a backdrop (may be null) from construction until Release or the end
// of the scope; releasing does not refresh.
class HoldBackdrop {
 public:
  explicit HoldBackdrop(CBackdrop* backdrop);
  ~HoldBackdrop();
  HoldBackdrop(const HoldBackdrop&) = delete;
  HoldBackdrop& operator=(const HoldBackdrop&) = delete;
  void ReleaseBackdropHold();

 private:
  CBackdrop* backdrop_;
};
