#include "platform/window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/surface.h"

namespace {

using platform::Rect;

// The real window over SDL's dummy video driver: opens, takes the engine's picture and shows it.
TEST(SdlWindow, OpensHeadlessAndPresents) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::Window& window = platform::sdlWindow();
  EXPECT_EQ(window.desktopBitDepth() == 32 || window.desktopBitDepth() == 16, true);
  EXPECT_GT(window.desktopWidth(), 0);
  ASSERT_TRUE(window.open("Tovek-Engine v2.3.5", 320, 240, false));
  uint32_t icon[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0};
  window.setIcon(icon, 2, 2);
  window.show();
  int32_t w = 0, h = 0;
  window.drawableSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  for (const platform::PixelFormat* f : {&platform::kFormat565, &platform::kFormatX8R8G8B8}) {
    auto back = platform::Surface::create(320, 240, *f);
    platform::fill(*back, platform::colorToPixel(*f, 0x0000FF));
    EXPECT_EQ(window.present(*back, Rect{0, 0, 320, 240}, Rect{0, 0, 320, 240}, false), platform::SurfaceResult::ok);
    EXPECT_EQ(window.present(*back, Rect{0, 0, 320, 240}, Rect{0, 0, 320, 240}, true), platform::SurfaceResult::ok);
    EXPECT_EQ(window.present(*back, Rect{0, 0, 321, 240}, Rect{0, 0, 320, 240}, false), platform::SurfaceResult::invalidRect);
  }
  window.setCovering(true);
  window.setCovering(false);
  window.resize(160, 120);
  platform::WindowMessage m;
  while (window.pollMessage(m)) {
  }

  // The cursor services work without a mouse: the dummy driver gives no window the mouse focus.
  window.setPictureView(platform::PictureView{0, 0, 320, 240, 160, 120});
  window.showCursor(false);
  window.warpCursor(10, 10);
  window.confineCursor(Rect{0, 0, 160, 120});
  window.releaseCursor();
  window.showCursor(true);
  int32_t x = -1, y = -1;
  EXPECT_FALSE(window.cursorPosition(x, y));
  window.close();
  EXPECT_FALSE(window.isOpen());
}

// SDL's windows, found by their ids (SDL numbers them from 1 as it makes them).
int sdlWindows() {
  int n = 0;
  for (uint32_t id = 1; id <= 64; ++id) n += SDL_GetWindowFromID(id) != nullptr ? 1 : 0;
  return n;
}

// The process may end by exit() from inside a call into the window system (a lost display ends it so):
// the window over SDL is still there afterwards, untouched by any destructor.
// The check runs after every other handler of the exit, in a process of its own started afresh, so the
// SDL window is made after the check is registered, as in the program.
TEST(SdlWindowDeathTest, ExitLeavesTheWindowAlone) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::atexit([] { std::_Exit(sdlWindows() == 1 && SDL_WasInit(SDL_INIT_VIDEO) != 0 ? 0 : 3); });
        platform::Window& window = platform::sdlWindow();
        if (!window.open("Tovek-Engine v2.3.5", 64, 48, false)) std::_Exit(4);
        window.show();
        std::exit(1);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
