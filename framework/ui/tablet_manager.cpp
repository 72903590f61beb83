/*
 * Gives the painting code one pen state from three sources: the window's contacts, the packets of
 * a pen device, or the mouse cursor. StartTabletInput picks the pen device first and the window's
 * contacts otherwise, and QueryStylusState moves both along. Packets are boiled down to
 * rawPressure_ and the position, tilt and wheel members, which GetPenState reads, passing real
 * pressure through the curve. Besides a pressure, rawPressure_ can hold the marks kPenNear and
 * kNoPen, which choose the path there.
 */
#include "framework/ui/tablet_manager.h"

#include <cmath>

#include "framework/ui/stylus_plugin.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/pen_input.h"

int32_t UseWintab = 1;
int32_t UseStylusInput = 1;
int32_t WintabUsesCursorPos = 1;
float PressureCurveInput = 0.5f;
float PressureCurveBias = 0.5f;
int32_t PenInverted = 0;
// Below 0 until a wheel has been read.
float LastWheelValue = -1.0f;
int32_t GestureSwitch = 1;

namespace {

constexpr float kLowestTilt = 0.237f;
constexpr uint32_t kPacketWaitMs = 20;
constexpr int32_t kPacketsDiscardedAtStrokeEnd = 120;
constexpr int32_t kAirbrushMask = 0xF06;
constexpr int32_t kAirbrushType = 0x902;

float ClampUnit(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN too
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

void SetPressureCurveInput(float a) { PressureCurveInput = ClampUnit(a); }
void SetPressureCurveBias(float b) { PressureCurveBias = ClampUnit(b); }

float PressureCurveMidpoint(float a, float b) {
  // a / ((1/b - 2)(1 - a) + 1) multiplied out by b, so that b = 0 needs no
  // division by zero. Its denominator vanishes only at (a 0, b 1) and (a 1,
  // b 0), where the numerator does too: there the bias has no say and the
  // tool's own input stands, which is the limit as the bias reaches its end.
  double da = a;
  double db = b;
  double denominator = (1.0 - da) * (1.0 - 2.0 * db) + db;
  if (!std::isfinite(denominator) || std::fabs(denominator) < 1e-12) return std::isfinite(a) ? a : 0.0f;
  // With b at 0.5 the result is a itself. With a 0.5 and b 0.25 the denominator is 0.5 * 0.5 +
  // 0.25 = 0.5, and g is 0.125 / 0.5 = 0.25.
  double g = da * db / denominator;
  return std::isfinite(g) ? static_cast<float>(g) : 0.0f;
}

float ApplyPressureCurve(float g, float p) {
  float v;
  if (g < 0.5f) {
    v = (1.5f * g + 0.25f) * p;
  } else {
    v = 2.0f * g * p;
    if (v > 1.0f) v = 1.0f;
  }
  if (!(v >= 0.0f)) v = 0.0f;  // below 0, and NaN
  return v;
}

void SetPenServiceProperty(plat::WindowHandle, int32_t) {}
void SetPenFlicksProperty(plat::WindowHandle, int32_t) {}

TabletManager::~TabletManager() = default;

Point TabletManager::CursorPosition() { return host_ != nullptr ? host_->SystemCursorPosition() : Point{}; }

ResultCode TabletManager::StartTabletInput() {
  if (host_ == nullptr || !host_->HasMainWindow()) return kResultSuccess;
  deviceOpen_ = false;
  hasOrientation_ = hasTwist_ = hasTangential_ = false;
  cursor_ = 0;
  // Matches no device seen yet, so that the first packet reads the capabilities.
  lastCursor_ = -1;
  tipButton_ = 0;
  pressMark_ = pressSpan_ = pressureMin_ = pressureSpan_ = 0.0f;
  cursorType_ = physicalId_ = 0;
  // Stays null when a pen device is found below, so GetPenState then goes by the packets.
  stylus_ = nullptr;
  // Noted before the device is looked for, so that FollowAttachedDevice reacts to later changes
  // alone.
  deviceGeneration_ = plat::PenDeviceGeneration();
  if (UseWintab != 0) {
    plat::PenDeviceCaps caps;
    if (plat::GetPenDevice(caps)) {
      deviceOpen_ = true;
      strokeActive_ = 0;
      waitForPacket_ = 0;
      return kResultSuccess;  // the stylus interfaces are not started
    }
  }
  if (UseStylusInput != 0) {
    ResultCode r = StartStylusInput();
    // kResultHandled means there is no contact source to start, which is no failure: the mouse
    // still serves.
    if (r != kResultSuccess && r != kResultHandled) return r;
  }
  return kResultSuccess;
}

ResultCode TabletManager::StartStylusInput() {
  if (host_ == nullptr || !host_->HasMainWindow()) return kResultHandled;
  StylusAdapter* adapter = host_->MainStylusAdapter();
  if (adapter == nullptr) return kResultHandled;  // no ink collector on this system
  stylus_ = adapter;
  // The adapter is kept even when it has no plug-in, so users of stylus_ must test Plugin() or
  // call the adapter's own methods.
  if (adapter->Plugin() != nullptr) adapter->Plugin()->SetAttached(1);
  return kResultSuccess;
}

// A tablet plugged in or switched on after the start serves from its first
// packet, and a replugged one is read afresh even when it kept the old id. A
// tablet that goes leaves the packets open: they simply stop.
void TabletManager::FollowAttachedDevice() {
  if (host_ == nullptr || !host_->HasMainWindow()) return;
  const uint32_t generation = plat::PenDeviceGeneration();
  if (generation == deviceGeneration_) return;
  deviceGeneration_ = generation;
  // Makes HandlePenPacket read the capabilities again even if the device id is unchanged.
  lastCursor_ = -1;
  plat::PenDeviceCaps caps;
  if (!deviceOpen_ && UseWintab != 0 && plat::GetPenDevice(caps)) deviceOpen_ = true;
}

void TabletManager::QueryStylusState() {
  FollowAttachedDevice();
  if (deviceOpen_) PumpPenEvents();
  if (stylus_ != nullptr && stylus_->Plugin() != nullptr) stylus_->Plugin()->TakeRecord();
}

// Clears the plug-in's records and a waiting pen-down message. Packets of the pen device are not
// touched here; FlushPenMessages discards those.
void TabletManager::DiscardPenPackets() {
  if (stylus_ != nullptr && stylus_->Plugin() != nullptr) stylus_->Plugin()->DiscardStylusRecords();
  plat::Message m;
  plat::PeekMessage(m, nullptr, kPenDownMessage, kPenDownMessage, true);
}

// Only the newest of a row of packets is handled, but a change of proximity first lets the waiting
// one through. Packets A and B, a pen leaving, then packet C are handled as B, the leaving, C;
// otherwise B could overwrite the mark that the leaving sets.
void TabletManager::PumpPenEvents() {
  plat::PenEvent event;
  plat::PenEvent newest;
  bool pending = false;
  while (plat::TakePenEvent(event)) {
    if (event.kind == plat::PenEventKind::kPacket) {
      newest = event;
      pending = true;
      continue;
    }
    if (pending) {
      HandlePenPacket(newest);
      pending = false;
    }
    UpdatePenIdentity(event.kind == plat::PenEventKind::kProximityIn, event.tool_type, event.tool_serial);
  }
  if (pending) HandlePenPacket(newest);
}

// Returns false at once when packets are not the source in use, so the caller cannot count on time
// having passed.
bool TabletManager::WaitForPenSample(uint32_t timeout_ms) {
  if (!deviceOpen_) return false;
  if (stylus_ != nullptr && UseStylusInput != 0 && stylus_->HasContact() != 0) return false;
  if (plat::CountPenPackets() > 0) return true;
  return plat::WaitForPenEvent(timeout_ms);
}

void TabletManager::ReadCursorCapabilities() {
  plat::PenDeviceCaps caps;
  if (!plat::GetPenDevice(caps)) return;
  tipButton_ = caps.tip_button;
  // Two scales are kept: one over the whole range, one from the press threshold up. With a range
  // of 0 to 1000 and a threshold of 200, a reading of 600 is 0.6 on the first and 0.5 on the
  // second.
  pressureMin_ = caps.pressure_min;
  pressureSpan_ = caps.pressure_max - caps.pressure_min;
  pressMark_ = caps.press_threshold;
  pressSpan_ = caps.pressure_max - caps.press_threshold;
  wheelMin_ = caps.tangential_min;
  wheelSpan_ = caps.tangential_max - caps.tangential_min;
  hasOrientation_ = caps.has_tilt;
  // Twist is read only together with tilt in HandlePenPacket, so it counts only when both are
  // there.
  hasTwist_ = caps.has_tilt && caps.has_twist;
  hasTangential_ = caps.has_tangential;
}

void TabletManager::HandlePenPacket(const plat::PenEvent& e) {
  PenInverted = e.inverted != 0 ? 1 : 0;
  if (WintabUsesCursorPos != 0) {
    Point p = CursorPosition();
    x_ = static_cast<float>(p.x);
    y_ = static_cast<float>(p.y);
  } else {
    x_ = e.x;
    y_ = e.y;
  }
  cursor_ = e.device_id;
  if (cursor_ != lastCursor_) {
    ReadCursorCapabilities();
    lastCursor_ = cursor_;
  }
  // A device that names no tip (index 32 and up) is pressed above its
  // threshold; a shift by such an index would be undefined.
  bool pressed = tipButton_ < 32 ? ((e.buttons >> tipButton_) & 1u) != 0 : e.pressure > pressMark_;
  if (pressed) {
    // Until strokeActive_ is set a pressed pen reports 0, whatever its reading.
    if (strokeActive_ == 0) {
      rawPressure_ = 0.0f;
    } else {
      rawPressure_ = pressSpan_ > 0.0f ? (e.pressure - pressMark_) / pressSpan_ : 1.0f;
    }
  } else if (strokeActive_ == 0) {
    rawPressure_ = kPenNear;
  } else {
    rawPressure_ = pressureSpan_ > 0.0f ? (e.pressure - pressureMin_) / pressureSpan_ : 0.0f;
  }
  // A NaN or infinite reading counts as no pressure and does not reach the curve.
  if (!std::isfinite(rawPressure_)) rawPressure_ = 0.0f;

  if (hasOrientation_) {
    tilt_ = e.altitude < kLowestTilt ? kLowestTilt : e.altitude;
    azimuth_ = e.azimuth;
    twist_ = hasTwist_ ? e.twist : 0.0f;
  } else {
    tilt_ = 1.0f;
    azimuth_ = 0.0f;
    twist_ = 0.0f;
  }

  // Only an airbrush has a finger wheel; other pens of the same tablet may
  // carry the axis without ever moving it.
  if (hasTangential_ && (cursorType_ & kAirbrushMask) == kAirbrushType) {
    // A wheel without a range counts as fully turned, which also avoids a division by zero.
    float v = wheelSpan_ > 0.0f ? ClampUnit((e.tangential - wheelMin_) / wheelSpan_) : 1.0f;
    // A wheel that reads exactly 0 keeps the last value, once there is one.
    if (v == 0.0f && LastWheelValue >= 0.0f) v = LastWheelValue;
    wheel_ = v;
    // The host hears of changes only. After 0.4 a reading of 0 becomes 0.4 again and is not
    // reported, while a very first reading of 0 is.
    if (v != LastWheelValue) {
      LastWheelValue = v;
      if (host_ != nullptr) host_->OnPenWheelChanged(v);
    }
  } else {
    wheel_ = 1.0f;
  }
}

void TabletManager::UpdatePenIdentity(bool entering, int32_t type, int32_t serial) {
  rawPressure_ = kPenNear;
  int32_t t = entering ? (type & 0xFF3) : 0;
  int32_t id = entering ? serial : 0;
  // The same pen reported twice is passed on once. Leaving sets both values to 0, so a pen that
  // comes back is reported again.
  if (t == cursorType_ && id == physicalId_) return;
  cursorType_ = t;
  physicalId_ = id;
  // Leaving, or a pen without a type or serial, updates the members but does not reach the host.
  if (t != 0 && id != 0 && host_ != nullptr) host_->OnPenIdentityChanged(t, id);
}

// Returns 0 with fromPen 1 for a measured pressure, and 1 with fromPen 0 when the cursor gives the
// position; the pressure is then g itself, without the curve.
int32_t TabletManager::GetPenState(PenState& out) {
  FollowAttachedDevice();
  float g = PressureCurveMidpoint(PressureCurveInput, PressureCurveBias);
  out.fromPen = 0;
  float p;
  // The window's contacts serve while one is down; the desktop hands the
  // mouse to the window apart from them, so between contacts the mouse does.
  if (stylus_ != nullptr && UseStylusInput != 0 && stylus_->HasContact() != 0) {
    PenInverted = 0;
    stylus_->GetStylusState(out);
    p = out.pressure;
  } else {
    if (!deviceOpen_) {
      PenInverted = 0;
      Point c = CursorPosition();
      out.x = static_cast<float>(c.x);
      out.y = static_cast<float>(c.y);
      // This path writes position and pressure; tilt, azimuth, twist and wheel keep what the
      // caller put in.
      out.pressure = g;
      return 1;
    }
    // One wait of at most 20 ms for a first packet; the flag is cleared afterwards whether or not
    // one came. Each begin of the timer resolution needs its matching end.
    if (waitForPacket_ != 0) {
      plat::BeginTimerResolution(1);
      if (plat::CountPenPackets() == 0) plat::WaitForPenEvent(kPacketWaitMs);
      plat::EndTimerResolution(1);
    }
    waitForPacket_ = 0;
    PumpPenEvents();
    if (rawPressure_ == kNoPen) {
      PenInverted = 0;
      Point c = CursorPosition();
      out.x = static_cast<float>(c.x);
      out.y = static_cast<float>(c.y);
      out.tilt = 1.0f;
      out.azimuth = 0.0f;
      out.twist = 0.0f;
      out.wheel = 1.0f;
      out.pressure = g;
      return 1;
    }
    if (rawPressure_ == kPenNear) {
      Point c = CursorPosition();
      out.x = static_cast<float>(c.x);
      out.y = static_cast<float>(c.y);
      out.pressure = g;
      out.tilt = tilt_;
      out.azimuth = azimuth_;
      out.twist = twist_;
      out.wheel = wheel_;
      // The near state serves once. Without a new packet or proximity event the next call takes
      // the path above, with neutral tilt and wheel.
      rawPressure_ = kNoPen;
      return 1;
    }
    out.x = x_;
    out.y = y_;
    out.pressure = rawPressure_;
    out.tilt = tilt_;
    out.azimuth = azimuth_;
    out.twist = twist_;
    out.wheel = wheel_;
    Point offset = WintabUsesCursorPos != 0 ? Point{0, 0} : Point{-1, -1};
    // Converting a fixed point and adding the result keeps the fraction of the pen position. If
    // the root lies at screen (100, 50), the point (0, 0) becomes (-100, -50), and a pen at x
    // 130.25 ends at 30.25.
    if (host_ != nullptr) offset = host_->ScreenToRoot(offset);
    out.x += static_cast<float>(offset.x);
    out.y += static_cast<float>(offset.y);
    p = out.pressure;
  }
  out.pressure = ApplyPressureCurve(g, p);
  out.fromPen = 1;
  return 0;
}

int32_t TabletManager::GetPenButtons() {
  if (UseStylusInput != 0 && stylus_ != nullptr && stylus_->HasContact() != 0) return stylus_->GetStylusButtons();
  return host_ != nullptr ? host_->IsPrimaryButtonDown() : 0;
}

Point TabletManager::GetPenScreenPosition() {
  // GetStylusButtons can end the contact when a mouse end waits; the cursor then gives the
  // position.
  if (UseStylusInput != 0 && stylus_ != nullptr && stylus_->GetStylusButtons() != 0) {
    PenState scratch;
    scratch.pressure = 1.0f;
    scratch.twist = 0.0f;
    // Sets the global PenInverted as well, although just the position is wanted here.
    stylus_->GetStylusState(scratch);
    Point root{static_cast<int32_t>(std::nearbyint(scratch.x)), static_cast<int32_t>(std::nearbyint(scratch.y))};
    return host_ != nullptr ? host_->RootToScreen(root) : root;
  }
  return CursorPosition();
}

// Puts the state back to between strokes, so the next pressed packet starts again from pressure 0.
// With window contacts in use a left button down is taken from the host; otherwise the packets
// left over from the stroke are discarded.
void TabletManager::FlushPenMessages() {
  rawPressure_ = kPenNear;
  strokeActive_ = 0;
  waitForPacket_ = 0;
  if (stylus_ != nullptr) {
    PenInverted = 0;
    if (host_ != nullptr) host_->RemoveOneLeftButtonDown();
  } else if (deviceOpen_) {
    plat::DiscardPenPackets(kPacketsDiscardedAtStrokeEnd);
  }
}
