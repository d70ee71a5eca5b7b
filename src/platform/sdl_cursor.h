// The system cursor over the game window: where it is, and whether it is shown.
#pragma once

#include <cstdint>

namespace platform {

// The cursor's position in the window's client area; false when it is not over the window (or no
// window has the mouse).
bool cursorOverWindow(int32_t& x, int32_t& y);

// Shows or hides the system cursor.
void showSystemCursor(bool show);

}  // namespace platform
