// The input specification of a played script's "InputBox", line by line.
#include "app/script/panes/script_input_spec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Var = CScriptVarDef;

std::vector<std::u16string> All(const vCArray<vCString>& list) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < list.count; ++i) out.emplace_back(list.data[i].c_str());
  return out;
}

TEST(InputSpecTest, EachLineIsALabelWithItsVariableOrAText) {
  Var::CRealVariable size(2.5f);
  size.name = u"Size";
  Var::CIntVariable count(3);
  count.name = u"count";
  Var::CFlagVariable glaze(1);
  glaze.name = u"glaze";
  vCArray<void*> variables;
  ASSERT_EQ(variables.Add(&size), kResultSuccess);
  ASSERT_EQ(variables.Add(&count), kResultSuccess);
  ASSERT_EQ(variables.Add(&glaze), kResultSuccess);
  struct Case {
    const char16_t* text;
    ResultCode code;
    std::vector<std::u16string> labels;
    std::vector<std::u16string> names;
  };
  const std::vector<Case> cases = {
      {u"Brush size $$size\nStrokes $$count", kResultSuccess, {u"Brush size", u"Strokes"}, {u"size", u"count"}},
      // CR alone separates lines only where no LF does.
      {u"Brush size $$SIZE\rStrokes $$count", kResultSuccess, {u"Brush size", u"Strokes"}, {u"SIZE", u"count"}},
      {u"A $$size\r\nB $$count\r\n", kResultSuccess, {u"A", u"B"}, {u"size", u"count"}},
      // The name ends at a delimiter; what follows is not shown.
      {u"\tGlaze? $$glaze (on or off)  ", kResultSuccess, {u"Glaze?"}, {u"glaze"}},
      {u"Size $$size=4", kResultSuccess, {u"Size"}, {u"size"}},
      // A text line, a line naming no variable there, a line of blanks.
      {u"Choose the values.\nWidth $$width\n   \n$$count", kResultSuccess, {u"Choose the values.", u""}, {u"", u"count"}},
      // A single "$" is no marker.
      {u"Price $5 each", kResultSuccess, {u"Price $5 each"}, {u""}},
      {u"  \n\r\t ", kResultBadParameter, {}, {}},
      {u"", kResultBadParameter, {}, {}},
  };
  for (const Case& c : cases) {
    vCArray<vCString> labels;
    vCArray<vCString> names;
    EXPECT_EQ(ParseInputSpec(vCString(c.text), variables, &labels, &names), c.code) << vCString(c.text).ToNarrow();
    EXPECT_EQ(All(labels), c.labels) << vCString(c.text).ToNarrow();
    EXPECT_EQ(All(names), c.names) << vCString(c.text).ToNarrow();
    labels.Free();
    names.Free();
  }
  EXPECT_EQ(FindInputVariable(vCString(u"GLAZE"), variables), &glaze);
  EXPECT_EQ(FindInputVariable(vCString(u""), variables), nullptr);
  variables.Free();
}

}  // namespace
