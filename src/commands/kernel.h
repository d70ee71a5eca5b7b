// The command kernel: what every script command uses to read its operands, reach events and
// variables, and steer the line counter; and the one line loop that runs a program.
//
// Operands come from game data as they stand, so everything here is checked: an event index
// outside the table is "nothing", a slot outside the variable tables reads 0 and ignores writes,
// a jump to a negative line ends the run. The loop bounds every run, so no script can hang a
// frame: at most kMaxLinesPerRun lines per run, nested calls included, and at most
// kMaxCallDepth nested calls; past either the run ends for this frame. Commands whose work
// grows with the screen, a file or a table charge that work against the same budget.
#pragma once

#include <array>
#include <cstdint>

#include "core/event_record.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/variables.h"

namespace Script {

inline constexpr int32_t kEndRun = Event::ProgramLines;  // a line counter at or past it ends the run
inline constexpr int32_t kMaxLinesPerRun = 1'000'000;
inline constexpr int32_t kMaxCallDepth = 64;

// ---- CommandTable: the 243 script commands, indexed by the opcode of a program line.

// Every command takes the running event's index and the line's four operands as they stand.
using CommandFn = void (*)(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

inline constexpr int32_t kCommandCount = 243;

// The table's slots, and a note that someone may have changed one: every access that can write
// (an index without const, an assignment, a fill) leaves the note, which the line loop reads at
// the start of a run to know whether the commands it runs in place still sit in their slots.
class CommandSlots {
 public:
  using Slots = std::array<CommandFn, kCommandCount>;
  constexpr explicit CommandSlots(const Slots& slots) : slots_(slots) {}
  CommandFn& operator[](size_t op) {
    changed_ = true;
    return slots_[op];
  }
  CommandFn operator[](size_t op) const { return slots_[op]; }
  CommandSlots& operator=(const Slots& slots) {
    changed_ = true;
    slots_ = slots;
    return *this;
  }
  void fill(CommandFn command) {
    changed_ = true;
    slots_.fill(command);
  }
  operator const Slots&() const { return slots_; }
  // Whether a slot may have changed since the last call, which clears the note.
  bool TakeChanged() {
    const bool c = changed_;
    changed_ = false;
    return c;
  }

 private:
  Slots slots_;
  bool changed_ = true;
};

// Every slot is Dispatch::NoOp until BuildCommandTable (commands/command_table.h) fills it at start-up.
extern CommandSlots CommandTable;

// ---- Costly commands.
//
// An ordinary line costs a few nanoseconds, so counting lines bounds a run's time only while the
// lines cost about the same. A command whose work grows with the screen, a file or a table
// charges that work in lines from the run's budget itself; the command still completes, and a run
// whose budget is spent ends after it, as a run of ordinary lines does. The line loop counts one
// per line and nothing else. A charged line stands for some 10 to 20 ns of work in the optimised
// build, so a run that loops over a costly command ends within tens of milliseconds, while a
// program without a loop (50 lines a level) stays far inside the budget. Replacing a file is the
// exception: its flush to disk takes milliseconds, and a run may still replace 25 files, so that
// a program that writes a row of slot values in one run keeps working.
inline constexpr int64_t kPixelsPerLine = 32;       // pixels or cells gone over in a tight loop
inline constexpr int64_t kPointsPerLine = 4;        // points drawn or cells tested one by one
inline constexpr int64_t kBytesPerLine = 64;        // bytes of a file read or written, or cleared
inline constexpr int64_t kFileLines = 1'000;        // finding, opening and closing one file
inline constexpr int64_t kFileWriteLines = 40'000;  // replacing a file: temporary, flush, rename

// Takes `lines` from the run's budget (at most what is left; nothing for lines <= 0).
void Charge(int64_t lines);
inline void ChargePixels(int64_t pixels) { Charge(pixels / kPixelsPerLine); }
inline void ChargePoints(int64_t points) { Charge(points / kPointsPerLine); }
inline void ChargeBytes(int64_t bytes) { Charge(bytes / kBytesPerLine); }
// A file read of `bytes` bytes (0 for a file not found, which costs the search all the same).
inline void ChargeFileRead(int64_t bytes) { Charge(kFileLines + bytes / kBytesPerLine); }
inline void ChargeFileWrite(int64_t bytes) { Charge(kFileWriteLines + bytes / kBytesPerLine); }

// ---- Events. Indices 0..eventCount; the last is the scratch entry.

inline EventEntry* Entry(int32_t i) { return Event::At(i); }

struct CurrentRun {
  // The event whose program runs, kept by the line loop for the length of a run: nearly every
  // command asks for its own record first, and that answer is then one compare.
  int32_t runIndex = -1;
  ObjectRecord* runRecord = nullptr;
  // Lines and nesting of the run in progress. BeginRun starts the budget of a new run; a run
  // started from inside another (depth above 0) shares it. The line loop counts the budget down
  // here, in place, so a costly command and a nested run take from the very count it tests.
  int32_t linesLeft = kMaxLinesPerRun;
  int32_t callDepth = 0;
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline CurrentRun currentRun;
inline int32_t& runIndex = currentRun.runIndex;
inline ObjectRecord*& runRecord = currentRun.runRecord;
inline int32_t& linesLeft = currentRun.linesLeft;
inline int32_t& callDepth = currentRun.callDepth;

inline ObjectRecord* Record(int32_t i) {
  if (i == runIndex) return runRecord;
  return Event::Obj(i);
}
// The state of entry i, or 0 (neither processed nor active) outside the table.
inline int32_t StateOf(int32_t i) {
  const EventEntry* e = Event::At(i);
  return e ? e->EventState : 0;
}

// Every index from first to last inclusive that names an entry, upwards; first > last is empty.
// The commands that take a range scan it, so it is charged a line per entry.
inline Event::IndexRange EventRange(int32_t first, int32_t last) {
  const Event::IndexRange range = Event::ClampInclusive(first, last);
  Charge(range.size());
  return range;
}

// ---- Variables of a record: slot s through VarGetTable / VarSetTable.
//
// The per-event arrays b, i, l, f and the globals g are the operands of nearly every line, and
// their accessors are one load or store each, so they are reached here directly: the same
// values as their table entries give (the command-kernel test compares every slot), without a
// call per operand. Every other slot goes through its table entry. A hit on an array is marked
// likely, so that it falls through to its load instead of jumping out to it and back.

inline double Get(ObjectRecord& r, int32_t slot) {
  const uint32_t s = static_cast<uint32_t>(slot);
  if (s - 200u < 64u) [[likely]] return r.i[s - 200u];
  if (s - 400u < 12u) [[likely]] return r.f[s - 400u];
  if (s - 100u < 64u) [[likely]] return r.b[s - 100u];
  if (s - 300u < 32u) [[likely]] return r.l[s - 300u];
  if (s - 500u < 100u) [[likely]] return Engine::GlobalVars[s - 500u];
  return s < static_cast<uint32_t>(Var::kSlotCount) ? Var::VarGetTable[s](r) : 0.0;
}
inline void Set(ObjectRecord& r, int32_t slot, float v) {
  const uint32_t s = static_cast<uint32_t>(slot);
  if (s - 200u < 64u) [[likely]] {
    r.i[s - 200u] = Num::TruncToIntScalar(v);
  } else if (s - 400u < 12u) [[likely]] {
    r.f[s - 400u] = v;
  } else if (s - 100u < 64u) [[likely]] {
    r.b[s - 100u] = Num::TruncToIntScalar(v);
  } else if (s - 300u < 32u) [[likely]] {
    r.l[s - 300u] = Num::TruncToIntScalar(v);
  } else if (s - 500u < 100u) [[likely]] {
    Engine::GlobalVars[s - 500u] = Num::TruncToIntScalar(v);
  } else if (s < static_cast<uint32_t>(Var::kSlotCount)) {
    Var::VarSetTable[s](r, v);
  }
}
// int V[s]: the value truncated toward zero, as the machine converted it.
inline int32_t GetInt(ObjectRecord& r, int32_t slot) { return Num::TruncToIntScalar(Get(r, slot)); }

// (S ? V[S] : L / 100): literals carry hundredths.
inline double ScaledOperand(ObjectRecord& r, int32_t literal, int32_t slot) {
  return slot != 0 ? Get(r, slot) : literal * 0.01;
}
// (S ? int V[S] : L): event and line numbers, angles, counts, masks.
inline int32_t PlainOperand(ObjectRecord& r, int32_t literal, int32_t slot) {
  return slot != 0 ? GetInt(r, slot) : literal;
}

// ---- The line counter. The loop adds 1 after every command, so a jump stores its target - 1.

inline void EndRun(ObjectRecord& r) { r.pc = kEndRun; }
// The counter that continues at line t; a line past the program ends the run, and so does a negative one.
inline int32_t TargetOf(int32_t t) { return t >= 0 ? t - 1 : kEndRun; }
inline void LineTarget(ObjectRecord& r, int32_t t) { r.pc = TargetOf(t); }

// What a command that may jump answers (commands/line_commands.h): the counter it leaves, or
// kStay for none. No counter is INT32_MIN: a jump stores at least -1.
inline constexpr int32_t kStay = INT32_MIN;
inline void Leave(ObjectRecord& r, int32_t counter) {
  if (counter != kStay) r.pc = counter;
}

// ---- The line loop.

// A new run's budget, unless it runs inside another.
inline void BeginRun() {
  if (callDepth == 0) linesLeft = kMaxLinesPerRun;
}

// Runs the program in the body of `holder` for event n, whose record is `self`: pc := 0, then line pc through
// CommandTable with (n, A1..A4), pc += 1, while pc is in 0..49. Leaves pc at 50 or beyond. The loop
// and Connect are in commands/line_loop.cpp, which runs the commonest commands in place.
void RunLines(int32_t n, ObjectRecord& self, const EventEntry& holder);

// No run in progress, the whole budget left.
void ResetRun();

// Gives the behaviour modes their program runner (Event::programRunner) when that entry is empty: a
// new run's budget, then the lines.
void Connect();

}  // namespace Script
