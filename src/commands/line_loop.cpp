// The line loop (declared in commands/kernel.h): every program line through CommandTable, the
// commands that nearly every line is run in place.
#if defined(__GNUC__) && !defined(__clang__)
// Every place in the loop ends with its own step to the next line (see Loop); GCC would otherwise
// fold those identical steps back into one, and each line would pay a jump to it.
#pragma GCC optimize("no-crossjumping")
#endif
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

// The place table of the runs (see Loop), chosen by the first run after a run that is not nested
// found the table changed; null until then.
const void* const* chosenPlaces = nullptr;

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

// The opcodes below this one go straight to their place in the loop; the commands run in place
// all lie below it.
constexpr size_t kInPlaceOpcodes = Cmd::Line::kDivVar + 1;
static_assert([] {
  for (const InPlace& c : kInPlace) {
    if (c.opcode < 0 || static_cast<size_t>(c.opcode) >= kInPlaceOpcodes) return false;
  }
  return true;
}());

// One run's lines, its index, record and depth already set: line pc through CommandTable, pc += 1,
// while pc is in 0..49; answers the counter the run ends with (50 or beyond). The counter and the
// budget stay in registers; only a command called through the table sees them in memory. A call
// run in place goes on in this loop with the called program's lines, and at the end of those
// comes back to the line after the call, so that a call costs no entry into the loop.
//
// Each line goes to its place through a table of label addresses, and every place ends with its
// own copy of that step (NEXT_LINE), so that a line costs one indirect jump and no return to a
// common head: the table of the commands run in place, or one that sends every opcode to the
// call through CommandTable. Label addresses are a GCC and Clang extension; the engine builds
// with those two only.
int32_t Loop(int32_t n, ObjectRecord& self, const ScriptLine* lines) {
  static_assert(kInPlaceOpcodes < static_cast<size_t>(kCommandCount));
  static const void* inPlaceTable[kInPlaceOpcodes];
  static const void* callTable[kInPlaceOpcodes];
  if (chosenPlaces == nullptr) [[unlikely]] {
    using namespace Cmd::Line;
    for (size_t op = 0; op < kInPlaceOpcodes; ++op) {
      inPlaceTable[op] = &&call;
      callTable[op] = &&call;
    }
    inPlaceTable[kSetVar] = &&setVar;
    inPlaceTable[kGetEventVar] = &&getEventVar;
    inPlaceTable[kAddVar] = &&addVar;
    inPlaceTable[kSubVar] = &&subVar;
    inPlaceTable[kMulVar] = &&mulVar;
    inPlaceTable[kDivVar] = &&divVar;
    inPlaceTable[kRandomVar] = &&randomVar;
    inPlaceTable[kJumpIfNotEqual] = &&jumpIfNotEqual;
    inPlaceTable[kJumpIfEqual] = &&jumpIfEqual;
    inPlaceTable[kJumpIfGreater] = &&jumpIfGreater;
    inPlaceTable[kJumpIfLess] = &&jumpIfLess;
    inPlaceTable[kJumpIfGreaterEqual] = &&jumpIfGreaterEqual;
    inPlaceTable[kJumpIfLessEqual] = &&jumpIfLessEqual;
    inPlaceTable[kLoopCount] = &&loopCount;
    inPlaceTable[kJump] = &&jump;
    inPlaceTable[kEnd] = &&end;
    inPlaceTable[kCallEvent] = &&callEvent;
    inPlaceTable[0] = &&stay;
    chosenPlaces = TableHoldsInPlace() ? inPlaceTable : callTable;
  }
  const void* const* const places = chosenPlaces;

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
  size_t op;  // as wide as an address, so that the table index needs no widening
  int32_t to;                          // the counter a command leaves, or kStay
  const ScriptLine* enter;             // the lines of a program called in place
  int32_t endAt;                       // the counter a program ends with
  int32_t left;                        // and what is left of the budget then

  // Runs `line`: the end of the program or of the budget, or its place.
#define TOVEK_LINE()                                    \
  do {                                                  \
    if (line == budget.stop) goto stopped;              \
    op = static_cast<uint32_t>(line->opcode);           \
    if (op < kInPlaceOpcodes) goto* places[op];         \
    goto call;                                          \
  } while (false)
  // The line after `line`.
#define NEXT_LINE() \
  do {              \
    ++line;         \
    TOVEK_LINE();   \
  } while (false)
  // A command that may have moved the counter.
#define LEAVE(counter)               \
  do {                               \
    to = (counter);                  \
    if (to == kStay) NEXT_LINE();    \
    goto jumped;                     \
  } while (false)

  TOVEK_LINE();

  {
    using namespace Cmd::Line;
  stay:
    NEXT_LINE();
  setVar:
    SetVar(self, line->A1, line->A2, line->A3, line->A4);
    NEXT_LINE();
  getEventVar:
    GetEventVar(n, self, line->A1, line->A2, line->A3, line->A4);
    NEXT_LINE();
  addVar:
    Combine<Plus>(self, line->A1, line->A2, line->A3);
    NEXT_LINE();
  subVar:
    Combine<Minus>(self, line->A1, line->A2, line->A3);
    NEXT_LINE();
  mulVar:
    Combine<Times>(self, line->A1, line->A2, line->A3);
    NEXT_LINE();
  divVar:
    Combine<Over>(self, line->A1, line->A2, line->A3);
    NEXT_LINE();
  randomVar:
    RandomVar(self, line->A1, line->A2, line->A3);
    NEXT_LINE();
  jumpIfNotEqual:
    LEAVE((CompareAndJump<Compare::NotEqual, true>(self, line->A1, line->A2, line->A3, line->A4)));
  jumpIfEqual:
    LEAVE((CompareAndJump<Compare::Equal, true>(self, line->A1, line->A2, line->A3, line->A4)));
  jumpIfGreater:
    LEAVE((CompareAndJump<Compare::Greater, false>(self, line->A1, line->A2, line->A3, line->A4)));
  jumpIfLess:
    LEAVE((CompareAndJump<Compare::Less, false>(self, line->A1, line->A2, line->A3, line->A4)));
  jumpIfGreaterEqual:
    LEAVE((CompareAndJump<Compare::GreaterEqual, true>(self, line->A1, line->A2, line->A3, line->A4)));
  jumpIfLessEqual:
    LEAVE((CompareAndJump<Compare::LessEqual, true>(self, line->A1, line->A2, line->A3, line->A4)));
  loopCount:
    LEAVE(LoopCount(self, line->A1, line->A2, line->A3, line->A4));
  jump:
    LEAVE(Jump(self, line->A1, line->A2));
  end:
    to = kEndRun;
    goto jumped;
  callEvent: {
    // The entry's program runs for this event as a nested run of the same record (the run's
    // index and record stay as they are); the counter comes back to this line.
    const EventEntry* holder = Entry(PlainOperand(self, line->A1, line->A2));
    if (holder == nullptr) NEXT_LINE();
    if (callDepth > kMaxCallDepth) {
      budget.Reset(line + 1, 0);  // the whole run ends for this frame
      NEXT_LINE();
    }
    enter = holder->body.program.lines;
    ++callDepth;
    returns[calls++] = {lines, line};
    const int32_t after = budget.After(line);
    lines = enter;
    line = enter;
    budget.end = enter + kEndRun;
    budget.Reset(enter, after);
    TOVEK_LINE();
  }
  }

call:
  // A line the loop hands to its CommandTable entry; an opcode past the table is no command.
  if (op >= static_cast<size_t>(kCommandCount)) NEXT_LINE();
  {
    const int32_t at = static_cast<int32_t>(line - lines);
    self.pc = at;
    linesLeft = budget.After(line);
    std::as_const(CommandTable)[op](n, line->A1, line->A2, line->A3, line->A4);
    // A costly command or a nested run takes from the budget.
    budget.Reset(line + 1, linesLeft);
    if (self.pc == at) [[likely]] NEXT_LINE();
    to = Moved(self.pc);
  }

jumped: {
  // One unsigned test ends the run both at 50 and beyond and for a negative line.
  const uint32_t next = static_cast<uint32_t>(to) + 1u;
  if (next < static_cast<uint32_t>(kEndRun)) {
    budget.Jump(line, lines + next);
    line = lines + next;
    TOVEK_LINE();
  }
  endAt = static_cast<int32_t>(next) < 0 ? kEndRun : static_cast<int32_t>(next);
  left = budget.After(line);
  goto ended;
}

stopped:
  // The end of the program, or no budget for this line.
  endAt = kEndRun;
  left = budget.Before(line);

ended:
  if (calls == 0) {
    linesLeft = left;
    return endAt;
  }
  {
    // A called program ended: on at the line after its call.
    --callDepth;
    const Return r = returns[--calls];
    lines = r.lines;
    line = r.line + 1;
    budget.end = lines + kEndRun;
    budget.Reset(line, left);
  }
  TOVEK_LINE();
#undef LEAVE
#undef NEXT_LINE
#undef TOVEK_LINE
}

// The lines of a run whose index, record and depth are set. A run that is not nested decides for
// itself and the runs inside it whether the table still holds the commands run in place.
inline void RunCounted(int32_t n, ObjectRecord& self, const EventEntry& holder) {
  if (callDepth == 1 && CommandTable.TakeChanged()) chosenPlaces = nullptr;
  self.pc = Loop(n, self, holder.body.program.lines);
}

}  // namespace

bool TableHoldsInPlace() {
  for (const InPlace& c : kInPlace) {
    if (std::as_const(CommandTable)[static_cast<size_t>(c.opcode)] != c.command) return false;
  }
  return true;
}

// Kept out of the program runner below, so that its own runs, the common ones, save no registers
// for the nested case.
[[gnu::noinline]] void RunLines(int32_t n, ObjectRecord& self, const EventEntry& holder) {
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
  RunCounted(n, self, holder);
  runIndex = outerIndex;
  runRecord = outerRecord;
  --callDepth;
}

void Connect() {
  Dispatch::SetIfEmpty(Event::programRunner.run, +[](int32_t n, ObjectRecord& self, const EventEntry& holder) {
    // A run inside another shares its budget and gives its index and record back to it.
    if (callDepth != 0) return RunLines(n, self, holder);
    // A run of its own, as nearly every run is: the whole budget, no depth to test, and no run
    // in progress after it, so nothing to keep for afterwards.
    linesLeft = kMaxLinesPerRun;
    runIndex = n;
    runRecord = &self;
    callDepth = 1;
    RunCounted(n, self, holder);
    const CurrentRun none{};
    runIndex = none.runIndex;
    runRecord = none.runRecord;
    callDepth = none.callDepth;
  });
}

}  // namespace Script
