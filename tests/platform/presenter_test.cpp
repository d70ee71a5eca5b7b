/*
 * Takes one presenter through three pixel formats on a hidden window, each with a new back surface
 * that goes through two accepted presents and then three refusals.
 */
#include "platform/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/pixel_probe.h"

using platform::Rect;
using platform::Surface;
using platform::SurfaceResult;

// The real presenter over a window of SDL's dummy video driver: every display format uploads, and the
// refusals come back as the surface layer's results.
TEST(SdlPresenter, ShowsEachFormatAndRefusesBusyLostAndBadRectangles) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    // The inner block ends the presenter's scope before SDL_DestroyWindow removes the window it
    // was created on.
    auto presenter = platform::createSdlPresenter(window);
    ASSERT_NE(presenter, nullptr);
    for (const platform::PixelFormat* f : {&platform::kFormat565, &platform::kFormat555, &platform::kFormatX8R8G8B8}) {
      auto back = probe::coordSurface(32, 24, *f);
      EXPECT_EQ(presenter->present(*back, Rect{0, 0, 32, 24}, Rect{0, 0, 64, 48}, false), SurfaceResult::ok);
      // A 16 x 10 part stretched to 48 x 48: 3 times across, 4.8 times down.
      EXPECT_EQ(presenter->present(*back, Rect{4, 2, 20, 12}, Rect{8, 0, 56, 48}, true), SurfaceResult::ok);
      // Right edges are exclusive, so 32 fits the 32-pixel surface and 33 is one column too far.
      EXPECT_EQ(presenter->present(*back, Rect{0, 0, 33, 24}, Rect{0, 0, 64, 48}, false), SurfaceResult::invalidRect);
      platform::SurfaceLock l;
      ASSERT_EQ(back->lock(l), SurfaceResult::ok);
      EXPECT_EQ(presenter->present(*back, Rect{0, 0, 32, 24}, Rect{0, 0, 64, 48}, false), SurfaceResult::busy);
      back->unlock();
      // Marked last, after the unlock, so the refusal below can only come from the loss.
      back->markLost();
      EXPECT_EQ(presenter->present(*back, Rect{0, 0, 32, 24}, Rect{0, 0, 64, 48}, false), SurfaceResult::lost);
    }
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
