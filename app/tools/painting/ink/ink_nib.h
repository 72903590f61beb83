// The round nib's rim: the coverage of a cell between the nib's solid core and
// its bounding circle, where the ellipse's radius depends on the cell's angle.
#ifndef TINTORA_APP_TOOLS_PAINTING_INK_INK_NIB_H
#define TINTORA_APP_TOOLS_PAINTING_INK_INK_NIB_H

#include <cstdint>

// The ellipse has radius t at angle 0 and b a quarter turn on; angle turns it.
struct RoundNib {
  float b2 = 0.0f;
  float t2 = 0.0f;
  float angle = 0.0f;
  float intensity = 0.0f;
  int32_t antialias = 1;
  // For the bound below: the angle's cosine and sine, and how far apart
  // (relatively) the looked-up radius and the exact one may lie. 0 spread
  // turns the bound off.
  double cosine = 0.0;
  double sine = 0.0;
  double spread = 0.0;
  // Beyond outside no cell is covered, up to solid every cell whole; a circle
  // has its radius between low and high every way round.
  float outside = 0.0f;
  float solid = -1.0f;
  int32_t circle = 0;
  float low = 0.0f;
  float high = -1.0f;
};

RoundNib MakeRoundNib(float b, float t, float angle, float intensity, int32_t antialias);

// The coverage of a rim cell at (dx, dy) from the centre (d2 = dx * dx +
// dy * dy, in floats): the radius by the cell's angle and the sine table.
float RimCoverage(const RoundNib& nib, float dx, float dy, float d2);

// The same coverage once rounded to even. The radius from the exact angle,
// widened by every rounding of the table form, bounds the table's radius;
// where the coverages at both bounds round alike, that is the answer, and
// only the cells it leaves open take the angle and the table.
float RimCoverageBounded(const RoundNib& nib, float dx, float dy, float d2);

#endif  // TINTORA_APP_TOOLS_PAINTING_INK_INK_NIB_H
