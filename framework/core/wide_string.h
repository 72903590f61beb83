#pragma once
// vCString: the UTF-16 string every part of the program passes around by value.
//
// A string owns its buffer outright (copies always allocate; nothing is shared or
// counted). The buffer, when there is one, is 0-terminated and holds `capacity`
// characters, the terminator included. A string is empty when it has no buffer or
// when its length is 0; both forms behave alike. Buffers come from the allocation
// hooks and grow in steps of 16 characters: holding n characters needs a capacity of
// at least n + 1, and when it must grow it becomes (n + 17) with the low four bits
// cleared. A buffer never shrinks. A fresh copy of n characters gets exactly that
// capacity, and none at all when n is 0.
//
// Indexes and counts are signed 32-bit character counts; callers keep them at 0 or
// above. Operations that can fail answer a result code (0, or 5 when memory runs
// out) and then leave the string as it was.
//
// Strings carry no lock: one thread uses a string at a time. Only ToNarrow touches
// shared state (one program-wide 4,096-byte buffer behind a lock).
#include <cstdarg>
#include <cstdint>

#include "framework/core/result_codes.h"

template <typename T>
class vCArray;
struct Point;
struct RRect;

class vCString {
 public:
  vCString() = default;
  vCString(const vCString& other);
  vCString(vCString&& other) noexcept;
  // A 0-terminated UTF-16 text (u"..."); null or empty gives a string without buffer.
  vCString(const char16_t* text);  // NOLINT(google-explicit-constructor): literals read naturally
  // 8-bit ANSI text of byte_count bytes, or up to its terminator with -1 (AssignNarrow).
  explicit vCString(const char* text, int32_t byte_count = -1);
  // The decimal text of the value, in a 32-character buffer.
  explicit vCString(int value);
  // The "%g" text of the value, in a 32-character buffer.
  explicit vCString(float value);
  ~vCString();

  vCString& operator=(const vCString& other);  // an empty other empties (buffer kept)
  vCString& operator=(vCString&& other) noexcept;
  vCString& operator=(const char16_t* text);   // as AssignWide

  // Copies a 0-terminated text in; null or empty empties the string (buffer kept).
  // When memory runs out the string is left unchanged.
  void AssignWide(const char16_t* text);
  // Copies count units in, 0 units among them; a count of 0 or less empties
  // the string. When memory runs out the string is left unchanged.
  void AssignRange(const char16_t* text, int32_t count);
  // Appends the other's text; unchanged when memory runs out.
  void Append(const vCString& other);
  vCString& operator+=(const vCString& other) {
    Append(other);
    return *this;
  }
  // Releases the buffer; the string becomes empty without buffer.
  void Free();
  // Makes room for n characters (plus the terminator) by the capacity rule.
  ResultCode Reserve(int32_t n);

  // ---- access ----
  // The buffer as it is: null when the string has none.
  const char16_t* GetBuffer() const { return buffer_; }
  // Always a 0-terminated text: u"" when there is no buffer.
  const char16_t* c_str() const { return buffer_ != nullptr ? buffer_ : u""; }
  int32_t GetLength() const { return length_; }
  int32_t GetCapacity() const { return capacity_; }
  bool IsEmpty() const { return buffer_ == nullptr || length_ == 0; }
  // Index 0 .. length - 1 (the terminator at index length may be read).
  char16_t operator[](int32_t index) const { return buffer_[index]; }
  // Writing a character in place; writing a 0 does not change the length.
  char16_t& operator[](int32_t index) { return buffer_[index]; }

  // Same characters (case-sensitive); both forms of empty are equal.
  bool operator==(const vCString& other) const;
  bool operator==(const char16_t* text) const;

  // ---- new strings built from this one (this string is not changed) ----
  vCString Concat(const vCString& other) const;
  vCString operator+(const vCString& other) const { return Concat(other); }
  vCString PlusInt(int32_t value) const;
  vCString Left(int32_t n) const;
  vCString Right(int32_t n) const;
  vCString Mid(int32_t start, int32_t count) const;
  // Characters first to last inclusive (first raised to 0, last lowered to length - 1).
  vCString SubString(int32_t first, int32_t last) const;
  vCString Trimmed(const vCString& set) const;
  vCString TrimmedLeft(const vCString& set) const;

  // ---- searching: a set is a string whose characters are its members ----
  // Index of the first character that belongs to the set; -1 for none or when
  // either string is empty.
  int32_t FindOneOf(const vCString& set) const;
  int32_t FindOneOfFrom(int32_t start, const vCString& set) const;

  // ---- editing in place ----
  ResultCode Insert(const vCString& other, int32_t index);
  ResultCode InsertChar(char16_t character, int32_t index);
  void Delete(int32_t index, int32_t count);
  ResultCode ReplaceRange(int32_t index, int32_t count, const vCString& other);
  // Replaces occurrences left to right; inserted text is never searched again.
  // Answers the number of replacements (0, and nothing changed, when memory runs out).
  int32_t Replace(const vCString& find, const vCString& replacement);
  int32_t ReplaceChar(char16_t from, char16_t to);
  void RemoveChars(const vCString& set);
  // Cuts the text at its first tab, space, line feed or carriage return.
  void CutAtWhitespace();
  void TrimSet(const vCString& set);
  void TrimLeftSet(const vCString& set);
  void TrimRightSet(const vCString& set);
  void TrimChar(char16_t character);
  void TrimLeftChar(char16_t character);
  // Simple Unicode casing of each character, the same under every user locale.
  void MakeUpper();
  void MakeLower();

  // ---- splitting ----
  // 1 when this string is empty (head and tail untouched); 2 when no separator
  // occurs (head = the whole text, tail emptied); else 0: head = the text before the
  // first separator character, tail = the text from that position plus the length
  // of the separators string (the separators are skipped as a whole).
  int32_t Split(vCString& head, vCString& tail, const vCString& separators) const;
  // Appends to the array the pieces of the text between characters of the set
  // (possibly empty ones: "a,,b," at ',' gives "a", "", "b", ""), behind the
  // elements already there, and answers the array's count. An empty text
  // appends nothing and answers 0. Defined with the array of strings.
  int32_t SplitBySet(vCArray<vCString>& array, const vCString& set) const;
  // The same with one separator character.
  int32_t SplitByChar(vCArray<vCString>& array, char16_t separator) const;

  // ---- numbers ----
  // The value of the text: blanks around it ignored, a '-' anywhere negates and
  // digits start after it, an 'x' or 'X' anywhere switches to hexadecimal with digits
  // after it; 'A'-'F' count as digits in base 10 as well; wrap-around arithmetic.
  // "-0x1f" gives -31, "12-5" gives -5, "1A" gives 20, "abc" gives 0.
  int32_t ToInt() const;
  int64_t ToInt64() const;
  // Digits with an optional leading '-' and at most one 'x' (hex digits after it);
  // "-", "0x" and "5x" count as integers.
  bool IsInteger() const;
  // An integer, or a text with a '.' followed by digits up to an optional 'e'.
  bool IsReal() const;
  // The value with `decimals` places ("%.Nf"), or "%g" when decimals is -1, in the
  // C locale. Keep decimals small enough for the text to fit 63 bytes.
  ResultCode SetFloat(double value, int32_t decimals);

  // The text forms of the numbers a script file holds, in the C locale: an
  // integer point "x, y"; "%g" of three floats and of a rectangle's left,
  // top, right and bottom, joined by ", "; and a 32-bit value as "0x0" and
  // its eight upper-case hexadecimal digits, 11 characters whatever the
  // value ("0x012AB34CD"), the extra zero keeping the top digit from being
  // read as a sign. An empty string when memory runs out.
  static vCString FromPoint(const Point& point);
  static vCString FromFloatTriple(float x, float y, float z);
  static vCString FromFloatRect(const RRect& rect);
  static vCString FormatHex32(uint32_t value);

  // ---- 8-bit text (the ANSI code page, Windows-1252) ----
  // Converts byte_count bytes, or up to the 0 terminator with -1. Null, empty or a
  // count of 0 empties the string; so does a failed conversion (still answering 0).
  ResultCode AssignNarrow(const char* text, int32_t byte_count = -1);
  // Converts into the program's shared 4,096-byte buffer and answers it. The text
  // stays valid only until the next conversion on any thread: use or copy it at once.
  // A text longer than 4,095 bytes is cut there; callers that need every byte use
  // NarrowLength with ToNarrowBuffer, or ToNarrowAlloc.
  char* ToNarrow() const;
  // Bytes of the whole text in the ANSI code page, the terminator not counted.
  int32_t NarrowLength() const;
  // Converts the whole text and a terminator into a caller's buffer of size bytes.
  // Answers the bytes written before the terminator, or -1 when the buffer is smaller
  // than NarrowLength() + 1 (the buffer then holds an empty text when size > 0).
  int32_t ToNarrowBuffer(char* buffer, int32_t size) const;
  // The whole text, 0-terminated, in a block from MemAlloc that the caller releases
  // with MemFree; null when memory runs out. *length (when given) receives
  // NarrowLength().
  char* ToNarrowAlloc(int32_t* length = nullptr) const;

 private:
  // Capacity rule; false (string unchanged) when memory runs out.
  bool Grow(int32_t n);
  static vCString FromRange(const char16_t* text, int32_t count);
  void TrimBy(const char16_t* set, int32_t set_length, bool start, bool end);
  void TrimmedRange(const vCString& set, bool end, int32_t& first, int32_t& count) const;

  char16_t* buffer_ = nullptr;
  int32_t capacity_ = 0;  // characters, the terminator included
  int32_t length_ = 0;
};

// Length-prefixed 8-bit strings, converted in place. CToPascalString moves the
// bytes up by one and stores the length (its low 8 bits) in front; the result is
// not 0-terminated, and the buffer must hold one byte more than the text. Both
// answer their argument; null gives null.
char* CToPascalString(char* text);
// Moves the n bytes behind the length byte down by one and stores a 0 after them.
char* PascalToCString(char* text);

// A copy in capitals; two texts equal but for letter case.
vCString UpperCased(const vCString& text);
bool SameTextIgnoringCase(const vCString& a, const vCString& b);

// printf-style formatting into a UTF-16 buffer of `size` characters, in the C
// locale whatever the user's locale. Never writes more than size characters, the
// terminator included. Answers the number of characters written before the
// terminator, or -1 when the text did not fit (the buffer then holds as much as fits,
// terminated) or when there is no buffer.
//
// Conversions: %d %i %u %o %x %X with the lengths hh h l ll z j t and I64 / I32
// (l is the platform's long); %f %F %e %E %g %G %a %A with L for long double;
// %c (a char16_t) and %hc (an 8-bit ANSI char); %s, %ls, %ws (a const char16_t*)
// and %hs (a const char*, ANSI); %p; %%. Flags - + space # 0, widths and precisions
// (also '*') as in printf; a null string argument prints "(null)". %n and any
// other conversion is not performed: its text is copied as it stands.
int32_t FormatWide(char16_t* buffer, int32_t size, const char16_t* format, ...);
int32_t FormatWideV(char16_t* buffer, int32_t size, const char16_t* format, va_list args);
