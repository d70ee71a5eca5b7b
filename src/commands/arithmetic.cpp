#include "commands/arithmetic.h"

#include "commands/kernel.h"

namespace Cmd {

namespace {

// V[A1] := V[A1] op x with x = (A2 ? V[A2] : A3/100). The variable's own value enters in single
// precision, the operand in double, and the result reaches the setter as a float.
template <typename Op>
void Combine(int32_t n, int32_t a1, int32_t a2, int32_t a3, Op op) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const double x = Script::ScaledOperand(*self, a3, a2);
  const double v = static_cast<float>(Script::Get(*self, a1));
  Script::Set(*self, a1, static_cast<float>(op(v, x)));
}

}  // namespace

void SetVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* self = Script::Record(n);
  if (self == nullptr) return;
  const float x = static_cast<float>(Script::ScaledOperand(*self, a3, a2));
  // With A4 the value (still read from self) goes into event A4's variable.
  ObjectRecord* target = a4 != 0 ? Script::Record(a4) : self;
  if (target != nullptr) Script::Set(*target, a1, x);
}

void AddVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  Combine(n, a1, a2, a3, [](double v, double x) { return v + x; });
}
void MulVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  Combine(n, a1, a2, a3, [](double v, double x) { return v * x; });
}
void SubVar(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  Combine(n, a1, a2, a3, [](double v, double x) { return v - x; });
}

}  // namespace Cmd
