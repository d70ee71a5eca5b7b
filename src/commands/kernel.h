// The command kernel: what every script command uses to read its operands, reach events and
// variables, and steer the line counter; and the one line loop that runs a program.
//
// Operands come from game data as they stand, so everything here is checked: an event index
// outside the table is "nothing", a slot outside the variable tables reads 0 and ignores writes,
// a jump to a negative line ends the run. The loop bounds every run, so no script can hang a
// frame: at most kMaxLinesPerRun lines per run, nested calls included, and at most
// kMaxCallDepth nested calls; past either the run ends for this frame.
#pragma once

#include <cstdint>

#include "core/event_record.h"
#include "core/event_table.h"
#include "core/numeric.h"
#include "core/variables.h"

namespace Script {

inline constexpr int32_t kEndRun = Event::ProgramLines;  // a line counter at or past it ends the run
inline constexpr int32_t kMaxLinesPerRun = 1'000'000;
inline constexpr int32_t kMaxCallDepth = 64;

// ---- Events. Indices 0..eventCount; the last is the scratch entry.

inline EventEntry* Entry(int32_t i) { return Event::At(i); }
inline ObjectRecord* Record(int32_t i) { return Event::Obj(i); }
// The state of entry i, or 0 (neither processed nor active) outside the table.
inline int32_t StateOf(int32_t i) {
  const EventEntry* e = Event::At(i);
  return e ? e->EventState : 0;
}

// Every index from first to last inclusive that names an entry, upwards; first > last is empty.
inline Event::IndexRange EventRange(int32_t first, int32_t last) {
  return Event::ClampInclusive(first, last);
}

// ---- Variables of a record: slot s through VarGetTable / VarSetTable.

inline double Get(ObjectRecord& r, int32_t slot) {
  return static_cast<uint32_t>(slot) < static_cast<uint32_t>(Var::kSlotCount)
             ? Var::VarGetTable[slot](r)
             : 0.0;
}
inline void Set(ObjectRecord& r, int32_t slot, float v) {
  if (static_cast<uint32_t>(slot) < static_cast<uint32_t>(Var::kSlotCount)) Var::VarSetTable[slot](r, v);
}
// int V[s]: the value truncated toward zero, as the machine converted it.
inline int32_t GetInt(ObjectRecord& r, int32_t slot) { return Num::TruncToInt(Get(r, slot)); }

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
// Continue at line t; a line past the program ends the run, and so does a negative one.
inline void LineTarget(ObjectRecord& r, int32_t t) {
  r.pc = t >= 0 ? t - 1 : kEndRun;
}

// ---- The line loop.

// Lines and nesting of the run in progress. BeginRun starts the budget of a new run; a run
// started from inside another (depth above 0) shares it.
inline int32_t linesLeft = kMaxLinesPerRun;
inline int32_t callDepth = 0;
inline void BeginRun() {
  if (callDepth == 0) linesLeft = kMaxLinesPerRun;
}

// Runs the program in the body of `holder` for event n: pc := 0, then line pc through
// CommandTable with (n, A1..A4), pc += 1, while pc is in 0..49. Leaves pc at 50 or beyond.
void RunLines(int32_t n, ObjectRecord& self, const EventEntry& holder);

}  // namespace Script
