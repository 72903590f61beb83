/*
 * Sends each font query to the headless list or to fontconfig, asking for the current backend anew
 * on every call.
 */
#include "platform/fonts.h"

#include "platform/backend.h"
#include "platform/fontconfig/fontconfig_fonts.h"
#include "platform/headless/headless_fonts.h"

namespace plat {

bool FindInstalledFont(const char16_t* family, int32_t style, InstalledFontFile& out) {
  // Null becomes the empty name, which the fontconfig side answers with the fallback family.
  if (family == nullptr) family = u"";
  if (CurrentBackend() == Backend::kHeadless) return headless::FindInstalledFont(family, style, out);
  return fontconfig::FindInstalledFont(family, style, out);
}

std::vector<std::u16string> ListInstalledFontFamilies() {
  if (CurrentBackend() == Backend::kHeadless) return headless::ListInstalledFontFamilies();
  return fontconfig::ListInstalledFontFamilies();
}

}  // namespace plat
