// Today's composed blends and stretched forms against the ones that always went through the work
// sprite (tests/render/draw_types_oracle.h), and the keyed copy against its pixel-by-pixel loop: seeded
// random cells, positions past every edge, clip rectangles inside and beyond the game, draw rectangles
// smaller and larger than the cell, keyed and unkeyed work sprites, both depths, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "draw_types_oracle.h"
#include "render/draw_types.h"
#include "support/render_fixture.h"

namespace {

using platform::PixelFormat;
using probe::RenderScene;
using probe::Seeded;

struct Form {
  const char* name;
  PixelFormat format;
};
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class DrawTypeOracle : public ::testing::TestWithParam<Form> {};

// Every pixel of a surface, row by row.
std::vector<uint32_t> Pixels(const platform::Surface& s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) out.push_back(probe::get(s, x, y));
  return out;
}

// The old handler of a draw type, for the types whose handlers changed.
std::function<void(int32_t)> OldHandler(int32_t type, bool bits32) {
  using namespace oracle::composed;
  if (bits32) {
    switch (type) {
      case 4: return Composed<32, Put::Alpha>;
      case 5: return Composed<32, Put::Half>;
      case 20: return Composed<32, Put::AddScaled>;
      case 21: return Composed<32, Put::Add>;
    }
  } else {
    switch (type) {
      case 4: return Composed<16, Put::Alpha>;
      case 5: return Composed<16, Put::Half>;
      case 20: return Composed<16, Put::AddScaled>;
      case 21: return Composed<16, Put::Add>;
    }
  }
  switch (type) {
    case 2: return Stretched<16, Put::Keyed, Blink::Always>;
    case 3: return Stretched<16, Put::Opaque, Blink::Always>;
  }
  return nullptr;
}

TEST_P(DrawTypeOracle, ComposedAndStretchedFormsGiveTheWorkSpriteRoundTripsPixels) {
  const PixelFormat& f = GetParam().format;
  const bool bits32 = f.bytesPerPixel == 4;
  const uint32_t all = bits32 ? 0x00FFFFFFu : 0xFFFFu;
  Seeded rnd{99};
  const int32_t types[] = {2, 3, 4, 5, 20, 21};
  for (int round = 0; round < 600; ++round) {
    const int32_t type = types[round % 6];
    const int W = rnd.in(20, 45), H = rnd.in(16, 37);
    const int PW = rnd.in(3, 27), PH = rnd.in(3, 23);
    std::vector<uint32_t> pic(PW * PH), screen(W * H);
    const uint32_t key = rnd.next() & all;
    for (uint32_t& v : pic) v = rnd.next() % 4 == 0 ? (rnd.next() % 2 ? 0 : key) : rnd.next() & all;
    for (uint32_t& v : screen) v = rnd.next() & all;
    // The cell and the draw rectangle: mostly the whole picture, sometimes a part or more than the cell.
    const int dx1 = rnd.in(0, PW / 3), dy1 = rnd.in(0, PH / 3);
    const int dx2 = rnd.in(dx1 + 1, PW), dy2 = rnd.in(dy1 + 1, PH);
    const int cellW = rnd.next() % 4 == 0 ? rnd.in(1, PW + 3) : dx2 - dx1;
    const int cellH = rnd.next() % 4 == 0 ? rnd.in(1, PH + 3) : dy2 - dy1;
    const float x = static_cast<float>(rnd.in(-PW - 3, W + 2)) + 0.25f, y = static_cast<float>(rnd.in(-PH - 3, H + 2));
    const int sxs = rnd.in(1, W + 4), sys = rnd.in(1, H + 4);
    // The clip rectangle: the game, a part of it, or past its edges.
    platform::Rect clip{0, 0, W, H};
    if (round % 3 == 1) clip = platform::Rect{rnd.in(0, 5), rnd.in(0, 5), W - rnd.in(0, 5), H - rnd.in(0, 5)};
    if (round % 7 == 3) clip = platform::Rect{-rnd.in(1, 4), rnd.in(-3, 3), W + rnd.in(0, 4), H + rnd.in(1, 3)};
    const bool keyedWork = rnd.next() % 2 == 0;
    const int32_t blend = rnd.in(0, 100);
    std::vector<uint32_t> results[2];
    for (int pass = 0; pass < 2; ++pass) {
      RenderScene scene(f, W, H, 4);
      auto picture = platform::Surface::create(PW, PH, f);
      for (int j = 0; j < PW * PH; ++j) probe::set(*picture, j % PW, j / PW, pic[j]);
      picture->setColorKey(key);
      const int32_t image = scene.addImage(*picture);
      platform::Surface* work = elDraw::ObjectSurface(Engine::workSprite);
      // The work sprite starts with a picture of its own, which no pixel on screen may show.
      for (int j = 0; j < work->width() * work->height(); ++j)
        probe::set(*work, j % work->width(), j / work->width(), (j * 2654435761u) & all);
      if (keyedWork) work->setColorKey(key);
      for (int i = 0; i < W * H; ++i) probe::set(*scene.draw.target, i % W, i / W, screen[i]);
      ObjectRecord& r = RenderScene::Sprite(1, image, type, x, y, cellW, cellH);
      r.dDrawX1 = dx1;
      r.dDrawY1 = dy1;
      r.dDrawX2 = dx2;
      r.dDrawY2 = dy2;
      r.dSXsiz = sxs;
      r.dSYsiz = sys;
      r.dBlend = blend;
      elDraw::clipRect = clip;
      if (pass == 0)
        OldHandler(type, bits32)(1);
      else
        ObjDraw::Draw(1);
      results[pass] = Pixels(*scene.draw.target);
    }
    for (int i = 0; i < W * H; ++i)
      ASSERT_EQ(results[1][i], results[0][i]) << "round " << round << ", type " << type << " at " << i % W << ","
                                              << i / W;
  }
}

// The keyed copy between two surfaces against the loop it replaced, over odd widths and offsets.
TEST_P(DrawTypeOracle, KeyedCopyKeepsThePixelLoopsResult) {
  const PixelFormat& f = GetParam().format;
  const uint32_t all = f.bytesPerPixel == 4 ? 0xFFFFFFFFu : 0xFFFFu;
  Seeded rnd{5};
  for (int round = 0; round < 300; ++round) {
    const int SW = rnd.in(1, 70), SH = rnd.in(1, 9), DW = rnd.in(SW, 90), DH = rnd.in(SH, 12);
    auto src = platform::Surface::create(SW, SH, f);
    auto dst = platform::Surface::create(DW, DH, f);
    const uint32_t key = rnd.next() & all;
    for (int j = 0; j < SW * SH; ++j) probe::set(*src, j % SW, j / SW, rnd.next() % 3 == 0 ? key : rnd.next() & all);
    for (int j = 0; j < DW * DH; ++j) probe::set(*dst, j % DW, j / DW, rnd.next() & all);
    src->setColorKey(key);
    const platform::Rect from{rnd.in(0, SW - 1), rnd.in(0, SH - 1), 0, 0};
    const platform::Rect r{from.left, from.top, rnd.in(from.left + 1, SW), rnd.in(from.top + 1, SH)};
    const int x = rnd.in(0, DW - (r.right - r.left)), y = rnd.in(0, DH - (r.bottom - r.top));
    // The old loop: every pixel that is not the key replaces the destination's.
    std::vector<uint32_t> want = Pixels(*dst);
    for (int j = r.top; j < r.bottom; ++j)
      for (int i = r.left; i < r.right; ++i) {
        const uint32_t v = probe::get(*src, i, j);
        if (v != key) want[(y + j - r.top) * DW + x + i - r.left] = v;
      }
    ASSERT_EQ(platform::copy(*dst, x, y, *src, r, platform::CopyKey::source), platform::SurfaceResult::ok);
    ASSERT_EQ(Pixels(*dst), want) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawTypeOracle,
                         ::testing::Values(Form{"Rgb565", platform::kFormat565},
                                           Form{"Xrgb8888", platform::kFormatX8R8G8B8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
