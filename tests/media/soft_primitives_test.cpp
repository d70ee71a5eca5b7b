/*
 * Checks the software drawing of pixels, lines, ellipses and filled rectangles on small targets,
 * by comparing the set of non-zero pixels with a listed set or with a plain reference walk. The
 * parameterised tests run once for each pixel format, and the fixture picks the 16-bit or 32-bit
 * functions from the format's bytes per pixel. Creating a DrawScene makes its target the current
 * one; pixels, lines and ellipses then need a lock around them, while FillRect is called without
 * one. Target, clip rectangle, lock and format tables are global state in elDraw.
 */
#include "media/draw/soft_primitives.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/draw_fixture.h"

using platform::PixelFormat;
using platform::Rect;
using Points = std::set<std::pair<int, int>>;

namespace {

const uint32_t kWhite = 0xFFFFFF;

// Every pixel of the target that is not 0.
Points drawn(const probe::DrawScene& scene) {
  Points p;
  for (int y = 0; y < scene.target->height(); ++y)
    for (int x = 0; x < scene.target->width(); ++x)
      if (scene.at(x, y) != 0) p.insert({x, y});
  return p;
}

// Index 0 is the 16-bit function and 1 the 32-bit one, the numbers twin() returns.
int (*const kLine[2])(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) = {elDraw::Line16, elDraw::Line32};
int (*const kEllipse[2])(int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) = {elDraw::Ellipse16,
                                                                                   elDraw::Ellipse32};

struct NamedFormat {
  const char* name;
  PixelFormat format;
};
void PrintTo(const NamedFormat& f, std::ostream* os) { *os << f.name; }
const NamedFormat kFormats[] = {
    {"Rgb565", platform::kFormat565}, {"Rgb555", platform::kFormat555}, {"Xrgb8888", platform::kFormatX8R8G8B8}};

class Primitives : public ::testing::TestWithParam<NamedFormat> {
 protected:
  const PixelFormat& fmt() const { return GetParam().format; }
  int twin() const { return fmt().bytesPerPixel == 4 ? 1 : 0; }
  int lock() const { return twin() ? elDraw::LockTarget32() : elDraw::LockTarget16(); }
  int put(int x, int y, uint32_t c) const { return twin() ? elDraw::PutPixel32(x, y, c) : elDraw::PutPixel16(x, y, c); }
  int add(int x, int y, uint32_t c) const { return twin() ? elDraw::AddPixel32(x, y, c) : elDraw::AddPixel16(x, y, c); }
  int addLeft(int x, int y, uint32_t c) const {
    return twin() ? elDraw::AddPixelFromLeft32(x, y, c) : elDraw::AddPixelFromLeft16(x, y, c);
  }
  // With clip 0 a line with an end outside the clip rectangle is refused whole; with 1 it is cut
  // pixel by pixel.
  int line(int x1, int y1, int x2, int y2, int clip) const { return kLine[twin()](x1, y1, x2, y2, kWhite, clip); }
  int ellipse(int x1, int y1, int x2, int y2, int clip) const {
    return kEllipse[twin()](x1, y1, x2, y2, kWhite, clip);
  }
};

// The line walk written out plainly, over every pixel, for comparison.
Points referenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Rect& box) {
  Points p;
  auto put = [&](int64_t x, int64_t y) {
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) p.insert({int(x), int(y)});
  };
  const int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  // The strict comparison sends diagonals and single points to the second branch.
  if (dx > dy) {
    // Walking from left to right whichever end came first makes both directions give the same
    // pixels.
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const int64_t step = y2 > y1 ? 1 : -1;
    // The error starts at half the longer side. For (0, 0) to (3, 1) it runs 1, 0, -1, and the
    // negative value adds 3 and moves y, giving (1, 0), (2, 1), (3, 1).
    int64_t y = y1, e = dx >> 1;
    put(x1, y);
    for (int64_t x = x1 + 1; x <= x2; ++x) {
      e -= dy;
      if (e < 0) e += dx, y += step;
      put(x, y);
    }
  } else {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int64_t step = x2 > x1 ? 1 : -1;
    int64_t x = x1, e = dy >> 1;
    put(x, y1);
    // Stops short of y2, unlike the loop above: (0, 0) to (1, 3) ends at (1, 2). The start was put
    // before the loop, so a single point still shows.
    for (int64_t y = y1 + 1; y < y2; ++y) {
      e -= dx;
      if (e < 0) e += dy, x += step;
      put(x, y);
    }
  }
  return p;
}

}  // namespace

TEST_P(Primitives, PixelsObeyClipEdges) {
  probe::DrawScene scene(fmt(), 8, 6);
  elDraw::SetClipRect(2, 1, 6, 5);
  ASSERT_EQ(lock(), 1);
  EXPECT_EQ(put(2, 1, kWhite), 1);  // left and top inclusive
  EXPECT_EQ(put(5, 4, kWhite), 1);
  EXPECT_EQ(put(6, 2, kWhite), 0);  // right exclusive
  EXPECT_EQ(put(3, 5, kWhite), 0);  // bottom exclusive
  EXPECT_EQ(put(1, 2, kWhite), 0);
  EXPECT_EQ(put(3, 0, kWhite), 0);
  EXPECT_EQ(addLeft(2, 2, kWhite), 0);  // needs its left neighbour inside
  elDraw::UnlockTarget();
  EXPECT_EQ(drawn(scene), (Points{{2, 1}, {5, 4}}));
  EXPECT_EQ(scene.at(2, 1), elDraw::fullColorMask);
}

TEST_P(Primitives, WritesNeverLeaveASmallerTarget) {
  // A composing caller points the target at a sprite smaller than the clip rectangle.
  probe::DrawScene scene(fmt(), 4, 3);
  // Assigned directly, because SetClipRect cuts its arguments to the screen.
  elDraw::clipRect = Rect{0, 0, 640, 480};
  ASSERT_EQ(lock(), 1);
  EXPECT_EQ(put(4, 0, kWhite), 0);
  EXPECT_EQ(put(0, 3, kWhite), 0);
  EXPECT_EQ(line(0, 1, 100, 1, 0), 1);
  EXPECT_EQ(ellipse(0, 0, 200, 200, 0), 1);
  elDraw::UnlockTarget();
  EXPECT_EQ(drawn(scene).count({3, 1}), 1u);
}

TEST_P(Primitives, AdditivePixelsSaturate) {
  probe::DrawScene scene(fmt(), 4, 1);
  ASSERT_EQ(lock(), 1);
  const uint32_t grey = 0x808080;
  EXPECT_EQ(add(0, 0, grey), 1);
  // The second add overflows each channel and is held at the maximum: in 565, green 32 + 32 = 64
  // becomes 63.
  EXPECT_EQ(add(0, 0, grey), 1);
  EXPECT_EQ(add(1, 0, 0x404040), 1);
  EXPECT_EQ(add(1, 0, kWhite), 1);
  // Has to follow the adds at x 1: it takes the left neighbour, by now white, and stores the sum
  // at x 2, which was 0.
  EXPECT_EQ(addLeft(2, 0, 0x000010), 1);
  EXPECT_EQ(add(4, 0, kWhite), 0);
  elDraw::UnlockTarget();
  EXPECT_EQ(scene.at(0, 0), elDraw::fullColorMask);
  EXPECT_EQ(scene.at(1, 0), elDraw::fullColorMask);
  // From the left: white plus a little red stays white.
  EXPECT_EQ(scene.at(2, 0), elDraw::fullColorMask);
}

TEST_P(Primitives, LinesWalkTheirPixels) {
  struct Case {
    int x1, y1, x2, y2;
    Points want;
  };
  const Case cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},  // the lower end is not drawn
      {5, 0, 5, 4, {{5, 0}, {5, 1}, {5, 2}, {5, 3}}},
      {0, 5, 4, 5, {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},  // both ends of a horizontal line
      {2, 2, 2, 2, {{2, 2}}},
      {0, 3, 3, 0, {{3, 0}, {2, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    probe::DrawScene scene(fmt(), 8, 8);
    ASSERT_EQ(lock(), 1);
    EXPECT_EQ(line(c.x1, c.y1, c.x2, c.y2, 0), 1);
    elDraw::UnlockTarget();
    EXPECT_EQ(drawn(scene), c.want) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_P(Primitives, LineClippingWholeOrPerPixel) {
  probe::DrawScene scene(fmt(), 8, 4);
  elDraw::SetClipRect(0, 0, 6, 4);
  ASSERT_EQ(lock(), 1);
  EXPECT_EQ(line(2, 1, 6, 1, 0), 0);  // one end at clip right: not drawn at all
  EXPECT_EQ(drawn(scene), Points{});
  EXPECT_EQ(line(2, 1, 6, 1, 1), 1);
  elDraw::UnlockTarget();
  EXPECT_EQ(drawn(scene), (Points{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST_P(Primitives, LongAndHugeLinesMatchTheWalk) {
  const Rect box{0, 0, 16, 12};
  struct Case {
    int64_t x1, y1, x2, y2;
  };
  // The first line crosses the box's columns at y -37 + 64 = 27, below its 12 rows, so nothing may
  // be drawn for it.
  const Case cases[] = {
      {-100000, -37, 100000, 91},  {100003, 50000, -99999, -49990}, {7, -300000, 9, 300000},
      {-5000, 20000, 3000, -17000}, {-40000, 5, 40000, 6},         {3, 7, 3, 7},
  };
  for (const Case& c : cases) {
    probe::DrawScene scene(fmt(), box.right, box.bottom);
    ASSERT_EQ(lock(), 1);
    EXPECT_EQ(line(int(c.x1), int(c.y1), int(c.x2), int(c.y2), 1), 1);
    elDraw::UnlockTarget();
    EXPECT_EQ(drawn(scene), referenceLine(c.x1, c.y1, c.x2, c.y2, box))
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
  // Script-sized ends: no overflow, and the visible part is still right.
  probe::DrawScene scene(fmt(), 16, 12);
  ASSERT_EQ(lock(), 1);
  // The ends are 2^32 - 1 apart, more than an int32 difference can hold.
  EXPECT_EQ(line(INT32_MIN, 3, INT32_MAX, 3, 1), 1);
  EXPECT_EQ(line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1), 1);
  EXPECT_EQ(line(INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 0), 0);
  elDraw::UnlockTarget();
  Points want;
  for (int x = 0; x < 16; ++x) want.insert({x, 3});
  for (int i = 0; i < 12; ++i) want.insert({i, i});
  EXPECT_EQ(drawn(scene), want);
}

TEST_P(Primitives, EllipseOutlines) {
  {
    probe::DrawScene scene(fmt(), 16, 16);
    ASSERT_EQ(lock(), 1);
    EXPECT_EQ(ellipse(5, 5, 11, 11, 0), 1);  // circle of radius 3 around (8, 8)
    elDraw::UnlockTarget();
    Points quadrant;
    for (auto [x, y] : drawn(scene))
      if (x >= 8 && y >= 8) quadrant.insert({x - 8, y - 8});
    // A radius of 3 gives a square corner: in the walk of referenceEllipse b stays at 3 while a
    // goes from 0 to 3, as the error runs 3, 4, 3, 0 and turns negative only after (3, 3).
    EXPECT_EQ(quadrant, (Points{{3, 0}, {3, 1}, {3, 2}, {3, 3}, {0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(drawn(scene).size(), 4u * 7u - 4u);  // four quadrants sharing the axis points
  }
  {
    probe::DrawScene scene(fmt(), 16, 16);
    ASSERT_EQ(lock(), 1);
    EXPECT_EQ(ellipse(4, 4, 5, 10, 0), 0);    // one pixel wide: radius 0
    EXPECT_EQ(ellipse(4, 4, 10, 17, 0), 0);   // bottom beyond the clip (inclusive test)
    EXPECT_EQ(ellipse(10, 4, 16, 10, 0), 1);  // box ends on the clip right edge: radius 2, not 3
    elDraw::UnlockTarget();
    int maxX = 0;
    for (auto [x, y] : drawn(scene)) maxX = std::max(maxX, x);
    EXPECT_EQ(maxX, 15);
    EXPECT_EQ(drawn(scene).count({11, 7}), 1u);  // 13 - 2
    EXPECT_EQ(drawn(scene).count({10, 7}), 0u);
  }
}

// The ellipse walk written out plainly over the whole octant, for comparison.
Points referenceEllipse(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Rect& box) {
  Points p;
  const int64_t cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  int64_t rx = std::llabs(x2 - x1) / 2, ry = std::llabs(y2 - y1) / 2;
  // A radius that would touch the exclusive edge shrinks by one: a box from 10 to 16 with the edge
  // at 16 has centre 13 and radius 3, which becomes 2.
  if (cx + rx >= box.right) --rx;
  if (cy + ry >= box.bottom) --ry;
  if (rx <= 0 || ry <= 0) return p;
  const bool wide = rx > ry;
  // The walk follows a circle of the longer radius R; the shorter axis is scaled by r / R with the
  // fraction cut off.
  const int64_t R = wide ? rx : ry, r = wide ? ry : rx;
  auto put = [&](int64_t x, int64_t y) {
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) p.insert({int(x), int(y)});
  };
  int64_t a = 0, b = R, e = R;
  // The loop goes on while a <= b, so the point where the two meet is drawn as well.
  do {
    const int64_t pp = r * a / R, q = r * b / R;
    for (int64_t sx : {1, -1})
      for (int64_t sy : {1, -1}) {
        // Each pass gives two points per quadrant, with the roles of the axes exchanged; repeats
        // on the axes vanish in the set.
        if (wide) put(cx + sx * b, cy + sy * pp), put(cx + sx * a, cy + sy * q);
        else put(cx + sx * q, cy + sy * a), put(cx + sx * pp, cy + sy * b);
      }
    e += 1 - 2 * a;
    ++a;
    if (e < 0) e += 2 * b - 2, --b;
  } while (a <= b);
  return p;
}

TEST_P(Primitives, BigEllipsesClipPerPixel) {
  const Rect box{0, 0, 16, 12};
  struct Case {
    int x1, y1, x2, y2;
  };
  // Radii beyond the whole-walk limit, crossing the target in every family of points.
  const Case cases[] = {
      {-200000, -100000, 10, 100000},   {5, -150001, 300007, 150003},   {-70000, 6, 70010, 170000},
      {-90001, -400000, 90011, 7},      {-150000, 5, 150000, 300005}, {7, -260000, 12, 260000},
      {-300000, 2, 300000, 9},
  };
  for (const Case& c : cases) {
    probe::DrawScene scene(fmt(), box.right, box.bottom);
    ASSERT_EQ(lock(), 1);
    EXPECT_EQ(ellipse(c.x1, c.y1, c.x2, c.y2, 1), 1);
    elDraw::UnlockTarget();
    EXPECT_FALSE(drawn(scene).empty()) << c.x1 << "," << c.y1;
    EXPECT_EQ(drawn(scene), referenceEllipse(c.x1, c.y1, c.x2, c.y2, box))
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
  // Script-sized boxes finish at once and stay inside the target.
  probe::DrawScene scene(fmt(), 16, 12);
  ASSERT_EQ(lock(), 1);
  EXPECT_EQ(ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0), 0);
  EXPECT_EQ(ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1), 1);
  EXPECT_EQ(ellipse(-2000000000, 5, 17, 6, 1), 0);  // ry 0
  // Centre -999999992 and radius 1000000007 put the rightmost column at 15, the last one of the
  // target, so this is the call that leaves pixels for the final check.
  EXPECT_EQ(ellipse(-2000000000, -1000000000, 15, 1000000000, 1), 1);
  elDraw::UnlockTarget();
  EXPECT_FALSE(drawn(scene).empty());
}

TEST_P(Primitives, FillRectSortsCornersAndClips) {
  probe::DrawScene a(fmt(), 8, 6);
  EXPECT_EQ(elDraw::FillRect(5, 4, 2, 1, kWhite), 1);
  probe::DrawScene b(fmt(), 8, 6);
  EXPECT_EQ(elDraw::FillRect(2, 1, 5, 4, kWhite), 1);
  // Both corners are included: columns 2 to 5 and rows 1 to 4 make 16 pixels.
  EXPECT_EQ(drawn(b).size(), 16u);
  elDraw::drawTarget = a.target.get();
  EXPECT_TRUE(probe::sameContents(*a.target, *b.target));
  probe::DrawScene c(fmt(), 8, 6);
  // The right end is inclusive, and INT32_MAX has no int32 successor; the fill is cut to columns 6
  // and 7.
  EXPECT_EQ(elDraw::FillRect(6, 0, INT32_MAX, 0, kWhite), 1);
  EXPECT_EQ(drawn(c), (Points{{6, 0}, {7, 0}}));
  EXPECT_EQ(elDraw::FillRect(3, 3, 2, 2, kWhite), 1);  // swapped corners: 2..3 inclusive
  EXPECT_EQ(drawn(c).size(), 6u);
}

TEST(ClipRect, CutToTheScreen) {
  probe::DrawScene scene(platform::kFormat565, 320, 240);
  elDraw::SetClipRect(-5, -5, 10000, 10000);
  EXPECT_EQ(elDraw::clipRect.left, 0);
  EXPECT_EQ(elDraw::clipRect.top, 0);
  EXPECT_EQ(elDraw::clipRect.right, 320);
  EXPECT_EQ(elDraw::clipRect.bottom, 240);
}

TEST(PrimitiveLocks, BusyTargetAndWrongTwin) {
  probe::DrawScene scene(platform::kFormat565, 4, 4);
  EXPECT_EQ(elDraw::LockTarget32(), 0);  // a 16-bit target has no 32-bit view
  EXPECT_EQ(elDraw::PutPixel32(0, 0, kWhite), 0);
  ASSERT_EQ(elDraw::LockTarget16(), 1);
  // The pitch is counted in 16-bit pixels, not bytes.
  EXPECT_EQ(elDraw::lockPitch, scene.target->pitch() / 2);
  // The 1 does not say that pixels were written: the final check finds the target empty.
  EXPECT_EQ(elDraw::FillRect(0, 0, 3, 3, kWhite), 1);  // refused by the locked target
  EXPECT_EQ(elDraw::LockTarget16(), 0);
  EXPECT_EQ(elDraw::lockResult, platform::SurfaceResult::busy);
  elDraw::UnlockTarget();
  EXPECT_EQ(drawn(scene), Points{});
}

TEST(PixelTables, DerivedFromTheFormat) {
  elDraw::SetFormatTables(platform::kFormat565);
  // Keeps a pixel's channels apart when it is shifted right by one to halve them: the top bit of
  // each field, 15, 10 and 4, is cleared, and 0xFFFF becomes 0x7BEF.
  EXPECT_EQ(elDraw::halfMask16, 0x7BEFu);
  EXPECT_EQ(elDraw::halfMask32, 0x7BEF7BEFu);
  EXPECT_EQ(elDraw::fullColorMask, 0xFFFFu);
  // Green has six bits from bit 5 in 565, so its upper five start at bit 6; in 555 it has five
  // from bit 5.
  EXPECT_EQ(elDraw::rgb555Shift[platform::kGreen], 6);
  elDraw::SetFormatTables(platform::kFormat555);
  EXPECT_EQ(elDraw::halfMask16, 0x3DEFu);
  EXPECT_EQ(elDraw::rgb555Shift[platform::kGreen], 5);
  elDraw::SetFormatTables(platform::kFormatX8R8G8B8);
  EXPECT_EQ(elDraw::halfMask16, 0x7F7F7Fu);
  EXPECT_EQ(elDraw::halfMask32, 0x7F7F7F7Fu);
  EXPECT_EQ(elDraw::fullColorMask, 0xFFFFFFu);
  elDraw::BuildRotationSineTable();
  // The table holds the sine times 360 cut to a whole number: 89 degrees gives 359.9, stored as
  // 359 at 360 + 89 = 449. A product just under 180 explains 179 at 30 degrees, while 390 gives
  // 180.
  EXPECT_EQ(elDraw::RotationSineTable[90], 360);
  EXPECT_EQ(elDraw::RotationSineTable[30], 179);
  EXPECT_EQ(elDraw::RotationSineTable[390], 180);
  EXPECT_EQ(elDraw::RotationSineTable[210], -180);
  EXPECT_EQ(elDraw::RotationSineTable[449], 359);
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, Primitives, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });
