// The pictures of a sticker sheet: its preview (every sticker drawn at its
// place on the sheet, at most 400 x 400) and single stickers drawn into the
// cells and buttons of the panes. Both render the stickers as placed
// stickers, so that a picture looks like the sticker on the canvas.
#include <algorithm>
#include <cmath>

#include "app/layers/placed_sticker.h"
#include "app/layers/sticker_sheet.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/raster.h"

namespace {

constexpr int32_t kPreviewSide = 400;

// The picture resampled into the rectangle of the target; 5 when a
// navigator cannot be had.
ResultCode ResampleInto(CImageBase* target, const Rect& rect, CImage* picture) {
  // An empty rectangle counts as done, so a sticker whose size rounds down to 0 pixels in the
  // preview is passed over without an error.
  if (rect.IsEmpty()) return kResultSuccess;
  // Decompress() acts on the picture handed in, not on a copy, so the caller's picture stays
  // uncompressed afterwards.
  if (picture->IsCompressed() != 0) {
    const ResultCode code = picture->Decompress();
    if (code != kResultSuccess) return code;
  }
  const Rect within{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target->GetWidth()),
                    std::min(rect.bottom, target->GetHeight())};
  if (within.IsEmpty()) return kResultSuccess;
  // Scaling straight into the clipped part would squeeze the whole picture into it. With a target
  // 100 pixels wide and a rectangle from -20 to 60, the picture is scaled to 80 pixels, and its
  // columns 20 to 79 land in columns 0 to 59 of the target.
  if (!(within == rect)) {
    // A rectangle reaching past the target is drawn whole into a picture of
    // its own and copied in where it overlaps.
    CImage whole(rect.Width(), rect.Height());
    if (whole.HasPixels() == 0) return kResultOutOfMemory;
    CImNav all(&whole);
    CImNav source(picture);
    if (all.IsValid() == 0 || source.IsValid() == 0) return kResultOutOfMemory;
    ResultCode code = ResampleNavigator(&all, &source);
    if (code != kResultSuccess) return code;
    CImNav into(target, &within);
    if (into.IsValid() == 0) return kResultOutOfMemory;
    for (int32_t y = within.top; y < within.bottom; ++y) {
      // Rows of the scaled picture count from the rectangle's corner, rows of the target's
      // navigator from the clipped corner, hence the two different offsets for the same y.
      const CPixel* from = all.GetRow(y - rect.top) + (within.left - rect.left);
      CPixel* to = into.GetRow(y - within.top);
      for (int32_t x = 0; x < within.Width(); ++x) to[x] = from[x];
    }
    return kResultSuccess;
  }
  CImNav into(target, &rect);
  CImNav source(picture);
  if (into.IsValid() == 0 || source.IsValid() == 0) return kResultOutOfMemory;
  return ResampleNavigator(&into, &source);
}

Rect Fitted(int32_t w, int32_t h, int32_t frameW, int32_t frameH) {
  Rect out;
  FitRectInRect(&out, Rect{0, 0, w, h}, Rect{0, 0, frameW, frameH});
  return out;
}

// The sticker rendered as a placed sticker of the sheet at the size, without
// a shadow, uncompressed; null when nothing is drawn.
CImage* RenderSticker(CStickerSheet* sheet, int32_t index, float baseSize, Point limit) {
  PlacedSticker placed;
  placed.placement.sheet.Reset(sheet);
  placed.placement.stickerIndex = index;
  placed.placement.baseSize = baseSize;
  placed.placement.shadowColour = 0;
  if (placed.Render(0, limit) != kResultSuccess || placed.image == nullptr || placed.image->HasPixels() == 0) {
    return nullptr;
  }
  // The picture is taken out of the local placed sticker before that goes out of scope. From here
  // it belongs to the caller, which has to end it with destroy(1).
  CImage* image = placed.image;
  placed.image = nullptr;
  return image;
}

}  // namespace

// Drops the old preview, loads the stickers if there are none yet, then draws them in index order,
// so that a later sticker lands on top of an earlier one. A sheet without stickers or without an
// area ends in success with no preview, so callers must still test preview_ afterwards.
ResultCode CStickerSheet::BuildPreview() {
  SetPreview(nullptr);
  if (stickers_.count == 0) {
    const ResultCode loaded = EnsureLoaded();
    if (loaded != kResultSuccess) return loaded;
  }
  if (stickers_.count == 0) return kResultSuccess;
  // The old preview went above, so a picture found here arrived while the sheet was loading; it is
  // kept instead of being drawn again.
  if (preview_ != nullptr && preview_->HasPixels() != 0) return kResultSuccess;
  for (int32_t i = 0; i < stickers_.count; ++i) {
    if (stickers_.data[i] == nullptr) continue;
    const Point own = stickers_.data[i]->GetSize();
    // The maximum only grows: it starts from the value already held and is not reset first.
    max_sticker_size_ = Point{std::max(max_sticker_size_.x, own.x), std::max(max_sticker_size_.y, own.y)};
  }
  // A sheet without an area has nothing to lay its stickers out on.
  if (size_.x <= 0 || size_.y <= 0) return kResultSuccess;
  const Rect frame = Fitted(size_.x, size_.y, kPreviewSide, kPreviewSide);
  if (frame.IsEmpty()) return kResultSuccess;
  auto* preview = new CImage(frame.Width(), frame.Height());
  if (preview == nullptr || preview->HasPixels() == 0) {
    if (preview != nullptr) preview->destroy(1);
    return kResultOutOfMemory;
  }
  preview->ClearPixels();
  // The smaller ratio keeps both directions inside the frame. A 1000 x 500 sheet in a 400 x 200
  // frame gives s = 0.4, and a largest sticker of 150 x 100 then gives a base size of 60, which is
  // used for all the stickers.
  const double s = std::min(static_cast<double>(frame.Height()) / size_.y, static_cast<double>(frame.Width()) / size_.x);
  const auto sizeParameter = static_cast<float>(s * std::max(max_sticker_size_.x, max_sticker_size_.y));
  for (int32_t i = 0; i < stickers_.count; ++i) {
    const CSticker* sticker = stickers_.data[i];
    if (sticker == nullptr) continue;
    CImage* rendered = RenderSticker(this, i, sizeParameter, Point{frame.Width(), frame.Height()});
    // A sticker that cannot be rendered is left out, and the result of drawing one is ignored too,
    // so one bad sticker does not cost the sheet its preview.
    if (rendered == nullptr) continue;
    const Point own = sticker->GetSize();
    // The grid position is the sticker's centre as a fraction of the frame. Taking w / 2 off for
    // the left edge and adding the full w for the right keeps odd widths whole: w = 41 at cx = 200
    // covers 180 to 221.
    const auto w = static_cast<int32_t>(std::lrint(own.x * s));
    const auto h = static_cast<int32_t>(std::lrint(own.y * s));
    const Vec2 at = sticker->GetGridPosition();
    const auto cx = static_cast<int32_t>(std::lrint(at.x * frame.Width()));
    const auto cy = static_cast<int32_t>(std::lrint(at.y * frame.Height()));
    (void)ResampleInto(preview, Rect{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h}, rendered);
    rendered->destroy(1);
  }
  SetPreview(preview);
  return kResultSuccess;
}

// Index -1 draws the preview, -2 the first sticker present, other values the sticker at that
// index. The image is cleared before anything is looked up, so a success without a sticker leaves
// it blank.
ResultCode CStickerSheet::DrawInto(CImageBase* image, int32_t index, int32_t rendered) {
  if (image == nullptr || image->HasPixels() == 0) return kResultBadParameter;
  image->ClearPixels();
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  if (index == -1) {
    if (preview_ == nullptr || preview_->HasPixels() == 0) {
      const ResultCode built = BuildPreview();
      if (built != kResultSuccess) return built;
    }
    if (preview_ == nullptr || preview_->HasPixels() == 0) return kResultSuccess;
    return ResampleInto(image, Fitted(preview_->GetWidth(), preview_->GetHeight(), width, height), preview_);
  }
  if (stickers_.count == 0) {
    const ResultCode loaded = EnsureLoaded();
    if (loaded != kResultSuccess) return loaded;
  }
  if (index == -2) {
    // If no slot holds a sticker the index stays -1, which by now is just a lookup without a
    // result, not the request for the preview.
    index = -1;
    for (int32_t i = 0; i < stickers_.count && index < 0; ++i)
      if (stickers_.data[i] != nullptr) index = i;
  }
  CSticker* sticker = GetStickerAt(index);
  if (sticker == nullptr) return kResultSuccess;
  if (rendered != 0) {
    // The shorter side sets the base size: a 200 x 100 image gives 90.
    const auto size = static_cast<float>(0.9 * std::min(width, height));
    CImage* picture = RenderSticker(this, index, size, Point{width, height});
    if (picture == nullptr) return kResultOutOfMemory;
    const ResultCode code =
        ResampleInto(image, Fitted(picture->GetWidth(), picture->GetHeight(), width, height), picture);
    picture->destroy(1);
    return code;
  }
  CImageBase* plane = sticker->GetPlane(0) != nullptr ? sticker->GetPlane(0) : sticker->GetPlane(4);
  if (plane == nullptr) return kResultSuccess;
  // Plane 0 and plane 4 are 32-bit pictures.
  CImage copy(plane);
  // ResampleInto may decompress what it is given, so it gets this local copy and not the sticker's
  // own plane.
  if (copy.HasPixels() == 0) return kResultOutOfMemory;
  return ResampleInto(image, Fitted(copy.GetWidth(), copy.GetHeight(), width, height), &copy);
}

// Lays the pixels over the background colour in place. Opaque pixels stay as they are; the others
// end up with the background's alpha. A background with alpha 0 changes nothing.
void FlattenOntoBackground(CImageBase* image, uint32_t background) {
  if (image == nullptr || (background >> 24) == 0) return;
  CImNav nav(image);
  if (nav.IsValid() == 0) return;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    CPixel* row = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      if (a == 255) continue;
      if (a == 0 || (p & 0xFFFFFFu) == (background & 0xFFFFFFu)) {
        row[x] = background;
        continue;
      }
      // Turns alpha into a weight out of 256 without a division: 128 becomes 129, 254 becomes 255.
      // The product stays below 2^32 for alpha up to 255.
      const uint32_t w = (a * 4227199u) >> 22;
      uint32_t out = background & 0xFF000000u;
      for (int32_t shift = 0; shift <= 16; shift += 8) {
        const uint32_t b = (background >> shift) & 0xFF;
        const uint32_t c = (p >> shift) & 0xFF;
        // The two branches keep the unsigned difference from wrapping below zero. Black at alpha
        // 128 over white: 255 - (255 * 129 + 127) / 256 = 255 - 128 = 127.
        const uint32_t mixed = c < b ? b - ((b - c) * w + 127) / 256 : b + ((c - b) * w + 127) / 256;
        out |= std::min<uint32_t>(mixed, 255u) << shift;
      }
      row[x] = out;
    }
  }
}
