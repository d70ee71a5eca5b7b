/*
 * Draws single events through ObjDraw::Draw, or the whole frame pass, onto a 12 x 8 target at 16
 * and 32 bits and checks the exact pixels. A test fills event 0's record, lets the handler draw,
 * then turns the target back into letters with the picture as legend, so a failure shows as a
 * readable map. Blends whose results are no longer picture colours are compared pixel by pixel
 * with an opaque twin or a direct blit instead. The record, clip rectangle, work sprite, blink
 * phase, angle units and handler table are shared global state, so tests set what they depend on
 * before drawing and put several of these values back.
 */
#include "render/draw_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "app/object_pass.h"
#include "core/angles.h"
#include "core/dispatch.h"
#include "media/draw/blit_soft.h"
#include "media/draw/display.h"
#include "render/flat_draw.h"
#include "render/render_state.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;

// Wider than tall, so a mix-up of the axes shows. A 4 x 4 cell at (2, 1) covers columns 2 to 5 and
// rows 1 to 4, which leaves a border on every side to catch stray pixels.
constexpr int kW = 12, kH = 8;

// 4 x 4 picture "abcd / efgh / ijkl / mnop", every pixel naming its place; its colour key is 'a'.
std::unique_ptr<platform::Surface> Picture(const platform::PixelFormat& f) {
  auto s = probe::coordSurface(4, 4, f);
  // With 'a' as the key, one missing corner tells a keyed draw from an opaque one.
  s->setColorKey(probe::coord(0, 0));
  return s;
}
// A digit sheet of 8 x 3 pixels: twelve 2 x 1 glyphs, four per row (glyph 10 is the minus sign).
std::unique_ptr<platform::Surface> DigitSheet(const platform::PixelFormat& f) { return probe::coordSurface(8, 3, f); }

std::string Frame(const char* rows) { return rows; }

// A black pixel reads as '.'. Each row is kW letters and a newline, so row y starts at character y
// * (kW + 1).
const char* const kBlank =
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n";

class DrawTypeTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  // Declaration order matters: the initialiser of image uses both scene and legend, so they have
  // to be constructed first.
  RenderScene scene{GetParam(), kW, kH, 4};
  std::unique_ptr<platform::Surface> legend = Picture(GetParam());
  int32_t image = scene.addImage(*legend);

  void SetUp() override {
    // The work sprite keys as the scene's images do.
    elDraw::SpriteTable[RenderScene::kWorkSlot].surface->setColorKey(probe::coord(0, 0));
  }

  // Refills the record of event 0 with a 4 x 4 cell of the lettered picture and hands it back, so
  // a test can change further fields before it calls Draw(0).
  ObjectRecord& Sprite(int32_t drawFn, float x, float y) {
    return RenderScene::Sprite(0, image, drawFn, x, y, 4, 4);
  }
  // Reads pixels back by matching them with the picture's own colours, so it suits draws that
  // leave colours unchanged: copies, or blends at full strength over black.
  std::string Shown() { return probe::Letters(*scene.draw.target, *legend); }
  // Black is also the neutral background for the additive and alpha cases: adding to 0, or
  // covering it at 100 %, gives the source colour.
  void Clear() { platform::fill(*scene.draw.target, 0); }
};

// The defaults mean full strength, natural size, no turn and blink phase 1; parity is what the
// test writes to Engine::dHalfAB.
struct PictureCase {
  int32_t drawFn;
  const char* expected;
  int32_t blend = 100;
  float zoom = 100.0f;
  int32_t angle = 0;
  int32_t parity = 1;
};

// In these names 21 is the position x 2, y 1. The key pixel 'a' leaves its hole at column 2 of row
// 1.
const char* const kKeyedAt21 =
    "............\n"
    "...bcd......\n"
    "..efgh......\n"
    "..ijkl......\n"
    "..mnop......\n"
    "............\n"
    "............\n"
    "............\n";
const char* const kOpaqueAt21 =
    "............\n"
    "..abcd......\n"
    "..efgh......\n"
    "..ijkl......\n"
    "..mnop......\n"
    "............\n"
    "............\n"
    "............\n";
// A clockwise quarter turn makes the left column, read upwards, the top row: m, i, e, a. The
// turned picture starts at column 3, and its last column, a to d, does not appear.
const char* const kQuarterTurnAt21 =
    "............\n"
    "...mie......\n"
    "...njf......\n"
    "...okg......\n"
    "...plh......\n"
    "............\n"
    "............\n"
    "............\n";
// Stretched to 8 x 4 at (2, 1): centred on the cell, so two pixels further left.
const char* const kStretchedKeyed =
    "............\n"
    "..bbccdd....\n"
    "eeffgghh....\n"
    "iijjkkll....\n"
    "mmnnoopp....\n"
    "............\n"
    "............\n"
    "............\n";
// Eight columns from four show each letter twice, while the height stays 4. The centring offset is
// (8 - 4) / 2 = 2 across and 0 down, so the picture starts at column 0, row 1.
const char* const kStretchedOpaque =
    "............\n"
    "aabbccdd....\n"
    "eeffgghh....\n"
    "iijjkkll....\n"
    "mmnnoopp....\n"
    "............\n"
    "............\n"
    "............\n";

TEST_P(DrawTypeTest, EachTwoDimensionalTypeDrawsItsPicture) {
  // With dDwSize 2, each band of two rows repeats its first picture row: row 0 fills screen rows 1
  // and 2, row 2 fills rows 3 and 4. The key still applies, so 'a' is missing twice.
  const char* const mosaic =
      "............\n"
      "...bcd......\n"
      "...bcd......\n"
      "..ijkl......\n"
      "..ijkl......\n"
      "............\n"
      "............\n"
      "............\n";
  // The first line drawn lies one interval below the top of the cell, not on it. With dLineIv 2
  // that is picture row 2 on screen row 1 + 2 = 3; the next would be row 4, past the cell.
  const char* const scanlines =
      "............\n"
      "............\n"
      "............\n"
      "..ijkl......\n"
      "............\n"
      "............\n"
      "............\n"
      "............\n";
  // The A blink types show in phase 1 and the B types in phase 0. Angle 64 is a quarter turn only
  // while a full turn is 256 units. RotateZoom at zoom 150 expects the same frame as at 100,
  // because that type caps its zoom at 100.
  const PictureCase cases[] = {
      {DrawType::Keyed, kKeyedAt21},
      {DrawType::Opaque, kOpaqueAt21},
      {39, kKeyedAt21},
      {DrawType::KeyedBlinkA, kKeyedAt21, 100, 100.0f, 0, 1},
      {DrawType::KeyedBlinkA, kBlank, 100, 100.0f, 0, 0},
      {DrawType::KeyedBlinkB, kKeyedAt21, 100, 100.0f, 0, 0},
      {DrawType::KeyedBlinkB, kBlank, 100, 100.0f, 0, 1},
      {DrawType::ScaledKeyed, kStretchedKeyed},
      {16, kStretchedKeyed},
      {DrawType::ScaledOpaque, kStretchedOpaque},
      {DrawType::ScaledBlinkA, kStretchedKeyed, 100, 100.0f, 0, 1},
      {DrawType::ScaledBlinkA, kBlank, 100, 100.0f, 0, 0},
      {DrawType::ScaledBlinkB, kStretchedKeyed, 100, 100.0f, 0, 0},
      {DrawType::ScaledBlinkB, kBlank, 100, 100.0f, 0, 1},
      // Blends over black at full strength show the picture itself (raw 0 stays transparent).
      {DrawType::Alpha, kOpaqueAt21},
      {DrawType::Add, kOpaqueAt21},
      {DrawType::AddFactor, kOpaqueAt21},
      {DrawType::ScaledAdd, kStretchedOpaque},
      {DrawType::ScaledAlpha, kStretchedOpaque},
      {DrawType::ScaledAddFactor, kStretchedOpaque},
      {DrawType::Rotate, kQuarterTurnAt21, 100, 100.0f, 64},
      {DrawType::RotateZoom, kQuarterTurnAt21, 100, 150.0f, 64},
      {DrawType::RotateZoomAlpha, kQuarterTurnAt21, 100, 100.0f, 64},
      {DrawType::RotateZoomAddFactor, kQuarterTurnAt21, 100, 100.0f, 64},
      {DrawType::Mosaic, mosaic},
      {DrawType::Scanline, scanlines},
      {DrawType::Jitter, kKeyedAt21},
      {DrawType::None, kBlank},
  };
  for (const PictureCase& c : cases) {
    // Without this, a case expecting a blank frame would see the previous picture, and the blends
    // would mix with it.
    Clear();
    ObjectRecord& r = Sprite(c.drawFn, 2.0f, 1.0f);
    r.dSXsiz = 8;
    r.dSYsiz = 4;
    r.dBlend = c.blend;
    r.dZoom = c.zoom;
    r.dAngle = c.angle;
    r.dDwSize = 2;
    r.dLineIv = 2;
    // A gap of 0 gives Jitter no displacement, so its frame can be compared with the plain keyed
    // one.
    r.dGapSz = 0;
    Engine::dHalfAB = c.parity;
    ObjDraw::Draw(0);
    EXPECT_EQ(Shown(), Frame(c.expected)) << "dDrawFn " << c.drawFn << " parity " << c.parity;
  }
}

// The 50/50 blends over black: every pixel the opaque twin places, halved channel by channel.
TEST_P(DrawTypeTest, HalfBlendsHalveThePictureTheyPlace) {
  // Shifting a whole pixel right moves the lowest bit of one channel into the top of the channel
  // below; the mask removes it. At 32 bits, green 1 is 0x000100 and shifts to 0x000080, which
  // would otherwise read as blue 128.
  const uint32_t mask = GetParam().bytesPerPixel == 4 ? elDraw::halfMask32 : elDraw::halfMask16;
  for (const auto& [half, opaque] : {std::pair{DrawType::Half, DrawType::Opaque},
                                    std::pair{DrawType::ScaledHalf, DrawType::ScaledOpaque}}) {
    // Draws one type on a black target and returns a copy of the result. The copy is needed
    // because the next call clears and reuses the same target.
    auto place = [&](int32_t fn) {
      Clear();
      ObjectRecord& r = Sprite(fn, 2.0f, 1.0f);
      r.dSXsiz = 8;
      r.dSYsiz = 4;
      ObjDraw::Draw(0);
      auto out = platform::Surface::create(kW, kH, GetParam());
      platform::copy(*out, 0, 0, *scene.draw.target, platform::Rect{0, 0, kW, kH});
      return out;
    };
    const auto placed = place(opaque);
    const auto blended = place(half);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        EXPECT_EQ(probe::get(*blended, x, y), (probe::get(*placed, x, y) >> 1) & mask) << half << " " << x << "," << y;
  }
}

TEST_P(DrawTypeTest, NegativePositionsGoToTheNextLowerPixel) {
  ObjectRecord& r = Sprite(DrawType::Opaque, 0.0f, 0.0f);
  // Rounding towards zero would put -0.5 on column 0 and show 'a'. Rounding down gives column -1,
  // so 'a', 'e', 'i' and 'm' fall off the left edge.
  r.cXnpos = -0.5f;
  r.cYnpos = 1.0f;
  // The frame pass takes the position from cXnpos and cYnpos, not from the draw position given to
  // Sprite; one event is enough for it to reach record 0.
  Event::topCount = 1;
  Event::FramePass();
  EXPECT_EQ(Shown(),
            "............\n"
            "bcd.........\n"
            "fgh.........\n"
            "jkl.........\n"
            "nop.........\n"
            "............\n"
            "............\n"
            "............\n");
}

TEST_P(DrawTypeTest, DigitsRunLeftwardFromTheUnitsDigit) {
  auto sheet = DigitSheet(GetParam());
  const int32_t digits = scene.addImage(*sheet);
  struct Case {
    int32_t drawFn;
    int32_t value;
    int32_t cols;
    const char* row;
  };
  // The event's x is that of the units digit, and each further glyph stands cell width plus gap, 2
  // + 1 = 3, to the left. For -45 at x 9, glyph 5 (kl) is at 9, glyph 4 (ij) at 6 and the minus
  // (uv) at 3. Zero still draws one digit.
  const Case cases[] = {
      {DrawType::Number, -45, 4, "...uv.ij.kl."},
      {DrawType::NumberAlpha, -45, 4, "...uv.ij.kl."},
      {DrawType::NumberAddFactor, -45, 4, "...uv.ij.kl."},
      {DrawType::Number, 0, 4, ".........ab."},
      {DrawType::Number, 7, 5, ".........mn."},  // five columns: glyph 7 at row 1, column 2
      {DrawType::Number, 7, 0, "............"},  // no columns: no glyph can be found
  };
  for (const Case& c : cases) {
    Clear();
    ObjectRecord& r = RenderScene::Sprite(0, digits, c.drawFn, 9.0f, 1.0f, 2, 1);
    r.l[0] = c.value;
    r.sheetCols = c.cols;
    r.dGapSz = 1;
    ObjDraw::Draw(0);
    // The letters come from the digit sheet here, not from the fixture's picture, since the glyph
    // colours name places in the sheet.
    const std::string shown = probe::Letters(*scene.draw.target, *sheet);
    // Skips the first row and its newline, leaving the twelve letters of screen row 1.
    EXPECT_EQ(shown.substr(kW + 1, kW), c.row) << c.drawFn << " " << c.value;
  }
  // Ten digits and INT32_MIN: every digit and the sign, none lost.
  Clear();
  ObjectRecord& r = RenderScene::Sprite(0, digits, DrawType::Number, 11.0f, 1.0f, 1, 1);
  r.sheetCols = 4;
  r.dGapSz = 0;
  // The magnitude of this value does not fit in int32_t, so negating it in that type would
  // overflow. Ten digits one pixel wide take columns 11 down to 2, and the sign takes column 1.
  r.l[0] = std::numeric_limits<int32_t>::min();  // 2147483648
  ObjDraw::Draw(0);
  const std::string row = probe::Letters(*scene.draw.target, *sheet).substr(kW + 1, kW);
  // Glyph d of a 1 x 1 cell is sheet pixel (d mod 4, d div 4): 0 a, 1 b, 2 c, 3 d, 4 i, 6 k, 7 l, 8 q, minus s.
  EXPECT_EQ(row, ".scbiliqdkiq");
}

// Drawing also corrects some fields of the record, and later frames start from the corrected
// values. Which fields are corrected differs by type.
TEST_P(DrawTypeTest, RecordWriteBacks) {
  ObjectRecord& r = Sprite(DrawType::RotateZoom, 2.0f, 1.0f);
  r.dZoom = 150.0f;
  r.dAngle = 300;
  ObjDraw::Draw(0);
  EXPECT_EQ(r.dZoom, 100.0f);
  // One full turn of 256 units is taken off: 300 - 256 = 44.
  EXPECT_EQ(r.dAngle, 44);
  r.dZoom = 0.0f;
  ObjDraw::Draw(0);
  // RotateZoom raises a zoom of 0 to 1 and stores it, while RotateZoomAlpha below leaves the 0 in
  // the record and draws nothing.
  EXPECT_EQ(r.dZoom, 1.0f);
  Clear();
  r.dDrawFn = DrawType::RotateZoomAlpha;
  r.dZoom = 0.0f;
  ObjDraw::Draw(0);
  EXPECT_EQ(r.dZoom, 0.0f);
  EXPECT_EQ(Shown(), kBlank);
  r.dDrawFn = DrawType::Mosaic;
  r.dDwSize = -3;
  ObjDraw::Draw(0);
  // A band height below one row is raised to 1, so the mosaic can still step down the cell.
  EXPECT_EQ(r.dDwSize, 1);
}

// The result is 360 minus the angle in whole degrees, with 0 staying 0. At 256 units a turn, angle
// 1 is 1.41 degrees, so 358.59 becomes 358; at 4096 units it is 0.09 degrees, and 359.91 becomes
// 359.
TEST(RotationDegreesTest, GrowingAnglesTurnClockwise) {
  Angle::SetUnits(256);
  EXPECT_EQ(ObjDraw::RotationDegrees(64), 270);
  EXPECT_EQ(ObjDraw::RotationDegrees(0), 0);
  EXPECT_EQ(ObjDraw::RotationDegrees(1), 358);
  EXPECT_EQ(ObjDraw::RotationDegrees(128), 180);
  Angle::SetUnits(4096);
  EXPECT_EQ(ObjDraw::RotationDegrees(1024), 270);
  EXPECT_EQ(ObjDraw::RotationDegrees(1), 359);
  // The unit count is global, and the rotation cases rely on 64 being a quarter turn.
  Angle::SetUnits(256);
}

TEST_P(DrawTypeTest, StretchWiderOrTallerThanTheGameDrawsNothing) {
  for (int32_t fn : {2, 3, 16, 17, 18, 19, 23, 33, 34}) {
    for (int axis = 0; axis < 2; ++axis) {
      Clear();
      ObjectRecord& r = Sprite(fn, 2.0f, 1.0f);
      // One axis at a time is a single pixel too large, 13 wide or 9 tall, so neither limit can
      // hide a missing check on the other.
      r.dSXsiz = axis == 0 ? kW + 1 : 4;
      r.dSYsiz = axis == 1 ? kH + 1 : 4;
      // Type 19 gets the other blink phase, so that the frame is blank because of the size and not
      // because the event is blinked off.
      Engine::dHalfAB = fn == 19 ? 0 : 1;
      ObjDraw::Draw(0);
      EXPECT_EQ(Shown(), kBlank) << fn;
    }
  }
}

// A stretch that cannot be made (a cell past the picture or turned inside out, a size the work sprite
// cannot hold) draws nothing: never what an earlier draw left in the work sprite.
TEST_P(DrawTypeTest, RefusedStretchesDrawNothingFromTheWorkSprite) {
  struct Case {
    const char* what;
    int32_t x2, y2, w, h;
  };
  // The picture is 4 x 4, so a right edge of 5 reads outside it and one of -1 lies left of the
  // cell's start. The last case has a valid cell, but its 13 rows do not fit the work sprite.
  const Case cases[] = {
      {"cell past the picture", 5, 4, 8, 4},
      {"cell inside out", -1, 4, 8, 4},
      {"taller than the work sprite", 4, 4, 8, kW + 1},
  };
  for (int32_t fn : {2, 3, 16, 17, 18, 19, 23, 33, 34}) {
    for (const Case& c : cases) {
      Clear();
      // Left over from an earlier draw: a picture in the work sprite's corner.
      platform::copy(*elDraw::ObjectSurface(RenderScene::kWorkSlot), 0, 0, *legend, platform::Rect{0, 0, 4, 4});
      ObjectRecord& r = Sprite(fn, 2.0f, 1.0f);
      r.dDrawX2 = c.x2;
      r.dDrawY2 = c.y2;
      r.dSXsiz = c.w;
      r.dSYsiz = c.h;
      // At full strength a leftover picture put on screen by mistake would be plainly visible, in
      // the blending forms too.
      r.dBlend = 100;
      // Without this, 13 rows would already be refused for exceeding the game's height of 8, and
      // the work sprite's own limit would go untested.
      Engine::gameHeight = c.h;  // the game may be taller than it is wide; the work sprite is not
      Engine::dHalfAB = fn == 19 ? 0 : 1;
      ObjDraw::Draw(0);
      Engine::gameHeight = kH;
      EXPECT_EQ(Shown(), kBlank) << fn << " " << c.what;
    }
  }
}

// The composed blends must look exactly as blending straight onto the target would, wherever the
// cell lies against the clip rectangle, and also for a cell wider than the work sprite (which cannot be
// composed there and must never show what an earlier draw left in it).
TEST_P(DrawTypeTest, ComposedBlendsEqualBlendingInPlace) {
  const bool wide = GetParam().bytesPerPixel == 4;
  struct Case {
    int32_t drawFn;
    // The common signature carries a blend factor. The half and add blitters take none, so the
    // lambdas below accept and drop it.
    int (*direct)(int32_t, int32_t, float, int32_t, int32_t, int32_t, int32_t, int32_t);
  };
  // The leading + turns the lambda into a plain function pointer, giving both arms of the depth
  // choice below the same type.
  auto half16 = +[](int32_t x, int32_t y, float, int32_t s, int32_t a, int32_t b, int32_t c, int32_t d) {
    return elDraw::BlitHalf16(x, y, s, a, b, c, d);
  };
  auto half32 = +[](int32_t x, int32_t y, float, int32_t s, int32_t a, int32_t b, int32_t c, int32_t d) {
    return elDraw::BlitHalf32(x, y, s, a, b, c, d);
  };
  auto add16 = +[](int32_t x, int32_t y, float, int32_t s, int32_t a, int32_t b, int32_t c, int32_t d) {
    return elDraw::BlitAdd16(x, y, s, a, b, c, d);
  };
  auto add32 = +[](int32_t x, int32_t y, float, int32_t s, int32_t a, int32_t b, int32_t c, int32_t d) {
    return elDraw::BlitAdd32(x, y, s, a, b, c, d);
  };
  const Case cases[] = {
      {DrawType::Alpha, wide ? elDraw::BlitAlpha32 : elDraw::BlitAlpha16},
      {DrawType::Half, wide ? half32 : half16},
      {DrawType::AddFactor, wide ? elDraw::BlitAddScaled32 : elDraw::BlitAddScaled16},
      {DrawType::Add, wide ? add32 : add16},
  };
  // Neighbouring pixels differ and are not black, so a blend that read the wrong background pixel,
  // or none, changes the result.
  auto background = [&](platform::Surface& s) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) probe::set(s, x, y, probe::coord(x + 3, y) * 3 + 0x0841);
  };
  auto wideSheet = probe::coordSurface(kW + 4, 4, GetParam());
  const int32_t wideImage = scene.addImage(*wideSheet);
  struct Placement {
    int32_t image, w;
    float x, y;
    platform::Rect clip;  // the clip rectangle of a layer that clips: part of the screen only
  };
  // The clip leaves columns 1 to 10 and rows 0 to 6. At (-2, -1) only column 1 of the cell
  // survives, at (10, 6) a single pixel; the other two small cells lie wholly inside. The wide
  // cell spans columns -5 to 10, of which its own clip keeps 0 to 5.
  const Placement placements[] = {
      {image, 4, 2.0f, 1.0f, {1, 0, 11, 7}},    {image, 4, -2.0f, -1.0f, {1, 0, 11, 7}},
      {image, 4, 10.0f, 6.0f, {1, 0, 11, 7}},   {image, 4, 3.0f, 2.0f, {1, 0, 11, 7}},
      {wideImage, kW + 4, -5.0f, 1.0f, {0, 0, 6, kH}},
  };
  for (const Case& c : cases) {
    for (const Placement& p : placements) {
      // What an earlier draw left in the work sprite.
      platform::fill(*elDraw::ObjectSurface(RenderScene::kWorkSlot), probe::coord(1, 1));
      elDraw::clipRect = p.clip;
      background(*scene.draw.target);
      ObjectRecord& r = RenderScene::Sprite(0, p.image, c.drawFn, p.x, p.y, p.w, 4);
      r.dBlend = 37;
      ObjDraw::Draw(0);
      auto expected = platform::Surface::create(kW, kH, GetParam());
      background(*expected);
      {
        elDraw::TargetScope into(expected.get());
        // The casts drop nothing, as every placement is a whole number; a negative fraction would
        // be cut towards zero here, unlike in the handlers.
        c.direct(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), ObjDraw::BlendFactor(37),
                 scene.softSlots[static_cast<size_t>(p.image)], 0, 0, p.w, 4);
      }
      EXPECT_TRUE(probe::sameContents(*scene.draw.target, *expected))
          << "dDrawFn " << c.drawFn << " at " << p.x << "," << p.y << " width " << p.w << "\n"
          << probe::dump(*scene.draw.target) << "vs\n"
          << probe::dump(*expected);
      // A handler may change the clip or the target while it composes. Both are globals that the
      // next draw uses, so they have to be back when Draw returns.
      EXPECT_EQ(elDraw::clipRect.right, p.clip.right);
      EXPECT_EQ(elDraw::drawTarget, scene.draw.target.get());
    }
  }
}

// 20 % must be 0.2 rounded once to float (0.200000003), not 0.2f formed in float (0.199999988): five
// times the factor then truncates to 1, not to 0.
TEST_P(DrawTypeTest, BlendFactorIsPercentTimesHundredthRoundedOnce) {
  EXPECT_EQ(ObjDraw::BlendFactor(20), static_cast<float>(0.2));
  EXPECT_NE(ObjDraw::BlendFactor(20), 20.0f * 0.01f);
  // 37 and 100 are exact as floats, so this division rounds only once and can serve as the
  // expected value.
  EXPECT_EQ(ObjDraw::BlendFactor(37), 37.0f / 100.0f);
  auto blue = platform::Surface::create(4, 4, GetParam());
  probe::fillAll(*blue, 5);  // blue 5 at both depths
  const int32_t img = scene.addImage(*blue);
  ObjectRecord& r = RenderScene::Sprite(0, img, DrawType::AddFactor, 0.0f, 0.0f, 4, 4);
  r.dBlend = 20;
  ObjDraw::Draw(0);
  // Over black, the sum is just the scaled blue: 5 x 0.2 gives 1.
  EXPECT_EQ(scene.draw.at(1, 1), 1u);
}

TEST_P(DrawTypeTest, ImagesTheSceneDoesNotHaveDrawNothing) {
  // Only image 0 is loaded, and it owns table entries 0 and 1. Doubling 1 << 30 to find an entry
  // would leave the int32_t range, so that id checks the lookup's range test as well.
  const int32_t noImage[] = {-1, 1, 5, 1 << 30};
  for (int32_t fn = 0; fn < ObjDraw::kDrawTypeCount; ++fn) {
    if (fn == DrawType::DebugFrame) continue;  // reads no image: its lines show wherever it stands
    for (int32_t id : noImage) {
      Clear();
      ObjectRecord& r = Sprite(fn, 2.0f, 1.0f);
      r.dBMPID = id;
      r.dSXsiz = 8;
      r.dSYsiz = 4;
      r.l[0] = 12;
      r.sheetCols = 4;
      ObjDraw::Draw(0);
      EXPECT_EQ(Shown(), kBlank) << fn << " " << id;
    }
    // An image entry the load left at 0.
    Clear();
    // The two entries are image 0's blit sprite and its software sprite. Both are cleared because
    // handlers differ in which one they use, and both are put back for the next type.
    Scene::ImageTable[0] = 0;
    Scene::ImageTable[1] = 0;
    Sprite(fn, 2.0f, 1.0f);
    ObjDraw::Draw(0);
    EXPECT_EQ(Shown(), kBlank) << fn;
    Scene::ImageTable[0] = scene.blitSlots[0];
    Scene::ImageTable[1] = scene.softSlots[0];
  }
  // Events outside the table, through the entry and through every handler.
  for (int32_t n : {-1, 5, 1 << 30}) {
    ObjDraw::Draw(n);
    // Calling the table directly goes round the entry, so each handler has to reject a bad event
    // number by itself.
    for (ObjDraw::DrawFn f : ObjDraw::DrawFnTable) f(n);
  }
  EXPECT_EQ(Shown(), kBlank);
}

TEST_P(DrawTypeTest, CellsPastThePictureAndHugeSizesStayCheap) {
  const auto start = std::chrono::steady_clock::now();
  ObjectRecord& r = Sprite(DrawType::Scanline, 2.0f, 1.0f);
  r.dLineIv = 1;
  // Two billion rows at interval 1: walking them one by one would break the time limit, so the
  // range has to be cut to the picture before the loop.
  r.dDrawY1 = -1000000000;
  r.dDrawY2 = 1000000000;
  r.dYdwpos = -1000000000.0f + 1.0f;  // so picture row 0 lands on screen row 1
  ObjDraw::Draw(0);
  r.dDrawFn = DrawType::Jitter;
  r.dGapSz = 3;
  ObjDraw::Draw(0);
  // A negative interval has to end as well, rather than step away from the end of the cell.
  r.dLineIv = -2;
  r.dDrawFn = DrawType::Scanline;
  ObjDraw::Draw(0);
  Clear();
  r.dDrawFn = DrawType::Mosaic;
  // A single band now covers everything. It repeats picture row 0 down to the bottom of the
  // target, past the cell's four rows.
  r.dDwSize = 1000000000;
  r.dDrawY1 = 0;
  r.dDrawY2 = 4;
  r.dYdwpos = 1.0f;
  ObjDraw::Draw(0);
  EXPECT_EQ(Shown(),
            "............\n"
            "...bcd......\n"
            "...bcd......\n"
            "...bcd......\n"
            "...bcd......\n"
            "...bcd......\n"
            "...bcd......\n"
            "...bcd......\n");
  r.dDwSize = 1;
  // The height is now 4000000000, more than int32_t holds, so the difference of the two edges has
  // to be formed in a wider type.
  r.dDrawY1 = -2000000000;
  r.dDrawY2 = 2000000000;
  ObjDraw::Draw(0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_P(DrawTypeTest, ScanlinesPastThePictureDrawTheRowsInsideIt) {
  ObjectRecord& r = Sprite(DrawType::Scanline, 2.0f, 0.0f);
  r.dLineIv = 1;
  r.dDrawY1 = -3;
  r.dDrawY2 = 1000000000;
  ObjDraw::Draw(0);
  // Rows -2.. are drawn from y + 1; the picture's rows 0..3 land on screen rows 3..6.
  EXPECT_EQ(Shown(),
            "............\n"
            "............\n"
            "............\n"
            "...bcd......\n"
            "..efgh......\n"
            "..ijkl......\n"
            "..mnop......\n"
            "............\n");
}

TEST(DrawFnTableTest, EveryTypeHasItsHandlerAndThe3DTypesOnlyWith3D) {
  for (int32_t on3D : {0, 1}) {
    // Set before the table is built, since the builders decide from this flag whether the 3D types
    // get handlers.
    Engine::s3DFlg = on3D;
    for (bool wide : {false, true}) {
      SCOPED_TRACE(testing::Message() << "3D " << on3D << (wide ? " 32-bit" : " 16-bit"));
      wide ? ObjDraw::BuildTable32() : ObjDraw::BuildTable16();
      const auto flats = ObjDraw::FlatTypes();
      for (int32_t t = 0; t < ObjDraw::kDrawTypeCount; ++t) {
        const bool flat = std::any_of(flats.begin(), flats.end(), [t](const auto& f) { return f.slot == t; });
        const bool empty = ObjDraw::DrawFnTable[t] == static_cast<ObjDraw::DrawFn>(Dispatch::NoOp);
        // A slot does nothing in just two cases: a flat type while 3D is off, and the None type.
        // An empty slot anywhere else means a handler was forgotten.
        EXPECT_EQ(empty, (flat && on3D == 0) || t == DrawType::None) << t;
      }
      EXPECT_EQ(ObjDraw::DrawFnTable[16], ObjDraw::DrawFnTable[2]);
      EXPECT_EQ(ObjDraw::DrawFnTable[39], ObjDraw::DrawFnTable[0]);
      EXPECT_EQ(ObjDraw::DrawFnTable[4], wide ? ObjDraw::Alpha32 : ObjDraw::Alpha16);
    }
  }
  // Leaves the shared flag and table as 16-bit without 3D, not as the last loop round built them.
  Engine::s3DFlg = 0;
  ObjDraw::BuildTable16();
}

// Test names come from the pixel size alone, so a second format of the same size would need a new
// naming rule: the names have to be unique.
INSTANTIATE_TEST_SUITE_P(Depths, DrawTypeTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 2 ? "Bits16" : "Bits32"; });

}  // namespace
