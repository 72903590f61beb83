#pragma once
// A Photoshop document opened as a painting: the header becomes the
// painting's size, resource 1005 its resolution, every layer record a layer
// of the canvas (paint, text or group marker) whose channels are written
// straight into its paint cells; a file without usable layer records is
// imported from its merged image into the first layer. The file's records
// are read by vCPsdIO (framework/imaging/psd_io.h); this decides what they
// become.
//
// The data comes from outside. Every channel is read inside its own recorded
// length and the next one is found from that length, never from how far the
// decoding got, so a damaged channel cannot shift the layers after it; layer
// bounds must keep to the format's limits; PackBits never writes past its row.
//
// Codes: 0; 17 a wrong signature or version, a side above 30000, more than
// 24 channels, an image-resource block without "8BIM" or layer bounds past
// the limits; 10 a colour mode other than greyscale and RGB or a depth other
// than 8 and 16; 6 a side below 50; 5 out of memory; 16 a file that ends
// early. A failure inside the layers leaves the layers made so far; the open
// that called discards the document.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/psd_io.h"

class vCStream;
class vCProgress;
class CCanvas;
class CProjectInfo;

// Messages of the import.
enum : uint32_t {
  kMessagePsdSetUpPainting = 0xFF000002,  // to the backbone: set the painting up from the description
  kMessagePsdResolution = 0xFF001082,     // to the backbone: the painting's resolution (float, pixels per inch)
  kMessagePsdEarlyOpen = 0xFF0010A4,      // to the UI manager: a file opens before start-up has finished
};

// The application string titling the progress display.
inline constexpr uint32_t kStringPsdImportTitle = 0xB2D05ECB;

// The smallest side a painting opened from a PSD file may have.
inline constexpr int32_t kPsdMinimumSide = 50;

// The whole file, the stream at its start, into the canvas; the description
// receives the painting's width and height and is handed to the backbone,
// which sets the painting up from it.
ResultCode ImportPsdIntoCanvas(vCStream& stream, CCanvas* canvas, CProjectInfo* project);

// The records' layers (bottom first), the stream at the first record's
// channel data. bytes_per_sample is 1 or 2.
ResultCode ImportPsdLayers(vCStream& stream, CCanvas* canvas, int32_t bytes_per_sample,
                           vCArray<vCPsdIO::CLayerRecord*>& records, vCProgress* progress);

// The merged image, the stream at its compression field, into the canvas's
// first layer (6 when that is no paint layer). colour_mode 1 or 3.
ResultCode ImportPsdMergedImage(vCStream& stream, CCanvas* canvas, int32_t colour_mode, int32_t bytes_per_sample,
                                int32_t channel_count, int32_t merged_alpha);
