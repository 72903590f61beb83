#pragma once
// The one text form of every value a script line holds, so that whatever
// writes a line (the header, the stroke blocks, the command events) is read
// back by one syntax. Numbers are written in the C locale whatever the
// user's: reals by "%g" (vCString(float)), integer points, float triples,
// rectangles and the 11-character hexadecimal form by the vCString builders
// beside them (framework/core/wide_string.h).
//
// Every builder answers a new string; an empty or shortened one only when
// memory runs out.
#include <cstdint>

#include "framework/core/wide_string.h"

// The decimal digits of an unsigned 32-bit value.
vCString ScriptUnsignedText(uint32_t value);
// "%g" of each, joined by ", ".
vCString FormatFloatPair(float x, float y);
// The numbers of a stroke block, which a replay must read back as the very
// floats the tool had: "%g" when it reads back as the value, else "%.9g",
// which always does (and the pair of two, joined by ", ").
vCString ExactFloatText(float value);
vCString FormatExactFloatPair(float x, float y);
// The text followed by the "%g" text of the value.
vCString ConcatFloat(const vCString& text, float value);
// The text followed by one double quote.
vCString AppendQuote(const vCString& text);
// A text made safe to stand between double quotes in a line: a backslash,
// a double quote and a percent sign get a backslash in front; a tab, a line
// feed and a carriage return become a backslash and t, n or r. One pass
// from left to right, so nothing an escape adds is escaped again. Curly
// quotes and every other character stay as they are.
vCString EscapeScriptText(const vCString& text);
// A quoted text: a double quote, the escaped text, a double quote.
vCString QuoteScriptText(const vCString& text);
// The flags of the stroke lines ("YES" / "NO") and of the generic events
// ("true" / "false").
vCString ScriptYesNo(int32_t flag);
vCString ScriptTrueFalse(int32_t flag);
