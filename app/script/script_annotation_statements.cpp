// The statements of a script's annotations: NoteBox and DismissNoteBox show
// and close the notes' bubbles, CanvasHighlight and DismissCanvasHighlight
// the spotlight on the canvas. Each places what it shows as the script's
// recorded points are placed on the painting played on.
#include "app/document/script_manager.h"
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_text.h"
#include "app/ui/script_annotations.h"
#include "app/ui/ui_base_object.h"
#include "app/ui/ui_manager.h"

namespace {

// The "(" that opens the arguments, the "," between two and the ")" that
// closes them; 16 when one is missing.
ResultCode Expect(ScriptText& text, const char16_t* mark) {
  // Blanks are trimmed on both sides of the mark, so the evaluator called next starts right at its
  // argument.
  text.Trim();
  if (!text.Take(mark)) return kResultFileReadWriteError;
  text.Trim();
  return kResultSuccess;
}

}  // namespace

// Three outcomes: kResultSuccess means the word is none of the four and the text is untouched,
// kResultHandled means the statement was carried out, and any other code comes from reading its
// arguments.
ResultCode CScriptInterpreter::DispatchAnnotationStatement(const vCString& word) {
  const bool note = word == vCString(u"NoteBox");
  const bool dismissNote = word == vCString(u"DismissNoteBox");
  const bool highlight = word == vCString(u"CanvasHighlight");
  const bool dismissHighlight = word == vCString(u"DismissCanvasHighlight");
  if (!note && !dismissNote && !highlight && !dismissHighlight) return kResultSuccess;
  ScriptText& text = text_;
  // Removes as many characters as the word has, so text_ must still begin with the word when this
  // is called.
  text.Remove(word.GetLength());
  ResultCode code = Expect(text, u"(");
  if (code != kResultSuccess) return code;
  const ScriptEvalContext context = Context();
  // May be null. The arguments are still read and checked then, and the statement still counts as
  // handled.
  CTN3UIManager* ui = GetAppUIManager();

  // The arguments come in a fixed order: text, width, height, x, y, side, place, index. Each step
  // runs only if the one before succeeded, so the first failure is the code returned, and nothing
  // is shown until the ")" has been read.
  if (note) {
    vCString shown;
    int32_t width = 0;
    int32_t height = 0;
    float x = 0.0f;
    float y = 0.0f;
    int32_t side = 0;
    float place = 0.0f;
    int32_t index = 0;
    code = EvaluateText(context, &shown, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateInteger(context, &width, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateInteger(context, &height, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateReal(context, &x, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateReal(context, &y, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateInteger(context, &side, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateReal(context, &place, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateInteger(context, &index, text);
    if (code == kResultSuccess) code = Expect(text, u")");
    if (code != kResultSuccess) return code;
    CTN3BubbleAnnotationData data(index, shown);
    // A note that is not numbered is one the playback waits on.
    data.wait = index == -1 ? 1 : 0;
    // Only the position follows the painting. With a playback scale of 2 a note recorded at x =
    // 100 goes to 200, while a width of 220 stays 220.
    data.position = MapRecordedPoint(manager_->transform, Vec2{x, y});
    data.size = Vec2{static_cast<float>(width), static_cast<float>(height)};
    data.tailSide = side;
    data.tailPlace = place;
    // data is a local, so a note that outlasts this call has to be copied from it. The result is
    // dropped: a bubble that fails to show does not stop the script.
    if (ui != nullptr) (void)ui->ShowBubbleAnnotation(&data);
    return kResultHandled;
  }
  if (dismissNote) {
    int32_t index = -1;
    code = EvaluateInteger(context, &index, text);
    if (code == kResultSuccess) code = Expect(text, u")");
    if (code != kResultSuccess) return code;
    if (ui != nullptr) (void)ui->NotifyScriptEvent(index);
    return kResultHandled;
  }
  if (highlight) {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    int32_t colour = 0;
    code = EvaluateReal(context, &x, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateReal(context, &y, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateReal(context, &radius, text);
    if (code == kResultSuccess) code = Expect(text, u",");
    if (code == kResultSuccess) code = EvaluateInteger(context, &colour, text);
    if (code == kResultSuccess) code = Expect(text, u")");
    if (code != kResultSuccess) return code;
    // The centre is a point and goes through the full mapping; the radius is a length and takes
    // only the scale, 40 becoming 80 at a scale of 2. The colour was read as a signed integer, and
    // the cast to unsigned keeps its 32 bits, so FF102030 arrives as written.
    const Vec2 centre = MapRecordedPoint(manager_->transform, Vec2{x, y});
    if (ui != nullptr)
      (void)ui->StartCanvasHighlight(centre, radius * GetPlaybackAdjustedScale(manager_->transform),
                                     static_cast<uint32_t>(colour));
    return kResultHandled;
  }
  // Only DismissCanvasHighlight is left at this point. It has no arguments, so the ")" must follow
  // the "(" directly, blanks aside.
  code = Expect(text, u")");
  if (code != kResultSuccess) return code;
  if (ui != nullptr) (void)ui->EndCanvasHighlight();
  return kResultHandled;
}
