#pragma once
// The values of the script language: every value a script handles is a typed
// variable object, the named variables a script declares as well as the
// unnamed temporaries that expressions, arguments and built-ins produce.
//
//   kind  keyword        storage                        new value
//   1     "real "        32-bit float                   0.0
//   2     "int "         signed 32-bit, wrapping        0
//   3     "string "      vCString                       empty
//   4     "flag "        0 or 1                         0
//   6     "file "        a file, a path, an owns mark   new objects, owned
//   7-10  "realarray ", "intarray ", "stringarray ", "flagarray "   empty
//
// (5 is no kind; 0 is only the result type "void " of a function.) A
// variable never changes its kind. Operations answer a result code (0, 5 no
// memory, 6 a bad parameter or an operation the kind does not have, 24 an
// object not made) or a new variable the caller owns; the assignment
// operators change the left variable and answer it.
//
// A scope is a CScriptVarList: its variables sorted by name (names compare
// code unit by code unit), with the control marker the statement interpreter
// leaves for the next statement and the file position a loop or a call goes
// back to. The list owns its variables. An execution context holds the
// scopes of one running call; the program state the contexts, the functions
// and the script file.
//
// What the real, int and flag kinds compute is in script_scalars.cpp, the
// string kind's operators and methods in script_strings.cpp, the arrays' in
// script_arrays.cpp, the file kind's methods in script_file_methods.cpp.
#include <cstdint>

#include "framework/core/array.h"
#include "framework/core/cmd_target.h"
#include "framework/core/dictionary.h"
#include "framework/core/result_codes.h"
#include "framework/core/wide_string.h"

class CScriptInterpreter;
class CScriptVarList;
class CScriptFuncList;
class ScriptText;
class vCFile;
class vCFRef;

enum ScriptVariableKind : int32_t {
  kScriptVoid = 0,
  kScriptReal = 1,
  kScriptInt = 2,
  kScriptString = 3,
  kScriptFlag = 4,
  kScriptFile = 6,
  kScriptRealArray = 7,
  kScriptIntArray = 8,
  kScriptStringArray = 9,
  kScriptFlagArray = 10,
};

// The operator codes: 0 to 17 make a new value, 18 to 28 change the left
// variable and answer it, 29 and 30 are the increment and decrement
// statements.
enum ScriptOperator : int32_t {
  kScriptOpNone = -1,
  kScriptOpAdd = 0,
  kScriptOpSubtract = 1,
  kScriptOpMultiply = 2,
  kScriptOpDivide = 3,
  kScriptOpModulo = 4,
  kScriptOpBitAnd = 5,
  kScriptOpBitOr = 6,
  kScriptOpBitXor = 7,
  kScriptOpShiftLeft = 8,
  kScriptOpShiftRight = 9,
  kScriptOpEqual = 10,
  kScriptOpNotEqual = 11,
  kScriptOpGreater = 12,
  kScriptOpLess = 13,
  kScriptOpGreaterEqual = 14,
  kScriptOpLessEqual = 15,
  kScriptOpAnd = 16,
  kScriptOpOr = 17,
  kScriptOpAssign = 18,
  kScriptOpAddAssign = 19,
  kScriptOpSubtractAssign = 20,
  kScriptOpMultiplyAssign = 21,
  kScriptOpDivideAssign = 22,
  kScriptOpModuloAssign = 23,
  kScriptOpBitAndAssign = 24,
  kScriptOpBitOrAssign = 25,
  kScriptOpBitXorAssign = 26,
  kScriptOpShiftLeftAssign = 27,
  kScriptOpShiftRightAssign = 28,
  kScriptOpIncrement = 29,
  kScriptOpDecrement = 30,
};

// The characters that end a name wherever one is read: the four blanks, the
// double quote, the backslash and ( ) < > = - + * / % ? ~ @ # ^ & ! . , ; ' :
// [ ] { }. The vertical bar is not among them.
inline constexpr const char16_t* kScriptDelimiters = u" \t\n\r\"\\()<>=-+*/%?~@#^&!.,;':[]{}";
bool IsScriptDelimiter(char16_t c);

// The prefix signs read before one operand, in whatever order they stood.
struct ScriptPrefixes {
  int32_t hasNot = 0;         // at least one "!"
  int32_t hasComplement = 0;  // at least one "~"
  int32_t negateOdd = 0;      // an odd number of "-"
  int32_t notOdd = 0;         // an odd number of "!"
  int32_t complementOdd = 0;  // an odd number of "~"
};

// What every evaluation works over: the interpreter (reports, function
// calls; may be null for an evaluation without a running script), the
// current scope, the saved scopes of the running call (oldest first), the
// globals and the functions.
struct ScriptEvalContext {
  CScriptInterpreter* interpreter = nullptr;
  CScriptVarList* scope = nullptr;
  const vCArray<CScriptVarList*>* stack = nullptr;
  CScriptVarList* globals = nullptr;
  CScriptFuncList* functions = nullptr;
};

// The most elements an array holds and the most code units of a string: a
// script's numbers never ask for more memory than these.
inline constexpr int32_t kScriptArrayLimit = 1 << 22;
inline constexpr int32_t kScriptStringLimit = 1 << 24;

// Float to integer for every script value: toward zero, held to the range,
// a NaN 0.
int32_t SaturatingInt(double value);
uint32_t SaturatingUnsigned(double value);

class CScriptVarDef {
 public:
  class CScriptNamedThing : public vCBaseObject {
   public:
    vCString name;
  };

  class CVariable : public CScriptNamedThing {
   public:
    explicit CVariable(int32_t variableKind) : kind(variableKind) {}
    virtual ~CVariable() = default;
    CVariable(const CVariable&) = default;
    CVariable& operator=(const CVariable&) = delete;

    const int32_t kind;

    // A new variable equal to this one (name included); null without memory.
    virtual CVariable* Clone() const;
    // See ScriptOperator; null for an operator or operand the kind does not
    // take (and after a reported division by zero).
    virtual CVariable* ApplyBinaryOperator(int32_t op, const CVariable* operand);
    // Takes the value of an initial-value text ("= 2 * x" or "2 * x"),
    // consuming it. The base does nothing and answers 0.
    virtual ResultCode AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text);
    virtual ResultCode Increment();
    virtual ResultCode Decrement();
    // The prefixes applied to this value in place.
    virtual ResultCode ApplyUnaryOperators(const ScriptPrefixes& prefixes);
    // A method called on the variable: the text after the "." is consumed;
    // *result receives what the method answers (or null).
    virtual ResultCode CallMethod(const ScriptEvalContext& context, CVariable** result, ScriptText& text);
    // An element assigned from the text after its "]".
    virtual ResultCode AssignElement(const ScriptEvalContext& context, uint32_t index, ScriptText& text);
    // A new value holding the element.
    virtual ResultCode GetElement(CVariable** result, uint32_t index);
  };

  class CRealVariable : public CVariable {
   public:
    CRealVariable() : CVariable(kScriptReal) {}
    explicit CRealVariable(float initial) : CVariable(kScriptReal), value(initial) {}
    float value = 0.0f;
    CVariable* Clone() const override;
    CVariable* ApplyBinaryOperator(int32_t op, const CVariable* operand) override;
    ResultCode AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) override;
    ResultCode Increment() override;
    ResultCode Decrement() override;
    ResultCode ApplyUnaryOperators(const ScriptPrefixes& prefixes) override;
  };

  class CIntVariable : public CVariable {
   public:
    CIntVariable() : CVariable(kScriptInt) {}
    explicit CIntVariable(int32_t initial) : CVariable(kScriptInt), value(initial) {}
    int32_t value = 0;
    CVariable* Clone() const override;
    CVariable* ApplyBinaryOperator(int32_t op, const CVariable* operand) override;
    ResultCode AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) override;
    ResultCode Increment() override;
    ResultCode Decrement() override;
    ResultCode ApplyUnaryOperators(const ScriptPrefixes& prefixes) override;
  };

  class CFlagVariable : public CVariable {
   public:
    CFlagVariable() : CVariable(kScriptFlag) {}
    explicit CFlagVariable(int32_t initial) : CVariable(kScriptFlag), value(initial != 0 ? 1 : 0) {}
    int32_t value = 0;
    CVariable* Clone() const override;
    CVariable* ApplyBinaryOperator(int32_t op, const CVariable* operand) override;
    ResultCode AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) override;
    ResultCode ApplyUnaryOperators(const ScriptPrefixes& prefixes) override;
  };

  class CStringVariable : public CVariable {
   public:
    CStringVariable() : CVariable(kScriptString) {}
    explicit CStringVariable(const vCString& initial) : CVariable(kScriptString), value(initial) {}
    vCString value;
    CVariable* Clone() const override;
    // "+" and "+=" take any scalar's text form; "==" and "!=" only strings.
    CVariable* ApplyBinaryOperator(int32_t op, const CVariable* operand) override;
    ResultCode AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) override;
    // Left, Right, Mid, ToUpper, ToLower, Trim, ClipLeft, ClipRight, Find,
    // Length, SetHex.
    ResultCode CallMethod(const ScriptEvalContext& context, CVariable** result, ScriptText& text) override;
  };

  class CFileVariable : public CVariable {
   public:
    // Without objects; CreateFileObjects gives it owned ones.
    CFileVariable() : CVariable(kScriptFile) {}
    // Objects owned elsewhere, left alone at the end.
    CFileVariable(vCFile* sharedFile, vCFRef* sharedPath)
        : CVariable(kScriptFile), file(sharedFile), path(sharedPath), owns(0) {}
    ~CFileVariable() override;
    CFileVariable(const CFileVariable&) = delete;
    // New empty file and path objects, owned: 24 when they cannot be made.
    ResultCode CreateFileObjects();
    vCFile* file = nullptr;
    vCFRef* path = nullptr;
    int32_t owns = 0;
    // Shares the objects: no name, owns 0.
    CVariable* Clone() const override;
    // "Cannot copy a file variable": a file takes no initial value.
    ResultCode AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) override;
    // The 26 file methods (script_file_methods.cpp).
    ResultCode CallMethod(const ScriptEvalContext& context, CVariable** result, ScriptText& text) override;
  };

  template <typename T>
  class CArrayVariable : public CVariable {
   public:
    explicit CArrayVariable(int32_t arrayKind) : CVariable(arrayKind) {}
    CArrayVariable(const CArrayVariable&) = delete;
    vCArray<T> elements;
    // "+", "==", "!=", "=", "+=" with an array of the same kind.
    CVariable* ApplyBinaryOperator(int32_t op, const CVariable* operand) override;
    // A brace list (over several lines while a script runs) or an array of
    // the same kind.
    ResultCode AssignFromInitializer(const ScriptEvalContext& context, ScriptText& text) override;
    // SetSize, GetSize, Add, Copy, InsertAt, RemoveAt, Move.
    ResultCode CallMethod(const ScriptEvalContext& context, CVariable** result, ScriptText& text) override;
    // The element statement: ": Bad array subscript: " outside the array.
    ResultCode AssignElement(const ScriptEvalContext& context, uint32_t index, ScriptText& text) override;
    ResultCode GetElement(CVariable** result, uint32_t index) override;
    // 0 inside the array; else ": Array out of bounds. Index = " and 6.
    ResultCode CheckIndex(uint32_t index) const;
    // The source's elements in at the index (past the end: the array grows
    // to it); refused past kScriptArrayLimit.
    ResultCode InsertElements(uint32_t index, const CArrayVariable& source);
    ResultCode CopyElements(const CArrayVariable& source);
    // A new scalar holding the element; null outside 0 .. count - 1.
    virtual CVariable* NewElementVariable(uint32_t index) const = 0;
    virtual ResultCode IncrementElement(uint32_t /*index*/) { return kResultBadParameter; }
    virtual ResultCode DecrementElement(uint32_t /*index*/) { return kResultBadParameter; }
    virtual ResultCode ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) = 0;
    ResultCode SetElement(uint32_t index, const CVariable* operand) {
      return ApplyToElement(index, kScriptOpAssign, operand);
    }

   protected:
    // The elements copied into a new array of the same kind and name.
    template <typename A>
    CVariable* CloneAs() const {
      A* copy = new A();
      if (copy == nullptr) return nullptr;
      copy->name = this->name;
      if (elements.count > 0 && copy->elements.SetCount(elements.count) != kResultSuccess) {
        delete copy;
        return nullptr;
      }
      for (int32_t i = 0; i < elements.count; ++i) copy->elements.data[i] = elements.data[i];
      return copy;
    }
  };

  class CRealArrayVariable : public CArrayVariable<float> {
   public:
    CRealArrayVariable() : CArrayVariable<float>(kScriptRealArray) {}
    CVariable* Clone() const override { return CloneAs<CRealArrayVariable>(); }
    CVariable* NewElementVariable(uint32_t index) const override;
    ResultCode IncrementElement(uint32_t index) override;
    ResultCode DecrementElement(uint32_t index) override;
    ResultCode ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) override;
  };
  class CIntArrayVariable : public CArrayVariable<int32_t> {
   public:
    CIntArrayVariable() : CArrayVariable<int32_t>(kScriptIntArray) {}
    CVariable* Clone() const override { return CloneAs<CIntArrayVariable>(); }
    CVariable* NewElementVariable(uint32_t index) const override;
    ResultCode IncrementElement(uint32_t index) override;
    ResultCode DecrementElement(uint32_t index) override;
    ResultCode ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) override;
  };
  class CStringArrayVariable : public CArrayVariable<vCString> {
   public:
    CStringArrayVariable() : CArrayVariable<vCString>(kScriptStringArray) {}
    CVariable* Clone() const override { return CloneAs<CStringArrayVariable>(); }
    CVariable* NewElementVariable(uint32_t index) const override;
    ResultCode ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) override;
  };
  class CFlagArrayVariable : public CArrayVariable<int32_t> {
   public:
    CFlagArrayVariable() : CArrayVariable<int32_t>(kScriptFlagArray) {}
    CVariable* Clone() const override { return CloneAs<CFlagArrayVariable>(); }
    CVariable* NewElementVariable(uint32_t index) const override;
    ResultCode ApplyToElement(uint32_t index, int32_t op, const CVariable* operand) override;
  };

  // A script function: where its parameter list's "(" stands in the script
  // file, the line, and the result kind (0 for "void ").
  class CFunction : public CScriptNamedThing {
   public:
    int64_t position = 0;
    int32_t line = 0;
    int32_t returnKind = kScriptVoid;
  };

  // A new variable of the kind with an empty name and its new value; null
  // for a kind outside the table (0 and 5 included) or without memory. A
  // file variable comes without objects.
  static CVariable* NewVariable(int32_t kind);
};

using CScriptVariable = CScriptVarDef::CVariable;

// The result of an evaluation, deleted with the holder unless the caller
// takes it (Take).
class EvalResultHolder {
 public:
  EvalResultHolder() = default;
  ~EvalResultHolder() { Release(); }
  EvalResultHolder(const EvalResultHolder&) = delete;
  EvalResultHolder& operator=(const EvalResultHolder&) = delete;
  CScriptVariable** Slot() { return &value_; }
  CScriptVariable* Get() const { return value_; }
  CScriptVariable* Take() {
    CScriptVariable* value = value_;
    value_ = nullptr;
    return value;
  }
  void Release() {
    delete value_;
    value_ = nullptr;
  }

 private:
  CScriptVariable* value_ = nullptr;
};

// Exact name order, code unit by code unit; an empty name first.
int32_t CompareScriptNames(const vCString& a, const vCString& b);

// ---- scopes ----

// The control marker a statement leaves in its scope for the next one.
enum ScopeMarker : int32_t {
  kMarkerNone = -1,
  kMarkerIfTaken = 0,     // an else that follows is skipped
  kMarkerIfNotTaken = 1,  // an else that follows runs
  kMarkerFor = 2,         // the body's "}" goes back to the for
  kMarkerWhile = 3,       // the body's "}" goes back to the while
  kMarkerBreak = 4,       // the loop statement read again ends the loop
  kMarkerContinue = 5,    // the loop statement read again goes on
  kMarkerCall = 6,        // the scope of a call's parameters
};

// One scope: its variables, owned and sorted by name, and the interpreter's
// fields of it.
class CScriptVarList : public vCDictionary<CScriptVariable*> {
 public:
  CScriptVarList();
  ~CScriptVarList() override;
  CScriptVarList(const CScriptVarList&) = delete;
  CScriptVarList& operator=(const CScriptVarList&) = delete;

  // The variable of exactly that name; null.
  CScriptVariable* Find(const vCString& name) const;
  // Deletes every variable; the fields back to their start.
  void Clear();
  // Declares a variable of the kind from a declaration text, consuming the
  // name and an initializer behind it: 0; 5 when the name is taken (and
  // redeclaration is off) or memory runs out; 6 for a kind outside the
  // table, an empty name or an initializer that fails (its code).
  ResultCode DeclareVariable(const ScriptEvalContext& context, int32_t kind, ScriptText& text,
                             CScriptVariable* initial);

  // 1: a declaration of a name already here gives the variable its value
  // again instead of failing (the globals).
  int32_t redeclare = 0;
  int32_t blockKind = 0;
  int32_t word = 0;
  vCString scopeName;
  int32_t marker = kMarkerNone;
  int64_t resumePosition = 0;
  int32_t resumeLine = 0;
};

class CScriptFuncList : public vCDictionary<CScriptVarDef::CFunction*> {
 public:
  CScriptFuncList();
  ~CScriptFuncList() override;
  CScriptFuncList(const CScriptFuncList&) = delete;
  CScriptFuncList& operator=(const CScriptFuncList&) = delete;
  CScriptVarDef::CFunction* Find(const vCString& name) const;
  // Registers the function named at the text's start when "(" follows the
  // name (after blanks and tabs): 0; 2 when the text is no definition; 5
  // when the name is taken or memory runs out.
  ResultCode Define(int32_t returnKind, const ScriptText& text, int64_t position, int32_t line);
  void Clear();
};

// The variable of the name: "global_" names in the globals only, the others
// in the current scope and then the saved scopes from the oldest on (the
// first found wins), never in the globals.
CScriptVariable* LookupVariable(const vCString& name, const ScriptEvalContext& context);

// One running call (or the script's top level).
struct ScriptExecContext {
  ScriptExecContext();
  ~ScriptExecContext();
  ScriptExecContext(const ScriptExecContext&) = delete;
  ScriptExecContext& operator=(const ScriptExecContext&) = delete;
  // Deletes every scope and its variables; an empty current scope.
  void Clear();

  int32_t lineNumber = 0;
  vCArray<CScriptVarList*> scopes;  // saved, oldest first; owned
  // Where a return stores its value while a function runs for an
  // expression; null otherwise.
  CScriptVariable** returnSlot = nullptr;
  vCString callerText;
  // Where the caller's line was read from and what it held, so that the
  // rest of it goes on with its own positions and reports once the call
  // is back.
  int64_t callerOffset = 0;
  vCString callerCopy;
  CScriptVarList* current = nullptr;  // owned (shared with the frame below while a call starts)
};

// The contexts, the functions and the file of one script being run.
struct ScriptProgramState {
  ScriptProgramState() = default;
  ~ScriptProgramState();
  ScriptProgramState(const ScriptProgramState&) = delete;
  ScriptProgramState& operator=(const ScriptProgramState&) = delete;
  // Every saved context, the current one and the functions dropped.
  void Clear();

  vCArray<ScriptExecContext*> frames;  // saved callers, oldest first; owned
  ScriptExecContext context;
  CScriptFuncList functions;
};

// The two states trade everything they hold (an included file's state
// against its includer's).
void SwapProgramStates(ScriptProgramState& a, ScriptProgramState& b);
