#include "render/screen_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "app/frame_pacing.h"
#include "app/startup.h"
#include "core/random.h"
#include "core/runtime.h"
#include "media/draw/display.h"
#include "render/draw_types.h"
#include "support/render_fixture.h"

namespace {

using probe::coord;
using probe::RenderScene;

class ScreenFxTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  static constexpr int kW = 12, kH = 8;
  RenderScene scene{GetParam(), kW, kH, 4};
  ObjectRecord& e = RenderScene::R(0);
  float savedSeconds = Engine::frameSeconds;

  ScreenFxTest() {
    e.waveSign = 1;
    e.fxPhase = 0.0f;
    e.tileScrollX = e.tileScrollY = 0.0f;
    Engine::frameSeconds = 0.0f;
  }
  ~ScreenFxTest() override {
    Engine::frameSeconds = savedSeconds;
    Engine::sysFontSprite = 0;
  }

  // A picture of w x h whose pixels name their place; no colour key unless asked.
  int32_t Image(int w, int h, bool keyed = false) {
    auto s = probe::coordSurface(w, h, GetParam());
    if (keyed) s->setColorKey(coord(0, 0));
    return Scene::ImageSprite(scene.addImage(*s));
  }
  uint32_t At(int x, int y) const { return scene.draw.at(x, y); }
  // The sheet x of row y on the target, or -1 when the row holds no column of the picture at x.
  int ColumnOfSheetX(int y, int sheetX) const {
    for (int x = 0; x < scene.draw.target->width(); ++x)
      if (At(x, y) == coord(sheetX, y)) return x;
    return -1;
  }
};

TEST_P(ScreenFxTest, WaveShiftsRowsByTheCosineOfTheirDegree) {
  // Sheet rows 0, 90 and 180 of a period-0 wave: 10 right, unmoved, 10 left.
  RenderScene big{GetParam(), 24, 181, 2};
  ObjectRecord& r = RenderScene::R(0);
  r.fxPhase = 0.0f;
  r.waveSign = 1;
  const int32_t slot = Scene::ImageSprite(big.addImage(*probe::coordSurface(1, 181, GetParam())));
  Fx::Wave(11, 0, 10, 0, 0.0f, slot, {0, 0, 1, 181}, r, 0);
  EXPECT_EQ(big.draw.at(21, 0), coord(0, 0));
  EXPECT_EQ(big.draw.at(11, 90), coord(0, 90));
  EXPECT_EQ(big.draw.at(1, 180), coord(0, 180));
}

TEST_P(ScreenFxTest, WavePeriodsShareOneStepAndTheAlternatingSignCarriesOver) {
  RenderScene wide{GetParam(), 64, 8, 2};
  ObjectRecord& r = RenderScene::R(0);
  r.fxPhase = 0.0f;
  r.waveSign = 1;
  const int32_t slot = Scene::ImageSprite(wide.addImage(*probe::coordSurface(1, 8, GetParam())));
  Fx::Wave(0, 0, 60, 4, 0.0f, slot, {0, 0, 1, 8}, r, 0);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(wide.draw.at(60, y), coord(0, y)) << y;
  for (int y = 4; y < 8; ++y) EXPECT_EQ(wide.draw.at(59, y), coord(0, y)) << y;  // trunc(60 cos 1)

  // Mode 1 over three rows: +, -, + and the next frame starts with -.
  platform::fill(*wide.draw.target, 0);
  Fx::Wave(10, 0, 4, 100, 0.0f, slot, {0, 0, 1, 3}, r, 1);
  EXPECT_EQ(wide.draw.at(14, 0), coord(0, 0));
  EXPECT_EQ(wide.draw.at(6, 1), coord(0, 1));
  EXPECT_EQ(wide.draw.at(14, 2), coord(0, 2));
  EXPECT_EQ(r.waveSign, -1);
}

TEST_P(ScreenFxTest, PhaseWrapsOnceAt360AndNotBelowZero) {
  const int32_t slot = Image(4, 4);
  struct Case {
    float phase, seconds, speed, expected;
  } cases[] = {{359.5f, 0.5f, 2.0f, 0.5f}, {10.0f, 1.0f, -20.0f, -10.0f}, {0.0f, 1.0f, 800.0f, 440.0f}};
  for (const Case& c : cases) {
    e.fxPhase = c.phase;
    Engine::frameSeconds = c.seconds;
    Fx::Wave(0, 0, 0, 0, c.speed, slot, {0, 0, 4, 4}, e, 0);
    EXPECT_FLOAT_EQ(e.fxPhase, c.expected) << c.phase;
  }
}

TEST_P(ScreenFxTest, WaveWrapPutsThePushedOutPartAtTheOtherSide) {
  const int32_t slot = Image(4, 1);
  // Amplitude 1 at phase 0: offset +1. The whole row lands at 3..6 (not cut to the cell), its last
  // pixel re-enters at 2.
  Fx::WaveWrap(2, 0, 1, 0, 0.0f, slot, {0, 0, 4, 1}, e, 0);
  const uint32_t expect[] = {0, 0, coord(3, 0), coord(0, 0), coord(1, 0), coord(2, 0), coord(3, 0), 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 0), expect[x]) << x;

  // Mode 1 makes the second row's offset -1: its first pixel re-enters at the right end, x + W - 1.
  platform::fill(*scene.draw.target, 0);
  const int32_t two = Image(4, 2);
  e.waveSign = 1;
  Fx::WaveWrap(2, 0, 1, 100, 0.0f, two, {0, 0, 4, 2}, e, 1);
  EXPECT_EQ(At(2, 0), coord(3, 0));
  EXPECT_EQ(At(1, 1), coord(0, 1));
  EXPECT_EQ(At(5, 1), coord(0, 1));
  EXPECT_EQ(e.waveSign, 1);  // an even number of rows
}

TEST_P(ScreenFxTest, JitterDrawsRowsAtTheGeneratorsOffsets) {
  const int32_t slot = Image(4, 4);
  Fx::Jitter(2, 1, 0, slot, {0, 0, 4, 4});  // amount 0: one plain copy
  EXPECT_EQ(At(2, 1), coord(0, 0));
  EXPECT_EQ(At(5, 4), coord(3, 3));

  platform::fill(*scene.draw.target, 0);
  // Amount 3 moves each row by (next number % 6) - 3: from seed 7 the numbers 61, 17422, 15215
  // and 7040.
  const int expected[4] = {-2, 1, 2, -1};
  Random::Seed(7);
  Fx::Jitter(4, 0, 3, slot, {0, 0, 4, 4});
  for (int r = 0; r < 4; ++r) EXPECT_EQ(ColumnOfSheetX(r, 0), 4 + expected[r]) << r;
}

TEST_P(ScreenFxTest, TileScrollCoversTheScreenFromTheScrolledStart) {
  // A screen, and so a work sprite, large enough for the block.
  RenderScene wide{GetParam(), 36, 36, 2};
  ObjectRecord& e = RenderScene::R(0);
  e.tileScrollX = -1.0f;
  e.tileScrollY = 0.0f;
  const int32_t slot = Scene::ImageSprite(wide.addImage(*probe::coordSurface(3, 5, GetParam())));
  // Start x: trunc(2 - 1) rem 3 - 3 = -2; y: trunc(1) rem 5 - 5 = -4. The 3 x 5 tile makes a block of
  // 11 x 7 tiles in the work sprite first.
  Fx::TileScroll(0.0f, 0.0f, 2.0f, 1.0f, slot, {0, 0, 3, 5}, e);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 36; ++x)
      EXPECT_EQ(wide.draw.at(x, y), coord((x + 2) % 3, (y + 4) % 5)) << x << "," << y;
  // The block in the work sprite: tile (i, j) at (3i, 5j).
  const platform::Surface& work = *elDraw::SpriteTable[RenderScene::kWorkSlot].surface;
  EXPECT_EQ(probe::get(work, 3, 5), coord(0, 0));
  EXPECT_EQ(probe::get(work, 11, 11), coord(2, 1));
}

TEST_P(ScreenFxTest, TileScrollStaysWithinOneTileAndEmptyCellsDoNothing) {
  const int32_t slot = Image(4, 4);
  Engine::frameSeconds = 0.02f;
  float previous = 0.0f;
  for (int frame = 0; frame < 70; ++frame) {
    Fx::TileScroll(-100.0f, 0.0f, 0.0f, 0.0f, slot, {0, 0, 64, 4}, e);
    EXPECT_GE(e.tileScrollX, -64.0f);
    EXPECT_LE(e.tileScrollX, 0.0f);
    const float step = e.tileScrollX - previous;
    EXPECT_TRUE(std::abs(step + 2.0f) < 1e-3f || std::abs(step - 62.0f) < 1e-3f) << frame << " " << step;
    previous = e.tileScrollX;
  }
  const float x = e.tileScrollX;
  Fx::TileScroll(-100.0f, 0.0f, 0.0f, 0.0f, slot, {0, 0, 0, 4}, e);
  EXPECT_EQ(e.tileScrollX, x);  // nothing at all, not even the scroll
}

TEST_P(ScreenFxTest, TileScrollOpaqueBuildsItsBlockInTheWorkSpritesBottomRows) {
  RenderScene big{GetParam(), 64, 8, 2};
  ObjectRecord& r = RenderScene::R(0);
  r.tileScrollX = r.tileScrollY = 0.0f;
  const int32_t slot = Scene::ImageSprite(big.addImage(*probe::coordSurface(16, 2, GetParam())));
  platform::Surface& work = *elDraw::SpriteTable[RenderScene::kWorkSlot].surface;
  {
    elDraw::TargetScope into(&work);
    Fx::TileScrollOpaque(0.0f, 0.0f, 0.0f, 0.0f, slot, {0, 0, 16, 2}, r);
  }
  EXPECT_EQ(elDraw::clipRect.bottom, 8);  // restored
  EXPECT_EQ(probe::get(work, 17, 0), coord(1, 0));
  EXPECT_EQ(probe::get(work, 5, 7), coord(5, 1));
  EXPECT_EQ(probe::get(work, 16, 64 - 64 + 1), coord(0, 1));
}

// Into the work sprite, the opaque tiling must give the tiled picture aligned with the position plus
// the scroll inside the clip rectangle and leave the rest alone, whether its block fits below the
// screen or not: a tile too tall for the block rows, a clip rectangle that starts right of the block,
// a screen as high as it is wide.
TEST_P(ScreenFxTest, TileScrollOpaqueTilesEveryLayoutAlignedWithItsPosition) {
  struct Case {
    const char* what;
    int screenW, screenH, tileW, tileH;
    platform::Rect clip;
    float x, y, scrollX, scrollY;
    bool blockBelow;
  };
  const Case cases[] = {
      {"block below the screen", 72, 8, 16, 2, {0, 0, 72, 8}, 3.0f, 1.0f, -5.0f, -1.0f, true},
      {"tile too tall for the block rows", 12, 8, 4, 70, {0, 0, 12, 8}, 1.0f, 2.0f, 0.0f, -3.0f, false},
      {"clip right of the block", 72, 8, 16, 2, {5, 1, 70, 7}, 3.0f, 1.0f, 0.0f, 0.0f, false},
      {"screen as high as wide", 36, 36, 3, 5, {0, 0, 36, 36}, 2.0f, 1.0f, -1.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    RenderScene s{GetParam(), c.screenW, c.screenH, 2};
    ObjectRecord& r = RenderScene::R(0);
    r.tileScrollX = c.scrollX;
    r.tileScrollY = c.scrollY;
    const int32_t slot = Scene::ImageSprite(s.addImage(*probe::coordSurface(c.tileW, c.tileH, GetParam())));
    platform::Surface& work = *elDraw::SpriteTable[RenderScene::kWorkSlot].surface;
    platform::fill(work, 0);
    elDraw::clipRect = c.clip;
    platform::Surface* saved = elDraw::drawTarget;
    elDraw::drawTarget = &work;
    Fx::TileScrollOpaque(0.0f, 0.0f, c.x, c.y, slot, {0, 0, c.tileW, c.tileH}, r);
    elDraw::drawTarget = saved;
    EXPECT_EQ(elDraw::clipRect.bottom, c.clip.bottom) << c.what;
    const int ox = static_cast<int>(c.x + c.scrollX), oy = static_cast<int>(c.y + c.scrollY);
    auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    int wrong = 0;
    for (int y = 0; y < c.screenH; ++y)
      for (int x = 0; x < c.screenW; ++x) {
        const bool inside = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        const uint32_t expected = inside ? coord(wrap(x - ox, c.tileW), wrap(y - oy, c.tileH)) : 0u;
        if (probe::get(work, x, y) != expected && ++wrong <= 3)
          ADD_FAILURE() << c.what << ": " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0) << c.what;
    if (c.blockBelow) {
      const int top = std::max(c.screenW, c.screenH) - 64;
      EXPECT_EQ(probe::get(work, 0, top), coord(0, 0)) << c.what;
      EXPECT_EQ(probe::get(work, 17, top + 3), coord(1, 1)) << c.what;
    }
  }
}

TEST_P(ScreenFxTest, RollRemapsRowsAndAdvancesItsPhase) {
  const int32_t slot = Image(4, 4);
  // H = 4: rows reach 4, 1, 0, 4, so sheet row 0 fills rows 0..4, later row 3 overwrites 1..4.
  Fx::Roll(0, 0, 1, 0.0f, slot, {0, 0, 4, 4}, e);
  EXPECT_EQ(At(0, 0), coord(0, 0));
  for (int y = 1; y <= 4; ++y) EXPECT_EQ(At(2, y), coord(2, 3)) << y;
  EXPECT_EQ(At(0, 5), 0u);

  Engine::frameSeconds = 1.0f;
  e.fxPhase = 3.0f;
  Fx::Roll(0, 0, 1, 2.0f, slot, {0, 0, 4, 4}, e);
  EXPECT_FLOAT_EQ(e.fxPhase, 1.0f);
  Fx::Roll(0, 0, 0, 2.0f, slot, {0, 0, 4, 4}, e);
  EXPECT_FLOAT_EQ(e.fxPhase, 3.0f);
}

TEST_P(ScreenFxTest, RowEffectDrawTypesUseTheirFields) {
  const int32_t image = scene.addImage(*probe::coordSurface(4, 4, GetParam()));
  ObjectRecord& r = RenderScene::Sprite(1, image, DrawType::Wave, 4.0f, 0.0f, 4, 4);
  r.waveSign = 1;
  r.dWaveWt = 2;
  r.dWaveSp = 10;
  Engine::frameSeconds = 0.5f;
  ObjDraw::Draw(1);
  EXPECT_EQ(At(6, 0), coord(0, 0));
  EXPECT_FLOAT_EQ(r.fxPhase, 5.0f);

  r.dDrawFn = DrawType::TileScroll;
  r.dTilXSp = -4;
  ObjDraw::Draw(1);
  EXPECT_FLOAT_EQ(r.tileScrollX, -2.0f);

  r.dDrawFn = DrawType::Roll;
  r.fxPhase = 0.0f;
  r.dDwType = 0;
  r.dFallSp = 2;
  ObjDraw::Draw(1);
  EXPECT_FLOAT_EQ(r.fxPhase, 3.0f);  // 0 - 1, wrapped up by H
}

TEST_P(ScreenFxTest, DebugPrintPutsGlyph127FirstThenEightPixelsPerCharacter) {
  RenderScene wide{GetParam(), 32, 8, 2};
  const int32_t font = Scene::ImageSprite(wide.addImage(*probe::coordSurface(128, 48, GetParam())));
  Engine::sysFontSprite = font;
  Fx::DebugPrint(0, 0, "%s", "A");
  EXPECT_EQ(wide.draw.at(0, 0), coord(120, 40));  // 127: column 15, row 5
  EXPECT_EQ(wide.draw.at(8, 0), coord(8, 16));    // 'A': column 1, row 2
  EXPECT_EQ(wide.draw.at(15, 7), coord(15, 23));
  EXPECT_EQ(wide.draw.at(16, 0), 0u);
  // A control character draws nothing but still takes its place.
  platform::fill(*wide.draw.target, 0);
  Fx::DebugPrintText(0, 0, "\nA");
  EXPECT_EQ(wide.draw.at(8, 0), 0u);
  EXPECT_EQ(wide.draw.at(16, 0), coord(8, 16));
}

TEST_P(ScreenFxTest, FontPrintFindsGlyphsByColumnsAndSpacing) {
  RenderScene wide{GetParam(), 32, 8, 2};
  const int32_t sheet = Scene::ImageSprite(wide.addImage(*probe::coordSurface(32, 4, GetParam())));
  // 16 columns of 2 x 2 cells: the space is cell (0, 0), '0' is cell (0, 1), '!' is (1, 0).
  Fx::FontPrintText(1, 1, sheet, 16, 2, 2, 1, " 0!");
  EXPECT_EQ(wide.draw.at(1, 1), coord(0, 0));
  EXPECT_EQ(wide.draw.at(4, 1), coord(0, 2));
  EXPECT_EQ(wide.draw.at(8, 2), coord(3, 1));
  EXPECT_EQ(wide.draw.at(3, 1), 0u);  // the spacing
  Fx::FontPrintText(1, 5, sheet, 0, 2, 2, 1, "0");  // no columns: nothing, and no division by zero
  EXPECT_EQ(wide.draw.at(1, 5), 0u);
}

TEST(ScreenFxFormat, DataFormatsTakeTheValueOnlyInIntegerConversions) {
  struct Case {
    const char* format;
    int32_t value;
    const char* expected;
  } cases[] = {
      {"HP%d", 7, "HP7"},         {"%d/%d", 3, "3/3"},     {"%05d", -4, "-0004"}, {"%x%%", 255, "ff%"},
      {"%s%n%f", 1, "%s%n%f"},    {"%ld", 9, "9"},         {"end%", 1, "end%"},   {"", 5, ""},
      {"%c", 'A', "A"},
  };
  for (const Case& c : cases) {
    char out[256];
    Fx::FormatDataText(out, c.format, c.value);
    EXPECT_STREQ(out, c.expected) << c.format;
  }
  char out[256];
  std::string longFormat(400, 'x');
  Fx::FormatDataText(out, longFormat.c_str(), 0);
  EXPECT_EQ(std::strlen(out), 255u);
}

// Widths and precisions from data reach the C formatter cut to what the 255 characters can show. The
// C formatter itself, given the uncut numbers, is the reference: widths and precisions of 100000 are
// far past the cut and still quick for it to format in full.
TEST(ScreenFxFormat, LargeWidthsAndPrecisionsShowWhatTheFormatterWould) {
  const char* const formats[] = {
      "%100000d",      "%-100000d",        "%0100000d",        "%+0100000d",      "% 100000i",
      "%.100000d",     "%100000.100000d",  "%100010.100000d",  "%100300.100000d", "%-100010.100000x",
      "%#0100000x",    "%#.100000o",       "%#100000o",        "%100000c",        "%-100000c",
      "ab%100000u",    "%5d|%100000X",     "%-0-0-100000d",    "%523d",           "%524d",
      "%0524d",        "%.266d",           "%.267d",           "%530.267d",       "%-.267d",
      "%270.266d",     "%d%+d%x%o%c",      "%.0d",             "[%12.5d]",        "%#-100000.3x",
  };
  const int32_t values[] = {0, 7, -45, 'A', std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()};
  for (const char* format : formats) {
    for (int32_t v : values) {
      char expected[256];
      std::snprintf(expected, sizeof expected, format, v, v, v, v, v);
      char out[256];
      Fx::FormatDataText(out, format, v);
      EXPECT_EQ(std::string(out), std::string(expected)) << format << " of " << v;
    }
  }
}

// Numbers the C formatter would take seconds over (or refuse), conversions it is not given, and
// formats of many conversions: each finishes at once.
TEST(ScreenFxFormat, HostileDataFormatsFinishAtOnce) {
  // A full text: `head`, then `fill` up to 255 characters.
  auto full = [](const std::string& head, char fill) {
    std::string text(255, fill);
    std::copy(head.begin(), head.end(), text.begin());
    return text;
  };
  const std::string spaces = full("", ' '), zeros = full("", '0');
  struct Case {
    std::string format;
    int32_t value;
    std::string expected;
  };
  const Case cases[] = {
      {"%999999999d", 7, spaces},
      {"%2147483647d", 7, spaces},
      {"%-2147483647d", 7, full("7", ' ')},
      {"%.999999999d", 7, zeros},
      {"%.2147483647d", -7, full("-", '0')},
      {"%999999999.999999999d", 7, zeros},           // the width is no wider than the digits
      {"%1000000009.999999999d", 7, full("          ", '0')},
      {"%99999999999999999999999d", 7, spaces},      // past what an int can hold
      {"%.99999999999999999999999x", 255, zeros},
      {"%*d", 7, "%*d"},                             // a width from the arguments is not taken
      {"%.*d", 7, "%.*d"},
      {"%-*.*d", 7, "%-*.*d"},
      {"HP%999999999", 7, "HP%999999999"},           // no letter: the text as it stands
      {"HP%.999999999", 7, "HP%.999999999"},
      {"HP%-", 7, "HP%-"},
      {"A%cB", 0, "A"},                              // the character 0 ends the text
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    char out[256];
    Fx::FormatDataText(out, c.format.c_str(), c.value);
    EXPECT_EQ(std::string(out), c.expected) << c.format;
  }
  std::string many;
  for (int i = 0; i < 4000; ++i) many += "%999999999d";
  char out[256];
  Fx::FormatDataText(out, many.c_str(), 1);
  EXPECT_EQ(std::string(out), spaces);
  many.clear();
  for (int i = 0; i < 20000; ++i) many += "%.0d";  // each conversion shows nothing
  Fx::FormatDataText(out, (many + "x").c_str(), 0);
  EXPECT_STREQ(out, "x");
  many.clear();
  for (int i = 0; i < 300; ++i) many += "%.999999999dx";
  Fx::FormatDataText(out, many.c_str(), 0);
  EXPECT_EQ(std::string(out), zeros);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ScreenFxFade, WithoutTheFadeQuadNothingIsDrawnAndTheAnswerIsOne) {
  EXPECT_EQ(Fx::FadeFlat(0, 0, 10, 10, 150), 1);
  EXPECT_EQ(Fx::FadeFlat(10, 10, 0, 0, -40), 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenFxTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 4 ? "Bits32" : "Bits16"; });

}  // namespace
