#include "render/emitter.h"
#include "render/particle_draw.h"
#include "render/particle_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands/command_table.h"
#include "core/angles.h"
#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "media/draw/display.h"
#include "media/draw/soft_primitives.h"
#include "render/render_state.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;

constexpr int kW = 12, kH = 10;

class ParticleTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  static void SetUpTestSuite() { Angle::BuildAllTables(); }
  RenderScene scene{GetParam(), kW, kH, 6};

  void SetUp() override {
    Engine::use32BitColor = GetParam().bytesPerPixel == 4 ? 1 : 0;
    Engine::dHalfAB = 1;
    ObjDraw::skipDraw = 0;
    Random::Seed(1);
    Particle::BuildMoveTable();
    if (Engine::use32BitColor != 0) Particle::BuildDrawTable32(); else Particle::BuildDrawTable16();
    platform::fill(*scene.draw.target, 0);
  }
  void TearDown() override {
    Event::FreeParticles();
    Engine::use32BitColor = 0;
    Engine::dHalfAB = 0;
  }

  // An emitter entry with one still, red particle per burst; arrays made for it.
  Event::Emitter& Make(int32_t n, int32_t capacity, int32_t trail, int32_t lifetime, int32_t kind = 15) {
    EventEntry& e = RenderScene::E(n);
    e.EventState = Event::State::Active;
    e.EventKind = kind;
    Event::Emitter& b = e.body.emitter;
    b.capacity = capacity;
    b.trailLength = trail;
    b.lifetime = lifetime;
    b.burstCount = 1;
    b.timeScalePercent = 100;
    b.drawType = 1;
    b.red = 255;
    b.spawnX = 2;
    b.spawnY = 3;
    Event::AllocParticles();
    return b;
  }
  Event::Particle& P(int32_t n, int32_t k) { return *Event::ParticlesOf(n).Slot(k); }
  Event::TrailPoint* T(int32_t n, int32_t k) { return Event::ParticlesOf(n).Trail(k); }
  uint32_t At(int x, int y) { return probe::get(*scene.draw.target, x, y); }
  static uint32_t Px(uint32_t colorref) { return elDraw::ColorToPixel(colorref); }
  int Lit() {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += At(x, y) != 0;
    return n;
  }
  void Frame(int32_t n) { Event::KindTable[Event::EventTable[n].EventKind](n); }
  // Draws particle k of emitter n alone, inside one lock, as the update does.
  void DrawOne(int32_t n, int32_t k) {
    Event::Emitter& b = Event::EventTable[n].body.emitter;
    ASSERT_NE(Engine::use32BitColor != 0 ? elDraw::LockTarget32() : elDraw::LockTarget16(), 0);
    Particle::ParticleDrawTable[b.drawType](&b, Event::ParticlesOf(n), k, &b);
    elDraw::UnlockTarget();
  }
};

TEST_P(ParticleTest, EmitterBurstsAgesAndExpiresThroughTheKindTable) {
  Event::Emitter& b = Make(1, 4, 0, 5);
  b.burstInterval = 100;
  b.oneShot = 1;
  b.burstTimer = 100;  // the first frame fires
  for (int frame = 1; frame <= 5; ++frame) {
    platform::fill(*scene.draw.target, 0);
    Frame(1);
    EXPECT_EQ(At(2, 3), Px(0x0000FF)) << frame;
    EXPECT_EQ(Lit(), 1) << frame;
    EXPECT_EQ(b.liveCount, 1) << frame;
  }
  EXPECT_EQ(RenderScene::E(1).EventState, Event::State::Stopped);  // one shot
  EXPECT_EQ(P(1, 0).age, -1);  // expired in the frame it was drawn with age 5
  platform::fill(*scene.draw.target, 0);
  Frame(1);
  EXPECT_EQ(Lit(), 0);  // dying: the dot type draws nothing
  EXPECT_EQ(P(1, 0).age, 0);
  EXPECT_EQ(b.liveCount, 0);
  EXPECT_EQ(b.prepared, 1);
  EXPECT_FLOAT_EQ(b.timeScale, 1.0f);
}

TEST_P(ParticleTest, BurstIntervalAndCapacityBoundTheLiveCount) {
  Event::Emitter& b = Make(1, 3, 0, 100);
  b.burstInterval = 2;  // every third frame
  int32_t counts[7];
  for (int f = 0; f < 7; ++f) {
    Frame(1);
    counts[f] = b.liveCount;
  }
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[5], 2);
  b.burstCount = 10;  // more than the free slots: one pass over the array
  Emitter::Burst(1);
  EXPECT_EQ(b.liveCount, 3);
  Emitter::Burst(1);
  EXPECT_EQ(b.liveCount, 3);
  b.burstInterval = -5;  // a burst every frame; a full array takes no more
  Frame(1);
  EXPECT_EQ(b.liveCount, 3);
  // Bursts on an entry that is not an emitter, or outside the table, do nothing.
  Emitter::Burst(0);
  Emitter::Burst(-1);
  Emitter::Burst(1000);
}

TEST_P(ParticleTest, SpawnMovesStraightAndFillsTheTrail) {
  Event::Emitter& b = Make(1, 2, 2, 100);
  b.speed = 100;            // one pixel a frame
  b.direction = 64 + 256;   // right, masked on spawn
  b.motionType = 1;
  b.timeScalePercent = 200; // spawn velocity carries the scale and the move again: 4 a frame
  Emitter::Burst(1);
  EXPECT_EQ(b.direction, 64);
  const Event::Particle& p = P(1, 0);
  EXPECT_EQ(p.age, 1);
  EXPECT_NEAR(p.vx, 2.0f, 1e-5);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(T(1, 0)[j].x, 2.0f);
  Frame(1);
  EXPECT_NEAR(p.x, 6.0f, 1e-5);
  EXPECT_EQ(T(1, 0)[0].x, 2.0f);
  Frame(1);
  EXPECT_NEAR(p.x, 10.0f, 1e-5);
  EXPECT_EQ(T(1, 0)[0].x, 6.0f);
  EXPECT_EQ(T(1, 0)[1].x, 2.0f);
}

TEST_P(ParticleTest, CullingEndsParticlesOutsideTheMargin) {
  Event::Emitter& b = Make(1, 2, 0, 100);
  b.burstInterval = 1000;
  b.cullOutside = 1;
  b.cullMargin = 8;
  Emitter::Burst(1);
  Emitter::Burst(1);
  P(1, 0).x = kW + 7.0f;  // inside the margin: kept
  P(1, 1).x = kW + 8.0f;  // outside: ends at once, no dying phase
  Frame(1);
  EXPECT_EQ(P(1, 0).age, 2);
  EXPECT_EQ(P(1, 1).age, 0);
  EXPECT_EQ(b.liveCount, 1);
}

TEST_P(ParticleTest, PausedEmitterDrawsWithoutAgeing) {
  Event::Emitter& b = Make(1, 2, 0, 100);
  Emitter::Burst(1);
  RenderScene::E(1).EventKind = Event::Kind::EmitterPaused;
  Frame(1);
  Frame(1);
  EXPECT_EQ(P(1, 0).age, 1);
  EXPECT_EQ(At(2, 3), Px(0x0000FF));
  EXPECT_EQ(b.burstTimer, 0);
}

TEST_P(ParticleTest, BlinkSkipsMovingAndAgeingButTheTimerCounts) {
  Event::Emitter& b = Make(1, 2, 0, 100);
  b.burstInterval = 0;
  b.blinkMode = 1;
  Engine::dHalfAB = 0;
  Frame(1);
  EXPECT_EQ(b.liveCount, 1);
  EXPECT_EQ(P(1, 0).age, 1);
  EXPECT_EQ(Lit(), 0);
}

TEST_P(ParticleTest, ExpireLinkFiresOnceWhereTheParticleEnds) {
  Event::Emitter& b = Make(1, 1, 3, 1);
  Event::Emitter& link = Make(2, 4, 0, 100);
  RenderScene::E(2).EventState = Event::State::Stopped;
  b.burstInterval = 1000;
  b.expireLink = 2;
  b.expireLinkBurst = 2;
  Emitter::Burst(1);
  P(1, 0).x = 5.5f;
  Frame(1);  // drawn with age 1, expires
  EXPECT_EQ(P(1, 0).age, -4);
  EXPECT_EQ(link.liveCount, 2);
  EXPECT_EQ(link.spawnX, 5);
  for (int f = 0; f < 4; ++f) Frame(1);
  EXPECT_EQ(P(1, 0).age, 0);
  EXPECT_EQ(b.liveCount, 0);
  EXPECT_EQ(link.liveCount, 2);
}

TEST_P(ParticleTest, AdditiveTypesComposeThroughTheWorkSurface) {
  Event::Emitter& b = Make(1, 1, 0, 100);
  b.drawType = 20;  // AddFadeDot
  b.red = 0;
  b.blue = 200;
  b.burstInterval = 1000;
  Emitter::Burst(1);
  probe::set(*scene.draw.target, 2, 3, Px(0x000000FF));
  Frame(1);
  EXPECT_EQ(At(2, 3), Px(0x00C600FF));  // blue faded by one age step of 2
}

struct MoveCase {
  const char* name;
  int32_t type;
  int32_t accelY, turnRate, speedMax, speedMin, windX;
  float vx, vy, speed;
  float wantVx, wantVy, wantSpeed;
};

TEST_P(ParticleTest, MotionTypesChangeVelocityAsTheirRulesSay) {
  const MoveCase cases[] = {
      {"none", 0, 10, 0, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},
      {"linear", 1, 10, 0, 0, 0, 0, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},
      {"accel", 2, 10, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f},
      {"steer cut to max", 4, 0, 0, 300, 0, 0, 0.0f, 0.0f, 5.0f, 0.0f, -3.0f, 3.0f},
      {"steer raised to min", 4, 0, 0, 300, 0, 0, 0.0f, 0.0f, -2.0f, 0.0f, 0.0f, 0.0f},
      {"steer pinned", 4, 0, 0, 0, 100, 0, 0.0f, 0.0f, 7.0f, 0.0f, -1.0f, 1.0f},
      {"jitter wind", 5, 0, 0, 0, 0, 50, 0.0f, 0.0f, 0.0f, 0.005f, 0.0f, 0.0f},
  };
  for (const MoveCase& c : cases) {
    Event::Emitter& b = Make(1, 1, 0, 100);
    b.timeScale = 1.0f;
    b.accelY = c.accelY;
    b.turnRate = c.turnRate;
    b.speedMax = c.speedMax;
    b.speedMin = c.speedMin;
    b.windX = c.windX;
    Event::Particle& p = P(1, 0);
    p = Event::Particle{1, 4.0f, 4.0f, 0, 0, c.vx, c.vy, 0.0f, c.speed, 0};
    Particle::ParticleMoveTable[c.type](&b, &p);
    EXPECT_NEAR(p.vx, c.wantVx, 1e-5) << c.name;
    EXPECT_NEAR(p.vy, c.wantVy, 1e-5) << c.name;
    EXPECT_NEAR(p.speed, c.wantSpeed, 1e-5) << c.name;
    EXPECT_NEAR(p.x, c.type == 0 ? 4.0f : 4.0f + c.wantVx, 1e-5) << c.name;
  }
}

TEST_P(ParticleTest, TurnTowardOscillatesAboutATargetStraightAhead) {
  Event::Emitter& b = Make(1, 1, 0, 100);
  b.timeScale = 1.0f;
  b.turnRate = 100;
  b.homingTarget = 2;
  EventEntry& t = RenderScene::E(2);
  t.EventState = Event::State::Active;
  t.EventKind = Event::Kind::Sprite;
  t.body.obj.cXnpos = 4.0f;
  t.body.obj.cYnpos = -100.0f;
  Event::Particle& p = P(1, 0);
  p = Event::Particle{1, 4.0f, 4.0f, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0};
  Particle::MoveTurnToward(&b, &p);
  EXPECT_FLOAT_EQ(p.direction, 1.0f);
  Particle::MoveTurnToward(&b, &p);
  EXPECT_FLOAT_EQ(p.direction, 0.0f);
  t.EventState = Event::State::Stopped;  // no target: the direction stays
  Particle::MoveTurnToward(&b, &p);
  EXPECT_FLOAT_EQ(p.direction, 0.0f);
}

TEST_P(ParticleTest, TileCollisionBouncesOffTheTopOfASolidRow) {
  // 4 x 4 map of 4-pixel cells, row 2 solid.
  const int32_t m = scene.addMap(4, 4, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}, 4, 0, 1);
  Event::Emitter& b = Make(1, 1, 0, 100);
  EventEntry& map = RenderScene::E(2);
  map.EventState = Event::State::Active;
  map.EventKind = Event::Kind::TileMap;
  map.body.obj.b[0] = m;
  b.timeScale = 1.0f;
  b.collisionMap = 2;
  b.solidLow = 1;
  b.solidHigh = 1;
  b.bouncePercent = 50;
  Event::Particle& p = P(1, 0);
  p = Event::Particle{1, 6.0f, 6.0f, 0, 0, 0.0f, 2.0f, 0.0f, 0.0f, 0};
  Particle::MoveAccelCollide(&b, &p);
  EXPECT_FLOAT_EQ(p.y, 2 * 4 - 1 - 0.5f);  // (or1 + 1) x c - y2 - 0.5
  EXPECT_FLOAT_EQ(p.vy, -1.0f);
  EXPECT_EQ(p.age, 1);
  b.collisionKill = 1;
  p = Event::Particle{1, 6.0f, 6.0f, 0, 0, 0.0f, 2.0f, 0.0f, 0.0f, 0};
  Particle::MoveAccelCollide(&b, &p);
  EXPECT_EQ(p.age, -1);
  b.collisionMap = 3;  // not a tile map: only the acceleration
  p = Event::Particle{1, 6.0f, 6.0f, 0, 0, 0.0f, 2.0f, 0.0f, 0.0f, 0};
  Particle::MoveAccelCollide(&b, &p);
  EXPECT_FLOAT_EQ(p.y, 8.0f);
  EXPECT_EQ(p.age, 1);
}

struct DrawCase {
  const char* name;
  int32_t type, trail, age, red, red2;
  int lit;
  int x, y;
  uint32_t colour;  // at (x, y)
};

TEST_P(ParticleTest, DrawPrimitivesPutTheirPixels) {
  const DrawCase cases[] = {
      {"dot", 1, 0, 1, 255, 0, 1, 2, 3, 0x0000FF},
      {"dot wraps", 1, 0, 1, 300, 0, 1, 2, 3, 0x00002C},
      {"dot dying", 1, 0, -1, 255, 0, 0, 2, 3, 0},
      {"dot trail at spawn", 2, 3, 1, 255, 0, 1, 2, 3, 0x0000FF},
      {"fade block", 15, 0, 1, 255, 0, 4, 3, 4, 0x0000FE},
      {"head line trail 0", 5, 0, 1, 255, 0, 4, 5, 3, 0x0000FF},
      {"twinkle", 6, 0, 1, 255, 255, 1, 2, 3, 0x0000FF},
      {"fade plus", 9, 0, 1, 255, 0, 5, 2, 2, 0x0000FE},
      {"cluster stays near", 4, 0, 1, 255, 0, -1, 2, 3, 0x0000FE},
  };
  for (const DrawCase& c : cases) {
    platform::fill(*scene.draw.target, 0);
    Event::Emitter& b = Make(1, 1, c.trail, 255);
    b.drawType = c.type;
    b.red = c.red;
    b.red2 = c.red2;
    b.green2 = 0;
    b.ageStepRed = 1.0f;
    Emitter::Burst(1);
    b.ageStepRed = 1.0f;
    P(1, 0).age = c.age;
    if (c.type == 5) P(1, 0).x = 5.0f;  // the head segment from the head back to point 0
    if (c.type == 6) Random::Seed(2);  // a draw >= 16384 picks the head colour
    DrawOne(1, 0);
    if (c.lit >= 0) {
      EXPECT_EQ(Lit(), c.lit) << c.name;
    }
    if (c.type == 4) {
      EXPECT_LE(Lit(), 5) << c.name;
    }
    if (c.type != 6) {
      EXPECT_EQ(At(c.x, c.y), c.colour == 0 ? 0 : Px(c.colour)) << c.name;
    }
    Event::FreeParticles();
  }
}

TEST_P(ParticleTest, DotTrailGradientRunsFromTheSecondColourToTheHead) {
  Event::Emitter& b = Make(1, 1, 2, 100);
  b.drawType = 2;
  b.red = 120;
  b.red2 = 30;
  Emitter::Burst(1);  // steps 90 / 3 = 30
  EXPECT_FLOAT_EQ(b.trailStepRed, 30.0f);
  for (int j = 0; j < 3; ++j) T(1, 0)[j] = {float(2 + j * 3), 3.0f};  // oldest at x 8
  P(1, 0).x = 1.0f;
  DrawOne(1, 0);
  EXPECT_EQ(At(8, 3), Px(30));
  EXPECT_EQ(At(5, 3), Px(60));
  EXPECT_EQ(At(2, 3), Px(90));
  EXPECT_EQ(At(1, 3), Px(120));
  // Dying with age -1: only the oldest point.
  platform::fill(*scene.draw.target, 0);
  probe::set(*scene.draw.target, 8, 3, 0);
  P(1, 0).age = -1;
  b.red2 = 10;
  DrawOne(1, 0);
  EXPECT_EQ(Lit(), 1);
  EXPECT_EQ(At(8, 3), Px(10));
  // A record trail length rewritten beyond the store stays inside the trail.
  b.trailLength = 1000;
  P(1, 0).age = -900;
  DrawOne(1, 0);
}

TEST_P(ParticleTest, RingDrawsAClosedPolygonAboutTheSpawnPoint) {
  Event::Emitter& b = Make(1, 1, 0, 255);
  b.drawType = 11;
  b.spawnX = 5;
  b.spawnY = 5;
  b.ringSegments = 0;
  Emitter::Burst(1);
  P(1, 0).y = 2.0f;  // radius 3, straight up
  DrawOne(1, 0);
  EXPECT_EQ(Lit(), 0);
  b.ringSegments = 4;
  b.ringSegmentStep = 64;
  DrawOne(1, 0);
  EXPECT_NE(At(5, 2), 0u);  // first vertex in the particle's direction
  EXPECT_GE(Lit(), 8);
  EXPECT_EQ(At(5, 5), 0u);
  for (int x = 0; x < kW; ++x) EXPECT_EQ(At(x, 0), 0u) << x;  // radius 3: nothing beyond it
}

TEST_P(ParticleTest, SkippedFramesDrawNothingButStillAge) {
  Event::Emitter& b = Make(1, 1, 0, 100);
  b.burstInterval = 0;
  ObjDraw::skipDraw = 1;
  Frame(1);
  ObjDraw::skipDraw = 0;
  EXPECT_EQ(Lit(), 0);
  EXPECT_EQ(P(1, 0).age, 2);
  (void)b;
}

TEST_P(ParticleTest, BorrowingEmitterDrawsTheSourceOnlyWhileActive) {
  Event::Emitter& src = Make(1, 2, 0, 100);
  Event::Emitter& b = Make(2, 1, 0, 100);  // makes the arrays of both afresh
  src.burstInterval = 1000;
  Emitter::Burst(1);
  RenderScene::E(1).EventKind = Event::Kind::EmitterPaused;  // holds its particle still
  b.motionType = 11;
  b.sourceEmitter = 1;
  b.red = 0;
  b.green = 255;
  b.burstInterval = 0;  // no timer runs for a borrower
  RenderScene::E(2).EventState = Event::State::Stopped;
  Frame(2);
  EXPECT_EQ(Lit(), 0);
  RenderScene::E(2).EventState = Event::State::Active;
  Frame(2);
  EXPECT_EQ(At(2, 3), Px(0x00FF00));  // the source's particle in the borrower's colour
  EXPECT_EQ(b.liveCount, 0);
  EXPECT_EQ(P(1, 0).age, 1);  // nothing moved or aged
  b.sourceEmitter = 5;        // not an emitter: nothing
  Frame(2);
}

TEST_P(ParticleTest, ScriptMotionCopiesTheParticleThroughTheScratchEntry) {
  Script::BuildCommandTable();
  Event::Emitter& b = Make(1, 1, 0, 100);
  b.motionType = 12;
  b.motionProgram = 4;  // an empty program
  b.burstInterval = 1000;
  b.speed = 100;
  b.direction = 64;
  Emitter::Burst(1);
  ObjectRecord& s = RenderScene::R(Event::ScratchIndex());
  s.b[5] = 9;
  Frame(1);
  EXPECT_EQ(s.b[5], 0);  // cleared once per frame
  EXPECT_EQ(s.cActEvt, 1);
  EXPECT_EQ(s.programEvent, 4);
  EXPECT_EQ(s.cScrCnt, 1);
  EXPECT_EQ(s.cNowFlg, 0);
  EXPECT_EQ(s.cHitX2, 1);
  EXPECT_FLOAT_EQ(P(1, 0).x, 2.0f);  // a program that does nothing leaves it in place
  EXPECT_NEAR(P(1, 0).vx, 1.0f, 1e-5);
  Frame(1);
  EXPECT_EQ(s.cNowFlg, 1);
  EXPECT_EQ(s.cScrCnt, 2);
}

TEST_P(ParticleTest, BrokenSizesInTheRecordStayHarmless) {
  Event::Emitter& b = Make(1, 2, 1, 0);  // lifetime 0
  b.drawType = 14;                       // fade line trail
  b.burstInterval = 0;
  b.burstCount = INT32_MIN;
  b.fanMode = 1;
  b.fanCentred = 1;
  Frame(1);
  b.burstCount = 2;
  Frame(1);
  b.trailLength = -1;  // divides the steps by zero
  b.prepared = 0;
  Frame(1);
  b.trailLength = 50000;  // rewritten past the store
  b.cursor = 99;
  for (int f = 0; f < 3; ++f) Frame(1);
  EXPECT_GE(b.liveCount, 0);
  EXPECT_LE(b.liveCount, 2);
}

TEST_P(ParticleTest, SpriteTypesPlaceAndFadeTheTemplate) {
  Event::Emitter& b = Make(1, 1, 2, 10);
  EventEntry& t = RenderScene::E(3);
  t.EventKind = Event::Kind::Sprite;
  t.body.obj.centerX = 4;
  t.body.obj.centerY = 2;
  t.body.obj.dDrawFn = 0;
  t.body.obj.initSrcX2 = 8;
  b.drawType = 16;
  b.template_ = 3;
  b.alphaFade = 1;
  b.alphaStart = 100;
  b.alphaEnd = 0;
  b.spriteAngleFlags = 1;
  b.direction = 32;
  b.burstInterval = 1000;
  Emitter::Burst(1);  // alpha steps 10 per age
  b.template_ = 0;    // without a template the loop does not run: nothing moves or ages
  Frame(1);
  EXPECT_EQ(P(1, 0).age, 1);
  b.template_ = 3;
  Frame(1);
  EXPECT_EQ(P(1, 0).age, 2);
  EXPECT_FLOAT_EQ(t.body.obj.dXdwpos, 2.0f - 4.0f);
  EXPECT_FLOAT_EQ(t.body.obj.dYdwpos, 3.0f - 2.0f);
  EXPECT_EQ(t.body.obj.dBlend, 90);
  EXPECT_EQ(t.body.obj.dAngle, 32);
  EXPECT_EQ(t.body.obj.dDrawX2, 8);
  EXPECT_EQ(Particle::ParticleDrawTable[0], static_cast<Particle::DrawFn>(Dispatch::NoOp));
}

INSTANTIATE_TEST_SUITE_P(Depths, ParticleTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 4 ? "Bits32" : "Bits16"; });

}  // namespace

namespace {
// A motion that does what a particle's script can do by copying an emitter in from a save: every
// particle array made anew.
void MoveThatRemakesTheArrays(Event::Emitter*, Event::Particle*) { Event::AllocParticles(); }
}  // namespace

TEST_P(ParticleTest, AFrameStopsWhenAParticlesScriptRemakesTheArrays) {
  Event::Emitter& b = Make(1, 4, 2, 50);
  b.burstCount = 3;
  b.burstInterval = 100;
  b.burstTimer = 100;  // the first frame fires
  Frame(1);
  ASSERT_GE(b.liveCount, 2);
  b.motionType = 1;
  const Particle::MoveFn kept = Particle::ParticleMoveTable[1];
  Particle::ParticleMoveTable[1] = MoveThatRemakesTheArrays;
  Frame(1);  // the sanitizer build sees any use of the arrays that were freed
  Particle::ParticleMoveTable[1] = kept;
  EXPECT_EQ(P(1, 0).age, 0);  // the new arrays start empty
}
