/*
 * Fires emitters for a script event and tests their particles against that event's hit shape,
 * leaving in cRetVal the particles started or the hits found. An emit command first writes the
 * script's values into the emitter's record, then bursts it, because the burst works from that
 * record. A collide command fixes its shape once, charges the run's budget, then walks the whole
 * particle array. Age steers that walk: above 0 a particle can be hit, below 0 it is dying and
 * only its trail can still count, and at 0 it is passed over.
 */
#include "commands/particles.h"

#include <algorithm>
#include <cmath>

#include "commands/kernel.h"
#include "core/angles.h"
#include "core/numeric.h"
#include "core/particle_store.h"
#include "render/emitter.h"

namespace Cmd {

using Num::TruncToInt;
using Script::Get;
using Script::GetInt;

namespace {

// The emitter body of entry i; an entry that is not an emitter is left alone by every command.
Event::Emitter* EmitterOf(int32_t i) {
  EventEntry* e = Script::Entry(i);
  // The body can also hold a sprite's record, so the kind is checked before the emitter member is
  // used. A paused emitter passes too.
  if (e == nullptr || (e->EventKind != Event::Kind::Emitter && e->EventKind != Event::Kind::EmitterPaused))
    return nullptr;
  return &e->body.emitter;
}

// A burst looks through the emitter's particles for free ones, and the hit tests visit them all:
// each is charged a line per particle against the run's budget.
void ChargeParticles(int32_t emitter) { Script::Charge(Event::ParticlesOf(emitter).capacity); }
void ChargeParticles(const Event::ParticleArrays& a) { Script::Charge(a.capacity); }

// One burst of emitter a1 from its record as the caller left it; cRetVal := the particles started.
void BurstAndCount(ObjectRecord& self, int32_t a1, Event::Emitter& b) {
  // Read before the burst because the result is a difference: 10 live before and 14 after gives 4.
  const int32_t before = b.liveCount;
  ChargeParticles(a1);
  Emitter::Burst(a1);
  self.cRetVal = Num::WrapSub(b.liveCount, before);
}

// a3 names the first of two neighbouring variables, x then y; with a3 = 0 the spawn point is (0,
// 0).
void SpawnFromBlock(ObjectRecord& self, Event::Emitter& b, int32_t a3) {
  b.spawnX = a3 != 0 ? GetInt(self, a3) : 0;
  b.spawnY = a3 != 0 ? GetInt(self, Num::WrapAdd(a3, 1)) : 0;
}

// A negative age marks the dying: a trailLength of 5 gives -6. Box and circle tests then skip the
// particle, while the trail test still visits its points.
void StartDying(Event::Emitter& b, Event::Particle& p) { p.age = Num::WrapNeg(Num::WrapAdd(b.trailLength, 1)); }

void Expire(Event::Emitter& b, Event::Particle& p);

// What a box or circle hit does besides bouncing: 1 starts the particle's dying, 2 expires it.
void EndOnHit(Event::Emitter& b, Event::Particle& p, int32_t action) {
  if (action == 1) {
    StartDying(b, p);
  } else if (action == 2) {
    Expire(b, p);
  }
}

// A link of 0 or below, or one to an entry that is no emitter, fires nothing, but the particle
// still starts dying. Otherwise the linked emitter bursts at the particle's truncated position.
void Expire(Event::Emitter& b, Event::Particle& p) {
  if (b.expireLink > 0) {
    if (Event::Emitter* l = EmitterOf(b.expireLink)) {
      l->spawnX = TruncToInt(p.x);
      l->spawnY = TruncToInt(p.y);
      l->burstCount = b.expireLinkBurst;
      if ((b.expireLinkFlags & 1) != 0) l->direction = Angle::FromVector(p.vx, p.vy);
      // The emitter's speed is in hundredths of the particle's: 1.5 becomes 150.
      if ((b.expireLinkFlags & 2) != 0) l->speed = TruncToInt(p.speed * 100.0);
      ChargeParticles(b.expireLink);
      Emitter::Burst(b.expireLink);
    }
  }
  StartDying(b, p);
}

// The hit test of the box commands for a point in the emitter's coordinates.
struct BoxTest {
  double x1, y1, x2, y2;  // self's box
  int32_t margin;
  bool useTemplate;
  double tx1, ty1, tx2, ty2;  // template hit box about its centre

  bool Hits(double px, double py) const {
    // A margin of 0 or more widens the box on each side, edges included: 10..20 with margin 3
    // accepts 7..23.
    if (margin >= 0)
      return px >= x1 - margin && px <= x2 + margin && py >= y1 - margin && py <= y2 + margin;
    // Here the particle has an extent of its own, so two boxes are tested for overlap and the
    // margin's size plays no part.
    if (useTemplate) return px + tx2 >= x1 && px + tx1 <= x2 && py + ty2 >= y1 && py + ty1 <= y2;
    // Without a template a negative margin shrinks the box: 10..20 with -2 accepts 12..18, and
    // with -6 nothing. Converting before negating keeps the lowest int32_t from overflowing.
    const double m = -static_cast<double>(margin);
    return px >= x1 + m && px <= x2 - m && py >= y1 + m && py <= y2 - m;
  }
};

BoxTest BoxOf(const ObjectRecord& self, const Event::Emitter& b, int32_t margin) {
  BoxTest t{self.cXnpos + static_cast<double>(self.cHitX1), self.cYnpos + static_cast<double>(self.cHitY1),
            self.cXnpos + static_cast<double>(self.cHitX2), self.cYnpos + static_cast<double>(self.cHitY2),
            margin, false, 0, 0, 0, 0};
  if (margin < 0 && b.template_ > 0) {
    if (const ObjectRecord* tr = Script::Record(b.template_)) {
      t.useTemplate = true;
      // Offsets from the template's centre, to be added to a particle's position: a hit box of
      // 4..28 with centre 16 becomes -12..12.
      t.tx1 = tr->cHitX1 - static_cast<double>(tr->centerX);
      t.ty1 = tr->cHitY1 - static_cast<double>(tr->centerY);
      t.tx2 = tr->cHitX2 - static_cast<double>(tr->centerX);
      t.ty2 = tr->cHitY2 - static_cast<double>(tr->centerY);
    }
  }
  return t;
}

// Finds which sides of the box trail point p0 lay beyond, then reverses the matching velocity
// components, scaled by b. Bits: 1 is beyond y1, 2 beyond x2, 4 beyond y2, 8 beyond x1; two
// neighbouring bits make a corner.
void Bounce(const ObjectRecord& self, Event::Particle& p, const Event::TrailPoint& p0, int32_t m, double b) {
  int32_t sides = 0;
  if (p0.y + m < self.cYpos + static_cast<double>(self.cHitY1)) sides |= 1;
  if (p0.x - m > self.cXpos + static_cast<double>(self.cHitX2)) sides |= 2;
  if (p0.y - m > self.cYpos + static_cast<double>(self.cHitY2)) sides |= 4;
  if (p0.x + m < self.cXpos + static_cast<double>(self.cHitX1)) sides |= 8;
  if ((sides & 1) != 0) p.vy = static_cast<float>(-(b * p.vy));
  if ((sides & 4) != 0) p.vy = static_cast<float>(-(b * p.vy));
  if ((sides & 2) != 0) p.vx = static_cast<float>(-(b * p.vx));
  if ((sides & 8) != 0) p.vx = static_cast<float>(-(b * p.vx));
  // f is the fraction of a turn about which the direction is mirrored; a negative f leaves it
  // alone, as when p0 was beyond no side. For side 1, a direction of 1/8 turn gives 1.5 - 0.125 =
  // 1.375 turns, masked to 0.375.
  double f = -1.0;
  switch (sides) {
    case 1: f = 0.75; break;
    case 3: f = 0.875; break;
    case 4: f = 0.25; break;
    case 6: f = 0.125; break;
    case 8: f = 0.5; break;
    case 9: f = 0.625; break;
    case 12: f = 0.375; break;
    default: break;
  }
  if (sides == 2)
    p.direction = static_cast<float>(TruncToInt(-static_cast<double>(p.direction)) & Angle::angleMask);
  else if (f >= 0)
    p.direction = static_cast<float>(TruncToInt(2.0 * f * Angle::angleUnits - p.direction) & Angle::angleMask);
  p.speed = static_cast<float>(b * p.speed);
}

}  // namespace

// a2 is the burst size itself, while a3 and a4 name separate variables for x and y.
void EmitParticles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  if (self == nullptr || b == nullptr) return;
  b->spawnX = a3 != 0 ? GetInt(*self, a3) : 0;
  b->spawnY = a4 != 0 ? GetInt(*self, a4) : 0;
  b->burstCount = a2;
  BurstAndCount(*self, a1, *b);
}

void EmitParticlesDirected(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  if (self == nullptr || b == nullptr) return;
  SpawnFromBlock(*self, *b, a3);
  b->burstCount = a2;
  b->direction = a4 != 0 ? GetInt(*self, a4) : 0;
  BurstAndCount(*self, a1, *b);
}

void EmitParticlesFromBlock(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  if (self == nullptr || b == nullptr) return;
  // The block at a4 is seven variables: with a4 = 20, direction is 20, speed 21 and so on to
  // ringAngleStep in 25; 26 is the count, read only when a2 is 0.
  auto v = [&](int32_t k) { return GetInt(*self, Num::WrapAdd(a4, k)); };
  const int32_t count = a2 != 0 ? a2 : v(6);
  SpawnFromBlock(*self, *b, a3);
  b->burstCount = count;
  b->direction = v(0);
  b->speed = v(1);
  b->fanStep = v(2);
  b->ringAngle = v(3);
  b->ringRadiusMin = v(4);
  b->ringAngleStep = v(5);
  BurstAndCount(*self, a1, *b);
}

void SetEmitterHoming(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  // The operands are swapped against other commands: a2 names the variable, and a3 is the literal
  // used when a2 is 0.
  if (self != nullptr && b != nullptr) b->homingTarget = Script::PlainOperand(*self, a3, a2);
}

void SetEmitterAim(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  if (self != nullptr && b != nullptr) b->aimTarget = Script::PlainOperand(*self, a3, a2);
}

void CollideParticlesBox(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  if (self == nullptr) return;
  // Cleared before the emitter check, so a wrong entry reports 0 hits and not an earlier command's
  // result.
  self->cRetVal = 0;
  if (b == nullptr) return;
  // a3 is a percentage: 50 keeps half the speed. A negative value turns bouncing off, yet hits are
  // still counted.
  const double bounce = a3 * 0.01;
  const BoxTest box = BoxOf(*self, *b, a2);
  const Event::ParticleArrays& arr = Event::ParticlesOf(*b);
  ChargeParticles(arr);
  for (int32_t k = 0; k < arr.capacity; ++k) {
    Event::Particle& p = *arr.Slot(k);
    if (p.age <= 0 || !box.Hits(p.x, p.y)) continue;
    self->cRetVal = Num::WrapAdd(self->cRetVal, 1);
    if (a4 == 0) {
      // Bounce gets the same margin as the hit test, so its sides are those of the widened or
      // shrunk box.
      if (bounce >= 0) Bounce(*self, p, arr.Trail(k)[0], a2, bounce);
    } else {
      EndOnHit(*b, p, a4);
    }
  }
}

void CollideParticlesCircle(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  if (self == nullptr) return;
  self->cRetVal = 0;
  if (b == nullptr) return;
  const double bounce = a3 * 0.01;
  double r0 = a2;
  // A negative a2 takes the template's radius if there is one; otherwise it shrinks the circle: a
  // cHitRan of 20 with -5 gives 15.
  if (a2 < 0 && b->template_ > 0) {
    if (const ObjectRecord* t = Script::Record(b->template_)) r0 = t->cHitRan;
  }
  const double radius = r0 + self->cHitRan;
  const double cx = self->centerX + static_cast<double>(self->cXnpos);
  const double cy = self->centerY + static_cast<double>(self->cYnpos);
  const Event::ParticleArrays& arr = Event::ParticlesOf(*b);
  ChargeParticles(arr);
  for (int32_t k = 0; k < arr.capacity; ++k) {
    Event::Particle& p = *arr.Slot(k);
    if (p.age <= 0) continue;
    const double dx = p.x - cx, dy = p.y - cy;
    // Written as a negated "less than" so that a NaN distance is skipped too. Exact contact is no
    // hit, and a radius of 0 or less hits nothing.
    if (!(std::sqrt(dx * dx + dy * dy) < radius)) continue;
    self->cRetVal = Num::WrapAdd(self->cRetVal, 1);
    if (a4 == 0) {
      if (bounce < 0) continue;
      // FromVector gives the angle towards the centre; half a turn more makes h point outwards,
      // and the particle is then set on the rim along h.
      const int32_t h = Num::WrapAdd(Angle::FromVector(cx - p.x, cy - p.y), Angle::angleHalf) & Angle::angleMask;
      p.x = static_cast<float>(cx + radius * Angle::Sin(h));
      p.y = static_cast<float>(cy + radius * Angle::NegCos(h));
      // The inward angle. Arriving from h = 0 with a direction of half a turn gives half - half +
      // 0 = 0, straight back out.
      const double normal = Num::WrapSub(h, Angle::angleHalf) & Angle::angleMask;
      p.direction = static_cast<float>(TruncToInt(normal - p.direction + h) & Angle::angleMask);
      p.speed = static_cast<float>(bounce * p.speed);
      // Velocity is rebuilt from the new direction and speed so that the three agree.
      const int32_t d = TruncToInt(p.direction);
      p.vx = static_cast<float>(Angle::Sin(d) * p.speed);
      p.vy = static_cast<float>(Angle::NegCos(d) * p.speed);
    } else {
      EndOnHit(*b, p, a4);
    }
  }
}

void CollideParticlesTrail(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  Event::Emitter* b = EmitterOf(a1);
  if (self == nullptr) return;
  self->cRetVal = 0;
  if (b == nullptr) return;
  const double bounce = a3 != 0 ? Get(*self, a3) * 0.01 : 0.0;
  // The trail point at which testing stops: 3 tests points 0 to 2, 0 tests none, and a negative
  // depth is never met, so all are tested.
  const int32_t depth = a3 != 0 ? GetInt(*self, Num::WrapAdd(a3, 1)) : 0;
  const BoxTest box = BoxOf(*self, *b, a2);
  const Event::ParticleArrays& arr = Event::ParticlesOf(*b);
  ChargeParticles(arr);
  // Points 0 .. trailLength - 1, bounded by the trail the store holds.
  int32_t points = b->trailLength;
  if (points > arr.trailPoints) points = arr.trailPoints;
  // Charged for the worst case before the walk; the product is taken in 64 bits, and a negative
  // trailLength counts as 0.
  Script::ChargePoints(int64_t{arr.capacity} * std::max(points, 0));
  for (int32_t k = 0; k < arr.capacity; ++k) {
    Event::Particle& p = *arr.Slot(k);
    if (p.age > 0 && box.Hits(p.x, p.y)) {
      self->cRetVal = Num::WrapAdd(self->cRetVal, 1);
      if (a4 == 0) {
        if (bounce >= 0) Bounce(*self, p, arr.Trail(k)[0], a2, bounce);
      } else if (a4 == 1 || a4 == 2) {
        // The action numbers differ from EndOnHit: 2 also starts dying here, and expiry is 3.
        StartDying(*b, p);
      } else if (a4 == 3) {
        Expire(*b, p);
      }
    }
    // Only age 0 is skipped, so a particle that began dying just above still has its trail tested.
    if (p.age == 0) continue;
    const Event::TrailPoint* tr = arr.Trail(k);
    for (int32_t j = 0; j < points && j != depth; ++j) {
      if (!box.Hits(tr[j].x, tr[j].y)) continue;
      // Counts points, not particles: a hit on the particle and on two of its trail points adds 3.
      self->cRetVal = Num::WrapAdd(self->cRetVal, 1);
      // Replaces the longer dying age StartDying may have set; the loop goes on, so later points
      // still count.
      if (a4 == 2) p.age = -1;
    }
  }
}

}  // namespace Cmd
