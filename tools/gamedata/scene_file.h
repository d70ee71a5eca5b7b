// "scene.scn": the index of the last record, then 136-byte records (scene, type, 128-byte text).
#pragma once

#include "gamedata/bytes.h"

#include <optional>
#include <string>
#include <vector>

namespace gamedata {

// Record types of scenes 1 and up.
enum SceneType : int32_t {
  kImage = 100,
  kImage3D = 110,  // an image that may also become a texture
  kSound = 200,
  kAudio = 300,
  kMapFile = 500,
  kEventFile = 600,
  kTextFile = 700,
  kSaveName = 800,
  kFontName = 900,
};

// Setting codes of scene 0.
enum SceneSetting : int32_t {
  kTitle = 10000,
  kWidth = 10100,
  kHeight = 10110,
  kFullScreenQuestion = 10200,
  kColor32 = 10300,
  kAngleUnits = 11000,
};

struct SceneRecord {
  int32_t scene = 0;
  int32_t type = 0;
  std::string text;  // stored bytes (Shift-JIS), at most 127, zero-padded to 128
  bool operator==(const SceneRecord&) const = default;
};

struct SceneFile {
  std::vector<SceneRecord> records;
  std::optional<int32_t> lastIndex;  // written instead of records.size() - 1 when set (a lying count)

  SceneFile& add(int32_t scene, int32_t type, std::string text);
  SceneFile& setting(int32_t code, std::string value) { return add(0, code, std::move(value)); }
  bool operator==(const SceneFile&) const = default;
};

constexpr std::size_t kSceneRecordSize = 136;
constexpr std::size_t kSceneTextSize = 128;

// Throws std::invalid_argument for a text longer than 127 bytes.
Bytes writeSceneFile(const SceneFile& file);
// Reads back what writeSceneFile wrote; nullopt (with a reason) when the size does not match the
// last index or a text has no terminator. The result's lastIndex is left unset.
std::optional<SceneFile> readSceneFile(std::span<const uint8_t> bytes, std::string* error = nullptr);

// Name of a record type or setting ("image", "events", "title", ...) -> code; -1 when unknown.
int32_t sceneTypeByName(std::string_view name);

}  // namespace gamedata
