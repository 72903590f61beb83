#pragma once
// ImageMagick's colour adjustments of a 32-bit picture (what `-modulate`
// and `-brightness-contrast` run), kept apart from the program's headers,
// whose pixel helpers share names with ImageMagick's. Start and end
// ImageMagick around it with magick_psd_reader.h's StartMagick and
// StopMagick.
#include <cstddef>
#include <cstdint>

struct MagickPicture;

// A picture of the 0xAARRGGBB words (rows without padding); null on failure.
MagickPicture* MagickPictureFromPixels(const uint32_t* pixels, size_t width, size_t height);
void FreeMagickPicture(MagickPicture* picture);
// A copy of the picture to adjust, made outside the timing.
MagickPicture* CopyMagickPicture(const MagickPicture* picture);
// On the picture, in place: `-modulate brightness,saturation,100` and then
// `-brightness-contrast brightness x contrast` (percentages as the command
// line takes them). False when ImageMagick refuses.
bool MagickAdjustColours(MagickPicture* picture, double modulate_brightness, double modulate_saturation,
                         double brightness, double contrast);
