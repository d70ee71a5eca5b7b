// The one game window: a framed window with a client area of the picture's size, or a borderless
// window over the whole desktop for full screen (the picture is shown scaled and letterboxed in it, the
// display mode is never changed). It shows finished back buffers, hands out the window system's events
// as the engine's window messages, and owns the system cursor over it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/surface.h"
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

class Window {
 public:
  virtual ~Window() = default;

  // The desktop the window opens on: its size in pixels and its colour depth in bits per pixel (a
  // 24-bit picture kept in 32-bit pixels counts as 32).
  virtual int32_t desktopWidth() = 0;
  virtual int32_t desktopHeight() = 0;
  virtual int32_t desktopBitDepth() = 0;

  // Opens the window, hidden: framed with a client area of width x height, centred on the desktop, or
  // (covering) borderless at (0, 0) with the desktop's size. The title is UTF-8. false when no window
  // can be made; opening again replaces the window.
  virtual bool open(std::string_view title, int32_t width, int32_t height, bool covering) = 0;
  virtual bool isOpen() const = 0;
  virtual void show() = 0;
  virtual void setTitle(std::string_view title) = 0;
  // The window's icon: width x height pixels of 0xAARRGGBB, rows top-down.
  virtual void setIcon(const uint32_t* argb, int32_t width, int32_t height) = 0;
  // A framed window gets a new client size and is centred again.
  virtual void resize(int32_t width, int32_t height) = 0;
  // Switches between covering the desktop and the framed size last given.
  virtual void setCovering(bool covering) = 0;
  virtual void minimise() = 0;
  virtual void close() = 0;

  // The size of the drawable area in pixels (the client area; the desktop when covering).
  virtual void drawableSize(int32_t& width, int32_t& height) = 0;

  // Shows rectangle `source` of `backBuffer` scaled into `dest` of the drawable area, the rest black.
  // With verticalSync the picture is shown in step with the display's refresh; the setting follows
  // every call. Results as platform::Presenter: ok, busy (nothing shown), lost, invalidRect.
  virtual SurfaceResult present(const Surface& backBuffer, const Rect& source, const Rect& dest,
                                bool verticalSync) = 0;

  // Where the picture sits from now on; the mouse messages, the cursor position, warps and confines
  // are in its client coordinates. Kept across open() and close(); a new window starts framed.
  virtual void setPictureView(const PictureView& view) = 0;

  // The next pending message of the window system; false when there is none. An event the engine has
  // no message for still counts: it comes out with kind None.
  virtual bool pollMessage(WindowMessage& message) = 0;

  // The system cursor over the window.
  virtual void showCursor(bool show) = 0;
  // Where it is, in client coordinates; false when it is not over the client area (or no window has
  // the mouse).
  virtual bool cursorPosition(int32_t& x, int32_t& y) = 0;
  // Moves it to a client position (held inside the client area).
  virtual void warpCursor(int32_t x, int32_t y) = 0;
  // Keeps it inside a rectangle of the client area until released.
  virtual void confineCursor(const Rect& area) = 0;
  virtual void releaseCursor() = 0;
};

// The real window over SDL2 (it also runs with SDL's dummy video driver, without a display).
Window& sdlWindow();

}  // namespace platform
