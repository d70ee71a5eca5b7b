/*
 * Reads a save front to back: the globals, then for a positive scene number the event table, then
 * the remaining bytes as they are. Each part's size is checked before it is read, and the first
 * failure ends the reading. The table's extent is worked out here, but its content is left to
 * parseEventFile.
 */
#include "gamedata/save_file.h"

namespace gamedata {

namespace {

// The scene word and 100 globals, 404 bytes.
constexpr std::size_t kGlobalsEnd = 4 + 4 * kSaveGlobals;

std::optional<SaveFile> fail(std::string* error, std::string why) {
  if (error != nullptr) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

std::optional<SaveFile> readSaveFile(std::span<const uint8_t> file, std::string* error) {
  if (file.size() < kGlobalsEnd) return fail(error, "save of " + std::to_string(file.size()) + " bytes ends in its globals");
  SaveFile save;
  save.scene = loadI32(file);
  for (std::size_t k = 0; k < kSaveGlobals; ++k) save.globals[k] = loadI32(file.subspan(4 + 4 * k, 4));
  if (save.scene <= 0) return save;  // the globals are all there is

  const std::span<const uint8_t> rest = file.subspan(kGlobalsEnd);
  if (rest.size() < kHeaderSize + kViewSize) return fail(error, "save ends in its event table header");
  const int32_t count = loadI32(rest);
  if (count < 0) return fail(error, "negative entry count " + std::to_string(count));
  // The sign was checked first because a negative count would turn into a huge unsigned size here.
  const std::size_t tableSize = kHeaderSize + static_cast<std::size_t>(count) * kEntrySize + kViewSize;
  if (tableSize > rest.size()) return fail(error, "save ends inside its " + std::to_string(count) + " entries");
  std::optional<EventFile> table = parseEventFile(rest.first(tableSize), error);
  if (!table) return std::nullopt;
  save.table = std::move(*table);
  save.blocks.assign(rest.begin() + static_cast<std::ptrdiff_t>(tableSize), rest.end());
  return save;
}

}  // namespace gamedata
