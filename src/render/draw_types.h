// Draw types: DrawFnTable, indexed by a sprite event's `dDrawFn`, and the 2D handlers that blit,
// blend, stretch, rotate, print digits, wipe, tile the screen, outline a sprite and print text, each as
// a 16-bit and a 32-bit twin where it touches pixels.
//
// A handler reads the event's record and draws at trunc(`dXdwpos`), trunc(`dYdwpos`) into the draw
// target, clipped by the clip rectangle as it stands. An event that is not in the table, an image that
// the scene does not have or did not load, or a cell that does not lie in its picture draws nothing.
#pragma once

#include <array>
#include <cstdint>

namespace DrawType {
inline constexpr int32_t Keyed = 0;
inline constexpr int32_t Opaque = 1;
inline constexpr int32_t ScaledKeyed = 2;
inline constexpr int32_t ScaledOpaque = 3;
inline constexpr int32_t Alpha = 4;
inline constexpr int32_t Half = 5;
inline constexpr int32_t Rotate = 6;
inline constexpr int32_t RotateZoom = 7;
inline constexpr int32_t Wave = 8;
inline constexpr int32_t TileScroll = 9;
inline constexpr int32_t Mosaic = 10;
inline constexpr int32_t Scanline = 11;
inline constexpr int32_t Jitter = 12;
inline constexpr int32_t Roll = 13;
inline constexpr int32_t KeyedBlinkA = 14;
inline constexpr int32_t KeyedBlinkB = 15;
inline constexpr int32_t ScaledHalf = 17;
inline constexpr int32_t ScaledBlinkA = 18;
inline constexpr int32_t ScaledBlinkB = 19;
inline constexpr int32_t AddFactor = 20;
inline constexpr int32_t Add = 21;
inline constexpr int32_t Number = 22;
inline constexpr int32_t ScaledAdd = 23;
inline constexpr int32_t Wipe = 24;
inline constexpr int32_t ScreenTileWave = 25;
inline constexpr int32_t ScreenTileJitter = 26;
inline constexpr int32_t ScreenTileAlpha = 27;
inline constexpr int32_t ScreenTileAddFactor = 28;
inline constexpr int32_t RotateZoomAlpha = 29;
inline constexpr int32_t RotateZoomAddFactor = 30;
inline constexpr int32_t NumberAlpha = 31;
inline constexpr int32_t NumberAddFactor = 32;
inline constexpr int32_t ScaledAlpha = 33;
inline constexpr int32_t ScaledAddFactor = 34;
inline constexpr int32_t FlatAlpha = 35;
inline constexpr int32_t FlatAdd = 36;
inline constexpr int32_t DebugFrame = 37;
inline constexpr int32_t Text = 38;
inline constexpr int32_t None = 40;
inline constexpr int32_t FlatMultiply = 41;
inline constexpr int32_t FlatNumberAlpha = 42;
inline constexpr int32_t FlatNumberAdd = 43;
inline constexpr int32_t FlatQuadAlpha = 44;
inline constexpr int32_t FlatQuadAdd = 45;
inline constexpr int32_t FlatTextAlpha = 46;
inline constexpr int32_t FlatTextAdd = 47;
inline constexpr int32_t FlatTwoPass = 48;
}  // namespace DrawType

namespace ObjDraw {

using DrawFn = void (*)(int32_t n);

inline constexpr int32_t kDrawTypeCount = 49;

// Filled once at start-up; every slot is callable from the start.
extern std::array<DrawFn, kDrawTypeCount> DrawFnTable;

// Fill DrawFnTable with the 16-bit or the 32-bit twins; the 3D draw types take their slots when 3D
// drawing is on (Engine::s3DFlg), else those slots hold Dispatch::NoOp and draw nothing.
void BuildTable16();
void BuildTable32();

// The one way in: draws event n by its `dDrawFn`; an event outside the table or a `dDrawFn` outside
// 0..48 draws nothing.
void Draw(int32_t n);

// The handlers, as the table holds them.
void Keyed(int32_t n);
void Opaque(int32_t n);
void KeyedBlinkA(int32_t n);
void KeyedBlinkB(int32_t n);
void ScaledKeyed(int32_t n);
void ScaledOpaque(int32_t n);
void ScaledBlinkA(int32_t n);
void ScaledBlinkB(int32_t n);
void Mosaic(int32_t n);
void Scanline(int32_t n);
void Jitter(int32_t n);
void Wave(int32_t n);
void TileScroll(int32_t n);
void Roll(int32_t n);
void Number(int32_t n);
void Alpha16(int32_t n);
void Alpha32(int32_t n);
void Half16(int32_t n);
void Half32(int32_t n);
void AddFactor16(int32_t n);
void AddFactor32(int32_t n);
void Add16(int32_t n);
void Add32(int32_t n);
void ScaledHalf16(int32_t n);
void ScaledHalf32(int32_t n);
void ScaledAdd16(int32_t n);
void ScaledAdd32(int32_t n);
void ScaledAlpha16(int32_t n);
void ScaledAlpha32(int32_t n);
void ScaledAddFactor16(int32_t n);
void ScaledAddFactor32(int32_t n);
void Rotate16(int32_t n);
void Rotate32(int32_t n);
void RotateZoom16(int32_t n);
void RotateZoom32(int32_t n);
void RotateZoomAlpha16(int32_t n);
void RotateZoomAlpha32(int32_t n);
void RotateZoomAddFactor16(int32_t n);
void RotateZoomAddFactor32(int32_t n);
void NumberAlpha16(int32_t n);
void NumberAlpha32(int32_t n);
void NumberAddFactor16(int32_t n);
void NumberAddFactor32(int32_t n);
// Part of the cell by `dDwType`: a frame from the edges (0), a window from the centre (1), blinds
// opening up, down, right or left (2..5), bands at the sides or in the middle (6..9).
void Wipe(int32_t n);
// The cell tiled over the screen and scrolled, through the work sprite; then waved with wrapping,
// jittered, or blended at `dBlend` percent (an event with a flat is the 3D device's when there is one).
void ScreenTileWave(int32_t n);
void ScreenTileJitter(int32_t n);
void ScreenTileAlpha16(int32_t n);
void ScreenTileAlpha32(int32_t n);
void ScreenTileAddFactor16(int32_t n);
void ScreenTileAddFactor32(int32_t n);
// The sprite's box, hit box, hit circle and hot spot in lines, and its label in the system font.
void DebugFrame16(int32_t n);
void DebugFrame32(int32_t n);
// `drawText` (11 bytes) as a format of `l0`, printed with the event's image as font sheet.
void Text(int32_t n);

// The whole degrees the rotating blitters get for `dAngle` (already masked): a growing angle turns
// the picture clockwise.
int32_t RotationDegrees(int32_t angle);

}  // namespace ObjDraw
