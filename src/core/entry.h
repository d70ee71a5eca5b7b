// The program's entry: the game folder, the command line and its switches, the tune library, the scene
// file with the start-up settings, the window decision, then the window, the display and the message
// loop. The window, the display set-up and the loop live in the display and frame-loop modules; the
// entry reaches them through EntryHooks, so every step before them runs in a test without a display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace App {

struct EntryHooks {
  // The desktop: size and bits per pixel (a 24-bit picture in 32-bit pixels counts as 32).
  void (*desktopSize)(int32_t& width, int32_t& height) = nullptr;
  int32_t (*desktopBitDepth)() = nullptr;
  // Creates and shows the window as the decision in core/window_setup.h says; false when it cannot.
  bool (*createWindow)() = nullptr;
  // The display and every media device (App::InitScreen); then the loop's clocks are started.
  void (*initScreen)() = nullptr;
  // The input layer takes the cursor's position in the client area.
  void (*takeCursorPos)() = nullptr;
  // Runs the message loop until the quit message; its exit code.
  int32_t (*runMessageLoop)() = nullptr;
};
inline EntryHooks entryHooks;

// Changes into the game folder and makes it the folder of media files and of the engine's own files.
// false (with nothing changed) when the folder cannot be entered.
bool EnterGameFolder(const std::string& folder);

// The program: `program` is the name it was started by, `args` the arguments after it with "--game DIR"
// already taken out. Returns the exit code: 0, also when the scene file is missing or no window opens.
int32_t ProgramMain(std::string_view program, const std::vector<std::string>& args);

}  // namespace App
