#pragma once
// ImageMagick reading a picture file and reducing it to a grey thumbnail
// with its box filter, kept apart from the program's headers, whose pixel
// helpers share names with ImageMagick's. Start and end ImageMagick around
// it with magick_psd_reader.h's StartMagick and StopMagick.
#include <cstddef>
#include <cstdint>

// The file decoded, resized to width x height (box filter) and its grey
// pixels read back into out (width x height bytes). False when ImageMagick
// refuses.
bool MagickGreyThumbnail(const char* path, size_t width, size_t height, uint8_t* out);
