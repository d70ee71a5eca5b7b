// Tile-map events: each frame a map event moves, works out which part of its TileMap the view shows,
// and draws it through MapDrawTable by its `dDrawFn`.
//
// The namespace is TileMaps because TileMap already names the map record itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace TileMaps {

// The view a draw mode gets after the event index: where the first tile column and row sit and the
// view rectangle in screen pixels (right and bottom exclusive).
struct TileMapView {
  int32_t offsetX;   // trunc(sx) mod cell, sign of the dividend
  int32_t offsetY;
  int32_t firstCol;  // trunc(sx / cell) - 1
  int32_t firstRow;
  int32_t clipX1, clipY1, clipX2, clipY2;
};

using MapDrawFn = void (*)(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow,
                           int32_t clipX1, int32_t clipY1, int32_t clipX2, int32_t clipY2);

inline constexpr int32_t kMapDrawModeCount = 10;

extern std::array<MapDrawFn, kMapDrawModeCount> MapDrawTable;

// Fills MapDrawTable; the blended modes 4 and 5 take their 3D form only with 3D drawing on and a 3D
// device present, else they draw as mode 0.
void BuildDrawTable();

// Modes whose 3D form is still to come; with 3D drawing off they draw as mode 0 anyway.
std::span<const int32_t> WaitingModes();

// Kind 12. A map that is not in the scene, or whose cell size is below 1, shows nothing.
void Update(int32_t n);

// The view Update hands to the draw mode, for a scroll position, a view rectangle and a cell size
// of at least 1.
TileMapView ComputeView(float scrollX, float scrollY, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                        int32_t clipY2, int32_t cell);

void DrawKeyed(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow, int32_t clipX1,
               int32_t clipY1, int32_t clipX2, int32_t clipY2);
void DrawOpaque(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow, int32_t clipX1,
                int32_t clipY1, int32_t clipX2, int32_t clipY2);
void DrawBlinkA(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow, int32_t clipX1,
                int32_t clipY1, int32_t clipX2, int32_t clipY2);
void DrawBlinkB(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow, int32_t clipX1,
                int32_t clipY1, int32_t clipX2, int32_t clipY2);

}  // namespace TileMaps
