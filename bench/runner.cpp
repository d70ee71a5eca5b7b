// The program runner at full load: 4096 scripted events, each running a 50-line program of
// arithmetic and comparisons on variable operands, through MotionTable and CommandTable as in a
// game frame. Reports the cost of one script line and of one whole frame; a program of empty
// lines shows what the line loop itself costs.
#include <benchmark/benchmark.h>

#include "commands/command_table.h"
#include "commands/kernel.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/variables.h"

namespace {

constexpr int32_t kEvents = 4096;
constexpr int32_t kHolder = kEvents;  // the shared program, right behind the events
constexpr int32_t kLines = 50;

enum : int32_t { kAddVar = 14, kMulVar = 15, kSubVar = 32, kJumpIfEqual = 40, kJumpIfLess = 42 };
enum : int32_t { kB0 = 100, kI0 = 200, kF0 = 400 };

// Ten groups of five lines, each group on its own variables, as a script keeps a timer, a
// position, a speed and their limits: i[g] += f[g]; cRetVal := i[g] < b[g]; i[g] -= f[g];
// cRetVal := f[g] = f[g+1] (by hundredths); f[g+1] *= b[g+1]. The values stay as they are
// from frame to frame.
void BuildScene(bool emptyLines) {
  Engine::ResetGlobals();
  Var::BuildGetTable();
  Var::BuildSetTable();
  Script::BuildCommandTable();
  Script::Connect();
  Event::BuildMotionTable();
  Script::Connect();
  Event::AllocateTable(kEvents + 1);
  ProgramBody& program = Event::EventTable[kHolder].body.program;
  for (int32_t g = 0; g < kLines / 5; ++g) {
    ScriptLine* l = &program.lines[g * 5];
    l[0] = {kAddVar, kI0 + g, kF0 + g, 0, 0};
    l[1] = {kJumpIfLess, kI0 + g, kB0 + g, 0, 0};
    l[2] = {kSubVar, kI0 + g, kF0 + g, 0, 0};
    l[3] = {kJumpIfEqual, kF0 + g, kF0 + g + 1, 0, 0};
    l[4] = {kMulVar, kF0 + g + 1, kB0 + g + 1, 0, 0};
  }
  if (emptyLines) program = ProgramBody{};
  for (int32_t n = 0; n < kEvents; ++n) {
    EventEntry& e = Event::EventTable[n];
    e.EventState = 400;
    e.EventKind = 1;
    ObjectRecord& r = e.body.obj;
    r.programEvent = kHolder;
    r.motionMode = 1;
    r.cScrCnt = 1;
    for (int32_t k = 0; k < 12; ++k) {
      r.b[k] = 1;
      r.i[k] = 10 * k;
      r.f[k] = 1.0f;
    }
  }
}

void RunFrames(benchmark::State& state) {
  for (auto _ : state) {
    for (int32_t n = 0; n < kEvents; ++n) {
      Engine::cEvtID = n;
      Event::RunMotion(n);
    }
    benchmark::ClobberMemory();
  }
  // A runner that is not connected runs no lines and would look free.
  if (Event::EventTable[0].body.obj.cScrCnt == 1) state.SkipWithError("the programs did not run");
  const double lines = static_cast<double>(state.iterations()) * kEvents * kLines;
  state.counters["ns_per_line"] =
      benchmark::Counter(lines / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Frames of this load that fit into one 16.7 ms frame of a 60 Hz game.
  state.counters["per_60Hz_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
  Event::ReleaseTable();
}

void RunnerFrame(benchmark::State& state) {
  BuildScene(false);
  RunFrames(state);
}
BENCHMARK(RunnerFrame)->Unit(benchmark::kMicrosecond);

void EmptyLinesFrame(benchmark::State& state) {
  BuildScene(true);
  RunFrames(state);
}
BENCHMARK(EmptyLinesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
