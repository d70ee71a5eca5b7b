/*
 * Replaces the scene loader table with functions that log their calls and hand out made-up
 * resource numbers instead of loading anything. The table holds plain functions, so they reach the
 * active recorder through one file-wide pointer, and a RecordingLoaders must be alive whenever
 * they run. Loading adds a number to a set and releasing removes it, so what remains in the sets
 * is what the scene code still holds. Names listed as failing make a load return its failure
 * value.
 */
#include "support/scene_loaders_fake.h"

#include <algorithm>

namespace fakes {

namespace {

// Set by the constructor and cleared by the destructor, so recorders can't be nested: once an
// inner one goes, the outer has no pointer left.
RecordingLoaders* current = nullptr;

void Record(std::string op, const char* name, int32_t arg) {
  // A null name is stored as an empty string, because a std::string can't be built from null.
  current->calls.push_back({std::move(op), name ? name : "", arg});
}
bool Fails(const char* name) { return current->failing.count(name) != 0; }

int32_t LoadImage(const char* name, int32_t kind) {
  Record("image", name, kind);
  // The call is already logged here, so failed attempts appear in calls, but no number is used up.
  if (Fails(name)) return 0;
  current->sprites.insert(current->nextSprite);
  return current->nextSprite++;
}
int32_t LoadTexture(const char* name, int32_t alphaMode, int32_t* hasAlpha) {
  Record("texture", name, alphaMode);
  if (Fails(name)) return 0;
  *hasAlpha = current->textureHasAlpha ? 1 : 0;
  // Textures share the number sequence and the set with images, which lets ReleaseSprite serve
  // both.
  current->sprites.insert(current->nextSprite);
  return current->nextSprite++;
}
void ReleaseSprite(int32_t slot) {
  Record("release-sprite", nullptr, slot);
  current->sprites.erase(slot);
}
int32_t LoadSound(const char* name, int32_t copies) {
  Record("sound", name, copies);
  // Failure is -1 for sounds, where images and textures use 0. For a stream, *stream is then left
  // untouched.
  if (Fails(name)) return -1;
  current->sounds.insert(current->nextSound);
  return current->nextSound++;
}
int32_t LoadOggStream(const char* name, void** stream, int32_t copies) {
  Record("ogg", name, copies);
  if (Fails(name)) return -1;
  *stream = new char[16];
  // The stream is counted apart from its sound number, so the caller has to both release the sound
  // and close the stream.
  ++current->streams;
  current->sounds.insert(current->nextSound);
  return current->nextSound++;
}
void ReleaseSound(int32_t sound) {
  Record("release-sound", nullptr, sound);
  current->sounds.erase(sound);
}
void CloseOggStream(void* stream) {
  Record("close-ogg", nullptr, 0);
  // The cast back to char* is needed for delete[] to match the allocation in LoadOggStream.
  delete[] static_cast<char*>(stream);
  --current->streams;
}
int16_t OpenMedia(const char* name, int32_t instances) {
  Record("media", name, instances);
  // 128 is the failure value here, so nextMedia has to stay clear of it for a test to tell the two
  // apart.
  if (Fails(name)) return 128;
  current->media.insert(current->nextMedia);
  return current->nextMedia++;
}
// Packs both numbers into one argument: slot 3, instance 2 is logged as 300002. They stay
// separable while instance is from 0 to 99999.
void ResetMediaVolume(int16_t slot, int32_t instance) { Record("volume", nullptr, slot * 100000 + instance); }
void CloseMedia(int16_t slot) {
  Record("close-media", nullptr, slot);
  current->media.erase(slot);
}
void ReleaseTune() { ++current->tuneReleases; }
int32_t LoadFlat(int32_t texture) {
  Record("flat", nullptr, texture);
  current->flats.insert(current->nextFlat);
  return current->nextFlat++;
}
void ReleaseFlat(int32_t flat) {
  Record("release-flat", nullptr, flat);
  current->flats.erase(flat);
}
void SetColorKey(int32_t sprite, uint32_t color) {
  Record("key", nullptr, sprite);
  // The argument already holds the sprite, so the colour goes into the name of the entry just
  // added, in decimal: 0xFF becomes "255".
  current->calls.back().name = std::to_string(color);
}
void SetColorKeyFromPixel(int32_t sprite) { Record("key-pixel", nullptr, sprite); }
bool TopLeftPixel(int32_t sprite, uint32_t* color) {
  Record("top-left", nullptr, sprite);
  // An unreadable pixel leaves *color as the caller had it.
  if (!current->pixelReadable) return false;
  *color = current->topLeftColor;
  return true;
}
void SetTextureKeyColor(float r, float g, float b) {
  Record("texture-key", nullptr, 0);
  // Adding 0.5 before the cast rounds to the nearest step: (1, 0.5, 0) is logged as "255,128,0".
  current->calls.back().name = std::to_string(static_cast<int>(r * 255 + 0.5f)) + "," +
                               std::to_string(static_cast<int>(g * 255 + 0.5f)) + "," +
                               std::to_string(static_cast<int>(b * 255 + 0.5f));
}
void ColorKeyToAlpha(int32_t texture) { Record("key-to-alpha", nullptr, texture); }
void BackBufferSize(int32_t* w, int32_t* h) {
  *w = 320;
  *h = 240;
}
void SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Record("clip", nullptr, 0);
  current->calls.back().name = std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                               std::to_string(y2);
}
void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Record("viewport", nullptr, 0);
  current->calls.back().name = std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                               std::to_string(y2);
}
// The position is dropped. Text goes to printed rather than calls, so it doesn't disturb checks on
// the call order.
void DebugPrint(int32_t, int32_t, const char* text) { current->printed.push_back(text); }
void Present() { ++current->presents; }

}  // namespace

// The existing table is saved before the body overwrites its entries, so the destructor can
// restore it.
RecordingLoaders::RecordingLoaders() : previous_(Scene::loaders) {
  current = this;
  Scene::Loaders& l = Scene::loaders;
  l.loadImage = LoadImage;
  l.loadTexture = LoadTexture;
  l.releaseSprite = ReleaseSprite;
  l.loadSound = LoadSound;
  l.loadOggStream = LoadOggStream;
  l.releaseSound = ReleaseSound;
  l.closeOggStream = CloseOggStream;
  l.openMedia = OpenMedia;
  l.resetMediaVolume = ResetMediaVolume;
  l.closeMedia = CloseMedia;
  l.releaseTune = ReleaseTune;
  l.loadFlat = LoadFlat;
  l.releaseFlat = ReleaseFlat;
  l.setColorKey = SetColorKey;
  l.setColorKeyFromPixel = SetColorKeyFromPixel;
  l.topLeftPixel = TopLeftPixel;
  l.setTextureKeyColor = SetTextureKeyColor;
  l.colorKeyToAlpha = ColorKeyToAlpha;
  l.backBufferSize = BackBufferSize;
  l.setClipRect = SetClipRect;
  l.setViewport = SetViewport;
  l.debugPrint = DebugPrint;
  l.present = Present;
}

RecordingLoaders::~RecordingLoaders() {
  Scene::loaders = previous_;
  current = nullptr;
}

// Results keep the order in which the calls were made, whatever the order of ops; an empty ops
// list gives none.
std::vector<LoaderCall> RecordingLoaders::callsOf(std::initializer_list<std::string> ops) const {
  std::vector<LoaderCall> out;
  for (const LoaderCall& c : calls)
    if (std::find(ops.begin(), ops.end(), c.op) != ops.end()) out.push_back(c);
  return out;
}

}  // namespace fakes
