// What the script input pane asks of the language about an InputBox's
// variables: their names, their values as text, and a typed value given to
// one of them as its kind reads it.
#include <cmath>
#include <string>

#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_variables.h"
#include "app/ui/script_input_services.h"
#include "platform/c_locale.h"

namespace {

// The typed number, blanks around it allowed: false for anything else.
bool ReadTypedNumber(const vCString& text, double* out) {
  const vCString trimmed = text.Trimmed(vCString(u" \t\r\n"));
  if (trimmed.IsEmpty()) return false;
  std::string narrow;
  for (int32_t i = 0; i < trimmed.GetLength(); ++i) {
    if (trimmed[i] >= 0x80) return false;
    narrow.push_back(static_cast<char>(trimmed[i]));
  }
  char* end = nullptr;
  const double value = plat::ParseDoubleCLocale(narrow.c_str(), &end);
  if (end == nullptr || *end != 0 || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool ReadTypedFlag(const vCString& text, int32_t* out) {
  vCString word = text.Trimmed(vCString(u" \t\r\n"));
  word.MakeLower();
  if (word == u"true" || word == u"yes" || word == u"1") {
    *out = 1;
  } else if (word == u"false" || word == u"no" || word == u"0") {
    *out = 0;
  } else {
    return false;
  }
  return true;
}

class CScriptInputAnswers final : public CScriptInputServices {
 public:
  vCString GetItemName(void* item) override { return static_cast<CScriptVariable*>(item)->name; }
  vCString GetItemText(void* item) override {
    vCString text;
    (void)ScriptValueText(static_cast<CScriptVariable*>(item), &text);
    return text;
  }
  ResultCode SetItemText(void* item, const vCString& text) override {
    auto* variable = static_cast<CScriptVariable*>(item);
    double number = 0.0;
    int32_t flag = 0;
    switch (variable->kind) {
      case kScriptString:
        if (text.GetLength() > kScriptStringLimit) return kResultBadParameter;
        static_cast<CScriptVarDef::CStringVariable*>(variable)->value = text;
        return kResultSuccess;
      case kScriptReal:
        if (!ReadTypedNumber(text, &number)) return kResultBadParameter;
        static_cast<CScriptVarDef::CRealVariable*>(variable)->value = static_cast<float>(number);
        return kResultSuccess;
      case kScriptInt:
        if (!ReadTypedNumber(text, &number)) return kResultBadParameter;
        static_cast<CScriptVarDef::CIntVariable*>(variable)->value = SaturatingInt(number);
        return kResultSuccess;
      case kScriptFlag:
        if (!ReadTypedFlag(text, &flag)) return kResultBadParameter;
        static_cast<CScriptVarDef::CFlagVariable*>(variable)->value = flag;
        return kResultSuccess;
      default:
        // Arrays and files take no typed value.
        return kResultBadParameter;
    }
  }
};

CScriptInputAnswers g_inputAnswers;

}  // namespace

void InstallScriptInputAnswers() { SetScriptInputServices(&g_inputAnswers); }
