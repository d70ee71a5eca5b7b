// The 3D device's rasteriser at 640 x 480, one draw per quad as the engine's flats make them:
// - Sprites: 2,000 quads of a 64 x 64 texture per frame, each turned by its own angle, zoomed by 50 % to
//   150 % (8.9 million pixels a frame on average), alpha-blended at 30 % to 100 %, point-sampled as the
//   object pass sets the filters (and once bilinear for comparison).
// - Tile map: 20 x 15 tiles of 32 x 32 from a 256 x 256 tileset, covering the screen, alpha-blended at
//   100 %, point-sampled.
// Each at 32 bits (A8R8G8B8 textures) and 16 bits (5-6-5 target, A1R5G5B5 textures).
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/raster.h"
#include "platform/raster_spans.h"
#include "platform/surface.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480, kSide = 64, kSprites = 2000;
constexpr int kTile = 32, kTileset = 256;
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

uint32_t nextRandom(uint32_t& seed) {
  seed = seed * 214013u + 2531011u;
  return (seed >> 16) & 0x7FFF;
}

struct Quad {
  platform::ScreenVertex v[4];
};

// The corners of a w x h quad at (x, y) turned by angle about its centre, with the texture rectangle
// (sx1, sy1)-(sx2, sy2) of an iw x ih picture, as the engine's flats place them.
Quad placeQuad(float x, float y, float angle, float w, float h, float sx1, float sy1, float sx2, float sy2, float iw,
               float ih, uint32_t diffuse) {
  const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh, c = std::cos(angle), s = std::sin(angle);
  const float uL = (sx1 + 0.5f) / (iw + 0.5f), uR = (sx2 + 0.5f) / (iw + 0.5f);
  const float vT = (sy1 + 0.5f) / (ih + 0.5f), vB = (sy2 + 0.5f) / (ih + 0.5f);
  const float dx[4] = {-hw, -hw, hw, hw}, dy[4] = {hh, -hh, hh, -hh};
  const float us[4] = {uL, uL, uR, uR}, vs[4] = {vB, vT, vB, vT};
  Quad q;
  for (int i = 0; i < 4; ++i) {
    platform::ScreenVertex& v = q.v[i];
    v.x = cx + dx[i] * c - dy[i] * s;
    v.y = cy + dx[i] * s + dy[i] * c;
    v.rhw = 0.99f;
    v.diffuse = diffuse;
    v.u = us[i];
    v.v = vs[i];
  }
  return q;
}

// A w x h texture of format f whose texel (x, y) is argbAt(x, y).
template <class ArgbAt>
std::unique_ptr<platform::Surface> paintTexture(const platform::PixelFormat& f, int w, int h, ArgbAt argbAt) {
  auto t = platform::Surface::createTexture(w, h, f);
  platform::SurfaceLock l;
  t->lock(l);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t raw = platform::argbToPixel(f, argbAt(x, y));
      if (f.bytesPerPixel == 2)
        reinterpret_cast<uint16_t*>(l.bits + y * l.pitch)[x] = static_cast<uint16_t>(raw);
      else
        reinterpret_cast<uint32_t*>(l.bits + y * l.pitch)[x] = raw;
    }
  t->unlock();
  return t;
}

// A disc with a colour ramp; outside it alpha is 0 (what a colour key becomes on a texture).
std::unique_ptr<platform::Surface> spriteTexture(const platform::PixelFormat& f) {
  return paintTexture(f, kSide, kSide, [](int x, int y) {
    const int dx = x - kSide / 2, dy = y - kSide / 2;
    const bool in = dx * dx + dy * dy < (kSide / 2) * (kSide / 2);
    return in ? 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x60u : 0u;
  });
}

// 64 tiles of 32 x 32 in a checker of 8-pixel squares, every other square transparent.
std::unique_ptr<platform::Surface> tilesetTexture(const platform::PixelFormat& f) {
  return paintTexture(f, kTileset, kTileset, [](int x, int y) {
    return ((x ^ y) & 8) ? 0u : 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80u;
  });
}

struct Scene {
  std::unique_ptr<platform::Surface> target, sprite, tileset;
  std::vector<Quad> sprites, tiles;
  double spritePixels = 0;
  Scene(const platform::PixelFormat& targetFormat, const platform::PixelFormat& textureFormat) {
    target = platform::Surface::create(kScreenW, kScreenH, targetFormat);
    sprite = spriteTexture(textureFormat);
    tileset = tilesetTexture(textureFormat);
    uint32_t seed = 12345;
    for (int i = 0; i < kSprites; ++i) {
      const float zoom = 0.5f + nextRandom(seed) / 32767.0f;
      const float angle = nextRandom(seed) / 32767.0f * 6.2831853f;
      const float alpha = 0.3f + 0.7f * (nextRandom(seed) / 32767.0f);
      const float w = kSide * zoom;
      const float x = float(nextRandom(seed) % (kScreenW - kSide)) + kSide / 2.0f - w / 2;
      const float y = float(nextRandom(seed) % (kScreenH - kSide)) + kSide / 2.0f - w / 2;
      const uint32_t diffuse = uint32_t(alpha * 255) << 24 | 0xFFFFFF;
      sprites.push_back(placeQuad(x, y, angle, w, w, 0, 0, kSide, kSide, kSide, kSide, diffuse));
      spritePixels += double(w) * w;
    }
    for (int row = 0; row < kScreenH / kTile; ++row)
      for (int col = 0; col < kScreenW / kTile; ++col) {
        const int v = int(nextRandom(seed) % 64), sx = (v % 8) * kTile, sy = (v / 8) * kTile;
        tiles.push_back(placeQuad(float(col * kTile), float(row * kTile), 0, kTile, kTile, float(sx), float(sy),
                                  float(sx + kTile), float(sy + kTile), kTileset, kTileset, 0xFFFFFFFF));
      }
  }
};

Scene& scene32() {
  static Scene s(platform::kFormatX8R8G8B8, platform::kFormatA8R8G8B8);
  return s;
}
Scene& scene16() {
  static Scene s(platform::kFormat565, platform::kFormatA1R5G5B5);
  return s;
}

platform::RasterState alphaBlend(platform::TextureFilter filter) {
  platform::RasterState st;
  st.viewport = platform::Rect{0, 0, kScreenW, kScreenH};
  st.blend = true;
  st.srcBlend = platform::BlendFactor::srcAlpha;
  st.destBlend = platform::BlendFactor::invSrcAlpha;
  st.minFilter = st.magFilter = filter;
  return st;
}

// The argument is the widest kernels to use, in pixels (1, 8 for AVX2, 16 for AVX-512): as far as the
// processor has them.
void drawQuads(benchmark::State& state, Scene& s, const std::vector<Quad>& quads, const platform::Surface& texture,
               platform::TextureFilter filter, double pixelsPerFrame) {
  const platform::RasterState st = alphaBlend(filter);
  const int lanes = platform::useVectorLanes(static_cast<int>(state.range(0)));
  // Each frame's own time as well: on a shared machine the mean takes in whatever else ran, while the
  // best and the median frame show what the drawing itself costs.
  std::vector<double> frameMs;
  frameMs.reserve(4096);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const Quad& q : quads)
      platform::drawTriangles(*s.target, st, &texture, q.v, 4, kQuadIndices, 6);
    benchmark::ClobberMemory();
    if (frameMs.size() < frameMs.capacity())
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  platform::useVectorLanes(lanes);
  if (!frameMs.empty()) {
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["best_ms"] = frameMs.front();
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  }
  state.counters["Mpx/frame"] = pixelsPerFrame / 1e6;
  state.counters["ns/px"] = benchmark::Counter(pixelsPerFrame * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void Sprites32(benchmark::State& state) {
  Scene& s = scene32();
  drawQuads(state, s, s.sprites, *s.sprite, platform::TextureFilter::point, s.spritePixels);
}
void Sprites16(benchmark::State& state) {
  Scene& s = scene16();
  drawQuads(state, s, s.sprites, *s.sprite, platform::TextureFilter::point, s.spritePixels);
}
void SpritesBilinear32(benchmark::State& state) {
  Scene& s = scene32();
  drawQuads(state, s, s.sprites, *s.sprite, platform::TextureFilter::linear, s.spritePixels);
}
void SpritesBilinear16(benchmark::State& state) {
  Scene& s = scene16();
  drawQuads(state, s, s.sprites, *s.sprite, platform::TextureFilter::linear, s.spritePixels);
}
void TileMap32(benchmark::State& state) {
  Scene& s = scene32();
  drawQuads(state, s, s.tiles, *s.tileset, platform::TextureFilter::point, double(kScreenW) * kScreenH);
}
void TileMap16(benchmark::State& state) {
  Scene& s = scene16();
  drawQuads(state, s, s.tiles, *s.tileset, platform::TextureFilter::point, double(kScreenW) * kScreenH);
}

}  // namespace

BENCHMARK(Sprites32)->Arg(16)->Arg(8)->Arg(1)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(Sprites16)->Arg(16)->Arg(8)->Arg(1)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(SpritesBilinear32)->Arg(16)->Arg(8)->Arg(1)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(SpritesBilinear16)->Arg(16)->Arg(8)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(TileMap32)->Arg(16)->Arg(8)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(TileMap16)->Arg(16)->Arg(8)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
