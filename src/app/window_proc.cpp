#include "app/window_proc.h"

#include <algorithm>

#include "app/window_setup.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/runtime.h"
#include "media/input/input.h"

namespace App {

using platform::WindowMessage;
using platform::WindowMessageKind;

namespace {

// A framed window may show the picture scaled; the mouse goes back to game pixels. The quotient is
// taken first, in single precision, then the product truncated. Before the display exists there is no
// size to scale by and the position passes as it is.
int32_t scaleMouse(int32_t v, int32_t screenSize, int32_t shownSize) {
  if (screenSize <= 0 || shownSize <= 0) return v;
  const float q = static_cast<float>(screenSize) / static_cast<float>(shownSize);
  return Num::TruncToInt(static_cast<float>(v) * q);
}

// The other way: the first client position whose mouse message reports game position v (a picture
// shown smaller than its size reaches only every other position or so: then the next one it reaches),
// held inside the shown picture.
int32_t unscaleMouse(int32_t v, int32_t screenSize, int32_t shownSize) {
  if (screenSize <= 0 || shownSize <= 0) return v;
  if (v <= 0) return 0;
  const int32_t last = shownSize - 1;
  // A guess from the exact ratio, then corrected against the scaling itself.
  int32_t c = static_cast<int32_t>(
      std::clamp<int64_t>((int64_t{v} * shownSize + screenSize - 1) / screenSize, 0, last));
  while (c > 0 && scaleMouse(c - 1, screenSize, shownSize) >= v) --c;
  while (c < last && scaleMouse(c, screenSize, shownSize) < v) ++c;
  return c;
}

void backBuffer(int32_t& width, int32_t& height) {
  width = height = 0;
  if (windowHooks.backBufferSize) windowHooks.backBufferSize(width, height);
}

void mouseMove(const WindowMessage& m) {
  // The desktop's mouse coordinates are unsigned 16-bit words.
  const int32_t x = m.x & 0xFFFF, y = m.y & 0xFFFF;
  if (Engine::popupWindow) {
    Engine::sMse_X = x;
    Engine::sMse_Y = y;
    return;
  }
  int32_t w = 0, h = 0;
  backBuffer(w, h);
  Engine::sMse_X = scaleMouse(x, w, Engine::scaledWidth);
  Engine::sMse_Y = scaleMouse(y, h, Engine::scaledHeight);
}

void quit() {
  if (windowHooks.releaseEngine) windowHooks.releaseEngine();
  if (windowHooks.shutdown) windowHooks.shutdown();
}

void appNotice(const WindowMessage& m) {
  switch (m.value) {
    case platform::NoticeMidiEnd:
      if (windowHooks.midiEnded) windowHooks.midiEnded();
      break;
    case platform::NoticeCdEnd:
      if (windowHooks.cdEnded) windowHooks.cdEnded();
      break;
    case platform::NoticeMediaEvent:
      if (windowHooks.pumpMediaEvents) windowHooks.pumpMediaEvents();
      break;
    case platform::NoticeSoundEnd:
      if (windowHooks.soundEnded) windowHooks.soundEnded(m.x, m.y);
      break;
    default:
      break;
  }
}

}  // namespace

void OnKeyDown(int32_t key, bool alt) {
  if (Engine::engineBusy) return;
  if (key == platform::Key::Return && alt) {
    if (windowHooks.writeTempFile) windowHooks.writeTempFile();
    if (windowHooks.restart) {
      // Full screen goes to a window at the desktop's depth; a window goes full screen at this run's depth.
      if (Engine::fullScreen) windowHooks.restart(2, desktopBpp == 32 ? 2 : 1);
      else windowHooks.restart(1, 0);
    }
    return;
  }
  if (key == platform::Key::Escape || (key == platform::Key::F4 && alt)) quit();
}

bool WndProc(const WindowMessage& m) {
  switch (m.kind) {
    case WindowMessageKind::Destroy:
      if (windowHooks.postQuit) windowHooks.postQuit(0);
      return true;
    case WindowMessageKind::Move:
      clientOriginX = m.x;
      clientOriginY = m.y;
      if (windowHooks.presentRectMoved)
        windowHooks.presentRectMoved(m.x, m.y, m.x + Engine::scaledWidth, m.y + Engine::scaledHeight);
      return false;
    case WindowMessageKind::Size:
      if (m.value == platform::SizeMinimized || m.value == platform::SizeMaxHide) {
        if (windowHooks.activateInput) windowHooks.activateInput(0);
        windowVisible = 0;
      } else {
        windowVisible = 1;
      }
      return false;
    case WindowMessageKind::Paint:
      if (windowHooks.repaint) windowHooks.repaint();
      return true;
    case WindowMessageKind::Close:
      if (closingState == 0) {
        closingState = 1;
        if (windowHooks.shutdown) windowHooks.shutdown();
      } else if (closingState == 1) {
        if (windowHooks.shutdown) windowHooks.shutdown();
      }
      if (windowHooks.destroyWindow) windowHooks.destroyWindow();
      return true;
    case WindowMessageKind::Activate:
      if (m.value == 0) {
        if (windowHooks.activateInput) windowHooks.activateInput(0);
        if (!cursorShown) {
          if (windowHooks.showCursor) windowHooks.showCursor(true);
          cursorShown = 1;
        }
      } else {
        if (windowHooks.activateInput) windowHooks.activateInput(1);
        // The first frame back must not count the time spent in the background.
        if (windowHooks.resetFrameClock) windowHooks.resetFrameClock();
        if (windowHooks.updateCursorPos) windowHooks.updateCursorPos(1);
      }
      return true;
    case WindowMessageKind::KeyDown:
      OnKeyDown(m.key, m.alt);
      return false;
    case WindowMessageKind::SysKeyDown:
      // Until the input layer runs, Alt combinations (and the system menu keys) do nothing at all.
      if (!elSystem::inputStarted) return true;
      OnKeyDown(m.key, m.alt);
      return false;
    case WindowMessageKind::ScreenSave:
      return true;  // refused: the screen saver does not start over a running game
    case WindowMessageKind::MouseMove:
      mouseMove(m);
      return false;
    case WindowMessageKind::LButtonDown:
      mouseButtons.leftHeld = 1;
      mouseButtons.leftClicked = 1;
      return false;
    case WindowMessageKind::LButtonUp:
      mouseButtons.leftHeld = 0;
      return false;
    case WindowMessageKind::LButtonDblClk:
      mouseButtons.leftDouble = 1;
      return true;
    case WindowMessageKind::RButtonDown:
      mouseButtons.rightHeld = 1;
      mouseButtons.rightClicked = 1;
      return false;
    case WindowMessageKind::RButtonUp:
      mouseButtons.rightHeld = 0;
      return false;
    case WindowMessageKind::RButtonDblClk:
      mouseButtons.rightDouble = 1;
      return true;
    case WindowMessageKind::AppNotice:
      appNotice(m);
      return false;
    default:
      return false;
  }
}

void GameToClient(int32_t x, int32_t y, int32_t& clientX, int32_t& clientY) {
  int32_t w = 0, h = 0;
  backBuffer(w, h);
  if (Engine::popupWindow) {
    // Full screen: the window maps its client positions onto the picture itself.
    clientX = w > 0 ? std::clamp(x, 0, w - 1) : x;
    clientY = h > 0 ? std::clamp(y, 0, h - 1) : y;
    return;
  }
  clientX = unscaleMouse(x, w, Engine::scaledWidth);
  clientY = unscaleMouse(y, h, Engine::scaledHeight);
}

void PictureInClient(int32_t& width, int32_t& height) {
  backBuffer(width, height);
  if (Engine::popupWindow || width <= 0 || height <= 0) return;
  width = Engine::scaledWidth;
  height = Engine::scaledHeight;
}

void UpdateCursorVisibility(int32_t screenX, int32_t screenY) {
  if (Engine::popupWindow) return;
  const int64_t x = screenX, y = screenY;
  const bool inside = x >= clientOriginX && x < static_cast<int64_t>(clientOriginX) + Engine::windowWidth &&
                      y >= clientOriginY && y < static_cast<int64_t>(clientOriginY) + Engine::windowHeight;
  if (inside == (cursorShown == 0)) return;
  cursorShown = inside ? 0 : 1;
  if (windowHooks.showCursor) windowHooks.showCursor(!inside);
}

void ResetWindowState() { windowState = WindowState{}; }

}  // namespace App
