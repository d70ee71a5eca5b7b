#include "app/window_setup.h"

#include <algorithm>

#include "core/globals.h"
#include "core/runtime.h"
#include "platform/message_boxes.h"
#include "platform/services.h"

namespace App {

namespace {

// A window at the game size; a game width of -1 means the desktop.
void gameSizedWindow(const WindowRequest& r, WindowPlan& p) {
  if (r.gameWidth == -1) {
    if (r.desktopBpp < 16) {
      p.popupWindow = 1;
      p.windowWidth = 640;
      p.windowHeight = 480;
    } else {
      p.windowWidth = r.screenWidth;
      p.windowHeight = r.screenHeight;
      p.desktopSized = 1;
    }
    return;
  }
  p.windowWidth = r.gameWidth;
  p.windowHeight = r.gameHeight;
}

}  // namespace

WindowPlan DecideWindow(const WindowRequest& r) {
  WindowPlan p;
  p.use32BitColor = r.use32BitColor;
  int32_t mode = r.windowMode;
  if (mode < 0 || mode > 7) mode = 0;
  if (mode == 0) {
    bool full = true;
    if (r.fullScreenQuestion == 1) full = platform::services().boxes->askYesNo(kFullScreenQuestion);
    mode = full ? 1 : 2;
  }

  if (mode == 1) {
    p.fullScreen = 1;
    p.popupWindow = 1;
    // The client is the game picture; the desktop's size stands for a game width of -1.
    p.windowWidth = r.gameWidth == -1 ? r.screenWidth : r.gameWidth;
    p.windowHeight = r.gameWidth == -1 ? r.screenHeight : r.gameHeight;
    return p;
  }

  p.fullScreen = 0;
  p.popupWindow = 0;
  p.desktopSized = 0;
  // A window always runs at the desktop's depth.
  p.use32BitColor = r.desktopBpp == 32 ? 1 : 0;

  // The scaled modes multiply or divide the game size; the desktop size of a game width of -1 is not
  // scaled, such a game opens at the desktop's size as in mode 2.
  if (mode >= 3 && r.gameWidth != -1) {
    int64_t w = r.gameWidth, h = r.gameHeight;
    bool scaled = true;
    switch (mode) {
      case 3: case 4: case 5: {
        const int64_t f = mode - 1;
        w *= f;
        h *= f;
        scaled = w < r.screenWidth && h < r.screenHeight;
        break;
      }
      case 6: w /= 2; h /= 2; break;
      case 7: w /= 4; h /= 4; break;
      default: break;
    }
    if (scaled) {
      // A game smaller than 4 pixels must still give a window with a client area.
      p.windowWidth = p.scaledWidth = static_cast<int32_t>(std::max<int64_t>(w, 1));
      p.windowHeight = p.scaledHeight = static_cast<int32_t>(std::max<int64_t>(h, 1));
      return p;
    }
  }
  gameSizedWindow(r, p);
  return p;
}

void ApplyWindowPlan(const WindowPlan& p) {
  Engine::fullScreen = p.fullScreen;
  Engine::use32BitColor = p.use32BitColor;
  Engine::popupWindow = p.popupWindow;
  Engine::desktopSized = p.desktopSized;
  Engine::windowWidth = p.windowWidth;
  Engine::windowHeight = p.windowHeight;
  Engine::scaledWidth = p.scaledWidth;
  Engine::scaledHeight = p.scaledHeight;
}

}  // namespace App
