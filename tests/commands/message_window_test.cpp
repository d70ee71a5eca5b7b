#include "commands/message_window.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/input.h"
#include "core/globals.h"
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
namespace MB = Cmd::MessageBlock;

constexpr int32_t kMessageWindow = gamedata::opcodeOf("MessageWindow");
constexpr int32_t kSetMessagePace = gamedata::opcodeOf("SetMessagePace");
constexpr int32_t kSetMessageSizes = gamedata::opcodeOf("SetMessageSizes");
constexpr int32_t kSetMessageScroll = gamedata::opcodeOf("SetMessageScroll");
constexpr int32_t kSetMessageShadowColor = gamedata::opcodeOf("SetMessageShadowColor");
constexpr int32_t kGetMessagePen = gamedata::opcodeOf("GetMessagePen");
constexpr int32_t kGetMessageChoice = gamedata::opcodeOf("GetMessageChoice");
constexpr int32_t kGetMessageChoicePos = gamedata::opcodeOf("GetMessageChoicePos");

constexpr int32_t kBlock = kI0;          // the block in i0..i60
constexpr int32_t kTextVar = kB0 + 10;   // the text variable b10
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kShadow = 0x6400C8;   // (100, 0, 200)
constexpr int kW = 64, kH = 48;

// Sprite slots: the window image (image 0) and its text layer, the background (image 1's second
// sprite) and image 1 itself (a picture for "%e"), the work sprite.
constexpr int32_t kWindowSlot = 10, kLayerSlot = 11, kPictureSlot = 12, kBackgroundSlot = 13, kWorkSlot = 1;

std::string Sjis(const char* utf8) { return platform::utf8ToCp932(utf8); }

// The fake font of height 8: single-byte glyphs advance 4 and cover 3 x 7 pixels from the top-left of
// their cell, double-byte ones advance 8 and cover 7 x 7. The text area starts at (2, 1); lines are
// 10 pixels apart.
class MessageWindowTest : public ScriptTest {
 protected:
  platform::FakeText fake;
  platform::Services saved;
  platform::Rect savedClip{};
  platform::Surface* window = nullptr;
  platform::Surface* layer = nullptr;
  platform::Surface* background = nullptr;

  void SetUp() override {
    ScriptTest::SetUp();
    platform::Services s = platform::services();
    s.text = &fake;
    saved = platform::setServices(s);
    elDraw::EnumFonts();
    window = AddSprite(kWindowSlot, kW, kH);
    layer = AddSprite(kLayerSlot, kW, kH);
    AddSprite(kPictureSlot, 16, 16);
    background = AddSprite(kBackgroundSlot, kW, kH);
    AddSprite(kWorkSlot, kW, kH);
    for (int32_t slot : {kLayerSlot, kPictureSlot, kWorkSlot}) elDraw::SetObjectColorKey(slot, 0);
    Engine::workSprite = kWorkSlot;
    savedClip = elDraw::clipRect;
    elDraw::clipRect = platform::Rect{0, 0, 1024, 1024};
    Scene::ImageTable = {kWindowSlot, kPictureSlot, kLayerSlot, kBackgroundSlot};
    Scene::imageCount = 2;
    Scene::ImageFlatTable.assign(2, Scene::ImageFlatRecord{});

    Sprite(1, 7);
    R(1).dBMPID = 0;
    R(1).cellW = kW;
    R(1).cellH = kH;
    R(1).dDrawY2 = kH;
    Box(2, 1, 42, 40);
    SetBlock(MB::size, 8);
    SetBlock(MB::charsPerStep, 100);
    SetBlock(MB::red, 255);
    SetBlock(MB::green, 255);
    SetBlock(MB::blue, 255);
    SetBlock(MB::shadowRed, 100);
    SetBlock(MB::shadowBlue, 200);
    SetBlock(MB::scrollStep, 10);
  }
  void TearDown() override {
    for (int32_t slot : {kWindowSlot, kLayerSlot, kPictureSlot, kBackgroundSlot, kWorkSlot})
      elDraw::SpriteTable[slot] = elDraw::SpriteSlot{};
    Scene::ImageTable.clear();
    Scene::ImageFlatTable.clear();
    Scene::imageCount = 0;
    Scene::TextTable.clear();
    Scene::textCount = 0;
    elDraw::clipRect = savedClip;
    elDraw::ResetFonts();
    platform::setServices(saved);
    Engine::ResetGlobals();
    ScriptTest::TearDown();
  }

  static platform::Surface* AddSprite(int32_t slot, int w, int h) {
    auto surface = platform::Surface::create(w, h, platform::kFormatX8R8G8B8);
    probe::fillAll(*surface, 0);
    platform::Surface* p = surface.get();
    elDraw::SpriteTable[slot].surface = std::move(surface);
    elDraw::SpriteTable[slot].width = w;
    elDraw::SpriteTable[slot].height = h;
    return p;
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
  static void Restart() { SetBlock(MB::state, -1); }

  static void Call(int32_t id = 0, int32_t textVar = 0, int32_t inputs = 0) {
    Script::CommandTable[kMessageWindow](1, id, textVar, kBlock, inputs);
  }
  // Calls until the block leaves state 0 or `limit` calls have run; the number of calls.
  static int CallUntilStopped(int limit) {
    for (int k = 1; k <= limit; ++k) {
      Call();
      if (V(MB::state) != 0) return k;
    }
    return limit + 1;
  }

  // Columns 0..w-1 of row y of a picture: '#' white, 's' the shadow colour, '.' black, '?' other.
  static std::string Row(const platform::Surface& s, int y, int w = 24) {
    std::string out;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = probe::get(s, x, y);
      out += v == kWhite ? '#' : v == kShadow ? 's' : v == 0 ? '.' : '?';
    }
    return out;
  }
  void ExpectPen(int32_t x, int32_t y) {
    EXPECT_EQ(V(MB::penX), x);
    EXPECT_EQ(V(MB::penY), y);
  }
};

TEST_F(MessageWindowTest, GlyphsLandAtThePenAndTheImageShowsThem) {
  Texts({"AB" + Sjis("漢") + "C"});
  Call();
  // A at 2..4, B at 6..8, the double-byte glyph at 10..16, C at 18..20; rows 1..7.
  EXPECT_EQ(Row(*window, 0), std::string(24, '.'));
  for (int y = 1; y <= 7; ++y) EXPECT_EQ(Row(*window, y), "..###.###.#######.###...") << y;
  EXPECT_EQ(Row(*window, 8), std::string(24, '.'));
  ExpectPen(22, 1);
  EXPECT_EQ(V(MB::state), 3);
  EXPECT_EQ(V(MB::revealPos), 5);
  EXPECT_EQ(V(MB::textId), 0);
  // The layer keeps the glyphs for the next call; the font was made per glyph at the base size.
  EXPECT_EQ(Row(*layer, 1), Row(*window, 1));
  EXPECT_EQ(fake.opened.back().height, 8);
  EXPECT_EQ(fake.opened.back().face, "標準明朝");
}

TEST_F(MessageWindowTest, LinesWrapAndEveryLineBreakEndsTheCall) {
  Box(2, 1, 15, 40);
  Texts({"AB" + Sjis("漢") + "C\r\nD"});
  // 10 + 8 reaches the right limit 15: the double-byte glyph goes to the next line in the next call.
  Call();
  ExpectPen(2, 11);
  EXPECT_EQ(V(MB::revealPos), 2);
  Call();
  // The glyph at 2, C at 10 (10 + 4 < 15), then the CR LF ends the call.
  ExpectPen(2, 21);
  EXPECT_EQ(V(MB::revealPos), 7);
  EXPECT_EQ(V(MB::state), 0);
  EXPECT_EQ(Row(*window, 11, 16), "..#######.###...");
  Call();
  EXPECT_EQ(Row(*window, 21, 16), "..###...........");
  EXPECT_EQ(V(MB::state), 3);
  EXPECT_EQ(V(MB::revealPos), 8);
  // Each call laid only the text area onto the image; the first line is still there.
  EXPECT_EQ(Row(*window, 1, 16), "..###.###.......");

  // Size 0 is 24: lines 26 + the gap apart.
  Texts({"A\r\nB"});
  Restart();
  SetBlock(MB::size, 0);
  SetBlock(MB::lineGap, 3);
  Call();
  ExpectPen(2, 30);
}

TEST_F(MessageWindowTest, RevealPaceAndTypeDelay) {
  const std::string text = "AB" + Sjis("漢字") + "C";
  struct Case {
    int32_t step, delay;
    std::vector<int32_t> reveals;  // V1 after each call
  } cases[] = {
      {1, 0, {1, 2, 4, 6, 7, 7}},
      {2, 0, {2, 4, 6, 7}},
      {3, 0, {4, 7, 7}},  // the double-byte glyph at the end of the budget is typeset whole
      {0, 0, {1, 2, 4}},  // below 1 counts as 1
      {1, 2, {1, 1, 1, 2, 2, 2, 4}},  // each typesetting call is followed by two calls that count down
  };
  Texts({text});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.delay);
    Restart();
    SetBlock(MB::charsPerStep, c.step);
    SetBlock(MB::typeDelay, c.delay);
    for (size_t k = 0; k < c.reveals.size(); ++k) {
      Call();
      EXPECT_EQ(V(MB::revealPos), c.reveals[k]) << k;
    }
  }
  // A negative wait suppresses the delay for good.
  Restart();
  SetBlock(MB::charsPerStep, 1);
  SetBlock(MB::typeDelay, 5);
  Call();
  EXPECT_EQ(V(MB::waitFrames), 5);
  SetBlock(MB::waitFrames, -1);
  Call();
  Call();
  EXPECT_EQ(V(MB::revealPos), 4);
  EXPECT_EQ(V(MB::waitFrames), -1);
}

TEST_F(MessageWindowTest, Tags) {
  // Strings 0..3 so that jumps have somewhere to go. String 0 is the one tested.
  struct Case {
    std::string text;
    std::vector<std::pair<int32_t, int32_t>> before;  // variable slot, value
    std::vector<std::pair<int32_t, int32_t>> after;
    int32_t penX;  // where the pen ended
  } cases[] = {
      {"%3:12", {}, {{kBlock + 36, 2}, {kBlock + 37, 1}, {kBlock + 53, 12}, {kBlock + MB::revealPos, 5}}, 2},
      {"%3:A", {}, {{kBlock + 37, 1}, {kBlock + 53, -1}}, 10},  // the colon is typeset
      {"%3:100000", {}, {{kBlock + 53, -1}, {kBlock + MB::revealPos, 9}}, 2},
      {"A%0B", {}, {{kBlock + 30, 6}, {kBlock + 31, 1}, {kBlock + 50, -1}, {kBlock + 32, -1}}, 10},
      {"%b5", {{kB0 + 5, 0}}, {{kB0 + 5, 1}}, 2},
      {"%b5", {{kB0 + 5, 4}}, {{kB0 + 5, 0}}, 2},
      {"%b5=7", {}, {{kB0 + 5, 7}}, 2},
      {"%b5=", {{kB0 + 5, 4}}, {{kB0 + 5, 0}}, 2},
      {"%b=7", {}, {}, 10},  // the equals sign and the 7 are typeset
      {"%b70=1%g100=1", {}, {{kBlock + MB::revealPos, 13}}, 2},
      {"%b5=100000", {{kB0 + 5, 4}}, {{kB0 + 5, 4}}, 2},
      {"%g3%g4=99999", {}, {{kG0 + 3, 1}, {kG0 + 4, 99999}}, 2},
      {"%b99999999999999999999=1", {}, {{kBlock + MB::revealPos, 24}}, 2},  // too long for any number
      {"%cr", {}, {{kBlock + MB::red, 255}, {kBlock + MB::green, 16}, {kBlock + MB::blue, 16}}, 2},
      {"%cl", {{kBlock + MB::red, 250}, {kBlock + MB::green, 20}, {kBlock + MB::blue, 100}},
       {{kBlock + MB::red, 255}, {kBlock + MB::green, 52}, {kBlock + MB::blue, 132}}, 2},
      {"%cd", {{kBlock + MB::red, 250}, {kBlock + MB::green, 20}, {kBlock + MB::blue, 100}},
       {{kBlock + MB::red, 218}, {kBlock + MB::green, 16}, {kBlock + MB::blue, 68}}, 2},
      {"%cz", {}, {{kBlock + MB::red, 255}}, 10},  // the two letters are typeset
      {"%fB%fI%fL%fG", {}, {{kBlock + MB::bold, 1}, {kBlock + MB::italic, 1}, {kBlock + MB::underline, 1},
                            {kBlock + MB::face, 1}}, 2},
      {"%fN%fM", {{kBlock + MB::bold, 1}, {kBlock + MB::italic, 1}, {kBlock + MB::face, 1}},
       {{kBlock + MB::bold, 0}, {kBlock + MB::italic, 0}, {kBlock + MB::face, 0}}, 2},
      {"%flA", {}, {{kBlock + MB::sizeChoice, 1}}, 10},  // a large glyph advances 8
      {"%fsA%fmB", {}, {{kBlock + MB::sizeChoice, 0}}, 8},  // a small one 2, then 4 again
      {"%fx", {}, {}, 10},
      {"%t30A", {}, {{kBlock + MB::waitFrames, 30}, {kBlock + MB::revealPos, 5}}, 6},
      {"%t10000A", {}, {{kBlock + MB::waitFrames, 0}}, 6},
      {"%T5A", {}, {{kBlock + MB::typeDelay, 5}, {kBlock + MB::waitFrames, 5}}, 6},
      {"AB%s", {}, {{kBlock + MB::state, 2}, {kBlock + MB::revealPos, 4}}, 10},
      {"AB%%pC", {}, {{kBlock + MB::state, 1}, {kBlock + MB::revealPos, 5}, {kBlock + MB::pageStart, 5}}, 10},
      {"AB%", {}, {{kBlock + MB::state, 3}, {kBlock + MB::revealPos, 3}}, 10},  // a "%" at the very end
      {"%jA", {}, {{kTextVar, 0}, {kBlock + MB::revealPos, 3}}, 6},
      {"AB%j2C", {}, {{kTextVar, 2}, {kBlock + MB::revealPos, 0}, {kBlock + MB::pageStart, 0}}, 10},
      {"AB%j9C", {}, {{kTextVar, 0}, {kBlock + MB::state, 3}}, 14},  // no string 9: no jump
      {"%ib2:1:3", {{kB0 + 2, 0}}, {{kTextVar, 3}}, 2},
      {"%ib2:1:3", {{kB0 + 2, 3}}, {{kTextVar, 1}}, 2},
      {"%ib2:1A", {{kB0 + 2, 0}}, {{kTextVar, 0}, {kBlock + MB::state, 3}}, 6},
      {"%ig7:1:2", {{kG0 + 7, 1}}, {{kTextVar, 1}}, 2},
      {"%ib70:1:2A", {{kB0 + 2, 1}}, {{kTextVar, 0}}, 6},  // no variable b70
      {"%ibA", {}, {{kTextVar, 0}}, 6},  // no number: three bytes, the A typeset
      {"%ixA", {}, {{kTextVar, 0}}, 14},  // not a branch: "ixA" typeset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Texts({c.text, "X", "Y", "Z"});
    Restart();
    R(1).b[10] = 0;
    for (const auto& [slot, v] : c.before) Script::Set(R(1), slot, static_cast<float>(v));
    Call(0, kTextVar);
    for (const auto& [slot, v] : c.after) EXPECT_EQ(Script::GetInt(R(1), slot), v) << "slot " << slot;
    EXPECT_EQ(V(MB::penX), c.penX);
    for (int32_t k = 0; k < 64; ++k) R(1).b[k] = 0;
    for (int32_t k = 0; k < 100; ++k) Engine::GlobalVars[k] = 0;
    for (int32_t k = 5; k <= MB::typeDelay; ++k) SetBlock(k, 0);
    SetBlock(MB::size, 8);
    SetBlock(MB::red, 255);
    SetBlock(MB::green, 255);
    SetBlock(MB::blue, 255);
  }
}

TEST_F(MessageWindowTest, ColourTagsColourTheNextGlyphs) {
  Texts({"A%crB"});
  Call();
  EXPECT_EQ(probe::get(*window, 2, 1), kWhite);
  EXPECT_EQ(probe::get(*window, 6, 1), 0xFF1010u);
}

TEST_F(MessageWindowTest, JumpsStartTheOtherStringOnAClearedWindow) {
  Texts({"AB%j1", "CD"});
  R(1).b[10] = 0;
  Call(0, kTextVar);
  EXPECT_EQ(R(1).b[10], 1);
  Call(0, kTextVar);
  EXPECT_EQ(V(MB::textId), 1);
  EXPECT_EQ(V(MB::state), 3);
  // CD at the start of the area: the jump's string replaced AB.
  EXPECT_EQ(Row(*window, 1, 12), "..###.###...");
  // With no text variable the literal string stays: the same string starts over after its wait.
  Texts({"A%j0"});
  Restart();
  SetBlock(MB::typeDelay, 1);
  Call();
  EXPECT_EQ(V(MB::revealPos), 0);
  EXPECT_EQ(V(MB::waitFrames), 1);
}

TEST_F(MessageWindowTest, PagesStopsAndRestarts) {
  Texts({"AB%pCD", "AB%sCD", "XY"});
  Call(0);
  EXPECT_EQ(V(MB::state), 1);
  EXPECT_EQ(V(MB::revealPos), 4);
  EXPECT_EQ(V(MB::pageStart), 4);
  Call(0);  // waits for the script
  EXPECT_EQ(V(MB::revealPos), 4);
  SetBlock(MB::state, 0);
  Call(0);
  // The next page on a cleared window.
  EXPECT_EQ(Row(*window, 1, 12), "..###.###...");
  EXPECT_EQ(V(MB::state), 3);
  EXPECT_EQ(V(MB::revealPos), 6);

  Restart();
  Call(1);
  EXPECT_EQ(V(MB::state), 2);
  EXPECT_EQ(V(MB::revealPos), 4);
  SetBlock(MB::state, 0);
  Call(1);
  // Typesetting goes on on the same page.
  EXPECT_EQ(Row(*window, 1, 20), "..###.###.###.###...");
  EXPECT_EQ(V(MB::state), 3);

  // The end waits for -1, or for 0 with another text; another text alone does nothing.
  Call(2);
  EXPECT_EQ(V(MB::textId), 1);
  SetBlock(MB::state, 0);
  Call(2);
  EXPECT_EQ(V(MB::textId), 2);
  EXPECT_EQ(Row(*window, 1, 12), "..###.###...");
  // A text id outside the table and an unknown state do nothing.
  for (const auto& [id, state] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{0, 7}}) {
    SetBlock(MB::state, state);
    SetBlock(MB::revealPos, 1);
    Call(id);
    EXPECT_EQ(V(MB::revealPos), 1);
    EXPECT_EQ(V(MB::textId), 2);
  }
}

TEST_F(MessageWindowTest, FullWindowScrollsOrEndsThePage) {
  // Lines at 1 and 11; a line fits while its top is at most 21 - 10.
  Box(2, 1, 42, 21);
  Texts({"A\r\nB\r\nC"});
  // Scroll mode 0: the call that finds the window full moves the text up and types nothing.
  Call();
  Call();
  ExpectPen(2, 21);
  Call();
  ExpectPen(2, 11);
  EXPECT_EQ(V(MB::revealPos), 6);
  EXPECT_EQ(Row(*window, 1, 8), "..###...");  // B moved up to the first line
  EXPECT_EQ(Row(*window, 11, 8), "........");
  Call();
  EXPECT_EQ(Row(*window, 11, 8), "..###...");
  EXPECT_EQ(V(MB::state), 3);

  // Scroll mode 1: the full window ends the page there.
  Restart();
  SetBlock(MB::scrollMode, 1);
  Call();
  Call();
  Call();
  EXPECT_EQ(V(MB::state), 1);
  EXPECT_EQ(V(MB::revealPos), 6);
  EXPECT_EQ(V(MB::pageStart), 6);
  SetBlock(MB::state, 0);
  Call();
  EXPECT_EQ(Row(*window, 1, 8), "..###...");
  EXPECT_EQ(Row(*window, 11, 8), "........");
  ExpectPen(6, 1);

  // Scroll mode 2 scrolls on every call, never above the area's top.
  Restart();
  SetBlock(MB::scrollMode, 2);
  SetBlock(MB::scrollStep, 3);
  Call();
  ExpectPen(2, 11);
  Call();
  ExpectPen(2, 18);
  EXPECT_EQ(Row(*window, 8, 8), "..###...");  // B on the line three pixels higher
  EXPECT_EQ(Row(*window, 4, 8), "..###...");  // and A moved up by three: its rows 4..7 at 1..4
  EXPECT_EQ(Row(*window, 5, 8), "........");
  // No band below the text area: the step is 0 and a full window stays full.
  Restart();
  SetBlock(MB::scrollMode, 0);
  R(1).dDrawY2 = 21;
  for (int k = 0; k < 5; ++k) Call();
  EXPECT_EQ(V(MB::revealPos), 6);
  ExpectPen(2, 21);
}

TEST_F(MessageWindowTest, ScrollingMovesTheChoiceAnchors) {
  Box(2, 1, 42, 21);
  Texts({"%0A\r\n%1B\r\nC"});
  Call();
  Call();
  Call();
  // Every anchor above 0 moves up with the text: the one on the first line leaves the window and
  // with it the choices.
  EXPECT_EQ(V(MB::choiceAnchors + 1), -9);
  EXPECT_EQ(V(MB::choiceAnchors + 3), 1);
}

TEST_F(MessageWindowTest, GlyphStyles) {
  const uint32_t T = kWhite, S = kShadow, D = 0x24C088, M = 0xB17FE3;
  struct Pixel {
    int x, y;
    uint32_t want;
  };
  struct Case {
    int32_t style;
    std::vector<Pixel> pixels;
  } cases[] = {
      {0, {{2, 1, T}, {5, 1, 0}, {3, 8, 0}}},
      {1, {{2, 1, T}, {5, 8, S}, {4, 7, T}}},
      {2, {{2, 1, S}, {3, 2, T}, {6, 9, S}}},
      {3, {{2, 8, S}, {2, 1, T}, {5, 2, 0}}},
      {4, {{2, 1, S}, {6, 9, D}, {3, 2, T}}},
      {5, {{2, 1, D}, {6, 9, S}, {3, 2, T}}},
      {6, {{6, 1, T}, {7, 1, 0}}},
      {7, {{7, 8, S}, {6, 1, T}}},
      {8, {{2, 1, S}, {8, 9, S}, {3, 2, T}, {7, 8, T}}},
      {9, {{6, 9, S}, {5, 8, M}, {2, 1, T}}},
      {12, {{2, 1, 0}, {3, 2, 0}}},
      {-1, {{2, 1, 0}}},
  };
  Texts({"A"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Restart();
    SetBlock(MB::glyphStyle, c.style);
    const size_t fontsBefore = fake.opened.size();
    Call();
    for (const Pixel& p : c.pixels) EXPECT_EQ(probe::get(*window, p.x, p.y), p.want) << p.x << "," << p.y;
    ExpectPen(6, 1);  // the pen moves whatever the style
    if (c.style > 9 || c.style < 0) {
      EXPECT_EQ(fake.opened.size(), fontsBefore);  // and no font is made
    }
  }
}

TEST_F(MessageWindowTest, LargeAndSmallSizesStandOnTheBaseLine) {
  Box(2, 20, 60, 46);
  struct Case {
    int32_t sizeChoice, large, small;
    std::string text;
    int32_t height;   // the font made
    int32_t top;      // the first row of the glyph
    int32_t penX;
  } cases[] = {
      {1, 0, 0, "A", 16, 12, 10},              // twice the base: 8 pixels higher, advances 8
      {1, 0, 0, Sjis("漢"), 16, 12, 18},       // a double-byte glyph advances 16
      {2, 0, 0, "A", 4, 24, 4},                // half the base
      {1, 12, 0, "A", 12, 16, 8},
      {2, 0, 6, "A", 6, 22, 5},
      {7, 0, 0, "A", 8, 20, 6},                // any other choice: the base size at the pen
  };
  Texts({"A"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.sizeChoice));
    Texts({c.text});
    Restart();
    SetBlock(MB::sizeChoice, c.sizeChoice);
    SetBlock(MB::largeSize, c.large);
    SetBlock(MB::smallSize, c.small);
    Call();
    EXPECT_EQ(fake.opened.back().height, c.height);
    // In the layer: the window shows only the text area, and a large glyph rises above the line.
    EXPECT_EQ(probe::get(*layer, 2, c.top - 1), 0u);
    EXPECT_EQ(probe::get(*layer, 2, c.top), kWhite);
    EXPECT_EQ(V(MB::penX), c.penX);
  }
}

TEST_F(MessageWindowTest, ShiftJisThroughTheWindow) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<int32_t> pens;  // penX after each call, one byte per call
    int32_t end;                // revealPos at the end
  } cases[] = {
      {"double-byte characters", Sjis("漢字"), {10, 18, 18}, 4},
      {"a trail byte in the lead range", "\x88\x9F" "A", {10, 14, 14}, 3},
      {"a trail byte 0x5C", "\x83\x5C" "A", {10, 14, 14}, 3},
      {"a trail byte 'p' after a percent sign's place", "\x83\x70" "A", {10, 14, 14}, 3},
      {"the stop marker", "\x81\xA5" "A", {10, 14, 14}, 3},
      {"half-width katakana", "\xB1\xB2", {6, 10, 10}, 2},
      {"a lead byte before a percent sign takes it as its trail", "\x88%pA", {10, 14, 18, 18}, 4},
      {"a lone lead byte at the end", "A\x88", {6, 10, 10}, 2},
      {"a lead byte then the end of a CR", "\x88\r", {10, 10}, 2},
      {"a CR at the end", "A\r", {6, 2, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texts({c.text});
    Restart();
    SetBlock(MB::charsPerStep, 1);
    for (size_t k = 0; k < c.pens.size(); ++k) {
      Call();
      EXPECT_EQ(V(MB::penX), c.pens[k]) << k;
    }
    EXPECT_EQ(V(MB::revealPos), c.end);
    EXPECT_EQ(V(MB::state), 3);
  }
  // A double-byte glyph is drawn as one character of the font.
  Texts({"\x83\x5C"});
  Restart();
  Call();
  EXPECT_EQ(Row(*window, 1, 12), "..#######...");
}

TEST_F(MessageWindowTest, ChoicesAndTheirResults) {
  // Choices 0, 2 and 5 on one line: 0 at x 2, 2 at x 10, 5 at x 18; 2 has no value of its own.
  Texts({"%0:7A %2B %5:9C%?", "X", "Y", "Z", "W", "V", "U", "T", "S", "R"});
  R(1).b[10] = 0;
  Call(0, kTextVar, 3);
  EXPECT_EQ(V(MB::state), 4);
  EXPECT_EQ(V(MB::choice), 0);
  EXPECT_EQ(V(MB::choiceX), 2);
  EXPECT_EQ(V(MB::choiceY), 1);
  EXPECT_EQ(V(MB::choiceAnchors + 4), 10);
  EXPECT_EQ(V(MB::choiceAnchors + 10), 18);
  EXPECT_EQ(V(MB::choiceAnchors + 3), -1);  // choice 1 not defined

  struct Step {
    bool up, down, left, right;
    int32_t inputs;
    int32_t choice, textVar, retVal;
    bool z = false;
  } steps[] = {
      {false, false, false, false, 3, 0, 7, 0},  // nothing changed: the value of choice 0
      {false, true, false, false, 3, 2, 0, 1},   // down: choice 2, whose value is the text shown
      {false, true, false, false, 3, 2, 0, 0},   // still held: no change
      {false, false, false, false, 3, 2, 0, 1},  // released
      {false, false, false, true, 3, 5, 9, 1},   // right moves as down does
      {false, false, false, false, 3, 5, 9, 1},
      {false, true, false, false, 3, 0, 7, 1},   // down from the last wraps to the first
      {false, false, false, false, 3, 0, 7, 1},
      {true, false, false, false, 3, 5, 9, 1},   // up from the first wraps to the last
      {false, false, false, false, 3, 5, 9, 1},
      {false, false, true, false, 1, 5, 9, 1},   // left without bit 1: no move
      {true, false, true, false, 1, 2, 0, 1},    // up with bit 0 (left still held changes the bits)
      {false, false, false, false, 0, 2, 0, 1},
      {false, true, false, false, 0, 2, 0, 1},   // no input bits: nothing moves
      {false, true, false, false, 1, 2, 0, 0},
      {false, true, false, false, 1, 5, 9, 1, true},  // another button while down is held: moves again
  };
  int k = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(k++);
    Engine::sKArwU = s.up;
    Engine::sKArwD = s.down;
    Engine::sKArwL = s.left;
    Engine::sKArwR = s.right;
    Engine::sKey_Z = s.z;
    R(1).cRetVal = 55;
    Call(R(1).b[10], kTextVar, s.inputs);
    EXPECT_EQ(V(MB::choice), s.choice);
    EXPECT_EQ(R(1).b[10], s.textVar);
    EXPECT_EQ(R(1).cRetVal, s.retVal);
    EXPECT_EQ(V(MB::state), 4);
  }
  EXPECT_EQ(V(MB::choiceX), 18);
  EXPECT_EQ(V(MB::choiceY), 1);

  // Choice 0's value 7 is a string of the scene, choice 5's value 9 too; a value of no string still
  // leaves the window choosing.
  SetBlock(MB::choiceValues + 2, 500);
  SetBlock(MB::choice, 2);
  Engine::sKArwU = Engine::sKArwD = Engine::sKArwL = Engine::sKArwR = Engine::sKey_Z = false;
  Call(R(1).b[10], kTextVar, 3);
  EXPECT_EQ(R(1).b[10], 500);
  Engine::sKArwD = true;
  Call(R(1).b[10], kTextVar, 3);
  EXPECT_EQ(V(MB::choice), 5);
  EXPECT_EQ(R(1).b[10], 9);

  // A highlight the script put outside the ten choices writes nothing and moves to a defined one.
  SetBlock(MB::choice, 40);
  Engine::sKArwD = false;
  R(1).b[10] = 3;
  Call(R(1).b[10], kTextVar, 3);
  EXPECT_EQ(R(1).b[10], 3);
  Engine::sKArwU = true;
  Call(R(1).b[10], kTextVar, 3);
  EXPECT_EQ(V(MB::choice), 5);
}

TEST_F(MessageWindowTest, TheMouseChoosesTheNearestAnchorBelowAndRightOfIt) {
  Texts({"%0A %2B %5C%?"});
  R(1).cXnpos = 100.5f;
  R(1).cYnpos = 50.0f;
  R(1).b[10] = 0;
  Call(0, kTextVar, 4);
  // Anchors on the screen: 0 at (102.5, 51), 2 at (110.5, 51), 5 at (118.5, 51); a choice qualifies
  // when the mouse is right of and below its anchor, within the size (8) below it.
  struct Case {
    int32_t x, y, choice;
  } cases[] = {
      {111, 52, 2},  // 2 is nearer than 0
      {130, 59, 5},
      {103, 51, 0},
      {102, 52, 0},  // left of every anchor: nothing qualifies, the highlight stays
      {115, 60, 0},  // below every anchor's band: stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Engine::sMse_X = c.x;
    Engine::sMse_Y = c.y;
    Call(0, kTextVar, 4);
    EXPECT_EQ(V(MB::choice), c.choice);
  }
  // Without bit 2 the mouse is not looked at.
  Engine::sMse_X = 111;
  Engine::sMse_Y = 52;
  Call(0, kTextVar, 3);
  EXPECT_EQ(V(MB::choice), 0);
}

TEST_F(MessageWindowTest, GlyphsAndPicturesWiderThanTheAreaStillMoveOn) {
  // An area 3 pixels wide: no glyph fits, each goes on a line of its own; the window scrolls and the
  // text reaches its end.
  Box(2, 1, 5, 20);
  Texts({Sjis("漢字漢字") + "%e3AB"});
  E(3).EventState = 300;
  R(3).dBMPID = 1;
  R(3).cellW = 100;  // wider than the whole area
  R(3).dDrawX2 = 4;
  R(3).dDrawY2 = 4;
  probe::fillAll(*elDraw::ObjectSurface(kPictureSlot), 0x00AA00);
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Restart();
    SetBlock(MB::scrollMode, mode);
    int calls = 0;
    while (V(MB::state) != 3 && calls < 40) {
      if (V(MB::state) == 1) SetBlock(MB::state, 0);
      Call();
      ++calls;
    }
    EXPECT_EQ(V(MB::state), 3);
    EXPECT_EQ(V(MB::revealPos), 13);
    EXPECT_LT(calls, 40);
  }
  // A glyph at a line's start is drawn whole into the layer; the window shows the text area of it.
  Box(2, 1, 5, 40);
  Texts({Sjis("漢")});
  Restart();
  Call();
  EXPECT_EQ(Row(*layer, 1, 12), "..#######...");
  EXPECT_EQ(Row(*window, 1, 12), "..###.......");
}

TEST_F(MessageWindowTest, PicturesOfOtherEvents) {
  Texts({"A%e3B"});
  R(3).dBMPID = 1;
  R(3).cellW = 6;
  R(3).dDrawX1 = 0;
  R(3).dDrawY1 = 0;
  R(3).dDrawX2 = 4;
  R(3).dDrawY2 = 4;
  probe::fillAll(*elDraw::ObjectSurface(kPictureSlot), 0x00AA00);
  struct Case {
    int32_t state;
    bool drawn;
    int32_t penX;
  } cases[] = {{300, true, 16}, {400, true, 16}, {100, false, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    E(3).EventState = c.state;
    Restart();
    Call();
    EXPECT_EQ(probe::get(*window, 6, 1) == 0x00AA00u, c.drawn);
    EXPECT_EQ(probe::get(*window, 9, 4) == 0x00AA00u, c.drawn);
    EXPECT_EQ(V(MB::penX), c.penX);
  }
  // A picture that does not fit the rest of the line goes to the next one, in the next call.
  Texts({"AAAAAAAAA%e3B"});
  E(3).EventState = 300;
  Restart();
  Call();
  ExpectPen(2, 11);
  EXPECT_EQ(V(MB::revealPos), 9);
  Call();
  EXPECT_EQ(probe::get(*window, 2, 11), 0x00AA00u);
  // An event whose picture the scene does not have takes its room and draws nothing (not even what
  // sprite slot 0 holds).
  AddSprite(0, 16, 16);
  probe::fillAll(*elDraw::ObjectSurface(0), 0x0000AA);
  R(3).dBMPID = 7;
  Texts({"A%e3B"});
  Restart();
  Call();
  EXPECT_EQ(V(MB::penX), 16);
  EXPECT_EQ(probe::get(*window, 6, 1), 0u);
  elDraw::SpriteTable[0] = elDraw::SpriteSlot{};
  // Numbers that name no event, and no number at all, place nothing.
  for (const char* text : {"A%e8B", "A%e99999999999B", "A%eB"}) {
    Texts({text});
    Restart();
    Call();
    EXPECT_EQ(V(MB::penX), 10) << text;
  }
}

TEST_F(MessageWindowTest, BackgroundBehindTheText) {
  probe::fillAll(*background, 0x000080);
  SetBlock(MB::backgroundMode, 1);
  Texts({"A"});
  Call();
  EXPECT_EQ(probe::get(*window, 2, 1), kWhite);
  EXPECT_EQ(probe::get(*window, 5, 1), 0x000080u);
  EXPECT_EQ(probe::get(*window, 60, 46), 0x000080u);  // the whole image, not only the text area

  // A background smaller than the cell covers what it can; a scene without the next image shows the
  // text over the cleared window.
  AddSprite(kBackgroundSlot, 16, 8);
  probe::fillAll(*elDraw::ObjectSurface(kBackgroundSlot), 0x000080);
  Restart();
  Call();
  EXPECT_EQ(probe::get(*window, 15, 7), 0x000080u);
  EXPECT_EQ(probe::get(*window, 16, 7), 0u);
  EXPECT_EQ(probe::get(*window, 2, 1), kWhite);
  Scene::ImageTable[3] = 0;
  Restart();
  Call();
  EXPECT_EQ(probe::get(*window, 5, 1), 0u);
  EXPECT_EQ(probe::get(*window, 2, 1), kWhite);
}

TEST_F(MessageWindowTest, SizesAndPositionsFromTheScriptAreKeptInside) {
  Texts({"AB"});
  // A cell larger than every picture: the pictures' own size is used.
  R(1).cellW = 100000;
  R(1).cellH = -5;
  Call();
  EXPECT_EQ(V(MB::state), 3);
  EXPECT_EQ(probe::get(*window, 2, 1), 0u);  // a cell of no height composes nothing
  R(1).cellH = 100000;
  Box(2, 1, 100000, 100000);
  Restart();
  Call();
  EXPECT_EQ(probe::get(*window, 2, 1), kWhite);
  // Positions past the string, or a reveal before the page start, are brought back inside.
  struct Case {
    int32_t reveal, page;
    int32_t wantReveal;
  } cases[] = {{1000, 500, 2}, {-7, 1, 2}, {1, -3, 2}};
  for (const Case& c : cases) {
    SetBlock(MB::state, 0);
    SetBlock(MB::revealPos, c.reveal);
    SetBlock(MB::pageStart, c.page);
    Call();
    EXPECT_EQ(V(MB::revealPos), c.wantReveal);
    EXPECT_EQ(V(MB::state), 3);
  }
  // Without a window image, or without the work sprite, the text still moves on and nothing is drawn.
  Restart();
  R(1).dBMPID = 5;
  probe::fillAll(*window, 0);
  Call();
  EXPECT_EQ(V(MB::state), 3);
  EXPECT_EQ(probe::get(*window, 2, 1), 0u);
}

TEST_F(MessageWindowTest, SettingsAndQueries) {
  Script::CommandTable[kSetMessagePace](1, kBlock, 2, 3, 1);
  Script::CommandTable[kSetMessageSizes](1, kBlock, 30, 10, 4);
  Script::CommandTable[kSetMessageScroll](1, kBlock, 5, 1, 7);
  Script::CommandTable[kSetMessageShadowColor](1, kBlock, 1, 2, 3);
  const std::pair<int32_t, int32_t> want[] = {
      {MB::charsPerStep, 2}, {MB::lineGap, 3},    {MB::backgroundMode, 1}, {MB::largeSize, 30},
      {MB::smallSize, 10},   {MB::glyphStyle, 4}, {MB::scrollStep, 5},     {MB::scrollMode, 1},
      {MB::typeDelay, 7},    {MB::shadowRed, 1},  {MB::shadowGreen, 2},    {MB::shadowBlue, 3},
  };
  for (const auto& [k, v] : want) EXPECT_EQ(V(k), v) << k;

  // Event 2's block in its i variables from i10; the caller's results in b0..b4.
  Sprite(2, 7);
  R(2).i[10 + MB::penX] = 44;
  R(2).i[10 + MB::penY] = 55;
  R(2).i[10 + MB::choice] = 3;
  R(2).i[10 + MB::choiceX] = 66;
  R(2).i[10 + MB::choiceY] = 77;
  Script::CommandTable[kGetMessagePen](1, kB0, kB0 + 1, 2, kI0 + 10);
  Script::CommandTable[kGetMessageChoice](1, kB0 + 2, 2, kI0 + 10, 0);
  Script::CommandTable[kGetMessageChoicePos](1, kB0 + 3, kB0 + 4, 2, kI0 + 10);
  EXPECT_EQ(R(1).b[0], 44);
  EXPECT_EQ(R(1).b[1], 55);
  EXPECT_EQ(R(1).b[2], 3);
  EXPECT_EQ(R(1).b[3], 66);
  EXPECT_EQ(R(1).b[4], 77);
  // An event operand below 1 reads the caller's own block; one past the table reads nothing.
  SetBlock(MB::penX, 9);
  SetBlock(MB::penY, 8);
  Script::CommandTable[kGetMessagePen](1, kB0, kB0 + 1, 0, kBlock);
  EXPECT_EQ(R(1).b[0], 9);
  EXPECT_EQ(R(1).b[1], 8);
  Script::CommandTable[kGetMessagePen](1, kB0, kB0 + 1, 1000, kBlock);
  EXPECT_EQ(R(1).b[0], 9);
}

}  // namespace
