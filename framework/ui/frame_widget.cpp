/*
 * Paints a widget as two flat-coloured regions, a fill and a frame. Each rectangle given to the
 * frame is cut out of the fill, and one taken from the frame is given back, so that translucent
 * colours are not composited over each other. Draw paints both regions within the requested
 * rectangle, and OnSized rebuilds the fill from the new size. Loading reads the frame colour from
 * its own chunk and passes the other chunks on to the shared co-widget parser.
 */
#include "framework/ui/frame_widget.h"

#include "framework/core/error_report.h"
#include "framework/core/resource_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/widget_data_block.h"
#include "framework/ui/widget_effect.h"
#include "framework/ui/widget_resource.h"

namespace {

// Passes chunks met by ReadDataBlock on to the widget. It holds a plain reference, so the widget
// must outlive it.
class FrameChunks : public CDataBlockChunkParser {
 public:
  explicit FrameChunks(CFrameWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return widget_.ParseChunk(tag, block, holder);
  }

 private:
  CFrameWidget& widget_;
};

// The colour as the widget draws it at the opacity.
CPixel Scaled(uint32_t colour, int32_t alpha, int32_t opaque) {
  // Shifting the colour down first leaves room for the product: the largest, 0xFFFFFF * 256, still
  // fits 32 bits, so alpha must not exceed 255. Colour 0x80000000 at alpha 127 gives 0x800000 *
  // 128 = 0x40000000, thus 0x40.
  const uint32_t a = opaque ? 0xFFu : ((colour >> 8) * (static_cast<uint32_t>(alpha) + 1)) >> 24;
  return (colour & 0x00FFFFFF) | (a << 24);
}

ResultCode PaintRegion(const CRegion& region, const Rect& rect, CImage* image, CPixel colour) {
  for (int32_t i = 0; i < region.GetCount(); ++i) {
    const Rect& r = region.GetRect(i);
    const Rect part{r.left > rect.left ? r.left : rect.left, r.top > rect.top ? r.top : rect.top,
                    r.right < rect.right ? r.right : rect.right, r.bottom < rect.bottom ? r.bottom : rect.bottom};
    if (part.IsEmpty()) continue;
    // The navigator covers just the clipped part, so rows and columns count from its corner. If it
    // fails, rectangles painted earlier stay painted.
    CImNav nav(image, &part);
    if (!nav.IsValid()) return kResultOutOfMemory;
    for (int32_t y = 0; y < nav.GetHeight(); ++y) {
      // An opaque colour can overwrite the pixels; any other has to be mixed with what is there.
      if (PixelAlpha(colour) == 255) {
        CPixel* row = nav.GetRow(y);
        for (int32_t x = 0; x < nav.GetWidth(); ++x) row[x] = colour;
      } else {
        CompositeSpan(nav.GetRow(y), colour, nav.GetWidth());
      }
    }
  }
  return kResultSuccess;
}

}  // namespace

CFrameWidget::~CFrameWidget() = default;

CFrameWidget* CFrameWidget::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  return NewWidgetFromEntryByName<CFrameWidget>(name, stream, index);
}

uint32_t CFrameWidget::GetTypeTag() const { return WidgetTypeTag::kFrameWidget; }

ResultCode CFrameWidget::Draw(const Rect& rect, CImage* image, int32_t alpha) {
  // This test must come before Scaled, which returns full alpha for an opaque widget even at alpha
  // 0.
  if (alpha == 0) return kResultSuccess;
  const CPixel fill = Scaled(colour_, alpha, opaque_);
  if (PixelAlpha(fill) != 0) {
    const ResultCode code = PaintRegion(fill_region_, rect, image, fill);
    if (code != kResultSuccess) return code;
  }
  const CPixel frame = Scaled(frame_colour_, alpha, opaque_);
  if (PixelAlpha(frame) != 0) return PaintRegion(frame_region_, rect, image, frame);
  return kResultSuccess;
}

// Frame rectangles that are kept are neither moved nor scaled: {0, 0, 10, 1} still covers ten
// pixels after the widget grows to 20 wide. They are cut out of the new fill one by one, stopping
// at the first failure.
ResultCode CFrameWidget::OnSized() {
  fill_region_.Clear();
  ResultCode code = fill_region_.AddRect({0, 0, GetWidth(), GetHeight()});
  if (code != kResultSuccess) return code;
  if (!keep_frame_on_resize_) {
    frame_region_.Clear();
    return kResultSuccess;
  }
  for (int32_t i = 0; i < frame_region_.GetCount() && code == kResultSuccess; ++i) {
    code = fill_region_.ExcludeRect(frame_region_.GetRect(i));
  }
  return code;
}

void CFrameWidget::SetFrameColour(uint32_t colour, int32_t refresh) {
  frame_colour_ = colour;
  InvalidateFrame(refresh);
}

void CFrameWidget::GetFrameColour(uint32_t* colour) const { *colour = frame_colour_; }

// Takes effect at the next OnSized; the present regions stay as they are.
void CFrameWidget::SetKeepFrameOnResize(int32_t keep) { keep_frame_on_resize_ = keep; }

// The area leaves the fill before it joins the frame. On failure the code is returned without
// asking for a redraw.
ResultCode CFrameWidget::AddFrameRect(const Rect& rect, int32_t refresh) {
  ResultCode code = fill_region_.ExcludeRect(rect);
  if (code == kResultSuccess) code = frame_region_.AddRect(rect);
  if (code != kResultSuccess) return code;
  InvalidateRect(rect, refresh);
  return kResultSuccess;
}

// The whole rectangle joins the fill, whether or not the frame held it, so it should lie within
// the widget.
ResultCode CFrameWidget::RemoveFrameRect(const Rect& rect, int32_t refresh) {
  ResultCode code = frame_region_.ExcludeRect(rect);
  if (code == kResultSuccess) code = fill_region_.AddRect(rect);
  if (code != kResultSuccess) return code;
  InvalidateRect(rect, refresh);
  return kResultSuccess;
}

// Drops the frame whatever the keep setting says. The redraw is requested even if AddRect fails,
// since both regions have been cleared by then.
ResultCode CFrameWidget::ResetFrame(int32_t refresh) {
  fill_region_.Clear();
  frame_region_.Clear();
  const ResultCode code = fill_region_.AddRect({0, 0, GetWidth(), GetHeight()});
  InvalidateFrame(refresh);
  return code;
}

ResultCode CFrameWidget::ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) {
  if (tag != MakeTypeTag("frcl")) return ParseCoWidgetChunk(*this, tag, block, holder);
  // Read into a local first, so a failed read leaves the current frame colour in place.
  uint32_t colour = 0;
  const ResultCode code = ReadChunkU32(block, colour, u"FrameWidget frcl.");
  if (code == kResultSuccess) frame_colour_ = colour;
  return code;
}

ResultCode CFrameWidget::LoadDataBlock(vCStream& stream) {
  CWidgetDataHolder holder;
  FrameChunks parser(*this);
  // Reading comes first because it fills the holder that BuildChildren works from. A read error is
  // returned unreported here, while a build error is reported and also returned.
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  if ((code = BuildChildren(*this, holder, &stream)) != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"Error constructing widget hierarchy."));
  }
  return code;
}
