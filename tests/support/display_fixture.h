// The real display set-up (elDraw::Screen) over a fake window at a chosen desktop depth, for tests that
// need the back buffer and the sprite table as the engine makes them, and its release.
#pragma once

#include <cstdint>

#include "core/runtime.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "support/fake_window.h"

namespace probe {

// A w x h display in a window (not full screen) on a desktop of `bpp` bits: elDraw::Screen's result.
inline int32_t StartDisplay(platform::ScopedWindow& scoped, int32_t bpp, int32_t w, int32_t h) {
  Engine::popupWindow = 0;
  Engine::scaledWidth = Engine::scaledHeight = 0;
  scoped.window.opened = true;
  scoped.window.desktopBpp = bpp;
  const int32_t result = elDraw::Screen(w, h, 1);
  elDraw::loadColorKey = 0;
  elDraw::textureRule = {};
  return result;
}

inline void StopDisplay() {
  elDraw::Release();
  Engine::popupWindow = 1;
  Engine::scaledWidth = Engine::scaledHeight = 0;
  elDraw::loadColorKey = 0;
  elDraw::textureRule = {};
}

}  // namespace probe
