// Gcd, factorials and binomial coefficients.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>
#include <string>

#include "testing.h"

using testing_support::capture_stderr;

using testing_support::raised_from;

namespace {

// Pascal's triangle up to row 20, whose entries all fit.
std::vector<std::vector<Value>> pascal(int rows) {
  // Each row n gets n+1 entries, with both ends set to 1 by assign and each inner entry the sum of
  // the two above it; for example, row 3 (1 3 3 1) gives row 4 (1 4 6 4 1). The table has rows+1
  // rows so that index rows is valid.
  std::vector<std::vector<Value>> t(rows + 1);
  for (int n = 0; n <= rows; n++) {
    t[n].assign(n + 1, 1);
    for (int p = 1; p < n; p++) t[n][p] = t[n - 1][p - 1] + t[n - 1][p];
  }
  return t;
}

}  // namespace

// The cases expect a result that is never negative whatever the signs, with Gcd(0, 0) = 0, and
// VALUE_MIN is accepted whenever the result itself fits, as in {2, VALUE_MIN, 2}.
TEST(Gcd, Table) {
  struct Case {
    Value a, b, gcd;
  } cases[] = {
      {12, -18, 6}, {-7, 0, 7},        {1, VALUE_MIN, 1}, {0, 0, 0},    {0, -5, 5},         {0, 9, 9},
      {-4, 6, 2},   {-4, -6, 2},       {6, -4, 2},        {17, 5, 1},   {VALUE_MAX, 1, 1},  {2, VALUE_MIN, 2},
      {VALUE_MAX, VALUE_MAX, VALUE_MAX}, {-1, VALUE_MIN, 1}, {VALUE_MIN + 1, VALUE_MAX, VALUE_MAX},
  };
  for (const Case &c : cases) {
    // Presetting g to -99 makes a call that never writes its output fail every case.
    Value g = -99;
    Gcd(c.a, c.b, &g);
    EXPECT_EQ(g, c.gcd) << "Gcd(" << c.a << ", " << c.b << ")";
  }
}

// Only a result equal to the magnitude of VALUE_MIN raises, which happens when the other operand
// is 0 or VALUE_MIN; with 4 the result 4 fits and is written.
TEST(Gcd, MagnitudeOfMinimumRaises) {
  Value g;
  EXPECT_EQ(raised_from([&] { Gcd(0, VALUE_MIN, &g); }), "Gcd");
  EXPECT_EQ(raised_from([&] { Gcd(VALUE_MIN, 0, &g); }), "Gcd");
  EXPECT_EQ(raised_from([&] { Gcd(VALUE_MIN, VALUE_MIN, &g); }), "Gcd");
  EXPECT_EQ(raised_from([&] { Gcd(VALUE_MIN, 4, &g); }), "");
  EXPECT_EQ(g, 4);
}

TEST(Gcd, AgreesWithStandardGcdOnRandomValues) {
  std::mt19937_64 rng(1201);
  for (int iter = 0; iter < 20000; iter++) {
    // bits lies in 1..62, and each operand is the difference of two bits-wide values, so
    // magnitudes stay below 2^62 and std::gcd's absolute values cannot overflow.
    int bits = 1 + (int)(rng() % 62);
    Value a = (Value)(rng() >> (64 - bits)) - (Value)(rng() >> (64 - bits));
    Value b = (Value)(rng() >> (64 - bits)) - (Value)(rng() >> (64 - bits));
    // On every seventh iteration b is a times a factor from -2..2 (rng() % 5 - 2), covering b = 0,
    // b = -a and other multiples.
    if (iter % 7 == 0) b = value_mul(a, (Value)(rng() % 5) - 2);
    Value g;
    Gcd(a, b, &g);
    EXPECT_EQ(g, std::gcd(a, b)) << a << " " << b;
  }
}

TEST(Factorial, SmallValuesAndLimit) {
  Value f = -1;
  // Negative n and zero both expect 1.
  for (int n : {-5, -1, 0}) {
    Factorial(n, &f);
    EXPECT_EQ(f, 1) << n;
  }
  Value expected = 1;
  for (int n = 1; n <= 20; n++) {
    expected *= n;
    Factorial(n, &f);
    EXPECT_EQ(f, expected) << n;
  }
  // 20! is the last factorial below VALUE_MAX; 21! (about 5.1e19) exceeds it, so the call raises.
  EXPECT_EQ(f, 2432902008176640000L);
  EXPECT_EQ(raised_from([&] { Factorial(21, &f); }), "Factorial");
}

TEST(Binomial, Table) {
  struct Case {
    int n, p;
    Value b;
  } cases[] = {{5, 2, 10}, {5, 0, 1}, {6, 5, 6}, {5, 5, 1}, {0, 0, 1}, {1, 1, 1}, {10, 3, 120}, {10, 7, 120}};
  for (const Case &c : cases) {
    Value b = -1;
    Binomial(c.n, c.p, &b);
    EXPECT_EQ(b, c.b) << "Binomial(" << c.n << ", " << c.p << ")";
  }
}

TEST(Binomial, AgreesWithPascalsTriangle) {
  auto t = pascal(20);
  for (int n = 0; n <= 20; n++)
    for (int p = 0; p <= n; p++) {
      Value b;
      Binomial(n, p, &b);
      EXPECT_EQ(b, t[n][p]) << n << " " << p;
    }
}

TEST(Binomial, RunningProductRaises) {
  Value b;
  // 16 * 17 * ... * 30 leaves the range although C(30, 15) fits.
  EXPECT_EQ(raised_from([&] { Binomial(30, 15, &b); }), "Binomial");
  // C(62, 2) needs only the small product 61 * 62 = 3782, so it stays in range and b holds 1891.
  EXPECT_EQ(raised_from([&] { Binomial(62, 2, &b); }), "");
  EXPECT_EQ(b, 1891);
}

// The case {3, 7, 1} expects 1 when p exceeds n.
TEST(CNP, Table) {
  struct Case {
    int n, p;
    Value c;
  } cases[] = {{5, 2, 10}, {4, 4, 1}, {3, 7, 1}, {5, 0, 1}, {5, 4, 5}, {0, 0, 1}, {10, 7, 120}, {20, 10, 184756}};
  for (const Case &c : cases) {
    Value r = -1;
    CNP(c.n, c.p, &r);
    EXPECT_EQ(r, c.c) << "CNP(" << c.n << ", " << c.p << ")";
  }
}

TEST(CNP, AgreesWithPascalsTriangle) {
  auto t = pascal(20);
  for (int n = 0; n <= 20; n++)
    for (int p = 0; p <= n; p++) {
      Value c;
      CNP(n, p, &c);
      EXPECT_EQ(c, t[n][p]) << n << " " << p;
    }
}

TEST(CNP, DescendingProductRaisesBeforeDividing) {
  Value c;
  // The 62, 60 case requires CNP not to form the 60-factor product 62 * 61 * ... * 3, which would
  // leave the range, and to give C(62, 2) = 1891.
  EXPECT_EQ(raised_from([&] { CNP(62, 31, &c); }), "CNP");
  EXPECT_EQ(raised_from([&] { CNP(62, 60, &c); }), "");
  EXPECT_EQ(c, 1891);
}
