/*
 * Asks SDL about the mouse cursor only once its video subsystem is running; on failure x and y
 * stay untouched.
 */
#include "platform/sdl_cursor.h"

#include <SDL.h>

namespace platform {

bool cursorOverWindow(int32_t& x, int32_t& y) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetMouseFocus() == nullptr) return false;
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  x = mx;
  y = my;
  return true;
}

void showSystemCursor(bool show) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace platform
