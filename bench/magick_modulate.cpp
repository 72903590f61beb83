/*
 * Keeps a picture in a wand and adjusts its colours in place. Since that overwrites the pixels,
 * CopyMagickPicture clones an untouched source for each run; copies are released with
 * FreeMagickPicture like the source.
 */
#include "bench/magick_modulate.h"

#include <wand/MagickWand.h>

struct MagickPicture {
  MagickWand* wand = nullptr;
};

MagickPicture* MagickPictureFromPixels(const uint32_t* pixels, size_t width, size_t height) {
  auto* picture = new MagickPicture;
  picture->wand = NewMagickWand();
  // The words' bytes in memory are B, G, R, A.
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

MagickPicture* CopyMagickPicture(const MagickPicture* picture) {
  auto* copy = new MagickPicture;
  copy->wand = CloneMagickWand(picture->wand);
  return copy;
}

bool MagickAdjustColours(MagickPicture* picture, double modulate_brightness, double modulate_saturation,
                         double brightness, double contrast) {
  // A hue of 100 leaves hue unchanged. The second step works on the modulated pixels, so if it
  // alone fails the picture keeps the first change.
  return MagickModulateImage(picture->wand, modulate_brightness, modulate_saturation, 100.0) == MagickTrue &&
         MagickBrightnessContrastImage(picture->wand, brightness, contrast) == MagickTrue;
}
