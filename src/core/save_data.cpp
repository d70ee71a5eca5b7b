#include "core/save_data.h"

#include <cstring>
#include <optional>

#include "core/dispatch.h"
#include "core/event_record.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/particle_store.h"
#include "core/scene_loader.h"
#include "core/scene_tables.h"
#include "platform/files.h"
#include "platform/services.h"

namespace SaveData {

namespace {

bool IsEmitterEntry(const EventEntry& e) {
  return e.EventKind == Event::Kind::Emitter || e.EventKind == Event::Kind::EmitterPaused;
}

void Put(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}
void PutInt(std::vector<uint8_t>& out, int32_t v) { Put(out, &v, sizeof v); }

// Takes n bytes at pos when the file still holds them.
bool Take(std::span<const uint8_t> file, size_t& pos, void* to, size_t n) {
  if (n > file.size() - pos) return false;
  std::memcpy(to, file.data() + pos, n);
  pos += n;
  return true;
}

std::string NameOf(const char* name) { return name ? std::string(name) : SlotFileName(saveSlot); }

}  // namespace

std::string SlotFileName(int32_t slot) {
  if (const char* saved = Scene::SaveNameOf(slot)) return saved;
  return "save" + std::to_string(slot) + ".dat";
}

int32_t WriteParticleBlocks(std::vector<uint8_t>& out) {
  for (int32_t i = 0; i < Event::eventCount; ++i) {
    if (!IsEmitterEntry(Event::EventTable[i])) continue;
    // The block's count is the size of the array as it was made: a script may have written another
    // capacity into the record since, and the file must hold as many particles as it says.
    const Event::ParticleArrays& arrays = Event::ParticlesOf(i);
    out.push_back('S');
    out.push_back('P');
    PutInt(out, i);
    PutInt(out, arrays.capacity);
    if (arrays.capacity > 0) Put(out, arrays.Slot(0), kParticleSize * static_cast<size_t>(arrays.capacity));
  }
  return 0;
}

int32_t WriteMapBlock(std::vector<uint8_t>& out) {
  out.push_back('S');
  out.push_back('M');
  for (int32_t i = 0; i < Scene::mapCount; ++i) {
    const TileMap* map = Scene::MapAt(i);
    const MapHeader h = map ? map->Header() : MapHeader{};
    Put(out, &h, sizeof h);
    if (map && map->CellCount() > 0) Put(out, map->cells.get(), static_cast<size_t>(map->CellCount()));
  }
  return 0;
}

int32_t Write(const char* name) {
  platform::Files* files = platform::services().files;
  if (files == nullptr || Event::EventTable == nullptr) return 0;
  std::vector<uint8_t> out;
  out.reserve(kEntriesOffset + kEntrySize * static_cast<size_t>(Event::eventCount) + kViewSize + 2);
  PutInt(out, Engine::sScene);
  Put(out, Engine::GlobalVars, sizeof Engine::GlobalVars);
  const EventTableHeader header{Event::eventCount, Event::topCount,   Event::reserved1,
                                Event::reserved2,  Event::childFirst, Event::childCount};
  Put(out, &header, sizeof header);
  Put(out, Event::EventTable, kEntrySize * static_cast<size_t>(Event::eventCount));
  Put(out, &Event::SceneView, sizeof Event::SceneView);
  if (WriteParticleBlocks(out) != 0 || WriteMapBlock(out) != 0) return 0;
  return files->replace(NameOf(name), out) ? 1 : 0;
}

int32_t ReadParticleBlock(std::span<const uint8_t> file, size_t& pos) {
  int32_t index = 0;
  int32_t capacity = 0;
  if (!Take(file, pos, &index, 4) || !Take(file, pos, &capacity, 4)) return -1;
  if (capacity < 0) return -1;  // no block can hold a negative count of particles
  const size_t bytes = kParticleSize * static_cast<size_t>(capacity);
  if (bytes > file.size() - pos) return -1;
  const size_t at = pos;
  pos += bytes;

  const EventEntry* e = Event::At(index);
  if (e == nullptr || index >= Event::eventCount || !IsEmitterEntry(*e)) return 0;
  const Event::ParticleArrays& arrays = Event::ParticlesOf(index);
  if (e->body.emitter.capacity != capacity || arrays.capacity != capacity) return 0;
  for (int32_t k = 0; k < capacity; ++k) {
    Event::Particle* p = arrays.Slot(k);
    const uint32_t trail = p->trail;
    std::memcpy(p, file.data() + at + kParticleSize * static_cast<size_t>(k), kParticleSize);
    p->trail = trail;
    Event::TrailPoint* t = arrays.Trail(k);
    for (int32_t j = 0; j < arrays.trailPoints; ++j) t[j] = {p->x, p->y};
  }
  return 0;
}

int32_t ReadMapBlock(std::span<const uint8_t> file, size_t& pos) {
  for (int32_t i = 0; i < Scene::mapCount; ++i) {
    MapHeader h{};
    if (!Take(file, pos, &h, sizeof h)) return -1;
    if (h.width < 0 || h.height < 0) return -1;  // no block holds a negative count of cells
    const uint64_t cells = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
    if (cells > file.size() - pos) return -1;
    TileMap* map = Scene::MapAt(i);
    if (map && map->width == h.width && map->height == h.height && map->tileset == h.tileset && cells > 0) {
      std::memcpy(map->cells.get(), file.data() + pos, static_cast<size_t>(cells));
    }
    pos += static_cast<size_t>(cells);
  }
  return 0;
}

int32_t Read(const char* name) {
  platform::Files* files = platform::services().files;
  if (files == nullptr || Event::EventTable == nullptr) return 0;
  const std::optional<std::vector<uint8_t>> bytes = files->readAll(NameOf(name));
  if (!bytes) return 0;
  const std::span<const uint8_t> file(*bytes);

  // The words up to the entries decide whether the file fits the scene at all; a file that cannot
  // tell its count, or holds more entries than the loaded table, changes nothing.
  if (file.size() < kEntriesOffset) return 0;
  EventTableHeader header{};
  std::memcpy(&header, file.data() + 404, sizeof header);
  if (!Scene::AcceptsSavedEntryCount(header.eventCount)) return 0;

  Event::FreeParticles();
  size_t pos = 0;
  Take(file, pos, &Engine::sScene, 4);
  Take(file, pos, Engine::GlobalVars, sizeof Engine::GlobalVars);
  pos += sizeof header;
  // A file saved before the scene's event file grew holds fewer entries than the table: it fills
  // those it has and the rest keep the state the load gave them. Its header words then describe the
  // smaller table it came from, so the loaded ones stay; they are saved back unchanged otherwise.
  if (header.eventCount == Event::eventCount) {
    Event::topCount = header.topCount;
    Event::reserved1 = header.reserved1;
    Event::reserved2 = header.reserved2;
    Event::childFirst = header.childFirst;
    Event::childCount = header.childCount;
  }
  // A file that ends inside the entries or the view leaves the rest as the load made it.
  const size_t entryBytes = kEntrySize * static_cast<size_t>(header.eventCount);
  const size_t taken = std::min(entryBytes, file.size() - pos);
  std::memcpy(static_cast<void*>(Event::EventTable), file.data() + pos, taken);
  pos += taken;
  if (taken == entryBytes) {
    const size_t view = std::min(kViewSize, file.size() - pos);
    std::memcpy(&Event::SceneView, file.data() + pos, view);
    pos += view;
  }
  Event::AllocParticles();

  // Blocks are found by their tags; other bytes are skipped, the partner of an "S" with them.
  while (pos < file.size()) {
    if (file[pos++] != 'S') continue;
    if (pos >= file.size()) break;
    const uint8_t tag = file[pos++];
    int32_t r = 0;
    if (tag == 'P') r = ReadParticleBlock(file, pos);
    else if (tag == 'M') r = ReadMapBlock(file, pos);
    if (r != 0) return 0;
  }
  return 1;
}

void Connect() { Dispatch::SetIfEmpty(Scene::engineHooks.readSave, Read); }

}  // namespace SaveData
