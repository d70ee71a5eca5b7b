// Angles, sine tables and direction tables.
//
// Every angle in the engine counts `angleUnits` units per full turn (256, or 4096 when the game
// asks for it); direction 0 points up, toward negative y, and directions grow clockwise. The
// unit vector of angle a is (sin a, -cos a). Scripts pass angles of any size, so every lookup
// masks with `angleMask` and the tables never see an index outside them.
#pragma once

#include <array>
#include <cstdint>

namespace Angle {

// The angle system of the running game (start-up setting 11000).
inline int32_t angleUnits = 256;
inline int32_t angleMask = 255;
inline int32_t angleHalf = 128;
inline double radiansPerUnit = 2.0 * 3.14159265358979323846 / 256.0;
inline int32_t angleShift = 0;  // 4 with 4096 units: turns a 256-direction number into an angle

// Applies the game's setting. Only 256 and 4096 are angle systems of the engine; any other
// value would leave the masks unusable as masks, so it is taken as 256.
void SetUnits(int32_t units);

// One and a quarter turns each, so the cosine is the sine a quarter turn later without a wrap.
inline constexpr int32_t kSin256Size = 320;
inline constexpr int32_t kSin4096Size = 5120;
extern double SinTable256[kSin256Size];
extern double SinTable4096[kSin4096Size];

// Direction grids: the cell at row dy + 127, column dx + 127 holds the direction of (dx, dy)
// for -127 <= dx, dy <= 127, in 128, 64, 32, 16 or 8 directions.
inline constexpr int32_t kGridRadius = 128;
inline constexpr int32_t kGridSide = 2 * kGridRadius - 1;
inline constexpr int32_t kGridCells = kGridSide * kGridSide;
extern uint8_t DirGrid128[kGridCells];
extern uint8_t DirGrid64[kGridCells];
extern uint8_t DirGrid32[kGridCells];
extern uint8_t DirGrid16[kGridCells];
extern uint8_t DirGrid8[kGridCells];

// The grid cell of an offset, or 0 (up) when the offset lies outside the grid.
inline uint8_t GridAt(const uint8_t* grid, int32_t dx, int32_t dy) {
  if (dx < -(kGridRadius - 1) || dx > kGridRadius - 1 || dy < -(kGridRadius - 1) ||
      dy > kGridRadius - 1)
    return 0;
  return grid[(dy + kGridRadius - 1) * kGridSide + (dx + kGridRadius - 1)];
}

// Unit vectors times 10000 of N fixed directions, truncated toward zero.
template <int N>
struct DirVec {
  std::array<int32_t, N> dx;
  std::array<int32_t, N> dy;
};
extern const DirVec<128> DirVec128;
extern const DirVec<64> DirVec64;
extern const DirVec<32> DirVec32;
extern const DirVec<16> DirVec16;
extern const DirVec<8> DirVec8;

// Fills a (2r - 1) x (2r - 1) grid for n directions and rebuilds both sine tables. The start-up
// calls it once per grid, with r = 128.
void BuildTables(uint8_t* grid, int32_t n, int32_t r);

// Builds the five grids and the sine tables, as the engine start-up does: the bytes of BuildTables for
// each grid, in one pass over the cells.
void BuildAllTables();

// The direction of (dx, dy), to the nearest unit (halves away from zero).
int32_t FromVector4096(double dx, double dy);
int32_t FromVector256(double dx, double dy);
int32_t FromVector(double dx, double dy);  // in `angleUnits`

// The unit vector of an angle of the running angle system: x = Sin, y = NegCos.
inline double Sin(int32_t angle) {
  const int32_t i = angle & angleMask;
  return angleUnits == 4096 ? SinTable4096[i] : SinTable256[i & 255];
}
inline double NegCos(int32_t angle) {
  const int32_t i = angle & angleMask;
  return angleUnits == 4096 ? -SinTable4096[i + 1024] : -SinTable256[(i & 255) + 64];
}

}  // namespace Angle
