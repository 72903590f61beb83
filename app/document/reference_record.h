#pragma once
// The reference record: one tagged chunk of the painting file for each
// reference image of the painting's document, as its pane placed it.
//
//   0xFF003500 picture | 0xFF003580 scrap | 0xFF0035D0 view   (outer chunk)
//     the kind's content: 0xFF003501 the picture as PNG, 0xFF003581 the
//       scrap's canvas as an embedded painting, nothing for a view
//     0xFF0035D2  uint32   the reference's serial when it was written
//     0xFF003502  float    the pane's turn, radians
//     0xFF003503  2 int32  width and height of the picture area, pixels
//     0xFF003504  2 float  the pane's centre over the main window's size
//     0xFF003505  float    the picture's zoom in the pane
//     0xFF003506  2 float  the picture's point at the area's top-left corner
//
// The outer size is written as a placeholder and patched once the payload is
// written. The reader walks the chunks within the limit it is given, steps
// into the outer chunk and hands tags it does not know to the kind's content
// reader, which skips what it does not know too. Every value from the file is
// held to what a pane can show: the zoom to 1..100, each side of the area to
// 16..4096 (a side of 10 or less, as older writers left, is the default 340
// by 340), and a value that is not a number keeps its default.
//
// Main thread only.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"

class CCanvas;
class CDocument;
class CImage;
class vCStream;

namespace reference_tag {
inline constexpr uint32_t kPicture = 0xFF003500u;
inline constexpr uint32_t kImage = 0xFF003501u;
inline constexpr uint32_t kRotation = 0xFF003502u;
inline constexpr uint32_t kArea = 0xFF003503u;
inline constexpr uint32_t kPosition = 0xFF003504u;
inline constexpr uint32_t kZoom = 0xFF003505u;
inline constexpr uint32_t kOffset = 0xFF003506u;
inline constexpr uint32_t kScrap = 0xFF003580u;
inline constexpr uint32_t kScrapPainting = 0xFF003581u;
inline constexpr uint32_t kView = 0xFF0035D0u;
inline constexpr uint32_t kViewReserved = 0xFF0035D1u;
inline constexpr uint32_t kSerial = 0xFF0035D2u;
}  // namespace reference_tag

namespace reference_limits {
inline constexpr int32_t kDefaultArea = 340;
inline constexpr int32_t kSmallestArea = 16;
inline constexpr int32_t kLargestArea = 4096;
inline constexpr float kSmallestZoom = 1.0f;
inline constexpr float kLargestZoom = 100.0f;
}  // namespace reference_limits

// What a record keeps of a reference besides its kind's content.
struct ReferencePlacement {
  uint32_t serial = 0;
  float rotation = 0.0f;
  int32_t areaWidth = reference_limits::kDefaultArea;
  int32_t areaHeight = reference_limits::kDefaultArea;
  float positionX = 0.25f;
  float positionY = 0.25f;
  float zoom = 1.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
};

// The kind's part of a record.
class CReferenceContent {
 public:
  // The content chunks, written first inside the record.
  virtual ResultCode WriteReferenceContent(vCStream* stream) = 0;
  // A chunk the placement does not hold, with the stream at its payload and
  // size within the record; the reader seeks past the chunk afterwards. A
  // failure fails the record.
  virtual ResultCode ReadReferenceContent(vCStream* stream, uint32_t tag, int64_t size) = 0;

 protected:
  ~CReferenceContent() = default;
};

// The record of the tag (one of the three outer tags): content, then the
// placement. The stream is left after the record.
ResultCode WriteReferenceRecord(vCStream* stream, uint32_t tag, const ReferencePlacement& placement,
                                CReferenceContent* content);
// Reads a record's chunks from the stream's position, at most limit bytes:
// the placement starts at its defaults and takes the fields found (held to
// their limits); content (may be null) gets the rest. 17 for a chunk whose
// size is 0 or runs past the limit or the stream, else the first failure of
// a read or of the content. The stream ends wherever the walk stopped.
ResultCode ReadReferenceRecord(vCStream* stream, int64_t limit, ReferencePlacement* placement,
                               CReferenceContent* content);
// A placement held to what a pane can show (what the reader applies).
void KeepReferencePlacementInLimits(ReferencePlacement* placement);

// The picture chunk 0xFF003501: the image as PNG.
ResultCode WriteReferenceImage(vCStream* stream, CImage* image);
// Decodes the size bytes at the stream's position into a new picture (*image,
// the caller's); an image that does not decode fails with the decoder's code
// (or 17 when it decodes to nothing).
ResultCode ReadReferenceImage(vCStream* stream, int64_t size, CImage** image);

// What the painting file's writer asks of each reference (0xFF0010BF answers
// it): the document it belongs to and its record.
class CPaintingReference {
 public:
  virtual CDocument* GetPaintingOwner() const = 0;
  virtual ResultCode WritePaintingRecord(vCStream* stream) = 0;

 protected:
  ~CPaintingReference() = default;
};

// 0xFF0010BF: the index in, the reference out (untouched when there is none).
struct ReferenceLookup {
  int32_t index = 0;
  CPaintingReference* reference = nullptr;
};

// The references that show a canvas (the reference manager, once the
// interface has one): what the canvas renders and when it makes its display
// image anew. Each answers the first failure of a reference.
class CCanvasReferences {
 public:
  // A rectangle of the canvas (right and bottom exclusive) rendered into its
  // display image; with the flag the views show it at once, else they gather
  // it until the canvas says its stroke ended.
  virtual ResultCode NotifyCanvasRegion(CCanvas* canvas, const Rect& rect, int32_t flag) = 0;
  // The canvas's display image was made anew (or is gone): every view of it
  // takes the new one.
  virtual ResultCode UpdateForCanvas(CCanvas* canvas) = 0;

 protected:
  ~CCanvasReferences() = default;
};

// The registered references; null before one registers.
CCanvasReferences* GetCanvasReferences();
void SetCanvasReferences(CCanvasReferences* references);
