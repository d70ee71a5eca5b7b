// The device's wireframe and point fill. The rasteriser fills triangles only, so each triangle that
// faces the viewer (clockwise on the screen, as the solid fill takes them) is drawn as its three edges,
// one pixel wide, or as its three corners, one pixel each, all of them thin quads the rasteriser fills.
// Under flat shading every edge and corner takes the colour of its triangle's first vertex.
#pragma once

#include <cstdint>

#include "media/d3d/device_state.h"

namespace el4D {

// The triangle list indices[0..2], [3..5], ... over vertices, filled as `fill` says. An index outside
// the vertices drops its triangle. The result is the rasteriser's (platform/raster.h).
platform::SurfaceResult DrawFilled(platform::Surface& target, const platform::RasterState& state,
                                   const platform::Surface* texture, const platform::ScreenVertex* vertices,
                                   int32_t vertexCount, const uint16_t* indices, int32_t indexCount, FillMode fill);

}  // namespace el4D
