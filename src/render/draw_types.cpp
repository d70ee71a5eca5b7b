#include "render/draw_types.h"

#include <algorithm>
#include <cstdlib>

#include "core/angles.h"
#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/scene_tables.h"
#include "media/draw/blit_fast.h"
#include "media/draw/blit_soft.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "render/render_state.h"
#include "render/screen_fx.h"

namespace ObjDraw {

namespace {

using Num::FitsInt32;

// The two sprites of an event's image: the blit sprite for fast copies, the software sprite (system
// memory) for the software blitters. 0 when the image is not one the scene loaded.
int32_t BlitSprite(const ObjectRecord& r) { return Scene::ImageSprite(r.dBMPID); }
int32_t SoftSprite(const ObjectRecord& r) { return Scene::ImageSecondSprite(r.dBMPID); }

// The scratch sprite, or null when there is none.
platform::Surface* WorkSurface() {
  return Engine::workSprite != 0 ? elDraw::ObjectSurface(Engine::workSprite) : nullptr;
}

// Whether (x1, y1)-(x2, y2) is a rectangle of at least one pixel lying wholly inside the surface.
bool NonEmptyInside(const platform::Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return x1 >= 0 && y1 >= 0 && x1 < x2 && y1 < y2 && x2 <= s.width() && y2 <= s.height();
}

// How a picture lands on its destination, for the forms that differ only in that.
enum class Put { Keyed, Opaque, Half, Add, Alpha, AddScaled };

// Bits: the depth, 16 or 32, whose software blitters the blending forms use.
template <int32_t Bits, Put put>
void PutRect(int32_t x, int32_t y, float factor, int32_t slot, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
  constexpr const elDraw::SoftBlits& D = elDraw::SoftBlitsOf(Bits);
  if constexpr (put == Put::Keyed) elDraw::BltKeyed(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Opaque) elDraw::BltOpaque(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Half) D.half(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Add) D.add(x, y, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::Alpha) D.alpha(x, y, factor, slot, sx1, sy1, sx2, sy2);
  if constexpr (put == Put::AddScaled) D.addScaled(x, y, factor, slot, sx1, sy1, sx2, sy2);
}

// ---- Plain blits (0, 1, 14, 15, 39).

enum class Blink { Always, WhileSet, WhileClear };

bool BlinkShows(Blink b) {
  if (b == Blink::WhileSet) return Engine::dHalfAB != 0;
  if (b == Blink::WhileClear) return Engine::dHalfAB == 0;
  return true;
}

template <Put put, Blink blink>
void PlainBlit(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr || !BlinkShows(blink)) return;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  PutRect<16, put>(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), 0.0f, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2,
                   r->dDrawY2);
}

// ---- Composed blends (4, 5, 20, 21): the background under the cell is fetched into the work sprite by
// one fast copy, the cell is blended into it there, and the square goes back by another.

template <int32_t Bits, Put put>
void Composed(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = SoftSprite(*r);
  platform::Surface* work = WorkSurface();
  if (slot == 0 || work == nullptr) return;
  const int32_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  const int64_t x2 = static_cast<int64_t>(x) + r->cellW, y2 = static_cast<int64_t>(y) + r->cellH;
  if (!FitsInt32(x2) || !FitsInt32(y2)) return;  // wholly off any surface
  const float factor = BlendFactor(r->dBlend);
  // A cell larger than the work sprite cannot be fetched into it whole, and the square put back would
  // carry what an earlier draw left there: such a cell blends in place, which looks the same.
  if (r->cellW > work->width() || r->cellH > work->height()) {
    PutRect<Bits, put>(x, y, factor, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
    return;
  }

  const platform::Rect savedClip = elDraw::clipRect;
  elDraw::clipRect = platform::Rect{0, 0, Engine::gameWidth, Engine::gameHeight};
  elDraw::CopyTargetToObject(Engine::workSprite, x, y, static_cast<int32_t>(x2), static_cast<int32_t>(y2));
  {
    elDraw::TargetScope into(work);
    PutRect<Bits, put>(0, 0, factor, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
  }
  elDraw::clipRect = savedClip;
  elDraw::BltOpaque(x, y, Engine::workSprite, 0, 0, r->cellW, r->cellH);
}

// ---- Stretch first (2, 3, 16..19, 23, 33, 34): the cell is stretched into the work sprite, which is then
// put centred on the cell; the blending forms blend straight onto the target.

template <int32_t Bits, Put put, Blink blink>
void Stretched(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  if (r->dSXsiz > Engine::gameWidth || r->dSYsiz > Engine::gameHeight) return;
  if (!BlinkShows(blink)) return;
  const int32_t slot = SoftSprite(*r);
  platform::Surface* work = WorkSurface();
  if (slot == 0 || work == nullptr) return;
  // A stretch the blit layer refuses would leave the work sprite as an earlier draw left it, and that
  // picture would be put on screen: such a cell or size draws nothing.
  const platform::Surface* soft = elDraw::ObjectSurface(slot);
  if (soft == nullptr || !NonEmptyInside(*soft, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2) ||
      !NonEmptyInside(*work, 0, 0, r->dSXsiz, r->dSYsiz))
    return;
  {
    elDraw::TargetScope into(work);
    elDraw::BltStretch(0, 0, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2, r->dSXsiz, r->dSYsiz);
  }
  const int64_t halfW = (static_cast<int64_t>(r->dSXsiz) - r->cellW) >> 1;
  const int64_t halfH = (static_cast<int64_t>(r->dSYsiz) - r->cellH) >> 1;
  const int32_t x = DrawPos(r->dXdwpos - static_cast<float>(halfW));
  const int32_t y = DrawPos(r->dYdwpos - static_cast<float>(halfH));
  PutRect<Bits, put>(x, y, BlendFactor(r->dBlend), Engine::workSprite, 0, 0, r->dSXsiz, r->dSYsiz);
}

// ---- Rotation (6, 7, 29, 30).

enum class Turn { Plain, Zoom, ZoomAlpha, ZoomAdd };

template <int32_t Bits, Turn turn>
void Rotated(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  r->dAngle &= Angle::angleMask;
  const int32_t degrees = RotationDegrees(r->dAngle);
  if constexpr (turn != Turn::Plain) {
    // Zoom 0 is allowed to the blending forms: it hides the sprite.
    const float low = turn == Turn::Zoom ? 1.0f : 0.0f;
    if (r->dZoom < low) r->dZoom = low;
    if (r->dZoom > 100.0f) r->dZoom = 100.0f;
  }
  const int32_t slot = SoftSprite(*r);
  if (slot == 0) return;
  constexpr const elDraw::SoftBlits& D = elDraw::SoftBlitsOf(Bits);
  const int64_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  const int64_t w = r->cellW, h = r->cellH;
  if constexpr (turn == Turn::Plain) {
    if (!FitsInt32(x + w) || !FitsInt32(y + h)) return;
    D.rotate(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
             static_cast<int32_t>(y + h), degrees, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
  } else {
    const float z = ZoomFactor(r->dZoom);
    // The zoomed picture stays centred on the cell.
    const int64_t left = x + (w >> 1) - (static_cast<int64_t>(Num::TruncToInt(z * static_cast<float>(w))) >> 1);
    const int64_t top = y + (h >> 1) - (static_cast<int64_t>(Num::TruncToInt(z * static_cast<float>(h))) >> 1);
    const int64_t right = left + w, bottom = top + h;
    if (!FitsInt32(left) || !FitsInt32(top) || !FitsInt32(right) || !FitsInt32(bottom)) return;
    const int32_t bx1 = static_cast<int32_t>(left), by1 = static_cast<int32_t>(top);
    const int32_t bx2 = static_cast<int32_t>(right), by2 = static_cast<int32_t>(bottom);
    if constexpr (turn == Turn::Zoom)
      D.rotateZoom(bx1, by1, bx2, by2, degrees, z, slot, r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
    if constexpr (turn == Turn::ZoomAlpha)
      D.rotateZoomAlpha(bx1, by1, bx2, by2, degrees, z, BlendFactor(r->dBlend), slot, r->dDrawX1, r->dDrawY1,
                        r->dDrawX2, r->dDrawY2);
    if constexpr (turn == Turn::ZoomAdd)
      D.rotateZoomAdd(bx1, by1, bx2, by2, degrees, z, BlendFactor(r->dBlend), slot, r->dDrawX1, r->dDrawY1,
                      r->dDrawX2, r->dDrawY2);
  }
}

// ---- Digits (22, 31, 32): `l0` in decimal, units digit at the draw position, the others leftward.

template <int32_t Bits, Put put>
void Digits(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = BlitSprite(*r);
  // Without sheet columns no glyph can be found on the sheet.
  if (slot == 0 || r->sheetCols == 0) return;
  const float factor = BlendFactor(r->dBlend);
  const int64_t value = std::llabs(static_cast<int64_t>(r->l[0]));
  int64_t digits[10];
  int64_t v = value;
  for (int64_t& d : digits) {
    d = v % 10;
    v /= 10;
  }
  int count = 10;
  while (count > 1 && digits[count - 1] == 0) --count;

  const int64_t x = DrawPos(r->dXdwpos), y = DrawPos(r->dYdwpos);
  const int64_t w = r->cellW, h = r->cellH, cols = r->sheetCols;
  const int64_t advance = w + r->dGapSz;
  auto glyph = [&](int64_t d, int64_t at) {
    const int64_t sx = w * (d % cols);
    const int64_t sy = static_cast<int64_t>(r->initSrcY1) + h * (d / cols);
    if (!FitsInt32(at) || !FitsInt32(y) || !FitsInt32(sx) || !FitsInt32(sy) || !FitsInt32(sx + w) ||
        !FitsInt32(sy + h))
      return;
    PutRect<Bits, put>(static_cast<int32_t>(at), static_cast<int32_t>(y), factor, slot, static_cast<int32_t>(sx),
                       static_cast<int32_t>(sy), static_cast<int32_t>(sx + w), static_cast<int32_t>(sy + h));
  };
  for (int k = 1; k <= count; ++k) glyph(digits[k - 1], x - (k - 1) * advance);
  if (r->l[0] < 0) glyph(10, x - count * advance);
}

}  // namespace

int32_t RotationDegrees(int32_t angle) {
  double degrees = 360.0 - (static_cast<double>(angle) / Angle::angleUnits) * 360.0;
  if (degrees == 360.0) degrees = 0.0;
  return Num::TruncToInt(degrees);
}

void Keyed(int32_t n) { PlainBlit<Put::Keyed, Blink::Always>(n); }
void Opaque(int32_t n) { PlainBlit<Put::Opaque, Blink::Always>(n); }
void KeyedBlinkA(int32_t n) { PlainBlit<Put::Keyed, Blink::WhileSet>(n); }
void KeyedBlinkB(int32_t n) { PlainBlit<Put::Keyed, Blink::WhileClear>(n); }
void ScaledKeyed(int32_t n) { Stretched<16, Put::Keyed, Blink::Always>(n); }
void ScaledOpaque(int32_t n) { Stretched<16, Put::Opaque, Blink::Always>(n); }
void ScaledBlinkA(int32_t n) { Stretched<16, Put::Keyed, Blink::WhileSet>(n); }
void ScaledBlinkB(int32_t n) { Stretched<16, Put::Keyed, Blink::WhileClear>(n); }
void Number(int32_t n) { Digits<16, Put::Keyed>(n); }

// Row effects (10, 11, 12): the blit layer walks only the rows the picture has, so a cell of a
// billion rows costs no more than the picture's own rows.
void Mosaic(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  if (r->dDwSize < 1) r->dDwSize = 1;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  elDraw::BltRowMosaic(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dDwSize, slot, r->dDrawX1, r->dDrawY1,
                       r->dDrawX2, r->dDrawY2);
}

void Scanline(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  elDraw::BltScanlines(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dLineIv != 0 ? r->dLineIv : 1, slot,
                       r->dDrawX1, r->dDrawY1, r->dDrawX2, r->dDrawY2);
}

void Jitter(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t slot = BlitSprite(*r);
  if (slot == 0) return;
  elDraw::BltRowJitter(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dGapSz, slot, r->dDrawX1, r->dDrawY1,
                       r->dDrawX2, r->dDrawY2);
}

// Row effects kept across frames in the event's own record (8, 9, 13).
namespace {
Fx::Cell CellOf(const ObjectRecord& r) { return Fx::Cell{r.dDrawX1, r.dDrawY1, r.dDrawX2, r.dDrawY2}; }
}  // namespace

void Wave(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  Fx::Wave(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dWaveWt, r->dWaveSz, static_cast<float>(r->dWaveSp),
           BlitSprite(*r), CellOf(*r), *r, r->dWaveMd);
}

void TileScroll(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  Fx::TileScroll(static_cast<float>(r->dTilXSp), static_cast<float>(r->dTilYSp), r->dXdwpos, r->dYdwpos,
                 BlitSprite(*r), CellOf(*r), *r);
}

void Roll(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  Fx::Roll(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), r->dDwType, static_cast<float>(r->dFallSp), BlitSprite(*r),
           CellOf(*r), *r);
}

void Alpha16(int32_t n) { Composed<16, Put::Alpha>(n); }
void Alpha32(int32_t n) { Composed<32, Put::Alpha>(n); }
void Half16(int32_t n) { Composed<16, Put::Half>(n); }
void Half32(int32_t n) { Composed<32, Put::Half>(n); }
void AddFactor16(int32_t n) { Composed<16, Put::AddScaled>(n); }
void AddFactor32(int32_t n) { Composed<32, Put::AddScaled>(n); }
void Add16(int32_t n) { Composed<16, Put::Add>(n); }
void Add32(int32_t n) { Composed<32, Put::Add>(n); }
void ScaledHalf16(int32_t n) { Stretched<16, Put::Half, Blink::Always>(n); }
void ScaledHalf32(int32_t n) { Stretched<32, Put::Half, Blink::Always>(n); }
void ScaledAdd16(int32_t n) { Stretched<16, Put::Add, Blink::Always>(n); }
void ScaledAdd32(int32_t n) { Stretched<32, Put::Add, Blink::Always>(n); }
void ScaledAlpha16(int32_t n) { Stretched<16, Put::Alpha, Blink::Always>(n); }
void ScaledAlpha32(int32_t n) { Stretched<32, Put::Alpha, Blink::Always>(n); }
void ScaledAddFactor16(int32_t n) { Stretched<16, Put::AddScaled, Blink::Always>(n); }
void ScaledAddFactor32(int32_t n) { Stretched<32, Put::AddScaled, Blink::Always>(n); }
void Rotate16(int32_t n) { Rotated<16, Turn::Plain>(n); }
void Rotate32(int32_t n) { Rotated<32, Turn::Plain>(n); }
void RotateZoom16(int32_t n) { Rotated<16, Turn::Zoom>(n); }
void RotateZoom32(int32_t n) { Rotated<32, Turn::Zoom>(n); }
void RotateZoomAlpha16(int32_t n) { Rotated<16, Turn::ZoomAlpha>(n); }
void RotateZoomAlpha32(int32_t n) { Rotated<32, Turn::ZoomAlpha>(n); }
void RotateZoomAddFactor16(int32_t n) { Rotated<16, Turn::ZoomAdd>(n); }
void RotateZoomAddFactor32(int32_t n) { Rotated<32, Turn::ZoomAdd>(n); }
void NumberAlpha16(int32_t n) { Digits<16, Put::Alpha>(n); }
void NumberAlpha32(int32_t n) { Digits<32, Put::Alpha>(n); }
void NumberAddFactor16(int32_t n) { Digits<16, Put::AddScaled>(n); }
void NumberAddFactor32(int32_t n) { Digits<32, Put::AddScaled>(n); }

namespace {

struct Slot {
  int32_t type;
  DrawFn bits16;
  DrawFn bits32;
};

// The draw types the engine has; one handler serves both depths where only fast copies are used.
constexpr Slot kTypes[] = {
    {DrawType::Keyed, Keyed, Keyed},
    {DrawType::Opaque, Opaque, Opaque},
    {DrawType::ScaledKeyed, ScaledKeyed, ScaledKeyed},
    {DrawType::ScaledOpaque, ScaledOpaque, ScaledOpaque},
    {DrawType::Alpha, Alpha16, Alpha32},
    {DrawType::Half, Half16, Half32},
    {DrawType::Rotate, Rotate16, Rotate32},
    {DrawType::RotateZoom, RotateZoom16, RotateZoom32},
    {DrawType::Wave, Wave, Wave},
    {DrawType::TileScroll, TileScroll, TileScroll},
    {DrawType::Mosaic, Mosaic, Mosaic},
    {DrawType::Scanline, Scanline, Scanline},
    {DrawType::Jitter, Jitter, Jitter},
    {DrawType::Roll, Roll, Roll},
    {DrawType::KeyedBlinkA, KeyedBlinkA, KeyedBlinkA},
    {DrawType::KeyedBlinkB, KeyedBlinkB, KeyedBlinkB},
    {16, ScaledKeyed, ScaledKeyed},
    {DrawType::ScaledHalf, ScaledHalf16, ScaledHalf32},
    {DrawType::ScaledBlinkA, ScaledBlinkA, ScaledBlinkA},
    {DrawType::ScaledBlinkB, ScaledBlinkB, ScaledBlinkB},
    {DrawType::AddFactor, AddFactor16, AddFactor32},
    {DrawType::Add, Add16, Add32},
    {DrawType::Number, Number, Number},
    {DrawType::ScaledAdd, ScaledAdd16, ScaledAdd32},
    {DrawType::RotateZoomAlpha, RotateZoomAlpha16, RotateZoomAlpha32},
    {DrawType::RotateZoomAddFactor, RotateZoomAddFactor16, RotateZoomAddFactor32},
    {DrawType::NumberAlpha, NumberAlpha16, NumberAlpha32},
    {DrawType::NumberAddFactor, NumberAddFactor16, NumberAddFactor32},
    {DrawType::ScaledAlpha, ScaledAlpha16, ScaledAlpha32},
    {DrawType::ScaledAddFactor, ScaledAddFactor16, ScaledAddFactor32},
    {39, Keyed, Keyed},
    {DrawType::None, Dispatch::NoOp, Dispatch::NoOp},
};

// The one list of draw types still to come: the wipe, screen tiling, debug frame and
// text, and the 3D types (which take their slots only while 3D drawing is on). A type that lands moves
// from here into kTypes; the table test checks that the two lists cover 0..48 exactly once.
constexpr int32_t kWaitingSlots[] = {
    DrawType::Wipe,
    DrawType::ScreenTileWave, DrawType::ScreenTileJitter, DrawType::ScreenTileAlpha, DrawType::ScreenTileAddFactor,
    DrawType::FlatAlpha,     DrawType::FlatAdd,         DrawType::DebugFrame,     DrawType::Text,
    DrawType::FlatMultiply,  DrawType::FlatNumberAlpha, DrawType::FlatNumberAdd,  DrawType::FlatQuadAlpha,
    DrawType::FlatQuadAdd,   DrawType::FlatTextAlpha,   DrawType::FlatTextAdd,    DrawType::FlatTwoPass,
};

constexpr std::array<DrawFn, kDrawTypeCount> EmptyTable() {
  std::array<DrawFn, kDrawTypeCount> t{};
  for (DrawFn& f : t) f = Dispatch::NoOp;
  return t;
}

void Build(bool bits32) {
  DrawFnTable = EmptyTable();
  for (const Slot& s : kTypes) DrawFnTable[s.type] = bits32 ? s.bits32 : s.bits16;
  for (int32_t t : kWaitingSlots) DrawFnTable[t] = Dispatch::NoOp;
}

}  // namespace

std::array<DrawFn, kDrawTypeCount> DrawFnTable = EmptyTable();

void BuildTable16() { Build(false); }
void BuildTable32() { Build(true); }

std::span<const int32_t> WaitingSlots() { return kWaitingSlots; }

void Draw(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const uint32_t type = static_cast<uint32_t>(r->dDrawFn);
  if (type < static_cast<uint32_t>(kDrawTypeCount)) DrawFnTable[type](n);
}

}  // namespace ObjDraw
