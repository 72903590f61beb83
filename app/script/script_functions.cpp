// Script functions and included script files. Both run straight from the
// file's text: a call seeks the file to the function's parameter list and
// comes back to the line after the call; an include saves the whole
// program state and reads another file from its start.
#include <string>

#include "app/script/script_interpreter.h"
#include "app/script/script_methods.h"
#include "framework/core/app_services.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"
#include "platform/input_state.h"

namespace {

constexpr uint32_t kVirtualKeyEscape = 0x1B;

struct ParameterKeyword {
  const char16_t* text;
  int32_t kind;
};
constexpr ParameterKeyword kParameterKeywords[] = {
    {u"string ", kScriptString},          {u"real ", kScriptReal},           {u"int ", kScriptInt},
    {u"flag ", kScriptFlag},              {u"stringarray ", kScriptStringArray}, {u"realarray ", kScriptRealArray},
    {u"intarray ", kScriptIntArray},      {u"flagarray ", kScriptFlagArray}, {u"file ", kScriptFile},
};

void FreeArguments(vCArray<CScriptVariable*>& arguments) {
  for (int32_t i = 0; i < arguments.count; ++i) delete arguments.data[i];
  arguments.Free();
}

bool IsAbsolute(const vCString& path) {
  return path.GetLength() > 0 && (path[0] == u'\\' || path[0] == u'/' || (path.GetLength() > 1 && path[1] == u':'));
}

}  // namespace


// ---- calls ----

ResultCode CScriptInterpreter::CallUserFunction(CScriptVarDef::CFunction* function,
                                                vCArray<CScriptVariable*>& arguments) {
  if (function == nullptr || manager_->scriptFile == nullptr) {
    FreeArguments(arguments);
    return kResultBadParameter;
  }
  const int32_t callingLine = manager_->line.number;
  const int64_t callingOffset = manager_->line.offset;
  const vCString callingCopy = manager_->line.copy;
  const int64_t returnPosition = manager_->scriptFile->GetPosition();
  auto backToCaller = [&] { manager_->line.number = callingLine; };

  if (const ResultCode sought = manager_->scriptFile->Seek(function->position); sought != kResultSuccess) {
    FreeArguments(arguments);
    return sought;
  }
  manager_->line.number = function->line - 1;
  program.context.callerText = text_.ToString();
  program.context.callerOffset = callingOffset;
  program.context.callerCopy = callingCopy;
  text_.Clear();
  if (const ResultCode read = ReadLine(); read != kResultSuccess) {
    FreeArguments(arguments);
    backToCaller();
    return read;
  }
  if (!text_.Take(u"(")) {
    FreeArguments(arguments);
    backToCaller();
    return kResultBadParameter;
  }
  if (const ResultCode pushed = PushScope(vCString()); pushed != kResultSuccess) {
    FreeArguments(arguments);
    backToCaller();
    return pushed;
  }
  auto fail = [&] {
    FreeArguments(arguments);
    PopScope();
    backToCaller();
    return kResultBadParameter;
  };
  for (int32_t index = 0; text_.Front() != u')'; ++index) {
    if (index >= arguments.count) return fail();
    int32_t kind = -1;
    for (const ParameterKeyword& keyword : kParameterKeywords) {
      if (text_.StartsWith(keyword.text)) {
        text_.Remove(static_cast<int32_t>(std::char_traits<char16_t>::length(keyword.text)));
        text_.Trim();
        kind = keyword.kind;
        break;
      }
    }
    if (kind < 0) return fail();
    // The parameter takes a copy of the argument's value; the arguments go
    // with the call.
    if (DeclareVariable(kind, text_, arguments.data[index]) != kResultSuccess) return fail();
    text_.Trim();
    if (text_.Take(u",") && text_.IsEmpty()) return fail();
    if (text_.IsEmpty()) return fail();
  }
  FreeArguments(arguments);
  text_.Remove(1);
  text_.Trim();
  SetResumePosition(returnPosition, callingLine);
  if (const ResultCode reached = SkipToStatement(); reached != kResultSuccess) {
    PopScope();
    backToCaller();
    return reached;
  }
  if (!text_.Take(u"{")) {
    PopScope();
    backToCaller();
    return kResultBadParameter;
  }
  if (const ResultCode pushed = PushCallFrame(); pushed != kResultSuccess) {
    PopScope();
    backToCaller();
    return pushed;
  }
  Scope()->marker = kMarkerCall;
  return PushScope(vCString());
}

void CScriptInterpreter::RestoreCallerLine() {
  text_.Assign(program.context.callerText);
  program.context.callerText.Free();
  manager_->line.offset = program.context.callerOffset;
  manager_->line.copy = program.context.callerCopy;
  program.context.callerCopy.Free();
}

ResultCode CScriptInterpreter::RunFunctionToReturn(CScriptVariable** out) {
  if (out == nullptr) return kResultBadParameter;
  *out = nullptr;
  const ResultCode code = RunCallToEnd(out);
  if (code != kResultSuccess) return code;
  return *out != nullptr ? kResultSuccess : kResultBadParameter;
}

ResultCode CScriptInterpreter::RunCallToEnd() {
  CScriptVariable* value = nullptr;
  const ResultCode code = RunCallToEnd(&value);
  delete value;
  return code;
}

ResultCode CScriptInterpreter::RunCallToEnd(CScriptVariable** out) {
  // The call's frame: the function has returned once it is gone.
  const int32_t depth = program.frames.count;
  program.context.returnSlot = out;
  if (valueCalls_ == 0) valueCallStatements_ = 0;
  ++valueCalls_;
  // The statements below run on the manager's line, as the playback step
  // runs them; what the manager held there is its own again afterwards.
  vCString held = std::move(manager_->line.text);
  manager_->line.text = text_.Release();
  auto stopWith = [this](ResultCode code) {
    // A failure pauses a playing script; a script that has ended, stopped
    // or waits keeps its state.
    if (manager_->GetState() == kScriptPlaying) manager_->SetState(kScriptPlayingPaused);
    return code;
  };
  ResultCode code = kResultSuccess;
  for (;;) {
    if (program.frames.count < depth) break;  // returned
    if (program.frames.count == depth && Scope()->marker == kMarkerCall) {
      // The body's "}" came first: no value.
      PopCallFrame();
      int64_t position = 0;
      int32_t line = 0;
      GetResumePosition(&position, &line);
      manager_->line.text = vCString();
      text_.Clear();
      RestoreCallerLine();
      PopScope();
      manager_->line.number = line;
      manager_->line.text = text_.Release();
      break;
    }
    if (manager_->GetState() != kScriptPlaying) {
      code = kResultCancelled;
      break;
    }
    if (plat::IsAsyncKeyDown(kVirtualKeyEscape) || ++valueCallStatements_ > valueCallStatementLimit) {
      // Held Escape, or a function that would never come back: the script
      // is stopped rather than the program held.
      if (!plat::IsAsyncKeyDown(kVirtualKeyEscape))
        manager_->ReportScriptError(vCString(u"The function called inside an expression does not come back."));
      (void)manager_->Stop();
      code = kResultCancelled;
      break;
    }
    if (manager_->line.text.IsEmpty()) {
      const ResultCode read = manager_->ReadNextLine();
      if (read != kResultSuccess) {
        code = stopWith(read);
        break;
      }
    }
    // As the playback step: 0 and 2 go on, 4 was reported (the state
    // says whether the script goes on), anything else stops it.
    const ResultCode step = Step();
    if (step != kResultSuccess && step != kResultHandled && step != kResultCancelled) {
      manager_->ReportScriptError(vCString());
      (void)manager_->Stop();
      code = kResultCancelled;
      break;
    }
  }
  --valueCalls_;
  text_.Assign(std::move(manager_->line.text));
  manager_->line.text = std::move(held);
  return code;
}

// ---- includes ----

vCString CScriptInterpreter::ConfinedScriptPath(const vCString& path) const {
  vCString full = path;
  full.ReplaceChar(u'/', u'\\');
  if (!IsAbsolute(full)) {
    if (manager_->scriptPath == nullptr) return vCString();
    full = manager_->scriptPath->GetFolder() + full;
  }
  for (int32_t i = includes_.count - 1; i >= -1; --i) {
    // The folder of the script played and of every file that includes.
    const vCFRef* owner = i < 0 ? manager_->scriptPath : includes_.data[i]->path;
    if (owner != nullptr && ScriptPathIsBelow(full, owner->GetFolder())) return full;
  }
  vCString scripts;
  if (GetScriptManagerServices()->GetScriptsFolder(&scripts) == kResultSuccess && ScriptPathIsBelow(full, scripts)) return full;
  return vCString();
}

ResultCode CScriptInterpreter::IncludeScriptFile(const vCString& path) {
  if (includes_.count >= kIncludeLimit) {
    ShowMessageBox(vCString(u"File Stack overflow"), vCString(u"Message"));
    return kResultFileReadWriteError;
  }
  const vCString full = ConfinedScriptPath(path);
  if (full.IsEmpty()) {
    manager_->ReportScriptError(path + vCString(u" : A script may include only script files of its own folders."));
    return kResultCancelled;
  }
  auto* newPath = new vCFRef(full);
  auto* newFile = new vCFile();
  if (newPath == nullptr || newFile == nullptr) {
    delete newPath;
    delete newFile;
    return kResultCreateFailed;
  }
  if (const ResultCode opened = newFile->Open(newPath, kFileAccessRead); opened != kResultSuccess) {
    delete newFile;
    delete newPath;
    manager_->ReportScriptError(full + vCString(u" : The included script file cannot be opened."));
    return kResultCancelled;
  }
  auto* saved = new SavedInclude();
  if (saved == nullptr || includes_.Add(saved) != kResultSuccess) {
    delete saved;
    delete newFile;
    delete newPath;
    return kResultOutOfMemory;
  }
  // The includer goes on with what follows the include statement.
  saved->resumePosition = BytePosition();
  saved->resumeLine = manager_->line.number;
  saved->file = manager_->scriptFile;
  saved->path = manager_->scriptPath;
  saved->block = manager_->block;
  SwapProgramStates(saved->program, program);
  program.Clear();
  text_.Clear();
  manager_->scriptFile = newFile;
  manager_->scriptPath = newPath;
  manager_->block = ScriptBlockState();
  manager_->line.number = 0;
  manager_->include.depth = includes_.count;
  manager_->include.returnOffset = saved->resumePosition;
  manager_->include.returnLine = saved->resumeLine;
  return kResultSuccess;
}

ResultCode CScriptInterpreter::EndIncludedFile() {
  if (includes_.count == 0) return kResultSuccess;
  SavedInclude* saved = includes_.data[includes_.count - 1];
  includes_.RemoveAt(includes_.count - 1);
  if (manager_->scriptFile != nullptr) (void)manager_->scriptFile->Close();
  delete manager_->scriptFile;
  delete manager_->scriptPath;
  manager_->scriptFile = saved->file;
  manager_->scriptPath = saved->path;
  manager_->block = saved->block;
  // The included file's functions and locals go; its globals stay.
  SwapProgramStates(saved->program, program);
  text_.Clear();
  manager_->include.depth = includes_.count;
  manager_->include.returnOffset = saved->resumePosition;
  manager_->include.returnLine = saved->resumeLine;
  delete saved;
  return kResultSuccess;
}

void CScriptInterpreter::UnwindIncludes() {
  if (includes_.count == 0) return;
  // A manager that let its script go has closed the innermost file; the
  // includers' are ours to close.
  const bool keep = manager_->scriptPath != nullptr;
  for (int32_t i = includes_.count - 1; i >= 0; --i) {
    SavedInclude* saved = includes_.data[i];
    if (keep) {
      if (manager_->scriptFile != nullptr) (void)manager_->scriptFile->Close();
      delete manager_->scriptFile;
      delete manager_->scriptPath;
      manager_->scriptFile = saved->file;
      manager_->scriptPath = saved->path;
    } else {
      if (saved->file != nullptr) (void)saved->file->Close();
      delete saved->file;
      delete saved->path;
    }
    delete saved;
  }
  includes_.Free();
  manager_->include = ScriptIncludeState();
  if (keep && manager_->scriptFile != nullptr && manager_->scriptFile->IsOpen()) (void)manager_->scriptFile->Rewind();
}
