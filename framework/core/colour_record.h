#pragma once
// A colour as floats, keeping both its RGB and its HLS description so that hue
// and saturation survive a trip through grey, black or white. Stored colours are
// packed to 0xAARRGGBB.
#include <cstdint>

struct ColourRecord {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float hue = 0.0f;  // 0 to 1, a full turn
  float lightness = 0.0f;
  float saturation = 0.0f;
  float alpha = 1.0f;
};

// The paint colours: a primary and a secondary colour and the metallic value
// (0 to 1). The backbone holds the program's, every stylus state its own, and
// the painting file carries them.
struct ColourState {
  ColourRecord primary;
  ColourRecord secondary;
  float metallic = 0.0f;
};

struct ColourHLS {
  float hue;
  float lightness;
  float saturation;
};

void InitFloatColour(ColourRecord& record);
void SetColourRGB(ColourRecord& record, float red, float green, float blue);
void SetColourFromARGB(ColourRecord& record, uint32_t argb);
void SetColourHLS(ColourRecord& record, float hue, float lightness, float saturation);
ColourHLS GetColourHLS(const ColourRecord& record);
uint32_t ColourToARGB(const ColourRecord& record);
uint32_t ColourRecordToARGB(const ColourRecord& record);
