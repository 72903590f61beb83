#pragma once
// How wet paint mixes with the paint already on the canvas. Two forms, chosen
// by the program-wide switch PigmentMixing: the plain form mixes like light
// (straight-alpha over in a luma-chroma space); the pigment form mixes like
// paint: hues close together blend along the hue wheel, hues two or more
// sixths apart take their result from a small table of pigment mix colours
// (yellow and blue give green, red and cyan a grey).
//
// The tools call these from their worker items; the switch, the colours and the
// table are only read there and are replaced on the main thread between strokes.
#include <cstdint>

#include "app/cells/paint_cell.h"
#include "framework/imaging/pixel.h"

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  static Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  static Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  static Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  // By multiplying with the reciprocal.
  static Vec3 Divide(Vec3 a, float d) { return Scale(a, 1.0f / d); }
  // a + (b - a) x t.
  static Vec3 Lerp(Vec3 a, float t, Vec3 b) { return Add(a, Scale(Sub(b, a), t)); }
};

// The red, green and blue of a colour divided by 255.
Vec3 ColourToVec3(CPixel colour);
// Luma and chroma of channels 0..255.
Vec3 RGBToYCbCr(Vec3 rgb);
Vec3 YCbCrToRGB(Vec3 ycc);
float Max3(float a, float b, float c);
float Min3(float a, float b, float c);

// 0: the plain form (the default), else the pigment form.
extern int32_t PigmentMixing;
// The nine pigment mix colours of the table.
extern CPixel PigmentColours[9];

// One per hue sector (0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta): the
// mix colours with the sectors 2, 3 and 4 steps ahead and the sector's pure colour.
struct PigmentRecord {
  Vec3 mix2;
  Vec3 mix3;
  Vec3 mix4;
  Vec3 pure;
};
extern PigmentRecord PigmentRecords[6];

// At start-up: the plain form and the default colours.
void InitPaintMixing();
void BuildPigmentTable(const CPixel colours[9]);

// B is the paint already there, C the paint added.
CPixel* MixPaintColours(CPixel* out, CPixel existing, CPixel added);
// A moved toward B by t (0..1).
CPixel* LerpPaintColours(CPixel* out, CPixel a, CPixel b, float t);
// Lays paint over the cell; value is the 7-bit gloss value's target, last the
// metal byte's. The cell's flag is always kept.
void ApplyPaintToCell(CPaintCell* cell, CPixel paint, uint32_t value, uint32_t last);
// Moves a cell toward another by t: colour, height, gloss value and metal.
void LerpColourRecord(CPaintCell* cell, const CPaintCell& other, float t);
// The same worked through every time, even for a cell that cannot change.
void MixColourRecord(CPaintCell* cell, const CPaintCell& other, float t);
// As LerpColourRecord, but thin paint takes less of the colour of thick paint.
void BlendCellsByThickness(CPaintCell* cell, const CPaintCell& other, float t);
// Lays the deposit over the base, then moves the result toward the target by t.
CPixel* DepositAndLerp(CPixel* out, CPixel base, CPixel deposit, CPixel target, float t);
