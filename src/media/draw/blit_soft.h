// Software blitters: the blends the fast copies cannot do, drawn pixel by pixel from a sprite into the
// draw target while both are locked. A source pixel whose raw value is 0 is transparent in all of them.
//
// Every blitter returns 1 when done (also when nothing was visible) and 0 when a surface cannot be
// locked (a slot without surface counts as such). The source rectangle has exclusive right and bottom
// edges; one that is empty or not wholly inside the sprite draws nothing. Angles are whole degrees
// 0..359; factors are single precision.
#pragma once

#include <cstdint>

namespace elDraw {

// Whether the 32-bit blends use the processor's wide vectors (on when it has them); both widths give
// the same pixels, and tests turn this off to check the narrower one.
extern bool blitWideVectors;

int BlitHalf16(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitHalf32(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitAlpha16(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitAlpha32(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitAdd16(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitAdd32(int32_t dx, int32_t dy, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitAddScaled16(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                    int32_t sy2);
int BlitAddScaled32(int32_t dx, int32_t dy, float a, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2,
                    int32_t sy2);

int BlitRotate16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, int32_t slot, int32_t sx1,
                 int32_t sy1, int32_t sx2, int32_t sy2);
int BlitRotate32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, int32_t slot, int32_t sx1,
                 int32_t sy1, int32_t sx2, int32_t sy2);
int BlitRotateZoom16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, int32_t slot,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitRotateZoom32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, int32_t slot,
                     int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitRotateZoomAlpha16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                          int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitRotateZoomAlpha32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                          int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitRotateZoomAdd16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                        int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
int BlitRotateZoomAdd32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t degrees, float zoom, float a,
                        int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);

// The blitters of one depth, for code that picks its depth once: the draw types' 16-bit and 32-bit
// handlers are one template over this.
struct SoftBlits {
  decltype(&BlitHalf16) half;
  decltype(&BlitAlpha16) alpha;
  decltype(&BlitAdd16) add;
  decltype(&BlitAddScaled16) addScaled;
  decltype(&BlitRotate16) rotate;
  decltype(&BlitRotateZoom16) rotateZoom;
  decltype(&BlitRotateZoomAlpha16) rotateZoomAlpha;
  decltype(&BlitRotateZoomAdd16) rotateZoomAdd;
};

// One entry per depth: [0] at 16 bits, [1] at 32.
inline constexpr SoftBlits softBlits[2] = {
    {BlitHalf16, BlitAlpha16, BlitAdd16, BlitAddScaled16, BlitRotate16, BlitRotateZoom16, BlitRotateZoomAlpha16,
     BlitRotateZoomAdd16},
    {BlitHalf32, BlitAlpha32, BlitAdd32, BlitAddScaled32, BlitRotate32, BlitRotateZoom32, BlitRotateZoomAlpha32,
     BlitRotateZoomAdd32},
};

// The entry for a depth of 16 or 32 bits.
constexpr const SoftBlits& SoftBlitsOf(int32_t bits) { return softBlits[bits == 32 ? 1 : 0]; }

}  // namespace elDraw
