// The collision commands through their CommandTable slots: box, depth, zoomed and circle hits,
// bounces, keeping inside circles, pushing out, the rectangle test and the hit box.
#include <gtest/gtest.h>

#include "core/angles.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kHitTest = gamedata::opcodeOf("HitTest");
constexpr int32_t kHitTestCircle = gamedata::opcodeOf("HitTestCircle");
constexpr int32_t kBounceOffCircles = gamedata::opcodeOf("BounceOffCircles");
constexpr int32_t kPushOutOfEvents = gamedata::opcodeOf("PushOutOfEvents");
constexpr int32_t kPushEventsOut = gamedata::opcodeOf("PushEventsOut");
constexpr int32_t kHitTestDepth = gamedata::opcodeOf("HitTestDepth");
constexpr int32_t kKeepInsideCircles = gamedata::opcodeOf("KeepInsideCircles");
constexpr int32_t kSetHitBox = gamedata::opcodeOf("SetHitBox");
constexpr int32_t kHitTestRect = gamedata::opcodeOf("HitTestRect");
constexpr int32_t kHitTestZoomed = gamedata::opcodeOf("HitTestZoomed");
constexpr int32_t kHitTestCircleZoomed = gamedata::opcodeOf("HitTestCircleZoomed");
constexpr int32_t kHitTestZoomedDepth = gamedata::opcodeOf("HitTestZoomedDepth");

class CollisionTest : public ScriptTest {
 protected:
  static void SetUpTestSuite() { Angle::BuildAllTables(); }
  void SetUp() override {
    ScriptTest::SetUp();
    Angle::SetUnits(256);
    Engine::cEvtID = 1;
    for (int32_t i = 1; i <= 5; ++i) Sprite(i, 7);
    for (int32_t i = 1; i <= 5; ++i) Box(i, 0, 0, 10, 10);
    At(1, 0, 0);
  }
  void TearDown() override {
    Angle::SetUnits(256);
    ScriptTest::TearDown();
  }
  static void Box(int32_t i, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    R(i).cHitX1 = x1;
    R(i).cHitY1 = y1;
    R(i).cHitX2 = x2;
    R(i).cHitY2 = y2;
  }
  // Now at (x, y); the previous frame at (px, py), the same place unless given.
  static void At(int32_t i, float x, float y) { At(i, x, y, x, y); }
  static void At(int32_t i, float x, float y, float px, float py) {
    R(i).cXnpos = x;
    R(i).cYnpos = y;
    R(i).cXpos = px;
    R(i).cYpos = py;
  }
  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](1, a1, a2, a3, a4);
  }
};

}  // namespace

TEST_F(CollisionTest, BoxTestsWidenOnlyThePlainTest) {
  // Event 2 lies `gap` pixels right of self's box (0..10).
  const struct {
    int32_t op;
    float gap;
    int32_t hits;
  } cases[] = {
      {kHitTest, 0.5f, 1},  {kHitTest, 0.98f, 1},    {kHitTest, 1.0f, 0},
      {kHitTestDepth, 0.0f, 1}, {kHitTestDepth, 0.5f, 0},
      {kHitTestZoomed, 0.0f, 1}, {kHitTestZoomed, 0.5f, 0},
      {kHitTestZoomedDepth, 0.0f, 1}, {kHitTestZoomedDepth, 0.5f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " gap " << c.gap);
    for (int32_t i = 1; i <= 2; ++i) {
      R(i).dZoom = 100.0f;
      R(i).cHitDir = 77;
      R(i).cHitEvt = 9;
    }
    At(2, 10.0f + c.gap, 0);
    R(1).cRetVal = 5;
    Run(c.op, 2, 2);
    EXPECT_EQ(R(1).cRetVal, c.hits);
    EXPECT_EQ(R(1).cHitEvt, c.hits ? 2 : 0);
    EXPECT_EQ(R(2).cHitEvt, c.hits ? 1 : 9);
    const bool sides = c.op == kHitTest || c.op == kHitTestDepth;
    // Side by side in the previous frame too: B lies to the right unless the edges met.
    EXPECT_EQ(R(2).cHitDir, c.hits && sides ? (c.gap > 0 ? 2 : 0) : 77);
  }
}

TEST_F(CollisionTest, HitTestSidesAndWhoCounts) {
  // 2 came from above, 3 had already overlapped, 4 came diagonally from above-left.
  At(2, 0, -5, 0, -20);
  At(3, 2, 2);
  At(4, -5, -5, -20, -20);
  At(5, 3, 3);
  E(5).EventState = 300;  // stopped
  Sprite(6, 7);
  E(6).EventKind = 12;    // not a sprite
  Box(6, 0, 0, 10, 10);
  R(1).i[0] = 1;
  R(1).i[1] = 6;
  Run(kHitTest, 99, 99, kI0, kI0 + 1);  // range from variables, self inside it
  EXPECT_EQ(R(1).cRetVal, 3);
  EXPECT_EQ(R(1).cHitEvt, 4);
  EXPECT_EQ(R(2).cHitDir, 1);
  EXPECT_EQ(R(3).cHitDir, 0);
  EXPECT_EQ(R(4).cHitDir, 9);
  EXPECT_EQ(R(5).cHitEvt, 0);
  EXPECT_EQ(R(6).cHitEvt, 0);
  EXPECT_EQ(R(1).cHitEvt, 4);
  // An empty range, and a range reaching past the table, find nothing and nothing more.
  Run(kHitTest, 4, 2);
  EXPECT_EQ(R(1).cRetVal, 0);
  EXPECT_EQ(R(1).cHitEvt, 0);
  Run(kHitTest, 4, 1000000);
  EXPECT_EQ(R(1).cRetVal, 1);
}

TEST_F(CollisionTest, DepthFilter) {
  At(2, 5, 5);
  R(1).cZnpos = 10.0f;
  const struct {
    float z;
    int32_t depth, hits;
  } cases[] = {{10.5f, 50, 1}, {9.5f, 50, 1}, {10.75f, 50, 0}, {10.0f, 0, 1}, {11.0f, 0, 0}};
  for (const auto& c : cases) {
    R(2).cZnpos = c.z;
    R(1).dZoom = R(2).dZoom = 100.0f;
    Run(kHitTestDepth, 2, 2, c.depth);
    EXPECT_EQ(R(1).cRetVal, c.hits) << "z " << c.z;
    Run(kHitTestZoomedDepth, 2, 2, c.depth);
    EXPECT_EQ(R(1).cRetVal, c.hits) << "zoomed, z " << c.z;
  }
}

TEST_F(CollisionTest, ZoomScalesAboutTheFrameCentre) {
  // Self's frame is 20 wide: at 200 % its box 0..20 spans -10..30.
  Box(1, 0, 0, 20, 20);
  R(1).dDrawX2 = R(1).dDrawY2 = 20;
  R(1).dZoom = 200.0f;
  R(2).dZoom = 100.0f;
  At(2, 30, 0);
  Run(kHitTestZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 1);
  At(2, 31, 0);
  Run(kHitTestZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 0);
  At(2, -20, 0);  // its right edge at -10
  Run(kHitTestZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 1);
  R(1).dZoom = 100.0f;
  Run(kHitTestZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 0);
}

TEST_F(CollisionTest, CircleHitsAndContactAngle) {
  R(1).cHitRan = 10;
  R(2).cHitRan = 10;
  R(2).cHitDir = 5;
  At(2, 0, 20);  // exactly touching: no hit
  Run(kHitTestCircle, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 0);
  EXPECT_EQ(R(2).cHitDir, 5);
  At(2, 0, 19.5f);
  Run(kHitTestCircle, 1, 2);
  EXPECT_EQ(R(1).cRetVal, 1);
  EXPECT_EQ(R(1).cHitEvt, 2);
  EXPECT_EQ(R(2).cHitEvt, 1);
  EXPECT_EQ(R(2).cHitDir, 128);  // straight below
  At(2, -15, 0);
  Angle::SetUnits(4096);
  Run(kHitTestCircle, 2, 2);
  EXPECT_EQ(R(2).cHitDir, 3072);  // straight left, in 4096 units
  // The centre is the hot spot.
  R(2).centerX = 10;
  R(1).centerX = 10;
  Run(kHitTestCircle, 2, 2);
  EXPECT_EQ(R(2).cHitDir, 3072);
}

TEST_F(CollisionTest, ZoomedCircleScalesRadiiAndCentres) {
  R(1).cHitRan = 10;
  R(2).cHitRan = 10;
  R(1).dZoom = 200.0f;
  R(2).dZoom = 100.0f;
  At(2, 30, 0);
  Run(kHitTestCircleZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 0);  // 20 + 10 = 30: touching
  R(1).dZoom = 210.0f;
  Run(kHitTestCircleZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 1);
  EXPECT_EQ(R(2).cHitDir, 64);
  // The hot spot moves with the zoom: x = 0 + 0 - (0 - 5) x 2.1 = 10.5.
  R(1).centerX = 5;
  At(2, 41, 0);  // 41 - 10.5 = 30.5 < 31
  Run(kHitTestCircleZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 1);
  At(2, 41.5f, 0);
  Run(kHitTestCircleZoomed, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 0);
}

TEST_F(CollisionTest, BounceMovesSelfOutAndMirrorsTheMotion) {
  R(1).cHitRan = 10;
  R(2).cHitRan = 10;
  At(2, 0, 15);
  R(1).cMAngle = 128;  // moving down into it
  R(1).cMSpeed = 2.0f;
  R(1).cXadd = 0.25f;
  R(1).cYadd = 2.0f;
  Run(kBounceOffCircles, 2, 2, 50);
  EXPECT_EQ(R(1).cRetVal, 1);
  EXPECT_EQ(R(1).cHitEvt, 2);
  EXPECT_EQ(R(2).cHitDir, 128);
  EXPECT_FLOAT_EQ(R(1).cYnpos, -5.0f);
  EXPECT_NEAR(R(1).cXnpos, 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(R(1).cMSpeed, 1.0f);
  EXPECT_EQ(R(1).cMAngle, 0);
  EXPECT_EQ(R(1).cXadd, 0.25f);
  EXPECT_EQ(R(1).cYadd, 2.0f);
  // The factor from a variable; a glancing direction mirrors about the contact line.
  At(1, 0, 0);
  R(1).f[0] = 1.5f;
  R(1).cMAngle = 96;
  Run(kBounceOffCircles, 2, 2, 9999, kF0);
  EXPECT_FLOAT_EQ(R(1).cMSpeed, 1.5f);
  EXPECT_EQ(R(1).cMAngle, (128 + 128 + 128 - 96) & 255);
  // A huge angle from data wraps instead of overflowing.
  At(1, 0, 0);
  R(1).cMAngle = INT32_MIN;
  Run(kBounceOffCircles, 2, 2, 100);
  EXPECT_EQ(R(1).cMAngle, (384 - 0) & 255);
}

TEST_F(CollisionTest, KeepInsideCircles) {
  R(1).cHitRan = 10;
  R(2).cHitRan = 50;
  R(1).cMSpeed = 2.0f;
  At(1, 45, 0);
  Run(kKeepInsideCircles, 1, 2, 100);  // self in its own range never acts
  EXPECT_EQ(R(1).cRetVal, 1);
  EXPECT_EQ(R(1).cHitEvt, 2);
  EXPECT_EQ(R(2).cHitEvt, 1);
  EXPECT_EQ(R(2).cHitDir, 64);  // from B's centre toward self: right
  EXPECT_FLOAT_EQ(R(1).cXnpos, 40.0f);
  EXPECT_NEAR(R(1).cYnpos, 0.0f, 1e-5);
  // On the rim: nothing.
  Run(kKeepInsideCircles, 2, 2, 100);
  EXPECT_EQ(R(1).cRetVal, 0);
  EXPECT_FLOAT_EQ(R(1).cXnpos, 40.0f);
  // A self larger than B always acts.
  R(1).cHitRan = 60;
  At(1, 0, 5);
  Run(kKeepInsideCircles, 2, 2, 100);
  EXPECT_EQ(R(1).cRetVal, 1);
  EXPECT_FLOAT_EQ(R(1).cYnpos, -10.0f);  // 5 - (5 + 60 - 50)
}

TEST_F(CollisionTest, PushOutOfOneEvent) {
  // Self's box is 0..10 at the origin; B comes from `from` to `to`.
  const struct {
    int32_t op;
    float fx, fy, tx, ty;
    int32_t mask;
    int32_t sides, moved;
    float selfX, selfY, bX, bY;
  } cases[] = {
      {kPushOutOfEvents, 0, -20, 0, -5, 15, 1, 1, 0, 6, 0, -5},
      {kPushOutOfEvents, 20, 0, 5, 0, 15, 2, 1, -6, 0, 5, 0},
      {kPushOutOfEvents, 0, 20, 0, 5, 15, 4, 1, 0, -6, 0, 5},
      {kPushOutOfEvents, -20, 0, -5, 0, 15, 8, 1, 6, 0, -5, 0},
      {kPushOutOfEvents, -20, -20, -5, -5, 15, 9, 1, 0, 6, -5, -5},  // diagonal: put below it
      {kPushOutOfEvents, 20, 20, 5, 5, 15, 6, 1, 0, -6, 5, 5},
      {kPushOutOfEvents, 0, -20, 0, -5, 0, 1, 0, 0, 0, 0, -5},  // mask 0 resolves nothing
      {kPushOutOfEvents, 0, -20, 0, -5, 14, 1, 0, 0, 0, 0, -5},
      {kPushOutOfEvents, 0, 3, 0, 3, 15, 0, 0, 0, 0, 0, 3},    // overlapped already
      {kPushEventsOut, 0, -20, 0, -5, 15, 1, 1, 0, 0, 0, -11},
      {kPushEventsOut, 20, 0, 5, 0, 15, 2, 1, 0, 0, 11, 0},
      {kPushEventsOut, 0, 20, 0, 5, 15, 4, 1, 0, 0, 0, 11},
      {kPushEventsOut, -20, 0, -5, 0, 15, 8, 1, 0, 0, -11, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " from " << c.fx << "," << c.fy << " mask " << c.mask);
    At(1, 0, 0);
    R(1).cXadd = R(1).cYadd = 3.0f;
    R(1).f[0] = -1.0f;
    At(2, c.tx, c.ty, c.fx, c.fy);
    R(2).cHitEvt = R(2).cHitDir = 0;
    Run(c.op, 2, 2, kF0, c.mask);
    EXPECT_EQ(R(1).f[0], static_cast<float>(c.sides));
    EXPECT_EQ(R(1).cRetVal, c.moved);
    EXPECT_EQ(R(1).cHitEvt, c.moved ? 2 : 0);
    EXPECT_EQ(R(2).cHitEvt, c.moved ? 1 : 0);
    EXPECT_EQ(R(2).cHitDir, c.moved ? (c.sides & c.mask) : 0);
    EXPECT_EQ(R(1).cXnpos, c.selfX);
    EXPECT_EQ(R(1).cYnpos, c.selfY);
    EXPECT_EQ(R(2).cXnpos, c.bX);
    EXPECT_EQ(R(2).cYnpos, c.bY);
    const bool selfMoved = c.op == kPushOutOfEvents && c.moved;
    const bool vertical = c.sides & 5;
    EXPECT_EQ(R(1).cXadd, selfMoved && !vertical ? 0.0f : 3.0f);
    EXPECT_EQ(R(1).cYadd, selfMoved && vertical ? 0.0f : 3.0f);
  }
  // Nothing in the range: 0 into the variable.
  At(2, 50, 50);
  Run(kPushOutOfEvents, 2, 2, kF0, 15);
  EXPECT_EQ(R(1).f[0], 0.0f);
  EXPECT_EQ(R(1).cRetVal, 0);
}

TEST_F(CollisionTest, PushOutOfSeveralEvents) {
  // Self lands on two floor blocks at different depths and touches a third one diagonally.
  At(2, 0, 5, 0, 20);
  At(3, 5, 8, 5, 20);
  At(4, 9, 9, 20, 20);
  Run(kPushOutOfEvents, 2, 4, kF0, 15);
  EXPECT_EQ(R(1).f[0], 6.0f);     // 4 | 4 | 6
  EXPECT_EQ(R(1).cRetVal, 2);     // the diagonal one is not resolved
  EXPECT_EQ(R(1).cYnpos, -6.0f);  // out of 3 (to -3), then out of 2 (to -6)
  EXPECT_EQ(R(1).cYadd, 0.0f);
  EXPECT_EQ(R(1).cHitEvt, 2);
  EXPECT_EQ(R(2).cHitEvt, 1);
  EXPECT_EQ(R(3).cHitEvt, 1);
  EXPECT_EQ(R(4).cHitEvt, 0);
  EXPECT_EQ(R(3).cHitDir, 4);

  // Resolved in order from the last found: the second no longer overlaps and does not move self.
  At(1, 0, 0);
  At(2, 0, 8, 0, 20);
  At(3, 5, 5, 5, 20);
  Run(kPushOutOfEvents, 2, 3, kF0, 15);
  EXPECT_EQ(R(1).cRetVal, 2);
  EXPECT_EQ(R(1).cYnpos, -6.0f);
  EXPECT_EQ(R(1).cHitEvt, 3);

  // The other way round every event is placed.
  At(1, 0, 0);
  At(2, 0, 5, 0, 20);
  At(3, 5, 8, 5, 20);
  Run(kPushEventsOut, 2, 3, kF0, 15);
  EXPECT_EQ(R(1).cRetVal, 2);
  EXPECT_EQ(R(2).cYnpos, 11.0f);
  EXPECT_EQ(R(3).cYnpos, 11.0f);
  EXPECT_EQ(R(1).cYnpos, 0.0f);
  EXPECT_EQ(R(1).cHitEvt, 2);
}

TEST_F(CollisionTest, PushChainEndsAtEventZero) {
  Sprite(0, 7);
  Box(0, 0, 0, 10, 10);
  At(0, 0, 5, 0, 20);
  At(2, 0, 5, 0, 20);
  Run(kPushOutOfEvents, 0, 2, kF0, 15);
  EXPECT_EQ(R(1).cRetVal, 1);  // only 2; event 0 ends the chain
  EXPECT_EQ(R(0).cHitEvt, 0);
  EXPECT_EQ(R(0).cHitDir, 0);
  EXPECT_EQ(R(1).f[0], 4.0f);
}

TEST_F(CollisionTest, RectangleAndHitBox) {
  At(1, 100, 100);
  const struct {
    int32_t x1, y1, x2, y2, hit;
  } cases[] = {
      {110, 110, 200, 200, 1},  // touches the bottom-right corner
      {0, 0, 100, 100, 1},      // touches the top-left corner
      {111, 100, 200, 200, 0},
      {0, 0, 99, 200, 0},
      {102, 102, 104, 104, 1},  // inside
  };
  for (const auto& c : cases) {
    R(1).cRetVal = 7;
    R(1).cHitEvt = 3;
    Run(kHitTestRect, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(R(1).cRetVal, c.hit) << c.x1 << "," << c.y1;
    EXPECT_EQ(R(1).cHitEvt, 3);
  }
  R(1).cRetVal = 7;
  Run(kSetHitBox, -4, -8, 4, 2);
  EXPECT_EQ(R(1).cHitX1, -4);
  EXPECT_EQ(R(1).cHitY1, -8);
  EXPECT_EQ(R(1).cHitX2, 4);
  EXPECT_EQ(R(1).cHitY2, 2);
  EXPECT_EQ(R(1).cRetVal, 7);
}
