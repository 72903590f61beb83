#pragma once
// Numbers are written and read in the C locale whatever locale the user runs
// under: files and settings written on one machine must read back on another.
// Casing of single characters uses the system's Unicode tables the same way.
#include <cstdarg>
#include <cstddef>

namespace plat {

// snprintf / vsnprintf in the C locale: never writes more than size bytes, the
// terminator included, and answers the length the whole text needs (negative on
// a format error), as the C library does.
int FormatCLocale(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int FormatCLocaleV(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// strtod in the C locale ('.' is the decimal mark).
double ParseDoubleCLocale(const char* text, char** end);

// Simple (one unit to one unit) Unicode case mapping of a UTF-16 unit; surrogates
// and characters without a mapping come back unchanged.
char16_t ToUpperChar(char16_t unit);
char16_t ToLowerChar(char16_t unit);

}  // namespace plat
