/*
 * Keeps events out of solid map cells, fits them to sloped surfaces inside cells, and reads or
 * writes cells by number or by pixel. A map is reached through an event whose b[0] names it.
 * Collision and slopes judge the proposed position, cXnpos and cYnpos, and correct it in place;
 * collision also compares it with cXpos and cYpos, so it has to run while the two still differ.
 * Outcomes go back through cRetVal and script variables of the calling event.
 */
#include "commands/tile_map.h"

#include <algorithm>
#include <cstdlib>

#include "commands/kernel.h"
#include "core/scene_tables.h"

namespace Cmd {

namespace {

// The map of event e, or null when e is no event or its b0 names no map of the scene.
TileMap* MapOf(int32_t e) {
  ObjectRecord* r = Script::Record(e);
  return r != nullptr ? Scene::MapAt(r->b[0]) : nullptr;
}

// A map whose cell size is below 1 has no pixel space: the commands that turn pixels into cells
// leave it alone.
TileMap* PixelMapOf(int32_t e) {
  // The size check also guards the divisions by cellSize further down, so a function that divides
  // has to get its map here and not from MapOf.
  TileMap* map = MapOf(e);
  return (map != nullptr && map->cellSize >= 1) ? map : nullptr;
}

// A pixel coordinate to a column or row, truncating toward zero.
int32_t CellIndex(float pixel, int32_t g) { return Num::TruncToInt(pixel / static_cast<float>(g)); }

// Columns c1 to c2 and rows r1 to r2 that a hit box touches, both ends included; c1 > c2 or r1 >
// r2 means no cells.
struct Span {
  int32_t c1, r1, c2, r2;
};
Span BoxSpan(float x, float y, const ObjectRecord& r, int32_t g) {
  return {CellIndex(x + static_cast<float>(r.cHitX1), g), CellIndex(y + static_cast<float>(r.cHitY1), g),
          CellIndex(x + static_cast<float>(r.cHitX2), g), CellIndex(y + static_cast<float>(r.cHitY2), g)};
}

// Cells with values lo to hi, both included, are solid. cRetVal tells whether a solid cell was
// entered, while variable a2 receives the sides corrected: 1 top, 2 right, 4 bottom, 8 left. Both
// are cleared before the map is looked up, so a missing map reads as no contact.
void Collide(int32_t n, int32_t a1, int32_t a2, int32_t lo, int32_t hi, bool stopAxis) {
  ObjectRecord* selfp = Script::Record(n);
  if (selfp == nullptr) return;
  ObjectRecord& self = *selfp;
  self.cRetVal = 0;
  Script::Set(self, a2, 0.0f);
  TileMap* map = PixelMapOf(a1);
  if (map == nullptr) return;
  const int32_t g = map->cellSize;

  Span cur = BoxSpan(self.cXnpos, self.cYnpos, self, g);
  // Clamping keeps the scan inside the map, and a box wholly outside leaves an empty span. prev
  // stays unclamped because the corrections below are measured from the cells the box really
  // occupied.
  cur.c1 = std::max(cur.c1, 0);
  cur.r1 = std::max(cur.r1, 0);
  cur.c2 = std::min(cur.c2, map->width - 1);
  cur.r2 = std::min(cur.r2, map->height - 1);
  const Span prev = BoxSpan(self.cXpos, self.cYpos, self, g);

  auto solid = [&](int32_t c, int32_t r) {
    const uint8_t* cell = map->Cell(c, r);
    return cell != nullptr && lo <= *cell && *cell <= hi;
  };
  // The box may be as large as the map, and its cells are looked at one by one.
  if (cur.c1 <= cur.c2 && cur.r1 <= cur.r2)
    Script::ChargePoints((int64_t{cur.c2} - cur.c1 + 1) * (int64_t{cur.r2} - cur.r1 + 1));
  // A solid cell counts only on a side where it lies beyond the previous span: with prev.c2 = 4,
  // one in column 5 sets bit 2. Solid cells the box already overlapped set no bit, so an event
  // that starts inside them is not pushed out.
  int32_t f = 0;
  for (int32_t r = cur.r1; r <= cur.r2; ++r) {
    for (int32_t c = cur.c1; c <= cur.c2; ++c) {
      if (!solid(c, r)) continue;
      if (r < prev.r1) f |= 1;
      if (c > prev.c2) f |= 2;
      if (r > prev.r2) f |= 4;
      if (c < prev.c1) f |= 8;
    }
  }
  if (f == 0) return;
  self.cRetVal = 1;

  auto solidInRow = [&](int32_t r, int32_t cFrom, int32_t cTo) {
    for (int32_t c = cFrom; c <= cTo; ++c)
      if (solid(c, r)) return true;
    return false;
  };
  auto solidInColumn = [&](int32_t c, int32_t rFrom, int32_t rTo) {
    for (int32_t r = rFrom; r <= rTo; ++r)
      if (solid(c, r)) return true;
    return false;
  };
  // Which sides to correct. A two-sided contact corrects each side that a solid cell other than
  // the corner touches; the corner alone goes by the dominant speed (ties vertical).
  auto twoSided = [&](int32_t vertical, bool v, int32_t horizontal, bool h) {
    if (v || h) return (v ? vertical : 0) | (h ? horizontal : 0);
    // Speeds are compared in whole hundredths. With cXadd 1.5 and cYadd -3, 150 < 300 selects the
    // horizontal side.
    const int64_t ax = std::abs(static_cast<int64_t>(Num::TruncToInt(100.0f * self.cXadd)));
    const int64_t ay = std::abs(static_cast<int64_t>(Num::TruncToInt(100.0f * self.cYadd)));
    return ax < ay ? horizontal : vertical;
  };
  int32_t d = 0;
  switch (f) {
    case 1: case 2: case 4: case 8:
      d = f;
      break;
    case 3:
      d = twoSided(1, solidInRow(cur.r1, cur.c1, cur.c2 - 1), 2, solidInColumn(cur.c2, cur.r1 + 1, cur.r2));
      break;
    case 6:
      d = twoSided(4, solidInRow(cur.r2, cur.c1, cur.c2 - 1), 2, solidInColumn(cur.c2, cur.r1, cur.r2 - 1));
      break;
    case 9:
      d = twoSided(1, solidInRow(cur.r1, cur.c1 + 1, cur.c2), 8, solidInColumn(cur.c1, cur.r1 + 1, cur.r2));
      break;
    case 12:
      d = twoSided(4, solidInRow(cur.r2, cur.c1 + 1, cur.c2), 8, solidInColumn(cur.c1, cur.r1, cur.r2 - 1));
      break;
    // Here d stays 0: cRetVal is 1, yet a2 holds 0 and the position is unchanged.
    default:
      break;  // contacts on opposite sides are not resolved
  }
  // The 64-bit factor keeps the products of cell index and cell size from overflowing 32 bits.
  const int64_t g64 = g;
  // The top edge goes exactly onto the start of row prev.r1, which still belongs to that row.
  if (d & 1) {
    self.cYnpos = static_cast<float>(prev.r1 * g64 - self.cHitY1);
    if (stopAxis) self.cYadd = 0.0f;
  }
  if (d & 2) {
    // The right edge stops half a pixel short of the next column, since the boundary itself would
    // already count as that column. With g = 16, prev.c2 = 4 and cHitX2 = 15, x becomes 80 - 15 -
    // 0.5 = 64.5, and the edge at 79.5 is still in column 4.
    self.cXnpos = static_cast<float>(static_cast<double>((prev.c2 + int64_t{1}) * g64 - self.cHitX2) - 0.5);
    if (stopAxis) self.cXadd = 0.0f;
  }
  if (d & 4) {
    self.cYnpos = static_cast<float>(static_cast<double>((prev.r2 + int64_t{1}) * g64 - self.cHitY2) - 0.5);
    if (stopAxis) self.cYadd = 0.0f;
  }
  if (d & 8) {
    self.cXnpos = static_cast<float>(prev.c1 * g64 - self.cHitX1);
    if (stopAxis) self.cXadd = 0.0f;
  }
  Script::Set(self, a2, static_cast<float>(d));
}

// The point across the hit box at which a slope is sampled.
enum class Probe { Centre, LeadingEdge, TrailingEdge };

// A sloped floor (or ceiling) inside one cell of value `value`: the surface starts `height` pixels
// below the cell's top at its left column and falls by slope/100 pixels per pixel to the right.
void Slope(int32_t n, int32_t a1, int32_t value, int32_t slope, int32_t height, bool floor, Probe probe) {
  ObjectRecord* selfp = Script::Record(n);
  if (selfp == nullptr) return;
  ObjectRecord& self = *selfp;
  self.cRetVal = 0;
  TileMap* map = PixelMapOf(a1);
  if (map == nullptr) return;
  const int32_t g = map->cellSize;

  int32_t dx = self.centerX;
  // The edge probes take the side where the surface reaches furthest into the box: the uphill side
  // for a floor, the downhill side for a ceiling.
  if (probe == Probe::LeadingEdge) dx = slope < 0 ? self.cHitX1 : self.cHitX2;
  if (probe == Probe::TrailingEdge) dx = slope < 0 ? self.cHitX2 : self.cHitX1;
  const int32_t dy = floor ? self.cHitY2 : self.cHitY1;
  const float x = self.cXnpos + static_cast<float>(dx);
  const float y = self.cYnpos + static_cast<float>(dy);
  const int32_t row = CellIndex(y, g);
  const uint8_t* cell = map->Cell(CellIndex(x, g), row);
  // Only the cell holding the probed point is examined, so a point that has already passed into
  // the next row gets no correction.
  if (cell == nullptr || *cell != value) return;

  const int32_t u = Num::TruncToInt(x) % g;
  // y grows downwards, so a positive slope rises to the right. With g = 32, row 5, height 31,
  // slope 100 and u = 10, the surface is at 160 + 31 - 10 = 181.
  const double s = static_cast<double>(static_cast<int64_t>(row) * g + height) - (slope / 100.0) * u;
  if (floor) {
    // A floor only ever lifts the event, and a ceiling only lowers it. The half pixel keeps the
    // box edge just off the surface. Speeds are left alone.
    const double candidate = s - self.cHitY2 - 0.5;
    if (candidate < self.cYnpos) {
      self.cYnpos = static_cast<float>(candidate);
      self.cRetVal = 1;
    }
  } else {
    const double candidate = s - self.cHitY1 + 0.5;
    if (candidate > self.cYnpos) {
      self.cYnpos = static_cast<float>(candidate);
      self.cRetVal = 1;
    }
  }
}

// The cell under a pixel, or null outside the map (integer division toward zero).
uint8_t* CellAt(TileMap& map, int32_t x, int32_t y, int64_t* number) {
  // Needs a cellSize of at least 1. On a map 10 cells wide with 16-pixel cells, pixel (35, 20) is
  // column 2, row 1, number 12.
  const int32_t c = x / map.cellSize;
  const int32_t r = y / map.cellSize;
  uint8_t* cell = map.Cell(c, r);
  if (cell != nullptr && number != nullptr) *number = static_cast<int64_t>(r) * map.width + c;
  return cell;
}

}  // namespace

void CollideTiles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Collide(n, a1, a2, a3, a4, true);
}
// Corrects the position alone, leaving cXadd and cYadd for the script to handle according to the
// sides in a2.
void CollideTilesKeepVelocity(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Collide(n, a1, a2, a3, a4, false);
}

void SlopeFloor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Slope(n, a1, a2, a3, a4, true, Probe::Centre);
}
void SlopeCeiling(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Slope(n, a1, a2, a3, a4, false, Probe::Centre);
}
void SlopeFloorEdge(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Slope(n, a1, a2, a3, a4, true, Probe::LeadingEdge);
}
void SlopeCeilingEdge(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Slope(n, a1, a2, a3, a4, false, Probe::TrailingEdge);
}

void SetMapCell(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int64_t number = Script::GetInt(*self, a2);
  const int32_t value = Script::PlainOperand(*self, a3, a4);
  // Cells are addressed by number here, row * width + column, so a map without a usable cell size
  // is accepted.
  TileMap* map = MapOf(a1);
  // A cell number outside the map writes nothing.
  if (map == nullptr || number < 0 || number >= map->CellCount()) return;
  map->cells[number] = static_cast<uint8_t>(value & 0xFF);
}

void GetMapCellAt(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  TileMap* map = PixelMapOf(a2);
  if (map == nullptr) return;
  int64_t number = 0;
  const uint8_t* cell = CellAt(*map, Script::GetInt(*self, a3), Script::GetInt(*self, a4), &number);
  // Outside the map, both a1 and cRetVal keep their earlier values, so a script cannot take
  // cRetVal alone as proof of a hit.
  if (cell == nullptr) return;
  Script::Set(*self, a1, static_cast<float>(number));
  self->cRetVal = *cell;
}

void SetMapCellAt(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  TileMap* map = PixelMapOf(a2);
  if (map == nullptr) return;
  uint8_t* cell = CellAt(*map, Script::GetInt(*self, a3), Script::GetInt(*self, a4), nullptr);
  // Only the low byte is stored: 256 writes 0 and -1 writes 255.
  if (cell != nullptr) *cell = static_cast<uint8_t>(Script::GetInt(*self, a1) & 0xFF);
}

void ReplaceMapCells(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // Operand a1 = 0 selects the calling event's own map.
  TileMap* map = MapOf(a1 != 0 ? a1 : n);
  if (map == nullptr) return;
  // The searched value is compared whole, whereas the replacement is cut to its low byte.
  const int32_t from = Script::GetInt(*self, a2);
  const uint8_t to = static_cast<uint8_t>(Script::GetInt(*self, a3) & 0xFF);
  if (from < 0 || from > 255) return;  // no cell holds it
  uint8_t* cells = map->cells.get();
  const int64_t count = map->CellCount();
  Script::ChargePixels(count);
  for (int64_t i = 0; i < count; ++i)
    if (cells[i] == from) cells[i] = to;
}

void GetMapSize(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // The cell size is reported even when it is below 1. Without a map the three variables stay as
  // they were.
  TileMap* map = MapOf(a1);
  if (map == nullptr) return;
  Script::Set(*self, a2, static_cast<float>(map->width));
  Script::Set(*self, a3, static_cast<float>(map->height));
  Script::Set(*self, a4, static_cast<float>(map->cellSize));
}

}  // namespace Cmd
