// The drawing layer's shared state: the draw target and its clip rectangle, the display format's channel
// tables that the software drawing code works from, the rotation sine table, and the presentation
// rectangles. The display set-up fills them; everything that draws reads them.
#pragma once

#include <cstdint>

#include "platform/presenter.h"
#include "platform/surface.h"

namespace elDraw {

// Every 2D drawing goes to drawTarget: the back buffer, or a sprite that a composing caller points it
// at for one call and then sets back.
extern platform::Surface* drawTarget;
extern int32_t screenWidth;
extern int32_t screenHeight;

// Left and top inclusive, right and bottom exclusive; the software primitives, the software blitters
// and the fast copies all obey it.
extern platform::Rect clipRect;

// The display format and the tables derived from it (SetPixelTables).
extern platform::PixelFormat displayFormat;
extern uint32_t channelMax[3];    // red, green, blue
extern uint16_t channelShift[3];  // red, green, blue
extern uint16_t rgb555Shift[3];   // where a 5-bit channel value is written (one more for a 6-bit channel)
extern uint32_t halfMask16;       // each channel's maximum >> 1, in place
extern uint32_t halfMask32;       // halfMask16 | halfMask16 << 16
extern uint32_t fullColorMask;    // every channel at its maximum: white

// Presentation: what part of the back buffer is shown, and where in the window.
extern platform::Rect presentSource;
extern platform::Rect presentRect;
extern platform::Presenter* presenter;  // set by the display set-up; null shows nothing
extern int32_t stretchCaps;             // 1: fast stretch copies (our surface layer always can)

// The vertical-sync setting that presentation follows; the frame loop points it at its own flag.
extern const int32_t* presentVsync;

// The process-wide random generator, set at start-up (the row effects draw from it).
extern int (*randomSource)();

// Derives channelMax, channelShift, rgb555Shift, the half masks and fullColorMask from a format.
void SetPixelTables(const platform::PixelFormat& format);

// Colour as a raw pixel of the display format (truncating each component).
inline uint32_t ColorToPixel(uint32_t colorref) { return platform::colorToPixel(displayFormat, colorref); }

}  // namespace elDraw

// entry i = trunc(sin(i degrees) * 360) for i = 0..449; the cosine of d degrees is entry d + 90.
extern int32_t RotationSineTable[450];
void BuildRotationSineTable();
