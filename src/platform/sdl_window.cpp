/*
 * Runs one SDL window, either framed at a remembered size or borderless over the desktop. Pictures
 * go out through the presenter made with the window; events come in through pollMessage,
 * translated with the picture view last set. The same view converts cursor positions and the
 * confining area between client and window coordinates, so setPictureView has to follow each
 * change in how the picture is shown. Opening or asking for the desktop's mode starts SDL's video,
 * and close ends it.
 */
#include <memory>
#include <string>

#include "platform/no_destructor.h"
#include "platform/presenter.h"
#include "platform/sdl_events.h"
#include "platform/sdl_library.h"
#include "platform/window.h"

namespace platform {

namespace {

class SdlWindow final : public Window {
 public:
  ~SdlWindow() override { close(); }

  // Can be asked before open, since desktopMode starts video itself; 0 means that no mode could be
  // had.
  int32_t desktopWidth() override { return desktopMode() ? mode_.w : 0; }
  int32_t desktopHeight() override { return desktopMode() ? mode_.h : 0; }
  int32_t desktopBitDepth() override {
    if (!desktopMode()) return 16;
    // The engine knows 16- and 32-bit desktops; 24 bits of colour in 4-byte pixels is a 32-bit desktop.
    if (SDL_BYTESPERPIXEL(mode_.format) == 4) return 32;
    return static_cast<int32_t>(SDL_BITSPERPIXEL(mode_.format));
  }

  bool open(std::string_view title, int32_t width, int32_t height, bool covering) override {
    // Drops only the old window; video stays up for the new one.
    destroy();
    if (!videoUp()) return false;
    // Kept for a covering window too, as the size setCovering(false) goes back to. Sizes below 1
    // become 1.
    framedW_ = width > 0 ? width : 1;
    framedH_ = height > 0 ? height : 1;
    covering_ = covering;
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string t(title);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = framedW_, h = framedH_;
    if (covering) {
      flags |= SDL_WINDOW_BORDERLESS;
      x = y = 0;
      w = desktopWidth() > 0 ? desktopWidth() : framedW_;
      h = desktopHeight() > 0 ? desktopHeight() : framedH_;
    }
    window_ = Sdl().SDL_CreateWindow(t.c_str(), x, y, w, h, flags);
    if (window_ == nullptr) return false;
    presenter_ = createSdlPresenter(window_);
    if (!presenter_) {
      // A window that cannot be drawn to is not kept, so isOpen then says false.
      destroy();
      return false;
    }
    // A confinement asked for before the window existed takes hold now.
    applyConfine();
    return true;
  }

  bool isOpen() const override { return window_ != nullptr; }

  void show() override {
    if (window_ == nullptr) return;
    Sdl().SDL_ShowWindow(window_);
    Sdl().SDL_RaiseWindow(window_);
  }

  void setTitle(std::string_view title) override {
    if (window_ == nullptr) return;
    const std::string t(title);
    Sdl().SDL_SetWindowTitle(window_, t.c_str());
  }

  void setIcon(const uint32_t* argb, int32_t width, int32_t height) override {
    if (window_ == nullptr || argb == nullptr || width <= 0 || height <= 0) return;
    // The surface only wraps the caller's pixels, four bytes each, and never frees them. SDL makes
    // its own copy for the icon, so the surface can go right after.
    SDL_Surface* icon = Sdl().SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                                 width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    Sdl().SDL_SetWindowIcon(window_, icon);
    Sdl().SDL_FreeSurface(icon);
  }

  void resize(int32_t width, int32_t height) override {
    framedW_ = width > 0 ? width : 1;
    framedH_ = height > 0 ? height : 1;
    // While covering, the new size is only remembered.
    if (window_ == nullptr || covering_) return;
    Sdl().SDL_SetWindowSize(window_, framedW_, framedH_);
    // Size before position, since centring is worked out from the window's current size.
    Sdl().SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  void setCovering(bool covering) override {
    covering_ = covering;
    if (window_ == nullptr) return;
    if (covering) {
      Sdl().SDL_SetWindowBordered(window_, SDL_FALSE);
      Sdl().SDL_SetWindowPosition(window_, 0, 0);
      if (desktopWidth() > 0) Sdl().SDL_SetWindowSize(window_, desktopWidth(), desktopHeight());
    } else {
      Sdl().SDL_SetWindowBordered(window_, SDL_TRUE);
      Sdl().SDL_SetWindowSize(window_, framedW_, framedH_);
      Sdl().SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }

  void minimise() override {
    if (window_ != nullptr) Sdl().SDL_MinimizeWindow(window_);
  }

  // The video subsystem goes with the window: whoever starts an SDL subsystem ends it.
  void close() override {
    destroy();
    if (videoUp_) Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
  }

  void drawableSize(int32_t& width, int32_t& height) override {
    width = height = 0;
    if (window_ == nullptr) return;
    int w = 0, h = 0;
    // The renderer's output is the area present draws on; the window's size stands in when it
    // cannot be had.
    if (SDL_Renderer* r = Sdl().SDL_GetRenderer(window_);
        r != nullptr && Sdl().SDL_GetRendererOutputSize(r, &w, &h) == 0) {
      width = w;
      height = h;
      return;
    }
    Sdl().SDL_GetWindowSize(window_, &w, &h);
    width = w;
    height = h;
  }

  SurfaceResult present(const Surface& back, const Rect& source, const Rect& dest, bool verticalSync) override {
    if (!presenter_) return SurfaceResult::lost;
    return presenter_->present(back, source, dest, verticalSync);
  }

  void setPictureView(const PictureView& view) override {
    view_ = view;
    // The confining rectangle is set in window pixels, which shift when the view does.
    applyConfine();
  }

  bool pollMessage(WindowMessage& message) override {
    if (!videoUp_) return false;
    SDL_Event e;
    if (Sdl().SDL_PollEvent(&e) == 0) return false;
    // The result is true even for an event that translates to kind None, so a caller empties the
    // queue by reading until false, not until None.
    message = translateSdlEvent(e, view_);
    return true;
  }

  void showCursor(bool show) override {
    if (Sdl().SDL_WasInit(SDL_INIT_VIDEO) != 0) Sdl().SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }

  bool cursorPosition(int32_t& x, int32_t& y) override {
    // SDL gives the mouse position relative to the window that has the mouse, so it is of use only
    // while that is this one.
    if (window_ == nullptr || Sdl().SDL_GetMouseFocus() != window_) return false;
    int mx = 0, my = 0;
    Sdl().SDL_GetMouseState(&mx, &my);
    return windowToClient(view_, mx, my, false, x, y);
  }

  void warpCursor(int32_t x, int32_t y) override {
    if (window_ == nullptr) return;
    int32_t wx = 0, wy = 0;
    clientToWindow(view_, x, y, wx, wy);
    Sdl().SDL_WarpMouseInWindow(window_, wx, wy);
  }

  void confineCursor(const Rect& area) override {
    confined_ = true;
    confineArea_ = area;
    applyConfine();
  }

  void releaseCursor() override {
    confined_ = false;
    applyConfine();
  }

 private:
  void destroy() {
    // The presenter goes first, because its destructor destroys the renderer, which is tied to the
    // window.
    presenter_.reset();
    if (window_ != nullptr) Sdl().SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  bool videoUp() {
    // SDL counts starts, so just one successful start is made and the single quit in close
    // balances it. After a failure the next call tries again.
    if (!videoUp_) videoUp_ = Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return videoUp_;
  }
  bool desktopMode() { return videoUp() && Sdl().SDL_GetDesktopDisplayMode(0, &mode_) == 0; }

  void applyConfine() {
    if (window_ == nullptr) return;
    const Rect r = confined_ ? clientAreaToWindow(view_, confineArea_) : Rect{};
    // No confinement and an empty area both lift the limit, which SDL takes as a null rectangle.
    // Otherwise the edges become sizes: left 100 and right 740 give a width of 640.
    if (r.right <= r.left || r.bottom <= r.top) {
      Sdl().SDL_SetWindowMouseRect(window_, nullptr);
      return;
    }
    const SDL_Rect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    Sdl().SDL_SetWindowMouseRect(window_, &rect);
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  SDL_DisplayMode mode_{};
  PictureView view_{};
  Rect confineArea_{};
  bool confined_ = false;
  bool videoUp_ = false;
  bool covering_ = false;
  int32_t framedW_ = 1, framedH_ = 1;
};

}  // namespace

Window& sdlWindow() {
  // Never destroyed: see platform/no_destructor.h. The program closes the window before it ends.
  static NoDestructor<SdlWindow> window;
  return *window;
}

}  // namespace platform
