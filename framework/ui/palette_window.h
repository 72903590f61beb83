#pragma once
// CPaletteWindow: the floating tool window of the drawn interface, a
// frameless window owned by the main window that hosts panes, pop-ups and
// tool tips. Its backdrop draws with per-pixel alpha. Beyond a plain window it
// adds two-finger gestures (our own manipulation processor, fed with the
// window's touch contacts), keeps itself above the main window while it holds
// the open modal widget, lets clicks through where its picture is clear or
// while a modal widget elsewhere holds the program, and passes the keys its
// widgets leave to the main window.
//
// Where a click lands is the system's business on the desktop: the window
// tells it which part takes the pointer (its input shape), recomputed on the
// tick after each refresh and whenever the rules' inputs change. Main thread
// only.
#include <cstdint>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/ui/manipulation.h"
#include "framework/ui/window_base.h"
#include "platform/windows.h"

class CPaletteWindow : public CAppWindow {
 public:
  // The answers of the hit rule.
  static constexpr int32_t kHitTransparent = -1;
  static constexpr int32_t kHitClient = 1;
  // The message numbers the filter looks at.
  static constexpr uint32_t kActivateAppMessage = 0x1C;
  static constexpr uint32_t kDisplayChangeMessage = 0x7E;

  CPaletteWindow() = default;
  ~CPaletteWindow() override;

  // The client rectangle in screen pixels (a frameless window's whole
  // rectangle, so it comes back as it went). 1 on success; 0 when the system
  // window or the backdrop cannot be made, and the object is then gone.
  int32_t CreateToolWindow(Rect& rect, int32_t bring_to_front);
  // Every click passes through while set (tool tips use it).
  void SetHitTransparent(int32_t flag) { hit_transparent_ = flag; }
  int32_t IsHitTransparent() const { return hit_transparent_; }

  // Raised to the top once shown.
  ResultCode Show(int32_t flag) override;
  // Keys go to the palette's widgets first, then to the main window.
  void OnChar(int32_t key_code) override;
  void OnKeyUp(uint32_t virtual_key) override;
  ResultCode HandleWindowMessage(const plat::Message& message) override;
  // The backdrop's step, then the input shape when it is out of date.
  ResultCode SendHeartbeat() override;

  // The hit rule at a point of the client area.
  int32_t HitTestPoint(Point client);
  // Hands the system the part of the window that takes the pointer.
  void UpdateInputShape();
  // Moves the window back onto its monitor's work area when it sticks out.
  void KeepOnMonitor();

  ManipulationProcessor* GetManipulationProcessor() const { return processor_; }

 private:
  // A modal widget is open whose root backdrop is (or is not) this window's.
  bool ModalIsHere() const;
  bool ModalIsElsewhere() const;
  bool ProgramActive() const;
  void SetUpTouch();
  void ReleaseTouch();

  int32_t bring_to_front_ = 0;
  int32_t hit_transparent_ = 0;
  ManipulationProcessor* processor_ = nullptr;
  CManipulationEventSink* sink_ = nullptr;
  // Sends the input shape of the kind (-1 the whole window, 0 none, 1 the
  // rectangles of shape_) unless it is the one sent last.
  void SendInputShape(int32_t kind);

  // What the last input shape was made from.
  int32_t shaped_refresh_ = -1;
  int32_t shaped_state_ = -1;
  std::vector<plat::WindowRect> shape_;
  // The shape sent last: its kind (-2 before the first) and rectangles.
  int32_t sent_kind_ = -2;
  std::vector<plat::WindowRect> sent_shape_;
};
