#include "render/flat_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/angles.h"
#include "core/scene_tables.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "media/d3d/scene_d3d.h"
#include "render/layers.h"
#include "render/render_state.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;

constexpr int kW = 12, kH = 8;
constexpr int kTextureSlot = 30;

// Channel values that both texture formats (5 and 8 bits a channel) hold exactly.
constexpr uint32_t kLevels[4] = {0x42, 0x84, 0xC5, 0xFF};

// Texel k of the 4 x 4 test texture ('a' + k in row order): red and green by k, blue fixed, opaque.
uint32_t TexelArgb(int k) { return 0xFF000000u | kLevels[k & 3] << 16 | kLevels[k >> 2] << 8 | 0x42u; }

// A sprite event drawn by the 3D device on a 12 x 8 back buffer: the device set up on it, 3D drawing
// on, the draw table built with the 3D types, and event 0 given a flat of a 4 x 4 texture whose
// texels all differ. Point filtering, so that whole-pixel quads show their texels one to one.
class FlatDrawTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  RenderScene scene{GetParam(), kW, kH, 4};
  std::unique_ptr<platform::Surface> legend;  // the texels as drawn onto this back buffer
  int32_t flat = 0;

  void SetUp() override {
    el4D::ResetDevice();
    ASSERT_EQ(el4D::Init(), 1);
    Engine::s3DFlg = 1;
    GetParam().bytesPerPixel == 4 ? ObjDraw::BuildTable32() : ObjDraw::BuildTable16();
    const platform::PixelFormat& tf = el4D::device.textureFormats[el4D::device.textureFormatIndex];
    auto texture = platform::Surface::create(4, 4, tf);
    legend = platform::Surface::create(4, 4, GetParam());
    for (int k = 0; k < 16; ++k) {
      probe::set(*texture, k % 4, k / 4, platform::argbToPixel(tf, TexelArgb(k)));
      const uint32_t read = platform::pixelToArgb(tf, probe::get(*texture, k % 4, k / 4));
      probe::set(*legend, k % 4, k / 4, platform::argbToPixel(GetParam(), read));
    }
    scene.draw.put(kTextureSlot, std::move(texture), "tex");
    elDraw::SpriteImageWidth[kTextureSlot] = 4;
    elDraw::SpriteImageHeight[kTextureSlot] = 4;
    flat = el4D::Flat::Load(kTextureSlot);
    ASSERT_EQ(flat, 1);
    Scene::EventFlatTable.assign(4, 0);
    Scene::EventFlatTable[0] = flat;
    Point();
  }
  void TearDown() override {
    Scene::EventFlatTable.clear();
    el4D::ResetDevice();
    elDraw::textureRule = elDraw::TextureRule{};
    elDraw::SpriteImageWidth[kTextureSlot] = elDraw::SpriteImageHeight[kTextureSlot] = 0;
    Engine::s3DFlg = 0;
  }

  // Both filters point, as the object pass sets them for a top-level sprite.
  static void Point() {
    ObjDraw::texMinFilter = ObjDraw::texMagFilter = 1;
    el4D::SetTextureFilter(1, 1);
  }
  ObjectRecord& Sprite(int32_t drawFn, float x, float y) { return RenderScene::Sprite(0, 0, drawFn, x, y, 4, 4); }
  std::string Shown() const { return probe::Letters(*scene.draw.target, *legend); }
  uint32_t At(int x, int y) const { return scene.draw.at(x, y); }
  uint32_t Pixel(uint32_t argb) const { return platform::argbToPixel(GetParam(), argb); }
  void Fill(uint32_t argb) { platform::fill(*scene.draw.target, Pixel(argb)); }
};

const char* const kUpright =
    "............\n"
    "..abcd......\n"
    "..efgh......\n"
    "..ijkl......\n"
    "..mnop......\n"
    "............\n"
    "............\n"
    "............\n";

TEST_P(FlatDrawTest, TurnedQuadsSitOnWholePixelsAndTurnClockwise) {
  struct Case {
    int32_t drawFn;
    float x;
    int32_t angle;
    int32_t storedAngle;
    const char* expected;
    int32_t blend = 100;
  };
  const Case cases[] = {
      // Point-sampled at zoom 100: the quad sits at trunc(dXdwpos).
      {DrawType::FlatAlpha, 2.7f, 0, 0, kUpright},
      // A full turn is stored back as none.
      {DrawType::FlatAdd, 2.0f, 256, 0, kUpright},
      {DrawType::FlatTwoPass, 2.0f, 0, 0, kUpright, 0},  // drawn once, opaque
      // Turned: the picture runs the other way across the quad. Pixel centres lie at whole
      // coordinates, so the first pixel's centre sits exactly on the edge whose texture coordinate
      // is (4 + 0.5) / (4 + 0.5) = 1, which wraps to the picture's first texel: a quarter turn shows
      // the picture's left column as its top row (m i e a), led by the wrapped texel of that row.
      {DrawType::FlatAlpha, 2.0f, 64 + 256, 64,
       "............\n"
       "..amie......\n"
       "..bnjf......\n"
       "..cokg......\n"
       "..dplh......\n"
       "............\n"
       "............\n"
       "............\n"},
      // Half a turn: rows and columns reversed (p o n m on top), each led by its wrapped texel.
      {DrawType::FlatAlpha, 2.0f, 128, 128,
       "............\n"
       "..adcb......\n"
       "..mpon......\n"
       "..ilkj......\n"
       "..ehgf......\n"
       "............\n"
       "............\n"
       "............\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.drawFn << " angle " << c.angle);
    platform::fill(*scene.draw.target, 0);
    ObjectRecord& r = Sprite(c.drawFn, c.x, 1.0f);
    r.dAngle = c.angle;
    r.dBlend = c.blend;
    ObjDraw::Draw(0);
    EXPECT_EQ(Shown(), c.expected);
    EXPECT_EQ(r.dAngle, c.storedAngle);
  }
}

TEST_P(FlatDrawTest, ZoomKeepsTheQuadCentredOnTheCell) {
  // Half size, linear minification: no snap; the 2 x 2 quad covers the middle of the cell at (2, 1).
  ObjectRecord& r = Sprite(DrawType::FlatAlpha, 2.0f, 1.0f);
  r.dZoom = 50.0f;
  ObjDraw::texMinFilter = 2;
  el4D::SetTextureFilter(2, 1);
  ObjDraw::Draw(0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(At(x, y) != 0, x >= 3 && x <= 4 && y >= 2 && y <= 3) << x << "," << y;
}

TEST_P(FlatDrawTest, BlendsByTheirFactorsAtDBlendPercent) {
  // One red texel over blue (and red) backgrounds, hand-computed: alpha 50 % is a diffuse alpha of
  // trunc(0.5 x 255) = 127.
  struct Case {
    int32_t drawFn;
    int32_t blend;
    uint32_t background, texel, expected;
  };
  const Case cases[] = {
      // source x 127/255 + destination x 128/255
      {DrawType::FlatAlpha, 50, 0x0000FF, 0xFF0000, 0x7F0080},
      // destination + source x 127/255
      {DrawType::FlatAdd, 50, 0x0000FF, 0xFF0000, 0x7F00FF},
      // destination colour x source + destination x source alpha: green x red background gives red x 127/255
      {DrawType::FlatMultiply, 50, 0xFF0000, 0x00FF00, 0x7F0000},
      // a blend above 100 % from the data stays a full alpha, without spilling into the red channel
      {DrawType::FlatAlpha, 250, 0x0000FF, 0xFF0000, 0xFF0000},
  };
  const platform::PixelFormat& tf = el4D::device.textureFormats[el4D::device.textureFormatIndex];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.drawFn << " blend " << c.blend);
    probe::fillAll(*elDraw::SpriteTable[kTextureSlot].surface, platform::argbToPixel(tf, 0xFF000000u | c.texel));
    Fill(c.background);
    ObjectRecord& r = Sprite(c.drawFn, 2.0f, 1.0f);
    r.dBlend = c.blend;
    ObjDraw::Draw(0);
    EXPECT_EQ(At(3, 2), Pixel(c.expected));
    EXPECT_EQ(At(1, 2), Pixel(c.background));
  }
}

TEST_P(FlatDrawTest, TwoPassAddsOrNegatesASecondTime) {
  // A texel of red 132 (exact at 5 and 8 bits): first drawn as it is, then added at 30 % (alpha 76:
  // 132 + 132 x 76/255 = 171) or negated (132 x (255 - 132)/255 = 64).
  const platform::PixelFormat& tf = el4D::device.textureFormats[el4D::device.textureFormatIndex];
  probe::fillAll(*elDraw::SpriteTable[kTextureSlot].surface, platform::argbToPixel(tf, 0xFF840000u));
  for (auto [blend, expected] : {std::pair{0, 0x840000u}, {30, 0xAB0000u}, {-30, 0x400000u}}) {
    SCOPED_TRACE(blend);
    platform::fill(*scene.draw.target, 0);
    Sprite(DrawType::FlatTwoPass, 2.0f, 1.0f).dBlend = blend;
    ObjDraw::Draw(0);
    EXPECT_EQ(At(3, 2), Pixel(expected));
  }
}

TEST_P(FlatDrawTest, DigitsAreQuadsFromTheSheetLeftwardFromTheUnits) {
  // 1 x 1 glyphs, four to a row: digit d is texel d, the minus sign texel 10 ('k').
  ObjectRecord& r = Sprite(DrawType::FlatNumberAlpha, 8.0f, 2.0f);
  r.cellW = r.cellH = 1;
  r.sheetCols = 4;
  r.dGapSz = 1;
  r.l[0] = -12;
  ObjDraw::Draw(0);
  EXPECT_EQ(Shown(),
            "............\n"
            "............\n"
            "....k.b.c...\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
  // Additive over black gives the same; a sheet without columns draws nothing.
  platform::fill(*scene.draw.target, 0);
  r.dDrawFn = DrawType::FlatNumberAdd;
  r.l[0] = 7;
  ObjDraw::Draw(0);
  EXPECT_EQ(Shown().substr(26, 13), "........h...\n");
  platform::fill(*scene.draw.target, 0);
  r.sheetCols = 0;
  ObjDraw::Draw(0);
  EXPECT_EQ(Shown().find_first_not_of(".\n"), std::string::npos);
}

TEST_P(FlatDrawTest, FreeQuadStretchesTheCellOntoItsCorners) {
  // Corners (2, 1), (6, 1), (2, 5), (6, 5): a rectangle, so equal weights and the plain picture.
  for (int32_t type : {DrawType::FlatQuadAlpha, DrawType::FlatQuadAdd}) {
    SCOPED_TRACE(type);
    platform::fill(*scene.draw.target, 0);
    ObjectRecord& r = Sprite(type, 100.0f, 100.0f);  // the draw position does not move it
    const float corners[8] = {2, 1, 6, 1, 2, 5, 6, 5};
    for (int i = 0; i < 8; ++i) r.f[i] = corners[i];
    ObjDraw::Draw(0);
    EXPECT_EQ(Shown(), kUpright);
    for (const platform::ScreenVertex& v : el4D::FlatTable[flat].vertices) EXPECT_EQ(v.rhw, 1.0f);
  }
  // Doubled across: each texel two pixels wide.
  platform::fill(*scene.draw.target, 0);
  ObjectRecord& r = Sprite(DrawType::FlatQuadAlpha, 0, 0);
  const float wide[8] = {2, 1, 10, 1, 2, 5, 10, 5};
  for (int i = 0; i < 8; ++i) r.f[i] = wide[i];
  ObjDraw::Draw(0);
  EXPECT_EQ(Shown().substr(13, 13), "..aabbccdd..\n");
}

TEST_P(FlatDrawTest, TextIsQuadsOfTheFontSheet) {
  // Glyphs from the space on, four to a row: '!' is texel 1, '$' texel 4, '#' texel 3.
  ObjectRecord& r = Sprite(DrawType::FlatTextAlpha, 3.5f, 6.0f);
  r.cellW = r.cellH = 1;
  r.sheetCols = 4;
  r.dGapSz = 1;
  std::memcpy(r.drawText, "!$#ABCDEFGHI", 12);  // byte 11 is cut
  r.drawText[3] = 0;
  ObjDraw::Draw(0);
  EXPECT_EQ(Shown().substr(6 * 13, 13), "...b.e.d....\n");
  EXPECT_EQ(r.drawText[11], 0);
  platform::fill(*scene.draw.target, 0);
  r.dDrawFn = DrawType::FlatTextAdd;
  r.drawText[11] = 'x';
  ObjDraw::Draw(0);
  EXPECT_EQ(Shown().substr(6 * 13, 13), "...b.e.d....\n");
  EXPECT_EQ(r.drawText[11], 0);
}

TEST_P(FlatDrawTest, ALayerZoomsItsChildAboutItsHotSpot) {
  // A layer at (0, 0) with its hot spot at (0, 0), zoom 50 %: the child at (8, 2) is drawn at half its
  // distance, (4, 1), at half its size about its cell's centre (a 2 x 2 quad at (5, 2)), point sampled
  // since the layer asks for no linear filter; its own zoom is back afterwards.
  Event::childFirst = 0;
  Event::childCount = 2;
  ObjectRecord& child = Sprite(DrawType::FlatAlpha, 0, 0);
  child.cXnpos = 8.0f;
  child.cYnpos = 2.0f;
  child.dLayer = 7;
  EventEntry& le = RenderScene::E(2);
  le.EventState = Event::State::Active;
  le.EventKind = Event::Kind::Layer;
  ObjectRecord& layer = le.body.obj;
  layer.motionMode = RenderScene::kPausedMode;
  layer.dLayer = 7;
  layer.dZoom = 50.0f;
  Layer::Update(2);
  EXPECT_EQ(Shown(),
            "............\n"
            "............\n"
            ".....ac.....\n"
            ".....ik.....\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
  EXPECT_EQ(child.dZoom, 100.0f);
  EXPECT_EQ(child.dXdwpos, 4.0f);
}

TEST_P(FlatDrawTest, WithoutAFlatOrWith3DOffNothingIsDrawn) {
  Scene::EventFlatTable[0] = 0;
  for (int32_t type : {35, 36, 41, 42, 43, 44, 45, 46, 47, 48}) {
    ObjectRecord& r = Sprite(type, 2.0f, 1.0f);
    r.dAngle = 300;
    r.sheetCols = 4;
    ObjDraw::Draw(0);
    EXPECT_EQ(Shown().find_first_not_of(".\n"), std::string::npos) << type;
    // The angle is kept masked all the same.
    if (type <= 43 || type == 48) {
      EXPECT_EQ(r.dAngle, 300 & 255) << type;
    }
  }
  Scene::EventFlatTable[0] = flat;
  Engine::s3DFlg = 0;
  GetParam().bytesPerPixel == 4 ? ObjDraw::BuildTable32() : ObjDraw::BuildTable16();
  for (int32_t type : {35, 36, 41, 42, 43, 44, 45, 46, 47, 48}) {
    Sprite(type, 2.0f, 1.0f);
    ObjDraw::Draw(0);
    EXPECT_EQ(Shown().find_first_not_of(".\n"), std::string::npos) << type;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, FlatDrawTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 2 ? "Bits16" : "Bits32"; });

TEST(QuadWeights, FollowTheQuadInPerspective) {
  using ObjDraw::Point;
  float w[4];
  // A rectangle and a parallelogram: all equal.
  ObjDraw::QuadWeights(w, {0, 0}, {10, 0}, {0, 6}, {10, 6});
  EXPECT_FLOAT_EQ(w[0], w[2]);
  EXPECT_FLOAT_EQ(w[1], w[3]);
  EXPECT_FLOAT_EQ(w[0], w[1]);
  ObjDraw::QuadWeights(w, {2, 0}, {12, 0}, {0, 6}, {10, 6});
  EXPECT_FLOAT_EQ(w[0], w[3]);
  EXPECT_FLOAT_EQ(w[1], w[2]);
  // A trapezoid wider at the bottom (top edge 10, bottom edge 20): the bottom corners twice the top.
  ObjDraw::QuadWeights(w, {5, 0}, {15, 0}, {0, 9}, {20, 9});
  EXPECT_FLOAT_EQ(w[0], w[1]);
  EXPECT_FLOAT_EQ(w[2], 2 * w[0]);
  EXPECT_FLOAT_EQ(w[3], 2 * w[1]);
  // Edges meeting to the right (top and bottom not parallel): the far side gets the smaller weights.
  ObjDraw::QuadWeights(w, {0, 0}, {10, 2}, {0, 10}, {10, 8});
  EXPECT_GT(w[0], w[1]);
  EXPECT_FLOAT_EQ(w[0], w[2]);
  // All four corners in one point: no line meets another, weights 1.
  ObjDraw::QuadWeights(w, {3, 3}, {3, 3}, {3, 3}, {3, 3});
  for (float v : w) EXPECT_EQ(v, 1.0f);

  Point at;
  EXPECT_FALSE(ObjDraw::LineIntersect(&at, {0, 0}, {1, 0}, {0, 1}, {5, 1}));
  ASSERT_TRUE(ObjDraw::LineIntersect(&at, {0, 0}, {4, 4}, {0, 4}, {4, 0}));
  EXPECT_FLOAT_EQ(at.x, 2);
  EXPECT_FLOAT_EQ(at.y, 2);
  EXPECT_FLOAT_EQ(ObjDraw::SignedLineDistance({0, 0}, {10, 0}, {3, 4}), 4);
  EXPECT_FLOAT_EQ(ObjDraw::SignedLineDistance({0, 0}, {10, 0}, {3, -4}), -4);
  EXPECT_FLOAT_EQ(ObjDraw::LineDistance({0, 0}, {10, 0}, {3, -4}), 4);
  EXPECT_EQ(ObjDraw::SignedLineDistance({1, 1}, {1, 1}, {3, 4}), 0.0f);
}

}  // namespace
