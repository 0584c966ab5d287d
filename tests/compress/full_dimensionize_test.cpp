// Full-dimensionizing parametric systems: exact small cases, and the one to
// one correspondence of integer points through the lattice and the
// eliminations on random systems, counted by brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "compress_testing.h"
#include "hedrona/lattice.h"

using namespace compress_testing;

namespace {

struct Result {
  MatrixOwner M, C, VL, Eqs, ParmEqs;
  std::vector<unsigned> elimParms;
  std::string out, err;
};

Result full_dimensionize_rows(const Rows &m, unsigned mWidth, const Rows &c, unsigned cWidth) {
  Matrix *M = make_matrix(m, mWidth).release(), *C = make_matrix(c, cWidth).release();
  Matrix *VL = nullptr, *Eqs = nullptr, *ParmEqs = nullptr;
  unsigned *elimVars = nullptr, *elimParms = nullptr;
  Result r;
  ::testing::internal::CaptureStdout();
  r.err = capture_stderr([&] { Constraints_fullDimensionize(&M, &C, &VL, &Eqs, &ParmEqs, &elimVars, &elimParms, 0); });
  r.out = ::testing::internal::GetCapturedStdout();
  r.M.reset(M);
  r.C.reset(C);
  r.VL.reset(VL);
  r.Eqs.reset(Eqs);
  r.ParmEqs.reset(ParmEqs);
  if (elimParms) r.elimParms = list_of(elimParms);
  free(elimParms);
  return r;
}

// ---- exact cases ----------------------------------------------------------------

// 2x = p + q with x >= 0: (p, q) = (k1, k1 + 2k2), and x = k1 + k2 >= 0 is
// eliminated into 2k1 + 2k2 >= 0.
TEST(FullDimensionize, HalfSumOfTwoParameters) {
  const Rows m = {{0, 2, -1, -1, 0}, {1, 1, 0, 0, 0}};
  const Rows lattice = {{1, 0, 0}, {1, 2, 0}, {0, 0, 1}};
  Result r = full_dimensionize_rows(m, 5, {}, 4);
  EXPECT_EQ(matrix_rows(r.VL.get()), lattice);
  EXPECT_EQ(matrix_rows(r.M.get()), (Rows{{1, 2, 2, 0}}));
  EXPECT_EQ(matrix_rows(r.Eqs.get()), (Rows{{0, 2, -1, -1, 0}}));
  EXPECT_EQ(r.ParmEqs->NbRows, 0u);
  EXPECT_EQ(r.elimParms, (std::vector<unsigned>{0}));
  EXPECT_EQ(r.C->NbColumns, 4u);
  EXPECT_EQ(r.err, "");

  MatrixOwner M = make_matrix(m, 5);
  Matrix *vl = nullptr;
  MatrixOwner F(full_dimensionize(M.get(), 2, &vl));
  MatrixOwner VL(vl);
  EXPECT_EQ(matrix_rows(F.get()), (Rows{{1, 2, 2, 0}}));
  EXPECT_EQ(matrix_rows(VL.get()), lattice);
  EXPECT_EQ(matrix_rows(M.get()), m) << "full_dimensionize leaves its argument";
}

// x + y = p with 0 <= y <= 3 and x >= 0: x is eliminated (x = p - y), the
// lattice is the identity, and y stays as the one variable.
TEST(FullDimensionize, RemainingVariable) {
  const Rows m = {{0, 1, 1, -1, 0}, {1, 0, 1, 0, 0}, {1, 0, -1, 0, 3}, {1, 1, 0, 0, 0}};
  const Rows expected = {{1, 1, 0, 0}, {1, -1, 0, 3}, {1, -1, 1, 0}};
  MatrixOwner M = make_matrix(m, 5);
  Matrix *vl = nullptr;
  MatrixOwner F(full_dimensionize(M.get(), 1, &vl));
  EXPECT_EQ(matrix_rows(MatrixOwner(vl).get()), (Rows{{1, 0}, {0, 1}}));
  EXPECT_EQ(matrix_rows(F.get()), expected);
  Result r = full_dimensionize_rows(m, 5, {{1, 1, 0}}, 3);
  EXPECT_EQ(matrix_rows(r.M.get()), expected);
  EXPECT_EQ(matrix_rows(r.VL.get()), (Rows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(matrix_rows(r.C.get()), (Rows{{1, 1, 0}}));
}

// Equalities over parameters only: they are removed with their columns and
// the lattice is the identity over the remaining parameter.
TEST(FullDimensionize, OnlyParameterEqualities) {
  Result r = full_dimensionize_rows({{1, 1, -1, 0, 0}, {0, 0, 1, -1, 0}}, 5, {}, 4);
  EXPECT_EQ(matrix_rows(r.M.get()), (Rows{{1, 1, -1, 0}}));
  EXPECT_EQ(matrix_rows(r.VL.get()), (Rows{{1, 0}, {0, 1}}));
  EXPECT_EQ(r.Eqs->NbRows, 0u);
  EXPECT_EQ(r.Eqs->NbColumns, 4u);
  EXPECT_EQ(matrix_rows(r.ParmEqs.get()), (Rows{{0, 1, -1, 0}}));
  EXPECT_EQ(r.elimParms, (std::vector<unsigned>{1, 0}));
  EXPECT_EQ(r.C->NbRows, 0u);
  EXPECT_EQ(r.C->NbColumns, 3u);

  // Without any equality the system is already full-dimensional.
  MatrixOwner M = make_matrix({{1, 1, -1, 0}}, 4);
  Matrix *vl = nullptr;
  MatrixOwner F(full_dimensionize(M.get(), 1, &vl));
  EXPECT_EQ(matrix_rows(MatrixOwner(vl).get()), (Rows{{1, 0}, {0, 1}}));
  EXPECT_EQ(matrix_rows(F.get()), (Rows{{1, 1, -1, 0}}));
}

// The context rows q - 1 = 0 and p - q = 0 eliminate q before p: the columns
// go through a sorted walk of (2, 1, 0), leaving x + 2 >= 0.
TEST(FullDimensionize, ParametersEliminatedOutOfOrder) {
  Result r = full_dimensionize_rows({{1, 1, 1, 1, 0}, {0, 1, 0, 0, -3}}, 5, {{0, 0, 1, -1}, {0, 1, -1, 0}}, 4);
  EXPECT_EQ(r.elimParms, (std::vector<unsigned>{2, 1, 0}));
  EXPECT_EQ(matrix_rows(r.Eqs.get()), (Rows{{0, 1, -3}}));
  EXPECT_EQ(matrix_rows(r.VL.get()), (Rows{{1}}));
  EXPECT_EQ(r.M->NbRows, 1u);
  EXPECT_EQ(r.M->NbColumns, 2u);
  EXPECT_EQ(r.C->NbColumns, 2u);
}

// {2x - 1 = 0, x >= 0} has no integer point: no lattice, no result.
TEST(FullDimensionize, NoIntegerSolution) {
  Result r = full_dimensionize_rows({{0, 2, -1}, {1, 1, 0}}, 3, {}, 2);
  EXPECT_EQ(r.VL, nullptr);
  EXPECT_EQ(r.err, "");
  MatrixOwner M = make_matrix({{0, 2, -1}, {1, 1, 0}}, 3);
  Matrix *vl = nullptr;
  EXPECT_EQ(full_dimensionize(M.get(), 0, &vl), nullptr);
  EXPECT_EQ(vl, nullptr);
  // 2x + 2p = 1: no parameter value helps.
  Result s = full_dimensionize_rows({{0, 2, 2, -1}}, 4, {}, 3);
  EXPECT_EQ(s.VL, nullptr);
}

// x + p = 0 and x + q = 0 with one variable: no set of two variables.
TEST(FullDimensionize, NothingToEliminate) {
  const Rows m = {{0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}};
  Result r = full_dimensionize_rows(m, 5, {}, 4);
  EXPECT_EQ(r.err, "?Constraints_fullDimensionize: no set of variables can be eliminated\n");
  EXPECT_EQ(r.VL, nullptr);
  EXPECT_EQ(matrix_rows(r.M.get()), m);
  MatrixOwner M = make_matrix(m, 5);
  Matrix *vl = nullptr;
  std::string err = capture_stderr([&] { EXPECT_EQ(full_dimensionize(M.get(), 2, &vl), nullptr); });
  EXPECT_EQ(err, "?full_dimensionize: no set of variables can be eliminated\n");
  EXPECT_EQ(vl, nullptr);
  // Two variables that only occur together, with two equalities.
  Result t = full_dimensionize_rows({{0, 1, 1, 1, 0, 0}, {0, 2, 2, 0, 1, 0}}, 6, {}, 4);
  EXPECT_EQ(t.err, "?Constraints_fullDimensionize: no set of variables can be eliminated\n");
  EXPECT_EQ(t.VL, nullptr);
}

// ---- properties -------------------------------------------------------------------

// A random bounded parametric system with equalities: variables in
// [-3, 3], equalities over variables and parameters, sometimes an equality
// over parameters alone (in the system or the context), a random cut.
struct System {
  unsigned n, np;
  Rows m, c;
};

System random_system(std::mt19937 &rng) {
  std::uniform_int_distribution<int> coef(-2, 2), dim(1, 3), coin(0, 3);
  System s;
  s.n = dim(rng);
  s.np = dim(rng);
  const unsigned wM = s.n + s.np + 2, wC = s.np + 2;
  const int nbEqs = std::uniform_int_distribution<int>(1, std::min<int>(s.n, 2))(rng);
  for (int k = 0; k < nbEqs; k++) {
    Row r(wM, 0);
    do
      for (unsigned j = 1; j <= s.n; j++) r[j] = coef(rng);
    while (std::all_of(r.begin() + 1, r.begin() + 1 + s.n, [](Value v) { return v == 0; }));
    for (unsigned j = s.n + 1; j < wM; j++) r[j] = coef(rng);
    s.m.push_back(r);
  }
  for (const Row &r : box_rows(s.n, 3)) {
    Row l(wM, 0);
    l[0] = 1;
    std::copy(r.begin() + 1, r.end() - 1, l.begin() + 1);
    l[wM - 1] = r.back();
    s.m.push_back(l);
  }
  Row cut(wM);
  cut[0] = 1;
  for (unsigned j = 1; j < wM; j++) cut[j] = coef(rng);
  cut[wM - 1] = 3;
  s.m.push_back(cut);
  if (coin(rng) == 0) {  // a parameter equality of the system
    Row r(wM, 0);
    for (unsigned j = s.n + 1; j + 1 < wM; j++) r[j] = coef(rng);
    r[wM - 1] = coef(rng);
    s.m.push_back(r);
  }
  if (coin(rng) == 0) {  // one in the context
    Row r(wC, 0);
    for (unsigned j = 1; j < wC; j++) r[j] = coef(rng);
    s.c.push_back(r);
  }
  if (coin(rng) < 2) {  // and a context inequality
    Row r(wC);
    r[0] = 1;
    for (unsigned j = 1; j < wC; j++) r[j] = coef(rng);
    s.c.push_back(r);
  }
  std::shuffle(s.m.begin(), s.m.end(), rng);
  return s;
}

// Every integer parameter value in a box: the integer points of the original
// system are exactly as many as those of the full-dimensional system at the
// compressed parameters (none when the value misses the context, the
// parameter equalities or the parameter lattice). The count of the new system
// is taken by brute force in a box that holds every preimage, and compared
// with the count of its points mapped from the original box.
TEST(FullDimensionize, RandomSystemsCountTheSamePoints) {
  std::mt19937 rng(1605);
  int compressed = 0, no_solution = 0, refused = 0, nonzero = 0, lattices = 0;
  for (int trial = 0; trial < 300; trial++) {
    System s = random_system(rng);
    const unsigned wM = s.n + s.np + 2;
    Rows original = s.m;
    for (const Row &r : s.c) {
      Row l(wM, 0);
      l[0] = r[0];
      std::copy(r.begin() + 1, r.end(), l.begin() + s.n + 1);
      original.push_back(l);
    }
    Result r = full_dimensionize_rows(s.m, wM, s.c, s.np + 2);
    const int pbox = s.np == 3 ? 2 : 3;
    if (!r.out.empty()) {
      // Contradictory parameter equalities: 0 rows mean no solution.
      EXPECT_EQ(r.M->NbRows, 0u);
      for_each_point(s.np, pbox, [&](const Point &p) { EXPECT_EQ(count_parametric_points(original, s.n, p, 3), 0); });
      continue;
    }
    if (!r.VL) {
      if (!r.err.empty()) {
        // Only equalities that are dependent over the variables are refused.
        EXPECT_EQ(r.err, "?Constraints_fullDimensionize: no set of variables can be eliminated\n");
        const unsigned vars = r.Eqs->NbColumns - (r.C->NbColumns - 2) - 2;
        Rows block;
        for (const Row &e : matrix_rows(r.Eqs.get())) block.push_back(Row(e.begin() + 1, e.begin() + 1 + vars));
        MatrixOwner B = make_matrix(block, vars);
        Matrix *h = nullptr;
        DomRightHermite(B.get(), &h, nullptr, nullptr);
        MatrixOwner H(h);
        EXPECT_TRUE(Vector_IsZero(H->p[H->NbRows - 1], vars));
        refused++;
        continue;
      }
      // No integer solution for any parameter value.
      no_solution++;
      for_each_point(s.np, pbox, [&](const Point &p) { EXPECT_EQ(count_parametric_points(original, s.n, p, 3), 0); });
      continue;
    }
    compressed++;
    const unsigned k = r.Eqs->NbRows, rest = s.n - k;
    const std::vector<unsigned> eliminated(r.elimParms.begin() + 1, r.elimParms.end());
    const unsigned nbRem = s.np - eliminated.size();
    ASSERT_EQ(r.C->NbColumns, nbRem + 2);
    ASSERT_EQ(r.M->NbColumns, rest + nbRem + 2);
    // Without equalities over variables the lattice is over the parameters
    // alone and the variables keep their coordinates.
    ASSERT_EQ(r.VL->NbRows, (k ? nbRem + rest : nbRem) + 1);
    Matrix *pl = nullptr;
    Lattice_extractSubLattice(r.VL.get(), nbRem, &pl);
    MatrixOwner PL(pl);
    for (unsigned i = 0; i < nbRem; i++)
      for (unsigned j = 0; j < nbRem; j++) EXPECT_EQ(PL->p[i][j], r.VL->p[i][j]);
    if (PL->p[0][0] != 1 || (nbRem > 1 && PL->p[1][1] != 1)) lattices++;
    // The variables that stay, in their order.
    std::vector<unsigned> kept;
    if (k > 0) {
      MallocOwner<unsigned[]> perm(elimination_permutation(r.Eqs.get(), nbRem));
      ASSERT_TRUE(perm);
      for (unsigned x = 0; x < s.n; x++)
        if (perm[x] >= k) kept.push_back(x);
    } else {
      for (unsigned x = 0; x < s.n; x++) kept.push_back(x);
    }
    ASSERT_EQ(kept.size(), rest);
    const Rows full = matrix_rows(r.M.get());
    for_each_point(s.np, pbox, [&](const Point &p) {
      const long before = count_parametric_points(original, s.n, p, 3);
      bool valid = rows_hold(s.c, p) && rows_hold(matrix_rows(r.ParmEqs.get()), p);
      Point rem;
      for (unsigned q = 0; q < s.np; q++)
        if (std::find(eliminated.begin(), eliminated.end(), q) == eliminated.end()) rem.push_back(p[q]);
      std::optional<Point> kp = valid ? lattice_coordinates(PL.get(), rem) : std::nullopt;
      if (!kp) {
        EXPECT_EQ(before, 0);
        return;
      }
      // The new coordinates of every (parameters, kept variables) of the
      // original box on the lattice, and the points of the new system there.
      long mapped = 0;
      Value bound = 0;
      for_each_point(rest, 3, [&](const Point &v) {
        Point y = rem;
        if (k) y.insert(y.end(), v.begin(), v.end());
        std::optional<Point> kv = lattice_coordinates(r.VL.get(), y);
        if (!kv) return;
        if (!k) kv->insert(kv->end(), v.begin(), v.end());
        EXPECT_TRUE(std::equal(kp->begin(), kp->end(), kv->begin()));
        Point z(kv->begin() + nbRem, kv->end());
        for (Value t : z) bound = std::max(bound, t < 0 ? -t : t);
        z.insert(z.end(), kp->begin(), kp->end());
        mapped += rows_hold(full, z);
      });
      const long after = count_parametric_points(full, rest, *kp, (int)bound + 1);
      EXPECT_EQ(before, after) << "trial " << trial;
      EXPECT_EQ(mapped, after) << "trial " << trial;
      nonzero += before > 0;
    });
  }
  EXPECT_GT(compressed, 150);
  EXPECT_GT(no_solution, 5);
  EXPECT_GT(nonzero, 1000);
  EXPECT_GT(lattices, 20);
  EXPECT_GT(refused, 0);
}

// Without parameter equalities the single-matrix form agrees with the full
// one: the same inequalities, and the parameter part of the lattice.
TEST(FullDimensionize, SingleMatrixFormAgrees) {
  std::mt19937 rng(1606);
  int compared = 0;
  for (int trial = 0; trial < 300; trial++) {
    System s = random_system(rng);
    const unsigned wM = s.n + s.np + 2;
    Rows m;
    for (const Row &r : s.m)
      if (!(r[0] == 0 && std::all_of(r.begin() + 1, r.begin() + 1 + s.n, [](Value v) { return v == 0; })))
        m.push_back(r);
    Result r = full_dimensionize_rows(m, wM, {}, s.np + 2);
    MatrixOwner M = make_matrix(m, wM);
    Matrix *vl = nullptr;
    std::string err;
    MatrixOwner F;
    err = capture_stderr([&] { F.reset(full_dimensionize(M.get(), s.np, &vl)); });
    MatrixOwner VL(vl);
    EXPECT_EQ(!F, !r.VL);
    if (!F) continue;
    compared++;
    EXPECT_EQ(matrix_rows(F.get()), matrix_rows(r.M.get()));
    Matrix *pl = nullptr;
    Lattice_extractSubLattice(r.VL.get(), s.np, &pl);
    EXPECT_EQ(matrix_rows(VL.get()), matrix_rows(MatrixOwner(pl).get()));
  }
  EXPECT_GT(compared, 150);
}

// ---- assertions ---------------------------------------------------------------

TEST(FullDimensionizeDeath, CallersLatticeTooSmall) {
  EXPECT_DEATH(
      {
        Matrix *M = make_matrix({{1, 1, -1, 0}}, 4).release();
        Matrix *C = Matrix_Alloc(0, 3);
        Matrix *VL = Matrix_Alloc(1, 1);
        Matrix *Eqs = nullptr;
        Matrix *ParmEqs = nullptr;
        unsigned *elimParms = nullptr;
        Constraints_fullDimensionize(&M, &C, &VL, &Eqs, &ParmEqs, nullptr, &elimParms, 0);
      },
      assertion_report("void Matrix_identity(unsigned int, Matrix **)", "(*I)->NbRows>=dim && (*I)->NbColumns>=dim"));
}

}  // namespace
