// Google Benchmark program for lattice unions and Z-domains on named
// families:
//   lattice_difference/d/k   (2Z)^d minus (2kZ)^d: k^d - 1 cosets, merged
//                            back where whole progressions allow it;
//   zdomain_difference/d/n   the box [0, n]^d on Z^d minus the box [0, n]^d
//                            on (2Z)^d;
//   zdomain_simplify/n       the four cosets of (2Z)^2 on [0, n]^2 merged
//                            back into one element.
// No peer library offers these operations on the same representation, so
// there is no comparison run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "hedrona/domain.h"
#include "hedrona/zpolyhedron.h"

namespace {

using hedrona::DomainOwner;
using hedrona::LatticeUnionOwner;
using hedrona::MatrixOwner;
using hedrona::ZDomainOwner;

// diag(m, ..., m) with translation t in every coordinate.
MatrixOwner scaled_lattice(unsigned d, Value m, Value t) {
  MatrixOwner L(Matrix_Alloc(d + 1, d + 1));
  for (unsigned i = 0; i < d; i++) {
    L->p[i][i] = m;
    L->p[i][d] = t;
  }
  L->p[d][d] = 1;
  return L;
}

DomainOwner box(unsigned d, Value n) {
  MatrixOwner C(Matrix_Alloc(2 * d, d + 2));
  for (unsigned i = 0; i < d; i++) {
    C->p[2 * i][0] = C->p[2 * i + 1][0] = 1;
    C->p[2 * i][i + 1] = 1;
    C->p[2 * i + 1][i + 1] = -1;
    C->p[2 * i + 1][d + 1] = n;
  }
  return DomainOwner(Constraints2Polyhedron(C.get(), 200));
}

ZDomainOwner element(const Matrix *L, Polyhedron *P) {
  return ZDomainOwner(ZPolAlloc(const_cast<Matrix *>(L), P));
}

void lattice_difference(benchmark::State &state) {
  const unsigned d = (unsigned)state.range(0);
  const Value k = state.range(1);
  MatrixOwner A = scaled_lattice(d, 2, 0), B = scaled_lattice(d, 2 * k, 0);
  for (auto _ : state) {
    LatticeUnionOwner U(LatticeDifference(A.get(), B.get()));
    benchmark::DoNotOptimize(U.get());
  }
}
BENCHMARK(lattice_difference)->ArgsProduct({{1, 2, 3}, {2, 3, 5}})->Unit(benchmark::kMicrosecond);

void zdomain_difference(benchmark::State &state) {
  const unsigned d = (unsigned)state.range(0);
  const Value n = state.range(1);
  MatrixOwner one = scaled_lattice(d, 1, 0), two = scaled_lattice(d, 2, 0);
  DomainOwner P = box(d, n);
  ZDomainOwner A = element(one.get(), P.get()), B = element(two.get(), P.get());
  for (auto _ : state) {
    ZDomainOwner R(ZDomainDifference(A.get(), B.get()));
    benchmark::DoNotOptimize(R.get());
  }
}
BENCHMARK(zdomain_difference)->ArgsProduct({{1, 2, 3}, {10, 1000}})->Unit(benchmark::kMicrosecond);

void zdomain_simplify(benchmark::State &state) {
  const Value n = state.range(0);
  // (x, y) = (2a + s, 2b + t) on [0, n]^2 for the four (s, t).
  ZDomainOwner Z;
  for (Value s = 1; s >= 0; s--)
    for (Value t = 1; t >= 0; t--) {
      MatrixOwner L(Matrix_Alloc(3, 3));
      L->p[0][0] = L->p[1][1] = 2;
      L->p[0][2] = s;
      L->p[1][2] = t;
      L->p[2][2] = 1;
      DomainOwner image = box(2, n);
      DomainOwner P(DomainPreimage(image.get(), L.get(), 200));
      ZDomainOwner e = element(L.get(), P.get());
      e->next = Z.release();
      Z = std::move(e);
    }
  for (auto _ : state) {
    ZDomainOwner R(ZDomainSimplify(Z.get()));
    benchmark::DoNotOptimize(R.get());
  }
}
BENCHMARK(zdomain_simplify)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
