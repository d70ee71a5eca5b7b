#include "render/tile_map.h"

#include <algorithm>

#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/scene_tables.h"
#include "media/draw/blit_fast.h"
#include "media/draw/display.h"
#include "render/layers.h"
#include "render/render_state.h"

namespace TileMaps {

namespace {

using Num::FitsInt32;

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The first k in [0, count) whose tile [start + k cell, start + (k + 1) cell) reaches past lo, and one
// past the last whose tile starts before hi: tiles outside can only give clipped blits.
void VisibleSpan(int64_t start, int64_t cell, int64_t count, int64_t lo, int64_t hi, int64_t& first, int64_t& end) {
  first = std::max<int64_t>(0, FloorDiv(lo - start - cell, cell) + 1);
  end = std::min<int64_t>(count, FloorDiv(hi - start - 1, cell) + 1);
}

template <bool keyed>
void DrawGrid(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow, int32_t clipX1,
              int32_t clipY1, int32_t clipX2, int32_t clipY2) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  TileMap* map = Scene::MapAt(r->b[0]);
  if (map == nullptr || map->cellSize < 1 || map->tilesetColumns == 0) return;
  const int32_t tileset = Scene::ImageSprite(map->tileset);
  if (tileset == 0) return;
  const int64_t cell = map->cellSize;
  const int64_t tilesetCols = map->tilesetColumns;
  const int64_t cols = (static_cast<int64_t>(clipX2) - clipX1) / cell;
  const int64_t rows = (static_cast<int64_t>(clipY2) - clipY1) / cell;
  const int64_t x0 = static_cast<int64_t>(clipX1) - cell - offsetX;
  const int64_t y0 = static_cast<int64_t>(clipY1) - cell - offsetY;

  // Only the part of the grid that reaches into the clip rectangle is walked.
  const platform::Rect& clip = elDraw::clipRect;
  int64_t kx0, kx1, ky0, ky1;
  VisibleSpan(x0, cell, cols + 3, clip.left, clip.right, kx0, kx1);
  VisibleSpan(y0, cell, rows + 3, clip.top, clip.bottom, ky0, ky1);
  auto blit = keyed ? elDraw::BltKeyed : elDraw::BltOpaque;

  for (int64_t ky = ky0; ky < ky1; ++ky) {
    const int64_t y = y0 + ky * cell;
    const int64_t row = static_cast<int64_t>(firstRow) + ky;
    const bool rowInside = row >= 0 && row < map->height;
    for (int64_t kx = kx0; kx < kx1; ++kx) {
      const int64_t col = static_cast<int64_t>(firstCol) + kx;
      const int64_t v = (rowInside && col >= 0 && col < map->width) ? map->cells[row * map->width + col]
                                                                    : map->outsideValue;
      if (v == 0) continue;
      const int64_t x = x0 + kx * cell;
      const int64_t sx = (v % tilesetCols) * cell;
      const int64_t sy = (v / tilesetCols) * cell;
      // A tile that cannot be addressed in the tileset cannot lie inside it either.
      if (!FitsInt32(x) || !FitsInt32(y) || !FitsInt32(sx) || !FitsInt32(sy) || !FitsInt32(sx + cell) ||
          !FitsInt32(sy + cell))
        continue;
      blit(static_cast<int32_t>(x), static_cast<int32_t>(y), tileset, static_cast<int32_t>(sx),
           static_cast<int32_t>(sy), static_cast<int32_t>(sx + cell), static_cast<int32_t>(sy + cell));
    }
  }
}

constexpr std::array<MapDrawFn, kMapDrawModeCount> EmptyTable() {
  std::array<MapDrawFn, kMapDrawModeCount> t{};
  for (MapDrawFn& f : t) f = Dispatch::NoOp;
  return t;
}

// The blended Direct3D modes, still to come; they take these slots only while 3D drawing is on.
constexpr int32_t kWaitingModes[] = {4, 5};

}  // namespace

std::array<MapDrawFn, kMapDrawModeCount> MapDrawTable = EmptyTable();

void DrawKeyed(int32_t n, int32_t ox, int32_t oy, int32_t fc, int32_t fr, int32_t x1, int32_t y1, int32_t x2,
               int32_t y2) {
  DrawGrid<true>(n, ox, oy, fc, fr, x1, y1, x2, y2);
}
void DrawOpaque(int32_t n, int32_t ox, int32_t oy, int32_t fc, int32_t fr, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2) {
  DrawGrid<false>(n, ox, oy, fc, fr, x1, y1, x2, y2);
}
void DrawBlinkA(int32_t n, int32_t ox, int32_t oy, int32_t fc, int32_t fr, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2) {
  if (Engine::dHalfAB != 0) DrawGrid<true>(n, ox, oy, fc, fr, x1, y1, x2, y2);
}
void DrawBlinkB(int32_t n, int32_t ox, int32_t oy, int32_t fc, int32_t fr, int32_t x1, int32_t y1, int32_t x2,
                int32_t y2) {
  if (Engine::dHalfAB == 0) DrawGrid<true>(n, ox, oy, fc, fr, x1, y1, x2, y2);
}

void BuildDrawTable() {
  MapDrawTable = {DrawKeyed, DrawOpaque, DrawKeyed, DrawKeyed, DrawKeyed,
                  DrawKeyed, Dispatch::NoOp, DrawBlinkA, DrawBlinkB, DrawKeyed};
  // Without a 3D device the blended modes keep their 2D form.
  if (Engine::s3DFlg != 0 && ObjDraw::Has3DDevice())
    for (int32_t m : kWaitingModes) MapDrawTable[m] = Dispatch::NoOp;
}

std::span<const int32_t> WaitingModes() { return kWaitingModes; }

TileMapView ComputeView(float scrollX, float scrollY, int32_t clipX1, int32_t clipY1, int32_t clipX2,
                        int32_t clipY2, int32_t cell) {
  // A scroll that puts the view's edge left of or above map pixel 0 goes to the next lower pixel.
  const float px = static_cast<float>(clipX1) + scrollX < 0.0f ? static_cast<float>(scrollX - 0.99) : scrollX;
  const float py = static_cast<float>(clipY1) + scrollY < 0.0f ? static_cast<float>(scrollY - 0.99) : scrollY;
  const float sx = static_cast<float>(clipX1) + px;
  const float sy = static_cast<float>(clipY1) + py;
  const float fcell = static_cast<float>(cell);
  TileMapView v;
  v.offsetX = Num::TruncToInt(sx) % cell;
  v.offsetY = Num::TruncToInt(sy) % cell;
  v.firstCol = Num::WrapSub(Num::TruncToInt(sx / fcell), 1);
  v.firstRow = Num::WrapSub(Num::TruncToInt(sy / fcell), 1);
  v.clipX1 = clipX1;
  v.clipY1 = clipY1;
  v.clipX2 = clipX2;
  v.clipY2 = clipY2;
  return v;
}

void Update(int32_t n) {
  Event::RunMotion(n);
  EventEntry* e = Event::At(n);
  if (e == nullptr || e->EventState != Event::State::Active || ObjDraw::skipDraw != 0) return;
  ObjectRecord& t = e->body.obj;

  int32_t x1, y1, x2, y2;
  if (t.dDwType != 0) {
    ObjDraw::SetClip(t.dDrawX1, t.dDrawY1, t.dDrawX2, t.dDrawY2);
    x1 = t.dDrawX1, y1 = t.dDrawY1, x2 = t.dDrawX2, y2 = t.dDrawY2;
  } else {
    const SceneViewRecord& v = Event::SceneView;
    x1 = v.viewX1, y1 = v.viewY1, x2 = v.viewX2, y2 = v.viewY2;
  }
  const TileMap* map = Scene::MapAt(t.b[0]);
  t.cXpos = t.cXnpos;
  t.cYpos = t.cYnpos;
  const uint32_t mode = static_cast<uint32_t>(t.dDrawFn);
  if (map != nullptr && map->cellSize >= 1 && mode < static_cast<uint32_t>(kMapDrawModeCount)) {
    const TileMapView v = ComputeView(t.cXnpos, t.cYnpos, x1, y1, x2, y2, map->cellSize);
    MapDrawTable[mode](n, v.offsetX, v.offsetY, v.firstCol, v.firstRow, v.clipX1, v.clipY1, v.clipX2, v.clipY2);
  }
  ObjDraw::RestoreClip();
}

}  // namespace TileMaps
