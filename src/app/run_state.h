// The program's run state, shared by the message loop, the start-up and the shut-down, and the loop's
// own message queue, to which any of them posts.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace App {

// Run mode: 1 while the two start-up frames run, 2 afterwards (0 before the display set-up).
inline int32_t runMode = 0;

// The application is in the foreground: the input layer is active and frames run (without "-nostop").
inline int32_t inputActive = 0;

// Game frames presented so far (a frame-dump hook picks one by this number).
inline int32_t framesPresented = 0;

inline int32_t exitCode = 0;  // the quit message's value

// Start-up.
inline int32_t screenInitFailed = 0;  // the display set-up failed: the first start-up frame shuts down
inline int32_t startupDone = 0;       // the first start-up frame has run
inline int32_t no3DSwitch = 0;        // "-no3d": 3D drawing stays off

// Shut-down.
inline int32_t engineReleased = 0;   // the engine's data release has started
inline int32_t tempFileWritten = 0;  // "tketemp.bin" was written in this run: a restart is under way
inline int32_t releaseDone = 0;      // once-flag of ReleaseEngine
inline int32_t shutdownDone = 0;     // once-flag of Shutdown

// Posts a message to the loop's own queue (handled before the window system's events). A full queue
// drops the message; the queue holds far more than a frame ever posts.
void PostMessage(const platform::WindowMessage& message);
void PostMessage(platform::WindowMessageKind kind, int32_t value = 0);
// Takes the oldest posted message; false when none waits.
bool TakePosted(platform::WindowMessage& message);
// Forgets every posted message.
void ClearPosted();

}  // namespace App
