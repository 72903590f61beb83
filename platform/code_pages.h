#pragma once
// The code pages that rich text brings along: a Windows character-set number names
// the code page of a font, double-byte code pages spread a character over a lead
// byte and a trail byte, and bytes of any of those pages become UTF-16 through the
// system's converter. Windows-1252 and UTF-8 are converted by the program itself
// (code_page.h); the others go through iconv.
#include <cstdint>

namespace plat {

// The code page of a Windows character-set number (0 gives 1252, 128 gives 932,
// 204 gives 1251 ...); 0 for a set that names none, such as 1 (the default set).
int32_t CodePageOfCharset(int32_t charset);

// Whether the byte starts a two-byte character in that code page. Only the
// double-byte pages (932, 936, 949, 950, 1361) have lead bytes.
bool IsLeadByte(int32_t code_page, uint8_t byte);

// Whether bytes of the code page can be converted here.
bool IsKnownCodePage(int32_t code_page);

// Converts bytes of one code page to UTF-16, keeping the system's converter open
// between calls (a reader converts many small pieces). Code page 0 means the
// program's 8-bit code page, Windows-1252; 42 is the symbol page, whose bytes
// from 0x20 up become U+F020 to U+F0FF.
class CodePageDecoder {
 public:
  CodePageDecoder() = default;
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  // Under the contract of code_page.h (count -1 is not accepted here: the bytes
  // are pieces, not texts). A byte sequence the code page does not define, or
  // one cut short at the end, becomes one U+FFFD per byte that could not start
  // a character. 0 as well for a code page IsKnownCodePage refuses.
  int32_t ToWide(int32_t code_page, const uint8_t* bytes, int32_t count, char16_t* out, int32_t out_count);

 private:
  // Opens the converter of the code page unless it is the open one; false when
  // the system has none.
  bool Select(int32_t code_page);
  void Close();

  void* converter_ = nullptr;  // the iconv descriptor, or null
  int32_t code_page_ = -1;     // the page converter_ was opened for
};

}  // namespace plat
