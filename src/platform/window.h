// The one game window: a framed window with a client area of the picture's size, or a borderless
// window over the whole desktop for full screen (the picture is shown scaled and letterboxed in it, the
// display mode is never changed). It shows finished back buffers and hands out the window system's
// events; the window procedure turns them into the engine's window messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/surface.h"

union SDL_Event;

namespace platform {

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

  // The next pending event of the window system; false when there is none.
  virtual bool pollEvent(SDL_Event& event) = 0;
};

// The real window over SDL2 (it also runs with SDL's dummy video driver, without a display).
Window& sdlWindow();

}  // namespace platform
