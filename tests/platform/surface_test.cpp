/*
 * Checks pixel formats, surface states and the copy, fill and stretch functions by comparing
 * single pixels with values worked out separately. The conversion and creation tests run once,
 * while the SurfaceByFormat tests run for 565, 555 and 32-bit pixels. Sources hold either a value
 * computed from the pixel's coordinates or seeded pseudo-random values, which makes a pixel taken
 * from the wrong place visible. Where source and destination are one surface, the expected picture
 * comes from the same copy made between separate surfaces.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>

#include "support/pixel_probe.h"

using platform::CopyKey;
using platform::PixelFormat;
using platform::Rect;
using platform::Surface;
using platform::SurfaceLock;
using platform::SurfaceResult;

namespace {

struct NamedFormat {
  const char* name;
  PixelFormat format;
};

const NamedFormat kFormats[] = {
    {"Rgb565", platform::kFormat565}, {"Rgb555", platform::kFormat555}, {"Xrgb8888", platform::kFormatX8R8G8B8}};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter; without
// it a failure would show the struct's raw bytes.
void PrintTo(const NamedFormat& f, std::ostream* os) { *os << f.name; }

class SurfaceByFormat : public ::testing::TestWithParam<NamedFormat> {
 protected:
  const PixelFormat& fmt() const { return GetParam().format; }
};

}  // namespace

// A shift is the position of the mask's lowest bit, and a maximum is the mask moved down by it:
// six green bits starting at bit 5 give shift 5 and maximum 63, while 555 has five green bits and
// so 31.
TEST(PixelFormatTable, MasksGiveShiftsAndMaxima) {
  const PixelFormat& f = platform::kFormat565;
  EXPECT_EQ(f.bytesPerPixel, 2u);
  EXPECT_EQ(f.shift[platform::kRed], 11u);
  EXPECT_EQ(f.shift[platform::kGreen], 5u);
  EXPECT_EQ(f.max[platform::kGreen], 63u);
  EXPECT_EQ(platform::kFormat555.max[platform::kGreen], 31u);
  EXPECT_EQ(platform::kFormat555.shift[platform::kRed], 10u);
  EXPECT_EQ(platform::kFormatX8R8G8B8.shift[platform::kRed], 16u);
  EXPECT_EQ(platform::kFormatX8R8G8B8.max[platform::kBlue], 255u);
}

TEST(PixelFormatTable, ColourConversionTruncates) {
  EXPECT_EQ(platform::colorToPixel(platform::kFormat565, 0xFFFFFF), 0xFFFFu);
  // blue 255, green 128, red 64: red 8, green 32, blue 31.
  EXPECT_EQ(platform::colorToPixel(platform::kFormat565, 0xFF8040), (8u << 11) | (32u << 5) | 31u);
  EXPECT_EQ(platform::colorToPixel(platform::kFormat555, 0xFFFFFF), 0x7FFFu);
  EXPECT_EQ(platform::colorToPixel(platform::kFormat555, 0x000007), 0u);  // below one step
  // A COLORREF holds red in its low byte and this pixel holds it at bit 16, so the outer bytes
  // 0x12 and 0x56 change places.
  EXPECT_EQ(platform::colorToPixel(platform::kFormatX8R8G8B8, 0x123456), 0x563412u);
  // Back to COLORREF without bit replication.
  EXPECT_EQ(platform::pixelToColor(platform::kFormat565, 0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(platform::pixelToColor(platform::kFormatX8R8G8B8, 0xFF563412), 0x123456u);
}

TEST(PixelFormatTable, ArgbConversionsWithAlpha) {
  const PixelFormat& f = platform::kFormatA1R5G5B5;
  EXPECT_EQ(f.shift[platform::kAlpha], 15u);
  EXPECT_EQ(f.max[platform::kAlpha], 1u);
  // Written as the top bits: alpha 0x80 -> 1, red 31, green 0x80 -> 16, blue 0x40 -> 8.
  EXPECT_EQ(platform::argbToPixel(f, 0x80FF8040), 0xFE08u);
  EXPECT_EQ(platform::argbToPixel(f, 0x7FFFFFFF), 0x7FFFu);
  // Read back rounded: green 16 -> 132, blue 8 -> 66.
  EXPECT_EQ(platform::pixelToArgb(f, 0xFE08), 0xFFFF8442u);
  EXPECT_EQ(platform::argbToPixel(platform::kFormatA8R8G8B8, 0x12345678), 0x12345678u);
  // A format without alpha reads as opaque and writes none.
  EXPECT_EQ(platform::pixelToArgb(platform::kFormatX8R8G8B8, 0xAB123456), 0xFF123456u);
  EXPECT_EQ(platform::argbToPixel(platform::kFormatX8R8G8B8, 0x80123456), 0x123456u);
  // Reading then writing gives every 16-bit pixel back.
  for (const PixelFormat* g : {&platform::kFormat565, &platform::kFormat555, &platform::kFormatA1R5G5B5}) {
    // Bits outside the masks do not survive the round trip: in 555 bit 15 belongs to no channel,
    // so 0xFFFF comes back as 0x7FFF.
    const uint32_t all = g->mask[0] | g->mask[1] | g->mask[2] | g->mask[3];
    // Reading rounds and writing truncates, and the two still agree: a 5-bit 16 reads as 132, and
    // 132 >> 3 is 16 again.
    for (uint32_t p = 0; p < 65536; ++p)
      ASSERT_EQ(platform::argbToPixel(*g, platform::pixelToArgb(*g, p)), p & all) << p;
  }
}

TEST(SurfaceCreate, RefusesBadSizesAndStartsZeroFilled) {
  EXPECT_EQ(Surface::create(0, 4, platform::kFormat565), nullptr);
  EXPECT_EQ(Surface::create(4, -1, platform::kFormat565), nullptr);
  EXPECT_EQ(Surface::create(Surface::kMaxSide + 1, 1, platform::kFormat565), nullptr);
  EXPECT_EQ(Surface::create(4, 4, platform::makePixelFormat(24, 0xFF0000, 0xFF00, 0xFF)), nullptr);
  auto s = Surface::create(3, 2, platform::kFormat565);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pitch() % 4, 0);
  EXPECT_GE(s->pitch(), 6);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(probe::get(*s, x, y), 0u);
}

TEST_P(SurfaceByFormat, RectangleRuleDrawsNothingOutside) {
  auto src = probe::coordSurface(4, 4, fmt());
  // Stays zero through the case loop as the picture a refused copy must leave behind; only
  // afterwards is it copied into.
  auto dst = Surface::create(6, 6, fmt());
  struct Case {
    const char* what;
    int x, y;
    Rect r;
    SurfaceResult want;
  };
  const Case cases[] = {
      {"whole source inside", 2, 2, {0, 0, 4, 4}, SurfaceResult::ok},
      {"empty width", 0, 0, {1, 0, 1, 4}, SurfaceResult::invalidRect},
      {"empty height", 0, 0, {0, 2, 4, 2}, SurfaceResult::invalidRect},
      {"inverted", 0, 0, {3, 0, 1, 4}, SurfaceResult::invalidRect},
      {"source past left", 0, 0, {-1, 0, 2, 2}, SurfaceResult::invalidRect},
      {"source past top", 0, 0, {0, -1, 2, 2}, SurfaceResult::invalidRect},
      {"source past right", 0, 0, {2, 0, 5, 2}, SurfaceResult::invalidRect},
      {"source past bottom", 0, 0, {0, 2, 2, 5}, SurfaceResult::invalidRect},
      {"destination past left", -1, 0, {0, 0, 2, 2}, SurfaceResult::invalidRect},
      {"destination past top", 0, -1, {0, 0, 2, 2}, SurfaceResult::invalidRect},
      {"destination past right", 5, 0, {0, 0, 2, 2}, SurfaceResult::invalidRect},
      {"destination past bottom", 0, 5, {0, 0, 2, 2}, SurfaceResult::invalidRect},
      {"destination point near INT32_MAX", INT32_MAX - 1, 0, {0, 0, 4, 4}, SurfaceResult::invalidRect},
  };
  for (const Case& c : cases) {
    auto d = Surface::create(6, 6, fmt());
    EXPECT_EQ(platform::copy(*d, c.x, c.y, *src, c.r), c.want) << c.what;
    if (c.want != SurfaceResult::ok) {
      EXPECT_TRUE(probe::sameContents(*d, *dst)) << c.what;
    }
    // A fill of the same destination rectangle follows the same rule.
    const int64_t w = c.r.right - c.r.left, h = c.r.bottom - c.r.top;
    // Only the destination counts for a fill, so a case refused for its source may still fill:
    // "source past left" is 3 x 2 at (0, 0) and fits.
    const bool fits = c.x >= 0 && c.y >= 0 && c.x + w <= 6 && c.y + h <= 6 && w > 0 && h > 0;
    // The sums are 64-bit; 2147483646 + 4 does not fit a Rect's 32-bit edge, so that case is left
    // to the copy alone.
    if (c.x + w <= INT32_MAX) {
      const Rect fr{c.x, c.y, static_cast<int32_t>(c.x + w), static_cast<int32_t>(c.y + h)};
      EXPECT_EQ(platform::fill(*d, fr, 1) == SurfaceResult::ok, fits) << c.what;
    }
  }
  // Columns 1 and 2 and rows 1 to 3 of the source land one column to the right on the same rows,
  // hence coord(x - 1, y) below.
  ASSERT_EQ(platform::copy(*dst, 2, 1, *src, Rect{1, 1, 3, 4}), SurfaceResult::ok);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool in = x >= 2 && x < 4 && y >= 1 && y < 4;
      EXPECT_EQ(probe::get(*dst, x, y), in ? probe::coord(x - 1, y) : 0u) << x << "," << y;
    }
}

TEST_P(SurfaceByFormat, KeyedCopyLeavesKeyPixelsOut) {
  auto src = probe::coordSurface(3, 3, fmt());
  const uint32_t key = probe::coord(1, 1);
  src->setColorKey(key);
  auto dst = Surface::create(3, 3, fmt());
  probe::fillAll(*dst, 7);
  ASSERT_EQ(platform::copy(*dst, 0, 0, *src, Rect{0, 0, 3, 3}, CopyKey::source), SurfaceResult::ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(probe::get(*dst, x, y), (x == 1 && y == 1) ? 7u : probe::coord(x, y));
  // The opaque form ignores the key; a surface without key copies everything even when keyed.
  ASSERT_EQ(platform::copy(*dst, 0, 0, *src, Rect{0, 0, 3, 3}), SurfaceResult::ok);
  EXPECT_EQ(probe::get(*dst, 1, 1), key);
  auto plain = probe::coordSurface(3, 3, fmt());
  probe::fillAll(*dst, 7);
  ASSERT_EQ(platform::copy(*dst, 0, 0, *plain, Rect{0, 0, 3, 3}, CopyKey::source), SurfaceResult::ok);
  EXPECT_TRUE(probe::sameContents(*dst, *plain));
}

TEST_P(SurfaceByFormat, CopiesWithinOneSurfaceAreOverlapSafe) {
  const int kW = 8, kH = 6;
  struct Move {
    int sx, sy, dx, dy;
  };
  // The moves cover all eight directions, and a 5 x 3 block moved by at most 2 always overlaps
  // itself. Going right or down, a plain forward copy would read pixels it had already
  // overwritten; going left or up, a backward one would.
  const Move moves[] = {{0, 0, 1, 1}, {1, 1, 0, 0}, {0, 0, 2, 0}, {2, 0, 0, 0},
                        {0, 0, 0, 2}, {0, 2, 0, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}};
  for (CopyKey key : {CopyKey::none, CopyKey::source}) {
    for (const Move& m : moves) {
      auto s = probe::coordSurface(kW, kH, fmt());
      s->setColorKey(probe::coord(3, 3));
      auto ref = probe::coordSurface(kW, kH, fmt());
      auto snapshot = probe::coordSurface(kW, kH, fmt());
      // A keyed copy uses the key of its source surface, so the snapshot needs the same key as s.
      snapshot->setColorKey(probe::coord(3, 3));
      const Rect r{m.sx, m.sy, m.sx + 5, m.sy + 3};
      // The reference is read from a separate snapshot, so its source cannot change while it is
      // written; the copy within s must end the same although its two rectangles share pixels.
      ASSERT_EQ(platform::copy(*ref, m.dx, m.dy, *snapshot, r, key), SurfaceResult::ok);
      ASSERT_EQ(platform::copy(*s, m.dx, m.dy, *s, r, key), SurfaceResult::ok);
      EXPECT_TRUE(probe::sameContents(*s, *ref))
          << "move " << m.sx << "," << m.sy << " -> " << m.dx << "," << m.dy << "\n"
          << probe::dump(*s) << "want\n"
          << probe::dump(*ref);
    }
  }
}

TEST_P(SurfaceByFormat, BusySurfacesRefuseLocksAndCopies) {
  auto a = probe::coordSurface(2, 2, fmt());
  auto b = Surface::create(2, 2, fmt());
  const Rect all{0, 0, 2, 2};
  SurfaceLock l;
  ASSERT_EQ(a->lock(l), SurfaceResult::ok);
  EXPECT_EQ(l.pitch, a->pitch());
  // A refused request adds no hold: the single unlock() below is enough for the last copy to read
  // a.
  EXPECT_EQ(a->lock(l), SurfaceResult::busy);
  EXPECT_EQ(a->beginText(l), SurfaceResult::busy);
  EXPECT_EQ(platform::copy(*b, 0, 0, *a, all), SurfaceResult::busy);
  EXPECT_EQ(platform::copy(*a, 0, 0, *b, all), SurfaceResult::busy);
  EXPECT_EQ(platform::fill(*a, 0), SurfaceResult::busy);
  a->unlock();
  ASSERT_EQ(b->beginText(l), SurfaceResult::ok);
  EXPECT_EQ(b->lock(l), SurfaceResult::busy);
  EXPECT_EQ(platform::copy(*b, 0, 0, *a, all), SurfaceResult::busy);
  EXPECT_EQ(platform::stretch(*b, all, *a, all), SurfaceResult::busy);
  b->unlock();  // a lock's unlock does not end text
  EXPECT_EQ(platform::copy(*b, 0, 0, *a, all), SurfaceResult::busy);
  b->endText();
  EXPECT_EQ(platform::copy(*b, 0, 0, *a, all), SurfaceResult::ok);
  EXPECT_TRUE(probe::sameContents(*a, *b));
}

TEST_P(SurfaceByFormat, LostSurfaceRefusesUntilRestored) {
  auto a = probe::coordSurface(2, 2, fmt());
  auto b = Surface::create(2, 2, fmt());
  SurfaceLock l;
  a->markLost();
  EXPECT_EQ(a->lock(l), SurfaceResult::lost);
  // One lost surface refuses the copy whichever side it is on, even though the other is usable.
  EXPECT_EQ(platform::copy(*b, 0, 0, *a, Rect{0, 0, 2, 2}), SurfaceResult::lost);
  EXPECT_EQ(platform::copy(*a, 0, 0, *b, Rect{0, 0, 2, 2}), SurfaceResult::lost);
  EXPECT_EQ(platform::fill(*a, 0), SurfaceResult::lost);
  EXPECT_EQ(a->restore(), SurfaceResult::ok);
  EXPECT_FALSE(a->isLost());
  EXPECT_EQ(a->lock(l), SurfaceResult::ok);
  a->unlock();
}

TEST_P(SurfaceByFormat, StretchTakesNearestSourcePixel) {
  auto src = probe::coordSurface(4, 2, fmt());
  auto dst = Surface::create(8, 4, fmt());
  ASSERT_EQ(platform::stretch(*dst, Rect{0, 0, 8, 4}, *src, Rect{0, 0, 4, 2}), SurfaceResult::ok);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(probe::get(*dst, x, y), probe::coord(x / 2, y / 2));
  auto small = Surface::create(3, 1, fmt());
  ASSERT_EQ(platform::stretch(*small, Rect{0, 0, 3, 1}, *src, Rect{1, 1, 4, 2}), SurfaceResult::ok);
  // Shrinking 3 -> 3 is a copy; then 4 -> 2 takes columns 0 and 2.
  EXPECT_EQ(probe::get(*small, 0, 0), probe::coord(1, 1));
  EXPECT_EQ(probe::get(*small, 2, 0), probe::coord(3, 1));
  ASSERT_EQ(platform::stretch(*small, Rect{0, 0, 2, 1}, *src, Rect{0, 0, 4, 1}), SurfaceResult::ok);
  EXPECT_EQ(probe::get(*small, 0, 0), probe::coord(0, 0));
  EXPECT_EQ(probe::get(*small, 1, 0), probe::coord(2, 0));
  EXPECT_EQ(platform::stretch(*dst, Rect{0, 0, 9, 4}, *src, Rect{0, 0, 4, 2}), SurfaceResult::invalidRect);
  // Unlike copy, stretch refuses overlapping rectangles of one surface: columns 0 to 3 and 2 to 5
  // share two. In the next call 0 to 3 and 4 to 7 only touch, as right edges are exclusive.
  EXPECT_EQ(platform::stretch(*dst, Rect{0, 0, 4, 4}, *dst, Rect{2, 0, 6, 4}), SurfaceResult::invalidRect);
  EXPECT_EQ(platform::stretch(*dst, Rect{0, 0, 4, 4}, *dst, Rect{4, 0, 8, 4}), SurfaceResult::ok);
}

TEST_P(SurfaceByFormat, FillMasksToPixelWidth) {
  auto s = Surface::create(3, 3, fmt());
  ASSERT_EQ(platform::fill(*s, Rect{1, 1, 3, 2}, 0x12345678), SurfaceResult::ok);
  const uint32_t want = fmt().bytesPerPixel == 2 ? 0x5678u : 0x12345678u;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(probe::get(*s, x, y), (y == 1 && x >= 1) ? want : 0u);
  // The key is cut to the pixel width as well; otherwise a 16-bit pixel could never equal
  // 0xABCD1234 and a keyed copy would leave nothing out.
  s->setColorKey(0xABCD1234);
  EXPECT_EQ(s->colorKey(), fmt().bytesPerPixel == 2 ? 0x1234u : 0xABCD1234u);
}

// GoogleTest pairs the formats with the suite's TEST_P bodies wherever they are defined, so the
// two below also run for each format. The lambda's names become part of the test names and must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, SurfaceByFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Keyed rows are copied in groups of pixels and stretches step their rows and columns; over random
// pictures, odd widths, moves within one surface and ratios both ways, each pixel is the one the rule
// names.
TEST_P(SurfaceByFormat, WideRowsKeepThePerPixelRules) {
  const uint32_t all = fmt().bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  // The fixed seed and wrapping 32-bit arithmetic give the same pictures in every run, so a
  // failing width or move can be repeated.
  uint32_t seed = 5;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  auto randomSurface = [&](int w, int h, uint32_t key) {
    auto s = Surface::create(w, h, fmt());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) probe::set(*s, x, y, next() % 3 == 0 ? key : next() & all);
    return s;
  };
  const int W = 45, H = 7;
  const uint32_t key = 0x1234u & all;
  // Between surfaces: every width up to the whole row, at several offsets.
  for (int w = 1; w <= 37; ++w) {
    auto src = randomSurface(W, H, key);
    src->setColorKey(key);
    auto dst = randomSurface(W, H, 0);
    auto before = randomSurface(W, H, 0);
    ASSERT_EQ(platform::copy(*before, 0, 0, *dst, Rect{0, 0, W, H}), SurfaceResult::ok);
    // The remainder keeps dx at most W - w, so the block ends inside the row: width 20 gives 60 %
    // 26 = 8 and ends before column 28.
    const int sx = w % 5, dx = (w * 3) % (W - w + 1);
    ASSERT_EQ(platform::copy(*dst, dx, 1, *src, Rect{sx, 0, sx + w, H - 1}, CopyKey::source), SurfaceResult::ok);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool inside = x >= dx && x < dx + w && y >= 1;
        // Outside the block v is set to the key, which makes the check below expect the old pixel
        // there, just as it does for a keyed source pixel.
        const uint32_t v = inside ? probe::get(*src, sx + x - dx, y - 1) : key;
        ASSERT_EQ(probe::get(*dst, x, y), v != key ? v : probe::get(*before, x, y)) << "width " << w << " at " << x << "," << y;
      }
  }
  // Within one surface, moves in every direction over rows wider than a group.
  const int moves[][2] = {{-9, 0}, {9, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-17, 1}, {17, -1}, {3, 2}};
  const int MW = 64;
  for (const auto& m : moves) {
    auto s = randomSurface(MW, H, key);
    s->setColorKey(key);
    auto snapshot = Surface::create(MW, H, fmt());
    ASSERT_EQ(platform::copy(*snapshot, 0, 0, *s, Rect{0, 0, MW, H}), SurfaceResult::ok);
    snapshot->setColorKey(key);
    auto ref = Surface::create(MW, H, fmt());
    ASSERT_EQ(platform::copy(*ref, 0, 0, *s, Rect{0, 0, MW, H}), SurfaceResult::ok);
    // The margins hold the largest moves: columns run from 18 - 17 = 1 up to 18 + 17 + 26 = 61 of
    // 64, and two rows down the block ends at 1 + 2 + 4 = 7, exactly H.
    const int w = 26, h = 4, sx = 18, sy = 1;
    ASSERT_EQ(platform::copy(*ref, sx + m[0], sy + m[1], *snapshot, Rect{sx, sy, sx + w, sy + h}, CopyKey::source),
              SurfaceResult::ok);
    ASSERT_EQ(platform::copy(*s, sx + m[0], sy + m[1], *s, Rect{sx, sy, sx + w, sy + h}, CopyKey::source),
              SurfaceResult::ok);
    EXPECT_TRUE(probe::sameContents(*s, *ref)) << "move " << m[0] << "," << m[1];
  }
  // Stretches: x * sw / dw and y * sh / dh, rows repeated and skipped.
  const int sizes[][4] = {{32, 32, 48, 40}, {7, 5, 3, 11}, {13, 9, 13, 20}, {40, 30, 17, 9}, {1, 1, 29, 3}, {29, 3, 1, 1}};
  for (const auto& z : sizes) {
    // The surface exceeds the rectangle by just its offset (2, 1), so the rectangle ends at the
    // last column and row and a step too far would read outside.
    auto src = randomSurface(z[0] + 2, z[1] + 1, key);
    auto dst = Surface::create(z[2] + 3, z[3] + 2, fmt());
    ASSERT_EQ(platform::stretch(*dst, Rect{3, 2, 3 + z[2], 2 + z[3]}, *src, Rect{2, 1, 2 + z[0], 1 + z[1]}),
              SurfaceResult::ok);
    for (int y = 0; y < z[3]; ++y)
      for (int x = 0; x < z[2]; ++x)
        ASSERT_EQ(probe::get(*dst, 3 + x, 2 + y), probe::get(*src, 2 + x * z[0] / z[2], 1 + y * z[1] / z[3]))
            << z[0] << "x" << z[1] << " -> " << z[2] << "x" << z[3] << " at " << x << "," << y;
  }
}

// A part of a stretched picture goes in groups of pixels, gathered from the source row: over seeded
// random sources, stretch ratios both ways, parts clipped on every side, with and without the key,
// each pixel is the one the rule names. The sources' last row and column are always reachable, and
// at 16 bits an even width leaves no padding after the last pixel, where a group's read of two bytes
// past its last pixel would leave the surface.
TEST_P(SurfaceByFormat, StretchedPartsKeepThePerPixelRule) {
  const uint32_t all = fmt().bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  uint32_t seed = 11;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  // Both ends are included, and hi must not be below lo. The low bits of such a generator repeat
  // after a few steps, so the shift drops the lowest eight.
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>((next() >> 8) % static_cast<uint32_t>(hi - lo + 1)); };
  const uint32_t key = 0x0842u & all;
  for (int round = 0; round < 400; ++round) {
    const int sw0 = pick(1, 70), sh0 = pick(1, 12);
    auto src = Surface::create(sw0, sh0, fmt());
    for (int y = 0; y < sh0; ++y)
      for (int x = 0; x < sw0; ++x) probe::set(*src, x, y, next() % 4 == 0 ? key : next() & all);
    // A source rectangle that often ends at the surface's last row and column.
    const int left = pick(0, sw0 - 1), top = pick(0, sh0 - 1);
    const int right = pick(0, 1) != 0 ? sw0 : pick(left + 1, sw0), bottom = pick(0, 1) != 0 ? sh0 : pick(top + 1, sh0);
    const Rect from{left, top, right, bottom};
    const int width = pick(1, 90), height = pick(1, 20);
    // Only the left and top of part are used. piece is the full rectangle, measured in the width x
    // height stretched picture rather than in a surface; values in braces are drawn left to right,
    // which keeps the sequence fixed.
    const Rect part{pick(0, width - 1), pick(0, height - 1), 0, 0};
    const Rect piece{part.left, part.top, pick(part.left + 1, width), pick(part.top + 1, height)};
    const int pw = piece.right - piece.left, ph = piece.bottom - piece.top;
    // Five columns and three rows to spare allow every dx and dy drawn below and leave a border in
    // which a stray write is seen.
    auto dst = Surface::create(pw + 5, ph + 3, fmt());
    for (int y = 0; y < ph + 3; ++y)
      for (int x = 0; x < pw + 5; ++x) probe::set(*dst, x, y, next() & all);
    auto before = Surface::create(pw + 5, ph + 3, fmt());
    ASSERT_EQ(platform::copy(*before, 0, 0, *dst, Rect{0, 0, pw + 5, ph + 3}), SurfaceResult::ok);
    const bool keyed = pick(0, 1) != 0;
    const int dx = pick(0, 5), dy = pick(0, 3);
    // Key and switch are arguments here, unlike copy, which takes the key from the source surface.
    ASSERT_EQ(platform::copyStretched(*dst, dx, dy, *src, from, width, height, piece, keyed, key), SurfaceResult::ok);
    const int64_t sw = right - left, sh = bottom - top;
    for (int y = 0; y < ph + 3; ++y)
      for (int x = 0; x < pw + 5; ++x) {
        const uint32_t old = probe::get(*before, x, y);
        uint32_t want = old;
        if (x >= dx && x < dx + pw && y >= dy && y < dy + ph) {
          // Positions count from the whole picture's corner, not the piece's, so a clipped part
          // shows what the uncut stretch would. With sw 70, width 90 and piece.left 10 the first
          // column is 10 * 70 / 90 = 7.
          const int64_t c = (piece.left + (x - dx)) * sw / width, r = (piece.top + (y - dy)) * sh / height;
          const uint32_t v = probe::get(*src, static_cast<int>(left + c), static_cast<int>(top + r));
          want = keyed && v == key ? old : v;
        }
        ASSERT_EQ(probe::get(*dst, x, y), want) << "round " << round << " at " << x << "," << y;
      }
  }
}
