// A picture as the image readers hand it to the sprite loader: the layout of a device-independent
// bitmap, rows stored bottom-up and each padded to a multiple of four bytes, 1, 4 and 8 bits per pixel
// through a colour table, 24 bits as blue, green, red and 32 bits as blue, green, red, alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace elDraw {

struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;                // positive: the rows run bottom-up
  int32_t bitsPerPixel = 0;          // 1, 4, 8, 24 or 32
  int32_t stride = 0;                // bytes per row
  std::vector<uint32_t> colorTable;  // 2^bits entries for 1, 4 and 8 bits: 0x00RRGGBB
  std::vector<uint8_t> bits;         // stride x height bytes, the bottom row first

  // Bytes per row for a width and depth: whole 32-bit words.
  static int32_t StrideFor(int32_t width, int32_t bitsPerPixel) {
    return static_cast<int32_t>(((static_cast<int64_t>(bitsPerPixel) * width + 31) / 32) * 4);
  }

  // The pixel at (x, y), y counted from the top, as 0xAARRGGBB (alpha 0 below 32 bits); 0 outside.
  uint32_t PixelAt(int32_t x, int32_t y) const;

  // The start of row y counted from the top.
  const uint8_t* Row(int32_t y) const { return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride; }
  uint8_t* Row(int32_t y) { return bits.data() + static_cast<std::size_t>(height - 1 - y) * stride; }
};

// The largest picture the readers accept on either side; a larger header is taken as damaged.
inline constexpr int32_t kMaxBitmapSide = 16384;

// An empty picture of the given layout (colour table all black); false when the size is out of range.
bool AllocateBitmap(Bitmap& bmp, int32_t width, int32_t height, int32_t bitsPerPixel);

}  // namespace elDraw
