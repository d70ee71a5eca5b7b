// Number conversions that behave as the engine's x86 build did, with no undefined behaviour.
//
// Scripts pass every value through floats, and data files carry arbitrary bits, so a conversion
// can meet NaN or a value far outside int32. The x86 truncating conversion then yields the
// "integer indefinite" value 0x80000000; games observe it, so we produce it too. Record
// arithmetic wraps at 32 bits, as the machine's adds did.
#pragma once

#include <cstdint>
#include <limits>

namespace Num {

inline constexpr int32_t kIntIndefinite = std::numeric_limits<int32_t>::min();

// Truncation toward zero; NaN and results outside int32 give INT32_MIN. By range tests, not by the
// conversion intrinsics: an optimiser that knows the operand folds those to a saturated value or 0
// instead of the machine's answer. The tests compile to the conversion and a select.
constexpr int32_t TruncToInt(double v) noexcept {
  // The bounds are exact in double: everything strictly between them truncates into range.
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  return kIntIndefinite;
}
constexpr int32_t TruncToInt(float v) noexcept {
  // -2^31 is a float; the next float below it is already out of range.
  if (v >= -2147483648.0f && v < 2147483648.0f) return static_cast<int32_t>(v);
  return kIntIndefinite;
}

// The same truncation by the machine's own conversion, for one value on the script paths: one
// instruction, behind an asm statement that the optimiser cannot fold. It keeps a loop around it
// from being vectorised, so pixel and particle loops take TruncToInt.
inline int32_t TruncToIntScalar(double v) noexcept {
#if defined(__GNUC__) && defined(__x86_64__)
  int32_t r;
  asm("cvttsd2si %1, %0" : "=r"(r) : "x"(v));
  return r;
#else
  return TruncToInt(v);
#endif
}
inline int32_t TruncToIntScalar(float v) noexcept {
#if defined(__GNUC__) && defined(__x86_64__)
  int32_t r;
  asm("cvttss2si %1, %0" : "=r"(r) : "x"(v));
  return r;
#else
  return TruncToInt(v);
#endif
}

// Wrapping 32-bit arithmetic: computed on unsigned values, where overflow is defined.
constexpr int32_t WrapAdd(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t WrapNeg(int32_t a) noexcept {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// Whether a sum or product worked out in 64 bits is still an int32 (a position or size a blit can take).
constexpr bool FitsInt32(int64_t v) noexcept {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace Num
