// The commands that nearly every program line is: assignment within and across events, the four
// operations, random numbers, the comparisons, the loop counter, the jumps and the end. Their
// bodies work on the running record and are inline, so that one body serves both their
// CommandTable entries and the line loop, which runs them in place of a call while their slots
// still hold them (commands/kernel.cpp). A body that may jump answers the line counter it leaves
// (Script::kStay for none) instead of storing it, so that the loop keeps the counter in a register.
#pragma once

#include <cmath>
#include <cstdint>

#include "commands/kernel.h"
#include "core/random.h"

namespace Cmd::Line {

// ---- Slots of the commands the loop runs in place; kernel_test checks them against the table.
enum : int32_t {
  kJump = 5,
  kSetVar = 6,
  kGetEventVar = 7,
  kEnd = 8,
  kAddVar = 14,
  kMulVar = 15,
  kLoopCount = 16,
  kRandomVar = 18,
  kCallEvent = 20,
  kSubVar = 32,
  kJumpIfNotEqual = 39,
  kJumpIfEqual = 40,
  kJumpIfGreater = 41,
  kJumpIfLess = 42,
  kJumpIfGreaterEqual = 43,
  kJumpIfLessEqual = 44,
  kDivVar = 98,
};

// ---- Assignment and arithmetic.

// 6: V[A1] := (A2 ? V[A2] : A3/100); with A4 the value (still read from self) goes into event
// A4's variable.
inline void SetVar(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const float x = static_cast<float>(Script::ScaledOperand(self, a3, a2));
  ObjectRecord* target = a4 != 0 ? Script::Record(a4) : &self;
  if (target != nullptr) Script::Set(*target, a1, x);
}

// 7: V[A1] := event e's V[A3], where A2 names the neighbour before (any negative number) or after
// (0), or an event itself, and A4 (if any) holds the event's number instead.
inline void GetEventVar(int32_t n, ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  int32_t e = a2 < 0 ? Num::WrapSub(n, 1) : a2 == 0 ? Num::WrapAdd(n, 1) : a2;
  if (a4 != 0) e = Script::GetInt(self, a4);
  double v;
  if (a3 == 9) {
    v = e;  // the event's own number, not the running event's
  } else {
    ObjectRecord* other = Script::Record(e);
    v = other != nullptr ? Script::Get(*other, a3) : 0.0;
  }
  Script::Set(self, a1, static_cast<float>(v));
}

// 18, 47: lo + r x (A3/100 - lo) with lo = A2/100 rounded to single precision; one draw per call.
inline double RandomInLiterals(int32_t a2, int32_t a3) {
  const double lo = static_cast<float>(a2 * 0.01);
  return lo + Random::Fraction() * (a3 * 0.01 - lo);
}
// 18: V[A1] := a random number between A2/100 and A3/100.
inline void RandomVar(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3) {
  Script::Set(self, a1, static_cast<float>(RandomInLiterals(a2, a3)));
}

struct Plus {
  double operator()(double v, double x) const { return v + x; }
};
struct Minus {
  double operator()(double v, double x) const { return v - x; }
};
struct Times {
  double operator()(double v, double x) const { return v * x; }
};
// A zero divisor gives the IEEE infinity or NaN; an integer variable then takes the machine's
// conversion of it (the integer indefinite value), as every other non-finite write does.
struct Over {
  double operator()(double v, double x) const { return v / x; }
};

// V[A1] := V[A1] op x with x = (A2 ? V[A2] : A3/100). The variable's own value enters in single
// precision, the operand in double, and the result reaches the setter as a float.
template <typename Op>
inline void Combine(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3) {
  const double x = Script::ScaledOperand(self, a3, a2);
  const double v = static_cast<float>(Script::Get(self, a1));
  Script::Set(self, a1, static_cast<float>(Op{}(v, x)));
}

// ---- Comparisons.

enum class Compare { NotEqual, Equal, Greater, Less, GreaterEqual, LessEqual };

template <Compare c, typename T>
inline bool Holds(T left, T right) {
  if constexpr (c == Compare::NotEqual) return left != right;
  if constexpr (c == Compare::Equal) return left == right;
  if constexpr (c == Compare::Greater) return left > right;
  if constexpr (c == Compare::Less) return left < right;
  if constexpr (c == Compare::GreaterEqual) return left >= right;
  if constexpr (c == Compare::LessEqual) return left <= right;
}

// x * 100 truncated, when that is an int32; NaN and values outside int32 have no hundredths.
inline bool Hundredths(double x, int32_t& out) {
  const double h = x * 100;
  // The machine's conversion answers INT32_MIN for NaN and out of range; only that answer needs
  // the range test.
  out = Num::TruncToIntScalar(h);
  return out != Num::kIntIndefinite || (h > -2147483649.0 && h < 2147483648.0);
}

// V[A1] against (A2 ? V[A2] : A3/100); a true test jumps to A4, or reports 1 or 0 without A4.
// The equality and the inclusive tests compare in hundredths while V[A1] lies strictly within
// +-4096, so values stored as hundredths compare exactly; the strict ones always by floats.
template <Compare c, bool byHundredths>
inline int32_t CompareAndJump(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const double v = Script::Get(self, a1);
  bool result;
  int32_t right = a3;
  // |v| < 4096 is the band exactly, NaN outside it.
  if (byHundredths && std::fabs(v) < 4096.0 && (a2 == 0 || Hundredths(Script::Get(self, a2), right))) {
    // Within the band v x 100 is well inside int32.
    result = Holds<c>(static_cast<int32_t>(v * 100), right);
  } else {
    const double x = a2 != 0 ? Script::Get(self, a2) : a3 * 0.01;
    // The variable in single precision against the operand in double; NaN fails all but !=.
    result = Holds<c>(static_cast<double>(static_cast<float>(v)), x);
  }
  if (a4 != 0) return result ? Script::TargetOf(a4) : Script::kStay;
  self.cRetVal = result ? 1 : 0;
  return Script::kStay;
}

// ---- The line counter.

// 5: continue at line (A2 ? int V[A2] : A1).
inline int32_t Jump(ObjectRecord& self, int32_t a1, int32_t a2) {
  return Script::TargetOf(Script::PlainOperand(self, a1, a2));
}

// 16: while int V[A1] < A2 count it up and go to line A3; once it has reached A2, go to line A4
// (if any).
inline int32_t LoopCount(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  const int32_t c = Script::GetInt(self, a1);
  if (c < a2) {
    Script::Set(self, a1, static_cast<float>(c + 1));  // c < a2, so c + 1 fits
    return Script::TargetOf(a3);
  }
  return a4 != 0 ? Script::TargetOf(a4) : Script::kStay;
}

}  // namespace Cmd::Line
