#include "platform/fontconfig/fontconfig_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/code_page.h"
#include "platform/posix/native_call_path.h"

namespace plat::fontconfig {
namespace {

std::string ToUtf8(const char16_t* text) {
  const int32_t needed = WideToUtf8(text, -1, nullptr, 0);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  if (WideToUtf8(text, -1, out.data(), needed) != needed) return {};
  out.resize(static_cast<size_t>(needed - 1));
  return out;
}

std::string Folded(const char* text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

struct PatternHolder {
  FcPattern* pattern = nullptr;
  ~PatternHolder() {
    if (pattern != nullptr) FcPatternDestroy(pattern);
  }
};

bool Ready() {
  static const bool ready = [] {
    if (FcInit() != FcTrue) return false;
    // fontconfig keeps its configuration and caches until told to let go.
    std::atexit([] { FcFini(); });
    return true;
  }();
  return ready;
}

// What fontconfig picks for the family in the style. `served` tells whether the
// pick is the family asked for or one of its aliases; fontconfig always picks
// something, and a pick through its generic defaults (weakly bound families)
// does not count as serving the family.
bool Match(const std::string& family, int32_t style, InstalledFontFile& out, bool& served) {
  PatternHolder asked{FcPatternCreate()};
  if (asked.pattern == nullptr) return false;
  FcPatternAddString(asked.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(asked.pattern, FC_WEIGHT, (style & kFontStyleBold) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(asked.pattern, FC_SLANT, (style & kFontStyleItalic) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(asked.pattern, FC_SCALABLE, FcTrue);
  if (FcConfigSubstitute(nullptr, asked.pattern, FcMatchPattern) != FcTrue) return false;
  FcDefaultSubstitute(asked.pattern);

  std::set<std::string> accepted;
  FcValue value;
  FcValueBinding binding;
  for (int id = 0; FcPatternGetWithBinding(asked.pattern, FC_FAMILY, id, &value, &binding) == FcResultMatch; ++id) {
    if (value.type == FcTypeString && binding != FcValueBindingWeak) {
      accepted.insert(Folded(reinterpret_cast<const char*>(value.u.s)));
    }
  }

  FcResult result = FcResultNoMatch;
  PatternHolder match{FcFontMatch(nullptr, asked.pattern, &result)};
  if (match.pattern == nullptr || result != FcResultMatch) return false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return false;
  std::u16string path;
  if (!posix::ProgramPathFromNative(reinterpret_cast<const char*>(file), path)) return false;
  int index = 0;
  if (FcPatternGetInteger(match.pattern, FC_INDEX, 0, &index) != FcResultMatch) index = 0;

  served = false;
  FcChar8* name = nullptr;
  for (int id = 0; FcPatternGetString(match.pattern, FC_FAMILY, id, &name) == FcResultMatch; ++id) {
    if (accepted.count(Folded(reinterpret_cast<const char*>(name))) != 0) served = true;
  }
  out.path = path;
  out.face_index = index;  // FreeType reads the named instance from the high bits as fontconfig sets them
  return true;
}

}  // namespace

bool FindInstalledFont(const char16_t* family, int32_t style, InstalledFontFile& out) {
  if (!Ready()) return false;
  const std::string asked = ToUtf8(family);
  InstalledFontFile first;
  bool served = false;
  const bool found = !asked.empty() && Match(asked, style, first, served);
  if (found && served) {
    out = first;
    return true;
  }
  InstalledFontFile fallback;
  if (Match(ToUtf8(kFallbackFontFamily), style, fallback, served) && served) {
    out = fallback;
    return true;
  }
  // Without the fallback family installed, fontconfig's own choice still
  // draws legible text.
  if (found) {
    out = first;
    return true;
  }
  return false;
}

std::vector<std::u16string> ListInstalledFontFamilies() {
  std::vector<std::u16string> families;
  if (!Ready()) return families;
  PatternHolder scalable{FcPatternCreate()};
  if (scalable.pattern == nullptr) return families;
  FcPatternAddBool(scalable.pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
  if (objects == nullptr) return families;
  FcFontSet* fonts = FcFontList(nullptr, scalable.pattern, objects);
  FcObjectSetDestroy(objects);
  if (fonts == nullptr) return families;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    // The first family is the font's own; later ones are localised names or
    // wider groupings of the same face.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || name == nullptr) continue;
    std::u16string family = Utf8ToWideString(reinterpret_cast<const char*>(name), -1);
    if (!family.empty()) families.push_back(std::move(family));
  }
  FcFontSetDestroy(fonts);
  std::sort(families.begin(), families.end());
  families.erase(std::unique(families.begin(), families.end()), families.end());
  return families;
}

}  // namespace plat::fontconfig
