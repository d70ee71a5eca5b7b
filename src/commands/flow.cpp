#include "commands/flow.h"

#include <cmath>

#include "commands/kernel.h"

namespace Cmd {

using Script::LineTarget;

namespace {

enum class Compare { NotEqual, Equal, Greater, Less, GreaterEqual, LessEqual };

template <typename T>
bool Holds(Compare c, T left, T right) {
  switch (c) {
    case Compare::NotEqual: return left != right;
    case Compare::Equal: return left == right;
    case Compare::Greater: return left > right;
    case Compare::Less: return left < right;
    case Compare::GreaterEqual: return left >= right;
    case Compare::LessEqual: return left <= right;
  }
  return false;
}

// x * 100 truncated, when that is an int32; NaN and values outside int32 have no hundredths.
bool Hundredths(double x, int32_t& out) {
  const double h = x * 100;
  if (!(h > -2147483649.0 && h < 2147483648.0)) return false;
  out = static_cast<int32_t>(h);
  return true;
}

// V[A1] against (A2 ? V[A2] : A3/100); a true test jumps to A4, or reports 1 or 0 without A4.
// The equality and the inclusive tests compare in hundredths while V[A1] lies strictly within
// +-4096, so values stored as hundredths compare exactly; the strict ones always by floats.
template <Compare c, bool byHundredths>
void CompareAndJump(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double v = Script::Get(*self, a1);
  bool result;
  int32_t right = a3;
  if (byHundredths && v > -4096.0 && v < 4096.0 &&
      (a2 == 0 || Hundredths(Script::Get(*self, a2), right))) {
    // Within the band v x 100 is well inside int32.
    result = Holds(c, static_cast<int32_t>(v * 100), right);
  } else {
    const double x = a2 != 0 ? Script::Get(*self, a2) : a3 * 0.01;
    // The variable in single precision against the operand in double; NaN fails all but !=.
    result = Holds(c, static_cast<double>(static_cast<float>(v)), x);
  }
  if (a4 != 0) {
    if (result) LineTarget(*self, a4);
  } else {
    self->cRetVal = result ? 1 : 0;
  }
}

// 72, 233, 234: the state of event (A4 ? int V[A4] : A3), 0 = self.
template <int32_t state>
void JumpIfState(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  int32_t e = Script::PlainOperand(*self, a3, a4);
  if (e == 0) e = n;
  if (Script::StateOf(e) == state) {
    LineTarget(*self, a1);
  } else if (a2 != 0) {
    LineTarget(*self, a2);
  }
}

// A2 <= int V[A1] < A3.
bool InRange(ObjectRecord& self, int32_t a1, int32_t a2, int32_t a3) {
  const int32_t v = Script::GetInt(self, a1);
  return a2 <= v && v < a3;
}

}  // namespace

void BranchFirstRun(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (Script::StateOf(n) == Event::State::Stopped) {
    Script::EndRun(*self);
  } else if (self->cNowFlg == 0) {
    if (a1 != 0) LineTarget(*self, a1);
    self->cNowFlg = 1;
  } else if (a2 != 0) {
    LineTarget(*self, a2);
  }
}

void BranchIf(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  if (Script::Get(*self, a1) != 0.0) {  // NaN counts as nonzero
    LineTarget(*self, a2);
  } else if (a3 != 0) {
    LineTarget(*self, a3);
  }
}

void Jump(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) LineTarget(*self, Script::PlainOperand(*self, a1, a2));
}

void End(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  if (ObjectRecord* self = Script::Record(n)) Script::EndRun(*self);
}

void LoopCount(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t c = Script::GetInt(*self, a1);
  if (c < a2) {
    Script::Set(*self, a1, static_cast<float>(c + 1));  // c < a2, so c + 1 fits
    LineTarget(*self, a3);
  } else if (a4 != 0) {
    LineTarget(*self, a4);
  }
}

void CallEvent(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const EventEntry* holder = Script::Entry(Script::PlainOperand(*self, a1, a2));
  if (holder == nullptr) return;
  const int32_t kept = self->pc;
  Script::RunLines(n, *self, *holder);
  self->pc = kept;
}

void JumpIfNotEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CompareAndJump<Compare::NotEqual, true>(n, a1, a2, a3, a4);
}
void JumpIfEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CompareAndJump<Compare::Equal, true>(n, a1, a2, a3, a4);
}
void JumpIfGreater(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CompareAndJump<Compare::Greater, false>(n, a1, a2, a3, a4);
}
void JumpIfLess(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CompareAndJump<Compare::Less, false>(n, a1, a2, a3, a4);
}
void JumpIfGreaterEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CompareAndJump<Compare::GreaterEqual, true>(n, a1, a2, a3, a4);
}
void JumpIfLessEqual(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  CompareAndJump<Compare::LessEqual, true>(n, a1, a2, a3, a4);
}

void JumpIfActive(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  JumpIfState<Event::State::Active>(n, a1, a2, a3, a4);
}
void JumpIfStopped(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  JumpIfState<Event::State::Stopped>(n, a1, a2, a3, a4);
}
void JumpIfInactive(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  JumpIfState<Event::State::Inactive>(n, a1, a2, a3, a4);
}

void JumpIfInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self != nullptr && InRange(*self, a1, a2, a3)) LineTarget(*self, a4);
}

void CallIfInRange(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self != nullptr && InRange(*self, a1, a2, a3)) CallEvent(n, a4, 0, 0, 0);
}

void CallIfElse(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const int32_t holder = Script::Get(*self, a1) != 0.0 ? a2 : a3;  // NaN counts as nonzero
  if (holder != 0) CallEvent(n, holder, 0, 0, 0);
}

}  // namespace Cmd
