/*
 * Lets the platform's pop-up menus measure and draw their text with CTextRenderer. Installing
 * hands the menus one shared painter; each draw wraps the menu's own pixel buffer in a temporary
 * image, so text lands there without a copy. The same renderer serves measuring and drawing, which
 * keeps widths and glyphs in agreement.
 */
#include "framework/text_widgets/menu_text_painter.h"

#include <cmath>
#include <string>

#include "framework/core/geometry.h"
#include "framework/core/wide_string.h"
#include "framework/imaging/image.h"
#include "framework/text_widgets/text_renderer.h"
#include "platform/menus.h"

namespace {

// The menu's picture as an image, for as long as one text is drawn into it;
// the pixels stay the menu's.
class CLentMenuImage : public CImage {
 public:
  CLentMenuImage(uint32_t* pixels, int32_t width, int32_t height) { LendPixels(width, height, 32, pixels); }
  // Must let go of the buffer before the base destructor runs, as the image does not own it.
  ~CLentMenuImage() override { DropLentPixels(); }
  // This and the next two overrides do nothing, so no image operation can free or replace the
  // borrowed pixels.
  void FreePixels() override {}
  ResultCode Resize(int32_t, int32_t) override { return kResultSuccess; }
  ResultCode Compress() override { return kResultSuccess; }
};

class CMenuTextPainter final : public plat::MenuTextPainter {
 public:
  CMenuTextPainter() {
    // The face the interface names, at the size a menu's text has on the
    // desktop.
    renderer_.font_name = u"Helvetica";
    renderer_.pixel_size = 13;
  }

  int32_t MenuTextWidth(const std::u16string& text) override { return renderer_.MeasureWidth(vCString(text.c_str())); }

  int32_t MenuLineHeight() override {
    FT_Face* face = nullptr;
    // The face is selected first because line_height is read from the renderer afterwards.
    if (renderer_.SelectFace(&face) != kResultSuccess) return 0;
    // Rounds up so that a fractional height such as 15.2 gets 16 whole rows.
    return static_cast<int32_t>(std::ceil(renderer_.line_height));
  }

  void DrawMenuText(const std::u16string& text, int32_t x, int32_t y, uint32_t colour, uint32_t* pixels,
                    int32_t width, int32_t height) override {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    CLentMenuImage image(pixels, width, height);
    renderer_.colour = colour;
    (void)renderer_.DrawTextAt(vCString(text.c_str()), &image,
                               Vec2{static_cast<float>(x), static_cast<float>(y)}, 0.0f);
  }

 private:
  CTextRenderer renderer_;
};

CMenuTextPainter& Painter() {
  // Built on first use and kept until exit, so its address can identify it.
  static CMenuTextPainter painter;
  return painter;
}

}  // namespace

void InstallMenuTextPainter() { plat::SetMenuTextPainter(&Painter()); }

void RemoveMenuTextPainter() {
  // A painter that someone else installed since then is left in place.
  if (plat::GetMenuTextPainter() == &Painter()) plat::SetMenuTextPainter(nullptr);
}
