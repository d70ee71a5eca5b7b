// Map files (eight header words, then one byte per cell, row by row) and text files (strings each
// ended by "%%", optionally stored bit-inverted behind a leading 0xFF).
#pragma once

#include "gamedata/bytes.h"

#include <optional>
#include <string>
#include <vector>

namespace gamedata {

constexpr std::size_t kMapHeaderSize = 32;

struct MapFile {
  int32_t width = 0, height = 0, cellSize = 0, tileset = 0, tilesetColumns = 0, outsideValue = 0,
          areaWidth = 0, areaHeight = 0;
  Bytes cells;  // written as given: fewer or more than width x height makes a mismatched file

  // A map of w x h zero cells; area defaults to the whole map.
  static MapFile make(int32_t w, int32_t h, int32_t cellSize, int32_t tileset, int32_t tilesetColumns);
  uint8_t& cell(int32_t x, int32_t y);  // throws std::out_of_range outside width x height
  bool operator==(const MapFile&) const = default;
};

Bytes writeMapFile(const MapFile& map);
// nullopt (with a reason) when the header is short, a dimension negative, or the cells do not fill
// exactly width x height bytes.
std::optional<MapFile> readMapFile(std::span<const uint8_t> bytes, std::string* error = nullptr);

struct TextFile {
  std::vector<std::string> strings;  // stored bytes (Shift-JIS)
  std::string tail;                  // bytes after the last "%%" (not a string)
  bool inverted = false;             // stored as 0xFF, then every byte as 255 - b
  bool operator==(const TextFile&) const = default;
};

// Throws std::invalid_argument for a string that holds "%%" or ends in '%', or a tail that holds
// "%%": they would not read back as written.
Bytes writeTextFile(const TextFile& text);
// Cuts the strings as the engine does: pairs of percent signs from the left, not overlapping.
TextFile readTextFile(std::span<const uint8_t> bytes);

}  // namespace gamedata
