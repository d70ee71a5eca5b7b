// Save files: the running state of a scene (scene number, globals, the event table with its header,
// the view word, the live particles of every emitter, the cells of every tile map) in one layout,
// used by the save slots, by the state file a restart leaves behind ("tketemp.bin") and by the
// save-slot commands that read and rewrite the fixed part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace SaveData {

// Bytes ahead of the entries: scene number, 100 globals, the 24-byte header.
inline constexpr size_t kEntriesOffset = 4 + 400 + 24;
inline constexpr size_t kEntrySize = 1032;
inline constexpr size_t kViewSize = 20;
inline constexpr size_t kParticleSize = 40;
inline constexpr size_t kMapHeaderSize = 32;

// The slot whose file the frame loop writes or reads when no name is given.
inline int32_t saveSlot = 0;

// The file name of slot n: the scene's n-th save name when it gives one, else "save<n>.dat".
std::string SlotFileName(int32_t slot);

// Writes the whole file (name null: the file of saveSlot) through the files service's atomic
// replace, so a failed write leaves the old file as it was. 1 when written, else 0.
int32_t Write(const char* name);
// Reads a whole file over the scene just loaded (name null: the file of saveSlot). A file of fewer
// entries than the scene fills those and leaves the others as loaded. 0 when it cannot be read, when
// its fixed part up to the entries is short, when it holds more entries than the loaded scene or a
// negative count (nothing changes then), or when a particle or map block is short (what came before
// stays).
int32_t Read(const char* name);

// Gives the scene loader its save read (Scene::engineHooks.readSave) when that entry is empty.
void Connect();

// The tagged blocks, appended to / read from a byte buffer. The readers start after the two tag bytes
// at `pos` and advance it; -1 on a short block, else 0.
int32_t WriteParticleBlocks(std::vector<uint8_t>& out);
int32_t ReadParticleBlock(std::span<const uint8_t> file, size_t& pos);
int32_t WriteMapBlock(std::vector<uint8_t>& out);
int32_t ReadMapBlock(std::span<const uint8_t> file, size_t& pos);


}  // namespace SaveData
