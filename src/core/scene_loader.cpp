/*
 * Drives one scene load across many frames: LoadFrame calls LoadStep once per frame, and loadState
 * remembers where the last call stopped. Sizes come before contents: the counting pass fixes the
 * table lengths, and later passes walk the same records in the same order, so the n-th image,
 * sound or audio record fills entry n. Event data has to be read before any image, because its
 * draw types decide, through imageUsage, what an image record loads. Carried variables leave the
 * old event table before its release and enter the new one only at completion.
 */
#include "core/scene_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/event_file.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/map_file.h"
#include "core/messages.h"
#include "core/scene_file.h"
#include "core/scene_tables.h"
#include "core/text_file.h"
#include "platform/encoding.h"

namespace Scene {

namespace {

// Separate bits, so the needs of several events sharing an image add up: 1 | 4 = 5 asks for the
// first sprite and the texture.
constexpr int32_t kUseFirst = 1;
constexpr int32_t kUseSecond = 2;
constexpr int32_t kUseTexture = 4;

// Loader work table: per image of the scene, the sprite forms its events need. Lives from the usage
// marking to the end of the load.
std::vector<int32_t> imageUsage;

// The carry-over between the first step and the completion of one load.
struct CarrySlot {
  // The arrays below mean something only when this is true. A slot's position in carrySlots is the
  // entry's index in the old event table.
  bool kept = false;
  float f[12];
  int32_t b[64];
  int32_t i[64];
  int32_t l[32];
};
std::vector<CarrySlot> carrySlots;
std::vector<std::pair<int32_t, EventBody>> carryHolders;

bool IsDataHolder(const EventEntry& e) {
  return e.EventKind == Event::Kind::DataHolder && e.EventState == Event::State::DataHolder;
}
bool IsEmitter(const EventEntry& e) {
  return e.EventKind == Event::Kind::Emitter || e.EventKind == Event::Kind::EmitterPaused;
}

// progressLine is filled even when no debugPrint is set. With a game height of 480 the line stands
// at y = 467.
void DrawProgress(const char* text, int32_t done, int32_t total) {
  progressLine.drawn = true;
  progressLine.x = 4;
  progressLine.y = Engine::gameHeight - 13;
  progressLine.done = done;
  progressLine.total = total;
  std::snprintf(progressLine.text, sizeof progressLine.text, "%s", text);
  if (loaders.debugPrint) loaders.debugPrint(progressLine.x, progressLine.y, progressLine.text);
}

void FreeUsage() {
  imageUsage.clear();
  imageUsage.shrink_to_fit();
}

// Step 1's "every table pointer and count := none and 0".
void EmptyTables() {
  ImageTable.clear();
  ImageFlatTable.clear();
  // The image, sound, audio and name counts double as the next free position while records load,
  // so they have to start at 0.
  imageCount = 0;
  SoundTable.clear();
  soundCount = 0;
  AudioTable.clear();
  audioCount = 0;
  MapTable.clear();
  mapCount = 0;
  TextTable.clear();
  textCount = 0;
  SaveNameList.clear();
  saveNameCount = 0;
  FontNameList.clear();
  fontNameCount = 0;
  EventFlatTable.clear();
}

// The counting, reading and loading passes all ask here, so Engine::sScene must stay the same
// throughout a load, or the table sizes no longer fit the records found.
bool InScene(const SceneResource& r) { return r.scene == Engine::sScene; }

// Step 2: count the scene's records by type and size its tables.
void CountAndAllocate() {
  int32_t records = 0, images = 0, sounds = 0, audio = 0, maps = 0, saveNames = 0, fontNames = 0;
  for (const SceneResource& r : SceneResourceTable) {
    if (!InScene(r)) continue;
    ++records;
    switch (r.type) {
      case ResourceType::Image:
      case ResourceType::TextureImage: ++images; break;
      case ResourceType::WaveSound: ++sounds; break;
      case ResourceType::Audio: ++audio; break;
      case ResourceType::Map: ++maps; break;
      case ResourceType::SaveName: ++saveNames; break;
      case ResourceType::FontName: ++fontNames; break;
      default: break;
    }
  }
  loadState.recordCount = records;
  loadState.imagesFound = images;
  // First sprites fill the lower half and second sprites the upper half: with 3 images, image 1
  // owns entries 1 and 4.
  ImageTable.assign(2 * static_cast<size_t>(images), 0);
  ImageFlatTable.assign(images, ImageFlatRecord{});
  imageUsage.assign(images, 0);
  SoundTable.assign(sounds, 0);
  AudioTable.assign(audio, AudioEntry{});
  // Only reserved, because maps are appended as they are read and mapCount follows the table's
  // size.
  MapTable.reserve(maps);
  SaveNameList.assign(saveNames, 0);
  FontNameList.assign(fontNames, 0);
}

// Step 3: the maps and the event data, in record order. True when the scene's event data was read.
bool ReadMapsAndEvents() {
  bool listed = false;
  bool failed = false;
  for (const SceneResource& r : SceneResourceTable) {
    if (!InScene(r)) continue;
    if (r.type == ResourceType::Map) {
      MapTable.push_back(ReadMapFile(ResourceName(r)));
      mapCount = static_cast<int32_t>(MapTable.size());
    } else if (r.type == ResourceType::EventData) {
      listed = true;
      // A missing map or text has already raised the quit flag; only this read's own failure may
      // count as an event data failure, so the flag is watched around it alone.
      const int32_t quitBefore = Engine::quitRequest;
      Engine::quitRequest = 0;
      ReadEventFile(ResourceName(r));
      // Includes are expanded only after a read that raised no quit. The failed flag is never
      // taken back, so one bad event data record fails the load even when a later one reads well.
      if (Engine::quitRequest == 0) ExpandIncludes();
      if (Engine::quitRequest != 0) failed = true;
      // Brings back a quit raised before this record without losing one raised by it.
      Engine::quitRequest |= quitBefore;
    }
  }
  return listed && !failed && Event::EventTable != nullptr;
}

void MarkImage(int64_t image, int32_t bits) {
  // Image numbers come from event data, so one outside the scene's images is ignored.
  if (image >= 0 && image < static_cast<int64_t>(imageUsage.size())) imageUsage[image] |= bits;
}

// Step 4: the sprite forms that the scene's events draw with.
void MarkImageUsage() {
  for (int32_t k = 0; k < Event::eventCount; ++k) {
    const EventEntry& e = Event::EventTable[k];
    const ObjectRecord& o = e.body.obj;
    if (e.EventKind == Event::Kind::Sprite) {
      MarkImage(o.dBMPID, ImageUseOfDrawFn(o.dDrawFn));
    } else if (e.EventKind == Event::Kind::TileMap) {
      // The map number is in b[0], so marking has to wait until the maps are read.
      const TileMap* map = MapAt(o.b[0]);
      if (map == nullptr) continue;
      const bool flat = (o.dDrawFn == 4 || o.dDrawFn == 5) && Engine::s3DFlg != 0;
      MarkImage(map->tileset, flat ? kUseTexture : kUseFirst);
    }
  }
}

// The next record of the scene from the next record index; -1 when none is left.
int32_t NextSceneRecord() {
  // The scene's records need not be adjacent: with records at 10 and 14 and next = 11, this passes
  // over 11 to 13 and returns 14.
  for (int32_t k = std::max(loadState.next, 0); k <= sceneResourceLast; ++k)
    if (InScene(SceneResourceTable[k])) return k;
  return -1;
}

void LoadImageRecord(const SceneResource& r, int32_t index) {
  const int32_t i = imageCount;
  if (i >= loadState.imagesFound) return;
  const int32_t n = loadState.imagesFound;
  const int32_t use = imageUsage[i];
  // A texture needs all of these at once. A type-110 image with usage 7 but 3D drawing off gets
  // its two sprites, both of memory kind 1, and no texture.
  if (r.type == ResourceType::TextureImage && (use & kUseTexture) && Engine::s3DFlg != 0 && loaders.loadTexture)
    ImageFlatTable[i].texture = loaders.loadTexture(r.name, 1, &ImageFlatTable[i].hasAlpha);
  // The first sprite of a plain image may live in video memory; a texture image's sprites, like every
  // second sprite, stay in system memory.
  const int32_t firstKind = r.type == ResourceType::Image ? 2 : 1;
  if ((use & kUseFirst) && loaders.loadImage) ImageTable[i] = loaders.loadImage(r.name, firstKind);
  if ((use & kUseSecond) && loaders.loadImage) ImageTable[n + i] = loaders.loadImage(r.name, 1);
  ImageFlatTable[i].recordIndex = index;
  // Advances even when no form was loaded, so later images keep the numbers that events use in
  // dBMPID.
  imageCount = i + 1;
}

void LoadSoundRecord(const SceneResource& r) {
  if (soundCount >= static_cast<int32_t>(SoundTable.size())) return;
  int32_t sound = -1;
  if (loaders.loadSound) {
    // A failed sound raises the quit flag but does not stop the load; LoadFrame acts on the flag
    // at completion. Without a loader the entry is -1 and no quit is raised.
    sound = loaders.loadSound(r.name, 1);
    if (sound == -1) Engine::quitRequest = 1;
  }
  SoundTable[soundCount++] = sound;
}

void LoadAudioRecord(const SceneResource& r) {
  if (audioCount >= static_cast<int32_t>(AudioTable.size())) return;
  AudioEntry& a = AudioTable[audioCount];
  std::memcpy(a.fileName, r.name, sizeof a.fileName);
  a.fileName[sizeof a.fileName - 1] = 0;
  // The type decides what is opened: a tune opens nothing here and keeps only its name and type. A
  // stream that fails leaves -1 without raising the quit flag, unlike a wave sound.
  a.type = AudioTypeOf(ResourceName(r));
  if (a.type == Audio::OggStream) {
    a.streamSound = loaders.loadOggStream ? loaders.loadOggStream(r.name, &a.stream, 1) : -1;
  } else if (a.type == Audio::Media) {
    if (loaders.openMedia) {
      a.mediaSlot = loaders.openMedia(r.name, 1);
      if (loaders.resetMediaVolume) loaders.resetMediaVolume(a.mediaSlot, -9999);
    }
  }
  ++audioCount;
}

// Step 5: one record of the scene.
void LoadNextRecord() {
  const int32_t index = NextSceneRecord();
  if (index < 0) {
    // Cannot happen while fewer records than counted are done; ends the load rather than spin.
    loadState.done = loadState.recordCount;
    loadState.step = 6;
    return;
  }
  loadState.next = index + 1;
  if (Engine::sLoadIf != 0) {
    char text[32];
    // Shows the records finished before this one, so 5 records run from [0/5] to [4/5].
    std::snprintf(text, sizeof text, "NowLoading...[%d/%d]", loadState.done, loadState.recordCount);
    DrawProgress(text, loadState.done, loadState.recordCount);
  }
  const SceneResource& r = SceneResourceTable[index];
  switch (r.type) {
    case ResourceType::Image:
    case ResourceType::TextureImage: LoadImageRecord(r, index); break;
    case ResourceType::WaveSound: LoadSoundRecord(r); break;
    case ResourceType::Audio: LoadAudioRecord(r); break;
    case ResourceType::Text: ReadTextFile(ResourceName(r)); break;
    // A refused name is stored as -1 instead of being dropped, so later save slots keep their
    // numbers.
    case ResourceType::SaveName:
      if (saveNameCount < static_cast<int32_t>(SaveNameList.size()))
        SaveNameList[saveNameCount++] = IsPlainGameName(ResourceName(r)) ? index : -1;
      break;
    case ResourceType::FontName:
      if (fontNameCount < static_cast<int32_t>(FontNameList.size())) FontNameList[fontNameCount++] = index;
      break;
    // Map and event data records were read in step 3 and pass through here with nothing to do, but
    // they were counted, so they must also raise done.
    default: break;
  }
  ++loadState.done;
  if (loadState.done >= loadState.recordCount) loadState.step = 6;
}

// Sprite slot of a colour-key pass target, skipping slots that were never loaded.
void KeySprite(int32_t sprite, uint32_t color) {
  if (sprite != 0 && loaders.setColorKey) loaders.setColorKey(sprite, color);
}

}  // namespace

// Unlisted draw types get both sprites. The types that return the texture bit are the sprite types
// for which CreateFlats looks up a texture: 27, 28, 35, 36 and 41 to 48. Change both lists
// together, since a type missing here may find no texture and so get no flat.
int32_t ImageUseOfDrawFn(int32_t dDrawFn) {
  switch (dDrawFn) {
    case 0: case 1: case 8: case 10: case 11: case 12: case 13: case 14: case 15:
    case 22: case 24: case 31: case 32: case 38: case 39:
      return kUseFirst;
    case 27: case 28:
      return kUseFirst | kUseSecond | kUseTexture;
    case 35: case 36: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48:
      return kUseTexture;
    case 37: case 40:
      return 0;
    default:
      return kUseFirst | kUseSecond;
  }
}

// The tune endings are tested first, so "a.ogg.ptcop" is a tune. Mixed case matches nothing:
// "a.Ogg" is played as media.
int32_t AudioTypeOf(std::string_view name) {
  auto has = [name](std::string_view part) { return name.find(part) != std::string_view::npos; };
  if (has(".ptcop") || has(".pttune") || has(".PTCOP") || has(".PTTUNE")) return Audio::Tune;
  if (has(".ogg") || has(".OGG")) return Audio::OggStream;
  return Audio::Media;
}

bool IsPlainGameName(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  size_t partStart = 0;
  for (size_t k = 0; k <= name.size();) {
    // One imagined '/' past the end closes the last part, so "a\.." is refused like "..\a", while
    // "a..b" passes. A lead byte at the very end jumps past this check, which is harmless because
    // a part holding it cannot equal "..".
    const uint8_t c = k < name.size() ? static_cast<uint8_t>(name[k]) : '/';
    if (k < name.size() && platform::isSjisLeadByte(c)) {
      k += 2;  // the trail byte may be 0x5C, which is no separator here
      continue;
    }
    if (c == ':') return false;
    if (c == '/' || c == '\\') {
      if (name.substr(partStart, k - partStart) == "..") return false;
      partStart = k + 1;
    }
    ++k;
  }
  return true;
}

const char* SaveNameOf(int64_t slot) {
  if (slot < 0 || slot >= saveNameCount) return nullptr;
  // A refused name was stored as -1, for which Resource returns null. The pointer leads into
  // SceneResourceTable and lasts only as long as that table.
  const SceneResource* r = Resource(SaveNameList[slot]);
  return r ? r->name : nullptr;
}

const char* FontNameOf(int64_t n) {
  if (n < 0 || n >= fontNameCount) return nullptr;
  const SceneResource* r = Resource(FontNameList[n]);
  return r ? r->name : nullptr;
}

// With 50 entries, 0 to 50 are accepted and 51 is refused; without an event table even 0 is
// refused.
bool AcceptsSavedEntryCount(int32_t count) {
  return Event::EventTable != nullptr && count >= 0 && count <= Event::eventCount;
}

// Has to run before Release, which drops the event table read here. Starting from empty lists also
// discards what a failed load left behind.
void SaveCarryOver() {
  carrySlots.clear();
  carryHolders.clear();
  if (Event::EventTable == nullptr) return;
  carrySlots.resize(Event::eventCount);
  for (int32_t k = 0; k < Event::eventCount; ++k) {
    const EventEntry& e = Event::EventTable[k];
    const ObjectRecord& o = e.body.obj;
    if (e.EventState > Event::State::ProcessedAbove && !IsEmitter(e) && o.cDataCp != 0) {
      CarrySlot& s = carrySlots[k];
      s.kept = true;
      // Sizes come from the slot's arrays, so those must match the arrays of ObjectRecord.
      std::memcpy(s.f, o.f, sizeof s.f);
      std::memcpy(s.b, o.b, sizeof s.b);
      std::memcpy(s.i, o.i, sizeof s.i);
      std::memcpy(s.l, o.l, sizeof s.l);
    }
    if (IsDataHolder(e)) carryHolders.emplace_back(k, e.body);
  }
}

// Entries are matched by index alone: variables of old entry 7 go to new entry 7, whatever event
// that is, if its state and kind allow it. The new entry's own cDataCp is not asked.
void RestoreCarryOver() {
  // With 120 old and 80 new entries, the variables of the last 40 are dropped.
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(carrySlots.size()), Event::eventCount);
  for (int32_t j = 0; j < n && Event::EventTable != nullptr; ++j) {
    EventEntry& e = Event::EventTable[j];
    const CarrySlot& s = carrySlots[j];
    if (!s.kept || e.EventState < Event::State::Stopped || IsEmitter(e)) continue;
    ObjectRecord& o = e.body.obj;
    std::memcpy(o.f, s.f, sizeof s.f);
    std::memcpy(o.b, s.b, sizeof s.b);
    std::memcpy(o.i, s.i, sizeof s.i);
    std::memcpy(o.l, s.l, sizeof s.l);
  }
  carrySlots.clear();
  carrySlots.shrink_to_fit();
  for (const auto& [index, body] : carryHolders) {
    EventEntry* e = Event::At(index);
    // The bound keeps a body out of the scratch entry behind the scene's own entries. Holders come
    // second, so a whole body overrides variables restored above at the same index.
    if (e != nullptr && index < Event::eventCount && e->EventKind == Event::Kind::DataHolder) e->body = body;
  }
  carryHolders.clear();
  carryHolders.shrink_to_fit();
}

// Mode 0 keys on colour 0, mode 1 on a picture's own pixel and mode 2 on the scene's colour; other
// modes change nothing. Needs the sprites and textures already loaded.
void ApplyColorKeys() {
  const SceneViewRecord& v = Event::SceneView;
  // The first component goes into the lowest byte: 255, 128, 0 gives 0x000080FF.
  const uint32_t k = static_cast<uint32_t>(v.colorKeyRGB[0]) | static_cast<uint32_t>(v.colorKeyRGB[1]) << 8 |
                     static_cast<uint32_t>(v.colorKeyRGB[2]) << 16;
  const int32_t mode = v.colorKeyMode;
  if (mode != 0 && mode != 1 && mode != 2) return;

  for (int32_t sprite : ImageTable) {
    if (sprite == 0) continue;
    if (mode == 1) {
      if (loaders.setColorKeyFromPixel) loaders.setColorKeyFromPixel(sprite);
    } else {
      KeySprite(sprite, mode == 0 ? 0 : k);
    }
  }
  // The work sprite has no pixel case: in mode 1 it takes the scene's colour, as in mode 2.
  KeySprite(Engine::workSprite, mode == 0 ? 0 : k);

  for (size_t i = 0; i < ImageFlatTable.size(); ++i) {
    const ImageFlatRecord& t = ImageFlatTable[i];
    // A texture that already has alpha keeps it.
    if (t.texture == 0 || t.hasAlpha != 0) continue;
    uint32_t key = mode == 2 ? k : 0;
    if (mode == 1) {
      // Index i falls in the lower half of ImageTable, the image's first sprite. If the events did
      // not need that sprite, there is no pixel to read and the key becomes 0.
      const int32_t first = i < ImageTable.size() ? ImageTable[i] : 0;
      if (first == 0 || !loaders.topLeftPixel || !loaders.topLeftPixel(first, &key)) key = 0;
    }
    // The key colour is set before each conversion because colorKeyToAlpha takes only the texture.
    if (loaders.setTextureKeyColor)
      loaders.setTextureKeyColor((key & 0xFF) / 255.0f, (key >> 8 & 0xFF) / 255.0f, (key >> 16 & 0xFF) / 255.0f);
    if (loaders.colorKeyToAlpha) loaders.colorKeyToAlpha(t.texture);
  }
}

// The clip rectangle is cut to the back buffer, or to the game size if that is unavailable: x from
// -20 to 700 on a width of 640 becomes 0 to 640. The 3D viewport gets the uncut values.
void ApplyView() {
  const SceneViewRecord& v = Event::SceneView;
  int32_t w = Engine::gameWidth, h = Engine::gameHeight;
  if (loaders.backBufferSize) loaders.backBufferSize(&w, &h);
  if (loaders.setClipRect)
    loaders.setClipRect(std::max(v.viewX1, 0), std::max(v.viewY1, 0), std::min(v.viewX2, w), std::min(v.viewY2, h));
  if (Engine::s3DFlg != 0 && loaders.setViewport) loaders.setViewport(v.viewX1, v.viewY1, v.viewX2, v.viewY2);
}

// Assigning new vectors drops the carried data; the scene's own tables are not touched.
void ResetLoader() {
  loadState = LoaderState{};
  progressLine = ProgressLine{};
  FreeUsage();
  carrySlots = std::vector<CarrySlot>{};
  carryHolders = std::vector<std::pair<int32_t, EventBody>>{};
}

// A load of N records takes N + 3 calls: one for steps 0 to 2, one for step 3, N for the records,
// with step 4 sharing the first of them, and one for step 6. Five records take 8 calls.
int32_t LoadStep() {
  switch (loadState.step) {
    case 0:
      SaveCarryOver();
      [[fallthrough]];
    case 1:
      // Must come before the tables are emptied and resized, since they hold the only handles by
      // which the old scene's sprites, sounds and streams can be released.
      Release();
      EmptyTables();
      loadState.done = 0;
      loadState.recordCount = 0;
      loadState.next = 0;
      [[fallthrough]];
    case 2:
      CountAndAllocate();
      loadState.step = 3;
      return 0;
    case 3: {
      const bool read = ReadMapsAndEvents();
      loadState.step = 4;
      if (!read) {
        // The load ends here; the next load starts from its first step again.
        FreeUsage();
        loadState.step = 0;
        return -1;
      }
      // Only after a successful read, because the particle arrays belong to entries of the new
      // event table.
      if (engineHooks.allocParticles) engineHooks.allocParticles();
      return 0;
    }
    case 4:
      MarkImageUsage();
      loadState.step = 5;
      [[fallthrough]];
    case 5:
      LoadNextRecord();
      return 0;
    case 6:
    default:
      FreeUsage();
      if (Engine::sLoadIf != 0) {
        DrawProgress("Initialize...         ", loadState.done, loadState.recordCount);
        if (loaders.present) loaders.present();
      }
      loadState.step = 0;
      return 1;
  }
}

// engineBusy is set on entry and cleared only on Complete, so it stays 1 between loading frames
// and on the way to shut-down.
LoadFrameResult LoadFrame() {
  Engine::engineBusy = 1;
  const int32_t result = LoadStep();
  if (result == 0) {
    if (loaders.present) loaders.present();
    return LoadFrameResult::Loading;
  }
  if (result < 0) {
    Engine::sceneLoadPending = 0;
    char text[256];
    std::snprintf(text, sizeof text, "Scene #%d のイベントファイルの呼び出しに失敗しました。\nアプリケーションを終了します。",
                  Engine::sScene);
    App::ShowWarning(text);
    return LoadFrameResult::ShutDown;
  }

  // Flats come before the carry-over because a tile map's flat is chosen by b[0], which the
  // carry-over may overwrite with a map whose texture was never asked for. A save file is read
  // last, over the restored variables.
  CreateFlats();
  RestoreCarryOver();
  ApplyColorKeys();
  ApplyView();
  // A pending reload goes first; loadRequest is looked at only when there is none.
  if (Engine::reloadPending != 0) {
    Engine::reloadPending = 0;
    if (!engineHooks.readSave || engineHooks.readSave("tketemp.bin") == 0) {
      App::ShowWarning("一時退避データの読込みに失敗しました。\nアプリケーションを終了します。");
      Engine::quitRequest = 1;
    }
  } else if (Engine::loadRequest != 0) {
    if (!engineHooks.readSave || engineHooks.readSave(nullptr) == 0) {
      App::ShowWarning("データの読込みに失敗しました。\nアプリケーションを終了します。");
      Engine::quitRequest = 1;
    }
    Engine::loadRequest = 0;
  }
  Engine::sceneLoadPending = 0;
  // Quit flags raised along the way, such as by a failed sound or save read, take effect here.
  if (Engine::quitRequest != 0) return LoadFrameResult::ShutDown;
  Engine::engineBusy = 0;
  return LoadFrameResult::Complete;
}

}  // namespace Scene
