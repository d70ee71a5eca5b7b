#include "media/draw/blit_fast.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/window_setup.h"
#include "core/random.h"
#include "core/runtime.h"
#include "media/draw/display.h"
#include "support/draw_fixture.h"
#include "support/fake_window.h"
#include "support/fakes.h"
#include "support/image_files.h"

using platform::PixelFormat;
using platform::Rect;
using platform::Surface;

namespace {

constexpr int kSprite = 12;
constexpr int kOther = 13;

struct NamedFormat {
  const char* name;
  PixelFormat format;
};
void PrintTo(const NamedFormat& f, std::ostream* os) { *os << f.name; }
const NamedFormat kFormats[] = {
    {"Rgb565", platform::kFormat565}, {"Rgb555", platform::kFormat555}, {"Xrgb8888", platform::kFormatX8R8G8B8}};

class FastCopies : public ::testing::TestWithParam<NamedFormat> {
 protected:
  const PixelFormat& fmt() const { return GetParam().format; }
};

// Target pixel (x, y) shows sprite pixel (u, v), or 0 when u < 0.
void expectRows(const probe::DrawScene& scene, const std::vector<std::vector<int>>& rowSource,
                const std::vector<int>& xOffset, const char* what) {
  for (int y = 0; y < scene.target->height(); ++y)
    for (int x = 0; x < scene.target->width(); ++x) {
      const int v = rowSource[y].empty() ? -1 : rowSource[y][0];
      const int u = x - xOffset[y];
      const bool on = v >= 0 && u >= 0 && u < 4;
      EXPECT_EQ(scene.at(x, y), on ? probe::coord(u, v) : 0u) << what << " at " << x << "," << y;
    }
}

}  // namespace

TEST_P(FastCopies, KeyedAndOpaqueClip) {
  probe::DrawScene scene(fmt(), 8, 6);
  Surface* s = scene.put(kSprite, probe::coordSurface(4, 3, fmt()));
  s->setColorKey(probe::coord(3, 1));
  elDraw::BltKeyed(-2, 1, kSprite, 0, 0, 4, 3);  // half off the left edge
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const int u = x + 2, v = y - 1;
      const bool on = x < 2 && v >= 0 && v < 3 && !(u == 3 && v == 1);
      EXPECT_EQ(scene.at(x, y), on ? probe::coord(u, v) : 0u) << x << "," << y;
    }
  elDraw::BltOpaque(6, 4, kSprite, 0, 0, 4, 3);  // cut at the right and bottom
  EXPECT_EQ(scene.at(7, 5), probe::coord(1, 1));
  auto before = probe::coordSurface(8, 6, fmt());
  ASSERT_EQ(platform::copy(*before, 0, 0, *scene.target, Rect{0, 0, 8, 6}), platform::SurfaceResult::ok);
  elDraw::BltOpaque(-4, 0, kSprite, 0, 0, 4, 3);  // wholly outside
  elDraw::BltOpaque(8, 0, kSprite, 0, 0, 4, 3);
  elDraw::BltOpaque(0, 0, kSprite, 0, 0, 5, 3);  // source rectangle leaves the sprite
  elDraw::BltOpaque(0, 0, 2000, 0, 0, 4, 3);     // no such slot
  elDraw::BltOpaque(0, 0, kOther, 0, 0, 4, 3);   // slot without surface
  elDraw::BltKeyed(INT32_MIN, INT32_MAX, kSprite, INT32_MIN, 0, INT32_MAX, 3);
  elDraw::BltKeyed(INT32_MAX, INT32_MIN, kSprite, 0, INT32_MIN, 4, INT32_MAX);
  EXPECT_TRUE(probe::sameContents(*scene.target, *before));
}

TEST_P(FastCopies, IntoAnotherSpriteUnderTheSameClip) {
  probe::DrawScene scene(fmt(), 8, 6);
  scene.put(kSprite, probe::coordSurface(4, 3, fmt()));
  Surface* dst = scene.put(kOther, Surface::create(5, 5, fmt()));
  elDraw::SetClipRect(1, 0, 3, 6);
  elDraw::BltOpaqueToObject(kOther, 0, 0, kSprite, 0, 0, 4, 3);
  EXPECT_EQ(probe::get(*dst, 0, 0), 0u);
  EXPECT_EQ(probe::get(*dst, 1, 0), probe::coord(1, 0));
  EXPECT_EQ(probe::get(*dst, 2, 2), probe::coord(2, 2));
  EXPECT_EQ(probe::get(*dst, 3, 0), 0u);
  // The clip rectangle of the screen is larger than the sprite: what does not fit is not drawn at all.
  elDraw::SetClipRect(0, 0, 8, 6);
  elDraw::BltKeyedToObject(kOther, 3, 3, kSprite, 0, 0, 4, 3);
  EXPECT_EQ(probe::get(*dst, 3, 3), 0u);
  elDraw::BltKeyedToObject(kOther, 1, 2, kSprite, 0, 0, 4, 3);
  EXPECT_EQ(probe::get(*dst, 4, 4), probe::coord(3, 2));
}

TEST_P(FastCopies, RowMosaic) {
  {
    probe::DrawScene a(fmt(), 6, 10), b(fmt(), 6, 10);
    a.put(kSprite, probe::coordSurface(4, 8, fmt()));
    elDraw::drawTarget = a.target.get();
    elDraw::BltRowMosaic(1, 1, 1, kSprite, 0, 0, 4, 8);
    elDraw::drawTarget = b.target.get();
    elDraw::BltKeyed(1, 1, kSprite, 0, 0, 4, 8);
    EXPECT_TRUE(probe::sameContents(*a.target, *b.target));
  }
  probe::DrawScene scene(fmt(), 6, 10);
  scene.put(kSprite, probe::coordSurface(4, 8, fmt()));
  elDraw::BltRowMosaic(0, 0, 4, kSprite, 0, 0, 4, 6);  // rows 0 and 4; the last group drawn whole
  std::vector<std::vector<int>> rows(10);
  for (int y = 0; y < 8; ++y) rows[y] = {y < 4 ? 0 : 4};
  expectRows(scene, rows, std::vector<int>(10, 0), "count 4");
  elDraw::BltRowMosaic(0, 0, 0, kSprite, 0, 0, 4, 6);
  elDraw::BltRowMosaic(0, 0, -3, kSprite, 0, 0, 4, 6);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(scene.at(x, 9), 0u);
  // A huge count repeats row 0 down to the clip bottom, and stops there.
  elDraw::BltRowMosaic(0, 0, INT32_MAX, kSprite, 0, 0, 4, 6);
  EXPECT_EQ(scene.at(1, 9), probe::coord(1, 0));
}

TEST_P(FastCopies, Scanlines) {
  probe::DrawScene scene(fmt(), 4, 10);
  scene.put(kSprite, probe::coordSurface(4, 10, fmt()));
  elDraw::BltScanlines(0, 0, 2, kSprite, 0, 0, 4, 10);
  std::vector<std::vector<int>> rows(10);
  for (int r : {2, 4, 6, 8}) rows[r] = {r};
  expectRows(scene, rows, std::vector<int>(10, 0), "step 2");
  elDraw::BltScanlines(0, 0, 0, kSprite, 0, 0, 4, 10);
  expectRows(scene, rows, std::vector<int>(10, 0), "step 0");

  probe::DrawScene random(fmt(), 4, 10);
  random.put(kSprite + 1, probe::coordSurface(4, 10, fmt()));
  // A negative step draws every 1 + (next number % 3) rows: from seed 77 the numbers 290, 16146,
  // 20523, 20304, 16645 and 19243 give rows 3, 4, 5, 6 and 8, and the next step passes the end.
  Random::Seed(77);
  elDraw::BltScanlines(0, 0, -3, kSprite + 1, 0, 0, 4, 10);
  std::vector<std::vector<int>> want(10);
  for (int r : {3, 4, 5, 6, 8}) want[r] = {r};
  expectRows(random, want, std::vector<int>(10, 0), "step -3");
  elDraw::BltScanlines(0, 0, INT32_MIN, kSprite + 1, 0, 0, 4, 10);  // spread 2^31: no overflow
  // Rows from a script far outside the sprite: only the sprite's rows are walked, at once.
  elDraw::BltScanlines(0, 0, 1, kSprite + 1, 0, INT32_MIN, 4, INT32_MAX);
  elDraw::BltScanlines(0, 0, -1, kSprite + 1, 0, INT32_MIN, 4, INT32_MAX);
  elDraw::BltRowJitter(0, 0, 3, kSprite + 1, 0, INT32_MIN, 4, INT32_MAX);
  elDraw::BltRowMosaic(0, 0, 1, kSprite + 1, 0, INT32_MIN, 4, INT32_MAX);
}

TEST_P(FastCopies, RowJitter) {
  probe::DrawScene scene(fmt(), 8, 4);
  scene.put(kSprite, probe::coordSurface(4, 4, fmt()));
  elDraw::BltRowJitter(2, 0, 0, kSprite, 0, 0, 4, 4);
  std::vector<std::vector<int>> rows = {{0}, {1}, {2}, {3}};
  expectRows(scene, rows, std::vector<int>(4, 2), "amount 0");

  probe::DrawScene jitter(fmt(), 8, 4);
  jitter.put(kSprite + 1, probe::coordSurface(4, 4, fmt()));
  // Amount 1 moves each row by (next number % 2) - 1: from seed 5 the numbers 54, 28693, 12255
  // and 24449 move the first row one pixel left and leave the others.
  Random::Seed(5);
  elDraw::BltRowJitter(2, 0, 1, kSprite + 1, 0, 0, 4, 4);
  expectRows(jitter, rows, {1, 2, 2, 2}, "amount 1");
  elDraw::BltRowJitter(2, 0, INT32_MAX, kSprite + 1, 0, 0, 4, 4);  // rows land far off: nothing, no overflow
}

TEST_P(FastCopies, StretchBothWays) {
  probe::DrawScene scene(fmt(), 8, 6);
  scene.put(kSprite, probe::coordSurface(2, 2, fmt()));
  Surface* buffer = scene.put(0, Surface::create(8, 6, fmt()), "buffer");
  elDraw::stretchCaps = 1;
  elDraw::BltStretch(1, 1, kSprite, 0, 0, 2, 2, 4, 4);
  EXPECT_EQ(scene.at(1, 1), probe::coord(0, 0));
  EXPECT_EQ(scene.at(4, 4), probe::coord(1, 1));
  EXPECT_EQ(scene.at(5, 5), 0u);
  ASSERT_EQ(platform::fill(*scene.target, 0), platform::SurfaceResult::ok);
  elDraw::BltStretch(6, 0, kSprite, 0, 0, 2, 2, 4, 4);  // leaves the back buffer: refused whole
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(scene.at(x, y), 0u);
  // Without a stretching copy: through the buffer work sprite, then a clipped copy.
  elDraw::stretchCaps = 0;
  elDraw::BltStretch(6, 0, kSprite, 0, 0, 2, 2, 4, 4);
  EXPECT_EQ(probe::get(*buffer, 0, 0), probe::coord(0, 0));
  EXPECT_EQ(probe::get(*buffer, 3, 3), probe::coord(1, 1));
  EXPECT_EQ(scene.at(6, 0), probe::coord(0, 0));
  EXPECT_EQ(scene.at(7, 3), probe::coord(0, 1));
  elDraw::stretchCaps = 1;
}

TEST_P(FastCopies, CopyBackFromTheTarget) {
  probe::DrawScene scene(fmt(), 30, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 30; ++x) probe::set(*scene.target, x, y, probe::coord(x, y));
  Surface* dst = scene.put(kSprite, Surface::create(20, 4, fmt()));
  elDraw::SetClipRect(12, 0, 30, 4);
  elDraw::CopyTargetToObject(kSprite, 2, 0, 20, 4);  // x1 = clip left - 10
  EXPECT_EQ(probe::get(*dst, 9, 0), 0u);
  EXPECT_EQ(probe::get(*dst, 10, 0), probe::coord(12, 0));
  EXPECT_EQ(probe::get(*dst, 17, 3), probe::coord(19, 3));
  elDraw::CopyTargetToObject(kSprite, INT32_MIN, 0, 14, 4);  // would land 2^31 columns in: nothing
  EXPECT_EQ(probe::get(*dst, 0, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, FastCopies, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The restore path, on the real display set-up over a fake window.
class SurfaceRestore : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Engine::popupWindow = 0;
    Engine::scaledWidth = Engine::scaledHeight = 0;
    scoped.window.opened = true;
    scoped.window.desktopBpp = GetParam();
    ASSERT_EQ(elDraw::Screen(16, 8, 1), 1);
    elDraw::loadColorKey = 0;
  }
  void TearDown() override {
    elDraw::Release();
    elDraw::loadColorKey = 0;
  }
  platform::ScopedServices services;
  platform::ScopedWindow scoped;
};

INSTANTIATE_TEST_SUITE_P(Depths, SurfaceRestore, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST_P(SurfaceRestore, LostPicturesComeBackWithTheirKeys) {
  services.files.put("pic.bmp", testimg::Bmp24(4, 3, testimg::Coded));
  elDraw::loadColorKey = 0x00FF00;  // green
  const int32_t pic = elDraw::LoadObject("pic.bmp", 2);
  ASSERT_GE(pic, 4);
  elDraw::loadColorKey = 0;
  const int32_t blank = elDraw::CreateObject(4, 4, 2);
  ASSERT_GT(blank, pic);
  Surface* picture = elDraw::ObjectSurface(pic);
  auto original = Surface::create(4, 3, picture->format());
  ASSERT_EQ(platform::copy(*original, 0, 0, *picture, Rect{0, 0, 4, 3}), platform::SurfaceResult::ok);
  const uint32_t key = picture->colorKey();
  ASSERT_EQ(platform::fill(*picture, 0x1234), platform::SurfaceResult::ok);
  ASSERT_EQ(platform::fill(*elDraw::ObjectSurface(blank), 0x77), platform::SurfaceResult::ok);

  picture->markLost();
  elDraw::ObjectSurface(blank)->markLost();
  elDraw::ObjectSurface(1)->markLost();
  elDraw::drawTarget->markLost();
  elDraw::loadColorKey = 0x0000FF;
  elDraw::Present(true);  // the lost back buffer starts the restore

  EXPECT_FALSE(elDraw::drawTarget->isLost());
  EXPECT_FALSE(elDraw::ObjectSurface(1)->isLost());
  Surface* reloaded = elDraw::ObjectSurface(pic);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_FALSE(reloaded->isLost());
  EXPECT_TRUE(probe::sameContents(*reloaded, *original));
  EXPECT_EQ(reloaded->colorKey(), key);
  EXPECT_EQ(elDraw::SpriteTable[pic].colorKey, 0x00FF00);
  EXPECT_EQ(elDraw::loadColorKey, 0x0000FF);  // the load key is put back
  // The empty sprite comes back as it was: never reloaded.
  EXPECT_FALSE(elDraw::ObjectSurface(blank)->isLost());
  EXPECT_EQ(probe::get(*elDraw::ObjectSurface(blank), 0, 0), 0x77u);
  EXPECT_TRUE(services.boxes.texts().empty());
  // The frame after the restore is shown again.
  const size_t shown = scoped.window.frames.size();
  elDraw::Present(false);
  EXPECT_EQ(scoped.window.frames.size(), shown + 1);
  EXPECT_FALSE(scoped.window.frames.back().verticalSync);
}
