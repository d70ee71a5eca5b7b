// The plain-text game description that the gamebuild tool turns into data files. One statement per
// line; tools/gamebuild/README.md documents the statements.
#pragma once

#include "gamedata/event_file.h"
#include "gamedata/map_text.h"
#include "gamedata/scene_file.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gamedata {

struct DescriptionError : std::runtime_error {
  DescriptionError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
  int line;
};

struct GameData {
  struct Events {
    EventFile file;
    EventFileFaults faults;
    bool topGiven = false;  // without "top", the top level is every entry
  };
  std::optional<SceneFile> scene;  // written as "scene.scn"
  std::map<std::string, Events> events;
  std::map<std::string, MapFile> maps;
  std::map<std::string, TextFile> texts;

  // Every file with its stored bytes, by its name relative to the output folder.
  std::vector<std::pair<std::string, Bytes>> files() const;
};

// Throws DescriptionError with the line number of the first statement it cannot take.
GameData parseDescription(std::string_view text);
// Writes every file under outDir (created when missing). Throws std::runtime_error when a file name
// is absolute or climbs out of the folder, or a file cannot be written.
void writeGameData(const GameData& data, const std::string& outDir);

}  // namespace gamedata
