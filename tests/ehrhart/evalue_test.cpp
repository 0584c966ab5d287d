// Quasi-polynomials: exact results of small cases worked out by hand from the
// arithmetic's rules, in their printed form, with the messages of the
// operations that refuse their operands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ehrhart/evalue_internal.h"
#include "points.h"
#include "qp_support.h"
#include "testing.h"

using namespace qp;
using testing_support::capture_stderr;
using testing_support::print_to_string;

namespace {

using Build = std::function<evalue()>;

// A vector node of length 0, which enode_alloc refuses to make.
enode *empty_vector() {
  // The node is made with malloc and has no entries, so the caller frees it with plain free rather
  // than enode_free.
  enode *p = (enode *)malloc(sizeof(enode));
  p->type = vector;
  p->length = 0;
  p->param_index = 0;
  return p;
}

// enode_alloc sets kind, length and parameter, and leaves every entry empty (d 0, node null).
TEST(Enode, AllocZeroesEntriesAndRefusesEmptyNodes) {
  enode *p = enode_alloc(periodic, 3, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, periodic);
  EXPECT_EQ(p->length, 3);
  EXPECT_EQ(p->param_index, 2);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(p->arr[i].d, 0);
    EXPECT_EQ(p->arr[i].node, nullptr);
  }
  hedrona_ehrhart::enode_free(p);

  // none starts as a non-null dummy so that the checks below prove enode_alloc actually returned
  // nullptr.
  enode *none = reinterpret_cast<enode *>(1);
  EXPECT_EQ(capture_stderr([&] { none = enode_alloc(polynomial, 0, 1); }), "Allocating enode of size 0 !\n");
  EXPECT_EQ(none, nullptr);
  // Pol_status is cleared first so that the check after the negative-size call shows that this
  // call set it to 1.
  Pol_status = 0;
  EXPECT_EQ(capture_stderr([&] { none = enode_alloc(polynomial, -1, 1); }), "?enode_alloc: negative size\n");
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Pol_status, 1);
}

TEST(Enode, CopyIsDeepAndIndependent) {
  // A polynomial in n whose coefficients are [1/2, 3]_m, -4, and a vector. Parameters 1 to 4 print
  // as n, m, p, q.
  evalue e = poly(1, {per(2, {cst(1, 2), cst(3)}), cst(-4), vec({cst(5), poly(3, {cst(6), cst(7)})})});
  EvalueOwner hold(&e);
  evalue c = copy(e);
  EvalueOwner hold_c(&c);
  ASSERT_NE(c.node, e.node);
  EXPECT_TRUE(evalue_equal(&e, &c));
  EXPECT_EQ(text(c), text(e));
  // Changing the copy's nested constant leaves the original alone.
  c.node->arr[0].node->arr[1].num = 99;
  EXPECT_FALSE(evalue_equal(&e, &c));
  EXPECT_EQ(text(e), "( { 5, ( 7 * p + 6 )\n }\n * n^2 + -4 * n + [ 1/2, 3 ]_m )\n");

  EXPECT_EQ(enode_copy(nullptr), nullptr);
  enode *z = empty_vector();
  enode *zc = reinterpret_cast<enode *>(1);
  // Copying a length-0 vector goes through the same refused allocation and yields nullptr.
  EXPECT_EQ(capture_stderr([&] { zc = enode_copy(z); }), "Allocating enode of size 0 !\n");
  EXPECT_EQ(zc, nullptr);
  free(z);
}

// Releasing clears d and num, or d and node, so releasing the same value a second time does
// nothing.
TEST(Evalue, ReleaseEmptiesTheValue) {
  evalue c = cst(3, 4);
  evalue_release(&c);
  EXPECT_EQ(c.d, 0);
  EXPECT_EQ(c.num, 0);
  evalue t = per(1, {poly(2, {cst(1), cst(2)}), cst(3)});
  evalue_release(&t);
  EXPECT_EQ(t.d, 0);
  EXPECT_EQ(t.node, nullptr);
  evalue_release(&t);  // an empty value releases nothing
}

// Constants are compared by num and d directly, so 1/2 and 2/4 differ. Nodes must match in
// emptiness, kind, parameter and length, then entry by entry.
TEST(Evalue, Equality) {
  struct Case {
    const char *name;
    Build a, b;
    int equal;
  } cases[] = {
      {"same constant", [] { return cst(1, 2); }, [] { return cst(1, 2); }, 1},
      {"no cross-multiplication", [] { return cst(1, 2); }, [] { return cst(2, 4); }, 0},
      {"numerators", [] { return cst(1, 3); }, [] { return cst(2, 3); }, 0},
      {"constant and node", [] { return cst(0, 1); }, [] { return per(1, {cst(0)}); }, 0},
      {"both empty", [] { return empty(); }, [] { return empty(); }, 1},
      {"one empty", [] { return empty(); }, [] { return per(1, {cst(1), cst(2)}); }, 0},
      {"one empty, other way", [] { return per(1, {cst(1), cst(2)}); }, [] { return empty(); }, 0},
      {"kind", [] { return per(1, {cst(1), cst(2)}); }, [] { return poly(1, {cst(1), cst(2)}); }, 0},
      {"parameter", [] { return per(1, {cst(1), cst(2)}); }, [] { return per(2, {cst(1), cst(2)}); }, 0},
      {"length", [] { return per(1, {cst(1), cst(2)}); }, [] { return per(1, {cst(1), cst(2), cst(1)}); }, 0},
      {"deep equal", [] { return poly(1, {per(2, {cst(1), cst(1, 2)}), cst(3)}); },
       [] { return poly(1, {per(2, {cst(1), cst(1, 2)}), cst(3)}); }, 1},
      {"deep leaf differs", [] { return poly(1, {per(2, {cst(1), cst(1, 2)}), cst(3)}); },
       [] { return poly(1, {per(2, {cst(1), cst(1, 3)}), cst(3)}); }, 0},
  };
  for (const Case &c : cases) {
    // Both operands are built fresh for each case, and the owners release them.
    evalue a = c.a(), b = c.b();
    EvalueOwner ha(&a), hb(&b);
    EXPECT_EQ(evalue_equal(&a, &b), c.equal) << c.name;
  }
}

// One eadd case: e1 is added into res, and afterwards res must print as expected and standard
// error must equal err.
struct BinaryCase {
  const char *name;
  Build e1, res;
  const char *expected;  // printed res afterwards
  const char *err;       // standard error of the operation
};

// When eadd refuses, it prints err and leaves res unchanged. e1 is never changed in any case.
TEST(Evalue, Addition) {
  const BinaryCase cases[] = {
      {"1/2 + 1/3", [] { return cst(1, 2); }, [] { return cst(1, 3); }, "5/6", ""},
      {"1/2 + 1/2", [] { return cst(1, 2); }, [] { return cst(1, 2); }, "1", ""},
      {"-1/2 + 1/2", [] { return cst(-1, 2); }, [] { return cst(1, 2); }, "0", ""},
      {"-1/3 + -1/6", [] { return cst(-1, 3); }, [] { return cst(-1, 6); }, "-1/2", ""},
      {"constant to every entry of a periodic", [] { return cst(2); }, [] { return per(1, {cst(1), cst(2)}); },
       "[ 3, 4 ]_n", ""},
      {"constant to the constant term only", [] { return cst(1, 2); }, [] { return poly(1, {cst(3), cst(1)}); },
       "( 1 * n + 7/2 )\n", ""},
      {"constant through nested nodes",
       [] { return cst(1); }, [] { return per(1, {poly(2, {cst(0), cst(1)}), cst(5)}); },
       "[ ( 1 * m + 1 )\n, 6 ]_n", ""},
      {"constant to a vector", [] { return cst(1); }, [] { return vec({cst(1), cst(2)}); }, "{ 1, 2 }\n",
       "eadd: cannot add const with vector\n"},
      {"node to a constant", [] { return per(1, {cst(1), cst(2)}); }, [] { return cst(3); }, "3",
       "eadd: cannot add evalue to const\n"},
      {"other parameter", [] { return per(1, {cst(1), cst(2)}); }, [] { return per(2, {cst(3), cst(4)}); },
       "[ 3, 4 ]_m", "eadd: ?cannot add, incompatible types\n"},
      {"other kind", [] { return per(1, {cst(1), cst(2)}); }, [] { return poly(1, {cst(3), cst(4)}); },
       "( 4 * n + 3 )\n", "eadd: ?cannot add, incompatible types\n"},
      {"periodic, same period", [] { return per(1, {cst(1), cst(2)}); }, [] { return per(1, {cst(3), cst(4)}); },
       "[ 4, 6 ]_n", ""},
      // Periods 2 and 3 are not brought to their lcm: the sum is refused.
      {"periodic, different periods", [] { return per(1, {cst(1), cst(2)}); },
       [] { return per(1, {cst(1), cst(2), cst(3)}); }, "[ 1, 2, 3 ]_n",
       "eadd: ?addition of different sized periodic nos\n"},
      {"degree 3 into degree 1", [] { return poly(1, {cst(1), cst(2), cst(3), cst(4)}); },
       [] { return poly(1, {cst(5), cst(6)}); }, "( 4 * n^3 + 3 * n^2 + 8 * n + 6 )\n", ""},
      {"degree 1 into degree 3", [] { return poly(1, {cst(5), cst(6)}); },
       [] { return poly(1, {cst(1), cst(2), cst(3), cst(4)}); }, "( 4 * n^3 + 3 * n^2 + 8 * n + 6 )\n", ""},
      {"longer polynomial with periodic coefficients",
       [] { return poly(1, {per(2, {cst(1), cst(2)}), per(2, {cst(1, 2), cst(0)})}); },
       [] { return poly(1, {per(2, {cst(3), cst(4)})}); }, "( [ 1/2, 0 ]_m * n + [ 4, 6 ]_m )\n", ""},
      // The old entries are added into the copy of the longer operand, so a
      // periodic term of res meets a constant and is refused.
      {"longer operand with a constant where res has a node", [] { return poly(1, {cst(5), cst(1)}); },
       [] { return poly(1, {per(2, {cst(1), cst(2)})}); }, "( 1 * n + 5 )\n",
       "eadd: cannot add evalue to const\n"},
      {"vectors, same length", [] { return vec({cst(1), cst(2)}); }, [] { return vec({cst(3), cst(4)}); },
       "{ 4, 6 }\n", ""},
      {"vectors, different lengths", [] { return vec({cst(1), cst(2)}); },
       [] { return vec({cst(3), cst(4), cst(5)}); }, "{ 3, 4, 5 }\n",
       "eadd: ?cannot add vectors of different length\n"},
      {"empty value into a node", [] { return empty(); }, [] { return per(1, {cst(1), cst(2)}); }, "[ 1, 2 ]_n",
       "eadd: ?cannot add, incompatible types\n"},
      {"constant into an empty value", [] { return cst(1); }, [] { return empty(); }, "NULL",
       "eadd: ?cannot add, incompatible types\n"},
  };
  for (const BinaryCase &c : cases) {
    evalue e1 = c.e1(), res = c.res();
    EvalueOwner h1(&e1), hr(&res);
    const std::string before = text(e1);
    // capture_stderr collects what eadd prints, so each refusal is matched word for word;
    // successful cases expect an empty string.
    EXPECT_EQ(capture_stderr([&] { eadd(&e1, &res); }), c.err) << c.name;
    EXPECT_EQ(text(res), c.expected) << c.name;
    EXPECT_EQ(text(e1), before) << c.name << ": e1 changed";
  }
}

// Sums of constants come out in lowest terms: 1/2 + 1/2 gives 1/1, and -1/2 + 1/2 gives 0/1, not
// 0/4.
TEST(Evalue, SumsOfConstantsAreReducedWithDenominatorOne) {
  evalue a = cst(1, 2), b = cst(1, 2);
  eadd(&a, &b);
  EXPECT_EQ(b.d, 1);
  EXPECT_EQ(b.num, 1);
  evalue c = cst(-1, 2), d = cst(1, 2);
  eadd(&c, &d);
  EXPECT_EQ(d.d, 1);
  EXPECT_EQ(d.num, 0);
}

// e is both operand and result, so every entry doubles: 2 becomes 4, and [1/2, 1/3] becomes [1,
// 2/3].
TEST(Evalue, AddingAValueToItself) {
  evalue e = poly(1, {per(2, {cst(1, 2), cst(1, 3)}), cst(2)});
  EvalueOwner hold(&e);
  eadd(&e, &e);
  EXPECT_EQ(text(e), "( 4 * n + [ 1, 2/3 ]_m )\n");
}

// emul multiplies e1 by the constant e2 into res. Signs are not normalized, so 1 * 1/-1 prints
// 1/-1.
TEST(Evalue, MultiplicationByAConstant) {
  const struct {
    const char *name;
    Build e1, e2;
    const char *expected;
    const char *err;
  } cases[] = {
      {"2/3 * 3/4", [] { return cst(2, 3); }, [] { return cst(3, 4); }, "1/2", ""},
      {"0 * 5/7", [] { return cst(0); }, [] { return cst(5, 7); }, "0", ""},
      {"-3/4 * 2", [] { return cst(-3, 4); }, [] { return cst(2); }, "-3/2", ""},
      {"signs stay where they are", [] { return cst(1); }, [] { return cst(1, -1); }, "1/-1", ""},
      {"1/2 * 1/-3", [] { return cst(1, 2); }, [] { return cst(1, -3); }, "1/-6", ""},
      {"polynomial", [] { return poly(1, {cst(1, 2), cst(1)}); }, [] { return cst(2, 3); }, "( 2/3 * n + 1/3 )\n",
       ""},
      {"nested", [] { return per(1, {poly(2, {cst(1), cst(2)}), cst(3)}); }, [] { return cst(-1); },
       "[ ( -2 * m + -1 )\n, -3 ]_n", ""},
      {"vector", [] { return vec({cst(1, 2), cst(3)}); }, [] { return cst(4); }, "{ 2, 12 }\n", ""},
      {"non-constant factor", [] { return cst(2); }, [] { return per(1, {cst(1), cst(2)}); }, "42",
       "emul: ?expecting constant value\n"},
  };
  for (const auto &c : cases) {
    // res starts as 42 so that a refused case shows res left untouched.
    evalue e1 = c.e1(), e2 = c.e2(), res = cst(42);
    EvalueOwner h1(&e1), h2(&e2), hr(&res);
    EXPECT_EQ(capture_stderr([&] { emul(&e1, &e2, &res); }), c.err) << c.name;
    EXPECT_EQ(text(res), c.expected) << c.name;
  }
}

// edot sums p[i] * q[i], and every entry of q must be a constant; for the constants case, 1*4 +
// 2*5 + 3*6 = 32. A refusal partway through leaves the partial sum: 1/2 * 2 = 1 in one case and 1
// * 3 = 3 in the other. A refusal before any term leaves 42, and length 0 gives 0.
TEST(Evalue, DotProduct) {
  const struct {
    const char *name;
    std::function<enode *()> p, q;
    const char *expected;
    const char *err;
  } cases[] = {
      {"constants", [] { return vec({cst(1), cst(2), cst(3)}).node; }, [] { return vec({cst(4), cst(5), cst(6)}).node; },
       "32", ""},
      {"polynomial samples", [] { return vec({poly(1, {cst(1), cst(1)}), cst(1, 2)}).node; },
       [] { return vec({cst(2), cst(3)}).node; }, "( 2 * n + 7/2 )\n", ""},
      {"periodic samples", [] { return vec({per(1, {cst(1), cst(2)}), per(1, {cst(0), cst(1)})}).node; },
       [] { return vec({cst(1, 2), cst(2)}).node; }, "[ 1/2, 3 ]_n", ""},
      // A node term after a constant first term cannot be added to it.
      {"node after constant", [] { return vec({cst(1, 2), per(1, {cst(1), cst(2)})}).node; },
       [] { return vec({cst(2), cst(1)}).node; }, "1", "eadd: cannot add evalue to const\n"},
      {"non-constant entry of q", [] { return vec({cst(1), cst(2)}).node; },
       [] { return vec({cst(3), per(1, {cst(1), cst(2)})}).node; }, "3", "emul: ?expecting constant value\n"},
      {"length 0", [] { return empty_vector(); }, [] { return empty_vector(); }, "0", ""},
      {"not vectors", [] { return per(1, {cst(1), cst(2)}).node; }, [] { return vec({cst(1), cst(2)}).node; }, "42",
       "edot: ?expecting vectors\n"},
      {"different lengths", [] { return vec({cst(1), cst(2)}).node; }, [] { return vec({cst(1)}).node; }, "42",
       "edot: ? vector lengths do not agree\n"},
  };
  for (const auto &c : cases) {
    // The owners take just the node built by vec or empty_vector.
    hedrona_ehrhart::EnodeOwner p(c.p()), q(c.q());
    evalue res = cst(42);
    EvalueOwner hr(&res);
    EXPECT_EQ(capture_stderr([&] { edot(p.get(), q.get(), &res); }), c.err) << c.name;
    EXPECT_EQ(text(res), c.expected) << c.name;
  }
}

// Division keeps fractions in lowest terms but leaves the sign where it falls: 3/4 / 6 = 3/24 =
// 1/8, while 1/2 / -2 gives 1/-4. Dividing by 0 is refused and the value stays unchanged.
TEST(Evalue, DivisionByAnInteger) {
  const struct {
    const char *name;
    Build e;
    Value n;
    const char *expected;
    const char *err;
  } cases[] = {
      {"3/4 / 6", [] { return cst(3, 4); }, 6, "1/8", ""},
      {"4 / 2", [] { return cst(4); }, 2, "2", ""},
      {"0 / 5", [] { return cst(0); }, 5, "0", ""},
      {"1/2 / -2", [] { return cst(1, 2); }, -2, "1/-4", ""},
      {"every entry", [] { return poly(1, {per(2, {cst(2), cst(3)}), cst(3)}); }, 3, "( 1 * n + [ 2/3, 1 ]_m )\n",
       ""},
      {"by 0", [] { return cst(1, 2); }, 0, "1/2", "?evalue_div: division by zero\n"},
  };
  for (const auto &c : cases) {
    evalue e = c.e();
    EvalueOwner h(&e);
    EXPECT_EQ(capture_stderr([&] { evalue_div(&e, c.n); }), c.err) << c.name;
    EXPECT_EQ(text(e), c.expected) << c.name;
  }
}

TEST(Evalue, Reduction) {
  const struct {
    const char *name;
    Build e;
    const char *expected;
  } cases[] = {
      {"period 2 of 4", [] { return per(1, {cst(2), cst(3), cst(2), cst(3)}); }, "[ 2, 3 ]_n"},
      {"constant periodic", [] { return per(1, {cst(5), cst(5), cst(5)}); }, "5"},
      {"period = length is not tried", [] { return per(1, {cst(1), cst(2), cst(3)}); }, "[ 1, 2, 3 ]_n"},
      {"least period first", [] { return per(1, {cst(1), cst(2), cst(1), cst(2), cst(1), cst(2)}); }, "[ 1, 2 ]_n"},
      {"period 3 of 6", [] { return per(1, {cst(1), cst(2), cst(3), cst(1), cst(2), cst(3)}); }, "[ 1, 2, 3 ]_n"},
      {"no period", [] { return per(1, {cst(1), cst(2), cst(1), cst(3)}); }, "[ 1, 2, 1, 3 ]_n"},
      {"2/4 and 1/2 differ", [] { return per(1, {cst(1, 2), cst(2, 4)}); }, "[ 1/2, 2/4 ]_n"},
      {"zero top terms", [] { return poly(1, {cst(4), cst(0), cst(0)}); }, "4"},
      {"0/2 is not zero", [] { return poly(1, {cst(4), cst(0), cst(0, 2)}); }, "( 0/2 * n^2 + 0 * n + 4 )\n"},
      {"zero below the top stays", [] { return poly(1, {cst(4), cst(0), cst(1)}); }, "( 1 * n^2 + 0 * n + 4 )\n"},
      {"constant term 0 stays", [] { return poly(1, {cst(0), cst(2)}); }, "( 2 * n + 0 )\n"},
      {"children first",
       [] { return poly(1, {cst(3), per(2, {cst(1), cst(1)}), per(2, {cst(0), cst(0)})}); }, "( 1 * n + 3 )\n"},
      {"one-term polynomial of a node", [] { return poly(1, {per(2, {cst(1), cst(2)})}); }, "[ 1, 2 ]_m"},
      {"equal nested entries", [] { return per(1, {poly(2, {cst(1), cst(1)}), poly(2, {cst(1), cst(1)})}); },
       "( 1 * m + 1 )\n"},
      {"vectors are not collapsed", [] { return vec({per(1, {cst(7), cst(7)})}); }, "{ 7 }\n"},
      {"constant", [] { return cst(2, 4); }, "2/4"},
      {"empty", [] { return empty(); }, "NULL"},
  };
  for (const auto &c : cases) {
    evalue e = c.e();
    EvalueOwner h(&e);
    // Reduction works children first: zero top terms are dropped, a periodic shrinks to its least
    // repeating period, and a one-entry non-vector node becomes its entry.
    evalue_reduce(&e);
    EXPECT_EQ(text(e), c.expected) << c.name;
  }
}

// reduce_fraction divides by the gcd and keeps each sign where it was: -4/6 gives -2/3 and 4/-6
// gives 2/-3. A zero numerator gives a denominator of 1 or -1, and 0/0 stays 0/0.
TEST(Evalue, FractionReductionKeepsSignsAndZeroOverZero) {
  const struct {
    Value num, d, reduced_num, reduced_d;
  } cases[] = {{-4, 6, -2, 3}, {4, -6, 2, -3}, {0, 7, 0, 1}, {0, -7, 0, -1}, {0, 0, 0, 0}, {5, 3, 5, 3}};
  for (const auto &c : cases) {
    Value num = c.num, d = c.d;
    hedrona_ehrhart::reduce_fraction(&num, &d);
    EXPECT_EQ(num, c.reduced_num) << c.num << "/" << c.d;
    EXPECT_EQ(d, c.reduced_d) << c.num << "/" << c.d;
  }
}

// map[i] is the 0-based new position of parameter i + 1, so the new index is map[old - 1] + 1: 1
// goes to 3, 2 to 1, and 3 to 2.
TEST(Evalue, RemappingParameters) {
  // Parameter 1 goes to position 2 (0-based), 2 to 0, 3 to 1.
  const int map[] = {2, 0, 1};
  evalue e = poly(1, {per(2, {cst(1), cst(2)}), per(3, {cst(0), poly(2, {cst(1), cst(1)})})});
  EvalueOwner h(&e);
  evalue_remap_params(&e, map);
  EXPECT_EQ(e.node->param_index, 3);
  EXPECT_EQ(e.node->arr[0].node->param_index, 1);
  EXPECT_EQ(e.node->arr[1].node->param_index, 2);
  EXPECT_EQ(e.node->arr[1].node->arr[1].node->param_index, 1);
  EXPECT_EQ(text(e), "( [ 0, ( 1 * n + 1 )\n ]_m * p + [ 1, 2 ]_n )\n");

  // A node over no parameter and constants stay as they are.
  evalue count = poly(0, {cst(7)});
  EvalueOwner hc(&count);
  evalue_remap_params(&count, map);
  EXPECT_EQ(count.node->param_index, 0);
  evalue c = cst(3, 2);
  evalue_remap_params(&c, map);
  EXPECT_EQ(text(c), "3/2");
}

// Polynomials print with the highest power first and include zero terms; periodics print with the
// name of their parameter.
TEST(Evalue, PrintFormat) {
  const struct {
    const char *name;
    Build e;
    const char *expected;
  } cases[] = {
      {"integer", [] { return cst(3); }, "3"},
      {"negative fraction", [] { return cst(-1, 2); }, "-1/2"},
      {"unreduced", [] { return cst(2, 4); }, "2/4"},
      {"denominator -1", [] { return cst(3, -1); }, "3/-1"},
      {"empty", [] { return empty(); }, "NULL"},
      {"periodic coefficient", [] { return poly(1, {cst(3), per(2, {cst(1, 2), cst(1)})}); },
       "( [ 1/2, 1 ]_m * n + 3 )\n"},
      {"every power", [] { return poly(1, {cst(1), cst(-1, 2), cst(0), cst(4)}); },
       "( 4 * n^3 + 0 * n^2 + -1/2 * n + 1 )\n"},
      {"polynomial coefficient", [] { return poly(1, {poly(2, {cst(1), cst(2)}), cst(3)}); },
       "( 3 * n + ( 2 * m + 1 )\n )\n"},
      {"nested periodic", [] { return per(1, {per(2, {cst(1), cst(2)}), cst(3)}); }, "[ [ 1, 2 ]_m, 3 ]_n"},
      {"vector", [] { return vec({cst(1), poly(1, {cst(0), cst(1)}), cst(2, 3)}); }, "{ 1, ( 1 * n + 0 )\n, 2/3 }\n"},
      {"fourth parameter", [] { return per(4, {cst(1), cst(0)}); }, "[ 1, 0 ]_q"},
      {"unknown kind", [] { return node(7, 1, {cst(1)}); }, ""},
  };
  for (const auto &c : cases) {
    evalue e = c.e();
    EvalueOwner h(&e);
    EXPECT_EQ(text(e), c.expected) << c.name;
  }
  // Nothing reads a name that is not printed: a one-term polynomial over no
  // parameter prints without the names array.
  evalue count = poly(0, {cst(5)});
  EvalueOwner hc(&count);
  // With null names, a parameter-0 polynomial of one term still prints, because no name is needed
  // for it.
  EXPECT_EQ(print_to_string([&](FILE *out) { evalue_print(out, &count, nullptr); }), "( 5 )\n");
  EXPECT_EQ(print_to_string([&](FILE *out) { enode_print(out, nullptr, nullptr); }), "NULL");
}

// Builds a three-piece list by prepending. Each piece holds a chain of two polyhedra and a
// quasi-polynomial, and releasing the list must free all of them.
TEST(Enumeration, ReleaseFreesEveryPieceWithItsDomainAndValue) {
  using namespace testing_support;
  Enumeration *list = nullptr;
  for (int k = 0; k < 3; k++) {
    Enumeration *piece = (Enumeration *)malloc(sizeof(Enumeration));
    std::vector<DomainOwner> members;
    // Row {1, 1, k} is the inequality x + k >= 0, and row {1, -1, 10} is x <= 10.
    members.push_back(from_constraints({{1, 1, k}}, 3));
    members.push_back(from_constraints({{1, -1, 10}}, 3));
    piece->domain = chain(std::move(members)).release();
    piece->EP = poly(1, {per(1, {cst(k), cst(1, 2)}), cst(1)});
    piece->next = list;
    list = piece;
  }
  Enumeration_Release(list);  // the sanitizer build checks that nothing is left
  Enumeration_Release(nullptr);
  // calloc leaves domain and next null, so this owner has only the value cst(1) to release.
  EnumerationOwner owner((Enumeration *)calloc(1, sizeof(Enumeration)));
  owner->EP = cst(1);
}

}  // namespace
