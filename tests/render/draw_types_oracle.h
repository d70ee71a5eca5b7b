// The composed blends and the stretched forms of the draw types as they were before they learned to
// blend in place and to stretch straight onto the target: every cell through the work sprite. Kept
// whole as the oracle the draw-type tests hold today's handlers to.
#pragma once

#include <cstdint>

#include "core/event_table.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/scene_tables.h"
#include "media/draw/blit_fast.h"
#include "media/draw/blit_soft.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "render/render_state.h"

namespace oracle::composed {

using Num::FitsInt32;
using ObjDraw::BlendFactor;
using ObjDraw::DrawPos;

// The two sprites of an event's image: the blit sprite for fast copies, the software sprite (system
// memory) for the software blitters. 0 when the image is not one the scene loaded.
inline int32_t BlitSprite(const ObjectRecord& r) { return Scene::ImageSprite(r.dBMPID); }
inline int32_t SoftSprite(const ObjectRecord& r) { return Scene::ImageSecondSprite(r.dBMPID); }

// The scratch sprite, or null when there is none.
inline platform::Surface* WorkSurface() {
  return Engine::workSprite != 0 ? elDraw::ObjectSurface(Engine::workSprite) : nullptr;
}

// Whether (x1, y1)-(x2, y2) is a rectangle of at least one pixel lying wholly inside the surface.
inline bool NonEmptyInside(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2 && x2 <= s.width() && y2 <= s.height();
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

inline bool BlinkShows(Blink b) {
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
// one fast copy, the cell is blended into it there, and the square goes back by another.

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
  {
    elDraw::TargetScope into(work);
    elDraw::BltStretch(0, 0, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2, r->dSXsiz, r->dSYsiz);
  }
  const int64_t halfW = (static_cast<int64_t>(r->dSXsiz) - r->cellW) >> 1;
  const int64_t halfH = (static_cast<int64_t>(r->dSYsiz) - r->cellH) >> 1;
  const int32_t x = DrawPos(r->dXdwpos - static_cast<float>(halfW));
  const int32_t y = DrawPos(r->dYdwpos - static_cast<float>(halfH));
  PutRect<Bits, put>(x, y, BlendFactor(r->dBlend), Engine::workSprite, 0, 0, r->dSXsiz, r->dSYsiz);
}


}  // namespace oracle::composed
