// Layers: events that move themselves and then draw the sprites of the child range whose `dLayer`
// matches theirs, scrolled by the layer's position, optionally clipped, in index, depth or bottom-edge
// order. Also the clip routine that layers, tile maps, emitters and the drawing commands share.
#pragma once

#include <cstdint>

namespace ObjDraw {

// Clip rectangle := the rectangle given cut to the scene's view (and the 3D viewport with it when 3D
// drawing is on). An empty intersection is passed on as it is.
void SetClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Clip rectangle (and 3D viewport) back to the scene's view, as every handler leaves it.
void RestoreClip();

}  // namespace ObjDraw

namespace Layer {

void Update(int32_t n);         // kind 11: children in ascending index
void UpdateZSorted(int32_t n);  // kind 13: children by cZnpos, ties in index order
void UpdateYSorted(int32_t n);  // kind 14: children by bottom edge trunc(cYnpos) + cHitY2, ties in index order

}  // namespace Layer
