#pragma once
// The configurable font list, behind platform/fonts.h.
#include "platform/fonts.h"

namespace plat::headless {

bool FindInstalledFont(const char16_t* family, int32_t style, InstalledFontFile& out);
std::vector<std::u16string> ListInstalledFontFamilies();

}  // namespace plat::headless
