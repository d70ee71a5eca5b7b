// Fast copies: plain sprite drawing with the sprite's colour key or opaque, into the draw target or into
// another sprite, the row effects built from one-row keyed copies, the stretch copy, the copy back from
// the draw target, and the restore of lost surfaces (presentation is the display's Present).
//
// All copies clip against clipRect first (also when the destination is a sprite); what is left must then
// lie wholly inside both surfaces or nothing is drawn.
#pragma once

#include <cstdint>

namespace elDraw {

void BltKeyed(int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
void BltOpaque(int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
void BltKeyedToObject(int32_t destSlot, int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                      int32_t sy2);
void BltOpaqueToObject(int32_t destSlot, int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                       int32_t sy2);
void BltRowMosaic(int32_t x, int32_t y, int32_t count, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2);
void BltScanlines(int32_t x, int32_t y, int32_t step, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2);
void BltRowJitter(int32_t x, int32_t y, int32_t amount, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                  int32_t sy2);
void BltStretch(int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                int32_t width, int32_t height);
// What a stretch of the cell into the top-left corner of scratchSlot's sprite (width x height, which must
// fit it and succeed there), then a clipped copy of that corner to (x, y) with the scratch sprite's key
// (keyed) or without, puts on the draw target, done in one pass; the scratch sprite is left as it is.
void BltStretchThrough(int32_t scratchSlot, int32_t x, int32_t y, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                       int32_t sy2, int32_t width, int32_t height, bool keyed);
void CopyTargetToObject(int32_t slot, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Brings back lost surfaces: the draw target, the device's own buffers, the work sprites, and every
// named sprite, whose picture is reloaded in place with its own colour key.
void RestoreSurfaces();

// What the restore needs from the 3D device, set at start-up by its owner; may stay null.
struct RestoreHooks {
  void (*restoreDevice)() = nullptr;  // Z buffer and the vertex buffers of the flats in use
};
extern RestoreHooks restoreHooks;

}  // namespace elDraw
