#pragma once
// CImWidget: the widget that shows a picture, one 32-bit image or one entry
// of an image list switched by index; without a picture it is a rectangle of
// the widget colour. Its picture may be held run-length compressed to save
// memory. It hit-tests by the picture's alpha (with a variant that also takes
// points enclosed by a ring-shaped picture) and cross-fades between two
// pictures for animated state changes.
//
// A picture or list held by a resource pool is marked pooled: the widget never
// deletes it, and deletes every other picture or list it replaces or holds at
// its end. A loaded picture stays only while the widget's size equals the
// picture's: another size gives the widget a fresh image filled with its
// colour. Main thread only.
#include <cstdint>

#include "framework/core/wide_string.h"
#include "framework/ui/co_widget.h"
#include "framework/ui/widget_data_block.h"

class CImage;
class ResourceFileIndex;
class vCImageList;
class vCStream;

class CImWidget : public CCoWidget {
 public:
  // What a data block collects before the picture is loaded.
  class CImWidgetDataHolder : public CWidgetDataHolder {
   public:
    uint32_t image_list_index = 0;
    vCString image_name;
    vCString image_list_name;
    int32_t pooled = 0;
    int32_t size_to_image = 0;
    int32_t compress = 0;
  };

  CImWidget() = default;
  ~CImWidget() override;

  // A new widget created from its entry; null on failure (it is deleted).
  static CImWidget* New(int32_t id, vCStream* stream, ResourceFileIndex* index);
  static CImWidget* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);
  // A visible widget of the size holding a cleared picture of its own, for
  // pictures drawn in code; null on failure.
  static CImWidget* NewBlank(int32_t width, int32_t height);

  uint32_t GetTypeTag() const override;
  // The picture chunks; the picture is loaded once the children are built.
  ResultCode LoadDataBlock(vCStream& stream) override;
  // The plain size setter; a widget without a parent also resizes its image
  // at once (with a parent, layout does).
  ResultCode SetSize(int32_t width, int32_t height, int32_t refresh) override;
  // The picture over the rectangle (only where the picture reaches), or the
  // widget colour without one. 5 when pixels cannot be reached.
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  // With hit opacity 0 everything hits; else a point of the picture whose
  // alpha reaches the hit opacity.
  int32_t HitTest(Point point) override;
  // HitTest, or a point enclosed by hits on both sides along a row, a column
  // or either diagonal.
  int32_t HitTestGesture(Point point) override;
  ResultCode RenderAlphaMask(CImageBase* mask) override;
  // The effect is refreshed from the picture (expanded when compressed).
  ResultCode EffectChanged(CWidgetEffectBase* effect, int32_t refresh) override;
  // Gives the image the widget's size: a new size drops the picture and
  // paints the widget colour (a pooled picture is first copied).
  ResultCode OnSized() override;

  // The widget's size becomes the picture's; nothing without a picture.
  virtual ResultCode SizeToImage(int32_t refresh);
  // 6 without a list or for an index at or past its end; a negative index
  // shows the first entry (and is kept as the current index).
  virtual ResultCode SetImageIndex(int32_t index, int32_t size_to_image, int32_t refresh);
  // 6 for a null picture or one without pixels. With scale to fit the picture
  // is copied scaled into an image of the widget's size and then released
  // (unless pooled); else the widget takes it.
  virtual ResultCode SetImage(CImage* image, int32_t size_to_image, int32_t refresh);
  // 6 for null; the previous list is deleted unless pooled. Shows nothing.
  virtual ResultCode SetImageList(vCImageList* list);
  // The next entry, round to the first; 6 without a list of two or more.
  virtual ResultCode NextImage(int32_t size_to_image, int32_t refresh);
  // Fills the image with the widget colour at full alpha; 5 without pixels.
  virtual ResultCode PaintImage();
  virtual ResultCode CompressImage();
  virtual ResultCode DecompressImage();
  // Cross-fades between two list entries; only the refresh when the list or
  // an entry is missing.
  virtual ResultCode CrossFadeEntries(int32_t from, int32_t to, float weight, int32_t apply_effects, int32_t refresh);
  // The widget image becomes a cross-fade of a and b by the weight (0..1)
  // over the part all three cover; only the refresh when one lacks pixels.
  virtual ResultCode BlendImages(CImage* a, CImage* b, float weight, int32_t apply_effects, int32_t refresh);
  virtual CImage* GetImage() const;
  // 0 without a list.
  virtual int32_t GetImageIndex() const;
  virtual vCImageList* GetImageList() const;
  virtual int32_t GetScaleToFit() const;
  virtual void SetScaleToFit(int32_t flag);
  virtual int32_t IsImageCompressed() const;
  virtual ResultCode UpdateAndInvalidate(int32_t refresh);

  // The block's own chunks, then those of the composite widget.
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CImWidgetDataHolder& holder);
  // After the block and the children: the picture or list the block names.
  ResultCode ApplyDataBlock(CImWidgetDataHolder& holder, vCStream& stream);

 private:
  // The alpha of the picture's pixel, from either form.
  uint32_t AlphaAt(int32_t x, int32_t y) const;

  CImage* image_ = nullptr;
  vCImageList* image_list_ = nullptr;
  int32_t current_index_ = 0;
  int32_t scale_to_fit_ = 0;
};
