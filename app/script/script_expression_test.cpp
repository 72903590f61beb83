#include "app/script/script_expression.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/script/script_language_test_support.h"

namespace {

using script_language_test::Boxes;
using script_language_test::Scopes;

struct ExpressionCase {
  const char16_t* text;
  const char* value;
};

class ScriptExpression : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::HeadlessDialogs::Reset();
    s.Declare(kScriptInt, u"x = 5");
    s.Declare(kScriptInt, u"z = 0");
    s.Declare(kScriptInt, u"a = 1");
    s.Declare(kScriptInt, u"b = 2");
    s.Declare(kScriptReal, u"r = 0.0");
    s.Declare(kScriptFlag, u"f = true");
    s.Declare(kScriptString, u"s");
    static_cast<CScriptVarDef::CStringVariable*>(s.scope.Find(vCString(u"s")))->value = vCString(u"%%x");
  }
  void TearDown() override { plat::HeadlessDialogs::Reset(); }
  void Check(const std::vector<ExpressionCase>& cases) {
    for (const ExpressionCase& c : cases) EXPECT_EQ(s.Evaluate(c.text), c.value) << Scopes::Narrow(c.text);
  }
  Scopes s;
};

TEST_F(ScriptExpression, EachKindAnswersItsOperatorsAndRefusesTheOthers) {
  Check({
      // int with int, real and flag on the right
      {u"7 / 2", "int 3"}, {u"-7 / 2", "int -3"}, {u"-7 % 2", "int -1"}, {u"7 / 2.0", "real 3.5"},
      {u"2147483647 + 1", "int -2147483648"}, {u"1 << 33", "int 2"}, {u"-8 >> 1", "int -4"},
      {u"6 & 3", "int 2"}, {u"6 | 3", "int 7"}, {u"6 ^ 3", "int 5"}, {u"3 == 3", "flag 1"},
      {u"1 == 1.0", "flag 1"}, {u"16777217 == 16777216.0", "flag 1"}, {u"5 && 0", "flag 0"},
      {u"5 || 0", "flag 1"}, {u"2 && 0.5", "flag 1"}, {u"1 == true", "error 6"}, {u"1 + true", "error 6"},
      {u"3 & 1.0", "error 6"},
      // real
      {u"1.5 + 2", "real 3.5"}, {u"7.5 % 2", "real 1.5"}, {u"-7.5 % 2", "real -1.5"}, {u"1.5 < 2", "flag 1"},
      {u"1.5 & 1", "error 6"}, {u"1.5 && 1", "error 6"}, {u"1.5 == true", "error 6"},
      // flag
      {u"true == false", "flag 0"}, {u"true != false", "flag 1"}, {u"true && 2", "flag 1"},
      {u"no || 0.0", "flag 0"}, {u"yes || 0.0", "flag 1"}, {u"true + 1", "error 6"}, {u"true == 1", "error 6"},
      {u"f < true", "error 6"},
  });
}

TEST_F(ScriptExpression, TighterOperatorsGoFirstAndEqualOnesAssociateToTheLeft) {
  Check({
      {u"2 + 3 * 4", "int 14"}, {u"(2 + 3) * 4", "int 20"}, {u"10 - 4 - 3", "int 3"}, {u"1 << 2 + 1", "int 8"},
      {u"1 < 2 && 3 < 4", "flag 1"}, {u"2 * 3 == 6", "flag 1"}, {u"1 | 2 ^ 3 & 4", "int 3"},
      {u"100 / 10 / 5", "int 2"}, {u"2 * 3 + 4 * 5 - 6 / 2", "int 23"}, {u"1 || 0 && 0", "flag 1"},
      // Inside an expression an assignment acts on a copy.
      {u"a = 5", "int 5"}, {u"a = b = 3", "int 3"}, {u"x+=2", "int 7"}, {u"a", "int 1"}, {u"x", "int 5"},
  });
}

TEST_F(ScriptExpression, LiteralsReadAsTheyAreWritten) {
  Check({
      {u"0x1F", "int 31"}, {u"0x10+1", "int 17"}, {u"1.5e-3", "real 0.0015"}, {u".5", "real 0.5"},
      // what "%g" writes reads back
      {u"1e-05", "real 1e-05"}, {u"1.23457e+06", "real 1.23457e+06"}, {u"1.5e+3", "real 1500"},
      {u"2e3 + 1", "real 2001"}, {u"1e-3-1", "real -0.999"},
      {u"10%3", "error 6"}, {u"10 % 3", "int 1"}, {u"2e", "error 6"}, {u"1.2.3", "error 6"},
      {u"TRUE", "flag 1"}, {u"Yes", "flag 1"}, {u"no", "flag 0"},
      {u"\"a\\\"b\"", "string a\"b"}, {u"\u201Ccurly\"", "string curly"}, {u"\"tab\\there\"", "string tab\there"},
      {u"\"%%x items\"", "string 5 items"}, {u"\"%%qq\"", "string %%qq"}, {u"\"%%\"", "error 6"},
      {u"\"%%f%%r\"", "string true0"}, {u"\"50\\%\"", "string 50%"}, {u"\"\\%%x\"", "string %%x"},
      // one pass: what a reference or an escape puts in is not read again
      {u"\"[%%s]\"", "string [%%x]"}, {u"\"\\\\t\"", "string \\t"}, {u"\"a\\\\\"", "string a\\"},
      {u"\"a\\\"", "error 6"},
  });
}

TEST_F(ScriptExpression, PrefixesApplyByKindWhateverTheirOrder) {
  Check({
      {u"-x", "int -5"}, {u"~x", "int -6"}, {u"-~x", "int 4"}, {u"~-x", "int 4"}, {u"!z", "flag 1"},
      {u"!!z", "flag 0"}, {u"!!x", "flag 1"}, {u"!5", "flag 0"}, {u"!!5", "flag 1"}, {u"- -5", "int 5"},
      {u"x - -b", "int 7"}, {u"!r", "error 6"}, {u"!!r", "error 6"}, {u"-r", "real -0"}, {u"-s", "error 6"},
      {u"!true", "flag 0"}, {u"-true", "flag 1"}, {u"~no", "flag 0"}, {u"-f", "error 6"}, {u"!f", "flag 0"},
      {u"-(2 + 3)", "int -5"}, {u"!(1 < 2)", "flag 0"}, {u"-(1 < 2)", "error 6"}, {u"!(x)", "int 0"},
      {u"-\"abc\"", "error 6"}, {u"-2147483648", "int -2147483648"},
  });
}

TEST_F(ScriptExpression, AnExpressionEndsBeforeItsStopAndAtAComment) {
  struct Case {
    const char16_t* text;
    const char* value;
    const char* rest;
  };
  for (const Case& c : {Case{u"1 + 2) rest", "int 3", ") rest"}, Case{u"1 + 2 // note", "int 3", ""},
                        Case{u"x, 2", "int 5", ", 2"}, Case{u"x; y = 1", "int 5", "; y = 1"},
                        Case{u"x {", "int 5", "{"}, Case{u"x y", "int 5", "y"}}) {
    std::string rest;
    EXPECT_EQ(s.Evaluate(c.text, &rest), c.value) << Scopes::Narrow(c.text);
    EXPECT_EQ(rest, c.rest) << Scopes::Narrow(c.text);
  }
}

TEST_F(ScriptExpression, FaultsAreReportedAndMakeNoValue) {
  struct Case {
    const char16_t* text;
    const char* box;  // the box's detail line, "" for none
  };
  const std::string error = "Error.: Bad parameter has been passed.\n";
  for (const Case& c : {Case{u"5 / 0", "Division by Zero"}, Case{u"5.0 / -0.0", "Division by Zero"},
                        Case{u"5 % 0", "Division by Zero"}, Case{u"5.5 % 0", "Division by Zero"},
                        // the quotient a 32-bit int has no room for faults as a zero divisor does
                        Case{u"(-2147483648) / -1", "Division by Zero"},
                        Case{u"(-2147483648) % -1", "Division by Zero"},
                        Case{u"qq + 1", "qq : No such variable or function name."},
                        Case{u"Radius", "Radius : No such variable or function name."},
                        Case{u"1 +", ""}, Case{u"(1 + 2", ""}, Case{u"", ""}, Case{u"()", ""}}) {
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(s.Evaluate(c.text), "error 6") << Scopes::Narrow(c.text);
    const std::vector<std::string> boxes = Boxes();
    if (std::string(c.box).empty()) {
      EXPECT_TRUE(boxes.empty()) << Scopes::Narrow(c.text);
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{error + c.box}) << Scopes::Narrow(c.text);
    }
  }
  EXPECT_EQ(s.Evaluate(u"-2147483647 / -1"), "int 2147483647");
}

TEST_F(ScriptExpression, NestingIsBoundedBeforeTheStackIs) {
  auto nested = [](int32_t depth, const std::u16string& open, const std::u16string& close) {
    std::u16string text;
    for (int32_t i = 0; i < depth; ++i) text += open;
    text += u"1";
    for (int32_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_EQ(s.Evaluate(nested(150, u"(", u")").c_str()), "int 1");
  EXPECT_TRUE(Boxes().empty());
  for (const std::u16string& deep : {nested(5000, u"(", u")"), nested(5000, u"-(", u")"), nested(5000, u"(", u"")}) {
    plat::HeadlessDialogs::Reset();
    EXPECT_EQ(s.Evaluate(deep.c_str()), "error 6");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Message: Stack overflow"});
  }
  // The bound is given back: the next expression nests as deep as before.
  EXPECT_EQ(s.Evaluate(nested(150, u"(", u")").c_str()), "int 1");
}

TEST_F(ScriptExpression, TheTypedEntryPointsConvertAndHoldToTheirRange) {
  const ScriptEvalContext context = s.Context();
  {
    ScriptText text(u"(2 + 3) * 4");
    float value = 0.0f;
    ASSERT_EQ(EvaluateReal(context, &value, text), kResultSuccess);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(Scopes::Narrow(text.ToString().c_str()), "* 4");
  }
  struct IntCase {
    const char16_t* text;
    int32_t value;
  };
  for (const IntCase& c : {IntCase{u"2.9", 2}, IntCase{u"-2.9", -2}, IntCase{u"1e10", 2147483647},
                           IntCase{u"-1e10", -2147483647 - 1}, IntCase{u"x * 2", 10}}) {
    ScriptText text(c.text);
    int32_t value = 0;
    ASSERT_EQ(EvaluateInteger(context, &value, text), kResultSuccess) << Scopes::Narrow(c.text);
    EXPECT_EQ(value, c.value) << Scopes::Narrow(c.text);
  }
  for (const auto& [text16, flag] : {std::pair{u"0.5", 1}, std::pair{u"0.0", 0}, std::pair{u"z", 0}, std::pair{u"NO", 0}}) {
    ScriptText text(text16);
    int32_t value = -1;
    ASSERT_EQ(EvaluateFlag(context, &value, text), kResultSuccess);
    EXPECT_EQ(value, flag) << Scopes::Narrow(text16);
  }
  for (const auto& [text16, written] : {std::pair{u"x + 1", "6"}, std::pair{u"0.25", "0.25"}, std::pair{u"f", "true"},
                                        std::pair{u"\"a b\" + 1", "a b"}}) {
    ScriptText text(text16);
    vCString value;
    ASSERT_EQ(EvaluateText(context, &value, text), kResultSuccess);
    EXPECT_EQ(Scopes::Narrow(value.c_str()), written) << Scopes::Narrow(text16);
  }
  ScriptText flagText(u"true");
  float real = 0.0f;
  EXPECT_EQ(EvaluateReal(context, &real, flagText), kResultBadParameter);
}

TEST_F(ScriptExpression, TheAssignmentStatementChangesOnlyWhatItCompletes) {
  struct Case {
    int32_t kind;
    const char16_t* declaration;
    std::vector<const char16_t*> statements;
    ResultCode last;
    const char* value;
  };
  for (const Case& c : {
           Case{kScriptInt, u"v = 1", {u"+= 0.5", u"+= 0.5"}, kResultSuccess, "int 1"},
           Case{kScriptInt, u"v = 1", {u"-= 0.5"}, kResultSuccess, "int 0"},
           Case{kScriptInt, u"v = 1", {u"+ 1"}, kResultBadParameter, "int 1"},
           Case{kScriptInt, u"v = 1", {u"1"}, kResultBadParameter, "int 1"},
           Case{kScriptInt, u"v = 1", {u"++", u"++"}, kResultSuccess, "int 3"},
           Case{kScriptInt, u"v = 1", {u"= 2.9"}, kResultSuccess, "int 2"},
           Case{kScriptInt, u"v = 3", {u"*= 1e10"}, kResultSuccess, "int 2147483647"},
           Case{kScriptInt, u"v = 3", {u"/= 0"}, kResultBadParameter, "int 3"},
           Case{kScriptInt, u"v = 1", {u"<<= 33"}, kResultSuccess, "int 2"},
           Case{kScriptInt, u"v = 1", {u"= true"}, kResultSuccess, "int 1"},
           Case{kScriptReal, u"v = 1", {u"/= 4", u"--"}, kResultSuccess, "real -0.75"},
           Case{kScriptFlag, u"v = 0.5", {}, kResultSuccess, "flag 1"},
           Case{kScriptFlag, u"v = true", {u"= 0.5"}, kResultSuccess, "flag 0"},
           Case{kScriptFlag, u"v = true", {u"++"}, kResultBadParameter, "flag 1"},
       }) {
    Scopes local;
    local.Declare(c.kind, c.declaration);
    CScriptVariable* v = local.scope.Find(vCString(u"v"));
    ASSERT_NE(v, nullptr);
    ResultCode code = kResultSuccess;
    for (const char16_t* statement : c.statements) {
      ScriptText text(statement);
      code = ExecuteAssignment(local.Context(), v, text);
    }
    EXPECT_EQ(code, c.last) << Scopes::Narrow(c.declaration);
    EXPECT_EQ(script_language_test::Describe(v), c.value) << Scopes::Narrow(c.declaration);
  }
}

TEST_F(ScriptExpression, NamesAreFoundByTheLookupRule) {
  Scopes n;
  n.Declare(kScriptInt, u"count = 1");
  n.Declare(kScriptInt, u"Count = 2");
  n.globals.redeclare = 1;
  {
    ScriptText text(u"global_count = 7");
    ASSERT_EQ(n.globals.DeclareVariable(n.Context(), kScriptInt, text, nullptr), kResultSuccess);
  }
  // Two saved scopes: the outermost's "depth" wins over the newer one's.
  for (const char16_t* declaration : {u"depth = 10", u"depth = 20"}) {
    auto* saved = new CScriptVarList();
    ScriptText text(declaration);
    ASSERT_EQ(saved->DeclareVariable(n.Context(), kScriptInt, text, nullptr), kResultSuccess);
    ASSERT_EQ(n.stack.Add(saved), kResultSuccess);
  }
  EXPECT_EQ(n.Evaluate(u"count"), "int 1");
  EXPECT_EQ(n.Evaluate(u"Count"), "int 2");
  EXPECT_EQ(n.Evaluate(u"global_count"), "int 7");
  EXPECT_EQ(n.Evaluate(u"depth"), "int 10");
  // A global is never found without its prefix, a local never with it.
  n.Declare(kScriptInt, u"total = 3");
  EXPECT_EQ(n.Evaluate(u"global_total"), "error 6");

  // Declared twice: a local fails with 5; a global takes the new initial
  // value, keeps its value without one, and keeps its kind.
  ScriptText again(u"count = 9");
  EXPECT_EQ(n.scope.DeclareVariable(n.Context(), kScriptInt, again, nullptr), kResultOutOfMemory);
  EXPECT_EQ(n.Evaluate(u"count"), "int 1");
  for (const auto& [kind, text16, value] :
       {std::tuple{kScriptInt, u"global_count = 5", "int 5"}, std::tuple{kScriptInt, u"global_count", "int 5"},
        std::tuple{kScriptString, u"global_count", "int 5"}}) {
    ScriptText text(text16);
    EXPECT_EQ(n.globals.DeclareVariable(n.Context(), kind, text, nullptr), kResultSuccess);
    EXPECT_EQ(n.Evaluate(u"global_count"), value);
  }
  for (const int32_t kind : {static_cast<int32_t>(kScriptVoid), 5, 11}) {
    ScriptText text(u"odd");
    EXPECT_EQ(n.scope.DeclareVariable(n.Context(), kind, text, nullptr), kResultBadParameter) << kind;
  }
}

TEST_F(ScriptExpression, AFileVariablesCloneSharesItsObjectsWithoutOwningThem) {
  auto* file = static_cast<CScriptVarDef::CFileVariable*>(CScriptVarDef::NewVariable(kScriptFile));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->CreateFileObjects(), kResultSuccess);
  file->name = vCString(u"log");
  CScriptVariable* copy = file->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->name.IsEmpty());
  EXPECT_EQ(static_cast<CScriptVarDef::CFileVariable*>(copy)->owns, 0);
  EXPECT_EQ(static_cast<CScriptVarDef::CFileVariable*>(copy)->file, file->file);
  delete copy;  // the objects stay with the original (ASan sees a double free otherwise)
  delete file;
}

}  // namespace
