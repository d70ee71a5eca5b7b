// The line loop runs the commonest commands in place of a call. Here seeded random programs of
// those commands (and of others the loop still calls through the table) run twice: once as a game
// runs them, once through the loop and the commands as they were before, kept below as the oracle.
// Every byte of the event table, the globals, the random state and the budget must agree: with
// operands in every kind of slot, values that are NaN, huge or on the hundredths band's edges,
// jumps anywhere, nested calls and budgets that run out.
#include "commands/line_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "commands/arithmetic.h"
#include "commands/line_loop.h"
#include "core/random.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

// ---- The oracle: the kernel's operand access, the commands and the loop as they were.
namespace before {

// Each range test is one unsigned comparison. Slot 199 minus 200 wraps to 4294967295 and fails,
// and slot 263 reads i[63] while 264 falls through to the later tests. A negative slot becomes a
// huge unsigned number, misses every range and reads as 0.0.
double Get(ObjectRecord& r, int32_t slot) {
  const uint32_t s = static_cast<uint32_t>(slot);
  if (s - 200u < 64u) return r.i[s - 200u];
  if (s - 400u < 12u) return r.f[s - 400u];
  if (s - 100u < 64u) return r.b[s - 100u];
  if (s - 300u < 32u) return r.l[s - 300u];
  if (s - 500u < 100u) return Engine::GlobalVars[s - 500u];
  return s < static_cast<uint32_t>(Var::kSlotCount) ? Var::VarGetTable[s](r) : 0.0;
}
void Set(ObjectRecord& r, int32_t slot, float v) {
  const uint32_t s = static_cast<uint32_t>(slot);
  if (s - 200u < 64u) {
    r.i[s - 200u] = Num::TruncToInt(v);
  } else if (s - 400u < 12u) {
    r.f[s - 400u] = v;
  } else if (s - 100u < 64u) {
    r.b[s - 100u] = Num::TruncToInt(v);
  } else if (s - 300u < 32u) {
    r.l[s - 300u] = Num::TruncToInt(v);
  } else if (s - 500u < 100u) {
    Engine::GlobalVars[s - 500u] = Num::TruncToInt(v);
  } else if (s < static_cast<uint32_t>(Var::kSlotCount)) {
    Var::VarSetTable[s](r, v);
  }
}
int32_t GetInt(ObjectRecord& r, int32_t slot) { return Num::TruncToInt(Get(r, slot)); }
// Slot 0 means that the literal is the operand, in hundredths, so literal 250 gives 2.5. Any other
// slot is read unscaled and the literal is ignored.
double ScaledOperand(ObjectRecord& r, int32_t literal, int32_t slot) {
  return slot != 0 ? Get(r, slot) : literal * 0.01;
}
int32_t PlainOperand(ObjectRecord& r, int32_t literal, int32_t slot) {
  return slot != 0 ? GetInt(r, slot) : literal;
}
// The loop adds one to pc after every command, so the target is stored one lower: target 5 stores
// 4, and target 0 stores -1, which the loop turns back into 0. A negative target ends the run.
void LineTarget(ObjectRecord& r, int32_t t) { r.pc = t >= 0 ? t - 1 : Script::kEndRun; }

// Shared body of the four arithmetic commands. With i0 at 5, a2 at 0 and a3 at 150, an add gives 5
// + 1.5 = 6.5, and Set truncates it to 6 because the slot is an integer one.
template <typename Op>
void Combine(int32_t n, int32_t a1, int32_t a2, int32_t a3, Op op) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double x = ScaledOperand(*self, a3, a2);
  // The old value goes through float before the double arithmetic, so an integer slot holding
  // 16777217 takes part as 16777216. The operand x keeps its double precision, and the two must
  // not be treated alike if results are to match bit for bit.
  const double v = static_cast<float>(Get(*self, a1));
  Set(*self, a1, static_cast<float>(op(v, x)));
}
void SetVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const float x = static_cast<float>(ScaledOperand(*self, a3, a2));
  // The operand has already been read from the running event, so a4 changes only where the value
  // is written. When a4 gives no record, nothing is written.
  ObjectRecord* target = a4 != 0 ? Script::Record(a4) : self;
  if (target != nullptr) Set(*target, a1, x);
}
void GetEventVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // Any negative a2 means the event before this one and 0 the one after: for n = 3, both -1 and -2
  // give 2. A nonzero a4 then replaces that choice with the number held in a variable.
  int32_t e = a2 < 0 ? Num::WrapSub(n, 1) : a2 == 0 ? Num::WrapAdd(n, 1) : a2;
  if (a4 != 0) e = GetInt(*self, a4);
  double v;
  // Here 9 asks for the event number itself, so no record is looked up and the number need not
  // belong to an event. For other slots a null record reads as 0.
  if (a3 == 9) {
    v = e;
  } else {
    ObjectRecord* other = Script::Record(e);
    v = other != nullptr ? Get(*other, a3) : 0.0;
  }
  Set(*self, a1, static_cast<float>(v));
}
void AddVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  Combine(n, a1, a2, a3, [](double v, double x) { return v + x; });
}
void MulVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  Combine(n, a1, a2, a3, [](double v, double x) { return v * x; });
}
void SubVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  Combine(n, a1, a2, a3, [](double v, double x) { return v - x; });
}
void DivVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  // There is no test for a zero divisor. Floating-point division then gives an infinity or NaN,
  // which Set passes on to its truncation or keeps in an f slot.
  Combine(n, a1, a2, a3, [](double v, double x) { return v / x; });
}
void RandomVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // The low bound is rounded to float while the high bound stays a double. With a2 = 100, a3 = 300
  // and a fraction of 0.5 the result is 1 + 0.5 * 2 = 2. Reversed bounds work too, since the span
  // is then negative. The one draw comes after the null check, so a missing record leaves the
  // random state alone.
  const double lo = static_cast<float>(a2 * 0.01);
  Set(*self, a1, static_cast<float>(lo + Random::Fraction() * (a3 * 0.01 - lo)));
}

enum class Compare { NotEqual, Equal, Greater, Less, GreaterEqual, LessEqual };
template <typename T>
bool Holds(Compare c, T left, T right) {
  switch (c) {
    case Compare::NotEqual: return left != right;
    case Compare::Equal: return left == right;
    case Compare::Greater: return left > right;
    case Compare::Less: return left < right;
    case Compare::GreaterEqual: return left >= right;
    case Compare::LessEqual: return left <= right;
  }
  return false;
}
// The limits are just wide enough for values that truncate into an int32, such as -2147483648.5.
// Writing the test as a negated conjunction also rejects NaN, and a rejected value leaves out
// unchanged, so the caller's literal survives.
bool Hundredths(double x, int32_t& out) {
  const double h = x * 100;
  if (!(h > -2147483649.0 && h < 2147483648.0)) return false;
  out = static_cast<int32_t>(h);
  return true;
}
// Compares either as truncated hundredths or as doubles. A value of 1.239 against the literal 123
// is equal by hundredths, because 123.9 truncates to 123, but differs from 1.23 as a double. The
// template flag decides whether the first way is open at all.
template <Compare c, bool byHundredths>
void CompareAndJump(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double v = Get(*self, a1);
  bool result;
  int32_t right = a3;
  // The literal is already in hundredths, so with a2 at 0 it is used as it stands. A left value
  // outside the open band, or a variable operand that Hundredths rejects, sends the comparison to
  // the double path.
  if (byHundredths && v > -4096.0 && v < 4096.0 && (a2 == 0 || Hundredths(Get(*self, a2), right))) {
    result = Holds(c, static_cast<int32_t>(v * 100), right);
  } else {
    const double x = a2 != 0 ? Get(*self, a2) : a3 * 0.01;
    // The left side is rounded to float but the right side is not. An f slot holding 0.1f is
    // therefore greater than the literal 10, since 0.1f widens to slightly more than 0.1. NaN on
    // either side makes every comparison false except NotEqual.
    result = Holds(c, static_cast<double>(static_cast<float>(v)), x);
  }
  if (a4 != 0) {
    if (result) LineTarget(*self, a4);
  } else {
    self->cRetVal = result ? 1 : 0;
  }
}
void Jump(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) LineTarget(*self, PlainOperand(*self, a1, a2));
}
void End(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) self->pc = Script::kEndRun;
}
// With a2 at 3 and a counter starting at 0, the jump to a3 is taken three times and the counter
// stays at 3 afterwards; nothing resets it. Then a nonzero a4 is the way out, and a zero one falls
// through to the next line. Here a3 may be 0, which jumps to the first line.
void LoopCount(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t c = GetInt(*self, a1);
  if (c < a2) {
    Set(*self, a1, static_cast<float>(c + 1));
    LineTarget(*self, a3);
  } else if (a4 != 0) {
    LineTarget(*self, a4);
  }
}

// Declared ahead because CallEvent and RunLines call each other.
void RunLines(int32_t n, ObjectRecord& self, const EventEntry& holder);

void CallEvent(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const EventEntry* holder = Script::Entry(PlainOperand(*self, a1, a2));
  if (holder == nullptr) return;
  // The nested run uses the same record and leaves its pc at or past the end. Without putting the
  // caller's pc back, the outer loop would take that for a jump and stop after the call.
  const int32_t kept = self->pc;
  RunLines(n, *self, *holder);
  self->pc = kept;
}

void RunLines(int32_t n, ObjectRecord& self, const EventEntry& holder) {
  using namespace Script;
  // The depth is tested before it is raised, so a run entered at exactly kMaxCallDepth still goes
  // ahead. Emptying the budget also stops every outer loop at its next line, even where CallEvent
  // restores the pc.
  if (callDepth > kMaxCallDepth) {
    linesLeft = 0;
    self.pc = kEndRun;
    return;
  }
  const int32_t outerIndex = runIndex;
  ObjectRecord* const outerRecord = runRecord;
  runIndex = n;
  runRecord = &self;
  ++callDepth;
  int32_t pc = 0;
  for (;;) {
    // Nested runs draw on the same budget as their caller. A budget of 1 runs one line and then
    // ends with pc at kEndRun. The count is put back to 0 so that no negative budget is left for
    // others to read.
    if (--linesLeft < 0) {
      linesLeft = 0;
      pc = kEndRun;
      break;
    }
    self.pc = pc;
    const ScriptLine& line = holder.body.program.lines[pc];
    const uint32_t op = static_cast<uint32_t>(line.opcode);
    // An opcode of -1 becomes a huge unsigned number and fails the bound. Such a line does nothing
    // but has still cost one from the budget.
    if (op < static_cast<uint32_t>(kCommandCount)) CommandTable[op](n, line.A1, line.A2, line.A3, line.A4);
    if (self.pc != pc) pc = self.pc;
    const uint32_t next = static_cast<uint32_t>(pc) + 1u;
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

// The commands of the oracle in their slots.
void Install() {
  namespace L = Cmd::Line;
  // Only these slots change; other commands stay shared by both runs. The change lasts until the
  // table is built again, which the random test does after each oracle run.
  auto& t = Script::CommandTable;
  t[L::kSetVar] = SetVar;
  t[L::kGetEventVar] = GetEventVar;
  t[L::kAddVar] = AddVar;
  t[L::kMulVar] = MulVar;
  t[L::kSubVar] = SubVar;
  t[L::kDivVar] = DivVar;
  t[L::kRandomVar] = RandomVar;
  t[L::kJumpIfNotEqual] = CompareAndJump<Compare::NotEqual, true>;
  t[L::kJumpIfEqual] = CompareAndJump<Compare::Equal, true>;
  t[L::kJumpIfGreater] = CompareAndJump<Compare::Greater, false>;
  t[L::kJumpIfLess] = CompareAndJump<Compare::Less, false>;
  t[L::kJumpIfGreaterEqual] = CompareAndJump<Compare::GreaterEqual, true>;
  t[L::kJumpIfLessEqual] = CompareAndJump<Compare::LessEqual, true>;
  t[L::kLoopCount] = LoopCount;
  t[L::kJump] = Jump;
  t[L::kEnd] = End;
  t[L::kCallEvent] = CallEvent;
}

}  // namespace before

// The loop's slots are the game data's opcodes.
#define TOVEK_SAME_SLOT(name) static_assert(Cmd::Line::k##name == gamedata::opcodeOf(#name))
// The macro uses the name twice, once joined to k and once as a string, so a command whose slot
// and opcode differ stops the build.
TOVEK_SAME_SLOT(SetVar);
TOVEK_SAME_SLOT(GetEventVar);
TOVEK_SAME_SLOT(AddVar);
TOVEK_SAME_SLOT(SubVar);
TOVEK_SAME_SLOT(MulVar);
TOVEK_SAME_SLOT(DivVar);
TOVEK_SAME_SLOT(RandomVar);
TOVEK_SAME_SLOT(JumpIfNotEqual);
TOVEK_SAME_SLOT(JumpIfEqual);
TOVEK_SAME_SLOT(JumpIfGreater);
TOVEK_SAME_SLOT(JumpIfLess);
TOVEK_SAME_SLOT(JumpIfGreaterEqual);
TOVEK_SAME_SLOT(JumpIfLessEqual);
TOVEK_SAME_SLOT(LoopCount);
TOVEK_SAME_SLOT(Jump);
TOVEK_SAME_SLOT(End);
TOVEK_SAME_SLOT(CallEvent);
#undef TOVEK_SAME_SLOT

// A command past the in-place ones, whose opcodes all lie at or below DivVar.
constexpr int32_t kClampVarMagnitude = gamedata::opcodeOf("ClampVarMagnitude");
static_assert(kClampVarMagnitude > Cmd::Line::kDivVar);

constexpr int32_t kSprites = 4;  // events 0..3 run the programs of holders 4..7

class LineCommandsTest : public ScriptTest {
 protected:
  uint32_t s = 0;
  // Both ends are included, and hi - lo + 1 must be positive. The low eight bits of the state are
  // shifted away before the remainder is taken. The sequence depends on s alone, so a seed named
  // in a failure can be replayed.
  int32_t Pick(int32_t lo, int32_t hi) {
    s = s * 1664525u + 1013904223u;
    return lo + static_cast<int32_t>((s >> 8) % static_cast<uint32_t>(hi - lo + 1));
  }

  // A slot of every kind: the direct arrays and their edges, table slots, 0, and none.
  int32_t Slot() {
    // Pairs such as 163 and 164, or 263 and 264, are the last slot of a direct array and the first
    // one past it. Negative and very large slots check that neither loop touches memory for them.
    static constexpr int32_t kSlots[] = {1,   8,   9,   18,  100, 101, 102, 163, 164, 199, 200, 201, 202,
                                         203, 263, 264, 300, 301, 331, 332, 400, 401, 402, 403, 411,
                                         412, 500, 501, 599, 600, 679, 680, -1, -200, 0x7FFFFFFF};
    return kSlots[Pick(0, static_cast<int32_t>(std::size(kSlots)) - 1)];
  }
  // The list in Slot has no 0, so the zero that selects a literal operand comes from here, one
  // time in four.
  int32_t SlotOrZero() { return Pick(0, 3) == 0 ? 0 : Slot(); }
  int32_t Literal() {
    switch (Pick(0, 5)) {
      case 0: return Pick(-5, 5);
      case 1: return Pick(-409600, 409600);  // across the hundredths band
      // Gives -409602 to -409598, -2 to 2, or 409598 to 409602: both edges of the band, where
      // 409600 stands for 4096, and the values around zero.
      case 2: return Pick(-1, 1) * 409600 + Pick(-2, 2);
      case 3: return Pick(0, 1) != 0 ? INT32_MIN : INT32_MAX;
      default: return Pick(-100000, 100000);
    }
  }
  int32_t Target() { return Pick(0, 9) == 0 ? 0 : Pick(-3, 53); }

  // Values that reach every branch of the operand readers and of the comparisons.
  uint32_t Word() {
    // Returns 32 raw bits to be stored in fields of either type, so a float pattern may end up in
    // an integer field and the reverse.
    float f;
    switch (Pick(0, 9)) {
      case 0: return static_cast<uint32_t>(Pick(-20, 20));
      case 1: return static_cast<uint32_t>(Pick(-409700, 409700));
      case 2: f = static_cast<float>(Pick(-409700, 409700)) * 0.01f; break;
      case 3: f = static_cast<float>(Pick(-1, 1)) * 4096.0f + static_cast<float>(Pick(-2, 2)) * 0.001f; break;
      case 4: f = std::numeric_limits<float>::quiet_NaN(); break;
      case 5: f = static_cast<float>(Pick(-1, 1)) * 3e9f; break;
      case 6: f = static_cast<float>(Pick(-1, 1)) * std::numeric_limits<float>::infinity(); break;
      // The middle pick multiplies 0 by infinity, which gives another NaN.
      case 7: return s;
      default: f = static_cast<float>(Pick(-300, 300)) * 0.25f; break;
    }
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
  }

  ScriptLine RandomLine() {
    namespace L = Cmd::Line;
    switch (Pick(0, 22)) {
      case 0: return {L::kSetVar, Slot(), SlotOrZero(), Literal(), Pick(0, 3) == 0 ? Pick(-1, 9) : 0};
      case 1: return {L::kGetEventVar, Slot(), Pick(-2, 9), Pick(0, 4) == 0 ? 9 : Slot(), Pick(0, 4) == 0 ? Slot() : 0};
      case 2: return {L::kAddVar, Slot(), SlotOrZero(), Literal(), 0};
      case 3: return {L::kSubVar, Slot(), SlotOrZero(), Literal(), 0};
      case 4: return {L::kMulVar, Slot(), SlotOrZero(), Literal(), 0};
      case 5: return {L::kDivVar, Slot(), SlotOrZero(), Literal(), 0};
      case 6: return {L::kRandomVar, Slot(), Literal(), Literal(), 0};
      case 7: case 8: case 9: case 10: case 11: case 12: {
        static constexpr int32_t kCompares[] = {L::kJumpIfNotEqual, L::kJumpIfEqual, L::kJumpIfGreater,
                                                L::kJumpIfLess, L::kJumpIfGreaterEqual, L::kJumpIfLessEqual};
        return {kCompares[Pick(0, 5)], Slot(), SlotOrZero(), Literal(), Pick(0, 1) != 0 ? Target() : 0};
      }
      case 13: return {L::kLoopCount, Slot(), Pick(-3, 12), Target(), Pick(0, 1) != 0 ? Target() : 0};
      case 14: return {L::kJump, Target(), Pick(0, 3) == 0 ? Slot() : 0, 0, 0};
      case 15: return {L::kEnd, 0, 0, 0, 0};
      case 16: {
        // Only the holders hold programs; -1 and 9 name no entry.
        static constexpr int32_t kCalled[] = {4, 5, 6, 7, -1, 9};
        // A holder may call itself or the one that called it, so runs nest until a line, the
        // budget or the depth limit ends them.
        return {L::kCallEvent, kCalled[Pick(0, 5)], 0, 0, 0};
      }
      case 17: return {kBranchIf, Slot(), Target(), Target(), 0};  // called through the table
      case 18: return {Pick(0, 1) != 0 ? -1 : Script::kCommandCount + Pick(0, 3), 0, 0, 0, 0};
      // Past the opcodes the loop looks up in its own table, still called through CommandTable.
      case 19: return {kClampVarMagnitude, Slot(), SlotOrZero(), Literal(), 0};
      default: return {kNop, 0, 0, 0, 0};
    }
  }

  struct State {
    std::vector<EventEntry> entries;
    std::vector<int32_t> globals;
    uint32_t random = 0;
    // Two numbers for each sprite: the lines left and the call depth after its run.
    std::vector<int32_t> budgets;
  };

  State Snapshot(std::vector<int32_t> budgets) {
    State st;
    st.entries.assign(Event::EventTable, Event::EventTable + kEvents + 1);
    st.globals.assign(Engine::GlobalVars, Engine::GlobalVars + Engine::kGlobalVarCount);
    st.random = Random::state;
    st.budgets = std::move(budgets);
    return st;
  }
  // Puts back what the programs can change, but not the command table. The budgets are not
  // restored either, because RunAll sets them for each sprite.
  void Restore(const State& st) {
    std::copy(st.entries.begin(), st.entries.end(), Event::EventTable);
    std::copy(st.globals.begin(), st.globals.end(), Engine::GlobalVars);
    Random::state = st.random;
  }

  // Each sprite's program (in the holder given) once, on the budget given, through `run`.
  using Runner = void (*)(int32_t n, ObjectRecord& self, const EventEntry& holder);
  // The sprites run in order on shared state, so a later one sees what an earlier one wrote, and
  // one wrong byte can spread. The budget is assigned after ResetRun so that the reset cannot
  // overwrite it.
  std::vector<int32_t> RunAll(Runner run, const std::vector<int32_t>& budgets, const std::vector<int32_t>& holders) {
    std::vector<int32_t> left;
    for (int32_t n = 0; n < kSprites; ++n) {
      Script::ResetRun();
      Script::linesLeft = budgets[static_cast<size_t>(n)];
      Engine::cEvtID = n;
      run(n, R(n), E(holders[static_cast<size_t>(n)]));
      left.push_back(Script::linesLeft);
      left.push_back(Script::callDepth);
    }
    return left;
  }
};

}  // namespace

TEST_F(LineCommandsTest, TheGameTableRunsTheCommandsInPlaceAndAnotherCommandInTheirSlotIsCalled) {
  EXPECT_TRUE(Script::TableHoldsInPlace());
  Script::CommandTable[Cmd::Line::kAddVar] = Mark;
  EXPECT_FALSE(Script::TableHoldsInPlace());
  // The loop then calls every line through the table, the marker included.
  Sprite(1, 4);
  Line(4, 0, Cmd::Line::kAddVar, 11);
  // The literal 500 is in hundredths, which is why i0 is 5 below.
  Line(4, 1, kSetVar, kI0, 0, 500);
  Line(4, 2, kEnd);
  Script::BeginRun();
  Script::RunLines(1, R(1), E(4));
  EXPECT_EQ(Trace(), std::vector<int32_t>{11});
  EXPECT_EQ(R(1).i[0], 5);
  EXPECT_EQ(R(1).pc, Script::kEndRun + 1);
}

// The program runner's own runs (not nested) look at the table afresh each time: a slot changed
// between frames is called the next frame, and put back it runs in place again. After such a run
// no run is in progress, and what it left of its budget stays for the caller to read.
TEST_F(LineCommandsTest, TheProgramRunnerTakesEachFramesTableAndLeavesNoRunInProgress) {
  Sprite(1, 4);
  // Adds 1.00 to i0 each frame. This line and the End cost one each, hence the budget of two below
  // the maximum that every frame expects.
  Line(4, 0, Cmd::Line::kAddVar, kI0, 0, 100);
  Line(4, 1, kEnd);
  const auto frame = [](int32_t wantI0, size_t wantMarks) {
    Event::RunMotion(1);
    EXPECT_EQ(R(1).i[0], wantI0);
    EXPECT_EQ(Trace().size(), wantMarks);
    EXPECT_EQ(R(1).pc, Script::kEndRun + 1);
    EXPECT_EQ(Script::linesLeft, Script::kMaxLinesPerRun - 2);
    EXPECT_EQ(Script::callDepth, 0);
    EXPECT_EQ(Script::runIndex, -1);
    EXPECT_EQ(Script::runRecord, nullptr);
  };
  frame(1, 0);
  Script::CommandTable[Cmd::Line::kAddVar] = Mark;
  // The marker stands in for the add, so i0 stays at 1 while the trace grows to one entry. The
  // next frame adds again and leaves the trace as it is.
  frame(1, 1);
  EXPECT_EQ(Trace(), std::vector<int32_t>{kI0});
  Script::CommandTable[Cmd::Line::kAddVar] = Cmd::AddVar;
  frame(2, 1);
}

TEST_F(LineCommandsTest, RandomProgramsLeaveEveryByteAsTheCommandsBeforeLeftIt) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    s = seed * 2654435761u;
    std::vector<int32_t> holders;
    for (int32_t n = 0; n < kSprites; ++n) {
      Sprite(n, 0);
      holders.push_back(kSprites + Pick(0, 3));
    }
    for (int32_t e = 0; e <= kEvents; ++e) {
      if (e >= kSprites && e < kEvents) {
        for (ScriptLine& line : E(e).body.program.lines) line = RandomLine();
      } else {
        // The sprites and the extra last entry get random words over their whole body, so their
        // variables start with integers, fractions, NaN and infinities alike.
        for (int32_t w = 0; w < 256; ++w) {
          E(e).body.words[w] = static_cast<int32_t>(Word());
        }
      }
    }
    for (int32_t& g : Engine::GlobalVars) g = static_cast<int32_t>(Word());
    Random::state = s;
    std::vector<int32_t> budgets;
    // One sprite in four gets a short budget, which may be 0, so that runs also stop partway
    // through a program or a nested call.
    for (int32_t n = 0; n < kSprites; ++n) budgets.push_back(Pick(0, 3) == 0 ? Pick(0, 120) : 4000);

    const State start = Snapshot({});
    Script::BuildCommandTable();
    // If the table did not qualify, the loop would call everything through it and the in-place
    // code would go untested.
    ASSERT_TRUE(Script::TableHoldsInPlace());
    const State now = Snapshot(RunAll(Script::RunLines, budgets, holders));

    Restore(start);
    before::Install();
    const State then = Snapshot(RunAll(before::RunLines, budgets, holders));
    Script::BuildCommandTable();

    ASSERT_EQ(now.budgets, then.budgets) << "seed " << seed;
    ASSERT_EQ(now.random, then.random) << "seed " << seed;
    ASSERT_EQ(now.globals, then.globals) << "seed " << seed;
    for (int32_t e = 0; e <= kEvents; ++e) {
      // Compared as bytes, because NaN differs from itself as a float and the two zeros are equal
      // although their bits differ.
      ASSERT_EQ(std::memcmp(&now.entries[static_cast<size_t>(e)], &then.entries[static_cast<size_t>(e)], sizeof(EventEntry)), 0)
          << "seed " << seed << " entry " << e;
    }
  }
}
