// The bounded UTF-16 formatter. Literal text is copied unit by unit, so a format
// may hold any character; each conversion is printed on its own, numbers through
// the C library in the C locale (their text is ASCII and widens one to one).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/core/memory_hooks.h"
#include "framework/core/wide_string.h"
#include "platform/c_locale.h"
#include "platform/code_page.h"

namespace {

// Widths and precisions beyond this are taken as this: no visible text needs more.
constexpr int kMaxField = 65536;

// Collects the output in the caller's buffer. position_ never passes size_ - 1, so Finish has room
// for the terminator; this needs a size of at least 1, which FormatWideV checks first.
class Output {
 public:
  Output(char16_t* buffer, int32_t size) : buffer_(buffer), size_(size) {}

  void Put(char16_t unit) {
    // With size 4 three units are stored, and the fourth only sets truncated_.
    if (position_ < size_ - 1) {
      buffer_[position_++] = unit;
    } else {
      truncated_ = true;
    }
  }
  // A zero or negative count writes nothing, so callers can pass width - length unchecked, even
  // with the width -1 that means none. Stopping at truncation spares the rest of a 65,536-unit
  // field.
  void PutRepeated(char16_t unit, int count) {
    for (int i = 0; i < count && !truncated_; ++i) Put(unit);
  }
  void PutAscii(const char* text, size_t count) {
    for (size_t i = 0; i < count && !truncated_; ++i) Put(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
  }
  // A cut text is still terminated and readable; only the -1 tells that something is missing.
  int32_t Finish() {
    buffer_[position_] = 0;
    return truncated_ ? -1 : position_;
  }

 private:
  char16_t* buffer_;
  int32_t size_;
  int32_t position_ = 0;
  bool truncated_ = false;
};

// Prints one number with its printf spec in the C locale and copies it out.
template <typename Value>
void PutNumber(Output& out, const char* spec, Value value) {
  char local[160];
  int needed = plat::FormatCLocale(local, sizeof(local), spec, value);
  if (needed < 0) return;
  // needed leaves out the terminator, so 159 characters still fit in local while 160 take the heap
  // path, where the number is printed a second time.
  if (static_cast<size_t>(needed) < sizeof(local)) {
    out.PutAscii(local, static_cast<size_t>(needed));
    return;
  }
  auto* large = static_cast<char*>(MemAlloc(static_cast<uint32_t>(needed) + 1));
  // Without memory the first 159 characters, already in local, are put out instead.
  if (large == nullptr) {
    out.PutAscii(local, sizeof(local) - 1);
    return;
  }
  plat::FormatCLocale(large, static_cast<size_t>(needed) + 1, spec, value);
  out.PutAscii(large, static_cast<size_t>(needed));
  MemFree(large);
}

char16_t WidenAnsi(char byte) {
  // The question mark stays if the conversion writes nothing.
  char16_t unit = u'?';
  plat::AnsiToWide(&byte, 1, &unit, 1);
  return unit;
}

// A text argument of either width, padded to the field.
template <typename Unit>
void PutText(Output& out, const Unit* text, bool left, int width, int precision) {
  static constexpr Unit kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  // A null argument prints as (null) and obeys width and precision like other text: a precision of
  // 3 leaves "(nu".
  if (text == nullptr) text = kNull;
  // The precision is tested before the unit is read, so text without a terminator may be passed
  // with a precision no longer than the text.
  int length = 0;
  while ((precision < 0 || length < precision) && text[length] != 0) ++length;
  if (!left) out.PutRepeated(u' ', width - length);
  for (int i = 0; i < length; ++i) {
    if constexpr (sizeof(Unit) == 1) {
      out.Put(WidenAnsi(text[i]));
    } else {
      out.Put(text[i]);
    }
  }
  if (left) out.PutRepeated(u' ', width - length);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Moves f past all the digits, even those that no longer count. Adding stops once the value
// reaches kMaxField, so it stays below 655,360 and cannot overflow: "99999999" stops at 99999 and
// returns 65536.
int ReadNumber(const char16_t*& f) {
  int value = 0;
  while (IsDigit(*f)) {
    if (value < kMaxField) value = value * 10 + (*f - u'0');
    ++f;
  }
  return value < kMaxField ? value : kMaxField;
}

// The size named by a spec. Lengths that a conversion has no case for are read as its default
// type, as kInt32 and kWide are for integers.
enum class Length { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrDiff, kLongDouble, kInt32, kWide };

}  // namespace

int32_t FormatWideV(char16_t* buffer, int32_t size, const char16_t* format, va_list args) {
  if (buffer == nullptr || size <= 0) return -1;
  Output out(buffer, size);
  if (format == nullptr) return out.Finish();

  const char16_t* f = format;
  while (*f != 0) {
    if (*f != u'%') {
      out.Put(*f++);
      continue;
    }
    // Kept so that an unknown or unfinished spec can be copied out as it was written.
    const char16_t* spec_start = f++;
    if (*f == u'%') {
      out.Put(u'%');
      ++f;
      continue;
    }

    // The narrow spec handed to the C library: '%', flags, width, precision, length, conversion.
    char spec[48];
    // The longest spec fits well: '%' and seven flags, a '-' from a negative star width, five
    // width digits, ".65536" and three letters make 23 characters and a terminator.
    size_t n = 0;
    spec[n++] = '%';
    bool left = false;
    while (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'#' || *f == u'0') {
      if (*f == u'-') left = true;
      // The limit stops a long run of flags from filling spec; flags past the seventh are read but
      // not copied.
      if (n < 8) spec[n++] = static_cast<char>(*f);
      ++f;
    }
    int width = -1;
    if (*f == u'*') {
      width = va_arg(args, int);
      // A negative star width means left-aligned, as in C: -5 becomes width 5, with '-' added to
      // spec for the numbers. INT32_MIN has no positive counterpart and is replaced before the
      // negation.
      if (width < 0) {
        left = true;
        spec[n++] = '-';
        width = width == INT32_MIN ? kMaxField : -width;
      }
      if (width > kMaxField) width = kMaxField;
      ++f;
    } else if (IsDigit(*f)) {
      width = ReadNumber(f);
    }
    int precision = -1;
    if (*f == u'.') {
      ++f;
      if (*f == u'*') {
        precision = va_arg(args, int);
        if (precision > kMaxField) precision = kMaxField;
        // As in C, a negative star precision counts as none given.
        if (precision < 0) precision = -1;
        ++f;
      } else {
        precision = ReadNumber(f);
      }
    }
    // Width and precision go in as plain digits, already limited. A star must not reach the C
    // library, since its argument has been taken here.
    if (width >= 0) n += static_cast<size_t>(plat::FormatCLocale(spec + n, sizeof(spec) - n, "%d", width));
    if (precision >= 0) n += static_cast<size_t>(plat::FormatCLocale(spec + n, sizeof(spec) - n, ".%d", precision));

    Length length = Length::kNone;
    // Two-letter lengths are tested before their one-letter beginnings, or "hh" would be taken as
    // "h". Looking ahead stays inside the format, as && stops at the terminator.
    if (f[0] == u'h' && f[1] == u'h') {
      length = Length::kChar;
      f += 2;
    } else if (f[0] == u'h') {
      length = Length::kShort;
      ++f;
    } else if (f[0] == u'l' && f[1] == u'l') {
      length = Length::kLongLong;
      f += 2;
    } else if (f[0] == u'l') {
      length = Length::kLong;
      ++f;
    } else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
      length = Length::kLongLong;
      f += 3;
    } else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2') {
      length = Length::kInt32;
      f += 3;
    } else if (f[0] == u'z') {
      length = Length::kSize;
      ++f;
    } else if (f[0] == u'j') {
      length = Length::kMax;
      ++f;
    } else if (f[0] == u't') {
      length = Length::kPtrDiff;
      ++f;
    } else if (f[0] == u'L') {
      length = Length::kLongDouble;
      ++f;
    } else if (f[0] == u'w') {
      length = Length::kWide;
      ++f;
    }

    char16_t conversion = *f;
    if (conversion == 0) {  // a spec cut off by the end of the format stays as text
      for (const char16_t* p = spec_start; p < f; ++p) out.Put(*p);
      break;
    }
    ++f;
    switch (conversion) {
      case u'd':
      case u'i': {
        long long value;
        // Each va_arg has to name the type the caller passed, or this and later arguments are
        // misread. Types below int arrive as int and are cut back here: 300 under %hhd prints 44.
        switch (length) {
          case Length::kChar: value = static_cast<signed char>(va_arg(args, int)); break;
          case Length::kShort: value = static_cast<short>(va_arg(args, int)); break;
          case Length::kLong: value = va_arg(args, long); break;
          case Length::kLongLong: value = va_arg(args, long long); break;
          case Length::kSize: value = static_cast<long long>(va_arg(args, size_t)); break;
          case Length::kMax: value = va_arg(args, intmax_t); break;
          case Length::kPtrDiff: value = va_arg(args, ptrdiff_t); break;
          default: value = va_arg(args, int); break;
        }
        // value is a long long by now, so "ll" fits whatever length the format named; that length
        // was never copied into spec.
        spec[n++] = 'l';
        spec[n++] = 'l';
        spec[n++] = 'd';
        spec[n] = 0;
        PutNumber(out, spec, value);
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        unsigned long long value;
        switch (length) {
          // Cutting to the unsigned type keeps sign bits out: -1 under %hhx prints ff.
          case Length::kChar: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          case Length::kShort: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          case Length::kLong: value = va_arg(args, unsigned long); break;
          case Length::kLongLong: value = va_arg(args, unsigned long long); break;
          case Length::kSize: value = va_arg(args, size_t); break;
          case Length::kMax: value = va_arg(args, uintmax_t); break;
          case Length::kPtrDiff: value = static_cast<unsigned long long>(va_arg(args, ptrdiff_t)); break;
          default: value = va_arg(args, unsigned); break;
        }
        spec[n++] = 'l';
        spec[n++] = 'l';
        spec[n++] = static_cast<char>(conversion);
        spec[n] = 0;
        PutNumber(out, spec, value);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        if (length == Length::kLongDouble) {
          long double value = va_arg(args, long double);
          spec[n++] = 'L';
          spec[n++] = static_cast<char>(conversion);
          spec[n] = 0;
          PutNumber(out, spec, value);
        } else {
          double value = va_arg(args, double);
          spec[n++] = static_cast<char>(conversion);
          spec[n] = 0;
          PutNumber(out, spec, value);
        }
        break;
      case u'p': {
        void* value = va_arg(args, void*);
        spec[n++] = 'p';
        spec[n] = 0;
        PutNumber(out, spec, value);
        break;
      }
      case u'c': {
        int value = va_arg(args, int);
        // %hc takes an 8-bit character and widens it; otherwise the low 16 bits are the unit
        // itself.
        char16_t unit = length == Length::kShort ? WidenAnsi(static_cast<char>(value)) : static_cast<char16_t>(value);
        if (!left) out.PutRepeated(u' ', width - 1);
        out.Put(unit);
        if (left) out.PutRepeated(u' ', width - 1);
        break;
      }
      case u's':
        // Only the h length means 8-bit text. Plain %s takes UTF-16 here, unlike the C library's
        // narrow printf.
        if (length == Length::kShort) {
          PutText(out, va_arg(args, const char*), left, width, precision);
        } else {
          PutText(out, va_arg(args, const char16_t*), left, width, precision);
        }
        break;
      default:  // %n and anything unknown: the spec is copied as text, no argument taken
        for (const char16_t* p = spec_start; p < f; ++p) out.Put(*p);
        break;
    }
  }
  return out.Finish();
}

int32_t FormatWide(char16_t* buffer, int32_t size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t result = FormatWideV(buffer, size, format, args);
  va_end(args);
  return result;
}
