#pragma once
// CScriptInterpreter: the statements of a script, run straight from the
// script file's text. One lives beside every script manager that plays (the
// manager owns it as its language state); the playback step hands it the
// manager's current line, and it runs the statement at the line's front and
// consumes it.
//
// Nothing is parsed ahead or kept: a statement is known by its first word,
// run, and cut from the text. Control flow either skips text unrun (a false
// branch, a finished loop, a function's body where it is defined) or seeks
// the script file back to a byte position its scope remembers (a loop's
// statement, the line after a call); the next line read starts there.
//
// A step answers 0 to end the tick's stepping ("Wait:", a declaration, a
// function definition, a return), 2 to go on, 4 when the statement was
// handled (reported, or playback stopped), any other code as the failure
// the playback step reports.
//
// Scopes: the current one and up to 201 saved ones (a push onto a stack that
// holds more than 200 is refused with "Stack overflow"); a scope's marker
// tells the next statement what the last control statement left (see
// ScopeMarker). The current scope's block kind and name are the manager's
// `block` record, so that the manager's readers see the block they are in;
// a saved scope keeps its own.
#include <cstdint>

#include "app/document/script_manager.h"
#include "app/script/script_text.h"
#include "app/script/script_variables.h"

class CScriptInterpreter : public CScriptLanguageState {
 public:
  explicit CScriptInterpreter(CScriptManager* manager);
  ~CScriptInterpreter() override;
  CScriptInterpreter(const CScriptInterpreter&) = delete;
  CScriptInterpreter& operator=(const CScriptInterpreter&) = delete;

  // The session starts afresh: scopes, calls, functions and globals go.
  // Asked for while a statement runs (a statement that stops the playback),
  // it happens once that statement has returned.
  void Reset() override;

  // Runs the statement at the front of the manager's current text.
  ResultCode Step();

  // ---- the statements ----
  ResultCode StepStatement();
  // Closes the current brace block: the saved scope comes back and, when its
  // marker asks for it (a loop, a call), the file goes back to its resume
  // position. 4 after "Unexpected block end. " when nothing is saved.
  ResultCode EndBlock();
  // What follows a type keyword: a function definition or a declaration.
  ResultCode DeclareStatement(int32_t type, CScriptVariable* initial);

  // ---- moving through text unrun ----
  // Makes the text begin with something other than a comment, reading lines.
  ResultCode SkipToStatement();
  // One statement removed: up to its ";", its braced block, or its line's
  // end; in parenthesis mode also up to (not past) an unmatched ")".
  ResultCode SkipStatement(bool parenthesisMode);
  ResultCode SkipBlock(bool braceConsumed);
  ResultCode SkipBlockComment();
  void DropFirstToken();

  // ---- scopes and calls ----
  ResultCode PushScope(const vCString& name);
  void PopScope();
  ResultCode PushCallFrame();
  void PopCallFrame();
  void GetResumePosition(int64_t* position, int32_t* line) const;
  void SetResumePosition(int64_t position, int32_t line);
  CScriptVariable* FindVariable(const vCString& name);
  ResultCode DeclareVariable(int32_t kind, ScriptText& text, CScriptVariable* initial);

  // ---- what the functions, includes and built-ins fill in ----
  // Starts a script function (its body runs in the following steps); the
  // arguments are freed in every case.
  ResultCode CallUserFunction(CScriptVarDef::CFunction* function, vCArray<CScriptVariable*>& arguments);
  // Runs a started function to its return, for an expression.
  ResultCode RunFunctionToReturn(CScriptVariable** out);
  // Runs a started function to its return or its closing brace, its value
  // (if any) freed: for a call that is a loop's one-statement body or its
  // increment, whose loop goes on only once the call is over.
  ResultCode RunCallToEnd();
  // A built-in statement: 0 when the word names none, else its result.
  ResultCode DispatchBuiltinStatement(const vCString& word);
  // The annotations' statements (NoteBox, DismissNoteBox, CanvasHighlight,
  // DismissCanvasHighlight): 0 when the word names none of them, 2 when one
  // ran, 16 or 6 for its malformed arguments.
  ResultCode DispatchAnnotationStatement(const vCString& word);
  // Makes the script file of the path the one read next, its includer's
  // state saved until its end: 16 after "File Stack overflow" (11 open
  // already), 6 for a path outside the script's folders (reported), 5 when
  // the file objects cannot be made, the open's failure.
  ResultCode IncludeScriptFile(const vCString& path);
  // The included file ended: its includer's state and file come back. 0.
  ResultCode EndIncludedFile();
  int32_t IncludeDepth() const { return includes_.count; }
  // The most includes open at once.
  static constexpr int32_t kIncludeLimit = 11;

  // The saved placements and colours of PushState: at most 101.
  static constexpr int32_t kSavedStateLimit = 100;
  int32_t SavedStateCount() const { return savedStates_.count; }

  // Statements a function called for a value may run before it is given up
  // as endless (within one tick, the program answers nobody meanwhile).
  int32_t valueCallStatementLimit = 2000000;

  ScriptEvalContext Context();
  CScriptVarList* Scope() { return program.context.current; }
  ScriptText& Text() { return text_; }
  CScriptManager* Manager() const { return manager_; }

  ScriptProgramState program;
  // The variables named "global_...", shared by every call and included
  // file; a second declaration gives the variable its value again.
  CScriptVarList globals;

 private:
  // Ends the current scope's block kind and name bookkeeping.
  int32_t BlockKind() const { return manager_->block.kind; }
  // The next line of the file into the text.
  ResultCode ReadLine();
  // A manager's reader run on the current text (handed over and back).
  template <typename F>
  ResultCode WithManagerText(F call);
  // The byte position in the script file of the text's front.
  int64_t BytePosition() const;
  ResultCode SeekTo(int64_t position, int32_t line);
  // The interpreter's own reports.
  void ReportError(const char16_t* message);
  ResultCode ReportErrorAt(const char16_t* message, int32_t line, const vCString& lineText);

  ResultCode StepNested();
  ResultCode BlockTag();
  ResultCode DataBlockLine(bool* handled);
  ResultCode CloseBrace();
  ResultCode VariableStatement(CScriptVariable* variable);
  ResultCode CallStatement(CScriptVarDef::CFunction* function);
  ResultCode IfStatement(int32_t entry);
  ResultCode ElseStatement(int32_t entry);
  ResultCode WhileStatement(int32_t entry);
  ResultCode ForStatement(int32_t entry);
  ResultCode LoopBody(bool holds, int32_t loopMarker, int32_t depth);
  // A nested statement of a loop, run whole: a call it started runs to its
  // end before the loop goes on.
  ResultCode StepNestedWhole();
  ResultCode BreakStatement(int32_t marker);
  ResultCode ReturnStatement();
  ResultCode WaitStatement();
  ResultCode RecordedLine();
  // A temporary flag evaluates the condition at the text's front.
  ResultCode Condition(ScriptText& text, int32_t* holds);
  void DoReset();
  // The caller's line back after a call: its rest, where it was read from
  // and its text.
  void RestoreCallerLine();
  // Steps a started function until it has returned or reached its closing
  // brace; what it returned, if anything, is given back in *out.
  ResultCode RunCallToEnd(CScriptVariable** out);
  // Every included file closed; the first includer's file made the
  // manager's again, unless the manager has let its script go.
  void UnwindIncludes();
  // A path of a script's own (resolved against the current script's
  // folder when relative), or empty for one outside its folders.
  vCString ConfinedScriptPath(const vCString& path) const;

  // SetTransScale .. SetColourMetal by their index.
  ResultCode SetStatement(int32_t index);
  // MessageBox .. SampleMouse, the statements other than the setters.
  ResultCode OtherStatement(const vCString& word);
  // A wait asked inside a function run for a value: reported and the
  // playback stopped (4); else 0.
  ResultCode RefuseWaitInValueCall();
  // InputBox: the variables the prompt names with "$$" (6 for an empty or
  // unknown name) asked of the user in the script input pane, the script
  // waiting for it meanwhile (0); without a user interface the playback
  // ends (4).
  ResultCode ShowScriptInputBox(const vCString& prompt);

  struct SavedScriptState {
    ScriptPlaybackTransform transform;
    ColourRecord colour;
    float metallic = 0.0f;
  };
  vCArray<SavedScriptState> savedStates_;

  // An includer waiting for its included file's end.
  struct SavedInclude {
    ScriptProgramState program;
    vCFile* file = nullptr;
    vCFRef* path = nullptr;
    ScriptBlockState block;
    int64_t resumePosition = 0;
    int32_t resumeLine = 0;
  };

  CScriptManager* manager_;
  ScriptText text_;
  int32_t active_ = 0;
  int32_t resetPending_ = 0;
  vCArray<SavedInclude*> includes_;
  // Functions running for a value, and the statements they have run since
  // the outermost of them started.
  int32_t valueCalls_ = 0;
  int32_t valueCallStatements_ = 0;
};

// The script language the program registers: each manager's statements run
// by a CScriptInterpreter of its own.
class CTintoraScriptLanguage final : public CScriptLanguage {
 public:
  CScriptLanguageState* MakeState(CScriptManager* manager) override;
  ResultCode StepStatement(CScriptManager* manager) override;
  ResultCode EvaluateExpression(CScriptManager* manager, vCString& text, ScriptFieldValue* out) override;
  ResultCode PushScope(CScriptManager* manager, const vCString& name) override;
  ResultCode EndBlock(CScriptManager* manager) override;
  ResultCode EndIncludedFile(CScriptManager* manager) override;
  // The manager's interpreter, made when it has none; null without memory.
  static CScriptInterpreter* InterpreterOf(CScriptManager* manager);
};

// Reseeds the generator of Random from the clock (Randomize).
void ReseedScriptRandom();

// Registers the language with every script manager, and its answers to the
// script input pane (script_input_values.cpp); at program start.
void InstallScriptLanguage();
void InstallScriptInputAnswers();
