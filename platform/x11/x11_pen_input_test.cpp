// The XInput2 translation on event records built here: a virtual tablet
// cannot be attached to the test server, so the decoding is fed the values
// a tablet driver would send.
#include <gtest/gtest.h>

#include <cmath>

// After gtest: Xlib's macros would spoil its templates.
#include "platform/x11/x11_pen_input.h"

namespace {

using plat::PenEvent;
using plat::x11::PenAxisInfo;
using plat::x11::PenAxisMap;
using plat::x11::PenToolKind;
using plat::x11::PenValuatorState;

// The axes the tablet drivers announce for a pen with tilt and a wheel.
const PenAxisInfo kTabletAxes[] = {
    {"Abs X", 0, 0, 44704},       {"Abs Y", 1, 0, 27940},       {"Abs Pressure", 2, 0, 2047},
    {"Abs Tilt X", 3, -64, 63},   {"Abs Tilt Y", 4, -64, 63},   {"Abs Wheel", 5, 0, 1023},
};

// A cheap pen: position and pressure only.
const PenAxisInfo kNoTiltAxes[] = {
    {"Abs X", 0, 0, 32767}, {"Abs Y", 1, 0, 32767}, {"Abs Pressure", 2, 0, 8191}};

// Builds the sparse valuator block of one event.
struct Valuators {
  // Four mask bytes hold 32 bits, one for each valuator that PenValuatorState keeps, so the tests
  // pass 4 as mask_bytes.
  unsigned char mask[4] = {};
  double values[32] = {};
  int count = 0;
  Valuators& Set(int n, double v) {
    // The byte is n / 8 and the bit n % 8: valuator 5 sets 0x20 in byte 0. Setting a number twice
    // would leave one bit but two values, and every later value would then be read for the wrong
    // valuator.
    mask[n >> 3] |= static_cast<unsigned char>(1u << (n & 7));
    // Values follow the mask's order; callers set ascending numbers.
    values[count++] = v;
    return *this;
  }
};

// The map must hold each axis's valuator number, not its place in the list: tilt y stands first in
// the shuffled list, yet its number is 4.
TEST(X11PenAxes, LabelsNameTheRolesWhateverTheirOrder) {
  const PenAxisInfo shuffled[] = {{"Abs Tilt Y", 4, -64, 63}, {"Abs Pressure", 2, 0, 1023},
                                  {"Abs X", 0, 0, 100},       {"Abs Y", 1, 0, 100},
                                  {"Abs Tilt X", 3, -64, 63}, {"Abs Rotation Z", 5, 0, 359}};
  const PenAxisMap map = plat::x11::MapPenAxes(shuffled, 6);
  EXPECT_EQ(map.number[plat::x11::kPenAxisPressure], 2);
  EXPECT_EQ(map.number[plat::x11::kPenAxisTiltY], 4);
  EXPECT_EQ(map.number[plat::x11::kPenAxisTwist], 5);
  EXPECT_FALSE(map.Has(plat::x11::kPenAxisWheel));
  // The range has to follow the role as well; the pressure maximum comes from the second entry,
  // 1023.
  EXPECT_EQ(map.max[plat::x11::kPenAxisPressure], 1023);

  // Without any labels the drivers' customary order holds.
  const PenAxisInfo bare[] = {{nullptr, 0, 0, 100}, {nullptr, 1, 0, 100}, {nullptr, 2, 0, 511},
                              {nullptr, 3, -60, 60}, {nullptr, 4, -60, 60}};
  const PenAxisMap old = plat::x11::MapPenAxes(bare, 5);
  EXPECT_EQ(old.number[plat::x11::kPenAxisPressure], 2);
  EXPECT_EQ(old.number[plat::x11::kPenAxisTiltX], 3);
  // Five unlabelled axes end at tilt y, so the wheel, sixth in the customary order, stays at -1.
  EXPECT_FALSE(old.Has(plat::x11::kPenAxisWheel));

  // A mouse's relative axes give it no pressure.
  const PenAxisInfo mouse[] = {{"Rel X", 0, 0, 0}, {"Rel Y", 1, 0, 0}, {"Rel Vert Scroll", 2, 0, 0}};
  // The third axis here would be pressure if the customary order were applied; having labels, even
  // ones that name no pen role, must keep that order out.
  EXPECT_FALSE(plat::x11::MapPenAxes(mouse, 3).Has(plat::x11::kPenAxisPressure));
}

// The tool type is null in many rows, so the name alone has to decide there. One word is not
// enough for that: "TouchScreen Pen" is a stylus although it speaks of touch, and "Pen and
// multitouch sensor Finger" is touch although it speaks of a pen.
TEST(X11PenAxes, ToolKinds) {
  struct Case {
    const char* name;
    const char* type;
    PenToolKind kind;
  } cases[] = {
      {"Wacom Intuos Pro M Pen stylus", "STYLUS", PenToolKind::kStylus},
      {"Wacom Intuos Pro M Pen eraser", "ERASER", PenToolKind::kEraser},
      {"Wacom Intuos Pro M Pad pad", "PAD", PenToolKind::kNone},
      {"Wacom Intuos Pro M Finger touch", "TOUCH", PenToolKind::kTouch},
      {"HUION Kamvas Pen", nullptr, PenToolKind::kStylus},
      {"Tablet Monitor Pen (0x1234) eraser", nullptr, PenToolKind::kEraser},
      {"Tablet Monitor Pad", nullptr, PenToolKind::kNone},
      {"Logitech USB Optical Mouse", nullptr, PenToolKind::kNone},
      {"Virtual core XTEST pointer", nullptr, PenToolKind::kNone},
      // Pen screens named after their whole sensor, and that sensor's touch half.
      {"Wacom Pen and multitouch sensor Pen", nullptr, PenToolKind::kStylus},
      {"Wacom Pen and multitouch sensor Pen Pen (0x1a2b3c4d)", nullptr, PenToolKind::kStylus},
      {"Wacom TouchScreen Pen", nullptr, PenToolKind::kStylus},
      {"Wacom Pen and multitouch sensor Finger", nullptr, PenToolKind::kTouch},
      {"ELAN Touchscreen", nullptr, PenToolKind::kTouch},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::x11::ToolKindOf(c.name, c.type), c.kind) << c.name;
}

// The capabilities follow from the axis map alone: an axis found turns its flag on, and its upper
// range becomes the maximum, as 1023 does for the wheel.
TEST(X11PenAxes, CapabilitiesOfADeviceWithAndWithoutTilt) {
  const plat::PenDeviceCaps full = plat::x11::CapsOfAxes(plat::x11::MapPenAxes(kTabletAxes, 6), 11);
  EXPECT_EQ(full.device_id, 11);
  EXPECT_EQ(full.pressure_max, 2047);
  EXPECT_EQ(full.tip_button, 1);
  EXPECT_TRUE(full.has_tilt);
  EXPECT_TRUE(full.has_tangential);
  EXPECT_EQ(full.tangential_max, 1023);
  EXPECT_FALSE(full.has_twist);

  const plat::PenDeviceCaps plain = plat::x11::CapsOfAxes(plat::x11::MapPenAxes(kNoTiltAxes, 3), 12);
  EXPECT_FALSE(plain.has_tilt);
  EXPECT_FALSE(plain.has_tangential);
  EXPECT_EQ(plain.pressure_max, 8191);
}

// Both merges go into one state. The second event's only value lies at index 0 of its list but
// belongs to valuator 2, so a value is found by counting set bits and not by valuator number.
TEST(X11PenPackets, SparseValuatorsKeepTheLastValueOfTheOthers) {
  const PenAxisMap map = plat::x11::MapPenAxes(kTabletAxes, 6);
  PenValuatorState state;
  Valuators first;
  first.Set(0, 100).Set(1, 200).Set(2, 1000).Set(3, 0).Set(4, 0).Set(5, 300);
  plat::x11::MergeValuators(state, first.mask, 4, first.values);
  // The next event carries only the pressure.
  Valuators second;
  second.Set(2, 1500);
  plat::x11::MergeValuators(state, second.mask, 4, second.values);

  // The screen position is handed in apart from the valuators, which is why x is 640.25 and not
  // the 100 merged for axis 0. The button bit 1u << 1 is button 1, the tip, hence the expected
  // value 2.
  const PenEvent e = plat::x11::DecodePenPacket(map, state, 640.25, 480.5, 1u << 1, PenToolKind::kStylus, 11, 77);
  EXPECT_EQ(e.kind, plat::PenEventKind::kPacket);
  EXPECT_FLOAT_EQ(e.x, 640.25f);  // positions stay fractional
  EXPECT_FLOAT_EQ(e.y, 480.5f);
  EXPECT_EQ(e.pressure, 1500);
  EXPECT_EQ(e.tangential, 300);
  EXPECT_EQ(e.buttons, 2u);
  EXPECT_EQ(e.inverted, 0);
  EXPECT_EQ(e.device_id, 11);
  EXPECT_EQ(e.time, 77u);
  EXPECT_FLOAT_EQ(e.altitude, 1.0f);  // upright
  EXPECT_FLOAT_EQ(e.azimuth, 0.0f);
}

// An eight-byte mask can name 64 valuators while the state keeps 32, so the merge must neither
// write past its array nor stop counting values properly.
TEST(X11PenPackets, AValuatorBeyondThoseKeptStillTakesItsPlace) {
  PenValuatorState state;
  unsigned char mask[8] = {};
  mask[0] = 0x04;  // valuator 2
  mask[5] = 0x01;  // valuator 40, not kept
  // Bit 1 of byte 5 is valuator 41. The list then reads 5 for valuator 2, 6 for 40 and 7 for 41.
  mask[5] |= 0x02;
  double values[] = {5, 6, 7};
  plat::x11::MergeValuators(state, mask, 8, values);
  EXPECT_EQ(state.value[2], 5);
  // None of the other slots may change; a number wrapped round at 32, for example, would put the 6
  // of valuator 40 into slot 8.
  for (int n = 0; n < plat::x11::kPenMaxValuators; ++n) {
    if (n != 2) {
      EXPECT_EQ(state.value[n], 0) << n;
    }
  }
}

TEST(X11PenPackets, TheEraserIsInvertedAndAPenWithoutTiltStandsUpright) {
  const PenAxisMap map = plat::x11::MapPenAxes(kNoTiltAxes, 3);
  PenValuatorState state;
  Valuators v;
  v.Set(0, 1).Set(1, 2).Set(2, 4000);
  plat::x11::MergeValuators(state, v.mask, 4, v.values);
  // No button is down, so the inverted flag can come only from the eraser kind. Tilt, twist and
  // wheel are missing from this map and must give their resting values.
  const PenEvent e = plat::x11::DecodePenPacket(map, state, 10, 20, 0, PenToolKind::kEraser, 12, 0);
  EXPECT_EQ(e.inverted, 1);
  EXPECT_EQ(e.pressure, 4000);
  EXPECT_FLOAT_EQ(e.altitude, 1.0f);
  EXPECT_FLOAT_EQ(e.azimuth, 0.0f);
  EXPECT_FLOAT_EQ(e.twist, 0.0f);
  EXPECT_FLOAT_EQ(e.tangential, 0.0f);
}

// Altitude counts quarter turns, so 45 degrees gives 0.5. Azimuth starts at -y, up the screen, and
// grows clockwise: +x is 0.25, +y is 0.5 and -x is 0.75.
TEST(X11PenPackets, TiltBecomesAltitudeAndAzimuth) {
  struct Case {
    double tx, ty;
    float altitude, azimuth;
  } cases[] = {
      {0, 0, 1.0f, 0.0f},
      {45, 0, 0.5f, 0.25f},   // leaning towards +x
      {0, 45, 0.5f, 0.5f},    // towards +y (down the screen)
      {-45, 0, 0.5f, 0.75f},
      {0, -45, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    float altitude = 0;
    float azimuth = 0;
    plat::x11::TiltToOrientation(c.tx, c.ty, altitude, azimuth);
    EXPECT_NEAR(altitude, c.altitude, 1e-4) << c.tx << "," << c.ty;
    // Adding a turn and taking the remainder makes equal directions compare equal, so -0.25 and
    // 0.75 both pass for a lean towards -x.
    EXPECT_NEAR(std::fmod(azimuth + 1.0f, 1.0f), c.azimuth, 1e-4) << c.tx << "," << c.ty;
  }
  // Lying flat or nonsense stays finite and in range.
  float altitude = 0;
  float azimuth = 0;
  // The tangent has no finite value at 90 degrees, so both tilts at once try the limit; the
  // altitude has to end just at or above 0.
  plat::x11::TiltToOrientation(90, 90, altitude, azimuth);
  EXPECT_GE(altitude, 0.0f);
  EXPECT_LT(altitude, 0.01f);
  // A tilt that is not a number is read as an upright pen.
  plat::x11::TiltToOrientation(NAN, 0, altitude, azimuth);
  EXPECT_FLOAT_EQ(altitude, 1.0f);
}

// "Abs Rz" is a second label for the twist axis, beside "Abs Rotation Z". The state is filled
// directly, without a merge, and 90 in a range of 0 to 360 is a quarter turn, 0.25.
TEST(X11PenPackets, TwistIsATurnOfTheAxisRange) {
  const PenAxisInfo axes[] = {{"Abs X", 0, 0, 100}, {"Abs Y", 1, 0, 100}, {"Abs Pressure", 2, 0, 1023},
                              {"Abs Rz", 3, 0, 360}};
  const PenAxisMap map = plat::x11::MapPenAxes(axes, 4);
  PenValuatorState state;
  state.value[3] = 90;
  EXPECT_FLOAT_EQ(plat::x11::DecodePenPacket(map, state, 0, 0, 0, PenToolKind::kStylus, 1, 0).twist, 0.25f);
}

TEST(X11PenPackets, SerialIdsNeedFiveValues) {
  plat::x11::PenSerialIds ids;
  // The current serial is at index 3 and the current tool at index 4; the values before them
  // belong to the tablet and the previous tool.
  const int32_t near[] = {0x357, 0, 0, 0x1A2B3C, 0x802};
  ASSERT_TRUE(plat::x11::DecodeSerialIds(near, 5, ids));
  EXPECT_EQ(ids.serial, 0x1A2B3C);
  EXPECT_EQ(ids.tool, 0x802);
  // Four values end before the tool, so they are refused even though the serial is there. A null
  // list is refused whatever count comes with it.
  EXPECT_FALSE(plat::x11::DecodeSerialIds(near, 4, ids));
  EXPECT_FALSE(plat::x11::DecodeSerialIds(nullptr, 5, ids));
}

// A serial counts only when the whole "(0x...)" is well formed: digits of either case are read,
// while an empty number, a stray letter, a missing bracket or nine digits give 0, the same answer
// as a name without a serial.
TEST(X11PenAxes, SerialsFromDeviceNames) {
  struct Case {
    const char* name;
    int32_t serial;
  } cases[] = {
      {"Wacom Intuos S Pen (0x1a2b3c4d)", 0x1A2B3C4D},
      {"Wacom Intuos S Eraser (0xCAFE)", 0xCAFE},
      {"Wacom Intuos S Pen", 0},
      {"Pen (0x)", 0},
      {"Pen (0x123456789)", 0},  // more than 32 bits
      {"Pen (0x12g4)", 0},
      {"Pen (0x1234", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::x11::SerialFromDeviceName(c.name), c.serial) << (c.name ? c.name : "null");
}

}  // namespace
