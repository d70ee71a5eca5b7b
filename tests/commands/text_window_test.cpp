#include "commands/text_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/scene_tables.h"
#include "media/draw/draw_state.h"
#include "media/draw/sprites.h"
#include "media/text/fonts.h"
#include "platform/encoding.h"
#include "platform/services.h"
#include "support/fake_text.h"
#include "support/pixel_probe.h"
#include "support/script_fixture.h"

namespace {

using namespace testing_script;
namespace TB = Cmd::TextBlock;

constexpr int32_t kTextWindow = gamedata::opcodeOf("TextWindow");
constexpr int32_t kTextWindowShadow = gamedata::opcodeOf("TextWindowShadow");
constexpr int32_t kSetTextFont = gamedata::opcodeOf("SetTextFont");
constexpr int32_t kSetTextColor = gamedata::opcodeOf("SetTextColor");
constexpr int32_t kSetTextExtras = gamedata::opcodeOf("SetTextExtras");

constexpr int32_t kBlock = kI0;  // the block in i0..i16
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kW = 64, kH = 48;

std::string Sjis(const char* utf8) { return platform::utf8ToCp932(utf8); }

// The fake font of height 8: single-byte glyphs advance 4 and cover 3 x 7 pixels of their 4 x 8 cell,
// double-byte ones advance 8 and cover 7 x 7.
class TextWindowTest : public ScriptTest {
 protected:
  platform::FakeText fake;
  platform::Services saved;
  std::unique_ptr<platform::Surface> target;

  void SetUp() override {
    ScriptTest::SetUp();
    platform::Services s = platform::services();
    s.text = &fake;
    saved = platform::setServices(s);
    target = platform::Surface::create(kW, kH, platform::kFormatX8R8G8B8);
    elDraw::drawTarget = target.get();
    elDraw::EnumFonts();
    Sprite(1, 7);
    R(1).dBMPID = -1;
    Box(0, 0, 39, 23);  // 40 pixels wide: ten single-byte characters; three lines of 8
    SetBlock(TB::size, 8);
    SetBlock(TB::charsPerStep, 100);
    SetBlock(TB::red, 255);
    SetBlock(TB::green, 255);
    SetBlock(TB::blue, 255);
  }
  void TearDown() override {
    elDraw::ResetFonts();
    elDraw::drawTarget = nullptr;
    platform::setServices(saved);
    Scene::TextTable.clear();
    Scene::textCount = 0;
    ScriptTest::TearDown();
  }

  static void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    R(1).cHitX1 = x1;
    R(1).cHitY1 = y1;
    R(1).cHitX2 = x2;
    R(1).cHitY2 = y2;
  }
  static void Texts(std::initializer_list<std::string> texts) {
    Scene::TextTable.assign(texts.begin(), texts.end());
    Scene::textCount = static_cast<int32_t>(Scene::TextTable.size());
  }
  static void SetBlock(int32_t k, int32_t v) { R(1).i[k] = v; }
  static int32_t V(int32_t k) { return R(1).i[k]; }

  // One call of the command in event 1's name, on a cleared target.
  void Call(int32_t op = kTextWindow, int32_t id = 0) {
    probe::fillAll(*target, 0);
    Script::CommandTable[op](1, id, 0, kBlock, 0);
  }

  // What the window should look like: the text drawn in white in the box at the draw position.
  std::unique_ptr<platform::Surface> Expected(const std::string& text, int32_t alignment = 0) {
    auto want = platform::Surface::create(kW, kH, platform::kFormatX8R8G8B8);
    probe::fillAll(*want, 0);
    elDraw::TargetScope scope(want.get());
    elDraw::CreateFontByKind(0, 8, 0, 0, 0, 0);
    elDraw::SetTextColors(kWhite, 0, 1);
    const int32_t x = static_cast<int32_t>(R(1).dXdwpos), y = static_cast<int32_t>(R(1).dYdwpos);
    elDraw::DrawText(x + R(1).cHitX1, y + R(1).cHitY1, x + R(1).cHitX2 + 1, y + R(1).cHitY2 + 1, text, alignment);
    elDraw::ReleaseFont();
    return want;
  }
  void ExpectShown(const std::string& text, int32_t alignment = 0) {
    EXPECT_TRUE(probe::sameContents(*target, *Expected(text, alignment))) << probe::dump(*target);
  }
  void ExpectBlock(int32_t state, int32_t reveal, int32_t pageStart) {
    EXPECT_EQ(V(TB::state), state);
    EXPECT_EQ(V(TB::revealPos), reveal);
    EXPECT_EQ(V(TB::pageStart), pageStart);
  }

  // Columns 0..w-1 of row y: '#' white, 's' the shadow's near black, '.' black, '?' anything else.
  std::string Row(int y, int w = 16) const {
    std::string out;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = probe::get(*target, x, y);
      out += v == kWhite ? '#' : v == 0x101010 ? 's' : v == 0 ? '.' : '?';
    }
    return out;
  }
};

TEST_F(TextWindowTest, GlyphsLandInTheHitBoxAtTheDrawPosition) {
  Texts({"AB CD"});
  R(1).dXdwpos = 10.7f;
  R(1).dYdwpos = 5.2f;
  Box(2, 3, 41, 26);
  Call();
  // A at x 12..14, B at 16..18, the blank, C at 24..26; rows 8..14.
  EXPECT_EQ(Row(7, 30), std::string(30, '.'));
  for (int y = 8; y <= 14; ++y) EXPECT_EQ(Row(y, 30), "............###.###.....###.##") << y;
  EXPECT_EQ(Row(15, 30), std::string(30, '.'));
  ExpectBlock(3, 5, 0);
  EXPECT_EQ(V(TB::textId), 0);
  EXPECT_EQ(V(TB::linesPerPage), 3);
}

TEST_F(TextWindowTest, WordsWrapInTheBox) {
  Texts({"AAAA BBBB CCCC"});
  Call();
  // Nine characters (36 pixels) fit the 40-pixel line; the third word goes to the next.
  EXPECT_EQ(Row(0, 40), "###.###.###.###.....###.###.###.###.....");
  EXPECT_EQ(Row(8, 40), "###.###.###.###.........................");
  ExpectShown("AAAA BBBB\nCCCC");
}

TEST_F(TextWindowTest, RevealsAtItsPaceAndNeverSplitsACharacter) {
  const std::string text = "AB" + Sjis("漢字") + "C";
  struct Case {
    int32_t step;
    std::vector<int32_t> reveals;  // V1 after each call
    int32_t endState;              // V0 after the last call
  } cases[] = {
      {1, {1, 2, 4, 6, 7, 7}, 3},
      {2, {2, 4, 6, 7}, 3},
      {3, {4, 7, 7}, 3},  // the double-byte character straddling 3 is revealed whole
      {0, {1, 2, 4}, 0},  // below 1 counts as 1; typing leaves the state as it was
  };
  Texts({text});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    SetBlock(TB::state, -1);
    SetBlock(TB::charsPerStep, c.step);
    for (size_t k = 0; k < c.reveals.size(); ++k) {
      Call();
      EXPECT_EQ(V(TB::revealPos), c.reveals[k]) << k;
      ExpectShown(text.substr(0, std::min<size_t>(c.reveals[k], text.size())));
    }
    EXPECT_EQ(V(TB::state), c.endState);
  }
}

TEST_F(TextWindowTest, PagesStopsAndScrolling) {
  const std::string marker = "\x81\xA5";
  struct Case {
    const char* what;
    std::string text;
    int32_t marker;
    std::string shown1;
    int32_t state1, reveal1, page1;
    std::string shown2;
    int32_t state2, reveal2, page2;
    int32_t right = 39, bottom = 23, lines = 0;  // the hit box and the lines of a page
  } cases[] = {
      {"a page end", "AB%pCD", 0, "AB", 1, 4, 4, "CD", 3, 6, 4},
      {"a page end with the marker", "AB%pCD", 1, "AB" + marker, 1, 4, 4, "CD", 3, 6, 4},
      {"a stop", "AB%sCD", 0, "AB", 2, 4, 0, "AB  CD", 3, 6, 0},
      {"a stop with the marker", "AB%sCD", 1, "AB" + marker, 2, 4, 0, "AB  CD", 3, 6, 0},
      {"tags and tabs show as blanks", "A\tB%c1", 0, "A B  1", 3, 6, 0, "A B  1", 3, 6, 0},
      {"a percent sign before a line feed stays", "A%\nB", 0, "A%\nB", 3, 4, 0, "A%\nB", 3, 4, 0},
      {"a percent sign at the end", "AB%", 0, "AB ", 3, 3, 0, "AB ", 3, 3, 0},
      // "AAAA BBBB", "CCCC DDDD", "EE" takes three lines of two: the start moves on by characters up
      // to the blank before "BBBB" (a blank that opens a line stays in it), and the next call keeps it.
      {"a text longer than the page scrolls", "AAAA BBBB CCCC DDDD EE", 0, " BBBB CCCC DDDD EE", 3, 22, 4,
       " BBBB CCCC DDDD EE", 3, 22, 4, 39, 23, 2},
      // One line of 8 pixels wraps "A B C" into three; the scroll of that page must not eat into the
      // next one.
      {"scrolling up to a page end keeps the next page whole", "A B C%pGH", 0, " C", 1, 7, 7, "GH", 3, 9, 7, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texts({c.text});
    SetBlock(TB::state, -1);
    SetBlock(TB::moreMarker, c.marker);
    SetBlock(TB::linesPerPage, c.lines);
    Box(0, 0, c.right, c.bottom);
    Call();
    ExpectShown(c.shown1);
    ExpectBlock(c.state1, c.reveal1, c.page1);
    Call();
    ExpectShown(c.shown2);
    ExpectBlock(c.state2, c.reveal2, c.page2);
  }
}

TEST_F(TextWindowTest, RestartsOnMinusOneAndOnAnotherText) {
  Texts({"AB%pCD", "XY"});
  Call();
  Call();
  ExpectBlock(3, 6, 4);
  SetBlock(TB::state, -1);
  Call();
  ExpectShown("AB");
  ExpectBlock(1, 4, 4);

  Call(kTextWindow, 1);
  ExpectShown("XY");
  ExpectBlock(3, 2, 0);
  EXPECT_EQ(V(TB::textId), 1);

  // The text index from a variable.
  R(1).b[0] = 0;
  probe::fillAll(*target, 0);
  Script::CommandTable[kTextWindow](1, 1, kB0, kBlock, 0);
  ExpectShown("AB");
  EXPECT_EQ(V(TB::textId), 0);
}

TEST_F(TextWindowTest, UnknownTextsDrawNothingAndLeaveTheBlock) {
  Texts({"AB"});
  for (int32_t id : {-1, 1, 1 << 30}) {
    SCOPED_TRACE(id);
    SetBlock(TB::state, 7);
    Call(kTextWindow, id);
    EXPECT_EQ(V(TB::state), 7);
    EXPECT_EQ(V(TB::revealPos), 0);
    EXPECT_EQ(V(TB::linesPerPage), 0);
    EXPECT_TRUE(probe::sameContents(*target, *Expected("")));
  }
}

TEST_F(TextWindowTest, LinesPerPageComeFromTheBox) {
  Texts({"AB"});
  SetBlock(TB::size, 0);  // 24
  Box(0, 0, 39, 99);
  Call();
  EXPECT_EQ(V(TB::linesPerPage), 4);
  EXPECT_EQ(V(TB::state), 3);

  // A box lower than one line draws nothing and computes nothing.
  SetBlock(TB::linesPerPage, 0);
  SetBlock(TB::state, -1);
  Box(0, 0, 39, 19);
  Call();
  EXPECT_EQ(V(TB::linesPerPage), 0);
  EXPECT_EQ(V(TB::state), 0);
  EXPECT_EQ(V(TB::revealPos), 2);  // as the last call left it
  EXPECT_TRUE(probe::sameContents(*target, *Expected("")));
}

TEST_F(TextWindowTest, GlyphsWiderThanTheBoxAndBadBlocksEnd) {
  const std::string wide = Sjis("漢字漢字");
  struct Case {
    const char* what;
    int32_t right;  // cHitX2
    int32_t lines;
    int32_t revealPos, pageStart;  // as the script left them
    std::string shown;
    int32_t reveal, page;
  } cases[] = {
      {"each glyph a line of its own", 3, 2, 0, 0, Sjis("漢字"), 8, 4},
      {"a box of no width", -5, 1, 0, 0, Sjis("字"), 8, 6},
      {"lines below zero show nothing", 39, -1, 0, 0, "", 8, 8},
      {"a page start past the text", 39, 1, 0, 1000, "", 8, 8},
      {"a reveal before the page start", 39, 1, 2, 4, Sjis("漢字"), 8, 4},
  };
  Texts({wide});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Box(0, 0, c.right, 23);
    SetBlock(TB::state, 0);
    SetBlock(TB::textId, 0);
    SetBlock(TB::linesPerPage, c.lines);
    SetBlock(TB::revealPos, c.revealPos);
    SetBlock(TB::pageStart, c.pageStart);
    Call();
    ExpectShown(c.shown);
    ExpectBlock(3, c.reveal, c.page);
  }
}

TEST_F(TextWindowTest, AlignmentMovesEachLine) {
  Texts({"AB"});
  for (int32_t alignment : {0, 1, 2, 3}) {
    SCOPED_TRACE(alignment);
    SetBlock(TB::alignment, alignment);
    Call();
    ExpectShown("AB", alignment);
  }
  SetBlock(TB::alignment, 2);
  Call();
  EXPECT_EQ(Row(0, 40), "................................###.###.");
}

TEST_F(TextWindowTest, TheShadowCommandDrawsNearBlackOnePixelRightAndDown) {
  Texts({"A"});
  Call(kTextWindowShadow);
  EXPECT_EQ(Row(0, 6), "###...");
  for (int y = 1; y <= 6; ++y) EXPECT_EQ(Row(y, 6), "###s..") << y;
  EXPECT_EQ(Row(7, 6), ".sss..");
  EXPECT_EQ(V(TB::state), 3);
}

TEST_F(TextWindowTest, FontColourAndExtrasFillTheBlock) {
  Script::CommandTable[kSetTextFont](1, kBlock, 3, 0, 5);
  Script::CommandTable[kSetTextColor](1, kBlock, 10, 20, 300);
  Script::CommandTable[kSetTextExtras](1, kBlock, 90, 1, 1);
  const int32_t want[] = {3, 24, 1, 0, 1, 10, 20, 300, 90, 1, 1};
  for (int32_t k = TB::face; k <= TB::moreMarker; ++k) EXPECT_EQ(V(k), want[k - TB::face]) << k;
  EXPECT_EQ(V(TB::charsPerStep), 100);  // the words before the font stay
  Script::CommandTable[kSetTextFont](1, kBlock, 0, 12, 2);
  EXPECT_EQ(V(TB::size), 12);
  EXPECT_EQ(V(TB::bold), 0);
  EXPECT_EQ(V(TB::italic), 1);

  // The font made follows the block: a built-in face kind, its size, weight and slant, the angle.
  Texts({"A"});
  SetBlock(TB::alignment, 0);
  Call();
  const platform::FakeText::Opened& o = fake.opened.back();
  EXPECT_EQ(o.face, "標準明朝");
  EXPECT_EQ(o.height, 12);
  EXPECT_EQ(o.weight, 400);
  EXPECT_TRUE(o.italic);
  EXPECT_EQ(o.escapement, 900);
  // A block at the end of the variable range drops what falls outside.
  Script::CommandTable[kSetTextFont](1, INT32_MAX - 2, 1, 2, 7);
}

TEST_F(TextWindowTest, IntoTheImageOverItsUntouchedPicture) {
  // Image 0: first sprite in slot 10, its untouched copy in slot 11; the work sprite in slot 1.
  auto picture = platform::Surface::create(16, 16, platform::kFormatX8R8G8B8);
  auto untouched = platform::Surface::create(16, 16, platform::kFormatX8R8G8B8);
  auto work = platform::Surface::create(32, 12, platform::kFormatX8R8G8B8);
  probe::fillAll(*picture, 0x123456);   // last frame's text and whatever else
  probe::fillAll(*untouched, 0x00AA00);
  platform::Surface* pic = picture.get();
  elDraw::SpriteTable[10].surface = std::move(picture);
  elDraw::SpriteTable[11].surface = std::move(untouched);
  elDraw::SpriteTable[1].surface = std::move(work);
  elDraw::SetObjectColorKey(1, 0);
  Engine::workSprite = 1;
  const platform::Rect savedClip = elDraw::clipRect;
  elDraw::clipRect = platform::Rect{0, 0, 1024, 1024};
  Scene::ImageTable = {10, 11};
  Scene::imageCount = 1;
  Scene::ImageFlatTable.assign(1, Scene::ImageFlatRecord{});
  R(1).dBMPID = 0;
  R(1).cellW = 100;  // wider and higher than the work sprite: the work sprite's size is used
  R(1).cellH = 100;
  Box(2, 1, 13, 10);
  Texts({"A"});
  Call();

  // The picture is the untouched one with the text at the hit box's offset; the back buffer is not drawn.
  auto at = [&](int x, int y) { return probe::get(*pic, x, y); };
  EXPECT_EQ(at(0, 0), 0x00AA00u);
  EXPECT_EQ(at(2, 1), kWhite);
  EXPECT_EQ(at(4, 7), kWhite);
  EXPECT_EQ(at(5, 1), 0x00AA00u);
  EXPECT_EQ(at(2, 8), 0x00AA00u);
  // Beyond the work sprite's 12 rows nothing was copied.
  EXPECT_EQ(at(0, 12), 0x123456u);
  EXPECT_TRUE(probe::sameContents(*target, *Expected("")));

  // An image the scene does not have draws nothing anywhere; the text still moves on.
  SetBlock(TB::state, -1);
  R(1).dBMPID = 1;
  probe::fillAll(*pic, 0x123456);
  Call();
  EXPECT_EQ(at(2, 1), 0x123456u);
  EXPECT_TRUE(probe::sameContents(*target, *Expected("")));
  EXPECT_EQ(V(TB::state), 3);

  for (int slot : {1, 10, 11}) elDraw::SpriteTable[slot] = elDraw::SpriteSlot{};
  Scene::ImageTable.clear();
  Scene::ImageFlatTable.clear();
  Scene::imageCount = 0;
  elDraw::clipRect = savedClip;
}

}  // namespace
