// Event control: state changes, searches and counts, pause and resume, parent-state copies and the
// area switches, each called through its CommandTable slot.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "commands/kernel.h"
#include "core/scene_tables.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kDeactivate = gamedata::opcodeOf("DeactivateEvent");
constexpr int32_t kStop = gamedata::opcodeOf("StopEvent");
constexpr int32_t kActivate = gamedata::opcodeOf("ActivateEvent");
constexpr int32_t kFindInactive = gamedata::opcodeOf("FindInactiveEvent");
constexpr int32_t kFindFree = gamedata::opcodeOf("FindFreeEvent");
constexpr int32_t kActivateInMap = gamedata::opcodeOf("ActivateInMapArea");
constexpr int32_t kStopOutsideMap = gamedata::opcodeOf("StopOutsideMapArea");
constexpr int32_t kDeactivateOutsideMap = gamedata::opcodeOf("DeactivateOutsideMapArea");
constexpr int32_t kFindNearest = gamedata::opcodeOf("FindNearestEvent");
constexpr int32_t kPause = gamedata::opcodeOf("PauseEvents");
constexpr int32_t kResume = gamedata::opcodeOf("ResumeEvents");
constexpr int32_t kStopInRange = gamedata::opcodeOf("StopEventsInRange");
constexpr int32_t kCount = gamedata::opcodeOf("CountActiveEvents");
constexpr int32_t kFindNearestInLayer = gamedata::opcodeOf("FindNearestInLayer");
constexpr int32_t kActivateInEvent = gamedata::opcodeOf("ActivateInEventArea");
constexpr int32_t kStopOutsideEvent = gamedata::opcodeOf("StopOutsideEventArea");
constexpr int32_t kCopyParentState = gamedata::opcodeOf("CopyParentState");
constexpr int32_t kShowWithParentFrame = gamedata::opcodeOf("ShowWithParentFrame");

constexpr int32_t kSelf = 1;
// Differs from each result expected of a command here, so a cRetVal left alone can be told from
// one set to 0.
constexpr int32_t kUntouched = 77;

// Event 1 is the running event. Tests put other entries into a state, call one command on behalf
// of event 1 and look at the entries and at its cRetVal.
class EventControl : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Engine::cEvtID = kSelf;
    Sprite(kSelf, 0);
    R(kSelf).cRetVal = kUntouched;
  }
  // Also cleans up for the area tests below, whose fixture fills the map table but has no TearDown
  // of its own.
  void TearDown() override {
    Scene::MapTable.clear();
    Scene::mapCount = 0;
    Event::SceneView = {};
    ScriptTest::TearDown();
  }
  // Calls the slot directly, without a program line, so nothing but the command itself changes the
  // events.
  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](kSelf, a1, a2, a3, a4);
  }
  static int32_t Ret() { return R(kSelf).cRetVal; }
  // A kind-1 entry in a state, its centre at (x, y).
  static void At(int32_t i, int32_t state, float x, float y, int32_t kind = Event::Kind::Sprite) {
    // The given point is the centre only while the entry's centerX and centerY are 0; they are not
    // touched here.
    E(i).EventKind = kind;
    E(i).EventState = state;
    R(i).cXnpos = x;
    R(i).cYnpos = y;
  }
};

}  // namespace

TEST_F(EventControl, StateCommandsByKindAndFlag) {
  struct Case {
    const char* what;
    int32_t op, kind, state, a1, a2, a3;
    int32_t wantState, wantNowFlg, wantScrCnt, wantActEvt, wantPrepared;
    bool wantReset;
  };
  // Stopped, active and inactive.
  constexpr int32_t S = 300, A = 400, I = 100;
  const Case cases[] = {
      {"deactivate another, with reset flag", kDeactivate, 1, A, 3, 1, 0, I, 2, 0, 9, 5, false},
      {"deactivate a layer", kDeactivate, 11, A, 3, 0, 0, I, 2, 6, 9, 5, false},
      {"deactivate an inactive event: nothing", kDeactivate, 1, I, 3, 1, 0, I, 1, 6, 9, 5, false},
      {"stop leaves the first-run state", kStop, 1, A, 3, 0, 0, S, 1, 6, 9, 5, false},
      {"stop with reset flag", kStop, 14, A, 3, 1, 0, S, 1, 0, 9, 5, false},
      {"activate another", kActivate, 1, S, 3, 0, 0, A, 1, 6, kSelf, 5, false},
      {"activate with reset", kActivate, 1, I, 3, 1, 0, A, 0, 1, kSelf, 5, true},
      {"activate an active event: not even the reset", kActivate, 1, A, 3, 1, 0, A, 1, 6, 9, 5, false},
      {"event by variable i0", kActivate, 1, S, 99, 0, kI0, A, 1, 6, kSelf, 5, false},
      {"emitter: prepared cleared with the flag", kActivate, 15, S, 3, 1, 0, A, 1, 6, 9, 0, false},
      {"paused emitter stopped with the flag", kStop, 16, A, 3, 1, 0, S, 1, 6, 9, 0, false},
      {"emitter without the flag keeps prepared", kDeactivate, 15, A, 3, 0, 0, I, 1, 6, 9, 5, false},
      {"a data holder only changes state", kDeactivate, 4, S, 3, 1, 0, I, 1, 6, 9, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh table for each case, so no field changed by one case reaches the next. The sprite
    // made in SetUp is gone with the old table and has to be made again.
    ASSERT_TRUE(Event::AllocateTable(kEvents));
    Sprite(kSelf, 0);
    // Lets a case name its event through i0: there a1 is 99, and event 3 is still the one that
    // changes.
    R(kSelf).i[0] = 3;
    E(3).EventKind = c.kind;
    E(3).EventState = c.state;
    ObjectRecord& r = R(3);
    // Start values that differ from what the commands write, so each write shows. Deactivating an
    // active sprite sets cNowFlg to 2, the reset flag takes cScrCnt from 6 to 0, and activation
    // puts the running event into cActEvt in place of 9. A reset on activation copies cInitX 40
    // over cXnpos 12.5 and leaves cNowFlg 0 and cScrCnt 1.
    r.cNowFlg = 1;
    r.cScrCnt = 6;
    r.cActEvt = 9;
    r.cInitX = 40;
    r.cXnpos = 12.5f;
    // An emitter keeps other data in its body than the other kinds. Its reset flag clears
    // prepared, where a sprite's clears cScrCnt.
    if (c.kind >= 15) {
      E(3).body.emitter.prepared = 5;
    } else {
      E(3).body.words[0x150 / 4] = 5;  // the same word, untouched by a non-emitter
    }
    Run(c.op, c.a1, c.a2, c.a3);
    EXPECT_EQ(E(3).EventState, c.wantState);
    EXPECT_EQ(E(3).body.emitter.prepared, c.wantPrepared);
    // For emitters only the state and prepared are compared.
    if (c.kind < 15) {
      EXPECT_EQ(r.cNowFlg, c.wantNowFlg);
      EXPECT_EQ(r.cScrCnt, c.wantScrCnt);
      EXPECT_EQ(r.cActEvt, c.wantActEvt);
      EXPECT_EQ(r.cXnpos, c.wantReset ? 40.0f : 12.5f);
    }
  }
}

TEST_F(EventControl, SelfByZeroAndTheRestOfItsProgramStillRuns) {
  R(kSelf).programEvent = 7;
  R(kSelf).cActEvt = 5;
  Line(7, 0, kDeactivate);
  Line(7, 1, kMark, 1);
  // Runs event 7's lines on behalf of event 1. The first line has no arguments, and event 0 there
  // means the running event, so event 1 turns itself off; the mark after it shows that the run
  // goes on.
  Script::RunLines(kSelf, R(kSelf), E(7));
  EXPECT_EQ(E(kSelf).EventState, 100);
  EXPECT_EQ(R(kSelf).cNowFlg, 2);
  EXPECT_EQ(Trace(), std::vector<int32_t>{1});
  // Turning self on does not make self its own spawner.
  Run(kActivate);
  // The state goes from 100 back to 400, while cActEvt keeps the 5 it had before.
  EXPECT_EQ(E(kSelf).EventState, 400);
  EXPECT_EQ(R(kSelf).cActEvt, 5);
  // Events outside the table are nothing: no write lands anywhere.
  for (int32_t op : {kDeactivate, kStop, kActivate}) Run(op, 1000, 1);
  Run(kActivate, -5, 1);
  EXPECT_EQ(E(kSelf).EventState, 400);
}

TEST_F(EventControl, FindFirstInactiveOrFree) {
  At(2, 400, 0, 0);
  At(3, 100, 0, 0, Event::Kind::Layer);  // only kind 1 counts
  At(4, 300, 0, 0);
  At(5, 100, 0, 0);
  At(6, 300, 0, 0);
  struct Case {
    int32_t op, a1, a2, want;
  };
  // The result is the lowest matching index. From 0 to 7 the inactive search passes over 3, which
  // is a layer, and finds 5; the free search looks for state 300 and finds 4, or 6 when it starts
  // at 5.
  const Case cases[] = {
      {kFindInactive, 0, 7, 5},  {kFindInactive, 6, 7, 0},   {kFindFree, 0, 7, 4},
      {kFindFree, 5, 7, 6},      {kFindFree, 6, 4, 0},        // reversed: nothing
      {kFindFree, -1000, 1 << 30, 4},                        // cut to the table
      {kFindFree, 7, 1 << 30, 0},
  };
  for (const Case& c : cases) {
    // Set again before each search, so an expected 0 proves that the command wrote its result.
    R(kSelf).cRetVal = kUntouched;
    Run(c.op, c.a1, c.a2);
    EXPECT_EQ(Ret(), c.want) << c.op << " " << c.a1 << ".." << c.a2;
  }
  // Entry 0 found reads the same as none found.
  At(0, 300, 0, 0);
  Run(kFindFree, 0, 7);
  EXPECT_EQ(Ret(), 0);
}

TEST_F(EventControl, NearestActiveEventByCentres) {
  At(kSelf, 400, 10, 10);
  At(2, 400, 13, 14);  // distance 5
  At(3, 400, 16, 2);   // distance 10
  At(4, 400, 7, 6);    // distance 5, but a higher index than 2
  At(5, 300, 10, 11);  // stopped: not a candidate
  At(6, 400, 30, 30);
  // A centre is the position plus the offset. By position alone event 6 would be about 28 away
  // from (10, 10) and would lose to event 2; with the offset it is the nearest after event 1
  // itself.
  R(6).centerX = -20;  // its centre (10, 30): distance 20 once the centre is taken
  R(6).centerY = -19;  // (10, 11): distance 1
  // The third argument is a variable slot that holds the event to leave out, not the event's
  // number: i0 excludes event 1 and i1 excludes event 6.
  R(kSelf).i[0] = kSelf;
  R(kSelf).i[1] = 6;
  struct Case {
    int32_t a1, a2, a3, want;
  };
  const Case cases[] = {
      {0, 7, 0, kSelf},  // self active and in the range, event 0 excluded
      {0, 7, kI0, 6},    // self excluded
      {2, 5, 0, 2},      // equal distances: the lowest index
      {3, 4, 0, 4},
      {2, 7, kI0 + 1, 2},
      {5, 5, 0, 0},      // nothing active
      {7, 2, 0, 0},      // reversed
  };
  for (const Case& c : cases) {
    Run(kFindNearest, c.a1, c.a2, c.a3);
    EXPECT_EQ(Ret(), c.want) << c.a1 << ".." << c.a2 << " excluding slot " << c.a3;
  }
  // Self's centre counts too.
  Run(kFindNearest, 3, 4);
  // Measured from (10, 10), event 4 at distance 5 beats event 3 at distance 10.
  EXPECT_EQ(Ret(), 4);
  R(kSelf).centerX = 6;  // self's centre (16, 10): 3 is 8 away, 4 nearly 10
  Run(kFindNearest, 3, 4);
  EXPECT_EQ(Ret(), 3);

  // In a layer: only that layer's active sprites, none excluded.
  R(kSelf).centerX = 0;
  // Events 2 and 3 share layer 3, where 2 wins with distance 5 against 10.
  R(2).dLayer = 3;
  R(3).dLayer = 3;
  R(kSelf).dLayer = 1;
  Run(kFindNearestInLayer, 0, 7, 3);
  EXPECT_EQ(Ret(), 2);
  // The layer can also come from a variable: i2 holds 1, the layer of event 1. As nothing is
  // excluded, event 1 finds itself at distance 0.
  R(kSelf).i[2] = 1;
  Run(kFindNearestInLayer, 0, 7, 0, kI0 + 2);
  EXPECT_EQ(Ret(), kSelf);
  Run(kFindNearestInLayer, 0, 7, 9);
  EXPECT_EQ(Ret(), 0);
}

TEST_F(EventControl, CountAndStopActiveEvents) {
  for (int32_t i : {2, 3, 5}) At(i, 400, 0, 0);
  At(4, 400, 0, 0, Event::Kind::Layer);
  At(6, 300, 0, 0);
  // Event 1 lies in the ranges that start at 0, so it is stopped to keep it out of the count.
  E(kSelf).EventState = 300;
  Run(kCount, 2, 7, kI0);
  // Events 2, 3 and 5. Event 4 is active but a layer, and event 6 is a stopped sprite.
  EXPECT_EQ(Ret(), 3);
  EXPECT_EQ(R(kSelf).i[0], 3);
  Run(kCount, 0, 7, 0);  // no variable: the count only in cRetVal
  EXPECT_EQ(Ret(), 3);
  // A reversed range counts nothing, yet the variable is still written: i0 goes from 3 to 0.
  Run(kCount, 7, 0, kI0);
  EXPECT_EQ(Ret(), 0);
  EXPECT_EQ(R(kSelf).i[0], 0);

  struct Case {
    int32_t upTo, flag;
    std::vector<int32_t> wantStates;  // of 2, 3, 5
  };
  // The third argument limits how many are stopped, in index order: 2 stops events 2 and 3 and
  // leaves 5 active. With 0 or a negative limit all are stopped, and a limit above the number of
  // active sprites does the same.
  const Case cases[] = {
      {2, 0, {300, 300, 400}},
      {0, 1, {300, 300, 300}},
      {-1, 0, {300, 300, 300}},
      {9, 0, {300, 300, 300}},
  };
  for (const Case& c : cases) {
    // The case before has stopped these, so they are made active again, with a cScrCnt that only
    // the reset flag clears.
    for (int32_t i : {2, 3, 5}) {
      At(i, 400, 0, 0);
      R(i).cScrCnt = 4;
    }
    R(kSelf).cRetVal = kUntouched;
    Run(kStopInRange, 0, 7, c.upTo, c.flag);
    EXPECT_EQ((std::vector<int32_t>{E(2).EventState, E(3).EventState, E(5).EventState}), c.wantStates)
        << "up to " << c.upTo;
    EXPECT_EQ(R(2).cScrCnt, c.flag ? 0 : 4);
    EXPECT_EQ(E(4).EventState, 400);  // not a sprite
    EXPECT_EQ(Ret(), 0);
  }
}

TEST_F(EventControl, PauseAndResumeSwitchModesAndEmitterKinds) {
  struct Case {
    int32_t kind, state, mode;
    int32_t pausedKind, pausedMode;
  };
  // The pause is kept in the mode or the kind itself: modes 1, 3, 6 and 8 turn into 4, 5, 7 and 9,
  // and emitter kind 15 into 16. Resuming maps them back, so each case must end with the kind and
  // mode it began with.
  const Case cases[] = {
      {1, 400, 1, 1, 4},   {1, 300, 3, 1, 5},   {11, 400, 6, 11, 7}, {14, 400, 8, 14, 9},
      {1, 400, 2, 1, 2},   // following the mouse has no paused form
      {1, 400, 10, 1, 10},
      {1, 100, 1, 1, 1},   // not visited: stays
      {15, 400, 0, 16, 0}, {15, 300, 0, 16, 0}, {4, 400, 1, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << c.state << " mode " << c.mode);
    E(3).EventKind = c.kind;
    E(3).EventState = c.state;
    R(3).motionMode = c.mode;
    Run(kPause, 3);
    EXPECT_EQ(E(3).EventKind, c.pausedKind);
    EXPECT_EQ(R(3).motionMode, c.pausedMode);
    R(kSelf).i[0] = 3;
    // The event comes from i0 here. The first argument stays 0, which without a variable would
    // mean every entry.
    Run(kResume, 0, kI0);
    EXPECT_EQ(E(3).EventKind, c.kind);
    EXPECT_EQ(R(3).motionMode, c.mode);
  }

  // 0: every entry but self and the scratch entry; event 0 cannot be paused alone.
  for (int32_t i = 0; i <= kEvents; ++i) Sprite(i, 0);
  // State 200 is one that pausing passes over, so this entry keeps mode 1 like event 1 and the
  // scratch entry.
  E(4).EventState = 200;
  Run(kPause, 0);
  for (int32_t i = 0; i <= kEvents; ++i) {
    const bool paused = i != kSelf && i != 4 && i != kEvents;
    EXPECT_EQ(R(i).motionMode, paused ? 4 : 1) << i;
  }
  // Resuming everything must also leave alone the entries that were not paused.
  Run(kResume, 0);
  for (int32_t i = 0; i <= kEvents; ++i) EXPECT_EQ(R(i).motionMode, 1) << i;
  Run(kPause, 1000);  // outside the table: nothing
  Run(kPause, -1);
  EXPECT_EQ(R(0).motionMode, 1);
}

TEST_F(EventControl, ParentStateAndParentFrame) {
  Sprite(5, 0, 10, 300);
  // The parent is stored as a distance from the event's own index: 5 - 2 = 3. In the same way 100
  // and -1000 point outside the table.
  R(5).cParent = -2;  // parent 3
  // The event is shown only while its parent is on this frame.
  R(5).attachFrame = 4;
  E(3).EventState = 400;
  R(3).cNowFrm = 4;
  struct Case {
    int32_t cParent, parentState, parentFrame;
    int32_t wantCopied, wantShown;
  };
  // With the parent on frame 4, its state 400 or 300 is taken over by both commands. Parent state
  // 100 is copied as it is by the first, while the second gives 300, the same as for a wrong
  // frame.
  const Case cases[] = {
      {-2, 400, 4, 400, 400},
      {-2, 400, 3, 400, 300},  // another frame: hidden
      {-2, 300, 4, 300, 300},
      {-2, 100, 4, 100, 300},
      {0, 100, 4, 100, 250},   // no parent: 236 leaves the state; 232 copies its own
      {100, 400, 4, 250, 300},  // a parent outside the table: nothing to copy, nothing shown
      {-1000, 400, 4, 250, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cParent);
    R(5).cParent = c.cParent;
    E(3).EventState = c.parentState;
    R(3).cNowFrm = c.parentFrame;
    // A start state that no parent has in these cases, so an event left alone can be told from one
    // that was written.
    E(5).EventState = 250;
    Script::CommandTable[kCopyParentState](5, 0, 0, 0, 0);
    EXPECT_EQ(E(5).EventState, c.cParent == 0 ? 250 : c.wantCopied);
    // Put back because the first command may have changed it, and the second is judged on its own.
    E(5).EventState = 250;
    Script::CommandTable[kShowWithParentFrame](5, 0, 0, 0, 0);
    EXPECT_EQ(E(5).EventState, c.wantShown);
  }
}

namespace {

// A tile-map event 3 whose map area is (100, 50)..(100 + 8 x 5, 50 + 8 x 4) with the draw offset.
class AreaCommands : public EventControl {
 protected:
  // Event 3 shows map 1, and event 1 is the box tested against its area. The area starts at the
  // event's position plus the draw offset, 90 + 10 = 100 and 45 + 5 = 50, and its size is the
  // map's area in cells times the cell size of 8.
  void SetUp() override {
    EventControl::SetUp();
    auto map = std::make_unique<TileMap>();
    map->cells = std::make_unique<uint8_t[]>(1);
    map->cellSize = 8;
    map->areaWidth = 5;
    map->areaHeight = 4;
    // Slot 0 stays empty for the test of a map that failed to load, so the real map is number 1,
    // as b[0] says.
    Scene::MapTable.push_back(nullptr);
    Scene::MapTable.push_back(std::move(map));
    Scene::mapCount = 2;
    E(3).EventKind = Event::Kind::TileMap;
    E(3).EventState = 400;
    R(3).b[0] = 1;
    R(3).cXnpos = 90;
    R(3).cYnpos = 45;
    R(3).dDwType = 1;
    R(3).dDrawX1 = 10;
    R(3).dDrawY1 = 5;
    // Self is a 4 x 6 box.
    R(kSelf).dSXsiz = 4;
    R(kSelf).dSYsiz = 6;
    // Where a reset puts the event: a cXnpos of 1 afterwards shows that the reset took place.
    R(kSelf).cInitX = 1;
    R(kSelf).cInitY = 2;
  }
  // The state is active unless given, because the outside actions of the activate commands and the
  // deactivate command pass over a stopped event.
  static void Place(float x, float y, int32_t state = 400) {
    R(kSelf).cXnpos = x;
    R(kSelf).cYnpos = y;
    E(kSelf).EventState = state;
  }
};

}  // namespace

TEST_F(AreaCommands, ActivateInMapAreaBySidesAndAction) {
  // Bounds with grow 2: left 100 - 4 - 2 = 94, top 50 - 6 - 2 = 42, right 142, bottom 84.
  struct Case {
    const char* what;
    float x, y;
    int32_t state, action, mask;
    int32_t wantState, wantRet;
    bool wantReset;
  };
  // The position is the box's top left corner, so the box's size widens the area only to the left
  // and above; grow widens all four sides. Both tests are strict, so a box exactly on a bound is
  // neither inside nor outside. Action 1 deactivates, 2 stops, and 3 stops and resets. The mask
  // picks the sides that count: 1 above, 4 below, 8 left, and 0 means all of them.
  const Case cases[] = {
      {"inside turns on", 120, 60, 300, 0, 0, 400, 1, false},
      {"inside, just past the left bound", 94.01f, 60, 100, 1, 0, 400, 1, false},
      {"exactly on the left bound: neither", 94, 60, 400, 1, 0, 400, 0, false},
      {"left of it, deactivated", 93, 60, 400, 1, 0, 100, 0, false},
      {"right, mask 8 (left only): stays", 150, 60, 400, 2, 8, 400, 0, false},
      {"left, mask 8: stopped", 80, 60, 400, 2, 8, 300, 0, false},
      {"above, stopped and reset", 120, 30, 400, 3, 1, 300, 0, true},
      {"below, mask 1: stays", 120, 90, 400, 3, 1, 400, 0, false},
      {"below, mask 4", 120, 90, 400, 2, 4, 300, 0, false},
      {"outside but stopped: nothing", 150, 60, 300, 1, 0, 300, 0, false},
      {"action 0: nothing", 150, 60, 400, 0, 0, 400, 0, false},
      {"action 4: nothing", 150, 60, 400, 4, 0, 400, 0, false},
      {"exactly on the right bound", 142, 60, 400, 1, 0, 400, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place(c.x, c.y, c.state);
    R(kSelf).cRetVal = kUntouched;
    Run(kActivateInMap, 3, 2, c.action, c.mask);
    EXPECT_EQ(E(kSelf).EventState, c.wantState);
    EXPECT_EQ(Ret(), c.wantRet);
    EXPECT_EQ(R(kSelf).cXnpos, c.wantReset ? 1.0f : c.x);
  }
  // Without a draw type the area starts at the map event's position.
  R(3).dDwType = 0;
  // The right bound is now 90 + 40 + 2 = 132, and the top bound is 45 - 6 - 2 = 37, so y 45 is
  // inside as well.
  Place(91, 45, 400);  // left bound 90 - 4 - 2 = 84: inside now
  Run(kActivateInMap, 3, 2, 1, 0);
  EXPECT_EQ(Ret(), 1);
}

TEST_F(AreaCommands, StopAndDeactivateOutside) {
  struct Case {
    int32_t op;
    float x, y;
    int32_t state, a2, a3, a4;
    int32_t wantState, wantRet;
    bool wantReset;
  };
  // With grow 2 the right bound is 142, so x 143 is outside; with grow 3 the bound is 143 and the
  // same x lies on it, which is not outside. Mask 13 is 8 + 4 + 1, all sides but the right. The
  // stop command acts on an inactive event too and moves it to 300. The deactivate command has no
  // reset flag, so grow and mask come one argument earlier.
  const Case cases[] = {
      // 31: map, reset flag, grow, mask.
      {kStopOutsideMap, 150, 60, 400, 0, 2, 0, 300, 1, false},
      {kStopOutsideMap, 150, 60, 100, 1, 2, 0, 300, 1, true},  // whatever the state
      {kStopOutsideMap, 143, 60, 400, 0, 2, 0, 300, 1, false},
      {kStopOutsideMap, 143, 60, 400, 0, 3, 0, 400, 0, false},  // grown past it
      {kStopOutsideMap, 150, 60, 400, 0, 2, 13, 400, 0, false},  // right not in the mask
      {kStopOutsideMap, 120, 60, 400, 1, 2, 0, 400, 0, false},
      // 38: map, grow, mask; cRetVal untouched.
      {kDeactivateOutsideMap, 120, 30, 400, 2, 0, 0, 100, kUntouched, false},
      {kDeactivateOutsideMap, 120, 30, 300, 2, 2, 0, 300, kUntouched, false},
      {kDeactivateOutsideMap, 120, 60, 400, 2, 0, 0, 400, kUntouched, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " at " << c.x << "," << c.y);
    Place(c.x, c.y, c.state);
    R(kSelf).cRetVal = kUntouched;
    Run(c.op, 3, c.a2, c.a3, c.a4);
    EXPECT_EQ(E(kSelf).EventState, c.wantState);
    EXPECT_EQ(Ret(), c.wantRet);
    EXPECT_EQ(R(kSelf).cXnpos, c.wantReset ? 1.0f : c.x);
  }
}

TEST_F(AreaCommands, EventAreaIsTheDrawRectangleOrTheView) {
  // Event 4 at (20, 20) with its own rectangle (0, 0)..(40, 30); event 0 without a draw type.
  E(4).EventKind = 1;
  // The area runs from 20 to 20 + 40 = 60 across and from 20 to 20 + 30 = 50 down. At x 30 event 1
  // is inside; at 61 it is one past the right bound, and the stop command takes it to 300.
  R(4).cXnpos = 20;
  R(4).cYnpos = 20;
  R(4).dDwType = 5;
  R(4).dDrawX2 = 40;
  R(4).dDrawY2 = 30;
  Event::SceneView = {0, 0, 320, 240, 0, {}};
  R(0).cXnpos = 1000;
  Place(30, 30);
  Run(kActivateInEvent, 4, 0, 1, 0);
  EXPECT_EQ(Ret(), 1);
  Place(61, 30);
  Run(kStopOutsideEvent, 4, 0, 0, 0);
  EXPECT_EQ(Ret(), 1);
  EXPECT_EQ(E(kSelf).EventState, 300);
  // Event 0 takes the view about its own position: x from 1000 - 4 to 1320.
  Place(1100, 30);
  Run(kActivateInEvent, 0, 0, 1, 0);
  EXPECT_EQ(Ret(), 1);
  // 900 lies left of 996, so action 1 deactivates the event.
  Place(900, 30, 400);
  Run(kActivateInEvent, 0, 0, 1, 0);
  EXPECT_EQ(Ret(), 0);
  EXPECT_EQ(E(kSelf).EventState, 100);
}

TEST_F(AreaCommands, NoMapOrNoEventMeansNoArea) {
  for (int32_t map : {0, 2, -1}) {  // a map slot that failed, one past the table, a negative one
    // Without an area event 1 counts neither as inside nor as outside: the first command must not
    // report 1, and none of the three may change the state, wherever the event stands.
    R(3).b[0] = map;
    Place(500, 500);
    Run(kActivateInMap, 3, 0, 1, 0);
    EXPECT_EQ(Ret(), 0);
    Run(kStopOutsideMap, 3, 0, 0, 0);
    EXPECT_EQ(Ret(), 0);
    Run(kDeactivateOutsideMap, 3, 0, 0);
    EXPECT_EQ(E(kSelf).EventState, 400);
  }
  // Indexes outside the table, above and below: neither command finds an area, so event 1 stays
  // active and the result is 0.
  Run(kActivateInEvent, 1000, 0, 1, 0);
  Run(kStopOutsideEvent, -3, 0, 0, 0);
  EXPECT_EQ(Ret(), 0);
  EXPECT_EQ(E(kSelf).EventState, 400);
}
