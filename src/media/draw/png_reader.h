// PNG pictures through libpng, laid out as the sprite loader copies them (media/draw/bitmap.h):
//   RGB with alpha (8 or 16 bits)  -> 32 bits, blue, green, red, alpha
//   RGB (8 or 16 bits)             -> 24 bits, blue, green, red
//   grey with alpha (8 or 16 bits) -> 32 bits, the grey in all three colours, alpha kept
//   palette (1, 2, 4, 8 bits)      -> the bit depth (2 widened to 4), the palette, the rest black
//   grey (1, 2, 4, 8, 16 bits)     -> the bit depth (2 widened to 4, 16 stripped to 8), the grey ramp
// A file may start with the one-byte marker "T" in front of the PNG signature.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "media/draw/bitmap.h"

namespace elDraw {

// The named file (relative to the game folder) decoded, or nullopt when it is missing or no readable PNG.
std::optional<Bitmap> LoadPngBitmap(std::string_view name);

// The same for bytes already in memory.
std::optional<Bitmap> DecodePng(std::span<const uint8_t> file);

// Widens one row of 2-bit pixels into 4-bit pixels with the same values: `dst` holds (width + 1) / 2
// bytes, `src` (width + 3) / 4.
void PngExpand2Bit(const uint8_t* src, uint8_t* dst, int32_t width);

}  // namespace elDraw
