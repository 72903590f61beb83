#pragma once
// CXFormOverlayManager: the on-canvas transform overlay that the backbone
// owns. This is its least form: no session is ever open, so it answers no
// message; it keeps the widget and the handle images the main backdrop hands
// it. Sessions, drawing and editing come with the transform overlay.
//
// Main thread only.
#include "framework/core/cmd_target.h"

class CImage;
class CWidget;

class CXFormOverlayManager : public vCCmdTarget {
 public:
  CXFormOverlayManager() = default;
  ~CXFormOverlayManager() override;
  CXFormOverlayManager(const CXFormOverlayManager&) = delete;
  CXFormOverlayManager& operator=(const CXFormOverlayManager&) = delete;

  void AttachWidget(CWidget* widget) { widget_ = widget; }
  CWidget* GetWidget() const { return widget_; }
  // Takes both images (owned unless pooled).
  void SetHandleImages(CImage* corner, CImage* edge);

 private:
  CWidget* widget_ = nullptr;
  CImage* cornerImage_ = nullptr;
  CImage* edgeImage_ = nullptr;
};
