/*
 * Draws a tile map event through TileMaps::Update onto a small target and compares the result as
 * rows of letters, one letter per tileset pixel. The fixture builds one 3 x 2 map, MapEvent points
 * event 1 at it, and Update draws it with the function that MapDrawTable holds for the event's
 * mode. Where the calls matter more than the pixels, fakes append to one shared list. The table,
 * the device hooks and the flags are global, so the 3D flag and device must be set before the
 * table is rebuilt.
 */
#include "render/tile_map.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/dispatch.h"
#include "media/draw/display.h"
#include "render/layers.h"
#include "render/render_state.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;

struct ViewCase {
  float scrollX;
  int32_t clipX1;
  int32_t cell;
  int32_t offsetX, firstCol;
};

TEST(TileMapViewTest, OffsetsAndFirstColumnFromTheScroll) {
  // The expected numbers follow from scroll plus clip start: -50 + 100 = 50 = 1 x 32 + 18, so the
  // offset is 18 and the first column 1 - 1 = 0, one cell early. A negative sum is lowered by 0.99
  // before it is cut to an integer: -0.5 becomes -1.49, then -1.
  const ViewCase cases[] = {
      {0.0f, 0, 32, 0, -1},       {-10.0f, 0, 32, -10, -1},  {40.5f, 0, 32, 8, 0},
      {-40.0f, 0, 32, -8, -2},    {-50.0f, 100, 32, 18, 0},  {-0.5f, 0, 32, -1, -1},
      {1000.0f, 0, 7, 6, 141},
  };
  for (const ViewCase& c : cases) {
    // Both axes get the same scroll and clip start, so the column results also serve as the
    // expected row results.
    const TileMaps::TileMapView v = TileMaps::ComputeView(c.scrollX, c.scrollX, c.clipX1, c.clipX1, 320, 240, c.cell);
    EXPECT_EQ(v.offsetX, c.offsetX) << c.scrollX << " " << c.clipX1;
    EXPECT_EQ(v.firstCol, c.firstCol) << c.scrollX << " " << c.clipX1;
    EXPECT_EQ(v.offsetY, c.offsetX);
    EXPECT_EQ(v.firstRow, c.firstCol);
    EXPECT_EQ(v.clipX2, 320);
    EXPECT_EQ(v.clipY2, 240);
  }
}

// The fakes are plain functions without a context argument, so they share this list. It outlives
// each test, which is why SetUp clears it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void RecordMode(int32_t n, int32_t ox, int32_t oy, int32_t fc, int32_t fr, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2) {
  char buf[128];
  // Nine 32-bit numbers of at most 11 characters plus separators take 108 characters, so 128 bytes
  // hold the longest line.
  std::snprintf(buf, sizeof buf, "%d: %d %d %d %d %d %d %d %d", n, ox, oy, fc, fr, x1, y1, x2, y2);
  Calls().push_back(buf);
}
void FakeViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Calls().push_back("view " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                    std::to_string(y2));
}
// Records nothing, so expected call lists hold only viewport and mode calls.
void FakeFilter(int32_t, int32_t) {}

class TileMapTest : public ::testing::TestWithParam<platform::PixelFormat> {
 protected:
  // Members are built in declaration order: the scene must exist before the image is added, and
  // the image before the map that names it.
  RenderScene scene{GetParam(), 12, 8, 4};
  // 4 x 4 tileset, cell 2, two tiles per row: tile 1 "cd/gh", tile 2 "ij/mn", tile 3 "kl/op".
  std::unique_ptr<platform::Surface> tiles = probe::coordSurface(4, 4, GetParam());
  int32_t tileset = scene.addImage(*tiles);
  int32_t map = scene.addMap(3, 2, {1, 2, 3, 3, 0, 1}, 2, tileset, 2);

  void SetUp() override { Calls().clear(); }
  // The device hooks are global; left in place, the fakes would be called by later tests.
  void TearDown() override { ObjDraw::device3D = ObjDraw::Device3D{}; }

  // Sets the event's state, map number, mode and position afresh on each call, which also undoes
  // what an earlier case did to those fields.
  ObjectRecord& MapEvent(int32_t mode, float x, float y) {
    EventEntry& e = RenderScene::E(1);
    e.EventState = Event::State::Active;
    e.EventKind = Event::Kind::TileMap;
    ObjectRecord& t = e.body.obj;
    t.motionMode = RenderScene::kPausedMode;
    t.b[0] = map;
    t.dDrawFn = mode;
    t.cXnpos = x;
    t.cYnpos = y;
    return t;
  }
  std::string Shown() { return probe::Letters(*scene.draw.target, *tiles); }
  void Clear() { platform::fill(*scene.draw.target, 0); }
  TileMap& Map() { return *Scene::MapTable[map]; }
};

// The map's top pixel row is "cdijkl"; a scroll of 1 pushes the "c" out at the left. The gap in
// rows 2 and 3 is cell value 0, which draws nothing.
const char* const kScrolledByOne =
    "dijkl.......\n"
    "hmnop.......\n"
    "l..cd.......\n"
    "p..gh.......\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n";
const char* const kBlank =
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n"
    "............\n";

TEST_P(TileMapTest, GridOfTilesScrolledByItsPosition) {
  ObjectRecord& t = MapEvent(0, 1.0f, 0.0f);
  t.cZpos = 5.0f;
  TileMaps::Update(1);
  EXPECT_EQ(Shown(), kScrolledByOne);
  EXPECT_EQ(t.cXpos, 1.0f);
  EXPECT_EQ(t.cZpos, 5.0f);
  // Outside the map every cell shows the outside value's tile.
  Clear();
  Map().outsideValue = 3;
  TileMaps::Update(1);
  // Each text row is 13 characters with its line break, so this is pixel (11, 7). With the scroll
  // it is map pixel (12, 7), the lower left pixel of an outside cell, "o" in tile 3.
  EXPECT_EQ(Shown().substr(7 * 13 + 11, 1), "o");
  EXPECT_EQ(Shown().substr(0, 5), "dijkl");
}

TEST_P(TileMapTest, ModesAndBlinking) {
  // Key the tileset on 'c' so keyed and opaque tiles differ.
  elDraw::SpriteTable[scene.blitSlots[0]].surface->setColorKey(probe::coord(2, 0));
  std::string keyed = kScrolledByOne;
  // Row 2, column 3 is the only "c" left in view, so this one character tells keyed drawing from
  // opaque.
  keyed[2 * 13 + 3] = '.';
  struct Case {
    int32_t mode;
    int32_t parity;
    std::string expected;
  };
  // Only mode 1 shows the keyed pixel. Mode 7 draws when dHalfAB is 1 and mode 8 when it is 0;
  // modes -1 and 10 lie outside the drawing modes and leave the target blank.
  const Case cases[] = {
      {0, 1, keyed},   {1, 1, kScrolledByOne}, {2, 1, keyed}, {3, 1, keyed},  {4, 1, keyed},  {5, 1, keyed},
      {6, 1, kBlank},  {7, 1, keyed},          {7, 0, kBlank}, {8, 0, keyed}, {8, 1, kBlank}, {9, 0, keyed},
      {10, 1, kBlank}, {-1, 1, kBlank},
  };
  for (const Case& c : cases) {
    Clear();
    MapEvent(c.mode, 1.0f, 0.0f);
    Engine::dHalfAB = c.parity;
    TileMaps::Update(1);
    EXPECT_EQ(Shown(), c.expected) << "mode " << c.mode << " parity " << c.parity;
  }
}

TEST_P(TileMapTest, BlendedModesKeepTheirTwoDimensionalFormWithoutADevice) {
  // The flag alone is not enough: modes 4 and 5 switch to DrawFlat only when a device is present
  // too, and only once the table is rebuilt.
  Engine::s3DFlg = 1;
  TileMaps::BuildDrawTable();
  EXPECT_EQ(TileMaps::MapDrawTable[4], TileMaps::DrawKeyed);
  EXPECT_EQ(TileMaps::MapDrawTable[5], TileMaps::DrawKeyed);
  ObjDraw::device3D = ObjDraw::Device3D{FakeViewport, FakeFilter};
  TileMaps::BuildDrawTable();
  EXPECT_EQ(TileMaps::MapDrawTable[4], TileMaps::DrawFlat);
  EXPECT_EQ(TileMaps::MapDrawTable[5], TileMaps::DrawFlat);
  Engine::s3DFlg = 0;
  TileMaps::BuildDrawTable();
}

TEST_P(TileMapTest, OwnViewIsClippedAndPutBack) {
  Event::SceneView = SceneViewRecord{0, 0, 12, 8, 0, {}};
  TileMaps::MapDrawTable[0] = RecordMode;
  ObjectRecord& t = MapEvent(0, -10.0f, 3.0f);
  t.dDwType = 1;
  t.dDrawX1 = -4;
  t.dDrawY1 = 2;
  t.dDrawX2 = 300;
  t.dDrawY2 = 6;
  Engine::s3DFlg = 1;
  ObjDraw::device3D = ObjDraw::Device3D{FakeViewport, FakeFilter};
  TileMaps::Update(1);
  // The view goes to the mode as stored; the clip is the part inside the scene's view.
  // x: -4 + -10 < 0, so the scroll is lowered: sx = -14.99.
  const std::vector<std::string> expected = {"view 0 2 12 6", "1: 0 1 -8 1 -4 2 300 6", "view 0 0 12 8"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(elDraw::clipRect.left, 0);
  EXPECT_EQ(elDraw::clipRect.bottom, 8);
  // With 3D off only the 2D clip is touched.
  Calls().clear();
  Engine::s3DFlg = 0;
  TileMaps::Update(1);
  ASSERT_EQ(Calls().size(), 1u);
}

TEST_P(TileMapTest, OwnViewDrawsOnlyInsideIt) {
  ObjectRecord& t = MapEvent(1, 1.0f, 0.0f);
  t.dDwType = 1;
  // The right and bottom edges are exclusive: columns 1 to 3 and rows 1 and 2 are drawn.
  t.dDrawX1 = 1;
  t.dDrawY1 = 1;
  t.dDrawX2 = 4;
  t.dDrawY2 = 3;
  TileMaps::Update(1);
  // The view is a window: map pixel (p, q) still lands at (p - 1, q).
  EXPECT_EQ(Shown(),
            "............\n"
            ".mno........\n"
            "...c........\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n"
            "............\n");
}

TEST_P(TileMapTest, StoppedSkippedOrBrokenMapsDrawNothing) {
  struct Case {
    const char* what;
    void (*spoil)(ObjectRecord&, TileMap&, EventEntry&);
  };
  // With cell size 3 tile 1 would span columns 3 to 5 of a sheet 4 wide, and tiles 2 and 3 would
  // pass its bottom.
  const Case cases[] = {
      {"stopped", [](ObjectRecord&, TileMap&, EventEntry& e) { e.EventState = Event::State::Stopped; }},
      {"skipped", [](ObjectRecord&, TileMap&, EventEntry&) { ObjDraw::skipDraw = 1; }},
      {"no such map", [](ObjectRecord& t, TileMap&, EventEntry&) { t.b[0] = 5; }},
      {"negative map", [](ObjectRecord& t, TileMap&, EventEntry&) { t.b[0] = -1; }},
      {"no tileset", [](ObjectRecord&, TileMap& m, EventEntry&) { m.tileset = 9; }},
      {"no tileset columns", [](ObjectRecord&, TileMap& m, EventEntry&) { m.tilesetColumns = 0; }},
      {"cell size 0", [](ObjectRecord&, TileMap& m, EventEntry&) { m.cellSize = 0; }},
      {"negative cell size", [](ObjectRecord&, TileMap& m, EventEntry&) { m.cellSize = -2; }},
      {"tiles past the tileset", [](ObjectRecord&, TileMap& m, EventEntry&) { m.cellSize = 3; }},
  };
  for (const Case& c : cases) {
    Clear();
    ObjectRecord& t = MapEvent(0, 1.0f, 0.0f);
    TileMap& m = Map();
    // Only the three numbers that cases change are copied back, so the cell pointer can stay null.
    const TileMap saved{m.width, m.height, nullptr, m.cellSize, m.tileset, m.tilesetColumns, m.outsideValue, 0, 0};
    c.spoil(t, m, RenderScene::E(1));
    TileMaps::Update(1);
    EXPECT_EQ(Shown(), kBlank) << c.what;
    m.cellSize = saved.cellSize;
    m.tileset = saved.tileset;
    m.tilesetColumns = saved.tilesetColumns;
    // Global and not reset by MapEvent, so it would blank the following cases.
    ObjDraw::skipDraw = 0;
  }
}

TEST_P(TileMapTest, HugeViewsAndOutsideValuesDoNotHang) {
  const auto start = std::chrono::steady_clock::now();
  Map().cellSize = 1;
  // Written as a subtraction because 2147483648 does not fit an int. Dividing this value by the -1
  // columns set below would overflow.
  Map().outsideValue = -2147483647 - 1;
  ObjectRecord& t = MapEvent(0, 0.0f, 0.0f);
  t.dDwType = 1;
  // With one-pixel cells this view spans 2,000,000,000 cells each way, so a walk over the
  // unclipped view could not meet the time limit. The second pass adds a position beyond the
  // 32-bit range.
  t.dDrawX1 = -1000000000;
  t.dDrawY1 = -1000000000;
  t.dDrawX2 = 1000000000;
  t.dDrawY2 = 1000000000;
  TileMaps::Update(1);
  Map().tilesetColumns = -1;
  t.cXnpos = 3.0e9f;
  TileMaps::Update(1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Runs the fixture's tests once per pixel format, since colour keys and pixel comparisons depend
// on the depth.
INSTANTIATE_TEST_SUITE_P(Depths, TileMapTest, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 2 ? "Bits16" : "Bits32"; });

}  // namespace
