#include "platform/raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/raster_spans.h"
#include "support/pixel_probe.h"

using platform::BlendFactor;
using platform::PixelFormat;
using platform::RasterState;
using platform::ScreenVertex;
using platform::Surface;
using platform::SurfaceResult;
using platform::TextureFilter;

namespace {

using Quad = std::array<ScreenVertex, 4>;

// Two triangles in the order the engine's flats draw them: corners 0 bottom-left, 1 top-left,
// 2 bottom-right, 3 top-right.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

ScreenVertex vertex(float x, float y, float u, float v, uint32_t diffuse = 0xFFFFFFFF, float rhw = 0.99f) {
  ScreenVertex p;
  p.x = x;
  p.y = y;
  p.rhw = rhw;
  p.diffuse = diffuse;
  p.u = u;
  p.v = v;
  return p;
}

// The rectangle (x0, y0)-(x1, y1) with texture coordinates (u0, v0) at the top-left, (u1, v1) at the
// bottom-right.
Quad rect(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
          uint32_t diffuse = 0xFFFFFFFF) {
  return {vertex(x0, y1, u0, v1, diffuse), vertex(x0, y0, u0, v0, diffuse), vertex(x1, y1, u1, v1, diffuse),
          vertex(x1, y0, u1, v0, diffuse)};
}

SurfaceResult draw(Surface& target, const RasterState& st, const Surface* texture, const Quad& q) {
  return platform::drawTriangles(target, st, texture, q.data(), 4, kQuadIndices, 6);
}

RasterState opaque() {
  RasterState st;
  st.minFilter = st.magFilter = TextureFilter::point;
  return st;
}

// Counts coverage: every draw adds 1 to the blue channel of a 32-bit target.
RasterState counting() {
  RasterState st = opaque();
  st.blend = true;
  st.srcBlend = BlendFactor::one;
  st.destBlend = BlendFactor::one;
  return st;
}
constexpr uint32_t kCount = 0xFF000001;

std::unique_ptr<Surface> surface(int w, int h, const PixelFormat& f) { return Surface::create(w, h, f); }

// The target as rows of '#' (pixel set) and '.' (pixel 0).
std::string coverage(const Surface& s) {
  std::string out;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) out += probe::get(s, x, y) != 0 ? '#' : '.';
    out += '\n';
  }
  return out;
}

// A texture whose texel (x, y) names its coordinates: red x + 1, green y + 1, opaque.
std::unique_ptr<Surface> coordTexture(int w, int h) {
  auto t = surface(w, h, platform::kFormatA8R8G8B8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) probe::set(*t, x, y, 0xFF000000u | uint32_t(x + 1) << 16 | uint32_t(y + 1) << 8);
  return t;
}
uint32_t texelName(int x, int y) { return uint32_t(x + 1) << 16 | uint32_t(y + 1) << 8; }

}  // namespace

TEST(RasterCoverage, PixelCentresAndTheTopLeftRule) {
  struct Case {
    const char* what;
    float x0, y0, x1, y1;
    const char* rows;
  };
  const Case cases[] = {
      {"2 x 2 at (1, 1)", 1, 1, 3, 3, ".....\n.##..\n.##..\n.....\n"},
      {"half-pixel corners cover 1..2", 0.5f, 0.5f, 2.5f, 2.5f, ".....\n.##..\n.##..\n.....\n"},
      {"snapped onto the centres", 1.001f, 1.001f, 3.001f, 3.001f, ".....\n.##..\n.##..\n.....\n"},
      {"a subpixel past the centres", 1.003f, 1.003f, 3.003f, 3.003f, ".....\n.....\n..##.\n..##.\n"},
      {"centres on the right and bottom edges stay out", 1, 1, 3.0001f, 2, ".....\n.##..\n.....\n.....\n"},
      {"one subpixel high, on the top edge", 0, 2, 4, 2.00390625f, ".....\n.....\n####.\n.....\n"},
      {"no centre inside", 1.2f, 1.2f, 1.8f, 1.8f, ".....\n.....\n.....\n.....\n"},
      {"zero width", 2, 0, 2, 4, ".....\n.....\n.....\n.....\n"},
      {"mirrored: counter-clockwise, culled", 3, 1, 1, 3, ".....\n.....\n.....\n.....\n"},
      {"upside down: counter-clockwise, culled", 1, 3, 3, 1, ".....\n.....\n.....\n.....\n"},
      {"off the left and top", -3, -3, 1, 1, "#....\n.....\n.....\n.....\n"},
  };
  for (const Case& c : cases) {
    auto target = surface(5, 4, platform::kFormatX8R8G8B8);
    ASSERT_EQ(draw(*target, opaque(), nullptr, rect(c.x0, c.y0, c.x1, c.y1)), SurfaceResult::ok);
    EXPECT_EQ(coverage(*target), c.rows) << c.what;
  }

  // A right triangle: the left and top edges keep their centres, the slanted right edge does not.
  auto target = surface(5, 5, platform::kFormatX8R8G8B8);
  const ScreenVertex tri[3] = {vertex(0, 0, 0, 0), vertex(4, 0, 0, 0), vertex(0, 4, 0, 0)};
  const uint16_t idx[3] = {0, 1, 2};
  ASSERT_EQ(platform::drawTriangles(*target, opaque(), nullptr, tri, 3, idx, 3), SurfaceResult::ok);
  EXPECT_EQ(coverage(*target), "####.\n###..\n##...\n#....\n.....\n");
}

TEST(RasterCoverage, ViewportAndTargetBoundTheScissor) {
  struct Case {
    const char* what;
    platform::Rect viewport;
    const char* rows;
  };
  const Case cases[] = {
      {"inner viewport", {1, 1, 3, 3}, "....\n.##.\n.##.\n....\n"},
      {"viewport past the target", {-5, 2, 100, 100}, "....\n....\n####\n####\n"},
      {"one column", {3, 0, 4, 4}, "...#\n...#\n...#\n...#\n"},
      {"empty", {2, 2, 2, 4}, "....\n....\n....\n....\n"},
      {"inside out", {3, 3, 1, 1}, "....\n....\n....\n....\n"},
  };
  for (const Case& c : cases) {
    auto target = surface(4, 4, platform::kFormat565);
    RasterState st = opaque();
    st.viewport = c.viewport;
    ASSERT_EQ(draw(*target, st, nullptr, rect(-10, -10, 20, 20)), SurfaceResult::ok);
    EXPECT_EQ(coverage(*target), c.rows) << c.what;
  }
}

// The engine's sprite quads: whole-pixel corners, u from (sx1 + 0.5) / (W + 0.5) to
// (sx2 + 0.5) / (W + 0.5), point filtering. Each pixel shows its texel unchanged.
TEST(RasterTexture, ZoomOneHundredIsAnIdentityBlitAtBothDepths) {
  constexpr int kW = 5, kH = 3;
  // 16 bits: red x + 1, blue y + 1, green full on odd x + y, so that every channel round-trips.
  auto tex16 = surface(kW, kH, platform::kFormatA1R5G5B5);
  auto want16 = [](int x, int y) { return uint32_t(x + 1) << 11 | ((x + y) % 2 ? 63u << 5 : 0) | uint32_t(y + 1); };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      probe::set(*tex16, x, y, 0x8000u | uint32_t(x + 1) << 10 | ((x + y) % 2 ? 31u << 5 : 0) | uint32_t(y + 1));
  auto tex32 = coordTexture(kW, kH);
  auto want32 = [](int x, int y) { return texelName(x, y); };

  struct Depth {
    const PixelFormat& target;
    const Surface& texture;
    std::function<uint32_t(int, int)> want;
  };
  const Depth depths[] = {{platform::kFormat565, *tex16, want16}, {platform::kFormatX8R8G8B8, *tex32, want32}};
  for (const Depth& d : depths) {
    // The whole picture at (2, 1), then its source rectangle (1, 1)-(4, 3) at (0, 0).
    auto target = surface(8, 5, d.target);
    const float w = kW + 0.5f, h = kH + 0.5f;
    ASSERT_EQ(draw(*target, opaque(), &d.texture, rect(2, 1, 2 + kW, 1 + kH, 0.5f / w, 0.5f / h, (kW + 0.5f) / w,
                                                     (kH + 0.5f) / h)),
              SurfaceResult::ok);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = x >= 2 && x < 2 + kW && y >= 1 && y < 1 + kH;
        EXPECT_EQ(probe::get(*target, x, y), in ? d.want(x - 2, y - 1) : 0u) << x << "," << y << "\n"
                                                                            << probe::dump(*target);
      }
    ASSERT_EQ(draw(*target, opaque(), &d.texture, rect(0, 0, 3, 2, 1.5f / w, 1.5f / h, 4.5f / w, 3.5f / h)),
              SurfaceResult::ok);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(probe::get(*target, x, y), d.want(x + 1, y + 1)) << x << "," << y;
  }
}

// A draw keeps the kernels of the one before while its readers and state are the same. A reader made
// over for another format at the same address is not the same: a 32-bit texture whose reader takes
// the slot of the 16-bit texture drawn just before reads as itself, not through the 16-bit kernels.
TEST(RasterTexture, AReaderMadeOverInPlaceGetsKernelsOfItsOwn) {
  const PixelFormat& targetFormat = platform::kFormatX8R8G8B8;
  const PixelFormat& sixteen = platform::kFormatA1R5G5B5;
  const PixelFormat& thirtyTwo = platform::kFormatA8R8G8B8;
  const PixelFormat fillers[] = {platform::kFormat565, platform::kFormat555,
                                 platform::makePixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
                                 platform::makePixelFormat(16, 0x00E0, 0x001C, 0x0003, 0xFF00),
                                 platform::makePixelFormat(32, 0x000000FF, 0x0000FF00, 0x00FF0000)};
  auto tex32 = coordTexture(6, 4);
  auto tex16 = surface(6, 4, sixteen);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) probe::set(*tex16, x, y, 0x8000u | uint32_t(x) << 10 | uint32_t(y));
  const Quad q = rect(0, 0, 6, 4);
  auto want = surface(6, 4, targetFormat);
  ASSERT_EQ(draw(*want, opaque(), tex32.get(), q), SurfaceResult::ok);

  // Every slot made over for the fillers, then the 16-bit texture drawn (its reader and the target's
  // take the two oldest), then every reader still held but that one asked for again, so that the 32-bit
  // reader is made in its slot.
  for (const PixelFormat& f : fillers) ASSERT_NE(platform::formatReader(f), nullptr);
  auto other = surface(6, 4, targetFormat);
  ASSERT_EQ(draw(*other, opaque(), tex16.get(), q), SurfaceResult::ok);
  const platform::FormatReader* slot = platform::formatReader(sixteen);
  for (int i = 2; i < 5; ++i) platform::formatReader(fillers[i]);
  platform::formatReader(targetFormat);
  ASSERT_EQ(platform::formatReader(thirtyTwo), slot);

  auto got = surface(6, 4, targetFormat);
  ASSERT_EQ(draw(*got, opaque(), tex32.get(), q), SurfaceResult::ok);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(probe::get(*got, x, y), probe::get(*want, x, y)) << x << "," << y;
}

// A square turned about its centre by whole quarter turns, placed so that texel centres fall on pixel
// centres: every pixel shows exactly one texel, and the texels are permuted as the turn says.
TEST(RasterTexture, QuarterTurnsPermuteTexels) {
  constexpr int kN = 4;
  auto tex = coordTexture(kN, kN);
  struct Turn {
    const char* what;
    int cos, sin;
    int (*texX)(int px, int py);
    int (*texY)(int px, int py);
  };
  const Turn turns[] = {
      {"0", 1, 0, [](int px, int) { return px; }, [](int, int py) { return py; }},
      {"90 clockwise", 0, 1, [](int, int py) { return py; }, [](int px, int) { return kN - 1 - px; }},
      {"180", -1, 0, [](int px, int) { return kN - 1 - px; }, [](int, int py) { return kN - 1 - py; }},
      {"270", 0, -1, [](int, int py) { return kN - 1 - py; }, [](int px, int) { return px; }},
  };
  for (const Turn& t : turns) {
    // Centre (3.5, 2.5): the pixels 2..5 by 1..4.
    const float cx = 3.5f, cy = 2.5f, hw = kN / 2.0f;
    auto corner = [&](float dx, float dy, float u, float v) {
      return vertex(cx + dx * t.cos - dy * t.sin, cy + dx * t.sin + dy * t.cos, u, v);
    };
    const Quad q = {corner(-hw, hw, 0, 1), corner(-hw, -hw, 0, 0), corner(hw, hw, 1, 1), corner(hw, -hw, 1, 0)};
    auto target = surface(8, 6, platform::kFormatX8R8G8B8);
    ASSERT_EQ(draw(*target, opaque(), tex.get(), q), SurfaceResult::ok);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const int px = x - 2, py = y - 1;
        const bool in = px >= 0 && px < kN && py >= 0 && py < kN;
        EXPECT_EQ(probe::get(*target, x, y), in ? texelName(t.texX(px, py), t.texY(px, py)) : 0u)
            << t.what << " at " << x << "," << y;
      }
  }
}

TEST(RasterTexture, BilinearWeightsAndTheWrapBleed) {
  // A 4 x 1 texture over 4 pixels: every sample is half-way between two texels, the first between the
  // last and the first.
  auto tex = surface(4, 1, platform::kFormatA8R8G8B8);
  const uint32_t texels[4] = {0xFF102030, 0xFF30507F, 0xFF000000, 0xFFFFFFFF};
  for (int x = 0; x < 4; ++x) probe::set(*tex, x, 0, texels[x]);
  RasterState st = opaque();
  st.minFilter = st.magFilter = TextureFilter::linear;
  auto target = surface(8, 2, platform::kFormatX8R8G8B8);
  ASSERT_EQ(draw(*target, st, tex.get(), rect(0, 0, 4, 1)), SurfaceResult::ok);
  const uint32_t halfway[4] = {0x889098, 0x203858, 0x182840, 0x808080};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(probe::get(*target, x, 0), halfway[x]) << x;

  // Blue 0 and 255 over 8 pixels: quarter steps, wrapping at both ends.
  auto two = surface(2, 1, platform::kFormatA8R8G8B8);
  probe::set(*two, 0, 0, 0xFF000000);
  probe::set(*two, 1, 0, 0xFF0000FF);
  ASSERT_EQ(draw(*target, st, two.get(), rect(0, 1, 8, 2)), SurfaceResult::ok);
  const uint32_t blues[8] = {128, 64, 0, 64, 128, 191, 255, 191};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(probe::get(*target, x, 1), blues[x]) << x;
}

TEST(RasterTexture, FilterByTexelToPixelRatio) {
  RasterState st = opaque();
  st.minFilter = TextureFilter::point;
  st.magFilter = TextureFilter::linear;
  auto two = surface(2, 1, platform::kFormatA8R8G8B8);
  probe::set(*two, 0, 0, 0xFF000000);
  probe::set(*two, 1, 0, 0xFF0000FF);
  auto eight = surface(8, 1, platform::kFormatA8R8G8B8);
  for (int x = 0; x < 8; ++x) probe::set(*eight, x, 0, 0xFF000000u | uint32_t(x + 1));
  auto target = surface(8, 2, platform::kFormatX8R8G8B8);
  // Two texels over eight pixels magnify: bilinear.
  ASSERT_EQ(draw(*target, st, two.get(), rect(0, 0, 8, 1)), SurfaceResult::ok);
  EXPECT_EQ(probe::get(*target, 1, 0), 64u);
  // Eight texels over two pixels minify: point samples at 0 and 4.
  ASSERT_EQ(draw(*target, st, eight.get(), rect(0, 1, 2, 2)), SurfaceResult::ok);
  EXPECT_EQ(probe::get(*target, 0, 1), 1u);
  EXPECT_EQ(probe::get(*target, 1, 1), 5u);
}

// rhw 1 on the left and 2 on the right: at the fraction f of the way across, u = 2f / (1 + f).
TEST(RasterTexture, PerspectiveCorrectWhenRhwDiffers) {
  auto tex = coordTexture(8, 1);
  auto target = surface(8, 1, platform::kFormatX8R8G8B8);
  Quad q = rect(0, 0, 8, 1);
  q[0].rhw = q[1].rhw = 1;
  q[2].rhw = q[3].rhw = 2;
  ASSERT_EQ(draw(*target, opaque(), tex.get(), q), SurfaceResult::ok);
  const int texels[8] = {0, 1, 3, 4, 5, 6, 6, 7};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(probe::get(*target, x, 0), texelName(texels[x], 0)) << x;

  // Equal rhw, the same quad half a pixel over: affine, one texel a pixel.
  q = rect(-0.5f, 0, 7.5f, 1);
  q[0].rhw = q[1].rhw = q[2].rhw = q[3].rhw = 2;
  ASSERT_EQ(draw(*target, opaque(), tex.get(), q), SurfaceResult::ok);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(probe::get(*target, x, 0), texelName(x, 0)) << x;
}

// Source (255, 128, 0) at alpha 128 through every factor pair the engine's blend modes use, onto
// black, white and (64, 96, 128).
TEST(RasterBlend, EveryModeOntoThreeDestinations) {
  struct Mode {
    const char* what;
    bool blend;
    BlendFactor src, dest;
    uint32_t want[3];
  };
  const Mode modes[] = {
      {"off", false, BlendFactor::srcAlpha, BlendFactor::one, {0xFF8000, 0xFF8000, 0xFF8000}},
      {"alpha", true, BlendFactor::srcAlpha, BlendFactor::invSrcAlpha, {0x804000, 0xFFBF7F, 0xA07040}},
      {"add", true, BlendFactor::srcAlpha, BlendFactor::one, {0x804000, 0xFFFFFF, 0xC0A080}},
      {"darken", true, BlendFactor::zero, BlendFactor::invSrcAlpha, {0x000000, 0x7F7F7F, 0x203040}},
      {"negative", true, BlendFactor::invDestColor, BlendFactor::zero, {0xFF8000, 0x000000, 0xBF5000}},
      {"multiply", true, BlendFactor::destColor, BlendFactor::srcAlpha, {0x000000, 0xFFFF80, 0x606040}},
  };
  const uint32_t dests[3] = {0x000000, 0xFFFFFF, 0x406080};
  for (const Mode& m : modes) {
    RasterState st = opaque();
    st.blend = m.blend;
    st.srcBlend = m.src;
    st.destBlend = m.dest;
    auto target = surface(3, 1, platform::kFormatX8R8G8B8);
    for (int i = 0; i < 3; ++i) probe::set(*target, i, 0, dests[i]);
    ASSERT_EQ(draw(*target, st, nullptr, rect(0, 0, 3, 1, 0, 0, 1, 1, 0x80FF8000)), SurfaceResult::ok);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probe::get(*target, i, 0), m.want[i]) << m.what << " onto " << i;
  }

  // 5-6-5: (16, 32, 16) reads as (132, 130, 132); alpha gives (194, 129, 66), written as its top bits.
  RasterState st = opaque();
  st.blend = true;
  st.srcBlend = BlendFactor::srcAlpha;
  st.destBlend = BlendFactor::invSrcAlpha;
  auto target = surface(1, 1, platform::kFormat565);
  probe::set(*target, 0, 0, 0x8410);
  ASSERT_EQ(draw(*target, st, nullptr, rect(0, 0, 1, 1, 0, 0, 1, 1, 0x80FF8000)), SurfaceResult::ok);
  EXPECT_EQ(probe::get(*target, 0, 0), 0xC408u);
}

TEST(RasterBlend, TexelTimesDiffuse) {
  auto tex = surface(1, 1, platform::kFormatA8R8G8B8);
  probe::set(*tex, 0, 0, 0x80FF8040);
  auto key = surface(1, 1, platform::kFormatA1R5G5B5);
  probe::set(*key, 0, 0, 0x7FFF);  // white, alpha bit clear: a keyed texel
  auto display = surface(1, 1, platform::kFormatX8R8G8B8);
  probe::set(*display, 0, 0, 0x11223344);  // no alpha mask: opaque, the top byte ignored
  struct Case {
    const char* what;
    const Surface* texture;
    uint32_t diffuse;
    platform::AlphaSource alpha;
    bool blend;
    uint32_t want;
  };
  const Case cases[] = {
      {"modulated, opaque write", tex.get(), 0x80808080, platform::AlphaSource::modulate, false, 0x804020},
      {"modulated alpha over black", tex.get(), 0x80808080, platform::AlphaSource::modulate, true, 0x201008},
      {"texture alpha over black", tex.get(), 0x80808080, platform::AlphaSource::texture, true, 0x402010},
      {"white diffuse keeps the texel", tex.get(), 0xFFFFFFFF, platform::AlphaSource::modulate, false, 0xFF8040},
      {"no texture is white", nullptr, 0x80405060, platform::AlphaSource::modulate, false, 0x405060},
      {"keyed texel leaves the destination", key.get(), 0xFFFFFFFF, platform::AlphaSource::modulate, true, 0},
      {"display-format texture is opaque", display.get(), 0xFFFFFFFF, platform::AlphaSource::modulate, true,
       0x223344},
  };
  for (const Case& c : cases) {
    RasterState st = opaque();
    st.alphaSource = c.alpha;
    st.blend = c.blend;
    st.srcBlend = BlendFactor::srcAlpha;
    st.destBlend = BlendFactor::invSrcAlpha;
    auto target = surface(1, 1, platform::kFormatX8R8G8B8);
    ASSERT_EQ(draw(*target, st, c.texture, rect(0, 0, 1, 1, 0, 0, 1, 1, c.diffuse)), SurfaceResult::ok);
    EXPECT_EQ(probe::get(*target, 0, 0), c.want) << c.what;
  }
}

// Blends that give back the destination where the source alpha is 0, over runs of transparent texels
// as long as a kernel's register and longer: every kernel width writes the destination's own colour,
// and 0 in the top byte at 32 bits (kept as the one-pixel writer has it).
TEST(RasterBlend, TransparentRunsWriteTheDestinationBack) {
  auto clear = surface(8, 8, platform::kFormatA8R8G8B8);
  probe::fillAll(*clear, 0x00FFFFFF);
  const std::pair<BlendFactor, BlendFactor> keeping[] = {{BlendFactor::srcAlpha, BlendFactor::invSrcAlpha},
                                                         {BlendFactor::srcAlpha, BlendFactor::one},
                                                         {BlendFactor::zero, BlendFactor::one},
                                                         {BlendFactor::zero, BlendFactor::invSrcAlpha}};
  const int widest = platform::useVectorLanes(16);
  for (int lanes : {1, 8, 16}) {
    platform::useVectorLanes(lanes);
    for (const PixelFormat& f : {platform::kFormat565, platform::kFormatX8R8G8B8})
      for (const auto& [src, dest] : keeping)
        for (uint32_t diffuse : {0xFFFFFFFFu, 0x80FF8040u}) {
          auto target = surface(40, 2, f);
          probe::fillAll(*target, 0xAB123456);
          RasterState st = opaque();
          st.blend = true;
          st.srcBlend = src;
          st.destBlend = dest;
          ASSERT_EQ(draw(*target, st, clear.get(), rect(1, 0, 39, 2, 0, 0, 4, 1, diffuse)), SurfaceResult::ok);
          const uint32_t kept = f.bytesPerPixel == 2 ? 0x3456 : 0x123456;
          const uint32_t untouched = f.bytesPerPixel == 2 ? 0x3456 : 0xAB123456;
          for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 40; ++x)
              ASSERT_EQ(probe::get(*target, x, y), x == 0 || x == 39 ? untouched : kept)
                  << lanes << " lanes, " << f.bytesPerPixel * 8 << " bits, pair " << int(src) << "," << int(dest)
                  << " at " << x << "," << y;
        }
  }
  platform::useVectorLanes(widest);
}

TEST(RasterBlend, GouraudAndFlatShading) {
  // Red 0 on the left corners, 255 on the right, 255 pixels wide: pixel x gets red x.
  Quad q = rect(0, 0, 255, 1);
  q[0].diffuse = q[1].diffuse = 0xFF000000;
  q[2].diffuse = q[3].diffuse = 0xFFFF0000;
  auto target = surface(256, 1, platform::kFormatX8R8G8B8);
  ASSERT_EQ(draw(*target, opaque(), nullptr, q), SurfaceResult::ok);
  for (int x : {0, 1, 100, 128, 254}) EXPECT_EQ(probe::get(*target, x, 0), uint32_t(x) << 16) << x;
  EXPECT_EQ(probe::get(*target, 255, 0), 0u);

  // Flat: each triangle takes its first corner's colour, bottom-left for one half, top-left for the other.
  q = rect(0, 0, 4, 4);
  q[0].diffuse = 0xFF0000AA;
  q[1].diffuse = 0xFF0000BB;
  RasterState st = opaque();
  st.shade = platform::ShadeMode::flat;
  auto square = surface(4, 4, platform::kFormatX8R8G8B8);
  ASSERT_EQ(draw(*square, st, nullptr, q), SurfaceResult::ok);
  std::string rows;
  for (int y = 0; y < 4; ++y, rows += '\n')
    for (int x = 0; x < 4; ++x) rows += probe::get(*square, x, y) == 0xAA ? 'a' : probe::get(*square, x, y) == 0xBB ? 'b' : '?';
  EXPECT_EQ(rows, "bbbb\nabbb\naabb\naaab\n");
}

TEST(RasterErrors, RefusalsDrawNothing) {
  auto target = surface(4, 4, platform::kFormatX8R8G8B8);
  auto tex = coordTexture(2, 2);
  const Quad q = rect(0, 0, 4, 4);

  platform::SurfaceLock lock;
  ASSERT_EQ(target->lock(lock), SurfaceResult::ok);
  EXPECT_EQ(draw(*target, opaque(), nullptr, q), SurfaceResult::busy);
  target->unlock();
  ASSERT_EQ(tex->lock(lock), SurfaceResult::ok);
  EXPECT_EQ(draw(*target, opaque(), tex.get(), q), SurfaceResult::busy);
  tex->unlock();
  EXPECT_EQ(draw(*target, opaque(), target.get(), q), SurfaceResult::busy);
  tex->markLost();
  EXPECT_EQ(draw(*target, opaque(), tex.get(), q), SurfaceResult::lost);

  auto wide = surface(platform::kMaxTextureSide + 1, 1, platform::kFormatA8R8G8B8);
  EXPECT_EQ(draw(*target, opaque(), wide.get(), q), SurfaceResult::wrongFormat);
  EXPECT_FALSE(platform::textureUsable(platform::kMaxTextureSide + 1, 1, platform::kFormatA8R8G8B8));
  EXPECT_TRUE(platform::textureUsable(platform::kMaxTextureSide, platform::kMaxTextureSide, platform::kFormatA1R5G5B5));
  const PixelFormat tenBit = platform::makePixelFormat(32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000);
  auto deep = surface(2, 2, tenBit);
  EXPECT_EQ(draw(*target, opaque(), deep.get(), q), SurfaceResult::wrongFormat);
  EXPECT_EQ(draw(*deep, opaque(), nullptr, q), SurfaceResult::wrongFormat);
  EXPECT_EQ(coverage(*target), "....\n....\n....\n....\n");

  // Indices past the vertices drop their triangle; a partial triangle at the end is ignored.
  const uint16_t idx[8] = {0, 1, 2, 1, 3, 9, 1, 3};
  ASSERT_EQ(platform::drawTriangles(*target, opaque(), nullptr, q.data(), 4, idx, 8), SurfaceResult::ok);
  EXPECT_EQ(coverage(*target), "....\n#...\n##..\n###.\n");
}

namespace {

// A pseudo-random scene of textured quads: turned, zoomed, partly off the target, in perspective or
// not, under random filters and blend factors.
struct RandomScene {
  std::mt19937 rng;
  explicit RandomScene(uint32_t seed) : rng(seed) {}
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  Quad quad(float w, float h) {
    const float cx = uniform(-10, w + 10), cy = uniform(-10, h + 10), a = uniform(0, 6.2831853f);
    const float hw = uniform(0.2f, 20), hh = uniform(0.2f, 20), c = std::cos(a), s = std::sin(a);
    const float u0 = uniform(-2, 2), v0 = uniform(-2, 2), u1 = u0 + uniform(-3, 3), v1 = v0 + uniform(-3, 3);
    auto corner = [&](float dx, float dy, float u, float v) {
      return vertex(cx + dx * c - dy * s, cy + dx * s + dy * c, u, v, uint32_t(rng()), 1);
    };
    Quad q = {corner(-hw, hh, u0, v1), corner(-hw, -hh, u0, v0), corner(hw, hh, u1, v1), corner(hw, -hh, u1, v0)};
    if (pick(3) == 0)
      for (ScreenVertex& v : q) v.rhw = uniform(0.1f, 4);
    return q;
  }
  RasterState state() {
    RasterState st;
    st.blend = pick(4) != 0;
    st.srcBlend = BlendFactor(pick(platform::kBlendFactorCount));
    st.destBlend = BlendFactor(pick(platform::kBlendFactorCount));
    st.minFilter = TextureFilter(pick(2));
    st.magFilter = TextureFilter(pick(2));
    st.alphaSource = platform::AlphaSource(pick(2));
    st.shade = platform::ShadeMode(pick(2));
    return st;
  }
};

// Noise; when `holes`, every other 16 x 16 block has alpha 0 (its colour still noise), as a sprite's
// transparent corners or colour-keyed parts are.
std::unique_ptr<Surface> noiseTexture(std::mt19937& rng, int w, int h, const PixelFormat& f, bool holes = false) {
  auto t = surface(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool hole = holes && (x / 16 + y / 16) % 2 == 0;
      probe::set(*t, x, y, hole ? uint32_t(rng()) & ~f.mask[platform::kAlpha] : uint32_t(rng()));
    }
  return t;
}

// Draws the scene for one seed and format into a fresh target filled with 0x5A bytes, returning it.
// With holes: textures with transparent blocks, a target of noise (its top bytes too, at 32 bits),
// and half the blends ones that keep the destination where the source alpha is 0.
std::unique_ptr<Surface> drawScene(uint32_t seed, const PixelFormat& f, const platform::Rect& viewport,
                                   bool holes = false) {
  RandomScene scene(seed);
  auto target = holes ? noiseTexture(scene.rng, 61, 47, f) : surface(61, 47, f);
  if (!holes) platform::fill(*target, 0x5A5A5A5A);
  std::unique_ptr<Surface> textures[3] = {
      noiseTexture(scene.rng, holes ? 48 : 7, holes ? 32 : 5, platform::kFormatA1R5G5B5, holes),
      noiseTexture(scene.rng, holes ? 64 : 16, holes ? 48 : 16, platform::kFormatA8R8G8B8, holes),
      noiseTexture(scene.rng, 3, 9, platform::kFormatX8R8G8B8)};
  for (int i = 0; i < 150; ++i) {
    RasterState st = scene.state();
    st.viewport = viewport;
    if (holes && scene.pick(2) == 0) {
      st.blend = true;
      st.srcBlend = scene.pick(2) == 0 ? BlendFactor::zero : BlendFactor::srcAlpha;
      st.destBlend = scene.pick(2) == 0 ? BlendFactor::one : BlendFactor::invSrcAlpha;
    }
    const int which = scene.pick(4);
    const Surface* tex = which < 3 ? textures[which].get() : nullptr;
    EXPECT_EQ(draw(*target, st, tex, scene.quad(61, 47)), SurfaceResult::ok);
  }
  return target;
}

}  // namespace

TEST(RasterInvariants, RandomQuadsStayInsideTheScissorAndRerunBitForBit) {
  for (const PixelFormat& f : {platform::kFormat565, platform::kFormatX8R8G8B8}) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      const platform::Rect viewport{int32_t(seed * 3), int32_t(seed * 2), int32_t(61 - seed * 4), 40};
      auto first = drawScene(seed, f, viewport);
      const uint32_t untouched = f.bytesPerPixel == 2 ? 0x5A5A : 0x5A5A5A5A;
      int changed = 0;
      for (int y = 0; y < first->height(); ++y)
        for (int x = 0; x < first->width(); ++x) {
          const bool inside = x >= viewport.left && x < viewport.right && y >= viewport.top && y < viewport.bottom;
          if (!inside) {
            ASSERT_EQ(probe::get(*first, x, y), untouched) << "seed " << seed << " at " << x << "," << y;
          }
          changed += probe::get(*first, x, y) != untouched;
        }
      EXPECT_GT(changed, 200) << "seed " << seed;
      EXPECT_TRUE(probe::sameContents(*first, *drawScene(seed, f, viewport))) << "seed " << seed;
    }
  }
}

// The kernels that take 8 or 16 pixels at once (where the processor has them) against the ones that
// take one: the same scenes, the same pixels; also with transparent runs over a noisy destination.
TEST(RasterInvariants, EveryKernelWidthDrawsTheSamePixels) {
  const int widest = platform::useVectorLanes(16);
  for (const PixelFormat& f : {platform::kFormat565, platform::kFormatX8R8G8B8}) {
    for (uint32_t seed = 11; seed <= 18; ++seed) {
      const bool holes = seed > 14;
      const platform::Rect viewport{2, 1, 59, 45};
      platform::useVectorLanes(1);
      auto single = drawScene(seed, f, viewport, holes);
      for (int lanes : {8, 16}) {
        platform::useVectorLanes(lanes);
        EXPECT_TRUE(probe::sameContents(*single, *drawScene(seed, f, viewport, holes)))
            << lanes << " lanes, seed " << seed << ", " << f.bytesPerPixel * 8 << " bits";
      }
    }
  }
  platform::useVectorLanes(widest);
}

// The vector kernels decode 16-bit texels by a multiply-add per field instead of the format's table:
// for every format with fields of 1 to 8 bits, every pixel value decodes as the table has it.
TEST(RasterTexture, SixteenBitFieldArithmeticMatchesTheTable) {
  const PixelFormat formats[] = {
      platform::kFormat565,
      platform::kFormat555,
      platform::kFormatA1R5G5B5,
      platform::makePixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),  // A4R4G4B4
      platform::makePixelFormat(16, 0x00E0, 0x001C, 0x0003, 0xFF00),  // A8R3G3B2
      platform::makePixelFormat(16, 0x8000, 0x7F00, 0x0080, 0x007F),  // fields of 1 and 7 bits
      platform::makePixelFormat(16, 0x00FF, 0, 0),                    // one 8-bit channel
  };
  for (const PixelFormat& f : formats) {
    const platform::FormatReader* r = platform::formatReader(f);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->math.exact) << std::hex << f.mask[0] << " " << f.mask[1] << " " << f.mask[2] << " " << f.mask[3];
    for (uint32_t p = 0; p < 65536; ++p) {
      uint32_t argb = 0;
      for (int c = 0; c < 4; ++c) {
        const uint32_t v = (p >> f.shift[c]) & f.max[c];
        const uint32_t sum = v * r->math.mul[c] + r->math.add[c];
        ASSERT_LT(sum, 65536u);
        argb |= (sum >> r->math.post) << (c == platform::kAlpha ? 24 : 16 - 8 * c);
      }
      ASSERT_EQ(argb, r->argb16[p]) << std::hex << "format " << f.mask[0] << ", pixel " << p;
    }
  }
}

// Sprites as the engine draws them, large enough that a quad's spans come in more than one batch and
// run past many registers: the texture mapped edge to edge (exactly 0..1, and the flats' inset
// coordinates), turned by any angle and by quarter turns, zoomed 30 % to 300 %, point-sampled under
// the blends that have one-pass kernels, white, alpha-only and full tints, partly outside the
// viewport; every kernel width gives the one-pixel kernels' pixels.
TEST(RasterInvariants, LargeSpritesDrawTheSamePixelsAtEveryKernelWidth) {
  const std::pair<BlendFactor, BlendFactor> pairs[] = {
      {BlendFactor::one, BlendFactor::zero},     {BlendFactor::srcAlpha, BlendFactor::invSrcAlpha},
      {BlendFactor::srcAlpha, BlendFactor::one}, {BlendFactor::zero, BlendFactor::invSrcAlpha},
      {BlendFactor::invDestColor, BlendFactor::zero}, {BlendFactor::destColor, BlendFactor::srcAlpha}};
  const uint32_t diffuses[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0xC0FF8040u};
  const int widest = platform::useVectorLanes(16);
  for (const PixelFormat& f : {platform::kFormat565, platform::kFormatX8R8G8B8})
    for (uint32_t seed = 21; seed <= 24; ++seed) {
      auto drawSprites = [&] {
        RandomScene scene(seed);
        auto target = noiseTexture(scene.rng, 203, 157, f);
        const PixelFormat& texFormat = seed % 2 ? platform::kFormatA8R8G8B8 : platform::kFormatA1R5G5B5;
        auto tex = noiseTexture(scene.rng, 37 + int(seed % 3) * 27, 29 + int(seed % 2) * 35, texFormat, true);
        const float iw = float(tex->width()), ih = float(tex->height());
        for (int i = 0; i < 40; ++i) {
          RasterState st = opaque();
          st.viewport = platform::Rect{3, 2, 197, 151};
          const auto& pair = pairs[scene.pick(6)];
          st.blend = true;
          st.srcBlend = pair.first;
          st.destBlend = pair.second;
          const float zoom = scene.uniform(0.3f, 3.0f), hw = iw * zoom / 2, hh = ih * zoom / 2;
          const float cx = scene.uniform(-20, 223), cy = scene.uniform(-20, 177);
          const float a = scene.pick(3) == 0 ? float(scene.pick(4)) * 1.5707963f : scene.uniform(0, 6.2831853f);
          const bool inset = scene.pick(2) == 0;
          const float u0 = inset ? 0.5f / (iw + 0.5f) : 0, u1 = inset ? (iw + 0.5f) / (iw + 0.5f) : 1;
          const float v0 = inset ? 0.5f / (ih + 0.5f) : 0, v1 = inset ? (ih + 0.5f) / (ih + 0.5f) : 1;
          const uint32_t diffuse = diffuses[scene.pick(3)];
          const float c = std::cos(a), s = std::sin(a);
          auto corner = [&](float dx, float dy, float u, float v) {
            return vertex(cx + dx * c - dy * s, cy + dx * s + dy * c, u, v, diffuse);
          };
          const Quad q = {corner(-hw, hh, u0, v1), corner(-hw, -hh, u0, v0), corner(hw, hh, u1, v1),
                          corner(hw, -hh, u1, v0)};
          EXPECT_EQ(draw(*target, st, tex.get(), q), SurfaceResult::ok);
        }
        return target;
      };
      platform::useVectorLanes(1);
      auto single = drawSprites();
      for (int lanes : {8, 16}) {
        platform::useVectorLanes(lanes);
        EXPECT_TRUE(probe::sameContents(*single, *drawSprites()))
            << lanes << " lanes, seed " << seed << ", " << f.bytesPerPixel * 8 << " bits";
      }
    }
  platform::useVectorLanes(widest);
}

// A texture's wrap border (column `width`, row `height`, kept equal to column and row 0) lets spans
// that reach a texture's far edge read without wrapping: the pixels are those of the same texture
// without a border, at every kernel width, also where a pixel centre lies exactly on the far edge (a
// mirrored quad's first row and column read texel 0) and after the texture's edge texels change.
TEST(RasterTexture, AWrapBorderDrawsWhatWrappingDraws) {
  const int widest = platform::useVectorLanes(16);
  for (const PixelFormat& f : {platform::kFormatA8R8G8B8, platform::kFormatA1R5G5B5}) {
    std::mt19937 rng(7);
    auto plain = noiseTexture(rng, 8, 6, f);
    auto bordered = Surface::createTexture(8, 6, f);
    ASSERT_TRUE(bordered && bordered->hasWrapBorder() && !plain->hasWrapBorder());
    auto copyTexels = [&] {
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) probe::set(*bordered, x, y, probe::get(*plain, x, y));
    };
    copyTexels();
    auto drawWith = [&](const Surface& texture) {
      auto target = surface(40, 30, platform::kFormatX8R8G8B8);
      RasterState st = opaque();
      st.blend = true;
      st.srcBlend = BlendFactor::srcAlpha;
      st.destBlend = BlendFactor::invSrcAlpha;
      // Mirrored at zoom 100 and 200: the first column and row sit exactly at s = 8 and t = 6.
      EXPECT_EQ(draw(*target, st, &texture, rect(0, 0, 8, 6, 1, 1, 0, 0)), SurfaceResult::ok);
      EXPECT_EQ(draw(*target, st, &texture, rect(10, 0, 26, 12, 1, 1, 0, 0)), SurfaceResult::ok);
      // Turned sprites mapped edge to edge, as the engine's flats map a whole picture.
      RandomScene scene(3);
      for (int i = 0; i < 30; ++i) {
        const float a = scene.uniform(0, 6.2831853f), zoom = scene.uniform(0.5f, 2.5f);
        const float hw = 4 * zoom, hh = 3 * zoom, cx = scene.uniform(0, 40), cy = scene.uniform(0, 30);
        const float c = std::cos(a), sn = std::sin(a);
        auto corner = [&](float dx, float dy, float u, float v) {
          return vertex(cx + dx * c - dy * sn, cy + dx * sn + dy * c, u, v, 0xC0FFFFFF);
        };
        const Quad q = {corner(-hw, hh, 0, 1), corner(-hw, -hh, 0, 0), corner(hw, hh, 1, 1), corner(hw, -hh, 1, 0)};
        EXPECT_EQ(draw(*target, st, &texture, q), SurfaceResult::ok);
      }
      return target;
    };
    for (int round = 0; round < 2; ++round) {
      for (int lanes : {1, 8, 16}) {
        platform::useVectorLanes(lanes);
        auto fromPlain = drawWith(*plain), fromBordered = drawWith(*bordered);
        EXPECT_TRUE(probe::sameContents(*fromPlain, *fromBordered))
            << lanes << " lanes, " << f.bytesPerPixel * 8 << "-bit texture, round " << round;
        // The mirrored quad alone, opaque: its first pixel shows texel (0, 0), its second texel (7, 5).
        auto mirrored = surface(8, 6, platform::kFormatX8R8G8B8);
        EXPECT_EQ(draw(*mirrored, opaque(), bordered.get(), rect(0, 0, 8, 6, 1, 1, 0, 0)), SurfaceResult::ok);
        EXPECT_EQ(probe::get(*mirrored, 0, 0), platform::pixelToArgb(f, probe::get(*plain, 0, 0)) & 0xFFFFFF);
        EXPECT_EQ(probe::get(*mirrored, 1, 1), platform::pixelToArgb(f, probe::get(*plain, 7, 5)) & 0xFFFFFF);
      }
      // New texels along the edges the border copies: drawn again, the border follows them.
      for (int x = 0; x < 8; ++x) probe::set(*plain, x, 0, uint32_t(rng()) | f.mask[platform::kAlpha]);
      for (int y = 0; y < 6; ++y) probe::set(*plain, 0, y, uint32_t(rng()) | f.mask[platform::kAlpha]);
      copyTexels();
    }
  }
  platform::useVectorLanes(widest);
}

// The flats' index list draws a quad as one polygon where its two triangles share one texture plane;
// either way the pixels are those of the two triangles drawn one by one. Trapezoids (two planes),
// exact parallelograms (one plane) and shapes that are not convex.
TEST(RasterInvariants, QuadsDrawLikeTheirTwoTriangles) {
  std::mt19937 rng(5);
  auto coord = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto tex = coordTexture(16, 16);
  for (int i = 0; i < 60; ++i) {
    Quad q = rect(coord(0, 20), coord(0, 20), coord(25, 45), coord(25, 45), 0, 0, 1, 1);
    switch (i % 3) {
      case 0: q[1].x += coord(1, 8); q[3].x -= coord(1, 8); break;  // trapezoid
      case 1: for (ScreenVertex& v : q) { v.x = std::round(v.x); v.y = std::round(v.y); } q[1].x += 4; q[3].x += 4; break;
      default: q[3].x = q[1].x + coord(-2, 2); q[3].y = q[0].y - coord(1, 4); break;  // bent or folded
    }
    RasterState st = opaque();
    st.blend = true;
    st.srcBlend = BlendFactor::srcAlpha;
    st.destBlend = BlendFactor::one;
    auto whole = surface(48, 48, platform::kFormatX8R8G8B8), halves = surface(48, 48, platform::kFormatX8R8G8B8);
    ASSERT_EQ(draw(*whole, st, tex.get(), q), SurfaceResult::ok);
    for (int half = 0; half < 2; ++half)
      ASSERT_EQ(platform::drawTriangles(*halves, st, tex.get(), q.data(), 4, kQuadIndices + 3 * half, 3),
                SurfaceResult::ok);
    EXPECT_TRUE(probe::sameContents(*whole, *halves)) << "quad " << i;
  }
}

// A jittered grid of triangles sharing every edge, vertices at random, whole, half and just-off
// positions, each cell split along a random diagonal: counted coverage is exactly 1 everywhere.
TEST(RasterInvariants, SharedEdgeMeshCoversEveryPixelOnce) {
  std::mt19937 rng(7);
  constexpr int kCols = 14, kRows = 11, kCell = 5;
  auto jitter = [&]() -> float {
    switch (rng() % 4) {
      case 0: return 0;
      case 1: return 0.5f;
      case 2: return (int(rng() % 9) - 4) / 256.0f;
      default: return std::uniform_real_distribution<float>(-2, 2)(rng);
    }
  };
  for (int round = 0; round < 4; ++round) {
    std::vector<ScreenVertex> verts;
    for (int j = 0; j <= kRows; ++j)
      for (int i = 0; i <= kCols; ++i) {
        // The outer ring lies outside the 60 x 45 target, so the mesh covers all of it.
        const float x = i == 0 ? -3.0f : i == kCols ? 63.0f : float(i * kCell - 5) + jitter();
        const float y = j == 0 ? -3.0f : j == kRows ? 48.0f : float(j * kCell - 5) + jitter();
        verts.push_back(vertex(x, y, 0, 0, kCount, 1));
      }
    std::vector<uint16_t> idx;
    auto at = [&](int i, int j) { return uint16_t(j * (kCols + 1) + i); };
    for (int j = 0; j < kRows; ++j)
      for (int i = 0; i < kCols; ++i) {
        const uint16_t tl = at(i, j), tr = at(i + 1, j), bl = at(i, j + 1), br = at(i + 1, j + 1);
        if (rng() % 2)
          idx.insert(idx.end(), {bl, tl, br, tl, tr, br});
        else
          idx.insert(idx.end(), {bl, tl, tr, bl, tr, br});
      }
    auto target = surface(60, 45, platform::kFormatX8R8G8B8);
    ASSERT_EQ(platform::drawTriangles(*target, counting(), nullptr, verts.data(), int32_t(verts.size()), idx.data(),
                                      int32_t(idx.size())),
              SurfaceResult::ok);
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(probe::get(*target, x, y), 1u) << "round " << round << " at " << x << "," << y;
  }
}

TEST(RasterInvariants, HostileVerticesAreRejectedOrClipped) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = 1e30f, max = std::numeric_limits<float>::max();
  auto target = surface(16, 12, platform::kFormatX8R8G8B8);
  std::string empty;
  for (int y = 0; y < 12; ++y) empty += "................\n";
  // Blue 255 everywhere, so that a texel times the counting diffuse still counts 1.
  auto tex = surface(4, 4, platform::kFormatA8R8G8B8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) probe::set(*tex, x, y, 0xFF0000FFu | texelName(x, y));

  // Rejected: nothing is drawn.
  struct Bad {
    const char* what;
    float x, y, rhw, u;
  };
  const Bad bad[] = {{"NaN x", nan, 0, 1, 0},   {"infinite y", 0, -inf, 1, 0}, {"rhw 0", 0, 0, 0, 0},
                     {"rhw -1", 0, 0, -1, 0},   {"rhw NaN", 0, 0, nan, 0},     {"rhw infinite", 0, 0, inf, 0},
                     {"u NaN", 0, 0, 1, nan},   {"u 1e30", 0, 0, 1, huge},     {"u 1e6 turns", 0, 0, 1, 1e6f}};
  for (const Bad& b : bad) {
    Quad q = rect(0, 0, 16, 12);
    q[1].x = b.x == 0 ? q[1].x : b.x;
    q[1].y = b.y == 0 ? q[1].y : b.y;
    q[1].rhw = b.rhw;
    q[1].u = b.u;
    q[3].x = b.x == 0 ? q[3].x : b.x;
    q[3].rhw = b.rhw;
    q[3].u = b.u;
    platform::fill(*target, 0);
    ASSERT_EQ(draw(*target, counting(), tex.get(), q), SurfaceResult::ok) << b.what;
    EXPECT_EQ(coverage(*target), empty) << b.what;
  }

  // Clipped: quads far beyond the guard band still cover the target exactly once, textured or not,
  // affine or in perspective.
  const float reach[] = {40000.0f, huge, max};
  for (float r : reach)
    for (int mode = 0; mode < 3; ++mode) {
      Quad q = rect(-r, -r, r, r, -1000, 0, 1000, 1, kCount);
      if (mode == 1)
        for (int i = 0; i < 4; ++i) q[i].rhw = 0.5f + i * 0.25f;
      platform::fill(*target, 0);
      ASSERT_EQ(draw(*target, counting(), mode == 2 ? nullptr : tex.get(), q), SurfaceResult::ok);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
          ASSERT_EQ(probe::get(*target, x, y) & 0xFF, 1u) << r << " mode " << mode << " at " << x << "," << y;
    }
}
