/*
 * Keeps the RGB and HLS halves of a colour record in step: a setter limits its input to 0..1,
 * stores one form and derives the other. Where a colour does not determine hue or saturation, the
 * values already in the record stay, so the result of SetColourRGB depends on what was set before
 * and the record must be initialised first.
 */
#include "framework/core/colour_record.h"

#include <cmath>

#include "framework/core/colour_space.h"

namespace {

float Unit(float v) {
  if (v <= 0.0f) return 0.0f;
  if (v >= 1.0f) return 1.0f;
  return v;
}

uint32_t PackChannel(float v) {
  // With the default rounding mode halves go to the even neighbour. The mask keeps an out-of-range
  // value from spilling into the next channel, but it wraps and does not saturate: 2.0 gives 510,
  // which packs as 254.
  return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(static_cast<double>(v) * 255.0))) & 0xFFu;
}

}  // namespace

void InitFloatColour(ColourRecord& record) { record = ColourRecord{}; }

void SetColourRGB(ColourRecord& record, float red, float green, float blue) {
  record.red = Unit(red);
  record.green = Unit(green);
  record.blue = Unit(blue);
  // Greys must not reach RGBToHLS, which answers hue 0 and saturation 0 for them and would wipe
  // the remembered values. The test uses the limited channels, so 1.5, 1.5, 1.5 counts as white.
  if (record.red != record.green || record.green != record.blue) {
    RGBToHLS(record.red, record.green, record.blue, &record.hue, &record.lightness, &record.saturation);
    return;
  }
  // A grey keeps its hue; black and white keep their saturation too.
  record.lightness = record.red;
  if (record.red > 0.0f && record.red < 1.0f) record.saturation = 0.0f;
}

void SetColourFromARGB(ColourRecord& record, uint32_t argb) {
  record.alpha = Unit(static_cast<float>(argb >> 24) / 255.0f);
  SetColourRGB(record, static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
               static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f);
}

void SetColourHLS(ColourRecord& record, float hue, float lightness, float saturation) {
  record.hue = Unit(hue);
  record.lightness = Unit(lightness);
  record.saturation = Unit(saturation);
  // In these cases every hue gives the same grey, so RGB is just the lightness. Hue and saturation
  // stay stored as given: 0.3, 1.0, 0.8 is white that still remembers saturation 0.8.
  if (record.saturation == 0.0f || record.lightness == 0.0f || record.lightness == 1.0f) {
    record.red = record.green = record.blue = record.lightness;
    return;
  }
  HLSToRGB(record.hue, record.lightness, record.saturation, &record.red, &record.green, &record.blue);
}

ColourHLS GetColourHLS(const ColourRecord& record) { return {record.hue, record.lightness, record.saturation}; }

uint32_t ColourToARGB(const ColourRecord& record) {
  return (PackChannel(record.alpha) << 24) | (PackChannel(record.red) << 16) | (PackChannel(record.green) << 8) |
         PackChannel(record.blue);
}

uint32_t ColourRecordToARGB(const ColourRecord& record) { return ColourToARGB(record); }
