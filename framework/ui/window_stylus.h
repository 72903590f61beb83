#pragma once
// A window's stylus side: its adapter (the contact recogniser), what the
// recogniser asks of the window, and the window's touch contacts fed to it.
// A palette window also hands the contacts to its manipulation processor.
// Main thread only (the desktop reads touch on the main thread).
#include <cstdint>

#include "framework/ui/manipulation.h"
#include "framework/ui/stylus_plugin.h"
#include "platform/pen_input.h"

class CWindowBase;

class CWindowStylus : public StylusWindow {
 public:
  explicit CWindowStylus(CWindowBase* window) : window_(window) {}
  CWindowStylus(const CWindowStylus&) = delete;
  CWindowStylus& operator=(const CWindowStylus&) = delete;
  virtual ~CWindowStylus() = default;

  // Made when the window is, with the adapter's recogniser started when
  // asked (palettes take their contacts to the manipulation processor
  // only). Null when memory runs out: the window then has no touch input.
  static CWindowStylus* Start(CWindowBase* window, bool with_recogniser);

  // A left press or release that belongs to a touch or pen contact in
  // progress, which the window leaves alone.
  bool ContactInProgress() const;
  // After every left release: an open gesture ends, and the manipulation
  // is no longer under way.
  void AfterLeftUp();

  StylusAdapter& Adapter() { return adapter_; }
  CWindowBase* Window() const { return window_; }

  // A palette's gestures: its processor gets the contacts too, and its sink
  // the number of contacts down.
  void SetManipulation(ManipulationProcessor* processor, CManipulationEventSink* sink) {
    processor_ = processor;
    sink_ = sink;
  }

  // One contact of the window.
  void OnTouch(const plat::TouchEvent& event);

  // StylusWindow.
  Point ClientOrigin() override;
  bool MouseEndWaiting() override;
  void PenDownEvent() override;
  void Gesture(const GestureRecord& gesture, float centreX, float centreY, Point pivot, int32_t phase) override;

 private:
  CWindowBase* window_;
  StylusAdapter adapter_;
  ManipulationProcessor* processor_ = nullptr;
  CManipulationEventSink* sink_ = nullptr;
  int32_t contacts_ = 0;
};

// Finds the window of a contact and hands it over; contacts of windows the
// program does not know are dropped.
void RouteTouchEvent(const plat::TouchEvent& event);
