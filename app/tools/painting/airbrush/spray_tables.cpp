// The airbrush's shared tables and the droplet stamps.
#include "app/tools/painting/airbrush/spray_tables.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/canvas/soft_falloff_table.h"
#include "framework/core/geometry.h"
#include "framework/core/random_gen.h"
#include "framework/imaging/pixel_navigator.h"

float SprayFalloffTable[kSprayFalloffEntries];
float SprayFalloffFloor = 0.0f;
float SpatterProfileTable[kSpatterProfileEntries];
CImage16 DropletStamps[kDropletStampCount];
SprayTableKey SprayTablesKey;

namespace {

constexpr int32_t kStampPixels = kDropletStampSide * kDropletStampSide;
constexpr double kTwoPi = 6.283185307179586;

float gaussian[kSprayFalloffEntries];
bool gaussianMade = false;

// The stamps' blobs summed, before the hardness shapes them, and the largest
// of each stamp's pixels.
struct BlobShapes {
  uint16_t pixels[kDropletStampCount][kStampPixels] = {};
  uint16_t largest[kDropletStampCount] = {};
  bool made = false;
};
BlobShapes blobs;

int32_t Round(double v) { return RoundToEven(v); }

// The blobs of the eight stamps: a round core and three to six smaller blobs
// around it, each a soft disc. Drawn from a generator seeded as a new tool's,
// so that every run of the program sprays the same droplets and no stroke's
// own random numbers are spent on them.
void MakeBlobShapes() {
  RandomGen random;
  random.Seed(0, 0);
  for (int32_t k = 0; k < kDropletStampCount; ++k) {
    uint16_t* pixels = blobs.pixels[k];
    const int32_t n = Round(4.0 + 3.0 * random.NextFloat());
    for (int32_t i = 0; i < n; ++i) {
      double cx = 8.5;
      double cy = 8.5;
      double radius = 0.0;
      if (i == 0) {
        radius = (0.2 * random.NextFloat() + 0.8) * 18.0 * 0.35;
      } else {
        const double alpha = random.NextFloat() / n + kTwoPi * i / n;
        radius = 3.0 * random.NextFloat() + 4.0;
        cx = 8.5 + (0.4 * random.NextFloat() + 0.6) * (9.0 - radius) * std::sin(alpha);
        cy = 8.5 + (0.4 * random.NextFloat() + 0.6) * (9.0 - radius) * std::cos(alpha);
      }
      const int32_t x0 = std::max(static_cast<int32_t>(cx - radius - 1.0), 0);
      const int32_t x1 = std::min(static_cast<int32_t>(cx + radius + 2.0), kDropletStampSide);
      const int32_t y0 = std::max(static_cast<int32_t>(cy - radius - 1.0), 0);
      const int32_t y1 = std::min(static_cast<int32_t>(cy + radius + 2.0), kDropletStampSide);
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const double u = (cx - x) / radius;
          const double v = (cy - y) / radius;
          const double e = u * u + v * v;
          if (!(e < 1.0)) continue;
          const int32_t add = Round(20000.0 * SoftFalloffTable[Round(9999.0 * e)]);
          uint16_t& p = pixels[y * kDropletStampSide + x];
          p = static_cast<uint16_t>(std::min(p + add, 65535));
        }
      }
    }
    blobs.largest[k] = *std::max_element(pixels, pixels + kStampPixels);
  }
  blobs.made = true;
}

void DeriveFalloff(float spatter) {
  const float* g = SprayGaussian();
  if (spatter == 1.0f) {
    std::fill(std::begin(SprayFalloffTable), std::end(SprayFalloffTable), 0.0f);
    SprayFalloffFloor = 0.0f;
    return;
  }
  const float k = 1.0f / (0.5f - spatter / 2.0f) - 2.0f;
  const float lowered = 1.0f - 0.8f * spatter;
  float floor = 1000.0f;
  for (int32_t i = 0; i < kSprayFalloffEntries; ++i) {
    const float entry = g[i] / (k * (1.0f - g[i]) + 1.0f) * lowered;
    SprayFalloffTable[i] = entry;
    floor = std::min(floor, entry);
  }
  SprayFalloffFloor = floor;
}

void DeriveSpatterProfile(float hardness) {
  const double f = 0.8 * hardness;
  const double root = std::sqrt(39999.0);
  const double reach = f * root;
  for (int32_t i = 0; i < kSpatterProfileEntries; ++i) {
    if (i <= reach) {
      SpatterProfileTable[i] = 1.0f;
      continue;
    }
    const double m = 3.5 * (i - reach) / ((1.0 - f) * root);
    SpatterProfileTable[i] = static_cast<float>(std::exp(-m * m / 2.0));
  }
}

}  // namespace

const float* SprayGaussian() {
  if (!gaussianMade) {
    const double root = std::sqrt(39999.0);
    for (int32_t i = 0; i < kSprayFalloffEntries; ++i) {
      const double e = 3.5 * std::sqrt(static_cast<double>(i)) / root;
      gaussian[i] = static_cast<float>(std::exp(-e * e / 2.0));
    }
    gaussianMade = true;
  }
  return gaussian;
}

ResultCode BuildDropletStamps(float hardness) {
  if (!blobs.made) MakeBlobShapes();
  const double h = 1.0 / (0.5 - hardness / 4.0) - 2.0;
  for (int32_t k = 0; k < kDropletStampCount; ++k) {
    CImage16& stamp = DropletStamps[k];
    if (stamp.GetPixels() == nullptr || stamp.GetWidth() != kDropletStampSide ||
        stamp.GetHeight() != kDropletStampSide) {
      const ResultCode sized = stamp.Resize(kDropletStampSide, kDropletStampSide);
      if (sized != kResultSuccess) return sized;
      if (stamp.GetPixels() == nullptr) return kResultOutOfMemory;
    }
    CImNav16 nav(&stamp);
    const uint16_t* shape = blobs.pixels[k];
    const double largest = blobs.largest[k];
    for (int32_t y = 0; y < kDropletStampSide; ++y) {
      uint16_t* row = nav.GetRow(y);
      for (int32_t x = 0; x < kDropletStampSide; ++x) {
        const uint16_t v = shape[y * kDropletStampSide + x];
        if (v == 0) {
          row[x] = 0;
          continue;
        }
        const double w = v / largest;
        const double q = (1.0 - 2.0 * w) * h;
        const double t = w < 0.5 ? w / (q + 1.0) : (q - w) / (q - 1.0);
        row[x] = static_cast<uint16_t>(std::clamp(Round(65535.0 * t), 0, 65535));
      }
    }
  }
  return kResultSuccess;
}

void FreeDropletStamps() {
  for (CImage16& stamp : DropletStamps) stamp.FreePixels();
}

void PrepareAirbrushSprayTables(float hardness, float spatter, int32_t toolId) {
  SprayTableKey& key = SprayTablesKey;
  if (spatter != key.spatter || toolId != key.toolId) DeriveFalloff(spatter);
  key.spatter = spatter;
  key.toolId = toolId;
  // The stamps and the profile serve the droplets alone: without spatter
  // they wait for a step that sprays droplets, so a hardness that pressure
  // moves at every step costs nothing then.
  if (spatter <= 0.0f || hardness == key.hardness) return;
  // A stamp that cannot be had only takes the droplets away: the soft spray
  // still paints.
  (void)BuildDropletStamps(hardness);
  DeriveSpatterProfile(hardness);
  key.hardness = hardness;
}

void PrepareCloneSprayTable(int32_t toolId) {
  if (SprayTablesKey.toolId == toolId) return;
  const float* g = SprayGaussian();
  float floor = 1000.0f;
  for (int32_t i = 0; i < kSprayFalloffEntries; ++i) {
    SprayFalloffTable[i] = g[i];
    floor = std::min(floor, g[i]);
  }
  SprayFalloffFloor = floor;
  SprayTablesKey.toolId = toolId;
}
