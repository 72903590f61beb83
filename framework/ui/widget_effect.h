#pragma once
// CWidgetEffectBase: what a widget's shadows, glows, cut-outs, gradients,
// textures and borders have in common. An effect sits in one of its widget's
// three lists (0 below the content, 1 over the content, 2 over the children),
// has a rectangle in the widget's own coordinates that bounds what it draws,
// an opacity and rectangles where it must not draw. The widget owns it.
//
// The two program-wide compositing functions are the way every widget and
// effect writes a pixel. They start as the opaque forms; while a tree is drawn
// into a target whose alpha matters, an OverCompositingGuard installs the over
// forms and puts back what was there when it ends.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/region.h"

class CImage;
class CWidget;

using CompositePixelFunction = void (*)(CPixel* destination, CPixel source);
using CompositePixelAlphaFunction = void (*)(CPixel* destination, uint32_t alpha, CPixel colour);

extern CompositePixelFunction CompositePixel;
extern CompositePixelAlphaFunction CompositePixelAlpha;

// Every pixel of the span through CompositePixel with the one source word, by
// the row loop of the installed form.
void CompositeSpan(CPixel* destination, CPixel source, int32_t count);

class OverCompositingGuard {
 public:
  OverCompositingGuard();
  ~OverCompositingGuard();
  OverCompositingGuard(const OverCompositingGuard&) = delete;
  OverCompositingGuard& operator=(const OverCompositingGuard&) = delete;

 private:
  CompositePixelFunction saved_pixel_;
  CompositePixelAlphaFunction saved_alpha_;
};

class CWidgetEffectBase : public vCBaseObject {
 public:
  static constexpr uint32_t kTypeTag = 0x77676678;  // 'wgfx'

  CWidgetEffectBase() = default;
  CWidgetEffectBase(const CWidgetEffectBase&) = delete;
  CWidgetEffectBase& operator=(const CWidgetEffectBase&) = delete;
  virtual ~CWidgetEffectBase();

  virtual uint32_t GetTypeTag() const;
  // Draws inside the rectangle (the target's current coordinates).
  virtual ResultCode Render(const Rect& rect, CImage* target, int32_t opacity) = 0;
  // Called around the widget's content in the pre-pass; nothing in the framework.
  virtual ResultCode RenderHook(const Rect& rect, CImage* target, int32_t opacity);
  // Rebuilds the cached shape from the widget's drawn content (or its rectangle
  // without one).
  virtual ResultCode UpdateFromContent(CImage* content) = 0;
  virtual ResultCode UpdateShape() = 0;
  // Told when an area of the widget tree changed (rectangle in the parent's
  // coordinates of the widget); only shadows use it.
  virtual ResultCode ShadeStencils(CWidget* widget, const Rect& rect);
  virtual void SetList(int32_t list);
  virtual int32_t GetList() const;
  virtual ResultCode SetOpacityEntry(int32_t opacity, int32_t refresh);
  virtual int32_t GetOpacity() const;
  // Stores the opacity and has the widget invalidate itself.
  virtual ResultCode SetOpacity(int32_t opacity, int32_t refresh);

  // Adds a rectangle (widget coordinates) where the effect does not draw and
  // invalidates it on the widget.
  ResultCode AddExcludedRect(const Rect& rect, int32_t refresh);
  void ClearExcludedRects(int32_t refresh);

  CWidget* GetWidget() const { return widget_; }
  void SetWidget(CWidget* widget) { widget_ = widget; }
  Rect GetRect() const { return {left_, top_, right_, bottom_}; }
  void SetRect(const Rect& rect) {
    left_ = rect.left;
    top_ = rect.top;
    right_ = rect.right;
    bottom_ = rect.bottom;
  }
  const CRegion& GetExcluded() const { return excluded_; }

 protected:
  CWidget* widget_ = nullptr;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t right_ = 0;
  int32_t bottom_ = 0;
  int32_t opacity_ = 255;
  CRegion excluded_;
  int32_t list_ = 0;
};
