#include "media/draw/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using elDraw::Bitmap;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Suite(const std::string& name) { return std::string(TOVEK_CORPUS_DIR) + "/pngsuite/" + name; }

uint32_t BE32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

// The file without its colour-space chunks, and with gamma 1.0 for 16-bit files, so that libpng's
// simplified reader passes the samples through: it takes 8-bit samples without a gamma chunk as sRGB
// (no conversion into sRGB output) and 16-bit samples at gamma 1.0 as linear (none into linear output).
std::vector<uint8_t> WithoutColorSpace(const std::vector<uint8_t>& png, bool linear) {
  std::vector<uint8_t> out(png.begin(), png.begin() + 8);
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t len = BE32(&png[at]);
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const size_t end = at + 12 + len;
    if (type != "gAMA" && type != "sRGB" && type != "iCCP" && type != "cHRM" && type != "sBIT")
      out.insert(out.end(), png.begin() + at, png.begin() + end);
    if (type == "IHDR" && linear) {
      // gAMA 100000 (1.0), its CRC computed here.
      uint8_t chunk[16] = {0, 0, 0, 4, 'g', 'A', 'M', 'A', 0, 1, 0x86, 0xA0};
      uLong crc = crc32(0, chunk + 4, 8);
      for (int i = 0; i < 4; ++i) chunk[12 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
      out.insert(out.end(), chunk, chunk + 16);
    }
    at = end;
  }
  return out;
}

struct Reference {
  int width = 0, height = 0;
  bool linear = false;
  bool alpha = false;
  std::vector<uint16_t> px;  // B, G, R, A per pixel, top-down
};

Reference DecodeWithSimplifiedApi(const std::vector<uint8_t>& file, int bitDepth, int colorType) {
  Reference ref;
  ref.linear = bitDepth == 16;
  ref.alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  std::vector<uint8_t> bytes = WithoutColorSpace(file, ref.linear);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
  image.format = PNG_FORMAT_BGRA | (ref.linear ? PNG_FORMAT_FLAG_LINEAR : 0);
  ref.width = static_cast<int>(image.width);
  ref.height = static_cast<int>(image.height);
  const size_t n = size_t{image.width} * image.height * 4;
  if (ref.linear) {
    ref.px.resize(n);
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, ref.px.data(), 0, nullptr)) << image.message;
  } else {
    std::vector<uint8_t> px8(n);
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, px8.data(), 0, nullptr)) << image.message;
    ref.px.assign(px8.begin(), px8.end());
  }
  png_image_free(&image);
  return ref;
}

int Header(const std::vector<uint8_t>& file, int offset) { return file.size() > 26 ? file[offset] : -1; }

class PngSuiteTest : public ::testing::TestWithParam<std::string> {};

// Every picture of the suite decodes to the layout its colour type asks for, with the same pixels as
// libpng's own simplified reader gives.
TEST_P(PngSuiteTest, MatchesSimplifiedReader) {
  const std::vector<uint8_t> file = ReadFile(Suite(GetParam()));
  ASSERT_GT(file.size(), 33u);
  const int bitDepth = Header(file, 24), colorType = Header(file, 25);
  std::optional<Bitmap> bmp = elDraw::DecodePng(file);
  ASSERT_TRUE(bmp.has_value());

  int expectBits = 0;
  switch (colorType) {
    case 6: case 4: expectBits = 32; break;
    case 2: expectBits = 24; break;
    default: expectBits = bitDepth == 2 ? 4 : bitDepth == 16 ? 8 : bitDepth;
  }
  EXPECT_EQ(bmp->bitsPerPixel, expectBits);
  EXPECT_EQ(bmp->stride, (bmp->bitsPerPixel * bmp->width + 31) / 32 * 4);
  EXPECT_EQ(bmp->bits.size(), size_t(bmp->stride) * bmp->height);
  if (expectBits <= 8) {
    EXPECT_EQ(bmp->colorTable.size(), size_t{1} << expectBits);
  }

  const Reference ref = DecodeWithSimplifiedApi(file, bitDepth, colorType);
  ASSERT_EQ(bmp->width, ref.width);
  ASSERT_EQ(bmp->height, ref.height);
  int mismatches = 0, compared = 0;
  for (int y = 0; y < ref.height && mismatches < 5; ++y)
    for (int x = 0; x < ref.width && mismatches < 5; ++x) {
      const uint16_t* r = &ref.px[(size_t(y) * ref.width + x) * 4];
      uint32_t want = 0;
      const int shift = ref.linear ? 8 : 0;
      const uint32_t a = r[3] >> shift;
      // Linear output is premultiplied by alpha (also the alpha of a transparent-colour chunk, which
      // our reader leaves to colour keys): only opaque pixels carry their colour unchanged there.
      if (ref.linear && r[3] != 65535) {
        if (!ref.alpha) continue;
        const uint32_t got = bmp->PixelAt(x, y);
        EXPECT_EQ(got >> 24, a) << GetParam() << " alpha at " << x << "," << y;
        // Our 8-bit colour c stands for 16-bit values c * 256 .. c * 256 + 255; premultiplied, the
        // reference must fall inside that range times alpha.
        for (int ch = 0; ch < 3; ++ch) {
          const double c8 = (got >> (8 * ch)) & 0xFF, alpha16 = r[3];
          const double lo = c8 * 256 * alpha16 / 65535, hi = (c8 * 256 + 255) * alpha16 / 65535;
          EXPECT_TRUE(r[ch] + 1.0 >= lo && r[ch] <= hi + 1.0) << GetParam() << " channel " << ch << " at " << x << "," << y;
        }
        ++compared;
        continue;
      }
      ++compared;
      want = (uint32_t{r[2]} >> shift << 16) | (uint32_t{r[1]} >> shift << 8) | (uint32_t{r[0]} >> shift);
      if (ref.alpha) want |= a << 24;
      const uint32_t got = bmp->PixelAt(x, y) & (ref.alpha ? 0xFFFFFFFFu : 0xFFFFFFu);
      if (got != want) {
        ++mismatches;
        ADD_FAILURE() << GetParam() << " pixel " << x << "," << y << " got " << std::hex << got << " want " << want;
      }
    }
  EXPECT_GT(compared, 0);
}

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(TOVEK_CORPUS_DIR) + "/pngsuite"))
    if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, PngSuiteTest, ::testing::ValuesIn(SuiteFiles()),
                         [](const auto& info) {
                           std::string n = info.param.substr(0, info.param.size() - 4);
                           return n;
                         });

}  // namespace

namespace {

// A PNG written here with libpng's writer: `rows` are packed rows as the PNG holds them.
std::vector<uint8_t> WritePng(int width, int height, int bitDepth, int colorType,
                              const std::vector<std::vector<uint8_t>>& rows,
                              const std::vector<png_color>& palette = {}) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (const auto& r : rows) png_write_row(png, r.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngReader, MarkerInFrontDecodesAsWithout) {
  const std::vector<uint8_t> plain = ReadFile(Suite("basn3p04.png"));
  std::vector<uint8_t> marked = {'T'};
  marked.insert(marked.end(), plain.begin(), plain.end());
  auto a = elDraw::DecodePng(plain), b = elDraw::DecodePng(marked);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->bits, b->bits);
  EXPECT_EQ(a->colorTable, b->colorTable);
  EXPECT_EQ(b->bitsPerPixel, 4);

  // The marker followed by something that is no PNG, and a bare non-PNG.
  EXPECT_FALSE(elDraw::DecodePng(std::vector<uint8_t>{'T', 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(elDraw::DecodePng(std::vector<uint8_t>{}));
  EXPECT_FALSE(elDraw::DecodePng(std::vector<uint8_t>{'T'}));
}

TEST(PngReader, TruncatedAndDamagedFilesFailCleanly) {
  const std::vector<uint8_t> good = ReadFile(Suite("basn6a08.png"));
  ASSERT_TRUE(elDraw::DecodePng(good));
  // Cut anywhere: inside the signature, the header, the image data, before the end chunk.
  for (size_t cut : {size_t{4}, size_t{20}, size_t{40}, good.size() / 2, good.size() - 12, good.size() - 1}) {
    std::vector<uint8_t> part(good.begin(), good.begin() + cut);
    EXPECT_FALSE(elDraw::DecodePng(part)) << "cut at " << cut;
  }
  // A flipped bit in the image data breaks its checksum; one in the header breaks the header's.
  for (size_t at : {size_t{20}, good.size() / 2}) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x10;
    EXPECT_FALSE(elDraw::DecodePng(bad)) << "flipped at " << at;
  }
  // A header that claims a picture far larger than any the engine shows.
  std::vector<uint8_t> huge = WritePng(1, 1, 8, PNG_COLOR_TYPE_GRAY, {{0}});
  huge[16] = 0x7F;  // width's top byte
  const uLong crc = crc32(0, huge.data() + 12, 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_FALSE(elDraw::DecodePng(huge));
}

// 2-bit pictures widen to 4 bits without a byte past the row, at every width modulo four.
TEST(PngReader, TwoBitPicturesWidenToFourBits) {
  for (int width = 1; width <= 9; ++width) {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> row((width * 2 + 7) / 8, 0);
    for (int x = 0; x < width; ++x) row[x / 4] |= static_cast<uint8_t>((x % 4) << (6 - 2 * (x % 4)));
    rows.push_back(row);
    rows.push_back(row);
    const std::vector<png_color> pal = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    for (int type : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_PALETTE}) {
      auto bmp = elDraw::DecodePng(WritePng(width, 2, 2, type, rows, type == PNG_COLOR_TYPE_PALETTE ? pal : std::vector<png_color>{}));
      ASSERT_TRUE(bmp) << width;
      EXPECT_EQ(bmp->bitsPerPixel, 4);
      ASSERT_EQ(bmp->colorTable.size(), 16u);
      for (int x = 0; x < width; ++x) {
        const uint8_t nibble = (bmp->Row(0)[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
        EXPECT_EQ(nibble, x % 4) << "width " << width << " x " << x;
      }
      if (type == PNG_COLOR_TYPE_GRAY) {
        EXPECT_EQ(bmp->colorTable[0], 0x000000u);
        EXPECT_EQ(bmp->colorTable[1], 0x555555u);
        EXPECT_EQ(bmp->colorTable[2], 0xAAAAAAu);
        EXPECT_EQ(bmp->colorTable[3], 0xFFFFFFu);
      } else {
        // Three palette colours; the fourth and the twelve widened entries stay black.
        EXPECT_EQ(bmp->colorTable[2], 0x46505Au);
        EXPECT_EQ(bmp->colorTable[3], 0u);
      }
      for (int i = 4; i < 16; ++i) EXPECT_EQ(bmp->colorTable[i], 0u);
    }
  }
}

TEST(PngReader, ColourTablesAndRowOrder) {
  // 1-bit grey: black and white; the first PNG row is the top row, stored last.
  auto bmp = elDraw::DecodePng(WritePng(3, 2, 1, PNG_COLOR_TYPE_GRAY, {{0x80}, {0x40}}));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->bitsPerPixel, 1);
  EXPECT_EQ(bmp->colorTable, (std::vector<uint32_t>{0x000000, 0xFFFFFF}));
  EXPECT_EQ(bmp->stride, 4);
  EXPECT_EQ(bmp->bits[4], 0x80);  // top row at the end
  EXPECT_EQ(bmp->bits[0], 0x40);
  EXPECT_EQ(bmp->PixelAt(0, 0), 0xFFFFFFu);
  EXPECT_EQ(bmp->PixelAt(1, 1), 0xFFFFFFu);
  EXPECT_EQ(bmp->PixelAt(1, 0), 0u);

  // 4-bit grey: steps of 17.
  bmp = elDraw::DecodePng(WritePng(1, 1, 4, PNG_COLOR_TYPE_GRAY, {{0x70}}));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->colorTable[7], 0x777777u);
  EXPECT_EQ(bmp->colorTable[15], 0xFFFFFFu);

  // Grey with alpha becomes 32 bits with the grey in every colour.
  bmp = elDraw::DecodePng(WritePng(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x12, 0x80, 0xFE, 0x01}}));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->bitsPerPixel, 32);
  EXPECT_EQ(bmp->PixelAt(0, 0), 0x80121212u);
  EXPECT_EQ(bmp->PixelAt(1, 0), 0x01FEFEFEu);

  // 8-bit palette with two colours: the other 254 entries black.
  bmp = elDraw::DecodePng(WritePng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{1, 0}}, {{255, 0, 0}, {0, 0, 255}}));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->colorTable.size(), 256u);
  EXPECT_EQ(bmp->PixelAt(0, 0), 0x0000FFu);
  EXPECT_EQ(bmp->PixelAt(1, 0), 0xFF0000u);
  EXPECT_EQ(bmp->colorTable[2], 0u);
}

TEST(PngReader, InterlacedEqualsProgressive) {
  for (const char* name : {"basn0g08", "basn2c16", "basn3p08", "basn4a16", "basn6a08"}) {
    auto a = elDraw::DecodePng(ReadFile(Suite(std::string(name) + ".png")));
    auto b = elDraw::DecodePng(ReadFile(Suite(std::string("i") + name + ".png")));
    ASSERT_TRUE(a && b) << name;
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    int diffs = 0;
    for (int y = 0; y < a->height; ++y)
      for (int x = 0; x < a->width; ++x) diffs += a->PixelAt(x, y) != b->PixelAt(x, y);
    EXPECT_EQ(diffs, 0) << name;
  }
}

TEST(PngReader, LoadsByNameAndMissingFileFails) {
  auto bmp = elDraw::LoadPngBitmap(Suite("basn2c08.png"));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->bitsPerPixel, 24);
  EXPECT_FALSE(elDraw::LoadPngBitmap(Suite("no-such-picture.png")));
}

}  // namespace
