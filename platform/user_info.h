#pragma once
// Who runs the program and in which language.
#include <cstdint>
#include <string>

namespace plat {

// The user's login name from the password database (at most 256 characters);
// empty when the system cannot tell.
std::u16string UserName();

// The user's language as a language id: the primary language in bits 0-9 and
// the sublanguage from bit 10, as the program's language table knows them
// (0x0409 English, 0x0416 Portuguese of Brazil, 0x0404 Chinese of Taiwan ...).
// Taken from LC_ALL, else LC_MESSAGES, else LANG ("pt_BR.UTF-8"); the C and
// POSIX locales and an unset one give English (0x0409); a language the table
// does not know gives its primary language 0. Number formatting is not
// touched: numbers stay in the C locale whatever this answers.
uint16_t UserDefaultLanguageId();

// The language id of a locale name such as "pt_BR.UTF-8@euro" (the rule above).
uint16_t LanguageIdFromLocaleName(const char* locale_name);

}  // namespace plat
