/*
 * Implements a UTF-16 string that owns one heap buffer, taken from and returned to the memory
 * hooks. Most changes follow one path: Grow makes room, CopyChars moves the units, then length_
 * and the terminator are set together. An empty string may have no buffer or one that starts with
 * a terminator, so code checks IsEmpty or the pointer before reading. Failed growth leaves the old
 * text in place, and only methods that return a ResultCode, a count or a pointer can tell the
 * caller. Numbers are printed through FormatWide and FormatCLocale, and 8-bit text is converted by
 * the platform's code page functions.
 */
#include "framework/core/wide_string.h"

#include <cstring>
#include <utility>

#include "framework/core/geometry.h"
#include "framework/core/memory_hooks.h"
#include "platform/c_locale.h"
#include "platform/code_page.h"
#include "platform/locks.h"

namespace {

// Largest length whose buffer size in bytes still fits the hooks' 32-bit sizes.
constexpr int32_t kMaxLength = 0x7FFFFFFF / 2 - 32;

constexpr int32_t kNarrowBufferSize = 4096;
// One buffer for all strings: the pointer ToNarrow returns stays the same, and the next call on
// any string overwrites the text behind it.
char g_narrowBuffer[kNarrowBufferSize];
plat::SrwLock g_narrowLock;

// Null counts as empty, so constructors, assignment and comparison accept it.
int32_t TextLength(const char16_t* text) {
  if (text == nullptr) return 0;
  int32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

bool InSet(char16_t character, const char16_t* set, int32_t set_length) {
  for (int32_t i = 0; i < set_length; ++i)
    if (set[i] == character) return true;
  return false;
}

// Editing shifts text within one buffer, so the ranges may overlap and memmove is needed. With a
// count of zero or less the pointers are not touched and may be null.
void CopyChars(char16_t* to, const char16_t* from, int32_t count) {
  if (count > 0) std::memmove(to, from, static_cast<size_t>(count) * sizeof(char16_t));
}

// Searches pass the length 4, leaving out the literal's terminator.
constexpr char16_t kWhitespace[] = u"\t \n\r";

}  // namespace

// ---- construction, assignment, release ----

vCString::vCString(const vCString& other) { AssignRange(other.buffer_, other.length_); }

// Leaves other empty and without a buffer, so the two never free the same block.
vCString::vCString(vCString&& other) noexcept
    : buffer_(std::exchange(other.buffer_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)) {}

vCString::vCString(const char16_t* text) { AssignRange(text, TextLength(text)); }

vCString::vCString(const char* text, int32_t byte_count) { AssignNarrow(text, byte_count); }

vCString::vCString(int value) {
  buffer_ = static_cast<char16_t*>(MemRealloc(nullptr, 32 * sizeof(char16_t)));
  // Without memory the string stays empty, with no buffer and capacity 0.
  if (buffer_ == nullptr) return;
  capacity_ = 32;
  // The longest int, -2147483648, takes 11 units and a terminator, well within 16.
  FormatWide(buffer_, 16, u"%d", value);
  length_ = TextLength(buffer_);
}

vCString::vCString(float value) {
  buffer_ = static_cast<char16_t*>(MemRealloc(nullptr, 32 * sizeof(char16_t)));
  if (buffer_ == nullptr) return;
  capacity_ = 32;
  FormatWide(buffer_, 30, u"%g", static_cast<double>(value));
  length_ = TextLength(buffer_);
}

vCString::~vCString() { Free(); }

// Copies into the buffer already held when it is large enough; the move assignment gives its own
// buffer up instead.
vCString& vCString::operator=(const vCString& other) {
  if (this != &other) AssignRange(other.buffer_, other.length_);
  return *this;
}

vCString& vCString::operator=(vCString&& other) noexcept {
  if (this != &other) {
    // Frees the old buffer before the pointer is replaced. Without the self test above, moving a
    // string into itself would destroy its text.
    Free();
    buffer_ = std::exchange(other.buffer_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

vCString& vCString::operator=(const char16_t* text) {
  AssignWide(text);
  return *this;
}

void vCString::AssignWide(const char16_t* text) { AssignRange(text, TextLength(text)); }

// The text may lie inside this string's own buffer: it is then no longer than the
// string, so the buffer is not reallocated under it.
void vCString::AssignRange(const char16_t* text, int32_t count) {
  // Emptying keeps the buffer and its capacity for later text.
  if (text == nullptr || count <= 0) {
    if (buffer_ != nullptr) buffer_[0] = 0;
    length_ = 0;
    return;
  }
  if (!Grow(count)) return;
  CopyChars(buffer_, text, count);
  buffer_[count] = 0;
  length_ = count;
}

void vCString::Append(const vCString& other) {
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    if (this != &other) AssignRange(other.buffer_, other.length_);
    return;
  }
  int32_t other_length = other.length_;
  // Subtracting from the limit avoids the overflow that adding two lengths could cause. If the sum
  // is too long or memory runs out, the string stays as it was.
  if (length_ > kMaxLength - other_length || !Grow(length_ + other_length)) return;
  // Read other's buffer after growing: it is this buffer when appending to itself.
  CopyChars(buffer_ + length_, other.buffer_, other_length);
  length_ += other_length;
  buffer_[length_] = 0;
}

void vCString::Free() {
  MemFree(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

ResultCode vCString::Reserve(int32_t n) { return Grow(n) ? kResultSuccess : kResultOutOfMemory; }

// Makes room for n units and a terminator, and never shrinks. On failure buffer, capacity and text
// are unchanged, but on success the buffer may have moved, so pointers into it must be read again.
bool vCString::Grow(int32_t n) {
  if (n < 0 || n > kMaxLength) return false;
  if (capacity_ >= n + 1) return true;
  // Rounds to a multiple of 16 that is at least n + 2: 14 gives 16, 15 gives 32. The 32 units held
  // back in kMaxLength keep the byte size within 31 bits.
  int32_t capacity = (n + 17) & ~15;
  auto* grown = static_cast<char16_t*>(
      MemRealloc(buffer_, static_cast<uint32_t>(capacity) * sizeof(char16_t)));
  if (grown == nullptr) return false;
  // A fresh block holds no text yet; the terminator makes it a valid empty string, for example
  // after Reserve.
  if (buffer_ == nullptr) grown[0] = 0;
  buffer_ = grown;
  capacity_ = capacity;
  return true;
}

// ---- comparison ----

bool vCString::operator==(const vCString& other) const {
  // Empty strings are equal whether or not they have a buffer, and memcmp is not given a null
  // pointer.
  if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
  return length_ == other.length_ &&
         std::memcmp(buffer_, other.buffer_, static_cast<size_t>(length_) * sizeof(char16_t)) == 0;
}

bool vCString::operator==(const char16_t* text) const {
  // A null text equals an empty string.
  int32_t length = TextLength(text);
  if (IsEmpty() || length == 0) return IsEmpty() && length == 0;
  return length_ == length &&
         std::memcmp(buffer_, text, static_cast<size_t>(length_) * sizeof(char16_t)) == 0;
}

// ---- new strings ----

vCString vCString::FromRange(const char16_t* text, int32_t count) {
  vCString result;
  result.AssignRange(text, count);
  return result;
}

vCString vCString::Concat(const vCString& other) const {
  vCString result;
  // A sum that is too long, or failed memory, gives an empty result and not just the first part.
  if (length_ > kMaxLength - other.length_ || !result.Grow(length_ + other.length_)) return result;
  if (length_ + other.length_ == 0) return result;
  CopyChars(result.buffer_, buffer_, length_);
  CopyChars(result.buffer_ + length_, other.buffer_, other.length_);
  result.length_ = length_ + other.length_;
  result.buffer_[result.length_] = 0;
  return result;
}

vCString vCString::PlusInt(int32_t value) const { return Concat(vCString(static_cast<int>(value))); }

vCString vCString::Left(int32_t n) const {
  if (IsEmpty() || n <= 0) return vCString();
  return FromRange(buffer_, n < length_ ? n : length_);
}

vCString vCString::Right(int32_t n) const {
  if (IsEmpty() || n <= 0) return vCString();
  // Asking for more than there is gives the whole string.
  if (n > length_) n = length_;
  return FromRange(buffer_ + length_ - n, n);
}

// A start outside the text gives an empty string, while a count that is too large is cut to the
// rest. The test subtracts, so a very large count cannot overflow.
vCString vCString::Mid(int32_t start, int32_t count) const {
  if (IsEmpty() || count <= 0 || start < 0 || start >= length_) return vCString();
  if (count > length_ - start) count = length_ - start;
  return FromRange(buffer_ + start, count);
}

// Both ends are included: 1 to 3 of "abcdef" gives "bcd".
vCString vCString::SubString(int32_t first, int32_t last) const {
  if (IsEmpty() || last < first || first >= length_) return vCString();
  if (first < 0) first = 0;
  if (last > length_ - 1) last = length_ - 1;
  // Needed after the limits are applied: -3 to -1 passes the first test, then becomes 0 to -1.
  if (last < first) return vCString();
  return FromRange(buffer_ + first, last - first + 1);
}

// Finds the part to keep without changing the string. With an empty string or set that is
// everything; if all characters are in the set, count ends at 0.
void vCString::TrimmedRange(const vCString& set, bool end, int32_t& first, int32_t& count) const {
  first = 0;
  count = length_;
  if (IsEmpty() || set.IsEmpty()) return;
  while (count > 0 && InSet(buffer_[first], set.buffer_, set.length_)) {
    ++first;
    --count;
  }
  while (end && count > 0 && InSet(buffer_[first + count - 1], set.buffer_, set.length_)) --count;
}

vCString vCString::Trimmed(const vCString& set) const {
  int32_t first, count;
  TrimmedRange(set, true, first, count);
  // An empty string may have no buffer, so no offset is added to a null pointer.
  return FromRange(buffer_ != nullptr ? buffer_ + first : nullptr, count);
}

vCString vCString::TrimmedLeft(const vCString& set) const {
  int32_t first, count;
  TrimmedRange(set, false, first, count);
  return FromRange(buffer_ != nullptr ? buffer_ + first : nullptr, count);
}

// ---- searching ----

int32_t vCString::FindOneOf(const vCString& set) const { return FindOneOfFrom(0, set); }

int32_t vCString::FindOneOfFrom(int32_t start, const vCString& set) const {
  if (IsEmpty() || set.IsEmpty()) return -1;
  for (int32_t i = start < 0 ? 0 : start; i < length_; ++i)
    if (InSet(buffer_[i], set.buffer_, set.length_)) return i;
  return -1;
}

// ---- editing ----

ResultCode vCString::Insert(const vCString& other, int32_t index) {
  if (other.IsEmpty()) return kResultSuccess;
  if (this == &other) {
    vCString copy(other);
    // The copy constructor cannot report failure; an empty copy of a text that is not empty means
    // that memory ran out.
    if (copy.IsEmpty()) return kResultOutOfMemory;
    return Insert(copy, index);
  }
  return ReplaceRange(index, 0, other);
}

ResultCode vCString::InsertChar(char16_t character, int32_t index) {
  if (index < 0) index = 0;
  if (index > length_) index = length_;
  if (!Grow(length_ + 1)) return kResultOutOfMemory;
  // In an empty string this moves the terminator that Grow has written, from 0 to 1.
  CopyChars(buffer_ + index + 1, buffer_ + index, length_ - index + 1);  // with the terminator
  buffer_[index] = character;
  ++length_;
  return kResultSuccess;
}

void vCString::Delete(int32_t index, int32_t count) {
  if (IsEmpty() || index < 0 || index > length_ || count <= 0) return;
  if (count > length_ - index) count = length_ - index;
  // The extra unit is the terminator: deleting 2 at index 1 of "abcd" moves "d" and the terminator
  // down and leaves "ad".
  CopyChars(buffer_ + index, buffer_ + index + count, length_ - index - count + 1);
  length_ -= count;
}

ResultCode vCString::ReplaceRange(int32_t index, int32_t count, const vCString& other) {
  // other would change while it is being read, so a string put into itself is copied first.
  if (this == &other) {
    vCString copy(other);
    if (!other.IsEmpty() && copy.IsEmpty()) return kResultOutOfMemory;
    return ReplaceRange(index, count, copy);
  }
  // Positions outside the text are moved to its nearest end, and the count is cut to what follows.
  if (index < 0) index = 0;
  if (count < 0) count = 0;
  if (index > length_) index = length_;
  if (count > length_ - index) count = length_ - index;
  int32_t other_length = other.IsEmpty() ? 0 : other.length_;
  int32_t kept = length_ - count;
  if (kept > kMaxLength - other_length) return kResultOutOfMemory;
  int32_t new_length = kept + other_length;
  // Nothing to store and no buffer yet: returning here avoids an allocation for an empty string.
  if (buffer_ == nullptr && new_length == 0) return kResultSuccess;
  if (!Grow(new_length)) return kResultOutOfMemory;
  // The tail must move before other is written, or a longer other would overwrite it. Putting "XY"
  // over 3 units at index 1 of "abcdef" moves "ef" from 4 to 3 and gives "aXYef". length_ still
  // has to be the old length here.
  CopyChars(buffer_ + index + other_length, buffer_ + index + count, length_ - index - count);
  CopyChars(buffer_ + index, other.buffer_, other_length);
  length_ = new_length;
  buffer_[length_] = 0;
  return kResultSuccess;
}

// Returns the number of replacements; 0 also stands for too long a result or failed memory, with
// the text unchanged. Matches are taken from the left without overlap and replacements are not
// searched again: "aa" to "b" turns "aaa" into "ba". Either argument may be this string, since its
// buffer is not written before the new text is complete.
int32_t vCString::Replace(const vCString& find, const vCString& replacement) {
  if (IsEmpty() || find.IsEmpty()) return 0;
  const int32_t find_length = find.length_;
  const int32_t replacement_length = replacement.IsEmpty() ? 0 : replacement.length_;
  auto occurrence = [&](int32_t from) {
    for (int32_t i = from; i + find_length <= length_; ++i)
      if (std::memcmp(buffer_ + i, find.buffer_, static_cast<size_t>(find_length) * sizeof(char16_t)) == 0)
        return i;
    return int32_t{-1};
  };
  // The text is rebuilt in one pass into a fresh string, then copied back, so that a
  // long text with many occurrences costs linear time and the buffer never shrinks.
  int32_t count = 0;
  // Many occurrences with a long replacement can exceed 32 bits before the limit is checked.
  int64_t new_length = 0;
  for (int32_t at = occurrence(0); at >= 0;) {
    ++count;
    new_length += replacement_length - find_length;
    int32_t next = at + find_length;
    at = next < length_ ? occurrence(next) : -1;
  }
  if (count == 0) return 0;
  new_length += length_;
  if (new_length > kMaxLength) return 0;
  vCString rebuilt;
  if (new_length > 0 && !rebuilt.Grow(static_cast<int32_t>(new_length))) return 0;
  int32_t out = 0;
  int32_t from = 0;
  for (int32_t at = occurrence(0); at >= 0;) {
    CopyChars(rebuilt.buffer_ + out, buffer_ + from, at - from);
    out += at - from;
    CopyChars(rebuilt.buffer_ + out, replacement.buffer_, replacement_length);
    out += replacement_length;
    from = at + find_length;
    at = from < length_ ? occurrence(from) : -1;
  }
  CopyChars(rebuilt.buffer_ + out, buffer_ + from, length_ - from);
  out += length_ - from;
  // The last step that can fail, and it comes before the first write to the old text.
  if (out > 0 && !Grow(out)) return 0;
  CopyChars(buffer_, rebuilt.buffer_, out);
  buffer_[out] = 0;
  length_ = out;
  return count;
}

int32_t vCString::ReplaceChar(char16_t from, char16_t to) {
  int32_t count = 0;
  for (int32_t i = 0; i < length_; ++i) {
    if (buffer_[i] == from) {
      buffer_[i] = to;
      ++count;
    }
  }
  return count;
}

void vCString::RemoveChars(const vCString& set) {
  if (IsEmpty() || set.IsEmpty()) return;
  if (this == &set) {
    buffer_[0] = 0;
    length_ = 0;
    return;
  }
  int32_t kept = 0;
  // kept never runs ahead of i, so the text can be packed in place without losing unread units.
  for (int32_t i = 0; i < length_; ++i)
    if (!InSet(buffer_[i], set.buffer_, set.length_)) buffer_[kept++] = buffer_[i];
  buffer_[kept] = 0;
  length_ = kept;
}

// Keeps the first word: "ab cd" becomes "ab", and a text that starts with a blank becomes empty.
void vCString::CutAtWhitespace() {
  for (int32_t i = 0; i < length_; ++i) {
    if (InSet(buffer_[i], kWhitespace, 4)) {
      buffer_[i] = 0;
      length_ = i;
      return;
    }
  }
}

void vCString::TrimBy(const char16_t* set, int32_t set_length, bool start, bool end) {
  if (IsEmpty() || set_length <= 0) return;
  // Both ends are found first, then the text moves once: for "  ab " first is 2 and last is 4,
  // leaving two units to move to the front.
  int32_t first = 0;
  int32_t last = length_;  // one past the last kept character
  while (start && first < last && InSet(buffer_[first], set, set_length)) ++first;
  while (end && last > first && InSet(buffer_[last - 1], set, set_length)) --last;
  CopyChars(buffer_, buffer_ + first, last - first);
  length_ = last - first;
  buffer_[length_] = 0;
}

// The set may be this string itself: it is only read before anything moves.
void vCString::TrimSet(const vCString& set) {
  TrimBy(set.buffer_, set.IsEmpty() ? 0 : set.length_, true, true);
}

void vCString::TrimLeftSet(const vCString& set) {
  TrimBy(set.buffer_, set.IsEmpty() ? 0 : set.length_, true, false);
}

void vCString::TrimRightSet(const vCString& set) {
  TrimBy(set.buffer_, set.IsEmpty() ? 0 : set.length_, false, true);
}

void vCString::TrimChar(char16_t character) { TrimBy(&character, 1, true, true); }

void vCString::TrimLeftChar(char16_t character) { TrimBy(&character, 1, true, false); }

void vCString::MakeUpper() {
  for (int32_t i = 0; i < length_; ++i) buffer_[i] = plat::ToUpperChar(buffer_[i]);
}

void vCString::MakeLower() {
  for (int32_t i = 0; i < length_; ++i) buffer_[i] = plat::ToLowerChar(buffer_[i]);
}

vCString UpperCased(const vCString& text) {
  vCString out = text;
  out.MakeUpper();
  return out;
}

bool SameTextIgnoringCase(const vCString& a, const vCString& b) { return UpperCased(a) == UpperCased(b); }

// ---- splitting ----

int32_t vCString::Split(vCString& head, vCString& tail, const vCString& separators) const {
  // Returns 1 for an empty string and leaves head and tail alone; 2 when no separator occurs, with
  // the whole text in head and an empty tail; 0 after a split.
  if (IsEmpty()) return 1;
  int32_t at = FindOneOf(separators);
  if (at < 0) {
    vCString whole(*this);  // head or tail may be this string
    tail.AssignRange(nullptr, 0);
    head = std::move(whole);
    return 2;
  }
  // Both parts are cut out before either is stored, because head or tail may be this string.
  vCString new_head = Left(at);
  vCString new_tail = Mid(at + separators.length_, length_);
  head = std::move(new_head);
  tail = std::move(new_tail);
  return 0;
}

// ---- numbers ----

namespace {

// Works on the text in place: blanks around the number never match '-', 'x' or a
// digit, so skipping the leading ones is all the trimming there is to do, and in
// base 16 'a' to 'f' count as their capitals.
template <typename Unsigned>
Unsigned ParseNumber(const char16_t* text, int32_t length) {
  if (text == nullptr || length <= 0) return 0;
  int32_t start = 0;
  while (start < length && InSet(text[start], kWhitespace, 4)) ++start;
  bool negative = false;
  for (int32_t i = start; i < length; ++i) {
    if (text[i] == u'-') {
      negative = true;
      start = i + 1;
      break;
    }
  }
  // A sign is looked for before the base, so the start moves past both. "-0x1F" starts at 1 after
  // the '-', then at 3 after the 'x', reads 31 and returns its negative.
  Unsigned base = 10;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == u'x' || text[i] == u'X') {
      base = 16;
      start = i + 1;
      break;
    }
  }
  Unsigned value = 0;
  for (int32_t i = start; i < length; ++i) {
    char16_t c = text[i];
    Unsigned digit;
    if (c >= u'0' && c <= u'9') {
      digit = static_cast<Unsigned>(c - u'0');
    } else if (c >= u'A' && c <= u'F') {
      digit = static_cast<Unsigned>(c - u'A' + 10);
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = static_cast<Unsigned>(c - u'a' + 10);
    } else {
      break;
    }
    // The type is unsigned, so an overflow wraps instead of being undefined: 4294967297 read in 32
    // bits gives 1.
    value = value * base + digit;
  }
  // Negating in the unsigned type also yields the smallest number, -2147483648, whose positive
  // form does not fit a signed int.
  return negative ? static_cast<Unsigned>(0 - value) : value;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

// Parsed unsigned and then reinterpreted, so "0xFFFFFFFF" gives -1.
int32_t vCString::ToInt() const { return static_cast<int32_t>(ParseNumber<uint32_t>(buffer_, length_)); }

int64_t vCString::ToInt64() const { return static_cast<int64_t>(ParseNumber<uint64_t>(buffer_, length_)); }

// Stricter than ToInt, which skips leading blanks: the first unit has to be a digit or '-'.
// Letters count as digits only after an 'x', so "0x1F" passes and "1F" does not.
bool vCString::IsInteger() const {
  if (IsEmpty()) return false;
  if (!IsDigit(buffer_[0]) && buffer_[0] != u'-') return false;
  bool hex = false;
  for (int32_t i = 1; i < length_; ++i) {
    char16_t c = buffer_[i];
    if (c == u'x' || c == u'X') {
      if (hex) return false;
      hex = true;
    } else if (!(hex ? IsHexDigit(c) : IsDigit(c))) {
      return false;
    }
  }
  return true;
}

bool vCString::IsReal() const {
  if (IsEmpty()) return false;
  int32_t point = -1;
  // Without an 'e' this stays the length, so the digits after the point run to the end and the
  // exponent loop does nothing.
  int32_t exponent = length_;
  for (int32_t i = 0; i < length_; ++i) {
    if (buffer_[i] == u'.' && point < 0) point = i;
    if (buffer_[i] == u'e' && exponent == length_) exponent = i;
  }
  // Without a point the text has to pass IsInteger, so an exponent counts only behind a point:
  // "1.5e-3" passes, "1e5" does not.
  if (point < 0) return IsInteger();
  for (int32_t i = 1; i < point; ++i)
    if (buffer_[i] == u'-') return false;
  for (int32_t i = point + 1; i < exponent; ++i)
    if (!IsDigit(buffer_[i])) return false;
  // Starts two behind the 'e', since the unit right after it may be a sign.
  for (int32_t i = exponent + 2; i < length_; ++i)
    if (buffer_[i] == u'-') return false;
  return true;
}

ResultCode vCString::SetFloat(double value, int32_t decimals) {
  char format[24];
  if (decimals == -1) {
    std::strcpy(format, "%g");
  } else {
    // Builds the format in a first step: 2 decimals give "%.2f". Numbers below -1 count as 0
    // decimals, while -1 itself selects %g.
    plat::FormatCLocale(format, sizeof(format), "%%.%df", decimals < 0 ? 0 : decimals);
  }
  char text[64];
  int written = plat::FormatCLocale(text, sizeof(text), format, value);
  if (written <= 0) text[0] = 0;
  return AssignNarrow(text);
}

vCString vCString::FromPoint(const Point& point) {
  // Two numbers of up to 11 units, the separator and the terminator need 25.
  char16_t text[32];
  FormatWide(text, 32, u"%d, %d", point.x, point.y);
  return vCString(text);
}

vCString vCString::FromFloatTriple(float x, float y, float z) {
  char16_t text[96];
  FormatWide(text, 96, u"%g, %g, %g", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
  return vCString(text);
}

vCString vCString::FromFloatRect(const RRect& rect) {
  char16_t text[128];
  FormatWide(text, 128, u"%g, %g, %g, %g", static_cast<double>(rect.left), static_cast<double>(rect.top),
             static_cast<double>(rect.right), static_cast<double>(rect.bottom));
  return vCString(text);
}

vCString vCString::FormatHex32(uint32_t value) {
  char16_t text[12] = {u'0', u'x', u'0'};
  // Fills eight digits from the right into places 3 to 10. Place 2 keeps its fixed '0', so the
  // text has eleven characters for any value: 0x1F gives "0x00000001F".
  for (int32_t i = 10; i >= 3; --i) {
    text[i] = u"0123456789ABCDEF"[value & 15u];
    value >>= 4;
  }
  text[11] = 0;
  return vCString(text);
}

// ---- 8-bit text ----

ResultCode vCString::AssignNarrow(const char* text, int32_t byte_count) {
  if (text == nullptr || text[0] == 0 || byte_count == 0) {
    AssignRange(nullptr, 0);
    return kResultSuccess;
  }
  // The first call only measures; the second one below writes into the grown buffer.
  int32_t needed = plat::AnsiToWide(text, byte_count, nullptr, 0);
  if (needed == 0) {
    AssignRange(nullptr, 0);
    return kResultSuccess;
  }
  if (!Grow(needed)) return kResultOutOfMemory;
  plat::AnsiToWide(text, byte_count, buffer_, capacity_);
  // The count includes a terminator if the conversion covered one; it is taken off so that length_
  // counts text only.
  length_ = buffer_[needed - 1] == 0 ? needed - 1 : needed;
  buffer_[length_] = 0;
  return kResultSuccess;
}

char* vCString::ToNarrow() const {
  // Held while the shared buffer is filled, so two threads cannot mix their texts in it.
  plat::SrwLockGuard guard(g_narrowLock);
  if (buffer_ != nullptr && length_ > 0) {
    // Each UTF-16 unit gives at most one byte, so the first 4,095 units fit; a pair cut
    // in two at the boundary is left out whole.
    int32_t count = length_;
    if (count > kNarrowBufferSize - 1) {
      count = kNarrowBufferSize - 1;
      if (buffer_[count - 1] >= 0xD800 && buffer_[count - 1] <= 0xDBFF) --count;
    }
    int32_t written = plat::WideToAnsi(buffer_, count, g_narrowBuffer, kNarrowBufferSize - 1);
    g_narrowBuffer[written] = 0;
    g_narrowBuffer[kNarrowBufferSize - 1] = 0;
  } else {
    g_narrowBuffer[0] = 0;
  }
  return g_narrowBuffer;
}

// Counts bytes without a terminator, so a buffer for ToNarrowBuffer needs one more.
int32_t vCString::NarrowLength() const {
  if (IsEmpty()) return 0;
  return plat::WideToAnsi(buffer_, length_, nullptr, 0);
}

int32_t vCString::ToNarrowBuffer(char* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return -1;
  int32_t needed = NarrowLength();
  // All or nothing: a buffer that is too small gets an empty string and -1, not a cut text. Five
  // bytes of text need a size of 6.
  if (size < needed + 1) {
    buffer[0] = 0;
    return -1;
  }
  if (needed > 0) plat::WideToAnsi(buffer_, length_, buffer, size);
  buffer[needed] = 0;
  return needed;
}

// The caller owns the block, which comes from MemAlloc and so goes back through MemFree. An empty
// string also gets a block, holding just the terminator. If memory fails, length is not written.
char* vCString::ToNarrowAlloc(int32_t* length) const {
  int32_t needed = NarrowLength();
  auto* block = static_cast<char*>(MemAlloc(static_cast<uint32_t>(needed) + 1));
  if (block == nullptr) return nullptr;
  ToNarrowBuffer(block, needed + 1);
  if (length != nullptr) *length = needed;
  return block;
}

// ---- Pascal strings ----

char* CToPascalString(char* text) {
  if (text == nullptr) return nullptr;
  size_t length = std::strlen(text);
  // Works in place: the text moves up over its terminator and the length takes the first byte, so
  // "abc" still uses four bytes but is no longer terminated. The text must not exceed 255
  // characters for one byte to hold its length. An empty text stays as it is, its zero byte
  // already reading as length 0.
  if (length > 0) {
    std::memmove(text + 1, text, length);
    text[0] = static_cast<char>(length & 0xFF);
  }
  return text;
}

char* PascalToCString(char* text) {
  if (text == nullptr) return nullptr;
  // Read as unsigned, or lengths above 127 would turn negative and then into huge sizes.
  size_t length = static_cast<unsigned char>(text[0]);
  if (length > 0) {
    std::memmove(text, text + 1, length);
    // Falls on the old place of the last character, so no extra room is needed.
    text[length] = 0;
  }
  return text;
}
