#include "commands/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commands/kernel.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/scene_loader.h"
#include "core/scene_tables.h"
#include "media/draw/display.h"
#include "media/draw/soft_primitives.h"
#include "media/draw/sprites.h"
#include "render/flat_draw.h"
#include "render/layers.h"

namespace Cmd {

namespace {

// trunc, with a negative value first lowered by 0.99, so that -0.5 becomes -1.
int32_t ScreenInt(double v) { return Num::TruncToInt(v < 0.0 ? v - 0.99 : v); }

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 |
         static_cast<uint32_t>(b & 0xFF) << 16;
}

struct Box {
  int32_t x1, y1, x2, y2;
};

// The shape's corners from variables A1..A4, made relative to self's position; self's frame
// rectangle becomes the clip when its `dDwType` asks for it.
Box ShapeBox(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const float x1 = static_cast<float>(Script::Get(self, a1)), y1 = static_cast<float>(Script::Get(self, a2));
  const float x2 = static_cast<float>(Script::Get(self, a3)), y2 = static_cast<float>(Script::Get(self, a4));
  const int32_t px = ScreenInt(self.cXnpos), py = ScreenInt(self.cYnpos);
  if (self.dDwType != 0) ObjDraw::SetClip(self.dDrawX1, self.dDrawY1, self.dDrawX2, self.dDrawY2);
  return Box{ScreenInt(static_cast<double>(x1) - px), ScreenInt(static_cast<double>(y1) - py),
             ScreenInt(static_cast<double>(x2) - px), ScreenInt(static_cast<double>(y2) - py)};
}

// ---- What the shapes charge: the points they walk, each clipped on its own, and the pixels filled.

int64_t Span(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(b) - a); }

// A line walks its longer axis, but only the part of it inside the clip.
int64_t LinePoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const platform::Rect& c = elDraw::clipRect;
  const int64_t visible = std::max<int64_t>(int64_t{c.right} - c.left, int64_t{c.bottom} - c.top);
  return std::min(std::max(Span(x1, x2), Span(y1, y2)) + 1, std::max<int64_t>(visible, 1));
}
int64_t RectPoints(const Box& b) {
  return 2 * (LinePoints(b.x1, b.y1, b.x2, b.y1) + LinePoints(b.x1, b.y1, b.x1, b.y2));
}
// Eight points a step and at most a step per pixel of the larger radius; a larger ellipse walks
// only its visible stretches and is charged as the largest one walked whole.
int64_t EllipsePoints(const Box& b) {
  const int64_t radius = std::max(Span(b.x1, b.x2), Span(b.y1, b.y2)) / 2;
  return 8 * std::min(radius, elDraw::kEllipseWholeWalkRadius);
}
// The pixels of the box (corners included, in any order) inside the clip.
int64_t FilledPixels(const Box& b) {
  const platform::Rect& c = elDraw::clipRect;
  const int64_t w = std::min<int64_t>(std::max(b.x1, b.x2) + int64_t{1}, c.right) -
                    std::max<int64_t>(std::min(b.x1, b.x2), c.left);
  const int64_t h = std::min<int64_t>(std::max(b.y1, b.y2) + int64_t{1}, c.bottom) -
                    std::max<int64_t>(std::min(b.y1, b.y2), c.top);
  return w > 0 && h > 0 ? w * h : 0;
}
int64_t ScreenPixels() { return int64_t{elDraw::screenWidth} * elDraw::screenHeight; }

using Shape = void (*)(const Box& b, uint32_t color, bool bits32);

// A software shape: lock the back buffer in its depth, draw with per-pixel clipping, unlock; the
// clip goes back to the scene's view whatever happened.
void SoftShape(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4, Shape shape) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const Box b = ShapeBox(*self, a1, a2, a3, a4);
  const bool bits32 = Engine::use32BitColor != 0;
  if ((bits32 ? elDraw::LockTarget32() : elDraw::LockTarget16()) != 0) {
    shape(b, drawColor, bits32);
    elDraw::UnlockTarget();
  }
  ObjDraw::RestoreClip();
}

void Line(const Box& b, uint32_t c, bool bits32) {
  Script::ChargePoints(LinePoints(b.x1, b.y1, b.x2, b.y2));
  (bits32 ? elDraw::Line32 : elDraw::Line16)(b.x1, b.y1, b.x2, b.y2, c, 1);
}
void AddLine(const Box& b, uint32_t c, bool bits32) {
  Script::ChargePoints(LinePoints(b.x1, b.y1, b.x2, b.y2));
  (bits32 ? elDraw::AddLine32 : elDraw::AddLine16)(b.x1, b.y1, b.x2, b.y2, c, 1);
}
void Rect(const Box& b, uint32_t c, bool bits32) {
  Script::ChargePoints(RectPoints(b));
  auto line = bits32 ? elDraw::Line32 : elDraw::Line16;
  line(b.x1, b.y1, b.x2, b.y1, c, 1);
  line(b.x1, b.y1, b.x1, b.y2, c, 1);
  line(b.x2, b.y1, b.x2, b.y2, c, 1);
  line(b.x1, b.y2, b.x2, b.y2, c, 1);
}
void Ellipse(const Box& b, uint32_t c, bool bits32) {
  Script::ChargePoints(EllipsePoints(b));
  (bits32 ? elDraw::Ellipse32 : elDraw::Ellipse16)(b.x1, b.y1, b.x2, b.y2, c, 1);
}

void KeyAllSprites(int32_t mode, uint32_t key) {
  for (int32_t sprite : Scene::ImageTable) {
    if (sprite == 0) continue;
    if (mode == 1)
      elDraw::SetObjectColorKeyFromPixel(sprite);
    else
      elDraw::SetObjectColorKey(sprite, static_cast<int32_t>(key));
  }
  if (Engine::workSprite != 0) elDraw::SetObjectColorKey(Engine::workSprite, static_cast<int32_t>(key));
}

// The 3D textures without an alpha mask of their own take the key colour as transparency.
void KeyAllTextures(int32_t mode, uint32_t key) {
  const Scene::Loaders& l = Scene::loaders;
  for (size_t i = 0; i < Scene::ImageFlatTable.size(); ++i) {
    const Scene::ImageFlatRecord& t = Scene::ImageFlatTable[i];
    if (t.texture == 0 || t.hasAlpha != 0) continue;
    uint32_t k = key;
    if (mode == 1) {
      const int32_t first = i < Scene::ImageTable.size() ? Scene::ImageTable[i] : 0;
      if (first == 0 || !l.topLeftPixel || !l.topLeftPixel(first, &k)) k = 0;
    }
    if (l.setTextureKeyColor)
      l.setTextureKeyColor((k & 0xFF) / 255.0f, (k >> 8 & 0xFF) / 255.0f, (k >> 16 & 0xFF) / 255.0f);
    if (l.colorKeyToAlpha) l.colorKeyToAlpha(t.texture);
  }
}

}  // namespace

void ClearScreen(int32_t, int32_t, int32_t, int32_t, int32_t) {
  Script::ChargePixels(ScreenPixels());
  elDraw::ClearTarget();
}

void ChargePresent() { Script::ChargePixels(2 * ScreenPixels()); }

void PresentNow(int32_t, int32_t, int32_t, int32_t, int32_t) {
  ChargePresent();
  elDraw::Present(Engine::sRfMode != 0);
}

void FillScreen(int32_t, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  Script::ChargePixels(ScreenPixels());
  if (a1 <= 0 && a2 <= 0 && a3 <= 0) {
    elDraw::FillTargetWhite();
    return;
  }
  uint32_t value;
  if (Engine::use32BitColor != 0) {
    // A 32-bit back buffer is filled with the colour asked for, at its full precision.
    auto channel = [](int32_t c) { return std::clamp(c, 0, 255); };
    value = elDraw::ColorToPixel(Rgb(channel(a1), channel(a2), channel(a3)));
  } else {
    const int32_t c[3] = {a1, a2, a3};
    value = 0;
    for (int i = 0; i < 3; ++i) {
      // In single precision, so that 255 gives the full 31.
      const int32_t five = Num::TruncToInt(static_cast<float>(c[i]) * 0.121568627f);
      value |= static_cast<uint32_t>(five) << elDraw::rgb555Shift[i];
    }
  }
  elDraw::FillTargetRect(0, 0, Engine::gameWidth, Engine::gameHeight, value);
}

void SetColorKeyMode(int32_t, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (a1 != 0 && a1 != 1 && a1 != 2) return;
  // Keying a texture goes over its pixels; the image's own sprite stands for its size.
  int64_t pixels = 0;
  for (int32_t sprite : Scene::ImageTable) {
    if (const platform::Surface* surface = elDraw::ObjectSurface(sprite))
      pixels += int64_t{surface->width()} * surface->height();
  }
  Script::Charge(static_cast<int64_t>(Scene::ImageTable.size()));
  Script::ChargePixels(pixels);
  const uint32_t given = a1 == 0 ? 0 : Rgb(a2, a3, a4);
  KeyAllSprites(a1, given);
  KeyAllTextures(a1, a1 == 2 ? given : 0);
}

void SetDrawColor(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  drawColor = Rgb(Script::GetInt(*self, a1), Script::GetInt(*self, a2), Script::GetInt(*self, a3));
}

void DrawLine(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SoftShape(n, a1, a2, a3, a4, Line); }
void DrawRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SoftShape(n, a1, a2, a3, a4, Rect); }
void DrawEllipse(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SoftShape(n, a1, a2, a3, a4, Ellipse);
}
void DrawAdditiveLine(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SoftShape(n, a1, a2, a3, a4, AddLine);
}

void FillRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const Box b = ShapeBox(*self, a1, a2, a3, a4);
  Script::ChargePixels(FilledPixels(b));
  elDraw::FillRect(b.x1, b.y1, b.x2, b.y2, drawColor);
  ObjDraw::RestoreClip();
}

void GetLineDistance(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  auto v = [&](int32_t slot) { return static_cast<float>(Script::Get(*self, slot)); };
  float ax = 0, ay = 0, bx = 0, by = 0;
  if (a4 != 0) {
    ax = v(a4);
    ay = v(a4 + 1);
    bx = v(a4 + 2);
    by = v(a4 + 3);
  }
  Script::Set(*self, a1, ObjDraw::SignedLineDistance({ax, ay}, {bx, by}, {v(a2), v(a3)}));
}

}  // namespace Cmd
