/*
 * Formats and parses numbers under the C locale whatever locale the caller has set, and maps
 * single UTF-16 units between letter cases. Both locale objects are created on first use and never
 * freed. Formatting switches the calling thread's locale for the length of the call, while parsing
 * and casing pass the locale as an argument and switch nothing.
 */
#include "platform/c_locale.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <wctype.h>

namespace plat {
namespace {

// Made once and kept for the whole run; uselocale switches only the calling thread.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// The casing tables: C.UTF-8 carries Unicode's mappings; without it only ASCII is cased.
locale_t CasingLocale() {
  static const locale_t locale = [] {
    locale_t found = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return found != static_cast<locale_t>(0) ? found : CLocale();
  }();
  return locale;
}

class CLocaleScope {
 public:
  // uselocale returns the locale it replaces, which is kept for the destructor. If the C locale
  // could not be made, nothing is switched and the zero stored here tells the destructor to
  // restore nothing.
  CLocaleScope() : previous_(CLocale() != static_cast<locale_t>(0) ? uselocale(CLocale()) : static_cast<locale_t>(0)) {}
  ~CLocaleScope() {
    if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace

int FormatCLocaleV(char* buffer, size_t size, const char* format, va_list args) {
  CLocaleScope scope;
  return vsnprintf(buffer, size, format, args);
}

int FormatCLocale(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = FormatCLocaleV(buffer, size, format, args);
  va_end(args);
  return result;
}

double ParseDoubleCLocale(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

char16_t ToUpperChar(char16_t unit) {
  if (IsSurrogate(unit)) return unit;
  wint_t mapped = towupper_l(unit, CasingLocale());
  // The answer must fit one UTF-16 unit, so a mapping above 0xFFFF or into the surrogate range is
  // dropped and the unit comes back unchanged.
  return mapped <= 0xFFFF && !IsSurrogate(static_cast<char16_t>(mapped)) ? static_cast<char16_t>(mapped) : unit;
}

char16_t ToLowerChar(char16_t unit) {
  if (IsSurrogate(unit)) return unit;
  wint_t mapped = towlower_l(unit, CasingLocale());
  return mapped <= 0xFFFF && !IsSurrogate(static_cast<char16_t>(mapped)) ? static_cast<char16_t>(mapped) : unit;
}

}  // namespace plat
