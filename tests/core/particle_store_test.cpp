// The emitter view of an entry body, the particle and trail records, and the particle arrays that
// come with the event data and go with the scene.
#include "core/particle_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/program.h"
#include "app/reset.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "gamedata/gamedata.h"
#include "support/fakes.h"
#include "support/scene_loaders_fake.h"

namespace {

enum FieldType { kInt, kFloat, kRef };

struct Field {
  const char* name;
  size_t offset;
  FieldType type;
  bool isFloat;                           // what the record declares
  uint32_t (*bits)(const EventBody& b);  // the field read through the emitter view
};

#define F(name, off, type)                                                       \
  Field {                                                                        \
    #name, off, type, std::is_same_v<decltype(Event::Emitter::name), float>,     \
        [](const EventBody& b) { return std::bit_cast<uint32_t>(b.emitter.name); } \
  }

// The emitter record as the event data and save files lay it out.
const Field kEmitterFields[] = {
    F(particles, 0x000, kRef),
    F(capacity, 0x004, kInt),
    F(trailLength, 0x008, kInt),
    F(lifetime, 0x00C, kInt),
    F(burstCount, 0x010, kInt),
    F(burstInterval, 0x014, kInt),
    F(spawnX, 0x018, kInt),
    F(spawnY, 0x01C, kInt),
    F(spawnRangeX, 0x020, kInt),
    F(spawnOffsetX, 0x024, kInt),
    F(spawnRangeY, 0x028, kInt),
    F(spawnOffsetY, 0x02C, kInt),
    F(direction, 0x030, kInt),
    F(directionRange, 0x034, kInt),
    F(directionOffset, 0x038, kInt),
    F(speed, 0x03C, kInt),
    F(speedRange, 0x040, kInt),
    F(speedOffset, 0x044, kInt),
    F(homeStepX, 0x048, kInt),
    F(homeStepY, 0x04C, kInt),
    F(red, 0x050, kInt),
    F(green, 0x054, kInt),
    F(blue, 0x058, kInt),
    F(reserved1, 0x05C, kInt),
    F(reserved2, 0x060, kInt),
    F(red2, 0x064, kInt),
    F(green2, 0x068, kInt),
    F(blue2, 0x06C, kInt),
    F(turnRate, 0x070, kInt),
    F(speedChange, 0x074, kInt),
    F(jitterRangeX, 0x078, kInt),
    F(jitterOffsetX, 0x07C, kInt),
    F(jitterRangeY, 0x080, kInt),
    F(jitterOffsetY, 0x084, kInt),
    F(windRangeX, 0x088, kInt),
    F(windOffsetX, 0x08C, kInt),
    F(windRangeY, 0x090, kInt),
    F(windOffsetY, 0x094, kInt),
    F(timeScalePercent, 0x098, kInt),
    F(accelY, 0x09C, kInt),
    F(accelX, 0x0A0, kInt),
    F(ringSegments, 0x0A4, kInt),
    F(ringSegmentStep, 0x0A8, kInt),
    F(motionType, 0x0AC, kInt),
    F(drawType, 0x0B0, kInt),
    F(anchor, 0x0B4, kInt),
    F(homingTarget, 0x0B8, kInt),
    F(burstTimer, 0x0BC, kInt),
    F(oneShot, 0x0C0, kInt),
    F(liveCount, 0x0C4, kInt),
    F(blinkMode, 0x0C8, kInt),
    F(trailStepRed, 0x0CC, kFloat),
    F(trailStepGreen, 0x0D0, kFloat),
    F(trailStepBlue, 0x0D4, kFloat),
    F(drawOffsetX, 0x0D8, kInt),
    F(drawOffsetY, 0x0DC, kInt),
    F(timeScale, 0x0E0, kFloat),
    F(windX, 0x0E4, kInt),
    F(windY, 0x0E8, kInt),
    F(ageStepRed, 0x0EC, kFloat),
    F(ageStepGreen, 0x0F0, kFloat),
    F(ageStepBlue, 0x0F4, kFloat),
    F(template_, 0x0F8, kInt),
    F(ringSpawn, 0x0FC, kInt),
    F(ringRadiusMax, 0x100, kInt),
    F(ringRadiusMin, 0x104, kInt),
    F(ringAngle, 0x108, kInt),
    F(ringAngleStep, 0x10C, kInt),
    F(ringAngleStepEach, 0x110, kInt),
    F(ringAngleRange, 0x114, kInt),
    F(ringAngleOffset, 0x118, kInt),
    F(fanStep, 0x11C, kInt),
    F(fanMode, 0x120, kInt),
    F(collisionMap, 0x124, kInt),
    F(solidLow, 0x128, kInt),
    F(solidHigh, 0x12C, kInt),
    F(bouncePercent, 0x130, kInt),
    F(collisionKill, 0x134, kInt),
    F(sourceEmitter, 0x138, kInt),
    F(useClip, 0x13C, kInt),
    F(clipX1, 0x140, kInt),
    F(clipY1, 0x144, kInt),
    F(clipX2, 0x148, kInt),
    F(clipY2, 0x14C, kInt),
    F(prepared, 0x150, kInt),
    F(workClipX1, 0x154, kInt),
    F(workClipY1, 0x158, kInt),
    F(workClipX2, 0x15C, kInt),
    F(workClipY2, 0x160, kInt),
    F(spriteAngleFlags, 0x164, kInt),
    F(radial, 0x168, kInt),
    F(motionProgram, 0x16C, kInt),
    F(alphaFade, 0x170, kInt),
    F(alphaStart, 0x174, kInt),
    F(alphaEnd, 0x178, kInt),
    F(trailStepAlpha, 0x17C, kFloat),
    F(ageStepAlpha, 0x180, kFloat),
    F(windLimitX, 0x184, kInt),
    F(windLimitY, 0x188, kInt),
    F(minFilterLinear, 0x18C, kInt),
    F(magFilterLinear, 0x190, kInt),
    F(fanCentred, 0x194, kInt),
    F(ringCentred, 0x198, kInt),
    F(cullOutside, 0x19C, kInt),
    F(cullMargin, 0x1A0, kInt),
    F(speedMax, 0x1A4, kInt),
    F(speedMin, 0x1A8, kInt),
    F(speedStep, 0x1AC, kInt),
    F(fanPreStep, 0x1B0, kInt),
    F(aimTarget, 0x1B4, kInt),
    F(anchorCompensate, 0x1B8, kInt),
    F(spawnLink, 0x1BC, kInt),
    F(spawnLinkBurst, 0x1C0, kInt),
    F(spawnLinkFlags, 0x1C4, kInt),
    F(expireLink, 0x1C8, kInt),
    F(expireLinkBurst, 0x1CC, kInt),
    F(expireLinkFlags, 0x1D0, kInt),
    F(cursor, 0x1D4, kInt),
    F(prevDrawOffsetX, 0x1D8, kInt),
    F(prevDrawOffsetY, 0x1DC, kInt),
    F(zoomFade, 0x1E0, kInt),
    F(zoomStart, 0x1E4, kInt),
    F(zoomEnd, 0x1E8, kInt),
    F(trailStepZoom, 0x1EC, kFloat),
    F(ageStepZoom, 0x1F0, kFloat),
    F(spinRate, 0x1F4, kInt),
};
#undef F

// Every body word a different bit pattern, so a field read from the wrong place shows which.
EventBody PatternBody() {
  EventBody b;
  for (int k = 0; k < Event::BodySize / 4; ++k) b.words[k] = static_cast<int32_t>(0x5A000000u | (k * 0x10101u));
  return b;
}
uint32_t WordAt(const EventBody& b, size_t offset) {
  uint32_t w;
  std::memcpy(&w, b.bytes + offset, 4);
  return w;
}

}  // namespace

TEST(EmitterRecord, EveryFieldReadsItsOwnFileWordWithItsType) {
  const EventBody body = PatternBody();
  size_t next = 0;
  for (const Field& f : kEmitterFields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.offset, next) << "the file's fields follow one another without a gap";
    EXPECT_EQ(f.bits(body), WordAt(body, f.offset));
    EXPECT_EQ(f.isFloat, f.type == kFloat);
    next = f.offset + 4;
  }
  EXPECT_EQ(next, 0x1F8u);
  // The rest of the body is carried as it stands.
  EXPECT_EQ(offsetof(Event::Emitter, rest), 0x1F8u);
  EXPECT_EQ(sizeof(body.emitter.rest), size_t{Event::BodySize} - 0x1F8);
  EXPECT_EQ(std::memcmp(body.emitter.rest, body.bytes + 0x1F8, sizeof(body.emitter.rest)), 0);
}

TEST(EmitterRecord, ParticleAndTrailPointAreTheSaveFileLayouts) {
  // A particle written into a save file byte for byte: age, x, y, the two homing copies, vx, vy,
  // direction, speed, and the 4-byte place of the trail reference.
  uint8_t bytes[40];
  const int32_t ints[] = {7, 0, 0, -3, 4, 0, 0, 0, 0, 0x11223344};
  const float floats[] = {0, 1.5f, -2.25f, 0, 0, 0.5f, -0.75f, 64.5f, 3.0f, 0};
  for (int k = 0; k < 10; ++k) {
    const bool isFloat = k == 1 || k == 2 || (k >= 5 && k <= 8);
    const uint32_t w = isFloat ? std::bit_cast<uint32_t>(floats[k]) : static_cast<uint32_t>(ints[k]);
    std::memcpy(bytes + 4 * k, &w, 4);
  }
  Event::Particle p;
  std::memcpy(&p, bytes, sizeof p);
  EXPECT_EQ(p.age, 7);
  EXPECT_EQ(p.x, 1.5f);
  EXPECT_EQ(p.y, -2.25f);
  EXPECT_EQ(p.homeStepX, -3);
  EXPECT_EQ(p.homeStepY, 4);
  EXPECT_EQ(p.vx, 0.5f);
  EXPECT_EQ(p.vy, -0.75f);
  EXPECT_EQ(p.direction, 64.5f);
  EXPECT_EQ(p.speed, 3.0f);
  EXPECT_EQ(p.trail, 0x11223344u);
  const float xy[2] = {10.5f, -4.0f};
  Event::TrailPoint t;
  std::memcpy(&t, xy, sizeof t);
  EXPECT_EQ(t.x, 10.5f);
  EXPECT_EQ(t.y, -4.0f);
}

namespace {

class ParticleStore : public ::testing::Test {
 protected:
  static constexpr int32_t kEvents = 10;
  void SetUp() override { ASSERT_TRUE(Event::AllocateTable(kEvents)); }
  void TearDown() override {
    Event::FreeParticles();
    Event::ReleaseTable();
  }
  static EventEntry& E(int32_t i) { return Event::EventTable[i]; }
  static void Emitter(int32_t i, int32_t capacity, int32_t trailLength, int32_t kind = Event::Kind::Emitter) {
    E(i).EventKind = kind;
    E(i).EventState = 400;
    E(i).body.emitter.capacity = capacity;
    E(i).body.emitter.trailLength = trailLength;
  }
  // Writes every particle and trail point of entry i (the sanitizer sees any overrun) and checks
  // that the arrays start free.
  static void Touch(int32_t i) {
    const Event::ParticleArrays& a = Event::ParticlesOf(i);
    for (int32_t k = 0; k < a.capacity; ++k) {
      EXPECT_EQ(a.Slot(k)->age, 0);
      a.Slot(k)->age = k + 1;
      for (int32_t j = 0; j < a.trailPoints; ++j) a.Trail(k)[j] = Event::TrailPoint{float(k), float(j)};
    }
  }
};

}  // namespace

TEST_F(ParticleStore, EachEmitterGetsItsArraysAndTrails) {
  struct Case {
    int32_t index, kind, capacity, trailLength;
    int32_t wantCapacity, wantPoints;
  };
  const Case cases[] = {
      {0, Event::Kind::Emitter, 3, 2, 3, 3},
      {1, Event::Kind::EmitterPaused, 2, 0, 2, 1},  // paused emitters own arrays too; one point each
      {2, Event::Kind::Emitter, 0, 5, 0, 1},        // capacity 0: no storage
      {3, Event::Kind::Sprite, 4, 4, 0, 1},         // not an emitter, whatever its words say
      {4, Event::Kind::Emitter, -5, 2, 0, 1},       // negative capacity from the data: none
      {5, Event::Kind::Emitter, 2, -7, 2, 1},       // negative trail length: the head point only
      {6, Event::Kind::Emitter, 0x7FFFFFFF, 0, 0, 1},  // more than any scene may hold: none
      {7, Event::Kind::Emitter, 1, 0x7FFFFFFF, 0, 1},  // a trail beyond the budget: none
      {8, Event::Kind::Emitter, 1000, 15, 1000, 16},   // still served after the refusals
  };
  for (const Case& c : cases) Emitter(c.index, c.capacity, c.trailLength, c.kind);
  Emitter(kEvents, 4, 1);  // the scratch entry is never an emitter with arrays
  E(0).body.emitter.particles = 0xDEADBEEF;
  E(0).body.emitter.liveCount = 9;
  const EventEntry before = E(0);

  Event::AllocParticles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const Event::ParticleArrays& a = Event::ParticlesOf(c.index);
    EXPECT_EQ(a.capacity, c.wantCapacity);
    EXPECT_EQ(a.trailPoints, c.wantPoints);
    EXPECT_EQ(&Event::ParticlesOf(E(c.index).body.emitter), &a);
    Touch(c.index);
  }
  EXPECT_EQ(Event::ParticlesOf(kEvents).capacity, 0);
  EXPECT_EQ(Event::ParticlesOf(-1).capacity, 0);
  EXPECT_EQ(Event::ParticlesOf(1 << 30).capacity, 0);
  Event::Emitter outside{};
  EXPECT_EQ(Event::ParticlesOf(outside).capacity, 0);
  const auto* inside = reinterpret_cast<const Event::Emitter*>(E(0).body.bytes + 4);  // not a body start
  EXPECT_EQ(Event::ParticlesOf(*inside).capacity, 0);
  // The record keeps its stored bytes: no reference is written into it.
  EXPECT_EQ(std::memcmp(&E(0), &before, sizeof before), 0);
  // Trails do not overlap: particle 1's points are still its own after particle 2's were written.
  EXPECT_EQ(Event::ParticlesOf(0).Trail(1)[2].x, 1.0f);
  EXPECT_EQ(Event::ParticlesOf(0).Trail(1)[2].y, 2.0f);
}

TEST_F(ParticleStore, AllocatingAgainFreesEveryParticleAndKeepsTheRecord) {
  Emitter(2, 4, 3);
  Event::AllocParticles();
  Touch(2);
  E(2).body.emitter.liveCount = 4;
  E(2).body.emitter.cursor = 3;
  // A pause between the two keeps the arrays: both go by the kind at the moment.
  E(2).EventKind = Event::Kind::EmitterPaused;
  Event::AllocParticles();
  const Event::ParticleArrays& a = Event::ParticlesOf(2);
  ASSERT_EQ(a.capacity, 4);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(a.Slot(k)->age, 0);
  EXPECT_EQ(E(2).body.emitter.liveCount, 4);
  EXPECT_EQ(E(2).body.emitter.cursor, 3);

  // A record whose capacity a script overwrote keeps the size its arrays were made with.
  E(2).body.emitter.capacity = 1000;
  EXPECT_EQ(Event::ParticlesOf(2).capacity, 4);

  Event::FreeParticles();
  EXPECT_EQ(Event::ParticlesOf(2).capacity, 0);
  Event::FreeParticles();  // twice is harmless
}

namespace {

class ParticleSceneLoad : public ::testing::Test {
 protected:
  // The engine's own connections, as the start-up makes them; every hook goes again after.
  void SetUp() override {
    App::ResetAll();
    media.emplace();
    App::ConnectEngine();
  }
  void TearDown() override {
    App::ResetAll();
    media.reset();
  }
  Scene::LoadFrameResult Load(int32_t scene) {
    Engine::sScene = scene;
    Engine::sceneLoadPending = 1;
    for (int k = 0; k < 100; ++k) {
      const Scene::LoadFrameResult r = Scene::LoadFrame();
      if (r != Scene::LoadFrameResult::Loading) return r;
    }
    return Scene::LoadFrameResult::Loading;
  }

  platform::ScopedServices services;
  std::optional<fakes::RecordingLoaders> media;
};

}  // namespace

TEST_F(ParticleSceneLoad, ArraysComeWithTheEventDataAndGoWithTheScene) {
  EXPECT_EQ(Scene::engineHooks.allocParticles, &Event::AllocParticles);
  EXPECT_EQ(Scene::engineHooks.freeParticles, &Event::FreeParticles);
  gamedata::SceneFile s;
  s.add(1, gamedata::kEventFile, "ev1.dat").add(2, gamedata::kEventFile, "ev2.dat");
  services.files.put("scene.scn", gamedata::writeSceneFile(s));
  Scene::ReadSceneFile("scene.scn");
  gamedata::EventFile one;
  one.entry(0).kind = gamedata::kSprite;
  one.entry(0).state = gamedata::kActive;
  gamedata::EventEntry& emitter = one.entry(1);
  emitter.kind = gamedata::kEmitter;
  emitter.state = gamedata::kActive;
  emitter.setWord(0x000, 0x12345678).setWord(0x004, 6).setWord(0x008, 2).setWord(0x0C4, 3);
  one.entry(2).kind = gamedata::kPausedEmitter;
  one.entry(2).state = gamedata::kStopped;
  one.entry(2).setWord(0x004, 1);
  services.files.put("ev1.dat", gamedata::writeEventFile(one));
  gamedata::EventFile two;
  two.entry(1).kind = gamedata::kSprite;  // the same index, no longer an emitter
  services.files.put("ev2.dat", gamedata::writeEventFile(two));

  ASSERT_EQ(Load(1), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(Event::ParticlesOf(1).capacity, 6);
  EXPECT_EQ(Event::ParticlesOf(1).trailPoints, 3);
  EXPECT_EQ(Event::ParticlesOf(2).capacity, 1);
  EXPECT_EQ(Event::ParticlesOf(0).capacity, 0);
  // The file's words stand as they were read: the meaningless reference and the live count.
  EXPECT_EQ(static_cast<uint32_t>(Event::EventTable[1].body.emitter.particles), 0x12345678u);
  EXPECT_EQ(Event::EventTable[1].body.emitter.liveCount, 3);
  Event::ParticlesOf(1).Slot(5)->age = 1;

  ASSERT_EQ(Load(2), Scene::LoadFrameResult::Complete);
  EXPECT_EQ(Event::ParticlesOf(1).capacity, 0);
  EXPECT_EQ(Event::ParticlesOf(2).capacity, 0);
  Scene::Release();
  EXPECT_EQ(Event::ParticlesOf(1).capacity, 0);
}
