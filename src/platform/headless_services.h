// The headless backend, chosen through the environment as SDL's dummy video driver is: a window that
// presents into memory and writes chosen frames to PNG files, input from a per-frame script, message
// boxes on standard error and a silent sound output that keeps time. The real program runs a whole game
// on it without a display or a sound device.
//
//   TOVEK_PLATFORM=headless        the headless services ("sdl", empty or unset: SDL's)
//   TOVEK_HEADLESS_FRAMES=10,60    the frames to write, counted as presented (the first is 1)
//   TOVEK_HEADLESS_OUT=PATTERN     where frame N is written: the first "%d" replaced by N
//                                  (/tmp/run/frame_%d.png); without a "%d" the pattern is a prefix that
//                                  N and ".png" follow (/tmp/run/shot_ gives /tmp/run/shot_10.png).
//                                  Default frame_%d.png
//   TOVEK_HEADLESS_INPUT=FILE      the input script (its format: headless_input.h)
//   TOVEK_HEADLESS_QUIT_AFTER=N    after the N-th presented frame the window closes as by its close
//                                  box: the engine shuts down in order and the program ends
//   TOVEK_HEADLESS_PRESENT_FD=N    one byte written to the open file descriptor N as each frame is
//                                  presented, so that a program that started this one (with a pipe)
//                                  can time its frames from outside; it keeps reading until the end
//
// Relative paths are taken from the folder the program was started in (before it enters the game
// folder), and the script is read once, when the services are first asked for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/headless_input.h"
#include "platform/headless_window.h"
#include "platform/silent_audio.h"
#include "platform/stderr_message_boxes.h"

namespace platform {

struct HeadlessSettings {
  HeadlessWindowSettings window;
  std::vector<ScriptAction> script;
};

// A variable of the environment: its value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The settings the variables above give; nullopt with `problem` set ("TOVEK_HEADLESS_FRAMES: ...") when
// one of them cannot be used, the script included.
std::optional<HeadlessSettings> readHeadlessSettings(const EnvironmentLookup& lookup, std::string& problem);

// The headless services together; the clock (the engine's) must outlive them.
class HeadlessBackend {
 public:
  HeadlessBackend(HeadlessSettings settings, Clock& clock);
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  InputScriptPlayer player;
  HeadlessWindow window;
  HeadlessInput input;
  SilentAudio audio;
  StderrMessageBoxes boxes;
};

}  // namespace platform
