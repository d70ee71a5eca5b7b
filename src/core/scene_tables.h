// The per-scene resource tables: filled by the scene loader, emptied by the scene release. Indices
// come from event data and scripts, so every lookup goes through the accessors at the bottom, which
// answer "nothing" outside what has been loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/map_file.h"

namespace Scene {

// The texture made from a type-110 image, and where the image came from.
struct ImageFlatRecord {
  int32_t texture = 0;      // sprite slot of the texture, 0 = none
  int32_t hasAlpha = 0;     // as the texture loader reported it
  int32_t recordIndex = 0;  // the image's record in SceneResourceTable
};

// Audio entry types.
namespace Audio {
inline constexpr int32_t Media = 1;   // a media file played by a media player
inline constexpr int32_t Tune = 2;    // a tune, loaded when it is played
inline constexpr int32_t OggStream = 3;
}  // namespace Audio

// A media player slot that holds nothing (every slot taken, or no player loaded it).
inline constexpr int16_t kNoMediaSlot = 128;

struct AudioEntry {
  int16_t mediaSlot = kNoMediaSlot;  // type 1
  int32_t type = 0;
  char fileName[128] = {};           // as the record gives it, zero-terminated
  int32_t streamSound = 0;           // type 3: the stream's sound object
  void* stream = nullptr;            // type 3: the stream's decoder, owned by the sound layer
};

// Image i = the i-th image record of the scene: ImageTable[i] is its first sprite (DirectDraw copies),
// ImageTable[imageSlots + i] its second (system memory, for the software blitters); imageSlots is the
// scene's image count, so both halves exist from the count step on. 0 = not loaded.
inline std::vector<int32_t> ImageTable;
inline std::vector<ImageFlatRecord> ImageFlatTable;
inline int32_t imageCount = 0;  // images loaded so far; all of them once the load is complete

inline std::vector<int32_t> SoundTable;  // sound object of each wave sound, -1 = failed
inline int32_t soundCount = 0;

inline std::vector<AudioEntry> AudioTable;
inline int32_t audioCount = 0;

inline std::vector<std::unique_ptr<TileMap>> MapTable;  // a tile-map event's b0 indexes it
inline int32_t mapCount = 0;

inline std::vector<std::string> TextTable;  // string n of the scene's text file
inline int32_t textCount = 0;

// Indices into SceneResourceTable of the scene's type-800 and type-900 records.
inline std::vector<int32_t> SaveNameList;
inline int32_t saveNameCount = 0;
inline std::vector<int32_t> FontNameList;
inline int32_t fontNameCount = 0;

// Per entry of the event table, the Direct3D flat made for it (0 = none); empty unless 3D drawing
// is on.
inline std::vector<int32_t> EventFlatTable;

// ---- Checked lookups.

// The first or second sprite of image i, 0 when i is not a loaded image.
inline int32_t ImageSprite(int64_t i) {
  return (i >= 0 && i < imageCount) ? ImageTable[i] : 0;
}
inline int32_t ImageSecondSprite(int64_t i) {
  const int64_t half = static_cast<int64_t>(ImageTable.size()) / 2;
  return (i >= 0 && i < imageCount) ? ImageTable[half + i] : 0;
}
inline ImageFlatRecord* ImageFlat(int64_t i) {
  return (i >= 0 && i < imageCount) ? &ImageFlatTable[i] : nullptr;
}
// Sound object n, -1 when n is not a sound of the scene.
inline int32_t Sound(int64_t n) { return (n >= 0 && n < soundCount) ? SoundTable[n] : -1; }
inline AudioEntry* AudioAt(int64_t n) { return (n >= 0 && n < audioCount) ? &AudioTable[n] : nullptr; }
inline TileMap* MapAt(int64_t n) { return (n >= 0 && n < mapCount) ? MapTable[n].get() : nullptr; }
// String n as zero-terminated text, null when the scene has no such string.
inline const char* TextAt(int64_t n) {
  return (n >= 0 && n < textCount) ? TextTable[n].c_str() : nullptr;
}
inline int32_t EventFlat(int64_t entry) {
  return (entry >= 0 && entry < static_cast<int64_t>(EventFlatTable.size())) ? EventFlatTable[entry] : 0;
}

}  // namespace Scene
