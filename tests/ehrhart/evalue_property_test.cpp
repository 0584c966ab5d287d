// Laws of the quasi-polynomial arithmetic on random trees with fixed seeds:
// eadd, emul and evalue_div give the values that exact rational arithmetic
// gives, at many parameter points (negative ones included); the reduction
// never changes a value and leaves reduced trees; sums and products commute
// and associate.
#include <gtest/gtest.h>

#include <cmath>

#include "qp_support.h"

using namespace qp;

namespace {

using Points = std::vector<std::vector<Value>>;

// Exact rational value of e at each point, in the order of points; this is the baseline that later
// operations are compared against.
std::vector<Rational> values_at(const evalue &e, const Points &points) {
  std::vector<Rational> values;
  for (const auto &x : points) values.push_back(exact_value(e, x));
  return values;
}

::testing::AssertionResult has_values(const evalue &e, const Points &points, const std::vector<Rational> &expected) {
  // Each point is checked twice. The exact rational must equal the expected one exactly, and
  // compute_evalue's double must lie within a relative tolerance of 1e-9, which becomes absolute
  // when the wanted value is below 1 in size. For example, want 1e6 allows an error of 1e-3, and
  // want 0.5 allows 1e-9. expected must have at least as many entries as points.
  for (size_t i = 0; i < points.size(); i++) {
    const Rational exact = exact_value(e, points[i]);
    if (!(exact == expected[i]))
      return ::testing::AssertionFailure() << "point " << i << ": " << to_string(exact) << " instead of "
                                           << to_string(expected[i]) << " in " << text(e);
    // compute_evalue takes the point as a raw array of parameter values, in the same order that
    // exact_value uses.
    const double approx = compute_evalue(&e, points[i].data());
    const double want = to_double(expected[i]);
    if (std::fabs(approx - want) > 1e-9 * std::fmax(1.0, std::fabs(want)))
      return ::testing::AssertionFailure() << "point " << i << ": compute_evalue " << approx << " instead of "
                                           << want << " in " << text(e);
  }
  return ::testing::AssertionSuccess();
}

// Starts from one random tree, applies one to six random operations to it, and carries the
// expected value at every point along in exact rationals, so that each step is checked against
// arithmetic that does not go through the tree code.
TEST(EvalueProperty, ArithmeticAgreesWithExactEvaluation) {
  std::mt19937 rng(1213);
  for (int trial = 0; trial < 400; trial++) {
    const Shape shape = random_shape(rng);
    const Points points = random_points(rng, 25);
    evalue res = random_tree(rng, shape);
    EvalueOwner hold(&res);
    std::vector<Rational> expected = values_at(res, points);
    // Each trial performs between one and six operations, and the values are checked after every
    // single one, so a failure names the step that caused it.
    const int steps = std::uniform_int_distribution<int>(1, 6)(rng);
    for (int s = 0; s < steps; s++) {
      switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0: {  // a tree of the same shape
          evalue term = random_tree(rng, shape);
          EvalueOwner hold_term(&term);
          const std::vector<Rational> add = values_at(term, points);
          // eadd adds term into res in place. term's own values were read before the call, so the
          // expected sum does not depend on what eadd does to term.
          eadd(&term, &res);
          for (size_t i = 0; i < points.size(); i++) expected[i] = expected[i] + add[i];
          break;
        }
        case 1: {  // a constant, which reaches every leaf it must
          evalue c = random_constant(rng);
          eadd(&c, &res);
          // The expected values gain the constant's value num/d at every point.
          for (auto &v : expected) v = v + make_rational(c.num, c.d);
          break;
        }
        case 2: {
          evalue c = random_constant(rng), product = empty();
          // emul writes into product. The old res is then released before res takes over product's
          // tree, so the old tree is neither leaked nor left shared.
          emul(&res, &c, &product);
          evalue_release(&res);
          res = product;
          for (auto &v : expected) v = v * make_rational(c.num, c.d);
          break;
        }
        default: {
          // The divisor is drawn from -3..-1 or 1..3 and is never 0; evalue_div refuses a zero
          // divisor and leaves the value unchanged.
          Value n = std::uniform_int_distribution<Value>(1, 3)(rng);
          if (std::bernoulli_distribution(0.5)(rng)) n = -n;
          evalue_div(&res, n);
          for (auto &v : expected) v = v * make_rational(1, n);
          break;
        }
      }
      // ASSERT ends the whole test at the first mismatch; the message names the trial and the
      // step.
      ASSERT_TRUE(has_values(res, points, expected)) << "trial " << trial << " step " << s;
    }
  }
}

// True when no node of e could be reduced further.
bool is_reduced(const evalue &e) {
  // A constant (d != 0) or an empty value counts as reduced as it stands.
  if (e.d != 0 || !e.node) return true;
  const enode *p = e.node;
  for (int i = 0; i < p->length; i++)
    if (!is_reduced(p->arr[i])) return false;
  // A non-vector node with a single entry could collapse to that entry; vectors are exempt because
  // the reduction keeps them.
  if (p->type != vector && p->length == 1) return false;
  // A polynomial whose top coefficient is exactly 0/1 could lose that term; 0/2 does not count,
  // which matches the reduction leaving 0/2 in place.
  if (p->type == polynomial && p->length >= 2 && p->arr[p->length - 1].d == 1 && p->arr[p->length - 1].num == 0)
    return false;
  // A periodic of length L is reducible if some period p <= L/2 that divides L repeats. For [2, 3,
  // 2, 3], p = 2 gives arr[2] == arr[0] and arr[3] == arr[1], so the node is not reduced. p = L is
  // never tried.
  if (p->type == periodic)
    for (int period = 1; period <= p->length / 2; period++) {
      if (p->length % period) continue;
      bool repeats = true;
      for (int k = period; k < p->length && repeats; k++)
        repeats = evalue_equal(&p->arr[k], &p->arr[k % period]);
      if (repeats) return false;
    }
  return true;
}

// Reduction must keep every value, must leave a tree that is_reduced accepts, and must change
// nothing when applied a second time.
TEST(EvalueProperty, ReductionKeepsTheValue) {
  std::mt19937 rng(4242);
  for (int trial = 0; trial < 500; trial++) {
    const Shape shape = random_shape(rng);
    const Points points = random_points(rng, 25);
    // Many zero leaves and repeated periodic entries give the reduction work.
    evalue e = random_tree(rng, shape, 3, 0.4);
    EvalueOwner hold(&e);
    const std::vector<Rational> before = values_at(e, points);
    evalue_reduce(&e);
    ASSERT_TRUE(has_values(e, points, before)) << "trial " << trial;
    ASSERT_TRUE(is_reduced(e)) << "trial " << trial << ": " << text(e);
    // Reducing a copy of the already reduced tree has to give an equal tree, which checks that the
    // reduction is idempotent.
    evalue again = copy(e);
    EvalueOwner hold_again(&again);
    evalue_reduce(&again);
    ASSERT_TRUE(evalue_equal(&e, &again)) << "trial " << trial;
  }
}

// x + y by eadd on a copy of y.
evalue sum(const evalue &x, const evalue &y) {
  // eadd overwrites its second operand, so y is copied first; that way x and y stay intact for the
  // sums built from them later.
  evalue s = copy(y);
  eadd(&x, &s);
  return s;
}

// Multiplies x into a fresh empty value. c must be a constant, because emul refuses any other
// factor.
evalue product(const evalue &x, const evalue &c) {
  evalue p = empty();
  emul(&x, &c, &p);
  return p;
}

// Commutativity and associativity are checked both structurally, with evalue_equal, and by value
// at the sample points; distributivity is checked structurally only.
TEST(EvalueProperty, AdditionAndMultiplicationCommuteAndAssociate) {
  std::mt19937 rng(777);
  for (int trial = 0; trial < 300; trial++) {
    const Shape shape = random_shape(rng);
    const Points points = random_points(rng, 15);
    evalue x = random_tree(rng, shape), y = random_tree(rng, shape), z = random_tree(rng, shape);
    EvalueOwner hx(&x), hy(&y), hz(&z);
    const evalue a = random_constant(rng), b = random_constant(rng);

    evalue xy = sum(x, y), yx = sum(y, x);
    EvalueOwner h1(&xy), h2(&yx);
    EXPECT_TRUE(evalue_equal(&xy, &yx)) << text(xy) << " vs " << text(yx);
    EXPECT_TRUE(has_values(yx, points, values_at(xy, points)));

    // xy_z is (x + y) + z and x_yz is x + (y + z).
    evalue xy_z = sum(xy, z), yz = sum(y, z);
    EvalueOwner h3(&xy_z), h4(&yz);
    evalue x_yz = sum(x, yz);
    EvalueOwner h5(&x_yz);
    EXPECT_TRUE(evalue_equal(&xy_z, &x_yz)) << text(xy_z) << " vs " << text(x_yz);
    EXPECT_TRUE(has_values(x_yz, points, values_at(xy_z, points)));

    // a and b are constants, so their products are constants too.
    const evalue ab = product(a, b), ba = product(b, a);
    EXPECT_TRUE(evalue_equal(&ab, &ba));
    evalue xa = product(x, a);
    EvalueOwner h6(&xa);
    evalue xa_b = product(xa, b), x_ab = product(x, ab);
    EvalueOwner h7(&xa_b), h8(&x_ab);
    EXPECT_TRUE(evalue_equal(&xa_b, &x_ab)) << text(xa_b) << " vs " << text(x_ab);

    // (x + y) a = x a + y a
    evalue xy_a = product(xy, a), ya = product(y, a);
    EvalueOwner h9(&xy_a), h10(&ya);
    evalue xa_ya = sum(xa, ya);
    EvalueOwner h11(&xa_ya);
    EXPECT_TRUE(evalue_equal(&xy_a, &xa_ya)) << text(xy_a) << " vs " << text(xa_ya);
    // Stops after the first trial that fails so that later trials do not flood the output.
    if (HasFailure()) break;
  }
}

}  // namespace
