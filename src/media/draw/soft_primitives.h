// Software primitives: single pixels, lines and ellipse outlines written straight into the locked draw
// target, plus the filled rectangle (a colour fill) and the clip rectangle they all obey.
//
// A drawing pass is: LockTarget16 or LockTarget32, any number of primitives of that width, UnlockTarget.
// FillRect needs the target unlocked. Colours are COLORREFs 0x00BBGGRR, converted by truncation.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace elDraw {

// Lock state of the draw target, valid between a successful lock and UnlockTarget.
extern platform::SurfaceLock lockDesc;
extern platform::SurfaceResult lockResult;
extern int32_t lockPitch;  // in pixels
extern uint16_t* lockPixels16;
extern uint32_t* lockPixels32;

int LockTarget16();
int LockTarget32();
void UnlockTarget();

int PutPixel16(int32_t x, int32_t y, uint32_t color);
int PutPixel32(int32_t x, int32_t y, uint32_t color);
uint32_t AddPixelValue16(int32_t x, int32_t y, uint32_t color);  // no clip test: (x, y) must be inside
uint32_t AddPixelValue32(int32_t x, int32_t y, uint32_t color);
int AddPixel16(int32_t x, int32_t y, uint32_t color);
int AddPixel32(int32_t x, int32_t y, uint32_t color);
int AddPixelFromLeft16(int32_t x, int32_t y, uint32_t color);
int AddPixelFromLeft32(int32_t x, int32_t y, uint32_t color);

int Line16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach);
int Line32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach);
int AddLine16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach);
int AddLine32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach);
// Ellipses whose larger radius is at most this walk the whole octant step by step, eight points a
// step, visible or not; beyond it only the visible stretches are walked.
inline constexpr int64_t kEllipseWholeWalkRadius = 1 << 16;

int Ellipse16(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach);
int Ellipse32(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t clipEach);

// A COLORREF as a raw pixel of the display format: each component truncated to its channel.
uint32_t ColorToPixel(uint32_t colorref);

int FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
void SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The primitives that come in a form per depth, one entry per depth: [0] at 16 bits, [1] at 32.
struct SoftPrimitives {
  decltype(&LockTarget16) lock;
  decltype(&PutPixel16) putPixel;
  decltype(&AddPixel16) addPixel;
  decltype(&AddPixelFromLeft16) addPixelFromLeft;
  decltype(&Line16) line;
  decltype(&AddLine16) addLine;
  decltype(&Ellipse16) ellipse;
};
inline constexpr SoftPrimitives softPrimitives[2] = {
    {LockTarget16, PutPixel16, AddPixel16, AddPixelFromLeft16, Line16, AddLine16, Ellipse16},
    {LockTarget32, PutPixel32, AddPixel32, AddPixelFromLeft32, Line32, AddLine32, Ellipse32},
};

// The entry for a depth of 16 or 32 bits.
constexpr const SoftPrimitives& SoftPrimitivesOf(int32_t bits) { return softPrimitives[bits == 32 ? 1 : 0]; }

}  // namespace elDraw
