// The built-in statements: the placement and colour setters, SampleColour,
// MessageBox, MessageTip, Randomize, PlaySoundFile, InputBox, PushState,
// PopState, Assert, the mouse waits and samples, ScriptFile and the file
// functions as statements here, the annotations' in
// script_annotation_statements.cpp. The built-in functions are in
// script_builtin_functions.cpp.
#include <cmath>
#include <iterator>

#include "app/canvas/canvas.h"
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_methods.h"
#include "app/ui/script_annotations.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_manager.h"
#include "framework/core/file_stream.h"
#include "framework/core/string_table.h"
#include "framework/core/app_services.h"
#include "framework/core/colour_record.h"
#include "framework/core/path.h"
#include "framework/ui/app_base.h"

namespace {

// The string argument between the statement's parentheses, and its ";".
ResultCode ReadStringArgument(const ScriptEvalContext& context, ScriptText& text, vCString* out) {
  // The text must already stand just behind the statement's word. The caller's string is written
  // only after the whole argument has been read, so an error leaves it unchanged.
  if (!text.Take(u"(")) return kResultBadParameter;
  EvalResultHolder value;
  if (const ResultCode code = ParseExpression(context, value.Slot(), text); code != kResultSuccess) return code;
  // The expression as a whole must come out as a string: "Hello " + 2 gives the string Hello 2 and
  // passes, while a bare 3 is an integer and is refused.
  if (value.Get() == nullptr || value.Get()->kind != kScriptString) return kResultBadParameter;
  if (!text.Take(u")")) return kResultBadParameter;
  // The semicolon may be missing, since the answer of this Take is not looked at.
  text.Take(u";");
  *out = static_cast<const CScriptVarDef::CStringVariable*>(value.Get())->value;
  return kResultSuccess;
}

}  // namespace

namespace {

// A name's place in this table is the index SetStatement gets, and it picks both the entry of
// kCounts and the switch case there. The three must change together. SampleColour, at index 7,
// runs the default case.
constexpr const char16_t* kSetStatements[] = {u"SetTransScale", u"SetTransCentre", u"SetTransOffset",
                                              u"SetTransRotation", u"SetColourHLS", u"SetColourRGB",
                                              u"SetColourMetal", u"SampleColour"};
// The statements OtherStatement runs.
constexpr const char16_t* kOtherStatements[] = {u"MessageBox",  u"MessageTip",        u"Randomize",
                                                u"PlaySoundFile", u"InputBox",        u"PushState",
                                                u"PopState",    u"Assert",            u"WaitResumeAtMouse",
                                                u"WaitSampleMouse", u"SampleMouse"};
constexpr uint32_t kMessageCaption = 0xB2D060A2u;
constexpr uint32_t kResumeAtMouseTip = 0xB2D0609Du;
// Both colour messages carry a pointer to three floats on the sender's stack, so the pointer is
// good only while the send call runs.
constexpr uint32_t kMessagePrimaryRGB = 0xFF001189u;
constexpr uint32_t kMessagePrimaryHLS = 0xFF00118Au;

float Clamped(float value, float low, float high) {
  // The test is negated because every comparison with NaN is false: NaN >= low fails, and the
  // negation sends it to low.
  if (!(value >= low)) return low;  // NaN too
  return value > high ? high : value;
}

// Reals separated by ",", then ")" (the ";" after it taken too).
ResultCode ReadReals(const ScriptEvalContext& context, ScriptText& text, float* values, int32_t count) {
  // Exactly count values must stand there: SetTransScale(1) fails at the missing comma, and a
  // surplus value fails at the closing bracket. Values read before an error stay in the array, so
  // callers go on only after kResultSuccess.
  if (!text.Take(u"(")) return kResultBadParameter;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0 && !text.Take(u",")) return kResultBadParameter;
    if (const ResultCode code = EvaluateReal(context, &values[i], text); code != kResultSuccess) return code;
  }
  if (!text.Take(u")")) return kResultBadParameter;
  text.Take(u";");
  return kResultSuccess;
}

// Looks up a text of the program by its id; the callers use it for captions and tips.
vCString AppString(uint32_t id) {
  vCString text;
  return GetResourceString(text, id, 0);
}

// The sound file through the script manager's annotations, streamed from
// the file: 6 for a file the script may not read, else the annotations'
// answer.
ResultCode PlaySoundFile(CScriptManager* manager, const vCString& path) {
  // The access check comes first, so a refused path never reaches the annotations.
  if (!ScriptMayUseFile(manager, path, 0)) return kResultBadParameter;
  if (manager->annotations == nullptr) return kResultFileReadWriteError;
  return manager->annotations->PlayAudioFile(path);
}

ResultCode ReadNoArguments(ScriptText& text) {
  // Anything between the brackets is refused: Randomize(1) fails at the second Take, before the
  // statement has done its work.
  if (!text.Take(u"(") || !text.Take(u")")) return kResultBadParameter;
  text.Take(u";");
  return kResultSuccess;
}

}  // namespace

// Runs one setter whose word the dispatcher has already removed from the text. The index must be a
// place in kSetStatements, as it is not checked here.
ResultCode CScriptInterpreter::SetStatement(int32_t index) {
  // Arguments per statement, in the order of kSetStatements. No count may exceed the three places
  // of v.
  static constexpr int32_t kCounts[] = {2, 2, 2, 1, 3, 3, 1, 2};
  float v[3] = {0.0f, 0.0f, 0.0f};
  // All arguments are read before anything is changed, so a malformed call leaves placement and
  // colour as they were.
  if (const ResultCode code = ReadReals(Context(), text_, v, kCounts[index]); code != kResultSuccess) return code;
  ScriptPlaybackTransform& t = manager_->transform;
  switch (index) {
    // The limits keep the scale above zero: SetTransScale(0, 5000) gives 0.001 and 1000.
    case 0: t.scale = Vec2{Clamped(v[0], 0.001f, 1000.0f), Clamped(v[1], 0.001f, 1000.0f)}; break;
    case 1: t.centre = Vec2{v[0], v[1]}; break;
    case 2: t.offset = Vec2{v[0], v[1]}; break;
    case 3: t.angle = v[0]; break;
    case 4: {
      // Hue is a circle, so it wraps where the other two values are clamped: 1.25 becomes 0.25,
      // and -0.25 leaves fmod as -0.25 and becomes 0.75 below. An infinite hue or NaN has no
      // remainder and counts as 0.
      float hue = std::isfinite(v[0]) ? std::fmod(v[0], 1.0f) : 0.0f;
      if (hue < 0.0f) hue += 1.0f;
      // A tiny negative hue such as -1e-9 becomes exactly 1.0 when 1 is added in float. This step
      // takes it to 0 and keeps the hue below 1.
      if (hue >= 1.0f) hue = 0.0f;
      const float hls[3] = {hue, Clamped(v[1], 0.0f, 1.0f), Clamped(v[2], 0.0f, 1.0f)};
      const int64_t param = ParamFromPointer(hls);
      (void)manager_->SendToBackboneFlagged(kMessagePrimaryHLS, manager_, ParamLow(param), ParamHigh(param));
      // The message above goes out to the program; this sets the manager's own record, the one
      // PushState saves and PopState puts back.
      SetColourHLS(manager_->colour, hls[0], hls[1], hls[2]);
      break;
    }
    case 5: {
      const float rgb[3] = {Clamped(v[0], 0.0f, 1.0f), Clamped(v[1], 0.0f, 1.0f), Clamped(v[2], 0.0f, 1.0f)};
      const int64_t param = ParamFromPointer(rgb);
      (void)manager_->SendToBackboneFlagged(kMessagePrimaryRGB, manager_, ParamLow(param), ParamHigh(param));
      SetColourRGB(manager_->colour, rgb[0], rgb[1], rgb[2]);
      break;
    }
    case 6: manager_->metallic = Clamped(v[0], 0.0f, 1.0f); break;
    default: {
      // The colour sampler's pick at the canvas point; nothing without a
      // canvas or off it.
      CCanvas* canvas = nullptr;
      // The receiver answers by writing its canvas through this pointer. With no answer the canvas
      // stays null and the statement does nothing.
      const int64_t answer = ParamFromPointer(&canvas);
      (void)manager_->SendToBackbone(script_msg::kCurrentCanvas, manager_, ParamLow(answer), ParamHigh(answer));
      // The pixel is found with floor rather than a cast, so -0.5 falls in pixel -1 and not in
      // pixel 0. The exact point is passed along with it.
      if (canvas != nullptr)
        (void)canvas->PickColourAt(Point{SaturatingInt(std::floor(v[0])), SaturatingInt(std::floor(v[1]))}, v[0], v[1]);
      break;
    }
  }
  return kResultHandled;
}

// Runs one statement of kOtherStatements. Each branch reads its own arguments first and answers
// kResultHandled when it is done, or the error code that ends the statement.
ResultCode CScriptInterpreter::OtherStatement(const vCString& word) {
  if (word == u"MessageBox") {
    vCString message;
    if (const ResultCode code = ReadStringArgument(Context(), text_, &message); code != kResultSuccess) return code;
    (void)ShowMessageBox(message, AppString(kMessageCaption));
    return kResultHandled;
  }
  if (word == u"MessageTip") {
    vCString message;
    if (const ResultCode code = ReadStringArgument(Context(), text_, &message); code != kResultSuccess) return code;
    const CTN3BubbleAnnotationData tip(-1, message);
    // Without a UI manager the tip is dropped and the script goes on. With one, any failure to
    // show it becomes a bad parameter.
    if (CTN3UIManager* ui = GetAppUIManager()) return ui->ShowBubbleAnnotation(&tip) == kResultSuccess ? kResultHandled : kResultBadParameter;
    return kResultHandled;
  }
  if (word == u"PlaySoundFile") {
    vCString path;
    if (const ResultCode code = ReadStringArgument(Context(), text_, &path); code != kResultSuccess) return code;
    // The path is made whole first, so the access check and the player work on the same path.
    const ResultCode code = PlaySoundFile(manager_, ScriptWholePath(manager_, path));
    return code == kResultSuccess ? kResultHandled : code;
  }
  if (word == u"InputBox") {
    vCString prompt;
    if (const ResultCode code = ReadStringArgument(Context(), text_, &prompt); code != kResultSuccess) return code;
    return ShowScriptInputBox(prompt);
  }
  if (word == u"WaitResumeAtMouse" || word == u"WaitSampleMouse") {
    if (const ResultCode code = ReadNoArguments(text_); code != kResultSuccess) return code;
    // Checked before either wait begins, so a refused statement leaves no wait behind.
    if (const ResultCode code = RefuseWaitInValueCall(); code != kResultSuccess) return code;
    if (word == u"WaitSampleMouse") {
      manager_->BeginWaitForSample();
      return kResultHandled;
    }
    if (CTN3UIManager* ui = GetAppUIManager()) {
      (void)ui->ShowToolTip(AppString(kResumeAtMouseTip));
    }
    manager_->BeginWaitResumeAtMouse();
    return kResultHandled;
  }
  if (word == u"SampleMouse") {
    if (const ResultCode code = ReadNoArguments(text_); code != kResultSuccess) return code;
    manager_->SampleMouse();
    return kResultHandled;
  }
  if (word == u"Randomize") {
    if (const ResultCode code = ReadNoArguments(text_); code != kResultSuccess) return code;
    ReseedScriptRandom();
    return kResultHandled;
  }
  if (word == u"PushState") {
    if (const ResultCode code = ReadNoArguments(text_); code != kResultSuccess) return code;
    // The test runs before the push, so kSavedStateLimit + 1 states fit and the push after those
    // is refused.
    if (savedStates_.count > kSavedStateLimit) return kResultBadParameter;
    SavedScriptState state{manager_->transform, manager_->colour, manager_->metallic};
    return savedStates_.Add(state) == kResultSuccess ? kResultHandled : kResultOutOfMemory;
  }
  if (word == u"PopState") {
    if (const ResultCode code = ReadNoArguments(text_); code != kResultSuccess) return code;
    if (savedStates_.count == 0) return kResultBadParameter;
    // Copied out before RemoveAt, since the array gives up that place.
    const SavedScriptState state = savedStates_.data[savedStates_.count - 1];
    savedStates_.RemoveAt(savedStates_.count - 1);
    manager_->transform = state.transform;
    manager_->colour = state.colour;
    manager_->metallic = state.metallic;
    // The program's colour follows the script's again.
    const float rgb[3] = {state.colour.red, state.colour.green, state.colour.blue};
    const int64_t param = ParamFromPointer(rgb);
    (void)manager_->SendToBackboneFlagged(kMessagePrimaryRGB, manager_, ParamLow(param), ParamHigh(param));
    return kResultHandled;
  }
  if (word == u"Assert") {
    if (!text_.Take(u"(")) return kResultBadParameter;
    EvalResultHolder value;
    if (const ResultCode code = ParseExpression(Context(), value.Slot(), text_); code != kResultSuccess) return code;
    if (!text_.Take(u")")) return kResultBadParameter;
    text_.Take(u";");
    const CScriptVariable* v = value.Get();
    if (v == nullptr) return kResultHandled;
    // A real is turned into an integer first, so Assert(0.5) fails just as Assert(0) does. Kinds
    // without a line here, such as strings, leave holds false and raise the question.
    bool holds = false;
    if (v->kind == kScriptReal) holds = SaturatingInt(static_cast<const CScriptVarDef::CRealVariable*>(v)->value) != 0;
    if (v->kind == kScriptInt) holds = static_cast<const CScriptVarDef::CIntVariable*>(v)->value != 0;
    if (v->kind == kScriptFlag) holds = static_cast<const CScriptVarDef::CFlagVariable*>(v)->value != 0;
    if (holds) return kResultHandled;
    const vCString path = manager_->scriptPath != nullptr ? manager_->scriptPath->GetPath() : vCString();
    const vCString question = path + vCString(u"\nLine: ") + vCString(static_cast<int>(manager_->line.number)) +
                              vCString(u"  String: ") + manager_->line.copy +
                              vCString(u"\nWould you like to keep running the script?");
    // The answer 0 stops the playback and gives kResultCancelled. Any other lets the script go on
    // as if the assertion had held.
    if (AskYesNo(question, vCString(u"Debug 'Assert' failed")) == 0) {
      (void)manager_->Stop();
      return kResultCancelled;
    }
    return kResultHandled;
  }
  // Every name in kOtherStatements has a branch above. A name added there without one would end
  // here, with its word already taken off the text.
  return kResultSuccess;
}

ResultCode CScriptInterpreter::RefuseWaitInValueCall() {
  // A function run for a value runs within one step: a wait there would
  // never be kept.
  if (valueCalls_ == 0) return kResultSuccess;
  ReportError(u"A function called inside an expression cannot wait.");
  (void)manager_->Stop();
  return kResultCancelled;
}

ResultCode CScriptInterpreter::ShowScriptInputBox(const vCString& prompt) {
  if (const ResultCode code = RefuseWaitInValueCall(); code != kResultSuccess) return code;
  // Every "$$name" of the prompt names a variable the pane asks a value of.
  vCArray<void*> variables;
  const int32_t length = prompt.GetLength();
  const vCString delimiters(kScriptDelimiters);
  // For "Count $$size" the dollars stand at 6 and 7, the name starts at 8 and, with no delimiter
  // after it, runs to the length 12. "Count $$" leaves an empty name and is refused.
  for (int32_t i = 0; i + 1 < length; ++i) {
    if (prompt[i] != u'$' || prompt[i + 1] != u'$') continue;
    const int32_t start = i + 2;
    const int32_t stop = prompt.FindOneOfFrom(start, delimiters);
    const int32_t end = stop >= 0 ? stop : length;
    const vCString name = prompt.Mid(start, end - start).Trimmed(vCString(kScriptBlanks));
    if (name.IsEmpty()) return kResultBadParameter;
    CScriptVariable* variable = FindVariable(name);
    if (variable == nullptr) return kResultBadParameter;
    // The array only borrows the interpreter's variables; nothing here deletes them.
    if (variables.Add(variable) != kResultSuccess) return kResultOutOfMemory;
    // The loop adds one, so the scan goes on exactly at the character that ended the name.
    i = end - 1;
  }
  // The wait begins before the UI is looked up, so the branch without a UI has a wait to end.
  manager_->BeginWaitForPane();
  CTN3UIManager* ui = GetAppUIManager();
  if (ui == nullptr) {
    // Nobody to ask: the playback ends.
    manager_->EndInputWait(0);
    return kResultCancelled;
  }
  (void)ui->ShowScriptInputPane(prompt, variables);
  return kResultHandled;
}

// Expects the text to start with the word still in place; each branch removes it before reading
// arguments. Words that match nothing here reach DispatchAnnotationStatement with the text
// untouched.
ResultCode CScriptInterpreter::DispatchBuiltinStatement(const vCString& word) {
  if (word == u"ScriptFile") {
    text_.Remove(word.GetLength());
    text_.Trim();
    vCString path;
    if (const ResultCode code = ReadStringArgument(Context(), text_, &path); code != kResultSuccess) return code;
    const ResultCode code = IncludeScriptFile(path);
    // The helpers answer kResultSuccess for done, while a statement that was run answers
    // kResultHandled, hence the exchange.
    return code == kResultSuccess ? kResultHandled : code;
  }
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kSetStatements)); ++i) {
    if (!(word == kSetStatements[i])) continue;
    text_.Remove(word.GetLength());
    text_.Trim();
    return SetStatement(i);
  }
  for (const char16_t* name : kOtherStatements) {
    if (!(word == name)) continue;
    text_.Remove(word.GetLength());
    text_.Trim();
    return OtherStatement(word);
  }
  // FileFunctionIndex gives a negative number for any other word, so index 0 is a valid function.
  if (const int32_t file = FileFunctionIndex(word); file >= 0) {
    // A file function as a statement: its flag is dropped.
    text_.Remove(word.GetLength());
    text_.Trim();
    int32_t flag = 0;
    if (const ResultCode code = EvaluateFileFunction(Context(), file, &flag, text_); code != kResultSuccess) return code;
    text_.Take(u";");
    return kResultHandled;
  }
  return DispatchAnnotationStatement(word);
}
