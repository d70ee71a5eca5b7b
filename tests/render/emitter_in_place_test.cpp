// Additive emitters drawn straight onto the target against their round trip through the work sprite
// (Emitter::drawAdditiveInPlace off): seeded random emitters of every additive draw type, clip
// rectangles inside, across and beyond the screen, both depths, frame after frame, pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/angles.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "render/emitter.h"
#include "render/particle_draw.h"
#include "render/particle_motion.h"
#include "render/render_state.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;
using probe::Seeded;

struct Form {
  const char* name;
  platform::PixelFormat format;
};
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class AdditiveInPlace : public ::testing::TestWithParam<Form> {
 protected:
  static void SetUpTestSuite() { Angle::BuildAllTables(); }
  void TearDown() override {
    Emitter::drawAdditiveInPlace = true;
    Engine::use32BitColor = 0;
  }
};

TEST_P(AdditiveInPlace, EveryFrameGivesTheRoundTripsPixels) {
  const platform::PixelFormat& f = GetParam().format;
  const uint32_t all = f.bytesPerPixel == 4 ? 0x00FFFFFFu : 0xFFFFu;
  Seeded rnd{31};
  for (int round = 0; round < 40; ++round) {
    const int W = rnd.in(24, 70), H = rnd.in(20, 50);
    const int32_t type = rnd.in(20, 29);
    std::vector<uint32_t> screen(W * H);
    for (uint32_t& v : screen) v = rnd.next() & all;
    const uint32_t setup = rnd.next();
    std::vector<uint32_t> frames[2];
    for (int pass = 0; pass < 2; ++pass) {
      Emitter::drawAdditiveInPlace = pass == 1;
      RenderScene scene(f, W, H, 4);
      Engine::use32BitColor = f.bytesPerPixel == 4 ? 1 : 0;
      ObjDraw::skipDraw = 0;
      Particle::BuildMoveTable();
      Seeded s{setup};
      for (int i = 0; i < W * H; ++i) probe::set(*scene.draw.target, i % W, i / W, screen[i]);
      EventEntry& e = RenderScene::E(1);
      e.EventState = Event::State::Active;
      e.EventKind = 15;
      Event::Emitter& b = e.body.emitter;
      b.capacity = s.in(1, 60);
      b.trailLength = s.in(0, 5);
      b.lifetime = s.in(2, 30);
      b.burstCount = s.in(1, 8);
      b.spawnX = s.in(-5, W + 5);
      b.spawnY = s.in(-5, H + 5);
      b.spawnRangeX = s.in(0, W);
      b.spawnOffsetX = b.spawnRangeX / 2;
      b.spawnRangeY = s.in(0, H);
      b.spawnOffsetY = b.spawnRangeY / 2;
      b.directionRange = Angle::angleUnits;
      b.speed = s.in(0, 300);
      b.speedRange = s.in(0, 300);
      b.timeScalePercent = 100;
      b.motionType = s.in(1, 2);
      b.accelY = s.in(-3, 3);
      b.drawType = type;
      b.red = s.in(0, 255);
      b.green = s.in(0, 255);
      b.blue = s.in(0, 255);
      b.red2 = s.in(0, 255);
      b.green2 = s.in(0, 255);
      b.blue2 = s.in(0, 255);
      b.ringSegments = s.in(0, 6);
      b.ringSegmentStep = s.in(1, 60);
      // A clip of the emitter's own, inside, across or beyond the screen; or the screen's.
      if (s.next() % 2 == 0) {
        b.useClip = 1;
        b.clipX1 = s.in(-6, W / 2);
        b.clipY1 = s.in(-6, H / 2);
        b.clipX2 = s.in(W / 2, W + 6);
        b.clipY2 = s.in(H / 2, H + 6);
      }
      if (round % 5 == 4) elDraw::clipRect = platform::Rect{s.in(0, 4), s.in(0, 4), W - s.in(0, 4), H - s.in(0, 4)};
      Event::AllocParticles();
      Random::Seed(static_cast<int32_t>(setup & 0x7FFF));
      for (int frame = 0; frame < 12; ++frame) {
        Emitter::Update(1);
        for (int i = 0; i < W * H; ++i) frames[pass].push_back(probe::get(*scene.draw.target, i % W, i / W));
      }
      Event::FreeParticles();
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t i = 0; i < frames[0].size(); ++i)
      ASSERT_EQ(frames[1][i], frames[0][i]) << "round " << round << ", type " << type << ", frame "
                                            << i / (W * H) << " at " << (i % (W * H)) % W << ","
                                            << (i % (W * H)) / W;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, AdditiveInPlace,
                         ::testing::Values(Form{"Rgb565", platform::kFormat565},
                                           Form{"Xrgb8888", platform::kFormatX8R8G8B8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The additive pixel's byte-wise sum on the 8-8-8 layout against the per-channel sum it stands for.
TEST(AdditivePixel, ByteWiseSumIsThePerChannelSum) {
  probe::DrawScene scene(platform::kFormatX8R8G8B8, 16, 16);
  Seeded rnd{77};
  for (int round = 0; round < 20000; ++round) {
    const int x = rnd.in(0, 15), y = rnd.in(0, 15);
    // Pixels with stray top bits and channels near the top, colours with stray high bits.
    const uint32_t before = rnd.next() % 4 == 0 ? rnd.next() | 0x00F0F0F0u : rnd.next();
    const uint32_t color = rnd.next() % 3 == 0 ? rnd.next() | 0xC0C0C0u : rnd.next();
    probe::set(*scene.target, x, y, before);
    ASSERT_NE(elDraw::LockTarget32(), 0);
    ASSERT_EQ(elDraw::AddPixel32(x, y, color), 1);
    elDraw::UnlockTarget();
    // Each channel's value plus the colour's component scaled to it, at most the maximum.
    uint32_t want = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t comp = (((color >> (8 * c)) & 0xFFu) * 256u) >> 8;
      const uint32_t shift = platform::kFormatX8R8G8B8.shift[c];
      const uint32_t v = ((before >> shift) & 0xFFu) + comp;
      want |= (v > 0xFFu ? 0xFFu : v) << shift;
    }
    ASSERT_EQ(probe::get(*scene.target, x, y), want) << std::hex << before << " + " << color;
  }
}

}  // namespace
