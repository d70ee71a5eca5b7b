#include "commands/collision.h"

#include <cmath>

#include "commands/kernel.h"
#include "core/angles.h"

namespace Cmd {

namespace {

// A box in pixels: edges in single precision, as the hit commands have always measured them.
struct Box {
  float left, top, right, bottom;
};

Box CurrentBox(const ObjectRecord& r) {
  return {r.cXnpos + static_cast<float>(r.cHitX1), r.cYnpos + static_cast<float>(r.cHitY1),
          r.cXnpos + static_cast<float>(r.cHitX2), r.cYnpos + static_cast<float>(r.cHitY2)};
}
Box PreviousBox(const ObjectRecord& r) {
  return {r.cXpos + static_cast<float>(r.cHitX1), r.cYpos + static_cast<float>(r.cHitY1),
          r.cXpos + static_cast<float>(r.cHitX2), r.cYpos + static_cast<float>(r.cHitY2)};
}

// Only live scripted sprites take part in hits.
ObjectRecord* ActiveSprite(int32_t i) {
  EventEntry* e = Script::Entry(i);
  if (e == nullptr || e->EventKind != Event::Kind::Sprite || e->EventState != Event::State::Active)
    return nullptr;
  return Script::Record(i);
}

// Boxes touching within `widen` pixels, boundaries included.
bool Touches(const Box& s, const Box& b, float widen) {
  return b.right + widen >= s.left && b.bottom + widen >= s.top && b.left - widen <= s.right &&
         b.top - widen <= s.bottom;
}

// The box scaled by dZoom about the frame centre.
Box ZoomedBox(const ObjectRecord& r) {
  const float w = static_cast<float>(r.dDrawX2 - static_cast<int64_t>(r.dDrawX1)) / 2.0f;
  const float h = static_cast<float>(r.dDrawY2 - static_cast<int64_t>(r.dDrawY1)) / 2.0f;
  const float z = r.dZoom / 100.0f;
  Box b;
  b.left = r.cXnpos + w - (w - static_cast<float>(r.cHitX1)) * z;
  b.right = b.left + static_cast<float>(static_cast<int64_t>(r.cHitX2) - r.cHitX1) * z;
  b.top = r.cYnpos + h - (h - static_cast<float>(r.cHitY1)) * z;
  b.bottom = b.top + static_cast<float>(static_cast<int64_t>(r.cHitY2) - r.cHitY1) * z;
  return b;
}

bool WithinDepth(const ObjectRecord& self, const ObjectRecord& b, double depth) {
  return self.cZnpos - depth <= b.cZnpos && b.cZnpos <= self.cZnpos + depth;
}

struct Point {
  float x, y;
};
Point Centre(const ObjectRecord& r) {
  return {r.cXnpos + static_cast<float>(r.centerX), r.cYnpos + static_cast<float>(r.centerY)};
}
double Distance(Point a, Point b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}
// The direction from self's centre to B's, in the scene's angle units.
int32_t ContactAngle(const ObjectRecord& self, const ObjectRecord& b) {
  const Point s = Centre(self);
  const Point t = Centre(b);
  const double dx = static_cast<double>(t.x) - s.x;
  const double dy = static_cast<double>(t.y) - s.y;
  return Angle::angleUnits == 4096 ? Angle::FromVector4096(dx, dy) : Angle::FromVector256(dx, dy);
}

// Truncated toward zero to hundredths of a pixel.
double Hundredths(double v) { return Num::TruncToInt(v) / 100.0; }

// The polar motion mirrored about the contact line through angle a.
void Reflect(ObjectRecord& self, int32_t a, double k) {
  self.cMSpeed = static_cast<float>(self.cMSpeed * k);
  const int32_t mirrored = Num::WrapSub(Num::WrapAdd(Num::WrapAdd(a, Angle::angleHalf), a), self.cMAngle);
  self.cMAngle = mirrored & Angle::angleMask;
}

ObjectRecord* Begin(int32_t n) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return nullptr;
  self->cHitEvt = 0;
  self->cRetVal = 0;
  return self;
}

// The box tests: each event hit learns who hit it; self keeps the last one hit.
template <typename Hit>
void BoxHits(int32_t n, ObjectRecord& self, int32_t first, int32_t last, bool sides, Hit hit) {
  int32_t count = 0;
  const Event::IndexRange range = Script::EventRange(first, last);
  for (int32_t i = range.begin; i < range.end; ++i) {
    if (i == n) continue;
    ObjectRecord* b = ActiveSprite(i);
    if (b == nullptr || !hit(*b)) continue;
    b->cHitEvt = n;
    if (sides) b->cHitDir = HitSides(self, *b);
    self.cHitEvt = i;
    ++count;
  }
  self.cRetVal = count;
}

// The circle tests. `bounce` moves self out of each circle it hits, with factor k.
void CircleHits(int32_t n, int32_t first, int32_t last, bool zoomed, bool bounce, double k) {
  ObjectRecord* self = Begin(n);
  if (self == nullptr) return;
  const Event::IndexRange range = Script::EventRange(first, last);
  for (int32_t i = range.begin; i < range.end; ++i) {
    if (i == n) continue;
    ObjectRecord* b = ActiveSprite(i);
    if (b == nullptr) continue;
    double d;
    double reach;
    if (zoomed) {
      auto scaled = [](const ObjectRecord& r, double& radius) {
        const float w = static_cast<float>(r.dDrawX2 - static_cast<int64_t>(r.dDrawX1)) / 2.0f;
        const float h = static_cast<float>(r.dDrawY2 - static_cast<int64_t>(r.dDrawY1)) / 2.0f;
        const float z = r.dZoom / 100.0f;
        radius = static_cast<double>(r.cHitRan) * z;
        return Point{r.cXnpos + w - (w - static_cast<float>(r.centerX)) * z,
                     r.cYnpos + h - (h - static_cast<float>(r.centerY)) * z};
      };
      double rs, rb;
      const Point ps = scaled(*self, rs);
      const Point pb = scaled(*b, rb);
      d = Distance(ps, pb);
      reach = rs + rb;
    } else {
      d = Distance(Centre(*self), Centre(*b));
      reach = static_cast<double>(self->cHitRan) + b->cHitRan;
    }
    if (!(d < reach)) continue;
    const int32_t a = ContactAngle(*self, *b);
    b->cHitDir = a;
    b->cHitEvt = n;
    if (bounce) {
      const double overlap = Hundredths(100.0 * reach - 100.0 * d);
      const int32_t away = Num::WrapAdd(a, Angle::angleHalf);
      self->cXnpos = static_cast<float>(self->cXnpos + overlap * Angle::Sin(away));
      self->cYnpos = static_cast<float>(self->cYnpos + overlap * Angle::NegCos(away));
      Reflect(*self, a, k);
    }
    self->cHitEvt = i;
    ++self->cRetVal;
  }
}

// The four sides B can lie on (HitSides' bits) and how a push clears them: along one axis, self's
// hit-box edge that faces B against B's edge that faces self, one pixel apart.
struct Side {
  int32_t bit;
  float ObjectRecord::*pos;          // the axis: position
  float ObjectRecord::*step;         // and motion along it, stopped when self is pushed
  int32_t ObjectRecord::*selfEdge;   // self's edge toward B
  int32_t ObjectRecord::*otherEdge;  // B's edge toward self
  float away;                        // the direction that takes self away from B: +1 or -1
  int32_t cornerWith;                // sides a lone contact may touch as well and still clear on this one
};

constexpr Side kSides[] = {
    {1, &ObjectRecord::cYnpos, &ObjectRecord::cYadd, &ObjectRecord::cHitY1, &ObjectRecord::cHitY2, 1.0f, 2 | 8},
    {2, &ObjectRecord::cXnpos, &ObjectRecord::cXadd, &ObjectRecord::cHitX2, &ObjectRecord::cHitX1, -1.0f, 0},
    {4, &ObjectRecord::cYnpos, &ObjectRecord::cYadd, &ObjectRecord::cHitY2, &ObjectRecord::cHitY1, -1.0f, 2 | 8},
    {8, &ObjectRecord::cXnpos, &ObjectRecord::cXadd, &ObjectRecord::cHitX1, &ObjectRecord::cHitX2, 1.0f, 0},
};

// The side contact sides m are cleared on, or null: one side alone; a lone contact also at a corner,
// top or bottom with one of left and right, which clears on the top or bottom.
const Side* SideFor(int32_t m, bool lone) {
  for (const Side& d : kSides) {
    if (m == d.bit) return &d;
    const int32_t rest = m & ~d.bit;
    if (lone && (m & d.bit) != 0 && (rest & d.cornerWith) == rest && (rest & (rest - 1)) == 0) return &d;
  }
  return nullptr;
}

// Where self's position lands just clear of B, and B's just clear of self.
float SelfClear(const Side& d, const ObjectRecord& self, const ObjectRecord& b) {
  return b.*d.pos + static_cast<float>(b.*d.otherEdge) - static_cast<float>(self.*d.selfEdge) + d.away;
}
float OtherClear(const Side& d, const ObjectRecord& self, const ObjectRecord& b) {
  return self.*d.pos + static_cast<float>(self.*d.selfEdge) - static_cast<float>(b.*d.otherEdge) - d.away;
}

// The push commands. `moveSelf`: 91 moves self out of the others, 93 moves the others out of self.
void Push(int32_t n, int32_t first, int32_t last, int32_t resultSlot, int32_t mask, bool moveSelf) {
  ObjectRecord* selfp = Begin(n);
  if (selfp == nullptr) return;
  ObjectRecord& self = *selfp;
  const Box box = CurrentBox(self);
  const float widen = Engine::sHitCom;

  // Gather: each found event links to the one found before it.
  int32_t count = 0;
  int32_t lastFound = 0;
  const Event::IndexRange range = Script::EventRange(first, last);
  for (int32_t i = range.begin; i < range.end; ++i) {
    if (i == n) continue;
    ObjectRecord* b = ActiveSprite(i);
    if (b == nullptr || !Touches(box, CurrentBox(*b), widen)) continue;
    b->cHitEvt = lastFound;
    lastFound = i;
    ++count;
  }

  int32_t result = 0;
  if (count == 1) {
    // A lone contact puts self (or B) right against B on that side.
    ObjectRecord& b = *Script::Record(lastFound);
    const int32_t s = HitSides(self, b);
    result = s;
    b.cHitEvt = 0;
    const int32_t m = s & mask;
    if (const Side* d = SideFor(m, true)) {
      if (moveSelf) {
        self.*d->pos = SelfClear(*d, self, b);
        self.*d->step = 0.0f;
      } else {
        b.*d->pos = OtherClear(*d, self, b);
      }
      self.cHitEvt = lastFound;
      b.cHitEvt = n;
      b.cHitDir = m;
      self.cRetVal = 1;
    }
  } else if (count > 1) {
    // Several: self moves only by the overlap still left after the ones before; B is put clear.
    // Links always point to a lower index, so the walk ends; index 0 ends it unresolved.
    int32_t cur = lastFound;
    while (cur != 0) {
      ObjectRecord& b = *Script::Record(cur);
      const int32_t link = b.cHitEvt;
      b.cHitEvt = 0;
      const int32_t s = HitSides(self, b);
      result |= s;
      const int32_t m = s & mask;
      if (const Side* d = SideFor(m, false)) {
        if (moveSelf) {
          const float e = (b.*d->pos + static_cast<float>(b.*d->otherEdge)) -
                          (self.*d->pos + static_cast<float>(self.*d->selfEdge)) + d->away;
          if (d->away > 0.0f ? e > 0.0f : e < 0.0f) {
            self.*d->pos += e;
            self.*d->step = 0.0f;
            self.cHitEvt = cur;
          }
        } else {
          b.*d->pos = OtherClear(*d, self, b);
          self.cHitEvt = cur;
        }
        b.cHitEvt = n;
        b.cHitDir = m;
        ++self.cRetVal;
      }
      if (link >= cur) break;  // never happens with links made above; keeps the walk finite
      cur = link;
    }
  }
  Script::Set(self, resultSlot, static_cast<float>(result));
}

}  // namespace

int32_t HitSides(const ObjectRecord& self, const ObjectRecord& b) {
  const Box s = PreviousBox(self);
  const Box o = PreviousBox(b);
  int32_t sides = 0;
  if (o.bottom < s.top) sides |= 1;
  if (o.left > s.right) sides |= 2;
  if (o.top > s.bottom) sides |= 4;
  if (o.right < s.left) sides |= 8;
  return sides;
}

void HitTest(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Begin(n);
  if (self == nullptr) return;
  const int32_t first = Script::PlainOperand(*self, a1, a3);
  const int32_t last = Script::PlainOperand(*self, a2, a4);
  const Box s = CurrentBox(*self);
  const float widen = Engine::sHitCom;
  BoxHits(n, *self, first, last, true,
          [&](const ObjectRecord& b) { return Touches(s, CurrentBox(b), widen); });
}

void HitTestDepth(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Begin(n);
  if (self == nullptr) return;
  const Box s = CurrentBox(*self);
  const double depth = a3 / 100.0;
  BoxHits(n, *self, a1, a2, true, [&](const ObjectRecord& b) {
    return WithinDepth(*self, b, depth) && Touches(s, CurrentBox(b), 0.0f);
  });
}

void HitTestZoomed(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Begin(n);
  if (self == nullptr) return;
  const Box s = ZoomedBox(*self);
  BoxHits(n, *self, a1, a2, false,
          [&](const ObjectRecord& b) { return Touches(s, ZoomedBox(b), 0.0f); });
}

void HitTestZoomedDepth(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Begin(n);
  if (self == nullptr) return;
  const Box s = ZoomedBox(*self);
  const double depth = a3 / 100.0;
  BoxHits(n, *self, a1, a2, false, [&](const ObjectRecord& b) {
    return WithinDepth(*self, b, depth) && Touches(s, ZoomedBox(b), 0.0f);
  });
}

void HitTestCircle(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  CircleHits(n, a1, a2, false, false, 1.0);
}

void HitTestCircleZoomed(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  CircleHits(n, a1, a2, true, false, 1.0);
}

void BounceOffCircles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  CircleHits(n, a1, a2, false, true, Script::ScaledOperand(*self, a3, a4));
}

void KeepInsideCircles(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Begin(n);
  if (self == nullptr) return;
  const double k = Script::ScaledOperand(*self, a3, a4);
  const Event::IndexRange range = Script::EventRange(a1, a2);
  for (int32_t i = range.begin; i < range.end; ++i) {
    ObjectRecord* b = ActiveSprite(i);
    if (b == nullptr) continue;
    const double d = Distance(Centre(*self), Centre(*b));
    const double slack = static_cast<double>(b->cHitRan) - self->cHitRan;
    if (!(d > slack)) continue;
    const int32_t a = ContactAngle(*self, *b);
    b->cHitEvt = n;
    b->cHitDir = Num::WrapAdd(a, Angle::angleHalf) & Angle::angleMask;
    const double excess = Hundredths(100.0 * d + 100.0 * self->cHitRan - 100.0 * b->cHitRan);
    self->cXnpos = static_cast<float>(self->cXnpos + excess * Angle::Sin(a));
    self->cYnpos = static_cast<float>(self->cYnpos + excess * Angle::NegCos(a));
    Reflect(*self, a, k);
    self->cHitEvt = i;
    ++self->cRetVal;
  }
}

void PushOutOfEvents(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Push(n, a1, a2, a3, a4, true);
}

void PushEventsOut(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Push(n, a1, a2, a3, a4, false);
}

void HitTestRect(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const Box s = CurrentBox(*self);
  self->cRetVal = (static_cast<float>(a3) >= s.left && static_cast<float>(a4) >= s.top &&
                   static_cast<float>(a1) <= s.right && static_cast<float>(a2) <= s.bottom)
                      ? 1
                      : 0;
}

void SetHitBox(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cHitX1 = a1;
  self->cHitY1 = a2;
  self->cHitX2 = a3;
  self->cHitY2 = a4;
}

}  // namespace Cmd
