// The scene loader: a state machine that the game frame steps once per frame while a scene load is
// pending. It keeps the variables that carry over, releases the old scene, counts and allocates the new
// scene's tables, reads its maps and event data, decides which image forms the events need, then loads
// one resource record per frame; the completion makes the flats, restores the carried variables, sets
// the colour keys and the view.
//
// The loader reaches the media layer only through Scene::loaders, a table of plain function pointers
// that the media layer fills at start-up. An entry left null is skipped silently: the record is still
// counted and its table entry holds the media layer's failure value, but no failure is raised.
#pragma once

#include <cstdint>
#include <string_view>

namespace Scene {

// ---- What the loader, the completion and the release call in the media layer.
struct Loaders {
  // Images and textures. A sprite slot of 0 means "not loaded". memoryKind 2 lets the surface live in
  // video memory, 1 keeps it in system memory for the software blitters.
  int32_t (*loadImage)(const char* name, int32_t memoryKind) = nullptr;
  // A texture sprite; alphaMode 1 takes the alpha mask file when there is one; *hasAlpha reports it.
  int32_t (*loadTexture)(const char* name, int32_t alphaMode, int32_t* hasAlpha) = nullptr;
  // Empties a sprite slot (surface, name, colour key and size) when it still holds a surface.
  void (*releaseSprite)(int32_t slot) = nullptr;

  // Wave sounds (WAV or Ogg Vorbis) with their number of copies; -1 = failed.
  int32_t (*loadSound)(const char* name, int32_t copies) = nullptr;
  // An Ogg Vorbis stream: the sound object, and the decoder in *stream; -1 = failed.
  int32_t (*loadOggStream)(const char* name, void** stream, int32_t copies) = nullptr;
  void (*releaseSound)(int32_t sound) = nullptr;
  // Closes and frees a stream's decoder.
  void (*closeOggStream)(void* stream) = nullptr;

  // Media players: a slot 0..127, or 128 when every slot is taken.
  int16_t (*openMedia)(const char* name, int32_t instances) = nullptr;
  // Applies the music volume to a slot's instances (-9999: all of them).
  void (*resetMediaVolume)(int16_t slot, int32_t instance) = nullptr;
  void (*closeMedia)(int16_t slot) = nullptr;

  // Stops and releases the current tune, when the tune library is loaded.
  void (*releaseTune)() = nullptr;

  // Direct3D flats: a flat drawing a texture sprite (0 = none), and its release.
  int32_t (*loadFlat)(int32_t textureSprite) = nullptr;
  void (*releaseFlat)(int32_t flat) = nullptr;

  // Colour keys. Colours are 0x00BBGGRR.
  void (*setColorKey)(int32_t sprite, uint32_t color) = nullptr;
  void (*setColorKeyFromPixel)(int32_t sprite) = nullptr;
  // The top-left pixel of a sprite's picture; false when it cannot be read.
  bool (*topLeftPixel)(int32_t sprite, uint32_t* color) = nullptr;
  // The texture key colour (channels 0..1), then a texture's alpha made from it.
  void (*setTextureKeyColor)(float r, float g, float b) = nullptr;
  void (*colorKeyToAlpha)(int32_t textureSprite) = nullptr;

  // The view: the back buffer's size, the 2D clip rectangle and the 3D viewport.
  void (*backBufferSize)(int32_t* width, int32_t* height) = nullptr;
  void (*setClipRect)(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
  void (*setViewport)(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;

  // The loading line in the 8 x 8 debug font, and the presentation of the back buffer.
  void (*debugPrint)(int32_t x, int32_t y, const char* text) = nullptr;
  void (*present)() = nullptr;
};
inline Loaders loaders;

// ---- What the loader calls in engine parts that are built elsewhere; null entries are skipped.
struct EngineHooks {
  // Gives every emitter entry its particle array (after the event data was read).
  void (*allocParticles)() = nullptr;
  // Frees every particle array (at the release, before the event table goes).
  void (*freeParticles)() = nullptr;
  // Reads a save file over the scene just loaded: a file name, or null for the requested save slot.
  // 1 = read, 0 = failed. Without this hook a requested read fails.
  int32_t (*readSave)(const char* name) = nullptr;
};
inline EngineHooks engineHooks;

// ---- The loader.

// Loader globals: the step (0 idle and start .. 6), the scene's record count, the records done, the
// next record index to look at and the image count found by the counting step.
struct LoaderState {
  int32_t step = 0;
  int32_t recordCount = 0;
  int32_t done = 0;
  int32_t next = 0;
  int32_t imagesFound = 0;
};
inline LoaderState loadState;

// The loading line as the loader last drew it (with sLoadIf on): "NowLoading...[done/total]" while
// records load, "Initialize...         " at the end.
struct ProgressLine {
  bool drawn = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t done = 0;
  int32_t total = 0;
  char text[32] = {};
};
inline ProgressLine progressLine;

// Puts the loader back to its start: idle, no loading line, nothing carried over.
void ResetLoader();

// One step of the load of scene Engine::sScene: 0 still loading, 1 complete, -1 the event data could
// not be read (also when the scene lists no event data file, or the scene file does not list the
// scene at all).
int32_t LoadStep();

// The game frame's part of a load: one step, then presents (still loading), or reports the event data
// failure, or completes the load. ShutDown asks the frame loop for the engine's release and shut-down.
enum class LoadFrameResult { Loading, Complete, ShutDown };
LoadFrameResult LoadFrame();

// The carry-over between scenes: the variables of events that ask for it (cDataCp) and the bodies of
// data holders, kept by the first step and put into the new scene by the completion.
void SaveCarryOver();
void RestoreCarryOver();

// The completion's colour keys and view, by the scene's colour-key word and view rectangle.
void ApplyColorKeys();
void ApplyView();

// How an audio record's name is played: Audio::Tune for ".ptcop" / ".pttune" (all lower or all upper
// case, anywhere in the name), else Audio::OggStream for ".ogg" / ".OGG", else Audio::Media.
int32_t AudioTypeOf(std::string_view name);

// The usage bits (1 first sprite, 2 second sprite, 4 texture) that draw type dDrawFn needs.
int32_t ImageUseOfDrawFn(int32_t dDrawFn);

// A file name that stays inside the game folder: not empty, not absolute, no drive, no ".." part.
bool IsPlainGameName(std::string_view name);

// The file name that the scene gives save slot n (its n-th type-800 record), or null when it gives
// none or its name would leave the game folder: the slot then uses its numbered name.
const char* SaveNameOf(int64_t slot);
// The font face name of the scene's n-th type-900 record, or null.
const char* FontNameOf(int64_t n);

// Whether a save or state file's entry count fits the scene just loaded: from 0 up to the scene's
// own count (a file saved before the event file grew), or the file is refused as unreadable. The
// scratch entry behind the scene's entries is never taken from a file.
bool AcceptsSavedEntryCount(int32_t count);

// ---- The scene's release and its Direct3D flats.

// Makes the flats of the events that draw through Direct3D (only with 3D drawing on).
void CreateFlats();
// Releases everything the current scene holds, in a fixed order; then every table is empty, the input
// state is cleared, the random generator starts again from its seed and dHalfAB is 1.
void Release();

}  // namespace Scene
