// The program on many random parametric systems with equalities: a correct
// library never makes it report a failure, except test 1 on a contradictory
// context, which keeps its report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "remove_parm_eqs_test.h"
#include "testing.h"

namespace {

using namespace testing_support;

std::string matrix_text(const Rows &rows, unsigned width) {
  std::ostringstream s;
  s << rows.size() << " " << width << "\n";
  for (const Row &r : rows) {
    for (Value v : r) s << v << " ";
    s << "\n";
  }
  return s.str();
}

// A bounded polytope over n variables and m parameters (each variable
// between a constant and a parameter plus a constant), with one to three
// equalities among: one through a variable, one over the parameters in the
// system, one in the context.
std::string random_input(std::mt19937 &rng, unsigned n, unsigned m) {
  const unsigned w = n + m + 2, cw = m + 2;
  std::uniform_int_distribution<int> coin(0, 1), small(-2, 2), lead(1, 3), cst(0, 4), par(0, (int)m - 1),
      var(0, (int)n - 1), kinds(1, 7);
  Rows A, B;
  for (unsigned j = 0; j < n; j++) {
    Row lo(w, 0), hi(w, 0);
    lo[0] = hi[0] = 1;
    lo[1 + j] = 1;
    hi[1 + j] = -1;
    hi[1 + n + par(rng)] = 1;
    hi[w - 1] = cst(rng);
    A.push_back(lo);
    A.push_back(hi);
  }
  const int kind = kinds(rng);
  if (kind & 1) {
    Row e(w, 0);
    e[1 + var(rng)] = lead(rng);
    for (unsigned k = 0; k < m; k++) e[1 + n + k] = small(rng);
    e[w - 1] = small(rng);
    A.push_back(e);
  }
  if (kind & 2) {
    Row e(w, 0);
    e[1 + n + par(rng)] = lead(rng);
    if (m > 1 && coin(rng)) e[1 + n + par(rng)] += small(rng);
    e[w - 1] = -cst(rng) * 2;
    A.push_back(e);
  }
  for (unsigned k = 0; k < m; k++) {
    Row r(cw, 0);
    r[0] = 1;
    r[1 + k] = 1;
    B.push_back(r);
    if (coin(rng)) {
      Row u(cw, 0);
      u[0] = 1;
      u[1 + k] = -1;
      u[cw - 1] = 60;
      B.push_back(u);
    }
  }
  if (kind & 4) {
    Row e(cw, 0);
    e[1 + par(rng)] = lead(rng);
    if (m > 1 && coin(rng)) e[1 + par(rng)] += small(rng);
    e[cw - 1] = -cst(rng) * 3;
    B.push_back(e);
  }
  return matrix_text(A, w) + matrix_text(B, cw);
}

TEST(RemoveParmEqsTestProgram, NeverFailsOnACorrectLibrary) {
  std::mt19937 rng(20261213);
  int contradictory = 0, sampled = 0, counted = 0;
  for (int trial = 0; trial < 300; trial++) {
    const unsigned n = 1 + trial % 2, m = 1 + (trial / 2) % 3;
    const std::string input = random_input(rng, n, m);
    int status = -1;
    std::string err;
    const std::string out = capture_stdout([&] {
      err = capture_stderr([&] {
        FILE *in = text_stream(input);
        const char *argv[] = {"remove_parm_eqs_test"};
        status = remove_parm_eqs_test_main(in, 1, argv);
        fclose(in);
      });
    });
    SCOPED_TRACE("trial " + std::to_string(trial) + ", input:\n" + input + "output:\n" + out);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("test_Constraints_fullDimensionize(A, B, 4) tested ok.\n"), std::string::npos);
    EXPECT_NE(out.find("test_Polyhedron_Remove_parm_eqs(A, B) tested ok.\n"), std::string::npos);
    // The matrices' removal reports a contradiction of the parameter
    // equalities within the first test's section; there test 1 keeps its
    // documented failure. (An empty polyhedron's own contradictory equality,
    // reported in the second test, fails nothing.)
    const std::string first = out.substr(0, out.find("test_Constraints_Remove_parm_eqs(A, B)"));
    if (first.find("Contradiction") != std::string::npos) {
      contradictory++;
      EXPECT_NE(out.find("test_Constraints_Remove_parm_eqs(A, B) NOT OK\n"), std::string::npos);
    } else {
      EXPECT_NE(out.find("test_Constraints_Remove_parm_eqs(A, B) tested ok.\n"), std::string::npos);
    }
    if (out.find("\nOriginal value = ") != std::string::npos) sampled++;
    for (size_t at = out.find("\nOriginal value = "); at != std::string::npos;
         at = out.find("\nOriginal value = ", at + 1))
      if (out.compare(at + 18, 2, "0\n") != 0) counted++;
  }
  RecordProperty("contradictory", contradictory);
  RecordProperty("sampled", sampled);
  RecordProperty("samples with points", counted);
  EXPECT_GT(sampled, 150);
  EXPECT_LT(contradictory, 100);
  // Enough samples land where the polyhedron has points to compare counts.
  EXPECT_GT(counted, 100);
}

}  // namespace
