// The object pass with its drawing, per frame, at 640 x 480: 2,000 top-level sprites in a mix of draw
// types (keyed, alpha, additive, rotated and zoomed, stretched) over a 256 x 256-cell tile map that
// scrolls, at 16 and 32 bits. A frame has 16.7 ms; the pass should take well under a quarter of it.
// The whole pass also runs with the sound on: the mixer's full load (70 sounds x 10 copies and 4
// streams, resampled) mixed on its own thread in real time, as the device's thread mixes it beside the
// frames. slowest_ms is the slowest frame of the run and p99_ms the 99th percentile, to compare with
// the sound off.
#include <benchmark/benchmark.h>

#include "bench_frames.h"
#include "mixer_load.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/object_pass.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/random.h"
#include "render/draw_types.h"
#include "support/fakes.h"
#include "support/render_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSprites = 2000;

// A 32 x 32 sprite: a filled disc of varied colour, raw 0 (and the key) outside it.
std::unique_ptr<platform::Surface> Ball(const platform::PixelFormat& f) {
  auto s = platform::Surface::create(32, 32, f);
  platform::SurfaceLock l;
  s->lock(l);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 16, dy = y - 16;
      const uint32_t c = dx * dx + dy * dy < 15 * 15 ? platform::colorToPixel(f, 0x004080FFu + x * 0x010203u) : 0;
      uint8_t* p = l.bits + y * l.pitch + x * static_cast<int>(f.bytesPerPixel);
      if (f.bytesPerPixel == 2) {
        const uint16_t v = static_cast<uint16_t>(c);
        std::memcpy(p, &v, 2);
      } else {
        std::memcpy(p, &c, 4);
      }
    }
  s->unlock();
  s->setColorKey(0);
  return s;
}

// 8 x 8 tiles of 32 pixels, every tile a different flat colour.
std::unique_ptr<platform::Surface> Tileset(const platform::PixelFormat& f) {
  auto s = platform::Surface::create(256, 256, f);
  for (int t = 0; t < 64; ++t)
    platform::fill(*s, platform::Rect{(t % 8) * 32, (t / 8) * 32, (t % 8) * 32 + 32, (t / 8) * 32 + 32},
                   platform::colorToPixel(f, 0x00102030u * static_cast<uint32_t>(t + 1)));
  s->setColorKey(platform::colorToPixel(f, 0x00102030u));
  return s;
}

struct Frame {
  platform::ScopedServices services;
  probe::RenderScene scene;

  explicit Frame(const platform::PixelFormat& f, bool sprites, bool map, int32_t onlyType = -1, bool layered = false)
      : scene(f, kWidth, kHeight, kSprites + 2) {
    auto ball = Ball(f);
    const int32_t ballImage = scene.addImage(*ball);
    auto tiles = Tileset(f);
    const int32_t tileImage = scene.addImage(*tiles);
    Random::Seed(1);
    std::vector<uint8_t> cells(256 * 256);
    for (uint8_t& c : cells) c = static_cast<uint8_t>(Random::Next() % 64);
    const int32_t mapIndex = scene.addMap(256, 256, cells, 32, tileImage, 8);

    Event::topCount = kSprites + 1;
    if (map) {
      EventEntry& e = probe::RenderScene::E(0);
      e.EventState = Event::State::Active;
      e.EventKind = Event::Kind::TileMap;
      e.body.obj.motionMode = probe::RenderScene::kPausedMode;
      e.body.obj.b[0] = mapIndex;
      e.body.obj.dDrawFn = 0;
    }
    if (!sprites) return;
    // Keyed 40 %, alpha 15 %, additive 15 %, rotated and zoomed 15 %, stretched 15 %.
    const int32_t types[20] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 21, 20, 21, 7, 7, 7, 2, 2, 2};
    for (int i = 1; i <= kSprites; ++i) {
      const float x = static_cast<float>(Random::Next() % (kWidth + 32)) - 32.0f;
      const float y = static_cast<float>(Random::Next() % (kHeight + 32)) - 32.0f;
      ObjectRecord& r =
          probe::RenderScene::Sprite(i, ballImage, onlyType >= 0 ? onlyType : types[i % 20], x, y, 32, 32);
      r.dBlend = 60;
      r.dAngle = static_cast<int32_t>(Random::Next() % 256);
      r.dZoom = 50.0f + static_cast<float>(Random::Next() % 50);
      r.dSXsiz = 48;
      r.dSYsiz = 40;
      r.cZnpos = static_cast<float>(Random::Next() % 64);
    }
    if (!layered) return;
    // The sprites as the children of one depth-sorted layer at the top level.
    Event::childFirst = 1;
    Event::childCount = kSprites;
    EventEntry& l = probe::RenderScene::E(kSprites + 1);
    l.EventState = Event::State::Active;
    l.EventKind = Event::Kind::LayerZ;
    l.body.obj.motionMode = probe::RenderScene::kPausedMode;
    l.body.obj.dLayer = 1;
    l.body.obj.dZoom = 100.0f;
    for (int i = 1; i <= kSprites; ++i) probe::RenderScene::R(i).dLayer = 1;
    Event::topCount = kSprites + 2;
  }
};

void Run(benchmark::State& state, const platform::PixelFormat& f, bool sprites, bool map, int32_t onlyType = -1,
         bool layered = false, bool sound = false) {
  Frame frame(f, sprites, map, onlyType, layered);
  std::optional<bench::MixerBeside> mixer;
  if (sound) {
    mixer.emplace();
    while (mixer->periods() == 0) std::this_thread::yield();
  }
  ObjectRecord& mapEvent = probe::RenderScene::R(0);
  std::vector<std::chrono::steady_clock::duration> frames;
  frames.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    mapEvent.cXnpos += 1.25f;
    mapEvent.cYnpos += 0.75f;
    if (mapEvent.cXnpos > 7000.0f) mapEvent.cXnpos = mapEvent.cYnpos = 0.0f;
    Event::FramePass();
    benchmark::DoNotOptimize(frame.scene.draw.target->data());
    frames.push_back(std::chrono::steady_clock::now() - start);
  }
  // The slowest frame, and the one that 99 % of the frames are not slower than (the machine's other
  // work shows in the slowest alone).
  std::sort(frames.begin(), frames.end());
  auto ms = [](std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  state.counters["slowest_ms"] = ms(frames.back());
  state.counters["p99_ms"] = ms(frames[frames.size() * 99 / 100]);
  if (mixer) state.counters["mixer_periods"] = static_cast<double>(mixer->periods());  // 43 a second in time
}

void BM_WholePass16(benchmark::State& s) { Run(s, platform::kFormat565, true, true); }
void BM_WholePass32(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, true, true); }
void BM_SpritesOnly16(benchmark::State& s) { Run(s, platform::kFormat565, true, false); }
void BM_SpritesOnly32(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, true, false); }
void BM_TileMapOnly16(benchmark::State& s) { Run(s, platform::kFormat565, false, true); }
void BM_TileMapOnly32(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, false, true); }

// The whole pass with the mixer running beside it.
void BM_WholePass16Sound(benchmark::State& s) { Run(s, platform::kFormat565, true, true, -1, false, true); }
void BM_WholePass32Sound(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, true, true, -1, false, true); }

// The same scene with the sprites drawn by a depth-sorted layer.
void BM_SortedLayer16(benchmark::State& s) { Run(s, platform::kFormat565, true, true, -1, true); }
void BM_SortedLayer32(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, true, true, -1, true); }

// 2,000 sprites all of one draw type, to see where a frame's time goes.
void BM_OneType16(benchmark::State& s) { Run(s, platform::kFormat565, true, false, static_cast<int32_t>(s.range(0))); }
void BM_OneType32(benchmark::State& s) {
  Run(s, platform::kFormatX8R8G8B8, true, false, static_cast<int32_t>(s.range(0)));
}

BENCHMARK(BM_WholePass16)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePass32)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePass16Sound)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePass32Sound)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedLayer16)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedLayer32)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesOnly16)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesOnly32)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMapOnly16)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileMapOnly32)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneType16)->Apply(bench::FixedFrames)->Arg(0)->Arg(2)->Arg(4)->Arg(7)->Arg(20)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneType32)->Apply(bench::FixedFrames)->Arg(0)->Arg(2)->Arg(4)->Arg(7)->Arg(20)->Arg(21)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
