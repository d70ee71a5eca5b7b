// Flow-control commands, each called through its CommandTable slot on event 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kUntouchedPc = 10;
constexpr int32_t kUntouchedRet = 77;

class FlowTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Engine::cEvtID = 1;
    Sprite(1, 2);
    R(1).pc = kUntouchedPc;
    R(1).cRetVal = kUntouchedRet;
  }
  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](1, a1, a2, a3, a4);
  }
};

struct CompareCase {
  int32_t op;
  float v;        // f0, the left side
  int32_t a2;     // 0 or 401 (f1)
  float f1;       // the right side when a2 is 401
  int32_t a3;     // the literal right side, in hundredths
  bool result;
};

}  // namespace

TEST_F(FlowTest, ComparisonsByHundredthsAndByFloats) {
  const CompareCase cases[] = {
      // Hundredths: values stored as hundredths compare exactly.
      {kJumpIfEqual, 1.5f, 0, 0, 150, true},
      {kJumpIfNotEqual, 1.5f, 0, 0, 150, false},
      // Truncation, not rounding: 0.29f is 0.28999999 and gives 28.
      {kJumpIfEqual, 0.29f, 0, 0, 29, false},
      {kJumpIfGreaterEqual, 0.29f, 0, 0, 29, false},
      {kJumpIfLessEqual, 0.29f, 0, 0, 29, true},
      {kJumpIfEqual, -2.5f, 0, 0, -250, true},
      // Two variables agreeing to two decimals are equal.
      {kJumpIfEqual, 1.5f, 401, 1.504f, 0, true},
      {kJumpIfGreaterEqual, 1.5f, 401, 1.509f, 0, true},
      // Just inside the band by hundredths, at and beyond it by floats.
      {kJumpIfEqual, 4095.004f, 0, 0, 409500, true},
      {kJumpIfEqual, 4096.004f, 0, 0, 409600, false},
      {kJumpIfEqual, -4096.004f, 0, 0, -409600, false},
      {kJumpIfEqual, 4096.0f, 0, 0, 409600, true},
      {kJumpIfEqual, 5000.0f, 0, 0, 500000, true},
      // The strict tests always compare floats: 2.0 > 2.00 is false.
      {kJumpIfGreater, 2.0f, 0, 0, 200, false},
      {kJumpIfGreater, 2.01f, 0, 0, 200, true},
      {kJumpIfLess, 1.5f, 401, 1.504f, 0, true},
      {kJumpIfLess, -1.0f, 0, 0, 0, true},
      // NaN on the left: compared as floats, unequal and unordered.
      {kJumpIfEqual, kNaN, 0, 0, 0, false},
      {kJumpIfNotEqual, kNaN, 0, 0, 0, true},
      {kJumpIfGreaterEqual, kNaN, 0, 0, 0, false},
      {kJumpIfLessEqual, kNaN, 0, 0, 0, false},
      {kJumpIfGreater, kNaN, 0, 0, 0, false},
      {kJumpIfLess, kNaN, 0, 0, 0, false},
      // A right side with no hundredths in int32 (NaN, huge) falls back to floats.
      {kJumpIfEqual, 1.5f, 401, kNaN, 0, false},
      {kJumpIfNotEqual, 1.5f, 401, kNaN, 0, true},
      {kJumpIfLessEqual, 1.5f, 401, 1e30f, 0, true},
      {kJumpIfGreaterEqual, 1.5f, 401, -1e30f, 0, true},
      {kJumpIfEqual, 1.5f, 401, 3e7f, 0, false},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " v " << c.v << " a2 " << c.a2
                                      << " f1 " << c.f1 << " a3 " << c.a3);
    // Without a target the outcome goes into cRetVal.
    R(1).f[0] = c.v;
    R(1).f[1] = c.f1;
    R(1).pc = kUntouchedPc;
    R(1).cRetVal = kUntouchedRet;
    Run(c.op, kF0, c.a2, c.a3, 0);
    EXPECT_EQ(R(1).cRetVal, c.result ? 1 : 0);
    EXPECT_EQ(R(1).pc, kUntouchedPc);
    // With a target a true test jumps and a false one does nothing; cRetVal is left alone.
    R(1).cRetVal = kUntouchedRet;
    Run(c.op, kF0, c.a2, c.a3, 30);
    EXPECT_EQ(R(1).cRetVal, kUntouchedRet);
    EXPECT_EQ(R(1).pc, c.result ? 29 : kUntouchedPc);
  }
}

TEST_F(FlowTest, ComparisonsOnIntegerVariables) {
  R(1).i[0] = 3;
  Run(kJumpIfEqual, kI0, 0, 300);
  EXPECT_EQ(R(1).cRetVal, 1);
  R(1).i[0] = 50000;  // beyond the band: 50000 against 500.00
  Run(kJumpIfGreaterEqual, kI0, 0, 50000);
  EXPECT_EQ(R(1).cRetVal, 1);
  Run(kJumpIfEqual, kI0, 0, 5000000);
  EXPECT_EQ(R(1).cRetVal, 1);
}

TEST_F(FlowTest, BranchFirstRun) {
  // Active, first run after a reset: line A1, and the flag is set even without a target.
  Run(kBranchFirstRun, 5, 7);
  EXPECT_EQ(R(1).pc, 4);
  EXPECT_EQ(R(1).cNowFlg, 1);
  R(1).cNowFlg = 0;
  R(1).pc = kUntouchedPc;
  Run(kBranchFirstRun, 0, 7);
  EXPECT_EQ(R(1).pc, kUntouchedPc);
  EXPECT_EQ(R(1).cNowFlg, 1);
  // Later runs: line A2, or nothing for 0; also after a deactivation (flag 2).
  Run(kBranchFirstRun, 5, 7);
  EXPECT_EQ(R(1).pc, 6);
  R(1).cNowFlg = 2;
  R(1).pc = kUntouchedPc;
  Run(kBranchFirstRun, 5, 0);
  EXPECT_EQ(R(1).pc, kUntouchedPc);
  // Stopped: the run ends whatever the operands and the flag.
  E(1).EventState = 300;
  R(1).cNowFlg = 0;
  Run(kBranchFirstRun, 5, 7);
  EXPECT_EQ(R(1).pc, 50);
  EXPECT_EQ(R(1).cNowFlg, 0);
}

TEST_F(FlowTest, BranchIfJumpAndEnd) {
  R(1).f[0] = 0.5f;
  Run(kBranchIf, kF0, 0, 9);  // taken, also for line 0
  EXPECT_EQ(R(1).pc, -1);
  R(1).f[0] = kNaN;
  Run(kBranchIf, kF0, 12, 9);
  EXPECT_EQ(R(1).pc, 11);
  R(1).f[0] = 0.0f;
  Run(kBranchIf, kF0, 12, 9);
  EXPECT_EQ(R(1).pc, 8);
  R(1).pc = kUntouchedPc;
  Run(kBranchIf, kF0, 12, 0);
  EXPECT_EQ(R(1).pc, kUntouchedPc);
  Run(kBranchIf, 0, 12, 0);  // slot 0 reads 0
  EXPECT_EQ(R(1).pc, kUntouchedPc);

  Run(kJump, 0, 0);
  EXPECT_EQ(R(1).pc, -1);
  Run(kJump, 20, 0);
  EXPECT_EQ(R(1).pc, 19);
  R(1).f[2] = 12.9f;
  Run(kJump, 20, 402);  // the line from a variable, truncated
  EXPECT_EQ(R(1).pc, 11);
  R(1).f[2] = -3.0f;
  Run(kJump, 0, 402);  // a negative line ends the run
  EXPECT_EQ(R(1).pc, 50);
  R(1).f[2] = kNaN;
  Run(kJump, 0, 402);
  EXPECT_EQ(R(1).pc, 50);

  R(1).pc = 3;
  Run(kEnd);
  EXPECT_EQ(R(1).pc, 50);
}

TEST_F(FlowTest, LoopCount) {
  R(1).f[0] = 2.7f;
  Run(kLoopCount, kF0, 3, 0, 9);
  EXPECT_EQ(R(1).f[0], 3.0f);
  EXPECT_EQ(R(1).pc, -1);  // taken also for line 0
  Run(kLoopCount, kF0, 3, 5, 9);
  EXPECT_EQ(R(1).f[0], 3.0f);
  EXPECT_EQ(R(1).pc, 8);
  R(1).pc = kUntouchedPc;
  Run(kLoopCount, kF0, 3, 5, 0);
  EXPECT_EQ(R(1).pc, kUntouchedPc);
  R(1).i[0] = -5;
  Run(kLoopCount, kI0, -4, 5, 0);
  EXPECT_EQ(R(1).i[0], -4);
  EXPECT_EQ(R(1).pc, 4);
}

TEST_F(FlowTest, EventStateTests) {
  struct Case {
    int32_t op, state;
    bool taken;
  } const cases[] = {
      {kJumpIfActive, 400, true},   {kJumpIfActive, 300, false},  {kJumpIfStopped, 300, true},
      {kJumpIfStopped, 400, false}, {kJumpIfInactive, 100, true}, {kJumpIfInactive, 201, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " state " << c.state);
    // Self (A3 = A4 = 0), event 3 by literal, event 3 by variable.
    E(1).EventState = c.state;
    Run(c.op, 0, 8);
    EXPECT_EQ(R(1).pc, c.taken ? -1 : 7);
    E(1).EventState = 400;
    E(3).EventState = c.state;
    Run(c.op, 6, 8, 3, 0);
    EXPECT_EQ(R(1).pc, c.taken ? 5 : 7);
    R(1).i[1] = 3;
    R(1).pc = kUntouchedPc;
    Run(c.op, 6, 0, 99, 201);
    EXPECT_EQ(R(1).pc, c.taken ? 5 : kUntouchedPc);
  }
  // An event outside the table has no state: only the else branch can be taken.
  R(1).pc = kUntouchedPc;
  Run(kJumpIfActive, 6, 8, 500);
  EXPECT_EQ(R(1).pc, 7);
  Run(kJumpIfInactive, 6, 0, -2);
  EXPECT_EQ(R(1).pc, 7);
}

TEST_F(FlowTest, JumpIfInRange) {
  const struct {
    int32_t v, lo, hi;
    bool taken;
  } cases[] = {{3, 3, 5, true}, {4, 3, 5, true}, {5, 3, 5, false}, {2, 3, 5, false},
               {3, 3, 3, false}, {4, 5, 3, false}, {-1, INT32_MIN, 0, true}};
  for (const auto& c : cases) {
    R(1).i[0] = c.v;
    R(1).pc = kUntouchedPc;
    Run(kJumpIfInRange, kI0, c.lo, c.hi, 0);  // taken also for line 0
    EXPECT_EQ(R(1).pc, c.taken ? -1 : kUntouchedPc) << c.v << " in " << c.lo << ".." << c.hi;
  }
}

class CallTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    for (int32_t h : {0, 3, 4, 5}) Line(h, 0, kMark, h);
  }
};

TEST_F(CallTest, CallEventRunsTheHolderForSelfAndRestoresPc) {
  Line(4, 1, kAddVar, kI0, 0, 100);  // works on self's variables
  Line(4, 2, kJump, 60);
  Line(4, 3, kMark, 99);
  Run(kCallEvent, 4);
  EXPECT_EQ(Trace(), std::vector<int32_t>{4});
  EXPECT_EQ(R(1).i[0], 1);
  EXPECT_EQ(R(4).i[0], 0);
  EXPECT_EQ(R(1).pc, kUntouchedPc);
  R(1).f[3] = 5.9f;
  Run(kCallEvent, 0, 403);  // holder from a variable
  EXPECT_EQ(Trace(), (std::vector<int32_t>{4, 5}));
}

TEST_F(CallTest, ConditionalCalls) {
  R(1).i[0] = 4;
  Run(kCallIfInRange, kI0, 3, 5, 0);  // holder 0 is event 0
  Run(kCallIfInRange, kI0, 3, 5, 3);
  Run(kCallIfInRange, kI0, 5, 9, 4);
  EXPECT_EQ(Trace(), (std::vector<int32_t>{0, 3}));
  Trace().clear();
  R(1).f[0] = kNaN;
  Run(kCallIfElse, kF0, 3, 4);
  R(1).f[0] = 0.0f;
  Run(kCallIfElse, kF0, 3, 4);
  Run(kCallIfElse, kF0, 3, 0);  // holder 0: no call
  R(1).f[0] = 1.0f;
  Run(kCallIfElse, kF0, 0, 4);
  EXPECT_EQ(Trace(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(R(1).pc, kUntouchedPc);
}
