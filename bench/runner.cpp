// The program runner at full load: 4096 scripted events, each running a 50-line program of
// arithmetic and comparisons on variable operands, through MotionTable and CommandTable as in a
// game frame. Reports the cost of one script line and of one whole frame; a program of empty
// lines shows what the line loop itself costs, and a mixed program (a counted loop, a call into
// a shared routine, jumps, reads of another event, random numbers) what a game's scripts cost.
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <iterator>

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
enum : int32_t { kJump = 5, kSetVar = 6, kGetEventVar = 7, kEnd = 8, kLoopCount = 16, kRandomVar = 18, kCallEvent = 20 };
constexpr int32_t kRoutine = kHolder + 1;  // the routine the mixed program calls
enum : int32_t { kB0 = 100, kI0 = 200, kF0 = 400 };

// Ten groups of five lines, each group on its own variables, as a script keeps a timer, a
// position, a speed and their limits: i[g] += f[g]; cRetVal := i[g] < b[g]; i[g] -= f[g];
// cRetVal := f[g] = f[g+1] (by hundredths); f[g+1] *= b[g+1]. The values stay as they are
// from frame to frame.
enum class Program { Arithmetic, Empty, Mixed };

// The mixed program: i0 := 0; then nine times i1 += f0, i2 := the next event's i1, i3 := a random
// number, the routine (i4 += f2, i4 -= f2, f3 := f4), counted by i0; then a comparison, a product,
// and a jump over a line to the end. 86 lines a run, the routine's included.
void MixedProgram(ProgramBody& program, ProgramBody& routine) {
  program = ProgramBody{};
  const ScriptLine main[] = {
      {kSetVar, kI0, 0, 0, 0},          {kAddVar, kI0 + 1, kF0, 0, 0},      {kGetEventVar, kI0 + 2, 0, kI0 + 1, 0},
      {kRandomVar, kI0 + 3, 0, 100, 0}, {kCallEvent, kRoutine, 0, 0, 0},     {kLoopCount, kI0, 8, 1, 0},
      {kJumpIfLess, kI0 + 1, kB0, 0, 0}, {kMulVar, kF0 + 1, kB0 + 1, 0, 0}, {kJump, 10, 0, 0, 0},
      {kSubVar, kI0 + 1, kF0, 0, 0},    {kEnd, 0, 0, 0, 0}};
  for (size_t k = 0; k < std::size(main); ++k) program.lines[k] = main[k];
  routine = ProgramBody{};
  const ScriptLine sub[] = {{kAddVar, kI0 + 4, kF0 + 2, 0, 0},
                            {kSubVar, kI0 + 4, kF0 + 2, 0, 0},
                            {kSetVar, kF0 + 3, kF0 + 4, 0, 0},
                            {kEnd, 0, 0, 0, 0}};
  for (size_t k = 0; k < std::size(sub); ++k) routine.lines[k] = sub[k];
}

void BuildScene(Program kind) {
  Engine::ResetGlobals();
  Var::BuildGetTable();
  Var::BuildSetTable();
  Script::BuildCommandTable();
  Script::Connect();
  Event::BuildMotionTable();
  Script::Connect();
  Event::AllocateTable(kEvents + 2);
  ProgramBody& program = Event::EventTable[kHolder].body.program;
  for (int32_t g = 0; g < kLines / 5; ++g) {
    ScriptLine* l = &program.lines[g * 5];
    l[0] = {kAddVar, kI0 + g, kF0 + g, 0, 0};
    l[1] = {kJumpIfLess, kI0 + g, kB0 + g, 0, 0};
    l[2] = {kSubVar, kI0 + g, kF0 + g, 0, 0};
    l[3] = {kJumpIfEqual, kF0 + g, kF0 + g + 1, 0, 0};
    l[4] = {kMulVar, kF0 + g + 1, kB0 + g + 1, 0, 0};
  }
  if (kind == Program::Empty) program = ProgramBody{};
  if (kind == Program::Mixed) MixedProgram(program, Event::EventTable[kRoutine].body.program);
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

// Each run starts with the whole budget, so what is left of it after the run counts its lines.
int64_t RunFrame() {
  int64_t lines = 0;
  for (int32_t n = 0; n < kEvents; ++n) {
    Engine::cEvtID = n;
    Event::RunMotion(n);
    lines += Script::kMaxLinesPerRun - Script::linesLeft;
  }
  return lines;
}

void RunFrames(benchmark::State& state) {
  const int64_t linesPerFrame = RunFrame();
  for (auto _ : state) {
    RunFrame();
    benchmark::ClobberMemory();
  }
  // A runner that is not connected runs no lines and would look free.
  if (Event::EventTable[0].body.obj.cScrCnt == 1) state.SkipWithError("the programs did not run");
  state.counters["lines_per_frame"] = static_cast<double>(linesPerFrame);
  const double lines = static_cast<double>(state.iterations()) * static_cast<double>(linesPerFrame);
  state.counters["ns_per_line"] =
      benchmark::Counter(lines / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Frames of this load that fit into one 16.7 ms frame of a 60 Hz game.
  state.counters["per_60Hz_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
  Event::ReleaseTable();
}

void RunnerFrame(benchmark::State& state) {
  BuildScene(Program::Arithmetic);
  RunFrames(state);
}
BENCHMARK(RunnerFrame)->Apply(bench::FixedFrames)->Unit(benchmark::kMicrosecond);

void EmptyLinesFrame(benchmark::State& state) {
  BuildScene(Program::Empty);
  RunFrames(state);
}
BENCHMARK(EmptyLinesFrame)->Apply(bench::FixedFrames)->Unit(benchmark::kMicrosecond);

void MixedProgramFrame(benchmark::State& state) {
  BuildScene(Program::Mixed);
  RunFrames(state);
}
BENCHMARK(MixedProgramFrame)->Apply(bench::FixedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
