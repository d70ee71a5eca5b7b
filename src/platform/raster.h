// The 3D device's pixel side: a software rasteriser of screen-space triangles, textured and coloured,
// drawing straight into a surface (the back buffer, 5-6-5 or X8R8G8B8). It draws exactly what the
// engine's flats ask of a device and nothing more general:
//
// - Coverage: pixel centres lie at whole coordinates. Vertices are snapped to 1/256 pixel and covered
//   pixels found with exact 64-bit edge functions under the top-left rule, so a quad from (X, Y) to
//   (X + W, Y + H) covers exactly columns X..X+W-1 and rows Y..Y+H-1, and triangles that share an edge
//   never cover a pixel twice nor leave one out.
// - Culling: triangles that run counter-clockwise on the screen (y grows downward) are dropped, as are
//   those of zero area. Every z is 0 and the depth test passes it, so the order of the draws alone
//   decides what is seen: no depth is stored.
// - Scissor: the viewport intersected with the target. No pixel outside it is read or written.
// - Untrusted vertices: a triangle with a coordinate that is not finite, an rhw that is not above 0 or a
//   texture coordinate that is not finite, or that repeats its texture more than kMaxTextureRepeat
//   times, draws nothing. Coordinates beyond a guard band around the target are clipped to it before
//   snapping, so any finite position is drawn in bounded time.
// - Texturing: u and v interpolate perspective-correct (affine when the three rhw are equal, as on
//   every sprite quad), wrap around, and sample texel centres at (k + 0.5) / size, by point or bilinear
//   filtering; the filter is the minification one when a pixel spans more than one texel, else the
//   magnification one. Textures may have any size up to kMaxTextureSide and any format of 16 or 32
//   bits whose channels have at most 8 bits (A1R5G5B5, A8R8G8B8, or a display format read as opaque).
// - Colour: texel times diffuse per channel; alpha texel times diffuse or the texel's alone; no texture
//   reads as white. Then dest = src * srcFactor + dest * destFactor per colour channel, each result
//   clamped to 255. All of it in 8-bit integers, each product or sum rounded once to the nearest
//   (a field of n bits reads as round(v * 255 / (2^n - 1)) and is written as the top n bits of the
//   result, through the surface's argbToPixel and pixelToArgb). No dithering. A 32-bit target gets 0
//   in its top byte.
// - A draw is finished when the call returns, so 2D blits, locks and 3D draws keep their call order.
//
// The device is driven from one thread, as the engine is.
#pragma once

#include <cstdint>

#include "platform/raster_state.h"
#include "platform/surface.h"

namespace platform {

// Whether the device can draw with a texture of this size and format.
bool textureUsable(int32_t width, int32_t height, const PixelFormat& format);

// Whether the device can draw into a target of this format (16 or 32 bits, channels of at most 8 bits).
bool targetUsable(const PixelFormat& format);

// Draws the triangle list indices[0..2], [3..5], ... over vertices into target. An index outside the
// vertices drops its triangle; a trailing partial triangle is ignored. texture may be null.
// busy: the target or the texture is locked or has text in progress; lost: either is lost;
// wrongFormat: the target or the texture cannot be drawn (targetUsable, textureUsable). Nothing is
// drawn unless the result is ok.
SurfaceResult drawTriangles(Surface& target, const RasterState& state, const Surface* texture,
                            const ScreenVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                            int32_t indexCount);

}  // namespace platform
