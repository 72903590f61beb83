/*
 * Turns bytes of a numbered code page into UTF-16 and answers questions about charsets, lead bytes
 * and known pages. ToWide passes pages 0 and 1252 to AnsiToWide and page 65001 to Utf8ToWide, maps
 * the symbol page by arithmetic, and gives the other pages to iconv under the name SystemName
 * finds. A decoder holds at most one open iconv handle, which Select keeps while the page stays
 * the same and replaces when it changes.
 */
#include "platform/code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/code_page.h"
#include "platform/posix/conversion_sink.h"

namespace plat {
namespace {

constexpr int32_t kSymbolPage = 42;
constexpr int32_t kUtf8Page = 65001;

struct CharsetPage {
  int32_t charset;
  int32_t code_page;
};

// Windows character sets and the code page each one stands for.
constexpr CharsetPage kCharsetPages[] = {
    {0, 1252},    // ANSI
    {2, 42},      // symbol
    {77, 10000},  // Macintosh
    {128, 932},   // Shift-JIS
    {129, 949},   // Hangul
    {130, 1361},  // Johab
    {134, 936},   // GB 2312
    {136, 950},   // Big5
    {161, 1253},  // Greek
    {162, 1254},  // Turkish
    {163, 1258},  // Vietnamese
    {177, 1255},  // Hebrew
    {178, 1256},  // Arabic
    {186, 1257},  // Baltic
    {204, 1251},  // Russian
    {222, 874},   // Thai
    {238, 1250},  // Eastern Europe
    {255, 437},   // OEM
};

struct PageName {
  int32_t code_page;
  const char* name;
};

// Code pages the system converts, by the names iconv knows them by.
constexpr PageName kPageNames[] = {
    {437, "CP437"},         {737, "CP737"},         {775, "CP775"},         {850, "CP850"},
    {852, "CP852"},         {855, "CP855"},         {857, "CP857"},         {860, "CP860"},
    {861, "CP861"},         {862, "CP862"},         {863, "CP863"},         {864, "CP864"},
    {865, "CP865"},         {866, "CP866"},         {869, "CP869"},         {874, "CP874"},
    {932, "CP932"},         {936, "CP936"},         {949, "CP949"},         {950, "CP950"},
    {1250, "CP1250"},       {1251, "CP1251"},       {1253, "CP1253"},       {1254, "CP1254"},
    {1255, "CP1255"},       {1256, "CP1256"},       {1257, "CP1257"},       {1258, "CP1258"},
    {1361, "JOHAB"},        {10000, "MACINTOSH"},   {10007, "CP10007"},     {20127, "ASCII"},
    {20866, "KOI8-R"},      {20932, "EUC-JP"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {51932, "EUC-JP"},      {51949, "EUC-KR"},
    {54936, "GB18030"},
};

// Null means that iconv has no part in this page. The numbers needn't have names of their own:
// 20932 and 51932 both open EUC-JP.
const char* SystemName(int32_t code_page) {
  for (const PageName& entry : kPageNames)
    if (entry.code_page == code_page) return entry.name;
  return nullptr;
}

// Pages converted without the system.
bool IsOwnPage(int32_t code_page) {
  return code_page == 0 || code_page == 1252 || code_page == kSymbolPage || code_page == kUtf8Page;
}

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

// A charset outside the table, such as 1, gives 0, which ToWide decodes in the same way as 1252.
int32_t CodePageOfCharset(int32_t charset) {
  for (const CharsetPage& entry : kCharsetPages)
    if (entry.charset == charset) return entry.code_page;
  return 0;
}

// True when the byte begins a longer character in this page. The gaps matter: in 932 the bytes
// 0xA0 to 0xDF stand alone, so 0xB1 is false. Single-byte pages and UTF-8 reach the default and
// give false for every byte.
bool IsLeadByte(int32_t code_page, uint8_t byte) {
  switch (code_page) {
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    case 1361:
      return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) || (byte >= 0xE0 && byte <= 0xF9);
    // The EUC pages and GB18030 start their longer characters with these
    // bytes too; EUC-JP's 0x8F takes two more, and GB18030's four-byte
    // characters have a digit second.
    case 20932:
    case 51932:
      return byte == 0x8E || byte == 0x8F || (byte >= 0xA1 && byte <= 0xFE);
    case 51949:
      return byte >= 0xA1 && byte <= 0xFE;
    case 54936:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

bool IsKnownCodePage(int32_t code_page) { return IsOwnPage(code_page) || SystemName(code_page) != nullptr; }

CodePageDecoder::~CodePageDecoder() { Close(); }

// Leaves the null and -1 that mark a decoder with no page, so a second call does nothing more.
void CodePageDecoder::Close() {
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
  converter_ = nullptr;
  code_page_ = -1;
}

// The old handle is closed before the new page is looked up. After a failure the decoder therefore
// holds no page, and the next call starts afresh.
bool CodePageDecoder::Select(int32_t code_page) {
  if (converter_ != nullptr && code_page_ == code_page) return true;
  Close();
  const char* name = SystemName(code_page);
  if (name == nullptr) return false;
  iconv_t handle = iconv_open("UTF-16LE", name);
  // iconv_open reports failure as -1, not as null. Testing before the store keeps converter_
  // either null or a handle that Close may close.
  if (handle == reinterpret_cast<iconv_t>(-1)) return false;
  converter_ = handle;
  code_page_ = code_page;
  return true;
}

int32_t CodePageDecoder::ToWide(int32_t code_page, const uint8_t* bytes, int32_t count, char16_t* out,
                                int32_t out_count) {
  // An out_count of 0 is allowed, as it asks for the number of units needed.
  if (bytes == nullptr || count <= 0 || out_count < 0) return 0;
  const char* source = reinterpret_cast<const char*>(bytes);
  if (code_page == 0 || code_page == 1252) return AnsiToWide(source, count, out, out_count);
  if (code_page == kUtf8Page) return Utf8ToWide(source, count, out, out_count);
  posix::Sink<char16_t> sink(out, out_count);
  if (code_page == kSymbolPage) {
    // Bytes from 0x20 up move to the private use area, so 0xB7 becomes U+F0B7. Control bytes keep
    // their value, so 0x1F stays U+001F.
    for (int32_t i = 0; i < count; ++i)
      sink.Put(static_cast<char16_t>(bytes[i] >= 0x20 ? 0xF000 + bytes[i] : bytes[i]));
    return sink.Result();
  }
  if (!Select(code_page)) return 0;
  iconv_t handle = static_cast<iconv_t>(converter_);
  iconv(handle, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every piece
  char* in = const_cast<char*>(source);
  size_t in_left = static_cast<size_t>(count);
  // iconv fills at most 64 units a round and moves in and in_left past what it has used. A full
  // piece shows as E2BIG, which just means another round.
  while (in_left > 0) {
    char16_t piece[64];
    char* piece_out = reinterpret_cast<char*>(piece);
    size_t piece_left = sizeof piece;
    const size_t done = iconv(handle, &in, &in_left, &piece_out, &piece_left);
    // errno has a meaning only after a failed call, and it is read before another call can change
    // it.
    const int error = done == static_cast<size_t>(-1) ? errno : 0;
    // The output is UTF-16LE, the machine's own order on every target.
    const size_t units = (sizeof piece - piece_left) / sizeof(char16_t);
    for (size_t u = 0; u < units; ++u) sink.Put(piece[u]);
    if (error == EILSEQ || error == EINVAL) {
      // The byte at hand cannot start a character: it stands for itself as U+FFFD.
      sink.Put(kReplacement);
      // One byte is skipped, not the whole sequence, so that the next byte gets its own chance: in
      // page 932, 0x82 0x20 gives U+FFFD and then a space.
      ++in;
      --in_left;
      iconv(handle, nullptr, nullptr, nullptr, nullptr);
    } else if (error != 0 && error != E2BIG) {
      return 0;
    }
  }
  // Gives 0 when the units did not fit, never the length of a part.
  return sink.Result();
}

}  // namespace plat
