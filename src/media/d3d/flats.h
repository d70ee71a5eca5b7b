// Flats: the unit of all 3D drawing, one screen-space quad of four vertices with its colour, alpha and
// optional texture, kept in el4D::FlatTable (media/d3d/device_state.h). The engine start-up makes one
// untextured flat for the screen fade, a scene load one textured flat per 3D event; the draw types,
// tile maps and effects place, colour and draw them every frame.
//
// Corners: vertex 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right, drawn as the triangles
// 0, 1, 2 and 1, 3, 2. Operations that take four corners take them top-left, top-right, bottom-left,
// bottom-right (vertices 1, 3, 0, 2); SetRhw takes them in vertex order. A flat id outside the table,
// the camera record (0) or a slot not in use changes nothing and draws nothing. Each diffuse channel
// is trunc(value * 255) held to 0..255.
#pragma once

#include <cstdint>

#include "media/d3d/device_state.h"

namespace el4D {

// A made flat needs its buffers: 1 made (or there already), 0 not.
int32_t CreateVertexBuffer(int32_t flat);

namespace Flat {

// The first free slot from 1 up, made: white, opaque, texture coordinates 0..1, no texture. The flat
// id, or 0 after "too many objects".
int32_t Create();
// As Create, with the texture sprite, its surface size as the flat's size, and texture coordinates
// 0.01..0.99. A texture slot outside the sprite table gives a flat that draws nothing.
int32_t Load(int32_t textureSlot);
// Every field back to a free slot's (never the camera record's).
void Release(int32_t flat);

// Nesting lock of the vertices: only the first locks. 1 locked (or already), 0 when the slot is not a
// flat (the count goes back).
int32_t Lock(int32_t flat, uint32_t flags);
void Unlock(int32_t flat);

void ResetMatrix(int32_t flat);
// world := world x diag(scaleX, scaleY, scaleZ, 1).
void ApplyScale(int32_t flat);

// Corners top-left, top-right, bottom-left, bottom-right.
void SetPositions(int32_t flat, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
// The quad at the flat's place the size of the rectangle, with texture coordinates
// (x + 0.5) / (W + 0.5) of the texture's surface size W (rows likewise).
void SetSourceRect(int32_t flat, float x1, float y1, float x2, float y2);
void SetAlpha(int32_t flat, float alpha);
void SetColor(int32_t flat, float r, float g, float b);
// (u, v) of the corners top-left, top-right, bottom-left, bottom-right.
void SetUVs(int32_t flat, float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);
// rhw of vertices 0 to 3.
void SetRhw(int32_t flat, float r0, float r1, float r2, float r3);

// The size of the picture loaded into a flat's texture, which its source rectangles address: false
// when the id is not a flat in use with a texture sprite that holds a surface.
bool TexturePicture(int32_t flat, int32_t& width, int32_t& height);

// Draws the flat with the device's render states, its texture set when it is not the last one set.
void Draw(int32_t flat);
// SetBlendMode(mode), Draw, then blending off.
void DrawBlended(int32_t flat, int32_t mode);

// The textured quad at (x, y) the size of the source rectangle (or width x height, or that turned by
// angle radians about its centre, clockwise on the screen), texture coordinates (s + 0.5) / (I + 0.5)
// of the picture size I loaded into the texture; then drawn.
void Put(float x, float y, int32_t flat, float sx1, float sy1, float sx2, float sy2);
void PutScaled(float x, float y, int32_t flat, float sx1, float sy1, float sx2, float sy2, float width, float height);
void PutRotated(float x, float y, float angle, int32_t flat, float sx1, float sy1, float sx2, float sy2, float width,
                float height);

}  // namespace Flat

}  // namespace el4D
