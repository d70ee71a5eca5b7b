// The window procedure: keeps the window's position, visibility and the application's activity, turns
// mouse messages into the mouse position and button flags that the game frame latches, and handles the
// engine's three keys (Alt+Enter: restart in the other display mode; Esc and Alt+F4: quit).
//
// The messages come from one thread, also while a message box is open or a display call runs, so the
// handlers only set flags and positions and call the routines below; they never run a frame.
#pragma once

#include <cstdint>

#include "platform/window_messages.h"

namespace App {

// What the window procedure calls in the rest of the engine and in the media layer. Filled at start-up
// by the modules that own them; an empty entry is skipped.
struct WindowHooks {
  // Restart and shut-down.
  void (*releaseEngine)() = nullptr;                       // the engine's data release
  int32_t (*shutdown)() = nullptr;                         // the orderly shut-down; 1
  void (*writeTempFile)() = nullptr;                       // the state file a restart starts from
  void (*restart)(int32_t mode, int32_t color) = nullptr;  // into window mode `mode`, colour code `color`
  // The input layer.
  void (*activateInput)(int32_t active) = nullptr;        // the devices read (1) or left alone (0)
  void (*resetFrameClock)() = nullptr;                    // loop clock := now: the time away is no frame's
  void (*updateCursorPos)(int32_t fromSystem) = nullptr;  // the cursor position read again (1: the system's)
  void (*showCursor)(bool show) = nullptr;                // the system cursor shown or hidden
  // The display.
  void (*repaint)() = nullptr;  // the back buffer drawn into the window again
  // The client area moved: the picture's rectangle on the desktop is now left, top, right, bottom.
  void (*presentRectMoved)(int32_t left, int32_t top, int32_t right, int32_t bottom) = nullptr;
  // The back buffer's size (the game picture); 0 x 0 before the display exists.
  void (*backBufferSize)(int32_t& width, int32_t& height) = nullptr;
  // Music, CD audio, media players and sound buffers.
  void (*midiEnded)() = nullptr;                             // the MIDI tune played to its end
  void (*cdEnded)() = nullptr;                               // the CD track played to its end
  void (*pumpMediaEvents)() = nullptr;                       // a media player has events waiting
  void (*soundEnded)(int32_t slot, int32_t copy) = nullptr;  // copy `copy` of sound `slot` stopped
  // The window itself.
  void (*destroyWindow)() = nullptr;             // closes it; the destroy message is handled at once
  void (*postQuit)(int32_t exitCode) = nullptr;  // the quit message, posted to the loop's queue
};
inline WindowHooks windowHooks;

// Mouse buttons: held (set on press, cleared on release) and one-shot (set on the message, cleared by
// the message loop after every idle pass); the game frame ORs them into its latches.
struct MouseButtons {
  int32_t leftHeld = 0, rightHeld = 0;
  int32_t leftClicked = 0, rightClicked = 0;
  int32_t leftDouble = 0, rightDouble = 0;
};

// Window state kept here.
struct WindowState {
  int32_t clientOriginX = 0;  // screen position of the client area
  int32_t clientOriginY = 0;
  int32_t windowVisible = 0;  // 0 while minimised or hidden; frames run only while 1
  int32_t closingState = 0;   // 0 open, 1 closing by the close box, 2 the shut-down has run
  int32_t cursorShown = 1;    // shared with the message loop, which hides it over a framed window
  int32_t desktopBpp = 16;    // the desktop's bits per pixel, as the entry point found it
  MouseButtons mouseButtons;
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline WindowState windowState;
inline int32_t& clientOriginX = windowState.clientOriginX;
inline int32_t& clientOriginY = windowState.clientOriginY;
inline int32_t& windowVisible = windowState.windowVisible;
inline int32_t& closingState = windowState.closingState;
inline int32_t& cursorShown = windowState.cursorShown;
inline int32_t& desktopBpp = windowState.desktopBpp;
inline MouseButtons& mouseButtons = windowState.mouseButtons;

// Handles one message. true: the message was consumed; false: it goes on to the default handling.
bool WndProc(const platform::WindowMessage& message);

// The engine keys. alt: Alt was held when the key was pressed.
void OnKeyDown(int32_t key, bool alt);

// Game pixels to the client coordinates of the window's mouse messages, for placing the cursor: the
// first client position whose mouse message reports game position (x, y), held inside the picture.
// Before the display exists positions pass unchanged.
void GameToClient(int32_t x, int32_t y, int32_t& clientX, int32_t& clientY);

// The game picture's size in client coordinates (it starts at the client origin): the back buffer as
// the window shows it. 0 x 0 before the display exists.
void PictureInClient(int32_t& width, int32_t& height);

// The idle pass's cursor rule for a framed window: hidden while it lies over the client area (the
// client origin to the origin plus the window's client size, right and bottom edges outside), shown
// again elsewhere, each change made once. screenX, screenY: the cursor on the desktop. A pop-up window
// keeps the cursor hidden over the whole screen by itself, so nothing changes here.
void UpdateCursorVisibility(int32_t screenX, int32_t screenY);

// The window state above back to its start values.
void ResetWindowState();

}  // namespace App
