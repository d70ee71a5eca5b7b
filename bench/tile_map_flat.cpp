// A tile map in the 3D modes at 640 x 480, per frame, through the map event's update and
// TileMaps::DrawFlat onto the 3D device: a 256 x 256-cell map of 32-pixel tiles from a 256 x 256
// tileset texture whose tiles are half transparent, scrolling, alpha-blended (mode 4) at 100 % with
// point filters: 21 x 16 quads cover the screen. Also zoomed to 50 % with linear filters (four times the
// quads, a quarter of the pixels each), and added (mode 5). At 16 bits (5-6-5 back buffer, A1R5G5B5
// texture) and 32 bits (X8R8G8B8, A8R8G8B8).
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/random.h"
#include "core/scene_tables.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "media/draw/sprites.h"
#include "render/tile_map.h"
#include "support/fakes.h"
#include "support/render_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kTileset = 256;
constexpr int32_t kTextureSlot = 100;

struct Frame {
  platform::ScopedServices services;
  probe::RenderScene scene;

  Frame(const platform::PixelFormat& f, int32_t mode, float zoom, bool linear) : scene(f, kWidth, kHeight, 4) {
    el4D::device = {};
    el4D::Init();
    Engine::s3DFlg = 1;
    ObjDraw::device3D = ObjDraw::Device3D{el4D::SetViewport, el4D::SetTextureFilter};
    TileMaps::BuildDrawTable();

    // 64 tiles of 32 x 32, each a colour ramp in a checker of 8-pixel squares, every other square clear.
    const platform::PixelFormat& tf = el4D::device.textureFormats[el4D::device.textureFormatIndex];
    auto texture = platform::Surface::create(kTileset, kTileset, tf);
    for (int y = 0; y < kTileset; ++y)
      for (int x = 0; x < kTileset; ++x)
        probe::set(*texture, x, y,
                   platform::argbToPixel(tf, ((x ^ y) & 8) ? 0u : 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80u));
    scene.draw.put(kTextureSlot, std::move(texture), "tiles");
    elDraw::SpriteImageWidth[kTextureSlot] = elDraw::SpriteImageHeight[kTextureSlot] = kTileset;

    auto tileImage = platform::Surface::create(kTileset, kTileset, f);
    const int32_t image = scene.addImage(*tileImage);
    Random::Seed(1);
    std::vector<uint8_t> cells(256 * 256);
    for (uint8_t& c : cells) c = static_cast<uint8_t>(1 + Random::Next() % 63);
    const int32_t map = scene.addMap(256, 256, cells, 32, image, 8);

    EventEntry& e = probe::RenderScene::E(0);
    e.EventState = Event::State::Active;
    e.EventKind = Event::Kind::TileMap;
    ObjectRecord& t = e.body.obj;
    t.motionMode = probe::RenderScene::kPausedMode;
    t.b[0] = map;
    t.dDrawFn = mode;
    t.dBlend = 100;
    t.dZoom = zoom;
    t.dTilXSp = t.dTilYSp = linear ? 1 : 0;
    t.centerX = kWidth / 2;
    t.centerY = kHeight / 2;
    Scene::EventFlatTable.assign(4, 0);
    Scene::EventFlatTable[0] = el4D::Flat::Load(kTextureSlot);
  }
  ~Frame() {
    Scene::EventFlatTable.clear();
    el4D::Release();
    el4D::device = {};
    ObjDraw::device3D = ObjDraw::Device3D{};
    Engine::s3DFlg = 0;
  }
};

void Run(benchmark::State& state, const platform::PixelFormat& f, int32_t mode, float zoom, bool linear) {
  Frame frame(f, mode, zoom, linear);
  ObjectRecord& t = probe::RenderScene::R(0);
  for (auto _ : state) {
    t.cXnpos += 1.25f;
    t.cYnpos += 0.75f;
    if (t.cXnpos > 7000.0f) t.cXnpos = t.cYnpos = 0.0f;
    TileMaps::Update(0);
    benchmark::DoNotOptimize(frame.scene.draw.target->data());
  }
}

void BM_FlatMap16(benchmark::State& s) { Run(s, platform::kFormat565, 4, 100.0f, false); }
void BM_FlatMap32(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, 4, 100.0f, false); }
void BM_FlatMapZoomed16(benchmark::State& s) { Run(s, platform::kFormat565, 4, 50.0f, true); }
void BM_FlatMapZoomed32(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, 4, 50.0f, true); }
void BM_FlatMapAdd16(benchmark::State& s) { Run(s, platform::kFormat565, 5, 100.0f, false); }
void BM_FlatMapAdd32(benchmark::State& s) { Run(s, platform::kFormatX8R8G8B8, 5, 100.0f, false); }

BENCHMARK(BM_FlatMap16)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatMap32)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatMapZoomed16)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatMapZoomed32)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatMapAdd16)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatMapAdd32)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
