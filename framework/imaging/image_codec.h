#pragma once
// The image codecs of the platform (BMP, JPEG, GIF, TIFF, PNG, JPEG 2000) on
// the program's side: recognising a picture by its content, decoding it into
// an image of the caller's depth, and encoding an image with the codec of a
// writable file type. The codecs available, and the file-type ids that name
// them, are the codec type lists of file_types.h, built at start-up; before
// they are built no picture is recognised.
//
// Pictures are read from and written to the stream's position on: a picture
// may sit in the middle of a larger file.
#include <cstdint>

#include "framework/core/file_types.h"
#include "framework/core/result_codes.h"
#include "platform/codecs.h"

class vCStream;
class CImageBase;

// The settings every image save passes.
struct ImageSaveOptions {
  uint32_t quality;               // 0..100, for JPEG and JPEG 2000
  int32_t horizontalResolution;   // pixels per inch
  int32_t verticalResolution;
};

// The program-wide settings most writers pass: quality 85 at 72 x 72 pixels
// per inch.
extern const ImageSaveOptions DefaultImageSaveOptions;

// The resolution a load reports, in pixels per inch.
struct ImageResolution {
  int32_t horizontal;
  int32_t vertical;
};

// The id of the readable codec type whose decoder recognises the picture at
// the stream's position, or 0; the position is the same afterwards.
int32_t DetectGdiplusFormat(vCStream* stream);

// Decodes the picture at the stream's position into the image, which keeps
// its class and depth and is resized to the picture's size: 32 bits take the
// ARGB pixels as they are (straight alpha; sources without alpha opaque), 16
// bits the grey levels, 8 bits the average of red, green and blue. When a
// resolution is asked for it is filled, a value outside 1..10,000 as 72.
// 6 for a null image or one of another depth; 17 when no codec takes the data
// or its header is broken, or a side is longer than kMaxPictureSide (before
// anything is allocated); the resize's code; 5 when the pixels cannot be
// reached; 16 when the pixel data is broken or ends early (the rows decoded
// so far are kept, the others left cleared).
ResultCode DecodeWithGdiplus(vCStream* stream, CImageBase* image, ImageResolution* resolution);
// The longest side of a picture read: a painting's. Every picture read here
// becomes a painting, a layer or a part of one, or a smaller picture of the
// program's own.
inline constexpr int32_t kMaxPictureSide = 32000;

// Writes the image at the stream's position with the encoder of a writable
// codec type, with the quality (JPEG and JPEG 2000 only) and the resolution
// of the options (null: DefaultImageSaveOptions). 32-bit images are written
// from their own pixels, 16-bit ones as 16-bit grey, 8-bit ones as grey
// levels. 6 for a null image, one without pixels or of another depth; 0 with
// nothing written for an empty image; 5 when the pixels cannot be reached;
// 16 when the encoder or the stream fails.
ResultCode EncodeWithGdiplus(vCStream* stream, CImageBase* image, const FileTypeEntry& entry,
                             const ImageSaveOptions* options);

// The two 16-byte ids are equal.
bool IsEqualCodecGuid(const plat::CodecGuid& a, const plat::CodecGuid& b);
bool IsEqualCodecGuid(const CodecClassId& a, const CodecClassId& b);
