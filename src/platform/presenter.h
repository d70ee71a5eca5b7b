// Presentation: shows a finished back buffer in the game window. The display set-up makes one over the
// window it opened; a test puts in its own.
#pragma once

#include <memory>

#include "platform/surface.h"

struct SDL_Window;

namespace platform {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Shows rectangle `source` of `backBuffer` scaled into `dest` (pixels of the window's drawable area;
  // the rest of the window is black, which letterboxes a full-screen picture). With
  // waitForVerticalBlank the picture is shown in step with the display's refresh. ok when shown; busy
  // when the back buffer is locked or has text in progress (nothing shown); lost when the back buffer is
  // marked lost or the window's renderer lost its texture (the caller restores surfaces).
  virtual SurfaceResult present(const Surface& backBuffer, const Rect& source, const Rect& dest,
                                bool waitForVerticalBlank) = 0;
};

// A presenter over an SDL window: the back buffer is uploaded into a streaming texture of its own
// format and drawn scaled. Null when no renderer can be made for the window.
std::unique_ptr<Presenter> createSdlPresenter(SDL_Window* window);

}  // namespace platform
