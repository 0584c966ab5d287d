// Google Benchmark program for parameter compression, on named families
// ("<op>/<family>/<sizes>"):
//   validity_lattice/random/v<n>_p<m>: Equalities_validityLattice of seeded
//     random systems of n equalities over n variables and m parameters;
//   remove_parm_eqs/chain/p<m>: Constraints_Remove_parm_eqs of the context
//     equalities p1 = p2, ..., p(m-1) = pm over a box of one variable;
//   full_dimensionize/stride/d<n>: Constraints_fullDimensionize of the loop
//     nest 0 <= x_i <= p, x_(i+1) = 2 x_i + 1 with n variables.
// Inputs are built from plain rows inside the timed loop, because the
// operations consume or replace their matrices.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "hedrona/compress.h"

namespace {

using namespace hedrona;
using Rows = std::vector<std::vector<Value>>;

Matrix *to_matrix(const Rows &rows, unsigned width) {
  Matrix *M = Matrix_Alloc(rows.size(), width);
  for (unsigned i = 0; i < rows.size(); i++)
    for (unsigned j = 0; j < width; j++) M->p[i][j] = rows[i][j];
  return M;
}

Rows random_equalities(unsigned n, unsigned m, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coef(-3, 3);
  Rows rows(n, std::vector<Value>(n + m + 2, 0));
  for (auto &r : rows) {
    for (unsigned j = 1; j < n + m + 2; j++) r[j] = coef(rng);
    r[1 + (&r - &rows[0])] = 5;  // a dominant diagonal keeps the variable block regular
  }
  return rows;
}

void validity_lattice(benchmark::State &state) {
  const unsigned n = state.range(0), m = state.range(1);
  const Rows rows = random_equalities(n, m, 16);
  for (auto _ : state) {
    MatrixOwner E(to_matrix(rows, n + m + 2));
    MatrixOwner VL(Equalities_validityLattice_alloc(E.get(), m));
    benchmark::DoNotOptimize(VL.get());
  }
  state.SetLabel("validity_lattice/random/v" + std::to_string(n) + "_p" + std::to_string(m));
}

void remove_parm_eqs(benchmark::State &state) {
  const unsigned m = state.range(0), wM = m + 3, wC = m + 2;
  Rows system = {std::vector<Value>(wM, 0), std::vector<Value>(wM, 0)}, context;
  system[0][0] = system[1][0] = 1;
  system[0][1] = 1;                       // x >= 0
  system[1][1] = -1, system[1][2] = 1;    // p1 - x >= 0
  for (unsigned i = 0; i + 1 < m; i++) {  // p(i+1) = p(i+2)
    std::vector<Value> r(wC, 0);
    r[1 + i] = 1;
    r[2 + i] = -1;
    context.push_back(r);
  }
  for (auto _ : state) {
    Matrix *M = to_matrix(system, wM), *C = to_matrix(context, wC);
    unsigned *list = nullptr;
    MatrixOwner E(Constraints_Remove_parm_eqs(&M, &C, 0, &list));
    Matrix_Free(M);
    Matrix_Free(C);
    free(list);
  }
  state.SetLabel("remove_parm_eqs/chain/p" + std::to_string(m));
}

void full_dimensionize_stride(benchmark::State &state) {
  const unsigned n = state.range(0), w = n + 3;
  Rows rows;
  for (unsigned i = 0; i < n; i++) {
    std::vector<Value> lo(w, 0), hi(w, 0);
    lo[0] = hi[0] = 1;
    lo[1 + i] = 1;               // x_i >= 0
    hi[1 + i] = -1, hi[n + 1] = 1;  // p - x_i >= 0
    rows.push_back(lo);
    rows.push_back(hi);
    if (i + 1 < n) {
      std::vector<Value> eq(w, 0);
      eq[2 + i] = 1, eq[1 + i] = -2, eq[w - 1] = -1;  // x_(i+1) - 2 x_i - 1 = 0
      rows.push_back(eq);
    }
  }
  for (auto _ : state) {
    Matrix *M = to_matrix(rows, w), *C = Matrix_Alloc(0, 3);
    Matrix *VL = nullptr, *Eqs = nullptr, *ParmEqs = nullptr;
    unsigned *elimParms = nullptr;
    Constraints_fullDimensionize(&M, &C, &VL, &Eqs, &ParmEqs, nullptr, &elimParms, 0);
    for (Matrix *m : {M, C, VL, Eqs, ParmEqs}) Matrix_Free(m);
    free(elimParms);
  }
  state.SetLabel("full_dimensionize/stride/d" + std::to_string(n));
}

BENCHMARK(validity_lattice)->Args({2, 2})->Args({4, 4})->Args({6, 6});
BENCHMARK(remove_parm_eqs)->Arg(4)->Arg(16)->Arg(32);
BENCHMARK(full_dimensionize_stride)->Arg(3)->Arg(6)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
