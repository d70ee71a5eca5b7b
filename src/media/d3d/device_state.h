// The 3D device's state: what el4D::Init found and chose, the render states every draw uses, the
// transforms it keeps, and the table of flats (the screen-space quads it draws). The device is our own
// rasteriser (platform/raster.h) drawing into the back buffer; the device module (media/d3d/device.h)
// sets it up and changes it, the flats (media/d3d/flats.h) and textures (media/d3d/textures.h) read it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/raster_state.h"
#include "platform/surface.h"

namespace el4D {

// deviceFlags bits.
inline constexpr uint16_t kDeviceChosen = 1;
inline constexpr uint16_t kDeviceHardware = 2;   // rasterises in hardware (ours never does)
inline constexpr uint16_t kDeviceTransform = 4;  // transforms and lights in hardware
// textureCaps bits.
inline constexpr uint16_t kTexturePowerOfTwo = 1;
inline constexpr uint16_t kTextureSquare = 2;

inline constexpr int32_t kTextureFormatSlots = 16;

// 4 x 4, row-major, row vectors.
struct Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

enum class FillMode : uint8_t { solid, wireframe, points };

struct Device {
  bool ready = false;  // the device exists (null device: 3D is off)
  uint16_t deviceSelectFlags = 0;
  uint16_t deviceFlags = 0;
  uint16_t textureCaps = 0;
  uint32_t textureMinWidth = 0, textureMinHeight = 0, textureMaxWidth = 0, textureMaxHeight = 0;
  // The device can blend with the factor pair of BlendMode 2 to 6.
  int32_t canAlpha = 0, canAdd = 0, canDarken = 0, canNegative = 0, canMultiply = 0;
  platform::PixelFormat textureFormats[kTextureFormatSlots] = {};
  int32_t textureFormatCount = 0;
  int32_t textureFormatIndex = -1;
  int32_t useTextureFormat = 0;
  int32_t textureManage = 0;
  uint32_t clearColor = 0;  // ARGB
  uint32_t keyColor = 0;    // in the chosen texture format
  int32_t lastTexture = 0;  // sprite slot last given as texture; 0xFFFF makes the next flat set it again
  int32_t viewportRect[4] = {};
  uint32_t ambient = 0;
  bool fogEnabled = false;
  FillMode fill = FillMode::solid;
  Matrix projection, view;
  platform::RasterState raster;  // blend, filters, alpha source, shading and the viewport of every draw
};
inline Device device;

// Vertex formats of FlatSlot.fvf. Every flat made is kFvfScreen: position with rhw, diffuse, specular
// and one pair of texture coordinates (platform::ScreenVertex); the two others are only accepted.
inline constexpr int32_t kFvfVertex = 0x112;
inline constexpr int32_t kFvfLitVertex = 0x1E2;
inline constexpr int32_t kFvfScreen = 0x1C4;
inline constexpr int32_t kFvfCamera = 0x10000;  // slot 0 from el4D::Init on

inline constexpr int32_t kFlatSlots = 4096;
inline constexpr int32_t kFlatVertices = 4;  // 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right
inline constexpr int32_t kFlatIndices = 6;   // 0, 1, 2 and 1, 3, 2

// One flat: a quad of four screen-space vertices with its colour, alpha and texture. A slot with fvf
// 0 is free; 0 < fvf < 0xFFFF is in use. A released slot is FlatSlot{}.
struct FlatSlot {
  int32_t fvf = 0;
  bool vertexBuffer = false;  // the vertices and indices below are made
  std::array<platform::ScreenVertex, kFlatVertices> vertices{};
  std::array<uint16_t, kFlatIndices> indices{};
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  Matrix world;  // used only for the camera record
  float scaleX = 1, scaleY = 1, scaleZ = 1;
  int32_t texture = -1;    // sprite slot, -1 none
  int32_t lockCount = -1;  // nesting of Flat::Lock, -1 unlocked
  float x = 0, y = 0, width = 0, height = 0;  // the quad as last placed
  float red[4] = {}, green[4] = {}, blue[4] = {}, alpha[4] = {};  // by vertex
  float uv[8] = {};  // u of vertices 0 to 3, then v of vertices 0 to 3
};

inline std::array<FlatSlot, kFlatSlots> FlatTable;

}  // namespace el4D
