// Sprite blits at 32 bits, 1,000 sprites of 64 x 64 a frame, each beside pixman doing the same
// composite on the same pixels in the same run: alpha blend at 50 %, saturating add, rotated and zoomed
// copy, and keyed copy. Our sprites mark transparency with raw 0; pixman gets the same picture with
// alpha 0 there and 0xFF elsewhere, which composites identically under OVER and ADD.
#include <benchmark/benchmark.h>

#include "bench_frames.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "media/draw/blit_fast.h"
#include "media/draw/blit_soft.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "platform/surface.h"

#ifdef TOVEK_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

// One lazily built scene feeds the benchmarks here: it points the global drawing state of elDraw
// at a 640 x 480 back buffer, puts a disc sprite into a slot and fixes 1,000 positions. The 32-bit
// loops draw through that state, while the pixman loops composite an ARGB twin of the sprite
// straight into the same buffer. The 16-bit loops borrow the state through with16, which swaps in
// a 5-6-5 target and sprite and then puts the 32-bit setup back. Whatever a benchmark changes in
// the shared state or in pixman's source image has to be undone before the next one runs.
constexpr int kScreenW = 640, kScreenH = 480, kSide = 64, kSprites = 1000, kSlot = 8;
// The disc is 64 across and 80 at zoom 1.25, at whatever angle, so it fits in 96.
constexpr int kBox = 96;  // rotated sprites are drawn into a box that holds the turned picture

// Building this sets elDraw's globals as well as its own members. drawTarget is a plain pointer to
// back, so the scene must outlive every blit.
struct Scene {
  std::unique_ptr<platform::Surface> back;
  std::vector<int> xs, ys;
  std::vector<uint32_t> spriteArgb;  // the picture for pixman: alpha 0 where ours has raw 0
  Scene() {
    back = platform::Surface::create(kScreenW, kScreenH, platform::kFormatX8R8G8B8);
    elDraw::screenFormat = platform::kFormatX8R8G8B8;
    elDraw::SetFormatTables(platform::kFormatX8R8G8B8);
    elDraw::BuildRotationSineTable();
    elDraw::drawTarget = back.get();
    elDraw::screenWidth = kScreenW;
    elDraw::screenHeight = kScreenH;
    elDraw::clipRect = platform::Rect{0, 0, kScreenW, kScreenH};
    auto sprite = platform::Surface::create(kSide, kSide, platform::kFormatX8R8G8B8);
    platform::SurfaceLock l;
    sprite->lock(l);
    spriteArgb.resize(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // A disc with a soft colour ramp; the corners are transparent.
        const int dx = x - kSide / 2, dy = y - kSide / 2;
        // The comparison is strict: at x = 0, y = 32 the sum is 32 * 32 = 1024, not below 1024, so
        // that pixel is transparent.
        const bool in = dx * dx + dy * dy < (kSide / 2) * (kSide / 2);
        // The constant blue 0x60 keeps a pixel inside the disc from being raw 0, which would make
        // it transparent. x * 4 reaches at most 252, so a channel never spills into its neighbour;
        // the centre (32, 32) gives 0x808060.
        const uint32_t c = in ? (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | 0x60u : 0u;
        std::memcpy(l.bits + y * l.pitch + x * 4, &c, 4);
        // Rows are packed here, 64 pixels each, whereas the surface's rows are l.pitch bytes
        // apart.
        spriteArgb[y * kSide + x] = in ? 0xFF000000u | c : 0u;
      }
    sprite->unlock();
    sprite->setColorKey(0);
    elDraw::SpriteTable[kSlot].surface = std::move(sprite);
    std::snprintf(elDraw::SpriteTable[kSlot].name, 32, "bench");
    // A fixed seed gives the same positions in every run, so timings stay comparable. The unsigned
    // arithmetic wraps at 32 bits, and the upper half is used because the low bits of such a
    // generator repeat quickly.
    uint32_t seed = 12345;
    for (int i = 0; i < kSprites; ++i) {
      seed = seed * 214013u + 2531011u;
      // x stays within 0 to 543 and y within 0 to 383, so even the 96-pixel box ends inside the
      // screen (543 + 96 = 639) and no edge clipping enters the timings.
      xs.push_back(int((seed >> 16) % (kScreenW - kBox)));
      seed = seed * 214013u + 2531011u;
      ys.push_back(int((seed >> 16) % (kScreenH - kBox)));
    }
  }
};

// The scene is built on the first call, ahead of the timed loop, so a benchmark picked out alone
// by a filter still finds its setup done.
Scene& scene() {
  static Scene s;
  return s;
}

void Ours_AlphaBlend(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) elDraw::BlitAlpha32(s.xs[i], s.ys[i], 0.5f, kSlot, 0, 0, kSide, kSide);
    // Makes the compiler treat the pixels as observed, so the drawing can't be optimised away.
    benchmark::ClobberMemory();
  }
}

void Ours_Additive(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    // The clear is inside the timed loop; Pixman_Additive clears too, so both carry its cost.
    platform::fill(*s.back, 0);  // keep the sums from saturating into a trivial case
    for (int i = 0; i < kSprites; ++i) elDraw::BlitAdd32(s.xs[i], s.ys[i], kSlot, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
}

void Ours_RotateZoom(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i)
      elDraw::BlitRotateZoom32(s.xs[i], s.ys[i], s.xs[i] + kBox, s.ys[i] + kBox, 30, 1.25f, kSlot, 0, 0, kSide,
                               kSide);
    benchmark::ClobberMemory();
  }
}

void Ours_KeyedCopy(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) elDraw::BltKeyed(s.xs[i], s.ys[i], kSlot, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
}

// The 16-bit twins on a 5-6-5 copy of the same scene, for reference (pixman has no matching composite).
struct Scene16 {
  std::unique_ptr<platform::Surface> back = platform::Surface::create(kScreenW, kScreenH, platform::kFormat565);
  std::unique_ptr<platform::Surface> sprite = platform::Surface::create(kSide, kSide, platform::kFormat565);
  Scene16() {
    const Scene& s = scene();
    platform::SurfaceLock l;
    sprite->lock(l);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t c = s.spriteArgb[y * kSide + x];
        // Packs 8-8-8 into 5-6-5: the centre's 0xFF808060 gives 0x8000 | 0x0400 | 0x000C, and the
        // final 1 makes it 0x840D. That low bit guarantees that no opaque pixel turns into raw 0.
        const uint16_t v = c == 0 ? 0 : static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F) | 1);
        std::memcpy(l.bits + y * l.pitch + x * 2, &v, 2);
      }
    sprite->unlock();
  }
};

// Runs f with the 16-bit sprite in the slot after the 32-bit one. The callers put their whole
// benchmark loop in f, so the swapping is not timed.
template <typename F>
void with16(F f) {
  static Scene16 s16;
  platform::Surface* back32 = elDraw::drawTarget;
  auto& slot = elDraw::SpriteTable[kSlot + 1].surface;
  // The slot only borrows the sprite, which s16 still owns; the release() after f() gives it up
  // without deleting it. Leaving it there would have two owners free the same surface.
  slot.reset(s16.sprite.get());
  elDraw::drawTarget = s16.back.get();
  // The tables have to match the target's format, so they change together with drawTarget, both
  // here and on the way back.
  elDraw::SetFormatTables(platform::kFormat565);
  f();
  slot.release();
  elDraw::drawTarget = back32;
  elDraw::SetFormatTables(platform::kFormatX8R8G8B8);
}

void Ours16_AlphaBlend(benchmark::State& state) {
  Scene& s = scene();
  with16([&] {
    for (auto _ : state) {
      for (int i = 0; i < kSprites; ++i) elDraw::BlitAlpha16(s.xs[i], s.ys[i], 0.5f, kSlot + 1, 0, 0, kSide, kSide);
      benchmark::ClobberMemory();
    }
  });
}

void Ours16_Additive(benchmark::State& state) {
  Scene& s = scene();
  with16([&] {
    for (auto _ : state) {
      for (int i = 0; i < kSprites; ++i) elDraw::BlitAdd16(s.xs[i], s.ys[i], kSlot + 1, 0, 0, kSide, kSide);
      benchmark::ClobberMemory();
    }
  });
}

void Ours16_RotateZoom(benchmark::State& state) {
  Scene& s = scene();
  with16([&] {
    for (auto _ : state) {
      for (int i = 0; i < kSprites; ++i)
        elDraw::BlitRotateZoom16(s.xs[i], s.ys[i], s.xs[i] + kBox, s.ys[i] + kBox, 30, 1.25f, kSlot + 1, 0, 0, kSide,
                                 kSide);
      benchmark::ClobberMemory();
    }
  });
}

void Ours_Half(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) elDraw::BlitHalf32(s.xs[i], s.ys[i], kSlot, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
}

void Ours16_Half(benchmark::State& state) {
  Scene& s = scene();
  with16([&] {
    for (auto _ : state) {
      for (int i = 0; i < kSprites; ++i) elDraw::BlitHalf16(s.xs[i], s.ys[i], kSlot + 1, 0, 0, kSide, kSide);
      benchmark::ClobberMemory();
    }
  });
}

#ifdef TOVEK_HAVE_PIXMAN
// The pixman images wrap memory owned by Scene and copy nothing, so dst draws into the very buffer
// our blits use, and the scene must stay alive as long as they do.
struct PixmanScene {
  pixman_image_t* dst;
  pixman_image_t* src;
  pixman_image_t* half;
  PixmanScene() {
    Scene& s = scene();
    dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH,
                                   reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(s.back->data())),
                                   s.back->pitch());
    src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, s.spriteArgb.data(), kSide * 4);
    // pixman's colour channels are 16 bits wide, so 0x8000 is about one half. Used as a mask, only
    // its alpha counts.
    pixman_color_t c{0, 0, 0, 0x8000};
    half = pixman_image_create_solid_fill(&c);
  }
};

PixmanScene& pix() {
  static PixmanScene p;
  return p;
}

void Pixman_AlphaBlend(benchmark::State& state) {
  Scene& s = scene();
  PixmanScene& p = pix();
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, p.src, p.half, p.dst, 0, 0, 0, 0, s.xs[i], s.ys[i], kSide, kSide);
    benchmark::ClobberMemory();
  }
}

void Pixman_Additive(benchmark::State& state) {
  Scene& s = scene();
  PixmanScene& p = pix();
  for (auto _ : state) {
    platform::fill(*s.back, 0);
    for (int i = 0; i < kSprites; ++i)
      pixman_image_composite32(PIXMAN_OP_ADD, p.src, nullptr, p.dst, 0, 0, 0, 0, s.xs[i], s.ys[i], kSide, kSide);
    benchmark::ClobberMemory();
  }
}

void Pixman_RotateZoom(benchmark::State& state) {
  Scene& s = scene();
  PixmanScene& p = pix();
  // Destination box pixel -> source pixel: about the box centre, turned by 30 degrees, scaled by 1 / 1.25.
  const double a = 30.0 * M_PI / 180.0, z = 1.25;
  // The steps apply in call order. The box centre (48, 48) goes to (0, 0) and ends at (32, 32),
  // the sprite's centre; (88, 48) becomes (40, 0), turns to about (34.6, -20), shrinks to (27.7,
  // -16) and lands at (59.7, 16), on the disc's edge.
  pixman_f_transform ft;
  pixman_f_transform_init_identity(&ft);
  pixman_f_transform_translate(&ft, nullptr, -kBox / 2.0, -kBox / 2.0);
  pixman_f_transform_rotate(&ft, nullptr, std::cos(-a), std::sin(-a));
  pixman_f_transform_scale(&ft, nullptr, 1.0 / z, 1.0 / z);
  pixman_f_transform_translate(&ft, nullptr, kSide / 2.0, kSide / 2.0);
  pixman_transform t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(p.src, &t);
  pixman_image_set_filter(p.src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  // Box pixels that map outside the sprite read as transparent, so OVER leaves the target
  // unchanged there.
  pixman_image_set_repeat(p.src, PIXMAN_REPEAT_NONE);
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, p.src, nullptr, p.dst, 0, 0, 0, 0, s.xs[i], s.ys[i], kBox, kBox);
    benchmark::ClobberMemory();
  }
  // p.src is shared, so a transform left on it would also turn the sprite in Pixman_KeyedCopy,
  // which runs later.
  pixman_image_set_transform(p.src, nullptr);
}

// With alpha only 0 or 0xFF, OVER either keeps the target pixel or replaces it, which is what a
// keyed copy does.
void Pixman_KeyedCopy(benchmark::State& state) {
  Scene& s = scene();
  PixmanScene& p = pix();
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, p.src, nullptr, p.dst, 0, 0, 0, 0, s.xs[i], s.ys[i], kSide, kSide);
    benchmark::ClobberMemory();
  }
}

#endif

// Each of ours right before pixman's doing the same, so that the two run side by side in one process
// and a machine whose load changes from minute to minute weighs on both alike.
#define TOVEK_BLIT_BENCH(name) BENCHMARK(name)->Apply(bench::FixedFrames)->Unit(benchmark::kMillisecond)
TOVEK_BLIT_BENCH(Ours_AlphaBlend);
#ifdef TOVEK_HAVE_PIXMAN
TOVEK_BLIT_BENCH(Pixman_AlphaBlend);
#endif
// These have no pixman counterpart. The half blits take no alpha argument and can be read against
// the 0.5 blends around them.
TOVEK_BLIT_BENCH(Ours_Half);
TOVEK_BLIT_BENCH(Ours16_Half);
TOVEK_BLIT_BENCH(Ours16_AlphaBlend);
TOVEK_BLIT_BENCH(Ours16_Additive);
TOVEK_BLIT_BENCH(Ours16_RotateZoom);
TOVEK_BLIT_BENCH(Ours_Additive);
#ifdef TOVEK_HAVE_PIXMAN
TOVEK_BLIT_BENCH(Pixman_Additive);
#endif
TOVEK_BLIT_BENCH(Ours_RotateZoom);
#ifdef TOVEK_HAVE_PIXMAN
TOVEK_BLIT_BENCH(Pixman_RotateZoom);
#endif
TOVEK_BLIT_BENCH(Ours_KeyedCopy);
#ifdef TOVEK_HAVE_PIXMAN
TOVEK_BLIT_BENCH(Pixman_KeyedCopy);
#endif

}  // namespace

BENCHMARK_MAIN();
