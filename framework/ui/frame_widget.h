#pragma once
// CFrameWidget: two colours over two sets of rectangles and no image: the
// frame colour over the frame rectangles its owner adds (lines, outlines, grid
// strokes) and the widget colour over the rest of the widget. The two regions
// never overlap.
#include <cstdint>

#include "framework/imaging/region.h"
#include "framework/ui/co_widget.h"

class ResourceFileIndex;
class vCStream;
class vCString;
class CWidgetDataHolder;

class CFrameWidget : public CCoWidget {
 public:
  CFrameWidget() = default;
  ~CFrameWidget() override;

  // Made from the entry of that name; null (reported) when it cannot be.
  static CFrameWidget* NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index);

  uint32_t GetTypeTag() const override;
  ResultCode Draw(const Rect& rect, CImage* image, int32_t alpha) override;
  // The fill becomes the new rectangle, less the frame rectangles when they
  // are kept; otherwise the frame is dropped.
  ResultCode OnSized() override;
  ResultCode LoadDataBlock(vCStream& stream) override;

  virtual void SetFrameColour(uint32_t colour, int32_t refresh);
  virtual void GetFrameColour(uint32_t* colour) const;
  virtual void SetKeepFrameOnResize(int32_t keep);
  // Widget coordinates.
  virtual ResultCode AddFrameRect(const Rect& rect, int32_t refresh);
  virtual ResultCode RemoveFrameRect(const Rect& rect, int32_t refresh);
  virtual ResultCode ResetFrame(int32_t refresh);

  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder);

  const CRegion& GetFrameRegion() const { return frame_region_; }
  const CRegion& GetFillRegion() const { return fill_region_; }

 private:
  uint32_t frame_colour_ = 0xFF000000;
  CRegion frame_region_;
  CRegion fill_region_;
  int32_t keep_frame_on_resize_ = 1;
};
