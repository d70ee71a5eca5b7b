// SDL events to window messages, inside the SDL side of the window: a pure translation, so the window
// procedure's whole input can be made and checked in a test without a display.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/window.h"
#include "platform/window_messages.h"

namespace platform {

// The SDL event type of the application's own notices (registered once; SDL need not be started).
uint32_t appNoticeEventType();

// An SDL event that carries an application notice, for SDL_PushEvent.
SDL_Event makeAppNoticeEvent(AppNotice notice, int32_t x = 0, int32_t y = 0);

// The message for one SDL event; kind None for events the window procedure has no message for.
// Double clicks are paired as the desktop pairs them: of a run of quick clicks, every second press is a
// double click instead of a press (SDL counts the clicks of a run).
WindowMessage translateSdlEvent(const SDL_Event& e, const PictureView& view);

// Window coordinates to client coordinates through the view. false when a framed window's point lies
// outside its client area, unless clamp holds it inside.
bool windowToClient(const PictureView& view, int32_t wx, int32_t wy, bool clamp, int32_t& cx, int32_t& cy);

// The first window pixel that maps to a client position (held inside the client area), so that
// windowToClient gives the position back whenever the picture is shown at least at its own size.
void clientToWindow(const PictureView& view, int32_t cx, int32_t cy, int32_t& wx, int32_t& wy);

// The window pixels whose client positions lie in `area` (right and bottom exclusive, held inside the
// client area), for confining the cursor to it: from the first window pixel of its top-left client
// position to the last one of its bottom-right. Empty when the area is.
Rect clientAreaToWindow(const PictureView& view, const Rect& area);

// The engine's key code for an SDL key event: the layout's meaning for letters, digits and punctuation
// (as the desktop's virtual keys follow the layout), the key's position for the rest. Key::None for keys
// the engine has no code for. sdlScancode is an SDL_Scancode, sdlKeycode an SDL_Keycode.
int32_t keyFromSdl(int32_t sdlScancode, int32_t sdlKeycode);

}  // namespace platform
