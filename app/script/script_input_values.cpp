// What the script input pane asks of the language about an InputBox's
// variables: their names and kinds, their values as their rows show them,
// and a row's text given back to the variable as its kind reads it.
#include <cfloat>
#include <cmath>
#include <string>

#include "app/script/script_interpreter.h"
#include "app/script/script_variables.h"
#include "app/ui/script_input_services.h"
#include "platform/c_locale.h"

static_assert(kScriptReal == kScriptInputReal && kScriptInt == kScriptInputInt && kScriptString == kScriptInputString &&
              kScriptFlag == kScriptInputFlag);

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The decimal number the text starts with: blanks skipped, an optional
// sign, digits with an optional decimal point, an optional exponent; the
// reading stops at the first character that does not fit. 0 without a
// number; a number past the range of a 32-bit real is held to its largest.
float LeadingReal(const vCString& text) {
  const int32_t length = text.GetLength();
  int32_t i = 0;
  while (i < length && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  std::string number;
  if (i < length && (text[i] == u'+' || text[i] == u'-')) number.push_back(static_cast<char>(text[i++]));
  int32_t digits = 0;
  for (; i < length && IsDigit(text[i]); ++i, ++digits) number.push_back(static_cast<char>(text[i]));
  if (i < length && text[i] == u'.') {
    number.push_back('.');
    for (++i; i < length && IsDigit(text[i]); ++i, ++digits) number.push_back(static_cast<char>(text[i]));
  }
  if (digits == 0) return 0.0f;
  if (i < length && (text[i] == u'e' || text[i] == u'E')) {
    // The exponent counts only with a digit in it.
    int32_t j = i + 1;
    std::string exponent = "e";
    if (j < length && (text[j] == u'+' || text[j] == u'-')) exponent.push_back(static_cast<char>(text[j++]));
    if (j < length && IsDigit(text[j])) {
      for (; j < length && IsDigit(text[j]); ++j) exponent.push_back(static_cast<char>(text[j]));
      number += exponent;
    }
  }
  const double value = plat::ParseDoubleCLocale(number.c_str(), nullptr);
  if (!(value <= FLT_MAX)) return FLT_MAX;
  if (!(value >= -FLT_MAX)) return -FLT_MAX;
  return static_cast<float>(value);
}

class CScriptInputAnswers final : public CScriptInputServices {
 public:
  vCString GetItemName(void* item) override { return static_cast<CScriptVariable*>(item)->name; }
  int32_t GetItemKind(void* item) override { return static_cast<CScriptVariable*>(item)->kind; }
  vCString GetItemText(void* item) override {
    auto* variable = static_cast<CScriptVariable*>(item);
    switch (variable->kind) {
      case kScriptReal: return vCString(static_cast<CScriptVarDef::CRealVariable*>(variable)->value);
      case kScriptInt: return vCString(static_cast<int>(static_cast<CScriptVarDef::CIntVariable*>(variable)->value));
      case kScriptString: return static_cast<CScriptVarDef::CStringVariable*>(variable)->value;
      case kScriptFlag:
        return vCString(static_cast<CScriptVarDef::CFlagVariable*>(variable)->value != 0 ? u"1" : u"0");
      default: return vCString();
    }
  }
  ResultCode SetItemText(void* item, const vCString& text) override {
    auto* variable = static_cast<CScriptVariable*>(item);
    switch (variable->kind) {
      case kScriptString:
        if (text.GetLength() > kScriptStringLimit) return kResultBadParameter;
        static_cast<CScriptVarDef::CStringVariable*>(variable)->value = text;
        return kResultSuccess;
      case kScriptReal:
        static_cast<CScriptVarDef::CRealVariable*>(variable)->value = LeadingReal(text);
        return kResultSuccess;
      case kScriptInt:
        static_cast<CScriptVarDef::CIntVariable*>(variable)->value = text.ToInt();
        return kResultSuccess;
      case kScriptFlag:
        static_cast<CScriptVarDef::CFlagVariable*>(variable)->value = text.ToInt() != 0 ? 1 : 0;
        return kResultSuccess;
      default:
        // Arrays and files have no row.
        return kResultBadParameter;
    }
  }
};

CScriptInputAnswers g_inputAnswers;

}  // namespace

void InstallScriptInputAnswers() { SetScriptInputServices(&g_inputAnswers); }
