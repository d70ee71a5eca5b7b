// Tile-map events: each frame a map event moves, works out which part of its TileMap the view shows,
// and draws it through MapDrawTable by its `dDrawFn`.
//
// The namespace is TileMaps because TileMap already names the map record itself.
#pragma once

#include <array>
#include <cstdint>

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
// Modes 4 (alpha) and 5 (additive) in 3D: every tile a quad of the event's flat (made from the
// tileset's texture), at `dBlend` percent, zoomed by `dZoom` percent about (`centerX`, `centerY`);
// `dTilXSp` and `dTilYSp` nonzero make the minification and magnification filters linear. The filters
// and the blend states stay set. Only tiles that reach into the viewport are visited; a zoom that is
// not above 0 draws nothing, and neither does a tile that does not lie in the tileset's picture.
void DrawFlat(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow, int32_t clipX1,
              int32_t clipY1, int32_t clipX2, int32_t clipY2);

// The most tiles DrawFlat visits in one draw: past it (tiles of a fraction of a pixel over a whole
// view, from a zoom near 0) the map draws nothing rather than hold the frame up.
inline constexpr int64_t kMaxFlatTiles = int64_t{1} << 22;

}  // namespace TileMaps
