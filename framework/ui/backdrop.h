#pragma once
// CBackdrop: the root widget of a window. It owns the window's picture (the
// window image), collects the rectangles to redraw in its dirty region, keeps
// the window's keyboard-focus widget, and on Refresh composes the dirty
// rectangles through the tree into the image and has the window show them.
//
// What is here is the part the widget tree relies on; the window layer adds
// the window itself (its presenting of the image, holds, cursors, hover,
// layered windows and the backdrop's own background).
//
// Scrolled areas: a blit queued with AddScrollRect is applied to the window
// image first at the next Refresh, and what the window shows is always
// presented from the image, so the image and the screen never disagree.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/imaging/region.h"
#include "framework/ui/widget.h"

class CImage;

// The top of the program-wide modal stack, or null when it is empty.
CWidget* TopModalWidget();

class CBackdrop : public CWidget {
 public:
  struct ScrollEntry {
    Rect rect;
    Point offset;
  };

  // Receives every kind of event.
  CBackdrop();
  ~CBackdrop() override;

  uint32_t GetTypeTag() const override;
  // Creates (or resizes) the window image, makes the backdrop visible when the
  // image is new, and empties the dirty region. 5 when the image cannot be made.
  ResultCode SetSize(int32_t width, int32_t height, int32_t refresh) override;
  // Collects the rectangle, clipped to the frame; refreshes when asked.
  void InvalidateRect(const Rect& rect, int32_t refresh) override;
  // Nothing before SetReady. Applies the queued blits to the window image,
  // renders every dirty rectangle into it, then presents the dirty and the
  // blitted rectangles from the image. The dirty region and the blits are
  // discarded in every case; a render error is reported and nothing is shown.
  ResultCode Refresh() override;
  void SetFocusChain(CWidget* child, CWidget* focus, int32_t notify) override;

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
  virtual void SetReady();
  virtual int32_t IsReady() const;
  // Composites the backdrop and its tree into the window image over the rectangle.
  virtual ResultCode RenderChildren(const Rect& rect);
  virtual int32_t GetRefreshCount() const;
  // Queues a copy of the rectangle (backdrop coordinates) by the offset.
  // Whatever is still dirty inside the source becomes dirty where it lands.
  virtual ResultCode AddScrollRect(const Rect& rect, Point offset);
  // Shows rectangles of the window image on the window; the window fills it
  // in, a backdrop without a window shows nothing.
  virtual ResultCode PresentImage(const vCArray<Rect>& rects);

  // A widget leaving the tree (detached or destroyed) is forgotten as the
  // focus widget, together with everything inside it.
  void ForgetWidget(CWidget* widget);

  CImage* GetWindowImage() const { return window_image_; }
  const CRegion& GetDirtyRegion() const { return dirty_region_; }
  CWidget* GetFocusWidget() const { return focus_widget_; }
  // The deepest widget under the cursor, as the window's hover tracking last
  // found it; null until the window layer tracks the hover.
  CWidget* GetHoverWidget() const { return hover_widget_; }
  const vCArray<ScrollEntry>& GetScrollList() const { return scroll_list_; }

 protected:
  // Copies the queued blits within the window image, in order.
  void ApplyScrollsToImage();

  CImage* window_image_ = nullptr;
  CRegion dirty_region_;
  CWidget* focus_widget_ = nullptr;
  CWidget* hover_widget_ = nullptr;
  int32_t ready_ = 0;
  int32_t refresh_count_ = 0;
  vCArray<ScrollEntry> scroll_list_;
};
