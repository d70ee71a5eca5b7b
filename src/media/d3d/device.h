// The 3D device: its set-up on the back buffer and release, clearing, scenes, and the small setters
// (viewport, transforms, blend mode, filters, shading, alpha source, clear colour, ambient light)
// through which the engine's 3D draw types, layers, tile maps, effects and frame loop talk to it. The
// device is our own rasteriser (platform/raster.h): a software device that draws every primitive at
// once into the back buffer, so 2D and 3D drawing keep their call order.
#pragma once

#include <cstdint>

#include "media/d3d/device_state.h"

namespace el4D {

// BlendMode, the argument of SetBlendMode.
inline constexpr int32_t kBlendNone = 1;
inline constexpr int32_t kBlendAlpha = 2;     // source alpha, inverse source alpha
inline constexpr int32_t kBlendAdd = 3;       // source alpha, one
inline constexpr int32_t kBlendDarken = 4;    // zero, inverse source alpha
inline constexpr int32_t kBlendNegative = 5;  // inverse destination colour, zero
inline constexpr int32_t kBlendMultiply = 6;  // destination colour, source alpha

// The device's texture formats, in the order it lists them (16 bits and up, as the engine keeps them).
inline constexpr platform::PixelFormat kDeviceTextureFormats[] = {
    platform::kFormatA1R5G5B5,
    platform::makePixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),  // A4R4G4B4
    platform::kFormat565,
    platform::kFormatA8R8G8B8,
    platform::kFormatX8R8G8B8,
};

// Sets the device up on elDraw::drawTarget: 1, or 0 after the failure's message (no back buffer).
int32_t Init();
// Releases every flat in use and the device.
void Release();

// The texture format for a display of displayBpp bits among formats (in the device's order): one with
// alpha of that width whose alpha is not 4 bits, else one with alpha of that width, else one with
// alpha. -1 when none has alpha.
int32_t ChooseTextureFormat(const platform::PixelFormat* formats, int32_t count, int32_t displayBpp);

// A scene brackets the drawing of a frame; it opens when the device exists and the back buffer is
// not locked.
bool BeginScene();
void EndScene();

// The viewport (its part of the back buffer) to the clear colour.
void Clear();
// clearColor := 0xFF000000 + trunc(r * 255) * 65536 + trunc(g * 255) * 256 + trunc(b * 255).
void SetClearColor(float r, float g, float b);
// The viewport at (x1, y1), (x2 - x1) x (y2 - y1): every draw is cut to it.
void SetViewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SetProjection(float nearZ, float farZ, float aspect, float fov);
// The view transform := the camera record's world matrix (flat slot 0), which goes back to identity.
void SetView();
void SetAmbient(float r, float g, float b);
// 1 point, 2 linear, other values leave the filter; mag -1 means the same as min.
void SetTextureFilter(int32_t minFilter, int32_t magFilter);
// 1 Gouraud, 2 flat, 3 flat wireframe, 4 flat points.
void SetShadeMode(int32_t mode);
// The factor pair of the BlendMode, enabled as far as the device can blend with it; 1 turns blending
// off and keeps the factors; other values change nothing.
void SetBlendMode(int32_t mode);
// The three blend states at once, as the 3D draw types set them.
void SetBlendStates(int32_t enable, platform::BlendFactor src, platform::BlendFactor dest);
// 1: the texture's alpha alone; other values: texture alpha times diffuse alpha.
void SetAlphaSource(int32_t mode);
void DisableFog();

// out := a x b; returns out.
Matrix* MultiplyMatrix(Matrix* out, const Matrix& a, const Matrix& b);

}  // namespace el4D
