/*
 * Turns an input request into two parallel lists, labels and names, and looks script variables up
 * by name. ParseInputSpec trims the text, cuts it into lines and splits each at its first "$$";
 * FindInputVariable then decides whether a line with a name is kept. The first failing Add ends
 * the loop, and its code is what the caller gets.
 */
#include "app/script/panes/script_input_spec.h"

namespace {

const vCString& Blanks() {
  static const vCString blanks(u"\t \n\r");
  return blanks;
}

vCString Lower(const vCString& text) {
  vCString out(text);
  out.MakeLower();
  return out;
}

// Where "$$" first stands in the line; -1 for nowhere.
int32_t FindMarker(const vCString& line) {
  // Stopping one short keeps line[i + 1] in range, so an empty line or a single character falls
  // through to -1.
  for (int32_t i = 0; i + 1 < line.GetLength(); ++i) {
    if (line[i] == u'$' && line[i + 1] == u'$') return i;
  }
  return -1;
}

}  // namespace

CScriptVarDef::CVariable* FindInputVariable(const vCString& name, const vCArray<void*>& variables) {
  const vCString wanted = Lower(name);
  for (int32_t i = 0; i < variables.count; ++i) {
    auto* variable = static_cast<CScriptVarDef::CVariable*>(variables.data[i]);
    if (variable == nullptr) continue;
    if (variable->name.IsEmpty() ? name.IsEmpty() : (!name.IsEmpty() && Lower(variable->name) == wanted))
      return variable;
  }
  return nullptr;
}

ResultCode ParseInputSpec(const vCString& text, const vCArray<void*>& variables, vCArray<vCString>* labels,
                          vCArray<vCString>* names) {
  if (labels == nullptr || names == nullptr) return kResultBadParameter;
  // Earlier contents go before the text is looked at, so a refused text leaves both lists empty.
  labels->Free();
  names->Free();
  const vCString spec = text.Trimmed(Blanks());
  bool hasLineFeed = false;
  // With CR LF ends the split is at LF, and the CR left at the end of each line goes with the
  // line's own trim.
  for (int32_t i = 0; i < spec.GetLength() && !hasLineFeed; ++i) hasLineFeed = spec[i] == u'\n';
  vCArray<vCString> lines;
  if (spec.SplitByChar(lines, hasLineFeed ? u'\n' : u'\r') == 0) return kResultBadParameter;
  const vCString delimiters(kInputNameDelimiters);
  ResultCode code = kResultSuccess;
  for (int32_t i = 0; i < lines.count && code == kResultSuccess; ++i) {
    const vCString line = lines.data[i].Trimmed(Blanks());
    const int32_t marker = FindMarker(line);
    vCString head = marker < 0 ? line : line.Left(marker);
    // For "Brush size $$size" the marker is at 11 and the length is 17, so the tail is the 4
    // characters from 13: "size".
    vCString tail = marker < 0 ? vCString() : line.Mid(marker + 2, line.GetLength() - marker - 2);
    head.TrimSet(Blanks());
    tail.TrimSet(Blanks());
    // The name ends where a delimiter begins; what follows is not shown.
    const int32_t end = tail.FindOneOf(delimiters);
    const vCString name = end < 0 ? tail : tail.Left(end);
    if (!name.IsEmpty()) {
      if (FindInputVariable(name, variables) == nullptr) continue;
      code = labels->Add(head);
      if (code == kResultSuccess) code = names->Add(name);
    } else if (!head.IsEmpty()) {
      // A marker with no name after it ends up here too: "Size $$=4" becomes the text line "Size".
      code = labels->Add(head);
      // The empty name keeps label i and name i on the same row.
      if (code == kResultSuccess) code = names->Add(vCString());
    }
  }
  lines.Free();
  return code;
}
