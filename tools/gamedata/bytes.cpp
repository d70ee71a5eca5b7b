/*
 * Moves numbers, texts and whole files in and out of plain byte vectors. Words are built by
 * shifts, lowest byte first, and floats pass through the integer functions by bit pattern.
 * zeroRunDecode gives back what zeroRunEncode took, whatever the accepted RunCoding, since the
 * extra pairs and the lone zero decode to nothing. Failures are reported by exceptions.
 */
#include "gamedata/bytes.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <stdexcept>

namespace gamedata {

static_assert(std::endian::native == std::endian::little, "stored data is little-endian");

void putI32(Bytes& out, int32_t v) {
  // The shifts work on the unsigned bit pattern, so a negative value needs no special case: -2 is
  // stored as FE FF FF FF.
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void putF32(Bytes& out, float v) { putI32(out, std::bit_cast<int32_t>(v)); }

void storeI32(std::span<uint8_t> at, int32_t v) {
  if (at.size() < 4) throw std::out_of_range("storeI32: fewer than 4 bytes");
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(u >> (8 * i));
}

void storeF32(std::span<uint8_t> at, float v) { storeI32(at, std::bit_cast<int32_t>(v)); }

int32_t loadI32(std::span<const uint8_t> at) {
  if (at.size() < 4) throw std::out_of_range("loadI32: fewer than 4 bytes");
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

float loadF32(std::span<const uint8_t> at) { return std::bit_cast<float>(loadI32(at)); }

// Copies nonzero bytes and replaces a run of zeros by pairs of 0 and a length. With maxRun 255, a
// run of 300 zeros becomes 00 FF 00 2D, that is 255 and then 45.
Bytes zeroRunEncode(std::span<const uint8_t> decoded, const RunCoding& coding) {
  if (coding.maxRun < 1 || coding.maxRun > 255) throw std::invalid_argument("maxRun must be 1..255");
  Bytes out;
  out.reserve(decoded.size() / 4 + 16);
  for (int i = 0; i < coding.leadingEmptyPairs; ++i) out.insert(out.end(), {0, 0});
  std::size_t i = 0;
  while (i < decoded.size()) {
    if (decoded[i] != 0) {
      out.push_back(decoded[i++]);
      continue;
    }
    std::size_t run = 0;
    while (i < decoded.size() && decoded[i] == 0) ++run, ++i;
    while (run > 0) {
      std::size_t piece = run < static_cast<std::size_t>(coding.maxRun) ? run : coding.maxRun;
      out.push_back(0);
      out.push_back(static_cast<uint8_t>(piece));
      run -= piece;
    }
    // Written once after the whole run, not after each piece that maxRun split it into.
    for (int k = 0; k < coding.emptyPairsAfterRun; ++k) out.insert(out.end(), {0, 0});
  }
  if (coding.trailingLoneZero) out.push_back(0);
  return out;
}

Bytes zeroRunDecode(std::span<const uint8_t> coded) {
  Bytes out;
  for (std::size_t i = 0; i < coded.size(); ++i) {
    if (coded[i] != 0) {
      out.push_back(coded[i]);
    } else if (i + 1 < coded.size()) {
      // A count of 0 inserts nothing, which is why "00 00" pairs may stand anywhere between codes.
      out.insert(out.end(), coded[i + 1], 0);
      ++i;
    }
  }
  return out;
}

// A size beyond the end leaves the bytes as they are; nothing is padded.
Bytes truncated(Bytes bytes, std::size_t size) {
  if (size < bytes.size()) bytes.resize(size);
  return bytes;
}

Bytes withGarbage(Bytes bytes, std::span<const uint8_t> garbage) {
  bytes.insert(bytes.end(), garbage.begin(), garbage.end());
  return bytes;
}

static std::string convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no converter for code page 932");
  // Four bytes for each input byte leave room for growth in either direction: a half-width
  // katakana is one byte in Shift-JIS and three in UTF-8.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  // Closed before the result is tested, so that the throw below does not leak the converter.
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1))
    throw std::invalid_argument("text has no form in the target code page: " + std::string(in));
  out.resize(out.size() - dstLeft);
  return out;
}

std::string toCp932(std::string_view utf8) { return convert(utf8, "CP932", "UTF-8"); }
std::string fromCp932(std::string_view cp932) { return convert(cp932, "UTF-8", "CP932"); }

Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::filesystem::path p(path);
  // A bare file name has no parent folder, and create_directories must not be given an empty path.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string hex(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ' ';
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

}  // namespace gamedata
