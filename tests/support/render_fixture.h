// A small scene for object-pass, layer, tile-map and draw-type tests: a back buffer in a chosen format,
// the game size and scene view on it, a work sprite, an event table, scene images made of test
// surfaces, and the dispatch tables built as the start-up builds them. Everything goes back when the
// fixture goes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/object_pass.h"
#include "core/angles.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/map_file.h"
#include "core/motion.h"
#include "core/scene_tables.h"
#include "render/draw_types.h"
#include "render/render_state.h"
#include "render/tile_map.h"
#include "support/draw_fixture.h"

namespace probe {

struct RenderScene {
  static constexpr int kWorkSlot = 3;
  static constexpr int kFirstImageSlot = 10;
  static constexpr int32_t kPausedMode = 4;  // a behaviour mode that does nothing

  DrawScene draw;
  std::vector<int32_t> blitSlots, softSlots;
  int nextSlot = kFirstImageSlot;

  RenderScene(const platform::PixelFormat& f, int w, int h, int32_t events = 16) : draw(f, w, h) {
    ResetSceneState();
    Engine::gameWidth = w;
    Engine::gameHeight = h;
    Event::SceneView = SceneViewRecord{0, 0, w, h, 0, {0, 0, 0}};
    draw.put(kWorkSlot, platform::Surface::create(w > h ? w : h, w > h ? w : h, f), "work");
    Engine::workSprite = kWorkSlot;
    elDraw::stretchCaps = 1;
    Event::AllocateTable(events);
    if (f.bytesPerPixel == 4)
      ObjDraw::BuildTable32();
    else
      ObjDraw::BuildTable16();
    Event::BuildKindTable();
    Event::BuildMotionTable();
    TileMaps::BuildDrawTable();
  }
  ~RenderScene() {
    Scene::ImageTable.clear();
    Scene::imageCount = 0;
    Scene::MapTable.clear();
    Scene::mapCount = 0;
    ResetSceneState();
    ObjDraw::BuildTable16();
    Event::BuildKindTable();
    TileMaps::BuildDrawTable();
  }
  RenderScene(const RenderScene&) = delete;
  RenderScene& operator=(const RenderScene&) = delete;

  // The render state, the event table with its header and view, the engine globals and the angle
  // units, back to their start values.
  static void ResetSceneState() {
    ObjDraw::ResetRenderState();
    Event::ResetTable();
    Engine::ResetGlobals();
    Angle::SetUnits(256);
  }

  const platform::PixelFormat& format() const { return draw.target->format(); }

  // A scene image whose blit and software sprites both hold a copy of `picture`; its image number.
  int32_t addImage(const platform::Surface& picture) {
    auto copyOf = [&] {
      auto s = platform::Surface::create(picture.width(), picture.height(), picture.format());
      platform::Surface& src = const_cast<platform::Surface&>(picture);
      platform::copy(*s, 0, 0, src, platform::Rect{0, 0, picture.width(), picture.height()});
      if (picture.hasColorKey()) s->setColorKey(picture.colorKey());
      return s;
    };
    const int b = nextSlot++, s = nextSlot++;
    draw.put(b, copyOf());
    draw.put(s, copyOf());
    blitSlots.push_back(b);
    softSlots.push_back(s);
    Scene::ImageTable = blitSlots;
    Scene::ImageTable.insert(Scene::ImageTable.end(), softSlots.begin(), softSlots.end());
    Scene::imageCount = static_cast<int32_t>(blitSlots.size());
    return Scene::imageCount - 1;
  }

  int32_t addMap(int32_t w, int32_t h, std::vector<uint8_t> cells, int32_t cell, int32_t tileset, int32_t cols,
                 int32_t outside = 0) {
    auto m = std::make_unique<TileMap>();
    m->width = w;
    m->height = h;
    m->cells = std::make_unique<uint8_t[]>(cells.empty() ? 1 : cells.size());
    for (size_t i = 0; i < cells.size(); ++i) m->cells[i] = cells[i];
    m->cellSize = cell;
    m->tileset = tileset;
    m->tilesetColumns = cols;
    m->outsideValue = outside;
    Scene::MapTable.push_back(std::move(m));
    Scene::mapCount = static_cast<int32_t>(Scene::MapTable.size());
    return Scene::mapCount - 1;
  }

  static EventEntry& E(int32_t i) { return Event::EventTable[i]; }
  static ObjectRecord& R(int32_t i) { return Event::EventTable[i].body.obj; }

  // A sprite event drawing the whole of image `image` (w x h cells) by `drawFn` at (x, y).
  static ObjectRecord& Sprite(int32_t i, int32_t image, int32_t drawFn, float x, float y, int32_t w, int32_t h,
                              int32_t layer = -1) {
    EventEntry& e = E(i);
    e.EventState = Event::State::Active;
    e.EventKind = Event::Kind::Sprite;
    ObjectRecord& r = e.body.obj;
    r.motionMode = kPausedMode;
    r.dLayer = layer;
    r.dBMPID = image;
    r.dDrawFn = drawFn;
    r.cXnpos = x;
    r.cYnpos = y;
    r.dXdwpos = x;
    r.dYdwpos = y;
    r.dDrawX1 = 0;
    r.dDrawY1 = 0;
    r.dDrawX2 = w;
    r.dDrawY2 = h;
    r.cellW = w;
    r.cellH = h;
    r.dZoom = 100.0f;
    r.dBlend = 100;
    return r;
  }
};

// The picture as text: every pixel of `out` whose raw value is a pixel of `legend` (a picture whose
// pixels are all distinct) becomes the symbol of that pixel (by index in row order: a-z, A-Z, 0-9; a
// pixel past the 62nd has none), 0 becomes '.', anything else '?'. Rows end in '\n'.
inline std::string Letters(const platform::Surface& out, const platform::Surface& legend) {
  static constexpr char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const int symbols = std::min(legend.width() * legend.height(), static_cast<int>(sizeof kSymbols) - 1);
  std::string text;
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      const uint32_t v = get(out, x, y);
      char c = v == 0 ? '.' : '?';
      for (int i = 0; i < symbols && c == '?'; ++i)
        if (get(legend, i % legend.width(), i / legend.width()) == v) c = kSymbols[i];
      text += c;
    }
    text += '\n';
  }
  return text;
}

}  // namespace probe
