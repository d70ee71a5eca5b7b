/*
 * Runs particle emitters: Burst starts particles in free slots, Update moves, draws and ages them,
 * and UpdatePaused only draws them. A particle's age carries its state: 0 is a free slot, positive
 * is alive, and negative is a dying trail that counts up to 0. Update reaches the motion and draw
 * handlers through two shared tables, and the draw table is chosen again for the colour depth
 * before each use. An emitter of motion type 11 moves nothing itself but draws another emitter's
 * particles in its own style. Prepare or PrepareBorrow must have derived the colour steps before
 * the handlers use them.
 */
#include "render/particles.h"

#include <cmath>

#include "core/angles.h"
#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/scene_tables.h"
#include "media/draw/blit_fast.h"
#include "media/draw/display.h"
#include "media/draw/soft_primitives.h"
#include "media/draw/sprites.h"
#include "render/draw_types.h"
#include "render/layers.h"
#include "render/render_state.h"

namespace Particle {

using Event::Emitter;
using Event::ParticleArrays;
using Event::ParticlesOf;
using Event::TrailPoint;
using Num::TruncToInt;

namespace {

constexpr MoveFn NoMove = Dispatch::NoOp;
constexpr DrawFn NoDraw = Dispatch::NoOp;

// Being constexpr, it lets the tables be initialised as constants, before code that runs at
// start-up could call through them.
template <class F, size_t N>
constexpr std::array<F, N> Filled(F f) {
  std::array<F, N> t{};
  for (F& x : t) x = f;
  return t;
}

}  // namespace

// Every slot is callable before the start-up fills the tables.
std::array<MoveFn, kMoveCount> ParticleMoveTable = Filled<MoveFn, kMoveCount>(NoMove);
std::array<DrawFn, kDrawCount> ParticleDrawTable = Filled<DrawFn, kDrawCount>(NoDraw);

namespace {

// The object record of entry n, or null.
ObjectRecord* ObjAt(int64_t n) {
  EventEntry* e = Event::At(n);
  return e != nullptr ? &e->body.obj : nullptr;
}

// The newest trail point index a loop may touch: the record's trail length, bounded by the store.
int32_t TrailTop(const Emitter& b, const ParticleArrays& a) {
  // A trail length of 10 over a store of 8 points gives 7, the last valid index; a negative length
  // gives 0.
  int32_t t = b.trailLength;
  if (t > a.trailPoints - 1) t = a.trailPoints - 1;
  return t < 0 ? 0 : t;
}

// Adding half away from zero before truncating rounds 2.5 to 3 and -2.5 to -3, so angles on both
// sides of zero round alike.
int32_t Nearest(double v) { return TruncToInt(v >= 0 ? v + 0.5 : v - 0.5); }

// The angle from (x, y) toward (tx, ty), in [0, angleUnits).
int32_t AngleTo(double dx, double dy) {
  // Passing dx first and -dy second makes zero point up the screen and a quarter turn point right.
  // This must agree with the Sin and NegCos pair that turns a direction into a velocity.
  int32_t a = Nearest(std::atan2(dx, -dy) / Angle::radiansPerUnit);
  // atan2 gives a negative angle for the left half of the circle, so adding one full turn is
  // enough to bring the result into range.
  if (a < 0) a += Angle::angleUnits;
  return a;
}

// Only the displacement is scaled: with timeScale 0.5 and vx 4 the particle moves 2, while vx
// itself stays 4, so the scale does not build up from frame to frame.
void Move(Emitter* b, Event::Particle* p) {
  p->x = static_cast<float>(p->x + p->vx * b->timeScale);
  p->y = static_cast<float>(p->y + p->vy * b->timeScale);
}

// Changes the velocity only, in hundredths per call; callers run it before Move so that the new
// velocity already counts in this frame.
void Accel(Emitter* b, Event::Particle* p) {
  p->vx = static_cast<float>(p->vx + b->accelX * 0.01);
  p->vy = static_cast<float>(p->vy + b->accelY * 0.01);
}

// Finishes the steering motions: updates and limits the speed, then rebuilds the velocity from
// direction and speed. The former vx and vy are discarded, so a caller must change the direction
// before calling this.
void SteerTail(Emitter* b, Event::Particle* p) {
  p->speed = static_cast<float>(p->speed + b->speedChange * 0.01);
  // Limits are in hundredths and count as absent only when both are zero. The lower limit is
  // applied last, so it wins if the two are crossed.
  if (b->speedMax != 0 || b->speedMin != 0) {
    double s = p->speed;
    const double hi = b->speedMax * 0.01, lo = b->speedMin * 0.01;
    if (hi < s) s = hi;
    if (lo > s) s = lo;
    p->speed = static_cast<float>(s);
  }
  // The angle is truncated for the lookup only. A turnRate of 25 adds 0.25 per frame, and the
  // heading used here changes after several frames.
  const int32_t d = TruncToInt(p->direction);
  p->vx = static_cast<float>(Angle::Sin(d) * p->speed);
  p->vy = static_cast<float>(Angle::NegCos(d) * p->speed);
  Move(b, p);
}

// Adds a random push and the emitter's current wind to the velocity, then accelerates and moves.
// Both random numbers are drawn before anything else, x first, which fixes the order in the random
// sequence.
void Jitter(Emitter* b, Event::Particle* p) {
  const double r1 = Random::Fraction();
  const double r2 = Random::Fraction();
  // The offset shifts the random range: range 200 with offset 100 runs from -100 upward. A draw of
  // 0.25 gives 50 - 100 = -50, or -0.005 on vx when there is no wind.
  const int32_t sx = Num::WrapAdd(Num::WrapSub(TruncToInt(r1 * b->jitterRangeX), b->jitterOffsetX), b->windX);
  const int32_t sy = Num::WrapAdd(Num::WrapSub(TruncToInt(r2 * b->jitterRangeY), b->jitterOffsetY), b->windY);
  Accel(b, p);
  p->vx = static_cast<float>(p->vx + sx * 0.0001);
  p->vy = static_cast<float>(p->vy + sy * 0.0001);
  Move(b, p);
}

// Edges relative to the particle's position; the default reaches one pixel to each side.
struct Box {
  int32_t x1 = -1, y1 = -1, x2 = 1, y2 = 1;
};

// Draw types 16 to 19 are the sprite types, so they collide with the template's hit rectangle.
// Subtracting the centre makes it relative to the particle: cHitX1 10 with centerX 16 gives -6.
// Without a template record the default box stays.
Box ParticleBox(const Emitter& b) {
  Box box;
  if (b.drawType >= 16 && b.drawType <= 19) {
    if (const ObjectRecord* t = ObjAt(b.template_)) {
      box = {Num::WrapSub(t->cHitX1, t->centerX), Num::WrapSub(t->cHitY1, t->centerY),
             Num::WrapSub(t->cHitX2, t->centerX), Num::WrapSub(t->cHitY2, t->centerY)};
    }
  }
  return box;
}

// Compares the cells covered after the move with those covered at (ox, oy) to find which way the
// particle entered solid ground, then bounces or ends it. Without a usable tile map the particle
// simply keeps its new position.
void Collide(Emitter* b, Event::Particle* p, double ox, double oy) {
  EventEntry* me = Event::At(b->collisionMap);
  if (me == nullptr || me->EventKind != Event::Kind::TileMap) return;
  TileMap* map = Scene::MapAt(me->body.obj.b[0]);
  if (map == nullptr || map->cellSize <= 0 || map->width <= 0 || map->height <= 0) return;
  const Box bx = ParticleBox(*b);
  const double c = map->cellSize;
  // If solidHigh is not above solidLow, the range shrinks to the single value solidLow, so setting
  // only the low end marks one tile value as solid.
  const int32_t lo = b->solidLow, hi = b->solidHigh > b->solidLow ? b->solidHigh : b->solidLow;
  auto solid = [&](int32_t col, int32_t row) {
    const uint8_t* cell = map->Cell(col, row);
    // A cell that the map cannot supply counts as open.
    return cell != nullptr && *cell >= lo && *cell <= hi;
  };
  const double x = p->x, y = p->y;
  int32_t col0 = TruncToInt((x + bx.x1) / c), row0 = TruncToInt((y + bx.y1) / c);
  int32_t col1 = TruncToInt((x + bx.x2) / c), row1 = TruncToInt((y + bx.y2) / c);
  // Only the inner-facing ends are clamped. A box wholly past the right edge keeps col0 above
  // col1, so the loops visit nothing and no collision is found.
  if (col0 < 0) col0 = 0;
  if (row0 < 0) row0 = 0;
  if (col1 >= map->width) col1 = map->width - 1;
  if (row1 >= map->height) row1 = map->height - 1;
  // The old cells are not clamped, so the comparisons below hold even when the particle came from
  // beyond the map's edge.
  const int32_t oc0 = TruncToInt((ox + bx.x1) / c), or0 = TruncToInt((oy + bx.y1) / c);
  const int32_t oc1 = TruncToInt((ox + bx.x2) / c), or1 = TruncToInt((oy + bx.y2) / c);
  int32_t sides = 0;
  bool any = false;
  for (int32_t j = row0; j <= row1; ++j) {
    for (int32_t k = col0; k <= col1; ++k) {
      if (!solid(k, j)) continue;
      any = true;
      // One cell can set two bits: a solid cell both above and to the right of the old box gives 1
      // + 2 = 3, which is handled as a corner.
      if (j < or0) sides |= 1;
      if (k > oc1) sides |= 2;
      if (j > or1) sides |= 4;
      if (k < oc0) sides |= 8;
    }
  }
  if (!any) return;
  if (b->collisionKill == 1) {
    // Update adds 1 to the age after the move handler, so -1 becomes 0 and the slot is free at the
    // end of the same update.
    p->age = -1;
    return;
  }
  const double bounce = b->bouncePercent * 0.01;
  auto vertical = [&](bool top) {
    // Going up, the box's top edge is put back on the top of the old row. Going down, the half
    // pixel keeps the bottom edge in the old row: c 16, or1 3 and y2 1 give y 62.5 and an edge at
    // 63.5.
    p->y = static_cast<float>(top ? or0 * c - bx.y1 : (or1 + 1) * c - bx.y2 - 0.5);
    // A bouncePercent of 50 turns vy 4 into -2; 0 stops the motion on this axis.
    p->vy = static_cast<float>(-(bounce * p->vy));
  };
  auto horizontal = [&](bool right) {
    p->x = static_cast<float>(right ? (oc1 + 1) * c - bx.x2 - 0.5 : oc0 * c - bx.x1);
    p->vx = static_cast<float>(-(bounce * p->vx));
  };
  switch (sides) {
    case 1: vertical(true); return;
    case 4: vertical(false); return;
    case 2: horizontal(true); return;
    case 8: horizontal(false); return;
    // The four corner cases: up-right, down-right, up-left and down-left. The leading row and
    // column are searched for further solid cells beside the corner cell; one in the row calls for
    // a vertical bounce, one in the column for a horizontal one, and both can happen together.
    case 3: case 6: case 9: case 12: {
      const bool top = (sides & 1) != 0, right = (sides & 2) != 0;
      const int32_t row = top ? row0 : row1, col = right ? col1 : col0;
      bool v = false, h = false;
      for (int32_t k = col0; k <= col1; ++k) v = v || (k != col && solid(k, row));
      for (int32_t j = row0; j <= row1; ++j) h = h || (j != row && solid(col, j));
      if (!v && !h) {
        const int64_t ax = std::llabs(static_cast<int64_t>(TruncToInt(p->vx * 100.0)));
        const int64_t ay = std::llabs(static_cast<int64_t>(TruncToInt(p->vy * 100.0)));
        // Speeds are compared in whole hundredths, and a tie takes the vertical bounce.
        if (ax >= ay) v = true; else h = true;
      }
      if (v) vertical(top);
      if (h) horizontal(right);
      return;
    }
    // Reached when no side was found, because the solid cell was already under the old box, or
    // when opposite or three sides were hit. There is no single direction to push the particle, so
    // it ends.
    default: p->age = -1; return;
  }
}

// Steps the velocity toward the target by homeStep hundredths on each chosen axis. A missing or
// inactive target leaves the velocity as it was, and the caller's Move still carries the particle
// on.
void Home(Emitter* b, Event::Particle* p, bool onX, bool onY) {
  EventEntry* t = Event::At(b->homingTarget);
  if (t == nullptr || t->EventState != Event::State::Active) return;
  const ObjectRecord& o = t->body.obj;
  if (onX) {
    const double tx = o.centerX + o.dXdwpos;
    // A particle exactly level with the target takes the positive step.
    p->vx = static_cast<float>(tx < p->x ? p->vx - b->homeStepX * 0.01 : p->vx + b->homeStepX * 0.01);
  }
  if (onY) {
    const double ty = o.centerY + o.dYdwpos;
    p->vy = static_cast<float>(ty < p->y ? p->vy - b->homeStepY * 0.01 : p->vy + b->homeStepY * 0.01);
  }
}

}  // namespace

// ---- motion

void MoveLinear(Emitter* b, int32_t i) { Move(b, ParticlesOf(*b).Slot(i)); }
void MoveAccel(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  Accel(b, p);
  Move(b, p);
}
void MoveAccelCollide(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  // The position must be saved before Move overwrites it, since Collide needs to know where the
  // particle came from.
  const double ox = p->x, oy = p->y;
  Accel(b, p);
  Move(b, p);
  Collide(b, p, ox, oy);
}
void MoveSteer(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  p->direction = static_cast<float>(p->direction + b->turnRate * 0.01);
  SteerTail(b, p);
}
void MoveJitter(Emitter* b, int32_t i) { Jitter(b, ParticlesOf(*b).Slot(i)); }
void MoveJitterCollide(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  const double ox = p->x, oy = p->y;
  Jitter(b, p);
  Collide(b, p, ox, oy);
}
void MoveHomeY(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  Home(b, p, false, true);
  Move(b, p);
}
void MoveHomeX(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  Home(b, p, true, false);
  Move(b, p);
}
void MoveHomeXY(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  Home(b, p, true, true);
  Move(b, p);
}
void MoveTurnToward(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  EventEntry* t = Event::At(b->homingTarget);
  if (t != nullptr && t->EventState == Event::State::Active) {
    const ObjectRecord& o = t->body.obj;
    const int32_t a = AngleTo(o.centerX + o.cXnpos - p->x, o.centerY + o.cYnpos - p->y);
    // Masking makes the difference a forward turn within one circle. If the target lies a quarter
    // turn behind the heading, the result is three quarters, more than angleHalf, so the particle
    // turns backward.
    const int32_t diff = Num::WrapSub(a, TruncToInt(p->direction)) & Angle::angleMask;
    const double turn = b->turnRate * 0.01;
    p->direction = static_cast<float>(Angle::angleHalf < diff ? p->direction - turn : p->direction + turn);
  }
  // Runs even without a target, so the particle then flies on along its last heading and its speed
  // still changes.
  SteerTail(b, p);
}
// Lends the scratch object to one particle: copies its state in, runs the motion program, and
// copies the result back. PrepareScratch must have set the emitter-wide fields earlier in the same
// Update. The age goes in but is not read back.
void MoveScript(Emitter* b, int32_t i) {
  Event::Particle* p = ParticlesOf(*b).Slot(i);
  EventEntry* se = Event::At(Event::ScratchIndex());
  if (se == nullptr) return;
  ObjectRecord& s = se->body.obj;
  s.cMAngle = TruncToInt(p->direction);
  s.cMSpeed = p->speed;
  // Takes over the values left in the scratch record before the particle's own velocity replaces
  // them below.
  s.cXaddcp = s.cXadd;
  s.cYaddcp = s.cYadd;
  s.cScrCnt = p->age;
  // Spawn sets age 1, so the flag is 0 on a particle's first run and 1 afterwards.
  s.cNowFlg = p->age != 1 ? 1 : 0;
  s.cXadd = p->vx;
  s.cYadd = p->vy;
  s.cXnpos = s.cXpos = p->x;
  s.cYnpos = s.cYpos = p->y;
  s.cRetVal = s.attachFrame = s.cHitDir = s.cHitEvt = 0;
  Motion::RunProgram(Event::ScratchIndex());
  // cMAngle was loaded as a whole number, so this motion drops the fraction of the direction on
  // each run.
  p->direction = static_cast<float>(s.cMAngle);
  p->speed = s.cMSpeed;
  p->vx = s.cXadd;
  p->vy = s.cYadd;
  p->x = s.cXnpos;
  p->y = s.cYnpos;
}

void BuildMoveTable() {
  // The index is the emitter's motionType. Slot 11 stays a no-op because Update treats that type
  // as borrowing and returns before it looks up a move handler.
  ParticleMoveTable = {NoMove,         MoveLinear,   MoveAccel,  MoveAccelCollide, MoveSteer,
                       MoveJitter,     MoveJitterCollide, MoveHomeY, MoveHomeX,   MoveHomeXY,
                       MoveTurnToward, NoMove,       MoveScript};
}

// ---- drawing

namespace {

// Gathers one depth's pixel and line routines under common names. They are static functions so
// that the handler templates can take them as template arguments, which leaves no depth test per
// pixel.
struct Depth16 {
  static int Put(int32_t x, int32_t y, uint32_t c) { return elDraw::PutPixel16(x, y, c); }
  static int Add(int32_t x, int32_t y, uint32_t c) { return elDraw::AddPixel16(x, y, c); }
  static int Smear(int32_t x, int32_t y, uint32_t c) { return elDraw::AddPixelFromLeft16(x, y, c); }
  static int Line(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t k) { return elDraw::Line16(a, b, c, d, k, 1); }
  static int AddLine(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t k) {
    return elDraw::AddLine16(a, b, c, d, k, 1);
  }
};
struct Depth32 {
  static int Put(int32_t x, int32_t y, uint32_t c) { return elDraw::PutPixel32(x, y, c); }
  static int Add(int32_t x, int32_t y, uint32_t c) { return elDraw::AddPixel32(x, y, c); }
  static int Smear(int32_t x, int32_t y, uint32_t c) { return elDraw::AddPixelFromLeft32(x, y, c); }
  static int Line(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t k) { return elDraw::Line32(a, b, c, d, k, 1); }
  static int AddLine(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t k) {
    return elDraw::AddLine32(a, b, c, d, k, 1);
  }
};

// A colour stepped in floating point; packed per point as 0x00BBGGRR from the low 8 bits.
struct Color {
  // Channels are not clamped: Pack keeps the low 8 bits, so 300 comes out as 44 and -1 as 255.
  double r, g, b;
  uint32_t Pack() const {
    return (static_cast<uint32_t>(TruncToInt(r)) & 255u) | ((static_cast<uint32_t>(TruncToInt(g)) & 255u) << 8) |
           ((static_cast<uint32_t>(TruncToInt(b)) & 255u) << 16);
  }
};

Color Head(const Emitter& s) { return {double(s.red), double(s.green), double(s.blue)}; }
Color Second(const Emitter& s) { return {double(s.red2), double(s.green2), double(s.blue2)}; }
// The colour for age a, moving from the first colour to the second over the lifetime. With red
// 200, red2 100 and lifetime 50 the step is 2, so age 10 gives 180 and age 50 gives 100.
Color Faded(const Emitter& s, double a) {
  return {s.red - a * s.ageStepRed, s.green - a * s.ageStepGreen, s.blue - a * s.ageStepBlue};
}
// Used when drawing from the oldest point toward the head: with red 200, red2 100 and trailLength
// 9 the step is 10, so the points take 100, 110, 120 and so on.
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
Pt Screen(float x, float y, const Emitter& s) {
  // The sum is made in 64 bits, so a far-off particle plus a large offset reaches Coord without
  // having wrapped round to a visible position.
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
// The owner supplies the particle and its trail bounds, while the style supplies only the screen
// offset. When an emitter borrows particles these are two different emitters.
View ViewOf(Emitter* owner, int32_t i, const Emitter& s) {
  const ParticleArrays& a = ParticlesOf(*owner);
  Event::Particle* p = a.Slot(i);
  return {p, a.Trail(i), TrailTop(*owner, a), Screen(p->x, p->y, s)};
}
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// Dot-trail range of a dying particle (age -k): the k oldest points.
// A dying age below -(trail points) (the record's trail length rewritten) is bounded by the store.
int32_t DyingDotLow(const View& v) {
  // With top 9 and age -3 this gives 7, so points 9, 8 and 7 are drawn. A dying particle is no
  // longer moved by its handler, so the newer points repeat the place where it stopped and are
  // left out.
  const int32_t lo = v.top + v.p->age + 1;
  return lo < 0 ? 0 : lo;
}
int32_t DyingLineLow(const View& v) {
  // One higher than for dots, because segment i joins points i - 1 and i: top 9 and age -3 give
  // segments 8 and 9 over the same three points. The floor of 1 keeps i - 1 from going below 0.
  const int32_t lo = v.top + v.p->age + 2;
  return lo < 1 ? 1 : lo;
}

template <class D, int (*Px)(int32_t, int32_t, uint32_t)>
void PlusA(Pt h, uint32_t c) {  // right, left, down, up, centre
  Px(h.x + 1, h.y, c); Px(h.x - 1, h.y, c); Px(h.x, h.y + 1, c); Px(h.x, h.y - 1, c); Px(h.x, h.y, c);
}
template <class D, int (*Px)(int32_t, int32_t, uint32_t)>
void PlusB(Pt h, uint32_t c) {  // left, right, up, down, centre
  Px(h.x - 1, h.y, c); Px(h.x + 1, h.y, c); Px(h.x, h.y - 1, c); Px(h.x, h.y + 1, c); Px(h.x, h.y, c);
}

// Draws from the oldest point to the newest, so newer dots cover older ones. The colour starts at
// the second colour at hi, however short the range is, and nothing is drawn if hi is below lo.
template <int (*Px)(int32_t, int32_t, uint32_t)>
void DotsFrom(const View& v, const Emitter& s, int32_t hi, int32_t lo) {
  Color c = Second(s);
  for (int32_t i = hi; i >= lo; --i) {
    const Pt q = v.point(i, s);
    Px(q.x, q.y, c.Pack());
    StepUp(c, s);
  }
}

// A thick line is five thin ones: shifted left, right, up and down, and last the unshifted one.
template <int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t), bool Thick>
void Seg(Pt a, Pt b, uint32_t c) {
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
  // Needs lo of at least 1, since each pass reads point i - 1.
  for (int32_t i = hi; i >= lo; --i) {
    Seg<Ln, Thick>(v.point(i - 1, s), v.point(i, s), c.Pack());
    if constexpr (!Fixed) StepUp(c, s);
  }
}

// Draws a live trail only as far back as the particle's age, since older points still hold the
// spawn position, and then joins the newest point to the head. A dying particle has no head
// segment.
template <class D, int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t), bool Thick>
void LineTrailT(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) {
    SegsFrom<Ln, Thick, false>(v, *s, Min(v.p->age, v.top), 1, Second(*s));
    Seg<Ln, Thick>(v.head, v.point(0, *s), Head(*s).Pack());
  } else {
    SegsFrom<Ln, Thick, false>(v, *s, v.top, DyingLineLow(v), Second(*s));
  }
}

// Colours the trail from the head backward, starting with the first colour and stepping toward the
// second. The whole trail is drawn while dying too; it shrinks because Update keeps filling it
// with the resting position.
template <class D, int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t), bool Thick>
void HeadLineTrailT(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) Seg<Ln, Thick>(v.head, v.point(0, *s), Head(*s).Pack());
  Color c = Head(*s);
  for (int32_t k = 1; k <= v.top - 1; ++k) {
    Seg<Ln, Thick>(v.point(k - 1, *s), v.point(k, *s), c.Pack());
    StepDown(c, *s);
  }
}

// The whole line has one colour, taken from the age.
template <class D, int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t)>
void FadeLineTrailT(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) {
    const Color f = Faded(*s, v.p->age);
    SegsFrom<Ln, false, true>(v, *s, Min(v.p->age, v.top), 1, f);
    Seg<Ln, false>(v.head, v.point(0, *s), f.Pack());
  } else {
    // Dying ages are negative, so the full lifetime is used instead, which holds the line at its
    // final colour. The owner's lifetime is the right one for a borrowed particle, because
    // PrepareBorrow divides the style's steps by it.
    SegsFrom<Ln, false, true>(v, *s, v.top, DyingLineLow(v), Faded(*s, o->lifetime));
  }
}

template <class D>
void Dot(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) D::Put(v.head.x, v.head.y, Head(*s).Pack());
}
template <class D>
void DotTrail(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) {
    // The whole trail is drawn from the first frame. Spawn puts unused points on the spawn
    // position, so they only repaint one pixel there.
    DotsFrom<D::Put>(v, *s, v.top, 0);
    D::Put(v.head.x, v.head.y, Head(*s).Pack());
  } else {
    DotsFrom<D::Put>(v, *s, v.top, DyingDotLow(v));
  }
}
// Gives -1, 0 or 1: a draw of 0.5 truncates -1.5 to -1 and returns 0, and a draw of 0.9 truncates
// -2.7 to -2 and returns 1.
int32_t Step3() { return -1 - TruncToInt(-3.0 * Random::Fraction()); }
template <int (*Px)(int32_t, int32_t, uint32_t)>
void ClusterOf(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  // Separate statements fix the order of the random draws, x before y; as arguments of one call
  // their order would be unspecified.
  int32_t dx = Step3();
  int32_t dy = Step3();
  Px(v.head.x, v.head.y, c);
  for (int k = 0; k < 3; ++k) {
    Px(v.head.x + dx, v.head.y + dy, c);
    // The offsets add up, so the pixels form a short random walk away from the head; the last one,
    // drawn after the loop, can lie four pixels off on either axis.
    dx += Step3();
    dy += Step3();
  }
  Px(v.head.x + dx, v.head.y + dy, c);
}
template <class D>
void Twinkle(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  // The colour is drawn again on each call, so a live particle can switch between its two colours
  // from frame to frame. A dying one uses up no random number.
  if (v.p->age > 0) D::Put(v.head.x, v.head.y, (Random::Next() < 16384 ? Second(*s) : Head(*s)).Pack());
}
template <int (*Px)(int32_t, int32_t, uint32_t)>
void FadeDotOf(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) Px(v.head.x, v.head.y, Faded(*s, v.p->age).Pack());
}
template <class D>
void Flicker(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  // Trail and plus shape appear only while dHalfAB is nonzero; in the other phase a live particle
  // is a single dot and a dying one is not drawn.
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
void FadePlus(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  if (Engine::dHalfAB != 0) PlusB<D, D::Put>(v.head, c); else D::Put(v.head.x, v.head.y, c);
}
template <int (*Px)(int32_t, int32_t, uint32_t)>
void SprayOf(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  for (int k = 0; k < 3; ++k) {
    // Two pixels spread over a wider square and the third over a tighter one. For the first two, a
    // draw of 0.75 gives 4.5, truncated to 4, minus 3, so an offset of 1.
    const double span = k < 2 ? 6.0 : 4.0;
    const int32_t half = k < 2 ? 3 : 2;
    const int32_t dx = TruncToInt(span * Random::Fraction()) - half;
    const int32_t dy = TruncToInt(span * Random::Fraction()) - half;
    Px(v.head.x + dx, v.head.y + dy, c);
  }
}
// Draws the circle around the owner's spawn point that passes through the particle, as
// ringSegments straight pieces. It closes only if the segment steps add up to a full turn.
template <int (*Ln)(int32_t, int32_t, int32_t, int32_t, uint32_t)>
void RingOf(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age <= 0 || s->ringSegments < 1) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  // The spawn point is read when drawing, so moving the emitter also moves the centre of rings
  // already in flight.
  const int64_t cx = int64_t{o->spawnX} + s->drawOffsetX, cy = int64_t{o->spawnY} + s->drawOffsetY;
  const double ddx = v.p->x - static_cast<double>(o->spawnX), ddy = v.p->y - static_cast<double>(o->spawnY);
  const double r = std::sqrt(ddx * ddx + ddy * ddy);
  auto vertex = [&](int32_t a) {
    return Pt{Coord(cx + TruncToInt(r * Angle::Sin(a))), Coord(cy + TruncToInt(r * Angle::NegCos(a)))};
  };
  // The first vertex lies at the particle's direction; each pass then joins the new vertex to the
  // previous one.
  int32_t a = TruncToInt(v.p->direction);
  Pt prev = vertex(a);
  for (int32_t n = 1; n <= s->ringSegments; ++n) {
    a = Num::WrapAdd(a, s->ringSegmentStep);
    const Pt q = vertex(a);
    Ln(q.x, q.y, prev.x, prev.y, c);
    prev = q;
  }
}
template <class D>
void FadeBlock(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age <= 0) return;
  const uint32_t c = Faded(*s, v.p->age).Pack();
  D::Put(v.head.x, v.head.y, c); D::Put(v.head.x + 1, v.head.y, c);
  D::Put(v.head.x, v.head.y + 1, c); D::Put(v.head.x + 1, v.head.y + 1, c);
}
template <class D>
void AddDotTrail(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) {
    // The range stops at the age because additive dots sum up: the unused points all lie on the
    // spawn position and would build one bright pixel there.
    DotsFrom<D::Add>(v, *s, Min(v.p->age, v.top), 0);
    PlusA<D, D::Add>(v.head, Head(*s).Pack());
  } else {
    DotsFrom<D::Add>(v, *s, v.top, DyingDotLow(v));
  }
}
template <class D>
void AddFadePlus(Emitter* o, int32_t i, Emitter* s) {
  const View v = ViewOf(o, i, *s);
  if (v.p->age > 0) PlusB<D, D::Add>(v.head, Faded(*s, v.p->age).Pack());
}

// The place in this list is the emitter's drawType. Types 16 to 19 must stay the sprite handlers
// and 20 to 29 the additive ones, because IsSpriteType, IsAdditiveType and ParticleBox test those
// numbers directly.
template <class D>
constexpr std::array<DrawFn, kDrawCount> TableOf() {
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

// Selects the part of the sheet to draw. With 4 columns of 32 by 32 cells and initSrcY1 0, frame 7
// lies in row 1, column 3, so the rectangle runs from (96, 32) to (128, 64). Without an animation
// or columns the stored rectangle is used.
void SetFrame(ObjectRecord& t, int32_t f) {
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

// Returns the index of the last frame, not a count; a missing animation entry gives 0, so only
// frame 0 is shown.
int32_t LastFrame(const ObjectRecord& t) {
  EventEntry* a = Event::At(t.animDef);
  return a != nullptr ? a->body.anim.animEnd[0] : 0;
}

// Subtracting the centre puts the sprite's centre on the particle: px 100 with no offset and
// centerX 16 places the left edge at 84.
void Place(ObjectRecord& t, const Emitter& s, double px, double py) {
  t.dXdwpos = static_cast<float>(s.drawOffsetX + px - t.centerX);
  t.dYdwpos = static_cast<float>(s.drawOffsetY + py - t.centerY);
}

// Shares one template record among all the particles: each draw writes its frame, angle, place,
// blend and zoom into the record and then draws it. Blend and zoom are written only if their fade
// is on; otherwise the template's current values apply.
void SpriteCommon(Emitter* o, int32_t i, Emitter* s, bool trail, FrameRule rule) {
  EventEntry* te = Event::At(s->template_);
  if (te == nullptr) return;
  ObjectRecord& t = te->body.obj;
  const View v = ViewOf(o, i, *s);
  const int32_t age = v.p->age;
  if (!trail && age <= 0) return;
  if (t.animDef != 0) {
    const int32_t last = LastFrame(t);
    int32_t f;
    if (rule == FrameRule::Age) {
      // A dying trail has no positive age, so it keeps the frame that belongs to the end of the
      // lifetime.
      const double a = age > 0 ? age : o->lifetime;
      // With cAnimSp 3 a frame lasts 4 ages, so age 10 shows frame 2. The remainder by the frame
      // count below makes the animation loop.
      f = TruncToInt(a / (t.cAnimSp + 1.0));
      const int32_t m = Num::WrapAdd(last, 1);
      // An animation ending at -1 would make the divisor 0, so frame 0 is used. The 64-bit
      // remainder keeps the smallest int32 divided by -1 from overflowing.
      f = m != 0 ? static_cast<int32_t>(static_cast<int64_t>(f) % m) : 0;
    } else {
      // Spreads the frames once over the lifetime: last 7 and lifetime 31 give frame 4 at age 16.
      // At age 31 the result is 7.75, truncated to 7, so it does not pass the last frame.
      f = age > 0 ? TruncToInt((last + 1.0) / (o->lifetime + 1.0) * age) : last;
      t.cNowFrm = f;
    }
    SetFrame(t, f);
  } else {
    SetFrame(t, 0);
  }
  t.dAngle = (s->spriteAngleFlags & 1) != 0 ? TruncToInt(v.p->direction) : 0;
  // The spin follows from the age and is added to the angle set above: spinRate 200 at age 50 adds
  // 100 angle units.
  if ((s->spriteAngleFlags & 2) != 0) t.dAngle = Num::WrapAdd(t.dAngle, TruncToInt(age * s->spinRate * 0.01));
  const int32_t n = s->template_;
  if (!trail) {
    Place(t, *s, v.p->x, v.p->y);
    if (s->alphaFade != 0) t.dBlend = TruncToInt(s->alphaStart - age * static_cast<double>(s->ageStepAlpha));
    if (s->zoomFade != 0) t.dZoom = static_cast<float>(s->zoomStart - age * static_cast<double>(s->ageStepZoom));
    ObjDraw::Draw(n);
    return;
  }
  // The trail starts with the end values at its oldest point and steps toward the start values, so
  // blend and zoom approach those of the head.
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
  // The head is drawn last so that it lies over its own trail, and it takes the exact start values
  // instead of the stepped ones.
  if (age > 0) {
    Place(t, *s, v.p->x, v.p->y);
    if (s->alphaFade != 0) t.dBlend = s->alphaStart;
    if (s->zoomFade != 0) t.dZoom = static_cast<float>(s->zoomStart);
    ObjDraw::Draw(n);
  }
}

}  // namespace

// These four differ only in two choices: whether the trail is drawn, and whether the animation
// loops by age or is stretched once over the lifetime.
void Sprite(Emitter* o, int32_t i, Emitter* s) { SpriteCommon(o, i, s, false, FrameRule::Age); }
void SpriteTrail(Emitter* o, int32_t i, Emitter* s) { SpriteCommon(o, i, s, true, FrameRule::Age); }
void SpriteLife(Emitter* o, int32_t i, Emitter* s) { SpriteCommon(o, i, s, false, FrameRule::Life); }
void SpriteTrailLife(Emitter* o, int32_t i, Emitter* s) { SpriteCommon(o, i, s, true, FrameRule::Life); }

void BuildDrawTable16() { ParticleDrawTable = TableOf<Depth16>(); }
void BuildDrawTable32() { ParticleDrawTable = TableOf<Depth32>(); }
// Filling with no-ops instead of nulls lets Update keep moving and ageing particles while drawing
// is skipped.
void ClearDrawTable() { ParticleDrawTable.fill(NoDraw); }

}  // namespace Particle

namespace Emitter {

using Event::ParticleArrays;
using Event::ParticlesOf;
using Num::TruncToInt;

namespace {

// Links between emitters may form a cycle in bad data (a spawn link leading back to its emitter
// recurses without end); bursts nested deeper than this are dropped.
constexpr int kMaxBurstDepth = 32;
// Counts the bursts now running inside one another. Burst raises it only after its early return,
// so each path beyond that point must reach the decrement at its end.
int burstDepth = 0;

// The kind test keeps the body of some other entry from being used as an emitter, so links and
// sources that point at another kind count as missing.
Event::Emitter* EmitterAt(int64_t n) {
  EventEntry* e = Event::At(n);
  if (e == nullptr || (e->EventKind != Event::Kind::Emitter && e->EventKind != Event::Kind::EmitterPaused))
    return nullptr;
  return &e->body.emitter;
}

int32_t Nearest(double v) { return TruncToInt(v >= 0 ? v + 0.5 : v - 0.5); }

int32_t AngleTo(double dx, double dy) {
  int32_t a = Nearest(std::atan2(dx, -dy) / Angle::radiansPerUnit);
  if (a < 0) a += Angle::angleUnits;
  return a;
}

// Integer quotient as the steps use it; a zero divisor (a trail length of -1 in the data) gives 0.
float IntStep(int32_t a, int32_t b, int32_t divisor) {
  if (divisor == 0) return 0.0f;
  const int64_t d = static_cast<int64_t>(a) - b;
  // The division drops the fraction before the result becomes a float: a difference of 150 over 8
  // gives 18, not 18.75.
  return static_cast<float>(d / divisor);
}

void CopyClip(Event::Emitter& b) {
  b.workClipX1 = b.clipX1;
  b.workClipY1 = b.clipY1;
  b.workClipX2 = b.clipX2;
  b.workClipY2 = b.clipY2;
}

// Derives the values the handlers use and marks the emitter as prepared. Burst calls this only
// while prepared is 0, so a later change to colours, lifetime or time scale has no effect until
// that flag is cleared.
void Prepare(Event::Emitter& b) {
  // From the oldest point to the head there are trailLength + 1 steps: a length of 4 and a red
  // difference of 100 give 20 per step.
  const int32_t t1 = Num::WrapAdd(b.trailLength, 1);
  b.trailStepRed = IntStep(b.red, b.red2, t1);
  b.trailStepGreen = IntStep(b.green, b.green2, t1);
  b.trailStepBlue = IntStep(b.blue, b.blue2, t1);
  b.trailStepAlpha = IntStep(b.alphaStart, b.alphaEnd, t1);
  b.trailStepZoom = IntStep(b.zoomStart, b.zoomEnd, t1);
  const float life = static_cast<float>(b.lifetime);
  // Age steps keep their fraction, unlike the trail steps: a difference of 100 over a lifetime of
  // 40 gives 2.5.
  b.ageStepRed = static_cast<float>(int64_t{b.red} - b.red2) / life;
  b.ageStepGreen = static_cast<float>(int64_t{b.green} - b.green2) / life;
  b.ageStepBlue = static_cast<float>(int64_t{b.blue} - b.blue2) / life;
  b.ageStepAlpha = static_cast<float>(int64_t{b.alphaStart} - b.alphaEnd) / life;
  b.ageStepZoom = static_cast<float>(int64_t{b.zoomStart} - b.zoomEnd) / life;
  b.timeScale = static_cast<float>(b.timeScalePercent * 0.01);
  CopyClip(b);
  b.cursor = 0;
  b.prepared = 1;
}

// The borrowing emitter's steps come from its own colours over the drawn emitter's sizes.
void PrepareBorrow(Event::Emitter& b, const Event::Emitter& s) {
  if (b.prepared != 0) return;
  // The trail length and lifetime come from the source, because the ages and trail points drawn
  // are those of its particles.
  const int32_t t1 = Num::WrapAdd(s.trailLength, 1);
  b.trailStepRed = IntStep(b.red, b.red2, t1);
  b.trailStepGreen = IntStep(b.green, b.green2, t1);
  b.trailStepBlue = IntStep(b.blue, b.blue2, t1);
  b.trailStepAlpha = IntStep(b.alphaStart, b.alphaEnd, t1);
  const float life = static_cast<float>(s.lifetime);
  b.ageStepRed = static_cast<float>(int64_t{b.red} - b.red2) / life;
  b.ageStepGreen = static_cast<float>(int64_t{b.green} - b.green2) / life;
  b.ageStepBlue = static_cast<float>(int64_t{b.blue} - b.blue2) / life;
  b.ageStepAlpha = static_cast<float>(int64_t{b.alphaStart} - b.alphaEnd) / life;
  CopyClip(b);
  b.prepared = 1;
}

bool Blinked(const Event::Emitter& b) {
  if (b.blinkMode == 0) return false;
  // Mode 1 hides the emitter while dHalfAB is zero and other nonzero modes hide it in the opposite
  // phase, so two emitters can alternate.
  return b.blinkMode == 1 ? Engine::dHalfAB == 0 : Engine::dHalfAB != 0;
}

void DrawOffset(Event::Emitter& b) {
  if (b.anchor == 0) {
    b.drawOffsetX = b.drawOffsetY = 0;
    return;
  }
  EventEntry* a = Event::At(b.anchor);
  // With the anchor entry gone, the last offset stays in use.
  if (a == nullptr) return;
  const ObjectRecord& o = a->body.obj;
  if (b.collisionMap != 0) {
    // With a collision map, particles live in map coordinates and the anchor's position is
    // subtracted: an anchor at 300 puts a particle at 340 on screen at 40. Otherwise the anchor's
    // centre is the origin and is added.
    b.drawOffsetX = Num::WrapNeg(TruncToInt(o.cXnpos));
    b.drawOffsetY = Num::WrapNeg(TruncToInt(o.cYnpos));
  } else {
    b.drawOffsetX = Num::WrapAdd(TruncToInt(o.dXdwpos), o.centerX);
    b.drawOffsetY = Num::WrapAdd(TruncToInt(o.dYdwpos), o.centerY);
  }
}

// Lets the wind drift by a random amount per update; Jitter then adds it to each particle it
// moves. Range 20 with offset 10 and a draw of 0.75 changes it by 5.
void Wind(Event::Emitter& b) {
  b.windX = Num::WrapAdd(b.windX, TruncToInt(Random::Fraction() * b.windRangeX - b.windOffsetX));
  b.windY = Num::WrapAdd(b.windY, TruncToInt(Random::Fraction() * b.windRangeY - b.windOffsetY));
  auto limit = [](int32_t& w, int32_t lim, int32_t range) {
    if (lim == 0) return;
    const int64_t mag = w < 0 ? -static_cast<int64_t>(w) : w;
    // Wind beyond the limit is set back inside it, not held at the edge: limit 50 and range 20
    // turn 53 into 30 and -53 into -30. A limit of 0 means none.
    if (mag > lim) w = w < 0 ? Num::WrapSub(range, lim) : Num::WrapSub(lim, range);
  };
  limit(b.windX, b.windLimitX, b.windRangeX);
  limit(b.windY, b.windLimitY, b.windRangeY);
}

// The table is shared by all emitters, so this must run before DrawHandler reads a handler from
// it.
void ChooseDrawTable() {
  if (ObjDraw::skipDraw != 0)
    Particle::ClearDrawTable();
  else if (Engine::use32BitColor != 0)
    Particle::BuildDrawTable32();
  else
    Particle::BuildDrawTable16();
}

bool IsSpriteType(int32_t t) { return t >= 16 && t <= 19; }
bool IsAdditiveType(int32_t t) { return t >= 20 && t <= 29; }

Particle::DrawFn DrawHandler(int32_t t) {
  // The unsigned comparison also rejects negative types, since -1 becomes the largest 32-bit
  // value.
  return static_cast<uint32_t>(t) < static_cast<uint32_t>(Particle::kDrawCount) ? Particle::ParticleDrawTable[t]
                                                                                  : nullptr;
}

bool Lock() { return (Engine::use32BitColor != 0 ? elDraw::LockTarget32() : elDraw::LockTarget16()) != 0; }

// Draws every used slot of owner's array in style's manner, without moving anything.
void DrawAll(Event::Emitter* owner, Event::Emitter* style) {
  const ParticleArrays& a = ParticlesOf(*owner);
  Particle::DrawFn fn = DrawHandler(style->drawType);
  if (fn == nullptr || a.capacity == 0) return;
  const bool sprite = IsSpriteType(style->drawType);
  if (sprite && style->template_ == 0) return;
  // Only the handlers that write pixels need the target locked; the sprite types draw through
  // ObjDraw without this lock.
  if (!sprite && !Lock()) return;
  for (int32_t k = 0; k < a.capacity; ++k)
    if (a.Slot(k)->age != 0) fn(owner, k, style);
  if (!sprite) elDraw::UnlockTarget();
}

// Sets the scratch fields that are the same for the whole emitter, once before the particle loop;
// MoveScript fills in the particle's own fields each time.
void PrepareScratch(int32_t n, const Event::Emitter& b) {
  EventEntry* se = Event::At(Event::ScratchIndex());
  if (se == nullptr) return;
  ObjectRecord& s = se->body.obj;
  s.cActEvt = n;
  const ObjectRecord* t = IsSpriteType(b.drawType) ? (Event::At(b.template_) ? &Event::At(b.template_)->body.obj
                                                                             : nullptr)
                                                   : nullptr;
  if (t != nullptr) {
    s.cHitRan = t->cHitRan;
    // The hit box is made relative to the template's centre, as in ParticleBox, and the fallback
    // below is the same small box.
    s.cHitX1 = Num::WrapSub(t->cHitX1, t->centerX);
    s.cHitY1 = Num::WrapSub(t->cHitY1, t->centerY);
    s.cHitX2 = Num::WrapSub(t->cHitX2, t->centerX);
    s.cHitY2 = Num::WrapSub(t->cHitY2, t->centerY);
  } else {
    s.cHitRan = 1;
    s.cHitX1 = s.cHitY1 = -1;
    s.cHitX2 = s.cHitY2 = 1;
  }
  s.cInitX = b.spawnX;
  s.cInitY = b.spawnY;
  s.programEvent = b.motionProgram;
  s.cParent = b.anchor;
  // Cleared once per Update. MoveScript does not clear these between particles, so a program
  // cannot count on zeros for each particle.
  for (int32_t& v : s.b) v = 0;
  for (int32_t& v : s.i) v = 0;
  for (int32_t& v : s.l) v = 0;
  for (float& v : s.f) v = 0.0f;
}

// Makes another emitter burst at a given point. The position and burst count overwrite the linked
// emitter's own settings and stay there; flag bit 1 also passes on the direction and bit 2 the
// speed, in hundredths. A link to something that is not an emitter does nothing.
void FireLink(int32_t link, int32_t burst, int32_t flags, double x, double y, int32_t dir, int32_t speed) {
  Event::Emitter* l = EmitterAt(link);
  if (l == nullptr) return;
  l->spawnX = TruncToInt(x);
  l->spawnY = TruncToInt(y);
  l->burstCount = burst;
  if ((flags & 1) != 0) l->direction = dir;
  if ((flags & 2) != 0) l->speed = speed;
  Burst(link);
}

// Tests the screen position against the clip rectangle widened by the margin, in 64 bits so the
// margin cannot overflow. With left 0 and margin 16, x -16 is inside and -17 is outside; the right
// and bottom edges are excluded.
bool InCull(const Event::Emitter& b, const Event::Particle& p) {
  const platform::Rect& c = elDraw::clipRect;
  const int64_t m = b.cullMargin;
  const int64_t x = TruncToInt(b.drawOffsetX + static_cast<double>(p.x));
  const int64_t y = TruncToInt(b.drawOffsetY + static_cast<double>(p.y));
  return x >= c.left - m && x < c.right + m && y >= c.top - m && y < c.bottom + m;
}

}  // namespace

// Starts a particle in slot i: position first, then direction, speed and velocity, since each
// depends on the ones before. Burst chooses the slot and keeps liveCount; this method does not
// touch the count.
void Spawn(Event::Emitter* b, int32_t i) {
  const ParticleArrays& a = ParticlesOf(*b);
  if (i < 0 || i >= a.capacity) return;
  Event::Particle* p = a.Slot(i);
  b->direction &= Angle::angleMask;
  b->ringAngle &= Angle::angleMask;
  if (b->ringSpawn != 0) {
    // A ringRadiusMax of 0 means a fixed radius of ringRadiusMin; otherwise the radius is random
    // between the two.
    const double radius = b->ringRadiusMax != 0
                              ? b->ringRadiusMin + Random::Fraction() * (static_cast<double>(b->ringRadiusMax) -
                                                                         b->ringRadiusMin)
                              : b->ringRadiusMin;
    const int32_t ang = b->ringAngleRange != 0
                            ? TruncToInt(Random::Fraction() * b->ringAngleRange - b->ringAngleOffset +
                                         static_cast<double>(b->ringAngle)) &
                                  Angle::angleMask
                            : b->ringAngle;
    p->x = static_cast<float>(Angle::Sin(ang) * radius + b->spawnX);
    p->y = static_cast<float>(Angle::NegCos(ang) * radius + b->spawnY);
  } else {
    // Range 40, offset 20 and a draw of 0.25 give 10 - 20, so 10 to the left of spawnX. A range of
    // 0 uses the exact point and draws no random number.
    p->x = static_cast<float>(b->spawnRangeX != 0
                                  ? Random::Fraction() * b->spawnRangeX - b->spawnOffsetX + b->spawnX
                                  : b->spawnX);
    p->y = static_cast<float>(b->spawnRangeY != 0
                                  ? Random::Fraction() * b->spawnRangeY - b->spawnOffsetY + b->spawnY
                                  : b->spawnY);
  }
  p->direction = static_cast<float>(
      b->directionRange != 0
          ? TruncToInt(Random::Fraction() * b->directionRange - b->directionOffset + b->direction) & Angle::angleMask
          : b->direction);
  if (b->radial != 0) {
    // The angle runs from the particle to the spawn point, so the chosen direction becomes
    // relative to it: 0 flies inward and half a turn flies outward.
    const int32_t t = AngleTo(b->spawnX - static_cast<double>(p->x), b->spawnY - static_cast<double>(p->y));
    p->direction = static_cast<float>(TruncToInt(t + static_cast<double>(p->direction)) & Angle::angleMask);
  }
  // Speeds are set in hundredths: 250 becomes 2.5.
  p->speed = static_cast<float>(
      (b->speedRange != 0 ? Random::Fraction() * b->speedRange - b->speedOffset + b->speed
                          : static_cast<double>(b->speed)) *
      0.01);
  const int32_t d = TruncToInt(p->direction);
  p->vx = static_cast<float>(Angle::Sin(d) * p->speed * b->timeScale);
  p->vy = static_cast<float>(Angle::NegCos(d) * p->speed * b->timeScale);
  p->homeStepX = b->homeStepX;
  p->homeStepY = b->homeStepY;
  {
    Event::TrailPoint* tr = a.Trail(i);
    // Puts the whole trail on the starting point, so no line reaches back to where the slot's
    // previous particle was.
    for (int32_t k = 0; k < a.trailPoints; ++k) tr[k] = {p->x, p->y};
  }
  if (b->spawnLink > 0)
    FireLink(b->spawnLink, b->spawnLinkBurst, b->spawnLinkFlags, p->x, p->y, TruncToInt(p->direction),
             TruncToInt(p->speed * 100.0));
  // A nonzero age is what marks the slot as taken, since Burst starts particles only where the age
  // is 0.
  p->age = 1;
}

// Starts up to burstCount particles, stepping direction, ring angle and speed from one to the
// next. These steps are made in the emitter's own fields because Spawn reads them there, so the
// end of the method restores or keeps them according to the mode.
void Burst(int32_t n) {
  Event::Emitter* b = EmitterAt(n);
  if (b == nullptr || burstDepth >= kMaxBurstDepth) return;
  ++burstDepth;
  // Must come before Spawn, which uses the timeScale computed here.
  if (b->prepared == 0) Prepare(*b);
  if (b->aimTarget > 0) {
    if (EventEntry* t = Event::At(b->aimTarget)) {
      const ObjectRecord& o = t->body.obj;
      b->direction = AngleTo(o.centerX + o.cXnpos - static_cast<double>(b->spawnX),
                             o.centerY + o.cYnpos - static_cast<double>(b->spawnY));
    }
  }
  // n particles have n - 1 gaps: five with fanStep 10 move the start back by 4 * 10 * 0.5 = 20, so
  // the fan runs from -20 to +20 around the direction.
  const int32_t half = Num::WrapSub(b->burstCount, 1);
  int32_t savedDirection = b->direction, savedRing = b->ringAngle;
  if (b->fanMode != 0 && b->fanCentred != 0) {
    savedDirection = b->direction;
    b->direction = Num::WrapSub(b->direction, TruncToInt(half * static_cast<double>(b->fanStep) * 0.5));
  }
  if (b->ringAngleStepEach != 0 && b->ringCentred != 0) {
    savedRing = b->ringAngle;
    b->ringAngle = Num::WrapSub(b->ringAngle, TruncToInt(half * static_cast<double>(b->ringAngleStep) * 0.5));
  }
  const int32_t savedSpeed = b->speed;
  // Turns the whole fan by one extra step, after the unshifted direction has been saved.
  if (b->fanPreStep != 0 && b->fanMode != 0) b->direction = Num::WrapAdd(b->direction, b->fanStep);
  const int32_t cap = ParticlesOf(*b).capacity;
  if (cap > 0 && b->capacity > 0) {
    if (b->cursor < 0 || b->cursor >= cap) b->cursor = 0;
    int32_t started = 0;
    // Looks at each slot at most once, starting at the cursor where the last burst left off. If
    // too few slots are free, fewer particles start.
    for (int32_t visited = 0; visited < cap && started < b->burstCount; ++visited) {
      const ParticleArrays& a = ParticlesOf(*b);
      if (a.Slot(b->cursor)->age == 0) {
        Spawn(b, b->cursor);
        if (b->fanMode != 0) b->direction = Num::WrapAdd(b->direction, b->fanStep);
        if (b->ringAngleStepEach != 0) b->ringAngle = Num::WrapAdd(b->ringAngle, b->ringAngleStep);
        b->speed = Num::WrapAdd(b->speed, b->speedStep);
        b->liveCount = Num::WrapAdd(b->liveCount, 1);
        ++started;
      }
      b->cursor = b->cursor + 1 >= cap ? 0 : b->cursor + 1;
    }
  }
  // Without fan mode the step is applied once per burst, so successive bursts rotate. A centred
  // fan returns to its saved direction, while one that is not centred goes on from where it ended.
  if (b->fanMode == 0)
    b->direction = Num::WrapAdd(b->direction, b->fanStep);
  else if (b->fanCentred != 0)
    b->direction = savedDirection;
  if (b->ringAngleStepEach == 0)
    b->ringAngle = Num::WrapAdd(b->ringAngle, b->ringAngleStep);
  else if (b->ringCentred != 0)
    b->ringAngle = savedRing;
  if (b->speedStep != 0) b->speed = savedSpeed;
  // Stopping prevents further timed bursts, but Update goes on moving and drawing the particles
  // already started.
  if (b->oneShot != 0) Event::At(n)->EventState = Event::State::Stopped;
  --burstDepth;
}

// Runs one emitter for a frame: timed burst, offset and wind, then for each used slot the trail
// shift, move, draw and ageing. A borrowing emitter skips the burst and the slot loop and only
// draws its source's particles.
void Update(int32_t n) {
  EventEntry* e = Event::At(n);
  if (e == nullptr) return;
  Event::Emitter* b = &e->body.emitter;
  Event::Emitter* s = b;
  const bool borrow = b->motionType == 11;
  if (borrow) {
    s = EmitterAt(b->sourceEmitter);
    if (s == nullptr) return;
    PrepareBorrow(*b, *s);
  } else if (e->EventState == Event::State::Active) {
    b->burstTimer = Num::WrapAdd(b->burstTimer, 1);
    // The test is strictly greater, so an interval of 5 bursts on every sixth update.
    if (b->burstTimer > b->burstInterval) {
      b->burstTimer = 0;
      Burst(n);
    }
  }
  // Leaving here also skips moving and ageing, so particles stand still in hidden frames although
  // the burst timer has already advanced.
  if (Blinked(*b)) return;
  // Saved before DrawOffset replaces the offset; the difference is needed for anchorCompensate
  // below.
  b->prevDrawOffsetX = b->drawOffsetX;
  b->prevDrawOffsetY = b->drawOffsetY;
  DrawOffset(*b);
  Wind(*b);
  if (s->liveCount == 0) return;
  ChooseDrawTable();
  // From here on, each way out must pass RestoreClip.
  if (b->useClip != 0) ObjDraw::SetClip(b->workClipX1, b->workClipY1, b->workClipX2, b->workClipY2);
  if (Engine::s3DFlg != 0) {
    ObjDraw::texMinFilter = b->minFilterLinear != 0 ? 2 : 1;
    ObjDraw::texMagFilter = b->magFilterLinear != 0 ? 2 : 1;
    if (ObjDraw::device3D.setTextureFilter != nullptr)
      ObjDraw::device3D.setTextureFilter(ObjDraw::texMinFilter, ObjDraw::texMagFilter);
  }
  const int32_t type = b->drawType;
  const bool sprite = IsSpriteType(type), additive = IsAdditiveType(type);
  if (borrow) {
    if (e->EventState == Event::State::Active) {
      if (additive) {
        // Additive types draw into the work sprite, which first receives a copy of the frame, and
        // the result is then copied back whole. The old target is restored before that blit, so
        // the work sprite is not target and source at once.
        elDraw::CopyTargetToObject(Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
        platform::Surface* saved = elDraw::drawTarget;
        elDraw::drawTarget = elDraw::ObjectSurface(Engine::workSprite);
        DrawAll(s, b);
        elDraw::drawTarget = saved;
        elDraw::BltOpaque(0, 0, Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
      } else {
        DrawAll(s, b);
      }
    }
    if (b->useClip != 0) ObjDraw::RestoreClip();
    return;
  }
  if (b->motionType == 12) PrepareScratch(n, *b);
  platform::Surface* savedTarget = elDraw::drawTarget;
  bool locked = false, run = true;
  if (additive) {
    elDraw::CopyTargetToObject(Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
    // The target must be switched before Lock, so that the surface locked is the one the handlers
    // draw on.
    elDraw::drawTarget = elDraw::ObjectSurface(Engine::workSprite);
  }
  if (sprite) {
    run = b->template_ != 0;
  } else {
    locked = Lock();
    // Without a lock, or without a template for sprite types, the loop does not run, so particles
    // neither move nor age in this frame.
    run = locked;
  }
  const ParticleArrays& a = ParticlesOf(*b);
  const Particle::DrawFn draw = DrawHandler(type);
  const Particle::MoveFn move =
      static_cast<uint32_t>(b->motionType) < static_cast<uint32_t>(Particle::kMoveCount)
          ? Particle::ParticleMoveTable[b->motionType]
          : nullptr;
  if (run && a.capacity > 0) {
    const int32_t top = a.trailPoints - 1 < b->trailLength ? a.trailPoints - 1 : (b->trailLength < 0 ? 0 : b->trailLength);
    int32_t k = b->cursor >= 0 && b->cursor < a.capacity ? b->cursor : 0;
    for (int32_t visited = 0; visited < a.capacity; ++visited, k = k + 1 >= a.capacity ? 0 : k + 1) {
      Event::Particle* p = a.Slot(k);
      if (p->age == 0) continue;
      Event::TrailPoint* tr = a.Trail(k);
      // Copies from the oldest end, so each point is read before it is overwritten. Dying
      // particles are shifted too, which lets the tail catch up with the place where they stopped.
      for (int32_t j = top; j >= 1; --j) tr[j] = tr[j - 1];
      // Point 0 holds the position before this frame's move, one step behind the head that is
      // drawn.
      tr[0] = {p->x, p->y};
      if (p->age > 0 && move != nullptr) move(b, k);
      if (b->anchorCompensate != 0) {
        // Cancels the anchor's movement on screen: an offset that went from 100 to 110 takes 10
        // off x.
        p->x = static_cast<float>(p->x + static_cast<double>(Num::WrapSub(b->prevDrawOffsetX, b->drawOffsetX)));
        p->y = static_cast<float>(p->y + static_cast<double>(Num::WrapSub(b->prevDrawOffsetY, b->drawOffsetY)));
      }
      if (b->cullOutside == 1 && !InCull(*b, *p)) {
        // The increment below turns -1 into 0, so a live particle outside the area is freed at
        // once without a dying trail. One already dying is merely not drawn and keeps counting.
        if (p->age > 0) p->age = -1;
      } else if (draw != nullptr) {
        draw(b, k, b);
      }
      p->age = Num::WrapAdd(p->age, 1);
      // A dying particle that reaches 0 has just freed its slot, so the live count must drop with
      // it.
      if (p->age == 0) b->liveCount = Num::WrapSub(b->liveCount, 1);
      if (p->age > b->lifetime) {
        if (b->expireLink > 0) {
          const double vx = p->vx, vy = p->vy;
          // The linked emitter receives the final position, the heading taken from the velocity,
          // and the speed converted back to hundredths.
          FireLink(b->expireLink, b->expireLinkBurst, b->expireLinkFlags, p->x, p->y, Angle::FromVector(vx, vy),
                   TruncToInt(std::sqrt(vx * vx + vy * vy) * 100.0));
        }
        // The dying phase lasts trailLength + 1 updates: a length of 9 sets -10, which first shows
        // the whole trail and then one point fewer per frame. A length of -1 gives 0 and frees the
        // slot immediately, hence the check below.
        p->age = Num::WrapNeg(Num::WrapAdd(b->trailLength, 1));
        if (p->age == 0) b->liveCount = Num::WrapSub(b->liveCount, 1);
      }
    }
  }
  // Unlocking comes before the target is switched back, so it applies to the surface that was
  // locked.
  if (locked) elDraw::UnlockTarget();
  if (additive) {
    elDraw::drawTarget = savedTarget;
    elDraw::BltOpaque(0, 0, Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
  }
  if (b->useClip != 0) ObjDraw::RestoreClip();
}

// Draws the particles where they are: no burst, wind, movement or ageing. The offset is still
// recomputed, so the picture follows its anchor while paused.
void UpdatePaused(int32_t n) {
  EventEntry* e = Event::At(n);
  if (e == nullptr) return;
  Event::Emitter* b = &e->body.emitter;
  Event::Emitter* s = b;
  const bool borrow = b->motionType == 11;
  if (borrow) {
    s = EmitterAt(b->sourceEmitter);
    if (s == nullptr) return;
    PrepareBorrow(*b, *s);
  }
  if (s->liveCount == 0) return;
  if (Blinked(*b)) return;
  DrawOffset(*b);
  ChooseDrawTable();
  if (b->useClip != 0) ObjDraw::SetClip(b->workClipX1, b->workClipY1, b->workClipX2, b->workClipY2);
  // Here additive types draw straight onto the current target, without the work sprite. A
  // borrowing emitter draws only while its own entry is active.
  if (!borrow)
    DrawAll(b, b);
  else if (e->EventState == Event::State::Active)
    DrawAll(s, b);
  if (b->useClip != 0) ObjDraw::RestoreClip();
}

}  // namespace Emitter
