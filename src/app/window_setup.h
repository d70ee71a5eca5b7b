// The window the game starts in: full screen or a window of which size, and the colour depth that goes
// with it. Decided once at start-up from the "-wm" switch, the full-screen setting, the game size and the
// desktop; a change later restarts the program.
#pragma once

#include <cstdint>
#include <string_view>

namespace App {

inline constexpr std::string_view kFullScreenQuestion = "フルスクリーンモードで起動しますか？";

struct WindowRequest {
  int32_t windowMode = 0;          // 0 no "-wm", 1 full, 2 window, 3 w2, 4 w3, 5 w4, 6 wh, 7 wq
  int32_t fullScreenQuestion = 1;  // the setting: 1 ask, any other value full screen without asking
  int32_t gameWidth = 640;         // -1 = the desktop's size
  int32_t gameHeight = 480;
  int32_t use32BitColor = 0;       // after the settings and "-color"
  int32_t desktopBpp = 16;
  int32_t screenWidth = 0;         // the desktop's size
  int32_t screenHeight = 0;
};

struct WindowPlan {
  int32_t fullScreen = 0;
  int32_t popupWindow = 1;
  int32_t desktopSized = 0;
  int32_t use32BitColor = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t scaledWidth = 0;
  int32_t scaledHeight = 0;
};

// The decision. Without "-wm" and with the setting 1 it asks the full-screen question
// (platform::services().boxes); Yes is full screen, No a window at the game size.
WindowPlan DecideWindow(const WindowRequest& request);

// Puts a plan into the globals (Engine::fullScreen, Engine::use32BitColor and the ones above).
void ApplyWindowPlan(const WindowPlan& plan);

}  // namespace App
