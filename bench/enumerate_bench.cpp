// Enumeration of parametric polytopes on named families: dilations n.P of
// simplices, cubes and cross-polytopes in dimensions 2 to 6 (one parameter),
// and loop nests with two parameters. Each run enumerates once from the
// constraint matrices and releases the result; the counters report the
// number of pieces and the value at n = 10 (the same for every run).
//
// --list prints the one-parameter instances as "name dim rows" lines followed
// by their constraint rows (kind, x, n, constant), and --values prints
// "name v0 ... v20", the counts at n = 0 .. 20 from one enumeration, for the
// comparison with Normaliz.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hedrona/ehrhart.h"
#include "hedrona/polyhedron.h"

namespace {

using namespace hedrona;

using Row = std::vector<Value>;
using Rows = std::vector<Row>;

struct Instance {
  std::string name;
  unsigned variables;
  unsigned parameters;
  Rows rows;     // over variables, parameters, constant
  Rows context;  // over parameters, constant
};

Row row(unsigned width) {
  Row r(width, 0);
  r[0] = 1;
  return r;
}

Rows nonnegative_parameters(unsigned m) {
  Rows c;
  for (unsigned j = 0; j < m; j++) {
    Row r = row(m + 2);
    r[1 + j] = 1;
    c.push_back(r);
  }
  return c;
}

// {x >= 0, x_1 + ... + x_d <= n}
Instance simplex(unsigned d) {
  const unsigned w = d + 3;
  Instance in{"simplex/" + std::to_string(d), d, 1, {}, nonnegative_parameters(1)};
  for (unsigned i = 0; i < d; i++) {
    Row r = row(w);
    r[1 + i] = 1;
    in.rows.push_back(r);
  }
  Row top = row(w);
  for (unsigned i = 0; i < d; i++) top[1 + i] = -1;
  top[d + 1] = 1;
  in.rows.push_back(top);
  return in;
}

// {0 <= x_i <= n}
Instance cube(unsigned d) {
  const unsigned w = d + 3;
  Instance in{"cube/" + std::to_string(d), d, 1, {}, nonnegative_parameters(1)};
  for (unsigned i = 0; i < d; i++) {
    Row lo = row(w), hi = row(w);
    lo[1 + i] = 1;
    hi[1 + i] = -1;
    hi[d + 1] = 1;
    in.rows.push_back(lo);
    in.rows.push_back(hi);
  }
  return in;
}

// {+-x_1 +- ... +- x_d <= n}
Instance cross(unsigned d) {
  const unsigned w = d + 3;
  Instance in{"cross/" + std::to_string(d), d, 1, {}, nonnegative_parameters(1)};
  for (unsigned s = 0; s < (1u << d); s++) {
    Row r = row(w);
    for (unsigned i = 0; i < d; i++) r[1 + i] = (s >> i) & 1 ? 1 : -1;
    r[d + 1] = 1;
    in.rows.push_back(r);
  }
  return in;
}

// Loop nests over (i, j[, k]) with parameters N, M.
Instance nest(const std::string &name, unsigned vars, const Rows &rows) {
  return Instance{"nest/" + name, vars, 2, rows, nonnegative_parameters(2)};
}

std::vector<Instance> instances() {
  std::vector<Instance> all;
  for (unsigned d = 2; d <= 6; d++) all.push_back(simplex(d));
  for (unsigned d = 2; d <= 6; d++) all.push_back(cube(d));
  for (unsigned d = 2; d <= 6; d++) all.push_back(cross(d));
  // Columns: kind, i, j, [k,] N, M, constant.
  all.push_back(nest("rectangle", 2, {{1, 1, 0, 0, 0, 0}, {1, -1, 0, 1, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, 0, -1, 0, 1, 0}}));
  // for i in 0..N, for j in 0..min(i, M)
  all.push_back(nest("clipped_triangle", 2,
                     {{1, 1, 0, 0, 0, 0}, {1, -1, 0, 1, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, 1, -1, 0, 0, 0}, {1, 0, -1, 0, 1, 0}}));
  // for i in 0..N, for j in i..i+M (a skewed band)
  all.push_back(nest("band", 2, {{1, 1, 0, 0, 0, 0}, {1, -1, 0, 1, 0, 0}, {1, -1, 1, 0, 0, 0}, {1, 1, -1, 0, 1, 0}}));
  // for i in 0..N, for j in 0..M, 2i + j <= N + M
  all.push_back(nest("cut_rectangle", 2,
                     {{1, 1, 0, 0, 0, 0}, {1, -1, 0, 1, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, 0, -1, 0, 1, 0}, {1, -2, -1, 1, 1, 0}}));
  // for i in 0..N, for j in 0..i, for k in j..M
  all.push_back(nest("tetrahedral", 3,
                     {{1, 1, 0, 0, 0, 0, 0},
                      {1, -1, 0, 0, 1, 0, 0},
                      {1, 0, 1, 0, 0, 0, 0},
                      {1, 1, -1, 0, 0, 0, 0},
                      {1, 0, -1, 1, 0, 0, 0},
                      {1, 0, 0, -1, 0, 1, 0}}));
  return all;
}

MatrixOwner matrix(const Rows &rows, unsigned width) {
  MatrixOwner m(Matrix_Alloc((unsigned)rows.size(), width));
  for (size_t i = 0; i < rows.size(); i++)
    for (unsigned j = 0; j < width; j++) m->p[i][j] = rows[i][j];
  return m;
}

void run(benchmark::State &state, const Instance &in) {
  const unsigned width = in.variables + in.parameters + 2;
  long pieces = 0;
  Value at_ten = 0;
  for (auto _ : state) {
    MatrixOwner pm = matrix(in.rows, width), cm = matrix(in.context, in.parameters + 2);
    PolyhedronOwner P(Constraints2Polyhedron(pm.get(), 0)), C(Constraints2Polyhedron(cm.get(), 0));
    EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
    if (!en) {
      state.SkipWithError("no enumeration");
      return;
    }
    pieces = 0;
    for (Enumeration *e = en.get(); e; e = e->next) pieces++;
    std::vector<Value> point(in.parameters, 10);
    MallocOwner<Value> v(compute_poly(en.get(), point.data()));
    at_ten = *v;
  }
  state.counters["pieces"] = (double)pieces;
  state.counters["value_at_10"] = (double)at_ten;
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<Instance> all = instances();
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    for (const Instance &in : all) {
      if (in.parameters != 1) continue;
      printf("%s %u %zu\n", in.name.c_str(), in.variables, in.rows.size());
      for (const Row &r : in.rows) {
        for (Value v : r) printf(" %ld", v);
        printf("\n");
      }
    }
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--values") == 0) {
    for (const Instance &in : all) {
      if (in.parameters != 1) continue;
      const unsigned width = in.variables + 3;
      MatrixOwner pm = matrix(in.rows, width), cm = matrix(in.context, 3);
      PolyhedronOwner P(Constraints2Polyhedron(pm.get(), 0)), C(Constraints2Polyhedron(cm.get(), 0));
      EnumerationOwner en(Polyhedron_Enumerate(P.get(), C.get(), 0, nullptr));
      printf("%s", in.name.c_str());
      for (Value n = 0; n <= 20; n++) {
        MallocOwner<Value> v(compute_poly(en.get(), &n));
        printf(" %ld", *v);
      }
      printf("\n");
    }
    return 0;
  }
  for (const Instance &in : all)
    benchmark::RegisterBenchmark(("BM_Enumerate/" + in.name).c_str(), [in](benchmark::State &s) { run(s, in); })
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
