// The state every 2D drawing reads: the draw target and the back buffer's size and format, the clip
// rectangle, the pixel-format tables of the software drawing code and the rotation sine table. The
// display (media/draw/display.h) sets them up; the copies, the blitters and the sprites read them.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace elDraw {

inline platform::Surface* drawTarget = nullptr;  // the back buffer, or a sprite for the time of one call

// Draws into another surface for the time of a scope: the draw target it found is put back when the
// scope ends, on every path out of it.
class TargetScope {
 public:
  explicit TargetScope(platform::Surface* target) : saved_(drawTarget) { drawTarget = target; }
  ~TargetScope() { drawTarget = saved_; }
  TargetScope(const TargetScope&) = delete;
  TargetScope& operator=(const TargetScope&) = delete;

 private:
  platform::Surface* saved_;
};

inline int32_t screenWidth = 0;                  // back buffer size: the game size
inline int32_t screenHeight = 0;
inline platform::PixelFormat screenFormat{};     // the back buffer's format (5-6-5 or X8R8G8B8)
inline platform::Rect presentSource{};           // part of the back buffer that is shown
inline platform::Rect presentRect{};             // where it is shown in the window's drawable area
inline platform::Rect clipRect{};                // software clip rectangle (right and bottom exclusive)
inline int32_t has3DDevice = 0;                  // 1: the software 3D device is there
inline int32_t stretchCaps = 0;                  // 1: stretch copies go through the surface stretch

inline uint32_t channelMax[3] = {};     // red, green, blue maximum of the back buffer's format
inline uint16_t channelShift[3] = {};   // red, green, blue bit position
inline uint16_t rgb555Shift[3] = {};    // where a 5-bit channel value is written
inline uint32_t halfMask16 = 0;         // every channel's maximum >> 1 at its position
inline uint32_t halfMask32 = 0;         // halfMask16 | halfMask16 << 16
inline uint32_t fullColorMask = 0;      // white in the screen format

inline int32_t fallbackBpp1 = 0;  // depths to try when the asked one is refused (0: none); the
inline int32_t fallbackBpp2 = 0;  // window never changes the display mode, so they stay unused

// Entry i = sin(i degrees) x 360, truncated toward zero, i = 0..449 (cosine of a = entry a + 90).
inline int32_t RotationSineTable[450] = {};

}  // namespace elDraw
