// SDL events to window messages: a pure translation, so the window procedure's whole input can be made
// and checked in a test without a display.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/window_messages.h"

namespace platform {

// Where the game picture sits in the window, for mouse coordinates. A framed window shows the picture
// over its whole client area (pictureW 0: coordinates pass unchanged, moves outside the window are
// dropped as the desktop delivers none). Full screen letterboxes the picture in a desktop-covering
// window: coordinates are mapped into a client area of clientW x clientH and held inside it, as if the
// screen were the picture.
struct PictureView {
  int32_t pictureX = 0, pictureY = 0, pictureW = 0, pictureH = 0;  // in window coordinates
  int32_t clientW = 0, clientH = 0;  // the client size the engine sees (with pictureW > 0), or the window's
};

// The SDL event type of the application's own notices (registered once; SDL need not be started).
uint32_t appNoticeEventType();

// An SDL event that carries an application notice, for SDL_PushEvent.
SDL_Event makeAppNoticeEvent(AppNotice notice, int32_t x = 0, int32_t y = 0);

// The message for one SDL event; kind None for events the window procedure has no message for.
// Double clicks are paired as the desktop pairs them: of a run of quick clicks, every second press is a
// double click instead of a press (SDL counts the clicks of a run).
WindowMessage translateSdlEvent(const SDL_Event& e, const PictureView& view);

}  // namespace platform
