#include "render/flat_draw.h"

#include <cmath>
#include <cstdlib>

#include "core/angles.h"
#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/scene_tables.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "render/render_state.h"
#include "render/screen_fx.h"

namespace ObjDraw {

namespace {

using Factor = platform::BlendFactor;

constexpr double kTwoPi = 6.283185307179586;

// How a type blends: the device capability that enables it, and its factor pair.
enum class Blend { Alpha, Add, Multiply, Negative };

void SetBlend(Blend b) {
  const el4D::Device& d = el4D::device;
  switch (b) {
    case Blend::Alpha: el4D::SetBlendStates(d.canAlpha, Factor::srcAlpha, Factor::invSrcAlpha); break;
    case Blend::Add: el4D::SetBlendStates(d.canAdd, Factor::srcAlpha, Factor::one); break;
    case Blend::Multiply: el4D::SetBlendStates(d.canMultiply, Factor::destColor, Factor::srcAlpha); break;
    case Blend::Negative: el4D::SetBlendStates(d.canNegative, Factor::invDestColor, Factor::zero); break;
  }
}

// `dAngle` masked (and kept so) and as radians: a growing angle turns the quad clockwise.
float Radians(ObjectRecord& r) {
  r.dAngle &= Angle::angleMask;
  if (Angle::angleUnits == 0) return 0.0f;
  double radians = static_cast<double>(r.dAngle) / Angle::angleUnits * kTwoPi;
  if (radians == kTwoPi) radians = 0.0;
  return static_cast<float>(radians);
}

// The quad's size: the cell, or the cell zoomed by `dZoom` percent.
void ZoomedSize(const ObjectRecord& r, float& w, float& h) {
  w = static_cast<float>(r.cellW);
  h = static_cast<float>(r.cellH);
  if (r.dZoom == 100.0f) return;
  const float z = ZoomFactor(r.dZoom);
  w *= z;
  h *= z;
}

// Point-sampled quads land on whole pixels (toward zero), so that they stay sharp and do not shimmer
// as they move by fractions of a pixel: point sampling applies when the quad is not smaller than its
// cell and magnification is point, or when it is smaller and minification is point.
void Snap(const ObjectRecord& r, float& x, float& y) {
  if ((texMagFilter == 1 && r.dZoom >= 100.0f) || (texMinFilter == 1 && r.dZoom < 100.0f)) {
    x = std::trunc(x);
    y = std::trunc(y);
  }
}

// The top-left corner of a quad w x h kept centred on a cell whose top-left is (x, y), snapped.
void Centred(const ObjectRecord& r, float x, float y, float w, float h, float& left, float& top) {
  left = x + static_cast<float>(r.cellW) / 2 - w / 2;
  top = y + static_cast<float>(r.cellH) / 2 - h / 2;
  Snap(r, left, top);
}

// The event's cell as a quad of the flat, zoomed and kept centred on the cell, turned by radians.
void PutTurned(const ObjectRecord& r, int32_t flat, float radians) {
  float w, h, x, y;
  ZoomedSize(r, w, h);
  Centred(r, r.dXdwpos, r.dYdwpos, w, h, x, y);
  el4D::Flat::PutRotated(x, y, radians, flat, static_cast<float>(r.dDrawX1), static_cast<float>(r.dDrawY1),
                         static_cast<float>(r.dDrawX2), static_cast<float>(r.dDrawY2), w, h);
}

// ---- The turned and zoomed quad (35, 36, 41).

template <Blend blend>
void Turned(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const float radians = Radians(*r);
  const int32_t flat = Scene::EventFlat(n);
  if (flat == 0) return;
  SetBlend(blend);
  el4D::Flat::SetAlpha(flat, BlendFactor(r->dBlend));
  PutTurned(*r, flat, radians);
}

// ---- Digits of quads (42, 43): `l0` in decimal, the units digit at the draw position, the others
// leftward by the unzoomed glyph's width and the gap; each glyph turned and zoomed about its own centre.

template <Blend blend>
void DigitQuads(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const float radians = Radians(*r);
  const int32_t flat = Scene::EventFlat(n);
  // Without sheet columns no glyph can be found on the sheet.
  if (flat == 0 || r->sheetCols == 0) return;
  int64_t digits[10];
  int64_t v = std::llabs(static_cast<int64_t>(r->l[0]));
  for (int64_t& d : digits) {
    d = v % 10;
    v /= 10;
  }
  int count = 10;
  while (count > 1 && digits[count - 1] == 0) --count;

  float w, h;
  ZoomedSize(*r, w, h);
  SetBlend(blend);
  el4D::Flat::SetAlpha(flat, BlendFactor(r->dBlend));
  const double advance = static_cast<double>(r->cellW) + r->dGapSz;
  const int64_t cw = r->cellW, ch = r->cellH, cols = r->sheetCols;
  auto glyph = [&](int64_t d, int k) {
    const float at = static_cast<float>(static_cast<double>(r->dXdwpos) - (k - 1) * advance);
    float x, y;
    Centred(*r, at, r->dYdwpos, w, h, x, y);
    const float sx = static_cast<float>(cw * (d % cols));
    const float sy = static_cast<float>(static_cast<int64_t>(r->initSrcY1) + ch * (d / cols));
    el4D::Flat::PutRotated(x, y, radians, flat, sx, sy, sx + static_cast<float>(cw), sy + static_cast<float>(ch), w,
                           h);
  };
  for (int k = 1; k <= count; ++k) glyph(digits[k - 1], k);
  if (r->l[0] < 0) glyph(10, count + 1);  // the minus glyph
}

// ---- The free quad (44, 45): the cell stretched onto the corners f0..f7, in perspective.

template <Blend blend>
void FreeQuad(int32_t n) {
  const ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const int32_t flat = Scene::EventFlat(n);
  if (flat == 0) return;
  const float* f = r->f;
  SetBlend(blend);
  el4D::Flat::SetAlpha(flat, BlendFactor(r->dBlend));
  el4D::Flat::SetSourceRect(flat, static_cast<float>(r->dDrawX1), static_cast<float>(r->dDrawY1),
                            static_cast<float>(r->dDrawX2), static_cast<float>(r->dDrawY2));
  el4D::Flat::SetPositions(flat, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
  float weight[4];
  QuadWeights(weight, {f[0], f[1]}, {f[2], f[3]}, {f[4], f[5]}, {f[6], f[7]});
  // The flat's vertex order: bottom-left, top-left, bottom-right, top-right.
  el4D::Flat::SetRhw(flat, weight[2], weight[0], weight[3], weight[1]);
  el4D::Flat::Draw(flat);
  el4D::Flat::SetRhw(flat, 1, 1, 1, 1);
}

// ---- Text of quads (46, 47): `drawText` as a format of `l0`, each glyph a quad of the flat from the
// event's image used as a font sheet (glyphs from the space on, `sheetCols` to a row).

template <Blend blend>
void TextQuads(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  r->drawText[11] = 0;
  const int32_t flat = Scene::EventFlat(n);
  if (flat == 0) return;
  SetBlend(blend);
  el4D::Flat::SetAlpha(flat, BlendFactor(r->dBlend));
  if (r->sheetCols == 0) return;  // no glyph can be found on the sheet
  char text[256];
  Fx::FormatDataText(text, r->drawText, r->l[0]);
  Fx::FontPrintFlatText(DrawPos(r->dXdwpos), DrawPos(r->dYdwpos), flat, r->sheetCols, r->cellW, r->cellH, r->dGapSz,
                        text);
}

// ---- Two passes (48): the sprite alpha-blended at full opacity, then once more by `dBlend`: added at
// dBlend percent when above 0, negated at -dBlend percent when below.

void TwoPass(int32_t n) {
  ObjectRecord* r = Event::Obj(n);
  if (r == nullptr) return;
  const float radians = Radians(*r);
  const int32_t flat = Scene::EventFlat(n);
  if (flat == 0) return;
  SetBlend(Blend::Alpha);
  el4D::Flat::SetAlpha(flat, 1.0f);
  PutTurned(*r, flat, radians);
  if (r->dBlend == 0) return;
  SetBlend(r->dBlend > 0 ? Blend::Add : Blend::Negative);
  // -dBlend in 64 bits: the most negative percent has no int32 opposite.
  el4D::Flat::SetAlpha(flat, static_cast<float>(std::llabs(static_cast<int64_t>(r->dBlend)) * 0.01));
  el4D::Flat::Draw(flat);
}

}  // namespace

void FlatAlpha(int32_t n) { Turned<Blend::Alpha>(n); }
void FlatAdd(int32_t n) { Turned<Blend::Add>(n); }
void FlatMultiply(int32_t n) { Turned<Blend::Multiply>(n); }
void FlatNumberAlpha(int32_t n) { DigitQuads<Blend::Alpha>(n); }
void FlatNumberAdd(int32_t n) { DigitQuads<Blend::Add>(n); }
void FlatQuadAlpha(int32_t n) { FreeQuad<Blend::Alpha>(n); }
void FlatQuadAdd(int32_t n) { FreeQuad<Blend::Add>(n); }
void FlatTextAlpha(int32_t n) { TextQuads<Blend::Alpha>(n); }
void FlatTextAdd(int32_t n) { TextQuads<Blend::Add>(n); }
void FlatTwoPass(int32_t n) { TwoPass(n); }

namespace {
constexpr FlatType kFlatTypes[] = {
    {35, FlatAlpha},       {36, FlatAdd},       {41, FlatMultiply}, {42, FlatNumberAlpha}, {43, FlatNumberAdd},
    {44, FlatQuadAlpha},   {45, FlatQuadAdd},   {46, FlatTextAlpha}, {47, FlatTextAdd},    {48, FlatTwoPass},
};
}  // namespace

std::span<const FlatType> FlatTypes() { return kFlatTypes; }

bool LineIntersect(Point* out, Point a1, Point a2, Point b1, Point b2) {
  const float det = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
  if (det == 0.0f) return false;
  if (out != nullptr) {
    const float t = ((b2.y - b1.y) * (b1.x - a1.x) - (b2.x - b1.x) * (b1.y - a1.y)) / det;
    *out = Point{a1.x + (a2.x - a1.x) * t, a1.y + (a2.y - a1.y) * t};
  }
  return true;
}

float SignedLineDistance(Point a, Point b, Point p) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0f) return 0.0f;
  return (dx / length) * (p.y - a.y) - (dy / length) * (p.x - a.x);
}

float LineDistance(Point a, Point b, Point p) { return std::fabs(SignedLineDistance(a, b, p)); }

void QuadWeights(float (&out)[4], Point topLeft, Point topRight, Point bottomLeft, Point bottomRight) {
  const Point corner[4] = {topLeft, topRight, bottomLeft, bottomRight};
  Point p, q;
  // p: where the top and bottom edges meet; q: where the diagonals cross.
  const bool hasP = LineIntersect(&p, topLeft, topRight, bottomRight, bottomLeft);
  const bool hasQ = LineIntersect(&q, topLeft, bottomRight, topRight, bottomLeft);
  Point a, b;
  if (hasP && hasQ) {
    a = p;
    b = q;
  } else if (hasP) {
    a = p;
    b = Point{p.x + bottomRight.x - topLeft.x, p.y + bottomRight.y - topLeft.y};
  } else if (hasQ) {
    a = q;
    b = Point{q.x + topRight.x - topLeft.x, q.y + topRight.y - topLeft.y};
  } else {
    for (float& w : out) w = 1.0f;
    return;
  }
  for (int i = 0; i < 4; ++i) out[i] = LineDistance(a, b, corner[i]);
}

void Connect3D() {
  Dispatch::SetIfEmpty(device3D.setViewport, el4D::SetViewport);
  Dispatch::SetIfEmpty(device3D.setTextureFilter, el4D::SetTextureFilter);
}

}  // namespace ObjDraw
