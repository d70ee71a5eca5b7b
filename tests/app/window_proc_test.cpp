/*
 * Drives the window procedure with hand-made messages and checks what it does to the outside and
 * to the shared globals. The fixture replaces the platform hooks with lambdas that append a word
 * to one log, so a test can compare the whole sequence of effects, their order included. Mouse
 * tests read the position or button flags that a message leaves in the globals, with the size of
 * the picture supplied by the fixture's own back-buffer hook. The cursor tests also run the
 * opposite conversion, from game to client position, and feed its result back through a mouse
 * message.
 */
#include "app/window_proc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reset.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "media/input/input.h"

namespace {

namespace Key = platform::Key;
using platform::WindowMessage;
using Kind = platform::WindowMessageKind;

// Filled by the hooks in call order and kept until cleared, so a comparison covers everything
// since the last clear.
std::vector<std::string> calls;
// What the back-buffer hook reports as the game's picture size; 0 by 0 stands for a display that
// does not exist yet.
int32_t backW = 0, backH = 0;

class WindowProcTest : public testing::Test {
 protected:
  // Resets the globals before the hooks go in, and clears engineBusy because a busy engine ignores
  // the keys tested below. presentRectMoved gets no lambda here; the test that needs it sets its
  // own.
  void SetUp() override {
    App::ResetAll();
    Engine::engineBusy = 0;
    calls.clear();
    backW = backH = 0;
    App::WindowHooks h;
    h.releaseEngine = [] { calls.push_back("release"); };
    h.shutdown = [] { calls.push_back("shutdown"); return 1; };
    h.writeTempFile = [] { calls.push_back("temp"); };
    h.restart = [](int32_t mode, int32_t color) {
      calls.push_back("restart " + std::to_string(mode) + " " + std::to_string(color));
    };
    h.activateInput = [](int32_t a) { calls.push_back("activate " + std::to_string(a)); };
    h.resetFrameClock = [] { calls.push_back("resetclock"); };
    h.updateCursorPos = [](int32_t) { calls.push_back("cursorpos"); };
    h.showCursor = [](bool show) { calls.push_back(show ? "show" : "hide"); };
    h.repaint = [] { calls.push_back("paint"); };
    h.backBufferSize = [](int32_t& w, int32_t& height) { w = backW; height = backH; };
    h.destroyWindow = [] { calls.push_back("destroy"); };
    h.postQuit = [](int32_t code) { calls.push_back("quit " + std::to_string(code)); };
    h.midiEnded = [] { calls.push_back("midi"); };
    h.cdEnded = [] { calls.push_back("cd"); };
    h.pumpMediaEvents = [] { calls.push_back("media"); };
    h.soundEnded = [](int32_t slot, int32_t copy) {
      calls.push_back("sound " + std::to_string(slot) + " " + std::to_string(copy));
    };
    App::windowHooks = h;
  }
  void TearDown() override { App::ResetAll(); }

  static WindowMessage msg(Kind kind, int32_t key = 0, bool alt = false) {
    WindowMessage m;
    m.kind = kind;
    m.key = key;
    m.alt = alt;
    return m;
  }
  static WindowMessage at(Kind kind, int32_t x, int32_t y) {
    WindowMessage m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    return m;
  }
};

using Calls = std::vector<std::string>;

// Each row sets the conditions, sends one key and expects the full log, so an empty list means the
// key called no hook. Restart takes a window mode and a colour switch with the numbers the command
// line uses: from a window it asks for 1, full screen, and 0, no colour choice; from full screen
// it asks for 2, a window, and picks 2 on a 32-bit desktop or 1 on a 16-bit one. The temp file is
// written before the restart.
TEST_F(WindowProcTest, EngineKeysAndTheirConditions) {
  struct Case {
    const char* name;
    Kind kind;
    int32_t key;
    bool alt;
    int32_t busy, inputStarted, fullScreen, desktopBpp;
    Calls want;
  };
  const Calls quit = {"release", "shutdown"};
  const Case cases[] = {
      {"Esc quits", Kind::KeyDown, Key::Escape, false, 0, 0, 0, 16, quit},
      {"Esc with Alt quits once the input runs", Kind::SysKeyDown, Key::Escape, true, 0, 1, 0, 16, quit},
      {"Esc with Alt is swallowed before", Kind::SysKeyDown, Key::Escape, true, 0, 0, 0, 16, {}},
      {"Esc while loading", Kind::KeyDown, Key::Escape, false, 1, 1, 0, 16, {}},
      {"Alt+F4 quits", Kind::SysKeyDown, Key::F4, true, 0, 1, 0, 16, quit},
      {"Alt+F4 before the input runs", Kind::SysKeyDown, Key::F4, true, 0, 0, 0, 16, {}},
      {"Alt+F4 while loading", Kind::SysKeyDown, Key::F4, true, 1, 1, 0, 16, {}},
      {"F4 alone", Kind::KeyDown, Key::F4, false, 0, 1, 0, 16, {}},
      {"Alt+Enter in a window", Kind::SysKeyDown, Key::Return, true, 0, 1, 0, 32, {"temp", "restart 1 0"}},
      {"Alt+Enter full screen, 32-bit desktop", Kind::SysKeyDown, Key::Return, true, 0, 1, 1, 32,
       {"temp", "restart 2 2"}},
      {"Alt+Enter full screen, 16-bit desktop", Kind::SysKeyDown, Key::Return, true, 0, 1, 1, 16,
       {"temp", "restart 2 1"}},
      {"Alt+Enter while loading", Kind::SysKeyDown, Key::Return, true, 1, 1, 0, 16, {}},
      {"Alt+Enter before the input runs", Kind::SysKeyDown, Key::Return, true, 0, 0, 0, 16, {}},
      {"Enter alone", Kind::KeyDown, Key::Return, false, 0, 1, 0, 16, {}},
      {"other key", Kind::KeyDown, Key::A, false, 0, 1, 0, 16, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    Engine::engineBusy = c.busy;
    elSystem::inputStarted = c.inputStarted;
    Engine::fullScreen = c.fullScreen;
    App::desktopBpp = c.desktopBpp;
    App::WndProc(msg(c.kind, c.key, c.alt));
    EXPECT_EQ(calls, c.want);
  }
}

// A true result means the message is used up and gets no default handling. Before the input runs
// that holds for a bare Alt press too; afterwards it is passed on with false.
TEST_F(WindowProcTest, SystemKeysAreSwallowedUntilTheInputRuns) {
  EXPECT_TRUE(App::WndProc(msg(Kind::SysKeyDown, Key::Menu, true)));  // no default handling at all
  elSystem::inputStarted = 1;
  EXPECT_FALSE(App::WndProc(msg(Kind::SysKeyDown, Key::Menu, true)));
}

TEST_F(WindowProcTest, DoubleClickSetsOnlyTheDoubleFlag) {
  // The desktop delivers a double click as press, release, double click, release.
  App::WndProc(at(Kind::LButtonDown, 5, 5));
  App::WndProc(at(Kind::LButtonUp, 5, 5));
  EXPECT_EQ(App::mouseButtons.leftClicked, 1);
  EXPECT_EQ(App::mouseButtons.leftHeld, 0);
  App::mouseButtons.leftClicked = 0;  // the loop clears the one-shot flags after a pass
  App::WndProc(at(Kind::LButtonDblClk, 5, 5));
  EXPECT_EQ(App::mouseButtons.leftDouble, 1);
  EXPECT_EQ(App::mouseButtons.leftHeld, 0);  // the second press is held, yet not seen as held
  EXPECT_EQ(App::mouseButtons.leftClicked, 0);
  App::WndProc(at(Kind::RButtonDown, 1, 1));
  EXPECT_EQ(App::mouseButtons.rightHeld, 1);
  EXPECT_EQ(App::mouseButtons.rightClicked, 1);
  App::WndProc(at(Kind::RButtonDblClk, 1, 1));
  EXPECT_EQ(App::mouseButtons.rightDouble, 1);
  App::WndProc(at(Kind::RButtonUp, 1, 1));
  EXPECT_EQ(App::mouseButtons.rightHeld, 0);
}

TEST_F(WindowProcTest, MouseScalesBackToGamePixels) {
  Engine::popupWindow = 0;
  Engine::scaledWidth = 1280;
  Engine::scaledHeight = 960;
  backW = 640;
  backH = 480;
  // 640 / 1280 halves both values: 641 gives 320.5 and 959 gives 479.5, and the fractions are
  // dropped.
  App::WndProc(at(Kind::MouseMove, 641, 959));
  EXPECT_EQ(Engine::sMse_X, 320);
  EXPECT_EQ(Engine::sMse_Y, 479);

  // A quarter-size window: 160 x 120 shows the whole 640 x 480 picture.
  Engine::scaledWidth = 160;
  Engine::scaledHeight = 120;
  // Here one client pixel stands for four game pixels: 159 * 4 = 636, so the last three columns
  // cannot be reached by the mouse.
  App::WndProc(at(Kind::MouseMove, 159, 1));
  EXPECT_EQ(Engine::sMse_X, 636);
  EXPECT_EQ(Engine::sMse_Y, 4);

  // Full screen: client coordinates are game pixels.
  Engine::popupWindow = 1;
  App::WndProc(at(Kind::MouseMove, 17, 23));
  EXPECT_EQ(Engine::sMse_X, 17);
  EXPECT_EQ(Engine::sMse_Y, 23);
}

// A cursor placed at a game position is reported back there by the mouse message of its client
// position, in every window size (odd game sizes and the 3x window's inexact single-precision ratio
// included); a window smaller than the picture reaches the next position it can. Positions off the
// picture are held at its edges, and the picture covers exactly the shown size.
TEST_F(WindowProcTest, CursorPlacedAtAGamePositionIsReportedThere) {
  struct Case {
    int32_t popup, gameW, gameH, shownW, shownH, pictureW, pictureH;
  } cases[] = {
      {0, 640, 480, 640, 480, 640, 480},    {0, 640, 480, 1280, 960, 1280, 960},
      {0, 640, 480, 1920, 1440, 1920, 1440}, {0, 333, 251, 1332, 1004, 1332, 1004},
      {0, 640, 480, 320, 240, 320, 240},    {0, 640, 480, 160, 120, 160, 120},
      {0, 333, 251, 83, 62, 83, 62},        {1, 640, 480, 0, 0, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gameW << "x" << c.gameH << " shown " << c.shownW << " popup " << c.popup);
    Engine::popupWindow = c.popup;
    Engine::scaledWidth = c.shownW;
    Engine::scaledHeight = c.shownH;
    backW = c.gameW;
    backH = c.gameH;
    const bool smaller = c.popup == 0 && c.shownW < c.gameW;
    // The bound on how far the reported position may lie ahead: for 640 shown as 160 it is 640 /
    // 160 + 1 = 5. The added 1 allows for sizes that do not divide evenly, such as 333 shown as
    // 83.
    const int32_t step = smaller ? c.gameW / c.shownW + 1 : 0;
    for (int32_t x = 0; x < c.gameW; ++x) {
      // Walks down the picture's diagonal, so one loop covers both axes; x 639 gives y 479, still
      // inside.
      const int32_t y = x * c.gameH / c.gameW;
      int32_t cx = -1, cy = -1;
      App::GameToClient(x, y, cx, cy);
      App::WndProc(at(Kind::MouseMove, cx, cy));
      if (!smaller) {
        ASSERT_EQ(Engine::sMse_X, x);
        ASSERT_EQ(Engine::sMse_Y, y);
      } else if (cx < c.shownW - 1) {
        // In the 160-wide window, game x 5 lies between client 1, which reports 4, and client 2,
        // which reports 8; the later one is expected. The last shown column is left out, since
        // client 159 reports 636 and falls short of x 637 to 639.
        ASSERT_GE(Engine::sMse_X, x);
        ASSERT_LT(Engine::sMse_X, x + step);
      }
    }
    int32_t cx = -1, cy = -1;
    App::GameToClient(-7, c.gameH + 40, cx, cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, c.pictureH - 1);
    int32_t w = 0, h = 0;
    App::PictureInClient(w, h);
    EXPECT_EQ(w, c.pictureW);
    EXPECT_EQ(h, c.pictureH);
  }
  // Before the display exists there is no picture and positions pass unchanged.
  Engine::popupWindow = 0;
  backW = backH = 0;
  int32_t cx = -1, cy = -1, w = -1, h = -1;
  App::GameToClient(30, 40, cx, cy);
  App::PictureInClient(w, h);
  EXPECT_EQ(cx, 30);
  EXPECT_EQ(cy, 40);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(WindowProcTest, MouseBeforeTheDisplayExistsDividesByNothing) {
  Engine::popupWindow = 0;
  Engine::scaledWidth = 0;
  Engine::scaledHeight = 0;
  backW = backH = 0;
  App::WndProc(at(Kind::MouseMove, 30, 40));
  EXPECT_EQ(Engine::sMse_X, 30);
  EXPECT_EQ(Engine::sMse_Y, 40);
  // Now the shown width is set but no hook can supply the picture size; the position must still
  // pass unscaled.
  App::windowHooks.backBufferSize = nullptr;
  Engine::scaledWidth = 1280;
  App::WndProc(at(Kind::MouseMove, 31, 41));
  EXPECT_EQ(Engine::sMse_X, 31);
}

TEST_F(WindowProcTest, ActivationAndMinimise) {
  App::cursorShown = 0;
  EXPECT_TRUE(App::WndProc([] { WindowMessage m; m.kind = Kind::Activate; m.value = 0; return m; }()));
  EXPECT_EQ(calls, (Calls{"activate 0", "show"}));
  EXPECT_EQ(App::cursorShown, 1);
  calls.clear();
  App::WndProc([] { WindowMessage m; m.kind = Kind::Activate; m.value = 0; return m; }());
  EXPECT_EQ(calls, (Calls{"activate 0"}));  // the cursor is shown already
  calls.clear();
  App::WndProc([] { WindowMessage m; m.kind = Kind::Activate; m.value = 1; return m; }());
  EXPECT_EQ(calls, (Calls{"activate 1", "resetclock", "cursorpos"}));

  calls.clear();
  EXPECT_EQ(App::windowVisible, 0);
  WindowMessage size;
  size.kind = Kind::Size;
  size.value = platform::SizeRestored;
  App::WndProc(size);
  EXPECT_EQ(App::windowVisible, 1);
  EXPECT_TRUE(calls.empty());
  size.value = platform::SizeMinimized;
  App::WndProc(size);
  EXPECT_EQ(App::windowVisible, 0);
  EXPECT_EQ(calls, (Calls{"activate 0"}));
  size.value = platform::SizeMaximized;
  App::WndProc(size);
  EXPECT_EQ(App::windowVisible, 1);
  size.value = platform::SizeMaxHide;
  App::WndProc(size);
  EXPECT_EQ(App::windowVisible, 0);
}

TEST_F(WindowProcTest, MoveKeepsTheOriginAndMovesThePresentRect) {
  static int32_t rect[4];
  App::windowHooks.presentRectMoved = [](int32_t l, int32_t t, int32_t r, int32_t b) {
    rect[0] = l; rect[1] = t; rect[2] = r; rect[3] = b;
  };
  Engine::scaledWidth = 640;
  Engine::scaledHeight = 480;
  // The rect is the new origin plus the scaled size: -1 + 640 = 639 and 30 + 480 = 510. The
  // negative origin must keep its sign.
  App::WndProc(at(Kind::Move, -1, 30));
  EXPECT_EQ(App::clientOriginX, -1);
  EXPECT_EQ(App::clientOriginY, 30);
  EXPECT_EQ(rect[0], -1);
  EXPECT_EQ(rect[2], 639);
  EXPECT_EQ(rect[3], 510);
}

// A first close sets closingState to 1 and shuts down before the window is destroyed; with 2 only
// the window is left to destroy. Quitting is posted by the destroy message, not by the close.
TEST_F(WindowProcTest, CloseShutsDownOnceAndDestroys) {
  App::WndProc(msg(Kind::Close));
  EXPECT_EQ(App::closingState, 1);
  EXPECT_EQ(calls, (Calls{"shutdown", "destroy"}));
  calls.clear();
  App::closingState = 2;  // the shut-down itself posted the close
  App::WndProc(msg(Kind::Close));
  EXPECT_EQ(calls, (Calls{"destroy"}));
  calls.clear();
  App::WndProc(msg(Kind::Destroy));
  EXPECT_EQ(calls, (Calls{"quit 0"}));
}

TEST_F(WindowProcTest, PaintScreenSaverAndNotices) {
  EXPECT_TRUE(App::WndProc(msg(Kind::Paint)));
  EXPECT_TRUE(App::WndProc(msg(Kind::ScreenSave)));
  // Each notice carries x and y, but only the sound one passes them on, as slot 3 and copy 1. The
  // unknown 99 and the screen saver message leave no entry in the log.
  for (int32_t n : std::initializer_list<int32_t>{platform::NoticeMidiEnd, platform::NoticeCdEnd, platform::NoticeMediaEvent,
                    platform::NoticeSoundEnd, 99}) {
    WindowMessage m;
    m.kind = Kind::AppNotice;
    m.value = n;
    m.x = 3;
    m.y = 1;
    App::WndProc(m);
  }
  EXPECT_EQ(calls, (Calls{"paint", "midi", "cd", "media", "sound 3 1"}));
}

TEST_F(WindowProcTest, EmptyHooksAreSkipped) {
  App::windowHooks = App::WindowHooks{};
  // With the input running and the engine idle, Alt+Enter gets past its conditions and reaches the
  // empty hooks; otherwise it would be swallowed earlier and prove nothing.
  elSystem::inputStarted = 1;
  App::WndProc(msg(Kind::KeyDown, Key::Escape));
  App::WndProc(msg(Kind::SysKeyDown, Key::Return, true));
  App::WndProc(msg(Kind::Close));
  App::WndProc(msg(Kind::Paint));
  EXPECT_EQ(App::closingState, 1);
}

}  // namespace

namespace {

// The client area is 640 by 480 with its corner at (100, 50), so it spans x 100 to 739 and y 50 to
// 529 on the screen. The show and hide hook is called only when the state changes.
TEST_F(WindowProcTest, CursorHiddenOverAFramedWindowOnly) {
  Engine::popupWindow = 0;
  Engine::windowWidth = 640;
  Engine::windowHeight = 480;
  App::WndProc(at(Kind::Move, 100, 50));
  calls.clear();
  App::UpdateCursorVisibility(100, 50);   // the client's top-left pixel
  App::UpdateCursorVisibility(739, 529);  // its bottom-right pixel: still hidden, no second call
  EXPECT_EQ(calls, (Calls{"hide"}));
  EXPECT_EQ(App::cursorShown, 0);
  App::UpdateCursorVisibility(740, 529);  // one past the right edge
  App::UpdateCursorVisibility(0, 0);
  EXPECT_EQ(calls, (Calls{"hide", "show"}));
  EXPECT_EQ(App::cursorShown, 1);

  // Full screen leaves the cursor to the window.
  Engine::popupWindow = 1;
  // This point lies inside the same area, so in a framed window it would have hidden the cursor
  // again.
  App::UpdateCursorVisibility(200, 200);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
