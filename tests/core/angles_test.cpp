/*
 * Checks the angle arithmetic and its lookup tables against known directions and hand-worked
 * values. An angle counts clockwise from straight up, with y growing downwards, in 256 or 4096
 * units to the turn. The tables are built once for the whole suite, while the unit setting is
 * shared state that the tests switch as they go. The last test rebuilds the tables, so it also
 * checks that a rebuild gives the same contents.
 */
#include "core/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace {

class AnglesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Angle::BuildAllTables(); }
  // The setting outlives a test, so it goes back to 256 units; otherwise a test that ends in 4096
  // units would change what the next one starts with.
  void TearDown() override { Angle::SetUnits(256); }
};

// A vector whose direction is t units of a 256-unit turn.
void VectorAt(double t, double& dx, double& dy) {
  // t = 0 gives (0, -1), straight up, and t = 64 gives (1, 0), to the right. Fractions of a unit
  // are allowed, which the rounding checks need.
  const double a = t * 2 * M_PI / 256;
  dx = std::sin(a);
  dy = -std::cos(a);
}

}  // namespace

TEST_F(AnglesTest, UnitSettings) {
  struct Case {
    // The mask is units - 1, which wraps an angle only because both unit counts are powers of two.
    // The shift is the step up from 256 units: 256 << 4 = 4096.
    int32_t setting, units, mask, half, shift;
  } const cases[] = {
      {256, 256, 255, 128, 0},
      {4096, 4096, 4095, 2048, 4},
      {1000, 256, 255, 128, 0},  // not an angle system of the engine
      {0, 256, 255, 128, 0},
      {-4096, 256, 255, 128, 0},
  };
  for (const Case& c : cases) {
    Angle::SetUnits(c.setting);
    EXPECT_EQ(Angle::angleUnits, c.units) << c.setting;
    EXPECT_EQ(Angle::angleMask, c.mask) << c.setting;
    EXPECT_EQ(Angle::angleHalf, c.half) << c.setting;
    EXPECT_EQ(Angle::angleShift, c.shift) << c.setting;
    EXPECT_DOUBLE_EQ(Angle::radiansPerUnit, 2 * M_PI / c.units) << c.setting;
  }
}

TEST_F(AnglesTest, SineLookupsMaskTheAngle) {
  Angle::SetUnits(4096);
  EXPECT_EQ(Angle::Sin(1024), 1.0);
  EXPECT_EQ(Angle::NegCos(0), -1.0);
  // 5000 & 4095 = 904; masking also takes -1 to 4095, so negative angles need no separate case.
  EXPECT_EQ(Angle::Sin(5000), Angle::SinTable4096[904]);
  EXPECT_EQ(Angle::Sin(-1), Angle::SinTable4096[4095]);
  // The cosine is read from the sine table a quarter turn, 1024 entries, further on. The mask
  // leaves 3 of INT32_MIN + 3.
  EXPECT_EQ(Angle::NegCos(INT32_MIN + 3), -Angle::SinTable4096[3 + 1024]);

  Angle::SetUnits(256);
  EXPECT_EQ(Angle::Sin(64), 1.0);
  EXPECT_EQ(Angle::NegCos(0), -1.0);
  EXPECT_EQ(Angle::NegCos(128), 1.0);
  EXPECT_EQ(Angle::Sin(256 + 32), Angle::SinTable256[32]);
  EXPECT_EQ(Angle::Sin(INT32_MAX), Angle::SinTable256[255]);
  EXPECT_NEAR(Angle::Sin(32), std::sqrt(0.5), 1e-15);

  // A bad setting behaves as 256 units.
  Angle::SetUnits(777);
  EXPECT_EQ(Angle::Sin(64), 1.0);
  EXPECT_EQ(Angle::Sin(300), Angle::SinTable256[44]);
  // Each table runs a quarter turn past the full one (256 + 64 = 320 entries), so a cosine lookup
  // needs no second wrap after adding the quarter.
  EXPECT_EQ(Angle::SinTable256[319], Angle::SinTable256[63]);
  EXPECT_EQ(Angle::SinTable4096[5119], Angle::SinTable4096[1023]);
}

TEST_F(AnglesTest, FromVector) {
  EXPECT_EQ(Angle::FromVector256(0, -5), 0);
  EXPECT_EQ(Angle::FromVector256(5, 0), 64);
  EXPECT_EQ(Angle::FromVector256(0, 5), 128);
  EXPECT_EQ(Angle::FromVector256(-5, 0), 192);
  EXPECT_EQ(Angle::FromVector256(0, 0), 0);
  EXPECT_EQ(Angle::FromVector4096(-5, 0), 3072);
  EXPECT_EQ(Angle::FromVector4096(1, -1), 512);

  double dx, dy;
  // Directions round to the nearest unit: -0.4 becomes 0, while -0.6 becomes -1 and wraps to 255.
  VectorAt(-0.4, dx, dy);
  EXPECT_EQ(Angle::FromVector256(dx, dy), 0);
  VectorAt(-0.6, dx, dy);
  EXPECT_EQ(Angle::FromVector256(dx, dy), 255);
  VectorAt(10.5001, dx, dy);
  EXPECT_EQ(Angle::FromVector256(dx, dy), 11);

  Angle::SetUnits(4096);
  EXPECT_EQ(Angle::FromVector(-5, 0), 3072);
  Angle::SetUnits(256);
  EXPECT_EQ(Angle::FromVector(-5, 0), 192);
  // NaN from the data converts as the machine did and stays a value callers mask.
  EXPECT_EQ(Angle::FromVector256(NAN, 1), INT32_MIN + 256);
}

TEST_F(AnglesTest, DirectionGrids) {
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid8, 10, -10), 1);
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid8, -1, 0), 6);
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid8, 0, 0), 0);
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid128, 0, 127), 64);
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid16, 127, 0), 4);
  // Up-left is seven eighths of a turn: 32 * 7 / 8 = 28.
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid32, -127, -127), 28);
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid64, 200, 0), 0);  // outside the grid
  // Row-major with dy down the rows: the first cell is (-127, -127), the last (127, 127).
  EXPECT_EQ(Angle::DirGrid8[0], 7);
  EXPECT_EQ(Angle::DirGrid8[Angle::kGridCells - 1], 3);
  for (int i = 0; i < Angle::kGridCells; ++i) ASSERT_LT(Angle::DirGrid8[i], 8);
}

TEST_F(AnglesTest, DirectionVectors) {
  // Components are scaled by 10000 and cut toward zero: sin(2 pi / 128) * 10000 is about 490.7 and
  // is stored as 490.
  EXPECT_EQ(Angle::DirVec128.dx[1], 490);
  const int32_t dx8[] = {0, 7071, 10000, 7071, 0, -7071, -10000, -7071};
  const int32_t dy8[] = {-10000, -7071, 0, 7071, 10000, 7071, 0, -7071};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(Angle::DirVec8.dx[k], dx8[k]);
    EXPECT_EQ(Angle::DirVec8.dy[k], dy8[k]);
  }
  EXPECT_EQ(Angle::DirVec16.dx[3], 9238);
  // About -3826.8 before the cut, so rounding down would give -3827 instead.
  EXPECT_EQ(Angle::DirVec16.dy[3], -3826);
  // Every set agrees with the finer ones where their directions coincide.
  for (int k = 0; k < 64; ++k) EXPECT_EQ(Angle::DirVec64.dx[k], Angle::DirVec128.dx[2 * k]);
}

// The start-up's one pass over the cells gives each grid the bytes of that grid built on its own, and
// the sine tables as they were.
TEST_F(AnglesTest, AllGridsInOnePassMatchEachGridBuiltAlone) {
  struct Grid {
    uint8_t* cells;
    int32_t directions;
  } const grids[] = {{Angle::DirGrid128, 128}, {Angle::DirGrid64, 64}, {Angle::DirGrid32, 32},
                     {Angle::DirGrid16, 16},   {Angle::DirGrid8, 8}};
  Angle::BuildAllTables();
  std::vector<std::vector<uint8_t>> together;
  // The grids are copied before any single build runs, so the comparison rests on what the one
  // pass wrote.
  for (const Grid& g : grids) together.emplace_back(g.cells, g.cells + Angle::kGridCells);
  const std::vector<double> sin256(Angle::SinTable256, Angle::SinTable256 + Angle::kSin256Size);
  const std::vector<double> sin4096(Angle::SinTable4096, Angle::SinTable4096 + Angle::kSin4096Size);
  for (size_t g = 0; g < std::size(grids); ++g) {
    std::vector<uint8_t> alone(Angle::kGridCells);
    Angle::BuildTables(alone.data(), grids[g].directions, Angle::kGridRadius);
    EXPECT_EQ(alone, together[g]) << grids[g].directions << " directions";
  }
  EXPECT_EQ(std::vector<double>(Angle::SinTable256, Angle::SinTable256 + Angle::kSin256Size), sin256);
  EXPECT_EQ(std::vector<double>(Angle::SinTable4096, Angle::SinTable4096 + Angle::kSin4096Size), sin4096);
}
