#include "core/map_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/data_files.h"
#include "core/globals.h"
#include "core/messages.h"

namespace Scene {

namespace {

constexpr std::string_view kMapOpenFailed =
    "マップファイルが開けませんでした。\nアプリケーションを終了します。";

// The stand-in for a map that could not be read: the scene's map numbers stay as the file lists them.
std::unique_ptr<TileMap> EmptyMap() {
  auto map = std::make_unique<TileMap>();
  map->cells = std::make_unique<uint8_t[]>(1);
  return map;
}

std::unique_ptr<TileMap> Unreadable() {
  App::ShowWarning(kMapOpenFailed);
  Engine::quitRequest = 1;
  return EmptyMap();
}

}  // namespace

std::unique_ptr<TileMap> ReadMapFile(std::string_view name) {
  std::optional<std::vector<uint8_t>> file = ReadDataFile(name);
  if (!file || file->size() < sizeof(MapHeader)) return Unreadable();

  MapHeader h;
  std::memcpy(&h, file->data(), sizeof h);
  const int64_t count = static_cast<int64_t>(h.width) * h.height;
  if (h.width < 0 || h.height < 0 || count > std::numeric_limits<int32_t>::max()) return Unreadable();
  // The header is believed only as far as the file bears it out: a map is allocated, saved and drawn
  // at its header's size, so a few bytes claiming billions of cells would cost gigabytes.
  if (static_cast<uint64_t>(count) > file->size() - sizeof h) return Unreadable();

  auto map = std::make_unique<TileMap>();
  map->cells.reset(new (std::nothrow) uint8_t[std::max<int64_t>(count, 1)]());
  if (!map->cells) return Unreadable();
  if (count > 0) std::memcpy(map->cells.get(), file->data() + sizeof h, static_cast<size_t>(count));

  map->width = h.width;
  map->height = h.height;
  map->cellSize = h.cellSize;
  map->tileset = h.tileset;
  map->tilesetColumns = h.tilesetColumns;
  map->outsideValue = h.outsideValue;
  map->areaWidth = h.areaWidth;
  map->areaHeight = h.areaHeight;
  return map;
}

}  // namespace Scene
