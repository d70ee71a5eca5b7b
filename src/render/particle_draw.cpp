/*
 * Draws a single particle per call, in one of the forms held by a table of handlers that is built
 * for 16-bit or 32-bit pixels. A handler takes trail length, lifetime and spawn point from the
 * owning emitter `o`, and colours, offsets and fade steps from the settings emitter `s`. It turns
 * the particle into a View, then branches on age: above 0 the head is drawn, while at 0 or below
 * only what is left of a trail can appear. Pixel and line forms write through the soft primitives;
 * sprite forms rewrite a shared template event and hand it to ObjDraw::Draw, so their order of
 * writes and draws matters.
 */
#include "render/particle_draw.h"

#include <cmath>

#include "core/angles.h"
#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "media/draw/soft_primitives.h"
#include "render/draw_types.h"

namespace Particle {

using Event::Emitter;
using Event::ParticleArrays;
using Event::TrailPoint;
using Num::TruncToInt;

namespace {

constexpr DrawFn NoDraw = Dispatch::NoOp;

}  // namespace

// Every slot is callable before the start-up fills the table.
std::array<DrawFn, kDrawCount> ParticleDrawTable = Dispatch::NoOpTable<DrawFn, kDrawCount>();

namespace {

// The newest trail point index a loop may touch: the record's trail length, bounded by the store.
int32_t TrailTop(const Emitter& b, const ParticleArrays& a) {
  // The result is an index, not a count: a trailLength of 10 with 8 stored points gives 7, and a
  // negative length gives 0.
  int32_t t = b.trailLength;
  if (t > a.trailPoints - 1) t = a.trailPoints - 1;
  return t < 0 ? 0 : t;
}

// The depth's primitives as the particle forms call them: points, and lines clipped point by point.
template <int32_t Bits>
struct Depth {
  static constexpr const elDraw::SoftPrimitives& P = elDraw::SoftPrimitivesOf(Bits);
  static constexpr auto Put = P.putPixel;
  static constexpr auto Add = P.addPixel;
  static constexpr auto Smear = P.addPixelFromLeft;
  static int Line(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t k) { return P.line(a, b, c, d, k, 1); }
  static int AddLine(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t k) { return P.addLine(a, b, c, d, k, 1); }
};

// A colour stepped in floating point; packed per point as 0x00BBGGRR from the low 8 bits.
struct Color {
  // Components are not clamped when packed: 256 wraps to 0 and -1 to 255, so the steps have to
  // keep them within 0 to 255. Red 255, green 128, blue 0 packs to 0x000080FF.
  double r, g, b;
  uint32_t Pack() const {
    return (static_cast<uint32_t>(TruncToInt(r)) & 255u) | ((static_cast<uint32_t>(TruncToInt(g)) & 255u) << 8) |
           ((static_cast<uint32_t>(TruncToInt(b)) & 255u) << 16);
  }
};

Color Head(const Emitter& s) { return {double(s.red), double(s.green), double(s.blue)}; }
Color Second(const Emitter& s) { return {double(s.red2), double(s.green2), double(s.blue2)}; }
// The head colour less `a` age steps: red 200 with a step of 2 at age 30 gives 140.
Color Faded(const Emitter& s, double a) {
  return {s.red - a * s.ageStepRed, s.green - a * s.ageStepGreen, s.blue - a * s.ageStepBlue};
}
// The trail steps lead from the second colour towards the head colour. Loops that start at the
// oldest point step up, and those that start at the head step down.
void StepUp(Color& c, const Emitter& s) { c.r += s.trailStepRed; c.g += s.trailStepGreen; c.b += s.trailStepBlue; }
void StepDown(Color& c, const Emitter& s) { c.r -= s.trailStepRed; c.g -= s.trailStepGreen; c.b -= s.trailStepBlue; }

struct Pt {
  int32_t x, y;
};
// Kept within +-2^30 so the few pixels around a point never overflow; the clip drops them anyway.
int32_t Coord(int64_t v) {
  constexpr int64_t kLimit = int64_t{1} << 30;
  return static_cast<int32_t>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}
// The offset is added in 64 bits, so the sum cannot overflow before Coord bounds it.
Pt Screen(float x, float y, const Emitter& s) {
  return {Coord(int64_t{TruncToInt(x)} + s.drawOffsetX), Coord(int64_t{TruncToInt(y)} + s.drawOffsetY)};
}

// The view of one particle a handler works on.
struct View {
  Event::Particle* p;
  TrailPoint* trail;
  int32_t top;  // newest-to-oldest bound: trail points 0..top
  Pt head;
  Pt point(int32_t i, const Emitter& s) const { return Screen(trail[i].x, trail[i].y, s); }
};
// The trail bound comes from the owner while the offsets come from `s`; the two emitters are
// separate arguments and must not be swapped.
View ViewOf(Emitter* owner, const ParticleArrays& a, int32_t i, const Emitter& s) {
  Event::Particle* p = a.Slot(i);
  return {p, a.Trail(i), TrailTop(*owner, a), Screen(p->x, p->y, s)};
}
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Dot-trail range of a dying particle (age -k): the k oldest points.
// A dying age below -(trail points) (the record's trail length rewritten) is bounded by the store.
int32_t DyingDotLow(const View& v) {
  // With top 7 and age -3 this gives 5, so points 7, 6 and 5 are drawn. At age 0 it gives top + 1
  // and the loop draws nothing.
  const int32_t lo = v.top + v.p->age + 1;
  return lo < 0 ? 0 : lo;
}
// One higher than the dot bound, because segment i also reads point i - 1: top 7 and age -3 give
// 6, two segments joining the points 5, 6 and 7. The floor of 1 keeps that read from reaching
// point -1.
int32_t DyingLineLow(const View& v) {
  const int32_t lo = v.top + v.p->age + 2;
  return lo < 1 ? 1 : lo;
}

// The five positions are distinct, so an adding Px touches each of them once.
template <class D, int (*Px)(int32_t, int32_t, uint32_t)>
void PlusA(Pt h, uint32_t c) {  // right, left, down, up, centre
  Px(h.x + 1, h.y, c); Px(h.x - 1, h.y, c); Px(h.x, h.y + 1, c); Px(h.x, h.y - 1, c); Px(h.x, h.y, c);
}
template <class D, int (*Px)(int32_t, int32_t, uint32_t)>
void PlusB(Pt h, uint32_t c) {  // left, right, up, down, centre
  Px(h.x - 1, h.y, c); Px(h.x + 1, h.y, c); Px(h.x, h.y - 1, c); Px(h.x, h.y + 1, c); Px(h.x, h.y, c);
}

// Goes from the oldest point to the newest, so newer dots land on top. The colour starts at the
// second colour at `hi`, whatever index that is, so a shortened trail still begins with it.
template <int (*Px)(int32_t, int32_t, uint32_t)>
void DotsFrom(const View& v, const Emitter& s, int32_t hi, int32_t lo) {
  Color c = Second(s);
  for (int32_t i = hi; i >= lo; --i) {
    const Pt q = v.point(i, s);
    Px(q.x, q.y, c.Pack());
    StepUp(c, s);
  }
}

template <int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t), bool Thick>
void Seg(Pt a, Pt b, uint32_t c) {
  // A thick segment is the same line drawn five times, shifted by one pixel each way and then
  // unshifted. The copies can share pixels, which counts when Ln adds instead of overwriting.
  if constexpr (Thick) {
    static constexpr int32_t dx[5] = {-1, 1, 0, 0, 0}, dy[5] = {0, 0, -1, 1, 0};
    for (int k = 0; k < 5; ++k) Ln(a.x + dx[k], a.y + dy[k], b.x + dx[k], b.y + dy[k], c);
  } else {
    Ln(a.x, a.y, b.x, b.y, c);
  }
}

// Segments point i-1 to point i for i from hi down to lo, colour from `start` stepping up (or fixed).
template <int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t), bool Thick, bool Fixed>
void SegsFrom(const View& v, const Emitter& s, int32_t hi, int32_t lo, Color c) {
  for (int32_t i = hi; i >= lo; --i) {
    Seg<Ln, Thick>(v.point(i - 1, s), v.point(i, s), c.Pack());
    if constexpr (!Fixed) StepUp(c, s);
  }
}

// Trail first, head segment last and on top. While alive the trail is limited by age: at age 2
// with top 7 it draws segments 2 and 1, then the line from the head to point 0.
template <class D, int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t), bool Thick>
void LineTrailT(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) {
    SegsFrom<Ln, Thick, false>(v, *s, Min(v.p->age, v.top), 1, Second(*s));
    Seg<Ln, Thick>(v.head, v.point(0, *s), Head(*s).Pack());
  } else {
    SegsFrom<Ln, Thick, false>(v, *s, v.top, DyingLineLow(v), Second(*s));
  }
}

// Walks from the newest point to older ones, starting at the head colour and stepping down, the
// reverse of LineTrailT. Age only decides whether the head is joined on; the rest of the trail
// does not shrink while dying.
template <class D, int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t), bool Thick>
void HeadLineTrailT(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) Seg<Ln, Thick>(v.head, v.point(0, *s), Head(*s).Pack());
  Color c = Head(*s);
  for (int32_t k = 1; k <= v.top - 1; ++k) {
    Seg<Ln, Thick>(v.point(k - 1, *s), v.point(k, *s), c.Pack());
    StepDown(c, *s);
  }
}

// The whole trail has one colour, taken from the age. A dying particle keeps the colour it has at
// the owner's full lifetime, since its negative age would push the fade the wrong way.
template <class D, int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t)>
void FadeLineTrailT(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) {
    const Color f = Faded(*s, v.p->age);
    SegsFrom<Ln, false, true>(v, *s, Min(v.p->age, v.top), 1, f);
    Seg<Ln, false>(v.head, v.point(0, *s), f.Pack());
  } else {
    SegsFrom<Ln, false, true>(v, *s, v.top, DyingLineLow(v), Faded(*s, o->lifetime));
  }
}

template <class D>
void Dot(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) D::Put(v.head.x, v.head.y, Head(*s).Pack());
}
template <class D>
void DotTrail(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) {
    DotsFrom<D::Put>(v, *s, v.top, 0);
    D::Put(v.head.x, v.head.y, Head(*s).Pack());
  } else {
    DotsFrom<D::Put>(v, *s, v.top, DyingDotLow(v));
  }
}
// Gives -1, 0 or 1 for a fraction from 0 up to but not including 1: 0.5 gives -1 - (-1) = 0.
int32_t Step3() { return -1 - TruncToInt(-3.0 * Random::Fraction()); }
template <int (*Px)(int32_t, int32_t, uint32_t)>
void ClusterOf(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  // The offsets accumulate as a random walk, so the four pixels after the head lie at most 1, 2, 3
  // and 4 away on each axis. A live particle takes eight random numbers here and any other takes
  // none; changing that shifts the random sequence for later users.
  int32_t dx = Step3();
  int32_t dy = Step3();
  Px(v.head.x, v.head.y, c);
  for (int k = 0; k < 3; ++k) {
    Px(v.head.x + dx, v.head.y + dy, c);
    dx += Step3();
    dy += Step3();
  }
  Px(v.head.x + dx, v.head.y + dy, c);
}
template <class D>
void Twinkle(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) D::Put(v.head.x, v.head.y, (Random::Next() < 16384 ? Second(*s) : Head(*s)).Pack());
}
template <int (*Px)(int32_t, int32_t, uint32_t)>
void FadeDotOf(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) Px(v.head.x, v.head.y, Faded(*s, v.p->age).Pack());
}
template <class D>
void Flicker(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  // With dHalfAB at zero just the head pixel is drawn, so a dying particle's trail shows only on
  // the nonzero calls.
  if (Engine::dHalfAB != 0) {
    if (v.p->age > 0) {
      DotsFrom<D::Put>(v, *s, v.top, 0);
      PlusA<D, D::Put>(v.head, Head(*s).Pack());
    } else {
      DotsFrom<D::Put>(v, *s, v.top, DyingDotLow(v));
    }
  } else if (v.p->age > 0) {
    D::Put(v.head.x, v.head.y, Head(*s).Pack());
  }
}
template <class D>
void FadePlus(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  if (Engine::dHalfAB != 0) PlusB<D, D::Put>(v.head, c); else D::Put(v.head.x, v.head.y, c);
}
template <int (*Px)(int32_t, int32_t, uint32_t)>
void SprayOf(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  for (int k = 0; k < 3; ++k) {
    // For fractions below 1, the first two dots fall within -3 to 2 of the head on each axis and
    // the third within -2 to 1. Each dot is placed from the head itself, not from the dot before.
    const double span = k < 2 ? 6.0 : 4.0;
    const int32_t half = k < 2 ? 3 : 2;
    const int32_t dx = TruncToInt(span * Random::Fraction()) - half;
    const int32_t dy = TruncToInt(span * Random::Fraction()) - half;
    Px(v.head.x + dx, v.head.y + dy, c);
  }
}
template <int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t)>
void RingOf(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age <= 0 || s->ringSegments < 1) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  // The ring is centred on the owner's spawn point, not on the particle, whose distance from there
  // is the radius and whose direction sets the first vertex.
  const int64_t cx = int64_t{o->spawnX} + s->drawOffsetX, cy = int64_t{o->spawnY} + s->drawOffsetY;
  const double ddx = v.p->x - static_cast<double>(o->spawnX), ddy = v.p->y - static_cast<double>(o->spawnY);
  const double r = std::sqrt(ddx * ddx + ddy * ddy);
  auto vertex = [&](int32_t a) {
    return Pt{Coord(cx + TruncToInt(r * Angle::Sin(a))), Coord(cy + TruncToInt(r * Angle::NegCos(a)))};
  };
  int32_t a = TruncToInt(v.p->direction);
  Pt prev = vertex(a);
  // Draws ringSegments chords, each starting where the last ended. The ring closes only if the
  // steps add up to a full turn: four quarter-turn steps make a closed square, three leave one
  // side open.
  for (int32_t n = 1; n <= s->ringSegments; ++n) {
    a = Num::WrapAdd(a, s->ringSegmentStep);
    const Pt q = vertex(a);
    Ln(q.x, q.y, prev.x, prev.y, c);
    prev = q;
  }
}
template <class D>
void FadeBlock(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  D::Put(v.head.x, v.head.y, c); D::Put(v.head.x + 1, v.head.y, c);
  D::Put(v.head.x, v.head.y + 1, c); D::Put(v.head.x + 1, v.head.y + 1, c);
}
// Unlike DotTrail, the live trail stops at the particle's age, so points with a higher index are
// not added to the picture.
template <class D>
void AddDotTrail(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) {
    DotsFrom<D::Add>(v, *s, Min(v.p->age, v.top), 0);
    PlusA<D, D::Add>(v.head, Head(*s).Pack());
  } else {
    DotsFrom<D::Add>(v, *s, v.top, DyingDotLow(v));
  }
}
template <class D>
void AddFadePlus(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) {
  const View v = ViewOf(o, arr, i, *s);
  if (v.p->age > 0) PlusB<D, D::Add>(v.head, Faded(*s, v.p->age).Pack());
}

template <class D>
constexpr std::array<DrawFn, kDrawCount> TableOf() {
  // The position in this list is the draw type's number, so entries must not be reordered. Types 1
  // to 15 overwrite pixels, 16 to 19 are sprites and do not depend on the depth, and 20 to 29 use
  // the adding primitives.
  return {NoDraw,
          Dot<D>,
          DotTrail<D>,
          LineTrailT<D, D::Line, false>,
          ClusterOf<D::Put>,
          HeadLineTrailT<D, D::Line, false>,
          Twinkle<D>,
          FadeDotOf<D::Put>,
          Flicker<D>,
          FadePlus<D>,
          SprayOf<D::Put>,
          RingOf<D::Line>,
          LineTrailT<D, D::Line, true>,
          HeadLineTrailT<D, D::Line, true>,
          FadeLineTrailT<D, D::Line>,
          FadeBlock<D>,
          Sprite,
          SpriteTrail,
          SpriteLife,
          SpriteTrailLife,
          FadeDotOf<D::Add>,
          FadeDotOf<D::Smear>,
          ClusterOf<D::Add>,
          AddDotTrail<D>,
          AddFadePlus<D>,
          SprayOf<D::Smear>,
          LineTrailT<D, D::AddLine, false>,
          RingOf<D::AddLine>,
          LineTrailT<D, D::AddLine, true>,
          FadeLineTrailT<D, D::AddLine>};
}

// ---- sprite types

enum class FrameRule { Age, Life };

void SetFrame(ObjectRecord& t, int32_t f) {
  // Frames run left to right, then down: with 4 columns of 32 by 32 cells, frame 6 is column 2,
  // row 1, so x runs from 64 to 96 and y starts 32 below initSrcY1. The test for zero columns also
  // guards the division.
  if (t.animDef != 0 && t.sheetCols != 0) {
    // In 64 bits and wrapped to 32, so sheet sizes from data cannot overflow.
    const int64_t cols = t.sheetCols;
    t.dDrawY1 = static_cast<int32_t>(static_cast<uint32_t>((f / cols) * t.cellH + t.initSrcY1));
    t.dDrawY2 = Num::WrapAdd(t.dDrawY1, t.cellH);
    t.dDrawX1 = static_cast<int32_t>(static_cast<uint32_t>((f % cols) * t.cellW));
    t.dDrawX2 = Num::WrapAdd(t.dDrawX1, t.cellW);
  } else {
    t.dDrawX1 = t.initSrcX1;
    t.dDrawY1 = t.initSrcY1;
    t.dDrawX2 = t.initSrcX2;
    t.dDrawY2 = t.initSrcY2;
  }
}

int32_t LastFrame(const ObjectRecord& t) {
  // A missing animation event counts as having last frame 0, a single frame.
  EventEntry* a = Event::At(t.animDef);
  return a != nullptr ? a->body.anim.animEnd[0] : 0;
}

// Puts the template's centre on the particle and keeps the fraction, where Screen cuts to whole
// pixels.
void Place(ObjectRecord& t, const Emitter& s, double px, double py) {
  t.dXdwpos = static_cast<float>(s.drawOffsetX + px - t.centerX);
  t.dYdwpos = static_cast<float>(s.drawOffsetY + py - t.centerY);
}

void SpriteCommon(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s, bool trail, FrameRule rule) {
  EventEntry* te = Event::At(s->template_);
  if (te == nullptr) return;
  // This record is shared by every particle using the template, and what is written here stays in
  // it after the call. Blend and zoom are left as they are when their fade is off.
  ObjectRecord& t = te->body.obj;
  const View v = ViewOf(o, arr, i, *s);
  const int32_t age = v.p->age;
  if (!trail && age <= 0) return;
  if (t.animDef != 0) {
    const int32_t last = LastFrame(t);
    int32_t f;
    if (rule == FrameRule::Age) {
      // Plays in a loop at cAnimSp + 1 ages per frame: age 17, cAnimSp 2 and last frame 3 give 5,
      // then 5 % 4 = 1. A dying particle holds the frame of its full lifetime.
      const double a = age > 0 ? age : o->lifetime;
      f = TruncToInt(a / (t.cAnimSp + 1.0));
      const int32_t m = Num::WrapAdd(last, 1);
      f = m != 0 ? static_cast<int32_t>(static_cast<int64_t>(f) % m) : 0;
    } else {
      // Spreads the animation once over the lifetime. With last frame 7 and lifetime 99, age 55
      // gives 4; the added ones keep age 99 at frame 7 instead of running past it.
      f = age > 0 ? TruncToInt((last + 1.0) / (o->lifetime + 1.0) * age) : last;
      t.cNowFrm = f;
    }
    SetFrame(t, f);
  } else {
    SetFrame(t, 0);
  }
  // The angle is written on each call, replacing the template's own even when both flags are
  // clear. Flag 2 adds a hundredth of spinRate per age: rate 250 at age 10 adds 25.
  t.dAngle = (s->spriteAngleFlags & 1) != 0 ? TruncToInt(v.p->direction) : 0;
  if ((s->spriteAngleFlags & 2) != 0) t.dAngle = Num::WrapAdd(t.dAngle, TruncToInt(age * s->spinRate * 0.01));
  const int32_t n = s->template_;
  if (!trail) {
    Place(t, *s, v.p->x, v.p->y);
    if (s->alphaFade != 0) t.dBlend = TruncToInt(s->alphaStart - age * static_cast<double>(s->ageStepAlpha));
    if (s->zoomFade != 0) t.dZoom = static_cast<float>(s->zoomStart - age * static_cast<double>(s->ageStepZoom));
    ObjDraw::Draw(n);
    return;
  }
  // The trail starts at its oldest point with the end values and steps towards the start values,
  // so newer sprites are drawn over older ones. Placement, blend and zoom must be set before each
  // Draw, as all the points use the one template.
  double blend = s->alphaEnd, zoom = s->zoomEnd;
  const int32_t hi = age > 0 ? Min(age, v.top) : v.top;
  const int32_t lo = age > 0 ? 0 : DyingDotLow(v);
  for (int32_t k = hi; k >= lo; --k) {
    Place(t, *s, v.trail[k].x, v.trail[k].y);
    if (s->alphaFade != 0) t.dBlend = TruncToInt(blend);
    if (s->zoomFade != 0) t.dZoom = static_cast<float>(TruncToInt(zoom));
    ObjDraw::Draw(n);
    blend += s->trailStepAlpha;
    zoom += s->trailStepZoom;
  }
  // The head comes last, on top of its trail, with the exact start values instead of stepped ones.
  if (age > 0) {
    Place(t, *s, v.p->x, v.p->y);
    if (s->alphaFade != 0) t.dBlend = s->alphaStart;
    if (s->zoomFade != 0) t.dZoom = static_cast<float>(s->zoomStart);
    ObjDraw::Draw(n);
  }
}

}  // namespace

void Sprite(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) { SpriteCommon(o, arr, i, s, false, FrameRule::Age); }
void SpriteTrail(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) { SpriteCommon(o, arr, i, s, true, FrameRule::Age); }
void SpriteLife(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) { SpriteCommon(o, arr, i, s, false, FrameRule::Life); }
void SpriteTrailLife(Emitter* o, const ParticleArrays& arr, int32_t i, Emitter* s) { SpriteCommon(o, arr, i, s, true, FrameRule::Life); }

// Replaces all the entries at once. The primitives write pixels of one size, so the table has to
// match the surface's depth.
void BuildDrawTable16() { ParticleDrawTable = TableOf<Depth<16>>(); }
void BuildDrawTable32() { ParticleDrawTable = TableOf<Depth<32>>(); }
// Fills with NoDraw and not with null, so a call through the table stays valid and draws nothing.
void ClearDrawTable() { ParticleDrawTable.fill(NoDraw); }

}  // namespace Particle
