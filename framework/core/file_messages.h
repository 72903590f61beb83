#pragma once
// The messages about a file that could not be opened, or not whole: each
// says what happened and names the file, "<what> "<file name>"", so that a
// painter who opened several files at once knows which one it was. Every
// open of a painting, picture, PSD file or script words its failures so.
#include <cstdint>

#include "framework/core/wide_string.h"

// What happened, then the file's name (without its folders) in quotes; the
// path in the program's form. An empty what leaves the name alone.
vCString FileMessageText(const vCString& what, const vCString& path);
// The same with what happened from the string table, or the English text
// when the table has no such string.
vCString FileMessageText(uint32_t whatStringId, const char16_t* english, const vCString& path);

// A string of the string table, or the English text when the table has none.
vCString StringOrEnglish(uint32_t id, const char16_t* english);
