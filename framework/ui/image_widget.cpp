/*
 * Shows a picture in a widget: draws it, tests hits against its alpha, renders masks, resizes it
 * and cross-fades list entries into it. The picture is either plain or compressed, so single
 * pixels are read through AlphaAt and effects are given an expanded copy when needed. SetImage and
 * SetImageIndex choose the picture, while OnSized makes or repaints one to match the widget's
 * size. When loading, ParseChunk collects values in a holder and ApplyDataBlock puts them into
 * effect.
 */
#include "framework/ui/image_widget.h"

#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/resource_pool.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_copy.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/run_length.h"
#include "framework/ui/cross_fade_pixel.h"
#include "framework/ui/picture_data_block.h"
#include "framework/ui/picture_holding.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

// Null counts as having no pixels, so callers need no test of their own.
bool HasUsablePixels(const CImage* image) { return image != nullptr && image->HasPixels() != 0; }


}  // namespace

CImWidget::~CImWidget() {
  ReleasePicture(image_);
  ReleasePicture(image_list_);
}

// The caller owns the widget returned. When loading fails the half-made widget is deleted and the
// answer is null.
CImWidget* CImWidget::New(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CImWidget* widget = new CImWidget;
  if (widget == nullptr) return nullptr;
  if (CreateFromResource(*widget, id, stream, index) != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

CImWidget* CImWidget::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  CImWidget* widget = new CImWidget;
  if (widget == nullptr) return nullptr;
  if (CreateFromResourceName(*widget, name, stream, index) != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

CImWidget* CImWidget::NewBlank(int32_t width, int32_t height) {
  auto* widget = new CImWidget();
  if (widget == nullptr) return nullptr;
  auto* image = new CImage();
  // The image still belongs to this function until SetImage succeeds, so the failure paths up to
  // there destroy it themselves.
  if (image == nullptr || image->Allocate(width, height) != kResultSuccess) {
    if (image != nullptr) image->destroy(1);
    delete widget;
    return nullptr;
  }
  image->ClearPixels();
  // Without a parent this already creates a picture painted in the widget colour through OnSized;
  // SetImage then puts the cleared one in its place.
  widget->SetSize(width, height, 0);
  if (widget->SetImage(image, 0, 0) != kResultSuccess) {
    image->destroy(1);
    delete widget;
    return nullptr;
  }
  widget->SetVisible(1, 0);
  return widget;
}

uint32_t CImWidget::GetTypeTag() const { return WidgetTypeTag::kImWidget; }

ResultCode CImWidget::SetSize(int32_t width, int32_t height, int32_t refresh) {
  const ResultCode code = CWidget::SetSize(width, height, refresh);
  // A widget without a parent runs OnSized here itself, so its picture follows the new size at
  // once.
  if (code != kResultSuccess || GetParent() != nullptr) return code;
  return OnSized();
}

// ---- drawing ----

ResultCode CImWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (alpha == 0) return kResultSuccess;
  // Without a picture the base class draws instead.
  if (image_ == nullptr) return CCoWidget::Draw(rect, image, alpha);
  // Only where the picture reaches: a picture smaller than the widget leaves
  // the rest of the rectangle alone.
  const Rect area = ClipRectToRect(rect, image_->GetBounds());
  if (area.IsEmpty()) return kResultSuccess;
  CImNav target(image, &area);
  if (!target.IsValid()) return kResultOutOfMemory;
  // Adding 1 makes 255 a factor of 256, which leaves source alphas as they are; at 128 an opaque
  // pixel gets (255 x 129) >> 8 = 128.
  const uint32_t k = static_cast<uint32_t>(alpha) + 1;
  const auto put = [&](CPixel* out, CPixel s) {
    // An opaque widget copies its pixels as they are, whatever their alpha and whatever nonzero
    // opacity was asked for.
    if (opaque_ != 0) {
      *out = s;
      return;
    }
    const uint32_t a = (PixelAlpha(s) * k) >> 8;
    if (a == 0) return;
    // Reached only by an opaque pixel at full opacity, where a plain copy replaces the blend.
    if (a == 255) {
      *out = s;
    } else {
      CompositePixelAlpha(out, a, s);
    }
  };
  return PutPicturePixels<CImNav>(image_, area, target, put);
}

// HitTest and RenderAlphaMask both keep the coordinates inside the picture before calling this.
uint32_t CImWidget::AlphaAt(int32_t x, int32_t y) const { return PixelAlpha(PicturePixelAt<CPixel>(image_, x, y)); }

int32_t CImWidget::HitTest(Point point) {
  // A threshold of 0 makes every point a hit, even outside the picture or without one.
  if (hit_opacity_ == 0) return 1;
  if (image_ == nullptr || image_->HasPixels() == 0) return 0;
  if (image_->IsCompressed() == 0 && image_->GetPixels() == nullptr) return 0;
  if (point.x < 0 || point.y < 0 || point.x >= image_->GetWidth() || point.y >= image_->GetHeight()) return 0;
  // The threshold itself counts: with hit_opacity_ 128, alpha 128 is a hit and 127 is not.
  return AlphaAt(point.x, point.y) >= hit_opacity_ ? 1 : 0;
}

// Also accepts a point on a see-through spot when hits lie on both sides of it along a row, a
// column or a diagonal. The middle of a ring therefore counts, while a point beside the ring does
// not unless such a line finds hits both ways.
int32_t CImWidget::HitTestGesture(Point point) {
  if (HitTest(point) != 0) return 1;
  const int32_t width = GetWidth(), height = GetHeight();
  const auto inside = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < width && y < height; };
  // A hit along the direction, then one along the opposite direction.
  const auto enclosed = [&](int32_t dx, int32_t dy) {
    bool found = false;
    // The walk starts one step away, since the point itself has already missed, and ends at the
    // widget's edge.
    for (int32_t x = point.x + dx, y = point.y + dy; inside(x, y); x += dx, y += dy) {
      if (HitTest({x, y}) != 0) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    for (int32_t x = point.x - dx, y = point.y - dy; inside(x, y); x -= dx, y -= dy) {
      if (HitTest({x, y}) != 0) return true;
    }
    return false;
  };
  // The four lines are tried in turn and the first that encloses the point ends the search.
  return enclosed(1, 0) || enclosed(0, 1) || enclosed(1, 1) || enclosed(-1, 1) ? 1 : 0;
}

ResultCode CImWidget::RenderAlphaMask(CImageBase* mask) {
  // A mask that is missing, empty or compressed is left alone and counts as success.
  if (mask == nullptr || mask->HasPixels() == 0 || mask->IsCompressed() != 0) return kResultSuccess;
  if (opaque_ != 0) {
    // An opaque widget covers its whole rectangle, so the mask is filled by the widget's size and
    // not the picture's.
    const Rect area = ClipRectToRect(mask->GetBounds(), {0, 0, GetWidth(), GetHeight()});
    if (area.IsEmpty()) return kResultSuccess;
    CImNav8 nav(mask, &area);
    if (!nav.IsValid()) return kResultOutOfMemory;
    nav.Fill(0xFF);
    return kResultSuccess;
  }
  if (!HasUsablePixels(image_)) return CCoWidget::RenderAlphaMask(mask);
  const Rect area = ClipRectToRect(mask->GetBounds(), image_->GetBounds());
  if (area.IsEmpty()) return CCoWidget::RenderAlphaMask(mask);
  CImNav8 nav(mask, &area);
  if (!nav.IsValid()) return kResultOutOfMemory;
  if (image_->IsCompressed() == 0 && image_->GetPixels() == nullptr) return kResultOutOfMemory;
  // Mask values are overwritten, not combined, and those outside the picture's area keep what they
  // had.
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    uint8_t* out = nav.GetRow(y);
    for (int32_t x = 0; x < nav.GetWidth(); ++x) out[x] = static_cast<uint8_t>(AlphaAt(area.left + x, area.top + y));
  }
  return kResultSuccess;
}

ResultCode CImWidget::EffectChanged(CWidgetEffectBase* effect, int32_t refresh) {
  if (effect == nullptr) return kResultSuccess;
  // The old extent is invalidated before the effect changes, and the new one after ComputeExtent,
  // so that an effect that shrinks or moves leaves nothing behind.
  InvalidateExtent(0);
  if (image_ != nullptr) {
    ResultCode code = kResultSuccess;
    // Effects read plain 32-bit pixels, so a compressed picture is expanded into a temporary image
    // and stays compressed itself.
    if (image_->IsCompressed() != 0) {
      CImage expanded(image_->GetWidth(), image_->GetHeight());
      // Lack of pixels is a failure only when both sides are above 0; an empty picture has none to
      // hold.
      if (expanded.HasPixels() == 0 && image_->GetWidth() > 0 && image_->GetHeight() > 0) return kResultOutOfMemory;
      CImNav nav(&expanded);
      if (nav.IsValid() && (code = CopyCompressedIntoNavigator(&nav, image_)) != kResultSuccess) return code;
      code = effect->UpdateFromContent(&expanded);
    } else {
      code = effect->UpdateFromContent(image_);
    }
    if (code != kResultSuccess) return code;
  }
  ComputeExtent();
  InvalidateExtent(refresh);
  return kResultSuccess;
}

// ---- the picture ----

ResultCode CImWidget::OnSized() {
  // A frame whose edges are reversed counts as size 0.
  const int32_t w = std::max(frame_.right - frame_.left, 0);
  const int32_t h = std::max(frame_.bottom - frame_.top, 0);
  if (image_ != nullptr) {
    // An unchanged size keeps the picture's content; any other size ends in PaintImage, which
    // paints over it.
    if (image_->GetWidth() == w && image_->GetHeight() == h) return kResultSuccess;
    if (image_->IsPooled() != 0) {
      CImage* copy = new CImage(image_);
      if (copy == nullptr || (image_->GetWidth() > 0 && image_->GetHeight() > 0 && copy->HasPixels() == 0)) {
        if (copy != nullptr) copy->destroy(1);
        return kResultCreateFailed;
      }
      image_ = copy;
    }
    const ResultCode code = image_->Resize(w, h);
    // With a side of 0 there are no pixels to paint, and that is no error.
    if (code != kResultSuccess || w == 0 || h == 0) return code;
    return PaintImage();
  }
  image_ = new CImage(w, h);
  if (image_ == nullptr) return kResultOutOfMemory;
  if (w == 0 || h == 0) return kResultSuccess;
  if (image_->HasPixels() == 0) return kResultOutOfMemory;
  return PaintImage();
}

ResultCode CImWidget::SizeToImage(int32_t refresh) { return SizeToPicture(*this, image_, refresh); }

ResultCode CImWidget::SetImageIndex(int32_t index, int32_t size_to_image, int32_t refresh) {
  // Indices past the end are refused, but negative ones pass: -1 is stored as the current index
  // and shows entry 0.
  if (image_list_ == nullptr || index >= image_list_->GetCount()) return kResultBadParameter;
  current_index_ = index;
  image_list_->SetCurrentIndex(index);
  return SetImage(image_list_->GetAt(index < 0 ? 0 : index), size_to_image, refresh);
}

ResultCode CImWidget::SetImage(CImage* image, int32_t size_to_image, int32_t refresh) {
  return TakePicture<CImNav>(*this, image_, image, scale_to_fit_, size_to_image, refresh);
}

ResultCode CImWidget::SetImageList(vCImageList* list) { return TakePictureList(image_list_, list); }

ResultCode CImWidget::NextImage(int32_t size_to_image, int32_t refresh) {
  return NextPicture(*this, image_list_, size_to_image, refresh);
}

ResultCode CImWidget::PaintImage() {
  if (image_ == nullptr) return kResultSuccess;
  CImNav nav(image_);
  if (!nav.IsValid()) return kResultOutOfMemory;
  // The alpha is forced to 255, so colour 0x00FFFFFF still paints opaque white.
  nav.Fill(colour_ | 0xFF000000u);
  return kResultSuccess;
}

ResultCode CImWidget::CompressImage() { return CompressPicture(image_); }
ResultCode CImWidget::DecompressImage() { return DecompressPicture(image_); }

ResultCode CImWidget::CrossFadeEntries(int32_t from, int32_t to, float weight, int32_t apply_effects,
                                       int32_t refresh) {
  // Entries are taken clamped into the list, as the list hands them out.
  if (image_list_ != nullptr && std::max(from, to) < image_list_->GetCount()) {
    // The order matters: the list is left with `from` as its current entry. The widget's own
    // current_index_ does not change.
    image_list_->SetCurrentIndex(to);
    image_list_->SetCurrentIndex(from);
    return BlendImages(image_list_->GetAt(from), image_list_->GetAt(to), weight, apply_effects, refresh);
  }
  // With no list, or an index past its end, nothing is blended and the call still succeeds.
  if (refresh != 0) Refresh();
  return kResultSuccess;
}

// Writes the mix into the widget's present picture. If any of the three pictures lacks pixels the
// blend is skipped and only the refresh remains.
ResultCode CImWidget::BlendImages(CImage* a, CImage* b, float weight, int32_t apply_effects, int32_t refresh) {
  if (HasUsablePixels(a) && HasUsablePixels(b) && HasUsablePixels(image_)) {
    // Only the area common to all three is written; pixels of the present picture beyond it stay.
    const Rect area = ClipRectToRect(ClipRectToRect(a->GetBounds(), b->GetBounds()), image_->GetBounds());
    CImNav out(image_, &area), from(a, &area), to(b, &area);
    if (!out.IsValid() || !from.IsValid() || !to.IsValid()) return kResultOutOfMemory;
    const float scaled = weight * 255.0f;
    // The weight is limited to 0..255 and rounded: 0.25 gives 63.75, so 64.
    const uint32_t w = scaled <= 0.0f ? 0u : scaled >= 255.0f ? 255u : static_cast<uint32_t>(std::nearbyint(scaled));
    for (int32_t y = 0; y < out.GetHeight(); ++y) {
      CPixel* row = out.GetRow(y);
      const CPixel* pa = from.GetRow(y);
      const CPixel* pb = to.GetRow(y);
      for (int32_t x = 0; x < out.GetWidth(); ++x) row[x] = CrossFadePixel(pa[x], pb[x], w);
    }
    // Without this the effects stay as built from the earlier content, which saves their rebuild
    // on each step of a fade.
    if (apply_effects != 0) {
      const ResultCode code = UpdateEffects();
      if (code != kResultSuccess) return code;
    }
    InvalidateExtent(0);
  }
  if (refresh != 0) Refresh();
  return kResultSuccess;
}

CImage* CImWidget::GetImage() const { return image_; }
// Can be negative, since SetImageIndex stores such an index as given.
int32_t CImWidget::GetImageIndex() const { return image_list_ != nullptr ? current_index_ : 0; }
vCImageList* CImWidget::GetImageList() const { return image_list_; }
int32_t CImWidget::GetScaleToFit() const { return scale_to_fit_; }
// Stores the flag alone; SetImage passes it on, so a picture already shown is not rescaled by this
// call.
void CImWidget::SetScaleToFit(int32_t flag) { scale_to_fit_ = flag; }
int32_t CImWidget::IsImageCompressed() const { return image_ != nullptr && image_->IsCompressed() != 0 ? 1 : 0; }

ResultCode CImWidget::UpdateAndInvalidate(int32_t refresh) {
  // The widget is invalidated only when the effects could be rebuilt.
  const ResultCode code = UpdateEffects();
  if (code != kResultSuccess) return code;
  InvalidateExtent(refresh);
  return kResultSuccess;
}

// ---- the data block ----

ResultCode CImWidget::ParseChunk(uint32_t tag, vCStream& block, CImWidgetDataHolder& holder) {
  // The cases here fill the holder and leave the widget unchanged, so the order of these chunks in
  // the block does not matter to them. Other tags go to the base widget's parser.
  switch (tag) {
    case MakeTypeTag("imag"):
      return ReadChunkName(block, holder.image_name, u"ImWidget imag.");
    case MakeTypeTag("imls"):
      return ReadChunkName(block, holder.image_list_name, u"ImWidget imls.");
    case MakeTypeTag("imlx"):
      return ReadChunkU32(block, holder.image_list_index, u"ImWidget imlx.");
    case MakeTypeTag("imsh"):
      return ReadChunkFlag(block, holder.pooled, u"ImWidget imsh.");
    case MakeTypeTag("stim"):
      return ReadChunkFlag(block, holder.size_to_image, u"ImWidget stim.");
    case MakeTypeTag("imcm"):
      return ReadChunkFlag(block, holder.compress, u"ImWidget imcm.");
    default:
      return ParseCoWidgetChunk(*this, tag, block, holder);
  }
}

ResultCode CImWidget::ApplyDataBlock(CImWidgetDataHolder& holder, vCStream& stream) {
  // Uses the shared picture routine with this widget's image and list types, and passes the
  // function that makes an image from a resource name.
  return ApplyPictureDataBlock<CImWidget, CImage, vCImageList>(*this, holder, stream, u"ImWidget",
                                                               &NewImageFromResourceName);
}
