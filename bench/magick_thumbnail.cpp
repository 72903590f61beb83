/*
 * Decodes, shrinks and exports a picture through one temporary wand, stopping at the first
 * failure.
 */
#include "bench/magick_thumbnail.h"

#include <wand/MagickWand.h>

bool MagickGreyThumbnail(const char* path, size_t width, size_t height, uint8_t* out) {
  MagickWand* wand = NewMagickWand();
  // The resize takes both sizes exactly, without keeping proportions.
  const bool done = MagickReadImage(wand, path) == MagickTrue &&
                    MagickResizeImage(wand, width, height, BoxFilter, 1.0) == MagickTrue &&
                    MagickExportImagePixels(wand, 0, 0, width, height, "I", CharPixel, out) == MagickTrue;
  DestroyMagickWand(wand);
  return done;
}
