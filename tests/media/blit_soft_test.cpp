/*
 * Draws small sprites with the software blitters and compares the target, pixel by pixel, with
 * values worked out independently. A test puts a source surface into one sprite slot of a
 * DrawScene, calls the 16-bit or 32-bit twin that fits the pixel format, and reads the scene's
 * target back. Rotations are judged against a scalar per-pixel mapping, blends against a
 * per-channel formula. Two tests also switch elDraw::blitWideVectors, a global the blitters share,
 * to compare both walks. Return values count too: 1 includes calls that draw nothing, 0 means a
 * surface could not be locked.
 */
#include "media/draw/blit_soft.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/numeric.h"
#include "support/draw_fixture.h"

using platform::PixelFormat;
using platform::Surface;

namespace {

// The slot is written into the adapters and helpers below, so a scene must put its source here and
// not in another slot.
constexpr int kSlot = 9;

struct NamedFormat {
  // Serves as the suffix of the test's name as well as its printed form, so it must be unique and
  // made of letters and digits.
  const char* name;
  PixelFormat format;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing parameter would be
// printed as raw bytes.
void PrintTo(const NamedFormat& f, std::ostream* os) { *os << f.name; }
// Both 16-bit layouts run through the same 16-bit twins and differ in the width of green (63
// against 31 as its maximum), so a blitter that assumes one layout fails on the other.
const NamedFormat kFormats[] = {
    {"Rgb565", platform::kFormat565}, {"Rgb555", platform::kFormat555}, {"Xrgb8888", platform::kFormatX8R8G8B8}};

// Pixel from channel values in the format.
uint32_t px(const PixelFormat& f, uint32_t r, uint32_t g, uint32_t b) {
  // The values are raw channel values, not 0..255 ones, and nothing is masked: a value above f.max
  // spills into the neighbouring channel. In 5-6-5, red 31 gives 0xF800.
  return (r << f.shift[platform::kRed]) | (g << f.shift[platform::kGreen]) | (b << f.shift[platform::kBlue]);
}

// Runs its tests once per entry of kFormats. The helpers take their twin from the format
// parameter, so a test must create its surfaces in fmt() as well.
class Blitters : public ::testing::TestWithParam<NamedFormat> {
 protected:
  const PixelFormat& fmt() const { return GetParam().format; }
  // Four bytes per pixel selects the 32-bit twins; both two-byte formats take the 16-bit ones.
  bool wide() const { return fmt().bytesPerPixel == 4; }

  // Each blitter with its twin chosen by the format, over the whole source rectangle at (dx, dy).
  using Straight = std::function<int(int dx, int dy, int sx1, int sy1, int sx2, int sy2)>;
  // Gives the blitters one common signature so that the clip, lock and transparency rules can be
  // checked in a loop. The source rectangle is half-open: 0, 0, 4, 4 covers a 4 by 4 sprite. The
  // lambdas copy the width flag and so do not depend on the fixture object.
  std::vector<std::pair<const char*, Straight>> straightBlitters() const {
    const bool w = wide();
    return {
        {"half", [w](int dx, int dy, int a, int b, int c, int d) {
           return w ? elDraw::BlitHalf32(dx, dy, kSlot, a, b, c, d) : elDraw::BlitHalf16(dx, dy, kSlot, a, b, c, d);
         }},
        {"alpha", [w](int dx, int dy, int a, int b, int c, int d) {
           // At one half, white over an empty target still leaves a nonzero pixel, which the clip
           // tests rely on to see where something was drawn.
           return w ? elDraw::BlitAlpha32(dx, dy, 0.5f, kSlot, a, b, c, d)
                    : elDraw::BlitAlpha16(dx, dy, 0.5f, kSlot, a, b, c, d);
         }},
        {"add", [w](int dx, int dy, int a, int b, int c, int d) {
           return w ? elDraw::BlitAdd32(dx, dy, kSlot, a, b, c, d) : elDraw::BlitAdd16(dx, dy, kSlot, a, b, c, d);
         }},
        {"add scaled", [w](int dx, int dy, int a, int b, int c, int d) {
           return w ? elDraw::BlitAddScaled32(dx, dy, 0.7f, kSlot, a, b, c, d)
                    : elDraw::BlitAddScaled16(dx, dy, 0.7f, kSlot, a, b, c, d);
         }},
        {"rotate", [w](int dx, int dy, int a, int b, int c, int d) {
           // A box exactly as large as the source, at angle 0, maps box pixel to source pixel one
           // to one, so a rotating blitter can stand in a list of straight ones.
           return w ? elDraw::BlitRotate32(dx, dy, dx + (c - a), dy + (d - b), 0, kSlot, a, b, c, d)
                    : elDraw::BlitRotate16(dx, dy, dx + (c - a), dy + (d - b), 0, kSlot, a, b, c, d);
         }},
        {"rotate zoom", [w](int dx, int dy, int a, int b, int c, int d) {
           return w ? elDraw::BlitRotateZoom32(dx, dy, dx + (c - a), dy + (d - b), 0, 1.0f, kSlot, a, b, c, d)
                    : elDraw::BlitRotateZoom16(dx, dy, dx + (c - a), dy + (d - b), 0, 1.0f, kSlot, a, b, c, d);
         }},
        {"rotate zoom alpha", [w](int dx, int dy, int a, int b, int c, int d) {
           // Zoom and blend factor are both 1 here, so this entry cannot tell whether the factor
           // is honoured; RotatedBlendsUseTheirFactor does that.
           return w ? elDraw::BlitRotateZoomAlpha32(dx, dy, dx + (c - a), dy + (d - b), 0, 1.0f, 1.0f, kSlot, a, b, c, d)
                    : elDraw::BlitRotateZoomAlpha16(dx, dy, dx + (c - a), dy + (d - b), 0, 1.0f, 1.0f, kSlot, a, b, c, d);
         }},
        {"rotate zoom add", [w](int dx, int dy, int a, int b, int c, int d) {
           return w ? elDraw::BlitRotateZoomAdd32(dx, dy, dx + (c - a), dy + (d - b), 0, 1.0f, 1.0f, kSlot, a, b, c, d)
                    : elDraw::BlitRotateZoomAdd16(dx, dy, dx + (c - a), dy + (d - b), 0, 1.0f, 1.0f, kSlot, a, b, c, d);
         }},
    };
  }

  // Draws the single source pixel at the origin, matching the 1 by 1 scene that runOnePixel sets
  // up.
  int alpha(float a) const {
    return wide() ? elDraw::BlitAlpha32(0, 0, a, kSlot, 0, 0, 1, 1) : elDraw::BlitAlpha16(0, 0, a, kSlot, 0, 0, 1, 1);
  }
  // The first four numbers are the target box, with its right and bottom edges exclusive. The
  // source starts at 0, 0 and ends before sx2, sy2; box and source may differ in size.
  int rotate(int x1, int y1, int x2, int y2, int deg, int sx2, int sy2) const {
    return wide() ? elDraw::BlitRotate32(x1, y1, x2, y2, deg, kSlot, 0, 0, sx2, sy2)
                  : elDraw::BlitRotate16(x1, y1, x2, y2, deg, kSlot, 0, 0, sx2, sy2);
  }
  int rotateZoom(int x1, int y1, int x2, int y2, int deg, float zoom, int sx2, int sy2) const {
    return wide() ? elDraw::BlitRotateZoom32(x1, y1, x2, y2, deg, zoom, kSlot, 0, 0, sx2, sy2)
                  : elDraw::BlitRotateZoom16(x1, y1, x2, y2, deg, zoom, kSlot, 0, 0, sx2, sy2);
  }
};

// One pixel blended: source s over destination d.
struct Blend {
  const char* what;
  // Whole pixels in the format under test, including bits outside the channels, since the result
  // is compared as a whole.
  uint32_t s, d, want;
};

// The scene has to stand before blit runs, because it supplies both the target and the slot. The
// callback takes no coordinates, so it must itself draw kSlot at 0, 0 with a 1 by 1 source.
void runOnePixel(const PixelFormat& f, const Blend& c, const std::function<int()>& blit) {
  probe::DrawScene scene(f, 1, 1);
  auto src = Surface::create(1, 1, f);
  // Written before the move: afterwards the surface belongs to the slot and src is empty.
  probe::set(*src, 0, 0, c.s);
  scene.put(kSlot, std::move(src));
  probe::set(*scene.target, 0, 0, c.d);
  EXPECT_EQ(blit(), 1) << c.what;
  EXPECT_EQ(scene.at(0, 0), c.want) << c.what << std::hex << " got 0x" << scene.at(0, 0) << " want 0x" << c.want;
}

}  // namespace

TEST_P(Blitters, TransparentSpriteChangesNothing) {
  for (auto& [name, blit] : straightBlitters()) {
    probe::DrawScene scene(fmt(), 6, 6);
    // Left as created: the test relies on a new surface reading as zero, the value the blitters
    // treat as transparent.
    scene.put(kSlot, Surface::create(4, 4, fmt()));
    // The target gets the same pattern as the coordSurface below, so a single pixel written by
    // mistake shows up.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) probe::set(*scene.target, x, y, probe::coord(x, y));
    auto before = probe::coordSurface(6, 6, fmt());
    EXPECT_EQ(blit(1, 1, 0, 0, 4, 4), 1) << name;
    EXPECT_TRUE(probe::sameContents(*scene.target, *before)) << name;
  }
}

TEST_P(Blitters, ClipAndSourceRectangleRule) {
  for (auto& [name, blit] : straightBlitters()) {
    probe::DrawScene scene(fmt(), 8, 6);
    // A source of channel-free coordinates would blend oddly; white pixels survive every blend here.
    auto src = Surface::create(5, 4, fmt());
    // fullColorMask has the channel bits set, so halving or scaling it over zero stays nonzero and
    // "drawn" can be tested as != 0.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) probe::set(*src, x, y, elDraw::fullColorMask);
    probe::set(*src, 3, 0, 0);  // one transparent pixel shows the column mapping
    scene.put(kSlot, std::move(src));
    // The right and bottom edges are exclusive: columns 2 to 6 and rows 1 to 4 may be drawn.
    elDraw::SetClipRect(2, 1, 7, 5);
    // Drawn at left - 3: its first three columns are lost; source column 3 (transparent) lands at x = 2.
    EXPECT_EQ(blit(-1, 1, 0, 0, 5, 4), 1) << name;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // Source column u lands at x = u - 1, so columns 3 and 4 survive the clip at x = 2 and 3.
        // The hole at source (3, 0) falls on (2, 1).
        const bool in = (x == 2 || x == 3) && y >= 1 && y < 5 && !(x == 2 && y == 1);
        EXPECT_EQ(scene.at(x, y) != 0, in) << name << " at " << x << "," << y;
      }
    // Created just for its size and format; the copy below replaces its pattern with the picture
    // drawn so far.
    auto snapshot = probe::coordSurface(8, 6, fmt());
    ASSERT_EQ(platform::copy(*snapshot, 0, 0, *scene.target, platform::Rect{0, 0, 8, 6}), platform::SurfaceResult::ok);
    // These five calls must leave the picture alone and still return 1. A refused source rectangle
    // is no failure to the caller.
    EXPECT_EQ(blit(-10, 1, 0, 0, 5, 4), 1) << name;  // wholly left of the clip rectangle
    EXPECT_EQ(blit(7, 1, 0, 0, 5, 4), 1) << name;    // starts at clip right
    EXPECT_EQ(blit(2, 1, 0, 0, 6, 4), 1) << name;    // source wider than the sprite
    EXPECT_EQ(blit(2, 1, -1, 0, 3, 4), 1) << name;   // source starting left of the sprite
    EXPECT_EQ(blit(2, 1, 2, 2, 2, 4), 1) << name;    // empty source
    EXPECT_TRUE(probe::sameContents(*scene.target, *snapshot)) << name;
  }
}

TEST_P(Blitters, ClipAtEveryEdge) {
  struct At {
    int x, y;
  };
  // With a 3 by 3 sprite and the clip 1, 1, 7, 5, the places cut one or two columns or rows at
  // each edge. At (-1, -1) just pixel (1, 1) remains, at (6, 4) just pixel (6, 4), and at (7, 2)
  // nothing.
  const At places[] = {{0, 2}, {-1, 2}, {5, 2}, {6, 2}, {3, 0}, {3, -1}, {3, 3}, {3, 4}, {-1, -1}, {6, 4}, {7, 2}};
  for (auto& [name, blit] : straightBlitters()) {
    for (const At& at : places) {
      // A new scene for each place, since pixels left from the place before would count as drawn.
      probe::DrawScene scene(fmt(), 8, 6);
      auto src = Surface::create(3, 3, fmt());
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) probe::set(*src, x, y, elDraw::fullColorMask);
      scene.put(kSlot, std::move(src));
      elDraw::SetClipRect(1, 1, 7, 5);
      EXPECT_EQ(blit(at.x, at.y, 0, 0, 3, 3), 1) << name;
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
          // The expected area is the sprite's square intersected with the clip rectangle, both
          // half-open.
          const bool in = x >= at.x && x < at.x + 3 && y >= at.y && y < at.y + 3 && x >= 1 && x < 7 && y >= 1 && y < 5;
          EXPECT_EQ(scene.at(x, y) != 0, in) << name << " drawn at " << at.x << "," << at.y << " pixel " << x << "," << y;
        }
    }
  }
}

TEST_P(Blitters, LockFailuresReturnZero) {
  for (auto& [name, blit] : straightBlitters()) {
    probe::DrawScene scene(fmt(), 4, 4);
    Surface* src = scene.put(kSlot, probe::coordSurface(2, 2, fmt()));
    platform::SurfaceLock l;
    // Holding the target's lock here makes the blitter's own lock of it fail, while the source can
    // still be locked. That exposes a source lock left behind on the error path.
    ASSERT_EQ(scene.target->lock(l), platform::SurfaceResult::ok);
    EXPECT_EQ(blit(0, 0, 0, 0, 2, 2), 0) << name;
    EXPECT_FALSE(src->locked()) << name;  // the source is given back when the target refuses
    scene.target->unlock();
    // src points at the surface released here, so it must not be used below this line.
    elDraw::SpriteTable[kSlot].surface.reset();
    EXPECT_EQ(blit(0, 0, 0, 0, 2, 2), 0) << name;  // a slot without surface
    EXPECT_EQ(blit(-5, 0, 0, 0, 2, 2), 1) << name;  // nothing visible: done before any lock
  }
}

TEST_P(Blitters, BlendsAtZeroHalfAndFull) {
  const PixelFormat& f = fmt();
  const uint32_t gmax = f.max[platform::kGreen];
  // Whatever the format, alpha 0 keeps the destination, 1 copies the source (bits outside the
  // channels cleared), and 0.5 truncates each channel.
  const uint32_t s = px(f, f.max[0], gmax / 3, 0), d = px(f, 0, gmax, 7);
  // Bit 15 belongs to no channel in 5-5-5. It is set in both inputs but missing from the wanted
  // pixel, so the blend has to drop it even at alpha 0 and 1.
  const uint32_t outside = f.bytesPerPixel == 2 && f.max[platform::kGreen] == 31 ? 0x8000u : 0u;
  // The green term of the one-half case is (s + d) / 2 written in integers, with the two halves'
  // remainders added back. For 21 and 63 it is 10 + 31 + 1 = 42; truncating the halves separately
  // would give 41.
  std::vector<std::pair<float, uint32_t>> cases = {
      {0.0f, d},
      {1.0f, s},
      {0.5f, px(f, f.max[0] / 2, (gmax / 3) / 2 + gmax / 2 + ((gmax / 3) % 2 + gmax % 2) / 2, 3)},
  };
  for (auto [a, want] : cases) {
    const Blend c{"alpha", s | outside, d | outside, want};
    runOnePixel(f, c, [&] { return alpha(a); });
  }
  // Out-of-range factors: a negative channel result counts as above the maximum.
  runOnePixel(f, Blend{"alpha -1", px(f, 1, 0, 0), px(f, 0, 0, 1), px(f, f.max[0], 0, 2)}, [&] { return alpha(-1.0f); });
  // Red is 0 * -1 + 1 * 2 = 2, while blue is 1 * -1 + 0 * 2 = -1 and so becomes the maximum.
  runOnePixel(f, Blend{"alpha 2", px(f, 1, 0, 0), px(f, 0, 0, 1), px(f, 2, 0, f.max[2])}, [&] { return alpha(2.0f); });
  // NaN times 0 is still NaN, so green reaches its maximum although both pixels have none.
  runOnePixel(f, Blend{"alpha NaN", px(f, 1, 0, 0), px(f, 0, 0, 1), px(f, f.max[0], gmax, f.max[2])},
              [&] { return alpha(__builtin_nanf("")); });
}

// Literal pixels, so an error in px or in the format's shifts cannot hide in both the input and
// the expected value. It is a plain TEST because each case carries its own format.
TEST(BlitterExamples, KnownPixelsOnEachFormat) {
  struct Case {
    const char* what;
    PixelFormat f;
    uint32_t s, d, want;
    // Names its twin directly, so the twin's width must agree with f.
    std::function<int()> blit;
  };
  // The half blend truncates both pixels before adding: blue 0x01 over 0xFF gives 0 + 0x7F = 0x7F,
  // where alpha 0.5 would give 0x80. The scaled add truncates the scaled source first: blue 31 *
  // 0.5 becomes 15, and 15 + 10 = 25 = 0x19. With factor -1, 8 - 16 falls below zero and comes out
  // as 0xFF.
  const Case cases[] = {
      {"alpha .5 red 31 over red 0", platform::kFormat565, 0xF800, 0x0000, 0x7800,
       [] { return elDraw::BlitAlpha16(0, 0, 0.5f, kSlot, 0, 0, 1, 1); }},
      {"alpha .5 32-bit", platform::kFormatX8R8G8B8, 0xFF0000, 0x000080, 0x7F0040,
       [] { return elDraw::BlitAlpha32(0, 0, 0.5f, kSlot, 0, 0, 1, 1); }},
      {"alpha .5 5-5-5", platform::kFormat555, 0x7C00, 0x001F, 0x3C0F,
       [] { return elDraw::BlitAlpha16(0, 0, 0.5f, kSlot, 0, 0, 1, 1); }},
      {"add saturates 5-6-5", platform::kFormat565, 0x8410, 0x8410, 0xFFFF,
       [] { return elDraw::BlitAdd16(0, 0, kSlot, 0, 0, 1, 1); }},
      {"add saturates 5-5-5", platform::kFormat555, 0x4210, 0x4210, 0x7FFF,
       [] { return elDraw::BlitAdd16(0, 0, kSlot, 0, 0, 1, 1); }},
      {"add saturates 32-bit", platform::kFormatX8R8G8B8, 0x808080, 0x7F8081, 0xFFFFFF,
       [] { return elDraw::BlitAdd32(0, 0, kSlot, 0, 0, 1, 1); }},
      {"add keeps small sums", platform::kFormatX8R8G8B8, 0x010203, 0x102030, 0x112233,
       [] { return elDraw::BlitAdd32(0, 0, kSlot, 0, 0, 1, 1); }},
      {"scaled add .5 blue 31 onto 10", platform::kFormat565, 0x001F, 0x000A, 0x0019,
       [] { return elDraw::BlitAddScaled16(0, 0, 0.5f, kSlot, 0, 0, 1, 1); }},
      {"scaled add 32-bit saturates", platform::kFormatX8R8G8B8, 0xFF8000, 0x80FF10, 0xFFFF10,
       [] { return elDraw::BlitAddScaled32(0, 0, 0.5f, kSlot, 0, 0, 1, 1); }},
      {"scaled add negative below zero", platform::kFormatX8R8G8B8, 0x000010, 0x000008, 0x0000FF,
       [] { return elDraw::BlitAddScaled32(0, 0, -1.0f, kSlot, 0, 0, 1, 1); }},
      {"scaled add huge factor", platform::kFormatX8R8G8B8, 0x000010, 0x000008, 0x0000FF,
       [] { return elDraw::BlitAddScaled32(0, 0, 1e20f, kSlot, 0, 0, 1, 1); }},
      {"half red over blue 5-6-5", platform::kFormat565, 0xF800, 0x001F, 0x780F,
       [] { return elDraw::BlitHalf16(0, 0, kSlot, 0, 0, 1, 1); }},
      {"half red over blue 5-5-5", platform::kFormat555, 0x7C00, 0x001F, 0x3C0F,
       [] { return elDraw::BlitHalf16(0, 0, kSlot, 0, 0, 1, 1); }},
      {"half 32-bit", platform::kFormatX8R8G8B8, 0xFF0001, 0x0000FF, 0x7F007F,
       [] { return elDraw::BlitHalf32(0, 0, kSlot, 0, 0, 1, 1); }},
  };
  for (const Case& c : cases) runOnePixel(c.f, Blend{c.what, c.s, c.d, c.want}, c.blit);
}

// The rotating mapping straight from its formula, for every pixel of the box.
struct RotRef {
  // Box size, source size and angle. The angle must lie in 0..359, since map does not wrap it
  // before using it as a table index.
  int W, H, SW, SH, deg;
  float zoom;
  // Kept apart from zoom because the zooming blitters go through float steps even at zoom 1, and
  // the reference must take the same path.
  bool zoomed;
  // Source pixel for box pixel (c, r), or false.
  bool map(int c, int r, int& u, int& v) const {
    // The cosine is the sine 90 entries further on, so the table is read up to index 449. Its
    // values are scaled by 360, which the division below takes out again.
    const int64_t S = elDraw::RotationSineTable[deg], C = elDraw::RotationSineTable[deg + 90];
    int64_t pw = W >> 1, ph = H >> 1;
    // The pivot is scaled and truncated before the rotation; scaling the result instead would
    // round differently.
    if (zoomed) pw = int64_t(float(pw) * zoom), ph = int64_t(float(ph) * zoom);
    // Rotates around the pivot and adds it back, in 64 bits because boxes millions of pixels wide
    // are among the cases.
    const int64_t U = C * (c - pw) - S * (r - ph) + 360 * pw, V = S * (c - pw) + C * (r - ph) + 360 * ph;
    // Integer division truncates toward zero. Subtracting half the size difference centres the
    // source in the box.
    int64_t uu = U / 360 - ((W - SW) >> 1), vv = V / 360 - ((H - SH) >> 1);
    if (zoomed) {
      const float inv = 1.0f / zoom;
      // This truncates toward zero too, so at zoom 2 a value of -1 becomes -0.5 and then 0: it
      // lands inside the source, not left of it.
      uu = int64_t(float(uu) * inv), vv = int64_t(float(vv) * inv);
    }
    // Written even when the result is false, so a caller must check the result before using u and
    // v.
    u = int(uu), v = int(vv);
    return uu >= 0 && uu < SW && vv >= 0 && vv < SH;
  }
};

// With N = 6 and 90 degrees the mapping gives u = 6 - r and v = c. Row 0 would need source column
// 6, which does not exist, so it stays empty; a turn does not cover the whole box.
TEST_P(Blitters, RotationQuarterAndHalfTurns) {
  const int N = 6;
  probe::DrawScene scene(fmt(), N, N);
  scene.put(kSlot, probe::coordSurface(N, N, fmt()));
  ASSERT_EQ(rotate(0, 0, N, N, 0, N, N), 1);
  EXPECT_TRUE(probe::sameContents(*scene.target, *elDraw::SpriteTable[kSlot].surface));
  for (int deg : {90, 180}) {
    // Pixels that map outside the source are left untouched, so the previous angle's picture must
    // be cleared first.
    ASSERT_EQ(platform::fill(*scene.target, 0), platform::SurfaceResult::ok);
    ASSERT_EQ(rotate(0, 0, N, N, deg, N, N), 1);
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c) {
        // 90: (c, r) takes (N - r, c); 180: (N - c, N - r); outside the source: untouched.
        const int u = deg == 90 ? N - r : N - c, v = deg == 90 ? c : N - r;
        const uint32_t want = (u < N && v < N) ? probe::coord(u, v) : 0;
        EXPECT_EQ(scene.at(c, r), want) << deg << " at " << c << "," << r;
      }
  }
}

TEST_P(Blitters, RotationAndZoomFollowTheMapping) {
  struct Case {
    int x1, y1, x2, y2, deg;
    float zoom;
    bool zoomed;
  };
  // The boxes are larger than the 4 by 5 source, some with odd sizes and negative corners, so
  // halving, centring and clipping are exercised together.
  const Case cases[] = {
      {0, 0, 8, 8, 30, 1.0f, false},  {1, -2, 10, 7, 45, 1.0f, false}, {-3, 0, 7, 9, 300, 1.0f, false},
      {0, 0, 8, 8, 0, 2.0f, true},    {0, 0, 12, 12, 45, 1.5f, true},  {2, 1, 8, 7, 200, 0.5f, true},
      {-4, -4, 14, 14, 359, 3.0f, true},
      // Boxes millions of pixels wide, centred on the target: the 64-bit walk.
      {-3000000, -3000000, 3000010, 3000009, 30, 1.0f, false}, {-3000000, -3000001, 3000010, 3000009, 120, 1.0f, true},
  };
  for (const Case& c : cases) {
    probe::DrawScene scene(fmt(), 10, 9);
    scene.put(kSlot, probe::coordSurface(4, 5, fmt()));
    elDraw::SetClipRect(1, 0, 9, 8);
    ASSERT_EQ(c.zoomed ? rotateZoom(c.x1, c.y1, c.x2, c.y2, c.deg, c.zoom, 4, 5) : rotate(c.x1, c.y1, c.x2, c.y2, c.deg, 4, 5), 1);
    const RotRef ref{c.x2 - c.x1, c.y2 - c.y1, 4, 5, c.deg, c.zoom, c.zoomed};
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 10; ++x) {
        int u = 0, v = 0;
        const bool inBox = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
        // The mapping works in box coordinates, hence the subtraction. It is asked last, after the
        // box and clip tests.
        const bool visible = inBox && x >= 1 && x < 9 && y < 8 && ref.map(x - c.x1, y - c.y1, u, v);
        EXPECT_EQ(scene.at(x, y), visible ? probe::coord(u, v) : 0u)
            << c.deg << " deg zoom " << c.zoom << " at " << x << "," << y;
      }
  }
  // Zoom 2 at 0 degrees, worked by hand: columns 1..3 show source column 0, 4..5 column 1, 6..7 column 2.
  probe::DrawScene scene(fmt(), 8, 1);
  scene.put(kSlot, probe::coordSurface(4, 1, fmt()));
  ASSERT_EQ(rotateZoom(0, 0, 8, 1, 0, 2.0f, 4, 1), 1);
  // The source column is (x - 2) * 0.5 truncated: x = 0 gives -1 and is outside, x = 1 gives -0.5
  // and so 0. That is why column 0 appears three times and column 3 not at all.
  const int want[8] = {-1, 0, 0, 0, 1, 1, 2, 2};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(scene.at(x, 0), want[x] < 0 ? 0u : probe::coord(want[x], 0)) << x;
}

TEST_P(Blitters, RotationEdgeCases) {
  probe::DrawScene scene(fmt(), 8, 8);
  scene.put(kSlot, probe::coordSurface(4, 4, fmt()));
  // A zoom of zero, below zero or NaN draws nothing and still returns 1; the loop below checks the
  // target once for these and the two calls after them.
  EXPECT_EQ(rotateZoom(0, 0, 8, 8, 0, 0.0f, 4, 4), 1);
  EXPECT_EQ(rotateZoom(0, 0, 8, 8, 0, -1.0f, 4, 4), 1);
  EXPECT_EQ(rotateZoom(0, 0, 8, 8, 0, __builtin_nanf(""), 4, 4), 1);
  EXPECT_EQ(rotate(9, 0, 20, 8, 0, 4, 4), 1);  // box right of the clip rectangle
  EXPECT_EQ(rotate(0, 0, 8, 8, 0, 5, 4), 1);   // source rectangle leaves the sprite
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(scene.at(x, y), 0u);
  // 360 is taken as 0 rather than reading past the sine table; a box far larger than any screen
  // walks only what is visible and stays exact.
  EXPECT_EQ(rotate(2, 2, 6, 6, 360, 4, 4), 1);
  // The box is as large as the source, so its corner shows source pixel (0, 0) if 360 acts as 0.
  EXPECT_EQ(scene.at(2, 2), probe::coord(0, 0));
  EXPECT_EQ(rotateZoom(-1000000000, -1000000000, 1000000000, 1000000000, 90, 250000000.0f, 4, 4), 1);
  // This box is 2^32 - 1 wide, more than a 32-bit int holds, whereas the 2,000,000,000 of the call
  // above still fits.
  EXPECT_EQ(rotate(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 45, 4, 4), 1);
}

// Turned copies and blends walk spans eight columns at a time where the processor allows; over random
// angles, zooms, clipped boxes and sources with holes, both walks give the mapping's pixels exactly.
TEST_P(Blitters, TurnedSpansInGroupsMatchTheMapping) {
  const PixelFormat& f = fmt();
  // None of these sizes is a multiple of eight, so groups have to finish with partial ones.
  const int TW = 53, TH = 41, SW = 23, SH = 19;
  const uint32_t all = f.bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  uint32_t seed = 7;
  // A fixed seed repeats the same rounds on each run. An added or removed call shifts the values
  // that follow it.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  // If this is false, both passes take the same walk and comparing them proves nothing more.
  const bool detected = elDraw::blitWideVectors;
  for (int round = 0; round < 40; ++round) {
    // Kind 0 is the plain rotation, 1 adds zoom, 2 adds zoom and alpha.
    const int deg = int(next() % 360), kind = round % 3;
    // Gives zooms from 0.25 to 3.24, so sources are both shrunk and enlarged.
    const float zoom = kind == 0 ? 1.0f : 0.25f + float(next() % 300) / 100.0f;
    const int x1 = int(next() % 40) - 15, y1 = int(next() % 30) - 12;
    const int x2 = x1 + 20 + int(next() % 25), y2 = y1 + 15 + int(next() % 20);
    std::vector<uint32_t> pic(SW * SH);
    // About a quarter of the pixels become holes, so drawn and skipped columns mix within a group.
    for (uint32_t& v : pic) v = next() % 4 == 0 ? 0 : next() & all;
    std::vector<uint32_t> before(TW * TH);
    for (uint32_t& v : before) v = next() & all;
    std::vector<uint32_t> results[2];
    for (int pass = 0; pass < 2; ++pass) {
      elDraw::blitWideVectors = pass == 0 ? detected : false;
      probe::DrawScene scene(f, TW, TH);
      auto src = Surface::create(SW, SH, f);
      for (int j = 0; j < SW * SH; ++j) probe::set(*src, j % SW, j / SW, pic[j]);
      scene.put(kSlot, std::move(src));
      for (int i = 0; i < TW * TH; ++i) probe::set(*scene.target, i % TW, i / TW, before[i]);
      elDraw::SetClipRect(2, 1, TW - 3, TH - 1);
      int done = 0;
      if (kind == 0) done = rotate(x1, y1, x2, y2, deg, SW, SH);
      else if (kind == 1) done = rotateZoom(x1, y1, x2, y2, deg, zoom, SW, SH);
      else
        done = wide() ? elDraw::BlitRotateZoomAlpha32(x1, y1, x2, y2, deg, zoom, 0.375f, kSlot, 0, 0, SW, SH)
                      : elDraw::BlitRotateZoomAlpha16(x1, y1, x2, y2, deg, zoom, 0.375f, kSlot, 0, 0, SW, SH);
      ASSERT_EQ(done, 1);
      // Read out here because the scene ends with the pass.
      for (int i = 0; i < TW * TH; ++i) results[pass].push_back(scene.at(i % TW, i / TW));
    }
    const RotRef ref{x2 - x1, y2 - y1, SW, SH, deg, zoom, kind != 0};
    for (int i = 0; i < TW * TH; ++i) {
      const int x = i % TW, y = i / TW;
      ASSERT_EQ(results[0][i], results[1][i]) << "round " << round << " at " << x << "," << y;
      int u = 0, v = 0;
      const bool visible = x >= x1 && x < x2 && y >= y1 && y < y2 && x >= 2 && x < TW - 3 && y >= 1 &&
                           y < TH - 1 && ref.map(x - x1, y - y1, u, v);
      // For the alpha kind the blended values are compared between the two walks only; against the
      // reference just the untouched pixels are checked.
      if (kind == 2) {
        if (!visible) {
          ASSERT_EQ(results[1][i], before[i]) << "round " << round << " at " << x << "," << y;
        }
        continue;
      }
      // pic may be indexed only when visible is true, as u and v can otherwise lie outside the
      // source.
      const uint32_t s = visible ? pic[v * SW + u] : 0;
      // A turned copy carries the source pixel over whole, bits outside the channels included.
      ASSERT_EQ(results[1][i], s != 0 ? s : before[i]) << "round " << round << " at " << x << "," << y;
    }
  }
  elDraw::blitWideVectors = detected;
}

TEST_P(Blitters, RotatedBlendsUseTheirFactor) {
  const PixelFormat& f = fmt();
  const uint32_t s = px(f, f.max[0], 0, 0), d = px(f, 0, 0, f.max[2]);
  const bool w = wide();
  // With the factor at one half a swapped or ignored factor shows: in 5-6-5, red 31 and blue 31
  // both become 15.
  runOnePixel(f, Blend{"rotated alpha .5", s, d, px(f, f.max[0] / 2, 0, f.max[2] / 2)}, [w] {
    return w ? elDraw::BlitRotateZoomAlpha32(0, 0, 1, 1, 0, 1.0f, 0.5f, kSlot, 0, 0, 1, 1)
             : elDraw::BlitRotateZoomAlpha16(0, 0, 1, 1, 0, 1.0f, 0.5f, kSlot, 0, 0, 1, 1);
  });
  // Target red 1 plus half of the source's maximum, truncated: 1 + 15 = 16 in the 16-bit formats.
  runOnePixel(f, Blend{"rotated add .5", s, px(f, 1, 0, 0), px(f, 1 + f.max[0] / 2, 0, 0)}, [w] {
    return w ? elDraw::BlitRotateZoomAdd32(0, 0, 1, 1, 0, 1.0f, 0.5f, kSlot, 0, 0, 1, 1)
             : elDraw::BlitRotateZoomAdd16(0, 0, 1, 1, 0, 1.0f, 0.5f, kSlot, 0, 0, 1, 1);
  });
}

// The 32-bit blends work on groups of pixels; every group width must give the pixels the per-channel
// definition gives, with transparent source pixels, odd row lengths and stray top bytes in the target.
TEST_P(Blitters, VectorGroupsMatchTheChannelDefinition) {
  const PixelFormat& f = fmt();
  // 37 is 2 * 16 + 5, so groups of 2, 4, 8 or 16 pixels leave a remainder in each row.
  const int W = 37, H = 3;
  const uint32_t all = f.bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const bool detected = elDraw::blitWideVectors;
  for (bool wideVectors : {detected, false}) {
    elDraw::blitWideVectors = wideVectors;
    // Beyond 0..1 the channels go negative or past the maximum. At 3.0e7 an 8-bit channel of 255
    // scales to 7.65e9, too large for a 32-bit int.
    for (float a : {0.0f, 0.25f, 0.5f, 0.73f, 1.0f, -1.0f, -0.3f, 2.5f, 3.0e7f}) {
      // 0 is the alpha blend, 1 the plain add, 2 the scaled add.
      for (int add = 0; add < 3; ++add) {
        if (add == 1 && a != 0.0f) continue;  // the plain add has no factor: once is enough
        probe::DrawScene scene(f, W, H);
        auto src = Surface::create(W, H, f);
        std::vector<uint32_t> s(W * H), d(W * H);
        for (int i = 0; i < W * H; ++i) {
          // Rows are 37 long and holes come every 5 pixels, so they fall at different columns in
          // each row.
          s[i] = (i % 5 == 0) ? 0 : next() & all;
          d[i] = next() & all;  // bits outside the channels too: a fill may leave them
          probe::set(*src, i % W, i / W, s[i]);
          probe::set(*scene.target, i % W, i / W, d[i]);
        }
        scene.put(kSlot, std::move(src));
        int done = 0;
        if (add == 1) done = wide() ? elDraw::BlitAdd32(0, 0, kSlot, 0, 0, W, H) : elDraw::BlitAdd16(0, 0, kSlot, 0, 0, W, H);
        else if (add == 2)
          done = wide() ? elDraw::BlitAddScaled32(0, 0, a, kSlot, 0, 0, W, H)
                        : elDraw::BlitAddScaled16(0, 0, a, kSlot, 0, 0, W, H);
        else
          done = wide() ? elDraw::BlitAlpha32(0, 0, a, kSlot, 0, 0, W, H) : elDraw::BlitAlpha16(0, 0, a, kSlot, 0, 0, W, H);
        ASSERT_EQ(done, 1);
        for (int i = 0; i < W * H; ++i) {
          // Under a zero source pixel the target keeps its bits, stray ones too. Otherwise the
          // pixel is rebuilt from its three channels and stray bits vanish.
          uint32_t want = d[i];
          if (s[i] != 0) {
            want = 0;
            for (int c = 0; c < 3; ++c) {
              const uint32_t mx = f.max[c], sc = (s[i] >> f.shift[c]) & mx, dc = (d[i] >> f.shift[c]) & mx;
              // The unsigned cast turns a negative result into a huge number, which std::min then
              // cuts to the maximum: 8 plus trunc(16 * -1.0) wraps to 0xFFFFFFF8 and becomes 255
              // in 32-bit pixels. A fraction just below zero, such as -0.3, truncates to 0 and
              // stays 0.
              const uint32_t v = add == 1   ? sc + dc
                                 : add == 2 ? dc + uint32_t(Num::TruncToInt(float(sc) * a))
                                            : uint32_t(Num::TruncToInt(float(dc) * (1.0f - a) + float(sc) * a));
              want |= std::min(v, mx) << f.shift[c];
            }
          }
          ASSERT_EQ(scene.at(i % W, i / W), want) << (add == 1 ? "add" : add == 2 ? "scaled add" : "alpha") << " a " << a << " wide " << wideVectors
                                                  << " pixel " << i;
        }
      }
    }
  }
  elDraw::blitWideVectors = detected;
}

// The format's name ends each test name, so a single format can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Formats, Blitters, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });
