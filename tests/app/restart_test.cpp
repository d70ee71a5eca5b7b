// The argument vector a restart starts the program again with, from this run's switches and the
// mode and colour asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/switches.h"
#include "app/window_setup.h"
#include "core/globals.h"
#include "core/runtime.h"

namespace {

using Args = std::vector<std::string>;

// One restart request: the run's switches and window, the mode and colour asked for, and the
// arguments expected after the program path.
struct Case {
  const char* what;
  std::string switches;  // this run's command line after the program
  int32_t popup;         // the window this run opened
  // Mode 0 asks for no change: with "-wm w3" the new run gets w3 again, while the other mode 0
  // rows follow the popup flag, 1 giving full and 0 window.
  int32_t mode;
  // 0 passes on this run's own "-color", if it had one; 1 asks for 16 and 2 for 32.
  int32_t color;
  float soundVolume;     // as a script may have left them; negative keeps the switches' value
  float musicVolume;
  Args tail;             // what follows the program path
};

TEST(Restart, ArgumentVectorFollowsTheRunAndTheRequest) {
  const Case cases[] = {
      {"full screen to window, 32-bit", "-color 32", 1, 2, 0, -1, -1,
       {"-reload", "-wm", "window", "-color", "32", "-vs", "90", "-va", "90"}},
      {"w3 keeps its mode, colour 16, full sound not passed", "-wm w3 -nostop -vs 100", 0, 0, 1, -1, -1,
       {"-reload", "-wm", "w3", "-color", "16", "-nostop", "-va", "90"}},
      {"mode 0 in a pop-up window is full", "-wm w2", 1, 0, 0, -1, -1,
       {"-reload", "-wm", "full", "-vs", "90", "-va", "90"}},
      {"mode 0 in a framed window without a scale is window", "-wm full", 0, 0, 0, -1, -1,
       {"-reload", "-wm", "window", "-vs", "90", "-va", "90"}},
      {"every mode code by name", "-vs 100 -va 100", 1, 7, 0, -1, -1, {"-reload", "-wm", "wq"}},
      {"unknown mode code is full, odd colour 16", "-vs 100 -va 100", 0, 9, 5, -1, -1,
       {"-reload", "-wm", "full", "-color", "16"}},
      {"vertical sync chosen on", "-ws vsync -vs 100 -va 100", 1, 1, 2, -1, -1,
       {"-reload", "-wm", "full", "-color", "32", "-ws", "vsync"}},
      {"vertical sync chosen off", "-ws novsync -vs 100 -va 100", 1, 1, 0, -1, -1,
       {"-reload", "-wm", "full", "-ws", "novsync"}},
      {"volumes a script set", "", 1, 1, 0, 0.5f, 0.0f, {"-reload", "-wm", "full", "-vs", "50", "-va", "0"}},
      {"a far negative volume stays defined", "", 1, 1, 0, -1e20f, 1.0f,
       {"-reload", "-wm", "full", "-vs", "-2147483648"}},
  };
  for (const Case& c : cases) {
    Engine::ResetGlobals();
    App::windowFlags = 0;
    App::colorSwitch = 0;
    // A percentage other than 100 is passed on, so rows without volume switches expect "-vs 90"
    // and "-va 90".
    App::soundVolumePercent = App::musicVolumePercent = 90;
    App::SetCommandLine("/usr/games/tovek", {c.switches});
    App::EvaluateSwitches();
    // Set after the switches are evaluated, so the row's window is the one that counts.
    Engine::popupWindow = c.popup;
    // Exactly -1 leaves the switches' volume alone. Anything lower is stored, so -1e20 reaches the
    // conversion to percent and must come out as -2147483648.
    if (c.soundVolume >= 0 || c.soundVolume < -1) Engine::soundVolume = c.soundVolume;
    if (c.musicVolume >= 0) Engine::musicVolume = c.musicVolume;
    Args want{"/usr/games/tovek"};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(App::RestartArguments(c.mode, c.color), want) << c.what;
  }
  Engine::ResetGlobals();
  App::windowFlags = 0;
  App::colorSwitch = 0;
  Engine::popupWindow = 1;
}

}  // namespace
