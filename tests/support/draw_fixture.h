// A tiny drawing set-up for pixel tests: a back buffer as draw target in a chosen format, the channel
// tables and sine table built from it, the clip rectangle on the whole target, and sprites put into
// slots directly. Everything is put back when the fixture goes.
#pragma once

#include <memory>
#include <vector>

#include "media/draw/display.h"
#include "media/draw/soft_primitives.h"
#include "media/draw/sprites.h"
#include "platform/surface.h"
#include "support/pixel_probe.h"

namespace probe {

struct DrawScene {
  std::unique_ptr<platform::Surface> target;
  std::vector<int> slots;

  DrawScene(const platform::PixelFormat& f, int w, int h) {
    target = platform::Surface::create(w, h, f);
    elDraw::screenFormat = f;
    elDraw::SetFormatTables(f);
    elDraw::BuildRotationSineTable();
    elDraw::drawTarget = target.get();
    elDraw::screenWidth = w;
    elDraw::screenHeight = h;
    elDraw::clipRect = platform::Rect{0, 0, w, h};
  }
  ~DrawScene() {
    elDraw::UnlockTarget();
    for (int s : slots) elDraw::SpriteTable[s] = elDraw::SpriteSlot{};
    elDraw::drawTarget = nullptr;
  }
  DrawScene(const DrawScene&) = delete;
  DrawScene& operator=(const DrawScene&) = delete;

  // Puts a surface into a slot, named like a loaded picture.
  platform::Surface* put(int slot, std::unique_ptr<platform::Surface> s, const char* name = "pic") {
    elDraw::SpriteSlot& e = elDraw::SpriteTable[slot];
    e = elDraw::SpriteSlot{};
    e.width = static_cast<uint16_t>(s->width());
    e.height = static_cast<uint16_t>(s->height());
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.surface = std::move(s);
    slots.push_back(slot);
    return e.surface.get();
  }

  uint32_t at(int x, int y) const { return get(*target, x, y); }
};

}  // namespace probe
