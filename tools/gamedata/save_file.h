// Save files as the engine writes them (save slots and the restart's state file): the scene number,
// the 100 global variables, the event table laid out as in an event data file (header, entries,
// view), then the tagged blocks of particles and map cells, kept here as bytes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "gamedata/bytes.h"
#include "gamedata/event_file.h"

namespace gamedata {

constexpr std::size_t kSaveGlobals = 100;

struct SaveFile {
  int32_t scene = 0;  // -1 or 0 in a file of globals only
  std::array<int32_t, kSaveGlobals> globals{};
  EventFile table;    // no entries in a file of globals only
  Bytes blocks;       // everything after the view
};

// nullopt (with a reason) when the file is shorter than the globals, or a scene's table runs past
// its end.
std::optional<SaveFile> readSaveFile(std::span<const uint8_t> file, std::string* error = nullptr);

}  // namespace gamedata
