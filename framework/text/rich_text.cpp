#include "framework/text/rich_text.h"

#include <algorithm>

#include "framework/text/font_list.h"

vCString GetPlainText(const CRichTextFont& font) { return font.name; }

namespace {

// Inserts when the record's start lies strictly between its neighbours' starts at
// that index, so a careless caller cannot break the table's order.
template <typename Record>
ResultCode InsertChecked(vCArray<Record>& table, const Record& record, int32_t index) {
  if (index < 0 || index > table.count) return kResultBadParameter;
  if (index > 0 && table.data[index - 1].start >= record.start) return kResultBadParameter;
  if (index < table.count && record.start >= table.data[index].start) return kResultBadParameter;
  return table.InsertAt(index, record);
}

// The merge rule of the readers: a record for the last record's start replaces it,
// one that looks like the last record adds nothing.
template <typename Record>
ResultCode ApplyRecord(vCArray<Record>& table, const Record& record, bool merge) {
  if (table.count > 0 && merge) {
    Record& last = table.data[table.count - 1];
    if (last.start == record.start) {
      last = record;
      return kResultSuccess;
    }
    if (last.IsSameStyle(record)) return kResultSuccess;
  }
  return table.Add(record);
}

// Index of the last record starting at or before the position; -1 when none does.
template <typename Record>
int32_t FindCovering(const vCArray<Record>& table, int32_t position) {
  int32_t low = 0;
  int32_t high = table.count - 1;
  int32_t found = -1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    if (table.data[middle].start <= position) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

// Changes the look of first..last: the record covering `first` is split there
// (index i from FindCovering, `fallback` standing in when there is none), every
// record starting inside the range is changed, and when the range ends inside a
// record the text after it gets that record's old look back at last + 1.
template <typename Record, typename Change>
ResultCode SplitChangeRestore(vCArray<Record>& table, int32_t i, const Record& fallback,
                              int32_t first, int32_t last, int32_t length, Change change) {
  Record before = i >= 0 ? table.data[i] : fallback;
  if (i < 0 || table.data[i].start != first) {
    before.start = first;
    const ResultCode result = InsertChecked(table, before, i + 1);
    if (result != kResultSuccess) return result;
    ++i;
  }
  // The old look of the last record changed, which is what continues after the
  // range, also when that record is the table's last one.
  Record restore = before;
  for (; i < table.count && table.data[i].start <= last; ++i) {
    restore = table.data[i];
    change(table.data[i]);
  }
  if (last < length - 1 && (i >= table.count || table.data[i].start > last + 1)) {
    restore.start = last + 1;
    const ResultCode result = InsertChecked(table, restore, i);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Merges neighbours that look alike (the earlier start survives) and lets the
// later of two records with one start win.
template <typename Record>
void NormaliseTable(vCArray<Record>& table) {
  for (int32_t i = 0; i < table.count - 1; ++i) {
    while (i < table.count - 1 && table.data[i + 1].IsSameStyle(table.data[i])) table.RemoveAt(i + 1);
    if (i < table.count - 1 && table.data[i + 1].start == table.data[i].start) {
      table.RemoveAt(i);
      --i;
    }
  }
}

template <typename Record>
ResultCode CopyRecords(vCArray<Record>& target, const vCArray<Record>& source) {
  const ResultCode result = target.SetCount(source.count);
  if (result != kResultSuccess) return result;
  for (int32_t i = 0; i < source.count; ++i) target.data[i] = source.data[i];
  return kResultSuccess;
}

// vCString reports no failure of a copy: a face name that came out shorter than
// its source means memory ran out.
bool SameLength(const vCString& copy, const vCString& source) {
  return copy.GetLength() == source.GetLength();
}

ResultCode CopyFonts(vCArray<CRichText::CFontProp>& target,
                     const vCArray<CRichText::CFontProp>& source) {
  const ResultCode result = CopyRecords(target, source);
  if (result != kResultSuccess) return result;
  for (int32_t i = 0; i < source.count; ++i) {
    if (!SameLength(target.data[i].faceName, source.data[i].faceName)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

}  // namespace

// ---- records ----

bool CRichText::CCharProp::IsSameStyle(const CCharProp& other) const {
  return bold == other.bold && underline == other.underline && italic == other.italic &&
         font == other.font && size == other.size && colour == other.colour &&
         custom == other.custom;
}

bool CRichText::CParaProp::IsSameStyle(const CParaProp& other) const {
  return leftIndent == other.leftIndent && rightIndent == other.rightIndent &&
         firstIndent == other.firstIndent && alignment == other.alignment;
}

bool CRichText::CFontProp::IsSameFont(const CFontProp& other) const {
  return family == other.family && charset == other.charset && faceName == other.faceName;
}

// ---- construction and copying ----

CRichText::CRichText(const CRichText& other) { CopyRichText(*this, other); }

CRichText& CRichText::operator=(const CRichText& other) {
  CopyRichText(*this, other);
  return *this;
}

CRichText::~CRichText() = default;

ResultCode CRichText::CopyContentFrom(const CRichText& other) {
  if (&other == this) return kResultSuccess;
  Clear();
  ResultCode result = CopyRecords(runs, other.runs);
  if (result == kResultSuccess) result = CopyRecords(paragraphs, other.paragraphs);
  if (result == kResultSuccess) result = CopyFonts(fonts, other.fonts);
  if (result != kResultSuccess) return result;
  text = other.text;
  return SameLength(text, other.text) ? kResultSuccess : kResultOutOfMemory;
}

ResultCode CopyRichText(CRichText& target, const CRichText& source) {
  if (&target == &source) return kResultSuccess;
  target.defaultColour = source.defaultColour;
  target.defaultFontName = source.defaultFontName;
  if (!SameLength(target.defaultFontName, source.defaultFontName)) return kResultOutOfMemory;
  return target.CopyContentFrom(source);
}

CRichText::CCharProp CRichText::DefaultCharProp() const {
  CCharProp run;
  run.colour = defaultColour;
  return run;
}

CRichText::CFontProp CRichText::DefaultFontProp() const {
  CFontProp entry;
  entry.faceName = defaultFontName;
  return entry;
}

ResultCode CRichText::AddDefaultFont() { return AppendFontProp(DefaultFontProp()); }

// ---- access ----

const char16_t* CRichText::GetTextBuffer() const { return text.GetBuffer(); }

const char16_t* CRichText::GetCharAt(int32_t index) const {
  if (index < 0 || index >= text.GetLength()) return nullptr;
  return text.GetBuffer() + index;
}

vCString CRichText::GetText() const { return text; }

CRichText::CCharProp* CRichText::GetCharProp(int32_t index) {
  if (runs.count == 0 && runs.Add(DefaultCharProp()) != kResultSuccess) return nullptr;
  if (index < 0) index = 0;
  return index < runs.count ? &runs.data[index] : nullptr;
}

CRichText::CParaProp* CRichText::GetParagraphRecord(int32_t index) {
  if (paragraphs.count == 0 && paragraphs.Add(CParaProp()) != kResultSuccess) return nullptr;
  if (index < 0) index = 0;
  return index < paragraphs.count ? &paragraphs.data[index] : nullptr;
}

CRichText::CFontProp* CRichText::GetFontProp(int32_t index) {
  if (fonts.count == 0 && AddDefaultFont() != kResultSuccess) return nullptr;
  if (index < 0) index = 0;
  return index < fonts.count ? &fonts.data[index] : nullptr;
}

int32_t CRichText::FindCharPropIndex(int32_t position) {
  if (runs.count == 0) return runs.Add(DefaultCharProp()) == kResultSuccess ? 0 : -1;
  return FindCovering(runs, position);
}

int32_t CRichText::FindParagraphIndex(int32_t position) const {
  return FindCovering(paragraphs, position);
}

// ---- building ----

ResultCode CRichText::ApplyCharProps(const CCharProp& run, bool merge) {
  return ApplyRecord(runs, run, merge);
}

ResultCode CRichText::ApplyParaProps(const CParaProp& record, bool merge) {
  return ApplyRecord(paragraphs, record, merge);
}

ResultCode CRichText::AppendFontProp(const CFontProp& entry) {
  // Read before adding: the entry may be one of the table's own.
  const int32_t name_length = entry.faceName.GetLength();
  const ResultCode result = fonts.Add(entry);
  if (result != kResultSuccess) return result;
  if (fonts.data[fonts.count - 1].faceName.GetLength() != name_length) {
    fonts.RemoveAt(fonts.count - 1);
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

ResultCode CRichText::InsertCharPropChecked(const CCharProp& run, int32_t index) {
  return InsertChecked(runs, run, index);
}

ResultCode CRichText::InsertParaPropChecked(const CParaProp& record, int32_t index) {
  return InsertChecked(paragraphs, record, index);
}

// ---- editing the text ----

ResultCode CRichText::InsertChar(char16_t character, int32_t position) {
  position = std::clamp(position, 0, text.GetLength());
  const ResultCode result = text.InsertChar(character, position);
  if (result != kResultSuccess) return result;
  for (int32_t i = 1; i < runs.count; ++i) {
    if (runs.data[i].start >= position) ++runs.data[i].start;
  }
  return kResultSuccess;
}

ResultCode CRichText::InsertPlainText(const char16_t* string, int32_t position) {
  if (string == nullptr || string[0] == 0) return kResultSuccess;
  const vCString piece(string);
  if (piece.IsEmpty()) return kResultOutOfMemory;
  position = std::clamp(position, 0, text.GetLength());
  const ResultCode result = text.Insert(piece, position);
  if (result != kResultSuccess) return result;
  for (int32_t i = 0; i < runs.count; ++i) {
    if (runs.data[i].start >= position) runs.data[i].start += piece.GetLength();
  }
  return kResultSuccess;
}

ResultCode CRichText::InsertRichText(const CRichText& other, int32_t position) {
  if (&other == this) {
    const CRichText copy(*this);
    if (!SameLength(copy.text, text)) return kResultOutOfMemory;
    return InsertRichText(copy, position);
  }
  const int32_t length = text.GetLength();
  const int32_t inserted = other.text.GetLength();
  position = std::clamp(position, 0, length);
  // Room for the text first, so that the tables are never moved for a text that
  // then cannot take the piece.
  if (inserted > 0 && text.Reserve(length + inserted) != kResultSuccess) return kResultOutOfMemory;

  // Runs that use font 0 over an empty table mean the default font; once entries
  // arrive from the other model that must be said explicitly, on both sides.
  if (fonts.count == 0 && runs.count > 0) {
    const ResultCode result = AddDefaultFont();
    if (result != kResultSuccess) return result;
  }
  const bool other_implied_default = other.fonts.count == 0 && other.runs.count > 0;
  const CFontProp implied = other_implied_default ? other.DefaultFontProp() : CFontProp();
  const int32_t other_fonts = other_implied_default ? 1 : other.fonts.count;

  // The other table's entries by index, mapped to entries of this one.
  vCArray<int32_t> font_map;
  ResultCode result = font_map.SetCount(other_fonts);
  if (result != kResultSuccess) return result;
  const int32_t present = fonts.count;
  for (int32_t j = 0; j < other_fonts; ++j) {
    const CFontProp& entry = other_implied_default ? implied : other.fonts.data[j];
    int32_t k = 0;
    while (k < present && !fonts.data[k].IsSameFont(entry)) ++k;
    if (k == present) {
      CFontProp added = entry;
      added.id = fonts.count;
      k = fonts.count;
      result = AppendFontProp(added);
      if (result != kResultSuccess) return result;
    }
    font_map.data[j] = k;
  }

  int32_t d = runs.count;
  for (int32_t i = runs.count - 1; i >= 0; --i) {
    if (runs.data[i].start >= position) {
      runs.data[i].start += inserted;
      d = i;
    }
  }
  int32_t p = paragraphs.count;
  for (int32_t i = paragraphs.count - 1; i >= 0; --i) {
    if (paragraphs.data[i].start >= position) {
      paragraphs.data[i].start += inserted;
      p = i;
    }
  }

  const int32_t after = position + inserted;
  if (d > 0 && ((d < runs.count && runs.data[d].start > after) || (d == runs.count && position < length))) {
    CCharProp continued = runs.data[d - 1];
    continued.start = after;
    result = runs.InsertAt(d, continued);
    if (result != kResultSuccess) return result;
  }

  for (int32_t i = 0; i < other.runs.count; ++i) {
    CCharProp run = other.runs.data[i];
    run.start += position;
    if (run.font >= 0 && run.font < other_fonts) run.font = font_map.data[run.font];
    result = runs.InsertAt(d + i, run);
    if (result != kResultSuccess) return result;
  }
  for (int32_t i = 0; i < other.paragraphs.count; ++i) {
    CParaProp record = other.paragraphs.data[i];
    record.start += position;
    result = paragraphs.InsertAt(p + i, record);
    if (result != kResultSuccess) return result;
  }

  result = text.Insert(other.text, position);
  if (result != kResultSuccess) return result;
  return Compact();
}

ResultCode CRichText::DeleteRange(int32_t first, int32_t last) {
  const int32_t length = text.GetLength();
  if (length == 0) return kResultSuccess;
  if (first > last) std::swap(first, last);
  last = std::clamp(last, 0, length - 1);
  first = std::clamp(first, 0, last);
  if (first == 0 && last == length - 1) {
    Clear();
    return kResultSuccess;
  }

  const int32_t removed = last - first + 1;
  bool kept_one = false;
  int32_t next_start = length;  // where the run after the current one started
  for (int32_t i = runs.count - 1; i >= 0; --i) {
    const int32_t start = runs.data[i].start;
    const int32_t end = next_start - 1;
    next_start = start;
    if (start > last) {
      runs.data[i].start -= removed;
    } else if (start < first) {
      break;
    } else if (!kept_one && last < end) {
      // The run outlives the range: its remaining text now begins at first.
      runs.data[i].start = first;
      kept_one = true;
    } else {
      kept_one = true;
      runs.RemoveAt(i);
    }
  }
  text.Delete(first, removed);
  return Compact();
}

ResultCode CRichText::AppendText(const vCString& string) {
  if (string.IsEmpty()) return kResultSuccess;
  const int32_t length = text.GetLength();
  const int32_t added = string.GetLength();
  text.Append(string);
  return text.GetLength() == length + added ? kResultSuccess : kResultOutOfMemory;
}

ResultCode CRichText::AppendChar(char16_t character) {
  return text.InsertChar(character, text.GetLength());
}

void CRichText::Clear() {
  text.Delete(0, text.GetLength());
  runs.Free();
  paragraphs.Free();
  fonts.Free();
}

// ---- styling ----

template <typename Change>
ResultCode CRichText::StyleRuns(int32_t first, int32_t last, Change change) {
  if (first < 0) first = 0;
  const int32_t i = FindCharPropIndex(first);
  const ResultCode result =
      SplitChangeRestore(runs, i, DefaultCharProp(), first, last, text.GetLength(), change);
  if (result != kResultSuccess) return result;
  return Compact();
}

ResultCode CRichText::SetStyleFlag(int32_t kind, int32_t on, int32_t first, int32_t last) {
  if (kind < 0 || kind > 3) return kResultBadParameter;
  const uint8_t value = on != 0 ? 1 : 0;
  return StyleRuns(first, last, [kind, value](CCharProp& run) {
    switch (kind) {
      case 1: run.bold = value; break;
      case 2: run.italic = value; break;
      case 3: run.underline = value; break;
      default:
        run.bold = run.italic = run.underline = static_cast<uint8_t>(1 - value);
        break;
    }
  });
}

ResultCode CRichText::SetColour(uint32_t argb, int32_t first, int32_t last) {
  return StyleRuns(first, last, [argb](CCharProp& run) { run.colour = argb; });
}

ResultCode CRichText::SetSize(float size, int32_t first, int32_t last) {
  return StyleRuns(first, last, [size](CCharProp& run) { run.size = size; });
}

ResultCode CRichText::SetCustomByte(int32_t byte_index, uint32_t value, int32_t first, int32_t last) {
  const uint32_t shift = static_cast<uint32_t>(byte_index & 3) * 8;
  const uint32_t mask = 0xFFu << shift;
  const uint32_t bits = (value & 0xFFu) << shift;
  return StyleRuns(first, last, [mask, bits](CCharProp& run) { run.custom = (run.custom & ~mask) | bits; });
}

ResultCode CRichText::SetFont(const CRichTextFont& font, int32_t first, int32_t last) {
  const vCString name = GetPlainText(font);
  if (!SameLength(name, font.name)) return kResultOutOfMemory;
  // The runs outside the range keep meaning the default font.
  if (fonts.count == 0) {
    const ResultCode result = AddDefaultFont();
    if (result != kResultSuccess) return result;
  }
  int32_t index = 0;
  while (index < fonts.count && !(fonts.data[index].faceName == name)) ++index;
  if (index == fonts.count) {
    CFontProp entry;
    entry.id = fonts.count;
    entry.faceName = name;
    const ResultCode result = AppendFontProp(entry);
    if (result != kResultSuccess) return result;
  }
  return StyleRuns(first, last, [index](CCharProp& run) { run.font = index; });
}

ResultCode CRichText::SetAlignment(int32_t alignment, int32_t first, int32_t last) {
  const int32_t length = text.GetLength();
  if (length == 0) {
    CParaProp* record = GetParagraphRecord(0);
    if (record == nullptr) return kResultOutOfMemory;
    record->alignment = alignment;
    return Compact();
  }
  first = std::clamp(first, 0, length);
  last = std::clamp(last, 0, length);

  int32_t range_start = std::min(first, length - 1);
  while (range_start > 0 && text[range_start] != 10) --range_start;

  // The range ends before the line feed that starts the next paragraph. The line
  // feed at the range start is this paragraph's own start, so the scan passes it:
  // ending the range there would leave a record that starts inside a paragraph.
  int32_t d = std::max(first, last);
  if (d < length - 1) {
    int32_t k = d;
    while (k < length - 1 && (text[k] != 10 || k == range_start)) ++k;
    d = k < length - 1 ? k - 1 : length - 1;
  }

  const ResultCode result =
      SplitChangeRestore(paragraphs, FindParagraphIndex(range_start), CParaProp(), range_start, d,
                         length, [alignment](CParaProp& record) { record.alignment = alignment; });
  if (result != kResultSuccess) return result;
  return Compact();
}

ResultCode CRichText::ScaleFontSizes(float factor) {
  for (int32_t i = 0; i < runs.count; ++i) {
    const float size = runs.data[i].size * factor;
    // Written so that a NaN ends at the small end rather than surviving.
    runs.data[i].size = size > 2000.0f ? 2000.0f : (size >= 0.01f ? size : 0.01f);
  }
  return kResultSuccess;
}

// ---- fonts and tidying ----

ResultCode CRichText::Compact() {
  const ResultCode result = PurgeUnusedFonts();
  if (result != kResultSuccess) return result;
  return Normalise();
}

ResultCode CRichText::PurgeUnusedFonts() {
  if (fonts.count == 0) return kResultSuccess;
  vCArray<int32_t> used;
  if (used.SetCount(runs.count) != kResultSuccess) return kResultOutOfMemory;
  for (int32_t i = 0; i < runs.count; ++i) used.data[i] = runs.data[i].font;
  std::sort(used.data, used.data + used.count);
  for (int32_t i = fonts.count - 1; i >= 0; --i) {
    if (!std::binary_search(used.data, used.data + used.count, fonts.data[i].id)) fonts.RemoveAt(i);
  }
  return RenumberFonts();
}

ResultCode CRichText::RenumberFonts() {
  if (fonts.count == 0) {
    const ResultCode result = AddDefaultFont();
    if (result != kResultSuccess) return result;
  }
  for (int32_t i = 0; i < runs.count; ++i) {
    const int32_t font = runs.data[i].font;
    if (font >= 0 && font < fonts.count && fonts.data[font].id == font) continue;
    int32_t index = 0;
    while (index < fonts.count && fonts.data[index].id != font) ++index;
    runs.data[i].font = index < fonts.count ? index : 0;
  }
  for (int32_t i = 0; i < fonts.count; ++i) fonts.data[i].id = i;
  return kResultSuccess;
}

void CRichText::ResolveFonts(const CRichTextFontList* list) {
  if (list == nullptr || fonts.count == 0 || runs.count == 0) return;
  bool restyled = false;
  for (int32_t i = 0; i < fonts.count; ++i) {
    CFontProp& entry = fonts.data[i];
    int32_t bold = 0;
    int32_t italic = 0;
    const CRichTextFont* family = list->GetFont(list->FindFont(entry.faceName, bold, italic));
    if (family == nullptr) {
      entry.faceName = defaultFontName;
      continue;
    }
    entry.faceName = family->name;
    if (bold == 0 && italic == 0) continue;
    for (int32_t r = 0; r < runs.count; ++r) {
      CCharProp& run = runs.data[r];
      if (run.font != entry.id) continue;
      if (bold != 0 && run.bold == 0) {
        run.bold = 1;
        restyled = true;
      }
      if (italic != 0 && run.italic == 0) {
        run.italic = 1;
        restyled = true;
      }
    }
  }
  // A run that gained the style its neighbour of the same font already had
  // would otherwise stand as a second run of the same look.
  if (restyled) Normalise();
}

ResultCode CRichText::Normalise() {
  NormaliseTable(runs);
  NormaliseTable(paragraphs);
  return kResultSuccess;
}
