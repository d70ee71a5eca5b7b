#include "render/draw_types.h"

#include <algorithm>
#include <cstdlib>

#include "core/angles.h"
#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/scene_tables.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "media/draw/blit_fast.h"
#include "media/draw/blit_soft.h"
#include "media/draw/display.h"
#include "media/draw/soft_primitives.h"
#include "media/draw/sprites.h"
#include "render/flat_draw.h"
#include "render/render_state.h"
#include "render/screen_fx.h"

namespace ObjDraw {

namespace {

using Num::FitsInt32;

// The two sprites of an event's image: the blit sprite for fast copies, the software sprite (system
// memory) for the software blitters. 0 when the image is not one the scene loaded.
int32_t BlitSprite(const ObjectRecord& r) { return Scene::ImageSprite(r.dBMPID); }
int32_t SoftSprite(const ObjectRecord& r) { return Scene::ImageSecondSprite(r.dBMPID); }

// The scratch sprite, or null when there is none.
platform::Surface* WorkSurface() {
  return Engine::workSprite != 0 ? elDraw::ObjectSurface(Engine::workSprite) : nullptr;
}

// Whether (x1, y1)-(x2, y2) is a rectangle of at least one pixel lying wholly inside the surface.
bool NonEmptyInside(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2 && x2 <= s.width() && y2 <= s.height();
}

// Whether a stretch from `from` into `into` (rectangles already checked) goes through: neither lost nor
// busy, one pixel width, two surfaces.
bool StretchSucceeds(const platform::Surface& into, const platform::Surface& from) {
  return &into != &from && !into.isLost() && !from.isLost() && !into.busy() && !from.busy() &&
         into.format().bytesPerPixel == from.format().bytesPerPixel;
}

// How a picture lands on its destination, for the forms that differ only in that.
enum class Put { Keyed, Opaque, Half, Add, Alpha, AddScaled };

// Bits: the depth, 16 or 32, whose software blitters the blending forms use.
template <int32_t Bits, Put put>
void PutRect(int32_t x, int32_t y, float factor, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  constexpr const elDraw::SoftBlits& D = elDraw::SoftBlitsOf(Bits);
  if constexpr (put == Put::Keyed) elDraw::BltKeyed(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Opaque) elDraw::BltOpaque(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Half) D.half(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Add) D.add(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Alpha) D.alpha(x, y, factor, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::AddScaled) D.addScaled(x, y, factor, slot, sx1, sy1, sx2, sy2);
}

// ---- Plain blits (0, 1, 14, 15, 39).

enum class Blink { Always, WhileSet, WhileClear };

bool BlinkShows(Blink b) {
  if (b == Blink::WhileSet) return Engine::dHalfAB != 0;
  if (b == Blink::WhileClear) return Engine::dHalfAB == 0;
  return true;
}

template <Put put, Blink blink>
void PlainBlit(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr || !BlinkShows(blink)) return;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  PutRect<16, put>(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), 0.0f, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2,
                   r->dDrawY2);
}

// ---- Composed blends (4, 5, 20, 21): the background under the cell is fetched into the work sprite by
// one fast copy, the cell is blended into it there, and the square goes back by another; or, where that
// gives the same pixels, the cell is blended in place.

// Whether the round trip through the work sprite gives exactly what blending the cell in place does:
// the fetch takes the whole cell (within the game) from the target into a work sprite of the target's
// depth, every pixel the put-back returns was fetched (the clip lies within the game, and so within
// the target), and the blend touches no pixel outside the cell nor (in the work sprite) outside the
// game. Then each pixel put back is the target's own, blended where the cell covers it.
bool BlendsInPlace(const ObjectRecord& r, const platform::Surface& work) {
  const platform::Surface* target = elDraw::drawTarget;
  if (target == nullptr || target == &work || target->isLost() || target->busy() || work.isLost() || work.busy())
    return false;
  if (target->format().bytesPerPixel != work.format().bytesPerPixel) return false;
  const int32_t gw = Engine::gameWidth, gh = Engine::gameHeight;
  if (target->width() < gw || target->height() < gh) return false;
  const platform::Rect& clip = elDraw::clipRect;
  if (clip.left < 0 || clip.top < 0 || clip.right > gw || clip.bottom > gh) return false;
  const int64_t dw = static_cast<int64_t>(r.dDrawX2) - r.dDrawX1, dh = static_cast<int64_t>(r.dDrawY2) - r.dDrawY1;
  return dw <= r.cellW && dh <= r.cellH && r.cellW <= gw && r.cellH <= gh;
}

template <int32_t Bits, Put put>
void Composed(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = SoftSprite(*r);
  platform::Surface* work = WorkSurface();
  if (slot == 0 || work == nullptr) return;
  const int32_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  const int64_t x2 = static_cast<int64_t>(x) + r->cellW, y2 = static_cast<int64_t>(y) + r->cellH;
  if (!FitsInt32(x2) || !FitsInt32(y2)) return;  // wholly off any surface
  const float factor = BlendFactor(r->dBlend);
  // A cell larger than the work sprite cannot be fetched into it whole, and the square put back would
  // carry what an earlier draw left there: such a cell blends in place, which looks the same.
  if (r->cellW > work->width() || r->cellH > work->height()) {
    PutRect<Bits, put>(x, y, factor, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
    return;
  }

  if (BlendsInPlace(*r, *work)) {
    PutRect<Bits, put>(x, y, factor, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
    return;
  }

  const platform::Rect savedClip = elDraw::clipRect;
  elDraw::clipRect = platform::Rect{0, 0, Engine::gameWidth, Engine::gameHeight};
  elDraw::CopyTargetToObject(Engine::workSprite, x, y, static_cast<int32_t>(x2), static_cast<int32_t>(y2));
  {
    elDraw::TargetScope into(work);
    PutRect<Bits, put>(0, 0, factor, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
  }
  elDraw::clipRect = savedClip;
  elDraw::BltOpaque(x, y, Engine::workSprite, 0, 0, r->cellW, r->cellH);
}

// ---- Stretch first (2, 3, 16..19, 23, 33, 34): the cell is stretched into the work sprite, which is then
// put centred on the cell; the blending forms blend straight onto the target.

template <int32_t Bits, Put put, Blink blink>
void Stretched(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  if (r->dSXsiz > Engine::gameWidth || r->dSYsiz > Engine::gameHeight) return;
  if (!BlinkShows(blink)) return;
  const int32_t slot = SoftSprite(*r);
  platform::Surface* work = WorkSurface();
  if (slot == 0 || work == nullptr) return;
  // A stretch the blit layer refuses would leave the work sprite as an earlier draw left it, and that
  // picture would be put on screen: such a cell or size draws nothing.
  const platform::Surface* soft = elDraw::ObjectSurface(slot);
  if (soft == nullptr || !NonEmptyInside(*soft, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2) ||
      !NonEmptyInside(*work, 0, 0, r->dSXsiz, r->dSYsiz))
    return;
  const int64_t halfW = (static_cast<int64_t>(r->dSXsiz) - r->cellW) >> 1;
  const int64_t halfH = (static_cast<int64_t>(r->dSYsiz) - r->cellH) >> 1;
  const int32_t x = DrawPos(r->dXdwpos - static_cast<float>(halfW));
  const int32_t y = DrawPos(r->dYdwpos - static_cast<float>(halfH));
  // The fast copies take the stretched picture straight from the cell wherever the stretch into the
  // work sprite is sure to succeed: the same pixels land, and nothing reads what the work sprite
  // would have kept.
  if constexpr (put == Put::Keyed || put == Put::Opaque) {
    if (elDraw::stretchCaps != 0 && StretchSucceeds(*work, *soft)) {
      elDraw::BltStretchThrough(Engine::workSprite, x, y, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2,
                                r->dSXsiz, r->dSYsiz, put == Put::Keyed);
      return;
    }
  }
  {
    elDraw::TargetScope into(work);
    elDraw::BltStretch(0, 0, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2, r->dSXsiz, r->dSYsiz);
  }
  PutRect<Bits, put>(x, y, BlendFactor(r->dBlend), Engine::workSprite, 0, 0, r->dSXsiz, r->dSYsiz);
}

// ---- Rotation (6, 7, 29, 30).

enum class Turn { Plain, Zoom, ZoomAlpha, ZoomAdd };

template <int32_t Bits, Turn turn>
void Rotated(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  r->dAngle &= Angle::angleMask;
  const int32_t degrees = RotationDegrees(r->dAngle);
  if constexpr (turn != Turn::Plain) {
    // Zoom 0 is allowed to the blending forms: it hides the sprite.
    const float low = turn == Turn::Zoom ? 1.0f : 0.0f;
    if (r->dZoom < low) r->dZoom = low;
    if (r->dZoom > 100.0f) r->dZoom = 100.0f;
  }
  const int32_t slot = SoftSprite(*r);
  if (slot == 0) return;
  constexpr const elDraw::SoftBlits& D = elDraw::SoftBlitsOf(Bits);
  const int64_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  const int64_t w = r->cellW, h = r->cellH;
  if constexpr (turn == Turn::Plain) {
    if (!FitsInt32(x + w) || !FitsInt32(y + h)) return;
    D.rotate(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
             static_cast<int32_t>(y + h), degrees, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
  } else {
    const float z = ZoomFactor(r->dZoom);
    // The zoomed picture stays centred on the cell.
    const int64_t left = x + (w >> 1) - (static_cast<int64_t>(Num::TruncToInt(z * static_cast<float>(w))) >> 1);
    const int64_t top = y + (h >> 1) - (static_cast<int64_t>(Num::TruncToInt(z * static_cast<float>(h))) >> 1);
    const int64_t right = left + w, bottom = top + h;
    if (!FitsInt32(left) || !FitsInt32(top) || !FitsInt32(right) || !FitsInt32(bottom)) return;
    const int32_t bx1 = static_cast<int32_t>(left), by1 = static_cast<int32_t>(top);
    const int32_t bx2 = static_cast<int32_t>(right), by2 = static_cast<int32_t>(bottom);
    if constexpr (turn == Turn::Zoom)
      D.rotateZoom(bx1, by1, bx2, by2, degrees, z, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
    if constexpr (turn == Turn::ZoomAlpha)
      D.rotateZoomAlpha(bx1, by1, bx2, by2, degrees, z, BlendFactor(r->dBlend), slot, r->dDrawX1, r->dDrawY1,
                        r->dDrawX2, r->dDrawY2);
    if constexpr (turn == Turn::ZoomAdd)
      D.rotateZoomAdd(bx1, by1, bx2, by2, degrees, z, BlendFactor(r->dBlend), slot, r->dDrawX1, r->dDrawY1,
                      r->dDrawX2, r->dDrawY2);
  }
}

// ---- Digits (22, 31, 32): `l0` in decimal, units digit at the draw position, the others leftward.

template <int32_t Bits, Put put>
void Digits(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = BlitSprite(*r);
  // Without sheet columns no glyph can be found on the sheet.
  if (slot == 0 || r->sheetCols == 0) return;
  const float factor = BlendFactor(r->dBlend);
  const int64_t value = std::llabs(static_cast<int64_t>(r->l[0]));
  int64_t digits[10];
  int64_t v = value;
  for (int64_t& d : digits) {
    d = v % 10;
    v /= 10;
  }
  int count = 10;
  while (count > 1 && digits[count - 1] == 0) --count;

  const int64_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  const int64_t w = r->cellW, h = r->cellH, cols = r->sheetCols;
  const int64_t advance = w + r->dGapSz;
  auto glyph = [&](int64_t d, int64_t at) {
    const int64_t sx = w * (d % cols);
    const int64_t sy = static_cast<int64_t>(r->initSrcY1) + h * (d / cols);
    if (!FitsInt32(at) || !FitsInt32(y) || !FitsInt32(sx) || !FitsInt32(sy) || !FitsInt32(sx + w) ||
        !FitsInt32(sy + h))
      return;
    PutRect<Bits, put>(static_cast<int32_t>(at), static_cast<int32_t>(y), factor, slot, static_cast<int32_t>(sx),
                       static_cast<int32_t>(sy), static_cast<int32_t>(sx + w), static_cast<int32_t>(sy + h));
  };
  for (int k = 1; k <= count; ++k) glyph(digits[k - 1], x - (k - 1) * advance);
  if (r->l[0] < 0) glyph(10, x - count * advance);
}

}  // namespace

int32_t RotationDegrees(int32_t angle) {
  double degrees = 360.0 - (static_cast<double>(angle) / Angle::angleUnits) * 360.0;
  if (degrees == 360.0) degrees = 0.0;
  return Num::TruncToInt(degrees);
}

void Keyed(int32_t n) { PlainBlit<Put::Keyed, Blink::Always>(n); }
void Opaque(int32_t n) { PlainBlit<Put::Opaque, Blink::Always>(n); }
void KeyedBlinkA(int32_t n) { PlainBlit<Put::Keyed, Blink::WhileSet>(n); }
void KeyedBlinkB(int32_t n) { PlainBlit<Put::Keyed, Blink::WhileClear>(n); }
void ScaledKeyed(int32_t n) { Stretched<16, Put::Keyed, Blink::Always>(n); }
void ScaledOpaque(int32_t n) { Stretched<16, Put::Opaque, Blink::Always>(n); }
void ScaledBlinkA(int32_t n) { Stretched<16, Put::Keyed, Blink::WhileSet>(n); }
void ScaledBlinkB(int32_t n) { Stretched<16, Put::Keyed, Blink::WhileClear>(n); }
void Number(int32_t n) { Digits<16, Put::Keyed>(n); }

// Row effects (10, 11, 12): the blit layer walks only the rows the picture has, so a cell of a
// billion rows costs no more than the picture's own rows.
void Mosaic(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  if (r->dDwSize < 1) r->dDwSize = 1;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  elDraw::BltRowMosaic(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dDwSize, slot, r->dDrawX1, r->dDrawY1,
                       r->dDrawX2, r->dDrawY2);
}

void Scanline(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  elDraw::BltScanlines(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dLineIv != 0 ? r->dLineIv : 1, slot,
                       r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
}

void Jitter(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  elDraw::BltRowJitter(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dGapSz, slot, r->dDrawX1, r->dDrawY1,
                       r->dDrawX2, r->dDrawY2);
}

// Row effects kept across frames in the event's own record (8, 9, 13).
namespace {
Fx::Cell CellOf(const ObjectRecord& r) { return Fx::Cell{r.dDrawX1, r.dDrawY1, r.dDrawX2, r.dDrawY2}; }
}  // namespace

void Wave(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  Fx::Wave(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dWaveWt, r->dWaveSz, static_cast<float>(r->dWaveSp),
           BlitSprite(*r), CellOf(*r), *r, r->dWaveMd);
}

void TileScroll(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  Fx::TileScroll(static_cast<float>(r->dTilXSp), static_cast<float>(r->dTilYSp), r->dXdwpos, r->dYdwpos,
                 BlitSprite(*r), CellOf(*r), *r);
}

void Roll(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  Fx::Roll(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dDwType, static_cast<float>(r->dFallSp), BlitSprite(*r),
           CellOf(*r), *r);
}

// ---- Wipe (24): part of the cell by sub-mode, every piece a keyed copy from the blit sprite.

namespace {

// The pieces are sums of record fields; one whose numbers leave int32 lies off every surface.
void WipePiece(int32_t slot, int64_t x, int64_t y, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2) {
  for (int64_t v : {x, y, sx1, sy1, sx2, sy2})
    if (!FitsInt32(v)) return;
  elDraw::BltKeyed(static_cast<int32_t>(x), static_cast<int32_t>(y), slot, static_cast<int32_t>(sx1),
                   static_cast<int32_t>(sy1), static_cast<int32_t>(sx2), static_cast<int32_t>(sy2));
}

// trunc(part / whole x amount), in single precision; a whole of 0 (a side of one pixel or none) gives 0.
int64_t InProportion(int64_t part, int64_t whole, int64_t amount) {
  if (whole == 0) return 0;
  return Num::TruncToInt(static_cast<float>(part) / static_cast<float>(whole) * static_cast<float>(amount));
}

// The blinds along one side of the cell, `length` long (cellH or cellW), each `size` long and
// opening `gap` steps of `shown` after the one before it: from the far end toward the start, each
// from its own far edge (sub-modes 2 and 5), or from the start on, each from its near edge (3 and 4).
// band(from, to) draws the cell's positions from .. to - 1 along that side where they stand; `span`
// is the cell's source extent there. Only blinds that reach [lo, hi), the positions inside both the
// picture and the clip rectangle, are walked: no other can draw, so a cell of a billion rows costs
// what the screen shows.
template <typename Band>
void Blinds(bool fromFarEnd, int64_t length, int64_t span, int64_t lo, int64_t hi, int64_t shown, int64_t size,
            int64_t gap, Band&& band) {
  if (fromFarEnd) {
    for (int64_t k = length > hi ? (length - hi) / size : 0;; ++k) {
      const int64_t end = length - k * size;
      if (end <= lo) break;
      const int64_t open = std::min(size, shown - k * gap);
      if (open > 0) band(std::max<int64_t>(end - open, 0), end);
    }
  } else {
    for (int64_t k = lo / size;; ++k) {
      const int64_t start = k * size;
      if (start >= length || start >= hi) break;
      band(start, std::min(span, start + std::min(size, shown - k * gap)));
    }
  }
}

}  // namespace

void Wipe(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = BlitSprite(*r);
  const platform::Surface* picture = slot != 0 ? elDraw::ObjectSurface(slot) : nullptr;
  if (picture == nullptr) return;
  const int64_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  const int64_t w = r->cellW, h = r->cellH, shown = r->dDwSize, size = r->dLineIv, gap = r->dGapSz;
  const int64_t sx1 = r->dDrawX1, sy1 = r->dDrawY1, sx2 = r->dDrawX2, sy2 = r->dDrawY2;
  auto piece = [&](int64_t px, int64_t py, int64_t ax1, int64_t ay1, int64_t ax2, int64_t ay2) {
    WipePiece(slot, px, py, ax1, ay1, ax2, ay2);
  };
  const int64_t hw = w >> 1, hh = h >> 1;
  // How far the frame (0) or the window (1) reaches across and down: the longer side moves by `shown`,
  // the other in proportion, so that both reach the middle together.
  const int64_t across = h < w ? std::min(shown, hw) : InProportion(hw, hh, std::min(shown, hh));
  const int64_t down = h < w ? InProportion(hh, hw, across) : std::min(shown, hh);
  switch (r->dDwType) {
    case 0:  // a frame growing in from the four edges
      piece(x, y, sx1, sy1, sx1 + across, sy2);
      piece(x, y, sx1, sy1, sx2, sy1 + down);
      piece(x + w - across, y, sx2 - across, sy1, sx2, sy2);
      piece(x, y + h - down, sx1, sy2 - down, sx2, sy2);
      return;
    case 1:  // a window opening from the centre
      piece(x + hw - across, y + hh - down, sx1 + hw - across, sy1 + hh - down, sx1 + hw + across, sy1 + hh + down);
      return;
    case 2:
    case 3:
    case 4:
    case 5: {
      const bool rows = r->dDwType <= 3;
      const int64_t length = rows ? h : w;
      if (size == 0) return;  // no blinds
      if (shown > size + (length / size) * gap) {
        piece(x, y, sx1, sy1, sx2, sy2);
        return;
      }
      if (size < 0 || length <= 0) return;
      const platform::Rect& clip = elDraw::clipRect;
      const int64_t a1 = rows ? sy1 : sx1, at = rows ? y : x;
      const int64_t lo = std::max({int64_t{0}, -a1, (rows ? clip.top : clip.left) - at});
      const int64_t hi = std::min((rows ? picture->height() : picture->width()) - a1,
                                  (rows ? clip.bottom : clip.right) - at);
      if (lo >= hi) return;
      auto band = [&](int64_t from, int64_t to) {
        if (rows)
          piece(x, y + from, sx1, sy1 + from, sx2, sy1 + to);
        else
          piece(x + from, y, sx1 + from, sy1, sx1 + to, sy2);
      };
      const bool fromFarEnd = r->dDwType == 2 || r->dDwType == 5;
      Blinds(fromFarEnd, length, (rows ? sy2 : sx2) - a1, lo, hi, shown, size, gap, band);
      return;
    }
    case 6: {  // bands at both sides
      const int64_t a = std::min(shown, hw);
      piece(x, y, sx1, sy1, sx1 + a, sy2);
      piece(x + w - a, y, sx2 - a, sy1, sx2, sy2);
      return;
    }
    case 7: {  // a band down the middle
      const int64_t a = std::min(shown, hw);
      piece(x + hw - a, y, sx1 + hw - a, sy1, sx1 + hw + a, sy2);
      return;
    }
    case 8: {  // bands at top and bottom
      const int64_t a = std::min(shown, hh);
      piece(x, y, sx1, sy1, sx2, sy1 + a);
      piece(x, y + h - a, sx1, sy2 - a, sx2, sy2);
      return;
    }
    case 9: {  // a band across the middle
      const int64_t a = std::min(shown, hh);
      piece(x, y + hh - a, sx1, sy1 + hh - a, sx2, sy1 + hh + a);
      return;
    }
    default:
      return;
  }
}

// ---- Screen tiling (25..28): the cell tiled and scrolled over the whole work sprite, which then goes
// onto the screen waved, jittered or blended.

namespace {

// False when nothing is to be drawn: a stretch size past the game, no image, no work sprite.
bool TiledIntoWorkSprite(ObjectRecord& r) {
  if (r.dSXsiz > Engine::gameWidth || r.dSYsiz > Engine::gameHeight) return false;
  const int32_t slot = BlitSprite(r);
  platform::Surface* work = WorkSurface();
  if (slot == 0 || work == nullptr) return false;
  elDraw::TargetScope into(work);
  elDraw::ClearTarget();
  Fx::TileScrollOpaque(static_cast<float>(r.dTilXSp), static_cast<float>(r.dTilYSp), r.dXdwpos, r.dYdwpos, slot,
                       CellOf(r), r);
  return true;
}

Fx::Cell ScreenCell() { return Fx::Cell{0, 0, elDraw::screenWidth, elDraw::screenHeight}; }

// In 3D: the cell tiled as quads of the event's flat at `dBlend` percent, alpha-blended or added; the
// blend states stay set.
void ScreenTileFlat(ObjectRecord& r, int32_t flat, bool add) {
  using Factor = platform::BlendFactor;
  el4D::SetBlendStates(add ? el4D::device.canAdd : el4D::device.canAlpha, Factor::srcAlpha,
                       add ? Factor::one : Factor::invSrcAlpha);
  el4D::Flat::SetAlpha(flat, BlendFactor(r.dBlend));
  Fx::TileScrollFlat(static_cast<float>(r.dTilXSp), static_cast<float>(r.dTilYSp), r.dXdwpos, r.dYdwpos, flat,
                     CellOf(r), r);
}

template <int32_t Bits, Put put>
void ScreenTileBlended(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  if (const int32_t flat = Scene::EventFlat(n); Engine::s3DFlg != 0 && Has3DDevice() && flat != 0) {
    ScreenTileFlat(*r, flat, put == Put::AddScaled);
    return;
  }
  if (!TiledIntoWorkSprite(*r)) return;
  PutRect<Bits, put>(0, 0, BlendFactor(r->dBlend), Engine::workSprite, 0, 0, elDraw::screenWidth, elDraw::screenHeight);
}

}  // namespace

void ScreenTileWave(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr || !TiledIntoWorkSprite(*r)) return;
  Fx::WaveWrap(0, 0, r->dWaveWt, r->dWaveSz, static_cast<float>(r->dWaveSp), Engine::workSprite, ScreenCell(), *r,
               r->dWaveMd);
}

void ScreenTileJitter(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr || !TiledIntoWorkSprite(*r)) return;
  Fx::Jitter(0, 0, r->dGapSz, Engine::workSprite, ScreenCell());
}

void ScreenTileAlpha16(int32_t n) { ScreenTileBlended<16, Put::Alpha>(n); }
void ScreenTileAlpha32(int32_t n) { ScreenTileBlended<32, Put::Alpha>(n); }
void ScreenTileAddFactor16(int32_t n) { ScreenTileBlended<16, Put::AddScaled>(n); }
void ScreenTileAddFactor32(int32_t n) { ScreenTileBlended<32, Put::AddScaled>(n); }

// ---- Debug frame (37) and bitmap-font text (38).

namespace {

// COLORREFs.
constexpr uint32_t kOutline = 0xFFFFFF, kHitBox = 0x0000FF, kHotSpot = 0xFFFF00;

// The sprite's box in white, its hit box and hit circle in red, the cross through its hot spot in cyan,
// then its label in the system font: `drawText` as a format of `l0`, or else the event's number.
template <int32_t Bits>
void DebugFrame(int32_t n) {
  constexpr const elDraw::SoftPrimitives& L = elDraw::SoftPrimitivesOf(Bits);
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  if (L.lock() != 0) {
    // Clipped pixel by pixel; a shape whose corners leave int32 is left out.
    auto shape = [](auto draw, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t color) {
      if (FitsInt32(x1) && FitsInt32(y1) && FitsInt32(x2) && FitsInt32(y2))
        draw(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
             static_cast<int32_t>(y2), color, 1);
    };
    auto box = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t color) {
      shape(L.line, x1, y1, x2, y1, color);
      shape(L.line, x1, y2, x2, y2, color);
      shape(L.line, x1, y1, x1, y2, color);
      shape(L.line, x2, y1, x2, y2, color);
    };
    const int64_t right = int64_t{x} + r->dSXsiz - 1, bottom = int64_t{y} + r->dSYsiz - 1;
    const int64_t cx = int64_t{x} + r->centerX, cy = int64_t{y} + r->centerY, radius = r->cHitRan;
    box(x, y, right, bottom, kOutline);
    box(int64_t{x} + r->cHitX1, int64_t{y} + r->cHitY1, int64_t{x} + r->cHitX2, int64_t{y} + r->cHitY2, kHitBox);
    if (radius != 0) shape(L.ellipse, cx - radius, cy - radius, cx + radius, cy + radius, kHitBox);
    shape(L.line, cx, y, cx, bottom, kHotSpot);
    shape(L.line, x, cy, right, cy, kHotSpot);
    elDraw::UnlockTarget();
  }
  if (r->drawText[0] == 0) {
    Fx::DebugPrint(x, y, "%d", n);
    return;
  }
  r->drawText[11] = 0;
  char label[256];
  Fx::FormatDataText(label, r->drawText, r->l[0]);
  Fx::DebugPrintText(x, y, label);
}

}  // namespace

void DebugFrame16(int32_t n) { DebugFrame<16>(n); }
void DebugFrame32(int32_t n) { DebugFrame<32>(n); }

// The event's image is a font sheet of cellW x cellH glyphs, sheetCols to a row, from the space on.
void Text(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  r->drawText[11] = 0;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  char text[256];
  Fx::FormatDataText(text, r->drawText, r->l[0]);
  Fx::FontPrintText(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), slot, r->sheetCols, r->cellW, r->cellH, r->dGapSz,
                    text);
}

void Alpha16(int32_t n) { Composed<16, Put::Alpha>(n); }
void Alpha32(int32_t n) { Composed<32, Put::Alpha>(n); }
void Half16(int32_t n) { Composed<16, Put::Half>(n); }
void Half32(int32_t n) { Composed<32, Put::Half>(n); }
void AddFactor16(int32_t n) { Composed<16, Put::AddScaled>(n); }
void AddFactor32(int32_t n) { Composed<32, Put::AddScaled>(n); }
void Add16(int32_t n) { Composed<16, Put::Add>(n); }
void Add32(int32_t n) { Composed<32, Put::Add>(n); }
void ScaledHalf16(int32_t n) { Stretched<16, Put::Half, Blink::Always>(n); }
void ScaledHalf32(int32_t n) { Stretched<32, Put::Half, Blink::Always>(n); }
void ScaledAdd16(int32_t n) { Stretched<16, Put::Add, Blink::Always>(n); }
void ScaledAdd32(int32_t n) { Stretched<32, Put::Add, Blink::Always>(n); }
void ScaledAlpha16(int32_t n) { Stretched<16, Put::Alpha, Blink::Always>(n); }
void ScaledAlpha32(int32_t n) { Stretched<32, Put::Alpha, Blink::Always>(n); }
void ScaledAddFactor16(int32_t n) { Stretched<16, Put::AddScaled, Blink::Always>(n); }
void ScaledAddFactor32(int32_t n) { Stretched<32, Put::AddScaled, Blink::Always>(n); }
void Rotate16(int32_t n) { Rotated<16, Turn::Plain>(n); }
void Rotate32(int32_t n) { Rotated<32, Turn::Plain>(n); }
void RotateZoom16(int32_t n) { Rotated<16, Turn::Zoom>(n); }
void RotateZoom32(int32_t n) { Rotated<32, Turn::Zoom>(n); }
void RotateZoomAlpha16(int32_t n) { Rotated<16, Turn::ZoomAlpha>(n); }
void RotateZoomAlpha32(int32_t n) { Rotated<32, Turn::ZoomAlpha>(n); }
void RotateZoomAddFactor16(int32_t n) { Rotated<16, Turn::ZoomAdd>(n); }
void RotateZoomAddFactor32(int32_t n) { Rotated<32, Turn::ZoomAdd>(n); }
void NumberAlpha16(int32_t n) { Digits<16, Put::Alpha>(n); }
void NumberAlpha32(int32_t n) { Digits<32, Put::Alpha>(n); }
void NumberAddFactor16(int32_t n) { Digits<16, Put::AddScaled>(n); }
void NumberAddFactor32(int32_t n) { Digits<32, Put::AddScaled>(n); }

namespace {

struct Slot {
  int32_t type;
  DrawFn bits16;
  DrawFn bits32;
};

// The draw types the engine has; one handler serves both depths where only fast copies are used.
constexpr Slot kTypes[] = {
    {DrawType::Keyed, Keyed, Keyed},
    {DrawType::Opaque, Opaque, Opaque},
    {DrawType::ScaledKeyed, ScaledKeyed, ScaledKeyed},
    {DrawType::ScaledOpaque, ScaledOpaque, ScaledOpaque},
    {DrawType::Alpha, Alpha16, Alpha32},
    {DrawType::Half, Half16, Half32},
    {DrawType::Rotate, Rotate16, Rotate32},
    {DrawType::RotateZoom, RotateZoom16, RotateZoom32},
    {DrawType::Wave, Wave, Wave},
    {DrawType::TileScroll, TileScroll, TileScroll},
    {DrawType::Mosaic, Mosaic, Mosaic},
    {DrawType::Scanline, Scanline, Scanline},
    {DrawType::Jitter, Jitter, Jitter},
    {DrawType::Roll, Roll, Roll},
    {DrawType::KeyedBlinkA, KeyedBlinkA, KeyedBlinkA},
    {DrawType::KeyedBlinkB, KeyedBlinkB, KeyedBlinkB},
    {16, ScaledKeyed, ScaledKeyed},
    {DrawType::ScaledHalf, ScaledHalf16, ScaledHalf32},
    {DrawType::ScaledBlinkA, ScaledBlinkA, ScaledBlinkA},
    {DrawType::ScaledBlinkB, ScaledBlinkB, ScaledBlinkB},
    {DrawType::AddFactor, AddFactor16, AddFactor32},
    {DrawType::Add, Add16, Add32},
    {DrawType::Number, Number, Number},
    {DrawType::ScaledAdd, ScaledAdd16, ScaledAdd32},
    {DrawType::Wipe, Wipe, Wipe},
    {DrawType::ScreenTileWave, ScreenTileWave, ScreenTileWave},
    {DrawType::ScreenTileJitter, ScreenTileJitter, ScreenTileJitter},
    {DrawType::ScreenTileAlpha, ScreenTileAlpha16, ScreenTileAlpha32},
    {DrawType::ScreenTileAddFactor, ScreenTileAddFactor16, ScreenTileAddFactor32},
    {DrawType::RotateZoomAlpha, RotateZoomAlpha16, RotateZoomAlpha32},
    {DrawType::RotateZoomAddFactor, RotateZoomAddFactor16, RotateZoomAddFactor32},
    {DrawType::NumberAlpha, NumberAlpha16, NumberAlpha32},
    {DrawType::NumberAddFactor, NumberAddFactor16, NumberAddFactor32},
    {DrawType::ScaledAlpha, ScaledAlpha16, ScaledAlpha32},
    {DrawType::ScaledAddFactor, ScaledAddFactor16, ScaledAddFactor32},
    {DrawType::DebugFrame, DebugFrame16, DebugFrame32},
    {DrawType::Text, Text, Text},
    {39, Keyed, Keyed},
    {DrawType::None, Dispatch::NoOp, Dispatch::NoOp},
};

constexpr std::array<DrawFn, kDrawTypeCount> EmptyTable() {
  std::array<DrawFn, kDrawTypeCount> t{};
  for (DrawFn& f : t) f = Dispatch::NoOp;
  return t;
}

void Build(bool bits32) {
  DrawFnTable = EmptyTable();
  for (const Slot& s : kTypes) DrawFnTable[s.type] = bits32 ? s.bits32 : s.bits16;
  // The 3D draw types take their slots only while 3D drawing is on (render/flat_draw.h).
  if (Engine::s3DFlg != 0)
    for (const FlatType& t : FlatTypes()) DrawFnTable[t.slot] = t.draw;
}

}  // namespace

std::array<DrawFn, kDrawTypeCount> DrawFnTable = EmptyTable();

void BuildTable16() { Build(false); }
void BuildTable32() { Build(true); }

void Draw(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const uint32_t type = static_cast<uint32_t>(r->dDrawFn);
  if (type < static_cast<uint32_t>(kDrawTypeCount)) DrawFnTable[type](n);
}

}  // namespace ObjDraw
