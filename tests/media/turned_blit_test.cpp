// The turned blits' walk against the walk they had before their spans went eight pixels at a time
// (tests/media/turned_blit_oracle.h): every angle, zooms from a quarter to past three, boxes cut by every
// edge of the clip rectangle, odd sizes, sources with holes, each op, at both depths, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/draw/blit_kernels.h"
#include "media/draw/blit_soft.h"
#include "support/draw_fixture.h"
#include "turned_blit_oracle.h"

namespace {

using platform::PixelFormat;
using platform::Surface;

constexpr int kSlot = 9;

// The span kernel takes U / 360 as U times the single-precision reciprocal of 360; below its reach
// that is the integer quotient for every U there is.
TEST(TurnedBlit, ReciprocalQuotientIsTheIntegerQuotientWithinItsReach) {
  volatile float inverse = 1.0f / 360.0f;  // the kernel's constant, not folded into a division
  const float r = inverse;
  const int32_t reach = static_cast<int32_t>(elDraw::kernels::kReciprocalQuotientReach);
  int32_t wrong = 0, first = 0;
  for (int32_t u = -reach + 1; u < reach; ++u)
    if (static_cast<int32_t>(static_cast<float>(u) * r) != u / 360 && wrong++ == 0) first = u;
  EXPECT_EQ(wrong, 0) << "first at U = " << first;
}

// A zoomed turn's tables of source places, eight quotients at a time, against the loop they were
// built by before: seeded random offsets, zooms and sizes, runs that start and end anywhere (or
// nowhere), the same table entries and the same first and last quotient.
TEST(TurnedBlit, ZoomQuotientTablesAreTheOnesTheScalarLoopBuilt) {
  uint32_t seed = 3;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  auto pick = [&](int64_t lo, int64_t hi) { return lo + static_cast<int64_t>((next() >> 4) % static_cast<uint64_t>(hi - lo + 1)); };
  constexpr int32_t kOutside = INT32_MIN;
  std::vector<int32_t> now(600), then(600);
  for (int round = 0; round < 3000; ++round) {
    const int64_t first = pick(-400, 400), offset = pick(-300, 300), size = pick(1, 120);
    const int32_t count = static_cast<int32_t>(pick(1, 500)), origin = static_cast<int32_t>(pick(-50, 200));
    const int32_t scale = round % 2 == 0 ? 1 : static_cast<int32_t>(pick(1, 5000));
    const float zooms[] = {0.25f, 0.5f, 0.73f, 1.0f, 1.25f, 3.3f, static_cast<float>(pick(1, 400)) / 100.0f};
    const float inv = 1.0f / zooms[round % 7];
    // The loop as it was.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int64_t q = first; q < first + count; ++q) {
      const int64_t u = elDraw::kernels::truncX86(static_cast<float>(q - offset) * inv);
      const bool in = u >= 0 && u < size;
      then[static_cast<size_t>(q - first)] = in ? static_cast<int32_t>((origin + u) * scale) : kOutside;
      if (in) lo = std::min(lo, q), hi = std::max(hi, q);
    }
    for (bool wide : {false, true}) {
      if (wide && !elDraw::kernels::processorHasAvx2()) continue;
      std::fill(now.begin(), now.end(), 0x5A5A5A5A);
      const elDraw::kernels::QuotientRun run =
          elDraw::kernels::zoomQuotients(now.data(), first, count, offset, inv, size, origin, scale, kOutside, wide);
      ASSERT_EQ(run.first, lo) << "round " << round << (wide ? " wide" : "");
      ASSERT_EQ(run.last, hi) << "round " << round << (wide ? " wide" : "");
      ASSERT_TRUE(std::equal(now.begin(), now.begin() + count, then.begin())) << "round " << round;
      ASSERT_EQ(now[static_cast<size_t>(count)], 0x5A5A5A5A) << "round " << round;  // nothing past the run
    }
  }
}

struct Form {
  const char* name;
  PixelFormat format;
};
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class TurnedBlitOracle : public ::testing::TestWithParam<Form> {};

enum class Kind { Rotate, Zoom, Alpha, AlphaOutOfRange, Add, AddOutOfRange };

TEST_P(TurnedBlitOracle, EveryAngleAndZoomGivesTheOldWalksPixels) {
  const PixelFormat& f = GetParam().format;
  const bool wide = f.bytesPerPixel == 4;
  const int TW = 61, TH = 47;
  const uint32_t all = wide ? 0xFFFFFFFFu : 0xFFFFu;
  const float zooms[] = {0.25f, 0.5f, 0.77f, 1.0f, 1.25f, 1.5f, 2.0f, 3.3f};
  probe::Seeded rnd{2024};
  auto next = [&] { return rnd.next(); };
  const bool detected = elDraw::blitWideVectors;
  for (int deg = 0; deg < 360; ++deg)
    for (float zoom : zooms) {
      const Kind kind = static_cast<Kind>(next() % 6);
      // Odd and even source sizes, a source rectangle inside a larger sprite, boxes reaching past every
      // side of the clip rectangle.
      const int SW = 5 + int(next() % 30), SH = 5 + int(next() % 26);
      const int PW = SW + int(next() % 3), PH = SH + int(next() % 3);
      const int sx1 = PW - SW, sy1 = PH - SH;
      const int w = 4 + int(next() % 60), h = 4 + int(next() % 50);
      const int x1 = int(next() % (TW + 20)) - w / 2 - 10, y1 = int(next() % (TH + 20)) - h / 2 - 10;
      const float a = kind == Kind::AlphaOutOfRange ? -0.75f + float(next() % 300) / 100.0f
                      : kind == Kind::AddOutOfRange ? 3.0e6f * (next() % 2 ? 1.0f : -1.0f)
                                                    : float(next() % 101) / 100.0f;
      std::vector<uint32_t> pic(PW * PH), before(TW * TH);
      for (uint32_t& v : pic) v = next() % 5 == 0 ? 0 : next() & all;
      for (uint32_t& v : before) v = next() & all;
      const int clipL = int(next() % 6), clipT = int(next() % 6), clipR = TW - int(next() % 6), clipB = TH - int(next() % 6);
      // 0: the old walk; 1: today's with the processor's vectors; 2: today's without them.
      std::vector<uint32_t> results[3];
      for (int pass = 0; pass < 3; ++pass) {
        elDraw::blitWideVectors = pass == 2 ? false : detected;
        probe::DrawScene scene(f, TW, TH);
        auto src = Surface::create(PW, PH, f);
        for (int j = 0; j < PW * PH; ++j) probe::set(*src, j % PW, j / PW, pic[j]);
        scene.put(kSlot, std::move(src));
        for (int i = 0; i < TW * TH; ++i) probe::set(*scene.target, i % TW, i / TW, before[i]);
        elDraw::SetClipRect(clipL, clipT, clipR, clipB);
        const int x2 = x1 + w, y2 = y1 + h;
        const elDraw::kernels::Channels ch = elDraw::kernels::Channels::current();
        auto run = [&](auto p) -> int {
          using P = decltype(p);
          using elDraw::kernels::AddScaledOp;
          using elDraw::kernels::AlphaOp;
          using elDraw::kernels::CopyOp;
          const bool old = pass == 0;
          switch (kind) {
            case Kind::Rotate:
              if (old) return oracle::Rotating<P, false>(x1, y1, x2, y2, deg, 1.0f, kSlot, sx1, sy1, PW, PH, CopyOp{});
              return wide ? elDraw::BlitRotate32(x1, y1, x2, y2, deg, kSlot, sx1, sy1, PW, PH)
                          : elDraw::BlitRotate16(x1, y1, x2, y2, deg, kSlot, sx1, sy1, PW, PH);
            case Kind::Zoom:
              if (old) return oracle::Rotating<P, true>(x1, y1, x2, y2, deg, zoom, kSlot, sx1, sy1, PW, PH, CopyOp{});
              return wide ? elDraw::BlitRotateZoom32(x1, y1, x2, y2, deg, zoom, kSlot, sx1, sy1, PW, PH)
                          : elDraw::BlitRotateZoom16(x1, y1, x2, y2, deg, zoom, kSlot, sx1, sy1, PW, PH);
            case Kind::Alpha:
            case Kind::AlphaOutOfRange:
              if (old && kind == Kind::Alpha)
                return oracle::Rotating<P, true>(x1, y1, x2, y2, deg, zoom, kSlot, sx1, sy1, PW, PH,
                                                 AlphaOp<P, true>{ch, a, 1.0f - a});
              if (old)
                return oracle::Rotating<P, true>(x1, y1, x2, y2, deg, zoom, kSlot, sx1, sy1, PW, PH,
                                                 AlphaOp<P, false>{ch, a, 1.0f - a});
              return wide ? elDraw::BlitRotateZoomAlpha32(x1, y1, x2, y2, deg, zoom, a, kSlot, sx1, sy1, PW, PH)
                          : elDraw::BlitRotateZoomAlpha16(x1, y1, x2, y2, deg, zoom, a, kSlot, sx1, sy1, PW, PH);
            case Kind::Add:
            case Kind::AddOutOfRange:
              if (old && kind == Kind::Add)
                return oracle::Rotating<P, true>(x1, y1, x2, y2, deg, zoom, kSlot, sx1, sy1, PW, PH,
                                                 AddScaledOp<P, true>{ch, a});
              if (old)
                return oracle::Rotating<P, true>(x1, y1, x2, y2, deg, zoom, kSlot, sx1, sy1, PW, PH,
                                                 AddScaledOp<P, false>{ch, a});
              return wide ? elDraw::BlitRotateZoomAdd32(x1, y1, x2, y2, deg, zoom, a, kSlot, sx1, sy1, PW, PH)
                          : elDraw::BlitRotateZoomAdd16(x1, y1, x2, y2, deg, zoom, a, kSlot, sx1, sy1, PW, PH);
          }
          return -1;
        };
        const int done = wide ? run(uint32_t{}) : run(uint16_t{});
        ASSERT_EQ(done, 1) << deg << " deg, zoom " << zoom;
        for (int i = 0; i < TW * TH; ++i) results[pass].push_back(scene.at(i % TW, i / TW));
      }
      for (int pass = 1; pass < 3; ++pass)
        for (int i = 0; i < TW * TH; ++i)
          ASSERT_EQ(results[pass][i], results[0][i])
              << deg << " deg, zoom " << zoom << ", kind " << int(kind) << ", pass " << pass << " at " << i % TW
              << "," << i / TW;
    }
  elDraw::blitWideVectors = detected;
}

INSTANTIATE_TEST_SUITE_P(Depths, TurnedBlitOracle,
                         ::testing::Values(Form{"Rgb565", platform::kFormat565}, Form{"Rgb555", platform::kFormat555},
                                           Form{"Xrgb8888", platform::kFormatX8R8G8B8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
