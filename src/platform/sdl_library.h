// SDL's functions as the SDL side calls them: through Sdl(), from the library opened when the SDL side
// is first used, not when the program starts. With the libraries it brings (the window systems' and
// sound servers' clients) it would cost every start its dynamic loading, also the headless runs that
// never open a window. The library is opened by the soname of the one the build found, from the
// system's library folders only; a program that cannot open it ends there, with a line on standard
// error, as it would have when the dynamic loader could not start it.
#pragma once

#include <SDL.h>

#include "platform/library_functions.h"

// Every SDL function the SDL side calls.
#define TOVEK_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice) \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_CreateRenderer) \
  X(SDL_CreateTexture) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyRenderer) \
  X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) \
  X(SDL_FreeSurface) \
  X(SDL_GameControllerClose) \
  X(SDL_GameControllerGetAxis) \
  X(SDL_GameControllerGetButton) \
  X(SDL_GameControllerGetJoystick) \
  X(SDL_GameControllerOpen) \
  X(SDL_GetCurrentAudioDriver) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetDesktopDisplayMode) \
  X(SDL_GetKeyFromScancode) \
  X(SDL_GetKeyboardState) \
  X(SDL_GetMouseFocus) \
  X(SDL_GetMouseState) \
  X(SDL_GetRenderer) \
  X(SDL_GetRendererOutputSize) \
  X(SDL_GetTicks) \
  X(SDL_GetWindowSize) \
  X(SDL_InitSubSystem) \
  X(SDL_IsGameController) \
  X(SDL_JoystickClose) \
  X(SDL_JoystickGetAttached) \
  X(SDL_JoystickGetAxis) \
  X(SDL_JoystickGetButton) \
  X(SDL_JoystickGetHat) \
  X(SDL_JoystickNumAxes) \
  X(SDL_JoystickNumButtons) \
  X(SDL_JoystickNumHats) \
  X(SDL_JoystickOpen) \
  X(SDL_JoystickUpdate) \
  X(SDL_MinimizeWindow) \
  X(SDL_NumJoysticks) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) \
  X(SDL_QuitSubSystem) \
  X(SDL_RaiseWindow) \
  X(SDL_RegisterEvents) \
  X(SDL_RenderClear) \
  X(SDL_RenderCopy) \
  X(SDL_RenderPresent) \
  X(SDL_RenderSetVSync) \
  X(SDL_SetRenderDrawColor) \
  X(SDL_SetWindowBordered) \
  X(SDL_SetWindowIcon) \
  X(SDL_SetWindowMouseRect) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_SetWindowTitle) \
  X(SDL_ShowCursor) \
  X(SDL_ShowMessageBox) \
  X(SDL_ShowSimpleMessageBox) \
  X(SDL_ShowWindow) \
  X(SDL_UpdateTexture) \
  X(SDL_WarpMouseInWindow) \
  X(SDL_WasInit) \
  X(SDL_getenv)

namespace platform {

struct SdlLibrary {
  TOVEK_SDL_FUNCTIONS(TOVEK_FUNCTION_POINTER)
};

// The library's functions, opened on the first call (from any thread: once).
const SdlLibrary& Sdl();

}  // namespace platform
