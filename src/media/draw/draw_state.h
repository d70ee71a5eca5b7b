// The state every 2D drawing reads: the draw target and the back buffer's size and format, the clip
// rectangle, the pixel-format tables of the software drawing code, the depth, and the rotation sine
// table. The display (media/draw/display.h) sets them up; the copies, the blitters and the sprites
// read them.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace elDraw {

struct DrawState {
  platform::Surface* drawTarget = nullptr;  // the back buffer, or a sprite for the time of one call
  int32_t screenWidth = 0;                  // back buffer size: the game size
  int32_t screenHeight = 0;
  platform::PixelFormat screenFormat{};     // the back buffer's format (5-6-5 or X8R8G8B8)
  platform::Rect presentSource{};           // part of the back buffer that is shown
  platform::Rect presentRect{};             // where it is shown in the window's drawable area
  platform::Rect clipRect{};                // software clip rectangle (right and bottom exclusive)
  int32_t has3DDevice = 0;                  // 1: the 3D device started on the back buffer
  int32_t stretchCaps = 0;                  // 1: stretch copies go through the surface stretch

  uint32_t channelMax[3] = {};     // red, green, blue maximum of the back buffer's format
  uint16_t channelShift[3] = {};   // red, green, blue bit position
  uint16_t rgb555Shift[3] = {};    // where a 5-bit channel value is written
  uint32_t halfMask16 = 0;         // every channel's maximum >> 1 at its position
  uint32_t halfMask32 = 0;         // halfMask16 | halfMask16 << 16
  uint32_t fullColorMask = 0;      // white in the screen format

  // The depth asked for (App::InitScreen sets 32 for a 32-bit game); Screen writes the depth in use,
  // 16 or 32.
  int32_t displayBpp = 16;
  int32_t fallbackBpp1 = 0;  // depths to try when the asked one is refused (0: none); the
  int32_t fallbackBpp2 = 0;  // window never changes the display mode, so they stay unused
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline DrawState drawState;
inline platform::Surface*& drawTarget = drawState.drawTarget;
inline int32_t& screenWidth = drawState.screenWidth;
inline int32_t& screenHeight = drawState.screenHeight;
inline platform::PixelFormat& screenFormat = drawState.screenFormat;
inline platform::Rect& presentSource = drawState.presentSource;
inline platform::Rect& presentRect = drawState.presentRect;
inline platform::Rect& clipRect = drawState.clipRect;
inline int32_t& has3DDevice = drawState.has3DDevice;
inline int32_t& stretchCaps = drawState.stretchCaps;
inline uint32_t (&channelMax)[3] = drawState.channelMax;
inline uint16_t (&channelShift)[3] = drawState.channelShift;
inline uint16_t (&rgb555Shift)[3] = drawState.rgb555Shift;
inline uint32_t& halfMask16 = drawState.halfMask16;
inline uint32_t& halfMask32 = drawState.halfMask32;
inline uint32_t& fullColorMask = drawState.fullColorMask;
inline int32_t& displayBpp = drawState.displayBpp;
inline int32_t& fallbackBpp1 = drawState.fallbackBpp1;
inline int32_t& fallbackBpp2 = drawState.fallbackBpp2;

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

// Puts the values above back to their start values (the sine table below is built, not reset).
inline void ResetDrawState() { drawState = DrawState{}; }

// Entry i = sin(i degrees) x 360, truncated toward zero, i = 0..449 (cosine of a = entry a + 90).
inline int32_t RotationSineTable[450] = {};

}  // namespace elDraw
