// Integer solutions of equalities, validity lattices and their sub-lattices,
// congruences and their periods.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <sstream>

#include "compress_testing.h"

using namespace compress_testing;

namespace {

MatrixOwner owned(Matrix *m) { return MatrixOwner(m); }

// A.x + c over the rows of Eqs (every middle column an unknown), exactly.
bool solves(const Rows &eqs, const Point &x) {
  for (const Row &r : eqs) {
    __int128 s = r.back();
    for (size_t j = 0; j < x.size(); j++) s += (__int128)r[j + 1] * x[j];
    if (s != 0) return false;
  }
  return true;
}

// Rank of the rows restricted to columns [from, to).
unsigned rank_of(const Rows &rows, unsigned from, unsigned to) {
  if (rows.empty() || to == from) return 0;
  Rows block;
  for (const Row &r : rows) block.push_back(Row(r.begin() + from, r.begin() + to));
  MatrixOwner M = make_matrix(block, to - from);
  Matrix *h = nullptr;
  DomRightHermite(M.get(), &h, nullptr, nullptr);
  MatrixOwner H(h);
  unsigned rank = 0;
  for (unsigned i = 0; i < H->NbRows; i++) rank += !Vector_IsZero(H->p[i], H->NbColumns);
  return rank;
}

// ---- exact cases ----------------------------------------------------------------

TEST(IntegerSolution, SmallSystems) {
  // x + 2p - 3 = 0: A.U = (1, 0) with U = ((1, -2), (0, 1)), y = (3, 0).
  MatrixOwner E1 = make_matrix({{0, 1, 2, -3}}, 4);
  Matrix *I = nullptr;
  Equalities_integerSolution(E1.get(), &I);
  EXPECT_EQ(matrix_rows(owned(I).get()), (Rows{{3}, {0}}));

  // 3y + p - 1 = 0: U = ((0, 1), (1, -3)), y = (1, 0) gives (0, 1).
  MatrixOwner E2 = make_matrix({{0, 3, 1, -1}}, 4);
  I = nullptr;
  Equalities_integerSolution(E2.get(), &I);
  EXPECT_EQ(matrix_rows(owned(I).get()), (Rows{{0}, {1}}));

  // 2x - 1 = 0 has no integer solution; a caller's matrix is released.
  MatrixOwner E3 = make_matrix({{0, 2, 0, -1}}, 4);
  I = Matrix_Alloc(2, 1);
  Equalities_integerSolution(E3.get(), &I);
  EXPECT_EQ(I, nullptr);

  // Into a caller's (larger) matrix.
  MatrixOwner Into = make_matrix({{7, 7}, {7, 7}, {7, 7}}, 2);
  I = Into.get();
  Equalities_integerSolution(E1.get(), &I);
  EXPECT_EQ(matrix_rows(Into.get()), (Rows{{3, 7}, {0, 7}, {7, 7}}));

  // No system at all.
  I = Matrix_Alloc(1, 1);
  Equalities_integerSolution(nullptr, &I);
  EXPECT_EQ(I, nullptr);
}

TEST(IntegerSolution, ContractGapsReportAndGiveNull) {
  struct Case {
    Rows eqs;
    unsigned width;
    const char *message;
  } cases[] = {
      {{{0, 1, 1, -2}, {0, 2, 2, -4}}, 4, "?Equalities_integerSolution: dependent equalities\n"},
      {{{0, 1, -1}, {0, 2, -2}}, 3, "?Equalities_integerSolution: more equalities than unknowns\n"},
  };
  for (const Case &c : cases) {
    MatrixOwner E = make_matrix(c.eqs, c.width);
    Matrix *I = nullptr;
    EXPECT_EQ(capture_stderr([&] { Equalities_integerSolution(E.get(), &I); }), c.message);
    EXPECT_EQ(I, nullptr);
  }
}

TEST(ValidityLattice, SmallSystems) {
  struct Case {
    Rows eqs;
    unsigned width;
    int nbVars;
    Rows lattice;
  } cases[] = {
      {{{0, 1, 2, -3}}, 4, 1, {{1, 0}, {0, 1}}},                            // every p
      {{{0, 2, 1, 0}}, 4, 1, {{2, 0}, {0, 1}}},                             // p even
      {{{0, 3, 1, -1}}, 4, 1, {{3, 1}, {0, 1}}},                            // p = 1 mod 3
      {{{0, 2, -1, -1, 0}}, 5, 1, {{1, 0, 0}, {1, 2, 0}, {0, 0, 1}}},       // p + q even
      {{{0, 1, 2}}, 3, 1, {{1}}},                                           // no parameter
  };
  for (const Case &c : cases) {
    MatrixOwner E = make_matrix(c.eqs, c.width);
    Matrix *vl = nullptr;
    Equalities_validityLattice(E.get(), c.nbVars, &vl);
    EXPECT_EQ(matrix_rows(owned(vl).get()), c.lattice) << matrix_rows(E.get()).size();
    MatrixOwner A(Equalities_validityLattice_alloc(E.get(), c.width - c.nbVars - 2));
    EXPECT_EQ(matrix_rows(A.get()), c.lattice);
  }
  // Into a caller's matrix, its other entries kept.
  MatrixOwner E = make_matrix({{0, 2, 1, 0}}, 4);
  MatrixOwner Into = make_matrix({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}, 3);
  Matrix *into = Into.get();
  Equalities_validityLattice(E.get(), 1, &into);
  EXPECT_EQ(matrix_rows(Into.get()), (Rows{{2, 0, 9}, {0, 1, 9}, {9, 9, 9}}));
}

TEST(ValidityLattice, NoSolutionAndContractGaps) {
  // 2x - 1 = 0 without parameters has no integer point: no lattice, the
  // caller's matrix released.
  MatrixOwner Odd = make_matrix({{0, 2, -1}}, 3);
  Matrix *vl = Matrix_Alloc(1, 1);
  Equalities_validityLattice(Odd.get(), 1, &vl);
  EXPECT_EQ(vl, nullptr);
  // 2x + 2p - 1 = 0: no parameter value works.
  MatrixOwner Never = make_matrix({{0, 2, 2, -1}}, 4);
  Equalities_validityLattice(Never.get(), 1, &vl);
  EXPECT_EQ(vl, nullptr);

  // x - p = 0, x - q = 0 with one variable tie p to q.
  MatrixOwner Tied = make_matrix({{0, 1, -1, 0, 0}, {0, 1, 0, -1, 0}}, 5);
  EXPECT_EQ(capture_stderr([&] { Equalities_validityLattice(Tied.get(), 1, &vl); }),
            "?Equalities_validityLattice: more independent equalities than variables\n");
  EXPECT_EQ(vl, nullptr);
  // The same with two variables that occur only together.
  MatrixOwner Together = make_matrix({{0, 1, 1, -1, 0, 0}, {0, 2, 2, 0, -1, 0}}, 6);
  EXPECT_EQ(capture_stderr([&] { Equalities_validityLattice(Together.get(), 2, &vl); }),
            "?Equalities_validityLattice: more independent equalities than variables\n");
  EXPECT_EQ(vl, nullptr);
}

TEST(ValidityLattice, SubLattices) {
  // The whole lattice when k is its dimension.
  MatrixOwner L = make_matrix({{1, 0, 0}, {1, 2, 0}, {0, 0, 1}}, 3);
  Matrix *sub = nullptr;
  Lattice_extractSubLattice(L.get(), 2, &sub);
  EXPECT_EQ(matrix_rows(owned(sub).get()), matrix_rows(L.get()));
  // The first coordinate of {(k1, k1 + 2k2)}: every integer.
  sub = nullptr;
  Lattice_extractSubLattice(L.get(), 1, &sub);
  EXPECT_EQ(matrix_rows(owned(sub).get()), (Rows{{1, 0}, {0, 1}}));
  // ((2, 0), (1, 3)) + (1, 0): first coordinate 2k + 1.
  MatrixOwner M = make_matrix({{2, 0, 1}, {1, 3, 0}, {0, 0, 1}}, 3);
  sub = nullptr;
  Lattice_extractSubLattice(M.get(), 1, &sub);
  EXPECT_EQ(matrix_rows(owned(sub).get()), (Rows{{2, 1}, {0, 1}}));
  // Into a caller's matrix.
  MatrixOwner Into = make_matrix({{5, 5}, {5, 5}}, 2);
  Matrix *into = Into.get();
  Lattice_extractSubLattice(M.get(), 1, &into);
  EXPECT_EQ(matrix_rows(Into.get()), (Rows{{2, 1}, {0, 1}}));
}

TEST(Congruences, LatticesAndPeriods) {
  // p = 1 (mod 3).
  MatrixOwner M = make_matrix({{1}}, 1), c = make_matrix({{-1}}, 1), d = make_matrix({{3}}, 1);
  MatrixOwner V(congruences_validityLattice_alloc(M.get(), c.get(), d.get()));
  EXPECT_EQ(matrix_rows(V.get()), (Rows{{3, 1}, {0, 1}}));
  // 2p + 3q = 0 (mod 6) and 4p = 0 (mod 8): p = 2a makes q even, then 4a = 0
  // (mod 6) makes p a multiple of 6.
  MatrixOwner M2 = make_matrix({{2, 3}, {4, 0}}, 2), c2 = make_matrix({{0}, {0}}, 1), d2 = make_matrix({{6}, {8}}, 1);
  Matrix *vl = nullptr;
  congruences_validityLattice(M2.get(), c2.get(), d2.get(), &vl);
  EXPECT_EQ(matrix_rows(owned(vl).get()), (Rows{{6, 0, 0}, {0, 2, 0}, {0, 0, 1}}));
  // Periods: column 0 lcm(6/2, 8/4) = 6, column 1 lcm(6/3, 8/8) = 2.
  MatrixOwner P(Congruence_periods(M2.get(), d2.get()));
  EXPECT_EQ(matrix_rows(P.get()), (Rows{{6, 0}, {0, 2}}));
}

// ---- properties -------------------------------------------------------------------

// Solutions found solve the system; systems built around a known integer
// point always get one; a null answer is never contradicted by a point of a
// small box.
TEST(IntegerSolution, RandomSystems) {
  std::mt19937 rng(1601);
  std::uniform_int_distribution<int> coef(-3, 3), dim(1, 3), small(-2, 2);
  int solved = 0, unsolvable = 0;
  for (int trial = 0; trial < 400; trial++) {
    const unsigned m = dim(rng), r = std::uniform_int_distribution<unsigned>(1, m)(rng);
    const bool planted = trial % 2 == 0;
    Rows eqs(r, Row(m + 2, 0));
    Point x0(m);
    for (auto &v : x0) v = small(rng);
    for (Row &row : eqs) {
      for (unsigned j = 1; j <= m; j++) row[j] = coef(rng);
      if (planted) {
        Value s = 0;
        for (unsigned j = 0; j < m; j++) s += row[j + 1] * x0[j];
        row[m + 1] = -s;
      } else {
        row[m + 1] = coef(rng);
      }
    }
    if (rank_of(eqs, 1, m + 1) < r) continue;
    MatrixOwner E = make_matrix(eqs, m + 2);
    Matrix *I = nullptr;
    Equalities_integerSolution(E.get(), &I);
    MatrixOwner Sol(I);
    if (Sol) {
      Point x(m);
      for (unsigned j = 0; j < m; j++) x[j] = Sol->p[j][0];
      EXPECT_TRUE(solves(eqs, x));
      solved++;
    } else {
      EXPECT_FALSE(planted) << "a system with a known integer point got none";
      for_each_point(m, 6, [&](const Point &x) { EXPECT_FALSE(solves(eqs, x)); });
      unsolvable++;
    }
  }
  EXPECT_GT(solved, 100);
  EXPECT_GT(unsolvable, 20);
}

// The validity lattice holds exactly the parameter values for which the
// equalities have an integer solution: inside, a solution of the system with
// the parameters substituted is found and checked; outside, none is found
// and none lies in a box.
TEST(ValidityLattice, RandomSystemsAgainstBruteForce) {
  std::mt19937 rng(1602);
  std::uniform_int_distribution<int> coef(-3, 3), dim(1, 3);
  int systems = 0, unsolvable = 0, admissible = 0, inadmissible = 0;
  for (int trial = 0; trial < 300; trial++) {
    const unsigned nv = dim(rng), np = dim(rng), r = std::uniform_int_distribution<unsigned>(1, nv)(rng);
    const unsigned width = nv + np + 2;
    Rows eqs(r, Row(width, 0));
    for (Row &row : eqs)
      for (unsigned j = 1; j < width; j++) row[j] = coef(rng);
    if (rank_of(eqs, 1, nv + 1) < r) continue;  // the variables must carry every equality
    MatrixOwner E = make_matrix(eqs, width);
    Matrix *vl = nullptr;
    Equalities_validityLattice(E.get(), (int)nv, &vl);
    MatrixOwner VL(vl);
    // No lattice: no parameter value has a solution (2y + 1 = 0, say).
    if (VL) ASSERT_EQ(VL->NbRows, np + 1);
    else unsolvable++;
    systems++;
    const int pbox = np == 3 ? 2 : 3;
    for_each_point(np, pbox, [&](const Point &p) {
      Rows fixed(r, Row(nv + 2, 0));
      for (unsigned i = 0; i < r; i++) {
        for (unsigned j = 0; j < nv; j++) fixed[i][j + 1] = eqs[i][j + 1];
        Value c = eqs[i][width - 1];
        for (unsigned j = 0; j < np; j++) c += eqs[i][nv + 1 + j] * p[j];
        fixed[i][nv + 1] = c;
      }
      MatrixOwner F = make_matrix(fixed, nv + 2);
      Matrix *I = nullptr;
      Equalities_integerSolution(F.get(), &I);
      MatrixOwner Sol(I);
      const bool inside = VL && lattice_coordinates(VL.get(), p).has_value();
      if (inside) {
        admissible++;
        ASSERT_TRUE(Sol) << "a lattice point without integer solution";
        Point x(nv);
        for (unsigned j = 0; j < nv; j++) x[j] = Sol->p[j][0];
        EXPECT_TRUE(solves(fixed, x));
      } else {
        inadmissible++;
        EXPECT_FALSE(Sol) << "an integer solution outside the lattice";
        for_each_point(nv, 4, [&](const Point &x) { EXPECT_FALSE(solves(fixed, x)); });
      }
    });
  }
  EXPECT_GT(systems, 100);
  EXPECT_GT(unsolvable, 5);
  EXPECT_GT(admissible, 1000);
  EXPECT_GT(inadmissible, 1000);
}

// PARI/GP as an independent oracle: the u2 parts of matkerint([A, B]) span
// the directions of the admissible parameters, whose Hermite form must match
// that of our lattice; the translation must be admissible (matsolvemod over
// the integers); and no lattice means that [A, B].(x, p) = -c has no
// integer solution at all.
TEST(ValidityLattice, AgreesWithPariGp) {
  if (!testing_support::have_gp()) GTEST_SKIP() << "PARI/GP (gp) is not installed: oracle comparison skipped";
  std::mt19937 rng(1607);
  std::uniform_int_distribution<int> coef(-4, 4), dim(1, 3);
  auto gp_matrix = [](const Rows &rows, unsigned from, unsigned to) {
    std::ostringstream m;
    m << "Mat([";
    for (size_t i = 0; i < rows.size(); i++)
      for (unsigned j = from; j < to; j++) m << (j > from ? "," : i ? ";" : "") << rows[i][j];
    m << "])";
    return m.str();
  };
  std::ostringstream script;
  std::vector<bool> has_lattice;
  for (int trial = 0; trial < 200; trial++) {
    const unsigned nv = dim(rng), np = dim(rng), r = std::uniform_int_distribution<unsigned>(1, nv)(rng);
    const unsigned width = nv + np + 2;
    Rows eqs(r, Row(width, 0));
    for (Row &row : eqs)
      for (unsigned j = 1; j < width; j++) row[j] = coef(rng);
    if (rank_of(eqs, 1, nv + 1) < r) continue;
    MatrixOwner E = make_matrix(eqs, width);
    MatrixOwner VL(Equalities_validityLattice_alloc(E.get(), np));
    has_lattice.push_back((bool)VL);
    script << "A=" << gp_matrix(eqs, 1, nv + 1) << ";B=" << gp_matrix(eqs, nv + 1, width - 1)
           << ";c=" << gp_matrix(eqs, width - 1, width) << ";\n";
    if (VL) {
      Rows lattice = matrix_rows(VL.get());
      Rows t(np, Row(1));
      for (unsigned i = 0; i < np; i++) t[i][0] = lattice[i][np];
      script << "L=" << gp_matrix(lattice, 0, np) << "[1.." << np << ",];t=" << gp_matrix(t, 0, 1) << ";\n"
             << "K=matkerint(concat(A,B));U=matrix(" << np << ",#K,i,j,K[" << nv << "+i,j]);\n"
             << "print(mathnf(U)==mathnf(L));print(type(matsolvemod(A,0,(-c-B*t)[,1]))==\"t_COL\");\n";
    } else {
      script << "print(type(matsolvemod(concat(A,B),0,(-c)[,1]))!=\"t_COL\");print(1);\n";
    }
  }
  std::string out = testing_support::run_gp(script.str());
  std::istringstream in(out);
  int lattices = 0;
  for (size_t k = 0; k < has_lattice.size(); k++) {
    std::string same, admissible;
    ASSERT_TRUE(in >> same >> admissible) << out;
    EXPECT_EQ(same, "1") << "system " << k << (has_lattice[k] ? ": another lattice" : ": PARI finds a solution");
    EXPECT_EQ(admissible, "1") << "system " << k << ": translation not admissible";
    lattices += has_lattice[k];
  }
  EXPECT_GT(lattices, 100);
}

// Congruence lattices against the definition, on a box of parameters.
TEST(Congruences, RandomSystemsAgainstDefinition) {
  std::mt19937 rng(1603);
  std::uniform_int_distribution<int> coef(-4, 4), modulus(1, 6), dim(1, 3);
  for (int trial = 0; trial < 150; trial++) {
    const unsigned r = dim(rng), b = dim(rng);
    Rows m(r, Row(b)), c(r, Row(1)), d(r, Row(1));
    for (unsigned i = 0; i < r; i++) {
      for (auto &v : m[i]) v = coef(rng);
      c[i][0] = coef(rng);
      d[i][0] = modulus(rng);
    }
    MatrixOwner M = make_matrix(m, b), C = make_matrix(c, 1), D = make_matrix(d, 1);
    MatrixOwner VL(congruences_validityLattice_alloc(M.get(), C.get(), D.get()));
    MatrixOwner P(Congruence_periods(M.get(), D.get()));
    for_each_point(b, 4, [&](const Point &p) {
      bool holds = true;
      for (unsigned i = 0; i < r; i++) {
        Value s = c[i][0];
        for (unsigned j = 0; j < b; j++) s += m[i][j] * p[j];
        holds = holds && s % d[i][0] == 0;
      }
      EXPECT_EQ(VL && lattice_coordinates(VL.get(), p).has_value(), holds);
      // Moving one parameter by its period keeps every residue.
      for (unsigned j = 0; j < b; j++)
        for (unsigned i = 0; i < r; i++) EXPECT_EQ(m[i][j] * P->p[j][j] % d[i][0], 0);
    });
  }
}

// ---- assertions ---------------------------------------------------------------

TEST(ValidityLatticeDeath, SizeAssertions) {
  MatrixOwner E = make_matrix({{0, 1, 2, -3}}, 4);
  MatrixOwner Tiny = make_matrix({{0}}, 1);
  Matrix *tiny = Tiny.get();
  EXPECT_DEATH(Equalities_integerSolution(E.get(), &tiny),
               assertion_report("void Equalities_integerSolution(Matrix *, Matrix **)",
                                "(*I)->NbRows>=Eqs->NbColumns-2 && (*I)->NbColumns>=1"));
  MatrixOwner A = make_matrix({{1}, {2}}, 1), B = make_matrix({{1}}, 1);
  EXPECT_DEATH(
      {
        Matrix *i = nullptr;
        Matrix *lb = nullptr;
        linearInter(A.get(), B.get(), &i, &lb);
      },
      assertion_report("void linearInter(Matrix *, Matrix *, Matrix **, Matrix **)", "B->NbRows==rk"));
  EXPECT_DEATH(Equalities_validityLattice(E.get(), 1, &tiny),
               assertion_report("void Equalities_validityLattice(Matrix *, int, Matrix **)",
                                "(*vl)->NbRows>=b+1 && (*vl)->NbColumns>=b+1"));
  MatrixOwner NoParm = make_matrix({{0, 1, 2}}, 3), Empty(Matrix_Alloc(0, 0));
  Matrix *empty = Empty.get();
  EXPECT_DEATH(Equalities_validityLattice(NoParm.get(), 1, &empty),
               assertion_report("void Equalities_validityLattice(Matrix *, int, Matrix **)",
                                "(*vl)->NbRows>=1 && (*vl)->NbColumns>=1"));
  MatrixOwner L = make_matrix({{1, 0, 0}, {1, 2, 0}, {0, 0, 1}}, 3);
  const std::string extract = "void Lattice_extractSubLattice(Matrix *, unsigned int, Matrix **)";
  EXPECT_DEATH(Lattice_extractSubLattice(L.get(), 1, &empty),
               assertion_report(extract, "(*subLat)->NbRows>=k+1 && (*subLat)->NbColumns>=k+1"));
  EXPECT_DEATH(Lattice_extractSubLattice(L.get(), 2, &tiny),
               assertion_report(extract, "(*subLat)->NbRows>=lat->NbRows && (*subLat)->NbColumns>=lat->NbColumns"));
  EXPECT_DEATH(
      {
        Matrix *s = nullptr;
        Lattice_extractSubLattice(L.get(), 3, &s);
      },
      assertion_report("void Lattice_extractSubLattice(Matrix *, unsigned int, Matrix **)", "k<lat->NbRows-1"));
}

}  // namespace
