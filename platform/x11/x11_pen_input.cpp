/*
 * Turns XInput2 events from tablets and touch screens into the platform's pen and touch events.
 * ScanDevices sorts the server's devices into pens and direct touch devices, SelectOnWindow asks
 * for their events on a window, and TranslateInputEvent routes what arrives to the pen, serial or
 * touch translator. The decoding half works on plain values and needs no server, while the server
 * half keeps its devices, windows and last pen in the one InputState that State() returns.
 * SelectInputEvents has to come first on a connection, since it sets up that state; until then
 * TranslateInputEvent leaves events alone.
 */
#include "platform/x11/x11_pen_input.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/window_enable.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"

namespace plat::x11 {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A tool the driver names by kind only is announced as the tablet makers'
// general stylus or eraser; without a serial the program gets no identity.
constexpr int32_t kGeneralStylusTool = 0x802;
constexpr int32_t kGeneralEraserTool = 0x80A;
constexpr int32_t kGeneralAirbrushTool = 0x902;
// X counts buttons from 1, and the packet's button mask uses the same numbers as bits, so a
// pressed tip shows as 1 << 1 = 2.
constexpr int32_t kTipButton = 1;

// Folds ASCII letters only, so the result does not depend on the locale. A null on either side
// equals nothing, not even another null.
bool EqualsIgnoringCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  return *a == 0 && *b == 0;
}

// Only the text is folded to lower case, so the word must be passed in lower case already: "Pen"
// as the word would never match.
bool ContainsIgnoringCase(const char* text, const char* word) {
  if (text == nullptr) return false;
  const size_t n = std::strlen(word);
  for (const char* p = text; *p != 0; ++p) {
    size_t i = 0;
    while (i < n && p[i] != 0) {
      char c = p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] - 'A' + 'a') : p[i];
      if (c != word[i]) break;
      ++i;
    }
    if (i == n) return true;
  }
  return false;
}

// Several labels lead to the twist role because drivers name that axis differently; MapPenAxes
// keeps the first one it meets. An unknown or null label gives -1.
int32_t RoleOfLabel(const char* label) {
  struct Known {
    const char* label;
    int32_t role;
  };
  static const Known kKnown[] = {
      {"Abs X", kPenAxisX},          {"Abs Y", kPenAxisY},          {"Abs Pressure", kPenAxisPressure},
      {"Abs Tilt X", kPenAxisTiltX}, {"Abs Tilt Y", kPenAxisTiltY}, {"Abs Wheel", kPenAxisWheel},
      {"Abs Rotation", kPenAxisTwist}, {"Abs Rotation Z", kPenAxisTwist}, {"Abs Rz", kPenAxisTwist},
      {"Abs Z", kPenAxisTwist},
  };
  for (const Known& k : kKnown) {
    if (EqualsIgnoringCase(label, k.label)) return k.role;
  }
  return -1;
}

double Span(const PenAxisMap& map, PenAxisRole role) { return map.max[role] - map.min[role]; }

double ValueOf(const PenAxisMap& map, const PenValuatorState& state, PenAxisRole role) {
  const int32_t n = map.number[role];
  return n >= 0 && n < kPenMaxValuators ? state.value[n] : 0.0;
}

// Drivers give tilt in degrees (the range lies within a quarter turn each
// way); a driver with a wider range is taken to span sixty degrees each way.
double TiltDegrees(const PenAxisMap& map, PenAxisRole role, double value) {
  // With a range of -9000 to 9000 the reach is 9000, and a value of 4500 becomes 4500 / 9000 * 60
  // = 30 degrees. With -64 to 63 the reach is 64, and the value passes through as degrees.
  const double reach = std::max(std::fabs(map.min[role]), std::fabs(map.max[role]));
  if (reach <= 90.0) return value;
  return reach > 0.0 ? value / reach * 60.0 : 0.0;
}

}  // namespace

// ---- decoding ----

PenAxisMap MapPenAxes(const PenAxisInfo* axes, int32_t count) {
  PenAxisMap map;
  // One labelled axis is enough to trust labels for the whole device. Going by position as well
  // could then give a role to an axis whose label says it is something else.
  bool any_label = false;
  for (int32_t i = 0; i < count; ++i) {
    if (axes[i].label != nullptr && axes[i].label[0] != 0) any_label = true;
  }
  for (int32_t i = 0; i < count; ++i) {
    const PenAxisInfo& axis = axes[i];
    if (axis.number < 0 || axis.number >= kPenMaxValuators) continue;
    int32_t role = -1;
    if (any_label) {
      role = RoleOfLabel(axis.label);
    } else if (axis.number < kPenAxisTwist) {
      role = axis.number;  // x, y, pressure, tilt x, tilt y, wheel
    }
    // The first axis to claim a role keeps it, since a number of zero or more marks the role as
    // taken. A device with both "Abs Rz" and "Abs Z" thus takes its twist from whichever is listed
    // first.
    if (role < 0 || map.number[role] >= 0) continue;
    map.number[role] = axis.number;
    map.min[role] = axis.min;
    map.max[role] = axis.max;
  }
  // Unlabelled positions are still the first two valuators.
  for (int32_t role = kPenAxisX; role <= kPenAxisY; ++role) {
    if (map.number[role] >= 0) continue;
    for (int32_t i = 0; i < count; ++i) {
      // An axis whose label names a known role is not taken over as a position, even if its number
      // is 0 or 1.
      if (axes[i].number == role && (axes[i].label == nullptr || RoleOfLabel(axes[i].label) < 0)) {
        map.number[role] = role;
        map.min[role] = axes[i].min;
        map.max[role] = axes[i].max;
      }
    }
  }
  return map;
}

PenToolKind ToolKindOf(const char* device_name, const char* tool_type) {
  // The driver's own tool type is decisive when present; the device name is only consulted without
  // it.
  if (tool_type != nullptr && tool_type[0] != 0) {
    if (EqualsIgnoringCase(tool_type, "STYLUS")) return PenToolKind::kStylus;
    if (EqualsIgnoringCase(tool_type, "ERASER")) return PenToolKind::kEraser;
    if (EqualsIgnoringCase(tool_type, "TOUCH")) return PenToolKind::kTouch;
    return PenToolKind::kNone;  // pads and pucks
  }
  if (device_name == nullptr) return PenToolKind::kNone;
  // The order of these name checks matters. "Tablet Pen eraser" has to be caught here before "pen"
  // is looked for, and "Touchpad" has to fall to the "pad" check below before "touch" is.
  if (ContainsIgnoringCase(device_name, "eraser")) return PenToolKind::kEraser;
  if (ContainsIgnoringCase(device_name, "pad") || ContainsIgnoringCase(device_name, "cursor") ||
      ContainsIgnoringCase(device_name, "mouse") || ContainsIgnoringCase(device_name, "puck")) {
    return PenToolKind::kNone;
  }
  // Pen screens are often named after the whole sensor ("Pen and multitouch
  // sensor Pen", "TouchScreen Pen"), so a pen in the name outranks touch;
  // only a finger names the touch half of such a sensor.
  if (ContainsIgnoringCase(device_name, "finger")) return PenToolKind::kTouch;
  if (ContainsIgnoringCase(device_name, "stylus") || ContainsIgnoringCase(device_name, "pen"))
    return PenToolKind::kStylus;
  if (ContainsIgnoringCase(device_name, "touch")) return PenToolKind::kTouch;
  return PenToolKind::kNone;
}

PenDeviceCaps CapsOfAxes(const PenAxisMap& map, int32_t device_id) {
  PenDeviceCaps caps;
  caps.device_id = device_id;
  if (map.Has(kPenAxisPressure)) {
    caps.pressure_min = static_cast<float>(map.min[kPenAxisPressure]);
    caps.pressure_max = static_cast<float>(map.max[kPenAxisPressure]);
  }
  // The tip is a button of its own; the threshold only stands when a driver
  // reports pressure without it.
  caps.press_threshold = caps.pressure_min;
  caps.tip_button = kTipButton;
  // Tilt counts only with both axes, the same condition DecodePenPacket uses, so a device never
  // announces a tilt that its packets leave out. The twist condition matches in the same way.
  caps.has_tilt = map.Has(kPenAxisTiltX) && map.Has(kPenAxisTiltY);
  caps.has_twist = map.Has(kPenAxisTwist) && Span(map, kPenAxisTwist) > 0.0;
  caps.has_tangential = map.Has(kPenAxisWheel);
  if (caps.has_tangential) {
    caps.tangential_min = static_cast<float>(map.min[kPenAxisWheel]);
    caps.tangential_max = static_cast<float>(map.max[kPenAxisWheel]);
  }
  return caps;
}

// An event carries values only for the valuators set in its mask, packed without gaps, and the
// others keep what the state already holds. With mask 0x05 and values {100, 7}, valuator 0 becomes
// 100, valuator 2 becomes 7 and valuator 1 stays as it was.
void MergeValuators(PenValuatorState& state, const unsigned char* mask, int32_t mask_bytes, const double* values) {
  if (mask == nullptr || values == nullptr) return;
  int32_t next = 0;
  for (int32_t n = 0; n < mask_bytes * 8; ++n) {
    if ((mask[n >> 3] & (1u << (n & 7))) == 0) continue;
    // A valuator beyond those kept still takes its place among the values.
    if (n < kPenMaxValuators) state.value[n] = values[next];
    ++next;
  }
}

void TiltToOrientation(double tilt_x_degrees, double tilt_y_degrees, float& altitude, float& azimuth) {
  // The tangent runs off towards infinity at a quarter turn, so tilts stop just short of it. A
  // value that is not finite counts as no tilt.
  auto clamp = [](double d) { return std::isfinite(d) ? std::clamp(d, -89.9, 89.9) : 0.0; };
  const double tx = std::tan(clamp(tilt_x_degrees) * kPi / 180.0);
  const double ty = std::tan(clamp(tilt_y_degrees) * kPi / 180.0);
  const double lean = std::hypot(tx, ty);
  // Altitude is a fraction of a quarter turn: 1 for an upright pen, falling towards 0 as it lies
  // down. A tilt of 45 degrees in x alone gives a lean of 1, so the altitude is 0.5 and the
  // azimuth below is 0 + 0.25 = 0.25.
  altitude = static_cast<float>(std::atan2(1.0, lean) / (kPi / 2.0));
  // An upright pen points in no direction, so the azimuth is fixed at 0 rather than left to the
  // quarter turn added below.
  if (lean == 0.0) {
    azimuth = 0.0f;
    return;
  }
  // The same turn the touch pens' tilt gives: a quarter turn from +x.
  double turns = std::fmod(std::atan2(ty, tx) / (2.0 * kPi) + 0.25, 1.0);
  // fmod keeps the sign of its argument. Tilts of -45 degrees on both axes give -0.375 + 0.25 =
  // -0.125, which becomes 0.875 here.
  if (turns < 0.0) turns += 1.0;
  azimuth = static_cast<float>(turns);
}

// The position comes from the event's root coordinates, not from the x and y valuators, which are
// in the tablet's own units. Pressure and wheel stay in driver units, and CapsOfAxes supplies the
// ranges needed to scale them.
PenEvent DecodePenPacket(const PenAxisMap& map, const PenValuatorState& state, double root_x, double root_y,
                         uint32_t buttons, PenToolKind kind, int32_t device_id, uint32_t time) {
  PenEvent e;
  e.kind = PenEventKind::kPacket;
  e.x = static_cast<float>(root_x);
  e.y = static_cast<float>(root_y);
  e.pressure = map.Has(kPenAxisPressure) ? static_cast<float>(ValueOf(map, state, kPenAxisPressure)) : 0.0f;
  e.buttons = buttons;
  e.inverted = kind == PenToolKind::kEraser ? 1 : 0;
  if (map.Has(kPenAxisTiltX) && map.Has(kPenAxisTiltY)) {
    TiltToOrientation(TiltDegrees(map, kPenAxisTiltX, ValueOf(map, state, kPenAxisTiltX)),
                      TiltDegrees(map, kPenAxisTiltY, ValueOf(map, state, kPenAxisTiltY)), e.altitude, e.azimuth);
  }
  if (map.Has(kPenAxisTwist) && Span(map, kPenAxisTwist) > 0.0) {
    // Twist becomes a fraction of the axis range: with 0 to 360, a value of 90 gives 0.25. The
    // span check above keeps an axis with an empty range from dividing by zero.
    const double t = (ValueOf(map, state, kPenAxisTwist) - map.min[kPenAxisTwist]) / Span(map, kPenAxisTwist);
    e.twist = static_cast<float>(std::clamp(t, 0.0, 1.0));
  }
  if (map.Has(kPenAxisWheel)) e.tangential = static_cast<float>(ValueOf(map, state, kPenAxisWheel));
  e.device_id = device_id;
  e.time = time;
  return e;
}

bool DecodeSerialIds(const int32_t* values, int32_t count, PenSerialIds& out) {
  // Entries 3 and 4 are read below, but a property shorter than five items is refused as a whole
  // and leaves the output untouched.
  if (values == nullptr || count < 5) return false;
  out.serial = values[3];
  out.tool = values[4];
  return true;
}

// Reads a hexadecimal serial from the last parenthesis of the name: "Tablet Pen (0x1a2b)" gives
// 6699. A name without one, or with anything but hex digits up to the closing parenthesis, gives
// 0, which stands for no known serial.
int32_t SerialFromDeviceName(const char* device_name) {
  if (device_name == nullptr) return 0;
  const char* open = std::strrchr(device_name, '(');
  // The tests run left to right and stop at the first mismatch, so a name that ends right after
  // the parenthesis is not read past its terminator.
  if (open == nullptr || open[1] != '0' || (open[2] != 'x' && open[2] != 'X')) return 0;
  uint32_t serial = 0;
  int32_t digits = 0;
  const char* p = open + 3;
  for (; *p != 0 && *p != ')'; ++p) {
    int32_t d = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10
              : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10 : -1;
    // Eight digits fill the 32 bits; a ninth would push the first ones out, so the name then
    // counts as having no serial.
    if (d < 0 || ++digits > 8) return 0;
    serial = serial * 16 + static_cast<uint32_t>(d);
  }
  return *p == ')' ? static_cast<int32_t>(serial) : 0;
}

// ---- the server side ----

namespace {

// What is remembered of one pen between events. The valuator state has to persist because an event
// may bring only some of the values.
struct PenDevice {
  int32_t id = 0;
  PenToolKind kind = PenToolKind::kNone;
  PenAxisMap map;
  PenValuatorState state;
  uint32_t buttons = 0;
  bool has_serials = false;
  int32_t serial = 0;       // of the tool near it now
  int32_t name_serial = 0;  // of the one tool the device stands for
};

// Everything the server half knows about one connection; StartOnConnection resets it as a whole
// when the display changes. The windows list is kept so that the event selection can be repeated
// when devices come or go, and a window stays in it after it is destroyed.
struct InputState {
  Display* display = nullptr;
  bool available = false;
  int opcode = -1;
  Atom serial_ids = None;
  Atom tool_type = None;
  std::vector<PenDevice> pens;
  std::vector<int32_t> touch_devices;
  std::vector<Window> windows;
  int32_t last_pen = -1;  // the device of the latest packet
};

InputState& State() {
  static InputState state;
  return state;
}

// Up to capacity integer values of a device property; how many were read.
int32_t ReadIntProperty(Display* display, int32_t device, Atom property, int32_t* out, int32_t capacity) {
  if (property == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The requested length counts 32-bit units, so the capacity in integers passes straight through.
  if (XIGetProperty(display, device, property, 0, capacity, False, AnyPropertyType, &type, &format, &items, &after,
                    &data) != Success) {
    return 0;
  }
  int32_t n = 0;
  if (data != nullptr && format == 32 && type == XA_INTEGER) {
    // Device properties come packed, 32 bits an item (window properties
    // would come as longs).
    for (; n < capacity && static_cast<unsigned long>(n) < items; ++n) std::memcpy(&out[n], data + 4 * n, 4);
  }
  if (data != nullptr) XFree(data);
  return n;
}

// The name of an atom-valued device property, into the buffer; empty when
// absent.
void ReadAtomPropertyName(Display* display, int32_t device, Atom property, char* out, size_t capacity) {
  // The buffer is terminated before anything can fail, so each early return leaves an empty
  // string, which ToolKindOf treats as no tool type.
  out[0] = 0;
  if (property == None) return;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XIGetProperty(display, device, property, 0, 1, False, XA_ATOM, &type, &format, &items, &after, &data) !=
      Success) {
    return;
  }
  if (data != nullptr && type == XA_ATOM && format == 32 && items >= 1) {
    uint32_t packed = 0;
    std::memcpy(&packed, data, 4);
    const Atom value = static_cast<Atom>(packed);
    if (char* name = XGetAtomName(display, value)) {
      std::snprintf(out, capacity, "%s", name);
      XFree(name);
    }
  }
  if (data != nullptr) XFree(data);
}

// Reports the first pen in the list as the attached device, or none. TranslatePen and
// TranslateSerials replace that choice once another pen is really used.
void AttachFirstPen(const InputState& s) {
  for (const PenDevice& pen : s.pens) {
    if (pen.kind == PenToolKind::kStylus || pen.kind == PenToolKind::kEraser) {
      const PenDeviceCaps caps = CapsOfAxes(pen.map, pen.id);
      SetAttachedPenDevice(&caps);
      return;
    }
  }
  SetAttachedPenDevice(nullptr);
}

// Rebuilds both device lists from scratch. Pointers from FindPen do not survive this, and each pen
// starts again with fresh valuator values.
void ScanDevices(Display* display) {
  InputState& s = State();
  s.pens.clear();
  s.touch_devices.clear();
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  for (int i = 0; devices != nullptr && i < count; ++i) {
    const XIDeviceInfo& device = devices[i];
    // Master devices are passed over: they repeat what their slaves send, so the same stroke would
    // be counted twice.
    if (device.use != XISlavePointer && device.use != XIFloatingSlave) continue;
    PenAxisInfo axes[kPenMaxValuators];
    char* labels[kPenMaxValuators] = {};
    int32_t axis_count = 0;
    bool direct_touch = false;
    for (int c = 0; c < device.num_classes; ++c) {
      const XIAnyClassInfo* any = device.classes[c];
      if (any->type == XITouchClass) {
        const auto* touch = reinterpret_cast<const XITouchClassInfo*>(any);
        if (touch->mode == XIDirectTouch) direct_touch = true;
      } else if (any->type == XIValuatorClass && axis_count < kPenMaxValuators) {
        const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(any);
        // The label strings belong to Xlib and must last until MapPenAxes has read them; the loop
        // at the end of this pass frees them.
        labels[axis_count] = v->label != None ? XGetAtomName(display, v->label) : nullptr;
        axes[axis_count].label = labels[axis_count];
        axes[axis_count].number = v->number;
        axes[axis_count].min = v->min;
        axes[axis_count].max = v->max;
        ++axis_count;
      }
    }
    char tool_type[64];
    ReadAtomPropertyName(display, device.deviceid, s.tool_type, tool_type, sizeof(tool_type));
    // Direct touch outranks the name and the tool type: a sensor called "Touchscreen Pen" with a
    // direct touch class goes to the touch devices. A device that is touch by name alone goes to
    // neither list.
    const PenToolKind kind = direct_touch ? PenToolKind::kTouch : ToolKindOf(device.name, tool_type);
    if (kind == PenToolKind::kTouch && direct_touch) {
      s.touch_devices.push_back(device.deviceid);
    } else if (kind == PenToolKind::kStylus || kind == PenToolKind::kEraser) {
      PenDevice pen;
      pen.id = device.deviceid;
      pen.kind = kind;
      pen.map = MapPenAxes(axes, axis_count);
      int32_t ids[5];
      PenSerialIds serials;
      // The property is read while the arguments are evaluated, so ids is filled by the time
      // DecodeSerialIds looks at it. A count below five makes it return false before it touches
      // the array.
      pen.has_serials = DecodeSerialIds(ids, ReadIntProperty(display, device.deviceid, s.serial_ids, ids, 5), serials);
      pen.serial = pen.has_serials ? serials.serial : 0;
      pen.name_serial = SerialFromDeviceName(device.name);
      if (pen.map.Has(kPenAxisPressure)) s.pens.push_back(pen);
    }
    for (int32_t a = 0; a < axis_count; ++a) {
      if (labels[a] != nullptr) XFree(labels[a]);
    }
  }
  if (devices != nullptr) XIFreeDeviceInfo(devices);
  AttachFirstPen(s);
}

void SelectOnWindow(Display* display, Window window) {
  InputState& s = State();
  const size_t devices = s.pens.size() + s.touch_devices.size();
  if (devices == 0) return;
  // One block holds the masks of all devices, and the event masks point into it. It must keep its
  // size until XISelectEvents has sent them.
  std::vector<unsigned char> bits(devices * XIMaskLen(XI_LASTEVENT), 0);
  std::vector<XIEventMask> masks(devices);
  size_t i = 0;
  for (const PenDevice& pen : s.pens) {
    unsigned char* m = &bits[i * XIMaskLen(XI_LASTEVENT)];
    XISetMask(m, XI_Motion);
    XISetMask(m, XI_ButtonPress);
    XISetMask(m, XI_ButtonRelease);
    XISetMask(m, XI_PropertyEvent);
    masks[i] = {pen.id, XIMaskLen(XI_LASTEVENT), m};
    ++i;
  }
  for (int32_t id : s.touch_devices) {
    unsigned char* m = &bits[i * XIMaskLen(XI_LASTEVENT)];
    XISetMask(m, XI_TouchBegin);
    XISetMask(m, XI_TouchUpdate);
    XISetMask(m, XI_TouchEnd);
    masks[i] = {id, XIMaskLen(XI_LASTEVENT), m};
    ++i;
  }
  XISelectEvents(display, window, masks.data(), static_cast<int>(masks.size()));
}

void StartOnConnection(Display* display) {
  InputState& s = State();
  // The old connection's device ids, atoms and windows mean nothing on a new one, so all of it is
  // dropped before anything can fail. The display is stored even if the extension turns out to be
  // missing, so the setup is not tried again for each window.
  s = InputState();
  s.display = display;
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", &s.opcode, &event, &error)) {
    SetAttachedPenDevice(nullptr);
    return;
  }
  // Touch needs 2.2; a server with less answers with what it has.
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
    SetAttachedPenDevice(nullptr);
    return;
  }
  s.available = true;
  // Asking only for existing atoms gives None when nobody on the server has named them, and the
  // property readers take None as an absent property.
  s.serial_ids = XInternAtom(display, "Wacom Serial IDs", True);
  s.tool_type = XInternAtom(display, "Wacom Tool Type", True);
  ScanDevices(display);
  // Tablets plugged in or out later.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_HierarchyChanged);
  XIEventMask mask = {XIAllDevices, static_cast<int>(sizeof(bits)), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
}

PenDevice* FindPen(int32_t id) {
  for (PenDevice& pen : State().pens) {
    if (pen.id == id) return &pen;
  }
  return nullptr;
}

// Drivers that make one device per tool give only the airbrush a wheel.
int32_t DefaultTool(const PenDevice& pen) {
  if (pen.kind == PenToolKind::kEraser) return kGeneralEraserTool;
  return pen.map.Has(kPenAxisWheel) ? kGeneralAirbrushTool : kGeneralStylusTool;
}

void QueueProximity(const PenDevice& pen, bool entering, int32_t tool, int32_t serial) {
  PenEvent e;
  e.kind = entering ? PenEventKind::kProximityIn : PenEventKind::kProximityOut;
  e.device_id = pen.id;
  e.inverted = pen.kind == PenToolKind::kEraser ? 1 : 0;
  e.tool_type = entering ? tool : 0;
  e.tool_serial = entering ? serial : 0;
  e.time = MillisecondClock();
  QueuePenEvent(e);
}

void TranslatePen(const XIDeviceEvent& e) {
  InputState& s = State();
  PenDevice* pen = FindPen(e.deviceid);
  if (pen == nullptr) return;
  MergeValuators(pen->state, e.valuators.mask, e.valuators.mask_len, e.valuators.values);
  uint32_t buttons = 0;
  for (int b = 0; b < e.buttons.mask_len * 8 && b < 32; ++b) {
    // Bit b stands for button b, as in the event's own mask; buttons from 32 up have no place in
    // the packet.
    if ((e.buttons.mask[b >> 3] & (1u << (b & 7))) != 0) buttons |= 1u << b;
  }
  // The mask in an XInput2 event shows the buttons before the event, so the button that changed is
  // put right here. For a tip press the mask is still 0 and detail is 1, giving 2; on its release
  // the mask holds 2 and the result is 0.
  if (e.evtype == XI_ButtonPress && e.detail > 0 && e.detail < 32) buttons |= 1u << e.detail;
  if (e.evtype == XI_ButtonRelease && e.detail > 0 && e.detail < 32) buttons &= ~(1u << e.detail);
  pen->buttons = buttons;
  if (s.last_pen != pen->id) {
    // Another tool (or the other end of the pen) took over. A driver that
    // reports serials announces it with the property; the others here.
    if (!pen->has_serials) QueueProximity(*pen, true, DefaultTool(*pen), pen->name_serial);
    s.last_pen = pen->id;
    const PenDeviceCaps caps = CapsOfAxes(pen->map, pen->id);
    SetAttachedPenDevice(&caps);
  }
  // The packet is queued after any proximity event above, so the program learns of the tool before
  // its first packet.
  QueuePenEvent(DecodePenPacket(pen->map, pen->state, e.root_x, e.root_y, buttons, pen->kind, pen->id,
                                MillisecondClock()));
}

void TranslateSerials(Display* display, const XIPropertyEvent& e) {
  InputState& s = State();
  // Other properties of the device change too, and with no such atom on the server there is
  // nothing to compare with.
  if (e.property != s.serial_ids || s.serial_ids == None) return;
  PenDevice* pen = FindPen(e.deviceid);
  if (pen == nullptr) return;
  int32_t ids[5];
  PenSerialIds serials;
  if (!DecodeSerialIds(ids, ReadIntProperty(display, pen->id, s.serial_ids, ids, 5), serials)) return;
  // From now on TranslatePen leaves the proximity events of this device to the property.
  pen->has_serials = true;
  // A change only when the tool near the tablet changed.
  if (serials.serial == pen->serial) return;
  pen->serial = serials.serial;
  // A serial of 0 means the tool has left. Going from 0 to 77 queues an entry with serial 77, and
  // going back to 0 queues the exit.
  if (serials.serial != 0) {
    QueueProximity(*pen, true, serials.tool != 0 ? serials.tool : DefaultTool(*pen), serials.serial);
    s.last_pen = pen->id;
    const PenDeviceCaps caps = CapsOfAxes(pen->map, pen->id);
    SetAttachedPenDevice(&caps);
  } else {
    QueueProximity(*pen, false, 0, 0);
  }
}

void TranslateTouch(const XIDeviceEvent& e) {
  TouchEvent t;
  t.window = FindWindow(e.event);
  if (t.window == nullptr) return;
  t.phase = e.evtype == XI_TouchBegin ? TouchPhase::kDown : e.evtype == XI_TouchEnd ? TouchPhase::kUp : TouchPhase::kMove;
  // A disabled window takes no contact; one that began before still ends.
  if (t.phase != TouchPhase::kUp && !IsNativeWindowEnabled(t.window)) return;
  t.id = e.detail;
  // Touch positions are relative to the window, unlike pen packets, which carry root coordinates.
  t.x = static_cast<float>(e.event_x);
  t.y = static_cast<float>(e.event_y);
  DeliverTouchEvent(t);
}

}  // namespace

// Call this for each window that should get pen and touch input. The first call on a connection
// also scans the devices, and repeated calls for one window renew its selection without listing it
// twice.
void SelectInputEvents(Display* display, Window window) {
  if (display == nullptr || window == 0) return;
  InputState& s = State();
  if (s.display != display) StartOnConnection(display);
  if (!s.available) return;
  if (std::find(s.windows.begin(), s.windows.end(), window) == s.windows.end()) s.windows.push_back(window);
  SelectOnWindow(display, window);
}

// True means the event belonged to the input extension and is used up, even if nothing came of it;
// false leaves it to the caller's other handling.
bool TranslateInputEvent(Display* display, XEvent& event) {
  InputState& s = State();
  if (event.type != GenericEvent || !s.available || s.display != display || event.xcookie.extension != s.opcode)
    return false;
  // Without the event data there is nothing to translate or free, but the event is still the
  // extension's own.
  if (!XGetEventData(display, &event.xcookie)) return true;
  switch (event.xcookie.evtype) {
    case XI_Motion:
    case XI_ButtonPress:
    case XI_ButtonRelease:
      TranslatePen(*static_cast<const XIDeviceEvent*>(event.xcookie.data));
      break;
    case XI_TouchBegin:
    case XI_TouchUpdate:
    case XI_TouchEnd:
      TranslateTouch(*static_cast<const XIDeviceEvent*>(event.xcookie.data));
      break;
    case XI_PropertyEvent:
      TranslateSerials(display, *static_cast<const XIPropertyEvent*>(event.xcookie.data));
      break;
    case XI_HierarchyChanged: {
      const auto* h = static_cast<const XIHierarchyEvent*>(event.xcookie.data);
      if ((h->flags & (XISlaveAdded | XISlaveRemoved | XIDeviceEnabled | XIDeviceDisabled)) != 0) {
        ScanDevices(display);
        // A device id may now stand for a different device, so the next packet has to announce its
        // tool again.
        s.last_pen = -1;
        // Windows that have gone meanwhile only earn an error the
        // connection ignores.
        for (Window w : s.windows) SelectOnWindow(display, w);
      }
      break;
    }
    default:
      break;
  }
  // Each successful XGetEventData needs this call, so the cases above leave the switch with break
  // and do not return.
  XFreeEventData(display, &event.xcookie);
  return true;
}

// Looks only at the event type and does not fetch the data, so the event can still be translated
// later. The four types are enough to tell, since SelectOnWindow asks for them on pens only; touch
// and hierarchy events give false.
bool IsPenInputEvent(const XEvent& event) {
  const InputState& s = State();
  if (event.type != GenericEvent || !s.available || event.xcookie.extension != s.opcode) return false;
  switch (event.xcookie.evtype) {
    case XI_Motion:
    case XI_ButtonPress:
    case XI_ButtonRelease:
    case XI_PropertyEvent:
      return true;
    default:
      return false;
  }
}

bool TreatDeviceAsPenForTesting(Display* display, const char* name_part) {
  InputState& s = State();
  if (display == nullptr || s.display != display || !s.available) return false;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  PenDevice pen;
  for (int i = 0; devices != nullptr && i < count; ++i) {
    if (devices[i].use == XISlavePointer && ContainsIgnoringCase(devices[i].name, name_part)) {
      pen.id = devices[i].deviceid;
      break;
    }
  }
  if (devices != nullptr) XIFreeDeviceInfo(devices);
  // Id 0 is XIAllDevices and never a real device, so it can mark that nothing was found.
  if (pen.id == 0) return false;
  pen.kind = PenToolKind::kStylus;
  pen.map.number[kPenAxisX] = 0;
  pen.map.number[kPenAxisY] = 1;
  s.pens.push_back(pen);
  for (Window w : s.windows) SelectOnWindow(display, w);
  XSync(display, False);
  return true;
}

bool InputExtensionAvailable() { return State().available; }

// The condition is checked at least once, after pending input has been taken, even with a timeout
// of 0 or no display.
bool WaitForPenInput(Display* display, uint32_t timeout_ms, bool (*due)()) {
  const uint32_t start = MillisecondClock();
  for (;;) {
    // Reading the connection leaves what is not a pen's in Xlib's queue,
    // where the socket no longer shows it: the wait below is for new data.
    TakePendingPenInput();
    if (due()) return true;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    // Since elapsed is below the timeout past the next line, the remaining time given to poll
    // cannot underflow.
    const uint32_t elapsed = MillisecondClock() - start;
    if (display == nullptr || elapsed >= timeout_ms) return false;
    pollfd watched{ConnectionNumber(display), POLLIN, 0};
    (void)poll(&watched, 1, static_cast<int>(timeout_ms - elapsed));
  }
}

}  // namespace plat::x11
