#include "framework/text/font_list.h"

#include "platform/fonts.h"

namespace {

constexpr char16_t kStrippedChars[] = u"\t \n\r-";

bool IsStripped(char16_t c) { return c == u'\t' || c == u' ' || c == u'\n' || c == u'\r' || c == u'-'; }

// Negative when the key sorts after the element, as the dictionary wants.
int32_t OrderOf(char16_t key, char16_t element) {
  if (key == element) return 0;
  return key > element ? -1 : 1;
}

int32_t FindText(const vCString& text, const char16_t* part) {
  int32_t part_length = 0;
  while (part[part_length] != 0) ++part_length;
  const int32_t length = text.GetLength();
  for (int32_t i = 0; i + part_length <= length; ++i) {
    int32_t j = 0;
    while (j < part_length && text[i + j] == part[j]) ++j;
    if (j == part_length) return i;
  }
  return -1;
}

bool RemoveFirst(vCString& text, const char16_t* part) {
  const int32_t at = FindText(text, part);
  if (at < 0) return false;
  int32_t part_length = 0;
  while (part[part_length] != 0) ++part_length;
  text.Delete(at, part_length);
  return true;
}

bool DropSuffix(vCString& text, const char16_t* suffix) {
  const int32_t length = text.GetLength();
  if (length < 2 || text[length - 2] != suffix[0] || text[length - 1] != suffix[1]) return false;
  text.Delete(length - 2, 2);
  return true;
}

// "MT" and "LT" are Monotype's and Linotype's marks in PostScript names.
bool DropFoundrySuffix(vCString& text) { return DropSuffix(text, u"MT") || DropSuffix(text, u"LT"); }

}  // namespace

int32_t CompareFontNames(const void* key, const CRichTextFont* element, uintptr_t /*context*/) {
  const char16_t* a = static_cast<const CRichTextFont*>(key)->name.c_str();
  const char16_t* b = element->name.c_str();
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return OrderOf(*a, *b);
}

int32_t CompareStrippedFontNames(const void* key, const CRichTextFont* element, uintptr_t /*context*/) {
  const char16_t* a = static_cast<const CRichTextFont*>(key)->name.c_str();
  const char16_t* b = element->name.c_str();
  for (;;) {
    while (IsStripped(*b)) ++b;
    if (*a == 0 || *a != *b) return OrderOf(*a, *b);
    ++a;
    ++b;
  }
}

CRichTextFontList::CRichTextFontList() { fonts.SetKeyFunction(CompareFontNames, 0); }

CRichTextFontList::~CRichTextFontList() = default;

void CRichTextFontList::Refresh() {
  fonts.Free();
  for (const std::u16string& family : plat::ListInstalledFontFamilies()) {
    if (family.empty()) continue;
    const char16_t first = family[0];
    if (first == u'.' || first == u'#' || first == u'_' || first == u'@') continue;
    CRichTextFont record;
    record.name = family.c_str();
    if (record.name.IsEmpty()) continue;  // no memory for the name
    // A name already present (the same family in another character set) is
    // refused; so is a record there is no memory for.
    fonts.AddKey(record);
  }
}

const CRichTextFont* CRichTextFontList::GetFont(int32_t index) const {
  if (index < 0 || index >= fonts.count) return nullptr;
  return &fonts.data[index];
}

// The stripped searches scan the whole list: the records are ordered by their
// full names, and a name's stripped form can sort elsewhere ("Liberation Sans"
// comes before "LiberationMono", "LiberationSans" after it), so bisecting by
// the stripped form would miss families that are there. The first record in name
// order wins when several strip to the same name.
int32_t CRichTextFontList::FindFont(const vCString& name, int32_t& bold, int32_t& italic) const {
  bold = 0;
  italic = 0;
  if (name.IsEmpty()) return -1;
  CRichTextFont key;
  key.name = name;
  const int32_t exact = fonts.FindKey(&key);
  if (exact >= 0) return exact;

  auto find_stripped = [this, &key]() -> int32_t {
    if (key.name.IsEmpty()) return -1;
    for (int32_t i = 0; i < fonts.count; ++i)
      if (CompareStrippedFontNames(&key, &fonts.data[i], 0) == 0) return i;
    return -1;
  };
  const vCString strip_set(kStrippedChars);
  vCString& n = key.name;
  n.RemoveChars(strip_set);
  int32_t found = find_stripped();
  if (found >= 0) return found;
  if (DropFoundrySuffix(n) && (found = find_stripped()) >= 0) return found;
  if (DropSuffix(n, u"PS") && (found = find_stripped()) >= 0) return found;

  n = name;
  n.RemoveChars(strip_set);
  if (RemoveFirst(n, u"Italics") || RemoveFirst(n, u"Italic")) italic = 1;
  if (RemoveFirst(n, u"Bold") || RemoveFirst(n, u"Black") || RemoveFirst(n, u"Heavy")) bold = 1;
  if ((found = find_stripped()) >= 0) return found;
  if (DropFoundrySuffix(n) && (found = find_stripped()) >= 0) return found;
  if (RemoveFirst(n, u"MT") && (found = find_stripped()) >= 0) return found;
  if (RemoveFirst(n, u"LT") && (found = find_stripped()) >= 0) return found;
  return -1;
}
