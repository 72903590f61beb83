/*
 * Feeds touch events of a window to up to two consumers, a recogniser plugin and a gesture
 * processor, and passes recognised gestures on to the window's backdrop. RouteTouchEvent finds the
 * window by its native handle and hands the event to OnTouch, which also keeps the contact count
 * and reports it to the sink. Plugin, processor and sink may each be missing, so each is checked
 * before use.
 */
#include "framework/ui/window_stylus.h"

#include <new>

#include "framework/ui/app_win.h"
#include "framework/ui/backdrop.h"
#include "framework/ui/window_base.h"
#include "framework/ui/window_list.h"
#include "platform/events.h"
#include "platform/windows.h"

namespace {
constexpr uint32_t kFirstButtonEndMessage = 0x202;
constexpr uint32_t kLastMouseEndMessage = 0x20E;
}  // namespace

CWindowStylus* CWindowStylus::Start(CWindowBase* window, bool with_recogniser) {
  auto* stylus = new (std::nothrow) CWindowStylus(window);
  if (stylus == nullptr) return nullptr;
  // The recogniser needs the finished object as its target, so it starts after construction; if it
  // fails, the object is deleted and the caller gets null.
  if (with_recogniser && stylus->adapter_.StartRealTimeStylus(stylus) != kResultSuccess) {
    delete stylus;
    return nullptr;
  }
  return stylus;
}

void CWindowStylus::OnTouch(const plat::TouchEvent& event) {
  CSyncEventHandlerRTS* plugin = adapter_.Plugin();
  const Point origin = ClientOrigin();
  // The processor works in screen coordinates, while the sample for the plugin keeps the event's
  // own client coordinates.
  const float sx = static_cast<float>(origin.x) + event.x;
  const float sy = static_cast<float>(origin.y) + event.y;
  StylusSample sample;
  sample.id = event.id;
  sample.x = event.x;
  sample.y = event.y;
  switch (event.phase) {
    case plat::TouchPhase::kDown:
      // Counted before the sink and the consumers are told, so the sink gets a number that
      // includes this contact.
      ++contacts_;
      if (sink_ != nullptr) sink_->SetContacts(contacts_);
      if (plugin != nullptr) plugin->StylusDown(sample);
      if (processor_ != nullptr) processor_->ProcessDown(event.id, sx, sy);
      break;
    case plat::TouchPhase::kMove:
      if (plugin != nullptr) plugin->Packets(sample);
      if (processor_ != nullptr) processor_->ProcessMove(event.id, sx, sy);
      break;
    case plat::TouchPhase::kUp:
      // An up without a matching down leaves the count at 0 and does not make it negative.
      if (contacts_ > 0) --contacts_;
      if (sink_ != nullptr) sink_->SetContacts(contacts_);
      if (plugin != nullptr) plugin->StylusUp(event.id);
      if (processor_ != nullptr) processor_->ProcessUp(event.id);
      break;
  }
}

bool CWindowStylus::ContactInProgress() const {
  // With the switch off the answer is no, whatever the sink and the plugin hold.
  if (GestureSwitch == 0) return false;
  if (sink_ != nullptr && sink_->InProgress() != 0) return true;
  return adapter_.Plugin() != nullptr && adapter_.Plugin()->Contacts() > 0;
}

void CWindowStylus::AfterLeftUp() {
  // Turns to the same two sources that ContactInProgress asks, the plugin and the sink.
  if (CSyncEventHandlerRTS* plugin = adapter_.Plugin()) plugin->EndGesture();
  if (sink_ != nullptr) sink_->ClearInProgress();
}

Point CWindowStylus::ClientOrigin() {
  const plat::WindowPoint p = plat::ClientOrigin(window_->GetWindowHandle());
  return {p.x, p.y};
}

bool CWindowStylus::MouseEndWaiting() {
  plat::Message m;
  return plat::PeekMessage(m, window_->GetWindowHandle(), kFirstButtonEndMessage, kLastMouseEndMessage, false);
}

// Hands a made-up message straight to PreTranslateMessage, so it does not wait in the queue behind
// others.
void CWindowStylus::PenDownEvent() {
  auto* app = dynamic_cast<CAppWin*>(GetApp());
  if (app == nullptr) return;
  plat::Message m;
  m.window = window_->GetWindowHandle();
  m.message = kPenDownMessage;
  m.wparam = 1;
  (void)app->PreTranslateMessage(m);
}

void CWindowStylus::Gesture(const GestureRecord& gesture, float, float, Point pivot, int32_t phase) {
  // Without a backdrop there is nothing to dispatch to, and the gesture is dropped.
  CBackdrop* backdrop = window_->GetBackdrop();
  if (backdrop == nullptr) return;
  CWidget* out = nullptr;
  (void)backdrop->DispatchGesture(&out, pivot, &gesture, phase);
}

void RouteTouchEvent(const plat::TouchEvent& event) {
  if (event.window == nullptr) return;
  const vCArray<CWindowBase*>& windows = GetWindowList();
  for (int32_t i = 0; i < windows.count; ++i) {
    CWindowBase* window = windows.data[i];
    // The search ends at the first window with this handle, even if it has no stylus; the event is
    // then dropped.
    if (window == nullptr || window->GetWindowHandle() != event.window) continue;
    if (CWindowStylus* stylus = window->GetStylus()) stylus->OnTouch(event);
    return;
  }
}
