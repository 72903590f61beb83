/*
 * Converts text between Windows-1252, UTF-16 and UTF-8. Each conversion first settles the source
 * length from the count, then walks the source and hands every output unit to a sink, whose result
 * is the answer; a refused count or a negative output size answers 0. Input that cannot be
 * represented does not stop a conversion: '?' stands in for it in Windows-1252 and U+FFFD in the
 * Unicode forms.
 */
#include "platform/code_page.h"

#include <cstddef>

#include "platform/posix/conversion_sink.h"

namespace plat {
namespace {

using posix::Sink;

// Bytes 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1. The
// undefined bytes map to the control character of the same number, both ways.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Source length in units under the count contract; -1 when the count is refused.
template <typename Unit>
int32_t SourceLength(const Unit* source, int32_t count) {
  // A null source, a count of 0 and a count below -1 are all refused, and the callers turn the -1
  // into their failure answer of 0.
  if (source == nullptr || count == 0 || count < -1) return -1;
  if (count > 0) return count;
  int32_t length = 0;
  while (source[length] != 0) ++length;
  // "ab" with a count of -1 gives 3. The scan has no other bound, so such a source must be
  // terminated.
  return length + 1;  // the terminator belongs to the conversion
}

// Reads one code point from UTF-16; a lone surrogate comes back as itself.
char32_t NextCodePoint(const char16_t* text, int32_t length, int32_t& index) {
  char32_t unit = text[index++];
  // The length check comes before the read of the next unit, so a high surrogate at the very end
  // is returned alone and nothing past the source is touched.
  if (IsHighSurrogate(unit) && index < length && IsLowSurrogate(text[index])) {
    char32_t low = text[index++];
    // For D83D DE00: 0x3D << 10 is 0xF400, the low half adds 0x200, and with 0x10000 the sum is
    // 0x1F600.
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  return unit;
}

char AnsiByteOf(char32_t code) {
  // Codes 0x80 to 0x9F are left to the table search, because most of those bytes stand for other
  // characters in this code page.
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

int32_t AnsiToWide(const char* bytes, int32_t count, char16_t* out, int32_t out_count) {
  int32_t length = SourceLength(bytes, count);
  if (length < 0 || out_count < 0) return 0;
  Sink<char16_t> sink(out, out_count);
  for (int32_t i = 0; i < length; ++i) {
    // Plain char may be signed; without the cast the bytes from 0x80 up could turn negative and
    // miss the range test below.
    auto byte = static_cast<unsigned char>(bytes[i]);
    sink.Put(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte));
  }
  return sink.Result();
}

int32_t WideToAnsi(const char16_t* text, int32_t count, char* out, int32_t out_size) {
  int32_t length = SourceLength(text, count);
  if (length < 0 || out_size < 0) return 0;
  Sink<char> sink(out, out_size);
  for (int32_t i = 0; i < length;) sink.Put(AnsiByteOf(NextCodePoint(text, length, i)));
  return sink.Result();
}

int32_t WideToUtf8(const char16_t* text, int32_t count, char* out, int32_t out_size) {
  int32_t length = SourceLength(text, count);
  if (length < 0 || out_size < 0) return 0;
  Sink<char> sink(out, out_size);
  auto put = [&sink](unsigned value) { sink.Put(static_cast<char>(value)); };
  for (int32_t i = 0; i < length;) {
    char32_t code = NextCodePoint(text, length, i);
    // UTF-8 has no valid form for a surrogate, so a lone one is replaced before the byte count is
    // chosen.
    if (IsHighSurrogate(code) || IsLowSurrogate(code)) code = kReplacement;
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then 6 bits into each trail
      // byte.
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }
  return sink.Result();
}

std::u16string Utf8ToWideString(const char* bytes, int32_t count) {
  // The first pass only measures; the second must fill exactly that many units or the result is
  // empty.
  const int32_t needed = Utf8ToWide(bytes, count, nullptr, 0);
  if (needed <= 0) return std::u16string();
  std::u16string text(static_cast<size_t>(needed), u'\0');
  if (Utf8ToWide(bytes, count, text.data(), needed) != needed) return std::u16string();
  if (count < 0) text.pop_back();  // the terminator
  return text;
}

int32_t Utf8ToWide(const char* bytes, int32_t count, char16_t* out, int32_t out_count) {
  int32_t length = SourceLength(bytes, count);
  if (length < 0 || out_count < 0) return 0;
  Sink<char16_t> sink(out, out_count);
  auto byte_at = [bytes](int32_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (int32_t i = 0; i < length;) {
    unsigned lead = byte_at(i++);
    if (lead < 0x80) {
      sink.Put(static_cast<char16_t>(lead));
      continue;
    }
    int trail_count;
    char32_t code;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the first trail byte
    // C0 and C1 are left out because they could only begin over-long forms; they fall to the last
    // branch, as do stray trail bytes and F5 to FF, and give one replacement each.
    if (lead >= 0xC2 && lead <= 0xDF) {
      trail_count = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trail_count = 2;
      code = lead & 0x0F;
      // E0 followed by a byte below A0 would encode a value under 0x800, which belongs in two
      // bytes.
      if (lead == 0xE0) low = 0xA0;   // over-long
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trail_count = 3;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;   // over-long
      if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      sink.Put(static_cast<char16_t>(kReplacement));
      continue;
    }
    bool complete = true;
    for (int t = 0; t < trail_count; ++t) {
      if (i >= length) {
        complete = false;
        break;
      }
      unsigned trail = byte_at(i);
      // The index has not moved past the rejected byte, so the outer loop reads it again as a
      // lead. E0 80 AF therefore gives three replacements: one for E0, then one for each stray
      // byte.
      if (trail < low || trail > high) {
        complete = false;
        break;
      }
      // Only the first trail byte has a narrowed range; the later ones take the full 80 to BF.
      low = 0x80;
      high = 0xBF;
      code = (code << 6) | (trail & 0x3F);
      ++i;
    }
    if (!complete) {
      // The bytes taken so far form one ill-formed part; the failing byte starts anew.
      sink.Put(static_cast<char16_t>(kReplacement));
    } else if (code >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten,
      // 0x200, give DE00.
      sink.Put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      sink.Put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      sink.Put(static_cast<char16_t>(code));
    }
  }
  return sink.Result();
}

}  // namespace plat
