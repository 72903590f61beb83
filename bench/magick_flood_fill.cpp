/*
 * Keeps a BGRA picture in a wand, fills areas of it in place and counts exact colours by exporting
 * the pixels again. Fills accumulate on the same picture, so a fresh start needs a new one.
 */
#include "bench/magick_flood_fill.h"

#include <vector>
#include <wand/MagickWand.h>

struct MagickPicture {
  MagickWand* wand = nullptr;
  size_t width = 0;
  size_t height = 0;
};

MagickPicture* MagickPictureFromBgra(const uint8_t* pixels, size_t width, size_t height) {
  auto* picture = new MagickPicture;
  picture->wand = NewMagickWand();
  picture->width = width;
  picture->height = height;
  if (MagickConstituteImage(picture->wand, width, height, "BGRA", CharPixel, pixels) != MagickTrue) {
    FreeMagickPicture(picture);
    return nullptr;
  }
  return picture;
}

void FreeMagickPicture(MagickPicture* picture) {
  if (picture == nullptr) return;
  if (picture->wand != nullptr) DestroyMagickWand(picture->wand);
  delete picture;
}

bool MagickFloodFill(MagickPicture* picture, long x, long y, double fuzz, const char* colour) {
  PixelWand* fill = NewPixelWand();
  PixelSetColor(fill, colour);
  // The fuzz fraction is scaled to the quantum range: 0.1 allows a distance of a tenth of
  // QuantumRange. With no border colour and no inversion, the fill spreads over pixels like the
  // one at (x, y).
  const MagickBooleanType done = MagickFloodfillPaintImage(picture->wand, DefaultChannels, fill,
                                                           fuzz * QuantumRange, nullptr, x, y, MagickFalse);
  DestroyPixelWand(fill);
  return done == MagickTrue;
}

size_t MagickCountColour(MagickPicture* picture, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> rgb(picture->width * picture->height * 3);
  // A failed export also gives 0, the same as no matching pixel.
  if (MagickExportImagePixels(picture->wand, 0, 0, picture->width, picture->height, "RGB", CharPixel, rgb.data()) !=
      MagickTrue)
    return 0;
  size_t count = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) count += rgb[i] == red && rgb[i + 1] == green && rgb[i + 2] == blue;
  return count;
}
