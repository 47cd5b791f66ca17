// A script loop of calls into the native scene.setFogDensity against the same loop calling a script
// function of the same arguments (the binding overhead is the difference), and TableScanner's search
// over every order of 8 and 9 targets.
#include <benchmark/benchmark.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <gameScripts.h>
#include <math/mvu_math3d.h>
#include <sqplus/mvu_sqplus.h>
#include <tableScanner.h>
#include <math.h>
#include <stdint.h>

namespace
{
constexpr int calls_per_run = 1000;

struct ScriptMachine
{
  ScriptMachine()
  {
    init_math3d();
    init_squirrel_vm();
    register_math_api();
    register_game_script_api();
    // Both loops hold the callee in a local, so its lookup is paid once per loop, not per call.
    SquirrelVM::RunScript(SquirrelVM::CompileBuffer(R"(
      function script_fog(a, b) {}
      function native_loop(n) { local f = scene.setFogDensity; for (local i = 0; i < n; i++) f(0.5, 0.25); }
      function script_loop(n) { local f = script_fog; for (local i = 0; i < n; i++) f(0.5, 0.25); }
    )", "bench"));
  }
  ~ScriptMachine() { shutdown_squirrel_vm(); }
};

void run_loop(benchmark::State &state, const char *loop)
{
  // Declared before f, so that f is destroyed first, while the virtual machine is still open.
  ScriptMachine machine;
  SquirrelFunction<void> f(loop);
  for (auto _ : state)
    f(calls_per_run);
  // Each iteration makes 1000 inner calls, so the reported rate is per inner call.
  state.SetItemsProcessed(state.iterations() * calls_per_run);
}

void BM_NativeSceneCall(benchmark::State &state) { run_loop(state, "native_loop"); }
void BM_ScriptFunctionCall(benchmark::State &state) { run_loop(state, "script_loop"); }

void BM_TableScanner(benchmark::State &state)
{
  const int n = int(state.range(0));
  TableScanner s;
  s.setSize(n);
  uint32_t seed = 12345;
  // The fixed seed gives the same table on every run. Unsigned arithmetic wraps, and the shift is
  // applied before the mask, leaving 0 to 32767: the first draw is 21468, an angle of about 4.12
  // radians.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7FFF; };
  for (int r = 0; r <= n; r++)
    for (int c = 0; c < n; c++)
    {
      float a = next() / 32768.f * 6.2831855f;
      Point3 dir(sinf(a), 0, cosf(a));
      s.set(r, c, float(next() % 100), dir, dir);
    }
  // The table is filled once, outside the timed loop, so each iteration repeats the same search.
  for (auto _ : state)
  {
    s.scanVariants(Point3(0, 0, 1), 10.f);
    benchmark::DoNotOptimize(s.getBest(0));
  }
}
} // namespace

BENCHMARK(BM_NativeSceneCall);
BENCHMARK(BM_ScriptFunctionCall);
BENCHMARK(BM_TableScanner)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);
