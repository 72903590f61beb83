/*
 * Builds the text that tells what happened to a file and quotes the file's name, taking the
 * wording from the string table or, failing that, from the caller's English text.
 */
#include "framework/core/file_messages.h"

#include "framework/core/string_table.h"

vCString StringOrEnglish(uint32_t id, const char16_t* english) {
  vCString text;
  GetResourceString(text, id, 0);
  // A looked-up text starting with "%%" is treated as a missing string.
  if (text.GetLength() >= 2 && text[0] == u'%' && text[1] == u'%') return vCString(english);
  return text;
}

vCString FileMessageText(const vCString& what, const vCString& path) {
  // The name after the last folder, of a path of the program's form or a
  // resource-relative one ("Resources:Scripts:demo.tsc").
  int32_t from = 0;
  for (int32_t i = 0; i < path.GetLength(); ++i) {
    if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':') from = i + 1;
  }
  // A path ending in a separator has no name after it, so the whole path is quoted.
  const vCString name = from < path.GetLength() ? path.Right(path.GetLength() - from) : path;
  vCString text = what;
  if (!text.IsEmpty()) text.Append(vCString(u" "));
  text.Append(vCString(u"\""));
  text.Append(name);
  text.Append(vCString(u"\""));
  return text;
}

vCString FileMessageText(uint32_t whatStringId, const char16_t* english, const vCString& path) {
  return FileMessageText(StringOrEnglish(whatStringId, english), path);
}
