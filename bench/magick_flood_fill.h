#pragma once
// ImageMagick's flood fill (what `-draw "color x,y floodfill"` runs) on a
// picture held in ImageMagick's own image, kept apart from the program's
// headers, whose pixel helpers share names with ImageMagick's. Start and end
// ImageMagick around it with magick_psd_reader.h's StartMagick and
// StopMagick.
#include <cstddef>
#include <cstdint>

struct MagickPicture;

// A picture of 8-bit BGRA pixels, rows without padding; null on failure.
MagickPicture* MagickPictureFromBgra(const uint8_t* pixels, size_t width, size_t height);
void FreeMagickPicture(MagickPicture* picture);
// Paints the colour ("#RRGGBB") over the area connected to (x, y) whose
// pixels lie within fuzz (a fraction of the colour range) of the pixel
// there. False when ImageMagick refuses.
bool MagickFloodFill(MagickPicture* picture, long x, long y, double fuzz, const char* colour);
// Pixels of exactly that red, green and blue.
size_t MagickCountColour(MagickPicture* picture, uint8_t red, uint8_t green, uint8_t blue);
