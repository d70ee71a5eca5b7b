#include "core/event_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/event_table.h"
#include "core/globals.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/message_boxes.h"
#include "platform/services.h"

namespace Scene {

namespace {

constexpr std::string_view kOpenFailed =
    "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";
constexpr std::string_view kIncludeOpenFailed =
    "イベントデータファイルが開けませんでした。(インクルードイベント)\nアプリケーションを終了します。";

constexpr int64_t kHeaderSize = sizeof(EventTableHeader);
constexpr int64_t kEntrySize = sizeof(EventEntry);
constexpr int64_t kViewSize = sizeof(SceneViewRecord);

int32_t ReadInt32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Warn(std::string_view text) {
  if (platform::MessageBoxes* boxes = platform::services().boxes) boxes->warning(text);
}

void Fail(std::string_view text) {
  Warn(text);
  Engine::quitRequest = 1;
}

std::optional<std::vector<uint8_t>> ReadFile(std::string_view name) {
  platform::Files* files = platform::services().files;
  if (files == nullptr) return std::nullopt;
  return files->readAll(name);
}

// A whole event data file decoded and checked: its bytes and how many entries they hold.
struct DecodedTable {
  std::vector<uint8_t> bytes;
  int32_t count = 0;
  const uint8_t* entry(int64_t k) const { return bytes.data() + kHeaderSize + kEntrySize * k; }
};

// The file read, decoded and checked; nullopt when it cannot be opened or is not an event table.
std::optional<DecodedTable> LoadTable(std::string_view name) {
  std::optional<std::vector<uint8_t>> file = ReadFile(name);
  if (!file) return std::nullopt;
  std::optional<std::vector<uint8_t>> decoded = DecodeEventData(*file);
  if (!decoded) return std::nullopt;
  std::optional<int32_t> count = CheckedEntryCount(*decoded);
  if (!count) return std::nullopt;
  return DecodedTable{std::move(*decoded), *count};
}

// The included files of one expansion, least recently used first, by the name as the placeholder
// gives it.
struct IncludedFile {
  std::string name;
  DecodedTable table;
};
using IncludeCache = std::vector<IncludedFile>;

// The named file from the cache, or read, decoded and kept; null when it cannot be read. The
// answer stays valid until the next call.
const DecodedTable* Included(IncludeCache& cache, const std::string& name) {
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->name != name) continue;
    std::rotate(it, it + 1, cache.end());
    return &cache.back().table;
  }
  std::optional<DecodedTable> table = LoadTable(name);
  if (!table) return nullptr;
  size_t held = table->bytes.size();
  for (const IncludedFile& f : cache) held += f.table.bytes.size();
  while (!cache.empty() && held > kIncludeCacheBytes) {
    held -= cache.front().table.bytes.size();
    cache.erase(cache.begin());
  }
  cache.push_back(IncludedFile{name, std::move(*table)});
  return &cache.back().table;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeEventData(std::span<const uint8_t> file) {
  if (file.size() < 4) return std::nullopt;
  const int64_t declared = ReadInt32(file.data());
  const std::span<const uint8_t> coded = file.subspan(4);
  // The most a coded stream of n bytes can stand for: a (0, 255) pair per two bytes, one literal byte
  // for an odd last one.
  const int64_t n = static_cast<int64_t>(coded.size());
  const int64_t most = (n / 2) * 255 + (n % 2);
  if (declared < kMinDecodedSize || declared > most) return std::nullopt;

  // What the stream leaves short stays 0. A size the machine cannot hold is an unreadable file.
  std::vector<uint8_t> out;
  try {
    out.assign(static_cast<size_t>(declared), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  size_t at = 0;
  const size_t size = out.size();
  for (size_t k = 0; k < coded.size() && at < size; ++k) {
    const uint8_t b = coded[k];
    if (b != 0) {
      out[at++] = b;
    } else if (k + 1 < coded.size()) {
      // A zero run: the bytes are already 0, only the position moves (never past the declared end).
      const size_t run = coded[++k];
      at += std::min(run, size - at);
    }
  }
  return out;
}

std::optional<int32_t> CheckedEntryCount(std::span<const uint8_t> decoded) {
  const int64_t size = static_cast<int64_t>(decoded.size());
  if (size < kHeaderSize + kViewSize) return std::nullopt;
  const int64_t count = ReadInt32(decoded.data());
  if (count < 0 || kHeaderSize + kEntrySize * count + kViewSize > size) return std::nullopt;
  return static_cast<int32_t>(count);
}

void ReadEventFile(std::string_view name) {
  std::optional<DecodedTable> table = LoadTable(name);
  if (!table || !Event::AllocateTable(table->count)) {
    Fail(kOpenFailed);
    return;
  }
  EventTableHeader header;
  std::memcpy(&header, table->bytes.data(), sizeof header);
  Event::topCount = header.topCount;
  Event::reserved1 = header.reserved1;
  Event::reserved2 = header.reserved2;
  Event::childFirst = header.childFirst;
  Event::childCount = header.childCount;
  if (table->count > 0)
    std::memcpy(static_cast<void*>(Event::EventTable), table->entry(0),
                static_cast<size_t>(kEntrySize * table->count));
  Event::ResetScratch();
  std::memcpy(&Event::SceneView, table->entry(table->count), sizeof Event::SceneView);
}

void ExpandIncludes() {
  IncludeCache cache;
  for (int32_t i = 0; i < Event::eventCount; ++i) {
    EventEntry& placeholder = Event::EventTable[i];
    if (placeholder.EventKind != Event::Kind::Include) continue;
    const int64_t first = placeholder.body.include.first;
    const int64_t count = placeholder.body.include.count;
    const char* rawName = placeholder.body.include.name;
    const std::string name(rawName, strnlen(rawName, sizeof placeholder.body.include.name));

    const DecodedTable* included = Included(cache, name);
    if (included == nullptr) {
      Fail(kIncludeOpenFailed);
      return;
    }
    // 64-bit sums: first and count are any int32 the data holds.
    if (first < 0 || first + count > included->count || i + count > Event::eventCount) {
      Warn(platform::cp932ToUtf8(name));
      Fail(kIncludeOpenFailed);
      return;
    }
    // The copy may overwrite this placeholder; nothing of it is read afterwards.
    if (count > 0)
      std::memcpy(static_cast<void*>(&Event::EventTable[i]), included->entry(first),
                  static_cast<size_t>(kEntrySize * count));
  }
}

}  // namespace Scene
