// Vectors, bare-array operations and the Value-array cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "hedrona/matrix.h"
#include "testing.h"

using testing_support::capture_stderr;
using testing_support::print_to_string;
using testing_support::Row;

using testing_support::raises_overflow;

namespace {

// The gcd is taken over magnitudes and is positive. An empty or all-zero row gives 1, a single
// entry gives its magnitude, and MAX with a zero gives MAX.
TEST(VectorGcd, Table) {
  struct Case {
    Row p;
    Value gcd;
  } cases[] = {
      {{0, 0, 0}, 1}, {{-12, 18, 0}, 6}, {{5}, 5}, {{0, -7}, 7}, {{}, 1}, {{4, 6, 9}, 1},
      {{VALUE_MAX, 0}, VALUE_MAX}, {{-6, -9}, 3},
  };
  for (const Case &c : cases) {
    Value g = -99;
    Vector_Gcd(c.p.data(), (unsigned)c.p.size(), &g);
    EXPECT_EQ(g, c.gcd);
  }
  Row with_min = {3, VALUE_MIN};
  // A MIN entry raises overflow even beside a small entry, since its magnitude does not fit in a
  // Value.
  EXPECT_TRUE(raises_overflow([&] { Value g; Vector_Gcd(with_min.data(), 2, &g); }));
}

// Against std::gcd on random rows of every size of entry, powers of two
// (where halving does all the work) and the largest magnitudes.
TEST(VectorGcd, AgreesWithStdGcd) {
  std::mt19937_64 rng(8);
  for (int t = 0; t < 20000; t++) {
    const unsigned length = 1 + (unsigned)(rng() % 5), bits = 1 + (unsigned)(rng() % 63);
    // A third of the trials share a power of two up to 2^19 and the rest a factor from 1 to 50, so
    // the expected gcd is often above 1.
    const Value common = t % 3 == 0 ? (Value)1 << (rng() % 20) : 1 + (Value)(rng() % 50);
    Row p(length);
    for (Value &v : p) {
      // The shift keeps a random number of low bits. The division followed by the multiplication
      // rounds the entry down to a multiple of common.
      v = (Value)(rng() >> (64 - bits)) / common * common;
      if (rng() % 2) v = -v;
    }
    // Every seventh trial puts MAX first to reach the largest magnitude.
    if (t % 7 == 0) p[0] = VALUE_MAX;
    Value expected = 0;
    for (Value v : p) expected = std::gcd(expected, v < 0 ? -v : v);
    Value g = -99;
    Vector_Gcd(p.data(), length, &g);
    // std::gcd over all zeros is 0, and Vector_Gcd reports that case as 1.
    ASSERT_EQ(g, expected == 0 ? 1 : expected) << "trial " << t;
  }
}

// The index is that of the first entry of smallest non-zero magnitude, and min is that magnitude:
// {0, -3, 3} gives index 1 and min 3. With no non-zero entry, the index keeps its input (42 here)
// and min is 1.
TEST(VectorMinNotZero, FirstSmallestMagnitudeWins) {
  struct Case {
    Row p;
    int index;
    Value min;
  } cases[] = {
      {{0, -3, 3, 2}, 3, 2}, {{0, -3, 3}, 1, 3}, {{0, 0}, 42, 1}, {{}, 42, 1}, {{-1, 1}, 0, 1},
  };
  for (const Case &c : cases) {
    int index = 42;
    Value min = 0;
    Vector_Min_Not_Zero(c.p.data(), (unsigned)c.p.size(), &index, &min);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(min, c.min);
  }
}

// Vector_Normalize divides by the positive gcd. The _Sign form instead divides by the gcd carrying
// the sign of the entry at pos, so {-4, 6, 2} is divided by -2 into {2, -3, -1}. An all-zero row
// is left as it is.
TEST(VectorNormalize, SignAndPlain) {
  Row a = {-4, 6, 2};
  Vector_Normalize_Sign(a.data(), 3, 0);
  EXPECT_EQ(a, (Row{2, -3, -1}));
  Row b = {-4, 6, 2};
  Vector_Normalize(b.data(), 3);
  EXPECT_EQ(b, (Row{-2, 3, 1}));
  Row c = {-3, 5};  // gcd 1, but a negative Value at pos makes g = -1: the row is negated
  Vector_Normalize_Sign(c.data(), 2, 0);
  EXPECT_EQ(c, (Row{3, -5}));
  Row zero = {0, 0};
  Vector_Normalize(zero.data(), 2);
  EXPECT_EQ(zero, (Row{0, 0}));
}

// The first entry flags an inequality (1) or an equality (0), and the last entry is the constant.
// For g > 1, the coefficients are divided by g and an inequality's constant is floored: -3/2 gives
// -2 and 5/2 gives 2. In that case the call returns 1 and writes from entry 1 onward. With g = 1
// it returns 0 and out stays untouched.
TEST(ConstraintReduceGcd, TightensForIntegerPoints) {
  struct Case {
    Row old_row;
    int changed;
    Row new_row;
    Value g;
  } cases[] = {
      {{1, 2, 4, -3}, 1, {77, 1, 2, -2}, 2},  // 2x + 4y - 3 >= 0 -> x + 2y - 2 >= 0
      {{1, 3, 5, 7}, 0, {77, 77, 77, 77}, 1},
      {{1, 4, 6, 5}, 1, {77, 2, 3, 2}, 2},    // positive constant divides down
      {{0, 2, -4}, 1, {77, 1, -2}, 2},        // exact
      {{1, 3, 0}, 1, {77, 1, 0}, 3},
      {{1, 0, 0, -5}, 0, {77, 77, 77, 77}, 1},  // no coefficient: gcd 1
  };
  for (const Case &c : cases) {
    // Filled with 77 so that entries the call never writes, including entry 0, show in the
    // comparison.
    Row out(c.old_row.size(), 77);
    Value g = 0;
    EXPECT_EQ(Constraint_Reduce_Gcd(c.old_row.data(), out.data(), (int)c.old_row.size(), &g), c.changed);
    EXPECT_EQ(out, c.new_row);
    EXPECT_EQ(g, c.g);
  }
}

TEST(BareArrays, ElementwiseOperations) {
  Row a = {1, -2, 3}, b = {4, 5, -6}, r(3);
  Vector_Add(a.data(), b.data(), r.data(), 3);
  EXPECT_EQ(r, (Row{5, 3, -3}));
  Vector_Sub(a.data(), b.data(), r.data(), 3);
  EXPECT_EQ(r, (Row{-3, -7, 9}));
  // The OR is bitwise: 1 | 4 = 5, -2 | 5 = -1, 3 | -6 = -5.
  Vector_Or(a.data(), b.data(), r.data(), 3);
  EXPECT_EQ(r, (Row{5, -1, -5}));
  Vector_Negate(a.data(), r.data(), 3);
  EXPECT_EQ(r, (Row{-1, 2, -3}));
  Vector_Scale(a.data(), r.data(), -2, 3);
  EXPECT_EQ(r, (Row{-2, 4, -6}));
  // Division truncates toward zero: 5 / 4 = 1 and -6 / 4 = -1.
  Vector_Divide(b.data(), r.data(), 4, 3);
  EXPECT_EQ(r, (Row{1, 1, -1}));
  // Vector_Combine(a, b, r, 2, 3, n) writes 2a + 3b entrywise, for example 2 * 1 + 3 * 4 = 14.
  Vector_Combine(a.data(), b.data(), r.data(), 2, 3, 3);
  EXPECT_EQ(r, (Row{14, 11, -12}));
  Vector_Set(r.data(), -7, 3);
  EXPECT_EQ(r, (Row{-7, -7, -7}));
  Vector_Exchange(a.data(), b.data(), 3);
  EXPECT_EQ(a, (Row{4, 5, -6}));
  EXPECT_EQ(b, (Row{1, -2, 3}));
  EXPECT_EQ(Vector_Equal(a.data(), b.data(), 3), 0);
  // Comparing zero entries reports equal.
  EXPECT_EQ(Vector_Equal(a.data(), b.data(), 0), 1);
  EXPECT_EQ(Vector_IsZero(Row{0, 0}.data(), 2), 1);
  EXPECT_EQ(Vector_IsZero(Row{0, 1}.data(), 2), 0);
  EXPECT_EQ(First_Non_Zero(Row{0, 0, 5}.data(), 3), 2);
  // -1 means no non-zero entry; a null pointer is accepted when the length is 0.
  EXPECT_EQ(First_Non_Zero(Row{0, 0}.data(), 2), -1);
  EXPECT_EQ(First_Non_Zero(nullptr, 0), -1);
  Value m;
  Vector_Max(Row{3, 9, -1}.data(), 3, &m);
  EXPECT_EQ(m, 9);
  Vector_Min(Row{3, 9, -1}.data(), 3, &m);
  EXPECT_EQ(m, -1);
}

// The copy runs from index 0 upward. With the target one past the source, each step reads the
// Value the previous step wrote.
TEST(BareArrays, CopyRunsForwardOnOverlap) {
  Row a = {1, 2, 3, 4, 5};
  Vector_Copy(a.data(), a.data() + 1, 4);  // forward copy smears the first Value
  EXPECT_EQ(a, (Row{1, 1, 1, 1, 1}));
  Row b = {1, 2, 3, 4, 5};
  Vector_Copy(b.data() + 1, b.data(), 4);
  EXPECT_EQ(b, (Row{2, 3, 4, 5, 5}));
}

// Returns a pointer to a static that every call overwrites, so Vector_Map must read each result
// before its next call for the expected row to appear.
Value *max_of(Value a, Value b) {
  static Value r;
  r = a > b ? a : b;
  return &r;
}
// Vector_Reduce passes each entry together with the accumulator, which starts at the caller's
// value: 0 + 1 + 7 - 3 = 5.
void add_into(Value a, Value *r) { *r = value_add(*r, a); }

TEST(BareArrays, MapAndReduce) {
  Row a = {1, 7, -3}, b = {4, 2, -5}, r(3);
  Vector_Map(a.data(), b.data(), r.data(), 3, max_of);
  EXPECT_EQ(r, (Row{4, 7, -3}));
  Value sum = 0;
  Vector_Reduce(a.data(), 3, add_into, &sum);
  EXPECT_EQ(sum, 5);
}

TEST(BareArrays, CheckedProducts) {
  Row big = {1, VALUE_MAX}, other = {VALUE_MAX, 1};
  EXPECT_TRUE(raises_overflow([&] { Value ip; Inner_Product(big.data(), other.data(), 2, &ip); }));
  Row a = {2, Value(1) << 62}, b = {1, 2};
  Value ip = 0;
  EXPECT_FALSE(raises_overflow([&] { Inner_Product(a.data(), b.data(), 2, &ip); }));
  EXPECT_EQ(ip, value_add(2, VALUE_MIN));  // the second term wraps silently
  // With length 0 the inner product is 0 and nothing raises.
  EXPECT_FALSE(raises_overflow([&] { Inner_Product(a.data(), b.data(), 0, &ip); }));
  EXPECT_EQ(ip, 0);
  Row r(2);
  // A factor of 0 on the first row keeps its extreme entries from raising: 0 * a + 3 * {1, 2}
  // gives {3, 6}.
  EXPECT_FALSE(raises_overflow([&] { Vector_Combine(Row{VALUE_MIN, VALUE_MAX}.data(), b.data(), r.data(), 0, 3, 2); }));
  EXPECT_EQ(r, (Row{3, 6}));
  // Elements before the one that raised are already written.
  Row s = {5, VALUE_MAX, 7}, out = {0, 0, 0};
  EXPECT_TRUE(raises_overflow([&] { Vector_Scale(s.data(), out.data(), 2, 3); }));
  EXPECT_EQ(out, (Row{10, 0, 0}));
}

// Most trials draw entries from -10 to 10, so duplicates are common. Every seventh trial adds a
// full random Value to spread entries over the whole range, and the length may be 0.
TEST(VectorSort, AgreesWithStdSortOnRandomArrays) {
  std::mt19937_64 rng(7);
  for (int t = 0; t < 300; t++) {
    unsigned n = (unsigned)(rng() % 40);
    Row a(n);
    for (Value &v : a) v = (Value)(rng() % 21) - 10 + (t % 7 == 0 ? (Value)rng() : 0);
    Row expected = a;
    std::sort(expected.begin(), expected.end());
    Vector_Sort(a.data(), n);
    EXPECT_EQ(a, expected);
  }
}

TEST(VectorRecord, AllocPrintRead) {
  Vector *v = Vector_Alloc(3);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Size, 3u);
  EXPECT_EQ(Row(v->p, v->p + 3), (Row{0, 0, 0}));
  v->p[1] = -12;
  // A null format prints each Value right-aligned in four columns with a trailing space, after a
  // line holding the size. An empty vector leaves its second line empty.
  EXPECT_EQ(print_to_string([&](FILE *f) { Vector_Print(f, nullptr, v); }), "3\n   0  -12    0 \n");
  EXPECT_EQ(print_to_string([&](FILE *f) { Vector_Print(f, "<%ld>", v); }), "3\n<0><-12><0>\n");
  Vector_Free(v);
  // Freeing null is accepted.
  Vector_Free(nullptr);
  Vector *e = Vector_Alloc(0);
  EXPECT_EQ(print_to_string([&](FILE *f) { Vector_Print(f, nullptr, e); }), "0\n\n");
  Vector_Free(e);

  struct Case {
    const char *text;
    bool ok;
    Row values;
  } cases[] = {
      {"3\n 4 -5\n 6", true, {4, -5, 6}},
      {"  2 x7 9abc", true, {0, 9}},
      {"4 1 2", true, {1, 2, 0, 0}},  // missing tokens stay 0
      {"0", true, {}},
      {"", false, {}},
      {"abc 1 2", false, {}},
      {"-2 1 2", false, {}},
  };
  // In these cases a read fails only for a missing, non-numeric or negative size, with a message
  // beginning ?Vector_Read: on stderr. A token starting with letters reads as 0, digits followed
  // by letters read as the number, and tokens past the end leave 0.
  for (const Case &c : cases) {
    FILE *in = testing_support::text_stream(c.text);
    Vector *r = nullptr;
    // stderr is captured so that a successful read can be checked to print nothing.
    std::string err = capture_stderr([&] { r = Vector_Read_File(in); });
    fclose(in);
    EXPECT_EQ(r != nullptr, c.ok) << c.text;
    if (r) {
      EXPECT_EQ(Row(r->p, r->p + r->Size), c.values) << c.text;
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind("?Vector_Read: ", 0), 0u) << err;
    }
    Vector_Free(r);
  }
}

// The cache is process-wide: each test empties it first and leaves blocks
// that the allocator can take back.
class ValueCache : public ::testing::Test {
 protected:
  void SetUp() override { drain(); }
  void TearDown() override { drain(); }
  // Taking with n = 0 returns any cached block. Freeing each one until the count is zero leaves
  // the cache empty between tests.
  static void drain() {
    int size;
    while (value_cache_count() > 0) free(value_block_take(0, &size));
  }
  // Filled with 100, 101, ... so a test can see which entries a take has cleared.
  static Value *block(int n) {
    Value *b = (Value *)malloc(sizeof(Value) * n);
    for (int i = 0; i < n; i++) b[i] = 100 + i;
    return b;
  }
};

// Take chooses the first block, in the order given, whose size is at least n, here 8 rather than
// 6. It reports that block's real size.
TEST_F(ValueCache, TakesFirstLargeEnoughBlock) {
  Value *b3 = block(3), *b8 = block(8), *b6 = block(6);
  value_block_give(b3, 3);
  value_block_give(b8, 8);
  value_block_give(b6, 6);
  int size = 0;
  Value *got = value_block_take(5, &size);
  EXPECT_EQ(got, b8);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(Row(got, got + 5), (Row{0, 0, 0, 0, 0}));
  EXPECT_EQ(got[5], 105);  // only the first n Values are cleared
  EXPECT_EQ(value_cache_count(), 2);
  // The last entry (6) moved into the freed slot: a request for 4 now finds it first.
  Value *next = value_block_take(4, &size);
  EXPECT_EQ(next, b6);
  EXPECT_EQ(size, 6);
  free(got);
  free(next);
}

// When no cached block is large enough, the first of the largest blocks is enlarged to n and every
// Value in it is zeroed. The second 8-block stays in the cache.
TEST_F(ValueCache, EnlargesTheFirstLargestBlock) {
  Value *b3 = block(3), *b8a = block(8), *b8b = block(8);
  value_block_give(b3, 3);
  value_block_give(b8a, 8);
  value_block_give(b8b, 8);
  int size = 0;
  Value *got = value_block_take(10, &size);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(Row(got, got + 10), Row(10, 0));
  // Three blocks given and one taken: the enlarged block has left the cache.
  EXPECT_EQ(value_cache_count(), 2);
  // The remaining blocks are the 3-block and the second 8-block.
  Value *rest = value_block_take(8, &size);
  EXPECT_EQ(rest, b8b);
  free(got);
  free(rest);
}

// Giving to a full cache leaves the count at its capacity, which is 20 here.
TEST_F(ValueCache, HoldsAtMostTwentyBlocks) {
  for (int i = 0; i < VALUE_CACHE_CAPACITY; i++) value_block_give(block(2), 2);
  EXPECT_EQ(value_cache_count(), 20);
  value_block_give(block(2), 2);  // released at once
  EXPECT_EQ(value_cache_count(), 20);
}

// With nothing cached, take allocates exactly n zeroed Values and reports n as the size, and
// giving that block back caches it.
TEST_F(ValueCache, EmptyCacheAllocatesExactly) {
  int size = -1;
  Value *b = value_block_take(7, &size);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(Row(b, b + 7), Row(7, 0));
  value_block_give(b, size);
  EXPECT_EQ(value_cache_count(), 1);
}

}  // namespace
