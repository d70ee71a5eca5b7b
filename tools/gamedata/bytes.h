// Byte-level helpers of the game-data writer: little-endian words, the zero-run coding of event
// data files, and the generic ways of spoiling a stored file on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gamedata {

using Bytes = std::vector<uint8_t>;

void putI32(Bytes& out, int32_t v);
void putF32(Bytes& out, float v);
void storeI32(std::span<uint8_t> at, int32_t v);  // at.size() >= 4
void storeF32(std::span<uint8_t> at, float v);
int32_t loadI32(std::span<const uint8_t> at);
float loadF32(std::span<const uint8_t> at);

// How runs of zero bytes are written. The defaults give the canonical coding (pairs of at most 255
// zeros, nothing else); the other settings give codings the engine's reader must also accept.
struct RunCoding {
  int maxRun = 255;             // 1..255: longest run in one pair; smaller values split runs
  int emptyPairsAfterRun = 0;   // "00 00" pairs written after every run
  int leadingEmptyPairs = 0;    // "00 00" pairs before the first byte
  bool trailingLoneZero = false;  // one lone 0 byte as the very last byte (stands for nothing)
};

Bytes zeroRunEncode(std::span<const uint8_t> decoded, const RunCoding& coding = {});
// Decodes as the engine does: a nonzero byte stands for itself, 0 c stands for c zeros, a 0 that is
// the last byte stands for nothing.
Bytes zeroRunDecode(std::span<const uint8_t> coded);

Bytes truncated(Bytes bytes, std::size_t size);  // keeps the first `size` bytes
Bytes withGarbage(Bytes bytes, std::span<const uint8_t> garbage);

// Shift-JIS (code page 932) from UTF-8, for names and texts given in UTF-8; throws on text that has
// no Shift-JIS form.
std::string toCp932(std::string_view utf8);
std::string fromCp932(std::string_view cp932);

Bytes readFileBytes(const std::string& path);  // throws std::runtime_error when it cannot be read
void writeFileBytes(const std::string& path, std::span<const uint8_t> bytes);  // creates parent folders

std::string hex(std::span<const uint8_t> bytes);  // "2C 00 00 00 00 2C", for test messages

}  // namespace gamedata
