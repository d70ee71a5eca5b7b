/*
 * Drives the FreeType text backend with the installed IPA fonts, and skips where they are missing.
 * Fonts are opened from a face name, height, weight and escapement, and the resulting id is then
 * used for metrics, glyph runs, and measuring and drawing through the text layout. Drawn text is
 * judged by where its ink lies on a surface and not by a stored picture. The last test covers the
 * font cache, where ids go stale once their font is dropped.
 */
#include "platform/freetype_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_layout.h"
#include "support/fake_text.h"
#include "support/pixel_probe.h"

using platform::FontId;
using platform::FreetypeText;
using platform::Glyph;
using platform::GlyphRun;
using platform::Rect;
using platform::Surface;
using platform::TextPen;

namespace {

// Not zero, which counts as an untouched pixel. Glyphs are drawn in plain ink, so a blended edge
// would give a value other than these two and show up in InkOf.
constexpr uint32_t kInk = 0x00FEDCBA;

// The IPA fonts that the Japanese face names stand for, as Debian installs them.
bool IpaFontsInstalled() {
  return std::filesystem::exists("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf") &&
         std::filesystem::exists("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
}

// The skip in SetUp also keeps the test body from running, so the tests can take the fonts for
// granted. Each test has its own FreetypeText and so starts with an empty font cache.
class FreetypeTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IpaFontsInstalled()) GTEST_SKIP() << "the IPA fonts are not installed";
  }

  FreetypeText text;
  platform::TextLayout layout;

  FontId Open(std::string_view face, int32_t height = 24, int32_t weight = 0, int32_t escapement = 0) {
    platform::FontSpec spec;
    spec.face = face;
    spec.height = height;
    spec.weight = weight;
    spec.escapement = escapement;
    return text.openFont(spec);
  }

  // The glyph's runs belong to the backend's cache, so they are copied out; tests can then hold
  // runs of several fonts at once.
  std::vector<GlyphRun> Runs(FontId font, char32_t c) {
    Glyph g;
    EXPECT_TRUE(text.glyph(font, c, g));
    return std::vector<GlyphRun>(g.runs, g.runs + g.runCount);
  }

  int32_t Advance(FontId font, char32_t c) {
    Glyph g;
    return text.glyph(font, c, g) ? g.advance : -1;
  }
};

// Ink bounds of a surface (right and bottom exclusive), and whether every pixel is ink or untouched.
struct Ink {
  // Starts inside out, so the first ink pixel sets all four sides. With no ink it stays that way,
  // and right is less than left.
  Rect bounds{1 << 20, 1 << 20, -1, -1};
  int pixels = 0;
  bool monochrome = true;
};

Ink InkOf(const Surface& s) {
  Ink ink;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const uint32_t v = probe::get(s, x, y);
      if (v == 0) continue;
      if (v != kInk) ink.monochrome = false;
      ++ink.pixels;
      ink.bounds.left = std::min(ink.bounds.left, x);
      ink.bounds.top = std::min(ink.bounds.top, y);
      ink.bounds.right = std::max(ink.bounds.right, x + 1);
      ink.bounds.bottom = std::max(ink.bounds.bottom, y + 1);
    }
  return ink;
}

TEST_F(FreetypeTextTest, AJapaneseLineTakesItsCellsAndStaysInItsBox) {
  const FontId font = Open("標準ゴシック");
  ASSERT_TRUE(font);
  platform::FontMetrics m;
  ASSERT_TRUE(text.metrics(font, m));
  EXPECT_EQ(m.height, 24);
  EXPECT_EQ(m.ascent + m.descent, 24);

  const auto line = platform::charsOf(U"日本語のテキスト表示");  // ten full-width characters
  // The box is 240 by 40 but the text is only 24 high, so the measured height of 24 shows that the
  // result is fitted to the line and is not the box itself.
  const Rect box{10, 8, 10 + 24 * 10, 8 + 40};
  const Rect measured = platform::measureTextBox(text, font, line, box, layout);
  EXPECT_EQ(measured.right - measured.left, 240);  // full-width characters advance one em
  EXPECT_EQ(measured.bottom - measured.top, 24);
  ASSERT_EQ(layout.lines.size(), 1u);

  auto surface = Surface::create(280, 64, platform::kFormatX8R8G8B8);
  platform::SurfaceLock lock;
  ASSERT_EQ(surface->beginText(lock), platform::SurfaceResult::ok);
  platform::drawTextBox(lock, text, TextPen{font, kInk, 0, false, false}, box, platform::TextAlign::left, line,
                        layout);
  surface->endText();
  const Ink ink = InkOf(*surface);
  EXPECT_TRUE(ink.monochrome);
  EXPECT_GT(ink.pixels, 400);
  EXPECT_GE(ink.bounds.left, measured.left);
  EXPECT_GE(ink.bounds.top, measured.top);
  EXPECT_LE(ink.bounds.right, measured.right);
  EXPECT_LE(ink.bounds.bottom, measured.bottom);
  EXPECT_GT(ink.bounds.right - ink.bounds.left, 200);  // the glyphs spread over the line

  // Four characters a line in a box of 96: three lines.
  EXPECT_EQ(platform::measureTextBox(text, font, line, {0, 0, 96, 200}, layout).bottom, 72);
}

TEST_F(FreetypeTextTest, JapaneseFaceNamesGiveTheIpaFonts) {
  // The number of runs in this one character serves as a fingerprint of the font. The assertion
  // that the two counts differ comes first, since the table below would prove nothing if they were
  // equal.
  const std::vector<GlyphRun> gothic = Runs(Open("IPAGothic"), U'漢');
  const std::vector<GlyphRun> mincho = Runs(Open("IPAMincho"), U'漢');
  ASSERT_FALSE(gothic.empty());
  ASSERT_NE(gothic.size(), mincho.size());
  struct Case {
    const char* face;
    bool isMincho;
  } cases[] = {
      {"標準ゴシック", false}, {"ＭＳ ゴシック", false}, {"MS Gothic", false}, {"ms gothic", false},
      {"標準明朝", true},      {"ＭＳ 明朝", true},      {"MS Mincho", true},  {"No Such Face", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    const std::vector<GlyphRun> runs = Runs(Open(c.face), U'漢');
    EXPECT_EQ(runs.size(), (c.isMincho ? mincho : gothic).size());
  }
  // The P forms are proportional: a narrow letter is narrower than half an em.
  EXPECT_EQ(Advance(Open("ＭＳ ゴシック"), U'i'), 12);
  // The full-width P marks the proportional face; without it, as just above, the same letter takes
  // exactly half of the 24-pixel em.
  EXPECT_LT(Advance(Open("ＭＳ Ｐゴシック"), U'i'), 12);
  EXPECT_LT(Advance(Open("MS PMincho"), U'i'), 12);

  // The listing starts with those names, as Shift-JIS faces, and has the IPA families themselves.
  const auto faces = text.faces();
  ASSERT_GE(faces.size(), 4u);
  EXPECT_EQ(faces[0].name, "標準ゴシック");
  bool ipaGothic = false;
  for (const platform::FontFace& f : faces) {
    // Searching at position 0 only makes this a test for the beginning of the name.
    if (f.name.rfind("ＭＳ", 0) == 0) {
      EXPECT_EQ(f.charset, platform::kCharsetShiftJis) << f.name;
    }
    if (f.name == "IPAGothic") ipaGothic = f.charset == platform::kCharsetShiftJis;
  }
  EXPECT_TRUE(ipaGothic);
}

TEST_F(FreetypeTextTest, HeightsWeightsAndAngles) {
  struct Case {
    // Negative heights give the same cell as positive ones, 0 gives the default, and a height
    // beyond the limit is cut to it.
    int32_t asked, cell;
  } heights[] = {{24, 24}, {-24, 24}, {0, platform::kDefaultFontHeight}, {100000, platform::kMaxFontHeight}, {7, 7}};
  for (const Case& c : heights) {
    SCOPED_TRACE(c.asked);
    platform::FontMetrics m;
    ASSERT_TRUE(text.metrics(Open("IPAGothic", c.asked), m));
    EXPECT_EQ(m.height, c.cell);
  }

  // No bold IPA face: set twice one pixel apart, one pixel wider.
  EXPECT_EQ(Advance(Open("IPAGothic", 24, 700), U'漢'), 25);
  // Compares the first run of the letter's stem: emboldening must widen the ink itself and not
  // just the advance.
  EXPECT_GT(Runs(Open("IPAGothic", 24, 700), U'l').front().x1 - Runs(Open("IPAGothic", 24, 700), U'l').front().x0,
            Runs(Open("IPAGothic"), U'l').front().x1 - Runs(Open("IPAGothic"), U'l').front().x0);

  // A quarter turn: the line runs up the surface, its advances as upright.
  const FontId turned = Open("IPAGothic", 24, 0, 900);
  EXPECT_EQ(Advance(turned, U'漢'), 24);
  auto surface = Surface::create(64, 120, platform::kFormat565);
  platform::SurfaceLock lock;
  ASSERT_EQ(surface->beginText(lock), platform::SurfaceResult::ok);
  // The ink is cut to 16 bits to fit a 565 pixel. From y = 100 three advances of 24 reach up to
  // about y = 28, which stays inside the surface of 120.
  platform::drawTextLine(lock, text, TextPen{turned, kInk & 0xFFFF, 0, false, false}, 10, 100,
                         platform::charsOf(U"日本語"), {0, 0, 64, 120});
  surface->endText();
  // InkOf compares with the full 32-bit ink, which a 565 pixel cannot hold, so the bounds are
  // gathered here. The cell is 24 across; the limit of 26 leaves two pixels of slack.
  Rect ink{1 << 20, 1 << 20, -1, -1};
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 64; ++x)
      if (probe::get(*surface, x, y) != 0) {
        ink.left = std::min(ink.left, x), ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1), ink.bottom = std::max(ink.bottom, y + 1);
      }
  EXPECT_GT(ink.bottom - ink.top, 60);
  EXPECT_LE(ink.right - ink.left, 26);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.bottom, 101);
}

TEST_F(FreetypeTextTest, FontsAreCachedAndTheOldestGoes) {
  const FontId first = Open("IPAGothic", 10);
  EXPECT_EQ(Open("IPAGothic", 10).value, first.value);
  Glyph g;
  ASSERT_TRUE(text.glyph(first, U'漢', g));
  // Addresses are compared and not contents, so a glyph rendered again into new memory would fail.
  const GlyphRun* runs = g.runs;
  ASSERT_TRUE(text.glyph(first, U'漢', g));
  EXPECT_EQ(g.runs, runs);  // the same cached runs

  // Each height is a different font, so these fill the whole cache and push out height 10, the
  // oldest entry.
  for (int32_t h = 11; h < 11 + int32_t(FreetypeText::kCachedFonts); ++h) ASSERT_TRUE(Open("IPAGothic", h));
  platform::FontMetrics m;
  EXPECT_FALSE(text.metrics(first, m));  // dropped: its id is stale
  EXPECT_FALSE(text.glyph(first, U'A', g));
  const FontId again = Open("IPAGothic", 10);
  ASSERT_TRUE(text.metrics(again, m));
  EXPECT_EQ(m.height, 10);
  // The reopened font has a new id, so a holder of the old one cannot reach it by accident.
  EXPECT_NE(again.value, first.value);
}

}  // namespace
