#pragma once
// ImageMagick reading a PSD file from memory, kept apart from the program's
// headers, whose pixel helpers share names with ImageMagick's.
#include <cstddef>
#include <cstdint>

// Starts and ends ImageMagick around the reads.
void StartMagick();
void StopMagick();
// The number of images (merged image and layers) read, 0 on failure.
size_t MagickReadPsd(const uint8_t* bytes, size_t size);
