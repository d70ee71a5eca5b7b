// The two operations that bracket a scene's life: the flats made when its load completes, and the
// release at the start of the next load and at shut-down.
#include <iterator>

#include "core/event_table.h"
#include "core/globals.h"
#include "core/random.h"
#include "core/scene_loader.h"
#include "core/scene_tables.h"

namespace Scene {

namespace {

int32_t FlatOf(int32_t textureSprite) { return loaders.loadFlat ? loaders.loadFlat(textureSprite) : 0; }

int32_t TextureOfImage(int64_t image) {
  const ImageFlatRecord* t = ImageFlat(image);
  return t ? t->texture : 0;
}

void ReleaseSprite(int32_t slot) {
  if (slot != 0 && loaders.releaseSprite) loaders.releaseSprite(slot);
}

void ClearInputState() {
  Engine::lastInputBits = 0;
  Engine::sKArwU = Engine::sKArwR = Engine::sKArwD = Engine::sKArwL = 0;
  Engine::sKeySp = Engine::sKeySh = Engine::sKey_Z = Engine::sKey_X = Engine::sKey_C = 0;
  for (Engine::PadRecord& p : Engine::PadTable) {
    p.X = 0;
    p.Y = 0;
    for (int32_t& b : p.buttons) b = 0;
  }
}

}  // namespace

void CreateFlats() {
  EventFlatTable.clear();
  if (Engine::s3DFlg == 0 || Event::EventTable == nullptr) return;
  EventFlatTable.assign(Event::eventCount, 0);
  for (int32_t k = 0; k < Event::eventCount; ++k) {
    const EventEntry& e = Event::EventTable[k];
    const ObjectRecord& o = e.body.obj;
    const int32_t fn = o.dDrawFn;
    int32_t texture = 0;
    if (e.EventKind == Event::Kind::Sprite && (fn == 27 || fn == 28 || fn == 35 || fn == 36 || (fn >= 41 && fn <= 48))) {
      texture = TextureOfImage(o.dBMPID);
    } else if (e.EventKind == Event::Kind::TileMap && (fn == 4 || fn == 5)) {
      if (const TileMap* map = MapAt(o.b[0])) texture = TextureOfImage(map->tileset);
    }
    // Without a texture there is nothing for a flat to draw: the draw types then find no flat.
    if (texture != 0) EventFlatTable[k] = FlatOf(texture);
  }
}

void Release() {
  // 1. The events' flats.
  for (int32_t flat : EventFlatTable)
    if (flat != 0 && loaders.releaseFlat) loaders.releaseFlat(flat);
  EventFlatTable.clear();
  EventFlatTable.shrink_to_fit();

  // 2. The image textures, 3. both sprites of every image.
  for (const ImageFlatRecord& t : ImageFlatTable) ReleaseSprite(t.texture);
  ImageFlatTable.clear();
  ImageFlatTable.shrink_to_fit();
  for (int32_t sprite : ImageTable) ReleaseSprite(sprite);
  ImageTable.clear();
  ImageTable.shrink_to_fit();
  imageCount = 0;

  // 4. Audio entries: media players, Ogg streams with their sound objects; tunes hold nothing.
  for (AudioEntry& a : AudioTable) {
    if (a.type == Audio::Media && a.mediaSlot >= 0 && a.mediaSlot < kNoMediaSlot) {
      if (loaders.closeMedia) loaders.closeMedia(a.mediaSlot);
    } else if (a.type == Audio::OggStream) {
      if (a.stream != nullptr && loaders.closeOggStream) loaders.closeOggStream(a.stream);
      a.stream = nullptr;
      if (a.streamSound >= 0 && loaders.releaseSound) loaders.releaseSound(a.streamSound);
    }
  }
  AudioTable.clear();
  AudioTable.shrink_to_fit();
  audioCount = 0;

  // 5. Wave sounds.
  for (int32_t sound : SoundTable)
    if (sound >= 0 && loaders.releaseSound) loaders.releaseSound(sound);
  SoundTable.clear();
  SoundTable.shrink_to_fit();
  soundCount = 0;

  // 6. Maps with their cells.
  MapTable.clear();
  MapTable.shrink_to_fit();
  mapCount = 0;

  // 7. The emitters' particles, then the event table.
  if (Event::EventTable != nullptr && engineHooks.freeParticles) engineHooks.freeParticles();
  Event::ReleaseTable();

  // 8. Texts and the name lists.
  TextTable.clear();
  TextTable.shrink_to_fit();
  textCount = 0;
  SaveNameList.clear();
  SaveNameList.shrink_to_fit();
  saveNameCount = 0;
  FontNameList.clear();
  FontNameList.shrink_to_fit();
  fontNameCount = 0;

  // 9. The current tune.
  if (loaders.releaseTune) loaders.releaseTune();

  // 10. Input held over from the old scene would fire in the new one.
  ClearInputState();

  // 11. Every scene starts the random sequence again from the same seed.
  Random::Seed(static_cast<uint32_t>(Random::randomSeed));
  Engine::dHalfAB = 1;
}

}  // namespace Scene
