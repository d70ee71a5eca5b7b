#include "commands/motion.h"

#include <cmath>

#include "commands/kernel.h"
#include "core/angles.h"

namespace Cmd {

using Script::Get;
using Script::PlainOperand;
using Script::ScaledOperand;
using Script::Set;

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// The centre of an event: its position plus its hot spot. Kept at double precision, as the
// differences between two centres are.
double CentreX(const ObjectRecord& r) { return static_cast<double>(r.cXnpos) + r.centerX; }
double CentreY(const ObjectRecord& r) { return static_cast<double>(r.cYnpos) + r.centerY; }

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

// The polar velocity that the velocity describes.
void PolarFromVelocity(ObjectRecord& r) {
  r.cMAngle = Angle::FromVector(r.cXadd, r.cYadd);
  r.cMSpeed = static_cast<float>(Length(r.cXadd, r.cYadd));
}

// x + d, stored back as the float it is.
void AddTo(float& field, double d) { field = static_cast<float>(field + d); }

// ---- The polar families. Direction d of N directions: its unit vector and the angle of the
// scene's system that it stands for.

template <int N>
struct Direction {
  double x, y;
  int32_t angle;
};

template <int N>
Direction<N> DirectionOf(int32_t d) {
  if constexpr (N == 256) {
    const int32_t k = d & 255;
    return {Angle::SinTable256[k], -Angle::SinTable256[k + 64], k << Angle::angleShift};
  } else if constexpr (N == 4096) {
    const int32_t k = d & 4095;
    // The direction itself, unmasked, scaled down to 256 units when the scene counts 256: every
    // reader of cMAngle masks it.
    return {Angle::SinTable4096[k], -Angle::SinTable4096[k + 1024], d >> (4 - Angle::angleShift)};
  } else {
    const Angle::DirVec<N>* table;
    int32_t shift;  // from N directions up to 256
    if constexpr (N == 128) {
      table = &Angle::DirVec128;
      shift = 1;
    } else if constexpr (N == 64) {
      table = &Angle::DirVec64;
      shift = 2;
    } else if constexpr (N == 32) {
      table = &Angle::DirVec32;
      shift = 3;
    } else {
      static_assert(N == 16);
      table = &Angle::DirVec16;
      shift = 4;
    }
    const int32_t k = d & (N - 1);
    return {table->dx[k] * 0.0001, table->dy[k] * 0.0001, k << (Angle::angleShift + shift)};
  }
}

// Direction (A2 ? int V[A2] : A1), speed (A4 ? V[A4] : A3/100).
template <int N>
void SetPolar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const Direction<N> u = DirectionOf<N>(PlainOperand(*self, a1, a2));
  const double s = ScaledOperand(*self, a3, a4);
  self->cXadd = static_cast<float>(s * u.x);
  self->cYadd = static_cast<float>(s * u.y);
  self->cMAngle = u.angle;
  self->cMSpeed = static_cast<float>(s);
}

template <int N>
void AddPolar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const Direction<N> u = DirectionOf<N>(PlainOperand(*self, a1, a2));
  const double s = ScaledOperand(*self, a3, a4);
  AddTo(self->cXadd, s * u.x);
  AddTo(self->cYadd, s * u.y);
  PolarFromVelocity(*self);
}

// x / unit to the nearest integer, halves away from zero, wrapped into one turn of n units.
int32_t RoundDirection(double t, int32_t n) {
  const int32_t a = Num::TruncToInt(t >= 0 ? t + 0.5 : t - 0.5);
  return a < 0 ? Num::WrapAdd(a, n) : a;
}

// Target (A2 ? int V[A2] : A1), result into V[A3]. Aimed at itself, an event looks back from
// where it is to where it was last drawn.
template <int N>
void GetAngleTo(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t t = PlainOperand(*self, a1, a2);
  const ObjectRecord* target = Script::Record(t);
  if (target == nullptr) return;
  double dx, dy;
  if (t == n) {
    dx = static_cast<double>(self->cXpos) - self->cXnpos;
    dy = static_cast<double>(self->cYpos) - self->cYnpos;
  } else {
    dx = CentreX(*target) - CentreX(*self);
    dy = CentreY(*target) - CentreY(*self);
  }
  int32_t direction;
  if constexpr (N == 256) {
    direction = Angle::FromVector256(dx, dy);
  } else if constexpr (N == 4096) {
    direction = Angle::FromVector4096(dx, dy);
  } else {
    const int32_t ix = Num::TruncToInt(dx);
    const int32_t iy = Num::TruncToInt(static_cast<float>(dy));
    constexpr int32_t r = Angle::kGridRadius - 1;
    if (ix >= -r && ix <= r && iy >= -r && iy <= r) {
      const uint8_t* grid = N == 128  ? Angle::DirGrid128
                            : N == 64 ? Angle::DirGrid64
                            : N == 32 ? Angle::DirGrid32
                                      : Angle::DirGrid16;
      direction = Angle::GridAt(grid, ix, iy);
    } else {
      direction = RoundDirection(
          std::atan2(static_cast<double>(ix), 0.0 - iy) / (kTwoPi / N), N);
    }
  }
  Set(*self, a3, static_cast<float>(direction));
}

// The direction of the velocity in N directions, into V[A1], reporting 1; 0 when the event
// stands still (below a tenth of a pixel per frame on both axes) or moves faster than the grid
// reaches.
template <int N>
void GetMoveDir(int32_t n, int32_t a1) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  int32_t ix = Num::TruncToInt(static_cast<double>(self->cXadd) * 10);
  int32_t iy = Num::TruncToInt(static_cast<double>(self->cYadd) * 10);
  const auto outside = [](int32_t v) { return v > 127 || v < -127; };
  if (outside(ix) || outside(iy)) {
    ix = Num::TruncToInt(static_cast<double>(self->cXadd) * 0.5);
    iy = Num::TruncToInt(static_cast<double>(self->cYadd) * 0.5);
  }
  if (outside(ix) || outside(iy)) return;
  if (ix == 0 && iy == 0) return;
  self->cRetVal = 1;
  const uint8_t* grid = N == 8 ? Angle::DirGrid8 : N == 16 ? Angle::DirGrid16 : Angle::DirGrid32;
  Set(*self, a1, static_cast<float>(Angle::GridAt(grid, ix, iy)));
}

// k of 256 or 4096 units along distance (A4 ? V[A4] : A3/100); the velocity stays.
template <int N>
void MoveAlongAngle(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t k = PlainOperand(*self, a1, a2) & (N - 1);
  const double d = ScaledOperand(*self, a3, a4);
  const double* table = N == 4096 ? Angle::SinTable4096 : Angle::SinTable256;
  AddTo(self->cXnpos, d * table[k]);
  AddTo(self->cYnpos, -(d * table[k + N / 4]));
}

}  // namespace

// ---- Velocity and position.

void ApplyVelocity(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cXaddcp = self->cXadd;
  self->cYaddcp = self->cYadd;
  self->cXnpos += self->cXadd;
  self->cYnpos += self->cYadd;
  self->cZnpos += self->cZadd;
}

void ApplyVelocityWithParent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ApplyVelocity(n, a1, a2, a3, a4);
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr || self->cParent == 0) return;
  // A parent outside the table carries nothing along.
  const ObjectRecord* parent = Script::Record(Num::WrapAdd(n, self->cParent));
  if (parent == nullptr) return;
  self->cXnpos += parent->cXadd;
  self->cYnpos += parent->cYadd;
  self->cZnpos += parent->cZadd;
}

void SetPosition(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double x = ScaledOperand(*self, a3, a1);
  const double y = ScaledOperand(*self, a4, a2);
  self->cXnpos = static_cast<float>(x);
  self->cYnpos = static_cast<float>(y);
}

void SetVelocity(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double x = ScaledOperand(*self, a3, a1);
  const double y = ScaledOperand(*self, a4, a2);
  self->cXadd = static_cast<float>(x);
  self->cYadd = static_cast<float>(y);
}

void MoveToMouse(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cXnpos = static_cast<float>(Engine::sMse_X);
  self->cYnpos = static_cast<float>(Engine::sMse_Y);
}

void MovePolar(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cMAngle &= Angle::angleMask;
  self->cXadd = static_cast<float>(self->cMSpeed * Angle::Sin(self->cMAngle));
  self->cYadd = static_cast<float>(self->cMSpeed * Angle::NegCos(self->cMAngle));
  self->cXnpos += self->cXadd;
  self->cYnpos += self->cYadd;
}

void MoveAlongAngle256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  MoveAlongAngle<256>(n, a1, a2, a3, a4);
}
void MoveAlongAngle4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  MoveAlongAngle<4096>(n, a1, a2, a3, a4);
}

// Event self + 1 goes on the circle of radius (A4 ? V[A4] : A3/100) about self, at the angle
// int V[A1] + int V[A2] of self, and keeps that angle in its own V[A1]: along a chain each link
// turns by its predecessor's V[A2].
void PlaceNextOnCircle(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  ObjectRecord* next = Script::Record(Num::WrapAdd(n, 1));
  if (next == nullptr) return;
  const int32_t a =
      Num::WrapAdd(Script::GetInt(*self, a1), Script::GetInt(*self, a2)) & Angle::angleMask;
  const double r = ScaledOperand(*self, a3, a4);
  next->cXnpos = static_cast<float>(self->cXnpos + r * Angle::Sin(a));
  next->cYnpos = static_cast<float>(self->cYnpos + r * Angle::NegCos(a));
  Set(*next, a1, static_cast<float>(a));
}

// ---- Aiming and measuring.

void AimAtEvent(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const ObjectRecord* target = Script::Record(PlainOperand(*self, a1, a3));
  if (target == nullptr) return;
  const double speed = ScaledOperand(*self, a2, a4);
  const double dx = CentreX(*target) - CentreX(*self);
  const double dy = CentreY(*target) - CentreY(*self);
  const float length = static_cast<float>(Length(dx, dy));
  if (length == 0.0f) {
    self->cXadd = 0.0f;
    self->cYadd = 0.0f;
    return;
  }
  self->cXadd = static_cast<float>(speed * dx / length);
  self->cYadd = static_cast<float>(speed * dy / length);
}

void GetDistanceTo(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const ObjectRecord* target = Script::Record(PlainOperand(*self, a2, a3));
  if (target == nullptr) return;
  Set(*self, a1,
      static_cast<float>(Length(CentreX(*target) - CentreX(*self), CentreY(*target) - CentreY(*self))));
}

void SetPolar256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SetPolar<256>(n, a1, a2, a3, a4); }
void SetPolar128(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SetPolar<128>(n, a1, a2, a3, a4); }
void SetPolar64(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SetPolar<64>(n, a1, a2, a3, a4); }
void SetPolar32(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SetPolar<32>(n, a1, a2, a3, a4); }
void SetPolar16(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SetPolar<16>(n, a1, a2, a3, a4); }
void SetPolar4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { SetPolar<4096>(n, a1, a2, a3, a4); }

void AddPolar256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { AddPolar<256>(n, a1, a2, a3, a4); }
void AddPolar128(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { AddPolar<128>(n, a1, a2, a3, a4); }
void AddPolar64(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { AddPolar<64>(n, a1, a2, a3, a4); }
void AddPolar32(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { AddPolar<32>(n, a1, a2, a3, a4); }
void AddPolar16(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { AddPolar<16>(n, a1, a2, a3, a4); }
void AddPolar4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { AddPolar<4096>(n, a1, a2, a3, a4); }

void GetAngleTo256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { GetAngleTo<256>(n, a1, a2, a3, a4); }
void GetAngleTo128(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { GetAngleTo<128>(n, a1, a2, a3, a4); }
void GetAngleTo64(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { GetAngleTo<64>(n, a1, a2, a3, a4); }
void GetAngleTo32(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { GetAngleTo<32>(n, a1, a2, a3, a4); }
void GetAngleTo16(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { GetAngleTo<16>(n, a1, a2, a3, a4); }
void GetAngleTo4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) { GetAngleTo<4096>(n, a1, a2, a3, a4); }

void GetMoveDir8(int32_t n, int32_t a1, int32_t, int32_t, int32_t) { GetMoveDir<8>(n, a1); }
void GetMoveDir16(int32_t n, int32_t a1, int32_t, int32_t, int32_t) { GetMoveDir<16>(n, a1); }
void GetMoveDir32(int32_t n, int32_t a1, int32_t, int32_t, int32_t) { GetMoveDir<32>(n, a1); }

// ---- Keeping inside an area.

// Area event A1: its frame rectangle when it has one (dDwType), else the scene's view, grown by
// A2, A3 pixels and placed at the area event's position (event 0's with A1 = 0). An area event
// that has not run since its reset was asked for holds no valid position yet: nothing happens.
void KeepInsideArea(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const ObjectRecord* area = Script::Record(a1);
  if (area == nullptr) return;
  if (a1 != 0 && area->cScrCnt == 0) return;
  int32_t x1, y1, x2, y2;
  if (a1 != 0 && area->dDwType != 0) {
    x1 = area->dDrawX1, y1 = area->dDrawY1, x2 = area->dDrawX2, y2 = area->dDrawY2;
  } else {
    const SceneViewRecord& v = Event::SceneView;
    x1 = v.viewX1, y1 = v.viewY1, x2 = v.viewX2, y2 = v.viewY2;
  }
  const double left = static_cast<double>(Num::WrapSub(x1, a2)) + area->cXnpos;
  const double top = static_cast<double>(Num::WrapSub(y1, a3)) + area->cYnpos;
  const double right = static_cast<double>(Num::WrapAdd(x2, a2)) + area->cXnpos;
  const double bottom = static_cast<double>(Num::WrapAdd(y2, a3)) + area->cYnpos;
  // In this order: an event wider than the area ends at its right edge.
  if (self->cXnpos < left) {
    self->cXnpos = static_cast<float>(left);
    self->cXadd = 0.0f;
  }
  if (self->cYnpos < top) {
    self->cYnpos = static_cast<float>(top);
    self->cYadd = 0.0f;
  }
  if (self->cXnpos + static_cast<double>(self->dSXsiz) > right) {
    self->cXnpos = static_cast<float>(right - self->dSXsiz);
    self->cXadd = 0.0f;
  }
  if (self->cYnpos + static_cast<double>(self->dSYsiz) > bottom) {
    self->cYnpos = static_cast<float>(bottom - self->dSYsiz);
    self->cYadd = 0.0f;
  }
}

// ---- Steering the polar velocity.

// Adds the vector of angle (A2 ? int V[A2] : A1) and length (A4 ? V[A4] : A3/100) to the polar
// velocity; the new angle is truncated, not rounded. The velocity stays until 85 applies it.
void AddPolarVector(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t a = PlainOperand(*self, a1, a2);
  const double l = static_cast<float>(ScaledOperand(*self, a3, a4));
  const double x = l * Angle::Sin(a) + self->cMSpeed * Angle::Sin(self->cMAngle);
  const double y = l * Angle::NegCos(a) + self->cMSpeed * Angle::NegCos(self->cMAngle);
  int32_t angle = Num::TruncToInt(std::atan2(x, 0.0 - y) / Angle::radiansPerUnit);
  self->cMSpeed = static_cast<float>(Length(x, y));
  if (angle < 0) angle = Num::WrapAdd(angle, Angle::angleUnits);
  self->cMAngle = angle;
}

// Thrust A3/100 along direction (A2 ? int V[A2] : A1) of 256, on the old velocity damped by
// V[A4] (0 without A4: the old velocity is dropped).
void Thrust(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t d = PlainOperand(*self, a1, a2) & 255;
  const double t = static_cast<float>(a3 * 0.01);
  const double k = Get(*self, a4);
  self->cXadd = static_cast<float>(t * Angle::SinTable256[d] + k * self->cXadd);
  self->cYadd = static_cast<float>(k * self->cYadd - t * Angle::SinTable256[d + 64]);
  PolarFromVelocity(*self);
}

void TurnAndAccelerate(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t turn = PlainOperand(*self, a1, a2);
  const double change = ScaledOperand(*self, a3, a4);
  self->cMAngle = Num::WrapAdd(self->cMAngle, turn) & Angle::angleMask;
  AddTo(self->cMSpeed, change);
}

// ---- Depth.

// dZoom := -f / (cZnpos - e), focal f = A1/100 (1000 for 0), eye e = A2/100 (100 for 0). An
// event at the eye has no finite zoom; it keeps the zoom it had.
void SetPerspectiveZoom(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double f = a1 != 0 ? a1 * 0.01 : 1000.0;
  const double e = a2 != 0 ? a2 * 0.01 : 100.0;
  const double depth = self->cZnpos - e;
  if (depth == 0.0) return;
  self->dZoom = static_cast<float>(-f / depth);
}

}  // namespace Cmd
