#pragma once
// CTransitionWidget: animates the change from one widget to another. The
// caller captures the outgoing and the incoming widget as pictures, each kept
// with the place where its widget stood, then moves the progress from 0 to 1
// over a few ticks; every step has the transition function paint a blend of
// the two pictures into the widget's image. CrossFade is the framework's
// blend; panes install it with context 0.
//
// A step touches only the pixels the pictures cover and invalidates only what
// it painted and what the step before painted. Main thread only.
#include <cstdint>

#include "framework/ui/image_widget.h"

class CTransitionWidget;

using TransitionFunction = ResultCode (*)(int32_t context, CTransitionWidget* widget, float progress);

class CTransitionWidget : public CImWidget {
 public:
  CTransitionWidget() = default;
  ~CTransitionWidget() override;

  uint32_t GetTypeTag() const override;
  // The image holds only what the steps paint.
  ResultCode PaintImage() override;

  // Pictures the widget and its subtree into the to picture (into_target set)
  // or the from picture; a null widget frees that picture. The widget keeps
  // its parent and its visibility. 5 when the picture cannot be made.
  ResultCode CaptureWidget(CWidget* widget, int32_t into_target);
  // Sizes the image to the widget and paints the step when there is a picture
  // and a transition function; their failure is answered.
  ResultCode SetProgress(float progress, int32_t refresh);
  // The framework's transition: a premultiplied cross-fade of the two
  // pictures, or one picture faded in or out.
  static ResultCode CrossFade(int32_t context, CTransitionWidget* widget, float progress);

  void SetTransitionFunction(TransitionFunction function, int32_t context) {
    function_ = function;
    context_ = context;
  }
  Point GetFromOffset() const { return from_offset_; }
  Point GetToOffset() const { return to_offset_; }
  CImage* GetFromImage() const { return from_image_; }
  CImage* GetToImage() const { return to_image_; }
  float GetProgress() const { return progress_; }
  const Rect& GetLastDrawnRect() const { return last_drawn_; }

 private:
  CImage* from_image_ = nullptr;
  CImage* to_image_ = nullptr;
  TransitionFunction function_ = nullptr;
  Rect last_drawn_;
  float progress_ = -1.0f;
  int32_t context_ = 0;
  Point from_offset_;
  Point to_offset_;
};
