#include "commands/arithmetic.h"

#include <cmath>

#include "commands/kernel.h"
#include "commands/line_commands.h"
#include "core/angles.h"
#include "core/random.h"
#include "platform/clock.h"
#include "platform/services.h"

namespace Cmd {

using Script::Get;
using Script::GetInt;
using Script::Set;

namespace {

// 22, 23, 73: V[A1] := int V[A2] op (A4 ? int V[A4] : A3), on 32 bits.
template <typename Op>
void Bits(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4, Op op) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t v = GetInt(*self, a2);
  const int32_t m = Script::PlainOperand(*self, a3, a4);
  Set(*self, a1, static_cast<float>(op(v, m)));
}

// The element that array address `address` of base event `base` names: element address mod 256
// of entry base + address / 256, which must be a data holder ahead of the scratch entry.
float* ArrayElement(int32_t base, int32_t address) {
  if (address < 0) return nullptr;
  constexpr int32_t kPerEntry = Event::BodySize / 4;
  const int64_t e = int64_t{base} + address / kPerEntry;
  if (e >= Event::eventCount) return nullptr;
  EventEntry* entry = Event::At(e);
  if (entry == nullptr || entry->EventKind != Event::Kind::DataHolder) return nullptr;
  return &entry->body.floats[address % kPerEntry];
}

// 184, 185: store (A3 ? V[A3] : A4/100) at the address; cRetVal tells whether it was stored.
void StoreArrayItem(ObjectRecord& self, int32_t base, int32_t address, int32_t a3, int32_t a4) {
  self.cRetVal = 0;
  float* item = ArrayElement(base, address);
  if (item == nullptr) return;
  *item = static_cast<float>(Script::ScaledOperand(self, a4, a3));
  self.cRetVal = 1;
}

// 194, 195, 204, 205: V[A1] := table[(angle AND mask) + offset], angle = (A2 ? int V[A2] : A3).
template <const double* table, int32_t mask, int32_t offset>
void TableLookup(int32_t n, int32_t a1, int32_t a2, int32_t a3) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t angle = Script::PlainOperand(*self, a3, a2);
  Set(*self, a1, static_cast<float>(table[(angle & mask) + offset]));
}

}  // namespace

void SetVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) Line::SetVar(*self, a1, a2, a3, a4);
}

void GetEventVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (ObjectRecord* self = Script::Record(n)) Line::GetEventVar(n, *self, a1, a2, a3, a4);
}

void SetEventVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const float x = static_cast<float>(Script::ScaledOperand(*self, a3, a2));
  if (ObjectRecord* target = Script::Record(GetInt(*self, a4))) Set(*target, a1, x);
}

void AddVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Line::Combine<Line::Plus>(*self, a1, a2, a3);
}
void MulVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Line::Combine<Line::Times>(*self, a1, a2, a3);
}
void SubVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Line::Combine<Line::Minus>(*self, a1, a2, a3);
}
void DivVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Line::Combine<Line::Over>(*self, a1, a2, a3);
}

void ModVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t dividend = GetInt(*self, a2);
  const int32_t divisor = Num::TruncToInt(Script::ScaledOperand(*self, a4, a3));
  // A divisor that truncates to 0 has no remainder: the variable keeps its value. The one
  // quotient that does not fit, INT32_MIN by -1, leaves the true remainder 0.
  if (divisor == 0) return;
  const int32_t rest = divisor == -1 ? 0 : dividend % divisor;
  Set(*self, a1, static_cast<float>(rest));
}

void AddVarLimited(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  double s = static_cast<float>(Get(*self, a1)) + Script::ScaledOperand(*self, a3, a2);
  const double limit = static_cast<float>(a4 * 0.01);
  // A limit of 0 or above caps the sum from above, a negative one from below.
  if (limit >= 0 ? s > limit : s < limit) s = limit;
  Set(*self, a1, static_cast<float>(s));
}

void SubVarLimited(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  double d = static_cast<float>(Get(*self, a1)) - Script::ScaledOperand(*self, a3, a2);
  const double limit = static_cast<float>(a4 * 0.01);
  // A limit of 0 or above holds the difference from below, a negative one from above.
  if (limit >= 0 ? d < limit : d > limit) d = limit;
  Set(*self, a1, static_cast<float>(d));
}

void DecayVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double v = static_cast<float>(Get(*self, a1));
  const double d = Script::ScaledOperand(*self, a3, a2);
  const double limit = static_cast<float>(a4 * 0.01);
  // The value moves toward 0 by d and never enters the band (-limit, limit): it stops at its edge
  // on the side it came from.
  double result;
  if (v < 0) {
    const double s = v + d;
    result = s > -limit ? -limit : s;
  } else {
    const double t = v - d;
    result = t < limit ? limit : t;
  }
  Set(*self, a1, static_cast<float>(result));
}

void ClampVarMagnitude(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  double v = static_cast<float>(Get(*self, a1));
  const double x = Script::ScaledOperand(*self, a3, a2);
  if (v >= 0) {
    if (v > x) v = x;
  } else if (v < -x) {
    v = -x;
  }
  Set(*self, a1, static_cast<float>(v));
}

void MulAddVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double x = static_cast<float>(Script::ScaledOperand(*self, a3, a2));
  const double v = static_cast<float>(Get(*self, a1));
  Set(*self, a1, static_cast<float>(Get(*self, a4) * v + x));
}

void AbsVar(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  Set(*self, a1, static_cast<float>(std::fabs(Get(*self, a2))));
}

void AndVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Bits(n, a1, a2, a3, a4, [](int32_t v, int32_t m) { return v & m; });
}
void XorVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Bits(n, a1, a2, a3, a4, [](int32_t v, int32_t m) { return v ^ m; });
}
void OrVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Bits(n, a1, a2, a3, a4, [](int32_t v, int32_t m) { return v | m; });
}

// The count is taken modulo 32, as the machine's shifts take it; the result goes to V[A3], or
// back to V[A1] without A3.
void ShiftRightVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t v = GetInt(*self, a1) >> (a2 & 31);  // arithmetic: the sign bit is copied in
  Set(*self, a3 != 0 ? a3 : a1, static_cast<float>(v));
}
void ShiftLeftVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const auto v = static_cast<int32_t>(static_cast<uint32_t>(GetInt(*self, a1)) << (a2 & 31));
  Set(*self, a3 != 0 ? a3 : a1, static_cast<float>(v));
}

void GetDigit(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  // Places 0 and 1 both mean the units.
  static constexpr uint32_t kPlace[] = {1,      1,       10,       100,       1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
  // The magnitude of int V[A1] as an unsigned number, so that -2^31 has one as well.
  const int32_t v = GetInt(*self, a1);
  const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  if (a2 < 0 || a2 > 10) {
    // No place of an int32 lies there: a leading zero.
    Set(*self, a3, 0.0f);
    self->cRetVal = 0;
    return;
  }
  const uint32_t place = kPlace[a2];
  Set(*self, a3, static_cast<float>(magnitude / place % 10));
  self->cRetVal = place > magnitude && place > 1 ? 0 : 1;
}

void RandomVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Line::RandomVar(*self, a1, a2, a3);
}

void AddRandomVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double v = static_cast<float>(Get(*self, a1));
  Set(*self, a1, static_cast<float>(v + Line::RandomInLiterals(a2, a3)));
}

void RandomBetween(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double a = static_cast<float>(Get(*self, a2));
  const double b = static_cast<float>(Get(*self, a3));
  Set(*self, a1, static_cast<float>(a + Random::Fraction() * (b - a)));
}

void GetSin256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  TableLookup<Angle::SinTable256, 255, 0>(n, a1, a2, a3);
}
void GetCos256(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  TableLookup<Angle::SinTable256, 255, 64>(n, a1, a2, a3);
}
void GetSin4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  TableLookup<Angle::SinTable4096, 4095, 0>(n, a1, a2, a3);
}
void GetCos4096(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  TableLookup<Angle::SinTable4096, 4095, 1024>(n, a1, a2, a3);
}

void GetDateTime(int32_t n, int32_t a1, int32_t, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  platform::Clock* clock = platform::services().clock;
  if (clock == nullptr) return;
  const platform::LocalTime t = clock->localTime();
  const int32_t parts[] = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds, t.weekday};
  for (int32_t k = 0; k < 8; ++k) Set(*self, Num::WrapAdd(a1, k), static_cast<float>(parts[k]));
}

void SetArrayItem(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  StoreArrayItem(*self, a1, a2, a3, a4);
}

void SetArrayItemAt(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  StoreArrayItem(*self, a1, GetInt(*self, a2), a3, a4);
}

void GetArrayItem(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  self->cRetVal = 0;
  const float* item = ArrayElement(a2, Script::PlainOperand(*self, a4, a3));
  if (item == nullptr) return;
  Set(*self, a1, *item);
  self->cRetVal = 1;
}

}  // namespace Cmd
