/*
 * Resolves font requests against a list of records set by the caller, not against the system's
 * fonts. HeadlessFonts replaces or empties the list, and the headless functions search it on each
 * call. The list has no lock, so changing it must not overlap with a lookup.
 */
#include "platform/headless/headless_fonts.h"

#include <algorithm>
#include <utility>

namespace plat {
namespace {

std::vector<HeadlessFontRecord>& Installed() {
  static std::vector<HeadlessFontRecord> fonts;
  return fonts;
}

// Folds A to Z only, for example 65 to 97; other letters must match exactly.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameFamily(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The first match in list order wins. The pointer goes into the list's storage and is valid only
// until the list is next changed.
const HeadlessFontRecord* Find(const std::u16string& family, int32_t style) {
  for (const HeadlessFontRecord& font : Installed()) {
    if (font.style == style && SameFamily(font.family, family)) return &font;
  }
  return nullptr;
}

}  // namespace

void HeadlessFonts::SetInstalled(std::vector<HeadlessFontRecord> fonts) { Installed() = std::move(fonts); }

void HeadlessFonts::Reset() { Installed().clear(); }

namespace headless {

// Family counts before style: if the asked family has only a regular face, that is chosen even
// when the fallback family has the asked style. family must not be null, and out is left untouched
// when the result is false.
bool FindInstalledFont(const char16_t* family, int32_t style, InstalledFontFile& out) {
  const std::u16string asked(family);
  const std::u16string fallback(kFallbackFontFamily);
  const HeadlessFontRecord* found = Find(asked, style);
  if (found == nullptr) found = Find(asked, kFontStyleRegular);
  if (found == nullptr) found = Find(fallback, style);
  if (found == nullptr) found = Find(fallback, kFontStyleRegular);
  if (found == nullptr) return false;
  out.path = found->path;
  out.face_index = found->face_index;
  return true;
}

std::vector<std::u16string> ListInstalledFontFamilies() {
  std::vector<std::u16string> families;
  for (const HeadlessFontRecord& font : Installed()) families.push_back(font.family);
  // std::unique removes only neighbouring duplicates, so the sort has to come first. A family
  // installed in two styles is listed once.
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace headless
}  // namespace plat
