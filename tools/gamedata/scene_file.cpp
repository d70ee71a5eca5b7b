/*
 * Writes and reads the scene list, whose records all have one size, so the last index alone fixes
 * the length of the file. The reader leans on this: it checks the total size once and can then
 * slice out records without further bounds checks. The writer reports bad text by throwing, the
 * reader by returning nullopt.
 */
#include "gamedata/scene_file.h"

#include <stdexcept>

namespace gamedata {

// Returns the object itself so that calls can be chained; setting() comes through here with scene
// 0.
SceneFile& SceneFile::add(int32_t scene, int32_t type, std::string text) {
  records.push_back({scene, type, std::move(text)});
  return *this;
}

Bytes writeSceneFile(const SceneFile& file) {
  Bytes out;
  out.reserve(4 + file.records.size() * kSceneRecordSize);
  // Two records store 1, and an empty list stores -1, which the reader accepts as no records. A
  // set lastIndex is written unchecked.
  putI32(out, file.lastIndex ? *file.lastIndex : static_cast<int32_t>(file.records.size()) - 1);
  for (const SceneRecord& r : file.records) {
    // A text of exactly 128 bytes is refused too, since at least one zero must follow it.
    if (r.text.size() >= kSceneTextSize)
      throw std::invalid_argument("scene record text longer than 127 bytes: " + r.text);
    putI32(out, r.scene);
    putI32(out, r.type);
    out.insert(out.end(), r.text.begin(), r.text.end());
    out.insert(out.end(), kSceneTextSize - r.text.size(), 0);
  }
  return out;
}

static std::optional<SceneFile> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

std::optional<SceneFile> readSceneFile(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 4) return fail(error, "shorter than the last-index word");
  int32_t last = loadI32(bytes);
  if (last < -1) return fail(error, "negative last index");
  std::size_t count = static_cast<std::size_t>(last + 1);
  // The match is exact, so trailing bytes fail as well as missing ones: a last index of 1 needs 4
  // + 2 * 136 = 276 bytes.
  if (bytes.size() != 4 + count * kSceneRecordSize)
    return fail(error, "size " + std::to_string(bytes.size()) + " does not match last index " +
                           std::to_string(last));
  SceneFile file;
  for (std::size_t i = 0; i < count; ++i) {
    auto rec = bytes.subspan(4 + i * kSceneRecordSize, kSceneRecordSize);
    auto text = rec.subspan(8, kSceneTextSize);
    std::size_t len = 0;
    while (len < text.size() && text[len] != 0) ++len;
    if (len == text.size()) return fail(error, "record " + std::to_string(i) + " text not terminated");
    // Only the bytes before the first zero are kept; whatever follows in the text area is dropped.
    file.records.push_back({loadI32(rec), loadI32(rec.subspan(4)), std::string(text.begin(), text.begin() + len)});
  }
  return file;
}

// Record types and settings share one table, and -1 is free to mean unknown because every code is
// positive.
int32_t sceneTypeByName(std::string_view name) {
  struct Named { std::string_view name; int32_t code; };
  static constexpr Named names[] = {
      {"image", kImage},       {"image3d", kImage3D},     {"sound", kSound},
      {"audio", kAudio},       {"map", kMapFile},         {"events", kEventFile},
      {"text", kTextFile},     {"savename", kSaveName},   {"font", kFontName},
      {"title", kTitle},       {"width", kWidth},         {"height", kHeight},
      {"fullscreen", kFullScreenQuestion}, {"color32", kColor32}, {"angles", kAngleUnits},
  };
  for (const Named& n : names)
    if (n.name == name) return n.code;
  return -1;
}

}  // namespace gamedata
