/*
 * Draws a soft shadow from two lists of weights, one per axis, whose product with the drawing
 * alpha gives each pixel's alpha. Setters and resizes only mark the weights dirty, and the next
 * Draw with a nonzero alpha rebuilds them through ComputeWeights. When loading, LoadDataBlock
 * hands the block's chunks through a small adapter to ParseChunk, which uses the same setters, and
 * then builds the children.
 */
#include "framework/ui/shadow_panel.h"

#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/resource_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_data_block.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"

namespace {

// A constant expression, so that tags can be case labels; the array of 5 takes exactly four
// characters and the closing zero.
constexpr uint32_t Tag(const char (&t)[5]) { return MakeTypeTag(t); }

// Forwards chunks to the widget it refers to, which must outlive it; LoadDataBlock keeps it on the
// stack for one read.
class ShadChunks : public CDataBlockChunkParser {
 public:
  explicit ShadChunks(CShadWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return widget_.ParseChunk(tag, block, holder);
  }

 private:
  CShadWidget& widget_;
};

float Bell(double x) { return static_cast<float>(std::exp(-x * x / 2.0)); }

// The weights of one axis; `start` and `end` say whether it fades toward its
// first and its last pixel.
void AxisWeights(std::vector<float>& weights, int32_t length, bool start, bool end, float radius) {
  // Starting from full strength wipes the previous fade; the branches below overwrite the faded
  // pixels alone.
  weights.assign(static_cast<size_t>(length), 1.0f);
  if (!start && !end) return;
  if (radius < 0.0f) {
    // The automatic fade spans the axis; a one-pixel axis has no span to fade
    // over and keeps full strength.
    if (length == 1) return;
    const double s = 3.5 / (length - 1);
    for (int32_t i = 0; i < length; ++i) {
      if (start && end) {
        // Runs from -3.5 at the first pixel to 3.5 at the last. Over 8 pixels s is 0.5, so pixels
        // 3 and 4 get Bell(-0.5) and Bell(0.5).
        weights[static_cast<size_t>(i)] = Bell(2.0 * s * i - 3.5);
      } else if (end) {
        weights[static_cast<size_t>(i)] = Bell(i * s);
      } else {
        weights[static_cast<size_t>(length - 1 - i)] = Bell(i * s);
      }
    }
    return;
  }
  const double a = 3.5 * radius;
  // The floor of 0.5 keeps the division finite at radius 0, where reach is 0 and nothing fades.
  // Radius 2 gives a = 7, a step of 0.5 and a reach of 7 pixels.
  const double s = 3.5 / (a > 0.5 ? a : 0.5);
  const int32_t reach = RoundToEven(a);
  if (start && end) {
    // Rounded up, so that on an odd axis both ramps meet on the middle pixel: with length 5 and n
    // = 3 each writes Bell(0) to index 2.
    const int32_t half = (length + 1) / 2;
    const int32_t n = half < reach ? half : reach;
    for (int32_t i = 0; i < n; ++i) {
      weights[static_cast<size_t>(n - 1 - i)] = Bell(i * s);
      weights[static_cast<size_t>(length - n + i)] = Bell(i * s);
    }
    return;
  }
  // An axis shorter than the reach cuts the ramp off: 4 pixels at radius 2 end at Bell(1.5), not
  // near zero.
  const int32_t n = reach < length ? reach : length;
  for (int32_t j = 0; j < n; ++j) {
    weights[static_cast<size_t>(end ? length - n + j : n - 1 - j)] = Bell(j * s);
  }
}

}  // namespace

CShadWidget::CShadWidget() { colour_ = 0xFF000000; }

CShadWidget::~CShadWidget() = default;

CShadWidget* CShadWidget::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  return NewWidgetFromEntryByName<CShadWidget>(name, stream, index);
}

uint32_t CShadWidget::GetTypeTag() const { return WidgetTypeTag::kShadWidget; }

ResultCode CShadWidget::OnSized() {
  weights_dirty_ = 1;
  return kResultSuccess;
}

ResultCode CShadWidget::ComputeWeights() {
  const int32_t w = GetWidth();
  const int32_t h = GetHeight();
  // Success with the flag still set is how Draw learns that there is nothing to paint.
  if (w <= 0 || h <= 0) return kResultSuccess;
  AxisWeights(column_weights_, w, (sides_ & kSideLeft) != 0, (sides_ & kSideRight) != 0, fade_radius_);
  AxisWeights(row_weights_, h, (sides_ & kSideTop) != 0, (sides_ & kSideBottom) != 0, fade_radius_);
  weights_dirty_ = 0;
  return kResultSuccess;
}

ResultCode CShadWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (alpha == 0) return kResultSuccess;
  if (weights_dirty_) {
    const ResultCode code = ComputeWeights();
    if (code != kResultSuccess) return code;
    if (weights_dirty_) return kResultSuccess;
  }
  CImNav nav(image, &rect);
  if (!nav.IsValid()) return kResultOutOfMemory;
  // The navigator's area in widget coordinates.
  const int32_t x0 = nav.GetRect().left - image->GetOrigin().x;
  const int32_t y0 = nav.GetRect().top - image->GetOrigin().y;
  const uint32_t rgb = colour_ & 0x00FFFFFF;
  // Bounds come from the lists themselves, so the indexing below stays within them.
  const int32_t columns = static_cast<int32_t>(column_weights_.size());
  const int32_t rows = static_cast<int32_t>(row_weights_.size());
  for (int32_t j = 0; j < nav.GetHeight(); ++j) {
    const int32_t y = y0 + j;
    if (y < 0 || y >= rows) continue;
    const float row_alpha = row_weights_[static_cast<size_t>(y)] * static_cast<float>(alpha);
    CPixel* row = nav.GetRow(j);
    for (int32_t i = 0; i < nav.GetWidth(); ++i) {
      const int32_t x = x0 + i;
      if (x < 0 || x >= columns) continue;
      int32_t a = RoundToEven(column_weights_[static_cast<size_t>(x)] * row_alpha);
      // An alpha above 255 would lose its upper bits in the shift by 24.
      a = a < 0 ? 0 : (a > 255 ? 255 : a);
      CompositePixel(row + i, (static_cast<uint32_t>(a) << 24) | rgb);
    }
  }
  return kResultSuccess;
}

void CShadWidget::Changed(int32_t refresh) {
  // Marked before the frame is invalidated, so that a redraw it leads to finds the weights stale.
  weights_dirty_ = 1;
  InvalidateFrame(refresh);
}

uint32_t CShadWidget::GetSides() const { return sides_; }

void CShadWidget::SetSides(uint32_t sides, int32_t refresh) {
  sides_ = sides;
  Changed(refresh);
}

void CShadWidget::AddSides(uint32_t sides, int32_t refresh) {
  sides_ |= sides;
  Changed(refresh);
}

void CShadWidget::RemoveSides(uint32_t sides, int32_t refresh) {
  sides_ &= ~sides;
  Changed(refresh);
}

float CShadWidget::GetFadeRadius() const { return fade_radius_; }

void CShadWidget::SetFadeRadius(float radius, int32_t refresh) {
  fade_radius_ = radius;
  Changed(refresh);
}

ResultCode CShadWidget::ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) {
  uint32_t side = 0;
  const char16_t* message = nullptr;
  switch (tag) {
    case Tag("swrd"): {
      float radius = 0.0f;
      const ResultCode code = ReadChunkFloat(block, radius, u"ShadWidget swrd.");
      if (code == kResultSuccess) SetFadeRadius(radius, 1);
      return code;
    }
    case Tag("swst"):
      side = kSideTop;
      message = u"ShadWidget swst.";
      break;
    case Tag("swsb"):
      side = kSideBottom;
      message = u"ShadWidget swsb.";
      break;
    case Tag("swsl"):
      side = kSideLeft;
      message = u"ShadWidget swsl.";
      break;
    case Tag("swsr"):
      side = kSideRight;
      message = u"ShadWidget swsr.";
      break;
    default:
      // Tags that are not this widget's own go to the general widget parser.
      return ParseCoWidgetChunk(*this, tag, block, holder);
  }
  uint32_t value = 0;
  const ResultCode code = ReadChunkU32(block, value, message);
  if (code != kResultSuccess) return code;
  // Exactly 1 turns a side on; any other value turns it off, which is how a block removes the
  // default bottom fade.
  if (value == 1) {
    AddSides(side, 0);
  } else {
    RemoveSides(side, 0);
  }
  return kResultSuccess;
}

ResultCode CShadWidget::LoadDataBlock(vCStream& stream) {
  CWidgetDataHolder holder;
  ShadChunks parser(*this);
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  // Children come last because the holder is filled by reading the block. A failure here is
  // reported and returned, but the settings already parsed stay applied.
  if ((code = BuildChildren(*this, holder, &stream)) != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"Error constructing widget hierarchy."));
  }
  return code;
}
