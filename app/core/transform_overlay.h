#pragma once
// CXFormOverlayManager: the on-canvas transform overlay that the backbone
// owns. This is its least form: no session is ever open, so it answers no
// message. Sessions, drawing and editing come with the transform overlay.
//
// Main thread only.
#include "framework/core/cmd_target.h"

class CXFormOverlayManager : public vCCmdTarget {
 public:
  CXFormOverlayManager() = default;
  ~CXFormOverlayManager() override = default;
  CXFormOverlayManager(const CXFormOverlayManager&) = delete;
  CXFormOverlayManager& operator=(const CXFormOverlayManager&) = delete;
};
