/*
 * Runs particle emitters held in event table entries. Each frame Update counts the burst timer and
 * lets Burst fill free slots through Spawn, then StepParticles shifts trails, moves, draws and
 * ages the particles; UpdatePaused draws them where they stand. A slot's age carries its state: 0
 * is free, positive counts frames of life, negative counts up to 0 while the trail runs out, and
 * liveCount follows the slots in use. Spawning and expiring can fire links, which start bursts in
 * other emitters, so Burst and Spawn call each other. Prepare must have filled an emitter's
 * derived steps before its first particle starts.
 */
#include "render/emitter.h"

#include <cmath>

#include "core/angles.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "media/draw/blit_fast.h"
#include "media/draw/display.h"
#include "media/draw/soft_primitives.h"
#include "media/draw/sprites.h"
#include "render/layers.h"
#include "render/particle_draw.h"
#include "render/particle_motion.h"
#include "render/render_state.h"

namespace Emitter {

bool drawAdditiveInPlace = true;

using Event::ParticleArrays;
using Event::ParticlesOf;
using Num::TruncToInt;

namespace {

// Links between emitters may form a cycle in bad data (a spawn link leading back to its emitter
// recurses without end); bursts nested deeper than this are dropped.
constexpr int kMaxBurstDepth = 32;
// Shared by all emitters. Burst raises it after its early returns and lowers it at its single end,
// so a return added in between would leave it too high and in time stop every burst.
int burstDepth = 0;

// Finds running and paused emitters alike, so links and borrowing also work on a paused one. Other
// kinds give null, because their body is not an emitter.
Event::Emitter* EmitterAt(int64_t n) {
  EventEntry* e = Event::At(n);
  if (e == nullptr || (e->EventKind != Event::Kind::Emitter && e->EventKind != Event::Kind::EmitterPaused))
    return nullptr;
  return &e->body.emitter;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Nearest(double v) { return TruncToInt(v >= 0 ? v + 0.5 : v - 0.5); }

// Angle 0 points up the screen and grows clockwise, so (1, 0) gives a quarter turn. Negative
// results get one full turn added. A zero vector gives half a turn, since atan2 of 0 and -0.0 is
// pi.
int32_t AngleTo(double dx, double dy) {
  int32_t a = Nearest(std::atan2(dx, -dy) / Angle::radiansPerUnit);
  if (a < 0) a += Angle::angleUnits;
  return a;
}

// Integer quotient as the steps use it; a zero divisor (a trail length of -1 in the data) gives 0.
float IntStep(int32_t a, int32_t b, int32_t divisor) {
  if (divisor == 0) return 0.0f;
  // Subtracted in 64 bits so that far-apart values cannot overflow. The division drops the
  // fraction: 255 to 0 over 4 steps gives 63.
  const int64_t d = static_cast<int64_t>(a) - b;
  return static_cast<float>(d / divisor);
}

void CopyClip(Event::Emitter& b) {
  b.workClipX1 = b.clipX1;
  b.workClipY1 = b.clipY1;
  b.workClipX2 = b.clipX2;
  b.workClipY2 = b.clipY2;
}

// b's colour and alpha steps along a trail of `sizeOf`'s length and over its lifetime.
void ColorSteps(Event::Emitter& b, const Event::Emitter& sizeOf) {
  // Steps are start minus end, so they are positive when the value falls. The age steps below keep
  // their fraction, unlike the trail steps: 255 to 0 over a lifetime of 100 gives 2.55 a frame.
  const int32_t t1 = Num::WrapAdd(sizeOf.trailLength, 1);
  b.trailStepRed = IntStep(b.red, b.red2, t1);
  b.trailStepGreen = IntStep(b.green, b.green2, t1);
  b.trailStepBlue = IntStep(b.blue, b.blue2, t1);
  b.trailStepAlpha = IntStep(b.alphaStart, b.alphaEnd, t1);
  const float life = static_cast<float>(sizeOf.lifetime);
  b.ageStepRed = static_cast<float>(int64_t{b.red} - b.red2) / life;
  b.ageStepGreen = static_cast<float>(int64_t{b.green} - b.green2) / life;
  b.ageStepBlue = static_cast<float>(int64_t{b.blue} - b.blue2) / life;
  b.ageStepAlpha = static_cast<float>(int64_t{b.alphaStart} - b.alphaEnd) / life;
}

// Runs once, from the first Burst with prepared at 0. Colours, zoom, time scale or clip changed
// afterwards have no effect on the derived fields until prepared is cleared, which also sends the
// cursor back to slot 0.
void Prepare(Event::Emitter& b) {
  ColorSteps(b, b);
  b.trailStepZoom = IntStep(b.zoomStart, b.zoomEnd, Num::WrapAdd(b.trailLength, 1));
  b.ageStepZoom = static_cast<float>(int64_t{b.zoomStart} - b.zoomEnd) / static_cast<float>(b.lifetime);
  b.timeScale = static_cast<float>(b.timeScalePercent * 0.01);
  CopyClip(b);
  b.cursor = 0;
  b.prepared = 1;
}

// The borrowing emitter's steps come from its own colours over the drawn emitter's sizes.
void PrepareBorrow(Event::Emitter& b, const Event::Emitter& s) {
  if (b.prepared != 0) return;
  ColorSteps(b, s);
  CopyClip(b);
  b.prepared = 1;
}

// Mode 1 hides the emitter while dHalfAB is 0 and any other non-zero mode while it is not, so two
// emitters with modes 1 and 2 show in turn.
bool Blinked(const Event::Emitter& b) {
  if (b.blinkMode == 0) return false;
  return b.blinkMode == 1 ? Engine::dHalfAB == 0 : Engine::dHalfAB != 0;
}

void DrawOffset(Event::Emitter& b) {
  if (b.anchor == 0) {
    b.drawOffsetX = b.drawOffsetY = 0;
    return;
  }
  // If the anchor's entry cannot be found, the last offset stays in force and the particles do not
  // jump.
  EventEntry* a = Event::At(b.anchor);
  if (a == nullptr) return;
  const ObjectRecord& o = a->body.obj;
  // With collisionMap set the anchor acts as a scroll position and its coordinates are subtracted;
  // otherwise the particles hang on the anchor's centre on the screen.
  if (b.collisionMap != 0) {
    b.drawOffsetX = Num::WrapNeg(TruncToInt(o.cXnpos));
    b.drawOffsetY = Num::WrapNeg(TruncToInt(o.cYnpos));
  } else {
    b.drawOffsetX = Num::WrapAdd(TruncToInt(o.dXdwpos), o.centerX);
    b.drawOffsetY = Num::WrapAdd(TruncToInt(o.dYdwpos), o.centerY);
  }
}

// The wind is a running sum with a random change each frame, not a fresh value.
void Wind(Event::Emitter& b) {
  b.windX = Num::WrapAdd(b.windX, TruncToInt(Random::Fraction() * b.windRangeX - b.windOffsetX));
  b.windY = Num::WrapAdd(b.windY, TruncToInt(Random::Fraction() * b.windRangeY - b.windOffsetY));
  auto limit = [](int32_t& w, int32_t lim, int32_t range) {
    if (lim == 0) return;
    const int64_t mag = w < 0 ? -static_cast<int64_t>(w) : w;
    // Past the limit the wind is thrown back inside by the range instead of being held at the
    // edge: with limit 100 and range 10, 103 becomes 90 and -103 becomes -90. A limit of 0 means
    // none. The magnitude is taken in 64 bits because the lowest int32 has no opposite.
    if (mag > lim) w = w < 0 ? Num::WrapSub(range, lim) : Num::WrapSub(lim, range);
  };
  limit(b.windX, b.windLimitX, b.windRangeX);
  limit(b.windY, b.windLimitY, b.windRangeY);
}

// Chosen anew on each update that draws, and before any DrawHandler lookup, since skipDraw and the
// colour depth decide what the table holds.
void ChooseDrawTable() {
  if (ObjDraw::skipDraw != 0)
    Particle::ClearDrawTable();
  else if (Engine::use32BitColor != 0)
    Particle::BuildDrawTable32();
  else
    Particle::BuildDrawTable16();
}

// These types need a template_ and are drawn without the target lock; the other types write with
// the lock held.
bool IsSpriteType(int32_t t) { return t >= 16 && t <= 19; }
bool IsAdditiveType(int32_t t) { return t >= 20 && t <= 29; }

Particle::DrawFn DrawHandler(int32_t t) {
  // The unsigned comparison turns negative types into huge numbers, so one test rejects both ends
  // of the range.
  return static_cast<uint32_t>(t) < static_cast<uint32_t>(Particle::kDrawCount) ? Particle::ParticleDrawTable[t]
                                                                                  : nullptr;
}

// Whether an additive pass drawn straight onto the target gives the pixels of the round trip through
// the work sprite (fetch the game area within the clip rectangle, draw there, put it back): the target
// is the game's size, so the round trip's area is the clip rectangle on the target, which is where
// every pixel primitive writes; the work sprite holds that area, and both lock and copy alike. Then
// each pixel is read and written as it would be in the work sprite's copy of it.
bool AddsInPlace() {
  if (!drawAdditiveInPlace) return false;
  platform::Surface* target = elDraw::drawTarget;
  platform::Surface* work = Engine::workSprite != 0 ? elDraw::ObjectSurface(Engine::workSprite) : nullptr;
  if (target == nullptr || work == nullptr || target == work) return false;
  if (target->isLost() || target->busy() || work->isLost() || work->busy()) return false;
  if (target->format().bytesPerPixel != work->format().bytesPerPixel) return false;
  return target->width() == Engine::gameWidth && target->height() == Engine::gameHeight &&
         work->width() >= Engine::gameWidth && work->height() >= Engine::gameHeight;
}

// Call UnlockTarget only after this returned true.
bool Lock() { return (Engine::use32BitColor != 0 ? elDraw::LockTarget32() : elDraw::LockTarget16()) != 0; }

// Draws every used slot of owner's array in style's manner, without moving anything.
void DrawAll(Event::Emitter* owner, Event::Emitter* style) {
  // Owner supplies the particles and style the look; they differ only for a borrowing emitter.
  // Slots with negative age are drawn too, so trails that are running out stay visible.
  const ParticleArrays& a = ParticlesOf(*owner);
  Particle::DrawFn fn = DrawHandler(style->drawType);
  if (fn == nullptr || a.capacity == 0) return;
  const bool sprite = IsSpriteType(style->drawType);
  if (sprite && style->template_ == 0) return;
  if (!sprite && !Lock()) return;
  for (int32_t k = 0; k < a.capacity; ++k)
    if (a.Slot(k)->age != 0) fn(owner, a, k, style);
  if (!sprite) elDraw::UnlockTarget();
}

// The scratch entry is one record shared by all emitters, so it is filled again for each emitter
// before its particles move. Clearing the variables keeps one emitter's values from reaching the
// next.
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
    // The template's hit box is measured from its cell corner, the scratch box from the centre: an
    // edge at 4 with the centre at 16 becomes -12. Without a template the box runs from -1 to 1.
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
  for (int32_t& v : s.b) v = 0;
  for (int32_t& v : s.i) v = 0;
  for (int32_t& v : s.l) v = 0;
  for (float& v : s.f) v = 0.0f;
}

void FireLink(int32_t link, int32_t burst, int32_t flags, double x, double y, int32_t dir, int32_t speed) {
  Event::Emitter* l = EmitterAt(link);
  if (l == nullptr) return;
  // Position and count are written into the linked emitter itself and stay there, so its own timed
  // bursts use them too. Flag bit 0 hands over the direction and bit 1 the speed, so flags 3 pass
  // both.
  l->spawnX = TruncToInt(x);
  l->spawnY = TruncToInt(y);
  l->burstCount = burst;
  if ((flags & 1) != 0) l->direction = dir;
  if ((flags & 2) != 0) l->speed = speed;
  Burst(link);
}

// Tests the drawn position, offset included. The right and bottom edges are exclusive: a clip of 0
// to 640 with margin 16 keeps x from -16 to 655. 64-bit sums keep a large margin from overflowing.
bool InCull(const Event::Emitter& b, const Event::Particle& p) {
  const platform::Rect& c = elDraw::clipRect;
  const int64_t m = b.cullMargin;
  const int64_t x = TruncToInt(b.drawOffsetX + static_cast<double>(p.x));
  const int64_t y = TruncToInt(b.drawOffsetY + static_cast<double>(p.y));
  return x >= c.left - m && x < c.right + m && y >= c.top - m && y < c.bottom + m;
}

// One frame of every particle of b, drawn into the draw target as type (b's draw type when the frame
// began): its trail shifted, moved, drawn, aged; one past its lifetime fires the expire link.
void StepParticles(Event::Emitter* b, int32_t type, bool sprite) {
  bool locked = false, run = true;
  if (sprite) {
    run = b->template_ != 0;
  } else {
    locked = Lock();
    run = locked;
  }
  const ParticleArrays& a = ParticlesOf(*b);
  const Particle::DrawFn draw = DrawHandler(type);
  const Particle::MoveFn move =
      static_cast<uint32_t>(b->motionType) < static_cast<uint32_t>(Particle::kMoveCount)
          ? Particle::ParticleMoveTable[b->motionType]
          : nullptr;
  const uint32_t generation = Event::particleStoreGeneration;
  if (run && a.capacity > 0) {
    // The trail length is held within the points the array has, and a negative length counts as 0.
    const int32_t top = a.trailPoints - 1 < b->trailLength ? a.trailPoints - 1 : (b->trailLength < 0 ? 0 : b->trailLength);
    // The cursor is the slot that will be tried next, so when slots are filled in turn the walk
    // starts with the oldest particle and newer ones are drawn over it.
    int32_t k = b->cursor >= 0 && b->cursor < a.capacity ? b->cursor : 0;
    for (int32_t visited = 0; visited < a.capacity; ++visited, k = k + 1 >= a.capacity ? 0 : k + 1) {
      Event::Particle* p = a.Slot(k);
      if (p->age == 0) continue;
      Event::TrailPoint* tr = a.Trail(k);
      // Copied from the far end down, so each point is read before it is overwritten.
      for (int32_t j = top; j >= 1; --j) tr[j] = tr[j - 1];
      tr[0] = {p->x, p->y};
      // A particle past its life stands still while its trail keeps shifting, so the tail closes
      // up on the head.
      if (p->age > 0 && move != nullptr) {
        move(b, p);
        // A scripted motion may have made every array anew: the ones held here are gone.
        if (Event::particleStoreGeneration != generation) [[unlikely]] break;
      }
      // Cancels the anchor's movement: if the offset went from 100 to 103, x drops by 3 and the
      // particle stays at the same place on the screen. It relies on Update saving the previous
      // offset before DrawOffset.
      if (b->anchorCompensate != 0) {
        p->x = static_cast<float>(p->x + static_cast<double>(Num::WrapSub(b->prevDrawOffsetX, b->drawOffsetX)));
        p->y = static_cast<float>(p->y + static_cast<double>(Num::WrapSub(b->prevDrawOffsetY, b->drawOffsetY)));
      }
      if (b->cullOutside == 1 && !InCull(*b, *p)) {
        // The increment below turns -1 into 0, so a culled particle frees its slot in this same
        // frame, without a trail running out or an expire link.
        if (p->age > 0) p->age = -1;
      } else if (draw != nullptr) {
        draw(b, a, k, b);
      }
      p->age = Num::WrapAdd(p->age, 1);
      if (p->age == 0) b->liveCount = Num::WrapSub(b->liveCount, 1);
      if (p->age > b->lifetime) {
        // The link fires while this slot still has its non-zero age, so a link back into this
        // emitter cannot take the slot. The walk uses its own k, so a cursor moved by that burst
        // does not disturb it.
        if (b->expireLink > 0) {
          const double vx = p->vx, vy = p->vy;
          FireLink(b->expireLink, b->expireLinkBurst, b->expireLinkFlags, p->x, p->y, Angle::FromVector(vx, vy),
                   TruncToInt(std::sqrt(vx * vx + vy * vy) * 100.0));
        }
        // With a trail length of 3 the age becomes -4 and the slot is free after four more frames.
        // A length of -1 gives 0 at once, hence the second count below.
        p->age = Num::WrapNeg(Num::WrapAdd(b->trailLength, 1));
        if (p->age == 0) b->liveCount = Num::WrapSub(b->liveCount, 1);
      }
    }
  }
  if (locked) elDraw::UnlockTarget();
}

}  // namespace

// Neither checks that the slot is free nor raises liveCount; Burst does both. The emitter must be
// prepared, since the velocity uses timeScale.
void Spawn(Event::Emitter* b, int32_t i) {
  const ParticleArrays& a = ParticlesOf(*b);
  if (i < 0 || i >= a.capacity) return;
  Event::Particle* p = a.Slot(i);
  b->direction &= Angle::angleMask;
  b->ringAngle &= Angle::angleMask;
  if (b->ringSpawn != 0) {
    // A maximum of 0 means a fixed radius of ringRadiusMin, not a range down to 0.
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
  // The direction becomes relative to the line from the particle to the spawn point: 0 flies
  // towards it and half a turn flies away.
  if (b->radial != 0) {
    const int32_t t = AngleTo(b->spawnX - static_cast<double>(p->x), b->spawnY - static_cast<double>(p->y));
    p->direction = static_cast<float>(TruncToInt(t + static_cast<double>(p->direction)) & Angle::angleMask);
  }
  // Speeds are kept in hundredths in the emitter: 250 becomes 2.5. FireLink receives the value
  // times 100 for the same reason.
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
    // The whole trail starts at the spawn position, so a reused slot does not show points of its
    // former particle.
    Event::TrailPoint* tr = a.Trail(i);
    for (int32_t k = 0; k < a.trailPoints; ++k) tr[k] = {p->x, p->y};
  }
  if (b->spawnLink > 0)
    FireLink(b->spawnLink, b->spawnLinkBurst, b->spawnLinkFlags, p->x, p->y, TruncToInt(p->direction),
             TruncToInt(p->speed * 100.0));
  p->age = 1;
}

void Burst(int32_t n) {
  Event::Emitter* b = EmitterAt(n);
  if (b == nullptr || burstDepth >= kMaxBurstDepth) return;
  ++burstDepth;
  if (b->prepared == 0) Prepare(*b);
  // Aims from the spawn point at the target's centre, overwriting the emitter's own direction
  // before the fan is laid out around it.
  if (b->aimTarget > 0) {
    if (EventEntry* t = Event::At(b->aimTarget)) {
      const ObjectRecord& o = t->body.obj;
      b->direction = AngleTo(o.centerX + o.cXnpos - static_cast<double>(b->spawnX),
                             o.centerY + o.cYnpos - static_cast<double>(b->spawnY));
    }
  }
  // Holds the number of gaps between particles. A centred fan of 5 with step 100 starts 200 back
  // and runs -200, -100, 0, 100, 200 around the direction.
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
  if (b->fanPreStep != 0 && b->fanMode != 0) b->direction = Num::WrapAdd(b->direction, b->fanStep);
  const int32_t cap = ParticlesOf(*b).capacity;
  if (cap > 0 && b->capacity > 0) {
    if (b->cursor < 0 || b->cursor >= cap) b->cursor = 0;
    int32_t started = 0;
    // Goes round the array at most once, so particles that find no free slot are dropped rather
    // than replacing live ones.
    for (int32_t visited = 0; visited < cap && started < b->burstCount; ++visited) {
      // Fetched again each round, so that no array reference is held across Spawn, which may run
      // other bursts through its link.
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
  // Without fan mode the whole burst shares one direction, which turns by fanStep for the next
  // burst. A centred fan returns to its direction, and an uncentred one goes on from where the
  // last particle left it. The ring angle below follows the same pattern.
  if (b->fanMode == 0)
    b->direction = Num::WrapAdd(b->direction, b->fanStep);
  else if (b->fanCentred != 0)
    b->direction = savedDirection;
  if (b->ringAngleStepEach == 0)
    b->ringAngle = Num::WrapAdd(b->ringAngle, b->ringAngleStep);
  else if (b->ringCentred != 0)
    b->ringAngle = savedRing;
  // speedStep grades the speeds within one burst only; the next burst starts from the same base
  // speed.
  if (b->speedStep != 0) b->speed = savedSpeed;
  // Stops only the timer in Update: live particles run on, and a link can still start a burst, as
  // Burst does not look at the state.
  if (b->oneShot != 0) Event::At(n)->EventState = Event::State::Stopped;
  --burstDepth;
}

namespace {

// The emitter whose particles an event shows: its own, or with the borrowing motion (11) its source's,
// prepared for this frame; null when the source is missing.
Event::Emitter* ParticleSource(Event::Emitter& b) {
  // A borrower never moves or ages the particles; that stays with the source's own update, so
  // several borrowers do not speed them up.
  if (b.motionType != 11) return &b;
  Event::Emitter* s = EmitterAt(b.sourceEmitter);
  if (s != nullptr) PrepareBorrow(b, *s);
  return s;
}

}  // namespace

void Update(int32_t n) {
  EventEntry* e = Event::At(n);
  if (e == nullptr) return;
  Event::Emitter* b = &e->body.emitter;
  const bool borrow = b->motionType == 11;
  Event::Emitter* s = ParticleSource(*b);
  if (s == nullptr) return;
  if (!borrow && e->EventState == Event::State::Active) {
    b->burstTimer = Num::WrapAdd(b->burstTimer, 1);
    // An interval of 0 bursts every frame, and an interval of 4 every fifth.
    if (b->burstTimer > b->burstInterval) {
      b->burstTimer = 0;
      Burst(n);
    }
  }
  // The timer has already run, but a hidden frame skips moving and ageing as well as drawing, so
  // blinking stretches the particles' life.
  if (Blinked(*b)) return;
  b->prevDrawOffsetX = b->drawOffsetX;
  b->prevDrawOffsetY = b->drawOffsetY;
  DrawOffset(*b);
  Wind(*b);
  // Placed after the offset and wind, so both stay current while no particle is alive.
  if (s->liveCount == 0) return;
  ChooseDrawTable();
  if (b->useClip != 0) ObjDraw::SetClip(b->workClipX1, b->workClipY1, b->workClipX2, b->workClipY2);
  if (Engine::s3DFlg != 0) {
    ObjDraw::texMinFilter = b->minFilterLinear != 0 ? 2 : 1;
    ObjDraw::texMagFilter = b->magFilterLinear != 0 ? 2 : 1;
    if (ObjDraw::device3D.setTextureFilter != nullptr)
      ObjDraw::device3D.setTextureFilter(ObjDraw::texMinFilter, ObjDraw::texMagFilter);
  }
  // Read once, before the step, because a scripted motion may change the body while the lock and
  // the target have already been chosen for this type.
  const int32_t type = b->drawType;
  const bool sprite = IsSpriteType(type), additive = IsAdditiveType(type);
  if (borrow) {
    if (e->EventState == Event::State::Active) {
      if (additive && !AddsInPlace()) {
        elDraw::CopyTargetToObject(Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
        {
          // The inner block ends the scope before the copy back, so that BltOpaque writes to the
          // real target and not to the work sprite.
          elDraw::TargetScope into(elDraw::ObjectSurface(Engine::workSprite));
          DrawAll(s, b);
        }
        elDraw::BltOpaque(0, 0, Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
      } else {
        DrawAll(s, b);
      }
    }
    if (b->useClip != 0) ObjDraw::RestoreClip();
    return;
  }
  if (b->motionType == 12) PrepareScratch(n, *b);
  if (additive && !AddsInPlace()) {
    elDraw::CopyTargetToObject(Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
    {
      elDraw::TargetScope into(elDraw::ObjectSurface(Engine::workSprite));
      StepParticles(b, type, sprite);
    }
    elDraw::BltOpaque(0, 0, Engine::workSprite, 0, 0, Engine::gameWidth, Engine::gameHeight);
  } else {
    StepParticles(b, type, sprite);
  }
  if (b->useClip != 0) ObjDraw::RestoreClip();
}

// Timer, wind, motion and ageing all rest, but the offset is renewed, so paused particles still
// follow their anchor.
void UpdatePaused(int32_t n) {
  EventEntry* e = Event::At(n);
  if (e == nullptr) return;
  Event::Emitter* b = &e->body.emitter;
  const bool borrow = b->motionType == 11;
  Event::Emitter* s = ParticleSource(*b);
  if (s == nullptr) return;
  if (s->liveCount == 0) return;
  if (Blinked(*b)) return;
  DrawOffset(*b);
  ChooseDrawTable();
  if (b->useClip != 0) ObjDraw::SetClip(b->workClipX1, b->workClipY1, b->workClipX2, b->workClipY2);
  // Additive types are also drawn straight onto the target here, without the round trip that
  // Update may take.
  if (!borrow)
    DrawAll(b, b);
  else if (e->EventState == Event::State::Active)
    DrawAll(s, b);
  if (b->useClip != 0) ObjDraw::RestoreClip();
}

}  // namespace Emitter
