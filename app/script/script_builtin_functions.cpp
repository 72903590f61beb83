// The built-in functions a script calls inside expressions: the math
// functions, the placement and colour queries, and Random, Noise and Cloud;
// the queries of the program and the file functions are in
// script_queries.cpp.
#include <cmath>
#include <iterator>

#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "framework/core/random_gen.h"
#include "framework/imaging/seeded_noise.h"

namespace {

using CRealVariable = CScriptVarDef::CRealVariable;

// The position of a name is its case number in MathOf, so both have to change together. The
// functions with two arguments stand at the end, from pow at index 12 on; CallBuiltinFunction
// relies on that split.
constexpr const char16_t* kMathFunctions[] = {u"sin",  u"cos", u"tan",   u"asin", u"acos", u"atan",
                                              u"sqrt", u"abs", u"fabs",  u"exp",  u"log",  u"log10",
                                              u"pow",  u"atan2", u"mod", u"fmod"};
// Runs parallel to the values array in CallBuiltinFunction: the index of a name picks the entry
// there, so the order must match.
constexpr const char16_t* kQueries[] = {u"TransScaleX", u"TransScaleY",  u"TransCentreX", u"TransCentreY",
                                        u"TransOffsetX", u"TransOffsetY", u"TransRotation", u"ColourH",
                                        u"ColourL",     u"ColourS",      u"ColourR",      u"ColourG",
                                        u"ColourB",     u"ColourMetal"};
// CallBuiltinFunction tells these apart by index: 0 is Random, 1 is Noise and anything else is
// Cloud.
constexpr const char16_t* kRandomFunctions[] = {u"Random", u"Noise", u"Cloud"};

int32_t IndexIn(const vCString& name, const char16_t* const* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (name == table[i]) return i;
  return -1;
}

// A real or an int argument.
ResultCode ReadNumber(const ScriptEvalContext& context, ScriptText& text, float* out) {
  EvalResultHolder value;
  // The parse moves text behind the expression, which leaves the caller at the comma or closing
  // parenthesis.
  if (const ResultCode code = ParseExpression(context, value.Slot(), text); code != kResultSuccess) return code;
  const CScriptVariable* v = value.Get();
  // An expression may succeed without yielding a value; that is refused here before the kind is
  // read through the pointer.
  if (v == nullptr) return kResultBadParameter;
  if (v->kind == kScriptReal) {
    *out = static_cast<const CRealVariable*>(v)->value;
  } else if (v->kind == kScriptInt) {
    *out = static_cast<float>(static_cast<const CScriptVarDef::CIntVariable*>(v)->value);
  } else {
    return kResultBadParameter;
  }
  return kResultSuccess;
}

// Angles are in radians. For the functions with one argument y is 0 and ignored. Input outside a
// function's domain is not an error: sqrt of -1 returns NaN to the script.
float MathOf(int32_t index, float x, float y) {
  switch (index) {
    case 0: return std::sin(x);
    case 1: return std::cos(x);
    case 2: return std::tan(x);
    case 3: return std::asin(x);
    case 4: return std::acos(x);
    case 5: return std::atan(x);
    case 6: return std::sqrt(x);
    // abs works on integers: -2.7 becomes -2 and gives 2, while fabs gives 2.7. The 64-bit step is
    // needed because the lowest int has no positive counterpart in 32 bits.
    case 7: return static_cast<float>(std::abs(static_cast<int64_t>(SaturatingInt(x))));
    case 8: return std::fabs(x);
    case 9: return std::exp(x);
    case 10: return std::log(x);
    case 11: return std::log10(x);
    case 12: return std::pow(x, y);
    case 13: return std::atan2(x, y);
    case 14: {
      // A divisor that truncates to 0 (or the one quotient without an int)
      // gives 0 rather than a fault.
      const int64_t a = SaturatingInt(x);
      // Both sides are truncated first, so mod(7.9, 3.2) is 7 % 3 = 1. The sign follows the
      // dividend: mod(-7, 3) is -1.
      const int64_t b = SaturatingInt(y);
      return b == 0 ? 0.0f : static_cast<float>(a % b);
    }
    // fmod keeps the fractions, so fmod(7.5, 2) is 1.5, and a divisor of 0 gives NaN instead of
    // mod's 0.
    default: return std::fmod(x, y);
  }
}

// A 16.16 coordinate of a script's number, held to the range.
int32_t FixedPoint(float value) { return SaturatingInt(static_cast<double>(value) * 65536.0); }

// The program's generator for Random, seeded once from the clock; Randomize
// reseeds it.
RandomGen& ScriptRandom() {
  // Built on the first call and kept for the life of the program, so successive calls continue one
  // sequence across scripts.
  static RandomGen generator = [] {
    RandomGen seeded;
    SeedRandomGenerator(seeded);
    return seeded;
  }();
  return generator;
}

float NextRandom() {
  // The generator can round up to 1.0: Random stays below it.
  const float r = ScriptRandom().NextFloat();
  // The largest float below 1 replaces a rounded-up 1.0, which keeps Random(a) below a for
  // ordinary positive a.
  return r < 1.0f ? r : std::nextafter(1.0f, 0.0f);
}

}  // namespace

// Acts on the same generator that Random, Noise and Cloud use.
void ReseedScriptRandom() { SeedRandomGenerator(ScriptRandom()); }

// Finds the name, reads the arguments from text up to the closing parenthesis and returns the
// result as a new real variable, even for abs and mod. Success is kResultHandled, not
// kResultSuccess; on a failure found here *out stays null.
ResultCode CallBuiltinFunction(const ScriptEvalContext& context, const vCString& name, CScriptVariable** out,
                               ScriptText& text) {
  *out = nullptr;
  const int32_t math = IndexIn(name, kMathFunctions, static_cast<int32_t>(std::size(kMathFunctions)));
  const int32_t query = math >= 0 ? -1 : IndexIn(name, kQueries, static_cast<int32_t>(std::size(kQueries)));
  const int32_t random =
      math >= 0 || query >= 0 ? -1 : IndexIn(name, kRandomFunctions, static_cast<int32_t>(std::size(kRandomFunctions)));
  // Unknown names are passed on before the opening parenthesis is taken, so CallProgramQuery still
  // finds the whole argument list in text.
  if (math < 0 && query < 0 && random < 0) return CallProgramQuery(context, name, out, text);
  if (!text.Take(u"(")) return kResultBadParameter;
  float value = 0.0f;
  if (math >= 0) {
    float x = 0.0f;
    float y = 0.0f;
    if (const ResultCode code = ReadNumber(context, text, &x); code != kResultSuccess) return code;
    if (math >= 12) {
      if (!text.Take(u",")) return kResultBadParameter;
      if (const ResultCode code = ReadNumber(context, text, &y); code != kResultSuccess) return code;
    }
    value = MathOf(math, x, y);
  } else if (query >= 0) {
    // The queries take no arguments but need a manager, so they fail in an expression evaluated
    // without an interpreter.
    CScriptManager* manager = context.interpreter != nullptr ? context.interpreter->Manager() : nullptr;
    if (manager == nullptr) return kResultBadParameter;
    const ScriptPlaybackTransform& t = manager->transform;
    const ColourRecord& c = manager->colour;
    // Same order as kQueries; a new query needs its entry at the same place in both.
    const float values[] = {t.scale.x,   t.scale.y, t.centre.x,   t.centre.y, t.offset.x, t.offset.y, t.angle,
                            c.hue,       c.lightness, c.saturation, c.red,      c.green,    c.blue,     manager->metallic};
    value = values[query];
  } else if (text.Front() == u')') {
    // Only Random may be called with empty parentheses.
    if (random != 0) return kResultBadParameter;
    value = NextRandom();
  } else {
    float a = 0.0f;
    float b = 0.0f;
    if (const ResultCode code = ReadNumber(context, text, &a); code != kResultSuccess) return code;
    const bool two = text.Take(u",");
    if (two) {
      if (const ResultCode code = ReadNumber(context, text, &b); code != kResultSuccess) return code;
    }
    if (random == 0) {
      const float r = NextRandom();
      // With r = 0.25, Random(10, 20) gives 10 + 0.25 * 10 = 12.5 and Random(8) gives 2. The
      // bounds may stand in either order.
      value = two ? a + r * (b - a) : r * a;
    } else if (two) {
      RandomGen& seed = ScriptRandom();
      // Coordinates go in as 16.16 fixed point, so 1.5 becomes 98304.
      const uint32_t noise = random == 1 ? seed.ValueNoise(FixedPoint(a), FixedPoint(b))
                                         : seed.FractalNoise(FixedPoint(a), FixedPoint(b));
      // Capped at 65535 before the division, so the result lies from 0 to 1, both included.
      value = static_cast<float>(noise > 65535u ? 65535u : noise) / 65535.0f;
    }
  }
  // Checked before the variable is allocated, so a malformed call leaves nothing to free. A
  // surplus argument also fails here, at its comma.
  if (!text.Take(u")")) return kResultBadParameter;
  *out = new CRealVariable(value);
  return *out != nullptr ? kResultHandled : kResultCreateFailed;
}
