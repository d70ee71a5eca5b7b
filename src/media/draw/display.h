// The display: the back buffer that every 2D drawing goes to, in the depth the game runs at, the four
// work sprites, the pixel-format tables of the software drawing code and the rotation sine table, set
// up once over the window the entry point opened, and the presentation of finished frames in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/surface.h"

namespace elDraw {

// The depth asked for (App::InitScreen sets 32 for a 32-bit game); Screen writes the depth in use, 16 or
// 32. The window it opens in is the one the entry point decided (core/window_setup.h: App::popupWindow,
// App::desktopSized, App::windowWidth/windowHeight, App::scaledWidth/scaledHeight).
inline int32_t displayBpp = 16;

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

// Started at the end of a successful set-up (sound, music, input, fonts); none while it is null.
inline void (*startDevices)() = nullptr;

// Brings the display up over platform::services().window, which the entry point has opened: width
// and height are the game size (-1 for the window's client size); mode 1 or 3 leaves memory placement
// to the display (no difference here). 1 on success; 0 after the failure's message.
int32_t Screen(int32_t width, int32_t height, int32_t mode);

// Takes the display down: every sprite, the back buffer; minimises a full-screen or desktop-sized
// window. Safe after a set-up that failed part-way, and twice.
void Release();

// Opens the game window through platform::services().window as the entry point decided it: framed at
// the client size App::windowWidth x App::windowHeight, or covering the desktop (full screen and the
// desktop-sized window); with the icon "MAIN"; then shows it. false when no window can be made.
bool OpenGameWindow(std::string_view titleUtf8);

// Draws the last frame into the window again (a repaint of the window).
void Repaint();

// Shows the back buffer's presentSource in presentRect; a full-screen picture is scaled to fit the
// desktop with the rest black. verticalSync is the engine's current setting (it may change any frame).
void Present(bool verticalSync);

// The desktop's depth: 32 or 16 (a 24-bit-in-32-bit desktop counts as 32).
int32_t GetDesktopBitDepth();

// Builds the format tables (channelMax .. fullColorMask) from a format; Screen calls it.
void SetFormatTables(const platform::PixelFormat& format);

// Fills RotationSineTable; Screen calls it.
void BuildRotationSineTable();

// The side of the square scratch sprite that composition, stretching and text work in: the larger
// of the game's width and height, so that a tall game fits as well as a wide one.
int32_t WorkSpriteSize();

}  // namespace elDraw
