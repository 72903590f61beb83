/*
 * Brackets ImageMagick's lifetime and counts the images it decodes from a blob.
 */
#include "bench/magick_psd_reader.h"

#include <stdlib.h>
#include <wand/MagickWand.h>

// Its own limits (bench/magick/policy.xml) in place of the system's.
void StartMagick() {
  // Set before MagickWandGenesis so that it applies from initialisation; the 1 replaces a value
  // already set.
  setenv("MAGICK_CONFIGURE_PATH", TINTORA_MAGICK_POLICY_DIR, 1);
  MagickWandGenesis();
}

void StopMagick() { MagickWandTerminus(); }

size_t MagickReadPsd(const uint8_t* bytes, size_t size) {
  MagickWand* wand = NewMagickWand();
  size_t count = 0;
  if (MagickReadImageBlob(wand, bytes, size) == MagickTrue) count = MagickGetNumberImages(wand);
  DestroyMagickWand(wand);
  return count;
}
