// The display: the back buffer that every 2D drawing goes to, in the depth the game runs at, the four
// work sprites, the pixel-format tables of the software drawing code and the rotation sine table, set
// up once over the window the entry point opened, and the presentation of finished frames in it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "media/draw/draw_state.h"
#include "platform/surface.h"

namespace elDraw {

// The devices started at the end of a successful set-up, in this order; a null entry is skipped. Only
// the 3D device's result is kept (has3DDevice); the others' failures leave their device off.
struct DeviceStarts {
  int32_t (*device3D)() = nullptr;  // the 3D device on the back buffer: 1 up, 0 none (3D stays off)
  void (*sound)() = nullptr;        // the sound output, every sound slot emptied
  void (*music)() = nullptr;
  void (*cd)() = nullptr;     // the CD state cleared
  void (*input)() = nullptr;
  void (*fonts)() = nullptr;
};
inline DeviceStarts deviceStarts;

// The most pixels that the surfaces of one game size may hold together: the back buffer, the four
// work sprites and the square scratch sprite of the longer side (WorkSpriteSize). 2^27 pixels are
// 512 MB at 32 bits, which a machine that can run such a game has: a 3840 x 2160 game needs 56M of
// them and a 5120 x 2880 desktop-sized one 100M; 7680 x 4320 (225M) and 16384 x 16384 (1.6G, some
// 6 GB) are refused, and so is 16384 x 1 for its 16384 x 16384 scratch sprite.
inline constexpr int64_t kMaxScreenPixels = int64_t{1} << 27;

// Whether a game of width x height can have its surfaces: both sides at least 1 and all its
// surfaces within kMaxScreenPixels.
bool ScreenSizeFits(int32_t width, int32_t height);

// Brings the display up over platform::services().window, which the entry point has opened: width
// and height are the game size (-1 for the window's client size); mode 1 or 3 leaves memory placement
// to the display (no difference here). 1 on success; 0 after the failure's message. The depth is
// displayBpp (draw_state.h); the window is the one the entry point decided (core/runtime.h:
// Engine::popupWindow, Engine::desktopSized, Engine::windowWidth/windowHeight,
// Engine::scaledWidth/scaledHeight). A size that
// ScreenSizeFits refuses fails as a back buffer that cannot be made, before any surface exists.
int32_t Screen(int32_t width, int32_t height, int32_t mode);

// Takes the display down: every sprite, the back buffer; minimises a full-screen or desktop-sized
// window. Safe after a set-up that failed part-way, and twice.
void Release();

// Opens the game window through platform::services().window as the entry point decided it: framed at
// the client size Engine::windowWidth x Engine::windowHeight, or covering the desktop (full screen and the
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
