// Google Benchmark program for the parametric vertices and chambers, on named
// families of parametric polytopes: "<op>/<family>/<size>", with the number
// of vertices and chambers as counters. The operands are built before the
// timed loop (the operations only complete them in place).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hedrona/parametric.h"

namespace {

using namespace hedrona;
using Rows = std::vector<std::vector<Value>>;

Polyhedron *build(const Rows &rows, unsigned width) {
  MatrixOwner M(Matrix_Alloc((unsigned)rows.size(), width));
  for (size_t i = 0; i < rows.size(); i++)
    for (unsigned j = 0; j < width; j++) M->p[i][j] = rows[i][j];
  return Constraints2Polyhedron(M.get(), 0);
}

struct Family {
  std::string name;
  Rows P, C;
  unsigned n, m;
};

// x >= 0, x1 + ... + xd <= n: d + 1 vertices, one chamber.
Family simplex(unsigned d) {
  Family f{"simplex/" + std::to_string(d), {}, {{1, 1, 0}}, d, 1};
  std::vector<Value> sum(d + 3, 0);
  sum[0] = 1;
  for (unsigned i = 0; i < d; i++) {
    std::vector<Value> r(d + 3, 0);
    r[0] = 1;
    r[1 + i] = 1;
    f.P.push_back(r);
    sum[1 + i] = -1;
  }
  sum[d + 1] = 1;
  f.P.push_back(sum);
  return f;
}

// 0 <= x_i <= n for every i and x1 + ... + xd <= m: the cube cut by a moving
// hyperplane, whose vertices change with the ratio of m to n.
Family cut_cube(unsigned d) {
  Family f{"cut_cube/" + std::to_string(d), {}, {{1, 1, 0, 0}, {1, 0, 1, 0}}, d, 2};
  const unsigned w = d + 4;
  std::vector<Value> sum(w, 0);
  sum[0] = 1;
  for (unsigned i = 0; i < d; i++) {
    std::vector<Value> lo(w, 0), hi(w, 0);
    lo[0] = hi[0] = 1;
    lo[1 + i] = 1;
    hi[1 + i] = -1;
    hi[d + 1] = 1;
    f.P.push_back(lo);
    f.P.push_back(hi);
    sum[1 + i] = -1;
  }
  sum[d + 2] = 1;
  f.P.push_back(sum);
  return f;
}

void run(benchmark::State &state, const Family &f, bool chambers) {
  PolyhedronOwner P(build(f.P, f.n + f.m + 2)), C(build(f.C, f.m + 2));
  long vertices = 0, pieces = 0;
  for (auto _ : state) {
    ParamPolyhedronOwner PP(chambers ? Polyhedron2Param_Chambers(P.get(), C.get(), 0)
                                     : Polyhedron2Param_VertexDomains(P.get(), C.get(), 0));
    if (!PP) {
      state.SkipWithError("no result");
      return;
    }
    vertices = PP->vertex_count;
    pieces = 0;
    for (Param_Chamber *c = PP->chambers; c; c = c->next) pieces++;
    benchmark::DoNotOptimize(PP.get());
  }
  state.counters["vertices"] = (double)vertices;
  state.counters["chambers"] = (double)pieces;
}

const bool registered = [] {
  std::vector<Family> families;
  for (unsigned d = 2; d <= 7; d++) families.push_back(simplex(d));
  for (unsigned d = 2; d <= 5; d++) families.push_back(cut_cube(d));
  for (const Family &f : families) {
    benchmark::RegisterBenchmark(("vertex_domains/" + f.name).c_str(),
                                 [f](benchmark::State &s) { run(s, f, false); });
    benchmark::RegisterBenchmark(("chambers/" + f.name).c_str(), [f](benchmark::State &s) { run(s, f, true); });
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
