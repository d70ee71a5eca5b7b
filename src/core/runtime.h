// What the program decides at start-up and at every loop pass, read by the layers below it: the loop's
// clocks, the window the game runs in, the start-up's shared sprites and the game folder. The program
// (src/app) writes these; the draw, input and effect code only reads them.
#pragma once

#include <cstdint>
#include <string>

namespace Engine {

struct Runtime {
  // The loop's clocks (written by the frame pacing).
  float frameSeconds = 0.0f;   // seconds between the two latest loop passes
  uint32_t inputPollTime = 0;  // taken right after each input poll

  // The window, as decided at start-up (read by the display set-up, the window procedure and the
  // restart).
  int32_t popupWindow = 1;   // full-screen style window covering the desktop
  int32_t desktopSized = 0;  // a window as large as the desktop (game width -1)
  int32_t windowWidth = 0;   // the window's client size
  int32_t windowHeight = 0;
  int32_t scaledWidth = 0;   // the size the picture is shown at; 0 until decided (the display fills it)
  int32_t scaledHeight = 0;

  // Made by the start-up, read by the screen effects.
  int32_t sysFontSprite = 0;  // the 8 x 8 glyph sheet of the debug print
  int32_t fadeFlat = 0;       // the quad of the 3D screen fade (0 = none)
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline Runtime runtime;
inline float& frameSeconds = runtime.frameSeconds;
inline uint32_t& inputPollTime = runtime.inputPollTime;
inline int32_t& popupWindow = runtime.popupWindow;
inline int32_t& desktopSized = runtime.desktopSized;
inline int32_t& windowWidth = runtime.windowWidth;
inline int32_t& windowHeight = runtime.windowHeight;
inline int32_t& scaledWidth = runtime.scaledWidth;
inline int32_t& scaledHeight = runtime.scaledHeight;
inline int32_t& sysFontSprite = runtime.sysFontSprite;
inline int32_t& fadeFlat = runtime.fadeFlat;

// Puts the values above back to their start values. The game folder is the executable's to set and
// stays.
void ResetRuntime();

// The game folder (see main.cpp): media files are found here, with a trailing '/'.
const std::string& GetProgramDir();
void SetProgramDir(std::string dir);

}  // namespace Engine
