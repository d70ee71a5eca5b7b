// The program's run state, shared by the message loop, the start-up and the shut-down, and the loop's
// own message queue, to which any of them posts.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace App {

struct RunState {
  // Run mode: 1 while the two start-up frames run, 2 afterwards (0 before the display set-up).
  int32_t runMode = 0;

  // The application is in the foreground: the input layer is active and frames run (without "-nostop").
  int32_t inputActive = 0;

  // Game frames presented so far (a frame-dump hook picks one by this number).
  int32_t framesPresented = 0;

  int32_t exitCode = 0;  // the quit message's value

  // Start-up.
  int32_t screenInitFailed = 0;  // the display set-up failed: the first start-up frame shuts down
  int32_t startupDone = 0;       // the first start-up frame has run
  int32_t no3DSwitch = 0;        // "-no3d": 3D drawing stays off

  // Shut-down.
  int32_t engineReleased = 0;   // the engine's data release has started
  int32_t tempFileWritten = 0;  // "tketemp.bin" was written in this run: a restart is under way
  int32_t releaseDone = 0;      // once-flag of ReleaseEngine
  int32_t shutdownDone = 0;     // once-flag of Shutdown
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline RunState runState;
inline int32_t& runMode = runState.runMode;
inline int32_t& inputActive = runState.inputActive;
inline int32_t& framesPresented = runState.framesPresented;
inline int32_t& exitCode = runState.exitCode;
inline int32_t& screenInitFailed = runState.screenInitFailed;
inline int32_t& startupDone = runState.startupDone;
inline int32_t& no3DSwitch = runState.no3DSwitch;
inline int32_t& engineReleased = runState.engineReleased;
inline int32_t& tempFileWritten = runState.tempFileWritten;
inline int32_t& releaseDone = runState.releaseDone;
inline int32_t& shutdownDone = runState.shutdownDone;

// Posts a message to the loop's own queue (handled before the window system's events). A full queue
// drops the message; the queue holds far more than a frame ever posts.
void PostMessage(const platform::WindowMessage& message);
void PostMessage(platform::WindowMessageKind kind, int32_t value = 0);
// Takes the oldest posted message; false when none waits.
bool TakePosted(platform::WindowMessage& message);
// Forgets every posted message.
void ClearPosted();

// The values above back to their start values, and no message posted.
void ResetRunState();

}  // namespace App
