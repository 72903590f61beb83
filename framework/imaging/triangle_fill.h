#pragma once
// A triangle whose corners carry a value, filled into an 8-bit mask with the
// value interpolated linearly across it (Gouraud shading). The perspective aid
// draws its shaded guide areas with it.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/imaging/pixel.h"
#include "framework/imaging/pixel_navigator.h"

class CColourTriangle : public vCBaseObject {
 public:
  // Only the alpha byte of the colour counts: the corner's value is alpha x 257.
  struct Corner {
    float x = 0.0f;
    float y = 0.0f;
    CPixel colour = 0;
  };

  virtual ~CColourTriangle();

  // Fills the triangle into the navigator's area. A null mode adds the value
  // to each byte as coverage (union); any other mode keeps the larger of the
  // byte and the value (maximum). Always 0; an invalid navigator is left alone.
  ResultCode Fill(CImNav8* nav, const void* mode) const;

  Corner corners[3];
};
