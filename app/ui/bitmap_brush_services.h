#pragma once
// CTN3BitmapBrushServices: what the bitmap brush asks of the program, the
// file its mask loads from, answered by the UI manager's file locations. The
// program makes one for its whole run; it registers itself while it lives.
//
// Main thread only.
#include <cstdint>

#include "app/tools/painting/bitmap/bitmap_brush.h"

class CTN3BitmapBrushServices final : public CBitmapBrushServices {
 public:
  CTN3BitmapBrushServices();
  ~CTN3BitmapBrushServices();
  CTN3BitmapBrushServices(const CTN3BitmapBrushServices&) = delete;
  CTN3BitmapBrushServices& operator=(const CTN3BitmapBrushServices&) = delete;

  // The file of the location the user chooses to open: 0 with the file, 2
  // when the user cancels (and without ask, as nothing is chosen then), 24
  // without a UI manager or its file locations, else the choice's failure.
  ResultCode ResolveFileLocation(uint32_t location, int32_t ask, vCFRef* out) override;
};
