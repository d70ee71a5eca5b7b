// Event data files: a decoded-size word, then the zero-run coded header, entries and scene view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Scene {

// Reads the named event data file into Event::EventTable, the header words and Event::SceneView.
// A file that cannot be opened or is not a readable event table shows its message and sets
// Engine::quitRequest; the table is then left as it was.
void ReadEventFile(std::string_view name);

// Replaces every include placeholder of the table by the entries of the file it names; a failure shows
// its messages, sets Engine::quitRequest and stops the expansion. Each included file is read and
// decoded once for the whole expansion (a scene names the same file from many placeholders), as
// long as the decoded files it keeps stay within kIncludeCacheBytes together; past that the least
// recently used is let go. Nothing is kept after the expansion.
void ExpandIncludes();
inline constexpr size_t kIncludeCacheBytes = size_t{64} << 20;

// The smallest decoded size a file can hold: the header and the scene view.
inline constexpr int64_t kMinDecodedSize = 24 + 20;

// Decodes a whole file (size word, then zero-run coded bytes) into exactly its declared size,
// zero-filling what the stream leaves short and dropping what runs past it. nullopt when the file is
// shorter than its size word, declares less than kMinDecodedSize, or declares more than its bytes can
// decode to (each stored byte yields at most 127.5 bytes: a (0, 255) pair gives 255 from 2).
std::optional<std::vector<uint8_t>> DecodeEventData(std::span<const uint8_t> file);

// The entry count of a decoded event table, when the decoded bytes hold the header, that many entries
// and the scene view: 0 <= count and 44 + 1032 x count <= size (checked in 64 bits). nullopt otherwise.
std::optional<int32_t> CheckedEntryCount(std::span<const uint8_t> decoded);

}  // namespace Scene
