// The line loop against a plain reference loop, on seeded random programs: jumps anywhere (past
// the end and below 0 included), costly commands that charge the budget, calls that nest into
// other programs and back, budgets that run out in the middle of a call, and nesting past the
// limit. Both loops see the same commands; every line records where it ran and what budget it saw.
#include "commands/kernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Entries 0 to 3 hold programs, and entry 4 is the event whose record runs them.
constexpr int32_t kHolders = 4;
enum : int32_t { kMarkOp = 1, kJumpOp = 2, kChargeOp = 3, kCallOp = 4, kChargeJumpOp = 5 };

struct Step {
  int32_t depth, pc, left;
  bool operator==(const Step&) const = default;
};

using Runner = void (*)(int32_t n, ObjectRecord& self, const EventEntry& holder);
// CallCmd nests through this pointer, so a nested call uses the same loop as the run being tested
// and the two loops never mix.
Runner runner = nullptr;
EventEntry* holders = nullptr;
std::vector<Step>* trace = nullptr;

// The budget is read from the shared variable in the middle of a run, so a loop that keeps its own
// copy must write it back before each command.
void Mark() { trace->push_back({Script::callDepth, Script::runRecord->pc, Script::linesLeft}); }
void MarkCmd(int32_t, int32_t, int32_t, int32_t, int32_t) { Mark(); }
void JumpCmd(int32_t, int32_t a1, int32_t, int32_t, int32_t) {
  // Marked before the jump, since LineTarget overwrites the pc that the trace should show.
  Mark();
  Script::LineTarget(*Script::runRecord, a1);
}
void ChargeCmd(int32_t, int32_t a1, int32_t, int32_t, int32_t) {
  // Charged before the mark, so the trace holds the budget after the charge. The programs also
  // pass negative amounts.
  Script::Charge(a1);
  Mark();
}
void CallCmd(int32_t n, int32_t a1, int32_t, int32_t, int32_t) {
  Mark();
  runner(n, *Script::runRecord, holders[a1]);
  // The second mark shows the pc and budget the nested run left, and that runRecord and the depth
  // were restored. Unlike CallEvent in the game, the pc is not put back, so a nested run that
  // reached its end ends its caller too.
  Mark();
}
void ChargeJumpCmd(int32_t, int32_t a1, int32_t a2, int32_t, int32_t) {
  Script::Charge(a2);
  Script::LineTarget(*Script::runRecord, a1);
  Mark();
}

// The loop as it was first written: the budget copied in and out around every command.
void ReferenceRunLines(int32_t n, ObjectRecord& self, const EventEntry& holder) {
  using namespace Script;
  // Refuses the run before anything is saved or raised, so there is nothing to restore on this
  // path.
  if (callDepth > kMaxCallDepth) {
    linesLeft = 0;
    EndRun(self);
    return;
  }
  const int32_t outerIndex = runIndex;
  ObjectRecord* const outerRecord = runRecord;
  runIndex = n;
  runRecord = &self;
  ++callDepth;
  int32_t left = linesLeft;
  int32_t pc = 0;
  for (;;) {
    if (--left < 0) {
      left = 0;
      pc = kEndRun;
      break;
    }
    self.pc = pc;
    // Commands charge the shared variable, so it must hold the current count before the call and
    // be read back after it.
    linesLeft = left;
    const ScriptLine& line = holder.body.program.lines[pc];
    const uint32_t op = static_cast<uint32_t>(line.opcode);
    if (op < static_cast<uint32_t>(kCommandCount)) CommandTable[op](n, line.A1, line.A2, line.A3, line.A4);
    left = linesLeft;  // only a charge or a nested run changes it
    if (self.pc != pc) pc = self.pc;
    const uint32_t next = static_cast<uint32_t>(pc) + 1u;
    if (next >= static_cast<uint32_t>(kEndRun)) {
      // A pc that a jump left below -1 is negative here and is brought to kEndRun, while a run
      // past the end keeps its own value.
      pc = static_cast<int32_t>(next) < 0 ? kEndRun : static_cast<int32_t>(next);
      break;
    }
    pc = static_cast<int32_t>(next);
  }
  self.pc = pc;
  linesLeft = left;
  runIndex = outerIndex;
  runRecord = outerRecord;
  --callDepth;
}

struct Outcome {
  std::vector<Step> trace;
  int32_t pc, left, depth;
};

class LineLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole table is kept because the test commands take over slots that real commands use;
    // TearDown puts it back.
    saved = Script::CommandTable;
    table = std::make_unique<EventEntry[]>(kHolders + 1);
    holders = table.get();
    Script::CommandTable[kMarkOp] = MarkCmd;
    Script::CommandTable[kJumpOp] = JumpCmd;
    Script::CommandTable[kChargeOp] = ChargeCmd;
    Script::CommandTable[kCallOp] = CallCmd;
    Script::CommandTable[kChargeJumpOp] = ChargeJumpCmd;
  }
  void TearDown() override {
    Script::CommandTable = saved;
    Script::ResetRun();
    holders = nullptr;
    trace = nullptr;
    runner = nullptr;
  }
  Outcome Run(Runner r, int32_t budget) {
    Outcome o;
    // Points into the local result, so it is valid only while this call runs. Each Run sets it
    // afresh.
    trace = &o.trace;
    runner = r;
    Script::ResetRun();
    Script::linesLeft = budget;
    ObjectRecord& self = holders[kHolders].body.obj;
    self.pc = 0;
    // The 7 is only the index handed to the commands. The record comes from the extra entry, and
    // the run starts in holder 0.
    r(7, self, holders[0]);
    o.pc = self.pc;
    o.left = Script::linesLeft;
    o.depth = Script::callDepth;
    return o;
  }
  std::array<Script::CommandFn, Script::kCommandCount> saved{};
  std::unique_ptr<EventEntry[]> table;
};

TEST_F(LineLoopTest, RandomProgramsRunAsTheReferenceLoopRunsThem) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    uint32_t s = seed * 2654435761u;
    auto pick = [&](int32_t lo, int32_t hi) {
      s = s * 1664525u + 1013904223u;
      return lo + static_cast<int32_t>((s >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int32_t h = 0; h < kHolders; ++h) {
      for (ScriptLine& line : holders[h].body.program.lines) {
        // Of 20 kinds, six mark, three jump, two charge, two call, one charges and jumps, one has
        // an opcode outside the table and five use opcode 0.
        const int32_t kind = pick(0, 19);
        if (kind < 6) line = {kMarkOp, 0, 0, 0, 0};
        else if (kind < 9) line = {kJumpOp, pick(-3, 53), 0, 0, 0};
        else if (kind < 11) line = {kChargeOp, pick(-5, 400), 0, 0, 0};
        else if (kind < 13) line = {kCallOp, pick(0, kHolders - 1), 0, 0, 0};
        else if (kind < 14) line = {kChargeJumpOp, pick(-2, 52), pick(-5, 200), 0, 0};
        else if (kind < 15) line = {pick(0, 1) != 0 ? -1 : Script::kCommandCount + pick(0, 9), 0, 0, 0, 0};
        else line = {0, 0, 0, 0, 0};
      }
    }
    // Half the runs get a budget from 0 to 4000, so that it can run out inside a nested call; the
    // rest get the full one.
    const int32_t budget = pick(0, 1) != 0 ? pick(0, 4000) : Script::kMaxLinesPerRun;
    const Outcome want = Run(ReferenceRunLines, budget);
    const Outcome got = Run(Script::RunLines, budget);
    // The traces are compared first and stop the test, as the first differing step tells more than
    // the totals after it.
    ASSERT_EQ(got.trace, want.trace) << "seed " << seed;
    EXPECT_EQ(got.pc, want.pc) << "seed " << seed;
    EXPECT_EQ(got.left, want.left) << "seed " << seed;
    EXPECT_EQ(got.depth, 0) << "seed " << seed;
    EXPECT_EQ(want.depth, 0) << "seed " << seed;
  }
}

}  // namespace
