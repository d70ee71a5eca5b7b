// State the object pass, the kind handlers and the draw types share within a frame, the two factor
// rules every draw type uses, and the seam to the 3D device.
//
// The factors are formed here and nowhere else: `dBlend` and `dZoom` are percent, and the blitters take
// single-precision factors made as percent x 0.01 in double precision, rounded once to float. Forming
// them in float (percent x 0.01f) gives a different value for most percentages (20 % becomes
// 0.199999988 instead of 0.200000003), which shows in truncated channel values.
#pragma once

#include <cstdint>

#include "core/numeric.h"

namespace ObjDraw {

struct RenderState {
  // This frame's drawing is skipped: layers, tile maps and emitters move without drawing.
  int32_t skipDraw = 0;
  // When the previous skip decision was taken (the frame pass decides at most once per frame).
  bool haveSkipDecision = false;
  uint32_t lastSkipDecision = 0;

  // Length of the last frame in seconds; the time-based effects multiply their per-second speeds by it.
  float frameSeconds = 1.0f / 60.0f;

  // Texture filters last set for the 3D draw types: 1 point, 2 linear.
  int32_t texMinFilter = 1;
  int32_t texMagFilter = 1;
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline RenderState renderState;
inline int32_t& skipDraw = renderState.skipDraw;
inline bool& haveSkipDecision = renderState.haveSkipDecision;
inline uint32_t& lastSkipDecision = renderState.lastSkipDecision;
inline float& frameSeconds = renderState.frameSeconds;
inline int32_t& texMinFilter = renderState.texMinFilter;
inline int32_t& texMagFilter = renderState.texMagFilter;

// Puts the values above back to their start values.
void ResetRenderState();

// What the kind handlers need from the 3D device. Until a device installs itself these stay null and
// the probe reports no device, so only the 2D forms run.
struct Device3D {
  // The 3D viewport onto the rectangle that the 2D clip gets (right and bottom exclusive).
  void (*setViewport)(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
  // The texture filters of the following 3D draws: 1 point, 2 linear.
  void (*setTextureFilter)(int32_t minFilter, int32_t magFilter) = nullptr;
};
inline Device3D device3D;

inline bool Has3DDevice() { return device3D.setViewport != nullptr && device3D.setTextureFilter != nullptr; }

inline float BlendFactor(int32_t percent) { return static_cast<float>(percent * 0.01); }
inline float ZoomFactor(float percent) { return static_cast<float>(percent * 0.01); }

// A draw position: truncated toward zero by the draw types, so a negative one is lowered by 0.99 first
// to land on the next lower whole pixel.
inline float LowerNegative(float v) { return v < 0.0f ? static_cast<float>(v - 0.99) : v; }

// Whether the source rectangle (x1, y1)-(x2, y2), right and bottom exclusive, holds a pixel and lies
// in a w x h picture. The 3D device wraps texture coordinates around, so a tile or glyph from data
// that lies outside the texture's picture would show some other part of it: the 3D forms draw such a
// rectangle as the 2D blits do, not at all.
inline bool SourceInPicture(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t w, int64_t h) {
  return x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2 && x2 <= w && y2 <= h;
}

// The draw position as the draw types take it.
inline int32_t DrawPos(float v) { return Num::TruncToInt(v); }

}  // namespace ObjDraw
