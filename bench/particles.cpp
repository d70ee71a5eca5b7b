// Particle emitters per frame at 640 x 480, 32 bits: one emitter keeping 10,000 particles alive (100
// born and 100 expiring a frame, each with a dot trail), and ten additive emitters of 1,000 particles
// each spread over the screen. Every frame moves, draws and ages every particle.
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <cstdint>

#include "core/angles.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "render/emitter.h"
#include "render/particle_draw.h"
#include "render/particle_motion.h"
#include "render/render_state.h"
#include "support/fakes.h"
#include "support/render_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Particles {
  platform::ScopedServices services;
  probe::RenderScene scene{platform::kFormatX8R8G8B8, kWidth, kHeight, 16};
  int32_t emitters = 0;

  // `count` emitters of `capacity` particles drawn as `drawType`, their spawn points spread over the
  // screen; each bursts every frame so that `capacity` particles stay alive.
  Particles(int32_t count, int32_t capacity, int32_t drawType) : emitters(count) {
    Engine::use32BitColor = 1;
    ObjDraw::skipDraw = 0;
    Angle::BuildAllTables();
    Particle::BuildMoveTable();
    Particle::BuildDrawTable32();
    Random::Seed(7);
    constexpr int32_t kLifetime = 100;
    for (int32_t n = 1; n <= count; ++n) {
      EventEntry& e = probe::RenderScene::E(n);
      e.EventState = Event::State::Active;
      e.EventKind = 15;
      Event::Emitter& b = e.body.emitter;
      b.capacity = capacity;
      b.trailLength = 3;
      b.lifetime = kLifetime;
      b.burstCount = capacity / kLifetime;
      b.burstInterval = 0;
      b.spawnX = kWidth * (2 * ((n - 1) % 5) + 1) / 10;
      b.spawnY = kHeight * (2 * ((n - 1) / 5) + 1) / 4;
      b.spawnRangeX = b.spawnRangeY = 40;
      b.spawnOffsetX = b.spawnOffsetY = 20;
      b.directionRange = Angle::angleUnits;
      b.speed = 150;
      b.speedRange = 200;
      b.speedOffset = 100;
      b.timeScalePercent = 100;
      b.motionType = 2;  // accelerated: a little gravity
      b.accelY = 2;
      b.drawType = drawType;
      b.red = 200;
      b.green = 120;
      b.blue = 40;
      b.red2 = 40;
      b.green2 = 20;
      b.blue2 = 10;
    }
    Event::AllocParticles();
    // Into the steady state: every particle of the arrays alive.
    for (int32_t f = 0; f < kLifetime + 4; ++f) frame();
  }
  ~Particles() {
    Event::FreeParticles();
    Engine::use32BitColor = 0;
  }
  void frame() {
    for (int32_t n = 1; n <= emitters; ++n) Emitter::Update(n);
  }
};

void Run(benchmark::State& state, int32_t count, int32_t capacity, int32_t drawType) {
  Particles p(count, capacity, drawType);
  for (auto _ : state) {
    p.frame();
    benchmark::DoNotOptimize(p.scene.draw.target->data());
  }
  int64_t live = 0;
  for (int32_t n = 1; n <= count; ++n) live += probe::RenderScene::E(n).body.emitter.liveCount;
  state.counters["live"] = static_cast<double>(live);
}

// 10,000 particles in one emitter, each a dot with a trail of three.
void OneEmitterOf10000(benchmark::State& s) { Run(s, 1, 10000, 2); }
// Ten emitters of 1,000 additive particles, each a dot with an additive trail.
void TenAdditiveEmittersOf1000(benchmark::State& s) { Run(s, 10, 1000, 23); }

BENCHMARK(OneEmitterOf10000)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(TenAdditiveEmittersOf1000)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
