/*
 * Sets up blank pictures and reads single pixels at each supported depth as one 32-bit colour.
 * PixelAt relies on the stride and buffer sizes that AllocateBitmap establishes.
 */
#include "media/draw/bitmap.h"

namespace elDraw {

uint32_t Bitmap::PixelAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* row = Row(y);
  // An index past the end of the table reads as black.
  auto entry = [&](uint32_t index) -> uint32_t {
    return index < colorTable.size() ? colorTable[index] & 0xFFFFFFu : 0;
  };
  switch (bitsPerPixel) {
    // The leftmost pixel sits in the highest bit: x = 10 takes bit 5 of byte 1.
    case 1: return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return entry((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return entry(row[x]);
    case 24: {
      const uint8_t* p = row + x * 3;
      return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    case 32: {
      const uint8_t* p = row + x * 4;
      return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    default: return 0;
  }
}

bool AllocateBitmap(Bitmap& bmp, int32_t width, int32_t height, int32_t bitsPerPixel) {
  // Both checks come before the first write, so a refused call leaves bmp as it was.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return false;
  bmp.width = width;
  bmp.height = height;
  bmp.bitsPerPixel = bitsPerPixel;
  bmp.stride = Bitmap::StrideFor(width, bitsPerPixel);
  bmp.colorTable.assign(bitsPerPixel <= 8 ? (size_t{1} << bitsPerPixel) : 0, 0);
  bmp.bits.assign(static_cast<size_t>(bmp.stride) * height, 0);
  return true;
}

}  // namespace elDraw
