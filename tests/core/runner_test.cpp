// The program runner and the behaviour modes, run through MotionTable on an in-memory table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands/kernel.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

// One program line: its number, its opcode and four arguments. Arguments left out are 0, so {10,
// kEnd} is a complete line.
struct L {
  int32_t line = 0, op = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
};

// One row of the table. The defaults describe a single plain frame that runs off the end of the
// program (pc 50, counter from 1 to 2), so a row names only what differs from that.
struct RunnerCase {
  std::string name = {};
  std::vector<L> program = {};  // event 1's program, in entry 2
  std::vector<L> called = {};   // a program in entry 3 for the calls
  int32_t state = 400;
  int32_t frames = 1;
  std::vector<int32_t> trace = {};  // the marks, in the order they ran, over all frames
  int32_t pc = 50;
  int32_t scrCnt = 2;          // starts at 1
  // Left empty, it means the state must still be the one the event started with.
  std::optional<int32_t> stateAfter = {};
};

// gtest finds this by argument lookup and prints the row's name in a failure instead of a dump of
// its bytes.
void PrintTo(const RunnerCase& c, std::ostream* os) { *os << c.name; }

class RunnerTable : public ScriptTest, public ::testing::WithParamInterface<RunnerCase> {};

std::vector<int32_t> Repeat(std::vector<int32_t> v, int times) {
  std::vector<int32_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), v.begin(), v.end());
  return out;
}

}  // namespace

// Event 1 takes its program from entry 2 and runs in mode 1, the program runner. The trace is
// compared once after the last frame, so with several frames it holds their marks one after
// another; pc, counter and state are those the last frame left.
TEST_P(RunnerTable, RunsTheLinesItShould) {
  const RunnerCase& c = GetParam();
  Engine::cEvtID = 1;
  Sprite(1, 2, 1, c.state);
  for (const L& l : c.program) Line(2, l.line, l.op, l.a1, l.a2, l.a3, l.a4);
  for (const L& l : c.called) Line(3, l.line, l.op, l.a1, l.a2, l.a3, l.a4);
  for (int f = 0; f < c.frames; ++f) Event::RunMotion(1);
  EXPECT_EQ(Trace(), c.trace);
  EXPECT_EQ(R(1).pc, c.pc);
  EXPECT_EQ(R(1).cScrCnt, c.scrCnt);
  EXPECT_EQ(E(1).EventState, c.stateAfter.value_or(c.state));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunnerTable,
    ::testing::Values(
        RunnerCase{.name = "EveryLineInOrder",
                   .program = {{0, kMark, 0}, {1, kMark, 1}, {25, kMark, 25}, {49, kMark, 49}},
                   .trace = {0, 1, 25, 49}},
        RunnerCase{.name = "EndAtLine10StopsTheFrameOnly",
                   .program = {{9, kMark, 9}, {10, kEnd}, {11, kMark, 11}, {49, kMark, 49}},
                   .frames = 2, .trace = {9, 9}, .pc = 51, .scrCnt = 3},
        RunnerCase{.name = "JumpToLine0RunsLine0AgainAtOnce",
                   .program = {{0, kMark, 0}, {1, kLoopCount, kI0, 2, 0, 0}, {2, kMark, 2}},
                   .trace = {0, 0, 0, 2}},
        RunnerCase{.name = "JumpToLine49RunsIt",
                   .program = {{0, kJump, 49}, {1, kMark, 1}, {49, kMark, 49}},
                   .trace = {49}},
        RunnerCase{.name = "JumpBeyondTheProgramEnds",
                   .program = {{0, kMark, 0}, {1, kJump, 77}, {2, kMark, 2}},
                   .trace = {0}, .pc = 77},
        RunnerCase{.name = "JumpToANegativeLineEnds",
                   .program = {{0, kMark, 0}, {1, kJump, -3}, {2, kMark, 2}},
                   .trace = {0}, .pc = 51},
        RunnerCase{.name = "OpcodesOutsideTheTableDoNothing",
                   .program = {{0, gamedata::kCommandCount, kI0, 0, 100}, {1, -1}, {2, INT32_MAX}, {3, INT32_MIN},
                               {4, kMark, 4}},
                   .trace = {4}},
        RunnerCase{.name = "StoppedEventRunsButDoesNotCount",
                   .program = {{0, kMark, 0}, {49, kMark, 49}},
                   .state = 300, .trace = {0, 49}, .scrCnt = 1},
        RunnerCase{.name = "OwnDeactivationStillRunsTheRest",
                   .program = {{5, kSetVar, kNowSt, 0, 10000}, {6, kMark, 6}, {49, kMark, 49}},
                   .trace = {6, 49}, .scrCnt = 1, .stateAfter = 100},
        RunnerCase{.name = "CalledProgramReturnsAfterItsEnd",
                   .program = {{0, kMark, 0}, {1, kCallEvent, 3}, {2, kMark, 2}},
                   .called = {{0, kMark, 30}, {1, kMark, 31}, {2, kEnd}, {3, kMark, 33}},
                   .trace = {0, 30, 31, 2}},
        RunnerCase{.name = "JumpsInACalledProgramStayInIt",
                   .program = {{0, kCallEvent, 3}, {1, kMark, 1}},
                   .called = {{0, kJump, 5}, {1, kMark, 31}, {5, kMark, 35}, {6, kJump, 60}},
                   .trace = {35, 1}},
        RunnerCase{.name = "CallOfAHolderOutsideTheTableDoesNothing",
                   .program = {{0, kCallEvent, 9}, {1, kCallEvent, -1}, {2, kMark, 2}},
                   .trace = {2}},
        RunnerCase{.name = "CallsNestAtMost64Deep",
                   // Entry 3 calls itself: 64 calls nest under the event's own program, the
                   // 65th ends the whole run, so no line after any call runs.
                   .program = {{0, kCallEvent, 3}, {1, kMark, 1}},
                   .called = {{0, kMark, 30}, {1, kCallEvent, 3}, {2, kMark, 32}},
                   .trace = Repeat({30}, 64)}),
    [](const ::testing::TestParamInfo<RunnerCase>& info) { return info.param.name; });

TEST_F(ScriptTest, ARunStopsAfterAMillionLines) {
  // An endless loop of two lines: half a million marks a frame, then the frame goes on.
  Engine::cEvtID = 1;
  Sprite(1, 2);
  Line(2, 0, kMark, 0);
  Line(2, 1, kJump, 0);
  // Each round of the loop costs two lines, a mark and a jump, so a budget of 1,000,000 lines
  // leaves 500,000 marks. The trace is not cleared between frames, hence the doubled figure for
  // the second.
  for (size_t marks : {500'000u, 1'000'000u}) {
    Event::RunMotion(1);
    ASSERT_EQ(Trace().size(), marks);
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), 0), static_cast<std::ptrdiff_t>(marks));
    EXPECT_EQ(R(1).pc, 50);
  }
  EXPECT_EQ(R(1).cScrCnt, 3);
  EXPECT_EQ(E(1).EventState, 400);
}

// Entry 3 adds 1 (100 hundredths) before calling itself, so the variable counts the levels that
// really ran. The 65th call is refused before its add, which leaves 64.
TEST_F(ScriptTest, NestingLimitCountsEveryLevel) {
  Sprite(1, 2);
  Line(2, 0, kCallEvent, 3);
  Line(3, 0, kAddVar, kI0, 0, 100);
  Line(3, 1, kCallEvent, 3);
  Event::RunMotion(1);
  EXPECT_EQ(R(1).i[0], 64);
  // The depth must be back at 0 even though the run was cut off 64 calls deep.
  EXPECT_EQ(Script::callDepth, 0);
  // The budget is per run: the next frame runs the same again.
  Event::RunMotion(1);
  // The variable keeps its value between frames: 64 + 64.
  EXPECT_EQ(R(1).i[0], 128);
}

// Comparing the whole entry catches a stray write to any field, not only to those named here. The
// expected changes are the stale pc of 17 becoming 50, the counter going from 1 to 2, and the
// velocity step, which adds 1.5 to a position of 0 and copies the velocity to cXaddcp.
TEST_F(ScriptTest, EmptyProgramChangesOnlyTheCounters) {
  Sprite(1, 2);
  R(1).pc = 17;
  R(1).cXadd = 1.5f;
  const EventEntry before = E(1);
  Event::RunMotion(1);
  EventEntry expected = before;
  expected.body.obj.pc = 50;
  expected.body.obj.cScrCnt = 2;
  expected.body.obj.cXaddcp = 1.5f;
  expected.body.obj.cXnpos = 1.5f;
  EXPECT_EQ(std::memcmp(&E(1), &expected, sizeof(EventEntry)), 0);
}

TEST_F(ScriptTest, FirstFrameResetsBeforeTheVelocityStep) {
  Sprite(1, 2);
  // A counter of 0 marks the first frame and asks for the reset. The old velocity 7 and position
  // 100 are there to show the order: stepping after a reset that kept the velocity would give 12,
  // not 5.
  R(1).cScrCnt = 0;
  R(1).cInitX = 5;
  R(1).cInitY = -3;
  R(1).initZ = 2;
  R(1).cXadd = 7.0f;
  R(1).cXnpos = 100.0f;
  Line(2, 0, kBranchFirstRun, 1, 2);
  Line(2, 1, kSetVar, kXadd, 0, 250);  // first run only: x velocity 2.5
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cXnpos, 5.0f);
  EXPECT_EQ(R(1).cYnpos, -3.0f);
  EXPECT_EQ(R(1).cZnpos, 2.0f);
  EXPECT_EQ(R(1).cXadd, 2.5f);
  // The reset sets the counter to 1 and the finished run counts one more.
  EXPECT_EQ(R(1).cScrCnt, 2);
  // The velocity set on frame 1 moves the event at the start of frame 2.
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cXnpos, 7.5f);
  EXPECT_EQ(R(1).cXaddcp, 2.5f);
  EXPECT_EQ(R(1).cScrCnt, 3);
}

// Mode 3 runs the program and counts the frame but skips the velocity step. The position stays 0
// despite a velocity of 4, and cXaddcp keeps its -1 because the velocity is not copied either.
TEST_F(ScriptTest, StillModeNeverMoves) {
  Sprite(1, 2, 3);
  R(1).cXadd = 4.0f;
  R(1).cXaddcp = -1.0f;
  Line(2, 0, kMark, 0);
  Event::RunMotion(1);
  EXPECT_EQ(Trace(), std::vector<int32_t>{0});
  EXPECT_EQ(R(1).cXnpos, 0.0f);
  EXPECT_EQ(R(1).cXaddcp, -1.0f);
  EXPECT_EQ(R(1).cScrCnt, 2);
}

TEST_F(ScriptTest, ProgramIsFixedForTheWholeRun) {
  // A program that names another holder takes effect the next frame.
  Sprite(1, 2);
  // The marks 20 and 30 tell which holder's program ran.
  Line(2, 0, kMark, 20);
  Line(3, 0, kMark, 30);
  Event::RunMotion(1);
  R(1).programEvent = 3;
  Event::RunMotion(1);
  EXPECT_EQ(Trace(), (std::vector<int32_t>{20, 30}));
}

// With the counter at 0 a first-frame reset would be due, and the velocity would move the event.
// The untouched entry shows that a bad holder index is turned down before either happens.
TEST_F(ScriptTest, ProgramOutsideTheTableDoesNothing) {
  for (int32_t holder : {9, -1, INT32_MAX}) {
    Sprite(1, holder);
    R(1).cScrCnt = 0;
    R(1).cXadd = 3.0f;
    R(1).cXnpos = 11.0f;
    const EventEntry before = E(1);
    Event::RunMotion(1);
    EXPECT_EQ(std::memcmp(&E(1), &before, sizeof(EventEntry)), 0) << holder;
  }
}

TEST_F(ScriptTest, ScratchEventRunsAProgram) {
  Sprite(8, 2);
  Line(2, 0, kMark, 0);
  // Called directly instead of through RunMotion, with the scratch entry passed along with its
  // index. The lines still come from holder 2.
  Motion::RunProgram(Event::ScratchIndex(), E(Event::ScratchIndex()));
  EXPECT_EQ(Trace(), std::vector<int32_t>{0});
}

// ---- Modes other than the program runner.

TEST_F(ScriptTest, ModeOutsideTheTableAndPausedModesDoNothing) {
  // The entry is primed so that a reset, a velocity step, an animation step or an attachment to a
  // parent would each have something to work on; the byte comparison then shows that none took
  // place.
  for (int32_t mode : {4, 5, 7, 9, 11, -1, INT32_MIN}) {
    Sprite(1, 2, mode);
    R(1).cScrCnt = 0;
    R(1).animDef = 4;
    R(1).cParent = 1;
    R(1).cXadd = 1.0f;
    Line(2, 0, kMark, 0);
    const EventEntry before = E(1);
    Event::RunMotion(1);
    EXPECT_EQ(std::memcmp(&E(1), &before, sizeof(EventEntry)), 0) << mode;
  }
  EXPECT_TRUE(Trace().empty());
  // Event indices outside the table. There is no result to compare: the calls only have to return.
  Event::RunMotion(-1);
  Event::RunMotion(100);
}

// Mode 0 places the event at its initial position, clears the velocity and sets the counter to 1,
// without running the program.
TEST_F(ScriptTest, ResetOnlyResetsOnce) {
  Sprite(1, 2, 0);
  R(1).cScrCnt = 0;
  R(1).cInitX = 9;
  R(1).cXadd = 2.0f;
  Line(2, 0, kMark, 0);
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cXnpos, 9.0f);
  EXPECT_EQ(R(1).cXadd, 0.0f);
  EXPECT_EQ(R(1).cScrCnt, 1);
  // A second reset would put this back to 9.
  R(1).cXnpos = 50.0f;
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cXnpos, 50.0f);
  EXPECT_EQ(R(1).cScrCnt, 1);
  EXPECT_TRUE(Trace().empty());
}

namespace {
// RecordCursor is a plain function without a context, so it reports through these. -1 stands for
// no call, which works because the test expects 30 and 40.
int32_t movedX = -1, movedY = -1;
void RecordCursor(int32_t x, int32_t y) {
  movedX = x;
  movedY = y;
}
}  // namespace

TEST_F(ScriptTest, FollowMouse) {
  Sprite(1, 2, 2);
  R(1).cScrCnt = 0;
  R(1).cInitX = 30;
  R(1).cInitY = 40;
  Line(2, 0, kMark, 0);
  // The stub records the request but leaves sMse_X and sMse_Y alone. That keeps the two effects of
  // the first frame apart: the cursor is sent to the initial position 30, 40, while the event
  // takes the mouse position 123, -4.
  Engine::moveCursor = RecordCursor;
  Engine::sMse_X = 123;
  Engine::sMse_Y = -4;
  Event::RunMotion(1);
  EXPECT_EQ(movedX, 30);
  EXPECT_EQ(movedY, 40);
  EXPECT_EQ(R(1).cXnpos, 123.0f);
  EXPECT_EQ(R(1).cYnpos, -4.0f);
  EXPECT_EQ(R(1).cScrCnt, 1);
  // Later frames follow without moving the cursor, and the counter stays at 1.
  movedX = -1;
  // Any value other than 0 avoids the reset; 7 shows that the mode writes 1 back on each of these
  // frames rather than leaving the counter as it was.
  R(1).cScrCnt = 7;
  Engine::sMse_X = 5;
  Event::RunMotion(1);
  EXPECT_EQ(movedX, -1);
  EXPECT_EQ(R(1).cXnpos, 5.0f);
  EXPECT_EQ(R(1).cScrCnt, 1);
  EXPECT_TRUE(Trace().empty());
  // The hook is global and would otherwise stay set for the tests that follow.
  Engine::moveCursor = nullptr;
}

// animDef names the entry that holds the animation, here 4. State 400 advances from frame 0 to 1;
// in state 300 the same call leaves the frame at 1.
TEST_F(ScriptTest, FollowMouseAnimatesUnlessStopped) {
  Sprite(1, 2, 2);
  R(1).animDef = 4;
  E(4).body.anim.animEnd[0] = 3;
  R(1).sheetCols = 4;
  R(1).cellW = 10;
  R(1).cellH = 10;
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cNowFrm, 1);
  E(1).EventState = 300;
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cNowFrm, 1);
}

namespace {

// What one call of RunMotion must leave behind. x1 is the left edge of the source rectangle, frame
// * cellW once the animation has stepped: frame 2 gives 2 * 16 = 32.
struct Shown {
  int32_t frame, state, x1;
};

}  // namespace

// Animation 0 ends at frame 2, one frame of wait between steps: the reset's rectangle first,
// frames 1 and 2 for two frames each, then the wrap stops the event.
TEST_F(ScriptTest, AnimateOncePlaysThenStops) {
  Sprite(1, 2, 6);
  R(1).cScrCnt = 0;
  R(1).animDef = 4;
  R(1).cAnimSp = 1;
  R(1).sheetCols = 8;
  R(1).cellW = 16;
  R(1).cellH = 16;
  R(1).initSrcX1 = 500;
  R(1).cXadd = 9.0f;  // zeroed by the reset
  E(4).body.anim.animEnd[0] = 2;
  const Shown expected[] = {{0, 400, 500}, {1, 400, 16}, {1, 400, 16}, {2, 400, 32},
                            {2, 400, 32},  {0, 300, 0},  {0, 300, 0}};
  // The first row shows initSrcX1 (500) because that call resets. The last row repeats the one
  // before it: after the wrap to frame 0 the event is in state 300, and a further call changes
  // nothing.
  for (const Shown& s : expected) {
    Event::RunMotion(1);
    EXPECT_EQ(R(1).cNowFrm, s.frame);
    EXPECT_EQ(E(1).EventState, s.state);
    EXPECT_EQ(R(1).dDrawX1, s.x1);
  }
  EXPECT_EQ(R(1).cScrCnt, 1);
}

// Mode 8 wraps like mode 6 but stays in state 400. With no wait set, each call moves one frame on,
// so an end frame of 1 gives 1, 0, 1, 0.
TEST_F(ScriptTest, AnimateLoopRepeatsAndMoves) {
  Sprite(1, 2, 8);
  R(1).animDef = 4;
  R(1).sheetCols = 8;
  R(1).cellW = 16;
  R(1).cellH = 16;
  R(1).cXadd = 1.0f;
  E(4).body.anim.animEnd[0] = 1;
  const int32_t frames[] = {1, 0, 1, 0};
  for (int32_t f : frames) {
    Event::RunMotion(1);
    EXPECT_EQ(R(1).cNowFrm, f);
    EXPECT_EQ(E(1).EventState, 400);
  }
  // Four calls at a velocity of 1 from position 0.
  EXPECT_EQ(R(1).cXnpos, 4.0f);
  EXPECT_EQ(R(1).cXaddcp, 1.0f);
  // Stopped: neither moved nor animated. Without a definition: not even reset.
  E(1).EventState = 300;
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cXnpos, 4.0f);
  // An animDef of 0 means no definition. The counter is cleared to make a reset due, and it must
  // still be 0 afterwards.
  R(1).animDef = 0;
  R(1).cScrCnt = 0;
  E(1).EventState = 400;
  Event::RunMotion(1);
  EXPECT_EQ(R(1).cXnpos, 4.0f);
  EXPECT_EQ(R(1).cScrCnt, 0);
}

TEST_F(ScriptTest, AttachToParent) {
  Sprite(3, 2, 1);
  R(3).cXnpos = 100.0f;
  R(3).cYnpos = 50.0f;
  R(3).cXpos = 90.0f;
  R(3).cYpos = 45.0f;
  R(3).cNowFrm = 2;
  Sprite(5, 2, 10);
  // A negative parent is relative to the event's own index: 5 - 2 is entry 3.
  R(5).cParent = -2;
  R(5).cInitX = 4;
  R(5).cInitY = -6;
  R(5).attachFrame = 3;
  R(5).cScrCnt = 0;
  Event::RunMotion(5);
  // Both position pairs are the parent's plus the initial offset (4, -6): 100 + 4 and 50 - 6 here,
  // 90 + 4 and 45 - 6 below.
  EXPECT_EQ(R(5).cXnpos, 104.0f);
  EXPECT_EQ(R(5).cYnpos, 44.0f);
  EXPECT_EQ(R(5).cXpos, 94.0f);
  EXPECT_EQ(R(5).cYpos, 39.0f);
  EXPECT_EQ(E(5).EventState, 300);  // parent shows another frame
  EXPECT_EQ(R(5).cScrCnt, 1);
  // The parent now shows the frame named by attachFrame, so the event comes back to state 400.
  R(3).cNowFrm = 3;
  Event::RunMotion(5);
  EXPECT_EQ(E(5).EventState, 400);
  // The frames still match, but a parent that is not in state 400 hides the event all the same.
  E(3).EventState = 300;
  Event::RunMotion(5);
  EXPECT_EQ(E(5).EventState, 300);
  // No parent: nothing at all. A parent outside the table is never shown.
  R(5).cParent = 0;
  // A marker value: any attachment would overwrite it.
  R(5).cXnpos = -1.0f;
  Event::RunMotion(5);
  EXPECT_EQ(R(5).cXnpos, -1.0f);
  R(5).cParent = 1000;
  // Set back to 400 first, so that the drop to 300 can only come from the call.
  E(5).EventState = 400;
  Event::RunMotion(5);
  EXPECT_EQ(E(5).EventState, 300);
}
