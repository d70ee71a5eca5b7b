// The spawn family: which free events each command takes, in which order and how many, and where
// it places them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/angles.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kSpawn = gamedata::opcodeOf("SpawnEvent");
constexpr int32_t kSpawnAtOffset = gamedata::opcodeOf("SpawnEventAtOffset");
constexpr int32_t kSpawnBackward = gamedata::opcodeOf("SpawnEventBackward");
constexpr int32_t kSpawnAtOffsetBackward = gamedata::opcodeOf("SpawnEventAtOffsetBackward");
constexpr int32_t kSpawnRing = gamedata::opcodeOf("SpawnEventRing");
constexpr int32_t kSpawnUnlinked = gamedata::opcodeOf("SpawnUnlinkedEvent");
constexpr int32_t kSpawnChild = gamedata::opcodeOf("SpawnChildEvent");
constexpr int32_t kSpawnChildBackward = gamedata::opcodeOf("SpawnChildEventBackward");

constexpr int32_t kSelf = 1;

class Spawning : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Angle::BuildAllTables();
    Angle::SetUnits(256);
    Engine::cEvtID = kSelf;
    Sprite(kSelf, 0);
    for (int32_t i = 2; i < kEvents; ++i) Free(i);
  }
  void TearDown() override {
    Angle::SetUnits(256);
    ScriptTest::TearDown();
  }
  // A free event: kind 1, stopped, with a start position and leftovers from an earlier life.
  static void Free(int32_t i) {
    E(i).EventKind = Event::Kind::Sprite;
    E(i).EventState = Event::State::Stopped;
    R(i).cInitX = 100 + i;
    R(i).cInitY = 200 + i;
    R(i).initZ = 7;
    R(i).cXnpos = -1;
    R(i).cScrCnt = 9;
    R(i).cActEvt = 0;
    R(i).cParent = 0;
    R(i).cXadd = 0.5f;
    R(i).cZadd = 0.25f;
  }
  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](kSelf, a1, a2, a3, a4);
  }
  // The entries of 0..kEvents that the spawner has turned on.
  static std::vector<int32_t> Taken() {
    std::vector<int32_t> taken;
    for (int32_t i = 0; i <= kEvents; ++i)
      if (E(i).EventState == Event::State::Active && R(i).cActEvt == kSelf) taken.push_back(i);
    return taken;
  }
};

}  // namespace

TEST_F(Spawning, WhichFreeEventsAreTakenAndInWhatOrder) {
  struct Case {
    const char* what;
    int32_t op, a1, a2, a3;
    std::vector<int32_t> want;
  };
  using V = std::vector<int32_t>;
  const Case cases[] = {
      {"forward, up to 2", kSpawn, 2, 7, 2, V{2, 3}},
      {"backward, up to 2", kSpawnBackward, 2, 7, 2, V{6, 7}},
      {"0 takes the whole range", kSpawn, 3, 5, 0, V{3, 5}},
      {"a negative count too", kSpawnAtOffset, 3, 6, -1, V{3, 5, 6}},
      {"a count never reached", kSpawnAtOffsetBackward, 3, 6, 9, V{3, 5, 6}},
      {"backward offset, up to 1", kSpawnAtOffsetBackward, 2, 6, 1, V{6}},
      {"children forward", kSpawnChild, 2, 7, 3, V{2, 3, 5}},
      {"children backward", kSpawnChildBackward, 2, 7, 3, V{5, 6, 7}},
      {"unlinked only", kSpawnUnlinked, 2, 7, 0, V{2, 3, 5, 6}},
      {"reversed range: nothing", kSpawn, 6, 2, 0, V{}},
      {"a range past both ends is cut to the table", kSpawn, -100, 1 << 30, 0, V{2, 3, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t i = 2; i < kEvents; ++i) Free(i);
    E(4).EventState = Event::State::Inactive;  // not free: inactive
    R(7).cParent = 3;                          // free, but a child of another
    E(kEvents).EventKind = 0;
    Run(c.op, c.a1, c.a2, c.a3, 0);
    EXPECT_EQ(Taken(), c.want);
  }
  // Only kind-1 entries in the stopped state are free.
  for (int32_t i = 2; i < kEvents; ++i) Free(i);
  E(2).EventKind = Event::Kind::Layer;
  E(3).EventState = Event::State::Active;
  Run(kSpawn, 2, 4, 0, 0);
  EXPECT_EQ(Taken(), (std::vector<int32_t>{4}));
  EXPECT_EQ(E(2).EventState, Event::State::Stopped);
}

TEST_F(Spawning, PlacementModes) {
  ObjectRecord& self = R(kSelf);
  self.cXnpos = 10.7f;
  self.cYnpos = -3.7f;
  self.cZnpos = 2.9f;
  self.cXpos = 11.25f;
  self.cYpos = -4.5f;
  self.cZpos = 3.5f;
  self.cXadd = 1.5f;
  self.cYadd = -2.5f;
  self.cZadd = 0.75f;
  self.centerX = 8;
  self.centerY = 6;
  struct Case {
    int32_t op, mode;
    int32_t initX, initY, initZ;
    float xpos, zpos, xadd, zadd;
    int32_t scrCnt;
  };
  // Event 2 has centre (3, 2).
  const Case cases[] = {
      {kSpawn, 1, 10, -3, 2, 11.25f, 3.5f, 0, 0, 1},
      {kSpawn, 2, 10, -3, 2, 11.25f, 3.5f, 1.5f, 0.75f, 1},
      {kSpawn, 3, 15, 1, 2, 11.25f, 3.5f, 0, 0, 1},  // 10 + 8 - 3, -3 + 6 - 2
      {kSpawn, 4, 15, 1, 2, 11.25f, 3.5f, 1.5f, 0.75f, 1},
      {kSpawnBackward, 1, 10, -3, 2, 11.25f, 3.5f, 0, 0, 1},
      // Without the z components: the reset puts z at the event's own start.
      {kSpawnUnlinked, 2, 10, -3, 7, 11.25f, 7.0f, 1.5f, 0, 1},
      {kSpawnUnlinked, 4, 15, 1, 7, 11.25f, 7.0f, 1.5f, 0, 1},
      // Any other mode: turned on where it stands, without a reset.
      {kSpawn, 0, 102, 202, 7, 0, 0, 0.5f, 0.25f, 9},
      {kSpawn, 5, 102, 202, 7, 0, 0, 0.5f, 0.25f, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " mode " << c.mode);
    Free(2);
    R(2).centerX = 3;
    R(2).centerY = 2;
    R(2).cXpos = 0;
    R(2).cZpos = 0;
    R(2).cYadd = 0;
    Run(c.op, 2, 2, 0, c.mode);
    ASSERT_EQ(Taken(), std::vector<int32_t>{2});
    const ObjectRecord& r = R(2);
    EXPECT_EQ(r.cInitX, c.initX);
    EXPECT_EQ(r.cInitY, c.initY);
    EXPECT_EQ(r.initZ, c.initZ);
    EXPECT_EQ(r.cXpos, c.xpos);
    EXPECT_EQ(r.cZpos, c.zpos);
    EXPECT_EQ(r.cXadd, c.xadd);
    EXPECT_EQ(r.cZadd, c.zadd);
    EXPECT_EQ(r.cScrCnt, c.scrCnt);
    if (c.scrCnt == 1) {
      // The reset's position, and the spawner's last drawn place.
      EXPECT_EQ(r.cXnpos, static_cast<float>(c.initX));
      EXPECT_EQ(r.cYpos, -4.5f);
      EXPECT_EQ(r.cYadd, c.xadd != 0 ? -2.5f : 0.0f);
    }
  }
}

TEST_F(Spawning, AtAnOffsetAndAsChildren) {
  ObjectRecord& self = R(kSelf);
  self.cXnpos = 10.5f;
  self.cYnpos = -3.25f;
  self.cZnpos = -1.5f;
  self.f[2] = 4.75f;   // offset block f2, f3
  self.f[3] = -0.5f;
  Run(kSpawnAtOffset, 2, 3, 0, kF0 + 2);
  for (int32_t i : {2, 3}) {
    EXPECT_EQ(R(i).cInitX, 15);  // int(4.75 + 10.5)
    EXPECT_EQ(R(i).cInitY, -3);  // int(-0.5 - 3.25)
    EXPECT_EQ(R(i).initZ, -1);
    EXPECT_EQ(R(i).cXnpos, 15.0f);
    EXPECT_EQ(R(i).cXadd, 0.0f);
    EXPECT_EQ(R(i).cScrCnt, 1);
  }
  // A block at slot 0 reads 0 for x and cRetVal for y.
  self.cRetVal = 5;
  Run(kSpawnAtOffsetBackward, 4, 7, 1, 0);
  EXPECT_EQ(R(7).cInitX, 10);
  EXPECT_EQ(R(7).cInitY, 1);

  // Children point back at the spawner and keep their own start.
  Run(kSpawnChild, 4, 6, 0);
  for (int32_t i : {4, 5, 6}) {
    EXPECT_EQ(R(i).cParent, kSelf - i);
    EXPECT_EQ(R(i).cXnpos, static_cast<float>(100 + i));
    EXPECT_EQ(R(i).cScrCnt, 1);
  }
  Free(6);
  Script::CommandTable[kSpawnChildBackward](2, 6, 6, 0, 0);  // event 2 taking 6
  EXPECT_EQ(R(6).cParent, -4);
  EXPECT_EQ(R(6).cActEvt, 2);
}

TEST_F(Spawning, RingSpawnTurnsEachVelocityByTheStep) {
  ObjectRecord& self = R(kSelf);
  self.cXnpos = 50;
  self.cYnpos = 60;
  // Parameter block f4..f7: count, angle, speed, step (the whole ones truncated); offset block f0, f1.
  const auto Params = [&](float count, float angle, float speed, float step) {
    self.f[4] = count;
    self.f[5] = angle;
    self.f[6] = speed;
    self.f[7] = step;
  };
  self.f[0] = 2.5f;
  self.f[1] = -1.0f;
  E(4).EventState = Event::State::Inactive;
  Params(4.9f, 0.5f, 3.0f, 64.7f);
  Run(kSpawnRing, 2, 7, kF0 + 4, kF0);
  ASSERT_EQ(Taken(), (std::vector<int32_t>{2, 3, 5, 6}));
  const float want[4][2] = {{0, -3}, {3, 0}, {0, 3}, {-3, 0}};  // up, right, down, left
  const int32_t taken[4] = {2, 3, 5, 6};
  for (int k = 0; k < 4; ++k) {
    const ObjectRecord& r = R(taken[k]);
    SCOPED_TRACE(taken[k]);
    EXPECT_NEAR(r.cXadd, want[k][0], 1e-6);
    EXPECT_NEAR(r.cYadd, want[k][1], 1e-6);
    EXPECT_EQ(r.cMAngle, 64 * k);
    EXPECT_EQ(r.cMSpeed, 3.0f);
    EXPECT_EQ(r.cInitX, 52);  // int(2.5 + 50)
    EXPECT_EQ(r.cInitY, 59);
    EXPECT_EQ(r.cScrCnt, 1);
  }

  // A count of 0 or 1 still takes one event; the angle is masked to the angle system.
  for (int32_t count : {0, 1, -5}) {
    for (int32_t i = 2; i < kEvents; ++i) Free(i);
    E(4).EventState = Event::State::Inactive;
    Params(static_cast<float>(count), 256 + 64 + 1000 * 256, 1, 0);
    Run(kSpawnRing, 2, 7, kF0 + 4, kF0);
    EXPECT_EQ(Taken(), std::vector<int32_t>{2}) << count;
    EXPECT_EQ(R(2).cMAngle, 64);
  }

  // With 4096 units the finer table is used.
  Angle::SetUnits(4096);
  Free(3);
  Params(1, 512, 2, 0);
  Run(kSpawnRing, 3, 3, kF0 + 4, kF0);
  EXPECT_NEAR(R(3).cXadd, 2 * std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(R(3).cYadd, -2 * std::sqrt(0.5), 1e-6);
  EXPECT_EQ(R(3).cMAngle, 512);
  // An angle step that runs past int32 wraps instead of overflowing.
  for (int32_t i = 2; i < kEvents; ++i) Free(i);
  self.i[0] = 3;
  self.i[1] = 4095;
  self.i[2] = 1;
  self.i[3] = 0x7FFFFFFF;
  Run(kSpawnRing, 2, 7, kI0, kF0);
  EXPECT_EQ((std::vector<int32_t>{R(2).cMAngle, R(3).cMAngle, R(4).cMAngle}),
            (std::vector<int32_t>{4095, 4094, 4093}));
}
