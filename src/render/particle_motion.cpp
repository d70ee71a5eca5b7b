/*
 * Moves one live particle by one step, using the rule that a motion type number selects from
 * ParticleMoveTable. A handler first changes the particle's velocity, or its direction and speed,
 * from the emitter's settings, and then adds velocity times timeScale to the position. The
 * colliding handlers keep the old position and afterwards push the particle back out of solid
 * tiles. MoveScript instead passes the particle through the shared scratch record and lets a
 * motion program change it. Until BuildMoveTable runs, the table holds only no-ops.
 */
#include "render/particle_motion.h"

#include <cmath>

#include "core/angles.h"
#include "core/dispatch.h"
#include "core/event_table.h"
#include "core/motion.h"
#include "core/numeric.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "core/scene_tables.h"

namespace Particle {

using Event::Emitter;
using Num::TruncToInt;

namespace {

constexpr MoveFn NoMove = Dispatch::NoOp;

}  // namespace

// Every slot is callable before the start-up fills the table.
std::array<MoveFn, kMoveCount> ParticleMoveTable = Dispatch::NoOpTable<MoveFn, kMoveCount>();

namespace {

// The object record of entry n, or null.
ObjectRecord* ObjAt(int64_t n) {
  EventEntry* e = Event::At(n);
  return e != nullptr ? &e->body.obj : nullptr;
}

int32_t Nearest(double v) { return TruncToInt(v >= 0 ? v + 0.5 : v - 0.5); }

// The angle from (x, y) toward (tx, ty), in [0, angleUnits).
int32_t AngleTo(double dx, double dy) {
  // With the arguments in this order zero points up the screen and angles grow clockwise, matching
  // the Sin and NegCos pair that SteerTail uses for velocity.
  int32_t a = Nearest(std::atan2(dx, -dy) / Angle::radiansPerUnit);
  if (a < 0) a += Angle::angleUnits;
  return a;
}

void Move(Emitter* b, Event::Particle* p) {
  p->x = static_cast<float>(p->x + p->vx * b->timeScale);
  p->y = static_cast<float>(p->y + p->vy * b->timeScale);
}

// Accelerations are in hundredths and ignore timeScale: accelX 25 adds 0.25 to vx on each call.
void Accel(Emitter* b, Event::Particle* p) {
  p->vx = static_cast<float>(p->vx + b->accelX * 0.01);
  p->vy = static_cast<float>(p->vy + b->accelY * 0.01);
}

void SteerTail(Emitter* b, Event::Particle* p) {
  p->speed = static_cast<float>(p->speed + b->speedChange * 0.01);
  // Both limits at zero mean no limit. If either is set, both apply, so speedMax 300 with speedMin
  // 0 holds the speed within 0 to 3.
  if (b->speedMax != 0 || b->speedMin != 0) {
    double s = p->speed;
    const double hi = b->speedMax * 0.01, lo = b->speedMin * 0.01;
    if (hi < s) s = hi;
    if (lo > s) s = lo;
    p->speed = static_cast<float>(s);
  }
  // Only the lookup uses a whole angle; the fraction stays in direction, so turn rates below 100
  // still add up over several calls.
  const int32_t d = TruncToInt(p->direction);
  p->vx = static_cast<float>(Angle::Sin(d) * p->speed);
  p->vy = static_cast<float>(Angle::NegCos(d) * p->speed);
  Move(b, p);
}

void Jitter(Emitter* b, Event::Particle* p) {
  const double r1 = Random::Fraction();
  const double r2 = Random::Fraction();
  // With range 200, offset 100, no wind and a draw of 0.75 this gives 150 - 100 = 50, which adds
  // 0.005 to vx.
  const int32_t sx = Num::WrapAdd(Num::WrapSub(TruncToInt(r1 * b->jitterRangeX), b->jitterOffsetX), b->windX);
  const int32_t sy = Num::WrapAdd(Num::WrapSub(TruncToInt(r2 * b->jitterRangeY), b->jitterOffsetY), b->windY);
  Accel(b, p);
  p->vx = static_cast<float>(p->vx + sx * 0.0001);
  p->vy = static_cast<float>(p->vy + sy * 0.0001);
  Move(b, p);
}

struct Box {
  int32_t x1 = -1, y1 = -1, x2 = 1, y2 = 1;
};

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

// Tests the moved particle against the tile map. ox and oy are its position before the move, which
// tells from which side a solid cell was entered.
void Collide(Emitter* b, Event::Particle* p, double ox, double oy) {
  EventEntry* me = Event::At(b->collisionMap);
  if (me == nullptr || me->EventKind != Event::Kind::TileMap) return;
  TileMap* map = Scene::MapAt(me->body.obj.b[0]);
  if (map == nullptr || map->cellSize <= 0 || map->width <= 0 || map->height <= 0) return;
  const Box bx = ParticleBox(*b);
  const double c = map->cellSize;
  const int32_t lo = b->solidLow, hi = b->solidHigh > b->solidLow ? b->solidHigh : b->solidLow;
  auto solid = [&](int32_t col, int32_t row) {
    const uint8_t* cell = map->Cell(col, row);
    return cell != nullptr && *cell >= lo && *cell <= hi;
  };
  const double x = p->x, y = p->y;
  int32_t col0 = TruncToInt((x + bx.x1) / c), row0 = TruncToInt((y + bx.y1) / c);
  int32_t col1 = TruncToInt((x + bx.x2) / c), row1 = TruncToInt((y + bx.y2) / c);
  if (col0 < 0) col0 = 0;
  if (row0 < 0) row0 = 0;
  if (col1 >= map->width) col1 = map->width - 1;
  if (row1 >= map->height) row1 = map->height - 1;
  const int32_t oc0 = TruncToInt((ox + bx.x1) / c), or0 = TruncToInt((oy + bx.y1) / c);
  const int32_t oc1 = TruncToInt((ox + bx.x2) / c), or1 = TruncToInt((oy + bx.y2) / c);
  int32_t sides = 0;
  bool any = false;
  for (int32_t j = row0; j <= row1; ++j) {
    for (int32_t k = col0; k <= col1; ++k) {
      if (!solid(k, j)) continue;
      any = true;
      // Bits: 1 above the old box, 2 right of it, 4 below, 8 left. A solid cell that the old box
      // already covered sets none; if no bit is set at all, the default case below ends the
      // particle.
      if (j < or0) sides |= 1;
      if (k > oc1) sides |= 2;
      if (j > or1) sides |= 4;
      if (k < oc0) sides |= 8;
    }
  }
  if (!any) return;
  if (b->collisionKill == 1) {
    p->age = -1;
    return;
  }
  const double bounce = b->bouncePercent * 0.01;
  auto vertical = [&](bool top) {
    // The half pixel keeps the lower edge inside the old row: with c 16, or1 3 and y2 1, y becomes
    // 62.5 and the edge 63.5, still row 3.
    p->y = static_cast<float>(top ? or0 * c - bx.y1 : (or1 + 1) * c - bx.y2 - 0.5);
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
    case 3: case 6: case 9: case 12: {
      const bool top = (sides & 1) != 0, right = (sides & 2) != 0;
      const int32_t row = top ? row0 : row1, col = right ? col1 : col0;
      bool v = false, h = false;
      for (int32_t k = col0; k <= col1; ++k) v = v || (k != col && solid(k, row));
      for (int32_t j = row0; j <= row1; ++j) h = h || (j != row && solid(col, j));
      if (!v && !h) {
        const int64_t ax = std::llabs(static_cast<int64_t>(TruncToInt(p->vx * 100.0)));
        const int64_t ay = std::llabs(static_cast<int64_t>(TruncToInt(p->vy * 100.0)));
        // A lone corner cell is decided by speed: the vertical bounce if vx is at least as large
        // as vy in size, else the horizontal one.
        if (ax >= ay) v = true; else h = true;
      }
      if (v) vertical(top);
      if (h) horizontal(right);
      return;
    }
    default: p->age = -1; return;
  }
}

// Adds a fixed step toward the target to the velocity on the chosen axes. Nothing damps it, so a
// particle passes the target before its velocity starts to turn back.
void Home(Emitter* b, Event::Particle* p, bool onX, bool onY) {
  EventEntry* t = Event::At(b->homingTarget);
  if (t == nullptr || t->EventState != Event::State::Active) return;
  const ObjectRecord& o = t->body.obj;
  if (onX) {
    const double tx = o.centerX + o.dXdwpos;
    p->vx = static_cast<float>(tx < p->x ? p->vx - b->homeStepX * 0.01 : p->vx + b->homeStepX * 0.01);
  }
  if (onY) {
    const double ty = o.centerY + o.dYdwpos;
    p->vy = static_cast<float>(ty < p->y ? p->vy - b->homeStepY * 0.01 : p->vy + b->homeStepY * 0.01);
  }
}

}  // namespace

void MoveLinear(Emitter* b, Event::Particle* p) { Move(b, p); }
void MoveAccel(Emitter* b, Event::Particle* p) {
  Accel(b, p);
  Move(b, p);
}
void MoveAccelCollide(Emitter* b, Event::Particle* p) {
  const double ox = p->x, oy = p->y;
  Accel(b, p);
  Move(b, p);
  Collide(b, p, ox, oy);
}
void MoveSteer(Emitter* b, Event::Particle* p) {
  p->direction = static_cast<float>(p->direction + b->turnRate * 0.01);
  SteerTail(b, p);
}
void MoveJitter(Emitter* b, Event::Particle* p) { Jitter(b, p); }
void MoveJitterCollide(Emitter* b, Event::Particle* p) {
  const double ox = p->x, oy = p->y;
  Jitter(b, p);
  Collide(b, p, ox, oy);
}
void MoveHomeY(Emitter* b, Event::Particle* p) {
  Home(b, p, false, true);
  Move(b, p);
}
void MoveHomeX(Emitter* b, Event::Particle* p) {
  Home(b, p, true, false);
  Move(b, p);
}
void MoveHomeXY(Emitter* b, Event::Particle* p) {
  Home(b, p, true, true);
  Move(b, p);
}
void MoveTurnToward(Emitter* b, Event::Particle* p) {
  EventEntry* t = Event::At(b->homingTarget);
  if (t != nullptr && t->EventState == Event::State::Active) {
    const ObjectRecord& o = t->body.obj;
    const int32_t a = AngleTo(o.centerX + o.cXnpos - p->x, o.centerY + o.cYnpos - p->y);
    // Masking turns the difference into a forward turn; more than half a circle means that turning
    // backward is shorter.
    const int32_t diff = Num::WrapSub(a, TruncToInt(p->direction)) & Angle::angleMask;
    const double turn = b->turnRate * 0.01;
    p->direction = static_cast<float>(Angle::angleHalf < diff ? p->direction - turn : p->direction + turn);
  }
  SteerTail(b, p);
}
void MoveScript(Emitter* /*b*/, Event::Particle* p) {
  EventEntry* se = Event::At(Event::ScratchIndex());
  if (se == nullptr) return;
  ObjectRecord& s = se->body.obj;
  s.cMAngle = TruncToInt(p->direction);
  s.cMSpeed = p->speed;
  // These copies must be taken before cXadd and cYadd are overwritten below.
  s.cXaddcp = s.cXadd;
  s.cYaddcp = s.cYadd;
  s.cScrCnt = p->age;
  s.cNowFlg = p->age != 1 ? 1 : 0;
  s.cXadd = p->vx;
  s.cYadd = p->vy;
  s.cXnpos = s.cXpos = p->x;
  s.cYnpos = s.cYpos = p->y;
  s.cRetVal = s.attachFrame = s.cHitDir = s.cHitEvt = 0;
  // No Move follows, so here the position changes only if the program changes it.
  Motion::RunProgram(Event::ScratchIndex(), *se);
  p->direction = static_cast<float>(s.cMAngle);
  p->speed = s.cMSpeed;
  p->vx = s.cXadd;
  p->vy = s.cYadd;
  p->x = s.cXnpos;
  p->y = s.cYnpos;
}

void BuildMoveTable() {
  // The place in this list is the motion type number, so reordering entries changes how existing
  // emitters move.
  ParticleMoveTable = {NoMove,         MoveLinear,   MoveAccel,  MoveAccelCollide, MoveSteer,
                       MoveJitter,     MoveJitterCollide, MoveHomeY, MoveHomeX,   MoveHomeXY,
                       MoveTurnToward, NoMove,       MoveScript};
}

}  // namespace Particle
