// What the program decides at start-up and at every loop pass, read by the layers below it: the loop's
// clocks, the window the game runs in, the start-up's shared sprites and the game folder. The program
// (src/app) writes these; the draw, input and effect code only reads them.
#pragma once

#include <cstdint>
#include <string>

namespace Engine {

// The loop's clocks (written by the frame pacing).
inline float frameSeconds = 0.0f;   // seconds between the two latest loop passes
inline uint32_t inputPollTime = 0;  // taken right after each input poll

// The window, as decided at start-up (read by the display set-up, the window procedure and the restart).
inline int32_t popupWindow = 1;   // full-screen style window covering the desktop
inline int32_t desktopSized = 0;  // a window as large as the desktop (game width -1)
inline int32_t windowWidth = 0;   // the window's client size
inline int32_t windowHeight = 0;
inline int32_t scaledWidth = 0;   // the size the picture is shown at; 0 until decided (the display fills it)
inline int32_t scaledHeight = 0;

// Made by the start-up, read by the screen effects.
inline int32_t sysFontSprite = 0;  // the 8 x 8 glyph sheet of the debug print
inline int32_t fadeFlat = 0;       // the quad of the 3D screen fade (0 = none)

// The game folder (see main.cpp): media files are found here, with a trailing '/'.
const std::string& GetProgramDir();
void SetProgramDir(std::string dir);

}  // namespace Engine
