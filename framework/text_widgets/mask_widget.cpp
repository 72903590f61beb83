/*
 * Draws a single colour through an 8-bit coverage mask, and loads, swaps, resizes and compresses
 * that mask. A widget from a resource runs CreateFrom, then LoadMaskDataBlock, which gathers the
 * chunks in a holder, builds the children and applies the holder last. Drawing, hit testing, alpha
 * rendering and effects all read the same mask_, which may be compressed or belong to a resource
 * pool. Code that writes mask bytes therefore has to check for both states first, while readers go
 * through MaskByteAt or the shared picture helpers.
 */
#include "framework/text_widgets/mask_widget.h"

#include <algorithm>

#include "framework/core/error_report.h"
#include "framework/core/resource_file.h"
#include "framework/core/resource_pool.h"
#include "framework/core/stream.h"
#include "framework/imaging/blend_modes.h"
#include "framework/imaging/image.h"
#include "framework/imaging/image_depths.h"
#include "framework/imaging/image_list.h"
#include "framework/imaging/image_resources.h"
#include "framework/imaging/image_scaling.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/imaging/run_length.h"
#include "framework/ui/picture_data_block.h"
#include "framework/ui/picture_holding.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget.h"
#include "framework/ui/widget_resource.h"

namespace {

// Lets the generic block reader call back into the widget. The downcast of the holder holds
// because LoadMaskDataBlock passes this parser together with a CMaskWidgetDataHolder; using it
// with another holder type would be undefined behaviour.
class MaskChunks : public CDataBlockChunkParser {
 public:
  explicit MaskChunks(CMaskWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return widget_.ParseChunk(tag, block, static_cast<CMaskWidget::CMaskWidgetDataHolder&>(holder));
  }

 private:
  CMaskWidget& widget_;
};

}  // namespace

CMaskWidget::~CMaskWidget() {
  ReleasePicture(mask_);
  ReleasePicture(mask_list_);
}

ResultCode CMaskWidget::CreateFrom(const vCString* name, int32_t id, vCStream* stream, ResourceFileIndex* index) {
  const ResourceSource source = ChooseResourceSource(stream, index);
  const ResultCode code = name != nullptr ? LocateResourceByName(*this, GetTypeTag(), *name, source)
                                          : LocateResourceById(*this, GetTypeTag(), id, source);
  if (code != kResultSuccess) return code;
  // The locate call has left the chosen stream at this widget's entry, so the block must be read
  // from source.stream and not from the stream argument.
  return LoadMaskDataBlock(*source.stream);
}

CMaskWidget* CMaskWidget::New(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CMaskWidget* widget = new CMaskWidget;
  // A widget that fails to load is deleted here, so the caller gets either a fully loaded widget
  // or null. The cause of the failure is not passed on.
  if (widget != nullptr && widget->CreateFrom(nullptr, id, stream, index) != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

CMaskWidget* CMaskWidget::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  CMaskWidget* widget = new CMaskWidget;
  if (widget != nullptr && widget->CreateFrom(&name, 0, stream, index) != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

uint32_t CMaskWidget::GetTypeTag() const { return WidgetTypeTag::kMaskWidget; }

ResultCode CMaskWidget::SetSize(int32_t width, int32_t height, int32_t refresh) {
  const ResultCode code = CWidget::SetSize(width, height, refresh);
  if (code != kResultSuccess || GetParent() != nullptr) return code;
  return OnSized();
}

// ---- drawing ----

uint8_t CMaskWidget::MaskByteAt(int32_t x, int32_t y) const { return PicturePixelAt<uint8_t>(mask_, x, y); }

ResultCode CMaskWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  if (alpha == 0) return kResultSuccess;
  // Without a mask the composite widget draws instead, and this test comes before the opaque one.
  if (mask_ == nullptr) return CCoWidget::Draw(rect, image, alpha);
  // Opaque drawing ignores the mask, the alpha argument and the colour's own alpha: the whole
  // rectangle becomes the colour at alpha 255. Only an alpha argument of 0, handled above, still
  // draws nothing.
  if (opaque_ != 0) {
    CImNav target(image, &rect);
    if (!target.IsValid()) return kResultOutOfMemory;
    target.Fill(colour_ | 0xFF000000u);
    return kResultSuccess;
  }
  // Only where the mask reaches: a mask smaller than the widget leaves the
  // rest alone rather than being read past its edge.
  const Rect area = ClipRectToRect(rect, mask_->GetBounds());
  if (area.IsEmpty()) return kResultSuccess;
  CImNav target(image, &area);
  if (!target.IsValid()) return kResultOutOfMemory;
  // The blend function is looked up once, ahead of the pixel loop. Mode 0 means ordinary
  // compositing and leaves the pointer null, so a null for any other mode is an error.
  const PixelBlendFunction blend = blend_mode_ != 0 ? GetPixelBlendFunction(blend_mode_) : nullptr;
  if (blend_mode_ != 0 && blend == nullptr) return kResultBadParameter;
  // Adding 1 makes full opacity exact: alpha 255 gives 256, and the shift by 8 below then returns
  // t unchanged.
  const uint32_t k = static_cast<uint32_t>(alpha) + 1;
  const uint32_t rgb = colour_ & 0x00FFFFFFu;
  const auto put = [&](CPixel* out, uint32_t m) {
    // Scales the colour's alpha by the mask byte in one multiplication. Colour alpha 0xFF, green
    // 0xFF and mask 128 give 129 * 0xFF00FF, whose top byte is 128; with alpha 200, d is then 128
    // * 201 >> 8 = 100. The largest product, 256 * 0xFFFFFF, still fits in 32 bits.
    const uint32_t t = ((m + 1) * (colour_ >> 8)) >> 24;
    const uint32_t d = (t * k) >> 8;
    if (d == 0) return;
    // The blend mode is tested before the full-alpha shortcut, because a blend function must see
    // the destination pixel even when d is 255.
    if (blend != nullptr) {
      blend(out, (d << 24) | rgb, *out);
    } else if (d == 255) {
      *out = (t << 24) | rgb;
    } else {
      CompositePixelAlpha(out, d, (t << 24) | rgb);
    }
  };
  return PutPicturePixels<CImNav8>(mask_, area, target, put);
}

int32_t CMaskWidget::HitTest(Point point) {
  if (hit_opacity_ == 0) return 1;
  if (mask_ == nullptr || mask_->HasPixels() == 0) return 0;
  // Only an uncompressed mask needs its pixel pointer; MaskByteAt can also read the compressed
  // form.
  if (mask_->IsCompressed() == 0 && mask_->GetPixels() == nullptr) return 0;
  if (point.x < 0 || point.y < 0 || point.x >= mask_->GetWidth() || point.y >= mask_->GetHeight()) return 0;
  // The threshold is inclusive: with a hit opacity of 100, a byte of 60 misses and a byte of 100
  // hits.
  return MaskByteAt(point.x, point.y) >= hit_opacity_ ? 1 : 0;
}

ResultCode CMaskWidget::RenderAlphaMask(CImageBase* mask) {
  // A target without writable bytes is passed over as success, so the caller cannot tell from the
  // result that nothing was written.
  if (mask == nullptr || mask->HasPixels() == 0 || mask->IsCompressed() != 0) return kResultSuccess;
  if (opaque_ != 0) {
    const Rect area = ClipRectToRect(mask->GetBounds(), {0, 0, GetWidth(), GetHeight()});
    if (area.IsEmpty()) return kResultSuccess;
    CImNav8 nav(mask, &area);
    if (!nav.IsValid()) return kResultOutOfMemory;
    nav.Fill(0xFF);
    return kResultSuccess;
  }
  if (mask_ == nullptr || mask_->HasPixels() == 0) return CCoWidget::RenderAlphaMask(mask);
  const Rect area = ClipRectToRect(mask->GetBounds(), mask_->GetBounds());
  if (area.IsEmpty()) return CCoWidget::RenderAlphaMask(mask);
  if (mask_->IsCompressed() == 0 && mask_->GetPixels() == nullptr) return kResultOutOfMemory;
  CImNav8 nav(mask, &area);
  if (!nav.IsValid()) return kResultOutOfMemory;
  for (int32_t y = 0; y < nav.GetHeight(); ++y) {
    uint8_t* out = nav.GetRow(y);
    // Navigator rows and columns count from the area's corner, so the area's origin is added to
    // get back to mask coordinates. The bytes replace those in the target and are not scaled by
    // the colour's alpha.
    for (int32_t x = 0; x < nav.GetWidth(); ++x) out[x] = MaskByteAt(area.left + x, area.top + y);
  }
  return kResultSuccess;
}

ResultCode CMaskWidget::EffectChanged(CWidgetEffectBase* effect, int32_t refresh) {
  if (effect == nullptr) return kResultSuccess;
  // The extent is invalidated here and again after ComputeExtent, so that both the area the old
  // effect covered and the new one are redrawn.
  InvalidateExtent(0);
  if (mask_ != nullptr) {
    if (mask_->HasPixels() == 0) return kResultOutOfMemory;
    CImage coloured(mask_->GetWidth(), mask_->GetHeight());
    if (coloured.HasPixels() == 0 && mask_->GetWidth() > 0 && mask_->GetHeight() > 0) return kResultOutOfMemory;
    {
      // The inner scope ends the navigator before the effect is given the picture.
      CImNav nav(&coloured);
      const uint32_t rgb = colour_ & 0x00FFFFFFu;
      for (int32_t y = 0; nav.IsValid() && y < nav.GetHeight(); ++y) {
        CPixel* row = nav.GetRow(y);
        // The mask byte becomes the pixel's alpha as it is. The colour's own alpha is left out, so
        // a half-transparent widget colour gives the effect the same shape as a solid one.
        for (int32_t x = 0; x < nav.GetWidth(); ++x) row[x] = (static_cast<uint32_t>(MaskByteAt(x, y)) << 24) | rgb;
      }
    }
    const ResultCode code = effect->UpdateFromContent(&coloured);
    if (code != kResultSuccess) return code;
  }
  ComputeExtent();
  InvalidateExtent(refresh);
  return kResultSuccess;
}

// ---- the mask ----

ResultCode CMaskWidget::OnSized() {
  const int32_t w = frame_.right - frame_.left;
  const int32_t h = frame_.bottom - frame_.top;
  // A widget without area keeps the mask it has, or goes on having none.
  if (w <= 0 || h <= 0) return kResultSuccess;
  if (mask_ != nullptr) {
    // A mask that already fits is not repainted. Without this return, a layout pass that changes
    // nothing would overwrite a loaded picture with a flat fill.
    if (mask_->GetWidth() == w && mask_->GetHeight() == h) return kResultSuccess;
    if (mask_->IsPooled() != 0) {
      // Every other widget showing the pooled mask keeps it as it is.
      CImage8* own = new CImage8(w, h);
      if (own == nullptr || own->HasPixels() == 0) {
        if (own != nullptr) own->destroy(1);
        return kResultOutOfMemory;
      }
      // The pooled mask is let go without being destroyed, since the pool still owns it. The
      // pointer changes only once the copy has pixels, so a failed allocation leaves the old mask
      // showing.
      mask_ = own;
    } else {
      const ResultCode code = mask_->Resize(w, h);
      if (code != kResultSuccess) return code;
    }
    return PaintMask();
  }
  mask_ = new CImage8(w, h);
  if (mask_ == nullptr) return kResultOutOfMemory;
  if (mask_->HasPixels() == 0) return kResultOutOfMemory;
  return PaintMask();
}

ResultCode CMaskWidget::SizeToImage(int32_t refresh) { return SizeToPicture(*this, mask_, refresh); }

ResultCode CMaskWidget::SetImageIndex(int32_t index, int32_t size_to_image, int32_t refresh) {
  // Only the upper bound is refused; a negative index is let through for ids that were not found.
  if (mask_list_ == nullptr || index >= mask_list_->GetCount()) return kResultBadParameter;
  mask_list_->SetCurrentIndex(index);
  // A negative index shows entry 0 but stays recorded as the current index, so a following
  // NextImage goes to entry 0 and not to entry 1.
  return SetImage(mask_list_->GetAt(index < 0 ? 0 : index), size_to_image, refresh);
}

ResultCode CMaskWidget::SetImage(CImage8* mask, int32_t size_to_image, int32_t refresh) {
  return TakePicture<CImNav8>(*this, mask_, mask, scale_to_fit_, size_to_image, refresh);
}

ResultCode CMaskWidget::SetImageList(vCImageList8* list) { return TakePictureList(mask_list_, list); }

ResultCode CMaskWidget::SelectImageById(int32_t id, int32_t size_to_image, int32_t refresh) {
  if (mask_list_ == nullptr) return kResultBadParameter;
  return SetImageIndex(mask_list_->IndexOfId(id), size_to_image, refresh);
}

ResultCode CMaskWidget::NextImage(int32_t size_to_image, int32_t refresh) {
  return NextPicture(*this, mask_list_, size_to_image, refresh);
}

ResultCode CMaskWidget::PaintMask() {
  if (mask_ == nullptr) return kResultSuccess;
  // Fill writes plain bytes, so a compressed mask is refused with the same code as one without
  // pixels.
  if (mask_->HasPixels() == 0 || mask_->IsCompressed() != 0) return kResultOutOfMemory;
  CImNav8 nav(mask_);
  if (!nav.IsValid()) return kResultOutOfMemory;
  nav.Fill(static_cast<uint8_t>(colour_ >> 24));
  return kResultSuccess;
}

ResultCode CMaskWidget::CompressImage() { return CompressPicture(mask_); }
ResultCode CMaskWidget::DecompressImage() { return DecompressPicture(mask_); }

CImage8* CMaskWidget::GetImage() const { return mask_; }
int32_t CMaskWidget::GetImageIndex() const { return mask_list_ != nullptr ? mask_list_->GetCurrentIndex() : 0; }
vCImageList8* CMaskWidget::GetImageList() const { return mask_list_; }
int32_t CMaskWidget::GetScaleToFit() const { return scale_to_fit_; }
void CMaskWidget::SetScaleToFit(int32_t flag) { scale_to_fit_ = flag; }
int32_t CMaskWidget::IsImageCompressed() const { return mask_ != nullptr && mask_->IsCompressed() != 0 ? 1 : 0; }

ResultCode CMaskWidget::UpdateAndInvalidate(int32_t refresh) {
  // Effects are updated first, so the extent invalidated below already includes their new reach;
  // on failure nothing is invalidated.
  const ResultCode code = UpdateEffects();
  if (code != kResultSuccess) return code;
  InvalidateExtent(refresh);
  return kResultSuccess;
}

// ---- the data block ----

ResultCode CMaskWidget::ParseChunk(uint32_t tag, vCStream& block, CMaskWidgetDataHolder& holder) {
  // Chunks only fill the holder. Nothing reaches the widget's mask until ApplyDataBlock, so the
  // order of these chunks in the block does not matter to the mask.
  switch (tag) {
    case MakeTypeTag("imag"):
      return ReadChunkName(block, holder.image_name, u"MaskWidget imag.");
    case MakeTypeTag("imls"):
      return ReadChunkName(block, holder.image_list_name, u"MaskWidget imls.");
    case MakeTypeTag("imlx"):
      return ReadChunkU32(block, holder.image_list_index, u"MaskWidget imlx.");
    case MakeTypeTag("imsh"):
      return ReadChunkFlag(block, holder.pooled, u"MaskWidget imsh.");
    case MakeTypeTag("stim"):
      return ReadChunkFlag(block, holder.size_to_image, u"MaskWidget stim.");
    case MakeTypeTag("imcm"):
      return ReadChunkFlag(block, holder.compress, u"ImWidget imcm.");
    default:
      return ParseCoWidgetChunk(*this, tag, block, holder);
  }
}

ResultCode CMaskWidget::LoadMaskDataBlock(vCStream& stream) {
  CMaskWidgetDataHolder holder;
  MaskChunks parser(*this);
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  // Children are read from the same stream directly after the block, and before the mask is
  // applied, because that step is given the stream as well.
  if ((code = BuildChildren(*this, holder, &stream)) != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"Error constructing widget hierarchy."));
    return code;
  }
  return ApplyDataBlock(holder, stream);
}

ResultCode CMaskWidget::ApplyDataBlock(CMaskWidgetDataHolder& holder, vCStream& stream) {
  return ApplyPictureDataBlock<CMaskWidget, CImage8, vCImageList8>(*this, holder, stream, u"MaskWidget",
                                                                   &NewImage8FromResourceName);
}
