// An in-memory scene for script tests: the dispatch tables built as at start-up, a small event
// table, program lines written straight into entry bodies, and a marker command that records
// which lines ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/kernel.h"
#include "core/angles.h"
#include "core/command_table.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/variables.h"

namespace testing_script {

// Opcodes of the tests' programs.
enum Op : int32_t {
  kNop = 0,
  kBranchFirstRun = 1,
  kBranchIf = 4,
  kJump = 5,
  kSetVar = 6,
  kEnd = 8,
  kAddVar = 14,
  kLoopCount = 16,
  kResetEvent = 17,
  kCallEvent = 20,
  kJumpIfNotEqual = 39,
  kJumpIfEqual = 40,
  kJumpIfGreater = 41,
  kJumpIfLess = 42,
  kJumpIfGreaterEqual = 43,
  kJumpIfLessEqual = 44,
  kJumpIfActive = 72,
  kJumpIfInRange = 126,
  kCallIfInRange = 127,
  kCallIfElse = 206,
  kJumpIfStopped = 233,
  kJumpIfInactive = 234,
  // A slot the tests take over for their marker: it records its A1 into Trace().
  kMark = 242,
};

// Variable slots the tests use.
enum Slot : int32_t {
  kRetVal = 1,
  kNowSt = 8,
  kXadd = 18,
  kB0 = 100,
  kI0 = 200,
  kF0 = 400,
  kG0 = 500,
};

inline std::vector<int32_t>& Trace() {
  static std::vector<int32_t> trace;
  return trace;
}
inline void Mark(int32_t, int32_t a1, int32_t, int32_t, int32_t) { Trace().push_back(a1); }

class ScriptTest : public ::testing::Test {
 protected:
  static constexpr int32_t kEvents = 8;  // entries 0..7, scratch entry 8

  void SetUp() override {
    Engine::ResetGlobals();
    Var::BuildGetTable();
    Var::BuildSetTable();
    Script::BuildCommandTable();
    Event::BuildMotionTable();
    Script::CommandTable[kMark] = Mark;
    ASSERT_TRUE(Event::AllocateTable(kEvents));
    Trace().clear();
    FreshRunBudget();
  }
  void TearDown() override {
    Event::ReleaseTable();
    Script::BuildCommandTable();
    FreshRunBudget();
  }
  // Commands called straight from a test run outside any program run, on whatever budget the last
  // run left (a run that hit the line limit leaves none).
  static void FreshRunBudget() {
    Script::callDepth = 0;
    Script::linesLeft = Script::kMaxLinesPerRun;
  }

  static EventEntry& E(int32_t i) { return Event::EventTable[i]; }
  static ObjectRecord& R(int32_t i) { return Event::EventTable[i].body.obj; }
  static void Line(int32_t holder, int32_t line, int32_t op, int32_t a1 = 0, int32_t a2 = 0,
                   int32_t a3 = 0, int32_t a4 = 0) {
    E(holder).body.program.lines[line] = ScriptLine{op, a1, a2, a3, a4};
  }
  // A live scripted sprite whose program is the body of `holder`, already past its reset.
  static void Sprite(int32_t i, int32_t holder, int32_t mode = 1, int32_t state = 400) {
    E(i).EventState = state;
    E(i).EventKind = 1;
    R(i).programEvent = holder;
    R(i).motionMode = mode;
    R(i).cScrCnt = 1;
  }
};

// Commands that move event 1 (self) by angles: every entry a live sprite, angle units 256.
class MovingScriptTest : public ScriptTest {
 protected:
  static void SetUpTestSuite() { Angle::BuildAllTables(); }
  void SetUp() override {
    ScriptTest::SetUp();
    Angle::SetUnits(256);
    Engine::cEvtID = 1;
    for (int32_t i = 0; i < kEvents; ++i) Sprite(i, 7);
  }
  void TearDown() override {
    Angle::SetUnits(256);
    ScriptTest::TearDown();
  }
  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](1, a1, a2, a3, a4);
  }
};

}  // namespace testing_script
