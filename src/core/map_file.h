// Tile maps: a 32-byte header of eight int32, then width x height cell bytes, row by row from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// The header as map files and the map block of save files store it.
struct MapHeader {
  int32_t width;           // cells per row
  int32_t height;          // rows
  int32_t cellSize;        // side of a square cell in pixels
  int32_t tileset;         // scene image whose picture holds the tiles
  int32_t tilesetColumns;  // tiles per row of that picture
  int32_t outsideValue;    // cell value the draw modes use outside the map
  int32_t areaWidth;       // the area the map-area commands test, in cells
  int32_t areaHeight;
};
static_assert(sizeof(MapHeader) == 32);
static_assert(offsetof(MapHeader, width) == 0);
static_assert(offsetof(MapHeader, height) == 4);
static_assert(offsetof(MapHeader, cellSize) == 8);
static_assert(offsetof(MapHeader, tileset) == 12);
static_assert(offsetof(MapHeader, tilesetColumns) == 16);
static_assert(offsetof(MapHeader, outsideValue) == 20);
static_assert(offsetof(MapHeader, areaWidth) == 24);
static_assert(offsetof(MapHeader, areaHeight) == 28);

// A map in memory. Cell value v is tile v of the tileset (column v mod tilesetColumns, row v div
// tilesetColumns); 0 is an empty cell. Commands change cells in memory; the file is never written.
struct TileMap {
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<uint8_t[]> cells;  // width x height bytes, row-major; never null (at least one byte)
  int32_t cellSize = 0;
  int32_t tileset = 0;
  int32_t tilesetColumns = 0;
  int32_t outsideValue = 0;
  int32_t areaWidth = 0;
  int32_t areaHeight = 0;

  // width x height; the reader only keeps maps whose product fits int32.
  int64_t CellCount() const { return static_cast<int64_t>(width) * height; }
  // The cell at (x, y), or null outside the map.
  uint8_t* Cell(int64_t x, int64_t y) {
    return (x >= 0 && y >= 0 && x < width && y < height) ? &cells[y * width + x] : nullptr;
  }
  MapHeader Header() const {
    return {width, height, cellSize, tileset, tilesetColumns, outsideValue, areaWidth, areaHeight};
  }
};

namespace Scene {

// Reads a map file. A file that cannot be opened, or whose header is short, has a negative dimension,
// more than 2^31 - 1 cells or more cells than the file holds, shows "マップファイルが開けませんでした。..."
// and sets Engine::quitRequest; the map returned then has every number 0 and a one-byte cell block,
// so the scene load can still run to its end. Bytes behind the cells are ignored. Never null.
std::unique_ptr<TileMap> ReadMapFile(std::string_view name);

}  // namespace Scene
