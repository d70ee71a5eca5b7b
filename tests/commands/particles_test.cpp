// The particle commands through their CommandTable slots: emitting at a place, aiming and homing,
// and the box, circle and trail collisions of an emitter's particles with the running event.
#include <gtest/gtest.h>

#include "core/angles.h"
#include "core/particle_store.h"
#include "render/particle_motion.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kEmit = gamedata::opcodeOf("EmitParticles");
constexpr int32_t kEmitDirected = gamedata::opcodeOf("EmitParticlesDirected");
constexpr int32_t kCollideBox = gamedata::opcodeOf("CollideParticlesBox");
constexpr int32_t kSetHoming = gamedata::opcodeOf("SetEmitterHoming");
constexpr int32_t kEmitFromBlock = gamedata::opcodeOf("EmitParticlesFromBlock");
constexpr int32_t kCollideCircle = gamedata::opcodeOf("CollideParticlesCircle");
constexpr int32_t kCollideTrail = gamedata::opcodeOf("CollideParticlesTrail");
constexpr int32_t kSetAim = gamedata::opcodeOf("SetEmitterAim");

constexpr int32_t kSelf = 1, kEm = 2, kTemplate = 3;

class ParticleCommandTest : public ScriptTest {
 protected:
  static void SetUpTestSuite() { Angle::BuildAllTables(); }
  void SetUp() override {
    ScriptTest::SetUp();
    Angle::SetUnits(256);
    Particle::BuildMoveTable();
    Sprite(kSelf, 7);
    E(kEm).EventState = 300;
    E(kEm).EventKind = Event::Kind::Emitter;
    Em().capacity = 16;
    Em().trailLength = 3;
    Em().lifetime = 100;
    Em().timeScalePercent = 100;
    Event::AllocParticles();
  }
  void TearDown() override {
    Event::FreeParticles();
    ScriptTest::TearDown();
  }
  static Event::Emitter& Em() { return E(kEm).body.emitter; }
  static Event::Particle& P(int32_t k) { return *Event::ParticlesOf(kEm).Slot(k); }
  static Event::TrailPoint* T(int32_t k) { return Event::ParticlesOf(kEm).Trail(k); }
  static void Run(int32_t op, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    Script::CommandTable[op](kSelf, a1, a2, a3, a4);
  }
  // Particle k alive at (x, y), moving with velocity (vx, vy) in direction d, its trail all at (tx, ty).
  static void Put(int32_t k, float x, float y, float tx, float ty, float vx = 0, float vy = 0, float d = 0) {
    P(k) = Event::Particle{1, x, y, 0, 0, vx, vy, d, 1.0f, 0};
    for (int j = 0; j < 4; ++j) T(k)[j] = {tx, ty};
  }
  static void SelfBox(float x, float y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    R(kSelf).cXnpos = R(kSelf).cXpos = x;
    R(kSelf).cYnpos = R(kSelf).cYpos = y;
    R(kSelf).cHitX1 = x1;
    R(kSelf).cHitY1 = y1;
    R(kSelf).cHitX2 = x2;
    R(kSelf).cHitY2 = y2;
  }
};

TEST_F(ParticleCommandTest, EmittingCommandsPlaceCountAndReport) {
  R(kSelf).b[0] = 5;
  R(kSelf).b[1] = 7;
  Em().capacity = 3;
  Event::AllocParticles();
  Run(kEmit, kEm, 2, kB0, kB0 + 1);
  EXPECT_EQ(R(kSelf).cRetVal, 2);
  EXPECT_EQ(P(0).x, 5.0f);
  EXPECT_EQ(P(0).y, 7.0f);
  Run(kEmit, kEm, 5, 0, 0);  // one slot left
  EXPECT_EQ(R(kSelf).cRetVal, 1);
  EXPECT_EQ(P(2).x, 0.0f);
  Run(kEmit, kEm, 5, 0, 0);  // full
  EXPECT_EQ(R(kSelf).cRetVal, 0);
  Run(kEmit, kEm, 0, 0, 0);
  EXPECT_EQ(R(kSelf).cRetVal, 0);
  EXPECT_EQ(Em().burstCount, 0);
  // Not an emitter, or outside the table: nothing happens.
  R(kSelf).cRetVal = 9;
  Run(kEmit, kTemplate, 2, 0, 0);
  Run(kEmit, 1000, 2, 0, 0);
  EXPECT_EQ(R(kSelf).cRetVal, 9);
}

TEST_F(ParticleCommandTest, DirectedAndBlockEmitting) {
  R(kSelf).b[0] = 3;
  R(kSelf).b[1] = 4;
  R(kSelf).b[2] = 64;
  Run(kEmitDirected, kEm, 1, kB0, kB0 + 2);
  EXPECT_EQ(R(kSelf).cRetVal, 1);
  EXPECT_EQ(Em().direction, 64);
  EXPECT_EQ(P(0).x, 3.0f);
  EXPECT_EQ(P(0).direction, 64.0f);
  for (int32_t k = 0; k < 7; ++k) R(kSelf).i[k] = 0;
  R(kSelf).i[1] = 250;  // speed in hundredths
  R(kSelf).i[6] = 12;
  Run(kEmitFromBlock, kEm, 0, kB0, kI0);
  EXPECT_EQ(R(kSelf).cRetVal, 12);
  EXPECT_EQ(Em().speed, 250);
  EXPECT_FLOAT_EQ(P(1).speed, 2.5f);
}

TEST_F(ParticleCommandTest, HomingAndAimTakeAnOperand) {
  Run(kSetHoming, kEm, 0, 5, 0);
  EXPECT_EQ(Em().homingTarget, 5);
  R(kSelf).b[0] = 6;
  Run(kSetAim, kEm, kB0, 99, 0);
  EXPECT_EQ(Em().aimTarget, 6);
  Run(kSetAim, kTemplate, 0, 3, 0);  // not an emitter: left alone
  EXPECT_EQ(R(kTemplate).cInitX, 0);
}

TEST_F(ParticleCommandTest, BoxCollisionCountsBouncesAndKills) {
  SelfBox(0, 0, 0, 0, 16, 16);
  Put(0, 19.0f, 8.0f, 19.0f, 8.0f);              // 3 outside: inside the margin
  Put(1, 21.0f, 8.0f, 21.0f, 8.0f);              // 5 outside
  Put(2, 8.0f, 2.0f, 8.0f, -6.0f, 0, 2.0f, 128);  // arrives from above, moving down
  Run(kCollideBox, kEm, 4, 100, 0);
  EXPECT_EQ(R(kSelf).cRetVal, 2);
  EXPECT_FLOAT_EQ(P(2).vy, -2.0f);
  EXPECT_FLOAT_EQ(P(2).direction, 0.0f);  // mirrored: now moving up
  EXPECT_FLOAT_EQ(P(2).y, 2.0f);          // not moved
  Run(kCollideBox, kEm, 4, -1, 0);       // negative restitution: counted only
  EXPECT_EQ(R(kSelf).cRetVal, 2);
  EXPECT_FLOAT_EQ(P(2).vy, -2.0f);
  Run(kCollideBox, kEm, 4, 100, 1);
  EXPECT_EQ(P(0).age, -4);
  Run(kCollideBox, kEm, 4, 100, 1);  // dying particles are no longer hit
  EXPECT_EQ(R(kSelf).cRetVal, 0);
}

TEST_F(ParticleCommandTest, CircleCollisionSendsAHeadOnParticleBack) {
  R(kSelf).cXnpos = 20.0f;
  R(kSelf).cYnpos = 20.0f;
  R(kSelf).cHitRan = 10;
  E(kTemplate).EventKind = 1;
  R(kTemplate).cHitRan = 6;
  Em().template_ = kTemplate;
  Put(0, 20.0f, 10.0f, 20.0f, 9.0f, 0, 1.0f, 128);  // 10 above the centre, moving down
  Put(1, 20.0f, 3.0f, 20.0f, 3.0f);                  // 17 away: outside radius 16
  Run(kCollideCircle, kEm, -1, 100, 0);
  EXPECT_EQ(R(kSelf).cRetVal, 1);
  EXPECT_NEAR(P(0).x, 20.0f, 1e-4);
  EXPECT_NEAR(P(0).y, 4.0f, 1e-4);
  EXPECT_FLOAT_EQ(P(0).direction, 0.0f);
  EXPECT_NEAR(P(0).vy, -1.0f, 1e-5);
}

TEST_F(ParticleCommandTest, TrailCollisionTestsPointsUpToTheDepth) {
  SelfBox(0, 0, 0, 0, 4, 4);
  Put(0, 30.0f, 30.0f, 30.0f, 30.0f);
  T(0)[1] = {2.0f, 2.0f};  // only trail point 1 inside
  R(kSelf).b[0] = 100;
  R(kSelf).b[1] = 1;  // depth 1: point 1 is not tested
  Run(kCollideTrail, kEm, 0, kB0, 2);
  EXPECT_EQ(R(kSelf).cRetVal, 0);
  R(kSelf).b[1] = 3;
  Run(kCollideTrail, kEm, 0, kB0, 2);
  EXPECT_EQ(R(kSelf).cRetVal, 1);
  EXPECT_EQ(P(0).age, -1);
  Run(kCollideTrail, kEm, 0, kB0, 2);  // dying: its trail still counts
  EXPECT_EQ(R(kSelf).cRetVal, 1);
  // A trail length rewritten past the store stays within the trail.
  Em().trailLength = 100000;
  Run(kCollideTrail, kEm, 0, kB0, 0);
  Run(kCollideTrail, kEm, 0, 0, 0);  // no block: heads only
  EXPECT_EQ(R(kSelf).cRetVal, 0);
}

}  // namespace
