// The line loop (declared in commands/kernel.h): every program line through CommandTable, the
// commands that nearly every line is run in place.
#include "commands/line_loop.h"

#include <cstdint>
#include <utility>

#include "commands/arithmetic.h"
#include "commands/flow.h"
#include "commands/kernel.h"
#include "commands/line_commands.h"
#include "core/dispatch.h"
#include "core/motion.h"

namespace Script {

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

// Whether the table held the commands run in place when a run last found it changed.
bool inPlace = false;

// A line that the loop hands to its CommandTable entry.
constexpr int32_t kCall = INT32_MIN + 1;
// A call of another program that the loop runs as a nested run in place (RunInPlace's `enter`).
constexpr int32_t kEnter = INT32_MIN + 2;


// The budget of a run inside the loop, kept as the place in the body where it would run out if
// the lines ran straight on; a straight line then costs no budget test of its own, only the test
// for `stop`, the end of the program or that place, whichever comes first. Places are addresses
// as numbers: the place can lie far beyond the body.
struct Budget {
  const ScriptLine* end;
  uintptr_t spent = 0;
  const ScriptLine* stop = nullptr;

  static uintptr_t Place(const ScriptLine* l) { return reinterpret_cast<uintptr_t>(l); }
  // What is left before line l runs. spent and l lie a whole number of lines apart, so the division
  // by the line's 20 bytes is exact: a shift, then a product with the inverse of 5 modulo 2^64.
  int32_t Before(const ScriptLine* l) const {
    static_assert(sizeof(ScriptLine) == 20);
    return static_cast<int32_t>(((spent - Place(l)) >> 2) * 0xCCCCCCCCCCCCCCCDull);
  }
  // What is left once line l has run.
  int32_t After(const ScriptLine* l) const { return Before(l) - 1; }
  // `lines` are left before line l runs.
  void Reset(const ScriptLine* l, int32_t lines) {
    spent = Place(l) + static_cast<uintptr_t>(lines) * sizeof(ScriptLine);
    stop = spent < Place(end) ? reinterpret_cast<const ScriptLine*>(spent) : end;
  }
  // Line `from` has run and jumps to line `to`.
  void Jump(const ScriptLine* from, const ScriptLine* to) {
    spent = spent - Place(from) - sizeof(ScriptLine) + Place(to);
    stop = spent < Place(end) ? reinterpret_cast<const ScriptLine*>(spent) : end;
  }
};

// The commands the loop runs in place of a call: the ones nearly every line is.
struct InPlace {
  int32_t opcode;
  CommandFn command;
};
constexpr InPlace kInPlace[] = {
    {0, &Dispatch::NoOp},
    {Cmd::Line::kSetVar, &Cmd::SetVar},
    {Cmd::Line::kGetEventVar, &Cmd::GetEventVar},
    {Cmd::Line::kAddVar, &Cmd::AddVar},
    {Cmd::Line::kSubVar, &Cmd::SubVar},
    {Cmd::Line::kMulVar, &Cmd::MulVar},
    {Cmd::Line::kDivVar, &Cmd::DivVar},
    {Cmd::Line::kRandomVar, &Cmd::RandomVar},
    {Cmd::Line::kJumpIfNotEqual, &Cmd::JumpIfNotEqual},
    {Cmd::Line::kJumpIfEqual, &Cmd::JumpIfEqual},
    {Cmd::Line::kJumpIfGreater, &Cmd::JumpIfGreater},
    {Cmd::Line::kJumpIfLess, &Cmd::JumpIfLess},
    {Cmd::Line::kJumpIfGreaterEqual, &Cmd::JumpIfGreaterEqual},
    {Cmd::Line::kJumpIfLessEqual, &Cmd::JumpIfLessEqual},
    {Cmd::Line::kLoopCount, &Cmd::LoopCount},
    {Cmd::Line::kJump, &Cmd::Jump},
    {Cmd::Line::kEnd, &Cmd::End},
    {Cmd::Line::kCallEvent, &Cmd::CallEvent},
};

// Runs line l when it is one of kInPlace. Answers the line counter the command leaves, kStay, or
// kCall for a line it does not run.
inline int32_t RunInPlace(int32_t n, ObjectRecord& self, const ScriptLine& l, Budget& budget,
                          const ScriptLine*& enter) {
  using namespace Cmd::Line;
  const uint32_t op = static_cast<uint32_t>(l.opcode);
  switch (op) {
    case 0:
      return kStay;
    case kSetVar:
      SetVar(self, l.A1, l.A2, l.A3, l.A4);
      return kStay;
    case kGetEventVar:
      GetEventVar(n, self, l.A1, l.A2, l.A3, l.A4);
      return kStay;
    case kAddVar:
      Combine<Plus>(self, l.A1, l.A2, l.A3);
      return kStay;
    case kSubVar:
      Combine<Minus>(self, l.A1, l.A2, l.A3);
      return kStay;
    case kMulVar:
      Combine<Times>(self, l.A1, l.A2, l.A3);
      return kStay;
    case kDivVar:
      Combine<Over>(self, l.A1, l.A2, l.A3);
      return kStay;
    case kRandomVar:
      RandomVar(self, l.A1, l.A2, l.A3);
      return kStay;
    case kJumpIfNotEqual:
      return CompareAndJump<Compare::NotEqual, true>(self, l.A1, l.A2, l.A3, l.A4);
    case kJumpIfEqual:
      return CompareAndJump<Compare::Equal, true>(self, l.A1, l.A2, l.A3, l.A4);
    case kJumpIfGreater:
      return CompareAndJump<Compare::Greater, false>(self, l.A1, l.A2, l.A3, l.A4);
    case kJumpIfLess:
      return CompareAndJump<Compare::Less, false>(self, l.A1, l.A2, l.A3, l.A4);
    case kJumpIfGreaterEqual:
      return CompareAndJump<Compare::GreaterEqual, true>(self, l.A1, l.A2, l.A3, l.A4);
    case kJumpIfLessEqual:
      return CompareAndJump<Compare::LessEqual, true>(self, l.A1, l.A2, l.A3, l.A4);
    case kLoopCount:
      return LoopCount(self, l.A1, l.A2, l.A3, l.A4);
    case kJump:
      return Jump(self, l.A1, l.A2);
    case kEnd:
      return kEndRun;
    case kCallEvent: {
      // The entry's program runs for this event as a nested run of the same record (the run's
      // index and record stay as they are); the counter comes back to this line.
      const EventEntry* holder = Entry(PlainOperand(self, l.A1, l.A2));
      if (holder == nullptr) return kStay;
      if (callDepth > kMaxCallDepth) {
        budget.Reset(&l + 1, 0);  // the whole run ends for this frame
        return kStay;
      }
      enter = holder->body.program.lines;
      return kEnter;
    }
    default:
      return kCall;
  }
}

// One run's lines, its index, record and depth already set: line pc through CommandTable, pc += 1,
// while pc is in 0..49; answers the counter the run ends with (50 or beyond). The counter and the
// budget stay in registers; only a command called through the table sees them in memory. A call
// run in place goes on in this loop with the called program's lines, and at the end of those
// comes back to the line after the call, so that a call costs no entry into the loop.
template <bool inPlace>
int32_t Loop(int32_t n, ObjectRecord& self, const ScriptLine* lines) {
  // Where each call run in place comes back to: the calling program and its line.
  struct Return {
    const ScriptLine* lines;
    const ScriptLine* line;
  };
  Return returns[kMaxCallDepth + 1];
  int32_t calls = 0;
  // Line pc of the body; only a jump computes it afresh. Read from the body every time: a command
  // may rewrite any entry, the holder included.
  const ScriptLine* line = lines;
  Budget budget{lines + kEndRun};
  budget.Reset(lines, linesLeft);
  int32_t end;  // the counter a program ends with, and what is left of the budget then
  int32_t left;
  for (;;) {
    if (line == budget.stop) {
      // The end of the program, or no budget for this line.
      end = kEndRun;
      left = budget.Before(line);
    } else {
      int32_t to = kCall;
      const ScriptLine* enter = nullptr;
      if constexpr (inPlace) to = RunInPlace(n, self, *line, budget, enter);
      if (to == kCall) {
        to = kStay;
        const uint32_t op = static_cast<uint32_t>(line->opcode);
        if (op < static_cast<uint32_t>(kCommandCount)) {
          const int32_t at = static_cast<int32_t>(line - lines);
          self.pc = at;
          linesLeft = budget.After(line);
          std::as_const(CommandTable)[op](n, line->A1, line->A2, line->A3, line->A4);
          // A costly command or a nested run takes from the budget.
          budget.Reset(line + 1, linesLeft);
          if (self.pc != at) [[unlikely]] to = Moved(self.pc);
        }
      }
      if (to == kStay) [[likely]] {
        ++line;
        continue;
      }
      if (to == kEnter) {
        ++callDepth;
        returns[calls++] = {lines, line};
        const int32_t after = budget.After(line);
        lines = enter;
        line = enter;
        budget.end = enter + kEndRun;
        budget.Reset(enter, after);
        continue;
      }
      // One unsigned test ends the run both at 50 and beyond and for a negative line.
      const uint32_t next = static_cast<uint32_t>(to) + 1u;
      if (next < static_cast<uint32_t>(kEndRun)) {
        budget.Jump(line, lines + next);
        line = lines + next;
        continue;
      }
      end = static_cast<int32_t>(next) < 0 ? kEndRun : static_cast<int32_t>(next);
      left = budget.After(line);
    }
    if (calls == 0) {
      linesLeft = left;
      return end;
    }
    // A called program ended: on at the line after its call.
    --callDepth;
    const Return r = returns[--calls];
    lines = r.lines;
    line = r.line + 1;
    budget.end = lines + kEndRun;
    budget.Reset(line, left);
  }
}

}  // namespace

bool TableHoldsInPlace() {
  for (const InPlace& c : kInPlace) {
    if (std::as_const(CommandTable)[static_cast<size_t>(c.opcode)] != c.command) return false;
  }
  return true;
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
  // A run that is not nested decides for itself and the runs inside it whether the table still
  // holds the commands run in place.
  if (callDepth == 1 && CommandTable.TakeChanged()) inPlace = TableHoldsInPlace();
  self.pc = inPlace ? Loop<true>(n, self, holder.body.program.lines) : Loop<false>(n, self, holder.body.program.lines);
  runIndex = outerIndex;
  runRecord = outerRecord;
  --callDepth;
}

void Connect() {
  Dispatch::SetIfEmpty(Event::programRunner.run, +[](int32_t n, ObjectRecord& self, const EventEntry& holder) {
    BeginRun();
    RunLines(n, self, holder);
  });
}

}  // namespace Script
