/*
 * Pins down how floating values become 32-bit integers (truncated toward zero, INT32_MIN for
 * anything out of range or NaN) and how add, subtract, multiply and negate wrap modulo 2^32.
 */
#include "core/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TruncToInt, MatchesTheX86Conversion) {
  struct Case {
    double in;
    int32_t out;
  } const cases[] = {
      {0.0, 0},           {-0.0, 0},
      {2.9, 2},           {-2.9, -2},
      {2147483647.0, 2147483647},
      {2147483647.9, 2147483647},
      {2147483648.0, INT32_MIN},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},  // truncates to -2^31, which is in range
      {-2147483649.0, INT32_MIN},
      {1e300, INT32_MIN},
      {-1e300, INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MIN},
      {-std::numeric_limits<double>::infinity(), INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
  };
  // The input is printed on failure because the rows carry no names.
  for (const Case& c : cases) EXPECT_EQ(Num::TruncToInt(c.in), c.out) << c.in;
  EXPECT_EQ(Num::TruncToInt(-7.5f), -7);
  EXPECT_EQ(Num::TruncToInt(3e9f), INT32_MIN);
  EXPECT_EQ(Num::TruncToInt(std::nanf("")), INT32_MIN);
}

TEST(WrappingArithmetic, WrapsAtThirtyTwoBits) {
  EXPECT_EQ(Num::WrapAdd(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(Num::WrapSub(INT32_MIN, 1), INT32_MAX);
  // 65536 * 65536 is 2^32, whose low 32 bits are all zero.
  EXPECT_EQ(Num::WrapMul(65536, 65536), 0);
  // +2^31 does not fit in an int32_t, so the product wraps back to INT32_MIN.
  EXPECT_EQ(Num::WrapMul(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(Num::WrapMul(-3, 7), -21);
  EXPECT_EQ(Num::WrapNeg(INT32_MIN), INT32_MIN);
  EXPECT_EQ(Num::WrapAdd(-5, 3), -2);
}
