/*
 * Builds picture files entirely in memory, asking a pixel function for each colour in top-down
 * order and packing it into the layout of the format. Coded can serve as that function, and Marked
 * wraps a finished file.
 */
#include "support/image_files.h"

#include <png.h>

#include <algorithm>

namespace testimg {

uint32_t Coded(int x, int y) {
  // Both channels repeat every 32 pixels, so values are unique only within a 32 x 32 area: x = 32
  // gives red 3 again, as x = 0 does. Alpha is 0, which makes an RGBA PNG of these pixels fully
  // transparent.
  return (uint32_t((8 * x + 3) & 0xFF) << 16) | (uint32_t((8 * y + 5) & 0xFF) << 8) | 0x40;
}

std::vector<uint8_t> Bmp24(int width, int height, const PixelFn& px) {
  // Rows are padded to a multiple of four bytes: width 3 needs 9 bytes and gets 12.
  const int stride = ((width * 24 + 31) / 32) * 4;
  // Header fields not set below rely on this zero fill, as do the padding bytes.
  std::vector<uint8_t> f(54 + size_t(stride) * height, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = px(x, y);
      // A positive height means the bottom row is stored first, so y = 0 goes to the last row of
      // the file.
      uint8_t* p = f.data() + 54 + size_t(height - 1 - y) * stride + x * 3;
      p[0] = c & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = (c >> 16) & 0xFF;
    }
  return f;
}

std::vector<uint8_t> Png(int width, int height, bool alpha, const PixelFn& px) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng takes a plain function pointer, so the lambda can't capture out and fetches it through
  // the io pointer instead.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(width) * (alpha ? 4 : 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = px(x, y);
      uint8_t* p = row.data() + x * (alpha ? 4 : 3);
      p[0] = (c >> 16) & 0xFF;
      p[1] = (c >> 8) & 0xFF;
      p[2] = c & 0xFF;
      if (alpha) p[3] = (c >> 24) & 0xFF;
    }
    // libpng is done with the row on return, so one buffer serves every row.
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> Marked(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> out(file.size() + 1);
  out[0] = 'T';
  std::copy(file.begin(), file.end(), out.begin() + 1);
  return out;
}

}  // namespace testimg
