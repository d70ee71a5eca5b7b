// BMP pictures: a BMP file ("BM" file header, then a 12-, 40-, 52-, 56-, 108- or 124-byte information
// header, a colour table and the pixel bits) at 1, 4, 8, 16, 24 or 32 bits, uncompressed or with bit
// fields, bottom-up or top-down. The result is always bottom-up; 16-bit and bit-field pictures come out
// at 24 or 32 bits. Every header field is checked against the file before it is used.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "media/draw/bitmap.h"

namespace elDraw {

// A whole BMP file.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> file);

// A file that starts with the one-byte marker "T" followed by a whole BMP file image (its file header
// at byte 1, the information header at byte 15). Anything else, a "T" + PNG file among them, is not a
// picture here.
std::optional<Bitmap> DecodeMarkedBmp(std::span<const uint8_t> file);

}  // namespace elDraw
