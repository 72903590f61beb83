#pragma once
// ImageMagick's blur (what `-blur 0xSIGMA` runs) of an 8-bit grey picture,
// kept apart from the program's headers, whose pixel helpers share names
// with ImageMagick's. Start and end ImageMagick around it with
// magick_psd_reader.h's StartMagick and StopMagick.
#include <cstddef>
#include <cstdint>

struct MagickGrey;

// A grey picture of the bytes (rows without padding); null on failure.
MagickGrey* MagickGreyFromBytes(const uint8_t* pixels, size_t width, size_t height);
void FreeMagickGrey(MagickGrey* picture);
// A copy of the picture blurred with the sigma (radius 0: ImageMagick picks
// the kernel's reach), its pixels read back into out (width x height bytes).
// False when ImageMagick refuses.
bool MagickBlurCopy(const MagickGrey* picture, double sigma, uint8_t* out);
