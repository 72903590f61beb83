/*
 * Runs a script directly from its text, without building a tree first. Step takes the unread rest
 * of the line from the manager, StepStatement decides what stands at its front and runs it, and
 * what is left goes back. Loops and calls work by seeking in the script file, and code that is not
 * to run is passed over as text. Each scope carries a marker and a resume position: EndBlock uses
 * them to seek back, and the next statement uses the marker to learn how the last one ended. A
 * call moves the caller's scopes into a frame until it is over.
 */
#include "app/script/script_interpreter.h"

#include <charconv>
#include <cmath>
#include <string>

#include "app/document/script_file.h"
#include "app/script/script_expression.h"
#include "framework/core/app_services.h"
#include "framework/core/error_report.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "platform/input_state.h"

namespace {

constexpr uint32_t kVirtualKeyEscape = 0x1B;
// Both users test "count > kScopeLimit" before they add, so counts from 0 to 200 pass: 201 scopes
// or 201 call frames fit, and the next one is refused. Scopes are counted afresh in each call,
// because a call starts with an empty list.
constexpr int32_t kScopeLimit = 200;
// A wait is held to a day: a script's pause never turns into weeks.
constexpr double kLongestWaitMs = 24.0 * 60.0 * 60.0 * 1000.0;

// The text includes its trailing blank, so a name such as "intro" is not taken for the type int.
struct TypeKeyword {
  const char16_t* text;
  int32_t code;
};
// "string " before "stringarray " is safe: each ends with its blank.
constexpr TypeKeyword kTypeKeywords[] = {
    {u"string ", kScriptString},       {u"real ", kScriptReal},          {u"int ", kScriptInt},
    {u"flag ", kScriptFlag},           {u"stringarray ", kScriptStringArray}, {u"realarray ", kScriptRealArray},
    {u"intarray ", kScriptIntArray},   {u"flagarray ", kScriptFlagArray}, {u"file ", kScriptFile},
    {u"void ", kScriptVoid},
};

// The characters that end a statement's first word.
constexpr const char16_t* kWordEnds = u" (<>=-/?~@#^&!.,;':\"\\[]{}+)*%\t\n\r";

// The straight mark and the two curly double marks count alike, so a quotation opened with one
// kind may be closed with another.
bool IsQuote(char16_t c) { return c == u'"' || c == 0x201C || c == 0x201D; }

// Where the quotation opened at `from` ends (the index of its closing mark),
// an odd run of backslashes escaping a mark; -1 when it does not close.
int32_t QuotationEnd(const ScriptText& text, int32_t from) {
  int32_t i = from + 1;
  while (i < text.Length()) {
    const char16_t c = text.At(i);
    // A backslash takes the next character with it, whatever that is. For the text "a\"b" opened
    // at 0, the backslash at 2 jumps over the mark at 3, and the result is 5.
    if (c == u'\\') {
      i += 2;
      continue;
    }
    if (IsQuote(c)) return i;
    ++i;
  }
  return -1;
}

vCString Literal(const char16_t* text) { return vCString(text); }

// The seconds at the text's front as a decimal number, the rest ignored.
double LeadingSeconds(const ScriptText& text) {
  std::string narrow;
  int32_t i = 0;
  // from_chars reads a leading minus but not a leading plus, so the plus is stepped over here.
  if (text.At(0) == u'+') i = 1;
  for (; i < text.Length() && narrow.size() < 64; ++i) {
    const char16_t c = text.At(i);
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'-' || c == u'+') {
      narrow.push_back(static_cast<char>(c));
    } else {
      break;
    }
  }
  double value = 0.0;
  // The loop above gathers characters that may belong to a number; from_chars decides how many
  // really do, so "5-3" gives 5. It ignores the locale, which keeps the decimal point a dot. Text
  // with no number gives 0.
  const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (result.ec == std::errc::result_out_of_range) return narrow.find('-') == 0 ? -kLongestWaitMs : kLongestWaitMs;
  return result.ec == std::errc() ? value : 0.0;
}

// Hands a list of scopes over: `to` holds what `from` held, `from` nothing.
void MoveScopes(vCArray<CScriptVarList*>& to, vCArray<CScriptVarList*>& from) {
  // Free gives up the array, not the scopes its entries point to, so scopes that `to` still owns
  // have to be deleted beforehand, as PopCallFrame does.
  to.Free();
  to.data = from.data;
  to.count = from.count;
  to.capacity = from.capacity;
  // Two lists must not own one array, so `from` forgets it.
  from.data = nullptr;
  from.count = 0;
  from.capacity = 0;
}

// The cap comes before the conversion: a day is 86,400,000 ms, which fits a uint32_t, while a
// larger double might not. Infinity is held to the day as well. Fractions round to the nearest
// millisecond, so 0.4 gives 0 and 0.5 gives 1.
uint32_t HeldWait(double milliseconds) {
  if (!(milliseconds > 0.0)) return 0;  // negative and NaN
  if (milliseconds > kLongestWaitMs) milliseconds = kLongestWaitMs;
  return static_cast<uint32_t>(std::llround(milliseconds));
}

}  // namespace

// ---- construction and the session ----

CScriptInterpreter::CScriptInterpreter(CScriptManager* manager) : manager_(manager) { globals.redeclare = 1; }

CScriptInterpreter::~CScriptInterpreter() {
  // The includers' files are the interpreter's while their includes run.
  for (int32_t i = 0; i < includes_.count; ++i) {
    SavedInclude* saved = includes_.data[i];
    if (saved->file != nullptr) (void)saved->file->Close();
    delete saved->file;
    delete saved->path;
    delete saved;
  }
  includes_.Free();
}

// A reset can be asked for while a step is running, when methods further up the call stack still
// use the scopes. It is then put off until Step has finished and active_ is back at 0.
void CScriptInterpreter::Reset() {
  if (active_ > 0) {
    resetPending_ = 1;
    return;
  }
  DoReset();
}

// text_ is emptied along with the rest, so when a delayed reset runs at the end of Step, the
// manager gets an empty line text back and not a leftover of the old script.
void CScriptInterpreter::DoReset() {
  resetPending_ = 0;
  UnwindIncludes();
  program.Clear();
  savedStates_.Free();
  globals.Clear();
  text_.Clear();
}

// The scope pointer is a snapshot. After a push, a pop or a call the context still names the scope
// that was open when it was made, so it has to be fetched again.
ScriptEvalContext CScriptInterpreter::Context() {
  ScriptEvalContext context;
  context.interpreter = this;
  context.scope = program.context.current;
  context.stack = &program.context.scopes;
  context.globals = &globals;
  context.functions = &program.functions;
  return context;
}

ResultCode CScriptInterpreter::Step() {
  // Escape held: nothing runs until it is let go. The tick ends here rather
  // than stepping on (and asking for the key) for the rest of its budget.
  if (plat::IsAsyncKeyDown(kVirtualKeyEscape)) return kResultSuccess;
  // From here to the end of the step the unread text lives in text_ and the manager's line.text is
  // empty. Whatever needs the manager to read or use the line must lend the text back, as
  // WithManagerText does.
  ++active_;
  text_.Assign(std::move(manager_->line.text));
  manager_->line.text = vCString();
  // Length, line number and offset are noted first; if all three are the same afterwards, the
  // statement made no progress.
  const int32_t length = text_.Length();
  const int32_t number = manager_->line.number;
  const int64_t offset = manager_->line.offset;
  ResultCode code = StepStatement();
  // A statement that neither used its text nor moved the reading on would
  // be stepped again for ever: its line is dropped.
  if ((code == kResultHandled || code == kResultCancelled) && !text_.IsEmpty() && text_.Length() == length &&
      manager_->line.number == number && manager_->line.offset == offset) {
    text_.Clear();
  }
  --active_;
  if (active_ == 0 && resetPending_ != 0) DoReset();
  manager_->line.text = text_.Release();
  return code;
}

// Replaces text_ as a whole, so anything still unread in it would be lost. Its callers here read
// on only once text_ is empty.
ResultCode CScriptInterpreter::ReadLine() {
  manager_->line.text = vCString();
  const ResultCode code = manager_->ReadNextLine();
  text_.Assign(std::move(manager_->line.text));
  manager_->line.text = vCString();
  return code;
}

// The manager's own readers work on line.text, so the unread text is lent to them for the length
// of the call and what they leave is taken back, also when they fail. text_ is empty while `call`
// runs.
template <typename F>
ResultCode CScriptInterpreter::WithManagerText(F call) {
  manager_->line.text = text_.Release();
  const ResultCode code = call();
  text_.Assign(std::move(manager_->line.text));
  manager_->line.text = vCString();
  return code;
}

// The part already used is the line's full length less what is left, at two bytes for each UTF-16
// unit. With "x = 1; while (a)" at offset 100, 9 of 16 characters are left at the word while, so
// the position is 100 + 2 * 7 = 114.
int64_t CScriptInterpreter::BytePosition() const {
  return manager_->line.offset + 2 * static_cast<int64_t>(manager_->line.copy.GetLength() - text_.Length());
}

ResultCode CScriptInterpreter::SeekTo(int64_t position, int32_t line) {
  if (manager_->scriptFile == nullptr) return kResultInvalidFile;
  const ResultCode code = manager_->scriptFile->Seek(position);
  if (code != kResultSuccess) return code;
  // The number is set one below `line` to leave room for the line about to be read.
  // ReturnStatement, which stays on the number it passes, therefore asks for line + 1.
  manager_->line.number = line - 1;
  // What was left of the old line does not belong to the new position. A caller that wants to put
  // text back must do so after the seek.
  text_.Clear();
  return kResultSuccess;
}

void CScriptInterpreter::ReportError(const char16_t* message) {
  // The report shows the line as it was read; what is left of it goes on.
  manager_->ReportScriptError(vCString(message));
}

// Serves constructs that are left open. By the time this is noticed the reading has moved far
// beyond them, so the caller passes the line on which the construct began.
ResultCode CScriptInterpreter::ReportErrorAt(const char16_t* message, int32_t line, const vCString& lineText) {
  return manager_->ReportScriptErrorAt(vCString(message), line, lineText);
}

// ---- scopes and calls ----

ResultCode CScriptInterpreter::PushScope(const vCString& name) {
  // block.kind stays as it is, so a plain "{" belongs to the same kind of block as the code around
  // it. BlockTag sets a new kind itself, after the push.
  ScriptExecContext& context = program.context;
  if (context.scopes.count > kScopeLimit) {
    ShowMessageBox(vCString(u"Stack overflow"), vCString(u"Message"));
    return kResultBadParameter;
  }
  auto* fresh = new CScriptVarList();
  if (fresh == nullptr) return kResultOutOfMemory;
  CScriptVarList* saved = context.current;
  // current is not touched until the outer scope is on the list, so on failure the fresh scope is
  // all there is to give up.
  if (context.scopes.Add(saved) != kResultSuccess) {
    delete fresh;
    return kResultOutOfMemory;
  }
  // The saved scope keeps its block; the new one starts inside it.
  saved->blockKind = manager_->block.kind;
  saved->scopeName = manager_->block.name;
  saved->word = manager_->block.openedOnLine;
  // The resume position is inherited, so a scope that sets none of its own still has that of the
  // scope around it.
  fresh->resumePosition = saved->resumePosition;
  fresh->resumeLine = saved->resumeLine;
  context.current = fresh;
  manager_->block.name = name;
  return kResultSuccess;
}

void CScriptInterpreter::PopScope() {
  ScriptExecContext& context = program.context;
  // With no saved scope there is nothing to go back to, and the current scope has to stay usable,
  // so the outermost one is kept.
  if (context.scopes.count == 0) return;
  CScriptVarList* restored = context.scopes.data[context.scopes.count - 1];
  context.scopes.RemoveAt(context.scopes.count - 1);
  // A scope shared with the frame below it (a call's parameters) is that
  // frame's to delete.
  bool shared = false;
  for (int32_t i = 0; i < program.frames.count; ++i)
    if (program.frames.data[i]->current == context.current) shared = true;
  if (!shared) delete context.current;
  context.current = restored;
  manager_->block.kind = restored->blockKind;
  manager_->block.name = restored->scopeName;
  manager_->block.openedOnLine = restored->word;
}

// On entry the current scope holds the call's parameters. Afterwards the live context has that
// scope and an empty list, so the body's first PushScope saves the parameters below it, and a
// break or "}" in the call cannot close scopes of the caller.
ResultCode CScriptInterpreter::PushCallFrame() {
  if (program.frames.count > kScopeLimit) {
    ShowMessageBox(vCString(u"Stack overflow"), vCString(u"Message"));
    return kResultBadParameter;
  }
  auto* saved = new ScriptExecContext();
  if (saved == nullptr) return kResultOutOfMemory;
  ScriptExecContext& live = program.context;
  // The saved frame takes the caller's scopes; the current scope (the
  // parameters) stays shared with the call until the call's own opens.
  delete saved->current;
  saved->current = live.current;
  MoveScopes(saved->scopes, live.scopes);
  saved->lineNumber = manager_->line.number;
  saved->returnSlot = live.returnSlot;
  saved->callerText = live.callerText;
  saved->callerOffset = live.callerOffset;
  saved->callerCopy = live.callerCopy;
  if (program.frames.Add(saved) != kResultSuccess) {
    // Undoes the hand-over. The frame lets go of the shared scope before it is deleted, since that
    // scope is still the live one.
    MoveScopes(live.scopes, saved->scopes);
    saved->current = nullptr;
    delete saved;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Leaves the parameters' scope current with the caller's scopes saved below it. The user of this
// method reads the resume position from that scope and then closes it: CloseBrace with EndBlock,
// ReturnStatement with PopScope.
void CScriptInterpreter::PopCallFrame() {
  if (program.frames.count == 0) return;
  ScriptExecContext* saved = program.frames.data[program.frames.count - 1];
  program.frames.RemoveAt(program.frames.count - 1);
  ScriptExecContext& live = program.context;
  // Whatever the call left open is the call's.
  for (int32_t i = 0; i < live.scopes.count; ++i)
    if (live.scopes.data[i] != saved->current) delete live.scopes.data[i];
  live.scopes.Free();
  // The parameters' scope is on the list while the body is open and is the current scope once the
  // body has closed. Both deletions compare pointers to spare it, because it is still needed
  // below.
  if (live.current != saved->current) delete live.current;
  live.current = saved->current;
  MoveScopes(live.scopes, saved->scopes);
  live.returnSlot = saved->returnSlot;
  live.callerText = saved->callerText;
  live.callerOffset = saved->callerOffset;
  live.callerCopy = saved->callerCopy;
  // The scope is live again, so the frame must not take it along when it is deleted.
  saved->current = nullptr;
  delete saved;
}

// The position belongs to the open scope: a loop keeps its own on the scope that contains the
// loop, a call on the scope of its parameters.
void CScriptInterpreter::GetResumePosition(int64_t* position, int32_t* line) const {
  *position = program.context.current->resumePosition;
  *line = program.context.current->resumeLine;
}

void CScriptInterpreter::SetResumePosition(int64_t position, int32_t line) {
  program.context.current->resumePosition = position;
  program.context.current->resumeLine = line;
}

CScriptVariable* CScriptInterpreter::FindVariable(const vCString& name) { return LookupVariable(name, Context()); }

ResultCode CScriptInterpreter::DeclareVariable(int32_t kind, ScriptText& text, CScriptVariable* initial) {
  // The name alone decides where a variable lives: "global_count = 5" goes to the globals, "count
  // = 5" to the current scope. This holds for variables declared inside functions too.
  const bool global = text.StartsWith(u"global_");
  CScriptVarList* list = global ? &globals : Scope();
  return list->DeclareVariable(Context(), kind, text, initial);
}

// ---- closing blocks ----

ResultCode CScriptInterpreter::EndBlock() {
  // This is the outermost scope of the script or of a running call. A "}" too many, a break
  // outside a loop and a return outside a call all end up here.
  if (program.context.scopes.count == 0) {
    ReportError(u"Unexpected block end. ");
    return kResultCancelled;
  }
  // This is what repeats a loop. In "while (k < 3) { k++; }" the "}" closes the body, finds
  // kMarkerWhile on the scope around it and seeks back to the word while, where the condition is
  // tested again. A call's scope leads back to its caller in the same way. With any other marker
  // the reading goes on after the block.
  PopScope();
  const CScriptVarList* scope = Scope();
  if (scope->marker == kMarkerFor || scope->marker == kMarkerWhile || scope->marker == kMarkerCall)
    return SeekTo(scope->resumePosition, scope->resumeLine);
  return kResultSuccess;
}

// ---- the step ----

ResultCode CScriptInterpreter::StepNested() {
  // A body without braces is run by recursion, and the nesting count bounds how deep that goes. A
  // refused entry is not followed by a leave, so the count stays balanced.
  if (!EnterScriptNesting()) return kResultBadParameter;
  const ResultCode code = StepStatement();
  LeaveScriptNesting();
  return code;
}

ResultCode CScriptInterpreter::StepStatement() {
  // A wait belongs to the one statement that set it, so the last one's length is dropped before
  // the next statement runs.
  manager_->wait.length = 0;
  text_.Trim();
  if (text_.IsEmpty()) return kResultHandled;
  if (text_.StartsWith(u"//")) {
    text_.Clear();
    return kResultHandled;
  }
  if (text_.StartsWith(u"/*")) {
    text_.Remove(2);
    text_.Trim();
    const ResultCode code = SkipBlockComment();
    return code != kResultSuccess ? code : kResultHandled;
  }
  // The ";" a single-statement body leaves behind is no statement of its
  // own: it passes the marker on, so that "if (c) x++; else x--;" reaches
  // its else.
  if (BlockKind() != -1 && text_.Take(u";")) return kResultHandled;
  // The marker is good for one statement. In "if (a) x++; y++; else z++;" the statement y++ uses
  // it up, and the else then finds kMarkerNone and is refused.
  const int32_t entry = Scope()->marker;
  Scope()->marker = kMarkerNone;

  // The contents of a tag the table does not know are passed over up to its
  // closing tag.
  if (BlockKind() == -1) {
    // The closing tag may stand behind other text: all up to its end is dropped, and the rest of
    // the line is read as script again. A line without the tag is dropped whole, and the search
    // goes on in the next step.
    const vCString closing = Literal(u"</") + manager_->block.name + Literal(u">");
    const int32_t at = text_.Find(closing.c_str());
    if (at < 0) {
      text_.Clear();
      return kResultHandled;
    }
    text_.Remove(at + closing.GetLength());
    text_.Trim();
    const ResultCode code = EndBlock();
    return code != kResultSuccess ? code : kResultHandled;
  }
  // BlockTag looks at the second character to tell an opening tag from a closing one, so a lone
  // "<" is not sent there.
  if (text_.Front() == u'<' && text_.Length() >= 2) return BlockTag();
  bool handled = false;
  // Inside a data block the lines are data, so the block gets them before braces, types or names
  // are looked for.
  const ResultCode data = DataBlockLine(&handled);
  if (handled) return data;
  if (text_.Take(u"{")) {
    const ResultCode code = PushScope(vCString());
    return code != kResultSuccess ? code : kResultHandled;
  }
  if (text_.StartsWith(u"}")) return CloseBrace();
  for (const TypeKeyword& keyword : kTypeKeywords) {
    if (text_.StartsWith(keyword.text)) {
      text_.Remove(static_cast<int32_t>(std::char_traits<char16_t>::length(keyword.text)));
      text_.Trim();
      return DeclareStatement(keyword.code, nullptr);
    }
  }

  vCString word;
  const int32_t end = text_.FindOneOf(kWordEnds);
  // Without a delimiter the whole rest is the word, as with an "else" alone on its line. A
  // delimiter at the very front leads here too. The text is then used up, and the lookups below
  // are passed by because they need a word with something after it.
  if (end <= 0) {
    word = text_.ToString();
    text_.Clear();
  } else {
    word = text_.Peek(end);
  }
  if (end > 0) {
    // Variables are tried before functions, and both before control words and built-ins, so a name
    // the script has defined wins over those.
    if (CScriptVariable* variable = FindVariable(word)) {
      text_.Remove(end);
      text_.Trim();
      return VariableStatement(variable);
    }
    if (CScriptVarDef::CFunction* function = program.functions.Find(word)) {
      text_.Remove(end);
      text_.Trim();
      return CallStatement(function);
    }
  }
  if (!word.IsEmpty()) {
    struct Control {
      const char16_t* word;
      int32_t id;
    };
    static constexpr Control kControls[] = {{u"if", 0},    {u"else", 1},     {u"for", 2},    {u"while", 3},
                                            {u"break", 4}, {u"continue", 5}, {u"return", 6}, {u"exit", 7}};
    for (const Control& control : kControls) {
      if (!(word == control.word)) continue;
      if (control.id == 4 || control.id == 5) {
        // The reading goes back to the loop's own position, so what follows on this line is of no
        // use.
        text_.Clear();
        return BreakStatement(control.id == 4 ? kMarkerBreak : kMarkerContinue);
      }
      // The loops remember where their word stands before it goes.
      if (control.id == 2) return ForStatement(entry);
      if (control.id == 3) return WhileStatement(entry);
      text_.Remove(word.GetLength());
      text_.Trim();
      switch (control.id) {
        case 0: return IfStatement(entry);
        case 1: return ElseStatement(entry);
        case 6: return ReturnStatement();
        default:
          (void)manager_->Stop();
          manager_->SendToUIManagerFlagged(script_msg::kStateNotice, manager_, kScriptPlaybackEnded, 0);
          return kResultCancelled;
      }
    }
  }
  // kResultSuccess here means that no built-in took the word, so the wait and the recorded lines
  // are still to be tried. Any other code is the result of the statement.
  if (const ResultCode builtin = DispatchBuiltinStatement(word); builtin != kResultSuccess) return builtin;
  if (text_.StartsWith(u"Wait:")) return WaitStatement();
  return RecordedLine();
}

ResultCode CScriptInterpreter::BlockTag() {
  const bool closing = text_.At(1) == u'/';
  for (int32_t row = 0; row < kBlockKindCount; ++row) {
    const vCString tag = MakeBlockTag(row, closing ? 0 : 1);
    if (!text_.StartsWith(tag.c_str())) continue;
    text_.Remove(tag.GetLength());
    text_.Trim();
    if (closing) {
      // Blocks close from the inside out: a closing tag is accepted for the innermost block alone.
      if (BlockKind() != row) {
        const vCString message =
            Literal(u"Wrong close block. Expected: </") + manager_->block.name + Literal(u"> but found: ") + tag;
        manager_->ReportScriptError(message);
        return kResultCancelled;
      }
      // The manager finishes its work while the block is still the current one; EndBlock then
      // brings back the kind and name of the block around it. The scope is closed even if that
      // work failed, and an error from closing it is returned first.
      const ResultCode work = WithManagerText([this] { return manager_->EndScriptBlock(); });
      const ResultCode ended = EndBlock();
      return ended != kResultSuccess ? ended : work;
    }
    // A parent of 0 puts no demand on the place. Any other value must be the kind of the block
    // directly around the tag.
    const int32_t parent = kScriptBlockTable[row].parent;
    if (parent != 0 && parent != BlockKind()) {
      ReportError(u"Block cant be nested here.");
      return kResultCancelled;
    }
    // The push has to come before the new kind is set, because it stores the current kind on the
    // outer scope for PopScope to bring back.
    if (const ResultCode pushed = PushScope(vCString(ScriptBlockName(row))); pushed != kResultSuccess) return pushed;
    manager_->block.kind = row;
    manager_->block.openedOnLine = manager_->line.number;
    return WithManagerText([this] { return manager_->OnBlockOpened(); });
  }
  const int32_t close = text_.Find(u">");
  if (close < 0) {
    ReportError(u"I have no idea what to do with this, sorry.");
    // Left in place it would be read again at once, without end.
    text_.Clear();
    return kResultCancelled;
  }
  // An unknown tag is opened under its own name so that its closing tag can be found: for
  // "<Extra>" the ">" is at 5 + 1 = 6, and the 5 characters from index 1 are the name.
  if (const ResultCode pushed = PushScope(text_.Peek(close).Mid(1, close - 1)); pushed != kResultSuccess) return pushed;
  manager_->block.kind = -1;
  manager_->block.openedOnLine = manager_->line.number;
  text_.Remove(close + 1);
  text_.Trim();
  return kResultHandled;
}

ResultCode CScriptInterpreter::DataBlockLine(bool* handled) {
  *handled = true;
  // With *handled left true, the returned code is the statement's result. For block kinds outside
  // the switch it becomes false, and StepStatement ignores the code and reads the line as script.
  const bool brace = text_.StartsWith(u"}");
  if (brace && BlockKind() >= kBlockBinaryData && BlockKind() <= kBlockListItemBinary && BlockKind() != kBlockFunction) {
    text_.Remove(1);
    text_.Trim();
  }
  switch (BlockKind()) {
    case kBlockBinaryData:
      return WithManagerText([&] { return brace ? manager_->EndBinaryData() : manager_->ReadBinaryDataLine(); });
    case kBlockPointsArray:
      return WithManagerText([&] { return brace ? manager_->EndPointsArray() : manager_->ReadPointsArrayLine(); });
    case kBlockListItem: return WithManagerText([&] { return manager_->ReadListItem(brace ? 3 : 1); });
    case kBlockListItemBinary:
      if (brace) {
        const ResultCode code = WithManagerText([this] { return manager_->ReadListItem(2); });
        return code == kResultSuccess ? kResultHandled : code;
      }
      return WithManagerText([this] { return manager_->ReadBinaryDataLine(); });
    default: *handled = false; return kResultSuccess;
  }
}

ResultCode CScriptInterpreter::CloseBrace() {
  text_.Remove(1);
  text_.Trim();
  // If the block was the body of a loop, EndBlock has already gone back to the loop's word, and
  // nothing is left to do here.
  if (const ResultCode code = EndBlock(); code != kResultSuccess) return code;
  if (Scope()->marker != kMarkerCall) return kResultHandled;
  // The end of the body of a function called as a statement: the closing
  // of the body went back to the line after the call; the caller goes on
  // with the rest of its line.
  // A function run for a value that ends here has delivered none: the run
  // sees the call's scope and ends the call itself.
  if (program.context.returnSlot != nullptr) return kResultHandled;
  PopCallFrame();
  RestoreCallerLine();
  // The position is read from the parameters' scope now, because EndBlock deletes that scope; it
  // is then set on the caller's scope.
  int64_t position = 0;
  int32_t line = 0;
  GetResumePosition(&position, &line);
  if (const ResultCode code = EndBlock(); code != kResultSuccess) return code;
  SetResumePosition(position, line);
  manager_->line.number = line;
  return kResultHandled;
}

// ---- declarations ----

ResultCode CScriptInterpreter::DeclareStatement(int32_t type, CScriptVariable* initial) {
  // Functions can be defined in these two kinds of block. Elsewhere a name followed by "(" is
  // treated as a variable declaration.
  if (BlockKind() == kBlockNeutral || BlockKind() == kBlockEvents) {
    int32_t nameEnd = 0;
    while (nameEnd < text_.Length() && !IsScriptDelimiter(text_.At(nameEnd))) ++nameEnd;
    // Blanks may stand between the name and its "(", so "int Twice (int n)" is a definition too.
    int32_t paren = nameEnd;
    while (text_.At(paren) == u' ' || text_.At(paren) == u'\t') ++paren;
    if (nameEnd > 0 && text_.At(paren) == u'(') {
      if (type == kScriptFile) {
        ::ReportError(kResultBadParameter, manager_->line.copy + Literal(u" : Not a valid function type."));
        return kResultBadParameter;
      }
      // The definition's position is that of its "(": a call reads its
      // parameters from there.
      const int64_t position = BytePosition() + 2 * static_cast<int64_t>(paren);
      // In "int Twice(int n)" the type is already gone and the "(" is at index 5, so the position
      // lies 10 bytes after the T. When Define answers kResultHandled, the text is read as a
      // variable declaration after all.
      const ResultCode defined = program.functions.Define(type, text_, position, manager_->line.number);
      if (defined != kResultHandled) {
        if (defined != kResultSuccess) return defined;
        // The parameters are passed over here, not read, and their ")" has to be on the same line.
        // SkipStatement then passes over the body, which may begin on a later line, without
        // running it.
        const int32_t close = text_.Find(u")");
        if (close < 0) return kResultBadParameter;
        text_.Remove(close + 1);
        return SkipStatement(false);
      }
    }
  }
  if (const ResultCode code = DeclareVariable(type, text_, initial); code != kResultSuccess) return code;
  text_.Trim();
  return kResultSuccess;
}

// ---- variables and calls ----

ResultCode CScriptInterpreter::VariableStatement(CScriptVariable* variable) {
  const ScriptEvalContext context = Context();
  if (text_.Take(u".")) {
    EvalResultHolder result;
    return variable->CallMethod(context, result.Slot(), text_) == kResultSuccess ? kResultHandled
                                                                                 : kResultBadParameter;
  }
  if (text_.Take(u"[")) {
    int32_t index = 0;
    if (const ResultCode code = EvaluateInteger(context, &index, text_); code != kResultSuccess) return code;
    if (!text_.Take(u"]")) return kResultBadParameter;
    // The index is handed over as unsigned, so -1 arrives as 4294967295 and not as a negative
    // number.
    const ResultCode code = variable->AssignElement(context, static_cast<uint32_t>(index), text_);
    return code == kResultSuccess ? kResultHandled : code;
  }
  const ResultCode code = ExecuteAssignment(context, variable, text_);
  return code == kResultSuccess ? kResultHandled : code;
}

// Evaluates the arguments in the caller's scope and starts the call. The body has not run when
// this returns: the following steps run it, until CloseBrace or ReturnStatement brings the
// caller's line back.
ResultCode CScriptInterpreter::CallStatement(CScriptVarDef::CFunction* function) {
  if (!text_.Take(u"(")) return kResultBadParameter;
  vCArray<CScriptVariable*> arguments;
  // The arguments belong to this method until CallUserFunction gets them, so each earlier way out
  // has to delete them. After that call they are no longer deleted here.
  auto drop = [&arguments] {
    for (int32_t i = 0; i < arguments.count; ++i) delete arguments.data[i];
    arguments.Free();
  };
  const ScriptEvalContext context = Context();
  while (text_.Front() != u')') {
    if (text_.IsEmpty()) {
      drop();
      return kResultBadParameter;
    }
    CScriptVariable* argument = nullptr;
    const ResultCode code = ParseExpression(context, &argument, text_);
    if (code != kResultSuccess || argument == nullptr || arguments.Add(argument) != kResultSuccess) {
      delete argument;
      drop();
      return code != kResultSuccess ? code : kResultBadParameter;
    }
    if (text_.Front() == u',') {
      text_.Remove(1);
      text_.Trim();
    }
  }
  text_.Remove(1);
  text_.Trim();
  const ResultCode code = CallUserFunction(function, arguments);
  if (code != kResultSuccess) return code;
  // The caller's own slot (a function run for a value) waits in its frame;
  // this call delivers nothing.
  program.context.returnSlot = nullptr;
  return kResultHandled;
}

// ---- control statements ----

ResultCode CScriptInterpreter::Condition(ScriptText& text, int32_t* holds) {
  // Takes one expression from the front and leaves the rest in the text, so callers go on from
  // there. Assigning it to a temporary flag leaves it to the flag type to say which values count
  // as true.
  CScriptVarDef::CFlagVariable flag;
  const ResultCode code = flag.AssignFromInitializer(Context(), text);
  *holds = flag.value;
  return code;
}

// The outcome is left as a marker on the scope that contains the if, where the next statement
// finds it. That is how an else knows what to do, even if it stands on a later line.
ResultCode CScriptInterpreter::IfStatement(int32_t) {
  if (!text_.Take(u"(")) return kResultBadParameter;
  int32_t holds = 0;
  if (const ResultCode code = Condition(text_, &holds); code != kResultSuccess) return code;
  if (!text_.Take(u")")) return kResultBadParameter;
  if (SkipToStatement() != kResultSuccess) return kResultBadParameter;
  if (text_.Take(u"{")) {
    if (holds != 0) {
      // Set before the push, so that it lands on the outer scope, which becomes current again when
      // the block closes.
      Scope()->marker = kMarkerIfTaken;
      const ResultCode pushed = PushScope(vCString());
      return pushed != kResultSuccess ? pushed : kResultHandled;
    }
    const ResultCode skipped = SkipBlock(true);
    if (skipped != kResultSuccess) return skipped;
    Scope()->marker = kMarkerIfNotTaken;
    return kResultHandled;
  }
  // The body may have been a break or continue, which has already closed scopes up to the loop's
  // and left its mark there. Writing over that mark would make "if (c) break;" lose its break.
  auto keepLoopMark = [this](int32_t marker) {
    if (Scope()->marker != kMarkerBreak && Scope()->marker != kMarkerContinue) Scope()->marker = marker;
  };
  if (holds != 0) {
    const ResultCode code = StepNested();
    if (code != kResultSuccess && code != kResultHandled) return code;
    keepLoopMark(kMarkerIfTaken);
    return kResultHandled;
  }
  const ResultCode skipped = SkipStatement(false);
  if (skipped != kResultSuccess) return skipped;
  keepLoopMark(kMarkerIfNotTaken);
  return kResultHandled;
}

ResultCode CScriptInterpreter::ElseStatement(int32_t entry) {
  // The marker comes from the statement directly before. Without an if there, the else is refused.
  if (entry != kMarkerIfTaken && entry != kMarkerIfNotTaken) return kResultBadParameter;
  const int32_t end = text_.FindOneOf(kWordEnds);
  // The word has to be exactly "if": for "if (b)" the delimiter is at 2, while in "iffy = 1" it is
  // at 4 and the text is a plain else body.
  if (text_.StartsWith(u"if") && (end == 2 || (end < 0 && text_.Length() == 2))) {
    // With nothing taken so far, the rest is an ordinary if, which leaves its own marker for the
    // next else.
    if (entry == kMarkerIfNotTaken) return StepNested();
    text_.Remove(2);
    text_.Trim();
    int32_t holds = 0;
    // A branch was taken already, so the result is not used; the condition is evaluated to get
    // past its text, and functions called in it do run.
    if (const ResultCode code = Condition(text_, &holds); code != kResultSuccess) return code;
    if (SkipToStatement() != kResultSuccess) return kResultBadParameter;
    const ResultCode skipped = text_.Take(u"{") ? SkipBlock(true) : SkipStatement(false);
    if (skipped != kResultSuccess) return skipped;
    // Keeps the chain marked as taken, so that in "if (1) a(); else if (1) b(); else c();" the
    // last branch is passed over too.
    Scope()->marker = kMarkerIfTaken;
    return kResultHandled;
  }
  if (SkipToStatement() != kResultSuccess) return kResultBadParameter;
  if (text_.Take(u"{")) {
    const ResultCode code = entry == kMarkerIfNotTaken ? PushScope(vCString()) : SkipBlock(true);
    return code != kResultSuccess ? code : kResultHandled;
  }
  if (entry == kMarkerIfNotTaken) {
    const ResultCode code = StepNested();
    return code == kResultSuccess ? kResultHandled : code;
  }
  const ResultCode skipped = SkipStatement(false);
  return skipped != kResultSuccess ? skipped : kResultHandled;
}

ResultCode CScriptInterpreter::StepNestedWhole() {
  const int32_t frames = program.frames.count;
  const ResultCode code = StepNested();
  if (code != kResultSuccess && code != kResultHandled) return code;
  // A higher frame count shows that the statement began a call whose body is still to run.
  if (program.frames.count <= frames) return code;
  // The statement started a call: the loop seeks back once it is over, so
  // its body runs here, to its end.
  const ResultCode ran = RunCallToEnd();
  return ran != kResultSuccess ? ran : kResultHandled;
}

// `depth` is the number of saved scopes before the body opens. A body in braces is merely opened
// here: its statements run in later steps, and its "}" seeks back to the loop through EndBlock. A
// single statement runs at once, and the seek is made at the end of this method.
ResultCode CScriptInterpreter::LoopBody(bool holds, int32_t loopMarker, int32_t depth) {
  if (text_.Take(u"{")) {
    const ResultCode code = holds ? PushScope(vCString()) : SkipBlock(true);
    return code != kResultSuccess ? code : kResultHandled;
  }
  if (!holds) {
    const ResultCode skipped = SkipStatement(false);
    return skipped != kResultSuccess ? skipped : kResultHandled;
  }
  if (const ResultCode pushed = PushScope(vCString()); pushed != kResultSuccess) return pushed;
  const ResultCode code = StepNestedWhole();
  if (code != kResultSuccess && code != kResultHandled) return code;
  // A break or continue that was the whole body has closed the body's scope
  // already while unwinding to the loop: only what is still open closes.
  while (program.context.scopes.count > depth) {
    if (const ResultCode ended = EndBlock(); ended != kResultSuccess) return ended;
  }
  // A break must reach the next reading of the loop, which then ends it. A continue may stay for a
  // for loop, which treats it like an ordinary next round; a while loop gets its own marker back.
  if (Scope()->marker != kMarkerBreak && !(loopMarker == kMarkerFor && Scope()->marker == kMarkerContinue))
    Scope()->marker = loopMarker;
  int64_t position = 0;
  int32_t line = 0;
  GetResumePosition(&position, &line);
  const ResultCode sought = SeekTo(position, line);
  return sought != kResultSuccess ? sought : kResultHandled;
}

// Each round reads the statement again from the word while, so the position is noted before the
// word is removed. `entry` tells how the last round ended.
ResultCode CScriptInterpreter::WhileStatement(int32_t entry) {
  SetResumePosition(BytePosition(), manager_->line.number);
  text_.Remove(5);
  text_.Trim();
  if (!text_.Take(u"(")) return kResultBadParameter;
  int32_t holds = 0;
  if (const ResultCode code = Condition(text_, &holds); code != kResultSuccess) return code;
  text_.Take(u";");
  // After a break the condition is still read, to get past its text, but the body is skipped
  // whatever it says.
  if (entry == kMarkerBreak) holds = 0;
  // Without the marker EndBlock does not seek back, so after a false condition the script goes on
  // behind the body.
  if (holds != 0) Scope()->marker = kMarkerWhile;
  if (!text_.Take(u")")) return kResultBadParameter;
  if (SkipToStatement() != kResultSuccess) return kResultBadParameter;
  return LoopBody(holds != 0, kMarkerWhile, program.context.scopes.count);
}

// Each round reads the whole line again. The first runs the start part and leaves out the
// increment; later ones skip the start part, run the increment and then test. For "for (i = 0; i <
// 4; i++)" the test sees 0, 1, 2, 3 and 4, so the body runs four times and i ends as 4.
ResultCode CScriptInterpreter::ForStatement(int32_t entry) {
  const int64_t position = BytePosition();
  const int32_t line = manager_->line.number;
  text_.Remove(3);
  text_.Trim();
  if (!text_.Take(u"(")) return kResultBadParameter;
  bool skipIncrement = entry == kMarkerBreak;
  if (entry == kMarkerFor || entry == kMarkerBreak || entry == kMarkerContinue) {
    if (const ResultCode code = SkipStatement(false); code != kResultSuccess) return code;
  } else {
    const ResultCode code = StepNestedWhole();
    if (code != kResultSuccess && code != kResultHandled) return code;
    skipIncrement = true;
    // Set after the start part has run, since a call in it changes the scope's resume position.
    SetResumePosition(position, line);
  }
  text_.Take(u";");
  // The condition is kept as a copy of the text because it stands before the increment but has to
  // be evaluated after it.
  ScriptText condition = text_;
  if (const ResultCode code = SkipStatement(true); code != kResultSuccess) return code;
  text_.Take(u";");
  if (skipIncrement) {
    if (const ResultCode code = SkipStatement(true); code != kResultSuccess) return code;
  } else {
    const int32_t depth = program.context.scopes.count;
    // The increment gets a scope of its own. The for's marker is still cleared at this point, so
    // closing that scope does not seek, and the ")" and the body stay in text_.
    if (const ResultCode code = PushScope(vCString()); code != kResultSuccess) return code;
    const ResultCode code = StepNestedWhole();
    if (code != kResultSuccess && code != kResultHandled) return code;
    while (program.context.scopes.count > depth) {
      if (const ResultCode ended = EndBlock(); ended != kResultSuccess) return ended;
    }
  }
  int32_t holds = 0;
  if (const ResultCode code = Condition(condition, &holds); code != kResultSuccess) return code;
  if (entry == kMarkerBreak) holds = 0;
  // Set once the increment's scope is closed; earlier, EndBlock would have gone back to the start
  // of the loop.
  if (holds != 0) Scope()->marker = kMarkerFor;
  if (!text_.Take(u")")) return kResultBadParameter;
  if (SkipToStatement() != kResultSuccess) return kResultBadParameter;
  return LoopBody(holds != 0, kMarkerFor, program.context.scopes.count);
}

// Closes scopes until the one that contains the loop is current; EndBlock has then gone back to
// the loop's word. The marker replaces the loop's own, so the loop is read once more and sees
// kMarkerBreak or kMarkerContinue as its entry.
ResultCode CScriptInterpreter::BreakStatement(int32_t marker) {
  do {
    if (const ResultCode code = EndBlock(); code != kResultSuccess) return code;
  } while (Scope()->marker != kMarkerWhile && Scope()->marker != kMarkerFor);
  Scope()->marker = marker;
  text_.Clear();
  return kResultHandled;
}

ResultCode CScriptInterpreter::ReturnStatement() {
  EvalResultHolder value;
  // The value is evaluated while the function's scopes are still open, since it may use its locals
  // and parameters.
  if (!text_.IsEmpty() && text_.Front() != u';' && text_.Front() != u'\\') {
    if (const ResultCode code = ParseExpression(Context(), value.Slot(), text_); code != kResultSuccess) return code;
  }
  // The slot takes the value over. It is cleared at once, so the value is delivered a single time.
  // A call made as a statement has no slot, and its value is dropped.
  if (program.context.returnSlot != nullptr) {
    *program.context.returnSlot = value.Take();
    program.context.returnSlot = nullptr;
  }
  // Closes the body and whatever loops or blocks are open inside it. EndBlock may seek to a loop
  // on the way, which does no harm because the seek below has the last word.
  do {
    if (const ResultCode code = EndBlock(); code != kResultSuccess) return code;
  } while (Scope()->marker != kMarkerCall);
  PopCallFrame();
  int64_t position = 0;
  int32_t line = 0;
  GetResumePosition(&position, &line);
  // This empties text_, so the caller's line is restored after it and not before. With line + 1
  // the line number ends up as `line`.
  if (const ResultCode code = SeekTo(position, line + 1); code != kResultSuccess) return code;
  RestoreCallerLine();
  // The parameters' scope closes; the caller's scope stays where it is.
  PopScope();
  return kResultSuccess;
}

ResultCode CScriptInterpreter::WaitStatement() {
  // A function run for a value runs within one step: a pause there would
  // never be kept.
  if (valueCalls_ > 0) {
    ReportError(u"A function called inside an expression cannot wait.");
    (void)manager_->Stop();
    return kResultCancelled;
  }
  text_.Remove(5);
  text_.Trim();
  double milliseconds = 0.0;
  if (text_.Front() == u'(') {
    float seconds = 0.0f;
    if (const ResultCode code = EvaluateReal(Context(), &seconds, text_); code != kResultSuccess) return code;
    milliseconds = static_cast<double>(seconds) * 1000.0;
  } else {
    // A colon before the first blank separates minutes from seconds: "1:30" gives 60000 + 30000 =
    // 90000 ms. In "5 a:b" the blank comes first, so the 5 is seconds.
    const int32_t colon = text_.Find(u":");
    const int32_t blank = text_.FindOneOf(kScriptBlanks);
    if (colon > 0 && (blank < 0 || blank > colon)) {
      milliseconds += static_cast<double>(text_.Peek(colon).ToInt()) * 60000.0;
      text_.Remove(colon + 1);
      text_.Trim();
    }
    milliseconds += static_cast<double>(static_cast<float>(LeadingSeconds(text_))) * 1000.0;
    DropFirstToken();
  }
  const uint32_t wait = HeldWait(milliseconds);
  // The setting is in seconds and the wait in milliseconds. A threshold that is not finite turns
  // the notice off.
  const float threshold = manager_->longWaitThreshold * 1000.0f;
  if (manager_->GetPlayOption() != 0 && std::isfinite(threshold) && static_cast<double>(wait) > std::round(threshold)) {
    float seconds = static_cast<float>(wait) / 1000.0f;
    // The message carries a pointer to a local, which is valid until this block ends, so a
    // receiver must read the value and not keep the pointer.
    const int64_t param = ParamFromPointer(&seconds);
    manager_->SendToUIManagerFlagged(script_msg::kLongWait, manager_, ParamLow(param), ParamHigh(param));
  }
  manager_->wait.length = wait;
  return kResultSuccess;
}

ResultCode CScriptInterpreter::RecordedLine() {
  switch (BlockKind()) {
    case kBlockHeader:
      // The header's values are the header reader's; its lines are passed
      // over up to "</Header>".
      text_.Clear();
      // The block's name stays, so StepStatement now passes over the lines as it does for an
      // unknown tag and finds the closing tag by that name.
      manager_->block.kind = -1;
      return kResultHandled;
    case kBlockVersion:
      text_.Clear();
      manager_->block.kind = -1;
      return kResultHandled;
    case kBlockStartupFeatures:
      if (!text_.Take(u"Script Startup Features:")) {
        // Left in place it would be read again at once, without end.
        ReportError(u"I have no idea what to do with this, sorry.");
        text_.Clear();
        return kResultCancelled;
      }
      if (!text_.Take(u"{")) return kResultFileReadWriteError;
      if (const ResultCode pushed = PushScope(vCString()); pushed != kResultSuccess) return pushed;
      manager_->BeginDataBlock(vCString(u"Script Startup Features"));
      return kResultHandled;
    default: break;
  }
  if (BlockKind() >= kBlockStrokeEvent && BlockKind() <= kBlockRandSeed)
    return WithManagerText([this] { return manager_->ReadStrokeBlockLine(); });
  // What is left at this point has to be an event line; anything else means that the text fits no
  // statement and is refused.
  if (!text_.Take(u"EvType:")) return kResultBadParameter;
  if (!text_.Take(u"Command")) return kResultHandled;
  return WithManagerText([this] { return manager_->ReadCommandEvent(); });
}

// ---- moving through text unrun ----

void CScriptInterpreter::DropFirstToken() {
  // Removes the first word and the blank after it: "30 x++;" becomes "x++;". Without a blank the
  // word is the whole rest.
  const int32_t at = text_.FindOneOf(kScriptBlanks);
  if (at < 0) {
    text_.Clear();
    return;
  }
  text_.Remove(at + 1);
  text_.Trim();
}

// Moves on until text_ begins with something other than blanks or a comment, reading further lines
// if needed. That is why a body may stand on a line after its if, else or loop. Text already there
// is kept.
ResultCode CScriptInterpreter::SkipToStatement() {
  text_.Trim();
  if (text_.StartsWith(u"//")) text_.Clear();
  while (text_.IsEmpty()) {
    if (const ResultCode code = ReadLine(); code != kResultSuccess) return code;
    text_.Trim();
    if (text_.StartsWith(u"//")) {
      text_.Clear();
    } else if (text_.StartsWith(u"/*")) {
      text_.Remove(2);
      text_.Trim();
      if (const ResultCode code = SkipBlockComment(); code != kResultSuccess) return code;
    }
  }
  return kResultSuccess;
}

ResultCode CScriptInterpreter::SkipBlockComment() {
  // Noted at the start, so that an unclosed comment is reported with the line on which it opened.
  const vCString lineText = manager_->line.copy;
  const int32_t lineNumber = manager_->line.number;
  for (;;) {
    // Lines that begin with "//" are dropped whole: a "*/" on one of them
    // does not end the comment.
    text_.Trim();
    if (text_.StartsWith(u"//")) text_.Clear();
    while (text_.IsEmpty()) {
      // The state is taken before the read, so whatever the read does to it has no influence on
      // the decision to report.
      const bool playing = manager_->GetState() == kScriptPlaying;
      const ResultCode code = ReadLine();
      if (code == kResultCancelled && playing)
        return ReportErrorAt(u"Comment block '/*' not closed with '*/'", lineNumber, lineText);
      if (code != kResultSuccess) return code;
      text_.Trim();
      if (text_.StartsWith(u"//")) text_.Clear();
    }
    const int32_t end = text_.Find(u"*/");
    if (end >= 0) {
      text_.Remove(end + 2);
      text_.Trim();
      return kResultSuccess;
    }
    text_.Clear();
  }
}

// Passes over a block by counting braces. After an opening brace, "a; { b; } } c;" takes the depth
// from 1 to 2, back to 1 and to 0, and leaves "c;". With braceConsumed false, the "{" is still to
// be found and taken here.
ResultCode CScriptInterpreter::SkipBlock(bool braceConsumed) {
  const vCString lineText = manager_->line.copy;
  const int32_t lineNumber = manager_->line.number;
  if (!braceConsumed) {
    if (const ResultCode code = SkipToStatement(); code != kResultSuccess) return code;
    if (!text_.Take(u"{")) return kResultBadParameter;
  }
  int32_t depth = 1;
  while (depth > 0) {
    const ResultCode reached = SkipToStatement();
    if ((reached != kResultSuccess && reached != kResultHandled) || text_.IsEmpty())
      return ReportErrorAt(u"Block '{' not closed with '}'", lineNumber, lineText);
    int32_t i = 0;
    while (i < text_.Length()) {
      const char16_t c = text_.At(i);
      if (IsQuote(c)) {
        // Braces in quotes do not count; an escaped mark does not close.
        const int32_t close = QuotationEnd(text_, i);
        if (close < 0) break;
        i = close + 1;
        continue;
      }
      if (c == u'/' && text_.At(i + 1) == u'/') break;
      if (c == u'/' && text_.At(i + 1) == u'*') {
        // The comment may end on a later line, so the scan starts again at the front of the new
        // text. The depth is kept.
        text_.Remove(i + 2);
        if (const ResultCode code = SkipBlockComment(); code != kResultSuccess) return code;
        i = 0;
        continue;
      }
      if (c == u'{') ++depth;
      if (c == u'}' && --depth == 0) {
        text_.Remove(i + 1);
        text_.Trim();
        return kResultSuccess;
      }
      ++i;
    }
    text_.Clear();
  }
  return kResultSuccess;
}

// Passes over one statement, up to and including its ";". With parenthesisMode it also stops
// before a ")" that closes nothing opened here, which is how the parts of a for are told from the
// end of its brackets: "i = f(i)) Inc();" leaves ") Inc();".
ResultCode CScriptInterpreter::SkipStatement(bool parenthesisMode) {
  const vCString lineText = manager_->line.copy;
  const int32_t lineNumber = manager_->line.number;
  const bool playing = manager_->GetState() == kScriptPlaying;
  if (const ResultCode code = SkipToStatement(); code != kResultSuccess) {
    if (code == kResultCancelled && playing)
      return ReportErrorAt(u"I couldn't do anything with this", lineNumber, lineText);
    return code;
  }
  int32_t depth = 0;
  int32_t i = 0;
  while (i < text_.Length()) {
    const char16_t c = text_.At(i);
    if (c == u';') {
      text_.Remove(i + 1);
      text_.Trim();
      return kResultSuccess;
    }
    if (parenthesisMode && c == u'(') ++depth;
    if (parenthesisMode && c == u')') {
      if (depth == 0) {
        text_.Remove(i);
        return kResultSuccess;
      }
      --depth;
    }
    if (c == u'{') {
      // The "{" stays at the front because SkipBlock(false) takes it itself. The statement then
      // ends with the block's "}", without a ";".
      text_.Remove(i);
      return SkipBlock(false);
    }
    if (IsQuote(c)) {
      const int32_t close = QuotationEnd(text_, i);
      if (close < 0) break;
      i = close + 1;
      continue;
    }
    if (c == u'/' && text_.At(i + 1) == u'/') break;
    if (c == u'/' && text_.At(i + 1) == u'*') {
      text_.Remove(i + 2);
      if (const ResultCode code = SkipBlockComment(); code != kResultSuccess) return code;
      i = 0;
      continue;
    }
    ++i;
  }
  // A statement without ";" ends with its line.
  text_.Clear();
  return kResultSuccess;
}

// ---- the language ----

CScriptInterpreter* CTintoraScriptLanguage::InterpreterOf(CScriptManager* manager) {
  // The interpreter is made at first use and kept in the manager, so scopes, functions and globals
  // last from one step to the next.
  if (manager->languageState == nullptr) manager->languageState = new CScriptInterpreter(manager);
  return static_cast<CScriptInterpreter*>(manager->languageState);
}

CScriptLanguageState* CTintoraScriptLanguage::MakeState(CScriptManager* manager) {
  return new CScriptInterpreter(manager);
}

ResultCode CTintoraScriptLanguage::StepStatement(CScriptManager* manager) {
  CScriptInterpreter* interpreter = InterpreterOf(manager);
  if (interpreter == nullptr) return kResultOutOfMemory;
  return interpreter->Step();
}

// Evaluates one expression for code outside the interpreter, in the scope that is open at the
// moment. The value is copied into `out`, and the temporary variable goes with its holder.
ResultCode CTintoraScriptLanguage::EvaluateExpression(CScriptManager* manager, vCString& text, ScriptFieldValue* out) {
  CScriptInterpreter* interpreter = InterpreterOf(manager);
  if (interpreter == nullptr) return kResultOutOfMemory;
  ScriptText reading(std::move(text));
  EvalResultHolder value;
  const ResultCode code = ParseExpression(interpreter->Context(), value.Slot(), reading);
  // The unread rest is handed back before the result is checked, so the caller gets its text back
  // after a failure too.
  text = reading.Release();
  if (code != kResultSuccess) return code;
  const CScriptVariable* v = value.Get();
  if (v == nullptr) return kResultBadParameter;
  out->kind = v->kind;
  switch (v->kind) {
    case kScriptReal: out->real = static_cast<const CScriptVarDef::CRealVariable*>(v)->value; return kResultSuccess;
    case kScriptInt: out->integer = static_cast<const CScriptVarDef::CIntVariable*>(v)->value; return kResultSuccess;
    // Flags and integers share one field; `kind` tells them apart.
    case kScriptFlag: out->integer = static_cast<const CScriptVarDef::CFlagVariable*>(v)->value; return kResultSuccess;
    case kScriptString: out->text = static_cast<const CScriptVarDef::CStringVariable*>(v)->value; return kResultSuccess;
    // Arrays and files have no field to go to, so the kind is cleared and the value refused.
    default: out->kind = 0; return kResultBadParameter;
  }
}

ResultCode CTintoraScriptLanguage::PushScope(CScriptManager* manager, const vCString& name) {
  CScriptInterpreter* interpreter = InterpreterOf(manager);
  return interpreter != nullptr ? interpreter->PushScope(name) : kResultOutOfMemory;
}

ResultCode CTintoraScriptLanguage::EndBlock(CScriptManager* manager) {
  CScriptInterpreter* interpreter = InterpreterOf(manager);
  return interpreter != nullptr ? interpreter->EndBlock() : kResultOutOfMemory;
}

ResultCode CTintoraScriptLanguage::EndIncludedFile(CScriptManager* manager) {
  CScriptInterpreter* interpreter = InterpreterOf(manager);
  return interpreter != nullptr ? interpreter->EndIncludedFile() : kResultOutOfMemory;
}

namespace {
CTintoraScriptLanguage g_tintoraLanguage;
}  // namespace

// Registers a static object that keeps no state for a single script: each method finds the
// interpreter through the manager it is given. The input pane's answers are installed along with
// it.
void InstallScriptLanguage() {
  SetScriptLanguage(&g_tintoraLanguage);
  InstallScriptInputAnswers();
}
