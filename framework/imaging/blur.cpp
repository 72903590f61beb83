#include "framework/imaging/blur.h"

#include <algorithm>
#include <cmath>

#include "framework/core/job_group.h"
#include "framework/imaging/bands.h"
#include "framework/imaging/blur_simd.h"
#include "framework/imaging/row_targets.h"

vCArray<BlurJobRecord> g_blurJobRecords;

namespace {

constexpr float kMinimumRadius = 1e-6f;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
constexpr int64_t kMaxBands = 16;
// Bands of a threaded pass are never thinner than this many lines.
constexpr int32_t kMinBandLines = 4;
// Areas smaller than this in either direction are not worth splitting.
constexpr int32_t kMinThreadedSide = 8;
// Nor are areas of fewer cells than this: a cell of a blur pass costs a few
// additions, far less than a dab's, so the bands pay only from many more
// cells than a stroke's piece needs.
constexpr int64_t kLeastBandedBlurCells = 16 * kLeastBandedCells;
constexpr uint32_t kFullWeight = 0x10000;
// Which of the two passes a blur runs.
constexpr int32_t kRowPass = 1;
constexpr int32_t kColumnPass = 2;
constexpr int32_t kBothPasses = kRowPass | kColumnPass;

// The widest spacing of the filter and the weight (0 to 65536) of the stage
// at that spacing.
struct Spacing {
  uint32_t top;
  uint32_t weight;
};

// log2(r) + 1 from radius 1 up; below 1 the level runs from 0 to 1, so that
// small radii still blend in from no blur at all.
float LevelOfRadius(float radius) {
  const float r = radius >= 1.0f ? radius : 0.5f * radius + 0.5f;
  return static_cast<float>(std::log(static_cast<double>(r))) / 0.6931472f + 1.0f;
}

Spacing SpacingOfLevel(float level) {
  if (!(level > 0.0f)) return {1, 0};
  // Any spacing from 2^31 up is wider than the longest line and is halved
  // back to the line's length, with the full weight, whatever the fraction.
  if (!(level < 31.0f)) return {1u << 31, kFullWeight};
  const auto whole = static_cast<int32_t>(level);
  const float fraction = level - static_cast<float>(whole);
  return {1u << whole, static_cast<uint32_t>(static_cast<double>(fraction) * 65536.0)};
}

// Lane layouts: how a pixel splits into the 16-bit values that are filtered,
// and how the filtered values go back into the pixel.
struct Samples16 {
  using Pixel = uint16_t;
  static constexpr BlurLanes kSet = BlurLanes::kSamples16;
  static constexpr int kLanes = 1;
  static void Split(Pixel pixel, uint32_t* lanes) { lanes[0] = pixel; }
  static Pixel Join(Pixel, const uint32_t* lanes) { return static_cast<Pixel>(lanes[0]); }
};

struct LowHalf32 {
  using Pixel = uint32_t;
  static constexpr BlurLanes kSet = BlurLanes::kLowHalf32;
  static constexpr int kLanes = 1;
  static void Split(Pixel pixel, uint32_t* lanes) { lanes[0] = pixel & 0xFFFFu; }
  static Pixel Join(Pixel old, const uint32_t* lanes) { return (old & 0xFFFF0000u) | lanes[0]; }
};

struct HighHalf32 {
  using Pixel = uint32_t;
  static constexpr BlurLanes kSet = BlurLanes::kHighHalf32;
  static constexpr int kLanes = 1;
  static void Split(Pixel pixel, uint32_t* lanes) { lanes[0] = pixel >> 16; }
  static Pixel Join(Pixel old, const uint32_t* lanes) { return (old & 0xFFFFu) | (lanes[0] << 16); }
};

struct BothHalves32 {
  using Pixel = uint32_t;
  static constexpr BlurLanes kSet = BlurLanes::kBothHalves32;
  static constexpr int kLanes = 2;
  static void Split(Pixel pixel, uint32_t* lanes) {
    lanes[0] = pixel & 0xFFFFu;
    lanes[1] = pixel >> 16;
  }
  static Pixel Join(Pixel, const uint32_t* lanes) { return lanes[0] | (lanes[1] << 16); }
};

// kColumns adjacent lines filtered side by side: element i of the group is
// the kColumns pixels at base + i x step. An element is read as its pixels
// and their lanes; it is written from the lanes and the pixels it was read
// as, so that lanes not filtered go back as they were.
template <class Layout, int kColumns>
class LineGroup {
 public:
  using Pixel = typename Layout::Pixel;
  static constexpr int kPixels = kColumns;
  static constexpr int kLanes = Layout::kLanes * kColumns;

  LineGroup(Pixel* base, intptr_t step) : base_(base), step_(step) {}

  void Load(int32_t i, Pixel* pixels, uint32_t* lanes) const {
    const Pixel* p = base_ + static_cast<intptr_t>(i) * step_;
    for (int c = 0; c < kColumns; ++c) {
      pixels[c] = p[c];
      Layout::Split(pixels[c], lanes + c * Layout::kLanes);
    }
  }
  void Load(int32_t i, uint32_t* lanes) const {
    Pixel pixels[kColumns];
    Load(i, pixels, lanes);
  }
  void Store(int32_t i, const Pixel* pixels, const uint32_t* lanes) const {
    Pixel* p = base_ + static_cast<intptr_t>(i) * step_;
    for (int c = 0; c < kColumns; ++c) p[c] = Layout::Join(pixels[c], lanes + c * Layout::kLanes);
  }

 private:
  Pixel* base_;
  intptr_t step_;
};

// One stage: every element becomes combine(p, c, q) of itself and the
// elements spacing before and after it, all as they were before the stage;
// beyond the ends stand the line's values from before the whole pass. The
// elements are walked in spacing interleaved runs, so one element held back
// per run is all the stage needs to work in place.
template <class Group, class Combine>
void Stage(const Group& group, int32_t n, int32_t spacing, const uint32_t* first, const uint32_t* last,
           Combine combine) {
  constexpr int kLanes = Group::kLanes;
  using Pixel = typename Group::Pixel;
  for (int32_t start = 0; start < spacing; ++start) {
    uint32_t before[kLanes];
    uint32_t centre[kLanes];
    uint32_t after[kLanes];
    uint32_t out[kLanes];
    Pixel centrePixels[Group::kPixels];
    Pixel afterPixels[Group::kPixels];
    for (int l = 0; l < kLanes; ++l) before[l] = first[l];
    group.Load(start, centrePixels, centre);
    int32_t i = start;
    while (spacing < n - i) {
      group.Load(i + spacing, afterPixels, after);
      for (int l = 0; l < kLanes; ++l) out[l] = combine(before[l], centre[l], after[l]);
      group.Store(i, centrePixels, out);
      for (int l = 0; l < kLanes; ++l) {
        before[l] = centre[l];
        centre[l] = after[l];
      }
      for (int c = 0; c < Group::kPixels; ++c) centrePixels[c] = afterPixels[c];
      i += spacing;
    }
    for (int l = 0; l < kLanes; ++l) out[l] = combine(before[l], centre[l], last[l]);
    group.Store(i, centrePixels, out);
  }
}

// The line filter over n elements in place. rounding is 2 for rows and 0 for
// columns.
template <class Group>
void BlurLine(const Group& group, int32_t n, Spacing spacing, uint32_t rounding) {
  if (n <= 0) return;
  uint32_t top = spacing.top;
  uint32_t weight = spacing.weight;
  while (top > static_cast<uint32_t>(n)) {
    top >>= 1;
    weight = kFullWeight;
  }
  uint32_t first[Group::kLanes];
  uint32_t last[Group::kLanes];
  group.Load(0, first);
  group.Load(n - 1, last);

  const uint32_t side = weight >> 2;
  // With no side weight the stage leaves every value as it is.
  if (side != 0) {
    const uint32_t middle = kFullWeight - 2 * side;
    Stage(group, n, static_cast<int32_t>(top), first, last,
          [side, middle](uint32_t p, uint32_t c, uint32_t q) { return (side * (p + q) + middle * c) >> 16; });
  }
  for (uint32_t s = top >> 1; s >= 1; s >>= 1) {
    Stage(group, n, static_cast<int32_t>(s), first, last,
          [rounding](uint32_t p, uint32_t c, uint32_t q) { return (p + 2 * c + q + rounding) >> 2; });
  }
}

template <class Layout>
typename Layout::Pixel* AreaOrigin(const CImNavBase& navigator) {
  return static_cast<typename Layout::Pixel*>(navigator.GetRowPointer());
}

// Rows from first up to end of the area. The vector forms give the same
// samples as the plain one; without their scratch rows the plain one runs.
template <class Layout>
void BlurRows(const CImNavBase& navigator, int32_t first, int32_t end, Spacing spacing) {
  typename Layout::Pixel* origin = AreaOrigin<Layout>(navigator);
  const intptr_t stride = navigator.GetStride();
  const int32_t width = navigator.GetWidth();
  const BlurSpacing vector_spacing{spacing.top, spacing.weight};
  switch (CurrentRowTarget()) {
    case kRowAvx512:
      if (BlurRowsAvx512(Layout::kSet, origin, stride, width, first, end, vector_spacing)) return;
      break;
    case kRowAvx2:
      if (BlurRowsAvx2(Layout::kSet, origin, stride, width, first, end, vector_spacing)) return;
      break;
    default: break;
  }
  for (int32_t y = first; y < end; ++y) {
    BlurLine(LineGroup<Layout, 1>(origin + y * stride, 1), width, spacing, 2);
  }
}

// Columns from first up to end: a vector of columns at a time in the vector
// forms, then four at a time while four fit.
template <class Layout>
void BlurColumns(const CImNavBase& navigator, int32_t first, int32_t end, Spacing spacing) {
  typename Layout::Pixel* origin = AreaOrigin<Layout>(navigator);
  const intptr_t stride = navigator.GetStride();
  const int32_t height = navigator.GetHeight();
  int32_t x = first;
  const BlurSpacing vector_spacing{spacing.top, spacing.weight};
  switch (CurrentRowTarget()) {
    case kRowAvx512: x = BlurColumnsAvx512(Layout::kSet, origin, stride, height, first, end, vector_spacing); break;
    case kRowAvx2: x = BlurColumnsAvx2(Layout::kSet, origin, stride, height, first, end, vector_spacing); break;
    default: break;
  }
  for (; end - x >= 4; x += 4) BlurLine(LineGroup<Layout, 4>(origin + x, stride), height, spacing, 0);
  for (; x < end; ++x) BlurLine(LineGroup<Layout, 1>(origin + x, stride), height, spacing, 0);
}

template <class Layout>
ResultCode BlurBandJob(void* argument) {
  const auto* record = static_cast<const BlurJobRecord*>(argument);
  const CImNavBase& navigator = *record->navigator;
  const Spacing spacing = SpacingOfLevel(record->level);
  const int32_t first = record->firstLine;
  if (record->direction != 0) {
    const int32_t end = first + std::min(record->lineCount, navigator.GetHeight() - first);
    BlurRows<Layout>(navigator, first, end, spacing);
  } else {
    const int32_t end = first + std::min(record->lineCount, navigator.GetWidth() - first);
    BlurColumns<Layout>(navigator, first, end, spacing);
  }
  return kResultSuccess;
}

// One threaded pass: consecutive bands of about lines / divisor lines each.
template <class Layout>
void RunBandedPass(CImNavBase* navigator, float level, int32_t lines, int32_t direction, int32_t bands,
                   int32_t divisor) {
  WorkJob job(kNoLimit);
  const int32_t bandLines = std::max(lines / divisor + 1, kMinBandLines);
  int32_t start = 0;
  for (int32_t i = 0; i < bands && start < lines; ++i) {
    const int32_t count = std::min(bandLines, lines - start);
    BlurJobRecord& record = g_blurJobRecords.data[i];
    record = BlurJobRecord{navigator, start, count, level, direction};
    // A band that cannot be queued stays unfiltered in this pass.
    job.QueueCall(BlurBandJob<Layout>, &record);
    start += count;
  }
  job.Wait();
  job.Close();
}

template <class Layout>
int32_t BlurArea(CImNavBase* navigator, float radius, int32_t passes = kBothPasses) {
  const float level = LevelOfRadius(radius);
  const int32_t width = navigator->GetWidth();
  const int32_t height = navigator->GetHeight();
  const int64_t workers = WorkerCount;
  const bool threaded = MultithreadingEnabled != 0 && workers >= 2 && width >= kMinThreadedSide &&
                        height >= kMinThreadedSide && width >= 2 * workers && height >= 2 * workers &&
                        int64_t{width} * height >= kLeastBandedBlurCells;
  if (!threaded) {
    const Spacing spacing = SpacingOfLevel(level);
    if ((passes & kRowPass) != 0) BlurRows<Layout>(*navigator, 0, height, spacing);
    if ((passes & kColumnPass) != 0) BlurColumns<Layout>(*navigator, 0, width, spacing);
    return 1;
  }
  const auto bands = static_cast<int32_t>(std::min(2 * workers + 1, kMaxBands));
  const auto divisor = static_cast<int32_t>(std::min<int64_t>(2 * workers, kMaxBands - 1));
  if (g_blurJobRecords.count != bands && g_blurJobRecords.SetCount(bands) != kResultSuccess) return 0;
  // Every row item ends before the first column item starts.
  if ((passes & kRowPass) != 0) RunBandedPass<Layout>(navigator, level, height, 1, bands, divisor);
  if ((passes & kColumnPass) != 0) RunBandedPass<Layout>(navigator, level, width, 0, bands, divisor);
  return 1;
}

bool Usable(const CImNavBase* navigator, int32_t bytesPerPixel) {
  return navigator != nullptr && navigator->IsValid() != 0 && navigator->GetBytesPerPixel() == bytesPerPixel;
}

}  // namespace

int32_t BlurNav16(CImNav16* navigator, float radius) {
  if (!Usable(navigator, 2)) return 0;
  if (!(radius >= kMinimumRadius)) return 1;
  return BlurArea<Samples16>(navigator, radius);
}

int32_t BlurNav16Rows(CImNav16* navigator, float radius) {
  if (!Usable(navigator, 2)) return 0;
  if (!(radius >= kMinimumRadius)) return 1;
  return BlurArea<Samples16>(navigator, radius, kRowPass);
}

int32_t BlurNav16Columns(CImNav16* navigator, float radius) {
  if (!Usable(navigator, 2)) return 0;
  if (!(radius >= kMinimumRadius)) return 1;
  return BlurArea<Samples16>(navigator, radius, kColumnPass);
}

int32_t BlurReach(float radius) {
  if (!(radius >= kMinimumRadius)) return 0;
  // The stages' spacings: the widest, then every halving of it down to 1.
  const int64_t top = SpacingOfLevel(LevelOfRadius(radius)).top;
  const int64_t reach = 2 * top - 1;
  return reach < INT32_MAX ? static_cast<int32_t>(reach) : INT32_MAX;
}

int32_t BlurNav32(CImNav* navigator, float radius, int32_t high) {
  if (!(radius >= kMinimumRadius)) return 1;
  if (!Usable(navigator, 4)) return 0;
  if (high != 0) return BlurArea<HighHalf32>(navigator, radius);
  return BlurArea<LowHalf32>(navigator, radius);
}

int32_t BlurNav32Both(CImNav* navigator, float radius) {
  if (!(radius >= kMinimumRadius)) return 1;
  if (!Usable(navigator, 4)) return 0;
  return BlurArea<BothHalves32>(navigator, radius);
}

int32_t BlurImage16(CImage16* image, float radius) {
  if (image == nullptr || image->HasPixels() == 0) return 0;
  CImNav16 navigator(image);
  if (navigator.IsValid() == 0) return 0;
  return BlurNav16(&navigator, radius);
}

int32_t BlurImage32(CImage* image, float radius, int32_t high) {
  CImNav navigator(image);
  if (navigator.IsValid() == 0) return 0;
  return BlurNav32(&navigator, radius, high);
}
