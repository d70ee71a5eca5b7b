#include "media/draw/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "media/draw/image_file.h"

namespace elDraw {

namespace {

constexpr uint8_t kMarker = 'T';

struct PngSource {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

// Everything a decode owns lives here, outside the function that libpng may jump out of.
struct PngDecode {
  size_t fileSize = 0;
  Bitmap bmp;
  std::vector<uint8_t> narrow;  // the image at 2 bits per pixel, before widening
  std::vector<png_bytep> rows;
};

// libpng's input: the file's bytes in memory; reading past their end is a damaged file.
void PngReadCallback(png_structp png, png_bytep out, size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (src == nullptr || count > src->bytes.size() - src->pos) png_error(png, "unexpected end of file");
  std::memcpy(out, src->bytes.data() + src->pos, count);
  src->pos += count;
}

// A damaged file ends this one load without a word; warnings are not shown either.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Runs under libpng's error jump. Its locals are plain values that nothing reads after a jump; every
// buffer belongs to `out`, so a jump leaks nothing.
bool ReadPng(png_structp png, png_infop info, png_infop endInfo, PngDecode& out) {
  if (setjmp(png_jmpbuf(png))) return false;

  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, &compression, &filter);
  if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxBitmapSide) ||
      height > static_cast<png_uint_32>(kMaxBitmapSide))
    return false;

  // Deflate expands at most about 1032 to 1, so a file this short cannot hold so many rows; refusing it
  // here keeps a forged header from making the buffers below allocate for nothing.
  const uint64_t rawRowBytes = (uint64_t{width} * png_get_channels(png, info) * static_cast<uint64_t>(bitDepth) + 7) / 8 + 1;
  if (rawRowBytes * height > static_cast<uint64_t>(out.fileSize) * 1032 + 4096) return false;

  int bpp = 0;
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB_ALPHA: bpp = 32; break;
    case PNG_COLOR_TYPE_RGB: bpp = 24; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: bpp = 32; break;  // grey copied into the three colours
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_GRAY: bpp = bitDepth == 2 ? 4 : bitDepth == 16 ? 8 : bitDepth; break;
    default: return false;
  }
  if (!AllocateBitmap(out.bmp, static_cast<int32_t>(width), static_cast<int32_t>(height), bpp)) return false;

  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
      colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  // 2-bit rows are decoded into their own buffer and widened afterwards, so libpng never writes a
  // row wider than the buffer it was given.
  const bool widen = bitDepth == 2;
  const size_t rowBytes = png_get_rowbytes(png, info);
  const size_t targetStride =
      widen ? static_cast<size_t>(Bitmap::StrideFor(static_cast<int32_t>(width), 2)) : out.bmp.stride;
  if (rowBytes > targetStride) return false;

  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) & PNG_INFO_PLTE) {
      const size_t n = std::min(static_cast<size_t>(count), out.bmp.colorTable.size());
      for (size_t i = 0; i < n; ++i)
        out.bmp.colorTable[i] = (uint32_t{palette[i].red} << 16) | (uint32_t{palette[i].green} << 8) |
                                palette[i].blue;
    }
  } else if (colorType == PNG_COLOR_TYPE_GRAY) {
    const int rampBits = bitDepth == 16 ? 8 : bitDepth;
    const uint32_t levels = 1u << rampBits;
    for (uint32_t i = 0; i < levels; ++i) {
      const uint32_t v = i * 255 / (levels - 1);
      out.bmp.colorTable[i] = (v << 16) | (v << 8) | v;
    }
  }

  uint8_t* base = out.bmp.bits.data();
  if (widen) {
    out.narrow.assign(targetStride * height, 0);
    base = out.narrow.data();
  }
  out.rows.resize(height);
  for (png_uint_32 i = 0; i < height; ++i) out.rows[i] = base + (height - 1 - i) * targetStride;  // bottom-up
  png_read_image(png, out.rows.data());
  png_read_end(png, endInfo);

  if (widen)
    for (png_uint_32 i = 0; i < height; ++i)
      PngExpand2Bit(out.narrow.data() + i * targetStride, out.bmp.bits.data() + i * out.bmp.stride,
                    static_cast<int32_t>(width));
  return true;
}

}  // namespace

void PngExpand2Bit(const uint8_t* src, uint8_t* dst, int32_t width) {
  // A nibble of two 2-bit pixels (a, b) becomes a byte of two 4-bit pixels (a, b).
  static constexpr uint8_t kWide[16] = {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13,
                                        0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33};
  const int32_t outBytes = (width + 1) / 2;
  for (int32_t i = 0; i < outBytes; ++i) {
    const uint8_t s = src[i >> 1];
    dst[i] = kWide[(i & 1) ? (s & 0xF) : (s >> 4)];
  }
}

std::optional<Bitmap> DecodePng(std::span<const uint8_t> file) {
  PngSource src{file, 0};
  if (!file.empty() && file[0] == kMarker) src.pos = 1;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || endInfo == nullptr) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &src, PngReadCallback);

  PngDecode decode;
  decode.fileSize = file.size();
  const bool ok = ReadPng(png, info, endInfo, decode);
  png_destroy_read_struct(&png, &info, &endInfo);
  if (!ok) return std::nullopt;
  return std::move(decode.bmp);
}

std::optional<Bitmap> LoadPngBitmap(std::string_view name) {
  std::optional<std::vector<uint8_t>> bytes = ReadImageFile(name);
  if (!bytes) return std::nullopt;
  return DecodePng(*bytes);
}

}  // namespace elDraw
