#pragma once
// Pen tablets: the device's capabilities and a queue of its events (packets,
// proximity, tool changes), kept apart from the main message queue so that
// taking pen packets never takes a button message with them.
//
// Events are queued by the backend (on the headless backend by the tests, each
// due at a time of the manual clock) and taken by the main thread. Queueing
// takes a lock but allocates nothing: the queue is a fixed ring, and when it is
// full the oldest packet gives way.
#include <cstdint>

#include "platform/windows.h"

namespace plat {

// The device as the program sees it. Raw values are in the device's own units.
struct PenDeviceCaps {
  int32_t device_id = 0;
  float pressure_min = 0.0f;
  float pressure_max = 0.0f;
  // Raw pressure above which the tip counts as pressed.
  float press_threshold = 0.0f;
  // Button number of the tip; 32 or more when the device names none (then the
  // threshold decides).
  uint8_t tip_button = 255;
  bool has_tilt = false;
  bool has_twist = false;
  bool has_tangential = false;
  float tangential_min = 0.0f;
  float tangential_max = 0.0f;
};

enum class PenEventKind : int32_t { kPacket = 0, kProximityIn = 1, kProximityOut = 2 };

struct PenEvent {
  PenEventKind kind = PenEventKind::kPacket;
  float x = 0.0f;  // screen pixels
  float y = 0.0f;
  float pressure = 0.0f;    // raw normal pressure
  uint32_t buttons = 0;     // bit n: button n is down
  int32_t inverted = 0;     // the eraser end
  float altitude = 1.0f;    // quarter turns, 1 upright
  float azimuth = 0.0f;     // turns
  float twist = 0.0f;       // turns
  float tangential = 0.0f;  // raw tangential pressure (airbrush wheel)
  int32_t device_id = 0;
  // Tool type and serial of the pen (proximity-in); 0 when not known.
  int32_t tool_type = 0;
  int32_t tool_serial = 0;
  uint32_t time = 0;  // MillisecondClock when it is due
};

inline constexpr int32_t kPenQueueCapacity = 256;

// True with the capabilities when a pen device is attached.
bool GetPenDevice(PenDeviceCaps& out);
// Moves on each time the device is named again (attached, replaced, gone),
// even with the same id: the X server hands a new device the lowest free id.
uint32_t PenDeviceGeneration();

// True once an event can be taken; waits up to timeout_ms for one. On the
// headless backend the manual clock moves on to the next due event, or by the
// whole timeout when none falls due within it.
bool WaitForPenEvent(uint32_t timeout_ms);
// The oldest due event, taken off the queue. False when none is due.
// These three first take in what the desktop has sent of the pens and
// nobody has read yet, and leave everything else it sent queued for the
// message queue: a long render that polls the pen between its steps, without
// pumping messages, sees the pen as it is.
bool TakePenEvent(PenEvent& out);
// Packets due now, not counting other events.
int32_t CountPenPackets();
// Removes up to max due packets and leaves the other events; answers how many.
int32_t DiscardPenPackets(int32_t max);

// Queues an event; any thread. The backend's translation calls this; tests
// call it directly (with a due time on the manual clock).
void QueuePenEvent(const PenEvent& event);

// The backend names the attached device (null: none) when it finds one.
void SetAttachedPenDevice(const PenDeviceCaps* caps);

// Tests: the attached device (null: none) and an empty queue.
void SetPenDeviceForTesting(const PenDeviceCaps* caps);
void ResetPenInput();

// ---- touch contacts ----
// Each finger's down, moves and up on a window of the program, in client
// pixels of that window. They are not queued: the one listener gets them at
// once, on the thread that reads input (the main thread on the desktop), as
// the contact recogniser expects of an input thread.
enum class TouchPhase : int32_t { kDown = 0, kMove = 1, kUp = 2 };

struct TouchEvent {
  TouchPhase phase = TouchPhase::kDown;
  WindowHandle window = nullptr;
  int32_t id = 0;  // the same for one finger from down to up
  float x = 0.0f;
  float y = 0.0f;
};

class TouchListener {
 public:
  virtual void OnTouch(const TouchEvent& event) = 0;

 protected:
  ~TouchListener() = default;
};

// Null stops the delivery. The listener must outlive its registration.
void SetTouchListener(TouchListener* listener);
// Hands the contact to the listener, if there is one. The backend calls it;
// headless tests call it with the manual clock where they want it.
void DeliverTouchEvent(const TouchEvent& event);

}  // namespace plat
