// The draw types that do more than one copy: the wipe, the screen tiling, the debug frame and the
// bitmap-font text, at both depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/runtime.h"
#include "core/scene_tables.h"
#include "media/draw/blit_soft.h"
#include "media/draw/soft_primitives.h"
#include "render/draw_types.h"
#include "render/render_state.h"
#include "support/render_fixture.h"

namespace {

using probe::coord;
using probe::RenderScene;

constexpr int kW = 12, kH = 8;
const char* const kBlank =
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n";
class DrawEffectsTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  RenderScene scene{GetParam(), kW, kH, 4};
  float savedSeconds = Engine::frameSeconds;

  ~DrawEffectsTest() override {
    Engine::frameSeconds = savedSeconds;
    Engine::sysFontSprite = 0;
  }
  void Clear() { platform::fill(*scene.draw.target, 0); }
  platform::Surface& Target() { return *scene.draw.target; }
};

// ---- Wipe.

// An 8 x 6 sheet; the cell (1, 1)-(7, 5) is 6 x 4:
//   abcdefgh
//   ijklmnop     jklmno
//   qrstuvwx     rstuvw
//   yzABCDEF  -> zABCDE
//   GHIJKLMN     HIJKLM
//   OPQRSTUV
// drawn at (3, 2). The expected pictures list the cell's four rows; the rest of the screen stays empty.
std::string CellRows(const char* r0, const char* r1, const char* r2, const char* r3) {
  std::string out = "............\n............\n";
  for (const char* row : {r0, r1, r2, r3}) out += std::string("...") + row + "...\n";
  return out + "............\n............\n";
}

// A wipe of image `image`'s w x h cell at (x, y): sub-mode, shown amount, blind size and delay.
ObjectRecord& WipeSprite(int32_t image, float x, float y, int32_t w, int32_t h, int32_t mode, int32_t shown,
                         int32_t size, int32_t gap) {
  ObjectRecord& r = RenderScene::Sprite(0, image, DrawType::Wipe, x, y, w, h);
  r.dDwType = mode;
  r.dDwSize = shown;
  r.dLineIv = size;
  r.dGapSz = gap;
  return r;
}

TEST_P(DrawEffectsTest, WipeShowsThePartOfTheCellItsSubModeNames) {
  auto sheet = probe::coordSurface(8, 6, GetParam());
  const int32_t image = scene.addImage(*sheet);
  struct Case {
    const char* what;
    int32_t mode, shown, size, gap;
    std::string expected;
  };
  const std::string whole = CellRows("jklmno", "rstuvw", "zABCDE", "HIJKLM");
  const std::string none = kBlank;
  const Case cases[] = {
      {"frame: sides 2, top and bottom 1", 0, 2, 0, 0, CellRows("jklmno", "rs..vw", "zA..DE", "HIJKLM")},
      {"frame: sides 1, top and bottom 0", 0, 1, 0, 0, CellRows("j....o", "r....w", "z....E", "H....M")},
      {"frame: reaching the middle", 0, 3, 0, 0, whole},
      {"window 2 across, 1 down", 1, 2, 0, 0, CellRows("......", ".stuv.", ".ABCD.", "......")},
      {"window of nothing", 1, 0, 0, 0, none},
      {"window reaching the edges", 1, 3, 0, 0, whole},
      {"blinds up, each from its lower row", 2, 1, 2, 0, CellRows("......", "rstuvw", "......", "HIJKLM")},
      {"blinds up, the upper one later", 2, 2, 2, 1, CellRows("......", "rstuvw", "zABCDE", "HIJKLM")},
      {"blinds up, all open", 2, 5, 2, 1, whole},
      {"blinds down", 3, 1, 2, 0, CellRows("jklmno", "......", "zABCDE", "......")},
      {"blinds down, the last cut at the cell", 3, 2, 3, 0, CellRows("jklmno", "rstuvw", "......", "HIJKLM")},
      {"blinds right", 4, 1, 2, 0, CellRows("j.l.n.", "r.t.v.", "z.B.D.", "H.J.L.")},
      {"blinds left", 5, 1, 2, 0, CellRows(".k.m.o", ".s.u.w", ".A.C.E", ".I.K.M")},
      {"blinds left, the last cut at the cell", 5, 3, 4, 0, CellRows("jk.mno", "rs.uvw", "zA.CDE", "HI.KLM")},
      {"blinds of size 0", 2, 9, 0, 0, none},
      {"blinds of negative size, past the threshold", 3, 1, -2, 0, whole},
      {"blinds of negative size, below it", 3, -5, -2, 0, none},
      {"bands at the sides", 6, 2, 0, 0, CellRows("jk..no", "rs..vw", "zA..DE", "HI..LM")},
      {"band down the middle", 7, 1, 0, 0, CellRows("..lm..", "..tu..", "..BC..", "..JK..")},
      {"bands at top and bottom", 8, 1, 0, 0, CellRows("jklmno", "......", "......", "HIJKLM")},
      {"band across the middle", 9, 1, 0, 0, CellRows("......", "rstuvw", "zABCDE", "......")},
      {"no such sub-mode", 10, 3, 2, 0, none},
      {"negative sub-mode", -1, 3, 2, 0, none},
  };
  for (const Case& c : cases) {
    Clear();
    ObjectRecord& r = WipeSprite(image, 3.0f, 2.0f, 6, 4, c.mode, c.shown, c.size, c.gap);
    r.dDrawX1 = 1;
    r.dDrawY1 = 1;
    r.dDrawX2 = 7;
    r.dDrawY2 = 5;
    ObjDraw::Draw(0);
    EXPECT_EQ(probe::Letters(Target(), *sheet), c.expected) << c.what;
  }
}

// Larger cells: which of the cell's pixels show, each from its own place on the sheet.
TEST_P(DrawEffectsTest, WipeProportionsAndBlindsOnLargerCells) {
  struct Case {
    const char* what;
    int sheetW, sheetH, cellX, cellW, cellH;
    int32_t mode, shown, size, gap;
    bool (*shows)(int x, int y);  // in cell coordinates
  };
  const Case cases[] = {
      {"frame on 64 x 32, 8: sides 8, top and bottom 4", 64, 32, 0, 64, 32, 0, 8, 0, 0,
       [](int x, int y) { return x < 8 || x >= 56 || y < 4 || y >= 28; }},
      {"frame on 64 x 32, 32: all", 64, 32, 0, 64, 32, 0, 32, 0, 0, [](int, int) { return true; }},
      {"frame on 32 x 64, 8: top and bottom 8, sides 4", 32, 64, 0, 32, 64, 0, 8, 0, 0,
       [](int x, int y) { return y < 8 || y >= 56 || x < 4 || x >= 28; }},
      {"window on 32 x 32, 16: all", 32, 32, 0, 32, 32, 1, 16, 0, 0, [](int, int) { return true; }},
      {"window on 40 x 20, 10: 20 x 10 about the centre", 40, 20, 0, 40, 20, 1, 10, 0, 0,
       [](int x, int y) { return x >= 10 && x < 30 && y >= 5 && y < 15; }},
      {"blinds down on 32 rows, 8 apart by 4, at 10: 8, 6, 2, 0 rows", 2, 32, 0, 2, 32, 3, 10, 8, 4,
       [](int, int y) { return y < 14 || (y >= 16 && y < 18); }},
      {"blinds down on 32 rows at 24: all", 2, 32, 0, 2, 32, 3, 24, 8, 4, [](int, int) { return true; }},
      {"blinds up on 32 rows at 10: 8, 6, 2, 0 rows from the bottom", 2, 32, 0, 2, 32, 2, 10, 8, 4,
       [](int, int y) { return y >= 18 || (y >= 14 && y < 16); }},
      {"band down the middle of a cell from x 64: 4 either side", 96, 2, 64, 16, 2, 7, 4, 0, 0,
       [](int x, int) { return x >= 4 && x < 12; }},
  };
  for (const Case& c : cases) {
    RenderScene big{GetParam(), 64, 64, 2};
    auto sheet = probe::coordSurface(c.sheetW, c.sheetH, GetParam());
    const int32_t image = big.addImage(*sheet);
    ObjectRecord& r = WipeSprite(image, 0.0f, 0.0f, c.cellW, c.cellH, c.mode, c.shown, c.size, c.gap);
    r.dDrawX1 = c.cellX;
    r.dDrawX2 = c.cellX + c.cellW;
    ObjDraw::Draw(0);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inCell = x < c.cellW && y < c.cellH;
        const uint32_t expected = inCell && c.shows(x, y) ? coord(c.cellX + x, y) : 0u;
        if (big.draw.at(x, y) != expected && ++wrong <= 3) ADD_FAILURE() << c.what << " at " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

// Blinds walk only what the screen and the picture can show: a cell of two thousand million rows or
// columns costs what a small one does, and shows the same.
TEST_P(DrawEffectsTest, WipeBlindsOnHugeCellsStayCheap) {
  auto sheet = probe::coordSurface(6, 4, GetParam());
  const int32_t image = scene.addImage(*sheet);
  const auto start = std::chrono::steady_clock::now();
  struct Case {
    int32_t mode;
    bool alongRows;
    const char* expected;
    int32_t start = 0;  // the cell's first row or column
    float at = 0.0f;    // added to the draw position along it
  };
  const Case cases[] = {
      {3, true,
       "............\n"
       "............\n"
       "...abcdef...\n"
       "............\n"
       "...mnopqr...\n"
       "............\n"
       "............\n"
       "............\n"},
      {4, false,
       "............\n"
       "............\n"
       "...a.c.e....\n"
       "...g.i.k....\n"
       "...m.o.q....\n"
       "...s.u.w....\n"
       "............\n"
       "............\n"},
      // From the far end, each blind opening from its far edge: the odd rows and columns.
      {2, true,
       "............\n"
       "............\n"
       "............\n"
       "...ghijkl...\n"
       "............\n"
       "...stuvwx...\n"
       "............\n"
       "............\n"},
      {5, false,
       "............\n"
       "............\n"
       "....b.d.f...\n"
       "....h.j.l...\n"
       "....n.p.r...\n"
       "....t.v.x...\n"
       "............\n"
       "............\n"},
      // A cell starting a thousand million rows above the picture: picture row 2 is cell row
      // 1073741824, where a blind starts, and lands on screen row 0.
      {3, true,
       "...mnopqr...\n"
       "............\n"
       "............\n"
       "............\n"
       "............\n"
       "............\n"
       "............\n"
       "............\n",
       -1073741822, -1073741826.0f},
  };
  for (const Case& c : cases) {
    Clear();
    ObjectRecord& r = WipeSprite(image, 3.0f, 2.0f, 6, 4, c.mode, 1, 2, 0);
    (c.alongRows ? r.dDrawY1 : r.dDrawX1) = c.start;
    (c.alongRows ? r.dDrawY2 : r.dDrawX2) = 2000000000;
    (c.alongRows ? r.cellH : r.cellW) = 2000000000;
    (c.alongRows ? r.dYdwpos : r.dXdwpos) += c.at;
    ObjDraw::Draw(0);
    EXPECT_EQ(probe::Letters(Target(), *sheet), c.expected) << c.mode;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// ---- Screen tiling.

// The 4 x 4 picture "abcd / efgh / ijkl / mnop" tiled from the draw position (1, 2).
const char* const kTiled =
    "lijklijklijk\n"
    "pmnopmnopmno\n"
    "dabcdabcdabc\n"
    "hefghefghefg\n"
    "lijklijklijk\n"
    "pmnopmnopmno\n"
    "dabcdabcdabc\n"
    "hefghefghefg\n";

class ScreenTileTest : public DrawEffectsTest {
 protected:
  std::unique_ptr<platform::Surface> picture = probe::coordSurface(4, 4, GetParam());
  int32_t image = scene.addImage(*picture);

  void SetUp() override {
    // As the work sprite is made at start-up: keyed on black.
    elDraw::SpriteTable[RenderScene::kWorkSlot].surface->setColorKey(0);
    Engine::frameSeconds = 0.0f;
  }
  ObjectRecord& Tiling(int32_t drawFn) {
    ObjectRecord& r = RenderScene::Sprite(0, image, drawFn, 1.0f, 2.0f, 4, 4);
    r.tileScrollX = r.tileScrollY = 0.0f;
    r.fxPhase = 0.0f;
    r.waveSign = 1;
    r.dSXsiz = kW;
    r.dSYsiz = kH;
    return r;
  }
  std::string Screen() { return probe::Letters(Target(), *picture); }
};

// Each text row turned right by `by` pixels, the pushed-out ones re-entering at the left.
std::string RowTurned(const std::string& row, int by) {
  const int n = static_cast<int>(row.size());
  std::string out(row);
  for (int x = 0; x < n; ++x) out[static_cast<size_t>(((x + by) % n + n) % n)] = row[static_cast<size_t>(x)];
  return out;
}

TEST_P(ScreenTileTest, EachTilingTypeCoversTheScreenFromItsPosition) {
  for (int32_t fn : {DrawType::ScreenTileWave, DrawType::ScreenTileJitter, DrawType::ScreenTileAlpha,
                     DrawType::ScreenTileAddFactor}) {
    Clear();
    Tiling(fn);
    ObjDraw::Draw(0);
    EXPECT_EQ(Screen(), kTiled) << fn;
  }
}

TEST_P(ScreenTileTest, WaveWrapsEachRowAndKeepsItsPhaseAndScroll) {
  ObjectRecord& r = Tiling(DrawType::ScreenTileWave);
  // Amplitude 2 at phase 0: row 0 moves 2 right, rows 1..7 (cos of 1..7 degrees) 1 right.
  r.dWaveWt = 2;
  r.dWaveSp = 10;
  r.dTilXSp = -4;
  Engine::frameSeconds = 0.5f;
  ObjDraw::Draw(0);
  std::string expected;
  for (int y = 0; y < kH; ++y)
    expected += RowTurned(std::string(kTiled + y * (kW + 1), kW), y == 0 ? 2 : 1) + "\n";
  EXPECT_EQ(Screen(), expected);
  EXPECT_FLOAT_EQ(r.fxPhase, 5.0f);
  EXPECT_FLOAT_EQ(r.tileScrollX, -2.0f);
}

TEST_P(ScreenTileTest, JitterTurnsEachRowByTheGeneratorsOffset) {
  ObjectRecord& r = Tiling(DrawType::ScreenTileJitter);
  r.dGapSz = 2;
  // Amount 2 moves each row by (next number % 4) - 2: from seed 11 the numbers 74, 27648, 21136, 4989,
  // 24011, 22223, 9834 and 85.
  const int offsets[kH] = {0, -2, -2, -1, 1, 1, 0, -1};
  Random::Seed(11);
  ObjDraw::Draw(0);
  std::string expected;
  for (int y = 0; y < kH; ++y) expected += RowTurned(std::string(kTiled + y * (kW + 1), kW), offsets[y]) + "\n";
  EXPECT_EQ(Screen(), expected);
}

// The blended forms put the whole tiled screen through the blitter at dBlend percent, cut by the clip
// rectangle; the blitter given the plain tiled picture is the reference.
TEST_P(ScreenTileTest, BlendedTilingsBlendTheTiledScreenAtTheirPercent) {
  const bool wide = GetParam().bytesPerPixel == 4;
  auto background = [&](platform::Surface& s) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) probe::set(s, x, y, coord(x + 3, y) * 3 + 0x0841);
  };
  // The plain tiled picture, as a sprite for the reference blit.
  Tiling(DrawType::ScreenTileWave);
  ObjDraw::Draw(0);
  auto tiled = platform::Surface::create(kW, kH, GetParam());
  platform::copy(*tiled, 0, 0, Target(), platform::Rect{0, 0, kW, kH});
  const int32_t tiledSlot = scene.softSlots[static_cast<size_t>(scene.addImage(*tiled))];

  const platform::Rect clip{2, 1, 10, 7};
  struct Case {
    int32_t drawFn;
    int (*blend)(int32_t, int32_t, float, int32_t, int32_t, int32_t, int32_t, int32_t);
  };
  const Case cases[] = {
      {DrawType::ScreenTileAlpha, wide ? elDraw::BlitAlpha32 : elDraw::BlitAlpha16},
      {DrawType::ScreenTileAddFactor, wide ? elDraw::BlitAddScaled32 : elDraw::BlitAddScaled16},
  };
  for (const Case& c : cases) {
    auto expected = platform::Surface::create(kW, kH, GetParam());
    background(*expected);
    elDraw::clipRect = clip;
    platform::Surface* target = elDraw::drawTarget;
    elDraw::drawTarget = expected.get();
    c.blend(0, 0, ObjDraw::BlendFactor(37), tiledSlot, 0, 0, kW, kH);
    elDraw::drawTarget = target;

    background(Target());
    ObjectRecord& r = Tiling(c.drawFn);
    r.dBlend = 37;
    ObjDraw::Draw(0);
    elDraw::clipRect = platform::Rect{0, 0, kW, kH};
    EXPECT_TRUE(probe::sameContents(Target(), *expected)) << c.drawFn << "\n"
                                                          << probe::dump(Target()) << "vs\n"
                                                          << probe::dump(*expected);
    EXPECT_EQ(elDraw::drawTarget, scene.draw.target.get());
  }
}

TEST_P(ScreenTileTest, NothingAtAllWhenTheStretchSizeIsPastTheGameOrTheFlatIsTheDevices) {
  for (int32_t fn : {DrawType::ScreenTileWave, DrawType::ScreenTileJitter, DrawType::ScreenTileAlpha,
                     DrawType::ScreenTileAddFactor}) {
    for (int axis = 0; axis < 2; ++axis) {
      Clear();
      ObjectRecord& r = Tiling(fn);
      (axis == 0 ? r.dSXsiz : r.dSYsiz) = (axis == 0 ? kW : kH) + 1;
      r.dTilXSp = 100;
      Engine::frameSeconds = 0.5f;
      ObjDraw::Draw(0);
      EXPECT_EQ(Screen(), kBlank) << fn;
      EXPECT_EQ(r.tileScrollX, 0.0f) << fn;  // not even the scroll moves
    }
  }
  // With a 3D device, an event that has a flat is drawn by the device; without one it takes the 2D form.
  auto viewport = +[](int32_t, int32_t, int32_t, int32_t) {};
  auto filter = +[](int32_t, int32_t) {};
  Engine::s3DFlg = 1;
  Scene::EventFlatTable.assign(4, 0);
  Scene::EventFlatTable[0] = 7;
  for (int32_t fn : {DrawType::ScreenTileAlpha, DrawType::ScreenTileAddFactor}) {
    for (bool device : {true, false}) {
      ObjDraw::device3D = device ? ObjDraw::Device3D{viewport, filter} : ObjDraw::Device3D{};
      Clear();
      Tiling(fn);
      ObjDraw::Draw(0);
      EXPECT_EQ(Screen(), device ? kBlank : kTiled) << fn;
    }
  }
  ObjDraw::device3D = ObjDraw::Device3D{};
  Scene::EventFlatTable.clear();
  Engine::s3DFlg = 0;
}

// ---- Debug frame and text.

TEST_P(DrawEffectsTest, DebugFrameOutlinesTheBoxHitBoxAndHotSpot) {
  platform::Surface& t = Target();
  const uint32_t white = elDraw::ColorToPixel(0xFFFFFF), red = elDraw::ColorToPixel(0x0000FF),
                 cyan = elDraw::ColorToPixel(0xFFFF00);
  auto picture = [&] {
    std::string text;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const uint32_t v = probe::get(t, x, y);
        text += v == 0 ? '.' : v == white ? 'W' : v == red ? 'R' : v == cyan ? 'C' : '?';
      }
      text += '\n';
    }
    return text;
  };
  ObjectRecord& r = RenderScene::Sprite(0, 0, DrawType::DebugFrame, 1.0f, 1.0f, 4, 4);
  r.dBMPID = -1;  // reads no image
  r.dSXsiz = 8;
  r.dSYsiz = 6;
  r.cHitX1 = 2;
  r.cHitY1 = 1;
  r.cHitX2 = 5;
  r.cHitY2 = 4;
  r.centerX = 3;
  r.centerY = 2;
  ObjDraw::Draw(0);
  // Vertical lines leave out their lower end; the cross is drawn last.
  EXPECT_EQ(picture(),
            "............\n"
            ".WWWCWWWW...\n"
            ".W.RCRR.W...\n"
            ".CCCCCCCC...\n"
            ".W.RC.R.W...\n"
            ".W.RCRR.W...\n"
            ".WWWWWWWW...\n"
            "............\n");
  // A hit circle of radius 2 about the hot spot (4, 3), over the outline and under the cross.
  Clear();
  r.cHitX1 = r.cHitY1 = r.cHitX2 = r.cHitY2 = -100;
  r.cHitRan = 2;
  ObjDraw::Draw(0);
  EXPECT_EQ(picture(),
            "............\n"
            ".WRRCRRWW...\n"
            ".WR.C.R.W...\n"
            ".CCCCCCCC...\n"
            ".WR.C.R.W...\n"
            ".WRRCRR.W...\n"
            ".WWWWWWWW...\n"
            "............\n");
  // Far off the screen nothing is drawn, and numbers past int32 are no trouble.
  Clear();
  r.dXdwpos = 2.0e9f;
  r.dSXsiz = 2000000000;
  r.centerX = 2000000000;
  r.cHitRan = 2000000000;
  ObjDraw::Draw(0);
  EXPECT_EQ(picture(), kBlank);
}

TEST_P(DrawEffectsTest, DebugFrameLabelsWithItsTextOrItsNumber) {
  RenderScene wide{GetParam(), 48, 8, 4};
  // The system font: 8 x 8 glyphs, 16 to a row from the space; glyph g's first pixel is sheet
  // pixel (8 (g mod 16), 8 (g div 16)).
  Engine::sysFontSprite = Scene::ImageSprite(wide.addImage(*probe::coordSurface(128, 48, GetParam())));
  auto glyphAt = [&](int x) -> int {
    const uint32_t v = wide.draw.at(x, 0);
    for (int g = 0; g < 96; ++g)
      if (v == coord(8 * (g % 16), 8 * (g / 16))) return g + 32;
    return v == 0 ? 0 : -1;
  };
  struct Case {
    const char* text;  // 12 bytes are copied
    int32_t event, value;
    const char* label;
  };
  const Case cases[] = {
      {"", 2, 0, "2"},
      {"HP%d", 0, 7, "HP7"},
      {"%d%d%d%d%d%d", 0, 1, "11111"},  // 11 bytes of format
  };
  for (const Case& c : cases) {
    platform::fill(*wide.draw.target, 0);
    ObjectRecord& r = RenderScene::Sprite(c.event, 0, DrawType::DebugFrame, 0.0f, 0.0f, 4, 4);
    r.dSXsiz = r.dSYsiz = -100;  // no lines on row 0
    r.cHitX1 = r.cHitY1 = r.cHitX2 = r.cHitY2 = -100;
    r.centerX = r.centerY = -100;
    std::memset(r.drawText, 0, sizeof r.drawText);
    std::memcpy(r.drawText, c.text, std::min(sizeof r.drawText, std::strlen(c.text)));
    r.l[0] = c.value;
    ObjDraw::Draw(c.event);
    std::string printed;
    for (int x = 8; x < 48 && glyphAt(x) > 0; x += 8) printed += static_cast<char>(glyphAt(x));
    EXPECT_EQ(glyphAt(0), 127) << c.text;
    EXPECT_EQ(printed, c.label) << c.text;
    EXPECT_EQ(r.drawText[11], 0) << c.text;
  }
  // A target that does not lock at the handler's depth loses the lines but keeps the label.
  const bool wide32 = GetParam().bytesPerPixel == 4;
  for (ObjDraw::DrawFn twin : {ObjDraw::DebugFrame16, ObjDraw::DebugFrame32}) {
    platform::fill(*wide.draw.target, 0);
    ObjectRecord& r = RenderScene::Sprite(2, 0, DrawType::DebugFrame, 0.0f, 0.0f, 4, 4);
    r.dSXsiz = 48;
    r.dSYsiz = 8;
    r.drawText[0] = 0;
    twin(2);
    const bool locks = (twin == ObjDraw::DebugFrame32) == wide32;
    EXPECT_EQ(wide.draw.at(30, 0), locks ? elDraw::ColorToPixel(0xFFFFFF) : 0u);
    EXPECT_EQ(glyphAt(0), 127);
    EXPECT_EQ(glyphAt(8), '2');
  }
}

TEST_P(DrawEffectsTest, TextPrintsTheFormattedLabelFromTheFontSheet) {
  // An 8 x 4 sheet of 2 x 2 glyphs, 4 to a row: the space is "ab/ij", '!' "cd/kl", '"' "ef/mn",
  // '#' "gh/op", '$' (row 1) "qr/yz".
  auto sheet = probe::coordSurface(8, 4, GetParam());
  const int32_t font = scene.addImage(*sheet);
  struct Case {
    const char* what;
    const char* text;  // 12 bytes are copied
    int32_t value, gap;
    float x;
    const char* row2;
    const char* row3;
  };
  const Case cases[] = {
      {"a character from l0, spaced by 1", "!%c$", '"', 1, 1.0f, ".cd.ef.qr...", ".kl.mn.yz..."},
      // Eleven '!' one pixel apart, then a '"' in byte 11, which is cut off.
      {"only eleven bytes", "!!!!!!!!!!!\"", 0, -1, 0.0f, "cccccccccccd", "kkkkkkkkkkkl"},
      {"an empty text", "", 0, 1, 1.0f, "............", "............"},
      {"a glyph past the sheet", "0", 0, 1, 1.0f, "............", "............"},
  };
  for (const Case& c : cases) {
    Clear();
    ObjectRecord& r = RenderScene::Sprite(0, font, DrawType::Text, c.x, 2.0f, 2, 2);
    std::memcpy(r.drawText, c.text, std::min(sizeof r.drawText, std::strlen(c.text) + 1));
    r.l[0] = c.value;
    r.sheetCols = 4;
    r.dGapSz = c.gap;
    ObjDraw::Draw(0);
    const std::string shown = probe::Letters(Target(), *sheet);
    EXPECT_EQ(shown.substr(2 * (kW + 1), kW), c.row2) << c.what;
    EXPECT_EQ(shown.substr(3 * (kW + 1), kW), c.row3) << c.what;
    EXPECT_EQ(r.drawText[11], 0) << c.what;
  }
  // A width of a billion in the label: 255 spaces, at once.
  const auto start = std::chrono::steady_clock::now();
  Clear();
  ObjectRecord& r = RenderScene::Sprite(0, font, DrawType::Text, 0.0f, 0.0f, 2, 2);
  std::strcpy(r.drawText, "%999999999d");
  r.sheetCols = 4;
  r.dGapSz = 0;
  ObjDraw::Draw(0);
  EXPECT_EQ(probe::Letters(Target(), *sheet).substr(0, kW), "abababababab");
  r.dDrawFn = DrawType::DebugFrame;
  ObjDraw::Draw(0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawEffectsTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 2 ? "Bits16" : "Bits32"; });
INSTANTIATE_TEST_SUITE_P(Depths, ScreenTileTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 2 ? "Bits16" : "Bits32"; });

}  // namespace
