/*
 * Checks how a start request is turned into a window. DecideWindow() takes the request, may show a
 * question box, and returns a plan; ApplyWindowPlan() is the separate step that copies a plan into
 * the globals. The question goes to fake services that live for one test, record the boxes and
 * hand out the answers queued beforehand, so the tests also check when nothing is asked.
 */
#include "app/window_setup.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/runtime.h"
#include "support/fakes.h"

namespace {

// Leaves the game size at its default, which the expected sizes below take to be 640 by 480, and
// the full-screen question switched on.
App::WindowRequest request(int32_t mode, int32_t screenW = 1600, int32_t screenH = 1200) {
  App::WindowRequest r;
  r.windowMode = mode;
  r.screenWidth = screenW;
  r.screenHeight = screenH;
  r.desktopBpp = 32;
  return r;
}

// Modes 3, 4 and 5 enlarge the game two, three and four times, and fall back when the result is
// not strictly smaller than the screen: 640 * 4 = 2560 fits a width of 2561 but not 2560. Modes 6
// and 7 halve and quarter it. A scaled size of 0 means that no scaling is done.
TEST(WindowSetup, ModesGiveTheirClientSizes) {
  platform::ScopedServices s;
  struct Case {
    int32_t mode, screenW, screenH;
    int32_t w, h, scaledW, scaledH;
  };
  const Case cases[] = {
      {2, 1600, 1200, 640, 480, 0, 0},
      {3, 1600, 1200, 1280, 960, 1280, 960},
      // 1280 is not smaller than 1280: the window falls back to the game size.
      {3, 1280, 1024, 640, 480, 0, 0},
      {4, 1920, 1600, 640, 480, 0, 0},
      {4, 2000, 1600, 1920, 1440, 1920, 1440},
      {5, 2561, 1921, 2560, 1920, 2560, 1920},
      {5, 2560, 1921, 640, 480, 0, 0},
      {6, 100, 100, 320, 240, 320, 240},  // no test against the screen
      {7, 100, 100, 160, 120, 160, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " on " << c.screenW << "x" << c.screenH);
    const App::WindowPlan p = App::DecideWindow(request(c.mode, c.screenW, c.screenH));
    EXPECT_EQ(p.fullScreen, 0);
    EXPECT_EQ(p.popupWindow, 0);
    EXPECT_EQ(p.windowWidth, c.w);
    EXPECT_EQ(p.windowHeight, c.h);
    EXPECT_EQ(p.scaledWidth, c.scaledW);
    EXPECT_EQ(p.scaledHeight, c.scaledH);
  }
  EXPECT_TRUE(s.boxes.boxes.empty());
}

TEST(WindowSetup, WithoutTheSwitchTheQuestionDecides) {
  platform::ScopedServices s;
  App::WindowRequest r = request(0);
  r.use32BitColor = 1;
  r.desktopBpp = 16;

  s.boxes.answers = {true};
  App::WindowPlan p = App::DecideWindow(r);
  ASSERT_EQ(s.boxes.boxes.size(), 1u);
  EXPECT_EQ(s.boxes.boxes[0].kind, platform::FakeMessageBoxes::Kind::Question);
  EXPECT_EQ(s.boxes.boxes[0].text, "フルスクリーンモードで起動しますか？");
  EXPECT_EQ(s.boxes.boxes[0].caption, "Tovek-Engine v2.3.5");
  EXPECT_EQ(p.fullScreen, 1);
  EXPECT_EQ(p.popupWindow, 1);
  EXPECT_EQ(p.use32BitColor, 1);  // full screen keeps the game's depth
  EXPECT_EQ(p.windowWidth, 640);

  s.boxes.answers = {false};
  p = App::DecideWindow(r);
  EXPECT_EQ(s.boxes.boxes.size(), 2u);
  EXPECT_EQ(p.fullScreen, 0);
  EXPECT_EQ(p.popupWindow, 0);
  EXPECT_EQ(p.use32BitColor, 0);  // a 32-bit game in a window on a 16-bit desktop runs at 16 bits
  EXPECT_EQ(p.windowWidth, 640);
  EXPECT_EQ(p.windowHeight, 480);

  // Any other setting starts full screen without asking; so does "-wm full".
  r.fullScreenQuestion = 0;
  EXPECT_EQ(App::DecideWindow(r).fullScreen, 1);
  r.fullScreenQuestion = 1;
  // The question is switched on again, so that only mode 1 can be what keeps it away; the box
  // count below stays at 2.
  r.windowMode = 1;
  EXPECT_EQ(App::DecideWindow(r).fullScreen, 1);
  EXPECT_EQ(s.boxes.boxes.size(), 2u);
}

TEST(WindowSetup, WindowRunsAtTheDesktopDepth) {
  platform::ScopedServices s;
  App::WindowRequest r = request(2);
  r.use32BitColor = 0;
  r.desktopBpp = 32;
  EXPECT_EQ(App::DecideWindow(r).use32BitColor, 1);
  // 24 bits are not taken as 32-bit colour: the plan gives 0 even though the game asked for 1.
  r.desktopBpp = 24;
  r.use32BitColor = 1;
  EXPECT_EQ(App::DecideWindow(r).use32BitColor, 0);
}

TEST(WindowSetup, DesktopSizedGame) {
  platform::ScopedServices s;
  App::WindowRequest r = request(2, 1920, 1080);
  r.gameWidth = -1;
  App::WindowPlan p = App::DecideWindow(r);
  EXPECT_EQ(p.desktopSized, 1);
  EXPECT_EQ(p.popupWindow, 0);
  EXPECT_EQ(p.windowWidth, 1920);
  EXPECT_EQ(p.windowHeight, 1080);

  // A width of -1 asks for a game as large as the desktop, but not on an 8-bit one: the plan turns
  // to full screen at the default size, although mode 2 asks for a window.
  r.desktopBpp = 8;
  p = App::DecideWindow(r);
  EXPECT_EQ(p.desktopSized, 0);
  EXPECT_EQ(p.popupWindow, 1);
  EXPECT_EQ(p.windowWidth, 640);
  EXPECT_EQ(p.windowHeight, 480);

  // The scaled modes do not scale the desktop: they open it as mode 2 does.
  r.desktopBpp = 32;
  for (int32_t mode = 3; mode <= 7; ++mode) {
    r.windowMode = mode;
    p = App::DecideWindow(r);
    EXPECT_EQ(p.windowWidth, 1920) << mode;
    EXPECT_EQ(p.scaledWidth, 0) << mode;
    EXPECT_EQ(p.desktopSized, 1) << mode;
  }
}

TEST(WindowSetup, TinyGameStillGetsAClientArea) {
  platform::ScopedServices s;
  App::WindowRequest r = request(7);
  // In quarter size 3 / 4 and 2 / 4 both come to 0 as integers; the plan raises them to 1.
  r.gameWidth = 3;
  r.gameHeight = 2;
  const App::WindowPlan p = App::DecideWindow(r);
  EXPECT_EQ(p.windowWidth, 1);
  EXPECT_EQ(p.windowHeight, 1);
  EXPECT_EQ(p.scaledWidth, 1);
}

TEST(WindowSetup, PlanGoesIntoTheGlobals) {
  App::WindowPlan p;
  p.fullScreen = 0;
  p.popupWindow = 0;
  p.use32BitColor = 1;
  p.windowWidth = 1280;
  p.windowHeight = 960;
  p.scaledWidth = 1280;
  p.scaledHeight = 960;
  App::ApplyWindowPlan(p);
  EXPECT_EQ(Engine::use32BitColor, 1);
  EXPECT_EQ(Engine::popupWindow, 0);
  EXPECT_EQ(Engine::scaledWidth, 1280);
  // Puts a default plan over the test's values, so that the 1280 by 960 window does not carry over
  // into later tests.
  App::ApplyWindowPlan(App::WindowPlan{});
  Engine::ResetGlobals();
}

}  // namespace
