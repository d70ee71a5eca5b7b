#include "media/d3d/fill_modes.h"

#include <cmath>

#include "platform/raster.h"

namespace el4D {

namespace {

using platform::ScreenVertex;

// Up to three thin quads of one triangle, drawn in one call.
struct Pieces {
  ScreenVertex v[12];
  uint16_t i[18];
  int32_t quads = 0;

  // The quad a0, a1, b1, b0 (a from one end, b from the other), its two triangles wound clockwise.
  void add(const ScreenVertex& a0, const ScreenVertex& b0, const ScreenVertex& b1, const ScreenVertex& a1) {
    const int32_t k = quads++ * 4;
    v[k] = a0;
    v[k + 1] = b0;
    v[k + 2] = b1;
    v[k + 3] = a1;
    const float cross = (b0.x - a0.x) * (b1.y - a0.y) - (b1.x - a0.x) * (b0.y - a0.y);
    const uint16_t base = static_cast<uint16_t>(k);
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3}, reversed[6] = {0, 2, 1, 0, 3, 2};
    const uint16_t* o = cross > 0 ? order : reversed;
    for (int32_t n = 0; n < 6; ++n) i[(k / 4) * 6 + n] = static_cast<uint16_t>(base + o[n]);
  }
};

ScreenVertex moved(const ScreenVertex& p, float dx, float dy) {
  ScreenVertex q = p;
  q.x += dx;
  q.y += dy;
  return q;
}

// The edge a-b one pixel across: widened along y where it runs more across than down, else along x,
// so it covers one pixel per column (or row) from a up to b.
void edge(Pieces& p, const ScreenVertex& a, const ScreenVertex& b) {
  const bool across = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
  const float dx = across ? 0.0f : 0.5f, dy = across ? 0.5f : 0.0f;
  p.add(moved(a, -dx, -dy), moved(b, -dx, -dy), moved(b, dx, dy), moved(a, dx, dy));
}

// The one pixel whose centre lies within half a pixel of the corner.
void corner(Pieces& p, const ScreenVertex& c) {
  p.add(moved(c, -0.5f, -0.5f), moved(c, 0.5f, -0.5f), moved(c, 0.5f, 0.5f), moved(c, -0.5f, 0.5f));
}

}  // namespace

platform::SurfaceResult DrawFilled(platform::Surface& target, const platform::RasterState& state,
                                   const platform::Surface* texture, const ScreenVertex* vertices,
                                   int32_t vertexCount, const uint16_t* indices, int32_t indexCount, FillMode fill) {
  if (fill == FillMode::solid || vertices == nullptr || indices == nullptr)
    return platform::drawTriangles(target, state, texture, vertices, vertexCount, indices, indexCount);
  platform::SurfaceResult result = platform::SurfaceResult::ok;
  for (int32_t t = 0; t + 2 < indexCount; t += 3) {
    if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount) continue;
    ScreenVertex a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
    // Only the triangles the solid fill would draw: clockwise, of some area.
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(area > 0)) continue;
    if (state.shade == platform::ShadeMode::flat) {
      b.diffuse = c.diffuse = a.diffuse;
      b.specular = c.specular = a.specular;
    }
    Pieces p;
    if (fill == FillMode::wireframe) {
      edge(p, a, b);
      edge(p, b, c);
      edge(p, c, a);
    } else {
      corner(p, a);
      corner(p, b);
      corner(p, c);
    }
    result = platform::drawTriangles(target, state, texture, p.v, p.quads * 4, p.i, p.quads * 6);
    if (result != platform::SurfaceResult::ok) return result;
  }
  return result;
}

}  // namespace el4D
