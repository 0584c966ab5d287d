// Overflow of the checked products of the quasi-polynomial arithmetic and of
// dehomogenization: raised from the documented function, caught by the
// caller's handler, with every value still releasable (the sanitizer build
// checks that nothing leaks).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "points.h"
#include "qp_support.h"
#include "testing.h"

using namespace qp;
using namespace testing_support;

namespace {

// B and B + 1 are coprime denominators near 2^40, so B * B1 or B * B, about 2^80, overflows a
// 64-bit Value.
const Value B = Value(1) << 40;
const Value B1 = B + 1;

// 1/B + 1/B1 needs the denominator B * B1; after the raise res still reads 1/B1 and the exception
// stack is empty again.
TEST(EhrhartOverflow, AdditionOfConstants) {
  evalue e1 = cst(1, B), res = cst(1, B1);
  EXPECT_EQ(raised_from([&] { eadd(&e1, &res); }), "eadd");
  EXPECT_EQ(res.d, B1);
  EXPECT_EQ(res.num, 1);
  EXPECT_EQ(exception_stack_depth(), 0);
}

// e1 is longer than res, so the sum goes into a longer copy; the overflow must leave both operands
// equal to the copies taken first.
TEST(EhrhartOverflow, AdditionIntoALongerCopyLeavesResAsItWas) {
  evalue e1 = poly(1, {cst(1, B), cst(1), cst(2)}), res = poly(1, {cst(1, B1), cst(3)});
  EvalueOwner h1(&e1), hr(&res);
  evalue res_before = copy(res), e1_before = copy(e1);
  EvalueOwner hb(&res_before), he(&e1_before);
  EXPECT_EQ(raised_from([&] { eadd(&e1, &res); }), "eadd");
  EXPECT_TRUE(evalue_equal(&res, &res_before)) << text(res);
  EXPECT_TRUE(evalue_equal(&e1, &e1_before));
}

// Entries are added in order: entry 0 becomes 1 + 1 = 2, entry 1 overflows and keeps 1/B1.
TEST(EhrhartOverflow, AdditionEntryByEntryStopsPartWay) {
  evalue e1 = per(1, {cst(1), cst(1, B)}), res = per(1, {cst(1), cst(1, B1)});
  EvalueOwner h1(&e1), hr(&res);
  EXPECT_EQ(raised_from([&] { eadd(&e1, &res); }), "eadd");
  EXPECT_EQ(text(res), "[ 2, 1/" + std::to_string(B1) + " ]_n");
}

TEST(EhrhartOverflow, Multiplication) {
  // B * B overflows the numerator, 1/B * 1/B the denominator; res keeps 42.
  evalue e1 = cst(B), e2 = cst(B), res = cst(42);
  EXPECT_EQ(raised_from([&] { emul(&e1, &e2, &res); }), "emul");
  EXPECT_EQ(text(res), "42");
  evalue d1 = cst(1, B), d2 = cst(1, B);
  EXPECT_EQ(raised_from([&] { emul(&d1, &d2, &res); }), "emul");

  // A node is linked into res before its entries are made: what was built
  // stays releasable.
  evalue tree = per(1, {poly(2, {cst(1), cst(2)}), cst(B)}), c = cst(B), out = empty();
  EvalueOwner ht(&tree), ho(&out);
  EXPECT_EQ(raised_from([&] { emul(&tree, &c, &out); }), "emul");
  ASSERT_EQ(out.d, 0);
  ASSERT_NE(out.node, nullptr);
  // Entry 0, (1 + 2m) * B, was finished; entry 1, B * B, overflowed and its slot still holds no
  // node.
  EXPECT_EQ(text(out.node->arr[0]), "( " + std::to_string(2 * B) + " * m + " + std::to_string(B) + " )\n");
  EXPECT_EQ(out.node->arr[1].node, nullptr);
}

TEST(EhrhartOverflow, DotProductReleasesItsTerm) {
  // The second term overflows while it is being multiplied.
  enode *p = vec({cst(1), poly(1, {cst(B), cst(1)}), cst(1)}).node;
  enode *q = vec({cst(1), cst(B), cst(1)}).node;
  evalue P = empty(), Q = empty(), res = empty();
  P.node = p;
  Q.node = q;
  EvalueOwner hp(&P), hq(&Q), hr(&res);
  // Term 0 gives 1; term 1 raises while multiplying B by B, so res holds only term 0.
  EXPECT_EQ(raised_from([&] { edot(p, q, &res); }), "emul");
  EXPECT_EQ(text(res), "1");

  // The second term overflows when it is added.
  evalue P2 = vec({cst(1, B), cst(1, B1)}), Q2 = vec({cst(1), cst(1)}), res2 = empty();
  EvalueOwner hp2(&P2), hq2(&Q2), hr2(&res2);
  // Both products succeed; adding 1/B1 to 1/B raises, leaving res2 at the first term.
  EXPECT_EQ(raised_from([&] { edot(P2.node, Q2.node, &res2); }), "eadd");
  EXPECT_EQ(text(res2), "1/" + std::to_string(B));
}

TEST(EhrhartOverflow, Division) {
  evalue e = cst(1, B);
  EXPECT_EQ(raised_from([&] { evalue_div(&e, B); }), "evalue_div");
  EXPECT_EQ(e.d, B);
  evalue tree = per(1, {cst(1, 3), cst(1, B)});
  EvalueOwner h(&tree);
  // Entry 0 becomes 1/(3B), which fits; entry 1 overflows and stays 1/B.
  EXPECT_EQ(raised_from([&] { evalue_div(&tree, B); }), "evalue_div");
  EXPECT_EQ(text(tree), "[ 1/" + std::to_string(3 * B) + ", 1/" + std::to_string(B) + " ]_n");
}

TEST(EhrhartOverflow, DehomogenizationLeavesTheValueWhole) {
  evalue e = poly(1, {per(1, {poly(2, {cst(1), cst(1)}), poly(2, {cst(1, B), cst(1, B1)})})});
  EvalueOwner h(&e);
  // In parameter 2 the first entry 1 + m becomes 2, while the second would need 1/B + 1/B1.
  EXPECT_EQ(raised_from([&] { evalue_dehomogenize(&e, 2); }), "dehomogenize_polynomial");
  // The first entry was done; the second is as it was.
  EXPECT_EQ(text(e), "( [ 2, ( 1/" + std::to_string(B1) + " * m + 1/" + std::to_string(B) + " )\n ]_n )\n");
}

TEST(EhrhartOverflow, EnumerationDehomogenizationCanBeReleasedAfterwards) {
  auto piece = [](evalue e, Enumeration *next) {
    Enumeration *p = (Enumeration *)malloc(sizeof(Enumeration));
    p->domain = from_constraints({{1, 1, 0, 0}, {1, 0, 1, 0}}, 4).release();
    p->EP = e;
    p->next = next;
    return p;
  };
  Enumeration *second = piece(poly(2, {cst(1, B), cst(1, B1)}), nullptr);
  EnumerationOwner E(piece(poly(1, {poly(2, {cst(1), cst(2)}), cst(1)}), second));
  EXPECT_EQ(raised_from([&] { Enumeration_Dehomogenize(E.get(), 2, 0); }), "dehomogenize_polynomial");
  // The first piece, done before the second raised, has 1 + 2m turned into 3 and one dimension
  // fewer; the owner releases both pieces.
  EXPECT_EQ(text(E->EP), "( 1 * n + 3 )\n");
  EXPECT_EQ(E->domain->Dimension, 1u);
  EXPECT_EQ(exception_stack_depth(), 0);
}

}  // namespace
