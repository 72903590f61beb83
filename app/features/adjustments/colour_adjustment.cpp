#include "app/features/adjustments/colour_adjustment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/cells/paint_cell_nav.h"
#include "app/cells/tile_image.h"
#include "framework/core/colour_space.h"
#include "framework/core/job_group.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"

namespace {

// Nearest integer, ties to even, kept to its low byte.
uint32_t ToByte(float v) {
  if (!(v > -1e9f && v < 1e9f)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(v))) & 0xFFu;
}

// Parameters from a script or a record are held to their ranges; what is
// not a number counts as 0.
float Held(float v, float low, float high) { return std::isnan(v) ? 0.0f : std::clamp(v, low, high); }

ColourAdjustment Sanitised(ColourAdjustment a) {
  a.contrast = Held(a.contrast, -1.0f, 1.0f);
  a.brightness = Held(a.brightness, -1.0f, 1.0f);
  a.saturation = Held(a.saturation, -1.0f, 1.0f);
  a.hueShift = Held(a.hueShift, -1.0f, 1.0f);
  a.hue = Held(a.hue, 0.0f, 1.0f);
  a.colourize = a.colourize != 0 ? 1 : 0;
  return a;
}

// The brightness curve of one channel (a byte); b is not 0.
uint32_t BrightenChannel(uint32_t byte, float b) {
  // One step below 0.2 as a float: the darkest curve never reaches zero.
  constexpr float kDarkestD = 0.19999999f;
  const float x = static_cast<float>(byte) / 255.0f;
  const float d = b > 0.0f ? std::min(0.6f * b + 0.5f, 0.8f) : std::max(0.6f * b + 0.5f, kDarkestD);
  const float g = 1.0f / d - 2.0f;
  float y = x / ((1.0f - x) * g + 1.0f);
  if (b > 0.5f) {
    const float t = (b - 0.5f) * 2.0f;
    y = y + (1.0f - y) * t;
  } else if (b < -0.5f) {
    const float k = (b + 0.5f) * 2.0f + 1.0f;
    y = k * y;
  }
  return ToByte(y * 255.0f);
}

// The contrast of one channel (a byte). For ct <= 0 the channels move
// toward the grey g by the weight w (0..256); above 0 an S-curve about the
// middle grey.
uint32_t ContrastChannel(uint32_t byte, float ct, uint32_t grey, uint32_t weight) {
  if (ct <= 0.0f) {
    const int32_t x = static_cast<int32_t>(byte);
    const int32_t g = static_cast<int32_t>(grey);
    const int32_t w = static_cast<int32_t>(weight);
    return static_cast<uint32_t>(g >= x ? x + (((g - x) * w) >> 8) : x - (((x - g) * w) >> 8)) & 0xFFu;
  }
  const float q = 1.0f / (1.0f - (std::min(ct, 0.9999f) * 0.5f + 0.5f)) - 2.0f;
  const float x = static_cast<float>(byte) / 255.0f;
  const float f = (1.0f - 2.0f * x) * q;
  const float y = x < 0.5f ? x / (f + 1.0f) : (f - x) / (f - 1.0f);
  return ToByte(y * 255.0f);
}

struct ContrastTerms {
  uint32_t grey = 128;
  uint32_t weight = 0;
};

ContrastTerms ContrastTermsOf(const ColourAdjustment& a) {
  ContrastTerms terms;
  terms.grey = static_cast<uint32_t>(std::nearbyint((a.brightness + 1.0f) * 127.5f));
  const uint32_t n = static_cast<uint32_t>(std::nearbyint(-a.contrast * 255.0f));
  terms.weight = a.contrast <= 0.0f ? (n * 8454401u) >> 23 : 0;
  return terms;
}

// The hue and saturation step on the three channels (bytes, in place).
void HueSaturationStep(uint32_t* rgb, const ColourAdjustment& a) {
  float h = 0.0f;
  float l = 0.0f;
  float s = 0.0f;
  RGBToHLS(static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
           static_cast<float>(rgb[2]) / 255.0f, &h, &l, &s);
  bool takesPart = false;
  if (l > 0.0f && l < 1.0f && s > 0.0f) {
    takesPart = true;
  } else if (a.colourize != 0 && a.saturation > 0.0f) {
    h = a.hue;
    takesPart = l > 0.0f && l < 1.0f;
  }
  if (!takesPart) return;
  h = std::fmod(a.hueShift + h, 1.0f);
  if (h < 0.0f) h += 1.0f;
  if (a.saturation > 0.0f) {
    s = s + (1.0f - s) * a.saturation * a.saturation;
  } else if (a.saturation < 0.0f) {
    s = s * (1.0f + a.saturation);
  }
  if (a.saturation == 0.0f && a.hueShift == 0.0f) return;
  if (s == 0.0f) {
    rgb[0] = rgb[1] = rgb[2] = ToByte(l * 255.0f);
    return;
  }
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  HLSToRGB(h, l, s, &r, &g, &b);
  rgb[0] = ToByte(r * 255.0f);
  rgb[1] = ToByte(g * 255.0f);
  rgb[2] = ToByte(b * 255.0f);
}

}  // namespace

uint32_t AdjustColour(uint32_t argb, const ColourAdjustment& adjustment) {
  const ColourAdjustment a = Sanitised(adjustment);
  const uint32_t alpha = argb >> 24;
  if (alpha == 0) return 0;
  uint32_t rgb[3] = {(argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu};
  if (a.brightness != 0.0f || a.saturation != 0.0f || a.hueShift != 0.0f) {
    if (a.brightness != 0.0f) {
      for (uint32_t& c : rgb) c = BrightenChannel(c, a.brightness);
    }
    HueSaturationStep(rgb, a);
  }
  const ContrastTerms terms = ContrastTermsOf(a);
  if (a.contrast > 0.0f || rgb[0] != terms.grey || rgb[1] != terms.grey || rgb[2] != terms.grey) {
    for (uint32_t& c : rgb) c = ContrastChannel(c, a.contrast, terms.grey, terms.weight);
  }
  return (alpha << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
}

ColourAdjuster::ColourAdjuster(const ColourAdjustment& adjustment) : adjustment_(Sanitised(adjustment)) {
  const ColourAdjustment& a = adjustment_;
  hlsStep_ = a.brightness != 0.0f || a.saturation != 0.0f || a.hueShift != 0.0f ? 1 : 0;
  hlsChange_ = a.saturation != 0.0f || a.hueShift != 0.0f ? 1 : 0;
  const ContrastTerms terms = ContrastTermsOf(a);
  for (uint32_t i = 0; i < 256; ++i) {
    brightness_[i] = static_cast<uint8_t>(a.brightness != 0.0f ? BrightenChannel(i, a.brightness) : i);
    // A grey already at g stays there, so the definition's test of it needs
    // no place in a table.
    contrast_[i] = static_cast<uint8_t>(ContrastChannel(i, a.contrast, terms.grey, terms.weight));
  }
}

ColourAdjuster::Memo::Memo() {
  // No colour of 24 bits has this key.
  for (uint32_t& key : keys) key = 0xFFFFFFFFu;
}

uint32_t ColourAdjuster::Adjust(uint32_t argb) const {
  const uint32_t alpha = argb >> 24;
  if (alpha == 0) return 0;
  uint32_t rgb[3] = {brightness_[(argb >> 16) & 0xFFu], brightness_[(argb >> 8) & 0xFFu], brightness_[argb & 0xFFu]};
  // Without a saturation or hue change the step only decides whether the
  // colour takes part, and changes nothing.
  if (hlsChange_ != 0) HueSaturationStep(rgb, adjustment_);
  return (alpha << 24) | (static_cast<uint32_t>(contrast_[rgb[0]]) << 16) |
         (static_cast<uint32_t>(contrast_[rgb[1]]) << 8) | contrast_[rgb[2]];
}

uint32_t ColourAdjuster::Adjust(uint32_t argb, Memo& memo) const {
  if (hlsChange_ == 0) return Adjust(argb);
  const uint32_t alpha = argb >> 24;
  if (alpha == 0) return 0;
  // The whole adjustment of the colour's red, green and blue depends on
  // them alone: alpha passes through.
  const uint32_t key = argb & 0x00FFFFFFu;
  const uint32_t slot = ((key * 2654435761u) >> 20) & static_cast<uint32_t>(Memo::kSize - 1);
  if (memo.keys[slot] != key) {
    memo.keys[slot] = key;
    memo.values[slot] = Adjust(0xFF000000u | key) & 0x00FFFFFFu;
  }
  return (alpha << 24) | memo.values[slot];
}

void ColourAdjuster::AdjustRow(uint32_t* target, const uint32_t* source, int32_t count) const {
  Memo memo;
  for (int32_t i = 0; i < count; ++i) target[i] = Adjust(source[i], memo);
}

void ColourAdjuster::AdjustCells(CPaintCell* target, const CPaintCell* source, int32_t count, Memo& memo) const {
  for (int32_t i = 0; i < count; ++i) {
    const CPaintCell cell = source[i];
    if (cell.IsEmpty() != 0) continue;
    target[i] = cell;
    target[i].colour = Adjust(cell.colour, memo);
  }
}

namespace {

// The rectangle inside the map; empty when nothing of it is.
Rect ClipToMap(Rect rect, const CPaintCellMap& map) {
  const Rect bounds = map.GetBounds();
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, bounds.right);
  rect.bottom = std::min(rect.bottom, bounds.bottom);
  return rect;
}

// Walks the tiles under the rectangle; visit(tile index, the part of the
// rectangle in it, in map cells) answers a result that stops the walk.
template <typename Visit>
ResultCode ForEachTile(const CPaintCellMap& map, const Rect& rect, Visit visit) {
  const int32_t columns = map.GetTileColumns();
  for (int32_t ty = rect.top >> kTileShift; ty <= (rect.bottom - 1) >> kTileShift; ++ty) {
    for (int32_t tx = rect.left >> kTileShift; tx <= (rect.right - 1) >> kTileShift; ++tx) {
      const Rect part{std::max(rect.left, tx * kTileSize), std::max(rect.top, ty * kTileSize),
                      std::min(rect.right, (tx + 1) * kTileSize), std::min(rect.bottom, (ty + 1) * kTileSize)};
      const ResultCode code = visit(ty * columns + tx, part);
      if (code != kResultSuccess) return code;
    }
  }
  return kResultSuccess;
}

// The target tile, made when missing and asked for.
CPaintCell* TargetCells(CPaintCellMap* target, int32_t index, bool make) {
  CPaintCellMap::CPaintCellTile* tile = target->GetTileLocked(index, make ? 0 : 1);
  return tile != nullptr ? tile->GetCells() : nullptr;
}

}  // namespace

namespace {

// One tile's part of the rectangle adjusted from the source into the target.
ResultCode AdjustTile(CPaintCellMap* target, CPaintCellMap* source, int32_t index, const Rect& part,
                      const ColourAdjuster& adjuster, ColourAdjuster::Memo& memo) {
  CPaintCellMap::CPaintCellTile* from = source->GetTile(index, 1);
  // A missing source tile is empty: its target cells stay as they are.
  if (from == nullptr || from->GetCells() == nullptr) return kResultSuccess;
  const CPaintCell* cells = from->GetCells();
  const int32_t x0 = part.left & kTileMask;
  const int32_t width = part.right - part.left;
  CPaintCell* to = nullptr;
  for (int32_t y = part.top; y < part.bottom; ++y) {
    const CPaintCell* row = cells + (y & kTileMask) * kTileSize + x0;
    if (to == nullptr) {
      bool painted = false;
      for (int32_t i = 0; i < width && !painted; ++i) painted = row[i].IsEmpty() == 0;
      if (!painted) continue;
      to = TargetCells(target, index, true);
      if (to == nullptr) return kResultOutOfMemory;
    }
    adjuster.AdjustCells(to + (y & kTileMask) * kTileSize + x0, row, width, memo);
  }
  return kResultSuccess;
}

// A row of tiles: one work item of a split adjustment.
struct TileRowWork {
  CPaintCellMap* target = nullptr;
  CPaintCellMap* source = nullptr;
  const ColourAdjuster* adjuster = nullptr;
  Rect rect;
  std::atomic<int32_t>* failure = nullptr;
};

ResultCode AdjustTileRow(void* work_record, void* row_record) {
  const auto* work = static_cast<const TileRowWork*>(work_record);
  const int32_t ty = static_cast<int32_t>(reinterpret_cast<intptr_t>(row_record));
  Rect band = work->rect;
  band.top = std::max(band.top, ty * kTileSize);
  band.bottom = std::min(band.bottom, (ty + 1) * kTileSize);
  std::unique_ptr<ColourAdjuster::Memo> memo(new ColourAdjuster::Memo());
  const ResultCode code = ForEachTile(*work->source, band, [&](int32_t index, const Rect& part) {
    return AdjustTile(work->target, work->source, index, part, *work->adjuster, *memo);
  });
  if (code != kResultSuccess) {
    int32_t none = kResultSuccess;
    work->failure->compare_exchange_strong(none, code);
  }
  return code;
}

}  // namespace

ResultCode AdjustCellRect(CPaintCellMap* target, CPaintCellMap* source, Rect rect,
                          const ColourAdjustment& adjustment) {
  if (target == nullptr || source == nullptr) return kResultBadParameter;
  rect = ClipToMap(rect, *source);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return kResultSuccess;
  // The navigators keep both maps resident for the walk.
  CPaintCellNav sourceGuard(source, &rect);
  CPaintCellNav targetGuard(target, &rect);
  if (sourceGuard.IsValid() == 0 || targetGuard.IsValid() == 0) return kResultOutOfMemory;
  if (target->GetBounds() != source->GetBounds()) return kResultBadParameter;
  const ColourAdjuster adjuster(adjustment);
  const int32_t first_row = rect.top >> kTileShift;
  const int32_t last_row = (rect.bottom - 1) >> kTileShift;
  if (MultithreadingEnabled == 0 || WorkerCount <= 1 || last_row == first_row) {
    std::unique_ptr<ColourAdjuster::Memo> memo(new ColourAdjuster::Memo());
    return ForEachTile(*source, rect, [&](int32_t index, const Rect& part) {
      return AdjustTile(target, source, index, part, adjuster, *memo);
    });
  }
  // Each row of tiles is an item of its own: no two items touch one tile,
  // and a missing target tile is made under the map's lock.
  std::atomic<int32_t> failure{kResultSuccess};
  TileRowWork work;
  work.target = target;
  work.source = source;
  work.adjuster = &adjuster;
  work.rect = rect;
  work.failure = &failure;
  WorkJob job(0xFFFFFFFFu);
  for (int32_t ty = first_row; ty <= last_row; ++ty) {
    if (job.Queue(&AdjustTileRow, &work, reinterpret_cast<void*>(static_cast<intptr_t>(ty))) != kResultSuccess) {
      int32_t none = kResultSuccess;
      failure.compare_exchange_strong(none, kResultOutOfMemory);
    }
  }
  job.Wait();
  job.Close();
  return static_cast<ResultCode>(failure.load());
}

ResultCode AdjustCellRectFromImage(CPaintCellMap* target, CImage* rendered, Rect rect,
                                   const ColourAdjustment& adjustment) {
  if (target == nullptr || rendered == nullptr) return kResultBadParameter;
  const Rect bounds = target->GetBounds();
  if (rendered->GetWidth() != bounds.right || rendered->GetHeight() != bounds.bottom) return kResultBadParameter;
  rect = ClipToMap(rect, *target);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return kResultSuccess;
  CImNav pixels(rendered);
  if (pixels.IsValid() == 0) return kResultOutOfMemory;
  CPaintCellNav targetGuard(target, &rect);
  if (targetGuard.IsValid() == 0) return kResultOutOfMemory;
  const ColourAdjuster adjuster(adjustment);
  std::unique_ptr<ColourAdjuster::Memo> memo(new ColourAdjuster::Memo());
  return ForEachTile(*target, rect, [&](int32_t index, const Rect& part) -> ResultCode {
    CPaintCell* to = nullptr;
    for (int32_t y = part.top; y < part.bottom; ++y) {
      const CPixel* row = pixels.GetRow(y);
      for (int32_t x = part.left; x < part.right; ++x) {
        const CPixel pixel = row[x];
        if ((pixel >> 24) == 0) continue;
        if (to == nullptr) {
          to = TargetCells(target, index, true);
          if (to == nullptr) return kResultOutOfMemory;
        }
        CPaintCell& cell = to[(y & kTileMask) * kTileSize + (x & kTileMask)];
        cell.colour = adjuster.Adjust(pixel, *memo);
        cell.SetSecondWord(0);
      }
    }
    return kResultSuccess;
  });
}
