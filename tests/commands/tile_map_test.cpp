// The tile-map commands through their CommandTable slots: collision with solid cells, slopes,
// reading and writing cells, replacing values and the map size.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/scene_tables.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kSetMapCell = gamedata::opcodeOf("SetMapCell");
constexpr int32_t kCollideTiles = gamedata::opcodeOf("CollideTiles");
constexpr int32_t kSlopeFloor = gamedata::opcodeOf("SlopeFloor");
constexpr int32_t kGetMapCellAt = gamedata::opcodeOf("GetMapCellAt");
constexpr int32_t kSetMapCellAt = gamedata::opcodeOf("SetMapCellAt");
constexpr int32_t kReplaceMapCells = gamedata::opcodeOf("ReplaceMapCells");
constexpr int32_t kSlopeCeiling = gamedata::opcodeOf("SlopeCeiling");
constexpr int32_t kGetMapSize = gamedata::opcodeOf("GetMapSize");
constexpr int32_t kCollideTilesKeepVelocity = gamedata::opcodeOf("CollideTilesKeepVelocity");
constexpr int32_t kSlopeFloorEdge = gamedata::opcodeOf("SlopeFloorEdge");
constexpr int32_t kSlopeCeilingEdge = gamedata::opcodeOf("SlopeCeilingEdge");

constexpr int32_t kMapEvent = 5;
constexpr int32_t kG = 16;

class TileMapCommandTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Engine::cEvtID = 1;
    Sprite(1, 7);
    Sprite(kMapEvent, 7);
    E(kMapEvent).EventKind = 12;
    AddMap(10, 10, kG);  // map 0
    R(kMapEvent).b[0] = 0;
    Box(0, 0, 15, 15);
  }
  void TearDown() override {
    Scene::MapTable.clear();
    Scene::mapCount = 0;
    ScriptTest::TearDown();
  }
  static int32_t AddMap(int32_t w, int32_t h, int32_t cell) {
    auto m = std::make_unique<TileMap>();
    m->width = w;
    m->height = h;
    m->cellSize = cell;
    const int64_t count = static_cast<int64_t>(w) * h;
    m->cells = std::make_unique<uint8_t[]>(count > 0 ? count : 1);
    Scene::MapTable.push_back(std::move(m));
    Scene::mapCount = static_cast<int32_t>(Scene::MapTable.size());
    return Scene::mapCount - 1;
  }
  static TileMap& Map(int32_t m = 0) { return *Scene::MapTable[m]; }
  static uint8_t& Cell(int32_t c, int32_t r) { return *Map().Cell(c, r); }
  static void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    R(1).cHitX1 = x1;
    R(1).cHitY1 = y1;
    R(1).cHitX2 = x2;
    R(1).cHitY2 = y2;
  }
  static void At(float x, float y, float px, float py) {
    R(1).cXnpos = x;
    R(1).cYnpos = y;
    R(1).cXpos = px;
    R(1).cYpos = py;
  }
  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](1, a1, a2, a3, a4);
  }
};

}  // namespace

TEST_F(TileMapCommandTest, CollideWithSolidCells) {
  for (int32_t c = 0; c < 10; ++c) Cell(c, 5) = 1;  // a floor: row 5, from y = 80
  Cell(0, 2) = 2;                                    // a wall cell at the left edge
  Cell(4, 2) = 1;                                    // a lone block for the corner
  const struct {
    const char* what;
    int32_t op;
    float x, y, px, py, vx, vy;
    int32_t lo, hi;
    int32_t ret, sides;
    float ex, ey, evx, evy;
  } cases[] = {
      {"resting on the floor", kCollideTiles, 0, 64.5f, 0, 64.5f, 0, 1, 1, 1, 0, 0, 0, 64.5f, 0, 1},
      {"falling into it", kCollideTiles, 0, 70, 0, 50, 0, 9, 1, 1, 1, 4, 0, 64.5f, 0, 0},
      {"falling, velocity kept", kCollideTilesKeepVelocity, 0, 70, 0, 50, 0, 9, 1, 1, 1, 4, 0, 64.5f, 0, 9},
      {"overlapped already", kCollideTiles, 0, 70, 0, 70, 0, 9, 1, 1, 0, 0, 0, 70, 0, 9},
      {"other values are not solid", kCollideTiles, 0, 70, 0, 50, 0, 9, 2, 5, 0, 0, 0, 70, 0, 9},
      // The corner block (4, 2) alone, entered from above-left: the dominant speed decides.
      {"corner, faster down", kCollideTiles, 50, 20, 40, 10, 1, 3, 1, 1, 1, 2, 48.5f, 20, 0, 3},
      {"corner, tie goes vertical", kCollideTiles, 50, 20, 40, 10, 3, 3, 1, 1, 1, 4, 50, 16.5f, 3, 0},
      {"corner, faster across", kCollideTiles, 50, 20, 40, 10, -4, 3, 1, 1, 1, 4, 50, 16.5f, -4, 0},
      // Half a cell past the left edge still tests column 0.
      {"past the left edge", kCollideTiles, -8, 32, 20, 32, -6, 0, 2, 2, 1, 8, 16, 32, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    At(c.x, c.y, c.px, c.py);
    R(1).cXadd = c.vx;
    R(1).cYadd = c.vy;
    R(1).f[0] = -1;
    R(1).cRetVal = 7;
    Run(c.op, kMapEvent, kF0, c.lo, c.hi);
    EXPECT_EQ(R(1).cRetVal, c.ret);
    EXPECT_EQ(R(1).f[0], static_cast<float>(c.sides));
    EXPECT_EQ(R(1).cXnpos, c.ex);
    EXPECT_EQ(R(1).cYnpos, c.ey);
    EXPECT_EQ(R(1).cXadd, c.evx);
    EXPECT_EQ(R(1).cYadd, c.evy);
  }
}

TEST_F(TileMapCommandTest, CollideTwoSidedContacts) {
  // An L of solid cells: a wall in column 3 (rows 1..3) and a floor in row 3 (columns 1..3).
  for (int32_t r = 1; r <= 3; ++r) Cell(3, r) = 1;
  for (int32_t c = 1; c <= 3; ++c) Cell(c, 3) = 1;
  // Moving down-right from cells (1..2, 1..2) into (2..3, 2..3): both sides have cells of their own.
  At(40, 40, 20, 20);
  R(1).cXadd = R(1).cYadd = 3;
  Run(kCollideTiles, kMapEvent, kF0, 1, 1);
  EXPECT_EQ(R(1).cRetVal, 1);
  EXPECT_EQ(R(1).f[0], 6.0f);
  EXPECT_EQ(R(1).cXnpos, 32.5f);  // (2 + 1) x 16 - 15 - 0.5
  EXPECT_EQ(R(1).cYnpos, 32.5f);
  EXPECT_EQ(R(1).cXadd, 0.0f);
  EXPECT_EQ(R(1).cYadd, 0.0f);
  // Up-left into a ceiling: the top side has a cell of its own, the left side none, so only
  // the top is corrected.
  for (int32_t c = 5; c < 10; ++c) Cell(c, 6) = 2;
  At(90, 100, 96, 112);
  R(1).cXadd = R(1).cYadd = -3;
  Run(kCollideTiles, kMapEvent, kF0, 2, 2);
  EXPECT_EQ(R(1).cRetVal, 1);
  EXPECT_EQ(R(1).f[0], 1.0f);
  EXPECT_EQ(R(1).cXnpos, 90.0f);
  EXPECT_EQ(R(1).cYnpos, 112.0f);
  EXPECT_EQ(R(1).cXadd, -3.0f);
  EXPECT_EQ(R(1).cYadd, 0.0f);
}

TEST_F(TileMapCommandTest, MissingMapsAndZeroCellSize) {
  const int32_t flat = AddMap(4, 4, 0);
  At(0, 70, 0, 50);
  const int32_t ops[] = {kCollideTiles, kCollideTilesKeepVelocity, kSlopeFloor, kSlopeCeiling, kSlopeFloorEdge,
                         kSlopeCeilingEdge};
  for (int32_t b0 : {flat, 99, -1}) {
    R(kMapEvent).b[0] = b0;
    for (int32_t op : ops) {
      R(1).cRetVal = 7;
      R(1).f[0] = -1;
      Run(op, kMapEvent, op == kCollideTiles || op == kCollideTilesKeepVelocity ? kF0 : 0, 0, 255);
      EXPECT_EQ(R(1).cRetVal, 0) << "op " << op << " map " << b0;
      EXPECT_EQ(R(1).cYnpos, 70.0f);
    }
    R(1).i[0] = 1;
    R(1).i[1] = 1;
    R(1).cRetVal = 7;
    Run(kGetMapCellAt, kF0 + 1, kMapEvent, kI0, kI0 + 1);
    Run(kSetMapCellAt, kI0, kMapEvent, kI0, kI0 + 1);
    EXPECT_EQ(R(1).cRetVal, 7);
  }
  // A map event outside the table, and no event at all.
  R(1).cRetVal = 7;
  Run(kCollideTiles, 1000, kF0, 0, 255);
  Run(kSetMapCell, -3, kI0, 5);
  Run(kReplaceMapCells, 1000, kI0, kI0 + 1);
  Run(kGetMapSize, 1000, kF0, kF0 + 1, kF0 + 2);
  EXPECT_EQ(R(1).cRetVal, 0);
}

TEST_F(TileMapCommandTest, SlopeFloorsAndCeilings) {
  Cell(2, 3) = 7;  // pixels 32..47 across, 48..63 down
  Box(-4, 0, 4, 8);
  R(1).centerX = 0;
  const struct {
    const char* what;
    int32_t op;
    float x, y;
    int32_t value, slope, height;
    int32_t ret;
    float ey;
  } cases[] = {
      // Rising one pixel per pixel from the cell's bottom row (u = 0) to its top row (u = 15).
      {"floor at u 0", kSlopeFloor, 32, 55, 7, 100, 15, 1, 54.5f},
      {"floor at u 15", kSlopeFloor, 47, 45, 7, 100, 15, 1, 39.5f},
      {"above the surface", kSlopeFloor, 47, 39, 7, 100, 15, 0, 39},
      {"other cell value", kSlopeFloor, 32, 55, 6, 100, 15, 0, 55},
      {"outside the map", kSlopeFloor, -200, 55, 0, 100, 15, 0, 55},
      // The edge form probes the right edge for a rising slope: x 28 + 4 is in the cell.
      {"edge, right", kSlopeFloorEdge, 28, 55, 7, 100, 15, 1, 54.5f},
      {"centre misses it", kSlopeFloor, 28, 55, 7, 100, 15, 0, 55},
      {"edge, left for a falling slope", kSlopeFloorEdge, 50, 55, 7, -100, 0, 1, 48 + 14 - 8 - 0.5f},
      {"ceiling", kSlopeCeiling, 32, 50, 7, 0, 8, 1, 56.5f},
      {"below the ceiling", kSlopeCeiling, 32, 57, 7, 0, 8, 0, 57},
      {"ceiling edge, left for a rising slope", kSlopeCeilingEdge, 36, 50, 7, 100, 15, 1, 63.5f},
      {"ceiling edge, right for a falling slope", kSlopeCeilingEdge, 28, 48, 7, -50, 0, 1, 48.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    At(c.x, c.y, c.x, c.y);
    R(1).cYadd = 2;
    R(1).cRetVal = 7;
    Run(c.op, kMapEvent, c.value, c.slope, c.height);
    EXPECT_EQ(R(1).cRetVal, c.ret);
    EXPECT_EQ(R(1).cYnpos, c.ey);
    EXPECT_EQ(R(1).cYadd, 2.0f);
  }
}

TEST_F(TileMapCommandTest, ReadAndWriteCells) {
  Cell(0, 0) = 3;
  Cell(9, 9) = 4;
  // Pixel (-5, 10) lies in cell (0, 0): division toward zero.
  R(1).i[0] = -5;
  R(1).i[1] = 10;
  Run(kGetMapCellAt, kF0, kMapEvent, kI0, kI0 + 1);
  EXPECT_EQ(R(1).f[0], 0.0f);
  EXPECT_EQ(R(1).cRetVal, 3);
  R(1).i[0] = 159;
  R(1).i[1] = 150;
  Run(kGetMapCellAt, kF0, kMapEvent, kI0, kI0 + 1);
  EXPECT_EQ(R(1).f[0], 99.0f);
  EXPECT_EQ(R(1).cRetVal, 4);
  for (auto [x, y] : {std::pair{160, 0}, {0, 160}, {-16, 0}, {0, -16}, {INT32_MIN, 0}}) {
    R(1).i[0] = x;
    R(1).i[1] = y;
    R(1).f[0] = -1;
    R(1).cRetVal = 7;
    Run(kGetMapCellAt, kF0, kMapEvent, kI0, kI0 + 1);
    EXPECT_EQ(R(1).f[0], -1.0f) << x << "," << y;
    EXPECT_EQ(R(1).cRetVal, 7);
  }
  // Writing by pixel keeps the low 8 bits.
  R(1).i[0] = 20;
  R(1).i[1] = 40;
  R(1).i[2] = 300;
  Run(kSetMapCellAt, kI0 + 2, kMapEvent, kI0, kI0 + 1);
  EXPECT_EQ(Cell(1, 2), 44);
  R(1).i[0] = -20;
  Run(kSetMapCellAt, kI0 + 2, kMapEvent, kI0, kI0 + 1);  // outside: nothing
  // By cell number, the value literal or from a variable.
  R(1).i[3] = 23;
  Run(kSetMapCell, kMapEvent, kI0 + 3, 300);
  EXPECT_EQ(Cell(3, 2), 44);
  R(1).i[4] = -1;
  Run(kSetMapCell, kMapEvent, kI0 + 3, 5, kI0 + 4);
  EXPECT_EQ(Cell(3, 2), 255);
  for (int32_t number : {-1, 100, INT32_MAX}) {
    R(1).i[3] = number;
    Run(kSetMapCell, kMapEvent, kI0 + 3, 9);
  }
  int32_t nines = 0;
  for (int64_t i = 0; i < Map().CellCount(); ++i) nines += Map().cells[i] == 9;
  EXPECT_EQ(nines, 0);
}

TEST_F(TileMapCommandTest, ReplaceCellsAndMapSize) {
  Cell(1, 1) = 5;
  Cell(8, 9) = 5;
  Cell(2, 2) = 6;
  R(1).i[0] = 5;
  R(1).i[1] = 300;
  Run(kReplaceMapCells, kMapEvent, kI0, kI0 + 1);
  EXPECT_EQ(Cell(1, 1), 44);
  EXPECT_EQ(Cell(8, 9), 44);
  EXPECT_EQ(Cell(2, 2), 6);
  R(1).i[0] = 256;  // no cell holds it
  Run(kReplaceMapCells, kMapEvent, kI0, kI0 + 1);
  R(1).i[0] = 300;
  Run(kReplaceMapCells, kMapEvent, kI0, kI0 + 1);
  EXPECT_EQ(Cell(2, 2), 6);
  EXPECT_EQ(Cell(1, 1), 44);
  // Event 0 means self's own map.
  const int32_t other = AddMap(3, 2, 8);
  R(1).b[0] = other;
  R(1).i[0] = 0;
  R(1).i[1] = 1;
  Run(kReplaceMapCells, 0, kI0, kI0 + 1);
  for (int64_t i = 0; i < Map(other).CellCount(); ++i) EXPECT_EQ(Map(other).cells[i], 1);
  EXPECT_EQ(Cell(0, 0), 0);

  Run(kGetMapSize, 1, kF0, kF0 + 1, kI0);
  EXPECT_EQ(R(1).f[0], 3.0f);
  EXPECT_EQ(R(1).f[1], 2.0f);
  EXPECT_EQ(R(1).i[0], 8);
  Run(kGetMapSize, kMapEvent, 0, kF0, 0);  // slot 0 writes nothing
  EXPECT_EQ(R(1).f[0], 10.0f);
}
