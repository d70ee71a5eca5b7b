// The 3D device's vocabulary: the vertices it draws and the render states it draws them with (see
// platform/raster.h for what the rasteriser makes of them).
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace platform {

// A pre-transformed vertex, as the engine's flats store it: position in pixels, z (unused: always 0),
// reciprocal w, diffuse ARGB, specular ARGB (unused), texture coordinates.
struct ScreenVertex {
  float x = 0, y = 0, z = 0, rhw = 1;
  uint32_t diffuse = 0xFFFFFFFF;
  uint32_t specular = 0;
  float u = 0, v = 0;
};
static_assert(sizeof(ScreenVertex) == 32);

enum class BlendFactor : uint8_t { zero, one, srcAlpha, invSrcAlpha, destColor, invDestColor };
inline constexpr int kBlendFactorCount = 6;

enum class TextureFilter : uint8_t { point, linear };

// Where the drawn alpha comes from: the texel's alone, or texel times diffuse.
enum class AlphaSource : uint8_t { texture, modulate };

// Gouraud interpolates the three diffuse colours (in screen space); flat takes the first vertex's.
enum class ShadeMode : uint8_t { gouraud, flat };

struct RasterState {
  Rect viewport{0, 0, Surface::kMaxSide, Surface::kMaxSide};
  bool blend = false;  // off: the source replaces the destination
  BlendFactor srcBlend = BlendFactor::one;
  BlendFactor destBlend = BlendFactor::zero;
  TextureFilter minFilter = TextureFilter::linear;
  TextureFilter magFilter = TextureFilter::linear;
  AlphaSource alphaSource = AlphaSource::modulate;
  ShadeMode shade = ShadeMode::gouraud;
};

// The device's texture limits: any size from 1 x 1 to this, neither powers of two nor squares needed.
inline constexpr int32_t kMaxTextureSide = 2048;
// Texture coordinates may run this many times around the texture within one triangle.
inline constexpr double kMaxTextureRepeat = 32768.0;

}  // namespace platform
