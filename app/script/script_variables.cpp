/*
 * Creates, names, finds and destroys the variables and functions of a script, and supplies the
 * answers for operations a kind does not have. A declaration reads its name from the text, makes
 * an object of the right kind and adds it to a list sorted by name, which owns it from then on;
 * only afterwards is an initial value applied. Lookup goes through the globals or through the
 * scopes of the running call, depending on the name. Contexts own their scopes, but two contexts
 * can hold the same scope during a call, so clearing a program state gathers the scopes before it
 * deletes them.
 */
#include "app/script/script_variables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/script/script_text.h"
#include "framework/core/file_stream.h"
#include "framework/core/path.h"

namespace {

constexpr const char16_t* kGlobalPrefix = u"global_";

// The match respects case, and the bare prefix with nothing behind it counts too. A name shorter
// than the prefix is refused before its end is passed.
bool HasGlobalPrefix(const vCString& name) {
  const char16_t* prefix = kGlobalPrefix;
  for (int32_t i = 0; prefix[i] != 0; ++i) {
    if (i >= name.GetLength() || name[i] != prefix[i]) return false;
  }
  return true;
}

// The dictionaries' key functions: the key is the address of a pointer to a
// named thing, as the elements are.
template <typename T>
int32_t CompareNamedKeys(const void* key, T* const* element, uintptr_t /*context*/) {
  // Only the name of the key object is read, so Find can search with a probe that has nothing else
  // filled in.
  const T* wanted = *static_cast<T* const*>(key);
  // The dictionary's contract: negative when the key sorts after the element.
  return CompareScriptNames((*element)->name, wanted->name);
}

// Two ranges, because 5 is no kind and 0 is only a function's result type.
bool IsDeclarableKind(int32_t kind) {
  return (kind >= kScriptReal && kind <= kScriptFlag) || (kind >= kScriptFile && kind <= kScriptFlagArray);
}

// The name at the text's start: up to the first delimiter, or all of it.
int32_t NameLength(const ScriptText& text) {
  // A text that opens with a delimiter gives 0, which the callers treat as having no name. The
  // length test is needed to stop the loop, since the 0 that At gives past the end is not a
  // delimiter.
  int32_t n = 0;
  while (n < text.Length() && !IsScriptDelimiter(text.At(n))) ++n;
  return n;
}

}  // namespace

bool IsScriptDelimiter(char16_t c) {
  for (const char16_t* d = kScriptDelimiters; *d != 0; ++d)
    if (*d == c) return true;
  return false;
}

// Casting a double outside the target's range is undefined in C++, so NaN and both limits are
// dealt with before the cast. 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
int32_t SaturatingInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Negative values are held to 0 and do not wrap: -1 gives 0, not 4294967295.
uint32_t SaturatingUnsigned(double value) {
  if (std::isnan(value) || value <= 0.0) return 0;
  if (value >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

// The sort order of the variable and function lists, so a change here affects how they are
// searched. "Z" comes before "a", and "ab" before "abc" because the shorter name wins when the
// common part is equal.
int32_t CompareScriptNames(const vCString& a, const vCString& b) {
  const int32_t n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t x = a[i];
    const uint16_t y = b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.GetLength() == b.GetLength()) return 0;
  return a.GetLength() < b.GetLength() ? -1 : 1;
}

// ---- the base and the kinds without operations of their own yet ----

CScriptVariable* CScriptVarDef::CVariable::Clone() const { return new CVariable(*this); }

CScriptVariable* CScriptVarDef::CVariable::ApplyBinaryOperator(int32_t, const CVariable*) { return nullptr; }

ResultCode CScriptVarDef::CVariable::AssignFromInitializer(const ScriptEvalContext&, ScriptText&) {
  return kResultSuccess;
}

// Strings, flags, files and whole arrays inherit this refusal; only the real and int kinds replace
// it.
ResultCode CScriptVarDef::CVariable::Increment() { return kResultBadParameter; }
ResultCode CScriptVarDef::CVariable::Decrement() { return kResultBadParameter; }

// Pairs of a sign cancel out, so "--x" is accepted and leaves the value alone while "-x" is
// refused for a kind without its own version.
ResultCode CScriptVarDef::CVariable::ApplyUnaryOperators(const ScriptPrefixes& prefixes) {
  return prefixes.negateOdd != 0 || prefixes.notOdd != 0 || prefixes.complementOdd != 0 ? kResultBadParameter
                                                                                          : kResultSuccess;
}

ResultCode CScriptVarDef::CVariable::CallMethod(const ScriptEvalContext&, CVariable** result, ScriptText&) {
  // Clearing the slot lets the caller release it without looking at the code first.
  if (result != nullptr) *result = nullptr;
  return kResultBadParameter;
}

ResultCode CScriptVarDef::CVariable::AssignElement(const ScriptEvalContext&, uint32_t, ScriptText&) {
  return kResultBadParameter;
}

ResultCode CScriptVarDef::CVariable::GetElement(CVariable** result, uint32_t) {
  if (result != nullptr) *result = nullptr;
  return kResultBadParameter;
}

// The constructor takes only the value, so the name has to be copied separately.
CScriptVariable* CScriptVarDef::CStringVariable::Clone() const {
  CStringVariable* copy = new CStringVariable(value);
  if (copy != nullptr) copy->name = name;
  return copy;
}

CScriptVarDef::CFileVariable::~CFileVariable() {
  // A variable that shares its objects leaves them to the owner, which therefore has to outlive
  // it.
  if (owns == 0) return;
  delete file;
  delete path;
}

// Both new objects exist before the old ones are deleted, so a failure leaves the variable as it
// was. A variable that was sharing lets go of the shared pair without deleting it and owns the new
// one.
ResultCode CScriptVarDef::CFileVariable::CreateFileObjects() {
  vCFile* newFile = new vCFile();
  vCFRef* newPath = new vCFRef();
  if (newFile == nullptr || newPath == nullptr) {
    delete newFile;
    delete newPath;
    return kResultCreateFailed;
  }
  if (owns != 0) {
    delete file;
    delete path;
  }
  file = newFile;
  path = newPath;
  owns = 1;
  return kResultSuccess;
}

CScriptVariable* CScriptVarDef::CFileVariable::Clone() const { return new CFileVariable(file, path); }

namespace {

template <typename T>
bool InElements(const vCArray<T>& elements, uint32_t index) {
  // The index is unsigned, so a script's -1 arrives as 4294967295 and fails this one comparison;
  // no separate test for negative values is needed.
  return index < static_cast<uint32_t>(elements.count);
}

}  // namespace

// The result is an unnamed copy that the caller deletes; changing it does not change the array.
CScriptVariable* CScriptVarDef::CRealArrayVariable::NewElementVariable(uint32_t index) const {
  return InElements(elements, index) ? new CRealVariable(elements.data[index]) : nullptr;
}
CScriptVariable* CScriptVarDef::CIntArrayVariable::NewElementVariable(uint32_t index) const {
  return InElements(elements, index) ? new CIntVariable(elements.data[index]) : nullptr;
}
CScriptVariable* CScriptVarDef::CStringArrayVariable::NewElementVariable(uint32_t index) const {
  return InElements(elements, index) ? new CStringVariable(elements.data[index]) : nullptr;
}
CScriptVariable* CScriptVarDef::CFlagArrayVariable::NewElementVariable(uint32_t index) const {
  return InElements(elements, index) ? new CFlagVariable(elements.data[index]) : nullptr;
}

CScriptVariable* CScriptVarDef::NewVariable(int32_t kind) {
  switch (kind) {
    case kScriptReal: return new CRealVariable();
    case kScriptInt: return new CIntVariable();
    case kScriptString: return new CStringVariable();
    case kScriptFlag: return new CFlagVariable();
    case kScriptFile: return new CFileVariable();
    case kScriptRealArray: return new CRealArrayVariable();
    case kScriptIntArray: return new CIntArrayVariable();
    case kScriptStringArray: return new CStringArrayVariable();
    case kScriptFlagArray: return new CFlagArrayVariable();
    default: return nullptr;
  }
}

// ---- scopes ----

CScriptVarList::CScriptVarList() { SetKeyFunction(&CompareNamedKeys<CScriptVariable>, 0); }

CScriptVarList::~CScriptVarList() { Clear(); }

// The probe lives on the stack and is never added to the list. The variable returned still belongs
// to the list and must not be deleted by the caller.
CScriptVariable* CScriptVarList::Find(const vCString& name) const {
  CScriptVariable probe(kScriptVoid);
  probe.name = name;
  CScriptVariable* key = &probe;
  const int32_t index = FindKey(&key);
  return index >= 0 ? data[index] : nullptr;
}

void CScriptVarList::Clear() {
  // The list holds plain pointers, so the variables are deleted before the storage is given up.
  // redeclare and blockKind are not touched here.
  for (int32_t i = 0; i < count; ++i) delete data[i];
  Free();
  word = 0;
  marker = kMarkerNone;
  resumePosition = 0;
  resumeLine = 0;
  scopeName.Free();
}

// With kind int and the text "n = 3", the name "n" is cut off and "= 3" remains for the
// initializer. The name is consumed even when the declaration fails later.
ResultCode CScriptVarList::DeclareVariable(const ScriptEvalContext& context, int32_t kind, ScriptText& text,
                                           CScriptVariable* initial) {
  const int32_t length = NameLength(text);
  if (length == 0) return kResultBadParameter;
  const vCString name = text.Peek(length);
  text.Remove(length);
  text.Trim();

  CScriptVariable* made = nullptr;
  if (kind == kScriptFile && initial != nullptr && initial->kind == kScriptFile) {
    auto* source = static_cast<CScriptVarDef::CFileVariable*>(initial);
    made = new CScriptVarDef::CFileVariable(source->file, source->path);
    if (made == nullptr) return kResultOutOfMemory;
  } else {
    if (!IsDeclarableKind(kind)) return kResultBadParameter;
    made = CScriptVarDef::NewVariable(kind);
    if (made == nullptr) return kResultOutOfMemory;
    if (kind == kScriptFile) {
      const ResultCode created = static_cast<CScriptVarDef::CFileVariable*>(made)->CreateFileObjects();
      if (created != kResultSuccess) {
        delete made;
        return created;
      }
    }
  }
  made->name = name;

  CScriptVariable* target = made;
  // A failed AddKey leaves the new object with this function, which deletes it. With redeclare set
  // the variable already there becomes the target and keeps its kind; if Find has nothing either,
  // the failure was not a taken name.
  if (AddKey(made) != kResultSuccess) {
    delete made;
    target = redeclare != 0 ? Find(name) : nullptr;
    if (target == nullptr) return kResultOutOfMemory;
  }
  // An initializer in the text goes before the value passed in, which is then ignored. The
  // variable is already in the list, so it stays declared even when the initializer fails.
  if (text.Front() == u'=') return target->AssignFromInitializer(context, text);
  if (initial != nullptr) {
    CScriptVariable* result = target->ApplyBinaryOperator(kScriptOpAssign, initial);
    // Assignment answers the left variable itself, so getting the target back means success and it
    // must not be deleted. Any other answer is a failure, and deleting it is harmless when it is
    // null.
    if (result == target) return kResultSuccess;
    delete result;
    return kResultBadParameter;
  }
  return kResultSuccess;
}

CScriptFuncList::CScriptFuncList() {
  SetKeyFunction(&CompareNamedKeys<CScriptVarDef::CFunction>, 0);
}

CScriptFuncList::~CScriptFuncList() { Clear(); }

void CScriptFuncList::Clear() {
  for (int32_t i = 0; i < count; ++i) delete data[i];
  Free();
}

CScriptVarDef::CFunction* CScriptFuncList::Find(const vCString& name) const {
  CScriptVarDef::CFunction probe;
  probe.name = name;
  CScriptVarDef::CFunction* key = &probe;
  const int32_t index = FindKey(&key);
  return index >= 0 ? data[index] : nullptr;
}

// The text is only looked at, not consumed, so the caller can still read it as something else. "f
// (int a)" registers "f", while "n = 3" stops at the "=" and is no definition.
ResultCode CScriptFuncList::Define(int32_t returnKind, const ScriptText& text, int64_t position, int32_t line) {
  const int32_t length = NameLength(text);
  if (length >= text.Length() || length == 0) return kResultHandled;
  int32_t at = length;
  while (text.At(at) == u' ' || text.At(at) == u'\t') ++at;
  if (text.At(at) != u'(') return kResultHandled;
  auto* function = new CScriptVarDef::CFunction();
  if (function == nullptr) return kResultOutOfMemory;
  function->name = text.Peek(length);
  function->position = position;
  function->line = line;
  function->returnKind = returnKind;
  // A second function of the same name is refused and the first one stays; the list did not take
  // the new object, so it is deleted here.
  if (AddKey(function) != kResultSuccess) {
    delete function;
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

CScriptVariable* LookupVariable(const vCString& name, const ScriptEvalContext& context) {
  // A name with the prefix ends its search here, so a variable of that name in a local scope is
  // never found.
  if (HasGlobalPrefix(name)) return context.globals != nullptr ? context.globals->Find(name) : nullptr;
  if (context.scope != nullptr) {
    if (CScriptVariable* found = context.scope->Find(name)) return found;
  }
  if (context.stack != nullptr) {
    // Index 0 is the oldest scope, so among the saved scopes an older variable hides a newer one
    // of the same name. The current scope has already been tried.
    for (int32_t i = 0; i < context.stack->count; ++i) {
      if (CScriptVariable* found = context.stack->data[i]->Find(name)) return found;
    }
  }
  return nullptr;
}

// ---- contexts and program states ----

ScriptExecContext::ScriptExecContext() : current(new CScriptVarList()) {}

ScriptExecContext::~ScriptExecContext() {
  // The current scope must not also stand in scopes here, or it would be deleted twice.
  for (int32_t i = 0; i < scopes.count; ++i) delete scopes.data[i];
  scopes.Free();
  delete current;
}

void ScriptExecContext::Clear() {
  for (int32_t i = 0; i < scopes.count; ++i) delete scopes.data[i];
  scopes.Free();
  if (current == nullptr) current = new CScriptVarList();
  if (current != nullptr) {
    // The current scope is emptied and kept, so pointers to the list itself remain valid, though
    // not those to its variables. blockKind needs its own reset because the list's Clear leaves
    // it.
    current->Clear();
    current->blockKind = 0;
  }
  lineNumber = 0;
  returnSlot = nullptr;
  callerText.Free();
}

ScriptProgramState::~ScriptProgramState() { Clear(); }

void ScriptProgramState::Clear() {
  // A call's parameter scope is shared by the frame it started from and the
  // call's own scopes: every record is collected once and deleted once.
  vCArray<CScriptVarList*> all;
  auto collect = [&all](CScriptVarList* scope) {
    if (scope != nullptr) (void)all.Add(scope);
  };
  for (int32_t i = 0; i < frames.count; ++i) {
    ScriptExecContext* frame = frames.data[i];
    collect(frame->current);
    for (int32_t j = 0; j < frame->scopes.count; ++j) collect(frame->scopes.data[j]);
    // Emptying the frame's array and its current pointer first keeps the frame's destructor from
    // deleting scopes that have just been collected.
    frame->scopes.Free();
    frame->current = nullptr;
    delete frame;
  }
  frames.Free();
  for (int32_t j = 0; j < context.scopes.count; ++j) collect(context.scopes.data[j]);
  context.scopes.Free();
  // Sorting by address puts equal pointers side by side, so comparing with the neighbour before is
  // enough: B, A, B becomes A, B, B and the last is skipped.
  std::sort(all.data, all.data + all.count);
  for (int32_t i = 0; i < all.count; ++i) {
    if (i > 0 && all.data[i] == all.data[i - 1]) continue;
    // The current scope may also have been collected from a frame. It is spared because
    // context.Clear below still uses it and keeps it.
    if (all.data[i] != context.current) delete all.data[i];
  }
  all.Free();
  context.Clear();
  functions.Clear();
}

namespace {

// Only the pointer, count and capacity change sides; no element is copied, so pointers to elements
// stay valid.
template <typename T>
void SwapArrays(vCArray<T>& a, vCArray<T>& b) {
  std::swap(a.data, b.data);
  std::swap(a.count, b.count);
  std::swap(a.capacity, b.capacity);
}

}  // namespace

// Each field is traded by name, so a field added to ScriptExecContext or ScriptProgramState needs
// a line here or it stays with the wrong script. The function lists' key functions need no swap,
// as both constructors set the same one.
void SwapProgramStates(ScriptProgramState& a, ScriptProgramState& b) {
  SwapArrays(a.frames, b.frames);
  SwapArrays(a.functions, b.functions);
  ScriptExecContext& x = a.context;
  ScriptExecContext& y = b.context;
  std::swap(x.lineNumber, y.lineNumber);
  SwapArrays(x.scopes, y.scopes);
  std::swap(x.returnSlot, y.returnSlot);
  std::swap(x.callerText, y.callerText);
  std::swap(x.callerOffset, y.callerOffset);
  std::swap(x.callerCopy, y.callerCopy);
  std::swap(x.current, y.current);
}
