// Quasi-polynomial arithmetic and evaluation on trees of the size that
// enumeration produces: a polynomial of degree d in n whose coefficients are
// periodic in m (period 6), each entry a quadratic in p.
#include <benchmark/benchmark.h>

#include <vector>

#include "hedrona/ehrhart.h"
#include "hedrona/polyhedron.h"

namespace {

using namespace hedrona;

// Builds the leaf num/d; tree instead sets d to 0 on values that hold a node.
evalue constant(Value num, Value d) {
  evalue e;
  e.d = d;
  e.num = num;
  return e;
}

// Deterministic leaves: the benchmark measures the walk, not the numbers.
evalue leaf(unsigned &state) {
  // One linear congruential step: the numerator lies in -9..9 and the denominator in 1..4, so no
  // leaf has a zero denominator.
  state = state * 1103515245u + 12345u;
  return constant((Value)(state >> 16) % 19 - 9, (Value)(state >> 8) % 4 + 1);
}

evalue tree(int degree, unsigned seed) {
  unsigned state = seed;
  evalue e;
  e.d = 0;
  // Three levels: degree + 1 coefficients, each periodic with 6 entries, each entry 3 leaves;
  // degree 6 gives 7 * 6 * 3 = 126 leaves.
  e.node = enode_alloc(polynomial, degree + 1, 1);
  for (int k = 0; k <= degree; k++) {
    evalue &coefficient = e.node->arr[k];
    coefficient.node = enode_alloc(periodic, 6, 2);
    for (int r = 0; r < 6; r++) {
      evalue &entry = coefficient.node->arr[r];
      entry.node = enode_alloc(polynomial, 3, 3);
      for (int j = 0; j < 3; j++) entry.node->arr[j] = leaf(state);
    }
  }
  return e;
}

void BM_ComputeEvalue(benchmark::State &state) {
  evalue e = tree((int)state.range(0), 7);
  EvalueOwner hold(&e);
  std::vector<Value> points;
  // Points are stored flat, three values each, and compute_evalue reads the triple at &points[i];
  // coordinates lie in -20..20, -6..6 and -3..3.
  for (Value i = 0; i < 1000; i++) {
    points.push_back(i % 41 - 20);
    points.push_back(i % 13 - 6);
    points.push_back(i % 7 - 3);
  }
  for (auto _ : state) {
    double total = 0;
    for (size_t i = 0; i < points.size(); i += 3) total += compute_evalue(&e, &points[i]);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ComputeEvalue)->Arg(1)->Arg(3)->Arg(6);

void BM_SumOfTrees(benchmark::State &state) {
  const int terms = (int)state.range(0);
  std::vector<evalue> operands;
  // Degrees cycle 1, 2, 3, 4 with a distinct seed per term; operands are built outside the timed
  // loop.
  for (int t = 0; t < terms; t++) operands.push_back(tree(1 + t % 4, 100u + (unsigned)t));
  for (auto _ : state) {
    // The sum restarts from a fresh degree-0 tree each iteration, so every iteration adds the same
    // terms; hold releases it when the iteration ends.
    evalue sum = tree(0, 1);
    EvalueOwner hold(&sum);
    for (const evalue &term : operands) eadd(&term, &sum);
    benchmark::DoNotOptimize(sum.node);
  }
  // The operands have no owner, so they are released here.
  for (evalue &e : operands) evalue_release(&e);
  state.SetItemsProcessed(state.iterations() * terms);
}
BENCHMARK(BM_SumOfTrees)->Arg(16)->Arg(128);

void BM_ScaleAndReduce(benchmark::State &state) {
  evalue e = tree((int)state.range(0), 3);
  EvalueOwner hold(&e);
  const evalue half = constant(1, 2);
  for (auto _ : state) {
    evalue scaled;
    emul(&e, &half, &scaled);
    EvalueOwner hold_scaled(&scaled);
    evalue_reduce(&scaled);
    benchmark::DoNotOptimize(scaled.node);
  }
}
BENCHMARK(BM_ScaleAndReduce)->Arg(3)->Arg(6);

// compute_poly over 32 pieces, the point found in the last one.
void BM_ComputePoly(benchmark::State &state) {
  Enumeration *list = nullptr;
  for (Value k = 0; k < 32; k++) {
    Matrix *M = Matrix_Alloc(2, 3);
    // Each piece has domain n = k and value k; pieces are prepended, so k = 0, the piece holding n
    // = 0, ends up last.
    M->p[0][0] = M->p[1][0] = 1;  // k <= n <= k (as two inequalities)
    M->p[0][1] = 1;
    M->p[0][2] = -k;
    M->p[1][1] = -1;
    M->p[1][2] = k;
    Enumeration *piece = (Enumeration *)malloc(sizeof(Enumeration));
    piece->domain = Constraints2Polyhedron(M, 0);
    Matrix_Free(M);
    piece->EP = constant(k, 1);
    piece->next = list;
    list = piece;
  }
  EnumerationOwner E(list);
  Value n = 0;
  for (auto _ : state) {
    Value *count = compute_poly(E.get(), &n);
    benchmark::DoNotOptimize(*count);
    // compute_poly returns a malloc'd value, freed each iteration.
    free(count);
  }
}
BENCHMARK(BM_ComputePoly);

}  // namespace

BENCHMARK_MAIN();
