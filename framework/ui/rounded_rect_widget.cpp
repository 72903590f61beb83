/*
 * Draws a filled rectangle with a border, a header band and rounded corners into the widget's own
 * image. A setter stores its value and calls Rebuild, which lays out, paints and invalidates when
 * relayout is asked for. PaintImage works in passes that build on each other: fill, top band,
 * bottom and sides, then corners. When loading, ReadDataBlock is given a RoRectChunks that
 * forwards to ParseChunk, which uses the same setters without relayout, and the children are built
 * afterwards.
 */
#include "framework/ui/rounded_rect_widget.h"

#include <algorithm>
#include <cmath>

#include "framework/core/error_report.h"
#include "framework/core/resource_file.h"
#include "framework/core/stream.h"
#include "framework/imaging/image.h"
#include "framework/imaging/pixel_navigator.h"
#include "framework/ui/cross_fade_pixel.h"
#include "framework/ui/widget_data_block.h"
#include "framework/ui/widget_resource.h"

namespace {

// Lets the block reader hand chunks to the widget. It keeps a reference, so it must not outlive
// the widget.
class RoRectChunks : public CDataBlockChunkParser {
 public:
  explicit RoRectChunks(CRoRectWidget& widget) : widget_(widget) {}
  ResultCode ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) override {
    return widget_.ParseChunk(tag, block, holder);
  }

 private:
  CRoRectWidget& widget_;
};

// Turns a coverage of 0 to 1 into the second colour's share for CrossFadePixel, so 0.25 gives
// 63.75, rounded to 64. The negated test sends NaN to 0 as well.
uint32_t Weight(double fraction) {
  if (!(fraction > 0.0)) return 0;
  if (fraction >= 1.0) return 255;
  const int32_t w = RoundToEven(fraction * 255.0);
  return static_cast<uint32_t>(w < 0 ? 0 : (w > 255 ? 255 : w));
}

// Radii and widths come from resource files: far-off values are held where a
// few pixels more or less still fit in 32 bits (no image is that large).
int32_t Floor(double v) {
  constexpr double kLimit = 1 << 30;
  // The negated comparison also catches NaN, which becomes 0; converting NaN or an out-of-range
  // value to int32_t would be undefined.
  if (!(v > -kLimit)) return v != v ? 0 : -(1 << 30);
  if (v >= kLimit) return 1 << 30;
  return static_cast<int32_t>(std::floor(v));
}

// Pixel access clipped to the image.
struct Canvas {
  explicit Canvas(CImNav& nav) : nav(nav), w(nav.GetWidth()), h(nav.GetHeight()) {}
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // No bounds check: the caller must have tested Inside or keep its loops within w and h.
  CPixel* At(int32_t x, int32_t y) { return nav.GetRow(y) + x; }
  void Row(int32_t y, CPixel value) {
    if (y < 0 || y >= h) return;
    for (int32_t x = 0; x < w; ++x) *At(x, y) = value;
  }
  void Set(int32_t x, int32_t y, CPixel value) {
    if (Inside(x, y)) *At(x, y) = value;
  }
  CImNav& nav;
  int32_t w;
  int32_t h;
};

}  // namespace

CRoRectWidget::~CRoRectWidget() = default;

CRoRectWidget* CRoRectWidget::New(int32_t id, vCStream* stream, ResourceFileIndex* index) {
  CRoRectWidget* widget = new CRoRectWidget;
  if (widget == nullptr) return nullptr;
  const ResourceSource source = ChooseResourceSource(stream, index);
  // The stream has to be placed on the entry before the block is read. If either step fails the
  // widget is deleted and the caller gets nullptr.
  ResultCode code = LocateResourceById(*widget, widget->GetTypeTag(), id, source);
  if (code == kResultSuccess) code = widget->LoadDataBlock(*source.stream);
  if (code != kResultSuccess) {
    delete widget;
    return nullptr;
  }
  return widget;
}

CRoRectWidget* CRoRectWidget::NewByName(const vCString& name, vCStream* stream, ResourceFileIndex* index) {
  return NewWidgetFromEntryByName<CRoRectWidget>(name, stream, index);
}

uint32_t CRoRectWidget::GetTypeTag() const { return WidgetTypeTag::kRoRectWidget; }

// The picture comes from PaintImage, so these four accept the call and change nothing; an image or
// list passed in is neither kept nor deleted.
ResultCode CRoRectWidget::SetImageIndex(int32_t, int32_t, int32_t) { return kResultSuccess; }
ResultCode CRoRectWidget::SetImage(CImage*, int32_t, int32_t) { return kResultSuccess; }
ResultCode CRoRectWidget::SetImageList(vCImageList*) { return kResultSuccess; }
ResultCode CRoRectWidget::NextImage(int32_t, int32_t) { return kResultSuccess; }

ResultCode CRoRectWidget::PaintImage() {
  CImage* image = GetImage();
  if (image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0) return kResultSuccess;
  // The passes below write straight into pixel rows, so a run-length picture has to be expanded
  // first.
  if (image->IsCompressed()) {
    const ResultCode code = DecompressImage();
    if (code != kResultSuccess) return code;
  }
  CImNav nav(image);
  if (!nav.IsValid()) return kResultOutOfMemory;
  Canvas c(nav);
  const int32_t w = c.w;
  const int32_t h = c.h;
  const CPixel fill = colour_;
  const CPixel border = border_colour_;
  const double bw = border_width_;
  const double th = header_height_;
  const double r = radius_;

  for (int32_t y = 0; y < h; ++y) c.Row(y, fill);

  // The top band: the border, or the header when it is the taller.
  const double e = std::fmin(std::fmax(bw, th), h - bw - 2);
  // With h = 100, a border of 2.5 and a header of 20.25, e is 20.25: rows 0 to 19 take the border
  // colour and row 20 is mixed with weight 64. The cap of h - bw - 2 keeps the band clear of the
  // bottom border.
  if (e > 0) {
    for (int32_t y = 0; y < Floor(e); ++y) c.Row(y, border);
    c.Row(Floor(e), CrossFadePixel(fill, border, Weight(e - Floor(e))));
  }
  if (bw > 0) {
    // In the same example b is 97.5 and i is 98: rows 98 and 99 are solid and row 97 gets half
    // weight, 2.5 rows in all. The fmax stops the bottom border from climbing into the top band.
    const double b = std::fmax(e, h - bw);
    const int32_t i = Floor(b) + 1;
    for (int32_t y = std::max(i, 0); y < h; ++y) c.Row(y, border);
    c.Row(i - 1, CrossFadePixel(fill, border, Weight(i - b)));
    const int32_t n = w - 2 < Floor(bw) ? w - 2 : Floor(bw);
    // The part-covered column is drawn when the two sides do not meet. It is mixed over the pixel
    // already there, so rows blended by the earlier passes keep their tone; one value serves both
    // sides because the row is still symmetrical.
    const bool fractional_side = bw < (w - 1) - bw;
    for (int32_t y = Floor(e) < 0 ? 0 : Floor(e); y <= i - 1 && y < h; ++y) {
      for (int32_t x = 0; x < n; ++x) {
        c.Set(x, y, border);
        c.Set(w - 1 - x, y, border);
      }
      if (fractional_side && c.Inside(n, y)) {
        const CPixel mixed = CrossFadePixel(*c.At(n, y), border, Weight(bw - n));
        c.Set(n, y, mixed);
        c.Set(w - 1 - n, y, mixed);
      }
    }
  }

  // Square corners end the work here, with the picture left in its plain form.
  if (r <= 0 || (corners_ & 15) == 0) return kResultSuccess;
  // Distances are measured from the arc's centre, r pixels in from both edges. With r = 8 and a
  // border of 2, the border's inner edge starts at distance 6 and is solid beyond 7.
  const double inner = std::fmax(r - bw, 0.0);
  const double inner_outer = std::fmax(r - bw + 1, 0.0);
  const int32_t q = std::min(Floor(r) + 2, (w < h ? w : h) / 2);
  // The interior colour of a row counted from its own edge.
  const auto interior = [&](int32_t row) -> CPixel {
    if (th <= bw) return fill;
    if (row < Floor(th)) return border;
    if (row == Floor(th)) return CrossFadePixel(fill, border, Weight(th - Floor(th)));
    return fill;
  };
  for (int32_t y = 0; y <= q; ++y) {
    const CPixel top_inside = interior(y);
    // The row is passed as its index from the top, so a header tall enough to reach the lower
    // corners colours them too.
    const CPixel bottom_inside = interior(h - 1 - y);
    for (int32_t x = 0; x <= q; ++x) {
      // Past the radius the offset is held at 0, so the same formula covers the straight edge
      // beside the arc. Squared distances avoid a root for pixels that need no blending.
      const double dx = std::fmax(r - x, 0.0);
      const double dy = std::fmax(r - y, 0.0);
      const double d = dx * dx + dy * dy;
      struct Corner {
        uint32_t bit;
        int32_t px;
        int32_t py;
        CPixel inside;
      };
      const Corner corners[4] = {{kCornerTopLeft, x, y, top_inside},
                                 {kCornerTopRight, w - 1 - x, y, top_inside},
                                 {kCornerBottomLeft, x, h - 1 - y, bottom_inside},
                                 {kCornerBottomRight, w - 1 - x, h - 1 - y, bottom_inside}};
      for (const Corner& corner : corners) {
        if ((corners_ & corner.bit) == 0 || !c.Inside(corner.px, corner.py)) continue;
        CPixel* p = c.At(corner.px, corner.py);
        // With r = 8, pixel (0, 0) has d = 128, more than 81, and becomes fully transparent.
        if (d > (r + 1) * (r + 1)) {
          *p = 0;
          continue;
        }
        // Redraws the border along the arc from the plain interior colour, replacing what the
        // straight passes left. Pixel (3, 4) has d = 41, distance 6.40, so the border gets weight
        // 103.
        if (bw > 0 && r > bw && d >= inner * inner) {
          if (d > inner_outer * inner_outer) {
            *p = border;
          } else {
            const uint32_t n = Weight(std::sqrt(d) - inner);
            *p = n == 0 ? corner.inside : (n == 255 ? border : CrossFadePixel(corner.inside, border, n));
          }
        }
        // Must follow the border step, since it fades whatever colour that left. Pixel (2, 2) has
        // d = 72, distance 8.49, which gives n = 131.
        if (d > r * r) {
          // Alpha alone is scaled. Multiplying by n + 1, at most 256, leaves it unchanged at n =
          // 255 and keeps the product within 32 bits.
          const uint32_t n = Weight((r + 1) - std::sqrt(d));
          *p = (*p & 0x00FFFFFF) | ((((*p >> 8) * (n + 1)) >> 24) << 24);
        }
      }
    }
  }
  return CompressImage();
}

ResultCode CRoRectWidget::Rebuild(int32_t relayout, int32_t refresh) {
  // With relayout 0 the old picture stays until a later relayout, so several values can be set and
  // painted once. A failed step returns before the invalidation below, but the setter's value
  // remains stored.
  if (relayout) {
    ResultCode code = OnSized();
    if (code == kResultSuccess) code = PaintImage();
    if (code == kResultSuccess) code = UpdateAndInvalidate(0);
    if (code != kResultSuccess) return code;
  }
  if (IsVisible()) InvalidateFrame(0);
  if (refresh) Refresh();
  return kResultSuccess;
}

float CRoRectWidget::GetRadius() const { return radius_; }
ResultCode CRoRectWidget::SetRadius(float radius, int32_t relayout, int32_t refresh) {
  radius_ = radius;
  return Rebuild(relayout, refresh);
}
float CRoRectWidget::GetBorderWidth() const { return border_width_; }
ResultCode CRoRectWidget::SetBorderWidth(float width, int32_t relayout, int32_t refresh) {
  border_width_ = width;
  return Rebuild(relayout, refresh);
}
float CRoRectWidget::GetHeaderHeight() const { return header_height_; }
ResultCode CRoRectWidget::SetHeaderHeight(float height, int32_t relayout, int32_t refresh) {
  header_height_ = height;
  return Rebuild(relayout, refresh);
}
void CRoRectWidget::GetBorderColour(uint32_t* colour) const { *colour = border_colour_; }
ResultCode CRoRectWidget::SetBorderColour(uint32_t colour, int32_t relayout, int32_t refresh) {
  border_colour_ = colour;
  return Rebuild(relayout, refresh);
}
uint32_t CRoRectWidget::GetCorners() const { return corners_; }
ResultCode CRoRectWidget::SetCorners(uint32_t corners, int32_t relayout, int32_t refresh) {
  corners_ = corners;
  return Rebuild(relayout, refresh);
}
ResultCode CRoRectWidget::AddCorners(uint32_t corners, int32_t relayout, int32_t refresh) {
  corners_ |= corners;
  return Rebuild(relayout, refresh);
}
ResultCode CRoRectWidget::RemoveCorners(uint32_t corners, int32_t relayout, int32_t refresh) {
  corners_ &= ~corners;
  return Rebuild(relayout, refresh);
}
ResultCode CRoRectWidget::SetFillColour(uint32_t colour, int32_t relayout, int32_t refresh) {
  SetColour(colour, 0);
  return Rebuild(relayout, refresh);
}

ResultCode CRoRectWidget::ParseChunk(uint32_t tag, vCStream& block, CWidgetDataHolder& holder) {
  float value = 0.0f;
  uint32_t word = 0;
  ResultCode code = kResultSuccess;
  uint32_t corner = 0;
  const char16_t* message = nullptr;
  switch (tag) {
    case MakeTypeTag("rrad"):
      // The setters get relayout 0, so a block with many chunks does not repaint for each one. A
      // failed read leaves the old value in place.
      if ((code = ReadChunkFloat(block, value, u"RoRectWidget rrad.")) == kResultSuccess) SetRadius(value, 0, 0);
      return code;
    case MakeTypeTag("rbwd"):
      if ((code = ReadChunkFloat(block, value, u"RoRectWidget rbwd.")) == kResultSuccess) SetBorderWidth(value, 0, 0);
      return code;
    case MakeTypeTag("rtbh"):
      if ((code = ReadChunkFloat(block, value, u"RoRectWidget rtbh.")) == kResultSuccess) {
        SetHeaderHeight(value, 0, 0);
      }
      return code;
    case MakeTypeTag("rbcl"):
      if ((code = ReadChunkU32(block, word, u"RoRectWidget rbcl.")) == kResultSuccess) SetBorderColour(word, 0, 0);
      return code;
    case MakeTypeTag("rctl"):
      corner = kCornerTopLeft;
      message = u"RoRectWidget rctl.";
      break;
    case MakeTypeTag("rctr"):
      corner = kCornerTopRight;
      message = u"RoRectWidget rctr.";
      break;
    case MakeTypeTag("rcbl"):
      corner = kCornerBottomLeft;
      message = u"RoRectWidget rcbl.";
      break;
    case MakeTypeTag("rcbr"):
      corner = kCornerBottomRight;
      message = u"RoRectWidget rcbr.";
      break;
    default:
      // Tags not handled here go on to the parsing shared with other widgets.
      return ParseCoWidgetChunk(*this, tag, block, holder);
  }
  if ((code = ReadChunkU32(block, word, message)) != kResultSuccess) return code;
  // Exactly 1 rounds the corner; 0 or any other number makes it square.
  return word == 1 ? AddCorners(corner, 0, 0) : RemoveCorners(corner, 0, 0);
}

ResultCode CRoRectWidget::LoadDataBlock(vCStream& stream) {
  CWidgetDataHolder holder;
  RoRectChunks parser(*this);
  ResultCode code = ReadDataBlock(stream, kWidgetBlockTexts, parser, holder);
  if (code != kResultSuccess) return code;
  // The children are built from what parsing gathered in holder, so this must come after the whole
  // block has been read. A failure is reported here and also returned.
  if ((code = BuildChildren(*this, holder, &stream)) != kResultSuccess) {
    ReportError(kResultCreateFailed, vCString(u"Error constructing widget hierarchy."));
  }
  return code;
}
