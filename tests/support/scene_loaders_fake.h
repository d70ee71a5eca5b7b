// A recording stand-in for the media layer's loader table (Scene::loaders): every call is recorded with
// its name and kind, loads hand out fresh slots unless the name is listed as failing, and the fake
// keeps which slots are still live, so a test sees what a scene release left behind. Ogg decoders are
// real allocations, so a stream that is never closed shows as a leak under the sanitizer build.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/scene_loader.h"

namespace fakes {

struct LoaderCall {
  std::string op;    // "image", "texture", "sound", "ogg", "media", "volume", "release-sprite", ...
  std::string name;  // the file name, or "" for calls by slot
  int32_t arg = 0;   // memory kind, alpha mode, copies, slot, ... as the call has it
  bool operator==(const LoaderCall&) const = default;
};

class RecordingLoaders {
 public:
  // Installs the fake into Scene::loaders (every entry); the previous table comes back after.
  RecordingLoaders();
  ~RecordingLoaders();
  RecordingLoaders(const RecordingLoaders&) = delete;
  RecordingLoaders& operator=(const RecordingLoaders&) = delete;

  // Calls whose op is one of ops, in order.
  std::vector<LoaderCall> callsOf(std::initializer_list<std::string> ops) const;

  std::vector<LoaderCall> calls;
  std::set<std::string> failing;  // names whose loads fail (sprite 0, sound -1, media slot 128)
  bool textureHasAlpha = false;   // what loadTexture reports
  bool pixelReadable = true;      // whether topLeftPixel succeeds
  uint32_t topLeftColor = 0x00332211;

  // Live objects, by slot (sprites and textures share the slot numbers).
  std::set<int32_t> sprites;
  std::set<int32_t> sounds;
  std::set<int16_t> media;
  std::set<int32_t> flats;
  int32_t streams = 0;  // open Ogg decoders

  std::vector<std::string> printed;  // every loading line, in order
  int32_t presents = 0;
  int32_t tuneReleases = 0;

  int32_t nextSprite = 1;
  int32_t nextSound = 0;
  int16_t nextMedia = 0;
  int32_t nextFlat = 1;

 private:
  Scene::Loaders previous_;
};

}  // namespace fakes
