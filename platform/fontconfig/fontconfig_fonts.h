#pragma once
// The installed fonts as fontconfig knows them, behind platform/fonts.h.
#include "platform/fonts.h"

namespace plat::fontconfig {

bool FindInstalledFont(const char16_t* family, int32_t style, InstalledFontFile& out);
std::vector<std::u16string> ListInstalledFontFamilies();

}  // namespace plat::fontconfig
