#include "render/tile_map.h"

#include <algorithm>
#include <cmath>

#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/scene_tables.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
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

// The grid indices k in [first, end) whose quads, at pos(k) = at + size * k and size across (either
// sign), can reach into [lo, hi): narrowed from the linear form with a tile to spare at each end, so
// the quads' own float positions decide at the edges.
void QuadSpan(double at, double size, double lo, double hi, int64_t& first, int64_t& end) {
  const double a = (lo - std::max(size, 0.0) - at) / size, b = (hi - std::min(size, 0.0) - at) / size;
  // Past 2^62 no index of the grid can be meant; the clamp keeps the conversion defined.
  constexpr double kFar = 4.6e18;
  const double from = std::clamp(std::floor(std::min(a, b)) - 1.0, -kFar, kFar);
  const double to = std::clamp(std::ceil(std::max(a, b)) + 2.0, -kFar, kFar);
  first = std::max(first, static_cast<int64_t>(from));
  end = std::min(end, static_cast<int64_t>(to));
}

constexpr std::array<MapDrawFn, kMapDrawModeCount> EmptyTable() {
  std::array<MapDrawFn, kMapDrawModeCount> t{};
  for (MapDrawFn& f : t) f = Dispatch::NoOp;
  return t;
}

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

void DrawFlat(int32_t n, int32_t offsetX, int32_t offsetY, int32_t firstCol, int32_t firstRow, int32_t clipX1,
              int32_t clipY1, int32_t clipX2, int32_t clipY2) {
  const ObjectRecord* t = Event::Obj(n);
  const platform::Surface* target = elDraw::drawTarget;
  if (t == nullptr || target == nullptr) return;
  const TileMap* map = Scene::MapAt(t->b[0]);
  const int32_t flat = Scene::EventFlat(n);
  int32_t pictureW = 0, pictureH = 0;
  if (map == nullptr || map->cellSize < 1 || map->tilesetColumns < 1 ||
      !el4D::Flat::TexturePicture(flat, pictureW, pictureH))
    return;

  // 1. Filters, and source insets that keep linear filtering off the neighbouring tiles.
  const bool zoomed = t->dZoom != 100.0f;
  float startInset = 0.0f, endInset = zoomed ? -0.5f : 0.0f;
  ObjDraw::texMinFilter = 1;
  ObjDraw::texMagFilter = 1;
  if (t->dTilXSp != 0) {
    ObjDraw::texMinFilter = 2;
    startInset = 0.5f;
    if (zoomed) endInset = -0.9f;
  }
  if (t->dTilYSp != 0) {
    ObjDraw::texMagFilter = 2;
    startInset = 0.5f;
    if (zoomed) endInset = -0.9f;
  }
  if (ObjDraw::device3D.setTextureFilter != nullptr)
    ObjDraw::device3D.setTextureFilter(ObjDraw::texMinFilter, ObjDraw::texMagFilter);
  // 2. Blending, left set afterwards; 3. the map's opacity.
  if (t->dDrawFn == 5)
    el4D::SetBlendStates(el4D::device.canAdd, platform::BlendFactor::srcAlpha, platform::BlendFactor::one);
  else
    el4D::SetBlendStates(el4D::device.canAlpha, platform::BlendFactor::srcAlpha, platform::BlendFactor::invSrcAlpha);
  el4D::Flat::SetAlpha(flat, ObjDraw::BlendFactor(t->dBlend));

  // 4. The drawn tile size E. A zoom of 0 would divide by it below.
  const float z = ObjDraw::ZoomFactor(t->dZoom);
  const int64_t cell = map->cellSize;
  const float fcell = static_cast<float>(cell);
  const float e = z * fcell;
  if (!(std::isfinite(e) && e != 0.0f)) return;
  const int64_t cx = t->centerX, cy = t->centerY;

  // 5. The grid widened so that a map zoomed out still fills the view.
  const float dx0 = static_cast<float>(cx - clipX1), dy0 = static_cast<float>(cy - clipY1);
  const float b = (dx0 - z * dx0) / e, f = (dy0 - z * dy0) / e;
  const int64_t colFirst = static_cast<int64_t>(firstCol) - Num::TruncToInt(b);
  const int64_t rowFirst = static_cast<int64_t>(firstRow) - Num::TruncToInt(f);
  const int64_t colEnd = colFirst + Num::TruncToInt(static_cast<float>(static_cast<int64_t>(clipX2) - clipX1) / e) + 4;
  const int64_t rowEnd = rowFirst + Num::TruncToInt(static_cast<float>(static_cast<int64_t>(clipY2) - clipY1) / e) + 4;
  if (rowFirst >= rowEnd) return;

  // 6. Where the first column and row lie before the zoom.
  const int64_t g = Num::TruncToInt(fcell * b), i = Num::TruncToInt(fcell * f);
  const int64_t x0 = clipX1 - cell - offsetX - (g - g % cell);
  const int64_t y0 = clipY1 - cell - offsetY - (i - i % cell);

  // Only the columns and rows whose quads can reach into the viewport, and, where the outside value
  // draws nothing, only those inside the map.
  const platform::Rect& v = el4D::device.raster.viewport;
  const double vl = std::max(v.left, 0), vt = std::max(v.top, 0);
  const double vr = std::min(v.right, target->width()), vb = std::min(v.bottom, target->height());
  if (!(vl < vr && vt < vb)) return;
  const int64_t cols = map->tilesetColumns;
  auto inPicture = [&](int64_t value) {
    const int64_t sx = (value % cols) * cell, sy = (value / cols) * cell;
    return ObjDraw::SourceInPicture(sx, sy, sx + cell, sy + cell, pictureW, pictureH);
  };
  int64_t kx0 = colFirst, kx1 = colEnd, ky0 = rowFirst, ky1 = rowEnd;
  if (map->outsideValue == 0 || !inPicture(map->outsideValue)) {
    kx0 = std::max<int64_t>(kx0, 0), kx1 = std::min<int64_t>(kx1, map->width);
    ky0 = std::max<int64_t>(ky0, 0), ky1 = std::min<int64_t>(ky1, map->height);
  }
  const double de = e, dz = z;
  QuadSpan(cx + dz * (static_cast<double>(x0) - static_cast<double>(colFirst) * cell - cx), de, vl, vr, kx0, kx1);
  QuadSpan(cy + dz * (static_cast<double>(y0) - static_cast<double>(rowFirst) * cell - cy), de, vt, vb, ky0, ky1);
  if (kx0 >= kx1 || ky0 >= ky1) return;
  if ((kx1 - kx0) > kMaxFlatTiles / (ky1 - ky0)) return;

  // 7. Each tile a quad of E x E at its place zoomed about the centre.
  const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
  for (int64_t row = ky0; row < ky1; ++row) {
    const int64_t y = y0 + (row - rowFirst) * cell;
    const float yz = fcy + z * static_cast<float>(y - cy);
    const bool rowInside = row >= 0 && row < map->height;
    for (int64_t col = kx0; col < kx1; ++col) {
      const int64_t value = (rowInside && col >= 0 && col < map->width) ? map->cells[row * map->width + col]
                                                                        : map->outsideValue;
      if (value == 0 || !inPicture(value)) continue;
      const int64_t x = x0 + (col - colFirst) * cell;
      const float sx = static_cast<float>((value % cols) * cell), sy = static_cast<float>((value / cols) * cell);
      el4D::Flat::PutScaled(fcx + z * static_cast<float>(x - cx), yz, flat, startInset + sx, startInset + sy,
                            endInset + fcell + sx, endInset + fcell + sy, e, e);
    }
  }
}

void BuildDrawTable() {
  MapDrawTable = {DrawKeyed, DrawOpaque, DrawKeyed, DrawKeyed, DrawKeyed,
                  DrawKeyed, Dispatch::NoOp, DrawBlinkA, DrawBlinkB, DrawKeyed};
  // Without a 3D device the blended modes keep their 2D form.
  if (Engine::s3DFlg != 0 && ObjDraw::Has3DDevice()) MapDrawTable[4] = MapDrawTable[5] = DrawFlat;
}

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
