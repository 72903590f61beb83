#pragma once
// CMaskWidget: the widget colour drawn through an 8-bit mask, so that one
// grey-scale picture shows in any colour and blend mode. It keeps the shape of
// the image widget, with an 8-bit mask in place of the picture and a list of
// masks in place of the image list; captions render their text into it.
//
// A mask or list held by a resource pool is never deleted or changed by the
// widget: a new size first gives the widget a private copy. Main thread only.
#include <cstdint>

#include "framework/core/wide_string.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/image_widget.h"
#include "framework/ui/widget_data_block.h"

class CImage8;
class ResourceFileIndex;
class vCImageList8;
class vCStream;

class CMaskWidget : public CCoWidget {
 public:
  // The image widget's holder: list index, mask name, list name, pooled,
  // size to image, compress.
  class CMaskWidgetDataHolder : public CImWidget::CImWidgetDataHolder {};

  CMaskWidget() = default;
  ~CMaskWidget() override;

  static CMaskWidget* New(int32_t id, vCStream* stream, ResourceFileIndex* index);
  static CMaskWidget* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);

  uint32_t GetTypeTag() const override;
  ResultCode LoadDataBlock(vCStream& stream) override { return LoadMaskDataBlock(stream); }
  // A widget without a parent resizes its mask at once (with a parent,
  // layout does).
  ResultCode SetSize(int32_t width, int32_t height, int32_t refresh) override;
  // The colour through the mask, only where the mask reaches; without a mask
  // the plain colour. 5 when pixels cannot be reached.
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  // Hit opacity 0 hits everywhere; else a point of the mask whose byte
  // reaches the hit opacity.
  int32_t HitTest(Point point) override;
  // The mask bytes as they are.
  ResultCode RenderAlphaMask(CImageBase* mask) override;
  ResultCode EffectChanged(CWidgetEffectBase* effect, int32_t refresh) override;
  // Gives the mask the widget's size, filled with the colour's alpha.
  ResultCode OnSized() override;

  virtual ResultCode SizeToImage(int32_t refresh);
  virtual ResultCode SetImageIndex(int32_t index, int32_t size_to_image, int32_t refresh);
  virtual ResultCode SetImage(CImage8* mask, int32_t size_to_image, int32_t refresh);
  virtual ResultCode SetImageList(vCImageList8* list);
  // 6 without a list; an id the list lacks shows its first entry.
  virtual ResultCode SelectImageById(int32_t id, int32_t size_to_image, int32_t refresh);
  virtual ResultCode NextImage(int32_t size_to_image, int32_t refresh);
  // Fills the whole mask with the alpha of the widget colour; 5 when the mask
  // has no pixels.
  virtual ResultCode PaintMask();
  virtual ResultCode CompressImage();
  virtual ResultCode DecompressImage();
  virtual CImage8* GetImage() const;
  // The list's current index; 0 without a list.
  virtual int32_t GetImageIndex() const;
  virtual vCImageList8* GetImageList() const;
  virtual int32_t GetScaleToFit() const;
  virtual void SetScaleToFit(int32_t flag);
  virtual int32_t IsImageCompressed() const;
  virtual ResultCode UpdateAndInvalidate(int32_t refresh);

  // The block's own chunks, then those of the composite widget.
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CMaskWidgetDataHolder& holder);
  // After the block and the children: the mask or list the block names.
  ResultCode ApplyDataBlock(CMaskWidgetDataHolder& holder, vCStream& stream);

 protected:
  // Reads the widget's block at the stream's position, builds its children
  // and applies the block.
  virtual ResultCode LoadMaskDataBlock(vCStream& stream);
  // Positions the stream at the widget's entry (by name when one is given,
  // else by id) and loads it.
  ResultCode CreateFrom(const vCString* name, int32_t id, vCStream* stream, ResourceFileIndex* index);

  CImage8* mask_ = nullptr;
  vCImageList8* mask_list_ = nullptr;
  int32_t scale_to_fit_ = 0;

 private:
  uint8_t MaskByteAt(int32_t x, int32_t y) const;
};
