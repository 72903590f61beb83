#pragma once
// The program's own painting files (".ptg") read as pictures: their embedded
// preview, so that a painting can be shown wherever images are (thumbnails,
// references, tracing images, imports). Nothing else of the painting is read
// here, and painting files are not written here (the document code does that).
//
// What the reader relies on, in the machine's byte order:
//   29 bytes   the banner "Vantrel Design Project file. "
//    2 bytes   its line end (not examined)
//   9, 7 or 8  the generator: "Tintora 2" (current), "Tintora" or "Lumivard"
//              (older)
//    2 bytes   the name's line end
//    4 bytes   version number (not used here)
//   then tagged chunks to the end of the file, not framed as a list.
// The chunks that matter are the background colour and the previews below;
// every other chunk is passed over.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"

class vCStream;
class CImageBase;

inline constexpr uint32_t kPaintingBackgroundTag = 0xFF003007;    // 4 bytes: 0xAARRGGBB
inline constexpr uint32_t kPaintingOldPreviewTag = 0xFF00300B;    // older generators
inline constexpr uint32_t kPaintingPreviewTag = 0xFF003081;       // current generator (PNG)
inline constexpr uint32_t kPaintingLargePreviewTag = 0xFF003B00;  // current generator

// The answers of CheckPaintingHeader.
enum : int32_t {
  kPaintingHeaderNotPainting = -2,
  kPaintingHeaderUnknownGenerator = -1,  // or too short to tell
  kPaintingHeaderOlderGenerator = 1,
  kPaintingHeaderCurrentGenerator = 2,
};

// Reads the header from the stream's position. After an older or current
// generator the stream stands just past the version number, at the first
// chunk; otherwise wherever the check stopped. It works in a buffer of its own,
// so any thread may check its own stream.
int32_t CheckPaintingHeader(vCStream& stream);
// 1 when the header is that of an older or current generator, else 0; the
// stream is put back where it was in every case.
int32_t IsPaintingFile(vCStream& stream);

// The preview pixel p laid on the background: the usual "over" composition in
// 16-bit fixed point, with a shortcut weight when the background is opaque.
CPixel LayPixelOnBackground(CPixel p, CPixel background);

// The preview reader. No fields; made on the stack for one call.
class vCTNPtgIO : public vCBaseObject {
 public:
  virtual ~vCTNPtgIO() = default;

  // Fills the image with the file's preview, the stream at the start of the
  // file. Older generators: chunk 0xFF00300B; current ones: 0xFF003081, or the
  // 0xFF003B00 that follows it directly, decoded as stored; a 0xFF003B00 met on
  // its own. Previews of 0xFF00300B and a lone 0xFF003B00 are laid on the
  // background colour of an earlier 0xFF003007 unless that is fully
  // transparent; the image then gets the preview's size and must be 32-bit
  // (the composed pixels) or 8-bit (their grey (R + G + B) / 3, the background
  // made opaque).
  //
  // 6 for a null image; 16 when the header is not that of a known generator;
  // 0 with the image untouched when no preview comes before a chunk whose size
  // is 0, negative or runs past the end, or before 4 bytes or fewer remain;
  // 5 for an empty preview or an image of another depth (the image then
  // untouched); 17 for a preview that is itself a painting file; else the
  // codes of reads, seeks, copies, decodes and the resize.
  virtual ResultCode Read(vCStream& stream, CImageBase* image);
  // Painting files are written by the document code: always 10.
  virtual ResultCode Write(vCStream& stream, CImageBase* image);
};
