#pragma once
// CRichTextFontList: the installed font families in name order, and the look-up
// that finds the family a document's font name means. Documents (RTF font
// tables, PSD text layers, text tool settings) name fonts as their authoring
// system did: with style words ("Arial Bold Italic"), blanks and hyphens, or
// PostScript suffixes ("Arial-BoldMT") that the family name lacks.
//
// The records are ordered by their names' UTF-16 units, case-sensitive, each
// name once; a record's index is its position in `fonts`, and callers keep
// that index (the text tool stores it), so nothing but Refresh changes the list.
//
// Main thread only.
#include <cstdint>

#include "framework/core/cmd_target.h"
#include "framework/core/dictionary.h"
#include "framework/core/wide_string.h"
#include "framework/text/rich_text.h"

// The dictionary's key function for the list's order. The key is a
// CRichTextFont; an empty name sorts before every other.
int32_t CompareFontNames(const void* key, const CRichTextFont* element, uintptr_t context);
// The same order with tab, blank, LF, CR and '-' left out of the element's
// name; the key's name is compared as it stands, so callers strip it first.
int32_t CompareStrippedFontNames(const void* key, const CRichTextFont* element, uintptr_t context);

class CRichTextFontList : public vCBaseObject {
 public:
  vCDictionary<CRichTextFont> fonts;  // the families, {name, -1, -1} each

  CRichTextFontList();
  virtual ~CRichTextFontList();
  CRichTextFontList(const CRichTextFontList&) = delete;
  CRichTextFontList& operator=(const CRichTextFontList&) = delete;

  // Rebuilds the list from the installed scalable fonts. Families whose name
  // starts with '.', '#', '_' or '@' (hidden and vertical-writing faces) are
  // left out; a record that cannot be stored for want of memory is left out.
  void Refresh();

  // The index of the family the name means, or -1. bold and italic are cleared
  // and set to 1 when style words had to be removed from the name to find it
  // (they may be set even when nothing is found). An empty name is never found.
  int32_t FindFont(const vCString& name, int32_t& bold, int32_t& italic) const;

  int32_t GetCount() const { return fonts.count; }
  // The record at the index, or null outside the list.
  const CRichTextFont* GetFont(int32_t index) const;
};
