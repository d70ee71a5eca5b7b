// An in-memory scene for script tests: the dispatch tables built as at start-up, a small event
// table, program lines written straight into entry bodies, and a marker command that records
// which lines ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "commands/command_table.h"
#include "commands/kernel.h"
#include "core/angles.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/variables.h"
#include "gamedata/command_names.h"

namespace testing_script {

// Opcodes of the tests' programs, by the game-data writer's names.
inline constexpr int32_t kNop = gamedata::opcodeOf("NoOp");
inline constexpr int32_t kBranchFirstRun = gamedata::opcodeOf("BranchFirstRun");
inline constexpr int32_t kBranchIf = gamedata::opcodeOf("BranchIf");
inline constexpr int32_t kJump = gamedata::opcodeOf("Jump");
inline constexpr int32_t kSetVar = gamedata::opcodeOf("SetVar");
inline constexpr int32_t kEnd = gamedata::opcodeOf("End");
inline constexpr int32_t kAddVar = gamedata::opcodeOf("AddVar");
inline constexpr int32_t kLoopCount = gamedata::opcodeOf("LoopCount");
inline constexpr int32_t kResetEvent = gamedata::opcodeOf("ResetEvent");
inline constexpr int32_t kCallEvent = gamedata::opcodeOf("CallEvent");
inline constexpr int32_t kJumpIfNotEqual = gamedata::opcodeOf("JumpIfNotEqual");
inline constexpr int32_t kJumpIfEqual = gamedata::opcodeOf("JumpIfEqual");
inline constexpr int32_t kJumpIfGreater = gamedata::opcodeOf("JumpIfGreater");
inline constexpr int32_t kJumpIfLess = gamedata::opcodeOf("JumpIfLess");
inline constexpr int32_t kJumpIfGreaterEqual = gamedata::opcodeOf("JumpIfGreaterEqual");
inline constexpr int32_t kJumpIfLessEqual = gamedata::opcodeOf("JumpIfLessEqual");
inline constexpr int32_t kJumpIfActive = gamedata::opcodeOf("JumpIfActive");
inline constexpr int32_t kJumpIfInRange = gamedata::opcodeOf("JumpIfInRange");
inline constexpr int32_t kCallIfInRange = gamedata::opcodeOf("CallIfInRange");
inline constexpr int32_t kCallIfElse = gamedata::opcodeOf("CallIfElse");
inline constexpr int32_t kJumpIfStopped = gamedata::opcodeOf("JumpIfStopped");
inline constexpr int32_t kJumpIfInactive = gamedata::opcodeOf("JumpIfInactive");
// A slot the tests take over for their marker (the last one): it records its A1 into Trace().
inline constexpr int32_t kMark = gamedata::kCommandCount - 1;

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
    Script::Connect();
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
