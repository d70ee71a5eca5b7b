// Event data files: the declared decoded size, then the zero-run coded bytes of the table header,
// the 1032-byte entries and the scene view.
#pragma once

#include "gamedata/bytes.h"
#include "gamedata/record_fields.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gamedata {

constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kEntrySize = 1032;
constexpr std::size_t kBodySize = 1024;
constexpr std::size_t kViewSize = 20;
constexpr int kProgramLines = 50;
constexpr std::size_t kIncludeNameOffset = 896;  // body bytes 896..1023: the included file's name
constexpr int kAnimEndFirstWord = 4;             // animation definition: last frames from body word 4
constexpr int kMaxAnimations = 252;

// Entry states and kinds.
enum EventState : int32_t { kInactive = 100, kDataHolderState = 201, kStopped = 300, kActive = 400 };
enum EventKind : int32_t {
  kSprite = 1,
  kDataHolder = 4,
  kInclude = 5,
  kLayer = 11,
  kTileMap = 12,
  kZLayer = 13,
  kYLayer = 14,
  kEmitter = 15,
  kPausedEmitter = 16,
};

struct ScriptLine {
  int32_t opcode = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
  bool operator==(const ScriptLine&) const = default;
};

struct EventEntry {
  int32_t state = 0;
  int32_t kind = 0;
  std::array<uint8_t, kBodySize> body{};

  // Body words by byte offset (0..1020); throw std::out_of_range outside the body.
  int32_t word(std::size_t offset) const;
  float real(std::size_t offset) const;
  EventEntry& setWord(std::size_t offset, int32_t v);
  EventEntry& setReal(std::size_t offset, float v);
  EventEntry& patch(std::size_t offset, std::span<const uint8_t> bytes);

  // Kind-1 record fields by name (see findField). setInt on a float field, setFloat on an int
  // field and unknown names throw std::invalid_argument; set() converts by the field's type and
  // throws when an int field is given a value that is not a whole number.
  EventEntry& setInt(std::string_view field, int32_t v);
  EventEntry& setFloat(std::string_view field, float v);
  EventEntry& set(std::string_view field, double v);
  int32_t getInt(std::string_view field) const;
  float getFloat(std::string_view field) const;
  EventEntry& setDrawText(std::string_view text);  // at most 12 bytes, zero-padded

  // Program line n (0..49) at body byte 20 n.
  EventEntry& setLine(int n, ScriptLine line);
  EventEntry& setLine(int n, std::string_view command, int32_t a1 = 0, int32_t a2 = 0,
                      int32_t a3 = 0, int32_t a4 = 0);
  ScriptLine line(int n) const;

  // Turns the entry into an include placeholder (kind 5): first, count, and the file name
  // (at most 127 bytes) at body byte 896. The state is left as it is.
  EventEntry& setInclude(int32_t first, int32_t count, std::string_view fileName);
  // Animation definition: animEnd[k] = last frame of animation k, from body word 4.
  EventEntry& setAnimation(std::span<const int32_t> animEnd);

  bool operator==(const EventEntry&) const = default;
};

struct SceneView {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t colorKey = 0;  // byte 0 mode (0 black, 1 top-left pixel, 2 the colour), bytes 1..3 R, G, B
  static int32_t key(int mode, int r, int g, int b) {
    return static_cast<int32_t>(static_cast<uint32_t>(mode & 255) | static_cast<uint32_t>(r & 255) << 8 |
                                static_cast<uint32_t>(g & 255) << 16 | static_cast<uint32_t>(b & 255) << 24);
  }
  bool operator==(const SceneView&) const = default;
};

// A raw change of the decoded bytes, applied after they were laid out.
struct Patch {
  std::size_t offset = 0;
  Bytes bytes;
  bool operator==(const Patch&) const = default;
};

struct EventFile {
  std::vector<EventEntry> entries;
  std::optional<int32_t> eventCount;  // written instead of entries.size() when set (a lying count)
  int32_t topCount = 0, reserved1 = 0, reserved2 = 0, childFirst = 0, childCount = 0;
  SceneView view;
  std::vector<Patch> patches;  // offsets in the decoded bytes (0 = first header word)

  // Entry `index`, growing the table with all-zero entries as needed.
  EventEntry& entry(std::size_t index);
  EventFile& patch(std::size_t offset, Bytes bytes) {
    patches.push_back({offset, std::move(bytes)});
    return *this;
  }
  bool operator==(const EventFile&) const = default;
};

// Ways of spoiling a stored event data file on purpose.
struct EventFileFaults {
  std::optional<int32_t> declaredSize;  // replaces the size word
  int32_t declaredSizeDelta = 0;        // added to the (true or replaced) size word
  RunCoding coding;                     // split runs, "00 00" pairs, a trailing lone 0
  std::optional<std::size_t> truncateAt;  // the stored file cut to this many bytes
  Bytes garbage;                          // appended after the end (after any truncation)
};

// The decoded bytes (header, entries, view, then the patches). Throws std::out_of_range for a patch
// beyond the end.
Bytes eventFileDecoded(const EventFile& file);
// The stored file: size word, then the zero-run coded decoded bytes.
Bytes writeEventFile(const EventFile& file, const EventFileFaults& faults = {});

struct StoredEventFile {
  int32_t declaredSize = 0;
  Bytes decoded;
};
// Splits a stored file into its size word and its decoded bytes; nullopt when shorter than 4 bytes.
std::optional<StoredEventFile> decodeEventFile(std::span<const uint8_t> stored);
// Parses decoded bytes into a description (no patches, eventCount unset); nullopt (with a reason)
// unless the bytes are exactly 44 + 1032 x count long.
std::optional<EventFile> parseEventFile(std::span<const uint8_t> decoded, std::string* error = nullptr);
// decodeEventFile, a check that the declared size matches, then parseEventFile.
std::optional<EventFile> readEventFile(std::span<const uint8_t> stored, std::string* error = nullptr);
// The description as a reader will see it: patches applied, a lying count kept only in the bytes.
EventFile normalized(const EventFile& file);

}  // namespace gamedata
