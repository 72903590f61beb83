// The script language played as the program plays it (the script manager's
// ticks, statement by statement from the file), beside Lua 5.4 running the
// same loops in the same run: the yardstick a scripting user knows.
//
//   BM_ScriptStatements/k      a loop whose body holds k simple statements:
//                              statements a second
//   BM_ScriptLineLength/n      one statement a round on a line of n characters
//   BM_LuaStatements/k         the same loop in Lua
//   BM_ScriptLookup/v/s        a variable found among v variables from under
//                              s saved scopes (it stands in the newest)
//   BM_ScriptLongestTick       the longest tick of a loop that never waits,
//                              with the tick's budget on the real clock
//   BM_ScriptCallStatement, BM_ScriptCallInExpression, BM_ScriptRecursion200
//                              a script function called as a statement, for
//                              a value, and 200 deep; BM_Lua... the same in Lua
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "app/document/script_manager.h"
#include "app/script/script_expression.h"
#include "app/script/script_interpreter.h"
#include "app/script/script_text.h"
#include "framework/core/path.h"
#include "platform/backend.h"

namespace {

std::filesystem::path ScriptPath() { return std::filesystem::temp_directory_path() / "tintora_script_bench.tsc"; }

void WriteScript(const std::u16string& text) {
  std::ofstream out(ScriptPath(), std::ios::binary);
  const std::u16string all = u"\uFEFF" + text;
  for (char16_t unit : all) {
    out.put(static_cast<char>(unit & 0xFF));
    out.put(static_cast<char>(unit >> 8));
  }
}

std::u16string Units(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Plays the script to its closing wait; the ticks it took and the longest.
struct Played {
  int32_t ticks = 0;
  double longestMs = 0.0;
};

Played Play() {
  CScriptManager manager;
  std::string native = ScriptPath().string();
  std::u16string program(native.begin(), native.end());
  for (char16_t& c : program)
    if (c == u'/') c = u'\\';
  const vCFRef path(vCString(program.c_str()));
  Played played;
  if (manager.LoadScript(&path) != kResultSuccess || manager.Play(1) != kResultSuccess) return played;
  while (manager.GetState() == kScriptPlaying && manager.wait.length != 60000) {
    const auto start = std::chrono::steady_clock::now();
    (void)manager.PlaybackTick();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > played.longestMs) played.longestMs = ms;
    ++played.ticks;
  }
  return played;
}

constexpr int32_t kRounds = 20000;

void BM_ScriptStatements(benchmark::State& state) {
  InstallScriptLanguage();
  const int32_t body = static_cast<int32_t>(state.range(0));
  std::string script = "int n = 0; int a = 0;\nwhile (n < " + std::to_string(kRounds) + ") {\n  n++;\n";
  for (int32_t i = 1; i < body; ++i) script += "  a += n;\n";
  script += "}\nWait: 1:0.000s\n";
  WriteScript(Units(script));
  for (auto _ : state) benchmark::DoNotOptimize(Play());
  // Each round: the body's statements, the loop's test and the closing brace.
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(kRounds) * (body + 2) * state.iterations(), benchmark::Counter::kIsRate);
  SetScriptLanguage(nullptr);
}
BENCHMARK(BM_ScriptStatements)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ScriptLineLength(benchmark::State& state) {
  InstallScriptLanguage();
  const int32_t length = static_cast<int32_t>(state.range(0));
  std::string line = "while (n < " + std::to_string(kRounds) + ") n++;";
  line += " //";
  while (static_cast<int32_t>(line.size()) < length) line.push_back('x');
  WriteScript(Units("int n = 0;\n" + line + "\nWait: 1:0.000s\n"));
  for (auto _ : state) benchmark::DoNotOptimize(Play());
  state.counters["rounds/s"] =
      benchmark::Counter(static_cast<double>(kRounds) * state.iterations(), benchmark::Counter::kIsRate);
  SetScriptLanguage(nullptr);
}
BENCHMARK(BM_ScriptLineLength)->Arg(40)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LuaStatements(benchmark::State& state) {
  const int32_t body = static_cast<int32_t>(state.range(0));
  std::string chunk = "local n = 0 local a = 0 while n < " + std::to_string(kRounds) + " do n = n + 1 ";
  for (int32_t i = 1; i < body; ++i) chunk += "a = a + n ";
  chunk += "end";
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  for (auto _ : state) {
    if (luaL_dostring(lua, chunk.c_str()) != 0) state.SkipWithError("lua failed");
  }
  lua_close(lua);
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(kRounds) * (body + 2) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaStatements)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ScriptLookup(benchmark::State& state) {
  const int32_t variables = static_cast<int32_t>(state.range(0));
  const int32_t scopes = static_cast<int32_t>(state.range(1));
  CScriptVarList current;
  vCArray<CScriptVarList*> stack;
  CScriptVarList globals;
  CScriptFuncList functions;
  ScriptEvalContext context;
  context.scope = &current;
  context.stack = &stack;
  context.globals = &globals;
  context.functions = &functions;
  for (int32_t s = 0; s < scopes; ++s) (void)stack.Add(new CScriptVarList());
  CScriptVarList* home = scopes > 0 ? stack.data[scopes - 1] : &current;
  for (int32_t v = 0; v < variables; ++v) {
    const std::string name = "v" + std::to_string(v) + " = 1";
    const std::u16string units = Units(name);
    ScriptText text(units.c_str());
    (void)home->DeclareVariable(context, kScriptInt, text, nullptr);
  }
  const std::u16string wanted = Units("v" + std::to_string(variables / 2));
  for (auto _ : state) {
    ScriptText text(wanted.c_str());
    EvalResultHolder value;
    benchmark::DoNotOptimize(ParseExpression(context, value.Slot(), text));
  }
  for (int32_t s = 0; s < stack.count; ++s) delete stack.data[s];
}
BENCHMARK(BM_ScriptLookup)->ArgsProduct({{1, 100, 1000}, {1, 50, 200}});

void BM_ScriptLongestTick(benchmark::State& state) {
  // The tick's time budget reads the real clock, as in the program.
  plat::SelectBackend(plat::Backend::kX11);
  InstallScriptLanguage();
  WriteScript(Units("int n = 0;\nwhile (n < 200000) n++;\nWait: 1:0.000s\n"));
  double longest = 0.0;
  int32_t ticks = 0;
  for (auto _ : state) {
    const Played played = Play();
    if (played.longestMs > longest) longest = played.longestMs;
    ticks = played.ticks;
  }
  state.counters["longest tick ms"] = longest;
  state.counters["ticks"] = ticks;
  SetScriptLanguage(nullptr);
  plat::SelectBackend(plat::Backend::kHeadless);
}
BENCHMARK(BM_ScriptLongestTick)->Iterations(3)->Unit(benchmark::kMillisecond);

// Script functions: a call as a statement, a call inside an expression, and
// recursion 200 deep, each beside the same in Lua.
constexpr int32_t kCalls = 2000;

void BM_ScriptCallStatement(benchmark::State& state) {
  InstallScriptLanguage();
  WriteScript(Units("int global_sum = 0;\nvoid Add(int v) {\n  global_sum += v;\n}\nint n = 0;\nwhile (n < " +
                    std::to_string(kCalls) + ") {\n  Add(n);\n  n++;\n}\nWait: 1:0.000s\n"));
  for (auto _ : state) benchmark::DoNotOptimize(Play());
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(kCalls) * state.iterations(), benchmark::Counter::kIsRate);
  SetScriptLanguage(nullptr);
}
BENCHMARK(BM_ScriptCallStatement)->Unit(benchmark::kMillisecond);

void BM_ScriptCallInExpression(benchmark::State& state) {
  InstallScriptLanguage();
  WriteScript(Units("int Twice(int v) {\n  return v * 2;\n}\nint sum = 0;\nint n = 0;\nwhile (n < " +
                    std::to_string(kCalls) + ") {\n  sum += Twice(n);\n  n++;\n}\nWait: 1:0.000s\n"));
  for (auto _ : state) benchmark::DoNotOptimize(Play());
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(kCalls) * state.iterations(), benchmark::Counter::kIsRate);
  SetScriptLanguage(nullptr);
}
BENCHMARK(BM_ScriptCallInExpression)->Unit(benchmark::kMillisecond);

void BM_ScriptRecursion200(benchmark::State& state) {
  InstallScriptLanguage();
  WriteScript(Units("int global_depth = 0;\nvoid Down(int n) {\n  global_depth++;\n  if (n > 1) Down(n - 1);\n}\n"
                    "Down(200);\nWait: 1:0.000s\n"));
  for (auto _ : state) benchmark::DoNotOptimize(Play());
  state.counters["calls/s"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
  SetScriptLanguage(nullptr);
}
BENCHMARK(BM_ScriptRecursion200)->Unit(benchmark::kMillisecond);

void RunLua(benchmark::State& state, const std::string& chunk, double calls) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  for (auto _ : state) {
    if (luaL_dostring(lua, chunk.c_str()) != 0) state.SkipWithError("lua failed");
  }
  lua_close(lua);
  state.counters["calls/s"] = benchmark::Counter(calls * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_LuaCallStatement(benchmark::State& state) {
  RunLua(state,
         "local sum = 0 local function add(v) sum = sum + v end local n = 0 while n < " + std::to_string(kCalls) +
             " do add(n) n = n + 1 end",
         kCalls);
}
BENCHMARK(BM_LuaCallStatement)->Unit(benchmark::kMillisecond);

void BM_LuaCallInExpression(benchmark::State& state) {
  RunLua(state,
         "local function twice(v) return v * 2 end local sum = 0 local n = 0 while n < " + std::to_string(kCalls) +
             " do sum = sum + twice(n) n = n + 1 end",
         kCalls);
}
BENCHMARK(BM_LuaCallInExpression)->Unit(benchmark::kMillisecond);

void BM_LuaRecursion200(benchmark::State& state) {
  RunLua(state, "local depth = 0 local function down(n) depth = depth + 1 if n > 1 then down(n - 1) end end down(200)",
         200.0);
}
BENCHMARK(BM_LuaRecursion200)->Unit(benchmark::kMillisecond);

}  // namespace
