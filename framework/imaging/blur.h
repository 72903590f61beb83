#pragma once
// The program's one smoothing filter. It blurs, in place, 16-bit sample lanes
// of the area a navigator addresses, at any real radius, with integer
// arithmetic only. It knows nothing of colour or alpha: callers pack what
// they want smoothed into 16-bit lanes (alpha x 257 in the low half of a
// 32-bit pixel, premultiplied colour in both halves, ...) and unpack after.
//
// Lanes: a 16-bit image holds one sample a pixel; a 32-bit pixel holds two
// independent lanes, bits 0-15 and bits 16-31. Lanes are never mixed, and a
// lane that is not being blurred is written back bit for bit.
//
// The filter is separable: every row of the area, then every column. Along a
// line it is a triangle filter built from [1, 2, 1]/4 stages at spacings
// 1, 2, 4, ..., plus one weighted stage that blends toward the next wider
// level, so the result changes continuously with the radius. The ends of a
// line repeat its first and last samples; only samples inside the area are
// read or written.
//
// Large areas are split into bands of rows, then of columns, that run on the
// work pool; the pixels are the same however the work is split. The band
// records are shared by the whole program, so only one blur may run at a time.
//
// The blurs answer 1 when done and 0 on failure (not result codes).
#include <cstdint>

#include "framework/core/array.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

// One band of a threaded pass.
struct BlurJobRecord {
  CImNavBase* navigator;  // not owned
  int32_t firstLine;
  int32_t lineCount;
  float level;
  int32_t direction;  // 1: a run of rows; 0: a run of columns
};

// The band records of every blur, sized to the band count of a threaded blur
// and overwritten pass by pass; freed at exit.
extern vCArray<BlurJobRecord> g_blurJobRecords;

// The one sample of every pixel. 0 for a null or invalid navigator (tested
// first) and for a navigator that is not over 2-byte pixels; 1 with nothing
// changed for a radius below 1e-6 (or not a number); 0 when the band records
// cannot be sized; else 1.
int32_t BlurNav16(CImNav16* navigator, float radius);

// BlurNav16's two passes on their own: along every row of the area, and
// along every column. BlurNav16 is the first followed by the second, so a
// caller that needs the rows over one part of an area and the columns over
// another can run them on two navigators. Answers as BlurNav16's.
int32_t BlurNav16Rows(CImNav16* navigator, float radius);
int32_t BlurNav16Columns(CImNav16* navigator, float radius);

// How far along a line a sample travels in one pass at the radius: a
// pixel's result depends on no sample further than this from it, and on
// the line's ends only when one of them is within this distance. 0 for a
// radius that blurs nothing.
int32_t BlurReach(float radius);

// One half of every 32-bit pixel: the low half for high == 0, else the high
// half; the other half stays exactly as it was. 1 with nothing changed for a
// radius below 1e-6 (tested first); 0 for a null or invalid navigator or one
// not over 4-byte pixels; 0 when the band records cannot be sized; else 1.
int32_t BlurNav32(CImNav* navigator, float radius, int32_t high);

// Both halves of every 32-bit pixel, each on its own. Results as BlurNav32's.
int32_t BlurNav32Both(CImNav* navigator, float radius);

// The whole image as BlurNav16. 0 for a null image, one without pixels or
// one whose navigator is invalid; else BlurNav16's answer.
int32_t BlurImage16(CImage16* image, float radius);

// The whole image as BlurNav32. 0 for a null image or one whose navigator is
// invalid; else BlurNav32's answer.
int32_t BlurImage32(CImage* image, float radius, int32_t high);
