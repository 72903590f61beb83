#pragma once
// TabletManager: the one place that answers where the pen is, how hard it is
// pressed, how it is tilted and whether it is down. It hides its sources
// behind one record, the pen state: the tablet's pen packets, the main
// window's stylus adapter (touch contacts) and the plain mouse. The pressure
// curve is applied here so that every source yields pressure on one scale.
// The application owns the one tablet manager. Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "platform/pen_input.h"
#include "platform/windows.h"

class StylusAdapter;

// Eight 32-bit values, in this order.
struct PenState {
  float x = 0.0f;
  float y = 0.0f;
  float pressure = 0.0f;  // 0..1 after the pressure curve
  float tilt = 1.0f;      // altitude in quarter turns, 1 upright
  float azimuth = 0.0f;   // turns
  int32_t fromPen = 0;    // 1 for a pen source through the pressure curve
  float twist = 0.0f;     // turns
  float wheel = 1.0f;     // airbrush wheel 0..1
};

// Program-wide switches and values (the settings file sets them).
extern int32_t UseWintab;  // the tablet's pen packets
extern int32_t UseStylusInput;
extern int32_t WintabUsesCursorPos;
extern float PressureCurveInput;
extern float PressureCurveBias;
extern int32_t PenInverted;
extern float LastWheelValue;
extern int32_t GestureSwitch;

// Both clamp to [0, 1]; NaN becomes 0.
void SetPressureCurveInput(float a);
void SetPressureCurveBias(float b);

// The curve's midpoint g for tool input a and bias b; finite for every pair.
float PressureCurveMidpoint(float a, float b);
// A device pressure p (0..1) through the curve with midpoint g; NaN gives 0.
float ApplyPressureCurve(float g, float p);

// Press-and-hold and flicks of the pen service on a window. The desktop here
// has neither, so both do nothing.
void SetPenServiceProperty(plat::WindowHandle window, int32_t enable);
void SetPenFlicksProperty(plat::WindowHandle window, int32_t enable);

// What the tablet manager needs of the windows and the application; the
// application fills it in. Without one there is no main window and the
// cursor stands at (0, 0).
class TabletHost {
 public:
  virtual bool HasMainWindow() = 0;
  // The system cursor, screen pixels.
  virtual Point SystemCursorPosition() = 0;
  // A point of the screen in the main root widget's coordinates.
  virtual Point ScreenToRoot(Point screen) = 0;
  virtual Point RootToScreen(Point root) = 0;
  virtual int32_t IsPrimaryButtonDown() = 0;
  // The main window's stylus adapter, null when it has none.
  virtual StylusAdapter* MainStylusAdapter() = 0;
  // Removes one queued left-button-down of the main window.
  virtual void RemoveOneLeftButtonDown() = 0;
  virtual void OnPenWheelChanged(float) {}
  virtual void OnPenIdentityChanged(int32_t, int32_t) {}

 protected:
  ~TabletHost() = default;
};

class TabletManager : public vCCmdTarget {
 public:
  static constexpr float kNoPen = -1000.0f;
  static constexpr float kPenNear = -2000.0f;
  static constexpr uint32_t kPenDownMessage = 0x8064;

  TabletManager() = default;
  ~TabletManager() override;

  void SetHost(TabletHost* host) { host_ = host; }

  // Opens the pen sources the settings allow, closing what is open first (so
  // it serves as a restart too). 0 unless a source fails.
  virtual ResultCode StartTabletInput();
  ResultCode StartStylusInput();
  // The per-tick step: takes the pen events that wait and one record of the
  // stylus queue.
  virtual void QueryStylusState();
  // Drops the pen downs, contact ends and gestures still waiting.
  virtual void DiscardPenPackets();

  // 0: a pen sample in root-widget pixels; 1: the mouse, or a pen out of
  // range or only near, in screen pixels. The main window's touch and
  // stylus contacts serve only while one is down (the mouse reaches the
  // window apart from them).
  int32_t GetPenState(PenState& out);
  // The contact's, while one is down; else the primary mouse button.
  int32_t GetPenButtons();
  Point GetPenScreenPosition();
  // At the end of a stroke.
  void FlushPenMessages();
  void SetTextInputScope(int32_t numeric) { inputScope_ = numeric; }
  int32_t GetTextInputScope() const { return inputScope_; }

  // The stroke loops set these at pen down.
  void BeginStroke() {
    strokeActive_ = 1;
    waitForPacket_ = 1;
  }

  // Takes the pen events that wait: each proximity change at once, and of a
  // run of packets only the newest.
  void PumpPenEvents();
  // Sleeps until the pen's next event is due, at most timeout_ms; true when
  // one is. Without an open pen device, or while a touch contact serves, it
  // answers false at once: the mouse's and the window's input comes as
  // messages, which the pump step waits for.
  bool WaitForPenSample(uint32_t timeout_ms);

  // What the tests and the pointer code look at.
  bool PenDeviceOpen() const { return deviceOpen_; }
  float RawPressure() const { return rawPressure_; }
  int32_t StrokeActive() const { return strokeActive_; }
  StylusAdapter* Stylus() const { return stylus_; }
  // The window that lent its adapter goes.
  void ForgetStylus(const StylusAdapter* adapter) {
    if (stylus_ == adapter) stylus_ = nullptr;
  }

 private:
  void HandlePenPacket(const plat::PenEvent& packet);
  void UpdatePenIdentity(bool entering, int32_t type, int32_t serial);
  void ReadCursorCapabilities();
  void FollowAttachedDevice();
  Point CursorPosition();

  TabletHost* host_ = nullptr;
  bool deviceOpen_ = false;
  StylusAdapter* stylus_ = nullptr;
  float x_ = 0.0f;
  float y_ = 0.0f;
  float rawPressure_ = kNoPen;
  float tilt_ = 1.0f;
  float azimuth_ = 0.0f;
  float twist_ = 0.0f;
  float wheel_ = 1.0f;
  int32_t strokeActive_ = 0;
  int32_t inputScope_ = 0;
  int32_t cursor_ = 0;
  int32_t lastCursor_ = -1;
  uint32_t deviceGeneration_ = 0;
  uint32_t tipButton_ = 0;
  float pressMark_ = 0.0f;
  float pressSpan_ = 0.0f;
  float pressureMin_ = 0.0f;
  float pressureSpan_ = 0.0f;
  float wheelMin_ = 0.0f;
  float wheelSpan_ = 0.0f;
  bool hasOrientation_ = false;
  bool hasTwist_ = false;
  bool hasTangential_ = false;
  int32_t waitForPacket_ = 0;
  int32_t cursorType_ = 0;
  int32_t physicalId_ = 0;
};
