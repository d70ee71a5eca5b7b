#include "commands/save_slot.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands/kernel.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/particle_store.h"
#include "core/save_data.h"
#include "platform/files.h"
#include "platform/services.h"

namespace Cmd {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kGlobalsEnd = 4 + 400;
constexpr size_t kHeaderEnd = SaveData::kEntriesOffset;

std::string SlotName(ObjectRecord& self, int32_t a1, int32_t a2) {
  return SaveData::SlotFileName(Script::PlainOperand(self, a1, a2));
}

// Every slot command reads or writes a whole file, so each charges the file against the run's budget.
std::optional<Bytes> ReadSlot(const std::string& name) {
  platform::Files* files = platform::services().files;
  if (files == nullptr) return std::nullopt;
  std::optional<Bytes> file = files->readAll(name);
  Script::ChargeFileRead(file ? static_cast<int64_t>(file->size()) : 0);
  return file;
}

bool WriteSlot(const std::string& name, const Bytes& bytes) {
  platform::Files* files = platform::services().files;
  if (files == nullptr) return false;
  Script::ChargeFileWrite(static_cast<int64_t>(bytes.size()));
  return files->replace(name, bytes);
}

// Word k of the file, 0 beyond its end.
int32_t WordAt(const Bytes& b, size_t offset) {
  int32_t v = 0;
  if (offset + 4 <= b.size()) std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// The file's own count of entries, and the length of its fixed part; 0 when the header is missing,
// the count is negative or the entries and view run past the end (such a part cannot be rewritten
// or copied from without inventing bytes).
size_t FixedPartSize(const Bytes& b, int32_t* count) {
  if (b.size() < kHeaderEnd) return 0;
  const int32_t c = WordAt(b, kGlobalsEnd);
  if (c < 0) return 0;
  const uint64_t size = kHeaderEnd + SaveData::kEntrySize * static_cast<uint64_t>(c) + SaveData::kViewSize;
  if (size > b.size()) return 0;
  *count = c;
  return static_cast<size_t>(size);
}

bool IsEmitterEntry(const EventEntry& e) {
  return e.EventKind == Event::Kind::Emitter || e.EventKind == Event::Kind::EmitterPaused;
}

}  // namespace

void SaveGame(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  SaveData::saveSlot = Script::PlainOperand(*self, a1, a2);
  Engine::saveRequest = 1;
}

void LoadGame(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t slot = Script::PlainOperand(*self, a1, a2);
  const std::optional<Bytes> file = ReadSlot(SaveData::SlotFileName(slot));
  if (!file) return;
  const int32_t scene = WordAt(*file, 0);
  if (scene <= 0) return;  // a file of globals only
  SaveData::saveSlot = slot;
  Engine::sScene = scene;
  Engine::sceneLoadPending = 1;
  Engine::loadRequest = 1;
}

void PeekSave(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  const std::optional<Bytes> file = ReadSlot(SlotName(*self, a1, a2));
  if (!file) return;
  self->cRetVal = WordAt(*file, 0);
  if (a3 != 0 && a4 >= 500 && a4 <= 599) {
    Script::Set(*self, a3, static_cast<float>(WordAt(*file, 4 + 4 * static_cast<size_t>(a4 - 500))));
  }
}

void WriteSaveVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  const std::string name = SlotName(*self, a1, a2);
  const std::optional<Bytes> file = ReadSlot(name);

  // A missing or headless file, or one of globals only, becomes a globals-only file of scene -1.
  Bytes out(kGlobalsEnd, 0);
  int32_t scene = -1;
  if (file && file->size() >= 4) {
    scene = WordAt(*file, 0);
    if (scene > 0) {
      int32_t count = 0;
      const size_t fixed = FixedPartSize(*file, &count);
      if (fixed == 0) return;  // a damaged fixed part is left as it is
      out.assign(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(fixed));
    } else {
      scene = -1;
      std::memcpy(out.data() + 4, file->data() + 4, std::min(file->size(), kGlobalsEnd) - 4);
    }
  }
  std::memcpy(out.data(), &scene, 4);
  if (a4 != 0 && a3 >= 500 && a3 <= 599) {
    const int32_t v = Script::GetInt(*self, a4);
    std::memcpy(out.data() + 4 + 4 * static_cast<size_t>(a3 - 500), &v, 4);
  }
  if (WriteSlot(name, out)) self->cRetVal = 1;
}

void LoadEventFromSave(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  if (a3 < 0 || a3 >= Event::eventCount) return;
  const std::optional<Bytes> file = ReadSlot(SlotName(*self, a1, a2));
  if (!file) return;
  const int32_t scene = WordAt(*file, 0);
  if (scene <= 0 || file->size() < kHeaderEnd) return;
  const int32_t count = WordAt(*file, kGlobalsEnd);
  if (a4 < 0 || a4 >= count) return;
  const size_t at = kHeaderEnd + SaveData::kEntrySize * static_cast<size_t>(a4);
  if (at + SaveData::kEntrySize > file->size()) return;  // the entry is not in the file whole

  EventEntry copied;
  std::memcpy(static_cast<void*>(&copied), file->data() + at, SaveData::kEntrySize);
  EventEntry& target = Event::EventTable[a3];
  if (IsEmitterEntry(copied)) {
    // The arrays are made for the whole table at once, so every emitter starts again empty.
    Event::FreeParticles();
    target = copied;
    Event::AllocParticles();
    Script::Charge(Event::eventCount);
    Script::ChargeBytes(Event::ParticleStorageBytes());
  } else {
    // A former emitter's array stays unused in the store until the next release; nothing reaches
    // it while the entry is no emitter.
    target = copied;
  }
  self = Script::Record(n);  // the copy may have replaced the running event's own record
  if (self != nullptr) self->cRetVal = scene;
}

void StoreEventInSave(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  if (a4 < 0 || a4 >= Event::eventCount) return;
  const std::string name = SlotName(*self, a1, a2);
  const std::optional<Bytes> file = ReadSlot(name);
  if (!file || WordAt(*file, 0) <= 0) return;
  int32_t count = 0;
  const size_t fixed = FixedPartSize(*file, &count);
  if (fixed == 0) return;
  Bytes out(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(fixed));
  if (a3 >= 0 && a3 < count) {
    std::memcpy(out.data() + kHeaderEnd + SaveData::kEntrySize * static_cast<size_t>(a3),
                static_cast<const void*>(&Event::EventTable[a4]), SaveData::kEntrySize);
  }
  if (WriteSlot(name, out)) self->cRetVal = 1;
}

}  // namespace Cmd
