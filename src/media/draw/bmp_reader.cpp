/*
 * Decodes a BMP image held in memory into a Bitmap, returning nullopt for input it cannot accept.
 * The two entry points check the leading bytes and pass the pixel offset to one shared decoder,
 * which validates the header, prepares the channel masks, checks that the pixel rows fit, and only
 * then allocates and fills the colour table and rows. Sources of 16 bits come out as 24; other
 * depths are kept.
 */
#include "media/draw/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace elDraw {

namespace {

// Little-endian reads, byte by byte, so alignment and host order do not matter. Neither reader
// checks bounds: callers must have tested the size first.
uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  void Set(uint32_t m) {
    mask = m;
    // A zero mask is handled apart because countr_zero(0) is 32, and shifting by that is
    // undefined. Mask 0x03E0 gives shift 5 and 5 bits.
    shift = m ? std::countr_zero(m) : 0;
    bits = m ? std::popcount(m >> shift) : 0;
  }
  uint32_t Get(uint32_t px) const {
    if (bits == 0) return 0;
    const uint32_t v = (px & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    const uint32_t max = (1u << bits) - 1;
    // Rounded to nearest, so full scale maps to 255: with 5 bits, 16 becomes (4080 + 15) / 31 =
    // 132. The early return for zero bits also avoids dividing by zero here.
    return (v * 255 + max / 2) / max;
  }
};

// The picture after its 14-byte file header: `info` starts at the information header; `offBits` is
// counted from the start of the file image, which is `file`.
std::optional<Bitmap> DecodeImage(std::span<const uint8_t> file, uint32_t offBits) {
  constexpr size_t kInfo = 14;
  // 12 bytes is the shortest header accepted, so its size field and all its other fields can be
  // read after this test.
  if (file.size() < kInfo + 12) return std::nullopt;
  const uint32_t infoSize = U32(file, kInfo);
  const bool core = infoSize == 12;
  if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    return std::nullopt;
  if (file.size() < kInfo + infoSize) return std::nullopt;

  int64_t width = 0, height = 0;
  uint32_t planes = 0, bits = 0, compression = kRgb, colorsUsed = 0;
  if (core) {
    width = U16(file, kInfo + 4);
    height = U16(file, kInfo + 6);
    planes = U16(file, kInfo + 8);
    bits = U16(file, kInfo + 10);
  } else {
    width = static_cast<int32_t>(U32(file, kInfo + 4));
    height = static_cast<int32_t>(U32(file, kInfo + 8));
    planes = U16(file, kInfo + 12);
    bits = U16(file, kInfo + 14);
    compression = U32(file, kInfo + 16);
    colorsUsed = U32(file, kInfo + 32);
  }
  const bool topDown = height < 0;
  // The 64-bit height makes negating the lowest int32 value well defined.
  if (topDown) height = -height;
  if (planes != 1 || width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  if (compression == kBitFields ? (bits != 16 && bits != 32) : compression != kRgb) return std::nullopt;

  // Bit fields: in the header from 52 bytes on, else three words right behind it.
  size_t tableAt = kInfo + infoSize;
  Channel red, green, blue, alpha;
  if (compression == kBitFields) {
    size_t maskAt = kInfo + 40;
    // Offset 54 holds the masks in either case; only the 40-byte header needs this extra size
    // test, since longer ones already cover them.
    if (infoSize == 40) {
      if (file.size() < tableAt + 12) return std::nullopt;
      tableAt += 12;
    }
    red.Set(U32(file, maskAt));
    green.Set(U32(file, maskAt + 4));
    blue.Set(U32(file, maskAt + 8));
    // Without an alpha mask the channel stays empty and yields 0.
    if (infoSize >= 56) alpha.Set(U32(file, maskAt + 12));
  } else if (bits == 16) {
    red.Set(0x7C00);
    green.Set(0x03E0);
    blue.Set(0x001F);
  }

  // The pixel bits must be in the file before anything is allocated for them.
  const size_t srcStride = static_cast<size_t>(Bitmap::StrideFor(static_cast<int32_t>(width), static_cast<int32_t>(bits)));
  // Testing offBits first keeps the subtraction from wrapping around.
  if (offBits > file.size() || srcStride * static_cast<size_t>(height) > file.size() - offBits) return std::nullopt;

  const int32_t outBits = bits == 16 ? 24 : static_cast<int32_t>(bits);
  Bitmap bmp;
  if (!AllocateBitmap(bmp, static_cast<int32_t>(width), static_cast<int32_t>(height), outBits)) return std::nullopt;

  if (bits <= 8) {
    const size_t entrySize = core ? 3 : 4;
    size_t entries = bmp.colorTable.size();
    if (colorsUsed != 0) entries = std::min<size_t>(entries, colorsUsed);
    // Dividing the remaining bytes avoids a product that could overflow.
    if (tableAt > file.size() || entries > (file.size() - tableAt) / entrySize) return std::nullopt;
    for (size_t i = 0; i < entries; ++i) {
      const size_t at = tableAt + i * entrySize;
      // File order is blue, green, red: bytes 10, 20, 30 hex become 0x302010. A fourth byte is
      // ignored.
      bmp.colorTable[i] = (uint32_t{file[at + 2]} << 16) | (uint32_t{file[at + 1]} << 8) | file[at];
    }
  }

  const bool plain = compression == kRgb && bits != 16;
  for (int32_t r = 0; r < height; ++r) {
    // File row r is picture row r from the top when top-down, from the bottom otherwise.
    const uint8_t* src = file.data() + offBits + static_cast<size_t>(r) * srcStride;
    // The bitmap stores its bottom row first, so bottom-up files copy in storage order.
    uint8_t* dst = topDown ? bmp.Row(r) : bmp.bits.data() + static_cast<size_t>(r) * bmp.stride;
    if (plain) {
      std::memcpy(dst, src, std::min<size_t>(srcStride, static_cast<size_t>(bmp.stride)));
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t px = bits == 16 ? uint32_t{src[x * 2]} | (uint32_t{src[x * 2 + 1]} << 8)
                                     : uint32_t{src[x * 4]} | (uint32_t{src[x * 4 + 1]} << 8) |
                                           (uint32_t{src[x * 4 + 2]} << 16) | (uint32_t{src[x * 4 + 3]} << 24);
      uint8_t* p = dst + x * (outBits / 8);
      p[0] = static_cast<uint8_t>(blue.Get(px));
      p[1] = static_cast<uint8_t>(green.Get(px));
      p[2] = static_cast<uint8_t>(red.Get(px));
      if (outBits == 32) p[3] = static_cast<uint8_t>(alpha.Get(px));
    }
  }
  return bmp;
}

}  // namespace

std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> file) {
  if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  return DecodeImage(file, U32(file, 10));
}

std::optional<Bitmap> DecodeMarkedBmp(std::span<const uint8_t> file) {
  // One marker byte precedes the image, and the pixel offset counts from the byte after it.
  if (file.size() < 1 + 14 || file[0] != 'T') return std::nullopt;
  std::span<const uint8_t> image = file.subspan(1);
  return DecodeImage(image, U32(image, 10));
}

}  // namespace elDraw
