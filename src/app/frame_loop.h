// The message loop and the game frame. Frames run from the loop's idle branch: whenever no window
// message waits and the window may run, one pass measures the time, polls the input devices and runs a
// start-up frame or a game frame. The game frame either advances a pending scene load or plays: it
// latches the input, clears the back buffer, runs the object pass, draws the fade, writes a requested
// save, paces and presents, measures the frame rate, and acts on a quit or restart requested during
// the frame.
//
// Everything here is steppable: LoopStep runs one iteration of the loop, GameFrame one game frame, so
// a test drives them with the fake clock, a fake window and queued input events.
#pragma once

#include <cstdint>

#include "app/run_state.h"
#include "media/input/input.h"
#include "platform/window_messages.h"

namespace App {


// The input layer, as the frame loop reaches it. Null entries do nothing (no input device).
struct InputHooks {
  void (*poll)() = nullptr;                                    // gathers the devices' buffered events
  bool (*next)(elSystem::InputEvent& event) = nullptr;                   // the next gathered event; false at the end
  void (*setMappedButtons)(int32_t pad, int32_t raw, int32_t value) = nullptr;  // raw -> logical buttons
};
inline InputHooks inputHooks;

// What the game frame calls in modules that live elsewhere. Null entries are skipped.
struct FrameHooks {
  bool (*beginScene3D)() = nullptr;               // opens a scene on the 3D device; false when refused
  void (*endScene3D)() = nullptr;                 // closes the scene beginScene3D opened
  // The 3D screen fade over the view x1, y1 .. x2, y2 at sScrOut's level (-100 black .. 100 white).
  void (*fadeFlat)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) = nullptr;
  int32_t (*writeSave)(const char* name) = nullptr;  // the requested save slot when name is null; 1 = written
  void (*musicPoll)(uint32_t now) = nullptr;      // the music's output filled; its end-of-tune check when due
  void (*soundNotices)() = nullptr;               // takes the sound output's end-of-play notices
  void (*afterPresent)() = nullptr;               // right after a game frame was presented
  bool (*cursorInClient)(int32_t& x, int32_t& y) = nullptr;  // the cursor over the client area, or false
};
inline FrameHooks frameHooks;


// Messages the window procedure leaves to the default handling: key presses and releases of the nine
// game keys become keyboard events for the game frame, for as long as no input layer delivers its own
// (inputHooks.next is KeyFeedNext then).
void DefaultMessage(const platform::WindowMessage& message);
bool KeyFeedNext(elSystem::InputEvent& event);

// Empties the key feed.
void ResetLoop();

// The frame of run mode 2.
void GameFrame();

// One iteration of the message loop.
enum class LoopPass {
  Message,  // a message was dispatched
  Waited,   // the window may not run (background or minimised): the loop waited
  Frame,    // the idle pass ran a frame
  Quit,     // the quit message arrived: the loop is over
};
LoopPass LoopStep();

// Runs the loop until the quit message; returns its exit code.
int32_t RunMessageLoop();

// The game frame's input step: mouse latches, buffered input events, hold counters.
void LatchInput();

}  // namespace App
