/*
 * Tests how elDraw opens the game window, builds its surfaces and colour tables for the screen
 * depth, and shows the picture. The settings are globals in Engine and elDraw, so a test writes
 * those and the fake window's state first, then calls Screen, Present and Release in that order.
 * The fake window records frames, minimising and the mouse mapping, the fake services record
 * message boxes, and the checks read these records. The last test takes the same path through
 * SDL's window.
 */
#include "media/draw/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>


#include "app/window_setup.h"
#include "core/runtime.h"
#include "media/draw/sprites.h"
#include "support/fake_window.h"
#include "support/fakes.h"

namespace {

using platform::Rect;

bool SameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The globals outlive a test, so they are reset before and after it. Release runs ahead of the
// reset in TearDown, while the surfaces and the window mode left by the test are still in place.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    scoped.window.opened = true;
  }
  void TearDown() override {
    elDraw::Release();
    Reset();
  }
  // Leaves scoped.window untouched, so a test that calls this halfway must set or clear the fake
  // window's fields itself. Afterwards popupWindow is non-zero, which means full screen.
  static void Reset() {
    Engine::ResetRuntime();
    elDraw::ResetDrawState();
  }
  void Windowed(int32_t w, int32_t h) {
    Engine::popupWindow = 0;
    Engine::windowWidth = w;
    Engine::windowHeight = h;
    scoped.window.clientW = w;
    scoped.window.clientH = h;
  }
  platform::ScopedServices services;
  platform::ScopedWindow scoped;
};

TEST_F(DisplayTest, WindowFollowsTheDesktopDepthFullScreenKeepsTheAskedOne) {
  struct Case { int32_t popup, desktop, asked, expect; };
  // With popup 0 the desktop's depth wins over the asked one; with popup 1 the asked depth stays.
  // In both modes 24 becomes 16, so surfaces have 2 or 4 bytes per pixel and not 3.
  const Case cases[] = {{0, 32, 16, 32}, {0, 16, 32, 16}, {0, 24, 32, 16}, {1, 16, 32, 32}, {1, 32, 16, 16}, {1, 32, 24, 16}};
  for (const Case& c : cases) {
    Reset();
    Engine::popupWindow = c.popup;
    elDraw::displayBpp = c.asked;
    scoped.window.desktopBpp = c.desktop;
    ASSERT_EQ(elDraw::Screen(320, 240, 1), 1);
    EXPECT_EQ(elDraw::displayBpp, c.expect);
    EXPECT_EQ(elDraw::drawTarget->format().bytesPerPixel, uint32_t(c.expect / 8));
    for (int i = 0; i < elDraw::kWorkSprites; ++i)
      EXPECT_EQ(elDraw::ObjectSurface(i)->format().bytesPerPixel, uint32_t(c.expect / 8));
    elDraw::Release();
  }
}

TEST_F(DisplayTest, FormatTables) {
  elDraw::SetFormatTables(platform::kFormat565);
  EXPECT_EQ(elDraw::channelMax[0], 0x1Fu);
  EXPECT_EQ(elDraw::channelMax[1], 0x3Fu);
  EXPECT_EQ(elDraw::channelShift[0], 11);
  EXPECT_EQ(elDraw::channelShift[1], 5);
  // These shifts place five-bit channels. Green has six bits at 5 in 5-6-5, so a five-bit green
  // goes one higher, at 6, to fill the top of its field; in 5-5-5 it stays at 5.
  EXPECT_EQ(elDraw::rgb555Shift[0], 11);
  EXPECT_EQ(elDraw::rgb555Shift[1], 6);
  EXPECT_EQ(elDraw::rgb555Shift[2], 0);
  // Each channel's field with its top bit clear: 01111 011111 01111 is 0x7BEF, which is white at
  // half brightness. The 32-bit mask below is the same value for two neighbouring pixels.
  EXPECT_EQ(elDraw::halfMask16, 0x7BEFu);
  EXPECT_EQ(elDraw::halfMask32, 0x7BEF7BEFu);
  EXPECT_EQ(elDraw::fullColorMask, 0xFFFFu);

  elDraw::SetFormatTables(platform::kFormat555);
  EXPECT_EQ(elDraw::rgb555Shift[0], 10);
  EXPECT_EQ(elDraw::rgb555Shift[1], 5);
  EXPECT_EQ(elDraw::halfMask16, 0x3DEFu);

  elDraw::SetFormatTables(platform::kFormatX8R8G8B8);
  EXPECT_EQ(elDraw::channelMax[2], 0xFFu);
  EXPECT_EQ(elDraw::channelShift[0], 16);
  EXPECT_EQ(elDraw::halfMask16, 0x7F7F7Fu);
  EXPECT_EQ(elDraw::halfMask32, 0x7F7F7F7Fu);
  EXPECT_EQ(elDraw::fullColorMask, 0xFFFFFFu);
}

TEST_F(DisplayTest, RotationSineTable) {
  elDraw::BuildRotationSineTable();
  EXPECT_EQ(elDraw::RotationSineTable[0], 0);
  EXPECT_EQ(elDraw::RotationSineTable[90], 360);
  // The table holds 360 times the sine, cut towards zero. At 30 degrees the product lands just
  // under 180 and gives 179, while 390 degrees gives 180, so the values must not be rounded or
  // copied from one turn to the next. Index 449 is 359 + 90, far enough to read a cosine as the
  // sine 90 degrees on.
  EXPECT_EQ(elDraw::RotationSineTable[30], 179);
  EXPECT_EQ(elDraw::RotationSineTable[390], 180);
  EXPECT_EQ(elDraw::RotationSineTable[210], -180);
  EXPECT_EQ(elDraw::RotationSineTable[449], 359);
}

TEST_F(DisplayTest, WorkSpritesAndEmptySlots) {
  Windowed(200, 300);
  // A stale surface and name in a slot beyond the work sprites show that Screen empties old slots
  // as well as filling the first four.
  elDraw::SpriteTable[9].surface = platform::Surface::create(1, 1, platform::kFormat565);  // left over
  std::snprintf(elDraw::SpriteTable[9].name, 32, "old");
  ASSERT_EQ(elDraw::Screen(-1, -1, 1), 1);  // -1: the client size
  EXPECT_EQ(elDraw::screenWidth, 200);
  EXPECT_EQ(elDraw::screenHeight, 300);
  EXPECT_TRUE(SameRect(elDraw::clipRect, Rect{0, 0, 200, 300}));
  const char* names[] = {"内部用１", "内部用２", "内部用３", "内部用４"};
  for (int i = 0; i < 4; ++i) {
    const elDraw::SpriteSlot& s = elDraw::SpriteTable[i];
    ASSERT_TRUE(s.surface);
    EXPECT_STREQ(s.name, names[i]);
    EXPECT_EQ(s.width, 200);
    EXPECT_EQ(s.height, 300);
    EXPECT_EQ(s.reloadKind, 2);
    EXPECT_TRUE(s.surface->hasColorKey());
    EXPECT_EQ(s.surface->colorKey(), 0u);
  }
  EXPECT_FALSE(elDraw::SpriteTable[9].surface);
  EXPECT_EQ(elDraw::SpriteTable[9].name[0], '\0');
  // The longer side of the 200 x 300 work sprites.
  EXPECT_EQ(elDraw::WorkSpriteSize(), 300);

  elDraw::Release();
  for (int i = 0; i < elDraw::kSpriteSlots; ++i) ASSERT_FALSE(elDraw::SpriteTable[i].surface) << i;
  EXPECT_EQ(elDraw::drawTarget, nullptr);
  EXPECT_EQ(scoped.window.minimised, 0);  // a framed window stays as it is
}

TEST_F(DisplayTest, NoWindowFailsWithItsMessageAndReleaseOnlyMinimises) {
  // Without an open window Screen fails before it has a draw target, so Release has no surfaces to
  // free but still minimises, and Present must cope with a null drawTarget.
  scoped.window.opened = false;
  EXPECT_EQ(elDraw::Screen(640, 480, 1), 0);
  ASSERT_EQ(services.boxes.texts().size(), 1u);
  EXPECT_EQ(services.boxes.texts()[0], "DirectDrawが使用できません");
  elDraw::Release();
  EXPECT_EQ(scoped.window.minimised, 1);  // full screen
  elDraw::Present(true);  // nothing to show, nothing happens
  EXPECT_TRUE(scoped.window.frames.empty());
}

TEST_F(DisplayTest, GameSizesBeyondWhatTheSurfacesCanHoldFailBeforeAnySurface) {
  struct Case {
    int32_t w, h;
    bool fits;
  };
  // Both the side and the area are limited: 16384 x 1 fails on its side alone, while 7680 x 4320
  // fails although 8192 is an allowed side. Two sides of 0x7fffffff multiply to 1 in 32 bits, so a
  // wrapped area would look tiny.
  const Case cases[] = {
      {640, 480, true},     {3840, 2160, true},   {5120, 2880, true},  {8192, 1, true},
      {7680, 4320, false},  {16384, 16384, false}, {16384, 1, false},   {1, 16384, false},
      {0, 480, false},      {640, -5, false},     {0x7fffffff, 0x7fffffff, false},
  };
  for (const Case& c : cases) EXPECT_EQ(elDraw::ScreenSizeFits(c.w, c.h), c.fits) << c.w << " x " << c.h;

  for (const Case& c : {Case{16384, 16384, false}, Case{16384, 1, false}}) {
    Reset();
    // The recorder lives as long as the test, so without this the second case would also see the
    // first one's message.
    services.boxes.boxes.clear();
    elDraw::displayBpp = 32;
    EXPECT_EQ(elDraw::Screen(c.w, c.h, 1), 0) << c.w << " x " << c.h;
    EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{"裏画面が生成できません"});
    EXPECT_EQ(elDraw::drawTarget, nullptr);
    for (int i = 0; i < elDraw::kWorkSprites; ++i) EXPECT_FALSE(elDraw::SpriteTable[i].surface) << i;
    elDraw::Release();
  }
}

TEST_F(DisplayTest, PresentsScaledWindowAndLetterboxedFullScreen) {
  // A window at twice the game size shows the picture stretched over its client area.
  Windowed(640, 480);
  // A framed window takes the desktop's depth, so this makes the target 5-6-5. White then reads
  // back as 31 << 3 = 0xF8 for red and blue and 63 << 2 = 0xFC for green.
  scoped.window.desktopBpp = 16;
  Engine::scaledWidth = 640;
  Engine::scaledHeight = 480;
  ASSERT_EQ(elDraw::Screen(320, 240, 1), 1);
  elDraw::FillTargetWhite();
  elDraw::Present(true);
  elDraw::Present(false);
  ASSERT_EQ(scoped.window.frames.size(), 2u);
  EXPECT_TRUE(SameRect(scoped.window.frames[0].source, Rect{0, 0, 320, 240}));
  EXPECT_TRUE(SameRect(scoped.window.frames[0].dest, Rect{0, 0, 640, 480}));
  EXPECT_TRUE(scoped.window.frames[0].verticalSync);
  EXPECT_FALSE(scoped.window.frames[1].verticalSync);
  EXPECT_EQ(scoped.window.frames[0].colors[0], 0xF8FCF8u);  // white in 5-6-5 read back without replication
  // The framed window passes mouse positions as they are; the window procedure scales them.
  EXPECT_EQ(scoped.window.pictureView.pictureW, 0);
  EXPECT_EQ(scoped.window.pictureView.clientW, 0);
  elDraw::Release();

  // Full screen: 640 x 480 on a 1920 x 1080 desktop is centred at its own proportions; a taller
  // desktop puts the bars above and below.
  Reset();
  scoped.window.covering = true;
  scoped.window.frames.clear();
  ASSERT_EQ(elDraw::Screen(640, 480, 1), 1);
  elDraw::Present(false);
  ASSERT_EQ(scoped.window.frames.size(), 1u);
  // The height limits the scale: 1080 / 480 = 2.25, so the picture is 640 * 2.25 = 1440 wide and
  // starts at (1920 - 1440) / 2 = 240.
  EXPECT_TRUE(SameRect(scoped.window.frames[0].dest, Rect{240, 0, 1680, 1080}));
  scoped.window.desktopW = 1000;
  scoped.window.desktopH = 1000;
  elDraw::Present(false);
  // The desktop changed with no new call of Screen, so Present works out the place afresh. Now the
  // width limits: 1000 / 640 = 1.5625 gives a height of 750 and bars of 125.
  EXPECT_TRUE(SameRect(scoped.window.frames[1].dest, Rect{0, 125, 1000, 875}));
  // The window maps the mouse from where the picture now is into the back buffer's pixels.
  const platform::PictureView& v = scoped.window.pictureView;
  // With these numbers a mouse at (500, 500) maps to 500 * 640 / 1000 = 320 and (500 - 125) * 480
  // / 750 = 240, the middle of the game picture.
  EXPECT_EQ((std::vector<int32_t>{v.pictureX, v.pictureY, v.pictureW, v.pictureH, v.clientW, v.clientH}),
            (std::vector<int32_t>{0, 125, 1000, 750, 640, 480}));
}

}  // namespace

namespace {

TEST(GameWindow, OpensFramedOrCoveringWithTheIcon) {
  platform::ScopedServices services;
  platform::ScopedWindow scoped;
  struct Case { int32_t popup, desktopSized; bool covering; };
  // Either flag alone makes the window cover the desktop; the client size still comes from
  // windowWidth.
  for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}}) {
    scoped.window = {};
    Engine::popupWindow = c.popup;
    Engine::desktopSized = c.desktopSized;
    Engine::windowWidth = 320;
    Engine::windowHeight = 200;
    ASSERT_TRUE(elDraw::OpenGameWindow("題名"));
    EXPECT_EQ(scoped.window.covering, c.covering);
    EXPECT_EQ(scoped.window.clientW, 320);
    EXPECT_EQ(scoped.window.title, "題名");
    EXPECT_TRUE(scoped.window.shown);
    EXPECT_EQ(scoped.window.iconW, 32);
  }
  scoped.window = {};
  scoped.window.failOpen = true;
  EXPECT_FALSE(elDraw::OpenGameWindow("x"));
  // There is no fixture here to reset the globals, so they are put back by hand for the tests that
  // follow.
  Engine::popupWindow = 1;
  Engine::desktopSized = 0;
  Engine::windowWidth = Engine::windowHeight = 0;
}

}  // namespace

namespace {

// The whole path on the real window over SDL's dummy driver: window, display, a built-in picture,
// presentation with and without vertical sync, release.
TEST(RealDisplay, OpensHeadlessLoadsAndPresents) {
  // The last argument 0 keeps a driver already set in the environment. It must be set before SDL
  // starts its video.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::ScopedServices services;
  platform::Window* previous = platform::services().window;
  platform::services().window = &platform::sdlWindow();
  Engine::popupWindow = 0;
  Engine::desktopSized = 0;
  Engine::windowWidth = 320;
  Engine::windowHeight = 240;
  Engine::scaledWidth = Engine::scaledHeight = 0;
  ASSERT_TRUE(elDraw::OpenGameWindow("Tovek-Engine v2.3.5"));
  ASSERT_EQ(elDraw::Screen(320, 240, 1), 1);
  // The depth follows whatever desktop the driver reports, so either one is right.
  EXPECT_TRUE(elDraw::displayBpp == 16 || elDraw::displayBpp == 32);
  const int32_t font = elDraw::LoadObject("SYSFONT", 2);
  // Slots 0 to 3 belong to the work sprites, so a loaded picture gets 4 or higher.
  EXPECT_GE(font, 4);
  elDraw::FillTargetWhite();
  elDraw::Present(true);
  elDraw::Present(false);
  EXPECT_TRUE(services.boxes.texts().empty());
  // The surfaces go before the window that shows them, and the former window service returns
  // before the scoped services end.
  elDraw::Release();
  platform::sdlWindow().close();
  platform::services().window = previous;
  Engine::popupWindow = 1;
  Engine::windowWidth = Engine::windowHeight = 0;
  Engine::scaledWidth = Engine::scaledHeight = 0;
}

}  // namespace
