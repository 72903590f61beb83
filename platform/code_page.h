#pragma once
// Conversions between UTF-16 and the program's two 8-bit encodings: the fixed
// "ANSI" code page (Windows-1252, whatever the user's locale) and UTF-8 (what the
// system wants for paths).
//
// Every conversion follows one contract:
//   - count is the number of source units, or -1 for "up to and including the
//     0 terminator" (the terminator is then converted and counted as well);
//   - with a null output or an output size of 0 the answer is the number of
//     output units the conversion needs, and nothing is written;
//   - otherwise the answer is the number of units written;
//   - 0 means failure: a null source, a count of 0 or below -1, or an output
//     too small for the whole result (the output's content is then unspecified).
#include <cstdint>
#include <string>

namespace plat {

// Windows-1252 bytes to UTF-16. Every byte has a character: the five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control
// characters of the same number.
int32_t AnsiToWide(const char* bytes, int32_t count, char16_t* out, int32_t out_count);

// UTF-16 to Windows-1252. A character the code page lacks becomes one '?'; a
// surrogate pair is one character and so one '?', and so is a lone surrogate.
int32_t WideToAnsi(const char16_t* text, int32_t count, char* out, int32_t out_size);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
int32_t WideToUtf8(const char16_t* text, int32_t count, char* out, int32_t out_size);

// UTF-8 to UTF-16. Each ill-formed sequence (a stray continuation byte, a truncated
// sequence, an over-long form, an encoded surrogate, a value past U+10FFFF) becomes
// one U+FFFD per maximal ill-formed part, as Unicode recommends.
int32_t Utf8ToWide(const char* bytes, int32_t count, char16_t* out, int32_t out_count);
// The same as a string: count bytes, or with -1 up to the terminator (left
// out). Empty where the conversion fails.
std::u16string Utf8ToWideString(const char* bytes, int32_t count);

}  // namespace plat
