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

#include "platform/window_messages.h"

namespace App {

// ---- Run mode: 1 while the two start-up frames run, 2 afterwards (0 before the display set-up).
inline int32_t runMode = 0;

// ---- Clocks: millisecond stamps of the clock service; differences wrap modulo 2^32.
inline uint32_t loopClock = 0;      // the previous loop pass
inline float frameSeconds = 0.0f;   // seconds between the two latest loop passes
inline uint32_t inputPollTime = 0;  // taken right after each input poll
inline uint32_t frameStart = 0;     // end of the previous paced frame
inline uint32_t fpsWindowEnd = 0;   // when the frame rate is next computed
inline int32_t frameCount = 0;      // frames of the current two-second window, at most 999
inline uint32_t musicPollTime = 0;  // when the next end-of-tune check is due
inline int32_t periodStep = 0;      // position in the 17, 16, 17 ms sequence

// Set by the object pass for a frame it decided to skip: neither waited for nor presented.
inline int32_t skipDraw = 0;

// ---- Window state that the window procedure keeps and the loop reads.
inline int32_t windowVisible = 0;  // 0 while minimised or hidden
inline int32_t inputActive = 0;    // the application is in the foreground (the input layer is active)
inline int32_t inputStarted = 0;   // the input layer came up: Alt key combinations reach the key handler
inline int32_t cursorShown = 1;    // the cursor-hiding flag shared with the window procedure
inline int32_t runInBackground = 0;  // "-nostop": frames also run while the application is inactive

// Game frames presented so far (a frame-dump hook picks one by this number).
inline int32_t framesPresented = 0;

// The window procedure's mouse flags: held flags follow the buttons, the one-shot flags are cleared by
// the loop after every idle pass, and the game frame ORs them into the script's mouse latches.
struct MouseFlags {
  int32_t leftHeld = 0, rightHeld = 0;
  int32_t leftClicked = 0, rightClicked = 0;
  int32_t leftDouble = 0, rightDouble = 0;
};
inline MouseFlags mouseFlags;

// ---- One buffered input event as the input layer collected it: kind 1 keyboard (code: the device's
// key scan code), kind 3 joystick (device: pad 1..6; code: 0x230 + button, or an axis offset).
struct InputEvent {
  int32_t kind = 0;
  int32_t device = 0;
  int32_t code = 0;
  int32_t value = 0;
};

// The input layer, as the frame loop reaches it. Null entries do nothing (no input device).
struct InputHooks {
  void (*poll)() = nullptr;                                    // gathers the devices' buffered events
  bool (*next)(InputEvent& event) = nullptr;                   // the next gathered event; false at the end
  void (*setMappedButtons)(int32_t pad, int32_t raw, int32_t value) = nullptr;  // raw -> logical buttons
};
inline InputHooks inputHooks;

// What the game frame calls in modules that live elsewhere. Null entries are skipped.
struct FrameHooks {
  void (*framePass)() = nullptr;                  // the object pass over the event table
  bool (*beginScene3D)() = nullptr;               // opens a scene on the 3D device; false when refused
  void (*endScene3D)() = nullptr;
  void (*fadeFlat)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) = nullptr;
  int32_t (*writeSave)(const char* name) = nullptr;  // the requested save slot when name is null; 1 = written
  void (*musicPoll)(uint32_t now) = nullptr;      // the end-of-tune check, at most once a second
  void (*clearReplayFlags)() = nullptr;           // the input replay's per-frame flags
  void (*afterPresent)() = nullptr;               // right after a game frame was presented
};
inline FrameHooks frameHooks;

// ---- The window procedure the loop dispatches to; BasicWindowProc until it is replaced.
using WindowProcFn = void (*)(const platform::WindowMessage& message);
inline WindowProcFn windowProc = nullptr;

// Posts a message to the loop's own queue (handled before the window system's events). A full queue
// drops the message; the queue holds far more than a frame ever posts.
void PostMessage(const platform::WindowMessage& message);
void PostMessage(platform::WindowMessageKind kind, int32_t value = 0);

// Puts the clocks, the counters and the queue to their start values at `now`.
void ResetLoop(uint32_t now);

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
inline int32_t exitCode = 0;  // the quit message's value

// Runs the loop until the quit message; returns its exit code.
int32_t RunMessageLoop();

// The frame-loop parts that the tests check on their own.
void LatchInput();           // mouse latches, buffered input events, hold counters
int32_t NextFramePeriod();   // sSleepT of this frame
void WaitForPeriod();        // the pacing wait by sSleepW
void UpdateFrameRate();      // the two-second frame-rate window

}  // namespace App
