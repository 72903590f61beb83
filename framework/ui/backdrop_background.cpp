/*
 * Paints a backdrop's background and reads the description chunks that configure it. Draw clips
 * the rectangle, picks a base pixel from the tile image or the plain colour, and lays the ramp
 * over it through OverBase. The geometry is worked out once from the full width and height, so a
 * partial repaint lines up with its surroundings. ParseBackdropChunk writes plain values straight
 * into the background but only collects image and gradient names in the holder;
 * LoadBackdropBackground turns those names into objects once the block has been read.
 */
#include "framework/ui/backdrop_background.h"

#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/resource_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/gradient.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/pixel.h"

namespace {

// Packs four letters with the first in the top byte, so "colr" becomes 0x636F6C72. Being
// constexpr, the result can serve as a case label.
constexpr uint32_t Tag(const char (&letters)[5]) {
  return (static_cast<uint32_t>(letters[0]) << 24) | (static_cast<uint32_t>(letters[1]) << 16) |
         (static_cast<uint32_t>(letters[2]) << 8) | static_cast<uint32_t>(letters[3]);
}

constexpr int32_t kLastEntry = CGradient::kTableSize - 1;

// Floats to integers: nearest, halves to even; values from a damaged
// description are kept within 32 bits.
int32_t RoundEven(float value) {
  // NaN and out-of-range values are caught first because casting them to int32_t is undefined.
  // 2147483520 is the largest float below 2^31.
  if (std::isnan(value)) return 0;
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(value));
}

// One channel of d moved toward g by w (0..256).
uint32_t Toward(uint32_t d, uint32_t g, uint32_t w) {
  // Branching on the order keeps the unsigned difference from wrapping. With d = 48, g = 0 and w =
  // 127: (48 * 127 + 127) >> 8 = 24, giving 24.
  if (g < d) return d - (((d - g) * w + 127) >> 8);
  return d + (((g - d) * w + 127) >> 8);
}

// The ramp colour g, weakened by the opacity, over the base pixel d.
CPixel OverBase(CPixel d, CPixel g, uint32_t opacity) {
  // Shifting g down first leaves room for a factor of up to 256 in 32 bits, which holds for
  // opacities up to 255. An opaque g at opacity 127 gives 0xFF0000 * 128 >> 24 = 127.
  const uint32_t alpha = ((g >> 8) * (opacity + 1)) >> 24;
  if (alpha == 0) return d;
  // A full-strength ramp makes the pixel opaque, whereas the partial blend below keeps the alpha
  // of d. This test must therefore precede the equal-colour shortcut.
  if (alpha == 255) return (g & 0x00FFFFFFu) | 0xFF000000u;
  if ((d & 0x00FFFFFFu) == (g & 0x00FFFFFFu)) return d;
  // Stretches alpha slightly so that the weight suits a division by 256: 127 stays 127, 128
  // becomes 129 and 254 becomes 255.
  const uint32_t w = (alpha * 4227199u) >> 22;
  return MakePixel(PixelAlpha(d), Toward(PixelRed(d), PixelRed(g), w), Toward(PixelGreen(d), PixelGreen(g), w),
                   Toward(PixelBlue(d), PixelBlue(g), w));
}

// Far pixels of a rounded centre, and ramps whose direction rounds short of
// the corners, can land past either end of the table.
int32_t ClampEntry(int64_t index) {
  if (index < 0) return 0;
  if (index > kLastEntry) return kLastEntry;
  return static_cast<int32_t>(index);
}

// The report carries the fixed read error, while the caller gets its own code back unchanged.
ResultCode ReportRead(ResultCode code, const char16_t* detail) {
  ReportError(kResultResourceReadError, vCString(detail));
  return code;
}

}  // namespace

CBackdropBackground::~CBackdropBackground() {
  ClearImage();
  SetGradient(nullptr);
}

void CBackdropBackground::SetImage(CImage* image) {
  // Setting the image already held must do nothing, or ClearImage could destroy the very object
  // being kept.
  if (image == image_) return;
  ClearImage();
  image_ = image;
}

void CBackdropBackground::ClearImage() {
  if (image_ != nullptr && image_->IsPooled() == 0) image_->destroy(1);
  image_ = nullptr;
}

void CBackdropBackground::SetGradient(CGradient* gradient) {
  if (gradient == gradient_) return;
  // Unlike the image, a gradient has no pooled exception: the background owns it outright and
  // destroys it on replacement.
  if (gradient_ != nullptr) gradient_->destroy(1);
  gradient_ = gradient;
}

ResultCode CBackdropBackground::Draw(const Rect& rect, int32_t width, int32_t height, CImage* target) {
  if (target == nullptr || target->GetPixels() == nullptr) return kResultOutOfMemory;
  Rect r = rect;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > target->GetWidth()) r.right = target->GetWidth();
  if (r.bottom > target->GetHeight()) r.bottom = target->GetHeight();
  // Nothing left after clipping counts as success, and is answered before the image's pixels are
  // asked for.
  if (r.right <= r.left || r.bottom <= r.top) return kResultSuccess;

  // An image without pixels or with an empty side falls back to the plain colour; this also keeps
  // zero out of the modulo divisions below.
  const CImage* tile = image_ != nullptr && image_->HasPixels() != 0 && image_->GetWidth() > 0 &&
                               image_->GetHeight() > 0
                           ? image_
                           : nullptr;
  if (tile != nullptr && tile->GetPixels() == nullptr) return kResultOutOfMemory;  // held compressed
  const CPixel base = layered != 0 ? colour : (colour | 0xFF000000u);

  const bool ramp = gradient_ != nullptr && gradient_opacity != 0;
  const uint32_t* table = ramp ? gradient_->GetTable() : nullptr;
  const bool vertical = ramp && radial == 0 && gradient_angle == 0.0f;
  const bool linear = ramp && radial == 0 && !vertical;

  // Radial geometry.
  int32_t cx = 0, cy = 0;
  float scale = 0.0f;
  if (ramp && radial != 0) {
    cx = RoundEven(static_cast<float>(width) * centre_x);
    cy = RoundEven(static_cast<float>(height) * centre_y);
    // Takes the larger share on each axis, so reach is the distance to the farthest corner and
    // scale maps that corner to entry 4095. For 64 x 32 with a central centre, reach is sqrt(32 *
    // 32 + 16 * 16), about 35.8.
    const float fx = centre_x > 0.5f ? centre_x : 1.0f - centre_x;
    const float fy = centre_y > 0.5f ? centre_y : 1.0f - centre_y;
    const float wx = static_cast<float>(width) * fx, hy = static_cast<float>(height) * fy;
    const float reach = std::sqrt(wx * wx + hy * hy);
    scale = reach > 0.0f ? 4095.0f / reach : 0.0f;
  }
  // Linear geometry, in 16.16 steps along the ramp per pixel.
  int64_t step_x = 0, step_y = 0, k0 = 0;
  if (linear) {
    const float t = gradient_angle * 6.2831855f;
    const float s = std::sin(t), c = std::cos(t);
    // The extent of the rectangle along the ramp's direction; dividing by it spreads the table
    // across the backdrop at whatever angle.
    const float o = std::fabs(static_cast<float>(width) * s) + std::fabs(static_cast<float>(height) * c);
    if (o > 0.0f) {
      step_x = RoundEven(s / o * -65535.0f * 4095.0f);
      step_y = RoundEven(c / o * 65535.0f * 4095.0f);
    }
    // Chosen so that the backdrop's middle lands on entry 2047 (134180865 >> 16). At a quarter
    // turn and width 64, step_x is about -4193216, so column 0 reaches entry 4094 and column 63
    // entry 63.
    k0 = 134180865 - (width * step_x) / 2 - (height * step_y) / 2;
  }

  const int32_t row_bytes = target->GetRowBytes();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    CPixel* out = reinterpret_cast<CPixel*>(target->GetPixels() + static_cast<int64_t>(y) * row_bytes);
    const CPixel* tile_row = nullptr;
    if (tile != nullptr) {
      const int32_t ih = tile->GetHeight();
      // Tiles are anchored at the backdrop's origin, not at the rectangle: with a tile 2 high, row
      // 3 reads tile row 1 wherever painting starts.
      const int32_t ty = ((y % ih) + ih) % ih;
      tile_row = reinterpret_cast<const CPixel*>(tile->GetPixels() + static_cast<int64_t>(ty) * tile->GetRowBytes());
    }
    CPixel row_colour = 0;
    if (vertical) gradient_->ColourAt(row_colour, y, height);
    // Without a tile, a vertical ramp or plain colour is uniform along the row, so one blend
    // serves all its pixels.
    if (tile == nullptr && (vertical || !ramp)) {
      const CPixel fill = vertical ? OverBase(base, row_colour, gradient_opacity) : base;
      for (int32_t x = r.left; x < r.right; ++x) out[x] = fill;
      continue;
    }
    // A width of 1 stands in when there is no tile, keeping the modulo valid.
    const int32_t iw = tile != nullptr ? tile->GetWidth() : 1;
    int32_t tx = ((r.left % iw) + iw) % iw;
    // Starts at the clipped left edge with the offset already included; the loop then only adds
    // step_x per pixel.
    int64_t k = k0 + r.left * step_x + y * step_y;
    for (int32_t x = r.left; x < r.right; ++x, k += step_x) {
      CPixel d = base;
      if (tile_row != nullptr) {
        d = tile_row[tx];
        if (++tx == iw) tx = 0;
      }
      if (vertical) {
        d = OverBase(d, row_colour, gradient_opacity);
      } else if (linear) {
        d = OverBase(d, table[ClampEntry(k >> 16)], gradient_opacity);
      } else if (ramp) {
        // Widened to 64 bits before squaring, so that large distances do not overflow.
        const int64_t dx = x - cx, dy = y - cy;
        const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
        d = OverBase(d, table[ClampEntry(RoundEven(distance * scale))], gradient_opacity);
      }
      out[x] = d;
    }
  }
  return kResultSuccess;
}

bool ChangesBackgroundGeometry(uint32_t tag) { return tag == Tag("grac") || tag == Tag("grcx") || tag == Tag("grcy"); }

ResultCode ParseBackdropChunk(uint32_t tag, vCStream& block, CBWidgetDataHolder& holder,
                              CBackdropBackground& background, int32_t& standard_frame, bool& known) {
  known = true;
  uint32_t value = 0;
  ResultCode code = kResultSuccess;
  switch (tag) {
    case Tag("colr"):
      if ((code = ReadChunkU32(block, value, u"Backdrop colr.")) == kResultSuccess) background.colour = value;
      return code;
    case Tag("curs"): {
      vCString text, name;
      if ((code = ReadChunkText(block, text, u"Backdrop curs.")) != kResultSuccess) return code;
      Point hotspot;
      bool has_name = false;
      // The name is stored before the code is checked, so "arrow|3" leaves a name without a
      // hotspot. Names and hotspots pair by index, so a holder from a failed block must not be
      // walked.
      code = ParseCursorText(text, name, hotspot, has_name);
      if (has_name) {
        const ResultCode added = holder.cursor_names.Add(name);
        if (added != kResultSuccess) return added;
      }
      if (code != kResultSuccess) return ReportRead(code, u"Backdrop curs.");
      return holder.cursor_hotspots.Add(hotspot);
    }
    case Tag("dcur"):
      return ReadChunkText(block, holder.default_cursor, u"Backdrop dcur.");
    case Tag("fscr"):
      // Only 1 switches this on, whereas whsb accepts any non-zero value: a payload of 2 gives 0
      // here and 1 there.
      if ((code = ReadChunkU32(block, value, u"Backdrop fscr.")) == kResultSuccess) holder.full_size = value == 1;
      return code;
    case Tag("grac"):
      if ((code = ReadChunkU32(block, value, u"Backdrop grac.")) == kResultSuccess) background.radial = value == 1;
      return code;
    case Tag("grad"):
      return ReadChunkText(block, holder.gradient_name, u"Backdrop grad.");
    case Tag("gran"):
      return ReadChunkFloat(block, background.gradient_angle, u"Backdrop gran.");
    case Tag("grcx"):
      return ReadChunkFloat(block, background.centre_x, u"Backdrop grcx.");
    case Tag("grcy"):
      return ReadChunkFloat(block, background.centre_y, u"Backdrop grcy.");
    case Tag("grop"):
      return ReadChunkU32(block, background.gradient_opacity, u"Backdrop grop.");
    case Tag("imag"):
      return ReadChunkText(block, holder.image_name, u"Backdrop imag.");
    case Tag("whsb"):
      if ((code = ReadChunkU32(block, value, u"Backdrop whsb.")) == kResultSuccess) standard_frame = value != 0;
      return code;
    default:
      // Success is answered for a foreign tag too, so the caller has to look at known before the
      // code.
      known = false;
      return kResultSuccess;
  }
}

// An empty name leaves the background's present image or gradient alone. The image is installed
// first and stays in place if the gradient then fails.
ResultCode LoadBackdropBackground(const CBWidgetDataHolder& holder, vCStream* stream,
                                  CBackdropBackground& background) {
  if (!holder.image_name.IsEmpty()) {
    CImage* image = NewImageFromResourceName(holder.image_name, stream, nullptr);
    if (image == nullptr) {
      ReportError(kResultCreateFailed, vCString(u"Backdrop image load failed!"));
      return kResultResourceReadError;
    }
    background.SetImage(image);
  }
  if (!holder.gradient_name.IsEmpty()) {
    CGradient* gradient = CGradient::NewByName(holder.gradient_name, nullptr, nullptr);
    if (gradient == nullptr) {
      ReportError(kResultCreateFailed, vCString(u"Backdrop gradient load failed!"));
      return kResultResourceReadError;
    }
    background.SetGradient(gradient);
  }
  return kResultSuccess;
}
