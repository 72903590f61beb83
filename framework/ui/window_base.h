#pragma once
// CWindowBase: the platform-neutral window object of the framework. It holds the
// handle of its system window (null until the window exists); the main window's
// handle owns the program's message boxes.
#include "framework/core/cmd_target.h"
#include "platform/windows.h"

class CWindowBase : public vCBaseObject {
 public:
  CWindowBase() = default;
  CWindowBase(const CWindowBase&) = delete;
  CWindowBase& operator=(const CWindowBase&) = delete;
  virtual ~CWindowBase() = default;

  plat::WindowHandle GetWindowHandle() const { return window_handle_; }
  void SetWindowHandle(plat::WindowHandle handle) { window_handle_ = handle; }

 protected:
  plat::WindowHandle window_handle_ = nullptr;
};
