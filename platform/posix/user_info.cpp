#include "platform/user_info.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/code_page.h"

namespace plat {
namespace {

constexpr size_t kMaxUserNameUnits = 256;

struct LanguageRow {
  const char* language;
  uint16_t primary;
};

// The languages the program has texts for, by their ISO 639-1 codes.
constexpr LanguageRow kLanguages[] = {
    {"en", 0x09}, {"fr", 0x0C}, {"de", 0x07}, {"it", 0x10}, {"es", 0x0A}, {"nl", 0x13}, {"ru", 0x19},
    {"zh", 0x04}, {"ja", 0x11}, {"el", 0x08}, {"tr", 0x1F}, {"pt", 0x16}, {"ko", 0x12},
};

struct TerritoryRow {
  uint16_t primary;
  const char* territory;
  uint16_t sublanguage;
};

// Sublanguages that decide a text set: Spanish of Spain, the Chinese of
// Taiwan, Hong Kong, Macau (traditional) against the rest, Portuguese of
// Brazil against Portugal; other territories of these three take 2, of every
// other language 1. A language
// named without its territory its usual one.
constexpr TerritoryRow kTerritories[] = {
    {0x0A, "ES", 1}, {0x04, "TW", 1}, {0x04, "CN", 2}, {0x04, "HK", 3}, {0x04, "SG", 4},
    {0x04, "MO", 5}, {0x16, "BR", 1}, {0x16, "PT", 2},
};

uint16_t UsualSublanguage(uint16_t primary) {
  switch (primary) {
    case 0x04:
      return 2;  // Chinese: simplified
    case 0x16:
      return 2;  // Portuguese of Portugal
    default:
      return 1;
  }
}

}  // namespace

std::u16string UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_name == nullptr || found->pw_name[0] == '\0') {
    return std::u16string();
  }
  std::u16string name = Utf8ToWideString(found->pw_name, -1);
  if (name.size() > kMaxUserNameUnits) name.resize(kMaxUserNameUnits);
  return name;
}

uint16_t LanguageIdFromLocaleName(const char* locale_name) {
  constexpr uint16_t kEnglishUs = 0x0409;
  if (locale_name == nullptr || locale_name[0] == '\0' || std::strcmp(locale_name, "C") == 0 ||
      std::strcmp(locale_name, "POSIX") == 0 || std::strncmp(locale_name, "C.", 2) == 0) {
    return kEnglishUs;
  }
  // language[_territory][.codeset][@modifier]
  char language[4] = {};
  char territory[4] = {};
  size_t i = 0;
  size_t n = 0;
  while (locale_name[i] >= 'a' && locale_name[i] <= 'z' && n < 3) language[n++] = locale_name[i++];
  if (locale_name[i] == '_') {
    ++i;
    n = 0;
    while (locale_name[i] >= 'A' && locale_name[i] <= 'Z' && n < 3) territory[n++] = locale_name[i++];
  }
  uint16_t primary = 0;
  for (const LanguageRow& row : kLanguages) {
    if (std::strcmp(row.language, language) == 0) {
      primary = row.primary;
      break;
    }
  }
  if (primary == 0) return 0;
  uint16_t sublanguage = territory[0] == '\0' ? UsualSublanguage(primary) : 0;
  if (sublanguage == 0) {
    for (const TerritoryRow& row : kTerritories) {
      if (row.primary == primary && std::strcmp(row.territory, territory) == 0) {
        sublanguage = row.sublanguage;
        break;
      }
    }
  }
  if (sublanguage == 0) sublanguage = (primary == 0x0A || primary == 0x04 || primary == 0x16) ? 2 : 1;
  return static_cast<uint16_t>(primary | (sublanguage << 10));
}

uint16_t UserDefaultLanguageId() {
  // The first of these that is set and not empty decides, as for the
  // language of messages.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return LanguageIdFromLocaleName(value);
  }
  return LanguageIdFromLocaleName(nullptr);
}

}  // namespace plat
