// Tile-map commands: an event's HitBox against solid cells and sloped cells of a map, and reading
// and changing the cells. A map is named through an event: the map of event E is map E.b0 of the
// scene.
#pragma once

#include <cstdint>

namespace Cmd {

void SetMapCell(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                // 52
void CollideTiles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 76
void SlopeFloor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                // 92
void GetMapCellAt(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 128
void SetMapCellAt(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 129
void ReplaceMapCells(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);           // 196
void SlopeCeiling(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);              // 215
void GetMapSize(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);                // 216
void CollideTilesKeepVelocity(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 227
void SlopeFloorEdge(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 228
void SlopeCeilingEdge(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 229

}  // namespace Cmd
