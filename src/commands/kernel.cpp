#include "commands/kernel.h"

#include "core/dispatch.h"
#include "core/motion.h"

namespace Script {

std::array<CommandFn, kCommandCount> CommandTable = Dispatch::NoOpTable<CommandFn, kCommandCount>();

namespace {

// An opaque copy of v. The loop below guesses that a command leaves the line counter alone and
// goes on with its own copy; only a command that moved it costs a reload. The barrier keeps the
// compiler from turning that test into a data dependency on every line.
inline int32_t Moved(int32_t v) {
#if defined(__GNUC__)
  asm volatile("" : "+r"(v));
#endif
  return v;
}

}  // namespace

void Charge(int64_t lines) {
  if (lines <= 0) return;
  linesLeft = lines >= linesLeft ? 0 : linesLeft - static_cast<int32_t>(lines);
}

void RunLines(int32_t n, ObjectRecord& self, const EventEntry& holder) {
  if (callDepth > kMaxCallDepth) {
    // Calls nested past the limit: the whole run ends for this frame.
    linesLeft = 0;
    EndRun(self);
    return;
  }
  // The run's own record: a nested run is for the same event, and the table cannot change
  // under a run (scene loads wait for the frame's end).
  const int32_t outerIndex = runIndex;
  ObjectRecord* const outerRecord = runRecord;
  runIndex = n;
  runRecord = &self;
  ++callDepth;
  const ScriptLine* lines = holder.body.program.lines;
  int32_t pc = 0;
  // Line pc of the body, stepped along with pc; only a jump computes it afresh. Read from the body
  // every time: a command may rewrite any entry, the holder included.
  const ScriptLine* line = lines;
  for (;;) {
    if (--linesLeft < 0) {
      linesLeft = 0;
      pc = kEndRun;
      break;
    }
    self.pc = pc;
    const uint32_t op = static_cast<uint32_t>(line->opcode);
    if (op < static_cast<uint32_t>(kCommandCount)) CommandTable[op](n, line->A1, line->A2, line->A3, line->A4);
    // One unsigned test ends the run both at 50 and beyond and for a negative line.
    uint32_t next;
    if (self.pc != pc) [[unlikely]] {
      next = static_cast<uint32_t>(Moved(self.pc)) + 1u;
      line = lines + (next < static_cast<uint32_t>(kEndRun) ? next : 0u);
    } else {
      next = static_cast<uint32_t>(pc) + 1u;
      ++line;
    }
    if (next >= static_cast<uint32_t>(kEndRun)) {
      pc = static_cast<int32_t>(next) < 0 ? kEndRun : static_cast<int32_t>(next);
      break;
    }
    pc = static_cast<int32_t>(next);
  }
  self.pc = pc;
  runIndex = outerIndex;
  runRecord = outerRecord;
  --callDepth;
}

void ResetRun() {
  currentRun = CurrentRun{};
}

void Connect() {
  Dispatch::SetIfEmpty(Event::programRunner.run, +[](int32_t n, ObjectRecord& self, const EventEntry& holder) {
    BeginRun();
    RunLines(n, self, holder);
  });
}

}  // namespace Script
