/*
 * Imports grey bytes into a wand once, then blurs a clone for each call, so every blur starts from
 * the same unblurred pixels. The caller owns the returned handle until FreeMagickGrey, which also
 * cleans up after a failed import.
 */
#include "bench/magick_blur.h"

#include <wand/MagickWand.h>

struct MagickGrey {
  MagickWand* wand = nullptr;
  size_t width = 0;
  size_t height = 0;
};

MagickGrey* MagickGreyFromBytes(const uint8_t* pixels, size_t width, size_t height) {
  auto* picture = new MagickGrey;
  picture->wand = NewMagickWand();
  picture->width = width;
  picture->height = height;
  if (MagickConstituteImage(picture->wand, width, height, "I", CharPixel, pixels) != MagickTrue) {
    FreeMagickGrey(picture);
    return nullptr;
  }
  return picture;
}

void FreeMagickGrey(MagickGrey* picture) {
  if (picture == nullptr) return;
  if (picture->wand != nullptr) DestroyMagickWand(picture->wand);
  delete picture;
}

bool MagickBlurCopy(const MagickGrey* picture, double sigma, uint8_t* out) {
  MagickWand* copy = CloneMagickWand(picture->wand);
  // The chain stops at the first refusal, so nothing is exported to out unless the blur succeeded.
  const bool done = MagickBlurImage(copy, 0.0, sigma) == MagickTrue &&
                    MagickExportImagePixels(copy, 0, 0, picture->width, picture->height, "I", CharPixel, out) ==
                        MagickTrue;
  DestroyMagickWand(copy);
  return done;
}
