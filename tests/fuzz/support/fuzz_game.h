// The game that the engine-driven fuzz targets play, and one run of it over the fakes of tests/support.
// A target puts its input in the game folder as one of the game's files (in place of the game's own or
// beside it); the run then starts the engine as the entry point does, loads scene 1 frame by frame as
// the loader does, and plays a game frame or a few over what was read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/fake_audio.h"
#include "support/fake_window.h"
#include "support/fakes.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// One scene, 64 x 48 pixels at 16 bits: a tile map over a PNG tileset, a BMP sprite, an emitter, an
// include placeholder for two entries of "inc.dat", a text file, a wave sound and an Ogg stream that the
// map's program plays (looping) every frame, and a program that on its first run reads "record1.dat"
// and asks for the load of save slot 0, then replays the recording every frame.
// Every file name below is one of the game's.
inline constexpr std::string_view kSceneFile = "scene.scn";
inline constexpr std::string_view kEventFile = "ev1.dat";
inline constexpr std::string_view kIncludedFile = "inc.dat";
inline constexpr std::string_view kMapFile = "map1.map";
inline constexpr std::string_view kTextFile = "text1.txt";
inline constexpr std::string_view kTilesetPicture = "tiles.png";
inline constexpr std::string_view kSpritePicture = "sprite.bmp";
inline constexpr std::string_view kWaveSound = "sound1.wav";
inline constexpr std::string_view kOggStream = "music1.ogg";
// Read by the game's program when they exist; the game itself has none.
inline constexpr std::string_view kRecordFile = "record1.dat";
inline constexpr std::string_view kSaveFile = "save0.dat";
inline constexpr std::string_view kStateFile = "tketemp.bin";

// Between the scene's event file and the included file in an input of the event data target.
inline constexpr std::string_view kIncludeMark = "--inc.dat--";

// The game in the game-data writer's description language (tools/gamebuild/README.md).
extern const std::string_view kGameDescription;

// The game's files by name, as the game-data writer and the picture writers make them.
const std::vector<std::pair<std::string, Bytes>>& GameFiles();

// The bytes of one of them.
const Bytes& GameFile(std::string_view name);

// The game's scene file with the 32-bit colour setting added.
const Bytes& SceneFile32();

// Views of fuzz input.
std::span<const uint8_t> AsBytes(const uint8_t* data, size_t size);
std::span<const uint8_t> AsBytes(std::string_view text);

// One run: a fresh engine over fresh fakes with the game's files in the game folder, and the engine
// back to a fresh one at the end.
class GameRun {
 public:
  GameRun();
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // A file of the game folder, written over the game's own of that name.
  void Put(std::string_view name, std::span<const uint8_t> bytes);

  // The entry point's start-up: the scene file and its start-up settings, the window decision, the
  // display, both start-up frames ("-reload" when reload is set). false when the engine stopped, or
  // when the settings ask for a game larger than kMaxSide on a side: its surfaces alone would take
  // the fuzzer's memory, and the display refuses no size up to 16384.
  bool StartUp(bool reload = false);

  // Game frames: `frames` frames of play, and before, between and after them the frames of every scene
  // load under way or started by a script; fewer when the engine shuts down.
  void Play(int frames);

  // `count` frames of the sound output: the playing sounds move on, so a stream's next play refills.
  void Listen(int32_t count);

  // The fakes; the window's desktop is small, so a full-screen game stays cheap to present. The sound
  // output opens, so the game's sounds load and play.
  platform::ScopedServices services;
  platform::ScopedWindow scopedWindow;
  platform::FakeAudio audio;

  static constexpr int32_t kMaxSide = 1024;
};

// A run with `sound` in place of the game's sound file of that name: the scene loaded, a frame played
// with the sounds playing, three quarters of a second of output, and a second frame, whose play of the
// stream refills it.
void PlayWithSound(std::string_view name, std::span<const uint8_t> sound);

// Two runs with `picture` in place of the game's picture of that name, the game at 16 bits and then
// at 32: loaded, colour-keyed and drawn in a frame.
void PlayWithPicture(std::string_view name, std::span<const uint8_t> picture);

}  // namespace fuzz
