#pragma once
// The tables every airbrush and clone brush sprays from, program-wide: the
// falloff of the soft spray by squared distance, the acceptance profile of
// the spatter droplets by distance and the eight droplet stamps. They follow
// the hardness and spatter in force, which pressure may change at every
// step, so the costly parts are made once and kept: the Gaussian under the
// falloff (its 40000 exponentials) and the blob shapes of the stamps. What a
// new hardness or spatter changes is derived from them by value, without an
// exponential per entry, and only when the value differs from the one the
// tables were last derived for.
//
// Main thread only: the tables are derived at the start of a step, before
// its band workers read them, and only one spraying tool paints at a time.
#include <cstdint>

#include "framework/core/result_codes.h"
#include "framework/imaging/image_depths.h"

inline constexpr int32_t kSprayFalloffEntries = 40000;
inline constexpr int32_t kSpatterProfileEntries = 200;
inline constexpr int32_t kDropletStampCount = 8;
inline constexpr int32_t kDropletStampSide = 18;

// Indexed by the rounded squared distance from the spray's centre in units
// where the radius is sqrt(39999) (about 200).
extern float SprayFalloffTable[kSprayFalloffEntries];
// The smallest entry of SprayFalloffTable, which the spray subtracts from
// every entry so that its edge reaches nothing.
extern float SprayFalloffFloor;
// The acceptance probability of a droplet by its rounded distance from the
// centre in units where the radius is 199.
extern float SpatterProfileTable[kSpatterProfileEntries];
// 18 x 18 droplet shapes; without pixels until the first tables are built.
extern CImage16 DropletStamps[kDropletStampCount];

// What the tables were last derived for; a hardness and spatter of -1000
// before the first step, so that it always derives them.
struct SprayTableKey {
  float hardness = -1000.0f;
  float spatter = -1000.0f;
  int32_t toolId = 0;
};
extern SprayTableKey SprayTablesKey;

// The airbrush's tables for a hardness and spatter in force (0..1): the
// falloff, a soft Gaussian biased outward by the spatter and lowered by it
// (nothing at all at spatter 1), for a new spatter or after another tool's
// falloff; the stamps and the profile for a new hardness, only while there
// is spatter to spray them (the key's hardness is the one they were made
// for). The key takes the values whatever a stamp's sizing answered.
void PrepareAirbrushSprayTables(float hardness, float spatter, int32_t toolId);
// The clone brush's falloff, the plain Gaussian, unless the tables are
// already its own; the cached hardness and spatter stay.
void PrepareCloneSprayTable(int32_t toolId);
// The eight stamps from the kept blob shapes, each pixel shaped by the
// hardness (harder: a steeper rim). 5 when a stamp cannot be sized; the
// stamps before it are made.
ResultCode BuildDropletStamps(float hardness);
// Frees the stamps' pixels (the program's end; a later build makes them
// again).
void FreeDropletStamps();
// The Gaussian exp(-e^2 / 2), e = 3.5 sqrt(i) / sqrt(39999), made on first
// use and kept.
const float* SprayGaussian();
