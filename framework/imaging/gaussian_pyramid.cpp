#include "framework/imaging/gaussian_pyramid.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "framework/imaging/image_depths.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Rows of the ring of filtered rows, one for each tap of the vertical stage.
constexpr int32_t kRingRows = 5;
// Transparent taps borrow the colour of the taps with at least this alpha,
// each weighted by its alpha >> kBorrowShift.
constexpr uint32_t kBorrowMinAlpha = 8;
constexpr uint32_t kBorrowShift = 3;
// Taps of the halving filter in each direction.
constexpr int32_t kTapCount = 5;

bool IsPyramidDepth(int32_t bits) { return bits == 8 || bits == 16 || bits == 32; }

// An image of the depth with pixels, or null.
CImageBase* MakeImage(int32_t bits, int32_t width, int32_t height) {
  CImageBase* image = nullptr;
  if (bits == 8) {
    image = new CImage8(width, height);
  } else if (bits == 16) {
    image = new CImage16(width, height);
  } else if (bits == 32) {
    image = new CImage(width, height);
  }
  if (image != nullptr && image->HasPixels() == 0) {
    image->destroy(1);
    image = nullptr;
  }
  return image;
}

// Bytes one output column takes in a filtered row.
template <typename Pixel>
constexpr int32_t FilteredUnitBytes() {
  if constexpr (sizeof(Pixel) == 1) {
    return 2;  // 8 bits in, 16 bits out
  } else if constexpr (sizeof(Pixel) == 2) {
    return 4;  // 16 bits in, 24 bits out
  } else {
    return 8;  // red and blue, alpha and green: 16-bit lanes of two words
  }
}

// Five taps of alpha, red, green and blue, some of them transparent and
// some not: every tap whose alpha is exactly 0 takes the alpha-weighted mean
// colour of the taps with an alpha of at least 8 (nothing when no tap reaches
// 8). Alphas are never changed.
void FillTransparentTaps(uint32_t (&taps)[kTapCount][4]) {
  uint32_t weights = 0;
  uint32_t sums[3] = {};
  for (const auto& tap : taps) {
    if (tap[0] < kBorrowMinAlpha) continue;
    const uint32_t weight = tap[0] >> kBorrowShift;
    weights += weight;
    for (int32_t c = 0; c < 3; ++c) sums[c] += tap[c + 1] * weight;
  }
  if (weights == 0) return;
  for (auto& tap : taps) {
    if (tap[0] != 0) continue;
    for (int32_t c = 0; c < 3; ++c) tap[c + 1] = sums[c] / weights;
  }
}

// Column of tap d (-2 to 2) of the 32-bit output column x: the left edge
// repeats pixel 0; past the right edge the +1 tap mirrors to 2x - 1 and the +2
// tap takes the centre 2x.
inline int32_t ColourTapColumn(int32_t x, int32_t d, int32_t width) {
  const int32_t column = 2 * x + d;
  if (column < 0) return 0;
  if (column < width) return column;
  if (d == 1) return std::max(2 * x - 1, 0);
  return 2 * x;
}

// Value of column c of a single-channel row: the left edge repeats pixel 0,
// the right edge reads 0.
template <typename T>
inline uint32_t ChannelTap(const T* row, int32_t column, int32_t width) {
  if (column < 0) return row[0];
  if (column >= width) return 0;
  return row[column];
}

}  // namespace

CGaussianPyramid::CGaussianPyramid() { SetKernelParameter(0.5f); }

CGaussianPyramid::~CGaussianPyramid() { Clear(); }

void CGaussianPyramid::SetKernelParameter(float a) {
  kernel_parameter_ = a;
  const double taps[5] = {0.25 - a / 2.0, 0.25, a, 0.25, 0.25 - a / 2.0};
  for (int32_t i = 0; i < 5; ++i) {
    const double tap = std::max(taps[i], 0.0);
    row_weights_[i] = static_cast<uint32_t>(std::floor(tap * 257.0 + 0.5));
    column_weights_[i] = static_cast<uint32_t>(std::floor(tap * 256.0 + 0.5));
  }
}

void CGaussianPyramid::Clear() {
  for (int32_t i = 0; i < count_; ++i) {
    levels_[i]->destroy(1);
    levels_[i] = nullptr;
  }
  if (scratch_ != nullptr) {
    scratch_->destroy(1);
    scratch_ = nullptr;
  }
  count_ = 0;
  width_ = 0;
  height_ = 0;
}

ResultCode CGaussianPyramid::Build(CImageBase* image) {
  Clear();
  if (image == nullptr) return kResultSuccess;
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  if (image->HasPixels() == 0 || width <= 0 || height <= 0) return kResultDamagedObject;
  width_ = width;
  height_ = height;
  if (width == 1 && height == 1) return kResultSuccess;
  const int32_t bits = image->GetBitsPerPixel();
  if (!IsPyramidDepth(bits)) return kResultOutOfMemory;

  int32_t levelWidth = width;
  int32_t levelHeight = height;
  while (count_ < kMaxLevels) {
    levelWidth = (levelWidth + 1) / 2;
    levelHeight = (levelHeight + 1) / 2;
    CImageBase* level = MakeImage(bits, levelWidth, levelHeight);
    if (level == nullptr) return kResultOutOfMemory;
    levels_[count_++] = level;
    if (levelWidth < 2 || levelHeight < 2) break;
  }

  CImageBase* scratch = MakeImage(bits, width + 1, kRingRows);
  if (scratch == nullptr) return kResultOutOfMemory;
  ResultCode result = Reduce(image, levels_[0], scratch);
  for (int32_t k = 1; k < count_ && result == kResultSuccess; ++k) result = Reduce(levels_[k - 1], levels_[k], scratch);
  scratch->destroy(1);
  return result;
}

ResultCode CGaussianPyramid::UpdateRect(CImageBase* image, int32_t left, int32_t top, int32_t right,
                                        int32_t bottom) {
  if (image == nullptr) return kResultSuccess;
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  if (image->HasPixels() == 0 || width <= 0 || height <= 0) return kResultDamagedObject;
  if ((width == 1 && height == 1) || count_ == 0) return kResultSuccess;

  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  if (left >= right || top >= bottom) return kResultSuccess;

  const int32_t bits = image->GetBitsPerPixel();
  if (scratch_ == nullptr || scratch_->GetBitsPerPixel() != bits || scratch_->GetWidth() != width + 1 ||
      scratch_->GetHeight() != kRingRows) {
    if (scratch_ != nullptr) scratch_->destroy(1);
    scratch_ = MakeImage(bits, width + 1, kRingRows);
    if (scratch_ == nullptr) return kResultOutOfMemory;
  }

  ResultCode result = ReduceRect(image, levels_[0], scratch_, left, top, right, bottom);
  for (int32_t k = 1; k < count_ && result == kResultSuccess; ++k) {
    const CImageBase* above = levels_[k - 1];
    left /= 2;
    top /= 2;
    right = std::min((right + 1) / 2, above->GetWidth());
    bottom = std::min((bottom + 1) / 2, above->GetHeight());
    if (left >= right || top >= bottom) break;
    result = ReduceRect(levels_[k - 1], levels_[k], scratch_, left, top, right, bottom);
  }
  return result;
}

int32_t CGaussianPyramid::GetLevelIndex(double scale) const {
  const float octaves = static_cast<float>(std::log(1.0 / scale) / std::log(2.0));
  // Scales of 0 or less have no octave count; an infinite one (scale 0) is
  // smaller than any level.
  if (std::isnan(octaves)) return -1;
  constexpr float kFar = 1.0e6f;
  const int32_t index = static_cast<int32_t>(std::trunc(std::clamp(octaves, -kFar, kFar))) - 1;
  return std::min(index, count_ - 1);
}

CImageBase* CGaussianPyramid::GetLevel(int32_t index) const {
  if (index < 0 || index >= count_) return nullptr;
  return levels_[index];
}

CImageBase* CGaussianPyramid::GetLevelForScale(double scale) const {
  if (count_ == 0) return nullptr;
  return GetLevel(GetLevelIndex(scale));
}

ResultCode CGaussianPyramid::Reduce(CImageBase* source, CImageBase* target, CImageBase* scratch) {
  if (source == nullptr) return kResultOutOfMemory;
  return ReduceRect(source, target, scratch, 0, 0, source->GetWidth(), source->GetHeight());
}

ResultCode CGaussianPyramid::ReduceRect(CImageBase* source, CImageBase* target, CImageBase* scratch, int32_t left,
                                        int32_t top, int32_t right, int32_t bottom) {
  if (source == nullptr || target == nullptr || scratch == nullptr) return kResultOutOfMemory;
  const int32_t bits = source->GetBitsPerPixel();
  if (target->GetBitsPerPixel() != bits || scratch->GetBitsPerPixel() != bits || !IsPyramidDepth(bits)) {
    return kResultBadParameter;
  }
  CImNavBase sourceNav(source);
  CImNavBase targetNav(target);
  CImNavBase scratchNav(scratch);
  if (sourceNav.IsValid() == 0 || targetNav.IsValid() == 0 || scratchNav.IsValid() == 0) return kResultOutOfMemory;

  const int32_t width = sourceNav.GetWidth();
  const int32_t height = sourceNav.GetHeight();
  const int32_t unitBytes = bits == 8 ? FilteredUnitBytes<uint8_t>()
                            : bits == 16 ? FilteredUnitBytes<uint16_t>()
                                         : FilteredUnitBytes<CPixel>();
  const int64_t ringBytes = int64_t{kRingRows} * unitBytes * ((width + 1) / 2);
  if (int64_t{scratchNav.GetRowBytes()} * scratchNav.GetHeight() < ringBytes) return kResultBadParameter;

  left = std::clamp(left, 0, width);
  right = std::clamp(right, 0, width);
  top = std::clamp(top, 0, height);
  bottom = std::clamp(bottom, 0, height);
  const Span columns{left / 2, std::min((right + 1) / 2, targetNav.GetWidth())};
  const Span rows{top / 2, std::min((bottom + 1) / 2, targetNav.GetHeight())};
  if (columns.first >= columns.end || rows.first >= rows.end) return kResultSuccess;

  const auto* sourcePixels = static_cast<const uint8_t*>(sourceNav.GetRowPointer());
  auto* targetPixels = static_cast<uint8_t*>(targetNav.GetRowPointer());
  void* ring = scratchNav.GetRowPointer();
  if (bits == 8) {
    ReduceRows<uint8_t>(sourcePixels, sourceNav.GetRowBytes(), width, height, targetPixels, targetNav.GetRowBytes(),
                        ring, columns, rows);
  } else if (bits == 16) {
    ReduceRows<uint16_t>(sourcePixels, sourceNav.GetRowBytes(), width, height, targetPixels,
                         targetNav.GetRowBytes(), ring, columns, rows);
  } else {
    ReduceRows<CPixel>(sourcePixels, sourceNav.GetRowBytes(), width, height, targetPixels, targetNav.GetRowBytes(),
                       ring, columns, rows);
  }
  return kResultSuccess;
}

template <typename Pixel>
void CGaussianPyramid::ReduceRow(const uint8_t* sourceRow, int32_t width, void* filtered, Span columns) const {
  const auto* row = reinterpret_cast<const Pixel*>(sourceRow);
  if constexpr (sizeof(Pixel) == 1 || sizeof(Pixel) == 2) {
    // Single channel: 8 bits become 16 through weights out of 257; 16 bits
    // are kept whole with the weights out of 256.
    using Filtered = std::conditional_t<sizeof(Pixel) == 1, uint16_t, uint32_t>;
    const uint32_t* w = sizeof(Pixel) == 1 ? row_weights_ : column_weights_;
    auto* out = static_cast<Filtered*>(filtered);
    for (int32_t x = columns.first; x < columns.end; ++x) {
      const int32_t c = 2 * x;
      uint32_t sum;
      if (c >= 2 && c + 2 < width) {
        sum = w[0] * row[c - 2] + w[1] * row[c - 1] + w[2] * row[c] + w[3] * row[c + 1] + w[4] * row[c + 2];
      } else {
        sum = 0;
        for (int32_t d = -2; d <= 2; ++d) sum += w[d + 2] * ChannelTap(row, c + d, width);
      }
      out[x] = static_cast<Filtered>(sum);
    }
  } else {
    // Each output is a pair of words holding red and blue, then alpha and
    // green, as 16-bit lanes: one multiply weighs two channels, and with the
    // weights summing to 257 no lane can carry into the next.
    const uint32_t* w = row_weights_;
    auto* out = static_cast<uint32_t*>(filtered);
    for (int32_t x = columns.first; x < columns.end; ++x) {
      const int32_t c = 2 * x;
      CPixel taps[5];
      if (c >= 2 && c + 2 < width) {
        for (int32_t d = 0; d < 5; ++d) taps[d] = row[c - 2 + d];
      } else {
        for (int32_t d = 0; d < 5; ++d) taps[d] = row[ColourTapColumn(x, d - 2, width)];
      }
      uint32_t* value = out + 2 * static_cast<intptr_t>(x);
      int32_t transparent = 0;
      for (const CPixel tap : taps) transparent += PixelAlpha(tap) == 0 ? 1 : 0;
      if (transparent == kTapCount) {
        // Written all the same, so that stale values of an earlier row can
        // never reach a later stage.
        value[0] = value[1] = 0;
        continue;
      }
      if (transparent != 0) {
        uint32_t channels[kTapCount][4];
        for (int32_t d = 0; d < 5; ++d) {
          channels[d][0] = PixelAlpha(taps[d]);
          channels[d][1] = PixelRed(taps[d]);
          channels[d][2] = PixelGreen(taps[d]);
          channels[d][3] = PixelBlue(taps[d]);
        }
        FillTransparentTaps(channels);
        for (int32_t d = 0; d < 5; ++d) {
          taps[d] = MakePixel(channels[d][0], channels[d][1], channels[d][2], channels[d][3]);
        }
      }
      uint32_t redBlue = 0;
      uint32_t alphaGreen = 0;
      for (int32_t d = 0; d < 5; ++d) {
        redBlue += w[d] * (taps[d] & 0x00FF00FF);
        alphaGreen += w[d] * ((taps[d] >> 8) & 0x00FF00FF);
      }
      value[0] = redBlue;
      value[1] = alphaGreen;
    }
  }
}

template <typename Pixel>
void CGaussianPyramid::ReduceRows(const uint8_t* source, int32_t sourceRowBytes, int32_t width, int32_t height,
                                  uint8_t* target, int32_t targetRowBytes, void* scratch, Span columns,
                                  Span rows) const {
  constexpr int32_t unitBytes = FilteredUnitBytes<Pixel>();
  const intptr_t slotBytes = static_cast<intptr_t>(unitBytes) * ((width + 1) / 2);
  auto* ring = static_cast<uint8_t*>(scratch);
  // Row r of the source (r from -2 on) lives in slot r mod 5, so the two rows
  // filtered for each output row replace the two that are no longer needed.
  const auto slot = [&](int32_t r) { return ring + ((r + 2 * kRingRows) % kRingRows) * slotBytes; };
  const auto filter = [&](int32_t r) {
    const int32_t clamped = std::clamp(r, 0, height - 1);
    ReduceRow<Pixel>(source + static_cast<intptr_t>(clamped) * sourceRowBytes, width, slot(r), columns);
  };

  filter(2 * rows.first - 2);
  filter(2 * rows.first - 1);
  filter(2 * rows.first);
  const uint32_t* w = column_weights_;
  for (int32_t y = rows.first; y < rows.end; ++y) {
    filter(2 * y + 1);
    filter(2 * y + 2);
    const uint8_t* taps[5];
    for (int32_t i = 0; i < 5; ++i) taps[i] = slot(2 * y - 2 + i);
    uint8_t* targetRow = target + static_cast<intptr_t>(y) * targetRowBytes;
    if constexpr (sizeof(Pixel) == 1 || sizeof(Pixel) == 2) {
      using Filtered = std::conditional_t<sizeof(Pixel) == 1, uint16_t, uint32_t>;
      const auto* t0 = reinterpret_cast<const Filtered*>(taps[0]);
      const auto* t1 = reinterpret_cast<const Filtered*>(taps[1]);
      const auto* t2 = reinterpret_cast<const Filtered*>(taps[2]);
      const auto* t3 = reinterpret_cast<const Filtered*>(taps[3]);
      const auto* t4 = reinterpret_cast<const Filtered*>(taps[4]);
      auto* out = reinterpret_cast<Pixel*>(targetRow);
      for (int32_t x = columns.first; x < columns.end; ++x) {
        const uint32_t sum = w[0] * t0[x] + w[1] * t1[x] + w[2] * t2[x] + w[3] * t3[x] + w[4] * t4[x];
        out[x] = static_cast<Pixel>(sum >> 16);
      }
    } else {
      // The 16-bit lanes of the filtered rows are spread to 32 bits, where
      // five taps weighing 256 in all cannot carry either.
      const auto spread = [](uint32_t lanes) {
        return (static_cast<uint64_t>(lanes >> 16) << 32) | (lanes & 0xFFFF);
      };
      auto* out = reinterpret_cast<CPixel*>(targetRow);
      for (int32_t x = columns.first; x < columns.end; ++x) {
        uint32_t redBlue[5];
        uint32_t alphaGreen[5];
        int32_t transparent = 0;
        for (int32_t i = 0; i < 5; ++i) {
          const auto* value = reinterpret_cast<const uint32_t*>(taps[i]) + 2 * static_cast<intptr_t>(x);
          redBlue[i] = value[0];
          alphaGreen[i] = value[1];
          transparent += (alphaGreen[i] >> 16) == 0 ? 1 : 0;
        }
        if (transparent == kTapCount) {
          out[x] = 0;
          continue;
        }
        if (transparent != 0) {
          uint32_t channels[kTapCount][4];
          for (int32_t i = 0; i < 5; ++i) {
            channels[i][0] = alphaGreen[i] >> 16;
            channels[i][1] = redBlue[i] >> 16;
            channels[i][2] = alphaGreen[i] & 0xFFFF;
            channels[i][3] = redBlue[i] & 0xFFFF;
          }
          FillTransparentTaps(channels);
          for (int32_t i = 0; i < 5; ++i) {
            redBlue[i] = (channels[i][1] << 16) | channels[i][3];
            alphaGreen[i] = (channels[i][0] << 16) | channels[i][2];
          }
        }
        uint64_t sumRedBlue = 0;
        uint64_t sumAlphaGreen = 0;
        for (int32_t i = 0; i < 5; ++i) {
          sumRedBlue += w[i] * spread(redBlue[i]);
          sumAlphaGreen += w[i] * spread(alphaGreen[i]);
        }
        const auto top = [](uint64_t sum) { return static_cast<uint32_t>(sum >> 48); };
        const auto bottom = [](uint64_t sum) { return static_cast<uint32_t>(sum >> 16) & 0xFFFF; };
        out[x] = MakePixel(top(sumAlphaGreen), top(sumRedBlue), bottom(sumAlphaGreen), bottom(sumRedBlue));
      }
    }
  }
}
