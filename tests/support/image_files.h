// Picture files written for tests: BMP and PNG files whose pixels a test chooses, so a load shows which
// source pixel landed where.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testimg {

// Colour of pixel (x, y), top-down, as 0xAARRGGBB (alpha only for the RGBA PNG).
using PixelFn = std::function<uint32_t(int x, int y)>;

// A pixel value that encodes its coordinates: red = 8 x + 3, green = 8 y + 5, blue = 0x40.
uint32_t Coded(int x, int y);

// A bottom-up 24-bit BMP file.
std::vector<uint8_t> Bmp24(int width, int height, const PixelFn& px);
// An 8-bit RGB or RGBA PNG file.
std::vector<uint8_t> Png(int width, int height, bool alpha, const PixelFn& px);
// The marker "T" followed by the file.
std::vector<uint8_t> Marked(const std::vector<uint8_t>& file);

}  // namespace testimg
