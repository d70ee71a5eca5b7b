/*
 * Holds the 2D drawing globals, which start out describing a 5-6-5 target, and rebuilds the
 * channel tables and masks when another format is set.
 */
#include "media/draw/draw_state.h"

#include <cmath>

namespace elDraw {

namespace {
const int32_t kVsyncOn = 1;
int noRandom() { return 0; }
}  // namespace

platform::Surface* drawTarget = nullptr;
int32_t screenWidth = 0;
int32_t screenHeight = 0;
platform::Rect clipRect{};
platform::PixelFormat displayFormat = platform::kFormat565;
uint32_t channelMax[3] = {0x1F, 0x3F, 0x1F};
uint16_t channelShift[3] = {11, 5, 0};
uint16_t rgb555Shift[3] = {11, 6, 0};
uint32_t halfMask16 = 0x7BEF;
uint32_t halfMask32 = 0x7BEF7BEF;
uint32_t fullColorMask = 0xFFFF;
platform::Rect presentSource{};
platform::Rect presentRect{};
platform::Presenter* presenter = nullptr;
int32_t stretchCaps = 1;
const int32_t* presentVsync = &kVsyncOn;
int (*randomSource)() = noRandom;

void SetPixelTables(const platform::PixelFormat& format) {
  displayFormat = format;
  halfMask16 = 0;
  fullColorMask = 0;
  for (int c = 0; c < 3; ++c) {
    channelMax[c] = format.max[c];
    channelShift[c] = static_cast<uint16_t>(format.shift[c]);
    // A 6-bit channel takes a 5-bit value one bit higher: green in 5-6-5 goes to 5 + 1 = 6.
    rgb555Shift[c] = static_cast<uint16_t>(format.shift[c] + (format.max[c] == 0x3F ? 1 : 0));
    // Halving before the shift clears each channel's top bit, where a neighbour's bit lands when a
    // whole pixel is shifted right: 0x7800 | 0x03E0 | 0x000F = 0x7BEF.
    halfMask16 |= (format.max[c] >> 1) << format.shift[c];
    fullColorMask |= format.max[c] << format.shift[c];
  }
  halfMask32 = halfMask16 | (halfMask16 << 16);
}

}  // namespace elDraw

int32_t RotationSineTable[450];

void BuildRotationSineTable() {
  // Running 90 entries past 359 lets a cosine be read at a + 90 without wrapping.
  for (int i = 0; i < 450; ++i)
    RotationSineTable[i] = static_cast<int32_t>(std::trunc(std::sin(i * (M_PI / 180.0)) * 360.0));
}
