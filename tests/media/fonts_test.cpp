/*
 * Tests how elDraw lists font faces, makes a font and draws or measures Japanese text with it.
 * EnumFonts must come first, since it sets up the font block that the create functions fill in;
 * then come a font, its colours, the text and ReleaseFont. A font in use holds the draw target
 * until its release. The fake text service records the fonts opened and draws glyphs as plain
 * blocks on a real surface, so the checks compare rows of pixels as strings.
 */
#include "media/text/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/draw/draw_state.h"
#include "platform/encoding.h"
#include "platform/services.h"
#include "support/fake_text.h"
#include "support/pixel_probe.h"

namespace {

using platform::FakeText;
using platform::Surface;

// elDraw takes and stores face names in code page 932, while the text service is asked for them in
// UTF-8. That is why the same face appears in both forms in these tests.
const std::string kGothicSjis = platform::utf8ToCp932("標準ゴシック");
const std::string kMinchoSjis = platform::utf8ToCp932("標準明朝");

class FontsTest : public ::testing::Test {
 protected:
  FakeText fake;
  platform::Services saved;
  std::unique_ptr<Surface> target;

  void SetUp() override {
    platform::Services s = platform::services();
    s.text = &fake;
    saved = platform::setServices(s);
    target = Surface::create(64, 40, platform::kFormatX8R8G8B8);
    elDraw::drawTarget = target.get();
  }
  // A test may end with a font still in use, which holds target and came from fake. The fonts are
  // therefore reset while both are still in place.
  void TearDown() override {
    elDraw::ResetFonts();
    elDraw::drawTarget = nullptr;
    platform::setServices(saved);
  }

  // Needs at least one opened font, as back() on an empty vector is undefined.
  const FakeText::Opened& LastOpened() const { return fake.opened.back(); }

  // Columns 0..w-1 of row y as '#' (colour), '.' (0) or '?' (anything else).
  std::string Row(int y, uint32_t colour, int w = 40) const {
    std::string out;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = probe::get(*target, x, y);
      // The asked colour is compared first, so a black glyph and an untouched black pixel both
      // show as '.' unless 0 itself is asked for.
      out += v == colour ? '#' : v == 0 ? '.' : '?';
    }
    return out;
  }
};

TEST_F(FontsTest, ListsFacesInCodePage932WithTheirKinds) {
  const std::string longAscii(40, 'F');
  std::string longJapanese;
  for (int i = 0; i < 16; ++i) longJapanese += "漢";  // 32 bytes in code page 932
  fake.faceList = {{"標準ゴシック", 128}, {"Fake Symbol", 2}, {"한글", 0}, {"Fake Sans", 0},
                   {longAscii, 0},        {longJapanese, 128}};
  elDraw::EnumFonts();
  elDraw::ListFontFaces();

  ASSERT_TRUE(elDraw::fontBlock);
  ASSERT_EQ(elDraw::fontFaceCount, 5);  // the Hangul name has no form in code page 932
  // A name holds at most 31 bytes and its terminator, so forty letters become 31. Thirty-one bytes
  // of two-byte characters would split the sixteenth, so 30 remain. The kind follows the character
  // set: 128 gives 1, 2 gives 3 and 0 gives 2. A skipped face leaves no gap, so "Fake Sans" is at
  // index 2.
  struct Want {
    std::string face;
    int32_t kind;
    uint8_t charset;
  } want[] = {
      {kGothicSjis, 1, 128},
      {"Fake Symbol", 3, 2},
      {"Fake Sans", 2, 0},
      {std::string(31, 'F'), 2, 0},
      {platform::utf8ToCp932(longJapanese).substr(0, 30), 1, 128},  // cut between characters
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(elDraw::FontFaceList[i].face), want[i].face);
    EXPECT_EQ(elDraw::FontFaceList[i].kind, want[i].kind);
    EXPECT_EQ(elDraw::FontFaceList[i].charset, want[i].charset);
  }
  // Entries past the count keep kind -1 and an empty name.
  EXPECT_EQ(elDraw::FontFaceList[5].kind, -1);
  EXPECT_EQ(elDraw::FontFaceList[5].face[0], '\0');
}

TEST_F(FontsTest, OnlyTheFirst200FacesAreKnown) {
  fake.faceList.clear();
  for (int i = 0; i < 250; ++i) fake.faceList.push_back({"Face " + std::to_string(i), 0});
  elDraw::EnumFonts();
  elDraw::ListFontFaces();
  ASSERT_EQ(elDraw::fontFaceCount, elDraw::kFontFaces);
  EXPECT_STREQ(elDraw::FontFaceList[199].face, "Face 199");

  elDraw::CreateFontByName("Face 199", 16, 0, 0, 0, 0);
  EXPECT_EQ(LastOpened().face, "Face 199");
  EXPECT_EQ(elDraw::fontBlock->charset, 0);
  // The platform offers this face, but it lies past the 200 entries kept, so it is treated as not
  // installed and the Gothic takes its place, with that face's character set.
  elDraw::CreateFontByName("Face 220", 16, 0, 0, 0, 0);
  EXPECT_EQ(LastOpened().face, "標準ゴシック");
  EXPECT_EQ(elDraw::fontBlock->charset, 128);
}

TEST_F(FontsTest, FacesAreListedOnceWhenAFontIsFirstMadeByName) {
  // The start-up and fonts by kind leave the platform's list alone (it starts the font configuration).
  fake.faceList = {{"Fake Symbol", 2}};
  elDraw::EnumFonts();
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  EXPECT_EQ(fake.facesCalls, 0);
  EXPECT_EQ(elDraw::fontFaceCount, 0);

  elDraw::CreateFontByName("Fake Symbol", 16, 0, 0, 0, 0);
  EXPECT_EQ(fake.facesCalls, 1);
  EXPECT_EQ(elDraw::fontFaceCount, 1);
  EXPECT_EQ(elDraw::fontBlock->charset, 2);
  elDraw::CreateFontByName("Fake Symbol", 20, 0, 0, 0, 0);
  // A direct call does not ask the platform again either; the list stays until the next EnumFonts.
  elDraw::ListFontFaces();
  EXPECT_EQ(fake.facesCalls, 1);

  // A new start lists again, from what the platform lists then.
  fake.faceList = {{"Fake Sans", 0}};
  elDraw::EnumFonts();
  // Found under the first start, this name is now missing from the new list and falls back to the
  // Gothic, which shows that no old entry survived.
  elDraw::CreateFontByName("Fake Symbol", 16, 0, 0, 0, 0);
  EXPECT_EQ(fake.facesCalls, 2);
  EXPECT_EQ(LastOpened().face, "標準ゴシック");
  EXPECT_STREQ(elDraw::FontFaceList[0].face, "Fake Sans");
}

TEST_F(FontsTest, MakesFontsByKindAndByName) {
  elDraw::EnumFonts();
  // The order of the rows matters: kind 5 leaves the face in the block alone, so it gets the
  // Gothic of the row before it, even after ReleaseFont. Weights 0, 1 and 2 become 400, 700 and 0,
  // and degrees become tenths, so 90 is stored as 900. Of the italic and underline flags the low
  // byte counts: 0x101 gives 1 and 0x100 gives 0.
  struct Case {
    const char* what;
    int32_t kind;  // -1: by name
    std::string name;
    int32_t height, escapement, weight, italic, underline;
    std::string face;  // asked of the platform
    int32_t blockWeight, blockEscapement;
    uint8_t charset, blockItalic, blockUnderline;
  } cases[] = {
      {"Mincho, bold", 0, "", 16, 0, 1, 0, 0, "標準明朝", 700, 0, 128, 0, 0},
      {"Gothic", 1, "", 20, 0, 0, 0, 0, "標準ゴシック", 400, 0, 128, 0, 0},
      {"another kind keeps the face", 5, "", 30, 0, 0, 0, 0, "標準ゴシック", 400, 0, 128, 0, 0},
      {"weight 2 is the default", 0, "", 16, 0, 2, 0, 0, "標準明朝", 0, 0, 128, 0, 0},
      {"a quarter turn", 1, "", 16, 90, 0, 0, 0, "標準ゴシック", 400, 900, 128, 0, 0},
      {"low bytes of the flags", 1, "", 16, 0, 0, 0x101, 0x100, "標準ゴシック", 400, 0, 128, 1, 0},
      {"a listed face", -1, "Fake Sans", 16, 0, 0, 0, 1, "Fake Sans", 400, 0, 0, 0, 1},
      {"a symbol face", -1, "Fake Symbol", 16, 0, 0, 0, 0, "Fake Symbol", 400, 0, 2, 0, 0},
      {"names match with case", -1, "fake sans", 16, 0, 0, 0, 0, "標準ゴシック", 400, 0, 128, 0, 0},
      {"not installed", -1, "No Such Face", 12, 0, 1, 1, 0, "標準ゴシック", 700, 0, 128, 1, 0},
      {"a listed Japanese face", -1, kMinchoSjis, 16, 0, 0, 0, 0, "標準明朝", 400, 0, 128, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fallback changes both face and character set, so the checks below look at what the
    // platform was asked for and at what the block holds.
    if (c.kind >= 0) elDraw::CreateFontByKind(c.kind, c.height, c.escapement, c.weight, c.italic, c.underline);
    else elDraw::CreateFontByName(c.name, c.height, c.escapement, c.weight, c.italic, c.underline);
    ASSERT_TRUE(elDraw::FontInUse());
    const FakeText::Opened& o = LastOpened();
    EXPECT_EQ(o.face, c.face);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.weight, c.blockWeight);
    EXPECT_EQ(o.italic, c.blockItalic != 0);
    EXPECT_EQ(o.escapement, c.blockEscapement);
    const elDraw::LogicalFont& b = *elDraw::fontBlock;
    EXPECT_EQ(elDraw::fontHeight, c.height);
    EXPECT_EQ(b.height, c.height);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.weight, c.blockWeight);
    EXPECT_EQ(b.escapement, c.blockEscapement);
    EXPECT_EQ(b.charset, c.charset);
    EXPECT_EQ(b.italic, c.blockItalic);
    EXPECT_EQ(b.underline, c.blockUnderline);
    EXPECT_EQ(b.orientation, 0);
    elDraw::ReleaseFont();
  }

  // A name is cut to 31 bytes before it is looked up, so a longer form of a listed name finds it.
  fake.faceList = {{std::string(31, 'L'), 0}};
  // Starts afresh so that the changed face list is read; the list from the rows above would
  // otherwise still be in use.
  elDraw::EnumFonts();
  elDraw::CreateFontByName(std::string(45, 'L'), 16, 0, 0, 0, 0);
  EXPECT_EQ(LastOpened().face, std::string(31, 'L'));
  EXPECT_EQ(elDraw::fontBlock->charset, 0);
  // Escapements far out of range wrap rather than overflow.
  elDraw::CreateFontByKind(1, 16, INT32_MAX, 0, 0, 0);
  // INT32_MAX * 10 is 5 * 2^32 - 10, so the wrapped value is -10. Multiplying as unsigned avoids
  // signed overflow, which is undefined.
  EXPECT_EQ(elDraw::fontBlock->escapement, static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) * 10u));
}

TEST_F(FontsTest, AnEmptyListGivesTheGothicForEveryName) {
  fake.faceList.clear();
  elDraw::EnumFonts();
  // The empty name takes the same fallback as an unknown one.
  for (const char* name : {"Fake Sans", ""}) {
    elDraw::CreateFontByName(name, 16, 0, 0, 0, 0);
    EXPECT_EQ(LastOpened().face, "標準ゴシック");
    EXPECT_EQ(elDraw::fontBlock->charset, 128);
  }
}

TEST_F(FontsTest, NothingIsMadeWithoutTheFontBlock) {
  // Before EnumFonts there is no block, so both calls return without opening a font or taking the
  // target, and the drawing and release calls that follow have nothing to act on.
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  elDraw::CreateFontByName("Fake Sans", 16, 0, 0, 0, 0);
  EXPECT_FALSE(elDraw::FontInUse());
  EXPECT_TRUE(fake.opened.empty());
  elDraw::TextOut(0, 0, "A");
  elDraw::ReleaseFont();
  EXPECT_FALSE(target->busy());

  elDraw::EnumFonts();
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  // Freeing the block also releases the font, otherwise the target would stay busy with nothing
  // left to free it. Later create calls do nothing, as before the first start.
  elDraw::FreeFontBlock();  // the shut-down, with a font still in use
  EXPECT_FALSE(elDraw::FontInUse());
  EXPECT_FALSE(target->busy());
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  EXPECT_FALSE(elDraw::FontInUse());
}

TEST_F(FontsTest, TheDrawTargetIsHeldFromTheFontToItsRelease) {
  elDraw::EnumFonts();
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  EXPECT_TRUE(target->busy());
  platform::SurfaceLock lock;
  EXPECT_EQ(target->lock(lock), platform::SurfaceResult::busy);
  // A second font without a release in between gives the first one back.
  elDraw::CreateFontByKind(0, 16, 0, 0, 0, 0);
  // The target has one holder at a time, so the single release below is enough after two fonts.
  EXPECT_TRUE(target->busy());
  elDraw::ReleaseFont();
  EXPECT_FALSE(target->busy());
  elDraw::ReleaseFont();  // nothing in use: nothing happens

  // A target that is locked already: the font is made but draws nothing, and the lock is left alone.
  ASSERT_EQ(target->lock(lock), platform::SurfaceResult::ok);
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  EXPECT_TRUE(elDraw::FontInUse());
  elDraw::SetTextColors(0xFFFFFF, 0, 1);
  elDraw::TextOut(0, 0, "AB");
  elDraw::DrawText(0, 0, 64, 40, "AB", 0);
  // With no hold on the target the measured rectangle collapses to its left edge, 3, instead of
  // growing by the width of the text.
  EXPECT_EQ(elDraw::MeasureText(3, 4, 64, 40, "AB").right, 3);
  elDraw::ReleaseFont();
  // ReleaseFont gives back just what the font itself took. The lock belongs to the test, which
  // must undo it.
  EXPECT_TRUE(target->locked());
  target->unlock();
  for (int y = 0; y < 40; ++y) EXPECT_EQ(Row(y, 0xFFFFFF, 64), std::string(64, '.'));
}

TEST_F(FontsTest, TextOutDrawsShiftJisInTheColourSet) {
  elDraw::EnumFonts();
  elDraw::SetTextColors(0x00112233, 0x00445566, 1);  // no font yet: only stored
  EXPECT_EQ(elDraw::textColor, 0x00112233u);
  EXPECT_EQ(elDraw::backColor, 0x00445566u);

  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  elDraw::SetTextColors(0x00FF8040, 0, 1);  // COLORREF: red 0x40, green 0x80, blue 0xFF
  // The literal is split because a hex escape takes in as many hex digits as follow, and "B" is
  // one.
  elDraw::TextOut(2, 1, "A\x8a\xbf" "B");  // A漢B: 8, 16 and 8 wide
  elDraw::ReleaseFont();
  // COLORREF keeps red in the low byte and the target keeps it in the high one, so 0xFF8040 is
  // drawn as 0x4080FF.
  const uint32_t ink = 0x4080FF;
  // The fake glyphs leave the last column and the last row of their cell empty. From x = 2 the
  // cells start at 2, 10 and 26; from y = 1 a 16-high cell has ink down to row 15.
  EXPECT_EQ(Row(1, ink), "..#######.###############.#######.......");
  EXPECT_EQ(Row(15, ink), "..#######.###############.#######.......");
  EXPECT_EQ(Row(16, ink), std::string(40, '.'));
  EXPECT_EQ(Row(0, ink), std::string(40, '.'));
}

TEST_F(FontsTest, EachFontStartsBlackOnOpaqueWhite) {
  elDraw::EnumFonts();
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  elDraw::TextOut(0, 0, "A ");
  // Seven black columns, then nine white ones: the gap column of "A" and the eight of the space,
  // which opaque mode paints too.
  EXPECT_EQ(Row(0, 0xFFFFFF), ".......#########........................");  // a black glyph on white
  // A zero flag keeps the opaque mode; the colours change.
  elDraw::SetTextColors(0x0000FF, 0x00FF00, 0);
  elDraw::TextOut(0, 20, "A");
  // The gap column has the new background colour, green; the seven '?' are the red glyph, checked
  // on the next line.
  EXPECT_EQ(Row(20, 0x00FF00), "???????#................................");
  EXPECT_EQ(probe::get(*target, 0, 20), 0xFF0000u);
  elDraw::ReleaseFont();
  // The next font is opaque again, even after a transparent one.
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  elDraw::SetTextColors(0xFFFFFF, 0, 1);
  elDraw::ReleaseFont();
  probe::fillAll(*target, 0);
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  // White text was set for the font before, yet the glyph is black and its gap column white, so
  // the colours start over along with the mode.
  elDraw::TextOut(0, 0, "A");
  elDraw::ReleaseFont();
  EXPECT_EQ(Row(0, 0xFFFFFF), ".......#................................");
}

TEST_F(FontsTest, ColoursFollowTheTargetsFormat) {
  auto target16 = Surface::create(32, 20, platform::kFormat565);
  elDraw::drawTarget = target16.get();
  elDraw::EnumFonts();
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  elDraw::SetTextColors(0x00FF8040, 0, 1);
  elDraw::TextOut(0, 0, "A");
  // Must come before the test body ends, as target16 is destroyed there, ahead of TearDown.
  elDraw::ReleaseFont();
  // 0x40 >> 3 = 8, 0x80 >> 2 = 32 and 0xFF >> 3 = 31, which pack to 0x441F.
  EXPECT_EQ(probe::get(*target16, 0, 0), (0x40u >> 3 << 11) | (0x80u >> 2 << 5) | (0xFFu >> 3));
}

TEST_F(FontsTest, DrawTextWrapsAlignsAndMeasuresAsItDraws) {
  elDraw::EnumFonts();
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  elDraw::SetTextColors(0xFFFFFF, 0, 1);
  const std::string text = "AB \x8a\xbf\x8e\x9a";  // "AB 漢字"
  // 24 wide: "AB" / "漢" / "字", centred.
  const platform::Rect m = elDraw::MeasureText(4, 2, 28, 40, text);
  EXPECT_EQ(m.left, 4);
  EXPECT_EQ(m.top, 2);
  EXPECT_EQ(m.right, 4 + 16);
  EXPECT_EQ(m.bottom, 2 + 48);
  elDraw::DrawText(4, 2, 28, 40, text, 1);
  // Centring puts a 16-wide line (24 - 16) / 2 = 4 pixels in from the left edge at 4, so the ink
  // starts at x = 8. The lines start at y = 2, 18 and 34.
  EXPECT_EQ(Row(2, 0xFFFFFF), "........#######.#######.................");
  EXPECT_EQ(Row(18, 0xFFFFFF), "........###############.................");
  EXPECT_EQ(Row(34, 0xFFFFFF), "........###############.................");  // cut by the bottom at 40
  EXPECT_EQ(Row(39, 0xFFFFFF), "........###############.................");

  elDraw::ReleaseFont();

  // Any alignment but 0, 1 and 2 draws nothing.
  probe::fillAll(*target, 0);
  elDraw::CreateFontByKind(1, 16, 0, 0, 0, 0);
  elDraw::SetTextColors(0xFFFFFF, 0, 1);
  // The font and colours are in order here, so an empty target can only come from the alignment.
  for (int32_t alignment : {3, -1, 100}) elDraw::DrawText(0, 0, 64, 40, text, alignment);
  elDraw::ReleaseFont();
  for (int y = 0; y < 40; ++y) ASSERT_EQ(Row(y, 0xFFFFFF, 64), std::string(64, '.')) << y;
  EXPECT_EQ(elDraw::MeasureText(4, 2, 28, 40, text).bottom, 2);  // no font: nothing measured
}

TEST_F(FontsTest, TheSameBytesDecodeByTheFontsCharacterSet) {
  elDraw::EnumFonts();
  const char* text = "\x82\xa0";  // あ in Shift-JIS; two characters (U+201A, U+00A0) in code page 1252
  struct Case {
    const char* face;
    int32_t width;
    std::string row;
  } cases[] = {
      {"標準ゴシック", 16, "###############" + std::string(25, '.')},
      {"Fake Sans", 32, "###############.###############" + std::string(9, '.')},
      {"標準ゴシック", 16, "###############" + std::string(25, '.')},  // decoded again, not reused
  };
  // The first face comes back after another with the same bytes, so text decoded for one character
  // set and kept by its bytes alone would show up as a wrong width or row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    probe::fillAll(*target, 0);
    elDraw::CreateFontByName(platform::utf8ToCp932(c.face), 16, 0, 0, 0, 0);
    elDraw::SetTextColors(0xFFFFFF, 0, 1);
    EXPECT_EQ(elDraw::MeasureText(0, 0, 100, 100, text).right, c.width);
    elDraw::TextOut(0, 0, text);
    elDraw::ReleaseFont();
    EXPECT_EQ(Row(0, 0xFFFFFF), c.row);
  }
}

}  // namespace
