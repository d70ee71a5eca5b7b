/*
 * Converts maps and text lists to and from their stored bytes. A map is eight header words
 * followed by one byte per cell, row by row; a text file is strings each closed by a percent pair,
 * then a free tail, optionally with its bytes inverted behind a 0xFF marker. The text writer
 * refuses strings that the reader would split differently.
 */
#include "gamedata/map_text.h"

#include <stdexcept>

namespace gamedata {

MapFile MapFile::make(int32_t w, int32_t h, int32_t cellSize, int32_t tileset, int32_t tilesetColumns) {
  if (w < 0 || h < 0) throw std::invalid_argument("negative map size");
  MapFile m;
  m.width = w;
  m.height = h;
  m.cellSize = cellSize;
  m.tileset = tileset;
  m.tilesetColumns = tilesetColumns;
  m.areaWidth = w;
  m.areaHeight = h;
  // The factors are widened before multiplying, so the product is not computed in 32-bit int.
  m.cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  return m;
}

uint8_t& MapFile::cell(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("cell outside the map");
  std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  // The size fields can be changed without resizing the cells, so the index is checked against the
  // real storage too. In a map 10 wide, cell (3, 2) is index 23.
  if (i >= cells.size()) throw std::out_of_range("cell beyond the stored cells");
  return cells[i];
}

Bytes writeMapFile(const MapFile& m) {
  Bytes out;
  // This order must match the field list in readMapFile, which also refuses a file whose cell
  // count is not width times height.
  for (int32_t w : {m.width, m.height, m.cellSize, m.tileset, m.tilesetColumns, m.outsideValue, m.areaWidth,
                    m.areaHeight})
    putI32(out, w);
  out.insert(out.end(), m.cells.begin(), m.cells.end());
  return out;
}

std::optional<MapFile> readMapFile(std::span<const uint8_t> bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<MapFile> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (bytes.size() < kMapHeaderSize) return fail("shorter than the map header");
  MapFile m;
  int32_t* fields[] = {&m.width, &m.height, &m.cellSize, &m.tileset, &m.tilesetColumns, &m.outsideValue,
                       &m.areaWidth, &m.areaHeight};
  for (std::size_t i = 0; i < 8; ++i) *fields[i] = loadI32(bytes.subspan(4 * i, 4));
  if (m.width < 0 || m.height < 0) return fail("negative map size");
  // Two non-negative 32-bit values cannot overflow a 64-bit product. A 3 x 2 map needs exactly 6
  // cell bytes.
  uint64_t n = static_cast<uint64_t>(m.width) * static_cast<uint64_t>(m.height);
  if (bytes.size() - kMapHeaderSize != n)
    return fail(std::to_string(bytes.size() - kMapHeaderSize) + " cell bytes for a " + std::to_string(m.width) +
                " x " + std::to_string(m.height) + " map");
  m.cells.assign(bytes.begin() + kMapHeaderSize, bytes.end());
  return m;
}

Bytes writeTextFile(const TextFile& t) {
  std::string text;
  for (const std::string& s : t.strings) {
    // A final percent sign would merge with the separator: "50%" becomes "50%%%", which reads back
    // as "50" with a stray "%" starting the next piece.
    if (s.find("%%") != std::string::npos || (!s.empty() && s.back() == '%'))
      throw std::invalid_argument("text string would not read back: " + s);
    text += s;
    text += "%%";
  }
  if (t.tail.find("%%") != std::string::npos) throw std::invalid_argument("text tail holds a pair of percent signs");
  text += t.tail;
  Bytes out;
  if (t.inverted) out.push_back(0xFF);
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    // The marker itself is not inverted, but each text byte is: 65 is stored as 190, and the
    // reader's 255 - 190 restores it.
    out.push_back(t.inverted ? static_cast<uint8_t>(255 - b) : b);
  }
  return out;
}

TextFile readTextFile(std::span<const uint8_t> bytes) {
  TextFile t;
  std::string text;
  if (!bytes.empty() && bytes[0] == 0xFF) {
    t.inverted = true;
    for (uint8_t b : bytes.subspan(1)) text.push_back(static_cast<char>(255 - b));
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t pair = text.find("%%", start);
    if (pair == std::string::npos) break;
    t.strings.push_back(text.substr(start, pair - start));
    start = pair + 2;
  }
  // Whatever follows the last pair is the tail, so text without a pair gives no strings and is all
  // tail.
  t.tail = text.substr(start);
  return t;
}

}  // namespace gamedata
