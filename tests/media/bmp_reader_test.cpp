#include "media/draw/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/draw/resources.h"

namespace {

using elDraw::Bitmap;

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) { v[at] = x & 0xFF; v[at + 1] = (x >> 8) & 0xFF; }
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// The colour of test pixel (x, y): its coordinates readable in the result.
uint32_t Coded(int x, int y) { return 0x100000u * (x + 1) + 0x1000u * (y + 1) + 0x40u; }

// A BMP file written here, field by field: 40-byte header, `bits` deep, top-down when asked. Indexed
// pictures use a table whose entry i is Coded(i, 0), and pixel (x, y) takes index (x + 2y) mod entries.
std::vector<uint8_t> MakeBmp(int width, int height, int bits, bool topDown) {
  const int entries = bits <= 8 ? 1 << bits : 0;
  const int stride = ((width * bits + 31) / 32) * 4;
  const size_t off = 14 + 40 + entries * 4;
  std::vector<uint8_t> f(off + size_t(stride) * height, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  Put32(f, 10, static_cast<uint32_t>(off));
  Put32(f, 14, 40);
  Put32(f, 18, width);
  Put32(f, 22, topDown ? -height : height);
  Put16(f, 26, 1);
  Put16(f, 28, bits);
  for (int i = 0; i < entries; ++i) Put32(f, 54 + i * 4, Coded(i, 0));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = f.data() + off + size_t(topDown ? y : height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = Coded(x, y);
      if (bits <= 8) {
        const int idx = (x + 2 * y) % entries;
        const int shift = 8 - bits - (x * bits) % 8;
        row[x * bits / 8] |= static_cast<uint8_t>(idx << shift);
      } else if (bits >= 24) {
        uint8_t* p = row + x * (bits / 8);
        p[0] = c & 0xFF;
        p[1] = (c >> 8) & 0xFF;
        p[2] = (c >> 16) & 0xFF;
        if (bits == 32) p[3] = static_cast<uint8_t>(x + y);
      }
    }
  }
  return f;
}

uint32_t Expected(int x, int y, int bits) {
  if (bits <= 8) return Coded((x + 2 * y) % (1 << bits), 0) & 0xFFFFFF;
  uint32_t c = Coded(x, y) & 0xFFFFFF;
  if (bits == 32) c |= uint32_t(x + y) << 24;
  return c;
}

TEST(BmpReader, DepthsAndRowOrders) {
  for (int bits : {1, 4, 8, 24, 32})
    for (bool topDown : {false, true})
      for (int width : {1, 3, 5}) {
        const int height = 3;
        std::optional<Bitmap> bmp = elDraw::DecodeBmp(MakeBmp(width, height, bits, topDown));
        ASSERT_TRUE(bmp) << bits << " " << topDown << " " << width;
        EXPECT_EQ(bmp->bitsPerPixel, bits);
        EXPECT_EQ(bmp->width, width);
        EXPECT_EQ(bmp->height, height);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            EXPECT_EQ(bmp->PixelAt(x, y), Expected(x, y, bits)) << bits << "bpp top-down " << topDown << " at " << x << "," << y;
      }
}

TEST(BmpReader, SixteenBitAndBitFieldsWiden) {
  // 5-5-5 without bit fields: white and pure blue.
  std::vector<uint8_t> f = MakeBmp(2, 1, 16, false);
  Put16(f, 54, 0x7FFF);
  Put16(f, 56, 0x001F);
  auto bmp = elDraw::DecodeBmp(f);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->bitsPerPixel, 24);
  EXPECT_EQ(bmp->PixelAt(0, 0), 0xFFFFFFu);
  EXPECT_EQ(bmp->PixelAt(1, 0), 0x0000FFu);
}

TEST(BmpReader, DamagedHeadersAreRefused) {
  const std::vector<uint8_t> good = MakeBmp(4, 4, 8, false);
  ASSERT_TRUE(elDraw::DecodeBmp(good));
  struct Case { const char* what; size_t at; uint32_t value; bool wide; };
  const Case cases[] = {
      {"signature", 0, 'X', false},          {"header size", 14, 41, true},
      {"planes", 26, 2, false},              {"depth", 28, 7, false},
      {"compression RLE", 30, 1, true},      {"zero width", 18, 0, true},
      {"negative width", 18, 0xFFFFFFF0u, true}, {"huge height", 22, 0x7FFFFFFFu, true},
      {"bits past the end", 10, 0x7FFFFFF0u, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.wide) Put32(bad, c.at, c.value); else bad[c.at] = static_cast<uint8_t>(c.value);
    EXPECT_FALSE(elDraw::DecodeBmp(bad)) << c.what;
    // Behind the marker "T" the same header is checked the same way.
    std::vector<uint8_t> marked = {'T'};
    marked.insert(marked.end(), bad.begin(), bad.end());
    EXPECT_EQ(elDraw::DecodeMarkedBmp(marked).has_value(), c.at == 0) << "marked " << c.what;
  }
  for (size_t cut : {size_t{0}, size_t{10}, size_t{30}, size_t{100}, good.size() - 1}) {
    std::vector<uint8_t> part(good.begin(), good.begin() + cut);
    EXPECT_FALSE(elDraw::DecodeBmp(part)) << "cut at " << cut;
    std::vector<uint8_t> marked = {'T'};
    marked.insert(marked.end(), part.begin(), part.end());
    EXPECT_FALSE(elDraw::DecodeMarkedBmp(marked)) << "marked, cut at " << cut;
  }
}

TEST(BmpReader, MarkedFiles) {
  const std::vector<uint8_t> plain = MakeBmp(3, 2, 24, false);
  std::vector<uint8_t> marked = {'T'};
  marked.insert(marked.end(), plain.begin(), plain.end());
  auto a = elDraw::DecodeBmp(plain), b = elDraw::DecodeMarkedBmp(marked);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->bits, b->bits);
  // Without the marker, or as a plain BMP with one, it is not this form.
  EXPECT_FALSE(elDraw::DecodeMarkedBmp(plain));
  EXPECT_FALSE(elDraw::DecodeBmp(marked));
  // "T" followed by a PNG signature and header is refused here (the PNG reader takes it).
  const uint8_t png[] = {'T', 0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                         0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1F, 0x15, 0xC4, 0x89};
  EXPECT_FALSE(elDraw::DecodeMarkedBmp(png));
}

TEST(Resources, SysFontSheetAndIcon) {
  const Bitmap* font = elDraw::FindBitmapResource("SYSFONT");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font, elDraw::FindBitmapResource("sysfont"));
  EXPECT_EQ(elDraw::FindBitmapResource("MAIN"), nullptr);
  EXPECT_EQ(elDraw::FindBitmapResource("SYSFONT.bmp"), nullptr);
  EXPECT_EQ(font->width, 128);
  EXPECT_EQ(font->height, 48);
  // Code c at column (c - 32) mod 16, row (c - 32) / 16: the space is empty, every other printable
  // glyph has lit pixels, and no glyph but 127 touches its cell's right column.
  for (int c = 32; c < 128; ++c) {
    const int gx = (c - 32) % 16 * 8, gy = (c - 32) / 16 * 8;
    int lit = 0, rightEdge = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool on = font->PixelAt(gx + x, gy + y) == 0xFFFFFFu;
        lit += on;
        if (x == 7) rightEdge += on;
      }
    if (c == ' ') EXPECT_EQ(lit, 0);
    else EXPECT_GT(lit, 0) << c;
    if (c != 127) {
      EXPECT_EQ(rightEdge, 0) << c;
    }
  }
  const Bitmap& icon = elDraw::MainIcon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.bitsPerPixel, 32);
  EXPECT_EQ(icon.PixelAt(0, 0) >> 24, 0u);
  EXPECT_EQ(icon.PixelAt(16, 16) >> 24, 0xFFu);
}

}  // namespace
