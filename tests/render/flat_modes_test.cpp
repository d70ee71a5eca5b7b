// The 3D forms of the render layer on the device over the rasteriser: tile maps in modes 4 and 5,
// the screen tiling of types 27 and 28, the flat font printer and the screen fade, each at 16 and 32
// bits. The tileset and font sheet is a 4 x 4 texture whose texels are all distinct; a picture reads
// as the letters of the texels that landed ('a' + 4 y + x, '.' for an untouched pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <span>
#include <string>

#include "core/runtime.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "render/draw_types.h"
#include "render/layers.h"
#include "render/render_state.h"
#include "render/screen_fx.h"
#include "render/tile_map.h"
#include "support/fakes.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;

constexpr int kW = 12, kH = 8;
constexpr int32_t kTextureSlot = 40;

uint32_t TexelArgb(int x, int y) { return 0xFF000000u | uint32_t(x * 64 + 32) << 16 | uint32_t(y * 64 + 32) << 8 | 0x80u; }

// Per channel a + b, at most 255.
uint32_t AddArgb(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= std::min(255u, ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) << shift;
  return out;
}

// Per channel round(c x a / 255).
uint32_t ScaledArgb(uint32_t c, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= (((c >> shift) & 0xFF) * a * 2 + 255) / 510 << shift;
  return out;
}

class FlatModeTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  platform::ScopedServices services;
  RenderScene scene{GetParam(), kW, kH, 4};
  int32_t flat = 0;
  std::unique_ptr<platform::Surface> legend;
  platform::PixelFormat textureFormat{};
  float savedSeconds = Engine::frameSeconds;

  void SetUp() override {
    el4D::device = {};
    ASSERT_EQ(el4D::Init(), 1);
    Engine::s3DFlg = 1;
    ObjDraw::device3D = ObjDraw::Device3D{el4D::SetViewport, el4D::SetTextureFilter};
    TileMaps::BuildDrawTable();
    textureFormat = el4D::device.textureFormats[el4D::device.textureFormatIndex];
    const platform::PixelFormat& tf = textureFormat;
    auto texture = platform::Surface::create(4, 4, tf);
    legend = platform::Surface::create(4, 4, GetParam());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        probe::set(*texture, x, y, platform::argbToPixel(tf, TexelArgb(x, y)));
        probe::set(*legend, x, y, platform::argbToPixel(GetParam(), platform::pixelToArgb(tf, probe::get(*texture, x, y))));
      }
    scene.draw.put(kTextureSlot, std::move(texture), "tex");
    elDraw::SpriteImageWidth[kTextureSlot] = elDraw::SpriteImageHeight[kTextureSlot] = 4;
    flat = el4D::Flat::Load(kTextureSlot);
    ASSERT_NE(flat, 0);
    Scene::EventFlatTable.assign(4, 0);
    Scene::EventFlatTable[1] = flat;
    Engine::frameSeconds = 0.0f;
  }
  void TearDown() override {
    Engine::frameSeconds = savedSeconds;
    Scene::EventFlatTable.clear();
    elDraw::SpriteImageWidth[kTextureSlot] = elDraw::SpriteImageHeight[kTextureSlot] = 0;
    el4D::Release();
    el4D::device = {};
    ObjDraw::device3D = ObjDraw::Device3D{};
    Engine::s3DFlg = 0;
    Engine::fadeFlat = 0;
  }

  platform::Surface& Back() { return *scene.draw.target; }
  std::string Shown() { return probe::Letters(Back(), *legend); }
  void Fill(uint32_t argb) { platform::fill(Back(), platform::argbToPixel(GetParam(), argb)); }
  uint32_t Displayed(uint32_t argb) const { return platform::argbToPixel(GetParam(), argb); }
  // The texel as the device reads it from the texture, in ARGB.
  uint32_t Texel(int x, int y) const {
    return platform::pixelToArgb(textureFormat, platform::argbToPixel(textureFormat, TexelArgb(x, y)));
  }

  // Event 1 as a tile map of 3 x 2 cells of 2 pixels on the texture's tileset, two tiles per row:
  // tile 1 "cd/gh", tile 2 "ij/mn", tile 3 "kl/op".
  ObjectRecord& MapEvent(int32_t mode, float x, float y, float zoom = 100.0f) {
    if (Scene::mapCount == 0) {
      const int32_t image = scene.addImage(*legend);
      scene.addMap(3, 2, {1, 2, 3, 3, 0, 1}, 2, image, 2);
    }
    EventEntry& e = RenderScene::E(1);
    e.EventState = Event::State::Active;
    e.EventKind = Event::Kind::TileMap;
    ObjectRecord& t = e.body.obj;
    t.motionMode = RenderScene::kPausedMode;
    t.b[0] = 0;
    t.dDrawFn = mode;
    t.cXnpos = x;
    t.cYnpos = y;
    t.dZoom = zoom;
    t.dBlend = 100;
    return t;
  }
  TileMap& Map() { return *Scene::MapTable[0]; }
};

TEST_P(FlatModeTest, MapAtFullSizeLandsTileForTileAsInTwoDimensions) {
  // The picture of mode 0 (its tileset holds the texels as the target shows them), texel for pixel.
  MapEvent(0, 1.0f, 0.0f);
  TileMaps::Update(1);
  const std::string flat2D = Shown();
  EXPECT_EQ(flat2D.substr(0, 2 * (kW + 1)), "dijkl.......\nhmnop.......\n");
  platform::fill(Back(), 0);
  MapEvent(4, 1.0f, 0.0f);
  TileMaps::Update(1);
  EXPECT_EQ(Shown(), flat2D);
  // Point filters, no insets; the alpha blend states stay.
  EXPECT_EQ(el4D::device.raster.minFilter, platform::TextureFilter::point);
  EXPECT_EQ(el4D::device.raster.magFilter, platform::TextureFilter::point);
  EXPECT_TRUE(el4D::device.raster.blend);
  EXPECT_EQ(el4D::device.raster.destBlend, platform::BlendFactor::invSrcAlpha);

  // Mode 5 adds the tiles to what is there.
  Fill(0x00200810);
  MapEvent(5, 1.0f, 0.0f);
  TileMaps::Update(1);
  const uint32_t ground = platform::pixelToArgb(GetParam(), Displayed(0x00200810));
  EXPECT_EQ(probe::get(Back(), 0, 0), Displayed(AddArgb(ground, Texel(3, 0))));
  EXPECT_EQ(probe::get(Back(), 5, 0), Displayed(ground));
  EXPECT_EQ(el4D::device.raster.destBlend, platform::BlendFactor::one);

  // At 50 % over black each channel is halved (rounded once); filters linear by the scroll speeds.
  platform::fill(Back(), 0);
  ObjectRecord& t = MapEvent(4, 1.0f, 0.0f);
  t.dBlend = 50;
  t.dTilXSp = 1;
  TileMaps::Update(1);
  EXPECT_EQ(probe::get(Back(), 1, 0), Displayed(ScaledArgb(Texel(0, 2), 127)));
  EXPECT_EQ(el4D::device.raster.minFilter, platform::TextureFilter::linear);
  EXPECT_EQ(el4D::device.raster.magFilter, platform::TextureFilter::point);
  EXPECT_EQ(ObjDraw::texMinFilter, 2);
  EXPECT_EQ(ObjDraw::texMagFilter, 1);
}

TEST_P(FlatModeTest, ZoomedMapScalesAboutTheCentreWithTheShrunkSource) {
  // Zoom 200 about (0, 0): tiles of 4 pixels; the source square ends half a texel early, so a tile's
  // 2 texels spread over its 4 pixels as 3 + 1 or 2 + 2 by where the texel centres fall.
  MapEvent(4, 0.0f, 0.0f, 200.0f);
  TileMaps::Update(1);
  EXPECT_EQ(Shown(),
            "cccdiijjkkkl\n"
            "cccdiijjkkkl\n"
            "ggghiijjkkkl\n"
            "ggghmmnnooop\n"
            "kkkl....cccd\n"
            "kkkl....cccd\n"
            "kkkl....gggh\n"
            "ooop....gggh\n");

  // Zoom 50 about the view's centre: the grid is widened so that the outside value's tiles still
  // cover the whole view around the shrunken map, whose empty cell (1, 1) lands on (4, 3).
  platform::fill(Back(), 0);
  ObjectRecord& t = MapEvent(4, 0.0f, 0.0f, 50.0f);
  t.centerX = 6;
  t.centerY = 4;
  Map().outsideValue = 1;
  TileMaps::Update(1);
  const std::string shown = Shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '.'), 1) << shown;
  EXPECT_EQ(shown[3 * (kW + 1) + 4], '.') << shown;
}

TEST_P(FlatModeTest, MapValuesFromDataThatNameNoTileDrawNothing) {
  struct Case {
    const char* what;
    void (*spoil)(ObjectRecord&, TileMap&);
  };
  const Case cases[] = {
      {"no flat", [](ObjectRecord&, TileMap&) { Scene::EventFlatTable[1] = 0; }},
      {"a flat id past the table", [](ObjectRecord&, TileMap&) { Scene::EventFlatTable[1] = 99999; }},
      {"a free flat slot", [](ObjectRecord&, TileMap&) { Scene::EventFlatTable[1] = 4000; }},
      {"a flat whose texture has gone", [](ObjectRecord&, TileMap&) { el4D::FlatTable[Scene::EventFlatTable[1]].texture = 900; }},
      {"tiles past the tileset", [](ObjectRecord&, TileMap& m) { m.cellSize = 3; }},
      {"no tileset columns", [](ObjectRecord&, TileMap& m) { m.tilesetColumns = 0; }},
      {"negative tileset columns", [](ObjectRecord&, TileMap& m) { m.tilesetColumns = -2; }},
      {"zoom 0", [](ObjectRecord& t, TileMap&) { t.dZoom = 0.0f; }},
      {"zoom not a number", [](ObjectRecord& t, TileMap&) { t.dZoom = std::numeric_limits<float>::quiet_NaN(); }},
      {"zoom infinite", [](ObjectRecord& t, TileMap&) { t.dZoom = std::numeric_limits<float>::infinity(); }},
  };
  for (const Case& c : cases) {
    platform::fill(Back(), 0);
    ObjectRecord& t = MapEvent(4, 0.0f, 0.0f);
    TileMap& m = Map();
    const TileMap saved{m.width, m.height, nullptr, m.cellSize, m.tileset, m.tilesetColumns, m.outsideValue, 0, 0};
    for (uint8_t& v : std::span(m.cells.get(), 6)) v = 200;  // row 100 of a tileset of 2 rows
    m.cells[0] = 1;
    c.spoil(t, m);
    TileMaps::Update(1);
    const std::string shown = Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '.'), kW * kH) << c.what << "\n" << shown;
    m.cellSize = saved.cellSize;
    m.tilesetColumns = saved.tilesetColumns;
    Scene::EventFlatTable[1] = flat;
    el4D::FlatTable[flat].texture = kTextureSlot;
    for (uint8_t& v : std::span(m.cells.get(), 6)) v = 0;
  }
  // Cells past the tileset beside one that is not: only the good one shows.
  platform::fill(Back(), 0);
  MapEvent(4, 0.0f, 0.0f);
  for (uint8_t& v : std::span(Map().cells.get(), 6)) v = 200;
  Map().cells[0] = 1;
  Map().outsideValue = -7;
  TileMaps::Update(1);
  EXPECT_EQ(Shown().substr(0, 2 * (kW + 1)), "cd..........\ngh..........\n");
}

TEST_P(FlatModeTest, MapsDrawOnlyInsideTheirViewAndFinishAtAnyZoom) {
  // Its own view from (1, 1) to (4, 3): the clip and the viewport both.
  ObjectRecord& t = MapEvent(4, 1.0f, 0.0f, 300.0f);
  t.dDwType = 1;
  t.dDrawX1 = 1;
  t.dDrawY1 = 1;
  t.dDrawX2 = 4;
  t.dDrawY2 = 3;
  TileMaps::Update(1);
  const std::string shown = Shown();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(shown[y * (kW + 1) + x] != '.', inside) << x << "," << y << "\n" << shown;
    }
  EXPECT_EQ(el4D::device.viewportRect[2], kW);  // given back

  // Tiles of a millionth of a pixel, or a million pixels, over the whole view, inside or outside the map.
  const auto start = std::chrono::steady_clock::now();
  for (float zoom : {1.0e-4f, 0.3f, -50.0f, 1.0e8f, 1.0e30f})
    for (int32_t outside : {0, 1}) {
      ObjectRecord& z = MapEvent(4, -3.0e9f, 7.0e8f, zoom);
      z.centerX = 2147483647;
      z.centerY = -5;
      Map().outsideValue = outside;
      TileMaps::Update(1);
    }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Types 27 and 28 with a flat: the cell tiled from (dXdwpos, dYdwpos) plus the scroll, each tile a quad.
TEST_P(FlatModeTest, ScreenTilingAsQuadsOfTheFlat) {
  ObjectRecord& r = RenderScene::Sprite(1, 0, DrawType::ScreenTileAlpha, 1.0f, 0.0f, 2, 2);
  r.dTilXSp = -100;
  Engine::frameSeconds = 0.02f;
  el4D::SetTextureFilter(1, 1);  // the tiling takes the filters as they stand
  ObjDraw::Draw(1);
  // x from trunc(1) rem 2 - 2 = -1: column 0 shows the tile's second texel column.
  const std::string row0 = "babababababa\n", row1 = "fefefefefefe\n";
  EXPECT_EQ(Shown(), row0 + row1 + row0 + row1 + row0 + row1 + row0 + row1);
  EXPECT_FLOAT_EQ(r.tileScrollX, -2.0f);
  EXPECT_EQ(el4D::device.raster.destBlend, platform::BlendFactor::invSrcAlpha);

  // 28 adds; the scroll has moved the tiling two pixels left, which is where it started.
  Fill(0x00102030);
  r.dDrawFn = DrawType::ScreenTileAddFactor;
  r.dTilXSp = 0;
  ObjDraw::Draw(1);
  const uint32_t ground = platform::pixelToArgb(GetParam(), Displayed(0x00102030));
  EXPECT_EQ(probe::get(Back(), 0, 1), Displayed(AddArgb(ground, Texel(1, 1))));
  EXPECT_EQ(probe::get(Back(), 3, 0), Displayed(AddArgb(ground, Texel(0, 0))));
  EXPECT_EQ(el4D::device.raster.destBlend, platform::BlendFactor::one);

  // A cell that does not lie in the texture's picture draws nothing; the scroll still moves.
  platform::fill(Back(), 0);
  r.dDrawFn = DrawType::ScreenTileAlpha;
  r.dDrawX1 = 3;
  r.dDrawX2 = 5;
  r.dTilXSp = 50;
  ObjDraw::Draw(1);
  const std::string shown = Shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '.'), kW * kH);
  EXPECT_FLOAT_EQ(r.tileScrollX, -1.0f);
}

TEST_P(FlatModeTest, FontPrinterPutsGlyphsOfTheSheetAsQuads) {
  // Two glyphs of 2 x 2 per row from the space: '!' is cell (1, 0), '"' (0, 1), '#' (1, 1); '$' would
  // be on row 2, below the sheet, and draws nothing.
  el4D::SetTextureFilter(1, 1);
  Fx::FontPrintFlatText(1, 1, flat, 2, 2, 2, 1, "!\"#$!");
  EXPECT_EQ(Shown(),
            "............\n"
            ".cd.ij.kl...\n"
            ".gh.mn.op...\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
  platform::fill(Back(), 0);
  Fx::FontPrintFlatText(0, 0, flat, 0, 2, 2, 0, "!");
  Fx::FontPrintFlatText(0, 0, 99999, 2, 2, 2, 0, "!");
  Fx::FontPrintFlatText(0, 0, flat, 2, -2, 2, 0, "!");
  const std::string shown = Shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '.'), kW * kH);
}

TEST_P(FlatModeTest, FadeBrightensOrDarkensTheClippedRectangle) {
  Engine::fadeFlat = el4D::Flat::Create();
  ASSERT_NE(Engine::fadeFlat, 0);
  // Level 150 counts as 100: white added at full strength over rows 2 and 3, cut to the clip.
  Fill(0x00FF0000);
  EXPECT_EQ(Fx::FadeFlat(-5, 2, 100, 4, 150), 1);
  for (int y = 0; y < kH; ++y)
    EXPECT_EQ(probe::get(Back(), 11, y), Displayed(y == 2 || y == 3 ? 0x00FFFFFF : 0x00FF0000)) << y;
  EXPECT_FALSE(el4D::device.raster.blend);  // blending off again

  // Level -40: black at alpha trunc(0.4 x 255) = 102 with zero and inverse source alpha: 255 x 153 / 255.
  Fill(0x00FF0000);
  Fx::FadeFlat(0, 0, kW, kH, -40);
  EXPECT_EQ(probe::get(Back(), 0, 0), Displayed(0x00990000));
  EXPECT_EQ(probe::get(Back(), 11, 7), Displayed(0x00990000));
  // Level 0 darkens by nothing; an empty rectangle, 3D off or no fade quad draw nothing.
  Fill(0x00FF0000);
  Fx::FadeFlat(0, 0, kW, kH, 0);
  Fx::FadeFlat(5, 0, 4, kH, 100);
  Engine::s3DFlg = 0;
  Fx::FadeFlat(0, 0, kW, kH, 100);
  Engine::s3DFlg = 1;
  Engine::fadeFlat = 3000;  // a free slot
  EXPECT_EQ(Fx::FadeFlat(0, 0, kW, kH, 100), 1);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(probe::get(Back(), x, y), Displayed(0x00FF0000)) << x << "," << y;
}

// Shade modes 3 and 4 outline a flat or mark its corners; 1 and 2 fill it.
TEST_P(FlatModeTest, ShadeModesChooseTheFill) {
  const int32_t quad = el4D::Flat::Create();
  el4D::Flat::SetPositions(quad, 2, 2, 8, 2, 2, 6, 8, 6);
  const uint32_t white = Displayed(0xFFFFFF);
  struct Case {
    int32_t mode;
    bool edge, inside, corner;
  };
  for (const Case& c : {Case{3, true, false, true}, Case{4, false, false, true}, Case{2, true, true, true}}) {
    platform::fill(Back(), 0);
    el4D::SetShadeMode(c.mode);
    el4D::Flat::Draw(quad);
    EXPECT_EQ(probe::get(Back(), 2, 4) == white, c.edge) << c.mode;
    EXPECT_EQ(probe::get(Back(), 4, 4) == white, c.inside) << c.mode;
    EXPECT_EQ(probe::get(Back(), 2, 2) == white, c.corner) << c.mode;
  }
  el4D::SetShadeMode(1);
}

INSTANTIATE_TEST_SUITE_P(Depths, FlatModeTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 4 ? "Bits32" : "Bits16"; });

}  // namespace
