/*
 * Shows part of a memory surface in an SDL window: the pixels are copied into a texture, the
 * texture is stretched over a cleared window, and the result is presented. The presenter owns the
 * renderer and one texture, which it keeps from picture to picture and makes anew only when the
 * size or format changes. createSdlPresenter tries for a renderer first, so a presenter exists
 * only with one.
 */
#include "platform/presenter.h"
#include "platform/sdl_library.h"

namespace platform {

namespace {

// Two-byte surfaces are told apart by the green mask: 0x07E0 has six bits, which makes 5-6-5, and
// other masks are taken as 5-5-5.
uint32_t sdlFormatOf(const PixelFormat& f) {
  if (f.bytesPerPixel == 2) {
    if (f.mask[kGreen] == 0x07E0) return SDL_PIXELFORMAT_RGB565;
    return SDL_PIXELFORMAT_RGB555;
  }
  return SDL_PIXELFORMAT_RGB888;  // X8R8G8B8
}

class SdlPresenter final : public Presenter {
 public:
  explicit SdlPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  // The texture belongs to the renderer, so it goes first.
  ~SdlPresenter() override {
    if (texture_ != nullptr) Sdl().SDL_DestroyTexture(texture_);
    Sdl().SDL_DestroyRenderer(renderer_);
  }

  SurfaceResult present(const Surface& back, const Rect& source, const Rect& dest,
                        bool waitForVerticalBlank) override {
    if (back.isLost()) return SurfaceResult::lost;
    if (back.busy()) return SurfaceResult::busy;
    if (source.left < 0 || source.top < 0 || source.right > back.width() || source.bottom > back.height() ||
        source.left >= source.right || source.top >= source.bottom)
      return SurfaceResult::invalidRect;
    // vsync_ starts at -1, which equals neither 0 nor 1, so the first picture always passes the
    // setting on.
    if (vsync_ != static_cast<int>(waitForVerticalBlank)) {
      vsync_ = static_cast<int>(waitForVerticalBlank);
      Sdl().SDL_RenderSetVSync(renderer_, vsync_);
    }
    const uint32_t format = sdlFormatOf(back.format());
    const int w = source.right - source.left, h = source.bottom - source.top;
    if (texture_ == nullptr || texW_ != w || texH_ != h || texFormat_ != format) {
      if (texture_ != nullptr) Sdl().SDL_DestroyTexture(texture_);
      texture_ = Sdl().SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
      // texture_ is null now, so the next call tries again whatever the size fields say.
      if (texture_ == nullptr) return SurfaceResult::lost;
      texW_ = w;
      texH_ = h;
      texFormat_ = format;
    }
    // The source's first pixel; the full pitch given to SDL then steps over the rest of each row.
    // With 2-byte pixels, pitch 1280, left 10 and top 2, the offset is 2 * 1280 + 10 * 2 = 2580.
    const uint8_t* first = back.data() + static_cast<ptrdiff_t>(source.top) * back.pitch() +
                           static_cast<ptrdiff_t>(source.left) * back.format().bytesPerPixel;
    if (Sdl().SDL_UpdateTexture(texture_, nullptr, first, back.pitch()) != 0) return SurfaceResult::lost;
    // Black fills whatever part of the window dest leaves free.
    Sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Sdl().SDL_RenderClear(renderer_);
    const SDL_Rect to{dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top};
    if (Sdl().SDL_RenderCopy(renderer_, texture_, nullptr, &to) != 0) return SurfaceResult::lost;
    Sdl().SDL_RenderPresent(renderer_);
    return SurfaceResult::ok;
  }

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  uint32_t texFormat_ = 0;
  int vsync_ = -1;
};

}  // namespace

std::unique_ptr<Presenter> createSdlPresenter(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_Renderer* renderer = Sdl().SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = Sdl().SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return nullptr;
  return std::make_unique<SdlPresenter>(renderer);
}

}  // namespace platform
