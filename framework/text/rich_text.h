#pragma once
// CRichText: the program's one rich-text document. A UTF-16 text and, beside it,
// three tables sorted by start index that give the text its look: character runs,
// paragraph records and a font table. Text layers, the rich-text widget, the
// renderer and the RTF reader and writer all work on it. It has no file form of
// its own; it is stored and exchanged as RTF.
//
// Indexes are code-unit indexes into the text; ranges are inclusive (first, last).
// Paragraphs are delimited by line feeds (10) only: a paragraph starts at 0 or at
// the line feed that ends the previous one.
//
// After every styling and deleting operation and after InsertRichText the tables
// are tidy: starts strictly increase, no two neighbours look alike, and a
// non-empty font table holds ids 0..n-1 in order, each used by some run (a model
// whose runs were all removed keeps only the default font entry). The plain
// inserts only shift runs, and the building operations leave the order to their
// callers (the RTF and PSD readers).
//
// Lookups create what they need: a run lookup on an empty run table adds the
// default run, a paragraph lookup on an empty table adds an all-zero record, and a
// font lookup or font operation on an empty font table adds the default font entry.
// A run's font 0 over an empty font table therefore means the default font.
//
// Failures are result codes: 5 when memory runs out (what was already changed
// stays), 6 when a record would break the start order (nothing changes).
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

// A face name with the two values that travel with it (-1 when not set); the font
// list, the widgets and CRichText::SetFont pass it around.
struct CRichTextFont {
  vCString name;
  int32_t valueA = -1;
  int32_t valueB = -1;
};

// A new string holding the record's name (empty when it has none).
vCString GetPlainText(const CRichTextFont& font);

class CRichTextFontList;

// Made with new (the base's operator new answers null when memory runs out) or
// held by value; released with delete.
class CRichText : public vCBaseObject {
 public:
  // One character-property run: the look of the text from `start` up to the code
  // unit before the next run's start (the last run to the end of the text).
  struct CCharProp {
    uint8_t bold = 0;
    uint8_t underline = 0;
    uint8_t italic = 0;
    int32_t font = 0;              // index into the font table
    float size = 16.0f;            // the glyph em in pixels
    uint32_t colour = 0xFF000000;  // ARGB
    uint32_t custom = 0;           // four independent bytes, byte 0 lowest
    int32_t start = 0;

    // Every field but the start equal (the size compared as a float).
    bool IsSameStyle(const CCharProp& other) const;
  };

  // One paragraph record. Indents are twips as read from RTF; alignment 0 left,
  // 1 centred, 2 right, 3 justified.
  struct CParaProp {
    int32_t leftIndent = 0;
    int32_t rightIndent = 0;
    int32_t firstIndent = 0;
    int32_t alignment = 0;
    int32_t start = 0;

    // The first four fields equal.
    bool IsSameStyle(const CParaProp& other) const;
  };

  // One font-table entry. Family: 0 unspecified, 1 swiss, 2 roman, 3 modern,
  // 4 script, 5 decorative; charset: a Windows character-set number.
  struct CFontProp {
    int32_t id = 0;
    int32_t family = 0;
    int32_t charset = 0;
    vCString faceName;

    // Family, charset and face name equal; the id is not compared.
    bool IsSameFont(const CFontProp& other) const;
  };

  vCArray<CCharProp> runs;
  vCArray<CParaProp> paragraphs;
  vCArray<CFontProp> fonts;
  vCString text;
  uint32_t defaultColour = 0xFF000000;  // the colour of the runs the model creates itself
  vCString defaultFontName = u"Arial";  // the face of the font entry it creates itself

  CRichText() = default;
  // Copies everything, the two defaults included. A copy that runs out of memory
  // is left short; CopyRichText reports it.
  CRichText(const CRichText& other);
  CRichText& operator=(const CRichText& other);
  virtual ~CRichText();

  // ---- access ----
  // The text's buffer; null while the text has never held anything.
  virtual const char16_t* GetTextBuffer() const;
  // The code unit at the index, or null outside the text.
  const char16_t* GetCharAt(int32_t index) const;
  vCString GetText() const;

  // The record at the index; a negative index gives the first, an index past the
  // end gives null. An empty table first gets its default record.
  CCharProp* GetCharProp(int32_t index);
  CParaProp* GetParagraphRecord(int32_t index);
  CFontProp* GetFontProp(int32_t index);

  // The run covering the position, -1 before the first run's start. An empty run
  // table first gets the default run (the answer is then 0).
  int32_t FindCharPropIndex(int32_t position);
  // The paragraph record covering the position; -1 when there is none or the
  // position lies before the first start. Adds nothing.
  int32_t FindParagraphIndex(int32_t position) const;

  // ---- building (readers append records in text order) ----
  // Appends the run. With merge set, a last run of the same start is overwritten
  // instead, and a run that looks like the last one is not added.
  ResultCode ApplyCharProps(const CCharProp& run, bool merge);
  ResultCode ApplyParaProps(const CParaProp& record, bool merge);
  // Appends a copy of the entry, its face name included.
  ResultCode AppendFontProp(const CFontProp& entry);
  // Inserts at that table index when the start lies strictly between the starts
  // of the neighbours there; else 6 and nothing changes.
  ResultCode InsertCharPropChecked(const CCharProp& run, int32_t index);
  ResultCode InsertParaPropChecked(const CParaProp& record, int32_t index);

  // ---- editing the text ----
  // Inserts one code unit; every run but the first whose start >= position moves up.
  ResultCode InsertChar(char16_t character, int32_t position);
  // Inserts a 0-terminated text (nothing for null or empty); every run whose start
  // >= position, the first included, moves up by its length.
  ResultCode InsertPlainText(const char16_t* string, int32_t position);
  // Inserts the other model's text with its runs, paragraph records and fonts; the
  // text after the inserted piece keeps its look.
  ResultCode InsertRichText(const CRichText& other, int32_t position);
  // Removes the code units first..last (either order, clamped to the text).
  // Deleting everything clears the tables too.
  ResultCode DeleteRange(int32_t first, int32_t last);
  // Append to the text only; the tables are not touched. When memory runs out the
  // text stays as it was (5).
  ResultCode AppendText(const vCString& string);
  ResultCode AppendChar(char16_t character);
  // Empties the text (its buffer kept) and the three tables; the defaults stay.
  void Clear();

  // ---- styling a range; each ends with Compact ----
  // kind 1 bold, 2 italic, 3 underline := on; kind 0 (plain) sets all three to !on.
  ResultCode SetStyleFlag(int32_t kind, int32_t on, int32_t first, int32_t last);
  ResultCode SetColour(uint32_t argb, int32_t first, int32_t last);
  ResultCode SetSize(float size, int32_t first, int32_t last);
  // Byte (index & 3) of the custom word becomes the value's low byte.
  ResultCode SetCustomByte(int32_t byte_index, uint32_t value, int32_t first, int32_t last);
  // Finds the face name in the font table (exact comparison) or appends an entry
  // for it, then points the range's runs at it.
  ResultCode SetFont(const CRichTextFont& font, int32_t first, int32_t last);
  // Sets the alignment of every paragraph the range touches.
  ResultCode SetAlignment(int32_t alignment, int32_t first, int32_t last);
  // Every run's size times the factor, kept within 0.01..2000. Answers 0.
  ResultCode ScaleFontSizes(float factor);

  // ---- fonts and tidying ----
  // PurgeUnusedFonts, then Normalise; when the purge fails nothing is merged.
  ResultCode Compact();
  // Removes every entry whose id no run uses, then RenumberFonts. Nothing for an
  // empty table; 5 (nothing removed) without memory for the bookkeeping.
  ResultCode PurgeUnusedFonts();
  // Turns run font values that are entry ids (RTF font numbers) into table indexes
  // (0 for an id no entry has) and makes every entry's id its index. An empty
  // table first gets the default font entry.
  ResultCode RenumberFonts();
  // Gives every font entry the name of the installed family its face name means
  // (CRichTextFontList::FindFont), or the default font name when there is none;
  // style words the face name carried turn bold or italic on in the runs whose
  // font is that entry's id. Nothing for a null list, an empty font table or an
  // empty run table. Runs that come to look alike are merged.
  void ResolveFonts(const CRichTextFontList* list);
  // Merges neighbouring records that look alike (the earlier start survives) and
  // drops a record whose start the next one shares (the later one wins). Answers 0.
  ResultCode Normalise();

  // ---- copying ----
  // Everything but the two defaults.
  ResultCode CopyContentFrom(const CRichText& other);

  // ---- clipboard (rich_text_clipboard.cpp) ----
  // The code units first..last (clamped to the text) as RTF and as plain
  // UTF-16 text at once. 0, also for an empty text; 24 when the clipboard
  // cannot be taken; the writer's result when it fails.
  ResultCode CopyToClipboard(int32_t first, int32_t last) const;
  // Inserts what the clipboard holds at the position: RTF when it has some,
  // else plain text with its line ends made single carriage returns and blanks
  // and line ends trimmed from both ends. 2 when there is nothing of either,
  // 24 when the clipboard fails, the RTF reader's result when it does.
  ResultCode PasteFromClipboard(int32_t position);

 private:
  CCharProp DefaultCharProp() const;
  CFontProp DefaultFontProp() const;
  ResultCode AddDefaultFont();
  template <typename Change>
  ResultCode StyleRuns(int32_t first, int32_t last, Change change);
};

// Makes target a full copy of source, the defaults included.
ResultCode CopyRichText(CRichText& target, const CRichText& source);

// The clipboard format "Rich Text Format", registered when the program starts.
uint32_t RichTextClipboardFormat();
// Whether the clipboard holds rich text, UTF-16 text or 8-bit text.
bool CanPasteText();
