/*
 * Checks the translation between SDL and the engine's window messages in both directions, on
 * events built by hand, without opening a window. Keys, buttons, window changes and app notices go
 * through translateSdlEvent, which also takes the PictureView that says where the picture lies in
 * the window. The geometry tests then go from client positions and areas back to window pixels and
 * require the two mappings to agree pixel for pixel wherever the picture is not shrunk.
 */
#include "platform/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using Kind = WindowMessageKind;

SDL_Event keyEvent(bool down, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// clicks is SDL's running count of quick presses; it keeps rising past 2 and is what tells a
// double click from a single one.
SDL_Event buttonEvent(bool down, uint8_t button, uint8_t clicks, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.button = button;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event windowEvent(SDL_WindowEventID id, int32_t d1 = 0, int32_t d2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  e.window.data1 = d1;
  e.window.data2 = d2;
  return e;
}

// A picture size of zero stands for a framed window: window pixels are client positions unchanged,
// within 640 x 480.
const PictureView kFramed{0, 0, 0, 0, 640, 480};

TEST(SdlKeys, EngineCodes) {
  struct Case {
    SDL_Scancode sc;
    SDL_Keycode sym;
    int32_t want;
  };
  // Letters give the upper-case code whatever the symbol's case: SDLK_a is 0x61 and becomes 0x41.
  // Both Enter keys share one code, while keypad 5 (0x65) stays apart from the digit row.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, Key::Escape},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, Key::Return},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, Key::Return},
      {SDL_SCANCODE_F4, SDLK_F4, 0x73},
      {SDL_SCANCODE_F12, SDLK_F12, 0x7B},
      {SDL_SCANCODE_A, SDLK_a, 0x41},
      {SDL_SCANCODE_Q, SDLK_a, 0x41},  // an AZERTY keyboard's A key: the layout decides, as on the desktop
      {SDL_SCANCODE_0, SDLK_0, 0x30},
      {SDL_SCANCODE_9, SDLK_9, 0x39},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
      {SDL_SCANCODE_LALT, SDLK_LALT, Key::Menu},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, Key::Shift},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 0x65},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, Key::Add},
      {SDL_SCANCODE_2, SDLK_2, 0x32},
      {SDL_SCANCODE_2, static_cast<SDL_Keycode>(0xE9), 0x32},  // a letter outside ASCII: by its position
      {SDL_SCANCODE_MUTE, SDLK_MUTE, Key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(keyFromSdl(c.sc, c.sym), c.want) << SDL_GetScancodeName(c.sc);
}

TEST(SdlEvents, KeysArePlainOrSystemAsTheDesktopSendsThem) {
  struct Case {
    const char* name;
    SDL_Event e;
    Kind kind;
    int32_t key;
    bool alt;
  };
  // Alt makes a key message a system one unless Ctrl is down too: AltGr arrives as left Alt plus
  // left Ctrl, so it stays plain though alt is still reported. The Alt key counts as held during
  // its own press even when the modifier mask lacks it, and F10 is a system key with no Alt at
  // all.
  const Case cases[] = {
      {"Esc", keyEvent(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE), Kind::KeyDown, Key::Escape, false},
      {"Alt+Enter", keyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Kind::SysKeyDown, Key::Return, true},
      {"Alt+F4", keyEvent(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT), Kind::SysKeyDown, Key::F4, true},
      {"AltGr+Enter", keyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT | KMOD_LCTRL), Kind::KeyDown,
       Key::Return, true},
      {"Alt alone", keyEvent(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE), Kind::SysKeyDown, Key::Menu, true},
      {"F10", keyEvent(true, SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE), Kind::SysKeyDown, Key::F10, false},
      {"Enter up with Alt", keyEvent(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Kind::SysKeyUp,
       Key::Return, true},
      {"Z up", keyEvent(false, SDL_SCANCODE_Z, SDLK_z, KMOD_NONE), Kind::KeyUp, 0x5A, false},
      {"no code", keyEvent(true, SDL_SCANCODE_MUTE, SDLK_MUTE, KMOD_NONE), Kind::None, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowMessage m = translateSdlEvent(c.e, kFramed);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.key, c.key);
    // An event that yields no message has its kind and key checked, but its alt flag is left open.
    if (c.kind != Kind::None) {
      EXPECT_EQ(m.alt, c.alt);
    }
  }
  EXPECT_TRUE(translateSdlEvent(keyEvent(true, SDL_SCANCODE_A, SDLK_a, 0, true), kFramed).repeat);
}

TEST(SdlEvents, DoubleClicksArePairedAsTheDesktopPairsThem) {
  // Four quick clicks: press, release, double click, release, press, release, double click, release.
  std::vector<Kind> kinds;
  // SDL counts on to 3 and 4 instead of starting again, so the pairing goes by parity: presses 1
  // and 3 are plain, 2 and 4 are double clicks. Releases ignore the count.
  for (uint8_t clicks = 1; clicks <= 4; ++clicks) {
    kinds.push_back(translateSdlEvent(buttonEvent(true, SDL_BUTTON_LEFT, clicks, 5, 5), kFramed).kind);
    kinds.push_back(translateSdlEvent(buttonEvent(false, SDL_BUTTON_LEFT, clicks, 5, 5), kFramed).kind);
  }
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::LButtonDown, Kind::LButtonUp, Kind::LButtonDblClk, Kind::LButtonUp,
                                      Kind::LButtonDown, Kind::LButtonUp, Kind::LButtonDblClk, Kind::LButtonUp}));
  EXPECT_EQ(translateSdlEvent(buttonEvent(true, SDL_BUTTON_RIGHT, 2, 5, 5), kFramed).kind, Kind::RButtonDblClk);
  EXPECT_EQ(translateSdlEvent(buttonEvent(true, SDL_BUTTON_RIGHT, 1, 5, 5), kFramed).kind, Kind::RButtonDown);
  EXPECT_EQ(translateSdlEvent(buttonEvent(true, SDL_BUTTON_MIDDLE, 1, 5, 5), kFramed).kind, Kind::None);
}

TEST(SdlEvents, MouseCoordinates) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 100;
  move.motion.y = 50;
  WindowMessage m = translateSdlEvent(move, kFramed);
  EXPECT_EQ(m.kind, Kind::MouseMove);
  EXPECT_EQ(m.x, 100);
  EXPECT_EQ(m.y, 50);

  // Outside a framed window's client area the desktop sends no move ...
  move.motion.x = -3;
  EXPECT_EQ(translateSdlEvent(move, kFramed).kind, Kind::None);
  // Client x runs from 0 to 639, so 640 is the first position outside.
  move.motion.x = 640;
  EXPECT_EQ(translateSdlEvent(move, kFramed).kind, Kind::None);
  // ... but a release there still arrives, held inside it, so a held button never sticks.
  m = translateSdlEvent(buttonEvent(false, SDL_BUTTON_LEFT, 1, 900, -20), kFramed);
  EXPECT_EQ(m.kind, Kind::LButtonUp);
  EXPECT_EQ(m.x, 639);
  EXPECT_EQ(m.y, 0);

  // Full screen: a 640 x 480 picture letterboxed at 2x in a 1920 x 1080 window, at (320, 60).
  const PictureView letterbox{320, 60, 1280, 960, 640, 480};
  // The picture starts at (320, 60), so this is offset (641, 959); halved and rounded down it
  // gives (320, 479).
  move.motion.x = 320 + 641;
  move.motion.y = 60 + 959;
  m = translateSdlEvent(move, letterbox);
  EXPECT_EQ(m.x, 320);
  EXPECT_EQ(m.y, 479);
  move.motion.x = 5;  // in the black bar: the picture's edge, as on a screen that is all picture
  // The picture ends at window row 60 + 960 = 1020, so 1079 is in the bottom bar and is held at
  // row 479.
  move.motion.y = 1079;
  m = translateSdlEvent(move, letterbox);
  EXPECT_EQ(m.kind, Kind::MouseMove);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 479);
}

// Warps and confines go the other way: every client position lands on a window pixel that maps back to
// it wherever the picture is shown at least at its own size; positions outside are held at the edges.
TEST(SdlEvents, ClientPositionsMapBackToTheWindow) {
  const PictureView views[] = {
      kFramed,
      {320, 60, 1280, 960, 640, 480},  // 2x, letterboxed
      {7, 0, 1000, 750, 640, 480},     // an uneven 1.5625x
      {0, 0, 640, 480, 640, 480},      // the picture's own size
  };
  for (const PictureView& v : views) {
    SCOPED_TRACE(v.pictureW);
    for (int32_t c = 0; c < 640; ++c) {
      int32_t wx = 0, wy = 0, cx = -1, cy = -1;
      // Positions must round up to a window pixel for the trip back to be exact. At 1.5625x client
      // x 4 falls at 6.25: pixel 7 maps back to 4 (4.48), while pixel 6 would give 3 (3.84). The c
      // * 3 / 4 term takes y through 0 to 479 in the same loop.
      clientToWindow(v, c, c * 3 / 4, wx, wy);
      ASSERT_TRUE(windowToClient(v, wx, wy, false, cx, cy));
      ASSERT_EQ(cx, c);
      ASSERT_EQ(cy, c * 3 / 4);
    }
    int32_t wx = 0, wy = 0, cx = -1, cy = -1;
    clientToWindow(v, -50, 9999, wx, wy);
    windowToClient(v, wx, wy, true, cx, cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 479);
  }
  // A picture shown smaller than its size reaches a nearby client position.
  const PictureView half{0, 0, 320, 240, 640, 480};
  // At half size two client positions share a pixel, so the trip cannot be exact: x 101 falls at
  // 50.5, goes to pixel 51 and returns as 102; y 51 falls at 25.5, goes to 26 and returns as 52.
  int32_t wx = 0, wy = 0, cx = -1, cy = -1;
  clientToWindow(half, 101, 51, wx, wy);
  windowToClient(half, wx, wy, false, cx, cy);
  EXPECT_EQ(wx, 51);
  EXPECT_EQ(cx, 102);
  EXPECT_EQ(cy, 52);
}

// A confine rectangle holds the cursor on exactly the window pixels whose client positions lie in the
// area: every pixel inside maps into it, and the pixels just outside map outside it.
TEST(SdlEvents, ConfinedAreaCoversItsWindowPixelsExactly) {
  const PictureView views[] = {
      {0, 0, 0, 0, 0, 0},              // a framed window as the display leaves it
      kFramed,
      {320, 60, 1280, 960, 640, 480},  // 2x, letterboxed
      {7, 0, 1000, 750, 640, 480},     // an uneven 1.5625x
  };
  // The whole client area, an inner one whose edges fall between pixels when scaled, and the
  // single last pixel, which covers 2 x 2 window pixels at 2x.
  const Rect areas[] = {{0, 0, 640, 480}, {13, 7, 101, 55}, {639, 479, 640, 480}};
  for (const PictureView& v : views) {
    for (const Rect& a : areas) {
      SCOPED_TRACE(testing::Message() << v.pictureW << " area " << a.left << "," << a.top << "," << a.right);
      // Right and bottom are exclusive. In the 1.5625x view the area from x 13 to 101 scales to
      // 20.3 and 157.8; both round up, and with the offset of 7 the rectangle runs from 28 to 165.
      const Rect r = clientAreaToWindow(v, a);
      // An empty rectangle would let the border loops below pass without looking at a pixel.
      ASSERT_LT(r.left, r.right);
      ASSERT_LT(r.top, r.bottom);
      const auto inside = [&](int32_t wx, int32_t wy) {
        int32_t cx = -1, cy = -1;
        // windowToClient pulls a position in the black bars to the picture's edge, so pixels off
        // the picture must be turned away here or they would count as inside. For a framed window
        // pictureW is 0, and the limits come from its return value and the area test.
        if (wx < v.pictureX || wy < v.pictureY || !windowToClient(v, wx, wy, false, cx, cy)) return false;
        if (v.pictureW > 0 && (wx >= v.pictureX + v.pictureW || wy >= v.pictureY + v.pictureH)) return false;
        return cx >= a.left && cx < a.right && cy >= a.top && cy < a.bottom;
      };
      for (int32_t wx = r.left; wx < r.right; ++wx) ASSERT_TRUE(inside(wx, r.top) && inside(wx, r.bottom - 1)) << wx;
      for (int32_t wy = r.top; wy < r.bottom; ++wy) ASSERT_TRUE(inside(r.left, wy) && inside(r.right - 1, wy)) << wy;
      EXPECT_FALSE(inside(r.left - 1, r.top));
      EXPECT_FALSE(inside(r.right, r.top));
      EXPECT_FALSE(inside(r.left, r.top - 1));
      EXPECT_FALSE(inside(r.left, r.bottom));
    }
  }
  // An area of no width must give a rectangle of no width, not one widened to a pixel.
  const Rect none = clientAreaToWindow(kFramed, Rect{10, 10, 10, 20});
  EXPECT_EQ(none.right - none.left, 0);
}

TEST(SdlEvents, WindowEvents) {
  struct Case {
    SDL_WindowEventID id;
    Kind kind;
    int32_t value, x, y;
  };
  // value depends on the kind: a Size code for Size, 1 or 0 for gaining or losing focus. Hiding
  // the window is reported as a size change too, with its own code.
  const Case cases[] = {
      {SDL_WINDOWEVENT_SHOWN, Kind::Size, SizeRestored, 0, 0},
      {SDL_WINDOWEVENT_MINIMIZED, Kind::Size, SizeMinimized, 0, 0},
      {SDL_WINDOWEVENT_RESTORED, Kind::Size, SizeRestored, 0, 0},
      {SDL_WINDOWEVENT_HIDDEN, Kind::Size, SizeMaxHide, 0, 0},
      {SDL_WINDOWEVENT_SIZE_CHANGED, Kind::Size, SizeRestored, 7, 9},
      {SDL_WINDOWEVENT_MOVED, Kind::Move, 0, 7, 9},
      {SDL_WINDOWEVENT_EXPOSED, Kind::Paint, 0, 0, 0},
      {SDL_WINDOWEVENT_FOCUS_GAINED, Kind::Activate, 1, 0, 0},
      {SDL_WINDOWEVENT_FOCUS_LOST, Kind::Activate, 0, 0, 0},
      {SDL_WINDOWEVENT_CLOSE, Kind::Close, 0, 0, 0},
      {SDL_WINDOWEVENT_ENTER, Kind::None, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    // Just these two events carry a pair of numbers, so the others are sent zeros and must report
    // x and y as 0.
    const bool sized = c.id == SDL_WINDOWEVENT_MOVED || c.id == SDL_WINDOWEVENT_SIZE_CHANGED;
    const WindowMessage m = translateSdlEvent(windowEvent(c.id, sized ? 7 : 0, sized ? 9 : 0), kFramed);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.value, c.value);
    EXPECT_EQ(m.x, c.x);
    EXPECT_EQ(m.y, c.y);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(translateSdlEvent(quit, kFramed).kind, Kind::Close);
}

TEST(SdlEvents, AppNoticesComeBackAsTheyWentIn) {
  // The -1 shows that a negative argument keeps its sign through the event.
  const SDL_Event e = makeAppNoticeEvent(NoticeSoundEnd, 12, -1);
  const WindowMessage m = translateSdlEvent(e, kFramed);
  EXPECT_EQ(m.kind, Kind::AppNotice);
  EXPECT_EQ(m.value, NoticeSoundEnd);
  EXPECT_EQ(m.x, 12);
  EXPECT_EQ(m.y, -1);
  SDL_Event other{};
  // A user event of another type must not be taken for an app notice, even though both lie in
  // SDL's user range.
  other.type = SDL_USEREVENT + 4000;
  EXPECT_EQ(translateSdlEvent(other, kFramed).kind, Kind::None);
}

}  // namespace
}  // namespace platform
