// The window procedure the loop starts with, and a keyboard feed for the game frame's nine keys. They
// keep the window's visibility and activity, the mouse position and buttons, the close and destroy
// sequence and the engine keys (Esc, Alt+F4, Alt+Enter), so that a game runs, draws and ends.
#pragma once

#include <cstdint>

#include "core/frame_loop.h"
#include "platform/window_messages.h"

namespace App {

inline int32_t clientOriginX = 0;  // screen position of the client area
inline int32_t clientOriginY = 0;

void BasicWindowProc(const platform::WindowMessage& message);

// The engine keys: nothing while the engine is busy (start-up, scene loads).
void OnKeyDown(int32_t key, bool alt);

// Key presses and releases of the window turned into the keyboard events the game frame latches
// (kind 1, the device scan code of the key), for as long as no input layer delivers its own.
bool BasicInputNext(InputEvent& event);
void ClearBasicInput();

}  // namespace App
