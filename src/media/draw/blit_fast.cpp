#include "media/draw/blit_fast.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/random.h"
#include "media/draw/draw_state.h"
#include "media/draw/sprites.h"

namespace elDraw {

RestoreHooks restoreHooks;

namespace {

bool fitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

void afterCopy(platform::SurfaceResult r) {
  if (r == platform::SurfaceResult::lost) RestoreSurfaces();
}

// A copy's destination point and source rectangle cut by the clip rectangle, 64-bit throughout (row
// effects and scripts pass positions far off screen): false when nothing is left, or when what is left
// is out of int32 range and so cannot lie inside a surface.
bool clipCopy(int64_t x, int64_t y, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2, int32_t& outX, int32_t& outY,
              platform::Rect& from) {
  const platform::Rect& clip = clipRect;
  if (x + (sx2 - sx1) > clip.right) sx2 = sx1 + (clip.right - x);
  if (y + (sy2 - sy1) > clip.bottom) sy2 = sy1 + (clip.bottom - y);
  if (x < clip.left) {
    sx1 += clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    sy1 += clip.top - y;
    y = clip.top;
  }
  if (sx2 < sx1 || sy2 < sy1) return false;
  if (!fitsInt32(x) || !fitsInt32(y) || !fitsInt32(sx1) || !fitsInt32(sy1) || !fitsInt32(sx2) || !fitsInt32(sy2))
    return false;
  outX = static_cast<int32_t>(x);
  outY = static_cast<int32_t>(y);
  from = platform::Rect{static_cast<int32_t>(sx1), static_cast<int32_t>(sy1), static_cast<int32_t>(sx2),
                        static_cast<int32_t>(sy2)};
  return true;
}

// The clipped fast copy.
void clippedCopy(platform::Surface* dst, int64_t x, int64_t y, int32_t slot, int64_t sx1, int64_t sy1, int64_t sx2,
                 int64_t sy2, platform::CopyKey key) {
  platform::Surface* src = ObjectSurface(slot);
  if (dst == nullptr || src == nullptr) return;
  int32_t at = 0, down = 0;
  platform::Rect r;
  if (!clipCopy(x, y, sx1, sy1, sx2, sy2, at, down, r)) return;
  afterCopy(platform::copy(*dst, at, down, *src, r, key));
}

void keyedRow(int64_t x, int64_t y, int32_t slot, int32_t sx1, int64_t row, int32_t sx2) {
  clippedCopy(drawTarget, x, y, slot, sx1, row, sx2, row + 1, platform::CopyKey::source);
}

int64_t nextRandom() { return Random::Next(); }

}  // namespace

void BltKeyed(int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  clippedCopy(drawTarget, x, y, slot, sx1, sy1, sx2, sy2, platform::CopyKey::source);
}

void BltOpaque(int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  clippedCopy(drawTarget, x, y, slot, sx1, sy1, sx2, sy2, platform::CopyKey::none);
}

void BltKeyedToObject(int32_t destSlot, int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                      int32_t sy2) {
  clippedCopy(ObjectSurface(destSlot), x, y, slot, sx1, sy1, sx2, sy2, platform::CopyKey::source);
}

void BltOpaqueToObject(int32_t destSlot, int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                       int32_t sy2) {
  clippedCopy(ObjectSurface(destSlot), x, y, slot, sx1, sy1, sx2, sy2, platform::CopyKey::none);
}

// The row effects walk only rows that exist in the source sprite: no other row can be drawn, and a
// rectangle from a script may span two thousand million rows. Within the sprite every row is walked
// (and takes its random number) exactly as the effect defines.
int64_t sourceRowsEnd(int32_t slot, int32_t sy2) {
  const platform::Surface* src = ObjectSurface(slot);
  return src == nullptr ? 0 : std::min<int64_t>(sy2, src->height());
}

void BltRowMosaic(int32_t x, int32_t y, int32_t count, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2) {
  // The one caller never passes a count below 1; such a count draws nothing rather than looping forever.
  if (count < 1) return;
  const int64_t end = sourceRowsEnd(slot, sy2);
  int64_t row = sy1;
  if (row < 0) row += (-row + count - 1) / count * count;  // first group row inside the sprite
  for (; row < end; row += count) {
    const int64_t at = static_cast<int64_t>(y) + (row - sy1);
    if (at >= clipRect.bottom) break;  // this and every later group lie below the clip rectangle
    for (int64_t i = 0; i < count && at + i < clipRect.bottom; ++i) keyedRow(x, at + i, slot, sx1, row, sx2);
  }
}

void BltScanlines(int32_t x, int32_t y, int32_t step, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2) {
  const int64_t end = sourceRowsEnd(slot, sy2);
  if (step > 0) {
    int64_t r = static_cast<int64_t>(sy1) + step;
    if (r < 0) r += (-r + step - 1) / step * step;
    for (; r < end; r += step) keyedRow(x, static_cast<int64_t>(y) + (r - sy1), slot, sx1, r, sx2);
  } else if (step < 0) {
    const int64_t spread = -static_cast<int64_t>(step);
    const int64_t first = std::max<int64_t>(sy1, 0);
    for (int64_t r = first + 1 + nextRandom() % spread; r < end; r += 1 + nextRandom() % spread)
      keyedRow(x, static_cast<int64_t>(y) + (r - sy1), slot, sx1, r, sx2);
  }
}

void BltRowJitter(int32_t x, int32_t y, int32_t amount, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2) {
  if (amount <= 0) {
    BltKeyed(x, y, slot, sx1, sy1, sx2, sy2);
    return;
  }
  const int64_t span = 2 * static_cast<int64_t>(amount);
  const int64_t end = sourceRowsEnd(slot, sy2);
  for (int64_t r = std::max<int64_t>(sy1, 0); r < end; ++r)
    keyedRow(static_cast<int64_t>(x) + nextRandom() % span - amount, static_cast<int64_t>(y) + (r - sy1), slot, sx1, r,
             sx2);
}

void BltStretch(int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                int32_t width, int32_t height) {
  platform::Surface* src = ObjectSurface(slot);
  if (src == nullptr || drawTarget == nullptr) return;
  const platform::Rect from{sx1, sy1, sx2, sy2};
  if (stretchCaps != 0) {
    // No clip rectangle here: a destination that leaves the draw target is refused whole.
    const int64_t right = static_cast<int64_t>(x) + width, bottom = static_cast<int64_t>(y) + height;
    if (!fitsInt32(right) || !fitsInt32(bottom)) return;
    afterCopy(platform::stretch(*drawTarget, platform::Rect{x, y, static_cast<int32_t>(right),
                                                            static_cast<int32_t>(bottom)},
                                *src, from));
    return;
  }
  // Without a stretching copy: stretch into the top-left corner of the Buffer work sprite, then copy
  // that clipped.
  platform::Surface* buffer = ObjectSurface(0);
  if (buffer == nullptr) return;
  platform::stretch(*buffer, platform::Rect{0, 0, width, height}, *src, from);
  BltOpaque(x, y, 0, 0, 0, width, height);
}

void BltStretchThrough(int32_t scratchSlot, int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                       int32_t sy2, int32_t width, int32_t height, bool keyed) {
  platform::Surface* src = ObjectSurface(slot);
  const platform::Surface* scratch = ObjectSurface(scratchSlot);
  if (src == nullptr || scratch == nullptr || drawTarget == nullptr) return;
  // The copy's clipping, as clippedCopy does it for the corner of the scratch sprite.
  int32_t at = 0, down = 0;
  platform::Rect part;
  if (!clipCopy(x, y, 0, 0, width, height, at, down, part)) return;
  const bool withKey = keyed && scratch->hasColorKey();
  afterCopy(platform::copyStretched(*drawTarget, at, down, *src, platform::Rect{sx1, sy1, sx2, sy2}, width, height,
                                    part, withKey, scratch->colorKey()));
}

void CopyTargetToObject(int32_t slot, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  platform::Surface* dst = ObjectSurface(slot);
  if (dst == nullptr || drawTarget == nullptr) return;
  const platform::Rect& clip = clipRect;
  if (x1 > clip.right || x2 < clip.left || y1 > clip.bottom || y2 < clip.top) return;
  // A rectangle starting left of or above the clip rectangle lands that far into the sprite; 64-bit,
  // since x1 may lie anywhere.
  int64_t dx = 0, dy = 0;
  platform::Rect from{x1, y1, x2, y2};
  if (x1 < clip.left) {
    dx = static_cast<int64_t>(clip.left) - x1;
    from.left = clip.left;
  }
  if (y1 < clip.top) {
    dy = static_cast<int64_t>(clip.top) - y1;
    from.top = clip.top;
  }
  if (from.right > clip.right) from.right = clip.right;
  if (from.bottom > clip.bottom) from.bottom = clip.bottom;
  if (!fitsInt32(dx) || !fitsInt32(dy)) return;
  afterCopy(platform::copy(*dst, static_cast<int32_t>(dx), static_cast<int32_t>(dy), *drawTarget, from));
}

void RestoreSurfaces() {
  if (drawTarget != nullptr && drawTarget->isLost()) drawTarget->restore();
  if (restoreHooks.restoreDevice != nullptr) restoreHooks.restoreDevice();
  for (int slot = 0; slot < kWorkSprites; ++slot) {
    platform::Surface* s = ObjectSurface(slot);
    if (s != nullptr && s->isLost()) s->restore();
  }
  const int32_t savedKey = loadColorKey;
  for (int slot = kWorkSprites; slot < kSpriteSlots; ++slot) {
    SpriteSlot& entry = SpriteTable[slot];
    if (entry.name[0] == '\0' || entry.surface == nullptr || !entry.surface->isLost()) continue;
    entry.surface->restore();
    if (std::strcmp(entry.name, "*") == 0) continue;
    // The reload releases the slot's surface and rewrites its name: work from a copy.
    char name[sizeof entry.name];
    std::memcpy(name, entry.name, sizeof name);
    name[sizeof name - 1] = '\0';
    loadColorKey = entry.colorKey;
    SwapObject(name, slot, entry.reloadKind);
  }
  loadColorKey = savedKey;
}

}  // namespace elDraw
