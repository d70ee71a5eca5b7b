#include "commands/movement.h"

#include <cmath>

#include "commands/kernel.h"
#include "core/angles.h"

namespace Cmd {

using Script::Get;
using Script::ScaledOperand;
using Script::Set;

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// ---- Where the directions come from.

// The four directions of one source this frame, and whether it reports both sides of an axis
// together (only the replay flags and the arrows can; a pad axis points one way).
struct Held {
  bool up, right, down, left;
  bool upAndDown, leftAndRight;
};

// The replay flags, the arrows or pad 1: the rule of the sKArJ_* variables.
Held Combined() {
  using namespace Engine;
  const int32_t* r = ReplayInput;
  const PadRecord& p = PadTable[1];
  Held h;
  h.up = r[ReplayUp] != 0 || sKArwU != 0 || p.Y < 0;
  h.right = r[ReplayRight] != 0 || sKArwR != 0 || p.X > 0;
  h.down = r[ReplayDown] != 0 || sKArwD != 0 || p.Y > 0;
  h.left = r[ReplayLeft] != 0 || sKArwL != 0 || p.X < 0;
  h.upAndDown = (r[ReplayUp] != 0 && r[ReplayDown] != 0) || (sKArwU != 0 && sKArwD != 0);
  h.leftAndRight = (r[ReplayLeft] != 0 && r[ReplayRight] != 0) || (sKArwL != 0 && sKArwR != 0);
  return h;
}

Held Keys() {
  using namespace Engine;
  Held h;
  h.up = sKArwU != 0;
  h.right = sKArwR != 0;
  h.down = sKArwD != 0;
  h.left = sKArwL != 0;
  h.upAndDown = h.up && h.down;
  h.leftAndRight = h.left && h.right;
  return h;
}

// Pads 1..6; the sign of an axis is the direction, with no dead zone.
bool ValidPad(int32_t p) { return p >= 1 && p <= 6; }
Held Pad(int32_t p) {
  const Engine::PadRecord& pad = Engine::PadTable[p];
  return Held{pad.Y < 0, pad.X > 0, pad.Y > 0, pad.X < 0, false, false};
}

// ---- Four and eight directions. Direction k of DirVec8: 0 up, then clockwise in eighths.

constexpr int32_t kNone = -1;

void MoveIn(ObjectRecord& r, int32_t k, double s) {
  r.cXadd = static_cast<float>(s * Angle::DirVec8.dx[k] * 0.0001);
  r.cYadd = static_cast<float>(s * Angle::DirVec8.dy[k] * 0.0001);
}

// Up over down, then left over right; an axis reported both ways at once counts as neither.
int32_t Vertical(const Held& h) {
  if (h.upAndDown) return kNone;
  return h.up ? 0 : h.down ? 4 : kNone;
}
int32_t Horizontal(const Held& h) {
  if (h.leftAndRight) return kNone;
  return h.left ? 6 : h.right ? 2 : kNone;
}

// Vertical input takes precedence: a diagonal never comes out of four directions.
int32_t FourWay(const Held& h) {
  const int32_t v = Vertical(h);
  return v != kNone ? v : Horizontal(h);
}

int32_t EightWay(const Held& h) {
  const int32_t v = Vertical(h);
  if (v == kNone) return Horizontal(h);
  if (h.leftAndRight) return v;
  if (h.left) return v == 0 ? 7 : 5;
  if (h.right) return v == 0 ? 1 : 3;
  return v;
}

// The velocity from a direction of the source at speed (A2 ? V[A2] : A1/100), or 0 without one.
template <int32_t (*Directions)(const Held&)>
int32_t Move(ObjectRecord& self, const Held& h, int32_t a1, int32_t a2) {
  const double s = ScaledOperand(self, a1, a2);
  self.cXadd = 0.0f;
  self.cYadd = 0.0f;
  const int32_t k = Directions(h);
  if (k != kNone) MoveIn(self, k, s);
  return k;
}

template <int32_t (*Directions)(const Held&), Held (*Source)()>
void MoveBy(int32_t n, int32_t a1, int32_t a2) {
  ObjectRecord* self = Script::Record(n);
  if (self != nullptr) Move<Directions>(*self, Source(), a1, a2);
}

template <int32_t (*Directions)(const Held&)>
void MoveByPad(int32_t n, int32_t pad, int32_t a1, int32_t a2) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr || !ValidPad(pad)) return;
  Move<Directions>(*self, Pad(pad), a1, a2);
}

Held Pad1() { return Pad(1); }
Held Pad2() { return Pad(2); }

// ---- Horizontal acceleration with braking. v is cXadd; every step is stored as the float it is.

// Toward 0 by b; what the first step carries past zero the second carries back, and whatever is
// left within one braking step snaps to 0.
float Brake(float v, double b) {
  if (v < 0) v = static_cast<float>(v + b);
  if (v > 0) v = static_cast<float>(v - b);
  if (-b < v && v < b) v = 0.0f;
  return v;
}

// Accelerate by a, clamped at the top speed t.
float AccelerateClamped(float v, const Held& h, double t, float a, double b) {
  if (h.leftAndRight || (!h.left && !h.right)) return Brake(v, b);
  if (h.left) {
    v = v - a;
    return v < -t ? static_cast<float>(-t) : v;
  }
  v = v + a;
  return v > t ? static_cast<float>(t) : v;
}

// Accelerate by a toward a soft top speed t: above it, or when one step would pass it, the speed
// sinks by b instead, and within one braking step above the top it settles on the top.
float AccelerateSoft(float v, const Held& h, double t, float a, double b) {
  if (h.leftAndRight || (!h.left && !h.right)) return Brake(v, b);
  if (h.left) {
    if (-(t + b) < v && v <= -t) return static_cast<float>(-t);
    const float next = v - a;
    return next >= -t ? next : static_cast<float>(v + b);
  }
  if (t <= v && v < t + b) return static_cast<float>(t);
  const float next = v + a;
  return next <= t ? next : static_cast<float>(v - b);
}

// Acceleration A3/100 in single precision; braking (A4 ? V[A4] : half the acceleration).
template <float (*Step)(float, const Held&, double, float, double)>
void Accelerate(ObjectRecord& self, const Held& h, double top, int32_t a3, int32_t a4) {
  const float a = static_cast<float>(a3 * 0.01);
  const double b = a4 != 0 ? Get(self, a4) : a * 0.5;
  self.cXadd = Step(self.cXadd, h, top, a, b);
}

template <float (*Step)(float, const Held&, double, float, double), Held (*Source)()>
void AccelerateBy(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  Accelerate<Step>(*self, Source(), ScaledOperand(*self, a1, a2), a3, a4);
}

// ---- The parent: event self + cParent (self itself with cParent 0).

ObjectRecord* ParentOf(int32_t n, const ObjectRecord& self) {
  return Script::Record(Num::WrapAdd(n, self.cParent));
}

// 1 when the parent is active, taken after the moves, with cParent read again.
void ReportParent(int32_t n, ObjectRecord& self) {
  self.cRetVal = Script::StateOf(Num::WrapAdd(n, self.cParent)) == Event::State::Active ? 1 : 0;
}

}  // namespace

// ---- Four and eight directions.

void Move4Way(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<FourWay, Combined>(n, a1, a2); }
void Move4WayKeys(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<FourWay, Keys>(n, a1, a2); }
void Move4WayPad1(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<FourWay, Pad1>(n, a1, a2); }
void Move4WayPad2(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<FourWay, Pad2>(n, a1, a2); }
void Move4WayPad(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) { MoveByPad<FourWay>(n, a3, a1, a2); }

void Move8Way(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<EightWay, Combined>(n, a1, a2); }
void Move8WayKeys(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<EightWay, Keys>(n, a1, a2); }
void Move8WayPad1(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<EightWay, Pad1>(n, a1, a2); }
void Move8WayPad2(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) { MoveBy<EightWay, Pad2>(n, a1, a2); }
void Move8WayPad(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) { MoveByPad<EightWay>(n, a3, a1, a2); }

// The eight-way move that also faces the way it goes: cNowAnm takes the numeric keypad's code of
// the direction (8 up, 6 right, 2 down, 4 left, the corners between them), 5 standing still.
void Move8WayFacing(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  static constexpr int32_t kKeypad[8] = {8, 9, 6, 3, 2, 1, 4, 7};
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cNowAnm = 5;
  const int32_t k = Move<EightWay>(*self, Combined(), a1, a2);
  if (k != kNone) self->cNowAnm = kKeypad[k];
}

// ---- Horizontal acceleration.

void AccelerateX(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AccelerateBy<AccelerateSoft, Combined>(n, a1, a2, a3, a4);
}
void AccelerateXKeys(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AccelerateBy<AccelerateClamped, Keys>(n, a1, a2, a3, a4);
}
void AccelerateXPad1(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AccelerateBy<AccelerateClamped, Pad1>(n, a1, a2, a3, a4);
}
void AccelerateXPad2(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  AccelerateBy<AccelerateClamped, Pad2>(n, a1, a2, a3, a4);
}
// Pad A1, top speed V[A2] (0 without A2).
void AccelerateXPad(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr || !ValidPad(a1)) return;
  Accelerate<AccelerateClamped>(*self, Pad(a1), Get(*self, a2), a3, a4);
}

// ---- Following the parent.

// Position and drawn position := the parent's plus the offsets V[A1], V[A2] plus self's start
// position; each offset is read anew, as a move may change it.
void FollowParent(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (const ObjectRecord* p = ParentOf(n, *self)) {
    self->cXnpos = static_cast<float>(Get(*self, a1) + p->cXnpos + self->cInitX);
    self->cYnpos = static_cast<float>(Get(*self, a2) + p->cYnpos + self->cInitY);
    self->cXpos = static_cast<float>(Get(*self, a1) + p->cXpos + self->cInitX);
    self->cYpos = static_cast<float>(Get(*self, a2) + p->cYpos + self->cInitY);
  }
  ReportParent(n, *self);
}

// As FollowParent, with the two hot spots on each other in place of the start position.
void FollowParentCentred(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (const ObjectRecord* p = ParentOf(n, *self)) {
    self->cXnpos = static_cast<float>(Get(*self, a1) + Num::WrapSub(p->centerX, self->centerX) + p->cXnpos);
    self->cYnpos = static_cast<float>(Get(*self, a2) + Num::WrapSub(p->centerY, self->centerY) + p->cYnpos);
    self->cXpos = static_cast<float>(Get(*self, a1) + Num::WrapSub(p->centerX, self->centerX) + p->cXpos);
    self->cYpos = static_cast<float>(Get(*self, a2) + Num::WrapSub(p->centerY, self->centerY) + p->cYpos);
  }
  ReportParent(n, *self);
}

void GetParentVelocity(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (const ObjectRecord* p = ParentOf(n, *self)) {
    Set(*self, a1, p->cXadd);
    Set(*self, a2, p->cYadd);
  }
  ReportParent(n, *self);
}

void GetCombinedVelocity(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (const ObjectRecord* p = ParentOf(n, *self)) {
    Set(*self, a1, p->cXadd + self->cXadd);
    Set(*self, a2, p->cYadd + self->cYadd);
  }
  ReportParent(n, *self);
}

// Self on its parent P, the offset turned with P's rotation dAngle (clockwise on the screen):
// exactly by the arc tangent with A4, else through the sine tables with the offset's length cut
// to hundredths. A3 also gives self P's rotation.
void FollowParentRotated(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (const ObjectRecord* p = ParentOf(n, *self)) {
    const double dx = Get(*self, a1) + self->cInitX + self->centerX - p->centerX;
    const double dy = Get(*self, a2) + self->cInitY + self->centerY - p->centerY;
    const int32_t turn = p->dAngle;
    self->cXnpos = static_cast<float>(static_cast<double>(p->cXnpos) + p->centerX - self->centerX);
    self->cYnpos = static_cast<float>(static_cast<double>(p->cYnpos) + p->centerY - self->centerY);
    const double length = std::sqrt(dx * dx + dy * dy);
    if (a4 != 0) {
      const double theta = std::atan2(dx, dy) - kTwoPi * turn / Angle::angleUnits;
      self->cXnpos = static_cast<float>(self->cXnpos + length * std::sin(theta));
      self->cYnpos = static_cast<float>(self->cYnpos + length * std::cos(theta));
    } else {
      const int32_t direction =
          Angle::angleUnits == 4096 ? Angle::FromVector4096(dx, dy) : Angle::FromVector256(dx, dy);
      const int32_t k = Num::WrapAdd(direction, turn) & Angle::angleMask;
      const double cut = Num::TruncToInt(length * 100) * 0.01;
      self->cXnpos = static_cast<float>(self->cXnpos + cut * Angle::Sin(k));
      self->cYnpos = static_cast<float>(self->cYnpos + cut * Angle::NegCos(k));
    }
    if (a3 != 0) self->dAngle = turn;
  }
  ReportParent(n, *self);
}

}  // namespace Cmd
