#pragma once
// Installed fonts: which file holds a family in a style, and which families
// there are. The text layer opens the files itself with FreeType; this service
// only finds them.
//
// The real backend asks fontconfig: a family and style resolve through its
// match (aliases included, so "Arial" finds Liberation Sans and "Calibri"
// Carlito); a family it cannot place is served by Liberation Sans in the same
// style, and without that by fontconfig's own best choice. Family lists come
// from its list of scalable fonts.
//
// The headless backend answers from a list a test sets (empty at start), so
// that tests never depend on the fonts of the machine they run on.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum : int32_t {
  kFontStyleRegular = 0,
  kFontStyleBold = 1,
  kFontStyleItalic = 2,
};

// The family installs of last resort stand in for.
inline constexpr char16_t kFallbackFontFamily[] = u"Liberation Sans";

struct InstalledFontFile {
  std::u16string path;     // in the program's form
  int32_t face_index = 0;  // the face within a collection file
};

// Finds the file of the family in the style (kFontStyle... bits). False when
// no installed font can serve at all (out is then left as it was).
bool FindInstalledFont(const char16_t* family, int32_t style, InstalledFontFile& out);

// The families of the installed scalable fonts, sorted by their UTF-16 units,
// each once.
std::vector<std::u16string> ListInstalledFontFamilies();

struct HeadlessFontRecord {
  std::u16string family;
  int32_t style = kFontStyleRegular;
  std::u16string path;  // in the program's form
  int32_t face_index = 0;
};

// The headless backend's installed fonts. Look-ups match the family without
// regard to ASCII letter case and the style exactly; failing that the
// family's regular face, then the fallback family in the style, then its
// regular face; failing those there is no font.
class HeadlessFonts {
 public:
  static void SetInstalled(std::vector<HeadlessFontRecord> fonts);
  // Nothing installed.
  static void Reset();
};

}  // namespace plat
