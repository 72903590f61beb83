#pragma once
// The version-5 bitmap block the clipboard carries for a 32-bit picture: the
// 124-byte header (bit fields, alpha mask, the 'Win ' colour space, picture
// intent), then the pixels bottom-up.
#include <cstdint>
#include <vector>

#include "framework/core/result_codes.h"

class CImage;

// 0 with the block filled; 2 for a null image, one without pixels or one held
// compressed; 24 for a picture too large for a block.
ResultCode BuildDibV5Block(CImage* image, std::vector<uint8_t>& block);
