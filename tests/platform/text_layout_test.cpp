#include "platform/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_text.h"
#include "support/pixel_probe.h"

using platform::FakeText;
using platform::Rect;
using platform::Surface;
using platform::SurfaceLock;
using platform::TextAlign;
using platform::TextChar;
using platform::TextLayout;
using platform::TextPen;

namespace {

std::vector<TextChar> Chars(std::u32string_view text) { return platform::charsOf(text); }

std::string Utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) out += char(c);
    else if (c < 0x800) out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
    else out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  }
  return out;
}

constexpr uint32_t kInk = 0x00ABCDEF;
constexpr uint32_t kPaper = 0x00123456;

// The surface as text: '#' ink, '-' paper, '.' untouched, '?' anything else.
std::string Picture(const Surface& s) {
  std::string out;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      const uint32_t v = probe::get(s, x, y);
      out += v == 0 ? '.' : v == (kInk & 0xFFFF) || v == kInk ? '#' : v == kPaper || v == (kPaper & 0xFFFF) ? '-' : '?';
    }
    out += '\n';
  }
  return out;
}

// What a surface of w x h should show: boxes of ink (right and bottom exclusive) within clip.
struct Expected {
  int w, h;
  std::vector<std::string> rows;
  Expected(int w_, int h_) : w(w_), h(h_), rows(h_, std::string(w_, '.')) {}
  void box(int x0, int y0, int x1, int y1, char c = '#', Rect clip = {0, 0, 1 << 20, 1 << 20}) {
    for (int y = std::max({y0, 0, clip.top}); y < std::min({y1, h, clip.bottom}); ++y)
      for (int x = std::max({x0, 0, clip.left}); x < std::min({x1, w, clip.right}); ++x) rows[y][x] = c;
  }
  // The fake's glyph at the top-left (x, y) of its cell: the cell minus its last column and row.
  void glyph(int x, int y, int advance, int height, Rect clip = {0, 0, 1 << 20, 1 << 20}) {
    box(x, y, x + advance - 1, y + height - 1, '#', clip);
  }
  std::string text() const {
    std::string out;
    for (const std::string& r : rows) out += r + '\n';
    return out;
  }
};

struct Canvas {
  std::unique_ptr<Surface> surface;
  SurfaceLock lock;
  Canvas(int w, int h, const platform::PixelFormat& f = platform::kFormatX8R8G8B8) {
    surface = Surface::create(w, h, f);
    surface->beginText(lock);
  }
  ~Canvas() { surface->endText(); }
};

class TextLayoutTest : public ::testing::Test {
 protected:
  FakeText fonts;
  platform::FontId font16 = fonts.openFont({"Fake Sans", 16});  // single-byte 8 wide, double-byte 16
  TextLayout layout;

  TextPen Pen() const { return TextPen{font16, kInk, kPaper, false, false}; }
};

TEST_F(TextLayoutTest, WrapsAtBlanksAndAroundDoubleByteCharacters) {
  struct Case {
    std::u32string text;
    int32_t width;
    std::vector<std::u32string> lines;
    std::vector<int32_t> widths;
  } cases[] = {
      {U"AB CD", 100, {U"AB CD"}, {40}},
      {U"AB CD", 40, {U"AB CD"}, {40}},  // exactly the box
      {U"AB CD", 39, {U"AB", U"CD"}, {16, 16}},
      {U"AB   CD", 30, {U"AB", U"CD"}, {16, 16}},  // every blank of the break goes
      {U"あいうえお", 48, {U"あいう", U"えお"}, {48, 32}},
      {U"AB漢字", 40, {U"AB漢", U"字"}, {32, 16}},
      {U"漢AB", 24, {U"漢", U"AB"}, {16, 16}},
      {U"ABCDEFGH", 20, {U"ABCDEFGH"}, {64}},  // a word wider than the box keeps its line
      {U"ABCDEFGH IJ", 20, {U"ABCDEFGH", U"IJ"}, {64, 16}},
      {U"ｱｲｳｴｵ", 20, {U"ｱｲｳｴｵ"}, {40}},  // half-width katakana are single bytes: one word
      {U"A\r\nB\nC\rD", 100, {U"A", U"B", U"C", U"D"}, {8, 8, 8, 8}},
      {U"A\n", 100, {U"A"}, {8}},  // a break at the end adds no line
      {U"\n\n", 100, {U"", U""}, {0, 0}},
      {U"", 100, {}, {}},
      {U"  AB", 100, {U"  AB"}, {32}},  // blanks opening the text are kept
      {U"  ABCDEF", 20, {U"  ", U"ABCDEF"}, {16, 48}},
      {U"AB \nCD", 100, {U"AB ", U"CD"}, {24, 16}},  // blanks before a hard break stay on the line
      {U"AB CD あい", 0, {U"AB", U"CD", U"あ", U"い"}, {16, 16, 16, 16}},
      {U"AB CD", -5, {U"AB", U"CD"}, {16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text) + " in " + std::to_string(c.width));
    const std::vector<TextChar> chars = Chars(c.text);
    platform::layoutText(fonts, font16, chars, c.width, layout);
    std::vector<std::u32string> lines;
    std::vector<int32_t> widths;
    for (const platform::TextLine& l : layout.lines) {
      lines.push_back(c.text.substr(l.first, l.end - l.first));
      widths.push_back(l.width);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(layout.height, int32_t(c.lines.size()) * 16);
    EXPECT_EQ(layout.lineHeight, 16);
    int32_t widest = 0;
    for (int32_t w : c.widths) widest = std::max(widest, w);
    EXPECT_EQ(layout.width, widest);
  }
}

TEST_F(TextLayoutTest, UnknownFontLaysOutAndDrawsNothing) {
  const std::vector<TextChar> chars = Chars(U"AB");
  platform::layoutText(fonts, platform::FontId{99}, chars, 100, layout);
  EXPECT_TRUE(layout.lines.empty());
  Canvas canvas(8, 8);
  TextPen pen = Pen();
  pen.font = platform::FontId{};
  platform::drawTextBox(canvas.lock, fonts, pen, {0, 0, 8, 8}, TextAlign::left, chars, layout);
  platform::drawTextLine(canvas.lock, fonts, pen, 0, 0, chars, {0, 0, 8, 8});
  EXPECT_EQ(Picture(*canvas.surface), Expected(8, 8).text());
}

TEST_F(TextLayoutTest, BoxPutsEveryGlyphInItsCellLineByLine) {
  Canvas canvas(48, 40);
  platform::drawTextBox(canvas.lock, fonts, Pen(), {4, 2, 44, 40}, TextAlign::left, Chars(U"AB漢字 C"), layout);
  Expected e(48, 40);
  e.glyph(4, 2, 8, 16);    // A
  e.glyph(12, 2, 8, 16);   // B
  e.glyph(20, 2, 16, 16);  // 漢
  e.glyph(4, 18, 16, 16);  // 字, on the next line
  e.glyph(28, 18, 8, 16);  // C after the blank
  EXPECT_EQ(Picture(*canvas.surface), e.text());
}

TEST_F(TextLayoutTest, AlignsEachLineByItsOwnWidth) {
  struct Case {
    TextAlign align;
    int firstX, secondX;
  } cases[] = {
      {TextAlign::left, 0, 0},
      {TextAlign::center, 12, 8},  // (40 - 16) / 2, (40 - 24) / 2
      {TextAlign::right, 24, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align));
    Canvas canvas(40, 32);
    platform::drawTextBox(canvas.lock, fonts, Pen(), {0, 0, 40, 32}, c.align, Chars(U"漢\nABC"), layout);
    Expected e(40, 32);
    e.glyph(c.firstX, 0, 16, 16);
    for (int i = 0; i < 3; ++i) e.glyph(c.secondX + 8 * i, 16, 8, 16);
    EXPECT_EQ(Picture(*canvas.surface), e.text());
  }
}

TEST_F(TextLayoutTest, BoxClipsWhatLeavesIt) {
  // A word wider than the box runs out on the right; the second line is cut by the bottom.
  const Rect box{4, 2, 24, 26};
  Canvas canvas(40, 40);
  platform::drawTextBox(canvas.lock, fonts, Pen(), box, TextAlign::left, Chars(U"ABCD EF GH"), layout);
  Expected e(40, 40);
  for (int i = 0; i < 4; ++i) e.glyph(4 + 8 * i, 2, 8, 16, box);
  e.glyph(4, 18, 8, 16, box);
  e.glyph(12, 18, 8, 16, box);
  EXPECT_EQ(Picture(*canvas.surface), e.text());

  // Boxes hanging off any edge of the surface, and one far outside it.
  for (const Rect& b : {Rect{-30, -10, 20, 10}, Rect{30, 30, 90, 90}, Rect{-100000, 5, -99000, 9},
                        Rect{INT32_MAX - 20, INT32_MAX - 20, INT32_MAX, INT32_MAX}}) {
    Canvas c2(40, 40);
    platform::drawTextBox(c2.lock, fonts, Pen(), b, TextAlign::right, Chars(U"漢字 ABC"), layout);
    const std::string picture = Picture(*c2.surface);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) {
          ASSERT_EQ(picture[y * 41 + x], '.') << x << "," << y;
        }
      }
    }
  }
}

TEST_F(TextLayoutTest, MeasureGivesTheRectangleThatDrawingFills) {
  struct Case {
    std::u32string text;
    int32_t width;
  } cases[] = {
      {U"AB CD", 24}, {U"あいうえおかきくけこ", 50}, {U"AB漢字 CDEFGH\nIJ", 40}, {U"ABCDEFGHIJ", 16}, {U"漢", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    const std::vector<TextChar> chars = Chars(c.text);
    const Rect box{3, 5, 3 + c.width, 400};
    const Rect measured = platform::measureTextBox(fonts, font16, chars, box, layout);
    Canvas canvas(300, 420);
    platform::drawTextBox(canvas.lock, fonts, Pen(), box, TextAlign::left, chars, layout);
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    for (int y = 0; y < 420; ++y)
      for (int x = 0; x < 300; ++x)
        if (probe::get(*canvas.surface, x, y) != 0) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        }
    // Every text here ends its lines with a glyph, whose box leaves out the cell's last column and row;
    // a word wider than the box is measured whole and drawn up to the box's edge.
    EXPECT_EQ(measured.left, left);
    EXPECT_EQ(measured.top, top);
    EXPECT_EQ(std::min(measured.right, box.right), std::min(right + 1, box.right));
    EXPECT_EQ(measured.bottom, bottom + 1);
  }
  EXPECT_EQ(platform::measureTextBox(fonts, font16, {}, {7, 9, 50, 50}, layout).bottom, 9);
}

TEST_F(TextLayoutTest, LineDrawsEveryCharacterOnOneLine) {
  // A line break is just another character of the line (the fake gives it no pixels); the surface's
  // left edge cuts the first glyph.
  Canvas canvas(40, 20, platform::kFormat565);
  TextPen pen = Pen();
  pen.color = kInk & 0xFFFF;
  platform::drawTextLine(canvas.lock, fonts, pen, -4, 2, Chars(U"A\rあ"), {0, 0, 40, 20});
  Expected e(40, 20);
  e.glyph(-4, 2, 8, 16);
  e.glyph(12, 2, 16, 16);
  EXPECT_EQ(Picture(*canvas.surface), e.text());
}

TEST_F(TextLayoutTest, OpaqueTextFillsItsCellsAndUnderlineRunsUnderTheBaseLine) {
  Canvas canvas(40, 20);
  TextPen pen = Pen();
  pen.opaque = true;
  pen.underline = true;
  platform::drawTextLine(canvas.lock, fonts, pen, 2, 1, Chars(U"A B"), {0, 0, 40, 20});
  Expected e(40, 20);
  e.box(2, 1, 26, 17, '-');  // three cells of 8 x 16
  e.glyph(2, 1, 8, 16);
  e.glyph(18, 1, 8, 16);
  e.box(2, 14, 26, 15);  // the row below the base line (1 + ascent 12), the whole width
  EXPECT_EQ(Picture(*canvas.surface), e.text());

  // Wrapped opaque text fills each line's own width only.
  Canvas c2(40, 40);
  platform::drawTextBox(c2.lock, fonts, TextPen{font16, kInk, kPaper, true, false}, {0, 0, 24, 40},
                        TextAlign::left, Chars(U"AB CDE"), layout);
  Expected e2(40, 40);
  e2.box(0, 0, 16, 16, '-');
  e2.box(0, 16, 24, 32, '-');
  for (int i = 0; i < 2; ++i) e2.glyph(8 * i, 0, 8, 16);
  for (int i = 0; i < 3; ++i) e2.glyph(8 * i, 16, 8, 16);
  EXPECT_EQ(Picture(*c2.surface), e2.text());
}

TEST_F(TextLayoutTest, TurnedFontsTurnTheLineAboutItsFirstCell) {
  // The fake's glyphs stay upright boxes; what turns is where each one is put: origin = start +
  // along the base line (cos, -sin) + ascent down it (sin, cos).
  struct Case {
    int32_t escapement;
    int ax, ay, bx, by;  // origins of A and B (on the base line)
  } cases[] = {
      {900, 20 + 12, 40, 20 + 12, 40 - 8},
      {1800, 20, 40 - 12, 20 - 8, 40 - 12},
      {-900, 20 - 12, 40, 20 - 12, 40 + 8},  // the same as 2700
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapement);
    const platform::FontId turned = fonts.openFont({"Fake Sans", 16, 0, false, c.escapement});
    Canvas canvas(64, 64);
    platform::drawTextLine(canvas.lock, fonts, TextPen{turned, kInk, 0, false, false}, 20, 40, Chars(U"AB"),
                           {0, 0, 64, 64});
    Expected e(64, 64);
    e.glyph(c.ax, c.ay - 12, 8, 16);
    e.glyph(c.bx, c.by - 12, 8, 16);
    EXPECT_EQ(Picture(*canvas.surface), e.text());
  }
}

}  // namespace
