#pragma once
// Pen tablets and touch screens on the X server, through XInput2: the pen
// devices and their axes are found once a connection has windows, pen
// events of those devices become pen events of the queue (platform/
// pen_input.h), and touch events become contacts for the touch listener.
//
// The translation is split in two: the decoding below works on plain values
// (an axis list, the valuators of one event) so that it can be tested without
// a tablet; the rest asks the server and feeds the decoding. Main thread only.
#include <X11/Xlib.h>

#include <cstdint>

#include "platform/pen_input.h"

namespace plat::x11 {

// ---- decoding ----

// What an axis of a device is for.
enum PenAxisRole : int32_t {
  kPenAxisX = 0,
  kPenAxisY,
  kPenAxisPressure,
  kPenAxisTiltX,
  kPenAxisTiltY,
  kPenAxisWheel,  // airbrush finger wheel (tangential pressure)
  kPenAxisTwist,  // barrel rotation
  kPenAxisRoles
};

// One valuator as the server describes it; the label may be null.
struct PenAxisInfo {
  const char* label = nullptr;
  int32_t number = 0;
  double min = 0.0;
  double max = 0.0;
};

// Valuator numbers of the roles (-1: the device has no such axis) and their
// ranges.
struct PenAxisMap {
  int32_t number[kPenAxisRoles] = {-1, -1, -1, -1, -1, -1, -1};
  double min[kPenAxisRoles] = {};
  double max[kPenAxisRoles] = {};
  bool Has(PenAxisRole role) const { return number[role] >= 0; }
};

// Axes are known by their labels; a device whose axes carry no labels
// (older drivers) is read in the tablet drivers' customary order: x, y,
// pressure, tilt x, tilt y, wheel.
PenAxisMap MapPenAxes(const PenAxisInfo* axes, int32_t count);

enum class PenToolKind : int32_t { kNone = 0, kStylus, kEraser, kTouch };

// From the device's name and, where the driver gives it, its tool-type atom
// name ("STYLUS", "ERASER", ...; null when absent). Pads, cursors (pucks) and
// mice are not pens.
PenToolKind ToolKindOf(const char* device_name, const char* tool_type);

// The capabilities of a pen device with these axes. Button 1 is the tip.
PenDeviceCaps CapsOfAxes(const PenAxisMap& map, int32_t device_id);

// XInput2 sends only the valuators that changed; the device's state keeps
// the last value of each.
inline constexpr int32_t kPenMaxValuators = 32;
struct PenValuatorState {
  double value[kPenMaxValuators] = {};
};
// mask: mask_bytes bytes, bit n set when valuator n is in values, which holds
// the values of the set bits in order.
void MergeValuators(PenValuatorState& state, const unsigned char* mask, int32_t mask_bytes, const double* values);

// Tilt angles from upright towards +x and +y, in degrees, as altitude in
// quarter turns (1 upright) and azimuth in turns.
void TiltToOrientation(double tilt_x_degrees, double tilt_y_degrees, float& altitude, float& azimuth);

// One pen packet: the position in screen pixels, the button bits (bit n:
// button n), the device's valuators.
PenEvent DecodePenPacket(const PenAxisMap& map, const PenValuatorState& state, double root_x, double root_y,
                         uint32_t buttons, PenToolKind kind, int32_t device_id, uint32_t time);

// The tablet driver's serial property: tablet, previous serial, previous tool,
// current serial (0 while no tool is near), current tool. False when there
// are fewer than five values.
struct PenSerialIds {
  int32_t serial = 0;
  int32_t tool = 0;
};
bool DecodeSerialIds(const int32_t* values, int32_t count, PenSerialIds& out);

// Drivers that make one device per tool put the tool's serial in the
// device's name, as "(0x...)" at its end; 0 when the name has none.
int32_t SerialFromDeviceName(const char* device_name);

// ---- the server side ----

// Selects the pen and touch events of the devices on a new window of ours;
// finds the devices the first time (XInput2 2.2 or later; without it the
// program has no pen and no touch).
void SelectInputEvents(Display* display, Window window);
// Waits up to timeout_ms for due() to hold, taking the pen events that the
// connection delivers meanwhile (pen packets arrive through the connection,
// so a wait that did not read it would always run out) and leaving every
// other event queued. True when due() held.
bool WaitForPenInput(Display* display, uint32_t timeout_ms, bool (*due)());
// An XInput2 event of the connection; false when it is none.
bool TranslateInputEvent(Display* display, XEvent& event);
// An event of a pen (its motion, buttons or proximity), from its fields
// alone: no Xlib call, so that it can run inside an event predicate.
bool IsPenInputEvent(const XEvent& event);
// Tests: the device (by a part of its name, in lower case) is taken for a pen without
// pressure, and its events are selected on the program's windows; the test
// server's XTest pointer then moves as a pen. False when no device has such
// a name.
bool TreatDeviceAsPenForTesting(Display* display, const char* name_part);
// Whether the server offered XInput2 to this connection (tests).
bool InputExtensionAvailable();

}  // namespace plat::x11
