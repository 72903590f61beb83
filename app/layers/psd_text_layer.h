#pragma once
// What the PSD import and export ask of a text layer. Text layers answer it;
// a layer that does not is a plain paint layer to them: a record with text
// arrives as the text's pixels, and a layer is written without type data.
#include <cstdint>

#include "framework/core/geometry.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/psd_io.h"

class vCMemFile;
class CRichText;

// Where a text layer's text stands, as the export places it.
struct PsdTextGeometry {
  float boxWidth = 0.0f;   // the text box's size
  float boxHeight = 0.0f;
  int32_t alignment = 0;   // of the first paragraph: 1 centred, 2 right, else left
  float verticalOffset = 0.0f;
  Vec2 point;              // the layer's text point
  float rotation = 0.0f;   // turns
};

class CPsdTextLayer {
 public:
  // Takes an imported record's text: rich text, placement, rotation and the
  // type-data block as it stood in the file, which the layer keeps and the
  // export writes back unchanged.
  virtual ResultCode SetFromImportedText(vCPsdIO::CTextLayerData& text) = 0;
  // The kept block; null or empty when there is none.
  virtual vCMemFile* GetKeptPsdTypeData() = 0;
  virtual const CRichText& GetPsdRichText() = 0;
  virtual PsdTextGeometry GetPsdTextGeometry() = 0;

 protected:
  ~CPsdTextLayer() = default;
};

