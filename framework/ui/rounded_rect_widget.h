#pragma once
// CRoRectWidget: a filled rectangle with anti-aliased rounded corners, an
// optional border and an optional header band along the top, painted into
// the widget's own image; from there it behaves as an image widget (drawing,
// hit testing by alpha, effects). The common panel and button background.
#include <cstdint>

#include "framework/ui/image_widget.h"

class CRoRectWidget : public CImWidget {
 public:
  // Which corners are rounded.
  enum : uint32_t { kCornerTopLeft = 1, kCornerTopRight = 2, kCornerBottomLeft = 4, kCornerBottomRight = 8 };

  CRoRectWidget() = default;
  ~CRoRectWidget() override;

  static CRoRectWidget* New(int32_t id, vCStream* stream, ResourceFileIndex* index);
  static CRoRectWidget* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);

  uint32_t GetTypeTag() const override;
  ResultCode LoadDataBlock(vCStream& stream) override;
  // The picture is always the widget's own: these take none and answer 0.
  ResultCode SetImageIndex(int32_t index, int32_t size_to_image, int32_t refresh) override;
  ResultCode SetImage(CImage* image, int32_t size_to_image, int32_t refresh) override;
  ResultCode SetImageList(vCImageList* list) override;
  ResultCode NextImage(int32_t size_to_image, int32_t refresh) override;
  ResultCode PaintImage() override;

  virtual float GetRadius() const;
  virtual ResultCode SetRadius(float radius, int32_t relayout, int32_t refresh);
  virtual float GetBorderWidth() const;
  virtual ResultCode SetBorderWidth(float width, int32_t relayout, int32_t refresh);
  virtual float GetHeaderHeight() const;
  virtual ResultCode SetHeaderHeight(float height, int32_t relayout, int32_t refresh);
  virtual void GetBorderColour(uint32_t* colour) const;
  virtual ResultCode SetBorderColour(uint32_t colour, int32_t relayout, int32_t refresh);
  virtual uint32_t GetCorners() const;
  virtual ResultCode SetCorners(uint32_t corners, int32_t relayout, int32_t refresh);
  virtual ResultCode AddCorners(uint32_t corners, int32_t relayout, int32_t refresh);
  virtual ResultCode RemoveCorners(uint32_t corners, int32_t relayout, int32_t refresh);
  // The widget colour, repainted (the plain colour setter does not repaint).
  virtual ResultCode SetFillColour(uint32_t colour, int32_t relayout, int32_t refresh);

  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder);

 private:
  ResultCode Rebuild(int32_t relayout, int32_t refresh);

  float radius_ = 20.0f;
  float border_width_ = 0.0f;
  float header_height_ = 0.0f;
  uint32_t border_colour_ = 0xFF000000;
  uint32_t corners_ = 15;
};
