// Plain (wrapping) and checked Value arithmetic.
#include <gtest/gtest.h>

#include "hedrona/arith.h"
#include "testing.h"

using testing_support::raises_overflow;

namespace {

// Runs fn inside a protected region and tells whether overflow_error reached it.
const Value kMax = VALUE_MAX;
const Value kMin = VALUE_MIN;

// Each result is the two's-complement wrap: MAX + 1 turns to MIN, MAX * 2 to -2, 1 + MAX * MAX to
// 2, and negating MIN or taking its magnitude gives MIN back.
TEST(PlainArithmetic, WrapsWithoutReport) {
  EXPECT_EQ(value_add(kMax, 1), kMin);
  EXPECT_EQ(value_sub(kMin, 1), kMax);
  EXPECT_EQ(value_neg(kMin), kMin);
  EXPECT_EQ(value_mul(kMax, 2), -2);
  EXPECT_EQ(value_addmul(1, kMax, kMax), 2);
  EXPECT_EQ(value_submul(0, kMin, -1), kMin);
  EXPECT_EQ(value_abs(kMin), kMin);
}

// Quotients truncate toward zero and remainders take the sign of the dividend. A zero divisor
// gives quotient 0 and leaves the dividend as the remainder. MIN / -1 gives MIN with remainder 0
// instead of trapping.
TEST(PlainArithmetic, DivisionAndRemainderNeverTrap) {
  struct Case {
    Value a, b, quotient, remainder;
  } cases[] = {
      {7, 2, 3, 1},         {-7, 2, -3, -1},     {7, -2, -3, 1},
      {-7, -2, 3, -1},      {5, 0, 0, 5},        {kMin, -1, kMin, 0},
      {kMin, 1, kMin, 0},   {kMax, kMin, 0, kMax}, {0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(value_div(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(value_mod(c.a, c.b), c.remainder) << c.a << " % " << c.b;
  }
}

// The product raises when the first operand's magnitude is at least floor(MAX / |second|), so some
// products that fit still raise. Any MIN operand raises, and a zero operand never does, whichever
// side it is on.
TEST(CheckedArithmetic, ProductFollowsTheConservativeTest) {
  const Value root = 3037000499;  // floor(sqrt(2^63 - 1))
  struct Case {
    Value a, b;
    bool raises;
    Value product;
  } cases[] = {
      {0, kMin, false, 0},
      {kMin, 0, false, 0},
      {-3, 5, false, -15},
      {1, kMax, true, 0},              // 1 >= floor(MAX / MAX) = 1
      {kMax, 1, true, 0},              // MAX >= floor(MAX / 1)
      {kMax - 1, 1, false, kMax - 1},
      {2, (Value(1) << 62) - 1, true, 0},  // fits, but 2 >= floor(MAX / (2^62 - 1)) = 2
      {root, root, false, root * root},
      {root + 1, root + 1, true, 0},
      {kMin, 1, true, 0},
      {1, kMin, true, 0},
      {-4, -(Value(1) << 60), false, Value(1) << 62},  // 4 < floor(MAX / 2^60) = 7
      {(Value(1) << 31), (Value(1) << 31), false, Value(1) << 62},
      {-(Value(1) << 31), (Value(1) << 31) - 1, false, -(Value(1) << 62) + (Value(1) << 31)},
  };
  for (const Case &c : cases) {
    // The sentinel 12345 is no case's product, so a call that returns without writing r shows up
    // as a mismatch.
    Value r = 12345;
    bool raised = raises_overflow([&] { value_mul_checked(r, c.a, c.b); });
    EXPECT_EQ(raised, c.raises) << c.a << " * " << c.b;
    if (!c.raises) {
      EXPECT_EQ(r, c.product) << c.a << " * " << c.b;
    }
  }
}

TEST(CheckedArithmetic, OperandOrderMatters) {
  // The product fits; only the order with the small operand first trips the
  // test 519503 >= floor(MAX / 17754222856948) = 519503.
  const Value a = 17754222856948, b = 519503;
  Value r = 0;
  EXPECT_FALSE(raises_overflow([&] { value_mul_checked(r, a, b); }));
  EXPECT_EQ(r, a * b);
  // With the operands swapped, the same fitting product now meets the bound and raises.
  EXPECT_TRUE(raises_overflow([&] { value_mul_checked(r, b, a); }));
}

// Only MIN raises, because its magnitude 2^63 is one more than MAX; -MAX maps to MAX.
TEST(CheckedArithmetic, Magnitude) {
  Value r = 0;
  EXPECT_FALSE(raises_overflow([&] { value_abs_checked(r, -5); }));
  EXPECT_EQ(r, 5);
  EXPECT_FALSE(raises_overflow([&] { value_abs_checked(r, kMax); }));
  EXPECT_EQ(r, kMax);
  EXPECT_FALSE(raises_overflow([&] { value_abs_checked(r, -kMax); }));
  EXPECT_EQ(r, kMax);
  EXPECT_TRUE(raises_overflow([&] { value_abs_checked(r, kMin); }));
}

}  // namespace
